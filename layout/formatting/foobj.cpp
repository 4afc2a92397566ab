/*
 * Builds the tree of formatting objects that layout later walks: texts, paragraphs, tables, lists,
 * images, queues and page masters. The shared base constructor copies the font and some paragraph
 * settings from the parent and links the new object into the parent's child list before the
 * derived constructor's body runs, so those bodies can read their own position from the list.
 * Objects are reference counted; a parent's destructor gives up its hold on its children. A page
 * master stands apart: it has no parent and keeps three regions outside the child list, remade
 * whenever its page style is applied.
 */
#include "formatting/foobj.h"

#include <climits>
#include <vector>

#include "core/containers.h"
#include "core/exceptions.h"
#include "drivers/outputdriver.h"
#include "formatting/blockstream.h"
#include "formatting/fodocbridge.h"
#include "formatting/fopagestyle.h"
#include "formatting/fosvg.h"
#include "formatting/renderer.h"

namespace {

// Length conversion needs no driver; documents without a renderer (the
// layout-XML document, tests) convert through this one.
TPRTRenderer& measuring_renderer()
{
    // Made at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static TPRTRenderer renderer(nullptr, nullptr);
    return renderer;
}

// The font a formatting object starts with.
const TPRTFontRecord& object_default_font()
{
    static const TPRTFontRecord record{"Arial", 400, 0, 0, 12.0, 10.0, std::string(1, 'G'), 0};
    return record;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and sharing

TPRTFOObj::TPRTFOObj(TPRTFOObj* parentObject, TPRTDocument* rootDocument)
    : document(parentObject != nullptr ? parentObject->document : rootDocument),
      font(parentObject != nullptr ? parentObject->font : object_default_font())
{
    // A root object keeps the default font and the default paragraph settings, and is linked
    // nowhere.
    if (parentObject == nullptr)
        return;
    // Refused before anything is linked, so nothing needs undoing.
    if (parentObject->depth + 1 > kMaxDepth)
        throw parse_error("formatting objects nested too deeply");
    // Just these four paragraph settings come from the parent. A class that needs more copies it
    // in its own constructor, as TPRTFOParagraph does with autoFontSize and TPRTFOImage with the
    // whole record.
    paragraph.alignment = parentObject->paragraph.alignment;
    paragraph.lineSpacing = parentObject->paragraph.lineSpacing;
    paragraph.lineHeight = parentObject->paragraph.lineHeight;
    paragraph.direction = parentObject->paragraph.direction;
    // From here on the object is the last entry in the parent's list. TPRTFOTableCell and
    // TPRTFOListItem rely on this to find their column and number.
    AppendTo(parentObject);
}

// Makes a deep copy that has no parent; the caller links it where it is wanted. Fields missing
// from this list, such as the parent and the reference count, start fresh instead of being taken
// from the prototype.
TPRTFOObj::TPRTFOObj(const TPRTFOObj& prototype)
    : kind(prototype.kind), document(prototype.document), margins(prototype.margins),
      borderWidths(prototype.borderWidths), backgroundColor(prototype.backgroundColor),
      borderColors(prototype.borderColors), font(prototype.font), breaks(prototype.breaks),
      paragraph(prototype.paragraph), left(prototype.left), top(prototype.top),
      explicitAreaWidth(prototype.explicitAreaWidth), width(prototype.width), widthValue(prototype.widthValue),
      height(prototype.height), minHeight(prototype.minHeight), heightGiven(prototype.heightGiven),
      widthMode(prototype.widthMode)
{
    // Empty slots left by DetachFromParent are dropped here, so a child's index in the copy can be
    // lower than in the prototype. The copy has no parent yet, so the depths set below count from
    // the copy itself.
    for (TPRTFOObj* child : prototype.children) {
        if (child == nullptr)
            continue;
        TPRTFOObj* copy = child->Clone();
        copy->AppendTo(this);
    }
}

// Does not take the object out of a former parent's list, so it must be detached first. The
// reference count is not raised either: the list takes over a reference, which the parent's
// destructor gives up. The depth limit is checked in the constructor, not here.
void TPRTFOObj::AppendTo(TPRTFOObj* newParent)
{
    parent = newParent;
    depth = newParent->depth + 1;
    newParent->children.Add(this);
}

TPRTFOObj::~TPRTFOObj()
{
    fodoc::forget_object(document, this);
    // Last child first. A child that survives (another holder keeps it)
    // forgets us first, so it never reaches back into a deleted parent. The
    // list is emptied up front so that no child searches it on its way out.
    decltype(children) owned;
    owned.Swap(children);
    for (int i = owned.Count() - 1; i >= 0; --i) {
        TPRTFOObj* child = owned[i];
        if (child == nullptr)
            continue;
        if (child->parent == this)
            child->parent = nullptr;
        Release(child);
    }
    // Reached with a parent still set when the object is deleted while linked. When the parent is
    // the one releasing it, the link has already been cleared and no search takes place.
    if (parent != nullptr)
        parent->children.Remove(this);
    parent = nullptr;
}

void TPRTFOObj::Release(TPRTFOObj* object)
{
    if (object == nullptr)
        return;
    // With a count of 2 the first call leaves 1 and the object lives on; the second call deletes
    // it, and its children are then released in turn.
    if (--object->refCount <= 0)
        delete object;
}

TPRTFOObj* TPRTFOObj::Clone() const { return CloneAs(*this); }

// ---------------------------------------------------------------------------
// Tree

bool TPRTFOObj::IsInTableRow() const
{
    // The object itself is tested too, as long as it has a parent. The walk ends at the topmost
    // object without testing its kind, so a row without a parent gives false.
    for (const TPRTFOObj* object = this; object->parent != nullptr; object = object->parent)
        if (object->kind == foTableRow)
            return true;
    return false;
}

// Searches depth first, starting with the object itself, and stops at the first page function
// found.
bool TPRTFOObj::ContainsPageFunction() const
{
    if (kind == foPageFunc)
        return true;
    for (const TPRTFOObj* child : children)
        if (child != nullptr && child->ContainsPageFunction())
            return true;
    return false;
}

void TPRTFOObj::DetachFromParent()
{
    if (parent == nullptr)
        return;
    // The slot is emptied, not removed, so siblings keep their indexes and a loop over the list by
    // index is not upset. This is why walks over children test for null. Nothing is released: the
    // reference the list held passes to the caller.
    for (TPRTFOObj*& entry : parent->children)
        if (entry == this)
            entry = nullptr;
    parent = nullptr;
}

TPRTRenderer* TPRTFOObj::Renderer() const { return fodoc::renderer(document); }

// Gives a renderer even when the document has none, so lengths can be converted at any time.
// SelectRendererFont has no such fallback and does nothing without a renderer.
TPRTRenderer& TPRTFOObj::Lengths() const
{
    TPRTRenderer* renderer = Renderer();
    return renderer != nullptr ? *renderer : measuring_renderer();
}

void TPRTFOObj::SelectRendererFont() const
{
    if (TPRTRenderer* renderer = Renderer())
        renderer->SelectFont(font.family, font.weight, font.italic != 0, font.size);
}

double TPRTFOObj::DocumentVersion() const { return fodoc::version(document); }

// Takes a snapshot of the parent's break settings; later changes to the parent do not follow.
// Before document version 3.0, or without a parent, the object's own defaults stay. The parent
// must already be linked, so constructors call this from their bodies.
void TPRTFOObj::InheritBreaks()
{
    if (parent != nullptr && DocumentVersion() >= 3.0)
        breaks = parent->breaks;
}

int TPRTFOObj::ParentWidth() const { return parent != nullptr ? parent->width : 0; }
int TPRTFOObj::ParentHeight() const { return parent != nullptr ? parent->height : 0; }

void TPRTFOObj::AddText(const uwstring& text)
{
    // The new text has this object's font from its construction.
    auto* child = new TPRTFOText(this, text);
    // Set after construction because the font copied from this object carries this object's own
    // flag. The child is already in the list, which holds it, so the pointer need not be kept.
    child->font.variableText = fodoc::in_variable_text(document) ? 1 : 0;
}

// Saves objects in long paragraphs by joining texts into one TPRTFOTextPieces. With a limit of 3
// and an empty paragraph, the first three texts become objects of their own and the fourth starts
// a joined one.
void TPRTFOParagraph::AddTextCompact(const uwstring& text)
{
    // A short paragraph keeps an object per text, as AddText makes them.
    if (children.Count() < long_block_limits().compactAfterChildren) {
        AddText(text);
        return;
    }
    // Built the way AddText builds a child's font, flag included, so that texts inside and outside
    // variable text are not joined under one font.
    TPRTFontRecord pieceFont = font;
    pieceFont.variableText = fodoc::in_variable_text(document) ? 1 : 0;
    // Only the last child may take the text, since joining it to an earlier one would change the
    // reading order. A different kind, an empty slot, another font or too much text starts a new
    // joined object, which links itself to this paragraph.
    TPRTFOObj* last = children.Count() > 0 ? children[children.Count() - 1] : nullptr;
    auto* pieces = last != nullptr && last->kind == foTextPieces ? static_cast<TPRTFOTextPieces*>(last) : nullptr;
    if (pieces == nullptr || !(pieces->font == pieceFont) || !pieces->CanTake(text))
        pieces = new TPRTFOTextPieces(this, pieceFont);
    pieces->Append(text);
}

// Undoes the joining of AddTextCompact: every joined object is replaced, at its place in the
// order, by one text object per piece. Without joined objects the list is left untouched.
void TPRTFOParagraph::ExpandTextPieces()
{
    bool any = false;
    for (const TPRTFOObj* child : children)
        any = any || (child != nullptr && child->kind == foTextPieces);
    if (!any)
        return;
    // The list is emptied and refilled from this copy because a new TPRTFOText can only add itself
    // at the end. Going through the old order and adding everything again keeps the sequence,
    // empty slots included.
    const std::vector<TPRTFOObj*> before(children.begin(), children.end());
    children.Clear();
    for (TPRTFOObj* child : before) {
        if (child == nullptr || child->kind != foTextPieces) {
            children.Add(child);
            continue;
        }
        auto* pieces = static_cast<TPRTFOTextPieces*>(child);
        for (int i = 0; i < pieces->PieceCount(); ++i) {
            auto* text = new TPRTFOText(this, pieces->Piece(i));
            // The joined object's font is used, since the paragraph's font may have changed after
            // the texts were added.
            text->font = pieces->font;
        }
        // Already out of the list: it must not look for itself there.
        pieces->parent = nullptr;
        Release(pieces);
    }
}

// The base class lays out nothing and reports 0; kinds that produce areas supply their own.
int TPRTFOObj::Layout(TPRTArea*) { return 0; }

// ---------------------------------------------------------------------------
// Classes

TPRTFOTable::TPRTFOTable(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foTable;
    width = ParentWidth();
}

TPRTFORowFormat::TPRTFORowFormat(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foRowFormat;
    width = ParentWidth();
    // Sizes here are in millipoints, so this is 2 points of margin and, below, half a point of
    // border. TPRTFOColumnDef falls back to the same two values.
    margins.SetAll(2000);
    borderWidths.SetAll(500);
}

TPRTFOTableRow::TPRTFOTableRow(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foTableRow;
    width = ParentWidth();
    InheritBreaks();
}

TPRTFOTableCell::TPRTFOTableCell(TPRTFOObj* row, TPRTFOObj* rowFormat) : TPRTFOObj(row)
{
    kind = foTableCell;
    margins.SetAll(2000);
    // This value remains only for a cell without a matching column; otherwise the column's border
    // widths replace it below.
    borderWidths.SetAll(-1);
    if (row == nullptr || rowFormat == nullptr)
        return;
    // The cell is already linked, so the last index is its own: the third cell sees a count of 3
    // and takes the column at index 2. Cells beyond the last column keep the row's font and the
    // defaults above.
    const int index = row->children.Count() - 1;
    if (index < 0 || index >= rowFormat->children.Count())
        return;
    const TPRTFOObj* column = rowFormat->children[index];
    if (column == nullptr)
        return;
    // The column's font and paragraph settings win over those just copied from the row. Width and
    // break settings are not taken.
    font = column->font;
    paragraph = column->paragraph;
    margins = column->margins;
    borderWidths = column->borderWidths;
    backgroundColor = column->backgroundColor;
    borderColors = column->borderColors;
}

TPRTFOParagraph::TPRTFOParagraph(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foParagraph;
    margins.top = 3000;
    margins.bottom = 3000;
    if (parentObject != nullptr) {
        // Not among the settings the base constructor passes on, so it is copied here to reach
        // nested paragraphs.
        paragraph.autoFontSize = parentObject->paragraph.autoFontSize;
        width = parentObject->width;
    }
    InheritBreaks();
}

TPRTFOField::TPRTFOField(TPRTFOObj* parentObject, TXMLFieldNode* node) : TPRTFOParagraph(parentObject)
{
    // The paragraph constructor has already run and set its own kind, margins and breaks; only the
    // kind is replaced.
    kind = foField;
    fieldNode = node;
}

TPRTFORegion::TPRTFORegion(TPRTFOObj* parentObject, TPRTDocument* rootDocument) : TPRTFOObj(parentObject, rootDocument)
{
    kind = foRegion;
}

TPRTFOArea::TPRTFOArea(TPRTFOObj* parentObject) : TPRTFORegion(parentObject) { kind = foArea; }

TPRTFOImage::TPRTFOImage(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foImage;
    if (parentObject != nullptr) {
        width = parentObject->width;
        paragraph = parentObject->paragraph;
    }
}

TPRTFOPageFunc::TPRTFOPageFunc(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foPageFunc; }

TPRTFOText::TPRTFOText(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foText; }

TPRTFOText::TPRTFOText(TPRTFOObj* parentObject, const uwstring& value) : TPRTFOObj(parentObject), text(value)
{
    kind = foText;
}

TPRTFOTextPieces::TPRTFOTextPieces(TPRTFOObj* parentObject, const TPRTFontRecord& pieceFont) : TPRTFOObj(parentObject)
{
    kind = foTextPieces;
    font = pieceFont;
}

bool TPRTFOTextPieces::CanTake(const uwstring& piece) const
{
    // A quarter of the largest length: room for whatever a layout step adds.
    constexpr int32_t kMaxJoinedLength = INT32_MAX / 4;
    // Subtracting from the limit avoids the overflow that adding two lengths could cause.
    // AddTextCompact does not ask this for a new object, so one oversized text still gets an
    // object of its own; the difference is then negative and every further piece is refused.
    return piece.length() <= kMaxJoinedLength - JoinedLength();
}

void TPRTFOTextPieces::Append(const uwstring& piece)
{
    if (piece.length() > 0)
        m_text.append(piece.getBuffer(), static_cast<size_t>(piece.length()));
    // Records where the piece ends in the joined text. Adding "ab", an empty text and "cde" gives
    // the ends 2, 2 and 5, so the empty text survives as a piece of length 0 and the piece count
    // matches the calls.
    m_ends.push_back(JoinedLength());
}

uwstring TPRTFOTextPieces::Piece(int index) const
{
    // The index is not checked; callers stay from 0 to below PieceCount().
    return uwstring(m_text.data() + PieceStart(index), PieceLength(index));
}

TPRTFOColumnDef::TPRTFOColumnDef(TPRTFOObj* parentObject, const TPRTFOObj* prototype) : TPRTFOObj(parentObject)
{
    kind = foColumnDef;
    if (prototype != nullptr && prototype->kind == foRowFormat) {
        margins = prototype->margins;
        borderWidths = prototype->borderWidths;
        font = prototype->font;
        paragraph = prototype->paragraph;
        borderColors = prototype->borderColors;
    } else {
        margins.SetAll(2000);
        borderWidths.SetAll(500);
    }
}

TPRTFOGroup::TPRTFOGroup(TPRTFOObj* parentObject, TPRTDocument* rootDocument) : TPRTFOObj(parentObject, rootDocument)
{
    kind = foGroup;
    if (parentObject != nullptr)
        width = parentObject->width;
    InheritBreaks();
}

// Matches the name without regard to ASCII case, so "Header-Page" is found as well. An unknown
// name gives foQueueNone and is not an error.
int32_t TPRTFOQueue::QueueKind(const std::string& queueName)
{
    static const struct {
        const char* name;
        int32_t kind;
    } kinds[] = {
        {"header-page", foQueueHeaderPage},
        {"header-first-page", foQueueHeaderFirstPage},
        {"header-last-page", foQueueHeaderLastPage},
        {"header-one-page", foQueueHeaderOnePage},
        {"header-dynamic", foQueueHeaderDynamic},
        {"footer-page", foQueueFooterPage},
        {"footer-first-page", foQueueFooterFirstPage},
        {"footer-last-page", foQueueFooterLastPage},
        {"footer-one-page", foQueueFooterOnePage},
        {"footer-dynamic", foQueueFooterDynamic},
    };
    for (const auto& entry : kinds)
        if (ascii_equal_nocase(queueName, entry.name))
            return entry.kind;
    return foQueueNone;
}

TPRTFOQueue::TPRTFOQueue(TPRTFOObj* parentObject, const std::string& name)
    : TPRTFOObj(parentObject), queueKind(QueueKind(name)), queueName(name)
{
    kind = foQueue;
}

TPRTFOQueue::TPRTFOQueue(TPRTDocument* rootDocument, const std::string& name)
    : TPRTFOObj(nullptr, rootDocument), queueKind(QueueKind(name)), queueName(name)
{
    kind = foQueue;
    // Without a parent there is no font to inherit, so the first page master's header region
    // supplies it, for footer queues too. If there is no master or header region, the default font
    // stays.
    if (const TPRTFOPageMaster* master = fodoc::first_page_master(rootDocument))
        if (master->headerRegion != nullptr)
            font = master->headerRegion->font;
}

TPRTFOVertSpace::TPRTFOVertSpace(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foVertSpace; }

TPRTFODelayed::TPRTFODelayed(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foDelayed; }

TPRTFOTextAt::TPRTFOTextAt(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foTextAt; }

TPRTFOPageBreak::TPRTFOPageBreak(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foPageBreak; }

bool TPRTFOPageBreak::NeedsBreak(int32_t bodyHeight, int32_t usedHeight) const
{
    switch (breakMode) {
    // Here height is a position on the page: a break is needed once the used height has passed it,
    // while an equal height still fits.
    case foBreakAbsolute: return height < usedHeight;
    // Here height is the space still wanted. With a body of 648000 and 600000 used, a wish for
    // 48000 leaves exactly 0 and stays on the page, while 50000 leaves -2000 and breaks. Widening
    // the first operand makes the whole calculation 64-bit, so it cannot overflow.
    case foBreakSpace: return static_cast<int64_t>(bodyHeight) - usedHeight - height < 0;
    default: return true;
    }
}

TPRTFOPageControl::TPRTFOPageControl(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foPageControl; }

TPRTFOPageFormat::TPRTFOPageFormat(TPRTFOObj* parentObject) : TPRTFOObj(parentObject) { kind = foPageFormat; }

TPRTFOList::TPRTFOList(TPRTFOObj* parentObject, int32_t type) : TPRTFOObj(parentObject), listType(type) {}

TPRTFOUnorderedList::TPRTFOUnorderedList(TPRTFOObj* parentObject) : TPRTFOList(parentObject, foListDisc)
{
    kind = foUnorderedList;
}

TPRTFOOrderedList::TPRTFOOrderedList(TPRTFOObj* parentObject) : TPRTFOList(parentObject, foListNumbers)
{
    kind = foOrderedList;
}

TPRTFOListItem::TPRTFOListItem(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foListItem;
    // The cast gives null for a missing parent or one that is not a list, and the item then keeps
    // its default list type.
    if (const auto* list = dynamic_cast<const TPRTFOList*>(parentObject))
        listType = list->listType;
    // The item is already in the list, so the first one counts 1. Every entry counts, including
    // children of other kinds and emptied slots.
    if (parentObject != nullptr)
        itemNumber = parentObject->children.Count();
}

TPRTFOObj* TPRTFOListItem::Clone() const
{
    auto* copy = new TPRTFOListItem(*this);
    // The copy starts without a label, whatever the source's label was.
    copy->label = uwstring();
    return copy;
}

TPRTFOInlineParagraph::TPRTFOInlineParagraph(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foInlineParagraph;
    // The parent's margins are not inherited, so these are the object's own starting margins.
    // Margins set later do not change this width.
    if (parentObject != nullptr)
        width = sat_sub(sat_sub(parentObject->width, margins.right), margins.left);
}

TPRTFOSVGImage::TPRTFOSVGImage(TPRTFOObj* parentObject) : TPRTFOObj(parentObject)
{
    kind = foSVGImage;
    // Passes the document's own renderer, which may be null, and not the stand-alone one that
    // Lengths() falls back to.
    picture = make_svg_picture(Renderer());
}

// ---------------------------------------------------------------------------
// Page master

namespace {

// Turns a position and size into edges: the default header rectangle below, at 72000, 36000 and
// sized 504000 by 72000, ends at 576000, 108000.
TPRTRect rect_of(int32_t x, int32_t y, int32_t w, int32_t h) { return TPRTRect{x, y, x + w, y + h}; }

}  // namespace

TPRTFOPageMaster::TPRTFOPageMaster(TPRTDocument* rootDocument) : TPRTFOObj(nullptr, rootDocument)
{
    kind = foPageMaster;
    font.family = "Arial";
    font.weight = 400;
    font.size = fodoc::default_font_size(rootDocument);
    font.color = fodoc::default_text_color(rootDocument);
    // A4 in millipoints, used until a page style is applied. Lengths() makes this work for a
    // document without a renderer too.
    width = Lengths().LengthToMillipoints(0, "21cm");
    height = Lengths().LengthToMillipoints(0, "29.7cm");
    headerRect = rect_of(72000, 36000, 504000, 72000);
    footerRect = rect_of(72000, 756000, 504000, 72000);
    bodyRect = rect_of(72000, 72000, 432000, 648000);
    // Must come after the font and rectangles are set, because the regions are made from them.
    RebuildRegions(nullptr);
}

TPRTFOPageMaster::TPRTFOPageMaster(const TPRTFOPageMaster& prototype)
    : TPRTFOObj(prototype), headerRect(prototype.headerRect), footerRect(prototype.footerRect),
      bodyRect(prototype.bodyRect), printerOrientation(prototype.printerOrientation)
{
    paperBin.clear();
    // The base copy does not cover the regions, as they are not children. The copy makes its own,
    // so that the two masters can be changed and deleted independently.
    RebuildRegions(&prototype);
}

TPRTFOObj* TPRTFOPageMaster::Clone() const { return new TPRTFOPageMaster(*this); }

TPRTFOPageMaster::~TPRTFOPageMaster()
{
    // The regions have no parent and are in no child list, so the base destructor would not
    // release them.
    Release(headerRegion);
    Release(footerRegion);
    Release(bodyRegion);
}

TPRTFORegion* TPRTFOPageMaster::MakeRegion(const TPRTRect& rect, const TPRTFORegion* styleSource) const
{
    auto* region = new TPRTFORegion(nullptr, document);
    region->left = rect.left;
    region->top = rect.top;
    // The rectangle holds edges, while a region holds a position and a size.
    region->width = sat_sub(rect.right, rect.left);
    region->height = sat_sub(rect.bottom, rect.top);
    if (styleSource != nullptr) {
        // A copy's region is styled after the prototype's but belongs to the copy alone.
        region->font = styleSource->font;
        region->paragraph.alignment = styleSource->paragraph.alignment;
        region->paragraph.lineSpacing = styleSource->paragraph.lineSpacing;
        region->paragraph.lineHeight = styleSource->paragraph.lineHeight;
        region->paragraph.direction = styleSource->paragraph.direction;
    } else {
        // The master's font is the document's font with the page style's
        // family and size applied.
        region->font = font;
        region->paragraph = paragraph;
    }
    return region;
}

// Needs the region pointers to be null or valid on entry. The source must be another master, never
// this one, because the old regions are released before the source's are read. Region pointers
// fetched earlier are stale afterwards unless their holder has its own reference.
void TPRTFOPageMaster::RebuildRegions(const TPRTFOPageMaster* regionSource)
{
    Release(headerRegion);
    Release(footerRegion);
    Release(bodyRegion);
    // Cleared before new regions are made, so that if making one throws, the destructor does not
    // release an old region a second time.
    headerRegion = footerRegion = bodyRegion = nullptr;
    headerRegion = MakeRegion(headerRect, regionSource != nullptr ? regionSource->headerRegion : nullptr);
    footerRegion = MakeRegion(footerRect, regionSource != nullptr ? regionSource->footerRegion : nullptr);
    bodyRegion = MakeRegion(bodyRect, regionSource != nullptr ? regionSource->bodyRegion : nullptr);
}

void TPRTFOPageMaster::ApplyPageStyle(const TPRTPageStyle& style)
{
    width = style.pageWidth;
    height = style.pageHeight;
    // The header's rectangle reaches down to the bottom edge of the page, so its region's height
    // is the page height less the top margin.
    headerRect = TPRTRect{style.headerMarginLeft, style.headerMarginTop,
                          sat_sub(style.pageWidth, style.headerMarginRight), style.pageHeight};
    // The footer is placed from the bottom edge: a page height of 842000 and a footer height of
    // 72000 put its top at 770000.
    footerRect = TPRTRect{style.footerMarginLeft, sat_sub(style.pageHeight, style.footerHeight),
                          sat_sub(style.pageWidth, style.footerMarginRight), style.pageHeight};
    bodyRect = TPRTRect{style.bodyMarginLeft, style.bodyMarginTop, sat_sub(style.pageWidth, style.bodyMarginRight),
                        sat_sub(style.pageHeight, style.bodyMarginBottom)};
    breaks.orphans = style.orphans;
    breaks.widows = style.widows;
    breaks.tableOrphans = style.tableOrphans;
    breaks.tableWidows = style.tableWidows;
    // Only family and size come from the style; weight and colour stay as the constructor set
    // them.
    font.family = style.fontName;
    font.size = style.fontSize;
    paragraph.lineHeight = style.lineHeight;
    paperBin = style.paperBin;
    printerOrientation = style.printerOrientation;
    // Comes after the rectangles, font and line height, which the new regions take from this
    // master. Any changes made directly to the old regions are lost.
    RebuildRegions(nullptr);
    // The regions have no parent to inherit breaks from and MakeRegion does not set them, so this
    // has to follow the rebuild. Only the body region gets them.
    bodyRegion->breaks = breaks;
}
