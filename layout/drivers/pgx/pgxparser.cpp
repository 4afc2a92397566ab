/*
 * Turns one line of PGX text into a typed record. The parser looks up the line's first word in a
 * name table built at compile time, and the handler found there walks its signature letter by
 * letter, moving values from the shared line reader into the caller's record. Getters answer a
 * wrong index or kind with a zero value, so the replay can read a short line without tests of its
 * own.
 */
#include "drivers/pgx/pgxparser.h"

#include <algorithm>
#include <array>

#include "core/nametable.h"
#include "drivers/pgx/pgxreplay.h"

// --- TPgxRecord ---

void TPgxRecord::AddArg(TPgxArg* arg)
{
    if (arg == nullptr)
        return;
    switch (arg->GetKind()) {
    case TPgxArg::kindByte: AddNumber(TPgxArg::kindByte, static_cast<TPgxByte*>(arg)->value); break;
    case TPgxArg::kindInteger: AddNumber(TPgxArg::kindInteger, static_cast<TPgxInteger*>(arg)->value); break;
    case TPgxArg::kindDouble: AddDouble(static_cast<TPgxDouble*>(arg)->value); break;
    case TPgxArg::kindBoolean: AddNumber(TPgxArg::kindBoolean, static_cast<TPgxBoolean*>(arg)->value ? 1 : 0); break;
    case TPgxArg::kindString: AddString(static_cast<TPgxString*>(arg)->value); break;
    // An argument of another kind still takes a place, so the indexes of those after it do not
    // shift.
    default: m_args.push_back(TValue{arg->GetKind(), 0, 0.0, 0, 0}); break;
    }
    delete arg;
}

const TPgxRecord::TValue* TPgxRecord::Value(int index, int kind) const
{
    if (index < 0 || index >= ArgCount())
        return nullptr;
    const TValue& value = m_args[static_cast<size_t>(index)];
    // Kinds are never converted: GetInt on a double argument gives 0, not the rounded number.
    return value.kind == kind ? &value : nullptr;
}

int TPgxRecord::GetInt(int index) const
{
    const TValue* value = Value(index, TPgxArg::kindInteger);
    return value ? value->number : 0;
}

int TPgxRecord::GetByte(int index) const
{
    const TValue* value = Value(index, TPgxArg::kindByte);
    // The mask wraps rather than clamps: 300 gives 44 and -1 gives 255.
    return value ? (value->number & 0xFF) : 0;
}

double TPgxRecord::GetDouble(int index) const
{
    const TValue* value = Value(index, TPgxArg::kindDouble);
    return value ? value->real : 0.0;
}

bool TPgxRecord::GetBool(int index) const
{
    const TValue* value = Value(index, TPgxArg::kindBoolean);
    return value ? value->number != 0 : false;
}

std::string_view TPgxRecord::GetText(int index) const
{
    const TValue* value = Value(index, TPgxArg::kindString);
    // The substr is taken of a view, not of m_text itself, which would return a view into a
    // temporary string.
    return value ? std::string_view(m_text).substr(value->textStart, value->textLength) : std::string_view();
}

// --- TPgxCommand ---

namespace {

void read_argument(char kind, TPgxLineReader& reader, TPgxRecord& record)
{
    switch (kind) {
    case 'i': record.AddNumber(TPgxArg::kindInteger, reader.Int()); break;
    case 'b': record.AddNumber(TPgxArg::kindByte, reader.Int()); break;
    case 'd': record.AddDouble(reader.Double()); break;
    case 'o': record.AddNumber(TPgxArg::kindBoolean, reader.Bool() ? 1 : 0); break;
    case 'q': record.AddEscapedString(reader.QuotedRaw()); break;
    case 'w': record.AddEscapedString(reader.Word()); break;
    case 'e': record.AddEscapedString(reader.MaybeEmptyWord()); break;
    case 'r': record.AddEscapedString(reader.RawRest()); break;
    case 'v': record.AddString(reader.RawRest()); break;
    // An optional number adds nothing at the end of the line, so ArgCount tells whether it was
    // given.
    case 'D':
        if (reader.MoreToCome())
            record.AddDouble(reader.Double());
        break;
    default: break;
    }
}

}  // namespace

TPgxCommand::TPgxCommand(TPgxParser* parser, const TPgxMnemonic* mnemonic) : m_parser(parser), m_mnemonic(mnemonic) {}

void TPgxCommand::ReadRecord(TPgxLineReader& reader, TPgxRecord& recordOut) const
{
    TPgxRecord* record = &recordOut;
    record->Reset(m_mnemonic->type);
    const std::string_view signature = m_mnemonic->signature;
    record->ReserveArgs(signature.size());
    for (size_t k = 0; k < signature.size(); ++k) {
        // 'N' stands for a count followed by pairs, whose two kinds are the next two letters. With
        // "Nii" the words 2 10 20 30 40 become five arguments: the count 2, then the four numbers.
        if (signature[k] != 'N') {
            read_argument(signature[k], reader, *record);
            continue;
        }
        const char first = k + 1 < signature.size() ? signature[k + 1] : 'i';
        const char second = k + 2 < signature.size() ? signature[k + 2] : 'i';
        k += 2;
        int count = reader.Int();
        // A count never asks for more pairs than the line holds, so a
        // forged count cannot make the replay build huge lists.
        if (count > 0)
            count = std::min(count, reader.WordsLeft() / 2);
        // The reduced count is stored, so it agrees with the pairs that follow: 1000 with six
        // words left becomes 3.
        record->AddNumber(TPgxArg::kindInteger, count);
        for (int pair = 0; pair < count; ++pair) {
            read_argument(first, reader, *record);
            read_argument(second, reader, *record);
        }
    }
}

// --- TPgxParser ---

namespace {

// The mnemonics of the format table, looked up without regard to case.
constexpr auto kMnemonicTable = make_name_table([] {
    std::array<std::string_view, kPgxMnemonicCount> names{};
    // The order of the format table is kept, because the index found here also selects the
    // handler.
    for (int i = 0; i < kPgxMnemonicCount; ++i)
        names[static_cast<size_t>(i)] = kPgxMnemonics[i].name;
    return names;
}());

}  // namespace

TPgxParser::TPgxParser() : m_handlers(kPgxMnemonicCount)
{
    for (int i = 0; i < kPgxMnemonicCount; ++i) {
        const TPgxMnemonic& mnemonic = kPgxMnemonics[i];
        if (mnemonic.readers == pgxReadBoth || mnemonic.readers == pgxReadLibraryOnly)
            m_handlers[static_cast<size_t>(i)] = std::make_unique<TPgxCommand>(this, &mnemonic);
    }
}

TPgxParser::~TPgxParser() = default;

TPgxCommand* TPgxParser::HandlerOf(TPgxLineReader& reader)
{
    const int index = kMnemonicTable.Find(reader.Word());
    // Null has two causes: an unknown mnemonic, or a known one whose slot the constructor left
    // empty.
    return index < 0 ? nullptr : m_handlers[static_cast<size_t>(index)].get();
}

bool TPgxParser::ParseLineInto(std::string_view line, TPgxRecord& record)
{
    TPgxLineReader reader(line);
    TPgxCommand* handler = HandlerOf(reader);
    // The record is untouched here and still holds the line before, so the caller must not play it
    // after false.
    if (handler == nullptr)
        return false;
    handler->ReadRecord(reader, record);
    return true;
}
