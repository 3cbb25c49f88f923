/*
 * Holds the game-side state of a body with attached parts and turns changes to it into commands
 * for one draw entity. Setters store a value and raise bits in oneShot_; Update joins those with
 * persistent_, clears the one-shot set and writes the matching commands. Three arrays indexed by
 * part hold the part records, their own matrices and their bone maps, and attaching or detaching
 * keeps record and map in step. The dummy queries work directly from the stored matrices, so they
 * see a change before any update has sent it.
 */
#include "Source/ModelDraw/ZarnAsmModel.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ZarnAsmModel, "ZarnAsmModel");

namespace {

constexpr tl_float32 kBlendSeconds = 0.5f;
constexpr tl_uint8 kKindBones = 1, kKindDummy = 2;

const MdlObj& EmptyBones() {
  static const MdlObj empty;
  return empty;
}

}  // namespace

ZarnAsmModel::ZarnAsmModel(const ZarnDrawFlags& flags, const FlverModel* body, tl_int32 partCount,
                           TLHG::HGSystem* system)
    : body_(body), flags_(flags), world_(Mtx34Identity), partCount_(partCount > 0 ? partCount : 0), system_(system) {
  if (!system_) {
    HgManImp* man = HgManImp::GetInstance();
    system_ = man ? man->GetHGSystem() : nullptr;
  }
  // A count of zero or less leaves the three arrays null; the range tests then refuse every part
  // index, so the arrays are not reached through them.
  if (partCount_ > 0) {
    const size_t count = static_cast<size_t>(partCount_);
    parts_ = new AsmModelPart[count];
    partMatrices_ = new MdlMtx[count];
    boneMaps_ = new MdlObjIdxTrans[count];
  }
  // The pose is copied before the system is checked, so a model without a system or entity can
  // still answer the dummy queries.
  if (body_) bodyMatrices_.CopyFrom(body_->bindMatrices);
  if (!system_) return;
  // Without room for the seed the model is not drawn (traced) and keeps no entity.
  bool recorded = false;
  const tl_uint32 handle = CreateAsmModelDraw(system_, body_, flags_, static_cast<tl_int16>(partCount_), &recorded);
  if (recorded) entity_ = handle;
}

ZarnAsmModel::~ZarnAsmModel() {
  // The entity is given back by a command, which needs a writer; a model that never got an entity
  // has nothing to release.
  if (entity_ && Writer()) HGCommandWriter::ReleaseEntity(Writer(), entity_);
  entity_ = 0;
  delete[] boneMaps_;
  delete[] partMatrices_;
  delete[] parts_;
}

TLHG::HGCommandWriter* ZarnAsmModel::Writer() const { return system_ ? system_->GetWriter() : nullptr; }

// Traces each refusal. The dummy queries and GetPartMdlMtx make the same test themselves,
// silently.
bool ZarnAsmModel::InRange(tl_int32 part) const {
  if (part >= 0 && part < partCount_) return true;
  TLTrace("ZarnAsmModel: part %d is outside the %d parts; ignored", part, partCount_);
  return false;
}

void ZarnAsmModel::EmptyBoneMap(tl_int32 part) { boneMaps_[part].Build(EmptyBones(), EmptyBones()); }

