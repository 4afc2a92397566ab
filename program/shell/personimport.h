#pragma once
// Reading a person address file (one person a line) into the open event in
// place of its guests.

#include <QString>

#include <functional>

class TEventDocument;
class TEventNotices;

class TPersonImport {
public:
    // Imports into the document's event and announces the new guests on
    // `notices`; `imported` runs after each import that replaced the guests
    // (the main window brings its commands and status line up to date).
    TPersonImport(TEventDocument& document, TEventNotices& notices, std::function<void()> imported);

    // Replaces the event's guests by the persons of the file and marks the
    // event modified. A file that cannot be read is reported and leaves the
    // guests as they were, so does a window that keeps its guest: false.
    bool LoadPersonList(const QString& file);

private:
    TEventDocument& document_;
    TEventNotices& notices_;
    std::function<void()> imported_;
};
