/*
 * Answers ray, sphere and shape casts against the physics world and reads material and normal from
 * the mesh triangle that was hit. A cast turns a start and a displacement into kit input, runs it
 * with a collector, and on a hit converts the collector's fraction back into a point. Collectors
 * steer the cast through their early-out value: lowering it discards farther hits, leaving it
 * alone lets the cast look further. The lock and camera collectors use GetHitMaterial to pass
 * through see-through materials. Phantom instances are also added and removed here, either
 * directly in batches or through the pending list.
 */
#include "Source/Havok/ZarnPhysQuery.h"

#include <cmath>
#include <cstring>

#include "Platform/Physics/hkpMeshShape.h"
#include "Source/Havok/CustomParamMeshShapes.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnHavokMatrix.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Math/Matrix.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

namespace {

// Mesh data sits below a bounding-volume tree, so any body with another shape, or with none,
// yields null and the callers report no answer.
const hkpTriangleMeshBase* TreeChild(const hkpCdBody* root) {
  if (!IsMeshTreeShape(root)) return nullptr;
  return static_cast<const hkpBvTreeShape*>(root->getShape())->getShapeCollection();
}

// Matches the exact class through the object's virtual table. The shape type alone is too coarse,
// as both extended mesh classes handled here share HK_SHAPE_EXTENDED_MESH.
bool ClassIs(const hkpShape* shape, const hkClass& klass) {
  return hkVtableClassRegistry::getInstance().getClassFromVirtualInstance(shape) == &klass;
}

// The triangle's corners and vertex indices; false for a key naming no triangle.
bool ReadTriangle(const hkpTriangleMeshBase* mesh, hkpShapeKey key, hkVector4* corners, hkUint16* indices) {
  // Must come first: it rejects a key that names no triangle before the key is used to find a
  // sub-part and an index address.
  if (!mesh->getTriangle(key, corners)) return false;
  const hkpStoredSubpart& part = mesh->getSubpart(mesh->getSubpartIndex(key));
  // The striding counts bytes, hence the char pointer: triangle 10 with a striding of 6 starts at
  // byte 60. The copy reads three 16-bit indices and needs no alignment of the source.
  const char* tri = reinterpret_cast<const char*>(part.m_indexBase) +
                    static_cast<long>(mesh->getTriangleIndex(key)) * part.m_indexStriding;
  std::memcpy(indices, tri, 3 * sizeof(hkUint16));
  return true;
}

}  // namespace

hkpWorldObject* GetCollidableWorldObject(const hkpCollidable* collidable) {
  if (!collidable) return nullptr;
  // Only entities and phantoms have a world object as their owner, so the owner of any other type
  // is not handed out as one.
  if (collidable->getType() != BROAD_PHASE_ENTITY && collidable->getType() != BROAD_PHASE_PHANTOM) return nullptr;
  return collidable->getOwner();
}

ZarnPhysIns* GetCollidableInstance(const hkpCollidable* collidable) {
  const hkpWorldObject* object = GetCollidableWorldObject(collidable);
  return object ? GetPhysUserDataInstance(object) : nullptr;
}

bool IsMeshTreeShape(const hkpCdBody* body) {
  return body && body->getShape() && body->getShape()->getType() == HK_SHAPE_BV_TREE;
}

