/*
 * Checks the save slot summary: its slot flags, the filling of an entry from a player, the saved
 * byte form, and the loading of an entry into a preview player. The longest test is one chain: a
 * player fills slot 2, the summary is written, the bytes are damaged and read back, and the
 * undamaged entry then feeds a second player. The byte offsets build on a 16-byte header followed
 * by ten 368-byte records.
 */
#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using NS_ZARN::ProfileSummary;

class Sources : public NS_ZARN::ProfileSummarySources {
 public:
  // With hasField false the output stays untouched, so the update has to supply a map itself; the
  // first update below expects 0x0A020000.
  bool GetCurrentMapId(tl_int32& mapId) override {
    if (!hasField) return false;
    mapId = fieldMapId;
    return true;
  }
  tl_int32 GetSaveMapNameId() override { return saveMapName; }
  tl_uint32 GetPlayTimeMs() override { return playMs; }
  bool hasField = false;
  tl_int32 fieldMapId = 0;
  tl_int32 saveMapName = 0;
  tl_uint32 playMs = 0;
};

TEST(ProfileSummary, FlagsCountOnlyOnesAsUsed) {
  ProfileSummary s;
  EXPECT_EQ(0, s.FindFreeSlot());
  EXPECT_FALSE(s.AnySlotUsed());
  // CountSetFlags counts nonzero flags, while IsSlotUsed wants exactly 1, so a 2 is set yet not
  // used.
  s.flags[3] = 2;
  EXPECT_EQ(1, s.CountSetFlags());
  EXPECT_FALSE(s.IsSlotUsed(3));
  EXPECT_FALSE(s.AnySlotUsed());
  EXPECT_TRUE(s.SetSlotUsed(0));
  EXPECT_TRUE(s.IsSlotUsed(0));
  EXPECT_TRUE(s.AnySlotUsed());
  EXPECT_EQ(1, s.FindFreeSlot());
  EXPECT_FALSE(s.SetSlotUsed(10));
  EXPECT_FALSE(s.ClearSlotUsed(10));
  EXPECT_FALSE(s.IsSlotUsed(10));
  EXPECT_EQ(nullptr, s.GetEntry(10));
  // Gives 1, 2, 3, 1 and so on: no flag is zero, so no slot is free although some slots do not
  // count as used.
  for (tl_uint32 n = 0; n < 10; ++n) s.flags[n] = static_cast<tl_uint8>(n % 3 + 1);
  EXPECT_EQ(-1, s.FindFreeSlot());
  EXPECT_EQ(10, s.CountSetFlags());
  EXPECT_TRUE(s.ClearSlotUsed(4));
  EXPECT_EQ(4, s.FindFreeSlot());
}

TEST(ProfileSummary, UpdateFromPlayer) {
  NS_ZARN::PlayerGameData player;
  player.SetName(reinterpret_cast<const tl_uint16*>(u"Ashen"));
  player.param.SoulLv = 12;
  // Needs 33 bits; the entry is expected to keep the low 32, which are 5.
  player.param.TotalGetSoul = 0x1'0000'0005LL;
  player.param.Gender = 0;
  player.param.HairEyesColor = 6;
  player.faceData.SetSelectedSlot(77);
  player.equipGameData.GetAssembly().equipIds[21] = 123456;
  ProfileSummary s;
  Sources src;
  // Part seconds are dropped: 1999 ms must become 1, not 2.
  src.playMs = 1999;
  EXPECT_FALSE(s.UpdateSlotFromPlayer(10, player, src));
  ASSERT_TRUE(s.UpdateSlotFromPlayer(2, player, src));
  // The reference points into s, so the second update below shows through it.
  const NS_ZARN::ProfileSummaryEntry& e = *s.GetEntry(2);
  EXPECT_EQ(u"Ashen", std::u16string(reinterpret_cast<const char16_t*>(e.name)));
  EXPECT_EQ(1, e.playSeconds);
  EXPECT_EQ(5, e.totalGetSoul);
  EXPECT_EQ(0x0A020000, e.mapId);
  EXPECT_EQ(1810, e.placeTextId);
  EXPECT_EQ(0, s.flags[2]);  // left to the caller
  src.hasField = true;
  src.fieldMapId = 0x03010000;
  src.saveMapName = 42;
  ASSERT_TRUE(s.UpdateSlotFromPlayer(2, player, src));
  EXPECT_EQ(0x03010000, e.mapId);
  EXPECT_EQ(42, e.placeTextId);

  gamedatatest::MemoryOut out;
  ASSERT_TRUE(s.Write(out));
  ASSERT_EQ(3696u, out.bytes.size());
  const size_t at = 16 + 368 * 2;
  EXPECT_EQ(u'A', out.bytes[at]);
  EXPECT_EQ(12, gamedatatest::GetWord(out.bytes, at + 36));
  EXPECT_EQ(77, gamedatatest::GetWord(out.bytes, at + 64 + 8));
  EXPECT_EQ(123456, gamedatatest::GetWord(out.bytes, at + 240 + 4 + 4 * 28));
  EXPECT_EQ(6, out.bytes[at + 366]);

  // Damaged names are terminated, pads come back zero, and a short record fails.
  std::vector<std::uint8_t> bytes = out.bytes;
  // Fills all 17 name units and leaves no terminator; Read must put one at name[16].
  for (size_t i = at; i < at + 34; ++i) bytes[i] = 'Z';
  for (size_t i : {size_t{10}, size_t{15}, at + 34, at + 35, at + 56, at + 63, at + 367}) bytes[i] = 0xEE;
  ProfileSummary back;
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(back.Read(in, 58));
  EXPECT_EQ(0, back.GetEntry(2)->name[16]);
  gamedatatest::MemoryOut again;
  ASSERT_TRUE(back.Write(again));
  for (size_t i : {size_t{10}, size_t{15}, at + 34, at + 35, at + 56, at + 63, at + 367}) EXPECT_EQ(0, again.bytes[i]) << i;
  gamedatatest::MemoryIn shortIn(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
  EXPECT_FALSE(ProfileSummary().Read(shortIn, 58));

  NS_ZARN::PlayerGameData preview(false);
  NS_ZARN::LoadFromSummaryEntry(preview, *s.GetEntry(2));
  EXPECT_EQ(77, preview.faceData.GetSelectedSlot());
  EXPECT_EQ(0, preview.param.Gender);
  EXPECT_EQ(6, preview.param.HairEyesColor);
  // SoulLv is not carried over: the entry came from a player with 12, yet the preview stays at 0.
  EXPECT_EQ(0, preview.param.SoulLv);
  EXPECT_EQ(123456, preview.equipGameData.GetAssembly().equipIds[21]);
  EXPECT_EQ(u"Ashen", std::u16string(reinterpret_cast<const char16_t*>(preview.param.Name)));
}

TEST(ProfileSummary, UpdateWithoutLocalPlayerFails) {
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
  ProfileSummary s;
  EXPECT_FALSE(s.UpdateSlotFromPlayer(0));
  NS_ZARN::PlayerGameData player;
  NS_ZARN::RegisterLocalPlayerGameData(&player);
  EXPECT_TRUE(s.UpdateSlotFromPlayer(0));
  EXPECT_FALSE(s.UpdateSlotFromPlayer(10));
  // The local player ends with this scope, and a pointer left registered would dangle into later
  // tests.
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
}

}  // namespace
