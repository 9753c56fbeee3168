// The conformance check: each invariant catches the fault it is for, in a small block of the test's
// own; a failure is shrunk, replays from its seed and prints a snippet; bad spaces, methods and
// options are refused by name; what a leaking configuration left is given back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "conformance_toy.h"
#include "isolation.h"
#include "kelvo_host/conformance.h"
#include "kelvo_host/gtest.h"
#include "kelvo_sim_common/kelvo_sim_common.h"
#include "ut/utility.h"
#if KELVO_HOST_CONFORMANCE_EXPLORES
#include "kelvo_host/conformance_gen.h"
#endif

namespace {

using namespace conformance_toy;

// Each case starts from a correct toy block: `plant` replaces one of its methods with a faulty
// one, and `invariant` is the name the check must then report, so that failing for another reason
// does not count.
struct FaultCase {
  const char* fault;
  std::function<void(ConformanceMethods&)> plant;
  const char* invariant;
};

TEST(Conformance, EachInvariantCatchesItsFault) {
  // Many of these faults act only for one kind of input, such as a three-dimensional one, so the
  // check has to reach such a configuration before it can see them.
  const FaultCase cases[] = {
      {"a leak for a three-dimensional input",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           // The pointer is dropped, so the 8 bytes are still held when the configuration ends.
           if (threeD(s)) ksc::brMalloc(s, 8);
         };
       },
       "nothingOutstanding"},
      {"a second diagnostic after the first is caught",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           if (!frameBased(s)) return;
           // The first error is caught here and the method goes on to raise another, so one call
           // makes two diagnostics.
           try {
             ksc::dspError(s, dspshared::system::memoryAllocationFailed());
           } catch (const kelvo::host::HostDiagnosticError&) {
           }
           ksc::dspError(s, dspshared::system::memoryAllocationFailed());
         };
       },
       "oneDiagnostic"},
      {"a swallowed diagnostic beside a plain warning",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           if (!frameBased(s)) return;
           // The warning must not stand in for the swallowed error: that one is raised and caught
           // inside the method, so it never reaches the check as an exception.
           ksc::dspWarn(s, "a plain warning makes no diagnostic", nullptr);
           try {
             ksc::dspError(s, dspshared::system::memoryAllocationFailed());
           } catch (const kelvo::host::HostDiagnosticError&) {
           }
         };
       },
       "oneDiagnostic"},
      {"a key with no catalog text",
       [](auto& m) {
         // Planting replaces the toy's whole method, so this one still has to pass the input's
         // complexity on to the output.
         m.setPortComplexity = [](S* s) {
           if (sysobj::ssGetInputPortComplexSignal(s, 0) == 1)
             ksc::dspError(s, resource_core::BaseMsgID("toyblocks:toy", "noTextForThis"));
           sysobj::ssSetOutputPortComplexSignal(s, 0, sysobj::ssGetInputPortComplexSignal(s, 0));
         };
       },
       "oneDiagnostic"},
      {"a port past the block's for a three-dimensional input",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           // The toy has one input, port 0, so asking for port 1 is the fault even though the
           // result is unused.
           if (threeD(s)) sysobj::ssGetInputPortWidth(s, 1);
         };
       },
       "indexWithinBlock"},
      {"a dialog parameter past the block's",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           if (frameBased(s)) sysobj::ssGetSFcnParam(s, 1);
         };
       },
       "indexWithinBlock"},
      {"a width the host refuses",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           if (threeD(s)) sysobj::ssSetOutputPortWidth(s, 0, -5);
         };
       },
       "hostAcceptsArguments"},
      {"the output size left open for a frame-based input",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           // Here -1 leaves the width undecided, where the -5 above is refused outright, so the
           // fault is a size still open after set-up rather than a bad argument.
           if (frameBased(s)) sysobj::ssSetOutputPortWidth(s, 0, -1);
         };
       },
       "outputsSettled"},
      {"a result that depends on global state",
       [](auto& m) {
         m.setPortDimensions = [](S* s) {
           // The counter outlives the call, so every second run makes one host call more. The
           // width read is thrown away: the runs differ in nothing but the calls they make.
           static int calls = 0;
           if (++calls % 2 == 0) sysobj::ssGetInputPortWidth(s, 0);
         };
       },
       "deterministic"},
      {"an exception on a NaN dialog value",
       [](auto& m) {
         m.checkParameters = [](S* s) {
           if (std::isnan(dialogNumber(s))) throw std::out_of_range("vector::at");
         };
       },
       "noOtherException"},
      {"a refused allocation ignored",
       [](auto& m) {
         m.setPortDataTypes = [](S* s) {
           utFree(utMalloc(8));  // null or not, set-up goes on
           sysobj::ssSetOutputPortDataType(s, 0, sysobj::ssGetInputPortDataType(s, 0));
         };
       },
       "outOfMemoryHandled"},
      {"a non-standard exception, and a leak, for a refused allocation",
       [](auto& m) {
         m.setPortDataTypes = [](S* s) {
           void* p = utMalloc(8);
           // Two more things go wrong on this path, a leak and an exception that is not a
           // std::exception; both have to count as the mishandled refusal.
           if (p == nullptr) {
             ksc::brMalloc(s, 16);
             throw 42;
           }
           utFree(p);
           sysobj::ssSetOutputPortDataType(s, 0, sysobj::ssGetInputPortDataType(s, 0));
         };
       },
       "outOfMemoryHandled"},
      {"an output element never written",
       [](auto& m) { m.start = [](S* s) { return copying(s, true); }; },
       "everyOutputElementWritten"},
  };
  ConformanceOptions options;
  options.seed = "1";
  // With 1, no configuration is left out of the sweep of refused allocations, so the two refusal
  // faults are found whichever configuration comes first.
  options.sweepEvery = 1;
  {
    SCOPED_TRACE("the toy block as it is");
    // The control: with the same options the unspoiled block must pass, or the failures below
    // would prove nothing about the planted faults.
    ConformanceMethods clean = toyMethods();
    clean.start = [](S* s) { return copying(s, false); };
    const ConformanceReport r = kelvo::host::checkConformance(toySpace(), clean, options);
    EXPECT_TRUE(r.passed()) << r.describe();
  }
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    // Taken before the check, so that the last expectation of the round sees only what this case
    // left held.
    const kelvo::host::LedgerMark mark = kelvo::host::ledgerMark();
    ConformanceMethods m = toyMethods();
    c.plant(m);
    const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
    ASSERT_TRUE(r.failure) << r.describe();
    EXPECT_EQ(r.failure->invariant, c.invariant) << r.describe();
    EXPECT_NE(r.failure->snippet.find("subject.className = \"Toy\";"), std::string::npos);
    // The snippet is code to paste into a test: it has to name the class and call the overload for
    // a single configuration.
    EXPECT_NE(r.failure->snippet.find("kelvo::host::checkConformance(subject, configuration, "
                                      "methods)"),
              std::string::npos);
    EXPECT_NE(r.describe().find("broken invariant: " + std::string(c.invariant)),
              std::string::npos);
    // What the faulty configurations left was given back.
    EXPECT_TRUE(kelvo::host::heldSince(mark).empty());
  }
}

