/*
 * Keeps one heap record per character, keyed by the character's address, and drives the model in
 * it from creation to release. Character code writes values and change bits into the record's
 * state, and the frame update passes the marked values to the model between placing it and
 * stepping its physics. For a player the assembled model is then given the body's world matrix and
 * bones, so the body has to be posed first. The assembled-model methods take their target from the
 * player model links and do nothing when there is none. Draw entities and scenes travel as integer
 * handles inside void pointers until a draw command unpacks them.
 */
#include "Source/ChrModel/ChrBodyModels.h"

#include "Source/Anim/AniSklToMdlMtx.h"

#include <cstdint>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/Field/WorldInfo.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/ModelPhys/ChrModelPhysSysIns.h"
#include "Source/Res/Model/FlverResCap.h"

namespace NS_ZARN {

namespace {

// The twelve floats are row by row, four to a row, with the translation in column 3: m[7] lands in
// row 1, column 3. CbmStore writes the same layout back.
Mtx34 CbmMatrix(const tl_float32 m[12]) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[4 * r + c];
  return out;
}

void CbmStore(const Mtx34& m, tl_float32 out[12]) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out[4 * r + c] = m.m[r][c];
}

// Keeps the bit pattern, so an id of -1 reaches the model as 255.
tl_uint8 CbmIndex(tl_int8 id) { return static_cast<tl_uint8>(id); }

}  // namespace

// The record owns both the map and the model, so erasing its entry from records_ is all that is
// needed to free them.
ChrBodyModels::Record::~Record() {
  if (sklToMdl) AniSklToMdlMtx::Destroy(sklToMdl);
  delete model;
}

ChrBodyModels::~ChrBodyModels() { records_.clear(); }

// A system given through SetSystem wins over the graphics manager's; the result is null when
// neither exists, and callers have to check for that.
TLHG::HGSystem* ChrBodyModels::GetSystem() const {
  if (system_) return system_;
  HgManImp* man = HgManImp::GetInstance();
  return man ? man->GetHGSystem() : nullptr;
}

// A null or empty name gives null here, which is what lets CreateBodyModel read the characters of
// name after its data check without testing the pointer again.
const FlverModel* ChrBodyModels::FindFlver(const tl_wchar* name) {
  FlverMan* man = FlverMan::GetInstance();
  const FlverResCap* capsule = man && name && name[0] ? man->FindFlver(name) : nullptr;
  return capsule ? capsule->GetModel() : nullptr;
}

// The pointer only carries the number and must not be dereferenced. Handle 0 becomes null, which
// QueueDrawCommand treats as nothing to draw.
void* ChrBodyModels::EntityPayload(tl_uint32 handle) {
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
}

ChrBodyModels::Record* ChrBodyModels::Find(const ChrIns& chr) const {
  auto it = records_.find(&chr);
  return it == records_.end() ? nullptr : it->second.get();
}

ChrModel* ChrBodyModels::GetModel(const ChrIns& chr) const {
  const Record* r = Find(chr);
  return r ? r->model : nullptr;
}

// The old model goes first, so a failed lookup leaves the character with no model at all, not with
// its previous one.
bool ChrBodyModels::CreateBodyModel(ChrIns& chr, const tl_wchar* name, const tl_uint8 flags[4]) {
  ReleaseBodyModel(chr);
  const FlverModel* data = FindFlver(name);
  if (!data) return false;
  std::unique_ptr<Record> r(new Record);
  const ZarnDrawFlags draw = {{flags[0], flags[1], flags[2], flags[3]}};
  r->model = new ChrModel(data, draw, system_);
  // At most 15 characters are copied into the zeroed 16-element array, so the last element stays
  // as the terminator. BindPhysicsParts later looks up the physics by this copy.
  for (int i = 0; i < 15 && name[i]; ++i) r->name[i] = name[i];
  ChrModelState& s = r->state;
  s.drawEntity = EntityPayload(r->model->GetDrawEntity());
  // Bits 3 to 7 are the five-bit draw value that ApplyState shifts down; the low three bits are
  // left out of the record.
  s.flagByte = r->model->GetVisibilityByte() & 0xF8;
  s.drawGroup = r->model->GetDrawGroupMask();
  if (chr.ctrl) {
    // Model and record start with the same matrix, so no change bit has to be set for it.
    r->model->SetWorldMatrix(chr.ctrl->modelMatrix);
    CbmStore(chr.ctrl->modelMatrix, s.world);
  }
  // This has to come before the move below, which leaves r empty.
  chr.model = r->model;
  records_[&chr] = std::move(r);
  return true;
}

