#include "conformance_space.h"

#include <vector>

namespace scaled_fir::session {

kelvo::host::BlockSpace conformanceSpace(int fixedPointType) {
  using kelvo::host::DialogValue;
  using kelvo::host::PortSpace;
  using kelvo::host::Shape;
  kelvo::host::BlockSpace space;
  space.className = kClassName;
  space.path = "model/Scaled FIR";
  // The signal: the types the block supports and some it does not; every shape and setting.
  PortSpace signal;
  signal.dataTypes = {BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_SINGLE, BUILTIN_DTYPE_INT8,
                      BUILTIN_DTYPE_INT16,  BUILTIN_DTYPE_INT32,  BUILTIN_DTYPE_UINT8,
                      BUILTIN_DTYPE_BOOLEAN};
  if (fixedPointType != -1) signal.dataTypes.push_back(fixedPointType);
  // The trigger: any type; mostly a real scalar, as models give it, but every shape and
  // complexity too.
  PortSpace trigger;
  trigger.shapes = {Shape::Scalar, Shape::Scalar, Shape::Scalar,
                    Shape::Column, Shape::ThreeD, Shape::Dynamic};
  trigger.complexities = {sysobj::SIGNAL_REAL, sysobj::SIGNAL_REAL, sysobj::SIGNAL_COMPLEX};
  for (PortSpace* p : {&signal, &trigger})  // mostly the model's rate, but every kind of rate
    p->timings.insert(p->timings.begin(), 3, kelvo::host::Timing::Discrete);
  // What the block accepts: a floating-point, signed integer or signed fixed-point vector or
  // matrix at a discrete rate, and a real scalar trigger at the signal's rate.
  signal.valid.dataTypes = {BUILTIN_DTYPE_DOUBLE, BUILTIN_DTYPE_SINGLE, BUILTIN_DTYPE_INT8,
                            BUILTIN_DTYPE_INT16, BUILTIN_DTYPE_INT32};
  if (fixedPointType != -1) signal.valid.dataTypes.push_back(fixedPointType);
  signal.valid.shapes = {Shape::Column, Shape::Scalar, Shape::Row, Shape::Matrix, Shape::OneD};
  signal.valid.timings = {kelvo::host::Timing::Discrete};
  trigger.valid.shapes = {Shape::Scalar};
  trigger.valid.complexities = {sysobj::SIGNAL_REAL};
  trigger.valid.timings = {kelvo::host::Timing::Discrete};
  space.inputs = {signal, trigger};
  // The output: mostly left to the block, but a model may decide its size, complexity or frame
  // setting downstream.
  PortSpace output = PortSpace::open();
  output.shapes = {Shape::Dynamic, Shape::Dynamic, Shape::Dynamic, Shape::Column, Shape::Matrix};
  output.complexities = {sysobj::SIGNAL_COMPLEXITY_INHERITED, sysobj::SIGNAL_COMPLEXITY_INHERITED,
                         sysobj::SIGNAL_REAL, sysobj::SIGNAL_COMPLEX};
  output.frames = {sysobj::SIGNAL_FRAMES_INHERITED, sysobj::SIGNAL_FRAMES_INHERITED,
                   sysobj::SIGNAL_SAMPLE_BASED, sysobj::SIGNAL_FRAME_BASED};
  output.valid.shapes = {Shape::Dynamic};
  output.valid.complexities = {sysobj::SIGNAL_COMPLEXITY_INHERITED};
  space.outputs = {output};
  // Valid values of each dialog parameter; the kit mixes in any value a user may type.
  space.params = {
      {{DialogValue::doubles({0.25, 0.5, 0.25}), DialogValue::number(1),
        DialogValue::doubles(std::vector<double>(32, 1.0 / 32))}},
      {{DialogValue::number(2), DialogValue::number(0.5)}},
      {{DialogValue::number(1), DialogValue::number(2), DialogValue::number(3)}},
      {{DialogValue::number(16), DialogValue::number(2), DialogValue::number(32)}},
  };
  // The user may tune the gain while the model runs (the tap count of the coefficients cannot
  // change then, so they are not tuned to other valid values).
  space.tunable = {kGain};
  space.ownCatalogs = {kMessageCatalog};
  // The valid block of the tests: double 4x2 frames and a boolean trigger every 10 ms.
  kelvo::host::Configuration valid;
  valid.inputs = {kelvo::host::Port{}
                      .type(BUILTIN_DTYPE_DOUBLE)
                      .shape({4, 2})
                      .frames(sysobj::SIGNAL_FRAME_BASED)
                      .ts(0.01),
                  kelvo::host::Port{}.type(BUILTIN_DTYPE_BOOLEAN).shape({1}).ts(0.01)};
  valid.outputs = {kelvo::host::Port{}
                       .dynamic()
                       .complex(sysobj::SIGNAL_COMPLEXITY_INHERITED)
                       .frames(sysobj::SIGNAL_FRAMES_INHERITED)};
  valid.params = {DialogValue::doubles({0.25, 0.5, 0.25}), DialogValue::number(2),
                  DialogValue::number(1), DialogValue::number(16)};
  space.table = {valid};
  space.rates = {0.01, 0.5};
  return space;
}

kelvo::host::ConformanceMethods conformanceMethods() {
  kelvo::host::ConformanceMethods methods(
      kelvo::host::setUpMethods(checkParameters, setup, setPortDataTypes, setPortDimensions,
                                setPortComplexity, setPortSampleTimes, createRuntimeParameters),
      kelvo::host::startWith<Runner>(  // the Runner runs a floating-point signal
          [](KelvoSimCommon::BlockAdaptor* S) {
            return KelvoSimCommon::isInputFloat(S, kSignalInput) != 0;
          }));
  methods.updateRuntimeParameters = updateRuntimeParameters;
  return methods;
}

}  // namespace scaled_fir::session
