// The map objects' instances while a field runs, built from the object binder a resource
// loaded: the variant's model (an ObjModel on the game's graphics system), its physics
// system (a ZarnPhysSysIns of the variant's collision entry in the physics manager's
// world, with the map from its bodies to the model's bones) and its animation control
// (an AnimCtrl of one slot over the variant's animation package, with the map from its
// skeleton to the model's bones). The object sees three opaque pointers: the model, a
// physics record and an animation record.
#include <cmath>
#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/TaeEvent.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Gfx/HgManImp.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/EzDraw.h"
#include "Math/Matrix.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Model/MdlbndResCap.h"

namespace NS_ZARN {

namespace {

// The physics record: the system, its bodies' bones in the model (when there is one) and
// the model the bodies follow.
struct ObjPhysRecord {
  // Owned by the record: ReleaseInstances releases it before the record is deleted.
  ZarnPhysSysIns* system = nullptr;
  // Owned. Null when the variant has no model, and the methods that carry a pose between bodies
  // and model then do nothing.
  PhysRigidToMdlMtx* bodyMap = nullptr;
  // Borrowed from the instance set, which deletes the model after this record.
  ObjModel* model = nullptr;
};

// The animation record: the control, its skeleton's bones in the model and the model.
struct ObjAnimRecord {
  // Owned, and destroyed after the bone map that was made from it.
  AnimCtrl* control = nullptr;
  // Owned. It may be null; WritePoseToModel then applies the pose with a null map.
  AniSklToMdlMtx* boneMap = nullptr;
  ObjModel* model = nullptr;
  // AdvanceAnim is given no slot and measures its time by this one.
  AnimPlayHandle slot = kInvalidAnimPlayHandle;  // the last one played
};

// These casts check nothing: each pointer must be the one that BuildInstances stored in the
// matching member of the instance set, because a model, a physics record and an animation record
// all look alike as void pointers.
ObjModel* AsModel(void* model) { return static_cast<ObjModel*>(model); }
ObjPhysRecord* AsPhys(void* physics) { return static_cast<ObjPhysRecord*>(physics); }
// A null record gives a null system, so one test of the result covers both cases.
ZarnPhysSysIns* System(void* physics) { return physics ? AsPhys(physics)->system : nullptr; }
AnimCtrl* Control(void* anim) { return anim ? static_cast<ObjAnimRecord*>(anim)->control : nullptr; }

AnimPlayHandle Handle(tl_int32 slot) { return static_cast<AnimPlayHandle>(slot); }

// Row-vector 4x4 (axes in rows, translation in row 3) from a column 3x4.
void ToMtx44(const Mtx34& t, Mtx44* out) {
  // Clearing first leaves the fourth column of the three axis rows at zero. The rotation is
  // transposed and the translation moves from column 3 to row 3: a shift of 5 along x goes from
  // t.m[0][3] to m[3][0].
  std::memset(out, 0, sizeof *out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out->m[c][r] = t.m[r][c];
    out->m[3][r] = t.m[r][3];
  }
  out->m[3][3] = 1.0f;
}

const ObjbndResCap* BinderContent(void* binder) {
  // A void pointer cannot be cast dynamically, so it is first taken as a FileCap, which it must
  // really be. The dynamic cast then refuses other kinds of file, and null stays null.
  const ObjbndFileCap* capsule = dynamic_cast<const ObjbndFileCap*>(static_cast<FileCap*>(binder));
  return capsule ? capsule->GetResource() : nullptr;
}

// The model's bone set in world space.
bool WorldBones(ObjModel& model, MdlMtx* out) {
  const FlverModel* data = model.GetModel();
  if (!data) return false;
  Mtx34 world;
  model.CopyWorldMatrix(&world);
  const MdlMtx* set = model.GetMdlMtx();
  // A set already in world space is copied as it is, since applying the object's matrix again
  // would move it twice. A model-space set needs only that matrix. In the remaining mode the
  // model's bone table is needed as well to compose the matrices.
  if (set->mode == MdlMtx::kModeWorld) {
    out->CopyFrom(*set);
  } else if (set->mode == MdlMtx::kModeModel) {
    MdlMtx::TransformAllToWorld(out, world, *set);
  } else {
    MdlMtx::ComposeToWorld(out, world, *set, data->bones);
  }
  return true;
}

// The filter word of a dynamic body: the word's group on the layer.
tl_uint32 DynamicInfo(tl_int32 word, tl_int32 layer) {
  // Bits 6 and 7 come from the word and the low six bits from the layer: word 0xC5 with layer 10
  // gives 0xCA. Higher bits of the word are dropped.
  return (static_cast<tl_uint32>(word) & 0xC0u) | (static_cast<tl_uint32>(layer) & 0x3Fu);
}

class ObjFieldAttachLinks : public ObjAttachLinks {
 public:
  tl_int32 CollectDmyPolys(void* model, tl_int32 refId, AttachMatrix* out, tl_int32 max) override {
    if (!model || !out || max <= 0) return 0;
    Mtx34 found[32];
    // The matrices pass through a local array of 32 before conversion, so one call fills at most
    // 32 entries even when max is larger.
    const tl_int32 capacity = max < 32 ? max : 32;
    const tl_int32 n = AsModel(model)->GetDmyPolyMatrices34(found, static_cast<tl_int16>(refId), capacity);
    for (tl_int32 i = 0; i < n && i < capacity; ++i) out[i] = AttachMatrix::FromRows34(&found[i].m[0][0]);
    return n;
  }
  AttachMatrix GetModelWorld(void* model) override {
    if (!model) return AttachMatrix();
    Mtx34 world;
    AsModel(model)->CopyWorldMatrix(&world);
    return AttachMatrix::FromRows34(&world.m[0][0]);
  }
  AttachMatrix GetPosRot(const ObjIns& obj) override { return AttachMatrix::FromRows34(&obj.GetPosRot().m[0][0]); }
  // The glow is the model's draw mode (the low 7 bits of its draw-state byte) and its
  // shader parameter pair, each flagged changed only when it differs.
  void SetGlow(void* model, tl_int32 drawMode, tl_int32 paramKind, tl_float32 paramValue) override {
    if (!model) return;
    AsModel(model)->SetDrawParam7(static_cast<tl_uint8>(drawMode & 0x7F));
    AsModel(model)->SetShaderParamPair(static_cast<tl_uint8>(paramKind), paramValue);
  }
  // The burn-state bits are bits 3-5 of the object's state byte A (its variant): a fire
  // ends when the object takes another variant (it breaks).
  tl_int32 GetBurnState(const ObjIns& obj) override { return obj.GetVariant(); }
  // The burn spread of the character manager's debug settings, which the characters' own
  // burn slots read too.
  void GetBurnSettings(tl_float32& beginDist, tl_float32& endDist, tl_float32& endTime) override {
    const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
    beginDist = dbg.BurnTestBeginDis, endDist = dbg.BurnTestEndDist, endTime = dbg.BurnTestEndTime;
  }
  bool GetRigidBodyPosRot(const ObjIns& obj, tl_int32 index, tl_float32 dt, AttachMatrix& out) override {
    ZarnPhysSysIns* system = System(obj.GetInstances().physics);
    Mtx34 body;
    // An object without a physics system, or without this body, answers false and leaves out
    // untouched.
    if (!system || !system->GetBodyTransformAt(index, dt, &body)) return false;
    out = AttachMatrix::FromRows34(&body.m[0][0]);
    return true;
  }
};

}  // namespace

// The system still belongs to the object's physics record, so the pointer must not be kept beyond
// ReleaseInstances. Null when the object has no physics.
ZarnPhysSysIns* GetObjPhysicsSystem(const ObjIns& obj) { return System(obj.GetInstances().physics); }

ObjAttachLinks& GetObjFieldAttachLinks() {
  static ObjFieldAttachLinks links;
  return links;
}

// ---- building and releasing

namespace {

// The object's model joins the scene of its block, as the block's map pieces do, so that
// the block's scene passes draw it; its release takes it out with its draw entity.
void AttachToBlockScene(const ObjIns& obj, const ObjModel& model) {
  WorldMapManImp* maps = WorldMapManImp::GetInstance();
  const WorldBlockMap* block = maps ? maps->GetBlockPart(obj.GetBlockIndex()) : nullptr;
  const WorldBlockInfo* info = block ? block->GetBlockInfo() : nullptr;
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  TLHG::HGCommandWriter* writer = system ? system->GetWriter() : nullptr;
  // The scene, the model's draw entity and the command writer must all exist; if one is missing,
  // nothing is pushed and the model stays out of the block's scene.
  if (!info || !info->GetSceneEntity() || !model.GetDrawEntity() || !writer) return;
  TLHG::HGCommandWriter::PushCmd56(writer, info->GetSceneEntity(), model.GetDrawEntity());
}

}  // namespace

// Builds the model first, because the physics and animation records both point to it. Each part is
// optional and leaves its pointer null when the binder has nothing for the variant. Physics can
// exist without a model, but animation cannot. The set returned owns what was made and must go
// back through ReleaseInstances.
ObjInstanceSet ObjFieldLinks::BuildInstances(ObjIns& obj, void* binder, tl_int32 variant) {
  ObjInstanceSet set;
  const ObjbndResCap* content = BinderContent(binder);
  if (!content) return set;
  ObjModel* model = nullptr;
  if (const FlverResCap* flver = content->GetModel(variant)) {
    if (const FlverModel* data = flver->GetModel()) {
      // The part's draw-parameter record: its draw flags and draw-parameter ids.
      ZarnDrawFlags flags = {{0, 0, 0, 0}};
      tl_int32 ids[3];
      // The draw flags are wanted by the model's constructor, so the record is read before the
      // model is made.
      ReadObjDrawRecord(obj, flags.bytes, ids);
      model = new ObjModel(flags, data);
      // An object with a negative area index is given area 11.
      model->SetArea(obj.GetAreaIndex() < 0 ? 11 : obj.GetAreaIndex());
      // The model takes these indices as bytes: a negative id becomes 255, so a real id has to lie
      // between 0 and 254 to stay distinct from it.
      auto index = [](tl_int32 id) { return static_cast<tl_uint8>(id < 0 ? 255 : id); };
      model->SetDrawParamIndices(index(ids[0]), index(ids[1]), index(ids[2]));
      model->SetDrawGroupMask(obj.GetDrawGroups());
      set.model = model;
      AttachToBlockScene(obj, *model);
    }
  }
  // The cast gives null both for a variant without a collision entry and for an entry of another
  // type, so the next test covers the two cases.
  const HkxResCap* hkx = dynamic_cast<const HkxResCap*>(content->GetCollision(variant));
  if (hkx && hkx->GetPhysicsData()) {
    ZarnPhysSysIns* system =
        ZarnPhysSysIns::CreateFromHkx(hkx, &obj, ZarnPhysIns::kOwnerMapObject, GetWorldFeatureHeap());
    if (system) {
      ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
      // Without a physics manager the system gets a null world; AddToWorld and RemoveFromWorld
      // look for this and then do nothing.
      system->SetWorld(physics ? physics->GetWorld() : nullptr);
      auto* record = new ObjPhysRecord;
      record->system = system;
      record->model = model;
      // The map ties bodies to bones, so it can be made only when there is a model.
      if (model && model->GetModel()) record->bodyMap = new PhysRigidToMdlMtx(hkx, model->GetModel()->bones);
      set.physics = record;
    } else {
      // The failure is only traced: the object keeps its model and can still get its animation.
      TLTrace("object %d: its physics system could not be made", obj.GetHandle());
    }
  }
  AnibndResCap* package = content->GetAnimationPackage(variant);
  if (model && package) {
    if (AnimCtrl* control = AnimCtrl::Create(package, GetWorldFeatureHeap(), 1, 1, false)) {
      auto* record = new ObjAnimRecord;
      record->control = control;
      record->model = model;
      // The model's data is known to exist here, since a model is made only from data that was
      // found. The map itself may come back null, which its users allow for.
      record->boneMap = AniSklToMdlMtx::Create(control, &model->GetModel()->bones, GetWorldFeatureHeap());
      set.anim = record;
    }
  }
  return set;
}

void ObjFieldLinks::ReleaseInstances(ObjIns& obj, ObjInstanceSet& set) {
  (void)obj;
  // The animation and physics records go before the model because both hold pointers to it.
  if (auto* anim = static_cast<ObjAnimRecord*>(set.anim)) {
    if (anim->boneMap) AniSklToMdlMtx::Destroy(anim->boneMap);
    if (anim->control) AnimCtrl::Destroy(anim->control);
    delete anim;
  }
  if (ObjPhysRecord* phys = AsPhys(set.physics)) {
    // The system is given up through its own Release and not with delete, unlike the record and
    // the body map.
    if (phys->system) phys->system->Release();
    delete phys->bodyMap;
    delete phys;
  }
  delete AsModel(set.model);
  // Emptying the set clears the dangling pointers and makes a second release do nothing.
  set = ObjInstanceSet();
}

// ---- the model

bool ObjFieldLinks::GetDmyPolyMatrix(void* model, tl_int32 id, Mtx44* out) {
  // With room for one matrix, a count of 1 means that the id was found.
  return model && out && AsModel(model)->GetDmyPolyMatrices44(out, static_cast<tl_int16>(id), 1) == 1;
}

tl_int32 ObjFieldLinks::GetDmyPolyMatrices(void* model, tl_int32 id, Mtx44* out, tl_int32 capacity) {
  // Ids beyond 16 bits are refused, because the cast below would turn them into other ids: 65537
  // would become 1.
  if (!model || !out || capacity <= 0 || id < -32768 || id > 32767) return 0;
  return AsModel(model)->GetDmyPolyMatrices44(out, static_cast<tl_int16>(id), capacity);
}

tl_int32 ObjFieldLinks::CollectDmyPolyPositions(void* model, tl_int32 first, tl_int32 last, Vec4* out,
                                                tl_int32 capacity) {
  // A range that lies wholly outside the 16-bit ids finds nothing. One that overlaps them is
  // clamped below: -40000 to 10 becomes -32768 to 10.
  if (!model || first > last || last < -32768 || first > 32767) return 0;
  TLUT::TLVector<Mtx44> found;
  AsModel(model)->CollectDmyPolyMatrices(&found, static_cast<tl_int16>(std::max(first, -32768)),
                                         static_cast<tl_int16>(std::min(last, 32767)));
  const tl_int32 count = static_cast<tl_int32>(found.size());
  // The loop stops at the capacity, but the count returned is the full number found. A caller can
  // pass a null out to learn the size, and must not read more entries than its capacity.
  for (tl_int32 i = 0; out && i < count && i < capacity; ++i) {
    const Mtx44& m = found[i];
    // These matrices hold their translation in row 3.
    out[i] = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  }
  return count;
}

void ObjFieldLinks::SetModelTransform(void* model, const Mtx34& transform) {
  if (model) AsModel(model)->SetWorldMatrix(transform);
}

void ObjFieldLinks::SetModelOpacity(void* model, tl_float32 opacity) {
  if (model) AsModel(model)->SetAlpha(opacity);
}

void ObjFieldLinks::SetModelVisibleBits(void* model, tl_uint8 bits) {
  if (model) AsModel(model)->SetVisibleBits(bits);
}

void ObjFieldLinks::StepModel(void* model, tl_float32 dt) {
  if (model) AsModel(model)->Update(dt);
}

bool ObjFieldLinks::GetModelBounds(void* model, Vec4* centre, Vec4* half) {
  if (!model) return false;
  ObjModel& m = *AsModel(model);
  MdlMtx bones;
  if (!WorldBones(m, &bones)) return false;
  // The box starts inside out, so that the first point added sets both corners.
  Vec4 lo = {3.0e38f, 3.0e38f, 3.0e38f, 1.0f}, hi = {-3.0e38f, -3.0e38f, -3.0e38f, 1.0f};
  m.GetModel()->AccumulateBounds(&lo, &hi, bones);
  // If nothing was added, the corners are still inside out and there are no bounds. Testing for
  // the good case and negating it also refuses corners that are not numbers.
  if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return false;
  // The centre is a point, with 1 as its fourth component; the half size is an extent, with 0.
  // Corners at x = 1 and x = 5 give a centre of 3 and a half size of 2.
  if (centre) *centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f, 1.0f};
  if (half) *half = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, (hi.z - lo.z) * 0.5f, 0.0f};
  return true;
}

