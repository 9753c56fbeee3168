// Runs the Scaled FIR with trigger block through the stand-in host's phases, with valid
// configurations and with invalid ones, and prints what the library did for the block: the
// diagnostics it raised, the port attributes it helped settle, the build information it handed to
// the code-generation module, and the events it found on the trigger input.
//
//   scaled_fir [--plot-data FILE]
//
// With --plot-data, the first model's simulation is also written to FILE for a plot (PlotData).

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host_session.h"
#include "kelvo_host/build_info.h"
#include "kelvo_host/host.h"
#include "scaled_fir.h"

namespace {

namespace ksc = KelvoSimCommon;
namespace session = scaled_fir::session;
using kelvo::host::Block;
using kelvo::host::makeComplexDouble;
using kelvo::host::makeDouble;
using kelvo::host::Port;
using scaled_fir::kFilteredOutput;
using scaled_fir::kSignalInput;
using scaled_fir::kTriggerInput;

constexpr int kDouble = 0, kSingle = 1, kInt8 = 2, kBoolean = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const char* const kEdgeNames[] = {"", "rising", "falling", "either"};
const char* const kEdgeEvents[] = {"", "a rising edge", "a falling edge",
                                   "an edge in either direction"};

// --- the models --------------------------------------------------------------------------------

// The model every configuration starts from: 3 taps, gain 2, the history cleared on rising trigger
// edges, 16-bit coefficients in generated code; a frame-based signal of 4 samples by 2 channels
// and a boolean trigger, both every 10 ms; the output still open.
void baseModel(Block& b) {
  b.input(Port{}.type(kDouble).shape({4, 2}).frames(sysobj::SIGNAL_FRAME_BASED).ts(0.01))
      .input(Port{}.type(kBoolean).shape({1}).ts(0.01))
      .output(Port{}
                  .dynamic()
                  .complex(sysobj::SIGNAL_COMPLEXITY_INHERITED)
                  .frames(sysobj::SIGNAL_FRAMES_INHERITED));
  b.param(makeDouble({0.25, 0.5, 0.25}))
      .param(makeDouble({2}))
      .param(makeDouble({1}))
      .param(makeDouble({16}));
}

void setParam(Block& b, int index, ostArray value) {
  ostArray& slot = b.state().params.at(static_cast<std::size_t>(index));
  const kelvo::host::ArrayPtr old(slot);
  slot = value;
}

// One model: the base model with some changes, and the trigger values of a short simulation.
struct Configuration {
  const char* title;
  std::function<void(Block&)> change;
  std::vector<double> trigger;  // one value a step; none: no simulation
  const char* note = nullptr;   // printed after the simulation
  // The user tunes the gain to `tunedGain` before step `tuneBeforeStep` (1-based; 0: never).
  std::size_t tuneBeforeStep = 0;
  double tunedGain = 0.0;
};

// --- printing ------------------------------------------------------------------------------------

void printWrapped(const std::string& label, const std::string& text) {
  constexpr std::size_t kWidth = 100;
  const std::string indent(label.size(), ' ');
  std::string line = label;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (line.size() > label.size() && line.size() + 1 + word.size() > kWidth) {
      std::printf("%s\n", line.c_str());
      line = indent;
    }
    line += (line.size() > label.size() ? " " : "") + word;
    start = end + 1;
  }
  std::printf("%s\n", line.c_str());
}

std::string dialogText(const Block& b, std::size_t i) {
  std::string text = session::valueText(b.state().params[i]);
  if (i == scaled_fir::kTriggerEdge)
    for (int edge = 1; edge <= 3; ++edge)
      if (text == std::to_string(edge)) text += std::string(" (") + kEdgeNames[edge] + ")";
  return text;
}

std::string portText(Block& b, const Port& p) {
  char time[32];
  std::snprintf(time, sizeof time, "%g", p.sampleTime);
  char text[128];
  std::snprintf(text, sizeof text, "%-12s %-10s %-18s %-13s %s",
                session::typeName(b, p.dataType).c_str(),
                p.complexity == 1   ? "complex"
                : p.complexity == 0 ? "real"
                                    : "inherited",
                session::shapeText(p).c_str(),
                p.frame == 1   ? "frame-based"
                : p.frame == 0 ? "sample-based"
                               : "inherited",
                p.sampleTime == -1.0 ? "inherited" : time);
  return text;
}

