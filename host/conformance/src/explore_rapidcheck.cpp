// Exploration with RapidCheck: the kit's generators (kelvo_host/conformance_gen.h) and the
// configuration of each seed the runner explores. Shrinking is the runner's (shrink.cpp), alike
// for every origin; RapidCheck only generates here.

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "conformance_internal.h"
#include "kelvo_host/conformance_gen.h"

namespace kelvo::host {
namespace gen {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Values a user may type, the plain ones first (shrinking moves toward them).
rc::Gen<double> anyNumber() {
  // One number is picked from this fixed list, so NaN, both infinities and magnitudes such as
  // 1e300 turn up as often as 1 or 0. Both the real and the imaginary parts of numericValue() are
  // filled from here.
  return rc::gen::elementOf(std::vector<double>{1, 0, 2, -1, 0.5, 3, 16, 32, 2.5, -0.25, 7, 1e10,
                                                1e300, -1e300, 1e-300, kNaN, kInf, -kInf});
}

// Dimensions: scalar, row, column, matrix, empty ones, three dimensions.
rc::Gen<Dims> anyDims() {
  // The upper bounds of inRange are exclusive: `kind` runs from 0 to 6 and `a` and `b` from 1 to
  // 4, so the largest array is 4 by 4 by 2, or 32 elements. A new case needs the first range
  // widened as well, or it is never drawn.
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

// The number of elements is the product of the dimensions: {3, 2, 2} gives 12, and a zero
// anywhere, as in {0, 3}, gives 0.
std::size_t count(const Dims& dims) {
  std::size_t n = 1;
  for (std::size_t d : dims) n *= d;
  return n;
}

rc::Gen<DialogValue> numericValue() {
  // Repeating an entry is how a class gets more weight: double holds three of the thirteen places,
  // the others one each.
  const std::vector<ostClassID> classes{
      ostDOUBLE_CLASS, ostDOUBLE_CLASS, ostDOUBLE_CLASS, ostSINGLE_CLASS, ostINT8_CLASS,
      ostUINT8_CLASS,  ostINT16_CLASS,  ostUINT16_CLASS, ostINT32_CLASS,  ostUINT32_CLASS,
      ostINT64_CLASS,  ostUINT64_CLASS, ostLOGICAL_CLASS};
  // The dimensions have to be drawn first, because the length of the data depends on them: {2, 3}
  // asks for exactly six real and six imaginary numbers, {0, 0} for none. That is why this is a
  // mapcat around the apply and not one flat apply.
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
          // Imaginary parts are drawn every time but kept for about one value in four, and never
          // for a logical one; otherwise `imag` stays as DialogValue leaves it.
          if (complex && cls != ostLOGICAL_CLASS) v.imag = std::move(imag);
          // The drawn flag is only a wish: it holds for two-dimensional double or logical values
          // and is dropped for the rest, so a {2, 3, 2} array or an int8 one is never marked
          // sparse.
          v.sparse =
              sparse && dims.size() == 2 && (cls == ostDOUBLE_CLASS || cls == ostLOGICAL_CLASS);
          // Only a column can be marked one-dimensional: {4, 1} may be, {1, 4} may not.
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
        // `kind` indexes this array directly, so the inRange(0, 5) below must keep the same length
        // as the list.
        const DialogValue::Kind kinds[] = {DialogValue::Kind::Char, DialogValue::Kind::Cell,
                                           DialogValue::Kind::Struct, DialogValue::Kind::OtherClass,
                                           DialogValue::Kind::Missing};
        v.kind = kinds[kind];
        if (v.kind == DialogValue::Kind::Char) v.text = "abc";
        // Cell and struct values carry a single number in `real`; for the other kinds the drawn
        // number is discarded.
        if (v.kind == DialogValue::Kind::Cell || v.kind == DialogValue::Kind::Struct) v.real = {x};
        return v;
      },
      rc::gen::inRange(0, 5), anyNumber());
}

}  // namespace

rc::Gen<DialogValue> anyDialogValue() {
  return rc::gen::weightedOneOf<DialogValue>({{6, numericValue()}, {1, otherValue()}});
}

rc::Gen<DialogValue> dialogValue(const ParamSpace& space) {
  // With no valid values listed there is nothing to prefer, so arbitrary values are given even
  // when `anyValue` is off. This test also keeps the elementOf calls below from getting an empty
  // list.
  if (space.valid.empty()) return anyDialogValue();
  if (!space.anyValue) return rc::gen::elementOf(space.valid);
  return rc::gen::weightedOneOf<DialogValue>(
      {{3, rc::gen::elementOf(space.valid)}, {1, anyDialogValue()}});
}

