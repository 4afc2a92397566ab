// One SVG picture: the parser callbacks that build its node tree from the
// elements, texts and CDATA sections of an inline svg element, the map of
// nodes by id, the class rules of its style sheets, the errors met while
// reading, and the entry that draws the picture.
//
// Outside input: the tree's depth, its number of nodes, its path commands and
// the nesting of use and marker instances while drawing are limited; what
// goes past a limit is left out with one error entry, and an instance of an
// element that is already being drawn is not drawn again.
#ifndef OVL_SVG_SVGDOCUMENT_H
#define OVL_SVG_SVGDOCUMENT_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "svg/svgnode.h"
#include "svg/svgrenderer.h"

class TSVGPathTokenizer {
public:
    TSVGPathTokenizer();
    void Reset(std::string_view text);
    // True when a token was read; throws parse_error on a foreign character.
    bool Next();
    double NextArgument(char command);

    double number = 0.0;
    char command = 0;

private:
    bool IsSeparator(unsigned char c) const { return m_separators[c]; }
    bool IsCommand(unsigned char c) const { return m_commands[c]; }
    bool IsNumber(unsigned char c) const { return m_numbers[c]; }

    bool m_separators[256] = {};
    bool m_commands[256] = {};
    bool m_numbers[256] = {};
    std::string_view m_text;
    size_t m_position = 0;
    bool m_active = false;
};

class TSVGDocument {
public:
    // Limits for outside input.
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxNodes = 200000;
    static constexpr int kMaxPathCommands = 500000;
    static constexpr int kMaxInstanceDepth = 16;
    static constexpr int kMaxInstancesPerDrawing = 20000;
    static constexpr int kMaxErrors = 100;

    explicit TSVGDocument(TSVGRenderer* renderer);
    TSVGDocument(const TSVGDocument&) = delete;
    TSVGDocument& operator=(const TSVGDocument&) = delete;
    ~TSVGDocument();

    // --- Parsing ---
    void ApplySvgViewBox(const TSVGAttributeList& attributes);
    void svg_start_element(const std::string& name, const TSVGAttributeList& attributes);
    void svg_end_element(const std::string& name);
    void svg_characters(const uwstring& text);
    void svg_style_text(const std::string& text);
    void svg_report_error(const std::exception& error);
    void AddError(const std::string& message);

    // --- Drawing ---
    void SetBaseMatrix(const TAffineMatrix& matrix);
    void Render(TSVGRenderer& renderer);

    TSVGNode* FindNode(std::string_view reference) const;
    void RegisterId(const std::string& id, TSVGNode* node);
    const TSVGAttributes* ClassRule(const std::string& selector) const { return m_classRules.Get(selector); }

    TSVGRenderer* Renderer() const { return m_renderer; }
    void SetRenderer(TSVGRenderer* renderer) { m_renderer = renderer; }
    TSVGGroup* Root() const { return m_root.get(); }
    TSVGNode* Current() const { return m_current; }
    const std::vector<std::string>& Errors() const { return m_errors; }
    TSVGPathTokenizer& Tokenizer() { return m_tokenizer; }

    // Nodes drawn as instances right now (use and marker cycles).
    bool EnterInstance(const TSVGNode* node);
    void LeaveInstance(const TSVGNode* node);
    // Counts path commands against the limit; false when past it.
    bool ReservePathCommands(int count);

    TSVGAttributes attributes{500, 75};
    double width = 0.0;
    double height = 0.0;
    double viewBoxX = 0.0, viewBoxY = 0.0, viewBoxWidth = 0.0, viewBoxHeight = 0.0;
    int viewBoxPresent = 0;
    int alignment = 6;
    int slice = 0;

private:
    TSVGNode* MakeNode(const std::string& name);

    TSVGRenderer* m_renderer;
    std::unique_ptr<TSVGGroup> m_root;
    THashMap<TSVGNode*> m_nodeMap{500, 75};
    THashMap<std::unique_ptr<TSVGAttributes>> m_classRules{500, 75};
    TSVGPathTokenizer m_tokenizer;
    TSVGNode* m_current;
    std::vector<std::string> m_errors;
    bool m_inTitle = false, m_inDesc = false, m_inText = false, m_inPath = false, m_inStyle = false;
    int m_depth = 0;      // nodes open below the root
    int m_skipDepth = 0;  // elements ignored past the depth or node limit
    int m_nodeCount = 0;
    int m_pathCommands = 0;
    bool m_limitReported = false;
    std::vector<const TSVGNode*> m_instances;
    int m_instanceCount = 0;
    TAffineMatrix m_base;
};

#endif
