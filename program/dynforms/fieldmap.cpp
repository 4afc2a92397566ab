/*
 * Shows two lists side by side, database fields on the left and the form's target fields on the
 * right, and lets the user pair them by button or by drag and drop. Data sources are kept in a
 * process-wide list and addressed by a hexadecimal handle text, which is how a form's data can
 * name one. The widget keeps its pairs in FFieldMap, whose order matches the rows of the right
 * list; the setters rebuild both lists from it. The form field at the end reads source, table and
 * targets from the frame's local data, in that order, before it applies its own value.
 */
#include "dynforms/fieldmap.h"

#include "dynforms/dynframe.h"

#include "event/fields.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"

#include <QAction>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TDBDatasetInfo::~TDBDatasetInfo() = default;

// Leaving the list here means that a handle text still held in some form's data resolves to
// nullptr afterwards, not to a destroyed object.
TDBDatasourceInfo::~TDBDatasourceInfo() { UnregisterDBDatasource(this); }

namespace {

std::vector<std::pair<quint32, TDBDatasourceInfo*>>& sources()
{
    // Built on first use, so a source registered during static initialisation finds the list
    // ready. The pointers are not owned.
    static std::vector<std::pair<quint32, TDBDatasourceInfo*>> list;
    return list;
}

// Starts at 1 because 0 stands for "no source" in both directions of the handle text.
quint32 g_nextHandle = 1;

// The database field list: its drags carry the field's name.
class DBFieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override
    {
        auto* mime = new QMimeData;
        // With no items the data carries no field format, so the event filter of TFrameFieldMap
        // refuses the drag.
        if (!items.isEmpty())
            mime->setData(QString::fromLatin1(kDBFieldMimeType), items.first()->text(0).toUtf8());
        return mime;
    }
};

QString uiText(const char* key, const char* def)
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QString::fromLatin1(key), QString::fromUtf8(def));
}

} // namespace

quint32 RegisterDBDatasource(TDBDatasourceInfo* source)
{
    // Registering a source again returns the handle it already has, so handle texts given out
    // earlier stay valid.
    for (const auto& [h, s] : sources())
        if (s == source)
            return h;
    // Handles are never 0 and never reused.
    if (g_nextHandle == 0 || g_nextHandle == 0xFFFFFFFFu)
        g_nextHandle = 1;
    const quint32 handle = g_nextHandle++;
    sources().push_back({handle, source});
    return handle;
}

void UnregisterDBDatasource(TDBDatasourceInfo* source)
{
    auto& list = sources();
    list.erase(std::remove_if(list.begin(), list.end(), [source](const auto& e) { return e.second == source; }),
               list.end());
}

TDBDatasourceInfo* DBDatasourceByHandle(const QString& hexHandle)
{
    // The text is read as base 16: "0000001A" gives 26. Text that is no number, and "00000000",
    // both end in nullptr.
    bool ok = false;
    const quint32 handle = hexHandle.trimmed().toUInt(&ok, 16);
    if (!ok || handle == 0)
        return nullptr;
    for (const auto& [h, s] : sources())
        if (h == handle)
            return s;
    return nullptr;
}

