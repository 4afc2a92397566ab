// The event exchange file: what the writer puts out, what the reader takes
// in and merges, and files that must change nothing.

#include "exchange/eventxml.h"
#include "exchangeenv.h"
#include "rooms/guest.h"

#include <QDateTime>

using namespace ovexchange;

namespace {

// Tests writer and reader against the same exchange map. Guests are put into the event by
// addGuest, files come from the writer or from incoming, and snapshot tells whether a merge
// touched anything.
class EventXmlTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A failed assertion in SetUp keeps the test's body from running, so no test works with an
        // empty map.
        ASSERT_TRUE(map.Load(program("config/xmlimport.map")));
    }
    TOV_Guest* addGuest(const QString& code, const QString& first, const QString& sur)
    {
        auto* ds = new TGuestDataset();
        ds->SetField("FIRSTNAME", first);
        ds->SetField("SURNAME", sur);
        // Without a code the field is not set at all; such a guest is unknown to the registration
        // system and is neither exported nor removed by a merge.
        if (!code.isEmpty())
            ds->SetField("EVENT_Anmeldecode", code);
        auto* g = new TOV_Guest(ds, *event);
        g->UpdateGuestName();
        guests()->AddGuest(g);
        return g;
    }
    // A file of the registration system with the participants given as
    // element lines.
    static QByteArray incoming(const QString& eventId, const QStringList& participants,
                               const QString& dir = "EVENT_nach_Orvanel")
    {
        QString out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Austauschdaten><Metadaten>"
                      "<TIMESTAMP>2024-05-01T14:03:09</TIMESTAMP><VeranstaltungId>" +
            eventId + "</VeranstaltungId><Richtung>" + dir + "</Richtung></Metadaten><Beteiligte>";
        // The lines go in as they are, without escaping: a caller writes "&amp;" itself, and can
        // also hand over elements that are wrong on purpose.
        for (const QString& p : participants)
            out += "<Beteiligter>" + p + "</Beteiligter>";
        return (out + "</Beteiligte></Austauschdaten>").toUtf8();
    }
    // Holds the fields of each guest in list order and the event's id last, so one comparison
    // shows a guest added, removed, moved or changed as well as a new id.
    QStringList snapshot()
    {
        QStringList out;
        for (int i = 0; i < guests()->count(); ++i)
            out << fieldsOf(guests()->GuestAt(i)->GuestData()).join(u';');
        return out + QStringList{event->GetField("EVENT_VeranstaltungId")};
    }
    TXMLExchangeMap map;
};

} // namespace

