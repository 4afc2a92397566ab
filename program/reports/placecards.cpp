/*
 * Turns place-card markup into command trees, one per cell, and runs them guest by guest. The
 * factories all end in FromMarkup, so a sheet made from a card layout, from a file or from the
 * default template behaves alike. RunPlaceCards selects and sorts the guests, gets a sheet and
 * puts each guest into the document's context while that guest's cells run, which is how a guest
 * field in a cell finds its value. The place on the sheet is kept in FCardIndex, moved by
 * ExecuteNextCard and reset by NewPage. RunCardPageFormat stands apart from this path and only
 * settles the page size.
 */
#include "reports/placecards.h"

#include "cards/cardlayouts.h"
#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/programstate.h"
#include "platform/folders.h"
#include "reports/ovlayoutdll.h"
#include "reports/reportdocument.h"
#include "reports/reportlists.h"
#include "rooms/guest.h"
#include "rooms/roomobject.h"
#include "rooms/seat.h"

#include <QFile>

namespace {

// The file is read into memory in one piece, so its size is bounded first: 16 * 1024 * 1024 =
// 16,777,216 bytes.
constexpr qint64 kMaxMarkupFileSize = 16 * 1024 * 1024;

// Goes straight to the library and takes no steps from the document's budget.
void SendPageBreak(lyt_dochandle h)
{
    auto& dll = OVLayoutDLL();
    dll.rpt_startelement(h, QStringLiteral("PAGEBREAK"));
    dll.rpt_endelement(h, QStringLiteral("PAGEBREAK"));
}

QString RunErrorText(const char* key, const char* def, const QString& name)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QLatin1String(key), QLatin1String(def), {name});
}

// The card layout named for a guest by a field of its seat's metadata, else
// of the metadata of the seat's outermost table.
QString TableCardLayout(TOV_Guest* guest, const QString& field)
{
    TOV_Object* seat = guest->Seat();
    // A guest without a seat gets an empty name, as does one whose seat and table name nothing;
    // RunPlaceCards then uses its layout attribute.
    if (!seat)
        return {};
    QString name = seat->MetaDataField(field);
    if (name.isEmpty())
        if (TOV_Object* table = TOV_Object::FindOutermostTable(seat->EParent()))
            name = table->MetaDataField(field);
    return name;
}

// The card text's line breaks (BR) go on as the library takes them: it
// knows a line break only by its end, which prints a line feed. So the
// line feed is printed, and no start of an element it does not know is
// sent.
void HandOnLineBreaks(TOV_Document* document, TOV_DocCommand* command)
{
    for (int i = 0; i < command->ChildCount(); ++i) {
        // Text and raw XML are no commands and have no children to search.
        auto* child = dynamic_cast<TOV_DocCommand*>(command->Child(i));
        if (!child)
            continue;
        // Only an empty BR is exchanged. One with content is searched like other elements, so its
        // content is kept. The replacement goes to the same index, which keeps the order among its
        // siblings.
        if (child->Command().compare(QLatin1String("BR"), Qt::CaseInsensitive) == 0 && child->ChildCount() == 0)
            command->ReplaceChild(i, std::make_unique<TOV_DocText>(document, command, QStringLiteral("\n")));
        else
            HandOnLineBreaks(document, child);
    }
}

} // namespace

// Defined here because the header only declares TOV_DocCommand, and destroying FCards needs the
// complete type.
TPlaceCardLayout::~TPlaceCardLayout() = default;

std::unique_ptr<TPlaceCardLayout> TPlaceCardLayout::FromMarkup(TOV_Document* document, const QByteArray& markup,
                                                               const QString& name)
{
    std::unique_ptr<TPlaceCardLayout> layout(new TPlaceCardLayout(document));
    // Empty markup is no error: it gives a sheet without cells, which RunPlaceCards uses when the
    // default sheet fails.
    if (!markup.isEmpty())
        ParsePlaceCardMarkup(document, markup, name, layout->FCards);
    for (auto& cell : layout->FCards)
        HandOnLineBreaks(document, cell.get());
    return layout;
}

