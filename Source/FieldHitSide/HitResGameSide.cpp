/*
 * Gives map collision parts, object hits and field lookups their access to the program's files,
 * physics, effects, sounds and debug drawing. A collision part's file is requested, polled until
 * loaded, built into a physics system, placed, put into the world and at last released, while the
 * caller holds files and systems as plain void pointers. Attacks come in through the damage links
 * and go to an object or to a map part's spark, and either can write a new contact distance into
 * the hit. InstallHitResGameSide hooks in the three static instances and UninstallHitResGameSide
 * takes them out again.
 */
#include "Source/FieldHitSide/HitResGameSide.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldMapPartFileBackend.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/QVHKPlusGraphics.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {

namespace {

HitResGameSide g_gameSide;

// Kind 0 through the collision manager, kind 2 through the object manager; the other
// kinds through the links installed before.
class HitFieldInsLinks : public FieldInsLinks {
 public:
  // A missing manager answers null for its kind and the question is not passed on. Only the other
  // kinds reach the next links, and without next links they give null too.
  FieldInsBase* GetFieldIns(tl_int32 kind, tl_int32 handle) override {
    if (kind == FieldInsBase::kKindHit) {
      WorldHitManImp* hits = WorldHitManImp::GetInstance();
      return hits ? hits->GetInsByHandle(handle) : nullptr;
    }
    if (kind == FieldInsBase::kKindObject) {
      WorldObjManImp* objects = WorldObjManImp::GetInstance();
      return objects ? objects->GetObjInsByHandle(handle) : nullptr;
    }
    return next ? next->GetFieldIns(kind, handle) : nullptr;
  }
  FieldInsLinks* next = nullptr;
};
HitFieldInsLinks g_links;
// Stays true while g_links is in the lookup chain, also when other links were put on top of it
// later.
bool g_linked = false;

// The kind is checked before the cast, so callers may pass null or another kind of field instance
// and need only test the result for null.
ObjIns* AsObject(FieldInsBase* f) {
  return f && f->GetKind() == FieldInsBase::kKindObject ? static_cast<ObjIns*>(f) : nullptr;
}

// The damage manager's questions about objects, answered from their state and rows.
class ObjDmgFieldLinks : public DmgFieldLinks {
 public:
  // The object model's dummy polygons of the id (an attack an object owns sits on them);
  // none without a model.
  tl_int32 GetObjDmyPolyMatrices(FieldInsBase* object, Mtx44* out, tl_int32 id, tl_int32 maxCount) override {
    ObjIns* obj = AsObject(object);
    return obj ? GetObjLinks().GetDmyPolyMatrices(obj->GetInstances().model, id, out, maxCount) : 0;
  }
  // Anything that is not an object counts as allowed here, while the flag and hit questions below
  // answer false for it.
  bool ObjAllowsChrHit(FieldInsBase* object) override {
    ObjIns* obj = AsObject(object);
    return !obj || !obj->IsIndestructible();
  }
  bool ObjHasParamFlag8(FieldInsBase* object) override {
    ObjIns* obj = AsObject(object);
    return obj && obj->HasRowFlag(0x08);
  }
  bool ObjOnHit(FieldInsBase* object, AttackHitInfo& hit, bool attackerIsNpc) override {
    ObjIns* obj = AsObject(object);
    return obj && ObjTakeHit(*obj, hit, attackerIsNpc);
  }
  void MapPartSpark(FieldInsBase* part, AttackHitInfo& hit) override { PlayMapPartSpark(part, hit); }
  // The event system's hit records: the attacker's entity id with the part's event entity
  // id, or with the object's entity id and the attack row.
  void AddEventMapHit(FieldInsBase* part, ChrIns* attacker) override {
    const DmgEventHitSink* sink = GetDmgEventHitSink();
    // The sink and its callbacks are optional. The kind test must come before the cast to HitIns,
    // which checks nothing itself.
    if (!sink || !sink->mapHit || !attacker || !part || part->GetKind() != FieldInsBase::kKindHit) return;
    sink->mapHit(*attacker, static_cast<HitIns*>(part)->GetInfo().GetEventEntityId());
  }
  void AddEventObjectHit(ChrIns* attacker, FieldInsBase* object, AttackHitInfo& hit) override {
    const DmgEventHitSink* sink = GetDmgEventHitSink();
    ObjIns* obj = AsObject(object);
    if (!sink || !sink->objectHit || !attacker || !obj) return;
    sink->objectHit(*attacker, obj->GetEntityId(), hit.info.attackId);
  }
};
ObjDmgFieldLinks g_dmgLinks;

// Installed as a function and not as a number, so each call reads the manager's current interval;
// 0.5 stands in without a manager.
tl_float32 DamageManagerInterval() {
  const DmgManImpl* dmg = DmgManImpl::GetInstance();
  return dmg ? dmg->reactionInterval : 0.5f;
}

// Triangle edges as EzDraw lines; the convex primitives are not drawn (map collision is
// triangle meshes).
class EdgeDC : public QVHKPlus::Graphics::QVHKPlusDC {
 public:
  explicit EdgeDC(EzDraw* ez) : ez_(ez) {}
  void DrawTriangle(const hkVector4& a, const hkVector4& b, const hkVector4& c, const hkTransform& t) override {
    const Vec4 pa = At(a, t), pb = At(b, t), pc = At(c, t);
    ez_->DrawLine(pa, pb);
    ez_->DrawLine(pb, pc);
    ez_->DrawLine(pc, pa);
  }
  void DrawSphere(hkReal, const hkTransform&) override {}
  void DrawCapsule(const hkVector4&, const hkVector4&, hkReal, const hkTransform&) override {}
  void DrawCylinder(const hkVector4&, const hkVector4&, hkReal, const hkTransform&) override {}
  void DrawBox(hkReal, hkReal, hkReal, const hkTransform&) override {}