void ZarnAsmModel::Update(tl_float32 step) {
  const tl_uint32 bits = persistent_ | oneShot_;
  // Cleared before the entity and writer are checked, so an update without either discards the
  // pending one-shot changes. Clearing here, not at the end, also lets the shadow-skip step below
  // raise a bit for the next update.
  oneShot_ = 0;
  TLHG::HGCommandWriter* w = Writer();
  if (!entity_ || !w) return;
  // Either bit sends the matrices: SetWorldMatrix raises only bit 0, yet the composed and
  // multiplied forms depend on the world matrix too.
  if (bits & kBitBones) {
    const MdlMtx& set = bodyMatrices_;
    // The mode of the set picks the command: local matrices also need the world matrix and the
    // body's bones, model-space ones only the world matrix, and world ones go as they are. A local
    // set without a body, or any other mode, sends nothing.
    if (set.mode == MdlMtx::kModeLocal && body_)
      HGCommandWriter::AsmModelSetBoneMatricesComposed(w, entity_, set, world_, body_->bones);
    else if (set.mode == MdlMtx::kModeModel)
      HGCommandWriter::AsmModelSetBoneMatricesMultiplied(w, entity_, set, world_);
    else if (set.mode == MdlMtx::kModeWorld)
      HGCommandWriter::AsmModelSetBoneMatrices(w, entity_, set);
  }
  if (bits & kBitPosition)
    HGCommandWriter::AsmModelSetPosition(w, entity_, Vec4{world_.m[0][3], world_.m[1][3], world_.m[2][3], 0.0f});
  if (bits & (1u << 2)) HGCommandWriter::AsmModelSetMeshMasks(w, entity_, meshMask16_, meshMask32_);
  // Bit 7 of this byte is the shadow-skip flag, so it is masked off the variant.
  if (bits & (1u << 3)) HGCommandWriter::AsmModelSetShaderVariant(w, entity_, shaderVariant_ & 0x7F);
  if (bits & (1u << 4)) HGCommandWriter::AsmModelSetEffectId(w, entity_, effectParam_);
  // The three targets share one command: a change to one index sends the other two again with
  // their current ids.
  if (bits & (7u << 5))
    HGCommandWriter::AsmModelSetDrawParamTargets(w, entity_, kBlendSeconds, GetPackedParamId(0), GetPackedParamId(1),
                                                 GetPackedParamId(2));
  if (bits & (1u << 8)) HGCommandWriter::AsmModelSetOwnBlendTarget(w, entity_, kBlendSeconds, ownBlendTarget_);
  // All three low bits must be set: the initial 0x5F gives 1, while 0x5E gives 0.
  if (bits & (1u << 9)) HGCommandWriter::AsmModelSetVisible(w, entity_, (visibility_ & 7) == 7 ? 1 : 0);
  if (bits & (1u << 10)) HGCommandWriter::AsmModelSetAlpha(w, entity_, alpha_);
  if (bits & (1u << 11)) HGCommandWriter::AsmModelSetLightScale(w, entity_, lightScale_);
  if (bits & (1u << 12)) HGCommandWriter::SetDrawEntityDrawGroupMask(w, entity_, groupMask_);
  if (bits & (1u << 13)) HGCommandWriter::AsmModelSetSkinColor(w, entity_, skinColour_);
  if (bits & (1u << 14)) HGCommandWriter::AsmModelSetHairColor(w, entity_, hairColour_);
  if (bits & (1u << 15)) HGCommandWriter::AsmModelSetEnvVector(w, entity_, envVector_);
  if (bits & kBitScale) HGCommandWriter::AsmModelSetScale(w, entity_, scale_);
  if (bits & (1u << 16)) HGCommandWriter::AsmModelSetEnvWords(w, entity_, envWords_[0], envWords_[1]);
  if (bits & kBitParts) HGCommandWriter::AsmModelSetParts(w, entity_, parts_, partCount_);
  if (bits & kBitPartMatrices) {
    for (tl_int32 i = 0; i < partCount_; ++i) {
      const AsmModelPart& p = parts_[i];
      if (!(p.flags & kAsmPartOwnMatrices) || !p.model) continue;
      // The own set must have exactly one matrix per bone of the part's current model. A part
      // skipped here is not remembered; its matrices go out only when an update next has this bit
      // set.
      if (partMatrices_[i].matrixCount != p.model->bones.boneCount) continue;
      HGCommandWriter::AsmModelSetPartMatrices(w, entity_, i, partMatrices_[i]);
    }
  }
  if (bits & kBitClearHistory) HGCommandWriter::AsmModelClearHistory(w, entity_);
  if (bits & kBitShadowSkip) {
    const bool skip = (shaderVariant_ & 0x80) != 0;
    HGCommandWriter::AsmModelSetShadowSkip(w, entity_, skip ? 1 : 0);
    // A skip lasts for one update. With the byte at 0x83 this update sends 1 and leaves 0x03, and
    // the bit raised here makes the next one send 0. A new request in between sets bit 7 again, so
    // 1 is sent once more.
    if (skip) {
      shaderVariant_ &= 0x7F;
      oneShot_ |= kBitShadowSkip;
    }
  }
  // Sent even when no bit is set, and after the commands that give new blend targets.
  HGCommandWriter::AsmModelAdvanceBlends(w, entity_, step);
}

