/*
 * Answers font requests from a table of plain pointers keyed by family, style and weight, while
 * separate containers own the fonts. A request goes through the recent answers, the exact key, the
 * host's resolver and nearby weights to the default font; a result of the last two is normally
 * stored under the requested key. New fonts enter through TakeOwnership, which retires a displaced
 * font instead of deleting it. Code that changes the key table must call ForgetLookups afterwards,
 * or the recent answers go stale.
 */
#include "fonts/fontregistry.h"

#include <algorithm>
#include <climits>

#include "core/errorreport.h"
#include "core/strutil.h"
#include "fonts/builtinfont.h"
#include "fonts/fontconfigxml.h"
#include "fonts/fontinstance.h"
#include "fonts/fontkey.h"
#include "fonts/rounding.h"

namespace {

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and so a
// different key.
int16_t weight16(int weight)
{
    return static_cast<int16_t>(weight < INT16_MIN ? INT16_MIN : weight > INT16_MAX ? INT16_MAX : weight);
}

}  // namespace

TPRTFontInfo::TPRTFontInfo()
    : m_fontsByKey(100, 75), m_fontsById(100, 75), m_ownedFonts(100, 75), m_fontInstances(100, 75), m_properties(50, 75)
{
}

TPRTFontInfo::~TPRTFontInfo() { DestroyAll(); }

// Leaves the properties, the resolver, the constructors and m_initialised alone; Reset builds on
// that.
void TPRTFontInfo::DestroyAll()
{
    // Instances first: they use the fonts.
    m_fontInstances.Clear();
    m_retiredInstances.clear();
    m_ownedFonts.Clear();
    m_retiredFonts.clear();
    m_fontsByKey.Clear();
    // The recent answers are plain pointers to fonts that have just been freed.
    ForgetLookups();
    m_fontsById.Clear();
    m_defaultFont = nullptr;
    m_symbolFont = nullptr;
    // Lets the next request build the symbol font anew, also after an earlier failure.
    m_symbolFontTried = false;
}

TPRT_BaseFont* TPRTFontInfo::SymbolFallbackFont()
{
    if (!m_symbolFontTried) {
        // Set before the attempt, so a missing file is looked for once and null is the answer
        // until DestroyAll.
        m_symbolFontTried = true;
        // A symbol may be needed before anything has installed the constructors, and CreateFont
        // returns null without one.
        if (!m_constructors[fontFileTrueTypeUnicode])
            InstallFontFileKinds(*this);
        m_symbolFont = CreateFont("DejaVuSans.ttf", "Identity-H", true, true, "", "", "OV Symbols", 400, 0, "");
    }
    return m_symbolFont;
}

TPRT_BaseFont* TPRTFontInfo::RecentLookup(const std::string& family, int16_t weight, bool italic) const
{
    // The same font is mostly asked for several times in a row.
    const auto matches = [&](const TRecentLookup& recent) {
        // The family is compared as passed, case included, so "Arial" and "ARIAL" take two entries
        // although they share one key. The string comes last because it costs the most.
        return recent.font != nullptr && recent.weight == weight && recent.italic == italic && recent.family == family;
    };
    if (matches(m_recent[m_lastRecent]))
        return m_recent[m_lastRecent].font;
    for (int i = 0; i < kRecentLookups; ++i) {
        if (matches(m_recent[i])) {
            m_lastRecent = i;
            return m_recent[i].font;
        }
    }
    return nullptr;
}

// Fills the slots as a ring: with eight slots, the ninth answer overwrites the first. FindFont
// calls this only after RecentLookup has missed, so no two live slots hold the same request.
void TPRTFontInfo::RememberLookup(const std::string& family, int16_t weight, bool italic, TPRT_BaseFont* font)
{
    m_lastRecent = m_nextRecent;
    TRecentLookup& slot = m_recent[m_nextRecent];
    m_nextRecent = (m_nextRecent + 1) % kRecentLookups;
    slot.family = family;
    slot.weight = weight;
    slot.italic = italic;
    slot.font = font;
}

