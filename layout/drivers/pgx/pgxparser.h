// The library's PGX reader: turns PGX lines into records that the replay
// (drivers/pgx/pgxreplay.h) plays onto an output driver. The mnemonics, the
// argument kinds and which lines are read at all come from the shared
// format table (drivers/pgx/pgxformat.h).
#ifndef OVL_DRIVERS_PGX_PGXPARSER_H
#define OVL_DRIVERS_PGX_PGXPARSER_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/containers.h"
#include "drivers/pgx/pgxformat.h"

class TPgxRenderer;

class TPgxArg {
public:
    enum Kind { kindByte = 0, kindInteger = 1, kindDouble = 2, kindBoolean = 3, kindString = 4 };
    explicit TPgxArg(int kind) : m_kind(kind) {}
    virtual ~TPgxArg() = default;
    int GetKind() const { return m_kind; }

private:
    int m_kind;
};

class TPgxByte : public TPgxArg {
public:
    explicit TPgxByte(int value) : TPgxArg(kindByte), value(value) {}
    int value;  // the whole integer read; users take the low 8 bits
};

class TPgxInteger : public TPgxArg {
public:
    explicit TPgxInteger(int value) : TPgxArg(kindInteger), value(value) {}
    int value;
};

class TPgxDouble : public TPgxArg {
public:
    explicit TPgxDouble(double value) : TPgxArg(kindDouble), value(value) {}
    double value;
};

class TPgxBoolean : public TPgxArg {
public:
    explicit TPgxBoolean(bool value) : TPgxArg(kindBoolean), value(value) {}
    bool value;
};

class TPgxString : public TPgxArg {
public:
    explicit TPgxString(std::string value) : TPgxArg(kindString), value(std::move(value)) {}
    std::string value;  // escapes already undone
};

// One parsed line. Reference counted: 1 when made; Release deletes it at 0.
// The arguments are kept by value, not as an object each; the texts of the
// string arguments one after another in one buffer of the record, which a
// record reused for line after line keeps.
class TPgxRecord {
public:
    explicit TPgxRecord(int type) : m_type(type) {}
    TPgxRecord(const TPgxRecord&) = delete;
    TPgxRecord& operator=(const TPgxRecord&) = delete;
    virtual ~TPgxRecord() = default;

    int GetType() const { return m_type; }
    // Empties the record for another line of the given type (its memory stays).
    void Reset(int type)
    {
        m_type = type;
        m_args.clear();
        m_text.clear();
    }
    // Takes the argument's value and deletes it.
    void AddArg(TPgxArg* arg);
    void AddNumber(int kind, int value) { m_args.push_back(TValue{kind, value, 0.0, 0, 0}); }
    void AddDouble(double value) { m_args.push_back(TValue{TPgxArg::kindDouble, 0, value, 0, 0}); }
    void AddString(std::string_view value)
    {
        const size_t start = m_text.size();
        m_text.append(value);
        m_args.push_back(TValue{TPgxArg::kindString, 0, 0.0, start, value.size()});
    }
    // A string argument as PGX writes it: its escapes are undone.
    void AddEscapedString(std::string_view escaped)
    {
        const size_t start = m_text.size();
        pgx_append_unescaped(m_text, escaped);
        m_args.push_back(TValue{TPgxArg::kindString, 0, 0.0, start, m_text.size() - start});
    }
    void ReserveArgs(size_t count) { m_args.reserve(count); }
    int ArgCount() const { return static_cast<int>(m_args.size()); }

    // Typed access: a missing argument or one of another kind gives the
    // zero value (0, 0.0, false, empty).
    int GetInt(int index) const;
    int GetByte(int index) const;  // low 8 bits
    double GetDouble(int index) const;
    bool GetBool(int index) const;
    std::string GetString(int index) const { return std::string(GetText(index)); }
    // The string argument in place; valid until the record changes.
    std::string_view GetText(int index) const;

private:
    struct TValue {
        int kind;
        int number;  // integers, bytes (the whole integer read), booleans
        double real;
        size_t textStart;  // strings: where in m_text, and how long
        size_t textLength;
    };
    const TValue* Value(int index, int kind) const;

    int m_type;
    std::vector<TValue> m_args;
    std::string m_text;
};

class TPgxParser;

// The handler of one mnemonic: reads its arguments by the signature of the
// shared format table.
class TPgxCommand {
public:
    TPgxCommand(TPgxParser* parser, const TPgxMnemonic* mnemonic);
    virtual ~TPgxCommand() = default;
    // The record of the rest of a line whose mnemonic has been read, into a
    // record that is reset first.
    void ReadRecord(TPgxLineReader& reader, TPgxRecord& record) const;

private:
    TPgxParser* m_parser;
    const TPgxMnemonic* m_mnemonic;
};

class TPgxParser {
public:
    // Registers a handler for every mnemonic the library reads.
    TPgxParser();
    TPgxParser(const TPgxParser&) = delete;
    TPgxParser& operator=(const TPgxParser&) = delete;
    virtual ~TPgxParser();

    void SetTarget(TPgxRenderer* renderer) { m_target = renderer; }
    // The record of one line, into a record the caller keeps (lines read one
    // after another need no record each); false when the mnemonic is not
    // read.
    bool ParseLineInto(std::string_view line, TPgxRecord& record);

private:
    TPgxCommand* HandlerOf(TPgxLineReader& reader);

    // By the mnemonic's index in the format table; null for lines the
    // library does not read.
    std::vector<std::unique_ptr<TPgxCommand>> m_handlers;
    TPgxRenderer* m_target = nullptr;
};

// The print manager's parser holder.
class TPrintPgxParser {
public:
    TPrintPgxParser() : m_parser(std::make_unique<TPgxParser>()) {}
    virtual ~TPrintPgxParser() = default;
    TPgxParser* Parser() { return m_parser.get(); }

private:
    std::unique_ptr<TPgxParser> m_parser;
};

#endif
