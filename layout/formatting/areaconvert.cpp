// Areas turned back into formatting objects, and the re-flow of a group for
// a new body width that uses them.
#include "formatting/area.h"
#include "formatting/foobj.h"

namespace {

// Only a root is given the document here. With a parent, the document argument is ignored.
template <class T>
T* root_or_child(TPRTFOObj* parentObject, TPRTDocument* document)
{
    T* object = new T(parentObject);
    if (parentObject == nullptr)
        object->document = document;
    return object;
}

// The results are dropped: a child joins the tree through the parent object passed to it, and one
// that returns null simply adds no object.
void pass_to_children(const TArenaVector<TPRTArea*>& children, TPRTDocument* document, TPRTFOObj* object)
{
    for (TPRTArea* child : children)
        child->BuildFormattingObject(document, object);
}

}  // namespace

// The null parent makes the result a root. Callers must expect null, which the base version
// returns and a line returns when it has no parent.
TPRTFOObj* TPRTArea::ToFormattingObject(TPRTDocument* doc) { return BuildFormattingObject(doc, nullptr); }

// A kind without its own version is left out of the rebuilt tree together with its children, since
// nothing here descends into them.
TPRTFOObj* TPRTArea::BuildFormattingObject(TPRTDocument*, TPRTFOObj*) { return nullptr; }

TPRTFOObj* TPRTParagraphArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = root_or_child<TPRTFOParagraph>(parentObject, doc);
    object->CopyStyleFromArea(this);
    // Conversion also changes the area: without an explicit width it takes the width the object
    // holds after the style copy.
    if (explicitWidth == 0)
        width = object->width;
    pass_to_children(m_children, doc, object);
    return object;
}

// The group comes back empty, because its children are not passed on.
TPRTFOObj* TPRTGroupArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = new TPRTFOGroup(parentObject, parentObject == nullptr ? doc : nullptr);
    object->CopyStyleFromArea(this);
    return object;
}

TPRTFOObj* TPRTAreaArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = root_or_child<TPRTFOArea>(parentObject, doc);
    object->CopyStyleFromArea(this);
    return object;
}

TPRTFOObj* TPRTTableRowArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = root_or_child<TPRTFOTableRow>(parentObject, doc);
    object->CopyStyleFromArea(this);
    pass_to_children(m_children, doc, object);
    return object;
}

TPRTFOObj* TPRTTableCellArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = new TPRTFOTableCell(parentObject, nullptr);
    if (parentObject == nullptr)
        object->document = doc;
    object->CopyStyleFromArea(this);
    // This must follow the style copy, which would otherwise put the old width back.
    if (sharedWidth)
        object->width = 0;
    pass_to_children(m_children, doc, object);
    return object;
}

TPRTFOObj* TPRTImageArea::BuildFormattingObject(TPRTDocument* doc, TPRTFOObj* parentObject)
{
    auto* object = root_or_child<TPRTFOImage>(parentObject, doc);
    object->CopyStyleFromArea(this);
    // Without its name a rebuilt image would lay out as nothing.
    object->imageName = imageName;
    object->partition = partition;
    object->language = language;
    object->compression = compression;
    object->quality = quality;
    return object;
}

// A line makes no object of its own. It adds its text to the parent and returns that same parent,
// so the result is not a new object to release.
TPRTFOObj* TPRTLineArea::BuildFormattingObject(TPRTDocument*, TPRTFOObj* parentObject)
{
    if (parentObject == nullptr)
        return nullptr;
    for (TPRTArea* child : m_children)
        if (child->kind == areaText || child->kind == areaSpace)
            parentObject->AddTextFromArea(child);
    // A wrapped line ends in a space so that words do not join: lines "ab" and "cd" without breaks
    // give "ab cd ". A forced break is kept as a newline.
    parentObject->AddText(uwstring(endsWithBreak ? u"\n" : u" "));
    return parentObject;
}

void TPRTGroupArea::ReflowToWidth(int newWidth)
{
    // The temporary group serves as parent for the rebuilt objects, so lines and cells have
    // something to attach to and the document is reachable from the root.
    auto* temporary = new TPRTFOGroup(nullptr, document);
    temporary->width = newWidth;
    width = newWidth;
    // The insets are summed in 64 bits so the sum cannot overflow. Width 10000 with insets 500 and
    // 300 gives 9200.
    const int32_t innerWidth = sat_sub(newWidth, static_cast<int64_t>(insets.left) + insets.right);
    // The loop walks a copy, so a change to the child list during layout does not disturb it.
    const std::vector<TPRTArea*> snapshot(m_children.begin(), m_children.end());
    for (TPRTArea* child : snapshot) {
        bool rebuild = false;
        if (child->kind == areaTableRow) {
            // One cell with width mode 1 or 2 is enough to rebuild the whole row.
            for (TPRTArea* cell : child->Children())
                if (cell->widthMode == 1 || cell->widthMode == 2)
                    rebuild = true;
        } else if (child->kind == areaParagraph) {
            // A paragraph already at the inner width, or with an explicit one, keeps its lines.
            rebuild = child->width != innerWidth && child->explicitWidth == 0;
        }
        if (!rebuild)
            continue;
        TPRTFOObj* object = child->BuildFormattingObject(document, temporary);
        if (object == nullptr)
            continue;
        // The children go only after the object is built, because its text is read from them.
        // Layout then fills the emptied area again.
        child->ReleaseChildren();
        if (child->kind == areaTableRow) {
            object->width = newWidth;
            child->width = newWidth;
            // The old maximum belongs to the cells just released.
            static_cast<TPRTTableRowArea*>(child)->tallestCellHeight = 0;
        } else {
            // The paragraph takes the new width; its copy of the old one
            // would lay it out as before.
            object->width = innerWidth;
            child->width = innerWidth;
        }
        child->x = x;
        object->Layout(child);
        child->Arrange();
        TPRTFOObj::Release(object);
    }
    // Heights may have changed, so the group is arranged once after the loop. The temporary group
    // is released last because the rebuilt objects were given it as parent.
    Arrange();
    TPRTFOObj::Release(temporary);
}
