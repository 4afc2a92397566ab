/*
 * Stores settings in ini files through an in-memory copy of the file's lines, shared by all
 * TUTF8IniFile objects on the same absolute path. A call encodes its names and value; the shared
 * document then reloads the file if it has changed on disk, searches or edits the lines and, after
 * an edit, writes the whole file back. Between BeginUpdate and EndUpdate edits stay in memory
 * until the outermost EndUpdate saves them in one write. A failed save drops the edits from
 * memory. TUTF8ConfigFile puts such a file on top of an optional fallback: reads consult both,
 * writes change the top file alone.
 */
#include "foundation/inifile.h"

#include "foundation/ovexceptions.h"
#include "foundation/ovuil.h"
#include "foundation/ovutils.h"
#include "platform/atomicfile.h"
#include "platform/hiddenchars.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <span>

// ---- TCustomIniFile -------------------------------------------------------

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int def)
{
    // An empty value counts as a missing one and gives the default. The typed methods go through
    // ReadString and WriteString, so a class that layers files gets them without versions of its
    // own.
    const QString s = ReadString(section, ident, QString());
    return s.isEmpty() ? def : StrToIntDefault(s, def);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool def)
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A section that has a header but no keys is reported as not existing.
bool TCustomIniFile::SectionExists(const QString& section)
{
    QStringList keys;
    ReadSection(section, keys);
    return !keys.isEmpty();
}

// ---- The shared in-memory copy of one ini file ----------------------------

