// The one drawing interface of the layout library. The layout renderer, the
// SVG renderer and the PGX replay draw only through it; the PDF, PostScript
// and PGX writers implement it, and so does the recording driver that tests
// use to see what was drawn.
//
// Units: positions and lengths are ints in thousandths of a point, origin
// top-left, y downwards; rectangles are x, y of the top-left corner, width,
// height. Font sizes are doubles in points. Colour components and gray levels
// are bytes 0-255 passed as ints (gray 0 is black). Angles are whole degrees.
// Path commands and gradients carry doubles in points under the matrix of the
// draw state given with them. Texts to draw are UTF-16 (uwstring); names are
// byte strings.
//
// Calling order: construct, startdocument at once; per page newpage,
// setpageformat (and setcropheight), drawing, endpage (setpage may return to
// an earlier page); enddocument, finish, destroy. Clipping paths are used in
// brackets: savestate, makeclippath, applyclippath, drawing, removeclippath;
// cliprect and clippoly end with resetclip.
#ifndef OVL_DRIVERS_OUTPUTDRIVER_H
#define OVL_DRIVERS_OUTPUTDRIVER_H

#include <cstdint>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "drivers/svgtypes.h"
#include "fonts/drvfont.h"  // TDRV_Document, the base of the output documents

class TPRTDocument;
class TPRT_BaseFont;

class TPRTOutputDriver {
public:
    // The document the driver draws for; not owned.
    explicit TPRTOutputDriver(TPRTDocument* document) : m_document(document) {}
    TPRTOutputDriver(const TPRTOutputDriver&) = delete;
    TPRTOutputDriver& operator=(const TPRTOutputDriver&) = delete;
    virtual ~TPRTOutputDriver() = default;

    // Fonts. setfont selects by family through the font registry; a family
    // the registry does not find changes nothing. setcurrentfont looks up the
    // same way and makes the font the current font (a fallback) like
    // setbasefont, which takes a registry font object directly.
    virtual void setfont(const std::string& family, int weight, bool italic, double size,
                         const std::string& encoding) = 0;
    virtual void setcurrentfont(const std::string& family, int weight, bool italic, double size,
                                const std::string& encoding) = 0;
    virtual void setbasefont(TPRT_BaseFont* font, double size) = 0;

    // Text with its baseline origin at x, y in the current font, size and
    // text colour; the r forms rotate by the angle about x, y.
    virtual void drawtext(int x, int y, const uwstring& text) = 0;
    virtual void drawrtext(int x, int y, int angle, const uwstring& text) = 0;
    // Text the driver shapes itself; direction bit 0 = right to left. The
    // context texts (setcontexttext) are the text around the run.
    virtual void drawcomplextext(int x, int y, int direction, const uwstring& text) = 0;
    virtual void drawrcomplextext(int x, int y, int direction, int angle, const uwstring& text) = 0;
    // Glyphs already shaped: the units of glyphs are glyph ids; per glyph the
    // index of its character in text and its position.
    virtual void drawglyphtext(int x, int y, const uwstring& glyphs, const uwstring& text,
                               const TList<int>& charIndices, const TGlyphPositionList& positions) = 0;
    virtual void drawrglyphtext(int x, int y, int angle, const uwstring& glyphs, const uwstring& text,
                                const TList<int>& charIndices, const TGlyphPositionList& positions) = 0;

    // Lines and areas.
    virtual void drawline(int x1, int y1, int x2, int y2, int lineWidth) = 0;
    virtual void drawrect(int x, int y, int width, int height, int lineWidth) = 0;
    virtual void fillrect(int x, int y, int width, int height) = 0;
    virtual void cliprect(int x, int y, int width, int height) = 0;
    // An external object (a picture the host rendered) known by name.
    virtual void drawexternalobject(int x, int y, int width, int height, std::string name) = 0;
    virtual void fillpoly(const TPRTPointList& points) = 0;
    virtual void drawpoly(const TPRTPointList& points, int lineWidth) = 0;
    virtual void clippoly(const TPRTPointList& points) = 0;

    // Paths.
    virtual void drawpath(const TPathCommandList& commands, const TDrawState& state) = 0;
    virtual void savestate() = 0;
    virtual void makeclippath(const TPathCommandList& commands, const TDrawState& state) = 0;
    // fillRule 0 nonzero, anything else even-odd.
    virtual void applyclippath(int fillRule) = 0;
    // Restores the state saved by the matching savestate.
    virtual void removeclippath() = 0;
    // Ends a cliprect or clippolygon.
    virtual void resetclip() = 0;

