#pragma once
// The program's screen cursors by their fixed numbers (1 unseat, 2 seat, 3
// cross, ... 26 print area), loaded from images/cursors with the hot spot
// stored in each picture. An unknown number or a missing picture gives the
// arrow cursor.

#include <QCursor>

void RegisterScreenCursors();
QCursor ScreenCursor(int number);
