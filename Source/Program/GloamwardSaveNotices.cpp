#include "Source/Program/GloamwardSaveNotices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLString.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {
namespace {

constexpr char kNoteName[] = "unsaved-progress.txt";
// Room kept beside the note, made at the start while the volume has room: the note is
// written into it when the volume is full at the stop (a home folder on one full disk holds
// the saves and the settings alike).
constexpr char kRoomName[] = "unsaved-progress.room";
constexpr std::size_t kRoomBytes = 16384;
// A note line for a write the stop did not see end: "unknown", the save file as it was at
// the stop, what the write was of and the file's path (the last field), by tabs.
constexpr char kUnknownLine[] = "unknown\t";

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

// A file in the settings folder; empty when that folder is not known.
std::string SettingsFile(const char* name) {
  std::string base = HostOf(ZarnTitle::GetLocalAppDataFolder());
  if (base.empty()) return std::string();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/OSTR/Gloamward/" + name;
}
std::string NotePath() { return SettingsFile(kNoteName); }

// The save file of the saves folder (the bound file, or an unbound slot's own).
std::string SaveFilePath(tl_int32 slot, bool bound) {
  TLString folder;
  ZarnTitle::GetSaveFolder(folder);
  std::string host = HostOf(folder.c_str());
  if (host.empty()) return std::string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  TLString base;
  const tl_uint32 number = bound ? ZarnSaveLoadMan::kBoundDataNumber : static_cast<tl_uint32>(slot);
  if (!SaveLoad2::SLMakeBaseName(ZarnSaveLoadMan::kContentName, number, base)) return std::string();
  TLString name;
  name.format(u"%s%s", base.c_str(), SaveLoad2::SLContentFormat::kExtension);
  std::string narrow;
  for (const tl_wchar* c = name.c_str(); *c; ++c) narrow.push_back(static_cast<char>(*c));
  return host + "/" + narrow;
}

// What stands at a path, to tell later whether it changed: device, inode, size and change
// time, or "none".
std::string Identity(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return "none";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

bool WriteWhole(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t put = ::pwrite(fd, text.data() + at, text.size() - at, static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    at += static_cast<std::size_t>(put);
  }
  return true;
}

// The note written whole under its name: through a temporary beside it, else (the volume
// full) into the room kept for it. False with the system's reason in *why.
bool WriteNote(const std::string& note, const std::string& text, std::string* why) {
  const std::string temporary = note + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    bool ok = WriteWhole(fd, text) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      error = errno;
    }
    if (ok && ::rename(temporary.c_str(), note.c_str()) == 0) return true;
    if (ok) error = errno;
    ::unlink(temporary.c_str());
    errno = error;
  }
  *why = std::strerror(errno);
  const std::string room = SettingsFile(kRoomName);
  if (room.empty() || text.size() > kRoomBytes) return false;
  fd = ::open(room.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = WriteWhole(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  return ok && closed && ::rename(room.c_str(), note.c_str()) == 0;
}

// The room for the note, made while the volume has room for it (a whole room stays).
void KeepRoomForTheNote() {
  const std::string room = SettingsFile(kRoomName);
  struct stat st;
  if (room.empty() || (::stat(room.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                       static_cast<std::size_t>(st.st_size) >= kRoomBytes)) {
    return;
  }
  const int fd = ::open(room.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // Blocks of the volume's own, not a hole: written over later without asking for room.
  const bool ok = ::posix_fallocate(fd, 0, static_cast<off_t>(kRoomBytes)) == 0 &&
                  WriteWhole(fd, std::string(kRoomBytes, '\n')) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::unlink(room.c_str());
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
        std::fprintf(stderr, "gloamward: %s\n", line.c_str());
        // The next start looks at the file: as it was now, the write did not land.
        const std::string file = SaveFilePath(slot, stop.boundMode);
        if (!file.empty() && file.find_first_of("\t\n") == std::string::npos) {
          line = std::string(kUnknownLine) + Identity(file) + "\t" + what + "\t" + file;
        }
        lost.push_back(line);
        continue;
      }
      if (why == ZarnSaveLoadMan::kStopOutOfTime) {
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
  if (lost.empty()) return;
  if (note.empty()) {
    std::fprintf(stderr, "gloamward: no settings folder is known, so the next start cannot be told of this\n");
    std::fflush(stderr);
    return;
  }
  // Written beside the settings (the saves folder is the one that failed), into the room
  // kept for it when the volume is full; said when it cannot be written either.
  std::string text;
  for (const std::string& line : lost) text += line + "\n";
  std::string why;
  if (!WriteNote(note, text, &why)) {
    std::fprintf(stderr, "gloamward: the note of this for the next start could not be written in %s (%s)\n",
                 note.c_str(), why.c_str());
    std::fflush(stderr);
  }
}

void TellLastRunLosses() {
  const std::string note = NotePath();
  if (note.empty()) return;
  std::FILE* f = std::fopen(note.c_str(), "r");
  if (!f) {
    KeepRoomForTheNote();
    return;
  }
  char line[4096];
  int told = 0;
  while (told < 16 && std::fgets(line, sizeof line, f)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty()) continue;
    ++told;
    if (text.compare(0, sizeof kUnknownLine - 1, kUnknownLine) == 0) {
      // A write the last stop did not see end: what the file shows now.
      const std::size_t a = text.find('\t', sizeof kUnknownLine - 1);
      const std::size_t b = a == std::string::npos ? a : text.find('\t', a + 1);
      if (b != std::string::npos) {
        const std::string then = text.substr(sizeof kUnknownLine - 1, a - (sizeof kUnknownLine - 1));
        const std::string what = text.substr(a + 1, b - a - 1);
        const std::string file = text.substr(b + 1);
        const std::string now = Identity(file);
        const std::string start = "gloamward: the last run stopped while the save of " + what + " in " + file +
                                  " was being written; ";
        if (now == then) {
          std::fprintf(stderr, "%sthe file is as it was before that write: the progress since its last save was lost\n",
                       start.c_str());
        } else if (now == "none") {
          std::fprintf(stderr, "%sthe file is gone: the progress kept in it was lost\n", start.c_str());
        } else {
          std::fprintf(stderr, "%sthe file was replaced after the stop began: that write was kept\n", start.c_str());
        }
        continue;
      }
    }
    std::fprintf(stderr, "gloamward: the last run's progress since its last save was lost: %s\n", text.c_str());
  }
  std::fclose(f);
  std::fflush(stderr);
  std::remove(note.c_str());
  KeepRoomForTheNote();
}

}  // namespace NS_ZARN
