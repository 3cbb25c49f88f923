// Not in a unity build: its vector helpers overload names other combat sources define.
#include <algorithm>
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Runs one attack from its start to the reuse of its slot. Place shapes a sphere or capsule and
// starts the attack; then, step by step, Sweep moves the volume and counts down the time, and
// CollectContacts casts it from the previous to the current position. Each contact goes through
// OnContact and ProcessHit to DmgHitDispatch, and accepted targets are written to the hit records
// of the whole attack tree so that they are not hit twice. Sweep does not touch the physics world
// itself: it queues phantoms in two lists for its caller. End only marks attacks as over, while
// Reset clears the instance.
constexpr tl_int8 kBulletQuality = 6;
constexpr tl_float32 kCastTolerance = 1.1920929e-7f;
constexpr tl_uint32 kAtkRowLayerByte = 115;

void SetIdentity(Mtx44& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = r == c ? 1.0f : 0.0f;
}

tl_float32 Length3(const Vec4& v) {
  // The squares are summed in double, so a component such as 1e20, whose square does not fit a
  // float, still gives a finite length.
  return static_cast<tl_float32>(std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                           static_cast<double>(v.z) * v.z));
}

// The unit vector (w 0); a vector of length 0 stays 0.
Vec4 Unit3(const Vec4& v) {
  const tl_float32 l = Length3(v);
  if (l == 0.0f) return MakeVec4(0, 0, 0, 0);
  return MakeVec4(v.x / l, v.y / l, v.z / l, 0.0f);
}

Vec4 Cross3(const Vec4& a, const Vec4& b) {
  return MakeVec4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// Any orthonormal frame whose Y axis is y (a unit vector).
void CompleteFrame(const Vec4& y, Vec4* x, Vec4* z) {
  // The helper must not be nearly parallel to y, or the cross product would vanish; hence Z once y
  // lies close to the X axis. For y = (0, 1, 0) the helper is (1, 0, 0), and the result is z = (0,
  // 0, 1) and x = (1, 0, 0).
  const Vec4 helper = std::fabs(y.x) < 0.9f ? MakeVec4(1, 0, 0, 0) : MakeVec4(0, 0, 1, 0);
  *z = Unit3(Cross3(helper, y));
  *x = Unit3(Cross3(y, *z));
}

const tl_float32* Floats(const Mtx44& m) { return &m.m[0][0]; }

hkVector4 ToKit(const Vec4& v) { return hkVector4(v.x, v.y, v.z, v.w); }

// The layer of the attack's volume: 24 or 25 by byte 115 of the attack row, else 23.
tl_uint32 LayerOf(const AttackInfo& info) {
  const AtkParamRef attack(info.attackKind, info.attackId);
  const tl_uint8 choice = attack.row.U8(kAtkRowLayerByte, 0);
  return choice == 1 ? 24u : choice == 2 ? 25u : 23u;
}

ChrIns* AsChr(FieldInsBase* ins) {
  return ins && ins->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(ins) : nullptr;
}

DmgHitRecordManImp* Records() { return DmgHitRecordManImp::GetInstance(); }

// Contacts of one collector, nearest first; equal distances keep the physics layer's
// order.
struct SortedContacts {
  // Sorts indices and leaves the collector as it is, so the collector must outlive this object. Up
  // to 64 contacts use the inline array; 65 or more take one from the heap.
  explicit SortedContacts(const hkpAllCdPointCollector& c) : collector(c) {
    count = c.getNumHits();
    order = count <= kInline ? inline_ : new (TLGetDefaultHeap()) tl_int32[count];
    // Without memory the contacts are dropped, and order points back to the inline array so that
    // the destructor frees nothing.
    if (!order) {
      count = 0;
      order = inline_;
    }
    for (tl_int32 i = 0; i < count; ++i) order[i] = i;
    // Distances of 0.3, 0.1 and 0.3 give the order 1, 0, 2.
    std::stable_sort(order, order + count, [&c](tl_int32 a, tl_int32 b) {
      return c.getHit(a).m_contact.getDistance() < c.getHit(b).m_contact.getDistance();
    });
  }
  ~SortedContacts() {
    if (order != inline_) ::operator delete[](order, TLGetDefaultHeap());
  }
  // A copy's order would still point into the source object's array or share its heap block.
  SortedContacts(const SortedContacts&) = delete;
  SortedContacts& operator=(const SortedContacts&) = delete;
  static constexpr tl_int32 kInline = 64;
  const hkpAllCdPointCollector& collector;
  tl_int32 inline_[kInline];
  tl_int32* order;
  tl_int32 count;
};

}  // namespace

