// A driver that prints each call it receives as one line, and passes the
// call on to another driver when it has one (a trace device). Tests compare
// its lines with expected traces to see what the layout, the SVG renderer or
// the PGX replay drew.
//
// Line format: the operation name, then its arguments separated by one blank.
// Integers in decimal; doubles with up to six decimals and no trailing zeros
// (12, 10.5, -0.25); booleans 0 or 1; texts and names in double quotes,
// UTF-8, escaped as PGX escapes (so "\n" for a line feed, "\s" for a quote);
// point lists as [x,y x,y ...]; paths as [M x y L x y C x1 y1 x2 y2 x3 y3 Z];
// paints as R:RRGGBB, G:GG, K:CCMMYYKK or - for none; the draw state as
// fill=.. fillpaint=.. fillopacity=.. stroke=.. strokepaint=.. width=..
// evenodd=.. join=.. cap=.. miter=.. matrix=[a b c d e f]; a font object by
// its registry key or "null". Examples:
//   setfont "Helvetica" 700 0 12 "Cp1252"
//   drawtext 72000 144000 "Grüße"
//   fillpoly [0,0 1000,0 1000,1000]
//   drawpath [M 0 0 L 10 0 Z] fill=1 fillpaint=R:FF0000 ... matrix=[1 0 0 1 0 0]
// The queries setfileopenmode and supportsglyphpositions are not recorded.
#ifndef OVL_DRIVERS_RECORDINGDRIVER_H
#define OVL_DRIVERS_RECORDINGDRIVER_H

#include <string>
#include <vector>

#include "drivers/outputdriver.h"

class TRecordingDriver : public TPRTOutputDriver {
public:
    // target: a driver that receives every call too (not owned); may be null.
    explicit TRecordingDriver(TPRTOutputDriver* target = nullptr, TPRTDocument* document = nullptr);

    // Every recorded line, each ending in a line feed.
    const std::string& Text() const { return m_text; }
    std::vector<std::string> Lines() const;
    void Clear() { m_text.clear(); }
    // What supportsglyphpositions answers without a target (default true).
    void SetSupportsGlyphPositions(bool on) { m_glyphPositions = on; }

    // Formatting helpers, also for tests that build expected lines.
    static std::string Quote(const std::string& bytes);
    static std::string Quote(const uwstring& text);
    static std::string Number(double value);
    static std::string Paint(const std::string& paint);
    static std::string Path(const TPathCommandList& commands);
    static std::string State(const TDrawState& state);
    static std::string Points(const TPRTPointList& points);
    static std::string Gradient(const TSVGGradient& gradient);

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
    void setvarcolor(bool on) override;
    void setprintignore(bool on) override;
    void getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                      int compression, int quality, TPRTImageSize& size) override;
    void drawbitmap(int x, int y, int width, int height, const std::string& partition, const std::string& language,
                    const std::string& file, int compression, int quality) override;
    void settransform(double a, double b, double c, double d, double e, double f) override;
    void setdrawmode(bool on) override;
    void startdocument() override;
    void enddocument() override;
    void finish() override;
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
    int setfileopenmode() override;
    bool supportsglyphpositions() override;
    void setcontexttext(bool after, const uwstring& text) override;

private:
    void Line(const std::string& line);

    TPRTOutputDriver* m_target;
    std::string m_text;
    bool m_glyphPositions = true;
};

#endif
