// Scaled FIR with trigger: an example block written on kelvo_sim_common.
//
// The block filters each channel of its signal input with an FIR filter and scales the result:
//   y[n] = gain * (b[0] x[n] + b[1] x[n-1] + ... + b[L-1] x[n-L+1])
// and clears the filter's history when its trigger input shows the edge chosen in the dialog.
//
// Ports
//   input 0   signal: double, single, int8, int16, int32 or signed fixed point (binary-point
//             scaling), real or complex; a column vector or a matrix of samples (rows) by
//             channels (columns), frame-based or not; a 1-D vector is one channel.
//   input 1   trigger: a real scalar of any built-in type, at the signal's sample time.
//   output 0  the filtered signal: the shape, complexity and sample time of input 0; the type of a
//             floating-point input, or for a fixed-point input the accumulator's type (below).
// Dialog parameters
//   0  Filter coefficients      real, finite vector of 1 to 32 taps
//   1  Gain                     real, finite scalar above 0
//   2  Trigger edge             pop-up: 1 rising, 2 falling, 3 either
//   3  Coefficient word length  whole number from 2 to 32: bits of the coefficients when the
//                               signal is fixed point
//
// With a fixed-point signal the block computes in fixed point: coefficients of the dialog's word
// length at their best-precision fraction length, full-precision products, and an accumulator wide
// enough for the sum of every tap's product, fitted to the integer sizes of the production
// hardware. The output carries the accumulator's type.
//
// The host calls the methods below in its set-up order: setup (which has the host run
// checkParameters), setPortDataTypes, setPortDimensions, setPortComplexity, setPortSampleTimes,
// then createRuntimeParameters; updateBuildInfo while code is generated. A Runner carries the block
// through a simulation; when the user tunes the coefficients or the gain meanwhile, the host runs
// checkParameters and then updateRuntimeParameters. Each method raises its diagnostic through the
// host when the block cannot work as configured.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "kelvo_sim_common/kelvo_sim_common.h"

