#include "platform/checkedformat.h"

#include <gtest/gtest.h>

using ov::FormatArg;
using ov::FormatChecked;
using ov::TryFormat;

TEST(CheckedFormat, FormatsPlaceholdersThatFitTheirArguments)
{
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%s hat %d Gäste", {"Anna", 3}, "Anna hat 3 Gäste"},
        {"100%% sicher", {}, "100% sicher"},
        {"[%5d|%-5s]", {42, "ab"}, "[   42|ab   ]"},
        {"%.2f mm", {3.14159}, "3.14 mm"},
        {"%.2f", {3}, "3.00"}, // an integer is a number too
        {"%1:s %0:s", {"Welt", "Hallo"}, "Hallo Welt"},
        {"%x/%X", {255, -1}, "FF/FFFFFFFF"},
        {"%.3d", {7}, "007"},
        {"%*d", {4, 7}, "   7"},
        {"%.3s", {"abcdef"}, "abc"},
        {"extra args are fine", {1, 2}, "extra args are fine"},
    };
    for (const auto& c : cases) {
        auto r = TryFormat(QString::fromUtf8(c.format), c.args);
        ASSERT_TRUE(r.has_value()) << c.format;
        EXPECT_EQ(*r, QString::fromUtf8(c.expected)) << c.format;
    }
}

TEST(CheckedFormat, RefusesPlaceholdersThatDoNotFit)
{
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
    };
    const Case cases[] = {
        {"%d", {"text"}},     // integer placeholder, text argument
        {"%s", {5}},          // text placeholder, integer argument
        {"%f", {"1.5"}},      // number placeholder, text argument
        {"%s %s", {"one"}},   // too few arguments
        {"%2:s", {"a", "b"}}, // index beyond the arguments
        {"%n%s", {}},         // no arguments at all
        {"%p", {1}},          // pointers are never formatted from outside text
        {"trailing %", {}},   // incomplete placeholder
        {"%q", {1}},          // unknown type
        {"%99999999d", {1}},  // absurd width
    };
    for (const auto& c : cases)
        EXPECT_FALSE(TryFormat(QString::fromUtf8(c.format), c.args).has_value()) << c.format;
}

TEST(CheckedFormat, FallsBackToTheDefaultText)
{
    // A translation that swapped the placeholder kinds: the default is used.
    EXPECT_EQ(FormatChecked("%d Gäste von %s", "%s: %d guests", {"Anna", 3}), "Anna: 3 guests");
    // A translation that fits wins.
    EXPECT_EQ(FormatChecked("%s: %d Gäste", "%s: %d guests", {"Anna", 3}), "Anna: 3 Gäste");
    // When the default does not fit either, it comes back as it is.
    EXPECT_EQ(FormatChecked("%d", "Fehler %s", {}), "Fehler %s");
}