namespace ov::detail {

// The lines are kept as text and parsed again at each lookup, so comments, blank lines and unknown
// text survive a save. Operations call refresh before they search, because line positions do not
// outlast a reload.
class IniDocument {
public:
    explicit IniDocument(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // False when the file has no such key.
    bool read(const QString& section, const QString& key, QString& value)
    {
        refresh();
        const auto [first, end] = sectionRange(section);
        if (first < 0)
            return false;
        for (qsizetype i = first + 1; i < end; ++i) {
            QString k, v;
            if (splitKey(lines_[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
                value = v;
                return true;
            }
        }
        return false;
    }

    QStringList keys(const QString& section)
    {
        QStringList out;
        forEachFirstKey(section, [&](const QString& k, const QString&) { out.append(k); });
        return out;
    }

    // Calls f(key, value) for the first line of every key of the section,
    // in file order (keys compared without regard to case).
    template <class F>
    void forEachFirstKey(const QString& section, F f)
    {
        refresh();
        const auto [first, end] = sectionRange(section);
        if (first < 0)
            return;
        // Holds the case-folded names already reported; a later duplicate is skipped, which agrees
        // with read, where the first line of a key wins.
        QSet<QString> seen;
        for (qsizetype i = first + 1; i < end; ++i) {
            QString k, v;
            if (splitKey(lines_[i], k, v) && !seen.contains(k.toCaseFolded())) {
                seen.insert(k.toCaseFolded());
                f(k, v);
            }
        }
    }

    QStringList sections()
    {
        refresh();
        QStringList out;
        QSet<QString> seen;
        for (const QString& line : lines_) {
            QString name;
            if (sectionName(line, name) && !seen.contains(name.toCaseFolded())) {
                seen.insert(name.toCaseFolded());
                out.append(name);
            }
        }
        return out;
    }

    // Returns false when the file could not be written; the copy in memory
    // then goes back to what the disk holds.
    const QString& lastError() const { return lastError_; }

    bool write(const QString& section, const QString& key, const QString& value)
    {
        refresh();
        const QString line = key + u'=' + value;
        auto [first, end] = sectionRange(section);
        if (first < 0) {
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
                lines_.append(QString());
            lines_.append(u'[' + section + u']');
            lines_.append(line);
            return save();
        }
        // Remembers where a new key goes: with the header at 4, keys at 5 and 6, a blank line at 7
        // and the next header at 8, the line is inserted at 7, ahead of the blank one. In a
        // section without keys it lands directly under the header.
        qsizetype lastKey = first;
        for (qsizetype i = first + 1; i < end; ++i) {
            QString k, v;
            if (splitKey(lines_[i], k, v)) {
                lastKey = i;
                if (k.compare(key, Qt::CaseInsensitive) == 0) {
                    if (v == value)
                        return true; // nothing changes on disk
                    lines_[i] = line;
                    return save();
                }
            }
        }
        lines_.insert(lastKey + 1, line);
        return save();
    }

    bool eraseSection(const QString& section)
    {
        refresh();
        auto [first, end] = sectionRange(section);
        if (first < 0)
            return true;
        // Everything up to the next header goes, comments and blank lines included.
        lines_.remove(first, end - first);
        return save();
    }

    bool deleteKey(const QString& section, const QString& key)
    {
        refresh();
        auto [first, end] = sectionRange(section);
        if (first < 0)
            return true;
        for (qsizetype i = first + 1; i < end; ++i) {
            QString k, v;
            if (splitKey(lines_[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
                lines_.remove(i);
                return save();
            }
        }
        return true;
    }

    // Makes the next access read the file even when its size and time look unchanged. Edits
    // waiting in a batch are kept, since a reload would lose them.
    void invalidate()
    {
        if (!dirty_)
            loaded_ = false;
    }

    // Calls may nest. The count belongs to the shared document, so a batch also holds back writes
    // made through other objects open on the same file.
    void beginUpdate() { ++batch_; }

    // False when the collected writes could not be saved.
    bool endUpdate()
    {
        if (batch_ > 0)
            --batch_;
        // The count must have reached 0 before save runs, or save would merely mark the edits as
        // waiting again.
        if (batch_ == 0 && dirty_)
            return save();
        return true;
    }

private:
    static bool sectionName(const QString& line, QString& name)
    {
        const QString t = line.trimmed();
        if (t.size() < 2 || !t.startsWith(u'['))
            return false;
        // Text after the first closing bracket is ignored: "[ Fonts ] x" names the section Fonts.
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            return false;
        name = t.mid(1, close - 1).trimmed();
        return true;
    }

    static bool splitKey(const QString& line, QString& key, QString& value)
    {
        // The first equals sign splits the line, so "a = b=c" has the key a and the value b=c.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            return false;
        key = line.left(eq).trimmed();
        // Comment lines that contain an equals sign, and headers such as "[x=1]", are not keys.
        if (key.isEmpty() || key.startsWith(u';') || key.startsWith(u'['))
            return false;
        value = line.mid(eq + 1).trimmed();
        return true;
    }

    // The index of the first section header with that name and the index of
    // the line after its last line; (-1, -1) when there is none.
    std::pair<qsizetype, qsizetype> sectionRange(const QString& section) const
    {
        qsizetype first = -1;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            QString name;
            if (!sectionName(lines_[i], name))
                continue;
            // Any header after the match closes the section, even one with the same name. A
            // section that runs to the end of the file gives the line count: with 9 lines and its
            // header at 5, the result is (5, 9).
            if (first >= 0)
                return {first, i};
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                first = i;
        }
        return {first, first < 0 ? -1 : lines_.size()};
    }

    void refresh()
    {
        const QFileInfo fi(path_);
        const bool exists = fi.exists();
        // A missing file is stamped with size -1 and no time, so its later appearance counts as a
        // change.
        const qint64 size = exists ? fi.size() : -1;
        const QDateTime mtime = exists ? fi.lastModified() : QDateTime();
        // Edits collected in a batch exist only in lines_, so a dirty copy is not reloaded even
        // when the file changes on disk.
        if (dirty_ || (loaded_ && size == size_ && mtime == mtime_))
            return;
        lines_.clear();
        refusal_.clear();
        bom_ = false;
        // CR LF serves a new file and one without line breaks; otherwise the first line break
        // found decides the ending that save puts after every line.
        eol_ = QStringLiteral("\r\n");
        qsizetype longLine = 0;
        bool tooLarge = false;
        bool tooMany = false;
        if (exists) {
            QFile f(path_);
            if (f.open(QIODevice::ReadOnly)) {
                // A file past the cap is not read at all, even one that
                // grows while it is read.
                QByteArray bytes = size > ov::MaxIniFileBytes ? QByteArray() : f.read(ov::MaxIniFileBytes + 1);
                tooLarge = size > ov::MaxIniFileBytes || bytes.size() > ov::MaxIniFileBytes;
                if (tooLarge)
                    bytes.clear();
                // The mark is cut off so that it does not become part of the first line, and
                // remembered so that save can put it back.
                if (bytes.startsWith("\xEF\xBB\xBF")) {
                    bom_ = true;
                    bytes.remove(0, 3);
                }
                const qsizetype nl = bytes.indexOf('\n');
                if (nl >= 0)
                    eol_ = (nl > 0 && bytes.at(nl - 1) == '\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
                QString text = QString::fromUtf8(bytes);
                // Pairs are replaced before single carriage returns; in the other order each CR LF
                // would turn into two line breaks.
                text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                text.replace(u'\r', u'\n');
                // Counted before the lines are made: each costs memory of
                // its own.
                tooMany = text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1) > ov::MaxIniLines;
                if (!tooMany)
                    lines_ = text.split(u'\n');
                // Splitting a text that ends in a line break yields an empty last piece. It is
                // dropped because save ends every line itself and would otherwise add a blank line
                // each time.
                if (!lines_.isEmpty() && lines_.last().isEmpty())
                    lines_.removeLast();
                for (qsizetype i = 0; i < lines_.size(); ++i)
                    if (lines_[i].size() > ov::MaxIniLineLength) {
                        // Counted from 1 for the message, which leaves 0 to mean that no line is
                        // too long. One such line discards the whole file.
                        longLine = i + 1;
                        lines_.clear();
                        break;
                    }
            }
        }
        // The stamp was taken before reading, so a change of size or time during the read shows up
        // at the next refresh. A refused file is stamped too, which keeps it from being read and
        // reported again at every lookup.
        size_ = size;
        mtime_ = mtime;
        loaded_ = true;
        // A refused file reads as one that cannot be read; it is never
        // written over, so nothing it holds is lost.
        if (tooLarge)
            refusal_ = refusedText(QStringLiteral("INI_FILE_TOO_LARGE"),
                                   QStringLiteral("The file %s is larger than %d MB; it is not read."),
                                   {path_, static_cast<long long>(ov::MaxIniFileBytes / (1024 * 1024))});
        else if (tooMany)
            refusal_ = refusedText(QStringLiteral("INI_TOO_MANY_LINES"),
                                   QStringLiteral("The file %s has more than %d lines; it is not read."),
                                   {path_, static_cast<long long>(ov::MaxIniLines)});
        else if (longLine > 0)
            refusal_ = refusedText(
                QStringLiteral("INI_LINE_TOO_LONG"),
                QStringLiteral("Line %d of the file %s is longer than %d characters; the file is not read."),
                {static_cast<long long>(longLine), path_, static_cast<long long>(ov::MaxIniLineLength)});
        if (!refusal_.isEmpty())
            qWarning().noquote() << refusal_;
    }

    // The text in the user's language. The language files are read here
    // too: a language file that is refused while its own text is looked up
    // gets the built-in text.
    static QString refusedText(const QString& key, const QString& def, std::initializer_list<ov::FormatArg> args)
    {
        static bool making = false;
        if (making)
            return ov::FormatChecked(def, def, std::span<const ov::FormatArg>(args.begin(), args.size()));
        making = true;
        struct Done {
            ~Done() { making = false; }
        } done;
        return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), key, def, args);
    }

    bool save()
    {
        // Checked first because lines_ holds nothing of a refused file, and writing it would wipe
        // the contents. The failure is reported at once even inside a batch, and clearing both
        // flags makes the next refresh drop the edit.
        if (!refusal_.isEmpty()) {
            lastError_ = refusal_;
            dirty_ = false;
            loaded_ = false;
            return false;
        }
        // Success here means only that the edit is held; a write error appears when the outermost
        // endUpdate saves.
        if (batch_ > 0) {
            dirty_ = true;
            return true;
        }
        // Cleared before the write, because refresh ignores the disk while it is set and a failed
        // save has to be followed by a reload.
        dirty_ = false;
        QByteArray bytes;
        if (bom_)
            bytes = "\xEF\xBB\xBF";
        for (const QString& line : lines_) {
            bytes += line.toUtf8();
            bytes += eol_.toLatin1();
        }
        QString error;
        if (!ov::WriteFileAtomically(path_, bytes, &error)) {
            // The reason, without the file name the writer puts in front.
            const QString prefix = QFileInfo(path_).absoluteFilePath() + QStringLiteral(": ");
            // raiseCannotWrite puts the file name in its own text, so the prefix would show it
            // twice.
            lastError_ = error.startsWith(prefix) ? error.mid(prefix.size()) : error;
            loaded_ = false; // go back to what the disk holds
            return false;
        }
        // The new stamp lets refresh accept lines_ as current instead of reading back what was
        // just written.
        const QFileInfo fi(path_);
        size_ = fi.size();
        mtime_ = fi.lastModified();
        return true;
    }

    QString path_;
    QString lastError_; // why the last save failed
    QString refusal_;   // why the file on disk was not read
    QStringList lines_;
    bool loaded_ = false;
    bool bom_ = false;
    QString eol_ = QStringLiteral("\r\n");
    qint64 size_ = -1;
    QDateTime mtime_;
    int batch_ = 0;
    // Set while lines_ holds edits that an open batch has not saved yet.
    bool dirty_ = false;
};

namespace {

// The map holds weak pointers, so a document lives as long as some ini object uses it. With the
// absolute path as key, a relative and a full spelling of one file share the same copy.
std::shared_ptr<IniDocument> openDocument(const QString& fileName)
{
    static QHash<QString, std::weak_ptr<IniDocument>> open;
    const QString key = QFileInfo(fileName).absoluteFilePath();
    if (auto doc = open.value(key).lock())
        return doc;
    // Forget files nobody has open any more before adding one.
    for (auto it = open.begin(); it != open.end();)
        it = it.value().expired() ? open.erase(it) : std::next(it);
    auto doc = std::make_shared<IniDocument>(key);
    open.insert(key, doc);
    return doc;
}

} // namespace
} // namespace ov::detail

// ---- TUTF8IniFile -----------------------------------------------------------

namespace {

// "<file> cannot be written: <reason>" in the user's language. Looking the
// text up may itself record a missing text in an ini file: a failure there
// while this message is being made uses the built-in text.
[[noreturn]] void raiseCannotWrite(const QString& fileName, const QString& reason)
{
    static bool making = false;
    const QString def = QStringLiteral("The file %s cannot be written: %s");
    QString text;
    if (making) {
        text = ov::FormatChecked(def, def, {fileName, reason});
    } else {
        making = true;
        struct Done {
            ~Done() { making = false; }
        } done;
        text = LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QStringLiteral("FILE_WRITE_ERROR"), def,
                                {fileName, reason});
    }
    throw EIniFileException(text);
}

} // namespace

// Nothing is read here; the first access loads the file.
TUTF8IniFile::TUTF8IniFile(const QString& fileName) : TCustomIniFile(fileName), FDoc(ov::detail::openDocument(fileName))
{
}

TUTF8IniFile::~TUTF8IniFile() = default;

// Names and values are written so that no text can make a line, key or
// section of its own, and read back as they were (platform/hiddenchars.h).
namespace {

// The file holds names in encoded form, so lookups must encode theirs too or they would miss names
// that the encoding alters.
QString Section(const QString& name) { return ov::EncodeIniText(name, ov::IniPart::Section); }
QString Key(const QString& name) { return ov::EncodeIniText(name, ov::IniPart::Key); }

QStringList Decoded(QStringList names)
{
    for (QString& n : names)
        n = ov::DecodeHiddenChars(n);
    return names;
}

} // namespace

QString TUTF8IniFile::ReadString(const QString& section, const QString& ident, const QString& def)
{
    QString value;
    // The default is returned only when the key is absent, and without decoding; a key with an
    // empty value gives an empty string.
    return FDoc->read(Section(section), Key(ident), value) ? ov::DecodeHiddenChars(value) : def;
}

void TUTF8IniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    if (!FDoc->write(Section(section), Key(ident), ov::EncodeIniText(value, ov::IniPart::Value)))
        raiseCannotWrite(FileName(), FDoc->lastError());
}

