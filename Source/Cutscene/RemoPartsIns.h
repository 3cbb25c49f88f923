// The naming side of a cut's parts: every root bone of a cut skeleton stands for one
// placed thing, named after it ("c1234_0000" a character, "m2000b1_0000" a map piece;
// "A10_02_" in front names the thing's area and block). Events find their part by a
// target name built from a target record.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Cutscene/RemoServices.h"

struct hkaSkeleton;
class hkaPose;

namespace NS_ZARN {

// A root bone name split into the part name proper and, with the area prefix, the
// area and block numbers. The prefix counts only for a name of 8 or more characters
// beginning with "a" or "A" whose characters 2-3 and 5-6 are decimal digits; any other
// name is plain (area and block -1).
struct RemoPartName {
  const char* proper = nullptr;  // points into the bone name
  tl_int32 areaNo = -1;
  tl_int32 blockNo = -1;
};
RemoPartName RemoSplitPartName(const char* boneName);

// The target record of a part event: kind (0 character, 1 object, 2 map piece, 3 hit,
// 4 dummy), model number, instance number (negative: none), block number (negative:
// the cut's), area number (0 or negative: the cut's).
struct RemoTarget {
  tl_int16 kind = 0;
  tl_int16 model = 0;
  tl_int16 instance = -1;
  tl_int8 block = -1;
  tl_int8 area = 0;
};
static constexpr tl_uint32 kRemoTargetSize = 8;
// Reads a target record; false when fewer than 8 bytes are given.
bool RemoReadTarget(const tl_uint8* bytes, tl_uint32 size, RemoTarget* out);
// The target's name ("m1234b1_0005"); false for an unknown kind or a small buffer.
bool RemoTargetName(const RemoTarget& target, char* out, tl_uint32 capacity);
// The target's area and block numbers with the cut's own filled in.
void RemoTargetPlace(const RemoTarget& target, tl_int32 cutAreaNo, tl_int32 cutBlockNo, tl_int32* areaNo,
                     tl_int32* blockNo);

// The model bone a skeleton bone drives (compared without regard to case): for a root
// bone "master" (name proper beginning "c"), "a%02d" with the area number ("m") or the
// first five characters ("o"); for another bone whose name begins "c", "m" or "o"
// (any case) the rest of its name after the part's name proper and one separator.
// False when the bone drives none.
bool RemoModelBoneName(const RemoPartName& part, const char* boneName, bool isRoot, char* out, tl_uint32 capacity);

// The four-byte draw-flag record of a cut model made for a layout part of `kind`:
// map pieces, objects and dummy objects (kinds 0, 1, 9) start from the model
// manager's preset (of a map piece for kind 0, of an object otherwise); characters
// (2, 4, 10) have fixed values. `drawBytes` is the layout part's (index = byte number).
void RemoDrawFlags(tl_int32 kind, const tl_uint8 preset[4], const tl_uint8 drawBytes[22], tl_uint8 out[4]);

// The model file a part bound to a layout part of `kind` loads: "map:/<map>/<model>.flver"
// for a map piece (a model name shorter than 8 characters becomes "A%02d" with the area
// number), "obj:/<model>.objbnd" for an object, "chr:/<model>.chrbnd" for characters
// (kinds 2, 4, 10). False for other kinds, a model or map name with anything but
// letters, digits and "_", or a small buffer.
bool RemoPartFilePath(tl_int32 kind, const char* mapName, const char* modelName, tl_int32 areaNo, char* out,
                      tl_uint32 capacity);

// One part of a cut skeleton: a root bone and the placed thing it names, with what the
// cut's events set on it for the current step (opacity, effect mode, draw-parameter
// blends and group, equipment display mode). A part binds to the placed thing of the
// same name in its block's map layout; while the cut runs the world's own map piece or
// object is hidden. Map pieces, objects and characters without an assembled appearance
// get a model of their own, posed from the skeleton.
class RemoPartsIns {
 public:
  static constexpr tl_int32 kBlendSlots = 3;
  static constexpr tl_uint8 kUnresolved = 255;
  // What the assembled model advances by at every pose step.
  static constexpr tl_float32 kAsmStep = 0.033333335f;

  RemoPartsIns(const char* rootBoneName, tl_int32 rootBoneIndex);
  RemoPartsIns(const RemoPartsIns&) = delete;
  RemoPartsIns& operator=(const RemoPartsIns&) = delete;
  virtual ~RemoPartsIns();

