// Hostile guest lists and exchange files: each of the shapes that once ran
// away (a long line of many values, counts that ask for millions of guests,
// thousands of columns), that came in changed (broken UTF-16) or that was
// refused or taken wrongly (ordinary values taken for formulas, a separator
// that is the double quote, participants where the format has none) is
// refused or read within the bounds of support/hostileinput.h, and the
// event stays as it was unless the text is fine.

#include "dynforms/gridfields.h"
#include "exchange/eventxml.h"
#include "exchangeenv.h"
#include "foundation/ovutils.h"
#include "support/hostileinput.h"

#include <QTableWidget>

using namespace ovexchange;

namespace {

class HostileImportTest : public ExchangeTest {
protected:
    // Runs `work` and checks the memory bound of a refusal.
    template <class F>
    void withinBounds(const char* what, F&& work)
    {
        work();
        EXPECT_LT(ovtest::PeakMemoryMegabytes(), ovtest::kRefusalMegabytes) << what;
    }
    // Checks that work(2n) takes at most about twice the time of work(n).
    template <class F>
    void linear(const char* what, int n, F&& work)
    {
        EXPECT_LT(ovtest::DoublingGrowth(work, n), ovtest::kLinearGrowth) << what;
    }
    // The text imported as the file command does after its dialog, the
    // dialog confirmed with `button`; the text of the message shown last.
    QString importText(const QByteArray& bytes, const char* button = "CLOSE_OK")
    {
        prompts.clearRecord();
        const TImportText text = DecodeImportText(bytes, "hostile.csv");
        if (!text.ok())
            return text.error;
        pressInDialogs(button);
        ImportGuestText(mainForm.State(), mainForm, text.lines, "hostile.csv");
        return prompts.messages().isEmpty() ? QString() : prompts.messages().last().text;
    }
};

} // namespace

