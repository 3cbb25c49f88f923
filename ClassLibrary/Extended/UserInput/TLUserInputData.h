// The numbers of user input: physical key codes and analog indexes shared by every
// device, the keyboard modifier mask, and the virtual layer a device publishes each
// frame (256 virtual bits and 128 virtual analogs).
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLUID {

// Physical key codes, one numbering for every kind of device.
enum : tl_int32 {
  kMouseKeyFirst = 0,              // mouse buttons 0 to 7 (0 left, 1 right, 2 middle)
  kMouseKeyLast = 7,
  kDirectInputPadKeyFirst = 8,     // joystick buttons 0 to 31
  kDirectInputPadKeyLast = 39,
  kXInputPadKeyFirst = 40,         // up, down, left, right, Start, Back, thumbs, shoulders, A, B, X, Y
  kXInputPadKeyLast = 53,
  kKeyboardKeyFirst = 54,          // the 144 keyboard scan codes in ascending order
  kKeyboardKeyLast = 197,
  kPhysicalKeyCount = 198,
};

// Physical analog indexes.
enum : tl_int32 {
  kMouseX = 0,
  kMouseY = 1,
  kMouseWheel = 2,
  kPadX = 3,
  kPadY = 4,
  kPadZ = 5,
  kPadRx = 6,
  kPadRy = 7,
  kPadRz = 8,
  kPadHatX = 9,
  kPadHatY = 10,
  kPadLeftTrigger = 11,
  kPadRightTrigger = 12,
  kPhysicalAnalogCount = 13,
};

// The keyboard modifier mask: one bit per modifier key.
enum : tl_int32 {
  kModifierLeftShift = 1,
  kModifierLeftControl = 2,
  kModifierLeftAlt = 4,
  kModifierRightShift = 8,
  kModifierRightControl = 16,
  kModifierRightAlt = 32,
  kModifierBitCount = 6,
};
// The physical key code of each bit of the mask, lowest bit first.
inline constexpr tl_int32 kModifierKeyCodes[kModifierBitCount] = {95, 82, 109, 107, 160, 171};

// The virtual layer's sizes.
enum : tl_int32 {
  kVirtualAnalogCount = 128,
  kVirtualKeyCount = 256,
};

// A bit array on an engine heap: bit b is bit (b mod 32) of word b / 32. A failed
// allocation follows the allocation transaction. Bits outside the array read as 0
// and are not written.
class DynamicBitset {
 public:
  DynamicBitset(tl_uint32 bitCount, TLKR::TLAllocator* heap);
  // A new array on the source's heap with the source's bits.
  DynamicBitset(const DynamicBitset& other);
  // Takes the other's array; the other is left without bits.
  DynamicBitset(DynamicBitset&& other) noexcept;
  virtual ~DynamicBitset();

  // Copies as many bytes as both arrays hold.
  DynamicBitset& operator=(const DynamicBitset& other);
  DynamicBitset& operator=(DynamicBitset&& other) = delete;

  tl_uint32 GetBitCount() const { return byteCount_ * 8; }
  tl_uint32 GetByteCount() const { return byteCount_; }
  const tl_uint32* GetWords() const { return words_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

  bool Test(tl_int32 bit) const {
    return InRange(bit) && ((words_[static_cast<tl_uint32>(bit) >> 5] >> (bit & 31)) & 1u) != 0;
  }
  void Set(tl_int32 bit) {
    if (InRange(bit)) words_[static_cast<tl_uint32>(bit) >> 5] |= 1u << (bit & 31);
  }
  void Reset(tl_int32 bit) {
    if (InRange(bit)) words_[static_cast<tl_uint32>(bit) >> 5] &= ~(1u << (bit & 31));
  }
  void Assign(tl_int32 bit, bool on) { on ? Set(bit) : Reset(bit); }
  void ClearAll();
  bool operator==(const DynamicBitset& other) const;

 private:
  bool InRange(tl_int32 bit) const { return bit >= 0 && static_cast<tl_uint32>(bit) < byteCount_ * 8; }

  tl_uint32 byteCount_;
  tl_uint32* words_;
  TLKR::TLAllocator* heap_;
};

// A vector of one value per virtual analog (128), zero at construction.
template <class T>
class VirtualAnalogKeyInfo : public TLUT::TLVector<T> {
 public:
  explicit VirtualAnalogKeyInfo(TLKR::TLAllocator* heap) : TLUT::TLVector<T>(heap) {
    this->resize(kVirtualAnalogCount);
  }
  virtual ~VirtualAnalogKeyInfo() {}
  VirtualAnalogKeyInfo(const VirtualAnalogKeyInfo&) = default;
  VirtualAnalogKeyInfo& operator=(const VirtualAnalogKeyInfo&) = default;
};

// A vector of one value per virtual key (256), zero at construction.
template <class T>
class VirtualDigitalKeyInfo : public TLUT::TLVector<T> {
 public:
  explicit VirtualDigitalKeyInfo(TLKR::TLAllocator* heap) : TLUT::TLVector<T>(heap) {
    this->resize(kVirtualKeyCount);
  }
  virtual ~VirtualDigitalKeyInfo() {}
  void Fill(const T& value) {
    for (T& element : *this) element = value;
  }
};

// The virtual layer: 128 analogs and 256 bits.
class VirtualInputData {
 public:
  explicit VirtualInputData(TLKR::TLAllocator* heap);
  virtual ~VirtualInputData();
  VirtualInputData(const VirtualInputData&) = default;
  VirtualInputData& operator=(const VirtualInputData&) = default;

  // Every analog 0.0 and every bit 0.
  void Clear();

  // Out-of-range indexes read 0 and are not written.
  float GetAnalog(tl_int32 index) const {
    return index >= 0 && index < kVirtualAnalogCount ? analogs[static_cast<tl_size>(index)] : 0.0f;
  }
  void SetAnalog(tl_int32 index, float value) {
    if (index >= 0 && index < kVirtualAnalogCount) analogs[static_cast<tl_size>(index)] = value;
  }
  bool GetBit(tl_int32 bit) const { return bits.Test(bit); }

  VirtualAnalogKeyInfo<float> analogs;
  DynamicBitset bits;
};

}  // namespace TLUID