  const char* GetRootBoneName() const { return rootBoneName_; }
  const RemoPartName& GetName() const { return name_; }
  tl_int32 GetRootBoneIndex() const { return rootBoneIndex_; }

  // Takes the block matrix of the cut's block and the area and block: from the name's
  // prefix when it has one (the area's index asked of the world when it is not the
  // cut's area; 255 when unknown), else the cut's own.
  void ResolveArea(tl_int32 cutAreaIndex, tl_int32 cutAreaNo, tl_int32 cutBlockNo, const Mtx44& blockMatrix,
                   const RemoWorldService* world);
  tl_uint8 GetAreaIndex() const { return areaIndex_; }
  tl_uint8 GetAreaNo() const { return areaNo_; }
  tl_uint8 GetBlockNo() const { return blockNo_; }
  const Mtx44& GetWorldMatrix() const { return world_; }
  const Mtx44& GetBlockMatrix() const { return block_; }

  // Binds to the first layout part of the part's block named like the part (case
  // ignored). Names proper beginning "D" or "d" bind to nothing. Kind 4 binds the
  // player of `playerChrHandle`. Draw-group membership: 1 map piece, 2 hit; map pieces
  // and dummies (kinds 0, 9, 10) take the owner's draw group.
  void BindToWorld(RemoWorldService* world, tl_int32 playerChrHandle, const RemoScnOwner* owner = nullptr);
  tl_uint32 GetDrawGroup() const { return drawGroup_; }
  bool IsInDrawGroup() const { return inDrawGroup_; }
  bool IsBound() const { return layout_.kind >= 0; }
  const RemoLayoutPart& GetLayoutPart() const { return layout_; }
  void* GetBoundInstance() const { return bound_; }
  tl_int32 GetDrawGroupMembership() const { return membership_; }
  // The bound hit's instance, or null.
  void* GetHitInstance() const { return layout_.kind == 5 ? bound_ : nullptr; }
  // True once the part's block (when it is not the cut's) and its model files are
  // loaded; each request is made once and kept until the part goes. A bound part whose
  // file cannot be named waits for nothing. Characters of kinds 2 and 10 whose parameter
  // row names a model number also load "chr:/c%04d.chrbnd" of it.
  // A character with an assembled appearance makes its part resource once and waits
  // until the parts of its equipment are present instead.
  bool Ready(tl_int32 cutAreaNo, tl_int32 cutBlockNo, RemoModelService* models = nullptr);
  // Where an event of the part places what it starts: the world matrix of the model's
  // dummy polygon of the id, or the part's world matrix when there is none.
  Mtx44 GetPlacement(tl_int32 dummyPoly) const;
  // Creates the part's own model for a bound map piece, object or dummy object
  // (kinds 0, 1, 9) or a character (2, 4, 10), and takes its default draw-parameter ids
  // from the layout part's draw bytes 4-6 in the part's area. A character with an
  // assembled appearance gets the body "c0000" when the model manager holds it and an
  // assembled model wearing its equipment as well; other characters (and those without
  // "c0000") the resource of the layout's model. Once.
  void CreateModels(RemoModelService* models);
  void* GetMapModel() const { return mapModel_; }
  void* GetAsmModel() const { return asmModel_; }
  // Event 161: the bound character's equipment on the assembled model again.
  void ReapplyEquipment();
  // Binds a skeleton bone (lower-cased name) to the model bone it drives, if the
  // model has one.
  void BindBone(const char* boneName, tl_int32 boneIndex, bool isRoot);
  // The skeleton bone that drives model bone `bone`, -1 none.
  tl_int32 GetModelBoneDriver(tl_int32 bone) const {
    return bone >= 0 && bone < static_cast<tl_int32>(modelBones_.size()) ? modelBones_[bone] : -1;
  }
  // Hands the model a changed opacity, updates it and, when it has a draw entity, posts
  // its three blends (0x803E)
  // and its own blend target (-1, the current draw-parameter group; 0x8042). Each
  // payload starts with the draw entity.
  void Push(RemoDrawService* draw);
  static constexpr tl_uint32 kDrawParamCommand = 0x803E;
  static constexpr tl_uint32 kOwnBlendCommand = 0x8042;
  // Cut start: the world's map piece or object hides, the part's model shows and joins
  // the draw group once. Cut end: the reverse.
  void Show(RemoDrawService* draw = nullptr);
  void Hide(RemoDrawService* draw = nullptr);
  bool IsShown() const { return shown_; }