TEST_F(HostileImportTest, LongLinesManyColumnsAndHugeCountsAreReadInLinearTimeOrRefused)
{
    // A line of 800 KB in 400,000 values splits in one pass.
    const auto valuesLine = [](int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text += i ? ",a" : "a";
        return text;
    };
    const QByteArray line = valuesLine(400000);
    withinBounds("split", [&] {
        QStringList values;
        SplitQuotedLine(QString::fromLatin1(line), values, u'"', u',');
        EXPECT_EQ(values.size(), 400000);
    });
    linear("split", 200000, [&](int n) {
        QStringList values;
        SplitQuotedLine(QString::fromLatin1(valuesLine(n)), values, u'"', u',');
    });
    // As a guest list it has too many columns; the dialog's preview and the
    // import refuse it in line 1.
    mainForm.State().ImportData()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME");
    withinBounds("many values", [&] {
        const QString said = importText(line + "\r\n");
        EXPECT_TRUE(said.contains("Line 1 holds more than 1024 values")) << said;
    });
    linear("many values", 200000, [&](int n) { importText(valuesLine(n) + "\r\n"); });
    // 32,000 columns of a few lines preview quickly.
    // The columns the preview shows of three lines of `n` columns.
    const auto preview = [&](int n) {
        QByteArray wide;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < n; ++c)
                wide += c ? ",x" : "x";
            wide += "\r\n";
        }
        const TImportText text = DecodeImportText(wide, "wide.csv");
        int columns = -1;
        answerDialogs([&columns](QDialog& d) {
            auto* grid = static_cast<TFormField_ImportGrid*>(
                static_cast<TDynamicPromptForm&>(d).fdynform->GetField("IMP_COLMAPPING"));
            columns = grid->Fcontrol->DrawGrid1->columnCount();
            return int(QDialog::Rejected);
        });
        ImportGuestText(mainForm.State(), mainForm, text.lines, "wide.csv");
        return columns;
    };
    withinBounds("preview", [&] { EXPECT_EQ(preview(32000), MaxImportColumns); });
    linear("preview", 16000, preview);

    // 18 KB of group lines asking for 300 members each: refused whole.
    TGenericDataSet* ds = mainForm.State().ImportData();
    ds->SetField("IMP_GROUPCOLMAPPING", "GROUPNAME,NUM_OF_GROUPMALES,NUM_OF_GROUPFEMALES,NUM_OF_GROUPMIXED");
    const auto groups = [](int kilobytes) {
        QByteArray text;
        for (int i = 0; text.size() < kilobytes * 1024; ++i)
            text += "G" + QByteArray::number(i) + ",999999,999999,999999\r\n";
        return text;
    };
    withinBounds("group counts", [&] {
        const QString said = importText(groups(18), "CLOSE_OK_GROUP");
        EXPECT_TRUE(said.contains("one import makes at most 20000")) << said;
    });
    linear("group counts", 18, [&](int kilobytes) { importText(groups(kilobytes), "CLOSE_OK_GROUP"); });
    EXPECT_EQ(guests()->count(), 0);
    EXPECT_EQ(event->GroupList()->count(), 0);

    // Escorts by the name list are counted too.
    ds->SetField("IMP_COLMAPPING", "SURNAME,NAMES_OF_AUTOESCORTS");
    ds->SetField("IMP_GENERATEESCORTS", "1");
    QByteArray names = "Host,\"";
    for (int i = 0; i < 1000; ++i)
        names += "a b,";
    names += "\"\r\n";
    const auto hosts = [&](int n) { return names.repeated(n); };
    withinBounds("escort names", [&] {
        const QString said = importText(hosts(300));
        EXPECT_TRUE(said.contains("would make 30300 guests")) << said;
    });
    linear("escort names", 300, [&](int n) { importText(hosts(n)); });
    EXPECT_EQ(guests()->count(), 0);
    // A count column chosen twice: the plan takes the larger count, whichever
    // column the import reads.
    ds->SetField("IMP_COLMAPPING", "SURNAME,NUM_OF_AUTOESCORTS,NUM_OF_AUTOESCORTS");
    const auto counts = [](int n) { return QByteArray("Host,0,100\r\n").repeated(n); };
    withinBounds("count chosen twice", [&] {
        const QString said = importText(counts(300));
        EXPECT_TRUE(said.contains("would make 30300 guests")) << said;
    });
    linear("count chosen twice", 300, [&](int n) { importText(counts(n)); });
    EXPECT_EQ(guests()->count(), 0);
}

TEST_F(HostileImportTest, BrokenUtf16IsRefusedNotReplaced)
{
    auto utf16 = [](const QString& text) {
        QByteArray b("\xFF\xFE");
        for (QChar c : text) {
            b += char(c.unicode() & 0xFF);
            b += char(c.unicode() >> 8);
        }
        return b;
    };
    EXPECT_TRUE(DecodeImportText(utf16(QStringLiteral("Anna,M\u00FCller")), "ok.csv").ok());
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"lone high surrogate", utf16(QString("Anna,") + QChar(0xD800) + "x"), "character 6"},
        {"lone low surrogate", utf16(QString("Anna,") + QChar(0xDC00)), "character 6"},
        {"high surrogate at the end", utf16(QString("Anna") + QChar(0xD83D)), "character 5"},
        {"odd trailing byte", utf16("Anna") + "A", "character 5"},
        {"big-endian odd byte", QByteArray("\xFE\xFF\0A\0", 5), "character 2"},
    };
    for (const auto& c : cases) {
        const TImportText t = DecodeImportText(c.bytes, "broken.csv");
        EXPECT_FALSE(t.ok()) << c.name;
        EXPECT_TRUE(t.error.contains("UTF-16")) << c.name << ": " << t.error;
        EXPECT_TRUE(t.error.contains(c.reason)) << c.name << ": " << t.error;
    }
}

