/*
 * Turns exchange-file bytes into checked participant datasets and merges them into an event's
 * guest list, and writes the guests out in the same format. Reading runs in two stages:
 * ReadExchangeData fills FData through the parser and rejects the file on the first fault, then
 * MergeInto compares the metadata with the event and changes it. MergeInto does not repeat the
 * first stage's checks, so it may only follow a successful read. Writing collects everything in
 * the constructor, and ExportText formats that collection. Both directions rename fields and
 * translate values through one TXMLExchangeMap, held by reference, which must outlive the reader
 * or writer.
 */
#include "exchange/eventxml.h"

#include "event/eventdata.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/textimport.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "foundation/xmlerrortext.h"
#include "platform/atomicfile.h"
#include "platform/xmlreader.h"
#include "rooms/guest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace ovexchange {

namespace {

// These are field keys inside the program, not element names in the file. The import map has to
// lead to them, or the checks for code, event id and direction find nothing.
const QString kCodeField = QStringLiteral("EVENT_Anmeldecode");
const QString kEventIdField = QStringLiteral("EVENT_VeranstaltungId");
const QString kDirection = QStringLiteral("EXCHANGE_DIR");

QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args = {})
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromUtf8(def), args);
}

// Reads what the format puts where it puts it: the root Austauschdaten
// holds one Metadaten and one Beteiligte; Beteiligte holds the participants
// (Beteiligter); Metadaten and each participant hold field elements of
// text. Anything elsewhere is refused with its line, so that a participant
// outside its list can never count (and remove other guests).
class TOV_XMLImportParser : public ov::XmlHandler {
public:
    // Map, data and reader are kept by reference and must outlive the parser. The reader has to be
    // the one that calls these handlers, because its lineNumber() supplies the lines for the
    // messages.
    TOV_XMLImportParser(const TXMLExchangeMap& map, TXMLExchangeData& data, const ov::XmlReader& reader,
                        const QString& fileName)
        : map_(map), data_(data), reader_(reader), file_(fileName)
    {
    }

    void startElement(const QString& name) override
    {
        const QString parent = path_.empty() ? QString() : path_.back();
        // Pushed even once a fault is set, so that the pop in endElement stays balanced. The
        // parent has to be read before this.
        path_.push_back(name);
        text_.clear();
        key_.clear();
        // The first fault stays: the handlers do not stop the reader, but from here on they store
        // nothing more.
        if (!fault.isEmpty())
            return;
        const qint64 line = reader_.lineNumber();
        if (!placed(name, parent)) {
            fault = Msg("OV_EVENT_EXCHANGEFILE_MISPLACED",
                        "The exchange file %s holds the element %s in line %d, where the format has none. Nothing "
                        "was changed.",
                        {file_, name, line});
            return;
        }
        if (name == QLatin1String("Metadaten")) {
            current_ = data_.metadata.get();
        } else if (name == QLatin1String("Beteiligte")) {
            current_ = nullptr;
        } else if (name == QLatin1String("Beteiligter")) {
            if (static_cast<int>(data_.participants.size()) >= MaxExchangeParticipants) {
                fault = Msg("OV_EVENT_EXCHANGEFILE_TOO_MANY",
                            "The exchange file %s lists more than %d participants. Nothing was changed.",
                            {file_, MaxExchangeParticipants});
                return;
            }
            data_.participants.push_back(std::make_unique<TGenericDataSet>());
            // Grows in step with participants, so that the same index gives a participant and its
            // line in the later code check.
            data_.lines.push_back(line);
            current_ = data_.participants.back().get();
        } else if (current_) {
            // An element the map does not name yields an empty key, and its text is then ignored
            // instead of refused.
            key_ = map_.importFields.Value(name);
            keyLine_ = line;
        }
    }
    void characters(const QString& text) override
    {
        // Also drops the white space between elements, where no key is set.
        if (!fault.isEmpty() || !current_ || key_.isEmpty())
            return;
        // Tested before appending, so text_ never grows past the limit however many runs the text
        // arrives in.
        if (text_.size() + text.size() > MaxFieldLength)
            fault = Msg("OV_EVENT_EXCHANGEFILE_TOO_LONG",
                        "The exchange file %s holds a value longer than %d characters in line %d. Nothing was "
                        "changed.",
                        {file_, MaxFieldLength, keyLine_});
        else
            text_ += text;
    }
    void endElement(const QString& name) override
    {
        if (!path_.empty())
            path_.pop_back();
        if (fault.isEmpty() && current_ && !key_.isEmpty()) {
            // The whole text of the element: an entity splits it into runs.
            const QString mapped = map_.importValues.Value(key_ + u'.' + text_);
            const QString value = (mapped.isEmpty() ? text_ : mapped).trimmed();
            // Tests the translated and trimmed value, the very one that would be stored, so
            // neither a leading blank nor the map can carry a formula past it.
            if (LooksLikeFormula(value))
                fault = Msg("OV_EVENT_EXCHANGEFILE_FORMULA",
                            "The exchange file %s holds a spreadsheet formula in line %d (%s). Nothing was changed.",
                            {file_, keyLine_, value.left(40)});
            else if (!value.isEmpty())
                current_->SetField(key_, value);
        }
        key_.clear();
        text_.clear();
        // Closing a field keeps current_, so the next field goes to the same dataset; only the end
        // of the enclosing element lets go of it.
        if (name == QLatin1String("Metadaten") || name == QLatin1String("Beteiligter"))
            current_ = nullptr;
    }

