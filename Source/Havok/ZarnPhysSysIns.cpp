/*
 * Clones a template hkpPhysicsSystem for one owner and ties the cloned objects to records holding
 * their state, reached through the kit's user data. World membership works in two steps: setters
 * flip a wanted flag in the records and raise change bits, and CollectWorldChanges later turns
 * these into add and remove lists. Body-to-bone maps let the follower methods drive bodies from a
 * model's matrices or write simulated poses back. Clone, template, records and maps share one
 * index per body, so the order of bodies must stay fixed. An instance ends through Release, which
 * detaches the objects before the memory goes.
 */
#include "Source/Havok/ZarnPhysSysIns.h"

#include "Source/HavokPose/BodyPosePack.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Platform/Physics/hkpMeshShape.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Havok/ZarnHavokMatrix.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "Source/Sys/DelayDeleteManImp.h"

namespace NS_ZARN {

namespace {

// The list of the delayed-delete manager that Release pushes a finished instance onto.
constexpr tl_int32 kDeleteList = 1;

// Just the first system of a resource is looked at; a null resource, missing physics data and an
// empty system list all give null.
hkpPhysicsSystem* FirstSystem(const HkxResCap* resource) {
  hkpPhysicsData* data = resource ? resource->GetPhysicsData() : nullptr;
  if (!data || data->getPhysicsSystems().isEmpty()) return nullptr;
  return data->getPhysicsSystems()[0];
}

// Exact match through the vtable registry: an object of a derived class does not match, and a null
// object gives false.
bool IsClass(const hkReferencedObject* object, const hkClass& klass) {
  return object && hkVtableClassRegistry::getInstance().getClassFromVirtualInstance(object) == &klass;
}

// A body's name as wide text (empty without one).
void WideName(const hkpRigidBody* body, tl_wchar* out, tl_size capacity) {
  // Terminated before anything else, so the early return for a nameless body leaves an empty
  // string.
  out[0] = 0;
  const char* name = body ? body->getName() : nullptr;
  if (!name) return;
  tl_size length = std::strlen(name);
  // One element is kept back for the terminator: with a capacity of 256 at most 255 are decoded,
  // and a longer name is cut.
  const tl_size written = TLTextDecode(kTLTextEncodingNative, out, capacity - 1, name, &length);
  out[written < capacity ? written : capacity - 1] = 0;
}

// Compares exactly n elements and does not stop at a terminator, so callers compare the lengths as
// well; otherwise "Arm" would match the start of "ArmL".
bool WideEqual(const tl_wchar* a, const tl_wchar* b, tl_size n) {
  for (tl_size i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A null string counts as length 0.
tl_size WideLength(const tl_wchar* s) {
  tl_size n = 0;
  while (s && s[n]) ++n;
  return n;
}

// The kit transform as a model matrix: row i = (col0[i], col1[i], col2[i], t[i]).
void HkTransformToMatrix34(const hkTransform& t, Mtx34* out) {
  for (int r = 0; r < 3; ++r) {
    out->m[r][0] = t.m_col[0](r);
    out->m[r][1] = t.m_col[1](r);
    out->m[r][2] = t.m_col[2](r);
    out->m[r][3] = t.m_translation(r);
  }
}

// Applies b first, then a. With a moving by (10, 0, 0) without rotation and b at (1, 2, 3), the
// result sits at (11, 2, 3).
hkTransform Compose(const hkTransform& a, const hkTransform& b) {
  hkTransform out;
  auto rotate = [&](const hkVector4& v) {
    return hkVector4(a.m_col[0].x * v.x + a.m_col[1].x * v.y + a.m_col[2].x * v.z,
                     a.m_col[0].y * v.x + a.m_col[1].y * v.y + a.m_col[2].y * v.z,
                     a.m_col[0].z * v.x + a.m_col[1].z * v.y + a.m_col[2].z * v.z, 0);
  };
  for (int c = 0; c < 3; ++c) out.m_col[c] = rotate(b.m_col[c]);
  // The inner translation has to be turned by the outer rotation before the outer translation is
  // added.
  const hkVector4 t = rotate(b.m_translation);
  out.m_translation.set(t.x + a.m_translation.x, t.y + a.m_translation.y, t.z + a.m_translation.z, 1);
  return out;
}

// The composed model matrix of a kit transform with scale.
void QsToMatrix34(const hkQsTransform& t, Mtx34* out) {
  // Element (r, c) lies at m[c * 4 + r], so the translation is at 12 to 14. The fourth row is
  // dropped because Mtx34 has three.
  hkReal m[16];
  t.get4x4ColumnMajor(m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = m[c * 4 + r];
}

// The axis must have unit length, or the quaternion is not a rotation. The angle is in radians and
// enters by half: pi about y gives (0, 1, 0, 0) up to rounding.
hkQuaternion AxisAngle(hkReal x, hkReal y, hkReal z, hkReal angle) {
  const hkReal s = std::sin(angle * 0.5f);
  hkQuaternion q;
  q.m_vec.set(x * s, y * s, z * s, std::cos(angle * 0.5f));
  return q;
}

// Leaves the body awake with no velocity; its position and rotation stay as they are.
void StopBody(hkpRigidBody* body) {
  body->activate();
  body->setLinearVelocity(hkVector4());
  body->setAngularVelocity(hkVector4());
}

}  // namespace

// ---- body-to-bone maps

PhysRigidToMdlMtx::PhysRigidToMdlMtx(const HkxResCap* hkxResource, const MdlObj& model) {
  // FirstSystem accepts a null resource, so the call may precede the check. The system can still
  // be null when the physics data holds no systems; Allocate then refuses it and the map stays
  // empty.
  const hkpPhysicsSystem* system = FirstSystem(hkxResource);
  if (!hkxResource || !hkxResource->GetPhysicsData()) {
    // A resource without physics data maps nothing.
    TLTrace("PhysRigidToMdlMtx: %ls has no physics data; no bone map is built",
            hkxResource && hkxResource->GetName() ? hkxResource->GetName() : u"");
    return;
  }
  BuildFromNames(system, model);
}

PhysRigidToMdlMtx::~PhysRigidToMdlMtx() { Clear(); }

// The count is reset with the pointer because the follower loops are bounded by bodyCount and
// would otherwise index a null map.
void PhysRigidToMdlMtx::Clear() {
  TLDeallocate(map);
  map = nullptr;
  bodyCount = 0;
}

// Gives the map one slot per body of the system, or leaves it empty with false when no body counts
// or memory runs out. A previous map is dropped in either case.
bool PhysRigidToMdlMtx::Allocate(const hkpPhysicsSystem* system) {
  Clear();
  if (!system) return false;
  const hkArray<hkpRigidBody*>& bodies = system->getRigidBodies();
  bool counts = false;
  for (const hkpRigidBody* body : bodies) {
    if (!body) continue;
    const hkInt8 quality = body->getCollidable()->getQualityType();
    // Bodies of quality 0, and massless ones of quality -1, do not justify a map by themselves.
    // They still get a slot once another body counts: qualities 0, 0 and 4 give a map of three.
    if (quality == 0 || (quality == -1 && body->getMass() <= 0)) continue;
    counts = true;
  }
  if (!counts) return false;
  map = static_cast<tl_int32*>(TLAllocate(sizeof(tl_int32) * static_cast<tl_size>(bodies.getSize()), 4,
                                          TLGetDefaultHeap()));
  if (!map) return false;
  bodyCount = bodies.getSize();
  // -1 means no bone; the follower methods skip negative entries.
  for (tl_int32 i = 0; i < bodyCount; ++i) map[i] = -1;
  return true;
}

// Pairs bodies and bones whose names are equal in full; a body without a matching bone keeps -1.
void PhysRigidToMdlMtx::BuildFromNames(const hkpPhysicsSystem* system, const MdlObj& model) {
  if (!Allocate(system)) return;
  // One body and one bone belong together whatever their names are.
  if (bodyCount == 1 && model.recordCount == 1) {
    map[0] = 0;
    return;
  }
  tl_wchar name[256];
  for (tl_int32 i = 0; i < bodyCount; ++i) {
    WideName(system->getRigidBodies()[i], name, 256);
    const tl_size n = WideLength(name);
    for (tl_int32 b = 0; b < model.recordCount; ++b) {
      const tl_wchar* bone = model.GetBoneName(b);
      // The lengths are compared first, which keeps WideEqual inside both strings. The search
      // stops at the first match, so the lowest bone index wins among equal names.
      if (bone && WideLength(bone) == n && WideEqual(bone, name, n)) {
        map[i] = b;
        break;
      }
    }
  }
}

// Takes the bone name from between the prefix and the next '#': a body named "CCR#Arm#2" maps to
// the bone "Arm". Unlike BuildFromNames it has no shortcut for a single body and bone.
void PhysRigidToMdlMtx::BuildFromCcrNames(const hkpPhysicsSystem* system, const MdlObj& model) {
  if (!Allocate(system)) return;
  tl_wchar name[256];
  for (tl_int32 i = 0; i < bodyCount; ++i) {
    WideName(system->getRigidBodies()[i], name, 256);
    if (!WideEqual(name, u"CCR#", 4) || WideLength(name) < 4) continue;
    const tl_wchar* start = name + 4;
    tl_size n = 0;
    while (start[n] && start[n] != u'#') ++n;
    // Without the closing '#' the name is not accepted, so "CCR#Arm" stays unmapped.
    if (start[n] != u'#') continue;
    for (tl_int32 b = 0; b < model.recordCount; ++b) {
      const tl_wchar* bone = model.GetBoneName(b);
      if (bone && WideLength(bone) == n && WideEqual(bone, start, n)) {
        map[i] = b;
        break;
      }
    }
  }
}

PhysRigidToDmyPly::~PhysRigidToDmyPly() { Clear(); }

void PhysRigidToDmyPly::Clear() {
  TLDeallocate(map);
  map = nullptr;
  bodyCount = 0;
  wbrBody = -1;
}

// Fills one slot per body with the number behind "KF#" in its name, or -1, and notes the index of
// the body named "WBR". Building again discards the earlier result.
void PhysRigidToDmyPly::Build(const hkpPhysicsSystem* system) {
  Clear();
  if (!system || system->getRigidBodies().isEmpty()) return;
  const tl_int32 n = system->getRigidBodies().getSize();
  map = static_cast<tl_int32*>(TLAllocate(sizeof(tl_int32) * static_cast<tl_size>(n), 4, TLGetDefaultHeap()));
  if (!map) return;
  bodyCount = n;
  for (tl_int32 i = 0; i < n; ++i) {
    map[i] = -1;
    const hkpRigidBody* body = system->getRigidBodies()[i];
    const char* name = body ? body->getName() : nullptr;
    if (!name) continue;
    // The tag may stand anywhere in the name. "KF#12" gives 12, while "KF#" followed by no digits
    // parses as 0 and is rejected with the other non-positive numbers. Bodies that are not
    // keyframed keep -1 even with a valid tag.
    if (const char* kf = std::strstr(name, "KF#")) {
      const long id = std::strtol(kf + 3, nullptr, 10);
      if (id > 0 && id <= 0x7FFFFFFF && body->getMotionType() == hkpMotion::MOTION_KEYFRAMED)
        map[i] = static_cast<tl_int32>(id);
    }
    // The whole name has to match here, and the last such body wins.
    if (std::strcmp(name, "WBR") == 0) wbrBody = i;
  }
}

ConstraintLengthInfo::~ConstraintLengthInfo() { Clear(); }

// pairs points into block_, so freeing the block ends both and they must be reset together.
void ConstraintLengthInfo::Clear() {
  constraintCount = 0;
  TLDeallocate(block_);
  block_ = nullptr;
  pairs = nullptr;
  squaredLengthSum = 0;
}

// Stores two body indices per constraint and sums the squared distances between the joined bodies,
// measured in the template's pose.
void ConstraintLengthInfo::Build(const HkxResCap* hkxResource) {
  Clear();
  const hkpPhysicsSystem* system = FirstSystem(hkxResource);
  if (!system) return;
  const hkArray<hkpConstraintInstance*>& constraints = system->getConstraints();
  const tl_int32 count = constraints.getSize();
  // The block starts with a header: its own address and the count.
  const tl_size header = 16;
  // Header plus two indices per constraint: three constraints take 16 + 24 = 40 bytes. With no
  // constraints the header alone is allocated.
  block_ = TLAllocate(header + sizeof(tl_int32) * 2 * static_cast<tl_size>(count), 8, TLGetDefaultHeap());
  if (!block_) return;
  void* self = block_;
  std::memcpy(block_, &self, sizeof self);
  std::memcpy(static_cast<char*>(block_) + 8, &count, sizeof count);
  pairs = reinterpret_cast<tl_int32*>(static_cast<char*>(block_) + header);
  constraintCount = count;
  // -1 marks an unknown body, and the search below also relies on it to tell which half of a pair
  // is still open.
  for (tl_int32 i = 0; i < 2 * count; ++i) pairs[i] = -1;
  const hkArray<hkpRigidBody*>& bodies = system->getRigidBodies();
  for (tl_int32 i = 0; i < count; ++i) {
    const hkpConstraintInstance* c = constraints[i];
    // Chains join a whole list of bodies rather than two, so their pair stays -1, -1 and they add
    // nothing to the sum. The registry test finds the exact class, the cast also derived ones.
    if (!c || IsClass(c, hkpConstraintChainInstanceClass) || dynamic_cast<const hkpConstraintChainInstance*>(c)) continue;
    const hkpRigidBody* a = c->getRigidBodyA();
    const hkpRigidBody* b = c->getRigidBodyB();
    if (!a || !b) continue;
    // Turns the two body pointers into indices and stops once both are known. If constraint 1
    // joins bodies 2 and 5, pairs[2] becomes 2 and pairs[3] becomes 5.
    for (tl_int32 k = 0; k < bodies.getSize() && (pairs[2 * i] < 0 || pairs[2 * i + 1] < 0); ++k) {
      if (bodies[k] == a && pairs[2 * i] < 0) pairs[2 * i] = k;
      if (bodies[k] == b && pairs[2 * i + 1] < 0) pairs[2 * i + 1] = k;
    }
    const hkVector4 pa = a->getPosition(), pb = b->getPosition();
    const tl_float32 dx = pa.x - pb.x, dy = pa.y - pb.y, dz = pa.z - pb.z;
    // No root is taken: bodies apart by (3, 4, 0) add 25, not 5.
    squaredLengthSum += dx * dx + dy * dy + dz * dz;
  }
}

// ---- creation and release

ZarnPhysSysIns* ZarnPhysSysIns::Create(hkpPhysicsSystem* system, tl_int16 ownerKind, void* owner,
                                       TLKR::TLAllocator* heap) {
  // Returns null on a null argument, on failed allocation and when Init fails, so a caller gets
  // either a complete instance or none.
  if (!system || !heap) return nullptr;
  void* memory = TLAllocate(sizeof(ZarnPhysSysIns), alignof(ZarnPhysSysIns), heap);
  if (!memory) return nullptr;
  auto* instance = new (memory) ZarnPhysSysIns(ownerKind, owner);
  // Init can stop halfway, with a clone but no records; the destructor copes with that state and
  // releases what exists.
  if (!instance->Init(system, heap)) {
    TLDelete(instance);
    return nullptr;
  }
  return instance;
}

ZarnPhysSysIns* ZarnPhysSysIns::CreateFromPhysicsData(void* owner, hkpPhysicsData* physicsData, tl_int16 ownerKind,
                                                      TLKR::TLAllocator* heap) {
  // Further systems in the same physics data are ignored.
  if (!physicsData || physicsData->getPhysicsSystems().isEmpty()) return nullptr;
  return Create(physicsData->getPhysicsSystems()[0], ownerKind, owner, heap);
}

ZarnPhysSysIns* ZarnPhysSysIns::CreateFromHkx(const HkxResCap* hkxResource, void* owner, tl_int16 ownerKind,
                                              TLKR::TLAllocator* heap) {
  return CreateFromPhysicsData(owner, hkxResource ? hkxResource->GetPhysicsData() : nullptr, ownerKind, heap);
}

// Clones the system, swaps in rebuilt chains, then lays out the records and links each kit object
// to its own. The template pointer is read long after this, by SetTransform, MakeDebris and
// HasDynamicBody among others, so the template must outlive the instance.
bool ZarnPhysSysIns::Init(hkpPhysicsSystem* system, TLKR::TLAllocator* heap) {
  changeFlags_ = static_cast<tl_uint16>(changeFlags_ & ~0x1F);
  templateSystem_ = system;
  clonedSystem_ = system->clone();
  if (!clonedSystem_) return false;
  // Has to run before the records are linked, because it replaces constraint objects; user data
  // set earlier would be lost with the old ones.
  RebuildChains();
  const tl_int32 bodies = clonedSystem_->m_rigidBodies.getSize();
  const tl_int32 phantoms = clonedSystem_->m_phantoms.getSize();
  const tl_int32 constraints = clonedSystem_->m_constraints.getSize();
  const tl_int32 actions = clonedSystem_->m_actions.getSize();
  // All records share one block, ordered bodies, phantoms, constraints, actions. With 3, 1, 2 and
  // 0 of them, the phantoms start at record 3, the constraints at 4 and the actions at 6.
  const tl_size total = static_cast<tl_size>(bodies + phantoms + constraints + actions);
  if (total > 0) {
    void* block = TLAllocate(sizeof(ZarnPhysUserData) * total, alignof(ZarnPhysUserData), heap);
    if (!block) return false;
    std::memset(block, 0, sizeof(ZarnPhysUserData) * total);
    bodyRecords_ = static_cast<ZarnPhysUserData*>(block);
  }
  phantomRecords_ = bodyRecords_ ? bodyRecords_ + bodies : nullptr;
  constraintRecords_ = phantomRecords_ ? phantomRecords_ + phantoms : nullptr;
  actionRecords_ = constraintRecords_ ? constraintRecords_ + constraints : nullptr;
  // The kind sits in bits 2 to 5: 4 for a body, 8 for a phantom, 0xc for a constraint, 0x10 for an
  // action. Each keep mask clears bit 0 and those kind bits that its own kind does not use. As the
  // block was zeroed, the flags now equal the kind alone.
  auto fill = [&](ZarnPhysUserData* r, tl_int32 i, tl_uint16 keep, tl_uint16 kind) {
    r->instance = this;
    r->index = static_cast<tl_int16>(i);
    r->flags = static_cast<tl_uint16>((r->flags & keep) | kind);
  };
  for (tl_int32 i = 0; i < bodies; ++i) {
    fill(&bodyRecords_[i], i, 0xffc6, 4);
    // A null slot still keeps its record, so record i and body i stay aligned.
    if (hkpRigidBody* b = clonedSystem_->m_rigidBodies[i]) b->setUserData(reinterpret_cast<hkUlong>(&bodyRecords_[i]));
  }
  for (tl_int32 i = 0; i < phantoms; ++i) {
    fill(&phantomRecords_[i], i, 0xffca, 8);
    if (hkpPhantom* p = clonedSystem_->m_phantoms[i]) p->setUserData(reinterpret_cast<hkUlong>(&phantomRecords_[i]));
  }
  for (tl_int32 i = 0; i < constraints; ++i) {
    fill(&constraintRecords_[i], i, 0xffce, 0xc);
    if (hkpConstraintInstance* c = clonedSystem_->m_constraints[i])
      c->setUserData(reinterpret_cast<hkUlong>(&constraintRecords_[i]));
  }
  for (tl_int32 i = 0; i < actions; ++i) {
    fill(&actionRecords_[i], i, 0xffd2, 0x10);
    if (hkpAction* a = clonedSystem_->m_actions[i]) a->setUserData(reinterpret_cast<hkUlong>(&actionRecords_[i]));
  }
  return true;
}

// Builds each ball-socket chain of the template anew for the clone: same data object and name, but
// with its entities looked up by index among the cloned bodies. The new chain takes the same place
// in the constraint list.
void ZarnPhysSysIns::RebuildChains() {
  const hkArray<hkpConstraintInstance*>& templates = templateSystem_->getConstraints();
  for (tl_int32 i = 0; i < templates.getSize(); ++i) {
    const hkpConstraintInstance* c = templates[i];
    // The instance and its data must both be of the exact chain classes; other constraints keep
    // the clone's version. A null constraint fails the first test, so its data is not asked for.
    if (!IsClass(c, hkpConstraintChainInstanceClass) || !IsClass(c->getData(), hkpBallSocketChainDataClass)) continue;
    const auto* chain = static_cast<const hkpConstraintChainInstance*>(c);
    // Uses the kit's allocator rather than the game heap, since this object ends by reference
    // count like the kit's own.
    void* block = hkKitAllocate(sizeof(hkpConstraintChainInstance));
    if (!block) continue;
    auto* rebuilt = new (block) hkpConstraintChainInstance(chain->getData());
    rebuilt->setName(chain->getName());
    for (hkpRigidBody* entity : chain->m_chainedEntities) {
      // The position in the template's body list picks the clone's body. An entity that is not in
      // that list is left out, which makes the rebuilt chain shorter.
      const int index = templateSystem_->getRigidBodies().indexOf(entity);
      if (index >= 0 && index < clonedSystem_->m_rigidBodies.getSize())
        rebuilt->addEntity(clonedSystem_->m_rigidBodies[index]);
    }
    if (i < clonedSystem_->m_constraints.getSize()) {
      // The clone's own constraint gives up its place, and the system takes over the reference the
      // new chain was born with, so none is added. In the other branch that same reference is
      // dropped, which frees the chain.
      clonedSystem_->m_constraints[i]->removeReference();
      clonedSystem_->m_constraints[i] = rebuilt;
    } else {
      rebuilt->removeReference();
    }
  }
}

// The clone goes first because its objects' user data can point into the records. The phantom,
// constraint and action pointers lie inside the bodies' block, so a single deallocation covers
// them.
ZarnPhysSysIns::~ZarnPhysSysIns() {
  if (clonedSystem_) clonedSystem_->removeReference();
  clonedSystem_ = nullptr;
  TLDeallocate(bodyRecords_);
  bodyRecords_ = phantomRecords_ = constraintRecords_ = actionRecords_ = nullptr;
}

// Takes the instance out of the world at once instead of waiting for CollectWorldChanges, cuts the
// user data links and hands the memory to the delayed-delete manager.
ZarnPhysSysIns* ZarnPhysSysIns::Release() {
  if (world_) {
    world_->ForgetInstance(this);
    if (hkpWorld* world = world_->GetWorld()) {
      // Actions and constraints refer to bodies, so they leave before the phantoms and bodies do.
      // Each object is asked whether it is really in the world, since only some may have been
      // added.
      for (hkpAction* a : clonedSystem_->m_actions)
        if (a && a->getWorld()) world->removeAction(a);
      for (hkpConstraintInstance* c : clonedSystem_->m_constraints)
        if (c && c->getOwner()) world->removeConstraint(c);
      for (hkpPhantom* p : clonedSystem_->m_phantoms)
        if (p && p->getWorld()) world->removePhantomBatch(&p, 1);
      for (hkpRigidBody* b : clonedSystem_->m_rigidBodies)
        if (b && b->getWorld()) world->removeEntityBatch(&b, 1);
    }
  }
  // The kit objects can outlive the records when something else holds a reference. Clearing the
  // user data keeps a later lookup from following a dangling record.
  for (hkpRigidBody* b : clonedSystem_->m_rigidBodies)
    if (b) b->setUserData(0);
  for (hkpPhantom* p : clonedSystem_->m_phantoms)
    if (p) p->setUserData(0);
  for (hkpConstraintInstance* c : clonedSystem_->m_constraints)
    if (c) c->setUserData(0);
  for (hkpAction* a : clonedSystem_->m_actions)
    if (a) a->setUserData(0);
  // With a manager the object stays allocated for now and is deleted later; without one it is gone
  // at once. Callers must not touch it after this in either case.
  if (DelayDeleteManImp* deletes = DelayDeleteManImp::GetInstance()) {
    deletes->Push(kDeleteList, this, &DelayDeleteObject<ZarnPhysSysIns>);
  } else {
    TLDelete(this);
  }
  // The null result lets a caller clear its pointer in the same statement.
  return nullptr;
}

// Like the three getters below, gives null for an index outside the clone's list, so callers can
// pass -1 for "none".
ZarnPhysUserData* ZarnPhysSysIns::GetBodyRecord(tl_int32 i) const {
  return i >= 0 && i < clonedSystem_->m_rigidBodies.getSize() ? &bodyRecords_[i] : nullptr;
}
ZarnPhysUserData* ZarnPhysSysIns::GetPhantomRecord(tl_int32 i) const {
  return i >= 0 && i < clonedSystem_->m_phantoms.getSize() ? &phantomRecords_[i] : nullptr;
}
ZarnPhysUserData* ZarnPhysSysIns::GetConstraintRecord(tl_int32 i) const {
  return i >= 0 && i < clonedSystem_->m_constraints.getSize() ? &constraintRecords_[i] : nullptr;
}
ZarnPhysUserData* ZarnPhysSysIns::GetActionRecord(tl_int32 i) const {
  return i >= 0 && i < clonedSystem_->m_actions.getSize() ? &actionRecords_[i] : nullptr;
}

// ---- world membership

void ZarnPhysSysIns::SetMembership(bool wanted, bool everything) {
  RequestWorldUpdate();
  // Sets or clears the wish on a whole run of records. The change bit is raised only when there
  // are records, so an empty list causes no work later.
  auto mark = [&](ZarnPhysUserData* records, tl_int32 n, tl_uint16 flag) {
    for (tl_int32 i = 0; i < n; ++i)
      records[i].flags = static_cast<tl_uint16>(wanted ? records[i].flags | ZarnPhysUserData::kWanted
                                                       : records[i].flags & ~ZarnPhysUserData::kWanted);
    if (n > 0) changeFlags_ |= flag;
  };
  // Without "everything" only the constraints change, and bodies, phantoms and actions keep the
  // wish they had.
  if (everything) {
    mark(bodyRecords_, clonedSystem_->m_rigidBodies.getSize(), kBodiesChanged);
    mark(phantomRecords_, clonedSystem_->m_phantoms.getSize(), kPhantomsChanged);
  }
  mark(constraintRecords_, clonedSystem_->m_constraints.getSize(), kConstraintsChanged);
  if (everything) mark(actionRecords_, clonedSystem_->m_actions.getSize(), kActionsChanged);
}

// Nothing enters the world in this call. As just a flag is stored, AddToWorld followed by
// RemoveFromWorld before the next collection leaves the objects unwanted.
void ZarnPhysSysIns::AddToWorld() { SetMembership(true, true); }
void ZarnPhysSysIns::RemoveFromWorld() { SetMembership(false, true); }
void ZarnPhysSysIns::AddConstraints() { SetMembership(true, false); }
void ZarnPhysSysIns::RemoveConstraints() { SetMembership(false, false); }

// Sorts the objects of each changed kind into the add and remove lists, from the wish in the
// record and the actual membership. The caller applies the lists to the world.
void ZarnPhysSysIns::CollectWorldChanges(PhysWorldChangeSet& changes) {
  const auto inWorld = [](const auto* o) { return o->getWorld() != nullptr; };
  if (changeFlags_ & kBodiesChanged) {
    CollectMembershipChanges(clonedSystem_->m_rigidBodies, bodyRecords_, changes.bodiesToAdd, changes.bodiesToRemove, inWorld);
  }
  if (changeFlags_ & kPhantomsChanged) {
    CollectMembershipChanges(clonedSystem_->m_phantoms, phantomRecords_, changes.phantomsToAdd, changes.phantomsToRemove,
                             inWorld);
  }
  if (changeFlags_ & kConstraintsChanged) {
    // A constraint is taken to be in the world when it has an owner; the other kinds are asked for
    // their world.
    CollectMembershipChanges(clonedSystem_->m_constraints, constraintRecords_, changes.constraintsToAdd,
                             changes.constraintsToRemove,
                             [](const hkpConstraintInstance* c) { return c->getOwner() != nullptr; });
  }
  if (changeFlags_ & kActionsChanged) {
    CollectMembershipChanges(clonedSystem_->m_actions, actionRecords_, changes.actionsToAdd, changes.actionsToRemove, inWorld);
  }
  // The requests are used up here, kQueued included, so a second call without new requests
  // collects nothing.
  changeFlags_ = static_cast<tl_uint16>(changeFlags_ & ~(kBodiesChanged | kPhantomsChanged | kConstraintsChanged |
                                                         kActionsChanged | kQueued));
}

// Places the whole system by the given matrix, as sixteen floats in columns with the translation
// at 12 to 14; elements 3, 7, 11 and 15 are ignored.
tl_int32 ZarnPhysSysIns::SetTransform(const tl_float32* matrix) {
  hkTransform world;
  for (int c = 0; c < 3; ++c) world.m_col[c].set(matrix[c * 4], matrix[c * 4 + 1], matrix[c * 4 + 2], 0);
  world.m_translation.set(matrix[12], matrix[13], matrix[14], 1);
  const hkArray<hkpRigidBody*>& templates = templateSystem_->getRigidBodies();
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize() && i < templates.getSize(); ++i) {
    // Starts from the template's pose, not the current one, so repeated calls do not add up: a
    // template body at (0, 1, 0) under a move of (5, 0, 0) lands on (5, 1, 0) each time.
    if (clonedSystem_->m_rigidBodies[i] && templates[i])
      clonedSystem_->m_rigidBodies[i]->setTransform(Compose(world, templates[i]->getTransform()));
  }
  const hkArray<hkpPhantom*>& phantoms = templateSystem_->getPhantoms();
  for (tl_int32 i = 0; i < clonedSystem_->m_phantoms.getSize() && i < phantoms.getSize(); ++i) {
    // Phantoms of other types are left where they are. The template must hold the same type at the
    // same index.
    auto* shaped = dynamic_cast<hkpSimpleShapePhantom*>(clonedSystem_->m_phantoms[i]);
    const auto* templ = dynamic_cast<const hkpSimpleShapePhantom*>(phantoms[i]);
    if (shaped && templ) shaped->setTransform(Compose(world, templ->getTransform()));
  }
  return 1;
}

void ZarnPhysSysIns::SetCollisionFilterInfo(tl_uint32 info) {
  SetBodiesFilterInfo(clonedSystem_->m_rigidBodies, info);
  SetPhantomsFilterInfo(clonedSystem_->m_phantoms, info);
}

void ZarnPhysSysIns::SetFilterByMotion(tl_uint32 keyframedInfo, tl_uint32 dynamicInfo) {
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    // Relies on the order of the motion type enum: values below MOTION_KEYFRAMED are treated as
    // simulated, and that value and those above it take keyframedInfo.
    if (b->getMotionType() < hkpMotion::MOTION_KEYFRAMED) {
      b->getCollidableRw()->setQualityType(3);
      SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, dynamicInfo);
    } else {
      SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, keyframedInfo);
    }
  }
}