    // Colours.
    virtual void setfillcolor(int red, int green, int blue) = 0;
    virtual void setfillcolorgray(int gray) = 0;
    // A TSVGLinearGradient or TSVGRadialGradient for the following fills.
    virtual void setfillgradient(const TSVGGradient& gradient, const TDrawState& state) = 0;
    virtual void setstrokecolor(int red, int green, int blue) = 0;
    virtual void setstrokecolorgray(int gray) = 0;
    virtual void setfontcolor(int red, int green, int blue) = 0;
    virtual void setfontcolorgray(int gray) = 0;
    // Text that follows is variable (event data) that a previewer may mark.
    virtual void setvarcolor(bool on) = 0;
    // Images that follow are not to be printed.
    virtual void setprintignore(bool on) = 0;

    // Images of the image manager.
    virtual void getimagesize(const std::string& partition, const std::string& language, const std::string& file,
                              int compression, int quality, TPRTImageSize& size) = 0;
    virtual void drawbitmap(int x, int y, int width, int height, const std::string& partition,
                            const std::string& language, const std::string& file, int compression, int quality) = 0;

    virtual void settransform(double a, double b, double c, double d, double e, double f) = 0;
    // While on, PDF and PostScript draw nothing (debug outlines).
    virtual void setdrawmode(bool on) = 0;

    // Document and pages.
    virtual void startdocument() = 0;
    virtual void enddocument() = 0;
    virtual void finish() = 0;
    virtual void newpage() = 0;
    virtual void endpage() = 0;
    virtual void setpage(int page) = 0;
    virtual void setpageformat(int width, int height) = 0;
    // Visible height of the current page (the PDF crop box).
    virtual void setcropheight(int height) = 0;
    virtual void setproperty(const std::string& key, const std::string& value) = 0;

    // SVG brackets and meta information (recorded by PGX only).
    virtual void setmetainfo(const std::string& id, const uwstring& title, const uwstring& description) = 0;
    virtual void startsvgpath(int cursor, int pointerEvents, const std::string& events) = 0;
    virtual void startsvggroup(int cursor, const std::string& events) = 0;
    virtual void endsvggroup() = 0;
    virtual void endsvgpath() = 0;

    // A query despite its name: how the output file is opened, 0 replace,
    // 1 append.
    virtual int setfileopenmode() { return 0; }
    // Whether the driver takes engine-shaped glyphs (drawglyphtext).
    virtual bool supportsglyphpositions() { return true; }
    // Stores the text before (after = false) or after the next complex run.
    virtual void setcontexttext(bool after, const uwstring& text) { (after ? m_contextAfter : m_contextBefore) = text; }

    TPRTDocument* GetDocument() const { return m_document; }
    const uwstring& GetContextBefore() const { return m_contextBefore; }
    const uwstring& GetContextAfter() const { return m_contextAfter; }
    // Drivers that shape a complex run empty the context texts after it.
    void ClearContextTexts()
    {
        m_contextBefore.remove();
        m_contextAfter.remove();
    }
    // Pictures that could not be read: "KEY: reason", in their order.
    const std::vector<std::string>& ImageErrors() const { return m_imageErrors; }

protected:
    // A picture the driver refuses: kept for ImageErrors and entered in the
    // document's error list.
    void RefuseImage(const std::string& key, const std::string& reason);

private:
    TPRTDocument* m_document;
    std::vector<std::string> m_imageErrors;
    uwstring m_contextBefore;
    uwstring m_contextAfter;
};

// --- Geometry shared by the drivers ---

// x, y, x + width, y + height (64-bit sums saturated to the int range).
TPRTRect rect_from_size(int x, int y, int width, int height);

// --- Services the drivers take from the rest of the library ---

// What the drivers need of the image manager. The formatting side installs
// its image manager; without one, every image is unknown.
class TDriverImageServices {
public:
    virtual ~TDriverImageServices() = default;
    // The stored name of an image for a driver id ("LYT" for PGX); false when
    // the image manager holds no such image.
    virtual bool ResolveImageName(const std::string& partition, const std::string& language, const std::string& file,
                                  const std::string& driverId, std::string& name) = 0;
    // The bytes of an image file and its type code (0 not found, 2 BMP,
    // 3 JPEG, 4 PNG, 5 TIFF, 6 EPS, 1 other); null when not found.
    virtual const std::string* LoadImageData(const std::string& partition, const std::string& language,
                                             const std::string& file, const std::string& driverId,
                                             const std::string& allowedExtensions, int& type) = 0;
    // The bytes stored under an object id (external objects); null when none.
    virtual const std::string* GetImageData(const std::string& objectId, int& type) = 0;
};
void set_driver_image_services(TDriverImageServices* services);  // not owned; null removes
TDriverImageServices* driver_image_services();

#endif
