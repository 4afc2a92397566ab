// Shading patterns of gradient fills: the pattern with its axial or radial
// shading and the colour functions over the gradient's stops, and how a
// pattern is fitted to the path that it fills.
#include <cmath>
#include <cstdint>

#include "core/affinematrix.h"
#include "drivers/pdf/pdfobjects.h"
#include "drivers/svgtypes.h"

namespace {

// The argument is already multiplied by 1000, so 1.0 is passed as 1000. There is no range check
// here; values that come from a gradient go through clamp_thousandths first.
std::unique_ptr<TPDFFloat> fixed(double thousandths) { return std::make_unique<TPDFFloat>(thousandths); }

// A value in thousandths that fits the 32 bits of a PDF real.
double clamp_thousandths(double value)
{
    // Only NaN differs from itself. Without this test fmin would drop the NaN and return its other
    // operand, so the result would be the upper limit instead of 0.
    if (!(value == value))
        return 0.0;
    // Infinities and oversized values end at the nearest limit, which keeps the later conversion
    // to an integer in range.
    return std::fmax(-2147483647.0, std::fmin(2147483647.0, value));
}

std::unique_ptr<TPDFArray> fixed_array(std::initializer_list<double> thousandths)
{
    auto array = std::make_unique<TPDFArray>();
    for (double value : thousandths)
        array->Add(fixed(clamp_thousandths(value)));
    return array;
}

// The exponential function from one stop's colour to the next one's.
std::unique_ptr<TPDFFunction> interpolation(const TSVGStop& from, const TSVGStop& to)
{
    // Type 2 is PDF's exponential interpolation: C0 is the colour at input 0 and C1 the colour at
    // input 1.
    auto function = std::make_unique<TPDFFunction>(2);
    function->Set("C0", pdf_color_array(from.paint));
    function->Set("C1", pdf_color_array(to.paint));
    // An exponent of 1 makes the blend linear: halfway from black to white gives 0.5 in each
    // component.
    function->Set("N", std::make_unique<TPDFNumber>(1));
    return function;
}

}  // namespace

// The paint is a kind letter followed by raw colour bytes: 'R' with three, 'G' with one that
// serves all three components. An empty, too short or differently marked paint gives black.
std::unique_ptr<TPDFArray> pdf_color_array(const std::string& paint)
{
    uint8_t rgb[3] = {0, 0, 0};
    if (paint.size() >= 4 && paint[0] == 'R') {
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<uint8_t>(paint[1 + i]);
    } else if (paint.size() >= 2 && paint[0] == 'G') {
        rgb[0] = rgb[1] = rgb[2] = static_cast<uint8_t>(paint[1]);
    }
    auto array = std::make_unique<TPDFArray>();
    // Bytes 0 to 255 become 0 to 1000 thousandths; 51, for example, becomes 200, which is 0.2.
    for (uint8_t component : rgb)
        array->Add(fixed(component * 1000.0 / 255.0));
    return array;
}

TPDFFunction::TPDFFunction(int functionType)
{
    Set("FunctionType", std::make_unique<TPDFNumber>(functionType));
    // The domain is 0 to 1, given in thousandths. Every function built here, stitched or simple,
    // takes the same input range.
    Set("Domain", fixed_array({0.0, 1000.0}));
}

TPDFShading::TPDFShading(TPDFDocumentBase* document, int shadingType) : m_document(document)
{
    Set("ShadingType", std::make_unique<TPDFNumber>(shadingType));
}

TPDFShading::~TPDFShading() = default;

void TPDFShading::SetGradient(std::unique_ptr<TSVGGradient> gradient) { m_gradient = std::move(gradient); }

// Multiplies the gradient's own values by 1000 without any matrix or page flip. A radial shading
// runs from a circle of radius 0 at the focal point to the full circle around the centre. Without
// a gradient both casts give null and nothing is set.
void TPDFShading::SetInitialCoords()
{
    if (const auto* linear = dynamic_cast<const TSVGLinearGradient*>(m_gradient.get())) {
        Set("Coords", fixed_array({linear->x1 * 1000, linear->y1 * 1000, linear->x2 * 1000, linear->y2 * 1000}));
    } else if (const auto* radial = dynamic_cast<const TSVGRadialGradient*>(m_gradient.get())) {
        Set("Coords",
            fixed_array(
                {radial->fx * 1000, radial->fy * 1000, 0.0, radial->cx * 1000, radial->cy * 1000, radial->r * 1000}));
    }
}

void TPDFShading::SetCoords(TPDFPattern* pattern, int minX, int minY, int maxX, int maxY, int pageHeight,
                            const TAffineMatrix& m)
{
    if (!m_gradient)
        return;
    const auto* linear = dynamic_cast<const TSVGLinearGradient*>(m_gradient.get());
    const auto* radial = dynamic_cast<const TSVGRadialGradient*>(m_gradient.get());
    if (m_gradient->units == TSVGGradient::unitsUserSpace) {
        pattern->Set("Matrix", fixed_array({1000.0, 0.0, 0.0, 1000.0, 0.0, 0.0}));
        // The page height is in thousandths and the gradient's values are in points, so y is
        // scaled before it is subtracted: on a page 842000 high, a transformed y of 100 becomes
        // 742000.
        const double h = pageHeight;
        if (linear) {
            double x1 = linear->x1, y1 = linear->y1, x2 = linear->x2, y2 = linear->y2;
            m.TransformPoint(x1, y1);
            m.TransformPoint(x2, y2);
            Set("Coords", fixed_array({x1 * 1000, h - y1 * 1000, x2 * 1000, h - y2 * 1000}));
        } else if (radial) {
            double fx = radial->fx, fy = radial->fy, cx = radial->cx, cy = radial->cy;
            m.TransformPoint(fx, fy);
            m.TransformPoint(cx, cy);
            // The circle grows with the matrix as its centre moves with it;
            // a matrix that scales unevenly gives the mean of both scales.
            const double radius = radial->r * std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
            Set("Coords", fixed_array({fx * 1000, h - fy * 1000, 0.0, cx * 1000, h - cy * 1000, radius * 1000}));
        }
        return;
    }
    // The unit square of the gradient onto the box, (0, 0) at its top-left.
    const double width = static_cast<double>(maxX) - minX;
    // Negative on purpose, since y grows upwards on the page and downwards in the gradient. For a
    // box from (100000, 500000) to (300000, 600000) the matrix gets width 200000, height -100000
    // and origin (100000, 600000), so the gradient's y = 1 lands on 500000, the bottom edge.
    const double height = static_cast<double>(minY) - maxY;
    pattern->Set("Matrix",
                 fixed_array({width, 0.0, 0.0, height, static_cast<double>(minX), static_cast<double>(maxY)}));
    // The coordinates stay in the unit square because the pattern matrix does the fitting. The
    // matrix m is not applied here; the box alone decides the placement.
    SetInitialCoords();
}

