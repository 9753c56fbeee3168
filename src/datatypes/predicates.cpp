// Data type predicates on built-in identifiers, block-wide queries, bulk assignment, sizes and
// attribute comparisons.

#include "kelvo_sim_common/datatypes.h"
#include "kelvo_sim_common/diagnostics.h"
#include "kelvo_sim_common/fixpt.h"
#include "kelvo_sim_common/ports.h"
#include "ports/port_side.h"

namespace KelvoSimCommon {

namespace {

// The data type queries of one port side, beside the shared port queries.
struct TypeSide {
  // Held by reference, so the PortSide has to outlive the TypeSide that refers to it.
  const detail::PortSide& ports;
  int (*count)(BlockAdaptor*);
  int (*set)(BlockAdaptor*, int, int);
  // A nonzero answer doubles the element size in elementSize().
  unsigned char (*complex)(BlockAdaptor*, int);
};

const TypeSide kInputs{detail::kInputSide, &sysobj::ssGetNumInputPorts,
                       &sysobj::ssSetInputPortDataType, &isInputComplex};
const TypeSide kOutputs{detail::kOutputSide, &sysobj::ssGetNumOutputPorts,
                        &sysobj::ssSetOutputPortDataType, &isOutputComplex};
// The order matters to anyPort(), which stops at its first hit: outputs are asked only when no
// input satisfies the test.
const TypeSide* const kBothSides[] = {&kInputs, &kOutputs};

bool isFloat(int id) { return id == 0 || id == 1; }
// Even identifiers from 2 to 7 are signed and odd ones unsigned. Boolean (8) is not an integer
// here.
bool isInteger(int id) { return id >= 2 && id <= 7; }
bool isSignedInteger(int id) { return id == 2 || id == 4 || id == 6; }
bool isUnsignedInteger(int id) { return id == 3 || id == 5 || id == 7; }

// True when some port, inputs first, satisfies `hit`.
template <class Hit>
bool anyPort(BlockAdaptor* S, Hit hit) {
  for (const TypeSide* side : kBothSides) {
    for (int port = 0; port < side->count(S); ++port) {
      if (hit(side->ports.dataType(S, port))) return true;
    }
  }
  // A block without ports ends here. The "all" queries negate this result and so answer 1 for such
  // a block, while anyInputOrOutputDtypesFloat() answers 0.
  return false;
}

// Overwrites the type of each port on the side, whether or not it was already set; checkAndSet()
// is the variant that respects existing types.
void assignAll(const TypeSide& side, BlockAdaptor* S, int id) {
  for (int port = 0; port < side.count(S); ++port) side.set(S, port, id);
}

// Gives `id` to ports that are still dynamically typed (-1) and raises an error at the first port
// with another type. With id 1 and port types -1, 1, 0, port 0 becomes 1, port 1 stays and port 2
// raises the error. Port 0 is not set back.
void checkAndSet(const TypeSide& side, BlockAdaptor* S, int id) {
  for (int port = 0; port < side.count(S); ++port) {
    const int current = side.ports.dataType(S, port);
    if (current == -1)
      side.set(S, port, id);
    else if (current != id)
      dspError(S, dspshared::system::inputOutputTypesDiffer());
  }
}

// Size of one element, with real and imaginary parts counted together: a 4-byte type gives 4 for a
// real port and 8 for a complex one.
int elementSize(const TypeSide& side, BlockAdaptor* S, int port) {
  const int size = sysobj::ssGetDataTypeSize(S, side.ports.dataType(S, port));
  return size * (side.complex(S, port) ? 2 : 1);
}

// A complex port of width 10 with a 4-byte type gives 4 * 2 * 10 = 80. The product is an int, so
// it has to fit one.
int bufferSize(const TypeSide& side, BlockAdaptor* S, int port) {
  return elementSize(side, S, port) * side.ports.width(S, port);
}

// Compares word length, fraction length and signedness instead of identifiers, so two different
// identifiers with equal attributes count as the same type.
bool sameAttributes(BlockAdaptor* S, int a, int b) {
  if (dspGetDataTypeWordLength(S, a) != dspGetDataTypeWordLength(S, b)) return false;
  if (dspGetDataTypeFracLength(S, a) != dspGetDataTypeFracLength(S, b)) return false;
  return isDataTypeSigned(S, a) == isDataTypeSigned(S, b);
}

}  // namespace

// Each rule is one expression over the port's identifier `id`; the macro defines both forms.
#define KSC_TYPE_PREDICATE(Name, expr)                       \
  unsigned char isInput##Name(BlockAdaptor* S, int port) {   \
    const int id = sysobj::ssGetInputPortDataType(S, port);  \
    return (expr) ? 1 : 0;                                   \
  }                                                          \
  unsigned char isOutput##Name(BlockAdaptor* S, int port) {  \
    const int id = sysobj::ssGetOutputPortDataType(S, port); \
    return (expr) ? 1 : 0;                                   \
  }

