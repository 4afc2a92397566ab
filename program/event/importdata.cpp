// The import operations of the person list and the import result.

#include "event/importdata.h"

#include "event/eventdata.h"
#include "event/fields.h"
#include "event/grouplist.h"
#include "event/nameanalysis.h"
#include "event/personlist.h"
#include "event/role.h"
#include "foundation/dataset.h"
#include "foundation/inifile.h"
#include "foundation/ovexceptions.h"
#include "foundation/ovlangini.h"
#include "foundation/ovprompts.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/programstate.h"
#include "foundation/settingsfiles.h"
#include "platform/prompts.h"
#include "rooms/eventservices.h"
#include "rooms/guest.h"
#include "rooms/guestgroup.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

const QString& LogSection()
{
    static const QString s = QStringLiteral("LOG_MESSAGES");
    return s;
}

// Log entries are keyed by their untranslated format.
void LogEntry(const QString& format, std::initializer_list<ov::FormatArg> args)
{
    // Asked first, so that nothing is translated or formatted while the log is off.
    if (LogEnabled())
        LogText(LocalizedTextFmt(LogSection(), format, format, args));
}

// Log entries kept together and written as one text when it goes: the log
// console takes thousands of lines at once far faster than one by one.
class TLogBatch {
public:
    TLogBatch() = default;
    TLogBatch(const TLogBatch&) = delete;
    TLogBatch& operator=(const TLogBatch&) = delete;
    // The text is also written when an exception ends the import early, so the entries gathered up
    // to then are kept. An empty batch writes nothing.
    ~TLogBatch()
    {
        if (!FLines.isEmpty())
            LogText(FLines.join(u'\n'));
    }
    void Add(const QString& format, std::initializer_list<ov::FormatArg> args)
    {
        if (LogEnabled())
            FLines << LocalizedTextFmt(LogSection(), format, format, args);
    }

private:
    QStringList FLines;
};

// Folds A to Z only and leaves other letters alone, so "BERG" and "Berg" match but "Ä" and "ä"
// stay different. Both sides of a key comparison must go through this same function.
QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

int BoundedCount(TGenericDataSet* ds, const QString& field)
{
    // Counts come from imported text, so they are forced into the range 0 to MaxGeneratedGuests:
    // -3 becomes 0, and a huge number cannot create guests without end.
    return qBound(0, ds->GetFieldAsInteger(field, 0), MaxGeneratedGuests);
}

TGenericDataSet* ImportSettings()
{
    TProgramState* ps = ProgramState();
    return ps ? ps->ImportData() : nullptr;
}

bool ImportFlag(const char* name)
{
    TGenericDataSet* ds = ImportSettings();
    return ds && ds->GetFieldAsBoolean(QString::fromLatin1(name), false);
}

int ImageIndexOf(TOV_Guest* guest)
{
    // Without a role configuration the index is 0; with one, the guest's IMAGE field decides.
    IRoleConfig* rc = guest->Roles();
    return rc ? rc->RoleImageIndexById(guest->GuestData()->GetField(QStringLiteral("IMAGE"))) : 0;
}

void DefaultForImport(TGenericDataSet* ds)
{
    if (IDefaulter* d = DefaulterService())
        d->DefaultGuestData(ds, QStringLiteral("IMPORT"));
}

// Translated field captions (DATA_TEXT) to field ids, so that a name mask
// may use the names the user sees. The first field of a caption wins.
class TCaptionMap {
public:
    TCaptionMap()
    {
        // The captions are translated once per import and not for each escort name. Without a
        // field catalogue the map stays empty and names are taken as field ids.
        TGuestDatasetFields* fields = GuestDatasetFields();
        if (!fields)
            return;
        for (int i = 0; i < fields->Fields()->Count(); ++i) {
            const QString id = fields->Fields()->ItemAt(i)->FieldID();
            const QString caption = LocalizedTextLF(QStringLiteral("DATA_TEXT"), id, id);
            if (!map_.contains(caption.toLower()))
                map_.insert(caption.toLower(), id);
        }
    }
    // A name that is no known caption comes back unchanged, which lets a mask use field ids as
    // well.
    QString FieldOf(const QString& name) const { return map_.value(name.toLower(), name); }

private:
    QHash<QString, QString> map_;
};

// Replaces each "{name}" by the host's value of the field of that caption
// or id; a "{" without "}" and the rest of the mask stay as they are.
QString ExpandPlaceholders(const QString& mask, TGenericDataSet* host, const TCaptionMap& captions)
{
    QString out;
    qsizetype i = 0;
    while (i < mask.size()) {
        if (mask[i] != u'{') {
            out += mask[i++];
            continue;
        }
        // With the surname Berg, "Guest of {SURNAME}" becomes "Guest of Berg". The scan goes on
        // behind the closing brace in the mask, so braces inside an inserted value are not
        // expanded again.
        const qsizetype close = mask.indexOf(u'}', i + 1);
        if (close < 0) {
            out += mask.mid(i);
            break;
        }
        out += host->GetField(captions.FieldOf(mask.mid(i + 1, close - i - 1)));
        i = close + 1;
    }
    return out;
}

TEventDataset* EventOf(TPersonList* list) { return list->OwnerEvent(); }

// The guest joins the group of its own event.
void JoinGroup(TOV_Guest* guest, TOV_GuestGroup* group) { guest->SetGroup(group->EGroupID()); }

