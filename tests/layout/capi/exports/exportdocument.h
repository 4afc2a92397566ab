// A document for the tests of the exports: records every operation it
// receives and answers with the statuses a test gives it. As a "report"
// document made for PGX it has a renderer with its driver.
#ifndef OVL_TESTS_CAPI_EXPORTDOCUMENT_H
#define OVL_TESTS_CAPI_EXPORTDOCUMENT_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/core/containers.h"
#include "api/core/uwstring.h"
#include "formatting/document.h"
#include "formatting/renderer.h"
#include "formatting/xmltree.h"

class TExportTestDocument : public TPRTDocument {
public:
    explicit TExportTestDocument(bool report) : m_report(report) {}
    ~TExportTestDocument() override
    {
        fields.clear();
        if (destroyed)
            *destroyed = true;
    }

    // Every call as one line: "begin", "start NAME", "end NAME",
    // "attr NAME=VALUE", "chars TEXT" (UTF-8), "xstart NAME A=1",
    // "xend NAME", "xchars TEXT", "raw TEXT".
    std::vector<std::string> calls;
    // Element names StartElement/EndElement refuse with 443.
    std::vector<std::string> refused;
    // SetAttribute's answer for every name (0 taken).
    int attributeStatus = 0;
    // What FinishLayout appends to the output text (once).
    std::string layoutText = "laid out";
    int layoutRuns = 0;
    // Called by StartElement before it records (to throw, to look at state).
    std::function<void(const std::string&)> onStart;
    std::function<void(const std::string&)> onXmlStart;
    std::unique_ptr<TPRTRenderer> renderer;
    std::vector<std::unique_ptr<TXMLFieldNode>> fields;
    bool* destroyed = nullptr;

    bool IsReport() const { return m_report; }

    void Begin() override
    {
        calls.push_back("begin");
        m_begun = 1;
    }
    void ResetPages() override { m_begun = 1; }
    void FinishLayout() override
    {
        if (m_finished)
            return;
        ++layoutRuns;
        m_outputText += layoutText;
        m_finished = 1;
    }
    bool Output() override
    {
        FinishLayout();
        return WriteOutput(true);
    }
    int StartElement(const std::string& name) override
    {
        if (onStart)
            onStart(name);
        calls.push_back("start " + name);
        return IsRefused(name) ? 443 : 0;
    }
    int EndElement(const std::string& name) override
    {
        calls.push_back("end " + name);
        return IsRefused(name) ? 443 : 0;
    }
    int SetAttribute(const std::string& name, const std::string& value) override
    {
        calls.push_back("attr " + name + "=" + value);
        return attributeStatus;
    }
    void Characters(const uwstring& text) override { calls.push_back("chars " + uwstring(text).ToUTF8()); }
    void XmlStartElement(const std::string& name, const TArgStringList& attributes) override
    {
        if (onXmlStart)
            onXmlStart(name);
        std::string line = "xstart " + name;
        for (int i = 0; i < attributes.Count(); ++i)
            line += " " + attributes.Key(i) + "=" + attributes.Value(i);
        calls.push_back(line);
    }
    void XmlEndElement(const std::string& name) override { calls.push_back("xend " + name); }
    void XmlCharacters(const uwstring& text) override { calls.push_back("xchars " + uwstring(text).ToUTF8()); }
    void XmlRawText(const std::string& text) override { calls.push_back("raw " + text); }
    TPRTRenderer* GetRenderer() const override { return renderer.get(); }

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
    bool IsRefused(const std::string& name) const
    {
        for (const std::string& r : refused)
            if (ascii_equal_nocase(r, name))
                return true;
        return false;
    }

    bool m_report;
};

#endif
