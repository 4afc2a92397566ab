#pragma once
// A window's commands as one table. A row names a command (its caption and
// hint come from the language files under that name) and says what it runs
// and how it shows its state; the table makes the actions, runs each
// command, then the window's follow-up (its actions and status shown
// anew), brings their states up to date and finds a command by name.

#include "foundation/ovuil.h"

#include <QAction>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

// What a command runs: a function of nothing, or of the command's own
// action (a switch reads whether it is on, a shared handler which command
// it runs for).
class TCommandRun {
public:
    TCommandRun() = default;
    template <class F>
    requires(std::is_invocable_v<F&, QAction*> && !std::is_invocable_v<F&, bool>) TCommandRun(F f)
    {
        if (holds(f))
            run_ = std::move(f);
    }
    template <class F>
    requires(std::is_invocable_v<F&> && !std::is_invocable_v<F&, QAction*>) TCommandRun(F f)
    {
        if (holds(f))
            run_ = [f = std::move(f)](QAction*) mutable { f(); };
    }

    explicit operator bool() const { return static_cast<bool>(run_); }
    void operator()(QAction* action) const { run_(action); }

private:
    // An empty std::function or a null function pointer runs nothing.
    template <class F>
    static bool holds(const F& f)
    {
        if constexpr (std::is_constructible_v<bool, const F&>)
            return static_cast<bool>(f);
        else
            return true;
    }

    std::function<void(QAction*)> run_;
};

struct TCommand {
    QString name;
    // None: a switch whose toggled signal does the work, or an entry that
    // only shows.
    TCommandRun run = {};
    // Sets the action's state (enabled, checked, visible, caption).
    std::function<void(QAction*)> update = {};
    bool checkable = false;
};

// A state update that enables the command while `on` holds.
inline std::function<void(QAction*)> EnabledWhen(std::function<bool()> on)
{
    return [on = std::move(on)](QAction* a) { a->setEnabled(on()); };
}

class TCommandTable {
public:
    // The actions are children of `owner`; `afterRun` runs after each
    // command.
    TCommandTable(QObject* owner, std::function<void()> afterRun) : owner_(owner), afterRun_(std::move(afterRun)) {}
    TCommandTable(const TCommandTable&) = delete;
    TCommandTable& operator=(const TCommandTable&) = delete;

    QAction* Add(TCommand command)
    {
        const QString& name = command.name;
        auto* a = new QAction(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), name, name).remove(QLatin1Char('&')),
                              owner_);
        a->setObjectName(name);
        a->setCheckable(command.checkable);
        const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), name, QString());
        if (!hint.isEmpty())
            a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, owner_, [this, a, run = std::move(command.run)] {
            if (run)
                run(a);
            if (afterRun_)
                afterRun_();
        });
        if (command.update)
            updates_.append({a, [a, update = std::move(command.update)] { update(a); }});
        actions_ << a;
        return a;
    }

    void Add(std::initializer_list<TCommand> commands)
    {
        for (const TCommand& c : commands)
            Add(c);
    }

    // An action made elsewhere (a filter's, made by its filter set) becomes
    // one of the window's commands: the owner's child from then on, run by
    // what it is connected to, found and updated with the others.
    QAction* Adopt(QAction* action, std::function<void(QAction*)> update = {})
    {
        action->setParent(owner_);
        if (update)
            updates_.append({action, [action, update = std::move(update)] { update(action); }});
        actions_ << action;
        return action;
    }

    // Takes a command out of the table (its caller frees the action).
    void Remove(QAction* action)
    {
        actions_.removeAll(action);
        updates_.removeIf([action](const TUpdate& u) { return u.action == action; });
    }

    // A further state update that runs with the actions' own.
    void AddUpdate(std::function<void()> update) { updates_.append({nullptr, std::move(update)}); }

    // The command of that name (case does not matter), nullptr when none.
    QAction* Find(const QString& name) const
    {
        for (QAction* a : actions_)
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
        return nullptr;
    }

    const QList<QAction*>& Actions() const { return actions_; }

    // Every state update, in the order they were added.
    void Update() const
    {
        for (const TUpdate& u : updates_)
            u.run();
    }

    // The state update of one command.
    void Update(const QAction* action) const
    {
        for (const TUpdate& u : updates_)
            if (u.action == action)
                u.run();
    }

private:
    struct TUpdate {
        const QAction* action; // nullptr: an update of the window's own
        std::function<void()> run;
    };

    QObject* owner_;
    std::function<void()> afterRun_;
    QList<QAction*> actions_;
    QList<TUpdate> updates_;
};
