// The object action manager: one WorldAreaObjAct per area and one WorldBlockObjAct per
// block of the world tables. A block part builds the block's ObjActInfo records
// (ObjActInfo.h) from the object action entries (event type 5) of its map layout when
// the block loads and frees them when it goes. Every frame the manager offers the focus
// character the prompt of the first action in range in its own block, executes it when
// the button confirms it, processes requests and advances the records' timers, then
// receives the session's object action packets and runs the host-state timers.
//
// Layout entry data (16 bytes): event entity id (s32, the kicked event), part index
// (s32, in the whole parts list; it must be an object part), parameter id (s16; -1 takes
// the digits of the part's object model name, 10000 for another model), kind code (u8 at
// 10: 0 one-shot, 1 door (four records), 2 loop, 3 two records without state), event flag
// id (s32 at 12).
//
// Session packets (little-endian, read by their length): kind 43 execution, 8 bytes
// [s32 character network id][u8 block][u8 flag value][s16 record]; kind 44 trigger
// state, 6 bytes [u8 block][u8][s16 record][u8 state][u8]; kind 45 host state, 4 bytes
// [u8 block][u8 flag value][s16 record]. Received, kind 44 may set only Ob or End, and
// kind 45 is taken only from the host member by a client.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

class DbgMenuItemNode;
struct DbgMenuCbRecord;
class FieldInsBase;
class WorldAreaObjAct;

// What an execution needs, filled by the manager.
struct ObjActExecRequest {
  tl_int32 blockIndex = -1;
  tl_int32 recordIndex = -1;
  tl_int32 unused = -1;
  tl_int32 chrHandle = -1;
  tl_int32 chrAnimId = -1;
  tl_int32 standDmyPolyId = -1;
  tl_int32 objAnimId = -1;
  tl_int32 placementMode = 0;
  tl_int32 flagValue = 0;
};

// How events and the AI name actions.
struct ObjActSelector {
  ObjActInfo* found = nullptr;
  tl_int32 objHandle = -1;
  tl_int32 prmId = -1;   // -1 any
  tl_int32 relIdx = -1;  // -1 any
  bool collectAll = false;
  // Filled with collect-all (null: not collected).
  ObjActInfo** list = nullptr;
  tl_int32 listCapacity = 0;
  tl_int32 listCount = 0;
};

class WorldBlockObjAct {
 public:
  WorldBlockObjAct() {}
  virtual ~WorldBlockObjAct();
  WorldBlockObjAct(const WorldBlockObjAct&) = delete;
  WorldBlockObjAct& operator=(const WorldBlockObjAct&) = delete;

  void Init(WorldBlockInfo* info, WorldAreaObjAct* area) {
    info_ = info;
    area_ = area;
  }
  WorldBlockInfo* GetInfo() const { return info_; }
  WorldAreaObjAct* GetArea() const { return area_; }
  tl_int32 GetSlot() const { return info_ ? info_->GetWorldBlockIndex() : -1; }
  bool IsLoaded() const { return loaded_ != 0; }
  tl_int32 GetRecordCount() const { return count_; }
  ObjActInfo* GetRecord(tl_int32 i) const { return i >= 0 && i < count_ && records_ ? &records_[i] : nullptr; }

  // Builds the records; false when an allocation or a record failed (loaded is set in
  // any case).
  bool Load();
  void Unload();

  tl_uint8 buttonPressed = 0;
  tl_uint8 hasCandidates = 0;
  tl_int32 promptTextId = -1;
  // The debug drawing switched on for every record of the block (ObjActInfo's draw bits).
  tl_uint8 debugDrawAll = 0;
  // The block's debug page while it is loaded and the manager's page exists.
  DbgMenuItemNode* debugNode = nullptr;
  // The page's network test fields: shown and edited, never read by the update.
  tl_uint32 testNetRecord = 0;
  tl_uint8 testNetOperate = 0;
  tl_uint8 testNetState = 0;
  tl_int32 testReceivedTrigger = 0;
  tl_int32 testOperateChr = 0;
  tl_int32 testOperateRecord = 0;

 private:
  WorldBlockInfo* info_ = nullptr;
  WorldAreaObjAct* area_ = nullptr;
  tl_uint8 loaded_ = 0;
  void* array_ = nullptr;
  ObjActInfo* records_ = nullptr;
  tl_int32 count_ = 0;
  void* marker_ = nullptr;
};

