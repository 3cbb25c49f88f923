// Not in a unity build: its blend time has the assembled model's name.
#include "Source/ModelDraw/ZarnModel.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnModel, "ZarnModel");
TL_IMPLEMENT_RUNTIME_CLASS(ObjModel, "ObjModel");
TL_RUNTIME_BASE_CLASS(ObjModel, ZarnModel);
TL_IMPLEMENT_RUNTIME_CLASS(MapModel, "MapModel");
TL_RUNTIME_BASE_CLASS(MapModel, ZarnModel);
TL_IMPLEMENT_RUNTIME_CLASS(ChrModel, "ChrModel");
TL_RUNTIME_BASE_CLASS(ChrModel, ZarnModel);

namespace {

constexpr tl_float32 kBlendSeconds = 0.5f;

// Exact comparison without a tolerance; a matrix holding a NaN never equals itself and so always
// counts as changed.
bool SameMatrix(const Mtx34& a, const Mtx34& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(a.m[r][c] == b.m[r][c])) return false;
  return true;
}

}  // namespace

// ---- character look ----

tl_int32 ChrTypeEffectParamId(tl_uint8 flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second,
                              tl_uint32 attribute) {
  const bool on = flag != 0;
  // The flag picks between two ids only for types 0, 1, 2, 8, 12 and 13. Type 1 also looks at the
  // first selector and type 2 at the second: type 2 with second 4 gives 20, or 21 with the flag.
  switch (chrType) {
    case 0:
    case 8:
    case 13:
      return on ? 6 : 0;
    case 1:
      if (first == 3) return on ? 17 : 16;
      return on ? 7 : 2;
    case 2:
      switch (second) {
        case 1:
        case 5:
          return on ? 7 : 2;
        case 4:
        case 10:
          return on ? 21 : 20;
        case 7:
        case 8:
        case 9:
        case 11:
          return on ? 19 : 18;
        default:
          return on ? 8 : 3;
      }
    case 3:
    case 4:
      return 4;
    case 10:
      return 5;
    case 11:
      return 1;
    case 12:
      return on ? 21 : 20;
    // Types without a case of their own go by the init attribute alone; the flag has no effect
    // here.
    default:
      switch (attribute) {
        case 1:
          return 9;
        case 2:
          return 10;
        case 3:
          return 3;
        default:
          return 0;
      }
  }
}

// The flag matters only for types 0, 8 and 13, and the attribute only for types not listed, where
// 1 to 3 give variant 1.
tl_int32 ChrTypeShaderVariant(tl_uint32 chrType, tl_uint32 attribute, tl_uint8 flag) {
  switch (chrType) {
    case 0:
    case 8:
    case 13:
      return flag != 0 ? 1 : 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 12:
      return 1;
    default:
      return (attribute >= 1 && attribute <= 3) ? 1 : 0;
  }
}

// ---- ZarnModel ----

ZarnModel::ZarnModel(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system)
    : model_(model), flags_(flags), world_(Mtx34Identity), system_(system) {
  // If the manager is missing too, system_ stays null, Writer() returns null and no command is
  // ever sent for this instance.
  if (!system_) {
    HgManImp* man = HgManImp::GetInstance();
    system_ = man ? man->GetHGSystem() : nullptr;
  }
  if (!model_) return;
  ownMatrices_.CopyFrom(model_->bindMatrices);
  if (!system_) return;
  // Without room for the seed the model is not drawn (traced) and keeps no entity.
  bool recorded = false;
  // The handle is kept only when the creation was recorded, so a nonzero entity_ means there is an
  // entity to address; the senders test it first.
  const tl_uint32 handle = CreateModelDraw(system_, model_, flags_, &recorded);
  if (recorded) entity_ = handle;
}

// Only the draw entity is given back, through the command stream; the model data is shared and
// stays with its owner.
ZarnModel::~ZarnModel() {
  if (entity_ && Writer()) HGCommandWriter::ReleaseEntity(Writer(), entity_);
  entity_ = 0;
}

TLHG::HGCommandWriter* ZarnModel::Writer() const { return system_ ? system_->GetWriter() : nullptr; }

