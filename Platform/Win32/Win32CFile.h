// The C library's buffered files opened by a narrow Windows path, as the runtime's
// fopen does on the Windows platform.
#pragma once

#include <cstdio>

// fopen for a zero-terminated path in code page 932, in the Windows form the file
// calls take ("Z:\dir\name", relative to the working directory, backslashes or
// slashes). The path is looked up as the file calls look it up (exact name first,
// then ignoring ASCII case), and a file without any write permission bit is never
// opened for writing. Null on failure, with errno set: ENOENT, EACCES, EINVAL for a
// path that is no path of this system (another drive, a device or UNC form, a byte
// that is no code page 932 character), ENAMETOOLONG, or fopen's own.
std::FILE* Win32OpenFileA(const char* path, const char* mode);