// Finds the material for a hit on a mesh under a tree shape; root must be the topmost body, while
// key comes from the leaf that was hit. The source depends on the class: the two kit storage
// meshes answer with the first entry of the sub-part's material table, the custom mesh with its
// parameter's materialNameData. Only the custom mesh can fill value, and a true result does not
// promise that it did, so the caller should set value beforehand.
bool GetHitMaterial(const hkpCdBody* root, hkpShapeKey key, tl_uint32* material, const hkVector4* point,
                    float* value) {
  const hkpTriangleMeshBase* mesh = TreeChild(root);
  if (!mesh || mesh->getNumSubparts() == 0) return false;
  const int subpart = mesh->getSubpartIndex(key);
  if (mesh->getType() == HK_SHAPE_TRIANGLE_COLLECTION) {
    if (!ClassIs(mesh, hkpStorageMeshShapeClass)) return false;
    // A sub-part without a material table has no material to answer.
    if (subpart >= mesh->getNumSubparts() || mesh->getSubpart(subpart).m_numMaterials == 0) return false;
    *material = mesh->getSubpart(subpart).m_materialBase[0].m_filterInfo;
    return true;
  }
  if (mesh->getType() != HK_SHAPE_EXTENDED_MESH) return false;
  if (ClassIs(mesh, CustomParamStorageExtendedMeshShapeClass)) {
    const CustomMeshParameter* parameter = static_cast<const CustomParamStorageExtendedMeshShape*>(mesh)->GetParameter(subpart);
    if (!parameter) return false;
    *material = parameter->materialNameData;
    hkVector4 corners[3];
    hkUint16 indices[3];
    // The value is optional: without a point, a target or a readable triangle the material is
    // still answered.
    if (point && value && ReadTriangle(mesh, key, corners, indices)) {
      hkUint8 bytes[3];
      bool all = true;
      // Stops at the first corner without vertex data. The bytes are then incomplete, and value is
      // left as the caller had it.
      for (int c = 0; c < 3 && all; ++c) {
        const hkUint8* b = parameter->GetVertexData(indices[c]);
        all = b != nullptr;
        if (b) bytes[c] = *b;
      }
      if (all) *value = InterpolateTriangleValue(corners, bytes, *point);
    }
    return true;
  }
  if (ClassIs(mesh, hkpStorageExtendedMeshShapeClass)) {
    if (subpart >= mesh->getNumSubparts() || mesh->getSubpart(subpart).m_numMaterials == 0) return false;
    *material = mesh->getSubpart(subpart).m_materialBase[0].m_filterInfo;
    return true;
  }
  return false;
}

bool GetHitTriangleNormal(const hkpCdBody* root, hkpShapeKey key, hkVector4* normal) {
  const hkpTriangleMeshBase* mesh = TreeChild(root);
  // The kit's plain storage mesh is not among the shapes that answer.
  if (!mesh || mesh->getNumSubparts() == 0 || mesh->getType() != HK_SHAPE_EXTENDED_MESH) return false;
  if (!ClassIs(mesh, CustomParamStorageExtendedMeshShapeClass) && !ClassIs(mesh, hkpStorageExtendedMeshShapeClass))
    return false;
  hkVector4 corners[3];
  hkUint16 indices[3];
  if (!ReadTriangle(mesh, key, corners, indices)) return false;
  return TriangleFaceNormal(corners, normal);
}

// The normal is the cross product of the second unit edge with the first. Corners (0,0,0),
// (1,0,0), (1,0,1) give edges (1,0,0) and (0,0,1) and the normal (0,1,0); the opposite winding
// flips it. Its length is the sine of the angle between the two edges, so it is 1 only when they
// are perpendicular.
bool TriangleFaceNormal(const hkVector4* p, hkVector4* normal) {
  hkVector4 e1(p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z);
  hkVector4 e2(p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z);
  const float l1 = std::sqrt(e1.x * e1.x + e1.y * e1.y + e1.z * e1.z);
  const float l2 = std::sqrt(e2.x * e2.x + e2.y * e2.y + e2.z * e2.z);
  // An edge of length zero would divide by zero below; normal stays unwritten.
  if (l1 == 0 || l2 == 0) return false;
  e1.set(e1.x / l1, e1.y / l1, e1.z / l1);
  e2.set(e2.x / l2, e2.y / l2, e2.z / l2);
  normal->set(e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x, 0);
  return true;
}

