// Damaged files kept aside: the save library tells the program when a save found its file
// damaged and kept a copy of it before writing over it, and the settings file says which
// unreadable file it renamed at start-up. Each is told on the standard error with the
// paths as the player knows them, and the report lists them ("kept_aside").
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Utf8.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Sys/ZarnIniFile.h"

namespace NS_ZARN {
namespace {

struct KeptSave {
  std::string file;
  std::string kept;  // empty: no copy could be made, and the file was not written
};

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

void WriteKeptAside(ReportWriter& out) {
  out.BeginObject("kept_aside");
  out.BeginArray("saves");
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (const KeptSave& s : g_saves) {
      out.BeginObject(nullptr);
      out.Text("file", s.file);
      if (s.kept.empty()) {
        out.Null("kept");
      } else {
        out.Text("kept", s.kept);
      }
      out.EndObject();
    }
  }
  out.EndArray();
  const ZarnIniFileImp* settings = ZarnIniFileImp::GetInstance();
  if (settings && !settings->GetKeptAside().empty()) {
    out.Text("settings", settings->GetKeptAside());
  } else {
    out.Null("settings");
  }
  out.EndObject();
}

const bool g_keptAsideRegistered = [] {
  SaveLoad2::SLSetKeptAsideNotice(&TellSaveKeptAside, nullptr);
  AddReportContributor(26, &WriteKeptAside);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