void ZarnPhysSysIns::SetFilterByMapping(tl_uint32 unmappedKeyframedInfo, tl_uint32 unmappedDynamicInfo,
                                        tl_uint32 mappedInfo, const PhysRigidToMdlMtx& bodyMap) {
  // Phantoms have no entry in the body map and take the mapped filter.
  SetPhantomsFilterInfo(clonedSystem_->m_phantoms, mappedInfo);
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    // A mapped bone outweighs the motion type, so a mapped body gets mappedInfo even when it is
    // simulated, and its quality type is left alone.
    if (bodyMap.GetBoneIndex(i) >= 0) {
      SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, mappedInfo);
    } else if (b->getMotionType() < hkpMotion::MOTION_KEYFRAMED) {
      b->getCollidableRw()->setQualityType(3);
      SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, unmappedDynamicInfo);
    } else {
      SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, unmappedKeyframedInfo);
    }
  }
}

// The narrow form of SetFilterByMapping: mapped bodies, keyframed and fixed ones and the phantoms
// keep their present filter.
void ZarnPhysSysIns::SetUnmappedDynamicFilter(tl_uint32 info, const PhysRigidToMdlMtx& bodyMap) {
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b || bodyMap.GetBoneIndex(i) >= 0 || b->getMotionType() >= hkpMotion::MOTION_KEYFRAMED) continue;
    b->getCollidableRw()->setQualityType(3);
    SetBodyFilterInfo(i, clonedSystem_->m_rigidBodies, info);
  }
}