void ZarnAsmModel::AttachPartToBones(tl_int32 part, bool option, const FlverModel* model) {
  if (!InRange(part)) return;
  AsmModelPart& p = parts_[part];
  const bool optionSet = (p.flags & kAsmPartScaled) != 0;
  // An identical attachment returns early, so calling this every frame neither rebuilds the bone
  // map nor sends the part table again.
  if (p.model == model && (p.flags & kAsmPartKindMask) == kKindBones && optionSet == option && p.dummyId == -1)
    return;
  p.model = model;
  // The hidden and own-matrices flags belong to the slot and survive a change of model; the kind
  // and option flags are replaced, which also drops a kAsmPartFrameDummy left by a dummy
  // attachment.
  p.flags = static_cast<tl_uint8>((p.flags & (kAsmPartHidden | kAsmPartOwnMatrices)) | kKindBones |
                                  (option ? kAsmPartScaled : 0));
  p.dummyId = -1;
  // The map links two skeletons, so it needs both models. A null model still leaves the slot with
  // the bones kind, but the dummy queries treat it as empty because they test the model.
  if (model && body_)
    boneMaps_[part].Build(body_->bones, model->bones);
  else
    EmptyBoneMap(part);
  oneShot_ |= kBitParts;
}

void ZarnAsmModel::AttachPartToDmyPoly(tl_int32 part, bool option, const FlverModel* model, tl_int16 dummyId) {
  if (!InRange(part)) return;
  AsmModelPart& p = parts_[part];
  // The option is a different flag here than in AttachPartToBones: kAsmPartFrameDummy instead of
  // kAsmPartScaled.
  const bool optionSet = (p.flags & kAsmPartFrameDummy) != 0;
  if (p.model == model && (p.flags & kAsmPartKindMask) == kKindDummy && !(p.flags & kAsmPartScaled) &&
      optionSet == option && p.dummyId == dummyId)
    return;
  p.model = model;
  p.flags = static_cast<tl_uint8>((p.flags & (kAsmPartHidden | kAsmPartOwnMatrices)) | kKindDummy |
                                  (option ? kAsmPartFrameDummy : 0));
  // The id is not looked up in the body here; if the body has no such dummy, the placement queries
  // report it later by failing.
  p.dummyId = dummyId;
  // A part at a dummy does not go through a bone map, so one left by an earlier bones attachment
  // is emptied.
  EmptyBoneMap(part);
  oneShot_ |= kBitParts;
}

void ZarnAsmModel::DetachPart(tl_int32 part) {
  if (!InRange(part)) return;
  AsmModelPart& p = parts_[part];
  // Both tests are needed: attaching a null model leaves a kind without a model, and that slot
  // still has to be reset.
  if (!p.model && (p.flags & kAsmPartKindMask) == 0) return;
  p.model = nullptr;
  // The slot's own matrices and its flag for them are kept, so the next model attached here meets
  // them again.
  p.flags &= kAsmPartHidden | kAsmPartOwnMatrices;
  p.dummyId = -1;
  EmptyBoneMap(part);
  oneShot_ |= kBitParts;
}

void ZarnAsmModel::SetPartOwnMatrices(bool on, tl_int32 part) {
  if (!InRange(part)) return;
  if (on)
    parts_[part].flags |= kAsmPartOwnMatrices;
  else
    parts_[part].flags &= static_cast<tl_uint8>(~kAsmPartOwnMatrices);
  // Marks the part table only. The matrices themselves need kBitPartMatrices, which MarkChanged
  // can raise.
  oneShot_ |= kBitParts;
}

