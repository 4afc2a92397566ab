#include "cards/cardview.h"

#include "cards/cardlayouts.h"
#include "cards/cardtext.h"
#include "cards/cardtextdialog.h"
#include "foundation/drawing.h"
#include "foundation/pathutils.h"
#include "foundation/startup.h"
#include "platform/prompts.h"
#include "rooms/helplines.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString CardClipboardFormat() { return RegisterClipboardFormat(QString::fromLatin1(kClipboardCardObjects)); }

bool IsUserObject(const TOV_CardObject* o) { return o && SelectableCardObjects.contains(o->EObjType()); }

bool IsHandle(THitTestRegion h) { return h >= htLTHandle && h <= htBHandle; }

float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

QRectF Normalised(const QRectF& r) { return r.normalized(); }

} // namespace

TOV_CardViewControl::TOV_CardViewControl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CardViewControl"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setGeometry(0, 0, 400, 400);
    updateResolution();
}

TOV_CardViewControl::~TOV_CardViewControl() = default;

void TOV_CardViewControl::updateResolution() { FDPI = QPointF(logicalDpiX(), logicalDpiY()); }

// ---- The card shown --------------------------------------------------------------------

void TOV_CardViewControl::SetObjTree(TOV_CardCanvas* tree)
{
    FObjTree = tree;
    FSelection.clear();
    FEditObject = nullptr;
    FDraggedObject = nullptr;
    FDraggedLine = -1;
    FLastClickedObj = nullptr;
    FCurrentOp = TCardOperation::opNone;
    update();
}

void TOV_CardViewControl::SetZoomFactor(int zoom)
{
    FZoomFactor = std::max(zoom, 1);
    FitSize();
    update();
}

void TOV_CardViewControl::SetShowGrid(bool on)
{
    FShowGrid = on;
    update();
}

void TOV_CardViewControl::SetGridUnit(int unit)
{
    FGridUnit = unit;
    update();
}

void TOV_CardViewControl::SetGridMod(int mod)
{
    FGridMod = std::max(mod, 1);
    update();
}

void TOV_CardViewControl::SetHorzHelpLinePos(float pos)
{
    if (pos == FHorzHelpLinePos)
        return;
    FHorzHelpLinePos = pos;
    update();
}

void TOV_CardViewControl::SetVertHelpLinePos(float pos)
{
    if (pos == FVertHelpLinePos)
        return;
    FVertHelpLinePos = pos;
    update();
}

void TOV_CardViewControl::SetHorzHelpLine(float position)
{
    if (FHelpLines && FHelpLines->AddHelpLine(hlHorz, position))
        SetModified();
    update();
}

void TOV_CardViewControl::SetVertHelpLine(float position)
{
    if (FHelpLines && FHelpLines->AddHelpLine(hlVert, position))
        SetModified();
    update();
}

void TOV_CardViewControl::SetCurrentEditMode(TCardEditMode mode)
{
    FCurrentEditMode = mode;
    if (mode == TCardEditMode::remSelect || mode == TCardEditMode::remText)
        unsetCursor();
    else if (mode == TCardEditMode::remImage)
        setCursor(Qt::CrossCursor);
}

// ---- Coordinates ------------------------------------------------------------------------

QPointF TOV_CardViewControl::GetPoint(const QPointF& pixel) const
{
    if (FDPI.x() <= 0 || FDPI.y() <= 0 || FZoomFactor <= 0)
        return {};
    const double z = FZoomFactor / 100.0;
    return QPointF(pixel.x() * 25.4 / FDPI.x() / z, pixel.y() * 25.4 / FDPI.y() / z);
}

QPointF TOV_CardViewControl::ToPixel(const QPointF& mm) const
{
    const double z = FZoomFactor / 100.0;
    return QPointF(mm.x() / 25.4 * FDPI.x() * z, mm.y() / 25.4 * FDPI.y() * z);
}

