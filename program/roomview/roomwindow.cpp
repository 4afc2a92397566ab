/*
 * Shows a room of the open event in a scrolled, zoomable canvas with rulers, a unit box, a zoom
 * box and a status line. The helpers turn settings and typed text into zoom values and ruler
 * steps. TEditHost joins canvas, rulers and zoom box, and TRoomWindow adds the room, its notices
 * and the view modes. A room window first only stores its room and mode; EnsureBuilt creates the
 * controls when it is shown or its canvas is asked for. After that, notices from the event and the
 * room drive the updates, and the window lets go of a room before it is freed.
 */
#include "roomview/roomwindow.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/filterset.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"
#include "roomview/dragautoscroll.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The text also goes onto buttons, where a mnemonic mark has no use, so every '&' is taken out.
QString actionCaption(const QString& name)
{
    return LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name).remove(QLatin1Char('&'));
}

QString systemSetting(TProgramState& state, const QString& key, const QString& def)
{
    return state.SystemData()->GetField(key, def);
}

// Blanks around the value and its case do not matter. Whatever is not one of the three words, an
// empty value included, counts as off.
bool systemFlag(TProgramState& state, const QString& key)
{
    const QString v = systemSetting(state, key, QString()).trimmed().toLower();
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

// The number is split as red, green, blue from the high byte down, and bits above the lowest 24
// are dropped. The designer's default 14869232, for example, gives 226, 226, 240.
QColor settingColour(TProgramState& state, const QString& key, int def)
{
    const int v = StrToIntHashHex(systemSetting(state, key, QString::number(def)), def);
    return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------
// Zoom values, steps, units

QList<TZoomItem> ParseZoomFactors(const QString& setting)
{
    // A comma list; quotes keep blanks and commas, outside quotes a blank
    // separates too.
    QStringList items;
    // Setting "100%"," 80%" in quotes gives the items 100% and 80% with its leading blank, since
    // the blank stands inside the quotes. The quotes themselves are not kept.
    QString cur;
    bool quoted = false;
    // Tells an item that has begun from a mere separator. Without it, the comma and the blank in
    // "50, 60" would add an empty item between the two, while a quoted empty item would get lost
    // here instead of in ZoomItems.
    bool any = false;
    for (QChar c : setting) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == u',' || c == u' ')) {
            if (any || !cur.isEmpty())
                items << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    // The last item has no separator behind it and is added here. A quote left open simply runs up
    // to the end of the setting.
    if (any || !cur.isEmpty())
        items << cur;
    return ZoomItems(items);
}

// Keeps each text as configured, padding included, and pairs it with its number: " 80%" becomes
// 80. Blank items are dropped, and a text that is no whole number counts as 100. The range is not
// checked here; the callers that set the zoom limit it.
QList<TZoomItem> ZoomItems(const QStringList& texts)
{
    QList<TZoomItem> result;
    for (const QString& item : texts) {
        QString copy = item.trimmed();
        if (copy.isEmpty())
            continue;
        if (copy.endsWith(u'%'))
            copy.chop(1);
        bool ok = false;
        int v = copy.trimmed().toInt(&ok);
        result.append({item, ok ? v : 100});
    }
    return result;
}

QList<TZoomItem> LoadZoomFactors()
{
    const QString def = QStringLiteral("\"100%\",\" 80%\",\" 75%\",\" 60%\",\" 50%\",\" 40%\",\" 25%\"");
    TUTF8ConfigFile* cfg = ConfigFile();
    return ParseZoomFactors(cfg ? cfg->ReadString(QStringLiteral("Room Settings"), QStringLiteral("ZoomFactors"), def)
                                : def);
}

// Expects ascending steps. It looks from the top for the largest step not above z and returns the
// one below it: with 25, 40, 50, 60, 75, 80, 100, a zoom of 100 gives 80. At or below the lowest
// step, or with fewer than two steps, z comes back unchanged.
int PrevZoomFactor(const QList<int>& steps, int z)
{
    for (qsizetype i = steps.size() - 1; i >= 1; --i)
        if (steps[i] <= z)
            return steps[i - 1];
    return z;
}

// The counterpart of PrevZoomFactor, also for ascending steps: it finds the smallest step not
// below z and returns the one after it, so 80 gives 100 with the default list. From the last step
// on there is nothing above, and z is returned.
int NextZoomFactor(const QList<int>& steps, int z)
{
    if (steps.size() < 2)
        return z;
    for (qsizetype i = 0; i <= steps.size() - 2; ++i)
        if (steps[i] >= z)
            return steps[i + 1];
    return z;
}

// Collects the digits wherever they stand, so "75 %" reads as 75. Without a digit the current zoom
// stays. More than six digits give 200 before any conversion, so toInt cannot overflow; the rest
// is limited, "5" to 10 and "999" to 200.
int ZoomFromText(const QString& text, int current)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    if (digits.isEmpty() || digits.size() > 6)
        return digits.isEmpty() ? current : 200;
    return std::clamp(digits.toInt(), 10, 200);
}

// The distance between two ruler ticks in room units, before the zoom. For feet, yards, metres and
// inches it is a tenth of the unit, which is why PaintRuler labels tick i with i / 10. With s = 1
// the metre step is 10, so tick 10 lies at 100 room units and reads 1. Seats have a fixed step
// that s does not change.
double RulerStep(TOVUnit unit, double s)
{
    // Written as a negation so that a NaN is caught along with zero and negative scales.
    if (!(s > 0))
        s = 1;
    switch (unit) {
    case ovUnitFoot: return s * 3.048;
    case ovUnitYard: return s * 9.144;
    case ovUnitMeter: return s * 10;
    case ovUnitSeat: return 6;
    case ovUnitMillimeter: return s * 0.1;
    case ovUnitCentimeter: return s;
    case ovUnitInch: return s * 0.254;
    default: return 1; // pixels: room units
    }
}

