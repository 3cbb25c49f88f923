// The bullet manager: every bullet (BulletIns) and every bullet emitter of the game, in
// fixed pools with intrusive lists, handed out slot 0 first; entries beyond the pools
// come from the heap (128 more bullets, 192 more emitters, 28 more owner effect rings).
// The in-world step updates it once a frame after the AI; the push fields that bullets
// record during their update act on the other bullets at the end of the frame.
//
// Emitter handle: bits 0-7 the pool slot (0xFE beyond the pool), bits 8-15 and 24-31
// 0xFF, bits 16-23 a generation (+1 at every reset). A bullet keeps its emitter's whole
// handle and releases itself from the emitter's list through it.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Combat/BulletEmitter.h"
#include "Source/Combat/BulletIns.h"

namespace NS_ZARN {

class ChrCam;
class DbgMenuItem;
class DbgMenuItemNode;

// The emitter: made from a shoot request (or a follow-up's launch record), it fires
// volleys of bullets at its shot interval for as long as its shooter keeps it each
// frame, and lives on without firing while its bullets fly.
struct BulletEmitter {
  static constexpr tl_int32 kMaxBullets = 99;

  explicit BulletEmitter(tl_uint32 handle);
  ~BulletEmitter();
  BulletEmitter(const BulletEmitter&) = delete;
  BulletEmitter& operator=(const BulletEmitter&) = delete;

  // Kept this frame: fires when the shot timer is in (-1, 0] (then the timer restarts at
  // the shot interval, or -1 for never again), else counts it down; the kept flag is
  // cleared and it stays alive. Not kept: alive while it still has bullets.
  bool Update(tl_float32 dt);
  // One volley; the number of bullets fired.
  tl_int32 Fire();
  tl_int32 GetVolleySize() const;
  // The launch frame of bullet i of a volley by the row's launch type.
  void GetLaunchFrame(tl_int32 i, Mtx34* out) const;
  // The target point of the bullet at list position i of a volley of n.
  void GetLaunchTargetPoint(tl_int32 i, tl_int32 n, BulletTargetPoint* out) const;
  // The dummy-polygon frame of bullet i, raised by offset along world Y.
  void GetDmyPolyFrame(tl_int32 i, tl_float32 offset, Mtx34* out) const;
  // Generation +1, bullets forgotten, hit record released, no longer in use.
  void Reset();
  bool AddBullet(tl_uint32 handle);
  bool RemoveBullet(tl_uint32 handle);
  bool HoldsBullet(tl_uint32 handle) const;
  tl_int32 GetSlotByte() const { return static_cast<tl_int32>(handle & 0xFF); }
  tl_uint32 GetGeneration() const { return (handle >> 16) & 0xFF; }
  // The reference a bullet of this emitter carries in bits 8-15.
  tl_uint32 GetBulletReference() const;

  tl_uint32 handle;
  tl_uint32 bullets[kMaxBullets];
  tl_int32 count = 0;
  tl_uint8 inUse = 0;
  tl_uint8 kept = 0;
  tl_uint8 fired = 0;
  BulletParamRef row;
  BulletLaunchRecord launch;
  tl_float32 shotTimer = 0.0f;
  BulletEmitter* next = nullptr;
  const ChrCam* camera = nullptr;
  DbgMenuItem* debugItem = nullptr;

 private:
  // A ground point around the centre raised by h: up to 10 rays over a square of side r;
  // false after 10 misses.
  bool FindGroundFrame(const Vec4& centre, tl_float32 h, tl_float32 r, Mtx34* out) const;
  // The shooter's own frame, else frame B.
  void GetShooterFrame(Mtx34* out) const;
  bool GetLockOnFrame(Mtx34* out) const;
};

class BulletManImpl {
 public:
  static constexpr tl_int32 kBulletPool = 128;
  static constexpr tl_int32 kBulletsBeyond = 128;
  static constexpr tl_int32 kEmitterPool = 64;
  static constexpr tl_int32 kEmittersBeyond = 192;
  static constexpr tl_int32 kRingPool = 4;
  static constexpr tl_int32 kRingsBeyond = 28;
  static constexpr tl_uint32 kBeyondSlot = 0xFE;
  static constexpr tl_uint32 kNoHandle = 0xFFFFFFFFu;

  // Builds the pools and, under the debug root when there is one, the debug page.
  explicit BulletManImpl(DbgMenuItemNode* debugRoot = nullptr);
  ~BulletManImpl();
  BulletManImpl(const BulletManImpl&) = delete;
  BulletManImpl& operator=(const BulletManImpl&) = delete;

  static BulletManImpl* GetInstance() { return instance_; }
  static BulletManImpl* Create();
  static void Destroy();

