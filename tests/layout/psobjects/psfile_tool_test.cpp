// A small PostScript file made of object-model pieces and built-in fonts,
// interpreted by ghostscript.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "drivers/ps/psobjects.h"
#include "fonts/builtinfont.h"
#include "support/testfolder.h"
#include "support/tools.h"

namespace {

namespace fs = std::filesystem;

// Collects the resources the fonts ask for, the way a PostScript document
// puts them into its setup.
class MinimalPs : public TPSDocumentBase {
public:
    // Asking twice for the same encoding leaves one definition in the setup.
    void AddEncoding(const std::string& name) override
    {
        // The leading slash and the closing blank make the search match a whole definition, so a
        // name that is merely the tail of another one is not taken for a duplicate.
        if (m_encodings.find("/" + name + "Encoding ") != std::string::npos)
            return;
        // The vector names each code of the encoding by the glyph list.
        TPRT_BuiltInFont reference(0);
        TPSArray vector;
        // A PostScript Encoding array is indexed by the character code, hence 256 entries; codes
        // below 32 get .notdef.
        for (int code = 0; code < 256; ++code)
            vector.Add(std::make_unique<TPSName>(code < 32 ? ".notdef" : reference.CodeGlyphName(code)));
        m_encodings += "/" + name + "Encoding " + vector.Serialize() + " def\n";
    }
    // The copied font dictionary leaves out FID, which definefont supplies itself. Helvetica with
    // Cp1252 becomes /_Helvetica_Cp1252, the name the page text selects.
    void AddReencodedFont(const std::string& font, const std::string& encoding) override
    {
        m_fonts += TPSName("_" + font + "_" + encoding).Serialize() + " " + TPSName(font).Serialize() +
            " findfont dup length dict begin\n"
            "{ 1 index /FID ne { def } { pop pop } ifelse } forall\n"
            "/Encoding " +
            encoding + "Encoding def currentdict end definefont pop\n";
    }
    // Encodings come first because a font definition executes the encoding's name, which must be
    // defined by then.
    std::string Setup() const { return m_encodings + m_fonts; }

private:
    std::string m_encodings;
    std::string m_fonts;
};

// The setup text is copied out before the document leaves its scope; both fonts are declared
// outside that scope and so outlive it.
std::string make_ps()
{
    TPRT_BuiltInFont helvetica(0);
    TPRT_BuiltInFont courier(8);
    std::string page;
    std::string setup;
    {
        MinimalPs document;
        page += "/_Helvetica_Cp1252 findfont 12 scalefont setfont\n72 720 moveto " +
            helvetica.EncodeText(&document, uwstring(u"Hello (world) \u00E4\u00DF\u20AC")) + " show\n";
        page += "/_Courier_Cp1252 findfont 10 scalefont setfont\n72 700 moveto " +
            courier.EncodeText(&document, uwstring(u"back\\slash")) + " show\n";
        helvetica.WritePostScriptFont(&document, static_cast<TPSFont*>(helvetica.FindDocumentFont(&document)));
        courier.WritePostScriptFont(&document, static_cast<TPSFont*>(courier.FindDocumentFont(&document)));
        setup = document.Setup();
    }
    TPSDictionary pieces;
    pieces.Set("Matrix", std::make_unique<TPSArray>(1, 0, 0, 1, 0, 0));
    pieces.Set("Name with blank", std::make_unique<TPSName>("x(y)"));
    // The value counts thousandths, so 1500 is written as 1.500.
    pieces.Set("Scale", std::make_unique<TPSFloat>(1500));
    pieces.Set("Flag", std::make_unique<TPSBool>(true));
    TPSFontStream sfnts({{"head", std::string(100, '\x5A'), {40}}, {"loca", "", {}}});
    TPSStream stroke;
    stroke.Append("0.5 setgray 72 690 moveto 300 690 lineto stroke\n");
    // The dictionary text leaves an object on the operand stack, so pop follows it, while def
    // consumes the sfnts array together with its name.
    return "%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n%%BeginSetup\n" + setup + pieces.Serialize() +
        " pop\n/sfntsdata " + sfnts.Serialize() +
        "def\n%%EndSetup\n"
        "%%Page: 1 1\n" +
        page + stroke.Serialize() + "showpage\n%%EOF\n";
}

TEST(PsFile, MinimalDocumentRendersWithGhostscript)
{
    if (!have_tool("gs"))
        GTEST_SKIP() << "ghostscript is not installed";
    const fs::path dir = ovtest::OwnFolder("psobjects_out");
    fs::create_directories(dir);
    const std::string path = (dir / "minimal.ps").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ghostscript reads it.
    std::ofstream(path, std::ios::binary) << make_ps();

    std::string output;
    EXPECT_EQ(run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + path + "'", output), 0) << output;
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;

    std::string text;
    // Extracting the text as UTF-8 shows that the encoding vectors lead the codes back to the
    // right characters, including the three outside ASCII.
    ASSERT_EQ(run_command("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + path + "'", text), 0)
        << text;
    EXPECT_NE(text.find("Hello (world) \xC3\xA4\xC3\x9F\xE2\x82\xAC"), std::string::npos) << text;
    EXPECT_NE(text.find("back\\slash"), std::string::npos) << text;
}

}  // namespace