// Reads only the leading digits of the seat width and ignores the unit behind them: "60cm" gives
// 60 / 60 = 1, "50cm" gives 1.2, and a metre then takes 120 room units instead of 100. A width of
// zero, one without leading digits or one too large falls back to 1, so there is no division by
// zero.
double SeatScaleFactor(TProgramState& state)
{
    // Every ruler and status line of the program measures seats alike.
    const QString v = systemSetting(state, QStringLiteral("SYS_SEATWIDTH"), QStringLiteral("60cm"));
    QString digits;
    for (QChar c : v) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    const int width = digits.toInt();
    return width > 0 && width < 100000 ? 60.0 / width : 1.0;
}

// The clicks go round from seats to metres, feet, yards and back to seats. Any other unit leads to
// metres and is not reached again by clicking.
TOVUnit NextRulerUnit(TOVUnit unit)
{
    switch (unit) {
    case ovUnitSeat: return ovUnitMeter;
    case ovUnitMeter: return ovUnitFoot;
    case ovUnitFoot: return ovUnitYard;
    case ovUnitYard: return ovUnitSeat;
    default: return ovUnitMeter;
    }
}

// ---------------------------------------------------------------------------
// Rulers

namespace {

// The number of whole units at a tick: on the horizontal ruler the last
// digit stands right of the tick and the digits before it left of it ("0"
// wholly left of it), centred on y = 18; on the vertical ruler (`across`
// pixels wide) the number starts at x = 12, centred 8 pixels below the tick.
void drawRulerLabel(QPainter& p, Qt::Orientation o, int across, long long i, double pos)
{
    const QFontMetricsF fm(p.font());
    const double h = fm.height();
    if (o == Qt::Vertical) {
        p.drawText(QRectF(12, pos + 8 - h / 2, across - 12, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(i / 10));
        return;
    }
    const QRectF row(0, 18 - h / 2, 0, h);
    if (i == 0) {
        p.drawText(QRectF(pos + 9 - 40, row.top(), 40, h), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));
        return;
    }
    // Tick 120 stands for 12 units: 120 / 100 = 1 is drawn left of the tick and (120 / 10) % 10 =
    // 2 right of it. Below ten units there is nothing to draw on the left.
    if (const long long tens = i / 100; tens != 0)
        p.drawText(QRectF(pos + 1 - 60, row.top(), 60, h), Qt::AlignRight | Qt::AlignVCenter, QString::number(tens));
    p.drawText(QRectF(pos + 1, row.top(), 20, h), Qt::AlignLeft | Qt::AlignVCenter, QString::number((i / 10) % 10));
}

} // namespace

// Draws the ticks and numbers of one ruler for the part now scrolled into view. Ticks are counted
// from the room's origin, not from the visible edge, so that lengths and labels stay with their
// positions while scrolling.
void TRulerHost::PaintRuler(QPainter& p, Qt::Orientation o, int length) const
{
    p.setPen(Qt::black);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    p.setFont(f);
    const bool horz = o == Qt::Horizontal;
    const int scroll = horz ? RulerScrollPosition().x() : RulerScrollPosition().y();
    const double z = RulerZoomFactor() / 100.0;
    const double t = RulerStep(RulerUnit(), RulerSeatScale());
    // Both values are divisors below, and a step of zero would also keep the widening loop from
    // ever reaching its two pixels.
    if (!(z > 0) || !(t > 0))
        return;
    // At more than 50 % every tick is drawn, with fives longer and tens longest. From 50 % down
    // only multiples of five remain, so the extra for fives goes and majorExtra doubles, which
    // keeps the longest tick at the same length. The loop below widens further: millimetres at 100
    // % have a step of 0.1 pixels, so every goes from 1 to 100, the first value at least 2 pixels
    // apart, and labels move from 10 to 1000.
    int every = 1, major = 10, majorExtra = 4, fiveExtra = 4, labelEvery = z >= 1 ? 10 : 20;
    if (z <= 0.5) {
        fiveExtra = 0;
        majorExtra = 8;
        labelEvery = 50;
        every = 5;
        if (z <= 0.25) {
            every = 10;
            labelEvery = 100;
            major = 50;
        }
    }
    // Thin steps would crowd the ruler: every tick at least 2 pixels apart.
    while (t * z * every < 2 && every < 1000000)
        every *= 10, labelEvery *= 10, major *= 10;
    const int base = horz ? 8 : 5;
    // The origin lies 0.3 mm in from the ruler's start, less the scrolled
    // part.
    const double dpi = horz ? p.device()->logicalDpiX() : p.device()->logicalDpiY();
    // At 96 dpi the lead-in is 96 * 0.3 / 25.4, about 1.1 pixels.
    const double offset = dpi * 0.3 / 25.4 - scroll;
    // The last tick needed to reach the ruler's far end: scrolled by 200 pixels with a length of
    // 800, a step of 10 at 100 % gives (200 + 800) / 10 = 100.
    const long long n = std::llround((scroll + length) / t / z);
    for (long long i = 0; i <= n; i += every) {
        const double pos = i * t * z + offset;
        // Ticks up to 20 pixels before the start are still handled, because their number is drawn
        // behind the tick and can reach into view.
        if (pos < -20)
            continue;
        int len = base;
        if (i % major == 0)
            len += majorExtra;
        if (i % 5 == 0)
            len += fiveExtra;
        if (horz)
            p.drawLine(QPointF(pos, 0), QPointF(pos, len));
        else
            p.drawLine(QPointF(0, pos), QPointF(len, pos));
        if (i % labelEvery == 0)
            drawRulerLabel(p, o, p.device()->width(), i, pos);
    }
}

