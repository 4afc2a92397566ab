/*
 * Keeps the program's actions with their update handlers and runs commands so that no exception
 * gets out of them. Add creates an action and passes it to Adopt, which makes the registry its
 * parent and drops both the list entry and the handler when the action is destroyed. UpdateAll
 * walks the registered actions and is driven by the idle event loop and by menus about to show.
 * Execute handlers and sub-menu entries both go through RunCommand.
 */
#include "shell/actionregistry.h"

#include "foundation/ovexceptions.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovuil.h"
#include "foundation/pathutils.h"
#include "shell/actionpictures.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QThread>

void RunCommand(const std::function<void()>& command)
{
    // Stays empty for an exception of unknown type, so the message then appears without a detail.
    QString detail;
    try {
        command();
        return;
    } catch (const EOvError& e) {
        detail = e.message();
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    // Override cursors form a stack, and a command may have pushed several before it failed. The
    // loop empties the stack before the dialog opens, so the dialog doesn't show under a wait
    // cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    try {
        ShowMessageDialog(
            LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("COMMAND_FAILED"),
                             QStringLiteral("The command could not be carried out.\n%s"), {detail}),
            LocalizedText(QStringLiteral("PROMPT_CAPTIONS"), QStringLiteral("COMMAND_FAILED"), QStringLiteral("Error")),
            ov::MessageKind::Error, 0, 2, ov::mbOK);
    } catch (...) {
        // Not even the message could be shown: the program still goes on.
    }
}

TActionRegistry::TActionRegistry(QObject* parent) : QObject(parent) {}

TActionRegistry::~TActionRegistry() = default;

QAction* TActionRegistry::Add(const QString& name, Handler execute, Handler update, bool checkable)
{
    auto* action = new QAction(name.toUpper(), this);
    action->setObjectName(name.toUpper());
    action->setCheckable(checkable);
    if (execute)
        connect(action, &QAction::triggered, this, [action, execute] { RunCommand([&] { execute(action); }); });
    Adopt(action, std::move(update));
    return action;
}

void TActionRegistry::Adopt(QAction* action, Handler update)
{
    // An action already held keeps its handler, even if another is passed here; SetUpdate is the
    // way to replace it. Returning early also avoids a second connection to destroyed.
    if (!action || actions_.contains(action))
        return;
    action->setParent(this);
    actions_.append(action);
    // By the time destroyed is emitted the QAction part is gone, so the pointer serves only as a
    // key here and must not be dereferenced.
    connect(action, &QObject::destroyed, this, [this, action] {
        actions_.removeAll(action);
        updates_.remove(action);
    });
    if (update)
        updates_.insert(action, std::move(update));
}

void TActionRegistry::SetUpdate(QAction* action, Handler update)
{
    if (update)
        updates_.insert(action, std::move(update));
    else
        updates_.remove(action);
}

QAction* TActionRegistry::Find(const QString& name) const
{
    for (QAction* action : actions_)
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

QAction* TActionRegistry::AddListSubMenu(const QString& name, std::function<QList<TListItem>()> items)
{
    auto* menu = new QMenu();
    QAction* action = Add(name, {}, [items = std::move(items)](QAction* act) {
        const QList<TListItem> list = items();
        act->setEnabled(!list.isEmpty());
        QMenu* m = act->menu();
        // The enabled state above is refreshed even for an open menu, but its entries are not:
        // clear() would delete them while the user is choosing.
        if (!m || m->isVisible())
            return;
        m->clear();
        for (const TListItem& item : list) {
            QString caption = item.caption;
            QAction* entry = m->addAction(caption.replace(u'&', QStringLiteral("&&")));
            // The entry keeps its own copy of the function, since the list ends with this update.
            // The next clear() deletes the entry and its connection.
            connect(entry, &QAction::triggered, m, [run = item.run] { RunCommand(run); });
        }
    });
    action->setMenu(menu);
    // QAction::setMenu doesn't take ownership and the menu has no parent, so its lifetime is tied
    // to the action here.
    connect(action, &QObject::destroyed, menu, &QObject::deleteLater);
    return action;
}

void TActionRegistry::UpdateAll()
{
    // A handler that lets events run can bring the event loop back here through aboutToBlock; the
    // nested call then does nothing.
    if (updating_)
        return;
    updating_ = true;
    // A handler may add actions (sub-menus that list files or languages).
    const QList<QAction*> snapshot = actions_;
    for (QAction* action : snapshot) {
        // Looked up afresh for each action, because an earlier handler may have removed this
        // action or its handler since the snapshot was taken.
        auto it = updates_.constFind(action);
        if (it != updates_.constEnd() && actions_.contains(action))
            it.value()(action);
    }
    updating_ = false;
}

// Does not look at updating_, so one action can be brought up to date even while UpdateAll is
// running.
void TActionRegistry::Update(QAction* action)
{
    auto it = updates_.constFind(action);
    if (it != updates_.constEnd())
        it.value()(action);
}

void TActionRegistry::StartIdleUpdates()
{
    // A thread without an event dispatcher gets no idle updates. The unique connection makes
    // repeated calls harmless; it works with a member function but not with a lambda.
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TActionRegistry::UpdateAll,
                Qt::UniqueConnection);
}

void TActionRegistry::WatchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &TActionRegistry::UpdateAll, Qt::UniqueConnection);
}

void TActionRegistry::TranslateAll(TOVMainForm* mainWindow)
{
    for (QAction* action : actions_)
        TranslateAction(action, mainWindow);
}

QKeySequence ShortcutFromText(const QString& text)
{
    QString t = text.trimmed();
    // Only a leading "^" is translated: "^S" becomes "Ctrl+S" and "^Shift+F5" becomes
    // "Ctrl+Shift+F5".
    if (t.startsWith(QLatin1Char('^')))
        t = QStringLiteral("Ctrl+") + t.mid(1);
    if (t.isEmpty())
        return {};
    QKeySequence seq = QKeySequence::fromString(t, QKeySequence::PortableText);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown)
        return {};
    return seq;
}

void TranslateAction(QAction* action, TOVMainForm* mainWindow)
{
    TranslateActionTo(action, mainWindow, nullptr, false);
}
