/*
 * Prints guest and seat lists as tables through the layout library. RunGuestList and RunSeatList
 * each put a report object on the stack and let RunListBody make it the document's current list
 * while the nested commands run. Those commands arrive in RunListPart, which adds columns and
 * conditions to whichever list is current. Only then are the rows collected, filtered, charged
 * against the run's budget, sorted and written, so the body has to be finished before the first
 * table element is started. The column definitions are parallel lists that StartTable and SendRows
 * walk in the same order.
 */
#include "reports/reportlists.h"

#include "event/eventdata.h"
#include "event/fields.h"
#include "event/personlist.h"
#include "event/role.h"
#include "event/sortvalues.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"
#include "rooms/guest.h"
#include "rooms/roomgroup.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QLocale>

#include <algorithm>
#include <utility>

using namespace ovreports;

namespace {

bool Is(const QString& command, const char* name)
{
    return command.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString TrimRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// Falls back to ovString when there is no catalogue or it does not know the field, so such a field
// is printed unchanged and sorted as text.
TOVDatatype FieldType(const QString& field)
{
    if (TGuestDatasetFields* catalogue = GuestDatasetFields())
        if (TFieldItem* item = catalogue->GetField(field))
            return item->Datatype();
    return ovString;
}

void SetLocal(TOV_Document* doc, const QString& name, int count)
{
    if (TProgramState* state = doc->State())
        state->SetFieldValue(QStringLiteral("LOCAL.") + name, doc->ReportData(), QString::number(count));
}

QString DataText(const QString& key, const QString& def)
{
    return LocalizedText(QStringLiteral("DATA_TEXT"), key, def);
}

// The value of a cell as the field's type shows it.
QString ShapeValue(const QString& field, const QString& value, bool dates)
{
    switch (FieldType(field)) {
    // An empty value and "0" both give the false text, "1" the true text, with "x" as its default.
    // Anything else, such as "2", is shown unchanged rather than taken as true.
    case ovBoolean:
        if (value.isEmpty() || value == u'0')
            return DataText(QStringLiteral("BOOL_FALSE"), QString());
        if (value == u'1')
            return DataText(QStringLiteral("BOOL_TRUE"), QStringLiteral("x"));
        return value;
    case ovDate:
        if (dates) {
            const QDate d = StrToDateDefault(value);
            if (d.isValid())
                return QLocale().toString(d, QLocale::ShortFormat);
        }
        return value;
    case ovStringTranslate: return DataText(value, value);
    case ovRole: {
        // Text that is no number becomes 0 and, like 0 and negative ids, gives an empty cell. For
        // id 7 the cell shows the role's display name, "ROLE 7" without a role configuration, or
        // "7" when the configuration has no such role.
        const int id = StrToIntDefault(value, 0);
        if (id <= 0)
            return QString();
        TRoleConfig* roles = ProgramRoleConfig();
        if (!roles)
            return QStringLiteral("ROLE ") + QString::number(id);
        if (TOV_Role* role = roles->FindRoleByID(id))
            return role->DisplayName();
        return QString::number(id);
    }
    default: return value;
    }
}

TOV_Object* SeatOf(TOV_Guest* guest) { return guest->Seat(); }
TOV_Object* SeatOf(TOV_Seat* seat) { return seat; }

// The position of the room a seat stands in among the event's rooms; -1
// for no seat (or no event).
int RoomIndexOf(TEventDataset* event, TOV_Object* seat)
{
    // The -1 is smaller than any room index, so rows without a seat sort ahead of those in the
    // first room.
    if (!seat || !event)
        return -1;
    TOV_Object* room = seat;
    while (room->EParent())
        room = room->EParent();
    return event->RoomList()->IndexOfGroup(dynamic_cast<TOV_Group*>(room));
}

// Tables are named within their room: two rooms may both have a "Tisch 1".
// Sorted by a table, rows go by room first, in the event's room order.
bool IsTableKey(const QString& key) { return Is(key, "TABLEID") || Is(key, "TABLESORTID") || Is(key, "TABLESORTNAME"); }

// Sorts by one key at a time, from the last to the first, with a stable sort. For "A|B" the rows
// are ordered by B, then by A, and rows with equal A keep their B order, which makes A the most
// significant key.
template <typename Row>
void SortRows(TEventDataset* event, std::vector<Row*>& rows, const QString& sortedBy)
{
    const QStringList keys = sortedBy.split(u'|');
    const TSortValueCollator collator;
    struct Keyed {
        int room;
        QString value;
        Row* row;
    };
    for (qsizetype k = keys.size() - 1; k >= 0; --k) {
        const QString key = keys.at(k).trimmed();
        if (key.isEmpty())
            continue;
        const TOVDatatype type = FieldType(key);
        const bool byRoom = IsTableKey(key);
        std::vector<Keyed> keyed;
        keyed.reserve(rows.size());
        for (Row* r : rows) {
            QString v = r->GetFieldValue(key);
            if (type == ovStringTranslate)
                v = DataText(v, v);
            // Other keys give each row room 0, so that the room comparison in less finds no
            // difference and the value decides.
            keyed.push_back({byRoom ? RoomIndexOf(event, SeatOf(r)) : 0, v, r});
        }
        auto less = [&](const Keyed& a, const Keyed& b) {
            if (a.room != b.room)
                return a.room < b.room;
            // Numeric, so that "9" comes before "10"; text that is no number counts as 0.
            if (type == ovInteger)
                return StrToIntDefault(a.value, 0) < StrToIntDefault(b.value, 0);
            if (type == ovStringTranslate)
                return a.value.compare(b.value, Qt::CaseInsensitive) < 0;
            return collator.compare(a.value, b.value) < 0;
        };
        // A plain std::sort would be free to reorder equal rows and could undo the order set by
        // the less significant keys in the passes before.
        std::stable_sort(keyed.begin(), keyed.end(), less);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = keyed[i].row;
    }
}

// Opens the TABLE, describes its columns and writes the header cells. The TABLE element is still
// open on return; SendRows ends it, so the two have to be called in pairs.
void StartTable(lyt_dochandle h, const TGuestReport& report, TOV_Document* doc)
{
    auto& dll = OVLayoutDLL();
    dll.rpt_startelement(h, QStringLiteral("TABLE"));
    dll.rpt_startelement(h, QStringLiteral("ROWFORMAT"));
    if (!report.FFontName.isEmpty())
        dll.rpt_setattribute(h, QStringLiteral("font"), report.FFontName);
    dll.rpt_setattribute(h, QStringLiteral("font_size"),
                         report.FFontSize.isEmpty() ? QStringLiteral("9pt") : report.FFontSize);
    for (const QStringList& attribs : report.FColumnAttribs) {
        dll.rpt_startelement(h, QStringLiteral("COLUMN"));
        for (const QString& a : attribs) {
            // Splits at the first equals sign, so "a=b=c" gives the name "a" and the value "b=c".
            // The value is expanded only now, after the list's body has run.
            const qsizetype eq = a.indexOf(u'=');
            dll.rpt_setattribute(h, a.left(eq), ExpandValue(doc, a.mid(eq + 1)));
        }
        dll.rpt_endelement(h, QStringLiteral("COLUMN"));
    }
    dll.rpt_endelement(h, QStringLiteral("ROWFORMAT"));
    dll.rpt_startelement(h, QStringLiteral("TABLE_HEADER"));
    dll.rpt_setattribute(h, QStringLiteral("BACKGROUND_FILL"), QStringLiteral("GRAY020"));
    for (const QString& header : report.FColumnHeaders) {
        dll.rpt_startelement(h, QStringLiteral("CELL"));
        dll.rpt_printtext(h, header);
        dll.rpt_endelement(h, QStringLiteral("CELL"));
    }
}

// The seats flag changes two things: dates are printed as stored, and an empty cell is sent as one
// blank instead of an empty text. Cells follow FColumnFields, the order in which the headers were
// written.
template <typename Row>
void SendRows(lyt_dochandle h, const TGuestReport& report, const std::vector<Row*>& rows, bool seats)
{
    auto& dll = OVLayoutDLL();
    for (Row* row : rows) {
        dll.rpt_startelement(h, QStringLiteral("TABLE_ROW"));
        for (const QString& field : report.FColumnFields) {
            dll.rpt_startelement(h, QStringLiteral("CELL"));
            QString value = ShapeValue(field, row->GetFieldValue(field), !seats);
            if (seats && value.isEmpty())
                value = QStringLiteral(" ");
            dll.rpt_printtext(h, value);
            dll.rpt_endelement(h, QStringLiteral("CELL"));
        }
    }
    dll.rpt_endelement(h, QStringLiteral("TABLE_ROW"));
    dll.rpt_endelement(h, QStringLiteral("TABLE"));
}

// Every cell of the table, its header's too, is a piece of the run for
// the layout library; false once the run's budget is spent.
bool TakeCellSteps(TOV_DocCommand* command, const TGuestReport& report, size_t rows)
{
    // Ten rows of three columns cost (10 + 1) * 3 = 33 cells. The cast comes before the
    // multiplication, so the product is computed in 64 bits.
    const auto cells = static_cast<qint64>(rows + 1) * report.FColumnFields.size();
    return command->Document()->TakeSteps(command, cells * TOV_Document::kStepsPerElement);
}

bool FilterByTable(const TGuestReport& report)
{
    return report.FFilterBy.compare(QLatin1String("@TABLE_ID"), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---------------------------------------------------------------------------

void TSelection::SetCondition(const QString& condition, bool forSeats)
{
    // A condition that has neither a known word nor an operator stays coAny and lets every row
    // pass. The words are compared case-sensitively, so "seated" is such a condition.
    FOperator = coAny;
    if (condition == QLatin1String("ANY"))
        FOperator = coAny;
    else if (condition == QLatin1String("SEATED"))
        FOperator = coSeated;
    else if (condition == QLatin1String("!SEATED"))
        FOperator = coNotSeated;
    // The order matters: the first entry found in the text wins, and the longer operators come
    // before those they contain. Were "!=" tried before "!=*", the condition "F!=*x" would become
    // a test for inequality with "*x". For seats the entries marked false are skipped.
    static const struct {
        const char* op;
        TConditionOp code;
        bool seats;
    } table[] = {{"!=*", coNotMatch, false}, {"!=", coNotEqual, true}, {"!*=", coNotIn, false},  {"*=", coIn, true},
                 {"=%", coMatchStart, true}, {"=*", coMatch, true},    {"<>", coNotEqual, true}, {"==", coEqual, true}};
    FFieldName.clear();
    FFieldValue.clear();
    for (const auto& t : table) {
        if (forSeats && !t.seats)
            continue;
        const QLatin1String op(t.op);
        // The search starts at 1 so that the field name has at least one character. For "F*=a,b"
        // the operator "*=" is found at 1, giving field "F" and value "a,b".
        const qsizetype at = condition.indexOf(op, 1);
        if (at >= 1) {
            FOperator = t.code;
            FFieldName = condition.left(at);
            FFieldValue = condition.mid(at + op.size());
            return;
        }
    }
}

// Runs through the whole selection and joins the results with "and"; an empty selection matches.
// valueOf is asked once per condition, also with an empty name for conditions such as SEATED, so
// it has to cope with that.
bool TSelections::Matches(const std::function<QString(const QString&)>& valueOf, bool seated, bool forSeats) const
{
    bool result = true;
    for (const TSelection& s : FSelectionList) {
        const QString value = valueOf(s.FFieldName);
        auto inList = [&] {
            const QStringList items = ExpandValue(FOwner, s.FFieldValue).split(u',');
            for (const QString& item : items)
                if (item.compare(value, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        const bool equal = TrimRight(value).compare(TrimRight(s.FFieldValue), Qt::CaseInsensitive) == 0;
        // All conditions hold together: none of them turns an earlier
        // failed condition into a match.
        switch (s.FOperator) {
        case coAny:
        case coNot: break;
        case coEqual: result = result && equal; break;
        case coNotEqual: result = result && !equal; break;
        case coIn: result = result && inList(); break;
        case coNotIn: result = result && (forSeats || !inList()); break;
        case coSeated: result = result && seated; break;
        case coNotSeated: result = result && !seated; break;
        case coMatch: result = result && value.toUpper().contains(s.FFieldValue.toUpper()); break;
        case coMatchStart: result = result && value.toUpper().startsWith(s.FFieldValue.toUpper()); break;
        case coNotMatch: result = result && (forSeats || !value.toUpper().contains(s.FFieldValue.toUpper())); break;
        }
    }
    return result;
}

bool TSelections::Matches(TOV_Guest* guest) const
{
    return Matches([guest](const QString& f) { return guest->GetFieldValue(f); }, guest->IsSeated(), false);
}

bool TSelections::Matches(TOV_Seat* seat) const
{
    return Matches([seat](const QString& f) { return seat->GetFieldValue(f); }, seat->GetGuest() != nullptr, true);
}

// ---------------------------------------------------------------------------

void TGuestReport::ApplyAttributes(TOV_DocCommand* command)
{
    FSortedBy = command->Expanded(QStringLiteral("sorted-by"));
    // Kept unexpanded, because FilterByTable looks for the literal "@TABLE_ID".
    FFilterBy = command->Attribute(QStringLiteral("filter-by"));
    FFontName = command->Expanded(QStringLiteral("font"));
    FFontSize = command->Expanded(QStringLiteral("font-size"));
}

template <class TReport>
void RunListBody(TOV_DocCommand* command, TReport*& current, TReport& report)
{
    // The report lives on the caller's stack, so the document must not keep pointing to it once
    // this returns; hence the reset on both ways out.
    TReport* const saved = std::exchange(current, &report);
    report.ApplyAttributes(command);
    try {
        command->RunPlain();
    } catch (...) {
        current = saved;
        throw;
    }
    current = saved;
}

// The template's body is in this source file, so other files can link only against the
// instantiations named here. A further list type needs its own line.
template void RunListBody(TOV_DocCommand*, TGuestReport*&, TGuestReport&);
template void RunListBody(TOV_DocCommand*, TSeatReport*&, TSeatReport&);

// Appends one entry to each of FColumnFields, FColumnHeaders and FColumnAttribs. Index i has to
// mean the same column in all three, since fields, headers and attributes are written in separate
// passes.
void TGuestReport::AddColumnAttribs(TOV_DocCommand* command)
{
    const QString field = command->Expanded(QStringLiteral("field-name"));
    FColumnFields << field;
    QString header;
    if (command->HasAttribute(QStringLiteral("column-header")))
        header = command->Expanded(QStringLiteral("column-header"));
    else if (!field.isEmpty())
        header = DataText(field, field);
    FColumnHeaders << header;
    const QString width = command->HasAttribute(QStringLiteral("column-width"))
        ? command->Expanded(QStringLiteral("column-width"))
        : QStringLiteral("20mm");
    // The COLUMN element gets the column's layout attributes; the field, the
    // header and the width as the list reads them stay with the list.
    QStringList attribs;
    bool widthDone = false;
    for (const QString& a : command->Attribs()) {
        const QString name = a.left(a.indexOf(u'='));
        if (Is(name, "field-name") || Is(name, "field-header") || Is(name, "column-header") || Is(name, "column-width"))
            continue;
        if (Is(name, "width")) {
            widthDone = true;
            attribs << QStringLiteral("width=") + width;
            continue;
        }
        attribs << a;
    }
    // Otherwise width goes before the first attribute whose name doesn't sort below it: between
    // "align=left" and "wrap=1", for instance. Attributes that come sorted by name stay sorted.
    if (!widthDone) {
        qsizetype i = 0;
        while (i < attribs.size() &&
               attribs.at(i).left(attribs.at(i).indexOf(u'=')).compare(QLatin1String("width"), Qt::CaseInsensitive) < 0)
            ++i;
        attribs.insert(i, QStringLiteral("width=") + width);
    }
    FColumnAttribs.push_back(attribs);
}

std::vector<TOV_Guest*> ReportGuestRows(TOV_Document* doc, const TGuestReport& report)
{
    std::vector<TOV_Guest*> rows;
    TEventDataset* event = doc->Event();
    if (!event)
        return rows;
    const bool byTable = FilterByTable(report);
    TPersonList* guests = event->GuestList();
    for (int i = 0; i < guests->count(); ++i) {
        TOV_Guest* g = guests->GuestAt(i);
        if (report.FSelections && report.FSelections->Count() > 0 && !report.FSelections->Matches(g))
            continue;
        if (byTable) {
            TOV_Object* seat = g->Seat();
            if (!seat || !doc->FCurrentContextObject ||
                TOV_Object::FindOutermostTable(seat) != doc->FCurrentContextObject)
                continue;
        }
        rows.push_back(g);
    }
    return rows;
}

void SortGuestRows(TEventDataset* event, std::vector<TOV_Guest*>& rows, const QString& sortedBy)
{
    SortRows(event, rows, sortedBy);
}

void RunGuestList(TOV_DocCommand* command)
{
    TOV_Document* doc = command->Document();
    TGuestReport report(doc);
    RunListBody(command, doc->FCurrentGuestReport, report);
    // A list without columns prints nothing and leaves LOCAL.SELCOUNT alone, although its body has
    // already run.
    if (report.FColumnFields.isEmpty())
        return;
    const lyt_dochandle h = command->DocHandle();
    std::vector<TOV_Guest*> rows = ReportGuestRows(doc, report);
    // The budget is asked before the table is opened, so a refused list leaves no half-written
    // TABLE behind.
    if (!TakeCellSteps(command, report, rows.size()))
        return;
    StartTable(h, report, doc);
    SetLocal(doc, QStringLiteral("SELCOUNT"), static_cast<int>(rows.size()));
    SortRows(doc->Event(), rows, report.FSortedBy);
    SendRows(h, report, rows, false);
}

void RunSeatList(TOV_DocCommand* command)
{
    TOV_Document* doc = command->Document();
    TSeatReport report(doc);
    RunListBody(command, doc->FCurrentSeatReport, report);
    if (report.FColumnFields.isEmpty())
        return;
    const lyt_dochandle h = command->DocHandle();
    QList<TOV_Seat*> seats;
    // Inside a room context only that room's seats are listed; otherwise those of each room, in
    // the order of the event's rooms. With neither a room nor an event the table has just its
    // header.
    if (auto* room = dynamic_cast<TOV_Group*>(doc->FcurrentRoomContext)) {
        room->GetSeats(seats);
    } else if (TEventDataset* event = doc->Event()) {
        for (int i = 0; i < event->RoomList()->Count(); ++i)
            if (TOV_Object* r = event->RoomList()->RoomGroupAt(i))
                r->GetSeats(seats);
    }
    const bool byTable = FilterByTable(report);
    std::vector<TOV_Seat*> rows;
    for (TOV_Seat* s : seats) {
        if (report.FSelections && report.FSelections->Count() > 0 && !report.FSelections->Matches(s))
            continue;
        // A seat of a table within the table belongs to it too.
        if (byTable && (!doc->FCurrentContextObject || TOV_Object::FindOutermostTable(s) != doc->FCurrentContextObject))
            continue;
        rows.push_back(s);
    }
    if (!TakeCellSteps(command, report, rows.size()))
        return;
    StartTable(h, report, doc);
    SetLocal(doc, QStringLiteral("SEATCOUNT"), static_cast<int>(rows.size()));
    SortRows(doc->Event(), rows, report.FSortedBy);
    SendRows(h, report, rows, true);
}

// Handles the commands nested in a list; it works on the pointers RunListBody has set. When a
// guest list and a seat list are both current, column fields go to the guest list.
void RunListPart(TOV_DocCommand* command)
{
    TOV_Document* doc = command->Document();
    TGuestReport* guests = doc->FCurrentGuestReport;
    TGuestReport* seats = doc->FCurrentSeatReport;
    const QString& c = command->Command();
    if (Is(c, "COLUMNFIELD")) {
        if (guests)
            guests->AddColumnAttribs(command);
        else if (seats)
            seats->AddColumnAttribs(command);
    } else if (Is(c, "GUESTSELECTION") || Is(c, "SEATSELECTION")) {
        TGuestReport* report = Is(c, "GUESTSELECTION") ? guests : seats;
        // Creates a new selection before the nested commands run, because the sel-condition
        // commands among them need it to exist. A second selection in the same list replaces the
        // first.
        if (report)
            report->FSelections = std::make_unique<TSelections>(doc);
        command->RunPlain();
    } else if (Is(c, "sel-condition")) {
        TSelection s;
        if (guests && guests->FSelections) {
            s.SetCondition(command->Expanded(QStringLiteral("value")), false);
            guests->FSelections->AddSelection(s);
        } else if (seats && seats->FSelections) {
            s.SetCondition(command->Expanded(QStringLiteral("value")), true);
            seats->FSelections->AddSelection(s);
        }
    }
}
