// Name analysis: full names split into first and last name, first names
// mapped to gender codes.

#include "event/nameanalysis.h"

#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/settingsfiles.h"

namespace {

std::unique_ptr<TNameAnalysis> g_nameAnalysis;

} // namespace

TNameAnalysis::TNameAnalysis()
{
    TUTF8IniFile map(ConfigFilePath(QStringLiteral("firstnames.map")));
    QStringList lines;
    map.ReadSectionValues(QStringLiteral("FIRSTNAMES"), lines);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without "=" and lines with nothing before it.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // The first entry of a name wins, as an ini look-up finds it.
        if (!FFirstNames.contains(key))
            FFirstNames.insert(key, line.mid(eq + 1).trimmed());
    }
}

TNameAnalysis::~TNameAnalysis() = default;

// Returns the 1-based position of the blank before the first matching prefix, or 0 for none. The
// order of the configured list decides, not the position in the name.
int TNameAnalysis::LastNameStartSymbolPos(const QString& name)
{
    // Read once and kept until FreeNameAnalysis drops the object; without a configuration the list
    // stays empty and SplitName falls back to the last blank.
    if (!FLastNameStarts) {
        TUTF8ConfigFile* cfg = ConfigFile();
        FLastNameStarts = CommaTextToList(
            cfg ? cfg->ReadString(QStringLiteral("NameAnalysis"), QStringLiteral("LastNameStarts"), QString())
                : QString());
    }
    const QString lowered = name.toLower();
    for (const QString& prefix : *FLastNameStarts) {
        if (prefix.isEmpty())
            continue;
        const qsizetype at = lowered.indexOf(u' ' + prefix.toLower() + u' ');
        if (at >= 1)
            return static_cast<int>(at) + 1;
    }
    return 0;
}

void TNameAnalysis::SplitName(const QString& name, QString& firstname, QString& lastname)
{
    firstname.clear();
    lastname = name;
    const QString t = name.trimmed();
    if (const qsizetype bar = t.indexOf(u'|'); bar >= 0) {
        firstname = t.left(bar).trimmed();
        lastname = t.mid(bar + 1).trimmed();
        return;
    }
    // With "von" configured, "Anna von Berg" gives p = 5, so "Anna" and "von Berg"; otherwise the
    // last blank splits it into "Anna von" and "Berg".
    int p = LastNameStartSymbolPos(t);
    if (p == 0)
        p = static_cast<int>(t.lastIndexOf(u' ')) + 1;
    // A single word has no blank, so it stays whole as the last name.
    if (p <= 1)
        return;
    firstname = t.left(p - 1);
    lastname = t.mid(p);
}

QString TNameAnalysis::DetermineGender(const QString& name)
{
    // A hyphen cuts only when there is no blank: "Anna-Maria Berg" looks up "anna-maria", but
    // "Anna-Maria" alone looks up "anna". Unknown names give an empty string.
    qsizetype end = name.indexOf(u' ');
    if (end < 0)
        end = name.indexOf(u'-');
    const QString first = end < 0 ? name : name.left(end);
    return FFirstNames.value(first.toLower());
}

TNameAnalysis* NameAnalysis()
{
    if (!g_nameAnalysis) {
        g_nameAnalysis = std::make_unique<TNameAnalysis>();
        // Data sets split names through this hook only once NameAnalysis has been called.
        SetDataSetNameSplitter(
            [](const QString& name, QString& first, QString& last) { NameAnalysis()->SplitName(name, first, last); });
    }
    return g_nameAnalysis.get();
}

void FreeNameAnalysis()
{
    // Unhooked first, since the hook calls NameAnalysis, which would create the object again.
    SetDataSetNameSplitter(nullptr);
    g_nameAnalysis.reset();
}
