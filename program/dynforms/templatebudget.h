#pragma once
// The work one run of a template may do. Form definitions and report
// templates are small programs whose loops and includes multiply: a few
// lines can ask for millions of passes (three loops nested, a template
// included ten times by each of ten others). Every step of a run draws
// from one budget: each command run, each pass of a loop, each element of
// a template an include reads. Once the budget is spent the run stops where
// it stands, and the message names the template and the line.
//
//   TTemplateBudget budget(TTemplateBudget::kReportSteps);
//   budget.Start();                          // a new run
//   if (!budget.Take(file, line))            // before each step
//       return;                              // spent: the run stops
//   ... budget.SpentText() ...               // what to tell the user

#include <QString>

class TTemplateBudget {
public:
    // A form builds a window of what it runs: its steps are dearer than a
    // report's, which lays out pages.
    static constexpr qint64 kFormSteps = 50000;
    static constexpr qint64 kReportSteps = 1000000;
    // What reading a template for an include costs besides its elements:
    // finding, opening and reading the file.
    static constexpr qint64 kStepsPerTemplateRead = 1000;

    explicit TTemplateBudget(qint64 limit) : FLimit(limit) {}

    // A new run: nothing spent yet.
    void Start();
    // Takes `steps` for the command at `line` of the template `file`; false
    // once the budget is spent (the first command beyond it is the one the
    // message names).
    bool Take(const QString& file, qint64 line, qint64 steps = 1);
    bool Spent() const { return FSpent; }
    qint64 Limit() const { return FLimit; }
    qint64 Used() const { return FUsed; }
    // "The template F runs more than N steps (line L); the rest was left
    // out." in the user's language; empty while the budget holds.
    QString SpentText() const;

private:
    qint64 FLimit;
    qint64 FUsed = 0;
    bool FSpent = false;
    QString FFile;
    qint64 FLine = 0;
};
