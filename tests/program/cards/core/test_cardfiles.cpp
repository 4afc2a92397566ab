// Cards files: reading formats, layouts and their objects, writing the
// user's file (only the user's entries, layouts without a format kept,
// the old file kept as .ovc.bak), refusing a file that does not parse, and
// the cards files the program ships.

#include "program/cards/cardtestenv.h"

#include "foundation/ovutils.h"

namespace {

class CardFiles : public CardTest {
protected:
    bool read(const QByteArray& text, bool user, QString* error = nullptr)
    {
        const QString path = userDir.filePath("in.ovc");
        WriteFile(path, text);
        return store.ReadCardsFile(path, user, error);
    }
    static QByteArray File(const QByteArray& formats, const QByteArray& layouts)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<card-config>\n<card-formats>\n" + formats +
            "</card-formats>\n<card-layouts>\n" + layouts + "</card-layouts>\n</card-config>\n";
    }
    static QByteArray Format(const char* name, const char* extra = "")
    {
        return QByteArray("<card-format name=\"") + name + "\"" + extra +
            ">\n<CARD_WIDTH>85mm</CARD_WIDTH>\n<CARD_HEIGHT>5,5cm</CARD_HEIGHT>\n</card-format>\n";
    }
    TOV_CardLayout* layout(const char* name) { return store.Layouts().FindItemByName(QLatin1String(name)); }
};

TEST_F(CardFiles, LayoutsFindTheirFormatsWhateverTheCase)
{
    ASSERT_TRUE(read(File(Format("A4 labels") + Format("Badges", " default=\"true\""),
                          "<card-layout name=\"Address\" format=\"a4 LABELS\">\n</card-layout>\n"
                          "<card-layout name=\"Lost\" format=\"Nowhere\">\n</card-layout>\n"
                          "<card-layout name=\"Plain\">\n</card-layout>\n"),
                     false));
    ASSERT_EQ(store.Formats().Count(), 2);
    EXPECT_FLOAT_EQ(store.Formats().At(0)->CardWidth(), 85);
    EXPECT_FLOAT_EQ(store.Formats().At(0)->CardHeight(), 55);
    EXPECT_EQ(layout("address")->CardFormat(), store.Formats().At(0));
    // A format name nobody has: the default format.
    EXPECT_EQ(layout("Lost")->CardFormat(), store.Formats().At(1));
    // No format named: none, and a card of 50 x 80 mm.
    EXPECT_EQ(layout("Plain")->CardFormat(), nullptr);
    EXPECT_EQ(layout("Plain")->CardCanvas()->ERect(), R(0, 0, 50, 80));
    EXPECT_EQ(layout("address")->CardCanvas()->ERect(), R(0, 0, 85, 55));
}

TEST_F(CardFiles, TheUsersFileKeepsOnlyTheUsersEntriesAndLayoutsWithoutFormat)
{
    ASSERT_TRUE(
        read(File(Format("System"), "<card-layout name=\"Shipped\" format=\"System\">\n</card-layout>\n"), false));
    ASSERT_TRUE(read(File(Format("Mine &amp; &quot;yours&quot;", " default=\"true\""),
                          "<card-layout name=\"Own\" format=\"System\">\n</card-layout>\n"
                          "<card-layout name=\"Loose\">\n</card-layout>\n"),
                     true));
    const QString path = CardsFolderPath("usercards.ovc");
    ASSERT_TRUE(store.SaveUserCards());
    ASSERT_TRUE(store.SaveUserCards());
    EXPECT_TRUE(QFileInfo::exists(path + ".bak")) << "the previous file is kept";
    EXPECT_EQ(XmlLint(path), QString());
    const QString text = QString::fromUtf8(ReadAll(path));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<card-config>\n"));
    EXPECT_FALSE(text.contains("name=\"System\""));
    EXPECT_FALSE(text.contains("Shipped"));
    EXPECT_TRUE(text.contains("<card-format name=\"Mine &amp; &quot;yours&quot;\" default=\"true\">"));
    EXPECT_TRUE(text.contains("<card-layout name=\"Own\" format=\"System\">"));
    // Kept, though it has no format, and read back without one.
    EXPECT_TRUE(text.contains("<card-layout name=\"Loose\">"));
    TCardStore again;
    ASSERT_TRUE(again.ReadCardsFile(path, true));
    ASSERT_TRUE(again.Layouts().FindItemByName("Loose"));
    EXPECT_EQ(again.Layouts().FindItemByName("Loose")->CardFormat(), nullptr);
    EXPECT_TRUE(again.Formats().FindItemByName("Mine & \"yours\""));
}

