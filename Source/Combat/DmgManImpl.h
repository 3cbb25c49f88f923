// The damage manager: every live attack of the world. An attack instance (DmgIns) is
// one hit volume, a sphere or a capsule, that follows its owner's dummy polygons (or a
// position its owner sets), is swept each frame through the physics world from its last
// position to its new one, and turns the contacts into hits on characters, objects, map
// collision parts and bullets. Instances made together form a tree whose members share
// their hit records, so that a tree hits each target once.
//
// Attack handles: a pooled instance carries its slot (0..127) in bits 16-31 and a
// generation in bits 0-15; an overflow instance (made when the pool is empty) carries
// 0x800000 + a sequence (0..0xfffd), so bits 16-31 read 128; -1 means none. A handle with
// bits 16-31 above 128, or one that no live instance carries, changes nothing.
//
// The manager is a singleton made by the in-game step when the world managers are
// built; the in-world step updates it once a frame. Main thread only, no locks.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Combat/DmgTypes.h"

class hkpSphereShape;
class hkpCapsuleShape;
class hkpCollidable;

namespace NS_ZARN {

class ChrIns;
class DbgMenuItem;
class DbgMenuItemNode;
class DbgMenuNode;
class DbgMenuDraw;
class DmgHitRecordManImp;
class DmgManImpl;
class FieldInsBase;
class ZarnPhysPhantomIns;
class ZarnPhysShapePhantomIns;
class ZarnPhysWorld;
struct DmgHitRecord;

// The entity an anchored attack sits on and the offset from its position.
struct DmgAnchor {
  Vec4 offset;
  tl_uint32 entity;
};

// A growing list of phantoms for the per-frame batches.
struct DmgPhantomList {
  static constexpr tl_int32 kInline = 256;
  ZarnPhysPhantomIns* inline_[kInline];
  ZarnPhysPhantomIns** items = inline_;
  tl_int32 count = 0;
  tl_int32 capacity = kInline;
  DmgPhantomList() {}
  ~DmgPhantomList();
  DmgPhantomList(const DmgPhantomList&) = delete;
  DmgPhantomList& operator=(const DmgPhantomList&) = delete;
  void Push(ZarnPhysPhantomIns* phantom);
};

class DmgIns {
 public:
  static constexpr tl_int32 kMaxDmyPolys = 8;
  static constexpr tl_uint16 kPhantomKind = 3;

  // Makes the two shapes and their phantoms (kind 3, owned by the instance). The handle
  // is the slot's first one (slot << 16), or an overflow handle.
  explicit DmgIns(tl_uint32 handle);
  ~DmgIns();
  DmgIns(const DmgIns&) = delete;
  DmgIns& operator=(const DmgIns&) = delete;

  // Takes the phantom and the information; false (nothing changed) without a phantom or
  // without an owner when the information does not allow that (flag 0x20).
  bool Start(FieldInsBase* owner, tl_uint32 link, const AttackInfo& info, ZarnPhysShapePhantomIns* phantom,
             tl_int32 index);
  // Chooses the volume (a capsule between two dummy polygons, else the sphere) and
  // starts on it.
  bool Place(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner, tl_int32 index, tl_uint32 link);
  // The placement pass of one frame; false when the instance is over.
  bool Sweep(tl_float32 dt, DmgPhantomList& add, DmgPhantomList& remove);
  void EnterWorld(ZarnPhysShapePhantomIns* phantom);
  // The contact pass of one frame.
  void CollectContacts();
  void OnContact(const hkpCollidable* other, const Vec4& position, const Vec4& normal, tl_int32 material);
  // The hit path of one contact.
  void ProcessHit(const Vec4& normal, FieldInsBase* target, const Vec4& position, tl_int32 material, tl_int32 part);
  bool IsAlreadyHit(tl_uint32 handle) const;
  void AddHitToTree(tl_uint32 handle);
  // The anchored paths: the hit on the anchor entity (from the contact pass) and the
  // immediate one of an ownerless attack.
  void HitAnchor();
  void ApplyToAnchor();

  // End state 1 for the instance and its subtree; the instance leaves its parent.
  void End();
  // Back to idle (see the manager's reset).
  void Reset();
  bool IsRunning() const { return endState_ == -1; }
  bool IsActive() const { return phantom_ && owner_ != kNoAttack && IsRunning(); }
  void AppendChild(DmgIns* child);
  void Unlink();
  DmgIns* GetRoot();
  void SetSweetWeak(tl_uint8 sweet, tl_uint8 weak, tl_float32 value);
  bool SetAnchor(tl_uint32 entity, const Vec4& offset);
  void DrawDebugVolume() const;
  void DrawDebugText() const;
  // The slot of a pooled instance (128 for an overflow one).
  tl_int32 GetSlot() const { return static_cast<tl_int32>(handle_ >> 16); }