// The kinds call this from their constructors, after the base constructor has recorded the entity.
// One material with flag 0x40 is enough to add 128: base 4 becomes 132.
void ZarnModel::SendMaskPreset(tl_uint32 base) {
  tl_uint32 mask = base;
  if (model_) {
    for (tl_uint32 i = 0; i < model_->materials.count; ++i)
      if (model_->materials.entries[i].flags & 0x40) mask |= 128;
  }
  if (entity_ && Writer()) HGCommandWriter::SetDrawEntityMask(Writer(), entity_, mask);
}

void ZarnModel::Update(tl_float32 step) {
  const tl_uint32 bits = persistent_ | oneShot_;
  // Cleared before the sends, not after, because the shadow-skip step below sets its bit again for
  // the next update. It is also cleared when there is no entity to send to.
  oneShot_ = 0;
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  if (bits & kBitBones) {
    // Read through the virtual getter, so an external set comes first, then the set the subclass
    // holds active. The mode decides how much work is left: local matrices need the bone hierarchy
    // and the world matrix, model-space ones the world matrix, world-space ones nothing. A local
    // set without model data sends nothing.
    const MdlMtx* set = GetMdlMtx();
    if (set->mode == MdlMtx::kModeLocal && model_)
      HGCommandWriter::ModelSetBoneMatricesComposed(w, entity_, *set, world_, model_->bones);
    else if (set->mode == MdlMtx::kModeModel)
      HGCommandWriter::ModelSetBoneMatricesMultiplied(w, entity_, *set, world_);
    else if (set->mode == MdlMtx::kModeWorld)
      HGCommandWriter::ModelSetBoneMatrices(w, entity_, *set);
  }
  if (bits & kBitMeshMasks) HGCommandWriter::ModelSetMeshMasks(w, entity_, meshMask16_, meshMask32_);
  // Bit 7 of this byte is the pending shadow-skip request, not part of the variant, so it is
  // masked off.
  if (bits & kBitShaderVariant) HGCommandWriter::ModelSetShaderVariant(w, entity_, shaderVariant_ & 0x7F);
  if (bits & kBitEffectParam) HGCommandWriter::ModelSetEffectParam(w, entity_, effectParam_, effectWeight_);
  if (bits & kBitDrawParamTargets) {
    // Bit 0 of flag byte 0 replaces the half-second blend with a duration of -1. Of the presets in
    // MakeDrawFlags only category 0 (103) has that bit; 102, 96 and 16 do not.
    const tl_float32 duration = (flags_.bytes[0] & 1) ? -1.0f : kBlendSeconds;
    HGCommandWriter::ModelSetDrawParamTargets(w, entity_, duration, GetPackedParamId(0), GetPackedParamId(1),
                                              GetPackedParamId(2));
  }
  if (bits & kBitOwnBlend) HGCommandWriter::ModelSetOwnBlendTarget(w, entity_, kBlendSeconds, ownBlendTarget_);
  if (bits & kBitVisible) HGCommandWriter::ModelSetVisible(w, entity_, (visibility_ & 7) == 7 ? 1 : 0);
  if (bits & kBitAlpha) HGCommandWriter::ModelSetAlpha(w, entity_, alpha_);
  if (bits & kBitLightScale) HGCommandWriter::ModelSetLightScale(w, entity_, lightScale_);
  if (bits & kBitDrawGroupMask) HGCommandWriter::SetDrawEntityDrawGroupMask(w, entity_, groupMask_);
  if (bits & kBitClearHistory) HGCommandWriter::ModelClearHistory(w, entity_);
  // A request lasts one update: the first sends 1, drops bit 7 and arms the one-shot bit again,
  // and the next finds bit 7 clear and sends 0. Without the second pass the entity would never be
  // told that the skip has ended.
  if (bits & kBitShadowSkip) {
    const bool skip = (shaderVariant_ & 0x80) != 0;
    HGCommandWriter::ModelSetShadowSkip(w, entity_, skip ? 1 : 0);
    if (skip) {
      shaderVariant_ &= 0x7F;
      oneShot_ |= kBitShadowSkip;
    }
  }
  // Sent on every update, even with no bit set, and last, so that new blend targets come before
  // the time step in the stream.
  HGCommandWriter::ModelAdvanceBlends(w, entity_, step);
}

