#pragma once
// The main window's two tab rows in the program's colours: the workflow
// tabs (one per working step, greyed while its command is off) and the
// central tabs of the docked windows (the current one in the main colour,
// the others white).

#include <QTabBar>
#include <QTabWidget>

class TActionTabBar : public QTabBar {
public:
    explicit TActionTabBar(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    // The fill of a tab: current and enabled the main colour, current and
    // off or other and enabled light grey, other and off pale yellow.
    QColor TabFill(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

class TOVPageTabBar : public QTabBar {
public:
    explicit TOVPageTabBar(QWidget* parent = nullptr);
    void SetColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// The central tab area, with the coloured tab row.
class TOVPageControl : public QTabWidget {
public:
    explicit TOVPageControl(QWidget* parent = nullptr);
    TOVPageTabBar* PageTabBar() const { return bar_; }

private:
    TOVPageTabBar* bar_;
};
