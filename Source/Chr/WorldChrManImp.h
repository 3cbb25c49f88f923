// The world character manager: every character of the loaded field in slot tables (one
// per block, then the player table and the replay-ghost table), the character handles
// and their lookups by handle, short handle, map part, event entity id and talk id, and
// the small queries the other world subsystems put to the characters as a whole.
//
// One instance lives while a field is loaded, reached through GetInstance. It makes the
// two character worker threads with itself and ends them with itself; all character
// work runs on the main thread (the workers are never sent any).
//
// Main thread only; the lookups change nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrNetAiTable.h"

namespace NS_ZARN {

class ChrIns;
class PlayerIns;
class WorldInfo;
class WorldAreaInfo;
class WorldBlockInfo;
class WorldChrManImp;
class ChrProxyThreadMan;
class ChrInsManThread;
class DbgMenuItemNode;
class ChrViewTest;
class NetWorldChrSync;
struct NetPose;
struct ChrRemovalList;
struct MsbPartRef;
class MsbView;

class WorldAreaChr {
 public:
  WorldAreaChr(WorldAreaInfo* areaInfo, class WorldBlockChr* firstBlock);
  virtual ~WorldAreaChr() {}

  WorldAreaInfo* areaInfo;
  tl_int32 blockCount;
  class WorldBlockChr* firstBlock;
};

// An id -> character handle pair of a block's event entity id and talk id tables.
struct ChrIdHandle {
  tl_int32 id;
  tl_int32 handle;
};

class WorldBlockChr {
 public:
  WorldBlockChr(WorldBlockInfo* blockInfo, WorldAreaChr* area);
  virtual ~WorldBlockChr();

  // The character of entry index; null out of range.
  ChrIns* GetChrAt(tl_int32 index) const { return chrs.GetChr(index); }
  // The running block index (-1 without a block record).
  tl_int32 GetBlockIndex() const;
  // Builds the two id tables from the block's characters: each character's event entity
  // id (>= 0) and talk id (> 0) with its handle, sorted by id; where several characters
  // share an id, every pair of it carries the handle of the lowest entry.
  void BuildIdTables();
  void FreeIdTables();

  WorldBlockInfo* blockRec;
  WorldAreaChr* area;
  DrawGroupMask viewGroupMask = {};
  DrawGroupMask activeGroupMask = {};
  WorldChrEntryTable chrs;
  tl_int32 generatorCount = 0;
  void** generators = nullptr;
  tl_int32 entityIdCount = 0;
  ChrIdHandle* entityIds = nullptr;
  tl_int32 talkIdCount = 0;
  ChrIdHandle* talkIds = nullptr;
  const void* createLayout = nullptr;
  tl_int32 createArg = 0;
  tl_int32 createProgress = 0;
  DbgMenuItemNode* dbgNode = nullptr;
  void* dbgItem = nullptr;
  tl_int32 dbgTarget = -1;
  // The block's debug node with its export item (WorldChrManDebug.cpp).
  void CreateDebugNodes(WorldChrManImp& man);
  char dbgExportName[128] = {};
  // The block's debug node and item handed back to the debug menu, with the generators'
  // items (WorldChrManDebugTools.cpp).
  void ReleaseDebugNodes();
};

// The binary search of an id table: the handle of the id, -1 when absent or empty.
tl_int32 FindIdHandle(const ChrIdHandle* table, tl_int32 count, tl_int32 id);

class WorldChrManImp {
 public:
  static constexpr tl_int32 kMaxAreas = 9;
  static constexpr tl_int32 kMaxBlocks = 27;
  static constexpr tl_int32 kMaxSlots = 29;
  static constexpr tl_int32 kPlayerCount = 4;
  static constexpr tl_int32 kReplayGhostCount = 15;

  struct Registration {
    WorldChrEntryTable* table = nullptr;
    tl_int32 slot = -1;
    WorldBlockChr* block = nullptr;
  };

  // Tables for at most 9 areas and 27 blocks: a world info beyond them fills only those,
  // with a trace. Sets the global instance when there is none.
  explicit WorldChrManImp(WorldInfo* worldInfo);
  virtual ~WorldChrManImp();
  WorldChrManImp(const WorldChrManImp&) = delete;
  WorldChrManImp& operator=(const WorldChrManImp&) = delete;

  static WorldChrManImp* GetInstance();
  // The running manager's local player, null without the manager or the player.
  static PlayerIns* FindLocalPlayer() {
    const WorldChrManImp* chrs = GetInstance();
    return chrs ? chrs->localPlayer : nullptr;
  }