// A guest of the list's event that will be added or that only shows what a
// test run would add: the name follows the fields.
std::unique_ptr<TOV_Guest> NewGuestOver(TGuestDataset* ds, TPersonList& list)
{
    TEventDataset* event = list.OwnerEvent();
    // The guest is built over the event, so the list must have one before any import makes guests.
    Q_ASSERT(event);
    auto guest = std::make_unique<TOV_Guest>(ds, *event);
    guest->UpdateGuestName();
    return guest;
}

void AddResult(TImportResultData* r, QList<TImportResultData::TEntry>& (TImportResultData::*list)(),
               const QString& text, TOV_Guest* guest)
{
    // The caller picks the target list by member function. Without a result object the entry is
    // dropped, so the import code need not test for one each time.
    if (r)
        (r->*list)().append({text, guest});
}

} // namespace

// ---------------------------------------------------------------------------
// The import result

void TImportResultData::AddLogMessage(const QString& format, std::initializer_list<ov::FormatArg> args)
{
    FLogLines.append(ov::FormatChecked(format, format, args));
}

void TImportResultData::LogResults()
{
    LogEntry(QStringLiteral("IMPORT_RESULTS %d %d %d %d"),
             {EInsertCount(), EUpdateCount(), EConflictCount(), EUnmatchedCount()});
}

bool TImportResultData::ShowWarnings()
{
    // Clean means no unmatched and no conflicting keys. It says nothing about whether anything was
    // imported, which is why that is tracked apart.
    const bool clean = FUnmatchedKeyList.isEmpty() && FConflictKeyList.isEmpty();
    const bool nothing = EInsertCount() == 0 && EUpdateCount() == 0;
    if (!clean) {
        LogResults();
        if (!FConflictKeyList.isEmpty()) {
            QStringList keys;
            for (const TEntry& e : FConflictKeyList)
                keys << e.first;
            LogEntry(QStringLiteral("IMPORT_CONFLICT_LIST %s"), {keys.join(u'\n')});
        }
        if (!FUnmatchedKeyList.isEmpty())
            LogEntry(QStringLiteral("IMPORT_UNMATCHED_LIST %s"), {FUnmatchedKeyList.join(u'\n')});
    }
    // The cases are tried in order and one message is shown. A test run always reports all four
    // counts, even when there are conflicts; a clean import of 5 new guests and no updates reaches
    // the message for insertions only.
    if (FTestRun)
        ShowInfoMessage(QStringLiteral("IMPORT_TESTRUN_RESULT"),
                        {EInsertCount(), EUpdateCount(), EConflictCount(), EUnmatchedCount()});
    else if (!clean)
        ShowWarningMessage(QStringLiteral("IMPORT_RESULT_WARNINGS"),
                           {EInsertCount(), EUpdateCount(), EConflictCount(), EUnmatchedCount()});
    else if (nothing)
        ShowWarningMessage(QStringLiteral("IMPORT_NOTHING_IMPORTED"));
    else if (EUpdateCount() == 0)
        ShowInfoMessage(QStringLiteral("IMPORT_INS_RESULT_OK"), {EInsertCount()});
    else if (EInsertCount() == 0)
        ShowInfoMessage(QStringLiteral("IMPORT_UPD_RESULT_OK"), {EUpdateCount()});
    else
        ShowInfoMessage(QStringLiteral("IMPORT_INSUPD_RESULT_OK"), {EInsertCount(), EUpdateCount()});
    // True only if at least one guest was added or updated and no key was left over. A clean test
    // run that would add guests counts as well.
    return clean && !nothing;
}

// ---------------------------------------------------------------------------
// Values as the user reads them

namespace {

QString YesText()
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("VALUE_YES"), QStringLiteral("yes"));
}
QString NoText()
{
    return LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("VALUE_NO"), QStringLiteral("no"));
}

