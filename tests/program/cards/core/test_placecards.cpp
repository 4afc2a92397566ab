// The place-card road: PLACECARDS runs one card cell per guest through the
// layout library, full sheets break to the next page, PAGEFORMAT gives the
// page the format's size, and what cannot be printed is said in the run's
// errors. Runs against the built layout library with the sample event.

#include "program/cards/cardtestenv.h"
#include "program/reports/reporttestenv.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "reports/pgxpainter.h"
#include "reports/pgxview.h"
#include "reports/placecards.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/seat.h"
#include "support/program/pgxpage.h"

#include <QPainter>
#include <QRegularExpression>

namespace {

// The sample event with the shipped templates and the built layout library,
// and a card store of the test's own.
class CardReportTest : public SampleEventReportTest {
protected:
    void SetUp() override
    {
        SampleEventReportTest::SetUp();
        BuildCardFieldLists();
        InstallCardStore(&store);
    }
    void TearDown() override
    {
        InstallCardStore(nullptr);
        SampleEventReportTest::TearDown();
    }
    TCardStore store{&mainForm.State()};
};

class PlaceCards : public CardReportTest {
protected:
    void SetUp() override
    {
        CardReportTest::SetUp();
        TOV_CardFormat* eight = AddTestFormat(store, "Eight", 90, 60, 2, 4);
        TOV_CardLayout* l = store.AddLayout("Eight");
        l->SetCardFormat(eight);
        AddTestText(l->CardCanvas(), R(5, 10, 80, 12), "[FIRSTNAME] [SURNAME]");
        AddTestText(l->CardCanvas(), R(5, 30, 80, 10), "[TABLEID]", QStringLiteral("Liberation Sans"), 10);
        TOV_CardLayout* other = store.AddLayout("Other");
        other->SetCardFormat(eight);
        AddTestText(other->CardCanvas(), R(5, 10, 80, 12), "OTHER [SURNAME]");
        TOV_CardFormat* a5 = AddTestFormat(store, "A5 badges", 90, 54, 1, 3, 148, 210, 29, 24, 0, 0);
        TOV_CardLayout* badge = store.AddLayout("A5 badge");
        badge->SetCardFormat(a5);
        AddTestText(badge->CardCanvas(), R(4, 14, 82, 11), "[FIRSTNAME]");
    }

    QStringList run(const QByteArray& body)
    {
        doc = TOV_Document::FromText(&mainForm.State(), nullptr, ReportTemplate(body.constData()));
        return doc->Execute();
    }

    std::vector<TOV_Guest*> seated() const
    {
        std::vector<TOV_Guest*> guests;
        for (int i = 0; i < event->GuestList()->count(); ++i)
            if (event->GuestList()->GuestAt(i)->IsSeated())
                guests.push_back(event->GuestList()->GuestAt(i));
        return guests;
    }

    static int Pages(const QStringList& pgx) { return int(pgx.count(QStringLiteral("NP"))); }

