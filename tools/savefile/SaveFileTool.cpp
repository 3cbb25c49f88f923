// gw_savefile: writes a save file through the save library, and its damaged variants.
//   gw_savefile write FILE [--protect] [--slots N] [--size BYTES] [--seed N]
//                          [--fail-at open|write|sync|readback|rename] [--kill-before-rename]
//   gw_savefile variants FILE FOLDER    each damaged variant of FILE as FOLDER/<name>.sl2
//   gw_savefile seeds FOLDER            small files (protection on and off) and their variants
//   gw_savefile damage-entry FILE NAME OUT   FILE with the stored MD5 of entry NAME
//                                       (USER_DATA000: character slot 0) damaged, as OUT
// --protect turns protection on with a fixed key; the protected digests are made under the
// user's own secret, or under a fixed test secret for "seeds" (as the fuzz harness reads
// them). --fail-at makes that stage of the file's replacement fail (exit 3);
// --kill-before-rename kills the program once the new file is written and flushed, before
// it replaces the old one.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "Platform/Live/XLiveProtectedData.h"
#include "Source/SaveLoad/SLSaveFile.h"
#include "tools/savefile/SaveFileWriter.h"

namespace {

const char16_t kKey[] = u"00112233445566778899AABBCCDDEEFF";

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

int Usage() {
  std::fprintf(stderr,
               "usage: gw_savefile write FILE [--protect] [--slots N] [--size BYTES] [--seed N] [--fail-at STAGE] "
               "[--kill-before-rename]\n       gw_savefile variants FILE FOLDER\n       gw_savefile seeds FOLDER\n"
               "       gw_savefile damage-entry FILE NAME OUT\n");
  return 2;
}

SaveLoad2::SLWriteStage g_failStage;
bool g_kill = false;

bool Fault(SaveLoad2::SLWriteStage stage, void*) {
  if (g_kill && stage == SaveLoad2::SLWriteStage::kRename) raise(SIGKILL);
  return !g_kill && stage == g_failStage;
}

int Variants(const std::string& file, const std::string& folder, const std::string& prefix) {
  const std::string bytes = ReadFile(file);
  if (bytes.size() < 0x40) {
    std::fprintf(stderr, "gw_savefile: %s is not a save file\n", file.c_str());
    return 1;
  }
  for (int i = 0; i < static_cast<int>(gwtools::SaveVariant::kCount); ++i) {
    const auto variant = static_cast<gwtools::SaveVariant>(i);
    const std::string path = folder + "/" + prefix + gwtools::SaveVariantName(variant) + ".sl2";
    if (!WriteFile(path, gwtools::MakeSaveVariant(bytes, variant))) {
      std::fprintf(stderr, "gw_savefile: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "write") {
    gwtools::SaveFileSpec spec;
    bool fail = false;
    for (int i = 3; i < argc; ++i) {
      const std::string a = argv[i];
      const bool more = i + 1 < argc;
      if (a == "--protect") {
        spec.key = kKey;
      } else if (a == "--slots" && more) {
        const int n = std::atoi(argv[++i]);
        if (n < 1 || n > 249) return Usage();
        spec.slots.clear();
        for (int s = 0; s < n; ++s) spec.slots.push_back(7 + static_cast<std::uint32_t>(s));
      } else if (a == "--size" && more) {
        spec.slotSize = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      } else if (a == "--seed" && more) {
        spec.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
      } else if (a == "--fail-at" && more) {
        const std::string s = argv[++i];
        fail = true;
        if (s == "open") g_failStage = SaveLoad2::SLWriteStage::kOpen;
        else if (s == "write") g_failStage = SaveLoad2::SLWriteStage::kWrite;
        else if (s == "sync") g_failStage = SaveLoad2::SLWriteStage::kSync;
        else if (s == "readback") g_failStage = SaveLoad2::SLWriteStage::kReadBack;
        else if (s == "rename") g_failStage = SaveLoad2::SLWriteStage::kRename;
        else return Usage();
      } else if (a == "--kill-before-rename") {
        g_kill = true;
      } else {
        return Usage();
      }
    }
    if (fail || g_kill) SaveLoad2::SLSetWriteFault(&Fault, nullptr);
    std::string error;
    if (!gwtools::WriteSaveFile(Wide(argv[2]), spec, &error)) {
      std::fprintf(stderr, "gw_savefile: %s: %s\n", argv[2], error.c_str());
      return 3;
    }
    std::printf("gw_savefile: wrote %s\n", argv[2]);
    return 0;
  }
  if (command == "variants" && argc == 4) return Variants(argv[2], argv[3], "");
  if (command == "damage-entry" && argc == 5) {
    std::string damaged;
    if (!gwtools::DamageEntryDigest(ReadFile(argv[2]), Wide(argv[3]), &damaged)) {
      std::fprintf(stderr, "gw_savefile: %s holds no entry %s\n", argv[2], argv[3]);
      return 1;
    }
    if (!WriteFile(argv[4], damaged)) {
      std::fprintf(stderr, "gw_savefile: cannot write %s\n", argv[4]);
      return 1;
    }
    return 0;
  }
  if (command == "seeds" && argc == 3) {
    const std::string folder = argv[2];
    const std::uint8_t secret[16] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                                     0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    XLiveLocalSetProtectionSecret(secret);
    for (int protect = 0; protect < 2; ++protect) {
      gwtools::SaveFileSpec spec;
      spec.slots = {6, 7, 8};
      spec.slotSize = 64;
      if (protect) spec.key = kKey;
      const std::string prefix = protect ? "protected-" : "plain-";
      const std::string path = folder + "/" + prefix + "good.sl2";
      std::string error;
      if (!gwtools::WriteSaveFile(Wide(path), spec, &error)) {
        std::fprintf(stderr, "gw_savefile: %s: %s\n", path.c_str(), error.c_str());
        return 3;
      }
      if (const int code = Variants(path, folder, prefix)) return code;
    }
    return 0;
  }
  return Usage();
}
