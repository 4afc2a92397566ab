// Element calls and XML events in any order (as a faulty or hostile caller of
// the exports may send them) never crash the document, never start pages
// without end, and the document still finishes. Runs under the sanitizers
// in CI, where a dangling current object would show.
#include <random>

#include "report_support.h"

namespace {

using namespace report_test;

const char* const kElements[] = {"DOCUMENT",  "DATA",   "PAGE_STYLE", "PAGE_FORMAT",  "BODY",  "TABLE",
                                 "ROWFORMAT", "COLUMN", "TABLE_ROW",  "TABLE_HEADER", "CELL",  "HEADER",
                                 "FOOTER",    "AREA",   "BLOCK",      "FIELD",        "IMAGE", "B",
                                 "I",         "U",      "PAGEFUNC",   "PAGEBREAK",    "BR",    "SPAN"};
const char* const kXmlElements[] = {"document",
                                    "data",
                                    "documentstyle",
                                    "pagestyle",
                                    "pageformat",
                                    "body",
                                    "header-content",
                                    "footer-content",
                                    "BLOCK",
                                    "FIELD",
                                    "TABLE",
                                    "TR",
                                    "TD",
                                    "HEADER",
                                    "FOOTER",
                                    "AREA",
                                    "IMAGE",
                                    "B",
                                    "UL",
                                    "OL",
                                    "LI",
                                    "P",
                                    "H2",
                                    "FONT",
                                    "BR",
                                    "FF",
                                    "PAGEBREAK",
                                    "VERT",
                                    "TEXTAT",
                                    "pageno",
                                    "PAGEFUNC",
                                    "PRINTCONTEXT",
                                    "PROTECT",
                                    "UNPROTECT",
                                    "PAGECONTROL",
                                    "VAR",
                                    "svg",
                                    "rect"};
const std::pair<const char*, const char*> kAttributes[] = {
    {"HEIGHT", "300pt"},     {"WIDTH", "50%"},           {"FONT", "Courier"},      {"TYPE", "#t"},
    {"NAME", "f"},           {"BODY_MARGIN_TOP", "10%"}, {"PAGE_HEIGHT", "100pt"}, {"LEFT", "10pt"},
    {"ALIGN", "RIGHT"},      {"POSITION", "S"},          {"SPACE", "50pt"},        {"PRINTXML", "TRUE"},
    {"keep-with-next", "1"}, {"height", "fit-area"},     {"page", "first"},        {"body-margin-top", "20pt"},
    {"font-size", "30pt"},   {"name", "page"},           {"image_name", "x"},      {"page-height", "80pt"}};
const char* const kTexts[] = {"word", "two words and more to fill a line of the page", "\f", "\n", "   ", "", "\x7F"};

template <size_t N>
const char* pick(std::mt19937& random, const char* const (&items)[N])
{
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

class Robustness : public ReportTest {};

TEST_F(Robustness, ElementCallsInAnyOrder)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        TPRTRDRDocument& d = RecordingDocument();
        if (seed % 2 == 0)
            d.SetProperty("REPORT", "TRUE");
        d.Begin();
        for (int step = 0; step < 1500; ++step) {
            switch (random() % 6) {
            case 0:
            case 1: d.StartElement(pick(random, kElements)); break;
            case 2: d.EndElement(pick(random, kElements)); break;
            case 3: {
                const auto& [name, value] = kAttributes[random() % std::size(kAttributes)];
                d.SetAttribute(name, value);
                break;
            }
            default: {
                uwstring text;
                text.AssignNative(pick(random, kTexts));
                d.Characters(text);
            }
            }
        }
        d.FinishLayout();
        EXPECT_TRUE(d.IsFinished());
        EXPECT_LT(d.PageCount(), 1500) << seed;
    }
}

TEST_F(Robustness, XmlEventsInAnyOrder)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        TPRTRDRDocument& d = RecordingDocument();
        for (int step = 0; step < 1500; ++step) {
            switch (random() % 5) {
            case 0:
            case 1: {
                TArgStringList attributes{false, dupAccept, true};
                for (unsigned i = random() % 3; i > 0; --i) {
                    const auto& [name, value] = kAttributes[random() % std::size(kAttributes)];
                    attributes.Add(name, value);
                }
                d.XmlStartElement(pick(random, kXmlElements), attributes);
                break;
            }
            case 2: d.XmlEndElement(pick(random, kXmlElements)); break;
            default: {
                uwstring text;
                text.AssignNative(pick(random, kTexts));
                d.XmlCharacters(text);
            }
            }
        }
        d.FinishLayout();
        EXPECT_TRUE(d.IsFinished());
        EXPECT_LT(d.PageCount(), 1500) << seed;
    }
}

}  // namespace
