// The output driver for PDF and PDF/A. It owns one PDF document, turns the
// drawing operations into the contents streams of its pages and writes the
// whole file into the output text when it is finished.
//
// Images (getimagesize, drawbitmap, drawexternalobject) become image
// XObjects, one per image and document: JPEG data as it is, BMP, PNG and
// TIFF pictures as decoded samples.
// Gradient fills (setfillgradient) become shading patterns of the document
// that the next drawpath fills with.
#ifndef OVL_DRIVERS_PDF_PDFDRIVER_H
#define OVL_DRIVERS_PDF_PDFDRIVER_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/containers.h"
#include "drivers/outputdriver.h"
#include "drivers/pdf/pdfdocument.h"

class TPDFContentPage;

class TPDFOutputDriver : public TPRTOutputDriver {
public:
    // output receives the file when the driver is finished; it must outlive
    // the driver. New pages are A4 until setpageformat.
    TPDFOutputDriver(TPRTDocument* owner, std::string& output, bool pdfa);
    ~TPDFOutputDriver() override;

    TPDFDocument& Document() { return *m_document; }
    TPDFContentPage* CurrentPage() const { return m_document->CurrentPage(); }
    bool DrawingSuppressed() const { return m_suppressed; }
    // The reports made by finish, in their order.
    const std::vector<TPDFAError>& Errors() const { return m_reported; }
    // Registers the image stored under an object name (any case) on first
    // use; its size in pixels, 0 by 0 when there is no usable picture.
    TPRTImageSize LoadImage(const std::string& name);

    void setfont(const std::string& family, int weight, bool italic, double size, const std::string& encoding) override;
    void setcurrentfont(const std::string& family, int weight, bool italic, double size,
                        const std::string& encoding) override;
    void setbasefont(TPRT_BaseFont* font, double size) override;
    void drawtext(int x, int y, const uwstring& text) override;
    void drawrtext(int x, int y, int angle, const uwstring& text) override;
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
    void drawpath(const TPathCommandList& commands, const TDrawState& state) override;
    void savestate() override;
    void makeclippath(const TPathCommandList& commands, const TDrawState& state) override;
    void applyclippath(int fillRule) override;
    void removeclippath() override;
    void resetclip() override;
    void setfillcolor(int red, int green, int blue) override;
    void setfillcolorgray(int gray) override;
    void setfillgradient(const TSVGGradient& gradient, const TDrawState& state) override;
    void setstrokecolor(int red, int green, int blue) override;
    void setstrokecolorgray(int gray) override;
    void setfontcolor(int red, int green, int blue) override;
    void setfontcolorgray(int gray) override;
    void setvarcolor(bool on) override {}
    void setprintignore(bool on) override {}
    void getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                      int compression, int quality, TPRTImageSize& size) override;
    void drawbitmap(int x, int y, int width, int height, const std::string& partition, const std::string& language,
                    const std::string& file, int compression, int quality) override;
    void settransform(double a, double b, double c, double d, double e, double f) override;
    void setdrawmode(bool on) override { m_suppressed = on; }
    void startdocument() override;
    void enddocument() override {}
    void finish() override;
    void newpage() override;
    void endpage() override;
    void setpage(int page) override;
    void setpageformat(int width, int height) override;
    void setcropheight(int height) override;
    void setproperty(const std::string& key, const std::string& value) override;
    void setmetainfo(const std::string& id, const uwstring& title, const uwstring& description) override {}
    void startsvgpath(int cursor, int pointerEvents, const std::string& events) override {}
    void startsvggroup(int cursor, const std::string& events) override {}
    void endsvggroup() override {}
    void endsvgpath() override {}

private:
    // The current page when drawing is not suppressed, else null.
    TPDFContentPage* DrawPage() const;
    // Shapes a complex-text run with its context texts and draws the glyphs.
    void DrawShapedText(TPDFContentPage* page, int x, int y, int direction, const uwstring& text);
    void Report(const TPDFAError& error, bool setErrorFlag);
    TPDFImageStream* RegisterImage(const std::string& key, const std::string* bytes, int type);

    std::unique_ptr<TPDFDocument> m_document;
    bool m_suppressed = false;
    std::string m_backgroundForm;
    THashMap<std::string> m_infoKeys;
    std::vector<TPDFAError> m_reported;
    std::set<std::string> m_failedImages;
};

#endif
