// The map objects' classes in the form the placed features need now: the object
// instance with its hold on its shared model record, the record's use count and change
// list, the object action states' fixed answers, the object attachment slots and their
// factories, the per-block object table and the map parts' per-block table. The object
// and map-part managers add their loading, updates and debug pages to these classes.
//
// ObjRes use word: bits 0-13 a signed use count, bit 14 queued on the owner's change
// list, bit 15 a hold the owner sets. Object slot flags: bits 0-13 the slot's id, bit 14
// linked into its owner's list, bit 15 found again by a request. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Game/Field/AttachSys.h"
#include "Source/Game/Field/FieldInsBase.h"
#include "Source/Game/Field/FixedNameString.h"
#include "Source/Game/Field/ObjAttachSys.h"

namespace NS_ZARN {

class ObjRes;
class ObjIns;

// The owner of the model records: the records whose use count reached or left zero are
// queued here until the owner takes them (and clears their bit 14).
struct ObjResChangeList {
  ObjRes* head = nullptr;
};

class ObjRes {
 public:
  enum : tl_uint16 { kCountMask = 0x3FFF, kQueued = 0x4000, kHeld = 0x8000 };

  explicit ObjRes(ObjResChangeList* owner = nullptr) : owner_(owner) {}

  void AddUse();
  void RemoveUse();
  // The signed 14-bit use count.
  tl_int32 GetUseCount() const;
  tl_uint16 GetUseWord() const { return use_; }
  void SetUseWord(tl_uint16 word) { use_ = word; }
  ObjRes* GetNextQueued() const { return next_; }
  tl_int32 GetState() const { return state_; }
  void SetState(tl_int32 state) { state_ = state; }
  const FixedName& GetModelName() const { return modelName_; }
  void SetModelName(const char* name) { modelName_ = FixedName(name); }

 private:
  void SetCount(tl_int32 count);
  void Queue();

  ObjResChangeList* owner_;
  tl_int32 state_ = 0;
  tl_uint16 use_ = 0;
  ObjRes* next_ = nullptr;
  FixedName modelName_;
  void* debugNode_ = nullptr;
};

class ObjIns : public FieldInsBase {
 public:
  enum : tl_uint8 { kHoldsResUse = 0x40 };
  explicit ObjIns(ObjRes* res = nullptr) : FieldInsBase(-1), res_(res) {}

  // The objects have no runtime class of their own yet: the base's.
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindObject; }

  // One use of the model record while held; a second acquire (or a release without a
  // hold) does nothing.
  void AcquireResUse();
  void ReleaseResUse();
  ObjRes* GetRes() const { return res_; }
  tl_uint8 GetFlags() const { return flags_; }

 private:
  ObjRes* res_;
  tl_uint8 flags_ = 0;
};

// ---- object action states: the fixed answers the state classes give
class ObjActState {
 public:
  virtual ~ObjActState() {}
  virtual bool IsLoopState() const = 0;  // slot 1
  virtual tl_int32 GetStateKind() const = 0;
  virtual bool IsDoorState() const = 0;  // slot 3
  virtual void SetValue(tl_int32 value) = 0;
  virtual tl_int32 GetValue() const = 0;
};

class ObjActOneState : public ObjActState {
 public:
  bool IsLoopState() const override { return false; }
  tl_int32 GetStateKind() const override { return 0; }
  bool IsDoorState() const override { return false; }
  void SetValue(tl_int32) override {}
  tl_int32 GetValue() const override { return -1; }
};

class ObjActDoorState : public ObjActState {
 public:
  bool IsLoopState() const override { return false; }
  tl_int32 GetStateKind() const override { return 1; }
  bool IsDoorState() const override { return true; }
  void SetValue(tl_int32 value) override { value_ = value; }
  tl_int32 GetValue() const override { return value_; }

 private:
  tl_int32 value_ = 0;
};

class ObjActOneLoopState : public ObjActState {
 public:
  bool IsLoopState() const override { return true; }
  tl_int32 GetStateKind() const override { return 2; }
  bool IsDoorState() const override { return false; }
  void SetValue(tl_int32 value) override { value_ = value; }
  tl_int32 GetValue() const override { return value_; }

 private:
  tl_int32 value_ = 0;
};

// ---- object attachment slots: ObjAttachSys.h

// An object's slots: the newest first.
struct ObjAttachSlotList : ObjAttachSys {
  ObjIns* owner = nullptr;
  // Every slot destroyed.
  void Clear() { DestroyAllSlots(); }
};

// New slots linked at the head of the list (null when memory is short).
ObjBurnSlot* CreateObjBurnSlot(ObjAttachSlotList& list);
ObjRigidOffsetSfxSlot* CreateObjRigidOffsetSfxSlot(ObjAttachSlotList& list);
ObjShineTreasureSlot* CreateObjShineTreasureSlot(ObjAttachSlotList& list);
// The object's shine slot (marked found again) or a new one.
ObjShineTreasureSlot* GetOrCreateObjShineTreasureSlot(ObjAttachSlotList& list);

// ---- per-block tables
class WorldBlockObj {
 public:
  void SetObjects(ObjIns* const* objects, tl_int32 count) {
    objects_ = objects;
    count_ = count;
  }
  tl_int32 GetObjCount() const { return count_; }
  // Null for a negative index or one at or above the count.
  ObjIns* GetObjIns(tl_int32 index) const { return index >= 0 && index < count_ ? objects_[index] : nullptr; }

 private:
  ObjIns* const* objects_ = nullptr;
  tl_int32 count_ = 0;
};

}  // namespace NS_ZARN