bool IsCodeLike(const QString& key)
{
    // The text must start with A to Z and go on with capitals, digits or underscores: "VEGGIE_2"
    // passes, while "Veggie" and "2X" do not.
    if (key.isEmpty() || !(key[0] >= u'A' && key[0] <= u'Z'))
        return false;
    return std::all_of(key.cbegin(), key.cend(),
                       [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'; });
}

} // namespace

QString GuestValueText(TOV_Guest* guest, const QString& field)
{
    if (!guest || field.isEmpty())
        return QString();
    // The stored value is the group's id, but the user knows the group by its name. A guest that
    // has only the text in GROUPID and no group falls through to the plain field value.
    if (field.compare(QLatin1String("GROUPID"), Qt::CaseInsensitive) == 0 && guest->Group())
        return guest->Group()->GroupName();
    const QString value = guest->GetFieldValue(field);
    if (value.isEmpty())
        return value;
    switch (GuestFieldType(QStringLiteral("GUESTDATA"), field)) {
    // A stored text that cannot be read as a boolean is shown as "no".
    case ovBoolean: return StrToBoolDefault(value, false) ? YesText() : NoText();
    case ovStringTranslate: return LocalizedText(QStringLiteral("DATA_TEXT"), value, value);
    default: return value; // a role's value is its name already
    }
}

TGuestValueReader::TGuestValueReader(TEventDataset* event, bool makeRoles) : FEvent(event), FMakeRoles(makeRoles) {}

TGuestValueReader::~TGuestValueReader()
{
    // New roles are announced once when the reader goes, however many records named them. A reader
    // that made none stays silent.
    if (TRoleConfig* rc = roleConfig(); FRolesMade && rc)
        rc->RoleList()->NotifyRoleListChange();
}

// The result is null when the event has no role configuration or one of another class; callers
// then treat it as having no roles.
TRoleConfig* TGuestValueReader::roleConfig() const { return dynamic_cast<TRoleConfig*>(RoleConfigOf(FEvent)); }

int TGuestValueReader::roleId(const QString& name)
{
    TRoleConfig* rc = roleConfig();
    if (!rc)
        return 0;
    // The roles are read at the first role name that needs them, so an import without role names
    // never walks the list.
    if (!FRolesRead) {
        FRolesRead = true;
        for (int i = 0; i < rc->RoleList()->count(); ++i) {
            TOV_Role* role = rc->RoleList()->RoleAt(i);
            if (role->RoleID() > 0)
                FRoles.insert(role->DisplayName().toCaseFolded(), role->RoleID());
        }
    }
    const QString folded = name.toCaseFolded();
    if (const auto it = FRoles.constFind(folded); it != FRoles.constEnd())
        return it.value();
    // A new role joins the roles of the event imported into.
    if (!FMakeRoles || !FEvent)
        return 0;
    TOV_Role* role = rc->AddNewRole(nullptr);
    if (!role)
        return 0;
    // The new role goes into the map at once, so the next record with the same name gets this role
    // and not a second one. In a test run the function has already returned 0 and the event keeps
    // its roles.
    role->SetRoleName(name);
    FRoles.insert(folded, role->RoleID());
    FRolesMade = true;
    return role->RoleID();
}

// Does the reverse of GuestValueText: it takes a text as the user reads it and gives the value the
// event stores. A text it cannot place comes back unchanged, so no input is lost. With English
// texts, "Yes" in a boolean field becomes "1".
QString TGuestValueReader::StoredValue(const QString& field, const QString& value)
{
    if (value.isEmpty())
        return value;
    const QString folded = value.trimmed().toCaseFolded();
    if (field.compare(QLatin1String("GROUPID"), Qt::CaseInsensitive) == 0) {
        TGroupList* groups = FEvent ? FEvent->GroupList() : nullptr;
        // The id has precedence over the name, so a group whose name equals another group's id is
        // not picked by mistake. A group that does not exist is not made here; the text stays for
        // the caller.
        TOV_GuestGroup* group = groups ? groups->GetGroupById(value.trimmed()) : nullptr;
        if (!group && groups)
            group = groups->FindGroupByName(value.trimmed());
        return group ? group->EGroupID() : value;
    }
    switch (GuestFieldType(QStringLiteral("GUESTDATA"), field)) {
    case ovBoolean:
        if (folded == YesText().toCaseFolded())
            return QStringLiteral("1");
        if (folded == NoText().toCaseFolded())
            return QStringLiteral("0");
        return value;
    case ovStringTranslate: return choices(field).value(folded, value);
    case ovRole: {
        // A number is taken as a role id already and passed on without a check, so a role whose
        // name is a plain number cannot be reached by name.
        bool numeric = false;
        value.trimmed().toInt(&numeric);
        if (numeric)
            return value;
        const int id = roleId(value.trimmed());
        return id > 0 ? QString::number(id) : value;
    }
    default: return value;
    }
}

const QHash<QString, QString>& TGuestValueReader::choices(const QString& field)
{
    // The map is built once per field and kept for the reader's life, so codes that guests take on
    // during the import are not added to it. The key is in upper case, so "meal" and "MEAL" share
    // one map.
    const QString key = field.toUpper();
    if (const auto it = FChoices.constFind(key); it != FChoices.constEnd())
        return it.value();
    // The codes a text may stand for, the likeliest first: those the event's
    // guests use, those the event prices (EVT_<code>_COST), then the codes
    // of the language file. Two codes of one text (VEGGIE and VEGETARIAN)
    // read back as the one the event knows.
    QStringList codes;
    if (FEvent) {
        TPersonList* guests = FEvent->GuestList();
        for (int i = 0; i < guests->count(); ++i)
            codes << guests->GuestAt(i)->GuestData()->GetField(key);
        for (int i = 0; i < FEvent->Count(); ++i) {
            const QString& name = FEvent->NameAt(i);
            // The length drops the 4 characters of "EVT_" and the 5 of "_COST": "EVT_VEGGIE_COST"
            // has 15 characters, and mid(4, 6) leaves "VEGGIE".
            if (name.startsWith(QLatin1String("EVT_")) && name.endsWith(QLatin1String("_COST")))
                codes << name.mid(4, name.size() - 9);
        }
    }
    if (TOVLangInifile* lang = LanguageFiles()) {
        TGuestDatasetFields* catalogue = GuestDatasetFields();
        if (const auto section = lang->Sections().value(QStringLiteral("DATA_TEXT")))
            for (const QString& code : section->EntryKeys())
                if (IsCodeLike(code) && !(catalogue && catalogue->GetField(code)))
                    codes << code;
    }
    // The map lives in FChoices, and the returned reference holds only until another field is
    // added there. StoredValue uses it at once.
    QHash<QString, QString>& map = FChoices[key];
    for (const QString& code : std::as_const(codes)) {
        if (code.isEmpty())
            continue;
        const QString text = LocalizedText(QStringLiteral("DATA_TEXT"), code, code).toCaseFolded();
        // The first code of a text wins, which is what makes the order in which the codes were
        // gathered count.
        if (!map.contains(text))
            map.insert(text, code);
    }
    return map;
}

// ---------------------------------------------------------------------------
// Person address files

void TPersonList::LoadData(const QString& filename, bool replaceGuests)
{
    QFile f(filename);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_READ_ERROR"),
                                           QStringLiteral("The file %s cannot be read."), {filename}));
    // Ends the load by throwing, so nothing after a refused check runs. The same holds for
    // tooLarge, which calls it.
    const auto refuse = [&](const char* key, const char* def, std::initializer_list<ov::FormatArg> args) {
        throw EInOutError(
            LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QLatin1String(key), QLatin1String(def), args));
    };
    const auto tooLarge = [&] {
        refuse("ADDRESSFILE_TOO_LARGE", "The address file %s is larger than %d MB; no guests were loaded.",
               {filename, static_cast<long long>(ov::MaxAddressFileBytes / (1024 * 1024))});
    };
    if (f.size() > ov::MaxAddressFileBytes)
        tooLarge();
    // One byte more than allowed is asked for, so a file that grew after the size check, or whose
    // size was not reported rightly, is still noticed without reading all of it.
    const QByteArray bytes = f.read(ov::MaxAddressFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_READ_ERROR"),
                                           QStringLiteral("The file %s cannot be read."), {filename}));
    if (bytes.size() > ov::MaxAddressFileBytes)
        tooLarge();
    QString text = QString::fromUtf8(bytes);
    // The pairs must go first. If lone carriage returns were replaced before them, each Windows
    // line end would give two breaks, and the line numbers in the messages would be wrong.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    // A final line break leaves one empty entry after the split: "a\nb\n" gives three entries for
    // two lines. One entry above the limit is therefore accepted if it is empty.
    if (lines.size() > ov::MaxAddressFileLines + 1 ||
        (lines.size() == ov::MaxAddressFileLines + 1 && !lines.last().isEmpty()))
        refuse("ADDRESSFILE_TOO_MANY_LINES", "The address file %s has more than %d lines; no guests were loaded.",
               {filename, ov::MaxAddressFileLines});
    // The whole file is checked before the first guest is made.
    int guests = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        // Blank lines do not count as guests, but they do count here, so the number in a message
        // is the one an editor shows.
        const long long line = i + 1;
        if (++guests > ov::MaxAddressFileGuests)
            refuse("ADDRESSFILE_TOO_MANY_GUESTS",
                   "The address file %s holds more than %d guests (line %d); no guests were loaded.",
                   {filename, ov::MaxAddressFileGuests, line});
        const QStringList values = CommaTextToList(lines[i]);
        if (values.size() > ov::MaxAddressFileValues)
            refuse("ADDRESSFILE_TOO_MANY_VALUES",
                   "Line %d of the address file %s holds more than %d values; no guests were loaded.",
                   {line, filename, ov::MaxAddressFileValues});
        for (qsizetype v = 0; v < values.size(); ++v)
            if (values[v].size() > ov::MaxAddressFileValueLength)
                refuse("ADDRESSFILE_VALUE_TOO_LONG",
                       "Value %d in line %d of the address file %s is longer than %d characters; no guests were "
                       "loaded.",
                       {static_cast<long long>(v + 1), line, filename, ov::MaxAddressFileValueLength});
    }
    // The old guests go only after every check has passed, so a refused file leaves the list as it
    // was.
    if (replaceGuests)
        Clear();
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        auto guest = NewGuestOver(new TGuestDataset(line), *this);
        // The pointer is released only after AddGuest has returned; if that throws, the guest is
        // still freed here.
        AddGuest(guest.get());
        guest.release()->SetImageIndex(0);
    }
    Notify(TGuestNotifier::lnGuestListChanged);
}

