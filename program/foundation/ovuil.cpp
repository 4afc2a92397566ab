/*
 * Supplies the program's texts in the current language, along with locale-dependent formats. The
 * text routines go through lookup, which reads the merged language files and, on a miss, records
 * the default in a per-user file and returns it. SwitchLanguage builds those files; before it has
 * run, lookups give their defaults. The language code comes from the program state when there is
 * one, otherwise from a variable kept here.
 */
#include "foundation/ovuil.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovlangini.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/startup.h"
#include "platform/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcLanguage, "ov.language")

const QString kMissing = QStringLiteral("<MISSING_LOCALIZATION>");

// Null until SwitchLanguage has run and again after ReleaseLanguageFiles.
std::unique_ptr<TOVLangInifile> g_langFiles;
std::unique_ptr<TUTF8IniFile> g_missingTexts;
QString g_languageCode = QStringLiteral("DE");
TUserLocaleFormats g_localeFormats;

QString missingTextsPath()
{
    // For DE this is ovlang_DE.ini in the user's configuration folder, the same file name as the
    // main language file but in another place.
    return UserConfigFilePath(QStringLiteral("ovlang_") + CurrentLanguageCode() + QStringLiteral(".ini"));
}

void openMissingTexts()
{
    const QString path = missingTextsPath();
    // The file object is kept until the path changes, which happens when the language does.
    if (!g_missingTexts || g_missingTexts->FileName().compare(path, Qt::CaseInsensitive) != 0)
        g_missingTexts = std::make_unique<TUTF8IniFile>(path);
}

// Looks the text up; on a miss records the default. The text, and whether
// it was found.
QString lookup(const QString& section, const QString& key, const QString& def, bool& found)
{
    found = false;
    // An empty key gives an empty text, not the default, and is not recorded.
    if (key.isEmpty())
        return QString();
    if (g_langFiles) {
        // The marker tells a missing entry from one whose text is empty: an empty translation
        // counts as found.
        const QString v = g_langFiles->GetString(section, key, kMissing);
        if (v != kMissing) {
            found = true;
            return v;
        }
    }
    // A missing text must never cost the caller its text: a missing-texts
    // file that cannot be written is reported on the log only.
    try {
        openMissingTexts();
        g_missingTexts->WriteString(section, key, def);
    } catch (const EOvError& e) {
        qCWarning(lcLanguage) << e.message();
    }
    return def;
}