QString DBDatasourceHandleText(TDBDatasourceInfo* source)
{
    // Padded to eight digits, then raised to upper case: handle 26 becomes "0000001a" and then
    // "0000001A". A source that is not registered gets the zero text, which DBDatasourceByHandle
    // turns back into nullptr.
    for (const auto& [h, s] : sources())
        if (s == source)
            return QStringLiteral("%1").arg(h, 8, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("00000000");
}

// ---- TFrameFieldMap -----------------------------------------------------------------------------

TFrameFieldMap::TFrameFieldMap(QWidget* parent) : QWidget(parent), FOVFields(std::make_unique<TFieldItems>())
{
    SourceTree = new DBFieldTree(this);
    SourceTree->setColumnCount(1);
    SourceTree->setHeaderLabels({uiText("DBFIELDMAP_DBFIELDS", "Database Fields")});
    SourceTree->setRootIsDecorated(false);
    SourceTree->setDragEnabled(true);
    SourceTree->setDragDropMode(QAbstractItemView::DragOnly);
    MapTree = new QTreeWidget(this);
    MapTree->setColumnCount(2);
    MapTree->setHeaderLabels(
        {uiText("DBFIELDMAP_OVFIELDS", "Orvanel Fields"), uiText("DBFIELDMAP_IMPFIELDS", "Import")});
    MapTree->setRootIsDecorated(false);
    MapTree->setAcceptDrops(true);
    MapTree->viewport()->setAcceptDrops(true);
    MapTree->setDragDropMode(QAbstractItemView::DropOnly);
    // Drag events of an item view arrive at its viewport, so the filter has to sit there and not
    // on the tree itself.
    MapTree->viewport()->installEventFilter(this);
    ASSIGN_FIELD = new QAction(
        LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("ASSIGN_FIELD"), QStringLiteral("&Assign")),
        this);
    RELEASE_FIELD = new QAction(
        LocalizedText(QStringLiteral("ACTION_CAPTIONS"), QStringLiteral("RELEASE_FIELD"), QStringLiteral("&Release")),
        this);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QAction* a : {ASSIGN_FIELD, RELEASE_FIELD}) {
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SourceTree, 2);
    layout->addLayout(buttons);
    layout->addWidget(MapTree, 3);
    // Without a current target row the index is -1, which AssignField rejects.
    connect(ASSIGN_FIELD, &QAction::triggered, this, [this] {
        if (QTreeWidgetItem* src = SourceTree->currentItem())
            AssignField(MapTree->indexOfTopLevelItem(MapTree->currentItem()), src->text(0));
    });
    connect(RELEASE_FIELD, &QAction::triggered, this,
            [this] { ReleaseField(MapTree->indexOfTopLevelItem(MapTree->currentItem())); });
    connect(SourceTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    connect(MapTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });
    UpdateActions();
}

// Defined here because destroying the unique_ptr needs TFieldItems as a complete type.
TFrameFieldMap::~TFrameFieldMap() = default;

void TFrameFieldMap::SetDatabaseName(const QString& handleText)
{
    // An unknown handle leaves FDBDatabase null; DatabaseName is then empty and SetTableName does
    // nothing.
    FDBName = handleText;
    FDBDatabase = DBDatasourceByHandle(handleText);
}

QString TFrameFieldMap::DatabaseName() const { return FDBDatabase ? FDBDatabase->Name() : QString(); }

void TFrameFieldMap::SetTableName(const QString& name)
{
    if (FDBDatabase)
        SetDataset(FDBDatabase->DatasetByName(name));
}

QString TFrameFieldMap::TableName() const { return FDBDataset ? FDBDataset->Name() : QString(); }

void TFrameFieldMap::SetDataset(TDBDatasetInfo* dataset)
{
    // FDBFields must be filled before SetFieldMapping, which ends in rebuildLists and draws the
    // left list from it. The dataset's own map serves as the starting mapping; a null dataset
    // empties both.
    FDBDataset = dataset;
    FDBFields = dataset ? dataset->FieldNames() : QStringList();
    SetFieldMapping(dataset ? dataset->FieldMap() : QString());
}

void TFrameFieldMap::SetOVFieldNames(const QString& specs)
{
    FOVFields->ClearFields();
    FOVFields->AddFields(specs);
    // Targets already chosen survive a change of the field list as long as their id is still in
    // it. With rows A=x and B=y and new ids B and C, the result is B=y and C without a target; A
    // and its target are dropped.
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < FOVFields->Count(); ++i) {
        const QString id = FOVFields->ItemAt(i)->FieldID();
        QString target;
        for (const auto& [source, t] : FFieldMap)
            if (source.compare(id, Qt::CaseInsensitive) == 0)
                target = t;
        rows.push_back({id, target});
    }
    FFieldMap = std::move(rows);
    rebuildLists();
}

QString TFrameFieldMap::OVFieldNames() const { return FOVFields->FieldNames(); }

QString TFrameFieldMap::DBFieldNames() const { return FDBFields.join(u','); }

