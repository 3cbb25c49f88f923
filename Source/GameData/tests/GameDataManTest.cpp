/*
 * Exercises the global game data manager: its counters, remote and extra player tables, blood
 * stains, save sections, pad link and debug pages. Most tests hold the manager through a scoped
 * owner, so the global is gone again before the next test. The save tests write to memory, check
 * offsets and sizes, then read the bytes back. A slot section is read into a staged copy, which
 * replaces the live data only when the read is ended with a commit. Several tests feed truncated
 * input to show that a failed read leaves the live state as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GameDataDebug.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/GameDataPadLink.h"
#include "Source/Input/PadQuery.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using NS_ZARN::GameDataMan;
using NS_ZARN::GameDataSlotContext;
using NS_ZARN::PlayerGameData;
using Bytes = std::vector<std::uint8_t>;

// The global manager for one test.
struct ScopedMan {
  // Creating while a manager exists returns the existing one, so two of these alive together share
  // one manager.
  ScopedMan() : man(GameDataMan::CreateGameDataMan()) {}
  ~ScopedMan() { GameDataMan::DeleteGameDataMan(); }
  GameDataMan* operator->() const { return man; }
  GameDataMan* man;
};

TEST(GameDataMan, PlayTimeAndDisconnectionPoints) {
  ScopedMan m;
  // 3599999000 ms is 999:59:59, the limit. Adding 100 s would still fit in 32 bits, so it is the
  // cap that holds the value here, not the integer range.
  m->m_playTime = 3599999000u;
  m->UpdatePlayTime(1.0f);
  m->UpdatePlayTime(100.0f);
  EXPECT_EQ(m->m_playTime, 3599999000u);
  EXPECT_EQ(m->GetPlayTimeSeconds(), 3599999u);
  m->m_playTime = 0;
  m->UpdatePlayTime(0.0339f);  // 33.9 ms, truncated
  EXPECT_EQ(m->m_playTime, 33u);

  // The points stay within 0 to 2000: 1950 + 100 stops at 2000, and 3 - 5 stops at 0.
  m->m_lanCutPoint = 1950;
  m->AddLanCutPoint(100);
  EXPECT_EQ(m->m_lanCutPoint, 2000);
  m->m_lanCutPoint = 3;
  m->AddLanCutPoint(-5);
  EXPECT_EQ(m->m_lanCutPoint, 0);
  // A timer at exactly 10.0 does not decay; the update that carries it above does.
  m->m_lanCutPoint = 5;
  m->m_lanCutTimer = 0.0f;
  m->UpdateLanCutDecay(10.0f);
  EXPECT_EQ(m->m_lanCutPoint, 5);
  EXPECT_EQ(m->m_lanCutTimer, 10.0f);
  // 10.0 + 0.5 passes the threshold, so one point goes and the timer restarts at 0; the extra 0.5
  // is not carried over.
  m->UpdateLanCutDecay(0.5f);
  EXPECT_EQ(m->m_lanCutPoint, 4);
  EXPECT_EQ(m->m_lanCutTimer, 0.0f);
  m->m_lanCutPoint = 0;
  m->UpdateLanCutDecay(11.0f);
  EXPECT_EQ(m->m_lanCutPoint, 0);
}

TEST(GameDataMan, CountersSaturateAndRevivalIndicesAreChecked) {
  ScopedMan m;
  // Counters stop at the largest 32-bit value instead of wrapping to 0. The true-death count
  // starts one below it, so the first increment reaches it and the second has no effect.
  m->m_deathNum = 4294967295u;
  m->m_trueDeathNum = 4294967294u;
  m->m_killBlack = 4294967295u;
  m->m_rescueWhite = 7;
  m->IncrementDeathNum();
  m->IncrementTrueDeathNum();
  m->IncrementTrueDeathNum();
  m->IncrementKillBlack();
  m->IncrementRescueWhite();
  EXPECT_EQ(m->m_deathNum, 4294967295u);
  EXPECT_EQ(m->m_trueDeathNum, 4294967295u);
  EXPECT_EQ(m->m_killBlack, 4294967295u);
  EXPECT_EQ(m->m_rescueWhite, 8u);
  m->IncrementRevivalCounter(2);
  // Valid indices are 0 to 2. Others are ignored on increment and read as 0.
  m->IncrementRevivalCounter(3);
  m->IncrementRevivalCounter(-1);
  EXPECT_EQ(m->GetRevivalCounter(2), 1);
  EXPECT_EQ(m->GetRevivalCounter(3), 0);
  EXPECT_EQ(m->GetRevivalCounter(0) + m->GetRevivalCounter(1), 0);
}

TEST(GameDataMan, RemoteSlotsAndPlayerSearch) {
  ScopedMan m;
  EXPECT_EQ(m->FindFreeRemoteSlot(), 0);
  m->TakeRemoteSlot(0);
  EXPECT_EQ(m->FindFreeRemoteSlot(), 1);
  // Taking the slot sets bit 0x01, so these three parts bring the state to 0x0f. Only with 0x10 as
  // well, giving 0x1f, is the slot complete.
  for (tl_uint8 bit : {0x02, 0x04, 0x08}) m->SetRemotePart(0, bit);
  EXPECT_EQ(m->GetRemoteState(0), 0x0f);
  EXPECT_FALSE(m->IsRemoteSlotComplete(0));
  m->SetRemotePart(0, 0x10);
  EXPECT_TRUE(m->IsRemoteSlotComplete(0));
  m->TakeRemoteSlot(1);
  for (tl_uint8 bit : {0x04, 0x08, 0x10}) m->SetRemotePart(1, bit);
  EXPECT_EQ(m->GetRemoteState(1), 0x1d);
  // Release clears the state, including the taken bit. Parts can still be set afterwards, but all
  // four give 0x1e, which is not complete without 0x01.
  m->ReleaseRemoteSlot(1);
  m->SetRemotePart(1, 0x02);
  for (tl_uint8 bit : {0x04, 0x08, 0x10}) m->SetRemotePart(1, bit);
  EXPECT_EQ(m->GetRemoteState(1), 0x1e);
  EXPECT_FALSE(m->IsRemoteSlotComplete(1));
  EXPECT_EQ(m->GetRemotePlayerGameData(3), nullptr);
  m->ReleaseRemoteSlot(3);  // ignored

  // The local data wins over a remote one with the same number, a remote over an extra.
  m->GetLocalPlayerGameData()->param.PlayerNo = 42;
  // Slot 2 was never taken, yet the search below finds its data: the lookup goes by player number,
  // not by slot state.
  m->GetRemotePlayerGameData(2)->param.PlayerNo = 42;
  EXPECT_EQ(m->FindPlayerGameData(42), m->GetLocalPlayerGameData());
  PlayerGameData* extra = m->CreateExtraPlayerGameData();
  ASSERT_NE(extra, nullptr);
  m->GetRemotePlayerGameData(2)->param.PlayerNo = extra->param.PlayerNo;
  EXPECT_EQ(m->FindPlayerGameData(extra->param.PlayerNo), m->GetRemotePlayerGameData(2));
  m->GetRemotePlayerGameData(2)->param.PlayerNo = -1;
  EXPECT_EQ(m->FindPlayerGameData(extra->param.PlayerNo), extra);
  EXPECT_EQ(m->FindPlayerGameData(12345), nullptr);
  // Flags by player number.
  m->GetRemotePlayerGameData(0)->param.PlayerNo = 7;
  EXPECT_TRUE(m->SetRemoteFlag(7));
  EXPECT_FALSE(m->SetRemoteFlag(8));
  EXPECT_EQ(m->GetRemoteFlag(7), 1);
  // Release also resets the player number to -1, so number 7 no longer leads to a slot and its
  // flag reads 0.
  m->ReleaseRemoteSlot(0);
  EXPECT_EQ(m->GetRemotePlayerGameData(0)->param.PlayerNo, -1);
  EXPECT_EQ(m->GetRemoteFlag(7), 0);
}

TEST(GameDataMan, ExtraPlayerDataTableOfForty) {
  ScopedMan m;
  std::vector<PlayerGameData*> made;
  for (int i = 0; i < 40; ++i) {
    made.push_back(m->CreateExtraPlayerGameData());
    ASSERT_NE(made.back(), nullptr);
    EXPECT_EQ(made.back()->param.PlayerNo, 10000000 + i);
    EXPECT_FALSE(made.back()->IsLocal());
  }
  EXPECT_EQ(m->CreateExtraPlayerGameData(), nullptr);
  m->ReleaseExtraPlayerGameData(made[17]);
  // The number follows the table index, 10000000 + 17, so a reused entry gets its old number back.
  // A running count would have given 10000040.
  PlayerGameData* again = m->CreateExtraPlayerGameData();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->param.PlayerNo, 10000017);
}

TEST(GameDataMan, StainsAndProfileState) {
  ScopedMan m;
  NS_ZARN::BloodStainRecord& own = *m->GetOwnBloodStain();
  NS_ZARN::BloodStainRecord& second = *m->GetSecondBloodStain();
  own.position[0] = 1.0f;
  own.placementRow1[1] = 2.0f;
  own.soul = 500;
  own.flag = 1;
  m->m_ownBloodStainExtraId = 9;
  second.position[2] = 3.0f;
  second.mapId = 0x0A020000;
  m->ClearOwnBloodStain();
  EXPECT_EQ(own.position[0], 0.0f);
  EXPECT_EQ(own.soul, -1);
  EXPECT_EQ(own.placementRow1[1], 2.0f);  // vectors 3 and 4 and the flag stay
  EXPECT_EQ(own.flag, 1);
  EXPECT_EQ(m->m_ownBloodStainExtraId, -1);
  EXPECT_EQ(second.position[2], 3.0f);
  // The extra id belongs to the own stain alone: clearing that stain resets it to -1, while
  // clearing the second one must keep it.
  m->m_ownBloodStainExtraId = 4;
  m->ClearSecondBloodStain();
  EXPECT_EQ(second.position[2], 0.0f);
  EXPECT_EQ(m->m_ownBloodStainExtraId, 4);

  m->m_deathNum = 3;
  m->m_trueDeathNum = 2;
  m->m_savedChrType = 8;
  m->m_playTime = 5000;
  m->m_lanCutPoint = 10;
  m->m_ownBloodStainPresent = 1;
  m->m_clearCount = 2;
  m->m_revivalCount[1] = 3;
  own.mapId = 0x01000000;
  // Resets the per-profile values but keeps the clear count and the revival counters, which have
  // to be cleared separately.
  m->ClearProfileState();
  EXPECT_EQ(m->m_deathNum + m->m_trueDeathNum, 0u);
  EXPECT_EQ(m->m_savedChrType, -1);
  EXPECT_EQ(m->m_playTime, 0u);
  EXPECT_EQ(m->m_lanCutPoint, 0);
  EXPECT_EQ(m->m_ownBloodStainPresent, 0);
  EXPECT_EQ(own.mapId, -1);
  EXPECT_EQ(m->m_clearCount, 2);
  EXPECT_EQ(m->m_revivalCount[1], 3);
  EXPECT_EQ(m->GetTrophyEquipData()->refreshed, 1);
}

TEST(GameDataMan, RegistersItsBlocksWhileItExists) {
  {
    ScopedMan m;
    EXPECT_EQ(NS_ZARN::FindLocalPlayerGameData(), m->GetLocalPlayerGameData());
    EXPECT_EQ(NS_ZARN::FindOptionData(), m->GetOptionData());
    EXPECT_EQ(NS_ZARN::FindProfileSummary(), m->GetProfileSummary());
    EXPECT_TRUE(m->GetLocalPlayerGameData()->IsLocal());
    EXPECT_FALSE(m->GetRemotePlayerGameData(0)->IsLocal());
    // A second create is not counted: the single delete at the end of this block still removes the
    // manager and unregisters its blocks.
    EXPECT_EQ(GameDataMan::CreateGameDataMan(), m.man);
  }
  EXPECT_EQ(GameDataMan::GetInstance(), nullptr);
  EXPECT_EQ(NS_ZARN::FindLocalPlayerGameData(), nullptr);
  EXPECT_EQ(NS_ZARN::FindOptionData(), nullptr);
}

// ---- the slot section

GameDataSlotContext Context() {
  GameDataSlotContext c;
  c.returnPointEntityId = 1022100;
  c.inPlay = true;
  c.loadChrType = 8;
  return c;
}

// The header must have room for 21 words. EXPECT is used because a fatal gtest assertion can't be
// used in a function that returns a value.
Bytes WriteSection(GameDataMan& m, tl_int32* header, const GameDataSlotContext& c = Context()) {
  gamedatatest::MemoryOut out;
  EXPECT_TRUE(m.WriteSlotSection(out, header, c));
  return out.bytes;
}

void Populate(GameDataMan& m) {
  PlayerGameData& p = *m.GetLocalPlayerGameData();
  p.param.Soul = 1234;
  p.param.vitality = 12;
  const tl_uint16 name[] = {u'A', u's', u'h', 0};
  p.SetName(name);
  m.GetQwcData()->character = {12.5f, -3.0f};
  m.m_ownBloodStainPresent = 1;
  m.GetOwnBloodStain()->soul = 800;
  m.m_ownBloodStainExtraId = 77;
  m.m_clearCount = 2;
  m.m_clearState = 1;
  m.m_itemComplete = 5;
  m.m_killBlack = 6;
  m.m_trueDeath = 1;
  m.m_deathNum = 9;
  // Differs from the context's loadChrType of 8, so a test can tell which of the two types a read
  // restored.
  m.m_savedChrType = 0;
  m.m_playTime = 12345678;
}

TEST(GameDataManSlot, HeaderWordsAreContiguousRuns) {
  ScopedMan m;
  Populate(*m.man);
  tl_int32 header[21] = {};
  const Bytes bytes = WriteSection(*m.man, header);
  EXPECT_EQ(header[2], 12345678);
  // Offsets count from the start of the header, whose 21 words take 84 bytes. Words 5, 7, 9 and 11
  // hold offsets and the word after each holds the size, so each run starts where the previous one
  // ends.
  EXPECT_EQ(header[5], 84);
  EXPECT_EQ(header[7], header[5] + header[6]);
  EXPECT_EQ(header[9], header[7] + header[8]);
  EXPECT_EQ(header[11], header[9] + header[10]);
  EXPECT_EQ(header[8], 64);
  // Presence byte, 68-byte record and 4-byte extra id of the own stain, then the second stain's
  // presence byte: 74 bytes.
  EXPECT_EQ(header[10], 1 + 68 + 4 + 1);  // the second stain is absent: its byte only
  EXPECT_EQ(header[12], 8);
  // The rest of the section: achievement record, eight counters, respawn, byte, type.
  const tl_int32 tail = static_cast<tl_int32>(NS_ZARN::TrophyEquipData::kSavedSize) + 4 * 3 + 2 + 4 * 3 + 4 + 1 + 4;
  // The section bytes don't include the header, so 84 is subtracted from the end of the last run
  // before the tail is added.
  EXPECT_EQ(static_cast<tl_int32>(bytes.size()), header[11] + header[12] - 84 + tail);
  // Counted from the end: a 4-byte type, the outside-play byte before it, and the 4-byte return
  // point at 9 bytes from the end.
  EXPECT_EQ(gamedatatest::GetWord(bytes, bytes.size() - 9), 1022100);
  EXPECT_EQ(bytes[bytes.size() - 5], 0);
  EXPECT_EQ(gamedatatest::GetWord(bytes, bytes.size() - 4), 8);
}

TEST(GameDataManSlot, StagedReadRoundTripsAndAFailedOneChangesNothing) {
  Bytes bytes;
  {
    // The source manager has to be gone before the next one is created; otherwise both names would
    // refer to the same object and the read would prove nothing.
    ScopedMan source;
    Populate(*source.man);
    tl_int32 header[21] = {};
    bytes = WriteSection(*source.man, header);
  }
  ScopedMan m;
  m->GetLocalPlayerGameData()->param.Soul = 5;
  // Cut short: nothing changes.
  for (size_t cut : {size_t{10}, size_t{400}, bytes.size() - 1}) {
    m->BeginStagedRead();
    gamedatatest::MemoryIn in(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    GameDataSlotContext c;
    EXPECT_FALSE(m->GetStaged()->ReadSlotSection(in, 57, c)) << cut;
    m->EndStagedRead(false);
    EXPECT_EQ(m->GetLocalPlayerGameData()->param.Soul, 5) << cut;
    EXPECT_EQ(m->m_clearCount, 0);
    EXPECT_EQ(m->m_ownBloodStainPresent, 0);
  }
  m->BeginStagedRead();
  gamedatatest::MemoryIn in(bytes);
  GameDataSlotContext c;
  ASSERT_TRUE(m->GetStaged()->ReadSlotSection(in, 57, c));
  EXPECT_EQ(c.returnPointEntityId, 1022100);
  EXPECT_FALSE(c.savedOutsidePlay);
  EXPECT_EQ(m->GetLocalPlayerGameData()->param.Soul, 5);  // not before the commit
  m->EndStagedRead(true);
  PlayerGameData& p = *m->GetLocalPlayerGameData();
  EXPECT_EQ(p.param.Soul, 1234);
  EXPECT_EQ(p.param.vitality, 12);
  EXPECT_EQ(p.param.Name[0], u'A');
  EXPECT_EQ(m->GetQwcData()->character.x, 12.5f);
  EXPECT_EQ(m->m_ownBloodStainPresent, 1);
  EXPECT_EQ(m->GetOwnBloodStain()->soul, 800);
  EXPECT_EQ(m->m_ownBloodStainExtraId, 77);
  EXPECT_EQ(m->m_clearCount, 2);
  EXPECT_EQ(m->m_clearState, 1);
  EXPECT_EQ(m->m_itemComplete, 5);
  EXPECT_EQ(m->m_killBlack, 6u);
  EXPECT_EQ(m->m_trueDeath, 1);
  EXPECT_EQ(m->m_deathNum, 9u);
  // Saved in play, so the manager's own type 0 comes back, not the 8 in the section's last word.
  EXPECT_EQ(m->m_savedChrType, 0);
  // Written again, the section is the same bytes.
  tl_int32 header[21] = {};
  // The return point and the last type come from the context, not from the manager, so the bytes
  // match only because the same context is used for both writes.
  EXPECT_EQ(WriteSection(*m.man, header), bytes);
}

TEST(GameDataManSlot, StainBytesAndTheOutsidePlayByte) {
  ScopedMan source;
  Populate(*source.man);
  source->m_ownBloodStainPresent = 0;
  source->m_trueDeath = 1;
  GameDataSlotContext outside = Context();
  outside.inPlay = false;
  outside.loadChrType = 8;
  tl_int32 header[21] = {};
  Bytes bytes = WriteSection(*source.man, header, outside);
  // The own stain byte 0 is followed directly by the second stain's byte.
  const size_t stains = static_cast<size_t>(header[9] - 84);
  EXPECT_EQ(header[10], 2);
  EXPECT_EQ(bytes[stains], 0);
  EXPECT_EQ(bytes[stains + 1], 0);
  // A true-death byte of 5 reads as 1.
  const size_t trueDeath = bytes.size() - (4 + 1 + 4 + 4 + 4 + 4 + 1 + 1);
  ASSERT_EQ(bytes[trueDeath], 1);
  bytes[trueDeath] = 5;
  ScopedMan m;
  // With an absent stain in the section, the commit must reset these leftovers to -1 rather than
  // keep them.
  m->GetOwnBloodStain()->soul = 100;
  m->m_ownBloodStainExtraId = 3;
  m->BeginStagedRead();
  gamedatatest::MemoryIn in(bytes);
  GameDataSlotContext c;
  ASSERT_TRUE(m->GetStaged()->ReadSlotSection(in, 57, c));
  EXPECT_TRUE(c.savedOutsidePlay);
  m->EndStagedRead(true);
  EXPECT_EQ(m->m_ownBloodStainPresent, 0);
  EXPECT_EQ(m->GetOwnBloodStain()->soul, -1);
  EXPECT_EQ(m->m_ownBloodStainExtraId, -1);
  EXPECT_EQ(m->m_trueDeath, 1);
  // Read while outside play: the saved type is item 10's.
  EXPECT_EQ(m->m_savedChrType, 8);
}

TEST(GameDataManSlot, DisconnectionPointsAndRevivalCounters) {
  ScopedMan m;
  m->m_lanCutPending = 1;
  m->m_lanCutPoint = 1950;
  gamedatatest::MemoryOut out;
  ASSERT_TRUE(m->WriteLanCutPoint(out));
  // One pending byte and a 4-byte point count.
  ASSERT_EQ(out.bytes.size(), 5u);
  m->m_lanCutPoint = 0;
  m->m_lanCutTimer = 4.0f;
  gamedatatest::MemoryIn in(out.bytes);
  ASSERT_TRUE(m->ReadLanCutPoint(in, 57));
  EXPECT_EQ(m->m_lanCutPoint, 2000);  // + 100 for the pending byte, then the cap
  EXPECT_EQ(m->m_lanCutTimer, 0.0f);
  m->m_lanCutPoint = 33;
  // Version 50 has no such record: the read succeeds on empty input and resets both points and
  // pending byte.
  gamedatatest::MemoryIn none(Bytes{});
  ASSERT_TRUE(m->ReadLanCutPoint(none, 50));
  EXPECT_EQ(m->m_lanCutPoint, 0);
  EXPECT_EQ(m->m_lanCutPending, 0);

  m->m_revivalCount[0] = 4;
  m->m_revivalCount[2] = -1;
  gamedatatest::MemoryOut rev;
  ASSERT_TRUE(m->WriteRevivalCounters(rev));
  ASSERT_EQ(rev.bytes.size(), 12u);
  m->ClearRevivalCounters();
  // 11 of 12 bytes hold the first two counters in full, yet counter 0 stays 0: the three are taken
  // over together or not at all.
  gamedatatest::MemoryIn revIn(Bytes(rev.bytes.begin(), rev.bytes.begin() + 11));
  EXPECT_FALSE(m->ReadRevivalCounters(revIn));
  EXPECT_EQ(m->m_revivalCount[0], 0);
  gamedatatest::MemoryIn revAll(rev.bytes);
  ASSERT_TRUE(m->ReadRevivalCounters(revAll));
  EXPECT_EQ(m->m_revivalCount[0], 4);
  EXPECT_EQ(m->m_revivalCount[2], -1);
}

TEST(GameDataManProfile, EntryLayoutAndAFailedReadChangesNothing) {
  ScopedMan m;
  m->GetOptionData()->bytes[0] = 9;
  m->GetProfileSummary()->SetSlotUsed(3);
  m->m_grade = 4;
  gamedatatest::MemoryOut out;
  ASSERT_TRUE(m->WriteProfileEntry(out, 0xA5));
  const Bytes& bytes = out.bytes;
  EXPECT_EQ(gamedatatest::GetWord(bytes, 0), 19);
  EXPECT_EQ(bytes[4], 9);
  // The grade follows the 4-byte version, the 16 option bytes and the profile summary. After it
  // come the caller's byte and 178 more bytes.
  const size_t grade = 4 + 16 + NS_ZARN::ProfileSummary::kSavedSize;
  EXPECT_EQ(gamedatatest::GetWord(bytes, grade), 4);
  EXPECT_EQ(bytes[grade + 4], 0xA5);
  EXPECT_EQ(bytes.size(), grade + 5 + 178);

  // The live values are changed after writing, so the short read can be seen to leave them alone
  // and the full read to restore them.
  m->GetOptionData()->bytes[0] = 1;
  m->GetProfileSummary()->ClearSlotUsed(3);
  m->m_grade = 0;
  // Only the last byte is missing, so every checked field is present in the input. The outputs
  // must stay untouched too, hence version is still -1.
  gamedatatest::MemoryIn shortIn(Bytes(bytes.begin(), bytes.end() - 1));
  tl_int32 version = -1;
  tl_uint8 byte = 0;
  EXPECT_FALSE(m->ReadProfileEntry(shortIn, &version, &byte));
  EXPECT_EQ(m->GetOptionData()->bytes[0], 1);
  EXPECT_FALSE(m->GetProfileSummary()->IsSlotUsed(3));
  EXPECT_EQ(version, -1);
  gamedatatest::MemoryIn in(bytes);
  ASSERT_TRUE(m->ReadProfileEntry(in, &version, &byte));
  EXPECT_EQ(version, 19);
  EXPECT_EQ(byte, 0xA5);
  EXPECT_EQ(m->GetOptionData()->bytes[0], 9);
  EXPECT_TRUE(m->GetProfileSummary()->IsSlotUsed(3));
  EXPECT_EQ(m->m_grade, 4);
}

// ---- the pad queries' link

TEST(GameDataPadLink, CameraDirectionsAndSavedCharacters) {
  // Made before the manager exists, and the same link sees the data later, so it looks the manager
  // up on use. Until then it gives direction 1 and a count of 0.
  NS_ZARN::GameDataPadQueryLink link;
  EXPECT_FALSE(link.HasOptionData());
  EXPECT_EQ(link.GetCameraXDirection(), 1);
  EXPECT_EQ(link.GetSaveCharacterCount(), 0);
  ScopedMan m;
  ASSERT_TRUE(link.HasOptionData());
  // The defaults: both directions 1 (not reversed).
  EXPECT_EQ(link.GetCameraXDirection(), 1);
  EXPECT_EQ(link.GetCameraYDirection(), 1);
  m->GetOptionData()->bytes[NS_ZARN::OptionData::kCameraAxisInverse] = 0;
  EXPECT_EQ(link.GetCameraYDirection(), 0);
  // Only flags of 1 count as a saved character.
  m->GetProfileSummary()->flags[2] = 1;
  m->GetProfileSummary()->flags[5] = 2;
  EXPECT_EQ(link.GetSaveCharacterCount(), 1);
}

// ---- debug pages

TEST(GameDataDebug, PlayTimeLine) {
  tl_wchar line[48];
  // 86399 s = 23 * 3600 + 59 * 60 + 59. Hours are padded to three digits, which is enough for the
  // limit of 999:59:59.
  NS_ZARN::FormatPlayTime(86399000u, line, 48);
  EXPECT_EQ(std::u16string(line), u"Play Time : 023:59:59");
  NS_ZARN::FormatPlayTime(3599999000u, line, 48);
  EXPECT_EQ(std::u16string(line), u"Play Time : 999:59:59");
  NS_ZARN::FormatPlayTime(0, line, 48);
  EXPECT_EQ(std::u16string(line), u"Play Time : 000:00:00");
}

TEST(GameDataDebug, PageOnlyUnderARootAndGoneWithTheManager) {
  {
    ScopedMan m;
    EXPECT_EQ(m->GetDebugNode(), nullptr);
  }
  // The manager's page hangs under this node, so the node has to outlive the manager.
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  GameDataMan* man = GameDataMan::CreateGameDataMan(nullptr, &root);
  ASSERT_NE(man->GetDebugNode(), nullptr);
  EXPECT_EQ(root.GetChildCount(), 1u);
  EXPECT_GE(man->GetDebugNode()->GetChildCount(), 18u);
  // The play-time tweakers step by their own steps, reset to the value they were made
  // with, and stop at the limit.
  NS_ZARN::DbgMenuItem* x1000 = man->GetDebugNode()->GetChild(3);
  NS_ZARN::DbgMenuInput input;
  input.flags = NS_ZARN::DbgMenuInput::kIncrease;
  x1000->Update(input, 0);
  EXPECT_EQ(man->m_playTime, 1000u);
  // The step of 1000 ms is multiplied by 10 here, 1000 + 10000 = 11000, and by 100 below, adding
  // 100000.
  input.flags = NS_ZARN::DbgMenuInput::kIncrease | NS_ZARN::DbgMenuInput::kAccelerate | NS_ZARN::DbgMenuInput::kTimes10;
  x1000->Update(input, 0);
  EXPECT_EQ(man->m_playTime, 11000u);
  input.flags = NS_ZARN::DbgMenuInput::kIncrease | NS_ZARN::DbgMenuInput::kAccelerate | NS_ZARN::DbgMenuInput::kTimes100;
  x1000->Update(input, 0);
  EXPECT_EQ(man->m_playTime, 111000u);
  input.flags = NS_ZARN::DbgMenuInput::kReset;
  x1000->Update(input, 0);
  EXPECT_EQ(man->m_playTime, 0u);
  // Only 10 ms remain below the limit, less than one step. The value stops at the limit even
  // though the wrap flag is set.
  man->m_playTime = GameDataMan::kMaxPlayTimeMs - 10;
  input.flags = NS_ZARN::DbgMenuInput::kIncrease | NS_ZARN::DbgMenuInput::kWrapUp;
  x1000->Update(input, 0);
  EXPECT_EQ(man->m_playTime, GameDataMan::kMaxPlayTimeMs);
  // The option and player pages follow under it; the total-soul tweaker wraps only from
  // its limit.
  ASSERT_NE(man->m_blockPages[0], nullptr);
  ASSERT_NE(man->m_blockPages[1], nullptr);
  EXPECT_EQ(man->m_blockPages[0]->GetChildCount(), 16u);
  NS_ZARN::DbgMenuItem* totalSoul = man->m_blockPages[1]->GetChild(2);
  man->GetLocalPlayerGameData()->param.TotalGetSoul = 999999998;
  // The first update reaches 999999999 and stops there; the second starts at the limit and wraps
  // to 0.
  input.flags = NS_ZARN::DbgMenuInput::kIncrease | NS_ZARN::DbgMenuInput::kWrapUp;
  totalSoul->Update(input, 0);
  EXPECT_EQ(man->GetLocalPlayerGameData()->param.TotalGetSoul, 999999999);
  totalSoul->Update(input, 0);
  EXPECT_EQ(man->GetLocalPlayerGameData()->param.TotalGetSoul, 0);
  // Deleting the manager must also detach its page, or root would keep a child that no longer
  // exists.
  GameDataMan::DeleteGameDataMan();
  EXPECT_EQ(root.GetChildCount(), 0u);
}

}  // namespace
