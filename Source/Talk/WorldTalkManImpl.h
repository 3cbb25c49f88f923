// The field's talk manager. It mirrors the world's areas and blocks with one area talk
// per map area and one block talk per map block, follows their loading with a small
// state machine each, loads a block's talk scripts and makes one talk unit per talking
// character of the block (a character whose layout entry carries a talk id above 0): a
// VaRerez machine run from the script "t%06d", its environment (VaRerezTalkEnv), its
// event listener (VaRerezTalkEvent) and the character's talk instance (NpcTalkIns). Each
// frame it steps the units of the characters near the player, follows how far the player
// moved, and keeps the global talk states the talk scripts, the action-button prompts
// and the player's controls read (talk button, talking flag, the talking character, the
// shuffled table of random numbers).
//
// It also keeps the talk-script operations' older records (the entry table, the talk
// queue). The field makes the manager with its area and deletes it with it; one global
// instance. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Event/TalkLinks.h"

namespace VaRerez::detail {
class VaRerezMachineImpl;
}  // namespace VaRerez::detail

namespace NS_ZARN {

class EsdResCap;
class FileCap;
class NpcTalkIns;
class VaRerezTalkEnv;
class VaRerezTalkEvent;
class WorldBlockInfo;
class WorldAreaInfo;
class WorldInfo;
class WorldFileSource;
class WorldTalkManImpl;
class DbgMenuNode;

// One queued talk request.
struct TalkQueueEntry {
  TalkQueueEntry* next = nullptr;
  tl_int32 value = 0;
};

// The block-part load states the talk parts share with the AI and navigation parts.
enum TalkPartState : tl_int32 {
  kTalkStarting = 0,
  kTalkLoading = 1,
  kTalkActive = 2,
  kTalkReleasing = 3,
  kTalkReleased = 4,
  kTalkIdle = 5,
};

class WorldBlockTalk;

class WorldAreaTalk {
 public:
  WorldAreaTalk() {}
  virtual ~WorldAreaTalk() {}
  void RequestLoad();
  void RequestRelease();
  void Step();
  void Update(tl_float32 dt);

  WorldAreaInfo* area = nullptr;
  tl_int32 blockCount = 0;
  WorldBlockTalk* firstBlock = nullptr;
  tl_int32 state = kTalkIdle;
  tl_uint8 loadRequested = 0;
  tl_uint8 releasePending = 0;
};

class WorldBlockTalk {
 public:
  // One talk unit per talking character.
  struct EZ_STATE_MACHINE_INFO : TalkSlotRecord {
    tl_int32 worldBlockIndex = -1;
    VaRerez::detail::VaRerezMachineImpl* machine = nullptr;
    // The script the machine runs, held (one reference) while the machine lives: a bundle
    // released first would otherwise take the script and its machines with it.
    EsdResCap* script = nullptr;
    VaRerezTalkEnv* environment = nullptr;
    VaRerezTalkEvent* listener = nullptr;
    tl_int32 talkId = -1;
    NpcTalkIns* talk = nullptr;
    // The handle of the character that last damaged this one (TalkSlotRecord's
    // partnerHandle is the same record the talk events read and clear).
    tl_int32& AttackerHandle() { return partnerHandle; }
    tl_uint8 updateEnabled = 1;
  };

  WorldBlockTalk() {}
  virtual ~WorldBlockTalk() { Clear(); }

  void RequestLoad(FileCap* bundle);
  void RequestRelease();
  void Step();
  bool Load();
  void TryCreateUnits();
  bool CreateUnits();
  void UpdateUnits(tl_float32 dt);
  void Clear();
  void ForceExitTalks(tl_int32 exitCode);
  bool SetAttacker(tl_int32 talkId, tl_int32 handle);

  tl_int32 GetUnitCount() const { return unitCount; }
  EZ_STATE_MACHINE_INFO* GetUnit(tl_int32 i) const { return i >= 0 && i < unitCount ? &units[i] : nullptr; }

  WorldBlockInfo* block = nullptr;
  WorldAreaTalk* areaTalk = nullptr;
  WorldTalkManImpl* owner = nullptr;
  tl_int32 state = kTalkIdle;
  tl_uint8 loadRequested = 0;
  tl_uint8 releasePending = 0;
  EZ_STATE_MACHINE_INFO* units = nullptr;
  tl_int32 unitCount = 0;
  tl_uint8 unitsCreated = 0;
  FileCap* bundle = nullptr;
  tl_uint8 separateScripts = 0;
  FileCap** scripts = nullptr;
  tl_int32 scriptCount = 0;
  tl_float32 updateDistance = 17.0f;
  tl_int32 waitCounter = 0;

