/*
 * Builds full paths by joining a name to a fixed folder in one of three places: the program
 * folder, the user data folder or the documents folder. Program files go through shipped() or
 * variantLookup(), which search without regard to case. Paths in the user's areas are plain joins,
 * with ensured() creating a folder first. Forms and images depend on the two ids held here, so
 * InitProgramIds() has to run before they are looked up for a customized program. Paths are worked
 * out afresh at each call, with nothing cached.
 */
#include "foundation/pathutils.h"

#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "platform/folders.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace {

// Set at static initialisation too, so VariantId() already answers "pro" before InitProgramIds()
// has run. The customization id is empty until then, and variantLookup() passes over it.
QString g_variantId = QStringLiteral("pro");
QString g_customizationId;

// Returns the folder it was given so that a call can stand inside a JoinPath expression. The
// exception passes through the public routines that use it, so their callers must expect
// EInOutError even when they only ask for a path.
QString ensured(const QString& folder)
{
    if (!ov::EnsureFolder(folder))
        throw EInOutError(QStringLiteral("Cannot create folder %1").arg(folder));
    return folder;
}

// A shipped file below the program folder.
QString shipped(const QString& subfolder, const QString& name)
{
    return ov::FindCaseInsensitive(ov::ProgramFolder(), ov::JoinPath(subfolder, ov::ReduceWindowsPath(name)));
}

// The first of the variant subfolders of `folder` that holds `name`, else
// `folder` itself.
QString variantLookup(const QString& folder, const QString& name)
{
    // The customization comes before the variant, so a partner's file hides the standard one. With
    // ids "acme" and "pro", the form "a.ini" is sought in config/forms/acme, then
    // config/forms/pro, and then taken from config/forms.
    for (const QString& id : {g_customizationId, g_variantId}) {
        if (id.isEmpty())
            continue;
        const QString candidate = ov::FindCaseInsensitive(ov::ProgramFolder(),
                                                          ov::JoinPath(ov::JoinPath(folder, id), name));
        // Only a file that exists may win here, otherwise the search would stop at the first id.
        // The fallback below is returned without this test, so a caller can receive the path of a
        // file that is not there.
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return ov::FindCaseInsensitive(ov::ProgramFolder(), ov::JoinPath(folder, name));
}

} // namespace

const QString& VariantId() { return g_variantId; }
const QString& CustomizationId() { return g_customizationId; }
// Takes effect at the next look-up of a form or image; paths handed out earlier keep pointing to
// the former customization's files.
void SetCustomizationId(const QString& id) { g_customizationId = id; }

void InitProgramIds()
{
    g_variantId = QStringLiteral("pro");
    // Reads the file through an object of its own, so the ids do not depend on
    // OpenProgramSettingsFiles() having run. The path comes from shipped(), which uses neither id,
    // and so can be found before they are set.
    TUTF8IniFile config(ConfigFilePath(QStringLiteral("ovconfig.ini")));
    g_customizationId = config.ReadString(QStringLiteral("Product Customization"), QStringLiteral("PartnerId"),
                                          QStringLiteral("pro"));
}

QString UserDataFolder() { return ensured(ov::UserDataFolder()); }

QString ConfigFilePath(const QString& name) { return shipped(QStringLiteral("config"), name); }

QString UserConfigFilePath(const QString& name)
{
    return ov::JoinPath(ensured(ov::JoinPath(ov::UserDataFolder(), QStringLiteral("config"))),
                        ov::ReduceWindowsPath(name));
}

QString CardsFolderPath(const QString& name)
{
    // The user's own cards, kept apart from the shipped ones that SystemCardsPath() finds under
    // the same subfolder name in the program folder.
    return ov::JoinPath(ensured(ov::JoinPath(ov::UserDataFolder(), QStringLiteral("config/cards"))),
                        ov::ReduceWindowsPath(name));
}

QString SystemCardsPath(const QString& name) { return shipped(QStringLiteral("config/cards"), name); }

QString TemplatesFolderPath(const QString& name) { return shipped(QStringLiteral("config/templates"), name); }

QString PlansFolderPath(const QString& name) { return shipped(QStringLiteral("config/plans/pro"), name); }

