/*
 * Turns the visible state of the running program into lists of strings, so that two moments can be
 * compared by plain equality. A TSeenTaker builds one TSeen before a command and one after it, and
 * Differences() on the later one names the aspects that changed. TStrayModalGuard works alongside
 * from a timer, which fires while events are being processed, and ends event loops that would
 * otherwise block the caller. Settle() and Click() drive the widgets; Settle() belongs before a
 * snapshot, so that pending work is not mistaken for the next command's effect.
 */
#include "commandwalk.h"

#include "event/eventdata.h"
#include "event/eventfile.h"
#include "foundation/programstate.h"
#include "shell/eventdocument.h"
#include "shell/mainwindow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QDockWidget>
#include <QFileInfo>
#include <QHashFunctions>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>

namespace commandwalk {

namespace {

QString describe(const QWidget* w)
{
    // All three texts go into one arg() call, so a title that itself contains "%1" is not
    // substituted again.
    return QStringLiteral("%1 '%2' '%3'")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), w->windowTitle());
}

// A fingerprint of bytes, fast enough for a window's picture: tells
// whether they changed, nothing more.
QByteArray digest(const QByteArray& bytes)
{
    // The fixed seed makes digests from separate calls comparable; equal bytes give the same hex
    // text.
    return QByteArray::number(qHashBits(bytes.constData(), size_t(bytes.size()), 0x5eed), 16);
}

// Tooltips and popups are left out because they come and go without a command having changed
// anything lasting.
QList<QWidget*> shownTopLevels()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && type != Qt::ToolTip && type != Qt::Popup && type != Qt::Desktop)
            out << w;
    }
    // Qt promises no order for its top-level widgets. Sorting by description keeps a mere
    // reordering from looking like a change in the lists built from this one.
    std::sort(out.begin(), out.end(), [](QWidget* a, QWidget* b) { return describe(a) < describe(b); });
    return out;
}

// Adds one "path size milliseconds" line per file, at any depth. A file rewritten at the same size
// still differs by its time, while a new empty folder adds no line.
void listFiles(const QString& folder, QStringList& out)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The match is on the last suffix and is case-sensitive: "a.b.ini" is skipped, "a.INI" is
        // listed.
        if (info.suffix() == QLatin1String("ini") || info.suffix() == QLatin1String("lock"))
            continue;
        out << QStringLiteral("%1 %2 %3")
                   .arg(info.filePath())
                   .arg(info.size())
                   .arg(info.lastModified().toMSecsSinceEpoch());
    }
}

} // namespace

// Call it on the later snapshot. Lists are compared whole, order included, so if only the status
// went from "" to "Saved" the result is just "status".
QStringList TSeen::Differences(const TSeen& before) const
{
    QStringList out;
    auto check = [&](const char* name, bool same) {
        if (!same)
            out << QString::fromLatin1(name);
    };
    check("windows", windows == before.windows);
    check("pictures", pictures == before.pictures);
    check("tabs", tabs == before.tabs);
    check("lists", lists == before.lists);
    check("event", event == before.event);
    check("files", files == before.files);
    check("clipboard", clipboard == before.clipboard);
    check("status", status == before.status);
    return out;
}

QByteArray TSeenTaker::EventDigest() const
{
    TEventDataset* event = ProgramState()->EventData();
    // The digest covers the text the event would be written as, so an edit that is taken back to
    // the same text leaves it unchanged.
    return event ? digest(EventFileText(event)) : QByteArray();
}

