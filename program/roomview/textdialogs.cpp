// The text and label dialogs of the room window.

#include "roomview/textdialogs.h"

#include "controls/colorpickcombo.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/settingsfiles.h"
#include "platform/prompts.h"
#include "rooms/graphics.h"
#include "rooms/infolabel.h"
#include "rooms/roomgroup.h"
#include "rooms/roomnotifier.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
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

#include <memory>

// ---------------------------------------------------------------------------
// Label field catalogue

void TLabelFieldDict::AddContext(const QString& ctxt)
{
    // A context named a second time keeps its place in the order and the fields it already has.
    if (FFields.contains(ctxt))
        return;
    FOrder << ctxt;
    FFields.insert(ctxt, {});
}

void TLabelFieldDict::AddField(const QString& ctxt, const QString& field)
{
    // Uses find rather than operator[], which would insert the missing context into FFields
    // without an entry in FOrder.
    auto it = FFields.find(ctxt);
    if (it != FFields.end())
        it->append(field);
}

QStringList& TLabelFieldDict::FieldsOf(const QString& ctxt)
{
    if (!FFields.contains(ctxt))
        AddContext(ctxt);
    // The result refers to the list inside the hash, so use it before the next context is added or
    // the catalogue is cleared; either can invalidate it.
    return FFields[ctxt];
}

void TLabelFieldDict::Clear()
{
    FOrder.clear();
    FFields.clear();
}

namespace {

// The three members describe one setting and are rebuilt together by LoadLabelFieldChoices.
// Context names and field names share the two maps.
struct TLabelCatalogue {
    TLabelFieldDict dict;
    QHash<QString, QString> toDisplay;
    QHash<QString, QString> toField;
};

// Built on the first call, so it does not depend on the order in which static objects are
// initialised.
TLabelCatalogue& catalogue()
{
    static TLabelCatalogue c;
    return c;
}

// An empty function stands for the installed families; roomFontFamilies tests for that before
// calling it.
std::function<QStringList()>& fontFamilies()
{
    static std::function<QStringList()> f;
    return f;
}

// The internal name is both the key and the default text.
QString dataText(const QString& name) { return LocalizedText(QStringLiteral("DATA_TEXT"), name, name); }

} // namespace

TLabelFieldDict& LabelFieldDict() { return catalogue().dict; }
const QHash<QString, QString>& LabelFieldToDisplay() { return catalogue().toDisplay; }
const QHash<QString, QString>& LabelDisplayToField() { return catalogue().toField; }

// The setting is a flat list in which an item ending in "." opens a context and the items after it
// are its fields. "GUEST.,Name,Table" gives the context "GUEST." with the fields "Name" and
// "Table".
void LoadLabelFieldChoices()
{
    TLabelCatalogue& c = catalogue();
    // Everything is emptied before the setting is read, so a missing configuration leaves an empty
    // catalogue rather than the previous one.
    c.dict.Clear();
    c.toDisplay.clear();
    c.toField.clear();
    TUTF8ConfigFile* config = ConfigFile();
    const QString setting = config
        ? config->ReadString(QStringLiteral("Value Sets"), QStringLiteral("LABELFIELDS_CHOICE"), QString())
        : QString();
    QString context;
    for (const QString& raw : CommaTextToList(setting)) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        if (item.endsWith(u'.')) {
            context = item;
            c.dict.AddContext(item);
        } else {
            // Before the first context item `context` is still empty; AddField then finds no such
            // context and drops the field, though the maps below still get its name.
            c.dict.AddField(context, item);
        }
        // A context is entered with its dot, as SplitFieldText cuts "GUEST." out of a reference
        // and looks it up in that form.
        const QString display = dataText(item);
        c.toDisplay.insert(item, display);
        // Insert replaces an existing key: of two items with the same display text, the later one
        // is what the text translates back to.
        c.toField.insert(display, item);
    }
}

