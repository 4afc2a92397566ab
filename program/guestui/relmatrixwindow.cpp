/*
 * Draws a grid of guests against guests, the row guest's relation to the column guest in the cell,
 * and lets the user change it by key or menu. Both inputs end in ApplyRelation, which works on the
 * grid's current cell, writes to the matrix, then tells the model and repaints. The current cell
 * is the shared state: the delegate, both headers, the status line and the relation menu read it.
 * Filters and sorters of the two axes go through the matrix too, and a change of filter or guest
 * list ends in RebuildGrid, which refills it and finds the current pair again. FFollowingList
 * decides whether a new current cell also moves the selection in the guest list.
 */
#include "guestui/relmatrixwindow.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/filterset.h"
#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/programwindows.h"
#include "platform/colour.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Room for a 16-pixel picture with 2 pixels on either side: 2 + 16 + 2 = 20. The delegate and the
// row header draw at an offset of 2 and count on this.
constexpr int CellSize = 20;
// One value for the height of the column names and the width of the row names, so the corner
// between them is a square of this side and its buttons are placed from it.
constexpr int HeaderSize = 110;

QString ActionCaption(const QString& name) { return LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name); }

// A null state gives a fixed pale blue-grey, so painting code can call this without a check of its
// own.
QColor ColorMapColor(const TProgramState* state)
{
    return state ? ov::ColorToQColor(state->ColorMapColor()) : QColor(0xE8, 0xEC, 0xF2);
}

// The id of a filter or sorter of one axis for the other axis: "MATCOL…"
// and "MATROW…" trade their first six characters, "RELMATRIX_H_…" and
// "RELMATRIX_V_…" their axis letter. Other ids have no partner.
QString AxisId(const QString& id, bool forRows)
{
    struct Pair {
        const char* cols;
        const char* rows;
    };
    // The two prefixes of a pair must have the same length, because the rest of the id is cut at
    // the length of the first one whichever of them matched.
    static constexpr std::array<Pair, 2> pairs{{{"MATCOL", "MATROW"}, {"RELMATRIX_H_", "RELMATRIX_V_"}}};
    // "MATCOLFILTER_ALLPERSONS" with forRows set becomes "MATROWFILTER_ALLPERSONS". An id already
    // of the wanted axis comes back with its prefix in capitals, since the prefix is matched
    // without regard to case but written from the table.
    for (const Pair& p : pairs) {
        const QString cols = QString::fromLatin1(p.cols);
        const QString rows = QString::fromLatin1(p.rows);
        if (id.startsWith(cols, Qt::CaseInsensitive) || id.startsWith(rows, Qt::CaseInsensitive))
            return (forRows ? rows : cols) + id.mid(cols.size());
    }
    return QString();
}

void DrawHatched(QPainter& p, const QRect& rc, const QColor& shadow)
{
    p.fillRect(rc, Qt::white);
    // The pattern starts at the cell's own corner, so the hatching looks the same in every cell.
    // Without this it would be anchored to the painter's origin and shift from cell to cell.
    p.setBrushOrigin(rc.topLeft());
    p.fillRect(rc, QBrush(shadow, Qt::DiagCrossPattern));
    p.setPen(shadow);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is made smaller to keep the frame inside the cell.
    p.drawRect(rc.adjusted(0, 0, -1, -1));
}

// The guest must not be null. Without role images, or with an image index outside the list,
// nothing is drawn, and the size check keeps the scale below from dividing by zero.
void DrawGuestImage(QPainter& p, const TOV_Guest* g, int x, int y)
{
    TRoleConfig* roles = ProgramRoleConfig();
    TNamedImageList* images = roles ? roles->SmallRoleImages() : nullptr;
    if (!images || g->ImageIndex() < 0 || g->ImageIndex() >= images->Count() || images->Width() <= 0 ||
        images->Height() <= 0)
        return;
    // Scaled to the 16 pixels a cell has room for.
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving before scaling keeps x and y in the caller's pixels. A list 32 pixels wide gives a
    // scale of 0.5, which would halve the position too if the order were reversed.
    p.translate(x, y);
    p.scale(16.0 / images->Width(), 16.0 / images->Height());
    images->Draw(p, 0, 0, g->ImageIndex());
    p.restore();
}

// ---------------------------------------------------------------------------

class TRelationCellDelegate : public QStyledItemDelegate {
public:
    TRelationCellDelegate(TRelationMatrixWindow* window) : QStyledItemDelegate(window), FWindow(window) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        const TRelationMatrix& m = *FWindow->Matrix();
        const int r = index.row();
        const int c = index.column();
        const QRect rc = opt.rect;
        const QColor shadow = opt.palette.color(QPalette::Dark);
        // A pair that cannot relate is hatched and done with: neither the highlight of the current
        // row nor the focus frame is drawn on it, even when it is the current cell.
        if (!m.CanRelate(r, c)) {
            DrawHatched(*p, rc, shadow);
            return;
        }
        const QModelIndex cur = FWindow->Grid()->currentIndex();
        if (cur.isValid()) {
            // Three marks are possible: the current cell, the rest of its row, and in yellow the
            // same pair seen from the other guest. That last cell is asked of the matrix and not
            // found by swapping row and column, since each axis has its own filter and order.
            if (r == cur.row())
                p->fillRect(rc,
                            c == cur.column() ? opt.palette.color(QPalette::Highlight).lighter(150)
                                              : ColorMapColor(FWindow->State()));
            else if (r == m.GetInverseRow(cur.column()) && c == m.GetInverseColumn(cur.row()))
                p->fillRect(rc, QColor(0xFF, 0xE8, 0x80));
        }
        const int v = m.GetRelationFromMatrix(r, c);
        if (v != 0) {
            p->drawImage(rc.left() + 2, rc.top() + 2, RelationImage(RelationImageIndex(v)));
        } else if (const int inv = m.GetInverseRelationFromMatrix(r, c); inv != 0) {
            // The other direction, faintly: the cell itself holds nothing.
            p->setOpacity(0.3);
            p->drawImage(rc.left() + 2, rc.top() + 2, RelationImage(RelationImageIndex(inv)));
            // The painter is shared with the cells that follow, which would come out faint as well
            // if the opacity were left at 0.3.
            p->setOpacity(1.0);
        }
        if (cur == index && FWindow->Grid()->hasFocus()) {
            p->setPen(QPen(opt.palette.color(QPalette::Text), 1, Qt::DotLine));
            p->drawRect(rc.adjusted(0, 0, -1, -1));
        }
    }

