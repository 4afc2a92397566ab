/*
 * Fills a role window's tool bar and menu from the definitions stored under an id, gives the
 * actions their localized texts, and runs commands so that their exceptions end in an error
 * message.
 */
#include "guestui/rolewindowparts.h"

#include "controls/commandtable.h"
#include "controls/mainform.h"
#include "controls/ovmenus.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "guestui/guestuimenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>

namespace {

// The lambda keeps `own` by reference, so the table must outlive every use of the lookup. An own
// action hides a main window action of the same name.
TActionLookup Lookup(const TCommandTable& own, TOVMainForm* mainWindow)
{
    return [&own, mainWindow](const QString& name) -> QAction* {
        if (QAction* a = own.Find(name))
            return a;
        return mainWindow ? mainWindow->FindAction(name) : nullptr;
    };
}

} // namespace

void BuildRoleWindowToolBar(QToolBar* toolbar, const QString& id, const TCommandTable& own, TOVMainForm* mainWindow)
{
    // Cleared even when the id has no definition, which leaves the bar empty.
    toolbar->clear();
    if (TOV_MenuItem* def = ListMenuDefinition(id))
        def->ConfigureToolbar(toolbar, Lookup(own, mainWindow));
}

void BuildRoleWindowMenu(QMenu* menu, const QString& id, const TCommandTable& own, TOVMainForm* mainWindow)
{
    menu->clear();
    if (TOV_MenuItem* def = ListMenuDefinition(id))
        def->ConfigurePopupMenu(menu, Lookup(own, mainWindow));
}

void TranslateRoleWindowActions(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        action->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name));
        const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), name, QString());
        action->setStatusTip(hint);
        // Reads the caption just set above; without a hint, "&Save" gives the tool tip "Save".
        action->setToolTip(hint.isEmpty() ? QString(action->text()).remove(QLatin1Char('&')) : hint);
    }
}

void RunRoleWindowCommand(const std::function<void()>& command)
{
    if (!command)
        return;
    QString detail;
    try {
        command();
        return;
    } catch (const EOvError& e) {
        detail = e.message();
    } catch (const std::exception& e) {
        detail = QString::fromLocal8Bit(e.what());
    }
    // Override cursors stack, so one restore could leave a busy cursor over the message.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    ShowErrorMessage(QStringLiteral("COMMAND_FAILED"), {detail});
}
