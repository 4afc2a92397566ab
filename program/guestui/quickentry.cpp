/*
 * Lets the user type guests into a table with a row for each guest and an empty row at the end
 * that turns into a new guest. The model keeps references to the guests and reads cell texts from
 * them on demand. The delegate's editors hand finished text to the window's SetEditText, which
 * checks and stores it and tells the model and the guest list. Columns join the user's field
 * catalogue with kinds and ranges from a template. FBuilding mutes the header and selection
 * handlers while the window itself changes the grid.
 */
#include "guestui/quickentry.h"

#include "controls/mainform.h"
#include "controls/numericedit.h"
#include "event/eventdata.h"
#include "event/eventnotifier.h"
#include "event/fields.h"
#include "event/grouplist.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/imagelist_named.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/programstate.h"
#include "foundation/refvariant.h"
#include "foundation/settingsfiles.h"
#include "guestui/fieldselection.h"
#include "guestui/guesttreeframe.h"
#include "guestui/guestwindows.h"
#include "guestui/programwindows.h"
#include "platform/colour.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <climits>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

const char* const kGridSection = "GuestGrid Config";
// The part of an entry before its first colon is the field ID; columnMoved finds entries by it.
const char* const kDefaultColumns =
    "SURNAME:1:100,FIRSTNAME:1:100,TITLE:1:100,GENDER:1:100,AGE:1:100,STREET:1:100,CITY:1:100,PHONE:1:100,"
    "EMAIL:1:100";
const char* const kDefaultMenuFields = "SURNAME,FIRSTNAME,TITLE,GENDER,AGE";

// The key doubles as its own fallback, so a field or code without a translation shows under its
// ID.
QString DataText(const QString& key) { return LocalizedText(QStringLiteral("DATA_TEXT"), key, key); }

// An attribute that is there but holds no whole number counts as missing: a width of "wide" gives
// def, and so does an empty one.
int IntAttr(const QXmlStreamAttributes& a, const char* name, int def)
{
    for (const auto& at : a)
        if (at.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int v = at.value().toString().trimmed().toInt(&ok);
            return ok ? v : def;
        }
    return def;
}

// `present` tells an empty attribute from a missing one, which the returned text alone cannot. The
// option element of the template relies on the difference.
QString StrAttr(const QXmlStreamAttributes& a, const char* name, bool* present = nullptr)
{
    for (const auto& at : a)
        if (at.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            if (present)
                *present = true;
            return at.value().toString();
        }
    if (present)
        *present = false;
    return {};
}

