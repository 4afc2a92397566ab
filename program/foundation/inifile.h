#pragma once
// The program's ini engine: every settings file is read and written here.
//
// TUTF8IniFile reads and writes an ini file (section lines in square
// brackets, key=value lines) whose text is UTF-8. Section and key names are
// matched without regard to case; blanks around keys and values are dropped;
// values of any length are kept whole. Every write reaches the disk at once
// through the atomic file writer (the old file stays when a write fails, and
// EIniFileException "The file <file> cannot be written: <reason>", in the
// user's language, is raised).
// All objects on the same file share one in-memory copy, so a write through
// one is seen by the others at once; a file changed on disk by someone else
// is read again.
//
// TUTF8ConfigFile layers one file over a fallback: reads fall back key by
// key (a top-file value "NO_VALUE", any case, counts as absent), writes go to
// the top file only.
//
// The language files are read through TUTF8IniFile too.
//
// A file larger than MaxIniFileBytes, of more than MaxIniLines lines, or
// with a line longer than MaxIniLineLength characters, is refused: it reads as a file that cannot
// be read, the log names the file (and the line), and writes to it fail
// with that reason instead of replacing what it holds.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

namespace ov {
inline constexpr qint64 MaxIniFileBytes = 16 * 1024 * 1024;
inline constexpr qsizetype MaxIniLineLength = 1024 * 1024;
inline constexpr qsizetype MaxIniLines = 1000000;
} // namespace ov

class TCustomIniFile {
public:
    explicit TCustomIniFile(QString fileName) : FFileName(std::move(fileName)) {}
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident, const QString& def) = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    // Key names of a section, in file order.
    virtual void ReadSection(const QString& section, QStringList& strings) = 0;
    // Section names, in file order.
    virtual void ReadSections(QStringList& strings) = 0;
    // key=value lines of a section.
    virtual void ReadSectionValues(const QString& section, QStringList& strings) = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    virtual void UpdateFile() = 0;
    // Between BeginUpdate and EndUpdate writes are collected and reach the
    // disk together at the last EndUpdate (which then raises the write
    // error, if any). Nested pairs are allowed.
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    // Typed values, all through ReadString / WriteString.
    int ReadInteger(const QString& section, const QString& ident, int def);
    void WriteInteger(const QString& section, const QString& ident, int value);
    bool ReadBool(const QString& section, const QString& ident, bool def);    // an integer, not 0 = true
    void WriteBool(const QString& section, const QString& ident, bool value); // "1" / "0"
    bool SectionExists(const QString& section);

private:
    QString FFileName;
};

namespace ov::detail {
class IniDocument;
}

class TUTF8IniFile : public TCustomIniFile {
public:
    explicit TUTF8IniFile(const QString& fileName); // the file need not exist
    ~TUTF8IniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& def) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, QStringList& strings) override;
    void ReadSections(QStringList& strings) override;
    void ReadSectionValues(const QString& section, QStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    std::shared_ptr<ov::detail::IniDocument> FDoc;
};

class TUTF8ConfigFile : public TUTF8IniFile {
public:
    // Takes ownership of `fallback` (any ini class; may be null).
    TUTF8ConfigFile(const QString& iniName, TCustomIniFile* fallback);
    ~TUTF8ConfigFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& def) override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    void ReadSection(const QString& section, QStringList& strings) override;
    void ReadSections(QStringList& strings) override;
    void ReadSectionValues(const QString& section, QStringList& strings) override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override;
    void BeginUpdate() override { TUTF8IniFile::BeginUpdate(); }
    void EndUpdate() override { TUTF8IniFile::EndUpdate(); }

    TCustomIniFile* Fallback() const { return FFallbackIni.get(); }

private:
    std::unique_ptr<TCustomIniFile> FFallbackIni;
};