void TRulerHost::PaintUnitName(QPainter& p, const QRect& box) const
{
    p.drawText(box, Qt::AlignCenter, UnitName(RulerUnit()));
}

// Passes painting and mouse input on to the host, which holds all the state of a guide line drag.
// The host is kept as a plain pointer and must outlive the ruler. Positions are passed in global
// coordinates, since the drag leaves this widget for the canvas while Qt still sends the moves
// here.
class TRoomRuler : public QWidget {
public:
    TRoomRuler(TRulerHost* window, Qt::Orientation o, QWidget* parent) : QWidget(parent), window_(window), o_(o)
    {
        if (o == Qt::Horizontal)
            setFixedHeight(37);
        else
            setFixedWidth(37);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        window_->PaintRuler(p, o_, o_ == Qt::Horizontal ? width() : height());
    }

    // Guide lines are dragged out of the ruler onto the canvas.
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            window_->RulerPress(o_);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move event names no single button, so the held buttons are tested instead of button().
        if (e->buttons() & Qt::LeftButton)
            window_->RulerMove(o_, e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            window_->RulerRelease(o_, e->globalPosition().toPoint());
    }

private:
    TRulerHost* window_;
    Qt::Orientation o_;
};

namespace {

// A status panel: its picture at the top-left corner, its text right-aligned
// (the seat count) or from 20 pixels in.
class TStatusPanel : public QLabel {
public:
    TStatusPanel(const QString& picture, bool rightAligned, QWidget* parent)
        : QLabel(parent), picture_(picture), right_(rightAligned)
    {
        setMinimumHeight(18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Paints the panel completely by itself; QLabel only stores the text and measures it. If
        // the picture could not be loaded the image is null and the text keeps its place.
        QPainter p(this);
        if (!picture_.isNull())
            p.drawImage(QRect(0, 0, 16, 16), picture_);
        const QRect r = rect().adjusted(right_ ? 18 : 20, 0, -1, 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, (right_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text());
    }
    QSize sizeHint() const override
    {
        // QLabel measures the text alone. The 22 pixels added cover the picture and the gap at the
        // left and the free pixel at the right, so the text is not cut off.
        const QSize text = QLabel::sizeHint();
        return {text.width() + 22, std::max(text.height(), 18)};
    }

private:
    QImage picture_;
    bool right_;
};

// The unit box in the rulers' corner: shows the unit; a click switches it.
class TUnitBox : public QWidget {
public:
    TUnitBox(TRulerHost* window, QWidget* parent) : QWidget(parent), window_(window) { setFixedSize(37, 37); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        window_->PaintUnitName(p, rect());
    }
    void mousePressEvent(QMouseEvent*) override
    {
        window_->SetRulerUnit(window_->NextUnit(window_->RulerUnit()));
        update();
    }

private:
    TRulerHost* window_;
};

} // namespace

QWidget* CreateRuler(TRulerHost* host, Qt::Orientation o, QWidget* parent) { return new TRoomRuler(host, o, parent); }

QWidget* CreateUnitBox(TRulerHost* host, QWidget* parent) { return new TUnitBox(host, parent); }

// ---------------------------------------------------------------------------
// TEditHost

QString UnitPairText(int a, int b, TOVUnit unit, double s)
{
    // div is the number of room units in one unit, ten times the matching RulerStep. With s = 1
    // the point (250, 100) in metres reads "(2.5; 1.0) [m]". Seats show the plain room units, and
    // units without a case of their own show them without a name.
    auto pair = [&](double div, const char* name) {
        return QString::asprintf("(%.1f; %.1f) [%s]", a / div, b / div, name);
    };
    switch (unit) {
    case ovUnitFoot: return pair(s * 30.48, "ft");
    case ovUnitYard: return pair(s * 91.44, "yd");
    case ovUnitMeter: return pair(s * 100, "m");
    case ovUnitSeat: return QString::asprintf("(%d; %d) [px]", a, b);
    default: return QString::asprintf("(%d; %d)", a, b);
    }
}

QSize TEditHost::ViewportSize() const { return FScrollBox->viewport()->size(); }

QPoint TEditHost::ScrollPosition() const
{
    return {FScrollBox->horizontalScrollBar()->value(), FScrollBox->verticalScrollBar()->value()};
}

void TEditHost::SetScrollPosition(const QPoint& pos)
{
    FScrollBox->horizontalScrollBar()->setValue(pos.x());
    FScrollBox->verticalScrollBar()->setValue(pos.y());
}

int TEditHost::ZoomFactor() const { return zoomCanvas()->zoomfactor(); }

void TEditHost::SetEZoomFactor(int z)
{
    z = std::clamp(z, 10, 200);
    zoomCanvas()->SetZoomFactor(z);
    InvalidateRulers();
    const int i = FZoomCombo->findData(z);
    // The box only has to show the new zoom here, so its signals are held back. A zoom that is not
    // in the list, such as one from a gesture, is shown as free text instead of an entry.
    QSignalBlocker block(FZoomCombo);
    if (i >= 0)
        FZoomCombo->setCurrentIndex(i);
    else
        FZoomCombo->setEditText(QString::asprintf("%3d%%", z));
}

// A negative direction goes down, anything else up. The configured steps may lie outside 10 to
// 200, so the result is limited again: a step of 400 ends at 200.
void TEditHost::zoomStep(int direction)
{
    const int z = ZoomFactor();
    SetEZoomFactor(std::clamp(direction < 0 ? PrevZoomFactor(FZoomSteps, z) : NextZoomFactor(FZoomSteps, z), 10, 200));
}

// Counting walks the room only after a change. Whatever alters the room or what is shown must set
// FObjTreeChanged, or the old count stays on the status line.
int TEditHost::SeatCount()
{
    if (FObjTreeChanged) {
        TOV_Group* tree = shownTree();
        FSeatCount = tree ? tree->SeatCount() : 0;
        FObjTreeChanged = false;
    }
    return FSeatCount;
}

void TEditHost::createZoomBox(QWidget* owner, bool trimmed, const QList<TZoomItem>& items)
{
    FZoomCombo = new QComboBox(owner);
    FZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
    FZoomCombo->setEditable(true);
    FZoomCombo->setInsertPolicy(QComboBox::NoInsert);
    FZoomCombo->setMinimumWidth(70);
    for (const TZoomItem& item : items) {
        FZoomCombo->addItem(trimmed ? item.text.trimmed() : item.text, item.value);
        FZoomSteps.append(item.value);
    }
    // PrevZoomFactor and NextZoomFactor need ascending steps, while the list shown keeps the
    // configured order. The steps are appended above, so this method may run only once for each
    // host.
    std::sort(FZoomSteps.begin(), FZoomSteps.end());
    // Blanks must be allowed, because list texts can be padded as in " 80%".
    FZoomCombo->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9% ]*")), FZoomCombo));
    // Qt sends editingFinished on Return as well as on leaving the field. The focus test leaves
    // Return to the connection below, so that a value is not committed twice.
    QObject::connect(FZoomCombo->lineEdit(), &QLineEdit::editingFinished, owner, [this] {
        if (!FZoomCombo->lineEdit()->hasFocus())
            zoomTyped(FZoomCombo->currentText());
    });
    QObject::connect(FZoomCombo->lineEdit(), &QLineEdit::returnPressed, owner,
                     [this] { zoomTyped(FZoomCombo->currentText()); });
    // A chosen entry commits like typed text: its digits, kept within 10 to
    // 200 whatever the configured list holds.
    QObject::connect(FZoomCombo, &QComboBox::activated, owner,
                     [this](int index) { SetEZoomFactor(ZoomFromText(FZoomCombo->itemText(index), ZoomFactor())); });
    // The canvas must exist by now, so the box is created after it. The room window's editCanvas()
    // goes through EnsureBuilt, which returns at once here because the build is already marked as
    // begun.
    if (TEditCanvas* canvas = editCanvas()) {
        canvas->SetZoomSteps(FZoomSteps);
        canvas->OnZoomGesture = [this](int z) { SetEZoomFactor(z); };
    }
}

void TEditHost::createRulers(QWidget* parent)
{
    FUnitBox = CreateUnitBox(this, parent);
    FUnitBox->setObjectName(QStringLiteral("PaintBox3"));
    FHorzRuler = CreateRuler(this, Qt::Horizontal, parent);
    FHorzRuler->setObjectName(QStringLiteral("HorizontalRuler"));
    FVertRuler = CreateRuler(this, Qt::Vertical, parent);
    FVertRuler->setObjectName(QStringLiteral("VerticalRuler"));
}

void TEditHost::createScrollBox(QWidget* owner, TZoomCanvas* canvas)
{
    FScrollBox = new QScrollArea(owner);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas sets its own size from room and zoom; the scroll area must not stretch it to the
    // viewport.
    FScrollBox->setWidgetResizable(false);
    canvas->SetHost(this);
    FScrollBox->setWidget(canvas);
    // The rulers draw from the scroll position and are repainted as it changes. They have to be
    // created before this method runs, since they are the receivers of the connections.
    QObject::connect(FScrollBox->horizontalScrollBar(), &QScrollBar::valueChanged, FHorzRuler,
                     qOverload<>(&QWidget::update));
    QObject::connect(FScrollBox->verticalScrollBar(), &QScrollBar::valueChanged, FVertRuler,
                     qOverload<>(&QWidget::update));
}

void TEditHost::showRulers(bool on)
{
    FHorzRuler->setVisible(on);
    FVertRuler->setVisible(on);
    FUnitBox->setVisible(on);
}

void TEditHost::InvalidateRulers()
{
    if (!FHorzRuler)
        return; // no rulers yet
    FHorzRuler->update();
    FVertRuler->update();
    FUnitBox->update();
}

void TEditHost::SetRulerUnit(TOVUnit unit)
{
    FRulerUnit = unit;
    InvalidateRulers();
    showStatus();
}

QToolBar* TEditHost::newToolBar(QWidget* parent, const QString& name, Qt::Orientation o)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setOrientation(o);
    return bar;
}

