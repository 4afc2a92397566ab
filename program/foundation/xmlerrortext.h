#pragma once
// The XML reader's errors in the user's language. The reader (platform)
// says what stopped it in English and by kind; these put it in the words of
// the language files, for the messages that refuse a file.

#include "platform/xmlreader.h"

#include <QString>

// Why the reader stopped: the reason of its own bounds translated, a syntax
// error in the reader's words.
QString XmlErrorReason(const ov::XmlError& error);
// "line L, column C: reason".
QString XmlErrorAt(const ov::XmlError& error);
// "The file F cannot be read: line L, column C: reason".
QString XmlFileErrorText(const QString& fileName, const ov::XmlError& error);
