// What the stand-in host does around the Scaled FIR block's methods, for the example program and
// the block's tests: the host function that computes the block's build information, the host's own
// propagation steps, and names and pictures of port attributes and dialog values.
#pragma once

#include <string>
#include <vector>

#include "kelvo_host/host.h"
#include "scaled_fir.h"

namespace scaled_fir::session {

// Registers the host function "dspModifyBuildInfo" (until unregistered or resetHost): it answers
// the four lists it receives as the first four results and the three texts as the fifth.
void installBuildInfoFunction();
inline constexpr const char* kBuildInfoLists[5] = {
    "source files", "include directories", "preprocessor definitions", "link libraries", "block"};

// The host's forward propagation: a dynamically sized output takes the size of input 0, an output
// with an inherited frame setting takes input 0's, and the output and the block take input 0's
// sample time.
void propagateForward(kelvo::host::Block& block);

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

}  // namespace scaled_fir::session
