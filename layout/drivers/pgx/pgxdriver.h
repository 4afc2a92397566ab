// The PGX writer: an output driver that turns every drawing operation into
// PGX lines (drivers/pgx/pgxformat.h defines the format) appended to the
// caller's byte string. Font and colour lines are written only when they
// change; every page starts with the last font line again.
#ifndef OVL_DRIVERS_PGX_PGXDRIVER_H
#define OVL_DRIVERS_PGX_PGXDRIVER_H

#include <memory>
#include <string>

#include "drivers/graphicsstate.h"
#include "drivers/outputdriver.h"
#include "fonts/encodings.h"

// Turns drawing calls into text records held in a string that belongs to the caller. The driver
// owns one document and works through it: the document keeps the output reference, the graphics
// state and the flags for lines still to be sent, while the driver's overrides supply the records.
// Font lines are held back until a text needs them, so FlushFont has to run before a text line is
// written. The string must outlive both objects.
class TPGXDocument : public TDRV_Document {
public:
    // Appends the version line to output, which must outlive the document.
    explicit TPGXDocument(std::string& output);
    int GetDocumentKind() const override { return kindPgx; }

    std::string& Output() { return m_output; }
    TPRT_GraphicsState& State() { return m_state; }
    // The line must be a single record with its text arguments already escaped: a raw line feed
    // inside would end the record early for a reader.
    void WriteLine(const std::string& line);
    // Writes pending F and Fx/Fs lines before a text.
    void FlushFont();
    // Returns a string of its own, so several results can be held at once, unlike those of
    // TextBytes.
    std::string Utf8(const uwstring& text);
    // The same in a buffer of the document, valid until the next call (the
    // text lines, written one after another).
    const std::string& TextBytes(const uwstring& text);

    // Null until a font is set. A plain pointer that this class does not delete.
    TPRT_BaseFont* currentFont = nullptr;
    // Starts true because no colour line has been sent yet; a first colour equal to the initial
    // state would otherwise pass for a repeat.
    bool resendFill = true;
    bool resendLine = true;
    bool resendText = true;
    bool resendF = false;
    bool resendFx = false;
    uint8_t varColor = 0;
    uint8_t printIgnore = 0;
    // Kept as finished text so that a new page can repeat it; empty until there has been an F
    // line.
    std::string lastFLine;

private:
    // F, Fx and Fs share one argument layout, so only the mnemonic differs. An empty encoding must
    // still leave its separating blank, or the reader would take the next word for it.
    std::string FontLine(const char* mnemonic, const std::string& name, bool italic, int weight,
                         const std::string& encoding) const;

    std::string& m_output;
    TPRT_GraphicsState m_state;
    TPRTUTF8Encoding m_utf8;
    // Backs the reference TextBytes returns; reusing it saves an allocation for each text.
    std::string m_textBytes;
};

class TPGXOutputDriver : public TPRTOutputDriver {
public:
    // Builds the document over output and writes the configured PGXINFO
    // properties as P lines.
    TPGXOutputDriver(TPRTDocument* document, std::string& output);
    ~TPGXOutputDriver() override;

    TPGXDocument& Document() { return *m_document; }

    void setfont(const std::string& family, int weight, bool italic, double size, const std::string& encoding) override;
    void setcurrentfont(const std::string& family, int weight, bool italic, double size,
                        const std::string& encoding) override;
    void setbasefont(TPRT_BaseFont* font, double size) override;
    // The text runs to the end of the line, so leading blanks survive: in "T 1000 2000  ab" the
    // reader steps over one blank after 2000 and gets " ab".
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
    // Writes nothing; the replay adds its own savestate around an applied clip path.
    void savestate() override {}
    void makeclippath(const TPathCommandList& commands, const TDrawState& state) override;
    void applyclippath(int fillRule) override;
    void removeclippath() override;
    void resetclip() override;
    // Readers keep only the low 8 bits of a component, so 300 would come back as 44.
    void setfillcolor(int red, int green, int blue) override;
    void setfillcolorgray(int gray) override;
    void setfillgradient(const TSVGGradient& gradient, const TDrawState& state) override;
    void setstrokecolor(int red, int green, int blue) override;
    void setstrokecolorgray(int gray) override;
    void setfontcolor(int red, int green, int blue) override;
    void setfontcolorgray(int gray) override;
    void setvarcolor(bool on) override;
    void setprintignore(bool on) override;
    void getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                      int compression, int quality, TPRTImageSize& size) override;
    void drawbitmap(int x, int y, int width, int height, const std::string& partition, const std::string& language,
                    const std::string& file, int compression, int quality) override;
    // Factors travel with six decimals, so 0.0000004 arrives as 0.
    void settransform(double a, double b, double c, double d, double e, double f) override;
    void setdrawmode(bool on) override;
    void startdocument() override;
    void enddocument() override;
    void finish() override {}
    void newpage() override;
    void endpage() override;
    void setpage(int page) override;
    void setpageformat(int width, int height) override;
    void setcropheight(int height) override;
    void setproperty(const std::string& key, const std::string& value) override;
    void setmetainfo(const std::string& id, const uwstring& title, const uwstring& description) override;
    void startsvgpath(int cursor, int pointerEvents, const std::string& events) override;
    void startsvggroup(int cursor, const std::string& events) override;
    void endsvggroup() override;
    void endsvgpath() override;
    // False keeps shaped glyphs away from this driver, since glyph ids mean nothing to a reader
    // without the font program.
    bool supportsglyphpositions() override { return false; }
    void setcontexttext(bool after, const uwstring& text) override;

private:
    // The prefix selects the record family: "DP" with "m" gives DPm, "CP" gives CPm. Coordinates
    // are points times 1000, rounded half away from zero, so 12.3456 becomes 12346.
    void WritePathCommands(const char* prefix, const TPathCommandList& commands, const TAffineMatrix& matrix,
                           bool closeAtEnd);
    // Writes the count before the pairs; tail holds what follows them, such as DP's line width.
    // With three points and a width, seven words follow the count, and the reader's cap of 7 / 2 =
    // 3 still admits all the points.
    void WritePoints(const char* mnemonic, const TPRTPointList& points, const std::string& tail);

    std::unique_ptr<TPGXDocument> m_document;
};

#endif
