#pragma once
// The prompt and chooser service: every modal message, question, prompt
// dialog and file or folder chooser of the program goes through the one
// installed PromptService.
//
// The program runs on QtPromptService (real dialogs). Tests install a
// scripted service (tests/support/prompts/scriptedprompts.h) that answers
// from queues, so no test ever waits for a dialog.
//
// The texts in a request are final (already looked up in the language
// files); the service only shows them.

#include "platform/colour.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <tuple>

class QAction;
class QDialog;
class QObject;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

namespace ov {

// Kinds of message dialogs, in the order of the message dialog's table.
enum class MessageKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// Buttons of a message dialog: a bit set. The bit number of a button is its
// position in this list (Yes 0, No 1, OK 2, ...); the default button is given
// as such a bit number.
enum MessageButton : unsigned {
    mbYes = 0x1,
    mbNo = 0x2,
    mbOK = 0x4,
    mbCancel = 0x8,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    mbAll = 0x80,
    mbNoToAll = 0x100,
    mbYesToAll = 0x200,
    mbHelp = 0x400,
    mbDoNotAskAgain = 0x800,   // check box, no button
    mbDoNotShowAgain = 0x1000, // check box, no button
};
inline constexpr int kMessageButtonCount = 11; // bits 0..10 are buttons

// Modal results of dialogs.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11,
};

// The internal name of button bit `bit` ("Yes", "No", "OK", ...,
// "DoNotAskAgain", "DoNotShowAgain") and its modal result.
QString MessageButtonName(int bit);
int MessageButtonResult(int bit);

struct MessageRequest {
    MessageKind kind = MessageKind::Custom;
    QString caption;
    QString text;
    unsigned buttons = mbOK;
    int defaultButton = 2; // bit number
    int helpContext = 0;
    QStringList buttonCaptions; // by bit number 0..10; a missing entry shows the button's name
    QString checkBoxCaption;    // for mbDoNotAskAgain / mbDoNotShowAgain
    TColor background = clDefault;
};

// The button pressed and the state of the check box. The check box is not
// folded into the result here; the message dialog routines do that.
struct MessageAnswer {
    int result = mrCancel;
    bool checked = false;
};

struct TextPromptRequest {
    QString caption;
    QString label;
    QString value;
    bool secret = false; // a password: the text typed is not shown
};

// The paint routine of a render area of a form: draws into `rect` with
// `painter`; `area` is the render area, through which the routine reaches
// the values being edited.
using RenderAreaPaint = std::function<void(QPainter& painter, const QRect& rect, QWidget* area)>;
// Supplies the paint routine of the render area with the given field id;
// an empty routine when the host draws nothing there.
using RenderProcSupplier = std::function<RenderAreaPaint(const QString& renderId)>;

// A dialog built from a form definition over named values (a dynamic prompt).
struct FormPromptRequest {
    QString formId;
    QList<QPair<QString, QString>> values; // in: the values shown; out: the edited values
    QAction* validateAction = nullptr;     // must accept the values before OK closes
    QList<QAction*> extraActions;          // further actions the form may bind
    RenderProcSupplier renderProc;         // supplies the paint routines of render areas
};

struct FileChooserRequest {
    enum class Mode { Open, OpenMany, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString folder;        // start folder
    QString fileName;      // proposed name
    QString filter;        // Qt form: "Event files (*.ove);;All files (*)"
    QString defaultSuffix; // added to a saved name without extension
    bool confirmOverwrite = true;
};

// The print dialog: the printer to set up and the pages to offer. On OK the
// printer holds the choice and fromPage..toPage the pages chosen.
struct PrintDialogRequest {
    QPrinter* printer = nullptr;
    int minPage = 1, maxPage = 1;
    int fromPage = 1, toPage = 1;
    TColor background = clDefault;
};

// The system colour dialog: the colour shown first and the user's 16
// custom colours (in: shown; out: as the user left them, also when the
// dialog was cancelled).
struct ColorChooserRequest {
    QString caption;
    QColor color;
    QList<QRgb> customColors;
};

struct FolderChooserRequest {
    QString caption;
    QString startFolder;
    bool allowNewFolders = true;
};

class PromptService {
public:
    virtual ~PromptService();

    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // The edited text, or nothing when cancelled.
    virtual std::optional<QString> promptText(const TextPromptRequest& request) = 0;
    // True when confirmed; request.values then hold the edited values.
    virtual bool promptForm(FormPromptRequest& request) = 0;
    // The chosen files (one for Open and Save), or nothing when cancelled.
    virtual std::optional<QStringList> chooseFiles(const FileChooserRequest& request) = 0;
    // The chosen folder, or nothing when cancelled.
    virtual std::optional<QString> chooseFolder(const FolderChooserRequest& request) = 0;
    // True when the user confirmed the print dialog; answered as cancelled
    // by a service that shows none.
    virtual bool choosePrinter(PrintDialogRequest& request);
    // The chosen colour, or nothing when cancelled (by a service that shows
    // no dialog too).
    virtual std::optional<QColor> chooseColor(ColorChooserRequest& request);
    // A modal window of the program's own (the tip of the day, the about
    // box, the settings): its result (QDialog::Accepted or Rejected). A
    // service that shows no dialog answers Rejected without showing it.
    virtual int runDialog(QDialog& dialog);
};

// The installed service. Without an installed one: real dialogs when a widget
// application runs on a real display; otherwise (no application, or the
// offscreen platform of tests) every request is answered as if the user
// pressed the default button or cancelled, with a warning on the log, so
// nothing ever waits.
PromptService& Prompts();
// Installs `service` (not owned); nullptr goes back to the default. Gives the
// service installed before (nullptr: the default).
PromptService* InstallPromptService(PromptService* service);

// The program's main window (not owned; it may go away): the window that
// asks when no window of the program is active.
void SetPromptMainWindow(QWidget* window);
// The window a dialog stands over and gives the focus back to: the window
// that asked, that is the active window, else the main window; never another
// of the program's windows, which would come to the front when the dialog
// closes.
QWidget* PromptParent();

// The real dialogs.
class QtPromptService : public PromptService {
public:
    using FormRunner = std::function<bool(FormPromptRequest&)>;
    using PrintRunner = std::function<bool(PrintDialogRequest&)>;

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> promptText(const TextPromptRequest& request) override;
    bool promptForm(FormPromptRequest& request) override;
    std::optional<QStringList> chooseFiles(const FileChooserRequest& request) override;
    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override;
    bool choosePrinter(PrintDialogRequest& request) override;
    std::optional<QColor> chooseColor(ColorChooserRequest& request) override;
    int runDialog(QDialog& dialog) override;

    // The dynamic forms install the builder of form dialogs here; until one
    // is installed, form prompts are answered as cancelled.
    static void SetFormRunner(FormRunner runner);
    // The printing support installs the print dialog here (the platform
    // layer does not link it); until then printing is answered as cancelled.
    static void SetPrintRunner(PrintRunner runner);
};

} // namespace ov
