// The report road and the commands of the interpreter.

#include "reports/reportdocument.h"

#include "controls/numericedit.h"
#include "dynforms/fieldkinds.h"
#include "event/eventdata.h"
#include "event/personlist.h"
#include "event/reportlist.h"
#include "event/sortvalues.h"
#include "foundation/dataset.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "reports/ovlayoutdll.h"
#include "reports/pgxpainter.h"
#include "reports/placecards.h"
#include "reports/reportlists.h"
#include "rooms/guest.h"
#include "rooms/guestoverlay.h"
#include "rooms/objectgroup.h"
#include "rooms/roomgroup.h"
#include "rooms/roomobject.h"
#include "rooms/userobjects.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace ovreports;

namespace {

// Compares the whole name without regard to case, so "for" does not match "for-each" and the order
// of the tests in Execute does not decide between them.
bool Is(const QString& command, const char* name)
{
    return command.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Prints `text` for `command`, within the run's bound of output.
void Print(const TOV_DocCommand* command, const QString& text)
{
    // Empty text is neither charged nor printed. The charge comes first, so text that TakeOutput
    // refuses never reaches the library.
    if (!text.isEmpty() && command->Document()->TakeOutput(command, text.size()))
        OVLayoutDLL().rpt_printtext(command->DocHandle(), text);
}

// Writes `value` into the field `var` of the report's settings (or the data
// set the name gives), within the bound of what the document's fields hold.
void WriteField(const TOV_DocCommand* command, const QString& var, const QString& value)
{
    TOV_Document* doc = command->Document();
    // A refused value leaves the field as it was. The charge is the length of the new value, taken
    // before either way of storing it.
    if (!doc->TakeHeld(command, var, value.size()))
        return;
    if (TProgramState* state = doc->State())
        state->SetFieldValue(var, doc->ReportData(), value);
    else if (TGenericDataSet* ds = doc->ReportData())
        ds->SetField(var, value);
}

// Emits an empty pagefunc element whose type names what is wanted, instead of text: the
// interpreter itself keeps no page count, so the number is left to the library.
void PageFunction(lyt_dochandle h, const char* type)
{
    auto& dll = OVLayoutDLL();
    dll.rpt_startelement(h, QStringLiteral("pagefunc"));
    dll.rpt_setattribute(h, QStringLiteral("type"), QLatin1String(type));
    dll.rpt_endelement(h, QStringLiteral("pagefunc"));
}

// The largest amount <add> works with, in ten-thousandths: every amount up
// to it is held by a double to the last of its four decimals, so a sum
// neither wraps nor loses digits.
constexpr qint64 kMaxAmount = 900000000000LL * 10000;

// An amount of ten-thousandths as stored (a dot, whatever the locale, so
// that the next <add> reads it back), every digit kept.
QString SumText(qint64 amount)
{
    // Negated as unsigned, because the most negative qint64 has no positive counterpart and
    // negating it as signed would overflow.
    const quint64 magnitude = amount < 0 ? 0 - quint64(amount) : quint64(amount);
    QString text = QString::number(magnitude / 10000);
    if (const quint64 fraction = magnitude % 10000) {
        // Padding to four digits keeps the zeros after the dot: an amount of 50 gives "0050",
        // trimmed to "005", so the text is "0.005". An amount of -12500 becomes "-1.25", and 20000
        // is plain "2" because its fraction is zero.
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QChar(u'0'));
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return amount < 0 ? u'-' + text : text;
}

} // namespace

// Runs one command of the template tree: keeps the handle that Print and the Run methods write to,
// pays for the step, then picks the method by the command's name. A name that matches nothing here
// is passed on by RunAsElement. Commands reach each other through the document's context fields,
// so what a command prints depends on the loops around it.
void TOV_DocCommand::Execute(lyt_dochandle dochandle)
{
    FDocHandle = dochandle;
    TOV_Document* doc = FDocument;
    // A refused step returns before any child runs. The loops ask again on each pass, so a spent
    // budget ends the whole tree without an exception.
    if (!doc->TakeSteps(this))
        return;
    const TRunningCommandScope running(doc, this);
    const QString& c = FCommand;
    if (Is(c, "root")) {
        RunPlain();
    } else if (Is(c, "OV_REPORT") || Is(c, "OV_PLACECARD")) {
        // The template's root and a card cell are the interpreter's, not
        // elements of the library: their children run in their place.
        RunGuarded();
    } else if (Is(c, "for-each")) {
        RunForEach();
    } else if (Is(c, "room-desc")) {
        // Prints the name of whatever object is current: the room inside a room loop, the table
        // inside a table loop, and nothing inside a guest loop, which sets the object to null.
        if (doc->FCurrentContextObject)
            Print(this, doc->FCurrentContextObject->EName());
    } else if (Is(c, "table-desc")) {
        if (doc->FCurrentContextObject && doc->FCurrentContextObject->IsTable())
            Print(this, doc->FCurrentContextObject->ETableID());
    } else if (Is(c, "GUESTLIST")) {
        RunGuestList(this);
    } else if (Is(c, "SEATLIST")) {
        RunSeatList(this);
    } else if (Is(c, "PAGEFORMAT")) {
        RunPageFormat();
    } else if (Is(c, "PLACECARDS")) {
        RunPlaceCards(this);
    } else if (Is(c, "COLUMNFIELD") || Is(c, "GUESTSELECTION") || Is(c, "SEATSELECTION") || Is(c, "sel-condition")) {
        RunListPart(this);
    } else if (Is(c, "OV_ROOM") || Is(c, "OV_TABLE")) {
        RunPicture();
    } else if (Is(c, "select")) {
        RunSelect();
    } else if (Is(c, "case")) {
        RunCase();
    } else if (Is(c, "if")) {
        RunIf();
    } else if (Is(c, "for")) {
        RunFor();
    } else if (Is(c, "break")) {
        // The list names the commands that bound the mark. RunFor tests the resulting flags after
        // each child and resets them at the start of every pass.
        MarkUpTo(cfBreak, {QStringLiteral("select"), QStringLiteral("for"), QStringLiteral("OV_REPORT")});
    } else if (Is(c, "continue")) {
        MarkUpTo(cfContinue, {QStringLiteral("case"), QStringLiteral("for")});
    } else if (Is(c, "set")) {
        RunSet();
    } else if (Is(c, "add")) {
        RunAdd();
    } else if (Is(c, "OV_FIELD")) {
        RunField();
    } else if (Is(c, "OV_EXPAND")) {
        RunExpand();
    } else if (Is(c, "PAGE_STYLE")) {
        RunPageStyle();
    } else {
        RunAsElement();
    }
}

// Runs the children once for each room, table or guest, with the document's context fields set to
// the current item. The table loop takes its tables from the room set by an enclosing room loop,
// and without one it does nothing. Any other select value runs no children.
void TOV_DocCommand::RunForEach()
{
    TOV_Document* doc = FDocument;
    TEventDataset* event = doc->Event();
    const QString select = Expanded(QStringLiteral("select")).toUpper();
    if (!event)
        return;
    if (select == QLatin1String("ROOM")) {
        TRoomList* rooms = event->RoomList();
        for (int i = 0; i < rooms->Count() && doc->TakeSteps(this); ++i) {
            TOV_Object* room = rooms->RoomGroupAt(i);
            doc->FCurrentContextObject = room;
            doc->FcurrentRoomContext = room;
            // Ids are built from list positions: the first room is "ROOM_0" and its fourth
            // collected table "ROOM_0:TABLE_3". RunPicture hands them to the library as the
            // OBJECT_ID of a block.
            doc->FCurrentRoomContextId = QStringLiteral("ROOM_") + QString::number(i);
            doc->FCurrentContextObjectId = doc->FCurrentRoomContextId;
            RunGuarded();
            // Cleared after each pass so that commands following the loop do not find a room. An
            // exception skips these lines; RunToPgx then resets the contexts.
            doc->FcurrentRoomContext = nullptr;
            doc->FCurrentContextObject = nullptr;
            doc->FCurrentContextObjectId.clear();
        }
    } else if (select == QLatin1String("TABLE")) {
        if (!dynamic_cast<TOV_Group*>(doc->FcurrentRoomContext))
            return;
        std::vector<TOV_Object*> tables;
        CollectReportTables(doc->FcurrentRoomContext, tables);
        // Positions are sorted instead of the tables, because a table's id must hold its place in
        // the collected order. If the third collected table sorts first, it is printed first but
        // stays "TABLE_2".
        std::vector<int> order(tables.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        if (Expanded(QStringLiteral("sorted")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            const TSortValueCollator collator;
            // The stable sort keeps tables with equal sort ids in the order they were collected.
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return collator.compare(tables[a]->ETableSortID(), tables[b]->ETableSortID()) < 0;
            });
        }
        for (int index : order) {
            if (!doc->TakeSteps(this))
                break;
            doc->FCurrentContextObject = tables[static_cast<size_t>(index)];
            doc->FCurrentTableContextId = doc->FCurrentRoomContextId + QStringLiteral(":TABLE_") +
                QString::number(index);
            doc->FCurrentContextObjectId = doc->FCurrentTableContextId;
            RunGuarded();
            // Hands the context back to the room, so that a room-desc or picture placed after the
            // table loop, still within the room, means the room again.
            doc->FCurrentContextObjectId = doc->FCurrentRoomContextId;
            doc->FCurrentContextObject = doc->FcurrentRoomContext;
        }
    } else if (select == QLatin1String("GUEST")) {
        TPersonList* guests = event->GuestList();
        // Each item is a pass of the run: nested loops over the guests
        // multiply theirs.
        for (int i = 0; i < guests->count() && doc->TakeSteps(this); ++i) {
            // Only the object is dropped. The room context stays, so a table loop nested in a
            // guest loop still finds its room.
            doc->FCurrentContextObject = nullptr;
            doc->FCurrentContextGuest = guests->GuestAt(i);
            RunGuarded();
            doc->FCurrentContextGuest = nullptr;
        }
    }
}

// Compares both expanded sides without regard to case, and the operator "not" flips the outcome.
// With select "Yes", value "yes" and operator "not", equal is true on both sides of the != and the
// children are skipped.
void TOV_DocCommand::RunIf()
{
    const bool equal = Expanded(QStringLiteral("select"))
                           .compare(Expanded(QStringLiteral("value")), Qt::CaseInsensitive) == 0;
    if (equal != (Attribute(QStringLiteral("operator")) == QLatin1String("not")))
        RunGuarded();
}

// Matches its own value against that of the owning command, expanding both each time. Unlike
// RunIf, the comparison respects case, so "a" does not match "A".
void TOV_DocCommand::RunCase()
{
    if (FOwner && Expanded(QStringLiteral("value")) == FOwner->Expanded(QStringLiteral("value")))
        RunGuarded();
}

// Counts from start to end, both included, and writes the counter into the field `var` before each
// pass so that the children can read it. Start 1, end 5, increment 2 gives 1, 3, 5; with a
// negative increment it counts down, and with start already past end no pass runs.
void TOV_DocCommand::RunFor()
{
    const int start = StrToIntDefault(Expanded(QStringLiteral("start")), 0);
    const int end = StrToIntDefault(Expanded(QStringLiteral("end")), 0);
    const int increment = StrToIntDefault(Expanded(QStringLiteral("increment")), 1);
    const QString var = Attribute(QStringLiteral("var"));
    // An increment of zero would never move the counter towards its end.
    if (increment == 0)
        return;
    // The counter is wider than the int bounds, so stepping past an end at the largest int does
    // not overflow and the comparison still ends the loop.
    for (long long counter = start; increment > 0 ? counter <= end : counter >= end; counter += increment) {
        if (!FDocument->TakeSteps(this))
            break;
        const QString text = QString::number(counter);
        if (TGenericDataSet* ds = FDocument->ReportData(); ds && FDocument->TakeHeld(this, var, text.size()))
            ds->SetField(var, text);
        // Flags from the pass before must go first, or a continue there would cut this pass short
        // after its first child.
        FControlFlags = cfNone;
        for (auto& child : FCommandList) {
            child->Execute(FDocHandle);
            if (FControlFlags & (cfBreak | cfContinue))
                break;
        }
        // The break is used up here, so that it ends this loop and is not seen as a mark by a
        // later run of the command. A continue only ended the child loop and goes on to the next
        // counter.
        if (FControlFlags & cfBreak) {
            FControlFlags = cfNone;
            break;
        }
    }
}

void TOV_DocCommand::RunSet() { WriteField(this, Attribute(QStringLiteral("var")), Expanded(QStringLiteral("value"))); }

// Adds `value` to the field `var` in whole ten-thousandths, so repeated sums gather no binary
// rounding errors. A field of "1.5" plus "0.25" is 15000 + 2500 = 17500, stored as "1.75". The
// limit of 9,000,000,000,000,000 lies just under 2^53, the range in which a double holds every
// whole number.
void TOV_DocCommand::RunAdd()
{
    const QString var = Attribute(QStringLiteral("var"));
    // Amounts are whole ten-thousandths; an amount or a sum beyond the
    // largest stops the run rather than wrap or lose its digits.
    const qint64 current = std::llround(StrToAmountDefault(ExpandValue(FDocument, u'@' + var), 0) * 10000.0);
    const qint64 add = std::llround(StrToAmountDefault(Expanded(QStringLiteral("value")), 0) * 10000.0);
    auto beyond = [](qint64 amount) { return amount > kMaxAmount || amount < -kMaxAmount; };
    qint64 sum = 0;
    // Both amounts are tested before they are added, and the sum once more: two amounts within the
    // limit can still exceed it together.
    if (beyond(current) || beyond(add) || __builtin_add_overflow(current, add, &sum) || beyond(sum)) {
        FDocument->Stop(LocalizedTextFmt(
            QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_AMOUNT_LIMIT"),
            QStringLiteral("The template %s adds up to more than %s (line %d); the rest was left out."),
            {FFileName, SumText(kMaxAmount), FLine}));
        // Returns before the write, so the field keeps its last total.
        return;
    }
    WriteField(this, var, SumText(sum));
}

// Prints one field, with the optional steps in a fixed order: translation, the appended space,
// then the amount format, which replaces the text altogether. The command pays for an element on
// top of the step Execute has already taken.
void TOV_DocCommand::RunField()
{
    if (!FDocument->TakeSteps(this, TOV_Document::kStepsPerElement))
        return;
    QString value = ExpandValue(FDocument, u'@' + Attribute(QStringLiteral("field-name")));
    if (StrToBoolDefault(Attribute(QStringLiteral("translate")), false)) {
        // The value is both the key and the fallback, so a text without a translation prints as
        // itself. The backslash and n are then two ordinary characters in the text, turned here
        // into a real line break.
        value = LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    if (StrToBoolDefault(Attribute(QStringLiteral("append-space")), false) && !value.isEmpty())
        value += u' ';
    const QString format = Attribute(QStringLiteral("format"));
    if (Is(format, "AMOUNT") || Is(format, "MONEY")) {
        // Stored with a dot (older files with a comma); printed as the user
        // reads amounts.
        qint64 units = 0;
        if (!TFormField_Amount::ReadStoredAmount(value, units))
            units = 0;
        value = MoneyText(FDocument->State(), units);
    }
    Print(this, value);
}

// Prints `value` piece by piece, replacing the tokens in braces. "Page {page} of {pagecount}"
// becomes the text "Page ", a page element, the text " of " and a page count element. Fields are
// expanded before the scan, so a token that comes from a field's value works too, while the text a
// token yields is not scanned again.
void TOV_DocCommand::RunExpand()
{
    if (!FDocument->TakeSteps(this, TOV_Document::kStepsPerElement))
        return;
    const QString text = Expanded(QStringLiteral("value"));
    qsizetype at = 0;
    while (at < text.size() && !FDocument->Stopped()) {
        const qsizetype open = text.indexOf(u'{', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'}', open);
        if (close < 0) {
            // No further token (an unclosed "{" included): the rest as it is.
            Print(this, text.mid(at));
            return;
        }
        Print(this, text.mid(at, open - at));
        // A token runs from the first "{" to the next "}", so "{a{page}" is one unknown token.
        // Those are printed as written, in their own case, braces included.
        const QString token = text.mid(open, close - open + 1);
        const QString t = token.toLower();
        if (t == QLatin1String("{page}"))
            PageFunction(FDocHandle, "#");
        else if (t == QLatin1String("{nextpage}"))
            PageFunction(FDocHandle, "#+");
        else if (t == QLatin1String("{pagecount}"))
            PageFunction(FDocHandle, "#t");
        else if (t == QLatin1String("{date}"))
            Print(this, QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        else if (t == QLatin1String("{time}"))
            Print(this, QLocale().toString(QTime::currentTime(), QLocale::LongFormat));
        else if (t == QLatin1String("{reporttype}"))
            Print(this, ExpandValue(FDocument, QStringLiteral("$@REPORTDATA.RPT_TYPE")));
        else if (t == QLatin1String("{reporttitle}")) {
            // Reports of older files have no name among their settings: their
            // description is their name.
            QString title = ExpandValue(FDocument, QStringLiteral("@REPORTDATA.RPT_NAME"));
            if (title.isEmpty() && FDocument->OwnerReport())
                title = FDocument->OwnerReport()->Description();
            Print(this, title);
        } else if (t == QLatin1String("{eventtitle}"))
            Print(this, ExpandValue(FDocument, QStringLiteral("@EVENTDATA.EVT_TITLE")));
        else
            Print(this, token);
        at = close + 1;
    }
}

// Keeps the page's measures in millimetres before the element and its children run, because
// RunPicture sizes its pictures by them. ResetRunState zeroes them, so a page style has to run
// ahead of the pictures that depend on it.
void TOV_DocCommand::RunPageStyle()
{
    TOV_Document* doc = FDocument;
    doc->FPageWidth = ReportLengthToMillimetres(Expanded(QStringLiteral("page-width")));
    doc->FPageHeight = ReportLengthToMillimetres(Expanded(QStringLiteral("page-height")));
    doc->FBodyMarginLeft = ReportLengthToMillimetres(Expanded(QStringLiteral("body-margin-left")));
    doc->FBodyMarginTop = ReportLengthToMillimetres(Expanded(QStringLiteral("body-margin-top")));
    doc->FBodyMarginRight = ReportLengthToMillimetres(Expanded(QStringLiteral("body-margin-right")));
    doc->FBodyMarginBottom = ReportLengthToMillimetres(Expanded(QStringLiteral("body-margin-bottom")));
    RunAsElement();
}

void TOV_DocCommand::RunPageFormat() { RunCardPageFormat(this); }

// Emits a BLOCK that stands for the drawing of the current room or table. Only an id and a size
// are written here: the object is measured, scaled down to fit the page and described in
// attributes, and the library later asks for the drawing by that id.
void TOV_DocCommand::RunPicture()
{
    TOV_Document* doc = FDocument;
    TOV_Object* obj = doc->FCurrentContextObject;
    if (!obj)
        return;
    // The library asks the program to draw the picture: the dearest piece
    // of a run.
    if (!doc->TakeSteps(this, TOV_Document::kStepsPerPicture))
        return;
    // Millimetres become centimetres, the unit of the WIDTH attribute written below.
    const float availW = (doc->FPageWidth - doc->FBodyMarginLeft - doc->FBodyMarginRight) / 10;
    const float availH = (doc->FPageHeight - doc->FBodyMarginTop - doc->FBodyMarginBottom - 15) / 10;
    const QString viewstyle = Expanded(QStringLiteral("viewstyle"));
    const TViewOptions vo = viewstyle.isEmpty() ? TViewOptions::FromBits(4096) : ParseViewOptions(viewstyle);

    // The block is measured as the picture drawn for it is (the main
    // window's RenderObjectBitmap): a table upright, with the guests'
    // names around it when they show.
    double width = 0, height = 0;
    {
        // The braces end the life of `upright` as soon as the measuring is done; width and height
        // are copied out because `drawing` ends with it.
        const TUprightTable upright(obj);
        TRoomDrawing drawing;
        if (!MeasureRoomDrawing(obj, vo, drawing))
            return;
        width = drawing.width;
        height = drawing.height;
    }
    if (width <= 0 || height <= 0)
        return;

    // Thirty drawing units make a centimetre. A drawing of 600 by 300 is 20 by 10 cm; on a page of
    // 210 by 297 mm with margins of 20 it may take 17 by 24.2 cm, so f is the smaller of 2.42 and
    // 0.85 and the block becomes 17 by 8.5 cm. One factor for both sides keeps the proportions,
    // and a smaller drawing is never enlarged.
    double cmW = width / 30.0, cmH = height / 30.0;
    if (cmW > availW || cmH > availH) {
        const double f = std::min(availH / cmH, availW / cmW);
        if (f < 1) {
            cmW *= f;
            cmH *= f;
        }
    }
    auto& dll = OVLayoutDLL();
    dll.rpt_startelement(FDocHandle, QStringLiteral("BLOCK"));
    dll.rpt_setattribute(FDocHandle, QStringLiteral("OBJECT_ID"),
                         viewstyle.isEmpty() ? doc->FCurrentContextObjectId
                                             : doc->FCurrentContextObjectId + u'|' + viewstyle);
    dll.rpt_setattribute(FDocHandle, QStringLiteral("WIDTH"), QString::number(cmW, 'f', 2) + QStringLiteral("cm"));
    // Without a height in the template, the measured sides are given as a ratio to go with the
    // width. A height the template does set is copied by the loop below instead.
    if (Expanded(QStringLiteral("height")).isEmpty()) {
        dll.rpt_setattribute(FDocHandle, QStringLiteral("ASPECT_X"), QString::number(std::lround(width)));
        dll.rpt_setattribute(FDocHandle, QStringLiteral("ASPECT_Y"), QString::number(std::lround(height)));
    }
    // The remaining attributes pass through under their own names. The skipped ones were already
    // used above, and copying them would set the id or the fitted width a second time.
    for (const QString& a : FAttribs) {
        const qsizetype eq = a.indexOf(u'=');
        const QString name = a.left(eq);
        // The view style travels in the object id; the library knows no
        // attribute of that name.
        if (Is(name, "object-id") || Is(name, "width") || Is(name, "viewstyle"))
            continue;
        dll.rpt_setattribute(FDocHandle, name, a.mid(eq + 1));
    }
    dll.rpt_endelement(FDocHandle, QStringLiteral("BLOCK"));
}

// ---------------------------------------------------------------------------
// The roads

void TOV_Document::ResetRunState()
{
    // The contexts are plain pointers to objects of the event, so a new run must not start with
    // those of an earlier one.
    FCurrentContextObject = nullptr;
    FCurrentContextGuest = nullptr;
    FcurrentRoomContext = nullptr;
    FCurrentRoomContextId.clear();
    FCurrentTableContextId.clear();
    FCurrentContextObjectId.clear();
    FRunningCommand = nullptr;
    FPageWidth = FPageHeight = 0;
    FBodyMarginLeft = FBodyMarginTop = FBodyMarginRight = FBodyMarginBottom = 0;
}

// Runs the whole command tree into a fresh library document and returns the PGX bytes, empty when
// the document cannot be created or yields nothing. Errors and the budget start anew with each
// run. On success the page measures are left standing until the next run resets them.
QByteArray TOV_Document::RunToPgx()
{
    auto& dll = OVLayoutDLL();
    ResetRunState();
    FErrors.clear();
    FBudget.Start();
    const lyt_dochandle handle = dll.doc_create(QStringLiteral("ovdoc"), QStringLiteral("PGX"));
    if (!handle)
        return {};
    QByteArray buffer;
    try {
        dll.doc_setencoding(handle, QStringLiteral("UTF-8"));
        if (FDocRoot)
            FDocRoot->Execute(handle);
        // The first call passes no buffer and only learns the size; the second fills it. If the
        // second fails, the bytes are dropped rather than returned half written.
        int size = 0;
        dll.doc_output2buf(handle, nullptr, size);
        if (size > 0) {
            buffer.resize(size);
            if (dll.doc_output2buf(handle, buffer.data(), size) != 0)
                buffer.clear();
        }
        if (Stopped() && FDocRoot)
            ForgetIncludes(FDocRoot.get());
        // What the library could not take joins the run's errors.
        for (const QString& line : QString::fromUtf8(dll.getproperty(handle, "ERRORLIST")).split(u'\n'))
            if (!line.trimmed().isEmpty())
                AddError(line.trimmed());
    } catch (...) {
        // The library document of a failed run goes too.
        dll.doc_destroy(handle);
        // Loops cut short by the exception did not clear their contexts, so they are cleared here
        // before it travels on.
        ResetRunState();
        throw;
    }
    // The error list above is read through this handle, so it has to be fetched before the
    // document goes.
    dll.doc_destroy(handle);
    return buffer;
}

// Walks the tree and makes each include command it meets forget what it holds. The walk does not
// go below an include; children of other types are passed over.
void TOV_Document::ForgetIncludes(TOV_DocCommand* command)
{
    if (auto* include = dynamic_cast<TOV_IncludeCommand*>(command)) {
        include->Forget();
        return;
    }
    for (int i = 0; i < command->ChildCount(); ++i)
        if (auto* child = dynamic_cast<TOV_DocCommand*>(command->Child(i)))
            ForgetIncludes(child);
}

// Returns the PGX output as lines. "\r\n" comes first in the pattern so that it counts as one
// break, not two. A final line break leaves an empty last entry, which is dropped: "a\nb\n" gives
// two lines, and an empty output gives none.
QStringList TOV_Document::Execute()
{
    const QString text = QString::fromUtf8(RunToPgx());
    static const QRegularExpression eol(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(eol);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Works in two stages: the report is run to PGX, then that PGX is fed to a second library document
// of kind PDF, which writes the file. The PDF document is created only after the check for pages,
// so a report without any leaves no file behind.
bool TOV_Document::OutputToPDF(const QString& pdffilename, QString* errorText)
{
    auto& dll = OVLayoutDLL();
    const QByteArray pgx = RunToPgx();
    // A page shows as a line holding nothing but NP, with or without a carriage return; "NPX" or
    // an NP within a line does not count. Latin-1 maps every byte to one character, so the search
    // works whatever text the output holds.
    static const QRegularExpression newPage(QStringLiteral("(^|\n)NP\r?(\n|$)"));
    if (!newPage.match(QString::fromLatin1(pgx)).hasMatch()) {
        if (errorText)
            *errorText = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_NO_PAGES"),
                                       QStringLiteral("The report has no pages; no PDF file was written."));
        return false;
    }
    const lyt_dochandle handle = dll.doc_create(QStringLiteral("ovpdfdoc"), QStringLiteral("PDF"));
    if (!handle)
        return false;
    dll.doc_appendpgx(handle, pgx);
    const int result = dll.doc_output2file(handle, pdffilename);
    dll.doc_destroy(handle);
    // Runs before the result is looked at, so the library's images are cleared after a failed
    // write as well.
    dll.clearimages();
    if (result != 0) {
        if (errorText)
            *errorText = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_PDF_FAILED"),
                                          QStringLiteral("The PDF file %s could not be written."), {pdffilename});
        return false;
    }
    return true;
}
