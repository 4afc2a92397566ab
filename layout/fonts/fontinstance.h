// A registry font at one size, as the text shaping uses it. The font
// registry caches one per font and size. The shaping code builds on this
// class; it holds nothing but its font and size so far.
#ifndef OVL_FONTS_FONTINSTANCE_H
#define OVL_FONTS_FONTINSTANCE_H

class TPRT_BaseFont;

class TPRTFontInstance {
public:
    // status is 0 on success.
    TPRTFontInstance(TPRT_BaseFont* font, float size, int& status);
    TPRTFontInstance(const TPRTFontInstance&) = delete;
    TPRTFontInstance& operator=(const TPRTFontInstance&) = delete;
    virtual ~TPRTFontInstance() = default;

    TPRT_BaseFont* GetFont() const { return m_font; }
    float GetSize() const { return m_size; }

private:
    TPRT_BaseFont* m_font;
    float m_size;
};

#endif
