// libFuzzer target of the event exchange reader: a file is read with the
// shipped map and, when it passes, merged into an event of a few coded
// guests (built on request, or replayed from corpus/ as a test).
#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/role.h"
#include "exchange/eventxml.h"
#include "platform/folders.h"
#include "rooms/guest.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

// State kept across inputs: the program folder, the main form and the map. The event is not part
// of it, since each input gets its own.
struct Environment {
    QTemporaryDir programDir;
    TFakeMainForm mainForm;
    ovexchange::TXMLExchangeMap map;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        InstallEventServices();
        map.importFields.Load({"Anmeldecode=EVENT_Anmeldecode", "Vorname=FIRSTNAME", "Nachname=SURNAME",
                               "Richtung=EXCHANGE_DIR", "VeranstaltungId=EVENT_VeranstaltungId", "Rolle=EVENTROLE",
                               "Gruppe=GROUPID", "Bemerkung=NOTES"});
        map.importValues.Load({"GENDER.w=FEMALE"});
    }
};

Environment* env = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt reads the platform name when the application object is constructed, so it has to be set
    // before that; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    env = &environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A new event per input keeps guests merged from one input out of the next. The codes R1 to R3
    // sit in the field that the map assigns to Anmeldecode, so a file can name a guest already
    // present.
    TEventDataset event{ProgramRoleConfig()};
    for (int i = 1; i <= 3; ++i) {
        auto* ds = new TGuestDataset();
        ds->SetField("EVENT_Anmeldecode", QStringLiteral("R%1").arg(i));
        ds->SetField("SURNAME", QStringLiteral("Guest %1").arg(i));
        auto* g = new TOV_Guest(ds, event);
        event.GuestList()->AddGuest(g);
    }
    ovexchange::TOV_XMLImport reader(env->map);
    const bool read = reader.ReadExchangeData(bytes, "fuzz.xml");
    if (!read && reader.error().isEmpty())
        qFatal("a refused file without a reason");
    // MergeInto runs only after a successful read, and the count is compared only when it returns
    // false: a refused merge that had added one guest would leave 4 and abort through qFatal. A
    // merge that succeeds may change the number.
    if (read && !reader.MergeInto(&event) && event.GuestList()->count() != 3)
        qFatal("a refused merge changed the guests");
    return 0;
}
