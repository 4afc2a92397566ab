// Paragraph layout of complex scripts: the texts of a paragraph gathered into
// one text, cut into runs (bidirectional level, script, font, locale,
// justification, and the text object each piece came from), each style run
// shaped, the shaped text broken into lines and every line turned into its
// visual runs, which become the line areas of the paragraph.
//
// Paragraphs without complex-script text never come here: each of their
// texts is laid out on its own by the line building.
#ifndef OVL_FORMATTING_PARAGRAPH_H
#define OVL_FORMATTING_PARAGRAPH_H

#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/locid.h>
#include <unicode/ubidi.h>

#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "fonts/shaping.h"
#include "formatting/fostyle.h"

class TPRTArea;
class TPRTDocument;
class TPRTFOObj;
class TPRTFOText;
class TPRTFontInstance;
class TPRTLineArea;
class TParagraphText;

// --- Runs: UTF-16 ranges [start, limit) of the paragraph text ---

class TBaseRun {
public:
    TBaseRun(int32_t s, int32_t l) : start(s), limit(l) {}
    virtual ~TBaseRun() = default;
    int32_t start;
    int32_t limit;
};

class TLevelRun : public TBaseRun {
public:
    TLevelRun(int32_t s, int32_t l, uint8_t v) : TBaseRun(s, l), level(v) {}
    // Odd: right to left.
    uint8_t level;
};

class TScriptRun : public TBaseRun {
public:
    TScriptRun(int32_t s, int32_t l, int32_t code) : TBaseRun(s, l), script(code) {}
    int32_t script;
};

class TFontRun : public TBaseRun {
public:
    TFontRun(int32_t s, int32_t l, TPRTFontInstance* f) : TBaseRun(s, l), font(f) {}
    // Owned by the font registry's cache.
    TPRTFontInstance* font;
};

class TLocaleRun : public TBaseRun {
public:
    TLocaleRun(int32_t s, int32_t l, const icu::Locale& loc) : TBaseRun(s, l), locale(loc) {}
    icu::Locale locale;
};

// Kinds of justify runs.
enum TJustifyKind { justifyWhole = 0, justifySpace = 1, justifyWord = 2 };

class TJustifyRun : public TBaseRun {
public:
    TJustifyRun(int32_t s, int32_t l, int32_t k) : TBaseRun(s, l), kind(k) {}
    int32_t kind;
};

class TTextRun : public TBaseRun {
public:
    TTextRun(int32_t s, int32_t l, TParagraphText* o, const TPRTFontRecord& f, TPRTFOText* obj)
        : TBaseRun(s, l), owner(o), font(f), object(obj)
    {
    }
    TParagraphText* owner;
    TPRTFontRecord font;
    // The text object the run came from (held by its parent object).
    TPRTFOText* object;
};

// A run of one value in each of the six lists: the index of its run there.
class TStyleRun : public TBaseRun {
public:
    TStyleRun(int32_t s, int32_t l) : TBaseRun(s, l) {}
    int32_t level = 0;
    int32_t text = 0;
    int32_t script = 0;
    int32_t font = 0;
    int32_t locale = 0;
    int32_t justify = 0;
};

template <class R>
using TRunList = std::vector<std::unique_ptr<R>>;

// --- Lines ---

// The most characters of context a visual run carries on either side.
constexpr int32_t kMaxContextLength = 32;

// One run of a line in visual order: glyphs of one style run and one
// direction. Positions are points with x from the line's start; there is one
// more position than glyphs (the pen where the run ends).
struct TVisualRun {
    TPRTFontInstance* font = nullptr;
    bool rightToLeft = false;
    TPRTFontRecord fontRecord;
    uwstring text;
    // The text before and after the run within its bidirectional run (at
    // most kMaxContextLength characters of each): the context the drivers
    // shape with.
    uwstring textBefore;
    uwstring textAfter;
    std::vector<uint16_t> glyphs;
    std::vector<TGlyphPosition> positions;
    // Per glyph, relative to the run's first character.
    std::vector<int32_t> charIndices;
    // The pen where the run starts (its first glyph may stand off it).
    float penStart = 0.0f;
    // The run's range in the paragraph text.
    int32_t start = 0;
    int32_t limit = 0;

    int32_t GlyphCount() const { return static_cast<int32_t>(glyphs.size()); }
};

struct TLayoutLine {
    int32_t start = 0;
    int32_t limit = 0;
    std::vector<TVisualRun> runs;
};

// --- The paragraph layout ---

class TParagraphLayout {
public:
    // Builds the runs, shapes every style run and fills the paragraph's glyph
    // arrays. status: 0, else the ICU-style value of the first failure
    // (7 missing memory), after which the layout yields no lines.
    TParagraphLayout(const uwstring& text, const TRunList<TTextRun>& textRuns, const TRunList<TScriptRun>& scriptRuns,
                     const TPRTParagraphSettings& settings, int& status);
    TParagraphLayout(const TParagraphLayout&) = delete;
    TParagraphLayout& operator=(const TParagraphLayout&) = delete;
    virtual ~TParagraphLayout();

    // The next line for a width in points (0 or less: the rest of the text);
    // null when the text is used up. The line passes to the caller.
    std::unique_ptr<TLayoutLine> NextLine(float width);

    // Paragraph metrics over the font runs (millipoints).
    virtual int32_t GetAscent();
    virtual int32_t GetDescent();
    virtual int32_t GetLeading();

