// The PGX reader and the page renderer, seen through a driver that records
// its calls as lines.

#include "reports/ovlayoutdll.h"
#include "reports/pgx.h"
#include "support/program/reportdocument.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds PGX text through the parser into the renderer, then checks either the commands stored on a
// page or the lines a recording driver notes while that page is replayed. The Pgx helper ties the
// three objects together: a text has to be read before a page can be replayed, and each replay
// starts with an empty record. Some calls are noted without all their arguments, so an expected
// list fixes the order of calls but not every value. The last test lays out text with the layout
// library and compares the drawn words with those pdftotext finds in the library's PDF.
class RecordingDriver : public TPGXDriver {
public:
    QStringList calls;
    void add(const QString& s) { calls << s; }
    static QString n(int v) { return QString::number(v); }
    void setfont(const QString& f, bool it, int w, double s, const QString& e) override
    {
        add(QStringLiteral("setfont %1 %2 %3 %4 %5").arg(f).arg(it).arg(w).arg(s).arg(e));
    }
    // The brackets show where the text starts and ends, so a leading or trailing blank counts in a
    // comparison. DrawnTextMatchesTheSavedPdf also relies on them to cut the text out again.
    void drawtext(int x, int y, const QString& t) override { add("drawtext " + n(x) + " " + n(y) + " [" + t + "]"); }
    void drawrtext(int x, int y, int a, const QString& t) override
    {
        add("drawrtext " + n(x) + " " + n(y) + " " + n(a) + " [" + t + "]");
    }
    void drawcomplextext(int x, int y, int f, const QString& t) override { add("drawcomplextext " + t); }
    void drawrcomplextext(int, int, int, int, const QString& t) override { add("drawrcomplextext " + t); }
    void setcomplextextcontext(bool suffix, const QString& t) override { add("context " + n(suffix) + " [" + t + "]"); }
    void drawrect(int x, int y, int w, int h, int lw) override
    {
        add(QStringLiteral("drawrect %1 %2 %3 %4 %5").arg(x).arg(y).arg(w).arg(h).arg(lw));
    }
    void fillrect(int x, int y, int w, int h) override
    {
        add(QStringLiteral("fillrect %1 %2 %3 %4").arg(x).arg(y).arg(w).arg(h));
    }
    void cliprect(int x, int y, int w, int h) override
    {
        add(QStringLiteral("cliprect %1 %2 %3 %4").arg(x).arg(y).arg(w).arg(h));
    }
    void drawpoly(const std::vector<QPoint>& p, int lw) override { add("drawpoly " + n(int(p.size())) + " " + n(lw)); }
    void fillpoly(const std::vector<QPoint>& p) override { add("fillpoly " + n(int(p.size()))); }
    void clippoly(const std::vector<QPoint>& p) override { add("clippoly " + n(int(p.size()))); }
    void setfillcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override
    {
        add(QStringLiteral("fill %1 %2 %3").arg(r).arg(g).arg(b));
    }
    void setstrokecolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override
    {
        add(QStringLiteral("stroke %1 %2 %3").arg(r).arg(g).arg(b));
    }
    void setfontcolor(std::uint8_t r, std::uint8_t g, std::uint8_t b) override
    {
        add(QStringLiteral("fontcolor %1 %2 %3").arg(r).arg(g).arg(b));
    }
    void setvarcolor(bool v) override { add("varcolor " + n(v)); }
    void setprintignore(bool v) override { add("printignore " + n(v)); }
    void drawline(int, int, int, int, int lw) override { add("drawline " + n(lw)); }
    void drawexternalobject(int, int, int, int, const QString& id) override { add("object " + id); }
    void drawbitmap(int, int, int w, int h, const QString& p, const QString&, const QString& f, int, int) override
    {
        // The two strings go in together through one arg call, so a percent sign and digit inside
        // the path is not taken for a place marker of the format.
        add(QStringLiteral("bitmap %1 %2 %3 %4").arg(w).arg(h).arg(p, f));
    }
    void settransform(double a, double, double, double, double, double) override
    {
        add("transform " + QString::number(a));
    }
    void setpageformat(int w, int h) override { add("pageformat " + n(w) + " " + n(h)); }
    void startpage() override { add("startpage"); }
    void endpage() override { add("endpage"); }
    void setmetainfo(const QString& id, const QString& t, const QString& d) override
    {
        add("meta [" + id + "][" + t + "][" + d + "]");
    }
    void startsvgpath(int, int, const QString&) override { add("svgpath"); }
    void startsvggroup(int, const QString& e) override { add("svggroup " + e); }
    void endsvgpath() override { add("endsvgpath"); }
    void endsvggroup() override { add("endsvggroup"); }
    void drawpath(const std::vector<TPathCommand>& cmds, const TPathAttributes& a, const TSVGGradientFill& g) override
    {
        // The gradient type is noted as its number. A path filled without a gradient reads
        // "gradient 0 stops 0", which is how the tests see that a pending one was dropped.
        add(QStringLiteral("drawpath %1 join %2 gradient %3 stops %4")
                .arg(cmds.size())
                .arg(a.line_join)
                .arg(int(g.typ))
                .arg(g.stops.size()));
    }
    void makeclippath(const std::vector<TPathCommand>& cmds, bool eo) override
    {
        add("clippath " + n(int(cmds.size())) + " " + n(eo));
    }
    void removeclippath() override { add("removeclip"); }
};

