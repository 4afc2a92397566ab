#pragma once
// The guest window: all data of the guest selected in the guest lists in
// the form "GUESTDATA", read-only until the user asks to modify it. It
// supplies the actions the form's fields may name as their events (display
// name, age, role picture, escort fields, the defaulting rules) and guards
// unapplied edits whenever another guest (or none) is to be shown.
//
// The form edits a copy of the guest's fields. Apply writes into the guest
// only the fields the user changed in the window; changes made elsewhere
// meanwhile (the guest lists' state commands, the quick entry grid, a seat)
// show in the window at once, in the fields the user has not changed. A
// guest that goes while shown is let go of without a question (the event's
// removal notice); commands that remove guests or replace the event ask
// first, through SetGuest(nullptr, ...). While a command changes guests as
// a whole (guestsAboutToChange ... guestsChanged, rooms/guestnotifier.h)
// the window applies its unapplied edits, lets its guest go and shows it
// again afterwards.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "foundation/objectref.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QMenu;
class TGenericDataSet;
class TdynamicFrame;
class TOV_Guest;
class TProgramState;

class TGuestFormWindow : public TDockableForm {
    Q_OBJECT
public:
    // `state`: the program's state whose guests the window shows (nullptr:
    // none).
    explicit TGuestFormWindow(TProgramState* state, QWidget* parent = nullptr);
    ~TGuestFormWindow() override;
    // A form of its own (the modal guest form's): not the program's guest
    // window, without the context menu.
    enum TOwnForm { ofModal };
    TGuestFormWindow(TProgramState* state, TOwnForm, QWidget* parent);

    // Shows `guest` (or none), editable only when a guest is given and
    // `enableForm`. False only when the user cancels at the question about
    // unapplied edits; then nothing changed.
    bool SetGuest(TOV_Guest* guest, bool enableForm);
    TOV_Guest* FGuest() const { return fguest_.get(); }
    // The form's fields can be edited.
    bool FormEnabled() const;
    // The shown guest again, editable, with the focus on the form.
    void ModifyGuest();
    // The shown guest read-only again, its unapplied edits dropped.
    void DiscardEdits();
    void UpdateFormUIL() override;
    void UpdateFormColors() override {}

    TdynamicFrame* Frame() const { return fdynform; }
    // The form's state, for callers that do not see the form's classes.
    bool IsModified() const;
    QAction* RevertAction() const;
    // The form's own actions (field events, MODIFYBUTTON and CANCELBUTTON).
    QAction* FindAction(const QString& name) const;

signals:
    // The user's edits went into the guest.
    void guestApplied();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void init(TProgramState* state);
    void createActions();
    void updateEditActions();
    void loadForm();
    // Shows `guest`'s fields (a fresh copy; unapplied edits are dropped).
    void bind(TOV_Guest* guest);
    void applied();
    // Writes the user's edits into the guest (the form's apply).
    void applyEdits();
    void letGo();
    // Guests change as a whole: the edits go into the guest, which is shown
    // again once the change is done.
    void guestsAboutToChange();
    void guestsChanged();
    // The shown guest changed elsewhere: its new values show where the user
    // has not changed the field.
    void guestChanged(TOV_Guest* guest);
    void buildName();
    void calcAge();
    void roleUpdate();
    void imageSelUpdate();
    void escortUpdate();
    void escortLinkUpdate();
    void defaulting();
    void setLocal(const QString& field, const QString& value, bool notify);

    TdynamicFrame* fdynform = nullptr;
    // The commands the form's buttons and fields run.
    TCommandTable commands_{this, {}};
    TRef<TOV_Guest> fguest_;
    QString fguestKey_;
    // What the form is bound to (its edits go there on apply), the guest's
    // values the edits started from, and the fields as the form showed them
    // then (what differs from these is the user's).
    std::unique_ptr<TGenericDataSet> fworking_;
    std::unique_ptr<TGenericDataSet> fbaseline_;
    std::unique_ptr<TGenericDataSet> fshown_;
    // The guest let go of while guests change, and how deep the changes nest.
    TRef<TOV_Guest> fheld_;
    int fchanging_ = 0;
    bool fapplying_ = false;
    bool own_ = false;
    QMenu* GuestFormPopupMenu = nullptr;
};