void AttackHitInfo::Init() {
  info.Init();
  position = MakeVec4(0, 0, 0, 1);
  normal = direction = velocity = MakeVec4(0, 0, 0, 0);
  part = 0;
  reactionWords[0] = reactionWords[1] = 0;
  sweet = weak = 0;
  sweetWeakValue = -1.0f;
  // A rate of 1 leaves a value as it is when multiplied.
  for (tl_float32& r : rates) r = 1.0f;
  attacker = target = nullptr;
  attackHandle = kNoAttack;
  material = 0;
  equipmentWear = 0;
  reactionFlags[0] = reactionFlags[1] = 0;
  reactionWord = -1;
  bulletValue = 0;
  materialCopies[0] = materialCopies[1] = 0;
  // A negative distance means that none is being measured: ProcessHit adds travel only to values
  // of 0 or more.
  contactDistance = -1.0f;
  factor = 1.0f;
}

DmgPhantomList::~DmgPhantomList() {
  // Frees the array alone; the list does not own the phantoms in it.
  if (items != inline_) TLDeallocate(items);
}

void DmgPhantomList::Push(ZarnPhysPhantomIns* phantom) {
  if (!phantom) return;
  if (count == capacity) {
    auto* grown = static_cast<ZarnPhysPhantomIns**>(
        TLAllocate(sizeof(ZarnPhysPhantomIns*) * static_cast<tl_size>(capacity) * 2, alignof(void*),
                   TLGetDefaultHeap()));
    if (!grown) return;  // the phantom waits for a later batch
    std::copy(items, items + count, grown);
    // The inline array is part of the object and must never be freed; only an earlier heap array
    // is.
    if (items != inline_) TLDeallocate(items);
    items = grown;
    capacity *= 2;
  }
  items[count++] = phantom;
}

// ---- construction

DmgIns::DmgIns(tl_uint32 handle) : handle_(handle) {
  info_.Init();
  SetIdentity(matrix_);
  current_ = previous_ = sparkReference_ = MakeVec4(0, 0, 0, 1);
  // Both shapes and both phantoms are made once and kept through every Reset. Place later picks
  // one pair and resizes it.
  sphereShape_ = new hkpSphereShape(1.0f);
  capsuleShape_ = new hkpCapsuleShape(hkVector4(0, 0, 0, 0), hkVector4(0, 0, 0, 0), 1.0f);
  spherePhantom_ = ZarnPhysShapePhantomIns::Create(sphereShape_, kPhantomKind, this);
  capsulePhantom_ = ZarnPhysShapePhantomIns::Create(capsuleShape_, kPhantomKind, this);
}

DmgIns::~DmgIns() {
  if (DmgHitRecordManImp* records = Records()) {
    records->Release(shared_);
    records->Release(external_);
  }
  shared_ = external_ = nullptr;
  if (anchor_) TLDelete(anchor_);
  anchor_ = nullptr;
  for (ZarnPhysShapePhantomIns* p : {spherePhantom_, capsulePhantom_}) {
    if (!p) continue;
    // A phantom has to leave its world before its reference is dropped.
    if (ZarnPhysWorld* world = p->GetWorld()) world->RemovePhantomInstance(p);
    p->Release();
  }
  // Drops the reference that came with new, after the phantoms that use the shapes have been
  // released.
  if (sphereShape_) sphereShape_->removeReference();
  if (capsuleShape_) capsuleShape_->removeReference();
}

// ---- start

