// The list of data sources and what it keeps of each: the sources, their
// queries, field mappings and chosen columns in the data sources file.

#include "exchange/datasources.h"
#include "exchange/datasources_p.h"

#include "foundation/inifile.h"
#include "foundation/ovutils.h"
#include "foundation/pathutils.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace ovexchange {

namespace {

const QString kSources = QStringLiteral("Data Sources");

// A static local is built on the first call, so DBManager, ReleaseDBManager and InstallDBManager
// share one owning pointer whatever the order of static initialisation.
std::unique_ptr<TDBManager>& ManagerSlot()
{
    static std::unique_ptr<TDBManager> manager;
    return manager;
}

} // namespace

// Stores the value in the section named after the database, under the prefix plus the dataset's
// name: SaveMapping on a dataset called Orders writes the key FieldMap.Orders. A database without
// a manager has no file to write to, so the call does nothing.
void TOVDatabaseDataset::writeKey(const char* prefix, const QString& value) const
{
    TDBManager* m = FDatabase->Owner();
    if (!m)
        return;
    // Called on both sides of the write: first so that the file is private before the text reaches
    // it, then again because the write may have put another file in its place.
    m->Protect();
    m->Config()->WriteString(FDatabase->Name(), QLatin1String(prefix) + FName, value);
    m->Protect();
}

QString TOVDatabaseDataset::readKey(const char* prefix) const
{
    TDBManager* m = FDatabase->Owner();
    return m ? m->Config()->ReadString(FDatabase->Name(), QLatin1String(prefix) + FName, QString()) : QString();
}

void TOVDatabaseDataset::SaveMapping() { writeKey("FieldMap.", ColumnMapping); }

void TOVDatabaseDataset::LoadMapping()
{
    // Without a manager readKey returns an empty string, which would wipe the mapping held in
    // memory. With a manager, a key the file lacks does clear it.
    if (FDatabase->Owner())
        ColumnMapping = readKey("FieldMap.");
}

void TOVDatabaseDataset::SaveColumns() { writeKey("Columns.", ColumnSelection); }

void TOVDatabaseDataset::LoadColumns()
{
    if (FDatabase->Owner())
        ColumnSelection = readKey("Columns.");
}

void TOVDatabaseQuery::SaveQuery() { writeKey("Query.", SQLQuery); }

// Replaces the whole query list, so pointers to earlier queries end here. FOwner is used without a
// check and must be set before the call.
void TOVDatabase::readQueries()
{
    FQueries.clear();
    QStringList keys;
    FOwner->Config()->ReadSection(FName, keys);
    for (const QString& key : keys) {
        // The prefix has six characters: query.Sales matches whatever its case, and mid(6) leaves
        // Sales as the name. The FieldMap. and Columns. keys in the same section are passed over.
        if (key.left(6).compare(QLatin1String("Query."), Qt::CaseInsensitive) != 0)
            continue;
        auto q = std::make_unique<TOVDatabaseQuery>(this, key.mid(6),
                                                    FOwner->Config()->ReadString(FName, key, QString()));
        // Both calls build their keys from the query's name and reach the file through this
        // database, so they can only follow its construction.
        q->LoadMapping();
        q->LoadColumns();
        FQueries.push_back(std::move(q));
    }
}

bool TOVDatabase::HasMappedDatasets() const
{
    for (const auto& t : FTables)
        if (t->HasFieldMapping())
            return true;
    for (const auto& q : FQueries)
        if (q->HasFieldMapping())
            return true;
    return false;
}

QString TOVDatabase::DatasetsString() const
{
    // Tables come first, then queries, each in quotes: a table A and a query B give "A","B".
    QStringList names;
    for (const auto& t : FTables)
        names << u'"' + t->Name() + u'"';
    for (const auto& q : FQueries)
        names << u'"' + q->Name() + u'"';
    return names.join(u',');
}

bool TOVDatabase::SaveDatasource()
{
    // Checked before the first write, so a refused source leaves its old entry in the file
    // untouched.
    if (!FOwner || !ConnectRefusal().isEmpty())
        return false;
    FOwner->Protect();
    TUTF8IniFile* ini = FOwner->Config();
    ini->BeginUpdate();
    ini->WriteString(kSources, FName, FConnectString);
    // Only datasets with a field mapping are written; keys the file already holds for the others
    // stay as they are.
    for (const auto& t : FTables)
        if (t->HasFieldMapping())
            t->SaveMapping();
    for (const auto& q : FQueries)
        if (q->HasFieldMapping()) {
            q->SaveQuery();
            q->SaveMapping();
        }
    ini->EndUpdate();
    FOwner->Protect();
    return true;
}

void TOVDatabase::Delete()
{
    // Only the file forgets the source. The object stays in the manager's list until
    // RemoveDatasource takes it out.
    if (!FOwner)
        return;
    FOwner->Protect();
    TUTF8IniFile* ini = FOwner->Config();
    ini->BeginUpdate();
    ini->EraseSection(FName);
    ini->DeleteKey(kSources, FName);
    ini->EndUpdate();
    FOwner->Protect();
}

