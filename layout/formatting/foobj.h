// The formatting-object tree: one object per element of a document, holding
// what was said about it (style, geometry, kind-specific data) and its
// children in document order. Objects are shared by reference count between
// their parent's child list and other holders (documents, queues, areas);
// whoever drops the count to 0 or below deletes the object.
//
// Upper-case attributes of the element interface arrive through
// SetAttribute (foattr.cpp), lower-case style properties through ApplyStyle
// (fostyleprops.cpp); Layout turns an object into areas.
//
// Lengths are int32 millipoints, font sizes double points, colours colour
// codes of the renderer.
#ifndef OVL_FORMATTING_FOOBJ_H
#define OVL_FORMATTING_FOOBJ_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/containers.h"
#include "core/uwstring.h"
#include "drivers/drvtypes.h"
#include "formatting/fostyle.h"

class TPRTArea;
class TPRTDocument;
class TPRTInlineTableArea;
class TPRTRenderer;
class TSVGPicture;
class TXMLFieldNode;
struct TPRTPageStyle;

// Kind codes of the classes.
enum TPRTFOKind : int32_t {
    foBase = 0,
    foTable = 1,
    foRowFormat = 2,
    foTableRow = 3,
    foTableCell = 4,
    foParagraph = 5,
    foField = 6,
    foArea = 7,
    foImage = 8,
    foPageMaster = 9,
    foPageFunc = 10,
    foText = 12,
    foColumnDef = 13,
    foRegion = 14,
    foGroup = 15,
    foQueue = 16,
    foVertSpace = 18,
    foDelayed = 19,
    foTextAt = 20,
    foPageBreak = 21,
    foPageControl = 22,
    foPageFormat = 23,
    foUnorderedList = 25,
    foOrderedList = 26,
    foListItem = 27,
    foInlineParagraph = 28,
    foSVGImage = 29,
    foTextPieces = 30,
};

// Statuses of SetAttribute.
enum : int { foAttrTaken = 0, foAttrUnknown = 440, foAttrBadValue = 441 };

// Width modes.
enum : int32_t { foWidthAbsolute = 0, foWidthProportional = 1, foWidthPercent = 2 };

// Position modes: relative to the pen ("R"), to the container ("RA"), absolute on the page ("A").
enum : int32_t { foPosRelative = 0, foPosRelativeAbsolute = 1, foPosAbsolute = 2 };

// List types.
enum : int32_t {
    foListNumbers = 0,
    foListLowerAlpha = 1,
    foListUpperAlpha = 2,
    foListLowerRoman = 3,
    foListUpperRoman = 4,
    foListCircle = 5,
    foListDisc = 6,
    foListSquare = 7,
};

class TPRTFOObj {
public:
    // Objects nest at most this deep (counted from their root): deeper
    // nesting from element calls or XML is refused with a parse_error so
    // that the recursive walks (destruction, cloning, layout) stay bounded.
    static constexpr int kMaxDepth = 512;

    // A new object under parent (may be null): takes the parent's document,
    // font, alignment, line spacing, line height and direction, and appends
    // itself to the parent's children (the list holds the one reference).
    // A root takes the document given.
    explicit TPRTFOObj(TPRTFOObj* parent, TPRTDocument* document = nullptr);
    TPRTFOObj& operator=(const TPRTFOObj&) = delete;

    // Objects come from the arena of the document being worked on (core/arena.h).
    static void* operator new(size_t size) { return arena_allocate(size); }
    static void operator delete(void* object) { arena_free(object); }

    // --- Style property operations (fostyleprops.cpp) ---
    virtual void ApplyBorderProperties(const TArgStringList& properties);
    virtual void ApplyMarginProperties(const TArgStringList& properties);
    virtual void ApplyGeometryProperties(const TArgStringList& properties);
    virtual void ApplyBreakProperties(const TArgStringList& properties);
    virtual void ApplyFontProperties(const TArgStringList& properties);
    virtual void ApplyParagraphProperties(const TArgStringList& properties);
    virtual void ApplyBackgroundProperties(const TArgStringList& properties);
    virtual void ApplyListProperties(const TArgStringList& properties);