private:
    TRelationMatrixWindow* FWindow;
};

// Guest names across (reading upwards) and down, with the guests' role
// images; the current row or column is drawn raised. A press makes the
// row or column current.
class TRelationHeader : public QHeaderView {
public:
    TRelationHeader(Qt::Orientation o, TRelationMatrixWindow* window) : QHeaderView(o, window), FWindow(window)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultSectionSize(CellSize);
        setMinimumSectionSize(CellSize);
        setHighlightSections(false);
        // Presses are handled by mousePressEvent below, which moves the current cell; the base
        // class's clicking and its highlighting of sections are not used.
        setSectionsClickable(false);
    }

protected:
    void paintSection(QPainter* p, const QRect& rc, int logical) const override
    {
        if (!rc.isValid())
            return;
        const TRelationMatrix& m = *FWindow->Matrix();
        const bool across = orientation() == Qt::Horizontal;
        TOV_Guest* g = across ? m.GetColGuest(logical) : m.GetRowGuest(logical);
        const QModelIndex cur = FWindow->Grid()->currentIndex();
        // A column is hot when it holds the current cell, a row likewise. A section without a
        // guest is never hot and gets only its empty frame.
        const bool hot = g && cur.isValid() && (across ? cur.column() : cur.row()) == logical;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = rc;
        opt.section = logical;
        opt.state |= QStyle::State_Enabled;
        if (hot)
            opt.state |= QStyle::State_MouseOver | QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, p, this);
        if (hot)
            p->fillRect(rc.adjusted(1, 1, -1, -1), ColorMapColor(FWindow->State()));
        if (!g)
            return;
        p->save();
        p->setPen(Qt::black);
        // After the move and the quarter turn, x runs up the screen and y to the right, so the
        // text rectangle takes its width from the section's height. In a header 110 high, the name
        // starts 83 pixels below the top and has 82 to run in, leaving the bottom for the role
        // image.
        if (across) {
            // Reading from bottom to top, above the role image.
            p->translate(rc.left(), rc.bottom() - 26);
            p->rotate(-90);
            p->drawText(QRect(0, 0, rc.height() - 28, rc.width()), Qt::AlignLeft | Qt::AlignVCenter, g->GuestName());
            p->restore();
            DrawGuestImage(*p, g, rc.left() + 2, rc.bottom() - 24);
        } else {
            // The clip cuts a long name before it runs under the role image. It has to be lifted
            // by the restore before the image is drawn, as the image lies outside it.
            p->setClipRect(rc.adjusted(0, 0, -24, 0));
            p->drawText(rc.adjusted(2, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, g->GuestName());
            p->restore();
            DrawGuestImage(*p, g, rc.right() - 20, rc.top() + 2);
        }
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        const int logical = logicalIndexAt(e->position().toPoint());
        QTableView* grid = FWindow->Grid();
        const QModelIndex cur = grid->currentIndex();
        if (logical < 0)
            return;
        // The other coordinate stays where the current cell has it, or becomes 0 when there is
        // none, as an invalid index reports -1. With (2, 1) current, a press on column 4 gives (2,
        // 4); without a current cell it gives (0, 4).
        const int row = orientation() == Qt::Vertical ? logical : std::max(cur.row(), 0);
        const int col = orientation() == Qt::Horizontal ? logical : std::max(cur.column(), 0);
        grid->setCurrentIndex(grid->model()->index(row, col));
    }
    // The base class has not seen the press, so the double click and the release are kept from it
    // as well.
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}

private:
    TRelationMatrixWindow* FWindow;
};

// The corner above the row names: the colour-map colour, a diagonal line,
// the mirror button and the filter and sort buttons of both axes.
class TRelationCorner : public QWidget {
public:
    // The state is only borrowed and may be null. Its colour is read at each paint, so a changed
    // colour shows with the next repaint.
    TRelationCorner(const TProgramState* state, QWidget* parent) : QWidget(parent), FState(state) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), ColorMapColor(FState));
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(rect().topLeft(), rect().bottomRight());
    }

private:
    const TProgramState* FState;
};

