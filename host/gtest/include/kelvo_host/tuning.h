/// @file
/// Test kit: tuning a dialog parameter while a simulation runs, as a host does when the user edits
/// a tunable parameter of a block whose set-up passed.
///
/// @code
///   ASSERT_TRUE(kelvo::host::runSetUpPhases(block, methods).passed());
///   const kelvo::host::TuningResult r = kelvo::host::tuneParameter(
///       block, kGain, kelvo::host::makeDouble({3}), updateRuntimeParameters);
///   EXPECT_TRUE(r.passed()) << r.describe();  // "checkParameters raised ...:gainNotPositive: ..."
/// @endcode
#pragma once

#include <optional>
#include <string>

#include "kelvo_host/phases.h"

namespace kelvo::host {

/// What a tuning did.
struct TuningResult {
  /// The method that refused the new value ("checkParameters" or "updateRuntimeParameters");
  /// empty when the tuning passed.
  std::string phase;
  /// What it raised; empty when the parameter check refused with an error status instead.
  std::optional<Raised> raised;
  /// The error status the parameter check left (the host clears it once read), when it refused so.
  std::string errorStatus;
  bool passed() const { return phase.empty(); }
  /// "the tuning passed", or "<phase> raised catalog:key: text", or the error status.
  std::string describe() const;
};

/// Tunes dialog parameter `index` of `block` to `value` (taken over, whatever happens): the new
/// value takes the old one's place, the host runs the parameter check (under the method name
/// "checkParameters") and, when it raises nothing and leaves no error status,
/// `updateRuntimeParameters` (under "updateRuntimeParameters"; empty for a block without run-time
/// parameters). The parameter check is `checkParameters`, or when that is empty the block's own
/// (BlockState::checkParameters, which runSetUpPhases installs). A refused edit puts the old value
/// back, as a host keeps the dialog as it was, and destroys the new one; a passed one destroys the
/// old one. An exception that is not a diagnostic passes through, with the old value back. An
/// IndexError for a parameter the block does not have.
TuningResult tuneParameter(Block& block, int index, ostArray value,
                           const BlockMethods::Method& updateRuntimeParameters,
                           const BlockMethods::Method& checkParameters = nullptr);

}  // namespace kelvo::host
