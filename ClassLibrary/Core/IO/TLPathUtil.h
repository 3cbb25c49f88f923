// Windows-form path utilities: extension, file name, folder, separators, quoting,
// combination, relative paths, folding of "." and "..", random file names, existence
// tests, drive-qualified paths, full paths, path checks and temporary files. The
// separator is the backslash only. Results are new engine wide strings (UTF-16) on the
// default heap; pointer results point into the argument.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

// ---- queries ----
const tl_wchar* TLPathFindExtension(const tl_wchar* text);
const tl_wchar* TLPathFindFileName(const tl_wchar* text);
bool TLPathHasExtension(const tl_wchar* text);
const tl_wchar* TLPathFindExtensionIn(const TLIO::TLWString& path);
const tl_wchar* TLPathFindFileNameIn(const TLIO::TLWString& path);
// The folder part: through the last backslash searched from the next-to-last
// character (a final backslash does not count); null and 0 when there is none.
void TLPathSplitDirectory(const TLIO::TLWString& path, const tl_wchar** out, tl_size* length);
// The same with the search from the last character.
void TLPathSplitDirectoryInclusive(const TLIO::TLWString& path, const tl_wchar** out, tl_size* length);

// ---- existence (through an engine file handle on the default heap) ----
bool TLPathIsFile(const tl_wchar* path);
bool TLPathIsDirectory(const tl_wchar* path);

// ---- new strings ----
bool TLPathIsSameDrive(const tl_wchar* a, const tl_wchar* b);
TLIO::TLWString TLPathAddTrailingSeparator(const tl_wchar* path);
TLIO::TLWString TLPathRemoveTrailingSeparator(const tl_wchar* path);
TLIO::TLWString TLPathQuote(const tl_wchar* path);
TLIO::TLWString TLPathUnquote(const tl_wchar* path);
TLIO::TLWString TLPathRemoveExtension(const tl_wchar* path);
TLIO::TLWString TLPathGetBaseName(const tl_wchar* path);
TLIO::TLWString TLPathGetDirectory(const tl_wchar* path);
TLIO::TLWString TLPathGetDirectoryInclusive(const tl_wchar* path);
TLIO::TLWString TLPathGetParentName(const tl_wchar* path);
TLIO::TLWString TLPathRemoveRoot(const tl_wchar* path);
TLIO::TLWString TLPathCommonPrefix(const tl_wchar* path, const tl_wchar* other);
// The target relative to the folder that holds origin ("..\" per level up, ".\" for none).
TLIO::TLWString TLPathMakeRelative(const tl_wchar* origin, const tl_wchar* target);
TLIO::TLWString TLPathNormalize(const tl_wchar* path);
TLIO::TLWString TLPathTrimSpaces(const tl_wchar* text);
TLIO::TLWString TLPathChangeExtension(const tl_wchar* path, const tl_wchar* extension);
TLIO::TLWString TLPathGetBaseNameWithExtension(const tl_wchar* path, const tl_wchar* extension);
TLIO::TLWString TLPathCombine(const tl_wchar* folder, const tl_wchar* path);
// Eight letters or digits, a dot and three more, from a process-wide generator seeded
// by the local time on first use (callers on several threads serialise).
TLIO::TLWString TLPathMakeRandomFileName();

// ---- drive-qualified paths, full paths, checks, temporary files ----
bool TLIsAbsolutePath(const tl_wchar* path);
bool TLIsDriveRoot(const tl_wchar* path);
// The full form of the path in place; unchanged when the platform refuses it.
void TLGetFullPath(TLIO::TLWString& path);
TLIO::TLWString& TLGetFullPathDirectory(TLIO::TLWString& out, const tl_wchar* path);
TLIO::TLWString& TLGetDriveRoot(TLIO::TLWString& out, const tl_wchar* path);
bool TLIsValidPath(const tl_wchar* path);
// Appends each token of text (delimited by any of the delimiters) to the list.
void TLSplitPath(const tl_wchar* text, const tl_wchar* delimiters, TLIO::TLWStringList& out);
// A new empty file in the per-user temporary folder (prefix "TL2"); its path.
TLIO::TLWString& TLMakeTempFileName(TLIO::TLWString& out);

// The random generator of the path utilities.
struct Rand48Generator {
  tl_uint32 seed;
  tl_uint64 state;
};
void Rand48Init(Rand48Generator* generator, tl_uint32 seed);
tl_uint32 Rand48Next(Rand48Generator* generator, tl_uint32 minimum, tl_uint32 maximum);
