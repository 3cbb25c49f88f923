// What the save library's tests share: a scratch folder in the drive form, the title
// record set for a test, a fixed protection secret, and the game's content format.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platform/Live/XLiveProtectedData.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLSaveFile.h"

namespace sltest {

constexpr char16_t kKey[] = u"00112233445566778899AABBCCDDEEFF";
constexpr tl_uint32 kGameSlot = 393216;

inline std::string Bytes(tl_uint32 size, tl_uint32 seed) {
  std::string s(size, '\0');
  tl_uint32 x = seed * 2654435761u + 7;
  for (tl_uint32 i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// The game's format: "GLOAM", slot digests, indices 7..17 of 393216 bytes and 0 of any size.
inline void DefineGameFormat(SaveLoad2::SLContentFormat& format, tl_uint32 slotSize = kGameSlot) {
  format.SetName(u"GLOAM");
  format.SetAttribute1(false);
  format.SetAttribute3(true);
  format.SetSignatureEnabled(true);
  format.SetDeclaredSize(0x894000);
  format.SetSlotDigest(true);
  for (tl_uint32 i = 7; i <= 17; ++i) format.DefineSlot(i, slotSize);
  format.DefineSlot(0, 0);
}

class SaveLoadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::uint8_t secret[16] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    XLiveLocalSetProtectionSecret(secret);
    SetProtection(false);
  }
  void TearDown() override {
    SaveLoad2::SLSetWriteFault(nullptr, nullptr);
    SaveLoad2::SLFreeTitleInfo();
    XLiveLocalSetProtectionSecret(nullptr);
    XLiveLocalSetProtectedDataFailure(FALSE);
  }
  void SetProtection(bool on, const char16_t* titleId = u"") {
    ASSERT_TRUE(SaveLoad2::SLSetTitleInfoForTesting(titleId, on ? kKey : u""));
  }
  std::u16string Z(const std::string& name) const { return scratch_.Z(name); }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  std::string Read(const std::string& name) const { return gwtest::ReadFile(Path(name)); }

  gwtest::ScratchFolder scratch_{"gw-saveload"};
  gwtest::ScopedEnvironment dataHome_{"XDG_DATA_HOME", scratch_.Path()};
};

}  // namespace sltest