TEST(Conformance, FixedListFindsACornerAndShrinksIt) {
  // The corner configurations hold a NaN dialog value: found before any exploration, and shrunk
  // to the smallest input.
  ConformanceMethods m = toyMethods();
  m.checkParameters = [](S* s) {
    if (std::isnan(dialogNumber(s))) throw std::out_of_range("vector::at");
  };
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m);
  ASSERT_TRUE(r.failure) << r.describe();
  EXPECT_EQ(r.failure->origin.rfind("corner configuration ", 0), 0u) << r.failure->origin;
  EXPECT_EQ(r.failure->invariant, "noOtherException");
  EXPECT_FALSE(r.explored);
  EXPECT_TRUE(r.failure->seed.empty());  // the fixed list needs no seed to replay
  // Shrinking keeps a change only while the failure remains, so the NaN that causes it stays, and
  // the width, which does not matter to it, goes down to 1.
  EXPECT_TRUE(std::isnan(r.failure->configuration.params[0].real.at(0)));
  EXPECT_EQ(r.failure->configuration.inputs[0].width, 1) << r.describe();
  EXPECT_LT(r.failure->sizeShrunk, r.failure->sizeFound);
  EXPECT_GT(r.failure->shrinkSteps, 0);
}

#if KELVO_HOST_CONFORMANCE_EXPLORES
TEST(Conformance, ExplorationShrinksAndItsSeedReplaysTheConfiguration) {
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) {
    if (threeD(s)) ksc::brMalloc(s, 8);
  };
  ConformanceOptions options;
  options.corners = false;  // exploration alone
  options.seed = "7";
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(r.failure) << r.describe();
  EXPECT_TRUE(r.explored);
  EXPECT_EQ(r.failure->invariant, "nothingOutstanding");
  // Shrunk to the smallest three-dimensional input: 1 by 1 by 1.
  EXPECT_EQ(r.failure->configuration.inputs[0].dims, (std::vector<int>{1, 1, 1})) << r.describe();
  EXPECT_LE(r.failure->sizeShrunk, r.failure->sizeFound);
  EXPECT_NE(r.failure->detail.find("allocation of 8 bytes"), std::string::npos) << r.describe();
  // The reported seed replays the failing configuration first, from the option and from the
  // environment.
  options.seed = r.failure->seed;
  const ConformanceReport again = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(again.failure);
  // foundAfter counts from 1, so this says that the replayed configuration was the very first one
  // run.
  EXPECT_EQ(again.failure->foundAfter, 1);
  // The option is emptied first, so the seed can come only from the environment.
  options.seed.clear();
  setEnvironment("KELVO_CONFORMANCE_SEED", r.failure->seed);
  const ConformanceReport fromEnvironment = kelvo::host::checkConformance(toySpace(), m, options);
  // Emptied before the next ASSERT, which leaves the test when it fails: otherwise the seed would
  // stay in the process's environment for later tests.
  setEnvironment("KELVO_CONFORMANCE_SEED", "");
  ASSERT_TRUE(fromEnvironment.failure);
  EXPECT_EQ(fromEnvironment.failure->foundAfter, 1);
  EXPECT_EQ(fromEnvironment.seed, r.failure->seed);
}

