// Port signal attributes: predicates on the complexity, shape and frame setting of a block's ports.
// Each predicate reads the port through the host as it is now, changes nothing and raises nothing.
// Port indices are zero-based and passed to the host unchanged. Results are 1 for true, 0 for
// false.
//
// Shape words, for a 2-D port of r rows and c columns: column vector r > 1 and c = 1; row vector
// r = 1 and c > 1; full matrix r > 1 and c > 1. A 1 by 1 port is none of them; a dimension of 0 or
// -1 (not yet decided) never counts as greater than 1.
#pragma once

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon {

// --- complexity: 1 complex, 0 real, -1 inherited ------------------------------------------------
KSC_API unsigned char isInputComplex(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputComplex(BlockAdaptor* S, int port);
KSC_API unsigned char isInputReal(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputReal(BlockAdaptor* S, int port);
KSC_API unsigned char isInputComplexInherited(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputComplexInherited(BlockAdaptor* S, int port);

// --- frame setting: 1 frame data on, 0 off, -1 inherited ----------------------------------------
KSC_API unsigned char isInputFrameDataOn(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataOn(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFrameDataOff(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataOff(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFrameDataInherited(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataInherited(BlockAdaptor* S, int port);

// --- width
// ---------------------------------------------------------------------------------------- Width 1:
// also a 1 by 1 matrix and a 1-D port of one element.
KSC_API unsigned char isInputScalar(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputScalar(BlockAdaptor* S, int port);
// Width -1.
KSC_API unsigned char isInputDynamicallySized(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputDynamicallySized(BlockAdaptor* S, int port);

// --- number of dimensions
// ---------------------------------------------------------------------------
KSC_API unsigned char isInputUnoriented(BlockAdaptor* S, int port);  // 1-D
KSC_API unsigned char isOutputUnoriented(BlockAdaptor* S, int port);
KSC_API unsigned char isInputOriented(BlockAdaptor* S, int port);  // 2-D or N-D
KSC_API unsigned char isOutputOriented(BlockAdaptor* S, int port);
KSC_API unsigned char isInput2D(BlockAdaptor* S, int port);
KSC_API unsigned char isOutput2D(BlockAdaptor* S, int port);
KSC_API unsigned char isInput1or2D(BlockAdaptor* S, int port);
KSC_API unsigned char isOutput1or2D(BlockAdaptor* S, int port);

// --- shape
// ----------------------------------------------------------------------------------------
KSC_API unsigned char isInputColVector(BlockAdaptor* S, int port);  // 2-D column vector
KSC_API unsigned char isOutputColVector(BlockAdaptor* S, int port);
KSC_API unsigned char isInputRowVector(BlockAdaptor* S, int port);  // 2-D row vector
KSC_API unsigned char isOutputRowVector(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFullMatrix(BlockAdaptor* S, int port);  // 2-D full matrix
KSC_API unsigned char isOutputFullMatrix(BlockAdaptor* S, int port);
// Not N-D and not a full matrix: 1-D, 1 by 1, row, column, or 2-D with an undecided dimension.
KSC_API unsigned char isInputVector(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputVector(BlockAdaptor* S, int port);
// A 2-D full matrix with as many rows as columns, or any other port of width 1.
KSC_API unsigned char isInputSquareMatrix(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputSquareMatrix(BlockAdaptor* S, int port);

// --- frames
// --------------------------------------------------------------------------------------- Frame
// data on and a 2-D column vector or full matrix.
KSC_API unsigned char isInputFrameBased(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameBased(BlockAdaptor* S, int port);
// Frame data off, or on but neither a 2-D column vector nor a full matrix. An inherited frame
// setting is neither frame-based nor sample-based.
KSC_API unsigned char isInputSampleBased(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputSampleBased(BlockAdaptor* S, int port);

// --- block-wide
// ----------------------------------------------------------------------------------- False when
// some dimension of input `port` is -1; true with fewer than one dimension.
KSC_API bool DimensionsKnown(BlockAdaptor* S, int port);
// True when every input port is 1-D (and for a block without inputs).
KSC_API unsigned char areAllInputPortsUnoriented(BlockAdaptor* S);

}  // namespace KelvoSimCommon