// Takes true and false in any letter case, or a whole number of which only 0 is false. Other text,
// such as "yes", gives def.
bool BoolAttr(const QXmlStreamAttributes& a, const char* name, bool def)
{
    bool present = false;
    const QString v = StrAttr(a, name, &present).trimmed();
    if (!present)
        return def;
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

// The roles a role cell offers: every role but group roles and the root,
// by display name.
QList<TOV_Role*> OfferedRoles()
{
    QList<TOV_Role*> roles;
    // Without a role configuration the list is empty and a role cell offers nothing but its entry
    // for no role.
    TRoleConfig* config = ProgramRoleConfig();
    if (!config || !config->RoleList())
        return roles;
    for (int i = 0; i < config->RoleList()->count(); ++i) {
        TOV_Role* r = config->RoleList()->RoleAt(i);
        if (r && r->RoleType() != rtGuestGroupRole && r->RoleID() != 0)
            roles << r;
    }
    // Sorted by the translated name in lower case. The sort is stable, so roles with equal names
    // keep the order of the configuration.
    std::stable_sort(roles.begin(), roles.end(), [](TOV_Role* a, TOV_Role* b) {
        return QString::localeAwareCompare(DataText(a->DisplayName()).toLower(), DataText(b->DisplayName()).toLower()) <
            0;
    });
    return roles;
}

// A role's name as the lists show it.
QString RoleName(TOV_Role* r) { return DataText(r->DisplayName()); }

// A role cell stores the role's ID as text. Blank text, text that is no number and anything below
// 1 give nullptr, and the cell is then painted empty.
TOV_Role* RoleOfCell(const QString& text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    TRoleConfig* config = ProgramRoleConfig();
    if (!ok || id <= 0 || !config)
        return nullptr;
    return dynamic_cast<TOV_Role*>(config->FindRoleByID(id));
}

QPixmap TinyRoleImage(int index)
{
    // Without an image this gives a null pixmap, which the painting tests for before it draws.
    TRoleConfig* roles = ProgramRoleConfig();
    if (!roles || index < 0)
        return {};
    return QPixmap::fromImage(roles->TinyRoleImages()->GetImage(index));
}

// The range of a number column: the template's, or what 32 bits hold
// where it gives none.
std::pair<double, double> RangeOf(const TOVGridColumn& c)
{
    // A range counts only when the maximum is above the minimum. A template with min-value 5 and
    // no max-value has 5 and 0 here, so it gets the 32-bit range; one with only max-value 10 has 0
    // to 10.
    if (c.fMaxValue > c.fMinValue)
        return {c.fMinValue, c.fMaxValue};
    return {-2147483647.0, 2147483647.0};
}

// A number as the cell holds it ("," typed for the decimal point too); no
// value for text that is no number.
std::optional<double> NumberOf(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Typed text whose number more digits can only take further out of the
// range: above it and positive, or below it and negative.
bool NumberBeyondReach(const TOVGridColumn& c, const QString& text)
{
    const std::optional<double> v = NumberOf(text);
    if (!v)
        return false;
    const auto [least, most] = RangeOf(c);
    // With a range of 10 to 50, "60" is beyond reach, while "4" is not, because it can still
    // become 40. With -20 to -5, "-25" is beyond reach and "-1" can still become -15.
    return (*v > most && *v > 0) || (*v < least && *v < 0);
}

// The cell editors and the painting of the cells by column kind.
class TQuickEntryDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps no values of its own: editors are filled from the window's EditText and
    // emptied into its SetEditText, past the model's setData.
    explicit TQuickEntryDelegate(TQuickEntryWindow* w) : QStyledItemDelegate(w), w_(w) {}

    // The column's kind picks the editor here, but setEditorData, setModelData and eventFilter
    // tell editors apart by widget class, so a new class of editor needs a branch there as well.
    // The marker column and a grid without fields have no column definition and get no editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        TOVGridColumn* c = w_->ColumnOf(index.column());
        if (!c)
            return nullptr;
        switch (c->ftype) {
        case gcNumeric: {
            if (c->fSpinEdit) {
                auto* spin = new QSpinBox(parent);
                if (c->fMaxValue > c->fMinValue)
                    spin->setRange(c->fMinValue, c->fMaxValue);
                else
                    spin->setRange(INT_MIN, INT_MAX);
                return spin;
            }
            auto* edit = new QLineEdit(parent);
            // A number that typing on cannot bring back into the column's
            // range is not taken: the text it had stays, and the hint names
            // the range (as the form fields do). One that may still grow
            // into it (the 1 of a 15 where 10 is the least) waits for the
            // commit.
            RefuseNumbersNotTaken(
                edit, [c](const QString& text) { return NumberBeyondReach(*c, text); },
                [c] { return TQuickEntryWindow::RangeHint(*c); });
            // The pattern also lets unfinished text through, such as nothing at all or a lone
            // minus; NumberFits judges the result at commit. A column whose minimum is 0 or more
            // takes no sign.
            const QString sign = c->fMinValue < 0 ? QStringLiteral("-?") : QString();
            const QString decimals = c->fDecimals ? QStringLiteral("([.,][0-9]*)?") : QString();
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(sign + QStringLiteral("[0-9]*") + decimals), edit));
            // A limit of 0 means any length.
            if (c->fMaxDigits > 0)
                edit->setMaxLength(c->fMaxDigits);
            edit->setAlignment(Qt::AlignRight);
            return edit;
        }
        case gcCombo: {
            auto* combo = new QComboBox(parent);
            // The entries carry their display text and no code. SetEditText turns the text back
            // into the code with CodeOf, so display texts have to differ within a column to be
            // told apart.
            for (const auto& o : c->fOptions)
                combo->addItem(o.second);
            return combo;
        }
        case gcCheck: return new QCheckBox(parent);
        case gcGroupCombo: {
            auto* combo = new QComboBox(parent);
            TOVMainForm* mf = w_->MainWindow();
            QAction* add = mf ? mf->FindAction(QStringLiteral("ADDGROUP")) : nullptr;
            // The data of this entry is a mark and not a group ID; the leading control character
            // sets it apart from ordinary IDs. setModelData compares with the same literal, so the
            // two must change together.
            if (add)
                combo->addItem(add->text().remove(QLatin1Char('&')),
                               QStringLiteral("\x01"
                                              "ADDGROUP"));
            // The blank entry stands for no group. Its empty data is what setEditorData finds for
            // a cell without a group.
            combo->addItem(QString(), QString());
            if (TEventDataset* ev = w_->State() ? w_->State()->EventData() : nullptr)
                for (int i = 0; i < ev->GroupList()->count(); ++i) {
                    TOV_GuestGroup* g = ev->GroupList()->GroupAt(i);
                    combo->addItem(TinyRoleImage(g->ImageIndex()), g->GroupName(), g->EGroupID());
                }
            return combo;
        }
        case gcRoleCombo: {
            auto* combo = new QComboBox(parent);
            combo->addItem(
                LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("NO_ROLE"), QStringLiteral("<no role>")),
                QString());
            // The role ID goes in as text because cells hold text, and findData must meet the same
            // form later.
            for (TOV_Role* r : OfferedRoles())
                combo->addItem(TinyRoleImage(r->ImageIndex()), RoleName(r), QString::number(r->RoleID()));
            return combo;
        }
        default: {
            auto* edit = new QLineEdit(parent);
            // The property marks plain text editors for two filters: the window's, which completes
            // words, and the delegate's, which lets Up and Down leave such a cell. The view
            // installs the delegate as a filter after this one and Qt calls the last installed
            // first, so Enter and the arrows are dealt with before the completion sees a key.
            edit->setProperty("qeCompletion", true);
            edit->installEventFilter(w_);
            return edit;
        }
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // As a side effect EditText gathers the suggestions of this column for Completion, so this
        // call also prepares what the user is about to type.
        const QString text = w_->EditText(index.column(), index.row());
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            spin->setValue(text.trimmed().toInt());
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            check->setChecked(!text.trimmed().isEmpty());
        else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            TOVGridColumn* c = w_->ColumnOf(index.column());
            // -1 leaves the box without a choice. Choice columns are found by display text, the
            // others by their data. A role ID goes through a number first, so a stored "07" still
            // finds the entry "7". An empty group cell is looked up as well, because the blank
            // entry matches it, while an empty role cell stays at -1.
            int at = -1;
            if (c && c->ftype == gcCombo)
                at = combo->findText(text, Qt::MatchExactly);
            else if (!text.trimmed().isEmpty() || (c && c->ftype == gcGroupCombo))
                at = combo->findData(c && c->ftype == gcRoleCombo ? QString::number(text.trimmed().toInt()) : text);
            combo->setCurrentIndex(at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QString text;
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            text = QString::number(spin->value());
        else if (auto* check = qobject_cast<QCheckBox*>(editor))
            text = check->isChecked() ? QStringLiteral("1") : QString();
        else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // No choice at all is stored as empty text. A choice column gives its display text,
            // group and role columns give the data of the entry.
            TOVGridColumn* c = w_->ColumnOf(index.column());
            if (c && c->ftype == gcCombo)
                text = combo->currentText();
            else
                text = combo->currentIndex() >= 0 ? combo->currentData().toString() : QString();
            if (text ==
                QLatin1String("\x01"
                              "ADDGROUP")) {
                // A new group from the first entry; the cell keeps its value when cancelled.
                text = w_->StringGrid1->Cell(index.column(), index.row());
                TOVMainForm* mf = w_->MainWindow();
                // The action hands the new group back through its own data, so that is read right
                // after trigger returns. If it holds no group, the text set above stands.
                if (QAction* add = mf ? mf->FindAction(QStringLiteral("ADDGROUP")) : nullptr) {
                    add->trigger();
                    if (auto* g = RefTarget<TOV_GuestGroup>(add->data()))
                        text = g->EGroupID();
                }
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            text = edit->text();
            // Numbers are stored with a decimal point, also when typed with
            // a comma.
            if (TOVGridColumn* c = w_->ColumnOf(index.column()); c && c->ftype == gcNumeric && c->fDecimals)
                text.replace(u',', u'.');
        }
        if (!w_->SetEditText(index.column(), index.row(), text)) {
            // The cell keeps its value; the hint shows once the editor has
            // gone (its focus change would take a hint shown now along).
            TQuickEntryGrid* grid = w_->StringGrid1;
            TOVGridColumn* c = w_->ColumnOf(index.column());
            const QString hint = c ? TQuickEntryWindow::RangeHint(*c) : QString();
            // The hint runs after this call has ended, when rows may have been sorted, added or
            // removed. The persistent index follows the cell, or turns invalid if the cell has
            // gone. With the grid as context the timer does not fire once the grid is destroyed.
            const QPersistentModelIndex cell = index;
            QTimer::singleShot(0, grid, [grid, cell, hint] {
                if (!cell.isValid())
                    return;
                QApplication::beep();
                QToolTip::showText(grid->viewport()->mapToGlobal(grid->visualRect(cell).bottomLeft()), hint,
                                   grid->viewport());
            });
        }
    }

    // Enter ends the edit and goes to the next row (where the run of Tabs
    // began, see NextRow); the arrows end it where the editor has no use
    // for them (a text cell, a check box) and go to the cell above or below.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* editor = qobject_cast<QWidget*>(o);
        if (!editor || e->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(o, e);
        auto* keyEvent = static_cast<QKeyEvent*>(e);
        const int key = keyEvent->key();
        if (key == Qt::Key_Home && keyEvent->modifiers() == Qt::NoModifier && untouched(editor)) {
            // The editor the grid opened on a cell reached by the keyboard
            // (Ctrl+End, Tab, the arrows) has nothing typed yet: the cell
            // is not being edited, and Home goes to the row's first field
            // as it does in the grid, rather than into the text.
            TQuickEntryGrid* grid = w_->StringGrid1;
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            grid->setFocus();
            // The key goes to the grid instead of being worked out here, so its cursor rules pick
            // the cell. The editor was closed without a commit, since nothing in it had changed.
            QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
            QApplication::sendEvent(grid, &home);
            return true;
        }
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool vertical = key == Qt::Key_Down || key == Qt::Key_Up;
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const bool textCell = edit && edit->property("qeCompletion").toBool();
        const bool check = qobject_cast<QCheckBox*>(editor) != nullptr;
        // What does not end the edit stays with the base class and the widget: Enter in a check
        // box, and Up and Down in number, spin and choice editors, where they may step the value
        // or the choice.
        const bool ends = (enter && !check) || (vertical && (textCell || check));
        if (!ends)
            return QStyledItemDelegate::eventFilter(o, e);
        TQuickEntryGrid* grid = w_->StringGrid1;
        // Read before the commit, because storing a value can insert a row and closing the editor
        // touches the grid; the arrows must count from the cell that was edited.
        const int row = grid->currentRow();
        const int col = grid->currentColumn();
        // The commit has to come before the close, or the typed text would be dropped. NoHint
        // keeps the view from moving on by itself, since the move is made below.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The grid needs the focus before the current cell moves: currentChanged opens the next
        // editor only while the grid has it.
        grid->setFocus();
        if (enter) {
            // This also works from the entry row. With guests in rows 0 to 2, a value committed in
            // row 3 makes a guest there and a new entry row 4, so Enter finds a row to go to.
            grid->NextRow();
            return true;
        }
        // Up in the first row and Down in the entry row end the edit but leave the cursor where it
        // is.
        const int next = key == Qt::Key_Up ? row - 1 : row + 1;
        if (next >= 0 && next < grid->rowCount() && col > 0)
            grid->setCurrentCell(next, col);
        return true;
    }

    // Cells are painted whole without the base class, so neither a selection nor a focus frame
    // shows; the marker in column 0 is what tells the current row. The text comes from the model
    // as stored, and each kind turns it into what the user reads.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        p->fillRect(r, option.palette.base());
        const QString text = index.data().toString();
        if (index.column() == 0) {
            // Only the marker of the current row.
            if (index.row() == w_->StringGrid1->currentRow()) {
                QPolygon tri;
                const int cy = r.center().y();
                tri << QPoint(r.right() - 10, cy - 5) << QPoint(r.right() - 4, cy) << QPoint(r.right() - 10, cy + 5);
                p->setBrush(option.palette.text());
                p->setPen(Qt::NoPen);
                p->drawPolygon(tri);
            }
            return;
        }
        TOVGridColumn* c = w_->ColumnOf(index.column());
        p->setPen(option.palette.color(QPalette::Text));
        const QRect tr = r.adjusted(4, 0, -4, 0);
        if (!c) {
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, text);
            return;
        }
        switch (c->ftype) {
        // A code that is not among the options has no display text, so its cell looks empty
        // although the value is still stored.
        case gcCombo: p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, c->DisplayOf(text)); break;
        case gcNumeric:
            p->drawText(r.adjusted(2, 0, c->fSpinEdit ? -18 : -4, 0), Qt::AlignVCenter | Qt::AlignRight, text);
            break;
        case gcCheck: {
            QStyleOptionButton box;
            // Any text that is not blank counts as ticked, as in setEditorData; the editor itself
            // writes "1" or nothing.
            box.state = QStyle::State_Enabled | (text.trimmed().isEmpty() ? QStyle::State_Off : QStyle::State_On);
            const int s = std::min(r.height() - 6, 14);
            box.rect = QRect(r.left() + (r.width() - s) / 2, r.top() + (r.height() - s) / 2, s, s);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p);
            break;
        }
        case gcRoleCombo:
            if (TOV_Role* role = RoleOfCell(text)) {
                const QPixmap img = TinyRoleImage(role->ImageIndex());
                if (!img.isNull())
                    p->drawPixmap(r.left() + 2, r.top() + (r.height() - img.height()) / 2, img);
                p->drawText(r.adjusted(22, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, RoleName(role));
            }
            break;
        case gcGroupCombo: {
            TEventDataset* ev = w_->State() ? w_->State()->EventData() : nullptr;
            // The cell stores the group's ID. An ID the event has no group for is shown as it
            // stands.
            TOV_GuestGroup* g = ev && !text.isEmpty() ? ev->GroupList()->GetGroupById(text) : nullptr;
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, g ? g->GroupName() : text);
            break;
        }
        default: p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft, text); break;
        }
    }