TEST(Conformance, ASweepsFindingReplaysFromItsSeed) {
  // Which configurations are swept follows from each one's seed, not from how many passed before.
  ConformanceMethods m = toyMethods();
  m.setPortDataTypes = [](S* s) {
    // The memory is freed again, so nothing leaks; the fault shows only when the host refuses the
    // allocation during a sweep.
    if (threeD(s)) utFree(utMalloc(8));  // a refusal ignored
    sysobj::ssSetOutputPortDataType(s, 0, sysobj::ssGetInputPortDataType(s, 0));
  };
  ConformanceOptions options;
  options.corners = false;
  options.print = false;
  // With 3, only part of the configurations is swept. The replay runs the found one first, and it
  // has to be chosen for a sweep again, whatever its place in the first run was.
  options.sweepEvery = 3;
  options.seed = "21";
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(r.failure) << r.describe();
  EXPECT_EQ(r.failure->invariant, "outOfMemoryHandled");
  options.seed = r.failure->seed;
  const ConformanceReport again = kelvo::host::checkConformance(toySpace(), m, options);
  ASSERT_TRUE(again.failure) << again.describe();
  EXPECT_EQ(again.failure->invariant, "outOfMemoryHandled");
  EXPECT_EQ(again.failure->foundAfter, 1);
}

TEST(Conformance, AuthorsComposeTheKitsGenerators) {
  // Only three-dimensional inputs, and a dialog value of the author's: the leak is found at the
  // first configuration.
  BlockSpace space = toySpace();
  space.inputs[0].shapes = {kelvo::host::Shape::ThreeD};
  // apply draws from both generators and joins the results: the configuration comes from the
  // narrowed space, then its first dialog value is replaced by 3 or by one from the kit's own
  // generator.
  const rc::Gen<kelvo::host::Configuration> threeDOnly = rc::gen::apply(
      [](kelvo::host::Configuration c, DialogValue v) {
        c.params[0] = std::move(v);
        return c;
      },
      kelvo::host::gen::configuration(space),
      rc::gen::oneOf(rc::gen::just(DialogValue::number(3)), kelvo::host::gen::anyDialogValue()));
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) {
    if (threeD(s)) ksc::brMalloc(s, 8);
  };
  ConformanceOptions options;
  options.corners = false;
  options.seed = "3";
  // The space passed here is the toy's full one; only the generator is narrowed. Finding the leak
  // at the first configuration therefore shows that the generator given is the one used.
  const ConformanceReport r = kelvo::host::checkConformance(toySpace(), threeDOnly, m, options);
  ASSERT_TRUE(r.failure);
  EXPECT_EQ(r.failure->foundAfter, 1);
}

