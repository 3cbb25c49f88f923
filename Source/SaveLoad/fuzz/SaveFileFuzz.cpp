// Fuzz harness: a save file from outside (save files are user-writable) opened, checked for
// an in-place fit, mounted and every entry loaded, and checked whole, with protection on
// and off. Every damaged file ends with a code; nothing is allocated beyond the file's
// size. A file the whole-file check finds sound loads every entry it records; one it finds
// damaged is kept aside byte for byte.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Live/XLiveProtectedData.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"

namespace {

// The file the library reads, in a private folder made on first use.
const std::string& InputFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/gw-fuzz-save-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    static std::string made;
    made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    setenv("XDG_DATA_HOME", folder, 1);
    // The seeds' protected digests are made under this secret.
    static const std::uint8_t secret[16] = {0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
                                            0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A};
    XLiveLocalSetProtectionSecret(secret);
    return made + "/GLOAM0000.sl2";
  }();
  return path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace SaveLoad2;
  const std::string& file = InputFile();
  FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) return 0;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  const std::u16string path(file.begin(), file.end());
  for (int protect = 0; protect < 2; ++protect) {
    SLSetTitleInfoForTesting(u"", protect ? u"00112233445566778899AABBCCDDEEFF" : u"");
    SLContentFormat format;
    format.SetName(u"GLOAM");
    for (tl_uint32 i = 6; i <= 9; ++i) format.DefineSlot(i, 64);
    const tl_int32 whole = SLCheckWhole(format, path.c_str());
    Check(whole == kSLDone || whole == kSLBroken);
    {
      SLArchiveView view;
      const tl_int32 code = view.Open(path.c_str(), true, format);
      Check(whole == kSLBroken || code == kSLDone);
      Check(code == kSLDone || code == kSLBroken || code == kSLNoFile || code == kSLFailed);
      if (code == kSLDone) {
        Check(view.GetBlockSize() <= size);
        SLLoadContent load(format);
        for (tl_uint32 i = 6; i <= 9; ++i) {
          load.RequestSlot(i);
          TLTX::TLString name;
          SLMakeEntryName(i, name);
          const bool recorded = view.FindEntry(name.c_str()) != nullptr;
          const tl_int32 entry = SLLoadEntry(i, load, view);
          Check(entry == kSLDone || entry == kSLBroken || entry == kSLNoMemory);
          Check(whole == kSLBroken || !recorded || entry != kSLBroken);
          // What an entry loads comes out of the file.
          Check(load.GetSlotSize(i) <= size);
        }
      }
    }
    if (whole == kSLBroken) {
      TLTX::TLString kept;
      const tl_int32 aside = SLKeepFileAside(path.c_str(), u"damaged", kept);
      Check(aside == kSLDone || aside == kSLKeptBefore);
      const std::string copy(kept.c_str(), kept.c_str() + kept.size());
      std::string bytes;
      if (FILE* in = std::fopen(copy.c_str(), "rb")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, got);
        std::fclose(in);
      }
      Check(bytes == std::string(reinterpret_cast<const char*>(data), size));
      std::remove(copy.c_str());
    }
    SLSaveContent save(format);
    std::uint8_t slot[64] = {1, 2, 3};
    save.SetSlotData(7, slot, sizeof slot);
    const tl_int32 fit = SLFitCheck(save, path.c_str());
    Check(fit == kSLFitsInPlace || fit == kSLMustRebuild);
  }
  SLFreeTitleInfo();
  return 0;
}
