#pragma once
// Dialogs tinted with the colour scheme's background, and the open-picture
// dialog with its preview. A BackgroundColor of clBtnFace (or clDefault)
// keeps the system's colours; any other colour paints the dialog and its
// labels, edits keep theirs. Callers set the colour from the main window's
// colour map before they run a dialog.

#include "platform/colour.h"

#include <QDialog>
#include <QFileDialog>
#include <QFrame>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// clBtnFace as the platform colour value.
inline constexpr ov::TColor clBtnFaceColor = ov::SystemColor(ov::COLOR_BTNFACE);

// Applies the rule above to `dialog`.
void ApplyDialogBackground(QWidget* dialog, ov::TColor color);

// Find: a text, match case, Find Next and Cancel. Find Next emits findNext.
class TOVFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TOVFindDialog(QWidget* parent = nullptr);
    ov::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(ov::TColor color);
    QString FindText() const;
    bool MatchCase() const;
    // The search direction: down (the default) or up.
    bool Down() const;

signals:
    void findNext();

private:
    ov::TColor FBackgroundColor = clBtnFaceColor;
    QLineEdit* FEdit;
    QCheckBox* FMatchCase;
    QPushButton* FFindButton;
    QRadioButton* FUp;
    QRadioButton* FDown;
};

// A picture drawn at its own size, made smaller (never larger) to fit.
class TGDIPImage : public QWidget {
    Q_OBJECT
public:
    explicit TGDIPImage(QWidget* parent = nullptr);
    // False (and no picture) when the file cannot be decoded.
    bool LoadFromFile(const QString& fileName);
    const QImage& Image() const { return FImage; }
    void SetImage(const QImage& image);
    int imagewidth() const { return FImage.width(); }
    int imageheight() const { return FImage.height(); }
    // Where the picture is drawn in a client area of `client`.
    QRectF DrawRect(QSize client) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

signals:
    void doubleClicked();

private:
    QImage FImage;
};

// A sunken panel that shows a caption in its middle (the preview's "none"
// or "invalid picture").
class TSilentPaintPanel : public QFrame {
    Q_OBJECT
public:
    explicit TSilentPaintPanel(QWidget* parent = nullptr);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString FCaption;
};

class TOVOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOVOpenPictureDialog(QWidget* parent = nullptr);
    ov::TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(ov::TColor color) { FBackgroundColor = color; }

    // The selection moved to `fileName`: the preview follows (a file
    // already shown is not read again).
    void SelectionChanged(const QString& fileName);
    // The preview window of the shown picture, not yet shown.
    QDialog* CreatePreviewWindow(QWidget* parent = nullptr) const;
    void ShowPreview();

    QFrame* FPicturePanel;
    QLabel* FPictureLabel;
    QToolButton* FPreviewButton;
    TSilentPaintPanel* FPaintPanel;
    TGDIPImage* FImageCtrl;
    QString FSavedFilename;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void clearPreview();
    ov::TColor FBackgroundColor = clBtnFaceColor;
};

// The preview window of `image`: at most three quarters of the screen.
QDialog* CreatePicturePreviewWindow(const QImage& image, QWidget* parent = nullptr);
