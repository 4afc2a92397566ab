/*
 * Reads report templates into a tree of opcodes and supplies what the tree needs while it runs.
 * ParseTemplate feeds the events of an XML reader to TOV_DocumentParser, which builds commands,
 * texts and raw XML; running the tree sends them to the layout library. Attribute values stay as
 * written until a command asks for them, and ExpandValue then resolves fields, translations and
 * functions against the document's data. An include parses its template or plan into its own
 * children when it first runs. Steps, characters and output are charged to the document's budget,
 * and once it is spent the Take methods refuse, so the remaining opcodes send nothing.
 */
#include "reports/reportdocument.h"

#include "foundation/programstate.h"
#include "plans/plangenerators.h"

#include "event/reportlist.h"
#include "foundation/dataset.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"
#include "reports/ovlayoutdll.h"
#include "rooms/guest.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace ovreports;

namespace {

// The largest template read, the main one or one an include reads.
constexpr qint64 kMaxIncludedTemplateBytes = 16 * 1024 * 1024;

} // namespace

// ---------------------------------------------------------------------------
// Opcodes

TOV_DocOpcode::TOV_DocOpcode(TOV_Document* document, TOV_DocCommand* owner) : FDocument(document), FOwner(owner) {}

TOV_DocText::TOV_DocText(TOV_Document* document, TOV_DocCommand* owner, const QString& text)
    : TOV_DocOpcode(document, owner), FText(text)
{
}

void TOV_DocText::Execute(lyt_dochandle dochandle)
{
    FDocHandle = dochandle;
    // The text goes out as parsed, without ExpandValue. Steps are asked first, so a refused step
    // charges no output, and either refusal leaves the text out.
    if (FDocument->TakeSteps(FOwner, TOV_Document::kStepsPerElement) && FDocument->TakeOutput(FOwner, FText.size()))
        OVLayoutDLL().rpt_printtext(dochandle, FText);
}

TOV_DocXML::TOV_DocXML(TOV_Document* document, TOV_DocCommand* owner) : TOV_DocOpcode(document, owner) {}

void TOV_DocXML::Execute(lyt_dochandle dochandle)
{
    FDocHandle = dochandle;
    // The collected markup is charged and printed as a whole, so it never goes out cut in the
    // middle.
    if (FDocument->TakeSteps(FOwner, TOV_Document::kStepsPerElement) && FDocument->TakeOutput(FOwner, FWriter.size()))
        OVLayoutDLL().rpt_printxml(dochandle, FWriter);
}

TOV_DocCommand::TOV_DocCommand(TOV_Document* document, TOV_DocCommand* owner, const QString& command,
                               const QStringList& attribs)
    : TOV_DocOpcode(document, owner), FCommand(command), FAttribs(attribs)
{
}

// Tells an attribute that is present but empty from a missing one; Attribute gives an empty text
// for both. The "=" must stand right after the name: "layout" finds "layout=A" but not
// "layoutname=A", which has an "n" there. The size test comes first because at() must stay inside
// the text.
bool TOV_DocCommand::HasAttribute(const QString& name) const
{
    for (const QString& a : FAttribs)
        if (a.size() > name.size() && a.at(name.size()) == u'=' && a.startsWith(name, Qt::CaseInsensitive))
            return true;
    return false;
}

// The first match counts, and the value is everything after the first "=", so it may hold further
// ones.
QString TOV_DocCommand::Attribute(const QString& name) const
{
    for (const QString& a : FAttribs)
        if (a.size() > name.size() && a.at(name.size()) == u'=' && a.startsWith(name, Qt::CaseInsensitive))
            return a.mid(name.size() + 1);
    return {};
}

// Expanded anew on each call: the result can differ between passes, and each call is charged to
// the budget.
QString TOV_DocCommand::Expanded(const QString& name) const { return ExpandValue(FDocument, Attribute(name)); }

// Neither reads nor clears the control flags, so a break or continue marked on this command does
// not end the loop; RunGuarded and RunSelect do heed them.
void TOV_DocCommand::RunPlain()
{
    for (auto& child : FCommandList)
        child->Execute(FDocHandle);
}

void TOV_DocCommand::RunGuarded()
{
    // Flags left from an earlier pass would end this one after its first child. On leaving, the
    // flags stay set, so the caller can tell a break from a continue.
    FControlFlags = cfNone;
    for (auto& child : FCommandList) {
        child->Execute(FDocHandle);
        if (FControlFlags & (cfBreak | cfContinue))
            break;
    }
}