TEST(Conformance, AShareOfConfigurationsIsValidTheOthersOffInOneAttribute) {
  // The input accepts double and the parameter 2 or 3, of the nine types and any dialog value.
  BlockSpace space = toySpace();
  space.inputs[0].dataTypes.clear();
  space.inputs[0].valid.dataTypes = {BUILTIN_DTYPE_DOUBLE};
  space.params[0].valid.push_back(DialogValue::number(3));
  // Counts how many of the two watched attributes lie outside their valid lists: 0 for a valid
  // configuration, 1 for one off in the type or in the value, 2 for both. Dialog values are
  // compared through the text that code() gives.
  auto offIn = [](const kelvo::host::Configuration& c) {
    const bool type = c.inputs[0].dataType != BUILTIN_DTYPE_DOUBLE;
    const std::string v = c.params[0].code();
    const bool value = v != DialogValue::number(2).code() && v != DialogValue::number(3).code();
    return static_cast<int>(type) + static_cast<int>(value);
  };
  for (const double share : {1.0, 0.75, 0.0}) {
    SCOPED_TRACE(share);
    const rc::Gen<kelvo::host::Configuration> g = kelvo::host::gen::configuration(space, share);
    int valid = 0;
    // The fixed seeds 0 to 399 make the counts repeatable; value() takes the generated
    // configuration without its shrinks.
    for (std::uint64_t seed = 0; seed < 400; ++seed) {
      const int off = offIn(g(rc::Random(seed), rc::kNominalSize).value());
      EXPECT_LE(off, 1);  // never two attributes off at once
      valid += off == 0;
    }
    // "Any dialog value" may happen to be a valid one, so the shares are lower bounds.
    EXPECT_GE(valid, static_cast<int>(share * 400 * 0.9)) << valid;
    // The bound above asks for 270 of 400 at a share of 0.75, but only for 360 at 1.0, where not
    // one may be off.
    if (share == 1.0) {
      EXPECT_EQ(valid, 400);
    }
    // At 0.0 the lower bound is 0 and says nothing; a configuration is then valid only by chance,
    // which must stay under a quarter of the 400.
    if (share == 0.0) {
      EXPECT_LT(valid, 100);
    }
  }
}

TEST(Conformance, TheGeneratorOfASpaceTakesAnyHostTypeAsTheCheckDoes) {
  // kAnyHostType in a valid list too: the generator expands it as checkConformance does.
  BlockSpace space = toySpace();
  space.inputs[0].dataTypes = {kelvo::host::PortSpace::kAnyHostType};
  space.inputs[0].valid.dataTypes = {kelvo::host::PortSpace::kAnyHostType};
  // A share of 1.0 draws from the valid lists alone, so it is the marker in the valid list that
  // gets expanded here.
  const rc::Gen<kelvo::host::Configuration> g = kelvo::host::gen::configuration(space, 1.0);
  for (std::uint64_t seed = 0; seed < 50; ++seed)
    EXPECT_NE(g(rc::Random(seed), rc::kNominalSize).value().inputs[0].dataType,
              kelvo::host::PortSpace::kAnyHostType);
  ConformanceOptions options;
  options.print = false;
  EXPECT_TRUE(kelvo::host::checkConformance(space, g, toyMethods(), options).passed());
}
#endif

