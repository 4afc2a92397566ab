// Documents for the layout library's tests: one that ignores every element
// and XML call (for tests that drive formatting objects, areas and the
// renderer themselves), one with a renderer and a current page on top of
// it, and one that records every call it receives.
#ifndef OV_TESTS_SUPPORT_TESTDOCUMENTS_H
#define OV_TESTS_SUPPORT_TESTDOCUMENTS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/containers.h"
#include "core/strutil.h"
#include "core/uwstring.h"
#include "drivers/outputdriver.h"
#include "formatting/area.h"
#include "formatting/document.h"
#include "formatting/renderer.h"

// Answers every element and XML call with nothing (status 0).
class TStubDocument : public TPRTDocument {
public:
    void Begin() override {}
    void ResetPages() override {}
    void FinishLayout() override {}
    bool Output() override { return false; }
    int StartElement(const std::string&) override { return 0; }
    int EndElement(const std::string&) override { return 0; }
    int SetAttribute(const std::string&, const std::string&) override { return 0; }
    void Characters(const uwstring&) override {}
    void XmlStartElement(const std::string&, const TArgStringList&) override {}
    void XmlEndElement(const std::string&) override {}
    void XmlCharacters(const uwstring&) override {}
    void XmlRawText(const std::string&) override {}
};

// A version, a renderer that measures (drawing through the driver when one
// is given) and a current page the test makes.
class TPageTestDocument : public TStubDocument {
public:
    explicit TPageTestDocument(double version, std::unique_ptr<TPRTOutputDriver> driver = nullptr)
    {
        SetVersion(version);
        renderer = std::make_unique<TPRTRenderer>(this, std::move(driver));
    }
    ~TPageTestDocument() override { TPRTArea::Release(page); }

    TPRTRenderer* GetRenderer() const override { return renderer.get(); }
    TPRTPageArea* CurrentPage() override { return page; }

    // An A4 page (595276 x 841890) as the current page.
    void MakePage()
    {
        TPRTArea::Release(page);
        page = new TPRTPageArea(this);
        page->width = 595276;
        page->height = 841890;
    }

    std::unique_ptr<TPRTRenderer> renderer;
    TPRTPageArea* page = nullptr;
};

// Records every call as one line: "begin", "start NAME", "end NAME",
// "attr NAME=VALUE", "chars TEXT" (UTF-8), "xstart NAME A=1 B=2",
// "xend NAME", "xchars TEXT", "raw TEXT".
class TCallRecordingDocument : public TPRTDocument {
public:
    ~TCallRecordingDocument() override
    {
        if (destroyed)
            *destroyed = true;
    }

    std::vector<std::string> calls;
    // Element names StartElement/EndElement refuse with 443.
    std::vector<std::string> refused;
    // SetAttribute's answer for every name (0 taken).
    int attributeStatus = 0;
    // What FinishLayout appends to the output text (once).
    std::string layoutText = "laid out";
    int layoutRuns = 0;
    // Called by StartElement / XmlStartElement before they record (to throw,
    // to look at state).
    std::function<void(const std::string&)> onStart;
    std::function<void(const std::string&)> onXmlStart;
    // Deleted with the document; lets tests see the renderer's open mode.
    std::unique_ptr<TPRTRenderer> renderer;
    // Set by the destructor when given.
    bool* destroyed = nullptr;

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

private:
    bool IsRefused(const std::string& name) const
    {
        for (const std::string& r : refused)
            if (ascii_equal_nocase(r, name))
                return true;
        return false;
    }
};

#endif