// One pass cuts the text into names and literal pieces, then the names are looked up and
// everything is joined again. "[GUEST.Name]" becomes "[", "GUEST.", "Name", "]", of which the
// middle two are names. The same routine serves both directions, depending on `map`.
QString SplitFieldText(const QString& text, const QHash<QString, QString>& map)
{
    // stText is outside brackets, stRef inside a reference, stQuoted in a name between
    // apostrophes, stDQ in text after a double quote. A pending piece counts as a name by default
    // in stRef.
    enum TState { stText, stRef, stQuoted, stDQ };
    struct Token {
        bool name;
        QString text;
    };
    QList<Token> tokens;
    TState state = stText;
    // Counts open brackets, so that an inner "]" does not end the outer reference.
    int depth = 0;
    // Start of the piece not yet emitted; each branch that emits moves it behind the character it
    // has handled.
    qsizetype start = 0;
    // Skips empty pieces, so two delimiters side by side add no empty name to look up.
    auto emitPending = [&](qsizetype upTo, bool asName) {
        if (upTo > start)
            tokens.append({asName, text.mid(start, upTo - start)});
    };
    // Reads `state` at the moment of the call, so it has to run before a branch changes the state;
    // otherwise the piece is classed by what follows it.
    auto emitDefault = [&](qsizetype upTo) { emitPending(upTo, state == stRef); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // Spaces and braces separate names: in "[A B]" A and B are looked up separately. Between
        // apostrophes they belong to the name, which is why a name with a space has to be quoted.
        if (ch == u' ' || ch == u'{' || ch == u'}') {
            if (state == stQuoted)
                continue;
            emitDefault(i);
            tokens.append({false, QString(ch)});
            start = i + 1;
        } else if (ch == u'"') {
            if (state == stQuoted) {
                emitPending(i, false);
                state = stDQ;
            } else {
                emitDefault(i);
                // A closing double quote goes back to the reference if a bracket is still open,
                // otherwise to plain text.
                if (state == stDQ)
                    state = depth > 0 ? stRef : stText;
                else
                    state = stDQ;
            }
            tokens.append({false, QStringLiteral("\"")});
            start = i + 1;
        } else if (ch == u'\'') {
            // The apostrophes around a name are dropped here and set again on output if the
            // replacement has a space. In plain text and after a double quote neither branch
            // applies and the apostrophe stays as typed.
            if (state == stQuoted) {
                emitPending(i, true);
                start = i + 1;
            } else if (state == stRef) {
                emitPending(i, true);
                state = stQuoted;
                start = i + 1;
            }
        } else if (ch == u'.') {
            // The dot goes with the name before it, hence i + 1. Outside stRef it is an ordinary
            // character, so a quoted name may contain dots.
            if (state == stRef) {
                emitPending(i + 1, true);
                start = i + 1;
            }
        } else if (ch == u'[') {
            // Taken before the emit below. A bracket right after a double quote has nothing
            // pending and leaves the state at stDQ, so in "[X]" within double quotes the X is
            // copied as text and not looked up.
            const bool pending = i > start;
            emitDefault(i);
            if (state != stDQ || pending)
                state = stRef;
            tokens.append({false, QStringLiteral("[")});
            ++depth;
            start = i + 1;
        } else if (ch == u']') {
            emitDefault(i);
            // A stray "]" in plain text must not take the depth below 0, or the next "[" would
            // bring it only to 0.
            depth = std::max(depth - 1, 0);
            if (depth == 0)
                state = stText;
            tokens.append({false, QStringLiteral("]")});
            start = i + 1;
        }
    }
    // The rest behind the last delimiter. If a bracket was never closed, the state is still stRef
    // and the rest is looked up as a name.
    emitDefault(text.size());
    QString out;
    for (const Token& t : tokens) {
        if (!t.name) {
            out += t.text;
            continue;
        }
        const QString r = map.value(t.text, t.text);
        // A replacement with a space needs the apostrophes so that the way back reads it as one
        // name: "Name" shown as "First name" is written 'First name'.
        out += r.contains(u' ') ? u'\'' + r + u'\'' : r;
    }
    return out;
}

