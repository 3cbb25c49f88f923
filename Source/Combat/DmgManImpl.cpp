/*
 * Creates attacks as instances with a physics volume, hands out handles to them and runs them each
 * frame. An instance comes from a fixed pool, or from the heap when the pool is used up, is
 * placed, and joins the active list; callers then reach it by handle. Update sweeps the active
 * list, changes the physics world in batches, collects contacts and takes finished instances back.
 * The free, active and release lists share the one next_ link, so an instance may be on one of
 * them at a time.
 */
#include "Source/Combat/DmgManImpl.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

DmgManImpl* DmgManImpl::instance_ = nullptr;
tl_float32 DmgManImpl::lowHitFloorSlope = 35.0f;

namespace {

constexpr tl_float32 kUntilEnded = 10000.0f;
constexpr tl_uint32 kBehaviorRefTypeAt = 9;
// The same id field names an attack or a bullet, depending on the type byte at 9: the value 1
// makes it a bullet id. Test the type before using the id.
constexpr tl_uint32 kBehaviorRefIdAt = 12;

// The attack a behaviour row names (not a bullet), with its kind; false when the rows
// are missing.
bool BehaviorAttack(tl_int32 behaviorId, tl_int32 kind, AttackSource& source) {
  // The source is written only after both rows are found, so a failed call leaves it as it was.
  BehaviorParamRef behavior(kind, behaviorId);
  if (!behavior.row || behavior.row.U8(kBehaviorRefTypeAt, 0) == 1) return false;
  const tl_int32 attackId = behavior.row.S32(kBehaviorRefIdAt, -1);
  const AtkParamRef attack(kind, attackId);
  if (!attack.row) return false;
  source.attackId = attackId;
  source.attackKind = kind;
  return true;
}

// The information of a behaviour's attack: fixed position, until ended.
bool BuildBehaviorInfo(tl_int32 behaviorId, tl_int32 kind, AttackInfo& info) {
  AttackSource source;
  // The lookup comes before info.Init(), so a behaviour without an attack fails with info
  // untouched.
  if (!BehaviorAttack(behaviorId, kind, source)) return false;
  tl_int32 ids[5];
  GetAttackRowIds(source.attackId, source.attackKind, ids);
  info.Init();
  return BuildAttackInfoForVolume0(source, info, behaviorId, ids, true, 0, kUntilEnded);
}

// The effect attacks of the special-effect list: an ownerless attack on the character.
class EffectAttackLink : public RuleDamageLink {
 public:
  // The coordinates become the anchor offset on the target, not a world position. The handle of
  // the new attack is dropped here.
  void ApplyOwnerlessAttack(tl_int32 behaviorId, SpecialEffectOwner* target, tl_float32 x, tl_float32 y,
                            tl_float32 z) override {
    DmgManImpl* man = DmgManImpl::GetInstance();
    if (!man || !target) return;
    man->ApplyOwnerlessAttack(behaviorId, static_cast<tl_uint32>(target->GetHandle()), MakeVec4(x, y, z, 0.0f));
  }
};
EffectAttackLink g_effectAttacks;

}  // namespace

// ---- construction

DmgManImpl::DmgManImpl(DbgMenuItemNode* debugRoot) {
  // The record manager and the pool are allocated separately. Code elsewhere in the class tests
  // records_ and pool_ before using them, as either allocation can fail.
  records_ = new (TLGetDefaultHeap()) DmgHitRecordManImp();
  void* block = TLAllocate(sizeof(DmgIns) * kPoolSize, 16, TLGetDefaultHeap());
  if (block) {
    pool_ = static_cast<DmgIns*>(block);
    // The slot index goes in the upper 16 bits of the handle, so slot 3 starts as 0x00030000.
    // FindAttackByHandle relies on this layout to index the pool directly.
    for (tl_int32 i = 0; i < kPoolSize; ++i) new (&pool_[i]) DmgIns(static_cast<tl_uint32>(i) << 16);
    for (tl_int32 i = 0; i + 1 < kPoolSize; ++i) pool_[i].next_ = &pool_[i + 1];
    free_ = &pool_[0];
  }
  if (debugRoot) BuildDebugMenu(debugRoot);
}

