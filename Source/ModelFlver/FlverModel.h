// The model data of one FLVER file, shared by every model instance of that file: the bone
// table, the local, bind-pose and inverse bind-pose matrices, the materials (each with the
// material parameters its definition names and its mesh masks), the textures (texture-
// handle capsules held by name), the dummy polygons and the per-bone draw information.
//
// The file image is read through a checked view and never patched; the model keeps what
// it needs, so the image may go once parsing has ended. An image that fails the check is
// refused with a trace and builds nothing. The primitives (MdlPrim) make the GPU buffers
// on the draw environment's device and hand them to the graphics thread in a vertex bank.
//
// Parsing runs on the thread that creates the model and looks materials up in MtdMan and
// textures in TexMan, which must not change meanwhile.
#pragma once

#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Source/Model/MdlDmy.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "Source/ModelFlver/MdlPrim.h"

namespace TLHG {
class HGDrawContext;
class HGEntity;
}

namespace NS_ZARN {

class DbgMenuNode;
class EzDraw;
class FlverImage;
struct FlverNameLengths;
class MtdParam;
class TexHdlResCap;
struct FlverDrawParams;

// One material: its parameters (null when its definition is not loaded), its first
// texture, flags (bits 0-5 texture count, bit 6 the light-scattering bit of the blend
// mode, bits 7-22 the 16-bit mesh mask) and the 32-bit mesh mask.
struct MdlMatEntry {
  const MtdParam* param;
  tl_uint32 firstTexture;
  tl_uint32 flags;
  tl_uint32 mask32;
};

class MdlTex;
class ZarnDrawContext;

class MdlMat : public TLUT::TLNonCopyable {
 public:
  ~MdlMat() override { Clear(); }
  // With the lengths the image's check measured, the paths are not measured again.
  void Build(const FlverImage& image, const FlverNameLengths* lengths = nullptr);
  void Clear();
  tl_uint16 GetMeshMask16(tl_uint32 i) const { return static_cast<tl_uint16>(entries[i].flags >> 7); }
  tl_uint32 GetTextureCount(tl_uint32 i) const { return entries[i].flags & 0x3F; }

  // The draw stages of material i drawn opaque or translucent (0 for an index out of
  // range or a material whose definition holds no blend mode), by the blend mode:
  //   0: 0x40000000 | 0x200000 unless g_MotionBlurOff | (translucent 0x1000000, else 0x101)
  //   1: 0x80000000 | 0x400000 unless g_MotionBlurOff | (translucent 0x1000000, else 0x10010)
  //   2, 4-8: 0x1000000 | 0x400000 unless g_MotionBlurOff
  //   3: 0x1C0000 for water (g_ReflectBand), else 0x40101;  9: 0x40000;  10-31: 0.
  tl_uint32 GetStageBits(tl_uint32 i, bool translucent) const;
  // The OR of GetStageBits over the materials.
  tl_uint32 CollectStageMask(bool translucent) const;
  // Material i belongs to the translucent depth pre-pass: it has a definition and (with
  // checkPasses its opaque stages meet 0x10100) or it is a ghost or g_IsDepthWriteTrans
  // is not 0.
  bool IsSpecialMaterial(tl_uint32 i, bool checkPasses) const;
  bool HasSpecialMaterial(bool checkPasses) const;

