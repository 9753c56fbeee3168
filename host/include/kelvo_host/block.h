/// @file
/// Test kit: blocks of the stand-in host. A Block owns the host's adaptor object and exposes every
/// attribute the host would report for it, so a test builds a block in one line a port or
/// parameter:
///
/// @code
///   kelvo::host::Block b("MyFilter", "model/Filter");
///   b.input(Port{}.type(BUILTIN_DTYPE_DOUBLE).shape({4,
///   1}).frames(sysobj::SIGNAL_FRAME_BASED).ts(0.01))
///       .output(Port{}.dynamic());
///   b.param(kelvo::host::makeDouble({2.5, 3}, {2, 1}));
///   isInputFrameBased(b, 0);  // Block converts to the adaptor handle
///   b.setParam(0, kelvo::host::makeDouble({4}));  // the user edits the dialog
/// @endcode
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelvo_host/export.h"
#include "kelvo_host/journal.h"
#include "sysobj/adaptor.h"
#include "sysobj/data_types.h"
#include "sysobj/runtime_params.h"

namespace kelvo::host {

/// What the kit throws for an index a block does not have: a port, a dialog or run-time parameter,
/// a sample time. The text names the block and the index:
/// "model/Filter: input port 2 out of range (the block has 1)".
class IndexError : public std::out_of_range {
 public:
  IndexError(const std::string& blockPath, const std::string& what, long long index,
             std::size_t count)
      : std::out_of_range(blockPath + ": " + what + " " + std::to_string(index) +
                          " out of range (the block has " + std::to_string(count) + ")"),
        index_(index) {}
  long long index() const { return index_; }

 private:
  long long index_;
};

/// What the kit throws for an argument the host refuses in a block-side setter: a width below -1,
/// dimensions that do not multiply to the width, a frame setting or sample time off the host's
/// lists. The text names the block, the call and the port: "model/Filter: ssSetOutputPortWidth(0):
/// width -3 is not valid (at least 0, or -1 for dynamically sized)".
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(const std::string& blockPath, const std::string& call, int index,
                const std::string& problem)
      : std::invalid_argument(blockPath + ": " + call + "(" + std::to_string(index) +
                              "): " + problem) {}
};

/// One port as the host reports it. Setters chain; width follows the dimensions unless set.
struct KELVO_HOST_API Port {
  int dataType = BUILTIN_DTYPE_DOUBLE;  ///< a BuiltInDTypeId, a registered identifier, or -1
  sysobj::PortComplexity complexity = sysobj::SIGNAL_REAL;
  std::vector<int> dims{1};
  int width = 1;
  sysobj::PortFrameData frame = sysobj::SIGNAL_SAMPLE_BASED;
  double sampleTime = -1.0;  ///< -1 inherited, 0 continuous, inf constant, above 0 discrete
  double offsetTime = 0.0;   ///< offset of a discrete sample time, from 0 to below the period
  /// What the host answers for the number of dimensions when set (any value, -1 and 0 included),
  /// apart from the dimensions list; real hosts can report the two inconsistently.
  std::optional<int> reportedNumDims;

  /// Sets the data type: BUILTIN_DTYPE_INT16, a registered type's identifier, or -1 (unset).
  Port& type(int id) {
    dataType = id;
    return *this;
  }
  Port& complex(sysobj::PortComplexity c) {
    complexity = c;
    return *this;
  }
  /// Sets the dimensions and the width they imply (-1 when any dimension is -1). Throws
  /// std::invalid_argument, naming the dimensions and changing nothing, when the width would not
  /// fit an int ({65536, 65536}).
  Port& shape(std::vector<int> d);
  Port& setWidth(int w) {
    width = w;
    return *this;
  }
  Port& frames(sysobj::PortFrameData f) {
    frame = f;
    return *this;
  }
  /// Sets the sample time and its offset.
  Port& ts(double t, double offset = 0.0) {
    sampleTime = t;
    offsetTime = offset;
    return *this;
  }
  /// Sets the number of dimensions the host reports (reportedNumDims).
  Port& numDims(int n) {
    reportedNumDims = n;
    return *this;
  }
  /// A port whose data type, width and dimensions are all still open.
  Port& dynamic() {
    dataType = -1;
    dims = {-1};
    width = -1;
    return *this;
  }
  bool operator==(const Port&) const = default;
};

/// A run-time parameter as the host keeps it for a block: copies of what the block created it from.
struct RunTimeParam {
  std::string name;
  std::vector<int> dims;
  int dataTypeId = 0;
  int complexSignal = 0;
  std::vector<unsigned char> data;  ///< the stored values, interleaved when complex
  std::vector<int> indices;
  unsigned char flag = 0;
  int tag = 0;
  int dataTypeIdAgain = 0;  ///< the repeated identifier and complexity of the creation call
  int complexSignalAgain = 0;
  int updates = 0;  ///< calls of ssUpdateRunTimeParamFromData
  /// What ssGetRunTimeParamInfo hands out, pointing into the above.
  sysobj::ssParamRec_tag record{};
};

