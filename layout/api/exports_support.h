// Shared steps of the exported C functions: the first-call initialisation,
// the C arguments as library strings, the handle look-up and the guard that
// keeps every exception inside the library.
#ifndef OVL_API_EXPORTS_SUPPORT_H
#define OVL_API_EXPORTS_SUPPORT_H

#include <cstdint>
#include <string>

#include "api/printmanager.h"

class TPRTDocument;

namespace ovl_exports {

// The two spellings of the invalid-handle message the interface uses.
inline constexpr const char* kInvalidHandle = "invalid document handle";
inline constexpr const char* kInvalidHandleCapitalised = "Invalid Document handle";

// Makes the library's locale unless one exists (every export but the few
// pure text services runs it first).
void begin_export();

// A C text argument; null counts as empty.
std::string text_arg(const char* text);
// A UTF-16 argument as UTF-8; null counts as empty.
std::string wide_arg(const char16_t* text);

// The live document of a handle; null for 0, 0xFFFFFFFF and every handle
// that names no registered document.
TPRTDocument* document_of(uint32_t handle);

// The step most document exports begin with: the error state is cleared
// and the document of the handle found; without one the invalid-handle
// error is recorded (code and message as the export states) and null returned.
TPRTDocument* clear_and_find(uint32_t handle, int invalidCode = 449, const char* invalidMessage = kInvalidHandle);

// Records an exception that reached an export as error 1 with the
// exception's text. Never throws.
void record_exception(const char* what) noexcept;

// The current error code, 1 when even that cannot be read.
int current_status() noexcept;

// Runs body; an exception is recorded and failure returned instead.
template <typename R, typename Body>
R guarded(R failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        record_exception(e.what());
    } catch (...) {
        record_exception("unknown exception");
    }
    return failure;
}

// For the text services, which never touch the error state: an exception
// only turns into the failure value.
template <typename R, typename Body>
R guarded_quietly(R failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// For exports that return a status: the body's status, or after an
// exception the code it was recorded under.
template <typename Body>
int guarded_status(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::exception& e) {
        record_exception(e.what());
    } catch (...) {
        record_exception("unknown exception");
    }
    return current_status();
}

}  // namespace ovl_exports

#endif
