/*
 * Hosts the control a registered factory makes, or an empty framed panel without one, and passes
 * search texts on to it. The factory is asked in Instantiate, so it has to be registered before
 * the field is built.
 */
#include "dynforms/ticketselfield.h"

#include <QFrame>

TTicketSelControl::~TTicketSelControl() = default;

namespace {

TTicketSelFactory& factory()
{
    static TTicketSelFactory f;
    return f;
}

} // namespace

void RegisterTicketSelFactory(TTicketSelFactory f) { factory() = std::move(f); }

void SplitTicketSelection(const QString& text, QString& groupMatch, QString& nameMatch)
{
    const qsizetype bar = text.indexOf(u'|');
    // Only the first bar splits: "A | B | C" gives the group "A" and the name "B | C".
    groupMatch = bar < 0 ? QString() : text.left(bar).trimmed();
    nameMatch = (bar < 0 ? text : text.mid(bar + 1)).trimmed();
}

void TFormField_TicketSel::Instantiate()
{
    // A factory that returns nullptr leads to the panel too, and SetData then does nothing.
    FControl = factory() ? factory()(State(), fOwner) : nullptr;
    if (FControl) {
        FWidget = makeControl(FControl->Widget());
    } else {
        auto* panel = new QFrame(fOwner);
        panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        FWidget = makeControl(panel);
    }
    placeMain(FWidget, fheight > 0 ? fheight : 200);
    UpdateControlState();
}

void TFormField_TicketSel::SetData(const QString& value)
{
    // The same search twice selects once.
    if (FControl && value != FControl->ESelString())
        FControl->SetESelString(value);
}

bool TFormField_TicketSel::GetControlSize(QSize& size)
{
    if (!FWidget)
        return false;
    size = QSize(FWidget->width() + flwidth, FWidget->height());
    return true;
}

void TFormField_TicketSel::UpdateControlState()
{
    if (FWidget)
        FWidget->setEnabled(IsEnabled());
}
