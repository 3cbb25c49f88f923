/*
 * Builds a character from a body model and up to thirteen attached parts, and keeps the parts'
 * animation, physics and bone matrices in step with the body. ApplyEquipParts takes the committed
 * files from the resource, attaches their models and, through SetupPart, makes a record for parts
 * that offer animation or physics. The update methods work on those records and write each part's
 * own matrix set, which UpdatePartBoneMatrices then pulls onto the body bones, so the body
 * matrices have to be set before it. Changes are announced as bits in oneShot_, while asmFlags_
 * holds both the display mode and the physics state.
 */
#include "Source/ModelDraw/ChrAsmModel.h"

#include <vector>

#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ChrAsmPlacement.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ChrAsmModel, "ChrAsmModel");
TL_RUNTIME_BASE_CLASS(ChrAsmModel, ZarnAsmModel);

namespace {

constexpr tl_uint32 kChrDrawEntityMask = 4;
constexpr tl_uint32 kPartFilter = 0x4000000Du;
constexpr tl_uint32 kPartMappedFilter = 0x40000010u;
constexpr tl_uint32 kBitMeshMasks = 1u << 2;
constexpr tl_uint32 kBitShaderVariant = 1u << 3;
constexpr tl_uint32 kBitEffectParam = 1u << 4;

}  // namespace

ChrAsmModel::ChrAsmModel(const FlverModel* body, ChrAsmModelRes* resource, const ZarnDrawFlags& flags,
                         TLHG::HGSystem* system)
    : ZarnAsmModel(flags, body, kParts, system), resource_(resource) {
  if (entity_ && Writer()) HGCommandWriter::SetDrawEntityMask(Writer(), entity_, kChrDrawEntityMask);
}

ChrAsmModel::~ChrAsmModel() {
  for (tl_int32 part = 0; part < kParts; ++part) ReleasePart(part);
}

// Frees the record with its animation and physics, but not the part file, which the record just
// points to. Physics leaves the world before it is deleted, so the world keeps no pointer to a
// dead instance. An empty or out-of-range part is ignored, so callers need not check first.
void ChrAsmModel::ReleasePart(tl_int32 part) {
  if (part < 0 || part >= kParts || !records_[part]) return;
  if (records_[part]->physics) {
    records_[part]->physics->RemoveFromWorld();
    delete records_[part]->physics;
  }
  delete records_[part]->anim;
  delete records_[part];
  records_[part] = nullptr;
}

// Can be called again on every equipment change: with the same file the record and its running
// animation are kept and just the follow bit is rewritten. A different file, or null, releases the
// old record first.
void ChrAsmModel::SetupPart(tl_int32 part, ChrAsmPartFile* file, bool follow) {
  if (part < 0 || part >= kParts) return;
  if (records_[part] && records_[part]->file != file) ReleasePart(part);
  if (!records_[part]) {
    const FlverModel* model = file ? file->GetModel(0) : nullptr;
    ChrAsmPartAnim* anim = model ? file->CreateAnim(model) : nullptr;
    ChrAsmPartPhysics* physics = model ? file->CreatePhysics(model) : nullptr;
    // Past this line model is not null, since animation and physics are created only from a model;
    // the bind matrix copy below relies on that.
    if (!anim && !physics) return;  // a part without either is attached without a record
    PartRecord* r = new PartRecord;
    r->file = file;
    r->anim = anim;
    r->physics = physics;
    // If animation 0 is absent or does not start, animId stays -1, so a later request for id 0
    // still counts as a change and is tried.
    if (anim && anim->HasAnim(0) && anim->Play(0)) r->animId = 0;
    if (anim && anim->HasAnim(kStandAnim)) r->flags |= 2;
    records_[part] = r;
    if (physics) {
      physics->SetCollisionFilters(kPartFilter, kPartFilter, kPartMappedFilter);
      Mtx34 place = world_;
      // Parts 0 to 6 start at the world matrix. Higher parts need a dummy attachment whose matrix
      // can be found; otherwise no transform is set before the instance enters the world.
      const bool placed = part <= 6 || ((parts_[part].flags & kAsmPartKindMask) == 2 &&
                                        GetBodyDmyPolyMatrix34(&place, parts_[part].dummyId));
      if (placed) physics->SetTransform(place.m);
      physics->AddToWorld();
    }
    partMatrices_[part].CopyFrom(model->bindMatrices);
    if (physics) partMatrices_[part].mode = MdlMtx::kModeWorld;
    SetPartOwnMatrices(true, part);
  }
  // Bit 1 survives the rewrite: flags 3 with follow false become 2.
  records_[part]->flags = static_cast<tl_uint8>((records_[part]->flags & ~1) | (follow ? 1 : 0));
}

