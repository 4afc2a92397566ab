// The tree frame's columns: which fields it shows, in what order and width,
// read from and written to the user's settings, and the commands that
// choose and sort them.

#include "guestui/basetreeframe.h"
#include "guestui/basetreeframe_p.h"

#include "guestui/fieldselection.h"

#include "controls/ovtrees.h"
#include "event/fields.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/settingsfiles.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace {

// Rewrites a configuration with `id` moved to position `to`.
void MoveConfiguredField(TFieldItems& fields, const QString& id, int to)
{
    // The list is taken apart into text specs and types, reordered and filled again, so field
    // pointers obtained before the call have to be looked up anew afterwards.
    QStringList specs;
    QList<TOVDatatype> types;
    int from = -1;
    for (int i = 0; i < fields.Count(); ++i) {
        specs << fields.ItemAt(i)->toString();
        types << fields.ItemAt(i)->Datatype();
        if (fields.ItemAt(i)->FieldID().compare(id, Qt::CaseInsensitive) == 0)
            from = i;
    }
    // An unknown id or a move onto itself leaves the list untouched. Past this check there is at
    // least one field, so the upper bound of the clamp below is not negative.
    if (from < 0 || from == to)
        return;
    to = std::clamp(to, 0, static_cast<int>(specs.size()) - 1);
    // Specs and types move alike so that equal indexes still belong together. Moving 0 to 2 in A,
    // B, C, D gives B, C, A, D.
    specs.move(from, to);
    types.move(from, to);
    fields.ClearFields();
    for (int i = 0; i < specs.size(); ++i)
        if (TFieldItem* item = fields.addField(specs[i]))
            item->SetDatatype(types[i]);
}

} // namespace

// ---- Columns ---------------------------------------------------------------------------------

TFieldItem* TBaseTreeviewFrame::ColumnField(int column) const
{
    // Column numbers index FColumnlist, which holds just the visible fields in header order, and
    // not FColumnFields, which also contains the hidden ones.
    if (column < 0 || column >= FColumnlist.size())
        return nullptr;
    return FColumnFields->GetByName(FColumnlist[column]);
}

bool TBaseTreeviewFrame::IsColumnVisible(const QString& fieldname) const
{
    TFieldItem* f = FColumnFields->GetByName(fieldname);
    return f && f->Visible();
}

void TBaseTreeviewFrame::SetColumnVisible(const QString& fieldname, bool visible)
{
    // The key column cannot be hidden: a request to hide it is turned into one to show it.
    if (!FKeyColumn.isEmpty() && fieldname.compare(FKeyColumn, Qt::CaseInsensitive) == 0)
        visible = true;
    if (TFieldItem* f = FColumnFields->GetByName(fieldname)) {
        f->SetVisible(visible);
        // The field and the settings change here, but not the header; the caller has to run
        // CreateColumns, as the column actions do.
        WriteColumnConfig();
    }
}

void TBaseTreeviewFrame::ReadColumnConfig()
{
    if (!FColumnChoiceKey.isEmpty())
        ReadColumnConfigFrom(FColumnChoiceKey, FDefaultColumns);
}

void TBaseTreeviewFrame::WriteColumnConfig() { WriteColumnConfigTo(); }

void TBaseTreeviewFrame::LoadColumnSettings()
{
    ReadColumnConfig();
    if (FKeyColumn.isEmpty())
        return;
    FColumnFields->addField(FKeyColumn + QStringLiteral(":1"));
    // The key column first: the list rebuilt with it in front.
    QStringList specs;
    QList<TOVDatatype> types;
    for (int i = 0; i < FColumnFields->Count(); ++i) {
        TFieldItem* f = FColumnFields->ItemAt(i);
        const bool key = f->FieldID().compare(FKeyColumn, Qt::CaseInsensitive) == 0;
        // The key field goes to the front and the others are appended in their old order: A, K, B
        // with key K grows as A, then K A, then K A B. The types use the same positions.
        specs.insert(key ? 0 : specs.size(), f->toString());
        types.insert(key ? 0 : types.size(), f->Datatype());
    }
    FColumnFields->ClearFields();
    for (int i = 0; i < specs.size(); ++i)
        if (TFieldItem* f = FColumnFields->addField(specs[i]))
            f->SetDatatype(types[i]);
}