// Tears down in dependency order: the debug page, the active overflow instances, the pool, then
// the record manager, to which instances may still hold counted references.
DmgManImpl::~DmgManImpl() {
  DbgMenuRemoveOwned(debugPage_);
  debugList_ = nullptr;
  for (DmgIns* ins = active_; ins;) {
    DmgIns* next = ins->next_;
    ins->debugItem_ = nullptr;
    // Overflow instances have a heap block of their own and are freed one by one. Pooled ones are
    // skipped here because the loop over the pool destroys them, and doing both would destroy them
    // twice.
    if (ins->GetSlot() >= kPoolSize) {
      ins->~DmgIns();
      TLDeallocate(ins);
    }
    ins = next;
  }
  active_ = free_ = nullptr;
  if (pool_) {
    // All slots were constructed up front, so idle ones need their destructor too, not just those
    // in use.
    for (tl_int32 i = 0; i < kPoolSize; ++i) pool_[i].~DmgIns();
    TLDeallocate(pool_);
    pool_ = nullptr;
  }
  if (records_) TLDelete(records_);
  records_ = nullptr;
  if (instance_ == this) instance_ = nullptr;
}

DmgManImpl* DmgManImpl::Create() {
  // A repeated call answers the existing manager. The rule link is installed only once a manager
  // exists for it to reach.
  if (instance_) return instance_;
  GameMan* game = GameMan::GetInstance();
  instance_ = new (16, TLGetDefaultHeap()) DmgManImpl(game ? game->GetDebugParent(0) : nullptr);
  if (instance_) SetRuleDamageLink(&g_effectAttacks);
  return instance_;
}

void DmgManImpl::Destroy() {
  if (DmgManImpl* man = instance_) {
    // The pointer is cleared before the deletion, so the manager cannot be reached through
    // instance_ while it is being torn down. The rule link is removed only if it is still this
    // file's own; one installed by others stays.
    instance_ = nullptr;
    if (GetRuleDamageLink() == &g_effectAttacks) SetRuleDamageLink(nullptr);
    TLDelete(man);
  }
}

ZarnPhysWorld* DmgManImpl::GetWorld() const {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  return physics ? physics->GetWorld() : nullptr;
}

// ---- instances

DmgIns* DmgManImpl::Allocate() {
  if (DmgIns* ins = free_) {
    free_ = ins->next_;
    ins->next_ = nullptr;
    return ins;
  }
  // With the free list empty the attack gets a heap block instead of being refused. Null comes
  // back only when that allocation fails as well.
  void* block = TLAllocate(sizeof(DmgIns), 16, TLGetDefaultHeap());
  if (!block) return nullptr;
  DmgIns* ins = new (block) DmgIns(kOverflowBase + overflowSequence_);
  // The sequence runs from 0 to 0xFFFD and then starts again: (0xFFFD + 1) % 0xFFFE is 0. It
  // supplies the part of the handle that tells overflow instances apart.
  overflowSequence_ = static_cast<tl_uint16>((overflowSequence_ + 1) % 0xFFFE);
  return ins;
}

// A pooled instance stays constructed and goes to the front of the free list, so it is the next
// one reused. An overflow instance is destroyed, and pointers to it are dead afterwards. The
// instance must already be off the active list, since next_ is overwritten here.
void DmgManImpl::GiveBack(DmgIns* ins) {
  if (ins->GetSlot() < kPoolSize) {
    ins->next_ = free_;
    free_ = ins;
  } else {
    ins->~DmgIns();
    TLDeallocate(ins);
  }
}

void DmgManImpl::Activate(DmgIns* ins) {
  ins->next_ = active_;
  active_ = ins;
  if (debugList_) AddDebugItem(ins);
}

tl_int32 DmgManImpl::CountActivePooled() const {
  tl_int32 n = 0;
  for (const DmgIns* ins = active_; ins; ins = ins->next_) n += ins->GetSlot() < kPoolSize ? 1 : 0;
  return n;
}