bool DmgIns::Start(FieldInsBase* owner, tl_uint32 link, const AttackInfo& info, ZarnPhysShapePhantomIns* phantom,
                   tl_int32 index) {
  if (!phantom) return false;
  // An attack without an owner must say so in its flags.
  if (!owner && !(info.flags0 & kAtkOwnerless)) return false;
  phantom_ = phantom;
  // An ownerless attack keeps kNoAttack here, which makes Sweep skip its placement.
  owner_ = owner ? static_cast<tl_uint32>(owner->GetHandle()) : kNoAttack;
  dmyPolyIndex_ = index;
  info_ = info;
  remaining_ = info.startValue;
  // Not ended; EndSubtree sets it to 1.
  endState_ = -1;
  link_ = link;
  DmgManImpl* man = DmgManImpl::GetInstance();
  DmgIns* linked = man ? man->FindAttackByHandle(link) : nullptr;
  if (linked && linked->phantom_ && linked->owner_ != kNoAttack) {
    // A continued attack cannot hit again what its predecessor hit.
    if (DmgHitRecordManImp* records = Records()) {
      // The own references are given back before the predecessor's are taken. From then on both
      // attacks use the same counted records, so what one adds the other sees too.
      records->Release(shared_);
      records->Release(external_);
      shared_ = linked->shared_;
      external_ = linked->external_;
      records->AddRef(shared_);
      records->AddRef(external_);
    }
  }
  return true;
}

tl_int32 DmgIns::GetDmyPolyMatrices(FieldInsBase* owner, const AttackInfo& info, tl_int32 id, Mtx44* out,
                                   tl_int32 count) {
  if (!owner || count <= 0) return 0;
  // Callers pass arrays of at most kMaxDmyPolys matrices.
  if (count > kMaxDmyPolys) count = kMaxDmyPolys;
  tl_int32 n = 0;
  if (ChrIns* chr = AsChr(owner)) {
    n = GetDmgChrLinks().GetDmyPolyMatrices(chr, out, id, info.dummyPolySource, info.volumeByte != 0, count);
  } else if (owner->GetKind() == FieldInsBase::kKindObject) {
    n = GetDmgFieldLinks().GetObjDmyPolyMatrices(owner, out, id, count);
  }
  // Keeps the answer between 0 and count, whatever the links return: 6 for a count of 4 becomes 4,
  // a negative value 0.
  return n < 0 ? 0 : n > count ? count : n;
}

bool DmgIns::Place(const AttackInfo& info, tl_float32 radius, FieldInsBase* owner, tl_int32 index, tl_uint32 link) {
  if (owner) {
    if (!capsulePhantom_ || !capsuleShape_) return false;
    // Two dummy polygons span a capsule; with fewer, the sphere below is used.
    if (info.dummyPolys[0] >= 0 && info.dummyPolys[1] >= 0) {
      // The first matrix of each dummy polygon, whatever the index.
      Mtx44 a, b;
      const bool found = GetDmyPolyMatrices(owner, info, info.dummyPolys[0], &a, 1) == 1 &&
                         GetDmyPolyMatrices(owner, info, info.dummyPolys[1], &b, 1) == 1;
      if (!found) return false;
      const Vec4 p1 = MakeVec4(a.m[3][0], a.m[3][1], a.m[3][2], 1.0f);
      const Vec4 p2 = MakeVec4(b.m[3][0], b.m[3][1], b.m[3][2], 1.0f);
      const Vec4 d = MakeVec4(p2.x - p1.x, p2.y - p1.y, p2.z - p1.z, 0.0f);
      const tl_float32 length = Length3(d);
      Vec4 y = Unit3(d), x, z;
      // Coinciding points have no direction, so any axis will do: the capsule has length 0 and
      // acts as a sphere.
      if (length == 0.0f) y = MakeVec4(0, 1, 0, 0);
      CompleteFrame(y, &x, &z);
      // The capsule lies along its local Y axis from the origin, and the frame carries it to the
      // first point. Points (1, 0, 0) and (1, 3, 0) give vertices at 0 and 3 on Y and a frame at
      // (1, 0, 0). The radius is repeated in each vertex's w.
      capsuleShape_->setVertex(0, hkVector4(0, 0, 0, radius));
      capsuleShape_->setVertex(1, hkVector4(0, length, 0, radius));
      capsuleShape_->setRadius(radius);
      Mtx44 frame;
      frame.Row(0) = x, frame.Row(1) = y, frame.Row(2) = z, frame.Row(3) = p1;
      capsulePhantom_->SetTransform(Floats(frame));
      return Start(owner, link, info, capsulePhantom_, index);
    }
  } else if (!(info.flags0 & kAtkOwnerless)) {
    return false;
  }
  if (!sphereShape_) return false;
  sphereShape_->setRadius(radius);
  return Start(owner, link, info, spherePhantom_, index);
}