// ---------------------------------------------------------------------------
// Text lines of guests

namespace {

// A host of automatic escorts: an added or updated guest, or in a test run
// a stand-in that is never added.
struct THost {
    TOV_Guest* guest;
    std::unique_ptr<TOV_Guest> standIn;
};

// The values of one record through the column mapping into `ds`, as the
// event stores them: the import's value maps first, then the texts an
// export writes read back (TGuestValueReader). A column of the record that
// is empty empties its field.
void FillFromRecord(TGenericDataSet* ds, const QStringList& record, const QStringList& columns,
                    TGuestValueReader& reader)
{
    // Missing cells at the end of a short record leave their fields untouched, unlike empty cells.
    // Cells beyond the mapped columns are ignored.
    const qsizetype n = std::min(record.size(), columns.size());
    TGenericDataSet mapped;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& field = columns[i];
        if (field.trimmed().isEmpty())
            continue;
        // NAME goes straight into the target, because its import fills the first and last name,
        // and a detour through one mapped field would lose them.
        if (field == QLatin1String("NAME")) {
            ds->SetField_Import(field, record[i]);
            continue;
        }
        // The field takes its final value at once: a guest follows each
        // change of its fields (a group named by a text would be made).
        mapped.SetField_Import(field, record[i]);
        ds->SetField(field, reader.StoredValue(field, mapped.GetField(field)));
    }
}

// Lines of one record each, split at `colsep` (double quotes enclose a
// value that holds it).
QList<QStringList> SplitLines(const QStringList& lines, QChar colsep, bool skipFirst)
{
    QList<QStringList> records;
    // The heading line is left out when asked for. An empty list gives no records in either case.
    for (qsizetype i = skipFirst ? 1 : 0; i < lines.size(); ++i) {
        QStringList cells;
        SplitQuotedLine(lines[i], cells, u'"', colsep);
        records << cells;
    }
    return records;
}

bool IsBlankRecord(const QStringList& record)
{
    return std::all_of(record.cbegin(), record.cend(), [](const QString& v) { return v.trimmed().isEmpty(); });
}