// Without content the flag stays off, and the moves and the release that follow do nothing. Each
// ruler has its own flag.
void TEditHost::RulerPress(Qt::Orientation o)
{
    if (!hasContent())
        return;
    (o == Qt::Horizontal ? FTrackingHorzHelpLine : FTrackingVertHelpLine) = true;
}

// Gives the line's position in the canvas's terms, or -1 for no line when the pointer is
// elsewhere. It also sets the cursor: the horizontal ruler yields a line that is moved up and
// down, hence the vertical arrows.
double TEditHost::rulerLinePos(Qt::Orientation o, const QPoint& globalPos) const
{
    TZoomCanvas* canvas = zoomCanvas();
    // A line shows only while the pointer is over the visible canvas.
    const QPoint local = canvas->mapFromGlobal(globalPos);
    // The viewport in canvas coordinates: with the canvas scrolled 300 pixels to the right, the
    // rectangle starts at x = 300. The canvas can also be smaller than the viewport, so its own
    // rectangle is tested too.
    const QRect visible(canvas->mapFromGlobal(FScrollBox->viewport()->mapToGlobal(QPoint(0, 0))), ViewportSize());
    if (!visible.contains(local) || !canvas->rect().contains(local))
        return -1;
    canvas->setCursor(o == Qt::Horizontal ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    return canvas->RulerLinePos(o, local);
}

void TEditHost::RulerMove(Qt::Orientation o, const QPoint& globalPos)
{
    const bool horz = o == Qt::Horizontal;
    if (!(horz ? FTrackingHorzHelpLine : FTrackingVertHelpLine))
        return;
    TZoomCanvas* canvas = zoomCanvas();
    const double pos = rulerLinePos(o, globalPos);
    if (horz)
        canvas->SetHorzHelpLinePos(pos);
    else
        canvas->SetVertHelpLinePos(pos);
    ContentModified();
}

// Ends a drag and hands the line to the canvas. The line normally stays where the last move put
// it; only a vertical one is placed anew from the release point, and only if FVertLineAtRelease is
// set and a point is given.
void TEditHost::releaseRuler(Qt::Orientation o, const QPoint* globalPos)
{
    const bool horz = o == Qt::Horizontal;
    bool& tracking = horz ? FTrackingHorzHelpLine : FTrackingVertHelpLine;
    if (!tracking)
        return;
    tracking = false;
    TZoomCanvas* canvas = zoomCanvas();
    if (!horz && FVertLineAtRelease && globalPos)
        canvas->SetVertHelpLinePos(rulerLinePos(o, *globalPos));
    // Read before the drag line is taken away below; afterwards the canvas would only return the
    // -1 just set.
    const double pos = horz ? canvas->HorzHelpLinePos() : canvas->VertHelpLinePos();
    if (horz)
        canvas->SetHorzHelpLinePos(-1);
    else
        canvas->SetVertHelpLinePos(-1);
    canvas->unsetCursor();
    canvas->AddHelpLine(o, pos);
}

// ---------------------------------------------------------------------------
// TRoomWindow

TRoomWindow::TRoomWindow(TViewmode mode, bool multiRoom, TRoomWindows& windows, QWidget* parent)
    : QWidget(parent), FState(windows.State()), FWindows(&windows)
{
    FMultiRoomView = multiRoom;
    FViewMode = mode;
    if (TEventNotifier* notices = FState.EventNotices())
        for (auto signal : {&TGuestNotifier::seatListChanged, &TGuestNotifier::guestListChanged})
            connect(notices, signal, this, &TRoomWindow::listChanged);
    windows.add(this);
    // There are no controls yet, so this just stores the event's first room and sets the caption.
    // EnsureBuilt passes the room on to the canvas later.
    FollowEvent();
}

void TRoomWindow::EnsureBuilt()
{
    if (FBuilt)
        return;
    // Set before anything is created, because the steps below come back here through Canvas(),
    // SetRulersVisible() and SetEZoomFactor(). Set at the end, it would make them build without
    // end.
    FBuilt = true;
    buildControls();
    createCommands();
    fillBars();
    // The canvas's own options, and the table names.
    TViewOptions options = FOVView->viewoptions();
    options.include(voTableLabels);
    FOVView->SetViewOptions(options);
    FRulerUnit = UnitFromName(systemSetting(FState, QStringLiteral("SYS_ROOMVIEW_RULERUNIT"), QString()), ovUnitMeter);
    FShowGrid = systemFlag(FState, QStringLiteral("SYS_ROOMVIEW_SHOWGRID"));
    FOVView->SetShowGrid(FShowGrid);
    SetRulersVisible(systemFlag(FState, QStringLiteral("SYS_ROOMVIEW_SHOWRULER")));
    const int z = ZoomFromText(systemSetting(FState, QStringLiteral("SYS_ROOMVIEW_ZOOMFACTOR"), QStringLiteral("100")),
                               100);
    SetViewmode(FViewMode);
    SetEZoomFactor(z);
    // The room the window was given before it was built.
    FOVView->SetObjTree(FRoom.get());
    // The notices were first connected while there was no canvas. Connecting again adds those that
    // go to the canvas and the controls.
    followRoomNotices();
    UpdateRoomList();
    FOVView->FitSize();
    UpdateStatus();
}

void TRoomWindow::setVisible(bool visible)
{
    // Built before it shows, so that its controls show with it.
    if (visible)
        EnsureBuilt();
    QWidget::setVisible(visible);
}

// Builds the window on demand, so a caller gets a canvas even before the window was ever shown.
// The const_cast is needed because the build changes the window.
TRoomCanvas* TRoomWindow::Canvas() const
{
    const_cast<TRoomWindow*>(this)->EnsureBuilt();
    return FOVView;
}

TEditCanvas* TRoomWindow::editCanvas() const { return Canvas(); }

TRoomWindow::~TRoomWindow()
{
    if (FWindows)
        FWindows->remove(this);
    // Qt would cut these connections only in the QObject base's destructor, when this class's own
    // part is already gone, so they end here before the canvas lets go of the room.
    for (const QMetaObject::Connection& c : std::as_const(FRoomNotices))
        disconnect(c);
    if (!FOVView)
        return;
    // With the room alive the canvas can let go of it in the ordinary way. Once the handle is
    // empty there is no room left to detach from, and the canvas merely drops what it holds.
    if (FRoom)
        FOVView->SetObjTree(nullptr);
    else
        FOVView->DropObjTree();
}

// The order matters: createScrollBox connects to the rulers, and createZoomBox and the drag
// scrolling need the canvas. The canvas is created without a parent because the scroll area takes
// ownership of it.
void TRoomWindow::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    layout->addWidget(bar);

    FRoomSelCombo = new QComboBox(bar);
    FRoomSelCombo->setObjectName(QStringLiteral("RoomSelCombo"));
    FRoomSelCombo->setMinimumWidth(136);
    FRoomSelAction = bar->addWidget(FRoomSelCombo);
    connect(FRoomSelCombo, &QComboBox::activated, this, [this](int index) {
        // The entry names a room by its place in the event's room list;
        // a list that changed meanwhile is read again instead.
        TEventDataset* ev = openEvent();
        const int at = FRoomSelCombo->itemData(index).toInt();
        TOV_Group* room = ev ? ev->RoomList()->RoomGroupAt(at) : nullptr;
        if (room && room->EName() == FRoomSelCombo->itemText(index))
            SetRoom(room);
        else
            UpdateRoomList();
        update();
    });

    FToolBar = bar;
    FGuestBar = newToolBar(this, QStringLiteral("GuestModeToolbar"));
    FDesignBar = newToolBar(this, QStringLiteral("DesignModeToolbar"));
    layout->addWidget(FGuestBar);
    layout->addWidget(FDesignBar);

    createRulers(this);
    auto* rulerRow = new QHBoxLayout;
    rulerRow->setSpacing(0);
    rulerRow->addWidget(FUnitBox);
    rulerRow->addWidget(FHorzRuler);
    layout->addLayout(rulerRow);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // Guest placement's view options on the left edge.
    FGuestLeftBar = newToolBar(this, QStringLiteral("RoomGuestmodeToolbar"), Qt::Vertical);
    body->addWidget(FGuestLeftBar);
    body->addWidget(FVertRuler);
    FOVView = new TRoomCanvas(FState);
    FOVView->setObjectName(QStringLiteral("OVView"));
    FOVView->SetRoomWindows(FWindows);
    createScrollBox(this, FOVView);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    createZoomBox(this, false);
    FAutoScroll = new TDragAutoScroll(FScrollBox, FOVView);
    // The canvas covers at least the visible part (drops land anywhere in
    // it, even in an empty room): it follows the viewport, which a hidden
    // page gets sized only after the window itself.
    FScrollBox->viewport()->installEventFilter(this);
    body->addWidget(FScrollBox, 1);
    layout->addLayout(body, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(4, 2, 4, 2);
    const int widths[4] = {0, 50, 100, 100};
    // Panels 1 to 3 show their picture at the left: the seat count, the
    // selection's top-left and its bottom-right corner.
    static const char* const pictures[4] = {nullptr, "tv_stat_seats.png", "tv_stat_pos.png", "tv_stat_size.png"};
    static const char* const hints[4] = {nullptr, "ROOMSTATUS_SEATS", "ROOMSTATUS_TOPLEFT", "ROOMSTATUS_BOTTOMRIGHT"};
    // Panel 0 is a plain label that takes the remaining width. The other three line up with the
    // three texts of StatusTexts(), and only the seat count is right-aligned.
    for (int i = 0; i < 4; ++i) {
        FStatus[i] = i == 0
            ? new QLabel(status)
            : new TStatusPanel(DataFolderPath(QLatin1String(pictures[i]), QStringLiteral("system")), i == 1, status);
        FStatus[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i > 0) {
            FStatus[i]->setMinimumWidth(widths[i]);
            FStatus[i]->setToolTip(LocalizedText(QStringLiteral("UI_HINTS"), QLatin1String(hints[i]), QString()));
        }
        row->addWidget(FStatus[i], i == 0 ? 1 : 0);
    }
    layout->addWidget(status);
}

TEventDataset* TRoomWindow::openEvent() const { return FState.EventData(); }

// Gives a window without a room the first room of the open event, or shows it empty when there is
// none. It can be called at any notice, as a window that holds a room is left alone.
void TRoomWindow::FollowEvent()
{
    // The room's handle is cleared as the room goes: a room held is alive.
    if (FRoom)
        return;
    if (Closing())
        return;
    TEventDataset* ev = openEvent();
    TOV_Group* first = ev && ev->RoomList()->Count() > 0 ? ev->RoomList()->RoomGroupAt(0) : nullptr;
    // An empty window would otherwise refill its list and refit its canvas at each notice of the
    // event. A room just lost still goes on, since the window has to be brought up to date.
    if (!first && !FRoomLost && FShowsNothing)
        return; // nothing changed
    // The room went (with its event, maybe): the guests the window shows
    // next take the room filter.
    if (FRoomLost && ev && CurrentRoomFilter())
        ev->GuestList()->ApplyFilter(CurrentRoomFilter());
    FRoomLost = false;
    SetRoom(first);
}

void TRoomWindow::followRoomNotices()
{
    // The old connections always go first, so repeated calls leave no doubled notices, and with no
    // room the method just disconnects.
    for (const QMetaObject::Connection& c : std::as_const(FRoomNotices))
        disconnect(c);
    FRoomNotices.clear();
    if (!FRoom)
        return;
    TRoomNotifier* n = FRoom->Notifier();
    FRoomNotices = {
        connect(n, &TRoomNotifier::aboutToBeRemoved, this,
                [this](TOV_Object* obj) {
                    // The notice names the object being removed, and the window gives up its room
                    // only when that is the room itself.
                    if (obj == FRoom.get())
                        roomGoes();
                }),
        connect(n, &TRoomNotifier::treeChanged, this, &TRoomWindow::TreeChanged),
        connect(n, &TRoomNotifier::nameChanged, this, &TRoomWindow::UpdateCaption),
    };
    // The rest concerns what the window's controls show.
    if (!FBuilt)
        return;
    FRoomNotices += {
        connect(n, &TRoomNotifier::repaintRequested, FOVView, &TRoomCanvas::Invalidate),
        connect(n, &TRoomNotifier::fitRequested, FOVView, &TRoomCanvas::FitSize),
        connect(n, &TRoomNotifier::textsChanged, this, &TRoomWindow::UpdateFormUIL),
        connect(n, &TRoomNotifier::coloursChanged, this, &TRoomWindow::UpdateFormColors),
        connect(n, &TRoomNotifier::rulersChanged, this, [this] { InvalidateRulers(); }),
        connect(n, &TRoomNotifier::blinkRequested, FOVView, &TRoomCanvas::SetBlinkObject),
        connect(n, &TRoomNotifier::scrollRequested, FOVView, &TRoomCanvas::ScrollIntoView),
    };
}

void TRoomWindow::roomGoes()
{
    // The room is still whole: the canvas lets go of it the ordinary way;
    // afterwards nothing here touches it again.
    if (FOVView)
        FOVView->SetObjTree(nullptr);
    FRoom = nullptr;
    followRoomNotices();
    // Tells FollowEvent that a room was lost, so that it applies the room filter to the guests and
    // does not stop at its test for an unchanged empty window.
    FRoomLost = true;
    FObjTreeChanged = true;
    if (!FMultiRoomView) {
        // A window of one room goes with it once the removal is over.
        deleteLater();
        return;
    }
    // The multi-room window shows the first room left once the room is
    // freed (the room command does it at once).
    QTimer::singleShot(0, this, [this] {
        FollowEvent();
        update();
    });
}

void TRoomWindow::listChanged()
{
    // Runs first, so that the status below counts the seats of the room taken over and not those
    // of the one before.
    FollowEvent();
    FObjTreeChanged = true;
    if (!FBuilt)
        return;
    UpdateStatus();
    FOVView->update();
}

// Also works before the build: room, flags, notices and caption are set, and the controls get the
// rest in EnsureBuilt. A null room empties the window, which FShowsNothing records for
// FollowEvent.
void TRoomWindow::SetRoom(TOV_Group* room)
{
    if (FOVView)
        FOVView->SetObjTree(room);
    FRoom = room;
    FRoomLost = false;
    FShowsNothing = room == nullptr;
    followRoomNotices();
    FObjTreeChanged = true;
    UpdateCaption();
    if (!FBuilt)
        return;
    // The room lists of the other windows stay as they are: which room a
    // window shows changes none of them.
    UpdateRoomList();
    FOVView->FitSize();
    UpdateStatus();
    InvalidateRulers();
}

void TRoomWindow::TreeChanged()
{
    FObjTreeChanged = true;
    // The context object may be among the objects the change removed, so the canvas must not keep
    // it.
    if (FOVView)
        FOVView->FContextObject = nullptr;
    ContentModified();
}

void TRoomWindow::UpdateFormUIL()
{
    UpdateCaption();
    if (!FBuilt)
        return;
    // An action's object name is the key of its caption, here as in the searches for single
    // actions elsewhere in this class. Renaming an action breaks both.
    for (QAction* a : FCommands.Actions())
        a->setText(actionCaption(a->objectName()));
    FOVView->update();
}

void TRoomWindow::UpdateCaption()
{
    if (FRoom && !FMultiRoomView) {
        SetCaption(FRoom->EName());
        return;
    }
    const QString prefix = LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("ROOM_PREFIX"),
                                         QStringLiteral("Room:"));
    SetCaption(FRoom ? prefix + u' ' + FRoom->EName() : prefix);
}