void ZarnModel::MakeDrawFlags(ZarnDrawFlags* flags, tl_int32 category) {
  static const tl_uint8 kPresets[5][4] = {
      {103, 1, 7, 0}, {102, 2, 15, 0}, {102, 0x33, 15, 0}, {96, 4, 15, 255}, {16, 5, 0, 255},
  };
  // Negative categories leave the record unchanged as well.
  if (category < 0 || category > 4) return;
  const tl_uint8* p = kPresets[category];
  flags->bytes[0] = p[0];
  // Bit 7 belongs to the caller: a byte of 0x85 with category 2 becomes 0x80 | 0x33 = 0xB3.
  flags->bytes[1] = static_cast<tl_uint8>((flags->bytes[1] & 0x80) | p[1]);
  flags->bytes[2] = p[2];
  flags->bytes[3] = p[3];
}

// Touches the own set only; while an external set is in place, that one is still sent. Either bit
// of kBitBones is enough to trigger the send.
void ZarnModel::ResetPose() {
  if (model_) ownMatrices_.CopyFrom(model_->bindMatrices);
  oneShot_ |= 0x2;
}

const MdlObj* ZarnModel::GetBoneTable() const { return model_ ? &model_->bones : nullptr; }

tl_int32 ZarnModel::CountDmyPolys220To228() const {
  if (!model_) return 0;
  tl_int32 n = 0;
  const MdlDmy& d = model_->dummies;
  for (tl_int32 i = 0; i < d.dummyCount; ++i)
    if (d.dummies[i].refId >= 220 && d.dummies[i].refId <= 228) ++n;
  return n;
}

// With the initial visibility byte 0x5F the area is 0x5F >> 3 = 11, so light index 0 packs to 11
// << 8 = 2816, while the initial fog and scattering indices of 255 have bit 7 set and give -1. Any
// k other than 0 or 1 reads the scattering index.
tl_int32 ZarnModel::GetPackedParamId(tl_int32 k) const {
  const tl_uint8 index = k == 0 ? lightIndex_ : k == 1 ? fogIndex_ : scatteringIndex_;
  if ((visibility_ & 0x80) || (index & 0x80)) return -1;
  return ((visibility_ >> 3) & 0x7F) << 8 | index;
}

// The result may point into temp, so temp has to live as long as *out is used. It starts from
// GetMdlMtx, so the queries follow the same external or active set that Update sends.
bool ZarnModel::WorldSet(MdlMtx* temp, const MdlMtx** out) {
  *out = MdlMtx::InWorld(*GetMdlMtx(), world_, model_ ? &model_->bones : nullptr, temp);
  return *out != nullptr;
}

tl_int32 ZarnModel::GetDmyPolyMatrices44(Mtx44* out, tl_int16 id, tl_int32 capacity) {
  if (!model_) return 0;
  // A null output is answered from the bind matrices, so this path does not depend on the mode of
  // the current set; the path below returns 0 when the mode is unknown.
  if (!out) return model_->dummies.GetMatrices44(id, nullptr, capacity, model_->bindMatrices, model_->inverseBindMatrices);
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return 0;
  return model_->dummies.GetMatrices44(id, out, capacity, *pose, model_->inverseBindMatrices);
}

void ZarnModel::GetDmyPolyMatrix44(Mtx44* out, tl_int16 id) {
  if (GetDmyPolyMatrices44(out, id, 1) != 1) *out = Mtx44Identity;
}

void ZarnModel::GetDmyPolyPosition(Vec4* out, tl_int16 id) {
  Mtx44 m;
  // The translation is the fourth row, as the matrices act on row vectors. A missing dummy gives
  // the origin, so a caller that must tell the two apart needs the count from
  // GetDmyPolyMatrices44.
  if (GetDmyPolyMatrices44(&m, id, 1) == 1)
    *out = Vec4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
  else
    *out = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
}

tl_int32 ZarnModel::GetDmyPolyMatrices34(Mtx34* out, tl_int16 id, tl_int32 capacity) {
  if (!model_) return 0;
  if (!out) return model_->dummies.GetMatrices34(id, nullptr, capacity, model_->bindMatrices, model_->inverseBindMatrices);
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return 0;
  return model_->dummies.GetMatrices34(id, out, capacity, *pose, model_->inverseBindMatrices);
}