void TOV_CardViewControl::FitSize()
{
    if (!FObjTree)
        return;
    FObjTree->FitSize();
    const QPointF card = ToPixel(QPointF(FObjTree->EWidth(), FObjTree->EHeight())) + QPointF(5, 5);
    const QSize room = parentWidget() ? parentWidget()->size() : QSize();
    // No wider than a widget can be, however large a card format says.
    auto extent = [](double want) { return static_cast<int>(std::clamp(std::nearbyint(want), 0.0, 16000000.0)); };
    setGeometry(0, 0, extent(std::max<double>(room.width(), card.x() + 10)),
                extent(std::max<double>(room.height(), card.y() + 10)));
}

void TOV_CardViewControl::SetModified()
{
    if (OnModified)
        OnModified();
}

// ---- Selection ----------------------------------------------------------------------------

void TOV_CardViewControl::SelectObject(TOV_CardObject* obj, bool exclusive)
{
    if (!obj) {
        if (exclusive)
            ClearSelection();
    } else if (!obj->Selected()) {
        if (exclusive)
            ClearSelection();
        obj->SetSelected(true);
        FSelection.append(obj);
    }
    update();
}

void TOV_CardViewControl::DeselectObject(TOV_CardObject* obj)
{
    if (obj) {
        obj->SetSelected(false);
        FSelection.removeAll(obj);
    }
    update();
}

void TOV_CardViewControl::ClearSelection()
{
    const TOV_CardObjectList selected = FSelection.Objects();
    for (qsizetype i = selected.size() - 1; i >= 0; --i)
        selected.at(i)->SetSelected(false);
    FSelection.clear();
}