// ---- debris, blasts and settling

void ZarnPhysSysIns::DebrisBody(hkpRigidBody* body, const hkpRigidBody* templ, tl_uint32 info, bool settings) {
  body->getCollidableRw()->setCollisionFilterInfo(info);
  // Without settings just the filter changes and the body keeps its damping, speed limits and
  // quality type.
  if (!settings) return;
  // Derived from the template's depth, so calling this twice still gives four times the value and
  // not sixteen.
  if (templ) body->setAllowedPenetrationDepth(templ->getAllowedPenetrationDepth() * 4);
  // 4 pi radians per second, two full turns.
  body->setMaxAngularVelocity(12.566371f);
  body->setAngularDamping(0.1f);
  body->setLinearDamping(0.2f);
  body->setMaxLinearVelocity(30.0f);
  body->getCollidableRw()->setQualityType(3);
}

// Gives phantoms and unmoving bodies the static filter and the rest the dynamic one. stiffenChains
// chooses between two treatments: the debris settings on the bodies, or a near-zero cfm on the
// ball-socket chains.
void ZarnPhysSysIns::MakeDebris(tl_uint32 staticInfo, tl_uint32 dynamicInfo, bool stiffenChains) {
  SetPhantomsFilterInfo(clonedSystem_->m_phantoms, staticInfo);
  const hkArray<hkpRigidBody*>& templates = templateSystem_->getRigidBodies();
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    const hkpMotion::MotionType type = b->getMotionType();
    if (type != hkpMotion::MOTION_KEYFRAMED && type != hkpMotion::MOTION_FIXED) {
      DebrisBody(b, i < templates.getSize() ? templates[i] : nullptr, dynamicInfo, !stiffenChains);
    } else {
      b->getCollidableRw()->setCollisionFilterInfo(staticInfo);
    }
  }
  if (!stiffenChains) return;
  for (hkpConstraintInstance* c : clonedSystem_->m_constraints) {
    hkpConstraintData* data = c ? c->getData() : nullptr;
    // cfm softens a chain in the solver, so a value this close to zero leaves it almost rigid.
    if (data && data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
      static_cast<hkpBallSocketChainData*>(data)->m_cfm = 1.1920929e-7f;
  }
}

