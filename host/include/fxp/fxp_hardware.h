// The host's fixed-point core: the production hardware a model targets. A description tells the
// kind of device and, for a device with fixed integer sizes, which integer word lengths it has, so
// that blocks can fit their internal word lengths to the machine the generated code runs on.
#pragma once

#include <utility>
#include <vector>

#include "kelvo_host/export.h"

// Kind of device the model's generated code runs on.
enum ProdHWDeviceType : int {
  FXP_HW_DEVICE_EMBEDDED = 0,  // a processor with fixed integer sizes (char, short, int, ...)
  FXP_HW_DEVICE_ASIC = 1,      // custom silicon: any word length can be built
  FXP_HW_DEVICE_FPGA = 2,      // programmable logic: any word length can be built
};

// The integer word lengths of a device, in bits. A list of sizes describes a device with fixed
// integer sizes; an empty list (the default) describes hardware without integer size limits.
// The three questions are virtual so that a host can describe hardware with other rules.
class KELVO_HOST_API HWIntegerWordLengths {
 public:
  HWIntegerWordLengths() = default;
  // Sizes in any order; duplicates and zeros are dropped.
  explicit HWIntegerWordLengths(std::vector<unsigned int> sizes);
  virtual ~HWIntegerWordLengths() = default;
  HWIntegerWordLengths(const HWIntegerWordLengths&) = default;
  HWIntegerWordLengths& operator=(const HWIntegerWordLengths&) = default;

  // True when no integer size of the hardware holds n bits. Never true without size limits.
  virtual bool noneCanHold(unsigned int n) const;
  // The integer size the hardware uses for n bits: the smallest size of at least n bits. With
  // exactOnly, n itself when it is one of the sizes and 0 otherwise. Without size limits, n.
  // 0 when no size holds n bits.
  virtual unsigned int sizeToHold(unsigned int n, bool exactOnly) const;
  // The largest integer size; 128 (the widest type the host registers) without size limits.
  virtual unsigned int largestSize() const;

  bool limited() const { return !sizes_.empty(); }
  const std::vector<unsigned int>& sizes() const { return sizes_; }  // ascending

 private:
  std::vector<unsigned int> sizes_;
};

// Production hardware description. Default-constructed it describes hardware without integer size
// limits (device type ASIC); ssGetProdHWDeviceInfo fills it with a model's settings.
class KELVO_HOST_API fxpProdHardware {
 public:
  fxpProdHardware() = default;

  ProdHWDeviceType getHWDeviceType() const { return deviceType_; }
  const HWIntegerWordLengths& getHWIntegerWordlengths() const { return wordLengths_; }
  void setHWDeviceType(ProdHWDeviceType type) { deviceType_ = type; }
  void setHWIntegerWordlengths(const HWIntegerWordLengths& wordLengths) {
    wordLengths_ = wordLengths;
  }

  // Hardware without integer size limits, for computations that keep every bit.
  static const fxpProdHardware& getASICTypeHardware();

 private:
  ProdHWDeviceType deviceType_ = FXP_HW_DEVICE_ASIC;
  HWIntegerWordLengths wordLengths_;
};
