#pragma once
// Plan templates: XML files in the plans folder that say which fields an
// event plan (or a budget) has and how they are grouped and labelled. One
// template gives two texts:
//
//   TPlanFormGenerator forms;
//   QString form = forms.GenerateForm("wedding.plan");    // form markup
//   TPlanReportGenerator reports;
//   QString report;
//   reports.GenerateReport("wedding.plan", report);       // report markup
//
// The form text ("<form-pages>...") is parsed in place of a form's
// <include plan="..."/>, the report text in place of a report template's.
// Both are read again by an XML parser: every value a template brings is
// escaped on the way out. The settings of both come from "ovplan.ini" in the
// configuration folder (default columns of form rows, the report markup of
// each template element).
//
// Template names are plain file names of the plans folder: a name with a
// folder part is refused (Error()) and nothing is read. A template that does
// not parse gives no text and says why in Error().

#include <QHash>
#include <QString>
#include <QStringList>

// The description of a template (the attribute "description" of its
// "plan-items" element), or the empty text when the file is missing or does
// not parse.
QString ReadPlanDescription(const QString& fileName);

// The entries "file|description" of every template of the plans folder
// whose name ends in `suffix` (".plan", ".budget"), sorted by file name; the
// file name stands on both sides when the template has no description.
QStringList ScanPlanTemplates(const QString& suffix);

// The path of a template in the plans folder, or the empty text when the
// name is empty, "none" (any case) or names anything outside the folder
// (`refused` is then set for the latter).
QString PlanTemplatePath(const QString& name, bool* refused = nullptr);

class TPlanParseHandler;

class TPlanGeneratorBase {
public:
    virtual ~TPlanGeneratorBase() = default;
    // Why the last run gave no text (in the user's language); empty after a
    // run that worked or a missing file.
    const QString& Error() const { return FError; }

protected:
    // Reads and parses the template; false (with FError set where the user
    // must hear of it) when there is nothing to generate.
    bool Run(const QString& plan, TPlanParseHandler& handler);
    QString FError;
};

class TPlanFormGenerator : public TPlanGeneratorBase {
public:
    // Reads the default columns from ovplan.ini.
    TPlanFormGenerator();
    // The form definition of the template `plan`; empty for an empty name,
    // "none", a missing file or a template that does not parse.
    QString GenerateForm(const QString& plan);

private:
    QList<int> FDefaultStarts;
    QList<int> FDefaultWidths;
};

class TPlanReportGenerator : public TPlanGeneratorBase {
public:
    // Reads the start and end markup of the template elements from ovplan.ini.
    TPlanReportGenerator();
    // The report markup of the template `plan` into `result`; `result` stays
    // as it was for an empty name, "none", a missing file or a template that
    // does not parse.
    void GenerateReport(const QString& plan, QString& result);

private:
    QHash<QString, QString> FStartTagMap; // keys in lower case
    QHash<QString, QString> FEndTagMap;
};
