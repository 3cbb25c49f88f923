// The value that VaRerez expressions compute and events carry: an integer, a float or
// a reference-counted wide string, as its type says. Values are copied by value; a
// string value holds one reference of its shared string, so copies share the text.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"

namespace VaRerez {

class VaRerezValue {
 public:
  enum VaRerezValueType : tl_int32 { Float = 1, Int = 2, String = 3 };
  class VaRerezSharedString;

  // The integer 0.
  VaRerezValue() : type_(Int) { payload_.i = 0; }
  explicit VaRerezValue(tl_int32 value) : type_(Int) { payload_.i = value; }
  explicit VaRerezValue(tl_float32 value) : type_(Float) { payload_.f = value; }
  // Takes a new reference of the string (null gives the integer 0).
  explicit VaRerezValue(VaRerezSharedString* string);
  VaRerezValue(const VaRerezValue& other) : payload_(other.payload_), type_(other.type_) { Acquire(); }
  // Acquires the new reference before dropping the old one: self-assignment is safe.
  VaRerezValue& operator=(const VaRerezValue& other) {
    VaRerezValue copy(other);
    Swap(copy);
    return *this;
  }
  ~VaRerezValue() { Release(); }

  tl_int32 GetType() const { return type_; }
  bool IsInt() const { return type_ == Int; }
  bool IsFloat() const { return type_ == Float; }
  bool IsString() const { return type_ == String; }
  // The payload as stored (no conversion); meaningful for the matching type only.
  tl_int32 GetInt() const { return type_ == Int ? payload_.i : 0; }
  tl_float32 GetFloat() const { return type_ == Float ? payload_.f : 0.0f; }
  VaRerezSharedString* GetString() const { return type_ == String ? payload_.s : nullptr; }

  // An integer as itself, a float truncated toward zero (NaN and out-of-range floats
  // give 0x80000000), 0 for a string.
  tl_int32 AsInt() const {
    if (type_ == Int) return payload_.i;
    if (type_ == Float) return TLTruncateToInt32(static_cast<tl_float64>(payload_.f));
    return 0;
  }
  // True when AsInt is not 0: a float between -1 and 1 exclusive is false, a string too.
  bool IsTrue() const { return AsInt() != 0; }
  // The number operators work on: an integer exactly, a float widened, a string 0.0.
  tl_float64 AsNumber() const {
    if (type_ == Int) return static_cast<tl_float64>(payload_.i);
    if (type_ == Float) return static_cast<tl_float64>(payload_.f);
    return 0.0;
  }
  // A computed number narrowed: the integer when truncation and conversion back give
  // it exactly, otherwise the float rounded to single precision (NaN, the infinities
  // and values outside the 32-bit range become floats).
  static VaRerezValue FromNumber(tl_float64 number) {
    const tl_int32 whole = TLTruncateToInt32(number);
    if (static_cast<tl_float64>(whole) == number) return VaRerezValue(whole);
    return VaRerezValue(static_cast<tl_float32>(number));
  }

  void Swap(VaRerezValue& other) {
    const Payload p = payload_;
    const tl_int32 t = type_;
    payload_ = other.payload_;
    type_ = other.type_;
    other.payload_ = p;
    other.type_ = t;
  }

 private:
  inline void Acquire();
  inline void Release();

  union Payload {
    tl_int32 i;
    tl_float32 f;
    VaRerezSharedString* s;
  };
  Payload payload_;
  tl_int32 type_;
};

// The text of string values: a copy made once and never changed, shared by every
// value that refers to it. The last release deletes it and returns its memory (one
// block: the object and its text) to the heap it was made on.
class VaRerezValue::VaRerezSharedString : public TLUT::TLReferenceCountObject {
 public:
  // A new string holding a copy of length code units of text (a terminating 0 is
  // added), on the heap, with no reference yet; null when the heap cannot supply it.
  static VaRerezSharedString* Make(TLKR::TLAllocator* heap, const tl_wchar* text, tl_uint32 length);
  // The same for text ended by a 0 unit.
  static VaRerezSharedString* Make(TLKR::TLAllocator* heap, const tl_wchar* text);
  // The same from length UTF-16 units in the machine's order at any alignment.
  static VaRerezSharedString* MakeFromUnits(TLKR::TLAllocator* heap, const void* units, tl_uint32 length);

  const tl_wchar* GetText() const { return text_; }
  tl_uint32 GetLength() const { return length_; }

  void DeleteSelf() override;
  ~VaRerezSharedString() override {}

 private:
  VaRerezSharedString(TLKR::TLAllocator* heap, tl_wchar* text, tl_uint32 length)
      : heap_(heap), text_(text), length_(length) {}

  TLKR::TLAllocator* heap_;
  tl_wchar* text_;
  tl_uint32 length_;
};

inline VaRerezValue::VaRerezValue(VaRerezSharedString* string) {
  if (string) {
    type_ = String;
    payload_.s = string;
    string->AddReference();
  } else {
    type_ = Int;
    payload_.i = 0;
  }
}

inline void VaRerezValue::Acquire() {
  if (type_ == String) payload_.s->AddReference();
}

inline void VaRerezValue::Release() {
  if (type_ == String) payload_.s->ReleaseReference();
}

// The value of a new string holding a copy of the text (null-ended), made on the heap;
// the integer 0 when the heap cannot supply it.
VaRerezValue VaRerezMakeStringValue(TLKR::TLAllocator* heap, const tl_wchar* text);
VaRerezValue VaRerezMakeStringValue(TLKR::TLAllocator* heap, const tl_wchar* text, tl_uint32 length);

}  // namespace VaRerez
