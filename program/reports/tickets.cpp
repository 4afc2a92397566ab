/*
 * Runs the ticketing window: find guests, tick them in a tree, print their tickets and log the
 * run. A search puts its text into the SELTICKETS field, and printing takes the chosen guests back
 * from the tree. The data set of FTicketReport is the shared state: settings pass through it
 * between the user's settings file, the settings prompt and the print run, and printKeys puts the
 * guest keys there before it prints. Guests are marked as printed only after their print job has
 * succeeded. The actions are polled by a timer, so their enabled state follows the tree.
 */
#include "reports/tickets.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "dynforms/formfield.h"
#include "event/eventdata.h"
#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "guestui/ticketseltree.h"
#include "reports/pgxview.h"
#include "reports/reportdocument.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPrinter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kLogPrefix = QStringLiteral("TICKETING");
const QString kSection = QStringLiteral("Ticketing Settings");

// The member boolean decides whether a setting is read and written as a flag or as text; def
// applies to flags only.
struct TTicketSetting {
    const char* field;
    const char* key;
    bool boolean;
    bool def;
};

// The ticketing settings: report data field, key in the user's settings,
// kind and default.
const TTicketSetting kSettings[] = {
    {"TCK_AUTOSELECT_ESCORT", "AutoSelectEscort", true, true},
    {"TCK_AUTOSELECT_GROUP", "AutoSelectGroup", true, true},
    {"TCK_MULTIPLE_PRINTJOBS", "MultiplePrintJobs", true, false},
    {"TCK_SHOWPRINTDIALOG", "ShowPrintDialog", true, false},
    {"TCK_SHOWPRINTCONFIRMATION", "ShowPrintConfirmation", true, true},
    {"TCK_SHOWCOMMENTPROMPT", "ShowCommentPrompt", true, true},
    {"RPT_CARDLAYOUT_SEL", "TicketCardLayout", false, false},
    {"CARD_PRINTERORIENT", "TicketPrintOrient", false, false},
};

QString Bool(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// For the prefix "TICKETING" and the event file "Ball.ove" the name is TICKETING_Ball.log, so the
// log goes by the event's file name. An event without a file name uses the localized default name.
// An empty prefix gives an empty path, which AppendLogLine takes as nothing to log and reports as
// success.
QString TicketLogFileName(TProgramState& state, const QString& prefix)
{
    if (prefix.isEmpty())
        return QString();
    QString eventFile = state.SystemData()->GetField(QStringLiteral("SYS_EVENTFILENAME"));
    if (eventFile.isEmpty())
        eventFile = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NEW_EVENT_FILENAME"),
                                  QStringLiteral("NewEvent.ove"));
    return LogFilePath(prefix + QLatin1Char('_') + QFileInfo(eventFile).completeBaseName() + QStringLiteral(".log"));
}

bool AppendLogLine(TProgramState& state, const QString& prefix, const QString& text)
{
    const QString path = TicketLogFileName(state, prefix);
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString line = locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
        locale.toString(now.time(), QLocale::LongFormat) + QStringLiteral(" - ") + text + QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    const bool written = f.write(bytes) == bytes.size();
    // write() may only fill a buffer; closing flushes it, so the error state is read after that.
    f.close();
    return written && f.error() == QFileDevice::NoError;
}

// ---------------------------------------------------------------------------

TOVTicketForm::TOVTicketForm(TProgramState& state, TOVMainForm* mainForm, QWidget* parent)
    : TDockableForm(parent), FState(state), FMainForm(mainForm), FSearchData(std::make_unique<TGenericDataSet>())
{
    FCaptionID = QStringLiteral("TICKETING");
    setObjectName(QStringLiteral("TicketForm"));
    // The actions have to exist before CustomActions receives them below.
    createActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    fdynform = new TdynamicFrame(&FState, this);
    fdynform->SetMainWindow([this] { return FMainForm; });
    fdynform->CustomActions = FCommands.Actions();
    if (TOVMainForm* mf = FMainForm)
        for (const char* name : {"TICKETING_CONFIG", "TICKETING_EXIT_ACTION", "PRINT_CONFIG"})
            if (QAction* a = mf->FindAction(QString::fromLatin1(name)))
                fdynform->ExternalCustomActions << a;
    layout->addWidget(fdynform);
    // The order counts: LoadTicketingSettings needs the report for its data set and the built form
    // for the ticket tree that takes the two auto-select flags.
    buildForm();

    FTicketReport = std::make_unique<TOV_Report>(TemplatesFolderPath(QStringLiteral("process_tickets.xml")),
                                                 QStringLiteral("Ticket Report"));
    LoadTicketingSettings();
    // The buttons follow the ticks while the window shows.
    auto* idle = new QTimer(this);
    // Five checks a second, skipped while the window is hidden.
    idle->setInterval(200);
    connect(idle, &QTimer::timeout, this, [this] {
        if (isVisible())
            UpdateActions();
    });
    idle->start();
}

