// The area tree: the rectangles that layout writes, pagination cuts and
// drawing reads. Every formatting object lays itself out into areas (a
// paragraph into lines of texts, a row into cells); pagination asks a block
// how many of its lines fit above a height and splits it there.
//
// Units: every coordinate, size, inset and border width is int32 millipoints,
// y growing downwards; font sizes are double points. x is absolute for most
// areas (taken from the parent), y relative to the parent's content and set
// by the parent's Arrange.
//
// Ownership: an area holds one reference of each child through its child
// list. Release drops one reference and destroys the area at 0 or below; a
// destroyed area releases its children (last first), drops its content
// object and leaves its parent's child list. A child that survives its
// parent (another holder keeps it) loses its parent link.
//
// Line-count model: a text line counts 1, an SVG picture 1, containers sum
// their children, table rows take their largest cell count. Pagination works
// in these counts (LinesAbove, SplitAfterLines), never in heights alone.
#ifndef OVL_FORMATTING_AREA_H
#define OVL_FORMATTING_AREA_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "formatting/fostyle.h"

class TPRTDocument;
class TPRTFOObj;
class TPRTRenderer;
class TPRT_BaseFont;
class TSVGPicture;
class TXMLFieldNode;
struct TTextFragment;

// Kind codes of the area classes (1, 16 and 20 are not used).
enum TPRTAreaKind : int32_t {
    areaPlain = 0,  // TPRTArea, TPRTQueueArea, TPRTPageFormatArea
    areaTableRow = 2,
    areaTableCell = 3,
    areaParagraph = 4,  // also TPRTListItemParaArea
    areaField = 5,
    areaSpace = 6,
    areaVertSpace = 7,
    areaAreaArea = 8,
    areaImage = 9,
    areaPage = 10,
    areaRegion = 11,
    areaLine = 12,
    areaText = 13,
    areaGroup = 14,
    areaDelayedLayout = 15,
    areaDelayedText = 17,
    areaPageFuncText = 18,
    areaPageControl = 19,
    areaInlineTable = 21,
    areaInlineTableRow = 22,
    areaInlineTableCell = 23,
    areaList = 24,
    areaListItem = 25,
    areaListItemBullet = 26,
    areaInlinePara = 27,
    areaSVG = 28,
};

// Alignment codes of the paragraph settings (4 and 7 are set by the layout
// for the last line of a justified paragraph).
enum : int32_t {
    alignLeft = 0,
    alignRight = 1,
    alignCenter = 2,
    alignJustify = 3,
    alignJustifyLast = 4,
    alignStart = 5,
    alignEnd = 6,
    alignJustifyLastRtl = 7,
};

// Background image of an area (the resolution is carried along, not read).
struct TPRTBackgroundImage {
    std::string name;
    std::string partition;
    std::string language;
    std::string resolution;

    bool operator==(const TPRTBackgroundImage&) const = default;
};

// A record of members few objects set: made when first changed, read as
// its defaults while there is none.
template <class T>
class TLazyRecord {
public:
    const T& Get() const { return m_record ? *m_record : Defaults(); }
    T& Edit()
    {
        if (!m_record)
            m_record = std::make_unique<T>();
        return *m_record;
    }
    bool Made() const { return m_record != nullptr; }

private:
    static const T& Defaults()
    {
        static const T none;
        return none;
    }
    std::unique_ptr<T> m_record;
};

// What few areas carry: the names, the background picture and the hatch
// fill. An area makes the record only when one of them is set, so that the
// many texts, lines and cells of a report stay small.
struct TPRTAreaExtras {
    std::string name;
    // No layout step sets it; drawing registers a named area's position.
    std::string fieldName;
    // The object id: drawn as an embedded object over the area.
    std::string objectName;
    TPRTBackgroundImage backgroundImage;
    int32_t backgroundScale = 100;
    // 1: the image is drawn with the driver's image-suppress flag set.
    int32_t backgroundSuppress = 0;
    TPRTHatchFill fill;
};

