/*
 * Keeps a record's fields in an ordered vector and finds them by case-folded name, by walking a
 * small record and through a hash in a larger one. Changes end in store(), which also turns an
 * empty value into a removal and leaves a hole that compact() clears later. Public writes mostly
 * go through the virtual SetField, so loading, importing and copying trigger subclass effects and
 * the change event. Reads likewise go through the virtual GetField with the found flag. Evaluate
 * and the import value maps also consult the program state when there is one.
 */
#include "foundation/dataset.h"

#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"

#include <QIODevice>

namespace {

TGuestFieldTypeFunc g_guestFieldType;
TNameSplitFunc g_nameSplitter;

// Passed as the default when LoadMappedEntries reads a key, so that a missing key, which leaves
// the field alone, can be told from a stored text.
const QString kNotSet = QStringLiteral("<value not set>");

// Qualified read through the program state; without one, plain names are
// read from the data set itself.
void qualifiedGet(const QString& name, TGenericDataSet* ds, QString& value, bool& found)
{
    if (TProgramState* state = ProgramState()) {
        state->GetFieldValue(name, ds, value, found);
        return;
    }
    value.clear();
    found = false;
    // Without a program state there is nothing to resolve DATASET.FIELD with, so such a name stays
    // not found. A dot in first place does not count as a qualifier.
    if (name.indexOf(u'.') >= 1)
        return;
    value = ds->GetField(name, found);
}

} // namespace

TGenericDataSet::TGenericDataSet() = default;
TGenericDataSet::~TGenericDataSet() = default;

namespace {

// Up to this many fields a walk through them finds a name faster than a
// hash, and costs no memory.
constexpr size_t kWalkedFields = 16;

} // namespace

// Gives the position in fields_, holes included, or -1. As soon as the hash has entries it alone
// answers, so code that shifts positions must rebuild it before the next look-up.
int TGenericDataSet::indexOf(const QString& name) const
{
    const QString f = name.toCaseFolded();
    if (!index_.isEmpty())
        return index_.value(f, -1);
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].live && fields_[i].folded == f)
            return static_cast<int>(i);
    return -1;
}

// The caller must have checked that the name is absent. With 16 slots in use, holes included, the
// next append first indexes the live fields already there and then the new one. The new position
// is the size before the push, so the hash entry is made first.
void TGenericDataSet::append(Field field)
{
    if (!index_.isEmpty() || fields_.size() >= kWalkedFields) {
        if (index_.isEmpty())
            for (size_t i = 0; i < fields_.size(); ++i)
                if (fields_[i].live)
                    index_.insert(fields_[i].folded, static_cast<int>(i));
        index_.insert(field.folded, static_cast<int>(fields_.size()));
    }
    fields_.push_back(std::move(field));
}

// Erasing keeps the order of the remaining fields but shifts their positions, so a hash in use is
// rebuilt. It is const because it changes only the mutable storage, not the fields a caller sees.
void TGenericDataSet::compact() const
{
    if (holes_ == 0)
        return;
    std::erase_if(fields_, [](const Field& f) { return !f.live; });
    holes_ = 0;
    if (!index_.isEmpty()) {
        index_.clear();
        for (size_t i = 0; i < fields_.size(); ++i)
            index_.insert(fields_[i].folded, static_cast<int>(i));
    }
}

void TGenericDataSet::store(const QString& name, const QString& value)
{
    const int i = indexOf(name);
    if (value.isEmpty()) {
        if (i < 0)
            return;
        Field& f = fields_[static_cast<size_t>(i)];
        // The hash entry has to go before the slot is reset, since its key is read from that slot.
        index_.remove(f.folded);
        f = Field{};
        f.live = false;
        // Compacting waits until holes exceed half the slots: with 10 slots the sixth removal
        // triggers it, while a single field is dropped at once.
        if (++holes_ > fields_.size() / 2)
            compact();
        return;
    }
    // Only the value is replaced, so a field keeps the spelling of its name from when it was first
    // stored, whatever case later calls use.
    if (i >= 0)
        fields_[static_cast<size_t>(i)].value = value;
    else
        append(Field{name, value, name.toCaseFolded()});
}

