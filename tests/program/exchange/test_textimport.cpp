// The text import: settings in ovuser.ini, decoding and checking a text,
// the dialog's preview against what the importer reads, and imports of
// guests with a stored mapping, hostile texts included.

#include "dynforms/gridfields.h"
#include "exchangeenv.h"
#include "support/hostileinput.h"

#include <QTableWidget>

using namespace ovexchange;

using TextImportTest = ExchangeTest;

// Drives the text import from raw bytes to guests in the event and checks what is stored, refused
// or reported along the way. DecodeImportText turns bytes into lines or an error, ParseRecords and
// CheckRecords split and examine records, and ImportGuestText takes lines through the dialog into
// the event. The tests share the fixture's import data set, user ini file, guest list and scripted
// prompts. Dialog answers must be installed before ImportGuestText is called, because the dialog
// opens and is answered inside that call.
TEST_F(TextImportTest, SettingsKeepSeparatorsMappingsAndFlagsInTheUserFile)
{
    TGenericDataSet* ds = mainForm.State().ImportData();
    EXPECT_EQ(ds->GetField("IMP_FIELDSEP"), ",");
    EXPECT_EQ(ds->GetField("IMP_MATCHCOLUMNS"), "SURNAME,FIRSTNAME");
    EXPECT_EQ(ds->GetField("IMP_IMPORTMAP_GENDER").contains("w=FEMALE"), true);
    ds->SetField("IMP_FIELDSEP", "\t");
    ds->SetField("IMP_QUOTECHAR", "'");
    ds->SetField("IMP_COLMAPPING", "  FIRSTNAME,,SURNAME");
    ds->SetField("IMP_IGNOREFIRST", "1");
    ds->SetField("IMP_GROUPFIELDSEP", ";");
    SaveImportSettings(ds, userIni.get());
    // Separators are stored as hexadecimal character codes, so the tab becomes 09 and the
    // semicolon of the group import 3B. An ini value could easily lose a bare tab as white space.
    EXPECT_EQ(userIni->ReadString("Import Settings", "FieldSeparator", ""), "09");
    EXPECT_EQ(userIni->ReadString("Group Import Settings", "FieldSeparator", ""), "3B");

    // A second, empty data set proves that the values come back from the file and not from memory.
    // The two leading spaces and the empty entry of the mapping must survive as well, since an
    // entry's place tells which column it belongs to.
    TGenericDataSet again;
    LoadImportSettings(&again, userIni.get(), QString());
    EXPECT_EQ(again.GetField("IMP_FIELDSEP"), "\t");
    EXPECT_EQ(again.GetField("IMP_QUOTECHAR"), "'");
    EXPECT_EQ(again.GetField("IMP_COLMAPPING"), "  FIRSTNAME,,SURNAME");
    EXPECT_EQ(again.GetField("IMP_IGNOREFIRST"), "1");
    EXPECT_EQ(again.GetField("IMP_GROUPFIELDSEP"), ";");
    // A lone digit counts as the high half of a byte: "3" is read as hex 30, which is the
    // character 0. Text without hex digits gives an empty string.
    EXPECT_EQ(HexDecodeText("3"), "0");
    EXPECT_EQ(HexDecodeText("zz"), "");
}

