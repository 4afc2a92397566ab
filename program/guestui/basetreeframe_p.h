#pragma once
// What the files of the tree frame (basetreeframe.cpp, basetreecolumns.cpp)
// share and no other code uses.

class QAction;

// Gives one of the frame's own actions its caption and hints in the language
// shown; the column actions keep the field names they show.
void TranslateFrameAction(QAction* action);