// Returns copies, so callers can set fields while going through the list without upsetting the
// iteration.
std::vector<std::pair<QString, QString>> TGenericDataSet::liveFields() const
{
    std::vector<std::pair<QString, QString>> out;
    out.reserve(fields_.size() - holes_);
    for (const Field& f : fields_)
        if (f.live)
            out.emplace_back(f.name, f.value);
    return out;
}

// Holes are dropped first so that i counts live fields. The index must lie in 0 to Count() - 1, as
// it is not checked, and the reference can dangle once the record changes.
const QString& TGenericDataSet::NameAt(int i) const
{
    compact();
    return fields_[static_cast<size_t>(i)].name;
}

const QString& TGenericDataSet::ValueAt(int i) const
{
    compact();
    return fields_[static_cast<size_t>(i)].value;
}

// With fields A, B, C, D and the names D, B, the order becomes D, B, A, C. Compacting comes first
// so that positions and the taken flags describe live fields only; a name given twice is placed
// once.
void TGenericDataSet::MoveFieldsToFront(const QStringList& names)
{
    compact();
    std::vector<Field> ordered;
    ordered.reserve(fields_.size());
    std::vector<bool> taken(fields_.size(), false);
    for (const QString& name : names) {
        const int i = indexOf(name);
        if (i < 0 || taken[static_cast<size_t>(i)])
            continue;
        taken[static_cast<size_t>(i)] = true;
        // Copied rather than moved, so the slot stays intact for indexOf while the remaining names
        // are looked up.
        ordered.push_back(fields_[static_cast<size_t>(i)]);
    }
    for (size_t i = 0; i < fields_.size(); ++i)
        if (!taken[i])
            ordered.push_back(std::move(fields_[i]));
    fields_ = std::move(ordered);
    if (!index_.isEmpty()) {
        index_.clear();
        for (size_t i = 0; i < fields_.size(); ++i)
            index_.insert(fields_[i].folded, static_cast<int>(i));
    }
}

QString TGenericDataSet::RawField(const QString& fieldname, bool& found) const
{
    const int i = indexOf(fieldname);
    found = i >= 0;
    return found ? fields_[static_cast<size_t>(i)].value : QString();
}

QString TGenericDataSet::GetField(const QString& fieldname)
{
    bool found = false;
    return GetField(fieldname, found);
}

// The other two GetField overloads and the typed readers call this one virtually, so a subclass
// that computes a field here changes what all of them return.
QString TGenericDataSet::GetField(const QString& fieldname, bool& found) { return RawField(fieldname, found); }

QString TGenericDataSet::GetField(const QString& fieldname, const QString& def)
{
    bool found = false;
    const QString v = GetField(fieldname, found);
    return found ? v : def;
}

bool TGenericDataSet::SetField(const QString& fieldname, const QString& value)
{
    bool found = false;
    // The old value comes from the virtual GetField, so for a computed field the comparison is
    // with the computed value. Setting an absent field to the empty text counts as no change.
    const QString old = GetField(fieldname, found);
    if (old == value)
        return false;
    SetFieldInternal(fieldname, value);
    if (OnDataChange) {
        // The event takes its third argument by non-const reference, hence this copy. What a
        // handler writes into it is not stored.
        QString newValue = value;
        OnDataChange(fieldname, old, newValue);
    }
    return true;
}

void TGenericDataSet::SetFieldInternal(const QString& fieldname, const QString& value) { store(fieldname, value); }

// Both parts are set even when empty, so a name without a first name also clears a FIRSTNAME left
// from before.
void TGenericDataSet::splitName(const QString& value)
{
    QString first, last;
    if (g_nameSplitter) {
        g_nameSplitter(value, first, last);
    } else {
        last = value;
    }
    SetField(QStringLiteral("FIRSTNAME"), first);
    SetField(QStringLiteral("SURNAME"), last);
}

