// The object manager: one WorldAreaObj per area and one WorldBlockObj per block of the
// world tables. A block part builds its objects and their shared resources from the
// block's active layout, keeps the lookup tables (entity ids, the height table), turns
// its objects on and off by the back-read draw groups, and steps them each frame in an
// update and a post-update pass. Handles: 2 << 28 | block slot << 20 | index.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

class WorldAreaObj;
class DbgMenuItemNode;

// A list of objects of a block (the synced objects, the send list of sync records).
struct ObjPtrList {
  tl_int32 count = 0;
  tl_int32 capacity = 0;
  ObjIns** items = nullptr;
  // False (nothing added) when memory is short.
  bool Append(ObjIns* obj);
  void Free();
};

// The capture tool's state of a block.
struct ObjCaptureState {
  tl_uint8 finished = 0;
  tl_int32 next = 0;
  tl_int32 watched = 0;
  tl_float32 watchTime = 0.0f;
  tl_float32 breakTimer = 0.0f;
  tl_uint8 written = 0;
};

// One object of the active list: its draw groups, the next record, the object.
struct ObjActivationRecord {
  DrawGroupMask mask;
  ObjActivationRecord* next;
  ObjIns* object;
  tl_uint8 inList;
};

struct ObjEntityEntry {
  tl_int32 entityId;
  tl_int32 handle;
};

struct ObjHeightEntry {
  tl_float32 x, y, z;
  tl_int32 handle;
};

class WorldBlockObj {
 public:
  WorldBlockObj() {}
  virtual ~WorldBlockObj();
  WorldBlockObj(const WorldBlockObj&) = delete;
  WorldBlockObj& operator=(const WorldBlockObj&) = delete;

  void Init(WorldBlockInfo* info, WorldAreaObj* area);
  WorldBlockInfo* GetInfo() const { return info_; }

  // Builds the block's objects from its active layout (releasing the old ones first).
  void CreateObjects(void* breakobj);
  void ReleaseObjects();

  tl_int32 GetObjCount() const { return count_; }
  // Null for a negative index or one at or above the count.
  ObjIns* GetObjIns(tl_int32 index) const { return index >= 0 && index < count_ ? &objects_[index] : nullptr; }
  tl_int32 GetResCount() const { return resCount_; }
  ObjRes* GetRes(tl_int32 i) const { return i >= 0 && i < resCount_ ? resources_[i] : nullptr; }
  tl_int32 FindObjHandleByEntityId(tl_int32 entityId) const;
  ObjIns* FindObjAtHeight(const Vec4& point) const;
  tl_int32 GetEntityCount() const { return entityCount_; }
  tl_int32 GetHeightCount() const { return heightCount_; }

  // The back-read mask (written each frame by the field area) and the display mask.
  DrawGroupMask& BackReadMask() { return backRead_; }
  DrawGroupMask& DisplayMask() { return display_; }
  const DrawGroupMask& GetLastApplied() const { return lastApplied_; }
  // True when the block is ready.
  bool ApplyDrawGroups();
  // One update; true when the block needs the post-update pass.
  bool Update(tl_float32 dt, bool restricted, tl_int32& updatedResources, tl_int32& resources);
  void PostUpdate(tl_float32 dt);
  const ObjActivationRecord* GetActiveHead() const { return active_; }
  bool IsResListEmpty() const { return resList_.head == nullptr; }
  ObjResChangeList& GetResList() { return resList_; }

  // The pending breaks: slot 0 collects this update's; the manager shifts them.
  void AddPendingBreak(ObjIns* obj);
  tl_int32 GetPendingBreakCount(tl_int32 slot) const;
  // Drops slot 3 (it has been sent) and moves the others up; the handles sent.
  tl_int32 ShiftPendingBreaks(tl_int32* sent, tl_int32 capacity);

  void ForEachActive(void (*fn)(ObjIns&, void*), void* user);

