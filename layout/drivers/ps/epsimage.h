// An EPS picture of the PostScript driver: the PostScript program of the
// file (the PostScript section of a DOS-binary EPS file) and its bounding
// box. A file without a usable box (none, or of zero width or height) has
// no data: it cannot be scaled onto the rectangle it is drawn in.
#ifndef OVL_DRIVERS_PS_EPSIMAGE_H
#define OVL_DRIVERS_PS_EPSIMAGE_H

#include <string>
#include <string_view>

#include "drivers/drvimage.h"

class TEPSImage : public TDRV_Image {
public:
    explicit TEPSImage(std::string_view bytes);

    int GetWidth() const override { return m_urx - m_llx; }
    int GetHeight() const override { return m_ury - m_lly; }
    int GetColorKind() const override { return 1; }
    bool IsInverted() const override { return false; }
    int GetBitsPerComponent() const override { return 8; }
    bool GetData(std::string& data) override;

    bool HasData() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const std::string& Program() const { return m_program; }
    int Llx() const { return m_llx; }
    int Lly() const { return m_lly; }
    int BoxWidth() const { return m_urx - m_llx; }
    int BoxHeight() const { return m_ury - m_lly; }

private:
    std::string m_program;
    int m_llx = 0, m_lly = 0, m_urx = 0, m_ury = 0;
    bool m_ok = false;
    std::string m_error;
};

#endif