void TOVDatabase::Rename(const QString& newname)
{
    if (!FOwner || newname == FName) {
        FName = newname;
        return;
    }
    // Sections and keys are found ignoring case: the old ones go before the
    // new ones are written, so that a change of case keeps the lines.
    FOwner->Protect();
    TUTF8IniFile* ini = FOwner->Config();
    QStringList lines;
    ini->ReadSectionValues(FName, lines);
    ini->BeginUpdate();
    ini->EraseSection(FName);
    ini->DeleteKey(kSources, FName);
    for (const QString& line : lines)
        ini->WriteString(newname, NameOfLine(line), ValueOfLine(line));
    ini->WriteString(kSources, newname, FConnectString);
    ini->EndUpdate();
    FOwner->Protect();
    // Changed last, because reading and erasing the old section above still need the old name.
    FName = newname;
}

// ---- Manager --------------------------------------------------------------------------------------------

TDBManager::TDBManager(const QString& iniFile) : FFileName(iniFile)
{
    // Comes before the ini object is made, since readconfig may already write to the file.
    Protect();
    FDBConfig = std::make_unique<TUTF8IniFile>(iniFile);
    readconfig();
}

TDBManager::~TDBManager()
{
    // The sources go first, while the manager and the configuration they point back to still
    // exist.
    Fdatasources.clear();
    if (FDBConfig)
        FDBConfig->UpdateFile();
}

void TDBManager::Protect() const
{
    // A missing file is made private before anything is written to it: the
    // writer's temporary file takes the mode of the file it replaces, and a
    // new one would follow the umask until it is changed.
    constexpr QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(FFileName)) {
        QFile f(FFileName);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, owner))
            f.close();
    }
    QFile::setPermissions(FFileName, owner);
}

void TDBManager::readconfig()
{
    Fdatasources.clear();
    QStringList lines;
    FDBConfig->ReadSectionValues(kSources, lines);
    for (const QString& line : lines) {
        const QString name = NameOfLine(line).trimmed();
        const QString value = ValueOfLine(line).trimmed();
        if (name.isEmpty() || value.isEmpty())
            continue;
        Fdatasources.push_back(std::make_unique<TOVDatabase>(this, value, name));
        // A password an older file kept is used for this run and leaves
        // the file.
        const TOVDatabase* source = Fdatasources.back().get();
        // A source whose connect string differs from the stored value is written back in its new
        // form. The loop runs over its own list of lines, so this write does not disturb it.
        if (source->DataLinkFile().isEmpty() && source->ConnectString() != value) {
            Protect();
            FDBConfig->WriteString(kSources, name, source->ConnectString());
            Protect();
        }
    }
}

TOVDatabase* TDBManager::DataSourceAt(int index) const
{
    return index >= 0 && index < DatasourceCount() ? Fdatasources[static_cast<size_t>(index)].get() : nullptr;
}

QStringList TDBManager::GetDatasources() const
{
    QStringList names;
    for (const auto& s : Fdatasources)
        names << s->Name();
    return names;
}

void TDBManager::AddDataSource(std::unique_ptr<TOVDatabase> source)
{
    if (!source)
        return;
    source->SetOwner(this);
    Fdatasources.push_back(std::move(source));
}

std::unique_ptr<TOVDatabase> TDBManager::RemoveDatasource(TOVDatabase* source)
{
    for (auto it = Fdatasources.begin(); it != Fdatasources.end(); ++it)
        if (it->get() == source) {
            // Moved out before the erase, which would otherwise destroy the source. With its owner
            // cleared, a later SaveDatasource or Delete on it leaves the file alone.
            std::unique_ptr<TOVDatabase> out = std::move(*it);
            Fdatasources.erase(it);
            out->SetOwner(nullptr);
            return out;
        }
    return nullptr;
}

TOVDatabase* TDBManager::FindByName(const QString& name) const
{
    // Ignores case as the ini file does for its sections; of two names that differ only in case,
    // the first in the list wins.
    for (const auto& s : Fdatasources)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TDBManager* DBManager()
{
    std::unique_ptr<TDBManager>& slot = ManagerSlot();
    // Also true after ReleaseDBManager or after a null manager was installed, so callers get a
    // manager in every case.
    if (!slot)
        slot = std::make_unique<TDBManager>(UserConfigFilePath(QStringLiteral("dbconfig.ini")));
    return slot.get();
}

// Destroys the manager with its sources; pointers obtained from either must not be used
// afterwards.
void ReleaseDBManager() { ManagerSlot().reset(); }

void InstallDBManager(std::unique_ptr<TDBManager> manager) { ManagerSlot() = std::move(manager); }

} // namespace ovexchange
