#include <gtest/gtest.h>

#include <string>

#include "core/nametable.h"

namespace {

constexpr std::string_view kNames[] = {"TABLE", "TABLE_ROW", "TR", "CELL", "B", "I", "Table", "PAGE_STYLE", "TD"};
constexpr auto kTable = make_name_table(kNames);

// Every name is found as the id of its first entry, whatever the letter case.
TEST(NameTable, FindsEachNameByItsFirstIndexIgnoringCase)
{
    for (size_t i = 0; i < std::size(kNames); ++i) {
        const int expected = kNames[i] == "Table" ? 0 : static_cast<int>(i);
        std::string lower(kNames[i]);
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        EXPECT_EQ(kTable.Find(kNames[i]), expected) << kNames[i];
        EXPECT_EQ(kTable.Find(lower), expected) << lower;
    }
    static_assert(kTable.Find("cell") == 3 && kTable.Find("CELLS") == -1);
}

TEST(NameTable, RefusesWhatIsNoName)
{
    for (const char* text : {"", "TABL", "TABLE_", "TABLEROW",
                             "T\xC3\x84"
                             "BLE",
                             "page-style"})
        EXPECT_EQ(kTable.Find(text), -1) << text;
    // A text that differs from a name only past its length.
    EXPECT_EQ(kTable.Find(std::string_view("TD\0X", 4)), -1);
    EXPECT_EQ(kTable.Find(std::string_view("TD\0X", 2)), 8);
}

}  // namespace