// The tests go by identifier alone. An identifier above 8 satisfies none of these predicates, and
// -1 satisfies only DynamicallyTyped.
KSC_TYPE_PREDICATE(Double, id == 0)
KSC_TYPE_PREDICATE(Single, id == 1)
KSC_TYPE_PREDICATE(Int8, id == 2)
KSC_TYPE_PREDICATE(Uint8, id == 3)
KSC_TYPE_PREDICATE(Int16, id == 4)
KSC_TYPE_PREDICATE(Uint16, id == 5)
KSC_TYPE_PREDICATE(Int32, id == 6)
KSC_TYPE_PREDICATE(Uint32, id == 7)
KSC_TYPE_PREDICATE(Boolean, id == 8)
KSC_TYPE_PREDICATE(DynamicallyTyped, id == -1)
KSC_TYPE_PREDICATE(Float, isFloat(id))
KSC_TYPE_PREDICATE(Integer, isInteger(id))
KSC_TYPE_PREDICATE(SignedInteger, isSignedInteger(id))
KSC_TYPE_PREDICATE(UnsignedInteger, isUnsignedInteger(id))
KSC_TYPE_PREDICATE(FloatOrSignedInteger, isFloat(id) || isSignedInteger(id))

#undef KSC_TYPE_PREDICATE

unsigned char allInputAndOutputDtypesFloat(BlockAdaptor* S) {
  // Looks for a counterexample. A port still at -1 is not a float, so it makes the answer 0.
  return anyPort(S, [](int id) { return !isFloat(id); }) ? 0 : 1;
}

unsigned char anyInputOrOutputDtypesFloat(BlockAdaptor* S) { return anyPort(S, isFloat) ? 1 : 0; }

// Compares identifiers, not attributes, so ports that are all still at -1 count as the same.
unsigned char allInputAndOutputDtypesSame(BlockAdaptor* S) {
  // The reference port is read afresh at every comparison. Without inputs there is no input port 0
  // to ask about, so the outputs are compared with output port 0.
  const bool hasInputs = sysobj::ssGetNumInputPorts(S) > 0;
  if (!hasInputs && sysobj::ssGetNumOutputPorts(S) == 0) return 1;
  const TypeSide& reference = hasInputs ? kInputs : kOutputs;
  // Port 0 is also compared with itself, which never hits. With inputs 1, 1 and output 0 the hit
  // comes at the output, and the answer is 0.
  return anyPort(S, [&](int id) { return id != reference.ports.dataType(S, 0); }) ? 0 : 1;
}

// Stricter than inportAndOutportHaveSameDataType(): the identifiers themselves must match, not
// just the attributes behind them.
unsigned char inputAndOutputDtypesSame(BlockAdaptor* S, int inputPort, int outputPort) {
  return sysobj::ssGetInputPortDataType(S, inputPort) ==
                 sysobj::ssGetOutputPortDataType(S, outputPort)
             ? 1
             : 0;
}

void assignAllInputPortDataTypes(BlockAdaptor* S, int id) { assignAll(kInputs, S, id); }
void assignAllOutputPortDataTypes(BlockAdaptor* S, int id) { assignAll(kOutputs, S, id); }
void assignAllIoPortDataTypes(BlockAdaptor* S, int id) {
  assignAll(kInputs, S, id);
  assignAll(kOutputs, S, id);
}

// The result is 1 whenever the call returns; a refused identifier or a mismatched port is reported
// through dspError() instead.
unsigned char checkAndSetAllPortsToDblOrSngl(BlockAdaptor* S, int id) {
  // Read as unsigned, so every negative identifier is refused here too.
  if (static_cast<unsigned int>(id) > 1u) dspError(S, dspshared::system::dataTypesNotSingleDbl());
  // Inputs go first, so a mismatch on an output is found only after the dynamically typed inputs
  // have received `id`.
  checkAndSet(kInputs, S, id);
  checkAndSet(kOutputs, S, id);
  return 1;
}

int getInputPortElementSize(BlockAdaptor* S, int port) { return elementSize(kInputs, S, port); }
int getOutputPortElementSize(BlockAdaptor* S, int port) { return elementSize(kOutputs, S, port); }
int getInputPortBufferSize(BlockAdaptor* S, int port) { return bufferSize(kInputs, S, port); }
int getOutputPortBufferSize(BlockAdaptor* S, int port) { return bufferSize(kOutputs, S, port); }

// Resolves both ports to identifiers first, because sameAttributes() works on identifiers and does
// not know which side they came from.
unsigned char inportAndOutportHaveSameDataType(BlockAdaptor* S, int inputPort, int outputPort) {
  return sameAttributes(S, sysobj::ssGetInputPortDataType(S, inputPort),
                        sysobj::ssGetOutputPortDataType(S, outputPort))
             ? 1
             : 0;
}

unsigned char inportsHaveSameDataType(BlockAdaptor* S, int inputPort1, int inputPort2) {
  return sameAttributes(S, sysobj::ssGetInputPortDataType(S, inputPort1),
                        sysobj::ssGetInputPortDataType(S, inputPort2))
             ? 1
             : 0;
}

unsigned char outportsHaveSameDataType(BlockAdaptor* S, int outputPort1, int outputPort2) {
  return sameAttributes(S, sysobj::ssGetOutputPortDataType(S, outputPort1),
                        sysobj::ssGetOutputPortDataType(S, outputPort2))
             ? 1
             : 0;
}

}  // namespace KelvoSimCommon
