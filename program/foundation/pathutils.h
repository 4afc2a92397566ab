#pragma once
// Where every file of the program lives. Each routine takes a file name and
// returns a full path; routines marked "absolute kept" return an absolute
// name unchanged. Names in Windows form from older files are reduced to their
// file name first. Shipped files (program folder) are found regardless of the
// case of their names. Folders in the user's areas are created on demand
// (EInOutError when that fails).
//
// These routines build paths; they do not police names. A name that comes
// from a document, event file, template or the clipboard is checked with
// ov::IsSafeRelativeName (and the file with ov::IsRegularFileWithin) before it
// is looked up here, so it cannot leave the folder (platform/folders.h).
//
// Program folder: config, config/cards, config/templates, config/plans/pro,
// config/forms, tables, rooms, help/<language>, images, fonts.
// User data folder ($XDG_DATA_HOME/Orvanel): config, config/cards, logs,
// images, temp/images. Documents: the "Orvanel Data" folder (its name from
// UI_LABELS/ORVANEL_FILES).

#include <QString>

// Variant and customization ids; set once at start-up (InitProgramIds).
const QString& VariantId();
const QString& CustomizationId();
void SetCustomizationId(const QString& id);
// VariantId "pro"; CustomizationId from key "PartnerId" of section
// "Product Customization" of ovconfig.ini, "pro" when absent.
void InitProgramIds();

QString ConfigFilePath(const QString& name);
QString UserConfigFilePath(const QString& name); // folder created
QString CardsFolderPath(const QString& name);    // folder created
QString SystemCardsPath(const QString& name);
QString TemplatesFolderPath(const QString& name);
QString PlansFolderPath(const QString& name);
// config/forms/<customization id>, then config/forms/<variant id>, each
// only when the file exists there; else config/forms.
QString FormsFolderPath(const QString& name);
QString TablesFolderPath(const QString& name); // absolute kept
QString RoomFilePath(const QString& name);     // absolute kept
QString HelpFilePath(const QString& name);     // help/<current language>
// The images look-up: images/<sub>/<customization id>, images/<sub>/<variant
// id> when the file exists there, else images/<sub> (or images when sub is
// empty; then the folder part of the name is the sub folder). Absolute kept.
QString DataFolderPath(const QString& name, const QString& sub);
QString LogFilePath(const QString& name);       // folder created
QString UserImagePath(const QString& name);     // folder created
QString TempImagePath(const QString& name);     // only the user data folder is created
QString FontFilePath(const QString& name);      // the shipped fonts folder; absolute kept
QString DocumentsDataPath(const QString& name); // absolute kept; folder created

// The user data folder, created when missing.
QString UserDataFolder();

// POSIX: a leading "/".
bool IsAbsolutePath(const QString& path);
bool IsInObjectsFolder(const QString& path);
bool IsInTablesFolder(const QString& path);

// The folder chooser; the empty text when cancelled.
QString BrowseForFolder(const QString& title, const QString& startFolder, bool allowNewFolders);