namespace {
// Each attribute is drawn independently of the others, and the three sizes from 1 to 6. Every pool
// must hold at least one entry, since one is picked from each.
rc::Gen<Port> portFrom(const conformance_detail::PortPools& pools, double rate) {
  return rc::gen::apply(
      [rate](int type, Shape shape, int a, int b, int c, sysobj::PortFrameData frame,
             sysobj::PortComplexity complexity, Timing timing) {
        // The braces fill PortChoice by position, so their order must follow the order of its
        // fields.
        return conformance_detail::makePort({type, shape, {a, b, c}, frame, complexity, timing},
                                            rate);
      },
      rc::gen::elementOf(pools.dataTypes), rc::gen::elementOf(pools.shapes), rc::gen::inRange(1, 7),
      rc::gen::inRange(1, 7), rc::gen::inRange(1, 7), rc::gen::elementOf(pools.frames),
      rc::gen::elementOf(pools.complexities), rc::gen::elementOf(pools.timings));
}
}  // namespace

rc::Gen<Port> port(const PortSpace& space, double rate) {
  // The whole lists are used here, so valid and invalid candidates mix freely; portOf() is the one
  // that tells them apart.
  return portFrom(conformance_detail::wholePools(space), rate);
}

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
  // The list grows by one entry a round: each generator wraps the one before it and appends, so
  // entry i comes from make(i) and the order of ports and parameters is kept. For n = 0 the result
  // is always the empty list. `make` is called only while this loop runs, so it may capture its
  // surroundings by reference.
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

namespace {

// One attribute a configuration may take from outside its valid list: a port attribute, or (for
// `param`) a dialog value.
struct Outside {
  // When this is set only `index` matters, and it counts parameters; otherwise `input` and `index`
  // together name the port.
  bool param = false;
  bool input = false;
  std::size_t index = 0;
  conformance_detail::Attribute attribute = conformance_detail::Attribute::DataType;
};

// Lists each single departure from validity the space allows. A port adds one entry for each
// attribute that has candidates outside its valid list, so a port restricted in data type and
// timing alone adds two. portOf() relies on this filter when it dereferences outsidePools()
// without a test.
std::vector<Outside> outsideChoices(const BlockSpace& space) {
  using conformance_detail::Attribute;
  std::vector<Outside> choices;
  for (const bool input : {true, false}) {
    const std::vector<PortSpace>& ports = input ? space.inputs : space.outputs;
    for (std::size_t i = 0; i < ports.size(); ++i)
      for (Attribute a : {Attribute::DataType, Attribute::Shape, Attribute::Frame,
                          Attribute::Complexity, Attribute::Timing})
        if (conformance_detail::outsidePools(ports[i], a)) choices.push_back({false, input, i, a});
  }
  // A parameter without valid values is left out, because valueOf() gives it arbitrary values in
  // any case and it could not count as a departure.
  for (std::size_t i = 0; i < space.params.size(); ++i)
    if (space.params[i].anyValue && !space.params[i].valid.empty())
      choices.push_back({true, false, i, {}});
  return choices;
}

rc::Gen<Port> portOf(const BlockSpace& space, bool input, std::size_t i,
                     const std::optional<Outside>& outside, double rate) {
  const PortSpace& s = input ? space.inputs[i] : space.outputs[i];
  // Both the direction and the index must match, as input 1 and output 1 share an index. All other
  // ports fall through to their valid pools.
  if (outside && !outside->param && outside->input == input && outside->index == i)
    return portFrom(*conformance_detail::outsidePools(s, outside->attribute), rate);
  return portFrom(conformance_detail::validPools(s), rate);
}

rc::Gen<DialogValue> valueOf(const BlockSpace& space, std::size_t i,
                             const std::optional<Outside>& outside) {
  const ParamSpace& p = space.params[i];
  if ((outside && outside->param && outside->index == i) || p.valid.empty())
    return anyDialogValue();
  return rc::gen::elementOf(p.valid);
}

// The parameters line up by position with the generators in configurationWith(), so the two must
// change together. With no inputs the loop body never runs, and front() is not reached on an empty
// list.
Configuration assembled(bool sharedRate, std::vector<Port> inputs, std::vector<Port> outputs,
                        std::vector<DialogValue> params, Settings s) {
  // Half the models drive every input at one rate: input 0's.
  if (sharedRate)
    for (Port& p : inputs) p.ts(inputs.front().sampleTime, inputs.front().offsetTime);
  Configuration c;
  c.inputs = std::move(inputs);
  c.outputs = std::move(outputs);
  c.params = std::move(params);
  c.settings = std::move(s);
  return c;
}

// A configuration valid in every attribute but `outside`.
rc::Gen<Configuration> configurationWith(const BlockSpace& space, std::optional<Outside> outside) {
  // The rate is drawn before anything else because every port of one configuration is built at it.
  // The outer lambda holds copies of the space and the choice, since the generator outlives this
  // call.
  return rc::gen::mapcat(rc::gen::elementOf(space.rates), [space, outside](double rate) {
    return rc::gen::apply(
        assembled, rc::gen::element(true, false),
        each<Port>(space.inputs.size(),
                   [&](std::size_t i) { return portOf(space, true, i, outside, rate); }),
        each<Port>(space.outputs.size(),
                   [&](std::size_t i) { return portOf(space, false, i, outside, rate); }),
        each<DialogValue>(space.params.size(),
                          [&](std::size_t i) { return valueOf(space, i, outside); }),
        settings(space.settings));
  });
}

// The configurations of a validated space.
rc::Gen<Configuration> configurationOf(const BlockSpace& space, double validShare) {
  const std::vector<Outside> choices = outsideChoices(space);
  // The share is rounded to thousandths to serve as an integer weight: 0.75 becomes 750 against
  // 250, while 0.0004 becomes 0 and gives no all-valid branch.
  const auto valid = static_cast<std::size_t>(std::lround(validShare * 1000));
  // Leaving here when there are no choices keeps elementOf(choices) below from drawing on an empty
  // list; such a space gives valid configurations whatever the share. Together with the test for 0
  // further down, it also means neither weight is ever zero.
  if (choices.empty() || valid >= 1000) return configurationWith(space, std::nullopt);
  rc::Gen<Configuration> invalid =
      rc::gen::mapcat(rc::gen::elementOf(choices),
                      [space](const Outside& o) { return configurationWith(space, o); });
  if (valid == 0) return invalid;
  return rc::gen::weightedOneOf<Configuration>(
      {{valid, configurationWith(space, std::nullopt)}, {1000 - valid, std::move(invalid)}});
}

}  // namespace