void TPRTFontInfo::ForgetLookups()
{
    // A null font is enough to disable a slot, since RecentLookup refuses it whatever the other
    // fields say.
    for (TRecentLookup& recent : m_recent)
        recent.font = nullptr;
}

void TPRTFontInfo::EnsureInitialised()
{
    if (m_initialised)
        return;
    // Set first, so that a call coming back here during registration returns at once.
    m_initialised = true;
    RegisterBuiltInFonts();
}

void TPRTFontInfo::MakeResourceNameUnique(TPRT_BaseFont* font)
{
    // One font file in two 8-bit encodings, or two files whose fonts have one
    // name, would otherwise share one font resource in a PDF or PostScript
    // file, and the text of one would be shown in the other's encoding.
    const auto taken = [&](const std::string& name) {
        bool found = false;
        const auto check = [&](TPRT_BaseFont* other) {
            if (other != font && (other->GetResourceName(false) == name || other->GetResourceName(true) == name))
                found = true;
        };
        // Retired fonts are checked as well as owned ones, because EmbedDocumentFonts can write
        // both into the same document.
        m_ownedFonts.ForEach([&](const std::string&, TPRT_BaseFont* other) { check(other); });
        for (const std::unique_ptr<TPRT_BaseFont>& other : m_retiredFonts)
            check(other.get());
        return found;
    };
    // Both forms of the resource name must be free, as either may be the one that gets written.
    const auto free = [&] { return !taken(font->GetResourceName(false)) && !taken(font->GetResourceName(true)); };
    if (free())
        return;
    const std::string encoding = TPRT_BaseFont::CleanPostScriptName(font->GetEncodingName());
    // With encoding X the suffixes tried are "-X", "-X-2", "-X-3"; without an encoding they are
    // "-1", "-2" and so on.
    for (int n = 1;; ++n) {
        std::string suffix = encoding.empty() ? std::string() : "-" + encoding;
        if (n > 1 || suffix.empty())
            suffix.append("-").append(std::to_string(n));
        font->SetResourceSuffix(suffix);
        if (free())
            return;
    }
}

// Expects a font's key to stay the same while the registry owns it, because ownership is looked up
// by that key. A font that already owns its key only has its entry in the key table renewed, which
// an alias may have taken.
void TPRTFontInfo::TakeOwnership(TPRT_BaseFont* font)
{
    const std::string& key = font->GetKey();
    if (m_ownedFonts.Find(key, nullptr) != font) {
        // A retired font that is registered again is owned by its key again.
        std::unique_ptr<TPRT_BaseFont> owned;
        // Without this search a retired font would get a second unique_ptr and be deleted twice.
        auto retired = std::find_if(m_retiredFonts.begin(), m_retiredFonts.end(),
                                    [font](const std::unique_ptr<TPRT_BaseFont>& f) { return f.get() == font; });
        if (retired != m_retiredFonts.end()) {
            owned = std::move(*retired);
            m_retiredFonts.erase(retired);
        } else {
            // Needed only for a font new to the registry; a retired one was already made unique
            // when it first came in.
            MakeResourceNameUnique(font);
            owned.reset(font);
        }
        // The font that loses its key may still be referenced from aliases,
        // IDs, fallback lists, graphics states and per-document fonts.
        if (std::unique_ptr<TPRT_BaseFont> old = m_ownedFonts.Put(key, std::move(owned)))
            m_retiredFonts.push_back(std::move(old));
    }
    m_fontsByKey.Put(key, font, nullptr);
    ForgetLookups();
}

void TPRTFontInfo::RegisterBuiltInFonts()
{
    m_defaultFont = nullptr;
    for (int row = 0; row < kBuiltInFontCount; ++row) {
        auto* font = new TPRT_BuiltInFont(row);
        font->SetConfiguredName(font->GetFamilyName());
        // The first row of the built-in fonts becomes the answer for requests nothing else can
        // meet.
        if (!m_defaultFont)
            m_defaultFont = font;
        TakeOwnership(font);
    }
}

