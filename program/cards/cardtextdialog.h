#pragma once
// The card text dialog: edits the text of one text block of a place card
// (its placeholders shown with the fields' captions) and its font family,
// size, bold, italic, underline, alignment and colour. Fields are inserted
// from the menu of the field button. Without a text block it collects the
// values of a new block, which the caller reads after OK.
//
// The controls and the values it edits are those of the room's text
// dialogs (TTextDialogBase); the card dialog adds the field menu, the
// pictures of its actions and the text block.
//
// The dialog runs modally through RunCardTextDialog, which tests script with
// SetCardTextDialogRunner, so no test waits for it.

#include "cards/cardtext.h"
#include "roomview/textdialogs.h"

#include <QList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TNamedImageList;

class TFormCardTextInput : public TTextDialogBase {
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
    // The style as a card block keeps it.
    TCardFontStyles EFontStyle() const;

    // Caption, action texts and the field menu again (after a language
    // switch); the card field lists are rebuilt first.
    void UpdateFormUIL() override;

    QMenu* FieldMenu() const { return FFieldMenu; }

    // OK: the editor's text becomes the text; a text block takes every value.
    void OKButtonClick() override;
    void CLOSE_OKExecute() { OKButtonClick(); }
    void CLOSE_CANCELExecute() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;
    void translateActions() override;
    // "None" in the picker is no colour at all on a card.
    QRgb colourOf(QRgb picked) const override { return picked; }

private:
    void buildFieldMenu();

    QStringList FFieldNames;
    // The block edited; cleared when the card lets it go.
    TRef<TOV_CardTextObject> FTextObj;
    TActionsTranslator FTranslate;
    std::unique_ptr<TNamedImageList> FImages;
    QMenu* FFieldMenu = nullptr;
};

// Runs the dialog modally: through the installed runner (tests), else with
// exec(), except on the offscreen platform, where it counts as cancelled.
int RunCardTextDialog(TFormCardTextInput& dialog);
using TCardTextDialogRunner = std::function<int(TFormCardTextInput& dialog)>;
void SetCardTextDialogRunner(TCardTextDialogRunner runner);
