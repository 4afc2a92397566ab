// The XML data tree: node operations, field nodes, and the result XML the
// tree writes (compared with reviewed golden files; OV_UPDATE_GOLDEN=1
// rewrites them).
#include <cstdlib>

#include <gtest/gtest.h>

#include "formatting/xmltree.h"
#include "support/golden.h"
#include "support/tools.h"
#include "testdocument.h"

namespace {

// OV_SOURCE_DIR comes from the build and is wrapped in a std::string so that + can join the texts.
// The trailing slash is needed because callers append bare file names.
const std::string kGoldenDir = std::string(OV_SOURCE_DIR) + "/tests/layout/documents/golden/";

void expect_golden(const std::string& name, const std::string& actual)
{
    ovtest::ExpectGolden(kGoldenDir + name, actual);
}

// xmllint's verdict on a file; skipped when the tool is missing.
void expect_well_formed(const std::string& path)
{
    // GTEST_SKIP returns from this helper only, and the calling test runs on. Both callers
    // therefore make this check last, when their golden comparison has already counted.
    if (!have_tool("xmllint"))
        GTEST_SKIP() << "xmllint not installed";
    // The check reads the golden file on disk, not the text just written; the text is covered
    // because it was compared with that file before. The quotes keep a path with blanks in one
    // argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0) << path;
}

// The text a node writes at a level into its owner's empty output.
std::string written(TTestDocument& doc, TXMLNode& node, int level)
{
    // Write adds to the owner's buffer, so text left from an earlier call would otherwise precede
    // this node's. The node must belong to doc, since only doc's buffer is read. The result is a
    // copy, so later calls leave it unchanged.
    doc.OutputBuffer().clear();
    node.Write(level);
    return doc.OutputBuffer();
}

// What the layout-XML document builds for a small input: the declaration,
// "document" with its properties, "data" with one picture, then the body.
void build_result_tree(TXMLRootNode& root)
{
    root.Declaration().Put("version", "1.0");
    root.Declaration().Put("encoding", "UTF-8");
    TXMLNode* document = root.AddElement("document");
    // The node is marked before its attributes are set; the UTF-8 test then expects FORMAT back
    // from the document as the property "format".
    document->SetDocumentNode(true);
    document->SetAttribute("FORMAT", "A5");
    document->SetAttribute("DOCNAME", "Table plan \"Summer\"");
    TXMLNode* data = document->AddElement("data");
    TXMLNode* image = data->AddElement("image");
    image->SetAttribute("partition", "system");
    image->SetAttribute("name", "logo");
    // The first string is given its length, 8, and 60 more bytes follow. The 68 bytes are more
    // than the 48 that fit on one base64 line, so the picture's data needs a second line.
    image->AddData(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(60, '\x7f'));
    TXMLNode* body = document->AddElement("BODY");
    TXMLNode* block = body->AddElement("BLOCK");
    block->SetAttribute("ALIGN", "center");
    block->AppendText(uwstring(u"Guests & hosts <all>\nwelcome"));
    TXMLNode* bold = block->AddElement("B");
    bold->AppendText(uwstring(u"Grüße"));
    TXMLNode* field = block->AddElement("FIELD");
    field->SetAttribute("NAME", "total");
    field->SetAttribute("CONTENT", "42");
    // Text appended to a field joins its CONTENT instead of becoming a child, so this field's
    // content is "42 seats".
    field->AppendText(uwstring(u" seats"));
    TXMLNode* table = body->AddElement("TABLE");
    TXMLNode* row = table->AddElement("TR");
    row->AddElement("TD")->AppendText(uwstring(u"a"));
    TXMLNode* empty = row->AddElement("TD")->AddElement("FIELD");
    empty->SetAttribute("NAME", "note");
    // This field has no content, only attributes. Its title mixes an apostrophe with a CR LF pair:
    // the writer drops the CR and writes the LF as a character reference.
    empty->SetAttribute("TITLE", "it's\r\nhere");
    body->AddElement("PAGEFUNC");
}

}  // namespace

