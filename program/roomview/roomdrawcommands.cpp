// The room window's drawing tools and the property bar of the drawn shapes:
// line and fill colour, line width and angle of the selected objects.

#include "foundation/programstate.h"
#include "roomview/roomwindow.h"

#include "controls/colorpickcombo.h"
#include "controls/mainform.h"
#include "event/eventdata.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/pathutils.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/graphics.h"
#include "rooms/printarea.h"
#include "rooms/roomgroup.h"
#include "rooms/shapes.h"
#include "rooms/userobjects.h"
#include "roomview/librarywindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>

// Registers the room window's drawing tools and builds the property bar, then carries values
// between the bar and the selected shape. Values flow out of the selection through
// updatePropertyBar, which createPropertyBar hooks into the updates of FCommands, and back into it
// through the Apply methods that the widgets' signals call. The colour and width methods share
// changeShape and also set the canvas's current value, so they have an effect with nothing
// selected. The tools join the action group of TOOL_SELECT, so that command has to be registered
// before createDrawingCommands runs.
void TRoomWindow::createDrawingCommands()
{
    TRoomCanvas* c = FOVView;
    auto* tools = Command(QStringLiteral("TOOL_SELECT"))->actionGroup();
    auto tool = [&](const char* name, TRoomEditMode mode) {
        QAction* a = FCommands.Add({QString::fromLatin1(name), [c, mode] { c->SetCurrentEditMode(mode); },
                                    [c, mode](QAction* act) { act->setChecked(c->CurrentEditMode() == mode); }, true});
        tools->addAction(a);
    };
    tool("TOOL_LINEDRAW", remLine);
    tool("TOOL_RECTOBJECT", remRect);
    tool("TOOL_RRECTOBJECT", remRoundRect);
    tool("TOOL_OVALOBJECT", remOval);
    tool("TOOL_TEXTOBJECT", remText);
    tool("TOOL_IMAGEOBJECT", remImage);
    tool("PRINTAREA_SELECTION", remPrintArea);

    // Print areas, by the icon square under the last right click.
    FCommands.Add({QStringLiteral("RENAME_PRINTAREA"),
                   [this, c] {
                       TPrintAreaItem* area = c->ContextPrintArea();
                       QString name = area ? area->AreaName() : QString();
                       // No area means no dialog, since || stops at the first true operand; a
                       // cancelled dialog leaves the name and the modified mark alone.
                       if (!area || !ShowQueryDialog(QStringLiteral("NAME_PRINTAREA"), name))
                           return;
                       area->SetAreaName(name);
                       ContentModified();
                       c->update();
                   },
                   [c](QAction* a) {
                       // Visible first: a hidden action is disabled by Qt.
                       const bool on = c->ContextPrintArea() != nullptr;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});
    FCommands.Add({QStringLiteral("DELETE_PRINTAREA"), [c] { c->DeleteContextPrintArea(); },
                   [c](QAction* a) {
                       // Visible first: a hidden action is disabled by Qt.
                       const bool on = c->ContextPrintArea() != nullptr;
                       a->setVisible(on);
                       a->setEnabled(on);
                   }});

    // Seat roles of the context seat or of every seat of the context table.
    FCommands.Add({QStringLiteral("SEATROLECLEAR"), [this] { setContextSeatRole(-1); }});

    // A copy of the one selected object in the user's library.
    FCommands.Add({QStringLiteral("SAVE_AS_FAVORITE"),
                   [c] {
                       // Failures of either step end here as a message; an exception must not
                       // leave a handler that Qt calls from its event loop.
                       try {
                           SaveAsFavorite(c);
                           if (ITableLibrary* library = EventServices().tableLibrary)
                               library->SaveUserObjects(UserObjectsFilePath());
                       } catch (const std::exception& e) {
                           ov::MessageRequest msg;
                           msg.kind = ov::MessageKind::Error;
                           msg.text = QString::fromUtf8(e.what());
                           ov::Prompts().message(msg);
                       }
                   },
                   [c](QAction* a) { a->setEnabled(c->Selection().size() == 1); }});
}

namespace {

// A line-width item: a black bar as high as the width ("none" is empty).
QIcon widthBar(int width)
{
    QPixmap pm(48, 18);
    pm.fill(Qt::transparent);
    if (width > 0) {
        QPainter p(&pm);
        // Centred in the 18-pixel height: width 3 starts at (18 - 3) / 2.0 = 7.5 and ends at 10.5.
        // Widths above 16 are drawn as 16, which leaves one pixel free above and below.
        p.fillRect(QRectF(2, (18 - std::min(width, 16)) / 2.0, 44, std::min(width, 16)), Qt::black);
    }
    return QIcon(pm);
}

} // namespace

void TRoomWindow::createPropertyBar()
{
    FPropBar = new QToolBar(this);
    FPropBar->setObjectName(QStringLiteral("RoomDesignerToolbarTop"));
    FPropBar->setIconSize(QSize(48, 18));
    auto label = [this](const char* name) {
        QAction* a = FCommands.Add({QString::fromLatin1(name), [] {}});
        a->setEnabled(false);
        FPropBar->addAction(a);
        return a;
    };
    label("SEL_ROTATE");
    FAngleEdit = new QSpinBox(FPropBar);
    FAngleEdit->setRange(-360, 360);
    FAngleEdit->setAlignment(Qt::AlignRight);
    // Without this, typing 45 would report 4 first and turn the object twice.
    FAngleEdit->setKeyboardTracking(false);
    FPropBar->addWidget(FAngleEdit);
    connect(FAngleEdit, &QSpinBox::valueChanged, this, [this](int v) { ApplyAngle(v); });
    // The program's colour picker (its palette, any other colour, no colour).
    auto colorBox = [this, &label](TColorPickCombo*& box, const char* name) {
        label(name);
        box = new TColorPickCombo(FPropBar);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(48);
        FPropBar->addWidget(box);
    };
    colorBox(FLineColorBox, "SEL_LINECOLOR");
    connect(FLineColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyLineColor(FLineColorBox->ActiveGPColor()); });
    label("SEL_LINEWIDTH");
    FLineWidthCombo = new QComboBox(FPropBar);
    FLineWidthCombo->setIconSize(QSize(48, 18));
    // The width travels as item data since index and width part after 12: index 13 holds 14 and
    // index 14 holds 16.
    for (int w : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16})
        FLineWidthCombo->addItem(widthBar(w), QString(), w);
    FPropBar->addWidget(FLineWidthCombo);
    // activated fires only on a choice by the user, so the setCurrentIndex of updatePropertyBar
    // does not come back as an edit.
    connect(FLineWidthCombo, &QComboBox::activated, this,
            [this](int i) { ApplyLineWidth(FLineWidthCombo->itemData(i).toInt()); });
    colorBox(FFillColorBox, "SEL_FILLCOLOR");
    connect(FFillColorBox, &TColorPickCombo::colorChanged, this,
            [this] { ApplyFillColor(FFillColorBox->ActiveGPColor()); });
    // indexOf gives -1 for a bar that is not in the layout, and the property bar would then land
    // at index 0, the first place.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(box->indexOf(FDesignBar) + 1, FPropBar);
    FPropBar->setVisible(FViewMode == vmRoomDesigner);
    FCommands.AddUpdate([this] { updatePropertyBar(); });
}