void ZarnModel::GetDmyPolyMatrix34(Mtx34* out, tl_int16 id) {
  if (GetDmyPolyFirstMatrix34(id, out) != 1) *out = Mtx34Identity;
}

// Unlike GetDmyPolyMatrices34, this resolves the world set even for a null output, so an unknown
// mode gives 0 there too.
tl_int32 ZarnModel::GetDmyPolyFirstMatrix34(tl_int16 id, Mtx34* out) {
  if (!model_) return 0;
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return 0;
  return model_->dummies.GetMatrices34(id, out, 1, *pose, model_->inverseBindMatrices);
}

tl_int32 ZarnModel::GetDmyPolyFirstOrthoMatrix34(tl_int16 id, Mtx34* out) {
  if (!model_) return 0;
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return 0;
  return model_->dummies.GetFirstOrthoMatrix34(id, out, *pose, model_->inverseBindMatrices);
}

const MdlDmyRecord* ZarnModel::CollectDmyPolyMatrices34InRange(TLUT::TLVector<Mtx34>* out, tl_int16 lo, tl_int16 hi) {
  if (!model_) return nullptr;
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return nullptr;
  return model_->dummies.AppendRangeMatrices34(lo, hi, out, *pose, model_->inverseBindMatrices);
}

const MdlDmyRecord* ZarnModel::CollectDmyPolyMatrices(TLUT::TLVector<Mtx44>* out, tl_int16 lo, tl_int16 hi) {
  if (!model_) return nullptr;
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return nullptr;
  return model_->dummies.AppendRangeMatrices44(lo, hi, out, *pose, model_->inverseBindMatrices);
}

tl_int32 ZarnModel::CollectDmyPolyMatricesForId(TLUT::TLVector<Mtx44>* out, tl_int16 id) {
  if (!model_) return 0;
  TempMdlMtx temp;
  const MdlMtx* pose = nullptr;
  if (!WorldSet(&temp, &pose)) return 0;
  return model_->dummies.AppendMatrices44(id, out, *pose, model_->inverseBindMatrices);
}

void ZarnModel::SetWorldMatrix(const Mtx34& world) {
  // An unchanged matrix costs no command. A changed one resends the bones, because the world
  // matrix reaches the entity only multiplied into them.
  if (SameMatrix(world, world_)) return;
  world_ = world;
  oneShot_ |= kBitBones;
}

void ZarnModel::SetMeshMasks(tl_uint32 mask16, tl_uint32 mask32) {
  meshMask16_ = mask16;
  meshMask32_ = mask32;
  oneShot_ |= kBitMeshMasks;
}

void ZarnModel::SetDrawParam7(tl_uint8 v) {
  // Compares and replaces only the low seven bits, so a pending shadow-skip request in bit 7
  // survives: with the byte at 0x81 a value of 1 changes nothing.
  if ((shaderVariant_ & 0x7F) == (v & 0x7F)) return;
  shaderVariant_ = static_cast<tl_uint8>((shaderVariant_ & 0x80) | (v & 0x7F));
  oneShot_ |= kBitShaderVariant;
}

void ZarnModel::RequestShadowSkip() {
  shaderVariant_ |= 0x80;
  oneShot_ |= kBitShadowSkip;
}

void ZarnModel::SetVisibleBits(tl_uint8 bits) {
  visibility_ = static_cast<tl_uint8>((visibility_ & ~7u) | (bits & 7u));
  oneShot_ |= kBitVisible;
}

void ZarnModel::SetArea(tl_int32 area) {
  // A negative area sets bit 7 and keeps the old area bits. Any other clears bit 7 and stores four
  // bits: area 11 with all three visible bits gives 0x58 | 7 = 0x5F, and 16 wraps to 0.
  if (area < 0)
    visibility_ |= 0x80;
  else
    visibility_ = static_cast<tl_uint8>((visibility_ & 0x07) | ((area & 0x0F) << 3));
  oneShot_ |= kBitDrawParamTargets;
}