    // Drops one reference of each child (last first), leaves the parent's
    // children, tells the document to forget it. Children that live on
    // elsewhere lose their parent link.
    virtual ~TPRTFOObj();

    // A deep copy without parent and with a reference count of 1.
    virtual TPRTFOObj* Clone() const;
    // Appends a TPRTFOText child with this object's font; its variable-text
    // flag is the document's current VAR state.
    virtual void AddText(const uwstring& text);
    // Upper-case attribute; foAttrTaken, foAttrUnknown or foAttrBadValue.
    virtual int SetAttribute(const std::string& name, const std::string& value);
    virtual void ApplyStyle(const TArgStringList& properties);
    // Lays the object out into area (layout of the area tree); 0.
    virtual int Layout(TPRTArea* area);
    virtual TXMLFieldNode* GetFieldNode() const { return nullptr; }
    virtual bool ParagraphFlag() const { return false; }
    // Rebuilding an object from its area (a block laid out again).
    virtual void CopyStyleFromArea(const TPRTArea* area);
    // Text and font of a text or space area (the document keeps its VAR state).
    virtual void AddTextFromArea(TPRTArea* area);
    virtual void TakeWidthFromArea(const TPRTArea* area) { (void)area; }

    // --- Sharing ---
    void AddRef() { ++refCount; }
    // Drops one reference of object; deletes it at 0 or below. Null is ignored.
    static void Release(TPRTFOObj* object);

    // --- Tree ---
    // Whether this object or an ancestor below the root is a table row.
    bool IsInTableRow() const;
    // True when this is a page function or a descendant is one.
    bool ContainsPageFunction() const;
    // Leaves the parent: the parent's entry for this object becomes null
    // (the list keeps its length; the reference passes to the caller).
    void DetachFromParent();
    // Nesting depth below the root the object was made under (0 for a root).
    int Depth() const { return depth; }
    // The document's renderer, or null.
    TPRTRenderer* Renderer() const;
    // Lets the renderer select this object's font (attributes FONT, SIZE...).
    void SelectRendererFont() const;

    // --- Members (the order of the record) ---
    int32_t refCount = 1;
    int32_t kind = foBase;
    TPRTFOObj* parent = nullptr;
    std::string objectId;
    std::string name;
    // Entries may be null (a queue or delayed object that detached itself);
    // every walk skips them.
    TList<TPRTFOObj*, TArenaAllocator<TPRTFOObj*>> children;
    TPRTDocument* document = nullptr;
    TPRTSides margins;
    // Table cells start with -1 (not given).
    TPRTSides borderWidths;
    std::string backgroundColor;
    TPRTSideColors borderColors;
    TPRTFontRecord font;
    TPRTBreakControl breaks;
    TPRTParagraphSettings paragraph;
    TPRTHatchFill fill;
    int32_t left = 0;
    int32_t top = 0;
    int32_t explicitAreaWidth = 0;
    // 0 = not given.
    int32_t width = 0;
    // The number before "*" or "%" of a proportional or percentage width.
    int32_t widthValue = 0;
    // 0 = not given; -1 = fit the enclosing area.
    int32_t height = 0;
    int32_t aspectX = 0;
    int32_t aspectY = 0;
    int32_t minHeight = 0;
    uint8_t heightGiven = 0;
    int32_t widthMode = foWidthAbsolute;

protected:
    // The copy that Clone makes (see the member list of the record for what
    // is taken); clones the prototype's children under the copy.
    TPRTFOObj(const TPRTFOObj& prototype);
    // Clone of a class that adds nothing: same class via its copy constructor.
    template <class T>
    static TPRTFOObj* CloneAs(const T& prototype)
    {
        return new T(prototype);
    }

    // Shared pieces of the vocabularies (foattr.cpp, fostyleprops.cpp).
    int SetBaseAttribute(const std::string& upperName, const std::string& value);
    void SetWidthAttribute(const std::string& value);
    void SetWidthProperty(const std::string& value);
    // The document's renderer for lengths and colours; a driverless one
    // when the document has none.
    TPRTRenderer& Lengths() const;
    int ParentWidth() const;
    int ParentHeight() const;
    // Takes widows, orphans, table widows, table orphans and keep-with-next
    // from the parent when the document's version is 3.0 or more.
    void InheritBreaks();
    double DocumentVersion() const;