  // ---- tables
  void CreatePlayerTables();
  // Registers the table under the slot (a block's running index, or the player and
  // replay-ghost slots); null unregisters the slot.
  void RegisterChrTable(tl_int32 slot, WorldChrEntryTable* table);
  void ReleaseAll();
  // Destroys every character of the block and frees its entries (not stepped).
  void ReleaseBlockChrs(WorldBlockChr& block);
  PlayerIns* CreateLocalPlayer(tl_int32 valueA, tl_int32 valueB);
  PlayerIns* CreateRemotePlayer(tl_int32 valueA, tl_int32 valueB, const void* peer);
  PlayerIns* CreateReplayGhost(tl_int32 value = -1);
  void RemoveChr(ChrIns* chr);

  // ---- lookups
  ChrIns* GetChrInsByHandle(tl_int32 handle) const;
  WorldChrEntry* GetChrEntryByHandle(tl_int32 handle) const;
  ChrIns* GetChrInsByHandleInBlocks(tl_int32 handle) const;
  ChrIns* GetChrInsByShortHandle(tl_int32 shortHandle) const;
  ChrIns* FindChrInsByShortHandleInBlocks(tl_int32 shortHandle) const;
  tl_uint32 GetShortHandle(const ChrIns* chr) const;
  ChrIns* GetChrInsByMapPart(tl_int32 partIndex, const MsbPartRef& part) const;
  tl_int32 FindChrHandleByEventEntityId(tl_int32 entityId) const;
  tl_int32 FindChrHandleByTalkId(tl_int32 talkId) const;
  PlayerIns* FindPlayerInsBySlot(tl_int32 sessionSlot) const;
  PlayerIns* FindPlayerByPeerHandle(const void* peer) const;
  ChrIns* GetFocusChr() const;

  // ---- queries and operations for the other subsystems
  // Visits every character of every registered table but `excluded`; a table stops at
  // the first true answer.
  class Visitor {
   public:
    virtual ~Visitor() {}
    virtual bool Visit(ChrIns* chr) = 0;
  };
  void VisitChrs(Visitor& visitor, const ChrIns* excluded);
  tl_int32 CountReplayGhosts() const;
  // The local player exists and its play region id lies in 0..999999.
  bool IsLocalPlayerInPlayRegion() const;
  // False without a local player; true for a play region id in 0..999999 or -2, false
  // for -1, else the event flag |id| - 10.
  bool IsLocalPlayerPlayRegionOpen() const;
  // The local player stands on the map-hit part, has HP above 0 and its suspend bit clear.
  bool IsLocalPlayerAliveOnHitPart(const void* hitPart) const;
  // HP 0 for every character of the active blocks of the area and block numbers whose
  // model number is the given one and whose height is at most the given one.
  void KillChrsBelowHeight(tl_int32 areaNo, tl_int32 blockNo, tl_float32 height, tl_int32 modelId);
  // Recomputes remotePlayersActive and chrType1Present.
  void UpdateMultiplayFlags();
  // The player of the handle becomes the type; its team follows (see the cpp). Null
  // unless the handle names a player.
  ChrIns* SetPlayerChrType(tl_int32 handle, tl_int32 chrType, tl_int8 code);
  // A character the session names takes a character type: nothing (null) when it is absent
  // or not fully loaded; the type written and applied (its team recomputed), then, unless
  // its team type is 5, the team type of the type with the given team value.
  ChrIns* ChangeChrType(tl_int32 handle, tl_int32 chrType, tl_int32 teamValue);
  // The team type a player of the character type and code gets (code modulo 32).
  static tl_int32 PlayerTeamType(tl_int32 chrType, tl_int8 code);

