/*
 * Turns a material definition image into plain fields, a bit per parameter that was present, and
 * tables of shader-set ids ready for drawing. LoadFromMemory parses the image and hands it to
 * Setup, which clears everything, reads the parameters and, for materials flagged as new, resolves
 * the sets through a MaterialShaderSource. The order matters, because resolution depends on the
 * shader name, the found bits and the final LightingType. While drawing, the Select and Get
 * functions index the finished tables, after applying the debug switches of MtdMan where they
 * matter; an id of 0 means no set.
 */
#include "Source/Shader/MtdParam.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/LibBin/LibBinMtd.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

namespace {

// Indexed by the kMtd constants, so the order must match theirs. Runs such as g_TileScale_0 to
// g_TileScale_2 must stay adjacent because ReadParams reaches them by adding to the first index.
// The spelling is part of the lookup, including the lower-case u of g_useHairColor.
const char* const kParamNames[kMtdParamCount] = {
    "g_BlendMode",
    "g_LightingType",
    "g_DiffuseMapColor",
    "g_DiffuseMapColorPower",
    "g_SpecularMapColor",
    "g_SpecularMapColorPower",
    "g_SpecularPower",
    "g_EnvSpcSlotNo",
    "g_ReflectBand",
    "g_RefractBand",
    "g_WaterWaveHeight",
    "g_WaterColor",
    "g_FresnelPow",
    "g_FresnelBias",
    "g_FresnelScale",
    "g_FresnelColor",
    "g_WaterFadeBegin",
    "g_TileScale_0",
    "g_TileScale_1",
    "g_TileScale_2",
    "g_TileBlend_0",
    "g_TileBlend_1",
    "g_TileBlend_2",
    "g_SnowColor",
    "g_SnowHeight",
    "g_SSSDiffuse",
    "g_SSSPower",
    "g_ParallaxScale",
    "g_SnowTileScale_0",
    "g_SnowTileScale_1",
    "g_SnowTileScale_2",
    "g_SnowTileBlend_0",
    "g_SnowTileBlend_1",
    "g_SnowTileBlend_2",
    "g_SnowDetailBumpPower",
    "g_SnowDetailBumpTileScale",
    "g_SnowDiffuseBlendTopHeight",
    "g_SnowDiffuseBlendBottomHeight",
    "g_SnowDiffuseTileScale",
    "g_SnowSpecularBlendTopHeight",
    "g_SnowSpecularBlendBottomHeight",
    "g_SnowDeltaHeightLimit",
    "g_TexScrollType",
    "g_TexScroll_0",
    "g_TexScroll_1",
    "g_TexScroll_2",
    "g_ShadowPowMul",
    "g_FaceGenType",
    "g_useHairColor",
    "g_GhostEdgeColor",
    "g_GhostTexColor",
    "g_GhostTexScroll_0",
    "g_GhostTexScroll_1",
    "g_GhostLightPosOffset",
    "g_GhostLightColor",
    "g_GhostLightColorPower",
    "g_GhostLightFadeStart",
    "g_GhostLightFadeEnd",
    "g_GhostOverrideSpecParamEnable",
    "g_Normal2Alpha_MinAngle",
    "g_Normal2Alpha_MaxAngle",
    "g_DetailBump_UVScale",
    "g_DetailBump_BumpPower",
    "g_IsGhost",
    "g_IsParamOnly",
    "g_IsWaterWaveSfx",
    "g_IsNew",
    "g_IsUnifyTOD_Skin",
    "g_IsFaceEye",
    "g_MotionBlurOff",
    "g_IsDepthWriteTrans",
    "g_MaxPntLitNum",
};

// Null means the ShaderMan instance is used. The pointer is borrowed, so a source set here must
// outlive the loads that use it.
MaterialShaderSource* g_shaderSource = nullptr;

// The base file name of a shader path: after the last '/' or '\', up to the first '.'
// after it.
void SetShaderBaseName(TLString* out, const char* path, tl_int32 length) {
  // For "dir.v1/Base.x.y" the last separator is at 6, so start is 7 and the scan stops at the dot
  // at 11, giving "Base". The dot in the directory does not matter because the search for it
  // begins after the separator. A path ending in a separator gives an empty name.
  tl_int32 start = 0;
  for (tl_int32 i = 0; i < length; ++i) {
    if (path[i] == '/' || path[i] == '\\') start = i + 1;
  }
  tl_int32 end = start;
  while (end < length && path[end] != '.') ++end;
  out->clear();
  // Going through tl_uint8 keeps bytes of 0x80 and above from being sign-extended into wrong wide
  // characters.
  for (tl_int32 i = start; i < end; ++i) out->push_back(static_cast<tl_wchar>(static_cast<tl_uint8>(path[i])));
}

// The shader-set lookups of one resolution: a slot outside the manager's table (a base
// too small for a negative offset) names no set.
struct SlotReader {
  MaterialShaderSource* source;
  tl_uint32 operator()(tl_int32 slot) const {
    if (slot < 0 || static_cast<tl_uint32>(slot) >= kShaderManShaderSets) return 0;
    return source->UseShaderSet(static_cast<tl_uint32>(slot));
  }
};

// Slot offset by point-light count, three slots apart to leave room for variants 0 to 2. Counts 3
// and 4 share the same slots. For 2 lights and variant 1 the slot is base + 6 + 1.
constexpr tl_int32 kLightOffsets[5] = {0, 3, 6, 9, 9};

}  // namespace