// True means the part should be posed by ApplyPartAnim; a record without animation gives false,
// which is why that method can use record.anim unchecked. The id is stored even when it cannot be
// played, so a missing animation is not tried again on each update. The fallback is animation
// 10000 when the part has it, else a stop.
bool ChrAsmModel::SetPartAnim(tl_int32 id, PartRecord& record, tl_float32 time) {
  ChrAsmPartAnim* anim = record.anim;
  if (!anim) return false;
  if (id != record.animId) {
    record.animId = id;
    if (!(id >= 0 && anim->Play(id))) {
      if (record.flags & 2) {
        anim->Play(kStandAnim);
      } else {
        return anim->Stop();
      }
    }
  }
  record.time = time;
  anim->SetLocalTime(time);
  return true;
}

void ChrAsmModel::ApplyPartAnim(tl_int32 part, PartRecord& record) {
  const AsmModelPart& p = parts_[part];
  MdlMtx& own = partMatrices_[part];
  // Start again from the bind pose on each update: the loop below multiplies the placement into
  // the same matrices, and without the copy it would pile up from one update to the next.
  if (p.model && own.matrixCount > 0) own.CopyFrom(p.model->bindMatrices);
  if (record.anim->IsPlaying()) record.anim->ApplyPose(&own);
  Mtx34 place = world_;
  // A part on a dummy is placed by the dummy's matrix instead of the world matrix. When the dummy
  // is not found, the method leaves before placing the matrices or marking them as world matrices.
  if ((p.flags & kAsmPartKindMask) == 2 && !GetBodyDmyPolyMatrix34(&place, p.dummyId)) return;
  for (tl_int32 i = 0; i < own.matrixCount; ++i) {
    Mtx34 out;
    own.matrices[i].Mtx34MultiplyTo(&out, &place);
    own.matrices[i] = out;
  }
  own.mode = MdlMtx::kModeWorld;
}

void ChrAsmModel::SetPartPhysicsFilter(bool alternative) {
  asmFlags_ = static_cast<tl_uint8>(alternative ? (asmFlags_ | kPhysicsAltFilter) : (asmFlags_ & ~kPhysicsAltFilter));
}

// Drives the instances while the running bit is set, and resets them from the current part
// matrices when it is clear, as after a stop. A new model starts with the bit set.
void ChrAsmModel::UpdatePartPhysics(tl_float32 step, bool stop) {
  if (stop) {
    if (asmFlags_ & kPhysicsRunning) {
      for (tl_int32 part = 0; part < kParts; ++part)
        if (HasPartPhysics(part)) records_[part]->physics->Stop(&partMatrices_[part]);
      // A reset still asked for is dropped together with the running bit, because the next start
      // resets the instances anyway.
      asmFlags_ &= static_cast<tl_uint8>(~(kPhysicsRunning | kPhysicsReset));
    }
    return;
  }
  if (!(asmFlags_ & kPhysicsRunning)) {
    for (tl_int32 part = 0; part < kParts; ++part)
      if (HasPartPhysics(part)) records_[part]->physics->Reset(partMatrices_[part]);
    asmFlags_ |= kPhysicsRunning;
  } else {
    bool driven = false;
    for (tl_int32 part = 0; part < kParts; ++part) {
      if (!HasPartPhysics(part)) continue;
      ChrAsmPartPhysics* physics = records_[part]->physics;
      Mtx34 place;
      // The order of the tests matters: place is filled by the last call, so it may be read only
      // when atDummy is true.
      const bool atDummy = part >= 7 && (parts_[part].flags & kAsmPartKindMask) == 2 &&
                           GetBodyDmyPolyMatrix34(&place, parts_[part].dummyId);
      if (atDummy) physics->SetTransform(place.m);
      // With a reset asked for, the dummy parts are moved but nothing is simulated, so a jump in
      // position is not fed to Drive as motion. The request lasts for one call, as the bit is
      // cleared at the end.
      if (asmFlags_ & kPhysicsReset) continue;
      physics->Drive(&partMatrices_[part], step, atDummy ? place.m : nullptr);
      driven = true;
    }
    if (driven) oneShot_ |= kBitPartMatrices;
  }
  asmFlags_ &= static_cast<tl_uint8>(~kPhysicsReset);
}

