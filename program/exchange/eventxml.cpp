#include "exchange/eventxml.h"

#include "event/eventdata.h"
#include "event/importdata.h"
#include "event/personlist.h"
#include "exchange/textimport.h"
#include "foundation/inifile.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/atomicfile.h"
#include "platform/xmlreader.h"
#include "rooms/guest.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ovexchange {

namespace {

const QString kCodeField = QStringLiteral("EVENT_Anmeldecode");
const QString kEventIdField = QStringLiteral("EVENT_VeranstaltungId");
const QString kDirection = QStringLiteral("EXCHANGE_DIR");

QString Msg(const char* key, const char* def, std::initializer_list<ov::FormatArg> args = {})
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromUtf8(def), args);
}

class TOV_XMLImportParser : public ov::XmlHandler {
public:
    TOV_XMLImportParser(const TXMLExchangeMap& map, TXMLExchangeData& data) : map_(map), data_(data) {}

    void startElement(const QString& name) override
    {
        text_.clear();
        if (name == QLatin1String("Metadaten")) {
            current_ = data_.metadata.get();
            key_.clear();
        } else if (name == QLatin1String("Beteiligte")) {
            current_ = nullptr;
            key_.clear();
        } else if (name == QLatin1String("Beteiligter")) {
            if (static_cast<int>(data_.participants.size()) >= MaxExchangeParticipants) {
                tooMany = true;
                current_ = nullptr;
                return;
            }
            data_.participants.push_back(std::make_unique<TGenericDataSet>());
            current_ = data_.participants.back().get();
            key_.clear();
            ++openParticipants;
        } else if (current_) {
            key_ = map_.importFields.Value(name);
        }
    }
    void characters(const QString& text) override
    {
        if (current_ && !key_.isEmpty()) {
            if (text_.size() + text.size() > MaxFieldLength)
                tooLong = true;
            else
                text_ += text;
        }
    }
    void endElement(const QString& name) override
    {
        if (current_ && !key_.isEmpty()) {
            // The whole text of the element: an entity splits it into runs.
            const QString mapped = map_.importValues.Value(key_ + u'.' + text_);
            const QString value = (mapped.isEmpty() ? text_ : mapped).trimmed();
            if (!value.isEmpty())
                current_->SetField(key_, value);
        }
        key_.clear();
        text_.clear();
        if (name == QLatin1String("Beteiligter"))
            --openParticipants;
    }

    bool tooLong = false;
    bool tooMany = false;
    int openParticipants = 0;

private:
    const TXMLExchangeMap& map_;
    TXMLExchangeData& data_;
    TGenericDataSet* current_ = nullptr;
    QString key_;
    QString text_;
};

} // namespace

// ---- Map --------------------------------------------------------------------------------------------------

void TXMLMapSection::Load(const QStringList& lines)
{
    pairs_.clear();
    byName_.clear();
    for (const QString& line : lines) {
        const QString name = NameOfLine(line).trimmed();
        if (name.isEmpty())
            continue;
        const QString value = ValueOfLine(line).trimmed();
        pairs_.append({name, value});
        if (!byName_.contains(name.toLower()))
            byName_.insert(name.toLower(), value);
    }
}

QString TXMLMapSection::Value(const QString& name) const { return byName_.value(name.toLower()); }