  // ---- the worker threads (made and ended with the manager, never sent work)
  ChrProxyThreadMan* GetProxyThread() const { return proxyThread; }
  ChrInsManThread* GetUpdateThread() const { return updateThread; }
  // The per-frame character update; the worker runs it under the world lock when asked.
  virtual void UpdateCharacters(tl_float32 dt);
  // Recomputes every character's update level from the ranking, the view and the
  // distance to the local player (WorldChrManUpdate.cpp). Null view: nothing is in it.
  // Characters that ask to be removed are appended to `removal` (when given).
  void ScheduleUpdates(const ChrViewTest* view, ChrRemovalList* removal = nullptr);
  // The running world's frame and the paused world's (the view stands for the camera).
  void Update(tl_float32 dt, const ChrViewTest* view);
  void UpdatePaused(tl_float32 dt, const ChrViewTest* view);
  // The local player's control stages for one frame outside the character pass (its
  // update and post-update), while the map settles or after a cutscene; nothing without
  // a local player.
  void StepPlayer(tl_float32 dt);
  // Sets every entry's target word from the groups; whether every requested character's
  // resources are ready. AreChrsInViewReady answers the same without writing.
  bool UpdatePresenceRequests();
  bool AreChrsInViewReady() const;
  // The world presence of every registered character; their model visuals and debug
  // drawing.
  void UpdatePresence(tl_float32 dt);
  void UpdateVisuals(tl_float32 dt);

  // ---- block characters: preparation, activation, release and the world reset
  // (WorldBlockChrPrepare.cpp)
  void StartBlockChrCreation(WorldBlockChr& block, const MsbView* layout, tl_int32 blockIndex);
  bool ContinueBlockChrCreation(WorldBlockChr& block);
  void ActivateBlockChrs(WorldBlockChr& block);
  // Stepped: the characters are parked for StepReleaseBlockChrs; else deleted at once.
  void ReleaseBlockChrs(WorldBlockChr& block, bool stepped);
  bool StepReleaseBlockChrs(WorldBlockChr& block);
  void ReleaseBlockChrsByIndex(tl_int32 blockIndex, bool stepped);
  bool StepReleaseBlockChrsByIndex(tl_int32 blockIndex);
  void ResetBlockChrs(WorldBlockChr& block);
  void StepChrReset();
  // The five operations the reset's other parties use on `resetState`.
  void RequestChrReset() {
    if (resetState == 0) resetState = 1;
  }
  void AdvanceChrResetTo4() {
    if (resetState == 3) resetState = 4;
  }
  void AdvanceChrResetTo5() {
    if (resetState == 4) resetState = 5;
  }
  bool IsChrResetState3() const { return resetState == 3; }
  bool IsChrResetState4() const { return resetState == 4; }

  // ---- enemy generators (ChrGenerator.cpp)
  void UpdateGenerators(tl_float32 dt);
  void DrawGeneratorPoints();
  void DrawBlockGeneratorPoints(WorldBlockChr& block);
  void SetGeneratorsEnabled(tl_int32 entityId, bool enabled);
  bool IsGeneratorSpawn(const ChrIns* chr) const;
  bool FindGeneratorPlacement(const ChrIns* chr, tl_float32 position[4], tl_float32 angles[4]) const;
  static void ClearGeneratorRespawnCounts();

  void ClearCameraCarry() {
    for (int i = 0; i < 4; ++i) fieldVecA[i] = fieldVecB[i] = 0.0f;
  }

  // ---- the debug selection (the manager's debug side keeps it)
  // ---- the saved character state, the "CHR " block (ChrSavedState.cpp)
  static constexpr tl_uint32 kChrStateTag = 0x43485220u;
  static constexpr tl_uint32 kChrStateVersion = 0x10080300u;
  // The block's size; with a buffer (of at least that size) it is written too.
  tl_int32 SerializeChrState(void* buffer);
  tl_int32 GetChrStateSize();
  tl_int32 WriteChrStateSection(const WorldBlockChr& block, void* buffer);
  // Applies the game manager's selected stored copy and releases it.
  void ApplySavedChrState();
  // Applies a block image (its sections checked against what is left); the number of
  // sections applied.
  tl_int32 ApplyChrStateImage(const tl_uint8* data, tl_int32 size);
  bool ApplyChrStateSection(const tl_uint8* section, tl_int32 size, WorldBlockChr& block);

  // ---- network synchronisation of the block characters (WorldChrSync.cpp)
  // Whether this machine drives the character of the short handle.
  bool HasNetSyncEntry(tl_int32 shortHandle) const;
  void SyncNetStates();
  void ApplyNetDamage();
  void ApplyNetEffects();
  // One received record of kind 19 and of kind 34 (checked; a short one changes nothing).
  void ApplyNetDamageRecord(const tl_uint8* data, tl_uint32 size);
  void ApplyNetEffectRecord(const tl_uint8* data, tl_uint32 size);
  void QueuePoseSync(const void* member);
  void QueueEffectSync(const void* member);
  // The network synchronisation's accessors by short handle (nothing without a record).
  void MarkPoseDirty(tl_int32 shortHandle);
  void ClearActionsReceived(tl_int32 shortHandle);
  const NetPose* GetPose(tl_int32 shortHandle) const;
  const tl_int32* GetReceivedActions(tl_int32 shortHandle) const;
  void QueueActions(tl_int32 shortHandle);
  NetWorldChrSync* netSync = nullptr;

