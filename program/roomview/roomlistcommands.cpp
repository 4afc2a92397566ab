// The main window's commands on the open event's rooms: adding, removing,
// renaming, exporting and importing a room, the room windows, and the filter
// that chooses which guests the rooms show.

#include "roomview/roomcommands_p.h"
#include "roomview/roomwindow.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/filterset.h"
#include "event/personlist.h"
#include "foundation/dataset.h"
#include "foundation/ovmsgdlg.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/roomgroup.h"
#include "roomview/roomwindows.h"

#include <QFileInfo>

// ---------------------------------------------------------------------------
// Room commands of the main window

namespace {

void markModified() { MarkEventModified(OpenEvent()); }

TRoom* roomRecord(TProgramState& state, TOV_Group* room)
{
    TEventDataset* ev = state.EventData();
    if (!ev || !room)
        return nullptr;
    const int index = ev->RoomList()->IndexOfGroup(room);
    return index >= 0 ? ev->RoomList()->RoomAt(index) : nullptr;
}

QString dataFolder(TProgramState& state, const QString& key) { return state.SystemData()->GetField(key, QString()); }

void storeFolder(TProgramState& state, const QString& key, const QString& file)
{
    state.SystemData()->SetField(key, QFileInfo(file).absolutePath() + u'/');
}

QString roomFilesFilter()
{
    return LocalizedText(QStringLiteral("FILE_FILTERS"), QStringLiteral("ROOM_FILES"),
                         QStringLiteral("Orvanel Room (*.ovr)")) +
        QStringLiteral(";;*.ovr");
}

} // namespace

TRoomWindow* GetTableView(TRoomWindows& windows, TOV_Group* room)
{
    const bool shared = EMultiRoomViews(windows.State());
    if (shared)
        for (TRoomWindow* w : windows.Windows())
            return w;
    return windows.NewRoomView(shared, room);
}

TRoomWindow* OpenRoomView(TRoomWindows& windows, TOV_Group* room)
{
    if (!room)
        return nullptr;
    TRoomWindow* w = GetTableView(windows, room);
    if (w->Room() != room)
        w->SetRoom(room);
    // The window comes forward (a shared one too).
    if (TOVMainForm* mf = windows.MainWindow())
        mf->ShowDockPanel(nullptr, true, w);
    return w;
}

TOV_Group* AddRoomCommand(TRoomWindows& windows)
{
    TEventDataset* ev = windows.State().EventData();
    if (!ev)
        return nullptr;
    TOV_Group* room = nullptr;
    try {
        room = ev->RoomList()->AddRoom(LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_ROOM"),
                                                     QStringLiteral("New Room")));
    } catch (const std::exception&) {
        return nullptr;
    }
    markModified();
    OpenRoomView(windows, room);
    windows.UpdateRoomLists();
    return room;
}

bool RemoveRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    TEventDataset* ev = windows.State().EventData();
    TRoom* record = roomRecord(windows.State(), room);
    if (!ev || !record)
        return false;
    // Yes and No in the user's language; No is the default.
    if (AskYesNo(QStringLiteral("CONFIRM_ROOM_DELETE"), {room->EName()}, 1) != ov::mrYes)
        return false;
    // Windows showing the room and holders of its objects (the seat list)
    // hear of it from the room as it goes: a window of that room alone
    // closes, the multi-room windows show the event's first room left. The
    // room list announces the changed seat list itself.
    ev->RoomList()->RemoveRoom(record);
    for (TRoomWindow* w : windows.Windows())
        w->FollowEvent();
    windows.UpdateRoomLists();
    markModified();
    return true;
}

bool RenameRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    if (!roomRecord(windows.State(), room))
        return false;
    ov::TextPromptRequest req;
    req.caption = LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("RENAME_ROOM"),
                                QStringLiteral("RENAME_ROOM"));
    req.value = room->EName();
    const std::optional<QString> name = ov::Prompts().promptText(req);
    if (!name || name->trimmed().isEmpty())
        return false;
    roomRecord(windows.State(), room)->SetName(name->trimmed());
    room->SetEName(name->trimmed());
    room->UpdateViewCaptions();
    windows.UpdateRoomLists();
    markModified();
    return true;
}

// The room file the user chooses for the command `command`, to write (with
// `fileName` proposed) or to read; its folder is remembered. Empty when
// cancelled.
static QString chooseRoomFile(TProgramState& state, const char* command, ov::FileChooserRequest::Mode mode,
                              const QString& fileName = {})
{
    ov::FileChooserRequest req;
    req.mode = mode;
    req.caption = actionCaption(QString::fromLatin1(command));
    req.filter = roomFilesFilter();
    if (mode == ov::FileChooserRequest::Mode::Save)
        req.defaultSuffix = QStringLiteral("ovr");
    req.folder = dataFolder(state, QStringLiteral("OVR_DATADIR"));
    req.fileName = fileName;
    const std::optional<QStringList> chosen = ov::Prompts().chooseFiles(req);
    if (!chosen || chosen->isEmpty())
        return {};
    storeFolder(state, QStringLiteral("OVR_DATADIR"), chosen->front());
    return chosen->front();
}