// The per-area part: the area entry, its block count and its first block part.
class WorldAreaObjAct : public WorldAreaFeature<WorldBlockObjAct> {
 public:
  // "WorldAreaObjAct AreaNo:%d" under the manager's page, made with the area's first block
  // page and removed with its last.
  DbgMenuItemNode* debugNode = nullptr;
};

class WorldObjActManImpl : public WorldFeatureMan<WorldAreaObjAct, WorldBlockObjAct> {
 public:
  enum : tl_int32 { kExecPacket = 43, kStatePacket = 44, kHostPacket = 45 };
  enum : tl_uint32 { kExecPacketSize = 8, kStatePacketSize = 6, kHostPacketSize = 4 };
  static constexpr tl_float32 kHostStateDelay = 10.0f;
  static constexpr tl_float32 kNearestRange = 3.0f;

  explicit WorldObjActManImpl(WorldInfo* world);
  virtual ~WorldObjActManImpl();
  WorldObjActManImpl(const WorldObjActManImpl&) = delete;
  WorldObjActManImpl& operator=(const WorldObjActManImpl&) = delete;

  // The singleton: Create makes it once (false when memory was short), Destroy deletes it.
  static WorldObjActManImpl* GetInstance() { return instance_; }
  static bool Create(WorldInfo* world);
  static void Destroy();

  // ---- blocks
  bool LoadBlock(tl_int32 slot);
  bool UnloadBlock(tl_int32 slot);

  // ---- per frame
  void Update(tl_float32 dt);

  // ---- records
  ObjActInfo* GetObjActInfo(tl_int32 slot, tl_int32 index);
  // The search of the selector among the block's records; false when nothing matched.
  bool FindBySelector(tl_int32 slot, ObjActSelector& selector);
  // The record whose navigation node list holds the id (the hint record first); null when none.
  ObjActInfo* FindByNavNode(tl_int32 slot, tl_int32 nodeId, tl_int32 hintIndex = -1);
  // The record in Ob nearest the point (within 3 m of its object's stand dummy polygon, the
  // origin without an object); ties keep the lower index; null when none.
  ObjActInfo* FindNearest(tl_int32 slot, const Vec4& point);
  ObjActInfo* FindNearestToChr(tl_int32 slot, FieldInsBase* chr);

  bool RequestObjAct(tl_int32 slot, tl_int32 index);
  bool RequestObjAct(tl_int32 slot, ObjActSelector& selector);
  bool ReserveObjAct(tl_int32 slot, tl_int32 index, tl_int32 chrHandle);
  bool ReserveObjAct(tl_int32 slot, ObjActSelector& selector, tl_int32 chrHandle);
  bool StopObjAct(tl_int32 slot, tl_int32 index);
  bool StopObjAct(tl_int32 slot, ObjActSelector& selector);
  // Every match stopped by an event (state End, stopped by event) and, in a session,
  // kind 44 with End for each; true without members, else when any send succeeded.
  bool StopObjActByEvent(tl_int32 slot, ObjActSelector& selector);
  bool ResetFinishedObjAct(tl_int32 slot, tl_int32 index, bool clearStoppedByEvent = false);
  // The switch-on of events: a match in End becomes Ob (stopped by event cleared when
  // asked) and, in a session, kind 44 with Ob is sent; false when a send failed.
  bool ResetFinishedObjActByEvent(tl_int32 slot, ObjActSelector& selector, bool clearStoppedByEvent);

  // Replays the records whose flag is on and whose relIdx is 0; false when one refused.
  bool ReplicateFromFlags(tl_int32 slot);
  // Appends the indices of the block's records in Req or Chr (index order); false for a
  // slot outside the blocks.
  bool GetRequestedIndices(tl_int32 slot, tl_int32* out, tl_int32 capacity, tl_int32* count);

  // ---- executions
  bool ExecuteObjAct(WorldBlockObjAct& block, const ObjActExecRequest& request, bool replay);
  // By the character with Kick, Change and SendNet set (the player's and the AI's form).
  bool ExecuteByIndexAs(tl_int32 slot, tl_int32 index, FieldInsBase* chr);
  // The same for the selector's match.
  bool ExecuteAs(tl_int32 slot, ObjActSelector& selector, FieldInsBase* chr);
  // A received execution (kind 43).
  bool ExecuteFromNetwork(tl_int32 slot, tl_int32 index, FieldInsBase* chr, tl_int32 flagValue);
  // The replay: all three flags cleared, no character, the state's current flag value.
  bool ReplayObjAct(tl_int32 slot, tl_int32 index);
  // Fills the request for the record executed by the character.
  void FillRequest(tl_int32 slot, const ObjActInfo& record, FieldInsBase* chr, bool replay, tl_int32 flagValue,
                   ObjActExecRequest& out);

