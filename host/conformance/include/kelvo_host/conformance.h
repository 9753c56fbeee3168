/// @file
/// Test kit: the conformance check (target kelvo::host_conformance). It takes a block through the
/// configurations a user's model could give it, not only the ones its tests name: every data type,
/// shape, frame setting, complexity and sample time its ports may see, every dialog value a field
/// can hold, and the block-level settings. Each configuration runs through the host's set-up phases
/// and, when set-up passes and the methods have a start, a simulation as a host runs it: steps at
/// the block's sample times into port buffers the check owns (kelvo_host/port_buffers.h), the
/// inputs carrying ordinary values or, for a share of configurations, NaN, infinities,
/// subnormals, signed zeros and each type's extremes, and, for a block with tunable parameters,
/// tunings between steps (kelvo_host/tuning.h). It must keep every invariant below.
///
/// @code
///   kelvo::host::BlockSpace space;
///   space.className = "ScaledFirTrigger";
///   space.inputs = {kelvo::host::PortSpace{}, kelvo::host::PortSpace{}};
///   space.inputs[0].valid.dataTypes = {BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_SINGLE};
///   space.outputs = {kelvo::host::PortSpace::open()};
///   space.params = {{{kelvo::host::DialogValue::doubles({0.25, 0.5})}}, ...};
///   space.tunable = {1};  // dialog parameter 1 may be tuned while the model runs
///   kelvo::host::ConformanceMethods methods(kelvo::host::setUpMethods(...),
///                                           kelvo::host::startWith<Runner>());
///   methods.updateRuntimeParameters = updateRuntimeParameters;
///   const kelvo::host::ConformanceReport r = kelvo::host::checkConformance(space, methods);
///   EXPECT_TRUE(r.passed()) << r.describe();
/// @endcode
///
/// The check runs, in this order: the author's table, the kit's corner configurations (see
/// cornerConfigurations), then, where the build explores (conformanceExplores(); RapidCheck was
/// found when the kit was built), seeded random configurations. About three in four explored
/// configurations are valid in every attribute (each port attribute from the port's `valid` lists,
/// each dialog value from the parameter's valid values; ConformanceOptions::validShare), the others
/// take exactly one attribute from outside: one port attribute from the whole space, or one dialog
/// value from the kit's "any dialog value". The first configuration that breaks an invariant,
/// from any origin, is shrunk: each attribute moves toward its first candidate (settings, data
/// types, frames, complexities, timings; shapes toward a scalar, dimensions toward 1, dialog values
/// toward the first valid one; the model's rate toward the first of `rates`, every port timed at
/// it at once) while the same invariant breaks. The report gives the invariant,
/// the configuration, what shrinking changed, the seed that replays it, and a C++ snippet that
/// checks that one configuration, ready to paste into a test.
///
/// The seed: ConformanceOptions::seed, else the environment variable KELVO_CONFORMANCE_SEED, else
/// the clock. KELVO_CONFORMANCE_SEED is a decimal number for every check of the process, or a
/// list "ScaledFirTrigger:123,Other:7" naming the check each seed is for (the check's name is
/// ConformanceOptions::name, else the block's class); a check the list does not name takes its
/// seed from the clock. A seed replays the explored configurations in order, the reported one
/// first; the fixed list needs none.
///
/// Every check prints its summary and coverage table (configurations by origin and by where they
/// ended) to standard output, on a pass too (ConformanceOptions::print). With
/// ConformanceOptions::reportDirectory or KELVO_CONFORMANCE_REPORT naming a directory it also
/// writes the report there as JSON and as JUnit XML, in files named after the check (NAME.json,
/// NAME.xml).
///
/// The invariants, each checked for every configuration:
///  - "noOtherException": nothing but a diagnostic leaves a method of the block (the kit's own
///    errors included, except those of indexWithinBlock and hostAcceptsArguments).
///  - "indexWithinBlock": no port, dialog parameter, run-time parameter or sample time index
///    beyond the block's was asked for.
///  - "hostAcceptsArguments": no block-side setter was refused (the kit's ArgumentError).
///  - "oneDiagnostic": set-up passes, or stops with exactly one well-formed diagnostic, and a
///    passing set-up made no diagnostic it swallowed and left no error status.
///  - "outputsSettled": after a passing set-up every output attribute is decided, unless it is
///    open on every input, and each output's width is the product of its dimensions.
///  - "everyPortDecided": (strict level only) after a passing set-up every attribute of every
///    port, inputs included, is decided.
///  - "nothingOutstanding": no host object is left once the block is gone, passed or failed.
///  - "deterministic": the configuration run again gives the same outcome, the same journal and
///    the same outputs.
///  - "everyOutputElementWritten": after every simulation step every element of every output
///    was written.
///  - "noOutputOverrun": no step writes past the end of an output buffer (the guard bytes after
///    each stay as the check left them).
///  - "inputsUnchanged": no step changes an input buffer or writes past its end.
///  - "noStepAcquisition": no step acquires a host object (an allocation, an array, a text, a
///    diagnostic other than the one it raises), unless ConformanceMethods::stepsMayAcquire.
///  - "validTuningPasses": tuning a tunable parameter to one of its valid values between steps
///    passes checkParameters and updateRuntimeParameters.
///  - "tuningOneDiagnostic": a tuning passes having made no diagnostic it swallowed, or is
///    refused with exactly one well-formed diagnostic.
///  - "tuningLeaksNothing": nothing a tuning acquired, passed or refused, is left once the block
///    is gone.
///  - "refusedTuningKeepsState": after a refused tuning the block runs as if it had never been
///    tuned: the following outputs equal those of the same run never tuned.
///  - "outOfMemoryHandled": for a sample of passing configurations, every refused host
///    acquisition of set-up, start, the steps and a valid tuning ends in
///    "memoryAllocationFailed", the host's std::bad_alloc or a diagnostic of one of the block's
///    own catalogs, with nothing outstanding.
///  - "noCrash": no configuration ends the process that runs it (a signal, an unhandled
///    exception), which worker processes turn into a finding.
///  - "withinTimeLimit": no phase, step or tuning runs past ConformanceOptions::timeLimit.
///
/// Diagnostics made are counted from the ledger's diagnostic acquisitions, less the catalog
/// warnings issued (dropped ones included); a plain-text warning (dspWarn) makes none. The
/// strict level (ConformanceOptions::strict) adds "everyPortDecided": what a host would refuse
/// later and the block should have caught. What a configuration leaves in the ledger is reported
/// and then given back, so the exploration goes on and the test's fixture sees a clean host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvo_host/conformance_steps.h"
#include "kelvo_host/host.h"

