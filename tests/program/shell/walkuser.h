#pragma once
// The user of the command walk: answers what a command asks as a user
// does, for the commands whose work is behind the question. Forms are the
// real ones, shown (never run in a loop of their own), filled in and
// confirmed through their OK; printing always goes to a PDF file in the
// test's folder, never to a queue. What nobody prepared an answer for is
// answered as the scripted service does: a message with its default
// button, anything else cancelled.

#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "dynforms/promptform.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"
#include "support/prompts/scriptedprompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QString>
#include <QTest>

#include <deque>
#include <functional>

namespace commandwalk {

// Presses the button field `id` of a shown form as a user clicks it (the
// form's own action when it shows no such button).
inline void PressFormButton(TDynamicPromptForm& form, const QString& id)
{
    form.OK_BUTTONUpdate();
    TFormField* field = form.fdynform->GetField(id);
    auto* button = field ? qobject_cast<QAbstractButton*>(field->GetWinControl()) : nullptr;
    if (button && button->isVisible() && button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
    else if (id == QLatin1String("OK_BUTTON"))
        form.OK_BUTTON->trigger();
    else if (id == QLatin1String("CANCEL_BUTTON"))
        form.CANCEL_BUTTON->trigger();
    QApplication::processEvents();
}

class TWalkUser : public ov::ScriptedPromptService {
public:
    // What the user does in a form while it is shown; true presses OK
    // (which the form may refuse), false Cancel.
    using TFormAnswer = std::function<bool(TDynamicPromptForm& form)>;

    // The next form prompt of that id is answered by `answer`.
    void answerForm(const QString& formId, TFormAnswer answer) { forms_.push_back({formId, std::move(answer)}); }
    // A print dialog confirmed writes into `pdfFile`.
    void printTo(const QString& pdfFile)
    {
        pdfFile_ = pdfFile;
        queuePrint(true);
    }
    QString pdfFile() const { return pdfFile_; }
    // The next file chooser is answered with the file `answer` names for
    // its request ("" cancels).
    using TFileAnswer = std::function<QString(const ov::FileChooserRequest& request)>;
    void answerFile(TFileAnswer answer) { files_.push_back(std::move(answer)); }
    // The files chosen so far.
    const QStringList& chosenFiles() const { return chosen_; }

    std::optional<QStringList> chooseFiles(const ov::FileChooserRequest& request) override
    {
        if (!files_.empty()) {
            const QString file = files_.front()(request);
            files_.pop_front();
            queueFiles(file.isEmpty() ? std::nullopt : std::optional<QStringList>(QStringList{file}));
            if (!file.isEmpty())
                chosen_ << file;
        }
        return ov::ScriptedPromptService::chooseFiles(request);
    }

    bool promptForm(ov::FormPromptRequest& request) override
    {
        for (auto it = forms_.begin(); it != forms_.end(); ++it) {
            if (it->first != request.formId)
                continue;
            const TFormAnswer answer = it->second;
            forms_.erase(it);
            ov::ScriptedPromptService::queueForm(false);
            ov::ScriptedPromptService::promptForm(request); // recorded
            return runForm(request, answer);
        }
        return ov::ScriptedPromptService::promptForm(request);
    }

    bool choosePrinter(ov::PrintDialogRequest& request) override
    {
        if (!ov::ScriptedPromptService::choosePrinter(request))
            return false;
        // The print dialog's PDF printer, writing into the file chosen.
        request.printer->setOutputFormat(QPrinter::PdfFormat);
        request.printer->setOutputFileName(pdfFile_);
        return !pdfFile_.isEmpty();
    }

private:
    static bool runForm(ov::FormPromptRequest& request, const TFormAnswer& answer)
    {
        TDynamicPromptForm dialog(ProgramState());
        TGenericDataSet values;
        PrepareFormPrompt(dialog, values, request);
        if (dialog.fdynform->BuildEnded())
            return false;
        dialog.show();
        QApplication::processEvents();
        if (answer(dialog) && dialog.result() != QDialog::Accepted)
            PressFormButton(dialog, QStringLiteral("OK_BUTTON"));
        if (dialog.result() != QDialog::Accepted)
            dialog.reject();
        FinishFormPrompt(dialog, request);
        return dialog.result() == QDialog::Accepted;
    }

    std::deque<std::pair<QString, TFormAnswer>> forms_;
    std::deque<TFileAnswer> files_;
    QStringList chosen_;
    QString pdfFile_;
};

} // namespace commandwalk
