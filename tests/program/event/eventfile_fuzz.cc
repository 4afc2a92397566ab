// libFuzzer target of the event file reader: event files, room files and
// roles files (built only on request, with a compiler that supports
// -fsanitize=fuzzer, or replayed from corpus/ as a test):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_eventfile && tests/fuzz_ov_eventfile
#include "event/eventdata.h"
#include "event/eventfile.h"
#include "event/eventparser.h"
#include "event/role.h"
#include "platform/folders.h"
#include "rooms/roomgroup.h"
#include "support/program/fakemainform.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Members are destroyed in reverse order, so the role configuration goes before the main form that
// points to it, and the temporary folders go last.
struct Environment {
    QTemporaryDir programDir;
    QTemporaryDir userDir;
    TFakeMainForm mainForm;
    std::unique_ptr<TRoleConfig> roles;
    Environment()
    {
        ov::SetProgramFolder(programDir.path());
        ov::SetUserDataFolder(userDir.path() + "/Orvanel");
        QDir(programDir.path()).mkpath("config");
        InstallEventServices();
        roles = std::make_unique<TRoleConfig>(false);
        mainForm.roleConfig = roles.get();
        mainForm.loading = true;
    }
};

Environment* env = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt reads the platform name while the application object is constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both objects are static so that they last for the whole process, and the application is made
    // first so that it is destroyed last.
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    env = &environment;
    return 0;
}

// Whatever is read must be written so that it reads again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray written;
    try {
        std::unique_ptr<TEventDataset> ev = ParseEventBuffer(bytes);
        // An EOvError up to here only means that the input was refused, and the text stays empty.
        // Other exceptions are not caught and end the run.
        written = EventFileText(ev.get());
    } catch (const EOvError&) {
    }
    if (!written.isEmpty()) {
        try {
            ParseEventBuffer(written);
        } catch (const EOvError& e) {
            qFatal("an event that was read was written so that it does not read again: %s", qPrintable(e.message()));
        }
    }

    // Without this, input accepted as an event but refused as a room would send the event's text
    // into the room check below.
    written.clear();
    try {
        std::unique_ptr<TOV_Group> room = ParseRoomXml(bytes);
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        room->WriteRoomXML(b);
        written = b.data();
    } catch (const EOvError&) {
    }
    if (!written.isEmpty()) {
        try {
            ParseRoomXml(written);
        } catch (const EOvError& e) {
            qFatal("a room that was read was written so that it does not read again: %s", qPrintable(e.message()));
        }
    }

    // A fresh configuration per input keeps roles read from one input out of the next run.
    TRoleConfig scratch(false);
    // This reader reports refusal by its return value, not by an exception.
    if (ParseRoleConfigXml(&scratch, bytes)) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        scratch.WriteUserConfig(b);
        TRoleConfig again(false);
        QString error;
        // The written roles are wrapped in a root element here before they are read again.
        if (!ParseRoleConfigXml(&again, "<orvanel-roles>" + b.data() + "</orvanel-roles>", &error))
            qFatal("roles that were read were written so that they do not read again: %s", qPrintable(error));
    }
    return 0;
}