  tl_uint32 handle_;
  ZarnPhysShapePhantomIns* phantom_ = nullptr;
  ZarnPhysShapePhantomIns* spherePhantom_ = nullptr;
  ZarnPhysShapePhantomIns* capsulePhantom_ = nullptr;
  hkpSphereShape* sphereShape_ = nullptr;
  hkpCapsuleShape* capsuleShape_ = nullptr;
  ZarnPhysShapePhantomIns* toAdd_ = nullptr;
  ZarnPhysShapePhantomIns* toRemove_ = nullptr;
  tl_uint32 owner_ = kNoAttack;
  AttackInfo info_;
  DmgAnchor* anchor_ = nullptr;
  tl_float32 remaining_ = -1.0f;
  tl_int32 endState_ = -1;
  Mtx44 matrix_;
  Vec4 current_;
  Vec4 previous_;
  tl_uint32 link_ = kNoAttack;
  tl_uint8 started_ = 0;
  tl_uint8 hitFlag_ = 0;
  tl_int32 dmyPolyIndex_ = 0;
  Vec4 sparkReference_;
  tl_float32 contactDistance_ = -1.0f;
  tl_uint8 sweet_ = 0;
  tl_uint8 weak_ = 0;
  tl_float32 sweetWeakValue_ = -1.0f;
  tl_float32 rates_[6] = {1, 1, 1, 1, 1, 1};
  DmgHitRecord* shared_ = nullptr;
  DmgHitRecord* external_ = nullptr;
  DmgIns* parent_ = nullptr;
  DmgIns* sibling_ = nullptr;
  DmgIns* child_ = nullptr;
  DbgMenuItem* debugItem_ = nullptr;
  tl_int32 contactCount_ = 0;
  DmgIns* next_ = nullptr;

 public:
  // Up to count world matrices of the owner's dummy polygons with the id: a character's
  // through its model (with the information's reference and body flag), an object's
  // through its model; none for other owners.
  static tl_int32 GetDmyPolyMatrices(FieldInsBase* owner, const AttackInfo& info, tl_int32 id, Mtx44* out,
                                     tl_int32 count);

 private:
  void FillHit(AttackHitInfo& hit, FieldInsBase* attacker, FieldInsBase* target, const Vec4& position,
               const Vec4& normal, tl_int32 material, tl_int32 part) const;
};

class DmgManImpl {
 public:
  static constexpr tl_int32 kPoolSize = 128;
  static constexpr tl_uint32 kOverflowBase = 0x800000u;

  // Builds the pool (slot 0 first on the free list), the hit-record manager and, under
  // the debug root when there is one, the debug page.
  explicit DmgManImpl(DbgMenuItemNode* debugRoot = nullptr);
  ~DmgManImpl();
  DmgManImpl(const DmgManImpl&) = delete;
  DmgManImpl& operator=(const DmgManImpl&) = delete;

  // The singleton: made under the game manager's debug root when none exists.
  static DmgManImpl* GetInstance() { return instance_; }
  static DmgManImpl* Create();
  static void Destroy();

  // ---- creation; each answers the root's handle or -1
  tl_uint32 CreateAttack(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner, tl_uint32 link);
  // The owner is the field instance behind the source's attacker (the builders see it
  // through their own interface).
  tl_uint32 CreateAttackFromSource(const AttackSource& source, FieldInsBase* owner, tl_int32 behaviorId,
                                   bool fixedPosition, tl_uint32 link, tl_int32 category, tl_float32 duration);
  tl_uint32 CreateBodyAttack(tl_int32 behaviorId, ChrIns* owner, tl_uint32 anchorEntity, const Vec4& offset);
  tl_uint32 CreateOwnerlessAttack(tl_int32 behaviorId);
  tl_uint32 ApplyOwnerlessAttack(tl_int32 behaviorId, tl_uint32 target, const Vec4& offset);
  tl_uint32 CreateBehaviorAttack(tl_int32 behaviorId, tl_int32 dmyPolyId, tl_float32 radius, FieldInsBase* owner);
  tl_uint32 CreateAnchoredAttack(FieldInsBase* owner, tl_int32 behaviorId, tl_uint32 anchorEntity,
                                 const Vec4& offset);
  // The owner is the bullet. The volume is a sphere of the radius at the position the
  // bullet sets (fixed position, no dummy polygons); a negative radius keeps the one the
  // information was built with.
  tl_uint32 CreateBulletAttack(const AttackSource& source, FieldInsBase* owner, tl_int32 behaviorId,
                               const tl_int32 (&dummyIds)[5], tl_int32 bulletId, tl_int32 value, tl_uint32 link,
                               tl_float32 radius = -1.0f);

