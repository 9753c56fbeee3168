// EventPort against an independent model of the edge rules: every event and every state word must
// match the model after every step, for any data type, mode and trigger sequence.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "kelvo_sim_common/event_port.h"

namespace {

using KelvoSimCommon::EventPort;
using KelvoSimCommon::EventPortMode;

// Width in bytes of one trigger value; 0 when the port cannot read the type.
std::size_t widthOf(int type) {
  switch (type) {
    case 0:
      return 8;
    case 1:
    case 6:
    case 7:
      return 4;
    case 4:
    case 5:
      return 2;
    case 2:
    case 3:
    case 8:
      return 1;
    default:
      return 0;
  }
}

// Sign class: 0 negative, 1 zero, 2 positive.
unsigned modelClass(int type, const unsigned char* v) {
  auto sign = [](auto x) -> unsigned { return x < 0 ? 0u : (x > 0 ? 2u : 1u); };
  switch (type) {
    case 0: {
      double d;
      std::memcpy(&d, v, 8);
      return std::isnan(d) ? 1u : sign(d);
    }
    case 1: {
      float f;
      std::memcpy(&f, v, 4);
      return std::isnan(f) ? 1u : sign(f);
    }
    case 2: {
      std::int8_t x;
      std::memcpy(&x, v, 1);
      return sign(x);
    }
    case 4: {
      std::int16_t x;
      std::memcpy(&x, v, 2);
      return sign(x);
    }
    case 6: {
      std::int32_t x;
      std::memcpy(&x, v, 4);
      return sign(x);
    }
    case 3:
    case 8:
      return v[0] != 0 ? 2u : 1u;
    case 5: {
      std::uint16_t x;
      std::memcpy(&x, v, 2);
      return x != 0 ? 2u : 1u;
    }
    case 7: {
      std::uint32_t x;
      std::memcpy(&x, v, 4);
      return x != 0 ? 2u : 1u;
    }
    default:
      return 1u;
  }
}

struct Model {
  int mode;
  unsigned state;
  bool classifyAsZero;  // constructed in mode 0

  // Returns whether an event is reported; updates the state like the port does.
  bool step(unsigned c) {
    if (classifyAsZero) c = 1;
    if (mode == 0) return false;
    if (mode == 4) return c != 1;
    const int m = mode > 4 ? 3 : mode;
    unsigned s = state > 5 ? 5 : state;
    if (s == 5) {
      state = c;
      return false;
    }
    if (s == c) return false;
    if ((s == 3 || s == 4) && c == 1) {
      state = 1;
      return false;
    }
    int event = 0;  // 1 rising, 2 falling
    if (s == 0)
      event = 1;
    else if (s == 2)
      event = 2;
    else
      event = c == 2 ? 1 : 2;
    if (event == 1 && m == 2) event = 0;
    if (event == 2 && m == 1) event = 0;
    if ((event == 1 && s == 3) || (event == 2 && s == 4)) event = 0;
    state = c != 1 ? c : (event == 1 ? 3u : event == 2 ? 4u : 1u);
    return event != 0;
  }
};

[[noreturn]] void mismatch() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::Input in(data, size);
  const std::uint8_t t = in.byte();
  const int type =
      t < 200 ? static_cast<int>(t % 11) - 1 : static_cast<int>(t) * 1000;  // -1..9, wild
  const int mode = static_cast<int>(in.byte() % 8);
  const unsigned char keep = in.byte() & 1;
  const std::size_t width = widthOf(type);

  std::vector<unsigned char> storage(width == 0 ? 1 : width, 0xA5);
  unsigned state = 0xDEADBEEF;
  const bool edgeMode = mode != 0 && mode != 4;
  EventPort port(type, storage.data(), keep, static_cast<EventPortMode>(mode), &state);
  Model model{mode, 5, mode == 0};
  if (state != 5) mismatch();

  while (!in.empty()) {
    const std::uint8_t op = in.byte();
    if (op == 0xFF) {  // restart
      port.initializeEPH();
      if (mode >= 1 && mode <= 3) model.state = 5;
      if (state != model.state && edgeMode) mismatch();
      if (keep == 0 && width != 0)
        for (std::size_t i = 0; i < width; ++i)
          if (storage[i] != 0) mismatch();
      continue;
    }
    if (op == 0xFE && width != 0) {  // detect on the stored data pointer
      const std::vector<unsigned char> v = in.bytes(width);
      std::memcpy(storage.data(), v.data(), width);
      const bool expected = model.step(modelClass(type, storage.data()));
      if ((port.eventPortHasEvent() != 0) != expected) mismatch();
    } else {
      const std::vector<unsigned char> v = in.bytes(width == 0 ? 1 : width);
      const bool expected = model.step(modelClass(type, v.data()));
      if ((port.eventPortHasEvent(v.data()) != 0) != expected) mismatch();
    }
    if (edgeMode && state != model.state) mismatch();
    if (!edgeMode && state != 5) mismatch();  // modes 0 and 4 never write the state word
  }
  return 0;
}