    int depth = 0;

private:
    void AppendTo(TPRTFOObj* newParent);
};

// Releases every entry of a list of objects (last first) and empties it.
template <class Allocator>
void release_fo_list(TList<TPRTFOObj*, Allocator>& list)
{
    for (int i = list.Count() - 1; i >= 0; --i) {
        TPRTFOObj* object = list[i];
        // A deleted object could drop its own entry from a list it is a
        // child list of; clearing first keeps the walk on known entries.
        list[i] = nullptr;
        TPRTFOObj::Release(object);
    }
    list.Clear();
}

class TPRTFOTable : public TPRTFOObj {
public:
    explicit TPRTFOTable(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;
    // Table layout inside a paragraph (the table layout's code).
    int LayoutInlineTable(TPRTInlineTableArea* area);

    // Set by the table layout.
    int32_t availableWidth = 0;

protected:
    TPRTFOTable(const TPRTFOTable&) = default;
    friend class TPRTFOObj;
};

class TPRTFORowFormat : public TPRTFOObj {
public:
    explicit TPRTFORowFormat(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea*) override { return 0; }

protected:
    TPRTFORowFormat(const TPRTFORowFormat&) = default;
    friend class TPRTFOObj;
};

class TPRTFOTableRow : public TPRTFOObj {
public:
    explicit TPRTFOTableRow(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyBreakProperties(const TArgStringList& properties) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;
    void CopyStyleFromArea(const TPRTArea* area) override;
    // Column measuring and plain row layout (the table layout's code).
    void MeasureColumns(TPRTArea* scratchRow, std::vector<int>& widths);
    int SetColumnWidths(const std::vector<int>& widths);
    int LayoutRowPlain(TPRTArea* rowArea);
    // Adds the cells the row format has and the row lacks.
    int ApplyRowFormat(TPRTFOObj* rowFormat);

    uint8_t headerRow = 0;

protected:
    TPRTFOTableRow(const TPRTFOTableRow&) = default;
    friend class TPRTFOObj;
};

class TPRTFOTableCell : public TPRTFOObj {
public:
    // A cell of row: the cell's index among the row's children picks the
    // column definition of rowFormat at the same index, whose font,
    // paragraph settings, margins, borders and colours the cell takes.
    TPRTFOTableCell(TPRTFOObj* row, TPRTFOObj* rowFormat);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;
    void CopyStyleFromArea(const TPRTArea* area) override;

protected:
    TPRTFOTableCell(const TPRTFOTableCell&) = default;
    friend class TPRTFOObj;
};

class TPRTFOParagraph : public TPRTFOObj {
public:
    explicit TPRTFOParagraph(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyBreakProperties(const TArgStringList& properties) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;
    bool ParagraphFlag() const override { return paragraphFlag != 0; }
    void CopyStyleFromArea(const TPRTArea* area) override;
    void TakeWidthFromArea(const TPRTArea* area) override;

    // As AddText. Past the first few children, texts in one font are kept
    // together in one TPRTFOTextPieces child instead of one object each.
    void AddTextCompact(const uwstring& text);
    // Replaces every TPRTFOTextPieces child by the text objects it stands
    // for (Layout does this first).
    void ExpandTextPieces();
    // The steps of Layout before and after the children of a paragraph of
    // automatic height (the pagination of long blocks lays the children out
    // itself in between).
    void BeginLayout(TPRTArea* area);
    void EndLayout(TPRTArea* area);

    // Set on the paragraphs made implicitly around loose text.
    uint8_t paragraphFlag = 0;

protected:
    TPRTFOParagraph(const TPRTFOParagraph&) = default;
    friend class TPRTFOObj;
};

class TPRTFOField : public TPRTFOParagraph {
public:
    TPRTFOField(TPRTFOObj* parent, TXMLFieldNode* node);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    TXMLFieldNode* GetFieldNode() const override { return fieldNode; }
    void TakeWidthFromArea(const TPRTArea* area) override;

