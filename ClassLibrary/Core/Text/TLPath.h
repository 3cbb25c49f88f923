// Path operations on wide engine strings. The separator is the backslash. The
// pointers returned point into the text and stay valid until it changes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLPath {

// The last "." (dot included); null when there is none or a backslash follows it.
const tl_wchar* GetExtension(const tl_wchar* text, tl_size length);
// The character after the last backslash, searched from the second-to-last character
// (a trailing backslash is not a separator); null when there is none.
const tl_wchar* GetFileName(const tl_wchar* text, tl_size length);
// The directory part: the start of the text and the length up to and including the
// backslash GetFileName finds; (null, 0) when there is none.
void SplitDirectory(const tl_wchar* text, tl_size length, const tl_wchar** directory, tl_size* directoryLength);

template <class String>
const tl_wchar* GetExtension(const String& path) {
  return GetExtension(path.data(), path.size());
}
template <class String>
const tl_wchar* GetFileName(const String& path) {
  return GetFileName(path.data(), path.size());
}
template <class String>
void SplitDirectory(const String& path, const tl_wchar** directory, tl_size* directoryLength) {
  SplitDirectory(path.data(), path.size(), directory, directoryLength);
}

}  // namespace TLPath