// Interpolates in the xz plane and ignores height. The line from corner 0 through x meets the
// opposite edge at q; the value is blended along that edge to q, then from corner 0 towards q.
// With xz corners (0,0), (2,0), (0,2), bytes 0, 255, 0 and x at (0.5,0.5): b = -4, l = -2, m = 2,
// q = (1,1), t = 0.5, atQ = 0.5, and the result is 0.25.
float InterpolateTriangleValue(const hkVector4* p, const hkUint8* bytes, const hkVector4& x) {
  const float x0 = p[0].x, z0 = p[0].z, x1 = p[1].x, z1 = p[1].z, x2 = p[2].x, z2 = p[2].z;
  const float b = (z1 - z0) * (x2 - x1) - (x1 - x0) * (z2 - z1);
  const float l = (x2 - x1) * (x.z - z0) - (z2 - z1) * (x.x - x0);
  // b is zero for a triangle with no area in xz, l when the line through x runs parallel to the
  // far edge or x is corner 0 itself. The -1 lies outside the 0 to 1 range of real results.
  if (b == 0 || l == 0) return -1;
  const float m = b / l;
  const float qx = x0 + m * (x.x - x0), qz = z0 + m * (x.z - z0);
  const float edge = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
  if (edge == 0) return -1;
  const float t = std::sqrt((qx - x1) * (qx - x1) + (qz - z1) * (qz - z1)) / edge;
  const float c0 = bytes[0] / 255.0f, c1 = bytes[1] / 255.0f, c2 = bytes[2] / 255.0f;
  const float atQ = c1 + (c2 - c1) * t;
  // l / b is the inverse of m, the share of the way from corner 0 to q at which x lies.
  const float r = c0 + (atQ - c0) * (l / b);
  // A point or corner that is not a number (or runs to infinity) is degenerate too.
  if (std::isnan(r)) return -1;
  return r < 0 ? 0 : r > 1 ? 1 : r;
}

// The integer division selects the ranges 200 to 299 and 500 to 599.
bool IsSeeThroughMaterial(tl_uint32 material) { return material / 100 == 2 || material / 100 == 5; }

void HvkSomethingRayHitCollector::addRayHit(const hkpCdBody&, const hkpShapeRayCastCollectorOutput&) {
  hit = true;
  // One hit settles the question, and a fraction of 0 leaves no room for another, so the cast can
  // stop early.
  m_earlyOutHitFraction = 0;
}

// A see-through hit returns without touching hit or the early-out fraction, so the ray goes on to
// what lies behind it. A hit whose material cannot be found counts as solid.
void HvkSomethingRayHitCollectorForLock::addRayHit(const hkpCdBody& cdBody, const hkpShapeRayCastCollectorOutput& hitInfo) {
  // GetHitMaterial needs the tree shape at the top of the chain, whereas the key belongs to the
  // leaf.
  const hkpCdBody* root = &cdBody;
  while (root->getParent()) root = root->getParent();
  tl_uint32 material = 0;
  if (GetHitMaterial(root, cdBody.getShapeKey(), &material) && IsSeeThroughMaterial(material)) return;
  HvkSomethingRayHitCollector::addRayHit(cdBody, hitInfo);
}

namespace {

const hkpCdBody* RootOf(const hkpCdBody* body) {
  while (body->getParent()) body = body->getParent();
  return body;
}

// The closest hit of a ray.
struct ClosestHit : hkpRayHitCollector {
  void addRayHit(const hkpCdBody&, const hkpShapeRayCastCollectorOutput& out) override {
    // Hits may arrive in any order, so a farther one must not replace the closest so far; one at
    // the same fraction does.
    if (hit && out.m_hitFraction > fraction) return;
    hit = true;
    fraction = out.m_hitFraction;
    normal = out.m_normal;
    m_earlyOutHitFraction = fraction;
  }
  bool hit = false;
  float fraction = 1;
  hkVector4 normal;
};

}  // namespace