namespace kelvo::host {

// --- the space a block lives in ------------------------------------------------------------------

/// The shapes a port can have: the dimensions follow (sizes from 1 to 6 when generated; the corner
/// configurations use 4 by 3 by 2 and 1 by 1 by 1).
enum class Shape { Scalar, Column, Row, Matrix, ThreeD, OneD, Dynamic };
/// The sample times a port can have: inherited (-1), continuous (0), constant (inf), the model's
/// discrete rate, that rate with an offset of half a period, or another discrete rate (twice it).
enum class Timing { Discrete, DiscreteOffset, OtherRate, Inherited, Continuous, Constant };

/// The candidates of one port. Generation picks one of each list (list an entry more than once
/// to make it more likely); shrinking moves toward the first entries.
struct PortSpace {
  /// What the block accepts on this port, each list a part of the whole list below; an empty list
  /// accepts the whole one. A valid configuration draws every attribute from these lists.
  struct Valid {
    std::vector<int> dataTypes;  ///< may hold kAnyHostType
    std::vector<Shape> shapes;
    std::vector<sysobj::PortFrameData> frames;
    std::vector<sysobj::PortComplexity> complexities;
    std::vector<Timing> timings;
  };
  /// BUILTIN_DTYPE_DOUBLE ... BUILTIN_DTYPE_BOOLEAN, registered identifiers (fixed point), -1
  /// (still open), kAnyHostType; empty for the nine built-in types.
  std::vector<int> dataTypes;
  /// An entry of `dataTypes` that stands for every type the host has when the check starts: the
  /// nine built-in types, then each type registered by then (registeredTypes(), by the test or
  /// through the gateway), in identifier order, in place of the entry. Types registered later,
  /// while the check runs, are not candidates. {BUILTIN_DTYPE_DOUBLE, kAnyHostType} makes double
  /// the first candidate (what shrinking moves toward) and twice as likely.
  static constexpr int kAnyHostType = -100;
  std::vector<Shape> shapes{Shape::Column, Shape::Scalar, Shape::Row,    Shape::Matrix,
                            Shape::ThreeD, Shape::OneD,   Shape::Dynamic};
  std::vector<sysobj::PortFrameData> frames{sysobj::SIGNAL_SAMPLE_BASED, sysobj::SIGNAL_FRAME_BASED,
                                            sysobj::SIGNAL_FRAMES_INHERITED};
  std::vector<sysobj::PortComplexity> complexities{sysobj::SIGNAL_REAL, sysobj::SIGNAL_COMPLEX,
                                                   sysobj::SIGNAL_COMPLEXITY_INHERITED};
  std::vector<Timing> timings{Timing::Discrete,  Timing::DiscreteOffset, Timing::OtherRate,
                              Timing::Inherited, Timing::Continuous,     Timing::Constant};
  Valid valid;
  /// An output the host leaves to the block: type, size, complexity, frames and rate open.
  static PortSpace open();
};

/// A dialog value as data, so that it can be generated, shrunk, printed as code and built again.
struct DialogValue {
  enum class Kind {
    Numeric,     ///< class `cls` (double, single, the integers), `dims`, `real` (and `imag`)
    Logical,     ///< `dims`, `real` nonzero is true
    Char,        ///< `text`
    Cell,        ///< a 1 by 1 cell holding a double scalar `real[0]`
    Struct,      ///< a 1 by 1 structure with one field "value", a double scalar `real[0]`
    OtherClass,  ///< an array of a class the library does not handle (a function handle)
    Missing,     ///< no value at all (the host holds a null parameter)
  };
  Kind kind = Kind::Numeric;
  ostClassID cls = ostDOUBLE_CLASS;
  Dims dims{1, 1};
  std::vector<double> real;
  std::vector<double> imag;  ///< empty, or one a value: the value is then complex
  bool sparse = false;
  bool oneDimensional = false;  ///< one dimension, its element count (makeOneDimensional)
  std::string text;

