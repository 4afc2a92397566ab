#pragma once
// A window's commands as one table. A row names a command (its caption and
// hint come from the language files under that name) and says what it runs
// and how it shows its state; the table makes the actions, runs each
// command, then the window's follow-up (its actions and status shown
// anew).

#include "foundation/ovuil.h"

#include <QAction>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

struct TCommand {
    QString name;
    // None: a switch whose toggled signal does the work, or an entry that
    // only shows.
    std::function<void()> run = {};
    // Sets the action's state (enabled, checked, visible, caption).
    std::function<void(QAction*)> update = {};
    bool checkable = false;
};

class TCommandTable {
public:
    // The actions are children of `owner`; `afterRun` runs after each
    // command.
    TCommandTable(QObject* owner, std::function<void()> afterRun) : owner_(owner), afterRun_(std::move(afterRun)) {}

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
        QObject::connect(a, &QAction::triggered, owner_, [this, run = std::move(command.run)] {
            if (run)
                run();
            if (afterRun_)
                afterRun_();
        });
        if (command.update)
            updates_.append([a, update = std::move(command.update)] { update(a); });
        actions_ << a;
        return a;
    }

    void Add(std::initializer_list<TCommand> commands)
    {
        for (const TCommand& c : commands)
            Add(c);
    }

    // A further state update that runs with the actions' own.
    void AddUpdate(std::function<void()> update) { updates_.append(std::move(update)); }

    // The command of that name (case does not matter), nullptr when none.
    QAction* Find(const QString& name) const
    {
        for (QAction* a : actions_)
            if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
                return a;
        return nullptr;
    }

    const QList<QAction*>& Actions() const { return actions_; }

    void Update() const
    {
        for (const auto& u : updates_)
            u();
    }

private:
    QObject* owner_;
    std::function<void()> afterRun_;
    QList<QAction*> actions_;
    QList<std::function<void()>> updates_;
};
