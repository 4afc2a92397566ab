#pragma once
// The guest window: all data of the guest selected in the guest lists in
// the form "GUESTDATA", read-only until the user asks to modify it. It binds
// the guest's own data set, supplies the actions the form's fields may name
// as their events (display name, age, role picture, escort fields, the
// defaulting rules) and guards unapplied edits whenever another guest (or
// none) is to be shown.

#include "foundation/dockform.h"
#include "rooms/viewservices.h"

#include <QList>
#include <QString>

class QAction;
class TGenericDataSet;
class TdynamicFrame;
class TOV_Guest;

class TGuestFormWindow : public TDockableForm, public TGuestForm1 {
    Q_OBJECT
public:
    explicit TGuestFormWindow(QWidget* parent = nullptr);
    ~TGuestFormWindow() override;

    // Shows `guest` (or none), editable only when a guest is given and
    // `enableForm`. False only when the user cancels at the question about
    // unapplied edits; then nothing changed.
    bool SetGuest(TOV_Guest* guest, bool enableForm) override;
    TOV_Guest* FGuest() override { return fguest_; }
    bool FormEnabled() override;
    // The shown guest again, editable, with the focus on the form.
    void ModifyGuest();
    // The shown guest read-only again, its unapplied edits dropped.
    void DiscardEdits();
    void UpdateFormUIL() override;
    void UpdateFormColors() override {}

    TdynamicFrame* Frame() const { return fdynform; }
    // Brings the form's page of that name to the front.
    bool ShowPage(const QString& page);
    // The form's state, for callers that do not see the form's classes.
    QWidget* FieldControl(const QString& fid) const;
    TGenericDataSet* LocalData() const;
    TGenericDataSet* BoundDataSet() const;
    void* BoundGuest() const;
    bool IsModified() const;
    QAction* ApplyAction() const;
    QAction* RevertAction() const;
    // The form's own actions (field events, MODIFYBUTTON and CANCELBUTTON).
    QAction* FindAction(const QString& name) const;

protected:
    bool event(QEvent* e) override;

private:
    void createActions();
    void updateEditActions();
    void loadForm();
    void applied();
    void letGo();
    void buildName();
    void calcAge();
    void roleUpdate();
    void imageSelUpdate();
    void escortUpdate();
    void escortLinkUpdate();
    void defaulting();
    void setLocal(const QString& field, const QString& value, bool notify);

    TdynamicFrame* fdynform = nullptr;
    QList<QAction*> GuestFormActions;
    TOV_Guest* fguest_ = nullptr;
    QString fguestKey_;
};
