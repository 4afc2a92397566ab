/*
 * Runs a dialog that asks for a table type and seat counts, builds the table and puts it into a
 * new room of the open event. InitValues fills a data set and binds it to the form; while the
 * dialog is open the user's input lives in the form's local data, and takeValues copies it back
 * before a build. The build commands go through placeTable, which gets a room window from
 * newRoomWindow and hands the table over in AddTableToRoomWindow. A failed build returns false and
 * leaves the dialog open.
 */
#include "roomview/tablewizard.h"

#include "controls/mainform.h"
#include "dynforms/dynframe.h"
#include "event/eventdata.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "platform/prompts.h"
#include "rooms/roomgroup.h"
#include "rooms/tablefactory.h"
#include "roomview/roomwindow.h"

#include <QAction>
#include <QTimer>

namespace {

// The values every showing starts with.
struct TWizardValue {
    const char* key;
    const char* value;
};
// The four counts must equal those of RECT_TABLE in kTypeDefaults, the type InitValues records in
// FDefaultsType. If they differed, applyTypeDefaults would take the start values for the user's
// own input and never replace them.
constexpr TWizardValue kInitialValues[] = {
    {"TABLETYPE", "RECT_TABLE"}, {"HORZ_SEATCOUNT", "10"}, {"VERT_SEATCOUNT", "2"},
    {"HORZ_TABLEWIDTH", "2"},    {"VERT_TABLEWIDTH", "2"},
};
// The seat counts each type's page starts with. An L-shaped table needs a
// left side longer than its right end by two seats at least, or its leg
// has no length and the table is a rectangle.
struct TTypeDefaults {
    const char* type;
    TWizardValue counts[4];
};
// The rectangle's VERT_SEATCOUNT of 2 would equal the table width of 2 and leave an L no leg; 6
// against 2 leaves a difference of 4.
constexpr TTypeDefaults kTypeDefaults[] = {
    {"RECT_TABLE",
     {{"HORZ_SEATCOUNT", "10"}, {"VERT_SEATCOUNT", "2"}, {"HORZ_TABLEWIDTH", "2"}, {"VERT_TABLEWIDTH", "2"}}},
    {"L_TABLE", {{"HORZ_SEATCOUNT", "6"}, {"VERT_SEATCOUNT", "6"}, {"HORZ_TABLEWIDTH", "2"}, {"VERT_TABLEWIDTH", "2"}}},
};

// The type's entry, found without regard to case; nullptr for a type that has none, which
// applyTypeDefaults takes as nothing to compare or fill in.
const TTypeDefaults* defaultsOf(const QString& type)
{
    for (const TTypeDefaults& d : kTypeDefaults)
        if (type.compare(QLatin1String(d.type), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

const char kTableStyle[] = "RCTABLE2";
// Where the new table's top-left corner stands in its room.
constexpr int kTablePos = 30;

// Reads the form's local data and not fdataset, which learns of the choice only through
// takeValues. An empty result covers a missing frame and missing data too, so the details command
// is disabled then.
QString tableTypeOf(TdynamicFrame* frame)
{
    TGenericDataSet* local = frame ? frame->LocalFormData() : nullptr;
    return local ? local->GetField(QStringLiteral("TABLETYPE"), QString()).trimmed() : QString();
}

} // namespace

TFormTableWizard::TFormTableWizard(TRoomWindows& windows, QWidget* parent)
    : QDialog(parent), fdataset(std::make_unique<TGenericDataSet>()), FWindows(windows)
{
    setObjectName(QStringLiteral("FormTableWizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("TABLE_WIZARD"), QStringLiteral("Table Wizard")));

    // The commands are registered before the frame exists. This works because the lambdas capture
    // `this` and read fdynform when they run, not now.
    FCommands.Add(
        {{QStringLiteral("TABLEWIZARD_SHOWDETAILS"),
          [this] {
              const QString type = tableTypeOf(fdynform);
              if (type.isEmpty())
                  return;
              // The counts are settled before the page appears. The page name comes from the type:
              // "L_TABLE" opens "L_TABLE_DATA", so a new type needs a page named that way.
              applyTypeDefaults(type);
              fdynform->ShowPage(type + QStringLiteral("_DATA"));
          },
          [this](QAction* a) { a->setEnabled(!tableTypeOf(fdynform).isEmpty()); }},
         {QStringLiteral("TABLEWIZARD_BACK"), [this] { fdynform->ShowPage(QStringLiteral("SELECT_TABLETYPE")); }},
         {QStringLiteral("TABLEWIZARD_MAKERECTTABLE"),
          [this] {
              if (MakeRectTable())
                  done(QDialog::Accepted);
          }},
         {QStringLiteral("TABLEWIZARD_MAKELTABLE"),
          [this] {
              if (MakeLTable())
                  done(QDialog::Accepted);
          }},
         {QStringLiteral("TABLEWIZARD_CANCEL"), [this] { done(QDialog::Rejected); }}});

    fdynform = new TdynamicFrame(&FWindows.State(), this);
    // Set before the form is loaded and built, since its buttons refer to these actions by name.
    fdynform->CustomActions = FCommands.Actions();
    fdynform->LoadForm2(QStringLiteral("TABLEWIZ"));
    fdynform->BuildForm();
    fdynform->FitSize();
    fdynform->move(0, 0);
}

TFormTableWizard::~TFormTableWizard() = default;

void TFormTableWizard::UpdateActions() { FCommands.Update(); }

void TFormTableWizard::applyTypeDefaults(const QString& type)
{
    TGenericDataSet* local = fdynform->LocalFormData();
    // When the type is the one shown before, both pointers are equal and nothing changes, so going
    // back and forth to the same page keeps the counts.
    const TTypeDefaults* from = defaultsOf(FDefaultsType);
    const TTypeDefaults* to = defaultsOf(type);
    if (!local || !to || from == to)
        return;
    // Counts the user typed stay; those still at the other type's start
    // take this type's.
    bool untouched = from != nullptr;
    // All or nothing: one changed count keeps all four. With 12 typed over the rectangle's 10, a
    // switch to L_TABLE leaves 12, 2, 2, 2 instead of filling in 6, 6, 2, 2. The texts are
    // compared, not the numbers.
    for (int i = 0; from && i < 4; ++i)
        untouched = untouched &&
            local->GetField(QString::fromLatin1(from->counts[i].key), QString()).trimmed() ==
                QLatin1String(from->counts[i].value);
    // The boxes show what the table is built from.
    if (untouched)
        for (const TWizardValue& v : to->counts) {
            local->SetField(QString::fromLatin1(v.key), QString::fromLatin1(v.value));
            fdynform->UpdateField(QString::fromLatin1(v.key), true);
        }
    // Recorded even when the user's counts were kept, so the next switch compares with the type
    // whose page is opening now.
    FDefaultsType = QString::fromLatin1(to->type);
}

void TFormTableWizard::InitValues()
{
    FDefaultsType = QStringLiteral("RECT_TABLE");
    fdataset = std::make_unique<TGenericDataSet>();
    for (const TWizardValue& v : kInitialValues)
        fdataset->SetField(QString::fromLatin1(v.key), QString::fromLatin1(v.value));
    fdataset->SetField(QStringLiteral("TABLENAME"),
                       LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_TABLE"),
                                     QStringLiteral("New table")));
    // The form gets a plain pointer while the wizard keeps ownership. Whenever fdataset is
    // replaced, the form has to be bound again before it is used.
    fdynform->SetDataSet(fdataset.get());
    fdynform->ShowPage(QStringLiteral("SELECT_TABLETYPE"));
    // The type decides whether there are details to show; the rule runs
    // once the form took a change.
    if (TGenericDataSet* local = fdynform->LocalFormData())
        local->OnDataChange = [this](const QString&, const QString&, QString&) {
            // Delayed until control is back in the event loop, when the new value can be read from
            // the local data. With `this` as context, Qt drops a pending call if the wizard is
            // destroyed first.
            QTimer::singleShot(0, this, [this] { UpdateActions(); });
        };
    // The start values were set before the callback was attached, so the rules need this first
    // run.
    UpdateActions();
    setFixedSize(fdynform->size());
}

int TFormTableWizard::ShowModal()
{
    // Comes first because it fixes the dialog's size, which the centring below uses. For a parent
    // frame of 800 by 600 at (100, 100) the centre is (499, 399), and a 400 by 300 dialog moves to
    // (299, 249).
    InitValues();
    if (QWidget* owner = parentWidget()) {
        const QRect r = owner->frameGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    return ov::Prompts().runDialog(*this);
}

void TFormTableWizard::takeValues()
{
    if (TGenericDataSet* local = fdynform->LocalFormData())
        fdataset->Assign(local);
}

int TFormTableWizard::fieldAsInt(const char* key) const
{
    return StrToIntZero(fdataset->GetField(QString::fromLatin1(key), QString()).trimmed());
}

bool TFormTableWizard::MakeRectTable()
{
    // Without this the build would use the start values, since fieldAsInt reads fdataset. The two
    // table widths are not read for a rectangle.
    takeValues();
    const int h = fieldAsInt("HORZ_SEATCOUNT");
    const int v = fieldAsInt("VERT_SEATCOUNT");
    // h cells along the top and bottom, v along the ends, a seat at each.
    TOV_Table* table = TableFactory().CreateRectTable(v, h, v, h, v, h, QString::fromLatin1(kTableStyle), 0, 0, false);
    return placeTable(table, false, QString());
}

bool TFormTableWizard::MakeLTable()
{
    takeValues();
    TOV_Table* table = TableFactory().CreateLTable(fieldAsInt("HORZ_SEATCOUNT"), fieldAsInt("VERT_SEATCOUNT"),
                                                   fieldAsInt("HORZ_TABLEWIDTH"), fieldAsInt("VERT_TABLEWIDTH"),
                                                   QString::fromLatin1(kTableStyle), 0, 0, false);
    // The title typed in the form becomes the name of the room, and the room gets a window of its
    // own.
    return placeTable(table, true, fdataset->GetField(QStringLiteral("TABLENAME"), QString()));
}

bool TFormTableWizard::placeTable(TOV_Object* table, bool ownWindow, const QString& roomName)
{
    // Holds the table until the room has taken it, so each early return below frees it.
    std::unique_ptr<TOV_Object> owned(table);
    if (!owned)
        return false;
    // Moved before it is added, because the room adjusts its size to its children at that point.
    owned->MoveAbsolute(kTablePos, kTablePos);
    TRoomWindow* window = newRoomWindow(ownWindow, roomName);
    if (!window || !AddTableToRoomWindow(*window, owned.get()))
        return false;
    // Only now does the wizard give up ownership: the room has the table as its child, and a
    // second owner would free it twice. The created members are set on success alone, so a failed
    // build leaves the earlier ones.
    FCreatedTable = owned.release();
    FCreatedRoom = window->Room();
    FCreatedWindow = window;
    return true;
}

TRoomWindow* TFormTableWizard::newRoomWindow(bool ownWindow, const QString& name)
{
    TEventDataset* event = FWindows.State().EventData();
    if (!event)
        return nullptr;
    TOV_Group* room = nullptr;
    try {
        room = event->RoomList()->AddRoom(name.trimmed().isEmpty()
                                              ? LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"),
                                                              QStringLiteral("NEW_ROOM"), QStringLiteral("New Room"))
                                              : name.trimmed());
    } catch (const std::exception&) {
        // An exception from adding the room becomes the same nullptr as a missing event, so
        // placeTable has one failure to handle.
        return nullptr;
    }
    if (!room)
        return nullptr;
    MarkEventModified(FWindows.State().EventData());
    TRoomWindow* window = ownWindow ? FWindows.NewRoomView(false) : GetTableView(FWindows);
    // The window must show the room before it is returned, since AddTableToRoomWindow takes the
    // room from the window and refuses one without.
    window->SetRoom(room);
    FWindows.UpdateRoomLists();
    if (TOVMainForm* mf = FWindows.MainWindow())
        mf->ShowDockPanel(nullptr, true, window);
    return window;
}

bool AddTableToRoomWindow(TRoomWindow& window, TOV_Object* table)
{
    TOV_Group* room = window.Room();
    // A table that has a parent is refused, as it would otherwise be a child of two groups.
    if (!room || !table || table->EParent())
        return false;
    // Counted before the table is added, which makes the count its zero-based index: in a room
    // with two tables the new one gets 2.
    const int tables = room->TableCount();
    room->AddChild(table);
    if (table->IsTable())
        table->SetTableIdx(tables);
    // The room has to grow before the canvas fits itself to it below.
    room->AdjustSize();
    room->TreeChange();
    if (TRoomCanvas* canvas = window.Canvas())
        canvas->FitSize();
    room->InvalidateViews();
    return true;
}

void ShowTableWizard(TRoomWindows& windows, QWidget* parent)
{
    TFormTableWizard wizard(windows, parent);
    // The result is not needed: on success the table and its room already belong to the event and
    // outlast this local wizard.
    wizard.ShowModal();
}