void ChrBodyModels::ReleaseBodyModel(ChrIns& chr) {
  records_.erase(&chr);
  chr.model = nullptr;
}

MdlMtx* ChrBodyModels::GetModelMdlMtx(const ChrIns& chr) {
  ChrModel* model = GetModel(chr);
  return model ? model->GetMdlMtx() : nullptr;
}

// One map is cached per record and reused while the same skeleton pointer is asked for. Asking
// with another skeleton destroys the cached map, so callers must not hold the earlier result
// across such a call. If creation fails the source is stored as null and the next call tries
// again.
const AniSklToMdlMtx* ChrBodyModels::GetSkeletonToModelMap(const ChrIns& chr, const AnimPackageCapsule* skeleton) {
  Record* r = Find(chr);
  if (!r || !skeleton) return nullptr;
  if (r->sklToMdl && r->sklSource == skeleton) return r->sklToMdl;
  if (r->sklToMdl) AniSklToMdlMtx::Destroy(r->sklToMdl);
  r->sklToMdl = AniSklToMdlMtx::Create(skeleton, r->model->GetBoneTable(), nullptr);
  r->sklSource = r->sklToMdl ? skeleton : nullptr;
  return r->sklToMdl;
}

// Records are separate heap objects, so this pointer survives other characters being added or
// removed; it ends when this character's model is released or created anew.
ChrModelState* ChrBodyModels::GetModelState(const ChrIns& chr) {
  Record* r = Find(chr);
  return r ? &r->state : nullptr;
}

void ChrBodyModels::ApplyState(ChrModelState& s, ChrModel& m) {
  const tl_uint32 d = s.dirty;
  s.dirty = 0;
  if (d & ChrModelState::kDirtyWorld) m.SetWorldMatrix(CbmMatrix(s.world));
  if (d & ChrModelState::kDirtyDrawClass) m.SetDrawParam7(s.drawClass & 0x7F);
  if (d & ChrModelState::kDirtyDrawType) m.SetEffectParamId(static_cast<tl_uint8>(s.drawType));
  // The three ids go out in one call, so a change to one of them sends all three, along with the
  // area.
  if (d & (ChrModelState::kDirtyLight | ChrModelState::kDirtyFog | ChrModelState::kDirtyScat)) {
    // The 5-bit draw value is the area of the draw-parameter ids (bit 4: none).
    const tl_int32 area = (s.flagByte >> 3) & 0x1F;
    // With flagByte 0x28 the area is 5; with 0x80 it is 0x10, whose bit 4 is set, so -1 is passed.
    m.SetArea(area & 0x10 ? -1 : area);
    m.SetDrawParamIndices(CbmIndex(s.lightId), CbmIndex(s.fogId), CbmIndex(s.scatId));
  }
  if (d & ChrModelState::kDirtyDrawParam) m.SetOwnBlendTarget(s.drawParamId);
  if (d & ChrModelState::kDirtyVisible)
    m.SetVisibleBits(static_cast<tl_uint8>(s.visible ? (m.GetVisibilityByte() | 1) : (m.GetVisibilityByte() & 6)));
  if (d & ChrModelState::kDirtyAlpha) m.SetAlpha(s.alpha);
  if (d & ChrModelState::kDirtyFloorAlpha) m.SetLightScale(s.floorAlpha);
  if (d & ChrModelState::kDirtyDrawGroup) m.SetDrawGroupMask(s.drawGroup);
  if (d & ChrModelState::kDirtyUpdate) m.ClearHistory();
  if ((d & ChrModelState::kDirtyFlag) && (s.otherFlags & 0x80)) m.RequestShadowSkip();
}