// ---- tree

void DmgIns::AppendChild(DmgIns* child) {
  // The child must not be an ancestor of this attack, or GetRoot would walk in a circle.
  if (!child || child == this) return;
  // A child has one parent, so it leaves its old one first.
  child->Unlink();
  child->parent_ = this;
  // Walking the links rather than the nodes covers an empty list too; the child goes to the end,
  // so the order of adding is kept.
  DmgIns** link = &child_;
  while (*link) link = &(*link)->sibling_;
  *link = child;
}

// Takes the attack out of its parent's list; its own children stay with it.
void DmgIns::Unlink() {
  if (parent_) {
    DmgIns** link = &parent_->child_;
    while (*link && *link != this) link = &(*link)->sibling_;
    if (*link) *link = sibling_;
  }
  parent_ = nullptr;
  sibling_ = nullptr;
}

DmgIns* DmgIns::GetRoot() {
  DmgIns* root = this;
  while (root->parent_) root = root->parent_;
  return root;
}

namespace {
// Only marks the attacks. The links between them stay, as the walk itself needs them.
void EndSubtree(DmgIns* ins) {
  ins->endState_ = 1;
  for (DmgIns* c = ins->child_; c; c = c->sibling_) EndSubtree(c);
}
void SetSweetWeakTree(DmgIns* ins, tl_uint8 sweet, tl_uint8 weak, tl_float32 value) {
  ins->sweet_ = sweet;
  ins->weak_ = weak;
  ins->sweetWeakValue_ = value;
  for (DmgIns* c = ins->child_; c; c = c->sibling_) SetSweetWeakTree(c, sweet, weak, value);
}
}  // namespace

// Ends this attack and everything below it. Parent and siblings run on, since this subtree is then
// cut off from them. Phantom and records stay until Reset.
void DmgIns::End() {
  EndSubtree(this);
  Unlink();
}

// Reaches this attack and its descendants, not its parent.
void DmgIns::SetSweetWeak(tl_uint8 sweet, tl_uint8 weak, tl_float32 value) { SetSweetWeakTree(this, sweet, weak, value); }

bool DmgIns::SetAnchor(tl_uint32 entity, const Vec4& offset) {
  // The entity has to exist now, but only its handle is kept; it is looked up again when the
  // attack hits.
  if (!GetDmgFieldLinks().FindByHandle(entity)) return false;
  if (!anchor_) anchor_ = new (TLGetDefaultHeap()) DmgAnchor();
  if (!anchor_) return false;
  anchor_->offset = offset;
  anchor_->entity = entity;
  info_.flags0 |= kAtkAnchored;
  return true;
}

// Makes the instance ready for another attack. In a pooled slot the low 16 bits of the handle go
// up by one and wrap without touching the upper half: 0x0003FFFF becomes 0x00030000. A handle kept
// from the earlier attack therefore differs from the new one.
void DmgIns::Reset() {
  // The phantom may still be in the world, so it is handed to the next Sweep for removal. With no
  // phantom in use, a removal that is still waiting is kept.
  if (phantom_) toRemove_ = phantom_;
  endState_ = -1;
  remaining_ = -1.0f;
  info_.Init();
  phantom_ = nullptr;
  owner_ = kNoAttack;
  // A pooled slot's next use gets the next generation; an overflow instance is freed.
  if (GetSlot() < DmgManImpl::kPoolSize) handle_ = (handle_ & 0xFFFF0000u) | ((handle_ + 1) & 0xFFFFu);
  SetIdentity(matrix_);
  current_ = previous_ = sparkReference_ = MakeVec4(0, 0, 0, 1);
  contactDistance_ = -1.0f;
  sweetWeakValue_ = -1.0f;
  for (tl_float32& r : rates_) r = 1.0f;
  started_ = hitFlag_ = sweet_ = weak_ = 0;
  contactCount_ = 0;
  link_ = kNoAttack;
  dmyPolyIndex_ = 0;
  Unlink();
  // The children become roots and are not reset. The next one is read before the sibling link is
  // cleared.
  for (DmgIns* c = child_; c;) {
    DmgIns* next = c->sibling_;
    c->parent_ = nullptr;
    c->sibling_ = nullptr;
    c = next;
  }
  child_ = nullptr;
  if (DmgHitRecordManImp* records = Records()) {
    records->Release(shared_);
    records->Release(external_);
  }
  shared_ = external_ = nullptr;
  if (anchor_) TLDelete(anchor_);
  anchor_ = nullptr;
}

