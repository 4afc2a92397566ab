#pragma once
// What the room object model needs of the windows that show it: the table
// designer frame and its canvas. Each is an interface here; the window
// subsystems implement them. The room windows follow their room's notices
// (rooms/roomnotifier.h). The guest windows learn of changes through the
// event's notices (rooms/guestnotifier.h, event/eventnotifier.h), the object
// library windows through the library's (rooms/librarynotifier.h).

#include "foundation/ovtypes.h"

#include <QString>

class QWidget;
class TOV_Object;
class TOV_Group;

// ---------------------------------------------------------------------------
// Table designer

// The designer's canvas (TOV_TableViewControl).
class TOV_TableViewControl {
public:
    virtual ~TOV_TableViewControl() = default;
    // Adapts the scroll range to the design tree.
    virtual void FitSize() = 0;
    virtual void Invalidate() = 0;
    TOV_Object* FContextObject = nullptr;
};

// The table designer frame (TTableEditorView).
class TTableEditorView {
public:
    virtual ~TTableEditorView() = default;
    virtual TOV_TableViewControl* FTPView() = 0;
    // The design tree changed: record it, clear the context object, mark the
    // design modified.
    virtual void TreeChanged() = 0;
};

// Set by the designer canvas whenever it changes its operation: false while
// sizing, true otherwise. Shapes of the older kind read it.
extern bool ShowPathPoints;
