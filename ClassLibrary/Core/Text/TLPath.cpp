#include "ClassLibrary/Core/Text/TLPath.h"

namespace TLPath {

namespace {

// Index of the separator GetFileName uses, or -1.
tl_int64 LastSeparator(const tl_wchar* text, tl_size length) {
  if (length < 2) return -1;
  for (tl_int64 i = static_cast<tl_int64>(length) - 2; i >= 0; --i) {
    if (text[i] == u'\\') return i;
  }
  return -1;
}

}  // namespace

const tl_wchar* GetExtension(const tl_wchar* text, tl_size length) {
  for (tl_size i = length; i-- > 0;) {
    if (text[i] == u'\\') return nullptr;
    if (text[i] == u'.') return text + i;
  }
  return nullptr;
}

const tl_wchar* GetFileName(const tl_wchar* text, tl_size length) {
  const tl_int64 i = LastSeparator(text, length);
  return i < 0 ? nullptr : text + i + 1;
}

void SplitDirectory(const tl_wchar* text, tl_size length, const tl_wchar** directory, tl_size* directoryLength) {
  const tl_int64 i = LastSeparator(text, length);
  *directory = i < 0 ? nullptr : text;
  *directoryLength = i < 0 ? 0 : static_cast<tl_size>(i + 1);
}

}  // namespace TLPath