void TRoomWindow::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
    // A window docked as a page of a tab host shows its caption on its tab.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            // Only the nearest tab host counts, and only if this window is itself one of its
            // pages; deeper inside a page the index is -1 and the tab keeps its text. Qt takes a
            // single '&' on a tab for a mnemonic, so "Bar & Grill" is set as "Bar && Grill".
            const int index = tabs->indexOf(this);
            if (index >= 0)
                tabs->setTabText(index, QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
            break;
        }
}

IEventData* TRoomWindow::RoomEvent() const { return FRoom ? FRoom->OwnerEvent() : nullptr; }

void TRoomWindow::ContentModified()
{
    FObjTreeChanged = true;
    MarkEventModified(RoomEvent());
}

void TRoomWindow::applyModeColours()
{
    const bool design = FViewMode == vmRoomDesigner;
    const QColor bg = design ? settingColour(FState, QStringLiteral("SYS_COLOR_ROOMDESIGNER"), 14869232)
                             : settingColour(FState, QStringLiteral("SYS_COLOR_PLACEMENT"), 15786722);
    // Scroll box, viewport and canvas share one palette, so that the area beside a small canvas
    // has the same colour as the canvas.
    QPalette pal = FScrollBox->palette();
    pal.setColor(QPalette::Window, bg);
    FScrollBox->setPalette(pal);
    FScrollBox->viewport()->setPalette(pal);
    FScrollBox->viewport()->setAutoFillBackground(true);
    FOVView->setPalette(pal);
    FOVView->setAutoFillBackground(true);
    const QString gridKey = design ? QStringLiteral("SYS_COLOR_GRID_ROOMDESIGNER")
                                   : QStringLiteral("SYS_COLOR_GRID_PLACEMENT");
    // The whole 32-bit value is passed on, including the top byte that settingColour would drop.
    FOVView->SetGridColor(
        static_cast<QRgb>(StrToIntHashHex(systemSetting(FState, gridKey, QStringLiteral("67109119")), 0)));
    FOVView->SetShowGrid(FShowGrid);
}

