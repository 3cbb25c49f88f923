// The assembled player character: the body "c0000" and thirteen parts whose models come
// from the committed part files of its ChrAsmModelRes, plus the generated face.
//
// Parts: 0 the face, 1-6 skinned parts (face parts and the five protectors), 7 and 8 the
// weapons in hand at a body dummy chosen by weapon kind and grip style, 9 and 10 their
// sheaths at the weapon's stowed dummy, 11 and 12 further weapons at dummy 42.
//
// Game thread only.
#pragma once

#include "Source/ModelDraw/ChrAsmModelRes.h"
#include "Source/ModelDraw/ZarnAsmModel.h"

namespace NS_ZARN {

// The generated face: its model and the head boxes its owner generated (the generated
// box and the reference box's maximum); without valid boxes the face is not scaled.
struct ChrAsmFace {
  const FlverModel* model = nullptr;
  bool hasHeadBox = false;
  Vec4 generatedMin = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 generatedMax = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 referenceMax = {1.0f, 1.0f, 1.0f, 1.0f};
  // The face part's animation data (the face generator's), offered as a part file whose
  // model 0 is the face model; null: the face is attached without animation.
  ChrAsmPartFile* anim = nullptr;
};

class ChrAsmModel : public ZarnAsmModel {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Parts 7 and 8 hold the left-hand (slot kind -2) and right-hand (-1) weapons.
  enum : tl_int32 { kParts = 13, kFace = 0, kLeftWeapon = 7, kRightWeapon = 8, kLeftSheath = 9, kRightSheath = 10 };
  // Assembly flags.
  enum : tl_uint8 {
    kDetachStowed = 0x01,
    kSkipPart2 = 0x02,
    kSkipPart6 = 0x04,
    kPhysicsAltFilter = 0x08,
    kPhysicsRunning = 0x10,
    kPhysicsReset = 0x20,
    kDisplayModeBits = 0x07,
  };
  enum : tl_int32 { kBodyScaleFactors = 5 };
  static constexpr tl_int16 kFurtherWeaponDummy = 42;

  // The body is the model "c0000" the caller found among the FLVER capsules; the
  // resource is not owned.
  ChrAsmModel(const FlverModel* body, ChrAsmModelRes* resource, const ZarnDrawFlags& flags,
              TLHG::HGSystem* system = nullptr);
  ~ChrAsmModel() override;

  // Attaches the parts from the resource's committed files and the equipment state, the
  // head-fit scale of the face and the mesh masks of the committed hide masks.
  void ApplyEquipParts(const ChrAsmEquipState& equip, bool faceOff);
  // The same in a display mode: its bits 0-2 become the assembly flags' bits 0-2 (detach
  // stowed weapons, skip part 2, skip part 6) before the parts are applied; they stay
  // until the next mode or SetDisplayModeBits.
  void ApplyEquipParts(const ChrAsmEquipState& equip, bool faceOff, tl_uint8 displayMode);
  void SetDisplayModeBits(tl_uint8 bits) {
    asmFlags_ = static_cast<tl_uint8>((asmFlags_ & ~kDisplayModeBits) | (bits & kDisplayModeBits));
  }

  // The body's bones from an animation pose: the world matrix becomes the identity; each
  // body bone b whose map entry (body bone to pose bone) is not negative gets world x its
  // pose matrix, scaled first by the bone's shape word when the body carries shape data.
  // The body set becomes a world set.
  void SetBodyMatricesFromPose(const Mtx34& world, const Mtx34* pose, tl_int32 poseCount, const tl_int16* map,
                               tl_int32 mapCount, const tl_float32* shape, tl_int32 shapeCount);
  // The body's bones from another set: the world matrix becomes the given one; source
  // matrix i goes to body bone map[i] (scaled the same way); the body set takes the
  // source's mode.
  void SetBodyMatricesFromSet(const Mtx34& world, const MdlMtx& source, const tl_int16* map, tl_int32 mapCount,
                              const tl_float32* shape, tl_int32 shapeCount);
  // The character's five body-scale factors as the shape values of the forms below:
  // factor i is shape value i + 1 (value 0 is never read). Until set, no bone is scaled.
  void SetBodyScale(const tl_float32 factors[kBodyScaleFactors]);
  void SetBodyMatricesFromPose(const Mtx34& world, const Mtx34* pose, tl_int32 poseCount, const tl_int16* map,
                               tl_int32 mapCount) {
    SetBodyMatricesFromPose(world, pose, poseCount, map, mapCount, BodyShape(), BodyShapeCount());
  }
  void SetBodyMatricesFromSet(const Mtx34& world, const MdlMtx& source, const tl_int16* map, tl_int32 mapCount) {
    SetBodyMatricesFromSet(world, source, map, mapCount, BodyShape(), BodyShapeCount());
  }
  // The shape scale of a body bone's shape word: on the axes of bits 1-3, 1 + v x 0.01 x k
  // with v = shape[n + 1] for the high nibble n of byte 0 (none for n of 5 or more, or
  // past the values), k byte 2 when v x 0.01 is not negative, else minus byte 1 (both
  // signed). False when the word scales nothing.
  static bool ShapeScale(tl_uint32 word, const tl_float32* shape, tl_int32 shapeCount, tl_float32 out[3]);

  // The part record of a part with its own animation: made when the part file offers
  // animation (animation 0 started when it has it), the part's own set a copy of its
  // bind matrices; a record of another file is released first.
  void SetupPart(tl_int32 part, ChrAsmPartFile* file, bool follow);
  void ReleasePart(tl_int32 part);
  bool HasPartRecord(tl_int32 part) const { return part >= 0 && part < kParts && records_[part] != nullptr; }
  tl_int32 GetPartAnimId(tl_int32 part) const { return HasPartRecord(part) ? records_[part]->animId : -1; }