void TBaseTreeviewFrame::ReadColumnConfigFrom(const QString& choiceKey, const QString& defaultFields)
{
    const QString section = FIniSectionPrefix + QStringLiteral(" Config");
    TUTF8IniFile* user = UserSettingsFile();
    TUTF8ConfigFile* config = ConfigFile();
    // The user's own entry wins, then the program configuration, then defaultFields. The last
    // check also replaces a configuration entry that holds nothing but blanks.
    QString spec = user ? user->ReadString(section, QStringLiteral("ColumnFields"), QString()) : QString();
    if (spec.trimmed().isEmpty())
        spec = config ? config->ReadString(section, QStringLiteral("ColumnFields"), defaultFields) : defaultFields;
    if (spec.trimmed().isEmpty())
        spec = defaultFields;
    // The old list object is destroyed here, so no pointer to it may be kept across this call.
    FColumnFields = std::make_unique<TFieldItems>();
    if (config)
        FColumnFields->AddFields(config->ReadString(QStringLiteral("Value Sets"), choiceKey, QString()));
    FColumnFields->AddFields(spec);
    for (int i = 0; i < FColumnFields->Count(); ++i) {
        TFieldItem* f = FColumnFields->ItemAt(i);
        // Just the fields still without a type take the guest field's type; a type that is already
        // set stays.
        if (f->Datatype() == ovUndefined)
            f->SetDatatype(GuestFieldType(QStringLiteral("GUESTDATA"), f->FieldID()));
    }
    // Without a user settings file the sort members keep their current values.
    if (user) {
        FSortColumn = user->ReadInteger(section, QStringLiteral("SortColumn"), 0);
        // The value 1 stands for descending and any other number for ascending, matching what
        // WriteColumnConfigTo stores.
        FSortOrder = user->ReadInteger(section, QStringLiteral("SortDirection"), 0) == 1 ? Qt::DescendingOrder
                                                                                         : Qt::AscendingOrder;
        FAutoSort = user->ReadBool(section, QStringLiteral("AutoSort"), true);
    }
}

void TBaseTreeviewFrame::WriteColumnConfigTo()
{
    TUTF8IniFile* user = UserSettingsFile();
    // Without a prefix the section would be named " Config", which is tied to no particular list,
    // so nothing is written.
    if (FIniSectionPrefix.isEmpty() || !user)
        return;
    const QString section = FIniSectionPrefix + QStringLiteral(" Config");
    user->WriteString(section, QStringLiteral("ColumnFields"), FColumnFields->toString());
    user->WriteString(section, QStringLiteral("SortColumn"), QString::number(FSortColumn));
    user->WriteString(section, QStringLiteral("SortDirection"),
                      QString::number(FSortOrder == Qt::DescendingOrder ? 1 : 0));
    user->WriteString(section, QStringLiteral("AutoSort"), FAutoSort ? QStringLiteral("1") : QStringLiteral("0"));
}

void TBaseTreeviewFrame::SelectColumns()
{
    QString fields = FColumnFields->toString();
    // The dialog gets a text copy of the fields, so a result other than 1 leaves the columns and
    // settings as they were.
    if (ShowFieldSelection(State(), fields) != 1)
        return;
    // The fields keep their types; new ones take the guest field's.
    QHash<QString, TOVDatatype> types;
    // The types have to be collected before ClearFields. Upper-case keys make the later lookup
    // ignore case.
    for (int i = 0; i < FColumnFields->Count(); ++i)
        types.insert(FColumnFields->ItemAt(i)->FieldID().toUpper(), FColumnFields->ItemAt(i)->Datatype());
    FColumnFields->ClearFields();
    FColumnFields->AddFields(fields);
    for (int i = 0; i < FColumnFields->Count(); ++i) {
        TFieldItem* f = FColumnFields->ItemAt(i);
        const TOVDatatype t = types.value(f->FieldID().toUpper(), ovUndefined);
        f->SetDatatype(t != ovUndefined ? t : GuestFieldType(QStringLiteral("GUESTDATA"), f->FieldID()));
    }
    CreateColumns();
    WriteColumnConfig();
}

