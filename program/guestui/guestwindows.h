#pragma once
// The dockable windows of the guest lists: the first one (the guest list the
// main window's guest commands act on) and the second one, each holding its
// frame, which fills it.

#include "controls/dockform.h"
#include "foundation/objectref.h"

#include <QList>

class IProgramWindows;
class TGuestTreeviewFrame;
class TOV_Guest;
class TOV_FilterSet;
class TProgramState;

class TGuestTreeWindow : public TDockableForm {
    Q_OBJECT
public:
    // `second`: the second guest list window, with its own columns, menus
    // and tool bar. `windows` (nullptr: a window on its own) reaches the
    // program's other windows; `mainWindow` (nullptr: none) gives the
    // window and its list the main window's services.
    // `state`: the program's state whose event it shows (nullptr: none).
    TGuestTreeWindow(TProgramState* state, TOV_FilterSet* filters, bool second, QWidget* parent = nullptr,
                     IProgramWindows* windows = nullptr, TOVMainForm* mainWindow = nullptr);
    ~TGuestTreeWindow() override;

    TGuestTreeviewFrame* GuestTreeviewFrame() const { return frame_; }
    bool IsSecond() const { return second_; }

    void UpdateFormUIL() override;
    void UpdateFormColors() override;

    // The guest tree view of the window's frame.
    QWidget* GuestListTreeView();
    // Repaints the guest tree view.
    void Update();
    // The frame's selection marks (seats and relations of the selection).
    void UpdateSelectionData();

private:
    // Guests changed by a command whose group changed move to its rows.
    void regroup();

    TGuestTreeviewFrame* frame_ = nullptr;
    // The guests changed while a command changes guests (handles: a guest
    // removed meanwhile drops out), and how deep.
    TRefList<TOV_Guest> changed_;
    int changing_ = 0;
    bool second_;
};