// Qt's own texts (the buttons of message boxes, the file and print dialogs)
// in the program's language, where Qt's translations are installed; without
// them they stay English.
void switchQtTexts(const QString& lang)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The translator is a child of the application and is deleted with it. The QPointer then turns
    // null, so a later application object gets a new translator.
    static QPointer<QTranslator> qtTexts; // goes with the application
    if (!qtTexts)
        qtTexts = new QTranslator(app);
    // The translator is removed before loading and installed again only on success, so texts of
    // the previous language do not linger when the new one has no file.
    QCoreApplication::removeTranslator(qtTexts);
    if (qtTexts->load(QStringLiteral("qtbase_") + lang.toLower(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}

// The common causes of a failed write in the user's language; the system
// names them in its own.
QString WriteFaultText(ov::WriteFault fault)
{
    const QString section = QStringLiteral("PROMPT_TEXTS");
    switch (fault) {
    case ov::WriteFault::NoSpace:
        return LocalizedText(section, QStringLiteral("WRITE_FAULT_NO_SPACE"),
                             QStringLiteral("There is no space left on the disk."));
    case ov::WriteFault::ReadOnly:
        return LocalizedText(section, QStringLiteral("WRITE_FAULT_READ_ONLY"),
                             QStringLiteral("The disk can only be read, not written."));
    case ov::WriteFault::NoPermission:
        return LocalizedText(section, QStringLiteral("WRITE_FAULT_NO_PERMISSION"),
                             QStringLiteral("You have no permission to write there."));
    default: return {};
    }
}

} // namespace

QString CurrentLanguageCode()
{
    QString code = g_languageCode;
    // The LANGUAGE field replaces the local code even when it is empty; the fallback below then
    // makes it DE.
    if (TProgramState* state = ProgramState())
        code = state->SystemData()->GetField(QStringLiteral("LANGUAGE"));
    if (code.isEmpty())
        code = QStringLiteral("DE");
    return code.toUpper();
}

void SwitchLanguage(const QString& code)
{
    const QString upper = code.toUpper();
    g_languageCode = upper;
    if (TProgramState* state = ProgramState())
        state->SystemData()->SetField(QStringLiteral("LANGUAGE"), upper);
    // The code is read back instead of using `upper`, so that an empty code becomes DE and names a
    // real file.
    const QString lang = CurrentLanguageCode();
    g_langFiles = std::make_unique<TOVLangInifile>();
    g_langFiles->AddInifile(ConfigFilePath(QStringLiteral("ovlang_") + lang + QStringLiteral(".ini")), ovlMain);
    // The order of these calls sets the priority: a key in all three files takes the
    // customization's text, since that layer is added last, then the variant's, then the main one.
    if (!VariantId().isEmpty())
        g_langFiles->AddInifile(ConfigFilePath(QStringLiteral("ovlang_%1_%2.ini").arg(VariantId(), lang)), ovlPro);
    if (!CustomizationId().isEmpty())
        g_langFiles->AddInifile(ConfigFilePath(QStringLiteral("ovlang_%1_%2.ini").arg(CustomizationId(), lang)),
                                ovlCustom);
    try {
        // A failure is not fatal here, as lookup opens the file again on the next miss.
        openMissingTexts();
    } catch (const EOvError& e) {
        qCWarning(lcLanguage) << e.message();
    }
    switchQtTexts(lang);
    ov::InstallWriteFaultTexts(&WriteFaultText);
}

QString LocalizedText(const QString& section, const QString& key, const QString& def)
{
    bool found = false;
    return lookup(section, key, def, found);
}

QString LocalizedTextCRLF(const QString& section, const QString& key, const QString& def)
{
    return LocalizedText(section, key, def).replace(QLatin1String("\\n"), QLatin1String("\r\n"));
}

QString LocalizedTextLF(const QString& section, const QString& key, const QString& def)
{
    bool found = false;
    const QString v = lookup(section, key, def, found);
    // A found text is returned as stored; the default, written with "\n" in the code, still needs
    // its line breaks.
    return found ? v : ExpandNewlines(v);
}

QString LocalizedTextFmt(const QString& section, const QString& key, const QString& defaultFormat,
                         std::initializer_list<ov::FormatArg> args)
{
    // Line breaks are expanded before the arguments go in, so an argument such as "C:\new" keeps
    // its backslash and n.
    const QString text = ExpandNewlines(LocalizedText(section, key, defaultFormat));
    return ov::FormatChecked(text, ExpandNewlines(defaultFormat), args);
}

QString TranslateValueList(const QString& list)
{
    const QStringList items = CommaTextToList(list);
    QStringList out;
    for (const QString& item : items)
        out.append(LocalizedText(QStringLiteral("DATA_TEXT"), item, item));
    // A single item is returned bare, without passing through the comma-text form.
    if (out.size() == 1)
        return out.first();
    return ListToCommaText(out);
}

QString FormDescriptionText(const QString& form, const QString& text)
{
    // Only "$" followed by a name is a reference; other texts, a lone "$" included, are shown as
    // they are.
    if (text.size() <= 1 || !text.startsWith(u'$'))
        return text;
    const QString k = text.mid(1);
    // The general text serves as default for the form's own. With form "GUEST" and "$NAME",
    // FORM_DESCRIPTIONS/GUEST_NAME is used if present, then DATA_TEXT/NAME, then "NAME".
    const QString dataText = LocalizedText(QStringLiteral("DATA_TEXT"), k, k);
    return LocalizedText(QStringLiteral("FORM_DESCRIPTIONS"), form + u'_' + k, dataText);
}

QString InputFormPath(const QString& formname)
{
    // In DE the form "GUEST" defaults to GUEST_DE.xml; an entry in INPUT_FORMS can name another
    // file.
    const QString def = formname + u'_' + CurrentLanguageCode() + QStringLiteral(".xml");
    return FormsFolderPath(LocalizedText(QStringLiteral("INPUT_FORMS"), formname, def));
}

QString InputFormText(const QString& formname)
{
    QFile f(InputFormPath(formname));
    // A form file that cannot be opened gives an empty text, not an error.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Both branches decode UTF-8: UTF-8 is the system code page here.
    return QString::fromUtf8(f.readAll());
}

TUILAction::TUILAction(const QString& code, QObject* parent) : QAction(parent), fUIL(code) {}

QAction* LanguageAction(const QString& code)
{
    TProgramState* state = ProgramState();
    if (!state)
        return nullptr;
    const QString name = QStringLiteral("LANGUAGE_") + code;
    // Each code has one action: a second call returns the registered one. Without a program state
    // there is none, and callers get nullptr.
    if (QAction* a = state->FindCommand(name))
        return a;
    auto* action = new TUILAction(code);
    action->setObjectName(name);
    action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
    action->setCheckable(true);
    state->AddCommand(action);
    return state->FindCommand(name);
}

QString SystemLanguageCode()
{
    const QLocale system = QLocale::system();
    // A system set to the C locale names no language, so the result is empty and the caller has to
    // choose.
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage)
        return QString();
    return QLocale::languageToCode(system.language(), QLocale::ISO639Part1);
}