// Draws one 16-pixel picture by index. 4 to 9, 10 to 15 and 16 to 21 are three runs of numbered
// discs, 1 to 5 and then a question mark; in the first two the colour darkens by a step of 10 with
// each index. Index 12, for example, is the green disc with a 3, darkened by 120. An index outside
// 0 to 21 leaves the picture transparent.
QImage MakeRelationImage(int index)
{
    QImage pm(16, 16, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto disc = [&](const QColor& fill, const QString& text) {
        p.setPen(fill.darker(140));
        p.setBrush(fill);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        if (!text.isEmpty()) {
            QFont f = p.font();
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
        }
    };
    auto sign = [&](const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(3, 3, 10, 10));
    };
    if (index == 0) {
        p.setPen(QColor(0x90, 0x90, 0x90));
        p.drawEllipse(QRectF(2, 2, 12, 12));
    } else if (index == 1) {
        sign(QColor(0xD0, 0x30, 0x30));
    } else if (index == 2) {
        sign(QColor(0x20, 0xA0, 0x40));
    } else if (index == 3) {
        p.setPen(QPen(QColor(0x30, 0x60, 0xC0), 2));
        p.drawEllipse(QRectF(2, 2, 12, 12));
    } else if (index >= 4 && index <= 9) {
        disc(QColor(0xD0, 0x30, 0x30).darker(100 + 10 * (index - 4)), index == 9 ? "?" : QString::number(index - 3));
    } else if (index >= 10 && index <= 15) {
        disc(QColor(0x20, 0xA0, 0x40).darker(100 + 10 * (index - 10)), index == 15 ? "?" : QString::number(index - 9));
    } else if (index >= 16 && index <= 21) {
        disc(QColor(0x30, 0x60, 0xC0), index == 21 ? "?" : QString::number(index - 15));
        p.setPen(QPen(QColor(0x20, 0xA0, 0x40), 2));
        // The disc lambda leaves its fill brush set; without clearing it, the green ring would be
        // a filled disc that covers the number.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1, 1, 14, 14));
    }
    return pm;
}

// The picture of a filter or sorter entry of the axes' menus without a
// picture of its own: a funnel for a filter, lines of falling length with
// an arrow for an order, lines of one length for the unsorted order.
QImage AxisPicture(bool sorter, const QString& id)
{
    QImage pm(16, 16, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x50, 0x90);
    if (!sorter) {
        QPolygonF funnel;
        funnel << QPointF(1.5, 2.5) << QPointF(14.5, 2.5) << QPointF(9.5, 8.5) << QPointF(9.5, 14.5)
               << QPointF(6.5, 12.5) << QPointF(6.5, 8.5);
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(0xC8, 0xD8, 0xF0));
        p.drawPolygon(funnel);
        return pm;
    }
    // The unsorted order is told by the end of its id, so the ids of both axes get the same
    // picture. For a filter the id plays no part.
    const bool unsorted = id.endsWith(QLatin1String("UNSORTED"), Qt::CaseInsensitive);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 4; ++i) {
        // The sorted picture has lines of 9, 7, 5 and 3 pixels, the unsorted one four lines of 8.
        // The flat pen caps keep these lengths exact.
        const qreal length = unsorted ? 8 : 9 - 2 * i;
        p.drawLine(QPointF(1, 2.5 + 3.5 * i), QPointF(1 + length, 2.5 + 3.5 * i));
    }
    if (!unsorted) {
        p.setPen(QPen(ink, 1.2));
        p.drawLine(QPointF(13, 2), QPointF(13, 13));
        p.drawLine(QPointF(10.5, 10.5), QPointF(13, 13.5));
        p.drawLine(QPointF(15.5, 10.5), QPointF(13, 13.5));
    }
    return pm;
}

} // namespace

// Pictures are drawn on first use and kept for the run of the program, so the reference stays
// valid. An index out of range gives a null image. The array's size has to grow along with the
// index ranges in MakeRelationImage.
const QImage& RelationImage(int index)
{
    // Images, not pixmaps: they may outlive the application object.
    static std::array<QImage, 22> images;
    static const QImage none;
    if (index < 0 || index >= static_cast<int>(images.size()))
        return none;
    // A null image marks an entry not drawn yet; MakeRelationImage returns a real image even for
    // an index it has no drawing for, so an entry is drawn once.
    QImage& pm = images[static_cast<size_t>(index)];
    if (pm.isNull())
        pm = MakeRelationImage(index);
    return pm;
}

// The relation and the escort mark are stored before the body asks Value() for the picture.
// RELATION_NONE is told by its name and takes the grey ring, image 0, without going through
// RelationImageIndex.
TRelationAction::TRelationAction(const QString& name, int relation, bool escort, QObject* parent)
    : QAction(parent), FRelation(relation), FEscort(escort)
{
    setObjectName(name);
    setCheckable(true);
    const int img = name == QLatin1String("RELATION_NONE") ? 0 : RelationImageIndex(Value());
    setIcon(QPixmap::fromImage(RelationImage(img)));
}

// ---------------------------------------------------------------------------

TRelationGridView::TRelationGridView(TRelationMatrixWindow* window) : QTableView(window), FWindow(window) {}

// Turns keys into relation values: 3 sets 3, Shift with 3 sets 13, an escort, and Ctrl with 3 sets
// -3. Ctrl wins when both are held. Delete sets 0 and Space opens the menu. These keys are used up
// even without a current cell, so the base view does not act on them.
void TRelationGridView::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex cur = currentIndex();
    const Qt::KeyboardModifiers mods = e->modifiers();
    int digit = 0;
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_5) {
        digit = e->key() - Qt::Key_0;
    } else if (mods & Qt::ShiftModifier) {
        // Shift with a digit arrives as the layout's symbol (US and German).
        switch (e->key()) {
        case Qt::Key_Exclam: digit = 1; break;
        case Qt::Key_At:
        case Qt::Key_QuoteDbl: digit = 2; break;
        case Qt::Key_NumberSign:
        case Qt::Key_section: digit = 3; break;
        case Qt::Key_Dollar: digit = 4; break;
        case Qt::Key_Percent: digit = 5; break;
        default: break;
        }
    }
    // Digits of the number pad are left to the base view, so only the main row of digits sets a
    // relation.
    if (digit > 0 && !(mods & Qt::KeypadModifier)) {
        if (cur.isValid())
            FWindow->ApplyRelation(mods & Qt::ControlModifier ? -digit
                                                              : (mods & Qt::ShiftModifier ? digit + 10 : digit));
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        if (cur.isValid())
            FWindow->ApplyRelation(0);
        return;
    }
    if (e->key() == Qt::Key_Space) {
        if (cur.isValid())
            FWindow->OpenRelationMenu(cur.row(), cur.column());
        return;
    }
    QTableView::keyPressEvent(e);
}

