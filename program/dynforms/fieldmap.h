#pragma once
// The field mapping of dynamic forms ("FIELDMAP"): the offered program
// fields, each with the database field that feeds it, and the fields of a
// table or query of a data source, paired by buttons or by dragging a
// database field onto a row. Its value is the mapping text "PROGRAMFIELD=
// dbfield,...". The data sources are reached through handles (eight
// hexadecimal digits) that the data source list registers here.

#include "dynforms/formfield.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTreeWidget;
class TFieldItems;

// ---- Data sources as the mapping frame sees them -------------------------------------------------

// A table or query of a data source.
class TDBDatasetInfo {
public:
    virtual ~TDBDatasetInfo();
    virtual QString Name() const = 0;
    // The field names (runs the query); empty when the database cannot be
    // reached.
    virtual QStringList FieldNames() = 0;
    // The stored mapping text.
    virtual QString FieldMap() const = 0;
};

class TDBDatasourceInfo {
public:
    virtual ~TDBDatasourceInfo();
    virtual QString Name() const = 0;
    // The first table or query of that name, nullptr when none.
    virtual TDBDatasetInfo* DatasetByName(const QString& name) = 0;
};

// Handle (never 0) <-> source, for the text form in dialog data sets.
quint32 RegisterDBDatasource(TDBDatasourceInfo* source);
void UnregisterDBDatasource(TDBDatasourceInfo* source);
TDBDatasourceInfo* DBDatasourceByHandle(const QString& hexHandle);
QString DBDatasourceHandleText(TDBDatasourceInfo* source);

// The drag format of a database field: its name in UTF-8.
inline constexpr char kDBFieldMimeType[] = "application/x-orvanel-dbfield";

class TFrameFieldMap : public QWidget {
    Q_OBJECT
public:
    explicit TFrameFieldMap(QWidget* parent = nullptr);
    ~TFrameFieldMap() override;

    // Write: a data source handle as hexadecimal text; read: its name.
    void SetDatabaseName(const QString& handleText);
    QString DatabaseName() const;
    void SetTableName(const QString& name);
    QString TableName() const;
    void SetDataset(TDBDatasetInfo* dataset);
    TDBDatasetInfo* Dataset() const { return FDBDataset; }
    // Write: field specs; read: the offered field ids.
    void SetOVFieldNames(const QString& specs);
    QString OVFieldNames() const;
    QString DBFieldNames() const;
    void SetFieldMapping(const QString& mapping);
    QString FieldMapping() const;
    std::function<void()> OnChange;

    QTreeWidget* MapTree;
    QTreeWidget* SourceTree;
    QAction* ASSIGN_FIELD;
    QAction* RELEASE_FIELD;

    // The selected database field becomes the target of map row `row`.
    void AssignField(int row, const QString& dbfield);
    void ReleaseField(int row);
    void UpdateActions();

protected:
    virtual void Changed();
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void rebuildLists();
    // One row per offered program field: (field id, database field or empty).
    std::vector<std::pair<QString, QString>> FFieldMap;
    std::unique_ptr<TFieldItems> FOVFields;
    QStringList FDBFields;
    QString FDBName;
    TDBDatasourceInfo* FDBDatabase = nullptr;
    TDBDatasetInfo* FDBDataset = nullptr;
    QString FLastMapping;
};

class TFormField_FieldMap : public TFormField {
public:
    TFormField_FieldMap(QWidget* owner, const QString& id, TFormFieldType type, QPoint pos, int width, int labelWidth,
                        const QString& desc, const QStringList& attrs);
    void Instantiate() override;
    void SetData(const QString& value) override;
    QString GetData() override;
    QWidget* GetWinControl() override;
    bool GetControlSize(QSize& size) override;
    void UpdateControlState() override {}

    TFrameFieldMap* FControl = nullptr;
    QString FDBDatabase;
    QString FDBDataset;
    QString FTargets;
};