void TRoomWindow::UpdateFormColors()
{
    if (!FBuilt)
        return; // the colours are taken as it is built
    applyModeColours();
    FOVView->update();
}

// Before the build only the mode is stored, and EnsureBuilt calls this again to apply it.
// Afterwards it switches the checked actions, the bars and the colours together and clears the
// selection, so that nothing picked in one mode stays selected in the other.
void TRoomWindow::SetViewmode(TViewmode mode)
{
    FViewMode = mode;
    if (!FBuilt)
        return; // taken as it is built
    for (QAction* a : FCommands.Actions()) {
        if (a->objectName() == QLatin1String("ROOMVIEW_MODE_EVENT"))
            a->setChecked(mode == vmGuestMode);
        if (a->objectName() == QLatin1String("ROOMVIEW_MODE_DESIGN"))
            a->setChecked(mode == vmRoomDesigner);
    }
    FRoomSelAction->setVisible(FMultiRoomView);
    if (FGuestBar && FDesignBar) {
        FGuestBar->setVisible(mode == vmGuestMode);
        FGuestLeftBar->setVisible(mode == vmGuestMode);
        FDesignBar->setVisible(mode == vmRoomDesigner);
        if (FPropBar)
            FPropBar->setVisible(mode == vmRoomDesigner);
    }
    // Other modes have no colours of their own and keep those set before.
    if (mode == vmGuestMode || mode == vmRoomDesigner)
        applyModeColours();
    FOVView->ClearSelection();
    // The designer shows the room's floor, also while it is empty.
    FOVView->FitSize();
    FOVView->update();
}

