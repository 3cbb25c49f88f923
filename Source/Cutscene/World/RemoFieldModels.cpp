/*
 * Carries out a cut's model calls on the game's own models and turns its draw commands into
 * command-writer calls. Create finds a loaded model resource by name and wraps it in a
 * RemoCutModel, which callers hold as an untyped pointer and pass back to the other calls.
 * PostCommand unpacks a payload of raw bytes into typed values before it writes; codes other than
 * the two it tests for are dropped.
 */
#include <string>
#include <vector>

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Cutscene/RemoPartsIns.h"
#include "Source/Cutscene/World/RemoFieldServices.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Model/Draw/ZarnDrawParam.h"
#include "Source/Model/Draw/ZarnModel.h"
#include "Source/Model/Flver/FlverModel.h"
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
  // The names are sized by the matrix count, so a bone index from GetBoneName is also valid for
  // SetBone.
  RemoCutModel(const FlverModel* model, const ZarnDrawFlags& flags, tl_uint32 selectionMask) : ZarnModel(model, flags) {
    SendMaskPreset(selectionMask);
    const tl_int32 n = GetOwnMdlMtx()->matrixCount;
    names.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    for (tl_int32 i = 0; i < n; ++i) {
      const tl_wchar* wide = model->bones.GetBoneName(i);
      // Each wide unit from 0x80 up becomes one '?', and a bone without a name keeps an empty
      // string, so later bones do not shift.
      for (; wide && *wide; ++wide) names[i] += *wide < 0x80 ? static_cast<char>(*wide) : '?';
    }
  }

  // The first bone set makes the whole set world-space (the bones no cut bone drives
  // keep their bind pose under the model's world matrix).
  void SetBone(tl_int32 bone, const Mtx44& world) {
    MdlMtx* set = GetOwnMdlMtx();
    if (bone < 0 || bone >= set->matrixCount) return;
    // The mode covers the whole set, so the other matrices must be converted before one world
    // matrix goes in. Later calls find the world mode and skip this, which keeps the model's world
    // matrix from being applied twice.
    if (set->mode != MdlMtx::kModeWorld && model_) {
      Mtx34 w;
      CopyWorldMatrix(&w);
      // Local matrices need the bone hierarchy to be composed; the others only take the model's
      // world matrix.
      if (set->mode == MdlMtx::kModeLocal) {
        MdlMtx::ComposeToWorldInPlace(set, w, model_->bones);
      } else {
        MdlMtx::TransformAllToWorldInPlace(set, w);
      }
    }
    Mtx34 m;
    // Swaps rows and columns: the source's row 3 becomes column 3, so world.m[3][0] lands in
    // m.m[0][3]. The source's column 3 is dropped.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) m.m[r][c] = world.m[c][r];
    set->SetMatrix(bone, m);
    set->mode = MdlMtx::kModeWorld;
    MarkBonesChanged();
  }

  std::vector<std::string> names;
};

// The cast checks nothing: the pointer must be a live RemoCutModel. Of the callers here only
// Release accepts null.
RemoCutModel* Cut(void* model) { return static_cast<RemoCutModel*>(model); }

}  // namespace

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
    // The buffer takes 63 characters and the terminator. A longer name fails instead of being cut
    // short, since a shortened name could match another resource.
    if (n + 1 >= sizeof(wide) / sizeof(wide[0])) return nullptr;
    // Going through unsigned char keeps a byte such as 0x80 at 0x0080 instead of sign-extending
    // it.
    wide[n] = static_cast<unsigned char>(name[n]);
  }
  wide[n] = 0;
  FlverResCap* resource = models->FindFlver(wide);
  const FlverModel* model = resource ? resource->GetModel() : nullptr;
  if (!model) return nullptr;
  ZarnDrawFlags flags;
  for (int i = 0; i < 4; ++i) flags.bytes[i] = drawFlags[i];
  return new (alignof(RemoCutModel), TLGetDefaultHeap()) RemoCutModel(model, flags, selectionMask);
}

void RemoFieldModels::Release(void* model) {
  if (model) TLDelete(Cut(model));
}

void RemoFieldModels::SetVisible(void* model, bool visible) { Cut(model)->SetVisibleBits(visible ? 7 : 0); }

void RemoFieldModels::Update(void* model) { Cut(model)->Update(0.0f); }

tl_uint32 RemoFieldModels::GetDrawEntity(void* model) const { return Cut(model)->GetDrawEntity(); }

tl_int32 RemoFieldModels::GetBoneCount(void* model) const { return static_cast<tl_int32>(Cut(model)->names.size()); }

const char* RemoFieldModels::GetBoneName(void* model, tl_int32 bone) const {
  const std::vector<std::string>& names = Cut(model)->names;
  return bone >= 0 && bone < static_cast<tl_int32>(names.size()) ? names[bone].c_str() : nullptr;
}

void RemoFieldModels::SetBoneMatrix(void* model, tl_int32 bone, const Mtx44& world) {
  Cut(model)->SetBone(bone, world);
}

void RemoFieldModels::SetDrawParams(void* model, tl_int32 area, const tl_uint8 low[3]) {
  Cut(model)->SetArea(area);
  Cut(model)->SetDrawParamIndices(low[0], low[1], low[2]);
}

bool RemoReadModelBlends(const void* payload, tl_uint32 size, tl_uint32* entity, RemoDrawParamBlend out[3]) {
  // The size must be exactly 52 bytes: the entity, then three 16-byte slots. Slot 1 starts at byte
  // 20, with its ids at 20 and 22 and its floats at 24, 28 and 32. On false the outputs are
  // untouched. The fields are copied bytewise, so the payload needs no alignment.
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
  // The fields are packed at bytes 0, 4 and 8. A plain struct of them would usually be padded to
  // 12 bytes and be refused here, so a sender must pack them by hand.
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
  // Without a graphics system or its writer the command is lost, not queued for later.
  TLHG::HGCommandWriter* writer = system ? system->GetWriter() : nullptr;
  if (!writer) return;
  tl_uint32 entity = 0;
  if (code == RemoPartsIns::kDrawParamCommand) {
    RemoDrawParamBlend b[3];
    if (!RemoReadModelBlends(payload, size, &entity, b) || !entity) return;
    ZarnDrawParam param;
    // The slot order is fixed: 0 is light, 1 fog, 2 scattering. The sender must fill its slots in
    // the same order.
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

// Markers are accepted and ignored here, so a caller may send them without asking first.
void RemoFieldDraw::DebugMarker(const Mtx44&, tl_float32, const char*) {}

void RemoFieldModels::SetOpacity(void* model, tl_float32 opacity) { Cut(model)->SetAlpha(opacity); }

}  // namespace NS_ZARN