// Parts without animation are skipped. For each bone, change keeps the transform that leads from
// its old matrix to its new one, so that unlinked children can repeat the movement of their
// parent.
void ChrAsmModel::UpdatePartBoneMatrices() {
  const tl_int32 bodyCount = bodyMatrices_.matrixCount;
  for (tl_int32 part = 0; part < kParts; ++part) {
    if (!records_[part] || !records_[part]->anim || !parts_[part].model) continue;
    MdlMtx& own = partMatrices_[part];
    const MdlObj& bones = parts_[part].model->bones;
    const MdlObjIdxTrans& links = boneMaps_[part];
    // Body matrices are brought into the space of the part's own set: a world set needs the world
    // matrix multiplied in, any other set takes them as they are.
    const Mtx34 r = own.mode == MdlMtx::kModeWorld ? world_ : Mtx34Identity;
    std::vector<Mtx34> change(static_cast<size_t>(own.matrixCount > 0 ? own.matrixCount : 0));
    std::vector<bool> handled(change.size(), false);
    bool changed = false;
    for (tl_int32 i = 0; i < own.matrixCount; ++i) {
      const tl_int32 c = links.Translate(i);
      const Mtx34 old = own.matrices[i];
      Mtx34 now;
      if (c >= 0 && c < bodyCount) {
        bodyMatrices_.matrices[c].Mtx34MultiplyTo(&now, &r);
        Mtx34 inverse;
        Vec4 det;
        old.Mtx34Inverse(&inverse, &det);
        // change is now x inverse(old). If a linked bone moves from x = 2 to x = 5 without
        // turning, change is a shift by 3, and an unlinked child at x = 4 ends at x = 7.
        inverse.Mtx34MultiplyTo(&change[i], &now);
      } else {
        const tl_int32 parent = i < bones.recordCount ? bones.boneRecords[i].parentIndex : -1;
        // A parent has to come before its child in the bone order and must itself have been
        // handled. Otherwise the bone keeps its matrix and stays unhandled, so its own unlinked
        // children stay put too.
        if (parent < 0 || parent >= i || !handled[parent]) continue;
        old.Mtx34MultiplyTo(&now, &change[parent]);
        change[i] = change[parent];
      }
      handled[i] = true;
      // The comparison is exact and ends for the whole part at the first difference, since one
      // changed bone is enough to raise the bit.
      for (int row = 0; row < 3 && !changed; ++row)
        for (int col = 0; col < 4; ++col) changed = changed || now.m[row][col] != old.m[row][col];
      own.matrices[i] = now;
    }
    if (changed) oneShot_ |= kBitPartMatrices;
  }
}

void ChrAsmModel::UpdateFaceAnim(tl_int32 id, tl_float32 time) {
  if (records_[kFace] && SetPartAnim(id, *records_[kFace], time)) {
    ApplyPartAnim(kFace, *records_[kFace]);
    oneShot_ |= kBitPartMatrices;
  }
}

// With except 7 and id 200, a following part 6 gets 200, while part 7 gets 10000 if it has that
// animation and -1 if not. Part 0 is left to UpdateFaceAnim.
void ChrAsmModel::UpdatePartAnimsExcept(tl_int32 except, tl_int32 id, tl_float32 time) {
  for (tl_int32 part = 1; part < kParts; ++part) {
    PartRecord* r = records_[part];
    if (!r) continue;
    const bool follow = (r->flags & 1) && part != except;
    const tl_int32 partId = follow ? id : (r->flags & 2) ? kStandAnim : -1;
    if (!SetPartAnim(partId, *r, time)) continue;
    ApplyPartAnim(part, *r);
    oneShot_ |= kBitPartMatrices;
  }
}

