// Diagnostics of the data type support check.

#include "support_report.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "brsv_services.h"
#include "kelvo_sim_common/diagnostics.h"

namespace KelvoSimCommon::detail {

namespace {

namespace sys = dspshared::system;
namespace fragment = dspshared::blockmessagefragment;
using resource_core::BaseMsgID;
using Fragments = std::vector<std::u16string>;

constexpr unsigned int kSignedScaledDouble = DSP_DT_SUPPORT_SIGNED_SCALED_DOUBLE;
constexpr unsigned int kUnsignedScaledDouble = DSP_DT_SUPPORT_UNSIGNED_SCALED_DOUBLE;
// The list messages exist for one to five fragments. This is both the last dimension of
// kListMessages and the cap on the count that indexes it.
constexpr std::size_t kMaxFragments = 5;

// --- dedicated messages --------------------------------------------------------------------------

using PrefixMessage = BaseMsgID (*)(const std::string& prefix);

// Gives message types of different classes one common function signature, so that a table can hold
// them as plain pointers.
template <class M>
BaseMsgID withPrefix(const std::string& prefix) {
  return M(prefix.c_str());
}

// When a dedicated mask takes its scaled-double wording.
enum class ScaledWording {
  // Rows with this value hold null scaled messages, so takesScaledWording() must answer false for
  // them.
  None,
  AnyScaledDouble,       // the rejected type is a scaled double of either sign
  UnsignedScaledDouble,  // the rejected type is an unsigned scaled double
};

// One row per support mask. The mask is matched as a whole, so a mask that differs in a single bit
// does not use the row.
struct Dedicated {
  unsigned int mask;
  PrefixMessage in, out;
  ScaledWording when;
  PrefixMessage scaledIn, scaledOut;
};

// Expands to two initializers, input then output, which must match the member order of Dedicated.
#define KSC_PAIR(Suffix) &withPrefix<sys::inDataType##Suffix>, &withPrefix<sys::outDataType##Suffix>
// clang-format off
#define KSC_PLAIN(mask, Suffix) {mask, KSC_PAIR(Suffix), ScaledWording::None, nullptr, nullptr}
// Builds both wordings from one suffix: IntFixpt gives DataTypeNotIntFixpt and
// DataTypeSDblNotIntFixpt. The row for 0x2257 is written out because its scaled messages start
// with USDbl.
#define KSC_SCALED(mask, Suffix, when) \
  {mask, KSC_PAIR(Not##Suffix), ScaledWording::when, KSC_PAIR(SDblNot##Suffix)}
// clang-format on

const Dedicated kDedicated[] = {
    KSC_PLAIN(0x0001, NotDbl),
    KSC_PLAIN(0x0003, NotFloat),
    KSC_PLAIN(0x00FC, NotInteger),
    KSC_PLAIN(0x00FD, NotDblInt),
    KSC_PLAIN(0x00FF, NotFloatInt),
    KSC_PLAIN(0x0100, NotBoolean),
    KSC_PLAIN(0x0101, NotDblBool),
    KSC_PLAIN(0x0103, NotFloatBool),
    KSC_PLAIN(0x01FC, NotBoolInt),
    KSC_PLAIN(0x01FD, NotDblBoolInt),
    KSC_PLAIN(0x01FF, NotFloatBoolInt),
    KSC_SCALED(0x0257, FloatSIntSFixpt, AnyScaledDouble),
    KSC_SCALED(0x02FF, FloatIntSFixpt, AnyScaledDouble),
    KSC_SCALED(0x06FC, IntFixpt, AnyScaledDouble),
    KSC_SCALED(0x06FD, DblIntFixpt, AnyScaledDouble),
    KSC_SCALED(0x06FF, FloatIntFixpt, AnyScaledDouble),
    KSC_SCALED(0x07FC, BoolIntFixpt, AnyScaledDouble),
    KSC_SCALED(0x07FD, DblBoolIntFixpt, AnyScaledDouble),
    KSC_SCALED(0x07FF, FloatBoolIntFixpt, AnyScaledDouble),
    {0x2257, KSC_PAIR(NotFloatSIntSFixpt), ScaledWording::UnsignedScaledDouble,
     KSC_PAIR(USDblNotFloatSIntSFixpt)},
    KSC_PLAIN(0x62FF, NotFloatIntSFixpt),
    KSC_PLAIN(0x66FC, NotIntFixpt),
    KSC_PLAIN(0x66FD, NotDblIntFixpt),
    KSC_PLAIN(0x66FF, NotFloatIntFixpt),
    KSC_PLAIN(0x67FC, NotBoolIntFixpt),
    KSC_PLAIN(0x67FD, NotDblBoolIntFixpt),
    KSC_PLAIN(0x67FF, NotFloatBoolIntFixpt),
};

#undef KSC_SCALED
#undef KSC_PLAIN
#undef KSC_PAIR

// Decides from the rejected type's class, not from the mask, whether a row's scaled messages
// apply.
bool takesScaledWording(ScaledWording when, unsigned int typeClass) {
  switch (when) {
    case ScaledWording::AnyScaledDouble:
      // All three forms are needed: classify() returns a single sign's bit when the mask has some
      // scaled-double bit, and kScaledDoubleOutsideMask when it has none.
      return typeClass == kSignedScaledDouble || typeClass == kUnsignedScaledDouble ||
             typeClass == kScaledDoubleOutsideMask;
    case ScaledWording::UnsignedScaledDouble:
      return typeClass == kUnsignedScaledDouble;
    case ScaledWording::None:
      break;
  }
  return false;
}

// --- type groups ---------------------------------------------------------------------------------

using FragmentMessage = BaseMsgID (*)();

template <class M>
BaseMsgID fragmentOf() {
  return M();
}

// A group is named only if all of its bits are still left in the mask.
struct TypeGroup {
  unsigned int bits;
  FragmentMessage fragment;
};

// Larger groups come before the groups they contain, so the walk names a mask by its largest parts.
const TypeGroup kTypeGroups[] = {
    {0x0003, &fragmentOf<fragment::mapAllFloat>},
    {0x0001, &fragmentOf<fragment::mapAllDouble>},
    {0x0002, &fragmentOf<fragment::mapAllSingle>},
    {0x0100, &fragmentOf<fragment::mapAllBool>},
    {0x00FC, &fragmentOf<fragment::mapAllInt>},
    {0x0054, &fragmentOf<fragment::mapAllSInt>},
    {0x00A8, &fragmentOf<fragment::mapAllUInt>},
    {0x0004, &fragmentOf<fragment::mapAllSInt8>},
    {0x0008, &fragmentOf<fragment::mapAllUInt8>},
    {0x0010, &fragmentOf<fragment::mapAllSInt16>},
    {0x0020, &fragmentOf<fragment::mapAllUInt16>},
    {0x0040, &fragmentOf<fragment::mapAllSInt32>},
    {0x0080, &fragmentOf<fragment::mapAllUInt32>},
    {0x0E00, &fragmentOf<fragment::mapAllFixedPoint>},
    {0x0600, &fragmentOf<fragment::mapAllFixedPointP2Zb>},
    {0x0200, &fragmentOf<fragment::mapAllSignedFixedPtP2Zb>},
    {0x0400, &fragmentOf<fragment::mapAllUnSignedFixedPtP2Zb>},
    {0x0800, &fragmentOf<fragment::mapAllFixedPointOther>},
    {0x1000, &fragmentOf<fragment::mapAllEnum>},
};

// --- generic messages ----------------------------------------------------------------------------

using ListMessage = BaseMsgID (*)(const std::string& prefix, const Fragments& fragments);

// Expands to fragments[0], fragments[1] and so on, one message argument per index. The access is
// unchecked, so `fragments` must hold at least as many entries as the sequence.
template <class M, std::size_t... I>
BaseMsgID listed(const std::string& prefix, const Fragments& fragments, std::index_sequence<I...>) {
  return M(prefix.c_str(), fragments[I]...);
}

// Fixes the argument count at compile time: K = 3 passes fragments[0] to fragments[2] and ignores
// later ones.
template <class M, std::size_t K>
BaseMsgID listOf(const std::string& prefix, const Fragments& fragments) {
  return listed<M>(prefix, fragments, std::make_index_sequence<K>{});
}

// These values index the second dimension of kListMessages, so their order must match the rows in
// KSC_LIST_DIRECTION. kWordings is the number of wordings.
enum Wording { kPlain, kSd, kSsd, kUsd, kWordings };

// The keys for one to five fragments; the plain one-fragment key has no digit.
// clang-format off
#define KSC_LIST_ROW(dir, W, One)                                \
  {&listOf<sys::dir##DataTypeNotSupported##One, 1>,              \
   &listOf<sys::dir##DataTypeNotSupported##W##2, 2>,             \
   &listOf<sys::dir##DataTypeNotSupported##W##3, 3>,             \
   &listOf<sys::dir##DataTypeNotSupported##W##4, 4>,             \
   &listOf<sys::dir##DataTypeNotSupported##W##5, 5>}
// The first row passes empty arguments, giving DataTypeNotSupported for one fragment and
// DataTypeNotSupported2 for two. The Sd row gives DataTypeNotSupportedSd1 and
// DataTypeNotSupportedSd2.
#define KSC_LIST_DIRECTION(dir)                                                     \
  {KSC_LIST_ROW(dir, , ), KSC_LIST_ROW(dir, Sd, Sd1), KSC_LIST_ROW(dir, Ssd, Ssd1), \
   KSC_LIST_ROW(dir, Usd, Usd1)}
// clang-format on

// By direction (input, output), wording and number of fragments less one.
const ListMessage kListMessages[2][kWordings][kMaxFragments] = {
    KSC_LIST_DIRECTION(in),
    KSC_LIST_DIRECTION(out),
};

#undef KSC_LIST_DIRECTION
#undef KSC_LIST_ROW

// Picks a scaled-double wording only when the rejected class is a scaled double that the mask
// lacks; other classes get the plain one.
Wording wordingFor(unsigned int mask, unsigned int typeClass) {
  if (typeClass == kSignedScaledDouble && !(mask & kSignedScaledDouble)) return kSsd;
  if (typeClass == kUnsignedScaledDouble && !(mask & kUnsignedScaledDouble)) return kUsd;
  // kScaledDoubleOutsideMask has two bits, so the masked value is compared with the whole
  // constant; a test for nonzero would take one bit for both.
  if (typeClass == kScaledDoubleOutsideMask &&
      (mask & kScaledDoubleOutsideMask) != kScaledDoubleOutsideMask)
    return kSd;
  return kPlain;
}

// Any direction other than input is reported as output.
bool isOutput(IODirection direction) { return direction != IO_DIRECTION_INPUT; }

}  // namespace

void reportUnsupportedDataType(BlockAdaptor* S, IODirection direction, unsigned int mask,
                               unsigned int typeClass, const std::string& labelPrefix) {
  const Dedicated* d = std::find_if(std::begin(kDedicated), std::end(kDedicated),
                                    [mask](const Dedicated& e) { return e.mask == mask; });
  // The list function does not return, so `d` points at a real row from here on.
  if (d == std::end(kDedicated))
    reportUnsupportedDataTypeList(S, direction, mask, typeClass, labelPrefix);
  const bool scaled = takesScaledWording(d->when, typeClass);
  // The scaled pointers are null in rows with ScaledWording::None, but `scaled` is false for those
  // rows, so a null pointer is never called.
  const PrefixMessage make =
      isOutput(direction) ? (scaled ? d->scaledOut : d->out) : (scaled ? d->scaledIn : d->in);
  dspError(S, make(labelPrefix));
}

// Splits the mask into named groups, then picks the message by direction, wording and number of
// groups. Mask 0x0057 gives 0x0003 (all float), leaving 0x0054 (all signed integers), so the
// two-fragment message is used.
void reportUnsupportedDataTypeList(BlockAdaptor* S, IODirection direction, unsigned int mask,
                                   unsigned int typeClass, const std::string& labelPrefix) {
  Fragments fragments;
  unsigned int remaining = mask;
  for (unsigned int order = 0; order < std::size(kTypeGroups); ++order) {
    const unsigned int bits = kTypeGroups[order].bits;
    // A partly present group is skipped and its members are matched by later, smaller groups. For
    // 0x00FE the float group fails, then 0x0002 and 0x00FC match.
    if ((remaining & bits) != bits) continue;
    appendSupportedTypeFragment(fragments, order);
    // Removing the bits keeps a smaller group from being listed again: once 0x0003 is taken,
    // neither 0x0001 nor 0x0002 can match.
    remaining &= ~bits;
  }
  // A mask with no nameable group leaves nothing to list; say so rather than list nothing.
  if (fragments.empty()) {
    // Reached for mask 0 and for masks with only bits above 0x1000, which no group covers. The
    // message shows the mask as a number, and widening from unsigned keeps it from turning
    // negative.
    const auto widened = static_cast<long long>(mask);
    if (isOutput(direction))
      dspError(S, sys::outDataTypeNotSupportedEmptyList(labelPrefix.c_str(), widened));
    dspError(S, sys::inDataTypeNotSupportedEmptyList(labelPrefix.c_str(), widened));
  }
  // At least 1, since the empty case has already raised its error, so `count - 1` cannot wrap.
  // Mask 0x1B55 yields six fragments; the first five are listed and the last, for 0x1000, is
  // dropped.
  const std::size_t count = std::min(fragments.size(), kMaxFragments);
  const ListMessage make =
      kListMessages[isOutput(direction) ? 1 : 0][wordingFor(mask, typeClass)][count - 1];
  // `fragments` may be longer than the message takes; the chosen function reads just the first
  // `count` entries.
  dspError(S, make(labelPrefix, fragments));
}

// `order` is a position in kTypeGroups, so moving a row changes what a given order renders. The
// fragment becomes text here, before it is placed in the outer message.
void appendSupportedTypeFragment(Fragments& fragments, unsigned int order) {
  if (order >= std::size(kTypeGroups)) return;
  fragments.push_back(brsvGetMessageFromMessageIDAsUString(kTypeGroups[order].fragment(), true));
}

}  // namespace KelvoSimCommon::detail
