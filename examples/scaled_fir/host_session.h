// What the example program and the block's tests show of the Scaled FIR block in the stand-in host:
// the block's methods in the host's set-up phases, and names and pictures of port attributes,
// run-time parameters and dialog values.
#pragma once

#include <string>
#include <vector>

#include "kelvo_host/host.h"
#include "scaled_fir.h"

namespace scaled_fir::session {

// The block's catalog file, scaled_fir.catalog beside its sources.
std::string catalogFile();

// The block's set-up methods for kelvo::host::runSetUpPhases (createRuntimeParameters included
// when `withRuntimeParameters`).
kelvo::host::BlockMethods setUpMethods(bool withRuntimeParameters = false);

// What the five lists of build information hold, as the host's pass-through "dspModifyBuildInfo"
// (kelvo::host::passThroughBuildInfo) hands them to the code-generation module.
inline constexpr const char* kBuildInfoLists[5] = {
    "source files", "include directories", "preprocessor definitions", "link libraries", "block"};

// "double", "boolean", "not yet set", "sfix16_En14" (signed fixed point, 16 bits, 14 fraction
// bits; a scaled double is "sflt"), ... for a data type identifier, from the library's attributes.
std::string typeName(KelvoSimCommon::BlockAdaptor* S, int id);
// The values of run-time parameter `index`, read with the library's accessors: numbers for double
// and single, stored integers and their real-world values for fixed point.
std::string runtimeValueText(KelvoSimCommon::BlockAdaptor* S, int index);
// The fields of a structure of texts, one "name: text" a field.
std::vector<std::string> structTexts(const ostArray_tag* s);
// "4x2", "3 (1-D)", "dynamically sized".
std::string shapeText(const kelvo::host::Port& port);
// A dialog value as a user types it: "[0.25 0.5 0.25]", "2", "[1+2i NaN; 0.5 0.25]".
std::string valueText(const ostArray_tag* value);

// Appends `item` to `text`, after `separator` when `separated`. Two appends rather than
// `separator + item`: GCC 12 takes the string that operator+ builds in place for an overlapping
// copy and warns (-Wrestrict, a false positive) in optimised builds.
inline void append(std::string& text, bool separated, const char* separator,
                   const std::string& item) {
  if (separated) text += separator;
  text += item;
}

}  // namespace scaled_fir::session