const MdlMtx* ZarnAsmModel::GetPartMdlMtx(tl_int32 part) const {
  if (part < 0 || part >= partCount_) return nullptr;
  // The own-matrices flag is not consulted: a set that holds matrices is returned even while the
  // flag is off.
  if (partMatrices_[part].matrixCount > 0 || !parts_[part].model) return &partMatrices_[part];
  return &parts_[part].model->bindMatrices;
}

bool ZarnAsmModel::GetBodyDmyPolyMatrix34(Mtx34* out, tl_int16 id) {
  *out = Mtx34Identity;
  if (!body_) return false;
  TempMdlMtx temp;
  // The set is brought into world space with temp as working room, so temp must live as long as
  // pose is used.
  const MdlMtx* pose = MdlMtx::InWorld(bodyMatrices_, world_, &body_->bones, &temp);
  if (!pose) return false;
  // Room for one matrix limits the search to the first dummy of the id; any count but 1 is
  // reported as not found.
  return body_->dummies.GetMatrices34(id, out, 1, *pose, body_->inverseBindMatrices) == 1;
}

bool ZarnAsmModel::GetPartDmyPolyMatrix34(tl_int32 part, Mtx34* out) {
  *out = Mtx34Identity;
  if (part < 0 || part >= partCount_) return false;
  const AsmModelPart& p = parts_[part];
  // Only a part at a dummy has a single placement. It is worked out anew from the body's current
  // pose on each call, not stored.
  if (!p.model || (p.flags & kAsmPartKindMask) != kKindDummy) return false;
  return GetBodyDmyPolyMatrix34(out, p.dummyId);
}

void ZarnAsmModel::SetWorldMatrix(const Mtx34& world) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // One differing component is enough to copy the whole matrix. A NaN never equals itself, so
      // a matrix holding one is marked on every call.
      if (!(world.m[r][c] == world_.m[r][c])) {
        world_ = world;
        oneShot_ |= kBitPosition;
        return;
      }
    }
  }
}

void ZarnAsmModel::SetDrawParam4(const Vec4& scale) {
  // Widening a float to double is exact, so the comparison gives the same result as it would on
  // the floats.
  const double a[4] = {scale.x, scale.y, scale.z, scale.w};
  const double b[4] = {scale_.x, scale_.y, scale_.z, scale_.w};
  for (int i = 0; i < 4; ++i) {
    if (!(a[i] == b[i])) {
      scale_ = scale;
      oneShot_ |= kBitScale;
      return;
    }
  }
}

void ZarnAsmModel::ResetPose() {
  if (body_) bodyMatrices_.CopyFrom(body_->bindMatrices);
  // Bit 1 alone sends the bone matrices without the position command. It is raised even without a
  // body, when the set stays as it was.
  oneShot_ |= 0x2;
}

tl_int32 ZarnAsmModel::GetPackedParamId(tl_int32 k) const {
  const tl_uint8 index = k == 0 ? lightIndex_ : k == 1 ? fogIndex_ : scatteringIndex_;
  // Bit 7 is the sign of the five-bit display value, so a negative value turns off all three ids;
  // an index of 128 or more turns off just its own.
  if ((visibility_ & 0x80) || (index & 0x80)) return -1;
  // The display value forms the high byte and the index the low one: the initial 0x5F gives 11, so
  // light index 5 packs to 11 * 256 + 5 = 2821. The initial fog index of 255 has already returned
  // -1.
  return ((visibility_ >> 3) & 0x7F) << 8 | index;
}

// ---- part dummies and the change-tracked display values

