// Material parameters: the game's digested form of one material definition (MTD). The
// parameters the game's shaders understand are copied into fixed fields, a found bit
// records which of them the definition actually holds (presence, not value), and the
// full table of shader-set handles that drawing chooses from (per shader mode, point-light
// count, variant and form) is resolved once, at load time, from the shader manager's
// slots. Drawing reads the fields and tables directly; the definition is not kept.
//
// SelectMaterialShaderSet is the one reader of the handle tables: it applies the material
// manager's two overrides (shader mode, point-light count).
//
// Loading runs on the main thread; the finished fields are read on any thread.
#pragma once

#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Shader/ShaderConstantGhost.h"

namespace MTD {
class MTDFile;
}

namespace NS_ZARN {

class DbgMenuItem;

class MaterialShaderSource;

// The parameter indices (bit n of the found bits is parameter n).
enum MtdParamIndex : tl_uint32 {
  kMtdBlendMode = 0,
  kMtdLightingType = 1,
  kMtdDiffuseMapColor = 2,
  kMtdDiffuseMapColorPower = 3,
  kMtdSpecularMapColor = 4,
  kMtdSpecularMapColorPower = 5,
  kMtdSpecularPower = 6,
  kMtdEnvSpcSlotNo = 7,
  kMtdReflectBand = 8,
  kMtdRefractBand = 9,
  kMtdWaterWaveHeight = 10,
  kMtdWaterColor = 11,
  kMtdFresnelPow = 12,
  kMtdFresnelBias = 13,
  kMtdFresnelScale = 14,
  kMtdFresnelColor = 15,
  kMtdWaterFadeBegin = 16,
  kMtdTileScale0 = 17,
  kMtdTileBlend0 = 20,
  kMtdSnowColor = 23,
  kMtdSnowHeight = 24,
  kMtdSSSDiffuse = 25,
  kMtdSSSPower = 26,
  kMtdParallaxScale = 27,
  kMtdSnowTileScale0 = 28,
  kMtdSnowTileBlend0 = 31,
  kMtdSnowDetailBumpPower = 34,
  kMtdSnowDetailBumpTileScale = 35,
  kMtdSnowDiffuseBlendTopHeight = 36,
  kMtdSnowDiffuseBlendBottomHeight = 37,
  kMtdSnowDiffuseTileScale = 38,
  kMtdSnowSpecularBlendTopHeight = 39,
  kMtdSnowSpecularBlendBottomHeight = 40,
  kMtdSnowDeltaHeightLimit = 41,
  kMtdTexScrollType = 42,
  kMtdTexScroll0 = 43,
  kMtdShadowPowMul = 46,
  kMtdFaceGenType = 47,
  kMtdUseHairColor = 48,
  kMtdGhostEdgeColor = 49,
  kMtdGhostTexColor = 50,
  kMtdGhostTexScroll0 = 51,
  kMtdGhostLightPosOffset = 53,
  kMtdGhostLightColor = 54,
  kMtdGhostLightColorPower = 55,
  kMtdGhostLightFadeStart = 56,
  kMtdGhostLightFadeEnd = 57,
  kMtdGhostOverrideSpecParamEnable = 58,
  kMtdNormal2AlphaMinAngle = 59,
  kMtdNormal2AlphaMaxAngle = 60,
  kMtdDetailBumpUVScale = 61,
  kMtdDetailBumpBumpPower = 62,
  kMtdIsGhost = 63,
  kMtdIsParamOnly = 64,
  kMtdIsWaterWaveSfx = 65,
  kMtdIsNew = 66,
  kMtdIsUnifyTODSkin = 67,
  kMtdIsFaceEye = 68,
  kMtdMotionBlurOff = 69,
  kMtdIsDepthWriteTrans = 70,
  kMtdMaxPntLitNum = 71,
  kMtdParamCount = 72,
};

// The file name of each parameter, by index.
const char* GetMtdParamName(tl_uint32 index);

// Shader modes of the handle table and of the override.
enum MtdShaderMode : tl_int32 {
  kMtdModeNormal = 0,
  kMtdModeGhost = 1,
  kMtdModeHemDir3 = 2,
  kMtdModeHemEnv = 3,
  kMtdModeHemEnvLerp = 4,
  kMtdModeDbgNormal = 6,
  kMtdModeDbgNormalErrCheck = 7,
  kMtdModeDbgPointNum = 8,
};

class MtdParam : public GhostLookSource {
 public:
  static constexpr tl_int32 kModes = 5;
  static constexpr tl_int32 kPointLights = 5;
  static constexpr tl_int32 kVariants = 3;
  static constexpr tl_int32 kMaxTexmaps = 16;

  // Empty: no name, no shader, every field zero except ShadowPowMul 1.0.
  MtdParam();
  // Removes the debug entry.
  ~MtdParam() override;
  MtdParam(const MtdParam&) = delete;
  MtdParam& operator=(const MtdParam&) = delete;

  // Parses the image into a temporary definition and sets up from it; an image the
  // reader refuses gives a material without parameters (answers false then).
  bool LoadFromMemory(const void* data, tl_uint32 size, const tl_wchar* name);
  // Fills everything from the definition (null: zero fields). The name is kept by
  // pointer (the capsule owns it).
  void Setup(MTD::MTDFile* material, const tl_wchar* name);

  bool IsParamFound(tl_uint32 index) const {
    return index < kMtdParamCount && (ParamFoundBits[index >> 5] >> (index & 31) & 1u) != 0;
  }
  // The ghost look from the ghost fields.
  const GhostLook& GetGhostLook() const override;
  // Takes the debug line and page out of the menu and deletes them.
  void RemoveDebugNode();