  // ---- the object-state save block (ObjSaveBlock.cpp)
  tl_uint32 GetMapId() const { return info_ ? info_->GetMapId() : 0xFFFFFFFFu; }
  // Keeps a copy of one record (header included); a failed copy keeps nothing.
  void StoreSavedState(const tl_uint8* record, tl_int32 size);
  // Applies and drops the copy once the block has objects (kept until then).
  void ApplySavedState();
  const tl_uint8* GetSavedState() const { return saved_; }

  // ---- session sync (ObjAnimNetSync.cpp)
  // The objects with an animation-sync record, and the send list.
  const ObjPtrList& GetSyncedObjects() const { return synced_; }
  const ObjPtrList& GetSendList() const { return sendList_; }
  void AddToSendList(ObjIns* obj);
  // Sends the send list as kind-41 packets of at most two entries and empties it.
  void SendAnimSync();
  // Sends the part indices of broken objects as kind-40 packets of at most 45.
  void SendBreaks(const tl_int32* handles, tl_int32 count);
  void SyncUpdate(tl_float32 dt);
  void SyncPostUpdate(tl_float32 dt);

  // ---- breakable-object file and capture (BreakObjCapture.cpp)
  // Attaches the file's pose records to the objects; false (nothing attached) when the
  // file is not one for this block.
  bool ApplyBreakObjFile(const tl_uint8* data, tl_uint32 size);
  bool StepCapture(tl_float32 dt);
  // The capture file's name ("cap_breakobj:/<map>_YYMMDD_hhmmss.breakobj") and bytes.
  std::string CaptureFileName() const;
  std::string BuildCaptureFile() const;
  bool WriteCaptureFile();
  const ObjCaptureState& GetCaptureState() const { return capture_; }

  // ---- debug pages (ObjDebugPages.cpp)
  void BuildDebugPage(DbgMenuItemNode* parent);
  void RemoveDebugPage();
  DbgMenuItemNode* GetDebugPage() const { return debugNode_; }
  tl_int32 GetExportTarget() const { return exportTarget_; }
  void SetExportTarget(tl_int32 index) { exportTarget_ = index; }
  const std::string& GetExportName() const { return exportName_; }
  void ClearExportName() { exportName_.clear(); }
  // The export's file name for the target and the text written (false: no target).
  bool ExportTarget();
  // Reload: marks objects of the model as held; true when all of them are settled.
  bool HoldForReload(const char* modelName);
  void FinishReload(const char* modelName);

 private:
  void ClearLists();
  // The map items of the objects' treasure events (kind 4), each chain from its first item.
  void WithdrawTreasures();
  // The breakable-object file of the capsule (pre-breaking recorded objects when asked).
  void ApplyRecordedBreaks(void* breakobj);

  WorldBlockInfo* info_ = nullptr;
  WorldAreaObj* area_ = nullptr;
  DrawGroupMask display_ = {{0, 0, 0, 0}};
  DrawGroupMask backRead_ = {{0, 0, 0, 0}};
  DrawGroupMask lastApplied_ = {{0, 0, 0, 0}};
  tl_int32 count_ = 0;
  ObjIns* objects_ = nullptr;
  void* objectBlock_ = nullptr;
  tl_int32 resCount_ = 0;
  ObjRes** resources_ = nullptr;
  tl_int32 recordCount_ = 0;
  ObjActivationRecord* records_ = nullptr;
  tl_int32 entityCount_ = 0;
  ObjEntityEntry* entities_ = nullptr;
  tl_int32 heightCount_ = 0;
  ObjHeightEntry* heights_ = nullptr;
  ObjActivationRecord* active_ = nullptr;
  ObjActivationRecord* post_ = nullptr;
  ObjResChangeList resList_;
  struct BreakList {
    tl_int32 count = 0;
    tl_int32 capacity = 0;
    tl_int32* handles = nullptr;
  };
  BreakList breaks_[4];
  tl_uint8* saved_ = nullptr;
  ObjPtrList synced_;
  ObjPtrList sendList_;
  ObjCaptureState capture_;
  DbgMenuItemNode* debugNode_ = nullptr;
  std::string exportName_;
  std::vector<DbgMenuItemNode*> resNodes_;
  tl_int32 exportTarget_ = -1;
  // Breakable-object file bytes the pose records point into.
  const tl_uint8* fileData_ = nullptr;
};