const MdlMtx* ZarnAsmModel::PartDummyPose(tl_int32 part, MdlMtx* temp, const MdlObjIdxTrans** trans) {
  *trans = nullptr;
  if (part < 0 || part >= partCount_ || !body_) return nullptr;
  const AsmModelPart& p = parts_[part];
  if (!p.model) return nullptr;
  const tl_uint8 kind = p.flags & kAsmPartKindMask;
  // A skinned part has no pose of its own here: the caller gets the body's world set together with
  // the map from the part's bones to the body's.
  if (kind == kKindBones) {
    *trans = &boneMaps_[part];
    return MdlMtx::InWorld(bodyMatrices_, world_, &body_->bones, temp);
  }
  if (kind != kKindDummy) return nullptr;
  Mtx34 placement;
  // The body dummy's world matrix takes the place of the world matrix for the part's own set. If
  // the dummy is not found there is no pose, and the queries return 0.
  if (!GetBodyDmyPolyMatrix34(&placement, p.dummyId)) return nullptr;
  const MdlMtx* set = GetPartMdlMtx(part);
  return set ? MdlMtx::InWorld(*set, placement, &p.model->bones, temp) : nullptr;
}

// Reads the part's model without a check, so call it only with a pose that PartDummyPose returned
// for the same part; that pose is null for a part without a model.
Mtx44 ZarnAsmModel::PartDummyMatrix44(tl_int32 part, const MdlDmyRecord& d, const MdlMtx& pose,
                                      const MdlObjIdxTrans* trans) const {
  const FlverModel& m = *parts_[part].model;
  return trans ? m.dummies.FrameMatrix44(d, pose, m.inverseBindMatrices, trans)
               : m.dummies.WorldMatrix44(d, pose, m.inverseBindMatrices);
}

tl_int32 ZarnAsmModel::GetPartDmyPolyMatrices34(Mtx34* out, tl_int32 part, tl_int16 id, tl_int32 capacity) {
  if (part < 0 || part >= partCount_ || !body_ || !parts_[part].model) return 0;
  const FlverModel& m = *parts_[part].model;
  // Without an output array no pose is worked out and the bind matrices are passed instead. The
  // result therefore does not depend on whether the part can be placed, whereas a call with an
  // array returns 0 when it cannot.
  if (!out) return m.dummies.GetMatrices34(id, nullptr, capacity, m.bindMatrices, m.inverseBindMatrices);
  TempMdlMtx temp;
  const MdlObjIdxTrans* trans = nullptr;
  const MdlMtx* pose = PartDummyPose(part, &temp, &trans);
  if (!pose) return 0;
  if (trans) return m.dummies.GetFrameMatrices34Trans(id, out, capacity, trans, *pose, m.inverseBindMatrices);
  return m.dummies.GetMatrices34(id, out, capacity, *pose, m.inverseBindMatrices);
}

tl_int32 ZarnAsmModel::GetPartDmyPolyMatrices44(Mtx44* out, tl_int32 part, tl_int16 id, tl_int32 capacity) {
  if (part < 0 || part >= partCount_ || !body_ || !parts_[part].model) return 0;
  const MdlDmy& dummies = parts_[part].model->dummies;
  const MdlDmyId* e = dummies.FindId(id);
  if (!e) return 0;
  // An id's dummies are contiguous and end where the next entry begins: first indices 4 and 7 mean
  // dummies 4, 5 and 6. The last id therefore needs an entry after it too.
  tl_int32 n = e[1].firstIndex - e->firstIndex;
  if (n > capacity) n = capacity < 0 ? 0 : capacity;
  // A null array asks for the count only, and that count is already limited by capacity: 3 dummies
  // with capacity 2 give 2.
  if (!out || n == 0) return n;
  TempMdlMtx temp;
  const MdlObjIdxTrans* trans = nullptr;
  const MdlMtx* pose = PartDummyPose(part, &temp, &trans);
  if (!pose) return 0;
  for (tl_int32 i = 0; i < n; ++i) out[i] = PartDummyMatrix44(part, dummies.dummies[e->firstIndex + i], *pose, trans);
  return n;
}

void ZarnAsmModel::GetPartDmyPolyMatrix44(Mtx44* out, tl_int32 part, tl_int16 id) {
  // An empty part, an unknown id and a part that cannot be placed all end in the identity, so the
  // caller cannot tell them apart.
  if (GetPartDmyPolyMatrices44(out, part, id, 1) != 1) *out = Mtx44Identity;
}