// An index out of range gives an empty string, so the result can be printed without a null check.
const char* GetMtdParamName(tl_uint32 index) { return index < kMtdParamCount ? kParamNames[index] : ""; }

void MtdParam::SetShaderSource(MaterialShaderSource* source) { g_shaderSource = source; }

MaterialShaderSource* MtdParam::GetShaderSource() {
  // The result can be null when neither a source nor the manager exists; Setup then leaves the
  // shader tables at zero.
  return g_shaderSource ? g_shaderSource : static_cast<MaterialShaderSource*>(ShaderMan::GetInstance());
}

// Setup without a material leaves cleared fields and adds no debug entry.
MtdParam::MtdParam() { Setup(nullptr, nullptr); }

MtdParam::~MtdParam() { RemoveDebugNode(); }

// Reached from Setup, the destructor and the manager's teardown, so it can run more than once for
// one material and also before anything was built.
void MtdParam::RemoveDebugNode() {
  DbgMenuRemoveOwned(debugEntry_);
  DbgMenuRemoveOwned(DbgItem);
}

// The return value tells whether the image was accepted, but the object is set up again either
// way, so nothing of an earlier material survives a failed load. The name is kept by pointer and
// must live as long as this object.
bool MtdParam::LoadFromMemory(const void* data, tl_uint32 size, const tl_wchar* name) {
  MTD::MTDFile material;
  const bool loaded = data && size && material.LoadFromMemory(data, size);
  Setup(&material, name);
  material.Release();
  return loaded;
}

// Zero is the id for no shader set, so cleared tables already give the right answer for a material
// that is not resolved. A new parameter field must be declared between BlendMode and MaxPntLitNum
// to be cleared by the range below.
void MtdParam::ClearFields() {
  std::memset(ShaderSetTable, 0, sizeof ShaderSetTable);
  std::memset(ExtraShaderSets, 0, sizeof ExtraShaderSets);
  std::memset(ExtraShaderSets2, 0, sizeof ExtraShaderSets2);
  std::memset(DbgNrmShaderSet, 0, sizeof DbgNrmShaderSet);
  std::memset(DbgNrmErrShaderSet, 0, sizeof DbgNrmErrShaderSet);
  std::memset(DbgPntNumShaderSet, 0, sizeof DbgPntNumShaderSet);
  TexmapCount = 0;
  std::memset(Texmaps, 0, sizeof Texmaps);
  std::memset(ParamFoundBits, 0, sizeof ParamFoundBits);
  // The parameter fields run from BlendMode to MaxPntLitNum in declaration order.
  std::memset(static_cast<void*>(&BlendMode), 0,
              reinterpret_cast<char*>(&MaxPntLitNum + 1) - reinterpret_cast<char*>(&BlendMode));
  // This field lies inside the range just zeroed, so the neutral multiplier has to be set
  // afterwards. It is what a default-built object keeps, since Setup then stops before ReadParams.
  ShadowPowMul = 1.0f;
}

