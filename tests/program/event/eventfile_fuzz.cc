// libFuzzer target of the event file reader: event files, room files and
// roles files (built only on request, with a compiler that supports
// -fsanitize=fuzzer):
//   cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang ... &&
//   cmake --build . --target fuzz_ov_eventfile && tests/fuzz_ov_eventfile
#include "event/eventdata.h"
#include "event/eventfile.h"
#include "event/eventparser.h"
#include "event/role.h"
#include "platform/folders.h"
#include "rooms/roomgroup.h"
#include "support/program/fakemainform.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static Environment environment;
    env = &environment;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        std::unique_ptr<TEventDataset> ev = ParseEventBuffer(bytes);
        EventFileText(ev.get());
    } catch (const EOvError&) {
    }
    try {
        std::unique_ptr<TOV_Group> room = ParseRoomXml(bytes);
    } catch (const EOvError&) {
    }
    TRoleConfig scratch(false);
    ParseRoleConfigXml(&scratch, bytes);
    return 0;
}