tl_int32 ZarnAsmModel::CollectPartDmyPolyMatrices206(TLUT::TLVector<Mtx44>* out, tl_int32 part) {
  if (!out || part < 0 || part >= partCount_ || !body_ || !parts_[part].model) return 0;
  const FlverModel& m = *parts_[part].model;
  // Looked up first so that no pose is worked out for a model without this id.
  if (!m.dummies.FindId(206)) return 0;
  TempMdlMtx temp;
  const MdlObjIdxTrans* trans = nullptr;
  const MdlMtx* pose = PartDummyPose(part, &temp, &trans);
  if (!pose) return 0;  // not placed: nothing appended
  // A part on the body's bones follows them through its bone map; one at a body dummy
  // is placed there with its own set.
  return m.dummies.AppendId206Matrices44Trans(out, trans, *pose, m.inverseBindMatrices);
}

void ZarnAsmModel::DebugDrawPartDummies(EzDraw* ezDraw, tl_int32 part) {
  if (!ezDraw || part < 0 || part >= partCount_ || !parts_[part].model) return;
  TempMdlMtx temp;
  const MdlObjIdxTrans* trans = nullptr;
  const MdlMtx* pose = PartDummyPose(part, &temp, &trans);
  if (!pose) return;
  const MdlDmy& dummies = parts_[part].model->dummies;
  for (tl_int32 i = 0; i < dummies.dummyCount; ++i) {
    const Mtx44 w = PartDummyMatrix44(part, dummies.dummies[i], *pose, trans);
    Mtx34 axes;
    // The 4x4 matrix keeps its translation in row 3 and the 3x4 one in column 3, so the copy
    // transposes: w.m[3][0] becomes axes.m[0][3].
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) axes.m[r][c] = w.m[c][r];
    ezDraw->DrawAxes(axes);
  }
}

namespace {

// 0 all, 1 only the id, 2 all but the id.
void DrawBodyDummies(const FlverModel* body, const MdlMtx& set, const Mtx34& world, EzDraw* ezDraw, int filter,
                     tl_int16 id) {
  if (!body || !ezDraw) return;
  TempMdlMtx temp;
  const MdlMtx* pose = MdlMtx::InWorld(set, world, &body->bones, &temp);
  if (!pose) return;
  if (filter == 0) body->DebugDrawDummies(*pose, ezDraw);
  if (filter == 1) body->DebugDrawDummiesOf(*pose, ezDraw, id);
  if (filter == 2) body->DebugDrawDummiesExcept(*pose, ezDraw, id);
}

}  // namespace

void ZarnAsmModel::DebugDrawDummiesExcept(tl_int16 id, EzDraw* ezDraw) {
  DrawBodyDummies(body_, bodyMatrices_, world_, ezDraw, 2, id);
}
void ZarnAsmModel::DebugDrawDummiesOf(tl_int16 id, EzDraw* ezDraw) {
  DrawBodyDummies(body_, bodyMatrices_, world_, ezDraw, 1, id);
}
void ZarnAsmModel::DebugDrawDummiesAll(EzDraw* ezDraw) { DrawBodyDummies(body_, bodyMatrices_, world_, ezDraw, 0, 0); }

// The caller names the change bits because the byte feeds two commands: bits 0 to 2 decide
// visibility (change bit 9), bits 3 to 7 are part of the packed ids (change bits 5 to 7). With the
// wrong bits the entity keeps its old value.
void ZarnAsmModel::SetDisplayBit(tl_uint8 bit, bool on, tl_uint32 changeBits) {
  const tl_uint8 v = static_cast<tl_uint8>(on ? (visibility_ | (1u << bit)) : (visibility_ & ~(1u << bit)));
  if (v == visibility_) return;
  visibility_ = v;
  oneShot_ |= changeBits;
}

