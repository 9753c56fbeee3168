// Page-aligned byte buffers for the bulk benchmarks.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelvo::bench {

// Page-aligned bytes, so that a memcpy between two such buffers finds source and destination at
// the same offset within a page. On some processors memcpy's string-move path runs many times
// slower when the destination sits a few bytes past the source modulo the page size, which would
// turn the baseline, not the library, into what is measured.
class PageBytes {
 public:
  explicit PageBytes(std::size_t size)
      : size_(size),
        bytes_(static_cast<unsigned char*>(std::aligned_alloc(kPage, (size / kPage + 1) * kPage))) {
    if (bytes_ == nullptr) throw std::bad_alloc();
  }
  ~PageBytes() { std::free(bytes_); }
  PageBytes(const PageBytes&) = delete;
  PageBytes& operator=(const PageBytes&) = delete;

  unsigned char* data() const { return bytes_; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kPage = 4096;
  std::size_t size_;
  unsigned char* bytes_;
};

}  // namespace kelvo::bench