void TRelationGridView::contextMenuEvent(QContextMenuEvent* e)
{
    // A menu asked for by keyboard has no useful mouse position and belongs to the current cell;
    // otherwise the cell under the pointer is taken.
    const QModelIndex at = e->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(e->pos());
    if (at.isValid())
        FWindow->OpenRelationMenu(at.row(), at.column());
    // Handled either way: the view's own menu never opens.
    e->accept();
}

void TRelationGridView::focusInEvent(QFocusEvent* e)
{
    // Getting the keyboard without a current cell, the view makes its first
    // cell current: no guest was chosen there, so the guest list (and the
    // guest window following it) keeps its guest.
    const bool following = FWindow->FFollowingList;
    if (!currentIndex().isValid())
        FWindow->FFollowingList = false;
    // The base class may set the current cell inside this call, which reaches CellSelected through
    // currentChanged while following is still off.
    QTableView::focusInEvent(e);
    // The earlier value is put back, not simply true, so that a caller that had following switched
    // off keeps it off.
    FWindow->FFollowingList = following;
}

// A move changes more than the two cells named here: a whole row's background, the yellow cell of
// the inverse pair and the raised header sections. So the view and both headers are repainted
// completely before the window hears of the new cell.
void TRelationGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
    FWindow->CellSelected(current);
}

// ---------------------------------------------------------------------------

const QString TRelationMatrixWindow::AllPersonsColumnFilter = QStringLiteral("MATCOLFILTER_ALLPERSONS");
// This id and the column one differ only in the axis prefix, so AxisId turns either into the other
// and Mirror keeps an axis with all persons as it is.
const QString TRelationMatrixWindow::AllPersonsRowFilter = QStringLiteral("MATROWFILTER_ALLPERSONS");

TRelationMatrixWindow::TRelationMatrixWindow(TProgramState* state, TOV_FilterSet* filters, QWidget* parent,
                                             IProgramWindows* windows, TOVMainForm* mainWindow)
    : TDockableForm(parent), FState(state), FFilters(filters), FRelationMatrix(state)
{
    SetMainWindow(mainWindow);
    FWindows = windows;
    FCaptionID = QStringLiteral("RELATION_MATRIX");
    setObjectName(QStringLiteral("RELMATRIX"));
    // The model works on the window's own matrix through this pointer. Whoever changes the matrix
    // has to tell the model afterwards, with Reset or RelationsChanged.
    FModel = new TRelationMatrixModel(&FRelationMatrix, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setContentsMargins(4, 2, 4, 2);
    StatusBar1->setAutoFillBackground(true);
    OVRelGrid = new TRelationGridView(this);
    OVRelGrid->setHorizontalHeader(new TRelationHeader(Qt::Horizontal, this));
    OVRelGrid->setVerticalHeader(new TRelationHeader(Qt::Vertical, this));
    OVRelGrid->horizontalHeader()->setFixedHeight(HeaderSize);
    OVRelGrid->verticalHeader()->setFixedWidth(HeaderSize);
    OVRelGrid->setModel(FModel);
    OVRelGrid->setItemDelegate(new TRelationCellDelegate(this));
    // Nothing is ever selected here; the current cell alone counts, and the delegate paints its
    // marks.
    OVRelGrid->setSelectionMode(QAbstractItemView::NoSelection);
    OVRelGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OVRelGrid->setCornerButtonEnabled(false);
    OVRelGrid->setShowGrid(true);
    OVRelGrid->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    OVRelGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    layout->addWidget(OVRelGrid, 1);
    layout->addWidget(StatusBar1);

    // The commands must exist before the rest: axisButton uses its command without a null check,
    // and UpdateFormUIL needs the escort submenu that buildRelationMenu creates.
    createActions();
    buildRelationMenu();

    // The corner: mirror button and the axes' filter and sort buttons.
    auto* corner = new TRelationCorner(FState, OVRelGrid);
    // The corner is a child of the grid itself and not of its viewport, so it stays put while the
    // cells scroll. The frame width moves it inside the grid's border.
    corner->setGeometry(OVRelGrid->frameWidth(), OVRelGrid->frameWidth(), HeaderSize, HeaderSize);
    FMirrorButton = new QToolButton(corner);
    FMirrorButton->setDefaultAction(Action(QStringLiteral("RELMAT_MIRROR")));
    FMirrorButton->setGeometry(20, 20, 33, 33);
    FMirrorButton->setIconSize(QSize(24, 24));
    FMirrorButton->setAutoRaise(true);
    // The column buttons stand one below the other at the right edge, at y 1 and 29; the row
    // buttons lie side by side at the bottom, at x 1 and 31. Each starts as a child of the window
    // and is moved into the corner first, so that its position counts from there.
    int top = 1;
    for (bool sorter : {false, true}) {
        QToolButton* b = axisButton(true, sorter);
        b->setParent(corner);
        b->setGeometry(HeaderSize - 30, top, 28, 26);
        top += 28;
    }
    int left = 1;
    for (bool sorter : {false, true}) {
        QToolButton* b = axisButton(false, sorter);
        b->setParent(corner);
        b->setGeometry(left, HeaderSize - 28, 28, 26);
        left += 30;
    }

    // Both axes start with the filter for all persons. Without a filter set the lookup gives null,
    // and the buttons then show the caption for no filter.
    FRelationMatrix.SetCols_Filter(filterById(AllPersonsColumnFilter));
    FRelationMatrix.SetRows_Filter(filterById(AllPersonsRowFilter));
    UpdateFormUIL();
    UpdateFormColors();
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // A guest that goes empties the matrix; the list's change notice
        // that follows fills it again.
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, [this](TOV_Guest* guest) {
            // A guest that is in neither axis leaves the matrix and the current cell alone.
            if (FRelationMatrix.Holds(guest))
                forgetGuests();
        });
        connect(notices, &TGuestNotifier::guestListChanged, this, &TRelationMatrixWindow::RebuildGrid);
        // The guests go: nothing of them may be painted or kept.
        connect(notices, &TGuestNotifier::guestListClearing, this, &TRelationMatrixWindow::forgetGuests);
        connect(notices, &TGuestNotifier::guestLinksChanged, this, &TRelationMatrixWindow::UpdateRelationMatrix);
    }
}

