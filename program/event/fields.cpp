// The field catalogue (TFieldItems), the field map (TFieldMap) and the
// program-wide guest and group catalogues.

#include "event/fields.h"

#include "foundation/inifile.h"
#include "foundation/ovutils.h"
#include "foundation/settingsfiles.h"

#include <algorithm>

namespace {

// Keeps ordered lists of typed fields and pairings between program fields and external columns,
// both read from and written to comma text. In each container a vector owns the items and fixes
// their order, while hash maps hold raw pointers into it for lookup by name, so both must change
// together. CreateFieldCatalogues fills the guest and group catalogues from the program
// configuration and then lets the generic data sets ask for guest field types. Pointers handed out
// live only until their container is cleared or freed.
const QString kGuestSection = QStringLiteral("GUESTDATA Datatypes");
const QString kGroupSection = QStringLiteral("GROUPDATA Datatypes");

std::unique_ptr<TGuestDatasetFields> g_guestFields;
std::unique_ptr<TGroupDatasetFields> g_groupFields;

QString ConfigValue(const QString& section, const QString& key)
{
    TUTF8ConfigFile* cfg = ConfigFile();
    // Without a configuration the value is empty, which DatatypeFromWord turns into ovUndefined.
    return cfg ? cfg->ReadString(section, key, QString()) : QString();
}

} // namespace

TOVDatatype DatatypeFromWord(const QString& word)
{
    static const struct {
        const char* word;
        TOVDatatype type;
    } table[] = {
        {"String", ovString}, {"String$", ovStringTranslate}, {"Boolean", ovBoolean}, {"Integer", ovInteger},
        {"Date", ovDate},     {"Amount", ovAmount},           {"Role", ovRole},
    };
    const QString w = word.trimmed();
    // The whole word must match, so "string$" gives ovStringTranslate and cannot be taken for
    // "String".
    for (const auto& e : table)
        if (w.compare(QLatin1String(e.word), Qt::CaseInsensitive) == 0)
            return e.type;
    return ovUndefined;
}

// ---------------------------------------------------------------------------
// TFieldItem

TFieldItem::TFieldItem(TFieldItems* collection)
{
    // The collection takes ownership, so an item given one must be created with new and not
    // deleted by the caller. No hash entry is made here, as the id is still empty.
    if (collection)
        collection->FItems.emplace_back(this);
}

QString TFieldItem::toString() const
{
    // A visible, enabled item of width 80 with id "Name" gives "Name:1:80"; disabled, it gives
    // "Name:1:80:0". addField reads a missing fourth part of a new item as enabled.
    QString s = FFieldID + u':' + (FVisible ? u'1' : u'0') + u':' + QString::number(FWidth);
    if (!FEnabled)
        s += QStringLiteral(":0");
    return s;
}

void TFieldItem::SetTypeInfo(const QString& typeinfo) { FType = DatatypeFromWord(typeinfo); }

// ---------------------------------------------------------------------------
// TFieldItems

TFieldItems::TFieldItems() : FFieldHash(500, 75) {}

TFieldItems::~TFieldItems() = default;

TFieldItem* TFieldItems::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

TFieldItem* TFieldItems::VisibleItemAt(int n) const
{
    // n counts down over visible items only: with hidden, visible, visible, n = 1 returns the
    // third item. A negative n never reaches 0 and ends in nullptr.
    for (const auto& item : FItems) {
        if (!item->FVisible)
            continue;
        if (n == 0)
            return item.get();
        --n;
    }
    return nullptr;
}

QString TFieldItems::FieldNames() const
{
    QStringList ids;
    for (const auto& item : FItems)
        ids << item->FFieldID;
    return ids.join(u',');
}

TFieldItem* TFieldItems::Append(std::unique_ptr<TFieldItem> item)
{
    // The raw pointer stays valid as the vector grows, because only the unique_ptr moves and not
    // the item; the hash relies on this.
    TFieldItem* p = item.get();
    FItems.push_back(std::move(item));
    return p;
}

