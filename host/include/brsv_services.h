// The host's diagnostic and message text services.
#pragma once

#include <string>

#include "kelvo_host/export.h"
#include "resource_core/base_msg_id.h"

// A host diagnostic under construction; owned by whoever holds the pointer until a service that
// takes it over (or brsvDestroyDiagnostic) receives it.
struct brsvDiagnosticImpl;

// New diagnostic built from a message record. Throws std::bad_alloc when the host is out of memory.
KELVO_HOST_API brsvDiagnosticImpl* brsvCreateDiagnosticFromMessageID(
    const resource_core::BaseMsgID& msg);
// Releases a diagnostic that was never handed to the host; null is ignored.
KELVO_HOST_API void brsvDestroyDiagnostic(brsvDiagnosticImpl* diag) noexcept;
// Takes the diagnostic over (the pointer is nulled) and raises it as a host exception carrying the
// identifier text. Never returns.
[[noreturn]] KELVO_HOST_API void brsvThrowIExceptionFromDiagnostic(brsvDiagnosticImpl*& diag,
                                                                   const char* identifier);
// Takes the diagnostic over (the pointer is nulled) and reports it as a warning.
KELVO_HOST_API void brsvReportAsWarning(brsvDiagnosticImpl*& diag);
// Rendered text of a message record. The flag selects the user's language; the library passes true.
KELVO_HOST_API std::string brsvGetMessageFromMessageIDAsStdString(
    const resource_core::BaseMsgID& msg, bool localized);
KELVO_HOST_API std::u16string brsvGetMessageFromMessageIDAsUString(
    const resource_core::BaseMsgID& msg, bool localized);
