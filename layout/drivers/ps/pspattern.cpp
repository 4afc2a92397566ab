// Shading patterns of gradient fills in PostScript (Level 3): an axial or
// radial shading whose function interpolates the gradient's stops.
#include <cmath>

#include "core/affinematrix.h"
#include "drivers/ps/psdocument.h"
#include "drivers/svgtypes.h"

namespace {

// Bounds a value given in thousandths to plus or minus 2147483647, the range of a 32-bit integer
// without its lowest value.
double clamp_thousandths(double v)
{
    // NaN is the one value that differs from itself. It has to go first, because fmin and fmax
    // return their other argument for a NaN, which would turn it into 2147483647.
    if (!(v == v))
        return 0.0;
    return std::fmax(-2147483647.0, std::fmin(2147483647.0, v));
}

// Callers pass thousandths, so 1000 stands for 1.0. A plain 1 here would come out as 0.001.
std::unique_ptr<TPSArray> floats(std::initializer_list<double> thousandths)
{
    auto array = std::make_unique<TPSArray>();
    for (double v : thousandths)
        array->Add(std::make_unique<TPSFloat>(clamp_thousandths(v)));
    return array;
}

// Reads a tag byte and raw component bytes: R with three, G with one that serves for red, green
// and blue. Another tag or a string that is too short gives black. The bytes FF 80 00 after R
// become 1000, about 501.96 and 0 thousandths.
std::unique_ptr<TPSArray> colour(const std::string& paint)
{
    uint8_t rgb[3] = {0, 0, 0};
    if (paint.size() >= 4 && paint[0] == 'R') {
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<uint8_t>(paint[1 + i]);
    } else if (paint.size() >= 2 && paint[0] == 'G') {
        rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(paint[1]);
    }
    return floats({rgb[0] * 1000.0 / 255.0, rgb[1] * 1000.0 / 255.0, rgb[2] * 1000.0 / 255.0});
}

std::unique_ptr<TPSDictionary> function(int type)
{
    auto f = std::make_unique<TPSDictionary>();
    f->Set("FunctionType", std::make_unique<TPSNumber>(type));
    f->Set("Domain", floats({0.0, 1000.0}));
    return f;
}

// N is the exponent of a type 2 function, so 1 blends the two colours linearly.
std::unique_ptr<TPSDictionary> interpolation(const TSVGStop& from, const TSVGStop& to)
{
    auto f = function(2);
    f->Set("C0", colour(from.paint));
    f->Set("C1", colour(to.paint));
    f->Set("N", std::make_unique<TPSNumber>(1));
    return f;
}

}  // namespace

TPSGradientPattern::TPSGradientPattern(std::string name, const TSVGGradient& gradient)
    : TPSDictionary("Pattern"), m_name(std::move(name))
{
    Set("PatternType", std::make_unique<TPSNumber>(2));
    const auto* linear = dynamic_cast<const TSVGLinearGradient*>(&gradient);
    // The gradient is copied, since SetGeometry reads it again later. Whatever is not linear must
    // be radial, as the static_cast does not check.
    if (linear)
        m_gradient = std::make_unique<TSVGLinearGradient>(*linear);
    else
        m_gradient = std::make_unique<TSVGRadialGradient>(static_cast<const TSVGRadialGradient&>(gradient));
    auto shading = std::make_unique<TPSDictionary>();
    shading->Set("ShadingType", std::make_unique<TPSNumber>(linear ? 2 : 3));
    shading->Set("ColorSpace", std::make_unique<TPSName>("DeviceRGB"));
    auto extend = std::make_unique<TPSArray>();
    extend->Add(std::make_unique<TPSBool>(true));
    extend->Add(std::make_unique<TPSBool>(true));
    shading->Set("Extend", std::move(extend));
    const std::vector<TSVGStop>& stops = m_gradient->stops;
    if (stops.size() == 2) {
        shading->Set("Function", interpolation(stops[0], stops[1]));
    } else {
        // Three or more stops need a type 3 function that joins one interpolation per neighbouring
        // pair. Stops at 0, 0.25 and 1 give two functions, Bounds of 0.25 and Encode 0 1 0 1,
        // which maps each part back onto 0 to 1.
        auto stitching = function(3);
        auto functions = std::make_unique<TPSArray>();
        auto bounds = std::make_unique<TPSArray>();
        auto encode = std::make_unique<TPSArray>();
        const size_t last = stops.size() - 1;
        for (size_t i = 0; i < last; ++i) {
            functions->Add(interpolation(stops[i], stops[i + 1]));
            encode->Add(std::make_unique<TPSNumber>(0));
            encode->Add(std::make_unique<TPSNumber>(1));
            // Only inner stops are bounds: a type 3 function takes one bound fewer than it has
            // functions.
            if (i + 1 < last)
                bounds->Add(std::make_unique<TPSFloat>(clamp_thousandths(stops[i + 1].offset * 1000)));
        }
        stitching->Set("Functions", std::move(functions));
        stitching->Set("Bounds", std::move(bounds));
        stitching->Set("Encode", std::move(encode));
        shading->Set("Function", std::move(stitching));
    }
    // The pointer must be taken before the move empties shading. SetGeometry adds Coords through
    // it, so the dictionary has to keep this object.
    m_shading = shading.get();
    Set("Shading", std::move(shading));
}

TPSGradientPattern::~TPSGradientPattern() = default;

bool TPSGradientPattern::UserSpace() const { return m_gradient->units == TSVGGradient::unitsUserSpace; }

void TPSGradientPattern::SetGeometry(int minX, int minY, int maxX, int maxY, int pageHeight, const TAffineMatrix& m)
{
    const auto* linear = dynamic_cast<const TSVGLinearGradient*>(m_gradient.get());
    const auto* radial = dynamic_cast<const TSVGRadialGradient*>(m_gradient.get());
    if (UserSpace()) {
        // The points below are already converted to page coordinates, so the pattern matrix stays
        // the identity and the box arguments go unused.
        Set("Matrix", std::make_unique<TPSArray>(1, 0, 0, 1, 0, 0));
        const double h = pageHeight;
        if (linear) {
            double x1 = linear->x1, y1 = linear->y1, x2 = linear->x2, y2 = linear->y2;
            m.TransformPoint(x1, y1);
            m.TransformPoint(x2, y2);
            // The page height is in thousandths and y is flipped: y 100 on a page of 842000 gives
            // 742000.
            m_shading->Set("Coords", floats({x1 * 1000, h - y1 * 1000, x2 * 1000, h - y2 * 1000}));
        } else if (radial) {
            double fx = radial->fx, fy = radial->fy, cx = radial->cx, cy = radial->cy;
            m.TransformPoint(fx, fy);
            m.TransformPoint(cx, cy);
            // The radius scales with the matrix like the centre moves.
            const double r = radial->r * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            m_shading->Set("Coords", floats({fx * 1000, h - fy * 1000, 0.0, cx * 1000, h - cy * 1000, r * 1000}));
        }
        return;
    }
    // The unit square (y downwards) onto the path's box (PostScript y up).
    Set("Matrix",
        floats({static_cast<double>(maxX) - minX, 0.0, 0.0, static_cast<double>(minY) - maxY, static_cast<double>(minX),
                static_cast<double>(maxY)}));
    if (linear)
        m_shading->Set("Coords", floats({linear->x1 * 1000, linear->y1 * 1000, linear->x2 * 1000, linear->y2 * 1000}));
    else if (radial)
        m_shading->Set("Coords",
                       floats({radial->fx * 1000, radial->fy * 1000, 0.0, radial->cx * 1000, radial->cy * 1000,
                               radial->r * 1000}));
}