  // ---- session
  // One frame's receiving (with the interval) and the host-state timers.
  void UpdateNetwork(tl_float32 dt);
  // Each received packet as the receive step handles it (bytes as they came).
  void HandleExecPacket(const tl_uint8* bytes, tl_int32 size);
  void HandleStatePacket(const tl_uint8* bytes, tl_int32 size);
  void HandleHostPacket(const tl_uint8* bytes, tl_int32 size);
  bool SendExecPacket(tl_int32 chrNetId, tl_int32 block, tl_int32 flagValue, tl_int32 record);
  bool SendStatePacket(tl_int32 block, tl_int32 record, tl_int32 state);
  bool SendHostPacket(tl_int32 block, tl_int32 flagValue, tl_int32 record);

  struct HostTimer {
    tl_float32 remaining;
    tl_int8 block;
    tl_int8 flagValue;
    tl_int16 record;
    HostTimer* next;
  };
  const HostTimer* GetTimers() const { return timers_; }
  HostTimer* FindTimer(tl_int32 block, tl_int32 record);
  // Creates or updates the (block, record) timer at 10 s with the value.
  void SetTimer(tl_int32 block, tl_int32 record, tl_int32 flagValue);
  // Restarts an existing timer at 10 s.
  void RestartTimer(tl_int32 block, tl_int32 record);
  void RunTimers(tl_float32 dt);

  tl_float32 syncInterval = 0.0f;
  tl_float32 timeToSync = 0.0f;
  tl_uint8 sendingOff = 0;

  // ---- debug pages (only while the game's debug root exists)
  // The network sync test: once switched on, the next receive step applies an execution
  // from these fields (block -1: the focus character's; character: the world's index).
  tl_uint8 testNetSync = 0;
  tl_int8 testBlock = -1;
  tl_int32 testRecord = -1;
  tl_int32 testChr = -1;
  tl_int8 testFlag = 0;
  enum DebugLineId : tl_int32 {
    kDbgTestNetSync, kDbgTestBlock, kDbgTestRecord, kDbgTestChr, kDbgTestFlag, kDbgInterval, kDbgTimeToSync,
    kDbgSendingOff, kDbgSendHost, kDbgTimers,
    kDbgDrawAll = 90, kDbgDrawAllLast = kDbgDrawAll + 3,
    kDbgObserveAll = 100, kDbgNearStop, kDbgNearReset, kDbgReplicate, kDbgNetTitle, kDbgNetRecord, kDbgNetOperate,
    kDbgNetState, kDbgNetReceived, kDbgNetChr, kDbgNetMyIdx, kDbgButton, kDbgPrompt,
    kDbgRecTitle = 200, kDbgRecDraw = 190, kDbgRecDrawLast = kDbgRecDraw + 3, kDbgRecRun = kDbgRecTitle + 1, kDbgRecReq, kDbgRecParamId, kDbgRecChangeParam, kDbgRecTrigger, kDbgRecKickId,
    kDbgRecEraseLimit, kDbgRecPassFlag, kDbgRecFlag, kDbgRecRecorded
  };
  // The parameter id field the record pages share ("CharacterId: %d").
  static tl_int32 debugParamId;
  void BuildDebugPage(DbgMenuItemNode* root);
  // A sphere over the sync test's character (the world character of the test index) in
  // the world's debug drawer.
  void HighlightTestChr() const;
  void RemoveDebugPage();
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The pages' lines: kind 2 writes the text, the other kinds act on the input.
  static tl_int32 DebugLine(WorldObjActManImpl* man, DbgMenuCbRecord& record, tl_int32 line);
  static tl_int32 DebugBlockLine(WorldBlockObjAct* block, DbgMenuCbRecord& record, tl_int32 line);
  static tl_int32 DebugRecordLine(ObjActInfo* info, DbgMenuCbRecord& record, tl_int32 line);

 private:
  void BuildBlockDebugPage(WorldBlockObjAct& block);
  void RemoveBlockDebugPage(WorldBlockObjAct& block);
  void RunNetSyncTest();
  void UpdateBlock(WorldBlockObjAct& block, FieldInsBase* chr, tl_float32 dt);
  void FreeTimers();
  // The group head's index (the record's own without a head).
  static tl_int32 HeadIndex(const ObjActInfo& record);

  HostTimer* timers_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
  static WorldObjActManImpl* instance_;
};

// Block activation builds the block's records, block release frees them; a manager not
// made is skipped.
void InstallWorldObjActHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
