// ov_access_file FILE TABLE: writes an Access (Jet 4) file with one table
// of text columns from tab-separated UTF-8 text on standard input; the
// first line names the columns, every further line is a row.

#include "jet4writer.h"

#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(line);
    while (std::getline(in, item, '\t'))
        out.push_back(item);
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: ov_access_file FILE TABLE < rows.tsv\n";
        return 2;
    }
    jet4::TTable table;
    table.name = argv[2];
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (table.columns.empty())
            table.columns = SplitTabs(line);
        else
            table.rows.push_back(SplitTabs(line));
    }
    try {
        if (!jet4::WriteDatabaseFile(argv[1], table)) {
            std::cerr << "ov_access_file: " << argv[1] << " cannot be written\n";
            return 1;
        }
    } catch (const std::invalid_argument& e) {
        std::cerr << "ov_access_file: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