// Splits the moving bodies between filters 21 and 22 by their index, and applies the debris
// settings to all of them.
void ZarnPhysSysIns::MakeDebrisInGroups(tl_uint32 staticInfo, tl_int32 groupBits) {
  if (groupBits <= 0) {
    MakeDebris(staticInfo, 21, false);
    return;
  }
  // Every 2^groupBits-th body gets 21: with groupBits = 2 the mask is 3, so bodies 0, 4 and 8 get
  // 21 and the others 22. The cap at 31 keeps the shift within the width of the type.
  const tl_uint32 m = (1u << (groupBits < 31 ? groupBits : 31)) - 1;
  SetPhantomsFilterInfo(clonedSystem_->m_phantoms, staticInfo);
  const hkArray<hkpRigidBody*>& templates = templateSystem_->getRigidBodies();
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    const hkpMotion::MotionType type = b->getMotionType();
    if (type != hkpMotion::MOTION_KEYFRAMED && type != hkpMotion::MOTION_FIXED) {
      DebrisBody(b, i < templates.getSize() ? templates[i] : nullptr, (static_cast<tl_uint32>(i) & m) ? 22u : 21u, true);
    } else {
      b->getCollidableRw()->setCollisionFilterInfo(staticInfo);
    }
  }
}

// Pushes the bodies away from the centre with a speed that runs linearly from innerSpeed to
// outerSpeed between the two radii. There is no cut-off: bodies beyond outerRadius still get
// outerSpeed.
void ZarnPhysSysIns::Blast(const hkVector4& centre, tl_float32 innerRadius, tl_float32 outerRadius,
                           tl_float32 innerSpeed, tl_float32 outerSpeed) {
  for (hkpRigidBody* b : clonedSystem_->m_rigidBodies) {
    if (!b) continue;
    const hkVector4 com = b->getCenterOfMassInWorld();
    const tl_float32 dx = com.x - centre.x, dy = com.y - centre.y, dz = com.z - centre.z;
    const tl_float32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A body practically at the centre has no usable direction and is thrown straight up, which
    // also avoids dividing by zero.
    hkVector4 dir(0, 1, 0);
    if (d > 0.0001f) dir.set(dx / d, dy / d, dz / d);
    tl_float32 speed;
    if (d < innerRadius) {
      speed = innerSpeed;
    } else if (d >= outerRadius) {
      speed = outerSpeed;
    } else {
      // With radii 2 and 10 and speeds 20 and 4, a body at distance 6 gets 20 + 4 * (-16) / 8 =
      // 12. Equal radii cannot reach this line, because the two tests above then cover all
      // distances.
      speed = innerSpeed + (d - innerRadius) * (outerSpeed - innerSpeed) / (outerRadius - innerRadius);
    }
    b->activate();
    const hkVector4 v = b->getLinearVelocity();
    // The push adds to the present linear velocity, while the spin below replaces the old one with
    // a full turn per second about the direction of the push.
    b->setLinearVelocity(hkVector4(v.x + dir.x * speed, v.y + dir.y * speed, v.z + dir.z * speed));
    b->setAngularVelocity(hkVector4(dir.x * 6.2831855f, dir.y * 6.2831855f, dir.z * 6.2831855f));
  }
}