class WorldAreaObj {
 public:
  virtual ~WorldAreaObj() {}
  void Init(WorldAreaInfo* info, WorldBlockObj* first, tl_int32 count) {
    info_ = info;
    first_ = first;
    count_ = count;
  }
  WorldAreaInfo* GetInfo() const { return info_; }
  tl_int32 GetBlockCount() const { return count_; }
  WorldBlockObj* GetBlock(tl_int32 i) const { return i >= 0 && i < count_ ? first_ + i : nullptr; }
  bool ApplyDrawGroups();
  tl_int32 FindObjHandleByEntityId(tl_int32 entityId) const;

 private:
  WorldAreaInfo* info_ = nullptr;
  tl_int32 count_ = 0;
  WorldBlockObj* first_ = nullptr;
};

class WorldObjManImp {
 public:
  enum : tl_int32 { kDebrisPerLevel = 200 };
  // Area and block parts from the world tables (null: none; a count alone makes that
  // many empty blocks).
  explicit WorldObjManImp(WorldInfo* world);
  explicit WorldObjManImp(tl_int32 blockCount);
  virtual ~WorldObjManImp();
  WorldObjManImp(const WorldObjManImp&) = delete;
  WorldObjManImp& operator=(const WorldObjManImp&) = delete;

  static WorldObjManImp* GetInstance() { return instance_; }
  static void SetInstance(WorldObjManImp* man) { instance_ = man; }