void TUTF8IniFile::ReadSection(const QString& section, QStringList& strings)
{
    strings = Decoded(FDoc->keys(Section(section)));
}

void TUTF8IniFile::ReadSections(QStringList& strings) { strings = Decoded(FDoc->sections()); }

void TUTF8IniFile::ReadSectionValues(const QString& section, QStringList& strings)
{
    strings.clear();
    FDoc->forEachFirstKey(Section(section), [&](const QString& k, const QString& v) {
        strings.append(ov::DecodeHiddenChars(k) + u'=' + ov::DecodeHiddenChars(v));
    });
}

void TUTF8IniFile::EraseSection(const QString& section)
{
    if (!FDoc->eraseSection(Section(section)))
        raiseCannotWrite(FileName(), FDoc->lastError());
}

void TUTF8IniFile::DeleteKey(const QString& section, const QString& ident)
{
    FDoc->deleteKey(Section(section), Key(ident));
}

// Writes nothing: it only has the next access read the file again.
void TUTF8IniFile::UpdateFile() { FDoc->invalidate(); }

// Needs a matching EndUpdate while the object is alive, because destroying the document does not
// save edits it still holds.
void TUTF8IniFile::BeginUpdate() { FDoc->beginUpdate(); }

void TUTF8IniFile::EndUpdate()
{
    if (!FDoc->endUpdate())
        raiseCannotWrite(FileName(), FDoc->lastError());
}

