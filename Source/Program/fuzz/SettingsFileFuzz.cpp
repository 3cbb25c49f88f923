// The settings file read from fuzzed bytes: the file is read as it stands (its 51 keys at
// any value, strangers, damaged lines) and written back; the PC option block loaded from
// it keeps every option inside its range and every binding inside its 22 bits, and its
// store into the file and the read after it do too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Source/GameData/OptionData.h"
#include "Source/Program/ZarnIniFile.h"
#include "Source/Program/ZarnTitle.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPcOptions(const NS_ZARN::PcOptionData& o) {
  for (tl_int32 i = 0; i < NS_ZARN::PcOptionData::kOptions; ++i) {
    Check(o.GetOption(i) == NS_ZARN::PcOptionData::ClampOption(i, o.GetOption(i)));
  }
  for (const NS_ZARN::KeyBinding& b : o.bindings) Check((NS_ZARN::KeyBindingToWord(b) & ~0x3FFFFFu) == 0);
  for (tl_uint8 b : o.reserved) Check(b == 0);
}

std::filesystem::path g_base;
void RemoveBase() {
  std::error_code ignored;
  std::filesystem::remove_all(g_base, ignored);
}

// A scratch settings folder of this process, made once and removed at exit.
const std::string& SettingsFile() {
  static const std::string file = [] {
    std::filesystem::path base = std::filesystem::temp_directory_path() / ("gw-settings-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(base / "OSTR" / "Gloamward");
    g_base = base;
    std::atexit(&RemoveBase);
    const std::string text = base.string();
    const std::u16string wide(text.begin(), text.end());
    NS_ZARN::ZarnTitle::SetLocalAppDataFolder(wide.c_str());
    return (base / "OSTR" / "Gloamward" / "Gloamward.ini").string();
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  using namespace NS_ZARN;
  const std::string& path = SettingsFile();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ZarnIniFileImp::DestroyForTesting();
  ZarnIniFileImp* ini = ZarnIniFileImp::CreateInstance();
  Check(ini != nullptr);
  for (tl_int32 i = 0; i < ZarnIniFileImp::kKeyCount; ++i) ini->GetValue(i);
  ZarnIniPcOptionSettings settings;
  PcOptionData options(&settings);
  options.LoadFromSettings();
  CheckPcOptions(options);
  // Stored into the file and read back: still in range, the same values.
  options.StoreToSettings();
  PcOptionData again(&settings);
  again.LoadFromSettings();
  CheckPcOptions(again);
  for (tl_int32 i = 0; i < PcOptionData::kOptions; ++i) Check(again.GetOption(i) == options.GetOption(i));
  // A file that was no settings text was kept aside byte for byte; the copy goes, so that
  // a long run leaves no pile of them.
  if (!ini->GetKeptAside().empty()) {
    std::string kept;
    if (std::FILE* f = std::fopen(ini->GetKeptAside().c_str(), "rb")) {
      char chunk[4096];
      for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;) kept.append(chunk, got);
      std::fclose(f);
    }
    Check(kept == std::string(reinterpret_cast<const char*>(data), size));
    std::remove(ini->GetKeptAside().c_str());
  }
  ZarnIniFileImp::DestroyForTesting();
  return 0;
}
