/*
 * Keeps a list of weak pointers to the live room windows and answers queries from it, so a
 * destroyed window drops out by itself. New room windows come from the installed maker or, failing
 * that, are built here. The table designer is made lazily and is also held weakly.
 */
#include "roomview/roomwindows.h"

#include "roomview/roomwindow.h"
#include "roomview/tabledesigner.h"

TRoomWindows::~TRoomWindows() = default;

QList<TRoomWindow*> TRoomWindows::Windows() const
{
    QList<TRoomWindow*> out;
    for (const QPointer<TRoomWindow>& w : FWindows)
        if (w)
            out << w.data();
    return out;
}

QList<TRoomWindow*> TRoomWindows::Showing(const TOV_Group* room) const
{
    QList<TRoomWindow*> out;
    // Without this test a null room would match windows that show no room.
    if (room)
        for (TRoomWindow* w : Windows())
            if (w->Room() == room)
                out << w;
    return out;
}

void TRoomWindows::UpdateRoomLists() const
{
    for (TRoomWindow* w : Windows())
        w->UpdateRoomList();
}

TRoomWindow* TRoomWindows::NewRoomView(bool shared, TOV_Group* room, bool inFront)
{
    if (FMaker)
        if (TRoomWindow* w = FMaker(shared, room, inFront))
            return w;
    // Reached without a maker or when it returns null; `inFront` has no effect here.
    auto* w = new TRoomWindow(vmGuestMode, shared, *this);
    if (room)
        w->SetRoom(room);
    return w;
}

TFormTableEditor* TRoomWindows::TableDesigner()
{
    // The pointer is set only after the constructor returns, and that constructor already runs the
    // segment library maker, which must therefore use the designer handed to it.
    if (!FDesigner)
        FDesigner = new TFormTableEditor(FState, FMainWindow, FDesignerParent, FSegmentLibraryMaker);
    return FDesigner;
}

TFormTableEditor* TRoomWindows::MadeTableDesigner() const { return FDesigner.data(); }

TFormTableEditor* TRoomWindows::ShowTableDesigner(bool show)
{
    TFormTableEditor* w = TableDesigner();
    if (!w)
        return nullptr;
    if (show) {
        w->show();
        w->raise();
        w->activateWindow();
    } else {
        w->close();
    }
    return w;
}

void TRoomWindows::SelectListGuest(TOV_Guest* guest, bool toggle, bool exclusive) const
{
    if (FGuestListSelector)
        FGuestListSelector(guest, toggle, exclusive);
}

void TRoomWindows::add(TRoomWindow* window)
{
    // A window registers once, as it is made.
    FWindows.append(window);
}

void TRoomWindows::remove(TRoomWindow* window)
{
    FWindows.removeAll(nullptr);
    FWindows.removeAll(QPointer<TRoomWindow>(window));
}
