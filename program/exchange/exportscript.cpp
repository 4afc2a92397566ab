/*
 * Reads an XML export script into a tree of commands and runs that tree to produce text lines. The
 * parser builds the tree under OV_EXPORT; ExecuteExport then copies the settings, executes the
 * root and returns the collected lines. Commands share the TOV_Export: they expand attribute
 * values against its settings copy and write through AppendText and NewLine. Inside a GUESTLIST,
 * child commands describe columns and conditions in the current TGuestExport, and the list is
 * written after the last child has run. A script that cannot be read leaves no tree, and its
 * export is empty.
 */
#include "exchange/exportscript.h"

#include "controls/mainform.h"
#include "event/eventdata.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/exportcommands.h"
#include "exchange/textimport.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/xmlreader.h"
#include "rooms/guest.h"

#include <QRegularExpression>

// The control flags of the script files (cfBreak, cfContinue), in the
// namespace of their own where the program gives them one.
namespace ovscripts {
}
using namespace ovscripts;

namespace {

// A value a reader of the file must get back whole: quoted when it holds
// the separator, the quote or a line end.
QString JoinExportLine(const QStringList& values, QChar quote, QChar sep)
{
    // Doubling the quote inside a quoted value lets a reader tell it from the closing one. With
    // comma and double quote, the values a, b,c and d"e become a,"b,c","d""e".
    QString out;
    for (qsizetype i = 0; i < values.size(); ++i) {
        QString v = values[i];
        if (v.contains(sep) || v.contains(quote) || v.contains(u'\n') || v.contains(u'\r'))
            v = quote + v.replace(quote, QString(2, quote)) + quote;
        if (i)
            out += sep;
        out += v;
    }
    return out;
}

} // namespace

// ---- Guest selections -------------------------------------------------------------------------------

namespace ovexport {

// Adds one condition from its text form: a bare keyword, or field, operator and value.
// "LASTNAME=%Sch" becomes field LASTNAME, operator coMatchStart and value Sch.
void TGuestSelections::SetCondition(const QString& text)
{
    TGuestSelection sel;
    if (text == QLatin1String("ANY") || text == QLatin1String("SEATED") || text == QLatin1String("!SEATED")) {
        sel.FOperator = text == QLatin1String("ANY") ? coAny : text == QLatin1String("SEATED") ? coSeated : coNotSeated;
        FSelectionList.push_back(sel);
        return;
    }
    static const struct {
        const char* op;
        TConditionOp kind;
    } ops[] = {{"!=", coNotEqual}, {"*=", coIn},       {"=%", coMatchStart},
               {"=*", coMatch},    {"<>", coNotEqual}, {"==", coEqual}};
    // The order of the table decides, not the position in the text: the first operator found wins.
    // It must stand at position 1 or later, since a field name has to precede it, and mid(p + 2)
    // relies on operators being two characters long.
    for (const auto& o : ops) {
        const qsizetype p = text.indexOf(QLatin1String(o.op));
        if (p >= 1) {
            sel.FOperator = o.kind;
            sel.FFieldName = text.left(p);
            sel.FFieldValue = text.mid(p + 2);
            break;
        }
    }
    // A text without an operator is stored too, with the default values of TGuestSelection.
    FSelectionList.push_back(sel);
}

// Without conditions each guest matches.
bool TGuestSelections::Matches(TOV_Guest* guest) const
{
    bool result = true;
    for (const TGuestSelection& c : FSelectionList) {
        // Keyword conditions such as SEATED carry no field name, so there is no value to fetch for
        // them.
        const QString value = c.FFieldName.isEmpty() ? QString() : guest->GetFieldValue(c.FFieldName);
        switch (c.FOperator) {
        case coAny: break;
        case coEqual:
            if (!ScriptTextsEqual(value, c.FFieldValue))
                result = false;
            break;
        case coNotEqual:
            if (ScriptTextsEqual(value, c.FFieldValue))
                result = false;
            break;
        case coMatch:
            // Ignores case, and an empty search text is contained in any value.
            if (!value.contains(c.FFieldValue, Qt::CaseInsensitive))
                result = false;
            break;
        case coMatchStart:
            if (!value.startsWith(c.FFieldValue, Qt::CaseInsensitive))
                result = false;
            break;
        // Compares whole list items with regard to case, unlike the two match operators above.
        case coIn: result = CommaTextToList(c.FFieldValue).contains(value); break;
        case coSeated: result = guest->IsSeated(); break;
        case coNotSeated: result = !guest->IsSeated(); break;
        case coNot: result = false; break;
        }
    }
    return result;
}

} // namespace ovexport