// Bytes that are no UTF-8 character as Unicode defines it (encoded
// surrogates, overlong forms, more than U+10FFFF) are refused by the byte
// where they stand, counted from 1 in the file as it is.
TEST_F(HostileImportTest, BytesThatAreNoUtf8AreNamedWhereTheyStand)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* where;
    } cases[] = {
        {"encoded surrogate", "Anna,Meyer\r\nB\xED\xA0\x80", "byte 14 "},
        {"encoded low surrogate after a mark",
         "\xEF\xBB\xBF"
         "Anna,\xED\xB0\x80",
         "byte 9 "},
        {"overlong slash", "Anna,\xC0\xAF", "byte 6 "},
        {"overlong three bytes", "Anna,\xE0\x80\xAF,x", "byte 6 "},
        {"overlong four bytes", "Anna,\xF0\x8F\xBF\xBF", "byte 6 "},
        {"beyond U+10FFFF", "Anna,\xF4\x90\x80\x80", "byte 6 "},
        {"Latin-1", "Anna,M\xFCller\r\n", "byte 7 "},
        {"cut inside a character", "Anna,M\xC3", "byte 7 "},
        {"zero byte", QByteArray("Anna,\0x", 7), "byte 6 "},
    };
    for (const auto& c : cases) {
        const TImportText t = DecodeImportText(c.bytes, "broken.csv");
        EXPECT_FALSE(t.ok()) << c.name;
        EXPECT_TRUE(t.error.contains("broken.csv")) << c.name << ": " << t.error;
        EXPECT_TRUE(t.error.contains(c.where)) << c.name << ": " << t.error;
    }
    // Four-byte characters and the last ones before the surrogates are text.
    EXPECT_TRUE(DecodeImportText("Anna,\xF0\x9F\x98\x80,\xED\x9F\xBF,\xF4\x8F\xBF\xBF", "ok.csv").ok());
}

TEST_F(HostileImportTest, OnlyImportedValuesThatASpreadsheetWouldRunAreFormulas)
{
    const struct {
        std::string value;
        bool formula;
    } cases[] = {{"- vegetarisch", false},
                 {"+1 Begleitung", false},
                 {"@home", false},
                 {"-Smith", false},
                 {"+49 (30) 1234-5", false},
                 {"-12.5", false},
                 {"Anna (2)", false},
                 // Percentages are numbers to a spreadsheet.
                 {"-5%", false},
                 {"+10%", false},
                 {"+12.5 %", false},
                 {"-0,5%", false},
                 {"-5%*A1", true},
                 {"+A1%", true},
                 {"+10%+NOW()", true},
                 {"=1+1", true},
                 {"@SUM(A1:A2)", true},
                 {"+cmd|' /C calc'!A0", true},
                 {"-2+3+cmd|x", true},
                 {"--=1", true},
                 {"+HYPERLINK(\"http://x\")", true},
                 // Words in brackets after a sign are text a person wrote.
                 {"- Gast(in)", false},
                 {"+1 Begleiter(in)", false},
                 {"+Partner(in)", false},
                 {"-M\u00FCller(geb. Schmidt)", false},
                 {"+Begleitung (2 Personen)", false},
                 {"-Essen: vegetarisch", false},
                 // References and arithmetic on them are what a spreadsheet runs.
                 {"+A1*2", true},
                 {"-A1+A2", true},
                 {"@A1", true},
                 {"+$B$2/4", true},
                 {"-Tabelle1!A1", true},
                 {"+'Meine Liste'!B3&\"x\"", true},
                 {"@IF(A1,,1)", true},
                 {"+NOW()", true},
                 {"+" + std::string(100, '(') + "A1" + std::string(100, ')'), true}};
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeFormula(QString::fromStdString(c.value)), c.formula) << c.value;

    // Ordinary values come in; a formula in a column the import leaves out
    // does not matter; one in an imported column refuses the text with its
    // line.
    TGenericDataSet* ds = mainForm.State().ImportData();
    ds->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,NOTES,");
    importText("Anna,-Smith,- vegetarisch,=1+1\r\nBert,@home,+1 Begleitung,=2+2\r\n"
               "Cora,-M\xC3\xBCller(geb. Schmidt),- Gast(in),\r\n");
    ASSERT_EQ(guests()->count(), 3);
    EXPECT_EQ(guests()->GuestAt(0)->GuestData()->GetField("NOTES"), "- vegetarisch");
    EXPECT_EQ(guests()->GuestAt(1)->GuestData()->GetField("SURNAME"), "@home");
    EXPECT_EQ(guests()->GuestAt(2)->GuestData()->GetField("SURNAME"), "-M\u00FCller(geb. Schmidt)");
    const QString said = importText("Carl,Meyer,ok\r\n\"Dora\r\nLee\",Zoller,=1+1\r\n");
    EXPECT_TRUE(said.contains("Value 3 in line 2")) << said;
    EXPECT_TRUE(importText("Emil,Zoller,+A1*2\r\n").contains("Value 3 in line 1"));
    EXPECT_EQ(guests()->count(), 3);
    // A discount or a surcharge written as a spreadsheet shows it.
    const QString percentages = importText("Emil,Zoller,-5%\r\nFrida,Zoller,+10%\r\n");
    ASSERT_EQ(guests()->count(), 5) << percentages.toStdString();
    EXPECT_EQ(guests()->GuestAt(3)->GuestData()->GetField("NOTES"), "-5%");
    EXPECT_EQ(guests()->GuestAt(4)->GuestData()->GetField("NOTES"), "+10%");
}

