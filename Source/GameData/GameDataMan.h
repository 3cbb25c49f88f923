// The root of the save-data model: one manager that owns every block of the current
// character's progress (the local player's data, the three remote players', the extra
// player data of player-bodied characters, the tendencies, the achievement-equipment
// record, the option blocks and the profile summary) and the loose counters of the
// character. It writes and reads the game-data section of a character slot and the
// profile entry through the blocks; it never touches files. Main thread only.
#pragma once

#include <memory>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/GameData/QwcData.h"
#include "Source/GameData/TrophyEquipData.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace NS_ZARN {

class DbgMenuItemNode;

// A bloodstain as saved: a raw 68-byte record.
struct BloodStainRecord {
  static constexpr tl_uint32 kSize = 68;
  tl_float32 position[3] = {};
  tl_float32 position2[3] = {};
  tl_float32 placementRow1[3] = {};
  tl_float32 placementRow0[3] = {};
  tl_int32 id = -1;
  tl_int32 heroPoint = -1;
  tl_int32 soul = -1;
  tl_int32 mapId = -1;
  tl_uint8 flag = 0;

  void Store(tl_uint8 (&out)[kSize]) const;
  void Load(const tl_uint8 (&in)[kSize]);
  // Vectors 1 and 2 zero, the four ids -1 (vectors 3 and 4 and the flag stay).
  void Clear();
};

// What the game manager puts into and takes from the game-data section.
struct GameDataSlotContext {
  // Written.
  tl_int32 returnPointEntityId = -1;
  bool inPlay = true;         // the world was being played
  tl_int32 loadChrType = 8;   // item 10: 8 or 0
  // The clear count kept aside while the player visits another world (its own, which the
  // slot keeps instead of the host's the visit put in place); unset: the current one.
  bool hasPendingClearCount = false;
  tl_int32 pendingClearCount = 0;
  // Read back.
  bool savedOutsidePlay = false;
};

class GameDataMan {
 public:
  static constexpr tl_int32 kRemoteSlots = 3;
  static constexpr tl_int32 kExtraSlots = 40;
  static constexpr tl_int32 kExtraPlayerNumberBase = 10000000;
  static constexpr tl_uint32 kMaxPlayTimeMs = 3599999000u;
  static constexpr tl_int32 kMaxLanCutPoint = 2000;
  static constexpr tl_float32 kLanCutDecaySeconds = 10.0f;
  static constexpr tl_uint8 kRemoteComplete = 0x1f;
  static constexpr tl_int32 kProfileEntryVersion = 19;

  // ---- the one manager
  // Creates the manager with its blocks (nothing when it exists): the PC option block
  // over the given settings store, the debug page under the root when one is given.
  static GameDataMan* CreateGameDataMan(PcOptionSettings* settings = nullptr, DbgMenuItemNode* debugRoot = nullptr);
  static void DeleteGameDataMan();
  static GameDataMan* GetInstance();

  GameDataMan(PcOptionSettings* settings, DbgMenuItemNode* debugRoot);
  virtual ~GameDataMan();
  GameDataMan(const GameDataMan&) = delete;
  GameDataMan& operator=(const GameDataMan&) = delete;

  virtual void DestroyDebugMenu();

  // ---- play time and disconnection points
  tl_uint32 GetPlayTimeSeconds() const { return m_playTime / 1000; }
  void SetPlayTimeMs(tl_uint32 ms) { m_playTime = ms < kMaxPlayTimeMs ? ms : kMaxPlayTimeMs; }
  void UpdatePlayTime(tl_float32 dt);
  void AddLanCutPoint(tl_int32 delta);
  void UpdateLanCutDecay(tl_float32 dt);

  // ---- counters
  void IncrementDeathNum() { Saturate(m_deathNum); }
  void IncrementTrueDeathNum() { Saturate(m_trueDeathNum); }
  void IncrementKillBlack() { Saturate(m_killBlack); }
  void IncrementRescueWhite() { Saturate(m_rescueWhite); }
  void ResetClearState();
  void IncrementRevivalCounter(tl_int32 i);
  tl_int32 GetRevivalCounter(tl_int32 i) const { return i >= 0 && i <= 2 ? m_revivalCount[i] : 0; }
  void ClearRevivalCounters();

  // ---- blocks
  PlayerGameData* GetLocalPlayerGameData() { return m_playerGameData.get(); }
  ProfileSummary* GetProfileSummary() { return m_profileSummary.get(); }
  PcOptionData* GetPcOptionData() { return m_pcOptionData.get(); }
  OptionData* GetOptionData() { return m_optionData.get(); }
  QwcData* GetQwcData() { return m_qwcData.get(); }
  TrophyEquipData* GetTrophyEquipData() { return m_trophyEquipData.get(); }
  BloodStainRecord* GetOwnBloodStain() { return m_ownBloodStain.get(); }
  BloodStainRecord* GetSecondBloodStain() { return m_secondBloodStain.get(); }

  // ---- remote players
  PlayerGameData* GetRemotePlayerGameData(tl_int32 i);
  tl_int32 FindFreeRemoteSlot() const;
  void TakeRemoteSlot(tl_int32 i);
  void SetRemotePart(tl_int32 i, tl_uint8 bit);
  bool IsRemoteSlotComplete(tl_int32 i) const { return i >= 0 && i < kRemoteSlots && m_remoteState[i] == kRemoteComplete; }
  tl_uint8 GetRemoteState(tl_int32 i) const { return i >= 0 && i < kRemoteSlots ? m_remoteState[i] : 0; }
  void ReleaseRemoteSlot(tl_int32 i);
  tl_uint8 GetRemoteFlag(tl_int32 playerNumber) const;
  bool SetRemoteFlag(tl_int32 playerNumber);
  PlayerGameData* FindPlayerGameData(tl_int32 playerNumber);

