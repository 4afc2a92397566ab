// The main window's side of the table designer: the command that shows or
// hides the designer window, which goes with the main window.

#include "shell/windows_tabledesigner.h"

#include "rooms/eventservices.h"
#include "rooms/tablelibrary.h"
#include "roomview/segmentlibrary.h"
#include "roomview/tabledesigner.h"
#include "shell/actionregistry.h"
#include "shell/mainwindow.h"
#include "shell/windowfactory.h"

#include "controls/dockform.h"

#include <QAction>
#include <QPointer>

namespace {

// Stands for the designer among the main window's windows: it is hidden,
// and passes a change of language on to the designer when there is one.
class TTableDesignerStand : public TDockableForm {
public:
    TTableDesignerStand(TRoomWindows& windows, QWidget* parent) : TDockableForm(parent), FWindows(&windows)
    {
        setObjectName(QStringLiteral("TABLEDESIGNER"));
    }
    // The designer goes with the main window's tool windows, while the
    // object library its segment library shows still exists.
    ~TTableDesignerStand() override
    {
        if (FWindows)
            delete FWindows->MadeTableDesigner();
    }
    void UpdateFormUIL() override
    {
        if (TFormTableEditor* designer = FWindows ? FWindows->MadeTableDesigner() : nullptr)
            designer->UpdateFormUIL();
    }

private:
    QPointer<TRoomWindows> FWindows;
};

} // namespace

void RegisterTableDesignerWindow()
{
    TWindowFactory f;
    f.name = QStringLiteral("TABLEDESIGNER");
    f.site = TDockSite::Hidden;
    f.create = [](TShellServices& services, QWidget* parent) -> QWidget* {
        TShellServices* main = &services;
        TRoomWindows* windows = &main->RoomWindows();
        windows->SetMainWindow(main);
        windows->SetTableDesignerParent(main->Frame());
        // The designer's left site holds the segment library, whose parts
        // are dragged into designs.
        windows->SetSegmentLibraryMaker([windows](TFormTableEditor* designer) -> QWidget* {
            auto* library = dynamic_cast<TTableLibrary*>(EventServices().tableLibrary);
            return library ? new TFormSegmentLibrary(library, windows, designer) : nullptr;
        });
        if (!main->FindAction(QStringLiteral("WINDOW_TABLEDESIGNER")))
            main->Actions().Add(
                QStringLiteral("WINDOW_TABLEDESIGNER"),
                [windows](QAction*) {
                    TFormTableEditor* designer = windows->MadeTableDesigner();
                    windows->ShowTableDesigner(!designer || !designer->isVisible());
                },
                [windows](QAction* a) {
                    a->setCheckable(true);
                    TFormTableEditor* designer = windows->MadeTableDesigner();
                    a->setChecked(designer && designer->isVisible());
                });
        // The designer itself is made when first shown.
        return new TTableDesignerStand(*windows, parent);
    };
    RegisterWindowFactory(std::move(f));
}
