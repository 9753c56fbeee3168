/// @file
/// Port signal attributes: predicates on the complexity, shape and frame setting of a block's
/// ports, dimension propagation helpers, sample and channel layout, and sample time and rate
/// queries. Each function reads the ports through the host as they are now and raises nothing; only
/// the back-propagation helpers change a port. Port indices are zero-based and passed to the host
/// unchanged.
///
/// Every `is...` and `are...` function is a predicate: it answers 1 for yes, 0 for no, never the
/// host's own answer. The host answers a port's complexity or frame setting with one of three
/// values (1, 0, -1 inherited); each predicate asks for one of them. The samples-and-channels
/// functions write counts taken from the port's dimensions or width through their out parameters.
///
/// Shape words, for a 2-D port of r rows and c columns: column vector r > 1 and c = 1; row vector
/// r = 1 and c > 1; full matrix r > 1 and c > 1. A 1 by 1 port is none of them; a dimension of 0 or
/// -1 (not yet decided) never counts as greater than 1.
#pragma once

#include "kelvo_sim_common/export.h"
#include "kelvo_sim_common/types.h"

namespace KelvoSimCommon {

// --- complexity: whether the host answers complex (1), real (0) or inherited (-1) ----------------
KSC_API unsigned char isInputComplex(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputComplex(BlockAdaptor* S, int port);
KSC_API unsigned char isInputReal(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputReal(BlockAdaptor* S, int port);
KSC_API unsigned char isInputComplexInherited(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputComplexInherited(BlockAdaptor* S, int port);

// --- frame setting: whether the host answers frame data on (1), off (0) or inherited (-1) --------
KSC_API unsigned char isInputFrameDataOn(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataOn(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFrameDataOff(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataOff(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFrameDataInherited(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameDataInherited(BlockAdaptor* S, int port);

// --- width ---------------------------------------------------------------------------------------
/// Width 1: also a 1 by 1 matrix and a 1-D port of one element.
KSC_API unsigned char isInputScalar(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputScalar(BlockAdaptor* S, int port);
/// Width -1.
KSC_API unsigned char isInputDynamicallySized(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputDynamicallySized(BlockAdaptor* S, int port);

// --- number of dimensions ------------------------------------------------------------------------
KSC_API unsigned char isInputUnoriented(BlockAdaptor* S, int port);  ///< 1-D
KSC_API unsigned char isOutputUnoriented(BlockAdaptor* S, int port);
KSC_API unsigned char isInputOriented(BlockAdaptor* S, int port);  ///< 2-D or N-D
KSC_API unsigned char isOutputOriented(BlockAdaptor* S, int port);
KSC_API unsigned char isInput2D(BlockAdaptor* S, int port);
KSC_API unsigned char isOutput2D(BlockAdaptor* S, int port);
KSC_API unsigned char isInput1or2D(BlockAdaptor* S, int port);
KSC_API unsigned char isOutput1or2D(BlockAdaptor* S, int port);

// --- shape ---------------------------------------------------------------------------------------
KSC_API unsigned char isInputColVector(BlockAdaptor* S, int port);  ///< 2-D column vector
KSC_API unsigned char isOutputColVector(BlockAdaptor* S, int port);
KSC_API unsigned char isInputRowVector(BlockAdaptor* S, int port);  ///< 2-D row vector
KSC_API unsigned char isOutputRowVector(BlockAdaptor* S, int port);
KSC_API unsigned char isInputFullMatrix(BlockAdaptor* S, int port);  ///< 2-D full matrix
KSC_API unsigned char isOutputFullMatrix(BlockAdaptor* S, int port);
/// Not N-D and not a full matrix: 1-D, 1 by 1, row, column, or 2-D with an undecided dimension.
KSC_API unsigned char isInputVector(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputVector(BlockAdaptor* S, int port);
/// A 2-D full matrix with as many rows as columns, or any other port of width 1.
KSC_API unsigned char isInputSquareMatrix(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputSquareMatrix(BlockAdaptor* S, int port);

// --- frames --------------------------------------------------------------------------------------
/// Frame data on and a 2-D column vector or full matrix.
KSC_API unsigned char isInputFrameBased(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputFrameBased(BlockAdaptor* S, int port);
/// Frame data off, or on but neither a 2-D column vector nor a full matrix. An inherited frame
/// setting is neither frame-based nor sample-based.
KSC_API unsigned char isInputSampleBased(BlockAdaptor* S, int port);
KSC_API unsigned char isOutputSampleBased(BlockAdaptor* S, int port);

// --- block-wide ----------------------------------------------------------------------------------
/// False when some dimension of input `port` is -1; true with fewer than one dimension.
KSC_API bool DimensionsKnown(BlockAdaptor* S, int port);
/// True when every input port is 1-D (and for a block without inputs).
KSC_API unsigned char areAllInputPortsUnoriented(BlockAdaptor* S);

// --- dimension propagation ----------------------------------------------------------------------
/// While input `port` is dynamically sized (width -1), set it to a 2-D shape taken from `dims` and
/// return 1; otherwise return 0 and change nothing (`dims` is then not read). The shapes set:
/// @verbatim
///   BackPropArrayToColVector   dims->dims[dimIndex] by 1 (dimIndex must be a valid index)
///   BackPropMatrixToColVector  dims->dims[0] by 1
///   BackPropMatrixToRowVector  1 by dims->dims[1]
/// @endverbatim
KSC_API unsigned char BackPropArrayToColVector(BlockAdaptor* S, int port, int dimIndex,
                                               const sysobj::DimsInfo_tag* dims);
KSC_API unsigned char BackPropMatrixToColVector(BlockAdaptor* S, int port,
                                                const sysobj::DimsInfo_tag* dims);
KSC_API unsigned char BackPropMatrixToRowVector(BlockAdaptor* S, int port,
                                                const sysobj::DimsInfo_tag* dims);

/// A port is defined once its width is not -1. True for a block without such ports.
KSC_API unsigned char areAllInputDimensionsDefined(BlockAdaptor* S);
KSC_API unsigned char areAllOutputDimensionsDefined(BlockAdaptor* S);
KSC_API unsigned char areAllPortDimensionsDefined(BlockAdaptor* S);  ///< inputs, then outputs
/// True when exactly one port of the side is still open (false without ports). When any port is
/// open and `openPort` is not null, *openPort receives the index of the lowest-numbered open port,
/// which is the open port itself when the result is 1; with no open port *openPort is not written.
KSC_API unsigned char areAllButOneInputDimensionsDefined(BlockAdaptor* S, int* openPort);
KSC_API unsigned char areAllButOneOutputDimensionsDefined(BlockAdaptor* S, int* openPort);

// --- dimension comparison -----------------------------------------------------------------------
/// Elements 0 to count-1 equal (true for a count below 1). With host sizes, each int is widened
/// with its sign, so -1 equals the largest 64-bit size.
KSC_API unsigned char areCorrespondingDimsIdentical(const int* a, const int* b, int count);
KSC_API unsigned char areCorrespondingDimsIdentical(const unsigned long long* a, const int* b,
                                                    int count);
/// Same number of dimensions and the same dimensions.
KSC_API unsigned char areInportAndOutportSameDims(BlockAdaptor* S, int inPort, int outPort);
/// The output has the shape of the input reduced along its first dimension: same number of
/// dimensions, and a full matrix r by c gives a 1 by c row; a frame-based 1 by c row gives a
/// frame-based 1 by c; any other vector gives width 1; an N-D input accepts any output.
KSC_API unsigned char areInportAndOutportCollapsedDims(BlockAdaptor* S, int inPort, int outPort);

// --- samples and channels -----------------------------------------------------------------------
/// Samples are rows, channels columns. How other shapes map:
/// @verbatim
///   get...SamplesAndChannels  2-D: rows, columns; any other port: width, 1 (frames not read).
///   get...SampsAndChans       frame data on (for 2 or more dimensions) or a 2-D full matrix:
///                             dims[0], dims[1]; otherwise width, 1. A port with frame data on and
///                             fewer than two dimensions has no second dimension: width, 1.
///   getNDInputSamplesAndChannels  dims[0], product of the other dimensions (wrapping in 32 bits);
///                             a port that reports no dimensions: width, 1.
///   getNDInputSampsChans      a 2-D row vector without frame data on: width, 1; otherwise as
///                             getNDInputSamplesAndChannels.
/// @endverbatim
KSC_API void getInportSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels);
KSC_API void getOutportSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels);
KSC_API void getInportSampsAndChans(BlockAdaptor* S, int port, int* samples, int* channels);
KSC_API void getOutportSampsAndChans(BlockAdaptor* S, int port, int* samples, int* channels);
KSC_API void getNDInputSamplesAndChannels(BlockAdaptor* S, int port, int* samples, int* channels);
KSC_API void getNDInputSampsChans(BlockAdaptor* S, int port, int* samples, int* channels);

// --- sample times and rates ---------------------------------------------------------------------
// Sample time -1.0 is inherited (exact equality), 0.0 or less continuous, above 0.0 discrete; the
// tests are plain IEEE comparisons, so a NaN equals nothing and is neither above nor at or below 0.
// A constant sample time (infinity) is above 0.0, so every predicate here counts it as discrete:
// isBlockDiscrete and areAllInputPortsDiscreteSampleTime accept it, isBlockContinuous and
// areAllInputPortsContOrConstSampleTime do not. The "constant" of the latter's name is not that
// sample time; callers rely on this rule.

/// True when one of ports 1 to numPorts-1 has a sample time other than port 0's (a NaN differs from
/// everything). The count comes from the caller; below 1 no port is read and the result is false.
KSC_API unsigned char isInputMultiRate(BlockAdaptor* S, int numPorts);
KSC_API unsigned char isOutputMultiRate(BlockAdaptor* S, int numPorts);
/// True when the inputs or the outputs are multirate, or else when input port 0 and output port 0
/// differ. With a count below 1 on either side there is no such pair to compare and none is read:
/// the block is then multirate only when its other side is.
KSC_API unsigned char isBlockMultiRate(BlockAdaptor* S, int numInputs, int numOutputs);
/// A fixed-step solver in multitasking mode; the mode is not read for a variable-step solver.
KSC_API unsigned char isModelMultiTasking(BlockAdaptor* S);

/// Over every input port of the block, true without inputs. A NaN counts as discrete for the first
/// and as continuous or constant for the second.
KSC_API unsigned char areAllInputPortsDiscreteSampleTime(BlockAdaptor* S);
KSC_API unsigned char areAllInputPortsContOrConstSampleTime(BlockAdaptor* S);
/// All discrete, or else all continuous or constant.
KSC_API unsigned char areAllInputPortsSameBehaviorSampleTime(BlockAdaptor* S);

/// Block sample time `index`: inherited is exactly -1.0; continuous is at or below 0.0 and discrete
/// above 0.0, both false for -1.0 and for a NaN.
KSC_API unsigned char isBlockTsInherited(BlockAdaptor* S, int index);
KSC_API unsigned char isBlockContinuous(BlockAdaptor* S, int index);
KSC_API unsigned char isBlockDiscrete(BlockAdaptor* S, int index);

}  // namespace KelvoSimCommon
