// The game's draw record of one effect instance, built by the effects adapter behind the
// instance's own data: the instance's HG draw entity, its chain of draw-entity hosts,
// and the times and flags the adapter's draw operations keep.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityHost.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace TLHG {
class HGCommandWriter;
}
namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

// The draw-entity hosts of the effects binding (the chain behind an instance).
using FXHGDrawEntityHost = ZE4VA::FXHGDrawEntityHost;

// The visibility command of the effect draw entities (its word is tested whole).
constexpr tl_uint32 kZarnFxCmdSetVisible = ZE4VA::kFXHGCmdSetVisible;

// A placement as position and rotation.
struct ZarnFxPosRot {
  Vec4 position = {0.0f, 0.0f, 0.0f, 0.0f};
  Quat rotation = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The parts of the instance's transform block used here.
struct ZarnFxAttachBlock {
  Mtx34 matrix = Mtx34Identity;  // the attach target's matrix
  void* model = nullptr;         // the attach target's model
};
struct ZarnFxDrawBlock {
  tl_uint32 sceneEntity = 0;  // the HG scene entity that holds the draw entity
  Mtx34 placement = Mtx34Identity;
  Mtx34 placementInverse = Mtx34Identity;
};
struct ZarnFxTransformBlock {
  ZarnFxPosRot matrix;  // the instance's own placement
  Mtx34 worldMatrix = Mtx34Identity;
  tl_float32 time = 0.0f;
  ZarnFxAttachBlock* attach = nullptr;
  ZarnFxDrawBlock* draw = nullptr;
};

// What the adapter hands the record when it is built for an instance: the instance's
// transform block and its flags byte, which says whether it is placed.
struct ZarnFxInstanceHeader {
  ZarnFxTransformBlock* block = nullptr;
  tl_uint8 placed = 0;
};

// An owned object that follows the effect's matrix; released through its own release
// operation (the record frees it on the heap that owns it).
class ZarnFxCompanion {
 public:
  virtual void Release(tl_uint32 flags) = 0;
  virtual void FollowMatrix(const Mtx44& matrix) = 0;

 protected:
  virtual ~ZarnFxCompanion() {}
};

// The record's extra object: destroyed and freed through the effects allocator.
class ZarnFxExtraObject {
 public:
  virtual ~ZarnFxExtraObject() {}
};

// Where dropped draw entities are recorded: the graphics manager's current stream.
void ZarnFxSetCommandStreamSource(TLHG::HGCommandWriter* (*source)());
// The effects library's heap, where extra objects go back (null: the heap that owns
// the block).
void ZarnFxSetEffectsAllocator(TLKR::TLAllocator* allocator);

class ZarnFxInstanceDrawRecord {
 public:
  ZarnFxInstanceDrawRecord() {}
  virtual ~ZarnFxInstanceDrawRecord() {}
  ZarnFxInstanceDrawRecord(const ZarnFxInstanceDrawRecord&) = delete;
  ZarnFxInstanceDrawRecord& operator=(const ZarnFxInstanceDrawRecord&) = delete;

  // Drops the draw entity (scene removal 57, then release 16, in the current stream),
  // clears both draw flags and the two times and sets the released byte. Nothing
  // without a draw entity.
  void DropDrawEntity();
  // Drops the draw entity, frees the companion and the first host, then takes the
  // instance's transform block and placed flag.
  void ResetForInstance(const ZarnFxInstanceHeader& instance);
  // Drops the draw entity, releases the companion (without freeing it) and the whole
  // host chain.
  void Release(tl_uint32 scene, TLHG::HGCommandWriter* writer);
  // Frees a held companion on its heap after its release, then holds the object.
  void ReplaceOwnedObject(ZarnFxCompanion* object);
  // A free placement: nothing while an attach model exists; otherwise the draw block
  // keeps the matrix and its rigid inverse, the instance's own placement becomes
  // position zero with no rotation, the world matrix the matrix, and the record is
  // placed.
  void SetPlacement(const Mtx34& matrix);
  // The instance's own placement becomes local; the world matrix is local's transform
  // under the parent: none while not placed, else the attach block's matrix, else the
  // stored placement.
  void UpdateWorldMatrix(const ZarnFxPosRot& local);
  // Removes the end of the host chain (a first host that is its own last host goes itself).
  void ReleaseLastHost(tl_uint32 scene, TLHG::HGCommandWriter* writer);
  // Makes the host part of the chain: the chain's last host (GetSelf) takes it as its
  // next, or the chain is released from its end until the host can become the first.
  void AttachHost(FXHGDrawEntityHost* host, tl_uint32 scene, TLHG::HGCommandWriter* writer);
  // Passes the instance time to the first host; while a draw entity is held and draw
  // flag B is set, keeps the lowest of time offset plus instance time (0.0: unset).
  void UpdateTime();
  // The attach block's model, or null.
  void* GetAttachModel() const;
  // False without hosts; else the first host's first / second query.
  bool ForwardHostQueryA(tl_uint32 a, tl_uint32 b, tl_uint32 c) const;
  bool ForwardHostQueryB(tl_uint32 a, tl_uint32 b, tl_uint32 c) const;

  ZarnFxTransformBlock* instanceBlock = nullptr;
  FXHGDrawEntityHost* hostChain = nullptr;
  ZarnFxCompanion* companion = nullptr;
  tl_uint32 drawEntity = 0;
  tl_uint32 reserved = 0;
  tl_float32 lowestTime = 0.0f;
  tl_float32 timeOffset = 0.0f;
  ZarnFxExtraObject* extraObject = nullptr;
  tl_uint8 placed = 0;
  tl_uint8 drawFlagA = 0;
  tl_uint8 drawFlagB = 0;
  tl_uint8 drawReleased = 1;

 private:
  static void DestroyHost(FXHGDrawEntityHost* host) { FXHGDrawEntityHost::DestroyHost(host); }
  void FreeCompanion();
};

}  // namespace NS_ZARN