void TFrameFieldMap::SetFieldMapping(const QString& mapping)
{
    // Kept as given, because rebuildLists colours the database fields from it.
    FLastMapping = mapping;
    const QStringList pairs = CommaTextToList(mapping);
    FFieldMap.clear();
    // The rows come from FOVFields, so the target fields must be set first: a pair whose id has no
    // row is not taken over. The first match wins and the split is at the first '='. With ids A
    // and C, "A=x,B=y,A=z" gives A=x and C without a target.
    for (int i = 0; i < FOVFields->Count(); ++i) {
        const QString id = FOVFields->ItemAt(i)->FieldID();
        QString target;
        for (const QString& p : pairs) {
            const qsizetype eq = p.indexOf(u'=');
            if (eq > 0 && p.left(eq).compare(id, Qt::CaseInsensitive) == 0) {
                target = p.mid(eq + 1);
                break;
            }
        }
        FFieldMap.push_back({id, target});
    }
    rebuildLists();
}

QString TFrameFieldMap::FieldMapping() const
{
    // Rows without a target are left out, so ids A and C with only A assigned to x give the single
    // pair A=x.
    QStringList pairs;
    for (const auto& [source, target] : FFieldMap)
        if (!target.isEmpty())
            pairs << source + u'=' + target;
    return ListToCommaText(pairs);
}

void TFrameFieldMap::rebuildLists()
{
    // Taken before clear(), which deletes the items. The selection is restored by position, not by
    // text.
    const int mapRow = MapTree->indexOfTopLevelItem(MapTree->currentItem());
    const int srcRow = SourceTree->indexOfTopLevelItem(SourceTree->currentItem());
    MapTree->clear();
    // Row i must show FFieldMap[i], since AssignField and ReleaseField use the row number as
    // index. The first column holds a display text, so the id has to be read from FFieldMap and
    // not from the item.
    for (const auto& [source, target] : FFieldMap)
        new QTreeWidgetItem(MapTree, {LocalizedText(QStringLiteral("DATA_TEXT"), source, source), target});
    // Database fields that the mapping last set feeds are blue.
    QStringList assigned;
    // Read from FLastMapping and not from FFieldMap, so AssignField and ReleaseField leave the
    // colours as they are.
    for (const QString& p : CommaTextToList(FLastMapping))
        if (const qsizetype eq = p.indexOf(u'='); eq > 0)
            assigned << p.mid(eq + 1);
    SourceTree->clear();
    for (const QString& f : FDBFields) {
        auto* it = new QTreeWidgetItem(SourceTree, {f});
        if (assigned.contains(f, Qt::CaseInsensitive))
            it->setForeground(0, QColor(Qt::blue));
    }
    if (mapRow >= 0 && mapRow < MapTree->topLevelItemCount())
        MapTree->setCurrentItem(MapTree->topLevelItem(mapRow));
    if (srcRow >= 0 && srcRow < SourceTree->topLevelItemCount())
        SourceTree->setCurrentItem(SourceTree->topLevelItem(srcRow));
    MapTree->resizeColumnToContents(0);
    // Needed even when neither selection could be restored, since no setCurrentItem has run then.
    UpdateActions();
}

void TFrameFieldMap::AssignField(int row, const QString& dbfield)
{
    if (row < 0 || row >= int(FFieldMap.size()) || dbfield.isEmpty())
        return;
    // The stored pair and the visible cell are changed together, without a rebuild, so the
    // selection in both lists stays. Nothing stops one database field from feeding several rows.
    FFieldMap[size_t(row)].second = dbfield;
    MapTree->topLevelItem(row)->setText(1, dbfield);
    UpdateActions();
    Changed();
}

void TFrameFieldMap::ReleaseField(int row)
{
    // Releasing a row that has no target returns early, so OnChange does not report a change that
    // did not happen.
    if (row < 0 || row >= int(FFieldMap.size()) || FFieldMap[size_t(row)].second.isEmpty())
        return;
    FFieldMap[size_t(row)].second.clear();
    MapTree->topLevelItem(row)->setText(1, QString());
    UpdateActions();
    Changed();
}

