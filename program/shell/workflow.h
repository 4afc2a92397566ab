#pragma once
// The order of the central tabs and the names of the tool windows that
// decide it. A window docked into the central tab host takes a place that
// depends on the windows already there, so the tabs keep one order
// whatever order the windows arrive in: event, guest form, second guest
// list, quick entry, plan, budget, rooms, and everything else after them.

#include <QString>
#include <QStringList>

#include <functional>

// Window names (the names their factories register) that the tab order
// knows. The guest, seat and room windows' names are also their caption
// keys.
namespace ovwin {
inline const QString EventForm = QStringLiteral("EventForm");
inline const QString GuestForm = QStringLiteral("GUESTDATA");
inline const QString GuestList2 = QStringLiteral("GUESTTREE2");
inline const QString QuickEntry = QStringLiteral("QUICKENTRY");
inline const QString PlanForm = QStringLiteral("PlanForm");
inline const QString BudgetForm = QStringLiteral("BudgetForm");
inline const QString DBExplorer = QStringLiteral("DBExplorer");
// The relation matrix (a tab after all the windows above).
inline const QString RelationMatrix = QStringLiteral("RELMATRIX");
// The two windows of the left dock site.
inline const QString GuestList = QStringLiteral("GUESTTREE");
inline const QString ObjectLibrary = QStringLiteral("ObjectLibrary");
// The seat list.
inline const QString SeatList = QStringLiteral("SEATTREE");
// The room windows: seating guests and designing rooms. A further view of
// a room carries one of these names with a suffix.
inline const QString RoomView = QStringLiteral("ROOMVIEW");
inline const QString RoomDesigner = QStringLiteral("ROOMDESIGNER");
// The report windows' keeper (no tab of its own; its previews are tabs).
inline const QString ReportWindows = QStringLiteral("REPORTWINDOWS");

inline bool IsRoomWindow(const QString& name) { return name.startsWith(RoomView) || name.startsWith(RoomDesigner); }
} // namespace ovwin

// The index a new tab of window kind `kind` takes among the tabs whose
// kinds are `tabs` (the new tab not among them): right after the window it
// follows, else after the last window of the kinds before it, else 0; a
// kind the order does not know goes last.
int DockTabPosition(const QString& kind, const QStringList& tabs);

class IDockSites;
class QDockWidget;

// Gives a docked or floating window the program's caption strip: 16 pixels
// of slate blue with the window's caption in white and, when the window may
// close, a close button at the right that runs `onClose`. Dragging the
// strip drags the window to one of `sites` or out to float.
void SetDockCaption(QDockWidget* dock, IDockSites* sites, std::function<void()> onClose);
