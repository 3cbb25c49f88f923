/*
 * Creates, poses and draws the models of a cutscene, which come in two kinds behind one void*
 * handle: a cut's own model, and an assembled character that wears a player's equipment. The
 * AsmModels table tells the kinds apart, so the methods that serve both look there before they
 * cast. An assembled model goes through CreateAsmResource, RequestAsmParts and CreateAsmModel,
 * then PoseAsmModel for each step, and its resource must outlive it. Draw parameters and draw
 * groups go to the graphics system as commands, which are dropped while there is no writer.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Cutscene/RemoPartsIns.h"
#include "Source/CutsceneWorld/RemoFieldServices.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/ChrModel/ChrAsmPartFiles.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/ModelDraw/ZarnDrawParam.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/FlverResCap.h"

namespace NS_ZARN {

namespace {

// The model categories whose draw-flag presets a cut model starts from.
constexpr tl_int32 kMapCategory = 0;
constexpr tl_int32 kObjectCategory = 2;

// A cut's own model: the model instance with the selection mask it was made with and its
// bone names in narrow form (the cut binds its skeleton bones to them by name).
class RemoCutModel : public ZarnModel {
 public:
  RemoCutModel(const FlverModel* model, const ZarnDrawFlags& flags, tl_uint32 selectionMask) : ZarnModel(model, flags) {
    SendMaskPreset(selectionMask);
    const tl_int32 n = GetOwnMdlMtx()->matrixCount;
    // One name per matrix, so an index into `names` is also a bone index for SetBone.
    names.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (tl_int32 i = 0; i < n; ++i) {
      const tl_wchar* wide = model->bones.GetBoneName(i);
      // Characters outside ASCII become '?', and a bone without a name gets an empty string, so
      // the indices still line up.
      for (; wide && *wide; ++wide) names[i] += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    }
  }

  // The first bone set makes the whole set world-space (the bones no cut bone drives
  // keep their bind pose under the model's world matrix).
  void SetBone(tl_int32 bone, const Mtx44& world) {
    // Bones outside the set are ignored. Only the first call converts the set; later ones find
    // world mode and just replace their own matrix.
    MdlMtx* set = GetOwnMdlMtx();
    if (bone < 0 || bone >= set->matrixCount) return;
    if (set->mode != MdlMtx::kModeWorld && model_) {
      Mtx34 w;
      CopyWorldMatrix(&w);
      if (set->mode == MdlMtx::kModeLocal) {
        // Local matrices are relative to their parent, so they have to be composed down the bone
        // hierarchy. In the other mode each one only needs the world matrix applied.
        MdlMtx::ComposeToWorldInPlace(set, w, model_->bones);
      } else {
        MdlMtx::TransformAllToWorldInPlace(set, w);
      }
    }
    // The two matrix types are transposed to each other: the translation in row 3 of `world` lands
    // in column 3 here, so m[0][3] is world.m[3][0].
    Mtx34 m;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = world.m[c][r];
    set->SetMatrix(bone, m);
    set->mode = MdlMtx::kModeWorld;
    MarkBonesChanged();
  }

  // The effect parameter id and weight, sent with the next update when they changed.
  void SetEffect(tl_uint8 id, tl_float32 weight) {
    if (id == effectParam_ && weight == effectWeight_) return;
    effectParam_ = id;
    effectWeight_ = weight;
    oneShot_ |= kBitEffectParam;
  }

  std::vector<std::string> names;
};

// The cast is unchecked, so callers must have ruled out an assembled model with IsAsm first.
RemoCutModel* Cut(void* model) { return static_cast<RemoCutModel*>(model); }

// An assembled character's part resource with its load group over the file manager.
const SoloParamPartRows g_asmRows;
// `resource` points at `loader` in the same object, so a RemoAsmResource must not be copied or
// moved; it is made with new and passed by pointer. `loader` is declared first so that it is built
// before `resource` and destroyed after it.
struct RemoAsmResource {
  FileManPartLoader loader;
  ChrAsmModelRes resource{&loader, &g_asmRows};
  // The equipment last applied: a model whose player is gone takes its face off with it.
  ChrAsmEquipState lastEquip;
  bool lastFaceOff = false;
  // The player's body scale, taken over when the model is made.
  ChrBodyScale bodyScale;
};
// The assembled models made here, with the resource each wears.
std::unordered_map<const void*, RemoAsmResource*>& AsmModels() {
  // Holds borrowed pointers: removing an entry frees neither the model nor its resource.
  static std::unordered_map<const void*, RemoAsmResource*> models;
  return models;
}
ChrAsmModel* Asm(void* model) { return static_cast<ChrAsmModel*>(model); }
const PlayerIns* AsPlayer(const void* character) {
  // Gives null for a character that is not a player. The pointer must have been a ChrIns* before
  // it became void*, as the first cast cannot check that.
  return character ? dynamic_cast<const PlayerIns*>(static_cast<const ChrIns*>(character)) : nullptr;
}

}  // namespace

void RemoDressAsmModel(ChrAsmModel* model, const RemoAsmLook& look, const ChrAsmEquipState& equip, bool faceOff,
                       tl_uint8 displayMode) {
  // Face and colours are set before the equipment is applied, and the part bones are updated last,
  // once the parts are in place. The face animation is passed only together with a face model, and
  // without a face vector colour 0 is left alone.
  ChrAsmFace face;
  face.model = look.faceModel;
  face.anim = look.faceModel ? look.faceAnim : nullptr;
  model->SetFaceModel(face);
  if (look.hasFaceVector) model->SetColourVector(0, look.faceVector);
  model->SetColourVector(1, look.appearance[0]);
  model->SetColourVector(2, look.appearance[1]);
  model->ApplyEquipParts(equip, faceOff, displayMode);
  model->UpdatePartBoneMatrices();
}

void RemoPoseAsmBody(ChrAsmModel* model, const Mtx44* bones, const tl_int32* drivers, tl_int32 count,
                     const ChrBodyScale& scale) {
  // The bone map has signed 16-bit entries, so 0x7FFF is the largest count it can address.
  if (count < 0 || count > 0x7FFF) return;
  std::vector<Mtx34> pose(static_cast<std::size_t>(count));
  std::vector<tl_int16> map(static_cast<std::size_t>(count), -1);
  for (tl_int32 b = 0; b < count; ++b) {
    // Only the sign of a driver matters, as `bones` is already ordered by the model's bones.
    // Drivers {4, -1, 0} give the map {0, -1, 2}: bones 0 and 2 take their own matrix, and bone 1
    // stays at -1, undriven.
    if (drivers[b] < 0) continue;
    map[b] = static_cast<tl_int16>(b);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) pose[b].m[r][c] = bones[b].m[c][r];
  }
  // An identity matrix, so the pose is taken as it stands with no further placement.
  Mtx34 world;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) world.m[r][c] = r == c ? 1.0f : 0.0f;
  // The body-scale factors as the shape values (elements 1 to 5), as the player's own
  // assembled model takes them.
  tl_float32 shape[1 + ChrBodyScale::kFactors] = {};
  for (int i = 0; i < ChrBodyScale::kFactors; ++i) shape[1 + i] = scale.factors[i];
  model->SetBodyMatricesFromPose(world, pose.data(), count, map.data(), count, shape, 1 + ChrBodyScale::kFactors);
}

// Collects what the equipment alone does not tell: head model, face vector and two colours. Each
// part is read only if its source is there, so a null player gives the default look.
RemoAsmLook ReadRemoAsmLook(const PlayerIns* player) {
  RemoAsmLook look;
  if (!player) return look;
  if (const PlayerModelLinks::Models* m = GetPlayerModelLinks().Find(*player)) {
    if (m->face && m->face->headModel) {
      look.faceModel = m->face->headModel;
      look.faceAnim = m->faceAnim;
    }
    // Asked separately from the head model, because the vector is available from a face that has
    // no head model yet.
    if (m->face) {
      tl_float32 v[4];
      m->face->GetInstanceVector(v);
      look.faceVector = Vec4{v[0], v[1], v[2], v[3]};
      look.hasFaceVector = true;
    }
  }
  if (player->gameData) {
    PlayerInsLinks& links = GetPlayerInsLinks();
    for (tl_uint32 k = 0; k < 2; ++k) {
      tl_float32 c[4];
      for (tl_uint32 i = 0; i < 4; ++i) {
        // The colours lie in two rows of four words: k = 1 and i = 2 reads at 896 + 16 + 8 = 920.
        // The word comes back as an integer holding the bits of a float, so it is copied bit by
        // bit; a plain conversion would change the value.
        const tl_int32 word = links.GameDataWord(player->gameData, 896 + 16 * k + 4 * i);
        std::memcpy(&c[i], &word, sizeof word);
      }
      look.appearance[k] = Vec4{c[0], c[1], c[2], c[3]};
    }
  }
  return look;
}

bool RemoFieldModels::IsAsm(void* model) const { return AsmModels().count(model) != 0; }

void* RemoFieldModels::CreateAsmResource(const void* character) {
  const PlayerIns* player = AsPlayer(character);
  // Null when the character is not a player or has no equipment. The result belongs to the caller,
  // who gives it back through ReleaseAsmResource.
  return player && player->chrAsm ? new RemoAsmResource : nullptr;
}

void RemoFieldModels::ReleaseAsmResource(void* resource) { delete static_cast<RemoAsmResource*>(resource); }

bool RemoFieldModels::RequestAsmParts(void* resource, const void* character) {
  const PlayerIns* player = AsPlayer(character);
  if (!resource || !player || !player->chrAsm) return true;  // a character gone waits for nothing
  const ChrAsmPartsRequest r = player->MakePartsRequest();
  return static_cast<RemoAsmResource*>(resource)->resource.RequestParts(
      MakeChrAsmEquipState(*player->chrAsm), r.look, r.special, r.plain, false, r.hiddenHead, false);
}

void* RemoFieldModels::CreateAsmModel(void* resource, const void* character, const tl_uint8 drawFlags[4],
                                      tl_uint8 displayMode) {
  FlverMan* models = FlverMan::GetInstance();
  // The body is looked up and not loaded, so the c0000 model must be resident by now; otherwise
  // there is no assembled model.
  FlverResCap* body = models && resource ? models->FindFlver(u"c0000") : nullptr;
  if (!body || !body->GetModel()) return nullptr;
  RemoAsmResource* parts = static_cast<RemoAsmResource*>(resource);
  ZarnDrawFlags flags;
  for (int i = 0; i < 4; ++i) flags.bytes[i] = drawFlags[i];
  ChrAsmModel* model = new ChrAsmModel(body->GetModel(), &parts->resource, flags);
  // Must come before ApplyAsmEquipment, which finds the resource through this table and does
  // nothing for a model that is not in it.
  AsmModels()[model] = parts;
  // Copied once, so that posing still has the body scale after the player is gone.
  if (const PlayerIns* player = AsPlayer(character)) ChrBodyScale::CopyFactors(player->bodyScale, parts->bodyScale);
  ApplyAsmEquipment(model, character, displayMode);
  return model;
}

void RemoFieldModels::ApplyAsmEquipment(void* model, const void* character, tl_uint8 displayMode) {
  const PlayerIns* player = AsPlayer(character);
  auto it = AsmModels().find(model);
  if (!player || !player->chrAsm || it == AsmModels().end()) return;
  // Remembered for PoseAsmModel, which needs the last equipment when there is no player left to
  // ask.
  it->second->lastEquip = MakeChrAsmEquipState(*player->chrAsm);
  it->second->lastFaceOff = player->MakePartsRequest().special;
  RemoDressAsmModel(Asm(model), ReadRemoAsmLook(player), it->second->lastEquip, it->second->lastFaceOff, displayMode);
  // The parts of replaced files are let go of: their capsules can go now.
  it->second->loader.Flush();
}

void RemoFieldModels::PoseAsmModel(void* model, const void* character, const Mtx44* bones, const tl_int32* drivers,
                                   tl_int32 count, tl_uint8 displayMode, tl_float32 dt) {
  auto it = AsmModels().find(model);
  if (it == AsmModels().end()) return;
  // The body is posed first, then the equipment is applied, so the part bones are updated from
  // this step's pose. The model's own update comes last.
  RemoPoseAsmBody(Asm(model), bones, drivers, count, it->second->bodyScale);
  if (AsPlayer(character)) {
    ApplyAsmEquipment(model, character, displayMode);
  } else if (Asm(model)->GetFaceModel().model) {
    // The player's face goes with the player: the model lets go of it.
    Asm(model)->SetFaceModel(ChrAsmFace());
    Asm(model)->ApplyEquipParts(it->second->lastEquip, it->second->lastFaceOff);
  }
  Asm(model)->Update(dt);
}

void RemoFieldModels::GetDrawFlagPreset(bool mapPiece, tl_uint8 out[4]) const {
  ZarnDrawFlags flags = {};
  ZarnModel::MakeDrawFlags(&flags, mapPiece ? kMapCategory : kObjectCategory);
  for (int i = 0; i < 4; ++i) out[i] = flags.bytes[i];
}

void* RemoFieldModels::Create(const char* name, const tl_uint8 drawFlags[4], tl_uint32 selectionMask) {
  FlverMan* models = FlverMan::GetInstance();
  if (!models || !name) return nullptr;
  tl_wchar wide[64];
  tl_uint32 n = 0;
  for (; name[n]; ++n) {
    // Leaves room for the terminator, so names of up to 63 characters fit. A longer one is
    // refused, since a shortened name could find a different model.
    if (n + 1 >= sizeof(wide) / sizeof(wide[0])) return nullptr;
    // Going through unsigned char keeps bytes above 0x7F positive instead of sign-extending them
    // into other characters.
    wide[n] = static_cast<unsigned char>(name[n]);
  }
  wide[n] = 0;
  FlverResCap* resource = models->FindFlver(wide);
  const FlverModel* model = resource ? resource->GetModel() : nullptr;
  if (!model) return nullptr;
  ZarnDrawFlags flags;
  for (int i = 0; i < 4; ++i) flags.bytes[i] = drawFlags[i];
  // Allocated from the default heap, and therefore freed with TLDelete in Release, while assembled
  // models pair plain new with delete.
  return new (alignof(RemoCutModel), TLGetDefaultHeap()) RemoCutModel(model, flags, selectionMask);
}

void RemoFieldModels::Release(void* model) {
  if (!model) return;
  if (IsAsm(model)) {
    // The entry has to go along with the model. A later cut model could be given the same address
    // and would then be taken for an assembled one. The resource is not freed here.
    AsmModels().erase(model);
    delete Asm(model);
    return;
  }
  TLDelete(Cut(model));
}

void RemoFieldModels::SetVisible(void* model, bool visible) {
  if (IsAsm(model)) {
    Asm(model)->SetVisibleBits(visible ? 7 : 0);
  } else {
    Cut(model)->SetVisibleBits(visible ? 7 : 0);
  }
}

void RemoFieldModels::Update(void* model) {
  if (IsAsm(model)) {
    // Updates with a time step of zero; time passes for an assembled model in PoseAsmModel, which
    // is given the real step.
    Asm(model)->Update(0.0f);
  } else {
    Cut(model)->Update(0.0f);
  }
}

tl_uint32 RemoFieldModels::GetDrawEntity(void* model) const {
  return IsAsm(model) ? Asm(model)->GetDrawEntity() : Cut(model)->GetDrawEntity();
}

tl_int32 RemoFieldModels::GetBoneCount(void* model) const {
  // An assembled model reports no bones, so there is nothing to bind by name; its pose arrives
  // whole through PoseAsmModel.
  return IsAsm(model) ? 0 : static_cast<tl_int32>(Cut(model)->names.size());
}

const char* RemoFieldModels::GetBoneName(void* model, tl_int32 bone) const {
  if (IsAsm(model)) return nullptr;
  const std::vector<std::string>& names = Cut(model)->names;
  // The text belongs to the model and is valid until Release.
  return bone >= 0 && bone < static_cast<tl_int32>(names.size()) ? names[bone].c_str() : nullptr;
}

void RemoFieldModels::SetBoneMatrix(void* model, tl_int32 bone, const Mtx44& world) {
  if (!IsAsm(model)) Cut(model)->SetBone(bone, world);
}

void RemoFieldModels::SetDrawParams(void* model, tl_int32 area, const tl_uint8 low[3]) {
  if (IsAsm(model)) return;  // the assembled model takes its ids from the blends it is sent
  Cut(model)->SetArea(area);
  Cut(model)->SetDrawParamIndices(low[0], low[1], low[2]);
}

bool RemoReadModelBlends(const void* payload, tl_uint32 size, tl_uint32* entity, RemoDrawParamBlend out[3]) {
  // The payload must be exactly 52 bytes: the entity, then three records of 16. Record 1 starts at
  // 4 + 16 = 20 and its progress is at 24. On a mismatch the outputs are left untouched.
  if (!payload || size != 4 + 3 * 16) return false;
  const tl_uint8* p = static_cast<const tl_uint8*>(payload);
  std::memcpy(entity, p, 4);
  for (int i = 0; i < 3; ++i) {
    const tl_uint8* at = p + 4 + i * 16;
    std::memcpy(&out[i].idA, at, 2);
    std::memcpy(&out[i].idB, at + 2, 2);
    std::memcpy(&out[i].progress, at + 4, 4);
    std::memcpy(&out[i].length, at + 8, 4);
    std::memcpy(&out[i].elapsed, at + 12, 4);
  }
  return true;
}

bool RemoReadOwnBlend(const void* payload, tl_uint32 size, tl_uint32* entity, tl_float32* value, tl_int16* group) {
  // The fields are packed without padding, 4 + 4 + 2 = 10 bytes. A struct of the same fields would
  // usually be padded to 12, so each is copied on its own.
  if (!payload || size != 10) return false;
  const tl_uint8* p = static_cast<const tl_uint8*>(payload);
  std::memcpy(entity, p, 4);
  std::memcpy(value, p + 4, 4);
  std::memcpy(group, p + 8, 2);
  return true;
}

void RemoFieldDraw::PostCommand(tl_uint32 code, const void* payload, tl_uint32 size) {
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  TLHG::HGCommandWriter* writer = system ? system->GetWriter() : nullptr;
  if (!writer) return;
  tl_uint32 entity = 0;
  if (code == RemoPartsIns::kDrawParamCommand) {
    RemoDrawParamBlend b[3];
    // Entity 0 means there is no model to address, so the command is dropped, as it is for the own
    // blend below.
    if (!RemoReadModelBlends(payload, size, &entity, b) || !entity) return;
    ZarnDrawParam param;
    // The order of the records fixes their meaning: record 0 is light, 1 is fog and 2 is
    // scattering.
    ParamBlend* to[3] = {&param.light, &param.fog, &param.scattering};
    for (int i = 0; i < 3; ++i) {
      to[i]->fromId = b[i].idA;
      to[i]->toId = b[i].idB;
      to[i]->factor = b[i].progress;
      to[i]->duration = b[i].length;
      to[i]->elapsed = b[i].elapsed;
    }
    HGCommandWriter::ModelSetDrawParam(writer, entity, param);
  } else if (code == RemoPartsIns::kOwnBlendCommand) {
    tl_float32 value = 0.0f;
    tl_int16 group = -1;
    if (RemoReadOwnBlend(payload, size, &entity, &value, &group) && entity)
      HGCommandWriter::ModelSetOwnBlendTarget(writer, entity, value, group);
  }
}

void RemoFieldDraw::DebugMarker(const Mtx44& placement, tl_float32 size, const char* text) {
  HgManImp* hg = HgManImp::GetInstance();
  EzDraw* draw = hg ? hg->GetEzDraw(0) : nullptr;
  if (!draw) return;
  EzDrawScaledAxes(placement, size, draw);
  if (!text) return;
  tl_wchar wide[64];
  tl_uint32 n = 0;
  // Text beyond 63 characters is cut off here, unlike in Create, because it is only shown.
  for (; text[n] && n + 1 < sizeof(wide) / sizeof(wide[0]); ++n) wide[n] = static_cast<unsigned char>(text[n]);
  wide[n] = 0;
  const Vec4 at = {placement.m[3][0], placement.m[3][1], placement.m[3][2], 1.0f};
  draw->DrawText3D(at, wide);
}

namespace {
// Gives null as soon as one link of the chain is absent, so callers need a single test.
TLHG::HGCommandWriter* Writer() {
  HgManImp* hg = HgManImp::GetInstance();
  TLHG::HGSystem* system = hg ? hg->GetHGSystem() : nullptr;
  return system ? system->GetWriter() : nullptr;
}
}  // namespace

void RemoFieldDraw::AddToDrawGroup(tl_uint32 group, tl_uint32 entity) {
  // Takes the group first and the entity second; command 57 below is its counterpart with the same
  // order.
  if (TLHG::HGCommandWriter* w = Writer()) TLHG::HGCommandWriter::PushCmd56(w, group, entity);
}

void RemoFieldDraw::RemoveFromDrawGroup(tl_uint32 group, tl_uint32 entity) {
  if (TLHG::HGCommandWriter* w = Writer()) TLHG::HGCommandWriter::PushCmd57(w, group, entity);
}

bool RemoFieldModels::GetDummyPolyMatrix(void* model, tl_int32 id, Mtx44* out) const {
  // The id is narrowed to 16 bits below, so the range is tested first: 65536 would otherwise
  // become 0 and ask for another point.
  if (!model || IsAsm(model) || id < -32768 || id > 32767) return false;
  return Cut(model)->GetDmyPolyMatrices44(out, static_cast<tl_int16>(id), 1) > 0;
}

void RemoFieldModels::SetEffectMode(void* model, tl_int32 mode, tl_float32 intensity) {
  // The mode is stored in 8 bits, so values outside 0 to 255 are ignored; 256 would wrap to 0.
  if (model && !IsAsm(model) && mode >= 0 && mode <= 255) Cut(model)->SetEffect(static_cast<tl_uint8>(mode), intensity);
}

void RemoFieldModels::SetOpacity(void* model, tl_float32 opacity) {
  // Has no effect on an assembled model, which is filtered out before the cast.
  if (!IsAsm(model)) Cut(model)->SetAlpha(opacity);
}

}  // namespace NS_ZARN