const char* kPortHeading = "type         complexity shape              frames        sample time";

void printPorts(const char* heading, Block& b) {
  std::printf("  %-20s %s\n", heading, kPortHeading);
  std::printf("    %-18s %s\n", "input 0 (signal)", portText(b, b.in(kSignalInput)).c_str());
  std::printf("    %-18s %s\n", "input 1 (trigger)", portText(b, b.in(kTriggerInput)).c_str());
  std::printf("    %-18s %s\n", "output 0", portText(b, b.out(kFilteredOutput)).c_str());
}

// The model as the host hands it to the block: the whole of it for the first configuration, and
// for the others what differs from the base model.
void printModel(Block& b, Block* base) {
  bool heading = false;
  for (std::size_t i = 0; i < b.state().params.size(); ++i) {
    if (base != nullptr && dialogText(b, i) == dialogText(*base, i)) continue;
    if (!heading) std::printf("  dialog\n");
    heading = true;
    const std::string prompt = kelvo::host::renderMessage(
        scaled_fir::dialogPrompt(static_cast<scaled_fir::DialogParameter>(i)));
    std::printf("    %-24s %s\n", prompt.c_str(), dialogText(b, i).c_str());
  }
  if (base != nullptr) {
    const auto differs = [&](const std::vector<Port>& a, const std::vector<Port>& z) {
      for (std::size_t i = 0; i < a.size(); ++i)
        if (portText(b, a[i]) != portText(*base, z[i])) return true;
      return false;
    };
    if (!differs(b.state().inputs, base->state().inputs) &&
        !differs(b.state().outputs, base->state().outputs))
      return;
  }
  printPorts("ports as resolved", b);
}

void printRaised(const std::string& method, const kelvo::host::Raised& raised) {
  std::printf("  %s raised a diagnostic\n", method.c_str());
  printWrapped("    reported by  ", raised.identifier);
  printWrapped("    message      ", raised.catalog() + ":" + raised.key());
  printWrapped("    text         ", raised.text);
}

// Runs one method of the block the way the host does: under its name, so that a diagnostic it
// raises is attributed to "class/method". Prints the diagnostic and answers false if one came.
bool runMethod(const char* name, const std::function<void()>& method) {
  kelvo::host::MethodScope running(name);
  const auto raised = kelvo::host::captureRaised(method);
  if (raised) printRaised(name, *raised);
  return !raised;
}

// The setters in the host's journal of calls for the block: what the library set, in order.
void printHostSetters(const Block& b) {
  std::printf("  what set-up set through the host, from the host's journal of %zu calls\n",
              b.state().journal.calls().size());
  for (const kelvo::host::HostCall& c : b.state().journal.calls()) {
    if (!c.function.starts_with("ssSet")) continue;
    std::string index;
    if (c.index != -1) {
      session::append(index, true, "(", std::to_string(c.index));
      index += ')';
    }
    std::printf("    %.*s%s = %g\n", static_cast<int>(c.function.size()), c.function.data(),
                index.c_str(), c.value);
  }
}

const char* yesNo(unsigned char v) { return v ? "yes" : "no"; }

void printLibraryAnswers(Block& b) {
  const scaled_fir::Frame frame = scaled_fir::signalFrame(b);
  std::printf("  the library's answers about the settled ports\n");
  std::printf("    getInportSamplesAndChannels(signal)  %d samples, %d channel%s\n", frame.samples,
              frame.channels, frame.channels == 1 ? "" : "s");
  std::printf("    isInputFrameBased(signal)            %s\n",
              yesNo(ksc::isInputFrameBased(b, kSignalInput)));
  std::printf("    areInportAndOutportSameDims          %s\n",
              yesNo(ksc::areInportAndOutportSameDims(b, kSignalInput, kFilteredOutput)));
  std::printf("    isInputScalar(trigger)               %s\n",
              yesNo(ksc::isInputScalar(b, kTriggerInput)));
  std::printf("    isBlockDiscrete, isBlockMultiRate    %s, %s\n",
              yesNo(ksc::isBlockDiscrete(b, 0)), yesNo(ksc::isBlockMultiRate(b, 2, 1)));
}