// Every font and instance pointer handed out earlier is invalid after this call.
void TPRTFontInfo::Reset()
{
    DestroyAll();
    m_resolving.clear();
    // The built-in fonts are registered directly below, so EnsureInitialised must not register
    // them a second time.
    m_initialised = true;
    RegisterBuiltInFonts();
}

// resolverAnswered is set only when the key appeared during the resolver call; FindFont then has
// nothing to cache, because the registration already filled the table.
TPRT_BaseFont* TPRTFontInfo::FindByKeyAndSteps(const std::string& family, int16_t weight, bool italic, bool useResolver,
                                               bool& resolverAnswered)
{
    resolverAnswered = false;
    const std::string key = MakeFontKey(family, weight, italic);
    if (TPRT_BaseFont* font = m_fontsByKey.Find(key, nullptr))
        return font;
    const bool resolving = std::find(m_resolving.begin(), m_resolving.end(), key) != m_resolving.end();
    if (useResolver && m_resolver && !resolving) {
        // Marked first: configuration sent from inside the resolver may look
        // the same key up again (a FONTSET), which must not call it again.
        m_resolving.push_back(key);
        m_resolver(family.c_str(), weight, italic ? 1 : 0);
        // Searched for again rather than popped: the resolver can re-enter the registry, and a
        // Reset from there empties the list.
        auto it = std::find(m_resolving.begin(), m_resolving.end(), key);
        if (it != m_resolving.end())
            m_resolving.erase(it);
        if (TPRT_BaseFont* font = m_fontsByKey.Find(key, nullptr)) {
            resolverAnswered = true;
            return font;
        }
    }
    // Only the weight varies; the italic flag stays, so an upright font is never found here for an
    // italic request.
    auto tryWeight = [&](int w) { return m_fontsByKey.Find(MakeFontKey(family, w, italic), nullptr); };
    const int w = weight;
    // Up to 500 lighter weights go first, above it heavier ones: 400 tries 300, 200, 100, then 500
    // to 900, while 700 tries 800, 900, then 600 down to 100. Steps start from the requested
    // weight, so 450 tries 350, 250, 150 and 50 before 550.
    if (w <= 500) {
        for (int s = w; s > 100;)
            if (TPRT_BaseFont* font = tryWeight(s -= 100))
                return font;
        for (int s = w; s < 900;)
            if (TPRT_BaseFont* font = tryWeight(s += 100))
                return font;
    } else {
        for (int s = w; s < 900;)
            if (TPRT_BaseFont* font = tryWeight(s += 100))
                return font;
        for (int s = w; s > 100;)
            if (TPRT_BaseFont* font = tryWeight(s -= 100))
                return font;
    }
    return nullptr;
}

TPRT_BaseFont* TPRTFontInfo::FindFont(const std::string& family, int weight, bool italic)
{
    EnsureInitialised();
    // Clamped before anything else, so that the recent answers, the key and the resolver all see
    // the same weight.
    const int16_t w = weight16(weight);
    if (TPRT_BaseFont* font = RecentLookup(family, w, italic))
        return font;
    const std::string key = MakeFontKey(family, w, italic);
    if (TPRT_BaseFont* font = m_fontsByKey.Find(key, nullptr)) {
        RememberLookup(family, w, italic, font);
        return font;
    }
    // A lookup made from inside the resolver for the key being resolved
    // caches nothing: the outer lookup decides what the key answers.
    const bool nested = std::find(m_resolving.begin(), m_resolving.end(), key) != m_resolving.end();
    bool resolverAnswered = false;
    TPRT_BaseFont* font = FindByKeyAndSteps(family, w, italic, true, resolverAnswered);
    if (resolverAnswered)
        return font;
    if (!font)
        font = m_defaultFont;
    if (font && !nested) {
        // Spares the next request for this key the resolver call and the steps. An unknown family
        // thus maps to the default font until a font or alias is registered under the key.
        m_fontsByKey.Put(key, font, nullptr);
        ForgetLookups();
    }
    return font;
}