private:
    // A text or number editor whose text is still the cell's, either all
    // selected (as the grid opens it) or empty.
    static bool untouched(QWidget* editor)
    {
        // setText does not mark a line edit as modified, typing does. The selection is tested as
        // well because an arrow key or a click inside the text drops it without modifying
        // anything, and from then on Home belongs to the text. Editors that are no line edit are
        // not covered.
        auto* edit = qobject_cast<QLineEdit*>(editor);
        return edit && !edit->isModified() && (edit->text().isEmpty() || edit->selectedText() == edit->text());
    }

    TQuickEntryWindow* w_;
};

} // namespace

// ---- Model and view -------------------------------------------------------------------------------

TQuickEntryModel::TQuickEntryModel(TQuickEntryWindow* window) : QAbstractTableModel(window), FWindow(window) {}

int TQuickEntryModel::rowCount(const QModelIndex& parent) const
{
    // One row more than there are guests: the entry row.
    return parent.isValid() ? 0 : static_cast<int>(FRows.size()) + 1;
}

int TQuickEntryModel::columnCount(const QModelIndex& parent) const
{
    // A grid without fields still has one blank column beside the marker; flags keeps it from
    // being edited.
    return parent.isValid() ? 0 : std::max(2, static_cast<int>(FFields.size()) + 1);
}

QString TQuickEntryModel::FieldOf(int col) const
{
    // Column 0 is the marker, so column 1 shows FFields[0], and the last field is in column
    // FFields.size(). Anything outside has no field.
    return col >= 1 && col <= FFields.size() ? FFields[col - 1] : QString();
}

QString TQuickEntryModel::Cell(int col, int row) const
{
    // Nothing is cached: the text is fetched from the guest at each call, so after a change
    // GuestChanged merely has to announce the row. The entry row has no guest and reads as empty
    // in every column, the key column included.
    TOV_Guest* g = GuestAt(row);
    if (!g)
        return {};
    if (col == 0)
        return g->Key();
    const QString fid = FieldOf(col);
    return fid.isEmpty() ? QString() : g->GetRawFieldValue(fid);
}

QVariant TQuickEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Cell(index.column(), index.row());
}

QVariant TQuickEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The key column's header (and that of a grid without fields) is empty.
    if (section < 1 || section > FFields.size())
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (role == Qt::DisplayRole)
        return FTitles[section - 1];
    // The user role gives the field ID behind a header, whatever the language of its title.
    if (role == Qt::UserRole)
        return FFields[section - 1];
    return {};
}

Qt::ItemFlags TQuickEntryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The marker column only shows the current row: no cell of it takes
    // the cursor (Home, Shift+Tab and Left stop at the first field), so
    // nothing is typed where it would vanish.
    if (index.column() == 0)
        return Qt::NoItemFlags;
    const Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The blank column of a grid without fields can be current but not edited.
    return index.column() <= FFields.size() ? f | Qt::ItemIsEditable : f;
}

bool TQuickEntryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A value set through the model goes the same way as one typed into an editor, with the same
    // range check, column event and new guest from the entry row.
    FWindow->SetEditText(index.column(), index.row(), value.toString());
    return true;
}

void TQuickEntryModel::SetColumns(const QStringList& fields, const QStringList& titles)
{
    beginResetModel();
    FFields = fields;
    FTitles = titles;
    endResetModel();
}

void TQuickEntryModel::SetGuests(const QList<TOV_Guest*>& guests)
{
    beginResetModel();
    FRows.clear();
    FRows.reserve(static_cast<size_t>(guests.size()));
    for (TOV_Guest* g : guests)
        FRows.emplace_back(g);
    endResetModel();
}

// Adds rows without a reset, so the sort order, the current cell and an open editor survive. It
// can only add: when a shown row has no counterpart in `guests` it changes nothing and returns
// false, and the caller has to fill the grid anew. Rows A, B with guests A, C, B become A, B, C.
bool TQuickEntryModel::AddMissing(const QList<TOV_Guest*>& guests)
{
    const QSet<TOV_Guest*> wanted(guests.begin(), guests.end());
    QSet<TOV_Guest*> shown;
    for (const TRef<TOV_Guest>& row : FRows) {
        TOV_Guest* g = row.get();
        if (!wanted.contains(g))
            return false;
        shown.insert(g);
    }
    QList<TOV_Guest*> missing;
    for (TOV_Guest* g : guests)
        if (!shown.contains(g))
            missing << g;
    if (missing.isEmpty())
        return true;
    const int first = EntryRow();
    // The new rows go in front of the entry row, which moves down. With 5 guests shown and 2
    // missing, rows 5 and 6 are inserted and the entry row goes from 5 to 7.
    beginInsertRows({}, first, first + static_cast<int>(missing.size()) - 1);
    for (TOV_Guest* g : missing)
        FRows.emplace_back(g);
    endInsertRows();
    return true;
}

