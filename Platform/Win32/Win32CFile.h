// The C library's buffered files opened by a narrow Windows path, as the runtime's
// fopen does on the Windows platform.
#pragma once

#include <cstdio>
#include <string>

// fopen for a zero-terminated path in code page 932, in the Windows form the file
// calls take ("Z:\dir\name", relative to the working directory, backslashes or
// slashes). The path is looked up as the file calls look it up (exact name first,
// then ignoring ASCII case), and a file without any write permission bit is never
// opened for writing. Null on failure, with errno set: ENOENT, EACCES, EINVAL for a
// path that is no path of this system (another drive, a device or UNC form, a byte
// that is no code page 932 character), ENAMETOOLONG, or fopen's own.
std::FILE* Win32OpenFileA(const char* path, const char* mode);

// A new, empty file "<folder>\<prefix><hex>.TMP", created exclusively (never through
// an existing name or a link) with mode 0600; path receives its name in the narrow
// Windows form. folder null or empty: the per-user temporary folder (whose drive form
// must be ASCII). The prefix may hold no separator. False with errno set on failure.
bool Win32CreateTempFileA(const char* folder, const char* prefix, std::string* path);

// fopen of an existing file for "rb", "r+b" or "w+b" (emptied) that never follows a
// link at its last component and opens only a regular file of the running user.
std::FILE* Win32ReopenFileA(const char* path, const char* mode);

// Removes a file (a link itself, never its target). False with errno set on failure.
bool Win32RemoveFileA(const char* path);