// ---- TUTF8ConfigFile ---------------------------------------------------------

namespace {

// Stands for an absent key in ReadString below, so an empty value in the top file still hides the
// fallback's. A stored value of this text, in any letter case, also passes the question to the
// fallback.
const QString kNoValue = QStringLiteral("NO_VALUE");

// The fallback's names, then the top file's names the list lacks.
QStringList mergeNames(const QStringList& fallback, const QStringList& top)
{
    if (fallback.isEmpty())
        return top;
    // The fallback's order and spelling win: fallback A, B and top b, C give A, B, C.
    QStringList out = fallback;
    QSet<QString> seen;
    for (const QString& s : fallback)
        seen.insert(s.toCaseFolded());
    for (const QString& s : top) {
        if (!seen.contains(s.toCaseFolded())) {
            seen.insert(s.toCaseFolded());
            out.append(s);
        }
    }
    return out;
}

} // namespace

TUTF8ConfigFile::TUTF8ConfigFile(const QString& iniName, TCustomIniFile* fallback)
    : TUTF8IniFile(iniName), FFallbackIni(fallback)
{
}

TUTF8ConfigFile::~TUTF8ConfigFile() = default;

QString TUTF8ConfigFile::ReadString(const QString& section, const QString& ident, const QString& def)
{
    const QString top = TUTF8IniFile::ReadString(section, ident, kNoValue);
    if (top.compare(kNoValue, Qt::CaseInsensitive) != 0)
        return top;
    return FFallbackIni ? FFallbackIni->ReadString(section, ident, def) : def;
}

