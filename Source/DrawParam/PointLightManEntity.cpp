/*
 * Keeps point lights in lists linked through the lights themselves and answers which of them reach
 * a given box. Commands change a light's values or its list membership; the writers at the end
 * encode the packets that the ExecuteGameCommand methods decode. A cull with a camera stores fresh
 * boxes in the lights and orders the visible ones, and a later pick reads those stored boxes, so a
 * moved light is picked by its new place after the next such cull. Light and manager point at each
 * other, and whichever is destroyed first clears the link.
 */
#include "Source/DrawParam/PointLightManEntity.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <map>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Source/Draw/ZarnCommandWriter.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(PointLightEntity, "PointLightEntity");
TL_RUNTIME_BASE_CLASS(PointLightEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(PointLightEntitySeed, "PointLightEntitySeed");
TL_RUNTIME_BASE_CLASS(PointLightEntitySeed, TLHG::HGEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(DirectPointLightEntity, "DirectPointLightEntity");
TL_RUNTIME_BASE_CLASS(DirectPointLightEntity, PointLightEntity);
TL_IMPLEMENT_RUNTIME_CLASS(DirectPointLightEntitySeed, "DirectPointLightEntitySeed");
TL_RUNTIME_BASE_CLASS(DirectPointLightEntitySeed, PointLightEntitySeed);
TL_IMPLEMENT_RUNTIME_CLASS(PointLightManEntity, "PointLightManEntity");
TL_RUNTIME_BASE_CLASS(PointLightManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(PointLightManEntitySeed, "PointLightManEntitySeed");
TL_RUNTIME_BASE_CLASS(PointLightManEntitySeed, TLHG::HGEntitySeed);

namespace {

// The largest finite float. A new light starts with an inverted box, minimum above maximum, which
// fails the overlap test in PickLights until a cull writes a real one.
constexpr tl_float32 kBig = 3.4028235e38f;

// The alignment step has to match the 16-byte alignment PutVector reserves with; otherwise the
// read would start in the padding and shift what follows.
Vec4 ReadVector(TLHG::HGCommandReader* reader) {
  reader->Align(16);
  Vec4 v;
  std::memcpy(&v, reader->ReadBytes(sizeof v), sizeof v);
  return v;
}

void PutVector(TLHG::HGCommandWriter* w, const Vec4& v) { std::memcpy(w->Reserve(sizeof v, 16), &v, sizeof v); }

// A box of reach r around p, w = 1.
void BoxAround(const Vec4& p, tl_float32 r, Vec4* boxMin, Vec4* boxMax) {
  *boxMin = {p.x - r, p.y - r, p.z - r, 1.0f};
  *boxMax = {p.x + r, p.y + r, p.z + r, 1.0f};
}

}  // namespace

// ---- light entities

PointLightEntity::PointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle)
    : HGEntity(owner, handle), boxMin{kBig, kBig, kBig, 1.0f}, boxMax{-kBig, -kBig, -kBig, 1.0f} {}

// The manager's destructor nulls this pointer, so a light that outlives its manager doesn't call
// into a destroyed object.
PointLightEntity::~PointLightEntity() {
  if (manager) manager->Remove(this);
}

// Ranges 2 and 10 give 0.125. The fixed value avoids dividing by a difference near zero; a far
// range below the near one gives a negative result.
tl_float32 PointLightEntity::ReciprocalRange(tl_float32 nearRange, tl_float32 farRange) {
  const tl_float32 d = farRange - nearRange;
  return std::fabs(d) <= 0.00001f ? 100000.0f : 1.0f / d;
}

bool PointLightEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdSetPointLightPosition:
      SetPosition(ReadVector(reader));
      return true;
    case kCmdSetPointLightBankIdNow:
      SetBankIdNow(static_cast<tl_int32>(reader->ReadU32()));
      return true;
    case kCmdSetPointLightBankId: {
      // The id goes into a local first because C++ leaves the evaluation order of call arguments
      // open, and the stream holds the id before the time.
      const tl_int32 id = static_cast<tl_int32>(reader->ReadU32());
      SetBankId(id, reader->ReadF32());
      return true;
    }
    case kCmdStepPointLight:
      Step(reader->ReadF32());
      return true;
    default:
      return false;
  }
}

