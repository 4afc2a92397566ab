// The script files carry every text the program's XML escaping writes: the
// values of defaulting rules, the ids, types and field names of filters and
// sorters, random texts with every kind of character.

#include "scripttestenv.h"

#include "../randomtext.h"

#include "foundation/ovutils.h"

TEST(ScriptTexts, EveryEscapedTextReadsBackEqual)
{
    ScriptTestEnv env;
    RandomTexts random(8080);
    const QStringList texts = random.Many(240);

    QByteArray rules;
    QStringList expected;
    for (int i = 0; i < texts.size(); ++i) {
        // Blank text is no value at all in a rule.
        if (texts[i].trimmed().isEmpty())
            continue;
        rules += "<F" + QByteArray::number(i) + '>' + XmlEscapeTextUtf8(texts[i]) + "</F" + QByteArray::number(i) + '>';
        expected << texts[i];
    }
    auto defaulter = DefaulterFrom("<GUESTDATA>" + rules + "</GUESTDATA>");
    TGenericDataSet ds;
    defaulter->DefaultGuestData(&ds, "NEW_GUEST");
    int at = 0;
    for (int i = 0; i < texts.size(); ++i) {
        if (texts[i].trimmed().isEmpty())
            continue;
        EXPECT_EQ(ds.GetField("F" + QString::number(i)), expected[at++]) << i;
    }

    QByteArray filters;
    for (int i = 0; i < texts.size(); ++i) {
        const QString id = QString::number(i) + u'|' + texts[i];
        filters += "<FILTER id=\"" + XmlEscapeUtf8(id) + "\" type=\"" + XmlEscapeUtf8(texts[i]) + "\"/>";
        filters += "<SORTER id=\"S" + XmlEscapeUtf8(id) + "\" type=\"X\" fieldname=\"" + XmlEscapeUtf8(texts[i]) +
            "\"/>";
    }
    auto set = FilterSetFrom(filters);
    ASSERT_EQ(set->FilterCount(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const QString id = QString::number(i) + u'|' + texts[i];
        TOV_Filter* f = set->GetFilter(id);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_EQ(f->FilterType(), texts[i]) << i;
        TOV_Sorter* s = set->GetSorter("S" + id);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->SortByFieldName(), texts[i]) << i;
    }
}