// The alignment as drawn: 4 becomes 7 in right-to-left text; start (5) and
// end (6) become left or right by the direction. Other values stay.
int32_t resolve_alignment(int32_t alignment, bool rightToLeft);

class TPRTArea {
public:
    // Under parent (may be null): with a parent the area takes the parent's
    // x, its width less the parent's left and right insets and its
    // paragraph settings, and appends itself to the parent's children.
    TPRTArea(TPRTArea* parent, TPRTDocument* document);
    TPRTArea(const TPRTArea&) = delete;
    TPRTArea& operator=(const TPRTArea&) = delete;

    // Areas come from the arena of the document being worked on (core/arena.h).
    static void* operator new(size_t size) { return arena_allocate(size); }
    static void operator delete(void* area) { arena_free(area); }

    // --- The virtual operations, in the order of the table ---

    // Releases the children (last first) and the content object, leaves the
    // parent's child list.
    virtual ~TPRTArea();
    // Border at the given position; at the area's own position.
    virtual void DrawBorderAt(TPRTRenderer* renderer, int x, int y);
    virtual void DrawBorder(TPRTRenderer* renderer);
    // Gray frame between the driver's suppress-output brackets.
    virtual void DrawDebugFrame(TPRTRenderer* renderer);
    virtual void DrawBackground(TPRTRenderer* renderer);
    // Drops one reference of every child, last first; a child at 0 or
    // below is destroyed and so leaves the list.
    virtual void ReleaseChildren();
    // Places the children and computes height and line count.
    virtual void Arrange();
    virtual int ContentHeight();
    virtual void Render(TPRTRenderer* renderer);
    // Lines lying wholly above a height measured from the area's top.
    virtual int LinesAbove(int height);
    // Splits a text, space or line after a character; the tail or null.
    virtual TPRTArea* SplitAtChar(int offset, const TList<int>& positions, int first);
    // Keeps the first n lines; returns the continuation (everything after
    // them), the area itself (it moves whole) or null (nothing moves).
    virtual TPRTArea* SplitAfterLines(int n);
    // Stretches the area to a new height; true when anything changed.
    virtual bool StretchToHeight(int height);
    virtual uwstring GetText();
    // A formatting object rebuilt from the area (for a new layout), or null:
    // BuildFormattingObject without a parent object.
    virtual TPRTFOObj* ToFormattingObject(TPRTDocument* document);

    // --- Sharing ---
    void AddRef() { ++refCount; }
    // Drops one reference of area; destroys it at 0 or below. Null is ignored.
    static void Release(TPRTArea* area);
    // Releases every area of a list (last first) and empties it.
    static void ReleaseAreaList(std::vector<TPRTArea*>& list);