  // Where resolution asks (the shader manager when null; tests give a recording one).
  static void SetShaderSource(MaterialShaderSource* source);
  static MaterialShaderSource* GetShaderSource();

  TLString ShaderName;
  tl_uint32 ShaderSetTable[kModes][kPointLights][kVariants][2];
  tl_uint32 ExtraShaderSets[2][2];
  tl_uint32 ExtraShaderSets2[2];
  tl_uint32 DbgNrmShaderSet[2];
  tl_uint32 DbgNrmErrShaderSet[2];
  tl_uint32 DbgPntNumShaderSet[kPointLights][2];
  tl_int32 TexmapCount = 0;
  tl_int32 Texmaps[kMaxTexmaps][2];
  tl_uint32 ParamFoundBits[3];

  tl_int32 BlendMode;
  tl_int32 LightingType;
  tl_float32 DiffuseMapColor[3];
  tl_float32 DiffuseMapColorPower;
  tl_float32 SpecularMapColor[3];
  tl_float32 SpecularMapColorPower;
  tl_float32 SpecularPower;
  tl_int32 EnvSpcSlotNo;
  tl_float32 ReflectBand;
  tl_float32 RefractBand;
  tl_float32 WaterWaveHeight;
  tl_float32 WaterColor[4];
  tl_float32 FresnelPow;
  tl_float32 FresnelBias;
  tl_float32 FresnelScale;
  tl_float32 FresnelColor[3];
  tl_float32 WaterFadeBegin;
  tl_float32 TileScale[3];
  tl_float32 TileBlend[3];
  tl_float32 SnowColor[4];
  tl_float32 SnowHeight;
  tl_float32 SSSDiffuse;
  tl_float32 SSSPower;
  tl_float32 ParallaxScale;
  tl_float32 SnowTileScale[3];
  tl_float32 SnowTileBlend[3];
  tl_float32 SnowDetailBumpPower;
  tl_float32 SnowDetailBumpTileScale;
  tl_float32 SnowDiffuseBlendTopHeight;
  tl_float32 SnowDiffuseBlendBottomHeight;
  tl_float32 SnowDiffuseTileScale;
  tl_float32 SnowSpecularBlendTopHeight;
  tl_float32 SnowSpecularBlendBottomHeight;
  tl_float32 SnowDeltaHeightLimit;
  tl_int32 TexScrollType;
  tl_float32 TexScroll[3][2];
  tl_float32 ShadowPowMul;
  tl_int32 FaceGenType;
  tl_int32 UseHairColor;
  tl_float32 GhostEdgeColor[4];
  tl_float32 GhostTexColor[4];
  tl_float32 GhostTexScroll[2][4];       // (u, v, 0, 0)
  tl_float32 GhostLightPosOffset[4];     // (x, y, z, 0)
  tl_float32 GhostLightColor[4];         // (r, g, b, colour power)
  tl_float32 GhostLightFadeStart;
  tl_float32 GhostLightFadeEnd;
  tl_float32 Normal2AlphaMinAngle;
  tl_float32 Normal2AlphaMaxAngle;
  tl_float32 DetailBumpUVScale;
  tl_float32 DetailBumpBumpPower;
  tl_int32 IsDepthWriteTrans;
  tl_int32 MaxPntLitNum;

  DbgMenuItem* DbgItem = nullptr;  // the debug page, built when first opened
  const tl_wchar* ResName = nullptr;

 private:
  tl_int32 CheckParam(MTD::MTDFile* material, tl_uint32 index);
  void ReadFloat(MTD::MTDFile* material, tl_uint32 index, tl_float32* out);
  void ReadFloat3(MTD::MTDFile* material, tl_uint32 index, tl_float32* x, tl_float32* y, tl_float32* z);
  void ReadInt(MTD::MTDFile* material, tl_uint32 index, tl_int32* out);
  void ReadFloat4(MTD::MTDFile* material, tl_uint32 index, tl_float32* out);
  void CheckFlag(MTD::MTDFile* material, tl_uint32 index) { CheckParam(material, index); }
  void ClearFields();
  void ReadParams(MTD::MTDFile* material);
  void ResolveShaderSets(MaterialShaderSource* source);
  void AddDebugEntry();

  DbgMenuItem* debugEntry_ = nullptr;  // the line under "MTD MAN" that opens DbgItem
  mutable GhostLook ghost_;
};

// The handle for a draw (0: none). The point-light count is first limited by the
// point-light override; the requested mode 0 becomes HemEnv (3) for a LightingType 3
// material; the shader-mode override then replaces the mode; HemEnv with the lerp flag
// becomes HemEnvLerp. Counts, variants and forms outside the tables give 0.
tl_uint32 SelectMaterialShaderSet(tl_int32 pointLights, tl_int32 variant, tl_int32 form, bool lerp,
                                  tl_int32 requestedMode, const MtdParam* record);
// ExtraShaderSets2[index] for index 0 or 1, else 0.
tl_uint32 GetMaterialShaderSetPair(tl_int32 index, const MtdParam* record);
// ExtraShaderSets[i][j] for i, j in 0..1, else 0.
tl_uint32 GetMaterialShaderSet2x2(tl_int32 i, tl_int32 j, const MtdParam* record);
// Whether the shader-mode override is HemEnv or HemEnvLerp.
bool IsForcedHemEnvShading();

}  // namespace NS_ZARN