  /// A real double row (a 1 by n value), or of the given dimensions.
  static DialogValue doubles(std::vector<double> values, Dims dims = {});
  static DialogValue number(double value) { return doubles({value}); }
  /// The host array, owned by the caller.
  ostArray make() const;
  /// The C++ expression that builds this value: "kelvo::host::DialogValue::doubles({1, 2})".
  std::string code() const;
  /// Its elements (1 for text, a cell or a structure; 0 missing).
  std::size_t elements() const;
};

/// The candidates of one dialog parameter: the values the author says are valid and (when
/// `anyValue`) the kit's "any dialog value": every array class, empty, sparse, complex, NaN, Inf,
/// huge, negative, non-integer, one-dimensional and non-numeric values, and a missing one. A valid
/// configuration takes a valid value (any dialog value when there is none); an invalid one may
/// take any dialog value for one parameter.
struct ParamSpace {
  std::vector<DialogValue> valid;
  bool anyValue = true;
};

/// Block-level settings a model gives the block.
struct Settings {
  sysobj::SS_SimMode simMode = sysobj::SS_SIMMODE_NORMAL;
  int dataTypeOverride = 0;                               ///< a FixPtDataTypeOverride value
  std::vector<unsigned int> integerSizes{8, 16, 32, 64};  ///< production hardware, bits
};
struct SettingsSpace {
  std::vector<sysobj::SS_SimMode> simModes{
      sysobj::SS_SIMMODE_NORMAL, sysobj::SS_SIMMODE_SIZES_CALL_ONLY, sysobj::SS_SIMMODE_RTWGEN};
  std::vector<int> dataTypeOverrides{0, 2, 3};
  std::vector<std::vector<unsigned int>> integerSizes{{8, 16, 32, 64}, {8, 16, 32}, {16, 32}};
};

/// One configuration of a block: its ports as the host presents them at set-up, its dialog
/// values and its settings.
struct Configuration {
  std::vector<Port> inputs;
  std::vector<Port> outputs;
  std::vector<DialogValue> params;
  Settings settings;

