// The kit's blocks: Port, Block and the running method's scope, and the copies of port dimensions
// the host hands out to a block.

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "host_internal.h"
#include "kelvo_host/arrays.h"
#include "kelvo_host/block.h"
#include "poison.h"

namespace {
thread_local std::string tCurrentMethod;
}

const char* sysObjGetCurrentlyExecutingFcnName() { return tCurrentMethod.c_str(); }

namespace kelvo::host {

namespace detail {

DimsView::~DimsView() {
  if (storage_) KSC_UNPOISON(storage_.get(), capacity_ * sizeof(int));
}

int* DimsView::show(const std::vector<int>& dims) {
  const std::size_t need = dims.size() + kDimsSlack;
  if (storage_) KSC_UNPOISON(storage_.get(), capacity_ * sizeof(int));
  if (capacity_ < need) {
    storage_ = std::make_unique<int[]>(need);
    capacity_ = need;
  }
  std::copy(dims.begin(), dims.end(), storage_.get());
  std::memset(storage_.get() + dims.size(), kPoisonByte, (capacity_ - dims.size()) * sizeof(int));
  shown_ = dims.size();
  KSC_POISON(storage_.get() + shown_, (capacity_ - shown_) * sizeof(int));
  return storage_.get();
}

}  // namespace detail

Port& Port::shape(std::vector<int> d) {
  long long w = d.empty() ? 0 : 1;
  for (int x : d) {
    if (x == -1) {
      w = -1;
      break;
    }
    w *= x;
    if (w > std::numeric_limits<int>::max() || w < std::numeric_limits<int>::min()) {
      std::string shown;
      for (int e : d) shown += (shown.empty() ? "" : ", ") + std::to_string(e);
      throw std::invalid_argument("Port::shape: the dimensions {" + shown +
                                  "} give a width beyond an int");
    }
  }
  dims = std::move(d);
  width = static_cast<int>(w);
  return *this;
}

Block::Block(std::string className, std::string path) : adaptor_(new sysobj::SysObjAdaptorSFun) {
  adaptor_->state.className = std::move(className);
  adaptor_->state.path = std::move(path);
}

Block::~Block() {
  for (ostArray p : adaptor_->state.params) ArrayDeleter{}(p);
  delete adaptor_;
}

BlockState& Block::state() { return adaptor_->state; }
const BlockState& Block::state() const { return adaptor_->state; }

Block& Block::input(Port p) {
  state().inputs.push_back(std::move(p));
  return *this;
}
Block& Block::output(Port p) {
  state().outputs.push_back(std::move(p));
  return *this;
}
Block& Block::param(ostArray value) {
  state().params.push_back(value);
  return *this;
}
Block& Block::setParam(int index, ostArray value) {
  ArrayPtr taken(value);
  ostArray& slot = detail::entryOf(state().params, index, state(), "dialog parameter");
  ArrayDeleter{}(slot);
  slot = taken.release();
  return *this;
}

Port& Block::in(int i) { return detail::entryOf(state().inputs, i, state(), "input port"); }
Port& Block::out(int i) { return detail::entryOf(state().outputs, i, state(), "output port"); }

void setCurrentMethod(std::string name) { tCurrentMethod = std::move(name); }

MethodScope::MethodScope(std::string name) : previous_(tCurrentMethod) {
  tCurrentMethod = std::move(name);
}
MethodScope::~MethodScope() { tCurrentMethod = previous_; }

}  // namespace kelvo::host