bool ExportRoomCommand(TProgramState& state, TOV_Group* room)
{
    if (!roomRecord(state, room))
        return false;
    const QString file = chooseRoomFile(state, "EXPORTROOM", ov::FileChooserRequest::Mode::Save,
                                        SafeFileName(room->EName()) + QStringLiteral(".ovr"));
    return !file.isEmpty() && room->SaveRoomData(file);
}

TOV_Group* ImportRoomCommand(TRoomWindows& windows)
{
    TEventDataset* ev = windows.State().EventData();
    if (!ev)
        return nullptr;
    const QString file = chooseRoomFile(windows.State(), "IMPORTROOM", ov::FileChooserRequest::Mode::Open);
    if (file.isEmpty())
        return nullptr;
    TOV_Group* room = nullptr;
    try {
        room = ev->RoomList()->ImportRoom(file);
    } catch (const std::exception& e) {
        ov::MessageRequest msg;
        msg.kind = ov::MessageKind::Error;
        msg.text = QString::fromUtf8(e.what());
        ov::Prompts().message(msg);
        return nullptr;
    }
    if (room) {
        markModified();
        OpenRoomView(windows, room);
        windows.UpdateRoomLists();
    }
    return room;
}

// ---------------------------------------------------------------------------
// Room windows and the room filter

namespace {

TOV_FilterSet* roomFilters = nullptr;
TOV_Filter* currentRoomFilter = nullptr;

} // namespace

bool EMultiRoomViews(TProgramState& state)
{
    return StrToBoolDefault(state.SystemData()->GetField(QStringLiteral("SYS_MULTIROOMVIEW"), QStringLiteral("0")),
                            false);
}

TRoomWindow* AddRoomViewCommand(TRoomWindows& windows, TViewmode mode, QWidget* parent)
{
    auto* w = new TRoomWindow(mode, EMultiRoomViews(windows.State()), windows, parent);
    w->setObjectName(mode == vmRoomDesigner ? QStringLiteral("ROOMDESIGNER") : QStringLiteral("ROOMVIEW"));
    windows.UpdateRoomLists();
    if (TEventDataset* ev = windows.State().EventData(); ev && ev->RoomList()->Count() > 0)
        w->SetRoom(ev->RoomList()->RoomGroupAt(0));
    return w;
}

bool RemoveRoomViewCommand(TRoomWindows& windows, TRoomWindow* w)
{
    if (!w || windows.Windows().size() < 2)
        return false;
    w->SetRoom(nullptr);
    w->hide();
    delete w; // a tab page holding it goes with it
    windows.UpdateRoomLists();
    return true;
}

TRoomWindow* EditRoomCommand(TRoomWindows& windows, TOV_Group* room)
{
    if (!roomRecord(windows.State(), room))
        return nullptr;
    TRoomWindow* first = nullptr;
    for (TRoomWindow* w : windows.Showing(room)) {
        w->SetViewmode(vmRoomDesigner);
        if (!first)
            first = w;
    }
    if (!first) {
        // No window shows it yet: it opens as an added room does.
        first = OpenRoomView(windows, room);
        first->SetViewmode(vmRoomDesigner);
    }
    return first;
}

void SetRoomFilterSet(TOV_FilterSet* filters)
{
    roomFilters = filters;
    currentRoomFilter = nullptr;
    EventServices().currentRoomFilter = [] { return static_cast<IGuestFilter*>(currentRoomFilter); };
}

TOV_Filter* CurrentRoomFilter() { return currentRoomFilter; }

void ResetRoomFilter()
{
    currentRoomFilter = roomFilters ? roomFilters->GetFilter(QStringLiteral("ROOMFILTER_NOFILTER")) : nullptr;
}

void SelectRoomFilter(TProgramState& state, const QString& filterId)
{
    currentRoomFilter = roomFilters ? roomFilters->GetFilter(filterId) : nullptr;
    ApplyRoomFilter(state);
}

void ApplyRoomFilter(TProgramState& state)
{
    // The filter is the program's: it applies to the open event.
    TEventDataset* ev = state.EventData();
    if (!ev)
        return;
    ev->GuestList()->ApplyFilter(currentRoomFilter);
    for (int i = 0; i < ev->RoomList()->Count(); ++i)
        ev->RoomList()->RoomGroupAt(i)->InvalidateViews();
}