TEST_F(EventXmlTest, TheWriterPutsOutCodedGuestsEscapedMetadataIncluded)
{
    event->SetField("EVENT_VeranstaltungId", "E<1>&2");
    TOV_Guest* a = addGuest("R1", "Anna", "Meyer & Söhne");
    a->GuestData()->SetField("GENDER", "FEMALE");
    addGuest("", "No", "Code");
    // The time is handed in, so the TIMESTAMP element can be compared with a fixed text.
    TOV_XMLExport writer(map, event.get(), QDateTime(QDate(2024, 5, 1), QTime(14, 3, 9)));
    EXPECT_EQ(writer.Count(), 1);
    const QByteArray text = writer.ExportText();
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Austauschdaten>\r\n"));
    EXPECT_TRUE(text.contains("    <TIMESTAMP>2024-05-01T14:03:09</TIMESTAMP>\r\n"));
    EXPECT_TRUE(text.contains("    <VeranstaltungId>E&lt;1&gt;&amp;2</VeranstaltungId>\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("      <Nachname>Meyer &amp; Söhne</Nachname>\r\n"));
    EXPECT_TRUE(text.contains("      <Geschlecht>w</Geschlecht>\r\n")) << "the value map applies";
    EXPECT_TRUE(text.contains("      <Telefon />\r\n")) << "a missing field is an empty element";
    // The surname of the guest without a code would be followed by a closing tag. The tag name
    // "Anmeldecode" does not match, as its "code" is in small letters.
    EXPECT_FALSE(text.contains("Code</"));
    const QString file = docsDir.filePath("out.xml");
    ASSERT_TRUE(writer.ExportEventXML(file));
    EXPECT_EQ(XmlLint(file), "");

    // The program reads its own file back.
    TOV_XMLImport reader(map);
    ASSERT_TRUE(reader.ReadExchangeData(text, "out.xml"));
    // The event already has the id and the guest of the file, so R1 is updated rather than added.
    EXPECT_TRUE(reader.MergeInto(event.get())) << reader.error();
    EXPECT_EQ(reader.updated, 1);

    // Replaces the event, so the guest pointer and the writer made above must not be used after
    // this; the next writer takes the new event.
    newEvent();
    TOV_XMLExport empty(map, event.get(), QDateTime::currentDateTime());
    EXPECT_TRUE(empty.ExportText().contains("  <Beteiligte>\r\n  </Beteiligte>\r\n"));
}

TEST_F(EventXmlTest, ParticipantsMergeByCodeAndAnEventWithoutIdTakesTheFiles)
{
    addGuest("R1", "Anna", "Meyer");
    addGuest("R2", "Bert", "Gone");
    addGuest("", "Carl", "Uncoded");
    TOV_XMLImport reader(map);
    ASSERT_TRUE(reader.ReadExchangeData(
        incoming("EV-7",
                 {"<Anmeldecode>r1</Anmeldecode><Vorname>Anna</Vorname><Nachname>Meyer-Groß</Nachname>"
                  "<Geschlecht>w</Geschlecht><Eingeladen>ja</Eingeladen>",
                  "<Anmeldecode>R3</Anmeldecode><Vorname>Dora</Vorname><Nachname>New &amp; Co</Nachname>"}),
        "in.xml"))
        << reader.error();
    // Reading and merging are two steps: the file is parsed without an event, and guests change
    // only here. "r1" meets R1 whatever the case, R3 is new, R2 is missing from the file and goes,
    // and the guest without a code stays.
    ASSERT_TRUE(reader.MergeInto(event.get())) << reader.error();
    EXPECT_EQ(event->GetField("EVENT_VeranstaltungId"), "EV-7");
    EXPECT_EQ(reader.added, 1);
    EXPECT_EQ(reader.updated, 1);
    EXPECT_EQ(reader.removed, 1);
    // Three guests, one removed and one added. Carl moves up to place 1 and Dora comes last.
    ASSERT_EQ(guests()->count(), 3);
    TGenericDataSet* anna = guests()->GuestAt(0)->GuestData();
    EXPECT_EQ(anna->GetField("SURNAME"), "Meyer-Groß");
    EXPECT_EQ(anna->GetField("GENDER"), "FEMALE");
    EXPECT_TRUE(guests()->GuestAt(0)->Invited());
    EXPECT_EQ(guests()->GuestAt(1)->GuestData()->GetField("SURNAME"), "Uncoded");
    EXPECT_EQ(guests()->GuestAt(2)->GuestData()->GetField("SURNAME"), "New & Co");

    // An event with an id keeps it and refuses another event's file.
    TOV_XMLImport other(map);
    ASSERT_TRUE(other.ReadExchangeData(incoming("EV-8", {"<Anmeldecode>R9</Anmeldecode>"}), "other.xml"));
    // The file could be read, since its id can only be compared once the event is known, which is
    // here.
    EXPECT_FALSE(other.MergeInto(event.get()));
    EXPECT_TRUE(other.error().contains("another event"));
    EXPECT_EQ(event->GetField("EVENT_VeranstaltungId"), "EV-7");
    // A file without id leaves an event without id as it is.
    newEvent();
    TOV_XMLImport noId(map);
    ASSERT_TRUE(noId.ReadExchangeData(incoming("", {"<Anmeldecode>R1</Anmeldecode>"}), "noid.xml"));
    ASSERT_TRUE(noId.MergeInto(event.get()));
    EXPECT_EQ(event->GetField("EVENT_VeranstaltungId"), "");
}

TEST_F(EventXmlTest, HostileFilesChangeNothingAndSayWhy)
{
    addGuest("R1", "Anna", "Meyer");
    // R2 is missing from the good file and R5 is new in it, so even a merge stopped halfway would
    // show in the snapshot.
    addGuest("R2", "Bert", "Zoller");
    event->SetField("EVENT_VeranstaltungId", "EV-7");
    const QStringList before = snapshot();
    // Would be accepted whole; the truncated cases are cut from it. The two last closing tags take
    // 30 bytes and the participant's 14, so cutting 40 leaves "</Be" at the end.
    const QByteArray good = incoming("EV-7", {"<Anmeldecode>R1</Anmeldecode>", "<Anmeldecode>R5</Anmeldecode>"});
    struct Case {
        const char* name;
        // Bytes rather than a QString, because the Latin-1 case needs a lone FC byte, which is no
        // valid UTF-8. It is put in after the conversion; before it, the character would have been
        // encoded properly.
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"truncated", good.left(good.size() - 40), "cut off"},
        {"truncated inside a participant", good.left(good.indexOf("R5") + 2), "cut off"},
        {"Latin-1 bytes",
         incoming("EV-7", {"<Anmeldecode>R1</Anmeldecode><Nachname>MXX</Nachname>"}).replace("MXX", "M\xFC"), "UTF-8"},
        {"missing code", incoming("EV-7", {"<Anmeldecode>R1</Anmeldecode>", "<Vorname>Nobody</Vorname>"}),
         "no registration code"},
        {"renamed code element", incoming("EV-7", {"<Code>R1</Code>"}), "no registration code"},
        {"repeated code", incoming("EV-7", {"<Anmeldecode>R1</Anmeldecode>", "<Anmeldecode>r1</Anmeldecode>"}),
         "twice"},
        {"huge value",
         incoming("EV-7",
                  {"<Anmeldecode>R1</Anmeldecode><Bemerkung>" + QString(MaxFieldLength + 1, u'x') + "</Bemerkung>"}),
         "longer"},
        {"no direction", incoming("EV-7", {"<Anmeldecode>R1</Anmeldecode>"}, "nach_irgendwo"), "no exchange file"},
        {"other event", incoming("EV-9", {"<Anmeldecode>R1</Anmeldecode>"}), "another event"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Austauschdaten>&x;"
         "</Austauschdaten>",
         "cannot be read"},
    };
    for (const Case& c : cases) {
        const QString file = docsDir.filePath("hostile.xml");
        WriteFile(file, c.bytes);
        TOV_XMLImport reader(map);
        EXPECT_FALSE(reader.ImportEventXML(file, event.get())) << c.name;
        EXPECT_TRUE(reader.error().contains(c.reason)) << c.name << ": " << reader.error();
        // Compared in each round, because all cases share one event and a change by one would
        // mislead the rest.
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}
