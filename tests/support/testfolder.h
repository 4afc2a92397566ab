#pragma once
// A folder of the running test's own. ctest runs every test of a program as
// a process of its own, many at a time and in any order, so a test never
// writes into a folder or file that another test writes or reads too: it
// writes below OwnFolder().
//
//   <build>/tests/work/<program>/<Suite>.<Test>[/<sub>]
//
// The folder is emptied at the test's first call and kept after it, for
// people to look at. A suite's set-up in a process that runs one test (as
// ctest runs them) gets that test's folder; the tests of a suite run in
// parallel processes, each with its own set-up.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

namespace ovtest {

inline std::filesystem::path OwnFolder(const std::string& sub = {})
{
    namespace fs = std::filesystem;
    std::string id;
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    const std::string filter = GTEST_FLAG_GET(filter);
    if (const ::testing::TestInfo* test = unit->current_test_info())
        id = std::string(test->test_suite_name()) + "." + test->name();
    else if (filter != "*" && !filter.empty())
        id = filter; // a suite's set-up in a process of one test, as ctest runs them
    else if (const ::testing::TestSuite* suite = unit->current_test_suite())
        id = suite->name();
    else
        id = "process-" + std::to_string(::getpid());
    for (char& c : id)
        if (c == '/' || c == '\\' || c == ' ' || c == '*' || c == '?' || c == ':')
            c = '_';
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec).filename();
    if (program.empty())
        program = "tests";
    const fs::path root = fs::path(OV_BINARY_DIR) / "tests" / "work" / program / id;
    static std::set<std::string> emptied;
    if (emptied.insert(id).second)
        fs::remove_all(root, ec);
    const fs::path folder = sub.empty() ? root : root / sub;
    fs::create_directories(folder);
    return folder;
}

} // namespace ovtest
