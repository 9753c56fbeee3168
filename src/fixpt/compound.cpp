// Compound fixed-point predicates and the port forms of every predicate and getter.

#include "fixpt_internal.h"
#include "sysobj/adaptor.h"

namespace KelvoSimCommon {

namespace {

// What a compound predicate asks beyond fixed point.
enum Need : unsigned {
  // Each flag is its own bit, so a caller can join several with |: kZeroBias | kUnitSlope |
  // kSigned is 1 | 2 | 4 = 7. Fixed point has no flag because fixptWith tests it whatever the
  // flags are.
  kZeroBias = 1u << 0,
  kUnitSlope = 1u << 1,
  kSigned = 1u << 2,
  kUnsigned = 1u << 3,
};

// Fixed point first, then zero bias, unit slope and signedness; stops at the first that fails.
bool fixptWith(BlockAdaptor* S, int id, unsigned needs) {
  // This test guards the others: bias, slope and sign are asked only about an identifier already
  // known to be fixed point.
  if (!isDataTypeFixpt(S, id)) return false;
  if ((needs & kZeroBias) && !isDataTypeZeroBias(S, id)) return false;
  if ((needs & kUnitSlope) && !isDataTypeUnitSlope(S, id)) return false;
  if ((needs & kSigned) && !isDataTypeSigned(S, id)) return false;
  // Unsigned is taken as "fixed point but not signed", which holds only because the first test has
  // already passed. Setting kSigned and kUnsigned together would therefore match no type.
  if ((needs & kUnsigned) && isDataTypeSigned(S, id)) return false;
  return true;
}

// The caller passes either kSigned or kUnsigned as `sign`. n is compared with the whole word
// length, not the fraction length: a 16-bit type with 12 fraction bits matches n = 16, not n = 12.
// The word length is read only after the other tests pass.
bool nfracWith(BlockAdaptor* S, int id, unsigned sign, unsigned int n) {
  return fixptWith(S, id, kZeroBias | kUnitSlope | sign) && dspGetDataTypeWordLength(S, id) == n;
}

}  // namespace

// Generates one public predicate per use and turns the bool into the 1 or 0 of the interface.
// `needs` becomes a plain function argument, so an expression with | can be passed without
// parentheses.
#define KSC_COMPOUND(Name, needs)                           \
  unsigned char isDataType##Name(BlockAdaptor* S, int id) { \
    return fixptWith(S, id, needs) ? 1 : 0;                 \
  }

// Name and flags are matched by hand, and the compiler accepts a wrong pairing, so check both when
// adding a line. A name that states no sign carries no sign flag and accepts both.
KSC_COMPOUND(SignedFixpt, kSigned)
KSC_COMPOUND(UnsignedFixpt, kUnsigned)
KSC_COMPOUND(UnitSlopeFixpt, kUnitSlope)
KSC_COMPOUND(SignedUnitSlopeFixpt, kUnitSlope | kSigned)
KSC_COMPOUND(UnsignedUnitSlopeFixpt, kUnitSlope | kUnsigned)
KSC_COMPOUND(ZeroBiasFixpt, kZeroBias)
KSC_COMPOUND(SignedZeroBiasFixpt, kZeroBias | kSigned)
KSC_COMPOUND(UnsignedZeroBiasFixpt, kZeroBias | kUnsigned)
KSC_COMPOUND(UnitSlopeZeroBiasFixpt, kZeroBias | kUnitSlope)
KSC_COMPOUND(SignedUnitSlopeZeroBiasFixpt, kZeroBias | kUnitSlope | kSigned)
KSC_COMPOUND(UnsignedUnitSlopeZeroBiasFixpt, kZeroBias | kUnitSlope | kUnsigned)

#undef KSC_COMPOUND

unsigned char isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id, unsigned int n) {
  return nfracWith(S, id, kSigned, n) ? 1 : 0;
}

unsigned char isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int id,
                                                            unsigned int n) {
  // With n = 16, a signed 16-bit type fails on its sign, before its word length is looked at.
  return nfracWith(S, id, kUnsigned, n) ? 1 : 0;
}

// Port forms: the data type rule applied to the port's current identifier. The guarded forms
// answer false for a dynamically typed port without asking the host about identifier -1.
#define KSC_PORT_FORMS(Result, Name, Rule)                    \
  Result isInputPort##Name(BlockAdaptor* S, int port) {       \
    return Rule(S, sysobj::ssGetInputPortDataType(S, port));  \
  }                                                           \
  Result isOutputPort##Name(BlockAdaptor* S, int port) {      \
    return Rule(S, sysobj::ssGetOutputPortDataType(S, port)); \
  }

