// Damaged files kept aside: the save library tells the program when a save found its file
// damaged and kept a copy of it before writing over it, and the settings file says which
// unreadable file it renamed at start-up. Each is told on the standard error with the
// paths as the player knows them; the report lists them ("kept_aside",
// Source/Harness/GloamwardKeptAsideReport.cpp).
#include "Source/Harness/ProgramFigures.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Utf8.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/SaveLoad/SLSaveFile.h"

namespace NS_ZARN {
namespace {

std::mutex g_lock;
std::vector<KeptSave> g_saves;

std::string PlayerPath(const char16_t* path) {
  std::string host;
  if (Win32ToHostPath(path, &host)) return host;
  return Win32Utf16ToUtf8(path);
}

// On the saving thread.
void TellSaveKeptAside(const tl_wchar* path, const tl_wchar* kept, void*) {
  KeptSave entry{PlayerPath(path), kept ? PlayerPath(kept) : std::string()};
  if (kept) {
    std::fprintf(stderr, "gloamward: save file %s is damaged; it is kept as %s before a new one is written\n",
                 entry.file.c_str(), entry.kept.c_str());
  } else {
    std::fprintf(stderr, "gloamward: save file %s is damaged and no copy of it can be kept; it is not written\n",
                 entry.file.c_str());
  }
  std::lock_guard<std::mutex> hold(g_lock);
  g_saves.push_back(std::move(entry));
}

}  // namespace

std::vector<KeptSave> GetSavesKeptAside() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_saves;
}

namespace programlinks {

void InstallKeptAsideNotice() { SaveLoad2::SLSetKeptAsideNotice(&TellSaveKeptAside, nullptr); }
bool KeptAsideNoticeInstalled() { return SaveLoad2::SLGetKeptAsideNotice() == &TellSaveKeptAside; }

}  // namespace programlinks

}  // namespace NS_ZARN
