/*
 * Turns one XML plan template into either form markup or report markup. A generator's constructor
 * reads its settings from the ini file; each generate call then builds a fresh handler and passes
 * it to Run(), which finds, reads and parses the file while the handler appends to FOutput. The
 * handlers work as a small state machine: attributes are gathered before their start tag is
 * handled, items wait in FPending until their end tag, and hidden or passthrough sections change
 * what is written. The output is used only when the whole file parsed, so a broken template gives
 * no partial text.
 */
#include "plans/plangenerators.h"

#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"
#include "foundation/xmlerrortext.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

const QString kPlanIni = QStringLiteral("ovplan.ini");

// For values that go between double quotes in a tag; text between tags goes through escText()
// instead. The results are parsed as XML again, so anything a template supplies must pass through
// one of the two.
QString esc(const QString& text) { return QString::fromUtf8(XmlEscapeUtf8(text)); }
QString escText(const QString& text) { return QString::fromUtf8(XmlEscapeTextUtf8(text)); }

bool isNone(const QString& name) { return name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0; }

// Gives `def` for empty text, for anything that is not wholly a decimal number and for values too
// large for an int: "12px" with a default of 100 gives 100, " 12 " gives 12.
int toIntOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

// The field kinds the generators treat apart (compared without regard to
// case, as the forms do).
enum class TPlanKind { Other, Amount, Money, Check };

// A missing or unknown type ends up as Other, which the generators write as a plain field.
TPlanKind parseKind(const QString& type)
{
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("AMOUNT"))
        return TPlanKind::Amount;
    if (t == QLatin1String("MONEY"))
        return TPlanKind::Money;
    if (t == QLatin1String("CHECK"))
        return TPlanKind::Check;
    return TPlanKind::Other;
}

// Trimmed, non-blank lines of a piece of character data.
QStringList pieces(const QString& text)
{
    // "Name\n\n  of guest " gives the two pieces "Name" and "of guest"; text of blanks alone gives
    // an empty list.
    QStringList result;
    for (const QString& line : text.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            result.append(t);
    }
    return result;
}

QString position(int x) { return QStringLiteral("<POSITION x=\"%1\"/>").arg(x); }
QString vertSpace(int amount) { return QStringLiteral("<VERT_SPACE amount=\"%1\"/>").arg(amount); }

} // namespace

// The part both generators share: the attributes of the element being read,
// with ids local to their group ("_X" in group G is G_X).
class TPlanParseHandler : public ov::XmlHandler {
public:
    // Runs once per attribute and before startElement() of the element it belongs to, so the
    // element's name is not known yet. The prefix is therefore that of the last item-group
    // started.
    void attribute(const QString& name, const QString& value) override
    {
        QString v = value;
        if (v.startsWith(u'_') && isGroupLocal(name))
            v = FTopLevelID + v;
        // The hash serves lookups without regard to case, while the two lists keep the spelling
        // and order of the template for writing the attributes out again. The lists are filled
        // together and must stay the same length, because serialised() pairs them by index.
        FTempAttributes.insert(name.toLower(), v);
        FAttributeOrder.append(name);
        FAttributeValues.append(v);
    }
    // Holds unfinished markup after a failed parse, so read it only when Run() has returned true.
    QString FOutput;

protected:
    virtual bool isGroupLocal(const QString& name) const
    {
        return name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0;
    }
    // `name` must be given in lower case, as the keys are stored that way. The default stands in
    // only for a missing attribute; one that is present but empty gives the empty text.
    QString attr(const char* name, const QString& def = QString()) const
    {
        return FTempAttributes.value(QLatin1String(name), def);
    }
    // name="value" pairs, each followed by one blank, leaving out `skip`.
    QString serialised(const QStringList& skip = {}) const
    {
        QString s;
        for (qsizetype i = 0; i < FAttributeOrder.size(); ++i)
            if (!skip.contains(FAttributeOrder.at(i), Qt::CaseInsensitive))
                s += FAttributeOrder.at(i) + QStringLiteral("=\"") + esc(FAttributeValues.at(i)) +
                    QStringLiteral("\" ");
        return s;
    }
    // Has to follow the handling of each start tag, or the next element would inherit these
    // attributes. Whatever is needed later, such as at the end tag, must be copied out before.
    void clearAttributes()
    {
        FTempAttributes.clear();
        FAttributeOrder.clear();
        FAttributeValues.clear();
    }

