// Test kit: the journal of host calls. Every block records each query and setter of the host's
// block interface that is made for it, in order: the function, the port, dialog parameter or
// run-time parameter index (for data type queries the type identifier; -1 where the call has
// none) and the value set or answered. A test asserts on it:
//
//   const kelvo::host::Journal& j = block.state().journal;
//   EXPECT_EQ(j.of("ssSetOutputPortDataType"),
//             (std::vector<kelvo::host::HostCall>{{"ssSetOutputPortDataType", 0, 1}}));
//   EXPECT_LE(j.highestIndex("ssGetInputPort"), 1);  // no input read beyond the last port
//
// Recording is a push onto a vector and is on by default; a benchmark that calls a block's
// methods millions of times switches it off for that block (journal.enabled = false).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace kelvo::host {

struct HostCall {
  std::string_view function;  // the host function's name, "ssSetOutputPortDataType"
  int index = -1;
  double value = 0;  // the value set or answered; 0 for a pointer or text, 1 for a non-null one
  bool operator==(const HostCall&) const = default;
};
// "ssSetOutputPortDataType(0) = 1", so test failures print readably.
std::ostream& operator<<(std::ostream& os, const HostCall& call);

class Journal {
 public:
  bool enabled = true;

  // For the host: appends a call, and sets the answer of the last one once it is read.
  void record(std::string_view function, int index, double value = 0) {
    if (enabled) calls_.push_back({function, index, value});
  }
  void answerLast(double value) {
    if (enabled && !calls_.empty()) calls_.back().value = value;
  }
  const std::vector<HostCall>& calls() const { return calls_; }
  // The calls of one function, in order.
  std::vector<HostCall> of(std::string_view function) const;
  std::size_t count(std::string_view function) const;
  // The highest index passed to any function whose name starts with `prefix` ("ssGetInputPort"
  // covers every input port query); -1 when none ran.
  int highestIndex(std::string_view prefix) const;
  void clear() { calls_.clear(); }

 private:
  std::vector<HostCall> calls_;
};

}  // namespace kelvo::host