// The list is read when a dialog is constructed. A dialog that already exists keeps the families
// it was made with.
void SetRoomTextFontFamilies(std::function<QStringList()> families) { fontFamilies() = std::move(families); }

// The families the room's text dialogs list.
static QStringList roomFontFamilies() { return fontFamilies() ? fontFamilies()() : QFontDatabase::families(); }

// ---------------------------------------------------------------------------
// What both dialogs share

TTextDialogBase::TTextDialogBase(const char* captionKey, const QStringList& families, QWidget* parent)
    : QDialog(parent), FCaptionKey(captionKey)
{
    setSizeGripEnabled(true);
    resize(820, 260);
    auto* layout = new QVBoxLayout(this);
    FTopRow = new QHBoxLayout;
    layout->addLayout(FTopRow);

    FFontBox = new QComboBox(this);
    FFontBox->setObjectName(QStringLiteral("FontBox"));
    FFontBox->addItems(families);
    FFontBox->setMinimumWidth(160);
    FTopRow->addWidget(FFontBox);
    FSizeBox = new QComboBox(this);
    FSizeBox->setObjectName(QStringLiteral("SizeBox"));
    FSizeBox->setEditable(true);
    for (const char* size : {"6", "8", "10", "11", "12", "14", "16", "18", "20", "24", "28", "32"})
        FSizeBox->addItem(QLatin1String(size));
    FSizeBox->setMaximumWidth(64);
    FTopRow->addWidget(FSizeBox);

    FToolBar = new QToolBar(this);
    FTopRow->addWidget(FToolBar);
    const std::pair<const char*, TFontStyle> styles[] = {
        {"TEXT_BOLD", fsBold}, {"TEXT_ITALIC", fsItalic}, {"TEXT_UNDERLINE", fsUnderline}};
    // The toggles change FFontStyle one flag at a time and restyle the whole edit; the style is
    // not kept per character.
    for (const auto& [name, style] : styles)
        FToolBar->addAction(FCommands.Add({QLatin1String(name),
                                           [this, style = style](QAction* a) {
                                               FFontStyle.set(style, a->isChecked());
                                               applyToEditor();
                                           },
                                           {},
                                           true}));
    FToolBar->addSeparator();
    // An action group is exclusive by default, so checking one alignment unchecks the other two.
    auto* aligns = new QActionGroup(this);
    const std::pair<const char*, TAlignment> alignments[] = {
        {"ALIGN_LEFT", taLeftJustify}, {"ALIGN_CENTER", taCenter}, {"ALIGN_RIGHT", taRightJustify}};
    for (const auto& [name, alignment] : alignments) {
        QAction* a = FCommands.Add(
            {QLatin1String(name), [this, alignment = alignment] { SetEAlignment(alignment); }, {}, true});
        aligns->addAction(a);
        FToolBar->addAction(a);
    }
    // This command has no handler; it exists for its translated caption, which the label copies
    // whenever the action changes.
    QAction* colour = FCommands.Add({QStringLiteral("SEL_FONTCOLOR")});
    auto* colourLabel = new QLabel(colour->text(), this);
    connect(colour, &QAction::changed, colourLabel, [colourLabel, colour] { colourLabel->setText(colour->text()); });
    FTopRow->addWidget(colourLabel);
    FColorBox = new TColorPickCombo(this);
    FColorBox->setObjectName(QStringLiteral("ColorBox"));
    FColorBox->SetActiveGPColor(0xFF000000);
    FTopRow->addWidget(FColorBox);
    FTopRow->addStretch(1);

    FEdit = new QPlainTextEdit(this);
    FEdit->setObjectName(QStringLiteral("TextEdit"));
    FEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    FEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FEdit->setMinimumSize(418, 120);
    layout->addWidget(FEdit, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QAction* ok = FCommands.Add({QStringLiteral("CLOSE_OK"), [this] { OKButtonClick(); }});
    // Cancel writes nothing to the edited object, as the values reach it in OKButtonClick. Font
    // choices made before Cancel do stay in the dialog's fields.
    QAction* cancel = FCommands.Add({QStringLiteral("CLOSE_CANCEL"), [this] { reject(); }});
    // The buttons show their commands' captions.
    auto* okButton = new QPushButton(ok->text(), this);
    okButton->setObjectName(QStringLiteral("OKButton"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(cancel->text(), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    // The captions are set by translateActions after construction and again on a language change;
    // the buttons follow through the action's changed signal.
    connect(ok, &QAction::changed, okButton, [okButton, ok] { okButton->setText(ok->text()); });
    connect(cancel, &QAction::changed, cancelButton, [cancelButton, cancel] { cancelButton->setText(cancel->text()); });
    connect(okButton, &QPushButton::clicked, ok, &QAction::trigger);
    connect(cancelButton, &QPushButton::clicked, cancel, &QAction::trigger);

    // textActivated comes from the user's choice and not from setCurrentIndex, so showValues can
    // move the box without overwriting FFontName.
    connect(FFontBox, &QComboBox::textActivated, this, [this](const QString& family) {
        FFontName = family;
        applyToEditor();
    });
    // currentTextChanged also fires when code sets the text. Text that is not a positive whole
    // number counts as 12: " 24 " gives 24, while "", "0" and "10.5" give 12.
    connect(FSizeBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const int size = text.trimmed().toInt(&ok);
        FFontSize = ok && size > 0 ? size : 12;
        applyToEditor();
    });
    connect(FColorBox, &TColorPickCombo::colorChanged, this, [this] {
        // Goes through the virtual colourOf, so a derived dialog can decide what the picker's 0
        // means; here it becomes opaque black.
        FFontColor = colourOf(FColorBox->ActiveGPColor());
        applyToEditor();
    });

    // Arial, else a family of its measures, else the first family.
    int family = -1;
    for (const char* name : {"Arial", "Liberation Sans", "DejaVu Sans"})
        if (family < 0)
            family = FFontBox->findText(QLatin1String(name));
    FFontBox->setCurrentIndex(std::max(family, 0));
    // With an empty family list the box has no current index, and FFontName keeps its initial
    // "Arial".
    if (FFontBox->currentIndex() >= 0)
        FFontName = FFontBox->currentText();
    FSizeBox->setCurrentText(QStringLiteral("18"));
    FFontSize = 18;
}

QAction* TTextDialogBase::Action(const QString& name) const { return FCommands.Find(name); }

// Called from a derived constructor, when the tool bar already stands in the top row. The returned
// menu is empty and is filled by the caller.
QMenu* TTextDialogBase::addFieldButton(Qt::ToolButtonStyle style)
{
    auto* menu = new QMenu(this);
    FFieldButton = new QToolButton(this);
    FFieldButton->setObjectName(QStringLiteral("FieldButton"));
    FFieldButton->setDefaultAction(FCommands.Add({QStringLiteral("ADD_TEXTFIELD")}));
    FFieldButton->setMenu(menu);
    // A press opens the menu at once; the default action has no handler and lends the button its
    // caption.
    FFieldButton->setPopupMode(QToolButton::InstantPopup);
    FFieldButton->setToolButtonStyle(style);
    FTopRow->insertWidget(FTopRow->indexOf(FToolBar) + 1, FFieldButton);
    return menu;
}

void TTextDialogBase::translateActions()
{
    for (QAction* a : FCommands.Actions()) {
        // The object name of a command is its key in both tables and the default for its caption.
        // Setting the text also updates the labels and buttons connected to the action.
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->objectName()));
        const QString hint = LocalizedText(QStringLiteral("ACTION_HINTS"), a->objectName(), QString());
        // Without a hint the caption serves as tool tip, stripped of its mnemonic marker: "&Bold"
        // gives "Bold".
        a->setToolTip(hint.isEmpty() ? a->text().remove(u'&') : hint);
    }
}

void TTextDialogBase::UpdateFormUIL()
{
    translateActions();
    const QString key = QLatin1String(FCaptionKey);
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), key, key));
}