TEST_F(HostileImportTest, PreviewAndImportSplitAlikeWhateverTheSeparatorAndQuote)
{
    // The double quote as separator, the apostrophe as quote: the preview
    // shows exactly the values the import stores.
    TGenericDataSet* ds = mainForm.State().ImportData();
    ds->SetField("IMP_FIELDSEP", "\"");
    ds->SetField("IMP_QUOTECHAR", "'");
    ds->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,CITY");
    const QStringList lines = {"Anna\"'Meyer \"Jr\"'\"K\u00F6ln", "'Bert \"B\"'\"Zoller\"'a\"b'"};
    QList<QStringList> previewed;
    answerDialogs([&](QDialog& d) {
        auto& form = static_cast<TFormDataImport&>(d);
        auto* grid = static_cast<TFormField_ImportGrid*>(form.fdynform->GetField("IMP_COLMAPPING"));
        QTableWidget* table = grid->Fcontrol->DrawGrid1;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < table->columnCount(); ++c)
                row << (table->item(r, c) ? table->item(r, c)->text() : QString());
            previewed << row;
        }
        form.CLOSE_OK->trigger();
        return d.result();
    });
    ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, lines, "quotes.csv"));
    ASSERT_EQ(guests()->count(), 2);
    QList<QStringList> imported;
    for (int i = 0; i < guests()->count(); ++i) {
        TGenericDataSet* g = guests()->GuestAt(i)->GuestData();
        imported << QStringList{g->GetField("FIRSTNAME"), g->GetField("SURNAME"), g->GetField("CITY")};
    }
    EXPECT_EQ(previewed, imported);
    EXPECT_EQ(imported[0], (QStringList{"Anna", "Meyer \"Jr\"", "K\u00F6ln"}));
    EXPECT_EQ(imported[1], (QStringList{"Bert \"B\"", "Zoller", "a\"b"}));
}

