// Small helpers the residency sources share.
#pragma once

#include <string>

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Res/File/FileCap.h"

namespace NS_ZARN {
namespace worldres {

inline std::u16string Text(const TLString& s) { return std::u16string(s.c_str(), s.size()); }
// Loaded: the capsule is complete.
inline bool IsLoaded(const FileCap* capsule) { return capsule && capsule->IsComplete(); }
// A capsule never requested counts as ready.
inline bool IsReadyOrAbsent(const FileCap* capsule) { return !capsule || capsule->IsComplete(); }
// Four decimal digits.
inline std::u16string Digits4(tl_int32 n) {
  std::u16string s(4, u'0');
  for (int i = 3; i >= 0; --i, n /= 10) s[i] = static_cast<char16_t>(u'0' + n % 10);
  return s;
}

}  // namespace worldres
}  // namespace NS_ZARN
