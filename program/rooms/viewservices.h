#pragma once
// What the room object model needs of the windows that show it: the room
// window and its canvas. Each is an interface here; the window subsystems
// implement them, and tests/support/program/viewservices_fake.h holds
// recording fakes for tests. The guest windows learn of changes through the
// event's notices (rooms/guestnotifier.h, event/eventnotifier.h), the object
// library windows through the library's (rooms/librarynotifier.h).

#include "foundation/ovtypes.h"

#include <QString>

class QWidget;
class TOV_Object;
class TOV_Group;

// ---------------------------------------------------------------------------
// Room window and its canvas

// The canvas of a room window.
class TOV_ViewControl {
public:
    virtual ~TOV_ViewControl() = default;
    // The topmost room object under the point (client coordinates) at the
    // view's zoom, or nullptr.
    virtual TOV_Object* ObjectAtPoint(const TPoint& pt) = 0;
    // Fits the room root to its content and the canvas to the room.
    virtual void FitSize() = 0;
    virtual void ScrollIntoView(TOV_Object* obj) = 0;
    // Clears Blinking of the previous blink object and sets it on obj (or
    // repaints when obj is nullptr).
    virtual void SetBlinkObject(TOV_Object* obj) = 0;
    virtual void Invalidate() = 0;
    // Shows another object tree (nullptr detaches the canvas).
    virtual void SetObjTree(TOV_Group* tree) = 0;
    virtual void ClearSelection() = 0;

    // The object the context menu was opened on; the tree-change handling
    // clears it.
    TOV_Object* FContextObject = nullptr;
};

// A room window (TTableView): one room, or any room in the shared
// multi-room window.
class TTableView {
public:
    virtual ~TTableView() = default;

    bool FMultiRoomView = false;

    virtual TOV_ViewControl* ViewControl() = 0;
    // Unregisters from the room shown before (RemoveView), clears the
    // canvas's selection and context object, shows `room`, updates the
    // caption and the main window's room lists.
    virtual void SetRoom(TOV_Group* room) = 0;
    // The tree of the shown room changed: record it, clear the canvas's
    // context object, mark the event modified.
    virtual void TreeChanged() = 0;
    virtual void UpdateFormUIL() = 0;
    virtual void UpdateFormColors() = 0;
    // The caption from the room's name (prefixed with "Room:" in a
    // multi-room window).
    virtual void UpdateCaption() = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // Repaints the two ruler boxes.
    virtual void InvalidateRulers() = 0;
    virtual void Release() = 0;
};
