/// @file
/// Test kit: the conformance check's generators as RapidCheck generators, for authors who compose
/// their own (builds where RapidCheck was found: the kit then defines
/// KELVO_HOST_CONFORMANCE_EXPLORES to 1, else to 0, so guard the include with it). The check
/// shrinks what any generator gives the same way: each attribute toward the space's first
/// candidates.
///
/// @code
///   // A dialog parameter that is a whole number from 2 to 32, or anything a user may type:
///   rc::Gen<kelvo::host::DialogValue> wordLength = rc::gen::oneOf(
///       rc::gen::map(rc::gen::inRange(2, 33), [](int n) { return
///       kelvo::host::DialogValue::number(n); }), kelvo::host::gen::anyDialogValue());
///   // The whole space's configurations, then a check over a generator of one's own:
///   rc::Gen<kelvo::host::Configuration> all = kelvo::host::gen::configuration(space);
///   kelvo::host::checkConformance(space, all, methods);
/// @endcode
#pragma once

#include <rapidcheck.h>

#include "kelvo_host/conformance.h"

namespace kelvo::host::gen {

/// The kit's "any dialog value": every array class, empty, sparse, complex, NaN, Inf, huge,
/// negative, non-integer, one-dimensional and non-numeric values, and a missing one.
rc::Gen<DialogValue> anyDialogValue();
/// A parameter's values: its valid ones (three in four) mixed with anyDialogValue() when the space
/// says so.
rc::Gen<DialogValue> dialogValue(const ParamSpace& space);
/// A port from its whole candidate lists, at the model's discrete rate `rate`.
rc::Gen<Port> port(const PortSpace& space, double rate);
/// Block-level settings from their candidates.
rc::Gen<Settings> settings(const SettingsSpace& space);
/// A whole configuration of the space: one rate, every port (in half of them every input at input
/// 0's sample time), every dialog value, the settings. A share `validShare` (0 to 1) of them is
/// valid in every attribute; the others take exactly one port attribute from outside its valid
/// list, or one dialog value from anyDialogValue(). kAnyHostType stands for the types the host
/// has when the generator is made, as in the check.
rc::Gen<Configuration> configuration(const BlockSpace& space, double validShare);
/// The same with ConformanceOptions' default share (three in four).
rc::Gen<Configuration> configuration(const BlockSpace& space);

}  // namespace kelvo::host::gen

namespace kelvo::host {

/// The check of kelvo_host/conformance.h, exploring the configurations `generator` gives instead
/// of the space's own (the space still names the block, its catalogs and its fixed list).
ConformanceReport checkConformance(const BlockSpace& space, const rc::Gen<Configuration>& generator,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options = {});

}  // namespace kelvo::host
