// Exports that read a document's fields, named elements and properties.
#include "api/exports_support.h"
#include "core/strutil.h"
#include "formatting/document.h"
#include "formatting/xmltree.h"
#include "ovlayout_api.h"

using namespace ovl_exports;

namespace {

// Each query has a result text of its own; it is emptied when the query starts.
enum TQueryBuffer { qbAttribute, qbAttributes, qbFieldName, qbFieldNames, qbCount };

// The returned pointers of the exports below point into these static strings. A result therefore
// lasts until the same query is called again, while a different query leaves it alone; a host that
// needs it longer must copy it.
std::string& query_buffer(TQueryBuffer which)
{
    // qbCount sizes the array, so a new query's enumerator has to stand before it.
    static std::string buffers[qbCount];
    std::string& buffer = buffers[which];
    buffer.clear();
    return buffer;
}

// The name a field node is registered under (the first in table order).
std::string field_name_of(const TPRTDocument& document, const TXMLFieldNode* node)
{
    std::string name;
    bool found = false;
    // The walk has no early stop, so the found flag makes later matches count for nothing. A node
    // registered under "a" and then "b" gives "a"; a node not in the table gives an empty name.
    document.FieldTable().ForEach([&](const std::string& key, TXMLFieldNode* value) {
        if (!found && value == node) {
            name = key;
            found = true;
        }
    });
    return name;
}

}  // namespace

extern "C" OVL_EXPORT const char* lyt_rpt_getattribute(lyt_dochandle dochandle, const char* name, const char* attr)
{
    // Fetched outside the guard, so the old result is gone even when the query fails before it
    // writes anything.
    std::string& buffer = query_buffer(qbAttribute);
    // After an exception the host gets the literal "", not the buffer, so a half-written result is
    // not handed out.
    return guarded("", [&]() -> const char* {
        begin_export();
        TPRTDocument* document = clear_and_find(dochandle);
        if (!document)
            return buffer.c_str();
        const std::string attribute = text_arg(attr);
        bool found = false;
        buffer = document->GetAttribute(text_arg(name), attribute, &found);
        // The flag, not the text, decides on the error: an attribute that exists with an empty
        // value and an unknown one both return "", but only the unknown one records
        // LYT_ERR_UNKNOWN_ATTRIBUTE.
        if (!found) {
            buffer.clear();
            print_manager().SetError(document, LYT_ERR_UNKNOWN_ATTRIBUTE, "unknown attribute: " + attribute);
        }
        return buffer.c_str();
    });
}

extern "C" OVL_EXPORT const char* lyt_rpt_getattributes(lyt_dochandle dochandle, const char* name)
{
    std::string& buffer = query_buffer(qbAttributes);
    // Failure is null here, unlike in the other queries, so a host can tell an unknown field from
    // a field whose list of attribute names is empty.
    return guarded(static_cast<const char*>(nullptr), [&]() -> const char* {
        begin_export();
        TPRTDocument* document = clear_and_find(dochandle);
        if (!document)
            return nullptr;
        const std::string field = text_arg(name);
        bool found = false;
        buffer = document->GetAttributeNamesText(field, &found);
        if (!found) {
            buffer.clear();
            print_manager().SetError(document, LYT_ERR_FIELD_NOT_FOUND, "Field not found: " + field);
            return nullptr;
        }
        return buffer.c_str();
    });
}

extern "C" OVL_EXPORT const char* lyt_rpt_findfieldname(lyt_dochandle dochandle, int left, int top, int pagenum)
{
    std::string& buffer = query_buffer(qbFieldName);
    return guarded("", [&]() -> const char* {
        begin_export();
        TPRTDocument* document = clear_and_find(dochandle);
        if (!document)
            return buffer.c_str();
        // A node that is found but has no name in the field table returns "" without recording an
        // error; the error is kept for a position where no field lies.
        if (const TXMLFieldNode* node = document->FindFieldAt(left, top, pagenum)) {
            buffer = field_name_of(*document, node);
        } else {
            print_manager().SetError(document, LYT_ERR_FIELD_NOT_FOUND,
                                     "Field not found for x=" + int_to_text(left) + ", y=" + int_to_text(top) +
                                         ", page=" + int_to_text(pagenum));
        }
        return buffer.c_str();
    });
}

extern "C" OVL_EXPORT const char* lyt_rpt_getfieldnames(lyt_dochandle dochandle)
{
    std::string& buffer = query_buffer(qbFieldNames);
    return guarded("", [&]() -> const char* {
        begin_export();
        // An invalid handle and an empty list of names both return ""; the error that
        // clear_and_find records tells them apart.
        if (TPRTDocument* document = clear_and_find(dochandle))
            buffer = document->FieldNames();
        return buffer.c_str();
    });
}