void MtdParam::Setup(MTD::MTDFile* material, const tl_wchar* name) {
  ResName = name;
  ClearFields();
  // The old page has controls chosen by the previous found bits, so it goes before new contents
  // arrive, and before AddDebugEntry replaces debugEntry_.
  RemoveDebugNode();
  if (material && name) AddDebugEntry();

  ShaderName.clear();
  if (!material) return;
  QVLibBin::CFString path;
  // If there is no shader name, ShaderName stays empty and the base lookup is made with an empty
  // string.
  if (material->GetShaderName(&path) && path.GetText()) SetShaderBaseName(&ShaderName, path.GetText(), path.GetLength());

  tl_int32 count = material->GetTexmapCount();
  if (count < 0) count = 0;
  // Texmaps has room for kMaxTexmaps pairs, so clamping the count protects the loop below from
  // writing past it. Negative counts were already turned into 0.
  if (count > kMaxTexmaps) {
    TLTrace("MtdParam: %ls has %d texture maps; the first %d are kept", name ? name : u"", count, kMaxTexmaps);
    count = kMaxTexmaps;
  }
  TexmapCount = count;
  for (tl_int32 i = 0; i < count; ++i) {
    const MTD::MTDTexmapAccessor map = material->GetTexmapAccessor(i);
    Texmaps[i][0] = map.GetFirstInt();
    Texmaps[i][1] = map.GetSecondInt();
  }

  // Must come before the flag tests below, since the found bits are set while reading.
  ReadParams(material);

  // A material without the IsNew flag, or with IsParamOnly, keeps its zeroed tables, and selection
  // then returns 0 for it.
  if (IsParamFound(kMtdIsNew) && !IsParamFound(kMtdIsParamOnly)) {
    if (MaterialShaderSource* source = GetShaderSource()) ResolveShaderSets(source);
  }
}

// Returns the position of the parameter in the file, or a negative value when absent, and records
// the presence on the way. Index 37 lands in word 1 (37 >> 5) at bit 5 (37 & 31). The bit is
// cleared on a miss, so the answer does not depend on an earlier state.
tl_int32 MtdParam::CheckParam(MTD::MTDFile* material, tl_uint32 index) {
  const tl_int32 found = material->FindParamIndex(kParamNames[index]);
  const tl_uint32 bit = 1u << (index & 31);
  if (found >= 0) {
    ParamFoundBits[index >> 5] |= bit;
  } else {
    ParamFoundBits[index >> 5] &= ~bit;
  }
  return found;
}

void MtdParam::ReadFloat(MTD::MTDFile* material, tl_uint32 index, tl_float32* out) {
  ReadFloat3(material, index, out, nullptr, nullptr);
}

// Outputs are zeroed before the lookup, so an absent parameter reads as 0 and callers that want
// another default must test IsParamFound afterwards. A null output skips that component, which is
// how ReadFloat and the two-component scrolls use it.
void MtdParam::ReadFloat3(MTD::MTDFile* material, tl_uint32 index, tl_float32* x, tl_float32* y, tl_float32* z) {
  if (x) *x = 0.0f;
  if (y) *y = 0.0f;
  if (z) *z = 0.0f;
  const tl_int32 found = CheckParam(material, index);
  if (found < 0) return;
  material->GetParamAccessor(found).GetFloat4(x, y, z, nullptr);
}

void MtdParam::ReadInt(MTD::MTDFile* material, tl_uint32 index, tl_int32* out) {
  *out = 0;
  const tl_int32 found = CheckParam(material, index);
  if (found < 0) return;
  material->GetParamAccessor(found).GetInt4(out, nullptr, nullptr, nullptr);
}

void MtdParam::ReadFloat4(MTD::MTDFile* material, tl_uint32 index, tl_float32* out) {
  // Sixteen bytes are the four floats; out must have room for them.
  std::memset(out, 0, 16);
  const tl_int32 found = CheckParam(material, index);
  if (found < 0) return;
  // Typed access: bytes and integers land in the float slots as raw words.
  tl_uint32 words[4] = {};
  // The words start at zero, so a component the accessor does not write stays 0.0. No conversion
  // takes place: an integer 1 arrives as the bit pattern 0x00000001, which is a tiny float and not
  // 1.0.
  material->GetParamAccessor(found).GetValue4(words);
  std::memcpy(out, words, sizeof words);
}