  // Device states of material i on a draw context (with the model drawing, gw_model_draw).
  // Blend operation, factor, source and destination by the blend mode (modes 4-8 their
  // own, any other the source-alpha blend), for a material with a blend mode.
  void ApplyBlendStates(tl_uint32 i, TLHG::HGDrawContext* context) const;
  // Mode 3 switches blending off; mode 9 adds one to one.
  void ApplyWaterBlendStates(tl_uint32 i, TLHG::HGDrawContext* context) const;
  // Water and snow: sampler 2 anisotropic (begin) or point (end) for water, depth writes
  // off (begin) or on with blending off (end).
  void BeginSpecialStates(tl_uint32 i, TLHG::HGDrawContext* context) const;
  void EndSpecialStates(tl_uint32 i, TLHG::HGDrawContext* context) const;
  // Binds the material's textures to their sampler slots (slots of 16 or more are
  // skipped) with the anisotropy of the sampler class, under the material manager's
  // diffuse, specular and light-map overrides.
  void BindTextures(tl_uint32 i, const MdlTex& textures, tl_uint32 samplerClass, ZarnDrawContext* context) const;
  // Water and snow samplers: for water, slots 1 and 0 anisotropic and clamped with the
  // first and second texture and every slot at the "Water" anisotropy; for snow every
  // slot at the "Snow" anisotropy; for either, slot 2 point-sampled and mirrored in U,
  // V and W with the third texture.
  void ApplyWaterSnowSamplers(tl_uint32 i, tl_uint32 first, tl_uint32 second, tl_uint32 third,
                              TLHG::HGDrawContext* context) const;

  // Shader sets of material i (0 when it has no definition). SetShaderSet chooses from
  // the definition's table: mode = variant (1 the ghost look), point lights, table
  // variant = the cascade option (option1; option0 set takes variant 2), form = dynamic,
  // the interpolated environment form when the two light ids differ. The simple pass
  // takes the definition's 2x2 set [alpha-tested][dynamic], the velocity pass its pair
  // [dynamic]. Each set gets the split-stream edge before it is bound; a handle of 0
  // unbinds. Returns the handle bound.
  tl_uint32 SetShaderSet(tl_uint32 i, ZarnDrawContext* context, tl_int32 variant, tl_int32 pointLights,
                         tl_uint8 option0, tl_uint8 option1, bool idsDiffer, bool dynamic, bool split) const;
  tl_uint32 SetShaderSetSimple(tl_uint32 i, ZarnDrawContext* context, bool dynamic, bool alphaTested,
                               bool split) const;
  tl_uint32 SetShaderSetVelocity(tl_uint32 i, ZarnDrawContext* context, bool dynamic, bool split) const;
  // Nine child nodes "Default" ... "Depth" under the node, each with the sixteen slots'
  // maximum anisotropy (1 to 16); nothing for a null node.
  static void AddAnisotropyDebugMenu(DbgMenuNode* node);

  tl_uint32 count = 0;
  MdlMatEntry* entries = nullptr;
};

// One texture: its type (-1 until a material claims it), flags (bit 0: the texture is a
// held texture-handle capsule, else an HG texture entity with a reference) and the
// texture.
struct MdlTexEntry {
  tl_int16 type;
  tl_uint16 flags;
  TexHdlResCap* capsule;        // flags bit 0
  TLHG::HGEntity* entity;       // otherwise
};

class MdlTex : public TLUT::TLNonCopyable {
 public:
  ~MdlTex() override { Clear(); }
  // Holds each texture by the base name of its path; then the materials claim their
  // ranges with the types of their definitions' texture maps.
  void Build(const FlverImage& image, const MdlMat& materials, const FlverNameLengths* lengths = nullptr);
  // Lets every held texture go.
  void Clear();
  // Holds the texture of that name when the texture manager knows it and puts it into the
  // entry in place of what the entry held; an unknown name or entry changes nothing.
  bool ReplaceTextureByName(tl_uint32 entry, const tl_wchar* name);
  // Puts an HG texture entity (with a reference of its own) into the entry in place of
  // what it held.
  void SetTextureEntity(tl_uint32 entry, TLHG::HGEntity* entity);
  // The base name (no folder, no extension) of the file's texture path of the entry, as
  // the file lists it whatever the entry holds now; null past the table.
  const tl_wchar* GetFileTextureName(tl_uint32 entry) const {
    return entry < count && names ? names[entry] : nullptr;
  }

