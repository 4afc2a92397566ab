/*
 * Holds the parts of the driver interface that depend on no output format: noting refused
 * pictures, building corner rectangles and keeping the one shared pointer to the image services.
 */
#include "drivers/outputdriver.h"

#include <climits>

#include "core/errorreport.h"
#include "core/strutil.h"

namespace {

TDriverImageServices* g_imageServices = nullptr;

int32_t saturate(int64_t value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void TPRTOutputDriver::RefuseImage(const std::string& key, const std::string& reason)
{
    m_imageErrors.push_back(to_upper(key) + ": " + reason);
    report_document_error(m_document, kErrorImageRefused, "Picture refused: " + key + ": " + reason);
}

TPRTRect rect_from_size(int x, int y, int width, int height)
{
    TPRTRect r;
    r.left = x;
    r.top = y;
    // Widened before adding: x 2147483000 plus width 1000 is 2147484000, which becomes 2147483647
    // instead of overflowing int.
    r.right = saturate(static_cast<int64_t>(x) + width);
    r.bottom = saturate(static_cast<int64_t>(y) + height);
    return r;
}

void set_driver_image_services(TDriverImageServices* services) { g_imageServices = services; }

TDriverImageServices* driver_image_services() { return g_imageServices; }
