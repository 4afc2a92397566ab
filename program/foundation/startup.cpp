/*
 * Collects start-up steps during static initialisation, runs them sorted by order number and later
 * undoes them in the reverse of the sequence in which they actually ran. It also turns clipboard
 * format names into MIME types.
 */
#include "foundation/startup.h"

#include <algorithm>
#include <vector>

namespace {

struct Step {
    int order;
    QString name;
    TStartupFunc init;
    TStartupFunc fini;
    bool ran = false;
};

// Constructed on first use: registrations run during static initialisation.
std::vector<Step>& steps()
{
    static std::vector<Step> s;
    return s;
}

std::vector<Step*> sorted()
{
    // Pointers, so that the caller can mark the stored steps as run. They hold only until another
    // step is registered, which may move the vector's contents.
    std::vector<Step*> out;
    for (Step& s : steps())
        out.push_back(&s);
    // Stable, so steps with equal order numbers run in the sequence of their registration.
    std::stable_sort(out.begin(), out.end(), [](const Step* a, const Step* b) { return a->order < b->order; });
    return out;
}

std::vector<QString>& ranOrder()
{
    static std::vector<QString> r;
    return r;
}

} // namespace

bool RegisterModuleStartup(int order, const char* name, TStartupFunc init, TStartupFunc fini)
{
    const QString n = QString::fromLatin1(name);
    for (const Step& s : steps())
        if (s.name == n)
            return true;
    steps().push_back(Step{order, n, init, fini});
    return true;
}

void RunModuleStartup()
{
    for (Step* s : sorted()) {
        if (s->ran)
            continue;
        // Marked before the call, so that a nested RunModuleStartup() does not start the same step
        // again.
        s->ran = true;
        ranOrder().push_back(s->name);
        if (s->init)
            s->init();
    }
}

void RunModuleShutdown()
{
    auto& order = ranOrder();
    // Follows the recorded run, not the order numbers: if 10 and 20 ran and a later call ran 15,
    // the sequence here is 15, 20, 10.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        for (Step& s : steps()) {
            if (s.name == *it && s.ran) {
                s.ran = false;
                if (s.fini)
                    s.fini();
            }
        }
    }
    order.clear();
}

QString RegisterClipboardFormat(const QString& name)
{
    QString id;
    // Each character outside ASCII letters and digits becomes one hyphen, so "OV TableEditor
    // Segments" ends as "ov-tableeditor-segments". Names differing only in such characters or in
    // case share a format.
    for (QChar c : name.toLower())
        id += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar(u'-');
    return QStringLiteral("application/x-orvanel-") + id;
}