  tl_uint32 count = 0;
  MdlTexEntry* entries = nullptr;
  tl_wchar** names = nullptr;  // one zero-terminated base name per entry
};

class MdlDrawInfo : public TLUT::TLNonCopyable {
 public:
  ~MdlDrawInfo() override { Clear(); }
  // One zero word per bone.
  void Build(tl_uint32 bones);
  void Clear();
  // The body-shape table (four bytes s0-s3 per bone): when its count equals the bone
  // count, each word's byte 0 becomes (axes << 1) | (index << 4) with axes = bits 0-2 of
  // s2 and index = s2 >> 3 when below 5 and an axis is set (else 15; bit 0 stays), byte 1
  // s0 - 100 and byte 2 s1 - 100 (byte 3 stays); then flag bit 2 is set. False (nothing
  // changed) for a table of another count.
  bool ApplyTable(const tl_uint8* entries, tl_uint32 entryCount);

  tl_uint32 flags = 0;
  tl_uint32 second = 0;
  tl_uint32 count = 0;
  tl_uint32* words = nullptr;
};

class FlverModel {
 public:
  static constexpr tl_int32 kNameUnits = 12;

  // Empty, named "FaceGen".
  FlverModel();
  // Keeps at most 11 units of the name; with an image, loads it as Load does.
  FlverModel(const tl_wchar* name, const void* image, tl_size size, void* parseArgument);
  FlverModel(const FlverModel&) = delete;
  FlverModel& operator=(const FlverModel&) = delete;
  virtual ~FlverModel();

  // The model of a file from outside, made on the default heap: the image is checked
  // first (its version included) and a damaged or foreign file is refused with a trace
  // (null), so only callers that skip the check can reach the version gate's panic.
  static FlverModel* MakeChecked(const tl_wchar* name, const void* image, tl_size size);
  static void Delete(FlverModel* model);

  // Nothing for a null image; a version not above 0x10006 panics with the report that
  // names the model; otherwise Parse.
  virtual void Load(const void* image, tl_size size, void* parseArgument);
  // Frees what an earlier parse built, then builds the model data; false (nothing built)
  // for an image that fails the check.
  virtual bool Parse(const void* image, tl_size size, void* parseArgument);

  // Grows the box by each counted bone's box carried by its matrix of the set (a box
  // whose maximum lies below its minimum on an axis is skipped).
  void AccumulateBounds(Vec4* boxMin, Vec4* boxMax, const MdlMtx& set) const;

  // The body-shape table to the draw information (see MdlDrawInfo::ApplyTable).
  bool ApplyBoneShapeInfo(const tl_uint8* entries, tl_uint32 entryCount) {
    return drawInfo.ApplyTable(entries, entryCount);
  }

  // The dummy-polygon queries over the model's table and inverse bind pose, with the
  // caller's world-space bone set.
  tl_int32 GetDmyPolyMatrices44(tl_int16 id, Mtx44* out, tl_int32 max, const MdlMtx& pose) const {
    return dummies.GetMatrices44(id, out, max, pose, inverseBindMatrices);
  }
  tl_int32 GetDmyPolyMatrices34(tl_int16 id, Mtx34* out, tl_int32 max, const MdlMtx& pose) const {
    return dummies.GetMatrices34(id, out, max, pose, inverseBindMatrices);
  }
  tl_int32 GetDmyPolyMatrix44Trans(tl_int16 id, Mtx44* out, const MdlObjIdxTrans* trans, const MdlMtx& pose) const {
    return dummies.GetFirstMatrix44Trans(id, out, trans, pose, inverseBindMatrices);
  }
  tl_int32 GetDmyPolyFrameMatrices34Trans(tl_int16 id, Mtx34* out, tl_int32 max, const MdlObjIdxTrans* trans,
                                          const MdlMtx& pose) const {
    return dummies.GetFrameMatrices34Trans(id, out, max, trans, pose, inverseBindMatrices);
  }
  tl_int32 AppendDmyPolyMatrices44(tl_int16 id, TLUT::TLVector<Mtx44>* out, const MdlMtx& pose) const {
    return dummies.AppendMatrices44(id, out, pose, inverseBindMatrices);
  }