bool TXMLExchangeMap::Load(const QString& file)
{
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
    FData.metadata = std::make_unique<TGenericDataSet>();
    FData.participants.clear();
    FError.clear();
    if (bytes.size() > MaxImportBytes) {
        FError = Msg("IMPORT_FILE_TOO_LARGE", "The file %s is larger than %d MB; it is not imported.",
                     {name, int(MaxImportBytes / (1024 * 1024))});
        return false;
    }
    TOV_XMLImportParser parser(FMap, FData);
    ov::XmlReader reader;
    if (!reader.parse(bytes, parser) || parser.openParticipants != 0) {
        const ov::XmlError e = reader.firstError();
        FError = Msg("OV_EVENT_EXCHANGEFILE_DAMAGED",
                     "The exchange file %s cannot be read whole (%s, line %d). It may be cut off or not be UTF-8 "
                     "text. Nothing was changed.",
                     {name, e.message, int(e.line)});
        return false;
    }
    if (parser.tooMany) {
        FError = Msg("OV_EVENT_EXCHANGEFILE_TOO_MANY",
                     "The exchange file %s lists more than %d participants. "
                     "Nothing was changed.",
                     {name, MaxExchangeParticipants});
        return false;
    }
    if (parser.tooLong) {
        FError = Msg("OV_EVENT_EXCHANGEFILE_TOO_LONG",
                     "The exchange file %s holds a value longer than %d characters. Nothing was changed.",
                     {name, MaxFieldLength});
        return false;
    }
    QSet<QString> codes;
    for (size_t i = 0; i < FData.participants.size(); ++i) {
        const QString code = FData.participants[i]->GetField(kCodeField);
        if (code.isEmpty()) {
            FError = Msg("OV_EVENT_EXCHANGEFILE_NO_CODE",
                         "Participant %d of the exchange file %s has no registration code. Nothing was changed: "
                         "without its code the participant cannot be matched, and guests could be removed wrongly.",
                         {int(i + 1), name});
            return false;
        }
        if (codes.contains(code.toLower())) {
            FError = Msg("OV_EVENT_EXCHANGEFILE_DUPLICATE_CODE",
                         "The registration code %s stands twice in the exchange file %s. Nothing was changed.",
                         {code, name});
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
    if (FData.metadata->GetField(kDirection) != QLatin1String("EVENT_nach_Orvanel")) {
        FError = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OV_EVENT_EXCHANGEFILE_WRONG_FORMAT"),
                               QStringLiteral("OV_EVENT_EXCHANGEFILE_WRONG_FORMAT"));
        return false;
    }
    const QString ownId = event->GetField(kEventIdField);
    const QString fileId = FData.metadata->GetField(kEventIdField);
    if (!ownId.isEmpty() && ownId != fileId) {
        FError = LocalizedText(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("OV_EVENT_EVENTID_MISMATCH"),
                               QStringLiteral("OV_EVENT_EVENTID_MISMATCH"));
        return false;
    }
    // An event without an id takes the file's; one that has an id keeps it.
    if (ownId.isEmpty() && !fileId.isEmpty())
        event->SetField(kEventIdField, fileId);
    QList<TGenericDataSet*> entries;
    for (const auto& p : FData.participants)
        entries << p.get();
    TPersonList* list = event->GuestList();
    const int before = list->count();
    TImportResultData result;
    list->ImportDatasets(entries, true, false, &result);
    added = result.EInsertCount();
    updated = result.EUpdateCount();
    removed = before + added - list->count();
    return true;
}

bool TOV_XMLImport::ImportEventXML(const QString& importfile, TEventDataset* event)
{
    QFile f(importfile);
    if (!f.exists())
        return false;
    if (!f.open(QIODevice::ReadOnly)) {
        FError = Msg("FILE_READ_ERROR", "The file %s cannot be read.", {importfile});
        return false;
    }
    const QByteArray bytes = f.read(MaxImportBytes + 1);
    return ReadExchangeData(bytes, QFileInfo(importfile).fileName()) && MergeInto(event);
}

// ---- Writing ------------------------------------------------------------------------------------------

TOV_XMLExport::TOV_XMLExport(const TXMLExchangeMap& map, TEventDataset* event, const QDateTime& now) : FMap(map)
{
    FMetadata.SetField(kDirection, QStringLiteral("Orvanel_nach_EVENT"));
    FMetadata.SetField(QStringLiteral("TIMESTAMP"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    if (!event)
        return;
    FMetadata.SetField(kEventIdField, event->GetField(kEventIdField));
    TPersonList* list = event->GuestList();
    for (int i = 0; i < list->count(); ++i) {
        TOV_Guest* g = list->GuestAt(i);
        if (g->GetFieldValue(kCodeField).isEmpty())
            continue;
        auto ds = std::make_unique<TGenericDataSet>();
        ds->Assign(g->GuestData());
        for (const auto& [field, element] : FMap.exportFields.Pairs()) {
            const QString v = g->GetFieldValue(field);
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
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&out](const QByteArray& text) { out += text + "\r\n"; };
    auto element = [](const QString& name, const QString& value) {
        const QByteArray n = name.toUtf8();
        if (value.isEmpty())
            return "<" + n + " />";
        return "<" + n + ">" + XmlEscapeTextUtf8(value) + "</" + n + ">";
    };
    line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    line("<Austauschdaten>");
    line("  <Metadaten>");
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
    if (!w.open() || !w.write(ExportText()) || !w.commit()) {
        FError = Msg("FILE_WRITE_ERROR", "The file %s cannot be written: %s", {filename, w.errorString()});
        return false;
    }
    return true;
}

} // namespace ovexchange