tl_int32 DmgManImpl::CountActiveOverflow() const {
  tl_int32 n = 0;
  for (const DmgIns* ins = active_; ins; ins = ins->next_) n += ins->GetSlot() < kPoolSize ? 0 : 1;
  return n;
}

// ---- creation

tl_uint32 DmgManImpl::CreateAttack(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner, tl_uint32 link) {
  tl_int32 count = 1;
  if (owner && info.dummyPolys[0] >= 0) {
    // Characters and objects count their dummy polygons with the id; other owners one.
    const tl_int32 kind = owner->GetKind();
    if (kind == FieldInsBase::kKindChr || kind == FieldInsBase::kKindObject) {
      Mtx44 matrices[DmgIns::kMaxDmyPolys];
      // The matrices are fetched for their count alone; Place gets the index i instead. A count of
      // 0 means no instance is made and the answer is kNoAttack.
      count = DmgIns::GetDmyPolyMatrices(owner, info, info.dummyPolys[0], matrices, DmgIns::kMaxDmyPolys);
    }
  }
  DmgIns* root = nullptr;
  for (tl_int32 i = 0; i < count; ++i) {
    DmgIns* ins = Allocate();
    if (!ins) continue;
    // An instance that cannot be placed goes straight back, before it joins the active list. The
    // others are still tried, so the root need not be index 0.
    if (!ins->Place(info, radius, owner, i, link)) {
      GiveBack(ins);
      continue;
    }
    Activate(ins);
    if (root) {
      root->AppendChild(ins);
    } else {
      root = ins;
    }
  }
  return root ? root->handle_ : kNoAttack;
}

tl_uint32 DmgManImpl::CreateAttackFromSource(const AttackSource& source, FieldInsBase* owner, tl_int32 behaviorId,
                                             bool fixedPosition, tl_uint32 link, tl_int32 category,
                                             tl_float32 duration) {
  tl_int32 ids[5];
  GetAttackRowIds(source.attackId, source.attackKind, ids);
  AttackInfo info;
  info.Init();
  // Volume 0 is required: without it no attack is made, even if the row has further volumes.
  if (!BuildAttackInfoForVolume0(source, info, behaviorId, ids, fixedPosition, category, duration)) return kNoAttack;
  const tl_uint32 first = CreateAttack(info, info.volumeRadius, owner, link);
  if (first == kNoAttack) return kNoAttack;
  for (tl_int32 v = 1; v <= 3; ++v) {
    AttackInfo volume;
    // Volumes 1 to 3 are optional and derived from volume 0's information. If only volume 2 exists
    // besides volume 0, one more attack is made and linked below the first; a volume that cannot
    // be created is skipped and the first handle is still answered.
    if (!DeriveAttackInfoForVolume(info, volume, v)) continue;
    const tl_uint32 child = CreateAttack(volume, volume.volumeRadius, owner, link);
    if (child != kNoAttack) LinkAttack(first, child);
  }
  return first;
}

tl_uint32 DmgManImpl::CreateAnchored(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner,
                                     tl_uint32 anchorEntity, const Vec4& offset) {
  const tl_uint32 handle = CreateAttack(info, radius, owner, kNoAttack);
  // A failed creation and a handle that no longer resolves both show up as null here, so one test
  // covers them.
  DmgIns* ins = FindAttackByHandle(handle);
  if (!ins) return kNoAttack;
  // Without its anchor the attack would stay active at the wrong place, so it is ended and
  // reported as not created.
  if (!ins->SetAnchor(anchorEntity, offset)) {
    EndAttackByHandle(handle);
    return kNoAttack;
  }
  return handle;
}

