/*
 * Builds a Jet 4 (Access) database with one user table in memory, as a string of 4096-byte pages,
 * and can write it to a file. The user's rows are encoded and packed into pages first, because the
 * usage maps and the table definition need the number of data pages. Then the pages are appended
 * in a fixed order: database definition, usage maps, catalogue definition, catalogue row, table
 * definition, table data. Pages refer to each other by number, so that order must agree with the
 * page constants.
 */
#include "jet4writer.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace jet4 {

namespace {

constexpr std::size_t PageSize = 4096;
// Page numbers count from 0, the database definition page, and equal the position at which
// WriteDatabase appends each page.
constexpr std::uint32_t MapPage = 1;
constexpr std::uint32_t CatalogDefPage = 2;
constexpr std::uint32_t CatalogDataPage = 3;
constexpr std::uint32_t TableDefPage = 4;
constexpr std::uint32_t FirstTableDataPage = 5;
// This also sets the size of a usage map: 4000 bits are 500 bytes, so a map row takes 505, and the
// four of them must share one page.
constexpr std::size_t MaxPages = 4000;
constexpr std::size_t MaxTextChars = 255;

// Column types and flags of a table definition.
constexpr std::uint8_t TypeInt = 0x03;
constexpr std::uint8_t TypeLong = 0x04;
constexpr std::uint8_t TypeText = 0x0A;
constexpr std::uint8_t TypeOle = 0x0B;
constexpr std::uint8_t FlagFixed = 0x01;
constexpr std::uint8_t FlagNullable = 0x02;

using Bytes = std::string;

void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Low byte first. The bytes are overwritten in place, so they must exist already; Append16
    // makes room before it calls this.
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

void Append16(Bytes& b, std::uint32_t v)
{
    b.append(2, '\0');
    Put16(b, b.size() - 2, v);
}

// UTF-8 to UTF-16LE; malformed bytes become U+FFFD.
Bytes Ucs2(const std::string& utf8)
{
    Bytes out;
    auto unit = [&out](std::uint32_t u) { Append16(out, u); };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow: 0xC3 >> 5 is 6, so one more. A stray
        // continuation byte such as 0x80 fits no pattern and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        std::uint32_t cp = more == 0 ? c : more == 1 ? c & 0x1F : more == 2 ? c & 0x0F : c & 0x07;
        if (more < 0) {
            unit(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        if (!ok) {
            unit(0xFFFD);
            // Only the lead byte is skipped, so what follows is read afresh: 0xC3 followed by "A"
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        i += static_cast<std::size_t>(more) + 1;
        if (cp >= 0x10000) {
            // Code points above 0xFFFF become a surrogate pair: U+1F600 leaves 0xF600, whose upper
            // bits 0x3D give 0xD83D and lower bits 0x200 give 0xDE00.
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

// The masking of the database definition page (RC4).
void Rc4(const unsigned char* key, std::size_t keyLen, char* data, std::size_t n)
{
    unsigned char s[256];
    // The key first shuffles this table, and the table then yields the bytes XORed into the data
    // in place. The same call therefore masks and unmasks. keyLen must not be 0, as it is a
    // divisor below.
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[static_cast<std::size_t>(i) % keyLen]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int i = 0;
    int j = 0;
    for (std::size_t k = 0; k < n; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

Bytes DefinitionPage()
{
    Bytes page(PageSize, '\0');
    page[1] = 0x01;
    std::memcpy(&page[4], "Standard Jet DB", 15);
    Put32(page, 0x14, 1); // Jet 4
    // The masked block from 0x18: code page 1252, sort order "General"
    // (0x409), database key 0 (pages are not masked), no password.
    Bytes block(128, '\0');
    // Offsets are page positions less 0x18, where the block starts, so 0x3C lands at 0x24. Fields
    // must be set before Rc4 runs over the block.
    Put16(block, 0x3C - 0x18, 1252);
    Put16(block, 0x6E - 0x18, 0x409);
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    Rc4(key, 4, block.data(), block.size());
    page.replace(0x18, block.size(), block);
    return page;
}

// A data page holding `rows` (stored from the end of the page backwards).
Bytes DataPage(std::uint32_t owner, const std::vector<Bytes>& rows)
{
    Bytes page(PageSize, '\0');
    page[0] = 0x01;
    page[1] = 0x01;
    Put32(page, 4, owner);
    Put16(page, 12, static_cast<std::uint32_t>(rows.size()));
    std::size_t end = PageSize;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows of 100 and 50 bytes start at 3996 and 3946, with their offsets stored at 14 and 16.
        // The caller must pass rows that fit together with these entries.
        end -= rows[i].size();
        page.replace(end, rows[i].size(), rows[i]);
        Put16(page, 14 + 2 * i, static_cast<std::uint32_t>(end));
    }
    // The free space is the gap between the last offset entry and the lowest row: 3946 - 18 = 3928
    // for those two rows.
    Put16(page, 2, static_cast<std::uint32_t>(end - (14 + 2 * rows.size())));
    return page;
}

// The room a row takes on a data page: the row and its offset entry.
std::size_t RowRoom(const Bytes& row) { return row.size() + 2; }

struct TColumn {
    std::string name;
    std::uint8_t type;
    std::uint16_t size; // bytes
};

bool IsFixed(const TColumn& c) { return c.type != TypeText && c.type != TypeOle; }

struct TLayout {
    std::vector<std::uint16_t> fixedOffset; // per column (fixed ones)
    std::vector<std::uint16_t> varIndex;    // per column (variable ones)
    std::uint16_t varCount = 0;
    std::uint16_t fixedSize = 0;
};

TLayout LayoutOf(const std::vector<TColumn>& cols)
{
    TLayout l;
    for (const TColumn& c : cols) {
        // Both lists get an entry for each column, 0 where it does not apply, so a column's number
        // indexes either. In the catalogue Id, Type and Flags lie at 0, 4 and 6, and Name and
        // LvProp are variable columns 0 and 1.
        l.fixedOffset.push_back(IsFixed(c) ? l.fixedSize : 0);
        l.varIndex.push_back(IsFixed(c) ? 0 : l.varCount);
        if (IsFixed(c))
            l.fixedSize = static_cast<std::uint16_t>(l.fixedSize + c.size);
        else
            ++l.varCount;
    }
    return l;
}

// The definition page of a table whose rows are on `dataPages`; its usage
// maps are rows `mapRow` and `mapRow + 1` of the map page.
Bytes DefinitionOf(const std::vector<TColumn>& cols, bool system, std::uint32_t rowCount, std::uint32_t mapRow,
                   std::uint32_t dataPages)
{
    const TLayout l = LayoutOf(cols);
    Bytes d(63, '\0');
    d[0] = 0x02;
    d[1] = 0x01;
    Put32(d, 12, dataPages);
    Put32(d, 16, rowCount);
    d[40] = static_cast<char>(system ? 0x53 : 0x4E);
    Put16(d, 41, static_cast<std::uint32_t>(cols.size()));
    Put16(d, 43, l.varCount);
    Put16(d, 45, static_cast<std::uint32_t>(cols.size()));
    Put32(d, 47, 0); // no indexes
    Put32(d, 51, 0);
    // A map is named by its page in the upper bytes and its row in the lowest: row 2 of page 1 is
    // 0x102.
    Put32(d, 55, (MapPage << 8) | mapRow);
    Put32(d, 59, (MapPage << 8) | (mapRow + 1));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        Bytes e(25, '\0');
        e[0] = static_cast<char>(cols[i].type);
        Put16(e, 5, static_cast<std::uint32_t>(i));
        Put16(e, 7, l.varIndex[i]);
        Put16(e, 9, static_cast<std::uint32_t>(i));
        if (cols[i].type == TypeText)
            Put16(e, 11, 0x409);
        e[15] = static_cast<char>((IsFixed(cols[i]) ? FlagFixed : 0) | FlagNullable);
        Put16(e, 21, l.fixedOffset[i]);
        Put16(e, 23, cols[i].size);
        d += e;
    }
    // The names follow after all column entries, in the same order, each led by its length in
    // bytes: 4 for "Id".
    for (const TColumn& c : cols) {
        const Bytes name = Ucs2(c.name);
        Append16(d, static_cast<std::uint32_t>(name.size()));
        d += name;
    }
    // This has to come before the resize, which would cut a longer definition short.
    if (d.size() > PageSize)
        throw std::invalid_argument("the table definition does not fit a page");
    // The stored length leaves out the first 8 bytes.
    Put32(d, 8, static_cast<std::uint32_t>(d.size() - 8));
    Put16(d, 2, static_cast<std::uint32_t>(PageSize - d.size() - 8));
    d.resize(PageSize, '\0');
    return d;
}

// One row: the column count, the fixed columns, the variable ones, their
// offsets (last first, the end of the data before them), their count and
// the mask of columns that are not null. `values` holds the stored bytes,
// empty for NULL.
Bytes RowOf(const std::vector<TColumn>& cols, const std::vector<Bytes>& values)
{
    const TLayout l = LayoutOf(cols);
    Bytes r;
    Append16(r, static_cast<std::uint32_t>(cols.size()));
    Bytes fixed(l.fixedSize, '\0');
    // One entry more than there are variable columns; the last marks the end of their data.
    std::vector<std::uint32_t> offsets(l.varCount + 1u, 0);
    Bytes var;
    // Offsets count from the start of the row, including the 2-byte column count. A catalogue row
    // whose Name is "T" has offsets 12 and 14 and the end 14, written as 14, 14, 12.
    const std::size_t varStart = 2 + l.fixedSize;
    Bytes mask((cols.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const Bytes& v = values[i];
        // An empty text is therefore stored as NULL too. Column 9, counted from 0, is bit 1 of
        // mask byte 1.
        if (!v.empty())
            mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
        // A fixed value must be empty or exactly as long as its column; an empty one leaves zeros,
        // so later columns keep their offsets.
        if (IsFixed(cols[i]))
            fixed.replace(l.fixedOffset[i], v.size(), v);
        else {
            offsets[l.varIndex[i]] = static_cast<std::uint32_t>(varStart + var.size());
            var += v;
        }
    }
    offsets[l.varCount] = static_cast<std::uint32_t>(varStart + var.size());
    r += fixed;
    r += var;
    for (std::size_t k = offsets.size(); k-- > 0;)
        Append16(r, offsets[k]);
    Append16(r, l.varCount);
    r += mask;
    return r;
}

// A usage map of type 0: the first page, then one bit per page.
Bytes UsageMap(const std::vector<std::uint32_t>& pages)
{
    // The first page stays 0, so a page's number is its bit number. Pages must be below MaxPages,
    // which WriteDatabase checks for the table's data pages.
    Bytes m(1 + 4 + MaxPages / 8, '\0');
    for (std::uint32_t p : pages)
        m[5 + p / 8] = static_cast<char>(m[5 + p / 8] | (1 << (p % 8)));
    return m;
}

Bytes LongValue(std::uint32_t v)
{
    Bytes b(4, '\0');
    Put32(b, 0, v);
    return b;
}

} // namespace

std::string WriteDatabase(const TTable& table)
{
    if (table.columns.empty())
        throw std::invalid_argument("a table needs a column");
    // The user table's rows, packed into pages.
    std::vector<TColumn> cols;
    for (const std::string& c : table.columns)
        cols.push_back({c, TypeText, MaxTextChars * 2});
    // Starting with one page gives a table without rows an empty data page.
    std::vector<std::vector<Bytes>> pages(1);
    std::size_t room = PageSize - 14;
    for (const auto& row : table.rows) {
        std::vector<Bytes> values;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            // A row shorter than the column list is filled up with NULL, and values beyond the
            // columns are ignored.
            const Bytes text = i < row.size() ? Ucs2(row[i]) : Bytes();
            // The limit counts UTF-16 units, so a character above U+FFFF uses two of the 255.
            if (text.size() > MaxTextChars * 2)
                throw std::invalid_argument("a value is longer than 255 characters");
            values.push_back(text);
        }
        Bytes r = RowOf(cols, values);
        // A new page would not help such a row, so it is refused before the packing below.
        if (RowRoom(r) > PageSize - 14)
            throw std::invalid_argument("a row does not fit a page");
        // Rows keep their order, and earlier pages are not filled up later. With one column of 255
        // characters a row takes 519 bytes plus 2 for its offset, so seven share the 4082 bytes of
        // a page.
        if (RowRoom(r) > room) {
            pages.emplace_back();
            room = PageSize - 14;
        }
        room -= RowRoom(r);
        pages.back().push_back(std::move(r));
    }
    if (FirstTableDataPage + pages.size() > MaxPages)
        throw std::invalid_argument("the table is too large");

    // The catalogue: one row naming the user table by its definition page.
    const std::vector<TColumn> catalog = {{"Id", TypeLong, 4},
                                          {"Name", TypeText, 255 * 2},
                                          {"Type", TypeInt, 2},
                                          {"Flags", TypeLong, 4},
                                          {"LvProp", TypeOle, 0}};
    const Bytes type1 = [] {
        Bytes b(2, '\0');
        Put16(b, 0, 1);
        return b;
    }();
    // The Id is the page number of the table's definition, which leads a reader from the catalogue
    // to the table.
    const Bytes catalogRow = RowOf(catalog, {LongValue(TableDefPage), Ucs2(table.name), type1, LongValue(0), Bytes()});

    std::vector<std::uint32_t> dataPages;
    for (std::size_t i = 0; i < pages.size(); ++i)
        dataPages.push_back(static_cast<std::uint32_t>(FirstTableDataPage + i));
    // Rows 0 and 1 belong to the catalogue and rows 2 and 3 to the user table, matching the mapRow
    // arguments 0 and 2 below. The first map of each pair lists the data pages, the second is
    // empty.
    const std::vector<Bytes> maps = {UsageMap({CatalogDataPage}), UsageMap({}), UsageMap(dataPages), UsageMap({})};

    std::string file;
    file += DefinitionPage();
    file += DataPage(0, maps);
    file += DefinitionOf(catalog, true, 1, 0, 1);
    file += DataPage(CatalogDefPage, {catalogRow});
    file += DefinitionOf(cols, false, static_cast<std::uint32_t>(table.rows.size()), 2,
                         static_cast<std::uint32_t>(pages.size()));
    for (const auto& p : pages)
        file += DataPage(TableDefPage, p);
    return file;
}

bool WriteDatabaseFile(const std::string& path, const TTable& table)
{
    // The bytes are built before the file is opened, so a table refused with an exception leaves
    // an existing file as it was.
    const std::string bytes = WriteDatabase(table);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that buffering would hide until the destructor; a file
    // that could not be opened gives false as well.
    return static_cast<bool>(out.flush());
}

} // namespace jet4
