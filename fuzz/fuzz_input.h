// Reading a fuzz input as a stream of small values. Reads past the end give zeros, so every input
// decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvo::fuzz {

class Input {
 public:
  // Copies the input into a buffer of exactly its own size, so over-reads are caught.
  Input(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}

  bool empty() const { return pos_ >= bytes_.size(); }
  std::size_t remaining() const { return empty() ? 0 : bytes_.size() - pos_; }

  std::uint8_t byte() { return empty() ? 0 : bytes_[pos_++]; }

  template <class T>
  T value() {
    T v{};
    unsigned char raw[sizeof(T)] = {};
    for (auto& b : raw) b = byte();
    std::memcpy(&v, raw, sizeof(T));
    return v;
  }

  // One of the given values, chosen by the next byte; a byte of 224 or more instead takes the next
  // eight bytes as any double at all.
  template <std::size_t N>
  double oneOf(const double (&choices)[N]) {
    const std::uint8_t b = byte();
    return b < 224 ? choices[b % N] : value<double>();
  }

  // n raw bytes (zeros past the end).
  std::vector<unsigned char> bytes(std::size_t n) {
    std::vector<unsigned char> out(n);
    for (auto& b : out) b = byte();
    return out;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace kelvo::fuzz
