#pragma once
// The ticket window of the entrance of an event: search fields and the
// ticket selection tree (form "TICKETING"), the ticket report (template
// process_tickets.xml, printed as cards of the chosen card layout), the
// ticketing settings (kept per user in "Ticketing Settings") and the print
// run, which logs every job in the event's ticket log.

#include "controls/commandtable.h"
#include "controls/dockform.h"
#include "platform/checkedformat.h"
#include "platform/prompts.h"

#include <QList>
#include <QString>

#include <memory>

class QAction;
class QPrinter;
class TOVMainForm;
class TOV_Guest;
class TOV_Report;
class TTicketSelFrame;
class TdynamicFrame;
class TGenericDataSet;
class TProgramState;

// The log file of a prefix for the event open in `state`: PREFIX_EVENTNAME.log
// in the user's log folder; empty for an empty prefix.
QString TicketLogFileName(TProgramState& state, const QString& prefix);
// Appends "date time - text" to the prefix's log; false when the line could
// not be written (nothing is written for an empty prefix, which counts as
// written).
bool AppendLogLine(TProgramState& state, const QString& prefix, const QString& text);

class TOVTicketForm : public TDockableForm {
    Q_OBJECT
public:
    // The form sells tickets for the event open in `state`. The main
    // window's services give the form the main window's ticketing commands;
    // nullptr: none.
    TOVTicketForm(TProgramState& state, TOVMainForm* mainForm, QWidget* parent = nullptr);
    ~TOVTicketForm() override;

    // The printer silent print runs use (the program's current printer,
    // handed in by the window's maker); none: a printer of the window's own.
    QPrinter* CurrentPrinter = nullptr;

    TdynamicFrame* DynForm() const { return fdynform; }
    TTicketSelFrame* TicketTree() const;
    TOV_Report* TicketReport() const { return FTicketReport.get(); }
    TGenericDataSet* ReportData() const;
    bool EAutoSelectEscort() const;
    void SetEAutoSelectEscort(bool on);
    bool EAutoSelectGroup() const;
    void SetEAutoSelectGroup(bool on);

    void LoadTicketingSettings();
    void SaveTicketingSettings();
    int GetNextTicketNumber();
    // The settings dialog on the ticket report's data set; true on OK (the
    // settings are then saved). The actions and paint routines the dialog's
    // form may name come from the card windows.
    bool ShowTicketConfig();
    QList<QAction*> ConfigActions;
    ov::RenderProcSupplier ConfigRenderProc;

    void FIND_GUESTExecute();
    void PRINT_TICKETSELExecute();
    bool PRINT_TICKETSELUpdate() const;
    void PROMPT_TICKETCOMMENTExecute();
    void PROMPT_TICKETINFOExecute();
    void PromptTicketComment(const QList<TOV_Guest*>& guests);
    void ShowTicketInfos(const QList<TOV_Guest*>& guests);
    // The command of that name (case does not matter), nullptr when none.
    QAction* Action(const QString& name) const;
    void UpdateActions();

    void UpdateFormUIL() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildForm();
    // Widens the name, ticket number and print count columns to what they
    // show and their captions.
    void fitColumns();
    void createActions();
    void translateActions();
    // Prints the report for the keys; false when nothing was printed
    // (cancelled print dialog or a printer that did not take the job, the
    // latter said to the user).
    bool printKeys(const QString& keys, bool showDialog, int orientation);
    void log(const QString& key, const char* defaultText, std::initializer_list<ov::FormatArg> args);
    void ticketPrinted(TOV_Guest* guest, const QString& printer);

    TdynamicFrame* fdynform = nullptr;
    std::unique_ptr<TOV_Report> FTicketReport;
    TProgramState& FState;
    TOVMainForm* FMainForm;
    std::unique_ptr<TGenericDataSet> FSearchData;
    // The commands the form's buttons run.
    TCommandTable FCommands{this, {}};
    std::unique_ptr<QPrinter> FOwnPrinter;
    bool FLogFailed = false;
    bool FSettingsAccepted = false;
};