 private:
  bool AllScriptsLoaded() const;
};

class WorldTalkManImpl : public TalkManagerLink {
 public:
  static constexpr tl_int32 kRandomTableSize = 100;
  static constexpr tl_float32 kUpdateDistance = 17.0f;
  static constexpr tl_float32 kMaxUnTalkTime = 2.5f;
  static constexpr tl_int32 kStartingGiveUpFrames = 255;

  // What the manager asks of the world around it: files, the ESD table and the player
  // and characters' positions. The default reaches the game's services.
  class Services {
   public:
    virtual ~Services() {}
    virtual FileCap* RequestFile(tl_int32 kind, const tl_wchar* path) = 0;
    virtual void ReleaseFile(FileCap* capsule) = 0;
    // True once the capsule has finished loading (load state 4).
    virtual bool IsFileLoaded(const FileCap* capsule);
    // The ESD named "t%06d" of the talk id, or null.
    virtual EsdResCap* FindTalkScript(tl_int32 talkId) = 0;
    // The player (the debug focus character when one is selected, else the local
    // player) and the character of the talk id: false when missing.
    virtual bool GetPlayerPosition(tl_float32 (&at)[3]) = 0;
    virtual bool GetNpcPosition(tl_int32 talkId, tl_float32 (&at)[3]) = 0;
    // GameMan's two-word generator.
    virtual tl_uint32 Random() = 0;
    // The talk ids (> 0) of the block layout's character entries, in their order;
    // false while the block has no layout.
    virtual bool CollectTalkIds(const WorldBlockInfo& block, tl_int32* ids, tl_int32 capacity, tl_int32* count) = 0;
  };
  enum FileKind : tl_int32 { kFileTalkBundle = 0, kFileEsd = 1 };

  explicit WorldTalkManImpl(WorldInfo* world = nullptr, Services* services = nullptr);
  ~WorldTalkManImpl() override;
  WorldTalkManImpl(const WorldTalkManImpl&) = delete;
  WorldTalkManImpl& operator=(const WorldTalkManImpl&) = delete;

  // The one instance: null from Create when it exists. Installs itself as the talk
  // links' talk manager while it lives.
  static WorldTalkManImpl* Create(WorldInfo* world = nullptr, Services* services = nullptr);
  static void Destroy();
  static WorldTalkManImpl* GetInstance();

  bool RequestAreaLoad(tl_int32 areaIndex);
  bool RequestAreaRelease(tl_int32 areaIndex);
  bool RequestBlockLoad(tl_int32 worldBlockIndex, FileCap* bundle);
  bool RequestBlockRelease(tl_int32 worldBlockIndex);
  void Update(tl_float32 dt);
  bool SetNpcAttacker(tl_int32 worldBlockIndex, tl_int32 talkId, tl_int32 handle);
  void ForceExitAllTalks() override;
  void FinishTalk() override;
  void ShuffleRandomTable(tl_int32 length);
  void NextRandom();
  tl_int32 GetRandom() const { return randomTable_[randomIndex_]; }
  tl_int32 GetRandomLength() const { return randomLength_; }
  bool IsExclusiveMenuOpen() const;