void TOV_CardViewControl::SelectObjectsInRect(const TRectF& rect, bool exclusive)
{
    const QRectF r = Normalised(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    if (exclusive)
        SelectObject(nullptr, true);
    if (!FObjTree)
        return;
    TOV_CardObjectList inside;
    FObjTree->SelectObjectsInRect(TRectF{static_cast<float>(r.x()), static_cast<float>(r.y()),
                                         static_cast<float>(r.width()), static_cast<float>(r.height())},
                                  inside);
    for (TOV_CardObject* o : inside)
        SelectObject(o, false);
}

const TOV_CardObjectList& TOV_CardViewControl::SelectedObjects()
{
    FSelectedObjects.clear();
    if (FObjTree)
        FObjTree->GetSelection(FSelectedObjects, SelectableCardObjects);
    return FSelectedObjects;
}

TRectF TOV_CardViewControl::SelectionRect() const
{
    if (FSelection.isEmpty())
        return {};
    double left = std::numeric_limits<int>::max(), top = left;
    double right = -left, bottom = -left;
    for (const TOV_CardObject* o : FSelection.Objects()) {
        const TRectF& r = o->ERect();
        left = std::nearbyint(std::min<double>(left, r.X));
        top = std::nearbyint(std::min<double>(top, r.Y));
        right = std::nearbyint(std::max<double>(right, double(r.X) + r.Width));
        bottom = std::nearbyint(std::max<double>(bottom, double(r.Y) + r.Height));
    }
    if (left < right && top < bottom)
        return TRectF{float(left), float(top), float(right - left), float(bottom - top)};
    return {};
}

// ---- Editing ---------------------------------------------------------------------------------

TOV_CardObjectGroup* TOV_CardViewControl::Group(const TOV_CardObjectList& objects)
{
    if (objects.isEmpty() || !FObjTree)
        return nullptr;
    // The card frees the grouped objects; the selection lets go of them.
    TOV_CardObjectGroup* group = FObjTree->GroupObjects(objects);
    SetModified();
    return group;
}

void TOV_CardViewControl::DuplicateSelection()
{
    const TOV_CardObjectList snapshot = SelectedObjects();
    ClearSelection();
    for (TOV_CardObject* o : snapshot) {
        TOV_CardObject* copy = o->CreateCopy(FObjTree.get());
        if (FObjTree->IndexOfChild(copy) < 0)
            FObjTree->AddChild(copy);
        // A member of a group becomes an object of the card: its place on
        // the card is where the group put it.
        if (o->EParent() != FObjTree) {
            const TPointF p = o->ETopLeft();
            copy->MoveAbsolute(p.X, p.Y);
        }
        copy->MoveRelative(5, 5);
        SelectObject(copy, false);
    }
    FitSize();
    SetModified();
    update();
}

QByteArray TOV_CardViewControl::CardObjectsDocument(const TOV_CardObjectList& objects)
{
    QBuffer doc;
    doc.open(QIODevice::WriteOnly);
    WriteCardLine(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    WriteCardLine(doc, "<card-objects>");
    TOV_CardObjectList copies;
    for (const TOV_CardObject* o : objects)
        copies.append(o->CreateCopy(nullptr));
    copies.WriteXML(doc);
    qDeleteAll(copies);
    WriteCardLine(doc, "</card-objects>");
    return doc.data();
}

void TOV_CardViewControl::CopySelectionToClipboard()
{
    const TOV_CardObjectList snapshot = SelectedObjects();
    ClearSelection();
    const QString text = QString::fromUtf8(CardObjectsDocument(snapshot));
    auto* mime = new QMimeData;
    mime->setText(text);
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    mime->setData(CardClipboardFormat(), utf16);
    QApplication::clipboard()->setMimeData(mime);
    update();
}

bool TOV_CardViewControl::ClipboardHasCardObjects()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(CardClipboardFormat());
}

void TOV_CardViewControl::PasteFromClipboard()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!FObjTree || !mime || !mime->hasFormat(CardClipboardFormat()))
        return;
    const QByteArray block = mime->data(CardClipboardFormat());
    // UTF-16 up to its terminating zero.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData()), block.size() / 2);
    if (const qsizetype zero = text.indexOf(QChar(u'\0')); zero >= 0)
        text.truncate(zero);
    const int before = FObjTree->ChildCount();
    ParseCardObjects(FObjTree.get(), text.toUtf8());
    // Copies pasted onto the card they came from would hide exactly under
    // their originals: they move 5 mm right and down (further while an
    // object of the card stands just there), so that they are seen and can
    // be taken hold of.
    const auto coversOne = [this, before](const TOV_CardObject* pasted) {
        for (int i = 0; i < before; ++i)
            if (FObjTree->ChildAt(i)->ERect() == pasted->ERect())
                return true;
        return false;
    };
    constexpr int kMaxPasteSteps = 50;
    for (int step = 0; step < kMaxPasteSteps; ++step) {
        bool covers = false;
        for (int i = before; i < FObjTree->ChildCount() && !covers; ++i)
            covers = coversOne(FObjTree->ChildAt(i));
        if (!covers)
            break;
        for (int i = before; i < FObjTree->ChildCount(); ++i)
            FObjTree->ChildAt(i)->MoveRelative(5, 5);
    }
    FitSize();
    SetModified();
    update();
}

void TOV_CardViewControl::DrawForPrint(QPainter& g, const QSizeF& pageMm, double dotsPerMm) const
{
    if (!FObjTree)
        return;
    const double w = FObjTree->EWidth(), h = FObjTree->EHeight();
    double scale = 1;
    if (w != 0 && h != 0)
        scale = std::min((pageMm.height() - 30) / h, (pageMm.width() - 30) / w);
    g.save();
    g.scale(dotsPerMm, dotsPerMm);
    g.translate(15, 15);
    g.scale(scale, scale);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    // The card as it is printed: neither its shadow nor selection handles.
    FObjTree->DrawCard(g, false, false);
    g.restore();
}