    // Set from the id of an item-group when it starts and kept until the next one starts.
    QString FTopLevelID;
    int FColumn = 0;
    bool FReportPassthrough = false;
    bool FFormPassthrough = false;
    int FIgnore = 0; // depth of hidden parts

private:
    QHash<QString, QString> FTempAttributes;
    QStringList FAttributeOrder;
    QStringList FAttributeValues;
};

// ---- Paths and descriptions ---------------------------------------------------

QString PlanTemplatePath(const QString& name, bool* refused)
{
    // Written before any return, so a caller can tell a refused name from an empty one or "none",
    // which also give the empty path.
    if (refused)
        *refused = false;
    if (name.isEmpty() || isNone(name))
        return QString();
    // A plain file name of the plans folder only: no folders, no way up.
    if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QChar(0))) {
        if (refused)
            *refused = true;
        return QString();
    }
    return PlansFolderPath(name);
}

namespace {

// Keeps a description aside until the element's name arrives, since the attributes come first.
class TSimplePlanParser : public ov::XmlHandler {
public:
    void attribute(const QString& name, const QString& value) override
    {
        if (name.compare(QLatin1String("description"), Qt::CaseInsensitive) == 0)
            description_ = value;
    }
    void startElement(const QString& name) override
    {
        if (name == QLatin1String("plan-items"))
            FPlanDescription = description_;
        // Cleared after every start tag, so a plan-items element without a description cannot pick
        // up one from an element before it.
        description_.clear();
    }
    QString FPlanDescription;

private:
    QString description_;
};

} // namespace

// The whole file is parsed even though the description stands at its top: an error further down
// also gives the empty text.
QString ReadPlanDescription(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    TSimplePlanParser handler;
    ov::XmlReader reader;
    if (!reader.parse(f.readAll(), handler))
        return QString();
    return handler.FPlanDescription;
}

// Parses every matching file in full to get its description, so the cost grows with the folder. A
// file that does not parse stays in the list as "a.plan|a.plan".
QStringList ScanPlanTemplates(const QString& suffix)
{
    QStringList entries;
    const QDir folder(ov::JoinPath(ov::ProgramFolder(), QStringLiteral("config/plans/pro")));
    const QStringList files = folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const QString description = ReadPlanDescription(folder.filePath(file));
        entries.append(file + u'|' + (description.isEmpty() ? file : description));
    }
    return entries;
}

// False has two meanings, told apart by FError: a refused name or a parse error sets it, while an
// empty name, "none" or a file that is missing or cannot be opened leaves it empty. Clearing it
// first keeps the error of an earlier run from showing up in this one.
bool TPlanGeneratorBase::Run(const QString& plan, TPlanParseHandler& handler)
{
    FError.clear();
    bool refused = false;
    const QString path = PlanTemplatePath(plan, &refused);
    if (refused) {
        FError = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("PLAN_TEMPLATE_REFUSED"),
                                  QStringLiteral("The plan template %s is not a file of the plans folder."), {plan});
        return false;
    }
    QFile f(path);
    // The tests run left to right: opening comes last, so it is tried only for a path that is
    // known to be a regular file and not a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    ov::XmlReader reader;
    if (!reader.parse(f.readAll(), handler)) {
        FError = XmlFileErrorText(path, reader.firstError());
        return false;
    }
    return true;
}

// ---- Form generator -----------------------------------------------------------

namespace {

// What is known of a text or field between its start and end tag. It has to wait because the label
// arrives as character data after the start tag, but is written as an attribute of FIELD.
struct TPlanFormItem {
    bool field = false; // a field, else a text
    TPlanKind kind = TPlanKind::Other;
    QString attributes;
    QString description;
    bool hasDescription = false;
    QStringList additionalLines;
    // -1 means that no POSITION is written and the item follows where the last one ended.
    int positionX = -1;
    int width = 100;
    int vertAdjust = 0;
};

constexpr int kLineSpacing = 16;

// Writes the form markup. Each text, item-text or item takes the next column of its line, and
// FColumn goes back to 0 at the end of a line and at both ends of a group. Sections are tested in
// a fixed order, hidden first, so nothing inside a hidden part can switch a passthrough on or off.
class TPlanFormHandler : public TPlanParseHandler {
public:
    TPlanFormHandler(const QList<int>& starts, const QList<int>& widths) : FColumnStarts(starts), FColumnWidths(widths)
    {
    }

    void startElement(const QString& name) override
    {
        // start() reads the gathered attributes, so they may be cleared only afterwards.
        start(name);
        clearAttributes();
    }