void printBuildInfo(const kelvo::host::BuildInfo& info) {
  std::printf("  build information the code-generation module received\n");
  for (const kelvo::host::BuildInfoCall& call : info.calls) {
    for (std::size_t list = 0; list < call.lists.size(); ++list) {
      std::string texts;
      for (const std::string& t : call.lists[list]) texts += (texts.empty() ? "" : "  ") + t;
      std::printf("    %-25s %s\n", session::kBuildInfoLists[list], texts.c_str());
    }
  }
}

// --- simulation ----------------------------------------------------------------------------------

// Values in and out of port buffers of a data type, one element at a time.
template <class T>
void put(std::vector<unsigned char>& buffer, std::size_t i, double v) {
  const T value = static_cast<T>(v);
  std::memcpy(buffer.data() + i * sizeof(T), &value, sizeof(T));
}
template <class T>
double get(const std::vector<unsigned char>& buffer, std::size_t i) {
  T value;
  std::memcpy(&value, buffer.data() + i * sizeof(T), sizeof(T));
  return static_cast<double>(value);
}
void store(int type, std::vector<unsigned char>& buffer, std::size_t i, double v) {
  switch (type) {
    case kSingle:
      return put<float>(buffer, i, v);
    case kInt8:
      return put<std::int8_t>(buffer, i, v);
    case kBoolean:
      return put<std::uint8_t>(buffer, i, v != 0);
    default:
      return put<double>(buffer, i, v);
  }
}
double load(int type, const std::vector<unsigned char>& buffer, std::size_t i) {
  return type == kSingle ? get<float>(buffer, i) : get<double>(buffer, i);
}
std::size_t bytesOf(Block& b, int type, std::size_t parts) {
  return parts * static_cast<std::size_t>(sysobj::ssGetDataTypeSize(b, type));
}

// The steps of one simulation as gnuplot data blocks (two blank lines apart). The first block has a
// row a step: its start time in seconds, the trigger value, and 1 when the EventPort detected an
// event (0 otherwise); a last row at the end time repeats the last step, so that a step plot shows
// it whole. Block c (1, 2, ...) has a row a sample of channel c: its time, the input and the
// output value (real parts of a complex signal).
class PlotData {
 public:
  explicit PlotData(std::size_t channels) : channels_(channels) {}

  void step(double time, double trigger, bool event) {
    steps_ += row({time, trigger, event ? 1.0 : 0.0});
    last_ = {trigger, event ? 1.0 : 0.0};
  }
  void sample(std::size_t channel, double time, double in, double out) {
    channels_.at(channel) += row({time, in, out});
  }
  void write(std::FILE* file, double endTime) const {
    std::fprintf(file, "# step start (s), trigger, event\n%s%s", steps_.c_str(),
                 row({endTime, last_[0], 0.0}).c_str());
    for (std::size_t c = 0; c < channels_.size(); ++c)
      std::fprintf(file, "\n\n# channel %zu: time (s), input, output\n%s", c + 1,
                   channels_[c].c_str());
  }

 private:
  static std::string row(std::initializer_list<double> values) {
    std::string text;
    for (double v : values) {
      char field[32];
      std::snprintf(field, sizeof field, "%s%.6g", text.empty() ? "" : " ", v);
      text += field;
    }
    return text + "\n";
  }

  std::string steps_;
  std::vector<std::string> channels_;
  std::array<double, 2> last_{};
};