// Each read also sets or clears the found bit, so IsParamFound has meaning for a parameter only
// after its line here. LightingType is settled in steps, with later rules winning: a file that
// says 1 but has a snow colour ends at 3.
void MtdParam::ReadParams(MTD::MTDFile* m) {
  ReadInt(m, kMtdBlendMode, &BlendMode);
  ReadInt(m, kMtdLightingType, &LightingType);
  // Type 2 is folded into 1, so the shader tables need no offsets of their own for it.
  if (IsParamFound(kMtdLightingType) && LightingType == 2) LightingType = 1;
  ReadFloat3(m, kMtdDiffuseMapColor, &DiffuseMapColor[0], &DiffuseMapColor[1], &DiffuseMapColor[2]);
  ReadFloat(m, kMtdDiffuseMapColorPower, &DiffuseMapColorPower);
  ReadFloat3(m, kMtdSpecularMapColor, &SpecularMapColor[0], &SpecularMapColor[1], &SpecularMapColor[2]);
  ReadFloat(m, kMtdSpecularMapColorPower, &SpecularMapColorPower);
  ReadFloat(m, kMtdSpecularPower, &SpecularPower);
  ReadInt(m, kMtdEnvSpcSlotNo, &EnvSpcSlotNo);
  ReadFloat(m, kMtdReflectBand, &ReflectBand);
  ReadFloat(m, kMtdRefractBand, &RefractBand);
  ReadFloat(m, kMtdWaterWaveHeight, &WaterWaveHeight);
  ReadFloat4(m, kMtdWaterColor, WaterColor);
  ReadFloat(m, kMtdFresnelPow, &FresnelPow);
  ReadFloat(m, kMtdFresnelBias, &FresnelBias);
  ReadFloat(m, kMtdFresnelScale, &FresnelScale);
  ReadFloat3(m, kMtdFresnelColor, &FresnelColor[0], &FresnelColor[1], &FresnelColor[2]);
  ReadFloat(m, kMtdWaterFadeBegin, &WaterFadeBegin);
  for (tl_uint32 i = 0; i < 3; ++i) ReadFloat(m, kMtdTileScale0 + i, &TileScale[i]);
  for (tl_uint32 i = 0; i < 3; ++i) ReadFloat(m, kMtdTileBlend0 + i, &TileBlend[i]);
  ReadFloat4(m, kMtdSnowColor, SnowColor);
  // Remembered now because the default for the height limit further down depends on it.
  const bool snow = IsParamFound(kMtdSnowColor);
  if (snow) LightingType = 3;
  ReadFloat(m, kMtdSnowHeight, &SnowHeight);
  ReadFloat(m, kMtdSSSDiffuse, &SSSDiffuse);
  ReadFloat(m, kMtdSSSPower, &SSSPower);
  ReadFloat(m, kMtdParallaxScale, &ParallaxScale);
  for (tl_uint32 i = 0; i < 3; ++i) ReadFloat(m, kMtdSnowTileScale0 + i, &SnowTileScale[i]);
  for (tl_uint32 i = 0; i < 3; ++i) ReadFloat(m, kMtdSnowTileBlend0 + i, &SnowTileBlend[i]);
  ReadFloat(m, kMtdSnowDetailBumpPower, &SnowDetailBumpPower);
  ReadFloat(m, kMtdSnowDetailBumpTileScale, &SnowDetailBumpTileScale);
  ReadFloat(m, kMtdSnowDiffuseBlendTopHeight, &SnowDiffuseBlendTopHeight);
  ReadFloat(m, kMtdSnowDiffuseBlendBottomHeight, &SnowDiffuseBlendBottomHeight);
  ReadFloat(m, kMtdSnowDiffuseTileScale, &SnowDiffuseTileScale);
  ReadFloat(m, kMtdSnowSpecularBlendTopHeight, &SnowSpecularBlendTopHeight);
  ReadFloat(m, kMtdSnowSpecularBlendBottomHeight, &SnowSpecularBlendBottomHeight);
  ReadFloat(m, kMtdSnowDeltaHeightLimit, &SnowDeltaHeightLimit);
  // The read above left 0 for a missing limit; snow materials get 1 instead, and others keep 0.
  if (snow && !IsParamFound(kMtdSnowDeltaHeightLimit)) SnowDeltaHeightLimit = 1.0f;
  ReadInt(m, kMtdTexScrollType, &TexScrollType);
  for (tl_uint32 i = 0; i < 3; ++i) ReadFloat3(m, kMtdTexScroll0 + i, &TexScroll[i][0], &TexScroll[i][1], nullptr);
  ReadFloat(m, kMtdShadowPowMul, &ShadowPowMul);
  // ReadFloat has just overwritten the 1.0 from ClearFields with 0, so the neutral value must be
  // restored.
  if (!IsParamFound(kMtdShadowPowMul)) ShadowPowMul = 1.0f;
  ReadInt(m, kMtdFaceGenType, &FaceGenType);
  ReadInt(m, kMtdUseHairColor, &UseHairColor);
  ReadFloat4(m, kMtdGhostEdgeColor, GhostEdgeColor);
  ReadFloat4(m, kMtdGhostTexColor, GhostTexColor);
  for (tl_uint32 i = 0; i < 2; ++i) {
    // Clears the whole row, since the read below touches just the first two components.
    std::memset(GhostTexScroll[i], 0, sizeof GhostTexScroll[i]);
    ReadFloat3(m, kMtdGhostTexScroll0 + i, &GhostTexScroll[i][0], &GhostTexScroll[i][1], nullptr);
  }
  GhostLightPosOffset[3] = 0.0f;
  ReadFloat3(m, kMtdGhostLightPosOffset, &GhostLightPosOffset[0], &GhostLightPosOffset[1], &GhostLightPosOffset[2]);
  ReadFloat(m, kMtdGhostLightFadeStart, &GhostLightFadeStart);
  ReadFloat(m, kMtdGhostLightFadeEnd, &GhostLightFadeEnd);
  ReadFloat3(m, kMtdGhostLightColor, &GhostLightColor[0], &GhostLightColor[1], &GhostLightColor[2]);
  // The strength comes from a separate parameter and is kept in the fourth slot of the colour;
  // GetGhostLook splits the two again.
  ReadFloat(m, kMtdGhostLightColorPower, &GhostLightColor[3]);
  CheckFlag(m, kMtdGhostOverrideSpecParamEnable);
  ReadFloat(m, kMtdNormal2AlphaMinAngle, &Normal2AlphaMinAngle);
  // Type 3 makes SelectMaterialShaderSet turn a normal request into the HemEnv mode.
  if (IsParamFound(kMtdNormal2AlphaMinAngle)) LightingType = 3;
  ReadFloat(m, kMtdNormal2AlphaMaxAngle, &Normal2AlphaMaxAngle);
  ReadFloat(m, kMtdDetailBumpUVScale, &DetailBumpUVScale);
  ReadFloat(m, kMtdDetailBumpBumpPower, &DetailBumpBumpPower);
  for (tl_uint32 i = kMtdIsGhost; i <= kMtdMotionBlurOff; ++i) CheckFlag(m, i);
  ReadInt(m, kMtdIsDepthWriteTrans, &IsDepthWriteTrans);
  ReadInt(m, kMtdMaxPntLitNum, &MaxPntLitNum);
  // Tested by presence and not by value, so an explicit 0 in the file stays 0.
  if (!IsParamFound(kMtdMaxPntLitNum)) MaxPntLitNum = 4;
}