    void characters(const QString& text) override
    {
        if (FIgnore || FReportPassthrough)
            return;
        if (FFormPassthrough || !FPending) {
            FOutput += escText(text);
            return;
        }
        // The first non-blank line becomes the label and each later one an additional line below
        // it. The flag lives in the item, so this also holds when the text arrives in several
        // calls.
        for (const QString& piece : pieces(text)) {
            if (!FPending->hasDescription) {
                FPending->description = piece;
                FPending->hasDescription = true;
            } else {
                FPending->additionalLines.append(piece);
            }
        }
    }

    void endElement(const QString& name) override
    {
        const QString n = name.toLower();
        // Only form-hidden tags change the depth, so with one nested in another the output resumes
        // after the outer end tag.
        if (FIgnore) {
            if (n == QLatin1String("form-hidden"))
                --FIgnore;
            return;
        }
        // The ov-form tags themselves are dropped; what stands between them is copied with its
        // tags.
        if (FFormPassthrough) {
            if (n == QLatin1String("ov-form"))
                FFormPassthrough = false;
            else
                FOutput += QStringLiteral("</") + name + QStringLiteral(">\n");
            return;
        }
        if (FReportPassthrough) {
            if (n == QLatin1String("ov-report"))
                FReportPassthrough = false;
            return;
        }
        if (n == QLatin1String("plan-items")) {
            FOutput += QStringLiteral("</form-pages>\n");
        } else if (n == QLatin1String("plan-title")) {
            FOutput += QStringLiteral("</form-title>\n");
        } else if (n == QLatin1String("form-columns") || n == QLatin1String("form-column") ||
                   n == QLatin1String("doc-columns") || n == QLatin1String("doc-column") ||
                   n == QLatin1String("form-br")) {
        } else if (n == QLatin1String("item-group")) {
            FOutput += QStringLiteral("</page>\n");
            FColumn = 0;
        } else if (n == QLatin1String("line") || n == QLatin1String("headerline")) {
            FOutput += QStringLiteral("<br/>\n");
            // The items moved back up after their additional lines, so the line must make room for
            // the tallest of them. With items of two and one additional lines the heights are 32
            // and 16, and 32 is written once after the break.
            if (FCurrentLineAddHeight > 0) {
                FOutput += vertSpace(FCurrentLineAddHeight) + u'\n';
                FCurrentLineAddHeight = 0;
            }
            FColumn = 0;
        } else if (n == QLatin1String("text") || n == QLatin1String("item-text") || n == QLatin1String("item")) {
            if (FPending) {
                FCurrentLineAddHeight = std::max(FCurrentLineAddHeight, write(*FPending));
                // Without the reset, text following the item would be added to it instead of going
                // to the output.
                FPending.reset();
            }
            ++FColumn;
        } else {
            FOutput += QStringLiteral("</") + name + QStringLiteral(">\n");
        }
    }

protected:
    // An update-field value such as "_X" gets the same group prefix as an id, so both come out as
    // the same name.
    bool isGroupLocal(const QString& name) const override
    {
        return TPlanParseHandler::isGroupLocal(name) ||
            name.compare(QLatin1String("update-field"), Qt::CaseInsensitive) == 0;
    }

private:
    void start(const QString& name)
    {
        const QString n = name.toLower();
        if (FIgnore) {
            if (n == QLatin1String("form-hidden"))
                ++FIgnore;
            return;
        }
        if (FReportPassthrough)
            return;
        if (FFormPassthrough) {
            FOutput += u'<' + name + u' ' + serialised() + QStringLiteral(">\n");
            return;
        }
        if (n == QLatin1String("plan-items")) {
            FOutput += QStringLiteral("<form-pages>\n");
        } else if (n == QLatin1String("plan-title")) {
            FOutput += QStringLiteral("<form-title>\n");
        } else if (n == QLatin1String("form-columns")) {
            // A template's own columns replace the defaults completely; they are not merged. The
            // lists are this handler's copies, so the generator's defaults survive for the next
            // template.
            FColumnStarts.clear();
            FColumnWidths.clear();
        } else if (n == QLatin1String("form-column")) {
            FColumnStarts.append(toIntOr(attr("x"), -1));
            FColumnWidths.append(toIntOr(attr("width"), 100));
        } else if (n == QLatin1String("doc-columns") || n == QLatin1String("doc-column") ||
                   n == QLatin1String("line") || n == QLatin1String("headerline") || n == QLatin1String("form-br")) {
        } else if (n == QLatin1String("item-group")) {
            FOutput += QStringLiteral("<page ") + serialised() + QStringLiteral(">\n");
            // Set after the page tag is written; from here on ids beginning with an underscore
            // belong to this group.
            FTopLevelID = attr("id");
            FColumn = 0;
        } else if (n == QLatin1String("text") || n == QLatin1String("item-text")) {
            FPending = std::make_unique<TPlanFormItem>();
            FPending->positionX = columnStart();
            // An item-text is lowered by 3 and write() takes the same 3 back after it, so the
            // items beside it keep their height.
            FPending->vertAdjust = n == QLatin1String("item-text") ? 3 : 0;
        } else if (n == QLatin1String("item")) {
            FPending = std::make_unique<TPlanFormItem>();
            FPending->field = true;
            FPending->positionX = columnStart();
            // Items beyond the last column get the width 100 and, through columnStart(), no
            // position.
            FPending->width = FColumn < FColumnWidths.size() ? FColumnWidths.at(FColumn) : 100;
            FPending->kind = parseKind(attr("type"));
            // The generator writes the field's description and width itself.
            FPending->attributes = serialised({QStringLiteral("description"), QStringLiteral("width")});
        } else if (n == QLatin1String("ov-report")) {
            FReportPassthrough = true;
        } else if (n == QLatin1String("ov-form")) {
            FFormPassthrough = true;
        } else if (n == QLatin1String("form-hidden")) {
            FIgnore = 1;
        } else {
            FOutput += u'<' + name + u' ' + serialised() + QStringLiteral(">\n");
        }
    }

