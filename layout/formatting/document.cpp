#include "formatting/document.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/safefiles.h"
#include "core/strutil.h"
#include "drivers/outputdriver.h"
#include "formatting/imagemanager.h"
#include "formatting/renderer.h"
#include "formatting/xmltree.h"

namespace {

TDocumentHost* g_host = nullptr;

// A caller's buffer for a large output is mostly memory the process has not
// touched yet. Its pages are mapped in one call before the copy instead of
// one page fault each during it, which on a virtual machine costs more than
// the copy itself. The call writes nothing; where the kernel lacks it, the
// copy faults the pages in as before.
void map_pages_for_writing(char* buffer, size_t size)
{
#ifdef MADV_POPULATE_WRITE
    constexpr size_t kWorthIt = 64 * 1024;
    if (size < kWorthIt)
        return;
    static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(buffer) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), reinterpret_cast<uintptr_t>(buffer) + size - first, MADV_POPULATE_WRITE);
#else
    (void)buffer, (void)size;
#endif
}

// Ids of documents count up from 1 and skip the two values the exports
// reject; an id is never handed out twice in a process.
uint32_t next_document_handle()
{
    static uint32_t last = 0;
    do {
        ++last;
    } while (last == 0 || last == 0xFFFFFFFFu);
    return last;
}

bool is_reserved_property(const std::string& name)
{
    return ascii_equal_nocase(name, "ERRORLIST") || ascii_equal_nocase(name, "IMAGELIST");
}