bool TPRTFontInfo::HasFont(const std::string& family, int weight, bool italic)
{
    EnsureInitialised();
    bool resolverAnswered = false;
    return FindByKeyAndSteps(family, weight16(weight), italic, false, resolverAnswered) != nullptr;
}

TPRT_BaseFont* TPRTFontInfo::FindFontById(const std::string& id)
{
    EnsureInitialised();
    return m_fontsById.Find(id, m_defaultFont);
}

void TPRTFontInfo::SetFontFileConstructor(TFontFileKind kind, TFontFileConstructor constructor)
{
    // The kind is used as an array index, and fontFileKindCount itself is one past the last slot.
    if (kind >= 0 && kind < fontFileKindCount)
        m_constructors[kind] = constructor;
}

TPRT_BaseFont* TPRTFontInfo::CreateFont(const std::string& fileName, const std::string& encoding, bool embedded,
                                        bool subset, const std::string& postScriptName, const std::string& windowsName,
                                        const std::string& name, int weight, int italic, const std::string& id)
{
    EnsureInitialised();
    // A collection entry is chosen by ",n" behind the name.
    const size_t comma = fileName.rfind(',');
    // Only the ending test drops the index: "a.ttc,2" is tested as "a.ttc", but the constructor
    // receives the full name.
    const std::string testName = comma == std::string::npos ? fileName : fileName.substr(0, comma);
    TFontFileKind kind;
    if (ends_with(testName, ".ttf", true) || ends_with(testName, ".otf", true) || ends_with(testName, ".ttc", true)) {
        // An .otf font is neither embedded nor subset, whatever the caller asked for.
        if (ends_with(testName, ".otf", true))
            embedded = subset = false;
        const bool identity = compare_text_nocase(encoding, "IDENTITY-H") == 0 ||
            compare_text_nocase(encoding, "IDENTITY-V") == 0;
        kind = identity ? fontFileTrueTypeUnicode : fontFileTrueType;
    } else if (ends_with(testName, ".afm", true)) {
        kind = fontFileType1;
    } else if (ends_with(testName, ".properties", true) || ends_with(testName, ".cjk", true)) {
        kind = fontFileCJK;
    } else {
        return nullptr;
    }
    if (!m_constructors[kind])
        return nullptr;
    TPRT_BaseFont* font = m_constructors[kind](fileName, encoding, embedded, subset);
    if (!font)
        return nullptr;
    if (font->IsFailed()) {
        // Text asked of it falls back to another font: the user learns why.
        report_document_error(nullptr, kErrorFontRefused,
                              "Font file refused: " + fileName + ": " +
                                  (font->GetLoadError().empty() ? std::string("unreadable") : font->GetLoadError()));
        // The failed font has not been registered yet, so it is still this function's to delete.
        delete font;
        return nullptr;
    }
    // All names and styles are set before RegisterFont, which reads the key and the resource name.
    font->SetPostScriptName(postScriptName);
    font->SetWindowsName(windowsName);
    font->SetConfiguredName(name);
    font->SetConfiguredWeight(weight);
    font->SetConfiguredItalic(italic);
    RegisterFont(font, id);
    return font;
}

void TPRTFontInfo::RegisterFont(TPRT_BaseFont* font, const std::string& id)
{
    if (!font)
        return;
    EnsureInitialised();
    TakeOwnership(font);
    // An ID that is used again moves to the new font; the former one stays alive through its key
    // or the retired list.
    if (!id.empty())
        m_fontsById.Put(id, font, nullptr);
}

