// The report markup of a sheet of cards: cells, text blocks with their
// placeholders, pictures and groups.

#include "program/cards/cardtestenv.h"
#include "support/hostileinput.h"

#include <QLocale>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTransform>

namespace {

class CardSheetMarkup : public CardTest {
protected:
    // A layout on a sheet of 2 x 5 cards of 85 x 55 mm with margins 10 and
    // 15 mm and gaps 5 and 0 mm.
    TOV_CardLayout* sheet()
    {
        TOV_CardLayout* l = store.AddLayout("Sheet");
        l->SetCardFormat(AddTestFormat(store, "2 x 5", 85, 55, 2, 5));
        return l;
    }
    static QStringList Areas(const QString& markup)
    {
        QStringList areas;
        static const QRegularExpression re("<AREA[^>]*>");
        for (auto it = re.globalMatch(markup); it.hasNext();)
            areas << it.next().captured(0);
        return areas;
    }
};

TEST_F(CardSheetMarkup, CellsFollowTheFormatWhateverTheUsersNumberSettings)
{
    TOV_CardLayout* l = sheet();
    const QLocale saved;
    for (const QLocale::Language language : {QLocale::English, QLocale::German}) {
        QLocale::setDefault(QLocale(language));
        const QString markup = l->GetCardTemplate(false);
        EXPECT_TRUE(markup.startsWith("<OV_PLACECARDS>\n<OV_PLACECARD>\n"));
        EXPECT_EQ(markup.count("<OV_PLACECARD>"), 10);
        const QStringList areas = Areas(markup);
        ASSERT_EQ(areas.size(), 10);
        // Row 1, column 1: the fourth cell.
        EXPECT_EQ(areas.at(3), "<AREA left=\"100.00mm\" top=\"70.00mm\" width=\"85.00mm\" height=\"55.00mm\">");
    }
    QLocale::setDefault(saved);
    EXPECT_TRUE(Areas(l->GetCardTemplate(true))
                    .at(0)
                    .endsWith("height=\"55.00mm\" border-width=\"0.25pt\" border-color=\"GRAY050\">"));
    // Without a format there is nothing to print.
    TOV_CardLayout loose;
    EXPECT_EQ(loose.GetCardTemplate(true), QString());
}

TEST_F(CardSheetMarkup, TextBlocksStandAtTheirCornerTurnedTheLibrarysWay)
{
    TOV_CardLayout* l = sheet();
    TOV_CardTextObject* t = AddTestText(l->CardCanvas(), R(5, 5, 40, 10), "Hello");
    const QPointF cell(100, 70);
    EXPECT_TRUE(CardMarkup(*t, cell).startsWith("<AREA left=\"105.00mm\" top=\"75.00mm\" width = \"40.00mm\" "
                                                "orientation=\"0\" height=\"10.00mm\">\n"));
    t->SetAngle(180);
    EXPECT_TRUE(CardMarkup(*t, cell).startsWith("<AREA left=\"145.00mm\" top=\"85.00mm\" width = \"40.00mm\" "
                                                "orientation=\"180\" height=\"10.00mm\">"));
    // A quarter turn clockwise: the block's top-left corner goes to the
    // right of its centre (125, 80), and the library turns the other way.
    t->SetAngle(90);
    EXPECT_TRUE(CardMarkup(*t, cell).startsWith("<AREA left=\"130.00mm\" top=\"60.00mm\" width = \"40.00mm\" "
                                                "orientation=\"270\" height=\"10.00mm\">"));
    t->SetEAlignment(taCenter);
    EXPECT_TRUE(CardMarkup(*t, cell).contains("height=\"10.00mm\" align=\"center\">\n"));
}

TEST_F(CardSheetMarkup, PlaceholdersBecomeGuestFields)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto body = [&card](const QString& stored) {
        TOV_CardTextObject* t = AddTestText(&card, R(0, 0, 10, 10), stored, QStringLiteral("A & B"), 12);
        const QString m = CardMarkup(*t);
        const qsizetype start = m.indexOf(" >") + 2;
        return m.mid(start, m.indexOf("</BLOCK>") - start);
    };
    EXPECT_EQ(body("Dear [FIRSTNAME]"), "Dear <OV_FIELD append-space=\"true\" field-name=\"GUESTDATA.FIRSTNAME\"/>");
    // A field of the translated kind is translated when printed.
    EXPECT_EQ(body("[MENUE]"), "<OV_FIELD append-space=\"true\" field-name=\"GUESTDATA.MENUE\" translate=\"true\"/>");
    // Line feeds before and after the last field stay line breaks.
    EXPECT_EQ(body("A\n[SURNAME]\n"), "A<BR/><OV_FIELD append-space=\"true\" field-name=\"GUESTDATA.SURNAME\"/><BR/>");
    EXPECT_EQ(body("[] and [open"), "[] and open");
    EXPECT_EQ(body(QString::fromUtf8("Grüße [A&B] ★")),
              QString::fromUtf8("Grüße <OV_FIELD append-space=\"true\" field-name=\"GUESTDATA.A&amp;B\"/> ★"));
    TOV_CardTextObject* styled = AddTestText(&card, R(0, 0, 10, 10), "x", QStringLiteral("A & B"), 12);
    styled->SetEFontStyle({true, false, true});
    styled->SetEFontColor(0xFF123456u);
    EXPECT_TRUE(CardMarkup(*styled).contains(
        "<BLOCK font=\"A &amp; B\" font-size=\"12pt\" font-color=\"#123456\" height=\"10.00mm\" "
        "auto-fontsize=\"true\" ><B><U>x</U></B></BLOCK>\n</AREA>\n"));
}