QString FormsFolderPath(const QString& name)
{
    // The name is reduced here because variantLookup(), unlike shipped(), joins it as it stands.
    return variantLookup(QStringLiteral("config/forms"), ov::ReduceWindowsPath(name));
}

QString TablesFolderPath(const QString& name)
{
    // Tested before any reduction, so that a full path chosen by the user comes back exactly as
    // given.
    if (IsAbsolutePath(name))
        return name;
    return shipped(QStringLiteral("tables"), name);
}

QString RoomFilePath(const QString& name)
{
    if (IsAbsolutePath(name))
        return name;
    return shipped(QStringLiteral("rooms"), name);
}

QString HelpFilePath(const QString& name) { return shipped(QStringLiteral("help/") + CurrentLanguageCode(), name); }

QString DataFolderPath(const QString& name, const QString& sub)
{
    if (IsAbsolutePath(name))
        return name;
    QString n = ov::ReduceWindowsPath(name);
    QString s = sub;
    // Without a sub folder the name's own folder part serves as one, so that the variant folders
    // are still searched. "objects/chair.png" has its last slash at 7, giving s "objects" and n
    // "chair.png"; images/objects/<id>/chair.png is then tried before images/objects/chair.png. An
    // explicit `sub` leaves the name whole.
    if (s.isEmpty()) {
        const qsizetype slash = n.lastIndexOf(u'/');
        if (slash >= 0) {
            s = n.left(slash);
            n = n.mid(slash + 1);
        }
    }
    if (s.isEmpty())
        return ov::FindCaseInsensitive(ov::ProgramFolder(), ov::JoinPath(QStringLiteral("images"), n));
    return variantLookup(ov::JoinPath(QStringLiteral("images"), s), n);
}

QString LogFilePath(const QString& name)
{
    return ov::JoinPath(ensured(ov::JoinPath(ov::UserDataFolder(), QStringLiteral("logs"))),
                        ov::ReduceWindowsPath(name));
}

QString UserImagePath(const QString& name)
{
    return ov::JoinPath(ensured(ov::JoinPath(ov::UserDataFolder(), QStringLiteral("images"))),
                        ov::ReduceWindowsPath(name));
}

QString TempImagePath(const QString& name)
{
    return ov::JoinPath(ov::JoinPath(UserDataFolder(), QStringLiteral("temp/images")), ov::ReduceWindowsPath(name));
}

QString FontFilePath(const QString& name)
{
    if (IsAbsolutePath(name))
        return name;
    return shipped(QStringLiteral("fonts"), name);
}

QString DocumentsDataPath(const QString& name)
{
    if (IsAbsolutePath(name))
        return name;
    const QString folder = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("ORVANEL_FILES"),
                                         QStringLiteral("Orvanel Data"));
    return ensured(ov::JoinPath(ov::DocumentsFolder(), ov::ReduceWindowsPath(folder)));
}

bool IsAbsolutePath(const QString& path) { return ov::IsAbsolutePosixPath(path); }

namespace {

bool isInImagesSubfolder(const QString& path, const QString& sub)
{
    if (!IsAbsolutePath(path))
        return false;
    // The closing slash keeps a sibling such as images/objects2 from passing as images/objects.
    // Case is ignored, as in the look-ups that produce these paths.
    const QString folder = ov::JoinPath(ov::ProgramFolder(), QStringLiteral("images/") + sub) + u'/';
    return path.startsWith(folder, Qt::CaseInsensitive);
}

} // namespace

bool IsInObjectsFolder(const QString& path) { return isInImagesSubfolder(path, QStringLiteral("objects")); }

bool IsInTablesFolder(const QString& path) { return isInImagesSubfolder(path, QStringLiteral("tables")); }

QString BrowseForFolder(const QString& title, const QString& startFolder, bool allowNewFolders)
{
    ov::FolderChooserRequest r;
    r.caption = title;
    r.startFolder = startFolder;
    r.allowNewFolders = allowNewFolders;
    // The chooser gives an optional value; one without a folder becomes the empty text, which
    // callers must test before using the result as a path.
    return ov::Prompts().chooseFolder(r).value_or(QString());
}
