#pragma once
// Captions, hints, shortcuts and pictures of actions from the language
// files, with the pictures kept in named image lists: an action's picture
// (ACTION_IMAGES) is loaded once into the list, and its large picture (the
// file with "_L" before the extension, else the normal one) into the main
// window's large list at the same index.

#include <QList>

class QAction;
class TNamedImageList;
class TOVMainForm;

// Translates one action; its picture goes into `images` (the action images
// of `mainWindow` when nullptr, none without either). With `replaceShortcut` the language entry
// always replaces the shortcut (an empty one removes it); without, only a
// non-empty entry does.
void TranslateActionTo(QAction* action, TOVMainForm* mainWindow, TNamedImageList* images, bool replaceShortcut);
// Every named action of the list, pictures into the lists of `mainWindow`.
void TranslateActionList(TOVMainForm* mainWindow, const QList<QAction*>& actions);
// The same with the pictures going into `images`; the language files'
// shortcuts always replace the actions' own.
void TranslateActionListImages(TNamedImageList* images, const QList<QAction*>& actions);