QLocale UserLocale()
{
    const QString code = CurrentLanguageCode();
    // When the languages agree, the system locale is kept for its regional settings: with DE on an
    // Austrian system the Austrian formats stay, while QLocale("de") would give those of Germany.
    const QLocale system = QLocale::system();
    if (code.isEmpty() ||
        QLocale::languageToCode(system.language(), QLocale::ISO639Part1).compare(code, Qt::CaseInsensitive) == 0)
        return system;
    return QLocale(code.toLower());
}

QString UserDateTimeText(const QDateTime& time)
{
    const QLocale locale = UserLocale();
    // Date and time are both taken from the converted value, as the change to local time can move
    // the date: 23:30 UTC is 01:30 on the next day two hours further east.
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
        locale.toString(local.time(), QLocale::ShortFormat);
}

bool StartsWithText(const QString& text, const QString& prefix)
{
    // An empty prefix matches every text.
    return text.size() >= prefix.size() &&
        QStringView(text).left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool EndsWithText(const QString& text, const QString& suffix)
{
    return text.size() >= suffix.size() &&
        QStringView(text).right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0;
}

const TUserLocaleFormats& UserLocaleFormats() { return g_localeFormats; }

OV_MODULE_STARTUP(StartupLocaleFormats, LocaleFormats, CaptureUserLocaleFormats, nullptr);

void CaptureUserLocaleFormats()
{
    // The formats are copied once from the application's default locale. Unlike UserLocale(), they
    // do not follow a later SwitchLanguage.
    const QLocale l;
    g_localeFormats.decimalSeparator = l.decimalPoint();
    g_localeFormats.thousandSeparator = l.groupSeparator();
    g_localeFormats.currencyString = l.currencySymbol();
    // Fixed at two places, whatever the currency.
    g_localeFormats.currencyDecimals = 2;
    g_localeFormats.shortDateFormat = l.dateFormat(QLocale::ShortFormat);
}

// The pointer is borrowed: SwitchLanguage and ReleaseLanguageFiles destroy the object, so it must
// not be kept across them.
TOVLangInifile* LanguageFiles() { return g_langFiles.get(); }

void ReleaseLanguageFiles()
{
    // Texts can still be asked for afterwards; they come back as their defaults, and such a miss
    // opens the missing-texts file again.
    g_langFiles.reset();
    g_missingTexts.reset();
}
