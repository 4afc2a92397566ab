#pragma once
// The print and page set-up dialogs tinted with the colour scheme's
// background (see ApplyDialogBackground).

#include "platform/colour.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

class TOVPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    explicit TOVPrintDialog(QPrinter* printer, QWidget* parent = nullptr);
    ov::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(ov::TColor color);

private:
    ov::TColor FBackgroundColor;
};

class TOVPrinterSetupDialog : public QPageSetupDialog {
    Q_OBJECT
public:
    explicit TOVPrinterSetupDialog(QPrinter* printer, QWidget* parent = nullptr);
    ov::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(ov::TColor color);

private:
    ov::TColor FBackgroundColor;
};
