#pragma once
// The card format dialog (form "CARDFORMAT"): picks the card format of the
// layout being designed, changes its values, saves changed values as a new
// user-defined format and removes user-defined formats. Its data is a copy
// of a format's values; the caller takes the format named in
// CARD_FORMAT_NAME and the edited values on OK.

#include "controls/commandtable.h"
#include "dynforms/promptform.h"

#include <QAction>

#include <functional>
#include <memory>

class TCardStore;
class TOV_CardFormat;

// The validate action of a name prompt: enabled while the trimmed name
// (QUERYRESULT1 of the prompt's data) is not empty; executing it disables it
// and tells the user (message `takenKey`) when the name is taken.
class TCardNameValidateAction : public QAction {
    Q_OBJECT
public:
    TCardNameValidateAction(std::function<bool(const QString&)> taken, QString takenKey, QObject* parent = nullptr);
    Q_INVOKABLE void Update();
    void Execute();

private:
    QString Name() const;
    std::function<bool(const QString&)> FTaken;
    QString FTakenKey;
};

// Asks for a new name with the query prompt `formId`, proposing `proposal`,
// again while the name given is taken; the trimmed name, or empty when the
// user cancelled.
QString AskNewCardName(const QString& formId, const QString& proposal, const QString& second, QAction* validate,
                       const std::function<bool(const QString&)>& taken, const QString& takenKey,
                       QString* secondOut = nullptr);
// The first free name: `base`, else base + " #1", " #2", ...
QString FreeCardFormatName(const TCardStore& store, const QString& base);

class TCardForm1 : public TDynamicPromptForm {
    Q_OBJECT
public:
    TCardForm1(TProgramState* state, TCardStore& store, QWidget* parent = nullptr);
    ~TCardForm1() override;

    QList<QAction*> DialogActions() override;

    // The format whose values the dialog shows.
    const QString& CurrentCardFormat() const { return FCurrentCardFormat; }
    // A field other than CARD_FORMAT_NAME differs from the loaded values.
    bool Changed() const;
    // Called after formats were removed (the designer's format box).
    std::function<void()> OnFormatsChanged;

    void LOAD_CARDFORMATExecute();
    void CARDFORMAT_APPLYExecute();
    void CARDFORMAT_SAVEASExecute();
    void CARDFORMAT_REMOVEExecute();
    void CARDFORMAT_REMOVEUpdate();
    // Saves the values as a new format proposing `proposal`; nullptr when
    // cancelled.
    TOV_CardFormat* SaveAs(const QString& proposal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BindTo(TOV_CardFormat* format);
    void ShowName(const QString& name);
    void RepaintPreview();
    void WriteUserCards();

    TCardStore& FStore;
    QString FCurrentCardFormat;
    std::unique_ptr<TGenericDataSet> FOrigDataset;
    std::unique_ptr<TGenericDataSet> FBound; // the values the frame is bound to
    QAction* LOAD_CARDFORMAT;
    QAction* CARDFORMAT_APPLY;
    QAction* CARDFORMAT_SAVEAS;
    QAction* CARDFORMAT_REMOVE;
    QAction* CLOSE_CANCEL;
    QAction* CARDFORMAT_PREVIEW;
    TCardNameValidateAction* NEWCARDNAME_VALIDATE;
    bool FStarted = false;
    // The commands the form's buttons and fields run.
    TCommandTable FCommands{this, {}};
};

// Writes the user's cards file; a failure is shown to the user. False then.
bool SaveUserCardsOrTell(const TCardStore& store);
