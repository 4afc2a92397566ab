// The SVG capture of a report-markup document: while an inline svg element is
// read, every start tag (with its attributes), every end tag other than the
// svg end and all text go here instead of to the document, and are built into
// the picture of the svg formatting object (formatting/svgpicture.h parses
// them; tests may install a capture of their own).
#ifndef OVL_FORMATTING_REPORTDOCSVG_H
#define OVL_FORMATTING_REPORTDOCSVG_H

#include <functional>
#include <memory>
#include <string>

#include "core/containers.h"
#include "core/uwstring.h"

class TSVGPicture;

class TSVGCapture {
public:
    TSVGCapture() = default;
    TSVGCapture(const TSVGCapture&) = delete;
    TSVGCapture& operator=(const TSVGCapture&) = delete;
    virtual ~TSVGCapture() = default;

    // The picture the events build into (not owned); null lets go of it,
    // and events are then ignored.
    virtual void SetPicture(TSVGPicture* picture) { m_picture = picture; }
    TSVGPicture* Picture() const { return m_picture; }

    virtual void StartElement(const std::string& name, const TArgStringList& attributes) {}
    virtual void EndElement(const std::string& name) {}
    virtual void Characters(const uwstring& text) {}
    // The undecoded bytes of a CDATA section.
    virtual void RawText(const std::string& text) {}
    // How many svg elements inside the picture are open: their end tags
    // belong to the picture, not to the document.
    virtual int NestedSvgDepth() const { return 0; }

protected:
    TSVGPicture* m_picture = nullptr;
};

using TSVGCaptureFactory = std::function<std::unique_ptr<TSVGCapture>()>;

// Installs the factory every new report-markup document takes its capture
// from (an empty function restores the capture that parses).
void set_svg_capture_factory(TSVGCaptureFactory factory);
// A capture from the installed factory, or the one that parses the picture.
std::unique_ptr<TSVGCapture> make_svg_capture();

#endif