    // --- Children ---
    const TArenaVector<TPRTArea*>& Children() const { return m_children; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TPRTArea* Child(int index) const { return m_children[static_cast<size_t>(index)]; }
    TPRTArea* FirstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    TPRTArea* LastChild() const { return m_children.empty() ? nullptr : m_children.back(); }
    int IndexOf(const TPRTArea* child) const;
    // Takes a parentless area (or one of another parent, which loses it) as
    // the last child; the reference the area carries passes to this list.
    void AppendChild(TPRTArea* child);
    // The same, placed right after an existing child.
    void InsertChildAfter(TPRTArea* existing, TPRTArea* child);
    // Takes a child out of the list without dropping its reference; its
    // parent link is cleared. False when it is not a child.
    bool DetachChild(TPRTArea* child);
    // Moves the children from index on to target, in order.
    void MoveChildrenFrom(int index, TPRTArea* target);
    // The same for the children from index on that the filter accepts; the
    // others stay (one pass, however many children move).
    void MoveChildrenFrom(int index, TPRTArea* target, bool (*accept)(const TPRTArea*));
    // Moves the first count children to the end of target's, in order.
    void MoveFirstChildrenTo(int count, TPRTArea* target);
    // A continuation under the area's parent, as a split makes it.
    TPRTArea* NewContinuation() { return MakeContinuation(parent); }

    // The formatting object laid out anew into header and footer regions.
    // Takes over one reference (the previous one is released).
    void SetContentObject(TPRTFOObj* object);

    // Whether the document asks for the behaviour of a version at least
    // (or above) a threshold; the default version 3.0 without a document.
    double Version() const;

    // --- Drawing helpers (bodies with the area drawing) ---
    // Places the area's external object (object name) over its rectangle.
    void EmitEmbeddedObject(TPRTRenderer* renderer);
    // The driver's line colour from a colour code ("R": LCr, "G": LCg; any
    // other code line gray 0).
    void SetLineColorCode(TPRTRenderer* renderer, const std::string& code);

    // --- The rarely set members ---
    // The area's record, or one of defaults when it has none.
    const TPRTAreaExtras& Extras() const { return m_extras.Get(); }
    // The record to change, made when first asked for.
    TPRTAreaExtras& EditExtras() { return m_extras.Edit(); }
    // Sets the hatch fill; the default fill makes no record.
    void SetFill(const TPRTHatchFill& fill);
    // Sets the name and the object name; two empty names make no record.
    void SetNames(const std::string& name, const std::string& objectName);

    // --- Members, in the order of the record ---
    int32_t kind = areaPlain;
    // Not owned; null for pages, copies of regions and cell continuations.
    TPRTArea* parent = nullptr;
    // One reference held (header and footer regions).
    TPRTFOObj* contentObject = nullptr;
    // Not owned.
    TPRTDocument* document = nullptr;
    int32_t refCount = 1;
    int32_t x = 0;
    int32_t y = 0;
    // The formatting object's margins, applied inside the box.
    TPRTSides insets;
    TPRTSides borderWidths;
    std::string backgroundColor;
    TPRTSideColors borderColors;
    TPRTParagraphSettings paragraph;
    TPRTBreakControl breaks;
    // Not 0: a new body width does not re-flow the area.
    int32_t explicitWidth = 0;
    int32_t width = 0;
    // Table cells: the percentage or weight value.
    int32_t relativeWidth = 0;
    int32_t height = 0;
    int32_t minHeight = 0;
    // -2 none; 0 or more replaces the computed height in Arrange.
    int32_t fixedHeight = -2;
    // From the top to the text baseline (texts and lines).
    int32_t baselineOffset = 0;
    int32_t lineCount = 0;
    // 1: never split by pagination.
    uint8_t protectedFlag = 0;
    // Table cells: 0 fixed or shared, 1 proportional, 2 percentage.
    int32_t widthMode = 0;

    // Rebuilds the area as a formatting object under parentObject (a root of
    // document when null). Paragraphs, rows and cells pass the call on to
    // their children with the new object; a line adds its texts to the
    // object it is given instead. Null when the class makes no object.
    virtual TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject);

protected:
    // Stacks the children from the top inset, adds the bottom inset and sums
    // the line counts (regions, lists, inline paragraphs, area-areas).
    void StackChildren(bool arrangeFirst);
    // The paragraph-family arrangement, parameterised by the differences of
    // the paragraph, the table cell and the inline table cell.
    struct StackRules {
        bool alwaysTopInset;
        bool alwaysBottomInset;
        bool useMinHeight;
        bool lastChildAnyKind;  // justify fix of the last child whatever its kind
        bool (*excluded)(int32_t kind);
    };
    void ArrangeParagraphFamily(const StackRules& rules);
    // Height adjusted by this container's line spacing and line height.
    int AdjustLineHeight(const TPRTArea* child, int h) const;
    // The continuation of a split: same class, under `parent` (may be null).
    virtual TPRTArea* MakeContinuation(TPRTArea* under);
    // Copies what a continuation takes of the area it continues.
    void CopyContinuationProperties(TPRTArea* target) const;
    // The container family's split (paragraph, list item paragraph, list,
    // table cell); emptyContinuation: answer an empty continuation instead
    // of null when n covers everything (table cells).
    TPRTArea* SplitContainer(int n, bool emptyContinuation, bool (*counts)(const TPRTArea*));
    // The group family's split (group, inline table, list item, inline paragraph).
    TPRTArea* SplitGroupFamily(int n, bool (*counts)(const TPRTArea*));
    int LinesAboveParagraphFamily(int height, bool (*entered)(int32_t kind));
    int LinesAboveStacked(int height, bool (*counts)(const TPRTArea*));

