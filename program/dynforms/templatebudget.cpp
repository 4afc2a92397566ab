#include "dynforms/templatebudget.h"

#include "foundation/ovuil.h"

void TTemplateBudget::Start()
{
    FUsed = 0;
    FSpent = false;
    FFile.clear();
    FLine = 0;
}

bool TTemplateBudget::Take(const QString& file, qint64 line, qint64 steps)
{
    if (FSpent)
        return false;
    if (steps > FLimit - FUsed) {
        FSpent = true;
        FFile = file;
        FLine = line;
        return false;
    }
    FUsed += steps;
    return true;
}

QString TTemplateBudget::SpentText() const
{
    if (!FSpent)
        return {};
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("TEMPLATE_STEP_LIMIT"),
                            QStringLiteral("The template %s runs more than %d steps (line %d); the rest was left out."),
                            {FFile, FLimit, FLine});
}