TEST_F(TextImportTest, TextsThatCannotBeReadWholeAreRefusedWithTheirReason)
{
    EXPECT_TRUE(DecodeImportText("a,b\r\nc,d\r\n", "x.csv").ok());
    // The first two bytes are the little-endian UTF-16 mark. The length 6 is passed because the
    // text holds zero bytes, at which a plain C string would end.
    const TImportText utf16 = DecodeImportText(QByteArray("\xFF\xFE") + QByteArray("a\0,\0b\0", 6), "x.csv");
    ASSERT_TRUE(utf16.ok());
    EXPECT_EQ(utf16.lines, QStringList{"a,b"});
    // FC is u-umlaut in Latin-1 but cannot occur in UTF-8. Six bytes, "Anna,M", stand before it,
    // so the error has to name position 7.
    const TImportText latin1 = DecodeImportText("Anna,M\xFCller\r\n", "list.csv");
    EXPECT_FALSE(latin1.ok());
    EXPECT_TRUE(latin1.error.contains("list.csv"));
    EXPECT_TRUE(latin1.error.contains("7")) << latin1.error; // the 7th byte
    EXPECT_FALSE(DecodeImportText("Anna,M\xC3", "cut.csv").ok()) << "cut inside a character";
    EXPECT_FALSE(DecodeImportText(QByteArray("a\0b", 3), "nul.csv").ok());

    QString error;
    // Four lines give three records, because the quoted field opened at the end of the second line
    // runs on into the third and keeps the line break. Inside quotes a separator is plain text and
    // a doubled quote stands for one quote. A separator at the end of a line adds an empty last
    // field.
    const auto records = ParseRecords({"a;\"b;c\";d", "\"x\"\"y\";\"line", "two\";", "e;"}, u';', u'"', &error);
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0], (QStringList{"a", "b;c", "d"}));
    EXPECT_EQ(records[1], (QStringList{"x\"y", "line\ntwo", ""}));
    EXPECT_EQ(records[2], (QStringList{"e", ""}));
    // The error names the line where the quote was opened, not the line where the text ran out.
    ParseRecords({"a,\"never closed", "b"}, u',', u'"', &error);
    EXPECT_TRUE(error.contains("line 1")) << error;
    EXPECT_EQ(ParseRecords({"'a,b',c"}, u',', u'\'')[0], (QStringList{"a,b", "c"})) << "the quote setting is used";

    // The first character alone does not decide. A leading plus or minus is common in phone
    // numbers and amounts, so "+49 (30) 1234-5" and "-12.5" pass while "-2+3+cmd|x" does not. A
    // sign with nothing after it passes too.
    struct Case {
        const char* value;
        bool formula;
    } cases[] = {{"=SUM(A1:A3)", true},
                 {"+cmd|' /C calc'!A0", true},
                 {"-2+3+cmd|x", true},
                 {"@SUM(1)", true},
                 {"+49 (30) 1234-5", false},
                 {"-", false},
                 {"-12.5", false},
                 {"Anna", false},
                 {"=", false}};
    for (const Case& c : cases)
        EXPECT_EQ(LooksLikeFormula(c.value), c.formula) << c.value;
    EXPECT_TRUE(CheckRecords({{"Name"}, {"=1+1"}}, {"NAME"}, false).contains("line 2"));
    EXPECT_TRUE(CheckRecords({{"=header"}, {"Anna"}}, {"NAME"}, true).isEmpty()) << "a skipped header is not checked";
    // One character above MaxFieldLength is enough to be refused.
    EXPECT_TRUE(CheckRecords({{QString(MaxFieldLength + 1, u'x')}}, {"NOTES"}, false).contains("longer"));
}

TEST_F(TextImportTest, HostileTextsChangeNothingInTheEventAndSayWhy)
{
    mainForm.State().ImportData()->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME");
    const int before = guests()->count();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut off", "Anna,Meyer\r\nBert,\"Schmi", "never closed"},
        {"Latin-1", "Anna,M\xFCller\r\n", "UTF-8"},
        {"formula", "Anna,Meyer\r\n=HYPERLINK(\"http://x\"),Bad\r\n", "formula"},
        {"huge", "Anna," + QByteArray(MaxFieldLength + 5, 'y') + "\r\n", "longer"},
    };
    for (const Case& c : cases) {
        // The record is emptied for each case, otherwise the count of exactly one message below
        // would include those of earlier cases.
        prompts.clearRecord();
        int shown = 0;
        answerDialogs([&shown](QDialog& d) {
            ++shown;
            // The dialog, if it appears, is accepted and not cancelled, so a false result cannot
            // come from the user's refusal.
            static_cast<TFormDataImport&>(d).CLOSE_OK->trigger();
            return d.result();
        });
        const TImportText text = DecodeImportText(c.bytes, "hostile.csv");
        if (text.ok())
            EXPECT_FALSE(ImportGuestText(mainForm.State(), mainForm, text.lines, "hostile.csv")) << c.name;
        else
            EXPECT_TRUE(text.error.contains(c.reason)) << c.name << ": " << text.error;
        if (text.ok()) {
            ASSERT_EQ(prompts.messages().size(), 1) << c.name;
            EXPECT_TRUE(prompts.messages()[0].text.contains(c.reason)) << c.name << ": " << prompts.messages()[0].text;
        }
        EXPECT_EQ(guests()->count(), before) << c.name;
    }
}

