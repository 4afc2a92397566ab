// The style collector: which elements fill which list, in what form, and
// what a syntax error leaves behind.
#include <gtest/gtest.h>

#include "api/stylecollector.h"
#include "xsitestutil.h"

using xsitest::dump;

namespace {

TEST(StyleCollector, CollectsConvertedNewFormGolden)
{
    // The golden text of the converter is what report documents collect.
    const std::string text = xsitest::read_file(xsitest::source_path("golden/newform.xml"));
    // A missing golden file would otherwise show up only as a confusing collector failure.
    ASSERT_FALSE(text.empty());
    TArgStringList document, first, second;
    ASSERT_TRUE(library_style_collector().Collect(text, document, first, second));
    // The three lists go into one file under headings, so an attribute that lands in the wrong
    // list shows up as a difference.
    xsitest::check_golden("newform.lists",
                          "[documentstyle]\n" + dump(document) + "[first]\n" + dump(first) + "[second]\n" +
                              dump(second));
}

TEST(StyleCollector, FirstOfEachKindWins)
{
    TStyleCollector collector;
    TArgStringList document, first, second;
    // A pagestyle without a page, or with an unknown one, fills nothing. " FIRST " matches after
    // trimming and case folding, yet is stored as written, and the repeated page attribute stays
    // as a second entry without changing the match. A pagestyle nested in the documentstyle counts
    // like one beside it, so the later page='second' comes too late.
    ASSERT_TRUE(collector.Collect("<root>"
                                  "<pagestyle body-margin-top='1pt'/>"
                                  "<pagestyle page='third' body-margin-top='2pt'/>"
                                  "<pagestyle page=' FIRST ' Body-Margin-Top='3pt' page='x'/>"
                                  "<pagestyle page='first' body-margin-top='4pt'/>"
                                  "<DocumentStyle font-name='A'><pagestyle page='Second' x='5'/></DocumentStyle>"
                                  "<documentstyle font-name='B'/>"
                                  "<pagestyle page='second' x='6'/>"
                                  "</root>",
                                  document, first, second));
    EXPECT_EQ(dump(document), "FONT-NAME=A\n");
    EXPECT_EQ(dump(first), "PAGE= FIRST \nBODY-MARGIN-TOP=3pt\nPAGE=x\n");
    EXPECT_EQ(dump(second), "PAGE=Second\nX=5\n");
}

TEST(StyleCollector, SyntaxErrorKeepsThePageLists)
{
    TStyleCollector collector;
    TArgStringList document, first, second;
    ASSERT_TRUE(collector.Collect("<documentstyle a='1'><pagestyle page='first' b='2'/>"
                                  "<pagestyle page='second' c='3'/></documentstyle>",
                                  document, first, second));
    // The page attribute is itself an entry, next to B.
    ASSERT_EQ(first.Count(), 2);

    // The missing end tag comes after a complete first page, so the collector has already seen
    // b='8' when it fails. The document list is emptied, but the page lists still hold the earlier
    // text's values.
    EXPECT_FALSE(collector.Collect("<documentstyle a='9'><pagestyle page='first' b='8'>", document, first, second));
    EXPECT_EQ(document.Count(), 0);
    EXPECT_EQ(dump(first), "PAGE=first\nB=2\n");
    EXPECT_EQ(dump(second), "PAGE=second\nC=3\n");
    EXPECT_FALSE(collector.Collect("", document, first, second));

    // The next text starts afresh: nothing of the earlier ones is left over.
    ASSERT_TRUE(collector.Collect("<documentstyle z='0'/>", document, first, second));
    // Success replaces the lists, including page lists for which the text has no element.
    EXPECT_EQ(dump(document), "Z=0\n");
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Count(), 0);
}

TEST(StyleCollector, ListsLookUpWithoutRegardToCase)
{
    TStyleCollector collector;
    TArgStringList document, first, second;
    ASSERT_TRUE(collector.Collect("<documentstyle Page-Width=' 21cm '/>", document, first, second));
    // Lookup by key ignores case and trims the value; access by index returns it as written.
    EXPECT_EQ(document.GetValue("page-width"), "21cm");
    EXPECT_EQ(document.Value(0), " 21cm ");
}

}  // namespace