TPDFPattern::TPDFPattern(TPDFDocumentBase* document, std::string resourceName, int patternType,
                         const TSVGGradient& gradient)
    : TPDFDictionary("Pattern"), m_resourceName(std::move(resourceName)), m_document(document)
{
    // The concrete gradient class selects the shading: 2 is axial, 3 is radial. A gradient of
    // another class gets no shading.
    Set("PatternType", std::make_unique<TPDFNumber>(patternType));
    if (dynamic_cast<const TSVGLinearGradient*>(&gradient))
        BuildShading(2, gradient);
    else if (dynamic_cast<const TSVGRadialGradient*>(&gradient))
        BuildShading(3, gradient);
}

void TPDFPattern::BuildShading(int shadingType, const TSVGGradient& gradient)
{
    // At least two stops are needed to have a colour interval; with fewer, the pattern gets no
    // shading.
    if (gradient.stops.size() < 2 || !m_document)
        return;
    auto shading = std::make_unique<TPDFShading>(m_document, shadingType);
    // The static casts rely on the constructor having matched the type number to the gradient's
    // class. The gradient is copied, so the shading can still compute coordinates in Place after
    // the caller's gradient is gone.
    if (shadingType == 2)
        shading->SetGradient(std::make_unique<TSVGLinearGradient>(static_cast<const TSVGLinearGradient&>(gradient)));
    else
        shading->SetGradient(std::make_unique<TSVGRadialGradient>(static_cast<const TSVGRadialGradient&>(gradient)));
    const std::vector<TSVGStop>& stops = shading->Gradient()->stops;
    shading->Set("ColorSpace", std::make_unique<TPDFName>("DeviceRGB"));
    // Both ends extend, so the areas before the start and beyond the end of the gradient are
    // painted with the end colours.
    auto extend = std::make_unique<TPDFArray>();
    extend->Add(std::make_unique<TPDFBool>(true));
    extend->Add(std::make_unique<TPDFBool>(true));
    shading->Set("Extend", std::move(extend));
    if (stops.size() == 2) {
        shading->Set("Function",
                     std::make_unique<TPDFRef>(m_document, interpolation(stops[0], stops[1]).release(), true));
    } else {
        auto stitching = std::make_unique<TPDFFunction>(3);
        auto functions = std::make_unique<TPDFArray>();
        auto bounds = std::make_unique<TPDFArray>();
        auto encode = std::make_unique<TPDFArray>();
        // Plain pointers are taken before the arrays move into the stitching function, because the
        // loop below still fills them when the unique_ptrs are already empty.
        TPDFArray* functionList = functions.get();
        TPDFArray* boundList = bounds.get();
        TPDFArray* encodeList = encode.get();
        stitching->Set("Functions", std::move(functions));
        stitching->Set("Bounds", std::move(bounds));
        stitching->Set("Encode", std::move(encode));
        shading->Set("Function", std::make_unique<TPDFRef>(m_document, stitching.release(), true));
        const size_t last = stops.size() - 1;
        // There is one function per pair of neighbouring stops. Stops at 0, 0.3 and 1 give two
        // functions, the single bound 0.300 and the encoding 0 1 0 1.
        for (size_t i = 0; i < last; ++i) {
            functionList->Add(
                std::make_unique<TPDFRef>(m_document, interpolation(stops[i], stops[i + 1]).release(), true));
            // Each pair 0 1 stretches its part of the domain over the full input range of that
            // part's function.
            encodeList->Add(std::make_unique<TPDFNumber>(0));
            encodeList->Add(std::make_unique<TPDFNumber>(1));
            if (i + 1 < last)
                boundList->Add(fixed(clamp_thousandths(stops[i + 1].offset * 1000)));
        }
    }
    // A pattern that no path places still needs its coordinates to be a
    // valid shading: the gradient's own values serve until then.
    shading->SetInitialCoords();
    // Remembered before ownership moves on below; SetCoords later changes the shading through this
    // pointer.
    m_shading = shading.get();
    if (shadingType == 2)
        Set("Shading", std::move(shading));
    else
        Set("Shading", std::make_unique<TPDFRef>(m_document, shading.release(), true));
}

void TPDFPattern::Place(int minX, int minY, int maxX, int maxY, int pageHeight, const TAffineMatrix& matrix)
{
    // An inverted box is ignored and the coordinates set before remain. A box of one point or of a
    // single line still passes.
    if (!m_shading || minX > maxX || minY > maxY)
        return;
    m_shading->SetCoords(this, minX, minY, maxX, maxY, pageHeight, matrix);
}
