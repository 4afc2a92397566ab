#pragma once
// A settings form as ov shows it (the real form, with the program's preview
// and actions): the values in `chosen` are set first; while it is open
// `whileOpen` runs, then the dialog is cancelled. Every other prompt, and
// the form itself while no `whileOpen` is set, is answered by the script.

#include "dynforms/dynframe.h"
#include "dynforms/promptform.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"
#include "support/prompts/scriptedprompts.h"

#include <QApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class OpenFormPrompts : public ov::ScriptedPromptService {
public:
    explicit OpenFormPrompts(QString formId) : formId_(std::move(formId)) {}

    QList<QPair<QString, QString>> chosen;
    std::function<void(TdynamicFrame& form)> whileOpen;
    int shown = 0;

    bool promptForm(ov::FormPromptRequest& request) override
    {
        if (request.formId != formId_ || !whileOpen)
            return ov::ScriptedPromptService::promptForm(request);
        for (const auto& v : chosen) {
            bool found = false;
            for (auto& have : request.values)
                if (have.first == v.first) {
                    have.second = v.second;
                    found = true;
                }
            if (!found)
                request.values.append(v);
        }
        QTimer::singleShot(0, [this] {
            auto* dialog = qobject_cast<TDynamicPromptForm*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->fdynform)
                return;
            ++shown;
            QApplication::processEvents();
            whileOpen(*dialog->fdynform);
            dialog->reject();
        });
        return RunFormPrompt(ProgramState(), request);
    }

private:
    QString formId_;
};