 private:
  // Sums the rotation columns weighted by the point's coordinates and adds the translation. With
  // columns (0,0,-1), (0,1,0), (1,0,0) and translation (10,0,0), the point (1,2,3) becomes
  // (13,2,-1).
  static Vec4 At(const hkVector4& p, const hkTransform& t) {
    Vec4 out;
    const hkVector4* c = t.m_col;
    out.x = c[0].x * p.x + c[1].x * p.y + c[2].x * p.z + t.m_translation.x;
    out.y = c[0].y * p.x + c[1].y * p.y + c[2].y * p.z + t.m_translation.y;
    out.z = c[0].z * p.x + c[1].z * p.y + c[2].z * p.z + t.m_translation.z;
    out.w = 1.0f;
    return out;
  }
  EzDraw* ez_;
};

// The pointer must have been made from a ZarnPhysIns pointer, as BuildSystem does. Going back
// through that same base lets the compiler adjust the address if the base does not sit at the
// start of the system.
ZarnPhysSysIns* AsSystem(void* system) { return static_cast<ZarnPhysSysIns*>(static_cast<ZarnPhysIns*>(system)); }

}  // namespace

// Copies the attack into a record, lets the object judge it and copies the answers back. Powers of
// 50, 20, 0 and 0 make a damage of 70.
bool ObjTakeHit(ObjIns& obj, AttackHitInfo& hit, bool attackerIsNpc) {
  ObjHitRecord record;
  // The object's damage: the sum of the attack's four powers.
  record.damage = hit.info.attackValues[0] + hit.info.attackValues[1] + hit.info.attackValues[2] +
                  hit.info.attackValues[3];
  record.attacker = hit.attacker;
  record.position = hit.position;
  record.contactDistance = hit.contactDistance;
  record.specialKind = hit.info.attackType;
  record.hitEffectKind = hit.info.byte78;
  record.hitEffectSelector = hit.info.byte79;
  record.hitKind = hit.info.volumeShape;
  const bool landed = obj.OnHit(record, attackerIsNpc);
  // Copied back even when OnHit returns false: an object that takes no damage still reports its
  // material, and its spark still moves the contact distance that the next contact is measured by.
  hit.materialCopies[0] = record.targetMaterial[0];
  hit.materialCopies[1] = record.targetMaterial[1];
  hit.contactDistance = record.contactDistance;
  return landed;
}