    // Why the file is refused; empty while all is well.
    QString fault;

private:
    // Checking the direct parent is enough, because the parent was itself accepted by the same
    // rules: a Beteiligte can only stand in the root, so a Beteiligter inside it is at the right
    // depth.
    bool placed(const QString& name, const QString& parent)
    {
        // The element is already on the path, so a size of one means the root.
        if (path_.size() == 1)
            return name == QLatin1String("Austauschdaten");
        if (name == QLatin1String("Metadaten") || name == QLatin1String("Beteiligte")) {
            // Each list once, in the root.
            if (parent != QLatin1String("Austauschdaten") || seen_.contains(name))
                return false;
            seen_.insert(name);
            return true;
        }
        if (name == QLatin1String("Beteiligter"))
            return parent == QLatin1String("Beteiligte");
        // A field holds text only.
        return name != QLatin1String("Austauschdaten") &&
            (parent == QLatin1String("Metadaten") || parent == QLatin1String("Beteiligter"));
    }

    const TXMLExchangeMap& map_;
    TXMLExchangeData& data_;
    const ov::XmlReader& reader_;
    const QString file_;
    // The names of the open elements, the current one last.
    std::vector<QString> path_;
    QSet<QString> seen_;
    // The dataset that receives fields, or null outside Metadaten and Beteiligter. It is owned by
    // data_ through a unique_ptr, so it stays valid when the participants vector grows.
    TGenericDataSet* current_ = nullptr;
    // The field key of the open element; empty means its text is not collected.
    QString key_;
    qint64 keyLine_ = 0;
    QString text_;
};

// The encoding the first bytes show without a declaration: a byte-order
// mark, or the zero bytes of a "<" written in two or four bytes (how an XML
// reader recognises a file without a mark); empty for a file in bytes.
QString EncodingOfBytes(const QByteArray& bytes)
{
    auto zero = [&bytes](qsizetype i) { return i < bytes.size() && bytes[i] == '\0'; };
    // UTF-32 is tested first because its little-endian mark FF FE 00 00 begins with the UTF-16
    // mark FF FE. The explicit length of 4 is needed, as the zero bytes would otherwise end the
    // literal.
    if (bytes.startsWith(QByteArray("\x00\x00\xFE\xFF", 4)) || bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)) ||
        (zero(0) && zero(1) && zero(2) && !zero(3)) || (!zero(0) && zero(1) && zero(2) && zero(3)))
        return QStringLiteral("UTF-32");
    // A "<" in UTF-16 is 3C 00 or 00 3C, so exactly one of the first two bytes is zero. UTF-8 text
    // starting 3C 3F has none and falls through to the empty result.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || (bytes.size() >= 2 && zero(0) != zero(1)))
        return QStringLiteral("UTF-16");
    return {};
}