// ---- placement pass

void DmgIns::EnterWorld(ZarnPhysShapePhantomIns* phantom) {
  // Only queues the phantom. Quality and filter are set now so that they hold from the moment it
  // enters the world.
  toAdd_ = phantom;
  if (hkpPhantom* kit = phantom->GetKitPhantom()) kit->getCollidableRw()->setQualityType(kBulletQuality);
  phantom->SetCollisionFilterInfo(LayerOf(info_));
}

bool DmgIns::Sweep(tl_float32 dt, DmgPhantomList& add, DmgPhantomList& remove) {
  // Nothing to place: a waiting entry into the world is dropped, while a waiting removal is still
  // passed on.
  if (!phantom_ || owner_ == kNoAttack || !IsRunning()) {
    toAdd_ = nullptr;
    remove.Push(toRemove_);
    toRemove_ = nullptr;
    return false;
  }
  if (!phantom_->GetWorld()) EnterWorld(phantom_);
  previous_ = current_;
  DmgManImpl* man = DmgManImpl::GetInstance();
  // The first sweep of a continued attack starts where its predecessor is now, so no gap opens
  // between the two. The link is cleared once used; if the predecessor is not found, it is tried
  // again at the next step.
  if (link_ != kNoAttack) {
    DmgIns* linked = man ? man->FindAttackByHandle(link_) : nullptr;
    if (linked && linked->phantom_ && linked->owner_ != kNoAttack) {
      previous_ = linked->current_;
      // Keeps the first-placement code below from replacing the start point taken over here.
      started_ = 1;
      link_ = kNoAttack;
    }
  }
  bool placed = false;
  if (info_.flags0 & kAtkFixedPosition) {
    // A fixed attack uses the position already in its matrix and does not follow its owner.
    current_ = MakeVec4(matrix_.m[3][0], matrix_.m[3][1], matrix_.m[3][2], 1.0f);
    placed = true;
  } else if (info_.dummyPolys[0] >= 0) {
    FieldInsBase* owner = GetDmgFieldLinks().FindByHandle(owner_);
    Mtx44 first[kMaxDmyPolys];
    // The index counts from 0, so index 2 needs three matrices. If fewer come back, the attack
    // keeps its last placement.
    const tl_int32 want = dmyPolyIndex_ + 1;
    if (owner && want <= kMaxDmyPolys &&
        GetDmyPolyMatrices(owner, info_, info_.dummyPolys[0], first, want) >= want) {
      const Mtx44& m = first[dmyPolyIndex_];
      Mtx44 frame;
      // Normalizing the axes takes out any scale in the dummy polygon's matrix.
      for (int r = 0; r < 3; ++r) frame.Row(r) = Unit3(m.Row(r));
      frame.Row(3) = MakeVec4(m.m[3][0], m.m[3][1], m.m[3][2], 1.0f);
      if (info_.dummyPolys[1] >= 0) {
        Mtx44 second[kMaxDmyPolys];
        // If the second polygon is not found, the frame keeps the first one's axes and the capsule
        // its last length.
        if (GetDmyPolyMatrices(owner, info_, info_.dummyPolys[1], second, want) >= want) {
          const Mtx44& s = second[dmyPolyIndex_];
          const Vec4 p1 = frame.Row(3);
          const Vec4 d = MakeVec4(s.m[3][0] - p1.x, s.m[3][1] - p1.y, s.m[3][2] - p1.z, 0.0f);
          const tl_float32 length = Length3(d);
          Vec4 y = length == 0.0f ? MakeVec4(0, 1, 0, 0) : Unit3(d), x, z;
          CompleteFrame(y, &x, &z);
          frame.Row(0) = x, frame.Row(1) = y, frame.Row(2) = z;
          // The length follows the two polygons as they move; the radius stays as Place set it.
          const tl_float32 r = capsuleShape_->getRadius();
          capsuleShape_->setVertex(0, hkVector4(0, 0, 0, r));
          capsuleShape_->setVertex(1, hkVector4(0, length, 0, r));
        }
      }
      matrix_ = frame;
      current_ = frame.Row(3);
      placed = true;
    }
  }
  // At the first placement current_ has just jumped from its start value, so the sweep begins at
  // the new position instead of crossing the map from the origin.
  if (placed && !started_) {
    previous_ = current_;
    started_ = 1;
  }
  // Time is taken off after the placement: with 0.05 left and steps of 0.03, the first step leaves
  // 0.02 and the second ends the attack.
  remaining_ -= dt;
  if (IsRunning() && remaining_ <= 0.0f) End();
  add.Push(toAdd_);
  // A phantom taken up again by the same instance stays in the world.
  if (toRemove_ != phantom_) remove.Push(toRemove_);
  // Both are in the lists by now; keeping them would queue them again at the next step.
  toAdd_ = toRemove_ = nullptr;
  return true;
}

