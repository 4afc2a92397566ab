#pragma once
// The dialogs of the texts in a room: TFormTextInput edits a free text
// (text, font, size, style, colour, alignment), TFormLabelInput an info
// label (its template with field references in square brackets, its font,
// and the object it belongs to). Each is made on first use and kept until
// the program ends, so its font settings carry over from one use to the
// next. They run modally through the prompt service (runDialog), so tests
// act in them while they are open.
//
// The label dialog shows field references by their display texts
// (DATA_TEXT) and stores them by their internal names; the catalogue of
// fields comes from "Value Sets", "LABELFIELDS_CHOICE" of the program
// configuration.
//
// Neither dialog keeps a pointer into a room across a removal: the edited
// object and the objects of the chooser are held in handles their room
// clears when it announces that they go.

#include "controls/commandtable.h"
#include "foundation/objectref.h"
#include "foundation/ovtypes.h"
#include "rooms/eventservices.h"
#include "rooms/roomobject.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>
#include <map>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QToolButton;
class TColorPickCombo;
class TOV_LabelObject;
class TOV_TextObject;

// ---- Label field catalogue ----------------------------------------------------

// Context names ("GUEST.", "TABLES.", ...) with their field names, in the
// order of the setting.
class TLabelFieldDict {
public:
    void AddContext(const QString& ctxt);
    // Ignored for a context that does not exist.
    void AddField(const QString& ctxt, const QString& field);
    // The context's fields (an empty list is made for a missing one).
    QStringList& FieldsOf(const QString& ctxt);
    const QStringList& Contexts() const { return FOrder; }
    void Clear();

private:
    QStringList FOrder;
    QHash<QString, QStringList> FFields;
};

// The catalogue and its maps between internal names and display texts.
TLabelFieldDict& LabelFieldDict();
const QHash<QString, QString>& LabelFieldToDisplay();
const QHash<QString, QString>& LabelDisplayToField();
// Reads the setting again and rebuilds the catalogue and both maps.
void LoadLabelFieldChoices();

// The text with the names of its field references translated through
// `map` (a name the map does not know stays); a replacement with a space
// is quoted with "'".
QString SplitFieldText(const QString& text, const QHash<QString, QString>& map);

// The font families the dialogs offer (the installed families unless the
// program installs its own list).
void SetRoomTextFontFamilies(std::function<QStringList()> families);

// ---- The dialogs ----------------------------------------------------------------------

// What the room's text and label dialogs and the card designer's text
// dialog share: font list, size box, style and alignment actions, colour
// picker, the text edit, OK and Cancel, and the values they edit.
class TTextDialogBase : public QDialog {
public:
    QString EFontName() const { return FFontName; }
    void SetEFontName(const QString& v) { FFontName = v; }
    int EFontSize() const { return FFontSize; }
    void SetEFontSize(int v) { FFontSize = v; }
    TFontStyles EFontStyle() const { return FFontStyle; }
    void SetEFontStyle(TFontStyles v) { FFontStyle = v; }
    QRgb EFontColor() const { return FFontColor; }
    void SetEFontColor(QRgb v) { FFontColor = v; }
    TAlignment EAlignment() const { return FAlignment; }
    void SetEAlignment(TAlignment a);
    QString EText() const { return FText; }
    void SetEText(const QString& v) { FText = v; }

    QPlainTextEdit* Editor() const { return FEdit; }
    QComboBox* FontBox() const { return FFontBox; }
    QComboBox* SizeBox() const { return FSizeBox; }
    TColorPickCombo* ColorBox() const { return FColorBox; }
    QAction* Action(const QString& name) const;