TEST_F(CardFiles, ObjectsSurviveAWriteAndARead)
{
    TOV_CardFormat* format = AddTestFormat(store, "F", 90, 50, 1, 1);
    TOV_CardLayout* l = store.AddLayout("Card");
    l->SetCardFormat(format);
    TOV_CardCanvas* card = l->CardCanvas();
    TOV_CardTextObject* t = AddTestText(card, R(1.5f, 2.25f, 30, 12), "Dear  [FIRSTNAME] \n  and <you> & me ");
    t->SetEFontColor(0xFF0000FFu);
    t->SetEFontStyle({true, false, true});
    t->SetEAlignment(taRightJustify);
    t->SetAngle(270);
    auto* group = new TOV_CardObjectGroup(card, R(10, 20, 30, 20));
    card->AddChild(group);
    group->SetAngle(45);
    AddTestText(group, R(0, 0, 10, 5), "in a group");
    l->HelpLines()->AddHelpLine(hlVert, 12.5f);
    ASSERT_TRUE(store.SaveUserCards());

    TCardStore again;
    ASSERT_TRUE(again.ReadCardsFile(CardsFolderPath("usercards.ovc"), true));
    TOV_CardLayout* back = again.Layouts().FindItemByName("Card");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->CardCanvas()->ChildCount(), 2);
    auto* text = dynamic_cast<TOV_CardTextObject*>(back->CardCanvas()->ChildAt(0));
    ASSERT_TRUE(text);
    // Blanks at the ends of lines are part of the text.
    EXPECT_EQ(text->EText(), QStringLiteral("Dear  [FIRSTNAME] \n  and <you> & me "));
    EXPECT_EQ(text->ERect(), R(1.5f, 2.25f, 30, 12));
    EXPECT_EQ(text->EFontColor(), 0xFF0000FFu);
    EXPECT_EQ(text->EFontStyle(), (TCardFontStyles{true, false, true}));
    EXPECT_EQ(text->EAlignment(), taRightJustify);
    EXPECT_EQ(text->Angle(), 270);
    TOV_CardObject* g = back->CardCanvas()->ChildAt(1);
    EXPECT_EQ(g->EObjType(), ovCardObjGroup);
    EXPECT_EQ(g->Angle(), 45);
    ASSERT_EQ(g->ChildCount(), 1);
    ASSERT_EQ(back->HelpLines()->Count(), 1);
    EXPECT_EQ(back->HelpLines()->Items(0)->HelpLineType, hlVert);
    EXPECT_FLOAT_EQ(back->HelpLines()->Items(0)->Position, 12.5f);
}