void TQuickEntryModel::EntryRowTakes(TOV_Guest* guest)
{
    if (!guest || RowOf(guest) >= 0)
        return;
    // The new row is the one below: a cell of the entry row that is being
    // left (Tab to the next field) stays on the guest's row, where the next
    // value of the same person belongs.
    const int row = EntryRow();
    // With 3 guests the entry row is 3. Row 4 is announced as new, and appending the guest makes
    // row 3 the guest's, so indexes pointing at row 3 stay valid. Row 3 was not inserted, so its
    // new content has to be announced separately below.
    beginInsertRows({}, row + 1, row + 1);
    FRows.emplace_back(guest);
    endInsertRows();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TQuickEntryModel::RemoveGuest(const TOV_Guest* guest)
{
    const int row = RowOf(guest);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
}

void TQuickEntryModel::GuestChanged(const TOV_Guest* guest)
{
    const int row = RowOf(guest);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

TOV_Guest* TQuickEntryModel::GuestAt(int row) const
{
    return row >= 0 && row < EntryRow() ? FRows[static_cast<size_t>(row)].get() : nullptr;
}

int TQuickEntryModel::RowOf(const TOV_Guest* guest) const
{
    if (!guest)
        return -1;
    // The search runs through all rows. A null guest was answered above, so it cannot match a row
    // whose reference is empty.
    const auto it = std::find_if(FRows.begin(), FRows.end(),
                                 [guest](const TRef<TOV_Guest>& r) { return r.get() == guest; });
    return it == FRows.end() ? -1 : static_cast<int>(it - FRows.begin());
}

// `compare` gets row numbers from before the sort and must give a negative, zero or positive
// result; `order` is 1 for ascending and -1 for descending. FRows stays untouched until every
// comparison is done, so `compare` may read cells by those numbers. The entry row takes no part
// and stays last.
void TQuickEntryModel::SortRows(const std::function<int(int, int)>& compare, int order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> perm(FRows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // A descending sort turns the sign around instead of reversing the result, so equal rows keep
    // their order both ways. Sorting by first name and then by surname therefore leaves first
    // names in order within a surname.
    std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) { return compare(a, b) * order < 0; });
    std::vector<TRef<TOV_Guest>> sorted;
    sorted.reserve(FRows.size());
    std::vector<int> newRow(FRows.size());
    for (size_t i = 0; i < perm.size(); ++i) {
        sorted.push_back(FRows[static_cast<size_t>(perm[i])]);
        // perm tells which old row comes to place i, newRow the reverse. A perm of 2, 0, 1 gives a
        // newRow of 1, 2, 0: old row 0 is now row 1, and old row 2 is at the top.
        newRow[static_cast<size_t>(perm[i])] = static_cast<int>(i);
    }
    FRows.swap(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The current cell is among these indexes, so the cursor follows its guest to the new row. An
    // index on the entry row stays as it is, and newRow has no place for it.
    for (const QModelIndex& i : before)
        after << (i.row() < EntryRow() ? index(newRow[static_cast<size_t>(i.row())], i.column()) : i);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

TQuickEntryGrid::TQuickEntryGrid(QWidget* parent) : QTableView(parent)
{
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { HeaderClicked(col); });
}

TQuickEntryModel* TQuickEntryGrid::Model() const { return static_cast<TQuickEntryModel*>(model()); }

int TQuickEntryGrid::rowCount() const { return model() ? model()->rowCount() : 0; }

QString TQuickEntryGrid::Cell(int col, int row) const { return Model() ? Model()->Cell(col, row) : QString(); }

void TQuickEntryGrid::setCurrentCell(int row, int col)
{
    if (!selectionModel())
        return;
    const QModelIndex i = model()->index(row, col);
    // An invalid index, as from setCurrentCell(-1, -1), clears the selection and leaves no current
    // cell.
    selectionModel()->setCurrentIndex(i,
                                      i.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
}

void TQuickEntryGrid::HeaderClicked(int col)
{
    // The marker column has nothing to sort by.
    if (col > 0 && OnHeaderClicked)
        OnHeaderClicked(col);
}

void TQuickEntryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Any move but a Tab ends the run of Tabs.
    if (current != FTabTo)
        FTabStart = -1;
    FTabTo = QPersistentModelIndex();
    // The editor opens where the keyboard is: a row chosen from another
    // window (the guest list selecting its guest) leaves the keyboard
    // there.
    if (current.isValid() && hasFocus() && state() != EditingState && (model()->flags(current) & Qt::ItemIsEditable))
        edit(current);
    emit currentCellChanged(current.row(), current.column(), previous.row(), previous.column());
}

QModelIndex TQuickEntryGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex next = QTableView::moveCursor(action, modifiers);
    if (action == MoveNext || action == MovePrevious) {
        // The first Tab of a run notes the column it starts from, and later ones leave it alone.
        // Tabs from column 1 to 2 to 3 keep 1, and NextRow goes back to it.
        if (FTabStart < 0)
            FTabStart = currentColumn();
        FTabTo = next;
    }
    return next;
}

void TQuickEntryGrid::NextRow()
{
    const int row = currentRow() + 1;
    // FTabStart has to be read before setCurrentCell, since the move resets it. Someone who typed
    // through columns 1 to 3 with Tab lands in column 1 of the next row; without a run of Tabs the
    // column stays the same. In the last row nothing happens.
    const int col = FTabStart > 0 ? FTabStart : currentColumn();
    if (row < rowCount() && col > 0)
        setCurrentCell(row, col);
}

void TQuickEntryGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter on a cell without an editor (a check box) goes on as it does
    // from an editor.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState) {
        NextRow();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

TGridColumnKind GridColumnKind(const QString& word)
{
    static const struct {
        const char* word;
        TGridColumnKind kind;
    } kinds[] = {{"NUMERIC", gcNumeric},       {"DATE", gcDate},          {"COMBO", gcCombo}, {"CHECK", gcCheck},
                 {"GROUPCOMBO", gcGroupCombo}, {"ROLECOMBO", gcRoleCombo}};
    // A word that is not listed, an empty one included, makes a text column, so a template may
    // leave the type out.
    for (const auto& k : kinds)
        if (word.trimmed().compare(QLatin1String(k.word), Qt::CaseInsensitive) == 0)
            return k.kind;
    return gcText;
}

// ---- Columns -----------------------------------------------------------------------------------

QString TOVGridColumn::DisplayOf(const QString& code) const
{
    // Codes match in any letter case and the first match counts. A code that is not listed gives
    // empty text.
    for (const auto& o : fOptions)
        if (o.first.compare(code, Qt::CaseInsensitive) == 0)
            return o.second;
    return {};
}

QString TOVGridColumn::CodeOf(const QString& display) const
{
    // The display text has to match exactly. Text that belongs to no option gives an empty code,
    // which SetEditText then stores as an empty value.
    for (const auto& o : fOptions)
        if (o.second == display)
            return o.first;
    return {};
}

TOVGridColumn* TOVGridColumns::AddColumn(const QString& fid)
{
    // Each definition sits in an allocation of its own, so the pointers handed out stay good while
    // more columns are added. Clearing FColumns ends them, and FGridColumns of the window has to
    // be emptied before that.
    FColumns.push_back(std::make_unique<TOVGridColumn>());
    FColumns.back()->fid = fid;
    return FColumns.back().get();
}

TOVGridColumn* TOVGridColumns::FindColumnByName(const QString& fid)
{
    // Searched from the back, so when a template defines a field twice, the later definition
    // holds.
    for (auto it = FColumns.rbegin(); it != FColumns.rend(); ++it)
        if ((*it)->fid.compare(fid, Qt::CaseInsensitive) == 0)
            return it->get();
    // A field the template does not name gets a definition made from its data type. It is kept in
    // the list, so the next call finds the same one and the result is not nullptr.
    TOVGridColumn* c = AddColumn(fid);
    c->fwidth = 100;
    // Without a field list, or for a field not in it, the type is undefined and the column holds
    // text.
    const TFieldItem* item = GuestDatasetFields() ? GuestDatasetFields()->GetField(fid) : nullptr;
    switch (item ? item->Datatype() : ovUndefined) {
    case ovBoolean: c->ftype = gcCheck; break;
    case ovAmount:
    case ovInteger:
    case ovFloat:
        // Not named by the template: any length and sign, and a decimal
        // part where the field has one ("25.50" of a price).
        c->ftype = gcNumeric;
        c->fMaxDigits = 0;
        c->fMinValue = -2147483647;
        c->fMaxValue = 2147483647;
        c->fDecimals = item->Datatype() != ovInteger;
        break;
    case ovDate: c->ftype = gcDate; break;
    case ovRole: c->ftype = gcRoleCombo; break;
    default: c->ftype = gcText; break;
    }
    return c;
}

void TOVGridColumns::CreateFromTemplate(const QString& name)
{
    QFile f(InputFormPath(name));
    // The old columns go even when the file cannot be opened. FindColumnByName then makes each
    // definition from the field's type.
    FColumns.clear();
    if (f.open(QIODevice::ReadOnly))
        ReadTemplateText(f.readAll());
}

void TOVGridColumns::ReadTemplateText(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    TOVGridColumn* current = nullptr;
    auto is = [](QStringView n, const char* want) { return n.compare(QLatin1String(want), Qt::CaseInsensitive) == 0; };
    // The loop also ends at a fault in the XML, and the columns read up to there stay. `current`
    // is the column whose options are being read; it is reset when the column ends, so options
    // outside a column are passed over.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && is(reader.name(), "COLUMN")) {
            current = nullptr;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView el = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (is(el, "GRIDCOLUMNS")) {
            FColumns.clear();
            current = nullptr;
        } else if (is(el, "COLUMN")) {
            current = AddColumn(StrAttr(a, "id"));
            current->ftype = GridColumnKind(StrAttr(a, "type"));
            current->fwidth = IntAttr(a, "width", 0);
            current->fEvent = StrAttr(a, "event");
            if (current->ftype == gcNumeric) {
                // These are read for number columns alone. A missing range leaves 0 and 0, which
                // RangeOf takes for no range, and a missing max-digits allows one character.
                current->fMinValue = IntAttr(a, "min-value", 0);
                current->fMaxValue = IntAttr(a, "max-value", 0);
                current->fMaxDigits = IntAttr(a, "max-digits", 1);
                current->fSpinEdit = BoolAttr(a, "spin-edit", false);
            }
        } else if (is(el, "options") && current) {
            const QString set = StrAttr(a, "choice-set");
            // A choice set names an entry in the config file that lists the codes with commas. An
            // entry "A, B" adds the codes A and B, each with its translated text; a missing one
            // adds nothing.
            const QString codes = set.isEmpty()
                ? QString()
                : (ConfigFile() ? ConfigFile()->ReadString(QStringLiteral("Value Sets"), set, QString()) : QString());
            for (const QString& code : codes.split(QLatin1Char(','), Qt::SkipEmptyParts))
                current->fOptions.append({code.trimmed(), DataText(code.trimmed())});
        } else if (is(el, "option") && current) {
            const QString code = StrAttr(a, "choice");
            bool hasDisplay = false;
            const QString display = StrAttr(a, "display", &hasDisplay);
            // A display attribute counts even when it is empty, which gives an option with a blank
            // text. Without the attribute the translation of the code is shown.
            current->fOptions.append({code, hasDisplay ? display : DataText(code)});
        }
    }
}

