// The main window's side of the table designer: the command that shows or
// hides the designer window, which goes with the main window.

#include "shell/windows_tabledesigner.h"

#include "roomview/tabledesigner.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"

#include <QAction>

void RegisterTableDesignerWindow()
{
    TWindowFactory f;
    f.name = QStringLiteral("TABLEDESIGNER");
    f.site = TDockSite::Hidden;
    f.create = [](TOVMainForm& services, QWidget* parent) -> QWidget* {
        auto* main = dynamic_cast<TOVMainWindow*>(&services);
        if (!main)
            return nullptr;
        SetTableDesignerParent(main);
        if (!main->FindAction(QStringLiteral("WINDOW_TABLEDESIGNER")))
            main->Actions().Add(
                QStringLiteral("WINDOW_TABLEDESIGNER"),
                [](QAction*) { ShowTableDesigner(!FormTableEditor || !FormTableEditor->IsVisible()); },
                [](QAction* a) {
                    a->setCheckable(true);
                    a->setChecked(FormTableEditor && FormTableEditor->IsVisible());
                });
        // The window list wants a window: an empty one stands for the
        // designer, which is made when first shown.
        auto* stand = new QWidget(parent);
        stand->setObjectName(QStringLiteral("TABLEDESIGNER"));
        return stand;
    };
    RegisterWindowFactory(std::move(f));
}