void TBaseTreeviewFrame::CreateColumnActions()
{
    // Eight slots are made once, and relabelColumnActions ties each to the field at its index
    // whenever the header menu opens. Fields after the eighth get no entry of their own.
    for (int i = 0; i < 8; ++i) {
        const QString field = QStringLiteral("field") + QString::number(i);
        QAction* a = FCommands.Add(
            {FColumnActionPrefix + QStringLiteral("_") + field,
             [this](QAction* column) {
                 // The field name is read from the property at the time of the click, because the
                 // slot may have been given another field since it was created.
                 SetColumnVisible(column->property("ovFieldName").toString(), column->isChecked());
                 CreateColumns();
             },
             [this](QAction* column) {
                 const QString name = column->property("ovFieldName").toString();
                 TFieldItem* f = FColumnFields->GetByName(name);
                 // A slot whose name matches no field, such as the placeholder "field3", is
                 // switched off.
                 if (!f) {
                     column->setEnabled(false);
                     column->setChecked(false);
                     return;
                 }
                 column->setChecked(f->Visible());
                 column->setEnabled(f->Enabled() && name.compare(QLatin1String("NAME"), Qt::CaseInsensitive) != 0 &&
                                    name.compare(QLatin1String("NAME2"), Qt::CaseInsensitive) != 0);
             },
             true});
        TranslateFrameAction(a);
        // From here on TranslateFrameAction skips this action, so a change of language does not
        // replace the column title with an action caption.
        a->setProperty("ovColumnAction", true);
        a->setProperty("ovFieldName", field);
        a->setText(field);
        a->setVisible(false);
        PopupMenu2->addAction(a);
    }
    // The column chooser below the columns.
    PopupMenu2->addSeparator();
    if (QAction* select = Action(QStringLiteral("SELECTCOLUMNS")))
        PopupMenu2->addAction(select);
}

void TBaseTreeviewFrame::relabelColumnActions()
{
    // With five fields, slots 0 to 4 are shown and 5 to 7 are hidden, so entries left over from a
    // longer list disappear.
    const int n = std::min(8, FColumnFields->Count());
    for (int i = 0; i < 8; ++i) {
        QAction* a = Action(FColumnActionPrefix + QStringLiteral("_field") + QString::number(i));
        if (!a)
            continue;
        if (i >= n) {
            a->setVisible(false);
            continue;
        }
        const QString id = FColumnFields->ItemAt(i)->FieldID();
        a->setProperty("ovFieldName", id);
        a->setText(LocalizedTextCRLF(QStringLiteral("DATA_TEXT"), id, id));
        a->setVisible(true);
        a->setChecked(IsColumnVisible(id));
    }
}