std::string join_lines(const std::vector<std::string>& lines)
{
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace

void set_document_host(TDocumentHost* host) { g_host = host; }
TDocumentHost* document_host() { return g_host; }

// ---------------------------------------------------------------------------
// Output target

TPRTOutputTarget::TPRTOutputTarget(const std::string& fileName) : m_kind(kFile), m_fileName(trim(fileName)) {}

TPRTOutputTarget::TPRTOutputTarget(std::string* text) : m_kind(kString), m_string(text) {}

TPRTOutputTarget::TPRTOutputTarget(char* buffer, int32_t size)
    : m_kind(kMemory), m_buffer(buffer), m_bufferSize(size < 0 ? 0 : size)
{
}

TPRTOutputTarget::~TPRTOutputTarget() = default;

bool TPRTOutputTarget::Write(const std::string& text)
{
    switch (m_kind) {
    case kMemory:
        if (text.size() > static_cast<size_t>(m_bufferSize) || (!m_buffer && !text.empty()))
            return false;
        if (!text.empty()) {
            map_pages_for_writing(m_buffer, text.size());
            std::memcpy(m_buffer, text.data(), text.size());
        }
        return true;
    case kString:
        if (!m_string)
            return false;
        *m_string = text;
        return true;
    case kFile: return !m_fileName.empty() && WriteFile(text);
    default: return false;
    }
}

bool TPRTOutputTarget::WriteFile(const std::string& text) const
{
    // The name comes from the library's caller (a file the user chose), so
    // it is used as given: a relative name is relative to the current
    // folder, like any file name a program is handed.
    std::string path = trim(m_fileName);
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Write through a symbolic link into the file it names.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return false;
    std::string old;
    if (exists && m_openMode != 0 && !read_regular_file(path, old, {.allowEmpty = true}))
        return false;
    return write_file_atomically(path, old, text);
}

// ---------------------------------------------------------------------------
// Document

namespace {

// The output text's memory of a document that went, kept for the next one.
// A document's output is built by appending, and the text of a report runs
// to hundreds of KB: grown anew for every document, it would be copied at
// each step into fresh pages of the system (page faults are dear on a
// virtual machine). Texts above the cap are not kept.
// Documents still open when the library is unloaded are deleted after the
// spare went: from then on they neither take nor give memory.
bool g_spareOutputTextGone = false;
struct TSpareOutputText {
    std::string text;
    ~TSpareOutputText() { g_spareOutputTextGone = true; }
};
std::string* spare_output_text()
{
    static TSpareOutputText spare;
    return g_spareOutputTextGone ? nullptr : &spare.text;
}
constexpr size_t kMaxSpareOutputText = 16 * 1024 * 1024;

}  // namespace

TPRTDocument::TPRTDocument() : m_handle(next_document_handle())
{
    if (std::string* spare = spare_output_text()) {
        m_outputText.swap(*spare);
        m_outputText.clear();
    }
}

TPRTDocument::~TPRTDocument()
{
    m_fieldTable.Clear();
    std::string* spare = spare_output_text();
    if (spare && m_outputText.capacity() > spare->capacity() && m_outputText.capacity() <= kMaxSpareOutputText) {
        m_outputText.clear();
        spare->swap(m_outputText);
    }
}

void TPRTDocument::SetProperty(const std::string& name, const std::string& value)
{
    m_properties.Put(name, value);
    if (ascii_equal_nocase(name, "ENCODING")) {
        const std::string trimmed = trim(value);
        bool found = false;
        const std::string alias = charset_alias_map().Get(trimmed, std::string(), &found);
        m_encoding = found && !alias.empty() ? alias : trimmed;
    } else if (ascii_equal_nocase(name, "DOCNAME")) {
        m_documentName = value;
    } else if (ascii_equal_nocase(name, "PRINTER-ORIENTATION")) {
        m_printerOrientation = value;
    } else if (ascii_equal_nocase(name, "REPORT")) {
        m_reportMode = (ascii_equal_nocase(value, "TRUE") || value == "1") ? 1 : 0;
    }
}

void TPRTDocument::NoteImage(const std::string&, const std::string&, const std::string&) {}

void TPRTDocument::SetEncoding(const std::string& value) { SetProperty("ENCODING", value); }

void TPRTDocument::SetOutputTarget(TPRTOutputTarget* target) { m_outputTarget.reset(target); }

int32_t TPRTDocument::OutputSize() const
{
    return m_outputText.size() > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(m_outputText.size());
}

const char* TPRTDocument::OutputText() const { return m_outputText.empty() ? nullptr : m_outputText.data(); }

std::string TPRTDocument::GetProperty(const std::string& name, bool* found) const
{
    if (ascii_equal_nocase(name, "ERRORLIST")) {
        if (found)
            *found = true;
        return g_host ? g_host->DocumentErrorList(this) : std::string();
    }
    if (ascii_equal_nocase(name, "IMAGELIST")) {
        if (found)
            *found = true;
        return join_lines(m_imageList);
    }
    return m_properties.Get(name, std::string(), found);
}

void TPRTDocument::RecordImageUse(const std::string& name, const std::string& language, const std::string& partition)
{
    if (name.empty())
        return;
    std::string resolved;
    if (!image_manager().ResolveImageName(partition, language, name, "LYT", resolved))
        return;
    std::string path;
    for (const std::string* part : {&partition, &language, static_cast<const std::string*>(&resolved)}) {
        if (part->empty())
            continue;
        path = path.empty() ? *part : join_path_normalized(path, *part);
    }
    m_imageList.push_back(path);
}

void TPRTDocument::ReportError(int code, const std::string& message)
{
    if (g_host)
        g_host->SetError(this, code, message);
}

bool TPRTDocument::WriteOutput(bool reportFailure)
{
    if (!m_outputTarget || m_outputFailed)
        return false;
    if (TPRTRenderer* renderer = GetRenderer()) {
        if (TPRTOutputDriver* driver = renderer->Driver())
            m_outputTarget->SetOpenMode(driver->setfileopenmode());
    }
    const bool written = m_outputTarget->Write(m_outputText);
    if (!written && reportFailure) {
        const std::string name = m_outputTarget->Kind() == TPRTOutputTarget::kFile ? m_outputTarget->FileName()
                                                                                   : std::string();
        ReportError(10, "Output to \"" + name + "\" failed");
    }
    return written;
}

// ---------------------------------------------------------------------------
// Field table, layout infos and queries

std::string TPRTDocument::FieldNames() const
{
    std::vector<std::string> names;
    m_fieldTable.Keys(names);
    return join_lines(names);
}

void TPRTDocument::RegisterField(const std::string& name, TXMLFieldNode* node) { m_fieldTable.Put(name, node); }

void TPRTDocument::UnregisterField(const TXMLFieldNode* node)
{
    std::vector<std::string> names;
    m_fieldTable.ForEach([&](const std::string& key, TXMLFieldNode* value) {
        if (value == node)
            names.push_back(key);
    });
    for (const std::string& key : names)
        m_fieldTable.Remove(key);
}

TXMLFieldNode* TPRTDocument::FindField(const std::string& name) const { return m_fieldTable.Get(name, nullptr); }

void TPRTDocument::RegisterLayoutInfo(const std::string& name, int32_t left, int32_t top, int32_t width, int32_t height,
                                      int32_t usedHeight)
{
    m_layoutInfos.Put(name, std::make_unique<TPRTLayoutInfo>(TPRTLayoutInfo{left, top, width, height, usedHeight}));
}

const TPRTLayoutInfo* TPRTDocument::LayoutInfo(const std::string& name) const
{
    return m_layoutInfos.Get(name, nullptr);
}

std::string TPRTDocument::GetAttribute(const std::string& name, const std::string& attribute, bool* found) const
{
    if (name.empty())
        return GetProperty(attribute, found);
    bool hit = false;
    std::string value;
    if (const TXMLFieldNode* field = FindField(name)) {
        value = field->GetAttribute(attribute, hit);
    } else if (const TPRTLayoutInfo* info = LayoutInfo(name)) {
        const struct {
            const char* name;
            int32_t value;
        } values[] = {{"HEIGHT", info->height},
                      {"WIDTH", info->width},
                      {"LEFT", info->left},
                      {"TOP", info->top},
                      {"USED_HEIGHT", info->usedHeight}};
        for (const auto& v : values) {
            if (ascii_equal_nocase(attribute, v.name)) {
                value = int_to_text(v.value);
                hit = true;
                break;
            }
        }
    }
    if (found)
        *found = hit;
    return hit ? value : std::string();
}

bool TPRTDocument::GetAttributeNames(const std::string& name, std::vector<std::string>& names) const
{
    names.clear();
    if (!name.empty()) {
        const TXMLFieldNode* field = FindField(name);
        if (!field)
            return false;
        field->GetAttributeNames(names);
        return true;
    }
    names.push_back("ERRORLIST");
    names.push_back("IMAGELIST");
    m_properties.ForEach([&](const std::string& key, const std::string&) {
        if (!is_reserved_property(key))
            names.push_back(key);
    });
    return true;
}

std::string TPRTDocument::GetAttributeNamesText(const std::string& name, bool* found) const
{
    std::vector<std::string> names;
    const bool hit = GetAttributeNames(name, names);
    if (found)
        *found = hit;
    return join_lines(names);
}

TXMLFieldNode* TPRTDocument::FindFieldAt(int32_t x, int32_t y, int32_t pageNumber) const
{
    TXMLFieldNode* match = nullptr;
    m_fieldTable.ForEach([&](const std::string&, TXMLFieldNode* node) {
        if (match || !node || node->PageNumber() != pageNumber)
            return;
        const int64_t left = node->Left(), top = node->Top();
        if (left < 0 || top < 0)
            return;
        if (left <= x && x <= left + node->Width() && top <= y && y <= top + node->Height())
            match = node;
    });
    return match;
}

void TPRTDocument::StartDataImage(const char* partition)
{
    m_dataImagePartition = partition;
    m_dataImageLanguage.clear();
    m_dataImageName.clear();
    m_inDataImage = 1;
}

void TPRTDocument::SetDataImageAttribute(const std::string& name, const std::string& value)
{
    if (m_inDataImage == 0)
        return;
    if (ascii_equal_nocase(name, "PARTITION"))
        m_dataImagePartition = value;
    else if (ascii_equal_nocase(name, "LANGUAGE"))
        m_dataImageLanguage = value;
    else if (ascii_equal_nocase(name, "NAME"))
        m_dataImageName = value;
}