    TArenaVector<TPRTArea*> m_children;

private:
    TLazyRecord<TPRTAreaExtras> m_extras;
};

// A stand-in for a header or footer queue object in a block.
class TPRTQueueArea : public TPRTArea {
public:
    TPRTQueueArea(TPRTArea* parent, TPRTDocument* document, const std::string& queueName);
    ~TPRTQueueArea() override;
    void Render(TPRTRenderer* renderer) override;
    // Takes over one reference of the queue object.
    void SetQueue(TPRTFOObj* queue, const std::string& name);

    std::string queueName;
    // One reference held.
    TPRTFOObj* queueObject = nullptr;
};

// The crop height set by a page-format object.
class TPRTPageFormatArea : public TPRTArea {
public:
    using TPRTArea::TPRTArea;
    void Render(TPRTRenderer* renderer) override;
};

class TPRTTableRowArea : public TPRTArea {
public:
    TPRTTableRowArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;
    // Empties the split list and appends min(cell line count, n) per cell.
    int StoreCellSplitLines(int n);

    // Recorded while the cells are laid out.
    int32_t tallestCellHeight = 0;
    // Per-cell line counts for the next split.
    std::vector<int> cellSplitLines;
    // Marks a laid-out table header row (pagination repeats it).
    uint8_t headerRow = 0;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
    // The list LinesAbove fills and SplitAfterLines reads.
    virtual std::vector<int>& SplitList() { return cellSplitLines; }
};

class TPRTTableCellArea : public TPRTArea {
public:
    TPRTTableCellArea(TPRTArea* parent, TPRTDocument* document);
    // Whether the cell's width was a share of its row (no width of its own):
    // a cell rebuilt for a new width shares again instead of keeping it.
    bool sharedWidth = false;
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

class TPRTParagraphArea : public TPRTArea {
public:
    TPRTParagraphArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;
    // Page split of a paragraph outside a group: the part that moves.
    TPRTArea* SplitForPage(int availableHeight, int orphans, int widows);
    // Forces a split after the first line: the part that moves.
    TPRTArea* KeepOneLine();
    // Arranges the children [from, to) as Arrange does (all but the rule for
    // the last line of a justified paragraph) and stacks them from top on;
    // returns their bottom. A block paginated while it is laid out arranges
    // its finished lines so, a few at a time.
    int64_t ArrangeChildrenAt(int from, int to, int64_t top);

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

// Paragraph bound to a data field; its continuation is a plain paragraph.
class TPRTFieldArea : public TPRTParagraphArea {
public:
    TPRTFieldArea(TPRTArea* parent, TPRTDocument* document, TXMLFieldNode* node);
    void Render(TPRTRenderer* renderer) override;

    // Not owned.
    TXMLFieldNode* fieldNode = nullptr;
};

// The paragraph of a list item, 20 points right of the item's left edge.
class TPRTListItemParaArea : public TPRTParagraphArea {
public:
    using TPRTParagraphArea::TPRTParagraphArea;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

// A paragraph inside a paragraph.
class TPRTInlineParaArea : public TPRTParagraphArea {
public:
    TPRTInlineParaArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

// One U+0020 of a justified line; its width is the area's width.
class TPRTSpace : public TPRTArea {
public:
    TPRTSpace(TPRTArea* parent, TPRTDocument* document);
    void Render(TPRTRenderer* renderer) override;
    TPRTArea* SplitAtChar(int offset, const TList<int>& positions, int first) override;
    uwstring GetText() override;