// ---- The guest list of a GUESTLIST element ------------------------------------------------------------

struct TGuestExport {
    bool FInvitedOnly = false;
    QString FSortedBy;
    QString FFilterBy;
    QStringList FColumnFields;
    QStringList FColumnHeaders;
    std::unique_ptr<ovexport::TGuestSelections> FSelections;

    void WriteGuestList(TOV_Export* doc);
};

void TGuestExport::WriteGuestList(TOV_Export* doc)
{
    QString sepText = doc->ExpandExportValue(QStringLiteral("@EXP_FIELDSEP"));
    QString quoteText = doc->ExpandExportValue(QStringLiteral("@EXP_FIELDQUOTE"));
    // Only the first character of each setting counts. An empty setting falls back to the comma or
    // the double quote.
    const QChar sep = sepText.isEmpty() ? QChar(u',') : sepText.at(0);
    const QChar quote = quoteText.isEmpty() ? QChar(u'"') : quoteText.at(0);
    const bool neutralise = doc->DataSet()->GetFieldAsBoolean(QStringLiteral("EXP_NEUTRALISEFORMULAS"), false);
    // Without columns not even a header line is written.
    if (FColumnFields.isEmpty())
        return;
    // The header goes out before the event is looked at, so an export without an event still names
    // its columns.
    doc->AppendText(JoinExportLine(FColumnHeaders, quote, sep));
    doc->NewLine();

    TEventDataset* event = doc->Event();
    if (!event)
        return;
    TPersonList* list = event->GuestList();
    std::vector<TOV_Guest*> guests;
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        if (FInvitedOnly && !g->Invited())
            continue;
        if (FSelections && !FSelections->Matches(g))
            continue;
        guests.push_back(g);
    }
    // Keys from the last to the first, each a stable sort: the first key
    // decides, ties go to the next.
    QStringList keys;
    for (const QString& k : FSortedBy.split(QRegularExpression(QStringLiteral("[|\\s]+")), Qt::SkipEmptyParts))
        keys << k;
    // Take "GROUP|LASTNAME" with B Smith, A Young, A Adams. Sorting by LASTNAME gives Adams,
    // Smith, Young; the stable sort by GROUP then gives A Adams, A Young, B Smith. An unstable
    // sort would lose the order within group A.
    for (qsizetype k = keys.size() - 1; k >= 0; --k) {
        const QString field = keys[k];
        const bool numeric = GuestFieldType(QStringLiteral("GUESTDATA"), field) == ovInteger;
        // Fetches each guest's value once per key, so the comparisons do not ask the guest again
        // and see the same value throughout the sort.
        std::vector<std::pair<TOV_Guest*, QString>> keyed;
        keyed.reserve(guests.size());
        for (TOV_Guest* g : guests)
            keyed.emplace_back(g, g->GetFieldValue(field));
        std::stable_sort(keyed.begin(), keyed.end(), [numeric](const auto& a, const auto& b) {
            // As numbers 9 comes before 10; compared as text it would be the other way round.
            if (numeric)
                return StrToIntZero(a.second) < StrToIntZero(b.second);
            return QString::localeAwareCompare(a.second.toLower(), b.second.toLower()) < 0;
        });
        for (size_t i = 0; i < keyed.size(); ++i)
            guests[i] = keyed[i].first;
    }
    for (TOV_Guest* g : guests) {
        QStringList values;
        for (const QString& f : FColumnFields) {
            // What the lists show: choices in the user's language, yes and
            // no, the role's and the group's names.
            QString v = GuestValueText(g, f);
            // Done before the line is joined, so the apostrophe ends up inside the quotes and a
            // spreadsheet takes the value as text, not as a formula.
            if (neutralise && ovexchange::LooksLikeFormula(v))
                v.prepend(u'\'');
            values << v;
        }
        doc->AppendText(JoinExportLine(values, quote, sep));
        doc->NewLine();
    }
}