// ---- contact pass

void DmgIns::CollectContacts() {
  if (!IsActive()) return;
  // An anchored attack needs no cast: it hits its entity directly and is over.
  if (anchor_) {
    HitAnchor();
    return;
  }
  if (!GetDmgFieldLinks().FindByHandle(owner_)) return;
  hkpPhantom* kit = phantom_->GetKitPhantom();
  // A phantom that Sweep has queued but that is not in the world yet cannot be cast.
  if (!phantom_->GetWorld() || !kit || !kit->getWorld()) return;
  contactCount_ = 0;
  hkpAllCdPointCollector cast, start;
  // The cast starts at the previous position but with the current axes, so it covers the movement
  // of the volume, not its turning.
  Mtx44 from = matrix_;
  from.Row(3) = previous_;
  phantom_->SetTransform(Floats(from));
  hkpLinearCastInput input;
  input.m_to = ToKit(current_);
  input.m_maxExtraPenetration = kCastTolerance;
  input.m_startPointTolerance = kCastTolerance;
  // The first collector takes what the volume meets on its way, the second what it already touches
  // at the start.
  static_cast<hkpSimpleShapePhantom*>(kit)->setPositionAndLinearCast(ToKit(previous_), input, cast, &start);
  // Puts the phantom back at its current place after the cast was set up at the previous one.
  phantom_->SetTransform(Floats(matrix_));

  const hkpCollidable* own = kit->getCollidable();
  // Contacts on the way come before those at the start. A target found in both is hit once if its
  // first hit is accepted, because ProcessHit then finds it in the records.
  for (const hkpAllCdPointCollector* collector : {&cast, &start}) {
    SortedContacts sorted(*collector);
    contactCount_ += sorted.count;
    for (tl_int32 k = 0; k < sorted.count; ++k) {
      const hkpRootCdPoint& point = collector->getHit(sorted.order[k]);
      const hkpCollidable* other;
      hkpShapeKey key;
      bool otherIsFirst = false;
      // The attack's own phantom can be on either side of a contact point; the other side is the
      // target, and its shape key must come from the same side.
      if (point.m_rootCollidableA == own) {
        if (point.m_rootCollidableB == own) continue;
        other = point.m_rootCollidableB;
        key = point.m_shapeKeyB;
      } else {
        other = point.m_rootCollidableA;
        key = point.m_shapeKeyA;
        otherIsFirst = true;
      }
      if (!other) continue;
      const hkVector4& p = point.m_contact.m_position;
      const hkVector4& n = point.m_contact.m_separatingNormal;
      const Vec4 position = MakeVec4(p.x, p.y, p.z, 1.0f);
      Vec4 normal = MakeVec4(n.x, n.y, n.z, 0.0f);
      // Turns the normal so that it has the same sense whichever side the target was on: (0, 1, 0)
      // becomes (0, -1, 0).
      if (otherIsFirst) normal = MakeVec4(-normal.x, -normal.y, -normal.z, -normal.w);
      // The lookups below want a body with its shape and root, so one is put together here; the
      // shape is filled in for entities only.
      hkpCdBody root;
      const hkpWorldObject* object = GetCollidableWorldObject(other);
      if (object && other->getType() == BROAD_PHASE_ENTITY) root.m_shape = static_cast<const hkpRigidBody*>(object)->getShape();
      root.m_rootCollidable = other;
      if (info_.volumeShape == 2 && IsMeshTreeShape(&root)) {
        hkVector4 face;
        // For this volume shape the triangle's own normal replaces the contact's; if the lookup
        // fails, the contact normal stays.
        if (GetHitTriangleNormal(&root, key, &face)) normal = MakeVec4(face.x, face.y, face.z, 0.0f);
      }
      tl_uint32 material = 0;
      if (!GetHitMaterial(&root, key, &material)) material = 0;
      OnContact(other, position, normal, static_cast<tl_int32>(material));
    }
  }
}