struct Pgx {
    // Declared before the parser, which takes its address: members are built in this order and
    // destroyed in reverse, so the renderer outlives the parser.
    TPgxRenderer renderer;
    TPgxParser parser{&renderer};
    RecordingDriver driver;
    bool read(const QString& text) { return parser.parse(text.split(u'\n')); }
    // The calls of a page's replay without the white page start.
    QStringList page(int idx)
    {
        driver.calls.clear();
        renderer.setOutputDevice(&driver);
        renderer.renderPage(idx);
        // Drops the first four calls and the last one: of 6 recorded calls, mid(4, 1) leaves the
        // fifth. When nothing was recorded, position 4 lies past the end and the list is empty.
        return driver.calls.mid(4, driver.calls.size() - 5);
    }
};

} // namespace

TEST(PgxReader, ReadsValuesAsTheyAreWritten)
{
    Pgx p;
    // The indented second NP still opens a page, which gives the count of two. The "ds" line, the
    // blank lines and the TG line add no command to the first page.
    ASSERT_TRUE(p.read("V 1.0\nPF 100000 200000\nF \"Arial\" 0 700 10 WinAnsi\nNP\nds\n\n   \nTG 1 2 x\n"
                       "  NP\nT 10 20  two  spaces \nFx \"Liberation Sans\" 1 400 10 UTF-8 10,5\n"
                       "FCr 300 -1 0\nTM 1,5 0 0 x 0 0\nDM 1\nDM yes\nDM\nDM 0\nMI \"a\\sb\" \"\" \"\"\n"
                       "DP 0 7000\nFP 2 1 2 3 4\nP name value\nEO 1 2 3 4 ROOM_0|tablenames guestnames\nEP"))
        << p.parser.errorText().toStdString();
    ASSERT_EQ(p.renderer.PageCount(), 2);
    EXPECT_EQ(p.renderer.Page(0)->Commands().size(), 3u); // V, PF and F from before the page
    const auto& cmds = p.renderer.Page(1)->Commands();
    // The three commands from before the first page lead this page too, so its own start at index
    // 3: T, Fx, FCr, TM, four DM, MI, DP, FP and EO make 12, and 3 + 12 = 15. The P line is not
    // among them, as it sets a property.
    ASSERT_EQ(cmds.size(), 15u);
    // Just one blank after the last number is the separator; the second one, the double blank
    // inside and the one at the end belong to the text.
    EXPECT_EQ(cmds[3]->getStringArg(2), " two  spaces ");
    EXPECT_EQ(cmds[4]->argCount(), 6);
    // A decimal comma is read like a point, so "10,5" gives 10.5.
    EXPECT_DOUBLE_EQ(cmds[4]->getDblArg(5), 10.5);
    EXPECT_EQ(cmds[2]->argCount(), 5);
    // Colour bytes wrap round instead of being clamped: 300 - 256 = 44, and -1 becomes 255.
    EXPECT_EQ(cmds[5]->getByteArg(0), 44);
    EXPECT_EQ(cmds[5]->getByteArg(1), 255);
    EXPECT_DOUBLE_EQ(cmds[6]->getDblArg(0), 1.5);
    // The "x" in TM reads as 0 without an error, while the next test shows the same letter in a DL
    // record ending the reading.
    EXPECT_DOUBLE_EQ(cmds[6]->getDblArg(3), 0.0);
    // A flag is false for "0"; "1", the word "yes" and a missing value all count as true.
    EXPECT_TRUE(cmds[7]->getBoolArg(0));
    EXPECT_TRUE(cmds[8]->getBoolArg(0));
    EXPECT_TRUE(cmds[9]->getBoolArg(0));
    EXPECT_FALSE(cmds[10]->getBoolArg(0));
    // Stored arguments keep their escapes as written. Turning \s into a quote is left to the
    // replay, so code that reads commands directly gets the raw form.
    EXPECT_EQ(cmds[11]->getStringArg(0), "a\\sb");
    EXPECT_EQ(cmds[11]->getStringArg(2), "");
    EXPECT_EQ(cmds[12]->argCount(), 2);
    EXPECT_EQ(cmds[12]->getIntArg(1), 7000);
    // The leading count is an argument as well: 2 points make 1 + 2 * 2 = 5.
    EXPECT_EQ(cmds[13]->argCount(), 5);
    EXPECT_EQ(p.renderer.docProperty("name value"), QString()); // "name valu" and an empty value
    // A room object's id keeps its view options, spaces and all.
    EXPECT_EQ(cmds[14]->getStringArg(4), "ROOM_0|tablenames guestnames");
    // Asking for text as a whole number throws, and so does an index past the last argument.
    EXPECT_THROW(cmds[3]->getIntArg(2), EPgxError);
    EXPECT_THROW(cmds[3]->getIntArg(9), EPgxError);
}

