// A document that records every operation it receives, for the tests of the
// document base, the print manager and the parse fronts.
#ifndef OVL_TESTS_DOCUMENTS_TESTDOCUMENT_H
#define OVL_TESTS_DOCUMENTS_TESTDOCUMENT_H

#include <memory>
#include <string>
#include <vector>

#include "api/core/containers.h"
#include "api/core/uwstring.h"
#include "formatting/document.h"
#include "formatting/renderer.h"

class TTestDocument : public TPRTDocument {
public:
    // Every call as one line: "start NAME", "attr NAME=VALUE", "chars TEXT"
    // (UTF-8), "end NAME", "xstart NAME A=1 B=2", "xend NAME", "xchars TEXT",
    // "raw TEXT", "image NAME|LANGUAGE|PARTITION", "begin", "reset".
    std::vector<std::string> calls;
    // The result of StartElement/EndElement for names in refused.
    std::vector<std::string> refused;
    // What FinishLayout appends to the output text (once).
    std::string layoutText = "laid out";
    int layoutRuns = 0;
    // Deleted with the document; lets tests see the renderer's open mode.
    std::unique_ptr<TPRTRenderer> renderer;
    // Set by the destructor when given.
    bool* destroyed = nullptr;

    ~TTestDocument() override
    {
        if (destroyed)
            *destroyed = true;
    }

    void Begin() override
    {
        calls.push_back("begin");
        m_begun = 1;
    }
    void ResetPages() override
    {
        calls.push_back("reset");
        m_begun = 1;
    }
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
        return 0;
    }
    void Characters(const uwstring& text) override { calls.push_back("chars " + uwstring(text).ToUTF8()); }
    void XmlStartElement(const std::string& name, const TArgStringList& attributes) override
    {
        std::string line = "xstart " + name;
        for (int i = 0; i < attributes.Count(); ++i)
            line += " " + attributes.Key(i) + "=" + attributes.Value(i);
        calls.push_back(line);
    }
    void XmlEndElement(const std::string& name) override { calls.push_back("xend " + name); }
    void XmlCharacters(const uwstring& text) override { calls.push_back("xchars " + uwstring(text).ToUTF8()); }
    void XmlRawText(const std::string& text) override { calls.push_back("raw " + text); }
    void NoteImage(const std::string& name, const std::string& language, const std::string& partition) override
    {
        calls.push_back("image " + name + "|" + language + "|" + partition);
    }
    TPRTRenderer* GetRenderer() const override { return renderer.get(); }

    void SetFinished(bool on) { m_finished = on ? 1 : 0; }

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