TEST_F(CardSheetMarkup, PicturesAreInlineSvgOfTheirFile)
{
    shippedCards();
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* image = new TOV_CardImageObject(5, 6, 30.4f, 20, "rings.svg");
    card.AddChild(image);
    ASSERT_FALSE(image->EImage().isNull());
    const QString path = CardImageFile("rings.svg");
    const QString plain = CardMarkup(*image, QPointF(10, 10));
    EXPECT_TRUE(plain.startsWith("<AREA left=\"15.00mm\" top=\"16.00mm\" width = \"30.40mm\" height=\"20.00mm\">"
                                 "<BLOCK margin=\"0\"><OV_XML><svg width=\"30.40mm\" height=\"20.00mm\" "
                                 "viewBox=\"0 0 31 20\" >\n<g transform=\"rotate(0)\">\n"
                                 "<image x=\"0\" y=\"0\" width=\"31\" height=\"20\" xlink:href=\"EXT:" +
                                 path + "\"/>\n</g>\n</svg>\n</OV_XML>\n</BLOCK>\n</AREA>\n"))
        << plain.toStdString();
    image->SetAngle(180);
    EXPECT_TRUE(CardMarkup(*image).contains("<g transform=\"translate(31,20) rotate(180)\">"));
    // Any other angle turns the picture inside an area that holds it.
    image->SetAngle(90);
    const QString turned = CardMarkup(*image);
    EXPECT_TRUE(turned.contains("viewBox=\"0 0 20.00 30.40\""));
    EXPECT_TRUE(turned.contains("<g transform=\"rotate(90,10.00,15.20)\">"));
    EXPECT_TRUE(turned.contains("<image x=\"-5.20\" y=\"5.20\" width=\"30.40\" height=\"20.00\""));
}

