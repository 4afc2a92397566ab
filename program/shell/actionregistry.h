#pragma once
// The main window's actions: QActions registered by upper-case name, each
// with an execute handler and an optional update handler. The update
// dispatcher runs the update handlers of all actions whenever the event loop
// is about to wait (the program is idle) and before a menu pops up, so
// handlers only look at the current state and keep none of their own.
// Captions, hints, shortcuts and pictures come from the language files
// (Translate).

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class TOVMainForm;

class TActionRegistry : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QAction*)>;

    explicit TActionRegistry(QObject* parent = nullptr);
    ~TActionRegistry() override;

    // A new action named `name` (stored upper case), owned by the registry.
    QAction* Add(const QString& name, Handler execute, Handler update = {}, bool checkable = false);
    // Takes an action made elsewhere (its objectName is its name); owned
    // from then on. Its update handler may be given.
    void Adopt(QAction* action, Handler update = {});
    void SetUpdate(QAction* action, Handler update);
    // The first action whose name equals `name`, letter case ignored.
    QAction* Find(const QString& name) const;
    const QList<QAction*>& Actions() const { return actions_; }

    // An entry of `Items()`: a caption and what choosing it does.
    struct TListItem {
        QString caption;
        std::function<void()> run;
    };
    // A sub-menu action named `name` listing `items()` (rooms, reports, ...):
    // disabled when there are none, else refilled on each update while it
    // is not open, each caption with its "&" doubled.
    QAction* AddListSubMenu(const QString& name, std::function<QList<TListItem>()> items);

    // Runs every update handler now.
    void UpdateAll();
    // Runs the update handler of one action.
    void Update(QAction* action);
    // Runs the update handlers whenever the event loop goes idle.
    void StartIdleUpdates();
    // Runs the update handlers before `menu` shows.
    void WatchMenu(QMenu* menu);

    // Caption, hint, shortcut and picture of every action from the language
    // files (ACTION_CAPTIONS, ACTION_HINTS, ACTION_SHORTCUTS, ACTION_IMAGES),
    // the pictures into the lists of `mainWindow`.
    void TranslateAll(TOVMainForm* mainWindow);

private:
    QList<QAction*> actions_;
    QHash<QAction*, Handler> updates_;
    bool updating_ = false;
};

// Runs one command of the program (an action's execute handler, an entry
// of a list sub-menu). No exception leaves it: an error is shown in the
// user's language, a wait cursor left up is taken back, and the program
// goes on. An exception must never cross Qt's event loop.
void RunCommand(const std::function<void()>& command);

// Translates one action: caption from ACTION_CAPTIONS (default its name),
// hint from ACTION_HINTS (default the hint it has), a shortcut from
// ACTION_SHORTCUTS when the entry is not empty, and the picture named in
// ACTION_IMAGES from the images folder "actions" into the action images of
// `mainWindow`.
void TranslateAction(QAction* action, TOVMainForm* mainWindow);
// The shortcut text of the language files ("Ctrl+S", "^S", "Shift+F5") as a
// key sequence; empty when the text names no key.
QKeySequence ShortcutFromText(const QString& text);