void TOV_DocCommand::RunSelect()
{
    FControlFlags = cfNone;
    for (auto& child : FCommandList) {
        child->Execute(FDocHandle);
        if (FControlFlags & cfBreak) {
            // The break ends here and is taken back, so the caller does not see it. A continue is
            // left set and does not stop the children.
            FControlFlags &= ~cfBreak;
            break;
        }
    }
}

void TOV_DocCommand::RunAsElement()
{
    if (!FDocument->TakeSteps(this, TOV_Document::kStepsPerElement))
        return;
    auto& dll = OVLayoutDLL();
    dll.rpt_startelement(FDocHandle, FCommand);
    for (const QString& a : FAttribs) {
        const qsizetype eq = a.indexOf(u'=');
        QString name = a.left(eq);
        // Only the name changes, "page-width" to "page_width"; hyphens in the value stay.
        name.replace(u'-', u'_');
        const QString value = ExpandValue(FDocument, a.mid(eq + 1));
        // A refusal drops this and the remaining attributes but does not return, because the
        // element has been started and must still be ended.
        if (!FDocument->TakeOutput(this, name.size() + value.size()))
            break;
        dll.rpt_setattribute(FDocHandle, name, value);
    }
    RunGuarded();
    dll.rpt_endelement(FDocHandle, FCommand);
}

// Marks this command and its owners, up to and including the nearest owner named in stops. For C
// inside B inside A with B in stops, C and B are marked and A is not. The command's own name does
// not end the walk; without a match it goes on to the root. Each marked level then leaves its own
// child loop.
void TOV_DocCommand::MarkUpTo(TControlFlag flag, const QStringList& stops)
{
    for (TOV_DocCommand* c = this; c; c = c->FOwner) {
        c->FControlFlags |= flag;
        if (c != this && stops.contains(c->FCommand, Qt::CaseInsensitive))
            break;
    }
}

void TOV_IncludeCommand::Execute(lyt_dochandle dochandle)
{
    FDocHandle = dochandle;
    if (!FDocument->TakeSteps(this))
        return;
    const TRunningCommandScope running(FDocument, this);
    // A plan this program cannot turn into a template yet: said, not left
    // out quietly.
    const bool loaded = Load();
    // Reported only when the plan's file is absent. A plan whose file exists but yields no content
    // passes without this message.
    const QString plan = Expanded(QStringLiteral("plan"));
    if (loaded && ChildCount() == 0 && Expanded(QStringLiteral("template")).isEmpty() && !plan.isEmpty() &&
        plan.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0 && !QFileInfo(PlanTemplatePath(plan)).isFile())
        FDocument->AddError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_PLAN_MISSING"),
                                             QStringLiteral("The plan %s cannot be printed."), {plan}));
    // The included content stands in the include's place; the include
    // itself is no element of the library.
    if (loaded)
        RunGuarded();
}

