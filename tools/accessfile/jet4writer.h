#pragma once
// A writer of small Access (Jet 4) database files: one user table of text
// columns, its rows stored as UCS-2 text, no indexes, no long values. It
// exists so that the tests can read an Access file through the mdbtools
// ODBC driver, which only reads them, from a file the project makes itself.
//
// What it writes, page by page (4096 bytes each):
//   0  the database definition page (Jet 4, its masked block written so
//      that it reads as a database without key or password)
//   1  the usage maps of both tables, as rows of a data page
//   2  the definition of MSysObjects, the catalogue (Id, Name, Type, Flags)
//   3  the catalogue's row for the user table
//   4  the definition of the user table
//   5… the user table's rows
// Plain C++ without Qt, so that a generator program and the tests share it.

#include <string>
#include <vector>

namespace jet4 {

struct TTable {
    std::string name;                           // UTF-8
    std::vector<std::string> columns;           // UTF-8; each a text column of up to 255 characters
    std::vector<std::vector<std::string>> rows; // UTF-8; an empty value is stored as NULL
};

// The bytes of the file; throws std::invalid_argument when a name or
// value does not fit (a value longer than 255 characters, a row larger
// than a page, more than 4,000 pages).
std::string WriteDatabase(const TTable& table);

// Writes the file; false when it cannot be written.
bool WriteDatabaseFile(const std::string& path, const TTable& table);

} // namespace jet4
