#include "cards/cardtextdialog.h"

#include "cards/cardicons.h"
#include "controls/colorpickcombo.h"
#include "foundation/imagelist_named.h"
#include "foundation/ovuil.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

TCardTextDialogRunner& Runner()
{
    static TCardTextDialogRunner runner;
    return runner;
}

Qt::Alignment QtAlignment(TAlignment a)
{
    return a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
}

} // namespace

int RunCardTextDialog(TFormCardTextInput& dialog)
{
    if (Runner())
        return Runner()(dialog);
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return QDialog::Rejected;
    return dialog.exec();
}

void SetCardTextDialogRunner(TCardTextDialogRunner runner) { Runner() = std::move(runner); }

TFormCardTextInput::TFormCardTextInput(const QStringList& fontFamilies, TActionsTranslator translateActions,
                                       QWidget* parent)
    : QDialog(parent), FTranslate(std::move(translateActions)), FImages(std::make_unique<TNamedImageList>(16, 16))
{
    setObjectName(QStringLiteral("FormCardTextInput"));
    setSizeGripEnabled(true);
    resize(640, 256);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    FFontBox = new QComboBox(this);
    FFontBox->setObjectName(QStringLiteral("FlatComboBox1"));
    FFontBox->addItems(fontFamilies);
    FFontBox->setMinimumWidth(160);
    row->addWidget(FFontBox);
    FlatComboBox2 = new QComboBox(this);
    FlatComboBox2->setObjectName(QStringLiteral("FlatComboBox2"));
    FlatComboBox2->setEditable(true);
    for (const char* size : {"6", "8", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32"})
        FlatComboBox2->addItem(QLatin1String(size));
    FlatComboBox2->setMaximumWidth(64);
    row->addWidget(FlatComboBox2);

    FToolBar = new QToolBar(this);
    FToolBar->setIconSize(QSize(16, 16));
    row->addWidget(FToolBar);
    auto makeAction = [this](const char* name, bool checkable) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(checkable);
        FActions << a;
        return a;
    };
    for (const char* name : {"TEXT_BOLD", "TEXT_ITALIC", "TEXT_UNDERLINE"}) {
        QAction* a = makeAction(name, true);
        FToolBar->addAction(a);
        connect(a, &QAction::triggered, this, [this, name](bool on) {
            const QString n = QLatin1String(name);
            if (n == QLatin1String("TEXT_BOLD"))
                FFontStyle.bold = on;
            else if (n == QLatin1String("TEXT_ITALIC"))
                FFontStyle.italic = on;
            else
                FFontStyle.underline = on;
            applyFontToEditor();
        });
    }
    FToolBar->addSeparator();
    auto* aligns = new QActionGroup(this);
    const struct {
        const char* name;
        TAlignment alignment;
    } alignments[] = {{"ALIGN_LEFT", taLeftJustify}, {"ALIGN_CENTER", taCenter}, {"ALIGN_RIGHT", taRightJustify}};
    for (const auto& al : alignments) {
        QAction* a = makeAction(al.name, true);
        aligns->addAction(a);
        FToolBar->addAction(a);
        const TAlignment alignment = al.alignment;
        connect(a, &QAction::triggered, this, [this, alignment] { SetEAlignment(alignment); });
    }
    QAction* addField = makeAction("ADD_TEXTFIELD", false);
    FFieldMenu = new QMenu(this);
    ToolButton9 = new QToolButton(this);
    ToolButton9->setObjectName(QStringLiteral("ToolButton9"));
    ToolButton9->setDefaultAction(addField);
    ToolButton9->setMenu(FFieldMenu);
    ToolButton9->setPopupMode(QToolButton::InstantPopup);
    ToolButton9->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(ToolButton9);
    makeAction("SEL_FONTCOLOR", false);
    ColorPickCombo1 = new TColorPickCombo(this);
    ColorPickCombo1->setObjectName(QStringLiteral("ColorPickCombo1"));
    ColorPickCombo1->SetActiveGPColor(0xFF000000u);
    row->addWidget(ColorPickCombo1);
    row->addStretch(1);

    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setMinimumSize(418, 120);
    layout->addWidget(RichEdit1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QAction* ok = makeAction("CLOSE_OK", false);
    QAction* cancel = makeAction("CLOSE_CANCEL", false);
    auto* okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, ok, &QAction::trigger);
    connect(cancelButton, &QPushButton::clicked, cancel, &QAction::trigger);
    connect(ok, &QAction::changed, okButton, [okButton, ok] { okButton->setText(ok->text()); });
    connect(cancel, &QAction::changed, cancelButton, [cancelButton, cancel] { cancelButton->setText(cancel->text()); });
    connect(ok, &QAction::triggered, this, [this] { CLOSE_OKExecute(); });
    connect(cancel, &QAction::triggered, this, [this] { CLOSE_CANCELExecute(); });

    connect(FFontBox, &QComboBox::textActivated, this, [this](const QString& family) {
        FFontName = family;
        applyFontToEditor();
    });
    connect(FlatComboBox2, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool isNumber = false;
        const int size = text.trimmed().toInt(&isNumber);
        FFontSize = isNumber && size > 0 ? size : 12;
        applyFontToEditor();
    });
    connect(ColorPickCombo1, &TColorPickCombo::colorChanged, this, [this] {
        FFontColor = ColorPickCombo1->ActiveGPColor();
        applyFontToEditor();
    });

    // Arial when installed, else a family of its measures (the program's
    // stand-in for it), else the first family.
    int family = -1;
    for (const char* name : {"Arial", "Liberation Sans", "DejaVu Sans"})
        if (family < 0)
            family = FFontBox->findText(QLatin1String(name));
    FFontBox->setCurrentIndex(std::max(family, 0));
    if (FFontBox->currentIndex() >= 0)
        FFontName = FFontBox->currentText();
    FlatComboBox2->setCurrentText(QStringLiteral("18"));
    UpdateFormUIL();
}

