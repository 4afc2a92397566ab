#pragma once
// What the files of the room commands (roomcommands.cpp and its siblings)
// share and no other code uses.

#include <QString>

// An action's caption in the language shown, without its accelerator mark.
QString actionCaption(const QString& name);