void ObjFieldLinks::DebugDraw(ObjIns& obj, tl_uint8 bits) {
  EzDraw* ez = GetWorldDebugEzDraw();
  const ObjInstanceSet& set = obj.GetInstances();
  if (!ez) return;
  // Bit 0 draws axes at the model's dummy points, bit 1 or bit 3 its bounding box, and bit 2 the
  // physics bodies. The bits are independent, so several can be drawn at once.
  if ((bits & 0x01) && set.model) {
    TLUT::TLVector<Mtx34> dummies(TLGetDefaultHeap());
    AsModel(set.model)->CollectDmyPolyMatrices34InRange(&dummies, -32768, 32767);
    const tl_float32 yellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    ez->GetState()->SetColors(yellow, yellow);
    for (const Mtx34& m : dummies) ez->DrawAxes(m);
  }
  Vec4 centre, half;
  // GetModelBounds answers false for a null model, so the model needs no test of its own here.
  if ((bits & 0x0A) && GetModelBounds(set.model, &centre, &half)) {
    Mtx34 box;
    // The scale is the full edge length, twice the half size. It is set first, and the centre is
    // then written into the translation column.
    Mtx34Scale(&box, half.x * 2.0f, half.y * 2.0f, half.z * 2.0f);
    box.m[0][3] = centre.x, box.m[1][3] = centre.y, box.m[2][3] = centre.z;
    const tl_float32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ez->GetState()->SetColors(white, white);
    ez->DrawBox(box);
  }
  ZarnPhysSysIns* system = System(set.physics);
  if ((bits & 0x04) && system && GetHitResSide()) {
    const tl_float32 fill[4] = {0.2f, 0.6f, 1.0f, 0.3f}, edge[4] = {0.2f, 0.6f, 1.0f, 1.0f};
    GetHitResSide()->DrawSystem(static_cast<ZarnPhysIns*>(system), fill, edge);
  }
}

