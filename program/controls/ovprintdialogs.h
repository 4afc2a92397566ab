#pragma once
// The page set-up dialog tinted with the colour scheme's
// background (see ApplyDialogBackground).

#include "platform/colour.h"

#include <QPageSetupDialog>

class TOVPrinterSetupDialog : public QPageSetupDialog {
    Q_OBJECT
public:
    explicit TOVPrinterSetupDialog(QPrinter* printer, QWidget* parent = nullptr);
    ov::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(ov::TColor color);

private:
    ov::TColor FBackgroundColor;
};