TEST(XmlTree, ResultXmlMatchesTheReviewedFile)
{
    TTestDocument doc;
    // The encoding must be set before the tree is built, because a field keeps the encoding its
    // owner had when the field was made.
    doc.SetEncoding("UTF-8");
    TXMLRootNode root(&doc);
    build_result_tree(root);
    const std::string text = written(doc, root, 0);
    expect_golden("result_utf8.xml", text);
    // The document node's attributes are also document properties.
    EXPECT_EQ(doc.GetProperty("format"), "A5");
    expect_well_formed(kGoldenDir + "result_utf8.xml");
}

TEST(XmlTree, ResultXmlInLatin1DropsWhatTheEncodingLacks)
{
    TTestDocument doc;
    doc.SetEncoding("ISO-8859-1");
    TXMLRootNode root(&doc);
    root.Declaration().Put("version", "1.0");
    // The tree is given its declaration by hand, so this name has to agree with SetEncoding above;
    // an XML reader decodes the file by it.
    root.Declaration().Put("encoding", "ISO-8859-1");
    TXMLNode* body = root.AddElement("BODY");
    // ISO-8859-1 has ü and ß but no euro sign, so only the euro sign is expected to be missing
    // from the written text.
    body->AppendText(uwstring(u"Grüße \u20AC 5"));
    TXMLNode* field = body->AddElement("FIELD");
    field->AppendText(uwstring(u"café"));
    const std::string text = written(doc, root, 0);
    expect_golden("result_latin1.xml", text);
    expect_well_formed(kGoldenDir + "result_latin1.xml");
}

TEST(XmlTree, LineBreaksAndEscapesInTextsAndAttributes)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* b = root.AddElement("B");
    // The same special characters go through both paths. LF and VT become "&#10;" in an attribute
    // but <BR/> in text, and CR vanishes from both. Quotes and apostrophes are escaped only in the
    // attribute, where they could end the value. Level 1 keeps B free of line breaks of its own.
    b->SetAttribute("T", "a\nb\vc\rd\"e'f&<>");
    b->AppendText(uwstring(u"x\ny\vz\r\"q'&<>"));
    EXPECT_EQ(written(doc, *b, 1),
              "<B T=\"a&#10;b&#10;cd&quot;e&apos;f&amp;&lt;&gt;\">x<BR/>y<BR/>z\"q'&amp;&lt;&gt;</B>");
}

TEST(XmlTree, NewLinesFollowTheElementSets)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* body = root.AddElement("body");
    // The mixed case shows that the element sets are matched without regard to case, while the tag
    // is written as it was given.
    TXMLNode* block = body->AddElement("Block");
    block->AddElement("B")->AppendText(uwstring(u"bold"));
    block->AppendText(uwstring(u"!"));
    // BODY at level 0 and BLOCK at level 1 start new lines; B does not, and
    // its end tag follows directly; BLOCK's end tag does not start a line.
    EXPECT_EQ(written(doc, *body, 0), "\n<body>\n<Block><B>bold</B>!</Block>\n</body>");
    // Any element at level 0 or less starts and ends on new lines.
    EXPECT_EQ(written(doc, *block->AddElement("U"), 0), "\n<U/>");
    TXMLNode* i = root.AddElement("I");
    i->AppendText(uwstring(u"t"));
    EXPECT_EQ(written(doc, *i, -1), "\n<I>t\n</I>");
}