  // ---- operations by handle (nothing for an invalid one)
  DmgIns* FindAttackByHandle(tl_uint32 handle) const;
  const AttackInfo* GetAttackInfo(tl_uint32 handle) const;
  void EndAttackByHandle(tl_uint32 handle);
  void ReleaseAttackByHandle(tl_uint32 handle);
  bool IsAttackActive(tl_uint32 handle) const;
  void SetSweetWeak(tl_uint32 handle, tl_uint8 sweet, tl_uint8 weak, tl_float32 value);
  bool GetAttackRates(tl_uint32 handle, tl_float32 (&rates)[6]) const;
  void SetAttackRates(tl_uint32 handle, const tl_float32 (&rates)[6]);
  // The volume's axes (the matrix's columns) and position (its fourth column); with a
  // fixed position the volume sits there from the next sweep on.
  void SetAttackMatrix(tl_uint32 handle, const Mtx34& matrix);
  // The same on an instance already found (callers that change several things at once).
  static void SetInsMatrix(DmgIns& ins, const Mtx34& matrix);
  bool LinkAttack(tl_uint32 parent, tl_uint32 child);
  void AttachHitRecords(tl_uint32 handle, DmgHitRecord* shared, DmgHitRecord* external);
  void SetAttackHitFlag(tl_uint32 handle);
  bool GetAttackHitFlag(tl_uint32 handle) const;
  bool HasAttackHitCharacter(tl_uint32 handle) const;

  // The frame step: ageing, placement, the phantom batches, contacts, releases.
  void Update(tl_float32 dt);
  // The debug volumes and texts, when their switches are on.
  void DrawDebug();

  // ---- debug
  void BuildDebugMenu(DbgMenuItemNode* root);
  void AddDebugItem(DmgIns* ins);
  void RemoveDebugItem(DmgIns* ins);
  // The counter texts (0 attacks, 1 hit records, others "?謎?").
  void FormatCounter(tl_int32 which, tl_wchar* out, tl_int32 capacity) const;

  DmgHitRecordManImp* GetHitRecordMan() const { return records_; }
  DmgIns* GetActiveList() const { return active_; }
  DmgIns* GetPoolSlot(tl_int32 slot) const { return pool_ && slot >= 0 && slot < kPoolSize ? &pool_[slot] : nullptr; }
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  DbgMenuItemNode* GetDebugList() const { return debugList_; }
  ZarnPhysWorld* GetWorld() const;
  tl_int32 CountActivePooled() const;
  tl_int32 CountActiveOverflow() const;

  tl_float32 sparkDistance = 0.5f;
  // The least time between two map-hit reactions of one hit record (seconds).
  tl_float32 reactionInterval = 0.5f;
  bool debugVolumes = false;
  bool debugTexts = false;
  bool weaponDmyPolyDamage = true;
  bool attackParamDamage = true;

  // The assumed floor slope of low hits, in degrees (the player's flagged-part reaction).
  static tl_float32 lowHitFloorSlope;

 private:
  DmgIns* Allocate();
  void GiveBack(DmgIns* ins);
  void Activate(DmgIns* ins);
  tl_uint32 CreateAnchored(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner, tl_uint32 anchorEntity,
                           const Vec4& offset);

  DmgIns* active_ = nullptr;
  DmgIns* free_ = nullptr;
  DmgIns* pool_ = nullptr;  // kPoolSize instances in one block
  tl_uint16 overflowSequence_ = 0;
  DbgMenuItemNode* debugPage_ = nullptr;
  DbgMenuItemNode* debugList_ = nullptr;
  DmgHitRecordManImp* records_ = nullptr;
  static DmgManImpl* instance_;
};

// The dispatch of one hit by attacker and target kind; true when the target accepted.
bool DmgHitDispatch(AttackHitInfo& hit);

// Adds the one-line item of a damage instance ("ID:%x, 寿命:%.4f, ヒット数:%d") under
// the node; the item, or null without a node or when the node refuses it.
DbgMenuItem* AddDmgInsDebugItem(DbgMenuNode* node, DmgIns* ins);

}  // namespace NS_ZARN