// Unlike the other value setters, this one also checks the matching action and restyles the edit.
// Values other than right and centre fall to the left alignment's action.
void TTextDialogBase::SetEAlignment(TAlignment a)
{
    FAlignment = a;
    const char* name = a == taRightJustify ? "ALIGN_RIGHT" : a == taCenter ? "ALIGN_CENTER" : "ALIGN_LEFT";
    if (QAction* act = Action(QLatin1String(name)))
        act->setChecked(true);
    applyToEditor();
}

void TTextDialogBase::applyToEditor()
{
    QFont f(FFontName);
    // Qt accepts only point sizes above 0. The limit affects the display; FFontSize keeps its
    // value.
    f.setPointSize(std::max(FFontSize, 1));
    f.setBold(FFontStyle.contains(fsBold));
    f.setItalic(FFontStyle.contains(fsItalic));
    f.setUnderline(FFontStyle.contains(fsUnderline));
    FEdit->setFont(f);
    QPalette pal = FEdit->palette();
    // The edit shows the colour opaque, so that a colour with alpha 0 stays readable here.
    // FFontColor itself is not changed.
    pal.setColor(QPalette::Text, QColor::fromRgb(FFontColor | 0xFF000000u));
    FEdit->setPalette(pal);
    const Qt::Alignment align = FAlignment == taRightJustify ? Qt::AlignRight
        : FAlignment == taCenter                             ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    // The alignment is an option of the whole document, so it also covers text set or typed later.
    QTextOption option = FEdit->document()->defaultTextOption();
    option.setAlignment(align);
    FEdit->document()->setDefaultTextOption(option);
}

