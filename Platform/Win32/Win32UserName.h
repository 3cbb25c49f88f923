// The operating system's user name and the user's default language, as the engine's
// Win32 calls use them.
#pragma once

#include "Platform/Win32/Win32Base.h"

typedef std::uint16_t LANGID;

constexpr DWORD UNLEN = 256;

// Copies the name of the user running the process, with its terminating zero, into
// buffer (size in characters, zero included). On success size becomes the characters
// copied including the zero; when the buffer is too small the result is FALSE, the
// last error ERROR_INSUFFICIENT_BUFFER and size the characters needed.
BOOL GetUserNameW(WCHAR* buffer, DWORD* size);

// The user's default language: primary language in the low 10 bits, sub-language in
// the high 6 bits. Taken from LC_ALL, LC_MESSAGES or LANG ("ja_JP.UTF-8" ...);
// English (United States) when none names a known language.
LANGID GetUserDefaultLangID();
// Tests: a locale name used instead of the environment; null returns to the environment.
void Win32SetUserLocaleOverride(const char* locale);
