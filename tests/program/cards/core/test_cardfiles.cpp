// Cards files: reading formats, layouts and their objects, writing the
// user's file (only the user's entries, layouts without a format kept,
// the old file kept as .ovc.bak), refusing a file that does not parse, has
// elements out of their place or builds beyond the bounds (an unreadable
// user's file kept aside), and the cards files the program ships.

#include "program/cards/cardtestenv.h"
#include "support/hostileinput.h"

#include "foundation/ovutils.h"

#include <QRegularExpression>

#include <functional>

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
    // A format of cards of 10 x 10 mm, so many across and down.
    static QByteArray AddTestFormatXml(const char* name, int cols, int rows)
    {
        return QByteArray("<card-format name=\"") + name +
            "\">\n<CARD_WIDTH>10mm</CARD_WIDTH>\n<CARD_HEIGHT>10mm</CARD_HEIGHT>\n<CARD_COLCOUNT>" +
            QByteArray::number(cols) + "</CARD_COLCOUNT>\n<CARD_ROWCOUNT>" + QByteArray::number(rows) +
            "</CARD_ROWCOUNT>\n</card-format>\n";
    }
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
    TCardStore again{&mainForm.State()};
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

    TCardStore again{&mainForm.State()};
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

// Elements where none can stand refuse the file, with its name, the line
// and what stands where; nothing of the file is kept.
TEST_F(CardFiles, MisplacedElementsRefuseTheFileWithLineAndReason)
{
    const QByteArray text = "<text-block left=\"1mm\" top=\"1mm\" width=\"5mm\" height=\"5mm\" >";
    const struct {
        const char* name;
        QByteArray layouts;
        int line;
        const char* reason;
    } cases[] = {
        {"layout in a text",
         "<card-layout name=\"L\" format=\"F\">\n<card>\n" + text +
             "\n<card-layout name=\"In\">\n"
             "</card-layout>\n</text-block>\n</card>\n</card-layout>\n",
         13, "the element card-layout cannot stand inside text-block"},
        {"layout in a group",
         "<card-layout name=\"L\" format=\"F\">\n<card>\n<card-objgroup left=\"1mm\" >\n"
         "<card-layout name=\"In\"/>\n</card-objgroup>\n</card>\n</card-layout>\n",
         13, "the element card-layout cannot stand inside card-objgroup"},
        {"layout in a layout",
         "<card-layout name=\"L\" format=\"F\">\n<card-layout name=\"In\">\n</card-layout>\n"
         "</card-layout>\n",
         11, "the element card-layout cannot stand inside card-layout"},
        {"format in a layout",
         "<card-layout name=\"L\" format=\"F\">\n<card>\n<card-format name=\"G\">\n"
         "</card-format>\n</card>\n</card-layout>\n",
         12, "the element card-format cannot stand inside card-layout"},
        {"text in a picture",
         "<card-layout name=\"L\" format=\"F\">\n<card>\n<image left=\"1mm\" >\n" + text +
             "x</text-block>\n</image>\n</card>\n</card-layout>\n",
         13, "the element text-block cannot stand inside image"},
        {"text in a text",
         "<card-layout name=\"L\" format=\"F\">\n<card>\n" + text + "\n" + text +
             "x</text-block>\n</text-block>\n</card>\n</card-layout>\n",
         13, "the element text-block cannot stand inside text-block"},
        {"text outside a layout", text + "x</text-block>\n", 10, "the element text-block stands outside a card layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(read(File(Format("F"), c.layouts), true, &error));
        EXPECT_TRUE(error.contains(userDir.filePath("in.ovc"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("line %1,").arg(c.line))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(store.Formats().Count(), 0);
        EXPECT_EQ(store.Layouts().Count(), 0);
    }
    // Card objects of the clipboard: a layout among them adds nothing.
    TOV_CardCanvas card(R(0, 0, 90, 50));
    EXPECT_FALSE(ParseCardObjects(&card,
                                  "<card-objects>\n<card-objgroup left=\"1mm\" >\n" + text +
                                      "a</text-block>\n<card-layout name=\"In\"></card-layout>\n"
                                      "</card-objgroup>\n" +
                                      text + "b</text-block>\n</card-objects>\n"));
    EXPECT_EQ(card.ChildCount(), 0);
}

// The user's own file, which saving writes over, is kept under a name of
// its own when it cannot be read, and the message says where; neither
// saving nor a second unreadable file touches it.
TEST_F(CardFiles, AnUnreadableUsersFileIsKeptAsideBeforeItIsWrittenOver)
{
    const QString own = CardsFolderPath("usercards.ovc");
    const QByteArray broken = File(Format("Mine"), "<card-layout name=\"Lost\" format=\"Mine\">\n<card>\n") + "<oops";
    WriteFile(own, broken);
    // Another file of the user's is never written over: it stays.
    const QString other = CardsFolderPath("more.ovc");
    WriteFile(other, "<card-config><oops");
    QStringList errors = store.ScanForCards();
    ASSERT_EQ(errors.size(), 2);
    const QString kept = own + ".unreadable";
    EXPECT_TRUE(errors.join('\n').contains(kept)) << errors.join('\n').toStdString();
    EXPECT_EQ(ReadAll(kept), broken);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(ReadAll(other), "<card-config><oops");
    TOV_CardFormat* f = AddTestFormat(store, "New", 90, 50, 1, 1, 210, 297, 10, 15, 5, 0, true);
    store.AddLayout("New")->SetCardFormat(f);
    ASSERT_TRUE(store.SaveUserCards());
    ASSERT_TRUE(store.SaveUserCards());
    EXPECT_EQ(ReadAll(kept), broken) << "the saves leave it alone";
    EXPECT_TRUE(ReadAll(own).contains("<card-layout name=\"New\""));

    // Broken again at the next start: kept beside the first.
    WriteFile(own, "<card-config><also broken");
    TCardStore next{&mainForm.State()};
    errors = next.ScanForCards();
    EXPECT_TRUE(errors.join('\n').contains(own + ".unreadable.2")) << errors.join('\n').toStdString();
    EXPECT_EQ(ReadAll(kept), broken);
    EXPECT_EQ(ReadAll(own + ".unreadable.2"), "<card-config><also broken");
}

// Hostile files: what reads in pieces reads in linear time, what would
// build beyond the bounds is refused with the file, the line and the
// reason, within the bounds of time and memory.
TEST_F(CardFiles, HostileFilesAreReadOrRefusedWithinTheBounds)
{
    const QByteArray big = AddTestFormatXml("Big", 1000, 1000);
    auto layout = [](const char* format, const QByteArray& objects) {
        return "<card-layout name=\"L\" format=\"" + QByteArray(format) + "\">\n<card>\n" + objects +
            "</card>\n</card-layout>\n";
    };
    auto texts = [](int n, const QByteArray& body) {
        QByteArray t;
        for (int i = 0; i < n; ++i)
            t += "<text-block left=\"1mm\" top=\"1mm\" width=\"5mm\" height=\"5mm\" >" + body + "</text-block>\n";
        return t;
    };
    // A text read in pieces: each line break ends one.
    auto pieces = [](int n) {
        QByteArray t;
        for (int i = 0; i < n; ++i)
            t += "[FIRSTNAME]<br/>";
        return t;
    };
    auto images = [](int n) {
        QByteArray t;
        for (int i = 0; i < n; ++i)
            t += "<image/>\n";
        return t;
    };
    auto fields = [](int n) {
        QByteArray t = "<card-format name=\"Many\">\n";
        for (int i = 0; i < n; ++i)
            t += "<F" + QByteArray::number(i) + ">1</F" + QByteArray::number(i) + ">\n";
        return t + "</card-format>\n";
    };
    // Each file at `scale` 1 is the one tested; larger scales make more of
    // what it holds, for how the time of reading or refusing it grows.
    const struct {
        const char* name;
        std::function<QByteArray(int scale)> text;
        const char* reason; // nullptr: read
    } cases[] = {
        // A text of 72 000 characters in 12 000 pieces.
        {"pieces", [&](int scale) { return File(Format("F"), layout("F", texts(1, pieces(6000 * scale)))); }, nullptr},
        // A thousand texts on each of a thousand cards.
        {"sheet", [&](int scale) { return File(big, layout("Big", texts(1000 * scale, "x"))); },
         "puts 1000000 objects on a sheet of cards"},
        {"sheet text",
         [&](int scale) {
             return File(AddTestFormatXml("Hundred", 100, 1), layout("Hundred", texts(1, pieces(6000 * scale))));
         },
         "puts 7200000 characters"},
        // Pictures just below the bound: each is added to the card
        // without looking for it among those already there.
        {"pictures", [&](int scale) { return File(Format("F"), layout("F", images(9000 * scale))); }, nullptr},
        {"objects", [&](int scale) { return File(Format("F"), layout("F", images(20010 * scale))); },
         "more than 20000 formats, layouts, card objects"},
        {"values", [&](int scale) { return File(fields(2000 * scale), ""); },
         "the card format Many has more than 500 values"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const bool read = this->read(c.text(1), true, &error);
        EXPECT_EQ(read, c.reason == nullptr) << error.toStdString();
        if (c.reason) {
            EXPECT_TRUE(error.contains(userDir.filePath("in.ovc"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
            EXPECT_TRUE(error.contains(QRegularExpression("line [1-9]"))) << error.toStdString();
        }
        // Twice the file takes at most about twice the time to read or to
        // refuse. The files are written first: only the reading is timed.
        const QString paths[] = {userDir.filePath("once.ovc"), userDir.filePath("twice.ovc")};
        WriteFile(paths[0], c.text(1));
        WriteFile(paths[1], c.text(2));
        const double growth = ovtest::DoublingGrowth(
            [&](int scale) {
                TCardStore other{&mainForm.State()};
                QString ignored;
                other.ReadCardsFile(paths[scale - 1], true, &ignored);
            },
            1);
        EXPECT_LT(growth, ovtest::kLinearGrowth);
    }
    ASSERT_EQ(store.Layouts().Count(), 2);
    EXPECT_EQ(store.Layouts().At(1)->CardCanvas()->ChildCount(), 9000);
    const auto* text = dynamic_cast<const TOV_CardTextObject*>(store.Layouts().At(0)->CardCanvas()->ChildAt(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->EText().size(), 6000 * 12);
    EXPECT_TRUE(text->EDispText().startsWith("[First name]\n[First name]\n"));
    // The same text pasted from the clipboard.
    TOV_CardCanvas card(R(0, 0, 90, 50));
    ASSERT_TRUE(ParseCardObjects(&card, "<card-objects>\n" + texts(1, pieces(6000)) + "</card-objects>\n"));
    ASSERT_EQ(card.ChildCount(), 1);
    EXPECT_EQ(dynamic_cast<const TOV_CardTextObject*>(card.ChildAt(0))->EDispText().size(), 6000 * 13);
    const double pasting = ovtest::DoublingGrowth(
        [&](int n) {
            TOV_CardCanvas into(R(0, 0, 90, 50));
            ParseCardObjects(&into, "<card-objects>\n" + texts(1, pieces(n)) + "</card-objects>\n");
        },
        6000);
    EXPECT_LT(pasting, ovtest::kLinearGrowth);
    // Many pictures pasted at once keep their order.
    ASSERT_TRUE(ParseCardObjects(&card,
                                 "<card-objects>\n<image filename=\"first.png\"/>\n" + images(8998) +
                                     "<image filename=\"last.png\"/>\n</card-objects>\n"));
    ASSERT_EQ(card.ChildCount(), 9001);
    EXPECT_EQ(dynamic_cast<const TOV_CardImageObject*>(card.ChildAt(1))->EImageName(), "first.png");
    EXPECT_EQ(dynamic_cast<const TOV_CardImageObject*>(card.ChildAt(9000))->EImageName(), "last.png");
    const QByteArray manyPictures[] = {"<card-objects>\n" + images(9000) + "</card-objects>\n",
                                       "<card-objects>\n" + images(18000) + "</card-objects>\n"};
    const double pastingPictures = ovtest::DoublingGrowth(
        [&](int n) {
            TOV_CardCanvas into(R(0, 0, 90, 50));
            ParseCardObjects(&into, manyPictures[n - 1]);
        },
        1);
    EXPECT_LT(pastingPictures, ovtest::kLinearGrowth);
    EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes);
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
    const QStringList layouts = CommaTextToList(mainForm.State().LocalData()->GetField("SYS_AVAILABLE_CARDLAYOUTS"));
    EXPECT_EQ(layouts, store.Layouts().Names());
    EXPECT_TRUE(
        mainForm.State().LocalData()->GetField("SYS_AVAILABLE_CARDFORMATS").contains("Badge 90 x 54 (A5, 1 x 3)"));
}

TEST_F(CardFiles, RemovingAFormatPointsItsLayoutsToAnother)
{
    TOV_CardFormat* a = AddTestFormat(store, "A", 90, 50, 1, 1);
    TOV_CardFormat* b = AddTestFormat(store, "B", 60, 40, 1, 1);
    b->SetDefault(true);
    TOV_CardFormat* c = AddTestFormat(store, "C", 70, 30, 1, 1);
    TOV_CardLayout* l = store.AddLayout("L");
    l->SetCardFormat(a);
    // Announced while it is still whole.
    QString gone;
    QObject::connect(&store, &TCardStore::formatAboutToBeRemoved,
                     [&gone](TOV_CardFormat* f, TOV_CardFormat*) { gone = f->Name(); });
    store.RemoveFormat(a);
    EXPECT_EQ(gone, QStringLiteral("A"));
    EXPECT_EQ(l->CardFormat(), b) << "the default format";
    EXPECT_EQ(l->CardCanvas()->ERect(), R(0, 0, 60, 40));
    store.RemoveFormat(b);
    EXPECT_EQ(l->CardFormat(), c) << "else the first one left";
    store.RemoveFormat(c);
    EXPECT_EQ(l->CardFormat(), nullptr);
}

TEST_F(CardFiles, ALayoutNobodyToldLetsGoOfAFormatThatGoes)
{
    // A layout outside the store (a window's working copy) that heard of
    // nothing reads no freed format.
    TOV_CardFormat* a = AddTestFormat(store, "A", 90, 50, 1, 1);
    TOV_CardLayout copy;
    copy.SetCardFormat(a);
    ASSERT_FLOAT_EQ(copy.CardWidth(), 90);
    store.RemoveFormat(a);
    EXPECT_EQ(copy.CardFormat(), nullptr);
    EXPECT_FLOAT_EQ(copy.CardWidth(), 50);
    EXPECT_EQ(copy.GetCardTemplate(false), QString());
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
