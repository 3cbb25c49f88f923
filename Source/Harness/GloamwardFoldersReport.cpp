// Where the player's files go in the report: "known_folders" (the settings and saves
// folders, and for one that could not be made, the level that could not be and why), and
// after the shutdown "save_stop" (the images the save manager's stop wrote, each it could
// not write with the reason, "unknown" for a write still under way as the stop ended, and
// whether the save library's session thread was left running).
#include <string>
#include <utility>

#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Utf8.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace {

// Also a path too long for the system's calls, as the host would name it.
std::string HostPath(const std::u16string& path) {
  std::string host;
  if (path.empty()) return host;
  if (Win32ToHostPath(path.c_str(), &host)) return host;
  host = Win32Utf16ToUtf8(path.c_str());
  if (host.size() >= 2 && host[1] == ':') host.erase(0, 2);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  return host;
}

void WriteKnownFolders(ReportWriter& out) {
  out.BeginObject("known_folders");
  for (const auto& kind : {std::make_pair(0, "settings"), std::make_pair(1, "saves")}) {
    out.BeginObject(kind.second);
    std::u16string folder, level;
    std::string reason;
    const bool failed = GetProgramFigures().folderFailure(kind.first, &folder, &level, &reason);
    out.Boolean("made", !failed);
    if (failed) {
      out.Text("folder", HostPath(folder));
      out.Text("not_made", HostPath(level));
      out.Text("reason", reason);
    } else {
      out.Null("folder");
      out.Null("not_made");
      out.Null("reason");
    }
    out.EndObject();
  }
  out.EndObject();
}

void WriteSaveStop(ReportWriter& out) {
  const ZarnSaveLoadMan::StopRecord& stop = ZarnSaveLoadMan::GetStopRecord();
  if (!stop.stopped) {
    out.Null("save_stop");
    return;
  }
  out.BeginObject("save_stop");
  out.Integer("kept_images_written", stop.keptWritten);
  out.BeginArray("not_written");
  for (tl_int32 slot = 0; slot < ZarnSaveLoadMan::kSlotCount; ++slot) {
    const tl_int32 why = stop.unwritten[slot];
    if (why == 0) continue;
    out.BeginObject(nullptr);
    out.Integer("slot", slot);
    out.Text("reason", why == ZarnSaveLoadMan::kStopOutOfTime ? "out of time"
                       : why == ZarnSaveLoadMan::kStopUnknown ? "unknown"
                                                              : "write failed");
    out.Integer("code", why);
    out.EndObject();
  }
  out.EndArray();
  out.Boolean("session_thread_left", stop.sessionThreadLeft);
  out.EndObject();
}

const bool g_foldersReportRegistered = [] {
  AddReportContributor(26, &WriteKnownFolders);
  AddReportStopContributor(&WriteSaveStop);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