// Keeps the nearest contact that is not see-through. The early-out distance shrinks only for
// accepted contacts, so a see-through surface in front does not hide a solid one behind it.
void HvkNearestCollideCdPointCollectorForCam::addCdPoint(const hkpCdPoint& event) {
  const float distance = event.getContact().getDistance();
  // Written as a negated less-than so that a distance that is not a number is rejected as well.
  if (!(distance < m_earlyOutDistance)) return;
  const hkpCdBody* other = event.m_cdBodyA;
  // The cast shape can be on either side of the contact; the material has to come from the other
  // body.
  if (other && other->getShape() == ownShape) other = event.m_cdBodyB;
  if (other) {
    tl_uint32 material = 0;
    if (GetHitMaterial(RootOf(other), other->getShapeKey(), &material) && IsSeeThroughMaterial(material)) return;
  }
  hit = true;
  nearestPoint = event.getContact();
  m_earlyOutDistance = distance;
}

void HvkNearestCollideCdPointCollectorForCam::reset() {
  hkpCdPointCollector::reset();
  // The w of the separating normal holds the contact's distance, so the contact reads as far away
  // until a hit is stored.
  nearestPoint.m_separatingNormal.w = kFar;
  hit = false;
}

// Judges only the closest hit: if that one is too high or too steep the cast fails, even with good
// ground behind it. Both outputs are written only on success.
bool ZarnFootIkRaycastInterface::castRay(const hkVector4& from, const hkVector4& to, hkReal& hitFractionOut,
                                         hkVector4& normalWorldSpaceOut) {
  ZarnHavokManImp* manager = ZarnHavokManImp::GetInstance();
  if (!manager || !manager->GetWorld()) return false;
  const hkVector4 start(from.x, from.y, from.z, 1);
  // RayCastClosest expects a displacement, not an end point. The fraction it returns therefore
  // runs from 0 at from to 1 at to.
  const hkVector4 direction(to.x - from.x, to.y - from.y, to.z - from.z, 0);
  hkVector4 point, normal;
  float fraction = 0;
  if (!manager->GetWorld()->RayCastClosest(start, direction, collisionFilterInfo, &point, &normal, &fraction))
    return false;
  // Walls and other near-vertical surfaces do not carry a foot.
  if (point.y > hitHeightLimit || !(std::fabs(normal.y) > 0.005f)) return false;
  hitFractionOut = fraction;
  normalWorldSpaceOut = normal;
  return true;
}

// Casts against what the phantom overlaps, not the whole world, so the phantom must be in a world
// and its box must cover the ray.
bool ZarnPenetrationRagdollRaycast::castRay(const hkpAabbPhantom* phantom, const hkVector4& from, const hkVector4& to,
                                            hkVector4& hitPointOut, hkVector4& hitNormalOut) {
  if (!phantom || !phantom->getWorld()) return false;
  hkpWorldRayCastInput input;
  input.m_from = from;
  input.m_to = to;
  input.m_filterInfo = 46;
  ClosestHit collector;
  phantom->castRay(input, collector);
  if (!collector.hit) return false;
  const float f = collector.fraction;
  // Blends the two ends by the fraction: from x = 0 to x = 8 with f = 0.25 the hit is at x = 2.
  hitPointOut.set(to.x * f + from.x * (1 - f), to.y * f + from.y * (1 - f), to.z * f + from.z * (1 - f),
                  to.w * f + from.w * (1 - f));
  hitNormalOut = collector.normal;
  return true;
}

// ---- the world's queries

namespace {

// The cast shape's placement: the engine's translation matrix at `from`, no rotation.
hkTransform At(const hkVector4& from) {
  const Vec4 t = {from.x, from.y, from.z, from.w};
  Mtx34 placement;
  Mtx34TranslationFromVec(&placement, &t);
  return Matrix34ToKitTransform(placement);
}

// The kit wants an absolute end position, so direction is the full displacement of the sweep: its
// length sets how far the shape travels, and it must not be normalised first.
hkpLinearCastInput CastInput(const hkVector4& from, const hkVector4& direction) {
  hkpLinearCastInput input;
  input.m_to = hkVector4(from.x + direction.x, from.y + direction.y, from.z + direction.z, from.w + direction.w);
  return input;
}

// For a sweep this is where the shape's origin stands at the hit, not the spot where the surfaces
// touch. From x = 0 with a displacement of 10 and f = 0.3 it gives x = 3.
void PointAt(const hkVector4& from, const hkVector4& direction, float f, hkVector4* point) {
  if (point)
    point->set(from.x + direction.x * f, from.y + direction.y * f, from.z + direction.z * f, from.w + direction.w * f);
}

hkpWorldRayCastInput RayInput(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo) {
  hkpWorldRayCastInput input;
  input.m_from = from;
  input.m_to = hkVector4(from.x + direction.x, from.y + direction.y, from.z + direction.z, from.w + direction.w);
  input.m_filterInfo = filterInfo;
  return input;
}

}  // namespace

