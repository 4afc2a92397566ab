#pragma once
// Start-up steps of the program's modules. A module registers its step with
// OV_MODULE_STARTUP in one of its source files; main() runs every registered
// step in order before the main window is created (RunModuleStartup) and
// undoes them in reverse order at the end (RunModuleShutdown). Put the
// registration in a source file that is linked whenever the module is used
// (the file of the module's main class): a registration in a file nothing
// refers to is left out by the linker, together with the module it serves.
//
//   static void initRoomClipboard() { ... }
//   OV_MODULE_STARTUP(StartupRoomClipboard, RoomClipboard, initRoomClipboard, nullptr);

#include <QString>
#include <QStringList>

using TStartupFunc = void (*)();

// The order of the steps (lower runs first), following the modules' link order.
enum TStartupOrder : int {
    StartupLayoutBinding = 10,
    StartupUtilsDateFormat = 20,
    StartupLocaleFormats = 30,
    StartupMessageDialog = 40,
    StartupTextSearch = 50,
    StartupFaceBuilder = 60,
    StartupCardClipboard = 70,
    StartupRoomClipboard = 80,
    StartupImageManager = 90,
    StartupDynamicForms = 100,
    StartupTableDesignerClipboard = 110,
    StartupMainWindow = 120,
};

// Registers a step; the same name twice keeps the first. Returns true (for
// use in static initialisers).
bool RegisterModuleStartup(int order, const char* name, TStartupFunc init, TStartupFunc fini);
// Runs the registered steps in order, once; steps registered later run at
// the next call.
void RunModuleStartup();
// Undoes the steps that ran, in reverse order.
void RunModuleShutdown();

#define OV_MODULE_STARTUP(order, name, init, fini)                                                                     \
    [[maybe_unused]] static const bool ovModuleStartup_##name = RegisterModuleStartup(order, #name, init, fini)

// Clipboard formats: the format of a registered name, the same in every
// running instance (so objects copied in one can be pasted in another).
QString RegisterClipboardFormat(const QString& name);
inline const char* const kClipboardRoomObjects = "Orvanel Object";
inline const char* const kClipboardTableSegments = "OV TableEditor Segments";
inline const char* const kClipboardCardObjects = "Orvanel CardObject";