tl_uint32 DmgManImpl::CreateBodyAttack(tl_int32 behaviorId, ChrIns* owner, tl_uint32 anchorEntity,
                                       const Vec4& offset) {
  if (!owner) return kNoAttack;
  AttackInfo info;
  // The owner's kind is narrowed to two tables: 1 stays 1, and any other value reads as 0.
  if (!BuildBehaviorInfo(behaviorId, owner->GetBehaviorParamKind() == 1 ? 1 : 0, info)) return kNoAttack;
  // With -1 as the first dummy polygon, CreateAttack skips the count and makes a single instance,
  // which the anchor then places.
  info.dummyPolys[0] = info.dummyPolys[1] = -1;
  info.volumeRadius = 0.0f;
  return CreateAnchored(info, 0.0f, owner, anchorEntity, offset);
}

tl_uint32 DmgManImpl::CreateOwnerlessAttack(tl_int32 behaviorId) {
  AttackInfo info;
  if (!BuildBehaviorInfo(behaviorId, 0, info)) return kNoAttack;
  // The flag is set together with the null owner passed below; the two belong together.
  info.flags0 |= kAtkOwnerless;
  info.volumeRadius = 0.5f;
  return CreateAttack(info, 0.5f, nullptr, kNoAttack);
}

tl_uint32 DmgManImpl::ApplyOwnerlessAttack(tl_int32 behaviorId, tl_uint32 target, const Vec4& offset) {
  const tl_uint32 handle = CreateOwnerlessAttack(behaviorId);
  DmgIns* ins = FindAttackByHandle(handle);
  if (!ins) return kNoAttack;
  if (!ins->SetAnchor(target, offset)) {
    EndAttackByHandle(handle);
    return kNoAttack;
  }
  // The hit is applied inside this call, after the anchor is set, instead of waiting for the next
  // Update.
  ins->ApplyToAnchor();
  return handle;
}

tl_uint32 DmgManImpl::CreateBehaviorAttack(tl_int32 behaviorId, tl_int32 dmyPolyId, tl_float32 radius,
                                           FieldInsBase* owner) {
  if (!owner) return kNoAttack;
  AttackInfo info;
  if (!BuildBehaviorInfo(behaviorId, owner->GetBehaviorParamKind() == 1 ? 1 : 0, info)) return kNoAttack;
  // This id replaces the one from the attack row. An id of 0 or more on a character or object can
  // give several instances, while -1 gives one, which CreateAnchoredAttack uses.
  info.dummyPolys[0] = dmyPolyId;
  info.dummyPolys[1] = -1;
  info.volumeRadius = radius;
  return CreateAttack(info, radius, owner, kNoAttack);
}

tl_uint32 DmgManImpl::CreateAnchoredAttack(FieldInsBase* owner, tl_int32 behaviorId, tl_uint32 anchorEntity,
                                           const Vec4& offset) {
  const tl_uint32 handle = CreateBehaviorAttack(behaviorId, -1, 0.5f, owner);
  DmgIns* ins = FindAttackByHandle(handle);
  if (!ins) return kNoAttack;
  if (!ins->SetAnchor(anchorEntity, offset)) {
    EndAttackByHandle(handle);
    return kNoAttack;
  }
  return handle;
}

tl_uint32 DmgManImpl::CreateBulletAttack(const AttackSource& source, FieldInsBase* owner, tl_int32 behaviorId,
                                         const tl_int32 (&dummyIds)[5], tl_int32 bulletId, tl_int32 value,
                                         tl_uint32 link, tl_float32 radius) {
  (void)value;
  AttackInfo info;
  info.Init();
  BuildBulletAttackInfo(source, info, behaviorId, dummyIds, bulletId);
  // The bullet the behaviour names takes the given one's place, as in the builder.
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, source.attacker && source.attacker->IsPlayer() ? 1 : 0);
  // If the caller gives bullet 200 and the behaviour row has type 1 with id 300, bullet 300 is
  // used from here on. A row of another type leaves 200 in place.
  if (behavior.row.U8(kBehaviorRefTypeAt, 0) == 1) bulletId = behavior.row.S32(kBehaviorRefIdAt, -1);
  BulletParamRef bullet(bulletId);
  if (bulletId >= 0 && bullet.row) {
    info.bulletId = bulletId;
    info.byte78 = bullet.row.U8(151, 0);
    info.byte79 = bullet.row.U8(152, 0);
    info.byte77 = bullet.row.U8(150, 0);
  } else {
    // Without a usable bullet row the id and the three bytes are cleared together, so no byte set
    // by the builder remains beside an id of -1.
    info.bulletId = -1;
    info.byte78 = info.byte79 = info.byte77 = 0;
  }
  // A bullet moves its attack by setting the volume's matrix each frame.
  info.flags0 |= kAtkFixedPosition;
  info.dummyPolys[0] = info.dummyPolys[1] = -1;
  // A negative radius means keep the one the builder chose; 0 is a real value and replaces it.
  if (radius >= 0.0f) info.volumeRadius = radius;
  return CreateAttack(info, info.volumeRadius, owner, link);
}