void TTextDialogBase::showValues(const QString& text)
{
    FColorBox->SetActiveGPColor(FFontColor);
    // MatchFixedString ignores case. If the family is not in the list, the box stays where it was
    // and FFontName still holds the object's family, which OK then writes back unchanged.
    const int family = FFontBox->findText(FFontName, Qt::MatchFixedString);
    if (family >= 0)
        FFontBox->setCurrentIndex(family);
    {
        // Without the blocker the size handler would run here and turn a stored size of 0 into 12
        // merely by showing it.
        const QSignalBlocker block(FSizeBox);
        FSizeBox->setCurrentText(QString::number(FFontSize));
    }
    for (const auto& [name, style] :
         {std::pair{"TEXT_BOLD", fsBold}, std::pair{"TEXT_ITALIC", fsItalic}, std::pair{"TEXT_UNDERLINE", fsUnderline}})
        if (QAction* a = Action(QLatin1String(name)))
            a->setChecked(FFontStyle.contains(style));
    // Passing the current value back checks its action and calls applyToEditor, which brings font,
    // style and colour into the edit as well.
    SetEAlignment(FAlignment);
    FEdit->setPlainText(text);
    // With everything selected, the first typing replaces the old text.
    FEdit->selectAll();
    FEdit->setFocus();
}

void TTextDialogBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FEdit->setFocus();
}

// Changes the fields and the picker only; the edit follows when showValues runs on the next show.
void TTextDialogBase::takeTypography(const QString& fontName, int fontSize, TFontStyles style, QRgb colour,
                                     TAlignment alignment)
{
    FFontName = fontName;
    FFontSize = fontSize;
    FFontStyle = style;
    FFontColor = colour;
    FAlignment = alignment;
    FColorBox->SetActiveGPColor(FFontColor);
}

template <class T>
void TTextDialogBase::takeValues(const T* obj)
{
    // The font fields are left alone, which is how a new text gets the font values of the last
    // use.
    if (!obj) {
        FText = QStringLiteral("Text");
        return;
    }
    takeTypography(obj->EFontName(), obj->EFontSize(), obj->EFontStyle(), obj->EFontcolor(), obj->EAlignment());
    FText = obj->EText();
}

