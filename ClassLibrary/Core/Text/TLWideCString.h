// The engine's own helpers for zero-terminated wide (UTF-16) text, in place of the
// C library's wide-character functions (whose wchar_t is not 16 bits here). Case
// folding is ASCII only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

inline tl_size TLWcslen(const tl_wchar* s) {
  const tl_wchar* p = s;
  while (*p) ++p;
  return static_cast<tl_size>(p - s);
}

inline tl_wchar TLTowlower(tl_wchar c) { return (c >= u'A' && c <= u'Z') ? static_cast<tl_wchar>(c + 0x20) : c; }
inline tl_wchar TLTowupper(tl_wchar c) { return (c >= u'a' && c <= u'z') ? static_cast<tl_wchar>(c - 0x20) : c; }

inline int TLWcscmp(const tl_wchar* a, const tl_wchar* b) {
  while (*a && *a == *b) ++a, ++b;
  return static_cast<int>(*a) - static_cast<int>(*b);
}

inline int TLWcsncmp(const tl_wchar* a, const tl_wchar* b, tl_size n) {
  for (; n; --n, ++a, ++b) {
    if (*a != *b || !*a) return static_cast<int>(*a) - static_cast<int>(*b);
  }
  return 0;
}

inline int TLWcsicmp(const tl_wchar* a, const tl_wchar* b) {
  while (*a && TLTowlower(*a) == TLTowlower(*b)) ++a, ++b;
  return static_cast<int>(TLTowlower(*a)) - static_cast<int>(TLTowlower(*b));
}

// Whether two counted texts hold the same units (zero units compare as any other).
inline bool TLWideEquals(const tl_wchar* a, tl_size aLength, const tl_wchar* b, tl_size bLength) {
  if (aLength != bLength) return false;
  for (tl_size i = 0; i < aLength; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The same with ASCII letters folded, as TLWcsicmp folds them.
inline bool TLWideEqualsNoCase(const tl_wchar* a, tl_size aLength, const tl_wchar* b, tl_size bLength) {
  if (aLength != bLength) return false;
  for (tl_size i = 0; i < aLength; ++i) {
    if (TLTowlower(a[i]) != TLTowlower(b[i])) return false;
  }
  return true;
}

inline const tl_wchar* TLWcschr(const tl_wchar* s, tl_wchar c) {
  for (;; ++s) {
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}

inline const tl_wchar* TLWcsrchr(const tl_wchar* s, tl_wchar c) {
  const tl_wchar* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
