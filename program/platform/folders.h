#pragma once
// Where the program's folders are, and the path rules of the program.
//
// - Program folder (read only, shipped: config, images, rooms, tables, help,
//   fonts): beside the executable when a "config" folder is there (a build
//   tree), else ../share/orvanel relative to the executable (installed).
// - User data folder: $XDG_DATA_HOME/Orvanel (Qt's generic data location).
// - Documents folder: Qt's documents location.
// Each can be set explicitly (tests point them at temporary folders).
//
// Paths are POSIX: a path is absolute when it begins with "/". Names from
// older files in Windows form (drive letters, backslashes, UNC) are reduced
// to their file name, which the caller then looks up in the folder it would
// use for a relative name. Shipped assets are found regardless of the case
// of their names (FindCaseInsensitive).
//
// The program's named path routines (ConfigFilePath and its siblings) are in
// foundation/pathutils.h and build on these.

#include <QString>

namespace ov {

QString ProgramFolder();
QString UserDataFolder(); // not created here
QString DocumentsFolder();

void SetProgramFolder(const QString& folder);   // empty: back to the default
void SetUserDataFolder(const QString& folder);  // empty: back to the default
void SetDocumentsFolder(const QString& folder); // empty: back to the default

// `folder` and `name` with exactly one "/" between them (none added when
// either is empty).
QString JoinPath(const QString& folder, const QString& name);

bool IsAbsolutePosixPath(const QString& path);

// True for "C:\x", "C:/x", "\\server\share\x" and names with backslashes.
bool IsWindowsFormPath(const QString& path);
// The file name of a Windows-form path; other paths unchanged.
QString ReduceWindowsPath(const QString& path);

// The existing file or folder below `base` whose relative path equals
// `relative` without regard to case (each component matched on its own; an
// exact match is preferred). When none exists, JoinPath(base, relative).
QString FindCaseInsensitive(const QString& base, const QString& relative);

// Names that come from documents, event files, templates or the clipboard
// are confined to the folder the caller searches: such a name is accepted
// only when it is relative and has no ".." component (after reducing a
// Windows form to its file name), and the file it names only when it is a
// regular file of at most `maxBytes`.
bool IsSafeRelativeName(const QString& name);
bool IsRegularFileWithin(const QString& path, qint64 maxBytes);

// Creates `folder` with its parents when missing; false when that fails.
bool EnsureFolder(const QString& folder);

} // namespace ov
