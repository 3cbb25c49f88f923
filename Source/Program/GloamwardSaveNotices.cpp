#include "Source/Program/GloamwardSaveNotices.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLString.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {
namespace {

constexpr char kNoteName[] = "unsaved-progress.txt";

std::string HostOf(const tl_wchar* path) {
  std::string host;
  if (!path || !path[0] || !Win32ToHostPath(path, &host)) return std::string();
  return host;
}

std::string SavesFolder() {
  TLString folder;
  ZarnTitle::GetSaveFolder(folder);
  const std::string host = HostOf(folder.c_str());
  return host.empty() ? "(no save folder)" : host;
}

// The note's path in the settings folder; empty when that folder is not known.
std::string NotePath() {
  std::string base = HostOf(ZarnTitle::GetLocalAppDataFolder());
  if (base.empty()) return std::string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/OSTR/Gloamward/" + kNoteName;
}

// Why a write of the save manager's code failed, in the player's words.
std::string WhyNotWritten(tl_int32 code) {
  switch (code) {
    case kSaveLoadNoSpace: return "no space left on the device";
    case kSaveLoadStorageLost: return "the storage was lost";
    default: break;
  }
  const tl_uint32 error = SaveLoad2::SLGetLastWriteError();
  return error ? ZarnTitle::DescribeFolderError(error) : "the write failed";
}

struct PlayFailure {
  bool told = false;   // said for the current run of failures
  bool open = false;   // no save has worked since
  std::string line;    // what was said
};
PlayFailure g_play;

}  // namespace

void TellPlaySaveFailures() {
  const GameMan* game = GameMan::GetInstance();
  if (!game) return;
  if (game->playSaveFailure == 0) {
    g_play.told = false;
    g_play.open = false;
    return;
  }
  g_play.open = true;
  if (g_play.told) return;
  g_play.told = true;
  g_play.line = "the game could not be saved in " + SavesFolder() + " (" + WhyNotWritten(game->playSaveFailure) + ")";
  std::fprintf(stderr, "gloamward: %s; what is done from now on is lost if the game ends before a save works\n",
               g_play.line.c_str());
  std::fflush(stderr);
}

void TellSaveStop() {
  const ZarnSaveLoadMan::StopRecord& stop = ZarnSaveLoadMan::GetStopRecord();
  std::vector<std::string> lost;
  if (stop.stopped) {
    for (tl_int32 slot = 0; slot < ZarnSaveLoadMan::kSlotCount; ++slot) {
      const tl_int32 why = stop.unwritten[slot];
      if (why == 0) continue;
      const std::string what = slot == ZarnSaveLoadMan::kProfileSlot ? "the settings slot" : "slot " + std::to_string(slot);
      std::string line;
      if (why == ZarnSaveLoadMan::kStopUnknown) {
        line = "the save of " + what + " in " + SavesFolder() +
               " was still being written when the game stopped; whether it was kept is not known";
      } else if (why == ZarnSaveLoadMan::kStopOutOfTime) {
        line = "the save of " + what + " in " + SavesFolder() + " was not written: the stop's time ran out before it";
      } else {
        line = "the save of " + what + " in " + SavesFolder() + " was not written as the game stopped (" +
               WhyNotWritten(why) + ")";
      }
      std::fprintf(stderr, "gloamward: %s\n", line.c_str());
      lost.push_back(line);
    }
  }
  // A save in play that failed and was never made good is lost too, unless the stop wrote
  // the newest image it kept.
  if (g_play.open && lost.empty() && stop.keptWritten == 0) lost.push_back(g_play.line);
  std::fflush(stderr);
  // Nothing lost: a note of an earlier run (told at this run's start) is left as it is.
  const std::string note = NotePath();
  if (note.empty() || lost.empty()) return;
  // Written beside the settings (the saves folder is the one that failed); nothing is said
  // when this cannot be written either.
  const std::string temporary = note + ".tmp";
  if (std::FILE* f = std::fopen(temporary.c_str(), "w")) {
    bool ok = true;
    for (const std::string& line : lost) ok = std::fprintf(f, "%s\n", line.c_str()) > 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), note.c_str()) != 0) std::remove(temporary.c_str());
  }
}

void TellLastRunLosses() {
  const std::string note = NotePath();
  if (note.empty()) return;
  std::FILE* f = std::fopen(note.c_str(), "r");
  if (!f) return;
  char line[2048];
  int told = 0;
  while (told < 16 && std::fgets(line, sizeof line, f)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    std::fprintf(stderr, "gloamward: the last run's progress since its last save was lost: %s\n", text.c_str());
    ++told;
  }
  std::fclose(f);
  std::fflush(stderr);
  std::remove(note.c_str());
}

}  // namespace NS_ZARN