// ---- the physics system

tl_int32 ObjFieldLinks::GetBodyCount(void* physics) {
  ZarnPhysSysIns* s = System(physics);
  return s ? s->GetBodyCount() : 0;
}

bool ObjFieldLinks::HasNonFixedBodies(void* physics) {
  ZarnPhysSysIns* s = System(physics);
  return s && s->HasNonFixedBody();
}

bool ObjFieldLinks::HasDynamicBodies(void* physics) {
  ZarnPhysSysIns* s = System(physics);
  return s && s->HasDynamicBody();
}

void ObjFieldLinks::SetMotionTypeAll(void* physics, tl_int32 type) {
  if (ZarnPhysSysIns* s = System(physics)) s->SetAllBodiesMotionType(type);
}

void ObjFieldLinks::SetCollisionFilter(void* physics, tl_int32 word, tl_int32 layer) {
  // Two filter words are handed down: the given one unchanged, and one for the dynamic bodies with
  // the layer put in its low six bits.
  if (ZarnPhysSysIns* s = System(physics)) s->SetFilterByMotion(static_cast<tl_uint32>(word), DynamicInfo(word, layer));
}

void ObjFieldLinks::AddToWorld(void* physics) {
  ZarnPhysSysIns* s = System(physics);
  // A system made while there was no physics manager has no world to join.
  if (s && s->GetWorld()) s->AddToWorld();
}

