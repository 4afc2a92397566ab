#pragma once
// The dockable windows of the guest lists: the first one (the guest list the
// main window's guest commands act on) and the second one, each holding its
// frame, which fills it.

#include "foundation/dockform.h"
#include "rooms/viewservices.h"

class TGuestTreeviewFrame;
class TOV_FilterSet;

class TGuestTreeWindow : public TDockableForm, public TFormGuestTree {
    Q_OBJECT
public:
    // `second`: the second guest list window, with its own columns, menus
    // and tool bar.
    TGuestTreeWindow(TOV_FilterSet* filters, bool second, QWidget* parent = nullptr);
    ~TGuestTreeWindow() override;

    TGuestTreeviewFrame* GuestTreeviewFrame() const { return frame_; }
    bool IsSecond() const { return second_; }

    void UpdateFormUIL() override;
    void UpdateFormColors() override;

    // ---- TFormGuestTree -----------------------------------------------------------------------
    QWidget* GuestListTreeView() override;
    void Update() override;
    void UpdateSelectionData() override;

private:
    TGuestTreeviewFrame* frame_ = nullptr;
    bool second_;
};
