#include "formatting/paragraph.h"

#include <algorithm>
#include <climits>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include "fonts/basefont.h"
#include "fonts/fontinstance.h"
#include "fonts/fontregistry.h"
#include "formatting/area.h"
#include "formatting/areadoc.h"
#include "formatting/folayout.h"
#include "formatting/foobj.h"

namespace {

template <class R>
void copy_runs(const TRunList<R>& from, TRunList<R>& to)
{
    to.clear();
    to.reserve(from.size());
    for (const auto& run : from)
        if (run)
            to.push_back(std::make_unique<R>(*run));
}

// Whether the runs cover [0, length) one after the other without gaps.
template <class R>
bool covers_text(const TRunList<R>& runs, int32_t length)
{
    int32_t at = 0;
    for (const auto& run : runs) {
        if (run->start != at || run->limit < run->start)
            return false;
        at = run->limit;
    }
    return at == length;
}

bool is_odd(uint8_t level) { return (level & 1) != 0; }

// The font that shows a character: the font itself when it has it, else the
// first of its fallback fonts that has it, else the font itself.
TPRT_BaseFont* fallback_font_for(TPRT_BaseFont* font, UChar32 c)
{
    if (font == nullptr || font->HasChar(c))
        return font;
    for (TPRT_BaseFont* fallback : font->GetFallbackFonts())
        if (fallback != nullptr && fallback->HasChar(c))
            return fallback;
    return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

TParagraphLayout::TParagraphLayout(const uwstring& text, const TRunList<TTextRun>& textRuns,
                                   const TRunList<TScriptRun>& scriptRuns, const TPRTParagraphSettings& settings,
                                   int& status)
    : m_text(text), m_length(text.length()), m_settings(settings), m_locale(current_layout_locale())
{
    status = kShapeOk;
    copy_runs(textRuns, m_textRuns);
    copy_runs(scriptRuns, m_scriptRuns);
    if (m_length == 0)
        return;
    auto fail = [&](int code) {
        status = code;
        m_failed = true;
    };
    if (m_length > kMaxShapedLength) {
        fail(kShapeTooLong);
        return;
    }
    if (!covers_text(m_textRuns, m_length) || !covers_text(m_scriptRuns, m_length)) {
        fail(kShapeBadArgument);
        return;
    }

    BuildJustifyRuns();
    if (const int result = BuildLevelRuns(); result != kShapeOk) {
        fail(result);
        return;
    }
    BuildFontRuns();
    m_localeRuns.push_back(std::make_unique<TLocaleRun>(0, m_length, m_locale));
    BuildStyleRuns();
    if (const int result = Shape(); result != kShapeOk) {
        fail(result);
        return;
    }
    FillCharacterMaps();
}

TParagraphLayout::~TParagraphLayout()
{
    if (m_lineBidi != nullptr)
        ubidi_close(m_lineBidi);
    if (m_bidi != nullptr)
        ubidi_close(m_bidi);
}

void TParagraphLayout::BuildJustifyRuns()
{
    if (m_settings.alignment != 3) {
        m_justifyRuns.push_back(std::make_unique<TJustifyRun>(0, m_length, justifyWhole));
        return;
    }
    // Every space becomes a run of its own, so that it is shaped alone and
    // the line can widen it.
    for (const auto& run : m_textRuns) {
        int32_t wordStart = run->start;
        for (int32_t i = run->start; i < run->limit; ++i) {
            if (m_text.charAt(i) != u' ')
                continue;
            if (i > wordStart)
                m_justifyRuns.push_back(std::make_unique<TJustifyRun>(wordStart, i, justifyWord));
            m_justifyRuns.push_back(std::make_unique<TJustifyRun>(i, i + 1, justifySpace));
            wordStart = i + 1;
        }
        if (run->limit > wordStart)
            m_justifyRuns.push_back(std::make_unique<TJustifyRun>(wordStart, run->limit, justifyWord));
    }
}

int TParagraphLayout::BuildLevelRuns()
{
    UErrorCode status = U_ZERO_ERROR;
    m_bidi = ubidi_openSized(m_length, 0, &status);
    if (U_FAILURE(status) || m_bidi == nullptr)
        return U_FAILURE(status) ? static_cast<int>(status) : kShapeNoMemory;
    // The bidi object keeps a pointer to the text: m_text never changes.
    ubidi_setPara(m_bidi, m_text.getBuffer(), m_length, m_settings.direction != 0 ? 1 : 0, nullptr, &status);
    if (U_FAILURE(status))
        return static_cast<int>(status);
    // The logical runs from the level of every character: asking the bidi
    // object run by run (ubidi_getLogicalRun) searches its runs from the
    // start each time, which a long paragraph of many runs cannot afford.
    const UBiDiLevel* levels = ubidi_getLevels(m_bidi, &status);
    if (U_FAILURE(status) || levels == nullptr)
        return U_FAILURE(status) ? static_cast<int>(status) : kShapeNoMemory;
    int32_t at = 0;
    while (at < m_length) {
        int32_t limit = at + 1;
        while (limit < m_length && levels[limit] == levels[at])
            ++limit;
        m_levelRuns.push_back(std::make_unique<TLevelRun>(at, limit, levels[at]));
        at = limit;
    }
    return kShapeOk;
}

void TParagraphLayout::BuildFontRuns()
{
    TPRTFontInfo& registry = font_registry();
    for (const auto& run : m_textRuns) {
        if (run->limit <= run->start)
            continue;
        TPRT_BaseFont* font = registry.FindFont(run->font.family, run->font.weight, run->font.italic != 0);
        const auto size = static_cast<float>(run->font.size);
        // Each stretch of characters shown by one font of the font's
        // fallback list (the font itself first) is a font run.
        int32_t stretch = run->start;
        TPRT_BaseFont* stretchFont = nullptr;
        for (int32_t i = run->start; i <= run->limit;) {
            TPRT_BaseFont* used = nullptr;
            int32_t next = i + 1;
            if (i < run->limit) {
                const UChar32 c = m_text.char32At(i);
                next = std::min(run->limit, i + static_cast<int32_t>(U16_LENGTH(c)));
                used = fallback_font_for(font, c);
            }
            if (i == run->start) {
                stretchFont = used;
            } else if (i == run->limit || used != stretchFont) {
                m_fontRuns.push_back(
                    std::make_unique<TFontRun>(stretch, i, registry.GetFontInstance(stretchFont, size)));
                stretch = i;
                stretchFont = used;
            }
            i = next;
        }
    }
}

void TParagraphLayout::BuildStyleRuns()
{
    // The six lists in the order of a style run's indexes.
    struct TCursor {
        const std::vector<int32_t>* limits;
        size_t at = 0;
    };
    auto limits_of = [](const auto& runs) {
        std::vector<int32_t> limits;
        limits.reserve(runs.size());
        for (const auto& run : runs)
            limits.push_back(run->limit);
        return limits;
    };
    const std::vector<int32_t> lists[6] = {limits_of(m_levelRuns), limits_of(m_textRuns),   limits_of(m_scriptRuns),
                                           limits_of(m_fontRuns),  limits_of(m_localeRuns), limits_of(m_justifyRuns)};
    size_t at[6] = {};
    int32_t start = 0;
    while (start < m_length) {
        int32_t limit = INT32_MAX;
        for (int k = 0; k < 6; ++k) {
            // Runs that end here (and empty ones) give way to the next.
            while (at[k] < lists[k].size() && lists[k][at[k]] <= start)
                ++at[k];
            if (at[k] >= lists[k].size())
                return;
            limit = std::min(limit, lists[k][at[k]]);
        }
        auto run = std::make_unique<TStyleRun>(start, limit);
        run->level = static_cast<int32_t>(at[0]);
        run->text = static_cast<int32_t>(at[1]);
        run->script = static_cast<int32_t>(at[2]);
        run->font = static_cast<int32_t>(at[3]);
        run->locale = static_cast<int32_t>(at[4]);
        run->justify = static_cast<int32_t>(at[5]);
        m_styleRuns.push_back(std::move(run));
        start = limit;
    }
}

int TParagraphLayout::Shape()
{
    m_records.resize(m_styleRuns.size());
    int64_t total = 0;
    for (size_t s = 0; s < m_styleRuns.size(); ++s) {
        const TStyleRun& run = *m_styleRuns[s];
        TShapingRecord& record = m_records[s];
        record.font = m_fontRuns[static_cast<size_t>(run.font)]->font;
        record.fontRecord = m_textRuns[static_cast<size_t>(run.text)]->font;
        record.rightToLeft = is_odd(m_levelRuns[static_cast<size_t>(run.level)]->level);
        record.start = run.start;
        record.limit = run.limit;
        record.firstGlyph = static_cast<int32_t>(total);
        const int status = shape_text(m_text, run.start, run.limit - run.start, record.font,
                                      m_scriptRuns[static_cast<size_t>(run.script)]->script,
                                      m_localeRuns[static_cast<size_t>(run.locale)]->locale, record.rightToLeft,
                                      record.shaped);
        if (status != kShapeOk)
            return status;
        total += record.shaped.Count();
        // A shaper that turned text into more glyphs than the arrays can
        // count is refused rather than wrapped.
        if (total > INT32_MAX / 2)
            return kShapeTooLong;
    }

    // The paragraph's glyph order is logical: right-to-left runs are turned.
    m_advances.reserve(static_cast<size_t>(total));
    m_charIndices.reserve(static_cast<size_t>(total) + 1);
    for (const TShapingRecord& record : m_records) {
        const auto& advances = record.shaped.advances;
        const auto& indices = record.shaped.charIndices;
        if (record.rightToLeft) {
            m_advances.insert(m_advances.end(), advances.rbegin(), advances.rend());
            m_charIndices.insert(m_charIndices.end(), indices.rbegin(), indices.rend());
        } else {
            m_advances.insert(m_advances.end(), advances.begin(), advances.end());
            m_charIndices.insert(m_charIndices.end(), indices.begin(), indices.end());
        }
    }
    return kShapeOk;
}

void TParagraphLayout::FillCharacterMaps()
{
    const auto total = static_cast<int32_t>(m_advances.size());
    m_charIndices.push_back(m_length);
    m_charToFirstGlyph.assign(static_cast<size_t>(m_length) + 1, -1);
    m_charToLastGlyph.assign(static_cast<size_t>(m_length) + 1, -1);
    for (int32_t i = total - 1; i >= 0; --i) {
        const int32_t c = m_charIndices[static_cast<size_t>(i)];
        if (c >= 0 && c < m_length)
            m_charToFirstGlyph[static_cast<size_t>(c)] = i;
    }
    m_charToFirstGlyph[static_cast<size_t>(m_length)] = total;
    for (int32_t i = 0; i < total; ++i) {
        const int32_t c = m_charIndices[static_cast<size_t>(i)];
        if (c >= 0 && c < m_length)
            m_charToLastGlyph[static_cast<size_t>(c)] = i;
    }
    m_charToLastGlyph[static_cast<size_t>(m_length)] = total;

    // The shaper gives a glyph cluster the index of its first character
    // only (ligatures, marks on their base): the other characters of the
    // cluster take the glyphs of the character before them in the style run,
    // leading ones those of the first character that has glyphs. A style run
    // without glyphs maps its characters to an empty range at its start.
    for (const TShapingRecord& record : m_records) {
        int32_t first = -1, last = -1;
        for (int32_t c = record.start; c < record.limit; ++c)
            if (m_charToFirstGlyph[static_cast<size_t>(c)] >= 0) {
                first = m_charToFirstGlyph[static_cast<size_t>(c)];
                last = m_charToLastGlyph[static_cast<size_t>(c)];
                break;
            }
        if (first < 0) {
            first = record.firstGlyph;
            last = record.firstGlyph - 1;
        }
        for (int32_t c = record.start; c < record.limit; ++c) {
            auto& f = m_charToFirstGlyph[static_cast<size_t>(c)];
            auto& l = m_charToLastGlyph[static_cast<size_t>(c)];
            if (f < 0) {
                f = first;
                l = last;
            } else {
                first = f;
                last = l;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Metrics

void TParagraphLayout::ComputeMetrics()
{
    if (m_ascent > 0 || m_length == 0)
        return;
    int32_t ascent = 0, descent = 0, descentAndLeading = 0;
    for (const auto& run : m_fontRuns) {
        if (run->font == nullptr)
            continue;
        ascent = std::max(ascent, run->font->getAscent());
        descent = std::max(descent, run->font->getDescent());
        descentAndLeading = std::max(descentAndLeading, run->font->getDescent() + run->font->getLeading());
    }
    m_ascent = ascent;
    m_descent = descent;
    m_leading = descentAndLeading - descent;
}

int32_t TParagraphLayout::GetAscent()
{
    ComputeMetrics();
    return m_ascent;
}

int32_t TParagraphLayout::GetDescent()
{
    ComputeMetrics();
    return m_descent;
}

int32_t TParagraphLayout::GetLeading()
{
    ComputeMetrics();
    return m_leading;
}

// ---------------------------------------------------------------------------
// Lines

int32_t TParagraphLayout::NextBreak(int32_t offset, int32_t end)
{
    int32_t p = std::max(offset, 0);
    int32_t from = p;
    // A stretch of white space walked over before is not walked again
    // (lines cut inside a long word keep asking from within it).
    if (p >= m_skipFrom && p <= m_skipTo) {
        from = m_skipFrom;
        p = m_skipTo;
    }
    while (p < end) {
        const UChar32 c = m_text.char32At(p);
        if (!u_isWhitespace(c) && !u_iscntrl(c))
            break;
        p += U16_LENGTH(c);
    }
    // [from, p) is white space and controls only.
    m_skipFrom = from;
    m_skipTo = p;
    if (p >= end)
        return end;
    if (!m_breaksFound) {
        m_breaksFound = true;
        // The line rules of "th" (dictionary breaks in Thai text) walked once
        // over the paragraph: asking the iterator for the break before each
        // line end makes it search backwards from there every time.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> breaker(icu::BreakIterator::createLineInstance(icu::Locale("th"), status));
        if (U_SUCCESS(status) && breaker) {
            breaker->setText(m_text);
            for (int32_t b = breaker->first(); b != icu::BreakIterator::DONE; b = breaker->next())
                m_breaks.push_back(b);
        }
    }
    // Without line rules the line may end before any character.
    if (m_breaks.empty())
        return p;
    // The last break opportunity at or before p.
    const auto after = std::upper_bound(m_breaks.begin(), m_breaks.end(), p);
    return after == m_breaks.begin() ? 0 : *(after - 1);
}

int32_t TParagraphLayout::BidiParagraphEnd(int32_t offset)
{
    // The bidi object finds a paragraph by walking its list from the start;
    // the limits are taken once and searched here instead.
    if (m_paragraphLimits.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t count = ubidi_countParagraphs(m_bidi);
        for (int32_t i = 0; i < count && U_SUCCESS(status); ++i) {
            int32_t start = 0, limit = 0;
            ubidi_getParagraphByIndex(m_bidi, i, &start, &limit, nullptr, &status);
            if (U_SUCCESS(status))
                m_paragraphLimits.push_back(limit);
        }
        if (m_paragraphLimits.empty() || m_paragraphLimits.back() < m_length)
            m_paragraphLimits.push_back(m_length);
    }
    const auto found = std::upper_bound(m_paragraphLimits.begin(), m_paragraphLimits.end(), offset);
    return found == m_paragraphLimits.end() ? m_length : *found;
}

std::unique_ptr<TLayoutLine> TParagraphLayout::NextLine(float width)
{
    if (m_failed || m_bidi == nullptr || m_styleRuns.empty() || m_lineStart >= m_length)
        return nullptr;
    const int32_t start = m_lineStart;
    // A line never runs past a paragraph separator inside the text: the
    // bidirectional analysis cannot order such a line.
    const int32_t paragraphEnd = BidiParagraphEnd(start);
    int32_t limit = paragraphEnd;
    if (width > 0) {
        float w = width;
        int32_t endMargin = 0;
        if (m_lineCount > 0) {
            w -= static_cast<float>(m_settings.leftIndent) / 1000.0f;
            endMargin = m_settings.rightIndent;
        } else {
            w -= static_cast<float>(m_settings.firstIndent) / 1000.0f;
            endMargin = m_settings.direction != 0 ? m_settings.leftIndent : m_settings.rightIndent;
        }
        const float room = w - static_cast<float>(endMargin) / 1000.0f;
        // The glyphs of this bidirectional paragraph (logical glyph order
        // follows the characters).
        const int32_t total = m_charToFirstGlyph[static_cast<size_t>(paragraphEnd)];
        const int32_t firstGlyph = std::max(0, m_charToFirstGlyph[static_cast<size_t>(start)]);
        int32_t g = firstGlyph;
        float sum = 0.0f;
        while (g < total && sum + m_advances[static_cast<size_t>(g)] <= room) {
            sum += m_advances[static_cast<size_t>(g)];
            ++g;
        }
        // A line takes at least one glyph.
        if (g == firstGlyph)
            ++g;
        if (g < total) {
            limit = NextBreak(m_charIndices[static_cast<size_t>(g)], paragraphEnd);
            if (limit <= start) {
                // A word longer than the line: cut it at the glyph.
                limit = paragraphEnd;
                for (int32_t k = g; k < total; ++k)
                    if (m_charIndices[static_cast<size_t>(k)] > start) {
                        limit = m_charIndices[static_cast<size_t>(k)];
                        break;
                    }
            }
        }
    }
    limit = std::min(std::max(limit, start + 1), paragraphEnd);
    m_lineStart = limit;
    return MakeLine(start, limit);
}

int32_t TParagraphLayout::StyleRunAt(int32_t offset) const
{
    auto it = std::upper_bound(m_styleRuns.begin(), m_styleRuns.end(), offset,
                               [](int32_t value, const std::unique_ptr<TStyleRun>& run) { return value < run->start; });
    if (it == m_styleRuns.begin())
        return 0;
    return static_cast<int32_t>(it - m_styleRuns.begin()) - 1;
}

std::unique_ptr<TLayoutLine> TParagraphLayout::MakeLine(int32_t start, int32_t limit)
{
    auto line = std::make_unique<TLayoutLine>();
    line->start = start;
    line->limit = limit;
    m_penX = 0.0f;
    m_penY = 0.0f;
    UErrorCode status = U_ZERO_ERROR;
    if (m_lineBidi == nullptr)
        m_lineBidi = ubidi_open();
    if (m_lineBidi != nullptr)
        ubidi_setLine(m_bidi, start, limit, m_lineBidi, &status);
    const int32_t count = m_lineBidi != nullptr && U_SUCCESS(status) ? ubidi_countRuns(m_lineBidi, &status) : 0;
    if (m_lineBidi == nullptr || U_FAILURE(status) || count <= 0) {
        // No visual order to be had: the style runs in logical order.
        for (int32_t s = StyleRunAt(start); s < static_cast<int32_t>(m_styleRuns.size()); ++s) {
            const TStyleRun& run = *m_styleRuns[static_cast<size_t>(s)];
            if (run.start >= limit)
                break;
            AppendVisualRun(*line, s, std::max(start, run.start), std::min(limit, run.limit), start, limit);
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            int32_t logicalStart = 0, length = 0;
            const UBiDiDirection direction = ubidi_getVisualRun(m_lineBidi, i, &logicalStart, &length);
            const int32_t runStart = start + logicalStart;
            const int32_t runLimit = runStart + length;
            if (length <= 0)
                continue;
            const int32_t first = StyleRunAt(runStart);
            const int32_t last = StyleRunAt(runLimit - 1);
            auto piece = [&](int32_t s) {
                const TStyleRun& run = *m_styleRuns[static_cast<size_t>(s)];
                AppendVisualRun(*line, s, std::max(runStart, run.start), std::min(runLimit, run.limit), runStart,
                                runLimit);
            };
            if (direction == UBIDI_RTL)
                for (int32_t s = last; s >= first; --s)
                    piece(s);
            else
                for (int32_t s = first; s <= last; ++s)
                    piece(s);
        }
    }
    ++m_lineCount;
    return line;
}

void TParagraphLayout::AppendVisualRun(TLayoutLine& line, int32_t styleRun, int32_t pieceStart, int32_t pieceLimit,
                                       int32_t contextStart, int32_t contextLimit)
{
    if (pieceLimit <= pieceStart)
        return;
    const TShapingRecord& record = m_records[static_cast<size_t>(styleRun)];
    const TShapedGlyphs& shaped = record.shaped;
    const int32_t n = shaped.Count();
    TVisualRun run;
    run.font = record.font;
    run.rightToLeft = record.rightToLeft;
    run.fontRecord = record.fontRecord;
    run.text = m_text.tempSubString(pieceStart, pieceLimit - pieceStart);
    // The context next to the piece only: a shaper looks at a few
    // characters on either side, and whole contexts would make a long line
    // of many pieces copy its text once per piece.
    int32_t before = std::max(contextStart, pieceStart - kMaxContextLength);
    if (before > contextStart && U16_IS_TRAIL(m_text.charAt(before)) && U16_IS_LEAD(m_text.charAt(before - 1)))
        --before;
    int32_t after = std::min(contextLimit, pieceLimit + kMaxContextLength);
    if (after < contextLimit && U16_IS_LEAD(m_text.charAt(after - 1)) && U16_IS_TRAIL(m_text.charAt(after)))
        ++after;
    run.textBefore = m_text.tempSubString(before, pieceStart - before);
    run.textAfter = m_text.tempSubString(pieceLimit, after - pieceLimit);
    run.start = pieceStart;
    run.limit = pieceLimit;
    run.penStart = m_penX;

    int32_t a = INT32_MAX, b = -1;
    for (int32_t c = pieceStart; c < pieceLimit; ++c) {
        a = std::min(a, m_charToFirstGlyph[static_cast<size_t>(c)] - record.firstGlyph);
        b = std::max(b, m_charToLastGlyph[static_cast<size_t>(c)] - record.firstGlyph);
    }
    a = std::max(a, 0);
    b = std::min(b, n - 1);
    if (a > b) {
        run.positions.push_back(TGlyphPosition{m_penX, m_penY});
        line.runs.push_back(std::move(run));
        return;
    }
    if (record.rightToLeft) {
        // Logical glyph numbers to the visual order the shaper gave.
        const int32_t c = n - 1 - a;
        a = n - 1 - b;
        b = c;
    }
    // The piece starts where the previous one ended.
    const float shift = m_penX - shaped.pens[static_cast<size_t>(a)];
    run.glyphs.reserve(static_cast<size_t>(b - a + 1));
    for (int32_t j = a; j <= b; ++j) {
        const TGlyphPosition& p = shaped.positions[static_cast<size_t>(j)];
        run.glyphs.push_back(shaped.glyphs[static_cast<size_t>(j)]);
        run.positions.push_back(TGlyphPosition{p.x + shift, p.y + m_penY});
        run.charIndices.push_back(std::max(0, shaped.charIndices[static_cast<size_t>(j)] - pieceStart));
    }
    const TGlyphPosition end{shaped.pens[static_cast<size_t>(b) + 1] + shift, m_penY};
    run.positions.push_back(end);
    m_penX = end.x;
    line.runs.push_back(std::move(run));
}

// ---------------------------------------------------------------------------
// The gathered text

TParagraphText::TParagraphText(TPRTFOObj* paragraphObject)
{
    if (paragraphObject != nullptr) {
        m_document = paragraphObject->document;
        m_settings = paragraphObject->paragraph;
    }
}

TParagraphText::~TParagraphText() = default;

void TParagraphText::AppendText(TPRTFOText* textObject)
{
    if (textObject == nullptr)
        return;
    const int32_t old = m_text.length();
    // Texts are measured and shaped at the size the document scales them to.
    TPRTFontRecord font = textObject->font;
    font.size *= areadoc::font_scale(m_document);
    // Past the length the paragraph layout takes, the objects are still
    // collected (they lay themselves out) but their text is not.
    if (!m_tooLong && textObject->text.length() <= kMaxLength - old)
        m_text.append(textObject->text);
    else
        m_tooLong = true;
    m_textRuns.push_back(std::make_unique<TTextRun>(old, m_text.length(), this, font, textObject));
    m_scriptRuns.clear();
    m_scriptRunsBuilt = false;
}

void TParagraphText::BuildScriptRuns()
{
    if (m_scriptRunsBuilt)
        return;
    m_scriptRunsBuilt = true;
    m_scriptRuns.clear();
    ScriptRun runs(m_text.getBuffer(), 0, m_text.length());
    while (runs.next())
        m_scriptRuns.push_back(
            std::make_unique<TScriptRun>(runs.getScriptStart(), runs.getScriptEnd(), runs.getScriptCode()));
}

const TRunList<TScriptRun>& TParagraphText::ScriptRuns()
{
    BuildScriptRuns();
    return m_scriptRuns;
}

bool TParagraphText::NeedsComplexLayout()
{
    if (m_tooLong)
        return false;
    BuildScriptRuns();
    for (const auto& run : m_scriptRuns)
        if (is_complex_script(run->script))
            return true;
    return false;
}

void TParagraphText::LayoutEach(TPRTArea* paragraphArea)
{
    if (paragraphArea == nullptr)
        return;
    for (const auto& run : m_textRuns)
        if (run->object != nullptr)
            run->object->Layout(paragraphArea);
}

void TParagraphText::LayoutLines(TPRTArea* paragraphArea)
{
    if (paragraphArea == nullptr)
        return;
    int status = kShapeOk;
    TParagraphLayout layout(m_text, m_textRuns, ScriptRuns(), m_settings, status);
    if (status != kShapeOk || m_tooLong) {
        // Text the shaper refused is still laid out, unshaped.
        LayoutEach(paragraphArea);
        return;
    }
    const int64_t widthMilli = static_cast<int64_t>(paragraphArea->width) - paragraphArea->insets.left -
        paragraphArea->insets.right;
    const float width = static_cast<float>(static_cast<double>(widthMilli) / 1000.0);
    TPRTLineArea* last = nullptr;
    bool first = true;
    while (const std::unique_ptr<TLayoutLine> line = layout.NextLine(width)) {
        last = make_layout_line_area(paragraphArea, paragraphArea->document, *line, first);
        first = false;
    }
    if (last != nullptr) {
        last->endsWithBreak = false;
        last->charPositions.Clear();
    }
}

// ---------------------------------------------------------------------------
// Line areas

void fill_line_from_layout_line(TPRTLineArea* lineArea, const TLayoutLine& line)
{
    if (lineArea == nullptr)
        return;
    TPRTRenderer* renderer = areadoc::renderer(lineArea->document);
    for (const TVisualRun& visual : line.runs) {
        // Positions count from the pen where the run starts, so that a first
        // glyph with an offset of its own (a mark) keeps it.
        const float firstX = visual.penStart;
        const float lastX = visual.positions.empty() ? 0.0f : visual.positions.back().x;
        TTextFragment run;
        run.text = visual.text;
        run.width = round_to_int32((static_cast<double>(lastX) - firstX) * 1000.0);
        if (visual.font != nullptr) {
            run.font = visual.font->GetFont();
            run.size = visual.font->GetSize();
            run.lineHeight = visual.font->getLineHeight();
            run.ascender = visual.font->getAscent();
        } else {
            run.size = visual.fontRecord.size;
        }
        TPRTShapedRun shaped;
        for (int32_t j = 0; j < visual.GlyphCount(); ++j) {
            const TGlyphPosition& p = visual.positions[static_cast<size_t>(j)];
            shaped.glyphs.append(static_cast<char16_t>(visual.glyphs[static_cast<size_t>(j)]));
            shaped.charIndices.Add(visual.charIndices[static_cast<size_t>(j)]);
            shaped.positions.Add(TGlyphPosition{p.x - firstX, p.y});
        }
        shaped.textBefore = visual.textBefore;
        shaped.textAfter = visual.textAfter;
        shaped.rightToLeft = visual.rightToLeft;
        lineArea->PlaceRun(renderer, run, visual.fontRecord, &shaped);
    }
}

TPRTLineArea* make_layout_line_area(TPRTArea* paragraphArea, TPRTDocument* document, const TLayoutLine& line,
                                    bool firstLine)
{
    auto* lineArea = new TPRTLineArea(paragraphArea, document, firstLine);
    fill_line_from_layout_line(lineArea, line);
    lineArea->endsWithBreak = true;
    return lineArea;
}

int layout_paragraph_texts(TPRTFOObj* container, int index, TPRTArea* paragraphArea)
{
    if (container == nullptr)
        return index;
    TParagraphText gathered(container);
    int i = index;
    while (i < container->children.Count()) {
        TPRTFOObj* child = container->children[i];
        if (child == nullptr) {
            ++i;
            continue;
        }
        if (child->kind != foText || is_line_feed_text(child))
            break;
        gathered.AppendText(static_cast<TPRTFOText*>(child));
        ++i;
    }
    if (gathered.NeedsComplexLayout())
        gathered.LayoutLines(paragraphArea);
    else
        gathered.LayoutEach(paragraphArea);
    return i;
}