// Fills the tables for the first family that matches: reflection or snow, then water-wave effect
// or ghost, then eye, then normal-to-alpha, and last the general lit shaders. Slots are mostly
// offsets from the base found by ShaderName, though some families also use fixed slots. The
// families fill the tables differently, so the order of the tests decides for a material with
// several flags.
void MtdParam::ResolveShaderSets(MaterialShaderSource* source) {
  const SlotReader h{source};
  const tl_int32 b = static_cast<tl_int32>(source->FindShaderBase(ShaderName.c_str()));
  // Visits each mode, light count and variant and hands the callback a reference to the two form
  // entries, so a family states just its own slot rule.
  auto fillTable = [&](auto pair) {
    for (tl_int32 m = 0; m < kModes; ++m) {
      for (tl_int32 d = 0; d < kPointLights; ++d) {
        for (tl_int32 k = 0; k < kVariants; ++k) pair(m, d, k, ShaderSetTable[m][d][k]);
      }
    }
  };
  // Writes the same two ids to the three debug tables, for families without separate debug
  // shaders.
  auto fillDebug = [&](tl_uint32 first, tl_uint32 second) {
    DbgNrmShaderSet[0] = DbgNrmErrShaderSet[0] = first;
    DbgNrmShaderSet[1] = DbgNrmErrShaderSet[1] = second;
    for (auto& p : DbgPntNumShaderSet) {
      p[0] = first;
      p[1] = second;
    }
  };

  if (IsParamFound(kMtdReflectBand) || IsParamFound(kMtdSnowColor)) {
    // The mode is ignored and both forms get the same set. With 3 point lights and variant 2 the
    // slot is b + 9 + 2.
    fillTable([&](tl_int32, tl_int32 d, tl_int32 k, tl_uint32 (&out)[2]) {
      out[0] = out[1] = h(b + kLightOffsets[d] + k);
    });
    const tl_uint32 base = h(b);
    ExtraShaderSets[0][0] = ExtraShaderSets[0][1] = ExtraShaderSets[1][0] = ExtraShaderSets[1][1] = base;
    ExtraShaderSets2[0] = ExtraShaderSets2[1] = base;
    // Reflection is tested before snow, so a material with both takes its debug sets from the
    // base.
    if (IsParamFound(kMtdReflectBand)) {
      fillDebug(base, base);
      return;
    }
    // The fixed slots below come in pairs, and a base of 70 or more takes the second one: with 2
    // point lights that is 285 + 1 = 286.
    const tl_int32 t = b >= 70 ? 1 : 0;
    DbgNrmShaderSet[0] = DbgNrmShaderSet[1] = h(279 + t);
    DbgNrmErrShaderSet[0] = DbgNrmErrShaderSet[1] = h(279 + t);
    const tl_int32 kSnowPoint[5] = {281, 283, 285, 287, 287};
    for (tl_int32 d = 0; d < kPointLights; ++d) DbgPntNumShaderSet[d][0] = DbgPntNumShaderSet[d][1] = h(kSnowPoint[d] + t);
    return;
  }
  if (IsParamFound(kMtdIsWaterWaveSfx) || IsParamFound(kMtdIsGhost)) {
    // The offset of the second form also marks the family for the branch below. If both flags are
    // present the water-wave effect wins.
    const tl_int32 second = IsParamFound(kMtdIsWaterWaveSfx) ? 2 : 1;
    const tl_uint32 first = h(b), other = h(b + second);
    fillTable([&](tl_int32, tl_int32, tl_int32, tl_uint32(&out)[2]) {
      out[0] = first;
      out[1] = other;
    });
    fillDebug(first, other);
    if (second == 2) {
      ExtraShaderSets[0][0] = ExtraShaderSets[0][1] = first;
      ExtraShaderSets[1][0] = ExtraShaderSets[1][1] = other;
      ExtraShaderSets2[0] = first;
      ExtraShaderSets2[1] = other;
    } else {
      // For ghosts these sets come from fixed slots, independent of the base.
      ExtraShaderSets[0][0] = ExtraShaderSets[0][1] = h(2718);
      ExtraShaderSets[1][0] = ExtraShaderSets[1][1] = h(2734);
      ExtraShaderSets2[0] = h(2782);
      ExtraShaderSets2[1] = h(2798);
    }
    return;
  }
  if (IsParamFound(kMtdIsFaceEye)) {
    fillTable([&](tl_int32 m, tl_int32 d, tl_int32 k, tl_uint32(&out)[2]) {
      const tl_int32 slot = b + kLightOffsets[d] + k;
      // Ghost mode uses a parallel block 12 slots higher: with 1 light and variant 2 the normal
      // slot is b + 5 and the ghost slot b + 17.
      out[0] = out[1] = m == kMtdModeGhost ? h(slot + 12) : h(slot);
    });
    ExtraShaderSets[0][0] = ExtraShaderSets[0][1] = ExtraShaderSets[1][0] = ExtraShaderSets[1][1] = h(2732);
    ExtraShaderSets2[0] = ExtraShaderSets2[1] = h(2796);
    DbgNrmShaderSet[0] = DbgNrmShaderSet[1] = h(105);
    DbgNrmErrShaderSet[0] = DbgNrmErrShaderSet[1] = h(137);
    for (tl_int32 d = 0; d < kPointLights; ++d) DbgPntNumShaderSet[d][0] = DbgPntNumShaderSet[d][1] = h(153 + 32 * d);
    return;
  }
  if (IsParamFound(kMtdNormal2AlphaMinAngle)) {
    // Light count and mode make no difference to this family; the variant alone moves the slot.
    fillTable([&](tl_int32, tl_int32, tl_int32 k, tl_uint32(&out)[2]) { out[0] = out[1] = h(b + k); });
    ExtraShaderSets[0][0] = ExtraShaderSets[1][0] = h(2714);
    ExtraShaderSets[0][1] = ExtraShaderSets[1][1] = h(2746);
    ExtraShaderSets2[0] = ExtraShaderSets2[1] = h(2778);
    DbgNrmShaderSet[0] = DbgNrmShaderSet[1] = h(87);
    DbgNrmErrShaderSet[0] = DbgNrmErrShaderSet[1] = h(119);
    for (auto& p : DbgPntNumShaderSet) p[0] = p[1] = h(151);
    return;
  }

  // The general lit shaders.
  tl_int32 offsets[kModes][kPointLights] = {};
  const tl_int32 kLit1[2][5] = {{96, 192, 288, 384, 384}, {1248, 1344, 1440, 1536, 1536}};
  const tl_int32 kLit3[2][5] = {{480, 576, 672, 768, 768}, {1632, 1728, 1824, 1920, 1920}};
  const tl_int32 kHem[3][5] = {{96, 192, 288, 384, 384}, {480, 576, 672, 768, 768}, {864, 960, 1056, 1152, 1152}};
  // Both tables have two rows of five, so one size fits either copy. They fill the rows of modes 0
  // and 1.
  if (LightingType == 1 || LightingType == 3) std::memcpy(offsets, LightingType == 1 ? kLit1 : kLit3, sizeof kLit1);
  // Type 0 has no sets that depend on light: all rows are zero, and the slot is b + 16 * k in
  // every mode.
  if (LightingType == 0) {
    for (tl_int32 m = 2; m < kModes; ++m) std::memcpy(offsets[m], offsets[0], sizeof offsets[0]);
  } else {
    // Fills three rows starting at mode 2, which requires kModes to be at least 5.
    std::memcpy(offsets[2], kHem, sizeof kHem);
  }
  fillTable([&](tl_int32 m, tl_int32 d, tl_int32 k, tl_uint32(&out)[2]) {
    // With type 1, mode 0, 2 lights and variant 1 the slot is b + 288 + 16 = b + 304, and the
    // second form is at b + 352. A light count spans 96 slots: two forms of 48, each with three
    // variants of 16.
    const tl_int32 slot = b + offsets[m][d] + 16 * k;
    out[0] = h(slot);
    out[1] = h(slot + 48);
  });
  // Bases below 338 are shifted by 32 in the three derived ranges. With b = 338, e is 2730 and g
  // is 103; with b = 200, g is -3, which SlotReader answers with 0.
  const tl_int32 s = b < 338 ? 32 : 0;
  const tl_int32 e = b + 2392 + s, f = b + 2456 + s, g = b - 235 + s;
  for (tl_int32 i = 0; i < 2; ++i) {
    // The first index moves by 16 and the second by 32, so [1][0] is e + 16 and [0][1] is e + 32.
    for (tl_int32 j = 0; j < 2; ++j) ExtraShaderSets[i][j] = h(e + 16 * i + 32 * j);
  }
  ExtraShaderSets2[0] = h(f);
  ExtraShaderSets2[1] = h(f + 16);
  DbgNrmShaderSet[0] = h(g);
  DbgNrmShaderSet[1] = h(g + 16);
  DbgNrmErrShaderSet[0] = h(g + 32);
  DbgNrmErrShaderSet[1] = h(g + 48);
  for (tl_int32 d = 0; d < 4; ++d) {
    DbgPntNumShaderSet[d][0] = h(g + 64 + 32 * d);
    DbgPntNumShaderSet[d][1] = h(g + 80 + 32 * d);
  }
  // Four lights reuse the sets for three, as in the offset tables above.
  DbgPntNumShaderSet[4][0] = DbgPntNumShaderSet[3][0];
  DbgPntNumShaderSet[4][1] = DbgPntNumShaderSet[3][1];
}

