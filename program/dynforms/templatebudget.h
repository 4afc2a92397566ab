#pragma once
// The work one run of a template may do. Form definitions and report
// templates are small programs whose loops and includes multiply: a few
// lines can ask for millions of passes (three loops nested, a template
// included ten times by each of ten others). Every step of a run draws
// from one budget: each command run, each pass of a loop, each element of
// a template an include reads. Once the budget is spent the run stops where
// it stands, and the message names the template and the line.
//
// Values multiply too: a value joined to itself in a loop doubles with each
// pass. So characters are work as well (a value, a text read through or put
// out takes a step for every whole kCharsPerStep characters it has: the
// command's own step covers a short one), no value a run makes may be
// longer than kMaxValueChars, and what a run puts out (texts and attributes
// for the layout library or the form's frame) has a bound of its own. A run
// beyond any of them stops in the same way, with its own message.
//
//   TTemplateBudget budget(TTemplateBudget::kReportSteps, TTemplateBudget::kReportOutputChars);
//   budget.Start();                          // a new run
//   if (!budget.Take(file, line))            // before each step
//       return;                              // spent: the run stops
//   if (!budget.TakeValue(file, line, n))    // before making a value of n characters
//       return {};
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
    // Characters a step stands for: about the time of a command.
    static constexpr qint64 kCharsPerStep = 256;
    // The longest value a run makes (2 MB of text).
    static constexpr qint64 kMaxValueChars = qint64(1) << 20;
    // What a run puts out at most: a form's texts and attributes become
    // widgets, a report's are laid out into pages (8 Mi characters are some
    // thousand pages of text).
    static constexpr qint64 kFormOutputChars = qint64(1) << 20;
    static constexpr qint64 kReportOutputChars = qint64(8) << 20;

    TTemplateBudget(qint64 steps, qint64 outputChars) : FLimit(steps), FOutputLimit(outputChars) {}

    // A new run: nothing spent yet.
    void Start();
    // Takes `steps` for the command at `line` of the template `file`; false
    // once the budget is spent (the first command beyond it is the one the
    // message names).
    bool Take(const QString& file, qint64 line, qint64 steps = 1);
    // Takes a step for every whole kCharsPerStep of `chars` characters of
    // work.
    bool TakeChars(const QString& file, qint64 line, qint64 chars);
    // Before a value of `chars` characters is made: false, and the run
    // stopped, when it would be longer than kMaxValueChars.
    bool TakeValue(const QString& file, qint64 line, qint64 chars);
    // Before `chars` characters are put out: false, and the run stopped,
    // once the run would put out more than its bound.
    bool TakeOutput(const QString& file, qint64 line, qint64 chars);
    // Stops the run for a reason of the caller's: `message` is what to tell
    // the user (it names the file and line itself).
    void Stop(const QString& message);

    bool Spent() const { return FSpent; }
    qint64 Limit() const { return FLimit; }
    qint64 Used() const { return FUsed; }
    qint64 OutputLimit() const { return FOutputLimit; }
    qint64 Output() const { return FOutput; }
    // A run that must be quick takes a smaller budget (from the next run on).
    void SetLimit(qint64 steps) { FLimit = steps; }
    // Why the run stopped, in the user's language ("The template F runs
    // more than N steps (line L); the rest was left out."); empty while the
    // budget holds.
    QString SpentText() const { return FSpentText; }

private:
    bool Refuse(const QString& text);

    qint64 FLimit;
    qint64 FOutputLimit;
    qint64 FUsed = 0;
    qint64 FOutput = 0;
    bool FSpent = false;
    QString FSpentText;
};