TEST_F(CardFiles, ReadingRulesOfTheCardsFile)
{
    ASSERT_TRUE(read(File("<card-format name=\"F\">\n<CARD_WIDTH>85mm</CARD_WIDTH>\n"
                          "<REMARK>Tom &amp; Jerry &lt;3</REMARK>\n</card-format>\n"
                          "<CARD_WIDTH>10mm</CARD_WIDTH>\n",
                          "<card-layout name=\"L\" format=\"F\">\n"
                          "<card left=\"0mm\" top=\"0mm\" width=\"300mm\" height=\"300mm\" >\n"
                          "<text-block left=\"1mm\" top=\"1mm\" width=\"10mm\" height=\"5mm\" font-family=\"Liberation "
                          "Sans\" font-size=\"12\" underlined=\"true\" align=\"center\" >A<br/>B</text-block>\n"
                          "<text-block left=\"1mm\" top=\"1mm\" width=\"10mm\" height=\"5mm\" font-color=\"#FF0000FF\" "
                          "font-weight=\"Bold\" >x</text-block>\n"
                          "</card>\n</card-layout>\n"),
                     false));
    TOV_CardFormat* f = store.Formats().At(0);
    // A value read in pieces (at its entities) is read whole; a field
    // element outside its format sets nothing.
    EXPECT_EQ(f->GetField("REMARK"), QStringLiteral("Tom & Jerry <3"));
    EXPECT_FLOAT_EQ(f->CardWidth(), 85);
    TOV_CardLayout* l = layout("L");
    // The card element's size is ignored: the format's counts.
    EXPECT_EQ(l->CardCanvas()->ERect(), R(0, 0, 85, 0));
    auto* a = dynamic_cast<TOV_CardTextObject*>(l->CardCanvas()->ChildAt(0));
    auto* b = dynamic_cast<TOV_CardTextObject*>(l->CardCanvas()->ChildAt(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->EText(), QStringLiteral("A\nB"));
    EXPECT_TRUE(a->EFontStyle().underline);
    EXPECT_EQ(a->EAlignment(), taCenter);
    EXPECT_EQ(a->EFontColor(), 0xFF000000u) << "no colour: opaque black";
    EXPECT_EQ(b->EFontColor(), 0xFF0000FFu);
    EXPECT_FALSE(b->EFontStyle().bold) << "the weight is compared exactly";
}

TEST_F(CardFiles, AFileThatDoesNotParseIsLeftOutWhole)
{
    QString error;
    EXPECT_FALSE(read(File(Format("F"), "<card-layout name=\"L\" format=\"F\">\n<card>\n") + "<oops", true, &error));
    EXPECT_TRUE(error.contains("line")) << error.toStdString();
    EXPECT_EQ(store.Formats().Count(), 0);
    EXPECT_EQ(store.Layouts().Count(), 0);
}

TEST_F(CardFiles, TheShippedCardsFilesGiveFormatsLayoutsAndTheirNameLists)
{
    shippedCards();
    const QStringList errors = store.ScanForCards();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_GE(store.Formats().Count(), 8);
    ASSERT_GE(store.Layouts().Count(), 7);
    for (int i = 0; i < store.Layouts().Count(); ++i) {
        const TOV_CardLayout* l = store.Layouts().At(i);
        EXPECT_TRUE(l->CardFormat()) << l->Name().toStdString();
        EXPECT_FALSE(l->IsUserDef());
        EXPECT_GT(l->CardCanvas()->ChildCount(), 0) << l->Name().toStdString();
    }
    ASSERT_TRUE(store.Layouts().GetDefault());
    EXPECT_EQ(store.Layouts().GetDefault()->Name(), QStringLiteral("Folded place card"));
    // Every picture of a shipped layout is shipped too.
    for (int i = 0; i < store.Layouts().Count(); ++i) {
        const TOV_CardCanvas* card = store.Layouts().At(i)->CardCanvas();
        for (int j = 0; j < card->ChildCount(); ++j)
            if (auto* image = dynamic_cast<const TOV_CardImageObject*>(card->ChildAt(j))) {
                EXPECT_FALSE(image->EImage().isNull()) << image->EImageName().toStdString();
            }
    }
    const QStringList layouts = CommaTextToList(mainForm.FLocalData()->GetField("SYS_AVAILABLE_CARDLAYOUTS"));
    EXPECT_EQ(layouts, store.Layouts().Names());
    EXPECT_TRUE(mainForm.FLocalData()->GetField("SYS_AVAILABLE_CARDFORMATS").contains("Badge 90 x 54 (A5, 1 x 3)"));
}

TEST_F(CardFiles, RemovingAFormatPointsItsLayoutsToAnother)
{
    TOV_CardFormat* a = AddTestFormat(store, "A", 90, 50, 1, 1);
    TOV_CardFormat* b = AddTestFormat(store, "B", 60, 40, 1, 1);
    b->SetDefault(true);
    TOV_CardFormat* c = AddTestFormat(store, "C", 70, 30, 1, 1);
    TOV_CardLayout* l = store.AddLayout("L");
    l->SetCardFormat(a);
    const void* gone = nullptr;
    QObject::connect(&store, &TCardStore::formatRemoved, [&gone](const void* f, TOV_CardFormat*) { gone = f; });
    store.RemoveFormat(a);
    EXPECT_EQ(gone, a);
    EXPECT_EQ(l->CardFormat(), b) << "the default format";
    EXPECT_EQ(l->CardCanvas()->ERect(), R(0, 0, 60, 40));
    store.RemoveFormat(b);
    EXPECT_EQ(l->CardFormat(), c) << "else the first one left";
    store.RemoveFormat(c);
    EXPECT_EQ(l->CardFormat(), nullptr);
}

TEST_F(CardFiles, CardObjectsDocumentsAndPictureNames)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    const QByteArray doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<card-objects>\n"
        "<text-block left=\"2mm\" top=\"3mm\" width=\"10mm\" height=\"5mm\" >Hi</text-block>\n"
        "<image left=\"1mm\" top=\"1mm\" width=\"5mm\" height=\"5mm\" filename=\"../../etc/passwd\" />\n"
        "<image left=\"1mm\" top=\"1mm\" width=\"5mm\" height=\"5mm\" filename=\"/etc/passwd\" />\n"
        "</card-objects>\n";
    ASSERT_TRUE(ParseCardObjects(&card, doc));
    ASSERT_EQ(card.ChildCount(), 3);
    EXPECT_EQ(card.ChildAt(0)->ERect(), R(2, 3, 10, 5));
    // Names that leave the picture folders reach no file.
    EXPECT_EQ(CardImageFile("../../etc/passwd"), QString());
    EXPECT_EQ(CardImageFile("/etc/passwd"), QString());
    EXPECT_TRUE(dynamic_cast<TOV_CardImageObject*>(card.ChildAt(1))->EImage().isNull());
    // They are kept as they were, for the file they came from.
    EXPECT_TRUE(CardXml(*card.ChildAt(2)).contains("filename=\"/etc/passwd\""));
}

} // namespace