// Rebuilds the struct from the current fields on each call, so edits made in the debug page show
// at once. The reference points to a member that the next call rewrites, and because this const
// method writes, two threads must not call it on the same material together.
const GhostLook& MtdParam::GetGhostLook() const {
  ghost_.edgeColor = {GhostEdgeColor[0], GhostEdgeColor[1], GhostEdgeColor[2], GhostEdgeColor[3]};
  ghost_.texColor = {GhostTexColor[0], GhostTexColor[1], GhostTexColor[2], GhostTexColor[3]};
  ghost_.lightPosOffset = {GhostLightPosOffset[0], GhostLightPosOffset[1], GhostLightPosOffset[2], 0.0f};
  ghost_.lightColor = {GhostLightColor[0], GhostLightColor[1], GhostLightColor[2], 0.0f};
  ghost_.lightColorPower = GhostLightColor[3];
  ghost_.lightFadeStart = GhostLightFadeStart;
  ghost_.lightFadeEnd = GhostLightFadeEnd;
  return ghost_;
}

// ---- selection

tl_uint32 SelectMaterialShaderSet(tl_int32 pointLights, tl_int32 variant, tl_int32 form, bool lerp,
                                  tl_int32 requestedMode, const MtdParam* record) {
  if (!record) return 0;
  const tl_int32 lightOverride = MtdMan::ForcePointLightTypeChangeMode.load(std::memory_order_relaxed);
  // The switch can lower the light count but not raise it. A negative count passes through
  // unchanged and is rejected by the range check below.
  if (lightOverride >= 0 && lightOverride < pointLights) pointLights = lightOverride;
  tl_int32 mode = requestedMode;
  // The three mode steps depend on their order. The material's type is applied first, so a forced
  // mode replaces it, and the lerp step comes last, so a forced HemEnv still becomes HemEnvLerp
  // when lerp is set.
  if (mode == kMtdModeNormal && record->LightingType == 3) mode = kMtdModeHemEnv;
  const tl_int32 modeOverride = MtdMan::ForceShaderChangeMode.load(std::memory_order_relaxed);
  if (modeOverride >= 0) mode = modeOverride;
  if (mode == kMtdModeHemEnv && lerp) mode = kMtdModeHemEnvLerp;

  // Computed here but tested per case, since two of the debug modes do not index by light count.
  const bool lightsOk = pointLights >= 0 && pointLights < MtdParam::kPointLights;
  const bool formOk = form == 0 || form == 1;
  if (!formOk) return 0;
  switch (mode) {
    case kMtdModeNormal:
    case kMtdModeGhost:
    case kMtdModeHemDir3:
    case kMtdModeHemEnv:
    case kMtdModeHemEnvLerp:
      // The mode is used directly as the first table index, so a mode added to these cases must be
      // below kModes.
      if (!lightsOk || variant < 0 || variant >= MtdParam::kVariants) return 0;
      return record->ShaderSetTable[mode][pointLights][variant][form];
    case kMtdModeDbgNormal:
      return record->DbgNrmShaderSet[form];
    case kMtdModeDbgNormalErrCheck:
      return record->DbgNrmErrShaderSet[form];
    case kMtdModeDbgPointNum:
      return lightsOk ? record->DbgPntNumShaderSet[pointLights][form] : 0;
    // A forced or requested mode without a case gives no set.
    default:
      return 0;
  }
}

tl_uint32 GetMaterialShaderSetPair(tl_int32 index, const MtdParam* record) {
  // An index other than 0 or 1, or a null record, gives 0.
  return record && (index == 0 || index == 1) ? record->ExtraShaderSets2[index] : 0;
}

tl_uint32 GetMaterialShaderSet2x2(tl_int32 i, tl_int32 j, const MtdParam* record) {
  return record && (i == 0 || i == 1) && (j == 0 || j == 1) ? record->ExtraShaderSets[i][j] : 0;
}

// Reports the debug switch alone: a material that reaches HemEnv through its own LightingType does
// not count.
bool IsForcedHemEnvShading() {
  const tl_int32 mode = MtdMan::ForceShaderChangeMode.load(std::memory_order_relaxed);
  return mode == kMtdModeHemEnv || mode == kMtdModeHemEnvLerp;
}

}  // namespace NS_ZARN