// Makes the children match the template or plan now named; true when they may run. Leaving out an
// include, for recursion, depth or a spent budget, gives false, while a template that cannot be
// read or parsed throws. A template takes precedence over a plan.
bool TOV_IncludeCommand::Load()
{
    const QString templ = Expanded(QStringLiteral("template"));
    const QString plan = Expanded(QStringLiteral("plan"));
    const QString name = templ.isEmpty() ? plan : templ;
    // A template named by its own content, directly or through others,
    // would include itself without end; so would includes nested without
    // bound.
    int depth = 0;
    for (TOV_DocCommand* c = FOwner; c; c = c->Owner()) {
        auto* outer = dynamic_cast<TOV_IncludeCommand*>(c);
        if (!outer)
            continue;
        ++depth;
        // An include sets its cached name before its content runs, so a nested one finds it here:
        // if A includes B and B includes A, the inner A is left out. Empty names are not compared,
        // as includes that name nothing would match each other.
        if (!name.isEmpty() && outer->FCachedReportName.compare(name, Qt::CaseInsensitive) == 0) {
            FDocument->AddError(
                LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_INCLUDES_ITSELF"),
                                 QStringLiteral("The template %s includes itself; it was left out there."), {name}));
            return false;
        }
    }
    // Only enclosing includes are counted. One at the top has depth 0, so exactly kMaxIncludeDepth
    // levels can run.
    if (depth >= TOV_Document::kMaxIncludeDepth) {
        FDocument->AddError(
            LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_INCLUDE_DEPTH"),
                             QStringLiteral("Templates are included more than %d levels deep; %s was left out."),
                             {TOV_Document::kMaxIncludeDepth, name}));
        return false;
    }
    // The file of a template name depends on the language: after a switch
    // the same name reads the template of the new language.
    const QString language = CurrentLanguageCode();
    // With name and language unchanged the parsed children serve again, with no new reading and no
    // charge for it.
    if (FLoaded && name == FCachedReportName && language == FCachedLanguage)
        return true;
    // Parsing appends to the children, so the old ones must go first.
    ClearChildren();
    FLoaded = true;
    FCachedReportName = name;
    FCachedLanguage = language;
    if (!templ.isEmpty()) {
        // A template is given by name, not by path. A name with a slash, a backslash or ".." gets
        // no file and ends in the error below, which then shows the name as written.
        const QString file = (templ.contains(u'/') || templ.contains(u'\\') || templ.contains(QLatin1String("..")))
            ? QString()
            : InputFormPath(templ);
        QFile f(file);
        if (file.isEmpty() || !ov::IsRegularFileWithin(file, kMaxIncludedTemplateBytes) ||
            !f.open(QIODevice::ReadOnly)) {
            // Read again at the next run: the file may be there by then.
            FLoaded = false;
            throw EInOutError(TemplateUnreadableText(file.isEmpty() ? templ : file));
        }
        qint64 elements = 0;
        try {
            elements = ParseTemplate(FDocument, this, f.readAll(), file);
        } catch (...) {
            // Nothing of a template that does not parse stays for the next run.
            ClearChildren();
            FLoaded = false;
            throw;
        }
        // Reading it is work of the run: an include whose template changes
        // from pass to pass reads it each time.
        if (!FDocument->TakeSteps(this, TTemplateBudget::kStepsPerTemplateRead + elements))
            return false;
    } else if (!plan.isEmpty() && plan.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
        LoadPlan(plan);
    return true;
}

// After this the next Load reads again even when name and language are the same.
void TOV_IncludeCommand::Forget()
{
    ClearChildren();
    FLoaded = false;
    FCachedReportName.clear();
    FCachedLanguage.clear();
}

void TOV_IncludeCommand::LoadPlan(const QString& plan)
{
    // The report text of a plan template, made anew from the template. A
    // template that cannot be used, or whose text does not read, is said in
    // the run's messages; what was read of it stays.
    TPlanReportGenerator generator;
    QString text;
    generator.GenerateReport(plan, text);
    // The error is noted and not thrown, so Load still gives true and the include runs without
    // children.
    if (!generator.Error().isEmpty()) {
        FDocument->AddError(generator.Error());
        return;
    }
    if (text.isEmpty())
        return;
    // A parse error is caught here, unlike that of a template, which leaves Load as an exception.
    // The argument is evaluated first, so the text is parsed before its steps are taken.
    try {
        // One element around the generated cells and blocks: BODY, which
        // the library passes over.
        FDocument->TakeSteps(
            this,
            TTemplateBudget::kStepsPerTemplateRead +
                ParseTemplate(FDocument, this,
                              QByteArrayLiteral("<BODY>") + text.toUtf8() + QByteArrayLiteral("</BODY>"),
                              PlanTemplatePath(plan)));
    } catch (const EOvError& e) {
        FDocument->AddError(e.message());
    }
}

// ---------------------------------------------------------------------------
// Parser

namespace {

// The reader hands over decoded text, which has to be encoded again before it is markup. Working
// character by character keeps the ampersand of an inserted entity from being escaped a second
// time. Apostrophes can stay, since startElement writes values in double quotes.
QString XmlEscaped(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        case u'"': r += QLatin1String("&quot;"); break;
        default: r += c;
        }
    }
    return r;
}

// Builds the tree from the reader's events. Attributes are expected before the start of their
// element and are collected until then. FCurrentCommand is the innermost open command, to which
// new children go; while FCurrentXML is set, elements and text are written to it as markup
// instead. The parser holds a reference to the reader and must not outlive it.
class TOV_DocumentParser : public ov::XmlHandler {
public:
    TOV_DocumentParser(TOV_Document* document, TOV_DocCommand* current, const ov::XmlReader& reader,
                       const QString& fileName)
        : FCurrentDocument(document), FCurrentCommand(current), FReader(reader), FFileName(fileName)
    {
    }
    // The parser of place-card markup: its cells go to `cells`.
    static TOV_DocumentParser CreatePCParser(TOV_Document* document,
                                             std::vector<std::unique_ptr<TOV_DocCommand>>* cells,
                                             const ov::XmlReader& reader, const QString& fileName)
    {
        // There is no current command at first, so text outside a cell is dropped.
        TOV_DocumentParser parser(document, nullptr, reader, fileName);
        parser.FCurrentPlaceCards = cells;
        return parser;
    }
    // Counts start tags, also those inside OV_XML; the includes base the charge for reading on it.
    qint64 Elements() const { return FElements; }

