/*
 * Builds the find dialog, the open-picture dialog with its preview panel, and the separate preview
 * window. In the picture dialog a change of selection loads the file into the image widget, and
 * the result sets the label, the button and the panel's caption together. The image widget holds
 * the decoded picture, which the button or a double click passes on to the preview window. Showing
 * the dialog resets the preview and applies the background colour, and closing it releases the
 * picture.
 */
#include "controls/ovdialogs.h"

#include "foundation/ovuil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The default text is read as UTF-8, so it may hold characters outside ASCII, while the key is
// read as Latin-1.
QString uiText(const char* key, const char* def)
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QString::fromLatin1(key), QString::fromUtf8(def));
}

QString noPictureText() { return uiText("PICTURE_NONE", "(None)"); }

} // namespace

void ApplyDialogBackground(QWidget* dialog, ov::TColor color)
{
    QPalette pal = dialog->palette();
    // The system colour comes from the application's palette, because the dialog's own may still
    // hold an earlier tint.
    const QColor window = color == clBtnFaceColor || color == ov::clDefault
        ? QApplication::palette().color(QPalette::Window)
        : ov::ColorToQColor(color);
    pal.setColor(QPalette::Window, window);
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
}

// ---- TOVFindDialog ------------------------------------------------------------------------------

TOVFindDialog::TOVFindDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(uiText("FIND_CAPTION", "Find"));
    auto* label = new QLabel(uiText("FIND_WHAT", "Fi&nd what:"), this);
    FEdit = new QLineEdit(this);
    label->setBuddy(FEdit);
    FMatchCase = new QCheckBox(uiText("FIND_MATCHCASE", "Match &case"), this);
    FFindButton = new QPushButton(uiText("FIND_NEXT", "&Find Next"), this);
    FFindButton->setDefault(true);
    // The edit starts empty and textChanged fires on changes alone, so the button's first state
    // has to be set here.
    FFindButton->setEnabled(false);
    auto* cancel = new QPushButton(uiText("FIND_CANCEL", "Cancel"), this);
    auto* direction = new QGroupBox(uiText("FIND_DIRECTION", "Direction"), this);
    // Sharing the group box as parent makes the two radio buttons exclude each other.
    FUp = new QRadioButton(uiText("FIND_UP", "&Up"), direction);
    FDown = new QRadioButton(uiText("FIND_DOWN", "&Down"), direction);
    FDown->setChecked(true);
    auto* directions = new QHBoxLayout(direction);
    directions->addWidget(FUp);
    directions->addWidget(FDown);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(FEdit, 0, 1);
    grid->addWidget(FFindButton, 0, 2);
    grid->addWidget(FMatchCase, 1, 0);
    grid->addWidget(direction, 1, 1);
    grid->addWidget(cancel, 1, 2, Qt::AlignTop);
    FEdit->setMinimumWidth(200);
    connect(FEdit, &QLineEdit::textChanged, this, [this](const QString& t) { FFindButton->setEnabled(!t.isEmpty()); });
    // A click emits the signal and leaves the dialog open, so the search can be repeated.
    connect(FFindButton, &QPushButton::clicked, this, &TOVFindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TOVFindDialog::SetBackgroundColor(ov::TColor color)
{
    // The palette is changed at once here, while TOVOpenPictureDialog stores its colour until it
    // is shown.
    FBackgroundColor = color;
    ApplyDialogBackground(this, color);
}

QString TOVFindDialog::FindText() const { return FEdit->text(); }
bool TOVFindDialog::MatchCase() const { return FMatchCase->isChecked(); }
bool TOVFindDialog::Down() const { return FDown->isChecked(); }

// ---- TGDIPImage ---------------------------------------------------------------------------------

TGDIPImage::TGDIPImage(QWidget* parent) : QWidget(parent) {}

bool TGDIPImage::LoadFromFile(const QString& fileName)
{
    QImageReader reader(fileName);
    // The orientation stored in the file is applied on reading, so the width and height reported
    // later are those of the turned picture.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // A failed read gives a null image, which is set all the same so that the previous picture
    // does not stay on view.
    SetImage(image);
    return !image.isNull();
}

void TGDIPImage::SetImage(const QImage& image)
{
    FImage = image;
    update();
}

QRectF TGDIPImage::DrawRect(QSize client) const
{
    const int w = FImage.width();
    const int h = FImage.height();
    // This also guards the divisions below against a null image.
    if (w <= 0 || h <= 0)
        return {};
    // The 1.0 and the inner minimums keep small pictures at their own size. A 400x200 picture in a
    // 100x100 client gets min(1, 0.25, 0.5) = 0.25; with oy = 100 it is drawn at (0, 25), 100 wide
    // and 50 high. A 50x30 picture in a 200x200 client stays at scale 1 and is drawn at (0, 10),
    // so it is not centred in the client.
    const double scale = std::min(
        {1.0, double(std::min(client.width(), w)) / w, double(std::min(client.height(), h)) / h});
    // The picture sits in the middle of a square of its longer side.
    const int ox = h > w ? (h - w) / 2 : 0;
    const int oy = w > h ? (w - h) / 2 : 0;
    return QRectF(ox * scale, oy * scale, w * scale, h * scale);
}

void TGDIPImage::paintEvent(QPaintEvent*)
{
    // Painting nothing lets the caption of a panel behind this widget show through.
    if (FImage.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(DrawRect(size()), FImage);
}

void TGDIPImage::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

// ---- TSilentPaintPanel --------------------------------------------------------------------------

TSilentPaintPanel::TSilentPaintPanel(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void TSilentPaintPanel::SetCaption(const QString& caption)
{
    FCaption = caption;
    update();
}

void TSilentPaintPanel::paintEvent(QPaintEvent* e)
{
    // The frame is drawn first, then the caption inside it.
    QFrame::paintEvent(e);
    if (FCaption.isEmpty())
        return;
    QPainter p(this);
    p.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}

// ---- TOVOpenPictureDialog -----------------------------------------------------------------------

TOVOpenPictureDialog::TOVOpenPictureDialog(QWidget* parent) : QFileDialog(parent)
{
    // The preview panel is added to the dialog's Qt layout, which the platform's native dialog
    // would not offer.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    // Every picture format the program reads.
    QStringList patterns;
    // The formats png and jpg, for example, would give "Pictures (*.png *.jpg)" with the default
    // label.
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    setNameFilter(uiText("PICTURE_FILES", "Pictures") + QStringLiteral(" (") + patterns.join(u' ') + u')');

    FPicturePanel = new QFrame(this);
    FPicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    FPicturePanel->setFixedWidth(169);
    auto* panelLayout = new QVBoxLayout(FPicturePanel);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    auto* top = new QHBoxLayout;
    FPictureLabel = new QLabel(FPicturePanel);
    FPictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    FPreviewButton = new QToolButton(FPicturePanel);
    FPreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    FPreviewButton->setText(QStringLiteral("…"));
    FPreviewButton->setToolTip(uiText("PICTURE_PREVIEW", "Preview"));
    FPreviewButton->setEnabled(false);
    top->addWidget(FPictureLabel, 1);
    top->addWidget(FPreviewButton);
    panelLayout->addLayout(top);
    FPaintPanel = new TSilentPaintPanel(FPicturePanel);
    FPaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    FPaintPanel->setMinimumHeight(145);
    auto* paintLayout = new QVBoxLayout(FPaintPanel);
    paintLayout->setContentsMargins(2, 2, 2, 2);
    FImageCtrl = new TGDIPImage(FPaintPanel);
    FImageCtrl->setObjectName(QStringLiteral("PaintBox"));
    paintLayout->addWidget(FImageCtrl);
    panelLayout->addWidget(FPaintPanel, 1);
    // The panel stands right of the file list.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(FPicturePanel, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(FPreviewButton, &QToolButton::clicked, this, &TOVOpenPictureDialog::ShowPreview);
    connect(FImageCtrl, &TGDIPImage::doubleClicked, this, &TOVOpenPictureDialog::ShowPreview);
    connect(this, &QFileDialog::currentChanged, this, &TOVOpenPictureDialog::SelectionChanged);
    // Needs the widgets created above, and gives the label and caption their first texts.
    clearPreview();
}

void TOVOpenPictureDialog::clearPreview()
{
    FImageCtrl->SetImage(QImage());
    // Forgetting the name makes the next selection load even if it is the same file as before.
    FSavedFilename.clear();
    FPictureLabel->setText(uiText("PICTURE_LABEL", "Picture:"));
    FPreviewButton->setEnabled(false);
    FPaintPanel->SetCaption(noPictureText());
}

void TOVOpenPictureDialog::SelectionChanged(const QString& fileName)
{
    if (fileName == FSavedFilename)
        return;
    // Stored before loading, so a file that fails is not tried again when the same name is
    // reported twice.
    FSavedFilename = fileName;
    const QFileInfo info(fileName);
    // The cheap checks come first: a folder or an unreadable file goes to the else branch without
    // a decoding attempt.
    if (info.isFile() && info.isReadable() && FImageCtrl->LoadFromFile(fileName)) {
        // The size is read from the image widget, so this has to follow a successful load.
        FPictureLabel->setText(LocalizedTextFmt(QStringLiteral("UI_LABELS"), QStringLiteral("PICTURE_SIZE_MASK"),
                                                QStringLiteral(" (%dx%d)"),
                                                {FImageCtrl->imagewidth(), FImageCtrl->imageheight()}));
        FPreviewButton->setEnabled(true);
        FPaintPanel->SetCaption(QString());
    } else {
        FPictureLabel->setText(uiText("PICTURE_LABEL", "Picture:"));
        FPreviewButton->setEnabled(false);
        FImageCtrl->SetImage(QImage());
        FPaintPanel->SetCaption(noPictureText());
    }
}

void TOVOpenPictureDialog::showEvent(QShowEvent* e)
{
    // Each showing starts without a picture, whatever an earlier run left selected.
    clearPreview();
    ApplyDialogBackground(this, FBackgroundColor);
    QFileDialog::showEvent(e);
}

void TOVOpenPictureDialog::done(int result)
{
    QFileDialog::done(result);
    // Frees the decoded picture while the dialog is closed; code that runs after it finds a null
    // image in FImageCtrl.
    FImageCtrl->SetImage(QImage());
}

QDialog* TOVOpenPictureDialog::CreatePreviewWindow(QWidget* parent) const
{
    return CreatePicturePreviewWindow(FImageCtrl->Image(), parent);
}

void TOVOpenPictureDialog::ShowPreview()
{
    if (FImageCtrl->Image().isNull())
        return;
    // The window is a child of this dialog, but the pointer deletes it as soon as exec returns, so
    // previews do not pile up until the dialog goes.
    std::unique_ptr<QDialog> dlg(CreatePreviewWindow(this));
    dlg->exec();
}

// The window is returned unshown. With a null parent the caller has to delete it.
QDialog* CreatePicturePreviewWindow(const QImage& image, QWidget* parent)
{
    auto* dlg = new QDialog(parent, Qt::Tool);
    dlg->setObjectName(QStringLiteral("PreviewForm"));
    dlg->setWindowTitle(uiText("PICTURE_PREVIEW", "Preview"));
    auto* layout = new QVBoxLayout(dlg);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QFrame(dlg);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    auto* picture = new TGDIPImage(panel);
    picture->setObjectName(QStringLiteral("Image"));
    picture->SetImage(image);
    panelLayout->addWidget(picture);
    layout->addWidget(panel);
    // Room for the whole picture, at most three quarters of the screen.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize avail = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // Counts 5 pixels of margin and 1 of frame line on both sides, plus 10 more: 22. With
    // 1920x1080 available, an 800x600 picture gets an 822x622 window, and a 4000x3000 one is held
    // to 1440x810.
    const int frame = 2 * (5 + 1) + 10;
    dlg->resize(std::min(avail.width() * 3 / 4, image.width() + frame),
                std::min(avail.height() * 3 / 4, image.height() + frame));
    return dlg;
}
