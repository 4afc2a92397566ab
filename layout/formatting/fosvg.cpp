/*
 * Holds one factory for SVG pictures, shared by all callers and replaceable at run time, and makes
 * inline SVG pictures while that factory is empty.
 */
#include "formatting/fosvg.h"

#include "formatting/svgpicture.h"

#include <utility>

namespace {

TSVGPictureFactory& picture_factory()
{
    static TSVGPictureFactory factory;
    return factory;
}

}  // namespace

void set_svg_picture_factory(TSVGPictureFactory factory) { picture_factory() = std::move(factory); }

std::unique_ptr<TSVGPicture> make_svg_picture(TPRTRenderer* renderer)
{
    const TSVGPictureFactory& factory = picture_factory();
    return factory ? factory(renderer) : make_inline_svg_picture(renderer);
}
