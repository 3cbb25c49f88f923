// The game's file-path strings: wide strings whose constructor applies one rule to a
// path (base name, extension, directory part, path without extension), on the
// per-thread temporary heap for short-lived values or on the default heap for values
// that live long. Beside them: path normalisation, the map-name wrapper and the
// case-insensitive text hash of the statistics code.
//
// Every rule treats "/" and "\" as separators and looks at the last component (the text
// after the last separator, or the whole text). For "chr:/c0000.chrbnd.dcx": base name
// "c0000", extension "chrbnd.dcx", directory part "chr:/", path without extension
// "chr:/c0000". Dots before the last separator do not count.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

struct tag_ZARN_FILEPATH_BASE_TLTEMPSTRING {
  typedef TLTemporaryString String;
};
struct tag_ZARN_FILEPATH_BASE_TLSTRING {
  typedef TLString String;
};

// Offsets into a path for the rules above (npos-free: all are within [0, length]).
struct ZarnPathSplit {
  tl_size componentStart;  // first character of the last component
  tl_size firstDot;        // first "." of the last component, or the length
  tl_size length;
};
ZarnPathSplit ZarnSplitPath(const tl_wchar* path);

template <class Tag>
class ZarnFilePathBase : public Tag::String {
 public:
  typedef typename Tag::String String;
  ZarnFilePathBase() {}
  virtual ~ZarnFilePathBase() {}

 protected:
  void AssignRange(const tl_wchar* path, tl_size begin, tl_size end) {
    if (path && end > begin) {
      this->assign(path + begin, end - begin);
    } else {
      this->clear();
    }
  }
  void AssignBaseName(const tl_wchar* path) {
    const ZarnPathSplit s = ZarnSplitPath(path);
    AssignRange(path, s.componentStart, s.firstDot);
  }
  void AssignExtension(const tl_wchar* path) {
    const ZarnPathSplit s = ZarnSplitPath(path);
    AssignRange(path, s.firstDot < s.length ? s.firstDot + 1 : s.length, s.length);
  }
  void AssignDirPart(const tl_wchar* path) {
    const ZarnPathSplit s = ZarnSplitPath(path);
    AssignRange(path, 0, s.componentStart == 0 ? s.length : s.componentStart);
  }
  void AssignWithoutExtension(const tl_wchar* path) {
    const ZarnPathSplit s = ZarnSplitPath(path);
    AssignRange(path, 0, s.firstDot);
  }
  // Narrow text (the engine's narrow encoding) converted first.
  static TLTemporaryString Widen(const char* text);
};

// Temporary heap.
class ZarnTempFileName : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLTEMPSTRING> {
 public:
  explicit ZarnTempFileName(const tl_wchar* path) { AssignBaseName(path); }
  explicit ZarnTempFileName(const char* path);
  template <class C, class T, int E>
  explicit ZarnTempFileName(const TLTX::TLBasicString<C, T, E>& path) { AssignBaseName(path.c_str()); }
};

class ZarnTempFileExt : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLTEMPSTRING> {
 public:
  explicit ZarnTempFileExt(const tl_wchar* path) { AssignExtension(path); }
  explicit ZarnTempFileExt(const char* path);
  template <class C, class T, int E>
  explicit ZarnTempFileExt(const TLTX::TLBasicString<C, T, E>& path) { AssignExtension(path.c_str()); }
};

class ZarnTempDirPath : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLTEMPSTRING> {
 public:
  explicit ZarnTempDirPath(const tl_wchar* path) { AssignDirPart(path); }
};

class ZarnTempDirPathFileName : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLTEMPSTRING> {
 public:
  explicit ZarnTempDirPathFileName(const tl_wchar* path) { AssignWithoutExtension(path); }
};

// Default heap.
class ZarnFileName : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLSTRING> {
 public:
  explicit ZarnFileName(const tl_wchar* path) { AssignBaseName(path); }
};

class ZarnDirPath : public ZarnFilePathBase<tag_ZARN_FILEPATH_BASE_TLSTRING> {
 public:
  explicit ZarnDirPath(const tl_wchar* path) { AssignDirPart(path); }
};

// In place: "A".."Z" become lower case and "\" becomes "/"; nothing else changes.
void ZarnNormalizePath(tl_wchar* path);
template <class S>
void ZarnNormalizePath(S& path) {
  for (auto& c : path) {
    if (c >= u'A' && c <= u'Z') c = static_cast<tl_wchar>(c + 32);
    if (c == u'\\') c = u'/';
  }
}

// Writes the name of the map id ("m10_00_00_00"; "m??_??_??_??" for -1) and answers out.
TLString& MapIdToNameString(tl_uint32 mapId, TLString& out);

// h = 31 * h + the upper-case form of each character, in 32 bits, then modulo
// 4294967295 (so 4294967295 itself gives 0); null gives 0. Turns a name into a
// statistic value.
tl_uint32 HashTextNoCase31(const tl_wchar* text);

}  // namespace NS_ZARN