bool TOV_CardViewControl::Print()
{
    if (!FObjTree)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(FObjTree->EHeight() < FObjTree->EWidth() ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    ov::PrintDialogRequest request;
    request.printer = &printer;
    if (!ov::Prompts().choosePrinter(request))
        return false;
    printer.setDocName(QStringLiteral("Orvanel PrintJob"));
    printer.setFullPage(true);
    QPainter g;
    if (!g.begin(&printer))
        return false;
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    DrawForPrint(g, paper.size(), printer.resolution() / 25.4);
    g.end();
    return true;
}

// ---- Painting -----------------------------------------------------------------------------

void TOV_CardViewControl::updateGridImage()
{
    if (!FGridImage.isNull() && FCachedGridImageSize == size() && FCachedGridImageZoomFactor == FZoomFactor &&
        FCachedGridUnit == FGridUnit && FCachedGridMod == FGridMod)
        return;
    FGridImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    FGridImage.fill(Qt::transparent);
    FCachedGridImageSize = size();
    FCachedGridImageZoomFactor = FZoomFactor;
    FCachedGridUnit = FGridUnit;
    FCachedGridMod = FGridMod;
    const double z = FZoomFactor / 100.0;
    const bool inch = FGridUnit == ovUnitInch;
    const double sx = (inch ? FDPI.x() / 10 : FDPI.x() / 25.4) * z;
    const double sy = (inch ? FDPI.y() / 10 : FDPI.y() / 25.4) * z;
    if (sx <= 0 || sy <= 0)
        return;
    QPainter g(&FGridImage);
    QPen pen(QColor(0, 0, 255, 64), 1, Qt::DotLine);
    g.setPen(pen);
    const int nx = static_cast<int>(std::lround(width() / sx));
    for (int i = 0; i <= nx; ++i)
        if (i % FGridMod == 0)
            g.drawLine(QPointF(i * sx, 0), QPointF(i * sx, height()));
    const int ny = static_cast<int>(std::lround(height() / sy));
    for (int i = 0; i <= ny; ++i)
        if (i % FGridMod == 0)
            g.drawLine(QPointF(0, i * sy), QPointF(width(), i * sy));
}

void TOV_CardViewControl::drawHelpLine(QPainter& g, const THelpLineItem& line) const
{
    if (line.HelpLineType == hlVert) {
        const double x = ToPixel(QPointF(line.Position, 0)).x();
        g.drawLine(QPointF(x, 0), QPointF(x, height()));
    } else {
        const double y = ToPixel(QPointF(0, line.Position)).y();
        g.drawLine(QPointF(0, y), QPointF(width(), y));
    }
}

void TOV_CardViewControl::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), Qt::white);
    updateResolution();
    const double z = FZoomFactor / 100.0;
    if (FObjTree) {
        g.save();
        g.scale(FDPI.x() / 25.4 * z, FDPI.y() / 25.4 * z);
        TOV_CardCanvas::OutlineWidth() = static_cast<float>(0.5 / z);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        FObjTree->DrawGPObject(g, 0, 0, true);
        g.restore();
    }
    if (FShowGrid) {
        updateGridImage();
        g.drawImage(0, 0, FGridImage);
    }
    QPen guide(QColor(128, 128, 128), 0, Qt::DotLine);
    g.setPen(guide);
    if (FHorzHelpLinePos > 0)
        drawHelpLine(g, THelpLineItem(hlHorz, FHorzHelpLinePos));
    else if (FVertHelpLinePos > 0)
        drawHelpLine(g, THelpLineItem(hlVert, FVertHelpLinePos));
    if (FHelpLines)
        for (int i = 0; i < FHelpLines->Count(); ++i)
            drawHelpLine(g, *FHelpLines->Items(i));
    if (FCurrentOp == TCardOperation::opSelecting || FCurrentOp == TCardOperation::opRectangle) {
        const QRectF r = Normalised(FSelectionRect);
        g.setPen(QPen(QColor(128, 0, 0), FCurrentOp == TCardOperation::opSelecting ? 1 : 0, Qt::DashLine));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(ToPixel(r.topLeft()), ToPixel(r.bottomRight())));
    }
}