TEST(Conformance, AnyTypeTheHostHasReachesTheRegisteredOnes) {
  // registeredTypes lists what the whole host has, so types left by other tests must go first for
  // the count of 2 to hold. The list keeps the order of registration.
  kelvo::host::resetHost();
  const int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12));
  const int odd = kelvo::host::registerType(kelvo::host::fixpt(false, 8, 3).slope(1.25).bias(0.5));
  const std::vector<kelvo::host::RegisteredType> listed = kelvo::host::registeredTypes();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, sfix16);
  EXPECT_EQ(listed[0].type.prop.wordLength, 16u);
  EXPECT_EQ(listed[1].id, odd);
  EXPECT_EQ(listed[1].type.prop.fracSlope, 1.25);
  EXPECT_EQ(listed[1].type.prop.bias, 0.5);

  // A block that leaks for an input type with a bias: only the second registered type has one.
  BlockSpace space = toySpace();
  space.inputs[0].dataTypes = {PortSpace::kAnyHostType};
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) {
    const fxpDataTypeProp* p =
        sysobj::ssGetDataTypeProperties(s, sysobj::ssGetInputPortDataType(s, 0));
    // The lookup may answer null for a type without such properties, so that is tested before the
    // bias is read.
    if (p != nullptr && p->bias != 0.0) ksc::brMalloc(s, 8);
  };
  ConformanceOptions options;
  options.seed = "5";
  options.corners = !kelvo::host::conformanceExplores();  // where it can, the exploration finds it
  const ConformanceReport r = kelvo::host::checkConformance(space, m, options);
  ASSERT_TRUE(r.failure) << r.describe();
  EXPECT_EQ(r.failure->invariant, "nothingOutstanding");
  EXPECT_EQ(r.failure->configuration.inputs[0].dataType, odd);
  // The snippet registers the type again from the host's record of it.
  EXPECT_NE(r.failure->snippet.find("const int type" + std::to_string(odd) +
                                    " = kelvo::host::registerType("),
            std::string::npos)
      << r.failure->snippet;
  EXPECT_NE(r.failure->snippet.find(".word(8).frac(3).slope(1.25).bias(0.5));"), std::string::npos)
      << r.failure->snippet;

  // After resetHost the host has no registered type, and the types registered again as the
  // snippet does rebuild the failing configuration.
  kelvo::host::resetHost();
  EXPECT_TRUE(kelvo::host::registeredTypes().empty());
  // The stored configuration holds its type as a bare id, so the replay depends on the ids coming
  // out as before: both types are registered again, in the same order, though only the second one
  // leaks.
  kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12));
  kelvo::host::registerType(kelvo::host::fixpt(false, 8, 3).slope(1.25).bias(0.5));
  const ConformanceReport again =
      kelvo::host::checkConformance("Toy", r.failure->configuration, m, options);
  ASSERT_TRUE(again.failure);
  EXPECT_EQ(again.failure->invariant, "nothingOutstanding");
}