void DmgIns::OnContact(const hkpCollidable* other, const Vec4& position, const Vec4& normal, tl_int32 material) {
  DmgFieldLinks& links = GetDmgFieldLinks();
  // Looked up for each contact, since the reaction to an earlier one in the same pass may have
  // changed the world.
  if (!other || !links.FindByHandle(owner_)) return;
  const hkpWorldObject* object = GetCollidableWorldObject(other);
  ZarnPhysIns* ins = object ? GetPhysUserDataInstance(object) : nullptr;
  if (!ins || !ins->GetOwner()) return;
  const tl_int16 kind = ins->GetOwnerKind();
  // The cast below relies on this test: only owners of these kinds are treated as field instances.
  if (kind != 0 && kind != 1 && kind != 2 && kind != 4) return;
  FieldInsBase* target = static_cast<FieldInsBase*>(ins->GetOwner());
  // -1 stands for a body that names no part.
  const tl_int32 part = GetPhysUserDataKind(object) == 1 ? GetPhysUserDataIndex(object) : -1;
  ProcessHit(normal, target, position, material, part);
}

// ---- hits

bool DmgIns::IsAlreadyHit(tl_uint32 handle) const {
  return (shared_ && shared_->Contains(handle)) || (external_ && external_->Contains(handle));
}

namespace {
void AddHitToSubtree(DmgIns* ins, tl_uint32 handle) {
  if (!ins->shared_) {
    // The record is made at the first hit, so an attack that hits nothing takes none.
    if (DmgHitRecordManImp* records = DmgHitRecordManImp::GetInstance()) ins->shared_ = records->GetRecord(0.0f);
  }
  if (ins->shared_) ins->shared_->Insert(handle);
  // This record leaves out the targets that InsertUnlessStatic refuses, so they are remembered in
  // shared_ alone.
  if (ins->external_) ins->external_->InsertUnlessStatic(handle);
  for (DmgIns* c = ins->child_; c; c = c->sibling_) AddHitToSubtree(c, handle);
}
}  // namespace

// Starts at the root: a target hit by one attack of the tree is closed to its parent, siblings and
// children as well.
void DmgIns::AddHitToTree(tl_uint32 handle) { AddHitToSubtree(GetRoot(), handle); }

void DmgIns::FillHit(AttackHitInfo& hit, FieldInsBase* attacker, FieldInsBase* target, const Vec4& position,
                     const Vec4& normal, tl_int32 material, tl_int32 part) const {
  hit.Init();
  hit.info = info_;
  hit.attacker = attacker;
  hit.target = target;
  hit.attackHandle = handle_;
  hit.position = position;
  hit.normal = normal;
  // Points from the volume's position to the contact, and is zero if the two coincide. Several
  // branches of the dispatch replace it.
  hit.direction = Unit3(MakeVec4(position.x - current_.x, position.y - current_.y, position.z - current_.z, 0.0f));
  // The way covered in the last step times a fixed 30: a move of 0.1 gives 3.
  hit.velocity = MakeVec4((current_.x - previous_.x) * 30.0f, (current_.y - previous_.y) * 30.0f,
                          (current_.z - previous_.z) * 30.0f, (current_.w - previous_.w) * 30.0f);
  hit.sweet = sweet_;
  hit.weak = weak_;
  hit.sweetWeakValue = sweetWeakValue_;
  for (int i = 0; i < 6; ++i) hit.rates[i] = rates_[i];
  hit.part = part;
  hit.material = material;
  hit.materialCopies[0] = hit.materialCopies[1] = material;
}