DirectPointLightEntity::DirectPointLightEntity(TLHG::HGSystem* owner, tl_uint32 handle, const Vec4& positionFar,
                                               const Vec4& colourNear)
    : PointLightEntity(owner, handle), positionFar(positionFar), colourNear(colourNear) {}

bool DirectPointLightEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  // Codes other than its own fall through to the base, where the bank and step commands still read
  // their payload and count as handled although this light ignores them.
  if (code != kCmdSetDirectPointLight) return PointLightEntity::ExecuteGameCommand(code, reader);
  positionFar = ReadVector(reader);
  colourNear = ReadVector(reader);
  return true;
}

// The w of the incoming position is dropped, since that component of the stored vector is the far
// range that sizes the box.
void DirectPointLightEntity::SetPosition(const Vec4& p) { positionFar = {p.x, p.y, p.z, positionFar.w}; }

// With a near range of 2 and a far range of 10, out[0].w is 0.125 and out[1].w is 10; the near
// range itself is not passed on.
void DirectPointLightEntity::GetLightValue(Vec4 out[2]) {
  out[0] = {positionFar.x, positionFar.y, positionFar.z, ReciprocalRange(colourNear.w, positionFar.w)};
  out[1] = {colourNear.x, colourNear.y, colourNear.z, positionFar.w};
}

// A light at x = 5 with a far range of 10 spans -5 to 15 on that axis.
void DirectPointLightEntity::GetBounds(Vec4* lo, Vec4* hi) { BoxAround(positionFar, positionFar.w, lo, hi); }

TLHG::HGEntity* DirectPointLightEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<DirectPointLightEntity>(system, handle, positionFar, colourNear);
}

// ---- the manager's entity

namespace {

using LightNode = PointLightEntity;

// Overwrites both links, so the light must already be out of any other list, or its old neighbours
// would still point at it.
void Append(LightNode** head, LightNode** tail, LightNode* light) {
  light->previous = *tail;
  light->next = nullptr;
  if (*tail) {
    (*tail)->next = light;
  } else {
    *head = light;
  }
  *tail = light;
}

// The head and tail passed in must belong to the list that holds the light: a missing neighbour
// means the light is at that end, and the end pointer moves.
void Unlink(LightNode** head, LightNode** tail, LightNode* light) {
  if (light->previous) {
    light->previous->next = light->next;
  } else {
    *head = light->next;
  }
  if (light->next) {
    light->next->previous = light->previous;
  } else {
    *tail = light->previous;
  }
  light->previous = nullptr;
  light->next = nullptr;
}

// A light records its type but not whether it is visible or culled, so Remove walks the lists to
// find out.
bool Holds(const LightNode* head, const LightNode* light) {
  for (const LightNode* l = head; l; l = l->next) {
    if (l == light) return true;
  }
  return false;
}

// Moves list b to the end of list a.
void Splice(LightNode** headA, LightNode** tailA, LightNode** headB, LightNode** tailB) {
  // Without this return an empty b would overwrite a's tail with null, and the next append would
  // lose the existing lights.
  if (!*headB) return;
  if (*tailA) {
    (*tailA)->next = *headB;
    (*headB)->previous = *tailA;
  } else {
    *headA = *headB;
  }
  *tailA = *tailB;
  *headB = nullptr;
  *tailB = nullptr;
}

}  // namespace

PointLightManEntity::PointLightManEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {}

PointLightManEntity::~PointLightManEntity() {
  for (Group& g : groups_) {
    for (LightNode* list : {g.visibleHead, g.culledHead}) {
      while (list) {
        // The next link is saved before it is cleared. The lights are detached here, not
        // destroyed.
        LightNode* next = list->next;
        list->type = LightNode::kNoList;
        list->manager = nullptr;
        list->previous = nullptr;
        list->next = nullptr;
        list = next;
      }
    }
    g = Group{};
  }
}

bool PointLightManEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  switch (code) {
    case kCmdAddPointLight: {
      const tl_uint32 type = reader->ReadU32();
      AddPointLight(type, reader->ReadU32());
      return true;
    }
    case kCmdRemovePointLight:
      RemovePointLight(reader->ReadU32());
      return true;
    case kCmdCullPointLights: {
      const tl_uint32 camera = reader->ReadU32();
      CullPointLights(camera, reader->ReadU32());
      return true;
    }
    default:
      return false;
  }
}