    // Keeps the list sorted by name without regard to case. An exact repetition is dropped, while
    // the same name with another value goes behind the earlier one, so the first value is the one
    // Attribute finds: b=1, a=2, B=3 become a=2, b=1, B=3, and "b" reads 1.
    void attribute(const QString& name, const QString& value) override
    {
        const QString pair = name + u'=' + value;
        qsizetype i = 0;
        while (i < FTempAttributes.size()) {
            const QString& a = FTempAttributes.at(i);
            const int c = QString::compare(a.left(a.indexOf(u'=')), name, Qt::CaseInsensitive);
            if (c > 0)
                break;
            if (a == pair)
                return;
            ++i;
        }
        FTempAttributes.insert(i, pair);
    }

    void startElement(const QString& name) override
    {
        // Taken and cleared before the branches below, so that an element passed over does not
        // leave its attributes to the next one.
        const QStringList attribs = FTempAttributes;
        FTempAttributes.clear();
        ++FElements;
        // Inside OV_XML names have no special meaning here: even an include is written out as
        // markup and not run.
        if (FCurrentXML) {
            QString& w = FCurrentXML->Writer();
            w += u'<' + name + u' ';
            for (const QString& a : attribs) {
                const qsizetype eq = a.indexOf(u'=');
                w += a.left(eq) + QLatin1String("=\"") + XmlEscaped(a.mid(eq + 1)) + QLatin1String("\" ");
            }
            w += QLatin1String(">\n");
            return;
        }
        if (name.compare(QLatin1String("OV_PLACECARDS"), Qt::CaseInsensitive) == 0)
            return; // groups the cells of card markup
        if (name.compare(QLatin1String("OV_PLACECARD"), Qt::CaseInsensitive) == 0) {
            // A card cell: a tree of its own, only in card markup.
            if (FCurrentPlaceCards) {
                FCurrentPlaceCards->push_back(
                    std::make_unique<TOV_DocCommand>(FCurrentDocument, nullptr, name, attribs));
                // The pointer stays valid when the vector grows, since only the unique_ptr moves
                // and not the command it owns.
                FCurrentCommand = FCurrentPlaceCards->back().get();
                FCurrentCommand->SetSource(FFileName, FReader.lineNumber());
            }
            return;
        }
        // Becomes the root only when no command is open. In an included template the include is
        // the current command, so an OV_REPORT there becomes an ordinary child.
        if (name.compare(QLatin1String("OV_REPORT"), Qt::CaseInsensitive) == 0 && !FCurrentCommand) {
            auto root = std::make_unique<TOV_DocCommand>(FCurrentDocument, nullptr, name, attribs);
            root->SetSource(FFileName, FReader.lineNumber());
            FCurrentCommand = root.get();
            FCurrentDocument->SetDocRoot(std::move(root));
            return;
        }
        // Raw XML does not become the current command, as it takes text and not children. Its
        // parent therefore needs no restoring at the end tag.
        if (name.compare(QLatin1String("OV_XML"), Qt::CaseInsensitive) == 0) {
            if (!FCurrentCommand)
                return;
            auto xml = std::make_unique<TOV_DocXML>(FCurrentDocument, FCurrentCommand);
            FCurrentXML = xml.get();
            FCurrentCommand->AddChild(std::move(xml));
            return;
        }
        std::unique_ptr<TOV_DocCommand> cmd;
        if (name.compare(QLatin1String("include"), Qt::CaseInsensitive) == 0)
            cmd = std::make_unique<TOV_IncludeCommand>(FCurrentDocument, FCurrentCommand, name, attribs);
        else
            cmd = std::make_unique<TOV_DocCommand>(FCurrentDocument, FCurrentCommand, name, attribs);
        // Kept because cmd is empty once it has been moved into the tree.
        TOV_DocCommand* raw = cmd.get();
        raw->SetSource(FFileName, FReader.lineNumber());
        if (FCurrentCommand)
            FCurrentCommand->AddChild(std::move(cmd));
        else
            FOrphans.push_back(std::move(cmd)); // not part of the tree, never runs
        FCurrentCommand = raw;
    }