void DmgIns::ProcessHit(const Vec4& normal, FieldInsBase* target, const Vec4& position, tl_int32 material,
                        tl_int32 part) {
  if (!target) return;
  FieldInsBase* attacker = GetDmgFieldLinks().FindByHandle(owner_);
  const tl_uint32 targetHandle = static_cast<tl_uint32>(target->GetHandle());
  // Comes before the record is filled, so repeated contacts with a known target cost little and
  // cause no second reaction.
  if (IsAlreadyHit(targetHandle)) return;
  AttackHitInfo hit;
  FillHit(hit, attacker, target, position, normal, material, part);
  const tl_int32 kind = target->GetKind();
  const bool sparks = kind == FieldInsBase::kKindHit || kind == FieldInsBase::kKindObject;
  if (sparks) {
    // The distance starts at -1 and is left alone until a reaction has set it to 0 or more. From
    // then on the travel since the last such contact is added: 0.5 and a move of 0.2 make 0.7.
    if (contactDistance_ >= 0.0f) {
      const Vec4 d = MakeVec4(current_.x - sparkReference_.x, current_.y - sparkReference_.y,
                              current_.z - sparkReference_.z, 0.0f);
      contactDistance_ += Length3(d);
    }
    sparkReference_ = current_;
    hit.contactDistance = contactDistance_;
  }
  // A refused target is not recorded, so the next contact tries it again.
  if (DmgHitDispatch(hit)) AddHitToTree(targetHandle);
  // Read back because the reactions may have changed the distance in the record.
  if (sparks) contactDistance_ = hit.contactDistance;
}

namespace {
Vec4 AnchorPosition(FieldInsBase* entity, const DmgAnchor& anchor) {
  Vec4 base = MakeVec4(0, 0, 0, 0);
  if (ChrIns* chr = AsChr(entity)) GetDmgChrLinks().GetPosition(chr, &base);
  // The offset is added along the world axes; it does not turn with the character.
  return MakeVec4(base.x + anchor.offset.x, base.y + anchor.offset.y, base.z + anchor.offset.z,
                  base.w + anchor.offset.w);
}
}  // namespace

void DmgIns::HitAnchor() {
  if (anchor_) {
    if (FieldInsBase* entity = GetDmgFieldLinks().FindByHandle(anchor_->entity)) {
      const Vec4 position = AnchorPosition(entity, *anchor_);
      // There is no real contact, so the normal points up, the material is 0 and no part is named.
      ProcessHit(MakeVec4(0, 1, 0, 0), entity, position, 0, -1);
    }
  }
  // Ends even if the entity is gone, so an anchored attack gets a single try.
  End();
}

void DmgIns::ApplyToAnchor() {
  if (anchor_ && (info_.flags0 & kAtkOwnerless)) {
    FieldInsBase* entity = GetDmgFieldLinks().FindByHandle(anchor_->entity);
    if (entity && !IsAlreadyHit(static_cast<tl_uint32>(entity->GetHandle()))) {
      AttackHitInfo hit;
      const Vec4 position = AnchorPosition(entity, *anchor_);
      // No attacker, which DmgHitDispatch would refuse; the hit goes straight to the character
      // below instead.
      FillHit(hit, nullptr, entity, position, MakeVec4(0, 1, 0, 0), 0, -1);
      const tl_int32 kind = entity->GetKind();
      if (kind == FieldInsBase::kKindHit || kind == FieldInsBase::kKindObject) {
        if (contactDistance_ >= 0.0f) {
          const Vec4 d = MakeVec4(current_.x - sparkReference_.x, current_.y - sparkReference_.y,
                                  current_.z - sparkReference_.z, 0.0f);
          contactDistance_ += Length3(d);
        }
        sparkReference_ = current_;
        hit.contactDistance = contactDistance_;
      }
      // Entities other than characters get no reaction here. The target is not recorded either,
      // which is enough because the attack ends right after.
      if (ChrIns* chr = AsChr(entity)) GetDmgChrLinks().OnDirectHit(chr, hit);
    }
  }
  End();
}

}  // namespace NS_ZARN
