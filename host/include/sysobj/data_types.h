// The host's data type table as blocks see it: property records of registered types, the data type
// manager, the fixed-point gateway that registers types, and the model-wide data type override.
//
// Identifiers: 0 double, 1 single, 2 int8, 3 uint8, 4 int16, 5 uint16, 6 int32, 7 uint32,
// 8 boolean, -1 not yet set, 9 and above registered types, -10 no valid type.
#pragma once

#include "fxp/fxp_core.h"
#include "kelvo_host/export.h"
#include "sysobj/adaptor.h"

// The built-in data type identifiers as an enumeration.
enum BuiltInDTypeId : int {
  BUILTIN_DTYPE_DOUBLE = 0,
  BUILTIN_DTYPE_SINGLE = 1,
  BUILTIN_DTYPE_INT8 = 2,
  BUILTIN_DTYPE_UINT8 = 3,
  BUILTIN_DTYPE_INT16 = 4,
  BUILTIN_DTYPE_UINT16 = 5,
  BUILTIN_DTYPE_INT32 = 6,
  BUILTIN_DTYPE_UINT32 = 7,
  BUILTIN_DTYPE_BOOLEAN = 8,
};

namespace sysobj {

inline constexpr int kFirstRegisteredDataType = 9;
inline constexpr int kInvalidDataType = -10;

// Property record of a data type, or null when the host holds none for it. Built-in types have
// records too (integers as binary-point fixed point of their size, boolean as 1-bit mode 4).
KELVO_HOST_API const fxpDataTypeProp* ssGetDataTypeProperties(SysObjAdaptorSFun* S, int dataTypeId);

// Model-wide override and its scope, written through the pointer.
KELVO_HOST_API void ssGetDataTypeOverride(SysObjAdaptorSFun* S, FixPtDataTypeOverride* value);
KELVO_HOST_API void ssGetDataTypeOverrideAppliesTo(SysObjAdaptorSFun* S,
                                                   FixPtDataTypeOverrideAppliesTo* value);

class KELVO_HOST_API DataTypeManager {
 public:
  // True for registered fixed-point and scaled-double types; false for built-in types.
  static bool isFixptDataType(int dataTypeId);
  // The same records as ssGetDataTypeProperties, without a block handle.
  static const fxpDataTypeProp* getDataTypeProperties(int dataTypeId);
};

// Registers types by their attributes. Equal attributes give the identifier registered before;
// the answer is kInvalidDataType (-10) when the host refuses: a word length outside 1 to 128, a
// fractional slope that is not a finite positive number, or a bias that is not finite.
class KELVO_HOST_API FixptGateway {
 public:
  static FixptGateway& getInstance();

  int registerFixptDataType(bool isSigned, int wordLength, int fixedExponent, double fracSlope,
                            double bias);
  int registerScaledDoubleDataType(bool isSigned, int wordLength, int fixedExponent,
                                   double fracSlope, double bias);

  FixptGateway(const FixptGateway&) = delete;
  FixptGateway& operator=(const FixptGateway&) = delete;

 private:
  FixptGateway() = default;
};

}  // namespace sysobj
