// A handler that writes every callback as one line, for comparing event streams.
#ifndef OVL_TEST_XML_RECORDER_H
#define OVL_TEST_XML_RECORDER_H

#include <string>
#include <vector>

#include "core/xmlparser.h"

// Turns a parse into a list of strings, so a test can compare a whole event stream with one
// EXPECT_EQ. Each content, declaration or document callback appends one line to events in call
// order, made of a fixed prefix and its arguments. Empty arguments leave their separators behind,
// so a DOCTYPE for a without identifiers ends in two blanks. The list is not cleared between
// parses; a test that reuses a recorder has to clear it.
class Recorder : public THandlerBase {
public:
    std::vector<std::string> events;
    bool preserveAll = false;

    void OnAttribute(const std::string& n, const std::string& v, bool s) override
    {
        // The suffix marks a value that was not written in the tag, as in "A a=1 (default)".
        events.push_back("A " + n + "=" + v + (s ? "" : " (default)"));
    }
    void OnCharacters(const std::string& t) override { events.push_back("T " + t); }
    void OnCData(const std::string& t) override { events.push_back("CDATA " + t); }
    void OnComment(const std::string& t) override { events.push_back("COMMENT " + t); }
    void OnDocType(const std::string& n, const std::string& p, const std::string& s) override
    {
        events.push_back("DOCTYPE " + n + " " + p + " " + s);
    }
    void OnEntityDecl(const std::string& n, const std::string& p, const std::string& s, const std::string& nt) override
    {
        events.push_back("ENTITY " + n + " " + p + " " + s + " " + nt);
    }
    void OnNotationDecl(const std::string& n, const std::string& p, const std::string& s) override
    {
        events.push_back("NOTATION " + n + " " + p + " " + s);
    }
    void OnEndDocument() override { events.push_back("END-DOC"); }
    void OnIgnorableWhitespace(const std::string& t) override { events.push_back("WS " + t); }
    // The unnamed argument is not recorded, so a REF line has one field less than the ENTITY line
    // of the same entity.
    int OnEntityReference(const std::string& n, const std::string&, const std::string& s,
                          const std::string& nt) override
    {
        events.push_back("REF " + n + " " + s + " " + nt);
        return 0;
    }
    void OnStartDocument() override { events.push_back("START-DOC"); }
    void OnStartElement(const std::string& n) override { events.push_back("S " + n); }
    void OnEndElement(const std::string& n) override { events.push_back("E " + n); }
    void OnProcessingInstruction(const std::string& t, const std::string& d) override
    {
        events.push_back("PI " + t + " " + d);
    }
    void OnElementSpace(const std::string& n, bool& preserve) override
    {
        if (preserveAll)
            preserve = true;
        // Written after the override, so the line shows the value handed back to the parser.
        events.push_back("SPACE " + n + (preserve ? " preserve" : ""));
    }
};

#endif