TEST_F(HostileImportTest, ExchangeFilesWithParticipantsOutOfPlaceOtherEncodingsOrFormulasChangeNothing)
{
    TXMLExchangeMap map;
    ASSERT_TRUE(map.Load(program("config/xmlimport.map")));
    for (const char* code : {"R1", "R2"}) {
        auto* ds = new TGuestDataset();
        ds->SetField("SURNAME", code);
        ds->SetField("EVENT_Anmeldecode", code);
        guests()->AddGuest(new TOV_Guest(ds, *event));
    }
    auto file = [](const QByteArray& decl, const QByteArray& body) {
        return decl + "\r\n<Austauschdaten>\r\n<Metadaten><Richtung>EVENT_nach_Orvanel</Richtung></Metadaten>\r\n" +
            body + "\r\n</Austauschdaten>\r\n";
    };
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A whole file of a new participant, in two or four bytes a character
    // and without a byte-order mark: an XML reader recognises it by its
    // zero bytes.
    const QString whole = QString::fromUtf8(file("",
                                                 "<Beteiligte><Beteiligter><Anmeldecode>R9</Anmeldecode>"
                                                 "</Beteiligter></Beteiligte>")
                                                .mid(2));
    auto utf16 = [](const QString& text, bool bigEndian) {
        QByteArray b;
        for (QChar c : text) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            b += bigEndian ? QByteArray{&hi, 1} + lo : QByteArray{&lo, 1} + hi;
        }
        return b;
    };
    auto utf32 = [](const QString& text) {
        QByteArray b;
        for (QChar c : text)
            b += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8)) + QByteArray(2, '\0');
        return b;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"participant nested in another",
         file(utf8,
              "<Beteiligte><Beteiligter><Anmeldecode>R1</Anmeldecode>\r\n"
              "<Beteiligter><Anmeldecode>R9</Anmeldecode></Beteiligter></Beteiligter></Beteiligte>"),
         "element Beteiligter in line 5"},
        {"participant outside its list",
         file(utf8, "<Beteiligter><Anmeldecode>R9</Anmeldecode></Beteiligter>\r\n<Beteiligte/>"),
         "element Beteiligter in line 4"},
        {"a second list", file(utf8, "<Beteiligte/>\r\n<Beteiligte/>"), "element Beteiligte in line 5"},
        {"markup inside a field",
         file(utf8,
              "<Beteiligte><Beteiligter><Anmeldecode>R1</Anmeldecode>\r\n<Nachname><b>x</b></Nachname>"
              "</Beteiligter></Beteiligte>"),
         "element b in line 5"},
        {"another root", "<?xml version=\"1.0\"?><Daten/>", "element Daten in line 1"},
        {"Latin-1 declared", file("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "<Beteiligte/>"),
         "written in ISO-8859-1"},
        {"UTF-16", QByteArray("\xFF\xFE<\0?\0", 6), "written in UTF-16"},
        {"UTF-16 without a mark", utf16(whole, false), "written in UTF-16"},
        {"big-endian UTF-16 without a mark", utf16(whole, true), "written in UTF-16"},
        {"UTF-32 without a mark", utf32(whole), "written in UTF-32"},
        {"a Latin-1 byte in UTF-8",
         file(utf8,
              "<Beteiligte><Beteiligter><Anmeldecode>R1</Anmeldecode>\r\n<Nachname>M\xFCller</Nachname>"
              "</Beteiligter></Beteiligte>"),
         "line 5, column"},
        {"formula",
         file(utf8,
              "<Beteiligte><Beteiligter><Anmeldecode>R1</Anmeldecode>\r\n"
              "<Nachname>=HYPERLINK(\"http://x\")</Nachname></Beteiligter></Beteiligte>"),
         "formula in line 5"},
    };
    for (const auto& c : cases) {
        withinBounds(c.name, [&] {
            TOV_XMLImport reader(map);
            EXPECT_FALSE(reader.ReadExchangeData(c.bytes, "hostile.xml") && reader.MergeInto(event.get())) << c.name;
            EXPECT_TRUE(reader.error().contains(c.reason)) << c.name << ": " << reader.error();
        });
        EXPECT_EQ(guests()->count(), 2) << c.name;
    }
    // Ordinary values with signs come in.
    TOV_XMLImport reader(map);
    ASSERT_TRUE(reader.ReadExchangeData(
        file(utf8,
             "<Beteiligte><Beteiligter><Anmeldecode>R1</Anmeldecode><Bemerkung>- vegetarisch</Bemerkung>"
             "</Beteiligter></Beteiligte>"),
        "ok.xml"))
        << reader.error();
    ASSERT_TRUE(reader.MergeInto(event.get()));
    EXPECT_EQ(guests()->count(), 1) << "R2 left the list";
    EXPECT_EQ(guests()->GuestAt(0)->GuestData()->GetField("NOTES"), "- vegetarisch");
}