  tl_int32 GetAreaCount() const { return areaCount_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldBlockObj* GetBlock(tl_int32 i) { return i >= 0 && i < blockCount_ ? &blocks_[i] : nullptr; }
  WorldAreaObj* GetArea(tl_int32 i) { return i >= 0 && i < areaCount_ ? &areas_[i] : nullptr; }

  void CreateBlockObjects(tl_int32 blockIndex, void* breakobj);
  void ReleaseBlockObjects(tl_int32 blockIndex);

  ObjIns* GetObjInsByHandle(tl_int32 handle);
  ObjIns* GetObjInsById(tl_int32 handle) { return GetObjInsByHandle(handle); }
  ObjIns* GetObjIns(tl_int32 blockIndex, tl_int32 index);
  // The object at the address when it is one of the live objects of the blocks; null
  // otherwise (null, freed, or never one of them). A pointer kept from an earlier step
  // (a floor part, a contact) is only read after this says it is still live.
  ObjIns* FindLiveObjIns(const void* object);
  tl_int32 FindObjHandleByEntityId(tl_int32 entityId) const;
  ObjIns* FindObjAtHeight(tl_int32 blockIndex, const Vec4& point);
  // The block an object belongs to; its pending-break slot 0 takes it.
  void AddPendingBreak(ObjIns* obj);

  bool ApplyDrawGroups();
  void Update(tl_float32 dt, bool restricted);
  void PostUpdate(tl_float32 dt);
  void OnPhysicsStep();
  void AddDebrisBodies(tl_int32 count) { debrisCount_ += count; }
  tl_int32 GetDebrisLevel() const { return debrisLevel_; }
  bool NeedsPostUpdate() const { return needsPost_ != 0; }
  tl_int32 GetUpdatedResourceCount() const { return counters_[0]; }
  tl_int32 GetPostUpdateRuns() const { return postRuns_; }

  // Model reload (development).
  void RequestModelReload(const char* modelName);
  // Every resource whose loaded files carry the texture name asks for its model's reload.
  void RequestReloadOfFile(const tl_wchar* fileName);
  bool StepModelReload(tl_float32 dt);
  void FinishModelReload();
  tl_int32 GetReloadCount() const { return reloadCount_; }
  tl_float32 GetReloadTimeout() const { return reloadTimeout_; }

  // ---- the object-state save block (ObjSaveBlock.cpp)
  tl_int32 GetSaveDataSize() const;
  // Writes the block into a buffer of GetSaveDataSize bytes; null writes nothing. The size.
  tl_int32 WriteSaveData(void* buffer) const;
  // Reads the game manager's chosen object-state buffer, applies it and releases it.
  void ReadSaveData();
  void ReadSaveDataUnlessCapturing();
  // Applies a block from bytes; false when the tag or version is wrong (nothing applied).
  bool ApplySaveData(const tl_uint8* data, tl_int32 size);
  WorldBlockObj* FindBlockByMapId(tl_uint32 mapId);

  // ---- session sync (ObjAnimNetSync.cpp)
  void ReceiveAnimSyncPackets();
  void ReceiveBreakPackets();
  // One received packet each (what the receivers do with the buffer).
  void ApplyBreakPacket(const tl_uint8* packet, tl_uint32 length);
  void ApplyAnimSyncPacket(const tl_uint8* packet, tl_uint32 length);

  // ---- capture (BreakObjCapture.cpp)
  void StepCapture(tl_float32 dt, tl_int32 playerMapId);
  bool IsCaptureFinished() const { return captureDone_ != 0; }
  tl_int32 GetCaptureCountdown() const { return captureCountdown_; }

  // ---- debug pages (ObjDebugPages.cpp)
  void BuildDebugPage(DbgMenuItemNode* root);
  void RemoveDebugPage();
  DbgMenuItemNode* GetDebugPage() const { return debugNode_; }
  DbgMenuItemNode* GetAreaResNode() const { return areaResNode_; }
  DbgMenuItemNode* GetActiveResNode() const { return activeResNode_; }
  tl_int32 GetCounter(tl_int32 i) const { return i >= 0 && i < 7 ? counters_[i] : 0; }
  tl_int32 GetPreviousDebrisCount() const { return debrisPrevious_; }

  // The breaks sent (slot 3 of every block) go to this sender; null drops them.
  typedef void (*BreakSender)(const tl_int32* handles, tl_int32 count, void* user);
  void SetBreakSender(BreakSender sender, void* user) {
    sender_ = sender;
    senderUser_ = user;
  }

 private:
  WorldInfo* world_ = nullptr;
  tl_int32 areaCount_ = 0;
  WorldAreaObj areas_[kWorldMaxAreas];
  tl_int32 blockCount_ = 0;
  WorldBlockObj blocks_[kWorldMaxBlocks];
  tl_int32 debrisCount_ = 0;
  tl_int32 debrisPrevious_ = 0;
  tl_int32 debrisLevel_ = 0;
  tl_uint8 needsPost_ = 0;
  tl_int32 counters_[7] = {};
  tl_int32 postRuns_ = 0;
  enum : tl_int32 { kReloadCapacity = 16 };
  FixedName reloadNames_[kReloadCapacity];
  tl_int32 reloadCount_ = 0;
  tl_float32 reloadTimeout_ = 0.0f;
  BreakSender sender_ = nullptr;
  void* senderUser_ = nullptr;
  tl_uint8 syncBuffer_[32] = {};
  tl_uint8 breakBuffer_[100] = {};
  tl_int32 captureCountdown_ = 40;
  tl_uint8 captureDone_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  DbgMenuItemNode* areaResNode_ = nullptr;
  DbgMenuItemNode* activeResNode_ = nullptr;
  static WorldObjManImp* instance_;
};

// The world set-up's creator (the singleton, made once; false only when it had to be made
// and memory was short) and the tear-down's destroyer.
bool CreateWorldObjManImp(WorldInfo* world);
void DestroyWorldObjManImp();
// Block activation builds the block's objects (with its breakable-object file), block
// release releases them; a manager not made is skipped.
void InstallWorldObjectHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