TEST_F(TextImportTest, PreviewAndImportSplitAlikeAndStoredMappingsKeepEveryColumn)
{
    TGenericDataSet* ds = mainForm.State().ImportData();
    ds->SetField("IMP_FIELDSEP", ";");
    ds->SetField("IMP_QUOTECHAR", "'");
    ds->SetField("IMP_IGNOREFIRST", "1");
    // The mapping names five columns while the text has three. The surplus EMAIL and PHONE must
    // still be there after the import.
    ds->SetField("IMP_COLMAPPING", "FIRSTNAME,SURNAME,CITY,EMAIL,PHONE");
    const QStringList lines = {"first;last;city", "Anna;'Meyer; Jr.';Köln", "Bert;Zoller;'Bonn'"};
    QStringList previewed;
    // This runs while ImportGuestText waits for the dialog, and copies the first preview row so
    // that it can be compared with the imported guest afterwards.
    answerDialogs([&](QDialog& d) {
        auto& form = static_cast<TFormDataImport&>(d);
        auto* grid = static_cast<TFormField_ImportGrid*>(form.fdynform->GetField("IMP_COLMAPPING"));
        QTableWidget* table = grid->Fcontrol->DrawGrid1;
        EXPECT_EQ(table->columnCount(), 3);
        for (int c = 0; c < table->columnCount(); ++c)
            previewed << (table->item(0, c) ? table->item(0, c)->text() : QString());
        form.CLOSE_OK->trigger();
        return d.result();
    });
    ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, lines, "x.csv"));
    // The header line is skipped and the quoted semicolon does not split the name, just as in the
    // guest read below.
    EXPECT_EQ(previewed, (QStringList{"Anna", "Meyer; Jr.", "Köln"}));
    ASSERT_EQ(guests()->count(), 2);
    TGenericDataSet* anna = guests()->GuestAt(0)->GuestData();
    EXPECT_EQ(anna->GetField("SURNAME"), "Meyer; Jr.");
    EXPECT_EQ(anna->GetField("CITY"), "Köln");
    EXPECT_EQ(guests()->GuestAt(1)->GuestData()->GetField("CITY"), "Bonn");
    EXPECT_EQ(ds->GetField("IMP_COLMAPPING"), "FIRSTNAME,SURNAME,CITY,EMAIL,PHONE") << "columns past the text kept";
    // Accepting the dialog also writes the settings to the user's file; 3B is the semicolon.
    EXPECT_EQ(userIni->ReadString("Import Settings", "FieldSeparator", ""), "3B");
    ASSERT_FALSE(prompts.messages().isEmpty());
    EXPECT_TRUE(prompts.messages().last().text.contains("2")) << "the result is reported";
}

TEST_F(TextImportTest, TheGroupChoiceOfTheDialogIsHonouredForFiles)
{
    TGenericDataSet* ds = mainForm.State().ImportData();
    ds->SetField("IMP_GROUPCOLMAPPING", "GROUPNAME,NUM_OF_GROUPMIXED");
    ds->SetField("IMP_GROUPFIELDSEP", ";");
    // The group button is pressed here, and it alone selects the group import: nothing set above
    // asks for it.
    pressInDialogs("CLOSE_OK_GROUP");
    ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, {"Choir;3", "Band;2"}, "groups.csv"));
    EXPECT_EQ(event->GroupList()->count(), 2);
    // The numbers in the second column become guests: 3 for Choir and 2 for Band make 5.
    EXPECT_EQ(guests()->count(), 5);
    EXPECT_EQ(ds->GetField("IMP_GROUPIMPORT"), "1");
}

TEST_F(TextImportTest, FiveHundredGuestsComeInThroughAStoredMappingAndFiveThousandWithinASecond)
{
    mainForm.State().ImportData()->SetField("IMP_COLMAPPING", SampleColumns().join(u','));
    mainForm.State().ImportData()->SetField("IMP_IGNOREFIRST", "1");
    const QList<SampleGuest> sample = SampleGuests(500);
    const TImportText text = DecodeImportText(SampleCsv(sample), "guests.csv");
    ASSERT_TRUE(text.ok()) << text.error;
    pressInDialogs("CLOSE_OK");
    ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, text.lines, "guests.csv"));
    ASSERT_EQ(guests()->count(), 500);
    // Steps of 37 check 14 guests spread from 0 to 481, which would reveal a shift or a mix-up of
    // rows without comparing all 500.
    for (int i = 0; i < 500; i += 37) {
        const QStringList want = SampleValues(sample[i]);
        for (int c = 0; c < SampleColumns().size(); ++c)
            EXPECT_EQ(guests()->GuestAt(i)->GuestData()->GetField(SampleColumns()[c]), want[c])
                << i << " " << SampleColumns()[c];
    }

    // Twice the guests take at most about twice the time to come in, each
    // time into a new event; bench_import measures the time.
    const TImportText big[] = {DecodeImportText(SampleCsv(SampleGuests(2500)), "half.csv"),
                               DecodeImportText(SampleCsv(SampleGuests(5000)), "big.csv")};
    const double growth = ovtest::DoublingGrowth(
        [&](int n) {
            // Each run needs an empty event, or the guests of the run before would be counted too.
            // Decoding was done above, so it stays out of the measured work.
            newEvent();
            ASSERT_TRUE(ImportGuestText(mainForm.State(), mainForm, big[n == 2500 ? 0 : 1].lines, "big.csv"));
            EXPECT_EQ(guests()->count(), n);
        },
        2500);
    EXPECT_LT(growth, ovtest::kLinearGrowth);
    // The last run was the one with 5000 guests, and it started from a new event.
    EXPECT_EQ(guests()->count(), 5000);
}