  // ---- emitters
  // A shoot request made into a launch record, then an emitter from it; -1 when the
  // request cannot be resolved or no emitter is free.
  tl_uint32 CreateEmitter(const BulletShootRequest& request);
  // False when the request names no bullet row source (behaviour, goods or magic row).
  bool ConvertShootRequest(const BulletShootRequest& request, BulletLaunchRecord* out) const;
  // An emitter from a launch record (in use, kept, its row looked up, its shared hit
  // record taken when the row asks for one); -1 when none is free.
  tl_uint32 CreateEmitterFromRecord(const BulletLaunchRecord& record);
  // Takes an emitter (in use, kept, the record copied) and puts it at the head of the
  // active list; null once 64 pooled and 192 further emitters exist.
  BulletEmitter* AllocateEmitter(const BulletLaunchRecord& record);
  BulletEmitter* FindEmitter(tl_uint32 handle) const;
  BulletEmitter* KeepEmitter(tl_uint32 handle);
  void ReleaseEmitter(tl_uint32 handle);

  // ---- bullets
  BulletIns* FindBullet(tl_uint32 handle) const;
  // Takes a bullet for the emitter (none: reference 0xFF) and lists it there; null once
  // 128 pooled and 128 further bullets exist.
  BulletIns* CreateBullet(BulletEmitter* emitter);
  void ReleaseBullet(BulletIns* bullet);
  // The owner's hovering, self-aiming bullets (a Wait row with a think id).
  void ReleaseBulletsOfOwner(tl_uint32 owner);

  // ---- push fields and owner effect rings
  void AddAttachEffect(const Vec4& centre, tl_uint32 bullet, tl_float32 strength, tl_float32 offset,
                       tl_float32 range, tl_uint8 stop, tl_uint8 kind);
  // The ring of the target: its existing one, else a new one; null when none is left.
  BulletAttachRecord* GetAttachRecord(tl_uint32 target);

  void Update(tl_float32 dt);
  void SetCamera(const ChrCam* camera) { camera_ = camera; }
  const ChrCam* GetCamera() const { return camera_; }
  // Every bullet and emitter lets go of its lock-on sites (before the action points go).
  void DropTargetSites();

  // ---- debug
  void BuildDebugMenu(DbgMenuItemNode* root);
  void AddDebugItem(BulletIns* bullet);
  void AddDebugItem(BulletEmitter* emitter);
  void RemoveDebugItem(BulletIns* bullet);
  void RemoveDebugItem(BulletEmitter* emitter);
  // "使用状況: [%d/%d][%d/%d]": which 0 bullets, 1 emitters.
  void FormatUsage(tl_int32 which, tl_wchar* out, tl_int32 capacity) const;
  // The flight axis as a 10 m line with a marker at its tip.
  void DrawDirection(const BulletIns& bullet) const;
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  tl_int32 CountActiveBullets(bool pooledOnly) const;
  tl_int32 CountActiveEmitters(bool pooledOnly) const;

  BulletIns* GetActiveBullets() const { return activeBullets_; }
  BulletEmitter* GetActiveEmitters() const { return activeEmitters_; }
  BulletAttachEffect* GetAttachEffects() const { return attachEffects_; }
  tl_int32 GetBulletsBeyond() const { return bulletsBeyond_; }
  tl_int32 GetEmittersBeyond() const { return emittersBeyond_; }
  BulletIns* GetPoolBullet(tl_int32 slot) const {
    return pool_ && slot >= 0 && slot < kBulletPool ? &pool_[slot] : nullptr;
  }

  bool attachSystemOff = false;
  bool drawDirection = false;
  // Launch placement: the lift of launch type 2 above its dummy polygon, the square
  // sides of the ground-point searches and how far below the centre their rays end.
  tl_float32 launchOffset = 1.0f;
  tl_float32 meteorPlaneRange = 30.0f;
  tl_float32 breathPlaneRange = 60.0f;
  tl_float32 raycastOffset = 3.0f;
  tl_float32 floorHitAttenuation = 0.97f;
  tl_float32 slidePreviousRate = 0.0f;
  tl_float32 slideExternalForce = 0.0f;

 private:
  void UpdateEmitters(tl_float32 dt);
  void UpdateBullets(tl_float32 dt);
  void UpdateRings();
  void PushPass();
  void FreeBullet(BulletIns* bullet);
  void FreeEmitter(BulletEmitter* emitter);
  bool TargetExists(tl_uint32 target) const;

  BulletIns* pool_ = nullptr;
  BulletIns* activeBullets_ = nullptr;
  BulletIns* freeBullets_ = nullptr;
  tl_int32 bulletsBeyond_ = 0;
  tl_uint32 bulletSerial_ = 0;
  BulletEmitter* emitterPool_ = nullptr;
  BulletEmitter* activeEmitters_ = nullptr;
  BulletEmitter* freeEmitters_ = nullptr;
  tl_int32 emittersBeyond_ = 0;
  tl_uint32 emitterSerial_ = 0;
  BulletAttachRecord ringPool_[kRingPool];
  BulletAttachRecord* activeRings_ = nullptr;
  BulletAttachRecord* freeRings_ = nullptr;
  tl_int32 ringsBeyond_ = 0;
  const ChrCam* camera_ = nullptr;
  BulletAttachEffect* attachEffects_ = nullptr;
  DbgMenuItemNode* debugPage_ = nullptr;
  DbgMenuItemNode* bulletLabel_ = nullptr;
  DbgMenuItemNode* emitterLabel_ = nullptr;
  static BulletManImpl* instance_;
};

}  // namespace NS_ZARN
