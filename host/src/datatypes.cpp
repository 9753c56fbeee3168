// The host's data type table: built-in types, registered types and their property records, the data
// type manager, the fixed-point gateway and the model-wide override.

#include "kelvo_host/datatypes.h"

#include <cmath>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "datatypes_internal.h"
#include "host_internal.h"
#include "sysobj/data_types.h"

namespace kelvo::host {
namespace {

// Number of built-in identifiers, 0 to 8. Both built-in tables have this length, and the lookups
// use it as their bound before they turn to the registered entries.
constexpr int kBuiltInCount = 9;
// Longest word that registerByAttributes counts as valid. It matches the 16 byte ceiling in
// sizeByMode, since 16 * 8 = 128.
constexpr unsigned int kMaxWordLength = 128;

fxpDataTypeProp record(fxpDataTypeMode mode, bool isSigned, unsigned int wordLength) {
  fxpDataTypeProp p;
  p.dataTypeMode = mode;
  p.isSigned = isSigned ? 1 : 0;
  p.wordLength = wordLength;
  return p;
}

// Records of the built-in types, by identifier.
const fxpDataTypeProp kBuiltIn[kBuiltInCount] = {
    record(FXP_DT_DOUBLE, true, 64),  record(FXP_DT_SINGLE, true, 32),
    record(FXP_DT_FIXPT, true, 8),    record(FXP_DT_FIXPT, false, 8),
    record(FXP_DT_FIXPT, true, 16),   record(FXP_DT_FIXPT, false, 16),
    record(FXP_DT_FIXPT, true, 32),   record(FXP_DT_FIXPT, false, 32),
    record(FXP_DT_BOOLEAN, false, 1),
};
// Parallel to kBuiltIn, so the two tables must change together: identifier 5 is the unsigned
// 16-bit record there and has 2 bytes here.
constexpr int kBuiltInSizes[kBuiltInCount] = {8, 4, 1, 1, 2, 2, 4, 4, 1};

bool managedAsFixptByMode(fxpDataTypeMode mode) {
  return mode == FXP_DT_FIXPT || mode == FXP_DT_SCALED_DOUBLE;
}

// Bytes of one value: integers of fixed point and boolean modes take the smallest of 1, 2, 4, 8 or
// 16 bytes that holds the word length; a scaled double is stored as a double.
int sizeByMode(const fxpDataTypeProp& p) {
  switch (p.dataTypeMode) {
    case FXP_DT_SCALED_DOUBLE:
    case FXP_DT_DOUBLE:
      return 8;
    case FXP_DT_SINGLE:
      return 4;
    default:
      break;
  }
  // Doubling starts at one byte: a word length of 33 passes 1, 2 and 4 (4 * 8 = 32 is too small)
  // and stops at 8. A length of 0 gives 1 byte, and one above 128 stays at 16.
  int bytes = 1;
  while (bytes < 16 && static_cast<unsigned int>(bytes) * 8 < p.wordLength) bytes *= 2;
  return bytes;
}

struct Entry {
  DataType type;
  bool plain;  // default flags and size: the gateway may answer equal attributes with it
};

// Slope and bias are compared exactly, without a tolerance, so nearly equal scalings count as
// different types.
bool sameAttributes(const fxpDataTypeProp& a, const fxpDataTypeProp& b) {
  return a.dataTypeMode == b.dataTypeMode && a.isSigned == b.isSigned &&
         a.wordLength == b.wordLength && a.fixedExponent == b.fixedExponent &&
         a.fracSlope == b.fracSlope && a.bias == b.bias;
}

// An identifier is a position in entries, so entries are appended and never removed singly: taking
// one out would renumber those behind it.
struct Table {
  std::mutex mutex;
  std::deque<Entry> entries;  // identifier 9 + index; a deque keeps records in place as it grows
  RegistrationRule rule = RegistrationRule::RefuseInvalid;
  // An absolute number in the sequence of requests since the last reset, not a distance from now.
  int refuseAt = 0;  // the request number RefuseKth refuses
  // Refused requests are kept too, so the size of this list is also the number of the latest
  // request.
  std::vector<RegistrationRequest> requests;
  std::vector<std::string> queryContexts;
};

Table& table() {
  static Table* t = new Table;  // lives to the end of the process; other statics may still ask
  return *t;
}

// The entry of a registered identifier, or null.
const Entry* entry(int id) {
  // Takes the mutex itself, so a caller must not hold it already. The pointer stays good after the
  // lock is gone, until resetDataTypes clears the entries.
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (id < sysobj::kFirstRegisteredDataType) return nullptr;
  const auto index = static_cast<std::size_t>(id - sysobj::kFirstRegisteredDataType);
  return index < t.entries.size() ? &t.entries[index] : nullptr;
}

// Null has two meanings here: an identifier nobody registered, or a registered type that has no
// record.
const fxpDataTypeProp* properties(int id) {
  if (id >= 0 && id < kBuiltInCount) return &kBuiltIn[id];
  const Entry* e = entry(id);
  return e != nullptr && e->type.hasRecord ? &e->type.prop : nullptr;
}

void recordManagerQuery() {
  Table& t = table();
  // With no context bound on this thread an empty string is stored, so the list still grows by one
  // for each query.
  std::string context = detail::currentBlockContext();
  std::lock_guard lock(t.mutex);
  t.queryContexts.push_back(std::move(context));
}

// The registered type with these attributes and default flags, or a new one.
int lookUpOrAdd(Table& t, fxpDataTypeMode mode, bool isSigned, int wordLength, int fixedExponent,
                double fracSlope, double bias) {
  // The caller must hold t.mutex; this function does not lock.
  DataType type = DataType{}.mode(mode).sign(isSigned).word(static_cast<unsigned int>(wordLength));
  type.prop.fixedExponent = fixedExponent;
  type.prop.fracSlope = fracSlope;
  type.prop.bias = bias;
  for (std::size_t i = 0; i < t.entries.size(); ++i) {
    // Entries that are not plain are passed over even when their attributes match, because their
    // size or manager answer was set specially. If several plain entries match, the one with the
    // lowest identifier is returned.
    if (t.entries[i].plain && sameAttributes(t.entries[i].type.prop, type.prop))
      return sysobj::kFirstRegisteredDataType + static_cast<int>(i);
  }
  t.entries.push_back({type, true});
  return sysobj::kFirstRegisteredDataType + static_cast<int>(t.entries.size() - 1);
}

// One lock covers recording, deciding and adding, so that a request's number, its verdict and its
// identifier belong together when several threads register.
int registerByAttributes(fxpDataTypeMode mode, bool isSigned, int wordLength, int fixedExponent,
                         double fracSlope, double bias) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // Recorded before the verdict, so that a refusal is visible as well. The answer starts as 0 and
  // is filled in below through this reference, which stays good because nothing else is appended
  // to requests meanwhile.
  RegistrationRequest& request = t.requests.emplace_back(
      RegistrationRequest{mode, isSigned, wordLength, fixedExponent, fracSlope, bias, 0});
  // The lower bound is tested first, so the cast to unsigned never sees a negative length. The
  // fixed exponent is not restricted.
  const bool valid = wordLength >= 1 && static_cast<unsigned int>(wordLength) <= kMaxWordLength &&
                     std::isfinite(fracSlope) && fracSlope > 0.0 && std::isfinite(bias);
  const int number = static_cast<int>(t.requests.size());
  // AcceptAll lets even invalid attributes through. RefuseKth refuses the chosen request and also
  // invalid ones, so a word length of 129 is refused under it whatever its number.
  const bool refused = t.rule == RegistrationRule::RefuseAll ||
                       (t.rule != RegistrationRule::AcceptAll && !valid) ||
                       (t.rule == RegistrationRule::RefuseKth && number == t.refuseAt);
  // A refused request adds no entry and therefore uses up no identifier.
  request.answer = refused
                       ? sysobj::kInvalidDataType
                       : lookUpOrAdd(t, mode, isSigned, wordLength, fixedExponent, fracSlope, bias);
  return request.answer;
}

}  // namespace