// One exchange import makes at most as many guests as a text import: a file
// of more participants is refused before anything is merged.
TEST_F(HostileImportTest, AnExchangeFileBringsAtMostTheGuestsOfOneImport)
{
    TXMLExchangeMap map;
    ASSERT_TRUE(map.Load(program("config/xmlimport.map")));
    auto file = [](int participants) {
        QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Austauschdaten><Metadaten>"
                         "<Richtung>EVENT_nach_Orvanel</Richtung></Metadaten><Beteiligte>\r\n";
        for (int i = 0; i < participants; ++i)
            out += "<Beteiligter><Anmeldecode>R" + QByteArray::number(i) + "</Anmeldecode></Beteiligter>\r\n";
        return out + "</Beteiligte></Austauschdaten>\r\n";
    };
    withinBounds("participants", [&] {
        TOV_XMLImport reader(map);
        EXPECT_TRUE(reader.ReadExchangeData(file(MaxImportGuests), "full.xml")) << reader.error();
        EXPECT_FALSE(reader.ReadExchangeData(file(MaxImportGuests + 1), "over.xml"));
        EXPECT_TRUE(reader.error().contains("more than 20000 participants")) << reader.error();
    });
    linear("participants", MaxImportGuests + 1, [&](int participants) {
        TOV_XMLImport reader(map);
        EXPECT_FALSE(reader.ReadExchangeData(file(participants), "over.xml"));
    });
}

// Numbers for a field with a range: whatever a number may look like to a
// reader of text, only what the field's editors take passes; everything else
// names its line and column. The check reads each value once.
TEST_F(HostileImportTest, NumbersOutsideTheRangeOfTheirFieldAreRefusedInEveryShape)
{
    const QList<TFieldRange> ranges = {{"AGE", 0, 130, false}, {"PRICE", -1000, 1000, true}};
    const QStringList columns = {"SURNAME", "AGE", "PRICE"};
    const struct {
        const char* age;
        const char* price;
        bool refused;
    } cases[] = {
        {"42", "12,50", false},
        {" 7 ", "-999.99", false},
        {"", "", false},
        {"130", "1000", false},
        {"-0", "0", false},
        {"999", "1", true},
        {"-5", "1", true},
        {"1e9", "1", true},
        {"1e400", "1", true},
        {"nan", "1", true},
        {"inf", "1", true},
        {"-inf", "1", true},
        {"0x10", "1", true},
        {"4,5", "1", true},
        {"1", "1000.01", true},
        {"1", "1e308", true},
        {"1", "--1", true},
        {"12 Jahre", "1", true},
        {"\xD9\xA4\xD9\xA2", "1", true},
    };
    for (const auto& c : cases) {
        const QList<QStringList> records = {{"Anna", "1", "1"}, {"Bert", QString::fromUtf8(c.age), c.price}};
        const QString said = CheckFieldRanges(records, columns, false, nullptr, ranges);
        EXPECT_EQ(!said.isEmpty(), c.refused) << c.age << " " << c.price << ": " << said.toStdString();
        if (c.refused) {
            EXPECT_TRUE(said.contains("in line 2")) << said.toStdString();
        }
    }
    // A long list with the bad value last is read once, in linear time.
    QList<QStringList> many(MaxImportRecords, QStringList{"Anna", "42", "1"});
    many.back()[1] = "131";
    withinBounds("ranges", [&] {
        const QString said = CheckFieldRanges(many, columns, false, nullptr, ranges);
        EXPECT_TRUE(said.contains(QStringLiteral("Value 2 in line %1").arg(MaxImportRecords))) << said.toStdString();
    });
}