// Withdraws bodies that have come to rest and returns how many wanted ones still move; 0 means all
// have settled. The removal itself happens at the next CollectWorldChanges.
tl_int32 ZarnPhysSysIns::SettleBodies(tl_float32 killHeight) {
  tl_int32 moving = 0;
  bool changed = false;
  for (tl_int32 i = 0; i < clonedSystem_->m_rigidBodies.getSize(); ++i) {
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b || !(bodyRecords_[i].flags & ZarnPhysUserData::kWanted)) continue;
    // A body below killHeight is stopped first, so it passes the rest test below and is withdrawn
    // in this same call.
    if (b->getPosition().y < killHeight) StopBody(b);
    const hkVector4 v = b->getLinearVelocity(), w = b->getAngularVelocity();
    // Both limits are squared: 2.5e-5 is 0.005 squared. Linear and angular motion must both be
    // below it, so a body spinning on the spot still counts as moving.
    if (v.x * v.x + v.y * v.y + v.z * v.z < 2.5e-5f && w.x * w.x + w.y * w.y + w.z * w.z < 2.5e-5f) {
      bodyRecords_[i].flags = static_cast<tl_uint16>(bodyRecords_[i].flags & ~ZarnPhysUserData::kWanted);
      changed = true;
    } else {
      ++moving;
    }
  }
  if (changed) {
    RequestWorldUpdate();
    changeFlags_ |= kBodiesChanged;
  }
  return moving;
}