TSeen TSeenTaker::Take() const
{
    TSeen seen;
    const QList<QWidget*> tops = shownTopLevels();
    // A widget shown for the first time is polished when it is first drawn,
    // and may lay out anew afterwards: polished and laid out first, so that
    // a picture changes only when what it shows changed.
    for (QWidget* w : tops)
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->isVisible())
                child->ensurePolished();
    // Delivers the layout requests that polishing may have posted; this has to happen before the
    // first grab() below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w : tops) {
        seen.windows << describe(w) + (w->isModal() ? QStringLiteral(" modal") : QString());
        const QImage picture = w->grab().toImage();
        // fromRawData() does not copy the pixels, so `picture` must stay alive until the digest is
        // made.
        seen.pictures << QString::fromLatin1(
            digest(QByteArray::fromRawData(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes())));
    }
    if (QTabWidget* pages = main_.PageControl()) {
        for (int i = 0; i < pages->count(); ++i)
            seen.tabs << pages->tabText(i) + (pages->isTabVisible(i) ? QString() : QStringLiteral(" hidden"));
        seen.tabs << QStringLiteral("current %1 shown %2").arg(pages->currentIndex()).arg(pages->isVisible());
    }
    if (QTabBar* steps = main_.WorkflowTabs())
        seen.tabs << QStringLiteral("step %1 shown %2").arg(steps->currentIndex()).arg(steps->isVisible());
    seen.tabs << QStringLiteral("view mode %1").arg(main_.RoomViewMode());
    for (QDockWidget* dock : main_.findChildren<QDockWidget*>())
        if (dock->isVisible())
            seen.tabs << dock->objectName() + (dock->isFloating() ? QStringLiteral(" floating") : QString());
    for (QWidget* top : tops)
        for (QAbstractItemView* view : top->findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->model())
                continue;
            QStringList picked;
            if (QItemSelectionModel* s = view->selectionModel())
                for (const QModelIndex& index : s->selectedIndexes())
                    picked << QStringLiteral("%1.%2").arg(index.row()).arg(index.column());
            // rowCount() without a parent counts top-level rows only. A view "rooms" of three rows
            // with row 1 picked gives "rooms rows 3 current 1.0 selected 1.0"; without a current
            // item it reads "current -1.-1".
            seen.lists << QStringLiteral("%1 rows %2 current %3.%4 selected %5")
                              .arg(view->objectName())
                              .arg(view->model()->rowCount())
                              .arg(view->currentIndex().row())
                              .arg(view->currentIndex().column())
                              .arg(picked.join(u','));
        }
    // Without an event the list stays empty, so opening or closing one counts as a change. The
    // object's address tells apart two events whose text is the same.
    if (TEventDataset* event = ProgramState()->EventData())
        seen.event << QString::number(reinterpret_cast<quintptr>(event), 16)
                   << (main_.Document().Modified() ? QStringLiteral("modified") : QStringLiteral("saved"))
                   << QString::fromLatin1(EventDigest()) << main_.Document().ELoadedEventFileName();
    for (const QString& folder : folders_)
        listFiles(folder, seen.files);
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : data->formats())
            seen.clipboard << format + u' ' + QString::fromLatin1(digest(data->data(format)));
    if (QStatusBar* bar = main_.statusBar()) {
        seen.status = bar->currentMessage();
        // Permanent labels are appended after the message, so "Ready" with a label "3 rooms"
        // becomes "Ready|3 rooms".
        for (QLabel* label : bar->findChildren<QLabel*>())
            seen.status += u'|' + label->text();
    }
    return seen;
}

TStrayModalGuard::TStrayModalGuard()
{
    timer_.setInterval(25);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    timer_.start();
}

// Handles at most one window per tick, so nested dialogs are closed one after the other on later
// ticks.
void TStrayModalGuard::check()
{
    // The test itself never runs an event loop: a loop under way is one a
    // command started.
    if (QThread::currentThread()->loopLevel() == 0) {
        // Outside a nested loop the waiting time is dropped, so that the next loop gets its full
        // allowance. Popups shown without a loop of their own are left open for the caller.
        nested_.invalidate();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // Recorded before closing, since closing may destroy the window.
        faults << command + QStringLiteral(": ") + describe(modal);
        // reject() makes a dialog's exec() return as if cancelled; other modal windows can only be
        // closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        faults << command + QStringLiteral(": menu ") + describe(popup);
        popup->close();
        return;
    }
    // A loop that waits for nothing a user could answer: give it time, then
    // end it, so that the walk goes on.
    if (!nested_.isValid())
        nested_.start();
    else if (nested_.elapsed() > 20000) {
        // The first tick without a modal window or popup starts the clock; a tick more than 20
        // seconds later lands here. Invalidating it afterwards starts a new count if a loop is
        // still running.
        faults << command + QStringLiteral(": an event loop that did not end");
        QCoreApplication::exit(1);
        nested_.invalidate();
    }
}

void Settle()
{
    for (int i = 0; i < 4; ++i) {
        // Outside an event loop processEvents() does not carry out deleteLater(), so these
        // deletions are delivered explicitly. Further rounds catch what the handlers of the
        // earlier ones posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

void Click(QWidget* widget, const QPoint& pos, Qt::MouseButton button)
{
    const QPoint global = widget->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The buttons argument is the state after the event: the pressed button for the press, none
    // for the release.
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    // Mouse events sent by hand do not make the platform produce a context menu event, so it is
    // sent here. If the handler runs the menu with exec(), this call returns only once the menu is
    // closed.
    if (button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, global);
        QApplication::sendEvent(widget, &menu);
    }
}

} // namespace commandwalk
