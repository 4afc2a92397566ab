/*
 * Runs in-place editing for grid cells and decides for each navigation key whether the control
 * keeps it or editing ends. The view calls createEditor, which has the subclass build its control
 * in CreateInplace, then setEditorData to fill it. Key presses arrive in eventFilter, which asks
 * KeyActionFor; on kaEnd, EndEditByKey has the view call setModelData, closes the control and
 * moves the current cell. FEditor and FView describe the latest editor created, which lets setters
 * reach a live control.
 */
#include "controls/celleditors.h"

#include "controls/numericedit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>

// ---- TMetaCellEditor ----------------------------------------------------------------------------

TMetaCellEditor::TMetaCellEditor(QObject* parent) : QStyledItemDelegate(parent) {}

QString TMetaCellEditor::CellText(const QModelIndex& index) { return index.data(Qt::EditRole).toString(); }

// Both members are mutable because Qt declares this method const. A parent that is not an item
// view's viewport leaves FView null; a key then still commits and closes but moves no cell.
QWidget* TMetaCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The editor lives in the view's viewport.
    FView = parent ? qobject_cast<QAbstractItemView*>(parent->parentWidget()) : nullptr;
    FEditor = CreateInplace(parent);
    return FEditor;
}

void TMetaCellEditor::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // The view may delete an older editor after a newer one was created, so only the matching
    // pointer is cleared.
    if (editor == FEditor)
        FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TMetaCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, EndEdit(editor), Qt::EditRole);
}

void TMetaCellEditor::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// The view installs the delegate as event filter on its editor. True swallows the event, false
// lets the control have it, and the base class handles the rest, such as Escape and loss of focus.
bool TMetaCellEditor::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    int key = static_cast<QKeyEvent*>(event)->key();
    const bool navigation = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
        key == Qt::Key_Enter || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    if (!navigation)
        return QStyledItemDelegate::eventFilter(object, event);
    switch (KeyActionFor(editor, key)) {
    case kaIgnore: return true;
    // The call below goes through QObject because event() is public there and protected in
    // QWidget.
    case kaStay:
        // False sends Tab on to the control, where QWidget by default turns it into a change of
        // focus.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
        // The control handles the key; the grid never sees it, also when
        // the control leaves it unused.
        static_cast<QObject*>(editor)->event(event);
        // Qt offers an ignored key to the parent widget even after a filter returned true, so the
        // event must be marked accepted.
        event->accept();
        return true;
    case kaEnd: break;
    }
    // KeyActionFor has judged the original key; the handler may replace it, and EndEditByKey moves
    // by the replacement.
    bool allow = true;
    if (OnAllowEndEdit)
        OnAllowEndEdit(key, allow);
    // A refused key goes to the control without the base class seeing it, since that would commit
    // on Enter or Tab.
    if (!allow)
        return false;
    EndEditByKey(editor, key);
    return true;
}

// Commits before closing because setModelData reads the text from the live control. NoHint keeps
// the view from moving or opening another editor by itself.
void TMetaCellEditor::EndEditByKey(QWidget* editor, int key)
{
    QAbstractItemView* view = FView;
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!view || !view->model())
        return;
    // Position and size are read after the commit, as writing the cell may have changed the model.
    const QModelIndex cur = view->currentIndex();
    int row = cur.row();
    int col = cur.column();
    const int rows = view->model()->rowCount();
    const int cols = view->model()->columnCount();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down: ++row; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Tab:
        // Tab wraps to the next row: with 3 columns, row 1 column 2 goes to row 2 column 0.
        // Backtab mirrors this.
        if (++col >= cols) {
            col = 0;
            ++row;
        }
        break;
    case Qt::Key_Backtab:
        if (--col < 0) {
            col = cols - 1;
            --row;
        }
        break;
    default: break;
    }
    // A move off the grid is dropped: Down in row 4 of 5 rows gives 5, which is out of range, so
    // the current cell stays. Having no current cell starts from -1 and also moves nothing.
    if (row >= 0 && row < rows && col >= 0 && col < cols)
        view->setCurrentIndex(view->model()->index(row, col));
    view->setFocus();
}

namespace {

// Climbs from the editor over the viewport to the view. Without a view the answer is false, so Tab
// is left to the control.
bool gridUsesTabs(QWidget* editor)
{
    auto* view = editor->parentWidget() ? qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget())
                                        : nullptr;
    return view && view->tabKeyNavigation();
}

bool isTab(int key) { return key == Qt::Key_Tab || key == Qt::Key_Backtab; }
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// ---- TOVComboCellEditor -------------------------------------------------------------------------

TOVComboCellEditor::TOVComboCellEditor(QObject* parent) : TMetaCellEditor(parent) {}

void TOVComboCellEditor::SetItems(const QStringList& items)
{
    FItems = items;
    if (auto* combo = qobject_cast<QComboBox*>(Editor())) {
        combo->clear();
        combo->addItems(items);
    }
}