// ---- Mouse and keys -------------------------------------------------------------------------------

THitTestRegion TOV_CardViewControl::HitTestSelection(const QPointF& point, TOV_CardObject*& obj, int& line,
                                                     QPointF& hitpoint) const
{
    THitTestRegion found = htNone;
    obj = nullptr;
    line = -1;
    for (TOV_CardObject* o : FSelection.Objects()) {
        QPointF p;
        THitTestRegion code = htNone;
        if (o->HitTest(point, p, code)) {
            found = code;
            obj = o;
            hitpoint = p;
        }
    }
    if (found != htNone || !FHelpLines)
        return found;
    for (int i = 0; i < FHelpLines->Count(); ++i) {
        THelpLineItem* l = FHelpLines->Items(i);
        const double distance = l->HelpLineType == hlVert ? point.x() - l->Position : point.y() - l->Position;
        if (std::abs(distance) < 2.0) {
            line = i;
            hitpoint = point;
            return l->HelpLineType == hlVert ? htVertHelpLine : htHorzHelpLine;
        }
    }
    return htNone;
}

TOV_CardObject* TOV_CardViewControl::ObjectAtPoint(const QPointF& point, bool preferSelected) const
{
    if (!FObjTree)
        return nullptr;
    TOV_CardObject* hit = nullptr;
    if (preferSelected)
        hit = FObjTree->GetObjectAt(point, QTransform(), true, false);
    if (!hit)
        hit = FObjTree->GetObjectAt(point, QTransform(), false, false);
    return hit;
}

TRectF TOV_CardViewControl::ComputeSizingRect(const QPointF& position, bool keepProportions) const
{
    const float dx = static_cast<float>(position.x() - FSizingStartPt.x());
    const float dy = static_cast<float>(position.y() - FSizingStartPt.y());
    const float W = FSizingRect.Width, H = FSizingRect.Height;
    float x = FSizingRect.X, y = FSizingRect.Y;
    const float ratio = H != 0 ? W / H : 1.0f;
    float w = W, h = H;
    bool leftSide = false, topSide = false;
    switch (FSizingHandle) {
    case htLTHandle:
        w = W - dx;
        h = H - dy;
        leftSide = topSide = true;
        break;
    case htRTHandle:
        w = W + dx;
        h = H - dy;
        topSide = true;
        break;
    case htRBHandle:
        w = W + dx;
        h = H + dy;
        break;
    case htLBHandle:
        w = W - dx;
        h = H + dy;
        leftSide = true;
        break;
    case htLHandle:
        w = W - dx;
        leftSide = true;
        break;
    case htRHandle: w = W + dx; break;
    case htTHandle:
        h = H - dy;
        topSide = true;
        break;
    case htBHandle: h = H + dy; break;
    default: break;
    }
    if (keepProportions) {
        const bool corner = FSizingHandle >= htLTHandle && FSizingHandle <= htLBHandle;
        if (corner) {
            const float hh = w / ratio, ww = h * ratio;
            if (std::abs(hh) > std::abs(h))
                w = Sign(w) * std::abs(h) * ratio;
            else if (std::abs(ww) > std::abs(w))
                h = Sign(h) * std::abs(w) / ratio;
        } else if (FSizingHandle == htLHandle || FSizingHandle == htRHandle) {
            h = Sign(H) * std::abs(w) / ratio;
        } else if (FSizingHandle == htTHandle || FSizingHandle == htBHandle) {
            w = Sign(W) * std::abs(h) * ratio;
        }
    }
    if (leftSide)
        x -= w - W;
    if (topSide)
        y -= h - H;
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return TRectF{x, y, w, h};
}