    void endElement(const QString& name) override
    {
        // Must come before the test for raw content, which would otherwise write this end tag out
        // and never leave the raw state.
        if (name.compare(QLatin1String("OV_XML"), Qt::CaseInsensitive) == 0) {
            FCurrentXML = nullptr;
            return;
        }
        if (FCurrentXML) {
            FCurrentXML->Writer() += QLatin1String("</") + name + u'>';
            return;
        }
        if (name.compare(QLatin1String("OV_REPORT"), Qt::CaseInsensitive) == 0 && FCurrentCommand &&
            FCurrentCommand == FCurrentDocument->DocRoot())
            return;
        if (name.compare(QLatin1String("OV_PLACECARDS"), Qt::CaseInsensitive) == 0)
            return;
        if (name.compare(QLatin1String("OV_PLACECARD"), Qt::CaseInsensitive) == 0) {
            // Text between two cells then has no command to go to and is dropped.
            if (FCurrentPlaceCards)
                FCurrentCommand = nullptr;
            return;
        }
        // Does not climb above FStart, so nothing read here can attach itself to the template
        // around the include.
        if (FCurrentCommand && FCurrentCommand != FStart)
            FCurrentCommand = FCurrentCommand->Owner();
    }

    void characters(const QString& text) override
    {
        if (FCurrentXML) {
            FCurrentXML->Writer() += XmlEscaped(text);
            return;
        }
        // Blanks and line ends between elements make no text opcode, but a text with other
        // characters keeps its outer blanks. In raw XML, handled above, blanks are kept as they
        // are.
        if (text.trimmed().isEmpty() || !FCurrentCommand)
            return;
        FCurrentCommand->AddChild(std::make_unique<TOV_DocText>(FCurrentDocument, FCurrentCommand, text));
    }

    // The command that parsing started in: the include for its template or plan, nullptr for a
    // main template and for card markup.
    TOV_DocCommand* FStart = nullptr;

private:
    QStringList FTempAttributes;
    TOV_Document* FCurrentDocument;
    TOV_DocCommand* FCurrentCommand;
    TOV_DocXML* FCurrentXML = nullptr;
    std::vector<std::unique_ptr<TOV_DocCommand>>* FCurrentPlaceCards = nullptr;
    // Keeps commands outside the tree alive while the parse goes on, since FCurrentCommand and
    // their own children may point to them.
    std::vector<std::unique_ptr<TOV_DocCommand>> FOrphans;
    const ov::XmlReader& FReader;
    QString FFileName;
    qint64 FElements = 0;
};

} // namespace

// Adds children to current as they are read, so after an error the ones before it are still there
// and the caller decides whether they stay. With nullptr for current, an OV_REPORT becomes the
// document's root. Returns the number of elements.
qint64 ParseTemplate(TOV_Document* document, TOV_DocCommand* current, const QByteArray& text, const QString& name)
{
    ov::XmlReader reader;
    TOV_DocumentParser parser(document, current, reader, name);
    parser.FStart = current;
    if (!reader.parse(text, parser))
        throw EOvError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_TEMPLATE_ERROR"),
                                        QStringLiteral("Error in the report template %s:\n%s"),
                                        {name, reader.firstError().toString()}));
    return parser.Elements();
}

void ParsePlaceCardMarkup(TOV_Document* document, const QByteArray& text, const QString& name,
                          std::vector<std::unique_ptr<TOV_DocCommand>>& cells)
{
    ov::XmlReader reader;
    TOV_DocumentParser parser = TOV_DocumentParser::CreatePCParser(document, &cells, reader, name);
    if (!reader.parse(text, parser))
        throw EOvError(QStringLiteral("%1: %2").arg(name, reader.firstError().toString()));
}

// ---------------------------------------------------------------------------
// Value expansion