TEST(XmlTree, DeclarationPutsVersionFirstAsXmlRequires)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    // The entries go in as the exact reverse of the expected output, so a writer that kept the
    // order of insertion would fail. The capital V shows that version is recognised in either case
    // and keeps its spelling.
    root.Declaration().Put("standalone", "yes");
    root.Declaration().Put("encoding", "UTF-8");
    root.Declaration().Put("Version", "1.0");
    // The map's own order would be encoding, version (a text no XML reader takes).
    std::vector<std::string> keys;
    root.Declaration().Keys(keys);
    EXPECT_EQ(keys.front(), "encoding");
    EXPECT_EQ(written(doc, root, 0), "<?xml Version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    // An empty declaration is still written, with its line end.
    TXMLRootNode bare(&doc);
    EXPECT_EQ(written(doc, bare, 0), "<?xml?>\n");
}

TEST(XmlTree, FieldsWriteTheirContentAsBody)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    // The cast relies on AddElement making a TXMLFieldNode for the name FIELD; nothing checks this
    // at run time.
    auto* field = static_cast<TXMLFieldNode*>(root.AddElement("FIELD"));
    field->SetAttribute("NAME", "n");
    // A default for CONTENT is not taken over, so the field stays empty and is written as a single
    // closed tag. Only SetAttribute below fills it, and the content then appears as the body and
    // not as an attribute.
    field->SetAttributeDefault("CONTENT", "never written");
    EXPECT_EQ(written(doc, *field, 1), "<FIELD NAME=\"n\"/>");
    field->SetAttribute("CONTENT", "a\nb");
    EXPECT_EQ(field->GetText(), uwstring(u"a\nb"));
    EXPECT_EQ(written(doc, *field, 1), "<FIELD NAME=\"n\">a<BR/>b</FIELD>");
    EXPECT_EQ(written(doc, *field, 0), "\n<FIELD NAME=\"n\">a<BR/>b\n</FIELD>");
    // A field takes no elements and no data; text joins its content.
    EXPECT_EQ(field->AddElement("B"), nullptr);
    EXPECT_EQ(field->AddData("x"), nullptr);
    // Null is no sign of failure here: the text was taken, but no node was made for it that could
    // be returned. The next line shows it joined to the content.
    EXPECT_EQ(field->AppendText(uwstring(u"c")), nullptr);
    EXPECT_EQ(field->Content(), uwstring(u"a\nbc"));
}

TEST(XmlTree, FieldContentReadsInTheFieldsEncoding)
{
    TTestDocument doc;  // ISO-8859-1
    TXMLRootNode root(&doc);
    TXMLNode* field = root.AddElement("FIELD");
    // E9 is é in ISO-8859-1. GetAttribute returns the stored byte as it is, whatever the case of
    // the name asked for, while GetText decodes it by the field's encoding.
    field->SetAttribute("CONTENT", "caf\xE9");
    bool found = false;
    EXPECT_EQ(field->GetAttribute("content", found), "caf\xE9");
    EXPECT_TRUE(found);
    EXPECT_EQ(field->GetText(), uwstring(u"café"));
    // The encoding is the owner's when the node is made.
    doc.SetEncoding("UTF-8");
    EXPECT_EQ(static_cast<TXMLFieldNode*>(field)->Encoding(), "ISO-8859-1");
    // Made after the switch to UTF-8, this field encodes é as the two bytes C3 A9, while the
    // earlier field still reports ISO-8859-1.
    TXMLNode* later = root.AddElement("FIELD");
    later->AppendText(uwstring(u"café"));
    EXPECT_EQ(later->GetAttribute("CONTENT", found), "caf\xC3\xA9");
    // Without an owner to ask, a field falls back to ISO-8859-1.
    TXMLFieldNode orphan(nullptr, nullptr, "FIELD");
    EXPECT_EQ(orphan.Encoding(), "ISO-8859-1");

    std::vector<std::string> names;
    // CONTENT was filled first, by AppendText, yet it is listed after NAME and X.
    later->SetAttribute("NAME", "n");
    later->SetAttribute("X", "1");
    later->GetAttributeNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[2], "CONTENT");
}