void ObjFieldLinks::RemoveFromWorld(void* physics) {
  ZarnPhysSysIns* s = System(physics);
  if (s && s->GetWorld()) s->RemoveFromWorld();
}

void ObjFieldLinks::MakeDebris(void* physics, const Vec4& from, tl_float32 a, tl_float32 b, tl_float32 c,
                               tl_float32 d) {
  ZarnPhysSysIns* s = System(physics);
  if (!s) return;
  // The bodies are turned into debris first, so that the blast meets bodies that are already
  // loose.
  s->MakeDebris(21u, 21u, false);
  const hkVector4 centre = {from.x, from.y, from.z, 0.0f};
  s->Blast(centre, a, b, c, d);
}

tl_int32 ObjFieldLinks::Settle(void* physics, tl_float32 height) {
  ZarnPhysSysIns* s = System(physics);
  return s ? s->SettleBodies(height) : 0;
}

void ObjFieldLinks::SetDebrisLevel(void* physics, tl_int32 word, tl_int32 level) {
  // The loose bodies split between layers 21 and 22 by the level's low index bits; fixed
  // and key-framed ones keep the collision word.
  if (ZarnPhysSysIns* s = System(physics)) s->MakeDebrisInGroups(static_cast<tl_uint32>(word), level);
}

void ObjFieldLinks::CopyPoseToModel(void* physics, void* model) {
  ObjPhysRecord* p = AsPhys(physics);
  // Without a body map there is no telling which bone a body belongs to, so the model keeps its
  // pose.
  if (!p || !p->system || !model || !p->bodyMap) return;
  ObjModel& m = *AsModel(model);
  p->system->WriteBodiesToModel(*m.GetOwnMdlMtx(), *p->bodyMap);
  // The bone matrices were written directly into the model's own set, so the model has to be told
  // that they changed.
  m.MarkBonesChanged();
}

