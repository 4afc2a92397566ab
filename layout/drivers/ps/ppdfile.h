// PostScript printer description (PPD) files: every main-keyword entry of
// the file, kept by keyword and option. The PostScript document asks one
// question of it: the invocation code of a paper tray (*InputSlot).
#ifndef OVL_DRIVERS_PS_PPDFILE_H
#define OVL_DRIVERS_PS_PPDFILE_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"

struct TPPDFeature {
    enum Kind { kindNone = 0, kindQuoted = 1, kindInvocation = 2, kindSymbol = 3, kindPlain = 4 };

    std::string keyword;      // with its "*"
    std::string option;       // empty for entries without an option
    std::string translation;  // hex substrings (<0A>) decoded
    std::string value;
    int kind = kindNone;

    // keyword + " " + option.
    std::string Key() const { return keyword + " " + option; }
};

class TPPDFile {
public:
    // Reads the file; a missing file gives an empty table, an existing file
    // that cannot be read raises load_error.
    explicit TPPDFile(const std::string& path);
    virtual ~TPPDFile() = default;
    // A PPD file from its text (tests, fuzzing).
    static std::unique_ptr<TPPDFile> FromText(std::string_view text);

    // The value of *<keyword> <option> (any case); empty when there is none.
    std::string GetValue(const std::string& keyword, const std::string& option) const;
    const TPPDFeature* Find(const std::string& keyword, const std::string& option) const;
    const std::string& Path() const { return m_path; }
    int FeatureCount() const { return m_features.Count(); }

private:
    TPPDFile() = default;
    void Parse(std::string_view text);
    // Parses the entry of lines[index]; continued quoted values take further
    // lines. The index of the line after the entry.
    size_t ParseEntry(TPPDFeature& feature, const std::vector<std::string>& lines, size_t index);

    std::string m_path;
    THashMap<std::unique_ptr<TPPDFeature>> m_features{500, 75};
};

// The lines of a PPD file: a leading UTF-8 byte-order mark dropped, LF line
// ends, a CR before them removed.
std::vector<std::string> ppd_lines(std::string_view text);
// Decodes the hexadecimal substrings of a PPD text ("<0A>" is one LF byte);
// a "<" that starts no valid substring stays as it is.
std::string ppd_decode_hex(std::string_view text);

// How the PostScript document finds a PPD file by the name of its PPDFILE
// property: the print manager installs its cached look-up (null: none).
using TPPDFileLookup = TPPDFile* (*)(const std::string& name);
void set_ppd_file_lookup(TPPDFileLookup lookup);
TPPDFileLookup ppd_file_lookup();

#endif