// Appends without looking for an equal type, so registering the same type twice gives two
// identifiers. It neither obeys the registration rule nor counts as a request.
int registerType(const DataType& type) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  // An override of the size or of the manager's answer, or a missing record, keeps lookUpOrAdd
  // from handing this type out for a gateway request.
  const bool plain =
      type.hasRecord && type.managerFixpt == -1 && type.bytes == -1 && !type.sizeUnknown;
  t.entries.push_back({type, plain});
  return sysobj::kFirstRegisteredDataType + static_cast<int>(t.entries.size() - 1);
}

// The result is a copy made under the lock, so later registrations do not show in it.
std::vector<RegisteredType> registeredTypes() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<RegisteredType> types;
  types.reserve(t.entries.size());
  for (std::size_t i = 0; i < t.entries.size(); ++i)
    types.push_back({sysobj::kFirstRegisteredDataType + static_cast<int>(i), t.entries[i].type});
  return types;
}

// k counts from the next request: after 5 requests, k = 2 stores 7, and the second request from
// now is refused. The stored number matters under RefuseKth alone.
void setRegistrationRule(RegistrationRule rule, int k) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  t.rule = rule;
  t.refuseAt = static_cast<int>(t.requests.size()) + k;
}

// Switching off goes back to RefuseInvalid, not to whatever rule was set before.
void refuseRegistrations(bool on) {
  setRegistrationRule(on ? RegistrationRule::RefuseAll : RegistrationRule::RefuseInvalid);
}

