#pragma once
// The program's room windows and the windows they open: the table designer
// and the guest list a guest clicked in a room is selected in. The shell
// owns one and hands it to each room window, library window and table
// wizard it makes, so that no window finds another through a global; the
// program's state it is made with goes with it to those windows.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TFormTableEditor;
class TProgramState;
class TOVMainForm;
class TOV_Group;
class TOV_Guest;
class TRoomWindow;

// How the program makes a new room window (shared: one that shows any room
// with the room selector), showing `room` (nullptr: the event's first), and
// places it among its pages (in front, or behind the page in front).
using TRoomWindowMaker = std::function<TRoomWindow*(bool shared, TOV_Group* room, bool inFront)>;
// Selects a guest in the program's guest list (toggle: Ctrl held; exclusive:
// the others are deselected).
using TGuestListSelector = std::function<void(TOV_Guest* guest, bool toggle, bool exclusive)>;
// The segment library window the table designer docks at its left.
using TSegmentLibraryMaker = std::function<QWidget*(TFormTableEditor* designer)>;

class TRoomWindows : public QObject {
public:
    explicit TRoomWindows(TProgramState& state, QObject* parent = nullptr) : QObject(parent), FState(state) {}
    ~TRoomWindows() override;

    // The program's state (the open event, the settings) the windows show.
    TProgramState& State() const { return FState; }

    // ---- The main window's services -------------------------------------------
    // What the room windows, their canvases, the table designer and the
    // libraries use of the main window (the picture chooser, the docking, the
    // print guard, the action pictures); nullptr: they stand alone.
    void SetMainWindow(TOVMainForm* services) { FMainWindow = services; }
    TOVMainForm* MainWindow() const { return FMainWindow; }

    // ---- Room windows ---------------------------------------------------------
    // The open room windows, in the order they were made.
    QList<TRoomWindow*> Windows() const;
    // The open room windows that show `room`, in the same order.
    QList<TRoomWindow*> Showing(const TOV_Group* room) const;
    // Every room window rebuilds its room selector.
    void UpdateRoomLists() const;
    // A new room window made by the program's maker; without one a new
    // window stands alone.
    void SetMaker(TRoomWindowMaker maker) { FMaker = std::move(maker); }
    TRoomWindow* NewRoomView(bool shared, TOV_Group* room = nullptr, bool inFront = true);

    // ---- The table designer ---------------------------------------------------
    // The program's one table designer window, made on first use as a
    // window of its own that goes with `parent` (the main window), with the
    // segment library the maker gives at its left and the main window's
    // services handed to it.
    void SetTableDesignerParent(QWidget* parent) { FDesignerParent = parent; }
    void SetSegmentLibraryMaker(TSegmentLibraryMaker maker) { FSegmentLibraryMaker = std::move(maker); }
    TFormTableEditor* TableDesigner();
    // The designer window when it was made (nullptr before).
    TFormTableEditor* MadeTableDesigner() const;
    // Shows or hides the designer (made first); the window, nullptr when it
    // could not be made.
    TFormTableEditor* ShowTableDesigner(bool show);

    // ---- The guest list -------------------------------------------------------
    void SetGuestListSelector(TGuestListSelector selector) { FGuestListSelector = std::move(selector); }
    // Nothing happens without a selector (no guest list).
    void SelectListGuest(TOV_Guest* guest, bool toggle, bool exclusive) const;

private:
    friend class TRoomWindow; // registers itself while it exists
    void add(TRoomWindow* window);
    void remove(TRoomWindow* window);

    TProgramState& FState;
    TOVMainForm* FMainWindow = nullptr;
    QList<QPointer<TRoomWindow>> FWindows;
    TRoomWindowMaker FMaker;
    QPointer<TFormTableEditor> FDesigner;
    QPointer<QWidget> FDesignerParent;
    TSegmentLibraryMaker FSegmentLibraryMaker;
    TGuestListSelector FGuestListSelector;
};
