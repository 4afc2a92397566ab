#pragma once
// The ticket selection field of forms ("TICKETSEL"): it hosts the ticket
// selection tree of the ticket window, which the guest lists register here
// (RegisterTicketSelFactory), and hands it the search text of the field's
// value: a group match, "|" and a name match. The field never reports a
// change. Without a registered tree the field shows an empty panel.

#include "dynforms/formfield.h"

#include <functional>

class TTicketSelControl {
public:
    virtual ~TTicketSelControl();
    virtual QWidget* Widget() = 0;
    // The search text last applied.
    virtual QString ESelString() const = 0;
    // Selects the guests whose group and name match the text's two parts.
    virtual void SetESelString(const QString& selection) = 0;
};

class TProgramState;
// Makes the control over the guests of `state` (the field's frame's; may be
// nullptr).
using TTicketSelFactory = std::function<TTicketSelControl*(TProgramState* state, QWidget* parent)>;
void RegisterTicketSelFactory(TTicketSelFactory factory);

// "group | name" into its trimmed parts; without "|" all is the name.
void SplitTicketSelection(const QString& text, QString& groupMatch, QString& nameMatch);

class TFormField_TicketSel : public TFormField {
public:
    using TFormField::TFormField;
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override { return QString(); }
    QWidget* GetWinControl() override { return FWidget; }
    bool SetFocus() override { return true; }
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override;

    TTicketSelControl* FControl = nullptr;
    QWidget* FWidget = nullptr;
};
