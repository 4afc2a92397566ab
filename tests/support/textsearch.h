// Searching the texts tests get back: PGX, traces, tool output.
#ifndef OV_TESTS_SUPPORT_TEXTSEARCH_H
#define OV_TESTS_SUPPORT_TEXTSEARCH_H

#include <iterator>
#include <regex>
#include <string>

// How often the pattern matches in the text.
inline int count_matches(const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// The text with every run of white space made one blank (lines of a
// paragraph end in line feeds in pdftotext's output).
inline std::string words(const std::string& text) { return std::regex_replace(text, std::regex("\\s+"), " "); }

#endif
