// The object instance: construction from its layout part and parameter row, the instance
// state machine, the commands and the frame passes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Math/Matrix.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/ObjAnimNetSync.h"
#include "Source/Field/ObjTaeAnimEvent.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {
constexpr tl_float32 kFrame60 = 1.0f / 60.0f;
constexpr tl_float32 kFrame30 = 1.0f / 30.0f;

// ObjectParam: hit points s16 @0, threshold u16 @2, material s16 @4, extra break
// animations u8 @8, flags @9, second flags @10, a byte @11, break effect s32 @12.
constexpr tl_uint32 kRowHp = 0, kRowMaterial = 4, kRowExtraAnims = 8, kRowFlags = 9, kRowFlags2 = 10,
                    kRowEffect = 12;
}  // namespace

// Accepts exactly one letter followed by four digits and returns the digits as a number: "o1234"
// accumulates 1, 12, 123, 1234. A short name fails at its terminator, which is not a digit, so the
// loop never reads past the end. A longer name fails the check at index 5. Failures give -1.
tl_int32 ParseObjModelNumber(const char* name) {
  if (!name) return -1;
  const char c = name[0];
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return -1;
  tl_int32 n = 0;
  for (tl_int32 i = 1; i <= 4; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return name[5] == '\0' ? n : -1;
}

ObjIns::ObjIns(ObjRes* res) : FieldInsBase(-1), res_(res) { Mtx34SetIdentity(&transform_); }

// Without a layout or a matching part the object still becomes valid: identity transform, default
// draw groups, and the parameter row looked up with whatever model number the member started with.
// No instances are made here. RunInstanceStateMachine builds them once they are requested.
ObjIns::ObjIns(tl_int32 blockIndex, tl_int32 areaIndex, const MsbView* layout, tl_int32 handle, ObjRes* res,
               tl_int32 partIndex, bool captureMode)
    : FieldInsBase(handle),
      res_(res),
      layout_(layout),
      partIndex_(static_cast<tl_int16>(partIndex)),
      areaIndex_(static_cast<tl_int8>(areaIndex)),
      blockIndex_(static_cast<tl_int8>(blockIndex)) {
  attach_.owner = this;
  Mtx34SetIdentity(&transform_);
  const MsbEntry part = layout ? layout->GetPartByIndex(kMsbPartLinked, partIndex) : MsbEntry();
  if (part) {
    const MsbEntry model = layout->GetEntry(kMsbModels, static_cast<tl_int32>(layout->GetEntryField(part, 0x0C)));
    modelNumber_ = model ? ParseObjModelNumber(layout->GetEntryName(model)) : -1;
    entityId_ = layout->GetPartId(part);
    // Draw groups that cannot be read, or that are all zero, fall back to the default mask, so the
    // object never ends up with an empty mask.
    if (!ReadMapPartDrawGroups(*layout, part.index, &drawGroups_) || !DrawGroupMask::IsNonZero(drawGroups_)) {
      drawGroups_ = DrawGroupMask::kDefault;
    }
    const tl_uint32 at = part.offset;
    Point3 t = {layout->ReadF32(at + 0x14), layout->ReadF32(at + 0x18), layout->ReadF32(at + 0x1C)};
    // The layout gives the rotation in radians already.
    Point3 e = {layout->ReadF32(at + 0x20), layout->ReadF32(at + 0x24), layout->ReadF32(at + 0x28)};
    Mtx34Compose(&transform_, &t, &e, layout->ReadF32(at + 0x2C), layout->ReadF32(at + 0x30),
                 layout->ReadF32(at + 0x34));
    // Object data after the part link words: initial animation s32 @8, damage rule @0x0C,
    // break term @0x0D, animation sync @0x0E.
    const tl_uint32 data = layout->ResolveEntryOffset(part, 0x5C, 0x10);
    // An offset of 0 means the part has no object data, and the members keep their initial values.
    if (data) {
      initialAnim_ = layout->ReadS32(data + 8);
      damageRule_ = static_cast<tl_uint8>(layout->ReadS8(data + 0x0C));
      animSync_ = static_cast<tl_uint8>(layout->ReadS8(data + 0x0E));
    }
  } else {
    drawGroups_ = DrawGroupMask::kDefault;
  }
  row_ = SoloFindRow(kSoloObjectParam, modelNumber_);
  // Row 10000 stands in for models without a row of their own. If it is missing too, row_ stays
  // empty and the object is treated as indestructible.
  if (!row_) row_ = SoloFindRow(kSoloObjectParam, 10000);
  const tl_int16 rowHp = row_ ? row_.S16(kRowHp, -1) : static_cast<tl_int16>(kNoRowHp);
  hp_ = rowHp;
  const tl_uint8 flags = row_.U8(kRowFlags, 0);
  const tl_uint8 flags2 = row_.U8(kRowFlags2, 0);
  byteB_ = static_cast<tl_uint8>(kTransformChanged | kVisible0 | kVisible1);
  // Zero hit points still count as breakable. Only a negative value or a missing row leaves the
  // flag off, and contact breaking below needs the same condition as well as its own row bit.
  if (row_ && rowHp >= 0) byteB_ |= kBreakable;
  if (flags & 0x40) byteB_ |= kSparedAtPlayer;
  if (row_ && rowHp >= 0 && (flags & 0x02)) byteB_ |= kContactBreak;
  byteC_ = 0x47;
  if (flags2 & 0x01) byteC_ |= kSkipRestricted;
  byteD_ = 0;
  // The second flag byte wins: with its bit 0x02 set the word is 20 whatever the first byte holds.
  // Otherwise bit 0x01 selects 17 or 29 by bit 0x10, and without it the word is 18.
  // SetCollisionGroup later changes only the bits above the low six.
  if (flags2 & 0x02) {
    collision_ = 20;
  } else if (flags & 0x01) {
    collision_ = (flags & 0x10) ? 17 : 29;
  } else {
    collision_ = 18;
  }
  animId_ = initialAnim_;
  if (captureMode) byteE_ |= kCaptureMode;
}

ObjIns::~ObjIns() {
  // Instances go first, because their release passes this object to the gate and so needs it
  // intact.
  ReleaseInstances();
  attach_.Clear();
  WorldFeatureFree(ownPose_);
  if (sync_) {
    // The record is destroyed by hand because its memory goes back through WorldFeatureFree, which
    // takes the place of delete.
    sync_->~ObjAnimNetSync();
    WorldFeatureFree(sync_);
    sync_ = nullptr;
  }
}

void ObjIns::GetDebugName(TLTX::TLString& out) const {
  char text[96];
  const MsbEntry part = layout_ ? layout_->GetPartByIndex(kMsbPartLinked, partIndex_) : MsbEntry();
  // snprintf cuts long names to 95 characters plus the terminator, so the equally sized wide
  // buffer below always has room.
  std::snprintf(text, sizeof text, "OBJ:%s", part ? layout_->GetEntryName(part) : "");
  tl_wchar wide[96];
  tl_int32 i = 0;
  // Going through the unsigned type keeps bytes from 0x80 up from being sign-extended into wrong
  // wide characters.
  for (; text[i]; ++i) wide[i] = static_cast<tl_wchar>(static_cast<tl_uint8>(text[i]));
  wide[i] = 0;
  out = TLTX::TLString(wide);
}

void ObjIns::AcquireResUse() {
  // The flag makes the pair idempotent: however often either method is called, this object holds
  // at most one reference on the resource. The state machine relies on this when it repeats the
  // calls on every pass.
  if (byteA_ & kHoldsResUse) return;
  byteA_ |= kHoldsResUse;
  if (res_) res_->AddRef();
}

void ObjIns::ReleaseResUse() {
  if (!(byteA_ & kHoldsResUse)) return;
  byteA_ &= static_cast<tl_uint8>(~kHoldsResUse);
  if (res_) res_->Release();
}

void ObjIns::SetExcluded(bool on) {
  if (on) byteC_ |= kExcluded;
  else byteC_ &= static_cast<tl_uint8>(~kExcluded);
}

bool ObjIns::IsIndestructible() const {
  return (byteB_ & kDamageIgnored) || !row_ || (row_.U8(kRowFlags, 0) & 0x20);
}

bool ObjIns::HasRowFlag(tl_uint8 mask) const { return row_ && (row_.U8(kRowFlags, 0) & mask) != 0; }

tl_int32 ObjIns::GetHitMaterial() const {
  const tl_int32 m = row_ ? row_.S16(kRowMaterial, -1) : -1;
  return m < 0 ? kDefaultMaterial : m;
}

tl_int32 ObjIns::GetBreakEffectId() const {
  const tl_int32 e = row_ ? row_.S32(kRowEffect, -1) : -1;
  return e < 0 ? kDefaultBreakEffect : e;
}

tl_int32 ObjIns::ChooseBreakAnimation() const {
  // Bit 0x04 of the row enables break animations; without it the result is -1, which SetAnimation
  // takes as "no animation". With 2 extra animations the remainder is taken by 3, giving an id of
  // 0, 1 or 2.
  if (!(row_.U8(kRowFlags, 0) & 0x04)) return -1;
  const tl_uint32 n = row_.U8(kRowExtraAnims, 0);
  return n > 0 ? static_cast<tl_int32>(GetObjLinks().NextRandom() % (n + 1)) : 0;
}

Vec4 ObjIns::GetPosition() const {
  return Vec4{transform_.m[0][3], transform_.m[1][3], transform_.m[2][3], 1.0f};
}

// ---- instances

void ObjIns::RunInstanceStateMachine() {
  // A reload hold counts as "not wanted", so the object gives up its instances and builds them
  // again once the hold ends, without the request itself changing.
  const bool wanted = requested_ == 2 && !(byteE_ & kHeldForReload);
  // Each call makes at most one transition. State 0 is idle, 1 waits for the resource, 2 has
  // instances and 3 follows their release. A first build therefore takes at least two calls: 0 to
  // 1, then 1 to 2 when the resource is ready.
  switch (instState_) {
    case 0:
      if (wanted) {
        AcquireResUse();
        instState_ = 1;
      } else {
        ReleaseResUse();
      }
      break;
    case 1:
      if (res_ && res_->IsReady()) {
        // A request withdrawn during loading is noticed only once the resource is ready; until
        // then the reference is kept.
        if (wanted) {
          binder_ = res_->GetBinderContent();
          BuildInstances();
          instState_ = 2;
        } else {
          ReleaseResUse();
          instState_ = 0;
        }
      } else if (!res_ && !wanted) {
        instState_ = 0;
      }
      break;
    case 2:
      if (!wanted) {
        binder_ = nullptr;
        // The pose has to be saved while the physics system still exists, since the next call
        // releases it.
        SavePose();
        ReleaseInstances();
        instState_ = 3;
      }
      break;
    case 3:
      // The reference is normally still held here, so this changes nothing. State 0 decides on the
      // next call whether to drop it or to go on to a rebuild with it.
      AcquireResUse();
      instState_ = 0;
      break;
    default:
      break;
  }
}

void ObjIns::ApplyCollisionToPhysics() {
  ObjLinks& links = GetObjLinks();
  if (!inst_.physics) return;
  const tl_int32 layer = (!(byteB_ & kBreakable) && links.GetBodyCount(inst_.physics) > 0) ? 47 : 21;
  links.SetCollisionFilter(inst_.physics, collision_, layer);
}

void ObjIns::BuildInstances() {
  ObjLinks& links = GetObjLinks();
  // Releasing first lets SetVariant call this on an object that is already built.
  ReleaseInstances();
  inst_ = links.BuildInstances(*this, binder_, GetVariant());
  if ((byteE_ & kCaptureMode) && inst_.model) {
    // No model in capture mode.
    ObjInstanceSet model;
    // A temporary set holding only the model releases that member and leaves the physics and
    // animation in inst_ alone.
    model.model = inst_.model;
    links.ReleaseInstances(*this, model);
    inst_.model = nullptr;
  }
  ApplyCollisionToPhysics();
  if (inst_.model) {
    links.SetModelVisibleBits(inst_.model, VisibleBits());
    links.SetModelOpacity(inst_.model, static_cast<tl_float32>(7 - GetFadeLevel()) / 7.0f);
    links.SetModelTransform(inst_.model, transform_);
    byteA_ |= kDrawRegistered;
  }
  if (inst_.anim) tae_ = CreateObjTaeAnimEvent(*this);
  if (inst_.physics) {
    // The low three bits of a pose record's first byte name the variant it was taken from, so a
    // pose of another variant is ignored. The object's own saved pose takes precedence over the
    // one from the file, and the plain transform is the last resort.
    if (ownPose_ && ownPoseSize_ >= 3 && (ownPose_[0] & 7) == GetVariant()) {
      links.ApplyPose(inst_.physics, ownPose_, ownPoseSize_, transform_, 0xFFFFFFFFu);
    } else if (filePose_ && filePoseSize_ >= 3 && (filePose_[0] & 7) == GetVariant()) {
      links.ApplyPose(inst_.physics, filePose_, filePoseSize_, transform_, 0xFFFFFFFFu);
    } else {
      links.PlaceBodiesAt(inst_.physics, transform_);
    }
    // The bodies enter the world only after they are placed. Setting the current bit as well keeps
    // Update from adding them a second time.
    if (byteC_ & kPhysWanted) {
      links.AddToWorld(inst_.physics);
      byteC_ |= kPhysCurrent;
    }
  }
  if (!sync_) {
    // Without a sync record: the stored animation from its last frame, so that a rebuilt
    // object shows the end pose.
    SetAnimation(animId_);
    if (inst_.anim && animSlot_ >= 0) {
      // One 60th of a second before the end keeps the time inside the animation: a duration of 2.0
      // gives about 1.983.
      links.SetAnimTime(inst_.anim, animSlot_, links.GetAnimDuration(inst_.anim, animSlot_) - kFrame60);
    }
    return;
  }
  // With one: a receiver first adopts the received state; the record's animation plays
  // from its time (wrapped when looping, else within the animation).
  if (!sync_->IsAuthority()) sync_->AdoptTarget();
  // Time and id are read before SetAnimation, because on an authority that call resets the record.
  const tl_float32 time = sync_->GetCurrentTime() + sync_->GetCurrentElapsed();
  const tl_int32 id = sync_->GetCurrentId();
  SetAnimation(id);
  if (inst_.anim && animSlot_ >= 0) {
    const tl_float32 duration = links.GetAnimDuration(inst_.anim, animSlot_);
    tl_float32 t = time;
    if (links.IsAnimLooping(inst_.anim, animSlot_) && duration > 0.0f) {
      // With a duration of 2.0, a time of 7.5 becomes 1.5, and -0.5 stays negative after fmod and
      // is lifted to 1.5.
      t = std::fmod(t, duration);
      if (t < 0.0f) t += duration;
    } else {
      const tl_float32 end = duration - kFrame60;
      // The upper limit comes first: for a zero duration the end is negative, and the second line
      // brings the result back to 0.
      t = t > end ? end : t;
      t = t < 0.0f ? 0.0f : t;
    }
    links.SetAnimTime(inst_.anim, animSlot_, t);
  }
}

void ObjIns::ReleaseInstances() {
  ObjLinks& links = GetObjLinks();
  if (!inst_.model && !inst_.physics && !inst_.anim) return;
  if (inst_.physics) links.RemoveFromWorld(inst_.physics);
  byteA_ &= static_cast<tl_uint8>(~kDrawRegistered);
  DestroyObjTaeAnimEvent(tae_);
  tae_ = nullptr;
  links.ReleaseInstances(*this, inst_);
  inst_ = ObjInstanceSet();
  animSlot_ = -1;
  byteC_ &= static_cast<tl_uint8>(~(kAnimAdvanced | kAnimFrameChanged));
}

void ObjIns::SavePose() {
  // Only broken objects keep a pose; others are placed from their transform or the file's record
  // when rebuilt.
  if (!(byteB_ & kBroken) || !inst_.physics) return;
  ObjLinks& links = GetObjLinks();
  const tl_int32 bodies = links.GetBodyCount(inst_.physics);
  const tl_int32 size = 3 + 8 * (bodies < 0 ? 0 : bodies);
  auto* record = static_cast<tl_uint8*>(WorldFeatureAlloc(static_cast<tl_size>(size), 4));
  if (!record) return;
  std::memset(record, 0, static_cast<tl_size>(size));
  const tl_int32 written = links.WritePose(inst_.physics, transform_, record, size);
  // The header packs the variant into the low three bits and a 13-bit size into the rest. For
  // variant 2 and 40 bodies the size is 323 (0x143), so byte 0 is 2 | (1 << 3) = 10 and byte 1 is
  // 0x43.
  record[0] = static_cast<tl_uint8>((GetVariant() & 7) | (((size >> 8) & 0x1F) << 3));
  record[1] = static_cast<tl_uint8>(size & 0xFF);
  if (written <= 0) record[2] = static_cast<tl_uint8>(bodies);
  WorldFeatureFree(ownPose_);
  ownPose_ = record;
  ownPoseSize_ = size;
}

// ---- commands

void ObjIns::SetAnimation(tl_int32 id) {
  ObjLinks& links = GetObjLinks();
  byteB_ |= kTransformChanged;
  byteC_ &= static_cast<tl_uint8>(~(kAnimAdvanced | kAnimFrameChanged));
  void* phys = inst_.physics;
  if (id >= 0) {
    const tl_int32 slot = inst_.anim ? links.PlayAnim(inst_.anim, id) : -1;
    if (slot >= 0) {
      // The old slot is stopped only after the new one has started, and not when the control hands
      // back the same slot.
      if (animSlot_ >= 0 && animSlot_ != slot) links.StopAnim(inst_.anim, animSlot_);
      animSlot_ = slot;
      if (phys && links.HasNonFixedBodies(phys)) {
        behavior_ = kKeyframeRigid;
        links.SetMotionTypeAll(phys, 4);
      } else {
        behavior_ = kKeyframe;
        if (phys) links.SetMotionTypeAll(phys, 5);
      }
    } else {
      behavior_ = kFix;
      if (phys) links.SetMotionTypeAll(phys, 5);
    }
  } else if (phys && links.HasDynamicBodies(phys)) {
    behavior_ = kPhysics;
  } else {
    behavior_ = kFix;
    if (phys) links.SetMotionTypeAll(phys, 5);
  }
  // The id is stored even if nothing could play it, for example before the instances exist;
  // BuildInstances passes it in again later.
  animId_ = id;
  // Only the authority restarts the shared record. A receiver follows the state it adopts.
  if (sync_ && sync_->IsAuthority()) sync_->Reset(id, inst_.anim != nullptr);
}

void ObjIns::SetPhysicsWanted(bool on) {
  if (on) byteC_ |= kPhysWanted;
  else byteC_ &= static_cast<tl_uint8>(~kPhysWanted);
}

void ObjIns::SetVariant(tl_int32 variant, tl_int32 animId) {
  byteA_ = static_cast<tl_uint8>((byteA_ & ~kVariantMask) | ((variant & 7) << kVariantShift & kVariantMask));
  // Stored before the build, which plays this id when there is no sync record.
  animId_ = animId;
  if (instState_ == 2 || (byteE_ & kCaptureMode)) BuildInstances();
  if (inst_.model) GetObjLinks().StepModel(inst_.model, kFrame30);
}

void ObjIns::SetPosRot(const Mtx34& transform) {
  transform_ = transform;
  byteB_ |= kTransformChanged;
  ObjLinks& links = GetObjLinks();
  if (inst_.model) links.SetModelTransform(inst_.model, transform_);
  // Simulated bodies and debris are left where they are, since for them Update copies the pose
  // from the bodies to the model.
  if (inst_.physics && behavior_ != kPhysics && behavior_ != kDebris) links.PlaceBodiesAt(inst_.physics, transform_);
}

void ObjIns::SetFade(tl_float32 opacity) {
  byteB_ |= kTransformChanged;
  // Opacity becomes a level from 0 (opaque) to 7 (invisible), cut to a whole number: 0.5 gives
  // 3.5, level 3, and the model is drawn at 4/7. The gate is called only when the level changes.
  tl_float32 f = (1.0f - opacity) * 7.0f;
  tl_int32 level = f >= 7.0f ? 7 : f <= 0.0f ? 0 : static_cast<tl_int32>(f);
  if (level == GetFadeLevel()) return;
  byteA_ = static_cast<tl_uint8>((byteA_ & ~kFadeMask) | level);
  if (inst_.model) GetObjLinks().SetModelOpacity(inst_.model, static_cast<tl_float32>(7 - level) / 7.0f);
}

void ObjIns::SetCollisionGroup(tl_int32 group) {
  // Groups 0 to 3 go into the bits above the low six: word 18 with group 2 becomes 18 | 128 = 146.
  // Any other value clears the group.
  collision_ = (group >= 0 && group < 4) ? ((collision_ & 0x3F) | (group << 6)) : (collision_ & 0x3F);
  ApplyCollisionToPhysics();
}

void ObjIns::SetVisibility(tl_int32 which, bool on) {
  byteB_ |= kTransformChanged;
  tl_uint8& byte = which == 2 ? byteC_ : byteB_;
  const tl_uint8 bit = which == 0   ? static_cast<tl_uint8>(kVisible0)
                       : which == 1 ? static_cast<tl_uint8>(kVisible1)
                                    : static_cast<tl_uint8>(kVisible2);
  if (on) byte |= bit;
  else byte &= static_cast<tl_uint8>(~bit);
  if (inst_.model) GetObjLinks().SetModelVisibleBits(inst_.model, VisibleBits());
}

tl_uint8 ObjIns::VisibleBits() const {
  return static_cast<tl_uint8>(((byteB_ & kVisible0) ? 1 : 0) | ((byteB_ & kVisible1) ? 2 : 0) |
                               ((byteC_ & kVisible2) ? 4 : 0));
}

// ---- the frame

bool ObjIns::Update(tl_float32 dt, bool restricted) {
  ObjLinks& links = GetObjLinks();
  const tl_float32 step = sync_ ? sync_->GetStep() : dt;
  byteC_ &= static_cast<tl_uint8>(~(kAnimAdvanced | kAnimFrameChanged));
  const bool wantedPhys = (byteC_ & kPhysWanted) != 0;
  // SetPhysicsWanted only records the wish; the bodies enter or leave the world here. This runs
  // before the state machine so that a build in the same pass finds both bits equal.
  if (wantedPhys != ((byteC_ & kPhysCurrent) != 0)) {
    if (wantedPhys) byteC_ |= kPhysCurrent;
    else byteC_ &= static_cast<tl_uint8>(~kPhysCurrent);
    if (inst_.physics) {
      if (wantedPhys) links.AddToWorld(inst_.physics);
      else links.RemoveFromWorld(inst_.physics);
    }
  }
  RunInstanceStateMachine();
  bool wantAnim = false, wantPull = false;
  if (behavior_ == kKeyframe || behavior_ == kKeyframeRigid) {
    byteB_ |= kTransformChanged;
    // A skipped object keeps its behavior, so its animation pauses here and resumes later instead
    // of being treated as ended.
    wantAnim = !(restricted && ((byteC_ & kSkipRestricted) || (byteD_ & 1)));
  } else if (behavior_ == kPhysics || behavior_ == kDebris) {
    byteB_ |= kTransformChanged;
    wantPull = true;
  }
  OBJ_ATTACHSYS_SLOT_UPDATE_ARG attachArg;
  attachArg.obj = this;
  attachArg.model = inst_.model;
  attach_.UpdateSlots(step, attachArg);
  if (wantPull && inst_.physics) {
    links.CopyPoseToModel(inst_.physics, inst_.model);
    if (byteB_ & kBroken) {
      // The height lies 100 units below the object's origin: an object at y 30 passes -70.
      const tl_int32 moving = links.Settle(inst_.physics, transform_.m[1][3] - 100.0f);
      if (moving == 0) {
        behavior_ = kFix;
        // Once nothing moves, the resting pose is saved for later rebuilds before the physics
        // system is released. Only that member goes; the model stays.
        SavePose();
        links.RemoveFromWorld(inst_.physics);
        ObjInstanceSet physics;
        physics.physics = inst_.physics;
        links.ReleaseInstances(*this, physics);
        inst_.physics = nullptr;
      } else if (WorldObjManImp* man = WorldObjManImp::GetInstance()) {
        man->AddDebrisBodies(moving);
      }
    }
  }
  if (wantAnim) {
    if (inst_.anim && animSlot_ >= 0 && links.IsSlotPlaying(inst_.anim, animSlot_)) {
      const bool frameChanged = links.AdvanceAnim(inst_.anim, step, transform_);
      if (inst_.model) links.SetModelTransform(inst_.model, transform_);
      byteC_ |= kAnimAdvanced;
      if (frameChanged) byteC_ |= kAnimFrameChanged;
      return true;
    }
    // The animation ended: the bodies take the model's last pose and stay fixed there.
    behavior_ = kFix;
    if (inst_.physics) {
      if (inst_.model) links.SnapBodiesToModel(inst_.physics, inst_.model);
      links.SetMotionTypeAll(inst_.physics, 5);
    }
  }
  return false;
}

void ObjIns::PostUpdate(tl_float32 step) {
  ObjLinks& links = GetObjLinks();
  byteB_ |= kTransformChanged;
  // The model must receive the sampled pose before the bodies are driven toward it below.
  if (inst_.anim && inst_.model) links.WritePoseToModel(inst_.anim, transform_, inst_.model);
  if (tae_ && inst_.anim && animSlot_ >= 0) links.FireAnimEvents(inst_.anim, animSlot_, *tae_);
  // Key-framed bodies follow the animated pose over the step.
  if (behavior_ == kKeyframeRigid && inst_.physics && inst_.model && step > 0.0f) {
    links.DriveBodiesToModel(inst_.physics, inst_.model, step);
  }
  // Players standing in the moved model's world box learn that an object moves there.
  Vec4 centre, half;
  if (inst_.model && links.GetModelBounds(inst_.model, &centre, &half)) links.FlagPlayersOverBox(centre, half);
}

void ObjIns::DrawUpdate(tl_float32 dt) {
  if (byteB_ & kTransformChanged) {
    // Cleared once per draw pass, so a model whose object reported no change is not stepped.
    byteB_ &= static_cast<tl_uint8>(~kTransformChanged);
    if (inst_.model) GetObjLinks().StepModel(inst_.model, dt);
  }
  if (byteE_ & 0x0F) GetObjLinks().DebugDraw(*this, static_cast<tl_uint8>(byteE_ & 0x0F));
  // Bit 3 lasts for a single draw pass; bits 0 to 2 stay until changed elsewhere.
  byteE_ &= static_cast<tl_uint8>(~0x08);
}

}  // namespace NS_ZARN
