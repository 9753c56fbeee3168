/// @file
/// Test kit: accounting of what the host has handed out and not had back, and failure injection.
#pragma once

#include <functional>
#include <string>

namespace kelvo::host {

enum class Resource : unsigned {
  Allocation = 1u << 0,  ///< utMalloc, utCalloc, utRealloc
  Array = 1u << 1,       ///< every created host array (cell and structure elements included)
  Text = 1u << 2,        ///< ostArrayToString
  Diagnostic = 1u << 3,  ///< brsvCreateDiagnosticFromMessageID
};
inline constexpr unsigned kAllResources = 0xFu;

struct Outstanding {
  long allocations = 0;
  long arrays = 0;
  long texts = 0;
  long diagnostics = 0;
  bool none() const { return allocations == 0 && arrays == 0 && texts == 0 && diagnostics == 0; }
  std::string describe() const;
};

/// What is outstanding now, process-wide.
Outstanding outstanding();

/// Bytes asked for when the live block `p` was allocated by utMalloc, utCalloc or utRealloc (so by
/// the library's memory services); -1 for any other pointer.
long long allocationSize(const void* p);

enum class FailMode {
  Once,      ///< only the k-th acquisition fails
  FromNthOn  // the k-th and every later acquisition fail
};

/// Makes the k-th (1-based) acquisition of the selected kinds from now on fail: allocators return
/// null, creators of arrays, texts and diagnostics throw std::bad_alloc.
void failAcquisition(long k, FailMode mode = FailMode::Once, unsigned kinds = kAllResources);
void clearFailurePlan();
long acquisitionsSinceArmed();  ///< acquisitions of the selected kinds since failAcquisition
long injectedFailures();        ///< failures injected since failAcquisition

/// Runs `action` once, right after the k-th (1-based) granted acquisition of the selected kinds
/// from now on; e.g. to leave an error status on a block just after its k-th allocation.
/// Independent of the failure plan; cleared by clearAfterAcquisition and resetHost.
void afterAcquisition(long k, std::function<void()> action, unsigned kinds = kAllResources);
void clearAfterAcquisition();

}  // namespace kelvo::host
