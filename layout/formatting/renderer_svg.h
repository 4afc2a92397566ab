// What the formatting engine needs of an SVG picture (an inline svg element
// or an SVG image): the SVG subsystem derives its picture class from this and
// draws it through the renderer's SVG brackets, path, clip, matrix, colour,
// gradient and image operations (TPRTRenderer::BeginPicture ... EndPicture,
// DrawPath, SetClipPath, SetMatrix, DrawImage with the last two integers 2
// and 60).
//
// The SVG area places the picture: it clips to the area, gives the picture
// the transform that puts it on the page (points; translated to the area's
// top left corner and, inside a rotated area, turned with it) and renders it.
#ifndef OVL_FORMATTING_RENDERER_SVG_H
#define OVL_FORMATTING_RENDERER_SVG_H

#include "core/affinematrix.h"

class TPRTRenderer;

class TSVGDrawing {
public:
    TSVGDrawing() = default;
    TSVGDrawing(const TSVGDrawing&) = delete;
    TSVGDrawing& operator=(const TSVGDrawing&) = delete;
    virtual ~TSVGDrawing() = default;

    // The base transform of the picture's root (points, y downwards).
    virtual void SetTransform(const TAffineMatrix& transform) = 0;
    // Fits the view box (when there is one) into the picture's size and draws
    // the picture through the renderer; nothing without a root element.
    virtual void Render(TPRTRenderer& renderer) = 0;
};

#endif