namespace {

// With a program state the state resolves the name. Without one only the report's own data is
// asked, and a name with a dot reads as empty. Whether the field was found is not passed on, so a
// missing field and an empty one look alike.
QString ReadField(TOV_Document* document, const QString& name)
{
    QString value;
    bool found = false;
    TGenericDataSet* ds = document ? document->ReportData() : nullptr;
    if (TProgramState* state = document ? document->State() : nullptr)
        state->GetFieldValue(name, ds, value, found);
    else if (ds && !name.contains(u'.'))
        value = ds->GetField(name, found);
    return value;
}

// The items of a value read as a comma-separated list. The settings dialog
// writes its lists with double quotes around an item that holds a comma, a
// quote or a blank (a column title "First name"): such an item is read
// without its quotes, a doubled quote inside it as one.
QStringList ListItems(const QString& value)
{
    // An empty value has no items, while "a," has two, the second empty. The value a,"b,c","d""e"
    // gives three: a, then b,c and then d"e. A quote after the first character of an unquoted item
    // is kept as an ordinary character.
    QStringList items;
    if (value.isEmpty())
        return items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'"' && quoted && i + 1 < value.size() && value.at(i + 1) == u'"') {
            item += c;
            ++i;
        } else if (c == u'"' && (quoted || item.isEmpty())) {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    items << item;
    return items;
}

// Makes "REPORTDATA.X" and "X" the same field; without a program state ReadField finds only the
// form without a dot.
QString StripReportData(const QString& name)
{
    static const QString prefix = QStringLiteral("REPORTDATA.");
    return name.startsWith(prefix, Qt::CaseInsensitive) ? name.mid(prefix.size()) : name;
}

// What a reference to a field names: "@name" or "@name[index]".
struct TFieldName {
    QString name;
    // A view into the text that was split, which must outlive it.
    QStringView index;
    bool indexed = false;
};

// Expects a text that begins with "@". For "@Columns[2]" the bracket is at 7 in "Columns[2]",
// which has 10 characters, so the index is the 10 - 7 - 2 = 1 character "2". The first bracket
// counts, so "@A[@B[1]]" has the index "@B[1]". A bracket right after the "@" starts no index.
TFieldName SplitFieldReference(QStringView text)
{
    TFieldName f;
    QStringView name = text.mid(1);
    const qsizetype open = name.indexOf(u'[');
    if (open >= 1) {
        // The index runs to the last character, which closes it.
        f.index = name.mid(open + 1, std::max<qsizetype>(0, name.size() - open - 2));
        name = name.left(open);
        f.indexed = true;
    }
    f.name = StripReportData(name.toString());
    return f;
}

// A step of an expansion that waits for the value of the rest of the text.
struct TPendingStep {
    enum TKind { Translate, Item, Prefix } kind;
    // Translate: how many "$" in a row.
    qsizetype count = 0;
    // Item: the field whose list the value picks from.
    QString name;
    // Prefix: the expanded first part of a concat.
    QString prefix;
};

} // namespace