TRelationMatrixWindow::~TRelationMatrixWindow() = default;

// The matrix drops its guests first and the model is reset after it, so that what the grid asks
// for next comes from the emptied matrix.
void TRelationMatrixWindow::forgetGuests()
{
    FRelationMatrix.Update(nullptr);
    FModel->Reset();
}

QAction* TRelationMatrixWindow::Action(const QString& name) const { return FCommands.Find(name); }

QList<TRelationAction*> TRelationMatrixWindow::RelationActions() const
{
    QList<TRelationAction*> out;
    for (QAction* a : FCommands.Actions())
        if (auto* relation = qobject_cast<TRelationAction*>(a))
            out << relation;
    return out;
}

void TRelationMatrixWindow::createActions()
{
    FCommands.Add({QStringLiteral("RELMAT_MIRROR"), [this] { Mirror(); }})
        ->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    // Going back to the unsorted order refills the matrix from the guest list, while
    // ApplyAxisSorter only puts the rows or columns already there in order.
    FCommands.Add({{QStringLiteral("MATROWSORT_UNSORTED"),
                    [this] {
                        SetCurrentRowSorter(nullptr);
                        RebuildGrid();
                    }},
                   {QStringLiteral("MATCOLSORT_UNSORTED"), [this] {
                        SetCurrentColumnSorter(nullptr);
                        RebuildGrid();
                    }}});
    // Four commands, one for each pair of axis and kind. The lambda has to copy both loop
    // variables, as it runs long after the loops have ended.
    for (bool columns : {true, false})
        for (bool sorter : {false, true})
            FCommands.Add({AxisShowCommand(columns, sorter), [this, columns, sorter] { cycleAxis(columns, sorter); }});
}

void TRelationMatrixWindow::buildRelationMenu()
{
    FRelationMenu = new QMenu(this);
    FRelationMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The group is exclusive, so one relation is checked at a time. The submenu's own entry is not
    // part of it, which is why updateRelationActions sets that check mark separately.
    auto* group = new QActionGroup(this);
    // A relation command is an action of its own type that carries its
    // value; the table takes it in with the other commands.
    auto add = [&](QMenu* menu, const QString& name, int relation, bool escort) {
        auto* a = new TRelationAction(name, relation, escort, this);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { ApplyRelation(a->Value()); });
        menu->addAction(a);
        FCommands.Adopt(a);
        return a;
    };
    auto* escorts = new QMenu(FRelationMenu);
    FEscortSubmenu = escorts->menuAction();
    FEscortSubmenu->setObjectName(QStringLiteral("RELATION_ESCORT_SUBMENU"));
    FRelationMenu->addMenu(escorts);
    for (int n = 5; n >= 1; --n) {
        TRelationAction* a = add(escorts, QStringLiteral("RELATION_ESCORT_%1").arg(n), n, true);
        if (n == 5)
            escorts->setDefaultAction(a);
    }
    FRelationMenu->addSeparator();
    for (int n = 5; n >= 1; --n)
        add(FRelationMenu, QStringLiteral("RELATION_POSITIVE_%1").arg(n), n, false);
    FRelationMenu->addSeparator();
    for (int n = 1; n <= 5; ++n)
        add(FRelationMenu, QStringLiteral("RELATION_NEGATIVE_%1").arg(n), -n, false);
    FRelationMenu->addSeparator();
    add(FRelationMenu, QStringLiteral("RELATION_NONE"), 0, false);
    // The check marks follow the cell that is current when the menu opens, not the entry triggered
    // last.
    connect(FRelationMenu, &QMenu::aboutToShow, this, [this] { updateRelationActions(); });
}

// Without a current cell the value counts as 0. Values from 11 up are escorts: 12 checks the
// submenu and gives it the picture for 12, while 4 leaves it unchecked with the plain blue ring,
// image 3.
void TRelationMatrixWindow::updateRelationActions()
{
    const QModelIndex cur = OVRelGrid->currentIndex();
    const int v = cur.isValid() ? FRelationMatrix.GetRelationFromMatrix(cur.row(), cur.column()) : 0;
    for (TRelationAction* a : RelationActions())
        a->setChecked(a->Value() == v);
    FEscortSubmenu->setCheckable(true);
    FEscortSubmenu->setChecked(v >= 11);
    FEscortSubmenu->setIcon(QPixmap::fromImage(RelationImage(v >= 11 ? RelationImageIndex(v) : 3)));
}