TFormCardTextInput::~TFormCardTextInput() = default;

QAction* TFormCardTextInput::Action(const QString& name) const
{
    for (QAction* a : FActions)
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

void TFormCardTextInput::UpdateFormUIL()
{
    if (FTranslate)
        FTranslate(FImages.get(), FActions);
    for (QAction* a : FActions) {
        if (!FTranslate)
            a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->objectName()));
        EnsureCardActionIcon(a);
    }
    setWindowTitle(
        LocalizedText(QStringLiteral("FORM_CAPTIONS"), QStringLiteral("EDIT_TEXT"), QStringLiteral("EDIT_TEXT")));
    BuildCardFieldLists();
    buildFieldMenu();
}

void TFormCardTextInput::buildFieldMenu()
{
    FFieldNames = CardFieldIds();
    FFieldMenu->clear();
    for (int i = 0; i < FFieldNames.size(); ++i) {
        const QString caption = CardFieldCaption(FFieldNames.at(i));
        QAction* item = FFieldMenu->addAction(QString(caption).replace(u'&', QStringLiteral("&&")));
        item->setData(i);
        // The caption in brackets at the caret, in place of a selection.
        connect(item, &QAction::triggered, this, [this, caption] {
            RichEdit1->textCursor().insertText(u'[' + caption + u']');
            RichEdit1->setFocus();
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
    FFontName = textobj->EFontName();
    FFontSize = textobj->EFontSize();
    FFontStyle = textobj->EFontStyle();
    FFontColor = textobj->EFontColor();
    FAlignment = textobj->EAlignment();
    textobj->UpdateDispText();
    FText = textobj->EDispText();
    ColorPickCombo1->SetActiveGPColor(FFontColor);
}

void TFormCardTextInput::SetEAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    applyFontToEditor();
}

void TFormCardTextInput::applyFontToEditor()
{
    QFont font(FFontName);
    font.setPointSize(std::clamp(FFontSize, 6, 48));
    font.setBold(FFontStyle.bold);
    font.setItalic(FFontStyle.italic);
    font.setUnderline(FFontStyle.underline);
    RichEdit1->setFont(font);
    QPalette pal = RichEdit1->palette();
    pal.setColor(QPalette::Text, QColor::fromRgb(FFontColor & 0x00FFFFFFu));
    RichEdit1->setPalette(pal);
    // Every paragraph takes the alignment.
    QTextCursor all(RichEdit1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(QtAlignment(FAlignment));
    all.mergeBlockFormat(block);
    updateChecks();
}

void TFormCardTextInput::updateChecks()
{
    Action(QStringLiteral("TEXT_BOLD"))->setChecked(FFontStyle.bold);
    Action(QStringLiteral("TEXT_ITALIC"))->setChecked(FFontStyle.italic);
    Action(QStringLiteral("TEXT_UNDERLINE"))->setChecked(FFontStyle.underline);
    Action(QStringLiteral("ALIGN_LEFT"))->setChecked(FAlignment == taLeftJustify);
    Action(QStringLiteral("ALIGN_CENTER"))->setChecked(FAlignment == taCenter);
    Action(QStringLiteral("ALIGN_RIGHT"))->setChecked(FAlignment == taRightJustify);
}

void TFormCardTextInput::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    RichEdit1->setFocus();
    FFontColor = ColorPickCombo1->ActiveGPColor() ? ColorPickCombo1->ActiveGPColor() : FFontColor;
    RichEdit1->setPlainText(FText);
    applyFontToEditor();
    RichEdit1->selectAll();
    FFontBox->setCurrentIndex(FFontBox->findText(FFontName));
    const QSignalBlocker block(FlatComboBox2);
    FlatComboBox2->setCurrentText(QString::number(FFontSize));
}

void TFormCardTextInput::CLOSE_OKExecute()
{
    FText = RichEdit1->toPlainText();
    if (FTextObj) {
        FTextObj->SetEText(FText);
        FTextObj->SetEFontName(FFontName);
        FTextObj->SetEFontSize(FFontSize);
        FTextObj->SetEFontStyle(FFontStyle);
        FTextObj->SetEFontColor(FFontColor);
        FTextObj->SetEAlignment(FAlignment);
        FTextObj->UpdateObject();
        FTextObj->TreeChange();
    }
    done(QDialog::Accepted);
}

void TFormCardTextInput::CLOSE_CANCELExecute() { done(QDialog::Rejected); }
