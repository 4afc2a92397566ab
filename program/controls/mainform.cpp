/*
 * Holds the unowned pointer behind MainForm(); destroying the installed object clears it,
 * destroying another leaves it.
 */
#include "controls/mainform.h"

namespace {
TOVMainForm* g_mainForm = nullptr;
} // namespace

TOVMainForm::TOVMainForm() = default;

TOVMainForm::~TOVMainForm()
{
    if (g_mainForm == this)
        g_mainForm = nullptr;
}

TOVMainForm* MainForm() { return g_mainForm; }

void InstallMainForm(TOVMainForm* form) { g_mainForm = form; }