TEST(XmlTree, Base64LinesOfDataNodes)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* image = root.AddElement("image");
    struct Case {
        size_t bytes;
        std::string expected;
    };
    // A line holds 48 bytes as 64 characters and is preceded by a line break. Five bytes give
    // "QUFB" for the first three and "QUE=" for the last two; no bytes give nothing, not even the
    // break. The empty texts for 48 and 49 are not compared, since the loop checks these sizes
    // separately.
    const Case cases[] = {
        {0, ""},
        {5, "\nQUFBQUE="},
        {48, ""},
        {49, ""},
    };
    for (const Case& c : cases) {
        // Each round adds one more data node to the same image, but only the new node is written,
        // so the rounds do not affect each other.
        TXMLNode* data = image->AddData(std::string(c.bytes, 'A'));
        const std::string text = written(doc, *data, 1);
        if (c.bytes == 48) {
            std::string line;
            for (int i = 0; i < 16; ++i)
                line += "QUFB";
            EXPECT_EQ(text, "\n" + line);
        } else if (c.bytes == 49) {
            // 68 characters: 64 on the first line, 4 ending in "==" on the second.
            ASSERT_EQ(text.size(), 70u);
            EXPECT_EQ(text[65], '\n');
            EXPECT_EQ(text.substr(66), "QQ==");
        } else {
            EXPECT_EQ(text, c.expected);
        }
    }
}

TEST(XmlTree, TextAndDataNodesAskTheirParent)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* block = root.AddElement("BLOCK");
    TXMLNode* text = block->AppendText(uwstring(u"t"));
    // An attribute set on a text node lands on its parent, so both nodes find it, under either
    // case of the name.
    text->SetAttribute("ALIGN", "left");
    bool found = false;
    EXPECT_EQ(block->GetAttribute("align", found), "left");
    EXPECT_EQ(text->GetAttribute("ALIGN", found), "left");
    EXPECT_TRUE(found);
    // Elements and text added through a text node become its siblings.
    TXMLNode* sibling = text->AddElement("B");
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->Parent(), block);
    EXPECT_EQ(static_cast<TXMLTreeNode*>(block)->Children().size(), 2u);
    // A default is trimmed before it is stored, and it only fills a gap: "bottom" below does not
    // replace "top".
    text->SetAttributeDefault("VALIGN", "  top ");
    EXPECT_EQ(block->GetAttribute("VALIGN", found), "top");
    text->SetAttributeDefault("VALIGN", "bottom");
    EXPECT_EQ(block->GetAttribute("VALIGN", found), "top");
    // Trimming leaves nothing of this default, so no attribute is made. found is still true from
    // the calls before, so the check also shows that a failed lookup resets it.
    block->SetAttributeDefault("EMPTY", "   ");
    block->GetAttribute("EMPTY", found);
    EXPECT_FALSE(found);
    EXPECT_EQ(text->GetText(), uwstring());

    // With no parent to ask, a text node finds no attributes and cannot add elements.
    TXMLTextNode lonely(&doc, nullptr, uwstring(u"x"));
    EXPECT_EQ(lonely.GetAttribute("ALIGN", found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(lonely.AddElement("B"), nullptr);
    // The root is its own parent.
    EXPECT_EQ(root.Parent(), &root);
}

TEST(XmlTree, ImageWalkNamesEveryPicture)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* image = root.AddElement("IMAGE");
    image->SetAttribute("image_name", "logo.jpg");
    image->SetAttribute("href", "ignored.png");
    TXMLNode* link = image->AddElement("area");
    link->SetAttribute("HREF", "room.bmp");
    link->SetAttribute("language", "de");
    // An empty partition that was set is passed on as empty, whereas the first picture, which has
    // none, is reported under "system".
    link->SetAttribute("Partition", "");
    TXMLNode* plain = root.AddElement("image");
    // Neither this picture, which has no image_name, nor the next, whose image_name is empty, is
    // reported. The exact list below would show any extra call.
    plain->SetAttribute("href", "not-an-image-name.png");
    root.AddElement("IMAGE")->SetAttribute("image_name", "");
    root.ResolveImages();
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"image logo.jpg||system", "image room.bmp|de|"}));
}