void PointLightManEntity::AddPointLight(tl_uint32 type, tl_uint32 handle) {
  if (type >= kTypes) return;
  // The cast yields null for a missing entity as well as for a handle of another entity kind, so
  // both end at the next test.
  auto* light = dynamic_cast<LightNode*>(GetOwner()->GetEntityManager()->FindLiveEntity(handle));
  // A light has one pair of links and can be in one list at a time; adding it twice would corrupt
  // both neighbours' links.
  if (!light || light->type != LightNode::kNoList) return;
  light->type = static_cast<tl_uint8>(type);
  light->manager = this;
  Append(&groups_[type].visibleHead, &groups_[type].visibleTail, light);
}

void PointLightManEntity::RemovePointLight(tl_uint32 handle) {
  auto* light = dynamic_cast<LightNode*>(GetOwner()->GetEntityManager()->FindLiveEntity(handle));
  // Remove indexes this manager's groups by the light's type, so a light listed by another manager
  // must not reach it.
  if (light && light->manager == this) Remove(light);
}

void PointLightManEntity::Remove(LightNode* light) {
  // An unlisted light carries 255, which would index past the four groups.
  if (light->type >= kTypes) return;
  Group& g = groups_[light->type];
  if (Holds(g.visibleHead, light)) {
    Unlink(&g.visibleHead, &g.visibleTail, light);
  } else if (Holds(g.culledHead, light)) {
    Unlink(&g.culledHead, &g.culledTail, light);
  }
  light->type = LightNode::kNoList;
  light->manager = nullptr;
}

void PointLightManEntity::CullPointLights(tl_uint32 cameraHandle, tl_uint32 typeMask) {
  for (tl_uint32 t = 0; t < kTypes; ++t) {
    Group& g = groups_[t];
    // Each type is first gathered whole in its visible list, then moved over if its mask bit is
    // clear. A mask of 5 (binary 0101) leaves types 0 and 2 visible and types 1 and 3 culled.
    Splice(&g.visibleHead, &g.visibleTail, &g.culledHead, &g.culledTail);
    if (!(typeMask >> t & 1u)) Splice(&g.culledHead, &g.culledTail, &g.visibleHead, &g.visibleTail);
  }
  // Without a camera the mask alone decides; boxes stay as the last camera cull left them and
  // nothing is sorted.
  if (cameraHandle == 0) return;
  auto* camera =
      dynamic_cast<TLHG::HGCameraEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(cameraHandle));
  if (!camera) return;
  const Mtx44& world = camera->GetWorldMatrix();
  // The translation sits in row 3 of the world matrix.
  const Vec4 eye = {world.m[3][0], world.m[3][1], world.m[3][2], 0.0f};
  const Frustum& frustum = camera->GetWorldFrustum().GetPlanes();
  std::multimap<tl_float32, LightNode*> sorted;
  for (Group& g : groups_) {
    LightNode* list = g.visibleHead;
    // The list is taken off the group before the walk, because its lights are filed again one by
    // one and the sorted ones return to this same head.
    g.visibleHead = nullptr;
    g.visibleTail = nullptr;
    while (list) {
      // Read before the links are cleared, or the walk would stop at the first light.
      LightNode* next = list->next;
      list->previous = nullptr;
      list->next = nullptr;
      list->GetBounds(&list->boxMin, &list->boxMax);
      Aabb box;
      box.minimum = list->boxMin;
      box.maximum = list->boxMax;
      if (OverlapFrustumAabb(&frustum, &box) != 0) {
        const tl_float32 dx = (list->boxMin.x + list->boxMax.x) * 0.5f - eye.x;
        const tl_float32 dy = (list->boxMin.y + list->boxMax.y) * 0.5f - eye.y;
        const tl_float32 dz = (list->boxMin.z + list->boxMax.z) * 0.5f - eye.z;
        // The squared distance sorts like the distance itself and needs no square root: a centre
        // offset of (3, 0, 4) gives the key 25.
        sorted.emplace(dx * dx + dy * dy + dz * dz, list);  // equal keys go after
      } else {
        Append(&g.culledHead, &g.culledTail, list);
      }
      list = next;
    }
    for (auto& entry : sorted) Append(&g.visibleHead, &g.visibleTail, entry.second);
    // The map is shared by the four types; entries left in it would be appended to the next type's
    // list as well.
    sorted.clear();
  }
}