void TBaseTreeviewFrame::BuildHeaderColumns(int firstMinWidth)
{
    // While this is set, columnResized and columnMoved ignore the header's signals; otherwise the
    // rebuild would be stored as if the user had resized or moved columns.
    FRebuildingHeader = true;
    FColumnlist.clear();
    QStringList titles;
    QList<int> aligns;
    QList<int> widths;
    for (int i = 0; i < FColumnFields->Count(); ++i) {
        TFieldItem* f = FColumnFields->ItemAt(i);
        if (!f->Visible())
            continue;
        FColumnlist << f->FieldID();
        titles << LocalizedText(QStringLiteral("DATA_TEXT"), f->FieldID(), f->FieldID());
        int align = Qt::AlignLeft | Qt::AlignVCenter;
        if (f->Datatype() == ovBoolean)
            align = Qt::AlignCenter;
        else if (f->Datatype() == ovInteger)
            align = Qt::AlignRight | Qt::AlignVCenter;
        aligns << align;
        // A width of 0 or less counts as not set and becomes 100. The first column is also raised
        // to the minimum: 80 with firstMinWidth 150 gives 150.
        int w = f->Width() > 0 ? f->Width() : 100;
        if (FColumnlist.size() == 1)
            w = std::max(w, firstMinWidth);
        widths << w;
    }
    // The header's own order is reset: the configuration holds the order.
    QHeaderView* h = FTree->header();
    for (int v = 0; v < h->count(); ++v)
        if (h->logicalIndex(v) != v) {
            // Each move puts section v in its place, and setting v to -1 restarts the check at 0.
            // The order 2, 0, 1 becomes 0, 2, 1 and then 0, 1, 2, where the loop ends.
            h->moveSection(h->visualIndex(v), v);
            v = -1;
        }
    FModel->SetColumnTitles(titles, aligns);
    for (int i = 0; i < widths.size(); ++i)
        FTree->setColumnWidth(i, widths[i]);
    // A stored sort column beyond the shown ones, say 5 with four columns, shows no indicator, but
    // FSortColumn keeps its value.
    h->setSortIndicator(FSortColumn < FColumnlist.size() ? FSortColumn : -1, FSortOrder);
    FRebuildingHeader = false;
}

void TBaseTreeviewFrame::columnResized(int logicalIndex, int, int newSize)
{
    if (FRebuildingHeader)
        return;
    if (TFieldItem* f = ColumnField(logicalIndex)) {
        f->SetWidth(newSize);
        WriteColumnConfig();
    }
}

void TBaseTreeviewFrame::columnMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex)
{
    if (FRebuildingHeader)
        return;
    QHeaderView* h = FTree->header();
    if (oldVisualIndex == 0 || newVisualIndex == 0) {
        // The first column stays first.
        FRebuildingHeader = true;
        // The header has already moved the section, so the move is reversed: after 0 to 2, the
        // section at 2 goes back to 0. The flag keeps the signal of this second move from coming
        // back in here.
        h->moveSection(newVisualIndex, oldVisualIndex);
        FRebuildingHeader = false;
        return;
    }
    TFieldItem* moved = ColumnField(logicalIndex);
    // Visual positions count visible fields, so the target is translated to its place in the full
    // list. With A, hidden B, C, D, dragging D onto position 1 finds C at index 2 and gives A, B,
    // D, C.
    TFieldItem* target = FColumnFields->VisibleItemAt(newVisualIndex);
    if (!moved || !target)
        return;
    int to = 0;
    for (int i = 0; i < FColumnFields->Count(); ++i)
        if (FColumnFields->ItemAt(i) == target)
            to = i;
    MoveConfiguredField(*FColumnFields, moved->FieldID(), to);
    WriteColumnConfig();
    // The rebuild waits for the event loop because the header is still inside its own move when it
    // sends this signal.
    QTimer::singleShot(0, this, [this] { CreateColumns(); });
}

void TBaseTreeviewFrame::HeaderClick(int column)
{
    // Clicks on one column cycle through ascending, descending and unsorted: three clicks on
    // column 2 give 2 ascending, 2 descending and -1 ascending.
    if (column == FSortColumn && FSortOrder == Qt::DescendingOrder) {
        FSortColumn = -1;
        FSortOrder = Qt::AscendingOrder;
    } else if (column != FSortColumn) {
        FSortColumn = column;
        FSortOrder = Qt::AscendingOrder;
    } else {
        FSortOrder = Qt::DescendingOrder;
    }
    FTree->header()->setSortIndicator(FSortColumn, FSortOrder);
    SortTree();
    WriteColumnConfig();
}

void TBaseTreeviewFrame::SortTree()
{
    FModel->SortNodes(FSortColumn < FColumnlist.size() ? FSortColumn : -1, FSortOrder);
    // Row hiding is kept by the view, so it is applied again from each node's flag once sorting
    // has settled the rows.
    for (TTreeNode* n : FModel->AllNodes())
        FTree->setRowHidden(n->row, FModel->IndexOf(n->parent), n->hidden);
}
