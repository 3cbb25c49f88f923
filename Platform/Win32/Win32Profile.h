// The profile-file calls (initialisation files of "[section]" lines and "key=value"
// lines). Section and key names match ignoring ASCII case; spaces around names and
// values do not count.
//
// Files are UTF-8 (a byte-order mark is accepted) or UTF-16LE with its mark; a rewrite
// keeps the encoding it found, with "\r\n" line ends. A file that is not text (a zero
// byte, a broken encoding) or larger than kWin32ProfileMaxBytes cannot be read: every
// key reads as absent, and the next section write replaces that file whole. Each write
// goes to a new file beside the old one that then takes its place, so a file is never
// left half-written; a file that exists but cannot be opened is left as it is and the
// write fails.
#pragma once

#include "Platform/Win32/Win32Base.h"

typedef int INT;
typedef unsigned int UINT;

constexpr DWORD kWin32ProfileMaxBytes = 1u << 20;

// The key's value read as a decimal integer (or "0x" hexadecimal; an optional sign;
// reading stops at the first other character; 0 when no digit comes first), or the
// default when the file, section or key is absent or the file cannot be read.
UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName);

// Replaces every line of the section by the lines of text: zero-terminated lines
// after each other, an empty line ending the list. A missing section is added at the
// end of the file; a missing file is created. Other sections stay as they were.
BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR text, LPCWSTR fileName);
