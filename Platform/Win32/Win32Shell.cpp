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
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    if (mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

HRESULT SHGetFolderPathW(void*, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = 0;
  std::string host;
  switch (folder & ~CSIDL_FLAG_CREATE) {
    case CSIDL_PERSONAL: host = KnownFolder("XDG_DOCUMENTS_DIR", "/Documents"); break;
    case CSIDL_LOCAL_APPDATA: host = KnownFolder("XDG_DATA_HOME", "/.local/share"); break;
    default: return E_INVALIDARG;
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  if (host.empty()) return E_FAIL;
  if ((folder & CSIDL_FLAG_CREATE) && !MakeFolders(host)) return E_FAIL;
  const std::u16string windows = Win32FromHostPath(host);
  if (windows.size() >= MAX_PATH) return E_FAIL;
  windows.copy(path, windows.size());
  path[windows.size()] = 0;
  return S_OK;
}
