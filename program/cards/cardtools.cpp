// The card canvas's own tools (a new text, a text rectangle, a picture)
// and its printing; the rest of TOV_CardViewControl is in cardview.cpp.

#include "cards/cardtext.h"
#include "cards/cardtextdialog.h"
#include "cards/cardview.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

// ---- Placing new objects ------------------------------------------------------------------

TFormCardTextInput* TOV_CardViewControl::newTextDialog()
{
    // The dialog comes from a callback that may be unset or return null; callers then place
    // nothing. Clearing the text object detaches a block edited earlier and resets the text, while
    // the typography of the last use stays.
    TFormCardTextInput* dialog = TextDialog ? TextDialog() : nullptr;
    if (dialog)
        dialog->SetETextObj(nullptr);
    return dialog;
}

void TOV_CardViewControl::addNewObject(TOV_CardObject* obj)
{
    FObjTree->AddChild(obj);
    SelectObject(obj, true);
    FCurrentOp = opNone;
    FitSize();
    update();
    // Back to the select tool, so each choice of a tool places one object.
    SetCurrentEditMode(TCardEditMode::remSelect);
    SetModified();
}

// Shrinks first and moves second, because the range allowed for the position depends on the final
// size. A rectangle or card without area is left alone, which also keeps the divisions below from
// dividing by zero.
void TOV_CardViewControl::fitIntoCard(TOV_CardObject* obj, bool keepProportions) const
{
    const double cardW = FObjTree->EWidth(), cardH = FObjTree->EHeight();
    TRectF r = obj->ERect();
    if (r.Width <= 0 || r.Height <= 0 || cardW <= 0 || cardH <= 0)
        return;
    // Larger than the card: as large as the card, a picture keeping its
    // proportions.
    if (keepProportions) {
        // The 1.0 prevents enlarging. A 180 x 60 picture on a 90 x 50 card gets min(1, 0.5, 0.83)
        // = 0.5 and becomes 90 x 30.
        const double s = std::min({1.0, cardW / r.Width, cardH / r.Height});
        r.Width = float(r.Width * s);
        r.Height = float(r.Height * s);
    } else {
        r.Width = float(std::min<double>(r.Width, cardW));
        r.Height = float(std::min<double>(r.Height, cardH));
    }
    // Over the right or bottom edge: moved in.
    r.X = float(std::clamp<double>(r.X, 0, std::max(0.0, cardW - r.Width)));
    // An object 30 high at y = 35 on a card 50 high moves up to 20. The inner max keeps the upper
    // bound from falling below 0 through float rounding, as std::clamp needs ordered bounds.
    r.Y = float(std::clamp<double>(r.Y, 0, std::max(0.0, cardH - r.Height)));
    obj->SetERect(r);
}

// Returns true only when an object was placed by the press itself. A text rectangle merely starts
// its band here and is finished in releaseOther.
bool TOV_CardViewControl::pressTool(const QPointF& pt, bool)
{
    switch (FCurrentEditMode) {
    case TCardEditMode::remText:
        if (TFormCardTextInput* dialog = newTextDialog())
            if (RunCardTextDialog(*dialog) == QDialog::Accepted && !dialog->EText().isEmpty()) {
                TOV_CardTextObject* text = TOV_CardTextObject::CreateText(
                    float(pt.x()), float(pt.y()), dialog->EText(), dialog->EFontName(), dialog->EFontSize(),
                    dialog->EFontStyle(), dialog->EFontColor(), dialog->EAlignment());
                // A guest's field is as long as the guest's data, not as its
                // placeholder: the text has the room up to the card's edge.
                if (text->HoldsField())
                    text->WriteEWidth(std::max(text->EWidth(), FObjTree->EWidth() - text->ERect().X));
                // On a card 90 wide, a field text 40 wide at x = 20 has been widened to 70 and
                // stays put; one 80 wide keeps its width and is moved left to x = 10. The font
                // size is not changed here.
                fitIntoCard(text, false);
                addNewObject(text);
                return true;
            }
        return false;
    case TCardEditMode::remTextRect: startBand(pt, opRectangle); return false;
    case TCardEditMode::remImage: {
        QString folder = PictureFolder ? PictureFolder().trimmed() : QString();
        if (folder.isEmpty())
            folder = DataFolderPath(QString(), QStringLiteral("clipart"));
        const QString file = ChoosePicture ? ChoosePicture(folder) : QString();
        if (file.isEmpty()) {
            FCurrentOp = opNone;
            return false;
        }
        const QString name = AdoptCardImage(file);
        // Created without a size, since the picture's dimensions are known only once it has been
        // loaded.
        auto* image = new TOV_CardImageObject(float(pt.x()), float(pt.y()), 0, 0, name);
        if (!image->EImage().isNull()) {
            // At its print size: the resolution stored in the picture.
            const QImage& picture = image->EImage();
            // Dots per metre times 0.0254 gives dots per inch, with 96 assumed when the picture
            // stores no resolution. A picture 600 pixels wide becomes 50.8 mm at 300 dpi and
            // 158.75 mm at 96.
            const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
            const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
            image->WriteEWidth(float(picture.width() / dpiX * 25.4));
            image->WriteEHeight(float(picture.height() / dpiY * 25.4));
            fitIntoCard(image, true);
        }
        addNewObject(image);
        return true;
    }
    case TCardEditMode::remSelect: return false;
    }
    return false;
}