void PlayMapPartSpark(FieldInsBase* part, AttackHitInfo& hit) {
  if (!part || part->GetKind() != FieldInsBase::kKindHit) return;
  // A spark only once the attack has travelled past the spark distance since the last
  // one (or has made none yet).
  const DmgManImpl* dmg = DmgManImpl::GetInstance();
  const tl_float32 sparkDistance = dmg ? dmg->sparkDistance : 0.5f;
  // A negative distance means no spark yet. With a spark distance of 0.5, the values 0.3 and 0.5
  // return here, while 0.6 and -1 go on to the reaction.
  if (hit.contactDistance >= 0.0f && hit.contactDistance <= sparkDistance) return;
  MapHitRecord record;
  record.reactionTimer = -1.0f;
  record.a = hit.info.byte78;         // the hit-effect kind
  record.b = hit.info.byte79;         // its first further selector
  record.k = hit.info.volumeShape;    // the hit kind
  // Here the materials are input, taken from what the hit already holds; ObjTakeHit instead fills
  // them from the object.
  record.variationEffect = hit.materialCopies[0];
  record.variationSound = hit.materialCopies[1];
  record.position[0] = hit.position.x, record.position[1] = hit.position.y, record.position[2] = hit.position.z;
  // The effect faces along the contact normal: its pitch and yaw.
  const Vec4& n = hit.normal;
  // The length of the normal cancels out in both angles. A floor normal (0,1,0) gives pitch -pi/2
  // and yaw 0, a wall normal (1,0,0) gives pitch 0 and yaw pi/2.
  record.angles[0] = -std::atan2(n.y, std::sqrt(n.x * n.x + n.z * n.z));
  record.angles[1] = std::atan2(n.x, n.z);
  PlayMapHitReaction(static_cast<HitIns*>(part), &record);
  // The record went in with a timer of -1. Whatever the reaction leaves there becomes the new
  // contact distance, so a value still negative lets the next contact through the gate above.
  hit.contactDistance = record.reactionTimer;
}

// The priority also picks the capsule type: 1 makes an hkx capsule, 3 a tpf capsule, and another
// value returns null before anything is registered.
void* HitResGameSide::RequestFile(const tl_wchar* path, tl_int32 priority) {
  FileMan* files = FileMan::GetInstance();
  if (!files || !path) return nullptr;
  FileCap* capsule = nullptr;
  if (priority == 1) {
    capsule = new (ResGetHeap()) HkxFileCap();
  } else if (priority == 3) {
    capsule = new (ResGetHeap()) TpfFileCap();
  }
  if (!capsule) return nullptr;
  capsule->SetDcx(true);
  return files->RegisterFileCapAt(path, capsule, priority);
}

// Any state but complete gives false, so a caller that polls cannot tell a file still loading from
// one that will not finish.
bool HitResGameSide::IsFileLoaded(void* file) {
  return file && static_cast<FileCap*>(file)->GetState() == FileCap::kComplete;
}

void HitResGameSide::ReleaseFile(void* file) {
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(file));
}

// Tells only that the file manager has a capsule under this path, not that its load is complete.
bool HitResGameSide::IsFileHeld(const tl_wchar* path) {
  FileMan* files = FileMan::GetInstance();
  return files && path && files->FindFileCap(path) != nullptr;
}

void* HitResGameSide::BuildSystem(void* file, void* owner) {
  // The dynamic cast turns a null file or a capsule of another type, such as the tpf one, into
  // null, which ends in the same exit as a file without physics data.
  auto* capsule = dynamic_cast<HkxFileCap*>(static_cast<FileCap*>(file));
  const HkxResCap* resource = capsule && capsule->IsComplete() ? capsule->GetResource() : nullptr;
  hkpPhysicsData* data = resource ? resource->GetPhysicsData() : nullptr;
  if (!data || data->getPhysicsSystems().isEmpty()) {
    TLTrace("collision file %s holds no physics system; the part has no collision",
            capsule ? "loaded" : "(none)");
    return nullptr;
  }
  // Only the first physics system of the file is used. The owner is stored with the kind
  // kOwnerMapHit, and the result leaves as a ZarnPhysIns pointer because AsSystem expects that.
  ZarnPhysSysIns* system =
      ZarnPhysSysIns::Create(data->getPhysicsSystems()[0], ZarnPhysIns::kOwnerMapHit, owner, GetWorldFeatureHeap());
  if (!system) TLTrace("collision part: its physics system could not be made; no collision");
  return system ? static_cast<ZarnPhysIns*>(system) : nullptr;
}

// Position and rotation must each point to three floats, the rotation being Euler angles; only the
// system may be null.
void HitResGameSide::SetSystemTransform(void* system, const tl_float32* position, const tl_float32* rotation) {
  if (!system) return;
  const Point3 t = {position[0], position[1], position[2]};
  const Point3 e = {rotation[0], rotation[1], rotation[2]};
  Mtx44 m;
  Mtx44FromTranslationEuler(&m, &t, &e);
  AsSystem(system)->SetTransform(reinterpret_cast<const tl_float32*>(&m));
}

// Groups 0 to 63 are used as they are; others become 0, so -1 and 64 both select group 0.
void HitResGameSide::SetSystemGroup(void* system, tl_int32 group) {
  if (system) AsSystem(system)->SetCollisionFilterInfo(group >= 0 && group < 64 ? static_cast<tl_uint32>(group) : 0u);
}