void TRoomWindow::SetZoomFactor(int z)
{
    EnsureBuilt();
    FOVView->SetZoomFactor(z);
    InvalidateRulers();
}

// SetZoomFactor changes the canvas and the rulers; this one also brings the zoom box into line.
// Setting the box from code does not send activated, so the change does not come back. The value
// is not limited here, which the callers do for typed text and steps.
void TRoomWindow::SetEZoomFactor(int z)
{
    EnsureBuilt();
    SetZoomFactor(z);
    const int index = FZoomCombo->findData(z);
    if (index >= 0)
        FZoomCombo->setCurrentIndex(index);
    else
        FZoomCombo->setEditText(QString::asprintf("%3d", z) + u'%');
}

// Text without digits gives the current zoom, and setting that writes a proper value back over
// what was typed. The text is then selected so that the next input replaces it.
void TRoomWindow::CommitZoomText(const QString& text)
{
    EnsureBuilt();
    SetEZoomFactor(ZoomFromText(text, ZoomFactor()));
    FZoomCombo->lineEdit()->selectAll();
}

void TRoomWindow::ZoomIn()
{
    EnsureBuilt();
    zoomStep(1);
}

void TRoomWindow::ZoomOut()
{
    EnsureBuilt();
    zoomStep(-1);
}

