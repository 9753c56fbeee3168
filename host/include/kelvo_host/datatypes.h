/// @file
/// Test kit: registered data types of any kind, the gateway's refusal rule and its record
/// of registration requests, and a record of the fixed-point block contexts the host saw.
///
/// @code
///   int sfix16 = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12));
///   int odd = kelvo::host::registerType(kelvo::host::fixpt(true, 16, 12).slope(1.25).bias(0.5));
///   int sd = kelvo::host::registerType(kelvo::host::scaledDouble(false, 8, 3));
///   int lost = kelvo::host::registerType(kelvo::host::DataType{}.noRecord().managedAsFixpt(true));
///   b.input(Port{}.type(sfix16));
///   for (const kelvo::host::RegisteredType& t : kelvo::host::registeredTypes()) ...  // 9, 10, 11,
///   12
/// @endcode
///
/// The model-wide override lives in BlockState (dataTypeOverride, dataTypeOverrideAppliesTo).
#pragma once

#include <string>
#include <vector>

#include "fxp/fxp_core.h"
#include "kelvo_host/export.h"

namespace kelvo::host {

/// A data type as the host's table holds it. Setters chain.
struct DataType {
  fxpDataTypeProp prop{};
  bool hasRecord = true;  ///< false: the host keeps the identifier but returns no property record
  int managerFixpt = -1;  ///< DataTypeManager::isFixptDataType: -1 by mode (0 and 1 true), 0, 1
  int bytes = -1;         ///< ssGetDataTypeSize: -1 from mode and word length
  bool sizeUnknown = false;  ///< ssGetDataTypeSize answers -1: the host has no size for the type

  DataType& mode(fxpDataTypeMode m) {
    prop.dataTypeMode = m;
    return *this;
  }
  DataType& sign(bool s) {
    prop.isSigned = s ? 1 : 0;
    return *this;
  }
  DataType& word(unsigned int wl) {
    prop.wordLength = wl;
    return *this;
  }
  DataType& frac(int fractionLength) {
    prop.fixedExponent = -fractionLength;
    return *this;
  }
  DataType& slope(double s) {
    prop.fracSlope = s;
    return *this;
  }
  DataType& bias(double b) {
    prop.bias = b;
    return *this;
  }
  DataType& noRecord() {
    hasRecord = false;
    return *this;
  }
  DataType& managedAsFixpt(bool f) {
    managerFixpt = f ? 1 : 0;
    return *this;
  }
  DataType& size(int b) {
    bytes = b;
    return *this;
  }
  DataType& unknownSize() {
    sizeUnknown = true;
    return *this;
  }
};

/// Binary-point types: slope 1.0, bias 0.0.
inline DataType fixpt(bool isSigned, unsigned int wordLength, int fractionLength) {
  return DataType{}.mode(FXP_DT_FIXPT).sign(isSigned).word(wordLength).frac(fractionLength);
}
inline DataType scaledDouble(bool isSigned, unsigned int wordLength, int fractionLength) {
  return fixpt(isSigned, wordLength, fractionLength).mode(FXP_DT_SCALED_DOUBLE);
}

/// Adds the type to the host's table and returns its identifier (9 and above). Always a new
/// identifier, so a test can hold two types with equal attributes; the gateway answers an equal
/// registration with a type added here only when the type has default flags and size.
KELVO_HOST_API int registerType(const DataType& type);

/// A type in the host's table above the built-in ones: its identifier and what the host holds
/// for it (attributes, record, manager answer, size). A type the gateway added has default flags
/// and size.
struct RegisteredType {
  int id = 0;
  DataType type;
};
/// Every type registered since the last resetHost (resetHost empties the table), by registerType
/// or through the fixed-point gateway, in identifier order (9, 10, ...). The built-in types
/// (0 to 8) are not listed.
KELVO_HOST_API std::vector<RegisteredType> registeredTypes();

/// Which registrations the fixed-point gateway refuses (answers -10 for). The host's default
/// refuses an invalid type: a word length outside 1..128, a slope that is not finite and positive,
/// a bias that is not finite.
enum class RegistrationRule {
  RefuseInvalid,  ///< the default
  AcceptAll,      ///< every request gets a type, whatever its attributes
  RefuseAll,      ///< every request is refused
  RefuseKth,      ///< only the k-th request from now on (1-based); the rest as the default
};
/// Sets the gateway's rule; `k` counts for RefuseKth from this call on.
KELVO_HOST_API void setRegistrationRule(RegistrationRule rule, int k = 0);
/// refuseRegistrations(true) is RefuseAll, refuseRegistrations(false) the default.
KELVO_HOST_API void refuseRegistrations(bool on);

/// One registration request to the gateway, as asked, with the gateway's answer.
struct RegistrationRequest {
  fxpDataTypeMode mode = FXP_DT_FIXPT;  ///< FXP_DT_FIXPT or FXP_DT_SCALED_DOUBLE
  bool isSigned = false;
  int wordLength = 0;
  int fixedExponent = 0;
  double fracSlope = 0;
  double bias = 0;
  int answer = 0;  ///< the identifier handed out, or -10 when refused
  /// Whether the gateway refused the request.
  bool refused() const { return answer == -10; }
};
/// Gateway registrations asked for since the last reset, refused ones included: how many, and
/// each in order.
KELVO_HOST_API int registrationRequests();
KELVO_HOST_API std::vector<RegistrationRequest> registrationRecord();

/// Fixed-point block contexts: how many fxpBlockProperties are bound on this thread now, and for
/// every DataTypeManager query since the last reset the path of the innermost bound context (""
/// when none was bound).
KELVO_HOST_API int boundBlockContexts();
KELVO_HOST_API std::vector<std::string> managerQueryContexts();

}  // namespace kelvo::host
