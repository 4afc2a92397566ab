/*
 * Wraps one guest list frame in a dockable window and keeps its rows in step with the event's
 * change notices. While a command changes guests, changed_ collects them and changing_ counts how
 * deep such commands are nested. When the outermost one ends, regroup moves the rows whose group
 * no longer matches. Repaints follow each notice, while the row moves wait for that end.
 */
#include "guestui/guestwindows.h"

#include "event/eventnotifier.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "guestui/guesttreeframe.h"
#include "platform/colour.h"
#include "rooms/guest.h"

#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

TGuestTreeWindow::TGuestTreeWindow(TProgramState* state, TOV_FilterSet* filters, bool second, QWidget* parent,
                                   IProgramWindows* windows, TOVMainForm* mainWindow)
    : TDockableForm(parent), second_(second)
{
    SetMainWindow(mainWindow);
    FCaptionID = second ? QStringLiteral("GUESTTREE2") : QStringLiteral("GUESTTREE");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TGuestTreeviewFrame(state, filters, this, second, windows, mainWindow);
    frame_->FIniSectionPrefix = second ? QStringLiteral("GuestTree2") : QStringLiteral("GuestTree");
    frame_->FCaptionID = FCaptionID;
    layout->addWidget(frame_);
    UpdateFormColors();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    // A guest changed: its row repaints; guests changed by a command (a
    // seat, a drop, pictures): the rows repaint, guests whose group changed
    // move to it, and the selection's seats and relations are marked anew.
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        connect(notices, &TEventNotifier::guestChanged, this, [this](TOV_Guest* g) {
            if (changing_ > 0 && !changed_.contains(g))
                changed_.append(g);
            Update();
        });
        connect(notices, &TGuestNotifier::guestsAboutToChange, this, [this] { ++changing_; });
        connect(notices, &TGuestNotifier::guestsChanged, this, [this] {
            // Nested commands regroup once: begin, begin, end, end takes the depth through 1, 2,
            // 1, 0, and the last step does the work. The test for a positive depth keeps an end
            // without a begin from taking the count below zero.
            if (changing_ > 0 && --changing_ == 0)
                regroup();
            Update();
            UpdateSelectionData();
        });
    }
}

TGuestTreeWindow::~TGuestTreeWindow() = default;

void TGuestTreeWindow::UpdateFormUIL()
{
    const QString caption = LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID);
    if (second_) {
        setWindowTitle(caption);
        frame_->UpdateFormUIL();
    } else {
        frame_->UpdateFormUIL();
        setWindowTitle(caption);
    }
}

void TGuestTreeWindow::UpdateFormColors()
{
    QPalette pal = palette();
    if (TProgramState* state = frame_->State())
        pal.setColor(QPalette::Window, ov::ColorToQColor(state->ColorMapColor()));
    setPalette(pal);
}

void TGuestTreeWindow::regroup()
{
    // Copied and emptied before any row moves, so the loop has a list of its own and the next
    // command starts with none, also when the view shows no groups.
    const QList<TOV_Guest*> guests = changed_.Objects();
    changed_.clear();
    if (frame_->ViewMode() != tvmShowGroups)
        return;
    for (TOV_Guest* g : guests) {
        const TTreeNode* n = frame_->NodeOfGuest(g);
        const TTreeNode* group = g->Group() ? frame_->Model()->NodeOfGroup(g->Group()) : nullptr;
        // A guest without a group, or whose group has no row, belongs directly under the root.
        if (n && n->parent != (group ? group : frame_->Model()->Root()))
            frame_->UpdateGuest(g);
    }
}

QWidget* TGuestTreeWindow::GuestListTreeView() { return frame_->Tree(); }

void TGuestTreeWindow::Update() { frame_->Tree()->viewport()->update(); }

void TGuestTreeWindow::UpdateSelectionData() { frame_->UpdateSelectionData(); }