void ChrBodyModels::UpdateModelFrame(ChrIns& chr, tl_float32 dt, bool reduced) {
  Record* r = Find(chr);
  if (!r || !r->model) return;
  ChrModel& m = *r->model;
  if (chr.ctrl) {
    // Placement and the animated pose (model space, mode 1) into the own set.
    CbmStore(chr.ctrl->modelMatrix, r->state.world);
    // The matrix is sent directly and its change bit dropped below, so ApplyState does not send it
    // twice. Without a controller, a world matrix marked in the record still gets through
    // ApplyState.
    m.SetWorldMatrix(chr.ctrl->modelMatrix);
    // A reduced update leaves the own bone set with the pose it already had.
    if (!reduced && chr.ctrl->animCtrl) {
      chr.ctrl->ApplyPoseToModel(m.ZarnModel::GetOwnMdlMtx());
      m.MarkBonesChanged();
    }
    r->state.dirty &= ~ChrModelState::kDirtyWorld;
  }
  ApplyState(r->state, m);
  m.UpdatePhysics(dt, reduced);
  // Comes after the pose, the record's values and the physics step, because it copies the body's
  // world matrix and bone set as they stand at this moment.
  if (chr.IsPlayerIns()) SyncAsmModel(static_cast<PlayerIns&>(chr));
  m.Update(dt);
}

void ChrBodyModels::SetDisplayMask(ChrIns& chr, tl_uint32 a, tl_uint32 b) {
  ChrModel* m = GetModel(chr);
  if (!m || (m->GetMeshMask16() == a && m->GetMeshMask32() == b)) return;
  m->SetMeshMasks(a, b);
}

bool ChrBodyModels::BindPhysicsParts(ChrIns& chr, const EneDat* data, bool flag) {
  (void)data;
  Record* r = Find(chr);
  if (!r || !r->model || !r->model->GetBoneTable()) return false;
  const HkxMan* man = HkxMan::GetInstance();
  const HkxResCap* physics = man ? man->FindHkx(r->name) : nullptr;
  if (!physics) return false;
  ChrModelPhysSysIns* instance =
      ChrModelPhysSysIns::Create(physics, *r->model->GetBoneTable(), &chr, TLGetDefaultHeap());
  if (!instance) return false;
  // The instance is handed to the model here; nothing in this class keeps or deletes it.
  r->model->AttachPhysics(instance, flag);
  return true;
}

// Returns how many matrices were written, 12 floats each, so out needs room for 12 * count floats.
// Up to 16 fit the stack array; a larger request collects every match and is then cut to count.
tl_int32 ChrBodyModels::GetDummyPolyMatrices(const ChrIns& chr, tl_int32 id, tl_float32* out, tl_int32 count) {
  ChrModel* m = GetModel(chr);
  if (!m || !out || count <= 0 || !m->GetModel()) return 0;
  if (count <= 16) {
    Mtx34 found[16];
    const tl_int32 n = m->GetDmyPolyMatrices34(found, static_cast<tl_int16>(id), count);
    for (tl_int32 i = 0; i < n; ++i) CbmStore(found[i], out + 12 * i);
    return n;
  }
  // More than a small batch: the 4x4 forms (translation in row 3), turned into 3x4.
  TLUT::TLVector<Mtx44> all;
  tl_int32 n = m->CollectDmyPolyMatricesForId(&all, static_cast<tl_int16>(id));
  if (n > count) n = count;
  // Rows and columns swap: the translation m[3][0], m[3][1], m[3][2] ends up in floats 3, 7 and 11
  // of each block of twelve.
  for (tl_int32 i = 0; i < n; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) out[12 * i + 4 * r + c] = all[static_cast<tl_size>(i)].m[c][r];
  return n;
}