// ---- handles

DmgIns* DmgManImpl::FindAttackByHandle(tl_uint32 handle) const {
  const tl_uint32 slot = handle >> 16;
  if (slot < static_cast<tl_uint32>(kPoolSize)) {
    // The whole handle is compared, not just the slot, so a handle whose lower half differs from
    // the instance's current one finds nothing.
    DmgIns* ins = pool_ ? &pool_[slot] : nullptr;
    // An idle slot (no volume) holds no attack.
    return ins && ins->handle_ == handle && ins->phantom_ ? ins : nullptr;
  }
  if (slot != static_cast<tl_uint32>(kPoolSize)) return nullptr;
  for (DmgIns* ins = active_; ins; ins = ins->next_) {
    if (ins->GetSlot() >= kPoolSize && ins->handle_ == handle && ins->phantom_) return ins;
  }
  return nullptr;
}

// The pointer leads into the instance itself. Don't keep it across Update, which may reset the
// instance or free an overflow one.
const AttackInfo* DmgManImpl::GetAttackInfo(tl_uint32 handle) const {
  const DmgIns* ins = FindAttackByHandle(handle);
  return ins ? &ins->info_ : nullptr;
}

void DmgManImpl::EndAttackByHandle(tl_uint32 handle) {
  if (DmgIns* ins = FindAttackByHandle(handle)) ins->End();
}

// Ends and resets at once but does not unlink: the instance stays on the active list, and giving
// it back is left to Update.
void DmgManImpl::ReleaseAttackByHandle(tl_uint32 handle) {
  DmgIns* ins = FindAttackByHandle(handle);
  if (!ins) return;
  ins->End();
  ins->Reset();
  RemoveDebugItem(ins);
}

bool DmgManImpl::IsAttackActive(tl_uint32 handle) const {
  const DmgIns* ins = FindAttackByHandle(handle);
  return ins && ins->IsActive();
}

void DmgManImpl::SetSweetWeak(tl_uint32 handle, tl_uint8 sweet, tl_uint8 weak, tl_float32 value) {
  if (DmgIns* ins = FindAttackByHandle(handle)) ins->SetSweetWeak(sweet, weak, value);
}

// On false the caller's rates are left unwritten.
bool DmgManImpl::GetAttackRates(tl_uint32 handle, tl_float32 (&rates)[6]) const {
  const DmgIns* ins = FindAttackByHandle(handle);
  if (!ins) return false;
  for (int i = 0; i < 6; ++i) rates[i] = ins->rates_[i];
  return true;
}

void DmgManImpl::SetAttackRates(tl_uint32 handle, const tl_float32 (&rates)[6]) {
  if (DmgIns* ins = FindAttackByHandle(handle)) {
    for (int i = 0; i < 6; ++i) ins->rates_[i] = rates[i];
  }
}

void DmgManImpl::SetAttackMatrix(tl_uint32 handle, const Mtx34& m) {
  if (DmgIns* ins = FindAttackByHandle(handle)) SetInsMatrix(*ins, m);
}