void TOV_CardViewControl::MoveSelection(float dx, float dy)
{
    // The selection stops as a block at the left and top edges.
    const TOV_CardObjectList selected = FSelection.Objects();
    for (const TOV_CardObject* o : selected) {
        dx = std::max(dx, -o->ERect().X);
        dy = std::max(dy, -o->ERect().Y);
    }
    for (TOV_CardObject* o : selected)
        o->MoveRelative(dx, dy);
    SetModified();
    update();
}

void TOV_CardViewControl::SelectNext(bool previous, bool add)
{
    if (!FObjTree)
        return;
    const TOV_CardObjectList selected = FSelection.Objects();
    TOV_CardObject* reference = selected.isEmpty() ? nullptr : selected.last();
    TOV_CardObject* container = reference && reference->EParent() ? reference->EParent() : FObjTree.get();
    if (container->ChildCount() == 0)
        return;
    TOV_CardObject* candidate = previous ? container->GetPreviousChild(reference) : container->GetNextChild(reference);
    if (!candidate)
        candidate = previous ? container->GetLastChild() : container->GetFirstChild();
    SelectObject(candidate, !add);
}

TFormCardTextInput* TOV_CardViewControl::newTextDialog()
{
    TFormCardTextInput* dialog = TextDialog ? TextDialog() : nullptr;
    if (dialog)
        dialog->SetETextObj(nullptr);
    return dialog;
}

void TOV_CardViewControl::addNewObject(TOV_CardObject* obj)
{
    FObjTree->AddChild(obj);
    SelectObject(obj, true);
    FCurrentOp = TCardOperation::opNone;
    FitSize();
    update();
    SetCurrentEditMode(TCardEditMode::remSelect);
    SetModified();
}

void TOV_CardViewControl::setCursorForHit(THitTestRegion hit)
{
    switch (hit) {
    case htObjArea: setCursor(Qt::SizeAllCursor); break;
    case htLTHandle:
    case htRBHandle: setCursor(Qt::SizeFDiagCursor); break;
    case htRTHandle:
    case htLBHandle: setCursor(Qt::SizeBDiagCursor); break;
    case htLHandle:
    case htRHandle:
    case htVertHelpLine: setCursor(Qt::SizeHorCursor); break;
    case htTHandle:
    case htBHandle:
    case htHorzHelpLine: setCursor(Qt::SizeVerCursor); break;
    default: unsetCursor(); break;
    }
}