// ---- Commands -------------------------------------------------------------------------------------

TOV_ExpOpcode::TOV_ExpOpcode(TOV_Export* document, TOV_ExpCommand* owner) : FDocument(document), FOwner(owner)
{
    // The owner takes the node over during construction, so a node with an owner is created with a
    // bare new and must not be deleted by its creator.
    if (owner)
        owner->FCommandList.emplace_back(this);
}

TOV_ExpText::TOV_ExpText(TOV_Export* document, TOV_ExpCommand* owner, const QString& text)
    : TOV_ExpOpcode(document, owner), FText(text)
{
}

void TOV_ExpText::Execute() { FDocument->AppendText(FText); }

TOV_ExpCommand::TOV_ExpCommand(TOV_Export* document, TOV_ExpCommand* owner, const QString& command,
                               const QStringList& attribs)
    : TScriptCommand(document, owner, command, attribs)
{
}

// Tells an attribute that is present but empty from one that is absent, which the value alone does
// not show.
bool TOV_ExpCommand::HasAttribute(const QString& name) const
{
    for (const QString& line : FAttribs) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool TOV_ExpCommand::Compare()
{
    const bool equal = FDocument->ExpandExportValue(Attribute(QStringLiteral("select")))
                           .compare(FDocument->ExpandExportValue(Attribute(QStringLiteral("value"))),
                                    Qt::CaseInsensitive) == 0;
    // Only the exact text "not" inverts; any other operator text leaves the test for equality.
    return Attribute(QStringLiteral("operator")) == QLatin1String("not") ? !equal : equal;
}

void TOV_ExpCommand::ExecuteOther()
{
    TOV_Export* doc = FDocument;
    auto expand = [&](const char* name) { return doc->ExpandExportValue(Attribute(QLatin1String(name))); };
    // Handles the elements the export adds to the shared script commands. Those that describe a
    // guest list do nothing outside a GUESTLIST, where there is no current export to fill.
    if (ScriptNameIs(FCommand, "GUESTLIST")) {
        ExecuteGuestList();
    } else if (ScriptNameIs(FCommand, "COLUMNFIELD")) {
        if (TGuestExport* g = doc->FCurrentGuestExport) {
            const QString field = expand("field-name");
            QString header;
            // An explicit column-header wins even when it is empty, which gives a column without a
            // title. Otherwise the field's localized name is used.
            if (HasAttribute(QStringLiteral("column-header")))
                header = expand("column-header");
            else if (!field.isEmpty())
                header = LocalizedText(QStringLiteral("DATA_TEXT"), field, field);
            // Field and header are appended together, since WriteGuestList relies on both lists
            // having the same length and order.
            g->FColumnFields << field;
            g->FColumnHeaders << header;
        }
    } else if (ScriptNameIs(FCommand, "GUESTSELECTION")) {
        if (TGuestExport* g = doc->FCurrentGuestExport)
            g->FSelections = std::make_unique<ovexport::TGuestSelections>();
        for (const auto& child : FCommandList)
            child->Execute();
    } else if (ScriptNameIs(FCommand, "sel-condition")) {
        if (TGuestExport* g = doc->FCurrentGuestExport; g && g->FSelections)
            g->FSelections->SetCondition(expand("value"));
    } else if (ScriptNameIs(FCommand, "for")) {
        ExecuteFor();
    } else if (ScriptNameIs(FCommand, "br")) {
        doc->NewLine();
    } else {
        // OV_EXPORT and any other element: a block.
        FControlFlags = {};
        ExecuteChildren({cfBreak, cfContinue});
    }
}

void TOV_ExpCommand::ExecuteGuestList()
{
    TOV_Export* doc = FDocument;
    // Lives on the stack for the length of this call, and the document points to it meanwhile. The
    // pointer is put back before returning, so it does not dangle and an enclosing GUESTLIST
    // regains its own state.
    TGuestExport state;
    state.FInvitedOnly = Attribute(QStringLiteral("invited")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    state.FSortedBy = doc->ExpandExportValue(Attribute(QStringLiteral("sorted-by")));
    state.FFilterBy = Attribute(QStringLiteral("filter-by"));
    TGuestExport* previous = doc->FCurrentGuestExport;
    doc->FCurrentGuestExport = &state;
    for (const auto& child : FCommandList)
        child->Execute();
    // Writing last means columns and conditions may stand in any order in the script. Text or line
    // breaks among the children run straight away and therefore come out ahead of the list.
    state.WriteGuestList(doc);
    doc->FCurrentGuestExport = previous;
}

void TOV_ExpCommand::ExecuteFor()
{
    TOV_Export* doc = FDocument;
    const QString var = Attribute(QStringLiteral("var"));
    const int start = StrToIntZero(doc->ExpandExportValue(Attribute(QStringLiteral("start"))));
    const int end = StrToIntZero(doc->ExpandExportValue(Attribute(QStringLiteral("end"))));
    const int increment = StrToIntDefault(doc->ExpandExportValue(Attribute(QStringLiteral("increment"))), 1);
    // A step of zero would never reach the end, so the loop is skipped altogether.
    if (increment == 0)
        return;
    // A loop may not run away: at most a million passes.
    int passes = 0;
    // The end value is included and a negative step counts down: 1 to 5 by 2 gives 1, 3, 5, and 3
    // to 1 by -1 gives 3, 2, 1. The counter has 64 bits so that a step past the largest int does
    // not overflow.
    for (qint64 i = start; increment > 0 ? i <= end : i >= end; i += increment) {
        if (++passes > 1000000)
            break;
        // The counter goes into the settings copy under the plain name.
        doc->DataSet()->SetField(var, QString::number(i));
        // Cleared for each pass, so a continue ends only its own pass. A break is consumed below
        // and does not reach the commands around the loop.
        FControlFlags = {};
        ExecuteChildren({cfBreak, cfContinue});
        if (FControlFlags.contains(cfBreak)) {
            FControlFlags = {};
            break;
        }
    }
}

// ---- Reading the script --------------------------------------------------------------------------------

class TOV_ExportParser : public ov::XmlHandler {
public:
    explicit TOV_ExportParser(TOV_Export* doc) : doc_(doc) {}
    // Attributes are gathered here ahead of the startElement they belong to, which takes them and
    // leaves the list empty for the next element.
    void attribute(const QString& name, const QString& value) override { attrs_ << name + u'=' + value; }
    void startElement(const QString& name) override
    {
        QStringList attrs = std::exchange(attrs_, {});
        attrs.sort(Qt::CaseInsensitive);
        if (ScriptNameIs(name, "OV_EXPORT")) {
            doc_->FDocRoot = std::make_unique<TOV_ExpCommand>(doc_, nullptr, name, attrs);
            // Elements outside OV_EXPORT find no current command and are ignored.
            current_ = doc_->FDocRoot.get();
        } else if (current_) {
            // Owned by the current command.
            current_ = new TOV_ExpCommand(doc_, current_, name, attrs);
        }
    }
    void characters(const QString& text) override
    {
        // Whitespace between elements is dropped, so indenting the script does not show in the
        // output. Text with other characters is kept whole, including its spaces and line ends.
        if (current_ && !text.trimmed().isEmpty())
            new TOV_ExpText(doc_, current_, text);
    }
    void endElement(const QString& name) override
    {
        if (ScriptNameIs(name, "OV_EXPORT"))
            current_ = nullptr;
        else if (current_)
            current_ = current_->Owner();
    }

private:
    TOV_Export* doc_;
    TOV_ExpCommand* current_ = nullptr;
    QStringList attrs_;
};

TOV_Export::TOV_Export() : FExportData(std::make_unique<TExportDataset>()) {}

TOV_Export::TOV_Export(const QString& templatename) : TOV_Export()
{
    // The parser is needed only while reading. The tree it builds belongs to this object, and its
    // commands keep pointers back to it.
    TOV_ExportParser parser(this);
    try {
        ParseScriptFile(templatename, parser);
    } catch (const EScriptFileError& e) {
        // A script that does not read whole runs nothing.
        FDocRoot.reset();
        FError = e.message();
    }
}

TOV_Export::~TOV_Export() = default;

// Works on a copy of the settings because loops store their counters there, and the caller's data
// set must not receive them. Clearing first removes counters and settings of the previous run from
// the shared exporter.
QStringList TOV_Export::ExecuteExport(TGenericDataSet* exportdata, TEventDataset* event)
{
    FExportData->Clear();
    if (exportdata)
        for (int i = 0; i < exportdata->Count(); ++i)
            FExportData->SetField(exportdata->NameAt(i), exportdata->ValueAt(i));
    FEvent = event;
    FExportText.clear();
    if (FDocRoot)
        FDocRoot->Execute();
    // The event is borrowed for the run only, so the exporter holds no pointer to it once the
    // event may be closed.
    FEvent = nullptr;
    return std::exchange(FExportText, {});
}

// The last entry is the line still being written. After "A,B", NewLine and "1,2" the list holds
// two lines; another NewLine adds an empty third for whatever follows.
void TOV_Export::AppendText(const QString& text)
{
    if (FExportText.isEmpty())
        FExportText << text;
    else
        FExportText.last() += text;
}

void TOV_Export::NewLine() { FExportText << QString(); }

QString TOV_Export::ExpandExportValue(const QString& value) const { return expandAt(value, 0); }

QString TOV_Export::expandAt(const QString& value, int depth) const
{
    // The depth limit ends expressions nested too deeply with an empty text. A value beginning
    // with # is empty as well.
    if (depth > MaxExpressionDepth || value.isEmpty() || value.startsWith(u'#'))
        return {};
    const QChar first = value.at(0);
    if (first == u'$') {
        // The part after the dollar sign is expanded first, so the caption's key may itself come
        // from another expression.
        const QString key = expandAt(value.mid(1), depth + 1);
        return LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
    }
    // A quoted literal: the text between the first and the last character.
    if (first == u'\'')
        return value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
    // The export expands both parts of a concatenation.
    if (value.startsWith(QLatin1String("=concat("), Qt::CaseInsensitive)) {
        // Skips the 8 characters of "=concat(" and splits at the first comma. For =concat('A','B')
        // the parts are 'A' and 'B' once chopped removes the closing bracket, giving AB. A nested
        // concat works as the second part, because its own commas come after the first one.
        const QString rest = value.mid(8);
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            return QStringLiteral("ERROR: ") + value;
        return expandAt(rest.left(comma), depth + 1) + expandAt(rest.mid(comma + 1).chopped(1), depth + 1);
    }
    // Field references, counts and plain values as in every script file.
    return EvaluateScriptValue(value, FExportData.get(), QStringLiteral("EXPORTDATA."));
}

// The last line is ended as well, and an empty list gives an empty text.
QString ExportLinesText(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}