TOV_Filter* TRelationMatrixWindow::filterById(const QString& id) const
{
    return FFilters && !id.isEmpty() ? FFilters->GetFilter(id) : nullptr;
}

TOV_Sorter* TRelationMatrixWindow::sorterById(const QString& id) const
{
    // An empty id gives null, and Mirror relies on this: an axis without a sorter, or an id
    // without a partner on the other axis, leads to the unsorted order. filterById does the same
    // for filters.
    return FFilters && !id.isEmpty() ? FFilters->GetSorter(id) : nullptr;
}

QToolButton* TRelationMatrixWindow::axisButton(bool columns, bool sorter)
{
    // A click runs the button's show command (the next entry of its menu),
    // its arrow opens the menu; the button shows the current entry.
    QAction* show = Action(AxisShowCommand(columns, sorter));
    auto* b = new QToolButton(this);
    // The button carries its command's name, and cycleAxis finds it again by that name in
    // FAxisButtons.
    b->setObjectName(show->objectName());
    b->setAutoRaise(true);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setDefaultAction(show);
    auto* menu = new QMenu(b);
    // The menu is filled anew each time it opens, so it follows the filter set and the current
    // choice.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, columns, sorter] { fillAxisMenu(menu, columns, sorter); });
    b->setMenu(menu);
    FAxisButtons.append(b);
    return b;
}

// The command's name is built here for all its users; columns with a filter, for instance, give
// "RELMATRIX_H_SHOWFILTER".
QString TRelationMatrixWindow::AxisShowCommand(bool columns, bool sorter)
{
    return QStringLiteral("%1_%2").arg(columns ? "RELMATRIX_H" : "RELMATRIX_V", sorter ? "SHOWSORT" : "SHOWFILTER");
}

// A missing sorter or filter is reported as the id of the unsorted order or of all persons, so
// there is an id to look for in the menu even when nothing is set.
QString TRelationMatrixWindow::currentAxisEntry(bool columns, bool sorter) const
{
    if (sorter) {
        const TOV_Sorter* s = columns ? CurrentColumnSorter() : CurrentRowSorter();
        return s ? s->SorterID()
                 : (columns ? QStringLiteral("MATCOLSORT_UNSORTED") : QStringLiteral("MATROWSORT_UNSORTED"));
    }
    const TOV_Filter* f = columns ? CurrentColumnFilter() : CurrentRowFilter();
    return f ? f->FilterID() : (columns ? AllPersonsColumnFilter : AllPersonsRowFilter);
}

void TRelationMatrixWindow::cycleAxis(bool columns, bool sorter)
{
    QToolButton* button = nullptr;
    for (QToolButton* b : FAxisButtons)
        if (b->objectName() == AxisShowCommand(columns, sorter))
            button = b;
    if (!button)
        return;
    // The menu may never have been opened, or its entries may be out of date, so it is filled
    // before its entries are counted.
    fillAxisMenu(button->menu(), columns, sorter);
    QList<QAction*> entries;
    for (QAction* a : button->menu()->actions())
        if (!a->isSeparator())
            entries << a;
    if (entries.isEmpty())
        return;
    // The entry after the current one, from the first again after the last;
    // the first when no entry is the current one.
    const QString current = currentAxisEntry(columns, sorter);
    qsizetype next = 0;
    // With three entries and the last one current, (2 + 1) % 3 gives 0, the first again. The
    // separator was left out above, as triggering it would do nothing and stop the cycle.
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i]->objectName().compare(current, Qt::CaseInsensitive) == 0)
            next = (i + 1) % entries.size();
    entries[next]->trigger();
}

QIcon TRelationMatrixWindow::axisEntryPicture(const QString& id, bool sorter) const
{
    // An entry's picture is its command's; the unsorted order of either
    // axis shows the rows' one.
    QString name = id;
    if (sorter && id.endsWith(QLatin1String("SORT_UNSORTED"), Qt::CaseInsensitive))
        name = QStringLiteral("MATROWSORT_UNSORTED");
    const QAction* own = Action(name);
    TOVMainForm* mf = MainWindow();
    // The window's own command comes first, then one of the same name in the main form, if there
    // is a main form. When neither has an icon, the picture is drawn.
    const QAction* command = own ? own : (mf ? mf->FindAction(name) : nullptr);
    if (command && !command->icon().isNull())
        return command->icon();
    return QIcon(QPixmap::fromImage(AxisPicture(sorter, name)));
}

void TRelationMatrixWindow::updateAxisButtons()
{
    for (bool columns : {true, false})
        for (bool sorter : {false, true}) {
            QAction* show = Action(AxisShowCommand(columns, sorter));
            if (!show)
                continue;
            // Asked separately, because currentAxisEntry hides a missing filter or sorter behind a
            // standard id. The caption should tell no filter from the filter for all persons.
            const bool none = sorter ? !(columns ? CurrentColumnSorter() : CurrentRowSorter())
                                     : !(columns ? CurrentColumnFilter() : CurrentRowFilter());
            const QString id = currentAxisEntry(columns, sorter);
            QString caption;
            if (sorter)
                caption = ActionCaption(none ? QStringLiteral("MATCOLSORT_UNSORTED") : id);
            else
                caption = ActionCaption(none ? QStringLiteral("FILTER_NONE") : id);
            show->setText(caption);
            show->setToolTip(ActionCaption(show->objectName()) + QStringLiteral(": ") + caption);
            show->setIcon(axisEntryPicture(id, sorter));
        }
}