TOVTicketForm::~TOVTicketForm() = default;

// Also called by UpdateFormUIL to rebuild an existing form. The data set is detached while the
// form is loaded and built, and attached again once the new fields are there.
void TOVTicketForm::buildForm()
{
    fdynform->SetDataSet(nullptr);
    fdynform->LoadForm2(FCaptionID);
    fdynform->BuildForm();
    fdynform->FitSize();
    fdynform->SetDataSet(FSearchData.get());
    const QSize size = fdynform->MaxSize().expandedTo(fdynform->size());
    fdynform->resize(size);
    setMinimumSize(size + QSize(4, 4));
    fdynform->ApplyAnchors();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
}

void TOVTicketForm::createActions()
{
    // Two different conditions: ticketsChosen asks for guests chosen for a ticket, rowsSelected
    // for rows selected in the tree, which CheckSelected then works on.
    auto ticketsChosen = EnabledWhen([this] { return PRINT_TICKETSELUpdate(); });
    auto rowsSelected = EnabledWhen([this] { return TicketTree() && TicketTree()->SelCount() > 0; });
    // The handlers ask for the tree at each call instead of keeping a pointer, because rebuilding
    // the form may replace it. Both find actions run the same search, which reads group and name
    // together.
    FCommands.Add({{QStringLiteral("FIND_GUEST"), [this] { FIND_GUESTExecute(); }},
                   {QStringLiteral("FIND_GROUP"), [this] { FIND_GUESTExecute(); }},
                   {QStringLiteral("PRINT_TICKETSEL"), [this] { PRINT_TICKETSELExecute(); }, ticketsChosen},
                   {QStringLiteral("PROMPT_TICKETCOMMENT"), [this] { PROMPT_TICKETCOMMENTExecute(); }, ticketsChosen},
                   {QStringLiteral("PROMPT_TICKETINFO"), [this] { PROMPT_TICKETINFOExecute(); }, ticketsChosen},
                   {QStringLiteral("CHECKSELECTED"),
                    [this] {
                        if (TTicketSelFrame* t = TicketTree())
                            t->CheckSelected(true);
                    },
                    rowsSelected},
                   {QStringLiteral("UNCHECKSELECTED"),
                    [this] {
                        if (TTicketSelFrame* t = TicketTree())
                            t->CheckSelected(false);
                    },
                    rowsSelected},
                   {QStringLiteral("SELECT_ALL_UNPRINTED"), [this] {
                        if (TTicketSelFrame* t = TicketTree())
                            t->SelectAllUnprinted();
                    }}});
    translateActions();
}

// The captions keep their access keys.
void TOVTicketForm::translateActions()
{
    for (QAction* a : FCommands.Actions())
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->objectName()));
}

QAction* TOVTicketForm::Action(const QString& name) const { return FCommands.Find(name); }

void TOVTicketForm::UpdateActions()
{
    FCommands.Update();
    fdynform->UpdateActions();
}

// Null while the form has no SELTICKETS field of the expected kind, so callers have to check the
// result before using it.
TTicketSelFrame* TOVTicketForm::TicketTree() const
{
    TFormField* f = fdynform ? fdynform->GetField(QStringLiteral("SELTICKETS")) : nullptr;
    auto* field = dynamic_cast<TFormField_TicketSel*>(f);
    return field ? dynamic_cast<TTicketSelFrame*>(field->FControl) : nullptr;
}

TGenericDataSet* TOVTicketForm::ReportData() const { return FTicketReport ? FTicketReport->FReportData() : nullptr; }

