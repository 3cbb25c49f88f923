/*
 * Finds the last component and its first dot by scanning, and builds the narrow-text constructors,
 * normalisation and hash beside that. The narrow constructors widen their text and then apply the
 * same rule as the wide ones. A null path gives zero offsets, an empty string or no change.
 */
#include "Source/Res/ZarnFilePath.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "Source/Map/MapName.h"
#include "Source/Res/ResText.h"

namespace NS_ZARN {

ZarnPathSplit ZarnSplitPath(const tl_wchar* path) {
  ZarnPathSplit s{0, 0, 0};
  if (!path) return s;
  s.length = TLWcslen(path);
  for (tl_size i = 0; i < s.length; ++i) {
    if (path[i] == u'/' || path[i] == u'\\') s.componentStart = i + 1;
  }
  // The length stands for "no dot", so a base name then runs to the end: "a.b/c" gives 4, 5, 5.
  s.firstDot = s.length;
  for (tl_size i = s.componentStart; i < s.length; ++i) {
    if (path[i] == u'.') {
      s.firstDot = i;
      break;
    }
  }
  return s;
}

template <class Tag>
TLTemporaryString ZarnFilePathBase<Tag>::Widen(const char* text) {
  TLTemporaryString wide;
  if (!text) return wide;
  const tl_size length = std::strlen(text);
  // The extra unit is room for the terminator; the second resize cuts the string to the units
  // really decoded.
  wide.resize(ResDecodedLength(text, length) + 1);
  const tl_size units = ResDecodeNarrowInto(&wide[0], text, length);
  wide.resize(units);
  return wide;
}

ZarnTempFileName::ZarnTempFileName(const char* path) { AssignBaseName(Widen(path).c_str()); }

ZarnTempFileExt::ZarnTempFileExt(const char* path) { AssignExtension(Widen(path).c_str()); }

void ZarnNormalizePath(tl_wchar* path) {
  if (!path) return;
  for (; *path; ++path) {
    if (*path >= u'A' && *path <= u'Z') *path = static_cast<tl_wchar>(*path + 32);
    if (*path == u'\\') *path = u'/';
  }
}

TLString& MapIdToNameString(tl_uint32 mapId, TLString& out) { return FormatMapName(mapId, out); }

tl_uint32 HashTextNoCase31(const tl_wchar* text) {
  if (!text) return 0;
  tl_uint32 h = 0;
  for (; *text; ++text) h = h * 31u + TLTowupper(*text);
  return h % 4294967295u;
}

}  // namespace NS_ZARN