// The filters or sorters of one axis (their type names it), the current one
// checked; for sorters the unsorted entry first.
void TRelationMatrixWindow::fillAxisMenu(QMenu* menu, bool columns, bool sorter)
{
    // Clearing deletes the entries this menu made itself, along with the filter or sorter pointers
    // their handlers hold. The unsorted command was not made by the menu and lives on.
    menu->clear();
    const QString type = QStringLiteral("RELMATRIX_%1_%2").arg(columns ? "H" : "V", sorter ? "SORTER" : "FILTER");
    if (sorter) {
        QAction* unsorted = Action(columns ? QStringLiteral("MATCOLSORT_UNSORTED")
                                           : QStringLiteral("MATROWSORT_UNSORTED"));
        unsorted->setCheckable(true);
        unsorted->setChecked(!(columns ? CurrentColumnSorter() : CurrentRowSorter()));
        unsorted->setIcon(axisEntryPicture(unsorted->objectName(), true));
        menu->addAction(unsorted);
        menu->addSeparator();
    }
    if (!FFilters)
        return;
    const int n = sorter ? FFilters->SorterCount() : FFilters->FilterCount();
    for (int i = 0; i < n; ++i) {
        // Just one of the two pointers is set, according to the kind asked for, and the choices
        // below read only that one.
        TOV_Filter* f = sorter ? nullptr : FFilters->FilterAt(i);
        TOV_Sorter* s = sorter ? FFilters->SorterAt(i) : nullptr;
        const QString id = sorter ? s->SorterID() : f->FilterID();
        // An entry belongs to the axis by its type, such as "RELMATRIX_H_FILTER", or by the prefix
        // of its id; either is enough.
        const bool ofAxis = (sorter ? s->SorterType() : f->FilterType()).compare(type, Qt::CaseInsensitive) == 0 ||
            id.startsWith(QLatin1String(columns ? "MATCOL" : "MATROW"), Qt::CaseInsensitive);
        if (!ofAxis)
            continue;
        QAction* a = menu->addAction(axisEntryPicture(id, sorter), ActionCaption(id));
        // cycleAxis compares this name with the current entry's id, so without it the button would
        // keep choosing the first entry.
        a->setObjectName(id);
        a->setCheckable(true);
        if (sorter) {
            a->setChecked((columns ? CurrentColumnSorter() : CurrentRowSorter()) == s);
            // The handler keeps a plain pointer to the sorter, so an entry is good only while the
            // filter set holds that sorter. Refilling the menu before each opening and each cycle
            // renews it.
            connect(a, &QAction::triggered, this, [this, s, columns] { ApplyAxisSorter(columns, s); });
        } else {
            a->setChecked((columns ? CurrentColumnFilter() : CurrentRowFilter()) == f);
            connect(a, &QAction::triggered, this, [this, f, columns] { ApplyAxisFilter(columns, f); });
        }
    }
}

void TRelationMatrixWindow::UpdateRelationMatrix() { RebuildGrid(); }

void TRelationMatrixWindow::RebuildGrid()
{
    // The current cell stays on its two guests when they are still shown.
    const QModelIndex cur = OVRelGrid->currentIndex();
    // After the update these two pointers are only compared with the guests now shown and not read
    // through, since a guest may have left the list in the meantime.
    const TOV_Guest* rowGuest = cur.isValid() ? FRelationMatrix.GetRowGuest(cur.row()) : nullptr;
    const TOV_Guest* colGuest = cur.isValid() ? FRelationMatrix.GetColGuest(cur.column()) : nullptr;
    TEventDataset* ev = FState ? FState->EventData() : nullptr;
    FRelationMatrix.Update(ev ? ev->GuestList() : nullptr);
    FModel->Reset();
    int row = -1;
    int col = -1;
    // The guest's new position can differ from the old one through another filter, order or list.
    // A null guest skips the search, and the first match ends it.
    for (int i = 0; rowGuest && i < FRelationMatrix.RowCount() && row < 0; ++i)
        if (FRelationMatrix.GetRowGuest(i) == rowGuest)
            row = i;
    for (int i = 0; colGuest && i < FRelationMatrix.ColCount() && col < 0; ++i)
        if (FRelationMatrix.GetColGuest(i) == colGuest)
            col = i;
    // Not a choice of the user: the guest list keeps its selection.
    FFollowingList = false;
    // Both guests must still be shown. If the row guest has been filtered out, row stays -1 and
    // the cell is not restored even though the column was found. CellSelected is then called
    // directly to bring the status line up to date.
    if (row >= 0 && col >= 0)
        OVRelGrid->setCurrentIndex(FModel->index(row, col));
    else
        CellSelected(OVRelGrid->currentIndex());
    FFollowingList = true;
    OVRelGrid->viewport()->update();
    updateAxisButtons();
}

// Orders the rows already in the matrix without reading the guest list. Unlike RebuildGrid, it
// does not look for the current cell's two guests afterwards.
void TRelationMatrixWindow::SortRows()
{
    FRelationMatrix.SortRows();
    FModel->Reset();
    OVRelGrid->viewport()->update();
    updateAxisButtons();
}

void TRelationMatrixWindow::SortColumns()
{
    FRelationMatrix.SortColumns();
    FModel->Reset();
    OVRelGrid->viewport()->update();
    updateAxisButtons();
}

