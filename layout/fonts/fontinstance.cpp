#include "fonts/fontinstance.h"

TPRTFontInstance::TPRTFontInstance(TPRT_BaseFont* font, float size, int& status) : m_font(font), m_size(size)
{
    status = font ? 0 : 1;
}