// ---- Window ------------------------------------------------------------------------------------

TQuickEntryWindow::TQuickEntryWindow(TProgramState* state, QWidget* parent, IProgramWindows* windows,
                                     TOVMainForm* mainWindow)
    : TDockableForm(parent), FState(state)
{
    SetMainWindow(mainWindow);
    FWindows = windows;
    FCaptionID = QStringLiteral("QUICKENTRY");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new TQuickEntryGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    FModel = new TQuickEntryModel(this);
    StringGrid1->setModel(FModel);
    StringGrid1->setItemDelegate(new TQuickEntryDelegate(this));
    // The editor of a cell also opens when the cell becomes current while
    // the grid has the keyboard (TQuickEntryGrid::currentChanged), never
    // for a row chosen from elsewhere.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    StringGrid1->setTabKeyNavigation(true);
    StringGrid1->setWordWrap(false);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(20);
    StringGrid1->horizontalHeader()->setSectionsMovable(true);
    StringGrid1->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette pal = StringGrid1->palette();
    // A selected cell gets the colours of an ordinary one, so the selection is not visible in the
    // grid.
    pal.setColor(QPalette::Highlight, pal.color(QPalette::Base));
    pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    StringGrid1->setPalette(pal);
    layout->addWidget(StringGrid1);

    StringGrid1->OnHeaderClicked = [this](int col) { sortByColumn(col); };
    connect(StringGrid1, &TQuickEntryGrid::currentCellChanged, this, [this](int row, int, int prevRow, int) {
        // The marker in column 0 depends on the current row, so it has to be painted again in the
        // row left and in the one entered.
        StringGrid1->viewport()->update();
        // A move within the row still belongs to the same guest, and the guest list needs no new
        // selection.
        if (row != prevRow)
            cellSelected(row);
    });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) { columnMoved(from, to); });
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int width) { columnResized(col, width); });
    connect(StringGrid1->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(StringGrid1->horizontalHeader()->mapToGlobal(pos)); });

    createActions();
    // The definitions have to be there before CreateColumns at the end of the constructor asks for
    // them by field ID.
    FGridColDefs.CreateFromTemplate(QStringLiteral("GUESTGRID"));
    QString columns;
    // The user's own columns come first, then those of the program's configuration, then the
    // built-in ones. The last test below still matters, for a program without a config file and
    // for an entry that is there but empty.
    if (UserSettingsFile())
        columns = UserSettingsFile()->ReadString(QString::fromLatin1(kGridSection), QStringLiteral("ColumnFields"), {});
    if (columns.isEmpty() && ConfigFile())
        columns = ConfigFile()->ReadString(QString::fromLatin1(kGridSection), QStringLiteral("ColumnFields"),
                                           QString::fromLatin1(kDefaultColumns));
    if (columns.isEmpty())
        columns = QString::fromLatin1(kDefaultColumns);
    if (ConfigFile())
        FColumnFields.AddFields(
            ConfigFile()->ReadString(QStringLiteral("Value Sets"), QStringLiteral("GUESTGRIDCOLUMNS_CHOICE"), {}));
    FColumnFields.AddFields(columns);
    PopupMenu2 = new QMenu(this);
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : PopupMenu2->actions())
            if (a->objectName().startsWith(QLatin1String("QE_COLUMN_"))) {
                // The ticks are set at each opening, because the column dialog can change what is
                // visible without touching these actions. The prefix is 10 characters long, so
                // mid(10) leaves the field ID; the two must change together.
                const TFieldItem* item = FColumnFields.GetByName(a->objectName().mid(10));
                a->setChecked(item && item->Visible());
            }
    });
    buildHeaderMenu();
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    if (TEventNotifier* notices = state ? state->EventNotices() : nullptr) {
        // A guest that goes takes its row along at once.
        connect(notices, &TEventNotifier::guestAboutToBeRemoved, this, &TQuickEntryWindow::guestGoing);
        connect(notices, &TEventNotifier::guestChanged, this, &TQuickEntryWindow::guestChanged);
        // Another event, or guests added and removed elsewhere: the rows follow.
        connect(notices, &TGuestNotifier::guestListChanged, this, &TQuickEntryWindow::GuestListChanged);
        connect(notices, &TGuestNotifier::guestListClearing, this, &TQuickEntryWindow::GuestListClearing);
    }
    // Comes last, since it needs the definitions, the field catalogue and the model, and it fills
    // in the guests as well.
    CreateColumns();
}

void TQuickEntryWindow::guestGoing(TOV_Guest* guest)
{
    // A column event may be running for this guest; its commands test for null before they use the
    // data.
    if (FCurrentGuestData && guest->GuestData() == FCurrentGuestData)
        FCurrentGuestData = nullptr;
    const bool building = FBuilding;
    // Taking out the current row makes the view choose another one, which cellSelected would pass
    // on to the guest list as if the user had chosen it. The former value is put back instead of
    // false, because this can run inside another guarded step.
    FBuilding = true;
    FModel->RemoveGuest(guest);
    FBuilding = building;
}

