// The font registry: the one owner of every font of the library. It finds a
// font for a family name, weight and italic flag, knows fonts by the IDs of
// the font configuration, keeps the PGXINFO properties, caches the shaping
// font instances, and at the end of an output document asks every font used
// in it to write itself into that document.
//
// Fonts enter it as the 14 built-in fonts (on first use), through CreateFont
// (the font configuration's FONT elements), and through the host's font
// resolver, which answers a failed lookup by sending more configuration.
//
// Every font the registry made lives until Reset or the end of the library,
// also when a later font takes over its key: other fonts' fallback lists,
// graphics states and per-document fonts may still point to it.
#ifndef OVL_FONTS_FONTREGISTRY_H
#define OVL_FONTS_FONTREGISTRY_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "fonts/basefont.h"
#include "fonts/fontresolver.h"

class TPRTFontInstance;

// The font kinds that CreateFont makes from a file name.
enum TFontFileKind {
    fontFileTrueType = 0,         // .ttf, .otf, .ttc
    fontFileTrueTypeUnicode = 1,  // the same with IDENTITY-H or IDENTITY-V
    fontFileType1 = 2,            // .afm
    fontFileCJK = 3,              // .properties, .cjk
    fontFileKindCount = 4
};

// Builds a font of one file kind; the font sets its failed flag when the file
// is missing or malformed. The font classes install these.
using TFontFileConstructor = TPRT_BaseFont* (*)(const std::string& fileName, const std::string& encoding, bool embedded,
                                                bool subset);

class TPRTFontInfo {
public:
    TPRTFontInfo();
    TPRTFontInfo(const TPRTFontInfo&) = delete;
    TPRTFontInfo& operator=(const TPRTFontInfo&) = delete;
    virtual ~TPRTFontInfo();

    // --- Lookups (register the built-in fonts first when needed) ---

    // Never null while the default font exists: the exact key, else the
    // resolver's answer, else the nearest weight, else the default font. A
    // step or default result is cached under the requested key.
    TPRT_BaseFont* FindFont(const std::string& family, int weight, bool italic);
    // The same search by key and weight steps, without resolver, default or
    // caching.
    bool HasFont(const std::string& family, int weight, bool italic);
    // The font of a configuration ID, else the default font.
    TPRT_BaseFont* FindFontById(const std::string& id);

    // --- What the font configuration fills ---

    // Builds a font from a file (by the file name's ending), names it and
    // registers it under its key (and the ID when not empty). weight and
    // italic are -1 when not configured. Null when no font could be made.
    TPRT_BaseFont* CreateFont(const std::string& fileName, const std::string& encoding, bool embedded, bool subset,
                              const std::string& postScriptName, const std::string& windowsName,
                              const std::string& name, int weight, int italic, const std::string& id);
    // Registers a font made elsewhere under its key (and the ID when not
    // empty); the registry owns it from now on. A font it replaces under the
    // key stays alive until Reset.
    void RegisterFont(TPRT_BaseFont* font, const std::string& id);
    void SetFontFileConstructor(TFontFileKind kind, TFontFileConstructor constructor);
    // Stores the font under the key of name, weight, italic, replacing any
    // entry; nothing without a font.
    void RegisterAlias(TPRT_BaseFont* font, const std::string& name, int weight, bool italic);
    // Appends the font under the exact key (or the ID) to the font's
    // fallback list; nothing when either is missing.
    void AddFallbackByKey(TPRT_BaseFont* font, const std::string& name, int weight, bool italic);
    void AddFallbackById(TPRT_BaseFont* font, const std::string& id);
    void SetProperty(const std::string& name, const std::string& value);
    // One setproperty per stored property with a non-empty name and value,
    // in the map's order (any output driver).
    template <class Driver>
    void ApplyPgxProperties(Driver* driver) const
    {
        if (!driver)
            return;
        m_properties.ForEach([driver](const std::string& name, const std::string& value) {
            if (!name.empty() && !value.empty())
                driver->setproperty(name, value);
        });
    }

    // --- Host and shaping ---

    void SetFontResolver(TFontResolverFnc resolver) { m_resolver = resolver; }
    TFontResolverFnc GetFontResolver() const { return m_resolver; }
    // The cached instance of the font at the size; an instance whose
    // construction failed is returned uncached (the registry still frees it).
    TPRTFontInstance* GetFontInstance(TPRT_BaseFont* font, float size);

    // --- Documents ---

    // Hands the per-document fonts used in the document to it and lets the
    // document write each font (TDRV_Document::WriteFont).
    void EmbedDocumentFonts(TDRV_Document* document);

    // Destroys every font and font instance and registers the built-in fonts
    // again. Properties and resolver remain.
    void Reset();
    void RegisterBuiltInFonts();

    // The font for symbols that no configured font shows (DejaVu Sans from
    // the font folders, made on first use, embedded as a subset); null when
    // its file is not there.
    TPRT_BaseFont* SymbolFallbackFont();

    // For tests and diagnostics.
    int OwnedFontCount() const { return m_ownedFonts.Count(); }
    bool IsInitialised() const { return m_initialised; }

private:
    void EnsureInitialised();
    // The exact key (after the resolver) and the weight steps.
    TPRT_BaseFont* FindByKeyAndSteps(const std::string& family, int16_t weight, bool italic, bool useResolver,
                                     bool& resolverAnswered);
    void TakeOwnership(TPRT_BaseFont* font);
    // Gives a font that comes to the registry a suffix when another font has
    // its resource name.
    void MakeResourceNameUnique(TPRT_BaseFont* font);
    void DestroyAll();

    // Layout and drawing ask for the same few fonts over and over: the
    // answers the key table gave for the last families asked, until the
    // table changes.
    struct TRecentLookup {
        std::string family;
        int16_t weight = 0;
        bool italic = false;
        TPRT_BaseFont* font = nullptr;
    };
    static constexpr int kRecentLookups = 8;
    TPRT_BaseFont* RecentLookup(const std::string& family, int16_t weight, bool italic) const;
    void RememberLookup(const std::string& family, int16_t weight, bool italic, TPRT_BaseFont* font);
    void ForgetLookups();
    TRecentLookup m_recent[kRecentLookups];
    int m_nextRecent = 0;
    // The entry that answered last, looked at first.
    mutable int m_lastRecent = 0;

    bool m_initialised = false;
    THashMap<TPRT_BaseFont*> m_fontsByKey;
    THashMap<TPRT_BaseFont*> m_fontsById;
    THashMap<std::unique_ptr<TPRT_BaseFont>> m_ownedFonts;
    THashMap<std::unique_ptr<TPRTFontInstance>> m_fontInstances;
    TPRT_BaseFont* m_defaultFont = nullptr;
    TPRT_BaseFont* m_symbolFont = nullptr;
    bool m_symbolFontTried = false;
    THashMap<std::string> m_properties;
    TFontResolverFnc m_resolver = nullptr;

    // Fonts and instances that lost their key to a newer one; alive until
    // Reset because others may still point to them.
    std::vector<std::unique_ptr<TPRT_BaseFont>> m_retiredFonts;
    std::vector<std::unique_ptr<TPRTFontInstance>> m_retiredInstances;
    // Keys whose resolver call is running, so that a configuration sent from
    // inside the resolver cannot ask for the same key again.
    std::vector<std::string> m_resolving;
    TFontFileConstructor m_constructors[fontFileKindCount] = {};
};

// The registry of the library.
TPRTFontInfo& font_registry();

#endif