// Nothing of an object prints beyond its card: a text's box is cut to the
// card (its block fills the box, the text made smaller where it would run
// past it), a picture shows the part of it that lies on the card.
TEST_F(CardSheetMarkup, NothingPrintsBeyondTheCard)
{
    TOV_CardLayout* l = sheet(); // the first cell: 85 x 55 mm at (10, 15)
    const struct {
        TRectF rect;
        int angle;
        const char* area; // nullptr: nothing printed
    } texts[] = {
        {R(5, 5, 40, 10), 0,
         "left=\"15.00mm\" top=\"20.00mm\" width = \"40.00mm\" orientation=\"0\" height=\"10.00mm\""},
        // Over the right edge: up to it.
        {R(60, 5, 40, 10), 0,
         "left=\"70.00mm\" top=\"20.00mm\" width = \"25.00mm\" orientation=\"0\" height=\"10.00mm\""},
        // Upside down over the bottom edge: the part above it, from its far
        // corner.
        {R(5, 50, 40, 10), 180,
         "left=\"55.00mm\" top=\"70.00mm\" width = \"40.00mm\" orientation=\"180\" height=\"5.00mm\""},
        // A quarter turn standing over the top edge: the part below it.
        {R(60, 0, 40, 10), 90,
         "left=\"95.00mm\" top=\"15.00mm\" width = \"25.00mm\" orientation=\"270\" height=\"10.00mm\""},
        // Wholly beside the card.
        {R(90, 5, 10, 10), 0, nullptr},
    };
    for (const auto& c : texts) {
        TOV_CardTextObject* t = AddTestText(l->CardCanvas(), c.rect, "[FIRSTNAME]");
        t->SetAngle(c.angle);
        const QStringList areas = Areas(l->GetCardTemplate(false).section("</OV_PLACECARD>", 0, 0));
        if (!c.area) {
            EXPECT_EQ(areas.size(), 1) << "the cell alone";
        } else {
            ASSERT_EQ(areas.size(), 2);
            EXPECT_EQ(areas.at(1), QStringLiteral("<AREA %1>").arg(QLatin1String(c.area)));
        }
        l->CardCanvas()->FreeChild(t);
    }
    // Any other turn: smaller about its centre, as large as fits.
    const QRectF card(0, 0, 100, 60);
    const QRectF turned = CutToCard(QRectF(70, 30, 40, 10), 45, card);
    EXPECT_EQ(turned.center(), QPointF(90, 35));
    QTransform t;
    t.translate(90, 35);
    t.rotate(45);
    t.translate(-90, -35);
    const QRectF bounds = t.map(QPolygonF(turned)).boundingRect();
    EXPECT_NEAR(bounds.right(), 100, 1e-6);
    EXPECT_GT(bounds.top(), 0);
    EXPECT_LT(bounds.bottom(), 60);

    AddTestText(l->CardCanvas(), R(5, 5, 40, 10), "[FIRSTNAME]");
    EXPECT_TRUE(
        l->GetCardTemplate(false).contains("font-color=\"#000000\" height=\"10.00mm\" auto-fontsize=\"true\" >"));

    // A picture over the bottom-right corner shows its top-left part.
    shippedCards();
    TOV_CardLayout* pictured = store.AddLayout("Pictured");
    pictured->SetCardFormat(l->CardFormat());
    pictured->CardCanvas()->AddChild(new TOV_CardImageObject(70, 45, 20, 20, "rings.svg"));
    const QString cell = pictured->GetCardTemplate(false).section("</OV_PLACECARD>", 0, 0);
    EXPECT_TRUE(cell.contains("<AREA left=\"80.00mm\" top=\"60.00mm\" width = \"15.00mm\" height=\"10.00mm\">"
                              "<BLOCK margin=\"0\"><OV_XML><svg width=\"15.00mm\" height=\"10.00mm\" "
                              "viewBox=\"0.00 0.00 15.00 10.00\" >"))
        << cell.toStdString();
    pictured->CardCanvas()->ChildAt(0)->MoveAbsolute(86, 10);
    EXPECT_EQ(Areas(pictured->GetCardTemplate(false).section("</OV_PLACECARD>", 0, 0)).size(), 1)
        << "a picture beside the card prints nothing";
}

