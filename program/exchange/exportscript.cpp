#include "exchange/exportscript.h"

#include "event/eventdata.h"
#include "event/personlist.h"
#include "exchange/textimport.h"
#include "foundation/mainform.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/xmlreader.h"
#include "rooms/guest.h"

#include <QFile>
#include <QRegularExpression>

namespace {

bool StartsWithNoCase(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString StripExportData(const QString& address)
{
    return StartsWithNoCase(address, QStringLiteral("EXPORTDATA.")) ? address.mid(11) : address;
}

// A value a reader of the file must get back whole: quoted when it holds
// the separator, the quote or a line end.
QString JoinExportLine(const QStringList& values, QChar quote, QChar sep)
{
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
    for (const auto& o : ops) {
        const qsizetype p = text.indexOf(QLatin1String(o.op));
        if (p >= 1) {
            sel.FOperator = o.kind;
            sel.FFieldName = text.left(p);
            sel.FFieldValue = text.mid(p + 2);
            break;
        }
    }
    FSelectionList.push_back(sel);
}

bool TGuestSelections::Matches(TOV_Guest* guest) const
{
    auto chopTrailing = [](QString s) {
        while (!s.isEmpty() && s.back() == u' ')
            s.chop(1);
        return s;
    };
    bool result = true;
    for (const TGuestSelection& c : FSelectionList) {
        const QString value = c.FFieldName.isEmpty() ? QString() : guest->GetFieldValue(c.FFieldName);
        switch (c.FOperator) {
        case coAny: break;
        case coEqual:
            if (chopTrailing(value).compare(chopTrailing(c.FFieldValue), Qt::CaseInsensitive) != 0)
                result = false;
            break;
        case coNotEqual:
            if (chopTrailing(value).compare(chopTrailing(c.FFieldValue), Qt::CaseInsensitive) == 0)
                result = false;
            break;
        case coMatch:
            if (!value.contains(c.FFieldValue, Qt::CaseInsensitive))
                result = false;
            break;
        case coMatchStart:
            if (!value.startsWith(c.FFieldValue, Qt::CaseInsensitive))
                result = false;
            break;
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
    const QChar sep = sepText.isEmpty() ? QChar(u',') : sepText.at(0);
    const QChar quote = quoteText.isEmpty() ? QChar(u'"') : quoteText.at(0);
    const bool neutralise = doc->ExportData()->GetFieldAsBoolean(QStringLiteral("EXP_NEUTRALISEFORMULAS"), false);
    if (FColumnFields.isEmpty())
        return;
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
    for (qsizetype k = keys.size() - 1; k >= 0; --k) {
        const QString field = keys[k];
        const bool numeric = GuestFieldType(QStringLiteral("GUESTDATA"), field) == ovInteger;
        std::vector<std::pair<TOV_Guest*, QString>> keyed;
        keyed.reserve(guests.size());
        for (TOV_Guest* g : guests)
            keyed.emplace_back(g, g->GetFieldValue(field));
        std::stable_sort(keyed.begin(), keyed.end(), [numeric](const auto& a, const auto& b) {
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
            QString v = f.isEmpty() ? QString() : g->GetFieldValue(f);
            if (neutralise && ovexchange::LooksLikeFormula(v))
                v.prepend(u'\'');
            values << v;
        }
        doc->AppendText(JoinExportLine(values, quote, sep));
        doc->NewLine();
    }
}

// ---- Commands -------------------------------------------------------------------------------------

TOV_ExpOpcode::TOV_ExpOpcode(TOV_Export* document, TOV_ExpCommand* owner) : FDocument(document), FOwner(owner) {}

TOV_ExpOpcode::~TOV_ExpOpcode() = default;

TOV_ExpText::TOV_ExpText(TOV_Export* document, TOV_ExpCommand* owner, QString text)
    : TOV_ExpOpcode(document, owner), FText(std::move(text))
{
}

void TOV_ExpText::Execute(int) { FDocument->AppendText(FText); }

TOV_ExpCommand::TOV_ExpCommand(TOV_Export* document, TOV_ExpCommand* owner, QString command, QStringList attribs)
    : TOV_ExpOpcode(document, owner), FCommand(std::move(command)), FAttribs(std::move(attribs))
{
}

bool TOV_ExpCommand::is(const char* name) const
{
    return FCommand.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString TOV_ExpCommand::Attrib(const QString& name) const { return ListValue(FAttribs, name); }

bool TOV_ExpCommand::HasAttrib(const QString& name) const { return ListIndexOfName(FAttribs, name) >= 0; }

void TOV_ExpCommand::runChildren(int dochandle, int stopFlags)
{
    for (auto& child : FCommandList) {
        child->Execute(dochandle);
        if (FControlFlags & stopFlags)
            break;
    }
}

void TOV_ExpCommand::markUpTo(int flag, std::initializer_list<const char*> stops)
{
    for (TOV_ExpCommand* c = this; c; c = c->Owner()) {
        c->FControlFlags |= flag;
        if (!c->Owner())
            break;
        bool stop = false;
        for (const char* s : stops)
            stop = stop || c->is(s);
        if (stop && c != this)
            break;
    }
}

void TOV_ExpCommand::Execute(int dochandle)
{
    TOV_Export* doc = FDocument;
    auto expand = [&](const char* name) { return doc->ExpandExportValue(Attrib(QLatin1String(name))); };
    if (is("root")) {
        runChildren(dochandle, 0);
    } else if (is("GUESTLIST")) {
        TGuestExport state;
        state.FInvitedOnly = Attrib(QStringLiteral("invited")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        state.FSortedBy = expand("sorted-by");
        state.FFilterBy = Attrib(QStringLiteral("filter-by"));
        TGuestExport* previous = doc->FCurrentGuestExport;
        doc->FCurrentGuestExport = &state;
        runChildren(dochandle, 0);
        state.WriteGuestList(doc);
        doc->FCurrentGuestExport = previous;
    } else if (is("COLUMNFIELD")) {
        if (TGuestExport* g = doc->FCurrentGuestExport) {
            const QString field = expand("field-name");
            QString header;
            if (HasAttrib(QStringLiteral("column-header")))
                header = expand("column-header");
            else if (!field.isEmpty())
                header = LocalizedText(QStringLiteral("DATA_TEXT"), field, field);
            g->FColumnFields << field;
            g->FColumnHeaders << header;
        }
    } else if (is("GUESTSELECTION")) {
        if (TGuestExport* g = doc->FCurrentGuestExport)
            g->FSelections = std::make_unique<ovexport::TGuestSelections>();
        runChildren(dochandle, 0);
    } else if (is("sel-condition")) {
        if (TGuestExport* g = doc->FCurrentGuestExport; g && g->FSelections)
            g->FSelections->SetCondition(expand("value"));
    } else if (is("select")) {
        FControlFlags = 0;
        runChildren(dochandle, cfBreak);
        FControlFlags &= ~cfBreak;
    } else if (is("case")) {
        const QString mine = expand("value");
        const QString theirs = FOwner ? doc->ExpandExportValue(FOwner->Attrib(QStringLiteral("value"))) : QString();
        if (mine == theirs) {
            FControlFlags = 0;
            runChildren(dochandle, cfBreak | cfContinue);
        }
    } else if (is("if")) {
        bool cond = expand("select").compare(expand("value"), Qt::CaseInsensitive) == 0;
        if (Attrib(QStringLiteral("operator")) == QLatin1String("not"))
            cond = !cond;
        if (cond) {
            FControlFlags = 0;
            runChildren(dochandle, cfBreak | cfContinue);
        }
    } else if (is("for")) {
        const QString var = Attrib(QStringLiteral("var"));
        const int start = StrToIntZero(expand("start"));
        const int end = StrToIntZero(expand("end"));
        const int increment = StrToIntDefault(expand("increment"), 1);
        if (increment == 0)
            return;
        // A loop may not run away: at most a million passes.
        int passes = 0;
        for (qint64 i = start; increment > 0 ? i <= end : i >= end; i += increment) {
            if (++passes > 1000000)
                break;
            doc->ExportData()->SetField(var, QString::number(i));
            FControlFlags = 0;
            runChildren(dochandle, cfBreak | cfContinue);
            if (FControlFlags & cfBreak) {
                FControlFlags = 0;
                break;
            }
        }
    } else if (is("break")) {
        markUpTo(cfBreak, {"select", "for"});
    } else if (is("continue")) {
        markUpTo(cfContinue, {"case", "for"});
    } else if (is("set")) {
        const QString value = expand("value");
        const QString var = Attrib(QStringLiteral("var"));
        if (TOVMainForm* mf = MainForm(); mf && var.indexOf(u'.') >= 1)
            mf->SetFieldValue(var, doc->ExportData(), value);
        else
            doc->ExportData()->SetField(var, value);
    } else if (is("br")) {
        doc->NewLine();
    } else {
        FControlFlags = 0;
        runChildren(dochandle, cfBreak | cfContinue);
    }
}

// ---- Reading the script --------------------------------------------------------------------------------

class TOV_ExportParser : public ov::XmlHandler {
public:
    explicit TOV_ExportParser(TOV_Export* doc) : doc_(doc) {}
    void attribute(const QString& name, const QString& value) override { attrs_ << name + u'=' + value; }
    void startElement(const QString& name) override
    {
        QStringList attrs = attrs_;
        attrs_.clear();
        attrs.sort(Qt::CaseInsensitive);
        if (name.compare(QLatin1String("OV_EXPORT"), Qt::CaseInsensitive) == 0) {
            doc_->FDocRoot = std::make_unique<TOV_ExpCommand>(doc_, nullptr, name, attrs);
            current_ = doc_->FDocRoot.get();
            return;
        }
        if (!current_) {
            ++outside_;
            return;
        }
        auto cmd = std::make_unique<TOV_ExpCommand>(doc_, current_, name, attrs);
        TOV_ExpCommand* raw = cmd.get();
        current_->AddChild(std::move(cmd));
        current_ = raw;
    }
    void characters(const QString& text) override
    {
        if (current_ && !text.trimmed().isEmpty())
            current_->AddChild(std::make_unique<TOV_ExpText>(doc_, current_, text));
    }
    void endElement(const QString& name) override
    {
        if (outside_ > 0) {
            --outside_;
            return;
        }
        if (current_ && name.compare(QLatin1String("OV_EXPORT"), Qt::CaseInsensitive) != 0)
            current_ = current_->Owner();
        else
            current_ = nullptr;
    }

private:
    TOV_Export* doc_;
    TOV_ExpCommand* current_ = nullptr;
    QStringList attrs_;
    int outside_ = 0;
};

TOV_Export::TOV_Export(const QString& templatename)
{
    QFile f(templatename);
    if (!f.open(QIODevice::ReadOnly)) {
        FError = f.errorString();
        return;
    }
    parse(f.readAll());
}

std::unique_ptr<TOV_Export> TOV_Export::FromText(const QByteArray& script)
{
    std::unique_ptr<TOV_Export> e(new TOV_Export());
    e->parse(script);
    return e;
}

TOV_Export::~TOV_Export() = default;

void TOV_Export::parse(const QByteArray& bytes)
{
    TOV_ExportParser parser(this);
    ov::XmlReader reader;
    if (!reader.parse(bytes, parser)) {
        // A script that does not read whole runs nothing.
        FDocRoot.reset();
        FError = reader.firstError().toString();
    }
}

QStringList TOV_Export::ExecuteExport(TGenericDataSet* exportdata, TEventDataset* event)
{
    FExportData.Clear();
    if (exportdata)
        for (int i = 0; i < exportdata->Count(); ++i)
            FExportData.SetField(exportdata->NameAt(i), exportdata->ValueAt(i));
    FEvent = event ? event : (MainForm() ? MainForm()->FEventData() : nullptr);
    FExportText.clear();
    if (FDocRoot)
        FDocRoot->Execute(0);
    FEvent = nullptr;
    return std::exchange(FExportText, {});
}

void TOV_Export::AppendText(const QString& text)
{
    if (FExportText.isEmpty())
        FExportText << text;
    else
        FExportText.last() += text;
}

void TOV_Export::NewLine() { FExportText << QString(); }

QString TOV_Export::ExpandExportValue(const QString& value)
{
    if (value.isEmpty() || value.startsWith(u'#'))
        return {};
    const QChar first = value.at(0);
    if (first == u'$') {
        const QString key = ExpandExportValue(value.mid(1));
        return LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
    }
    if (first == u'\'')
        return value.size() >= 2 ? value.mid(1, value.size() - 2) : QString();
    if (StartsWithNoCase(value, QStringLiteral("=count("))) {
        const QString address = StripExportData(value.mid(7, value.size() - 8));
        QString v;
        bool found = false;
        if (MainForm())
            MainForm()->GetFieldValue(address, &FExportData, v, found);
        else
            v = FExportData.GetField(address);
        return QString::number(v.isEmpty() ? 0 : CommaTextToList(v).size());
    }
    if (StartsWithNoCase(value, QStringLiteral("=concat("))) {
        const QString rest = value.mid(8);
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0)
            return QStringLiteral("ERROR: ") + value;
        return ExpandExportValue(rest.left(comma)) + ExpandExportValue(rest.mid(comma + 1).chopped(1));
    }
    if (first == u'=')
        return {};
    if (first == u'@') {
        QString ref = value.mid(1);
        QString index;
        const qsizetype bracket = ref.indexOf(u'[');
        const bool indexed = bracket >= 1;
        if (indexed) {
            index = ref.mid(bracket + 1, ref.size() - bracket - 2);
            ref = ref.left(bracket);
        }
        ref = StripExportData(ref);
        QString v;
        bool found = false;
        if (MainForm())
            MainForm()->GetFieldValue(ref, &FExportData, v, found);
        else
            v = FExportData.GetField(ref);
        if (!indexed)
            return v;
        const int n = StrToIntZero(ExpandExportValue(index));
        const QStringList items = CommaTextToList(v);
        return n >= 1 && n <= items.size() ? items[n - 1] : QString();
    }
    return value;
}

QString ExportLinesText(const QStringList& lines)
{
    QString out;
    for (const QString& l : lines)
        out += l + QStringLiteral("\r\n");
    return out;
}