std::unique_ptr<TPlaceCardLayout> TPlaceCardLayout::CreateFromCardLayout(TOV_Document* document,
                                                                         const QString& layoutname, bool bDrawCardFrame)
{
    // A private copy whose groups are dissolved, so that a group's turn
    // reaches its members.
    TOV_CardLayout copy;
    if (TCardStore* store = CardStore())
        copy.SetCardLayout(store->Layouts().FindItemByName(layoutname));
    copy.CardCanvas()->Ungroup();
    // The layout's name stands where a file name would, so parse errors and the source of each
    // cell refer to it.
    return FromMarkup(document, copy.GetCardTemplate(bDrawCardFrame).toUtf8(), layoutname);
}

std::unique_ptr<TPlaceCardLayout> TPlaceCardLayout::CreateFromXml(TOV_Document* document, const QString& path)
{
    QFile f(path);
    // Kind and size are tested before the file is opened. For the default sheet RunPlaceCards
    // catches this exception and turns it into a message.
    if (!ov::IsRegularFileWithin(path, kMaxMarkupFileSize) || !f.open(QIODevice::ReadOnly))
        throw EInOutError(
            RunErrorText("REPORT_CARDSHEET_UNREADABLE", "The sheet of place cards %s cannot be read.", path));
    return FromMarkup(document, f.readAll(), path);
}

std::unique_ptr<TPlaceCardLayout> TPlaceCardLayout::CreateDefault(TOV_Document* document)
{
    return CreateFromXml(document, TemplatesFolderPath(QStringLiteral("default_cards.xml")));
}

void TPlaceCardLayout::ExecuteNextCard(lyt_dochandle dochandle)
{
    if (FCards.empty())
        return;
    // The break is sent when a further card comes, not when the sheet fills, so a full last sheet
    // leaves no blank page behind. With two cells the index goes 0, 1, then reaches 2: break, and
    // back to 0.
    if (++FCardIndex >= CellCount()) {
        SendPageBreak(dochandle);
        FCardIndex = 0;
    }
    FCards[static_cast<size_t>(FCardIndex)]->Execute(dochandle);
}

void TPlaceCardLayout::NewPage(lyt_dochandle dochandle)
{
    // An index of -1 means that no card is on the sheet. No break is sent then, so calling this
    // twice gives no empty page.
    if (FCardIndex < 0)
        return;
    SendPageBreak(dochandle);
    FCardIndex = -1;
}

// ---------------------------------------------------------------------------
// Commands