TEST_F(CardSheetMarkup, GroupsWriteTheirMembersFromTheirCorner)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    auto* group = new TOV_CardObjectGroup(&card, R(10, 10, 30, 20));
    card.AddChild(group);
    AddTestText(group, R(2, 3, 10, 5), "x");
    EXPECT_TRUE(CardMarkup(card, QPointF(100, 100)).startsWith("<AREA left=\"112.00mm\" top=\"113.00mm\""));
}

TEST_F(CardSheetMarkup, ASheetHoldsAtMostAThousandCards)
{
    TOV_CardLayout* l = store.AddLayout("Huge");
    l->SetCardFormat(AddTestFormat(store, "Huge", 1, 1, 100000, 100000));
    EXPECT_EQ(l->GetCardTemplate(false).count("<OV_PLACECARD>"), 1000);
}

// Cells times objects, and cells times text, are bounded: a sheet beyond
// them is not made at all (the place-card run says why).
TEST_F(CardSheetMarkup, ASheetBeyondItsBoundsIsNotMade)
{
    TOV_CardLayout* l = store.AddLayout("Crowded");
    l->SetCardFormat(AddTestFormat(store, "Thousand", 1, 1, 40, 25));
    for (int i = 0; i < 20; ++i)
        AddTestText(l->CardCanvas(), R(0, 0, 1, 1), "[FIRSTNAME]");
    EXPECT_EQ(l->GetCardTemplate(false).count("<OV_PLACECARD>"), 1000) << "20 000 objects are made";
    auto* group = new TOV_CardObjectGroup(l->CardCanvas(), R(0, 0, 1, 1));
    l->CardCanvas()->AddChild(group);
    AddTestText(group, R(0, 0, 1, 1), "x");
    EXPECT_TRUE(l->GetCardTemplate(false).isEmpty()) << "20 001 are not";
    // Twice the objects beyond the bound take at most about twice the time
    // to refuse: the sheet is not built before it is refused.
    TOV_CardLayout* beyond = store.AddLayout("Beyond");
    beyond->SetCardFormat(AddTestFormat(store, "Thousand more", 1, 1, 40, 25));
    for (int i = 0; i < 42; ++i)
        AddTestText(beyond->CardCanvas(), R(0, 0, 1, 1), "[FIRSTNAME]");
    const double growth = ovtest::DoublingGrowth(
        [&](int texts) {
            // `l` holds 21 objects on each card, `beyond` twice as many.
            EXPECT_TRUE((texts == 21 ? l : beyond)->GetCardTemplate(false).isEmpty());
        },
        21);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    TOV_CardLayout* wordy = store.AddLayout("Wordy");
    wordy->SetCardFormat(AddTestFormat(store, "Ten", 1, 1, 10, 1));
    AddTestText(wordy->CardCanvas(), R(0, 0, 1, 1), QString(400001, u'w'));
    EXPECT_TRUE(wordy->GetCardTemplate(false).isEmpty());
}

// A "[" that no "]" follows is dropped, however many there are, in time.
TEST_F(CardSheetMarkup, OpenBracketsWithoutCloseAreDroppedInLinearTime)
{
    TOV_CardCanvas card(R(0, 0, 90, 50));
    AddTestText(&card, R(0, 0, 10, 5), "a[b]c[d" + QString(500000, u'[') + "e");
    const QString markup = CardMarkup(card);
    const double growth = ovtest::DoublingGrowth(
        [](int brackets) {
            TOV_CardCanvas bigger(R(0, 0, 90, 50));
            AddTestText(&bigger, R(0, 0, 10, 5), "a[b]c[d" + QString(brackets, u'[') + "e");
            CardMarkup(bigger);
        },
        250000);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    EXPECT_TRUE(markup.contains("a<OV_FIELD append-space=\"true\" field-name=\"GUESTDATA.b\"/>cde</BLOCK>"))
        << markup.left(300).toStdString();
}

} // namespace
