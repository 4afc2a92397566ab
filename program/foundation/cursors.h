#pragma once
// The program's screen cursors by their fixed numbers (1 unseat, 2 seat, 3
// cross, ... 26 print area, and -23 the cursor of copying drags), loaded
// from images/cursors with the hot spot stored in each picture when the
// program starts. An unknown number or a missing picture gives the arrow
// cursor.

#include <QCursor>

void RegisterScreenCursors();
QCursor ScreenCursor(int number);