void DmgManImpl::SetInsMatrix(DmgIns& ins, const Mtx34& m) {
  // Turns the 3x4 form, with axes in columns, into rows: m.m[0][3], m.m[1][3] and m.m[2][3] become
  // the position row. The w of 0 on axes and 1 on the position keeps translation from affecting
  // directions.
  for (int axis = 0; axis < 3; ++axis) ins.matrix_.Row(axis) = MakeVec4(m.m[0][axis], m.m[1][axis], m.m[2][axis], 0.0f);
  ins.matrix_.Row(3) = MakeVec4(m.m[0][3], m.m[1][3], m.m[2][3], 1.0f);
}

bool DmgManImpl::LinkAttack(tl_uint32 parent, tl_uint32 child) {
  DmgIns* p = FindAttackByHandle(parent);
  DmgIns* c = FindAttackByHandle(child);
  // Both handles must resolve, and an attack cannot become its own child.
  if (!p || !c || p == c) return false;
  p->AppendChild(c);
  return true;
}

void DmgManImpl::AttachHitRecords(tl_uint32 handle, DmgHitRecord* shared, DmgHitRecord* external) {
  DmgIns* ins = FindAttackByHandle(handle);
  if (!ins || !records_) return;
  // A record is taken only into an empty place, and its reference is added only when the pointer
  // is stored, so the count matches the pointers held. A second call with other records changes
  // nothing already set.
  if (shared && !ins->shared_) {
    ins->shared_ = shared;
    records_->AddRef(shared);
  }
  if (external && !ins->external_) {
    ins->external_ = external;
    records_->AddRef(external);
  }
}

void DmgManImpl::SetAttackHitFlag(tl_uint32 handle) {
  if (DmgIns* ins = FindAttackByHandle(handle)) ins->hitFlag_ = 1;
}

bool DmgManImpl::GetAttackHitFlag(tl_uint32 handle) const {
  const DmgIns* ins = FindAttackByHandle(handle);
  return ins && ins->hitFlag_ != 0;
}

bool DmgManImpl::HasAttackHitCharacter(tl_uint32 handle) const {
  const DmgIns* ins = FindAttackByHandle(handle);
  // Attack types from kAtkSpecialCategory up answer false whatever their records hold. For the
  // rest, a character in either the shared or the external record is enough.
  if (!ins || ins->info_.attackType >= kAtkSpecialCategory) return false;
  return (ins->shared_ && ins->shared_->HasCharacter()) || (ins->external_ && ins->external_->HasCharacter());
}

// ---- the frame

void DmgManImpl::Update(tl_float32 dt) {
  if (records_) records_->Update(dt);
  DmgPhantomList add, remove;
  DmgIns* list = active_;
  // The list is detached and rebuilt during the sweep. An attack activated from inside Sweep would
  // join the new list and not be swept this frame. Survivors are pushed to the front, so A, B, C
  // becomes C, B, A.
  active_ = nullptr;
  DmgIns* release = nullptr;
  while (list) {
    DmgIns* ins = list;
    list = ins->next_;
    // Sweep only queues volume changes in add and remove; a false answer means the instance is
    // finished. It is reset now but kept on the release list until the world has been updated.
    if (ins->Sweep(dt, add, remove)) {
      ins->next_ = active_;
      active_ = ins;
    } else {
      ins->Reset();
      RemoveDebugItem(ins);
      ins->next_ = release;
      release = ins;
    }
  }
  // The world takes the queued volumes in one call for additions and one for removals. Without a
  // world both lists are dropped.
  if (ZarnPhysWorld* world = GetWorld()) {
    if (add.count) world->AddPhantomInstances(add.items, add.count);
    if (remove.count)
      world->RemovePhantomInstances(remove.items, remove.count);
  }
  // Contacts are read after the world has the new volumes, so an attack added this frame can
  // already touch something. Finished instances have left active_ and take no part.
  for (DmgIns* ins = active_; ins; ins = ins->next_) ins->CollectContacts();
  // Giving back comes last because it can free the instance; next_ is read first, as GiveBack
  // overwrites it or destroys its owner.
  while (release) {
    DmgIns* ins = release;
    release = ins->next_;
    GiveBack(ins);
  }
}

}  // namespace NS_ZARN
