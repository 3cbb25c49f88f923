// The system's default language and locale identifiers. They come from the
// environment's locale (LC_ALL, else LANG: "ja_JP.UTF-8" gives 0x0411), with an
// override for tests. An unknown or missing locale gives English (United States).
#pragma once

#include "Platform/Win32/Win32Base.h"

typedef std::uint16_t LANGID;
typedef DWORD LCID;

LANGID GetSystemDefaultLangID();
LCID GetSystemDefaultLCID();

// The identifier both calls answer from now on (its low 16 bits are the language);
// 0 returns to the environment.
void Win32SetDefaultLocaleOverride(LCID locale);
// The identifier of a locale name such as "zh_TW.UTF-8"; 0x0409 when unknown.
LCID Win32LocaleNameToLCID(const char* name);
