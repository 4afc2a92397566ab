#include "event/sortvalues.h"

namespace {

// The next run of digits or of other characters of `s` from `at`.
QStringView NextRun(const QString& s, qsizetype& at)
{
    const qsizetype from = at;
    const bool digits = s.at(at).isDigit();
    while (at < s.size() && s.at(at).isDigit() == digits)
        ++at;
    return QStringView(s).mid(from, at - from);
}

// Two runs of digits by their value.
int CompareNumbers(QStringView a, QStringView b)
{
    auto significant = [](QStringView d) {
        qsizetype i = 0;
        while (i + 1 < d.size() && d.at(i).digitValue() == 0)
            ++i;
        return d.mid(i);
    };
    const QStringView x = significant(a), y = significant(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (const int d = x.at(i).digitValue() - y.at(i).digitValue())
            return d;
    return 0;
}

} // namespace

TSortValueCollator::TSortValueCollator() { FCollator.setCaseSensitivity(Qt::CaseInsensitive); }

int TSortValueCollator::compare(const QString& a, const QString& b) const
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const QStringView x = NextRun(a, i), y = NextRun(b, j);
        const int c = x.at(0).isDigit() && y.at(0).isDigit() ? CompareNumbers(x, y) : FCollator.compare(x, y);
        if (c != 0)
            return c;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Alike run by run ("07" and "7"): the whole texts decide.
    return FCollator.compare(a, b);
}
