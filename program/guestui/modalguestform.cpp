#include "guestui/modalguestform.h"

#include "dynforms/dynframe.h"
#include "guestui/guestform.h"
#include "platform/prompts.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QVBoxLayout>

TModalGuestForm1::TModalGuestForm1(TProgramState* state, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModalGuestForm1"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new TGuestFormWindow(state, TGuestFormWindow::ofModal, this);
    layout->addWidget(form_);
    setPalette(form_->palette());
    setAutoFillBackground(true);
    setWindowTitle(form_->windowTitle());
    // Apply stores the edits (the form's own apply handling) and closes with
    // OK; revert closes with Cancel.
    connect(form_, &TGuestFormWindow::guestApplied, this, [this] { finish(QDialog::Accepted); });
    connect(form_->RevertAction(), &QAction::triggered, this, [this] { finish(QDialog::Rejected); });
    fit();
}

TModalGuestForm1::~TModalGuestForm1() = default;

bool TModalGuestForm1::SetGuest(TOV_Guest* guest)
{
    if (!guest)
        return false;
    return form_->SetGuest(guest, true);
}

void TModalGuestForm1::UpdateFormUIL()
{
    form_->UpdateFormUIL();
    setWindowTitle(form_->windowTitle());
    fit();
}

void TModalGuestForm1::fit()
{
    TdynamicFrame* frame = form_->Frame();
    frame->FitSize();
    const QSize size = frame->MaxSize().expandedTo(frame->size());
    frame->resize(size);
    // The frame's size plus the scroll area's frame.
    resize(size + QSize(6, 6));
}

void TModalGuestForm1::showEvent(QShowEvent* event)
{
    fit();
    QDialog::showEvent(event);
}

void TModalGuestForm1::finish(int result)
{
    if (finishing_)
        return;
    finishing_ = true;
    // The edits are stored or dropped by now: no question about them.
    if (result == QDialog::Rejected && form_->IsModified())
        form_->DiscardEdits();
    form_->SetGuest(nullptr, false);
    finishing_ = false;
    done(result);
}

void TModalGuestForm1::closeEvent(QCloseEvent* event)
{
    // Closing by the title bar asks about unapplied edits like showing
    // another guest does; Cancel keeps the dialog open.
    if (!finishing_ && !form_->SetGuest(nullptr, false)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

TModalGuestForm1* ModalGuestForm(const QWidget* owner)
{
    return owner ? owner->findChild<TModalGuestForm1*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ShowModalGuestForm(TProgramState* state, TOV_Guest* guest, QWidget* parent)
{
    if (!guest)
        return false;
    // Kept by the window that shows it, for that window's life; one without
    // such a window goes when it closes.
    QPointer<TModalGuestForm1> form = ModalGuestForm(parent);
    if (!form)
        form = new TModalGuestForm1(state, parent);
    const int result = form->SetGuest(guest) ? ov::Prompts().runDialog(*form) : QDialog::Rejected;
    // A dialog that was not shown (or was closed otherwise) lets go of the
    // guest all the same.
    if (form)
        form->Form()->SetGuest(nullptr, false);
    if (!parent)
        delete form.data();
    return result == QDialog::Accepted;
}