// A non-null result implies that resource_ is set and the slot holds a file, which callers rely on
// when they use resource_ without a check.
const FlverModel* ChrAsmModel::CommittedModel(tl_int32 slot, tl_int32 index) const {
  ChrAsmPartFile* file = resource_ ? resource_->GetCommittedPart(slot) : nullptr;
  return file ? file->GetModel(index) : nullptr;
}

void ChrAsmModel::SetDebugHeadFit(const tl_float32* values) {
  debugHeadFit_ = values != nullptr;
  if (values)
    for (int i = 0; i < 4; ++i) debugHeadFitValues_[i] = values[i];
}

void ChrAsmModel::ApplyFace(bool faceOff) {
  Vec4 scale = {1.0f, 1.0f, 1.0f, 1.0f};
  if (faceOff || !face_.model) {
    DetachPart(kFace);
    ReleasePart(kFace);
  } else {
    // Attach first: UpdateFaceModel does nothing unless the attached model is the current face
    // model.
    AttachPartToBones(kFace, false, face_.model);
    if (face_.hasHeadBox) {
      static const tl_float32 kNone[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      const tl_float32* values = debugHeadFit_ ? debugHeadFitValues_
                                 : resource_   ? resource_->GetHeadScalePairs()
                                               : kNone;
      scale = ChrAsmHeadFitScale(face_.generatedMin, face_.generatedMax, face_.referenceMax, values);
    }
    UpdateFaceModel();
  }
  // Set on each path, so that a face without a head box, or no face, does not keep the scale of
  // the one before.
  SetDrawParam4(scale);
}

void ChrAsmModel::UpdateFaceModel() {
  if (!face_.model || parts_[kFace].model != face_.model) return;
  if (!face_.anim) {
    ReleasePart(kFace);
    return;
  }
  SetupPart(kFace, face_.anim, true);
}

// Hand 0 uses slot 6, part 7 and sheath part 9; hand 1 uses slot 7, part 8 and sheath part 10.
// Weapon and sheath are models 0 and 1 of one file, so without a weapon model both parts go.
void ChrAsmModel::ApplyWeapon(tl_int32 hand, const ChrAsmEquipState& equip) {
  const tl_int32 slot = 6 + hand;
  const tl_int32 part = kLeftWeapon + hand;
  const tl_int32 sheath = kLeftSheath + hand;
  const FlverModel* model = CommittedModel(slot, 0);
  if (!model) {
    DetachPart(part);
    ReleasePart(part);
    DetachPart(sheath);
    return;
  }
  ChrAsmWeaponInfo row;
  const ChrAsmPartRows* rows = resource_ ? resource_->GetRows() : nullptr;
  // A weapon without a row is still placed, with kind -1.
  const tl_int32 kind = rows && rows->FindWeapon(equip.handWeapons[hand], false, false, &row) ? row.kind : -1;
  const ChrAsmWeaponPlace place = ChrAsmPlaceWeapon(hand, kind, equip.gripStyle, (asmFlags_ & kDetachStowed) != 0);
  if (place.action == ChrAsmWeaponPlace::kAttach) {
    AttachPartToDmyPoly(part, place.option, model, place.dummyId);
    // A weapon in the hand follows the character's animation; a stowed one does not.
    SetupPart(part, resource_->GetCommittedPart(slot), !place.option);
  } else if (place.action == ChrAsmWeaponPlace::kDetach) {
    DetachPart(part);
    ReleasePart(part);
  }
  // The sheath does not depend on the action above: it stays attached even when the weapon itself
  // is detached. It gets no record.
  const FlverModel* sheathModel = CommittedModel(slot, 1);
  if (sheathModel)
    AttachPartToDmyPoly(sheath, true, sheathModel, ChrAsmSheathDummy(hand, kind));
  else
    DetachPart(sheath);
}

void ChrAsmModel::ApplyEquipParts(const ChrAsmEquipState& equip, bool faceOff) {
  ApplyFace(faceOff);

  // Parts 1 to 6: skinned parts from slots 0 to 5.
  for (tl_int32 part = 1; part <= 6; ++part) {
    const tl_int32 slot = part - 1;
    const FlverModel* model = CommittedModel(slot, 0);
    const bool skipped = (part == 2 && (asmFlags_ & kSkipPart2)) || (part == 6 && (asmFlags_ & kSkipPart6));
    if (!model || skipped) {
      DetachPart(part);
      ReleasePart(part);
      continue;
    }
    const bool option = part == 2 && resource_->GetCommittedFlag(slot) != 0;
    AttachPartToBones(part, option, model);
    SetupPart(part, resource_->GetCommittedPart(slot), true);
  }

  ApplyWeapon(0, equip);
  ApplyWeapon(1, equip);

  // Parts 11 and 12 take slots 8 and 9 and are attached without a record, so there is nothing to
  // release.
  for (tl_int32 part = 11; part <= 12; ++part) {
    const FlverModel* model = CommittedModel(part - 3, 0);
    if (model)
      AttachPartToDmyPoly(part, false, model, kFurtherWeaponDummy);
    else
      DetachPart(part);
  }

  const tl_uint32 hide16 = resource_ ? resource_->GetHideMask16() : 0;
  const tl_uint32 hide32 = resource_ ? resource_->GetHideMask32() : 0;
  // The mesh masks are the inverse of the hide masks: hide bits 0x5 give 0xFFFFFFFA. Comparing
  // first avoids raising the bit when nothing changed.
  if (meshMask16_ != ~hide16 || meshMask32_ != ~hide32) {
    meshMask16_ = ~hide16;
    meshMask32_ = ~hide32;
    oneShot_ |= kBitMeshMasks;
  }
}

void ChrAsmModel::ApplyEquipParts(const ChrAsmEquipState& equip, bool faceOff, tl_uint8 displayMode) {
  SetDisplayModeBits(displayMode);
  ApplyEquipParts(equip, faceOff);
}

void ChrAsmModel::SetBodyScale(const tl_float32 factors[kBodyScaleFactors]) {
  bodyShape_[0] = 0.0f;
  for (tl_int32 i = 0; i < kBodyScaleFactors; ++i) bodyShape_[1 + i] = factors[i];
  hasBodyScale_ = true;
}

bool ChrAsmModel::ShapeScale(tl_uint32 word, const tl_float32* shape, tl_int32 shapeCount, tl_float32 out[3]) {
  out[0] = out[1] = out[2] = 1.0f;
  const tl_int32 n = static_cast<tl_int32>((word >> 4) & 0xFu);
  const tl_uint32 axes = (word >> 1) & 7u;
  // With the five body factors shapeCount is 6, so n from 0 to 4 reads values 1 to 5.
  if (n >= 5 || axes == 0 || !shape || n + 1 >= shapeCount) return false;
  const tl_float32 v = shape[n + 1] * 0.01f;
  // A negative value takes minus byte 1 whatever that byte's sign.
  const tl_float32 k = v >= 0.0f ? static_cast<tl_float32>(static_cast<tl_int8>((word >> 16) & 0xFFu))
                                 : -static_cast<tl_float32>(static_cast<tl_int8>((word >> 8) & 0xFFu));
  // Example: word 0x0001FF1E has n = 1 and all three axes. A shape[2] of 50 gives v = 0.5 and k =
  // 1, so 1.5; a value of -50 takes byte 1, which is -1, so k is again 1 and the scale is 0.5.
  const tl_float32 s = 1.0f + v * k;
  for (int a = 0; a < 3; ++a)
    if (axes & (1u << a)) out[a] = s;
  return true;
}

Mtx34 ChrAsmModel::Shaped(const Mtx34& m, tl_int32 bone, const tl_float32* shape, tl_int32 shapeCount) const {
  if (!body_ || !(body_->drawInfo.flags & 4u) || bone < 0 || static_cast<tl_uint32>(bone) >= body_->drawInfo.count)
    return m;
  tl_float32 s[3];
  if (!ShapeScale(body_->drawInfo.words[bone], shape, shapeCount, s)) return m;
  Mtx34 out = m;
  // Each column of the 3x3 part is scaled by its own axis, so the bone grows along its local axes;
  // column 3, the translation, is kept.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[r][c] * s[c];
  return out;
}

void ChrAsmModel::SetBodyMatricesFromPose(const Mtx34& world, const Mtx34* pose, tl_int32 poseCount,
                                          const tl_int16* map, tl_int32 mapCount, const tl_float32* shape,
                                          tl_int32 shapeCount) {
  // The world matrix is multiplied into each bone below, so it must be the identity here or it
  // would count twice.
  SetWorldMatrix(Mtx34Identity);
  const tl_int32 bones = bodyMatrices_.matrixCount < mapCount ? bodyMatrices_.matrixCount : mapCount;
  for (tl_int32 b = 0; b < bones; ++b) {
    const tl_int32 p = map[b];
    // A bone without a valid pose entry keeps the matrix it had.
    if (p < 0 || p >= poseCount) continue;
    const Mtx34 local = Shaped(pose[p], b, shape, shapeCount);
    Mtx34 out;
    local.Mtx34MultiplyTo(&out, &world);
    bodyMatrices_.matrices[b] = out;
  }
  bodyMatrices_.mode = MdlMtx::kModeWorld;
  oneShot_ |= 0x2;
}

void ChrAsmModel::SetBodyMatricesFromSet(const Mtx34& world, const MdlMtx& source, const tl_int16* map,
                                         tl_int32 mapCount, const tl_float32* shape, tl_int32 shapeCount) {
  SetWorldMatrix(world);
  const tl_int32 count = source.matrixCount < mapCount ? source.matrixCount : mapCount;
  for (tl_int32 i = 0; i < count; ++i) {
    // The map runs the other way than in SetBodyMatricesFromPose: map[3] = 7 sends source matrix 3
    // to body bone 7, where the pose form would give pose matrix 7 to body bone 3. If two entries
    // name the same bone, the later one wins.
    const tl_int32 e = map[i];
    if (e < 0 || e >= bodyMatrices_.matrixCount) continue;
    bodyMatrices_.matrices[e] = Shaped(source.matrices[i], e, shape, shapeCount);
  }
  bodyMatrices_.mode = source.mode;
  oneShot_ |= 0x2;
}

void ChrAsmModel::SetEffectParam(bool flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second, tl_uint32 attribute) {
  const tl_uint8 id = static_cast<tl_uint8>(ChrTypeEffectParamId(flag ? 1 : 0, chrType, first, second, attribute));
  if (id == effectParam_) return;
  effectParam_ = id;
  oneShot_ |= kBitEffectParam;
}

void ChrAsmModel::SetShaderVariant(tl_uint32 chrType, tl_uint32 attribute, bool flag) {
  const tl_uint8 v = static_cast<tl_uint8>(ChrTypeShaderVariant(chrType, attribute, flag ? 1 : 0) & 0x7F);
  if (v == (shaderVariant_ & 0x7F)) return;
  // Bit 7 is kept and left out of the comparison: 0x83 with a new variant 5 becomes 0x85.
  shaderVariant_ = static_cast<tl_uint8>((shaderVariant_ & 0x80) | v);
  oneShot_ |= kBitShaderVariant;
}

// Unlike the two setters above, this raises its bit on each call, changed or not. The part is not
// range-checked; the callers pass 7 or 8.
void ChrAsmModel::SetWeaponPartEffect(tl_int32 part, bool hidden, tl_float32 weight, tl_uint8 effectId) {
  AsmModelPart& p = parts_[part];
  p.effectId = effectId;
  p.flags = static_cast<tl_uint8>(hidden ? (p.flags | kAsmPartHidden) : (p.flags & ~kAsmPartHidden));
  p.effectWeight = weight;
  oneShot_ |= kBitParts;
}

}  // namespace NS_ZARN