  // ---- extra player data of player-bodied characters
  PlayerGameData* CreateExtraPlayerGameData();
  void ReleaseExtraPlayerGameData(PlayerGameData* data);

  // ---- stains and the character's profile state
  void ClearOwnBloodStain();
  void ClearSecondBloodStain();
  void ClearProfileState();
  void ResetProfileDefaults(const TLSystemProperties* properties = nullptr);

  // ---- the character slot's game-data section and its small trailing sections
  // Part 1 of the slot; fills header words 2 and 5-12.
  // The offsets in the header count from the section's own offset in the slot.
  static constexpr tl_int32 kSectionOffset = 84;
  bool WriteSlotSection(TLIO::TLOutputStream& stream, tl_int32* header, const GameDataSlotContext& context,
                        tl_int32 sectionOffset = kSectionOffset);
  // Reads into this manager; a damaged section may leave it partly replaced, so the
  // game reads through a staged copy (BeginStagedRead / CommitStagedRead).
  bool ReadSlotSection(TLIO::TLInputStream& stream, tl_int32 version, GameDataSlotContext& context);
  bool WriteLanCutPoint(TLIO::TLOutputStream& stream);
  bool ReadLanCutPoint(TLIO::TLInputStream& stream, tl_int32 version);
  bool WriteRevivalCounters(TLIO::TLOutputStream& stream);
  bool ReadRevivalCounters(TLIO::TLInputStream& stream);

  // A staged slot read: the section and trailers are read into a scratch manager, and
  // this one takes them in only when the whole slot was read.
  void BeginStagedRead();
  GameDataMan* GetStaged() { return m_staged.get(); }
  void EndStagedRead(bool commit);

  // ---- the profile entry (slot 10); a failed read changes nothing
  bool WriteProfileEntry(TLIO::TLOutputStream& stream, tl_uint8 callerByte);
  bool ReadProfileEntry(TLIO::TLInputStream& stream, tl_int32* version, tl_uint8* callerByte);
  // The profile entry's own values a character slot carries a copy of: the 16 option bytes
  // and the grade. A failed read changes nothing; the bytes read are brought into range.
  bool WriteProfileCopy(TLIO::TLOutputStream& stream);
  bool ReadProfileCopy(TLIO::TLInputStream& stream);

  // ---- fields
  tl_uint8 m_ownBloodStainPresent = 0;
  // The character type the local player takes at the next load (-1: none asked).
  tl_int32 m_nextChrType = -1;
  tl_int32 m_ownBloodStainExtraId = -1;
  tl_uint8 m_secondBloodStainPresent = 0;
  tl_int32 m_clearCount = 0;
  tl_int32 m_clearState = 0;
  tl_uint8 m_fullRecover = 0;
  tl_int32 m_itemComplete = 0;
  tl_uint32 m_rescueWhite = 0;
  tl_uint32 m_killBlack = 0;
  tl_uint8 m_trueDeath = 0;
  tl_uint32 m_trueDeathNum = 0;
  tl_uint32 m_deathNum = 0;
  tl_int32 m_savedChrType = -1;
  tl_uint8 m_savedOutsidePlay = 0;
  tl_uint8 m_lanCutPending = 0;
  tl_uint32 m_playTime = 0;
  tl_int32 m_lanCutPoint = 0;
  tl_float32 m_lanCutTimer = 0.0f;
  tl_int32 m_grade = 0;
  tl_int32 m_deathState = 0;
  tl_uint8 m_deathPenaltySkip = 0;
  tl_int32 m_revivalCount[3] = {};
  tl_uint8 m_useNpcPlayerDebugMenu = 0;
  // The respawn point read back from the last slot's section.
  tl_int32 m_readReturnPointEntityId = -1;

  DbgMenuItemNode* GetDebugNode() const { return m_debugNode; }
  // The "Change Character Param" page under the manager's page: one entry per
  // "CharaInitParam" row that applies the row to the local player's data (nothing
  // without the manager's page, or once the page exists).
  void BuildCharaParamDebugPage();
  // The option and local player pages and the character-parameter page under the
  // manager's page (null without it).
  DbgMenuItemNode* m_blockPages[3] = {};

 private:
  static void Saturate(tl_uint32& counter) {
    if (counter != 0xFFFFFFFFu) ++counter;
  }
  void BuildDebugMenu(DbgMenuItemNode* root);
  void CopyCountersFrom(const GameDataMan& other);

  std::unique_ptr<TrophyEquipData> m_trophyEquipData;
  std::unique_ptr<PlayerGameData> m_playerGameData;
  std::unique_ptr<PlayerGameData> m_remotePlayerGameData[kRemoteSlots];
  tl_uint8 m_remoteState[kRemoteSlots] = {};
  std::unique_ptr<PlayerGameData> m_extraPlayerGameData[kExtraSlots];
  std::unique_ptr<BloodStainRecord> m_ownBloodStain;
  std::unique_ptr<BloodStainRecord> m_secondBloodStain;
  std::unique_ptr<OptionData> m_optionData;
  std::unique_ptr<ProfileSummary> m_profileSummary;
  std::unique_ptr<PcOptionData> m_pcOptionData;
  std::unique_ptr<QwcData> m_qwcData;
  tl_uint8 m_remoteFlag[kRemoteSlots] = {};
  DbgMenuItemNode* m_debugNode = nullptr;
  bool m_registered = false;
  std::unique_ptr<GameDataMan> m_staged;
  GameDataSlotContext m_stagedContext;
};

}  // namespace NS_ZARN