TFieldItem* TFieldItems::addField(const QString& field)
{
    QStringList parts = field.split(u':');
    if (parts.first().trimmed().isEmpty())
        return nullptr;
    // Which parts were given must be noted before the padding below, since afterwards there are
    // always at least four.
    const bool hasVisible = parts.size() >= 2;
    const bool hasWidth = parts.size() >= 3;
    const bool hasEnabled = parts.size() >= 4;
    static const char* defaults[] = {"", "0", "100", "1"};
    // Starts at the first missing part: "Name:1" has two, so "100" and "1" are added.
    for (qsizetype i = parts.size(); i < 4; ++i)
        parts << QString::fromLatin1(defaults[i]);
    const QString& id = parts[0];
    const bool visible = StrToIntDefault(parts[1].trimmed(), 0) != 0;
    const int width = StrToIntDefault(parts[2].trimmed(), 100);
    const bool enabled = StrToIntDefault(parts[3].trimmed(), 1) != 0;

    // A known id keeps its place, its type and the settings not given: "Name:1" makes an existing
    // item visible but leaves its width alone.
    if (auto* item = FFieldHash.Get(id)) {
        if (hasVisible)
            item->FVisible = visible;
        if (hasWidth)
            item->FWidth = width;
        if (hasEnabled)
            item->FEnabled = enabled;
        return item;
    }
    auto item = std::make_unique<TFieldItem>();
    item->FFieldID = id;
    item->FVisible = visible;
    item->FWidth = width;
    item->FEnabled = enabled;
    // The type is looked up in the guest section whichever catalogue this is; InitializeFrom then
    // replaces it with the word from its own section.
    item->SetTypeInfo(ConfigValue(kGuestSection, id));
    TFieldItem* p = Append(std::move(item));
    FFieldHash.Put(id, p);
    return p;
}

void TFieldItems::AddFields(const QString& fieldlist)
{
    for (const QString& spec : CommaTextToList(fieldlist))
        if (!spec.section(u':', 0, 0).trimmed().isEmpty())
            addField(spec);
}

QString TFieldItems::toString() const
{
    QStringList specs;
    for (const auto& item : FItems)
        specs << item->toString();
    return specs.join(u',');
}

void TFieldItems::ClearFields()
{
    // The hash goes first so that it never points to destroyed items.
    FFieldHash.Clear();
    FItems.clear();
}

TFieldItem* TFieldItems::GetByName(const QString& name) const { return FFieldHash.Get(name); }

void TFieldItems::SetFieldMapping(TFieldMap* map)
{
    // Each item gets the source field paired with its id as target: with "Name=col3", the item
    // "col3" gets "Name". Items without a pair, or all of them when map is nullptr, lose their
    // earlier mapping.
    for (const auto& item : FItems) {
        TFieldMapItem* m = map ? map->GetSourceByTarget(item->FFieldID) : nullptr;
        item->FMappedFieldID = m ? m->SourceField() : QString();
    }
}

// ---------------------------------------------------------------------------
// TFieldMap

TFieldMap::TFieldMap() : FSourceByTargetMap(500, 75), FTargetBySourceMap(500, 75) {}

TFieldMap::~TFieldMap() = default;

TFieldMapItem* TFieldMap::ItemAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(index)].get();
}

void TFieldMap::SetFieldMapping(const QString& mappingdef)
{
    ClearMap();
    QStringList pairs = CommaTextToList(mappingdef);
    // The order decides how toString lists the pairs, how SetOVData copies them and which of two
    // pairs with the same name is entered in the maps last.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& pair : pairs) {
        // Only the first "=" splits, so a target may contain more of them. A pair without one
        // keeps its source and gets an empty target.
        const qsizetype eq = pair.indexOf(u'=');
        if (eq < 0)
            AddFieldMapping(pair, QString());
        else
            AddFieldMapping(pair.left(eq), pair.mid(eq + 1));
    }
}

