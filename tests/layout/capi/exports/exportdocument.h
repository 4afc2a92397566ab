// A document for the tests of the exports: records every operation it
// receives and answers with the statuses a test gives it. As a "report"
// document made for PGX it has a renderer with its driver.
#ifndef OVL_TESTS_CAPI_EXPORTDOCUMENT_H
#define OVL_TESTS_CAPI_EXPORTDOCUMENT_H

#include <memory>
#include <string>
#include <vector>

#include "formatting/xmltree.h"
#include "support/testdocuments.h"

class TExportTestDocument : public TCallRecordingDocument {
public:
    explicit TExportTestDocument(bool report) : m_report(report) {}
    ~TExportTestDocument() override { fields.clear(); }

    std::vector<std::unique_ptr<TXMLFieldNode>> fields;

    bool IsReport() const { return m_report; }

    // A field drawn at the box on the page, registered under name.
    TXMLFieldNode* AddField(const std::string& name, int left, int top, int width, int height, int page)
    {
        fields.push_back(std::make_unique<TXMLFieldNode>(this, nullptr, "FIELD"));
        TXMLFieldNode* node = fields.back().get();
        node->SetAttribute("NAME", name);
        node->SetLayoutResult(left, top, width, height, page);
        return node;
    }

private:
    bool m_report;
};

#endif
