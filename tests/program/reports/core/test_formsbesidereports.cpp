// Form programs and report templates in one program: both have a command
// tree with an include command of the same shape. Each runs its own: a
// form's include loads a form definition and hands its elements to the
// frame, a template's include loads a template into the report.

#include "program/reports/reporttestenv.h"

#include "dynforms/formprogram.h"
#include "event/reportlist.h"

namespace {

class FormEventLog : public TFormEventSink {
public:
    QStringList events;
    void OVFormsStartElement(const QString& name, const QStringList& attrs) override
    {
        events << "<" + name + (attrs.isEmpty() ? QString() : " " + attrs.join(' ')) + ">";
    }
    void OVFormsCharData(const QString& text) override { events << text; }
    void OVFormsEndElement(const QString& name) override { events << "</" + name + ">"; }
};

class FormsBesideReports : public EventTest {
protected:
    FormsBesideReports() { UseBuiltLayoutLibrary(); }
    void SetUp() override
    {
        EventTest::SetUp();
        TakeLibraryErrors();
    }
};

} // namespace

TEST_F(FormsBesideReports, FormIncludeRunsTheFormsOwnCode)
{
    WriteFile(program("config/forms/PART_EN.xml"), R"(<form-pages><LABEL caption="inner"/>middle</form-pages>)");
    auto form = TOV_Form::FromText(R"(<form>before<include template="PART"/>after</form>)");
    for (int pass = 0; pass < 2; ++pass) { // the second run uses the loaded include
        FormEventLog log;
        form->Execute(&log, &mainForm.State());
        const QStringList expected{"<form>",   "before", "<form-pages>",  "<LABEL @caption=inner>",
                                   "</LABEL>", "middle", "</form-pages>", "after",
                                   "</form>"};
        EXPECT_EQ(log.events, expected) << "pass " << pass;
    }
    EXPECT_TRUE(form->Errors().isEmpty()) << form->Errors().join('\n').toStdString();
    form.reset(); // the include command and what it loaded go with the form

    // A template's include beside it still runs the report's own.
    WriteFile(program("config/forms/BODY_EN.xml"), "<BLOCK>included text</BLOCK>");
    TOV_Report report{QStringLiteral("test.xml"), QStringLiteral("Test")};
    auto doc = TOV_Document::FromText(&mainForm.State(), &report, ReportTemplate(R"(<include template="BODY"/>)"));
    EXPECT_EQ(PgxTexts(doc->Execute()), QStringList{"included text"});
}