  tl_int32 GetAreaCount() const { return areaCount_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldAreaTalk* GetAreaTalk(tl_int32 i) { return i >= 0 && i < areaCount_ ? &areas_[i] : nullptr; }
  WorldBlockTalk* GetBlockTalk(tl_int32 i) { return i >= 0 && i < blockCount_ ? &blocks_[i] : nullptr; }
  // The first talk instance of the talk id in any active block, or null.
  NpcTalkIns* FindTalkIns(tl_int32 talkId) const;
  Services& GetServices() { return *services_; }

  // ---- global talk state
  // Written every frame by the in-world step from the action-button prompt.
  void SetTalkButton(bool pressed, tl_int32 talkId) override {
    talkButtonPressed_ = pressed;
    talkButtonTalkId_ = pressed ? talkId : -1;
  }
  bool IsTalkButtonPressed() const override { return talkButtonPressed_; }
  tl_int32 GetTalkButtonTalkId() const { return talkButtonTalkId_; }
  bool IsTalking() const override { return talking_; }
  void SetTalking(bool talking) override { talking_ = talking; }
  tl_int32 GetNowTalkingId() const { return talkValue_; }
  tl_float32 GetTalkingTime() const override { return talkingTime_; }
  tl_float32 GetPlayerMoveDistance() const { return playerMoveDistance_; }
  const tl_float32* GetPlayerPositionSample() const { return playerSample_; }
  void RequestMoveUpdate() { requestMoveUpdate_ = true; }
  void SetPlayerDamaged(bool damaged, tl_int32 attacker) {
    playerDamaged_ = damaged;
    playerDamageAttacker_ = attacker;
  }
  bool IsPlayerDamaged() const { return playerDamaged_; }
  tl_int32 GetPlayerDamageAttacker() const { return playerDamageAttacker_; }
  bool IsBonfire() const { return bonfire_; }

  // ---- TalkManagerLink (the talk events)
  void SetTalkShown(bool) override { RequestMoveUpdate(); }
  void SetTalkPromptActive(bool) override {}
  void SetBonfireLoop(bool loop) override { bonfire_ = loop; }
  void SetPendingFlag(bool pending) override { playerDamaged_ = pending; }
  void SetPendingIndex(tl_int32 index) override { playerDamageAttacker_ = index; }
  void SetInputHoldTime(float seconds) override { talkingTime_ = seconds; }
  tl_int8 GetDialogTypeOverride() const override {
    return eventEmulation_ && emulatedDialogType_ != 255 ? static_cast<tl_int8>(emulatedDialogType_) : -1;
  }
  void SetCurrentTalkId(tl_int32 talkId) override { SetTalkValue(talkId); }
  void ResetLineOrder(tl_uint8 count) override { ShuffleRandomTable(count); }
  void NextLine() override { NextRandom(); }

  // The environment emulation of the debug page (bonfire answers of queries 37-39).
  bool envEmulation = false;
  bool emulatedBonfireValid = false;
  tl_int32 emulatedBonfireLevel = 0;
  bool emulatedBonfireParent = false;

  // ---- the talk-script operations' records
  // The table entry at the current index; -1 without a table or outside it.
  tl_int32 GetCurrentEntry() const;
  // The table is the caller's and must outlive its use here (null clears it).
  void SetEntryTable(const tl_int32* entries, tl_int32 count);
  void SetCurrentIndex(tl_int32 index) { currentIndex_ = index; }
  // The now talking id: the current value becomes the previous one.
  void SetTalkValue(tl_int32 value);
  tl_int32 GetTalkValue() const { return talkValue_; }
  tl_int32 GetPreviousTalkValue() const { return previousTalkValue_; }
  // The queue: appended at the back, taken from the front. False when memory ran out.
  bool PushTalkQueueBack(tl_int32 value);
  const TalkQueueEntry* GetTalkQueueFront() const { return queueHead_; }
  tl_int32 GetTalkQueueCount() const { return queueCount_; }
  // Removes and frees the first entry; nothing when the queue is empty.
  void PopTalkQueueFront();

  // Cleared by the observer each frame, read by the talk environment.
  tl_uint8 talkOfferedThisFrame = 0;
  void ClearTalkOffered() override { talkOfferedThisFrame = 0; }

 private:
  void UpdatePlayerMove(tl_float32 dt);

  WorldInfo* world_;
  Services* services_;
  bool ownsServices_ = false;
  tl_int32 areaCount_ = 0;
  tl_int32 blockCount_ = 0;
  WorldAreaTalk areas_[9];
  WorldBlockTalk blocks_[27];
  bool talkButtonPressed_ = false;
  tl_int32 talkButtonTalkId_ = -1;
  bool talking_ = false;
  tl_float32 talkingTime_ = 0.0f;
  tl_float32 moveUpdateTime_ = 1.0f;
  tl_float32 curMoveUpdateTime_ = 0.0f;
  bool requestMoveUpdate_ = false;
  tl_float32 playerSample_[4] = {};
  tl_float32 playerMoveDistance_ = 0.0f;
  bool playerDamaged_ = false;
  tl_int32 playerDamageAttacker_ = -1;
  bool bonfire_ = false;
  tl_uint8 randomTable_[kRandomTableSize] = {};
  tl_uint8 randomLength_ = kRandomTableSize;
  tl_uint8 randomIndex_ = 0;
  bool eventEmulation_ = false;
  tl_uint8 emulatedDialogType_ = 255;

  const tl_int32* entries_ = nullptr;
  tl_int32 entryCount_ = 0;
  tl_int32 currentIndex_ = 0;
  tl_int32 talkValue_ = -1;
  tl_int32 previousTalkValue_ = -1;
  TalkQueueEntry* queueHead_ = nullptr;
  TalkQueueEntry* queueTail_ = nullptr;
  tl_int32 queueCount_ = 0;
};

}  // namespace NS_ZARN
