/*
 * Finds the host directory for a folder id from the environment, creates it on request and returns
 * it in the drive form. Both public functions use the same lookup with the create flag masked off.
 * SHGetFolderPathW checks the id beforehand, so an empty lookup result there means that the folder
 * is not known.
 */
#include "Platform/Win32/Win32Shell.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32HostPath.h"

namespace {

// The variable's value when it is an absolute path, else home + fallback; empty when
// neither is known.
std::string KnownFolder(const char* variable, const char* underHome) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + underHome;
  return std::string();
}

bool MakeFolders(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Makes each parent before its child: "/home/me" gives "/home" at i = 5 and "/home/me" at i = 8.
  // Starting at 1 passes over the root's slash.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    // A folder that already exists is no failure. For any other error errno stays as mkdir set it,
    // and the caller chooses the last error by it.
    if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

std::string Win32KnownFolderHostPath(int folder) {
  std::string host;
  switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL: host = KnownFolder("XDG_DOCUMENTS_DIR", "/Documents"); break;
    case CSIDL_LOCAL_APPDATA: host = KnownFolder("XDG_DATA_HOME", "/.local/share"); break;
    default: return std::string();
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

HRESULT SHGetFolderPathW(void*, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  // Emptied first, so that every later failure leaves an empty string in the buffer.
  path[0] = 0;
  const int id = folder & ~CSIDL_FLAG_CREATE;
  if (id != CSIDL_PERSONAL && id != CSIDL_LOCAL_APPDATA) return E_INVALIDARG;
  const std::string host = Win32KnownFolderHostPath(folder);
  if (host.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return E_FAIL;
  }
  if ((folder & CSIDL_FLAG_CREATE) && !MakeFolders(host)) {
    SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : errno == EROFS ? ERROR_WRITE_PROTECT : ERROR_ACCESS_DENIED);
    return E_FAIL;
  }
  const std::u16string windows = Win32FromHostPath(host);
  // Equal is too long as well, since the terminator needs a place of its own.
  if (windows.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return E_FAIL;
  }
  windows.copy(path, windows.size());
  // u16string::copy writes no terminator.
  path[windows.size()] = 0;
  return S_OK;
}
