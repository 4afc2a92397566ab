/*
 * Checks that module start-up steps run by their order value, run once, and are undone in reverse,
 * and that clipboard format names map to fixed strings. Two steps registered at namespace scope
 * write to a shared log, which the first test clears before it starts the modules.
 */
#include "foundation/ovuil.h"
#include "foundation/startup.h"

#include <gtest/gtest.h>

namespace {

QStringList g_log;
void initA() { g_log << "init A"; }
void finiA() { g_log << "fini A"; }
void initB() { g_log << "init B"; }
void finiB() { g_log << "fini B"; }

// Declared before TestEarly yet expected to run after it, so the order value decides and not the
// place in the source.
OV_MODULE_STARTUP(StartupTableDesignerClipboard + 1, TestLate, initB, finiB);
OV_MODULE_STARTUP(StartupLayoutBinding - 1, TestEarly, initA, finiA);

} // namespace

TEST(ModuleStartup, StepsRunInOrderOnceAndAreUndoneInReverse)
{
    g_log.clear();
    RunModuleStartup();
    RunModuleStartup(); // nothing runs twice
    EXPECT_EQ(g_log, (QStringList{"init A", "init B"}));
    EXPECT_FALSE(UserLocaleFormats().decimalSeparator.isEmpty()); // the locale step ran
    RunModuleShutdown();
    EXPECT_EQ(g_log, (QStringList{"init A", "init B", "fini B", "fini A"}));
    // Were initB to replace the first entry, the log after the next start would begin with "init
    // B".
    EXPECT_TRUE(RegisterModuleStartup(1, "TestEarly", initB, nullptr)); // a repeated name keeps the first
    g_log.clear();
    RunModuleStartup();
    EXPECT_EQ(g_log.first(), "init A");
    RunModuleShutdown();
}

TEST(ModuleStartup, ClipboardFormatsAreTheSameInEveryInstance)
{
    EXPECT_EQ(RegisterClipboardFormat(kClipboardRoomObjects), "application/x-orvanel-orvanel-object");
    EXPECT_EQ(RegisterClipboardFormat(kClipboardTableSegments), RegisterClipboardFormat("OV TableEditor Segments"));
    EXPECT_NE(RegisterClipboardFormat(kClipboardCardObjects), RegisterClipboardFormat(kClipboardRoomObjects));
}