bool ZarnPhysWorld::RayCastAnyHit(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo) const {
  if (!world_) return false;
  HvkSomethingRayHitCollector collector;
  world_->castRay(RayInput(from, direction, filterInfo), collector);
  return collector.hit;
}

bool ZarnPhysWorld::RayCastAnyHitForLock(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo) const {
  if (!world_) return false;
  HvkSomethingRayHitCollectorForLock collector;
  world_->castRay(RayInput(from, direction, filterInfo), collector);
  return collector.hit;
}

bool ZarnPhysWorld::RayCastClosest(const hkVector4& from, const hkVector4& direction, tl_uint32 filterInfo,
                                   hkVector4* point, hkVector4* normal, float* fraction) const {
  if (!world_) return false;
  hkpWorldRayCastOutput output;
  output.m_hitFraction = 1.0f;
  world_->castRay(RayInput(from, direction, filterInfo), output);
  // The optional outputs are written only after this check, so on a miss they keep the caller's
  // values.
  if (!output.hasHit()) return false;
  const float f = output.m_hitFraction;
  if (fraction) *fraction = f;
  if (point)
    point->set(from.x + direction.x * f, from.y + direction.y * f, from.z + direction.z * f, from.w + direction.w * f);
  if (normal) normal->set(output.m_normal.x, output.m_normal.y, output.m_normal.z, 0);
  return true;
}

// The collector is not reset here, so hits left in it from an earlier query would make the result
// true; pass it in empty.
bool ZarnPhysWorld::SphereCdPointQuery(hkpAllCdPointCollector& collector, const hkVector4& from,
                                       const hkVector4& direction, float radius, tl_uint32 filterInfo) const {
  if (!world_) return false;
  hkpSphereShape* sphere = LeaseSphere(radius);
  // The collector is passed a second time for the start position, so that bodies already
  // overlapping the sphere are gathered too.
  world_->linearCast(sphere, At(from), filterInfo, CastInput(from, direction), collector, &collector);
  ReturnSphere(sphere);
  return collector.hasHit();
}

// Takes the key of the leaf or, if it has none, that of its parent. When neither has one the
// answer is 0, which a caller cannot tell from a real key of 0.
hkpShapeKey SweepHitKey(const hkpCdBody& leaf) {
  hkpShapeKey key = leaf.getShapeKey();
  if (key == HK_INVALID_SHAPE_KEY && leaf.getParent()) key = leaf.getParent()->getShapeKey();
  return key == HK_INVALID_SHAPE_KEY ? 0 : key;
}

namespace {

// The nearest sweep hit: its contact, root collidable and the key of the hit.
struct ClosestSweepHit : hkpCdPointCollector {
  void addCdPoint(const hkpCdPoint& event) override {
    const float d = event.m_contact.getDistance();
    // The first hit is accepted at any distance because root is still null; later ones must be
    // strictly nearer.
    if (root && d >= contact.getDistance()) return;
    // The swept shape is side A of the event, so the body it ran into is side B.
    const hkpCdBody* leaf = event.m_cdBodyB;
    if (!leaf) return;
    contact = event.m_contact;
    root = leaf->getRootCollidable();
    key = SweepHitKey(*leaf);
    m_earlyOutDistance = d;
  }
  const hkpCollidable* root = nullptr;
  hkpShapeKey key = 0;
  hkpContactPoint contact;
};

}  // namespace