    TPRTFontRecord font;
    // The width of one space in its font; justification widens the area.
    int32_t naturalWidth = 0;
};

class TPRTVertSpace : public TPRTArea {
public:
    TPRTVertSpace(TPRTArea* parent, TPRTDocument* document);
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;

    // 0 relative to the pen, 1 to the parent, 2 absolute.
    int32_t positionMode = 0;
};

// The box of an AREA object (or of a text-at object).
class TPRTAreaArea : public TPRTArea {
public:
    TPRTAreaArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;
};

class TPRTImageArea : public TPRTArea {
public:
    TPRTImageArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;

    std::string partition;
    std::string language;
    std::string imageName;
    // Handed to the driver with the image.
    int32_t compression = 0;
    int32_t quality = 0;
};

class TPRTRegionArea : public TPRTArea {
public:
    TPRTRegionArea(TPRTArea* parent, TPRTDocument* document);
    // A parentless, childless copy: kind, x, y, width, height, paragraph
    // settings, insets, baseline offset and available height.
    explicit TPRTRegionArea(const TPRTRegionArea& source);
    void Arrange() override;
    void Render(TPRTRenderer* renderer) override;
    // The content laid out anew into the region at every page (a clone).
    void SetContent(TPRTFOObj* object) { SetContentObject(object); }

    // Set to the region's height before its content is laid out; the body
    // region's remaining height during pagination.
    int32_t availableHeight = 0;
};

class TPRTPageArea : public TPRTArea {
public:
    // A page with three empty regions (header, body, footer) as its first
    // three children.
    explicit TPRTPageArea(TPRTDocument* document);
    // Releases the queue objects and page-total texts, then the regions.
    ~TPRTPageArea() override;

    TPRTRegionArea* headerRegion = nullptr;
    TPRTRegionArea* bodyRegion = nullptr;
    TPRTRegionArea* footerRegion = nullptr;
    // Header and footer queues drawn on the page, one reference each.
    std::vector<TPRTFOObj*> queueObjects;
    // Page-total texts made by delayed texts drawn on the page, one
    // reference each.
    std::vector<TPRTArea*> pageTotalTexts;
};

// Shaped data of a run placed by the paragraph layout of complex scripts.
struct TPRTShapedRun {
    uwstring glyphs;
    TList<int> charIndices;
    TGlyphPositionList positions;
    uwstring textBefore;
    uwstring textAfter;
    bool rightToLeft = false;
};

// One line of a paragraph: texts and spaces side by side. Its width member
// holds the used width (the sum of the widths placed so far).
class TPRTLineArea : public TPRTArea {
public:
    // A line under the paragraph: available width = paragraph width less
    // both insets, the right indent and the first indent (first line) or
    // the left indent (later lines).
    TPRTLineArea(TPRTArea* paragraph, TPRTDocument* document, bool firstLine);
    // Opens a first line under the paragraph: height and baseline offset
    // from the font selected on the renderer (line-height factor times the
    // line-height and ascender metrics times the font scale), y at the
    // paragraph's current height.
    static TPRTLineArea* OpenFirstLine(TPRTArea* paragraph, TPRTRenderer* renderer);
    void DrawDebugFrame(TPRTRenderer* renderer) override;
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    TPRTArea* SplitAtChar(int offset, const TList<int>& positions, int first) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;