// The map is comma text of from=to pairs, compared without regard to case. With "m=MR,f=MS" the
// value "F" becomes "MS", while "x" matches nothing and passes unchanged. The first match wins,
// and a pair with nothing after the "=" yields the empty text, which removes the field when set.
QString TGenericDataSet::applyValueMap(const QString& fieldname, const QString& value)
{
    if (value.isEmpty())
        return value;
    QString map;
    bool found = false;
    if (TProgramState* state = ProgramState())
        state->GetFieldValue(QStringLiteral("IMP_IMPORTMAP_") + fieldname, state->ImportData(), map, found);
    if (map.isEmpty())
        return value;
    const QStringList pairs = CommaTextToList(map);
    for (const QString& pair : pairs) {
        const qsizetype eq = pair.indexOf(u'=');
        if (eq > 0 && QStringView(pair).left(eq).compare(value, Qt::CaseInsensitive) == 0)
            return pair.mid(eq + 1);
    }
    return value;
}

bool TGenericDataSet::SetField_Import(const QString& fieldname, const QString& value)
{
    if (fieldname == QLatin1String("NAME")) {
        splitName(value);
        return true;
    }
    SetField(fieldname, applyValueMap(fieldname, value));
    return true;
}

int TGenericDataSet::GetFieldAsInteger(const QString& fieldname, int def)
{
    bool found = false;
    QString v = GetField(fieldname, found);
    if (!found)
        return def;
    CutAfterLastDigit(v);
    return StrToIntDefault(v, def);
}

double TGenericDataSet::GetFieldAsFloat(const QString& fieldname, double def)
{
    bool found = false;
    QString v = GetField(fieldname, found);
    if (!found)
        return def;
    CutAfterLastDigit(v);
    return StrToFloatDefault(v, def);
}

bool TGenericDataSet::GetFieldAsBoolean(const QString& fieldname, bool def)
{
    bool found = false;
    const QString v = GetField(fieldname, found);
    return found ? StrToBoolDefault(v, def) : def;
}

void TGenericDataSet::Clear()
{
    fields_.clear();
    holes_ = 0;
    index_.clear();
}

// Clear raises no event, so a field that the source lacks disappears silently, while each copied
// field passes through SetField. A null source, or the record itself, returns before anything is
// cleared.
void TGenericDataSet::Assign(TGenericDataSet* dataset)
{
    if (!dataset || dataset == this)
        return;
    const auto fields = dataset->liveFields(); // a copy: handlers may touch the source
    Clear();
    for (const auto& [name, value] : fields)
        SetField(name, value);
}

// Fields that the source lacks stay as they are, unlike in Assign. An empty prefix takes every
// field.
void TGenericDataSet::UpdateFrom(TGenericDataSet* dataset, const QString& prefix)
{
    if (!dataset || dataset == this)
        return;
    const auto fields = dataset->liveFields();
    for (const auto& [name, value] : fields)
        if (prefix.isEmpty() || StartsWithText(name, prefix))
            SetField(name, value);
}

namespace {

// A field is an element named after it. A name that cannot be an element
// name (a digit in front, a blank, a character XML cannot carry) or that a
// reader takes for something else ("br", "field") goes into the name
// attribute of a "field" element instead: <field name="1_DATE">...</field>.
QByteArray FieldLine(const QString& name, const QString& value)
{
    if (IsPlainXmlName(name) && name.compare(QLatin1String("br"), Qt::CaseInsensitive) != 0 &&
        name.compare(QLatin1String("field"), Qt::CaseInsensitive) != 0) {
        const QByteArray n = name.toLatin1();
        return '<' + n + '>' + XmlEscapeTextUtf8(value) + "</" + n + ">\r\n";
    }
    return "<field name=\"" + XmlEscapeUtf8(name) + "\">" + XmlEscapeTextUtf8(value) + "</field>\r\n";
}

} // namespace