void TQuickEntryWindow::guestChanged(TOV_Guest* guest) { FModel->GuestChanged(guest); }

QList<TOV_Guest*> TQuickEntryWindow::eventGuests() const
{
    QList<TOV_Guest*> guests;
    if (TEventDataset* ev = eventData()) {
        guests.reserve(ev->GuestList()->count());
        for (int i = 0; i < ev->GuestList()->count(); ++i)
            guests << ev->GuestList()->GuestAt(i);
    }
    return guests;
}

void TQuickEntryWindow::GuestListChanged()
{
    // The window's own new guest from the entry row brings this notice too. It would be inserted
    // above the entry row here and push the cursor down with it; EntryRowTakes, called right
    // afterwards, keeps the cursor on the guest's row instead.
    if (FInGuestListModify)
        return;
    const bool building = FBuilding;
    FBuilding = true;
    // Guests that were only added join at the end and the sort stays. When a shown guest is no
    // longer in the event the grid is filled anew, which also drops the sort.
    if (!FModel->AddMissing(eventGuests()))
        FillGuestGrid();
    FBuilding = building;
}

void TQuickEntryWindow::GuestListClearing()
{
    const bool building = FBuilding;
    FBuilding = true;
    // The rows are emptied while the list is being cleared, so the grid shows no guest that is
    // about to go; the entry row remains.
    FModel->SetGuests({});
    FBuilding = building;
}

TQuickEntryWindow::~TQuickEntryWindow()
{
    // An editor still open goes with the grid uncommitted: the columns it
    // would write through are gone before the grid is.
    StringGrid1->itemDelegate()->blockSignals(true);
}

TEventDataset* TQuickEntryWindow::eventData() const { return FState ? FState->EventData() : nullptr; }

void TQuickEntryWindow::createActions()
{
    for (const char* name :
         {"GUESTINVITED_UPDATE", "BUILD_NAME", "ROLE_UPDATE", "IMAGESEL_UPDATE", "ESCORT_UPDATE", "ESCORTLINK_UPDATE"})
        FCommands.Add({QLatin1String(name)});
    // Works on the guest and field that runColumnEvent sets for the time of the trigger. Called at
    // another time it finds neither and does nothing.
    FCommands.Add({QStringLiteral("DEFAULTING"), [this] {
                       if (!FCurrentEventField.isEmpty() && FCurrentGuestData)
                           if (IDefaulter* d = DefaulterService())
                               d->DefaultGuestData(FCurrentGuestData.get(), FCurrentEventField);
                   }});
    FCommands.Add({QStringLiteral("CHECKUNIQUE"), [this] {
                       TEventDataset* ev = eventData();
                       if (FCurrentEventField.isEmpty() || !FCurrentGuestData || !ev)
                           return;
                       // Compares the value just stored with the same field of the other guests,
                       // in any letter case, and beeps once at the first match. The value is kept;
                       // the beep is no more than a hint. The guest itself is left out by its
                       // data.
                       const QString mine = FCurrentGuestData->GetField(FCurrentEventField);
                       for (int i = 0; i < ev->GuestList()->count(); ++i) {
                           TOV_Guest* g = ev->GuestList()->GuestAt(i);
                           if (g->GuestData() != FCurrentGuestData &&
                               g->GetFieldValue(FCurrentEventField).compare(mine, Qt::CaseInsensitive) == 0) {
                               QApplication::beep();
                               return;
                           }
                       }
                   }});
    FCommands.Add({QStringLiteral("SELECTCOLUMNS"), [this] {
                       QString fields = FColumnFields.toString();
                       // Any answer but 1 leaves the columns as they were. Otherwise the catalogue
                       // is emptied first, so that it takes its fields and their order from the
                       // dialog.
                       if (ShowFieldSelection(FState, fields) != 1)
                           return;
                       FColumnFields.ClearFields();
                       FColumnFields.AddFields(fields);
                       CreateColumns();
                       SaveColumnFields();
                   }});
}

QAction* TQuickEntryWindow::FindAction(const QString& name) const { return FCommands.Find(name); }

void TQuickEntryWindow::buildHeaderMenu()
{
    PopupMenu2->clear();
    // The loop works on its own list, since it takes actions out of FCommands as it goes. The menu
    // is rebuilt when the language changes, and without this step each rebuild would add the
    // column commands a second time.
    const QList<QAction*> commands = FCommands.Actions();
    for (QAction* a : commands)
        if (a->objectName().startsWith(QLatin1String("QE_COLUMN_"))) {
            FCommands.Remove(a);
            a->deleteLater();
        }
    const QString menuFields = ConfigFile()
        ? ConfigFile()->ReadString(QString::fromLatin1(kGridSection), QStringLiteral("MenuFields"),
                                   QString::fromLatin1(kDefaultMenuFields))
        : QString::fromLatin1(kDefaultMenuFields);
    for (const QString& f : menuFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString fid = f.trimmed();
        QAction* a = FCommands.Add({QStringLiteral("QE_COLUMN_") + fid,
                                    [this, fid](QAction* column) {
                                        // The field is looked up when the command runs and not
                                        // when the menu is built, because the catalogue is cleared
                                        // and refilled by the column dialog and by moving a
                                        // column, which would leave a stored pointer behind.
                                        TFieldItem* item = FColumnFields.GetByName(fid);
                                        if (!item)
                                            return;
                                        item->SetVisible(column->isChecked());
                                        SaveColumnFields();
                                        CreateColumns();
                                    },
                                    {},
                                    true});
        // Some field captions hold a backslash followed by n as plain text for a line break. A
        // menu entry gets a space there, while CreateColumns puts a real line break into the
        // header.
        a->setText(DataText(fid).replace(QLatin1String("\\n"), QLatin1String(" ")));
        PopupMenu2->addAction(a);
    }
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(FindAction(QStringLiteral("SELECTCOLUMNS")));
}

void TQuickEntryWindow::SaveColumnFields()
{
    // Without a settings file the columns still change, but only for this window's life.
    if (UserSettingsFile())
        UserSettingsFile()->WriteString(QString::fromLatin1(kGridSection), QStringLiteral("ColumnFields"),
                                        FColumnFields.toString());
}

TOVGridColumn* TQuickEntryWindow::ColumnOf(int col) const
{
    // Grid columns count from 1 because of the marker, so column 1 is FGridColumns[0]. The marker
    // and the blank column of a grid without fields give nullptr, which callers have to expect.
    return col >= 1 && col <= FGridColumns.size() ? FGridColumns[col - 1] : nullptr;
}

TOV_Guest* TQuickEntryWindow::GuestAt(int row) const { return FModel->GuestAt(row); }

void TQuickEntryWindow::CreateColumns()
{
    // Clearing the current cell, moving sections and setting widths all fire the handlers of the
    // header and the grid. Unguarded, columnMoved and columnResized would take these for the
    // user's doing and save them.
    FBuilding = true;
    StringGrid1->setCurrentCell(-1, -1);
    Guestcolumnlist.clear();
    FGridColumns.clear();
    for (int i = 0; i < FColumnFields.Count(); ++i)
        if (FColumnFields.ItemAt(i)->Visible())
            Guestcolumnlist << FColumnFields.ItemAt(i)->FieldID();
    // Columns keep their logical order: undo moves the header still shows.
    QHeaderView* header = StringGrid1->horizontalHeader();
    // Each round puts section i at place i and leaves the ones before it alone. With the sections
    // shown as 0, 2, 3, 1, moving section 1 from place 3 to place 1 gives 0, 1, 2, 3. This lets
    // columnMoved treat a place in the header as a column number.
    for (int i = 0; i < header->count(); ++i)
        if (header->visualIndex(i) != i)
            header->moveSection(header->visualIndex(i), i);
    QStringList titles;
    for (const QString& fid : Guestcolumnlist) {
        // These pointers belong to FGridColDefs and last until its template is read again.
        FGridColumns << FGridColDefs.FindColumnByName(fid);
        titles << DataText(fid).replace(QLatin1String("\\n"), QLatin1String("\n"));
    }
    FModel->SetColumns(Guestcolumnlist, titles);
    StringGrid1->setColumnWidth(0, 40);
    for (int i = 0; i < Guestcolumnlist.size(); ++i) {
        TOVGridColumn* c = FGridColumns[i];
        // The user's width from the catalogue applies to all kinds but numbers, which keep the
        // width of their definition. A width of 0 or less shows as 100.
        if (c->ftype != gcNumeric)
            c->fwidth = FColumnFields.GetByName(Guestcolumnlist[i])->Width();
        StringGrid1->setColumnWidth(i + 1, c->fwidth > 0 ? c->fwidth : 100);
    }
    // Released before the fill, which sets and restores the flag by itself.
    FBuilding = false;
    FillGuestGrid();
}