TEST(PgxReader, BadNumbersAndNegativeCountsEndTheReadingClearly)
{
    // The lower PF limit case is the first whole number over 5 m in thousandths of a point: 5000 /
    // 25.4 * 72 * 1000 is about 14173228.3, so 14173229 is refused.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"DR 1 2 3", "line 3 (DR): missing value"},
        {"DL 1 2 x 4 5", "line 3 (DL): bad number \"x\""},
        {"DP -2 1 2 3", "negative point count"},
        {"FGl 0 0 0 0 1 1 -1", "negative stop count"},
        {"SP 7", "page number outside the document"},
        {"FCr 1 2", "missing colour value"},
        {"PF 14173229 1000", "line 3 (PF): page size larger than 5 m a side"},
        {"PF 1000 2000000000", "line 3 (PF): page size larger than 5 m a side"},
    };
    for (const auto& c : cases) {
        Pgx p;
        EXPECT_FALSE(p.read(QStringLiteral("NP\nT 1 2 kept\n%1\nNP\nT 1 2 never").arg(QLatin1String(c.line))));
        EXPECT_TRUE(p.parser.errorText().contains(QLatin1String(c.error))) << p.parser.errorText().toStdString();
        ASSERT_EQ(p.renderer.PageCount(), 1) << c.line;
        EXPECT_EQ(p.page(0), QStringList({"drawtext 1 2 [kept]"}));
    }
}