void TGenericDataSet::writeFields(QIODevice& out, const QString& prefix, bool filter)
{
    for (const Field& f : fields_) {
        // The loop runs over the raw slots without compacting, so holes have to be skipped here.
        if (!f.live || f.name.isEmpty() || f.name.startsWith(u'_'))
            continue;
        if (filter && !StartsWithText(f.name, prefix))
            continue;
        const QByteArray line = FieldLine(f.name, f.value);
        // A short write counts as a failure too. Lines written before it remain in the device.
        if (out.write(line) != line.size())
            throw EInOutError(out.errorString());
    }
}

void TGenericDataSet::writexml(QIODevice& out) { writeFields(out, QString(), false); }

void TGenericDataSet::writexmlFilter(QIODevice& out, const QString& prefix) { writeFields(out, prefix, true); }

void TGenericDataSet::RemoveField(const QString& fieldname) { store(fieldname, QString()); }

void TGenericDataSet::SetDataSet(const QString& fieldnames, const QString& data)
{
    const QStringList names = CommaTextToList(fieldnames);
    const QStringList values = CommaTextToList(data);
    // Names and values are paired up to the shorter list; surplus entries on either side are
    // ignored.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        SetField(names[i], values[i]);
}

void TGenericDataSet::SetDataSet(const QString& guestdata, const QStringList& columns, QChar colsep)
{
    QStringList cells;
    SplitQuotedLine(guestdata, cells, u'"', colsep);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString& field = columns[i];
        // A line with fewer cells than columns leaves the remaining fields untouched, whereas a
        // cell that is present but empty removes its field.
        if (field.trimmed().isEmpty() || cells.size() < i + 1)
            continue;
        // Follows the same steps as SetField_Import without calling it, so a subclass that
        // overrides that method does not affect this path.
        if (field == QLatin1String("NAME"))
            splitName(cells[i]);
        else
            SetField(field, applyValueMap(field, cells[i]));
    }
}

// An absent field contributes an empty item, so each value keeps the position of its name.
QString TGenericDataSet::GetDataSet(const QString& fieldnames)
{
    QStringList values;
    for (const QString& name : CommaTextToList(fieldnames))
        values.append(GetField(name));
    return ListToCommaText(values);
}

QString TGenericDataSet::MakeKeyFromFields(const QStringList& fieldnames)
{
    return GetDataSet(ListToCommaText(fieldnames));
}

void TGenericDataSet::LoadDefaults(const QString& dsetname)
{
    TCustomIniFile* defaults = DefaultsFile();
    if (!defaults)
        return;
    QStringList lines;
    defaults->ReadSectionValues(dsetname, lines);
    for (const QString& line : lines) {
        QString key = NameOfLine(line);
        QString value = ValueOfLine(line);
        // The length check keeps a key of just "$" from being cut to an empty name. A longer one
        // such as "TITLE$" is stored as TITLE with its translated value.
        if (key.size() >= 2 && key.endsWith(u'$')) {
            key.chop(1);
            value = TranslateValueList(value);
        }
        SetField(key, value);
    }
}

namespace {

// The field=key pairs that "Save Maps" names for `section`.
QList<QPair<QString, QString>> savedMappings(const QString& section)
{
    QList<QPair<QString, QString>> out;
    TCustomIniFile* config = ConfigFile();
    if (!config)
        return out;
    // An entry "NAME=Guest,CITY=" gives the pairs NAME/Guest and CITY/CITY, as an empty key falls
    // back to the field name. Items without "=" or with a blank field are skipped.
    for (const QString& item : CommaTextToList(config->ReadString(QStringLiteral("Save Maps"), section, QString()))) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString field = item.left(eq);
        if (field.trimmed().isEmpty())
            continue;
        QString key = item.mid(eq + 1);
        if (key.trimmed().isEmpty())
            key = field;
        out.append({field, key});
    }
    return out;
}

} // namespace

