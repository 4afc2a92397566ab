#include "controls/ovprintdialogs.h"

#include "controls/ovdialogs.h"

TOVPrintDialog::TOVPrintDialog(QPrinter* printer, QWidget* parent)
    : QPrintDialog(printer, parent), FBackgroundColor(clBtnFaceColor)
{
}

void TOVPrintDialog::SetBackgroundColor(ov::TColor color)
{
    FBackgroundColor = color;
    ApplyDialogBackground(this, color);
}

TOVPrinterSetupDialog::TOVPrinterSetupDialog(QPrinter* printer, QWidget* parent)
    : QPageSetupDialog(printer, parent), FBackgroundColor(clBtnFaceColor)
{
}

void TOVPrinterSetupDialog::SetBackgroundColor(ov::TColor color)
{
    FBackgroundColor = color;
    ApplyDialogBackground(this, color);
}
