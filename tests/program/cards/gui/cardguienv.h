#pragma once
// What the card window tests share: a card canvas or a designer built
// offscreen with the shipped cards, mouse events in card millimetres, and
// scripted answers of the card text dialog and the card format dialog.

#include "program/cards/cardtestenv.h"

#include "cards/carddesigner.h"
#include "cards/cardformatdialog.h"
#include "cards/cardtextdialog.h"
#include "cards/cardview.h"
#include "controls/ovmenus.h"
#include "dynforms/promptform.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolBar>

// The pixel of a point in card millimetres at the canvas's zoom.
inline QPoint Px(const TOV_CardViewControl& view, double x, double y) { return view.ToPixel(QPointF(x, y)).toPoint(); }

// Mouse and key events as a user's hand makes them, sent to the widget.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = {})
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = {})
{
    Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
}

inline void Release(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = {})
{
    Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
}

inline void Move(QWidget* w, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
{
    Mouse(w, QEvent::MouseMove, at, Qt::NoButton, buttons, mods);
}

inline void Click(QWidget* w, QPoint at = QPoint(4, 4), Qt::KeyboardModifiers mods = {})
{
    Press(w, at, mods);
    Release(w, at, mods);
}

inline void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
{
    Press(w, from, mods);
    const QPoint step = (to - from) / 4;
    for (int i = 1; i <= 4; ++i)
        Move(w, i == 4 ? to : from + step * i, Qt::LeftButton, mods);
    Release(w, to, mods);
}

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types the text, one key a character.
inline void Type(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        Key(w, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), {}, QString(c));
}

// Clicks the tool button of a designer action, as a user does.
inline void ClickTool(TFormCardDesigner& d, const char* action)
{
    d.UpdateActions();
    QApplication::processEvents(); // tool bars show the buttons of actions shown
    QAction* a = d.Action(QLatin1String(action));
    ASSERT_TRUE(a && a->isEnabled()) << action;
    for (QToolBar* bar : d.findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(a); button && button->isVisible()) {
            Click(button);
            return;
        }
    FAIL() << "no tool button for " << action;
}

// The card text dialog answers with what a user types: the text replaces
// the selected text, then OK (or Cancel when `text` is empty).
class ScriptedCardText {
public:
    explicit ScriptedCardText(QStringList answers) : answers_(std::move(answers))
    {
        SetCardTextDialogRunner([this](TFormCardTextInput& d) {
            d.show();
            shown << d.Editor()->toPlainText();
            const QString answer = answers_.isEmpty() ? QString() : answers_.takeFirst();
            if (answer.isEmpty()) {
                d.CLOSE_CANCELExecute();
            } else {
                Type(d.Editor(), answer);
                d.CLOSE_OKExecute();
            }
            d.hide();
            return d.result();
        });
    }
    ~ScriptedCardText() { SetCardTextDialogRunner(nullptr); }
    QStringList shown;

private:
    QStringList answers_;
};

inline QStringList TestFontFamilies()
{
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif")};
}

// A designer over the test's store, with the shipped menus.
class DesignerTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        shippedCards();
        store.ScanForCards();
        menus = std::make_unique<TOV_MenuList>(SourceFile("config/menus.xml"));
    }
    void TearDown() override
    {
        designer.reset();
        SetPromptDialogRunner(nullptr);
        CardTest::TearDown();
    }
    TFormCardDesigner& Designer()
    {
        if (!designer)
            designer = NewDesigner();
        return *designer;
    }
    // Another designer over the same store, shown.
    std::unique_ptr<TFormCardDesigner> NewDesigner()
    {
        TCardServices services;
        services.store = &store;
        services.state = &mainForm.State();
        services.mainForm = &mainForm;
        services.fontFamilies = [] { return TestFontFamilies(); };
        services.menus = menus.get();
        auto d = std::make_unique<TFormCardDesigner>(services);
        d->resize(1000, 700);
        d->show();
        QApplication::processEvents();
        return d;
    }
    TOV_CardViewControl& View() { return *Designer().Canvas(); }
    void Trigger(const char* action)
    {
        Designer().UpdateActions();
        QAction* a = Designer().Action(QLatin1String(action));
        ASSERT_TRUE(a) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }
    void SavePicture(const QString& name)
    {
        QApplication::processEvents();
        Designer().grab().save(CardPicturesFolder() + "/" + name);
    }
    std::unique_ptr<TOV_MenuList> menus;
    std::unique_ptr<TFormCardDesigner> designer;
};
