// What an SVG formatting object and its area need of an SVG picture beyond
// drawing it: its size in points, the view box, the root attributes and the
// errors collected while it was read. Without a factory of its own (tests
// install one), a picture is the inline SVG picture of formatting/svgpicture.h.
#ifndef OVL_FORMATTING_FOSVG_H
#define OVL_FORMATTING_FOSVG_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formatting/renderer_svg.h"

class TArgStringList;
class TPRTRenderer;

class TSVGPicture : public TSVGDrawing {
public:
    // Points; a height of 0 means not given.
    double width = 0.0;
    double height = 0.0;
    double viewBoxWidth = 0.0;
    double viewBoxHeight = 0.0;
    bool hasViewBox = false;
    // One text per parse or render error, "SVG error: " + the error.
    std::vector<std::string> errors;
    // Set once the errors were passed on to the print manager.
    bool errorsReported = false;

    // Takes the attributes of the svg element (or of a style list) as the
    // picture's root attributes; "viewBox" sets the view box.
    virtual void ApplyRootAttributes(const TArgStringList& attributes) = 0;
    bool HasErrors() const { return !errors.empty(); }
};

// Makes an empty picture that draws through the renderer (may be null).
using TSVGPictureFactory = std::function<std::unique_ptr<TSVGPicture>(TPRTRenderer* renderer)>;

// Installs the factory (an empty function removes it).
void set_svg_picture_factory(TSVGPictureFactory factory);
// A new picture from the installed factory, else an inline SVG picture.
std::unique_ptr<TSVGPicture> make_svg_picture(TPRTRenderer* renderer);

#endif
