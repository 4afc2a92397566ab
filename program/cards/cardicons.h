#pragma once
// Pictures of the card windows' actions. An action takes the picture the
// language files name for it (ACTION_IMAGES); until the program ships one,
// a small picture drawn from the action's name stands in (letters, lines and
// frames), so every tool button of the card designer shows something.

#include <QIcon>
#include <QString>

class QAction;

QIcon CardActionIcon(const QString& name);
// Gives the action its drawn picture when it has none.
void EnsureCardActionIcon(QAction* action);