// An expansion reads its text once from the front. A "$", an index or the
// second part of a concat stands before the rest of the text, whose value it
// needs: each is noted, the rest is expanded, and the notes are applied
// innermost first. So a text of thousands of "$" or nested indexes is
// neither copied nor recursed into at each level; only the first part of a
// concat, which holds no comma and so no concat of its own, is expanded on
// its own.
QString ExpandValue(TOV_Document* document, const QString& whole)
{
    // Outside a document (a list's selections in a test) nothing is charged.
    auto charge = [document](qint64 chars) {
        if (document)
            document->TakeChars(chars);
    };
    // Asked before a long value is put together, so that a refused one is never built.
    auto mayMake = [document](qint64 chars) { return !document || document->TakeValue(chars); };
    charge(whole.size());
    std::vector<TPendingStep> pending;
    QStringView text(whole);
    QString value;
    // Goes round again only when a step was noted and text narrowed to what that step waits for;
    // otherwise value is final for the innermost part.
    for (bool rest = true; rest;) {
        rest = false;
        if (text.isEmpty())
            break;
        switch (text.at(0).unicode()) {
        case u'$': {
            qsizetype n = 0;
            while (n < text.size() && text.at(n) == u'$')
                ++n;
            pending.push_back({TPendingStep::Translate, n, {}, {}});
            text = text.mid(n);
            rest = true;
            break;
        }
        // The first and last characters are removed without a look at the last one. A quoted text
        // is not read further, so '@x' gives the text @x and no field.
        case u'\'': value = text.mid(1, std::max<qsizetype>(0, text.size() - 2)).toString(); break;
        case u'=': {
            static const QString count = QStringLiteral("=count(");
            static const QString concat = QStringLiteral("=concat(");
            if (text.startsWith(count, Qt::CaseInsensitive)) {
                // The field is named without "@": "=count(REPORTDATA.Columns)" gives 3 when the
                // field holds a,b,c.
                const QString name = StripReportData(
                    text.mid(count.size(), std::max<qsizetype>(0, text.size() - count.size() - 1)).toString());
                const QString list = ReadField(document, name);
                charge(list.size());
                value = QString::number(ListItems(list).size());
            } else if (text.startsWith(concat, Qt::CaseInsensitive)) {
                // The first comma divides the two parts, even one inside quotes. The second part
                // may be a concat itself: =concat('a',=concat('b','c')) notes a, then b, and ends
                // with the value c, which gives abc.
                const qsizetype comma = text.indexOf(u',', concat.size());
                if (comma < 0) {
                    // The 7 is the length of "ERROR: ". If the budget refuses, the value stays
                    // empty.
                    if (mayMake(7 + text.size()))
                        value = QStringLiteral("ERROR: ") + text.toString();
                    break;
                }
                pending.push_back({TPendingStep::Prefix,
                                   0,
                                   {},
                                   ExpandValue(document, text.mid(concat.size(), comma - concat.size()).toString())});
                text = text.mid(comma + 1, std::max<qsizetype>(0, text.size() - comma - 2));
                rest = true;
            }
            // Other texts that begin with "=" come here with an empty value.
            break;
        }
        case u'@': {
            TFieldName f = SplitFieldReference(text);
            static const QString guestPrefix = QStringLiteral("GUESTDATA.");
            // Applies only while a context guest is set, as RunPlaceCards does for each card;
            // otherwise the name is read like other fields.
            if (f.name.startsWith(guestPrefix, Qt::CaseInsensitive) && document && document->FCurrentContextGuest) {
                value = document->FCurrentContextGuest->GetFieldValue(f.name.mid(guestPrefix.size()));
            } else if (f.indexed) {
                // The index is an expression of its own and is expanded next; the item is picked
                // when the notes are applied.
                pending.push_back({TPendingStep::Item, 0, std::move(f.name), {}});
                text = f.index;
                rest = true;
            } else {
                value = ReadField(document, f.name);
            }
            break;
        }
        default: value = text.toString();
        }
    }
    // The notes, innermost first; the parts of concats in a row are joined
    // at once.
    QStringList parts;
    // The parts were gathered from the inside out, so they are read backwards: parts b, a and
    // value c give abc. A refused length leaves the value empty.
    auto join = [&]() {
        if (parts.isEmpty())
            return;
        qsizetype size = value.size();
        for (const QString& p : parts)
            size += p.size();
        QString joined;
        if (mayMake(size)) {
            joined.reserve(size);
            for (auto p = parts.crbegin(); p != parts.crend(); ++p)
                joined += *p;
            joined += value;
        }
        value = joined;
        parts.clear();
    };
    for (auto step = pending.rbegin(); step != pending.rend(); ++step) {
        if (step->kind == TPendingStep::Prefix) {
            parts << std::move(step->prefix);
            continue;
        }
        // Translation and index need the complete text, so pending parts are joined first:
        // $=concat('a','b') looks up "ab" and not "b".
        join();
        if (step->kind == TPendingStep::Item) {
            // Indexes count from 1. In a,b,c the index 2 gives b, while 0, 4 or a text that is no
            // number gives an empty value.
            const int i = StrToIntDefault(value, 0);
            const QString list = ReadField(document, step->name);
            charge(list.size());
            const QStringList items = ListItems(list);
            value = (i >= 1 && i <= items.size()) ? items.at(i - 1) : QString();
        } else {
            // A translation that finds no other text gives its key: every
            // further "$" would give it again.
            for (qsizetype k = 0; k < step->count; ++k) {
                // Each lookup is charged, so a long run of "$" that keeps finding new texts is
                // paid for every time.
                charge(value.size());
                QString translated = LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
                if (translated == value)
                    break;
                value = std::move(translated);
            }
        }
    }
    // Joins the parts of a concat that had no translation or index around it.
    join();
    return value;
}

// Reads a length with either decimal sign; without a unit it is in millimetres. "2,5 cm" becomes
// "2.5 CM" and gives 2.5 * 10 = 25, and "72pt" gives 25.4. A text that is no number gives 0, the
// same as a length of zero.
float ReportLengthToMillimetres(const QString& text)
{
    QString t = text.trimmed().toUpper();
    t.replace(u',', u'.');
    double factor = 1.0;
    static const struct {
        const char* unit;
        double mm;
    } units[] = {{"CM", 10.0}, {"MM", 1.0}, {"IN", 25.4}, {"PT", 25.4 / 72.0}, {"TW", 25.4 / 1440.0}};
    for (const auto& u : units) {
        if (t.endsWith(QLatin1String(u.unit))) {
            factor = u.mm;
            // Two characters suit every unit in the table; a longer or shorter one would need its
            // own length here.
            t.chop(2);
            break;
        }
    }
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? static_cast<float>(v * factor) : 0.0f;
}

// ---------------------------------------------------------------------------
// Document

