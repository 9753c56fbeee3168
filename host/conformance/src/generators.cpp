// The conformance check's RapidCheck generators, and the exploration: seeded configurations, the
// first failing one shrunk to a minimal one that breaks the same invariant.

#include <fmt/format.h>

#include <limits>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/conformance_gen.h"

namespace kelvo::host {
namespace gen {
namespace {

// Draws random configurations and searches them for one that breaks an invariant. Small generators
// for numbers, dimensions, ports and settings are combined into gen::configuration, which draws a
// rate first and builds every port at it. exploreWith gives each configuration a seed of its own,
// runs it through the check function from runCheck and stops at the first failure. That failure is
// shrunk twice, first along RapidCheck's own candidates and then by shrinkFixed. Explorers refer
// to the caller's space and options, so both must outlive the run.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values a user may type, the plain ones first (shrinking moves toward them).
rc::Gen<double> anyNumber() {
  return rc::gen::elementOf(std::vector<double>{1, 0, 2, -1, 0.5, 3, 16, 32, 2.5, -0.25, 7, 1e10,
                                                1e300, -1e300, 1e-300, kNaN, kInf, -kInf});
}

// Dimensions: scalar, row, column, matrix, empty ones, three dimensions.
rc::Gen<Dims> anyDims() {
  // The upper bound of inRange is exclusive: kind runs from 0 to 6, a and b from 1 to 4. Kind 5
  // with a = 3 gives 0-by-3, an empty array that still has a width, and kind 6 gives m-by-n-by-2.
  // A new case needs the first range widened too.
  return rc::gen::apply(
      [](int kind, int a, int b) -> Dims {
        const auto m = static_cast<std::size_t>(a);
        const auto n = static_cast<std::size_t>(b);
        switch (kind) {
          case 0:
            return {1, 1};
          case 1:
            return {1, m};
          case 2:
            return {m, 1};
          case 3:
            return {m, n};
          case 4:
            return {0, 0};
          case 5:
            return {0, m};
          default:
            return {m, n, 2};
        }
      },
      rc::gen::inRange(0, 7), rc::gen::inRange(1, 5), rc::gen::inRange(1, 5));
}

// A zero dimension makes the count 0, so empty arrays get no data: {2, 3, 2} gives 12 and {0, 3}
// gives 0.
std::size_t count(const Dims& dims) {
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return n;
}

rc::Gen<DialogValue> numericValue() {
  // Double is listed three times among 13 entries, so it is drawn about three times as often as
  // each other class.
  const std::vector<ostClassID> classes{
      ostDOUBLE_CLASS, ostDOUBLE_CLASS, ostDOUBLE_CLASS, ostSINGLE_CLASS, ostINT8_CLASS,
      ostUINT8_CLASS,  ostINT16_CLASS,  ostUINT16_CLASS, ostINT32_CLASS,  ostUINT32_CLASS,
      ostINT64_CLASS,  ostUINT64_CLASS, ostLOGICAL_CLASS};
  // The dimensions are drawn first because the length of the data depends on them. Drawing the two
  // side by side could pair a 2-by-3 array with other than six values, also while shrinking.
  return rc::gen::mapcat(anyDims(), [classes](const Dims& dims) {
    const std::size_t n = count(dims);
    return rc::gen::apply(
        [dims](ostClassID cls, std::vector<double> real, std::vector<double> imag, bool complex,
               bool sparse, bool oneDimensional) {
          DialogValue v;
          v.kind =
              cls == ostLOGICAL_CLASS ? DialogValue::Kind::Logical : DialogValue::Kind::Numeric;
          v.cls = cls;
          v.dims = dims;
          v.real = std::move(real);
          // Imaginary parts are drawn every time and dropped here unless wanted; a logical array
          // never gets them.
          if (complex && cls != ostLOGICAL_CLASS) v.imag = std::move(imag);
          // Sparse is kept only for two-dimensional double or logical arrays; for other draws the
          // flag is quietly ignored.
          v.sparse =
              sparse && dims.size() == 2 && (cls == ostDOUBLE_CLASS || cls == ostLOGICAL_CLASS);
          // Only column shapes qualify: 3-by-1 and 1-by-1 can be marked, 1-by-3 cannot. The size
          // test comes first and guards dims[1].
          v.oneDimensional = oneDimensional && dims.size() == 2 && dims[1] == 1;
          return v;
        },
        rc::gen::elementOf(classes), rc::gen::container<std::vector<double>>(n, anyNumber()),
        rc::gen::container<std::vector<double>>(n, anyNumber()),
        rc::gen::weightedElement<bool>({{3, false}, {1, true}}),
        rc::gen::weightedElement<bool>({{5, false}, {1, true}}),
        rc::gen::weightedElement<bool>({{5, false}, {1, true}}));
  });
}

rc::Gen<DialogValue> otherValue() {
  return rc::gen::apply(
      [](int kind, double x) {
        DialogValue v;
        const DialogValue::Kind kinds[] = {DialogValue::Kind::Char, DialogValue::Kind::Cell,
                                           DialogValue::Kind::Struct, DialogValue::Kind::OtherClass,
                                           DialogValue::Kind::Missing};
        // kind indexes the array directly, so the range below, 0 to 4, has to grow along with the
        // list of kinds.
        v.kind = kinds[kind];
        if (v.kind == DialogValue::Kind::Char) v.text = "abc";
        // The number is drawn for every kind but used only by these two. OtherClass and Missing
        // keep the defaults in their other fields.
        if (v.kind == DialogValue::Kind::Cell || v.kind == DialogValue::Kind::Struct) v.real = {x};
        return v;
      },
      rc::gen::inRange(0, 5), anyNumber());
}

}  // namespace

// Six draws in seven are numeric. The five other kinds share the seventh, about one draw in 35 for
// each.
rc::Gen<DialogValue> anyDialogValue() {
  return rc::gen::weightedOneOf<DialogValue>({{6, numericValue()}, {1, otherValue()}});
}

rc::Gen<DialogValue> dialogValue(const ParamSpace& space) {
  // This has to come first: elementOf cannot draw from an empty list. For a space that passed
  // validateSpace, an empty valid list implies anyValue.
  if (space.valid.empty()) return anyDialogValue();
  if (!space.anyValue) return rc::gen::elementOf(space.valid);
  return rc::gen::weightedOneOf<DialogValue>(
      {{3, rc::gen::elementOf(space.valid)}, {1, anyDialogValue()}});
}

rc::Gen<Port> port(const PortSpace& space, double rate) {
  return rc::gen::apply(
      [rate](int type, Shape shape, int a, int b, int c, sysobj::PortFrameData frame,
             sysobj::PortComplexity complexity, Timing timing) {
        // The braces fill PortChoice in the order its fields are declared, so a change of that
        // order has to be made here as well. All three sizes, each 1 to 6, are drawn whatever the
        // shape.
        return conformance_detail::makePort({type, shape, {a, b, c}, frame, complexity, timing},
                                            rate);
      },
      rc::gen::elementOf(conformance_detail::typesOf(space)), rc::gen::elementOf(space.shapes),
      rc::gen::inRange(1, 7), rc::gen::inRange(1, 7), rc::gen::inRange(1, 7),
      rc::gen::elementOf(space.frames), rc::gen::elementOf(space.complexities),
      rc::gen::elementOf(space.timings));
}

// The three settings are drawn independently, so any combination of the listed candidates can
// occur.
rc::Gen<Settings> settings(const SettingsSpace& space) {
  return rc::gen::apply(
      [](sysobj::SS_SimMode mode, int override, std::vector<unsigned int> sizes) {
        Settings s;
        s.simMode = mode;
        s.dataTypeOverride = override;
        s.integerSizes = std::move(sizes);
        return s;
      },
      rc::gen::elementOf(space.simModes), rc::gen::elementOf(space.dataTypeOverrides),
      rc::gen::elementOf(space.integerSizes));
}

namespace {
// One generator of a list from a generator per entry, each shrinking on its own.
template <class T, class Make>
rc::Gen<std::vector<T>> each(std::size_t n, Make make) {
  // Starts from the empty list and wraps it once per entry, which keeps entry i at index i; n = 0
  // yields an empty list. make(i) is called at once, not at generation, so make may hold
  // references that live only as long as this call.
  rc::Gen<std::vector<T>> all = rc::gen::just(std::vector<T>{});
  for (std::size_t i = 0; i < n; ++i)
    all = rc::gen::apply(
        [](std::vector<T> list, T next) {
          list.push_back(std::move(next));
          return list;
        },
        all, make(i));
  return all;
}
}  // namespace

rc::Gen<Configuration> configuration(const BlockSpace& space) {
  // Callers can reach this function directly, without runCheck, so the space is checked here
  // before lists are drawn from.
  conformance_detail::validateSpace(space);
  // The rate comes first because every port generator takes it. The space is captured by value:
  // the returned generator may outlive the argument.
  return rc::gen::mapcat(rc::gen::elementOf(space.rates), [space](double rate) {
    return rc::gen::apply(
        [](bool sharedRate, std::vector<Port> inputs, std::vector<Port> outputs,
           std::vector<DialogValue> params, Settings s) {
          // Half the models drive every input at one rate: input 0's.
          if (sharedRate)
            for (Port& p : inputs) p.ts(inputs.front().sampleTime, inputs.front().offsetTime);
          // With no inputs the loop above does not run, so front() is never called on an empty
          // list.
          Configuration c;
          c.inputs = std::move(inputs);
          c.outputs = std::move(outputs);
          c.params = std::move(params);
          c.settings = std::move(s);
          return c;
        },
        rc::gen::element(true, false),
        each<Port>(space.inputs.size(), [&](std::size_t i) { return port(space.inputs[i], rate); }),
        each<Port>(space.outputs.size(),
                   [&](std::size_t i) { return port(space.outputs[i], rate); }),
        each<DialogValue>(space.params.size(),
                          [&](std::size_t i) { return dialogValue(space.params[i]); }),
        settings(space.settings));
  });
}

}  // namespace gen

namespace conformance_detail {
namespace {

// The seed of the i-th configuration from the exploration's seed: the seed itself first, so a
// reported seed replays its configuration as the first one.
std::uint64_t seedAt(std::uint64_t seed, int i) {
  // For seed 42 the first configuration uses 42 itself. If the one at i = 12 fails, seedAt(42, 12)
  // is reported, and a run started from that number meets the same configuration at i = 0.
  if (i == 0) return seed;
  // SplitMix64's mixing steps: neighbouring i give seeds that look unrelated. The arithmetic is
  // unsigned and wraps modulo 2^64 by design.
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(i);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void exploreWith(const BlockSpace& space, const rc::Gen<Configuration>& generator,
                 const ConformanceOptions& options, std::uint64_t seed, const CheckFunction& check,
                 ConformanceReport& report, double start) {
  // Both budgets are tested between configurations, so one under way is always finished. The count
  // covers explored configurations only, while the time includes the fixed list.
  for (int i = 0; i < options.configurations && now() - start < options.seconds; ++i) {
    const std::uint64_t at = seedAt(seed, i);
    rc::Shrinkable<Configuration> current = [&] {
      try {
        // A fresh Random per configuration makes the result depend on its seed alone, not on how
        // many came before. At the nominal size inRange covers its whole range.
        return generator(rc::Random(at), rc::kNominalSize);
      } catch (const rc::GenerationFailure& e) {
        throw ConformanceError(std::string("conformance check: the generator cannot produce a "
                                           "configuration: ") +
                               e.what());
      }
    }();
    std::optional<Violation> v = check(current.value(), true);
    if (!v) continue;
    // Taken before shrinking, so foundAfter, the time and sizeFound describe the original failure.
    Finding f =
        findingOf(*v, space.className, current.value(), "explored", report.checked, now() - start);
    f.seed = std::to_string(at);
    // Shrinking: the first smaller candidate that breaks the same invariant becomes the current
    // one, until none does or the budget of candidate runs is spent.
    int runs = 0;
    bool smaller = options.shrink;
    while (smaller && runs < options.shrinkRuns) {
      smaller = false;
      // RapidCheck computes candidates lazily, one per next(), so those after an accepted one are
      // never built.
      rc::Seq<rc::Shrinkable<Configuration>> candidates = current.shrinks();
      while (auto candidate = candidates.next()) {
        // With shrinkRuns at 200, the 201st candidate is fetched but not checked.
        if (++runs > options.shrinkRuns) break;
        std::optional<Violation> w;
        try {
          // The value is produced on demand and may fail to generate; such a candidate is skipped,
          // though it has used up a run.
          w = check(candidate->value(), false);
        } catch (const rc::GenerationFailure&) {
          continue;
        }
        if (w && w->invariant == v->invariant) {
          current = std::move(*candidate);
          v = std::move(w);
          ++f.shrinkSteps;
          smaller = true;
          // The rest of the sequence belongs to the replaced configuration, so the outer loop asks
          // the new one for its shrinks.
          break;
        }
      }
    }
    // Rebuilt to get the snippet and size of the shrunk configuration. Only four fields are copied
    // over, which leaves the seed, sizeFound and step count of f intact.
    const Finding shrunk =
        findingOf(*v, space.className, current.value(), "explored", f.foundAfter, f.secondsToFind);
    f.detail = shrunk.detail;
    f.configuration = shrunk.configuration;
    f.snippet = shrunk.snippet;
    f.sizeShrunk = shrunk.sizeShrunk;
    // Then the moves RapidCheck does not make: dialog values to their first valid ones.
    if (options.shrink) shrinkFixed(space, check, options.shrinkRuns, f);
    // shrinkFixed had a budget of its own, so with shrinkRuns at 200 a failure can cost up to 400
    // extra checks. Its steps add to the same shrinkSteps.
    report.failure = std::move(f);
    return;
  }
}

}  // namespace

// The generator is stored in the explorer, but space and options are held by reference and must
// stay alive until it has run.
Explorer explorerOf(const BlockSpace& space, rc::Gen<Configuration> generator,
                    const ConformanceOptions& options) {
  return [&space, generator = std::move(generator), &options](
             std::uint64_t seed, const CheckFunction& check, ConformanceReport& report,
             double start) { exploreWith(space, generator, options, seed, check, report, start); };
}

// gen::configuration validates the space, so an unusable one throws here, when the explorer is
// made.
Explorer spaceExplorer(const BlockSpace& space, const ConformanceOptions& options) {
  return explorerOf(space, gen::configuration(space), options);
}

}  // namespace conformance_detail

ConformanceReport checkConformance(const BlockSpace& space, const rc::Gen<Configuration>& generator,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  // A named local, because the explorer refers to it throughout runCheck. The space must be valid
  // even with a caller's generator: its table and corners are still checked first.
  const BlockSpace s = conformance_detail::withHostTypes(space);
  return conformance_detail::runCheck(s, methods, options,
                                      conformance_detail::explorerOf(s, generator, options));
}
}  // namespace kelvo::host