void ZarnPhysSysIns::StopBodies() {
  for (hkpRigidBody* b : clonedSystem_->m_rigidBodies)
    if (b) StopBody(b);
}

void ZarnPhysSysIns::SetAllBodiesMotionType(tl_int32 motionType) {
  // The namespace is needed because the member of the same name hides the free function.
  NS_ZARN::SetAllBodiesMotionType(motionType, clonedSystem_->m_rigidBodies, templateSystem_->getRigidBodies());
}

// Asks the template, so the answer does not change when SetAllBodiesMotionType alters the clone.
bool ZarnPhysSysIns::HasDynamicBody() const {
  for (const hkpRigidBody* b : templateSystem_->getRigidBodies())
    if (b && b->getMotionType() != hkpMotion::MOTION_KEYFRAMED && b->getMotionType() != hkpMotion::MOTION_FIXED)
      return true;
  return false;
}

bool ZarnPhysSysIns::HasNonFixedBody() const {
  for (const hkpRigidBody* b : templateSystem_->getRigidBodies())
    if (b && b->getMotionType() != hkpMotion::MOTION_FIXED) return true;
  return false;
}

// ---- queries

tl_int32 ZarnPhysSysIns::GetBodyCount() const { return clonedSystem_ ? clonedSystem_->m_rigidBodies.getSize() : 0; }
tl_int32 ZarnPhysSysIns::GetConstraintCount() const {
  return clonedSystem_ ? clonedSystem_->m_constraints.getSize() : 0;
}

// On false the output is left untouched, unlike the point functions below, which clear theirs
// first.
bool ZarnPhysSysIns::GetBodyTransform(tl_int32 bodyIndex, Mtx34* out) const {
  if (bodyIndex < 0 || bodyIndex >= GetBodyCount() || !clonedSystem_->m_rigidBodies[bodyIndex]) return false;
  HkTransformToMatrix34(clonedSystem_->m_rigidBodies[bodyIndex]->getTransform(), out);
  return true;
}

bool ZarnPhysSysIns::GetBodyTransformAt(tl_int32 bodyIndex, tl_float32 ahead, Mtx34* out) const {
  if (bodyIndex < 0 || bodyIndex >= GetBodyCount() || !clonedSystem_->m_rigidBodies[bodyIndex]) return false;
  const hkpRigidBody* b = clonedSystem_->m_rigidBodies[bodyIndex];
  hkTransform t;
  // The time asked for is the world's current time plus "ahead"; for a body outside a world the
  // base is 0.
  b->approxTransformAt((b->getWorld() ? b->getWorld()->getCurrentTime() : 0) + ahead, t);
  HkTransformToMatrix34(t, out);
  return true;
}

void ZarnPhysSysIns::TransformPoint(const tl_float32* point, tl_float32* out, tl_int32 bodyIndex) const {
  // Cleared before the point is read, so the two arrays must not overlap. A bad index leaves all
  // four values 0, and out[3] = 1 therefore tells success.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (bodyIndex < 0 || bodyIndex >= GetBodyCount() || !clonedSystem_->m_rigidBodies[bodyIndex]) return;
  const hkTransform t = clonedSystem_->m_rigidBodies[bodyIndex]->getTransform();
  for (int r = 0; r < 3; ++r)
    out[r] = t.m_col[0](r) * point[0] + t.m_col[1](r) * point[1] + t.m_col[2](r) * point[2] + t.m_translation(r);
  out[3] = 1;
}

