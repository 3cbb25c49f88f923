// The resource side of an assembled player character: fourteen part-file slots that
// follow the equipment state and load the matching part binders in two phases. A request
// names the files of the slots whose id changed; once every file has loaded, a short
// countdown runs and all changed slots are committed together, so the model never shows
// half of a change.
//
// Slots: 0 face parts, 1 head protector, 2-4 protectors (with the set override), 5 the
// fifth protector, 6-7 the weapons in hand, 8-9 further weapons, 10-13 stored weapons.
//
// The equipment, the parameter rows and the file manager are reached through the narrow
// views below; the game fills them over its own objects. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FlverModel;

// The equipment state as the requests read it, already resolved by the game: the
// protector ids of slots 1 to 5, the two overrides (negative: none) and the weapon ids by
// equipment slot kind (the two hands resolved from kinds -2 and -1, and kinds 0 to 5).
struct ChrAsmEquipState {
  tl_int32 protectors[5] = {-1, -1, -1, -1, -1};
  tl_int32 headOverride = -1;
  tl_int32 setOverride = -1;
  tl_int32 handWeapons[2] = {-1, -1};
  tl_int32 slotWeapons[6] = {-1, -1, -1, -1, -1, -1};
  tl_int32 gripStyle = 0;
};

// What a protector or weapon row gives the assembly.
struct ChrAsmProtectorInfo {
  tl_int32 modelId = -1;
  char modelName[32] = {};  // empty when the row names no model
  tl_uint32 hide16 = 0;
  tl_uint32 hide32 = 0;
  tl_uint8 flags = 0;                // bit 5: the head-fit values apply
  tl_float32 headFit[2][4] = {};     // for a clear and for a set body flag
};
struct ChrAsmWeaponInfo {
  tl_int32 modelId = -1;
  char modelName[32] = {};
  tl_int32 kind = -1;      // the kind byte (selects the weapon-kind dummy row)
  tl_uint8 animSet = 0;    // the animation-set byte
};

class ChrAsmPartRows {
 public:
  virtual ~ChrAsmPartRows() {}
  // False when the row is missing. The model name is chosen by the body flag and option.
  virtual bool FindProtector(tl_int32 id, bool bodyFlag, bool option, ChrAsmProtectorInfo* out) const = 0;
  virtual bool FindWeapon(tl_int32 id, bool bodyFlag, bool option, ChrAsmWeaponInfo* out) const = 0;
  // The default protector model of part kind 0 to 3; false when there is none.
  virtual bool GetDefaultProtectorModel(tl_int32 kind, bool bodyFlag, char* out, tl_size size) const = 0;
};

class MdlMtx;

// A part's animation control over the part binder's animation data, mapped onto the part
// model's bones.
class ChrAsmPartAnim {
 public:
  virtual ~ChrAsmPartAnim() {}
  virtual bool HasAnim(tl_int32 id) const = 0;
  // Plays the animation (resolved through the part's animation table); false when missing.
  virtual bool Play(tl_int32 id) = 0;
  // Stops the playing animation; true when one was playing.
  virtual bool Stop() = 0;
  virtual bool IsPlaying() const = 0;
  virtual void SetLocalTime(tl_float32 time) = 0;
  // Steps the control and writes its pose into the set through the skeleton map.
  virtual void ApplyPose(MdlMtx* set) = 0;
};

// A part's physics instance (kind 5) over the part binder's physics template, its bodies
// mapped onto the part model's bones.
class ChrAsmPartPhysics {
 public:
  virtual ~ChrAsmPartPhysics() {}
  // Filters of the unmapped keyframed, the unmapped dynamic and the mapped bodies.
  virtual void SetCollisionFilters(tl_uint32 keyframed, tl_uint32 dynamic, tl_uint32 mapped) = 0;
  virtual void SetTransform(const float world[3][4]) = 0;
  virtual void AddToWorld() = 0;
  virtual void RemoveFromWorld() = 0;
  // Stops the bodies and copies their pose into the set.
  virtual void Stop(MdlMtx* pose) = 0;
  virtual void Reset(const MdlMtx& pose) = 0;
  // Drives the bodies towards the set's bones for the step (the root towards `root`
  // when given) and reads them back into the set.
  virtual void Drive(MdlMtx* set, tl_float32 step, const float (*root)[4]) = 0;
};