rc::Gen<Configuration> configuration(const BlockSpace& space, double validShare) {
  // kAnyHostType expanded, in the valid lists too, as the check's entry expands it.
  const BlockSpace s = conformance_detail::withHostTypes(space);
  conformance_detail::validateSpace(s);
  // Written as a negated range test so that NaN is refused too: every comparison with it is false.
  // The conversion to an unsigned weight in configurationOf() needs this range.
  if (!(validShare >= 0 && validShare <= 1))
    throw ConformanceError("conformance check: a valid share outside 0..1");
  return configurationOf(s, validShare);
}

rc::Gen<Configuration> configuration(const BlockSpace& space) {
  return configuration(space, ConformanceOptions{}.validShare);
}

}  // namespace gen

namespace conformance_detail {
namespace {

Generate generatorOf(rc::Gen<Configuration> generator) {
  return [generator = std::move(generator)](std::uint64_t seed) {
    try {
      // The result depends on the seed alone, as the size is constant, which is what lets a
      // reported seed give its configuration again. Only the value is taken, and RapidCheck's own
      // shrinks are left unused.
      return generator(rc::Random(seed), rc::kNominalSize).value();
    } catch (const rc::GenerationFailure& e) {
      // Generation failures become the kit's own error type, so callers that know nothing of
      // RapidCheck can handle them; other exceptions pass through unchanged.
      throw ConformanceError(std::string("conformance check: the generator cannot produce a "
                                         "configuration: ") +
                             e.what());
    }
  };
}

}  // namespace

// Goes straight to configurationOf(), without the expansion and checks of gen::configuration(), so
// the space and the share must already have been through them.
Generate spaceGenerator(const BlockSpace& space, const ConformanceOptions& options) {
  return generatorOf(gen::configurationOf(space, options.validShare));
}

}  // namespace conformance_detail

// explore_none.cpp defines this function and spaceGenerator() as well, so a build takes one of the
// two files, not both.
bool conformanceExplores() { return true; }

ConformanceReport checkConformance(const BlockSpace& space, const rc::Gen<Configuration>& generator,
                                   const ConformanceMethods& methods,
                                   const ConformanceOptions& options) {
  // Preparation comes first, so a bad space, method or option is reported before anything is
  // generated. The author's generator is then wrapped as it is: its configurations are not
  // filtered against the space's lists here.
  const BlockSpace s = conformance_detail::preparedSpace(space, methods, options);
  return conformance_detail::runCheck(s, methods, options,
                                      conformance_detail::generatorOf(generator));
}
}  // namespace kelvo::host