TEST(PgxRenderer, PagesReplayWithTheirOwnSizeAndState)
{
    Pgx p;
    // On the second page, DPm and DPl make the first path of 2 commands, and one more DPl makes it
    // 3. The sixth DPf value is the join, 2 and then 1.
    ASSERT_TRUE(
        p.read("P \"nextpaperbin\" \"2\"\nNP\nPF 841890 595276\nDM 1\nT 0 0 design\nDM 0\nT 0 0 shown\n"
               "DM 1\nEP\nP \"nextpaperbin\" \"\"\nNP\nPF 595276 841890\nFGl 0 0 0 0 1000 0 2 0 FF000000 100 FFFFFFFF\n"
               "FCr 1 2 3\nDPb\nDPm 0 0\nDPl 10 10\nDPf 1 1 0 1000 0 2 400\n"
               "FGr 0 1 5 5 5 5 5 1 50 FF00FF00\nDPl 20 20\nDPf 1 0 1 0 0 1 400\nVC 1\nEP\nNP"));
    ASSERT_EQ(p.renderer.PageCount(), 3);
    // The bin is set before NP and holds for the page that NP opens. An empty value gives
    // "paperbin0" instead of an empty property.
    EXPECT_EQ(p.renderer.Page(0)->getproperty("paperbin"), "2");
    EXPECT_EQ(p.renderer.Page(1)->getproperty("paperbin"), "paperbin0");
    // Mixed sizes: the landscape page keeps its size, the others are A4.
    EXPECT_EQ(p.renderer.GetPageWidth(0), 841890);
    EXPECT_TRUE(p.renderer.PageLandscape(0));
    EXPECT_EQ(p.renderer.GetPageWidth(1), 595276);
    EXPECT_FALSE(p.renderer.PageLandscape(1));

    // Design-only records are left out, and the page's last DM does not
    // carry into the next replay.
    const QStringList first = p.page(0);
    EXPECT_EQ(first, QStringList({"pageformat 841890 595276", "drawtext 0 0 [shown]"}));
    EXPECT_EQ(p.page(0), first);
    // Looks at the whole record of the latest replay, since this call is among the four that
    // page() cuts off. The white ground has to cover the page's own size.
    EXPECT_TRUE(p.driver.calls.contains("fillrect 0 0 841890 595276"));

    // A fill colour drops a pending gradient; a path keeps its join; a
    // later path extends the earlier one until DPb.
    EXPECT_EQ(p.page(1),
              QStringList({"pageformat 595276 841890", "fill 1 2 3", "drawpath 2 join 2 gradient 0 stops 0",
                           "drawpath 3 join 1 gradient 2 stops 1", "varcolor 0"}));
    // A page opened after a variable-colour mark starts with its own.
    EXPECT_EQ(p.page(2), QStringList({"varcolor 0"}));
    // A page number outside the document draws nothing and does not throw. The record is cleared
    // first, so no call of the previous page can show up here.
    EXPECT_TRUE(p.page(-1).isEmpty());
    EXPECT_TRUE(p.page(3).isEmpty());
}

// Here \z vanishes together with its letter, whereas in drawn text, tested next, it becomes a null
// character. The two sets of rules cannot be merged without changing one result.
TEST(PgxRenderer, UnescapesMetaInformation) { EXPECT_EQ(PgxUnescape("a\\sb\\nc\\\\d\\ze"), QString("a\"b\nc\\de")); }

