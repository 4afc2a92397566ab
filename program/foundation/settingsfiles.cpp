/*
 * Owns the three settings files as global objects between opening and closing, and lends them out
 * as plain pointers.
 */
#include "foundation/settingsfiles.h"

#include "foundation/inifile.h"
#include "foundation/pathutils.h"

#include <memory>

namespace {
std::unique_ptr<TUTF8IniFile> g_user;
std::unique_ptr<TUTF8ConfigFile> g_config;
std::unique_ptr<TUTF8IniFile> g_defaults;
} // namespace

void OpenProgramSettingsFiles()
{
    // Opened first: UserConfigFilePath() throws EInOutError if its folder cannot be made, and then
    // none of the three has been replaced.
    g_user = std::make_unique<TUTF8IniFile>(UserConfigFilePath(QStringLiteral("ovuser.ini")));
    g_config = std::make_unique<TUTF8ConfigFile>(ConfigFilePath(QStringLiteral("ovproconfig.ini")),
                                                 new TUTF8IniFile(ConfigFilePath(QStringLiteral("ovconfig.ini"))));
    g_defaults = std::make_unique<TUTF8IniFile>(ConfigFilePath(QStringLiteral("ovdefaults.ini")));
}

void CloseProgramSettingsFiles()
{
    // Released in the reverse of the opening order. Pointers obtained earlier from the access
    // functions dangle from here on; the functions themselves return nullptr again.
    g_defaults.reset();
    g_config.reset();
    g_user.reset();
}

TUTF8IniFile* UserSettingsFile() { return g_user.get(); }
TUTF8ConfigFile* ConfigFile() { return g_config.get(); }
TUTF8IniFile* DefaultsFile() { return g_defaults.get(); }