// Puts the phantoms into the kit world at once, without the pending list and without changing the
// wanted bit in their records.
void ZarnPhysWorld::AddPhantomInstances(ZarnPhysPhantomIns* const* instances, int count) {
  if (!world_) return;
  hkArray<hkpPhantom*> phantoms;
  for (int i = 0; i < count; ++i) {
    ZarnPhysPhantomIns* ins = instances[i];
    if (!ins || !ins->GetKitPhantom() || ins->GetWorld()) continue;
    // Assigned inside the loop, so an instance listed twice is skipped the second time and its
    // phantom enters the batch once.
    ins->SetWorld(this);
    if (!ins->GetKitPhantom()->getWorld()) phantoms.pushBack(ins->GetKitPhantom());
  }
  if (!phantoms.isEmpty()) world_->addPhantomBatch(phantoms.begin(), phantoms.getSize());
}

void ZarnPhysWorld::RemovePhantomInstances(ZarnPhysPhantomIns* const* instances, int count) {
  if (!world_) return;
  hkArray<hkpPhantom*> phantoms;
  for (int i = 0; i < count; ++i) {
    ZarnPhysPhantomIns* ins = instances[i];
    if (!ins || !ins->GetKitPhantom() || !ins->GetWorld()) continue;
    ins->SetWorld(nullptr);
    // A phantom the kit world does not hold is not handed to its removal.
    if (ins->GetKitPhantom()->getWorld() == world_) phantoms.pushBack(ins->GetKitPhantom());
  }
  if (!phantoms.isEmpty()) world_->removePhantomBatch(phantoms.begin(), phantoms.getSize());
}

// The instance loses its world even when the kit world does not hold its phantom.
void ZarnPhysWorld::RemovePhantomInstance(ZarnPhysPhantomIns* instance) {
  if (!world_ || !instance || !instance->GetWorld() || !instance->GetKitPhantom()) return;
  hkpPhantom* phantom = instance->GetKitPhantom();
  if (phantom->getWorld() == world_) world_->removePhantomBatch(&phantom, 1);
  instance->SetWorld(nullptr);
}

void ZarnPhysWorld::AddInstance(ZarnPhysShapePhantomIns* instance) {
  if (!instance) return;
  // The world has to be assigned first, since RequestWorldUpdate queues nothing for an instance
  // without one. The phantom enters at the next pre-update.
  instance->SetWorld(this);
  instance->AddToWorld();
}

void ZarnPhysWorld::RemoveInstance(ZarnPhysShapePhantomIns* instance) {
  if (!instance) return;
  // Assigned here as well so that the removal can be queued; the instance still points to this
  // world afterwards.
  instance->SetWorld(this);
  instance->RemoveFromWorld();
}

