// A document that records every operation it receives, for the tests of the
// document base, the print manager and the parse fronts.
#ifndef OVL_TESTS_DOCUMENTS_TESTDOCUMENT_H
#define OVL_TESTS_DOCUMENTS_TESTDOCUMENT_H

#include <string>

#include "support/testdocuments.h"

// Records besides the calls of TCallRecordingDocument: "reset" and
// "image NAME|LANGUAGE|PARTITION".
class TTestDocument : public TCallRecordingDocument {
public:
    void ResetPages() override
    {
        calls.push_back("reset");
        TCallRecordingDocument::ResetPages();
    }
    void NoteImage(const std::string& name, const std::string& language, const std::string& partition) override
    {
        calls.push_back("image " + name + "|" + language + "|" + partition);
    }

    void SetFinished(bool on) { m_finished = on ? 1 : 0; }
};

#endif