    // Caption and action texts in the current language.
    virtual void UpdateFormUIL();
    virtual void OKButtonClick() = 0;

protected:
    // `families`: the font families the font box lists.
    TTextDialogBase(const char* captionKey, const QStringList& families, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    // The actions' captions and hints in the current language.
    virtual void translateActions();
    // The colour of the text when the picker shows `picked` (0: "None").
    virtual QRgb colourOf(QRgb picked) const { return picked | 0xFF000000u; }
    // A drop-down button of the action ADD_TEXTFIELD after the tool bar;
    // its menu (the fields to insert).
    QMenu* addFieldButton(Qt::ToolButtonStyle style);
    // The font values of an edited object; the picker shows its colour.
    void takeTypography(const QString& fontName, int fontSize, TFontStyles style, QRgb colour, TAlignment alignment);
    // The edit takes the font values and the text, all selected.
    void showValues(const QString& text);
    void applyToEditor();
    // The font values and the text of the edited text or label (nullptr: a
    // new one, "Text" in the font of the last use).
    template <class T>
    void takeValues(const T* obj);
    // The edited text or label takes the edit's values.
    template <class T>
    void giveValues(T* obj) const;

    QString FFontName = QStringLiteral("Arial");
    int FFontSize = 18;
    TFontStyles FFontStyle;
    QRgb FFontColor = 0xFF000000;
    TAlignment FAlignment = taLeftJustify;
    QString FText;
    const char* FCaptionKey;

    QComboBox* FFontBox = nullptr;
    QComboBox* FSizeBox = nullptr;
    QToolBar* FToolBar = nullptr;
    TColorPickCombo* FColorBox = nullptr;
    QPlainTextEdit* FEdit = nullptr;
    QToolButton* FFieldButton = nullptr;
    class QHBoxLayout* FTopRow = nullptr;
    // The dialog's commands: styles, alignments, colour, OK, Cancel and
    // ADD_TEXTFIELD.
    TCommandTable FCommands{this, {}};
};

class TFormTextInput : public TTextDialogBase {
public:
    explicit TFormTextInput(QWidget* parent = nullptr);

    // nullptr: a new text ("Text", the font values of the last use);
    // otherwise the object's values.
    void SetETextObj(TOV_TextObject* obj);
    TOV_TextObject* ETextObj() const { return FTextObj.get(); }

    // The edit's text becomes the text; an edited object takes every value.
    void OKButtonClick() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TRef<TOV_TextObject> FTextObj;
};

class TFormLabelInput : public TTextDialogBase {
public:
    explicit TFormLabelInput(QWidget* parent = nullptr);

    void SetELabelObj(TOV_LabelObject* obj);
    TOV_LabelObject* ELabelObj() const { return FLabelObj.get(); }
    int ELabelLink() const { return FLabelLink; }
    void SetELabelLink(int v) { FLabelLink = v; }

    QComboBox* ObjectBox() const { return FObjectBox; }
    // The objects the chooser offers, in its order.
    QList<TOV_Object*> Choices() const { return FChoices.Objects(); }
    QMenu* FieldMenu() const { return FFieldMenu; }
    // Inserts a field reference at the caret (internal names).
    void InsertField(const QString& context, const QString& field);
    // Shows and hides the field menu's contexts for the label's object.
    void PrepareFieldMenu();

    void UpdateFormUIL() override;
    // The text back in internal names; the label takes every value and,
    // when another object was chosen, moves to it.
    void OKButtonClick() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildFieldMenu();
    // The chooser lists the objects of the chooser list.
    void fillObjectBox(TOV_Object* current);
    // The room of the label announced that `removed` goes: the chooser
    // lists only what stays.
    void objectGoes(TOV_Object* removed);

    TRef<TOV_LabelObject> FLabelObj;
    QMetaObject::Connection FRoomNotice;
    int FLabelLink = 0;
    QLabel* FObjectLabel = nullptr;
    QComboBox* FObjectBox = nullptr;
    QMenu* FFieldMenu = nullptr;
    // The objects of the chooser, in its order.
    TRefList<TOV_Object> FChoices;
};

// The dialogs, made on first use.
TFormTextInput& TextInputDialog();
TFormLabelInput& LabelInputDialog();
// Frees both (at program end, and in tests).
void FreeRoomTextDialogs();

// Runs a dialog modally through the prompt service; true on OK.
bool RunRoomTextDialog(TTextDialogBase& dialog);
// Edits a text or label object of a room or table design in its dialog;
// true when the user kept the changes.
bool EditTextObject(TOV_TextObject* text);
bool EditLabelObject(TOV_LabelObject* label);