// A guest that came in with a group (GROUPID holds the group's id or name)
// joins it at once: the lists show it in its group without reopening.
void JoinNamedGroup(TEventDataset* event, TOV_Guest* guest)
{
    const QString text = guest->GuestData()->GetField(QStringLiteral("GROUPID")).trimmed();
    // Nothing is done for a guest that already has a group, so one that joined while it was being
    // added is not moved.
    if (!event || text.isEmpty() || guest->Group())
        return;
    TGroupList* groups = event->GroupList();
    TOV_GuestGroup* group = groups->GetGroupById(text);
    // An existing group is looked for by id and then by name. Only if both fail is a group made,
    // with the text as its id.
    if (!group)
        group = groups->FindGroupByName(text);
    if (!group)
        group = groups->GetOrCreateGroup(text);
    JoinGroup(guest, group);
}

// The role the guest's EVENTROLE names, as reading an event gives it.
void TakeRole(TOV_Guest* guest)
{
    const QString role = guest->GuestData()->GetField(QStringLiteral("EVENTROLE")).trimmed();
    bool numeric = false;
    const int id = role.toInt(&numeric);
    // Role names have been turned into ids by the value reader before this. A text that is still
    // no number, or a number that is not positive, leaves the guest's role alone.
    if (numeric && id > 0 && id != guest->ERole())
        guest->SetERole(id);
}

} // namespace

// Escorts of one host: the names given, filled up to n with the host's
// surname; a name without first name is replaced by one from the mask.
static void GenerateEscorts(TPersonList& list, TOV_Guest* host, bool dry, int n, const QString& namestext,
                            const TCaptionMap& captions, TImportResultData* importresult)
{
    TGenericDataSet* hostds = host->GuestData();
    QString mask;
    if (TGenericDataSet* settings = ImportSettings())
        mask = settings->GetField(QStringLiteral("IMP_GENERATENAMEMASK"));
    // The user's own mask comes first, then the one of the language file, then the built-in text.
    // In all of them {#} stands for the running number.
    if (mask.isEmpty())
        mask = LocalizedText(QStringLiteral("UI_LABELS"), QStringLiteral("AUTOIMPORT_NAMEMASK"),
                             QStringLiteral("Escort {#}"));
    const QString copyfields = ConfigFile()
        ? ConfigFile()->ReadString(QStringLiteral("Value Sets"), QStringLiteral("IMPORTAUTOESCORT_COPYFIELDS"),
                                   QString())
        : QString();

    // A list of names asks for at most as many escorts as a count does.
    QStringList entries;
    // Empty items, as in "Anna,,Otto", are skipped. The names given all count, even if there are
    // more of them than n, up to the overall limit.
    for (const QString& item : namestext.split(u',')) {
        const QString name = item.trimmed();
        if (!name.isEmpty() && entries.size() < MaxGeneratedGuests)
            entries << name;
    }
    const QString surname = hostds->GetField(QStringLiteral("SURNAME"));
    // With n = 3 and two names given, one entry is added. It holds the surname alone, so it has no
    // first name and gets its name from the mask below.
    while (entries.size() < n && entries.size() < MaxGeneratedGuests)
        entries << surname;

    TEventDataset* event = EventOf(&list);
    TOV_GuestGroup* group = nullptr;
    // A test run must not change the event, so it neither looks for a group nor makes one. In a
    // real run a host without a group gets a new one with the host's name, which the host joins
    // first.
    if (!dry && event && ImportFlag("IMP_ADDESCORTTOGROUP")) {
        group = host->Group();
        if (!group) {
            // The id is drawn from the event imported into, which need not
            // be the open one.
            group = TOV_GuestGroup::CreateEmpty(*event);
            group->SetGroupName(host->GuestName());
            event->GroupList()->AddGroup(group);
            JoinGroup(host, group);
        }
    }

    const QString hostName = hostds->GetField(QStringLiteral("NAME"));
    int i = 0;
    for (const QString& entry : entries) {
        QString first;
        QString last;
        NameAnalysis()->SplitName(entry, first, last);
        if (first.trimmed().isEmpty()) {
            // Only names from the mask use up a number. For "Anna Berg", "Berg", "Otto Berg",
            // "Berg" the second and fourth entries become 1 and 2, without gaps.
            ++i;
            QString name = mask;
            name.replace(QLatin1String("{#}"), QString::number(i));
            NameAnalysis()->SplitName(ExpandPlaceholders(name, hostds, captions), first, last);
        }
        auto* ds = new TGuestDataset();
        // The copied fields go in before the names, so a copy list that holds FIRSTNAME or SURNAME
        // cannot give the escort the name of its host.
        if (!copyfields.trimmed().isEmpty())
            ds->SetDataSet(copyfields, hostds->GetDataSet(copyfields));
        ds->SetField(QStringLiteral("FIRSTNAME"), first);
        ds->SetField(QStringLiteral("SURNAME"), last);
        if (!dry)
            DefaultForImport(ds);
        auto guest = NewGuestOver(ds, list);
        const QString name = guest->GuestData()->GetField(QStringLiteral("NAME"));
        // In a test run only the name is reported, with no guest pointer, since this guest is
        // freed at the end of the pass.
        if (dry) {
            AddResult(importresult, &TImportResultData::AddedKeyList, name, nullptr);
            continue;
        }
        list.AddGuest(guest.get());
        TOV_Guest* g = guest.release();
        g->SetImageIndex(ImageIndexOf(g));
        LogEntry(QStringLiteral("IMPORT_AUTOGUEST_ADDED %s %d"), {hostName, list.IndexOf(g)});
        AddResult(importresult, &TImportResultData::AddedKeyList, name, g);
        if (group)
            JoinGroup(g, group);
    }
}