void TRoomWindow::ZoomToFit()
{
    EnsureBuilt();
    // The fitting zoom is seldom one of the list's entries, and the box then shows it as free
    // text.
    SetEZoomFactor(FOVView->FitZoomFactor());
    SetScrollPosition({0, 0});
}

void TRoomWindow::SetRulersVisible(bool on)
{
    EnsureBuilt();
    showRulers(on);
    for (QAction* a : FCommands.Actions())
        if (a->objectName() == QLatin1String("SHOW_RULER"))
            a->setChecked(on);
}

// Seat count, top-left and bottom-right corner, always as three texts so that they fit the panels.
// In metres at scale 1, a selection at (100, 50) sized 200 x 80 gives "(1.0; 0.5) [m]" and "(3.0;
// 1.3) [m]".
QStringList TRoomWindow::StatusTexts()
{
    if (!FRoom)
        return {QString(), QString(), QString()};
    const QString seats = QString::number(SeatCount());
    if (!FOVView || FOVView->SelectionCount() <= 0)
        return {seats, QString(), QString()};
    const TXYWH r = FOVView->SelectionRect();
    return {seats, UnitPairText(r.x, r.y, FRulerUnit, RulerSeatScale()),
            UnitPairText(r.x + r.width, r.y + r.height, FRulerUnit, RulerSeatScale())};
}

void TRoomWindow::UpdateStatus()
{
    if (!FBuilt)
        return;
    const QStringList texts = StatusTexts();
    for (int i = 0; i < 3; ++i)
        FStatus[i + 1]->setText(texts.value(i));
}

void TRoomWindow::UpdateRoomList()
{
    // Only the multi-room window shows its room selector; a window fills
    // it as it is built.
    if (!FBuilt || !FMultiRoomView)
        return;
    FRoomSelCombo->clear();
    TEventDataset* ev = openEvent();
    if (!ev)
        return;
    // Each entry keeps the room's place in the event's list, not its place after sorting. With
    // Hall at 0 and Bar at 1 the box shows Bar first, but its data stays 1, and the selection
    // handler looks the room up by that number.
    QList<QPair<QString, int>> rooms;
    for (int i = 0; i < ev->RoomList()->Count(); ++i)
        if (TOV_Group* g = ev->RoomList()->RoomGroupAt(i))
            rooms.append({g->EName(), i});
    // The stable sort leaves rooms of the same name in the event's order.
    std::stable_sort(rooms.begin(), rooms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& r : rooms)
        FRoomSelCombo->addItem(QString(r.first), r.second);
    // Neither clearing nor setting the index sends activated, so filling the box never switches
    // the room. Without a room the box shows no entry.
    FRoomSelCombo->setCurrentIndex(FRoom ? FRoomSelCombo->findData(ev->RoomList()->IndexOfGroup(FRoom.get())) : -1);
}

bool TRoomWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The canvas is fitted again at each resize of the viewport, and the event is still passed on,
    // so the scroll area handles it as usual.
    if (FScrollBox && watched == FScrollBox->viewport() && event->type() == QEvent::Resize)
        FOVView->FitSize();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Automatic scrolling while dragging

void TRoomWindow::ScrollTick() { FAutoScroll->Tick(); }
// The drag scrolling exists only after the build; a window not yet built is not dragging.
bool TRoomWindow::Dragging() const { return FAutoScroll && FAutoScroll->Dragging(); }

TOVMainForm* TRoomWindow::HostMainWindow() const { return FWindows ? FWindows->MainWindow() : nullptr; }

void TRoomWindow::closeEvent(QCloseEvent* event)
{
    // Room windows are never closed: they dock back.
    event->ignore();
    // Without a main window the close is refused and nothing else happens.
    if (TOVMainForm* mf = HostMainWindow())
        mf->ShowDockPanel(nullptr, true, this);
}