QWidget* TOVComboCellEditor::CreateInplace(QWidget* parent) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(FStyle == csDropDown);
    combo->setFrame(false);
    return combo;
}

TMetaCellEditor::KeyAction TOVComboCellEditor::KeyActionFor(QWidget* editor, int key) const
{
    if (isTab(key))
        return gridUsesTabs(editor) ? kaEnd : kaStay;
    if (isEnter(key)) {
        auto* combo = qobject_cast<QComboBox*>(editor);
        // While the list is open Enter belongs to it and must not end editing.
        return combo && combo->view()->isVisible() ? kaStay : kaEnd;
    }
    return kaStay;
}

void TOVComboCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return;
    combo->clear();
    combo->addItems(FItems);
    const QString cell = CellText(index);
    if (FStyle == csDropDown) {
        combo->setEditText(cell);
        if (combo->currentText().isEmpty())
            combo->setEditText(DefaultText());
        // A character that starts editing replaces the text.
        combo->lineEdit()->selectAll();
    } else if (FStyle == csDropDownList) {
        // MatchFixedString alone ignores letter case, hence the second flag. With items Red and
        // Blue, cell "red" gives -1, the text is empty, and a default of "Blue" then selects item
        // 1.
        combo->setCurrentIndex(combo->findText(cell, Qt::MatchFixedString | Qt::MatchCaseSensitive));
        if (combo->currentText().isEmpty())
            combo->setCurrentIndex(combo->findText(DefaultText(), Qt::MatchFixedString | Qt::MatchCaseSensitive));
    } else {
        combo->setCurrentIndex(-1);
    }
}

QString TOVComboCellEditor::EndEdit(QWidget* editor) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    return combo ? combo->currentText() : QString();
}

// ---- TOVGroupComboCellEditor --------------------------------------------------------------------

namespace {

// Draws the items of a group combo box through the editor's handlers.
class GroupItemDelegate : public QStyledItemDelegate {
public:
    // Holds only a pointer and reads the handlers at each call, so one assigned later still takes
    // effect. The combo box is the parent and deletes this delegate.
    GroupItemDelegate(const TOVGroupComboCellEditor* editor, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        if (!editor_->OnDrawItem) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        // Saved around the handler so its pen, font or clip changes do not reach the next item;
        // the highlight goes first to lie beneath its drawing.
        p->save();
        if (selected)
            p->fillRect(option.rect, option.palette.highlight());
        editor_->OnDrawItem(p, option.rect, index.row(), selected);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int height = 15;
        if (editor_->OnMeasureItem)
            editor_->OnMeasureItem(index.row(), height);
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), height);
    }

private:
    const TOVGroupComboCellEditor* editor_;
};

} // namespace

TOVGroupComboCellEditor::TOVGroupComboCellEditor(QObject* parent) : TOVComboCellEditor(parent)
{
    SetStyle(csOwnerDrawFixed);
}

QWidget* TOVGroupComboCellEditor::CreateInplace(QWidget* parent) const
{
    auto* combo = new QComboBox(parent);
    combo->setFrame(false);
    // The delegate is stored in the current view, so the view has to be set first.
    combo->setView(new QListView(combo));
    combo->setItemDelegate(new GroupItemDelegate(this, combo));
    return combo;
}

// ---- TOVNumericCellEditor -----------------------------------------------------------------------

TOVNumericCellEditor::TOVNumericCellEditor(QObject* parent) : TMetaCellEditor(parent) {}

TNumericStaticEdit* TOVNumericCellEditor::Inplace() const { return qobject_cast<TNumericStaticEdit*>(Editor()); }

// Keeps the limit for the next control and passes it to a live one. The spin part may be absent,
// hence the second test.
void TOVNumericCellEditor::SetMinValue(int v)
{
    FMinValue = v;
    if (TNumericStaticEdit* e = Inplace(); e && e->SpinEdit())
        e->SpinEdit()->SetMin(v);
}

void TOVNumericCellEditor::SetMaxValue(int v)
{
    FMaxValue = v;
    if (TNumericStaticEdit* e = Inplace(); e && e->SpinEdit())
        e->SpinEdit()->SetMax(v);
}

void TOVNumericCellEditor::SetMaxDigits(int digits)
{
    FMaxDigits = digits;
    // 32767 is QLineEdit's default length, so 0 or less lifts the limit. It counts characters and
    // not value: 3 stops after "999".
    if (TNumericStaticEdit* e = Inplace())
        e->setMaxLength(digits > 0 ? digits : 32767);
}

QWidget* TOVNumericCellEditor::CreateInplace(QWidget* parent) const
{
    auto* e = new TNumericStaticEdit(parent);
    e->setFrame(false);
    e->setFocusPolicy(Qt::StrongFocus);
    e->SetAlignment(Qt::AlignRight);
    if (FMaxDigits > 0)
        e->setMaxLength(FMaxDigits);
    e->SetShowSpinEdit(FShowSpinEdit);
    if (e->SpinEdit()) {
        e->SpinEdit()->SetMin(FMinValue);
        e->SpinEdit()->SetMax(FMaxValue);
    }
    e->SetStaticText(FStaticText);
    e->SetStaticTextWidth(FStaticTextWidth);
    return e;
}

