// The layout-XML document: its element vocabulary and statuses, data
// binding of fields, the pictures gathered into "data", and the result XML
// (compared with reviewed golden files).
#include "formatting/imagemanager.h"
#include "formatting/layoutxmldoc.h"
#include "report_support.h"

namespace {

using namespace report_test;

class LayoutXml : public ::testing::Test {
protected:
    LayoutXml()
    {
        // The fixture hands the document to the manager and does not delete it; the pointer is
        // kept only for making calls.
        document = new TPRTXMLDocument;
        manager.AddDocument("xml", document);
    }
    void TearDown() override { image_manager().Clear(); }
    std::vector<int> Run(std::initializer_list<std::string> script) { return run_calls(*document, script); }
    // Finishing comes first because the output is read from the buffer afterwards. Calling this
    // twice is harmless, since a finished document writes nothing more.
    std::string Result()
    {
        document->FinishLayout();
        return document->OutputBuffer();
    }

    TPrintManager manager;
    TPRTXMLDocument* document = nullptr;
};

TEST_F(LayoutXml, ElementsOfTheVocabularyMakeNodesOthersAreRefused)
{
    // DATA outside DOCUMENT does not open the data section.
    EXPECT_EQ(Run({"<DATA",  "<BR",   "<SPAN", "<body", "<TABLE", "<ROW_FORMAT", ">ROW_FORMAT",
                   "<TH",    "<TD",   "<B",    "x",     ">B",     ">TD",         ">TH",
                   ">TABLE", ">SPAN", ">BR",   ">body", ">DATA",  "<DOCUMENT",   ">DOCUMENT"}),
              (std::vector<int>{443, 443, 443, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 443, 0, 0, 443, 443, 443}));
    // Refused starts open nothing and their ends close nothing, so the accepted ends alone lead
    // back to the document node.
    EXPECT_EQ(document->CurrentNode(), document->DocumentNode());
    expect_golden("layoutxml-vocabulary.xml", Result());
}

TEST_F(LayoutXml, TheDocumentsFormatCarriesOverAndDataComesFirst)
{
    Run({"<DOCUMENT", "@FORMAT=A5", "<BODY", "<BLOCK", "Hello", ">BLOCK", ">BODY", ">DOCUMENT"});
    EXPECT_EQ(document->PageFormatName(), "A5");
    // Attributes of DOCUMENT land on the document node and are document properties.
    EXPECT_EQ(document->GetProperty("FORMAT"), "A5");
    const std::string result = Result();
    // The pattern ignores case, so a second format attribute in another spelling would be counted
    // as well.
    EXPECT_EQ(count_matches(result, "[Ff][Oo][Rr][Mm][Aa][Tt]="), 1) << result;
    // A missing data element fails here too, because npos is larger than any position found.
    EXPECT_LT(result.find("<data"), result.find("<BODY"));
    expect_golden("layoutxml-format.xml", result);
    // Finished once: a second call writes nothing more.
    document->FinishLayout();
    EXPECT_EQ(document->OutputBuffer(), result);
}

TEST_F(LayoutXml, FieldsAreBoundByName)
{
    // The name may come as NAME, as FIELDNAME or, further down, as FIELD_NAME; all three lead to
    // the same lookup.
    Run({"<BODY", "<FIELD", "@NAME=total", "42", ">FIELD", "<FIELD", "@FIELDNAME=count", "@CONTENT=7", "x", ">FIELD"});
    TXMLFieldNode* total = document->FindField("total");
    ASSERT_NE(total, nullptr);
    bool found = false;
    EXPECT_EQ(total->GetAttribute("CONTENT", found), "42");
    EXPECT_TRUE(found);
    // Text is added to a CONTENT already given as an attribute and does not replace it: "7" and
    // then "x" make "7x".
    EXPECT_EQ(document->GetAttribute("count", "CONTENT"), "7x");
    // A later field of the same name takes its place.
    Run({"<FIELD", "@FIELD_NAME=total", "43", ">FIELD"});
    // The old pointer is only compared, not read, since its field has been replaced.
    EXPECT_NE(document->FindField("total"), total);
    EXPECT_EQ(document->GetAttribute("total", "CONTENT"), "43");
    // The field table's own order.
    EXPECT_EQ(document->FieldNames(), "count\ntotal");
}

TEST_F(LayoutXml, ABlockInsideAnOpenFieldBecomesItsSibling)
{
    // A block cannot live inside a field, so its start closes the field and the new node goes
    // under BODY.
    Run({"<BODY", "<FIELD", "@NAME=f", "value", "<BLOCK", "after"});
    EXPECT_FALSE(document->FieldOpen());
    ASSERT_NE(document->CurrentNode(), nullptr);
    EXPECT_EQ(document->CurrentNode()->Name(), "BLOCK");
    EXPECT_EQ(document->CurrentNode()->Parent()->Name(), "BODY");
    // The field's own end tag, nested as written, moves nothing: what
    // follows lands where the input puts it.
    Run({">BLOCK", ">FIELD", "<BLOCK", "next", ">BLOCK", ">BODY"});
    EXPECT_EQ(document->CurrentNode(), document->DocumentNode());
    EXPECT_EQ(document->GetAttribute("f", "CONTENT"), "value");
    // The golden file shows where "next" landed, which the current node alone cannot tell.
    expect_golden("layoutxml-nested.xml", Result());
}

TEST_F(LayoutXml, ElementsInsideAFieldAddTheirTextToIt)
{
    Run({"<BODY", "<FIELD", "@NAME=f", "a ", "<B", "@ID=dropped", "bold", ">B", ">BR", " c", ">FIELD", "<BLOCK", "x",
         ">BLOCK", ">BODY"});
    // Unlike a block, B leaves the field open and only its text counts: "a ", "bold", the line
    // feed from BR and " c" are joined with their blanks kept.
    EXPECT_EQ(document->GetAttribute("f", "CONTENT"), "a bold\n c");
    EXPECT_EQ(document->CurrentNode(), document->DocumentNode());
    expect_golden("layoutxml-field.xml", Result());
}

TEST_F(LayoutXml, DataDeclaresImagesAndMakesNoNodes)
{
    // DOCUMENT and DATA answer 443 yet still take effect: inside the data section the image and
    // the block are accepted, but neither they nor their text reach the result.
    EXPECT_EQ(Run({"<DOCUMENT", "<DATA", "<IMAGE", "@NAME=logo", "@PARTITION=p", "bytes", ">IMAGE", "<BLOCK", "no",
                   ">BLOCK", ">DATA", "<BODY", ">BODY", ">DOCUMENT"}),
              (std::vector<int>{443, 443, 0, 0, 0, 0, 0, 0, 443, 0, 0, 443}));
    const std::string result = Result();
    EXPECT_EQ(result.find("no"), std::string::npos) << result;
    EXPECT_EQ(result.find("logo"), std::string::npos) << result;
    // Without pictures the data element is empty.
    EXPECT_NE(result.find("<data/>"), std::string::npos) << result;
}

TEST_F(LayoutXml, PicturesAreGatheredOncePerKey)
{
    // The length is given explicitly: two bytes and four letters make 6.
    ASSERT_TRUE(image_manager().AddImage("system", "", "logo.jpg", "LYT", std::string("\xFF\xD8jpeg", 6)));
    // The first two references differ in case and extension but come down to one key,
    // LYT_SYSTEM_LOGO. The third names a picture the manager does not hold and adds no entry.
    Run({"<BODY", "<IMAGE", "@IMAGE_NAME=logo.jpg", ">IMAGE", "<IMAGE", "@image_name=LOGO.bmp", ">IMAGE", "<BLOCK",
         "@HREF=missing.jpg", ">BLOCK", ">BODY"});
    const std::string result = Result();
    EXPECT_EQ(count_matches(result, "<image "), 1) << result;
    EXPECT_EQ(document->PictureKeys().Count(), 1);
    EXPECT_TRUE(document->PictureKeys().Contains("LYT_SYSTEM_LOGO"));
    expect_golden("layoutxml-images.xml", result);
}

TEST_F(LayoutXml, PropertiesAreAttributesOfTheDocumentElementAndBeginStartsAnew)
{
    document->SetProperty("DOCNAME", "Seating");
    // BODY is left open on purpose, so that Begin has to drop a half-read document.
    Run({"<BODY", "text"});
    document->Begin();
    // Properties given before stay on the new document element.
    EXPECT_EQ(document->DocumentNode()->GetAttribute("docname", *std::make_unique<bool>().get()), "Seating");
    EXPECT_EQ(document->CurrentNode(), document->DocumentNode());
    // Before new input the document element has a single child; a BODY left over from the first
    // run would add to it.
    ASSERT_EQ(document->DocumentNode()->Children().size(), 1u);
    Run({"<BODY", ">BODY"});
    const std::string result = Result();
    // The property was looked up as "docname" above but is written in the spelling it was set
    // with, so the lookup ignores case and the output does not change it.
    EXPECT_NE(result.find("DOCNAME=\"Seating\""), std::string::npos) << result;
    EXPECT_EQ(result.find("text"), std::string::npos) << result;
}

}  // namespace