TEST(Conformance, RefusesWhatItCannotCheckByName) {
  // `spoil` breaks one thing in an otherwise sound space, method set or options, so the refusal
  // can have only that cause. `message` has to occur somewhere in the error's text.
  struct BadInput {
    const char* what;
    std::function<void(BlockSpace&, ConformanceMethods&, ConformanceOptions&)> spoil;
    const char* message;
  };
  // Numbers in the messages come from the spoiled input: an empty Configuration has 0 inputs, and
  // dimensions of 2 by 2 make 4 elements against the single value held.
  const BadInput cases[] = {
      {"no ports", [](auto& s, auto&, auto&) { s.inputs.clear(), s.outputs.clear(); }, "no ports"},
      {"no output", [](auto& s, auto&, auto&) { s.outputs.clear(); }, "no output port"},
      {"no class", [](auto& s, auto&, auto&) { s.className.clear(); }, "names no block class"},
      {"an empty list", [](auto& s, auto&, auto&) { s.inputs[0].shapes.clear(); },
       "input port 0 has no shapes"},
      {"nothing to generate",
       [](auto& s, auto&, auto&) { s.params[0].valid.clear(), s.params[0].anyValue = false; },
       "dialog parameter 0 has nothing to generate"},
      {"no rate", [](auto& s, auto&, auto&) { s.rates = {0.0}; }, "rate 0 is not a discrete rate"},
      {"a table entry of another shape",
       [](auto& s, auto&, auto&) { s.table.push_back(kelvo::host::Configuration{}); },
       "table entry 0 has 0 inputs"},
      {"a budget of 0", [](auto&, auto&, auto& o) { o.configurations = 0; },
       "a budget of 0 configurations"},
      {"no time", [](auto&, auto&, auto& o) { o.seconds = 0; }, "a time budget of 0 seconds"},
      {"a seed that is not a number", [](auto&, auto&, auto& o) { o.seed = "12ab"; },
       "the seed \"12ab\" (ConformanceOptions::seed) is not a number"},
      {"no method", [](auto&, auto& m, auto&) { m = ConformanceMethods{}; },
       "every method is empty"},
      {"a share above 1", [](auto&, auto&, auto& o) { o.validShare = 1.5; },
       "a valid share of 1.5 is not from 0 to 1"},
      {"a time limit of 0", [](auto&, auto&, auto& o) { o.timeLimit = 0; },
       "a time limit of 0 seconds"},
      {"a valid type outside the whole list",
       [](auto& s, auto&, auto&) { s.inputs[0].valid.dataTypes = {BUILTIN_DTYPE_INT8}; },
       "input port 0 has a valid data type that is not among its candidates"},
      {"a valid value whose dimensions do not match its values",
       [](auto& s, auto&, auto&) {
         s.params[0].valid[0].dims = {2, 2};
       },
       "dialog parameter 0's valid value 0 has dimensions of 4 elements but 1 values"},
      {"a table entry's malformed dialog value",
       [](auto& s, auto&, auto&) {
         // Starts from a corner configuration so that the entry has the right numbers of ports and
         // parameters; only the 2 imaginary parts against 1 real value are wrong.
         kelvo::host::Configuration c = kelvo::host::cornerConfigurations(s).front();
         c.params[0].imag = {1, 2};
         s.table.push_back(c);
       },
       "table entry 0's dialog parameter 0 has 1 values but 2 imaginary parts"},
      {"a class name holding a NUL",
       [](auto& s, auto&, auto&) { s.className = std::string("To\0y", 4); },
       "the block class name holds a NUL character"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    BlockSpace space = toySpace();
    ConformanceMethods methods = toyMethods();
    ConformanceOptions options;
    c.spoil(space, methods, options);
    try {
      kelvo::host::checkConformance(space, methods, options);
      ADD_FAILURE() << "the check ran";
    } catch (const kelvo::host::ConformanceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(Conformance, WarningsAreNoFalseAlarm) {
  // Plain-text and catalog warnings in every configuration, with the warnings kept and with every
  // one dropped by the capacity: a correct block still passes.
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) {
    ksc::dspWarn(s, "a plain warning", "toy:plain");
    ksc::dspWarning(dspshared::system::memoryAllocationFailed());
  };
  ConformanceOptions options;
  options.seed = "2";
  options.print = false;
  for (const std::size_t capacity : {kelvo::host::kDefaultWarningCapacity, std::size_t{0}}) {
    SCOPED_TRACE(capacity);
    // The capacity is a setting of the host, not of the check, so it is put back after the loop.
    // The EXPECT below does not leave the test when it fails, so that line is still reached.
    kelvo::host::setWarningCapacity(capacity);
    const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
    EXPECT_TRUE(r.passed()) << r.describe();
  }
  kelvo::host::setWarningCapacity(kelvo::host::kDefaultWarningCapacity);
}

TEST(Conformance, StrictLevelFindsAPortLeftOpen) {
  // The toy block leaves an inherited input frame setting open: sound by default, a finding at the
  // strict level (a host would refuse the model later).
  ConformanceOptions options;
  options.seed = "4";
  options.print = false;
  const ConformanceReport lenient =
      kelvo::host::checkConformance(toySpace(), toyMethods(), options);
  EXPECT_TRUE(lenient.passed()) << lenient.describe();
  // The seed and the methods are those of the lenient run, so the strict setting is the sole
  // difference between the two outcomes.
  options.strict = true;
  const ConformanceReport strict = kelvo::host::checkConformance(toySpace(), toyMethods(), options);
  ASSERT_TRUE(strict.failure) << strict.describe();
  EXPECT_EQ(strict.failure->invariant, "everyPortDecided");
  EXPECT_NE(strict.failure->detail.find("input 0's"), std::string::npos) << strict.describe();
  // The snippet must carry the setting: without it the pasted check would run at the default level
  // and pass.
  EXPECT_NE(strict.failure->snippet.find("options.strict = true;"), std::string::npos);
}

TEST(Conformance, ACheckWhoseConfigurationsNeverPassSetUpFails) {
  ConformanceMethods m = toyMethods();
  // Set-up turns each configuration down without raising an error, so no invariant is broken and
  // yet no configuration gets as far as running.
  m.setup = [](S*) { return false; };
  ConformanceOptions options;
  options.seed = "6";
  options.print = false;
  BlockSpace space = toySpace();
  const ConformanceReport r = kelvo::host::checkConformance(space, m, options);
  // passed() asks for more than the absence of a failure: it is false here because no
  // configuration got through set-up.
  EXPECT_FALSE(r.failure) << r.describe();
  EXPECT_EQ(r.passedSetUp, 0);
  EXPECT_FALSE(r.passed());
  EXPECT_NE(r.describe().find("no configuration passed set-up"), std::string::npos) << r.describe();
  // The space now says that it has no valid configuration, and the same outcome counts as a pass.
  space.noValidConfiguration = true;
  EXPECT_TRUE(kelvo::host::checkConformance(space, m, options).passed());
}

TEST(Conformance, ShrinkingMovesEveryIrrelevantAttributeToItsFirstCandidate) {
  // A leak for a 16-bit input and nothing else: whatever configuration finds it, the shrunk one
  // keeps the type and has every other attribute at its first candidate.
  BlockSpace space = toySpace();
  space.inputs[0].dataTypes.clear();  // the nine built-in types
  ConformanceMethods m = toyMethods();
  m.setPortDimensions = [](S* s) {
    if (sysobj::ssGetInputPortDataType(s, 0) == BUILTIN_DTYPE_INT16) ksc::brMalloc(s, 8);
  };
  ConformanceOptions options;
  options.print = false;
  // Where the build explores, the corners are off so that the seeds decide where shrinking starts;
  // otherwise the corners have to find the leak.
  options.corners = !kelvo::host::conformanceExplores();
  for (const char* seed : {"11", "12", "13"}) {
    SCOPED_TRACE(seed);
    options.seed = seed;
    const ConformanceReport r = kelvo::host::checkConformance(space, m, options);
    ASSERT_TRUE(r.failure) << r.describe();
    const kelvo::host::Port& in = r.failure->configuration.inputs[0];
    EXPECT_EQ(in.dataType, BUILTIN_DTYPE_INT16);
    EXPECT_EQ(in.dims, (std::vector<int>{1, 1})) << r.describe();
    EXPECT_EQ(in.frame, sysobj::SIGNAL_SAMPLE_BASED) << r.describe();
    EXPECT_EQ(in.complexity, sysobj::SIGNAL_REAL) << r.describe();
    EXPECT_EQ(in.sampleTime, 0.01) << r.describe();
    EXPECT_EQ(r.failure->configuration.params[0].code(), DialogValue::number(2).code());
    EXPECT_EQ(r.failure->configuration.settings.simMode, sysobj::SS_SIMMODE_NORMAL);
    EXPECT_EQ(r.failure->configuration.settings.dataTypeOverride, 0);
    EXPECT_EQ(r.failure->sizeShrunk, 1u) << r.describe();  // the type alone is off its first
    EXPECT_EQ(r.failure->shrinkChanges.size(), static_cast<std::size_t>(r.failure->shrinkSteps));
  }
}

TEST(Conformance, ShrinkingMovesPortsThatMustShareARateTogether) {
  // Two inputs that must share a rate and a leak for a 16-bit input 0, found at the second of the
  // model's rates: no single port can move to the first rate alone, the model's rate moves both.
  kelvo::host::addCatalogTexts({{"toyblocks:toy", "ratesDiffer", "The inputs' rates differ."}});
  BlockSpace space = toySpace();
  space.inputs[0].dataTypes = {BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_INT16};
  space.inputs.push_back(space.inputs[0]);
  // The first rate is the one shrinking aims for, and the second is where the failure is found.
  space.rates = {0.01, 0.5};
  ConformanceMethods m = toyMethods();
  m.setPortSampleTimes = [](S* s) {
    // The error leaves the method before the leak, so a configuration with unequal rates does not
    // show the leak and shrinking cannot accept it as the same failure.
    if (sysobj::ssGetInputPortSampleTime(s, 0) != sysobj::ssGetInputPortSampleTime(s, 1))
      ksc::dspError(s, resource_core::BaseMsgID("toyblocks:toy", "ratesDiffer"));
    if (sysobj::ssGetInputPortDataType(s, 0) == BUILTIN_DTYPE_INT16) ksc::brMalloc(s, 8);
  };
  kelvo::host::Configuration found;
  for (int i = 0; i < 2; ++i)
    found.inputs.push_back(kelvo::host::Port{}.type(BUILTIN_DTYPE_INT16).shape({1, 1}).ts(0.5));
  found.outputs = {kelvo::host::Port{}.dynamic()};
  found.params = {DialogValue::number(2)};
  // The table entry is the one configuration searched: the corners are off below and the budget is
  // 1.
  space.table = {found};
  ConformanceOptions options;
  options.print = false;
  options.corners = false;
  options.configurations = 1;
  const ConformanceReport r = kelvo::host::checkConformance(space, m, options);
  ASSERT_TRUE(r.failure) << r.describe();
  EXPECT_EQ(r.failure->invariant, "nothingOutstanding") << r.describe();
  ASSERT_EQ(r.failure->configuration.inputs.size(), 2u);
  EXPECT_EQ(r.failure->configuration.inputs[0].dataType, BUILTIN_DTYPE_INT16) << r.describe();
  // Input 1's type has no part in the leak, so it goes back to its first candidate, while input 0
  // must stay 16-bit.
  EXPECT_EQ(r.failure->configuration.inputs[1].dataType, BUILTIN_DTYPE_DOUBLE) << r.describe();
  for (const kelvo::host::Port& in : r.failure->configuration.inputs)
    EXPECT_EQ(in.sampleTime, 0.01) << r.describe();
  ASSERT_FALSE(r.failure->shrinkChanges.empty()) << r.describe();
  // The rate changes in one recorded step for the model, from 0.5 to 0.01, rather than in one step
  // per port.
  EXPECT_EQ(r.failure->shrinkChanges.front(), "model rate: 0.5 -> 0.01") << r.describe();
}

TEST(Conformance, ACrashOrAHangIsAFindingShrunkLikeAnyOther) {
  // Without separate processes the abort would end the test program and the endless loop would
  // never return, so the test is skipped there.
  if (!kelvo::host::conformance_detail::isolatesInProcesses({}))
    GTEST_SKIP() << "this build or process runs the checks in the test's own process";
  ConformanceOptions options;
  options.print = false;
  options.seed = "8";
  // Kept short because each configuration that hangs, shrink candidates included, uses up the
  // whole limit.
  options.timeLimit = 0.5;
  const struct {
    const char* fault;
    void (*plant)(S*);
    const char* invariant;
  } cases[] = {
      {"an abort for a three-dimensional input",
       [](S* s) {
         if (threeD(s)) std::abort();
       },
       "noCrash"},
      {"an endless loop for a three-dimensional input",
       [](S* s) {
         // The volatile read is a side effect in each round, so the compiler may not assume that
         // the loop ends or remove it. For other inputs the condition is false and the method
         // returns at once.
         for (volatile bool forever = threeD(s); forever;) {
         }
       },
       "withinTimeLimit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    ConformanceMethods m = toyMethods();
    m.setPortDimensions = c.plant;
    const ConformanceReport r = kelvo::host::checkConformance(toySpace(), m, options);
    ASSERT_TRUE(r.failure) << r.describe();
    EXPECT_EQ(r.failure->invariant, c.invariant) << r.describe();
    EXPECT_NE(r.failure->detail.find("setPortDimensions"), std::string::npos) << r.describe();
    // To get down to 1 by 1 by 1 the check has to outlive the crash or hang of each failing
    // candidate on the way.
    EXPECT_EQ(r.failure->configuration.inputs[0].dims, (std::vector<int>{1, 1, 1})) << r.describe();
  }
}

}  // namespace