// The encoding an XML declaration at the start of the bytes names; empty
// when it names none.
QString DeclaredEncoding(const QByteArray& bytes)
{
    const qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (bytes.mid(start, 5) != "<?xml")
        return {};
    const qsizetype end = bytes.indexOf("?>", start);
    // If the declaration is never closed, 200 bytes are searched instead of the whole file.
    const QByteArray decl = bytes.mid(start, end < 0 ? 200 : end - start);
    static const QRegularExpression encoding(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(decl));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

// ---- Map --------------------------------------------------------------------------------------------------

void TXMLMapSection::Load(const QStringList& lines)
{
    FPairs.clear();
    FByName.clear();
    for (const QString& line : lines) {
        const QString name = NameOfLine(line).trimmed();
        if (name.isEmpty())
            continue;
        const QString value = ValueOfLine(line).trimmed();
        // The pairs keep every named line in file order, repeats included, while look-up keeps the
        // first: A=1 and a=2 give two pairs, and Value("A") returns 1.
        FPairs.append({name, value});
        if (!FByName.contains(name.toLower()))
            FByName.insert(name.toLower(), value);
    }
}

// Returns an empty string both for an unknown name and for one with an empty value; callers treat
// the two alike.
QString TXMLMapSection::Value(const QString& name) const { return FByName.value(name.toLower()); }

bool TXMLExchangeMap::Load(const QString& file)
{
    // Returns before any section is touched, so a failed load leaves the earlier map in place.
    if (!QFileInfo(file).isFile())
        return false;
    TUTF8IniFile ini(file);
    auto load = [&ini](TXMLMapSection& s, const char* section) {
        QStringList lines;
        ini.ReadSectionValues(QString::fromLatin1(section), lines);
        s.Load(lines);
    };
    load(importFields, "IMPORT_FIELDS");
    load(importValues, "IMPORT_VALUES");
    load(exportFields, "EXPORT_FIELDS");
    load(exportMetadata, "EXPORT_METADATA");
    load(exportValues, "EXPORT_VALUES");
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------------

TOV_XMLImport::TOV_XMLImport(const TXMLExchangeMap& map) : FMap(map) {}

bool TOV_XMLImport::ReadExchangeData(const QByteArray& bytes, const QString& name)
{
    // Everything from an earlier read is dropped first. After a failed read FData may be partly
    // filled and must not be merged.
    FData.metadata = std::make_unique<TGenericDataSet>();
    FData.participants.clear();
    FData.lines.clear();
    FError.clear();
    if (bytes.size() > MaxImportBytes) {
        FError = Msg("IMPORT_FILE_TOO_LARGE", "The file %s is larger than %d MB; it is not imported.",
                     {name, int(MaxImportBytes / (1024 * 1024))});
        return false;
    }
    // The format is UTF-8; a file that says it is something else is another
    // kind of file (or one a program changed on the way).
    // Without a mark an XML reader still recognises UTF-16 by its zero
    // bytes and would read it.
    QString encoding = EncodingOfBytes(bytes);
    if (encoding.isEmpty())
        encoding = DeclaredEncoding(bytes);
    // No mark and no declared encoding passes, since XML without either is UTF-8.
    if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
        FError = Msg("OV_EVENT_EXCHANGEFILE_ENCODING",
                     "The exchange file %s is written in %s; exchange files are UTF-8 text. Nothing was changed.",
                     {name, encoding});
        return false;
    }
    ov::XmlReader reader;
    TOV_XMLImportParser parser(FMap, FData, reader, name);
    const bool whole = reader.parse(bytes, parser);
    // Asked before the reader's own result, because a fault names the exact rule and line, and a
    // well-formed file can have one too.
    if (!parser.fault.isEmpty()) {
        FError = parser.fault;
        return false;
    }
    if (!whole) {
        const ov::XmlError e = reader.firstError();
        // The reader's place and reason close the text on their own line:
        // its reason ends in its own full stop.
        FError = Msg("OV_EVENT_EXCHANGEFILE_DAMAGED",
                     "The exchange file %s cannot be read whole; it may be cut off or not be UTF-8 text. Nothing "
                     "was changed.\n%s",
                     {name, XmlErrorAt(e)});
        return false;
    }
    // Codes are compared in lower case, so AB1 and ab1 count as the same participant and the file
    // is refused.
    QSet<QString> codes;
    for (size_t i = 0; i < FData.participants.size(); ++i) {
        const QString code = FData.participants[i]->GetField(kCodeField);
        const qint64 line = FData.lines[i];
        if (code.isEmpty()) {
            FError = Msg("OV_EVENT_EXCHANGEFILE_NO_CODE",
                         "Participant %d of the exchange file %s (line %d) has no registration code. Nothing was "
                         "changed: without its code the participant cannot be matched, and guests could be removed "
                         "wrongly.",
                         {int(i + 1), name, line});
            return false;
        }
        if (codes.contains(code.toLower())) {
            FError = Msg("OV_EVENT_EXCHANGEFILE_DUPLICATE_CODE",
                         "The registration code %s stands twice in the exchange file %s (again in line %d). Nothing "
                         "was changed.",
                         {code, name, line});
            return false;
        }
        codes.insert(code.toLower());
    }
    return true;
}

bool TOV_XMLImport::MergeInto(TEventDataset* event)
{
    added = updated = removed = 0;
    if (!event)
        return false;
    // The registration system's file, or one the program wrote itself (a
    // copy of the guests read back).
    const QString direction = FData.metadata->GetField(kDirection);
    // An absent direction is empty and is refused here as well, before the event is touched.
    if (direction != QLatin1String("EVENT_nach_Orvanel") && direction != QLatin1String("Orvanel_nach_EVENT")) {
        FError = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OV_EVENT_EXCHANGEFILE_WRONG_FORMAT"),
                               QStringLiteral("OV_EVENT_EXCHANGEFILE_WRONG_FORMAT"));
        return false;
    }
    const QString ownId = event->GetField(kEventIdField);
    const QString fileId = FData.metadata->GetField(kEventIdField);
    // An event with an id also refuses a file that carries none, since the empty string differs
    // from it.
    if (!ownId.isEmpty() && ownId != fileId) {
        FError = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OV_EVENT_EVENTID_MISMATCH"),
                               QStringLiteral("OV_EVENT_EVENTID_MISMATCH"));
        return false;
    }
    // An event without an id takes the file's; one that has an id keeps it.
    if (ownId.isEmpty() && !fileId.isEmpty())
        event->SetField(kEventIdField, fileId);
    QList<TGenericDataSet*> entries;
    // The list gets plain pointers; FData keeps ownership of the datasets.
    for (const auto& p : FData.participants)
        entries << p.get();
    TPersonList* list = event->GuestList();
    const int before = list->count();
    TImportResultData result;
    list->ImportDatasets(entries, true, false, &result);
    added = result.EInsertCount();
    updated = result.EUpdateCount();
    // Worked out from the counts: 10 guests before, 3 added and 11 afterwards give 10 + 3 - 11 = 2
    // removed. Updates do not change the count.
    removed = before + added - list->count();
    return true;
}