// Commands other than 56 and 57 are ignored. Hiding holds back only 56; 57 is still written.
void ChrBodyModels::QueueDrawCommand(tl_int32 command, void* payload, void* drawEntity) {
  TLHG::HGSystem* system = GetSystem();
  TLHG::HGCommandWriter* writer = system ? system->GetWriter() : nullptr;
  const tl_uint32 scene = static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(payload));
  const tl_uint32 entity = static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(drawEntity));
  // Nothing to bind without a scene or an entity.
  if (!writer || !scene || !entity || (hidden_ && command == 56)) return;
  if (command == 56) TLHG::HGCommandWriter::PushCmd56(writer, scene, entity);
  if (command == 57) TLHG::HGCommandWriter::PushCmd57(writer, scene, entity);
}

// A null result for an unknown block becomes scene 0 in QueueDrawCommand, which then writes
// nothing.
void* ChrBodyModels::GetBlockDrawPayload(tl_int32 blockIndex) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  const WorldBlockInfo* block = man && man->worldInfo ? man->worldInfo->GetBlockInfo(blockIndex) : nullptr;
  return block ? EntityPayload(block->GetSceneEntity()) : nullptr;
}

// ---- the player's assembled model

void ChrBodyModels::CreateFaceModel(PlayerIns& player) { GetPlayerModelLinks().CreateFace(player); }

void ChrBodyModels::UpdateFaceModel(PlayerIns& player, bool hiddenHead) {
  GetPlayerModelLinks().UpdateFace(player, hiddenHead);
}

bool ChrBodyModels::IsFaceModelReady(const PlayerIns& player) { return GetPlayerModelLinks().IsFaceReady(player); }

void ChrBodyModels::CreateAsmResource(PlayerIns& player) { GetPlayerModelLinks().CreateResource(player); }

bool ChrBodyModels::HasAsmResource(const PlayerIns& player) {
  const PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  return pm && pm->resource;
}

void* ChrBodyModels::GetAsmDrawEntity(const PlayerIns& player) {
  const PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  return pm && pm->assembled ? EntityPayload(pm->assembled->GetDrawEntity()) : nullptr;
}

void ChrBodyModels::SyncAsmModel(PlayerIns& player) {
  PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  ChrModel* body = GetModel(player);
  if (!pm || !pm->assembled || !body) return;
  Mtx34 world;
  body->CopyWorldMatrix(&world);
  // Without a bone translation the assembled model gets a null map and a count of 0.
  const tl_int16* map = pm->boneTrans ? pm->boneTrans->sourceIndices : nullptr;
  const tl_int32 count = pm->boneTrans ? pm->boneTrans->entryCount : 0;
  pm->assembled->SetBodyScale(player.bodyScale.factors);
  pm->assembled->SetBodyMatricesFromSet(world, *body->ZarnModel::GetOwnMdlMtx(), map, count);
}

void ChrBodyModels::FollowBodyLook(PlayerIns& player, const PlayerAsmLook& look) {
  PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  if (!pm || !pm->assembled) return;
  ChrAsmModel& a = *pm->assembled;
  // The cast to a signed byte makes the shift carry the sign: 0x28 gives 5, 0xF8 gives -1 and 0x80
  // gives -16.
  a.SetDisplayBits(static_cast<tl_int32>(static_cast<tl_int8>(look.displayByte & 0xF8)) >> 3);
  a.SetDrawParamIndices(look.lightIndex, look.fogIndex, look.scatteringIndex);
  a.SetDrawId(look.drawId);
  a.SetAlpha(look.alpha);
  a.SetLightScale(look.secondFloat);
  a.SetParamVectorA(look.colour);
  a.SetShaderVariantValue(look.partKind);
  a.SetEffectParamValue(look.mode);
}

