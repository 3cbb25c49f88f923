#include "Source/LibBin/LibBinString.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLCodePage932Tables.h"
#include "Source/LibBin/LibBinAllocator.h"

namespace QVLibBin {
namespace {

template <class T>
tl_int32 TextLength(const T* text) {
  tl_int32 n = 0;
  if (text != nullptr) {
    while (text[n] != 0) ++n;
  }
  return n;
}

// Bytes of the character that begins at p: two for a lead byte followed by a byte.
tl_int32 CharacterBytes(const char* p) {
  return (TLTX::cp932::IsLeadByte(static_cast<tl_uint8>(p[0])) && p[1] != 0) ? 2 : 1;
}

}  // namespace

template <class T>
CFBaseString<T>::CFBaseString() {
  m_text = AllocateArray<T>(1);
  if (m_text != nullptr) m_text[0] = 0;
}

template <class T>
CFBaseString<T>::CFBaseString(const T* text) : CFBaseString() {
  Assign(text);
}

template <class T>
CFBaseString<T>::CFBaseString(const CFBaseString& other) : CFBaseString() {
  Assign(other);
}

template <class T>
CFBaseString<T>& CFBaseString<T>::operator=(const CFBaseString& other) {
  if (this != &other) Assign(other);
  return *this;
}

template <class T>
CFBaseString<T>::~CFBaseString() {
  FreeBlock(m_text);
}

template <class T>
const T* CFBaseString<T>::GetText() const {
  static const T kEmpty[1] = {0};
  return m_text != nullptr ? m_text : kEmpty;
}

template <class T>
bool CFBaseString<T>::Assign(const T* text, tl_int32 length) {
  if (length < 0 || (length > 0 && text == nullptr)) return false;
  if (length > m_capacity || m_text == nullptr) {
    T* block = AllocateArray<T>(static_cast<tl_int64>(length) + 1);
    if (block == nullptr) return false;
    if (length > 0) std::memmove(block, text, sizeof(T) * static_cast<tl_size>(length));
    block[length] = 0;
    FreeBlock(m_text);
    m_text = block;
    m_capacity = length;
  } else {
    if (length > 0) std::memmove(m_text, text, sizeof(T) * static_cast<tl_size>(length));
    m_text[length] = 0;
  }
  m_length = length;
  return true;
}

template <class T>
bool CFBaseString<T>::Assign(const T* text) {
  return Assign(text, TextLength(text));
}

template <class T>
bool CFBaseString<T>::Assign(const CFBaseString& other) {
  if (this == &other) return true;
  return Assign(other.GetText(), other.m_length);
}

template <class T>
tl_int32 CFBaseString<T>::Find(const T* text, tl_int32 length, tl_int32 from) const {
  if (from < 0 || length < 0 || from >= m_length - length + 1) return -1;
  const T* s = GetText();
  for (tl_int32 i = from; i <= m_length - length; ++i) {
    if (std::memcmp(s + i, text, sizeof(T) * static_cast<tl_size>(length)) == 0) return i;
  }
  return -1;
}

template <class T>
tl_int32 CFBaseString<T>::FindChar(T character, tl_int32 from) const {
  if (from < 0 || from >= m_length) return -1;
  const T* s = GetText();
  for (tl_int32 i = from; i < m_length; ++i) {
    if (s[i] == character) return i;
  }
  return -1;
}

template <class T>
tl_int32 CFBaseString<T>::ReverseFindChar(T character) const {
  const T* s = GetText();
  for (tl_int32 i = m_length - 1; i >= 0; --i) {
    if (s[i] == character) return i;
  }
  return -1;
}

template class CFBaseString<char>;

tl_int32 CFString::Find(const char* text, tl_int32 length, tl_int32 from) const {
  if (from < 0 || length < 0 || from >= m_length - length + 1) return -1;
  const char* s = GetText();
  for (tl_int32 i = from; i <= m_length - length; i += CharacterBytes(s + i)) {
    if (std::memcmp(s + i, text, static_cast<tl_size>(length)) == 0) return i;
  }
  return -1;
}

tl_int32 CFString::FindChar(char character, tl_int32 from) const {
  if (from < 0 || from >= m_length) return -1;
  const char* s = GetText();
  for (tl_int32 i = from; i < m_length; i += CharacterBytes(s + i)) {
    if (s[i] == character) return i;
  }
  return -1;
}

tl_int32 CFString::Find(const char* text, tl_int32 from) const {
  const CFString pattern(text);
  return Find(pattern.GetText(), pattern.GetLength(), from);
}

}  // namespace QVLibBin