    int columnStart() const { return FColumn < FColumnStarts.size() ? FColumnStarts.at(FColumn) : -1; }

    // Writes the pending text or field; returns the height its further
    // lines take.
    int write(const TPlanFormItem& item)
    {
        // Traced for a check field at 130 with two additional lines: POSITION 130, the FIELD, then
        // twice POSITION 150, VERT_SPACE 16 and the line, and at last VERT_SPACE -32. The call
        // returns 32.
        int sum = 0;
        int indent = 0;
        if (item.positionX >= 0)
            FOutput += position(item.positionX) + u'\n';
        if (item.field) {
            QString description = item.description;
            if (item.kind == TPlanKind::Check) {
                description.prepend(u' ');
                indent = 20;
            }
            FOutput += QStringLiteral("<FIELD ") + item.attributes + QStringLiteral("description=\"") +
                esc(description) + QStringLiteral("\" width=\"") + QString::number(item.width) +
                QStringLiteral("\" />\n");
        } else {
            if (item.vertAdjust != 0)
                FOutput += vertSpace(item.vertAdjust) + u'\n';
            FOutput += escText(item.description) + u'\n';
        }
        for (const QString& line : item.additionalLines) {
            if (item.positionX >= 0)
                FOutput += position(item.positionX + indent) + u'\n';
            FOutput += vertSpace(kLineSpacing) + u'\n' + escText(line) + u'\n';
            sum += kLineSpacing;
        }
        // Takes back all the steps down, so that the next column starts at the height of this one.
        // The caller adds the room again at the end of the line.
        if (sum > 0)
            FOutput += vertSpace(-sum) + u'\n';
        if (!item.field && item.vertAdjust != 0)
            FOutput += vertSpace(-item.vertAdjust) + u'\n';
        return sum;
    }

    QList<int> FColumnStarts;
    QList<int> FColumnWidths;
    // Set only between the start and end tag of a text or field; characters() goes by it to decide
    // where text belongs.
    std::unique_ptr<TPlanFormItem> FPending;
    int FCurrentLineAddHeight = 0;
};

} // namespace

TPlanFormGenerator::TPlanFormGenerator()
{
    TUTF8IniFile ini(ConfigFilePath(kPlanIni));
    const QString section = QStringLiteral("PlanFormGen Columns");
    for (int i = 1; i <= 3; ++i) {
        // Without entries in the ini file the columns start at 20, 130 and 240, each 100 wide.
        FDefaultStarts.append(ini.ReadInteger(section, QStringLiteral("formcol%1_x").arg(i), 110 * i - 90));
        FDefaultWidths.append(ini.ReadInteger(section, QStringLiteral("formcol%1_w").arg(i), 100));
    }
}

QString TPlanFormGenerator::GenerateForm(const QString& plan)
{
    TPlanFormHandler handler(FDefaultStarts, FDefaultWidths);
    if (!Run(plan, handler))
        return QString();
    return handler.FOutput;
}

