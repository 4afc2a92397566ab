// Plan templates turned into form definitions and report markup, read as
// the forms' and the report templates' includes read them.

#include "dynforms/dynframe.h"
#include "dynforms/formprogram.h"
#include "plans/plangenerators.h"
#include "platform/folders.h"
#include "platform/xmlreader.h"
#include "support/program/formfile.h"
#include "support/prompts/scriptedprompts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// An element of the generated text as the XML reader sees it.
struct Element {
    QString name;
    QHash<QString, QString> attributes;
    QString text; // character data up to the next element
};

// Flattens the text into a list of elements in document order; nesting is not kept. Attributes are
// reported before the start of their element, so they are gathered first and attached when the
// element begins.
class Collect : public ov::XmlHandler {
public:
    QList<Element> elements;
    void attribute(const QString& name, const QString& value) override { pending_.insert(name, value); }
    void startElement(const QString& name) override
    {
        // The new element takes the gathered attributes, and clearing them keeps the next element
        // from inheriting any.
        elements.append({name, pending_, {}});
        pending_.clear();
    }
    void characters(const QString& text) override
    {
        // Text ahead of the first element is dropped. Later text goes to the element started last,
        // even if that one has ended: in <a>x<b/>y</a> the y is added to b. Pieces are trimmed
        // before they are joined, so blanks at their edges are lost.
        if (!elements.isEmpty())
            elements.last().text += text.trimmed();
    }

private:
    // Attributes seen since the last element started, waiting for their own element.
    QHash<QString, QString> pending_;
};

// A frame of the form that includes the plan template `plan`, read from the
// form's file in the program folder `program` as the program reads it, and
// built.
std::unique_ptr<TdynamicFrame> PlanForm(const QString& program, const QString& plan)
{
    // An EXPECT is used because an ASSERT cannot leave a function that returns a value. The form
    // file is rewritten on each call, so the plan named last is the one in force.
    EXPECT_TRUE(WriteFormFile(program, "EVENTPLAN", QStringLiteral("<form><include plan=\"%1\"/></form>").arg(plan)));
    auto frame = std::make_unique<TdynamicFrame>(nullptr);
    frame->LoadForm2("EVENTPLAN");
    frame->BuildForm();
    return frame;
}

} // namespace