template <class T>
void TTextDialogBase::giveValues(T* obj) const
{
    // FText must already be in its stored form; the label dialog translates it back before calling
    // this. UpdateObject comes last, when all the values are in place.
    obj->SetEText(FText);
    obj->SetEFontName(FFontName);
    obj->SetEFontSize(FFontSize);
    obj->SetEFontStyle(FFontStyle);
    obj->SetEFontcolor(FFontColor);
    obj->SetEAlignment(FAlignment);
    obj->UpdateObject();
}

// ---------------------------------------------------------------------------
// The text dialog

TFormTextInput::TFormTextInput(QWidget* parent) : TTextDialogBase("EDIT_TEXT", roomFontFamilies(), parent)
{
    setObjectName(QStringLiteral("FormTextInput"));
    UpdateFormUIL();
}

void TFormTextInput::SetETextObj(TOV_TextObject* obj)
{
    // Held before the dialog is shown, because showEvent fills the edit from the FText that
    // takeValues sets here.
    FTextObj = obj;
    takeValues(obj);
}

void TFormTextInput::showEvent(QShowEvent* e)
{
    TTextDialogBase::showEvent(e);
    // The edit is refilled from FText on show, so text typed before an earlier Cancel does not
    // come back.
    showValues(FText);
}

void TFormTextInput::OKButtonClick()
{
    // Stored even without an object, so that the caller of a new text can read it through EText.
    FText = FEdit->toPlainText();
    // The handle can have become empty while the dialog was open, if the room removed the text;
    // the values then stay in the dialog.
    if (FTextObj)
        giveValues(FTextObj.get());
    accept();
}

// ---------------------------------------------------------------------------
// The label dialog

TFormLabelInput::TFormLabelInput(QWidget* parent) : TTextDialogBase("EDIT_LABEL", roomFontFamilies(), parent)
{
    setObjectName(QStringLiteral("FormLabelInput"));
    FFieldMenu = addFieldButton(Qt::ToolButtonTextOnly);
    // The visible contexts depend on the label's object, which changes from one use of the kept
    // dialog to the next, so they are worked out on each opening.
    connect(FFieldMenu, &QMenu::aboutToShow, this, [this] { PrepareFieldMenu(); });
    auto* objectRow = new QHBoxLayout;
    FObjectLabel = new QLabel(this);
    FObjectBox = new QComboBox(this);
    FObjectBox->setObjectName(QStringLiteral("ObjectBox"));
    FObjectBox->setMinimumWidth(200);
    FObjectLabel->setBuddy(FObjectBox);
    objectRow->addWidget(FObjectLabel);
    objectRow->addWidget(FObjectBox);
    objectRow->addStretch(1);
    // Index 0 is the top row, so the chooser goes between it and the edit. The cast relies on the
    // base constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(1, objectRow);
    if (LabelFieldDict().Contexts().isEmpty())
        LoadLabelFieldChoices();
    buildFieldMenu();
    // Has to follow the creation of FObjectLabel, whose text it sets. The base constructor could
    // not do this, since a virtual call there does not reach this class.
    UpdateFormUIL();
}

void TFormLabelInput::UpdateFormUIL()
{
    TTextDialogBase::UpdateFormUIL();
    FObjectLabel->setText(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("OBJECT_LABEL"), QStringLiteral("Object:")));
    // The display texts depend on the language, so the maps are rebuilt with the captions.
    // RunRoomTextDialog calls this before showing, and showEvent then translates with the fresh
    // maps.
    LoadLabelFieldChoices();
}

void TFormLabelInput::buildFieldMenu()
{
    FFieldMenu->clear();
    for (const QString& ctxt : LabelFieldDict().Contexts()) {
        QMenu* sub = FFieldMenu->addMenu(dataText(ctxt));
        // The caption is translated, so the internal name is kept as data for PrepareFieldMenu to
        // compare.
        sub->menuAction()->setData(ctxt);
        // FieldsOf adds a context it does not know, which would alter the list being walked; the
        // names come from that list, so nothing is added.
        for (const QString& field : LabelFieldDict().FieldsOf(ctxt)) {
            QAction* a = sub->addAction(dataText(field));
            a->setData(field);
            connect(a, &QAction::triggered, this, [this, ctxt, field] { InsertField(ctxt, field); });
        }
    }
}