void TPersonList::ImportData(const QStringList& impdata, const QString& colmatches, const QString& colmapping,
                             QChar colsep, bool bSkipFirst, bool bUpdateExisting, bool bTestRun,
                             TImportResultData* importresult)
{
    const QList<QStringList> records = SplitLines(impdata, colsep, bSkipFirst);
    ImportRecords(records, colmatches, CommaTextToList(colmapping), bUpdateExisting, bTestRun, importresult);
}

void TPersonList::ImportRecords(const QList<QStringList>& records, const QString& colmatches,
                                const QStringList& columns, bool bUpdateExisting, bool bTestRun,
                                TImportResultData* importresult)
{
    if (importresult && bTestRun)
        importresult->SetTestRun(true);
    const TCaptionMap captions;
    TEventDataset* event = EventOf(this);
    // In a test run the reader may not make roles; an unknown role name then stays a text.
    TGuestValueReader reader(event, !bTestRun);
    std::vector<THost> hosts;
    // The windows hear of the new guests once.
    TListNoticeHold hold(bTestRun ? nullptr : event);

    if (!bUpdateExisting) {
        for (const QStringList& record : records) {
            std::unique_ptr<TGuestDataset> ds(new TGuestDataset());
            FillFromRecord(ds.get(), record, columns, reader);
            // Tested before the defaults are filled in, since these could give an empty record
            // values and so turn it into a guest.
            if (ds->IsEmpty())
                continue;
            if (!bTestRun)
                DefaultForImport(ds.get());
            auto guest = NewGuestOver(ds.release(), *this);
            const QString name = guest->GuestData()->GetField(QStringLiteral("NAME"));
            if (bTestRun) {
                AddResult(importresult, &TImportResultData::AddedKeyList, name, nullptr);
                hosts.push_back({guest.get(), std::move(guest)});
                continue;
            }
            AddGuest(guest.get());
            TOV_Guest* g = guest.release();
            TakeRole(g);
            JoinNamedGroup(event, g);
            g->SetImageIndex(ImageIndexOf(g));
            LogEntry(QStringLiteral("IMPORT_GUEST_ADDED %s %d"), {name, IndexOf(g)});
            hosts.push_back({g, nullptr});
            AddResult(importresult, &TImportResultData::AddedKeyList, name, g);
        }
    } else {
        const QStringList keyfields = CommaTextToList(colmatches);
        // The key of a line reads its key columns only (NAME gives the
        // first and last name).
        QStringList keyColumns = columns;
        // Columns that are not part of the key are blanked, not removed, so the others still line
        // up with their cells. With the key SURNAME, "FIRSTNAME,SURNAME,CITY" becomes three
        // entries with only the second filled. It also keeps an unmatched record from making a
        // role through a column outside the key.
        for (QString& c : keyColumns)
            if (!keyfields.contains(c, Qt::CaseInsensitive) && c != QLatin1String("NAME"))
                c.clear();
        QHash<QString, TOV_Guest*> byKey;
        byKey.reserve(500);
        // The first guest with a key is the one that records update. Each further guest with the
        // same key is reported as a conflict and cannot be reached by this import.
        for (const Line& line : guestlist) {
            const QString key = line.guest->GuestData()->MakeKeyFromFields(keyfields);
            const QString folded = AsciiLower(key);
            if (byKey.contains(folded))
                AddResult(importresult, &TImportResultData::COnflictKeyList, key, line.guest);
            else
                byKey.insert(folded, line.guest);
        }
        for (const QStringList& record : records) {
            // A blank line is passed over before its key is made, so it is not counted as
            // unmatched.
            if (IsBlankRecord(record))
                continue;
            TGenericDataSet probe;
            FillFromRecord(&probe, record, keyColumns, reader);
            const QString key = probe.MakeKeyFromFields(keyfields);
            TOV_Guest* g = byKey.value(AsciiLower(key), nullptr);
            // An update import never adds guests from its records: a key without a guest is only
            // reported.
            if (!g) {
                if (importresult)
                    importresult->UnmatchedKeyList().append(key);
                continue;
            }
            AddResult(importresult, &TImportResultData::UpdatedKeyList, key, g);
            if (bTestRun) {
                // What the guest would become, for the escorts it would get.
                auto* copy = TGuestDataset::CreateDataset(g->GuestData());
                // The copy starts with the guest's present values, so fields that the record does
                // not mention still count for the escorts, while the guest itself stays unchanged.
                FillFromRecord(copy, record, columns, reader);
                auto standIn = NewGuestOver(copy, *this);
                hosts.push_back({standIn.get(), std::move(standIn)});
                continue;
            }
            FillFromRecord(g->GuestData(), record, columns, reader);
            g->SetImageIndex(ImageIndexOf(g));
            LogEntry(QStringLiteral("IMPORT_GUEST_UPDATED %s %d"),
                     {g->GuestData()->GetField(QStringLiteral("NAME")), IndexOf(g)});
            hosts.push_back({g, nullptr});
        }
    }

    // Escorts are made after all records are done. They are not put among the hosts, so an escort
    // never gets escorts of its own.
    if (ImportFlag("IMP_GENERATEESCORTS")) {
        for (THost& h : hosts) {
            TGenericDataSet* ds = h.guest->GuestData();
            const int n = BoundedCount(ds, QStringLiteral("NUM_OF_AUTOESCORTS"));
            const QString names = ds->GetField(QStringLiteral("NAMES_OF_AUTOESCORTS"));
            // Either a count or a list of names is enough to ask for escorts.
            if (n > 0 || !names.trimmed().isEmpty())
                GenerateEscorts(*this, h.guest, bTestRun, n, names, captions, importresult);
            if (!bTestRun) {
                // The two request fields are taken off the guest once they are used. If they
                // stayed, a later update without these columns would read them again and make the
                // same escorts twice.
                ds->RemoveField(QStringLiteral("NUM_OF_AUTOESCORTS"));
                ds->RemoveField(QStringLiteral("NAMES_OF_AUTOESCORTS"));
            }
        }
    }
    if (!bTestRun)
        Notify(TGuestNotifier::lnGuestListChanged);
}