  const tl_wchar* GetName() const { return name_; }

  // Once every texture source of the model has landed: each texture of the file's list
  // that no pack provided (its entity shows the invalid texture) is told once, naming the
  // texture and the model (`modelName`, or the model's own name when null), through `tell`
  // (null: a trace line); the model goes on drawing without it. Answers how many names
  // were told.
  typedef void (*MissingTextureTell)(const tl_wchar* model, const tl_wchar* texture);
  tl_uint32 ReportMissingTextures(const tl_wchar* modelName, MissingTextureTell tell = nullptr) const;

  // Drawing (with the model drawing, gw_model_draw). Bone matrices are world matrices
  // (mode 2) for static primitives, skinning matrices (world x inverse bind) for dynamic
  // ones. Draw: the scene stages; DrawSpecialPrePass: the special materials' depth-only
  // draw before the translucent stage; DrawSimple: stage 0x40000; DrawVelocity: stages
  // 0x600000 with this frame's and the last frame's matrices; DrawDepth: the shadow
  // (0xC0000000) and depth (0x11) stages.
  void Draw(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const;
  void DrawSpecialPrePass(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const;
  void DrawSimple(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const;
  void DrawVelocity(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin, const MdlMtx& previousBones,
                    const MdlMtx& previousSkin) const;
  void DrawDepth(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const;
  // The skinning matrices of world bone matrices first (none for a model without a
  // dynamic primitive), on the thread's temporary heap.
  void DrawSkinned(const FlverDrawParams& p, const MdlMtx& bones) const;
  void DrawSpecialPrePassSkinned(const FlverDrawParams& p, const MdlMtx& bones) const;
  void DrawDepthSkinned(const FlverDrawParams& p, const MdlMtx& bones) const;
  void DrawVelocitySkinned(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& previousBones) const;
  // A set of any mode (null: the bind pose) brought into world space by the world
  // matrix first, then the skinned form.
  void DrawAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const;
  void DrawSpecialPrePassAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const;
  void DrawDepthAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const;
  void DrawVelocityAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world, const Mtx34& previousWorld,
                      const MdlMtx* previousSet) const;
  // Skinning matrices: skin[i] = bones[i] x inverseBind[i], mode 2.
  void ComputeSkinMatrices(const MdlMtx& bones, MdlMtx* skin) const;
  // A set brought into world space (mode 2 as it is, 1 multiplied, 0 composed through
  // the bone parents), into out; returns the set to use.
  const MdlMtx& ToWorld(const MdlMtx* set, const Mtx34& world, MdlMtx* out) const;
  // The model's box through EzDraw.
  void DebugDrawBounds(EzDraw* ezDraw, const MdlMtx& bones) const;
  // The dummy polygons as axes crosses at their world matrices (from the world-space
  // bones and the inverse bind pose): all of them, only those of the id, or all others.
  void DebugDrawDummies(const MdlMtx& bones, EzDraw* ezDraw) const;
  void DebugDrawDummiesOf(const MdlMtx& bones, EzDraw* ezDraw, tl_int16 id) const;
  void DebugDrawDummiesExcept(const MdlMtx& bones, EzDraw* ezDraw, tl_int16 id) const;

  MdlObj bones;
  MdlMtx localMatrices;
  MdlMtx bindMatrices;
  MdlPrim primitives;
  MdlMat materials;
  MdlTex textures;
  MdlDmy dummies;
  MdlDrawInfo drawInfo;
  MdlMtx inverseBindMatrices;
  bool hasScrollingMaterial = false;
  bool drawStateFlag = false;
  tl_int32 drawStateValue = -1;

 private:
  void SetName(const tl_wchar* name);
  void FreeTables();

  tl_wchar name_[kNameUnits] = {};
};

}  // namespace NS_ZARN