// ---- Report generator ---------------------------------------------------------

namespace {

struct TPlanReportField {
    TPlanKind kind = TPlanKind::Other;
    QString id;
    QString description;
};

// Writes the report markup. Unlike the form handler it does not copy unknown elements: each tag is
// looked up in the maps from the ini file, and one without an entry writes nothing while its
// content is still handled.
class TPlanReportHandler : public TPlanParseHandler {
public:
    TPlanReportHandler(const QHash<QString, QString>& starts, const QHash<QString, QString>& ends,
                       const QString& dataSet)
        : FStartTagMap(starts), FEndTagMap(ends), FDataSet(dataSet)
    {
    }

    void startElement(const QString& name) override
    {
        start(name);
        clearAttributes();
    }

    void characters(const QString& text) override
    {
        if (FIgnore || FFormPassthrough)
            return;
        if (FReportPassthrough) {
            FOutput += escText(text);
            return;
        }
        // Blank text, such as the line breaks between elements, is dropped here. Inside an item
        // the runs of blanks shrink to one and the parts are joined by a blank; other text is
        // written with its blanks as they are.
        const QString trimmed = text.simplified();
        if (trimmed.isEmpty())
            return;
        if (FPending) {
            if (FPending->description.isEmpty())
                FPending->description = trimmed;
            else
                FPending->description += u' ' + trimmed;
        } else {
            FOutput += escText(text);
        }
    }

    void endElement(const QString& name) override
    {
        const QString n = name.toLower();
        if (FIgnore) {
            if (n == QLatin1String("doc-hidden"))
                --FIgnore;
            return;
        }
        if (FReportPassthrough) {
            if (n == QLatin1String("ov-report"))
                FReportPassthrough = false;
            else
                FOutput += QStringLiteral("</") + name + u'>';
            return;
        }
        if (FFormPassthrough) {
            if (n == QLatin1String("ov-form"))
                FFormPassthrough = false;
            return;
        }
        if (n == QLatin1String("general") || n == QLatin1String("margins") || n == QLatin1String("form-columns") ||
            n == QLatin1String("form-column") || n == QLatin1String("doc-columns") ||
            n == QLatin1String("doc-column") || n == QLatin1String("form-br")) {
        } else if (n == QLatin1String("item-table") || n == QLatin1String("headerline") || n == QLatin1String("line")) {
            // value() gives the empty text for an element without an entry. The key has no style,
            // so item-tables of every style share one end markup.
            FOutput += FEndTagMap.value(n);
            FColumn = 0;
        } else if (n == QLatin1String("text") || n == QLatin1String("doctext") || n == QLatin1String("item-text")) {
            FOutput += FEndTagMap.value(n);
            ++FColumn;
        } else if (n == QLatin1String("item")) {
            if (FPending) {
                write(*FPending);
                FPending.reset();
            }
            ++FColumn;
        } else {
            FOutput += FEndTagMap.value(n);
        }
    }

private:
    void start(const QString& name)
    {
        const QString n = name.toLower();
        if (FIgnore) {
            if (n == QLatin1String("doc-hidden"))
                ++FIgnore;
            return;
        }
        if (FReportPassthrough) {
            const QString attributes = serialised().trimmed();
            FOutput += u'<' + name + (attributes.isEmpty() ? QString() : u' ' + attributes) + u'>';
            return;
        }
        if (FFormPassthrough || n == QLatin1String("general") || n == QLatin1String("margins"))
            return;
        if (n == QLatin1String("item-table")) {
            const QString style = attr("style");
            // A style "Grid" looks up "item-table:grid". If that key is missing no start markup is
            // written; there is no falling back to the plain "item-table".
            startMarkup(style.isEmpty() ? n : n + u':' + style.toLower());
        } else if (n == QLatin1String("form-columns") || n == QLatin1String("form-column") ||
                   n == QLatin1String("form-br")) {
        } else if (n == QLatin1String("doc-columns")) {
            FColumnWidths.clear();
        } else if (n == QLatin1String("doc-column")) {
            FColumnWidths.append(attr("width"));
        } else if (n == QLatin1String("item-group")) {
            FTopLevelID = attr("id");
            startMarkup(n);
        } else if (n == QLatin1String("headerline")) {
            startMarkup(n);
            FColumn = 0;
        } else if (n == QLatin1String("item")) {
            FPending = std::make_unique<TPlanReportField>();
            FPending->kind = parseKind(attr("type"));
            FPending->id = attr("id");
        } else if (n == QLatin1String("ov-report")) {
            FReportPassthrough = true;
        } else if (n == QLatin1String("ov-form")) {
            FFormPassthrough = true;
        } else if (n == QLatin1String("doc-hidden")) {
            FIgnore = 1;
        } else {
            startMarkup(n);
        }
    }