void ZarnModel::SetParamBank(tl_int32 bank) {
  // Bank -1 becomes 0x1F << 3 = 0xF8; its bit 7 makes GetPackedParamId return -1, and GetParamBank
  // reads it back as -1. Five signed bits hold -16 to 15.
  visibility_ = static_cast<tl_uint8>((visibility_ & 0x07) | ((static_cast<tl_uint32>(bank) & 0x1F) << 3));
  oneShot_ |= kBitDrawParamTargets;
}

void SetModelParamBankIfChanged(tl_int32 bank, ZarnModel* model) {
  if (model && model->GetParamBank() != bank) model->SetParamBank(bank);
}

void SetModelColorIfChanged(const DrawGroupMask& colour, ZarnModel* model) {
  if (!model || std::memcmp(colour.words, model->GetDrawGroupMask().words, sizeof colour.words) == 0) return;
  model->SetDrawGroupMask(colour);
}

void ZarnModel::SetDrawParamIndices(tl_uint8 light, tl_uint8 fog, tl_uint8 scattering) {
  lightIndex_ = light;
  fogIndex_ = fog;
  scatteringIndex_ = scattering;
  // The three targets travel in one command, so any index change resends them all.
  oneShot_ |= kBitDrawParamTargets;
}

void ZarnModel::SetOwnBlendTarget(tl_int16 id) {
  ownBlendTarget_ = id;
  oneShot_ |= kBitOwnBlend;
}

void ZarnModel::SetAlpha(tl_float32 alpha) {
  alpha_ = alpha;
  oneShot_ |= kBitAlpha;
}

void ZarnModel::SetLightScale(tl_float32 scale) {
  lightScale_ = scale;
  oneShot_ |= kBitLightScale;
}

void ZarnModel::SetDrawGroupMask(const DrawGroupMask& mask) {
  groupMask_ = mask;
  oneShot_ |= kBitDrawGroupMask;
}

// ---- kinds ----

ObjModel::ObjModel(const ZarnDrawFlags& flags, const FlverModel* model, TLHG::HGSystem* system)
    : ZarnModel(model, flags, system) {
  SendMaskPreset(2);
}

MapModel::MapModel(const ZarnDrawFlags& flags, const FlverModel* model, TLHG::HGSystem* system)
    : ZarnModel(model, flags, system) {
  SendMaskPreset(1);
}

MapModel* MapModel::Create(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system) {
  if (!model) return nullptr;
  // The caller owns the new instance.
  return new (std::nothrow) MapModel(flags, model, system);
}

ChrModel::ChrModel(const FlverModel* model, const ZarnDrawFlags& flags, TLHG::HGSystem* system)
    : ZarnModel(model, flags, system) {
  SendMaskPreset(4);
}

ChrModel::~ChrModel() {
  // The instance leaves the physics world before it is deleted; the model has owned it since
  // AttachPhysics. The base destructor releases the draw entity afterwards.
  if (physics_) {
    physics_->RemoveFromWorld();
    delete physics_;
    physics_ = nullptr;
  }
  // Points back to the base's own set, because the physics set is destroyed before the base part.
  active_ = &ownMatrices_;
}

void ChrModel::Update(tl_float32 step) {
  const tl_uint32 persistent = persistent_;
  // A world-space physics set is sent directly, ahead of any external set. The bone bits are then
  // masked so that the base update does not send bones a second time; the persistent bits are
  // restored afterwards, while the one-shot bits stay spent.
  if (((persistent_ | oneShot_) & kBitBones) && physics_ && physicsMatrices_.mode == MdlMtx::kModeWorld) {
    if (entity_ && Writer()) HGCommandWriter::ModelSetBoneMatrices(Writer(), entity_, physicsMatrices_);
    persistent_ &= ~kBitBones;
    oneShot_ &= ~kBitBones;
  }
  ZarnModel::Update(step);
  persistent_ = persistent;
}

void ChrModel::AttachPhysics(ChrModelPhysics* instance, bool flag) {
  // A second instance is refused and stays with the caller; an accepted one is deleted by the
  // destructor.
  if (!instance || physics_) return;
  physics_ = instance;
  physics_->SetCollisionFilters(53, flag ? 53u : 0x4000000Du);
  // Flag bits: 1 means waiting to be added to the world, 2 simulating, 4 warp requested. Attaching
  // leaves 3, so the next UpdatePhysics places the instance first.
  physicsFlags_ = 2;
  for (tl_int32& p : physicsParams_) p = 0;
  physicsMatrices_.Resize(ownMatrices_.matrixCount);
  MdlMtx::TransformAllToWorld(&physicsMatrices_, world_, ownMatrices_);
  active_ = &physicsMatrices_;
  physicsFlags_ |= 1;
}