bool TOV_CardViewControl::releaseOther(QMouseEvent*, const QPointF& pt)
{
    if (FCurrentOp != opRectangle)
        return false;
    const TRectF dragged = roundedBand(FSelectionStartPt, pt);
    // Ended before the dialog opens, because a modal dialog runs its own event loop and the canvas
    // may get events while the band is no longer being dragged.
    FCurrentOp = opNone;
    bool created = false;
    if (FCurrentEditMode == TCardEditMode::remTextRect)
        if (TFormCardTextInput* dialog = newTextDialog())
            if (RunCardTextDialog(*dialog) == QDialog::Accepted && !dialog->EText().isEmpty()) {
                // A rectangle dragged up or left counts from its other corner.
                const QRectF r = QRectF(dragged.X, dragged.Y, dragged.Width, dragged.Height).normalized();
                addNewObject(TOV_CardTextObject::CreateTextRect(
                    TRectF{float(r.x()), float(r.y()), float(r.width()), float(r.height())}, dialog->EText(),
                    dialog->EFontName(), dialog->EFontSize(), dialog->EFontStyle(), dialog->EFontColor(),
                    dialog->EAlignment()));
                created = true;
            }
    // Repaints to remove the band when nothing was added; addNewObject does its own update.
    if (!created)
        update();
    // The release belonged to the band, so it counts as handled even when the dialog was
    // cancelled.
    return true;
}

// ---- Printing ------------------------------------------------------------------------------

void TOV_CardViewControl::DrawForPrint(QPainter& g, const QSizeF& pageMm, double dotsPerMm) const
{
    if (!FObjTree)
        return;
    const double w = FObjTree->EWidth(), h = FObjTree->EHeight();
    double scale = 1;
    // Leaves 15 mm free on each side and takes the smaller ratio, so the whole card fits
    // undistorted; small cards are enlarged. A 90 x 50 card on a 297 x 210 page gets min(180 / 50,
    // 267 / 90), about 2.97.
    if (w != 0 && h != 0)
        scale = std::min((pageMm.height() - 30) / h, (pageMm.width() - 30) / w);
    g.save();
    // Painter transforms apply to coordinates in reverse order: card millimetres are scaled,
    // shifted by the margin, then turned into dots. Moving the translation after the second scale
    // would enlarge the margin with the card.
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
    // Set before the printer is chosen, so the request already carries the orientation that suits
    // the card.
    printer.setPageOrientation(FObjTree->EHeight() < FObjTree->EWidth() ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    ov::PrintDialogRequest request;
    request.printer = &printer;
    if (!ov::Prompts().choosePrinter(request))
        return false;
    printer.setDocName(QStringLiteral("Orvanel PrintJob"));
    // Puts the origin at the paper's corner instead of the printable area's, so that the margins
    // in DrawForPrint count from the paper's edge and agree with paperRect.
    printer.setFullPage(true);
    QPainter g;
    if (!g.begin(&printer))
        return false;
    // Read after the choice of printer, which may change paper and resolution. Dots per inch
    // divided by 25.4 gives the dots per millimetre DrawForPrint expects.
    const QRectF paper = printer.paperRect(QPrinter::Millimeter);
    DrawForPrint(g, paper.size(), printer.resolution() / 25.4);
    g.end();
    return true;
}