    // What the layout was built from, for the line areas and the tests.
    const TRunList<TLevelRun>& LevelRuns() const { return m_levelRuns; }
    const TRunList<TFontRun>& FontRuns() const { return m_fontRuns; }
    const TRunList<TJustifyRun>& JustifyRuns() const { return m_justifyRuns; }
    const TRunList<TStyleRun>& StyleRuns() const { return m_styleRuns; }
    int32_t GlyphTotal() const { return static_cast<int32_t>(m_advances.size()); }
    // Paragraph glyph order (logical): advances and character indices.
    const std::vector<float>& Advances() const { return m_advances; }
    const std::vector<int32_t>& CharIndices() const { return m_charIndices; }

private:
    // One style run shaped.
    struct TShapingRecord {
        TPRTFontInstance* font = nullptr;
        TPRTFontRecord fontRecord;
        bool rightToLeft = false;
        int32_t start = 0;
        int32_t limit = 0;
        int32_t firstGlyph = 0;
        TShapedGlyphs shaped;
    };

    void BuildJustifyRuns();
    int BuildLevelRuns();
    void BuildFontRuns();
    void BuildStyleRuns();
    int Shape();
    void FillCharacterMaps();
    void ComputeMetrics();
    // The last break opportunity at or before the first character from
    // offset on that is not white space or a control; end when there is
    // none before end.
    int32_t NextBreak(int32_t offset, int32_t end);
    // The end of the bidirectional paragraph (text up to and including a
    // paragraph separator) that holds the offset.
    int32_t BidiParagraphEnd(int32_t offset);
    std::unique_ptr<TLayoutLine> MakeLine(int32_t start, int32_t limit);
    void AppendVisualRun(TLayoutLine& line, int32_t styleRun, int32_t pieceStart, int32_t pieceLimit,
                         int32_t contextStart, int32_t contextLimit);
    int32_t StyleRunAt(int32_t offset) const;

    uwstring m_text;
    int32_t m_length = 0;
    TPRTParagraphSettings m_settings;
    icu::Locale m_locale;
    TRunList<TTextRun> m_textRuns;
    TRunList<TScriptRun> m_scriptRuns;
    TRunList<TFontRun> m_fontRuns;
    TRunList<TLevelRun> m_levelRuns;
    TRunList<TLocaleRun> m_localeRuns;
    TRunList<TJustifyRun> m_justifyRuns;
    UBiDi* m_bidi = nullptr;
    UBiDi* m_lineBidi = nullptr;
    TRunList<TStyleRun> m_styleRuns;
    std::vector<TShapingRecord> m_records;
    std::vector<float> m_advances;
    std::vector<int32_t> m_charIndices;
    std::vector<int32_t> m_charToFirstGlyph;
    std::vector<int32_t> m_charToLastGlyph;
    bool m_failed = false;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_leading = 0;
    // The line break opportunities of the text (made on first need).
    std::vector<int32_t> m_breaks;
    bool m_breaksFound = false;
    // The last stretch of white space NextBreak walked over.
    int32_t m_skipFrom = -1;
    int32_t m_skipTo = -1;
    // Limits of the bidirectional paragraphs of the text (made on first need).
    std::vector<int32_t> m_paragraphLimits;
    int32_t m_lineStart = 0;
    // The pen inside the line being made (points).
    float m_penX = 0.0f;
    float m_penY = 0.0f;
    int32_t m_lineCount = 0;
};

// --- The gathered text of a paragraph ---

class TParagraphText {
public:
    // The longest gathered text the paragraph layout takes (UTF-16 units);
    // longer ones are laid out text by text.
    static constexpr int32_t kMaxLength = kMaxShapedLength;

    explicit TParagraphText(TPRTFOObj* paragraphObject);
    TParagraphText(const TParagraphText&) = delete;
    TParagraphText& operator=(const TParagraphText&) = delete;
    ~TParagraphText();

    void AppendText(TPRTFOText* textObject);
    // Whether a script run of the text is a complex script.
    bool NeedsComplexLayout();
    // Lays the text out into line areas of the paragraph area.
    void LayoutLines(TPRTArea* paragraphArea);
    // Lays out every text object on its own (the ordinary line building).
    void LayoutEach(TPRTArea* paragraphArea);

    const uwstring& Text() const { return m_text; }
    const TRunList<TTextRun>& TextRuns() const { return m_textRuns; }
    const TRunList<TScriptRun>& ScriptRuns();
    const TPRTParagraphSettings& Settings() const { return m_settings; }

private:
    void BuildScriptRuns();

    TPRTDocument* m_document = nullptr;
    TPRTParagraphSettings m_settings;
    uwstring m_text;
    TRunList<TTextRun> m_textRuns;
    TRunList<TScriptRun> m_scriptRuns;
    bool m_scriptRunsBuilt = false;
    bool m_tooLong = false;
};

// A line area of the paragraph area filled from a layout line (first line:
// first indent); it ends with a break, so that a following text opens a
// new line.
TPRTLineArea* make_layout_line_area(TPRTArea* paragraphArea, TPRTDocument* document, const TLayoutLine& line,
                                    bool firstLine);
// Places each visual run of the layout line on the line area as one shaped run.
void fill_line_from_layout_line(TPRTLineArea* lineArea, const TLayoutLine& line);

// Lays out the run of texts of container that starts at index (null children
// are passed over; a non-text child or a text that is one line feed ends the
// run): through the paragraph layout when the gathered text needs shaping,
// else text by text. Returns the index after the run.
int layout_paragraph_texts(TPRTFOObj* container, int index, TPRTArea* paragraphArea);

#endif
