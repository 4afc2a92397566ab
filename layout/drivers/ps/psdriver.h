// The output driver for PostScript. It owns one PostScript document, turns
// the drawing operations into the content of its pages (in the procedures
// of OVPRTprocs) and writes the whole file into the output text when it is
// finished. Images are defined once per document and placed by name; EPS
// files are copied in where they are drawn; gradients are Level 3 shading
// patterns.
#ifndef OVL_DRIVERS_PS_PSDRIVER_H
#define OVL_DRIVERS_PS_PSDRIVER_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "drivers/outputdriver.h"
#include "drivers/ps/psdocument.h"

// Operations act on the document's current page and do nothing to a page while there is none. Two
// independent flags hold output back: one for drawing in general, one for images alone.
class TPSOutputDriver : public TPRTOutputDriver {
public:
    TPSOutputDriver(TPRTDocument* owner, std::string& output);
    ~TPSOutputDriver() override;

    // The reference is valid as long as the driver lives.
    TPSDocument& Document() { return *m_document; }
    // May be null, and unlike DrawPage it also returns the page while drawing is suppressed.
    TPSPage* CurrentPage() const { return m_document->CurrentPage(); }

    void setfont(const std::string& family, int weight, bool italic, double size, const std::string& encoding) override;
    void setcurrentfont(const std::string& family, int weight, bool italic, double size,
                        const std::string& encoding) override;
    // Changes the font in use without going through a family lookup; a null font is ignored.
    void setbasefont(TPRT_BaseFont* font, double size) override;
    void drawtext(int x, int y, const uwstring& text) override;
    void drawrtext(int x, int y, int angle, const uwstring& text) override;
    // Uses up the context texts: they are cleared after the call even when nothing was drawn, so
    // they must be set anew for each run.
    void drawcomplextext(int x, int y, int direction, const uwstring& text) override;
    void drawrcomplextext(int x, int y, int direction, int angle, const uwstring& text) override;
    void drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring& text, const TList<int>& charIndices,
                       const TGlyphPositionList& positions) override;
    void drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                        const TList<int>& charIndices, const TGlyphPositionList& positions) override;
    void drawline(int x1, int y1, int x2, int y2, int lineWidth) override;
    void drawrect(int x, int y, int width, int height, int lineWidth) override;
    void fillrect(int x, int y, int width, int height) override;
    void cliprect(int x, int y, int width, int height) override;
    void drawexternalobject(int x, int y, int width, int height, std::string name) override;
    void fillpoly(const TPRTPointList& points) override;
    void drawpoly(const TPRTPointList& points, int lineWidth) override;
    void clippoly(const TPRTPointList& points) override;
    // This call, savestate and the three clip path calls work on the page even while drawing is
    // suppressed.
    void drawpath(const TPathCommandList& commands, const TDrawState& state) override;
    void savestate() override;
    void makeclippath(const TPathCommandList& commands, const TDrawState& state) override;
    void applyclippath(int fillRule) override;
    void removeclippath() override;
    // Drops both the rectangle and the polygon clip, but not a clip path, which removeclippath
    // takes away.
    void resetclip() override;
    void setfillcolor(int red, int green, int blue) override;
    void setfillcolorgray(int gray) override;
    void setfillgradient(const TSVGGradient& gradient, const TDrawState& state) override;
    void setstrokecolor(int red, int green, int blue) override;
    void setstrokecolorgray(int gray) override;
    void setfontcolor(int red, int green, int blue) override;
    void setfontcolorgray(int gray) override;
    void setvarcolor(bool) override {}
    // Affects only drawbitmap and drawexternalobject; text, lines and paths are still drawn.
    void setprintignore(bool on) override { m_printIgnore = on; }
    // Leaves the size argument exactly as the caller passed it.
    void getimagesize(const std::string&, const std::string&, const std::string&, int, int, TPRTImageSize&) override {}
    void drawbitmap(int x, int y, int width, int height, const std::string& partition, const std::string& language,
                    const std::string& file, int compression, int quality) override;
    void settransform(double a, double b, double c, double d, double e, double f) override;
    // On means that drawing is suppressed, not enabled. The DEBUG property writes the same flag,
    // so the later of the two calls wins.
    void setdrawmode(bool on) override { m_suppressed = on; }
    void startdocument() override { m_document->StartDocumentPart(); }
    // Ending a document writes nothing by itself; finish completes the output, so call it after
    // the last page.
    void enddocument() override {}
    void finish() override { m_document->Finish(); }
    void newpage() override { m_document->NewPage(); }
    void endpage() override;
    void setpage(int page) override { m_document->SelectPage(page); }
    void setpageformat(int width, int height) override;
    void setcropheight(int) override {}
    void setproperty(const std::string& key, const std::string& value) override;
    void setmetainfo(const std::string&, const uwstring&, const uwstring&) override {}
    // The SVG grouping calls have no effect here; the shapes themselves arrive through drawpath
    // and the clip path calls.
    void startsvgpath(int, int, const std::string&) override {}
    void startsvggroup(int, const std::string&) override {}
    void endsvggroup() override {}
    void endsvgpath() override {}
    // Despite its name this only reports the mode: 0 to replace the file, 1 to append to it. The
    // FILEOPENMODE property changes it.
    int setfileopenmode() override { return m_fileOpenMode; }
    // Tells callers that they may pass glyphs with positions, which drawglyphtext and
    // drawrglyphtext accept.
    bool supportsglyphpositions() override { return true; }

private:
    // The current page when drawing is not suppressed, else null.
    TPSPage* DrawPage() const { return m_suppressed ? nullptr : m_document->CurrentPage(); }
    // Defines the picture of the bytes under the key on first use.
    TPSImageStream* LoadImage(const std::string& key, const std::string* bytes, int type);
    // Draws nothing for a null image, so the result of LoadImage can be passed on untested.
    void PlaceImage(int x, int y, int width, int height, TPSImageStream* image);

    // Made in the constructor and not replaced afterwards, which is why the methods use it without
    // a null test.
    std::unique_ptr<TPSDocument> m_document;
    // Read by DrawPage and by the two image calls; set through setdrawmode or the DEBUG property.
    bool m_suppressed = false;
    bool m_printIgnore = false;
    // Output files are replaced unless appending is asked for.
    int m_fileOpenMode = 0;
    // Upper-cased keys of images that could not be read. They are kept for the driver's lifetime,
    // so a bad image is neither decoded nor reported again.
    std::set<std::string> m_failedImages;
};

#endif