/// Everything the host knows about one block. Tests may read and change any field directly. How
/// often the block called the host for something (read a port's sample time, set its status, read
/// the production hardware) is the journal's to answer: journal.count("ssSetSimStatus").
struct BlockState {
  std::string className = "TestSystem";
  std::string path = "model/Block";
  std::vector<Port> inputs;
  std::vector<Port> outputs;

  /// Dialog parameters, owned by the block; a null entry is a missing parameter.
  std::vector<ostArray> params;
  /// What ssGetSFcnParam and ssGetRunTimeParamInfo answer for a dialog or run-time parameter index
  /// the block does not have: an IndexError (the default, so a block reading past its parameters
  /// fails its test), or, when set, null, as a real host answers.
  bool answerNullPastEnd = false;
  int expectedParamCount = -1;  ///< last value passed to ssSetNumSFcnParams
  /// The block's parameter-check method; it may set an error status.
  std::function<void(sysobj::SysObjAdaptorSFun*)> checkParameters;
  int checkParametersRuns = 0;

  const char* errorStatus = nullptr;  ///< as set by ssSetErrorStatus (pointer kept, not copied)
  sysobj::SS_SimStatus simStatus = sysobj::SIMSTATUS_UPDATING;
  sysobj::SS_SimMode simMode = sysobj::SS_SIMMODE_NORMAL;
  sysobj::SolverMode solverMode = sysobj::SOLVER_MODE_SINGLETASKING;
  bool variableStep = false;
  std::vector<double> sampleTimes{0.1};
  /// The offsets of the sample times, as ssSetOffsetTime left them; past the list's end an offset
  /// reads 0.
  std::vector<double> offsetTimes{0.0};

  // --- data types and fixed point ---
  /// Model-wide data type override (a FixPtDataTypeOverride value) and its scope (a
  /// FixPtDataTypeOverrideAppliesTo value); any int, so tests can hand out values off the list.
  int dataTypeOverride = 0;
  int dataTypeOverrideAppliesTo = 0;

  // --- run-time parameters ---
  /// Runs at the start of every ssCallConvertBetweenForSrcId/ForDstId call of this block, before it
  /// converts; a test leaves an error status here to play a conversion that reports a problem.
  std::function<void(sysobj::SysObjAdaptorSFun*)> onConversion;
  /// Created run-time parameters in order of creation: the index the update and the record take.
  std::vector<RunTimeParam> runTimeParams;

  // --- code generation and hardware ---
  /// Production hardware of the model (ssGetProdHWDeviceInfo): the device type (a ProdHWDeviceType
  /// value; any int, so tests can hand out values off the list) and the integer sizes in bits of a
  /// device with fixed sizes (an empty list: no size limits).
  int prodHWDeviceType = 0;
  std::vector<unsigned int> prodHWIntegerSizes{8, 16, 32, 64};

  /// Every host call made for the block, in order (kelvo_host/journal.h).
  Journal journal;
};

class KELVO_HOST_API Block {
 public:
  explicit Block(std::string className = "TestSystem", std::string path = "model/Block");
  ~Block();
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  sysobj::SysObjAdaptorSFun* handle() const { return adaptor_; }
  operator sysobj::SysObjAdaptorSFun*() const { return adaptor_; }  // NOLINT: handle in calls

  BlockState& state();
  const BlockState& state() const;

  Block& input(Port p);
  Block& output(Port p);
  /// Takes the array over; null adds a missing parameter.
  Block& param(ostArray value);
  /// Replaces dialog parameter `index` by `value`, taken over; the old value is destroyed. An
  /// IndexError (and `value` destroyed) for a parameter the block does not have.
  Block& setParam(int index, ostArray value);
  /// Input or output port `i`; an IndexError for a port the block does not have.
  Port& in(int i);
  Port& out(int i);

 private:
  sysobj::SysObjAdaptorSFun* adaptor_;
};

/// Name the host reports as the running System object method on this thread
/// (sysObjGetCurrentlyExecutingFcnName). Outside a MethodScope it is empty, as it is after
/// resetHost, so a diagnostic raised then carries the identifier "Class/"; a test that looks at
/// identifiers names the method with a MethodScope.
KELVO_HOST_API void setCurrentMethod(std::string name);
/// Sets the running method for the lifetime of the scope and restores the previous one.
class KELVO_HOST_API MethodScope {
 public:
  explicit MethodScope(std::string name);
  ~MethodScope();
  MethodScope(const MethodScope&) = delete;
  MethodScope& operator=(const MethodScope&) = delete;

 private:
  std::string previous_;
};

}  // namespace kelvo::host