  // Part animation: part 0 with the id; parts 1 to 12 with the id when they follow the
  // character, else 10000 when they have it, else -1 (the Except forms: part 7 or 8
  // never follows). A part whose animation was set is posed and placed (bit 19).
  void UpdateFaceAnim(tl_int32 id, tl_float32 time);
  void UpdatePartAnims(tl_int32 id, tl_float32 time) { UpdatePartAnimsExcept(-1, id, time); }
  void UpdatePartAnimsExcept7(tl_int32 id, tl_float32 time) { UpdatePartAnimsExcept(7, id, time); }
  void UpdatePartAnimsExcept8(tl_int32 id, tl_float32 time) { UpdatePartAnimsExcept(8, id, time); }

  // Part physics: with the stop flag, running instances stop and copy their pose back;
  // otherwise the first call resets every instance, later ones place the dummy parts and
  // drive every instance (only placing them while a reset is asked for).
  void UpdatePartPhysics(tl_float32 step, bool stop);
  void SetPartPhysicsFilter(bool alternative);
  void RequestPartPhysicsReset() { asmFlags_ |= kPhysicsReset; }
  bool HasPartPhysics(tl_int32 part) const { return HasPartRecord(part) && records_[part]->physics; }

  // Each animated part's bones brought onto the body: a bone linked to a body bone takes
  // R x that body matrix (R the world matrix for a world set, else the identity); an
  // unlinked bone below a moved parent moves with it. Bit 19 when any bone changed.
  void UpdatePartBoneMatrices();

  void SetFaceModel(const ChrAsmFace& face) { face_ = face; }
  // The attached face's animation record over the face's animation data, made once per
  // data and following the character's animation; a face without data has none.
  void UpdateFaceModel();
  const ChrAsmFace& GetFaceModel() const { return face_; }
  // Debug: four values in place of the head slot's committed head-fit values (null: none).
  void SetDebugHeadFit(const tl_float32* values);

  // The character look on the assembled model's fields: only a changed value is stored
  // and sets its one-shot bit (4, 3).
  void SetEffectParam(bool flag, tl_uint32 chrType, tl_uint32 first, tl_uint32 second, tl_uint32 attribute);
  void SetShaderVariant(tl_uint32 chrType, tl_uint32 attribute, bool flag);
  // Weapon parts' own look: hidden flag, effect weight and effect id of part 7 or 8.
  void SetWeaponPartEffect7(bool hidden, tl_float32 weight, tl_uint8 effectId) { SetWeaponPartEffect(7, hidden, weight, effectId); }
  void SetWeaponPartEffect8(bool hidden, tl_float32 weight, tl_uint8 effectId) { SetWeaponPartEffect(8, hidden, weight, effectId); }

  tl_uint8 GetAssemblyFlags() const { return asmFlags_; }
  void SetAssemblyFlags(tl_uint8 flags) { asmFlags_ = flags; }
  tl_uint32 GetMeshMask16() const { return meshMask16_; }
  tl_uint32 GetMeshMask32() const { return meshMask32_; }
  tl_uint8 GetEffectParam() const { return effectParam_; }
  tl_uint8 GetShaderVariant() const { return shaderVariant_ & 0x7F; }
  const Vec4& GetScale() const { return scale_; }
  ChrAsmModelRes* GetResource() const { return resource_; }

 private:
  struct PartRecord {
    ChrAsmPartFile* file = nullptr;
    ChrAsmPartAnim* anim = nullptr;
    ChrAsmPartPhysics* physics = nullptr;
    tl_int32 animId = -1;
    tl_float32 time = 0.0f;
    tl_uint8 flags = 0;  // bit 0 follow the character's animation, bit 1 has animation 10000
  };
  enum : tl_int32 { kStandAnim = 10000 };

  bool SetPartAnim(tl_int32 id, PartRecord& record, tl_float32 time);
  void ApplyPartAnim(tl_int32 part, PartRecord& record);
  void UpdatePartAnimsExcept(tl_int32 except, tl_int32 id, tl_float32 time);
  void ApplyFace(bool faceOff);
  void ApplyWeapon(tl_int32 hand, const ChrAsmEquipState& equip);
  void SetWeaponPartEffect(tl_int32 part, bool hidden, tl_float32 weight, tl_uint8 effectId);
  const FlverModel* CommittedModel(tl_int32 slot, tl_int32 index) const;
  // m scaled by the body bone's shape word when the body carries shape data.
  Mtx34 Shaped(const Mtx34& m, tl_int32 bone, const tl_float32* shape, tl_int32 shapeCount) const;

  const tl_float32* BodyShape() const { return hasBodyScale_ ? bodyShape_ : nullptr; }
  tl_int32 BodyShapeCount() const { return hasBodyScale_ ? 1 + kBodyScaleFactors : 0; }

  ChrAsmModelRes* resource_;
  bool hasBodyScale_ = false;
  tl_float32 bodyShape_[1 + kBodyScaleFactors] = {};
  PartRecord* records_[kParts] = {};
  ChrAsmFace face_;
  tl_uint8 asmFlags_ = kPhysicsAltFilter | kPhysicsRunning;
  bool debugHeadFit_ = false;
  tl_float32 debugHeadFitValues_[4] = {};
};

}  // namespace NS_ZARN