    std::unique_ptr<TOV_Document> doc;
};

const char* kSeated = "<GUESTSELECTION><sel-condition value=\"SEATED\"/></GUESTSELECTION>";

TEST_F(PlaceCards, EverySeatedGuestGetsACardAndFullSheetsBreak)
{
    const std::vector<TOV_Guest*> guests = seated();
    ASSERT_GT(guests.size(), 16u);
    const QStringList pgx = run(QByteArray("<PLACECARDS layout=\"Eight\" sorted-by=\"SURNAME\">") + kSeated +
                                "</PLACECARDS>");
    EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
    EXPECT_EQ(Pages(pgx), int((guests.size() + 7) / 8));
    const QString texts = PgxTexts(pgx).join(u' ');
    for (TOV_Guest* g : guests) {
        EXPECT_TRUE(texts.contains(g->GetFieldValue("SURNAME"))) << g->GetFieldValue("SURNAME").toStdString();
        EXPECT_TRUE(texts.contains(g->GetFieldValue("TABLEID"))) << g->GetFieldValue("TABLEID").toStdString();
    }
    EXPECT_EQ(mainForm.State().LocalData()->GetField("SELCOUNT"), QString::number(guests.size()));
}

TEST_F(PlaceCards, CardsPerGuestFillTheCellsInTurn)
{
    const int n = int(seated().size());
    EXPECT_EQ(Pages(run(QByteArray("<PLACECARDS layout=\"Eight\" cards-per-guest=\"2\">") + kSeated + "</PLACECARDS>")),
              (2 * n + 7) / 8);
    // No card at all: no page, and the report says why.
    EXPECT_EQ(Pages(run(QByteArray("<PLACECARDS layout=\"Eight\" cards-per-guest=\"0\">") + kSeated + "</PLACECARDS>")),
              0);
    ASSERT_EQ(doc->Errors().size(), 1);
    EXPECT_TRUE(doc->Errors().front().contains("cards per guest is 0")) << doc->Errors().front().toStdString();
}

TEST_F(PlaceCards, ATableOwnLayoutStartsItsOwnSheet)
{
    // The guests of one table print with the layout its metadata names.
    TOV_Guest* first = seated().front();
    TOV_Object* table = TOV_Object::FindOutermostTable(first->Seat()->EParent());
    ASSERT_TRUE(table && table->IsTable());
    table->EnsureMetaData()->SetField("CARDLAYOUT", "Other");
    int atTable = 0;
    for (TOV_Guest* g : seated())
        if (TOV_Object::FindOutermostTable(g->Seat()) == table)
            ++atTable;
    const QStringList pgx = run(QByteArray("<PLACECARDS layout=\"Eight\" table-cardlayout=\"CARDLAYOUT\" "
                                           "sorted-by=\"TABLESORTID|SEATNUMBER\">") +
                                kSeated + "</PLACECARDS>");
    EXPECT_EQ(int(PgxTexts(pgx).filter("OTHER").size()), atTable);
    EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
}

TEST_F(PlaceCards, GuestsAtATableWithinATableAreItsGuests)
{
    // A table placed inside another table: its seats count for the outer one
    // in a table loop.
    TOV_Object* room = event->RoomList()->RoomGroupAt(0);
    TOV_Guest* guest = seated().front();
    TOV_Object* outer = TOV_Object::FindOutermostTable(guest->Seat());
    TOV_Object* inner = guest->Seat()->EParent();
    ASSERT_EQ(inner, outer) << "the sample seats guests at plain tables";
    // The guest's table goes into another table of the room.
    TOV_Object* host = nullptr;
    std::vector<TOV_Object*> tables;
    for (int i = 0; i < room->ChildCount(); ++i)
        if (room->ChildAt(i)->IsTable() && room->ChildAt(i) != inner)
            host = room->ChildAt(i);
    ASSERT_TRUE(host);
    room->RemoveChild(inner);
    host->AddChild(inner);
    ASSERT_EQ(TOV_Object::FindOutermostTable(guest->Seat()), host);
    const QStringList pgx = run(QByteArray("<for-each select=\"ROOM\"><for-each select=\"TABLE\">"
                                           "<PLACECARDS layout=\"Eight\" filter-by=\"@TABLE_ID\"/>"
                                           "</for-each></for-each>"));
    EXPECT_TRUE(PgxTexts(pgx).join(u' ').contains(guest->GetFieldValue("SURNAME")));
}

TEST_F(PlaceCards, PageFormatGivesTheLibraryTheFormatsPage)
{
    const QStringList pgx = run(QByteArray("<PAGEFORMAT layout=\"A5 badge\"/><PLACECARDS layout=\"A5 badge\">") +
                                kSeated + "</PLACECARDS>");
    EXPECT_FLOAT_EQ(doc->FPageWidth, 148);
    EXPECT_FLOAT_EQ(doc->FPageHeight, 210);
    static const QRegularExpression pf(QStringLiteral("^PF (\\d+) (\\d+)$"));
    int pages = 0;
    for (const QString& line : pgx)
        if (const auto m = pf.match(line); m.hasMatch()) {
            ++pages;
            EXPECT_NEAR(m.captured(1).toDouble(), 148 / 25.4 * 72000, 3);
            EXPECT_NEAR(m.captured(2).toDouble(), 210 / 25.4 * 72000, 3);
        }
    EXPECT_GT(pages, 0);
    // By the format's own name too.
    run("<PAGEFORMAT format=\"a5 BADGES\"/>");
    EXPECT_FLOAT_EQ(doc->FPageWidth, 148);
}

TEST_F(PlaceCards, WhatCannotBePrintedIsSaid)
{
    EXPECT_EQ(Pages(run(QByteArray("<PLACECARDS layout=\"Nope\">") + kSeated + "</PLACECARDS>")), 0);
    ASSERT_EQ(doc->Errors().size(), 1);
    EXPECT_TRUE(doc->Errors().at(0).contains("Nope"));
    run("<PAGEFORMAT layout=\"Nope\"/>");
    EXPECT_FLOAT_EQ(doc->FPageWidth, 210);
    ASSERT_EQ(doc->Errors().size(), 1);
    EXPECT_TRUE(doc->Errors().at(0).contains("A4"));
    // An element the library does not know.
    run("<NO_SUCH_ELEMENT/>");
    ASSERT_FALSE(doc->Errors().isEmpty());
    EXPECT_TRUE(doc->Errors().join(u' ').contains("NO_SUCH_ELEMENT"));
}

// A card text of two lines prints two lines, and the run has nothing to
// report: the line break reaches the library as the line feed it prints.
TEST_F(PlaceCards, TwoLineCardTextsPrintTwoLinesWithoutComplaint)
{
    TOV_CardLayout* l = store.AddLayout("Two lines");
    l->SetCardFormat(store.Formats().FindItemByName("Eight"));
    AddTestText(l->CardCanvas(), R(5, 5, 80, 30), "Dear\n[FIRSTNAME]\n[SURNAME]");
    AddTestText(l->CardCanvas(), R(5, 40, 80, 15), "At table\nnumber [TABLEID]\nwelcome");
    TOV_Guest* guest = seated().front();
    const QStringList pgx = run(QByteArray("<PLACECARDS layout=\"Two lines\"><GUESTSELECTION>"
                                           "<sel-condition value=\"GUESTID==") +
                                guest->GetFieldValue("GUESTID").toUtf8() + "\"/></GUESTSELECTION></PLACECARDS>");
    EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
    // Each line a text of its own, one below the other.
    static const QRegularExpression text(QStringLiteral("^T (-?\\d+) (-?\\d+) (.*)$"));
    QList<QPair<int, QString>> lines;
    for (const QString& line : pgx)
        if (const auto m = text.match(line); m.hasMatch())
            lines.append({m.captured(2).toInt(), m.captured(3)});
    auto y = [&lines](const QString& what) {
        for (const auto& l : lines)
            if (l.second.contains(what))
                return l.first;
        return -1;
    };
    const QString first = guest->GetFieldValue("FIRSTNAME"), surname = guest->GetFieldValue("SURNAME");
    ASSERT_GE(y("Dear"), 0) << PgxTexts(pgx).join('|').toStdString();
    ASSERT_GE(y(first), 0);
    ASSERT_GE(y(surname), 0);
    // Lines follow each other in one direction down the page.
    auto below = [&y](const QString& a, const QString& b, const QString& c) {
        const int d1 = y(b) - y(a), d2 = y(c) - y(b);
        return d1 != 0 && d2 != 0 && (d1 > 0) == (d2 > 0);
    };
    EXPECT_TRUE(below("Dear", first, surname)) << PgxTexts(pgx).join('|').toStdString();
    EXPECT_TRUE(below("At table", "number", "welcome"));
    EXPECT_EQ(y("Dear") < y(first), y("At table") < y("number"));
    // The shipped address label, four lines.
    for (const char* rel : {"config/cards/labels.ovc"})
        WriteFile(program(rel), ReadAll(SourceFile(rel)));
    ASSERT_TRUE(store.ReadCardsFile(program("config/cards/labels.ovc"), false));
    run(QByteArray("<PLACECARDS layout=\"Address label\">") + kSeated + "</PLACECARDS>");
    EXPECT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
}

// A sheet beyond its bounds prints no cards, and the run says why.
TEST_F(PlaceCards, ASheetBeyondItsBoundsIsSaidSo)
{
    TOV_CardLayout* l = store.AddLayout("Crowded");
    l->SetCardFormat(AddTestFormat(store, "Thousand", 1, 1, 40, 25));
    for (int i = 0; i < 21; ++i)
        AddTestText(l->CardCanvas(), R(0, 0, 1, 1), "[FIRSTNAME]");
    EXPECT_EQ(Pages(run(QByteArray("<PLACECARDS layout=\"Crowded\">") + kSeated + "</PLACECARDS>")), 0);
    ASSERT_EQ(doc->Errors().size(), 1);
    EXPECT_TRUE(doc->Errors().at(0).contains("the card layout Crowded puts 21000 objects on a sheet of cards"))
        << doc->Errors().at(0).toStdString();
}

TEST_F(PlaceCards, WithoutALayoutTheDefaultSheetPrints)
{
    const QStringList pgx = run(QByteArray("<PLACECARDS>") + kSeated + "</PLACECARDS>");
    EXPECT_EQ(Pages(pgx), int((seated().size() + 9) / 10));
    EXPECT_TRUE(PgxTexts(pgx).join(u' ').contains(seated().back()->GetFieldValue("SURNAME")));
}

TEST_F(PlaceCards, CellsOfTheSheetAndItsFrame)
{
    std::unique_ptr<TOV_Document> owner = TOV_Document::FromText(&mainForm.State(), nullptr, ReportTemplate(""));
    auto framed = TPlaceCardLayout::CreateFromCardLayout(owner.get(), "eight", true);
    EXPECT_EQ(framed->CellCount(), 8);
    EXPECT_EQ(framed->CardIndex(), -1);
    EXPECT_EQ(TPlaceCardLayout::CreateFromCardLayout(owner.get(), "Nope", true)->CellCount(), 0);
    // A group of the layout is dissolved in the copy the run prints, never
    // in the layout itself.
    TOV_CardLayout* l = store.Layouts().FindItemByName("Eight");
    TOV_CardObjectList both;
    both << l->CardCanvas()->ChildAt(0) << l->CardCanvas()->ChildAt(1);
    TOV_CardObjectGroup::CreateFromList(both, l->CardCanvas());
    EXPECT_EQ(TPlaceCardLayout::CreateFromCardLayout(owner.get(), "Eight", false)->CellCount(), 8);
    EXPECT_EQ(l->CardCanvas()->ChildCount(), 3);
}

TEST_F(PlaceCards, TheShippedPlaceCardReportPrintsAtTheEdgesOfItsSheet)
{
    for (const char* rel : {"config/cards/placecards.ovc", "images/clipart/rings.svg", "images/clipart/ornament.svg"})
        WriteFile(program(rel), ReadAll(SourceFile(rel)));
    ASSERT_TRUE(store.ReadCardsFile(program("config/cards/placecards.ovc"), false));
    TOV_Report report{QString(), QStringLiteral("Cards")};
    report.FReportData()->SetField("RPT_TYPE", "PLACECARDS");
    report.FReportData()->SetField("RPT_CARDLAYOUT_SEL", "Folded place card");
    report.FReportData()->SetField("RPT_CARD_DRAWFRAME", "1");
    TOV_Document document(&mainForm.State(), &report, TemplatesFolderPath("process_report.xml"));
    const QStringList pgx = document.Execute();
    EXPECT_TRUE(document.Errors().isEmpty()) << document.Errors().join('\n').toStdString();
    EXPECT_EQ(Pages(pgx), int((seated().size() + 3) / 4));
    const QString texts = PgxTexts(pgx).join(u' ');
    // No header with the event's name, no title: only the cards.
    EXPECT_FALSE(texts.contains("Cards"));
    EXPECT_TRUE(texts.contains(seated().front()->GetFieldValue("FIRSTNAME")));
}

TEST_F(PlaceCards, TheShippedReportsRunWithoutComplaint)
{
    // Every report type of the settings dialog: what the run reports is
    // shown to the user, so the shipped templates give nothing to report.
    for (const char* type : {"GUESTLIST_ALPHA", "GUESTLIST_GROUP", "GUESTLIST_TABLE", "SEATING_TABLES", "EMPTY_SEATS",
                             "PLAN", "BUDGET", "PLACECARDS"}) {
        TOV_Report report{QString(), QStringLiteral("Report")};
        report.FReportData()->SetField("RPT_TYPE", QLatin1String(type));
        TOV_Document document(&mainForm.State(), &report, TemplatesFolderPath("process_report.xml"));
        EXPECT_GT(document.Execute().size(), 1) << type;
        EXPECT_TRUE(document.Errors().isEmpty()) << type << ": " << document.Errors().join('\n').toStdString();
    }
}

TEST_F(PlaceCards, TurnedTextsPrintAsTheDesignerShowsThem)
{
    TOV_CardLayout* l = store.AddLayout("Turned");
    l->SetCardFormat(AddTestFormat(store, "One", 100, 60, 1, 1, 210, 297, 10, 10));
    TOV_CardCanvas* card = l->CardCanvas();
    const struct {
        TRectF rect;
        const char* text;
        int angle;
    } texts[] = {{R(8, 22, 44, 8), "TURNED RIGHT", 90},
                 {R(30, 48, 44, 8), "UPSIDE DOWN", 180},
                 {R(40, 22, 44, 8), "TURNED LEFT", 270},
                 {R(30, 28, 30, 8), "SLANTED", 30}};
    for (const auto& t : texts)
        AddTestText(card, t.rect, QLatin1String(t.text), QStringLiteral("Liberation Sans"), 14)->SetAngle(t.angle);
    // (Pictures reach the library through the program's resolvers; the
    // tests of the main window print them.)
    const QString key = seated().front()->GetFieldValue("GUESTID");
    const QStringList pgx = run(
        QByteArray("<PLACECARDS layout=\"Turned\"><GUESTSELECTION><sel-condition value=\"GUESTID==") + key.toUtf8() +
        "\"/></GUESTSELECTION></PLACECARDS>");
    ASSERT_TRUE(doc->Errors().isEmpty()) << doc->Errors().join('\n').toStdString();
    TPgxView view(doc->State());
    ASSERT_TRUE(view.SetPgxData(pgx));
    const double dpi = 150;
    const QImage page = RenderPgxPage(view.Renderer(), 0, dpi, doc->Event());
    const double px = dpi / 25.4;
    const QImage printed = page.copy(QRect(int(10 * px), int(10 * px), int(100 * px), int(60 * px)));
    // The card as the designer draws it, at the same scale.
    QImage designed(printed.size(), QImage::Format_RGB32);
    designed.fill(Qt::white);
    QPainter g(&designed);
    g.setRenderHint(QPainter::Antialiasing);
    g.scale(px, px);
    card->DrawCard(g, false, false);
    g.end();
    printed.save(CardPicturesFolder() + "/card_turned_printed.png");
    designed.save(CardPicturesFolder() + "/card_turned_designed.png");
    // The designer's card edge is left out; the texts are compared.
    const QRect inner(int(2 * px), int(2 * px), int(96 * px), int(56 * px));
    const double difference = MeanDifference(printed.copy(inner), designed.copy(inner));
    std::printf("turned card: print and design differ by %.2f\n", difference);
    EXPECT_LT(difference, 4.5);
}

} // namespace
