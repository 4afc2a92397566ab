#pragma once
// The three program-wide settings files, opened by the main window when it
// is created and closed at shutdown (last):
// - UserSettingsFile(): ovuser.ini in the user's configuration folder;
// - ConfigFile(): ovproconfig.ini layered over ovconfig.ini, both in the
//   program's configuration folder;
// - DefaultsFile(): ovdefaults.ini in the program's configuration folder.
// Each is nullptr while the files are not open.

class TUTF8IniFile;
class TUTF8ConfigFile;

void OpenProgramSettingsFiles();
void CloseProgramSettingsFiles();

TUTF8IniFile* UserSettingsFile();
TUTF8ConfigFile* ConfigFile();
TUTF8IniFile* DefaultsFile();
