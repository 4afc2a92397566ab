// List layout: one item area per list item, each with its label in a bullet
// area at the item's left edge and its content in a paragraph 20 points to
// the right.
#include "formatting/area.h"
#include "formatting/folayout.h"
#include "formatting/foobj.h"

namespace {

// Indent of the item text and width of the label box (2 points between).
constexpr int32_t kItemIndent = 20000;

uwstring list_label(int32_t type, int32_t number)
{
    uwstring label;
    auto letter = [&](int64_t code, char16_t punctuation) {
        // Letters run on past the alphabet; codes that are no character give none.
        if (code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
            label.append(static_cast<UChar32>(code));
        label.append(punctuation);
    };
    switch (type) {
    case foListNumbers:
        label = int_to_uwstring(number);
        label.append(u'.');
        break;
    case foListLowerAlpha: letter(96 + static_cast<int64_t>(number), u')'); break;
    case foListUpperAlpha: letter(64 + static_cast<int64_t>(number), u'.'); break;
    case foListLowerRoman:
        label = int_to_roman_lower(number);
        label.append(u'.');
        break;
    case foListUpperRoman:
        label = int_to_roman_upper(number);
        label.append(u'.');
        break;
    case foListCircle: label = uwstring(u"\u25CB"); break;
    case foListDisc: label = uwstring(u"\u25CF"); break;
    case foListSquare: label = uwstring(u"\u25A0"); break;
    default: break;
    }
    return label;
}

}  // namespace

int TPRTFOList::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    for (TPRTFOObj* child : children) {
        if (child == nullptr || child->kind != foListItem)
            continue;
        child->Layout(new TPRTListItemArea(area, area->document));
    }
    return 0;
}

int TPRTFOListItem::Layout(TPRTArea* area)
{
    TLayoutDepthGuard guard;
    if (area == nullptr || !guard.ok())
        return 0;
    area->insets = margins;
    auto* itemParagraph = new TPRTListItemParaArea(area, area->document);
    itemParagraph->x = sat_add(itemParagraph->x, kItemIndent);
    itemParagraph->width = sat_sub(itemParagraph->width, kItemIndent);
    label = list_label(listType, itemNumber);
    auto* bullet = new TPRTListItemBulletArea(area, area->document, listType, label, font);
    bullet->itemNumber = itemNumber;
    for (TPRTFOObj* child : children)
        if (child != nullptr)
            child->Layout(itemParagraph);
    return 0;
}