    // Not owned (the document owns its field nodes).
    TXMLFieldNode* fieldNode = nullptr;

protected:
    TPRTFOField(const TPRTFOField&) = default;
    friend class TPRTFOObj;
};

// Header, body or footer region of a page master.
class TPRTFORegion : public TPRTFOObj {
public:
    explicit TPRTFORegion(TPRTFOObj* parent, TPRTDocument* document = nullptr);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;

protected:
    TPRTFORegion(const TPRTFORegion&) = default;
    friend class TPRTFOObj;
};

// The AREA element: a box placed on the page, possibly rotated, with an
// optional background image.
class TPRTFOArea : public TPRTFORegion {
public:
    explicit TPRTFOArea(TPRTFOObj* parent);
    // Under parent, as wide as area.
    TPRTFOArea(TPRTFOObj* parent, const TPRTArea* area);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyGeometryProperties(const TArgStringList& properties) override;
    void ApplyBackgroundProperties(const TArgStringList& properties) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    std::string backgroundImage;
    std::string backgroundPartition;
    std::string backgroundLanguage;
    std::string backgroundResolution;
    // Percent.
    int32_t backgroundScale = 100;
    // 1: the background is for viewing only (not printed).
    int32_t backgroundPrintingOff = 0;
    int32_t positionMode = foPosAbsolute;

protected:
    TPRTFOArea(const TPRTFOArea&) = default;
    friend class TPRTFOObj;
};

class TPRTFOImage : public TPRTFOObj {
public:
    explicit TPRTFOImage(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    std::string imageName;
    std::string partition;
    std::string language;
    // 0 none, 1 deflate, 2 JPEG or default.
    int32_t compression = 2;
    int32_t quality = 0;

protected:
    TPRTFOImage(const TPRTFOImage&) = default;
    friend class TPRTFOObj;
};

// One page layout: page size and the header, footer and body regions.
class TPRTFOPageMaster : public TPRTFOObj {
public:
    // A master of document: A4, "Arial" at the document's size and colour,
    // header, footer and body regions at their default places.
    explicit TPRTFOPageMaster(TPRTDocument* document);
    ~TPRTFOPageMaster() override;
    TPRTFOObj* Clone() const override;
    // Page master layout onto a page area.
    int Layout(TPRTArea* area) override;
    // Replaces size, regions, font, break counts, line height, paper bin
    // and orientation with those of the page style.
    void ApplyPageStyle(const TPRTPageStyle& style);

    // Owned; never null after construction.
    TPRTFORegion* headerRegion = nullptr;
    TPRTFORegion* footerRegion = nullptr;
    TPRTFORegion* bodyRegion = nullptr;
    TPRTRect headerRect;
    TPRTRect footerRect;
    TPRTRect bodyRect;
    std::string paperBin = "PAPERBIN0";
    std::string printerOrientation;

protected:
    TPRTFOPageMaster(const TPRTFOPageMaster& prototype);

private:
    // Deletes the regions and makes three new ones from the rectangles.
    void RebuildRegions(const TPRTFOPageMaster* regionSource);
    TPRTFORegion* MakeRegion(const TPRTRect& rect, const TPRTFORegion* styleSource) const;
};

// Page number texts: "#" current page, "#t" total, "#+" next, "#-" previous.
class TPRTFOPageFunc : public TPRTFOObj {
public:
    explicit TPRTFOPageFunc(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    std::string pageFuncType = "#";

protected:
    TPRTFOPageFunc(const TPRTFOPageFunc&) = default;
    friend class TPRTFOObj;
};

class TPRTFOText : public TPRTFOObj {
public:
    explicit TPRTFOText(TPRTFOObj* parent);
    TPRTFOText(TPRTFOObj* parent, const uwstring& text);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;
    // Breaks the text into lines of the paragraph area (line building's code).
    int BuildLines(TPRTArea* paragraphArea);