// One requested part binder: failed once the file manager gave up on it; its models once
// loaded (0 the part, 1 a weapon's sheath).
class ChrAsmPartFile {
 public:
  virtual ~ChrAsmPartFile() {}
  virtual bool IsFailed() const = 0;
  virtual const FlverModel* GetModel(tl_int32 index) const = 0;
  // A new animation control for the model when the binder carries animation (owned by
  // the caller); null without.
  virtual ChrAsmPartAnim* CreateAnim(const FlverModel* model) { return (void)model, nullptr; }
  // A new physics instance when the binder carries a physics template (owned by the
  // caller); null without.
  virtual ChrAsmPartPhysics* CreatePhysics(const FlverModel* model) { return (void)model, nullptr; }
};

// The file manager's load group of one resource.
class ChrAsmPartLoader {
 public:
  virtual ~ChrAsmPartLoader() {}
  // Requests the file into the group; null when the request is refused.
  virtual ChrAsmPartFile* Request(const char* path) = 0;
  // True while a file of the group is still loading.
  virtual bool IsLoading() const = 0;
  // A committed file that was replaced: queued for deferred deletion.
  virtual void Retire(ChrAsmPartFile* file) = 0;
  // A requested file that is never committed: its reference goes back.
  virtual void Release(ChrAsmPartFile* file) = 0;
  virtual void UnlinkGroup() = 0;
};

class ChrAsmModelRes {
 public:
  enum : tl_int32 { kSlots = 14, kHeadSlot = 1 };
  enum : tl_uint8 { kIdle = 0, kRequestedFrozen = 1, kCommittedFrozen = 2 };

  ChrAsmModelRes(ChrAsmPartLoader* loader, const ChrAsmPartRows* rows);
  virtual ~ChrAsmModelRes();
  ChrAsmModelRes(const ChrAsmModelRes&) = delete;
  ChrAsmModelRes& operator=(const ChrAsmModelRes&) = delete;

  // True when nothing had to be requested (every part is in place).
  bool RequestParts(const ChrAsmEquipState& equip, bool bodyFlag, bool protectorFlag, bool option1, bool option2,
                    bool faceFlag, bool freezeFlag);

  void SetWeaponSlotSwitch(bool on) { weaponSwitch_ = on; }

  // Accessors; a slot outside 0..13 answers the default.
  tl_int32 GetCommittedId(tl_int32 slot) const;
  tl_uint8 GetCommittedFlag(tl_int32 slot) const;
  ChrAsmPartFile* GetCommittedPart(tl_int32 slot) const;
  tl_int32 GetRequestedId(tl_int32 slot) const;
  tl_uint32 GetHideMask16() const;
  tl_uint32 GetHideMask32() const;
  const tl_float32* GetHeadScalePairs() const { return slots_[kHeadSlot].committedScale; }
  bool IsCommittedFrozen() const { return state_ == kCommittedFrozen; }
  tl_uint8 GetState() const { return state_; }
  const ChrAsmPartRows* GetRows() const { return rows_; }

 private:
  struct Slot {
    tl_int32 committedId = -1;
    tl_int32 requestedId = -1;
    ChrAsmPartFile* committedPart = nullptr;
    ChrAsmPartFile* requestedPart = nullptr;
    tl_uint32 committedHide16 = 0;
    tl_uint32 requestedHide16 = 0;
    tl_uint32 committedHide32 = 0;
    tl_uint32 requestedHide32 = 0;
    tl_uint8 committedFlag = 0;
    tl_uint8 requestedFlag = 0;
    tl_float32 committedScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    tl_float32 requestedScale[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  };

  void Commit();
  // Fills the slot's requested half for id and asks for its file.
  void RequestSlot(tl_int32 slot, tl_int32 id, tl_int32 rowId, bool bodyFlag, bool option2);
  static bool InRange(tl_int32 slot) { return slot >= 0 && slot < kSlots; }

  ChrAsmPartLoader* loader_;
  const ChrAsmPartRows* rows_;
  tl_int32 countdown_ = 0;
  bool force_ = false;
  tl_uint8 state_ = kIdle;
  bool bodyFlag_ = false;
  bool option1_ = false;
  bool option2_ = false;
  bool weaponSwitch_ = true;
  Slot slots_[kSlots];
};

}  // namespace NS_ZARN