void TGenericDataSet::SaveMappedEntries(TCustomIniFile* inifile, const QString& section)
{
    if (!inifile)
        return;
    // One write of the file for all keys.
    inifile->BeginUpdate();
    for (const auto& [field, key] : savedMappings(section)) {
        bool found = false;
        // An absent field is written as empty text, so a value from an earlier save does not
        // linger in the file.
        const QString v = GetField(field, found);
        inifile->WriteString(section, key, found ? v : QString());
    }
    inifile->EndUpdate();
}

void TGenericDataSet::LoadMappedEntries(TCustomIniFile* inifile, const QString& section)
{
    if (!inifile)
        return;
    for (const auto& [field, key] : savedMappings(section)) {
        const QString v = inifile->ReadString(section, key, kNotSet);
        if (v != kNotSet)
            SetField(field, v);
    }
}

QString TGenericDataSet::Evaluate(const QString& value)
{
    if (value.isEmpty() || value.startsWith(u'#'))
        return QString();
    const QChar first = value[0];
    // The rest is itself an expression: "$@F" translates the content of field F. The evaluated
    // text serves as both key and fallback.
    if (first == u'$') {
        const QString key = Evaluate(value.mid(1));
        return LocalizedText(QStringLiteral("DATA_TEXT"), key, key);
    }
    if (first == u'@') {
        const QString ref = value.mid(1);
        const qsizetype bracket = ref.indexOf(u'[');
        QString name = ref;
        QString indexExpr;
        // The bracket needs a name in front of it. For "@F[2]" the reference is "F[2]", which
        // splits into the name F and the index expression "2"; taking off two characters removes
        // both brackets.
        const bool indexed = bracket >= 1;
        if (indexed) {
            name = ref.left(bracket);
            indexExpr = ref.mid(bracket + 1, ref.size() - bracket - 2);
        }
        QString v;
        bool found = false;
        qualifiedGet(name, this, v, found);
        if (!indexed)
            return v;
        // The index is evaluated too, so "@F[@N]" works, and it counts from 1. With "a,b,c" in F,
        // "@F[2]" gives "b", while 0 or 4 gives the empty text.
        const int n = StrToIntZero(Evaluate(indexExpr));
        const QStringList items = CommaTextToList(v);
        return n >= 1 && n <= items.size() ? items[n - 1] : QString();
    }
    if (first == u'=') {
        if (StartsWithText(value, QStringLiteral("=count("))) {
            // Seven characters of "=count(" and the closing bracket are cut off, so "=count(F)"
            // leaves "F". A leading "EXPORTDATA." is dropped as well, and the rest is looked up
            // with this record as the data set.
            QString arg = value.mid(7, value.size() - 8);
            if (StartsWithText(arg, QStringLiteral("EXPORTDATA.")))
                arg = arg.mid(11);
            QString v;
            bool found = false;
            qualifiedGet(arg, this, v, found);
            return QString::number(v.isEmpty() ? 0 : CommaTextToList(v).size());
        }
        if (StartsWithText(value, QStringLiteral("=concat("))) {
            // Both arguments are taken literally, not evaluated, and only the first comma
            // separates them: "=concat(a,b)" gives "ab", and "=concat(a,b,c)" gives "ab,c".
            const QString arg = value.mid(8, value.size() - 9);
            const qsizetype comma = arg.indexOf(u',');
            if (comma < 0)
                return QStringLiteral("ERROR: ") + value;
            return arg.left(comma) + arg.mid(comma + 1);
        }
        return QString();
    }
    return value;
}

QStringList TGenericDataSet::FieldNames() const
{
    QStringList out;
    for (const Field& f : fields_)
        if (f.live)
            out.append(f.name);
    return out;
}

TOVDatatype GuestFieldType(const QString& dsetname, const QString& fieldname)
{
    if (dsetname != QLatin1String("GUESTDATA") || !g_guestFieldType)
        return ovUndefined;
    return g_guestFieldType(fieldname);
}

void SetGuestFieldTypeProvider(TGuestFieldTypeFunc provider) { g_guestFieldType = std::move(provider); }

void SetDataSetNameSplitter(TNameSplitFunc splitter) { g_nameSplitter = std::move(splitter); }