// A filter changes which guests are shown, so the matrix has to be filled again; a new sorter only
// needs the axis put in order.
void TRelationMatrixWindow::ApplyAxisFilter(bool columns, TOV_Filter* f)
{
    columns ? SetCurrentColumnFilter(f) : SetCurrentRowFilter(f);
    RebuildGrid();
}

void TRelationMatrixWindow::ApplyAxisSorter(bool columns, TOV_Sorter* s)
{
    columns ? SetCurrentColumnSorter(s) : SetCurrentRowSorter(s);
    columns ? SortColumns() : SortRows();
}

void TRelationMatrixWindow::Mirror()
{
    const QString colFilter = CurrentColumnFilter() ? CurrentColumnFilter()->FilterID() : AllPersonsColumnFilter;
    const QString rowFilter = CurrentRowFilter() ? CurrentRowFilter()->FilterID() : AllPersonsRowFilter;
    const QString colSorter = CurrentColumnSorter() ? CurrentColumnSorter()->SorterID() : QString();
    const QString rowSorter = CurrentRowSorter() ? CurrentRowSorter()->SorterID() : QString();
    // All four ids were read before the first of these calls, because setting the row filter would
    // otherwise lose the one the columns are to receive. A column filter "MATCOL…" arrives at the
    // rows as "MATROW…", with the same ending.
    SetCurrentRowFilter(filterById(AxisId(colFilter, true)));
    SetCurrentColumnFilter(filterById(AxisId(rowFilter, false)));
    SetCurrentRowSorter(sorterById(AxisId(colSorter, true)));
    SetCurrentColumnSorter(sorterById(AxisId(rowSorter, false)));
    RebuildGrid();
}

// The common end of keys and menu. The value is 1 to 5 for a positive relation, -1 to -5 for a
// negative one, 11 to 15 for an escort and 0 for none. Without a current cell, or on a pair that
// cannot relate, nothing is changed and the event is not marked as modified.
void TRelationMatrixWindow::ApplyRelation(int value)
{
    const QModelIndex cur = OVRelGrid->currentIndex();
    if (!cur.isValid() || !CanRelate(cur.row(), cur.column()))
        return;
    FRelationMatrix.SetRelation(cur.row(), cur.column(), value);
    // Rows and columns are the same as before, so the model reports changed relations and is not
    // reset.
    FModel->RelationsChanged();
    OVRelGrid->viewport()->update();
    FFollowingList = false;
    // The cell has not moved, but its status text may gain or lose the escort note. Following is
    // off meanwhile, so that the guest list does not jump to the row guest after an edit.
    CellSelected(OVRelGrid->currentIndex());
    FFollowingList = true;
    MarkEventModified(OpenEvent());
}

bool TRelationMatrixWindow::OpenRelationMenu(int row, int col)
{
    if (!CanRelate(row, col))
        return false;
    const QModelIndex at = FModel->index(row, col);
    // The cell becomes current before the menu opens, because the chosen entry calls
    // ApplyRelation, which acts on the current cell and knows nothing of the one clicked.
    OVRelGrid->setCurrentIndex(at);
    updateRelationActions();
    const QRect rc = OVRelGrid->visualRect(at);
    // popup returns at once, so the result true says that the menu was opened, not that a relation
    // was chosen. The cell's rectangle is in viewport coordinates and has to be mapped from there.
    FRelationMenu->popup(OVRelGrid->viewport()->mapToGlobal(rc.bottomLeft()));
    return true;
}

void TRelationMatrixWindow::CellSelected(const QModelIndex& current)
{
    TOV_Guest* r = current.isValid() ? FRelationMatrix.GetRowGuest(current.row()) : nullptr;
    TOV_Guest* c = current.isValid() ? FRelationMatrix.GetColGuest(current.column()) : nullptr;
    QString text;
    // The text reads from the row guest to the column guest. It stays empty without a current cell
    // and where a guest meets itself, which also clears the previous pair's text.
    if (r && c && r != c) {
        text = r->GuestName() + QStringLiteral(" \u00BB ") + c->GuestName();
        if (FRelationMatrix.GetRelation(r, c) > 10)
            text += u' ' +
                LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("ESCORT"), QStringLiteral("(Escort)"));
    }
    StatusBar1->setText(text);
    // The status line is updated in any case; only the step to the guest list depends on
    // following. The row guest is the one selected there, even in a cell where the two guests are
    // the same.
    if (!r || !FFollowingList)
        return;
    TGuestTreeWindow* list = FWindows ? FWindows->GuestListWindow(false) : nullptr;
    if (list && list->isVisible())
        list->GuestTreeviewFrame()->SelectGuest(r, false, true);
}

void TRelationMatrixWindow::UpdateFormUIL()
{
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    for (QAction* a : FCommands.Actions()) {
        a->setText(ActionCaption(a->objectName()));
        // Relation entries get only a text. The tool tips of the four show commands set here are
        // replaced by updateAxisButtons below.
        if (!qobject_cast<TRelationAction*>(a))
            a->setToolTip(a->text());
    }
    FEscortSubmenu->setText(ActionCaption(FEscortSubmenu->objectName()));
    // This has to come after the loop, which gives the show commands their plain names; here they
    // get the caption of the current filter or sorter instead.
    updateAxisButtons();
}

void TRelationMatrixWindow::UpdateFormColors()
{
    QPalette pal = StatusBar1->palette();
    // The colour shows because the constructor lets the label fill its own background. The cells,
    // headers and corner ask for the colour as they paint, so only the label needs it set.
    pal.setColor(QPalette::Window, ColorMapColor(FState));
    StatusBar1->setPalette(pal);
}
