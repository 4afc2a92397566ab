/*
 * Builds messages in three nested layers, where the reason goes into the position text and that
 * goes into the file text, each layer worded through the language files.
 */
#include "foundation/xmlerrortext.h"

#include "foundation/ovuil.h"

namespace {

// The arguments must stand in the order of the placeholders in def, the English wording passed
// along with the key.
QString promptText(const char* key, const char* def, std::initializer_list<ov::FormatArg> args)
{
    return LocalizedTextFmt(QStringLiteral("PROMPT_TEXTS"), QString::fromLatin1(key), QString::fromLatin1(def), args);
}

} // namespace

QString XmlErrorReason(const ov::XmlError& error)
{
    switch (error.kind) {
    case ov::XmlErrorKind::NestedTooDeep:
        return promptText("XML_NESTED_TOO_DEEP", "elements are nested deeper than %s levels", {error.argument});
    case ov::XmlErrorKind::ExpansionTooLarge:
        return promptText("XML_EXPANSION_TOO_LARGE", "the entities expand to more than %s characters",
                          {error.argument});
    case ov::XmlErrorKind::ExternalEntity:
        return promptText("XML_EXTERNAL_ENTITY", "the entity %s refers to an outside file, which is never read",
                          {error.argument});
    case ov::XmlErrorKind::UnresolvedEntity:
        return promptText("XML_UNRESOLVED_ENTITY", "the entity %s is not declared", {error.argument});
    case ov::XmlErrorKind::TooManyAttributes:
        return promptText("XML_TOO_MANY_ATTRIBUTES", "an element has more than %s attributes", {error.argument});
    // Syntax errors leave the switch and return the reader's own message, as would a kind without
    // a case.
    case ov::XmlErrorKind::Syntax: break;
    }
    return error.message;
}

QString XmlErrorAt(const ov::XmlError& error)
{
    return promptText("XML_ERROR_AT", "line %d, column %d: %s", {error.line, error.column, XmlErrorReason(error)});
}

QString XmlFileErrorText(const QString& fileName, const ov::XmlError& error)
{
    return promptText("FILE_PARSE_ERROR", "The file %s cannot be read: %s", {fileName, XmlErrorAt(error)});
}
