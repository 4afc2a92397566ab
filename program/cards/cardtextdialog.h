#pragma once
// The card text dialog: edits the text of one text block of a place card
// (its placeholders shown with the fields' captions) and its font family,
// size, bold, italic, underline, alignment and colour. Fields are inserted
// from the menu of the field button. Without a text block it collects the
// values of a new block, which the caller reads after OK.
//
// The dialog runs modally through RunCardTextDialog, which tests script with
// SetCardTextDialogRunner, so no test waits for it.

#include "cards/cardtext.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TColorPickCombo;
class TNamedImageList;

class TFormCardTextInput : public QDialog {
    Q_OBJECT
public:
    // fontFamilies: the installed families the font box lists;
    // translateActions: captions, hints, shortcuts and pictures of the
    // actions, the pictures going into the dialog's own image list.
    using TActionsTranslator = std::function<void(TNamedImageList*, const QList<QAction*>&)>;
    TFormCardTextInput(const QStringList& fontFamilies, TActionsTranslator translateActions, QWidget* parent = nullptr);
    ~TFormCardTextInput() override;

    // The block to edit (nullptr: a new block; the text becomes "Text" and
    // the other values stay those of the last use).
    void SetETextObj(TOV_CardTextObject* textobj);
    TOV_CardTextObject* ETextObj() const { return FTextObj.get(); }

    QString EText() const { return FText; }
    QString EFontName() const { return FFontName; }
    int EFontSize() const { return FFontSize; }
    TCardFontStyles EFontStyle() const { return FFontStyle; }
    std::uint32_t EFontColor() const { return FFontColor; }
    TAlignment EAlignment() const { return FAlignment; }
    void SetEAlignment(TAlignment alignment);

    // Caption, action texts and the field menu again (after a language
    // switch); the card field lists are rebuilt first.
    void UpdateFormUIL();

    // The controls, for keyboard users' tests and pictures.
    QPlainTextEdit* Editor() const { return RichEdit1; }
    QComboBox* FontBox() const { return FFontBox; }
    QComboBox* SizeBox() const { return FlatComboBox2; }
    TColorPickCombo* ColorBox() const { return ColorPickCombo1; }
    QMenu* FieldMenu() const { return FFieldMenu; }
    QAction* Action(const QString& name) const;

    // OK: the editor's text becomes the text; a text block takes every value.
    void CLOSE_OKExecute();
    void CLOSE_CANCELExecute();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildFieldMenu();
    void applyFontToEditor();
    void updateChecks();

    QString FFontName = QStringLiteral("Arial");
    int FFontSize = 18;
    TCardFontStyles FFontStyle;
    TAlignment FAlignment = taLeftJustify;
    QString FText;
    QStringList FFieldNames;
    // The block edited; cleared when the card lets it go.
    TRef<TOV_CardTextObject> FTextObj;
    std::uint32_t FFontColor = 0xFF000000u;
    TActionsTranslator FTranslate;
    std::unique_ptr<TNamedImageList> FImages;

    QComboBox* FFontBox = nullptr;
    QComboBox* FlatComboBox2 = nullptr;
    QToolBar* FToolBar = nullptr;
    QToolButton* ToolButton9 = nullptr;
    TColorPickCombo* ColorPickCombo1 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;
    QMenu* FFieldMenu = nullptr;
    QList<QAction*> FActions;
};

// Runs the dialog modally: through the installed runner (tests), else with
// exec(), except on the offscreen platform, where it counts as cancelled.
int RunCardTextDialog(TFormCardTextInput& dialog);
using TCardTextDialogRunner = std::function<int(TFormCardTextInput& dialog)>;
void SetCardTextDialogRunner(TCardTextDialogRunner runner);