  /// Gives a block these ports, dialog values and settings.
  void applyTo(Block& block) const;
  /// Statements that fill a Configuration named `name` with this one (for the report's snippet),
  /// after statements that register again each registered type its ports have ("type9").
  std::string code(const std::string& name = "configuration") const;
  /// The elements of every port with known dimensions and of every dialog value. (A finding's
  /// sizes count more: every attribute's distance from its first candidate.)
  std::size_t size() const;
};

struct BlockSpace {
  std::string className;
  std::string path = "model/Block under check";
  std::vector<PortSpace> inputs;
  std::vector<PortSpace> outputs;
  std::vector<ParamSpace> params;
  SettingsSpace settings;
  /// The model's discrete rates (seconds, above 0) a configuration picks one of.
  std::vector<double> rates{0.01, 0.5};
  /// The catalogs of the block's own messages: under a refused host acquisition, a diagnostic of
  /// one of them is accepted besides "memoryAllocationFailed".
  std::vector<std::string> ownCatalogs;
  /// The author's own configurations, checked first, on every platform.
  std::vector<Configuration> table;
  /// The dialog parameters (indices into `params`) the block lets a user tune while a simulation
  /// runs. Between steps the check tunes one of them (chosen from the configuration) as a host
  /// does: to one of its valid values, and to one of the kit's corner dialog values; the host then
  /// runs checkParameters and, when it passes, ConformanceMethods::updateRuntimeParameters.
  std::vector<int> tunable;
  /// The block has no valid configuration in this space: a check none of whose configurations
  /// passes set-up passes (else it fails, saying so).
  bool noValidConfiguration = false;
};

// --- the block's methods -------------------------------------------------------------------------

/// What the check calls: the set-up methods, and optionally a start, which begins a simulation of
/// a block whose set-up passed (build what the block needs here, e.g. its run-time state) and
/// returns the step function; the check destroys the step function when the simulation ends.
/// `begin` is the start whose step is told the time and which sample times hit
/// (kelvo_host/conformance_steps.h; `startWith<Runner>()` makes one from a class); `start` is the
/// older form, whose step gets the buffers alone: it still works, and is deprecated.
struct ConformanceMethods : BlockMethods {
  using Step = std::function<void(const std::vector<const void*>& inputs,
                                  const std::vector<void*>& outputs)>;
  using Start = std::function<Step(sysobj::SysObjAdaptorSFun*)>;
  ConformanceMethods() = default;
  /// The set-up methods of a table, and a start (or none).
  explicit ConformanceMethods(BlockMethods setUp, Start begin = {})
      : BlockMethods(std::move(setUp)), start(std::move(begin)) {}
  /// The set-up methods and a start whose step is told the time (startWith<Runner>()).
  ConformanceMethods(BlockMethods setUp, TimedStart timed)
      : BlockMethods(std::move(setUp)), begin(std::move(timed)) {}
  /// Deprecated: use `begin`. Used when `begin` is empty.
  Start start;
  TimedStart begin;
  /// What the host runs after a tuned dialog value passed the parameter check (the block's
  /// updateRuntimeParameters); empty for a block with nothing to update.
  Method updateRuntimeParameters;
  /// A step may acquire host objects (allocate, create arrays): for a block that must. Off, a
  /// step that acquires anything breaks "noStepAcquisition".
  bool stepsMayAcquire = false;
  /// The start the check runs: `begin`, else `start` with its step told nothing of the time;
  /// empty when the block has neither.
  TimedStart timedStart() const {
    if (begin || !start) return begin;
    return [s = start](sysobj::SysObjAdaptorSFun* S) -> TimedStep {
      Step step = s(S);
      if (!step) return {};
      return [step = std::move(step)](const StepTime&, const std::vector<const void*>& in,
                                      const std::vector<void*>& out) { step(in, out); };
    };
  }
};

// --- options and report --------------------------------------------------------------------------

struct ConformanceOptions {
  /// Explored configurations at most (the table and the corner configurations come on top).
  int configurations = 300;
  /// Time budget of the exploration in seconds; the fixed list always runs whole.
  double seconds = 20;
  /// The seed of the exploration, a decimal number; empty takes KELVO_CONFORMANCE_SEED from the
  /// environment (see the file comment), and without one a seed from the clock. A reported seed
  /// replays the failing configuration as the first one explored.
  std::string seed;
  /// The check's name: what KELVO_CONFORMANCE_SEED's "name:seed" entries and the report files
  /// name; empty is the block's class.
  std::string name;
  /// The share of explored configurations valid in every attribute, from 0 to 1.
  double validShare = 0.75;
  /// Simulation steps a configuration whose set-up passed, when the methods have a start.
  int steps = 6;
  /// The share of simulated configurations, from 0 to 1, whose inputs carry NaN, plus and minus
  /// infinity, subnormals, plus and minus zero and the extremes of integer and fixed-point types
  /// (the others carry ordinary values); which ones is decided from each configuration itself.
  double specialInputShare = 0.5;
  /// The allocation-failure sweep runs for one configuration in n (its place in the fixed list,
  /// or its seed, decides, so that a seed replays it), when its set-up passes; 0 switches it off.
  int sweepEvery = 8;
  /// Shrinking a failing configuration: on, and how many candidate runs at most.
  bool shrink = true;
  int shrinkRuns = 1000;
  /// The kit's corner configurations (with the author's table); off leaves the table alone.
  bool corners = true;
  /// The strict level: adds "everyPortDecided" (a passing set-up leaves no attribute of any port
  /// open, inputs included).
  bool strict = false;
  /// Seconds one phase, step or tuning may run before it counts as a hang ("withinTimeLimit");
  /// above 0.
  double timeLimit = 5;
  /// Run the configurations in worker processes where the platform can (Linux), so that a crash
  /// or a hang is a finding ("noCrash", "withinTimeLimit") and the check goes on.
  bool processes = true;
  /// Print the summary and the coverage table to standard output, on a pass too.
  bool print = true;
  /// Also write the report as NAME.json and NAME.xml (JUnit) into this directory; empty takes
  /// KELVO_CONFORMANCE_REPORT from the environment, and without one writes no files.
  std::string reportDirectory;
};

/// A configuration that broke an invariant.
struct Finding {
  std::string invariant;  ///< "nothingOutstanding", ...
  std::string detail;     ///< what was seen
  Configuration configuration;
  std::string origin;  ///< "table entry 2", "corner configuration 5", "explored"
  std::string seed;    ///< replays it (explored configurations only; the fixed list needs none)
  int foundAfter = 0;  ///< configurations checked up to and including it
  double secondsToFind = 0;
  /// How far the configuration found, and the one shrunk, are from the space's simplest: every
  /// attribute's distance from its first candidate, and the elements past one.
  std::size_t sizeFound = 0;
  std::size_t sizeShrunk = 0;
  int shrinkSteps = 0;
  /// What each shrinking step changed: "output 0 frame: frame-based -> sample-based".
  std::vector<std::string> shrinkChanges;
  std::string snippet;  ///< C++ that checks this one configuration again
};

/// One row of the coverage table: how many configurations ended where (`ended`: "passed set-up",
/// "stepped", "swept", "setPortDataTypes raised dspshared:system:settingWrong3", ...).
struct CoverageRow {
  std::string ended;
  int count = 0;
};

struct ConformanceReport {
  int checked = 0;      ///< configurations checked
  int passedSetUp = 0;  ///< of them, with a passing set-up
  int swept = 0;        ///< of them, swept with refused acquisitions
  int stepped = 0;      ///< of them, stepped
  int tuned = 0;        ///< of them, tuned between steps
  /// Random configurations were explored: the build explores (RapidCheck available) and the
  /// fixed list left some of the time budget.
  bool explored = false;
  std::string seed;  ///< the exploration's seed
  double seconds = 0;
  std::optional<Finding> failure;
  /// Configurations by origin: the author's table, the corner configurations, explored.
  int fromTable = 0;
  int fromCorners = 0;
  int fromExploration = 0;
  /// Configurations by where they ended, in the order first seen.
  std::vector<CoverageRow> coverage;
  /// Whether a check none of whose configurations passed set-up may pass (the space said the
  /// block has no valid configuration, or one configuration was checked).
  bool setUpMayFail = false;
  /// True when configurations were checked, none broke an invariant, and (unless setUpMayFail)
  /// some passed set-up.
  bool passed() const { return checked > 0 && !failure && (passedSetUp > 0 || setUpMayFail); }
  /// "checked 300 configurations (212 passed set-up, ...) in 1.9 s, seed 123: no invariant
  /// broken", or the broken invariant with the configuration, the seed and the snippet.
  std::string describe() const;
  /// The coverage table, one line a row: origins, then where configurations ended.
  std::string coverageTable() const;
};

/// What the check throws for a space, methods or options it cannot check with: no ports, no
/// output, an empty candidate list, a valid list outside its whole list, no rate or one not
/// discrete, a parameter with nothing to generate, a dialog value whose dimensions do not match its
/// values, a table entry with other numbers of ports or values than the space, no class name, a
/// class name or path holding a NUL, a tunable parameter the space does not have, a budget of 0, a
/// share outside 0..1, a time limit not above 0 or infinite, a seed that is not a number, a report
/// directory that cannot be written, no method at all. The text names what is wrong.
class ConformanceError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// Checks a block across its space (above). Throws ConformanceError for bad input.
ConformanceReport checkConformance(const BlockSpace& space, const ConformanceMethods& methods,
                                   const ConformanceOptions& options = {});
/// Checks one configuration of the block `subject` names (its class, path and own catalogs; its
/// ports, parameters and table are not used) against every invariant, the allocation-failure
/// sweep included: what a report's snippet calls.
ConformanceReport checkConformance(const BlockSpace& subject, const Configuration& configuration,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options = {});
/// The same for a block of class `className` at the default path, with no catalogs of its own.
ConformanceReport checkConformance(const std::string& className, const Configuration& configuration,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options = {});

/// The kit's corner configurations of a space: a base configuration (the author's first table
/// entry, else the first valid candidate of every list at sizes 4 by 3 by 2 and the first valid
/// value of every parameter, the empty value where it lists none), then, each with the rest at the
/// base: each candidate of each port's whole lists in turn (each shape at sizes 4 by 3 by 2 and at
/// 1 by 1 by 1), every input at each of input 0's sample times together, each parameter's valid
/// values and (where it takes any value) the corner dialog values (empty, NaN, Inf, negative, huge,
/// non-integer, complex, text, missing) one parameter at a time, and each block setting.
std::vector<Configuration> cornerConfigurations(const BlockSpace& space);

/// Whether this build explores with RapidCheck (else the fixed list alone runs).
bool conformanceExplores();

/// An invariant of the check: its name and its contract, as the list above gives them.
struct ConformanceInvariant {
  std::string name;
  std::string contract;
};
/// Every invariant the check judges, in the order it judges them.
std::vector<ConformanceInvariant> conformanceInvariants();

}  // namespace kelvo::host