void ZarnAsmModel::SetDrawParamIndices(tl_uint8 light, tl_uint8 fog, tl_uint8 scattering) {
  // The comparisons come before the stores, since they need the old indices.
  if (light != lightIndex_) oneShot_ |= 1u << 5;
  if (fog != fogIndex_) oneShot_ |= 1u << 6;
  if (scattering != scatteringIndex_) oneShot_ |= 1u << 7;
  lightIndex_ = light;
  fogIndex_ = fog;
  scatteringIndex_ = scattering;
}

void ZarnAsmModel::SetOwnBlendTarget(tl_int16 id) {
  if (id == ownBlendTarget_) return;
  ownBlendTarget_ = id;
  oneShot_ |= 1u << 8;
}

void ZarnAsmModel::SetAlpha(tl_float32 alpha) {
  if (alpha == alpha_) return;
  alpha_ = alpha;
  oneShot_ |= 1u << 10;
}

void ZarnAsmModel::SetLightScale(tl_float32 scale) {
  if (scale == lightScale_) return;
  lightScale_ = scale;
  oneShot_ |= 1u << 11;
}

// Turning the flag on still lasts for one update, because Update clears it after sending.
void ZarnAsmModel::SetShadowSkipFlag(bool on) {
  if (((shaderVariant_ & 0x80) != 0) == on) return;
  shaderVariant_ = static_cast<tl_uint8>(on ? (shaderVariant_ | 0x80) : (shaderVariant_ & 0x7F));
  oneShot_ |= kBitShadowSkip;
}

void ZarnAsmModel::SetDisplayBits(tl_int32 value) {
  // The stored five bits read as a signed value.
  const tl_int32 stored = static_cast<tl_int32>(static_cast<tl_int8>(visibility_ & 0xF8)) >> 3;
  // Values from -16 to 15 read back unchanged. A value of 20 is stored as 0x14 and reads back as
  // -12, so it never matches and marks the bits on every call.
  if (stored == value) return;
  // A value of -1 turns 0x5F into 0xFF and leaves the three visibility bits alone. The display
  // value is part of all three packed ids, so all three change bits are raised.
  visibility_ = static_cast<tl_uint8>((visibility_ & 0x07) | ((static_cast<tl_uint32>(value) & 0x1F) << 3));
  oneShot_ |= 7u << 5;
}

void ZarnAsmModel::SetParamVectorA(const DrawGroupMask& value) {
  if (std::memcmp(value.words, groupMask_.words, sizeof value.words) == 0) return;
  groupMask_ = value;
  oneShot_ |= 1u << 12;
}

void SetModelColorIfChanged(const DrawGroupMask& colour, ZarnAsmModel* model) {
  if (model) model->SetParamVectorA(colour);
}

void ZarnAsmModel::SetEyeScroll(tl_float32 u, tl_float32 v) {
  tl_float32 now[2];
  GetEyeScroll(now);
  if (now[0] == u && now[1] == v) return;
  // The words carry the bit patterns of the floats, not converted numbers: 1.0f is stored as
  // 0x3F800000. Copying bytes avoids reading an integer through a float pointer.
  std::memcpy(&envWords_[0], &u, sizeof u);
  std::memcpy(&envWords_[1], &v, sizeof v);
  oneShot_ |= 1u << 16;
}

void ZarnAsmModel::GetEyeScroll(tl_float32 out[2]) const {
  std::memcpy(&out[0], &envWords_[0], sizeof out[0]);
  std::memcpy(&out[1], &envWords_[1], sizeof out[1]);
}

void ZarnAsmModel::SetColourVector(tl_int32 which, const Vec4& v) {
  Vec4* target = which == 0 ? &skinColour_ : which == 1 ? &hairColour_ : which == 2 ? &envVector_ : nullptr;
  if (!target) return;
  if (target->x == v.x && target->y == v.y && target->z == v.z && target->w == v.w) return;
  *target = v;
  // The order of the targets above must match the bit numbers: 0, 1 and 2 give bits 13, 14 and 15.
  // Other selectors have already returned, so the shift cannot reach another value's bit.
  oneShot_ |= 1u << (13 + which);
}

}  // namespace NS_ZARN