    uwstring text;

protected:
    TPRTFOText(const TPRTFOText&) = default;
    friend class TPRTFOObj;
};

// Texts that reached a paragraph one after another in one font, kept as one
// object: a long report text arrives as a text and a line feed per line, and
// an object per piece would make the paragraph cost hundreds of times its
// text. Each piece stays what it was: the paragraph expands the pieces into
// text objects before its layout, and the pagination of long blocks lays
// them out piece by piece.
class TPRTFOTextPieces : public TPRTFOObj {
public:
    // Under parent; every piece is in the font given.
    TPRTFOTextPieces(TPRTFOObj* parent, const TPRTFontRecord& pieceFont);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    // Each piece laid out as the text object it stands for.
    int Layout(TPRTArea* area) override;

    // Whether one more piece fits (the joined text stays far below the
    // largest string length).
    bool CanTake(const uwstring& piece) const;
    void Append(const uwstring& piece);
    int PieceCount() const { return static_cast<int>(m_ends.size()); }
    int32_t PieceStart(int index) const { return index == 0 ? 0 : m_ends[static_cast<size_t>(index) - 1]; }
    int32_t PieceLength(int index) const { return m_ends[static_cast<size_t>(index)] - PieceStart(index); }
    uwstring Piece(int index) const;
    // The length of all pieces together.
    int32_t JoinedLength() const { return static_cast<int32_t>(m_text.size()); }

protected:
    TPRTFOTextPieces(const TPRTFOTextPieces&) = default;
    friend class TPRTFOObj;

private:
    // The pieces one after another (a standard string grows by doubling).
    std::u16string m_text;
    std::vector<int32_t> m_ends;
};

// A column of a row format.
class TPRTFOColumnDef : public TPRTFOObj {
public:
    // Under parent, styled after prototype: a row format hands on its
    // margins, borders, font, paragraph settings and border colours; any
    // other prototype (or none) gives margins 2000 and borders 500.
    TPRTFOColumnDef(TPRTFOObj* parent, const TPRTFOObj* prototype);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea*) override { return 0; }

protected:
    TPRTFOColumnDef(const TPRTFOColumnDef&) = default;
    friend class TPRTFOObj;
};

class TPRTFOGroup : public TPRTFOObj {
public:
    explicit TPRTFOGroup(TPRTFOObj* parent, TPRTDocument* document = nullptr);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;

    // A protected group is never split across pages.
    uint8_t protectedFlag = 0;

protected:
    TPRTFOGroup(const TPRTFOGroup&) = default;
    friend class TPRTFOObj;
};

// Header and footer queue kinds.
enum : int32_t {
    foQueueNone = 0,
    foQueueHeaderPage = 4,
    foQueueHeaderFirstPage = 5,
    foQueueHeaderLastPage = 6,
    foQueueHeaderOnePage = 7,
    foQueueHeaderDynamic = 8,
    foQueueFooterPage = 9,
    foQueueFooterFirstPage = 10,
    foQueueFooterLastPage = 11,
    foQueueFooterOnePage = 12,
    foQueueFooterDynamic = 13,
};

// Content of a header or footer, named by its queue ("header-page", ...).
class TPRTFOQueue : public TPRTFOObj {
public:
    TPRTFOQueue(TPRTFOObj* parent, const std::string& queueName);
    // A queue of document without parent: takes the font of the header
    // region of the document's first-page master.
    TPRTFOQueue(TPRTDocument* document, const std::string& queueName);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    // Records itself in the queue area and detaches from its parent.
    int Layout(TPRTArea* area) override;

    // The queue kind of a name ("header-page" 4 ... "footer-dynamic" 13; else 0).
    static int32_t QueueKind(const std::string& queueName);