// Has to run before Update in a frame for its result to go out in that frame, since it only writes
// the physics set and marks the bones.
void ChrModel::UpdatePhysics(tl_float32 step, bool stop) {
  if (!physics_) return;
  if (physicsFlags_ & 5) {
    // The transform is set before adding or warping, so the instance appears at the model's
    // current world matrix.
    physics_->SetTransform(world_);
    if (physicsFlags_ & 1) {
      physics_->AddToWorld();
      physicsFlags_ = static_cast<tl_uint8>((physicsFlags_ & ~1) | 2);
    }
    if (physicsFlags_ & 4) {
      physics_->Warp();
      physicsFlags_ &= static_cast<tl_uint8>(~4);
    }
    // The pose may have jumped, so the history is cleared along with the bones being resent.
    oneShot_ |= 0x2 | kBitClearHistory;
  }
  if (stop) {
    // Stops once: bit 2 is cleared, and further calls with stop return without touching the frozen
    // pose. The first call without stop takes the last branch, resets the bodies to that pose and
    // sets the bit; simulation resumes on the call after.
    if (physicsFlags_ & 2) {
      physics_->Stop(&physicsMatrices_);
      physicsFlags_ &= static_cast<tl_uint8>(~2);
    }
    return;
  }
  if (physicsFlags_ & 2) {
    TempMdlMtx target;
    // The animated pose comes from the own set, not the active one, which is the physics result
    // here. If the own set is neither local with model data nor model-space, the last physics
    // result stays the target.
    const MdlMtx* pose = &physicsMatrices_;
    if (ownMatrices_.mode == MdlMtx::kModeLocal && model_) {
      target.Resize(ownMatrices_.matrixCount);
      MdlMtx::ComposeToWorld(&target, world_, ownMatrices_, model_->bones);
      pose = &target;
    } else if (ownMatrices_.mode == MdlMtx::kModeModel) {
      target.Resize(ownMatrices_.matrixCount);
      MdlMtx::TransformAllToWorld(&target, world_, ownMatrices_);
      pose = &target;
    }
    if (pose != &physicsMatrices_) physicsMatrices_.CopyFrom(*pose);
    // Target and result are the same set, so an implementation must finish reading the target
    // before it writes the result.
    physics_->Simulate(physicsMatrices_, step, &physicsMatrices_, physicsParams_);
  } else {
    physics_->ResetToPose(physicsMatrices_);
    physicsFlags_ |= 2;
  }
  oneShot_ |= 0x2;
}

// Bit i of the mask selects parameter i: mask 5 writes parameters 0 and 2. Bits above 7 are
// ignored.
void ChrModel::SetPhysicsParams(tl_uint32 mask, tl_int32 value) {
  for (int i = 0; i < 8; ++i)
    if (mask & (1u << i)) physicsParams_[i] = value;
}

void ChrModel::SetEffectParam(tl_uint8 flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second,
                              tl_uint32 attribute) {
  const tl_int32 id = ChrTypeEffectParamId(flag, chrType, first, second, attribute);
  // The weight is tested too, since it starts at 0 and SetShaderParamPair can change it; the first
  // call therefore sends the look even when the id is 0.
  if (id == effectParam_ && effectWeight_ == 1.0f) return;
  effectParam_ = static_cast<tl_uint8>(id);
  effectWeight_ = 1.0f;
  oneShot_ |= kBitEffectParam;
}

void ChrModel::SetShaderVariant(tl_uint32 chrType, tl_uint32 attribute, tl_uint8 flag) {
  const tl_int32 v = ChrTypeShaderVariant(chrType, attribute, flag);
  if (v == (shaderVariant_ & 0x7F)) return;
  // Keeps bit 7, so a variant change does not cancel a pending shadow-skip request.
  shaderVariant_ = static_cast<tl_uint8>((shaderVariant_ & 0x80) | v);
  oneShot_ |= kBitShaderVariant;
}

}  // namespace NS_ZARN