TOV_Document::TOV_Document(TProgramState* state, TOV_Report* owner) : FState(state), FOwnerReport(owner) {}

TOV_Document::TOV_Document(TProgramState* state, TOV_Report* owner, const QString& templatename)
    : FState(state), FOwnerReport(owner)
{
    QFile f(templatename);
    if (!ov::IsRegularFileWithin(templatename, kMaxIncludedTemplateBytes) || !f.open(QIODevice::ReadOnly))
        throw EInOutError(TemplateUnreadableText(templatename));
    // Reading is limited once more, so a file that has grown since the test above still brings in
    // no more than the limit.
    Parse(f.read(kMaxIncludedTemplateBytes), templatename);
}

std::unique_ptr<TOV_Document> TOV_Document::FromText(TProgramState* state, TOV_Report* owner, const QByteArray& text)
{
    std::unique_ptr<TOV_Document> doc(new TOV_Document(state, owner));
    // There is no file, so "template" stands for its name in error messages and in the source of
    // the commands.
    doc->Parse(text, QStringLiteral("template"));
    return doc;
}

TOV_Document::~TOV_Document() = default;

// Starts with no current command, so that OV_REPORT can become the root.
void TOV_Document::Parse(const QByteArray& text, const QString& name) { ParseTemplate(this, nullptr, text, name); }

TGenericDataSet* TOV_Document::ReportData() const { return FOwnerReport ? FOwnerReport->FReportData() : nullptr; }

TEventDataset* TOV_Document::Event() const { return FState ? FState->EventData() : nullptr; }

void TOV_Document::AddError(const QString& text)
{
    // The same text is kept once, so a message raised again for each guest or pass does not fill
    // the list.
    if (!FErrors.contains(text))
        FErrors << text;
}

namespace {

QString FileOf(const TOV_DocCommand* command) { return command ? command->FileName() : QString(); }
qint64 LineOf(const TOV_DocCommand* command) { return command ? command->Line() : 0; }

} // namespace

// Adds the budget's message when a charge is refused. The Take methods return before this point
// once the budget is spent, so further refusals add nothing.
bool TOV_Document::Charged(bool taken)
{
    if (!taken)
        AddError(FBudget.SpentText());
    return taken;
}

bool TOV_Document::TakeSteps(const TOV_DocCommand* command, qint64 steps)
{
    if (FBudget.Spent())
        return false;
    return Charged(FBudget.Take(FileOf(command), LineOf(command), steps));
}

bool TOV_Document::TakeChars(qint64 chars)
{
    if (FBudget.Spent())
        return false;
    // An expansion has no command at hand, so the running one supplies the file and line.
    // TakeSteps and TakeOutput are given theirs by the caller.
    return Charged(FBudget.TakeChars(FileOf(FRunningCommand), LineOf(FRunningCommand), chars));
}

bool TOV_Document::TakeValue(qint64 chars)
{
    if (FBudget.Spent())
        return false;
    return Charged(FBudget.TakeValue(FileOf(FRunningCommand), LineOf(FRunningCommand), chars));
}

bool TOV_Document::TakeOutput(const TOV_DocCommand* command, qint64 chars)
{
    if (FBudget.Spent())
        return false;
    return Charged(FBudget.TakeOutput(FileOf(command), LineOf(command), chars));
}

bool TOV_Document::TakeHeld(const TOV_DocCommand* command, const QString& name, qint64 chars)
{
    if (FBudget.Spent())
        return false;
    // A new name starts at 0, and upper case makes "x" and "X" one entry. Only the difference
    // counts: a value of 100 characters replaced by one of 30 lowers the total by 70. A refusal
    // leaves both counts as they were.
    qint64& held = FHeld[name.toUpper()];
    if (chars - held > kMaxHeldChars - FHeldChars) {
        Stop(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_HELD_LIMIT"),
                              QStringLiteral("The template %s holds values of more than %d characters together (line "
                                             "%d); the rest was left out."),
                              {FileOf(command), kMaxHeldChars, LineOf(command)}));
        return false;
    }
    FHeldChars += chars - held;
    held = chars;
    return true;
}

void TOV_Document::Stop(const QString& message)
{
    // The first reason to stop is kept; a later one is neither stored nor shown.
    if (FBudget.Spent())
        return;
    FBudget.Stop(message);
    AddError(message);
}

QString TemplateUnreadableText(const QString& file)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("REPORT_TEMPLATE_UNREADABLE"),
                            QStringLiteral("The report template %s cannot be read."), {file});
}