bool TOV_XMLImport::ImportEventXML(const QString& importfile, TEventDataset* event)
{
    QFile f(importfile);
    // Returns false without setting an error, so an absent file can be told from an unreadable one
    // only by error().
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        FError = Msg("FILE_READ_ERROR", "The file %s cannot be read.", {importfile});
        return false;
    }
    // One byte more than allowed is enough for ReadExchangeData to see that the file is too large,
    // without loading all of it.
    const QByteArray bytes = f.read(MaxImportBytes + 1);
    return ReadExchangeData(bytes, QFileInfo(importfile).fileName()) && MergeInto(event);
}

// ---- Writing ------------------------------------------------------------------------------------------

TOV_XMLExport::TOV_XMLExport(const TXMLExchangeMap& map, TEventDataset* event, const QDateTime& now) : FMap(map)
{
    FMetadata.SetField(kDirection, QStringLiteral("Orvanel_nach_EVENT"));
    FMetadata.SetField(QStringLiteral("TIMESTAMP"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    // Without an event the export still has direction and time stamp, but no event id and no
    // guests.
    if (!event)
        return;
    FMetadata.SetField(kEventIdField, event->GetField(kEventIdField));
    TPersonList* list = event->GuestList();
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        // The registration system knows its participants by their code.
        if (g->GetFieldValue(kCodeField).isEmpty()) {
            ++FLeftOut;
            continue;
        }
        auto ds = std::make_unique<TGenericDataSet>();
        ds->Assign(g->GuestData());
        for (const auto& [field, element] : FMap.exportFields.Pairs()) {
            // Roles and groups travel by name: their ids are the event's own.
            const QString v = field.compare(QLatin1String("GROUPID"), Qt::CaseInsensitive) == 0
                ? GuestValueText(g, field)
                : g->GetFieldValue(field);
            // Assign has already brought in the guest's stored values, such as the raw GROUPID. If
            // the text to export is empty, that stored value must go, or ExportText would write
            // it.
            if (v.isEmpty())
                ds->RemoveField(field);
            else
                ds->SetField(field, v);
        }
        FDatasetList.push_back(std::move(ds));
    }
}

QByteArray TOV_XMLExport::ExportText()
{
    // The byte-order mark comes first; DeclaredEncoding skips these three bytes when the file is
    // read back.
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&out](const QByteArray& text) { out += text + "\r\n"; };
    auto element = [](const QString& name, const QString& value) {
        const QByteArray n = name.toUtf8();
        // An empty value still gets its element, so each participant carries the same elements in
        // the same order.
        if (value.isEmpty())
            return "<" + n + " />";
        return "<" + n + ">" + XmlEscapeTextUtf8(value) + "</" + n + ">";
    };
    line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    line("<Austauschdaten>");
    line("  <Metadaten>");
    // The program can read its own file back only if importFields turns these element names into
    // the same keys again, since MergeInto looks for the direction and event id under them.
    for (const char* key : {"TIMESTAMP", "EVENT_VeranstaltungId", "EXCHANGE_DIR"}) {
        const QString name = FMap.exportMetadata.Value(QLatin1String(key));
        // An element name the map gives must be one XML can carry.
        if (IsPlainXmlName(name))
            line("    " + element(name, FMetadata.GetField(QLatin1String(key))));
    }
    line("  </Metadaten>");
    line("  <Beteiligte>");
    for (const auto& ds : FDatasetList) {
        line("    <Beteiligter>");
        for (const auto& [field, name] : FMap.exportFields.Pairs()) {
            if (!IsPlainXmlName(name))
                continue;
            QString v = ds->GetField(field);
            if (!v.isEmpty()) {
                // The reverse of the import translation, keyed by the program's field name and
                // value; a value without an entry goes out unchanged.
                const QString mapped = FMap.exportValues.Value(field + u'.' + v);
                if (!mapped.isEmpty())
                    v = mapped;
            }
            line("      " + element(name, v));
        }
        line("    </Beteiligter>");
    }
    line("  </Beteiligte>");
    line("</Austauschdaten>");
    return out;
}

bool TOV_XMLExport::ExportEventXML(const QString& filename)
{
    ov::AtomicFileWriter w(filename);
    // The steps run in order and stop at the first failure, so commit is reached only after the
    // whole text was written.
    if (!w.open() || !w.write(ExportText()) || !w.commit()) {
        FError = Msg("FILE_WRITE_ERROR", "The file %s cannot be written: %s", {filename, w.errorString()});
        return false;
    }
    return true;
}

} // namespace ovexchange