// A null world means the physics manager's world. Enabling without either leaves the system out,
// and disabling ignores the world argument and acts only on a system that has a world.
void HitResGameSide::EnableSystem(void* system, void* world, bool enable) {
  if (!system) return;
  ZarnPhysSysIns* s = AsSystem(system);
  ZarnPhysWorld* w = static_cast<ZarnPhysWorld*>(world);
  if (!w) {
    ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
    w = physics ? physics->GetWorld() : nullptr;
  }
  if (enable) {
    if (!w) return;
    // The world has to be set first, as AddToWorld is not told which one to join.
    s->SetWorld(w);
    s->AddToWorld();
  } else if (s->GetWorld()) {
    s->RemoveFromWorld();
  }
}

// The pointer must not be used after this call; null is accepted.
void HitResGameSide::ReleaseSystem(void* system) {
  if (system) AsSystem(system)->Release();
}

// A negative id plays nothing, and null angles leave the effect unturned.
void HitResGameSide::PlayEffect(tl_int32 effectId, const tl_float32* position, const tl_float32* angles) {
  AttachFxBackend* fx = GetAttachFxBackend();
  if (!fx || effectId < 0 || !position) return;
  // Turned by the pitch about x, then the yaw about y: its z axis points along the
  // direction the angles name.
  const tl_float32 pitch = angles ? angles[0] : 0.0f, yaw = angles ? angles[1] : 0.0f;
  const tl_float32 cp = std::cos(pitch), sp = std::sin(pitch), cy = std::cos(yaw), sy = std::sin(yaw);
  // Three rows of four, with the position in the last column. The third column is the z axis
  // (sy*cp, -sp, cy*cp): pitch -pi/2 and yaw 0 give (0,1,0), the floor normal that
  // PlayMapPartSpark started from.
  const tl_float32 rows[12] = {cy, sy * sp, sy * cp, position[0], 0.0f, cp, -sp, position[1],
                               -sy, cy * sp, cy * cp, position[2]};
  fx->SpawnDetached(effectId, AttachMatrix::FromRows34(rows));
}

void HitResGameSide::PlaySound(const char* soundName, const tl_float32* position) {
  if (!soundName || !position) return;
  const Point3 at = {position[0], position[1], position[2]};
  ZarnSoundSystem::PlaySoundIdWithEmitter(TLVC::VCSoundID(soundName), at);
}

bool HitResGameSide::WriteTextFile(const char* path, const std::string& text) { return WriteWholeTextFile(path, text); }

void HitResGameSide::DrawSystem(void* system, const tl_float32* fill, const tl_float32* edge) {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!system || !ez || !fill || !edge) return;
  tl_float32 primary[4], secondary[4];
  // The edge colour goes in as the primary one and the fill as the secondary, the reverse of the
  // parameter order. Both must hold four floats.
  for (int i = 0; i < 4; ++i) primary[i] = edge[i], secondary[i] = fill[i];
  const ZarnPhysSysIns* s = AsSystem(system);
  EdgeDC dc(ez);
  ZarnPhysSysIns::DrawWithDebugColors(ez, primary, secondary, [&] { s->DrawBodies(&dc); });
}

void InstallHitResGameSide() {
  SetHitResSide(&g_gameSide);
  SetMapHitReactionIntervalSource(&DamageManagerInterval);
  // Linking a second time would make g_links its own next, and a lookup of another kind would then
  // call itself without end.
  if (!g_linked) {
    // The links in use must be read before g_links replaces them, or they would be lost from the
    // chain.
    g_links.next = &GetFieldInsLinks();
    SetFieldInsLinks(&g_links);
    g_linked = true;
  }
  SetDmgFieldLinks(&g_dmgLinks);
}

// Takes out the side, the damage links and the lookup links only where they are still the
// installed ones, so replacements set by others stay. The interval source is cleared in any case.
void UninstallHitResGameSide() {
  if (GetHitResSide() == &g_gameSide) SetHitResSide(nullptr);
  SetMapHitReactionIntervalSource(nullptr);
  if (&GetDmgFieldLinks() == &g_dmgLinks) SetDmgFieldLinks(nullptr);
  // If other links now sit on top, g_links stays in the chain with its next pointer and g_linked
  // stays true, because those links may still pass questions on to it.
  if (g_linked && &GetFieldInsLinks() == &g_links) {
    FieldInsLinks* before = g_links.next;
    SetFieldInsLinks(nullptr);  // the program's own base
    // After the reset GetFieldInsLinks returns the base. Links that were there before are put back
    // only if they were something else than that base.
    if (before != &GetFieldInsLinks()) SetFieldInsLinks(before);
    g_links.next = nullptr;
    g_linked = false;
  }
}

}  // namespace NS_ZARN