namespace scaled_fir {

using KelvoSimCommon::BlockAdaptor;

inline constexpr const char* kClassName = "ScaledFirTrigger";

enum DialogParameter : int {
  kCoefficients = 0,
  kGain = 1,
  kTriggerEdge = 2,
  kCoefficientWordLength = 3,
  kNumDialogParameters = 4,
};
enum InputPort : int { kSignalInput = 0, kTriggerInput = 1 };
enum OutputPort : int { kFilteredOutput = 0 };
// The tunable dialog parameters as run-time parameters, in order of creation.
enum RuntimeParameter : int { kCoefficientsRtp = 0, kGainRtp = 1 };

inline constexpr int kMaxTaps = 32;
// Types the ports accept (a support mask of dspIsDataTypeSupported).
inline constexpr unsigned int kSignalTypes =
    KelvoSimCommon::DSP_DT_SUPPORT_DOUBLE | KelvoSimCommon::DSP_DT_SUPPORT_SINGLE |
    KelvoSimCommon::DSP_DT_SUPPORT_INT8 | KelvoSimCommon::DSP_DT_SUPPORT_INT16 |
    KelvoSimCommon::DSP_DT_SUPPORT_INT32 | KelvoSimCommon::DSP_DT_SUPPORT_SFIXPT_P2ZB;
inline constexpr unsigned int kTriggerTypes =
    KelvoSimCommon::DSP_DT_SUPPORT_DOUBLE | KelvoSimCommon::DSP_DT_SUPPORT_SINGLE |
    KelvoSimCommon::DSP_DT_SUPPORT_INT8 | KelvoSimCommon::DSP_DT_SUPPORT_UINT8 |
    KelvoSimCommon::DSP_DT_SUPPORT_INT16 | KelvoSimCommon::DSP_DT_SUPPORT_UINT16 |
    KelvoSimCommon::DSP_DT_SUPPORT_INT32 | KelvoSimCommon::DSP_DT_SUPPORT_UINT32 |
    KelvoSimCommon::DSP_DT_SUPPORT_BOOLEAN;

// --- the block's catalogs
// ------------------------------------------------------------------------- The block ships the
// texts of its own messages and dialog prompts in scaled_fir.catalog.

// The messages the block raises itself, and how many arguments each carries.
inline constexpr const char* kMessageCatalog = "exampleblocks:scaledfir";
struct BlockMessage {
  const char* key;
  std::size_t arity;
};
inline constexpr BlockMessage kMessages[] = {
    {"signalNotVectorOrMatrix", 1}, {"triggerNotScalar", 1},   {"outputShapeWrong", 0},
    {"triggerComplex", 0},          {"triggerRateDiffers", 0}, {"inputsNotDiscrete", 0},
    {"tapCountTuned", 1},
};

// The prompt of a dialog parameter: a message of the block's dialog catalog, which names the entry
// in diagnostics ("Filter coefficients").
inline constexpr const char* kDialogCatalog = "exampleblocks:scaledfirdialog";
inline constexpr const char* kDialogPromptKeys[kNumDialogParameters] = {
    "coefficients", "gain", "triggerEdge", "coefficientWordLength"};
resource_core::BaseMsgID dialogPrompt(DialogParameter p);

// --- methods the host calls ----------------------------------------------------------------------

// The parameter-check method: validates every dialog parameter; raises on the first invalid one,
// naming every requirement it misses in one diagnostic.
void checkParameters(BlockAdaptor* S);
// Registers the dialog parameters (the host then runs checkParameters). False when the host holds
// another number of dialog parameters than the block declares.
bool setup(BlockAdaptor* S);
// Checks the signal and trigger types against the support masks; the output takes the signal's
// floating-point type, or the accumulator's fixed-point type.
void setPortDataTypes(BlockAdaptor* S);
// Takes a dynamically sized signal input's size from the output (a column vector), then checks the
// shapes: the signal 1-D or 2-D, the trigger a scalar, the output shaped like the signal.
void setPortDimensions(BlockAdaptor* S);
// The output takes the signal's complexity once the signal's is decided, and must agree with it
// when already decided; a signal still open takes the output's when that was decided downstream;
// the trigger must be real.
void setPortComplexity(BlockAdaptor* S);
// Both inputs must share one discrete sample time.
void setPortSampleTimes(BlockAdaptor* S);
// Creates the run-time parameters "Coefficients" and "Gain" from the dialog, converted to the types
// the block computes in: the signal's floating-point type, or for a fixed-point signal the
// coefficients' fixed-point type and double for the gain.
void createRuntimeParameters(BlockAdaptor* S);
// After the user tuned the dialog (and checkParameters passed): converts the new values into the
// run-time parameters. The number of coefficients cannot change while a simulation runs.
void updateRuntimeParameters(BlockAdaptor* S);
// Adds the block's sources, include directories, definitions and libraries to the build
// information of the generated code.
void updateBuildInfo(BlockAdaptor* S, void* buildInfo);
// For code generation with a fixed-point signal: a new host structure (the caller owns it) naming
// the block's internal types, fields Accumulator, Coefficients and Product.
ostArray compiledFixedPointInfo(BlockAdaptor* S);

// --- fixed point ---------------------------------------------------------------------------------

struct FixedPointType {
  unsigned int wordLength = 0;
  int fractionLength = 0;
};
// The block's types for a fixed-point signal, by the library's word and fraction length rules.
struct FixedPointTypes {
  FixedPointType signal;
  FixedPointType coefficients;  // the dialog's word length at best precision
  FixedPointType product;       // signal times coefficient, every bit kept
  FixedPointType accumulator;   // the sum of every tap's product, fitted to the hardware
};
// Reads the signal's type and the dialog; meant for a fixed-point signal.
FixedPointTypes fixedPointTypes(BlockAdaptor* S);

// --- simulation ----------------------------------------------------------------------------------

// Frame layout of the signal as the block sees it: samples (rows) by channels (columns).
struct Frame {
  int samples = 0;
  int channels = 0;
};
Frame signalFrame(BlockAdaptor* S);

// A simulation run of a block with a floating-point signal: the filter history and the trigger's
// state word in host memory, and the trigger's EventPort. Each step reads the coefficients and the
// gain from the run-time parameters, so tuned values take effect at the next step. Build it after
// createRuntimeParameters; the host memory is released on destruction.
class Runner {
 public:
  // Raises "memoryAllocationFailed" when the host refuses the memory.
  explicit Runner(BlockAdaptor* S);
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // One step: `signal` and `out` hold one frame of the signal's type (complex values interleaved,
  // column by column), `trigger` one value of the trigger's type. True when the trigger showed an
  // event, in which case the history was cleared before filtering.
  bool step(const void* signal, const void* trigger, void* out);

 private:
  template <class T>
  void filter(const T* in, T* out);
  void readRuntimeParameters();
  // Lanes: the real (and imaginary) parts of every channel, each filtered on its own.
  std::size_t lanes() const;
  std::size_t historyLength() const;

  struct HostFree {
    void operator()(void* p) const { KelvoSimCommon::brFree(p); }
  };

  BlockAdaptor* S_;
  int signalType_;
  int parts_;  // 2 for a complex signal, else 1
  Frame frame_;
  std::vector<double> coefficients_;  // read from the run-time parameters at every step
  double gain_ = 0.0;
  // The last taps-1 input values of every channel and part, newest first.
  std::unique_ptr<double[], HostFree> history_;
  std::unique_ptr<unsigned int, HostFree> triggerState_;  // the trigger's state word
  KelvoSimCommon::EventPort trigger_;
};

}  // namespace scaled_fir