TMetaCellEditor::KeyAction TOVNumericCellEditor::KeyActionFor(QWidget* editor, int key) const
{
    if (isTab(key))
        return gridUsesTabs(editor) ? kaEnd : kaStay;
    return isEnter(key) ? kaEnd : kaStay;
}

void TOVNumericCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = qobject_cast<TNumericStaticEdit*>(editor);
    if (!e)
        return;
    QString text = CellText(index);
    if (text.isEmpty())
        text = DefaultText();
    e->setText(text);
    // toInt gives 0 for text that is not a whole number; an empty text leaves the position alone.
    if (e->SpinEdit() && !text.isEmpty())
        e->SpinEdit()->SetPosition(text.toInt());
    // A character that starts editing replaces the text.
    e->selectAll();
}

QString TOVNumericCellEditor::EndEdit(QWidget* editor) const
{
    auto* e = qobject_cast<QLineEdit*>(editor);
    return e ? e->text() : QString();
}

// ---- TCheckBoxCellEditor ------------------------------------------------------------------------

TCheckBoxCellEditor::TCheckBoxCellEditor(QObject* parent) : TMetaCellEditor(parent) {}

TCheckBoxState TCheckBoxCellEditor::State() const
{
    if (auto* box = qobject_cast<QCheckBox*>(Editor())) {
        switch (box->checkState()) {
        case Qt::Checked: return cbChecked;
        case Qt::PartiallyChecked: return cbGrayed;
        default: return cbUnchecked;
        }
    }
    return FCheckBoxState;
}

void TCheckBoxCellEditor::SetState(TCheckBoxState state)
{
    FCheckBoxState = state;
    if (auto* box = qobject_cast<QCheckBox*>(Editor())) {
        box->setTristate(state == cbGrayed);
        box->setCheckState(state == cbChecked ? Qt::Checked
                                              : (state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked));
    }
}

QWidget* TCheckBoxCellEditor::CreateInplace(QWidget* parent) const
{
    auto* box = new QCheckBox(parent);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setAutoFillBackground(true);
    // The clicked signal comes from a click, not from setCheckState, so SetState does not set off
    // OnClick.
    connect(box, &QCheckBox::clicked, this, [this] {
        if (OnClick)
            OnClick(const_cast<TCheckBoxCellEditor*>(this));
    });
    return box;
}

TMetaCellEditor::KeyAction TCheckBoxCellEditor::KeyActionFor(QWidget* editor, int key) const
{
    if (isTab(key))
        return gridUsesTabs(editor) ? kaEnd : kaStay;
    return isEnter(key) ? kaIgnore : kaEnd;
}

void TCheckBoxCellEditor::setEditorData(QWidget*, const QModelIndex&) const
{
    auto* self = const_cast<TCheckBoxCellEditor*>(this);
    // The handler can call SetState to show the cell's value. Without a handler the last state
    // carries over into the new box.
    if (OnSetState)
        OnSetState(self);
    self->SetState(FCheckBoxState);
}

void TCheckBoxCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Stored while the box is still live, so State() can answer after it has closed.
    FCheckBoxState = State();
    if (!OnSetText)
        return;
    QString text = index.data(Qt::EditRole).toString();
    OnSetText(const_cast<TCheckBoxCellEditor*>(this), text);
    model->setData(index, text, Qt::EditRole);
    Q_UNUSED(editor);
}

QString TCheckBoxCellEditor::EndEdit(QWidget*) const { return QString(); }

void TCheckBoxCellEditor::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const
{
    // The box alone, centred in the cell.
    const QSize s = editor->sizeHint();
    // Half the spare space goes on each side: a box 20 wide in a cell 100 wide starts 40 from the
    // left.
    const QRect& r = option.rect;
    editor->setGeometry(r.left() + (r.width() - s.width()) / 2, r.top() + (r.height() - s.height()) / 2, s.width(),
                        std::min(s.height(), r.height()));
}

bool TCheckBoxCellEditor::eventFilter(QObject* object, QEvent* event)
{
    auto* box = qobject_cast<QCheckBox*>(object);
    if (box && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QString text = ke->text();
        const bool typed = !text.isEmpty() && text.at(0).isPrint();
        // The release is swallowed with the press, or Space would also work the box through its
        // own handling. Enter and Tab carry unprintable text and arrows none, so they go on to the
        // base class.
        if (typed) {
            // A typed character clicks the box.
            if (event->type() == QEvent::KeyPress)
                box->click();
            return true;
        }
    }
    return TMetaCellEditor::eventFilter(object, event);
}
