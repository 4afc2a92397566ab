#pragma once
// A room window built offscreen with the sample event, and helpers that
// send it synthetic mouse, key and drop events.

#include "roomviewtestenv.h"

#include "rooms/dragobjects.h"
#include "roomview/dragautoscroll.h"
#include "roomview/roomwindow.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

inline QList<TOV_Object*> tablesOf(TOV_Group* r)
{
    QList<TOV_Object*> list;
    r->GetTables(list);
    return list;
}

class RoomWindowTest : public SampleEventTest {
protected:
    void SetUp() override
    {
        SampleEventTest::SetUp();
        rooms.SetMainWindow(&mainForm);
        window = std::make_unique<TRoomWindow>(vmGuestMode, true, rooms);
        window->resize(900, 700);
        window->show();
        QApplication::processEvents();
        canvas = window->Canvas();
        canvas->SetDragStarter([this](TRoomCanvas*, std::unique_ptr<TDragObjectEx> obj) { started = std::move(obj); });
    }

    void TearDown() override
    {
        window.reset();
        SampleEventTest::TearDown();
    }

    // The middle of an object in canvas pixels.
    QPoint centre(TOV_Object* obj) const
    {
        TXYWH r;
        obj->GetObjectWorldRect(r);
        const QRect px = canvas->ViewToScreen(QRect(r.x, r.y, r.width, r.height));
        return px.center();
    }

    void mouse(QEvent::Type type, const QPoint& pt, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pt), canvas->mapToGlobal(QPointF(pt)), button, buttons, mods);
        QApplication::sendEvent(canvas, &e);
    }

    // Press, move in steps, release.
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, from, mods);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / 4, mods);
        mouse(QEvent::MouseButtonRelease, to, mods);
    }

    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods);
        QApplication::sendEvent(canvas, &release);
    }

    // A drop of `obj` at pt as Qt delivers it; true when accepted.
    bool drop(std::unique_ptr<TDragObjectEx> obj, const QPoint& pt)
    {
        TOVDragMimeData mime(std::move(obj));
        QDragEnterEvent enter(pt, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent d(QPointF(pt), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &d);
        return d.isAccepted();
    }

    // The room scrolls to the right (+1) or the left (-1) by itself within
    // the next ticks of the drag's auto-scroll.
    bool scrollsTowards(int sign)
    {
        const int x = window->ScrollPosition().x();
        return QTest::qWaitFor([&] { return (window->ScrollPosition().x() - x) * sign > 0; }, 10000);
    }

    // The room does not scroll over more ticks of the auto-scroll than the
    // ten it waits at the start of a drag.
    bool scrollStaysStill()
    {
        const QPoint at = window->ScrollPosition();
        QTest::qWait(15 * TDragAutoScroll::TickMs);
        return window->ScrollPosition() == at;
    }

    // Types text into a widget key by key, as a user does.
    static void typeInto(QWidget* w, const QString& text)
    {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &release);
        }
    }

    // Answers the next text or label dialog as a user: `text` typed over
    // the selected text and OK (after `more` acted in the dialog); nothing:
    // Cancel.
    void answerTextDialog(std::optional<QString> text, std::function<void(QDialog&)> more = {})
    {
        prompts.queueDialog([text, more](QDialog& d) {
            auto* edit = d.findChild<QPlainTextEdit*>();
            if (!text || !edit) {
                d.findChild<QPushButton*>("CancelButton")->click();
                return d.result();
            }
            edit->selectAll();
            typeInto(edit, *text);
            if (more)
                more(d);
            d.findChild<QPushButton*>("OKButton")->click();
            return d.result();
        });
    }

    QImage grab()
    {
        QApplication::processEvents();
        return window->grab().toImage();
    }

    void savePicture(const QString& name)
    {
        const QString dir = QStringLiteral(OV_BINARY_DIR "/pictures");
        QDir().mkpath(dir);
        EXPECT_TRUE(grab().save(dir + u'/' + name));
    }

    TOV_Seat* seatWhere(bool occupied, TOV_Group* r = nullptr)
    {
        for (TOV_Seat* s : seats(r ? r : room()))
            if ((s->EGuest() != nullptr) == occupied)
                return s;
        return nullptr;
    }

    // The room windows of the test, as the program's shell keeps them.
    TRoomWindows rooms{mainForm.State()};
    std::unique_ptr<TRoomWindow> window;
    TRoomCanvas* canvas = nullptr;
    std::unique_ptr<TDragObjectEx> started;
};
