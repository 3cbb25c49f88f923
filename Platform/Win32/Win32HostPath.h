// The Win32 layer's own path conversion, for the other calls of the layer that reach
// the host file system: a Windows path ("Z:\a\b", forward slashes accepted, relative
// to the working directory) to its POSIX path with the layer's case-insensitive
// lookup, and a POSIX path to its drive form.
#pragma once

#include <string>

#include "Platform/Win32/Win32Base.h"

// False (with the last error set) when the path cannot name a host file.
bool Win32ToHostPath(LPCWSTR path, std::string* host);
// "/a/b" -> "Z:\a\b".
std::u16string Win32FromHostPath(const std::string& host);