void RunPlaceCards(TOV_DocCommand* command)
{
    TOV_Document* doc = command->Document();
    const lyt_dochandle h = command->DocHandle();
    TGuestReport report(doc);
    // The body runs first, since the selection and the sort order below are taken from the report
    // handed to it.
    RunListBody(command, doc->FCurrentGuestReport, report);

    std::vector<TOV_Guest*> guests = ReportGuestRows(doc, report);
    // Counts guests, not cards: 10 guests with 2 cards each give 10. It is set before the
    // attributes below are expanded.
    if (TProgramState* state = doc->State())
        state->SetFieldValue(QStringLiteral("LOCAL.SELCOUNT"), doc->ReportData(), QString::number(guests.size()));
    const QString perGuest = command->Expanded(QStringLiteral("cards-per-guest"));
    // A missing or unreadable number means one card. Only a number below 1, such as 0, prints
    // nothing and is reported.
    const int cardsPerGuest = StrToIntDefault(perGuest, 1);
    if (cardsPerGuest < 1 && !guests.empty())
        doc->AddError(RunErrorText("REPORT_NO_CARDS_PER_GUEST",
                                   "The number of cards per guest is %s: no cards were printed.", perGuest));
    const bool drawFrame = StrToBoolDefault(command->Expanded(QStringLiteral("drawframe")), false);
    const QString tableField = command->Expanded(QStringLiteral("table-cardlayout"));
    const QString layoutName = command->Expanded(QStringLiteral("layout"));
    SortGuestRows(doc->Event(), guests, report.FSortedBy);

    // Returns a sheet in each case, if need be one without cells, so the loop below need not test
    // for nullptr. Only errors of the default sheet are caught here.
    auto make = [&](const QString& name) {
        std::unique_ptr<TPlaceCardLayout> layout;
        if (name.isEmpty()) {
            // The default sheet missing or broken: said, and no cards.
            try {
                layout = TPlaceCardLayout::CreateDefault(doc);
            } catch (const EOvError& e) {
                doc->AddError(e.message());
                return TPlaceCardLayout::FromMarkup(doc, QByteArray(), name);
            }
            return layout;
        }
        layout = TPlaceCardLayout::CreateFromCardLayout(doc, name, drawFrame);
        // Cards that cannot be printed are said so, not left out quietly.
        if (layout->CellCount() == 0 && !guests.empty()) {
            TCardStore* store = CardStore();
            const TOV_CardLayout* found = store ? store->Layouts().FindItemByName(name) : nullptr;
            if (!found)
                doc->AddError(RunErrorText("REPORT_CARDLAYOUT_MISSING", "There is no card layout %s.", name));
            else if (!found->CardFormat())
                doc->AddError(RunErrorText("REPORT_CARDLAYOUT_EMPTY", "The card layout %s has no card format.", name));
            else if (const QString why = found->SheetRefusal(); !why.isEmpty())
                doc->AddError(why);
        }
        return layout;
    };
    std::unique_ptr<TPlaceCardLayout> layout;
    QString inUse;
    // Without a table field one sheet serves the whole run, so guests fill it without gaps.
    if (tableField.isEmpty()) {
        layout = make(layoutName);
        inUse = layoutName;
    }
    for (TOV_Guest* guest : guests) {
        if (!tableField.isEmpty()) {
            QString name = TableCardLayout(guest, tableField);
            if (name.isEmpty())
                name = layoutName;
            // A change of layout ends the sheet, and layouts are not kept for later: guests with
            // A, A, B, A use three sheets. Testing for no layout is needed for the first guest,
            // whose empty name would equal the initial inUse.
            if (!layout || name != inUse) {
                if (layout)
                    layout->NewPage(h);
                layout = make(name);
                inUse = name;
            }
        }
        // A run whose budget is spent makes no further cards.
        if (doc->Stopped())
            break;
        doc->FCurrentContextGuest = guest;
        try {
            // The budget is asked before each card, so a large number per guest ends early. A
            // sheet without cells must not enter the loop, as it would never advance.
            for (int i = 0; i < cardsPerGuest && layout->CellCount() > 0 && !doc->Stopped(); ++i)
                layout->ExecuteNextCard(h);
        } catch (...) {
            // The context guest has to be cleared on this way out too, or later fields would still
            // read from this guest.
            doc->FCurrentContextGuest = nullptr;
            throw;
        }
        doc->FCurrentContextGuest = nullptr;
    }
}

void RunCardPageFormat(TOV_DocCommand* command)
{
    TOV_Document* doc = command->Document();
    const QString layoutName = command->Expanded(QStringLiteral("layout"));
    const QString formatName = command->Expanded(QStringLiteral("format"));
    const TOV_CardFormat* format = nullptr;
    if (TCardStore* store = CardStore()) {
        // A layout name takes precedence: if it is not found or has no format, the format
        // attribute is not tried.
        if (!layoutName.isEmpty()) {
            if (const TOV_CardLayout* layout = store->Layouts().FindItemByName(layoutName))
                format = layout->CardFormat();
        } else {
            format = store->Formats().FindItemByName(formatName);
        }
    }
    // A format without a positive width and height counts as missing. The page becomes 210 by 297
    // mm in the document only; no PAGE_STYLE is sent, and without a name there is no message
    // either.
    if (!format || format->PageWidth() <= 0 || format->PageHeight() <= 0) {
        doc->FPageWidth = 210;
        doc->FPageHeight = 297;
        const QString name = layoutName.isEmpty() ? formatName : layoutName;
        if (!name.isEmpty())
            doc->AddError(RunErrorText("REPORT_PAGEFORMAT_MISSING", "No page format for %s: the page is A4.", name));
        return;
    }
    doc->FPageWidth = format->PageWidth();
    doc->FPageHeight = format->PageHeight();
    auto& dll = OVLayoutDLL();
    const lyt_dochandle h = command->DocHandle();
    dll.rpt_startelement(h, QStringLiteral("PAGE_STYLE"));
    dll.rpt_setattribute(h, QStringLiteral("page_width"), FormatMillimetres(doc->FPageWidth));
    dll.rpt_setattribute(h, QStringLiteral("page_height"), FormatMillimetres(doc->FPageHeight));
    dll.rpt_endelement(h, QStringLiteral("PAGE_STYLE"));
}