void ZarnPhysSysIns::InverseTransformPoint(const tl_float32* point, tl_float32* out, tl_int32 bodyIndex) const {
  out[0] = out[1] = out[2] = out[3] = 0;
  if (bodyIndex < 0 || bodyIndex >= GetBodyCount() || !clonedSystem_->m_rigidBodies[bodyIndex]) return;
  const hkTransform t = clonedSystem_->m_rigidBodies[bodyIndex]->getTransform();
  const tl_float32 d[3] = {point[0] - t.m_translation.x, point[1] - t.m_translation.y, point[2] - t.m_translation.z};
  // The dot products with the columns multiply by the transpose, which is the inverse because the
  // columns are orthonormal. With no rotation and a body at (5, 0, 0), the point (7, 1, 0) becomes
  // (2, 1, 0).
  for (int c = 0; c < 3; ++c) out[c] = t.m_col[c].x * d[0] + t.m_col[c].y * d[1] + t.m_col[c].z * d[2];
  out[3] = 1;
}

// Adds the turning and the travelling part of the motion at a world point. False means both were
// too small to count, and the outputs are then zero.
bool ZarnPhysSysIns::GetPointVelocity(tl_float32* outAngular, tl_float32 dt, tl_int32 bodyIndex,
                                      const tl_float32* point, tl_float32* outVelocity) const {
  for (int i = 0; i < 4; ++i) outAngular[i] = outVelocity[i] = 0;
  if (bodyIndex < 0 || bodyIndex >= GetBodyCount() || !clonedSystem_->m_rigidBodies[bodyIndex]) return false;
  const hkpRigidBody* b = clonedSystem_->m_rigidBodies[bodyIndex];
  bool result = false;
  const hkVector4 w = b->getAngularVelocity();
  const tl_float32 w2 = w.x * w.x + w.y * w.y + w.z * w.z;
  // The limit applies to the squared rate, so about 0.022 radians per second. Below it, or without
  // a positive dt, outAngular stays zero and just the linear part can count.
  if (dt > 0 && w2 > 0.0005f) {
    outAngular[0] = w.x, outAngular[1] = w.y, outAngular[2] = w.z;
    // The point turned by w x dt about the centre of mass.
    const hkVector4 c = b->getCenterOfMassInWorld();
    const tl_float32 len = std::sqrt(w2);
    const hkQuaternion q = AxisAngle(w.x / len, w.y / len, w.z / len, len * dt);
    const hkVector4 rel(point[0] - c.x, point[1] - c.y, point[2] - c.z);
    const hkVector4 turned = hkQuatRotate(q, rel);
    // This is the average over dt along the chord, not the momentary speed: half a turn about y in
    // one second takes (1, 0, 0) to (-1, 0, 0) and gives (-2, 0, 0).
    outVelocity[0] = (turned.x - rel.x) / dt;
    outVelocity[1] = (turned.y - rel.y) / dt;
    outVelocity[2] = (turned.z - rel.z) / dt;
    result = true;
  }
  const hkVector4 v = b->getLinearVelocity();
  if (v.x * v.x + v.y * v.y + v.z * v.z > 0.0005f) {
    outVelocity[0] += v.x, outVelocity[1] += v.y, outVelocity[2] += v.z;
    result = true;
  }
  return result;
}

// ---- packed states

void ZarnPhysSysIns::PackBodyStates(tl_uint8* out, const Mtx34& reference) const {
  // Writes a count byte and then eight bytes per body, so the buffer needs 1 + 8 * n bytes: 25 for
  // three bodies.
  const tl_int32 n = GetBodyCount();
  out[0] = static_cast<tl_uint8>(n);
  // Only the translation of the reference is used: positions are stored relative to it, rotations
  // in world space.
  const tl_float32 ref[3] = {reference.m[0][3], reference.m[1][3], reference.m[2][3]};
  for (tl_int32 i = 0; i < n; ++i) {
    tl_uint8* p = out + 1 + 8 * i;
    // Keeps the slot of a missing body as zeros, so that later bodies stay at their fixed offsets.
    std::memset(p, 0, 8);
    const hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    const hkQuaternion q = b->getRotation();
    const tl_float32 rotation[4] = {q.m_vec.x, q.m_vec.y, q.m_vec.z, q.m_vec.w};
    const hkVector4 pos = b->getPosition();
    const tl_float32 offset[3] = {pos.x - ref[0], pos.y - ref[1], pos.z - ref[2]};
    PackBodyPose(rotation, offset, b->getWorld() != nullptr, (bodyRecords_[i].flags & kHidden) != 0, p);
  }
}

bool ZarnPhysSysIns::UnpackBodyStates(const tl_uint8* in, const Mtx34& reference, tl_int32 mask) {
  const tl_int32 n = GetBodyCount();
  // Refuses data packed for another number of bodies, before any body is changed.
  if (in[0] != static_cast<tl_uint8>(n) || n > 255) return false;
  const tl_float32 ref[3] = {reference.m[0][3], reference.m[1][3], reference.m[2][3]};
  for (tl_int32 i = 0; i < n; ++i) {
    if (!(mask & (i + 1))) continue;
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (!b) continue;
    const UnpackedBodyPose pose = UnpackBodyPose(in + 1 + 8 * i);
    // Offsets are whole steps of about 1/512: a stored 512 moves the body by almost exactly 1 from
    // the reference.
    const hkVector4 position(ref[0] + pose.offset[0] * 0.0019531f, ref[1] + pose.offset[1] * 0.0019531f,
                             ref[2] + pose.offset[2] * 0.0019531f);
    b->setPositionAndRotation(position, AxisAngle(pose.axis[0], pose.axis[1], pose.axis[2], pose.angle));
    if (pose.mark) {
      if (pose.offset[0] | pose.offset[1] | pose.offset[2]) {
        b->activate();
        // The slight fall keeps the body from being withdrawn at once: its squared speed of 1e-4
        // is above the 2.5e-5 limit in SettleBodies.
        b->setLinearVelocity(hkVector4(0, -0.01f, 0));
        b->setAngularVelocity(hkVector4());
        RequestWorldUpdate();
        bodyRecords_[i].flags |= ZarnPhysUserData::kWanted;
        changeFlags_ |= kBodiesChanged;
      } else {
        // A marked body with an offset of exactly zero stands for a hidden one, whose bone
        // WriteBodiesToModel collapses.
        bodyRecords_[i].flags |= kHidden;
        StopBody(b);
      }
    } else {
      StopBody(b);
    }
  }
  return true;
}

void ZarnPhysSysIns::DrawBodies(QVHKPlus::Graphics::QVHKPlusDC* dc) const {
  if (!dc) return;
  for (const hkpRigidBody* b : clonedSystem_->m_rigidBodies) {
    // Draws what is in the world now; bodies merely wanted there do not show yet.
    if (!b || !b->getWorld()) continue;
    QVHKPlus::Graphics::ShapeDrawer drawer(b);
    drawer.Draw(dc);
  }
}

void ZarnPhysSysIns::DrawWithDebugColors(EzDraw* ezDraw, tl_int32 preset, const std::function<void()>& draw) {
  static constexpr tl_float32 kPresets[3][2][4] = {
      {{0.18f, 0.0f, 0.3f, 0.5f}, {0.18f, 0.15f, 0.0f, 0.5f}},
      {{0.045f, 0.0f, 0.3f, 0.5f}, {0.045f, 0.15f, 0.0f, 0.5f}},
      {{0.0f, 0.2f, 0.4f, 0.5f}, {0.3f, 0.0f, 0.0f, 0.5f}},
  };
  // A preset outside 0 to 2 leaves the colours as they are, and the draw call still runs. The
  // colours are not restored afterwards.
  if (ezDraw && preset >= 0 && preset < 3) ezDraw->GetState()->SetColors(kPresets[preset][0], kPresets[preset][1]);
  if (draw) draw();
}