void TOV_CardViewControl::mousePressEvent(QMouseEvent* e)
{
    if (!FObjTree)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF pt = GetPoint(e->position());
    if (e->button() != Qt::LeftButton)
        return;
    const bool exclusive = !(e->modifiers() & Qt::ShiftModifier);
    TOV_CardObject* clicked = ObjectAtPoint(pt, exclusive);
    FLastClickedObj = clicked;
    if (FCurrentOp == TCardOperation::opDragging)
        FCurrentOp = TCardOperation::opNone;
    bool done = false;
    switch (FCurrentEditMode) {
    case TCardEditMode::remText:
        if (TFormCardTextInput* dialog = newTextDialog())
            if (RunCardTextDialog(*dialog) == QDialog::Accepted && !dialog->EText().isEmpty()) {
                addNewObject(TOV_CardTextObject::CreateText(
                    float(pt.x()), float(pt.y()), dialog->EText(), dialog->EFontName(), dialog->EFontSize(),
                    dialog->EFontStyle(), dialog->EFontColor(), dialog->EAlignment()));
                done = true;
            }
        break;
    case TCardEditMode::remTextRect:
        FSelectionStartPt = pt;
        FSelectionRect = QRectF(pt, QSizeF(0, 0));
        FCurrentOp = TCardOperation::opRectangle;
        break;
    case TCardEditMode::remImage: {
        QString folder = PictureFolder ? PictureFolder().trimmed() : QString();
        if (folder.isEmpty())
            folder = DataFolderPath(QString(), QStringLiteral("clipart"));
        const QString file = ChoosePicture ? ChoosePicture(folder) : QString();
        if (file.isEmpty()) {
            FCurrentOp = TCardOperation::opNone;
            break;
        }
        const QString name = AdoptCardImage(file);
        auto* image = new TOV_CardImageObject(float(pt.x()), float(pt.y()), 0, 0, name);
        if (!image->EImage().isNull()) {
            // At its print size: the resolution stored in the picture.
            const QImage& picture = image->EImage();
            const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
            const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
            image->WriteEWidth(float(picture.width() / dpiX * 25.4));
            image->WriteEHeight(float(picture.height() / dpiY * 25.4));
        }
        addNewObject(image);
        done = true;
        break;
    }
    case TCardEditMode::remSelect: {
        TOV_CardObject* obj = nullptr;
        int line = -1;
        QPointF hitpoint;
        const THitTestRegion hit = HitTestSelection(pt, obj, line, hitpoint);
        if (IsHandle(hit)) {
            FSizingStartPt = pt;
            FEditObject = obj;
            FSizingHandle = hit;
            FSizingRect = obj->ERect();
            FCurrentOp = TCardOperation::opSizing;
            SelectObject(obj, true);
            done = true;
        } else if (line >= 0) {
            FDraggedLine = line;
            FCurrentOp = TCardOperation::opHelpLineDrag;
            done = true;
        } else if (IsUserObject(clicked)) {
            if (e->modifiers() & Qt::ControlModifier)
                DeselectObject(clicked);
            else
                SelectObject(clicked, exclusive);
            update();
        } else {
            SelectObject(nullptr, exclusive);
            FSelectionStartPt = pt;
            FSelectionRect = QRectF(pt, QSizeF(0, 0));
            FCurrentOp = TCardOperation::opSelecting;
        }
        break;
    }
    }
    if (!done && FCurrentOp == TCardOperation::opNone && IsUserObject(clicked)) {
        FDraggedObject = clicked;
        FCurrentOp = TCardOperation::opStartDrag;
        FDragStartPos = pt;
    }
}

void TOV_CardViewControl::mouseMoveEvent(QMouseEvent* e)
{
    if (!FObjTree)
        return;
    const QPointF pt = GetPoint(e->position());
    const bool left = e->buttons() & Qt::LeftButton;
    switch (FCurrentOp) {
    case TCardOperation::opStartDrag:
        if (pt != FDragStartPos) {
            FLastClickedObj = nullptr;
            FCurrentOp = TCardOperation::opDragging;
        }
        break;
    case TCardOperation::opDragging:
        MoveSelection(float(pt.x() - FDragStartPos.x()), float(pt.y() - FDragStartPos.y()));
        FDragStartPos = pt;
        break;
    case TCardOperation::opHelpLineDrag:
        if (left && FHelpLines && FDraggedLine >= 0 && FDraggedLine < FHelpLines->Count()) {
            THelpLineItem* line = FHelpLines->Items(FDraggedLine);
            line->Position = float(line->HelpLineType == hlVert ? pt.x() : pt.y());
            SetModified();
            update();
        }
        break;
    case TCardOperation::opSizing:
        if (left && FEditObject) {
            FEditObject->SetERect(ComputeSizingRect(pt, e->modifiers() & Qt::ShiftModifier));
            SetModified();
            FEditObject->UpdateObject();
            update();
        }
        break;
    case TCardOperation::opSelecting:
    case TCardOperation::opRectangle:
        if (left) {
            FSelectionRect = QRectF(FSelectionStartPt,
                                    QSizeF(pt.x() - FSelectionStartPt.x(), pt.y() - FSelectionStartPt.y()));
            update();
        }
        break;
    default:
        if (!left && FCurrentEditMode == TCardEditMode::remSelect) {
            TOV_CardObject* obj = nullptr;
            int line = -1;
            QPointF hp;
            setCursorForHit(HitTestSelection(pt, obj, line, hp));
        }
        break;
    }
}