  // World matrix = the root bone's model-space transform x the block matrix.
  void UpdatePose(hkaPose* pose);
  // End of the pose update of every step: the blends go back to the default ids, the
  // draw-parameter group to the default, the equipment display mode to 0.
  void ResetStep();
  // Blend slot `slot` (0..2) from an id pair (a negative id takes the slot's default).
  void SetBlend(tl_int32 slot, tl_int16 idA, tl_int16 idB, tl_float32 progress, tl_float32 length,
                tl_float32 elapsed);
  const RemoDrawParamBlend& GetBlend(tl_int32 slot) const { return blend_[slot]; }
  tl_int16 GetDefaultId(tl_int32 slot) const { return defaultIds_[slot]; }

  tl_int32 drawParamGroup = -1;
  tl_int32 defaultDrawParamGroup = -1;
  tl_float32 opacity = 1.0f;
  tl_int32 effectMode = 0;  // 0 off
  tl_float32 effectIntensity = 0.0f;
  tl_uint8 equipDisplayMode = 0;

 private:
  const char* rootBoneName_;
  RemoPartName name_;
  tl_int32 rootBoneIndex_;
  tl_uint8 areaIndex_ = kUnresolved;
  tl_uint8 areaNo_ = kUnresolved;
  tl_uint8 blockNo_ = kUnresolved;
  Mtx44 world_;
  Mtx44 block_;
  tl_int16 defaultIds_[kBlendSlots] = {-1, -1, -1};
  RemoDrawParamBlend blend_[kBlendSlots];
  RemoWorldService* bindWorld_ = nullptr;
  RemoLayoutPart layout_;
  void* bound_ = nullptr;
  tl_int32 membership_ = 0;
  bool shown_ = false;
  void* file_ = nullptr;
  void* ownModelFile_ = nullptr;  // "chr:/c%04d.chrbnd" of the character's own model number
  tl_uint32 drawGroup_ = 0;
  bool inDrawGroup_ = false;
  RemoDrawService* groupDraw_ = nullptr;  // what added the model to the draw group
  RemoModelService* modelService_ = nullptr;
  void* mapModel_ = nullptr;
  void* asmModel_ = nullptr;
  void* asmResource_ = nullptr;
  RemoModelService* asmService_ = nullptr;  // what made the part resource
  tl_int32 boundChrHandle_ = -1;
  bool wearsEquipment_ = false;  // an assembled appearance: parts, not binders
  tl_float32 modelOpacity_ = 1.0f;  // what the model was last given
  tl_int32 modelEffectMode_ = 0;
  tl_float32 modelEffectIntensity_ = 0.0f;
  void PushModel(void* model, RemoDrawService* draw, bool opacityChanged, bool effectChanged);
  // Draw-group membership and visibility of one of the part's models.
  void ShowModel(void* model, RemoDrawService* draw, bool shown);
  std::vector<tl_int32> modelBones_;
  std::vector<Mtx44> asmBones_;  // the assembled model's body bones of the step
  bool fileRequested_ = false;
};

// A cut skeleton split into parts: one per root bone (parent index negative), in bone
// order, and for every bone the part of its root. A bone whose parent is not an earlier
// bone counts as a root.
class RemoMdlIns {
 public:
  explicit RemoMdlIns(const hkaSkeleton* skeleton);
  RemoMdlIns(const RemoMdlIns&) = delete;
  RemoMdlIns& operator=(const RemoMdlIns&) = delete;
  virtual ~RemoMdlIns();

  tl_int32 GetPartCount() const { return partCount_; }
  RemoPartsIns* GetPart(tl_int32 index) const {
    return index >= 0 && index < partCount_ ? parts_[index] : nullptr;
  }
  // Every part creates its model; then every bone of the skeleton, lower-cased, binds
  // to its part's model.
  void BindBones(const hkaSkeleton* skeleton, RemoModelService* models);
  // The part of bone `bone`, -1 outside the skeleton.
  tl_int32 GetBonePart(tl_int32 bone) const { return bone >= 0 && bone < boneCount_ ? bonePart_[bone] : -1; }

 private:
  tl_int32 partCount_ = 0;
  RemoPartsIns** parts_ = nullptr;
  tl_int32 boneCount_ = 0;
  tl_int32* bonePart_ = nullptr;
};

}  // namespace NS_ZARN
