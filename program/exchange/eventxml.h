#pragma once
// The event exchange file (root Austauschdaten): the participants of one
// event travel between the program and an event-registration system. The
// writer puts out every guest with a registration code (EVENT_Anmeldecode)
// together with the event's id in that system and counts the guests it
// left out; the reader checks that a file is meant for this event (the
// system's files and the program's own) and merges its participants into
// the guest list by registration code: known guests are updated, new codes
// added, and coded guests the file no longer lists are removed.
// xmlimport.map says which guest field travels under which element name and
// how values translate; roles and groups travel by name.
//
// A file is taken whole or not at all: a file that is not well-formed, not
// UTF-8 (or says it is something else), cut off, holds an element where the
// format has none, a formula, a value too long, or a participant without a
// registration code or with one repeated, changes nothing in the event;
// the reason is reported with the line (error()).

#include "exchange/textimport.h"
#include "foundation/dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TEventDataset;

namespace ovexchange {

// One map section as ordered name=value pairs with look-up ignoring case.
class TXMLMapSection {
public:
    void Load(const QStringList& lines);
    QString Value(const QString& name) const;
    const QList<QPair<QString, QString>>& Pairs() const { return FPairs; }

private:
    QList<QPair<QString, QString>> FPairs;
    QHash<QString, QString> FByName;
};

struct TXMLExchangeMap {
    TXMLMapSection importFields, importValues, exportFields, exportMetadata, exportValues;
    // The sections of `file` (xmlimport.map); false when it cannot be read.
    bool Load(const QString& file);
};

// The result of reading an exchange file.
struct TXMLExchangeData {
    std::unique_ptr<TGenericDataSet> metadata = std::make_unique<TGenericDataSet>();
    std::vector<std::unique_ptr<TGenericDataSet>> participants;
    std::vector<qint64> lines; // the line each participant begins on
};

class TOV_XMLImport {
public:
    explicit TOV_XMLImport(const TXMLExchangeMap& map);

    // Reads and checks the bytes of a file; true when the whole file may be
    // merged. `name` names the file in the messages.
    bool ReadExchangeData(const QByteArray& bytes, const QString& name);
    // Checks the file's direction and event id against `event`, then sets
    // the event id (an event that has one keeps it) and merges. True when
    // the event was changed. Counts of the merge in added/updated/removed.
    bool MergeInto(TEventDataset* event);
    // Reads the file and merges it; nothing happens when it does not exist.
    bool ImportEventXML(const QString& importfile, TEventDataset* event);

    const TXMLExchangeData& Data() const { return FData; }
    const QString& error() const { return FError; }
    int added = 0, updated = 0, removed = 0;

private:
    const TXMLExchangeMap& FMap;
    TXMLExchangeData FData;
    QString FError;
};

class TOV_XMLExport {
public:
    // Collects the metadata and the coded guests of `event`. `now` is the
    // time stamp (ISO, seconds).
    TOV_XMLExport(const TXMLExchangeMap& map, TEventDataset* event, const QDateTime& now);
    // The file's bytes: UTF-8 with byte-order mark, CR LF line ends.
    QByteArray ExportText();
    // Writes the file in place of an old one (atomically); false with
    // error() set.
    bool ExportEventXML(const QString& filename);
    const QString& error() const { return FError; }
    int Count() const { return static_cast<int>(FDatasetList.size()); }
    // Guests left out because they have no registration code.
    int LeftOut() const { return FLeftOut; }

private:
    const TXMLExchangeMap& FMap;
    int FLeftOut = 0;
    TGenericDataSet FMetadata;
    std::vector<std::unique_ptr<TGenericDataSet>> FDatasetList;
    QString FError;
};

// Caps of the reader: a participant may become a guest, and one import
// makes at most as many guests as a text import.
inline constexpr int MaxExchangeParticipants = MaxImportGuests;

} // namespace ovexchange