    int32_t queueKind = foQueueNone;
    std::string queueName;

protected:
    TPRTFOQueue(const TPRTFOQueue&) = default;
    friend class TPRTFOObj;
};

class TPRTFOVertSpace : public TPRTFOObj {
public:
    explicit TPRTFOVertSpace(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    int32_t positionMode = foPosRelative;

protected:
    TPRTFOVertSpace(const TPRTFOVertSpace&) = default;
    friend class TPRTFOObj;
};

// Content laid out only when its area is drawn (page totals, TEXTAT).
class TPRTFODelayed : public TPRTFOObj {
public:
    explicit TPRTFODelayed(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;

protected:
    TPRTFODelayed(const TPRTFODelayed&) = default;
    friend class TPRTFOObj;
};

// Text placed at a position, possibly rotated; style properties only.
class TPRTFOTextAt : public TPRTFOObj {
public:
    explicit TPRTFOTextAt(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    uwstring text;
    int32_t positionMode = foPosAbsolute;

protected:
    TPRTFOTextAt(const TPRTFOTextAt&) = default;
    friend class TPRTFOObj;
};

// Break modes of a page break.
enum : int32_t { foBreakAlways = 0, foBreakAbsolute = 2, foBreakSpace = 3 };

class TPRTFOPageBreak : public TPRTFOObj {
public:
    explicit TPRTFOPageBreak(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    // The break test against the body region area: 1 when a new page is
    // needed, else 0 (the used height is the region's height less what is
    // still available in it).
    int Layout(TPRTArea* area) override;
    // The break test itself.
    bool NeedsBreak(int32_t bodyHeight, int32_t usedHeight) const;

    int32_t breakMode = foBreakAlways;

protected:
    TPRTFOPageBreak(const TPRTFOPageBreak&) = default;
    friend class TPRTFOObj;
};

class TPRTFOPageControl : public TPRTFOObj {
public:
    explicit TPRTFOPageControl(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    std::string paperBin;
    std::string nextPaperBin;

protected:
    TPRTFOPageControl(const TPRTFOPageControl&) = default;
    friend class TPRTFOObj;
};

class TPRTFOPageFormat : public TPRTFOObj {
public:
    explicit TPRTFOPageFormat(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int SetAttribute(const std::string& name, const std::string& value) override;
    void ApplyStyle(const TArgStringList& properties) override;
    // Sizes the document's page-format area and draws it at once.
    int Layout(TPRTArea* area) override;

protected:
    TPRTFOPageFormat(const TPRTFOPageFormat&) = default;
    friend class TPRTFOObj;
};

// Base of the two list classes.
class TPRTFOList : public TPRTFOObj {
public:
    TPRTFOList(TPRTFOObj* parent, int32_t type);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyListProperties(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    int32_t listType = foListNumbers;

protected:
    TPRTFOList(const TPRTFOList&) = default;
    friend class TPRTFOObj;
};

class TPRTFOUnorderedList : public TPRTFOList {
public:
    explicit TPRTFOUnorderedList(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }

protected:
    TPRTFOUnorderedList(const TPRTFOUnorderedList&) = default;
    friend class TPRTFOObj;
};

class TPRTFOOrderedList : public TPRTFOList {
public:
    explicit TPRTFOOrderedList(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }

protected:
    TPRTFOOrderedList(const TPRTFOOrderedList&) = default;
    friend class TPRTFOObj;
};

class TPRTFOListItem : public TPRTFOObj {
public:
    // Takes the list type of a list parent; its number is the parent's
    // child count once it is appended (the first item is 1).
    explicit TPRTFOListItem(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override;
    int Layout(TPRTArea* area) override;

    int32_t listType = foListNumbers;
    int32_t itemNumber = 0;
    // Built at layout.
    uwstring label;

protected:
    TPRTFOListItem(const TPRTFOListItem&) = default;
    friend class TPRTFOObj;
};

class TPRTFOInlineParagraph : public TPRTFOObj {
public:
    explicit TPRTFOInlineParagraph(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    int Layout(TPRTArea* area) override;

protected:
    TPRTFOInlineParagraph(const TPRTFOInlineParagraph&) = default;
    friend class TPRTFOObj;
};

// An inline SVG picture. The picture is shared with clones and with the SVG
// areas made from the object, and freed with its last holder.
class TPRTFOSVGImage : public TPRTFOObj {
public:
    // Makes an empty picture through the installed factory (none without).
    explicit TPRTFOSVGImage(TPRTFOObj* parent);
    TPRTFOObj* Clone() const override { return CloneAs(*this); }
    void ApplyStyle(const TArgStringList& properties) override;
    int Layout(TPRTArea* area) override;

    TSVGPicture* Picture() const { return picture.get(); }

    std::shared_ptr<TSVGPicture> picture;

protected:
    TPRTFOSVGImage(const TPRTFOSVGImage&) = default;
    friend class TPRTFOObj;
};

#endif