std::string number(double v) {
  char text[24];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Channel c of the signal holds the constant c + 1 (and c + 1 as imaginary part when complex), so
// the filter's step response shows, and starts again after each reset.
void printRuntimeParameters(Block& b) {
  for (std::size_t i = 0; i < b.state().runTimeParams.size(); ++i) {
    const int index = static_cast<int>(i);
    std::string dims;
    for (int d = 0; d < ksc::GetRTPNumDims(b, index); ++d)
      session::append(dims, d != 0, "x", std::to_string(ksc::GetRTPDimsInfo(b, index)[d]));
    std::printf("    %-13s %-12s %-5s %s\n", b.state().runTimeParams[i].name.c_str(),
                session::typeName(b, ksc::GetRTPDTypeId(b, index)).c_str(), dims.c_str(),
                session::runtimeValueText(b, index).c_str());
  }
}

// The user changes the gain while the simulation runs: the host checks the dialog again, then has
// the block update its run-time parameters.
void tuneGain(Block& b, double gain) {
  b.setParam(scaled_fir::kGain, makeDouble({gain}));
  std::printf(
      "    -- the user sets Gain to %g: the host runs checkParameters, then "
      "updateRuntimeParameters\n",
      gain);
  if (!runMethod("checkParameters", [&] { scaled_fir::checkParameters(b); })) return;
  if (!runMethod("updateRuntimeParameters", [&] { scaled_fir::updateRuntimeParameters(b); }))
    return;
  printRuntimeParameters(b);
}

// Runs the configuration's simulation and prints its step table; writes its data to `plot` when
// that is not null.
void simulate(Block& b, const Configuration& config, std::FILE* plot) {
  const std::vector<double>& triggerValues = config.trigger;
  const int edge = static_cast<int>(
      ksc::dspParam(b, scaled_fir::kTriggerEdge, scaled_fir::dialogPrompt(scaled_fir::kTriggerEdge))
          .getRealValueAsDouble(0));
  const scaled_fir::Frame f = scaled_fir::signalFrame(b);
  const int signalType = b.in(kSignalInput).dataType;
  const int triggerType = b.in(kTriggerInput).dataType;
  const bool complex = ksc::isInputComplex(b, kSignalInput) == 1;
  const std::size_t parts = static_cast<std::size_t>(f.samples * f.channels) * (complex ? 2 : 1);

  printWrapped("  simulation: ",
               std::string("channel c (1, 2, ...) of the signal holds the constant c") +
                   (complex ? " + ci" : "") +
                   "; the filter's history is cleared when the EventPort on the "
                   "trigger input detects " +
                   kEdgeEvents[edge] + ".");
  std::printf("    %-5s %-8s %-8s %s\n", "step", "trigger", "event",
              "output frame, channel by channel");
  std::vector<unsigned char> in(bytesOf(b, signalType, parts));
  for (std::size_t i = 0; i < parts; ++i) {
    const std::size_t element = complex ? i / 2 : i;
    const std::size_t channel = element / static_cast<std::size_t>(f.samples);
    store(signalType, in, i, static_cast<double>(channel + 1));
  }
  std::vector<unsigned char> out(in.size());
  std::vector<unsigned char> trigger(bytesOf(b, triggerType, 1));

  // A frame of f.samples samples a sample time: the samples are evenly spaced within it.
  const double frameTime = b.in(kSignalInput).sampleTime;
  const double sampleTime = frameTime / f.samples;
  PlotData data(static_cast<std::size_t>(f.channels));
  scaled_fir::Runner runner(b);
  for (std::size_t step = 0; step < triggerValues.size(); ++step) {
    if (step + 1 == config.tuneBeforeStep) tuneGain(b, config.tunedGain);
    store(triggerType, trigger, 0, triggerValues[step]);
    const bool event = runner.step(in.data(), trigger.data(), out.data());
    const double start = static_cast<double>(step) * frameTime;
    data.step(start, triggerValues[step], event);
    std::string values;
    for (int n = 0; n < f.samples * f.channels; ++n) {
      if (n > 0) values += n % f.samples == 0 ? " | " : " ";
      const auto at = static_cast<std::size_t>(n) * (complex ? 2 : 1);
      values += number(load(signalType, out, at));
      if (complex) {
        session::append(values, true, "+", number(load(signalType, out, at + 1)));
        values += 'i';
      }
      data.sample(static_cast<std::size_t>(n / f.samples), start + (n % f.samples) * sampleTime,
                  load(signalType, in, at), load(signalType, out, at));
    }
    std::printf("    %-5zu %-8g %-8s %s\n", step + 1, triggerValues[step], event ? "reset" : "-",
                values.c_str());
  }
  if (plot != nullptr) data.write(plot, static_cast<double>(triggerValues.size()) * frameTime);
}

// --- the host's phases ---------------------------------------------------------------------------

// The set-up phases in the host's order, with its forward propagation; false when one stopped.
bool setUp(Block& b) {
  const kelvo::host::SetUpResult r = kelvo::host::runSetUpPhases(b, session::setUpMethods());
  if (r.passed()) return true;
  if (r.raised)
    printRaised(r.phase, *r.raised);
  else
    std::printf("  the host holds another number of dialog parameters than the block declares\n");
  return false;
}

void printFixedPoint(Block& b) {
  const scaled_fir::FixedPointTypes t = scaled_fir::fixedPointTypes(b);
  unsigned int unfitted = 0;
  int fraction = 0;
  const std::size_t taps = ksc::dspParam(b, scaled_fir::kCoefficients,
                                         scaled_fir::dialogPrompt(scaled_fir::kCoefficients))
                               .getNumberOfElements();
  ksc::dspComputeAccumWordAndFracLength(b, t.product.wordLength, t.product.fractionLength, unfitted,
                                        fraction, static_cast<unsigned int>(taps - 1), false);
  std::printf("  fixed-point types by the library's word and fraction length rules\n");
  const auto row = [](const char* name, scaled_fir::FixedPointType type, const std::string& how) {
    std::printf("    %-13s %2u bits, %2d fraction bits  %s\n", name, type.wordLength,
                type.fractionLength, how.c_str());
  };
  row("signal", t.signal, "the input port's type");
  row("coefficients", t.coefficients,
      "dialog word length, best precision for " + dialogText(b, scaled_fir::kCoefficients));
  row("product", t.product, "signal x coefficient, every bit kept");
  row("accumulator", t.accumulator,
      "sum of " + std::to_string(taps) + " products: " + std::to_string(unfitted) +
          " bits, fitted to the processor");
  std::printf("  compiled fixed-point information, as the host names the types\n");
  const kelvo::host::ArrayPtr info(scaled_fir::compiledFixedPointInfo(b));
  for (const std::string& field : session::structTexts(info.get()))
    std::printf("    %s\n", field.c_str());
}

void run(const Configuration& config, Block* base, std::FILE* plot) {
  std::printf("\n=== %s ===\n", config.title);
  Block b(scaled_fir::kClassName, "demo/Scaled FIR");
  baseModel(b);
  if (config.change) config.change(b);
  printModel(b, base);
  if (!setUp(b)) return;
  std::printf(
      "  set-up passed: registerSFunctionParams registered %d dialog parameters and had the\n"
      "  host run the block's parameter check (%d run), which found them all valid\n",
      b.state().expectedParamCount, b.state().checkParametersRuns);
  printPorts("ports as settled", b);
  printHostSetters(b);
  printLibraryAnswers(b);
  if (ksc::isInputPortFixpt(b, kSignalInput) &&
      !runMethod("compiledFixedPointInfo", [&] { printFixedPoint(b); }))
    return;
  if (!runMethod("createRuntimeParameters", [&] { scaled_fir::createRuntimeParameters(b); }))
    return;
  std::printf("  run-time parameters the block created from its dialog\n");
  printRuntimeParameters(b);
  kelvo::host::BuildInfo info;
  if (!runMethod("updateBuildInfo", [&] { scaled_fir::updateBuildInfo(b, &info); })) return;
  printBuildInfo(info);
  if (ksc::isInputPortFixpt(b, kSignalInput)) {
    std::printf("  (this example simulates floating-point signals only)\n");
    return;
  }
  if (config.trigger.empty()) return;
  runMethod("step", [&] { simulate(b, config, plot); });
  if (config.note != nullptr) printWrapped("  ", config.note);
}

}  // namespace

