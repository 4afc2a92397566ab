// Damaged script files: cut short or with bytes changed, the shipped
// filters.xml and defaulting.xml are refused with a position or read and
// run without harm.

#include "scripttestenv.h"

#include <QRandomGenerator>

namespace {

QByteArray ReadShipped(const char* name)
{
    QFile f(ShippedConfig(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Deterministic damage: cuts at many places, and bytes replaced by
// characters that matter to XML and to the scripts.
QList<QByteArray> Damaged(const QByteArray& text)
{
    QList<QByteArray> out;
    for (qsizetype cut = 0; cut < text.size(); cut += 37)
        out << text.left(cut);
    QRandomGenerator rng(4711);
    const QByteArray specials = "<>\"'=&/![]@$#,*{}\x01\xff";
    for (int i = 0; i < 600; ++i) {
        QByteArray t = text;
        for (int k = 0; k < 3; ++k)
            t[rng.bounded(static_cast<int>(t.size()))] = specials[rng.bounded(static_cast<int>(specials.size()))];
        out << t;
    }
    return out;
}

} // namespace

TEST(DamagedScripts, AreRefusedWithAPositionOrRunWithoutHarm)
{
    ScriptTestEnv env;
    TOV_Guest* g = env.guest("1", {{"CITY", "Paris"}, {"GENDER", "MALE"}});
    TOV_Seat* free = env.seat("1");
    int refused = 0;
    int read = 0;
    for (const QByteArray& text : Damaged(ReadShipped("filters.xml"))) {
        try {
            TOV_FilterSet set(text, "filters.xml");
            ++read;
            for (int i = 0; i < set.FilterCount(); ++i) {
                set.FilterAt(i)->EvaluateFilter(g->GuestData(), g);
                set.FilterAt(i)->EvaluateSeatFilter(free);
            }
        } catch (const EScriptFileError& e) {
            ++refused;
            EXPECT_TRUE(e.Line() > 0 || text.trimmed().isEmpty());
        }
    }
    for (const QByteArray& text : Damaged(ReadShipped("defaulting.xml"))) {
        try {
            TOV_Defaulter d(text, "defaulting.xml");
            ++read;
            TGenericDataSet ds;
            d.DefaultGuestData(&ds, "IMPORT");
            d.DefaultGroupData(&ds, "NEW_GROUP");
            d.DefaultEventData(&ds);
        } catch (const EScriptFileError& e) {
            ++refused;
            EXPECT_TRUE(e.Line() > 0 || text.trimmed().isEmpty());
        }
    }
    EXPECT_GT(refused, 100);
    EXPECT_GT(read, 10);
    EXPECT_EQ(env.mainForm.State().LocalData()->GetField("DEFAULT_REASON"), "");
}
