/// @file
/// Test kit: accounting of what the host has handed out and not had back, and failure injection.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kelvo_host/export.h"

namespace kelvo::host {

/// The kinds of host objects the ledger counts. Kinds combine with `|` into a selection:
/// failAcquisition(1, FailMode::Once, Resource::Array | Resource::Text).
enum class Resource : unsigned {
  Allocation = 1u << 0,  ///< utMalloc, utCalloc, utRealloc
  Array = 1u << 1,       ///< every created host array (cell and structure elements included)
  Text = 1u << 2,        ///< ostArrayToString
  Diagnostic = 1u << 3,  ///< brsvCreateDiagnosticFromMessageID
};
constexpr Resource operator|(Resource a, Resource b) {
  return static_cast<Resource>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
/// Whether the selection `kinds` holds `kind`.
constexpr bool selects(Resource kinds, Resource kind) {
  return (static_cast<unsigned>(kinds) & static_cast<unsigned>(kind)) != 0;
}
inline constexpr Resource kAllResources =
    Resource::Allocation | Resource::Array | Resource::Text | Resource::Diagnostic;

/// "allocation", "array", "text" or "diagnostic".
KELVO_HOST_API const char* kindName(Resource kind);

/// One host object handed out and not had back.
struct KELVO_HOST_API HeldObject {
  Resource kind = Resource::Allocation;
  /// Bytes: as asked for (allocation), of the values (array; 0 for a cell, a structure or an
  /// empty array), of the text with its NUL (text); 0 for a diagnostic.
  std::size_t size = 0;
  /// Its place among the granted acquisitions of every kind since the last resetHost, 1 first:
  /// afterAcquisition(n, action) armed right after resetHost runs `action` just after it.
  long acquisition = 0;
  /// "array of 24 bytes, acquisition 3".
  std::string describe() const;
};

struct KELVO_HOST_API Outstanding {
  long allocations = 0;
  long arrays = 0;
  long texts = 0;
  long diagnostics = 0;
  bool none() const { return allocations == 0 && arrays == 0 && texts == 0 && diagnostics == 0; }
  std::string describe() const;
};

/// What is outstanding now, process-wide.
KELVO_HOST_API Outstanding outstanding();
/// The objects acquired since the last resetHost and still outstanding, in acquisition order
/// (objects of earlier tests are counted by outstanding() but not listed here).
KELVO_HOST_API std::vector<HeldObject> heldSinceReset();

/// A point in the ledger's count, to look at what was acquired after it: a check that runs many
/// configurations in one test marks the ledger before each and, when one leaves objects behind,
/// lists them and gives them back so the next starts clean.
struct LedgerMark {
  long numbering = 0;  ///< resets of the acquisition numbers so far
  long granted = 0;    ///< granted acquisitions since the last reset
  long kinds[4] = {};  ///< granted acquisitions of each kind, never reset
};
KELVO_HOST_API LedgerMark ledgerMark();
/// The objects acquired after `mark` and still outstanding, in acquisition order.
KELVO_HOST_API std::vector<HeldObject> heldSince(const LedgerMark& mark);
/// Gives back every object acquired after `mark` and still outstanding, the way its owner would
/// (utFree, ostDestroyArray, ostFree, brsvDestroyDiagnostic; an array inside a cell or structure
/// that goes too goes with it), and returns what it gave back. Anything still pointing at them
/// dangles: call it only when the code that leaked them is done.
KELVO_HOST_API std::vector<HeldObject> releaseHeldSince(const LedgerMark& mark);
/// Granted acquisitions of the selected kinds since `mark`, outstanding or not: how many
/// diagnostics a call created, say.
KELVO_HOST_API long acquiredSince(const LedgerMark& mark, Resource kinds);

/// Bytes asked for when the live block `p` was allocated by utMalloc, utCalloc or utRealloc (so by
/// the library's memory services); -1 for any other pointer.
KELVO_HOST_API long long allocationSize(const void* p);

enum class FailMode {
  Once,      ///< only the k-th acquisition fails
  FromNthOn  // the k-th and every later acquisition fail
};

/// Makes the k-th (1-based) acquisition of the selected kinds from now on fail: allocators return
/// null, creators of arrays, texts and diagnostics throw std::bad_alloc.
KELVO_HOST_API void failAcquisition(long k, FailMode mode = FailMode::Once,
                                    Resource kinds = kAllResources);
KELVO_HOST_API void clearFailurePlan();
KELVO_HOST_API long
acquisitionsSinceArmed();  ///< acquisitions of the selected kinds since failAcquisition
KELVO_HOST_API long injectedFailures();  ///< failures injected since failAcquisition

/// Runs `action` once, right after the k-th (1-based) granted acquisition of the selected kinds
/// from now on; e.g. to leave an error status on a block just after its k-th allocation.
/// Independent of the failure plan; cleared by clearAfterAcquisition and resetHost.
KELVO_HOST_API void afterAcquisition(long k, std::function<void()> action,
                                     Resource kinds = kAllResources);
KELVO_HOST_API void clearAfterAcquisition();

}  // namespace kelvo::host