void ZarnPhysWorld::SetCollisionFilter(hkpCollisionFilter* filter) {
  // A null filter is ignored rather than installed; ClearCollisionFilter is the way to remove one.
  if (!world_ || !filter) return;
  world_->setCollisionFilter(filter, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                             HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
}

void ZarnPhysWorld::ClearCollisionFilter() {
  if (!world_) return;
  world_->setCollisionFilter(nullptr, true, HK_UPDATE_FILTER_ON_WORLD_FULL_CHECK,
                             HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
}

// Sweeps a sphere and returns the root collidable of the nearest hit, or null. With both box
// corners and a phantom it casts only against the phantom's overlaps; otherwise it casts through
// the world, limited to the box if there is one. A single corner counts as no box, and a phantom
// without a box is not used. The phantom's box stays where this call moved it.
const hkpCollidable* ZarnPhysWorld::SphereCastClosest(const hkVector4& from, const hkVector4& direction, float radius,
                                                      tl_uint32 filterInfo, const hkVector4* boxMin,
                                                      const hkVector4* boxMax, ZarnPhysAabbPhantomIns* phantom,
                                                      hkpShapeKey* key, float* fraction, hkVector4* point,
                                                      hkVector4* normal) const {
  if (!world_) return nullptr;
  hkpSphereShape* sphere = LeaseSphere(radius);
  ClosestSweepHit collector;
  const hkpLinearCastInput input = CastInput(from, direction);
  const bool haveBox = boxMin && boxMax;
  hkAabb box;
  if (haveBox) box = hkAabb{*boxMin, *boxMax};
  if (haveBox && phantom && phantom->GetKitPhantom()) {
    // The box must be moved before the cast, because the cast looks only at what the phantom
    // overlaps at that moment.
    SetAabb(box, phantom);
    static_cast<const hkpAabbPhantom*>(phantom->GetKitPhantom())
        ->linearCast(sphere, At(from), filterInfo, input, collector);
  } else {
    world_->linearCast(sphere, At(from), filterInfo, input, collector, nullptr, haveBox ? &box : nullptr);
  }
  // The leased sphere goes back before any return that depends on the result; the collector keeps
  // its own copy of the contact.
  ReturnSphere(sphere);
  if (!collector.root) return nullptr;
  // For a linear cast the contact's distance is the fraction of the displacement covered, which is
  // why it can scale direction.
  const float f = collector.contact.getDistance();
  if (key) *key = collector.key;
  if (fraction) *fraction = f;
  PointAt(from, direction, f, point);
  if (normal)
    normal->set(collector.contact.m_separatingNormal.x, collector.contact.m_separatingNormal.y,
                collector.contact.m_separatingNormal.z, 0);
  return collector.root;
}

bool ZarnPhysWorld::SphereCastSimple(const hkVector4& from, const hkVector4& direction, float radius,
                                     tl_uint32 filterInfo, hkVector4* point) const {
  if (!world_) return false;
  hkpSphereShape* sphere = LeaseSphere(radius);
  hkpSimpleClosestContactCollector collector;
  world_->linearCast(sphere, At(from), filterInfo, CastInput(from, direction), collector);
  ReturnSphere(sphere);
  if (!collector.hasHit()) return false;
  PointAt(from, direction, collector.m_hitPoint.getDistance(), point);
  return true;
}

bool ZarnPhysWorld::SphereCastForCamera(const hkVector4& from, const hkVector4& direction, float radius,
                                        tl_uint32 filterInfo, float* fraction, hkVector4* point) const {
  if (!world_) return false;
  hkpSphereShape* sphere = LeaseSphere(radius);
  // The collector is given the leased sphere so that it can tell the sphere's own side of a
  // contact from the other.
  HvkNearestCollideCdPointCollectorForCam collector(sphere);
  collector.reset();
  world_->linearCast(sphere, At(from), filterInfo, CastInput(from, direction), collector);
  ReturnSphere(sphere);
  // Also false when the sweep met nothing but see-through surfaces.
  if (!collector.hit) return false;
  const float f = collector.nearestPoint.getDistance();
  if (fraction) *fraction = f;
  PointAt(from, direction, f, point);
  return true;
}

bool ZarnPhysWorld::ShapeCastSimple(const hkpShape* shape, const hkVector4& from, const hkVector4& direction,
                                    tl_uint32 filterInfo, bool countStart, hkVector4* point, float* fraction) const {
  if (!world_ || !shape) return false;
  hkpSimpleClosestContactCollector collector;
  // With countStart a shape that already overlaps something where it begins counts as a hit;
  // without it no start contacts are collected.
  world_->linearCast(shape, At(from), filterInfo, CastInput(from, direction), collector,
                     countStart ? &collector : nullptr);
  if (!collector.hasHit()) return false;
  const float f = collector.m_hitPoint.getDistance();
  if (fraction) *fraction = f;
  PointAt(from, direction, f, point);
  return true;
}

// Tests a resting placement with no sweep. Any point the kit reports counts as touching, and its
// distance is not examined.
bool ZarnPhysWorld::ShapeTouchesWorld(const hkpShape* shape, const hkTransform& transform) const {
  if (!world_ || !shape) return false;
  hkpSimpleClosestContactCollector collector;
  world_->getClosestPoints(shape, transform, 52, collector);
  return collector.hasHit();
}

}  // namespace NS_ZARN