TFieldMapItem* TFieldMap::AddFieldMapping(const QString& source, const QString& target, void* /*valuemapper*/)
{
    auto item = std::make_unique<TFieldMapItem>();
    item->SetSourceField(source);
    item->SetTargetField(target);
    TFieldMapItem* p = item.get();
    FItems.push_back(std::move(item));
    // The maps are keyed by the names given here; renaming the item later does not move its
    // entries.
    FSourceByTargetMap.Put(target, p);
    FTargetBySourceMap.Put(source, p);
    return p;
}

void TFieldMap::removeFieldMapping(TFieldMapItem* item)
{
    if (!item)
        return;
    // Another item may have been entered under the same name since, so an entry is removed only
    // when it is this item's own.
    if (FSourceByTargetMap.Get(item->TargetField()) == item)
        FSourceByTargetMap.Remove(item->TargetField());
    if (FTargetBySourceMap.Get(item->SourceField()) == item)
        FTargetBySourceMap.Remove(item->SourceField());
}

void TFieldMap::ClearMap()
{
    FSourceByTargetMap.Clear();
    FTargetBySourceMap.Clear();
    FItems.clear();
}

TFieldMapItem* TFieldMap::GetTargetBySource(const QString& sourcefieldname) const
{
    return FTargetBySourceMap.Get(sourcefieldname);
}

TFieldMapItem* TFieldMap::GetSourceByTarget(const QString& targetfieldname) const
{
    return FSourceByTargetMap.Get(targetfieldname);
}

QString TFieldMap::toString() const
{
    QStringList pairs;
    for (const auto& item : FItems)
        if (!item->TargetField().isEmpty())
            pairs << item->toString();
    return pairs.join(u',');
}

void TFieldMap::SetOVData(TGenericDataSet*& ovdata, TGenericDataSet* dbdata) const
{
    // Created before dbdata is checked, so the caller has a data set even when there is nothing to
    // copy.
    if (!ovdata)
        ovdata = new TGenericDataSet();
    if (!dbdata)
        return;
    for (const auto& item : FItems) {
        if (item->SourceField().isEmpty() || item->TargetField().isEmpty())
            continue;
        // The copy runs from target to source: for "Name=col3", the value of "col3" in dbdata is
        // imported as "Name".
        ovdata->SetField_Import(item->SourceField(), dbdata->GetField(item->TargetField()));
    }
}

// ---------------------------------------------------------------------------
// The program-wide catalogues

void TGuestDatasetFields::InitializeFrom(const QString& section)
{
    TUTF8ConfigFile* cfg = ConfigFile();
    if (!cfg)
        return;
    QStringList lines;
    cfg->ReadSectionValues(section, lines);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        // A key listed twice keeps its first position and takes the last type word. A line without
        // "=" leaves the type ovUndefined.
        if (TFieldItem* item = FFields.addField(key))
            item->SetTypeInfo(eq < 0 ? QString() : line.mid(eq + 1));
    }
}

void TGuestDatasetFields::Initialize() { InitializeFrom(kGuestSection); }

void TGroupDatasetFields::Initialize() { InitializeFrom(kGroupSection); }

TGuestDatasetFields* GuestDatasetFields() { return g_guestFields.get(); }

TGroupDatasetFields* GroupDatasetFields() { return g_groupFields.get(); }

void CreateFieldCatalogues()
{
    // The configuration must be available by now, otherwise both catalogues stay empty. Calling
    // this again destroys the earlier catalogues and their items.
    g_guestFields = std::make_unique<TGuestDatasetFields>();
    g_guestFields->Initialize();
    g_groupFields = std::make_unique<TGroupDatasetFields>();
    g_groupFields->Initialize();
    SetGuestFieldTypeProvider([](const QString& fieldname) {
        // Looks up the global on each call instead of capturing a pointer, so a replaced catalogue
        // is picked up and a freed one gives ovUndefined.
        TFieldItem* item = g_guestFields ? g_guestFields->GetField(fieldname) : nullptr;
        return item ? item->Datatype() : ovUndefined;
    });
}

void FreeFieldCatalogues()
{
    // The provider is taken out before the catalogue it reads is destroyed.
    SetGuestFieldTypeProvider(nullptr);
    g_guestFields.reset();
    g_groupFields.reset();
}