    // Puts as much of text as fits on the line (breaks where the mask has a
    // blank); returns the rest. Positions are the cumulative right edges of
    // the characters; with measure set they are measured here.
    uwstring FillLine(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font, TList<int>& positions,
                      const std::string& mask, bool measure);
    // The same, breaking only at tab, line feed, carriage return and space.
    uwstring FillLineAtSpaces(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font,
                              TList<int>& positions, bool measure);
    // As FillLineAtSpaces, each run becoming a page-total placeholder.
    uwstring FillLineWithTotal(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font,
                               TList<int>& positions, bool measure);
    // Appends the areas of one run at the used width (shaped: the run's
    // glyph data instead of measuring).
    void PlaceRun(TPRTRenderer* renderer, const TTextFragment& run, const TPRTFontRecord& font,
                  const TPRTShapedRun* shaped = nullptr);
    void AddDelayedTotal(const TTextFragment& run, const TPRTFontRecord& font);
    // The texts of all children; returns the length.
    int LineText(uwstring& text);
    // Width of the first word (up to the first break mark).
    static int FirstWordWidth(const uwstring& text, const std::string& mask, const TList<int>& positions);
    static int FirstWordWidthAtSpaces(const uwstring& text, const TList<int>& positions);
    // Appends base + advances[i] for i < count.
    void AppendCharPositions(const TList<int>& advances, int base, int count);
    // The fit of FillLine (mask given) or FillLineAtSpaces (no mask) for the
    // rest of a text that starts at begin: positions and mask cover the
    // whole text, the positions cumulative from its start. Returns where the
    // text not placed on this line starts (the length when all is placed).
    // With takePositions the line may take the positions over instead of
    // copying them when the whole text goes onto it (positions are then the
    // caller's scratch, left empty).
    int FitFrom(TPRTRenderer* renderer, const uwstring& text, int begin, const TPRTFontRecord& font,
                TList<int>& positions, const std::string* mask, bool measure, bool totals, bool takePositions = false);
    int FreeSpace() const { return availableWidth - width; }

    int32_t availableWidth = 0;
    bool firstLine = false;
    int32_t leftFreeSpace = 0;
    int32_t rightFreeSpace = 0;
    bool endsWithBreak = false;
    TList<int> charPositions;
    // A first line's height and baseline from its font when it was opened;
    // arranging raises them to the children's, never lowers them.
    int32_t fontHeight = 0;
    int32_t fontBaseline = 0;

private:
    void PlaceText(TPRTRenderer* renderer, const uwstring& text, const TPRTFontRecord& font, bool totals);
};

// A run of text in one font.
class TPRTText : public TPRTArea {
public:
    TPRTText(TPRTArea* parent, TPRTDocument* document);
    void DrawDebugFrame(TPRTRenderer* renderer) override;
    void Render(TPRTRenderer* renderer) override;
    TPRTArea* SplitAtChar(int offset, const TList<int>& positions, int first) override;
    uwstring GetText() override { return text; }

    // Shaped runs: the glyph ids as UTF-16 units, the character index of
    // each glyph (relative to the run), the glyph positions (points, x
    // relative to the run's first glyph) and the context for the drivers.
    // A record of its own, made only for them: most texts are not shaped.
    const TPRTShapedRun& Shaping() const { return m_shaping.Get(); }
    TPRTShapedRun& EditShaping() { return m_shaping.Edit(); }

    TPRTFontRecord font;
    uwstring text;
    int32_t shapedWidth = 0;
    // Width of the spaces that end the run (not underlined at a line end).
    int32_t trailingSpaceWidth = 0;
    int32_t underlineLength = 0;
    uint8_t shaped = 0;
    uint8_t rightToLeft = 0;
    // The registry font of the run (not owned).
    TPRT_BaseFont* baseFont = nullptr;

private:
    TLazyRecord<TPRTShapedRun> m_shaping;
};

class TPRTGroupArea : public TPRTArea {
public:
    TPRTGroupArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;
    TPRTFOObj* BuildFormattingObject(TPRTDocument* document, TPRTFOObj* parentObject) override;
    // Page split with orphans and widows: the part that moves (the group
    // itself, a continuation, or a new empty group when all fits).
    TPRTArea* SplitForPage(int availableHeight, int orphans, int widows);
    // Moves the split point out of a table row as table orphans and widows ask.
    int AdjustForTableRow(int n);
    TPRTArea* KeepOneLine();
    // Lays the group's rebuildable blocks out again for a new body width.
    void ReflowToWidth(int newWidth);

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

// Holds a formatting object laid out only when the area is drawn.
class TPRTDelayedLayout : public TPRTArea {
public:
    TPRTDelayedLayout(TPRTArea* parent, TPRTDocument* document);
    ~TPRTDelayedLayout() override;
    void Render(TPRTRenderer* renderer) override;
    // Takes over one reference of the object.
    void SetDelayedObject(TPRTFOObj* object);