// ---------------------------------------------------------------------------
// Text lines of groups

void TPersonList::ImportDataGroup(const QStringList& impdata, const QString& colmapping, QChar colsep, bool bSkipFirst,
                                  bool bTestRun, TImportResultData* importresult)
{
    const QList<QStringList> records = SplitLines(impdata, colsep, bSkipFirst);
    ImportRecordsGroup(records, CommaTextToList(colmapping), bTestRun, importresult);
}

void TPersonList::ImportRecordsGroup(const QList<QStringList>& records, const QStringList& columns, bool bTestRun,
                                     TImportResultData* importresult)
{
    if (importresult && bTestRun)
        importresult->SetTestRun(true);
    TEventDataset* event = EventOf(this);
    // Group records need an event to hold the groups, so without one nothing is imported and the
    // result stays empty.
    if (!event)
        return;
    TListNoticeHold hold(bTestRun ? nullptr : event);
    for (const QStringList& record : records) {
        std::unique_ptr<TGroupDataset> ds(new TGroupDataset(*event));
        const qsizetype n = std::min(record.size(), columns.size());
        // The cells are stored with the import's value maps only. Group fields do not go through
        // the value reader that guest records use.
        for (qsizetype i = 0; i < n; ++i)
            if (!columns[i].trimmed().isEmpty())
                ds->SetField_Import(columns[i], record[i]);
        if (ds->IsEmpty())
            continue;
        // Each of the three counts is limited on its own, so one record can ask for up to three
        // times MaxGeneratedGuests.
        const int males = BoundedCount(ds.get(), QStringLiteral("NUM_OF_GROUPMALES"));
        const int females = BoundedCount(ds.get(), QStringLiteral("NUM_OF_GROUPFEMALES"));
        const int mixed = BoundedCount(ds.get(), QStringLiteral("NUM_OF_GROUPMIXED"));
        const QString groupid = ds->GetField(QStringLiteral("GROUPID"));
        // A record with the id of an existing group adds members to it, and its other fields are
        // not used. A record without an id always makes a new group.
        TOV_GuestGroup* group = groupid.isEmpty() ? nullptr : event->GroupList()->GetGroupById(groupid);
        if (bTestRun) {
            const QString name = group ? group->GroupName() : ds->GetField(QStringLiteral("GROUPNAME"));
            // One entry per member that would be made: 2, 3 and 1 give six entries, all with the
            // name of the group, because the members have no names yet.
            for (int k = 0; k < males + females + mixed; ++k)
                AddResult(importresult, &TImportResultData::AddedKeyList, name, nullptr);
            continue;
        }
        if (!group) {
            auto created = std::make_unique<TOV_GuestGroup>(ds.get(), *event);
            event->GroupList()->AddGroup(created.get());
            group = created.release();
        }
        // The number of members before filling marks where the new ones start. If the group had 4
        // and gets 3, the loop below reports positions 4 to 6 and leaves out the older members.
        const int m = group->GuestCount();
        group->populateGroup(males, females, mixed);
        LogEntry(QStringLiteral("IMPORT_GROUP_ADDED %s %d"), {group->GroupName(), group->Index()});
        for (int k = m; k < group->GuestCount(); ++k) {
            TOV_Guest* member = group->MemberAt(k);
            AddResult(importresult, &TImportResultData::AddedKeyList,
                      member->GuestData()->GetField(QStringLiteral("NAME")), member);
        }
    }
}

// ---------------------------------------------------------------------------
// Database rows

void TPersonList::ImportDBEntries(QList<TGenericDataSet*>& entries,
                                  const std::function<void(int done, int total)>& progress)
{
    // Told guest by guest, the windows would rebuild their lists and the
    // log console lay itself out anew for every row.
    TListNoticeHold hold(EventOf(this));
    // Declared after the hold and so destroyed before it: the log text is written first, then the
    // held notices are released.
    TLogBatch log;
    QSet<QString> existing;
    existing.reserve(500);
    // The names the guests show now: a list read from a file stored its
    // lines before the names were made.
    for (const Line& line : guestlist)
        existing.insert(AsciiLower(line.guest->GuestName()));
    bool yesToAll = false;
    bool noToAll = false;
    bool cancelled = false;
    const int total = static_cast<int>(entries.size());
    constexpr int ProgressEvery = 100;
    for (qsizetype i = 0; i < entries.size() && !cancelled; ++i) {
        // Called for rows 0, 100, 200 and so on, before the row is worked on, so that reporting
        // does not slow down a long import.
        if (progress && i % ProgressEvery == 0)
            progress(static_cast<int>(i), total);
        // The row is taken over from the caller and its place in the list is emptied, so it is
        // freed exactly once, whether it becomes a guest or not. After a cancel the rows not yet
        // reached still belong to the caller.
        std::unique_ptr<TGenericDataSet> entry(entries[i]);
        entries[i] = nullptr;
        if (!entry || entry->IsEmpty())
            continue;
        auto* ds = TGuestDataset::CreateDataset(entry.get());
        DefaultForImport(ds);
        auto guest = NewGuestOver(ds, *this);
        // The name is taken from the finished guest, after the defaults, so it is compared in the
        // form the list would show.
        const QString name = guest->GuestName();
        bool add = yesToAll || !existing.contains(AsciiLower(name));
        // The question comes only for a name that exists already. After "no to all" such rows are
        // skipped silently, while rows with new names are still added.
        if (!add && !noToAll) {
            switch (AskYesNoToAll(QStringLiteral("PROMPT_IMPORT_DUPLICATE"), {name}, 1)) {
            case ov::mrYes: add = true; break;
            case ov::mrYesToAll: add = yesToAll = true; break;
            case ov::mrNoToAll: noToAll = true; break;
            // Cancelling ends the loop after this row, which is not added. Guests added before it
            // stay in the list.
            case ov::mrCancel: cancelled = true; break;
            default: break;
            }
        }
        if (!add)
            continue;
        AddGuest(guest.get());
        TOV_Guest* g = guest.release();
        g->SetImageIndex(ImageIndexOf(g));
        log.Add(QStringLiteral("IMPORT_GUEST_ADDED %s %d"), {name, IndexOf(g)});
    }
    // The last call reports the full total even after a cancel, so a progress display is brought
    // to its end.
    if (progress)
        progress(total, total);
    Notify(TGuestNotifier::lnGuestListChanged);
}

