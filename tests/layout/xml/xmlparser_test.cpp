/*
 * Feeds short documents to TXmlParser and compares the recorded callbacks, or the error thrown,
 * with what is expected. Three helpers carry most tests: parse returns the full event list,
 * content drops the document and spacing events, and parse_error_of returns the caught error.
 * Tests that index into content count only what is left after that filter, so a DOCTYPE or an XML
 * declaration shifts the positions by one. Tests that need parser state after a parse, such as
 * Messages or leftover declarations, make their own TXmlParser.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "recorder.h"

namespace {

using Events = std::vector<std::string>;

// Uses a fresh recorder and parser, so no state passes from one call to the next. A
// TXmlParserError is not caught here and fails the calling test.
Events parse(const std::string& text, bool normalize = false, const std::string& encoding = "")
{
    Recorder r;
    TXmlParser p;
    p.SetHandler(&r);
    p.SetNormalizeWhitespace(normalize);
    p.SetEncoding(encoding);
    EXPECT_TRUE(p.Parse(text.c_str())) << text;
    return r.events;
}

// Only the content callbacks, without the bracketing document events and spacing.
Events content(const std::string& text, bool normalize = false, const std::string& encoding = "")
{
    Events out;
    // rfind with position 0 matches only a prefix, so a text event that merely contains "SPACE "
    // is kept.
    for (const std::string& e : parse(text, normalize, encoding))
        if (e != "START-DOC" && e != "END-DOC" && e.rfind("SPACE ", 0) != 0)
            out.push_back(e);
    return out;
}

// Pass a parser to look at its Messages afterwards. The recorder set as handler lives only for
// this call, so the caller must set another handler before parsing again with that parser.
TXmlParserError parse_error_of(const std::string& text, TXmlParser* parser = nullptr)
{
    Recorder r;
    TXmlParser local;
    TXmlParser& p = parser ? *parser : local;
    p.SetHandler(&r);
    try {
        p.Parse(text.c_str());
    } catch (const TXmlParserError& e) {
        return e;
    }
    ADD_FAILURE() << "no error for " << text;
    // Reached only when nothing was thrown; the failure is already recorded and this placeholder
    // lets the caller's comparisons go on.
    return TXmlParserError(0, 0, 0, "");
}

TEST(XmlParser, CallbackOrder)
{
    // Attributes arrive before the start event of their element, with the space decision in
    // between. The reference &amp; does not split the text: "t&u" is one event.
    EXPECT_EQ(parse("<a x=\"1\"><b/>t&amp;u</a>"),
              (Events{"START-DOC", "A x=1", "SPACE a", "S a", "SPACE b", "S b", "E b", "T t&u", "E a", "END-DOC"}));
    // The XML declaration is reported as a processing instruction, and comments outside the root
    // are reported too.
    EXPECT_EQ(content("<?xml version=\"1.0\"?><!--c--><r><?p d?><![CDATA[<x>]]></r><!--after-->"),
              (Events{"PI xml version=\"1.0\"", "COMMENT c", "S r", "PI p d", "CDATA <x>", "E r", "COMMENT after"}));
    // Blanks between attributes are optional (one-font configurations rely on it).
    EXPECT_EQ(content("<font a=\"1\"b='2'/>"), (Events{"A a=1", "A b=2", "S font", "E font"}));
}

TEST(XmlParser, ErrorsCarryLineAndColumn)
{
    TXmlParser p;
    const TXmlParserError e = parse_error_of("<a>x</A>", &p);
    EXPECT_EQ(e.Message(), "Mismatched end tag 'A'");
    EXPECT_EQ(e.Line(), 1);
    // The list entry carries the position as a prefix, while Message() holds the bare text.
    ASSERT_EQ(p.Messages().Count(), 1);
    EXPECT_EQ(p.Messages().Key(0).rfind("Line: 1 Col: ", 0), 0u);

    const TXmlParserError third = parse_error_of("<a>\ntext\nabc <b x></a>");
    EXPECT_EQ(third.Line(), 3);
    // In "abc <b x>" the '>' found in place of '=' is the ninth character, so columns count from
    // one, as lines do.
    EXPECT_EQ(third.Column(), 9);
    EXPECT_EQ(third.Message(), "Expected String '='");

    struct Case {
        const char* text;
        const char* message;
    };
    // 1114112 is 0x110000, one past the last Unicode code point, and 0xD800 is a surrogate;
    // neither is a character. An upper-case X does not introduce a hexadecimal reference.
    for (const Case& c :
         {Case{"<a>&#X41;</a>", "Illegal character in reference"}, Case{"<a>&#;</a>", "Illegal character in reference"},
          Case{"<a>&#1114112;</a>", "Illegal character in reference"},
          Case{"<a>&#xD800;</a>", "Illegal character in reference"},
          Case{"<a>&nope;</a>", "Reference to undeclared entity nope"}, Case{"<a x=1/>", "Expected \" or '"},
          Case{"<a><!x></a>", "Expected comment or CDATA section (x)"}, Case{"<a>text", "Unexpected end of file"},
          Case{"<a x=\"1", "Unexpected end of file"}, Case{"<?pi", "Whitespace expected at byte 4"},
          Case{"<a><![CDATA[x", "Unexpected end of file"}, Case{"<?pi?x?><a/>", "Whitespace expected at byte 4"},
          Case{"", "Unexpected end of file"}, Case{"junk", "Expected String '<'"}}) {
        EXPECT_EQ(parse_error_of(c.text).Message(), c.message) << c.text;
    }
}

TEST(XmlParser, ErrorReachesHandlerEndAndNullText)
{
    Recorder r;
    TXmlParser p;
    p.SetHandler(&r);
    EXPECT_THROW(p.Parse("<a><b></a>"), TXmlParserError);
    // The handler gets its closing event even when the parse fails, so it can finish its work
    // there.
    EXPECT_EQ(r.events.back(), "END-DOC");
    r.events.clear();
    // A null text returns false instead of throwing and sends no events. Its message is at index 0
    // although the same parser has just reported an error.
    EXPECT_FALSE(p.Parse(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(p.Messages().Key(0), "Invalid memory Pointer");
}

TEST(XmlParser, CharacterReferencesInTheDocumentEncoding)
{
    EXPECT_EQ(content("<a>&#x41;&#65;</a>"), (Events{"S a", "T AA", "E a"}));
    // Without a declared encoding the references become UTF-8: two bytes for 228 and three for the
    // euro sign.
    EXPECT_EQ(content("<a>&#228;&#x20AC;</a>"), (Events{"S a", "T \xC3\xA4\xE2\x82\xAC", "E a"}));
    // ISO-8859-1 has 228 as the single byte E4 but no euro sign, which turns into '?'. Index 2
    // skips the declaration and the start tag.
    EXPECT_EQ(content("<?xml version='1.0' encoding='ISO-8859-1'?><a>&#228;&#x20AC;</a>")[2], "T \xE4?");
    // Here the encoding comes from the caller, not from the text. windows-1252 does have a euro
    // sign, at byte 80.
    EXPECT_EQ(content("<a>&#228;&#x20AC;&nbsp;</a>", false, "windows-1252")[1], "T \xE4\x80\xA0");
}

TEST(XmlParser, WhitespaceNormalization)
{
    // Runs of whitespace shrink to one blank and the ends are trimmed. The next two cases are
    // exempt: xml:space='preserve' and CDATA sections.
    EXPECT_EQ(content("<a>  a \n  b  </a>", true), (Events{"S a", "T a b", "E a"}));
    EXPECT_EQ(content("<a xml:space='preserve'>  a \n  b  </a>", true),
              (Events{"A xml:space=preserve", "S a", "T   a \n  b  ", "E a"}));
    EXPECT_EQ(content("<a><![CDATA[  a \n  b  ]]></a>", true), (Events{"S a", "CDATA   a \n  b  ", "E a"}));
    // A handler may make an element space-preserving.
    Recorder r;
    r.preserveAll = true;
    TXmlParser p;
    p.SetHandler(&r);
    p.SetNormalizeWhitespace(true);
    p.Parse("<a> x  y </a>");
    // The unfiltered list is used here: START-DOC, SPACE and S come first, so the text is at index
    // 3.
    EXPECT_EQ(r.events[3], "T  x  y ");
}

TEST(XmlParser, AttributeValueNormalization)
{
    const std::string dtd = "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED>]>";
    // The pair \r\n counts as one line end and gives one blank, not two; the tab gives another.
    EXPECT_EQ(content("<a c=\"a\r\nb\tc\"/>")[0], "A c=a b c");
    // The declared type NMTOKENS adds trimming and collapsing, which the undeclared attribute
    // above does not show. Index 1 skips the DOCTYPE event.
    EXPECT_EQ(content(dtd + "<a t=\"  a\r\n  b \"/>")[1], "A t=a b");
    EXPECT_EQ(content(dtd + "<a t=\"a&#10;b\"/>")[1], "A t=a\nb");  // referenced whitespace stays
    EXPECT_EQ(content("<a c='&lt;&quot;&apos;'/>")[0], "A c=<\"'");
}

TEST(XmlParser, TextAfterRootIsIgnored)
{
    TXmlParser p;
    // Once the root is closed, stray text and even an unfinished tag are no error, although a
    // comment there is still reported.
    EXPECT_TRUE(p.Parse("<a/>junk <b"));
    // The three bytes are the UTF-8 byte order mark, which may precede the root.
    EXPECT_TRUE(p.Parse("\xEF\xBB\xBF<a/>"));
}

TEST(XmlParser, CommentEndingAtEndOfInput)
{
    // An unterminated comment after the root is delivered with what was read, whereas an
    // unterminated CDATA section inside the root is an error.
    EXPECT_EQ(content("<a/><!--tail"), (Events{"S a", "E a", "COMMENT tail"}));
}

TEST(XmlParser, PrepareText)
{
    // Whitespace between tags vanishes entirely, but the line break inside the text of b leaves
    // one blank so that the words stay apart.
    EXPECT_EQ(prepare_xml_text("<a>\r\n  <b>x\n y</b>", false), "<a><b>x y</b>");
    EXPECT_EQ(prepare_xml_text("<a>x  y\n\tz</a>", true), "<a>x y z</a>");
}

TEST(XmlDtd, EntitiesFirstDeclarationBindsAndPredefinedStay)
{
    // The second e and the new lt are both ignored without an error.
    EXPECT_EQ(content("<!DOCTYPE a [<!ENTITY e \"x\"><!ENTITY e \"y\"><!ENTITY lt \"z\">]><a>&e;&lt;</a>")[2], "T x<");
    // Markup in replacement text takes effect; references expand when used.
    EXPECT_EQ(content("<!DOCTYPE a [<!ENTITY e \"&#60;b>&f;&#60;/b>\"><!ENTITY f \"in\">]><a>&e;</a>"),
              (Events{"DOCTYPE a  ", "S a", "S b", "T in", "E b", "E a"}));
    // Two rounds of expansion: reading the declaration turns &#38; into an ampersand and stores
    // "1&#38;2", and using the entity turns that into "1&2".
    EXPECT_EQ(content("<!DOCTYPE a [<!ENTITY e \"1&#38;#38;2\">]><a v='&e;'>&e;</a>")[1], "A v=1&2");
}

TEST(XmlDtd, AttributeDefaults)
{
    EXPECT_EQ(content("<!DOCTYPE p [<!ATTLIST p a CDATA \"1\"><!ATTLIST p a CDATA \"2\">]><p/>")[1], "A a=1 (default)");
    // An enumerated type trims the default value; the CDATA default in the next case keeps its
    // outer blanks.
    EXPECT_EQ(content("<!DOCTYPE p [<!ATTLIST p s (x|y) \"  x \">]><p/>")[1], "A s=x (default)");
    EXPECT_EQ(content("<!DOCTYPE p [<!ATTLIST p s CDATA \" a&#38;b \">]><p/>")[1], "A s= a&b  (default)");
    // Written attributes come first, then the declared ones that the tag lacks, with an empty
    // value for #IMPLIED. The written 'w' is passed on although the declaration fixes 'f'.
    EXPECT_EQ(content("<!DOCTYPE p [<!ATTLIST p a CDATA #IMPLIED b CDATA #FIXED 'f'>]><p b='w'/>"),
              (Events{"DOCTYPE p  ", "A b=w", "A a= (default)", "S p", "E p"}));
    // A declared xml:space default makes the element preserving.
    EXPECT_EQ(content("<!DOCTYPE p [<!ATTLIST p xml:space (default|preserve) 'preserve'>]><p> a  b </p>", true).at(3),
              "T  a  b ");
}

TEST(XmlDtd, ContentModelsAndIgnorableWhitespace)
{
    // x may hold only elements, so its blank is reported as WS, while y allows text and keeps its
    // blanks. The word "text" in x is still delivered: the model sorts whitespace here and does
    // not reject content.
    EXPECT_EQ(content("<!DOCTYPE x [<!ELEMENT x (y)*><!ELEMENT y (#PCDATA|z)*>]><x> <y> t </y>text</x>"),
              (Events{"DOCTYPE x  ", "S x", "WS  ", "S y", "T  t ", "E y", "T text", "E x"}));
    // A group uses either commas or bars; the first separator settles which.
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<!ELEMENT x (a,b|c)>]><x/>").Message(), "Bad separator in content model |");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<!ATTLIST p a FOO #IMPLIED>]><x/>").Message(),
              "Illegal attribute type'FOO'");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<!ATTLIST p a CDATA #BAD>]><x/>").Message(),
              "Illegal keyword for attribute default value");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<!NOTATION n>]><x/>").Message(), "External modifier missing n");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<!ENTITY e junk>]><x/>").Message(), "System identifier missing e");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [<![FOO[]]>]><x/>").Message(),
              "Conditional section must begin with INCLUDE or IGNORE");
    EXPECT_EQ(parse_error_of("<!DOCTYPE x [junk]><x/>").Message(), "Expected markup declaration");
}

TEST(XmlDtd, NotationsUnparsedEntitiesAndSections)
{
    // The INCLUDE inside the IGNORE section has to be counted, or the section would end at the
    // inner "]]>". Declaration events precede DOCTYPE. In the content, the unparsed pic gives a
    // REF event, the external ext gives nothing, and i gives its text.
    EXPECT_EQ(content("<!DOCTYPE x [<!NOTATION n PUBLIC \"p\"><!NOTATION m PUBLIC \"p\" \"s\">"
                      "<!ENTITY pic SYSTEM \"pic.gif\" NDATA n><!ENTITY ext SYSTEM \"e.xml\">"
                      "<![IGNORE[ <!ELEMENT a ANY> <![INCLUDE[ ]]> ]]><![INCLUDE[<!ENTITY i 'inc'>]]>]>"
                      "<x>&pic;&ext;&i;</x>"),
              (Events{"NOTATION n p ", "NOTATION m p s", "ENTITY pic  pic.gif n", "ENTITY ext  e.xml ", "DOCTYPE x  ",
                      "S x", "REF pic pic.gif n", "T inc", "E x"}));
    EXPECT_EQ(content("<!DOCTYPE x SYSTEM \"x.dtd\"><x/>")[0], "DOCTYPE x  x.dtd");
}

TEST(XmlDtd, DeclarationsDoNotSurviveAParse)
{
    TXmlParser p;
    EXPECT_TRUE(p.Parse("<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"));
    // The same parser is used again, so a surviving declaration of e would make this text parse
    // and the helper fail.
    EXPECT_EQ(parse_error_of("<a>&e;</a>", &p).Message(), "Reference to undeclared entity e");
}

TEST(XmlLimits, HostileEntitiesAndNesting)
{
    EXPECT_EQ(parse_error_of("<!DOCTYPE a [<!ENTITY e 'x&e;'>]><a>&e;</a>").Message(),
              "Recursive reference to entity e");
    // The cycle runs through two entities and starts in an attribute value; the entity named is
    // the one reached for the second time.
    EXPECT_EQ(parse_error_of("<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a v='&e;'/>").Message(),
              "Recursive reference to entity e");
    // Each level refers ten times to the one below, so &l9; stands for 10^9 copies of l0. The
    // parse has to stop long before it builds that text.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 'hahahahahahahahahaha'>";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " '" +
            [&] {
                std::string s;
                for (int k = 0; k < 10; ++k)
                    s += "&l" + std::to_string(i - 1) + ";";
                return s;
            }() +
            "'>";
    laughs += "]><a>&l9;</a>";
    EXPECT_EQ(parse_error_of(laughs).Message(), "Entity expansion limit exceeded");

    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    // The elements are never closed, so without a depth limit this would end as "Unexpected end of
    // file". The open groups below work the same way.
    EXPECT_EQ(parse_error_of(deep).Message(), "Maximum nesting depth exceeded");
    std::string groups = "<!DOCTYPE x [<!ELEMENT x " + std::string(5000, '(') + "a";
    EXPECT_EQ(parse_error_of(groups).Message(), "Maximum nesting depth exceeded");
    // Entities referencing a default value are bounded too.
    EXPECT_EQ(parse_error_of("<!DOCTYPE a [<!ENTITY e 'x&e;'><!ATTLIST a v CDATA '&e;'>]><a/>").Message(),
              "Recursive reference to entity e");
}

}  // namespace

namespace {

TEST(XmlDtd, ParameterEntitiesBetweenDeclarations)
{
    // g is declared after pe but before %pe; is used, which is early enough because &g; is
    // resolved later. The external %ext; contributes no declarations, and an empty system
    // identifier still makes u external.
    EXPECT_EQ(content("<!DOCTYPE r [<!ENTITY % pe '<!ATTLIST r a CDATA \"&g;\">'><!ENTITY g 'v'>%pe;"
                      "<!ENTITY % ext SYSTEM 'ext.dtd'>%ext;<!ENTITY u SYSTEM ''>]><r/>"),
              (Events{"ENTITY %ext  ext.dtd ", "ENTITY u   ", "DOCTYPE r  ", "A a=v (default)", "S r", "E r"}));
    EXPECT_EQ(parse_error_of("<!DOCTYPE r [%none;]><r/>").Message(), "Reference to undeclared entity %none");
    EXPECT_EQ(parse_error_of("<!DOCTYPE r [<!ENTITY % p '%p;'>%p;]><r/>").Message(),
              "Recursive reference to entity %p");
}

}  // namespace

namespace {

// Records like its base and then throws from the start callback of an element named "stop";
// parserError selects the exception type.
class Thrower : public Recorder {
public:
    bool parserError = false;
    void OnStartElement(const std::string& n) override
    {
        // Recorded before the throw, so the last event shows how far the parse came.
        Recorder::OnStartElement(n);
        if (n == "stop") {
            if (parserError)
                throw TXmlParserError(1, 1, 1, "stopped by handler");
            throw std::runtime_error("handler failed");
        }
    }
};

TEST(XmlParser, HandlerExceptions)
{
    Thrower t;
    TXmlParser p;
    p.SetHandler(&t);
    EXPECT_THROW(p.Parse("<a><stop/></a>"), std::runtime_error);
    EXPECT_NE(t.events.back(), "END-DOC");  // other exceptions leave at once
    t.events.clear();
    t.parserError = true;
    EXPECT_THROW(p.Parse("<a><stop/></a>"), TXmlParserError);
    EXPECT_EQ(t.events.back(), "END-DOC");
    // The line and column come from the handler's own exception, and the error is logged like one
    // raised by the parser.
    EXPECT_EQ(p.Messages().Key(0), "Line: 1 Col: 1 Error: stopped by handler");
}

}  // namespace
