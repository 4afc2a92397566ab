#pragma once
// The event through which list listeners registered with the main window
// receive observer messages (1044 guest list changed, ... see mainform.h).
//
//   bool MyWindow::event(QEvent* e) {
//       if (e->type() == ListChangeEvent::type())
//           onListMessage(static_cast<ListChangeEvent*>(e)->message());
//       return QWidget::event(e);
//   }

#include <QEvent>

class ListChangeEvent : public QEvent {
public:
    explicit ListChangeEvent(int message) : QEvent(type()), message_(message) {}
    int message() const { return message_; }
    static QEvent::Type type();

private:
    int message_;
};
