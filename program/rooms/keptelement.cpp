/*
 * Carries XML elements through load, copy and save as plain text, with a rectangle worked out once
 * from the attributes. Both copy methods go through the private copying constructor, which takes
 * over text, rectangle and position flag without reading attributes again. Drawing and hit testing
 * are stubbed out. WriteChildrenXML then sorts an object's children by that flag, so a writer has
 * to call it once with trailing false and once with true to get all of them out.
 */
#include "rooms/keptelement.h"

#include "foundation/ovtypes.h"

#include <limits>

namespace {

// The rectangle of the attributes; empty when they do not give one that
// fits, and for info labels, which are no part of their object's extent.
TXYWH RectOf(const QString& elementName, const TXmlAttribs& attribs)
{
    if (elementName.compare(QLatin1String("label"), Qt::CaseInsensitive) == 0)
        return TXYWH{};
    // Held in 64 bits so that the sums below cannot wrap: left 2147483647 with width 1 gives
    // 2147483648, which is over the limit and yields the empty rectangle.
    const qint64 left = attribs.IntValue(QStringLiteral("left"));
    const qint64 top = attribs.IntValue(QStringLiteral("top"));
    const qint64 width = attribs.IntValue(QStringLiteral("width"));
    const qint64 height = attribs.IntValue(QStringLiteral("height"));
    constexpr qint64 largest = std::numeric_limits<int>::max();
    if (width < 0 || height < 0 || left + width > largest || top + height > largest)
        return TXYWH{};
    return TXYWH{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height)};
}

} // namespace

TOV_KeptElement::TOV_KeptElement(TOV_Object* aParent, const QString& elementName, const QString& text,
                                 const TXmlAttribs& attribs, bool afterMetaData)
    : TOV_Object(ovUnknown, aParent, RectOf(elementName, attribs)), FElementName(elementName), FText(text),
      FAfterMetaData(afterMetaData)
{
}

TOV_KeptElement::TOV_KeptElement(TOV_Object* aParent, const TOV_KeptElement& src)
    : TOV_Object(ovUnknown, aParent, src.FRect), FElementName(src.FElementName), FText(src.FText),
      FAfterMetaData(src.FAfterMetaData)
{
}

void TOV_KeptElement::WriteXML(QIODevice& textfile) { WriteXmlLine(textfile, FText.toUtf8()); }

TOV_Object* TOV_KeptElement::CreateCopy(TOV_Object* aParent, bool) { return new TOV_KeptElement(aParent, *this); }

TOV_Object* TOV_KeptElement::CreateTableEditorCopy(TOV_Object* aParent) { return new TOV_KeptElement(aParent, *this); }

void TOV_KeptElement::DrawGPObject(QPainter&, int, int, TViewOptions, TViewmode, TDrawState, const TXYWH*) {}

TOV_Object* TOV_KeptElement::GetObjectAt(const TPoint&, const QTransform&, QTransform&, bool, bool, int& hitarea)
{
    // The out value is set even on a miss; gt stays as the caller passed it.
    hitarea = htNone;
    return nullptr;
}

bool TOV_KeptElement::HitTest(const TPointF&, TPointF&, TPointF&, THitTestRegion& hitrgn)
{
    hitrgn = htNone;
    return false;
}

void WriteChildrenXML(TOV_Object* obj, QIODevice& textfile, bool trailing)
{
    for (int i = 0; i < obj->ChildCount(); ++i) {
        TOV_Object* c = obj->ChildAt(i);
        // For any other class the cast gives nullptr and the test false, so such a child is
        // written only in the pass before METADATA.
        const auto* kept = dynamic_cast<const TOV_KeptElement*>(c);
        if ((kept && kept->WrittenAfterMetaData()) == trailing)
            c->WriteXML(textfile);
    }
}