TEST(XmlTree, ClonesCopyTheWholeSubtree)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    root.Declaration().Put("version", "1.0");
    root.Declaration().Put("encoding", "UTF-8");
    build_result_tree(root);
    std::unique_ptr<TXMLNode> copy(root.Clone());
    auto* rootCopy = static_cast<TXMLRootNode*>(copy.get());
    EXPECT_EQ(rootCopy->Parent(), rootCopy);
    // The copied map has 500 buckets, so its keys may come out in another order than the
    // original's. That is why the two texts are compared only from "?>" on.
    EXPECT_EQ(rootCopy->Declaration().BucketCount(), 500);
    ASSERT_EQ(rootCopy->Children().size(), 1u);
    EXPECT_EQ(rootCopy->Children()[0]->Parent(), rootCopy);
    EXPECT_TRUE(rootCopy->Children()[0]->IsDocumentNode());
    // The body writes alike; only the declaration's order may differ.
    const std::string original = written(doc, root, 0);
    const std::string cloned = written(doc, *rootCopy, 0);
    EXPECT_EQ(original.substr(original.find("?>")), cloned.substr(cloned.find("?>")));
    // Cloned fields are not entered in the field table.
    TXMLNode* field = root.AddElement("FIELD");
    field->SetAttribute("NAME", "f");
    // The fifth value is the page number, which the clone must carry over.
    static_cast<TXMLFieldNode*>(field)->SetLayoutResult(1, 2, 3, 4, 5);
    std::unique_ptr<TXMLNode> fieldCopy(field->Clone());
    EXPECT_EQ(doc.FindField("f"), field);
    EXPECT_EQ(static_cast<TXMLFieldNode*>(fieldCopy.get())->PageNumber(), 5);
    // Destroying the copy must not remove the original's entry from the table, so the same lookup
    // is made before and after.
    fieldCopy.reset();
    EXPECT_EQ(doc.FindField("f"), field);
}

TEST(XmlTree, NestingStopsAtTheDepthLimitAndNodesWithoutOwnerWriteNothing)
{
    TTestDocument doc;
    TXMLRootNode root(&doc);
    TXMLNode* node = &root;
    int made = 0;
    // AddElement returns null at the limit, which ends the loop; the assertion inside ends it if
    // the limit fails. The root has depth 0, so the number of elements made equals the depth of
    // the last one.
    while (TXMLNode* child = node->AddElement("B")) {
        node = child;
        ++made;
        ASSERT_LE(made, TXMLNode::kMaxDepth);
    }
    EXPECT_EQ(made, TXMLNode::kMaxDepth);
    EXPECT_EQ(node->Depth(), TXMLNode::kMaxDepth);
    // Writing the deepest tree stays within bounds.
    std::string expected = "<?xml?>\n<B>";
    // The outermost tag is already in the text and the deepest element is the closed <B/>, which
    // leaves made - 2 pairs between them: with four nested elements, two. Only the outermost end
    // tag, at level 0, gets its own line.
    for (int i = 0; i < made - 2; ++i)
        expected += "<B>";
    expected += "<B/>";
    for (int i = 0; i < made - 2; ++i)
        expected += "</B>";
    expected += "\n</B>\n";
    EXPECT_EQ(written(doc, root, 0), expected);
    std::unique_ptr<TXMLNode> copy(root.Clone());
    EXPECT_EQ(written(doc, *copy, 0), expected);

    TXMLRootNode orphan(nullptr);
    orphan.AddElement("BODY")->AppendText(uwstring(u"x"));
    orphan.Write(0);  // nothing to write into, and no crash
    EXPECT_EQ(orphan.Children().size(), 1u);
}