void ObjFieldLinks::DriveBodiesToModel(void* physics, void* model, tl_float32 step) {
  ObjPhysRecord* p = AsPhys(physics);
  if (!p || !p->system || !model || !p->bodyMap) return;
  // Here the model leads and the bodies follow, the reverse of CopyPoseToModel. The step is handed
  // on as the time for the move; SnapBodiesToModel takes none and sets the bodies on the pose
  // directly.
  p->system->KeyframeBodiesToModel(step, *AsModel(model)->GetOwnMdlMtx(), *p->bodyMap);
}

void ObjFieldLinks::SnapBodiesToModel(void* physics, void* model) {
  ObjPhysRecord* p = AsPhys(physics);
  if (!p || !p->system || !model || !p->bodyMap) return;
  p->system->SnapBodiesToModel(*AsModel(model)->GetOwnMdlMtx(), *p->bodyMap);
}

tl_int32 ObjFieldLinks::WritePose(void* physics, const Mtx34& transform, tl_uint8* out, tl_int32 capacity) {
  ZarnPhysSysIns* s = System(physics);
  if (!s || !out) return 0;
  // Two bytes are kept free in front of the packed states and are not written here; the caller
  // fills them. States of 30 bytes therefore need a capacity of 32. With less room nothing is
  // written and the answer is 0.
  const tl_int32 size = 2 + s->GetPackedStateSize();
  if (size > capacity) return 0;
  s->PackBodyStates(out + 2, transform);
  return size;
}