void TQuickEntryWindow::FillGuestGrid()
{
    const bool building = FBuilding;
    FBuilding = true;
    // Puts the guests back in the order of the event, so no column counts as sorted any more and
    // the next click on a header starts with ascending.
    FModel->SetGuests(eventGuests());
    for (TOVGridColumn* c : FGridColumns)
        c->fSortOrder = 0;
    FBuilding = building;
}

void TQuickEntryWindow::UpdateGuest(TOV_Guest* guest) { FModel->GuestChanged(guest); }

void TQuickEntryWindow::SelectRowByGuest(TOV_Guest* guest)
{
    // When the choice came from the grid, the guest list reports it back here; FSelectFromGrid
    // cuts that circle. A guest without a row leaves the cursor alone.
    const int row = guest && !FSelectFromGrid ? FModel->RowOf(guest) : -1;
    if (row < 0)
        return;
    FSelectFromGrid = true;
    // Keeps the column the cursor was in. With no current cell the column is -1, and the first
    // field is taken, since the marker cannot be current.
    StringGrid1->setCurrentCell(row, std::max(1, StringGrid1->currentColumn()));
    FSelectFromGrid = false;
}

void TQuickEntryWindow::cellSelected(int row)
{
    if (FBuilding || FSelectFromGrid)
        return;
    TOV_Guest* g = GuestAt(row);
    TGuestTreeWindow* list = FWindows ? FWindows->GuestListWindow(false) : nullptr;
    // The entry row has no guest to select, and a hidden list is left as it is.
    if (!g || !list || !list->isVisible())
        return;
    // Selecting in the list may come back through SelectRowByGuest; the flag makes that call
    // return at once.
    FSelectFromGrid = true;
    list->GuestTreeviewFrame()->SelectGuest(g, false, true);
    FSelectFromGrid = false;
}

QString TQuickEntryWindow::EditText(int col, int row)
{
    TOVGridColumn* c = ColumnOf(col);
    const QString stored = StringGrid1->Cell(col, row);
    FSuggestionList.clear();
    // Collects the different values the other rows have in this column, leaving out empty ones and
    // those that differ only in letter case. The edited row is skipped, so a cell does not suggest
    // its own old text. With many guests this is the costly part of opening an editor.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString t = StringGrid1->Cell(col, r);
        if (r == row || t.isEmpty())
            continue;
        const bool have = std::any_of(FSuggestionList.begin(), FSuggestionList.end(),
                                      [&t](const QString& s) { return s.compare(t, Qt::CaseInsensitive) == 0; });
        if (!have)
            FSuggestionList << t;
    }
    FSuggestionList.sort(Qt::CaseInsensitive);
    // A choice cell is edited by its display text; all other kinds get the stored text.
    return c && c->ftype == gcCombo ? c->DisplayOf(stored) : stored;
}

QString TQuickEntryWindow::Completion(const QString& typed) const
{
    if (typed.isEmpty())
        return {};
    QString match;
    int count = 0;
    for (const QString& s : FSuggestionList)
        if (s.startsWith(typed, Qt::CaseInsensitive)) {
            match = s;
            ++count;
        }
    // Completes only when a single value is left. With "Smith" and "Smythe", "Sm" gives nothing
    // and "Smi" gives "th". A value typed out in full leaves an empty rest, which also means no
    // completion.
    return count == 1 ? match.mid(typed.size()) : QString();
}

bool TQuickEntryWindow::eventFilter(QObject* o, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && e->type() == QEvent::KeyPress && edit->property("qeCompletion").toBool()) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const QString key = ke->text();
        // Without a selection selectionStart is -1, so the cursor's place is used instead.
        const int selStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int selLen = edit->selectedText().size();
        // Only a printable character typed at the end of the text is completed, where a selected
        // rest counts as the end. After "Smi" the editor holds "Smith" with "th" selected: 5 - 2
        // equals the start 3, so typing "t" makes the prefix "Smit" and selects "h". Typing in the
        // middle of a text, spaces and control keys take the normal way.
        if (key.size() == 1 && key[0] > QLatin1Char(' ') && edit->text().size() - selLen == selStart) {
            const QString prefix = edit->text().left(selStart) + key;
            const QString completion = Completion(prefix);
            if (!completion.isEmpty()) {
                edit->setText(prefix + completion);
                edit->setSelection(prefix.size(), completion.size());
                // The typed character is already part of the new text, so the editor must not get
                // the key as well.
                return true;
            }
        }
    }
    return TDockableForm::eventFilter(o, e);
}

void TQuickEntryWindow::runColumnEvent(TOVGridColumn* column, TOV_Guest* guest)
{
    // A column without an event, or with one that no command here is named after, does nothing.
    QAction* action = column->fEvent.isEmpty() ? nullptr : FindAction(column->fEvent);
    if (!action)
        return;
    // The commands take no arguments and read the guest and field from these two members. They are
    // set just around the trigger, so a command must do its work before it returns.
    FCurrentGuestData = guest->GuestData();
    FCurrentEventField = column->fid;
    action->trigger();
    FCurrentGuestData = nullptr;
    FCurrentEventField.clear();
}

bool TQuickEntryWindow::NumberFits(const TOVGridColumn& column, const QString& text)
{
    // Empty text fits any number column, so a value can be deleted.
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<double> v = NumberOf(text);
    const auto [least, most] = RangeOf(column);
    // Both ends of the range are allowed. Without decimals "3.0" still passes, as its value is
    // whole, and "3.5" does not.
    return v && *v >= least && *v <= most && (column.fDecimals || *v == std::trunc(*v));
}

QString TQuickEntryWindow::RangeHint(const TOVGridColumn& column)
{
    const auto [least, most] = RangeOf(column);
    // The limits are shown as whole numbers, grouped as the default locale does it.
    return LocalizedTextFmt(QStringLiteral("UI_HINTS"), QStringLiteral("NUMBER_OUT_OF_RANGE"),
                            QStringLiteral("Only numbers from %s to %s are allowed here."),
                            {QLocale().toString(qint64(least)), QLocale().toString(qint64(most))});
}

