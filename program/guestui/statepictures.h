#pragma once
// The state pictures of the guest lists, drawn in front of a guest's or a
// group's picture: whether a guest is invited, has answered (confirmed or
// cancelled) and is seated, and for a group how many of its members are.

#include <QColor>
#include <QPixmap>

// The colours the pictures use for an answer.
QColor StateColorUninvited();
QColor StateColorOpen();
QColor StateColorConfirmed();
QColor StateColorCancelled();

// A guest's state index (TOV_Guest::GetStateIndex): 1 not invited, 5 not
// invited but seated, 2 + answer (open, confirmed, cancelled) when invited,
// 4 more when seated. Other indexes give an empty picture.
QPixmap GuestStatePicture(int index);
// A group's state bits (TOV_GuestGroup::GetStateIndex): seated some 1, all
// 2; invited some 4, all 8; confirmed some 16, all 32; cancelled some 64,
// all 128.
QPixmap GroupStatePicture(int bits);
// A guest's ticket state in the ticket tree (the main window's state
// picture indexes): 9, 10, 11 not selected for printing and printed never,
// once, more often; 12 selected and never printed, 13 selected and printed
// before; 8 none (a guest the search did not mark, or a broken count).
int TicketStateIndex(bool selectedForPrinting, int printCount);
// Its picture; other indexes give an empty picture.
QPixmap TicketStatePicture(int index);
// The state picture followed by the node's own picture.
QPixmap WithStatePicture(const QPixmap& state, const QPixmap& image);