namespace {
// Atomic because picks and the report run on different threads; relaxed order is enough, as no
// other data depends on the count.
std::atomic<tl_uint32> g_litPicks{0};
}  // namespace

tl_uint32 PointLightManEntity::GetLitPickCount() { return g_litPicks.load(std::memory_order_relaxed); }

tl_int32 PointLightManEntity::PickLights(const Vec4& lo, const Vec4& hi, tl_uint32 typeMask,
                                         tl_uint32 out[kMaxPicked]) const {
  tl_int32 count = 0;
  // Lower types fill the result first. With three touching lights of type 0 and five of type 1,
  // the answer is those three and the first match of type 1, the nearest after a camera cull.
  for (tl_uint32 t = 0; t < kTypes && count < kMaxPicked; ++t) {
    if (!(typeMask >> t & 1u)) continue;
    for (const LightNode* l = groups_[t].visibleHead; l && count < kMaxPicked; l = l->next) {
      // Boxes that merely share a face count as overlapping, and w takes no part.
      if (l->boxMax.x >= lo.x && hi.x >= l->boxMin.x && l->boxMax.y >= lo.y && hi.y >= l->boxMin.y &&
          l->boxMax.z >= lo.z && hi.z >= l->boxMin.z) {
        out[count++] = l->GetHandle();
      }
    }
  }
  // Counts successful calls, not lights: a pick that finds four adds one.
  if (count > 0) g_litPicks.fetch_add(1, std::memory_order_relaxed);
  return count;
}

TLHG::HGEntity* PointLightManEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<PointLightManEntity>(system, handle);
}

// ---- writers

void HGCommandWriter::AddPointLight(Writer* w, tl_uint32 manager, tl_uint32 type, tl_uint32 light) {
  // The packet is addressed to the manager and names the light in its payload, type first, in the
  // order ExecuteGameCommand reads them.
  w->BeginPacket(kCmdAddPointLight, manager);
  w->PutU32(type);
  w->PutU32(light);
  w->EndPacket();
}

void HGCommandWriter::RemovePointLight(Writer* w, tl_uint32 manager, tl_uint32 light) {
  w->BeginPacket(kCmdRemovePointLight, manager);
  w->PutU32(light);
  w->EndPacket();
}

void HGCommandWriter::CullPointLights(Writer* w, tl_uint32 manager, tl_uint32 camera, tl_uint32 typeMask) {
  w->BeginPacket(kCmdCullPointLights, manager);
  w->PutU32(camera);
  w->PutU32(typeMask);
  w->EndPacket();
}

void HGCommandWriter::SetPointLightPosition(Writer* w, tl_uint32 light, const Vec4& position) {
  w->BeginPacket(kCmdSetPointLightPosition, light);
  PutVector(w, position);
  w->EndPacket();
}

void HGCommandWriter::SetPointLightBankIdNow(Writer* w, tl_uint32 light, tl_int32 id) {
  w->BeginPacket(kCmdSetPointLightBankIdNow, light);
  // The cast keeps the bits: -1 travels as 0xFFFFFFFF and is cast back to -1 on reading.
  w->PutU32(static_cast<tl_uint32>(id));
  w->EndPacket();
}

void HGCommandWriter::SetPointLightBankId(Writer* w, tl_uint32 light, tl_int32 id, tl_float32 time) {
  w->BeginPacket(kCmdSetPointLightBankId, light);
  w->PutU32(static_cast<tl_uint32>(id));
  w->PutF32(time);
  w->EndPacket();
}

void HGCommandWriter::StepPointLight(Writer* w, tl_uint32 light, tl_float32 step) {
  w->BeginPacket(kCmdStepPointLight, light);
  w->PutF32(step);
  w->EndPacket();
}

void HGCommandWriter::SetDirectPointLight(Writer* w, tl_uint32 light, const Vec4& positionFar,
                                          const Vec4& colourNear) {
  w->BeginPacket(kCmdSetDirectPointLight, light);
  // Both vectors have the same size, so swapping these two calls would go unnoticed by the reader
  // and exchange position with colour.
  PutVector(w, positionFar);
  PutVector(w, colourNear);
  w->EndPacket();
}

}  // namespace NS_ZARN