void TFrameFieldMap::UpdateActions()
{
    const int row = MapTree->indexOfTopLevelItem(MapTree->currentItem());
    ASSIGN_FIELD->setEnabled(SourceTree->currentItem() && row >= 0);
    // The row test comes first, because -1 cast to size_t would index far outside the vector.
    RELEASE_FIELD->setEnabled(row >= 0 && row < int(FFieldMap.size()) && !FFieldMap[size_t(row)].second.isEmpty());
}

void TFrameFieldMap::Changed()
{
    // Reached from AssignField and ReleaseField but not from the setters, so loading a mapping
    // does not report itself as an edit.
    if (OnChange)
        OnChange();
}

bool TFrameFieldMap::eventFilter(QObject* o, QEvent* e)
{
    if (o != MapTree->viewport())
        return QWidget::eventFilter(o, e);
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only database fields, only over a row.
        auto* de = static_cast<QDropEvent*>(e);
        // Enter and move events both derive from QDropEvent, so one cast serves both. The position
        // is in viewport coordinates, as itemAt expects.
        if (de->mimeData()->hasFormat(QString::fromLatin1(kDBFieldMimeType)) &&
            MapTree->itemAt(de->position().toPoint()))
            de->acceptProposedAction();
        else
            de->ignore();
        // Returning true keeps the event from the tree, whose own drop handling would otherwise
        // run as well.
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        QTreeWidgetItem* row = MapTree->itemAt(de->position().toPoint());
        // Data without this format yields an empty name, and the drop then assigns nothing.
        const QString field = QString::fromUtf8(de->mimeData()->data(QString::fromLatin1(kDBFieldMimeType)));
        if (row && !field.isEmpty()) {
            AssignField(MapTree->indexOfTopLevelItem(row), field);
            de->acceptProposedAction();
        }
        return true;
    }
    default: return QWidget::eventFilter(o, e);
    }
}

// ---- TFormField_FieldMap ------------------------------------------------------------------------

TFormField_FieldMap::TFormField_FieldMap(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width,
                                         int labelWidth, const QString& desc, const QStringList& attrs)
    : TFormField(owner, id, type, pos, width, labelWidth, desc, attrs),
      FDBDatabase(AttrValue(attrs, QStringLiteral("@database"))),
      FDBDataset(AttrValue(attrs, QStringLiteral("@dataset"))), FTargets(AttrValue(attrs, QStringLiteral("@targets")))
{
}

void TFormField_FieldMap::Instantiate()
{
    FControl = makeControl(new TFrameFieldMap(fOwner));
    // A field without a height of its own gets 240.
    placeMain(FControl, fheight > 0 ? fheight : 240);
    FControl->OnChange = [this] { DataChanged(); };
}

void TFormField_FieldMap::SetData(const QString& value)
{
    if (!FControl)
        return;
    TdynamicFrame* frame = GetParentForm();
    if (TGenericDataSet* local = frame ? frame->LocalFormData() : nullptr) {
        // The three attributes name fields of the local data, not the values themselves. The
        // database comes first because SetTableName looks the table up in it.
        FControl->SetDatabaseName(local->GetField(FDBDatabase));
        const QString table = local->GetField(FDBDataset);
        // An unchanged table is not loaded again, which would reset the mapping to the dataset's
        // own and rebuild the lists.
        if (table != FControl->TableName())
            FControl->SetTableName(table);
        const QString targets = local->GetField(FTargets);
        if (targets != FControl->OVFieldNames())
            FControl->SetOVFieldNames(targets);
    }
    // Comes last: it needs the target rows, and it replaces the mapping that SetTableName may have
    // loaded from the dataset.
    FControl->SetFieldMapping(value);
}

QString TFormField_FieldMap::GetData() { return FControl ? FControl->FieldMapping() : QString(); }

QWidget* TFormField_FieldMap::GetWinControl() { return FControl; }

bool TFormField_FieldMap::GetControlSize(QSize& size)
{
    if (!FControl)
        return false;
    size = FControl->size();
    return true;
}