int main(int argc, char** argv) {
  using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
  File plot(nullptr, std::fclose);
  if (argc == 3 && std::strcmp(argv[1], "--plot-data") == 0) {
    plot.reset(std::fopen(argv[2], "w"));
    if (!plot) {
      std::fprintf(stderr, "cannot write %s\n", argv[2]);
      return 2;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--plot-data FILE]\n", argv[0]);
    return 2;
  }
  try {
    kelvo::host::loadCatalogFile(session::catalogFile());  // the block's own texts
  } catch (const kelvo::host::CatalogError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::printf(
      "Scaled FIR with trigger: an example block on kelvo_sim_common, run in the stand-in host.\n"
      "Each model goes through the host's set-up phases (setup, which has the host run the\n"
      "block's parameter check; then port data types, dimensions, complexity and sample times;\n"
      "then the run-time parameters), code generation and a short simulation. Where the block\n"
      "cannot work as configured, the library raises one diagnostic, attributed to the block's\n"
      "class and method, that names every problem with the setting at once.\n");

  const std::vector<Configuration> configurations = {
      {"A valid model: the base model",
       nullptr,
       {0, 0, 1, 1, 0, 1},
       "At step 5 the tuned gain of 3 takes effect: the full history gives 3 for channel 1 and 6 "
       "for channel 2.",
       5,
       3.0},
      {"A valid model: complex single signal sized by the output, int8 trigger, either edge",
       [](Block& b) {
         b.in(kSignalInput)
             .type(kSingle)
             .complex(sysobj::SIGNAL_COMPLEX)
             .shape({-1})
             .frames(sysobj::SIGNAL_SAMPLE_BASED);
         b.in(kTriggerInput).type(kInt8);
         b.out(kFilteredOutput).shape({3, 1});
         setParam(b, scaled_fir::kTriggerEdge, makeDouble({3}));
       },
       {0, -1, -1, 0, 1},
       "Steps 4 and 5 rise from -1 through 0 to 1: the EventPort reports that rise once, when the "
       "trigger reaches 0."},
      {"A valid model: fixed-point signal, signed 16 bits with 14 fraction bits",
       [](Block& b) {
         b.in(kSignalInput).type(kelvo::host::registerType(kelvo::host::fixpt(true, 16, 14)));
       },
       {}},
      {"Invalid: the coefficients are a complex matrix holding a NaN",
       [](Block& b) {
         setParam(b, scaled_fir::kCoefficients,
                  makeComplexDouble({1, 0.5, kNaN, 0.25}, {2, 0, 0, 0}, {2, 2}));
       },
       {}},
      {"Invalid: the gain is a vector with a negative element",
       [](Block& b) {
         setParam(b, scaled_fir::kGain, makeDouble({-1, 2}));
       },
       {}},
      {"Invalid: the trigger edge is not an entry of its pop-up menu",
       [](Block& b) { setParam(b, scaled_fir::kTriggerEdge, makeDouble({4})); },
       {}},
      {"Invalid: the coefficient word length is fractional and too large",
       [](Block& b) { setParam(b, scaled_fir::kCoefficientWordLength, makeDouble({40.5})); },
       {}},
      {"Invalid: the signal is unsigned fixed point, which the block does not support",
       [](Block& b) {
         b.in(kSignalInput).type(kelvo::host::registerType(kelvo::host::fixpt(false, 16, 8)));
       },
       {}},
      {"Invalid: the output is decided complex while the signal is real",
       [](Block& b) { b.out(kFilteredOutput).complex(sysobj::SIGNAL_COMPLEX); },
       {}},
      {"Invalid: the trigger is a vector of 3 elements",
       [](Block& b) {
         b.in(kTriggerInput).shape({3, 1});
       },
       {}},
      {"Invalid: the trigger runs at another rate than the signal",
       [](Block& b) { b.in(kTriggerInput).ts(0.02); },
       {}},
  };
  {
    Block base(scaled_fir::kClassName, "demo/Scaled FIR");
    baseModel(base);
    for (std::size_t i = 0; i < configurations.size(); ++i)
      run(configurations[i], i == 0 ? nullptr : &base, i == 0 ? plot.get() : nullptr);
  }

  const kelvo::host::Outstanding left = kelvo::host::outstanding();
  std::printf("\nHost objects outstanding after every run, the failed ones included: %s\n",
              left.none() ? "none" : left.describe().c_str());
  return left.none() ? 0 : 1;
}