    void startMarkup(const QString& key)
    {
        // Works on a copy, so the placeholders remain in the map for the next element. Markup `<T
        // %attributes%>` with the single attribute id="G_X" becomes `<T id="G_X">`.
        QString markup = FStartTagMap.value(key);
        if (markup.isEmpty())
            return;
        markup.replace(QLatin1String("%description%"), esc(attr("description")), Qt::CaseInsensitive);
        markup.replace(QLatin1String("%attributes%"), serialised().trimmed(), Qt::CaseInsensitive);
        FOutput += markup;
    }

    // An item with a label prints the label, and a check field puts its image cell before it; the
    // value of other kinds is then not printed. An item without a label prints only its value
    // cell, for example for the field EVENTPLAN.G_X.
    void write(const TPlanReportField& field)
    {
        const QString ref = FDataSet + u'.' + field.id;
        if (!field.description.isEmpty()) {
            if (field.kind == TPlanKind::Check) {
                const QString image = QStringLiteral("<IMAGE image-name=\"%1\" width=\"3mm\" height=\"3mm\" "
                                                     "border-width-left=\"0pt\"/>");
                // The two conditions are opposites on the same value, so one of the images is
                // chosen: checked for 1, unchecked for anything else.
                FOutput += QStringLiteral("<CELL><if select=\"@") + esc(ref) + QStringLiteral("\" value=\"1\">") +
                    image.arg(QLatin1String("checked.bmp")) + QStringLiteral("</if><if select=\"@") + esc(ref) +
                    QStringLiteral("\" value=\"1\" operator=\"not\">") + image.arg(QLatin1String("unchecked.bmp")) +
                    QStringLiteral("</if></CELL>");
            }
            FOutput += QStringLiteral("<CELL>") + escText(field.description) + QStringLiteral("</CELL>");
            return;
        }
        // Stays empty for other kinds, including a check field without a label, whose value is
        // printed as it is.
        QString format;
        if (field.kind == TPlanKind::Amount)
            format = QStringLiteral("format=\"AMOUNT\" ");
        else if (field.kind == TPlanKind::Money)
            format = QStringLiteral("format=\"MONEY\" ");
        // No line break after the value: the library's element calls know
        // a break only as an end tag, and the cell ends the line anyway.
        FOutput += QStringLiteral("<CELL ><OV_FIELD ") + format + QStringLiteral("field-name=\"") + esc(ref) +
            QStringLiteral("\"/></CELL>");
    }

    // References to the generator's maps, not copies: the handler must not outlive the generator.
    // GenerateReport() keeps to this by holding it as a local.
    const QHash<QString, QString>& FStartTagMap;
    const QHash<QString, QString>& FEndTagMap;
    QString FDataSet;
    QStringList FColumnWidths;
    std::unique_ptr<TPlanReportField> FPending;
};

void readTagMap(TUTF8IniFile& ini, const QString& section, QHash<QString, QString>& map)
{
    QStringList keys;
    ini.ReadSection(section, keys);
    // Lower case is required, as the handler looks up lower-cased element names. Keys that differ
    // only in case fall together, and the one inserted last stays.
    for (const QString& key : keys)
        map.insert(key.toLower(), ini.ReadString(section, key, QString()));
}

} // namespace

TPlanReportGenerator::TPlanReportGenerator()
{
    TUTF8IniFile ini(ConfigFilePath(kPlanIni));
    readTagMap(ini, QStringLiteral("PlanReportGen StartTags"), FStartTagMap);
    readTagMap(ini, QStringLiteral("PlanReportGen EndTags"), FEndTagMap);
}

void TPlanReportGenerator::GenerateReport(const QString& plan, QString& result)
{
    // A budget template prints the event's budget, every other one its plan.
    const QString dataSet = plan.endsWith(QLatin1String(".budget"), Qt::CaseInsensitive) ? QStringLiteral("EVENTBUDGET")
                                                                                         : QStringLiteral("EVENTPLAN");
    TPlanReportHandler handler(FStartTagMap, FEndTagMap, dataSet);
    // `result` is assigned only after a full parse, so text the caller already holds there
    // survives a failure.
    if (Run(plan, handler))
        result = handler.FOutput;
}