bool TOVTicketForm::EAutoSelectEscort() const
{
    // Without a tree the answer is true, the same as the setting's default.
    TTicketSelFrame* t = TicketTree();
    return t ? t->AutoSelectEscort() : true;
}

void TOVTicketForm::SetEAutoSelectEscort(bool on)
{
    if (TTicketSelFrame* t = TicketTree())
        t->SetAutoSelectEscort(on);
}

bool TOVTicketForm::EAutoSelectGroup() const
{
    TTicketSelFrame* t = TicketTree();
    return t ? t->AutoSelectGroup() : true;
}

void TOVTicketForm::SetEAutoSelectGroup(bool on)
{
    if (TTicketSelFrame* t = TicketTree())
        t->SetAutoSelectGroup(on);
}

// ---- Settings -------------------------------------------------------------------------------------

void TOVTicketForm::LoadTicketingSettings()
{
    // Precedence for each setting: the user's file, then the value already in the report data,
    // then, for flags, the default in kSettings. A missing settings file is no error.
    TGenericDataSet* data = ReportData();
    TUTF8IniFile* ini = UserSettingsFile();
    for (const TTicketSetting& s : kSettings) {
        const QString field = QString::fromLatin1(s.field);
        const QString key = QString::fromLatin1(s.key);
        if (s.boolean) {
            bool value = StrToBoolDefault(data->GetField(field), s.def);
            if (ini)
                value = ini->ReadBool(kSection, key, value);
            data->SetField(field, Bool(value));
        } else {
            QString value = data->GetField(field);
            if (ini)
                value = ini->ReadString(kSection, key, value);
            data->SetField(field, value);
        }
    }
    // The tree holds its own copies of these two flags, so they are handed over after loading.
    SetEAutoSelectEscort(StrToBoolDefault(data->GetField(QStringLiteral("TCK_AUTOSELECT_ESCORT")), true));
    SetEAutoSelectGroup(StrToBoolDefault(data->GetField(QStringLiteral("TCK_AUTOSELECT_GROUP")), true));
}

void TOVTicketForm::SaveTicketingSettings()
{
    TGenericDataSet* data = ReportData();
    TUTF8IniFile* ini = UserSettingsFile();
    if (!ini)
        return;
    for (const TTicketSetting& s : kSettings) {
        const QString field = QString::fromLatin1(s.field);
        const QString key = QString::fromLatin1(s.key);
        if (s.boolean)
            ini->WriteBool(kSection, key, StrToBoolDefault(data->GetField(field), false));
        else
            ini->WriteString(kSection, key, data->GetField(field));
    }
}

bool TOVTicketForm::ShowTicketConfig()
{
    TGenericDataSet* data = ReportData();
    ov::FormPromptRequest request;
    request.formId = QStringLiteral("TCK_CONFIG");
    request.extraActions = ConfigActions;
    request.renderProc = ConfigRenderProc;
    // The prompt works on a copy of the whole data set, so that cancelling leaves the settings
    // untouched.
    for (int i = 0; i < data->Count(); ++i)
        request.values.append({data->NameAt(i), data->ValueAt(i)});
    // No orientation chosen prints as the card format says: shown so.
    if (data->GetField(QStringLiteral("CARD_PRINTERORIENT")).isEmpty())
        request.values.append({QStringLiteral("CARD_PRINTERORIENT"), QStringLiteral("DOCUMENT")});
    // Kept in a member because PRINT_TICKETSELExecute opens the settings through an action, which
    // returns nothing, and reads the answer here.
    FSettingsAccepted = ov::Prompts().promptForm(request);
    if (!FSettingsAccepted)
        return false;
    // Written back in order, so the last entry for a name wins.
    for (const auto& v : request.values)
        data->SetField(v.first, v.second);
    SetEAutoSelectGroup(StrToBoolDefault(data->GetField(QStringLiteral("TCK_AUTOSELECT_GROUP")), false));
    SetEAutoSelectEscort(StrToBoolDefault(data->GetField(QStringLiteral("TCK_AUTOSELECT_ESCORT")), false));
    MarkEventModified(OpenEvent());
    SaveTicketingSettings();
    return true;
}