void TFormLabelInput::PrepareFieldMenu()
{
    // A label without a linked object, or no label at all, is treated like one that is not on a
    // chair.
    const bool onSeat = FLabelObj && FLabelObj->ELinkedObject() && FLabelObj->ELinkedObject()->EObjType() == ovChair;
    const QStringList seatOnly{QStringLiteral("GUEST."), QStringLiteral("SEAT.")};
    const QStringList otherOnly{QStringLiteral("GUESTS."), QStringLiteral("TABLES."), QStringLiteral("SEATS."),
                                QStringLiteral("GROUPS.")};
    for (QAction* a : FFieldMenu->actions()) {
        const QString ctxt = a->data().toString();
        // On a chair "GUEST." shows and "GUESTS." is hidden; on a table it is the other way round.
        // A context in neither list shows in both cases.
        a->setVisible(onSeat ? !otherOnly.contains(ctxt) : !seatOnly.contains(ctxt));
    }
}

void TFormLabelInput::InsertField(const QString& context, const QString& field)
{
    // A field with a space is put between apostrophes, as in [GUEST.'First name']; otherwise
    // SplitFieldText would look up "First" and "name" separately.
    const QString ref = field.contains(u' ') ? u'[' + context + u'\'' + field + QStringLiteral("']")
                                             : u'[' + context + field + u']';
    // Inserted by display text, like the rest of the edit; OK translates it back. A selection is
    // replaced, so right after opening, when all is selected, the reference takes the place of the
    // whole text.
    FEdit->insertPlainText(SplitFieldText(ref, LabelFieldToDisplay()));
}

void TFormLabelInput::SetELabelObj(TOV_LabelObject* obj)
{
    FLabelObj = obj;
    FChoices.clear();
    // The notice of the previous label's room has to end first, or its removals would still reach
    // this chooser. With a null object no new connection is made.
    disconnect(FRoomNotice);
    if (TOV_Group* root = obj ? RoomRootOf(obj) : nullptr)
        FRoomNotice = connect(root->Notifier(), &TRoomNotifier::aboutToBeRemoved, this,
                              [this](TOV_Object* removed) { objectGoes(removed); });
    takeValues(obj);
}

void TFormLabelInput::showEvent(QShowEvent* e)
{
    TTextDialogBase::showEvent(e);
    showValues(SplitFieldText(FText, LabelFieldToDisplay()));
    FObjectLabel->setText(
        LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("OBJECT_LABEL"), QStringLiteral("Object:")));
    // The groups, seats and tables of the label's room, in tree order.
    FChoices.clear();
    // A label without a linked object gets an empty chooser, and OK then leaves its link as it is.
    TOV_Object* linked = FLabelObj ? FLabelObj->ELinkedObject() : nullptr;
    if (TOV_Group* root = linked ? RoomRootOf(linked) : nullptr) {
        FChoices = root->GetTreeObjects(TObjectTypes{ovGroup, ovChair, ovTable});
        // The tree list may lack the root itself; it is put first so that the label can also be
        // attached to it.
        if (!FChoices.contains(root)) {
            QList<TOV_Object*> choices = FChoices.Objects();
            choices.prepend(root);
            FChoices = choices;
        }
    }
    fillObjectBox(linked);
}

// Row n of the box is entry n of FChoices. objectGoes and OKButtonClick turn the row back into an
// object by this, so the two must be changed together.
void TFormLabelInput::fillObjectBox(TOV_Object* current)
{
    const QSignalBlocker block(FObjectBox);
    FObjectBox->clear();
    const QList<TOV_Object*> choices = FChoices.Objects();
    for (TOV_Object* o : choices)
        FObjectBox->addItem(o->EDisplayName());
    // indexOf gives -1 for nullptr or an object not listed, which leaves the box without a
    // selection.
    FObjectBox->setCurrentIndex(static_cast<int>(choices.indexOf(current)));
}

