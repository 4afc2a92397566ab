#pragma once
// Opening and saving event files. The file is read whole and handed to the
// event file reader (eventparser.h); saving writes the whole event through
// TEventDataset::writexml to a temporary file that replaces the old one,
// which is kept as NAME.ove.bak.

#include <QByteArray>
#include <QString>

#include <memory>

class TEventDataset;

// Event files larger than this are refused unread: four times the largest
// event the reader's bounds let through (45,000 guests at 4,500 tables of
// ten, 33 MB), so that a file within them cannot take minutes and
// gigabytes with long texts.
inline constexpr qint64 MaxEventFileSize = 128LL * 1024 * 1024;

// The bytes of a file the readers take whole (an event or room file): a
// regular file of at most maxSize bytes. Throws EEventFileError naming the
// file ("<file>: not a readable <kind>", or why it could not be read).
QByteArray ReadWholeFile(const QString& fileName, qint64 maxSize, const QString& kind);
// Reads and parses the file. Throws EEventFileError naming the file.
std::unique_ptr<TEventDataset> LoadEventFile(const QString& fileName);
// Writes the event; on success clears Modified. Throws EInOutError (the old
// file and the flags stay as they were). With `backupError` given, a backup
// of the old file that cannot be kept does not stop the save; *backupError
// then says why.
void SaveEventFile(TEventDataset* event, const QString& fileName, QString* backupError = nullptr);
// The event file text (what SaveEventFile writes).
QByteArray EventFileText(TEventDataset* event);