int TOVTicketForm::GetNextTicketNumber()
{
    TEventDataset* ev = FState.EventData();
    // 0 also stands for a guest without a number, so without an event the guest stays unnumbered.
    return ev ? ev->GetNextTicketNumber() : 0;
}

// ---- Finding --------------------------------------------------------------------------------------

void TOVTicketForm::FIND_GUESTExecute()
{
    TGenericDataSet* values = fdynform->LocalFormData();
    if (!values)
        return;
    // Packs both search fields into one text, group first: group "A" and name "Mo" give "A|Mo",
    // two empty fields give "|".
    const QString selection = values->GetField(QStringLiteral("GROUP")) + QLatin1Char('|') +
        values->GetField(QStringLiteral("NAME"));
    values->SetField(QStringLiteral("SELTICKETS"), selection);
    fdynform->UpdateField(QStringLiteral("SELTICKETS"), true);
}

void TOVTicketForm::showEvent(QShowEvent* e)
{
    TDockableForm::showEvent(e);
    // The search comes before fitColumns, which measures the rows now shown.
    FIND_GUESTExecute();
    fitColumns();
    UpdateActions();
}

void TOVTicketForm::fitColumns()
{
    TTicketSelFrame* t = TicketTree();
    QTreeView* view = t ? t->Tree() : nullptr;
    if (!view)
        return;
    // Names are read at the entrance: their column fits the longest name
    // shown (within reason); the narrow number columns fit their captions.
    constexpr int kMaxWidth = 420;
    QHeaderView* header = view->header();
    for (int c = 0; c < std::min(3, header->count()); ++c) {
        // With a content hint of 500 and a caption hint of 80 the width is 420; with 60 and 80 it
        // is 80. The cast is needed because QTreeView declares sizeHintForColumn protected, while
        // the base class has it public.
        const int wanted = std::min(
            kMaxWidth,
            std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c), header->sectionSizeHint(c)));
        // Columns are only widened, so one the user has made wider stays.
        if (header->sectionSize(c) < wanted)
            header->resizeSection(c, wanted);
    }
}

// ---- Printing -------------------------------------------------------------------------------------

bool TOVTicketForm::PRINT_TICKETSELUpdate() const
{
    TTicketSelFrame* t = TicketTree();
    return t && t->TicketSelCount() > 0;
}

void TOVTicketForm::log(const QString& key, const char* defaultText, std::initializer_list<ov::FormatArg> args)
{
    QString text = LocalizedTextFmt(QStringLiteral("LOG_MESSAGES"), key, QString::fromLatin1(defaultText), args);
    // Message texts write a line break as backslash and n; a log entry may therefore span lines.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // The line is tried even after a failure; FLogFailed only keeps the warning from being
    // repeated.
    if (AppendLogLine(FState, kLogPrefix, text) || FLogFailed)
        return;
    // Said once a run: the jobs go on, the log misses them.
    FLogFailed = true;
    ShowWarningMessage(QStringLiteral("TICKET_LOG_FAILED"), {TicketLogFileName(FState, kLogPrefix)});
}