void ChrBodyModels::UpdateAsmModel(PlayerIns& player, const PlayerAsmFrame& frame) {
  PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  if (!pm || !pm->assembled) return;
  ChrAsmModel& a = *pm->assembled;
  // Stage 0 advances only the part animations and returns; any other stage runs the full update.
  if (frame.stage == 0) {
    if (frame.animStep == 0)
      a.UpdatePartAnimsExcept7(frame.animEntry, frame.animTime);
    else if (frame.animStep == 1)
      a.UpdatePartAnimsExcept8(frame.animEntry, frame.animTime);
    else
      a.UpdatePartAnims(frame.animEntry, frame.animTime);
    return;
  }
  a.Update(frame.dt);
  // The face's instance vector (zero without a face model), the game data's two colour
  // records, then the eye-scroll offset; each goes out with the next update.
  tl_float32 v[4] = {};
  if (pm->face) pm->face->GetInstanceVector(v);
  a.UpdateFirstVec4SetChangedBit(Vec4{v[0], v[1], v[2], v[3]});
  if (frame.hasColours) {
    a.UpdateVec4SetChangedBit(Vec4{frame.colourA[0], frame.colourA[1], frame.colourA[2], frame.colourA[3]});
    a.UpdateSecondVec4SetChangedBit(Vec4{frame.colourB[0], frame.colourB[1], frame.colourB[2], frame.colourB[3]});
  }
  a.SetEyeScroll(frame.eyeScroll[0], frame.eyeScroll[1]);
}

void ChrBodyModels::SetAsmModelValue(PlayerIns& player, tl_int32 which, tl_int32 value) {
  PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  if (!pm || !pm->assembled) return;
  ChrAsmModel& a = *pm->assembled;
  switch (which) {
    case 0:  // the parameter operation: the effect-parameter id of the assembly
      a.SetEffectParam(value != 0, player.chrType, 0, 0, player.GetCharaInitAttribute());
      break;
    case 1:
      a.SetDisplayBit(5, value != 0, 1u << 5);
      break;
    case 2:
      // Only a nonzero value acts; zero does not take the mark back.
      if (value) a.MarkChanged(ZarnAsmModel::kBitClearHistory);
      break;
    case 3:
      a.SetShadowSkipFlag(value != 0);
      break;
    case 4:
      a.UpdatePartAnims(-1, 0.0f);
      break;
    case 5:  // the animation byte: detach stowed weapons, skip parts 2 and 6
      a.SetDisplayModeBits(static_cast<tl_uint8>(value));
      break;
    default:
      break;
  }
}

// -1 means the player has no assembled model, while 0 means no match or no room in out. At most 8
// matrices come back per call, so a count of 20 still yields 8 or fewer. A hand of -2 picks the
// left weapon and every other value the right.
tl_int32 ChrBodyModels::GetAsmDummyPolyMatrices(const PlayerIns& player, tl_int32 id, tl_int32 hand, tl_float32* out,
                                                tl_int32 count) {
  PlayerModelLinks::Models* pm = GetPlayerModelLinks().Find(player);
  if (!pm || !pm->assembled) return -1;
  if (!out || count <= 0) return 0;
  const tl_int32 part = hand == -2 ? ChrAsmModel::kLeftWeapon : ChrAsmModel::kRightWeapon;
  Mtx34 found[8];
  tl_int32 total = 0;
  const tl_int32 want = count < 8 ? count : 8;
  total = pm->assembled->GetPartDmyPolyMatrices34(found, part, static_cast<tl_int16>(id), want);
  for (tl_int32 i = 0; i < total; ++i) CbmStore(found[i], out + 12 * i);
  return total;
}

ChrBodyModels& GetChrBodyModels() {
  static ChrBodyModels* models = new ChrBodyModels;
  return *models;
}

}  // namespace NS_ZARN
