#include "drivers/pgx/pgxparser.h"

#include <algorithm>

#include "drivers/pgx/pgxreplay.h"

// --- TPgxRecord ---

TPgxRecord::~TPgxRecord()
{
    for (TPgxArg* arg : m_args)
        delete arg;
}

void TPgxRecord::Release()
{
    if (--m_refCount <= 0)
        delete this;
}

const TPgxArg* TPgxRecord::Arg(int index) const
{
    return index >= 0 && index < m_args.Count() ? m_args[index] : nullptr;
}

int TPgxRecord::GetInt(int index) const
{
    const TPgxArg* arg = Arg(index);
    return arg && arg->GetKind() == TPgxArg::kindInteger ? static_cast<const TPgxInteger*>(arg)->value : 0;
}

int TPgxRecord::GetByte(int index) const
{
    const TPgxArg* arg = Arg(index);
    return arg && arg->GetKind() == TPgxArg::kindByte ? (static_cast<const TPgxByte*>(arg)->value & 0xFF) : 0;
}

double TPgxRecord::GetDouble(int index) const
{
    const TPgxArg* arg = Arg(index);
    return arg && arg->GetKind() == TPgxArg::kindDouble ? static_cast<const TPgxDouble*>(arg)->value : 0.0;
}

bool TPgxRecord::GetBool(int index) const
{
    const TPgxArg* arg = Arg(index);
    return arg && arg->GetKind() == TPgxArg::kindBoolean ? static_cast<const TPgxBoolean*>(arg)->value : false;
}

std::string TPgxRecord::GetString(int index) const
{
    const TPgxArg* arg = Arg(index);
    return arg && arg->GetKind() == TPgxArg::kindString ? static_cast<const TPgxString*>(arg)->value : std::string();
}

// --- TPgxCommand ---

namespace {

void read_argument(char kind, TPgxLineReader& reader, TPgxRecord& record)
{
    switch (kind) {
    case 'i': record.AddArg(new TPgxInteger(reader.Int())); break;
    case 'b': record.AddArg(new TPgxByte(reader.Int())); break;
    case 'd': record.AddArg(new TPgxDouble(reader.Double())); break;
    case 'o': record.AddArg(new TPgxBoolean(reader.Bool())); break;
    case 'q': record.AddArg(new TPgxString(reader.Quoted())); break;
    case 'w': record.AddArg(new TPgxString(pgx_unescape(reader.Word()))); break;
    case 'e': record.AddArg(new TPgxString(pgx_unescape(reader.MaybeEmptyWord()))); break;
    case 'r': record.AddArg(new TPgxString(reader.Rest())); break;
    case 'v': record.AddArg(new TPgxString(std::string(reader.RawRest()))); break;
    case 'D':
        if (reader.MoreToCome())
            record.AddArg(new TPgxDouble(reader.Double()));
        break;
    default: break;
    }
}

}  // namespace

TPgxCommand::TPgxCommand(TPgxParser* parser, const TPgxMnemonic* mnemonic) : m_parser(parser), m_mnemonic(mnemonic) {}

TPgxRecord* TPgxCommand::MakeRecord(TPgxLineReader& reader)
{
    auto* record = new TPgxRecord(m_mnemonic->type);
    const std::string_view signature = m_mnemonic->signature;
    for (size_t k = 0; k < signature.size(); ++k) {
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
        record->AddArg(new TPgxInteger(count));
        for (int pair = 0; pair < count; ++pair) {
            read_argument(first, reader, *record);
            read_argument(second, reader, *record);
        }
    }
    return record;
}

// --- TPgxParser ---

TPgxParser::TPgxParser() : m_handlers(500, 75)
{
    for (const TPgxMnemonic& mnemonic : kPgxMnemonics) {
        if (mnemonic.readers != pgxReadBoth && mnemonic.readers != pgxReadLibraryOnly)
            continue;
        m_handlers.Put(mnemonic.name, std::make_unique<TPgxCommand>(this, &mnemonic));
    }
}

TPgxParser::~TPgxParser() = default;

TPgxRecord* TPgxParser::ParseLine(const std::string& line)
{
    TPgxLineReader reader(line);
    const std::string_view mnemonic = reader.Word();
    if (mnemonic.empty())
        return nullptr;
    TPgxCommand* handler = m_handlers.Find(std::string(mnemonic), nullptr);
    return handler ? handler->MakeRecord(reader) : nullptr;
}

bool TPgxParser::ParseLines(const std::vector<std::string>& lines)
{
    bool any = false;
    for (const std::string& line : lines) {
        TPgxRecord* record = ParseLine(line);
        if (!record)
            continue;
        any = true;
        if (m_target)
            m_target->AddRecord(record);
        else
            record->Release();
    }
    return any;
}
