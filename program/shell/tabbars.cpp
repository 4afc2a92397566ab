#include "shell/tabbars.h"

#include <QPainter>

namespace {

const QColor kLightGrey(240, 240, 242);
const QColor kPaleYellow(255, 255, 242);
const QColor kEdge(190, 190, 200);

} // namespace

TActionTabBar::TActionTabBar(QWidget* parent) : QTabBar(parent), color_(226, 226, 240) {}

void TActionTabBar::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

QColor TActionTabBar::TabFill(int index) const
{
    const bool current = index == currentIndex();
    const bool enabled = isTabEnabled(index);
    if (current)
        return enabled ? color_ : kLightGrey;
    return enabled ? kLightGrey : kPaleYellow;
}

void TActionTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor greyText = palette().color(QPalette::Disabled, QPalette::Text);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        p.fillRect(r, TabFill(i));
        p.setPen(kEdge);
        p.drawRect(r.adjusted(0, 0, -1, i == currentIndex() ? 0 : -1));
        QRect text = r;
        if (i == currentIndex())
            text.setBottom(text.bottom() - 4);
        if (isTabEnabled(i)) {
            p.setPen(palette().color(QPalette::Active, QPalette::WindowText));
            p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, tabText(i));
        } else {
            p.setPen(greyText);
            p.drawText(text.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic, tabText(i));
        }
    }
}

TOVPageTabBar::TOVPageTabBar(QWidget* parent) : QTabBar(parent), color_(226, 226, 240) {}

void TOVPageTabBar::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void TOVPageTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const bool current = i == currentIndex();
        const QRect r = tabRect(i);
        p.fillRect(current ? r : r.adjusted(0, 0, 0, 2), current ? color_ : QColor(Qt::white));
        p.setPen(kEdge);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QIcon icon = tabIcon(i);
        int imageWidth = 0;
        if (!icon.isNull()) {
            imageWidth = iconSize().width();
            icon.paint(&p, QRect(r.topLeft() + QPoint(2, 2), iconSize()));
        }
        p.setPen(palette().color(isTabEnabled(i) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(r.adjusted(imageWidth, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                   fontMetrics().elidedText(tabText(i), Qt::ElideRight, r.width() - imageWidth - 4));
    }
}

TOVPageControl::TOVPageControl(QWidget* parent) : QTabWidget(parent), bar_(new TOVPageTabBar(this)) { setTabBar(bar_); }
