// The object resource: reference counting onto the owning block's update list and the
// loading state machine that the block steps.
#include <cstdio>

#include "Source/Field/ObjDebugPages.h"
#include "Source/Field/WorldObjects.h"

namespace NS_ZARN {

// ---- the holder

void ObjModelResHolder::Create(void* binderCap, void* textureCap) {
  // Both calls order the capsules differently: the texture capsule goes in as the second model and
  // the binder as the main one. With a texture capsule present, the request opens no packs of its
  // own.
  RequestPartTextures(textureCap, binderCap, &textures);
}

bool ObjModelResHolder::IsReady() { return ArePartTexturesLoaded(&textures); }

void ObjModelResHolder::Release() { ReleasePartTextures(&textures); }

// ---- ObjRes

ObjRes::ObjRes(ObjResChangeList* owner, const char* modelName, const char* fileName, tl_int32 modelNumber,
               tl_uint8 areaNo, bool mapTexDebug)
    : owner_(owner), modelName_(modelName), modelNumber_(modelNumber) {
  holder_.textures.area = areaNo;
  holder_.textures.mapFlag = mapTexDebug;
  alternative_ = modelNumber > kAlternativeAbove ? 1 : 0;
  char narrow[64];
  // The name is read no further than the path can hold.
  std::snprintf(narrow, sizeof narrow, "obj:/%.*s.objbnd", static_cast<int>(sizeof narrow), fileName ? fileName : "");
  tl_int32 i = 0;
  // The bound of 63 leaves room for the terminator. Going through tl_uint8 keeps a byte above 0x7F
  // from being sign-extended into a wrong wide character.
  for (; narrow[i] && i < 63; ++i) binderPath_[i] = static_cast<tl_wchar>(static_cast<tl_uint8>(narrow[i]));
  binderPath_[i] = 0;
}

ObjRes::~ObjRes() {
  RemoveObjResLabel(debugNode_);
  debugNode_ = nullptr;
  holder_.Release();
  if (binderCap_) GetObjLinks().ReleaseCapsule(binderCap_);
  if (textureCap_) GetObjLinks().ReleaseCapsule(textureCap_);
}

// The count is a signed 14-bit field sharing use_ with the flags. Bit 0x2000 is its sign, so a
// stored 0x3FFF reads back as 0x3FFF - 0x4000 = -1.
tl_int32 ObjRes::GetUseCount() const {
  const tl_int32 raw = use_ & kCountMask;
  return raw & 0x2000 ? raw - 0x4000 : raw;
}

void ObjRes::SetCount(tl_int32 count) {
  use_ = static_cast<tl_uint16>((use_ & ~kCountMask) | (static_cast<tl_uint32>(count) & kCountMask));
}

void ObjRes::Queue() {
  use_ |= kQueued;
  if (!owner_) return;
  next_ = owner_->head;
  owner_->head = this;
}

// Only the step from 0 to 1 queues the resource. The kQueued test matters because linking an entry
// twice would overwrite next_ and corrupt the owner's list.
void ObjRes::AddRef() {
  const tl_int32 old = GetUseCount();
  SetCount(old + 1);
  if (old == 0 && !(use_ & (kQueued | kHeld))) Queue();
}

// Nothing is freed here. Reaching zero only queues the resource, and the unloading happens when
// RunState sees the zero count.
void ObjRes::Release() {
  const tl_int32 now = GetUseCount() - 1;
  SetCount(now);
  if (now == 0 && !(use_ & (kQueued | kHeld))) Queue();
}

void* ObjRes::GetBinderContent() const {
  return binderCap_ && GetObjLinks().GetLoadState(binderCap_) == 4 ? binderCap_ : nullptr;
}

bool ObjRes::UsesFile(const tl_wchar* name) const {
  if (!name) return false;
  ObjLinks& links = GetObjLinks();
  void* binder = GetBinderContent();
  if (binder && links.BinderUsesTexture(binder, name)) return true;
  return textureCap_ && links.GetLoadState(textureCap_) == 4 && links.BinderUsesTexture(textureCap_, name);
}

// Writes only nextState_, which Step takes over on its next call, so each state runs at least
// once. A full life goes 0, 1, 2, 3, 5, 6, 7, 4 and back to 0; losing the last user in state 2 or
// 3 goes straight to 4.
void ObjRes::RunState(tl_float32 dt) {
  (void)dt;
  ObjLinks& links = GetObjLinks();
  const tl_int32 count = GetUseCount();
  switch (state_) {
    case 0:
      if (count > 0) nextState_ = 1;
      break;
    case 1:
      // No texture path in this design: only the binder is requested.
      binderCap_ = links.RequestBinder(binderPath_, alternative_ != 0);
      nextState_ = 2;
      if (!debugNode_) debugNode_ = AddObjResActiveLabel(*this);
      break;
    case 2:
      if (count == 0) {
        nextState_ = 4;
      } else if (binderCap_ && links.GetLoadState(binderCap_) == 4 &&
                 (!textureCap_ || links.GetLoadState(textureCap_) == 4)) {
        holder_.Create(binderCap_, textureCap_);
        nextState_ = 3;
      }
      break;
    case 3:
      if (count == 0) {
        // Waits only while texture capsules are still pending. A model that opened none passes at
        // once.
        nextState_ = 4;
      } else if (!(holder_.GetBinder() && holder_.textures.hasCapsules && !holder_.IsReady())) {
        nextState_ = 5;
      }
      break;
    case 4:
      // The holder goes first because it looks up the texture names through the binder capsule to
      // release their packs, so that capsule must still be held.
      holder_.Release();
      if (binderCap_) links.ReleaseCapsule(binderCap_);
      if (textureCap_) links.ReleaseCapsule(textureCap_);
      binderCap_ = nullptr;
      textureCap_ = nullptr;
      RemoveObjResLabel(debugNode_);
      debugNode_ = nullptr;
      nextState_ = 0;
      break;
    case 5:
      nextState_ = 6;
      break;
    case 6:
      if (count == 0) nextState_ = 7;
      break;
    case 7:
      nextState_ = 4;
      break;
    default:
      break;
  }
}

// Returns true while more steps are needed. At rest, in state 0 or kReady with no change pending,
// it clears kQueued so that a later count change can queue the resource again.
bool ObjRes::Step(tl_float32 dt) {
  if (nextState_ != kNoState) {
    state_ = nextState_;
    nextState_ = kNoState;
  }
  RunState(dt);
  if (nextState_ != kNoState || (state_ != 0 && state_ != kReady)) return true;
  use_ &= static_cast<tl_uint16>(~kQueued);
  return false;
}

}  // namespace NS_ZARN