// The key table does not own its fonts, so the font must already be registered or be kept alive
// elsewhere.
void TPRTFontInfo::RegisterAlias(TPRT_BaseFont* font, const std::string& name, int weight, bool italic)
{
    EnsureInitialised();
    if (font) {
        m_fontsByKey.Put(MakeFontKey(name, weight16(weight), italic), font, nullptr);
        ForgetLookups();
    }
}

void TPRTFontInfo::AddFallbackByKey(TPRT_BaseFont* font, const std::string& name, int weight, bool italic)
{
    EnsureInitialised();
    // Neither resolver nor weight steps are used, so the fallback must be registered before this
    // call.
    TPRT_BaseFont* fallback = m_fontsByKey.Find(MakeFontKey(name, weight16(weight), italic), nullptr);
    if (font && fallback)
        font->AddFallbackFont(fallback);
}

void TPRTFontInfo::AddFallbackById(TPRT_BaseFont* font, const std::string& id)
{
    EnsureInitialised();
    TPRT_BaseFont* fallback = m_fontsById.Find(id, nullptr);
    if (font && fallback)
        font->AddFallbackFont(fallback);
}

void TPRTFontInfo::SetProperty(const std::string& name, const std::string& value) { m_properties.Put(name, value); }

TPRTFontInstance* TPRTFontInfo::GetFontInstance(TPRT_BaseFont* font, float size)
{
    if (!font)
        return nullptr;
    // The size enters in thousandths, 10.5 as "_10500", so sizes that round to the same thousandth
    // share one instance.
    const std::string key = font->GetKey() + "_" + std::to_string(round_half_away(static_cast<double>(size * 1000.0f)));
    TPRTFontInstance* found = m_fontInstances.Find(key, nullptr);
    // Fonts that succeeded each other under one key also share this cache key, so the font itself
    // is compared too.
    if (found && found->GetFont() == font)
        return found;
    int status = 0;
    auto instance = std::make_unique<TPRTFontInstance>(font, size, status);
    TPRTFontInstance* made = instance.get();
    if (status != 0) {
        // Kept (not cached) so that it is freed with the others.
        m_retiredInstances.push_back(std::move(instance));
        return made;
    }
    if (found) {
        // The key now names a newer font; the old instance may be in use.
        m_retiredInstances.push_back(m_fontInstances.Remove(key));
    }
    m_fontInstances.Put(key, std::move(instance));
    return made;
}

void TPRTFontInfo::EmbedDocumentFonts(TDRV_Document* document)
{
    EnsureInitialised();
    if (!document)
        return;
    struct Entry {
        TPRT_BaseFont* font;
        TDRV_Font* documentFont;
    };
    std::vector<Entry> entries;
    auto collect = [&](TPRT_BaseFont* font) {
        for (const Entry& e : entries)
            if (e.font == font)
                return;
        // No document font means that this font was not used in the document, and it is left out.
        if (TDRV_Font* documentFont = font->FindDocumentFont(document))
            entries.push_back({font, documentFont});
    };
    m_ownedFonts.ForEach([&](const std::string&, TPRT_BaseFont* font) { collect(font); });
    // A font that lost its key after it showed text must still be written.
    for (const std::unique_ptr<TPRT_BaseFont>& font : m_retiredFonts)
        collect(font.get());

    // Two passes, so the document has received all its fonts before the first one is written.
    for (const Entry& e : entries)
        document->AdoptFont(e.documentFont);
    for (const Entry& e : entries)
        document->WriteFont(*e.font, *e.documentFont);
}

namespace {

// A plain function, as a callback needs; the argument is ignored because one font serves all
// symbols.
TPRT_BaseFont* registry_symbol_font(int) { return font_registry().SymbolFallbackFont(); }

}  // namespace

TPRTFontInfo& font_registry()
{
    static TPRTFontInfo registry;
    // The static's initialiser runs the installation exactly once, on the first call; the comma
    // expression only supplies a value to store.
    static const bool symbolsInstalled = (set_symbol_fallback_source(registry_symbol_font), true);
    (void)symbolsInstalled;
    return registry;
}