// ---------------------------------------------------------------------------
// Exchange records

void TPersonList::ImportDatasets(const QList<TGenericDataSet*>& entries, bool bComplete, bool bTestRun,
                                 TImportResultData* importresult)
{
    if (importresult && bTestRun)
        importresult->SetTestRun(true);
    const QString codeField = QStringLiteral("EVENT_Anmeldecode");
    QHash<QString, TOV_Guest*> byCode;
    byCode.reserve(500);
    for (const Line& line : guestlist) {
        const QString code = line.guest->GuestData()->GetField(codeField);
        // Guests without a code are left out of the map, so this import can neither update nor
        // remove them.
        if (!code.isEmpty())
            byCode.insert(AsciiLower(code), line.guest);
    }

    TEventDataset* event = EventOf(this);
    TGuestValueReader reader(event, !bTestRun);
    TListNoticeHold hold(bTestRun ? nullptr : event);
    int codedRecords = 0;
    for (TGenericDataSet* entry : entries) {
        if (!entry || entry->IsEmpty())
            continue;
        const QString code = entry->GetField(codeField);
        // A record without a code cannot be matched to a guest, so it is skipped and does not
        // count as coded.
        if (code.isEmpty())
            continue;
        ++codedRecords;
        const QString folded = AsciiLower(code);
        TOV_Guest* existing = byCode.value(folded, nullptr);
        // A guest that a record has claimed leaves the map. What is left after the loop are the
        // coded guests that the batch does not mention.
        byCode.remove(folded);
        if (bTestRun) {
            if (existing) {
                AddResult(importresult, &TImportResultData::UpdatedKeyList, code, existing);
            } else {
                auto standIn = NewGuestOver(TGuestDataset::CreateDataset(entry), *this);
                AddResult(importresult, &TImportResultData::AddedKeyList,
                          standIn->GuestData()->GetField(QStringLiteral("NAME")), nullptr);
            }
            continue;
        }
        // Values are converted in a copy, so the caller's records stay as they came.
        std::unique_ptr<TGuestDataset> copy(TGuestDataset::CreateDataset(entry));
        // Roles and groups travel by name.
        for (int f = 0; f < copy->Count(); ++f)
            copy->SetField(copy->NameAt(f), reader.StoredValue(copy->NameAt(f), copy->ValueAt(f)));
        DefaultForImport(copy.get());
        if (existing) {
            existing->GuestData()->UpdateFrom(copy.get(), QString());
            // The guest keeps its invited state apart from the field, so it is set again after the
            // update; a missing value counts as not invited.
            existing->SetInvited(existing->GuestData()->GetFieldAsBoolean(QStringLiteral("INVITED"), false));
            existing->SetImageIndex(ImageIndexOf(existing));
            AddResult(importresult, &TImportResultData::UpdatedKeyList, code, existing);
        } else {
            auto guest = NewGuestOver(copy.release(), *this);
            AddGuest(guest.get());
            TOV_Guest* g = guest.release();
            TakeRole(g);
            JoinNamedGroup(event, g);
            g->SetImageIndex(ImageIndexOf(g));
            AddResult(importresult, &TImportResultData::AddedKeyList, g->GuestData()->GetField(QStringLiteral("NAME")),
                      g);
        }
    }

    // Coded guests the batch lacks leave only when the batch is known to be
    // the whole list: never for an empty, truncated or test batch.
    if (bComplete && codedRecords > 0 && !bTestRun && !byCode.isEmpty()) {
        QSet<TOV_Guest*> leaving;
        for (TOV_Guest* g : std::as_const(byCode))
            leaving.insert(g);
        // The guests are gathered first, because RemoveGuest changes the list that is being walked
        // here. Going through the list also makes them leave in list order and not in the random
        // order of the hash.
        std::vector<TOV_Guest*> order;
        for (const Line& line : guestlist)
            if (leaving.contains(line.guest))
                order.push_back(line.guest);
        for (TOV_Guest* g : order) {
            // The guest is taken out of the list before it is freed, so the list never holds a
            // pointer to a deleted guest.
            RemoveGuest(g);
            delete g;
        }
    }
    // A test run has changed nothing, so the windows have nothing to reload.
    if (!bTestRun)
        Notify(TGuestNotifier::lnGuestListChanged);
}