// Use this at KelvoSimCommon namespace scope only, since it opens an unnamed namespace for the
// typed wrapper. Name is pasted into isDataType##Name, so that predicate must be declared already.
#define KSC_TYPED_PORT_FORMS(Name)                     \
  namespace {                                          \
  unsigned char typed##Name(BlockAdaptor* S, int id) { \
    return id == -1 ? 0 : isDataType##Name(S, id);     \
  }                                                    \
  }                                                    \
  KSC_PORT_FORMS(unsigned char, Name, typed##Name)

// There is no guard here: a dynamically typed port passes -1 to the rule, and the rule decides the
// answer.
#define KSC_PLAIN_PORT_FORMS(Name) KSC_PORT_FORMS(unsigned char, Name, isDataType##Name)

// These lines also define isInputPortScaledDouble, which the port typing and registration code use
// to follow an input's type.
KSC_TYPED_PORT_FORMS(Fixpt)
KSC_TYPED_PORT_FORMS(ScaledDouble)
KSC_PLAIN_PORT_FORMS(Signed)
KSC_PLAIN_PORT_FORMS(Unsigned)
KSC_PLAIN_PORT_FORMS(UnitSlope)
KSC_PLAIN_PORT_FORMS(ZeroBias)
KSC_PLAIN_PORT_FORMS(SignedFixpt)
KSC_PLAIN_PORT_FORMS(UnsignedFixpt)
KSC_PLAIN_PORT_FORMS(UnitSlopeFixpt)
KSC_PLAIN_PORT_FORMS(SignedUnitSlopeFixpt)
KSC_PLAIN_PORT_FORMS(UnsignedUnitSlopeFixpt)
KSC_PLAIN_PORT_FORMS(ZeroBiasFixpt)
KSC_PLAIN_PORT_FORMS(SignedZeroBiasFixpt)
KSC_PLAIN_PORT_FORMS(UnsignedZeroBiasFixpt)
KSC_PLAIN_PORT_FORMS(UnitSlopeZeroBiasFixpt)
KSC_PLAIN_PORT_FORMS(SignedUnitSlopeZeroBiasFixpt)
KSC_PLAIN_PORT_FORMS(UnsignedUnitSlopeZeroBiasFixpt)

#undef KSC_PLAIN_PORT_FORMS
#undef KSC_TYPED_PORT_FORMS
#undef KSC_PORT_FORMS

unsigned char isInputPortFixptNotScaledDouble(BlockAdaptor* S, int port) {
  // The identifier is read once, so the guard and both tests below judge the same value.
  const int id = sysobj::ssGetInputPortDataType(S, port);
  if (id == -1) return 0;
  // The fixed-point test alone is not enough, because a scaled double that passes it must still be
  // turned away. && binds tighter than ?:, so the 1 or 0 stands for both tests together.
  return isDataTypeFixpt(S, id) && !isDataTypeScaledDouble(S, id) ? 1 : 0;
}

// Nfrac predicates and getters on a port: one line a direction.
namespace {
// Both helpers hand on the host's identifier unchanged, -1 included. The functions below add no
// check of their own, so the data type rule or getter they call settles the result for an untyped
// port.
int inType(BlockAdaptor* S, int port) { return sysobj::ssGetInputPortDataType(S, port); }
int outType(BlockAdaptor* S, int port) { return sysobj::ssGetOutputPortDataType(S, port); }
}  // namespace

unsigned char isInputNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port, unsigned int n) {
  return isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(S, inType(S, port), n);
}
unsigned char isInputNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                         unsigned int n) {
  return isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(S, inType(S, port), n);
}
unsigned char isOutputNfracSignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port, unsigned int n) {
  return isDataTypeNfracSignedUnitSlopeZeroBiasFixpt(S, outType(S, port), n);
}
unsigned char isOutputNfracUnsignedUnitSlopeZeroBiasFixpt(BlockAdaptor* S, int port,
                                                          unsigned int n) {
  return isDataTypeNfracUnsignedUnitSlopeZeroBiasFixpt(S, outType(S, port), n);
}

unsigned int dspGetInputPortWordLength(BlockAdaptor* S, int port) {
  return dspGetDataTypeWordLength(S, inType(S, port));
}
unsigned int dspGetOutputPortWordLength(BlockAdaptor* S, int port) {
  return dspGetDataTypeWordLength(S, outType(S, port));
}
// The result is signed because a fraction length can be negative: a fixed exponent of 3
// corresponds to a fraction length of -3.
int dspGetInputPortFracLength(BlockAdaptor* S, int port) {
  return dspGetDataTypeFracLength(S, inType(S, port));
}
int dspGetOutputPortFracLength(BlockAdaptor* S, int port) {
  return dspGetDataTypeFracLength(S, outType(S, port));
}
// The result is an enumeration value, not a truth value; compare it with SIGNED_STAT_SIGNED or
// SIGNED_STAT_UNSIGNED, as the port setters do.
SignedStat_T dspGetInputPortSignedStatus(BlockAdaptor* S, int port) {
  return dspGetDataTypeSignedStatus(S, inType(S, port));
}
SignedStat_T dspGetOutputPortSignedStatus(BlockAdaptor* S, int port) {
  return dspGetDataTypeSignedStatus(S, outType(S, port));
}

}  // namespace KelvoSimCommon
