/// @file
/// Test kit: the host's set-up phases. runSetUpPhases takes a block through its methods in the
/// order the host calls them, with the host's own forward propagation between them, and stops at
/// the first phase that raises a diagnostic:
///
/// @code
///   const kelvo::host::BlockMethods methods = kelvo::host::setUpMethods(
///       checkParameters, setup, setPortDataTypes, setPortDimensions);  // ... those the block has
///   const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(block, methods);
///   ASSERT_TRUE(r.passed()) << r.describe();  // "setPortDimensions raised exampleblocks:..."
/// @endcode
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "kelvo_host/block.h"
#include "kelvo_host/export.h"
#include "kelvo_host/messages.h"

namespace kelvo::host {

/// A block's methods as the host calls them during set-up; an empty one is skipped.
struct BlockMethods {
  using Method = std::function<void(sysobj::SysObjAdaptorSFun*)>;
  /// The parameter check; installed as the block's (BlockState::checkParameters) before setup, so
  /// that registering the dialog parameters runs it. Left empty, the block's own stays.
  Method checkParameters;
  /// Registers the dialog parameters; false when the host holds another number of them than the
  /// block declares, which stops set-up (the host reports that itself, with no diagnostic).
  std::function<bool(sysobj::SysObjAdaptorSFun*)> setup;
  Method setPortDataTypes;
  Method setPortDimensions;
  Method setPortComplexity;
  Method setPortSampleTimes;
  Method createRuntimeParameters;
};

/// The method table in one call, from the block's functions in the order the host runs them (the
/// order of BlockMethods and of kSetUpPhases); pass nullptr for a method the block does not have,
/// and leave out the ones after its last:
///
/// @code
///   kelvo::host::setUpMethods(checkParameters, setup, setPortDataTypes, nullptr,
///                             setPortComplexity);  // no setPortDimensions, nothing after
/// @endcode
///
/// Every method takes the same handle, so the compiler cannot tell two of them apart: a function
/// in the wrong place runs in the wrong phase, under that phase's name.
inline BlockMethods setUpMethods(BlockMethods::Method checkParameters,
                                 std::function<bool(sysobj::SysObjAdaptorSFun*)> setup,
                                 BlockMethods::Method setPortDataTypes = nullptr,
                                 BlockMethods::Method setPortDimensions = nullptr,
                                 BlockMethods::Method setPortComplexity = nullptr,
                                 BlockMethods::Method setPortSampleTimes = nullptr,
                                 BlockMethods::Method createRuntimeParameters = nullptr) {
  BlockMethods methods;
  methods.checkParameters = std::move(checkParameters);
  methods.setup = std::move(setup);
  methods.setPortDataTypes = std::move(setPortDataTypes);
  methods.setPortDimensions = std::move(setPortDimensions);
  methods.setPortComplexity = std::move(setPortComplexity);
  methods.setPortSampleTimes = std::move(setPortSampleTimes);
  methods.createRuntimeParameters = std::move(createRuntimeParameters);
  return methods;
}

/// The phases in the host's order; each is also the method name the host reports while it runs
/// (the "method" of a diagnostic's "Class/method"). "forwardPropagation" is the host's own step.
inline constexpr const char* kSetUpPhases[] = {"setup",
                                               "setPortDataTypes",
                                               "forwardPropagation",
                                               "setPortDimensions",
                                               "setPortComplexity",
                                               "setPortSampleTimes",
                                               "createRuntimeParameters"};

struct KELVO_HOST_API SetUpResult {
  std::string phase;             ///< the phase that stopped set-up; empty when every phase passed
  std::optional<Raised> raised;  ///< what it raised; empty when setup answered false
  bool passed() const { return phase.empty(); }
  /// "every phase passed", "setup: the host holds another number of dialog parameters than the
  /// block declares", or "<phase> raised catalog:key: text".
  std::string describe() const;
};

/// Runs the phases in order, each under its name (MethodScope): setup, setPortDataTypes, the
/// host's forward propagation, setPortDimensions, setPortComplexity, setPortSampleTimes,
/// createRuntimeParameters. Stops at the first that raises a diagnostic (or at setup answering
/// false) and says which; exceptions other than diagnostics pass through.
///
/// A host sets a block up once a run of the model, from the model as it stands; so does a second
/// run on the same block (say, after the test edited a dialog value): it starts with each port and
/// the sample times as they were before the last run, except those the test changed after the last
/// run ended (as they are now), with no run-time parameters and no error status. Dialog values, the
/// journal and the count of parameter checks stay as they are.
KELVO_HOST_API SetUpResult runSetUpPhases(Block& block, const BlockMethods& methods);

/// The host's forward propagation from input 0 to every output: a dynamically sized output takes
/// input 0's dimensions once those are known, an output with an inherited frame setting takes input
/// 0's, and an output with an inherited sample time takes input 0's (with its offset). Once input
/// 0's sample time is known, the block's first sample time takes it (with its offset); the block
/// keeps as many sample times as it declared (ssSetNumSampleTimes), and its others as they are. A
/// block without inputs is left as it is.
KELVO_HOST_API void propagateForward(Block& block);

}  // namespace kelvo::host
