// The shell's known folders. The documents folder is $XDG_DOCUMENTS_DIR, else
// ~/Documents; the local application-data folder is $XDG_DATA_HOME, else
// ~/.local/share (a variable that is not an absolute path is not used). Both come back
// in the layer's drive form ("Z:\home\me\Documents"), without a final separator.
#pragma once

#include <string>

#include "Platform/Win32/Win32Base.h"

typedef WCHAR* LPWSTR;

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

// Writes the folder into path (MAX_PATH characters with the terminator). E_FAIL when
// the folder is not known (last error ERROR_PATH_NOT_FOUND: neither the variable nor HOME
// is an absolute path), does not fit (ERROR_FILENAME_EXCED_RANGE) or cannot be created
// (the system's error); E_INVALIDARG for another folder id. The folder is created only
// when the id carries CSIDL_FLAG_CREATE.
HRESULT SHGetFolderPathW(void* window, int folder, HANDLE token, DWORD flags, LPWSTR path);
// The folder's host path as SHGetFolderPathW finds it, whatever its length; empty when it
// is not known (or for another folder id).
std::string Win32KnownFolderHostPath(int folder);