// Prints one job for the guests named in keys, a comma-separated list of GUESTID values. False
// means the job was cancelled in the dialog, without a message, or failed, with one.
bool TOVTicketForm::printKeys(const QString& keys, bool showDialog, int orientation)
{
    TGenericDataSet* data = ReportData();
    data->SetField(QStringLiteral("RPTSEL_TICKETSEL"), keys);
    // Without a current printer the form makes its own once and keeps it, so that a choice made in
    // the dialog holds for the jobs that follow.
    QPrinter* printer = CurrentPrinter;
    if (!printer) {
        if (!FOwnPrinter)
            FOwnPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = FOwnPrinter.get();
    }
    if (showDialog) {
        ov::PrintDialogRequest request;
        request.printer = printer;
        if (!ov::Prompts().choosePrinter(request))
            return false;
    }
    QString error;
    bool printed = false;
    try {
        // Building the document is inside the try as well, so an EOvError from there is reported
        // like one from printing.
        TOV_Document document(&FState, FTicketReport.get(), FTicketReport->TemplateName());
        printer->setDocName(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
        printed = OutputReportToPrinter(document, *printer, orientation, &error);
        if (!printed && error.isEmpty())
            error = document.Errors().join(u'\n');
    } catch (const EOvError& e) {
        error = e.message();
    }
    if (!printed)
        ShowErrorMessage(QStringLiteral("TICKET_PRINT_FAILED"), {error});
    return printed;
}

void TOVTicketForm::ticketPrinted(TOV_Guest* guest, const QString& printer)
{
    guest->TicketPrinted();
    MarkEventModified(OpenEvent());
    log(QStringLiteral("TICKET_PRINTED"), "Print Request for Ticket '%s' (%s) was sent to printer %s.",
        {guest->GetFieldValue(QStringLiteral("NAME2")), guest->GetFieldValue(QStringLiteral("TICKET_ID")), printer});
}

void TOVTicketForm::PRINT_TICKETSELExecute()
{
    TTicketSelFrame* tree = TicketTree();
    TGenericDataSet* data = ReportData();
    if (!tree || !data)
        return;
    if (data->GetField(QStringLiteral("RPT_CARDLAYOUT_SEL")).trimmed().isEmpty()) {
        // No card layout yet: the settings first. Without one chosen and
        // confirmed nothing is printed.
        QAction* config = FMainForm ? FMainForm->FindAction(QStringLiteral("TICKETING_CONFIG")) : nullptr;
        if (!config || !config->isEnabled())
            return;
        // Cleared first, so that an acceptance from an earlier prompt doesn't count. trigger() has
        // to return after the prompt is closed for the test below to see the answer.
        FSettingsAccepted = false;
        config->trigger();
        if (!FSettingsAccepted || data->GetField(QStringLiteral("RPT_CARDLAYOUT_SEL")).trimmed().isEmpty())
            return;
    }
    const bool multiple = StrToBoolDefault(data->GetField(QStringLiteral("TCK_MULTIPLE_PRINTJOBS")), false);
    bool showDialog = StrToBoolDefault(data->GetField(QStringLiteral("TCK_SHOWPRINTDIALOG")), false);
    const bool comment = StrToBoolDefault(data->GetField(QStringLiteral("TCK_SHOWCOMMENTPROMPT")), true);
    const QString orient = data->GetField(QStringLiteral("CARD_PRINTERORIENT"));
    // 2 is passed on when the setting names neither orientation, DOCUMENT for example.
    int orientation = 2;
    if (orient.compare(QLatin1String("PORTRAIT"), Qt::CaseInsensitive) == 0)
        orientation = 0;
    else if (orient.compare(QLatin1String("LANDSCAPE"), Qt::CaseInsensitive) == 0)
        orientation = 1;

    const QList<TOV_Guest*> guests = tree->GetTicketGuests();
    const int count = static_cast<int>(guests.size());
    if (count > 0) {
        // Shows the user just the tickets the question is about; on Cancel the tree is updated
        // again, and nothing has been numbered or logged yet.
        tree->ShowOnlyTicketGuests();
        const QString question = count == 1 ? QStringLiteral("TICKETS_PRINTING_SINGLE")
                                            : QStringLiteral("TICKETS_PRINTING_MULTI");
        if (AskOkCancel(question, {count}) != ov::mrOk) {
            tree->UpdateSelection();
            return;
        }
        FLogFailed = false;
        log(QStringLiteral("TICKET_PRINTING_START"), "Ticket Print Job started (%d Tickets)", {count});
        // Only a guest with number 0 gets a new one, so a reprint keeps its number. Numbers are
        // given before printing, and stay with the guest even if the job fails.
        auto numbered = [this](TOV_Guest* g) {
            if (g->TicketNumber() == 0)
                g->SetTicketNumber(GetNextTicketNumber());
        };
        // Asked after printKeys, which may have created FOwnPrinter or let the user change the
        // printer.
        auto printerName = [this] {
            QPrinter* p = CurrentPrinter ? CurrentPrinter : FOwnPrinter.get();
            return p ? p->printerName() : QString();
        };
        if (!multiple) {
            if (comment)
                PromptTicketComment(guests);
            ShowTicketInfos(guests);
            // One job for all: the keys are joined, as in "12,15,18", and the guests are marked
            // together or, if the job fails, not at all.
            QStringList keys;
            for (TOV_Guest* g : guests) {
                keys << g->GetFieldValue(QStringLiteral("GUESTID"));
                numbered(g);
            }
            if (printKeys(keys.join(u','), showDialog, orientation)) {
                const QString name = printerName();
                for (TOV_Guest* g : guests)
                    ticketPrinted(g, name);
                log(QStringLiteral("TICKET_PRINTING_FINISH"),
                    "Ticket Print Job finished. %d tickets have been printed.", {count});
            } else {
                log(QStringLiteral("TICKET_PRINTING_CANCELLED"),
                    "Ticket Print Job cancelled. %d tickets have been printed.", {0});
            }
        } else {
            // One job per guest, each marked as soon as it is done, so that a failure leaves the
            // earlier ones recorded.
            bool stopped = false;
            for (int i = 0; i < count; ++i) {
                TOV_Guest* g = guests[i];
                numbered(g);
                if (!printKeys(g->GetFieldValue(QStringLiteral("GUESTID")), showDialog, 2)) {
                    // Here i equals the number of tickets already done: a failure at the third
                    // guest, i = 2, logs 2.
                    log(QStringLiteral("TICKET_PRINTING_CANCELLED"),
                        "Ticket Print Job cancelled. %d tickets have been printed.", {i});
                    stopped = true;
                    break;
                }
                ticketPrinted(g, printerName());
                // The dialog is for the first job; the others go to the printer chosen there.
                showDialog = false;
            }
            if (!stopped)
                log(QStringLiteral("TICKET_PRINTING_FINISH"),
                    "Ticket Print Job finished. %d tickets have been printed.", {count});
        }
    }
    // Also reached after a failed or stopped run, so the tree shows how far it got.
    tree->UncheckAllPrinted();
    tree->UpdateSelection();
    UpdateActions();
}

// ---- Comments and information ------------------------------------------------------------------------

void TOVTicketForm::PromptTicketComment(const QList<TOV_Guest*>& guests)
{
    QString value;
    // Cancelling and a text of blanks both leave the comments alone.
    if (!ShowQueryDialog(QStringLiteral("TICKET_COMMENT"), value) || value.trimmed().isEmpty())
        return;
    for (TOV_Guest* g : guests) {
        QString comment = g->GuestData()->GetField(QStringLiteral("TICKET_COMMENT"));
        // Trailing blanks and line breaks go first, so that the new text starts on the next line:
        // "VIP " plus "paid" gives "VIP" and "paid" on two lines. A first comment gets no leading
        // break.
        while (!comment.isEmpty() && comment.back().isSpace())
            comment.chop(1);
        if (!comment.isEmpty())
            comment += QLatin1Char('\n');
        g->GuestData()->SetField(QStringLiteral("TICKET_COMMENT"), comment + value);
    }
    MarkEventModified(OpenEvent());
}

void TOVTicketForm::ShowTicketInfos(const QList<TOV_Guest*>& guests)
{
    for (TOV_Guest* g : guests) {
        const QString info = g->GuestData()->GetField(QStringLiteral("PERINF"));
        if (!info.isEmpty())
            ShowInfoMessage(QStringLiteral("TICKET_INFO"), {g->GetFieldValue(QStringLiteral("NAME")), info});
    }
}

void TOVTicketForm::PROMPT_TICKETCOMMENTExecute()
{
    if (TTicketSelFrame* t = TicketTree()) {
        PromptTicketComment(t->GetTicketGuests());
        // The comments were written to the guests directly, so the tree is asked to repaint.
        t->Tree()->viewport()->update();
    }
}

void TOVTicketForm::PROMPT_TICKETINFOExecute()
{
    if (TTicketSelFrame* t = TicketTree())
        ShowTicketInfos(t->GetTicketGuests());
}

void TOVTicketForm::UpdateFormUIL()
{
    // buildForm may replace the tree along with its flags, so they are read before and set again
    // after it. The rebuilt form needs a fresh search, hence FIND_GUESTExecute and, once rows are
    // there, fitColumns.
    const bool escort = EAutoSelectEscort();
    const bool group = EAutoSelectGroup();
    translateActions();
    buildForm();
    SetEAutoSelectEscort(escort);
    SetEAutoSelectGroup(group);
    FIND_GUESTExecute();
    fitColumns();
    UpdateActions();
}
