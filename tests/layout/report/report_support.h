// Shared pieces of the report-document tests: a print manager as the
// documents' host (XSI page styles from the repository's config/xsi, named
// styles, errors), a report-markup document drawing into a recording driver
// or the PGX driver, a tiny script runner for element calls, and helpers
// that read what was drawn.
#ifndef OV_TESTS_LAYOUT_REPORT_SUPPORT_H
#define OV_TESTS_LAYOUT_REPORT_SUPPORT_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/printmanager.h"
#include "api/xsiconverter.h"
#include "drivers/recordingdriver.h"
#include "formatting/area.h"
#include "formatting/foobj.h"
#include "formatting/reportdoc.h"
#include "support/golden.h"
#include "support/textsearch.h"

namespace report_test {

namespace fs = std::filesystem;

inline std::string source_path(const std::string& relative) { return std::string(OV_SOURCE_DIR) + "/" + relative; }

// Page styles come from the repository's shipped XSI files (and the test
// data folder for the few the tests add).
inline void use_repository_styles()
{
    library_xsi_converter().SetDefaultFolders({source_path("tests/layout/report/data"), source_path("config/xsi")});
}

// Runs element calls: "<NAME" starts, ">NAME" ends, "@NAME=VALUE" sets an
// attribute, anything else is text (UTF-8). Returns every status of the
// start, end and attribute calls in order.
inline std::vector<int> run_calls(TPRTDocument& document, std::initializer_list<std::string> script)
{
    std::vector<int> statuses;
    for (const std::string& line : script) {
        if (!document.IsStarted())
            document.Begin();
        if (line.size() > 1 && line[0] == '<') {
            statuses.push_back(document.StartElement(line.substr(1)));
        } else if (line.size() > 1 && line[0] == '>') {
            statuses.push_back(document.EndElement(line.substr(1)));
        } else if (line.size() > 1 && line[0] == '@') {
            const size_t equals = line.find('=');
            statuses.push_back(document.SetAttribute(line.substr(1, equals - 1), line.substr(equals + 1)));
        } else {
            uwstring text;
            text.AssignNative(line);
            document.Characters(text);
        }
    }
    return statuses;
}

using TAttributes = std::initializer_list<std::pair<std::string, std::string>>;

// Report markup a piece at a time (the parse front takes whole documents only).
inline void xml_start(TPRTDocument& d, const std::string& name, TAttributes attributes = {})
{
    TArgStringList list{false, dupAccept, true};
    for (const auto& [key, value] : attributes)
        list.Add(key, value);
    d.XmlStartElement(name, list);
}

inline void xml_text(TPRTDocument& d, const std::string& text)
{
    uwstring t;
    t.AssignNative(text);
    d.XmlCharacters(t);
}

inline void xml_block(TPRTDocument& d, const char* text, TAttributes attributes = {})
{
    xml_start(d, "BLOCK", attributes);
    xml_text(d, text);
    d.XmlEndElement("BLOCK");
}

// A print manager and one report-markup document it owns.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { use_repository_styles(); }

    // A document drawing into a recording driver (nothing written).
    TPRTRDRDocument& RecordingDocument()
    {
        auto* document = new TPRTRDRDocument;
        auto driver = std::make_unique<TRecordingDriver>();
        recorder = driver.get();
        document->SetOutputDriver(std::move(driver));
        manager.AddDocument("doc", document);
        return *document;
    }
    // A document writing the output format into its output text.
    TPRTRDRDocument& FormatDocument(const std::string& format)
    {
        auto* document = new TPRTRDRDocument;
        EXPECT_TRUE(document->SetOutputFormat(format));
        manager.AddDocument("doc", document);
        return *document;
    }
    std::vector<int> Run(TPRTDocument& document, std::initializer_list<std::string> script)
    {
        return run_calls(document, script);
    }
    std::string Trace() const { return recorder != nullptr ? recorder->Text() : std::string(); }

    TPrintManager manager;
    TRecordingDriver* recorder = nullptr;
};

// The recorded lines from the n-th (1-based) "setpage n" on to the next
// "endpage": what the final pass drew on page n.
inline std::string final_pass_of_page(const std::string& trace, int page)
{
    const std::string start = "setpage " + std::to_string(page) + "\n";
    const size_t from = trace.find(start);
    if (from == std::string::npos)
        return std::string();
    const size_t to = trace.find("endpage\n", from);
    return trace.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The recorded lines of the main pass of page n: from its "newpage" to the
// next "newpage" (or the first "setpage").
inline std::string main_pass_of_page(const std::string& trace, int page)
{
    size_t from = 0;
    for (int i = 0; i < page; ++i) {
        from = trace.find("newpage\n", i == 0 ? 0 : from + 1);
        if (from == std::string::npos)
            return std::string();
    }
    size_t to = trace.find("newpage\n", from + 1);
    const size_t select = trace.find("setpage ", from);
    if (to == std::string::npos || (select != std::string::npos && select < to))
        to = select;
    return trace.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The texts drawn ("drawtext x y "text"") in order, one per line.
inline std::string drawn_texts(const std::string& trace)
{
    std::string out;
    const std::regex re("drawtext -?[0-9]+ -?[0-9]+ \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), re); it != std::sregex_iterator(); ++it)
        out += (*it)[1].str() + "\n";
    return out;
}

// Compares text with a golden file of this folder; OV_UPDATE_GOLDEN=1
// rewrites the file (review it before committing).
inline void expect_golden(const std::string& name, const std::string& text)
{
    ovtest::ExpectGolden("layout/report/golden/" + name, text);
}

}  // namespace report_test

#endif