void ObjFieldLinks::ApplyPose(void* physics, const tl_uint8* record, tl_int32 size, const Mtx34& transform,
                              tl_uint32 mask) {
  ZarnPhysSysIns* s = System(physics);
  // The record must hold the two leading bytes and the full states of this system's bodies. A
  // shorter one is refused as a whole, so the bodies are never set from part of a record.
  if (!s || !record || size < 3 || size < 2 + s->GetPackedStateSize()) return;
  s->UnpackBodyStates(record + 2, transform, static_cast<tl_int32>(mask));
}

void ObjFieldLinks::PlaceBodiesAt(void* physics, const Mtx34& transform) {
  ZarnPhysSysIns* s = System(physics);
  if (!s) return;
  Mtx44 m;
  // SetTransform is given the row-vector form, so the column matrix is converted first.
  ToMtx44(transform, &m);
  s->SetTransform(&m.m[0][0]);
}

// ---- the animation control

tl_int32 ObjFieldLinks::PlayAnim(void* anim, tl_int32 id) {
  AnimCtrl* c = Control(anim);
  // An id that the package lacks is refused before anything is played, so the remembered slot
  // stays as it was.
  if (!c || !c->HasAnim(id)) return -1;
  const AnimPlayHandle h = c->Play(id, 0.0f, 0, kInvalidAnimPlayHandle, 4, false);
  if (h == kInvalidAnimPlayHandle) return -1;
  // Remembered for AdvanceAnim, which follows the animation last played. The same handle goes back
  // to the caller as the slot for the other methods.
  static_cast<ObjAnimRecord*>(anim)->slot = h;
  return static_cast<tl_int32>(h);
}

void ObjFieldLinks::StopAnim(void* anim, tl_int32 slot) {
  if (AnimCtrl* c = Control(anim)) c->StopSlot(Handle(slot));
}