void TOV_CardViewControl::mouseReleaseEvent(QMouseEvent* e)
{
    if (!FObjTree)
        return;
    const QPointF pt = GetPoint(e->position());
    auto roundedRect = [&] {
        return TRectF{float(FSelectionStartPt.x()), float(FSelectionStartPt.y()),
                      float(std::nearbyint(pt.x() - FSelectionStartPt.x())),
                      float(std::nearbyint(pt.y() - FSelectionStartPt.y()))};
    };
    switch (FCurrentOp) {
    case TCardOperation::opSelecting:
        SelectObjectsInRect(roundedRect(), !(e->modifiers() & Qt::ShiftModifier));
        FCurrentOp = TCardOperation::opNone;
        SetModified();
        update();
        break;
    case TCardOperation::opHelpLineDrag:
        if (FHelpLines && FDraggedLine >= 0 && FDraggedLine < FHelpLines->Count() &&
            FHelpLines->Items(FDraggedLine)->Position < 0) {
            FHelpLines->Delete(FDraggedLine);
            SetModified();
        }
        FDraggedLine = -1;
        FCurrentOp = TCardOperation::opNone;
        update();
        break;
    case TCardOperation::opRectangle: {
        const TRectF dragged = roundedRect();
        FCurrentOp = TCardOperation::opNone;
        bool created = false;
        if (FCurrentEditMode == TCardEditMode::remTextRect)
            if (TFormCardTextInput* dialog = newTextDialog())
                if (RunCardTextDialog(*dialog) == QDialog::Accepted && !dialog->EText().isEmpty()) {
                    // A rectangle dragged up or left counts from its other corner.
                    const QRectF r = Normalised(QRectF(dragged.X, dragged.Y, dragged.Width, dragged.Height));
                    addNewObject(TOV_CardTextObject::CreateTextRect(
                        TRectF{float(r.x()), float(r.y()), float(r.width()), float(r.height())}, dialog->EText(),
                        dialog->EFontName(), dialog->EFontSize(), dialog->EFontStyle(), dialog->EFontColor(),
                        dialog->EAlignment()));
                    created = true;
                }
        if (!created)
            update();
        break;
    }
    default: FCurrentOp = TCardOperation::opNone; break;
    }
    FEditObject = nullptr;
}

// Drags of other windows pass over the card (so that the box scrolls at
// its edges); dropped, they do nothing.
void TOV_CardViewControl::dragEnterEvent(QDragEnterEvent* e) { e->acceptProposedAction(); }

void TOV_CardViewControl::dragMoveEvent(QDragMoveEvent* e) { e->acceptProposedAction(); }

void TOV_CardViewControl::dropEvent(QDropEvent* e) { e->ignore(); }

bool TOV_CardViewControl::focusNextPrevChild(bool) { return false; }

bool TOV_CardViewControl::event(QEvent* e)
{
    // The control keeps Tab and the arrows for itself.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Delete: e->accept(); return true;
        default: break;
        }
    }
    return QWidget::event(e);
}

void TOV_CardViewControl::keyPressEvent(QKeyEvent* e)
{
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const float step = shift ? 10.0f : 1.0f;
    switch (e->key()) {
    case Qt::Key_Tab: SelectNext(shift, e->modifiers() & Qt::ControlModifier); break;
    case Qt::Key_Backtab: SelectNext(true, e->modifiers() & Qt::ControlModifier); break;
    case Qt::Key_Left: MoveSelection(-step, 0); break;
    case Qt::Key_Right: MoveSelection(step, 0); break;
    case Qt::Key_Up: MoveSelection(0, -step); break;
    case Qt::Key_Down: MoveSelection(0, step); break;
    case Qt::Key_Delete:
        if (OnDeleteKey)
            OnDeleteKey();
        break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void TOV_CardViewControl::keyReleaseEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: FitSize(); break;
    default: QWidget::keyReleaseEvent(e); break;
    }
}
