/*
 * Counts the steps and output characters of one template run against its bounds and keeps the text
 * of the first refusal. The character checks all end in Take, so commands and text draw on the
 * same step counter. A refusal sets FSpent, after which every request fails until Start clears the
 * counters; the limits stay as they were.
 */
#include "dynforms/templatebudget.h"

#include "foundation/ovuil.h"

void TTemplateBudget::Start()
{
    FUsed = 0;
    FOutput = 0;
    FSpent = false;
    FSpentText.clear();
}

bool TTemplateBudget::Refuse(const QString& text)
{
    FSpent = true;
    FSpentText = text;
    return false;
}

bool TTemplateBudget::Take(const QString& file, qint64 line, qint64 steps)
{
    if (FSpent)
        return false;
    // Compares with what is left, so a huge step count cannot overflow a sum. With a limit of
    // 50000 and 49999 used, one step passes; two are refused and nothing is added.
    if (steps > FLimit - FUsed)
        return Refuse(LocalizedTextFmt(
            QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_STEP_LIMIT"),
            QStringLiteral("The template %s runs more than %d steps (line %d); the rest was left out."),
            {file, FLimit, line}));
    FUsed += steps;
    return true;
}

bool TTemplateBudget::TakeChars(const QString& file, qint64 line, qint64 chars)
{
    if (FSpent)
        return false;
    // Whole division: 255 characters cost no step, 256 cost one, 1000 cost three.
    const qint64 steps = chars / kCharsPerStep;
    return steps == 0 || Take(file, line, steps);
}

bool TTemplateBudget::TakeValue(const QString& file, qint64 line, qint64 chars)
{
    if (FSpent)
        return false;
    if (chars > kMaxValueChars)
        return Refuse(LocalizedTextFmt(
            QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_VALUE_LIMIT"),
            QStringLiteral(
                "The template %s makes a value of more than %d characters (line %d); the rest was left out."),
            {file, kMaxValueChars, line}));
    return TakeChars(file, line, chars);
}

bool TTemplateBudget::TakeOutput(const QString& file, qint64 line, qint64 chars)
{
    if (FSpent)
        return false;
    if (chars > FOutputLimit - FOutput)
        return Refuse(LocalizedTextFmt(
            QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_OUTPUT_LIMIT"),
            QStringLiteral("The template %s puts out more than %d characters (line %d); the rest was left out."),
            {file, FOutputLimit, line}));
    FOutput += chars;
    return TakeChars(file, line, chars);
}

void TTemplateBudget::Stop(const QString& message)
{
    // The first reason stands; a later message does not replace it.
    if (!FSpent)
        Refuse(message);
}
