// The FLVER model's draws: the main draw, the special-material pre-pass, the simple,
// velocity and depth passes, their skinned and world-placed wrappers and the debug box.
#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/ModelDraw/FlverDraw.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"
#include "Source/Shader/ZarnTexScr.h"

namespace NS_ZARN {

using namespace rs;

// The unsigned cast comes after the sign test, so a negative index answers null instead of
// wrapping to a large one.
const MtdParam* MdlMatParamSet::GetMtdParam(tl_int32 index) const {
  return index >= 0 && static_cast<tl_uint32>(index) < materials_.count ? materials_.entries[index].param : nullptr;
}

namespace {

constexpr tl_uint32 kTranslucentStage = 0x1000000u;
// The render state takes a 32-bit word, so both biases are written as the bit patterns of the
// floats beside them.
constexpr tl_uint32 kMainDepthBias = 0xB7FA0000u;     // -2.9802322e-05
constexpr tl_uint32 kTranslucentDepthBias = 0xB4900000u;  // -2.682209e-07

bool Translucent(const FlverDrawParams& p) { return p.colour.w < 1.0f; }

// The primitive's draw record when the primitive is drawn in this pass: a record of the
// index that draws something, a material that passes the mesh masks and meets the stage.
const MdlDrawRecord* Filter(const FlverModel& m, const MdlPrimRecord& prim, const FlverDrawParams& p,
                            bool translucent, tl_uint32 stage) {
  // The index is checked before the record is read, and a negative entry marks a record that draws
  // nothing. Later code uses the material index unchecked and relies on the range test made here.
  if (p.recordIndex < 0 || p.recordIndex >= static_cast<tl_int32>(kMdlPrimRecords)) return nullptr;
  const MdlDrawRecord& r = prim.records[p.recordIndex];
  if (r.entry < 0) return nullptr;
  if (prim.material < 0 || static_cast<tl_uint32>(prim.material) >= m.materials.count) return nullptr;
  const tl_uint32 mat = static_cast<tl_uint32>(prim.material);
  // Bit 15 is forced on, so a material carrying it passes even with a mesh mask of 0, which
  // becomes 0x8000 here.
  const tl_uint32 mask16 = (p.meshMask16 & 0xFFFFu) | 0x8000u;
  // The two masks are alternatives: a primitive is dropped only when its material matches neither
  // of them.
  if ((m.materials.GetMeshMask16(mat) & mask16) == 0 && (m.materials.entries[mat].mask32 & p.meshMask32) == 0) {
    return nullptr;
  }
  if ((m.materials.GetStageBits(mat, translucent) & stage) == 0) return nullptr;
  return &r;
}

// There is no range check here: call it only with a material index that Filter has accepted.
const MtdParam* Param(const FlverModel& m, tl_int32 mat) { return m.materials.entries[mat].param; }

// Bit 4 of the material's flags word: the material takes the environment vector and the
// two environment values.
constexpr tl_uint32 kEnvironmentFlag = 1u << 4;

// Whether material mat's blend mode is a light-scattering form (bit 5 of g_BlendMode).
bool LsVariant(const FlverModel& m, tl_int32 mat) {
  // The main draw asks this before Filter has run, so the index must be checked here as well.
  if (mat < 0 || static_cast<tl_uint32>(mat) >= m.materials.count) return false;
  const MtdParam* param = m.materials.entries[mat].param;
  return param && (param->BlendMode & 0x20) != 0;
}

// Requires a bone translation; callers test the pointer first and pass an empty placeholder
// otherwise.
FlverBoneTranslation Translation(const FlverDrawParams& p) {
  return {p.boneTranslation->sourceIndices, p.boneTranslation->entryCount};
}

// The primitive's palette: bones of the skinning set for a dynamic primitive, of the
// bone set otherwise (the context stops at an index outside the set).
void Palette(ShaderContext_FlverEntity* flver, const MdlPrimRecord& prim, const FlverDrawParams& p,
             const MdlMtx& bones, const MdlMtx& skin) {
  if (!flver) return;
  // Skinned vertices need matrices that include the inverse bind pose, while the other primitives
  // take the plain bone matrices. Swapping the sets would apply the bind pose twice or not at all.
  const MdlMtx& set = (prim.flags & kMdlPrimDynamic) ? skin : bones;
  const FlverBoneTranslation t = p.boneTranslation ? Translation(p) : FlverBoneTranslation{nullptr, 0};
  flver->UploadBoneMatrices({prim.bones, prim.boneCount}, {set.matrices, set.matrixCount},
                            p.boneTranslation ? &t : nullptr, p.bonePalette != 0, p.extraMatrix);
}

// Steps 6 to 8: the bank entry, the constants, one indexed draw, the statistics.
void Issue(const FlverModel& m, ZarnDrawContext* c, const MdlDrawRecord& r, bool* drewOne) {
  // The vertex bank entry and the pending constants must reach the device before the indexed draw,
  // so whatever a pass sets for a primitive has to be set before Issue is called.
  c->BindVertexBankEntry(m.primitives.bankEntity, static_cast<tl_uint32>(r.entry));
  c->CommitShaderConstants();
  const tl_uint32 kind = static_cast<tl_uint32>(r.primitiveKind);
  const tl_uint32 count = static_cast<tl_uint32>(r.indexCount);
  c->GetDrawDevice()->GetD3DDevice()->DrawIndexedPrimitive(
      static_cast<D3DPRIMITIVETYPE>(TLGR::TLPrimitiveTypeToD3D(kind)), r.baseVertex, static_cast<UINT>(r.minIndex),
      static_cast<UINT>(r.maxIndex - r.minIndex + 1), static_cast<UINT>(r.firstIndex),
      TLGR::D3DPrimitiveCount(kind, count));
  ModelDrawStatistics& s = c->modelStats;
  s.word10 += static_cast<tl_uint32>(r.statistics[2]);
  // The index statistic leaves out the record's first statistics value: 300 indices with a value
  // of 12 there add 288.
  s.indices += static_cast<tl_uint32>(r.indexCount - r.statistics[0]);
  s.word9 += static_cast<tl_uint32>(r.statistics[1]);
  s.drawCalls += 1;
  *drewOne = true;
}

// Counts a model once per pass, however many primitives it drew, and not at all when every
// primitive was filtered out.
void CountModel(ZarnDrawContext* c, bool drewOne) {
  if (drewOne) c->modelStats.models += 1;
}

// The texture scroll of the pass (the callback's lit operation) or the default.
void LitScroll(ShaderContext_FlverEntity* flver, const FlverDrawParams& p, const MdlMatParamSet& set, tl_int32 mat) {
  if (!flver) return;
  ZarnTexScr* scroll = p.materialCallback ? p.materialCallback->Get() : nullptr;
  if (scroll) {
    scroll->ApplyLit(flver, set, mat);
  } else {
    // Without a scroll strategy the constants are reset, so the scroll of an earlier material does
    // not carry over to this one.
    flver->ResetTexScroll();
  }
}

ShaderContext_FlverVelocityEntity* VelocityContext(ZarnDrawContext* c) {
  // Null when there is no shader manager or the context is of another type; the velocity draw then
  // skips its uploads but still issues the primitives.
  ShaderManEntity* man = c->GetShaderManEntity();
  return man ? dynamic_cast<ShaderContext_FlverVelocityEntity*>(man->GetContext(kShaderContextFlverVelocity))
             : nullptr;
}

void SetDepthBias(ZarnDrawContext* c, tl_uint32 bits) { c->SetRenderState(kDepthBias, bits); }

Vec4 Mul(const Vec4& a, const Vec4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
tl_float32 Clamp01(tl_float32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Which pass a stage draw is: what differs between the simple and the depth pass.
enum class StagePass { kSimple, kDepth };

// Shared loop of the simple and depth passes. Each primitive goes through Filter, gets its shader
// set, cull mode and palette, then the material setup of its pass if its stage bits ask for it,
// and is issued. Materials without those bits are still drawn, just without scroll constants or
// textures.
void DrawStagePass(const FlverModel& m, const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin,
                   StagePass pass) {
  ZarnDrawContext* c = p.context;
  if (!c) return;
  const bool translucent = Translucent(p);
  const MdlMatParamSet set(m.materials);
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  // The stage bits that make a material need its constants and textures in this pass. Any one of
  // them is enough, so the depth pass accepts either of its two bits.
  const tl_uint32 setupBits = pass == StagePass::kSimple ? 0x40000u : 0x80000010u;
  tl_int32 last = -1;
  bool drewOne = false;
  for (tl_uint32 k = 0; k < m.primitives.count; ++k) {
    const MdlPrimRecord& prim = m.primitives.records[k];
    const MdlDrawRecord* r = Filter(m, prim, p, translucent, c->stageMask);
    if (!r) continue;
    const tl_uint32 mat = static_cast<tl_uint32>(prim.material);
    m.materials.SetShaderSet(mat, c, p.shaderVariant, 0, p.option0, p.option1, p.lightIds[0] != p.lightIds[1],
                             (prim.flags & kMdlPrimDynamic) != 0, (prim.flags & kMdlPrimSplitStreams) != 0);
    c->SetRenderState(kCull, static_cast<tl_uint32>(r->cullKind));
    Palette(flver, prim, p, bones, skin);
    const bool setup = (m.materials.GetStageBits(mat, translucent) & setupBits) != 0;
    // The simple pass repeats the whole material setup for each primitive, whereas the depth pass
    // below skips the constants when the material is the same as the one it last set up.
    if (pass == StagePass::kSimple && setup) {
      m.materials.ApplyWaterBlendStates(mat, c);
      if (flver) {
        flver->SetMaterialColours(prim.material, nullptr, set);
        LitScroll(flver, p, set, prim.material);
        flver->SetWaterParams(prim.material, set);
        flver->SetSnowParams(prim.material, set);
      }
      m.materials.BindTextures(mat, m.textures, p.textureArgument, c);
    } else if (pass == StagePass::kDepth && setup) {
      if (prim.material != last) {
        LitScroll(flver, p, set, prim.material);
        if (flver) flver->SetNormalToAlpha(prim.material, set);
        last = prim.material;
      }
      // Textures are bound outside the material check, so they follow the shader set that was
      // chosen anew for this primitive.
      m.materials.BindTextures(mat, m.textures, p.textureArgument, c);
    }
    // The special states bracket this one draw; without the matching end call they would stay in
    // force for the next primitive.
    if (pass == StagePass::kSimple) m.materials.BeginSpecialStates(mat, c);
    Issue(m, c, *r, &drewOne);
    if (pass == StagePass::kSimple) m.materials.EndSpecialStates(mat, c);
  }
  CountModel(c, drewOne);
}

}  // namespace

// ---- the main draw

void FlverModel::Draw(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const {
  ZarnDrawContext* c = p.context;
  // Without a context there is nothing to draw with, and the call changes no state.
  if (!c) return;
  const bool translucent = Translucent(p);
  const tl_uint32 stage = c->stageMask;
  bool biased = false;
  // The caller's request takes priority over the stage's own bias. Either way the flag records
  // that a bias was set, so that it is cleared after the loop.
  if (p.depthBias) {
    SetDepthBias(c, kMainDepthBias);
    biased = true;
  } else if (stage & kTranslucentStage) {
    SetDepthBias(c, kTranslucentDepthBias);
    biased = true;
  }
  DrawEnvManEntity* env = c->GetDrawEnv();
  // The draw environment's restriction: only the light-scattering forms of the blend modes.
  const bool restricted = env && env->depthBiasFlag != 0;
  const MdlMatParamSet set(materials);
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  tl_int32 last = -1;
  bool drewOne = false;
  for (tl_uint32 k = 0; k < primitives.count; ++k) {
    const MdlPrimRecord& prim = primitives.records[k];
    // The blend mode test comes first, so a restricted draw skips other materials before their
    // records and masks are looked at.
    if (restricted && !LsVariant(*this, prim.material)) continue;
    const MdlDrawRecord* r = Filter(*this, prim, p, translucent, stage);
    if (!r) continue;
    const tl_uint32 mat = static_cast<tl_uint32>(prim.material);
    const MtdParam* param = Param(*this, prim.material);
    // The order of the conditions matters: the targets are switched only when the stage is exactly
    // the translucent one and the material is special. The flag is true only if the switch
    // succeeded, which is what the restore after the draw depends on.
    const bool switched =
        stage == kTranslucentStage && materials.IsSpecialMaterial(mat, translucent) && c->SwitchToAlternateTargets(false);
    tl_int32 lights = p.pointLightCount;
    // The material can only lower the light count, and only if it defines the parameter: 4 lights
    // with a maximum of 2 become 2, while 1 light stays 1.
    if (param && param->IsParamFound(kMtdMaxPntLitNum) && lights > param->MaxPntLitNum) lights = param->MaxPntLitNum;
    materials.SetShaderSet(mat, c, p.shaderVariant, lights, p.option0, p.option1, p.lightIds[0] != p.lightIds[1],
                           (prim.flags & kMdlPrimDynamic) != 0, (prim.flags & kMdlPrimSplitStreams) != 0);
    c->SetRenderState(kCull, static_cast<tl_uint32>(r->cullKind));
    Palette(flver, prim, p, bones, skin);
    // Constants that depend only on the material and the draw's parameters are kept across
    // consecutive primitives of the same material. Anything that varies by primitive, or is reset
    // after the draw, must be set outside this block.
    if (prim.material != last) {
      if (materials.GetStageBits(mat, translucent) & kTranslucentStage) materials.ApplyBlendStates(mat, c);
      if (flver) {
        flver->SetMaterialColours(prim.material, p.materialColourOverride, set);
        LitScroll(flver, p, set, prim.material);
        flver->SetWaterParams(prim.material, set);
        flver->SetGhostParams(prim.material, set);
        flver->SetSnowParams(prim.material, set);
        flver->SetNormalToAlpha(prim.material, set);
        flver->SetDetailBump(prim.material, set);
      }
      last = prim.material;
    }
    materials.BindTextures(mat, textures, p.textureArgument, c);
    // The selector only chooses the path here: its default of -1 takes the plain environment light
    // textures, and zero or more adds the two GI ids.
    if (p.giSelector >= 0.0f) {
      c->BindGIEnvLightTextures(&materials, mat, p.lightIds[0], p.giIds[0], p.lightIds[1], p.giIds[1]);
    } else {
      c->BindEnvLightTextures(&materials, mat, p.lightIds[0], p.lightIds[1]);
    }
    // The light values are the scene-copy and reflection textures; the water and snow
    // samplers take them with the environment's water-height texture.
    materials.ApplyWaterSnowSamplers(mat, p.lightValues[0], p.lightValues[1], env ? env->waterHeightTexture : 0, c);
    bool hair = false;
    if (flver) {
      if (param) {
        // Materials of another type get zero, so the skin colour reaches only the type that uses
        // it.
        flver->SetVectorC156(param->FaceGenType == 1 ? p.skinColour : Vec4{0, 0, 0, 0});
        if (param->UseHairColor == 1) {
          // The hair colour is multiplied by the entity's colour, alpha included, so hair fades
          // along with the rest of the model. The flag makes the plain colour come back after the
          // draw.
          flver->SetColorMultiplier(Mul(p.hairColour, p.colour));
          hair = true;
        }
        if (param->ParamFoundBits[0] & kEnvironmentFlag) {
          flver->SetVectorC174(p.envVector);
          // This must follow LitScroll, because it replaces scroll entry 0 with the two
          // environment values. It runs for each primitive, so the values also hold when the
          // material block above was skipped.
          flver->SetTexScroll(0, {p.envFloats[0], p.envFloats[1], 0.0f, 0.0f});
        }
        const tl_float32 s = param->ShadowPowMul;
        // Scaling can push a component above 1, so each is clamped: 0.5 with a multiplier of 1.5
        // gives 0.75, with a multiplier of 3 it gives 1. Without a material parameter the colour
        // is passed on as given.
        flver->SetVectorC122({Clamp01(p.shadowColour.x * s), Clamp01(p.shadowColour.y * s),
                              Clamp01(p.shadowColour.z * s), Clamp01(p.shadowColour.w * s)});
      } else {
        flver->SetVectorC122(p.shadowColour);
      }
    }
    Issue(*this, c, *r, &drewOne);
    // Restored right after the draw, so the next primitive starts on the normal targets and
    // decides for itself.
    if (switched) c->RestoreTargets();
    if (flver) {
      // A following primitive without a material parameter does not set this vector, so it is
      // cleared here to keep the skin colour from carrying over.
      flver->SetVectorC156({0, 0, 0, 0});
      if (hair) flver->SetColorMultiplier(p.colour);
    }
  }
  // The bias is device state that outlives this call; leaving it set would shift the depth of
  // whatever is drawn next.
  if (biased) SetDepthBias(c, 0);
  CountModel(c, drewOne);
}

// ---- the special materials' depth pre-pass

void FlverModel::DrawSpecialPrePass(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const {
  ZarnDrawContext* c = p.context;
  const bool translucent = Translucent(p);
  // Leaving early here avoids the state changes and the target switch for models that have no
  // special material in this translucency state.
  if (!c || !materials.HasSpecialMaterial(translucent)) return;
  // Colour writes and blending are off while depth writes are on, so the loop leaves depth only.
  c->SetRenderState(kBlend, 0);
  c->SetRenderState(kColorWrite, 0);
  c->SetRenderState(kZEnable, 1);
  c->SetRenderState(kZFunc, 1);
  c->SetRenderState(kZWrite, 1);
  // Unlike the main draw, the targets are switched once for the whole loop and restored once after
  // it, whatever the call returned.
  c->SwitchToAlternateTargets(false);
  const MdlMatParamSet set(materials);
  ShaderContext_FlverEntity* flver = c->GetFlverContext();
  bool drewOne = false;
  for (tl_uint32 k = 0; k < primitives.count; ++k) {
    const MdlPrimRecord& prim = primitives.records[k];
    const MdlDrawRecord* r = Filter(*this, prim, p, translucent, c->stageMask);
    if (!r) continue;
    const tl_uint32 mat = static_cast<tl_uint32>(prim.material);
    if (!materials.IsSpecialMaterial(mat, translucent)) continue;
    const MtdParam* param = Param(*this, prim.material);
    // The stage bits are read as for an opaque model, so a fading model keeps the alpha-test
    // choice it has at full opacity. The material's own depth-write setting of 2 also turns it on.
    const bool alphaTested = (materials.GetStageBits(mat, false) & 0x10000u) || (param && param->IsDepthWriteTrans == 2);
    materials.SetShaderSetSimple(mat, c, (prim.flags & kMdlPrimDynamic) != 0, alphaTested,
                                 (prim.flags & kMdlPrimSplitStreams) != 0);
    c->SetRenderState(kCull, static_cast<tl_uint32>(r->cullKind));
    Palette(flver, prim, p, bones, skin);
    if (alphaTested) {
      // Only alpha-tested materials need their texture in a depth-only pass, so scroll constants
      // and textures are left out for the others.
      LitScroll(flver, p, set, prim.material);
      materials.BindTextures(mat, textures, p.textureArgument, c);
      c->SetRenderState(kAlphaTest, 1);
      c->SetRenderState(kAlphaRef, 128);
    } else {
      // Alpha testing stays enabled here too; the reference of 0 replaces the 128 that an earlier
      // alpha-tested primitive may have set.
      c->SetRenderState(kAlphaTest, 1);
      c->SetRenderState(kAlphaRef, 0);
    }
    Issue(*this, c, *r, &drewOne);
  }
  c->RestoreTargets();
  // These are fixed values, not the ones found on entry. A caller that had other alpha, depth,
  // blend or colour-write states must set them again.
  c->SetRenderState(kAlphaTest, 1);
  c->SetRenderState(kAlphaRef, 0);
  c->SetRenderState(kAlphaFunc, 4);
  c->SetRenderState(kZEnable, 1);
  c->SetRenderState(kZFunc, 3);
  c->SetRenderState(kZWrite, 0);
  c->SetRenderState(kBlend, 1);
  c->SetRenderState(kColorWrite, 7);
  CountModel(c, drewOne);
}

// ---- the stage passes

void FlverModel::DrawSimple(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const {
  DrawStagePass(*this, p, bones, skin, StagePass::kSimple);
}

void FlverModel::DrawDepth(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin) const {
  // Only the pass kind differs from DrawSimple: no special states are bracketed around the draws,
  // and other stage bits ask for the textures.
  DrawStagePass(*this, p, bones, skin, StagePass::kDepth);
}

void FlverModel::DrawVelocity(const FlverDrawParams& p, const MdlMtx& bones, const MdlMtx& skin,
                              const MdlMtx& previousBones, const MdlMtx& previousSkin) const {
  // Each primitive gets two palettes, one for the current and one for the previous pose, from
  // which the shader can derive motion.
  ZarnDrawContext* c = p.context;
  if (!c) return;
  const bool translucent = Translucent(p);
  const MdlMatParamSet set(materials);
  ShaderContext_FlverVelocityEntity* velocity = VelocityContext(c);
  tl_int32 last = -1;
  bool drewOne = false;
  for (tl_uint32 k = 0; k < primitives.count; ++k) {
    const MdlPrimRecord& prim = primitives.records[k];
    const MdlDrawRecord* r = Filter(*this, prim, p, translucent, c->stageMask);
    if (!r) continue;
    const tl_uint32 mat = static_cast<tl_uint32>(prim.material);
    const bool dynamic = (prim.flags & kMdlPrimDynamic) != 0;
    materials.SetShaderSetVelocity(mat, c, dynamic, (prim.flags & kMdlPrimSplitStreams) != 0);
    c->SetRenderState(kCull, static_cast<tl_uint32>(r->cullKind));
    if (velocity) {
      // Both poses must come from the same kind of set, since the bone indices and the translation
      // are shared. Mixing a skinning set with a plain one would show up as false motion.
      const MdlMtx& now = dynamic ? skin : bones;
      const MdlMtx& before = dynamic ? previousSkin : previousBones;
      const FlverBoneTranslation t = p.boneTranslation ? Translation(p) : FlverBoneTranslation{nullptr, 0};
      velocity->UploadVelocityBoneMatrices({prim.bones, prim.boneCount}, {now.matrices, now.matrixCount},
                                           {before.matrices, before.matrixCount}, p.boneTranslation ? &t : nullptr,
                                           p.bonePalette != 0, p.extraMatrix);
    }
    // Materials without this stage bit are drawn with bones only: no scroll constants are touched
    // and no textures bound.
    if (materials.GetStageBits(mat, translucent) & 0x400000u) {
      if (prim.material != last) {
        ZarnTexScr* scroll = p.materialCallback ? p.materialCallback->Get() : nullptr;
        if (velocity) {
          if (scroll) {
            scroll->ApplyVelocity(velocity, set, prim.material);
          } else {
            velocity->ResetTexScroll();
          }
        }
        last = prim.material;
      }
      materials.BindTextures(mat, textures, p.textureArgument, c);
    }
    Issue(*this, c, *r, &drewOne);
  }
  CountModel(c, drewOne);
}

// ---- wrappers

void FlverModel::ComputeSkinMatrices(const MdlMtx& bones, MdlMtx* skin) const {
  // Resizing only on a different count lets a set of the right size be used again as it is.
  if (skin->matrixCount != bones.matrixCount) skin->Resize(bones.matrixCount);
  skin->mode = MdlMtx::kModeWorld;
  const tl_int32 n = skin->matrixCount < bones.matrixCount ? skin->matrixCount : bones.matrixCount;
  for (tl_int32 i = 0; i < n; ++i) {
    // A bone beyond the inverse bind matrices keeps its plain world matrix, as if its inverse bind
    // were the identity. With 40 bones and 38 inverses, bones 38 and 39 are copied.
    if (i < inverseBindMatrices.matrixCount) {
      inverseBindMatrices.matrices[i].Mtx34MultiplyTo(&skin->matrices[i], &bones.matrices[i]);
    } else {
      skin->matrices[i] = bones.matrices[i];
    }
  }
}

const MdlMtx& FlverModel::ToWorld(const MdlMtx* set, const Mtx34& world, MdlMtx* out) const {
  // A null set stands for the bind pose, so a model can be drawn without any animation.
  const MdlMtx& source = set ? *set : bindMatrices;
  // A set already in world space is returned itself, with out untouched and the world matrix
  // unused. In the other modes the result is out, so the caller must keep both objects alive while
  // it uses the reference.
  if (source.mode != MdlMtx::kModeWorld && out->matrixCount != source.matrixCount) out->Resize(source.matrixCount);
  switch (source.mode) {
    case MdlMtx::kModeWorld:
      return source;
    case MdlMtx::kModeModel:
      MdlMtx::TransformAllToWorld(out, world, source);
      return *out;
    default:
      // Any other mode is composed through the model's bones instead of being transformed matrix
      // by matrix.
      MdlMtx::ComposeToWorld(out, world, source, bones);
      return *out;
  }
}

void FlverModel::DrawSkinned(const FlverDrawParams& p, const MdlMtx& world) const {
  TempMdlMtx skin;
  // The matrices are computed only when a primitive needs them. Palette reads the skinning set
  // just for primitives with the dynamic flag, so it may stay unfilled otherwise.
  if (primitives.hasDynamic) ComputeSkinMatrices(world, &skin);
  Draw(p, world, skin);
}

void FlverModel::DrawSpecialPrePassSkinned(const FlverDrawParams& p, const MdlMtx& world) const {
  TempMdlMtx skin;
  if (primitives.hasDynamic) ComputeSkinMatrices(world, &skin);
  DrawSpecialPrePass(p, world, skin);
}

void FlverModel::DrawDepthSkinned(const FlverDrawParams& p, const MdlMtx& world) const {
  TempMdlMtx skin;
  if (primitives.hasDynamic) ComputeSkinMatrices(world, &skin);
  DrawDepth(p, world, skin);
}

void FlverModel::DrawVelocitySkinned(const FlverDrawParams& p, const MdlMtx& world, const MdlMtx& previous) const {
  TempMdlMtx skin;
  TempMdlMtx previousSkin;
  // Both poses need skinning matrices, because the velocity draw picks the current and the
  // previous set by the same flag.
  if (primitives.hasDynamic) {
    ComputeSkinMatrices(world, &skin);
    ComputeSkinMatrices(previous, &previousSkin);
  }
  DrawVelocity(p, world, skin, previous, previousSkin);
}

void FlverModel::DrawAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const {
  // The temporary is declared here because the returned reference may point to it and has to last
  // through the draw.
  TempMdlMtx temp;
  DrawSkinned(p, ToWorld(set, world, &temp));
}

void FlverModel::DrawSpecialPrePassAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const {
  TempMdlMtx temp;
  DrawSpecialPrePassSkinned(p, ToWorld(set, world, &temp));
}

void FlverModel::DrawDepthAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world) const {
  TempMdlMtx temp;
  DrawDepthSkinned(p, ToWorld(set, world, &temp));
}

void FlverModel::DrawVelocityAt(const MdlMtx* set, const FlverDrawParams& p, const Mtx34& world,
                                const Mtx34& previousWorld, const MdlMtx* previousSet) const {
  // Two temporaries are needed, as both converted poses are in use at once; sharing one would
  // overwrite the current pose with the previous one.
  TempMdlMtx temp;
  TempMdlMtx previousTemp;
  const MdlMtx& now = ToWorld(set, world, &temp);
  const MdlMtx& before = ToWorld(previousSet, previousWorld, &previousTemp);
  DrawVelocitySkinned(p, now, before);
}

void FlverModel::DebugDrawBounds(EzDraw* ezDraw, const MdlMtx& set) const {
  if (!ezDraw) return;
  EzDrawState* state = ezDraw->GetState();
  state->SetBlendMode(0);
  state->SetFrameSetting(1);
  state->SetPrimaryColor({1.0f, 1.0f, 0.0f, 0.5f});
  state->SetSecondaryColor({0.0f, 1.0f, 1.0f, 0.5f});
  // The box starts inverted, from the largest float down to its negative, so the first point
  // replaces both corners.
  Vec4 lo = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 1.0f};
  Vec4 hi = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, 1.0f};
  AccumulateBounds(&lo, &hi, set);
  // If nothing was accumulated the box is still inverted, and no box is drawn.
  if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return;
  Mtx34 box = {};
  // The diagonal holds the full extents and the last column the centre: x from -1 to 3 gives a
  // size of 4 centred at 1.
  box.m[0][0] = hi.x - lo.x;
  box.m[1][1] = hi.y - lo.y;
  box.m[2][2] = hi.z - lo.z;
  box.m[0][3] = (lo.x + hi.x) * 0.5f;
  box.m[1][3] = (lo.y + hi.y) * 0.5f;
  box.m[2][3] = (lo.z + hi.z) * 0.5f;
  ezDraw->DrawBox(box);
}

void MdlDmy::DebugDrawOne(const MdlDmyRecord& d, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const {
  if (!ezDraw) return;
  const Mtx44 w = WorldMatrix44(d, pose, inverse);
  EzDrawState* state = ezDraw->GetState();
  state->SetFrameSetting(0);
  EzDrawScaledAxes(w, 0.4f, ezDraw);
  // The mode is written directly, so its dirty bit must be set by hand; skipping this when the
  // mode already matches avoids a needless state update.
  if (state->textMode != 2) {
    state->textMode = 2;
    state->dirty |= EzDrawState::kDirtyTextMode;
  }
  // The longest int takes 11 characters and a terminator, which fits in 16.
  tl_wchar text[16];
  TLFormatW(text, 16, u"%d", static_cast<int>(d.refId));
  // In this 4x4 matrix the position is in the last row, unlike the 3x4 matrices, which keep it in
  // the last column.
  ezDraw->DrawText3D(Vec4{w.m[3][0], w.m[3][1], w.m[3][2], 1.0f}, text);
}

void MdlDmy::DebugDrawAll(EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const {
  for (tl_int32 i = 0; i < dummyCount; ++i) DebugDrawOne(dummies[i], ezDraw, pose, inverse);
}

void MdlDmy::DebugDrawId(tl_int16 id, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const {
  // The loop does not stop at the first match, so dummies sharing an id are all drawn.
  for (tl_int32 i = 0; i < dummyCount; ++i) {
    if (dummies[i].refId == id) DebugDrawOne(dummies[i], ezDraw, pose, inverse);
  }
}

void MdlDmy::DebugDrawExceptId(tl_int16 id, EzDraw* ezDraw, const MdlMtx& pose, const MdlMtx& inverse) const {
  for (tl_int32 i = 0; i < dummyCount; ++i) {
    if (dummies[i].refId != id) DebugDrawOne(dummies[i], ezDraw, pose, inverse);
  }
}

void FlverModel::DebugDrawDummies(const MdlMtx& set, EzDraw* ezDraw) const {
  // The model passes its own inverse bind matrices, so the given set must be a pose of this
  // model's bones.
  dummies.DebugDrawAll(ezDraw, set, inverseBindMatrices);
}
void FlverModel::DebugDrawDummiesOf(const MdlMtx& set, EzDraw* ezDraw, tl_int16 id) const {
  dummies.DebugDrawId(id, ezDraw, set, inverseBindMatrices);
}
void FlverModel::DebugDrawDummiesExcept(const MdlMtx& set, EzDraw* ezDraw, tl_int16 id) const {
  dummies.DebugDrawExceptId(id, ezDraw, set, inverseBindMatrices);
}

}  // namespace NS_ZARN