// False means that a number was refused and the caller should show the hint. All other outcomes
// give true, also those where nothing was stored, such as a cell outside the columns or no open
// event.
bool TQuickEntryWindow::SetEditText(int col, int row, const QString& text)
{
    TOVGridColumn* c = ColumnOf(col);
    TEventDataset* ev = eventData();
    if (!c || !ev || row < 0 || row > FModel->EntryRow())
        return true;
    // A number the column does not take is refused; one stored before (an
    // import) stays as it is when its cell is left unchanged.
    if (c->ftype == gcNumeric && !NumberFits(*c, text))
        return text == FModel->Cell(col, row);
    // An empty or unknown display text gives an empty code, so clearing a choice clears the field.
    const QString value = c->ftype == gcCombo ? c->CodeOf(text) : text;
    // The guest lists follow the guest's change notices; a list that shows
    // the guest under the wrong group is put right here too.
    TGuestTreeWindow* list = FWindows ? FWindows->GuestListWindow(false) : nullptr;
    if (TOV_Guest* g = GuestAt(row)) {
        // Read before the field is set, so the event counts as modified only when the value
        // differs. Leaving a cell unchanged still runs the steps below.
        const QString old = g->GetRawFieldValue(c->fid);
        g->GuestData()->SetField(c->fid, value);
        if (old != value)
            MarkEventModified(OpenEvent());
        // The event runs after the value is stored, since its commands read the field from the
        // guest. The name follows last, so that it includes what the event changed.
        runColumnEvent(c, g);
        g->UpdateGuestName();
        FModel->GuestChanged(g);
        if (list)
            list->GuestTreeviewFrame()->UpdateGuest(g);
        return true;
    }
    // Passing through the entry row without typing leaves empty text and must not create a guest.
    if (value.isEmpty())
        return true;
    // The entry row: a new guest with this first value; the row becomes
    // the guest's and a new entry row follows it.
    FInGuestListModify = true;
    // The flag covers just this call, during which the list notice would otherwise reach
    // GuestListChanged.
    TOV_Guest* g = ev->AddNewGuest();
    FInGuestListModify = false;
    if (!g)
        return true;
    // The guest gets its row first, so that change notices raised by the steps below find one to
    // repaint.
    FModel->EntryRowTakes(g);
    g->GuestData()->SetField(c->fid, value);
    // The defaults are worked out with the typed value already in place.
    if (IDefaulter* d = DefaulterService())
        d->DefaultGuestData(g->GuestData(), QStringLiteral("NEW_GUEST_QUICKENTRY"));
    g->UpdateGuestName();
    FModel->GuestChanged(g);
    if (list)
        list->GuestTreeviewFrame()->UpdateGuest(g);
    return true;
}

void TQuickEntryWindow::sortByColumn(int col)
{
    TOVGridColumn* c = ColumnOf(col);
    if (!c)
        return;
    // Clicks go from unsorted to ascending, descending and back to unsorted. The last step refills
    // the grid, because the rows keep no record of the order they had in the event.
    c->fSortOrder = c->fSortOrder == 0 ? 1 : (c->fSortOrder == 1 ? -1 : 0);
    if (c->fSortOrder == 0) {
        FillGuestGrid();
        return;
    }
    const int order = c->fSortOrder;
    if (c->ftype != gcNumeric) {
        // Texts by the locale; empty cells after the filled ones (before
        // them, descending).
        static const QCollator collator = [] {
            QCollator coll;
            coll.setCaseSensitivity(Qt::CaseSensitive);
            return coll;
        }();
        FModel->SortRows(
            [this, col](int a, int b) {
                const QString ta = FModel->Cell(col, a);
                const QString tb = FModel->Cell(col, b);
                if (ta == tb)
                    return 0;
                if (ta.isEmpty() || tb.isEmpty())
                    return ta.isEmpty() ? 1 : -1;
                const int r = collator.compare(ta, tb);
                // Texts the collator holds equal although they differ are ordered by their
                // characters, so zero is returned for identical texts only and equal values stand
                // together.
                return r != 0 ? r : (ta < tb ? -1 : 1);
            },
            order);
        return;
    }
    // Numbers by value, decimals too; empty cells last either way. A value
    // is read as it is stored (a decimal point, or a comma for it) and,
    // when that reads no number, as the grid shows it to a reader of the
    // program's language ("1.234,50" in German); what is no number counts
    // as 0. Each cell is read once, not at every comparison.
    const QLocale shown = UserLocale();
    // Indexed by the row before the sort, which is what SortRows passes to the comparison. A slot
    // without a value means an empty cell; the entry row is not part of it.
    std::vector<std::optional<double>> values(static_cast<size_t>(FModel->EntryRow()));
    for (int row = 0; row < FModel->EntryRow(); ++row) {
        const QString text = FModel->Cell(col, row).trimmed();
        if (text.isEmpty())
            continue;
        std::optional<double> v = NumberOf(text);
        if (!v) {
            bool ok = false;
            const double read = shown.toDouble(text, &ok);
            // Text that cannot be read sorts among the zeros and not among the empty cells.
            v = ok && std::isfinite(read) ? read : 0.0;
        }
        values[static_cast<size_t>(row)] = v;
    }
    FModel->SortRows(
        [&values, order](int a, int b) {
            const std::optional<double>& va = values[static_cast<size_t>(a)];
            const std::optional<double>& vb = values[static_cast<size_t>(b)];
            // SortRows multiplies the result by the order, and multiplying by it here as well
            // cancels that. For a filled a and an empty b, descending returns 1, times -1 is -1,
            // so a still comes first.
            if (va.has_value() != vb.has_value())
                return va ? -order : order;
            if (!va || *va == *vb)
                return 0;
            return *va < *vb ? -1 : 1;
        },
        order);
}

void TQuickEntryWindow::columnMoved(int from, int to)
{
    // Moves made by CreateColumns are muted, and moves of or onto the marker column change nothing
    // in the catalogue.
    if (FBuilding || from < 1 || to < 1 || from > Guestcolumnlist.size() || to > Guestcolumnlist.size())
        return;
    // The catalogue entry of the moved field goes to the place of the one it
    // was dropped on.
    QStringList entries = FColumnFields.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The catalogue also holds hidden fields, so a column number is no index into it. With
    // SURNAME, a hidden TITLE and CITY, CITY is column 2, or 1 counted from 0, but entry 2. Both
    // ends of the move are therefore looked up by field ID.
    auto indexOf = [&entries](const QString& fid) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].section(QLatin1Char(':'), 0, 0).compare(fid, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int src = indexOf(Guestcolumnlist[from - 1]);
    const int dst = indexOf(Guestcolumnlist[to - 1]);
    if (src < 0 || dst < 0)
        return;
    // Moving entry 0 to place 2 turns A, B, C, D into B, C, A, D, the same order the header shows
    // after the drop.
    entries.move(src, dst);
    FColumnFields.ClearFields();
    FColumnFields.AddFields(entries.join(QLatin1Char(',')));
    SaveColumnFields();
    // The header is still inside its own move signal here, and CreateColumns moves sections
    // itself, so the rebuild waits for the event loop.
    QTimer::singleShot(0, this, [this] { CreateColumns(); });
}

void TQuickEntryWindow::columnResized(int col, int width)
{
    if (FBuilding || col < 1 || col > Guestcolumnlist.size())
        return;
    TOVGridColumn* c = ColumnOf(col);
    if (c && c->ftype == gcNumeric) {
        // Numeric columns keep their template width.
        if (width != c->fwidth) {
            // Setting the width back fires this handler again; the flag makes that inner call
            // return at once.
            FBuilding = true;
            StringGrid1->setColumnWidth(col, c->fwidth);
            FBuilding = false;
        }
        return;
    }
    // The catalogue keeps the width for the settings file and the next CreateColumns, the
    // definition for the columns as they are now. The signal comes for each step of a drag, so
    // each step is saved.
    if (TFieldItem* item = FColumnFields.GetByName(Guestcolumnlist[col - 1]))
        item->SetWidth(width);
    if (c)
        c->fwidth = width;
    SaveColumnFields();
}

void TQuickEntryWindow::UpdateFormUIL()
{
    setWindowTitle(LocalizedText(QStringLiteral("FORM_CAPTIONS"), FCaptionID, FCaptionID));
    StringGrid1->setCurrentCell(-1, -1);
    // The pointers must go before the template is read, which destroys the definitions they point
    // to. Reading it again is needed because the option texts were translated when it was first
    // read.
    FGridColumns.clear();
    FGridColDefs.CreateFromTemplate(QStringLiteral("GUESTGRID"));
    for (QAction* a : FCommands.Actions())
        a->setText(LocalizedText(QStringLiteral("ACTION_CAPTIONS"), a->objectName(), a->objectName()));
    // Comes after the loop above: it makes the column commands anew and gives them their field
    // captions in the new language, where the loop had looked them up as action captions.
    buildHeaderMenu();
    CreateColumns();
}