bool ObjFieldLinks::IsSlotPlaying(void* anim, tl_int32 slot) {
  AnimCtrl* c = Control(anim);
  // A negative slot, such as the -1 from a PlayAnim that failed, counts as not playing.
  return c && slot >= 0 && c->IsSlotPlaying(Handle(slot));
}

tl_float32 ObjFieldLinks::GetAnimDuration(void* anim, tl_int32 slot) {
  AnimCtrl* c = Control(anim);
  return c && slot >= 0 ? c->GetSlotAnimDuration(Handle(slot)) : 0.0f;
}

void ObjFieldLinks::SetAnimTime(void* anim, tl_int32 slot, tl_float32 time) {
  if (AnimCtrl* c = Control(anim)) {
    if (slot >= 0) c->SetSlotLocalTime(Handle(slot), time);
  }
}

bool ObjFieldLinks::AdvanceAnim(void* anim, tl_float32 step, Mtx34& transform) {
  auto* record = static_cast<ObjAnimRecord*>(anim);
  AnimCtrl* c = Control(anim);
  if (!c) return false;
  // The time has to be read before the update moves it on, as the two times are compared at the
  // end.
  const tl_float32 before = c->GetSlotLocalTime(record->slot);
  hkQsTransform motion;
  // Starting from the identity means that an update without root motion leaves the object where it
  // is.
  motion.setIdentity();
  c->Update(step, &motion, nullptr, nullptr);
  // Root motion moves the object along its own axes.
  const tl_float32 dx = motion.m_translation.x, dy = motion.m_translation.y, dz = motion.m_translation.z;
  // Columns 0 to 2 are the object's axes in the world. If its z axis points along world x, a
  // motion of 2 along z adds 2 to the world x position. Only the motion's translation is used.
  for (int r = 0; r < 3; ++r) transform.m[r][3] += transform.m[r][0] * dx + transform.m[r][1] * dy + transform.m[r][2] * dz;
  // A new key frame: the frame index at 30 frames a second changed.
  const tl_float32 after = c->GetSlotLocalTime(record->slot);
  // Going from 0.02 to 0.04 seconds passes from frame 0 to frame 1 and gives true; from 0.04 to
  // 0.06 stays within frame 1 and gives false. Testing for a difference also catches a time that
  // jumps back.
  return std::floor(before * 30.0f) != std::floor(after * 30.0f);
}

void ObjFieldLinks::WritePoseToModel(void* anim, const Mtx34& transform, void* model) {
  auto* record = static_cast<ObjAnimRecord*>(anim);
  if (!record || !record->control || !model) return;
  ObjModel& m = *AsModel(model);
  // The pose is sampled before it is applied, so that the bones get the pose of the control's
  // present time.
  record->control->SamplePose();
  Mtx44 world;
  ToMtx44(transform, &world);
  // The object's transform goes in together with the pose, and the result lands in the model's own
  // bone set.
  record->control->ApplyPoseToMdlMtxWorld(&world, m.GetOwnMdlMtx(), record->boneMap ? record->boneMap->GetMap() : nullptr);
  m.MarkBonesChanged();
}

void ObjFieldLinks::FireAnimEvents(void* anim, tl_int32 slot, TaeAnimEvent& receiver) {
  AnimCtrl* c = Control(anim);
  if (c && slot >= 0) c->DispatchPlayingAnimation(Handle(slot), receiver);
}

bool ObjFieldLinks::GetSlotAnim(void* anim, tl_int32 slot, tl_int32* id, tl_float32* time) {
  AnimCtrl* c = Control(anim);
  // Both results are optional and may be null. On false neither of them is written.
  if (!c || slot < 0 || !c->IsSlotActive(Handle(slot))) return false;
  if (id) *id = c->GetSlotAnimId(Handle(slot));
  if (time) *time = c->GetSlotLocalTime(Handle(slot));
  return true;
}

bool ObjFieldLinks::IsAnimLooping(void* anim, tl_int32 slot) {
  AnimCtrl* c = Control(anim);
  return c && slot >= 0 && c->GetSlotLoop(Handle(slot));
}

}  // namespace NS_ZARN