void TRoomWindow::updatePropertyBar()
{
    if (!FPropBar)
        return;
    FPropBar->setVisible(FViewMode == vmRoomDesigner);
    // With two or more objects selected, o is null and nothing is false, which disables the angle,
    // both colours and the width.
    TOV_Object* o = FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
    auto* shape = dynamic_cast<TOV_ShapeObject*>(o);
    const bool line = dynamic_cast<TOV_LineObject*>(o) != nullptr;
    const bool nothing = FOVView->Selection().isEmpty();
    const bool angle = FRoom && o && !line;
    FAngleEdit->setEnabled(angle);
    // A field being edited keeps its text; otherwise an update would overwrite a half-typed
    // number.
    if (!FAngleEdit->hasFocus()) {
        // setValue clamps to -360..360, so an object at 400 shows 360; unblocked, the signal would
        // reach ApplyAngle and write that 360 into the object.
        const QSignalBlocker quiet(FAngleEdit);
        FAngleEdit->setValue(angle ? o->angle() : 0);
    }
    auto show = [](TColorPickCombo* box, QRgb c) {
        if (box->ActiveGPColor() == c)
            return;
        const QSignalBlocker quiet(box);
        box->SetActiveGPColor(c);
    };
    // With nothing selected the colour and width fields stay usable, because a choice then sets
    // the canvas's current value.
    FLineColorBox->setEnabled(FRoom && (shape || nothing));
    FFillColorBox->setEnabled(FRoom && ((shape && !line) || nothing));
    FLineWidthCombo->setEnabled(FRoom && (shape || nothing));
    if (shape) {
        show(FLineColorBox, shape->LineColor());
        if (!line)
            show(FFillColorBox, shape->FillColor());
        // An open drop-down list keeps the entry the user is pointing at.
        if (!FLineWidthCombo->view()->isVisible()) {
            // A width missing from the list, such as 13, gives -1 and leaves the entry shown
            // before.
            const int i = FLineWidthCombo->findData(shape->LineWidth());
            if (i >= 0)
                FLineWidthCombo->setCurrentIndex(i);
        }
    }
}

TOV_Object* TRoomWindow::singleSelected() const
{
    return FOVView->Selection().size() == 1 ? FOVView->Selection().front() : nullptr;
}

// Applies change to the one selected shape and marks the event modified; any other selection is
// left alone. The flag lines says whether a line object may be changed too.
void TRoomWindow::changeShape(const std::function<void(TOV_ShapeObject*)>& change, bool lines)
{
    TOV_Object* o = singleSelected();
    auto* shape = dynamic_cast<TOV_ShapeObject*>(o);
    if (!shape || (!lines && dynamic_cast<TOV_LineObject*>(o)))
        return;
    change(shape);
    ContentModified();
    FOVView->update();
}

// Turns the one selected object, of whatever kind except a line. An equal angle returns early, so
// it does not mark the event modified.
void TRoomWindow::ApplyAngle(int angle)
{
    EnsureBuilt();
    TOV_Object* o = singleSelected();
    if (!o || !FRoom || dynamic_cast<TOV_LineObject*>(o) || o->angle() == angle)
        return;
    o->SetAngle(angle);
    FOVView->FitSize();
    FRoom->InvalidateViews();
    ContentModified();
}

void TRoomWindow::ApplyLineColor(QRgb color)
{
    EnsureBuilt();
    changeShape([color](TOV_ShapeObject* s) { s->SetLineColor(color); }, true);
    FOVView->SetCurrentLineColor(color);
}

// When a line is selected it stays as it is, but the canvas still takes the colour as its current
// fill.
void TRoomWindow::ApplyFillColor(QRgb color)
{
    EnsureBuilt();
    // A line has no inside to fill.
    changeShape([color](TOV_ShapeObject* s) { s->SetFillColor(color); }, false);
    FOVView->SetCurrentFillColor(color);
}

void TRoomWindow::ApplyLineWidth(int width)
{
    EnsureBuilt();
    changeShape([width](TOV_ShapeObject* s) { s->SetLineWidth(width); }, true);
    FOVView->SetCurrentLineWidth(width);
}