// Gives a test its own temporary program folder, in which it writes the templates and, where
// needed, ovplan.ini before it runs a generator.
class PlanGenerators : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder is a setting of the whole process; the generators find templates and
        // ini file through it. Opening a file for writing does not create folders, so the path is
        // made here too.
        ov::SetProgramFolder(program.path());
        QDir().mkpath(program.filePath("config/plans/pro"));
    }
    // Resets the setting while the temporary folder still exists; the folder is removed later,
    // when the fixture is destroyed.
    void TearDown() override { ov::SetProgramFolder({}); }

    // The file is closed when f goes out of scope, so its content is complete on return. A failed
    // assert leaves this helper, not the calling test.
    void Template(const QString& name, const QByteArray& body)
    {
        QFile f(program.filePath("config/plans/pro/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // Tests that do not call this run without an ini file and so show the built-in defaults.
    void PlanIni(const QByteArray& text)
    {
        QFile f(program.filePath("config/ovplan.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The generated text read back as XML (it must read).
    static QList<Element> Read(const QString& text)
    {
        Collect c;
        ov::XmlReader reader;
        // Generated text may have several elements side by side, while XML wants a single root, so
        // it is wrapped first.
        EXPECT_TRUE(reader.parse(QStringLiteral("<all>") + text + QStringLiteral("</all>"), c))
            << reader.firstError().toString().toStdString() << "\n"
            << text.toStdString();
        // Dropping the wrapper makes index 0 the first generated element. The list can be empty
        // when the parse failed at once.
        if (!c.elements.isEmpty())
            c.elements.removeFirst(); // <all>
        return c.elements;
    }
    static QString Report(const QString& plan)
    {
        TPlanReportGenerator g;
        QString text;
        // The generator's error is not passed on; tests that check errors make their own
        // generator.
        g.GenerateReport(plan, text);
        return text;
    }

    QTemporaryDir program;
};

TEST_F(PlanGenerators, FormRowsTakeTheDefaultColumnsAndGroupLocalIds)
{
    // The first line has one item more than there are default columns. Two names start with an
    // underscore, which marks them as local to the group, and the last description is broken over
    // two lines.
    Template("p.plan", R"(<?xml version="1.0" encoding="UTF-8"?>
<plan-items description="P">
  <plan-title>Title</plan-title>
  <item-group id="G1" description="Group one">
    <line><item type="DATE" id="_DATE" update-field="_OTHER">Date</item><item id="B">B</item>
          <item id="C">C</item><item id="D">D</item></line>
    <line><item type="AMOUNT" id="E">First
      second</item></line>
  </item-group>
</plan-items>)");
    TPlanFormGenerator g;
    const QString form = g.GenerateForm("p.plan");
    EXPECT_TRUE(g.Error().isEmpty());
    const QList<Element> e = Read(form);
    QStringList names;
    for (const Element& x : e)
        names << x.name;
    // No ovplan.ini: columns at 20, 130 and 240, 100 wide; a fourth item has
    // no position.
    const QStringList expected{"form-pages", "form-title", "page",       "POSITION",   "FIELD", "POSITION",
                               "FIELD",      "POSITION",   "FIELD",      "FIELD",      "br",    "POSITION",
                               "FIELD",      "POSITION",   "VERT_SPACE", "VERT_SPACE", "br",    "VERT_SPACE"};
    // The order matters as much as the names, because the checks below pick elements by index: 3
    // to 9 are the first line, 10 its break, 11 to 15 the second line, 16 its break and 17 the
    // extra space.
    EXPECT_EQ(names, expected) << form.toStdString();
    EXPECT_EQ(e[1].text, "Title");
    EXPECT_EQ(e[2].attributes.value("id"), "G1");
    EXPECT_EQ(e[3].attributes.value("x"), "20");
    // A leading underscore puts the group's id in front: G1 and _DATE give G1_DATE. The
    // update-field follows the same rule, while the plain ids B, C and D stay as they are.
    EXPECT_EQ(e[4].attributes.value("id"), "G1_DATE");
    EXPECT_EQ(e[4].attributes.value("update-field"), "G1_OTHER");
    EXPECT_EQ(e[4].attributes.value("description"), "Date");
    EXPECT_EQ(e[4].attributes.value("width"), "100");
    // The columns are 110 apart: 20 plus a width of 100 and a gap of 10 gives 130, and the same
    // again gives 240.
    EXPECT_EQ(e[5].attributes.value("x"), "130");
    EXPECT_EQ(e[7].attributes.value("x"), "240");
    // The fourth field follows the third without a POSITION between them, yet it still gets the
    // default width.
    EXPECT_EQ(e[9].attributes.value("id"), "D");
    EXPECT_EQ(e[9].attributes.value("width"), "100");
    // A description of two pieces: the second is a line of its own, 16
    // below, and the row is followed by that much space.
    EXPECT_EQ(e[12].attributes.value("description"), "First");
    // The second piece of text sits in the element that moves down by 16, and the next one moves
    // back up by 16, so the row itself keeps its height. The 16 after the line break then makes
    // room for the extra text.
    EXPECT_EQ(e[14].attributes.value("amount"), "16");
    EXPECT_EQ(e[14].text, "second");
    EXPECT_EQ(e[15].attributes.value("amount"), "-16");
    EXPECT_EQ(e[17].attributes.value("amount"), "16");
}

TEST_F(PlanGenerators, ColumnsComeFromTheTemplateOrOvplanIni)
{
    // Column 2 has no width here, so it falls back to 100; column 1 sets both values.
    PlanIni("[PlanFormGen Columns]\nformcol1_x=5\nformcol1_w=60\nformcol2_x=70\n");
    Template("a.plan", R"(<plan-items><item-group id="G"><line><item id="A"/><item id="B"/></line></item-group>
        </plan-items>)");
    // The template's own columns replace those of the ini file as a whole. Its second column is
    // empty and gets no x at all, not the 70 from the ini file.
    Template("b.plan", R"(<plan-items><form-columns><form-column x="11" width="22"/><form-column/></form-columns>
        <item-group id="G"><line><item id="A"/><item id="B"/></line></item-group></plan-items>)");
    struct Case {
        const char* plan;
        QStringList xs;
        QStringList widths;
    } cases[] = {{"a.plan", {"5", "70"}, {"60", "100"}}, {"b.plan", {"11"}, {"22", "100"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plan);
        TPlanFormGenerator g;
        QStringList xs, widths;
        // Positions and widths are gathered separately because their numbers can differ: b.plan
        // has two fields but one position.
        for (const Element& e : Read(g.GenerateForm(c.plan))) {
            if (e.name == "POSITION")
                xs << e.attributes.value("x");
            if (e.name == "FIELD")
                widths << e.attributes.value("width");
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(widths, c.widths);
    }
}

TEST_F(PlanGenerators, CheckAndAmountItemsInFormAndReport)
{
    // The start and end tags put around groups and lines come from the ini file, with
    // %DESCRIPTION% replaced by the group's description. No tag is given for items, so the cells
    // in the report are the generator's own.
    PlanIni("[PlanReportGen StartTags]\nitem-group=<TABLE title=\"%DESCRIPTION%\">\nline=<ROW>\n"
            "[PlanReportGen EndTags]\nitem-group=</TABLE>\nline=</ROW>\n");
    const QByteArray body = R"(<plan-items><item-group id="G" description="Costs &amp; more">
        <line><item type="CHECK" id="_PAID">Paid</item><item type="AMOUNT" id="SUM"/><item type="MONEY" id="M"/>
        <item id="T"/></line></item-group></plan-items>)";
    Template("x.plan", body);
    // The same body under another suffix: any difference between the two reports is due to the
    // file name.
    Template("x.budget", body);

    TPlanFormGenerator forms;
    const QList<Element> form = Read(forms.GenerateForm("x.plan"));
    ASSERT_GE(form.size(), 4);
    // Without a plan-title there is no form-title element, so the first field is at index 3
    // instead of 4.
    EXPECT_EQ(form[3].attributes.value("id"), "G_PAID");
    // In the form, the caption of a check item gets a blank in front of it.
    EXPECT_EQ(form[3].attributes.value("description"), " Paid");

    const QString report = Report("x.plan");
    // A check item becomes two conditional images in one cell, one for the value 1 and one for
    // anything else, followed by its caption in a cell of its own. Items without a description get
    // no caption cell. AMOUNT and MONEY are passed on as a format, while the untyped item T has
    // none, and the ampersand in the title stays escaped.
    EXPECT_EQ(report,
              QStringLiteral("<TABLE title=\"Costs &amp; more\"><ROW>"
                             "<CELL><if select=\"@EVENTPLAN.G_PAID\" value=\"1\"><IMAGE image-name=\"checked.bmp\" "
                             "width=\"3mm\" height=\"3mm\" border-width-left=\"0pt\"/></if>"
                             "<if select=\"@EVENTPLAN.G_PAID\" value=\"1\" operator=\"not\"><IMAGE "
                             "image-name=\"unchecked.bmp\" width=\"3mm\" height=\"3mm\" "
                             "border-width-left=\"0pt\"/></if></CELL><CELL>Paid</CELL>"
                             "<CELL ><OV_FIELD format=\"AMOUNT\" field-name=\"EVENTPLAN.SUM\"/></CELL>"
                             "<CELL ><OV_FIELD format=\"MONEY\" field-name=\"EVENTPLAN.M\"/></CELL>"
                             "<CELL ><OV_FIELD field-name=\"EVENTPLAN.T\"/></CELL></ROW></TABLE>"));
    // A budget template prints the event's budget, not its plan.
    const QString budget = Report("x.budget");
    EXPECT_TRUE(budget.contains("field-name=\"EVENTBUDGET.SUM\"")) << budget.toStdString();
    EXPECT_FALSE(budget.contains("EVENTPLAN")) << budget.toStdString();
}

TEST_F(PlanGenerators, HiddenPartsAndPassThroughMarkup)
{
    PlanIni("[PlanReportGen StartTags]\ndoctext=<BLOCK>\n[PlanReportGen EndTags]\ndoctext=</BLOCK>\n");
    // Covers the four wrappers: form-hidden keeps its content out of the form and doc-hidden out
    // of the report, while ov-form and ov-report copy their markup to the one output they name.
    Template("h.plan", R"(<plan-items><item-group id="G">
        <form-hidden><item id="ONLY_REPORT"/></form-hidden><doc-hidden><item id="ONLY_FORM"/></doc-hidden>
        <ov-form><HORZ_SPACE amount="7"/></ov-form><ov-report><BR/></ov-report><doctext>Said</doctext>
        </item-group></plan-items>)");
    TPlanFormGenerator forms;
    const QString form = forms.GenerateForm("h.plan");
    EXPECT_TRUE(form.contains("ONLY_FORM")) << form.toStdString();
    EXPECT_FALSE(form.contains("ONLY_REPORT"));
    // Passed-through markup is written anew from the parsed elements, which is why there is a
    // blank before the closing bracket.
    EXPECT_TRUE(form.contains("<HORZ_SPACE amount=\"7\" >"));
    EXPECT_FALSE(form.contains("<BR"));
    // The result is not needed: Read itself fails the test if the form is not well-formed.
    Read(form);
    const QString report = Report("h.plan");
    // The whole report is compared, so stray tags would show up. The ini file names no tags for
    // item-group, so none surround the content, and the empty BR comes out as a start and end
    // pair.
    EXPECT_EQ(report, "<CELL ><OV_FIELD field-name=\"EVENTPLAN.ONLY_REPORT\"/></CELL><BR></BR><BLOCK>Said</BLOCK>");
}

// Values a template brings are escaped: the generated texts read as XML
// and say what the template said.
TEST_F(PlanGenerators, ValuesAreEscaped)
{
    // The placeholder is in lower case here and in upper case in the check item test; both are
    // replaced.
    PlanIni("[PlanReportGen StartTags]\nitem-group=<BLOCK>%description%</BLOCK>\ntext=<CELL>\n"
            "[PlanReportGen EndTags]\ntext=</CELL>\n");
    Template("e.plan", R"(<plan-items><item-group id="G" description="A &quot;B&quot; &lt;C&gt; &amp; D">
        <line><text>x &lt; y &amp; z</text><item id="F" hint="say &quot;hi&quot; &amp; go">R &amp; D</item>
        </line></item-group></plan-items>)");
    TPlanFormGenerator forms;
    // Reading the template turns &lt;C&gt; into <C>, the generator must escape it again, and Read
    // undoes that once more. The comparisons below are therefore with plain text, and a missed or
    // doubled escape would show.
    const QList<Element> form = Read(forms.GenerateForm("e.plan"));
    // The comparisons sit inside conditions and would be skipped if an element were missing, so
    // the flags prove that each kind was met.
    bool sawPage = false, sawField = false, sawText = false;
    for (const Element& e : form) {
        if (e.name == "page") {
            sawPage = true;
            EXPECT_EQ(e.attributes.value("description"), "A \"B\" <C> & D");
        }
        if (e.name == "FIELD") {
            sawField = true;
            EXPECT_EQ(e.attributes.value("hint"), "say \"hi\" & go");
            EXPECT_EQ(e.attributes.value("description"), "R & D");
        }
        // The text belongs to whichever element was started last before it, so all elements are
        // searched for it.
        if (e.text.contains("x < y & z"))
            sawText = true;
    }
    EXPECT_TRUE(sawPage && sawField && sawText);

    const QList<Element> report = Read(Report("e.plan"));
    QStringList texts;
    for (const Element& e : report)
        texts << e.text;
    // The list lookup wants a whole entry, so the description must be the complete text of one
    // element.
    EXPECT_TRUE(texts.contains("A \"B\" <C> & D")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("x < y & z"));
    EXPECT_TRUE(texts.contains("R & D"));
}

TEST_F(PlanGenerators, NamesOutsideThePlansFolderAndBrokenTemplatesAreRefused)
{
    // The file really exists and is a valid template. A missing file gives an empty result without
    // an error, so the name itself must be what is refused here.
    QFile secret(program.filePath("config/secret.plan"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<plan-items><item-group id=\"S\"><item id=\"SECRET\"/></item-group></plan-items>");
    // Closing writes the content to disk while the object is still in scope, so the file is
    // complete before the generators run.
    secret.close();
    // Four ways to leave the folder: a relative path upwards, an absolute path, a backslash path
    // and the parent folder itself.
    for (const QString& name : {QStringLiteral("../secret.plan"), program.filePath("config/secret.plan"),
                                QStringLiteral("..\\secret.plan"), QStringLiteral("..")}) {
        SCOPED_TRACE(name.toStdString());
        TPlanFormGenerator forms;
        EXPECT_TRUE(forms.GenerateForm(name).isEmpty());
        EXPECT_TRUE(forms.Error().contains("not a file of the plans folder")) << forms.Error().toStdString();
        TPlanReportGenerator reports;
        // The starting text shows that a refused report leaves the caller's string as it was, not
        // emptied.
        QString text = "kept";
        reports.GenerateReport(name, text);
        EXPECT_EQ(text, "kept");
        EXPECT_FALSE(reports.Error().isEmpty());
    }
    // A template that does not parse: nothing, and the reason with the file.
    Template("broken.plan", "<plan-items><item-group id=\"G\"><item id=\"A\"></plan-items>");
    TPlanFormGenerator forms;
    EXPECT_TRUE(forms.GenerateForm("broken.plan").isEmpty());
    EXPECT_TRUE(forms.Error().contains("broken.plan")) << forms.Error().toStdString();
    TPlanReportGenerator reports;
    QString text = "kept";
    reports.GenerateReport("broken.plan", text);
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(reports.Error().contains("broken.plan"));
    // "none", an empty name and a missing file: nothing, and nothing to say.
    for (const char* name : {"none", "NONE", "", "missing.plan"}) {
        TPlanFormGenerator g;
        EXPECT_TRUE(g.GenerateForm(name).isEmpty()) << name;
        // The empty error tells "no plan" apart from a plan that was refused, which gives an empty
        // form too.
        EXPECT_TRUE(g.Error().isEmpty()) << name;
    }
}

// The form include reads the plan's form in place and says when the
// template cannot be used.
TEST_F(PlanGenerators, FormIncludeBuildsThePlansPagesOrSaysWhy)
{
    // The group becomes a page titled with its description, and the local id _START becomes
    // DAY_START.
    Template("w.plan", R"(<plan-items><item-group id="DAY" description="Day">
        <line><item-text>When</item-text><item type="TIME" id="_START"/></line></item-group></plan-items>)");
    Template("broken.plan", "<plan-items>");
    auto frame = PlanForm(program.path(), "w.plan");
    // An assert, because the next line uses the first page.
    ASSERT_EQ(frame->Pages().size(), 1u);
    EXPECT_EQ(frame->Pages()[0]->Description(), "Day");
    EXPECT_NE(frame->GetField("DAY_START"), nullptr);
    EXPECT_TRUE(frame->BuildErrors().isEmpty()) << frame->BuildErrors().join('\n').toStdString();

    // The prompt service has to exist before the forms below are built, since their messages are
    // collected in it.
    ov::ScriptedPromptService prompts;
    for (const char* plan : {"broken.plan", "../w.plan"}) {
        SCOPED_TRACE(plan);
        auto bad = PlanForm(program.path(), plan);
        EXPECT_TRUE(bad->Pages().empty());
        ASSERT_FALSE(prompts.messages().isEmpty());
        // Messages pile up over the two rounds, so the last one is checked. The first plan is
        // reported by file name, the second for lying outside the folder.
        EXPECT_TRUE(prompts.messages().last().text.contains(plan == QLatin1String("broken.plan")
                                                                ? QStringLiteral("broken.plan")
                                                                : QStringLiteral("not a file of the plans folder")))
            << prompts.messages().last().text.toStdString();
    }
}

TEST_F(PlanGenerators, DescriptionsAndTheListOfTemplates)
{
    // The four files differ in what they say about themselves: one has an escaped description, one
    // has none, one has another suffix and one breaks off inside its attribute.
    Template("b.plan", R"(<?xml version="1.0" encoding="UTF-8"?><plan-items description="Gala &amp; ball"/>)");
    Template("a.plan", "<plan-items/>");
    Template("c.budget", "<plan-items description=\"Money\"/>");
    Template("d.plan", "<plan-items description=");
    EXPECT_EQ(ReadPlanDescription(program.filePath("config/plans/pro/b.plan")), "Gala & ball");
    EXPECT_EQ(ReadPlanDescription(program.filePath("config/plans/pro/none.plan")), "");
    // An entry is the file name, a bar and the description. Where there is no description, or the
    // file does not parse, the file name stands in, so d.plan is still listed. The list is in name
    // order, although b.plan was written first.
    EXPECT_EQ(ScanPlanTemplates(".plan"), (QStringList{"a.plan|a.plan", "b.plan|Gala & ball", "d.plan|d.plan"}));
    EXPECT_EQ(ScanPlanTemplates(".budget"), QStringList{"c.budget|Money"});
}

// Every shipped template makes a form with pages and a report that read.
TEST(ShippedPlans, EveryTemplateMakesAFormAndAReport)
{
    // The shipped files are copied to a temporary folder because PlanForm writes a form file into
    // the program folder, which must not be the source tree.
    QTemporaryDir program;
    const QString source = QStringLiteral(OV_SOURCE_DIR "/config/");
    QDir().mkpath(program.filePath("config/plans/pro"));
    ASSERT_TRUE(QFile::copy(source + "ovplan.ini", program.filePath("config/ovplan.ini")));
    const QStringList files = QDir(source + "plans/pro").entryList(QDir::Files, QDir::Name);
    // The number of shipped templates is fixed here, so it has to be changed when one is added or
    // removed.
    ASSERT_EQ(files.size(), 8);
    for (const QString& f : files)
        ASSERT_TRUE(QFile::copy(source + "plans/pro/" + f, program.filePath("config/plans/pro/" + f)));
    ov::SetProgramFolder(program.path());
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_FALSE(ReadPlanDescription(program.filePath("config/plans/pro/" + f)).isEmpty());
        auto frame = PlanForm(program.path(), f);
        // All shipped templates are expected to have two pages; one with another number of groups
        // needs this check changed.
        EXPECT_EQ(frame->Pages().size(), 2u);
        EXPECT_TRUE(frame->BuildErrors().isEmpty()) << frame->BuildErrors().join('\n').toStdString();
        TPlanReportGenerator reports;
        QString report;
        reports.GenerateReport(f, report);
        EXPECT_TRUE(reports.Error().isEmpty());
        Collect c;
        ov::XmlReader reader;
        EXPECT_TRUE(reader.parse("<r>" + report + "</r>", c)) << reader.firstError().toString().toStdString();
        // The row tags are not expected from a report without content, so more than two of them
        // shows that lines of the plan were really written.
        EXPECT_GT(report.count("<TABLE_ROW>"), 2);
    }
    // Done by hand because this test has no fixture. The asserts come before the folder is set and
    // the loop uses EXPECT, so a failed check does not skip the reset.
    ov::SetProgramFolder({});
}