  void SetDebugSelection(ChrIns* chr) { debugSelection_ = chr; }
  // Selecting the local player clears the selection (WorldChrManDebug.cpp).
  void SelectDebugChr(ChrIns* chr);
  ChrIns* GetDebugSelection() const { return debugSelection_; }

  // ---- fields
  WorldInfo* worldInfo;
  tl_int32 areaCount = 0;
  WorldAreaChr* areas = nullptr;
  tl_int32 blockCount = 0;
  WorldBlockChr* blocks = nullptr;
  WorldChrEntryTable players;
  WorldChrEntryTable replayGhosts;
  WorldChrNetAiTable netAiTable;  // the AI characters' network entries
  PlayerIns* localPlayer = nullptr;
  tl_uint8 fallDeathCamera = 0;
  tl_uint8 remotePlayersActive = 0;
  tl_uint8 chrType1Present = 0;
  // The camera carry: the linear (A, m/s) and angular (B, rad/s; y about the vertical)
  // velocity of what the player stands on this frame; the player camera takes and
  // clears them (ClearCameraCarry).
  tl_float32 fieldVecA[4] = {};
  tl_float32 fieldVecB[4] = {};
  tl_int32 activeBlockCount = 0;
  WorldBlockChr* activeBlocks[kMaxBlocks] = {};
  tl_int32 tableCount = 0;
  Registration tables[kMaxSlots];
  WorldChrEntryTable* slotTables[kMaxSlots] = {};
  ChrProxyThreadMan* proxyThread = nullptr;
  ChrInsManThread* updateThread = nullptr;
  tl_int32 frameCount = 0;
  tl_int32 resetState = 0;
  DbgMenuItemNode* dbgNode = nullptr;
  tl_int32 readyCount = 0;
  tl_int32 readyInViewCount = 0;
  tl_float32 reloadWait = 0.0f;
  tl_float32 reloadResFlag = 0.0f;
  tl_float32 reloadResWait = 0.0f;
  tl_uint8 needsFullUpdate = 0;
  tl_uint8 forceFlagPending = 0;
  tl_uint8 forceFlagValue = 0;

  // ---- development model reload (WorldChrManDebugTools.cpp)
  // A model name waits for its reload; "c0000" only while the player reload switch is on.
  void AddReloadName(const char* modelName);
  // True when no name waits, or every registered table let go of the waiting models, or
  // the 10 seconds ran out.
  bool WaitModelReload(tl_float32 dt);
  void FinishModelReload();
  bool WaitPlayerModels(tl_float32 dt);
  void ReleasePlayerModels();
  // The waiting names (owned; null while none ever waited).
  struct ChrReloadNames* reloadNames = nullptr;

 private:
  void ReleaseEntry(WorldChrEntry& entry);
  // Releases every occupied entry (destroying its character) and frees the array.
  void ReleaseTable(WorldChrEntryTable& table);
  PlayerIns* CreatePlayerIn(WorldChrEntryTable& table, tl_int32 index, tl_int32 slot, tl_int32 valueA,
                            tl_int32 valueB, const void* peer, bool ghost);

  alignas(WorldAreaChr) unsigned char areaStorage_[kMaxAreas * sizeof(WorldAreaChr)];
  alignas(WorldBlockChr) unsigned char blockStorage_[kMaxBlocks * sizeof(WorldBlockChr)];
  ChrIns* debugSelection_ = nullptr;
};

// The manager's network synchronisation (WorldChrSync.cpp): made and dropped with it,
// told of each block table's registration.
class NetWorldChrSync* CreateNetWorldChrSync(WorldChrManImp* man, tl_int32 slotCount);
void DestroyNetWorldChrSync(class NetWorldChrSync* sync);
void NetSyncRegisterTable(class NetWorldChrSync* sync, WorldChrEntryTable* table, tl_int32 slot);

// ---- shared rules of the character order

// The order of the manager's ranking list around a reference point: the local player
// first, then characters inside the camera frustum, then the nearer. A missing a is
// never first, and (a, a) is false.
bool ChrDistanceOrderLess(const ChrIns* a, const ChrIns* b, const tl_float32 reference[4]);

}  // namespace NS_ZARN