// Drawn text comes escaped from the layout library; every text record draws
// what the library's own PGX reader would hand its drivers.
TEST(PgxRenderer, TextRecordsDrawTheTextTheLibraryEscaped)
{
    Pgx p;
    // Covers the odd cases as well: \_ gives a blank, the unknown \q gives its bare letter, and a
    // single backslash at the end of a record is dropped.
    ASSERT_TRUE(p.read("NP\nT 1 2 Table \\sRose\\s C:\\\\dir\nRT 1 2 90 a\\tb\\nc\n"
                       "CT 1 2 0 \\z\\i\\a\\b\\v\\f\\r\n"
                       "RCT 1 2 1 45 x\\_y \\q\\\nCTC 0 \\sPre\\s\nCTC 1 Grüße\\\\\nEP"));
    // The null character is built from a QChar because a plain C string would end at it.
    EXPECT_EQ(p.page(0),
              QStringList({"drawtext 1 2 [Table \"Rose\" C:\\dir]", "drawrtext 1 2 90 [a\tb\nc]",
                           QString("drawcomplextext ") + QString(QChar(0)) + "\x06\a\b\v\f\r", "drawrcomplextext x y q",
                           "context 0 [\"Pre\"]", QString::fromUtf8("context 1 [Grüße\\]")}));
}

namespace {

QString PdfText(const QString& pdf)
{
    QProcess tool;
    // The final "-" sends the text to standard output. If the tool is missing the result is empty,
    // and the comparison with the drawn words fails instead of being skipped.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    tool.waitForFinished(30000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace

// Quotes, backslashes and tabs printed through the library reach the preview
// as they reach the saved PDF.
TEST(PgxRenderer, DrawnTextMatchesTheSavedPdf)
{
    TOVLayoutDLL dll;
    dll.SetLibraryPath(QStringLiteral(OV_BIN_DIR "/libovlayout.so.1"));
    const lyt_dochandle h = NewA4ReportDocument(dll);
    ASSERT_NE(h, 0u);
    // The second text holds a literal \s. It must come back as those two characters and not as a
    // quote, so exactly one level of escaping may be undone.
    const QStringList printed = {QStringLiteral("Table \"Rose\" C:\\dir"), QStringLiteral("a\tb \\\\ \\s \"\""),
                                 QString::fromUtf8("Grüße \"\\\"")};
    for (const QString& text : printed) {
        dll.rpt_startelement(h, "BLOCK");
        dll.rpt_printtext(h, text);
        dll.rpt_endelement(h, "BLOCK");
    }
    int size = 0;
    // The call without a buffer only fetches the size needed; the second call fills a buffer of
    // that size.
    dll.doc_output2buf(h, nullptr, size);
    QByteArray pgx(size, '\0');
    ASSERT_EQ(dll.doc_output2buf(h, pgx.data(), size), 0);
    dll.doc_destroy(h);
    // Cuts at the first null byte, or keeps everything if there is none. The preview and the PDF
    // below are both made from these same bytes.
    pgx.truncate(pgx.indexOf('\0') < 0 ? pgx.size() : pgx.indexOf('\0'));

    Pgx p;
    ASSERT_TRUE(p.read(QString::fromUtf8(pgx)));
    ASSERT_EQ(p.renderer.PageCount(), 1);
    QString drawn;
    // Searching for the first bracket is enough even if the text has its own, as only the two
    // coordinates stand before it: "drawtext 1 2 [kept]" gives "kept".
    for (const QString& call : p.page(0))
        if (call.startsWith(QLatin1String("drawtext ")))
            drawn += call.mid(call.indexOf(u'[') + 1).chopped(1) + u'\n';

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("text.pdf"));
    const lyt_dochandle d = dll.doc_create(QStringLiteral("ovpdfdoc"), QStringLiteral("PDF"));
    ASSERT_NE(d, 0u);
    dll.doc_appendpgx(d, pgx);
    ASSERT_EQ(dll.doc_output2file(d, pdf), 0);
    dll.doc_destroy(d);

    // Both as words: the PDF keeps no tab, only the gap it leaves.
    auto words = [](const QString& s) { return s.simplified(); };
    for (const QString& text : printed)
        EXPECT_TRUE(words(drawn).contains(words(text))) << drawn.toStdString();
    // simplified() also folds line ends into single blanks, so it does not matter where either
    // side breaks its lines, but the order of the words does.
    EXPECT_EQ(words(drawn), words(PdfText(pdf)));
}
