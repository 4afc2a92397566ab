// The event's saved reports and the ICU services of the guest searches.

#include "event/reportlist.h"

#include "foundation/ovutils.h"
#include "rooms/roomxml.h"

#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

// ---------------------------------------------------------------------------
// Reports

TOV_Report::TOV_Report(const QString& templatename, const QString& description)
    : FTemplate(templatename), FDescription(description)
{
    // A new report starts from the program's defaults; a report read from a
    // file then takes its stored settings over them.
    FData.LoadDefaults(QStringLiteral("REPORTDATA"));
}

std::function<void(TOV_Report*)>& TOV_Report::ViewHook()
{
    static std::function<void(TOV_Report*)> hook;
    return hook;
}

void TOV_Report::AddView()
{
    if (const auto& hook = ViewHook())
        hook(this);
}

void TOV_Report::WriteXML(QIODevice& textfile)
{
    WriteXmlLine(textfile,
                 "<report " + XmlAttr("template", FTemplate) + XmlAttr("description", FDescription).trimmed() + ">");
    WriteXmlLine(textfile, "<report-data>");
    FData.writexml(textfile);
    WriteXmlLine(textfile, "</report-data>");
    WriteXmlLine(textfile, "</report>");
}

TReportList::~TReportList() = default;

TOV_Report* TReportList::ReportAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FReports[static_cast<size_t>(index)].get();
}

void TReportList::Clear() { FReports.clear(); }

TOV_Report* TReportList::AddReportInternal(const QString& templatename, const QString& description)
{
    FReports.push_back(std::make_unique<TOV_Report>(templatename, description));
    return FReports.back().get();
}

bool TReportList::RemoveReport(TOV_Report* report)
{
    const int index = IndexOf(report);
    if (index < 0)
        return false;
    FReports.erase(FReports.begin() + index);
    return true;
}

int TReportList::IndexOf(const TOV_Report* report) const
{
    for (size_t i = 0; i < FReports.size(); ++i)
        if (FReports[i].get() == report)
            return static_cast<int>(i);
    return -1;
}

void TReportList::WriteXML(QIODevice& textfile)
{
    WriteXmlLine(textfile, "<reports>");
    for (const auto& r : FReports)
        r->WriteXML(textfile);
    WriteXmlLine(textfile, "</reports>");
}

// ---------------------------------------------------------------------------
// ICU services

namespace {

icu::UnicodeString ToIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString FromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Matching stops after about this many milliseconds' worth of steps.
constexpr int32_t RegexTimeLimit = 1000;

} // namespace

QString IcuFoldToAscii(const QString& text)
{
    static std::unique_ptr<icu::Transliterator> translit = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance(icu::UnicodeString("Latin-ASCII"), UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    if (!translit)
        return text;
    icu::UnicodeString s = ToIcu(text);
    translit->transliterate(s);
    return FromIcu(s);
}

QString WildcardToRegex(const QString& pattern)
{
    QString re = QStringLiteral("^");
    for (QChar c : pattern) {
        if (c == u'*') {
            re += QStringLiteral(".*");
        } else if (c == u'?') {
            re += u'.';
        } else {
            // Every ASCII character other than a letter or digit is quoted:
            // in a pattern each stands for itself, whatever it means to the
            // expression syntax (+, {, |, #, - ...).
            if (c.unicode() < 128 && !c.isLetterOrNumber() && !c.isSpace())
                re += u'\\';
            re += c;
        }
    }
    return re + u'$';
}

TIcuRegex::TIcuRegex(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError perr;
    icu::RegexPattern* p = icu::RegexPattern::compile(ToIcu(pattern), 0, perr, status);
    if (U_SUCCESS(status))
        FPattern = p;
    else
        delete p;
}

TIcuRegex::~TIcuRegex() { delete static_cast<icu::RegexPattern*>(FPattern); }

bool TIcuRegex::Match(const QString& text) const
{
    if (!FPattern)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString input = ToIcu(text);
    std::unique_ptr<icu::RegexMatcher> m(static_cast<icu::RegexPattern*>(FPattern)->matcher(input, status));
    if (U_FAILURE(status) || !m)
        return false;
    m->setTimeLimit(RegexTimeLimit, status);
    const bool found = m->matches(status);
    return U_SUCCESS(status) && found;
}
