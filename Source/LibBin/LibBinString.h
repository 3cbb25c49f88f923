// The chunk library's 8-bit strings. CFBaseString searches byte by byte; CFString
// searches by whole characters of code page 932, so a match never starts on the
// second byte of a two-byte character. The text is always zero-terminated; its block
// (from the library allocator) is replaced only when an assignment needs more room.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QVLibBin {

template <class T>
class CFBaseString {
 public:
  CFBaseString();
  explicit CFBaseString(const T* text);
  CFBaseString(const CFBaseString& other);
  CFBaseString& operator=(const CFBaseString& other);
  virtual ~CFBaseString();

  // Each search returns an index or -1.
  virtual tl_int32 Find(const T* text, tl_int32 length, tl_int32 from) const;
  virtual tl_int32 FindChar(T character, tl_int32 from) const;
  virtual tl_int32 ReverseFindChar(T character) const;

  // False (the string unchanged) when a larger block cannot be had.
  bool Assign(const T* text, tl_int32 length);
  bool Assign(const T* text);
  bool Assign(const CFBaseString& other);

  T GetAt(tl_int32 i) const { return GetText()[i]; }
  const T* GetText() const;
  tl_int32 GetLength() const { return m_length; }
  tl_int32 GetCapacity() const { return m_capacity; }

 protected:
  T* m_text = nullptr;
  tl_int32 m_capacity = 0;
  tl_int32 m_length = 0;
  tl_int32 m_reserved = 1;
};

class CFString : public CFBaseString<char> {
 public:
  CFString() = default;
  explicit CFString(const char* text) : CFBaseString<char>(text) {}
  CFString(const CFString& other) = default;
  CFString& operator=(const CFString& other) = default;

  tl_int32 Find(const char* text, tl_int32 length, tl_int32 from) const override;
  tl_int32 FindChar(char character, tl_int32 from) const override;
  virtual tl_int32 Find(const char* text, tl_int32 from) const;
};

extern template class CFBaseString<char>;

}  // namespace QVLibBin