// Goes to the top file alone; the fallback keeps its value, which the new one hides.
void TUTF8ConfigFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    TUTF8IniFile::WriteString(section, ident, value);
}

void TUTF8ConfigFile::ReadSection(const QString& section, QStringList& strings)
{
    QStringList fallback, top;
    if (FFallbackIni)
        FFallbackIni->ReadSection(section, fallback);
    TUTF8IniFile::ReadSection(section, top);
    strings = mergeNames(fallback, top);
}

void TUTF8ConfigFile::ReadSections(QStringList& strings)
{
    QStringList fallback, top;
    if (FFallbackIni)
        FFallbackIni->ReadSections(fallback);
    TUTF8IniFile::ReadSections(top);
    strings = mergeNames(fallback, top);
}

// The inherited version would list the top file alone. Taking the merged names and asking
// ReadString for each gives the top file's value where there is one and the fallback's otherwise.
void TUTF8ConfigFile::ReadSectionValues(const QString& section, QStringList& strings)
{
    QStringList keys;
    ReadSection(section, keys);
    strings.clear();
    for (const QString& k : keys)
        strings.append(k + u'=' + ReadString(section, k, QString()));
}

void TUTF8ConfigFile::EraseSection(const QString& section) { TUTF8IniFile::EraseSection(section); }

// Acts on the top file alone, so once the key is gone there, a value under the same key in the
// fallback becomes visible again.
void TUTF8ConfigFile::DeleteKey(const QString& section, const QString& ident)
{
    TUTF8IniFile::DeleteKey(section, ident);
}

void TUTF8ConfigFile::UpdateFile() { TUTF8IniFile::UpdateFile(); }