    TPRTFOObj* delayedObject = nullptr;
};

// A page-total placeholder; drawn as a page-function text on its page.
class TPRTDelayedText : public TPRTArea {
public:
    TPRTDelayedText(TPRTArea* parent, TPRTDocument* document);
    void Render(TPRTRenderer* renderer) override;

    TPRTFontRecord font;
    uwstring keyText;
};

class TPRTPageFuncText : public TPRTArea {
public:
    TPRTPageFuncText(TPRTArea* parent, TPRTDocument* document);
    void Render(TPRTRenderer* renderer) override;
    uwstring GetText() override { return text; }

    uwstring text;
    TPRTFontRecord font;
};

class TPRTPageControl : public TPRTArea {
public:
    TPRTPageControl(TPRTArea* parent, TPRTDocument* document);
    void Render(TPRTRenderer* renderer) override;

    std::string paperBin;
    std::string nextPaperBin;
};

// A table inside a paragraph or cell, laid out as a whole.
class TPRTInlineTableArea : public TPRTArea {
public:
    TPRTInlineTableArea(TPRTArea* parent, TPRTDocument* document);
    void DrawDebugFrame(TPRTRenderer* renderer) override;
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;

    // The containing area's width when the table area was made.
    int32_t availableWidth = 0;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

class TPRTInlineTableRowArea : public TPRTTableRowArea {
public:
    TPRTInlineTableRowArea(TPRTArea* parent, TPRTDocument* document);
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;

    // The split list of the inline row's own LinesAbove and SplitAfterLines.
    std::vector<int> inlineSplitLines;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
    std::vector<int>& SplitList() override { return inlineSplitLines; }
};

class TPRTInlineTableCellArea : public TPRTTableCellArea {
public:
    TPRTInlineTableCellArea(TPRTArea* parent, TPRTDocument* document);
    void DrawDebugFrame(TPRTRenderer* renderer) override;
    void DrawBackground(TPRTRenderer* renderer) override;
    void Arrange() override;
    int ContentHeight() override;
    // A child index: the first child whose bottom lies below the height.
    int LinesAbove(int height) override;
    // n is a child index; the children from there move to a new cell.
    TPRTArea* SplitAfterLines(int n) override;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

class TPRTListArea : public TPRTArea {
public:
    TPRTListArea(TPRTArea* parent, TPRTDocument* document);
    void DrawBackground(TPRTRenderer* renderer) override;
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

class TPRTListItemArea : public TPRTArea {
public:
    TPRTListItemArea(TPRTArea* parent, TPRTDocument* document);
    void DrawBackground(TPRTRenderer* renderer) override;
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    TPRTArea* SplitAfterLines(int n) override;

protected:
    TPRTArea* MakeContinuation(TPRTArea* under) override;
};

// The label of a list item: one right-aligned line, 18 points wide.
class TPRTListItemBulletArea : public TPRTArea {
public:
    // Fits the label into a first line with the font record (measuring
    // through the document's renderer) and arranges itself.
    TPRTListItemBulletArea(TPRTArea* parent, TPRTDocument* document, int32_t listType, const uwstring& label,
                           const TPRTFontRecord& font);
    void Arrange() override;
    void Render(TPRTRenderer* renderer) override;

    uwstring bulletText;
    int32_t listType = 0;
    int32_t itemNumber = 0;
};

class TPRTSVGArea : public TPRTArea {
public:
    TPRTSVGArea(TPRTArea* parent, TPRTDocument* document);
    void Arrange() override;
    int ContentHeight() override;
    void Render(TPRTRenderer* renderer) override;
    int LinesAbove(int height) override;
    bool StretchToHeight(int height) override;

    // Shared with the formatting object (and its clones).
    std::shared_ptr<TSVGPicture> picture;
};

#endif