// Counts accepted and refused gateway requests since the last reset; registerType does not add to
// it.
int registrationRequests() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return static_cast<int>(t.requests.size());
}

std::vector<RegistrationRequest> registrationRecord() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.requests;
}

std::vector<std::string> managerQueryContexts() {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  return t.queryContexts;
}

namespace detail {
int sizeByMode(const fxpDataTypeProp& p) { return kelvo::host::sizeByMode(p); }

// Identifiers are given out from the first registered one again afterwards, and record pointers
// obtained earlier for registered types no longer point to anything.
void resetDataTypes() {
  Table& t = table();
  {
    std::lock_guard lock(t.mutex);
    t.entries.clear();
    t.rule = RegistrationRule::RefuseInvalid;
    t.refuseAt = 0;
    t.requests.clear();
    t.queryContexts.clear();
  }
  // The bound contexts are a thread-local list without a mutex, so this runs outside the lock and
  // clears the calling thread's list.
  resetBlockContexts();
}
}  // namespace detail

}  // namespace kelvo::host

namespace sysobj {

namespace {
// The order of the checks sets the precedence: an unknown size wins over explicit bytes, which win
// over the size computed from the record. -1 stands for no known size, including an unregistered
// identifier.
int dataTypeSize(int id) {
  if (id >= 0 && id < kelvo::host::kBuiltInCount) return kelvo::host::kBuiltInSizes[id];
  const kelvo::host::Entry* e = kelvo::host::entry(id);
  if (e == nullptr) return -1;
  if (e->type.sizeUnknown) return -1;
  if (e->type.bytes != -1) return e->type.bytes;
  return e->type.hasRecord ? kelvo::host::sizeByMode(e->type.prop) : -1;
}
}  // namespace

int ssGetDataTypeSize(SysObjAdaptorSFun* S, int id) {
  const int size = dataTypeSize(id);
  journal(S, "ssGetDataTypeSize", kelvo::host::CallKind::DataType, id, size);
  return size;
}

const fxpDataTypeProp* ssGetDataTypeProperties(SysObjAdaptorSFun* S, int id) {
  const fxpDataTypeProp* p = kelvo::host::properties(id);
  journal(S, "ssGetDataTypeProperties", kelvo::host::CallKind::DataType, id, p != nullptr ? 1 : 0);
  return p;
}

void ssGetDataTypeOverride(SysObjAdaptorSFun* S, FixPtDataTypeOverride* value) {
  journal(S, "ssGetDataTypeOverride", kelvo::host::CallKind::None, -1, S->state.dataTypeOverride);
  *value = static_cast<FixPtDataTypeOverride>(S->state.dataTypeOverride);
}

void ssGetDataTypeOverrideAppliesTo(SysObjAdaptorSFun* S, FixPtDataTypeOverrideAppliesTo* value) {
  journal(S, "ssGetDataTypeOverrideAppliesTo", kelvo::host::CallKind::None, -1,
          S->state.dataTypeOverrideAppliesTo);
  *value = static_cast<FixPtDataTypeOverrideAppliesTo>(S->state.dataTypeOverrideAppliesTo);
}

// Built-in identifiers have no entry, so they answer false even where their record has a
// fixed-point mode, as the 16-bit integers do. For registered types an explicit managerFixpt of 0
// or 1 overrides the mode.
bool DataTypeManager::isFixptDataType(int id) {
  kelvo::host::recordManagerQuery();
  const kelvo::host::Entry* e = kelvo::host::entry(id);
  if (e == nullptr) return false;
  if (e->type.managerFixpt != -1) return e->type.managerFixpt == 1;
  return e->type.hasRecord && kelvo::host::managedAsFixptByMode(e->type.prop.dataTypeMode);
}

// Gives the same record as ssGetDataTypeProperties, but is noted in the table's query contexts
// instead of a block's journal.
const fxpDataTypeProp* DataTypeManager::getDataTypeProperties(int id) {
  kelvo::host::recordManagerQuery();
  return kelvo::host::properties(id);
}

FixptGateway& FixptGateway::getInstance() {
  static FixptGateway gateway;
  return gateway;
}

// Differs from the scaled double form in the mode alone. Because the mode is among the compared
// attributes, equal numbers sent to both forms yield two separate types.
int FixptGateway::registerFixptDataType(bool isSigned, int wordLength, int fixedExponent,
                                        double fracSlope, double bias) {
  return kelvo::host::registerByAttributes(FXP_DT_FIXPT, isSigned, wordLength, fixedExponent,
                                           fracSlope, bias);
}

int FixptGateway::registerScaledDoubleDataType(bool isSigned, int wordLength, int fixedExponent,
                                               double fracSlope, double bias) {
  return kelvo::host::registerByAttributes(FXP_DT_SCALED_DOUBLE, isSigned, wordLength,
                                           fixedExponent, fracSlope, bias);
}

}  // namespace sysobj
