/*
 * Edits the text and typography of one card text block, or collects the values for a block the
 * caller creates afterwards. SetETextObj loads the values into the dialog's fields, showEvent
 * passes them to the controls, and OKButtonClick reads the editor back and writes to the block, so
 * the block must be set before the dialog is shown. The user sees placeholders as captions
 * throughout; they turn back into field ids only on OK. RunCardTextDialog decides whether the
 * dialog really opens.
 */
#include "cards/cardtextdialog.h"

#include "cards/cardicons.h"
#include "controls/colorpickcombo.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolBar>

namespace {

// A function-local static is built on first use, so a runner can be installed at any time, even
// during static initialisation. The reference lets the setter replace it.
TCardTextDialogRunner& Runner()
{
    static TCardTextDialogRunner runner;
    return runner;
}

TFontStyles FontStylesOf(TCardFontStyles s)
{
    TFontStyles styles;
    styles.set(fsBold, s.bold);
    styles.set(fsItalic, s.italic);
    styles.set(fsUnderline, s.underline);
    return styles;
}

} // namespace

int RunCardTextDialog(TFormCardTextInput& dialog)
{
    if (Runner())
        return Runner()(dialog);
    // Nobody could close a modal dialog on this platform, so exec() would block for good. Rejected
    // sends callers down their cancel path.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return QDialog::Rejected;
    return dialog.exec();
}

void SetCardTextDialogRunner(TCardTextDialogRunner runner) { Runner() = std::move(runner); }

TFormCardTextInput::TFormCardTextInput(const QStringList& fontFamilies, TActionsTranslator translateActions,
                                       QWidget* parent)
    : TTextDialogBase("EDIT_TEXT", fontFamilies, parent), FTranslate(std::move(translateActions)),
      FImages(std::make_unique<TNamedImageList>(16, 16))
{
    setObjectName(QStringLiteral("FormCardTextInput"));
    resize(640, 256);
    FToolBar->setIconSize(QSize(16, 16));
    FFieldMenu = addFieldButton(Qt::ToolButtonTextBesideIcon);
    // The card dialog's controls keep their own names.
    FFontBox->setObjectName(QStringLiteral("FlatComboBox1"));
    FSizeBox->setObjectName(QStringLiteral("FlatComboBox2"));
    FToolBar->setObjectName(QStringLiteral("ToolBar1"));
    FFieldButton->setObjectName(QStringLiteral("ToolButton9"));
    FColorBox->setObjectName(QStringLiteral("ColorPickCombo1"));
    FEdit->setObjectName(QStringLiteral("RichEdit1"));
    // A virtual call made in the base constructor does not reach this class's override, so it is
    // made here, once FFieldMenu exists to be filled.
    UpdateFormUIL();
}

TFormCardTextInput::~TFormCardTextInput() = default;

TCardFontStyles TFormCardTextInput::EFontStyle() const
{
    return {FFontStyle.contains(fsBold), FFontStyle.contains(fsItalic), FFontStyle.contains(fsUnderline)};
}

void TFormCardTextInput::translateActions()
{
    if (FTranslate)
        FTranslate(FImages.get(), FCommands.Actions());
    else
        TTextDialogBase::translateActions();
    for (QAction* a : FCommands.Actions())
        EnsureCardActionIcon(a);
}

void TFormCardTextInput::UpdateFormUIL()
{
    TTextDialogBase::UpdateFormUIL();
    BuildCardFieldLists();
    buildFieldMenu();
}

void TFormCardTextInput::buildFieldMenu()
{
    FFieldNames = CardFieldIds();
    FFieldMenu->clear();
    for (int i = 0; i < FFieldNames.size(); ++i) {
        const QString caption = CardFieldCaption(FFieldNames.at(i));
        // A single "&" in an action's text marks a shortcut letter, so "Food & Drink" is passed as
        // "Food && Drink". The handler below captures the undoubled caption, which must match the
        // field list to become an id again.
        QAction* item = FFieldMenu->addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
        item->setData(i);
        // The caption in brackets at the caret, in place of a selection.
        connect(item, &QAction::triggered, this, [this, caption] {
            FEdit->textCursor().insertText(u'[' + caption + u']');
            FEdit->setFocus();
        });
    }
}

void TFormCardTextInput::SetETextObj(TOV_CardTextObject* textobj)
{
    FTextObj = textobj;
    if (!textobj) {
        FText = LocalizedText(QStringLiteral("DEFAULT_DESCRIPTIONS"), QStringLiteral("NEW_CARDTEXT"),
                              QStringLiteral("Text"));
        return;
    }
    takeTypography(textobj->EFontName(), textobj->EFontSize(), FontStylesOf(textobj->EFontStyle()),
                   textobj->EFontColor(), textobj->EAlignment());
    // Made afresh from the stored text, so the placeholders carry the captions of the current
    // language.
    textobj->UpdateDispText();
    FText = textobj->EDispText();
}

void TFormCardTextInput::showEvent(QShowEvent* e)
{
    // A new block takes the colour last picked.
    if (const QRgb picked = FColorBox->ActiveGPColor())
        FFontColor = picked;
    TTextDialogBase::showEvent(e);
    showValues(FText);
    // A family that is not installed is not selected; the block keeps it.
    FFontBox->setCurrentIndex(FFontBox->findText(FFontName));
}

void TFormCardTextInput::OKButtonClick()
{
    FText = FEdit->toPlainText();
    // The reference is empty for a new block and also when the card has let the block go; the
    // values then stay in the dialog for the caller to read.
    if (FTextObj) {
        // The captions of the text become field ids.
        FTextObj->SetEText(FText);
        FTextObj->SetTypography(FFontName, FFontSize, EFontStyle(), FFontColor, FAlignment);
        FTextObj->UpdateObject();
        FTextObj->TreeChange();
    }
    accept();
}
