// Internals shared by the stand-in host's sources: the block adaptor, the ledger hooks and the
// array object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kelvo_host/block.h"
#include "kelvo_host/ledger.h"
#include "matrix/ost_array.h"

namespace kelvo::host::detail {

// A port's dimensions as handed out to a block: a copy of the list followed by kDimsSlack entries
// of the poison byte (unaddressable under AddressSanitizer), so a read of dims[k] past the list
// sees 0x7F7F7F7F in a plain build and is reported under the sanitizer. The copy stays where it is
// until the list outgrows it.
class DimsView {
 public:
  static constexpr std::size_t kDimsSlack = 4;
  DimsView() = default;
  DimsView(DimsView&&) = default;
  DimsView& operator=(DimsView&&) = default;
  ~DimsView();
  int* show(const std::vector<int>& dims);

 private:
  std::unique_ptr<int[]> storage_;
  std::size_t capacity_ = 0;
  std::size_t shown_ = 0;  // entries of the list in storage_; the slack follows
};

}  // namespace kelvo::host::detail

namespace sysobj {

// The adaptor behind every block handle: the block's whole state as the host knows it, and the
// copies of port dimensions handed out to the block.
class SysObjAdaptorSFun {
 public:
  kelvo::host::BlockState state;

  // What runSetUpPhases keeps between its runs on the block: the ports and sample times as the
  // test left them before a run, and as the last run left them.
  struct Wiring {
    std::vector<kelvo::host::Port> inputs, outputs;
    std::vector<double> sampleTimes;
    std::vector<double> offsetTimes;
  };
  struct SetUpMemory {
    Wiring before, after;
  };
  std::optional<SetUpMemory> setUp;
  std::vector<kelvo::host::detail::DimsView> inputDims;
  std::vector<kelvo::host::detail::DimsView> outputDims;
};

// Records a host call in the block's journal; a null block (some type queries take none) records
// nothing.
inline void journal(SysObjAdaptorSFun* S, std::string_view function, kelvo::host::CallKind kind,
                    int index, double value) {
  if (S != nullptr) S->state.journal.record(function, kind, index, value);
}

}  // namespace sysobj

namespace kelvo::host::detail {

// Entry `index` of one of a block's lists; an IndexError naming the block and `what` ("input
// port") for an index the list does not have.
template <class List>
auto& entryOf(List& list, int index, const BlockState& block, const char* what) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    throw IndexError(block.path, what, index, list.size());
  return list[static_cast<std::size_t>(index)];
}

// Entry `index` as entryOf finds it, or null for an index the list does not have while the block
// answers null there (BlockState::answerNullPastEnd), as a real host does.
template <class List>
auto* entryOrNull(List& list, int index, const BlockState& block, const char* what) {
  using Entry = std::remove_reference_t<decltype(list[0])>;
  if (block.answerNullPastEnd && (index < 0 || static_cast<std::size_t>(index) >= list.size()))
    return static_cast<Entry*>(nullptr);
  return &entryOf(list, index, block, what);
}

// Records one acquisition of the kind and answers its number (from 1 after every reset); 0 when
// the failure plan says it must fail. The object handed out is then entered with hold, under its
// address, and leaves with release.
long acquire(Resource kind);
// Acquisition that throws std::bad_alloc when it must fail.
long acquireOrThrow(Resource kind);
void hold(const void* p, Resource kind, std::size_t size, long acquisition);
// Gives back an object (a null or unentered address only lowers the count); the second form takes
// the address as a number, for a block a resize has already moved.
void release(Resource kind, std::uintptr_t address);
inline void release(Resource kind, const void* p) {
  release(kind, reinterpret_cast<std::uintptr_t>(p));
}
// Numbers acquisitions from 1 again; objects held so far are no longer listed by heldSinceReset.
void restartAcquisitionNumbers();

// The process-wide journal of host calls made with no block (kelvo_host/journal.h): a text
// service and its flag; a type-name request with the path its block-properties handle is bound to
// (null for a null or unbound handle); and its reset.
void recordTextRequest(std::string_view service, bool localized);
void recordTypeNameRequest(const std::string* boundPath);
void resetHostJournal();

// Slack after an array's values: one complex element of the widest class.
inline constexpr std::size_t kSlackBytes = 16;
inline constexpr unsigned char kPoisonByte = 0x7F;  // large in every class: 1.4e306, 127

// The concrete array behind ostArray_tag. Elements of cells and structures are owned.
struct ArrayImpl final : ostArray_tag {
  ArrayImpl(ostClassID cls, std::vector<std::size_t> dimensions, bool isComplex);
  ~ArrayImpl();

  ostClassID cls() const { return classId_; }
  std::size_t count() const;
  std::size_t elementSize() const;  // bytes of one real scalar

  std::vector<std::size_t> dims;  // at least two entries, or one for a one-dimensional array
  bool complex = false;
  bool sparse = false;
  std::optional<std::size_t> reportedCount;  // element count reported instead of the real one
  std::optional<bool> reportedNumeric;       // ostIsNumeric's answer instead of the class's
  // Numeric, logical and character storage: dataBytes bytes of values, then kSlackBytes of
  // kPoisonByte, so a read past the values sees wrong values in every build; under
  // AddressSanitizer the slack is poisoned as well, so such a read is reported.
  std::vector<unsigned char> data;
  std::size_t dataBytes = 0;
  std::vector<ostArray> elements;       // cell elements, or structure fields (element-major)
  std::vector<std::string> fieldNames;  // structures
};

// Bytes of the values of an array of the class and dimensions; none when the element count or
// the bytes (with the slack) overflow a size_t.
std::optional<std::size_t> storageBytes(ostClassID cls, const std::vector<std::size_t>& dims,
                                        bool isComplex);

ArrayImpl* impl(ostArray_tag* a);
const ArrayImpl* impl(const ostArray_tag* a);
std::size_t classElementSize(ostClassID cls);

}  // namespace kelvo::host::detail