void ZarnPhysSysIns::DrawWithDebugColors(EzDraw* ezDraw, const tl_float32 (&primary)[4],
                                         const tl_float32 (&secondary)[4], const std::function<void()>& draw) {
  if (ezDraw) ezDraw->GetState()->SetColors(primary, secondary);
  if (draw) draw();
}

// ---- followers

void ZarnPhysSysIns::KeyframeBodyToMatrix(tl_int32 bodyIndex, tl_float32 dt, const Mtx34& matrix) {
  // Written as a negation so that a NaN step is refused together with zero and negative ones.
  if (!(dt > 0) || bodyIndex < 0 || bodyIndex >= GetBodyCount()) return;
  hkpRigidBody* b = clonedSystem_->m_rigidBodies[bodyIndex];
  if (!b || b->getMotionType() != hkpMotion::MOTION_KEYFRAMED) return;
  hkQsTransform target;
  Mtx34ToHkQsTransform(&matrix, &target);
  // The hard key frame sets the velocities that carry the body to the target within one step,
  // hence the inverse: a dt of 0.02 passes 50. The body arrives when the world is stepped, not
  // here.
  hkpKeyFrameUtility::applyHardKeyFrame(target.m_translation, target.m_rotation, 1.0f / dt, b);
}

void ZarnPhysSysIns::KeyframeBodiesToModel(tl_float32 dt, const MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map) {
  if (!(dt > 0) || map.bodyCount == 0) return;
  for (tl_int32 i = 0; i < map.bodyCount && i < GetBodyCount(); ++i) {
    const tl_int32 bone = map.map[i];
    // Skips bodies without a bone and bones beyond the model's matrices. KeyframeBodyToMatrix in
    // turn ignores bodies that are not keyframed.
    if (bone < 0 || bone >= mdlMtx.matrixCount) continue;
    KeyframeBodyToMatrix(i, dt, mdlMtx.matrices[bone]);
  }
}

// Moves the bodies at once, whatever their motion type, where KeyframeBodiesToModel reaches the
// pose through velocities.
void ZarnPhysSysIns::SnapBodiesToModel(const MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map) {
  if (map.bodyCount == 0) return;
  for (tl_int32 i = 0; i < map.bodyCount && i < GetBodyCount(); ++i) {
    const tl_int32 bone = map.map[i];
    hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (bone < 0 || bone >= mdlMtx.matrixCount || !b) continue;
    b->setTransform(Matrix34ToKitTransform(mdlMtx.matrices[bone]));
    // Without this a body would carry its old velocity on from the new place.
    StopBody(b);
  }
}

void ZarnPhysSysIns::WriteBodiesToModel(MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map) const {
  if (map.bodyCount == 0) return;
  // Body transforms are in world space, so the model has to read its matrices that way.
  mdlMtx.mode = MdlMtx::kModeWorld;
  for (tl_int32 i = 0; i < map.bodyCount && i < GetBodyCount(); ++i) {
    const tl_int32 bone = map.map[i];
    const hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (bone < 0 || bone >= mdlMtx.matrixCount || !b) continue;
    Mtx34 m;
    HkTransformToMatrix34(b->getTransform(), &m);
    if (bodyRecords_[i].flags & kHidden) {
      // Zero axes shrink the bone's geometry to a point; the translation is kept.
      for (int r = 0; r < 3; ++r) m.m[r][0] = m.m[r][1] = m.m[r][2] = 0;
    }
    mdlMtx.SetMatrix(bone, m);
  }
}

// Writes the simulated pose of unfixed, unkeyframed bodies, predicted by "ahead", and blends it
// with the pose already in the model. The animation must therefore be in mdlMtx before this is
// called.
void ZarnPhysSysIns::WriteDynamicBodiesToModel(tl_float32 ahead, MdlMtx& mdlMtx, const PhysRigidToMdlMtx& map,
                                               const PhysBodyGroupTable* groupTable, const tl_float32* weights) const {
  if (map.bodyCount == 0) return;
  mdlMtx.mode = MdlMtx::kModeWorld;
  for (tl_int32 i = 0; i < map.bodyCount && i < GetBodyCount(); ++i) {
    const tl_int32 bone = map.map[i];
    const hkpRigidBody* b = clonedSystem_->m_rigidBodies[i];
    if (bone < 0 || bone >= mdlMtx.matrixCount || !b || b->getMotionType() >= hkpMotion::MOTION_KEYFRAMED) continue;
    hkTransform t;
    b->approxTransformAt((b->getWorld() ? b->getWorld()->getCurrentTime() : 0) + ahead, t);
    Mtx34 simulated;
    HkTransformToMatrix34(t, &simulated);
    // The share of the animated pose: 0 gives pure simulation, 1 the animation.
    tl_float32 w = 0;
    if (weights) {
      tl_int32 k = 0;
      // The third entry of the body's row picks the weight: with a stride of 4, body 3 reads
      // entries[14]. Without a table, or beyond its count, weights[0] applies.
      if (groupTable && groupTable->entries && i < groupTable->count)
        k = groupTable->entries[i * groupTable->stride + 2];
      w = weights[k];
    }
    if (!(w > 0)) {
      mdlMtx.SetMatrix(bone, simulated);
      continue;
    }
    Mtx34 animated;
    // Must be read before SetMatrix overwrites this bone further down.
    mdlMtx.GetMatrix(bone, &animated);
    hkQsTransform qa, qb, out;
    Mtx34ToHkQsTransform(&animated, &qa);
    Mtx34ToHkQsTransform(&simulated, &qb);
    // Translation and scale mix linearly: with w = 0.25, a simulated height of 2 and an animated
    // one of 6 give 1.5 + 1.5 = 3.
    const tl_float32 v = 1 - w;
    out.m_translation.set(qb.m_translation.x * v + qa.m_translation.x * w, qb.m_translation.y * v + qa.m_translation.y * w,
                          qb.m_translation.z * v + qa.m_translation.z * w, 0);
    out.m_scale.set(qb.m_scale.x * v + qa.m_scale.x * w, qb.m_scale.y * v + qa.m_scale.y * w,
                    qb.m_scale.z * v + qa.m_scale.z * w, 0);
    const hkVector4& a = qa.m_rotation.m_vec;
    const hkVector4& c = qb.m_rotation.m_vec;
    // q and -q are the same rotation. Flipping the sign when the dot product is negative makes the
    // blend take the shorter way round.
    const tl_float32 wa = a.x * c.x + a.y * c.y + a.z * c.z + a.w * c.w < 0 ? -w : w;
    tl_float32 q[4] = {c.x * v + a.x * wa, c.y * v + a.y * wa, c.z * v + a.z * wa, c.w * v + a.w * wa};
    // The weighted sum is shorter than unit length unless both rotations agree, and would scale
    // the matrix if it were not normalised.
    const tl_float32 len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len > 0)
      for (tl_float32& e : q) e /= len;
    out.m_rotation.m_vec.set(q[0], q[1], q[2], q[3]);
    Mtx34 blended;
    QsToMatrix34(out, &blended);
    mdlMtx.SetMatrix(bone, blended);
  }
}

}  // namespace NS_ZARN