void TFormLabelInput::objectGoes(TOV_Object* removed)
{
    const QList<TOV_Object*> choices = FChoices.Objects();
    // The selected object is read before the lists change, because the refill clears the box and
    // the rows move up.
    const int index = FObjectBox->currentIndex();
    TOV_Object* current = index >= 0 && index < choices.size() ? choices.at(index) : nullptr;
    QList<TOV_Object*> left;
    for (TOV_Object* o : choices)
        if (!RemovedWith(o, removed))
            left << o;
    FChoices = left;
    // If the selected object goes too, nothing is selected, and OK then does not move the label.
    fillObjectBox(RemovedWith(current, removed) ? nullptr : current);
}

void TFormLabelInput::OKButtonClick()
{
    // Back to internal names, using the maps from the last UpdateFormUIL, the ones the text was
    // shown with.
    FText = SplitFieldText(FEdit->toPlainText(), LabelDisplayToField());
    if (FLabelObj) {
        const int chosen = FObjectBox->currentIndex();
        const QList<TOV_Object*> choices = FChoices.Objects();
        // No selection gives index -1 and so no target; the label then stays with its object but
        // still takes the text and font values.
        TOV_Object* target = chosen >= 0 && chosen < choices.size() ? choices.at(chosen) : nullptr;
        TOV_Object* linked = FLabelObj->ELinkedObject();
        // The label leaves its old object before the new one takes it, and both happen before
        // giveValues, so UpdateObject already runs with the new link.
        if (target && linked && target != linked) {
            linked->RemoveLabel(FLabelObj.get());
            target->AddLabel(FLabelObj.get());
        }
        giveValues(FLabelObj.get());
        FLabelObj->ResetCache();
    }
    accept();
}

// ---------------------------------------------------------------------------

namespace {

std::unique_ptr<TFormTextInput> textDialog;
std::unique_ptr<TFormLabelInput> labelDialog;

// The dialog kept in `kept`, made on first use; the dialogs go before the
// application does.
template <class D>
D& keptDialog(std::unique_ptr<D>& kept)
{
    // A template has one such flag per dialog type, so the clean-up may be registered twice. The
    // second run finds both pointers empty and does nothing.
    static bool registered = false;
    // Widgets must be destroyed while the application object still exists; a post routine runs
    // during its destruction, earlier than the destructors of these static pointers.
    if (!registered && QCoreApplication::instance())
        qAddPostRoutine(FreeRoomTextDialogs);
    registered = true;
    if (!kept)
        kept = std::make_unique<D>();
    return *kept;
}

// Runs the dialog on `obj`, which it lets go of afterwards.
template <class D, class T>
bool editWith(D& dialog, void (D::*hold)(T*), T* obj)
{
    (dialog.*hold)(obj);
    // Releasing the object after the run also sets FText back to "Text", while the font fields
    // keep their values for the next new text.
    const bool ok = RunRoomTextDialog(dialog);
    (dialog.*hold)(nullptr);
    return ok;
}

} // namespace

TFormTextInput& TextInputDialog() { return keptDialog(textDialog); }

TFormLabelInput& LabelInputDialog() { return keptDialog(labelDialog); }

void FreeRoomTextDialogs()
{
    // References obtained earlier from TextInputDialog or LabelInputDialog are invalid after this;
    // the next call to either makes a new dialog with the initial font values.
    textDialog.reset();
    labelDialog.reset();
}

bool RunRoomTextDialog(TTextDialogBase& dialog)
{
    // The dialog outlives a language change, so its texts are refreshed on each run and not just
    // at construction.
    dialog.UpdateFormUIL();
    return ov::Prompts().runDialog(dialog) == QDialog::Accepted;
}

bool EditTextObject(TOV_TextObject* text) { return editWith(TextInputDialog(), &TFormTextInput::SetETextObj, text); }

bool EditLabelObject(TOV_LabelObject* label)
{
    return editWith(LabelInputDialog(), &TFormLabelInput::SetELabelObj, label);
}
