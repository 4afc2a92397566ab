#pragma once
// Every visible text of the program is fetched here by section, key and a
// default text the caller supplies. A key that no language file holds returns
// the default and is recorded, with the default, in the user's missing-texts
// file (ovlang_<LANG>.ini in the user's configuration folder).
//
// Texts used as formats go through LocalizedTextFmt, which applies the
// checked formatter: a translation whose placeholders do not fit the
// arguments falls back to the default text.

#include "platform/checkedformat.h"

#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QString>

class TOVLangInifile;

// The user-interface language: field LANGUAGE of SYSTEMDATA (the unit's own
// code without a main window), "DE" when empty, upper-cased.
QString CurrentLanguageCode();
// Makes `code` the language: stores it (upper-cased) in SYSTEMDATA, rebuilds
// the language files (main, variant and customization layers) and opens the
// missing-texts file.
void SwitchLanguage(const QString& code);

// The text, or `def` when missing (then recorded); empty for an empty key.
QString LocalizedText(const QString& section, const QString& key, const QString& def);
// Every backslash-n pair of the result becomes CR LF.
QString LocalizedTextCRLF(const QString& section, const QString& key, const QString& def);
// A found text unchanged; a default returned on a miss with backslash-n as LF.
QString LocalizedTextLF(const QString& section, const QString& key, const QString& def);
// The text with backslash-n as LF, formatted with `args` (checked; the
// default text when the translation does not fit).
QString LocalizedTextFmt(const QString& section, const QString& key, const QString& defaultFormat,
                         std::initializer_list<ov::FormatArg> args);

// Each comma-list item replaced by its DATA_TEXT text.
QString TranslateValueList(const QString& list);
// "$k": the FORM_DESCRIPTIONS text form_k (default: the DATA_TEXT text of k).
QString FormDescriptionText(const QString& form, const QString& text);
// Path and content of a form-definition file of the current language.
QString InputFormPath(const QString& formname);
QString InputFormText(const QString& formname);

// A menu action that switches to a language: the program's commands that
// adopt it run and update it (the main window switches the language and
// checks the current one).
class TUILAction : public QAction {
    Q_OBJECT
public:
    TUILAction(const QString& code, QObject* parent = nullptr);
    QString fUIL;
};
// The program's command "LANGUAGE_<code>", made and handed to the program's
// commands when missing; nullptr without a program state, or when no place
// for commands keeps it.
QAction* LanguageAction(const QString& code);

// The two-letter ISO 639 code of the system's locale; empty when none.
QString SystemLanguageCode();
// The locale of the program's language: the system's own when it speaks
// that language (with its country's formats), else the language's.
QLocale UserLocale();
// A date and time as the user reads them: short date and hours and minutes
// in the user's locale, local time.
QString UserDateTimeText(const QDateTime& time);
bool StartsWithText(const QString& text, const QString& prefix); // ASCII case-insensitive
bool EndsWithText(const QString& text, const QString& suffix);   // ASCII case-insensitive

// The user's locale formats, copied at start-up; amount fields take their
// default decimals and currency text from here.
struct TUserLocaleFormats {
    QString decimalSeparator;
    QString thousandSeparator;
    QString currencyString;
    int currencyDecimals = 2;
    QString shortDateFormat;
};
const TUserLocaleFormats& UserLocaleFormats();
void CaptureUserLocaleFormats();

// The current language-file set (nullptr before the first switch).
TOVLangInifile* LanguageFiles();
// Frees the language-file set and the missing-texts file (program end, tests).
void ReleaseLanguageFiles();
