/*
 * Records the standard button-face colour at construction; the dialog is tinted only when
 * SetBackgroundColor is called.
 */
#include "controls/ovprintdialogs.h"

#include "controls/ovdialogs.h"

TOVPrinterSetupDialog::TOVPrinterSetupDialog(QPrinter* printer, QWidget* parent)
    : QPageSetupDialog(printer, parent), FBackgroundColor(clBtnFaceColor)
{
}

void TOVPrinterSetupDialog::SetBackgroundColor(ov::TColor color)
{
    FBackgroundColor = color;
    ApplyDialogBackground(this, color);
}
