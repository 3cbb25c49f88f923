// What one draw of a FLVER model reads: the record a draw entity fills for each pass and
// hands to the model's draws (FlverModel::Draw and its stage forms, FlverModelDraw.cpp).
//
// The draws walk the primitives in order, take each primitive's draw record of the
// record index, keep those whose material passes the mesh masks and meets the context's
// stage word, bind the material's shader set, states, constants and textures, upload the
// bone palette, select the primitive's vertex-bank entry and issue one indexed draw.
// Graphics thread only; nothing is kept between calls.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderContext.h"

namespace NS_ZARN {

class MdlMat;
class MdlObjIdxTrans;
class MtdParam;
class ZarnDrawContext;
class ZarnTexScrFe;

struct FlverDrawParams {
  ZarnDrawContext* context = nullptr;
  // Model bone index -> index in the given bone-matrix set; null: the same index.
  const MdlObjIdxTrans* boneTranslation = nullptr;
  tl_uint32 meshMask16 = 0xFFFFFFFFu;
  tl_uint32 meshMask32 = 0xFFFFFFFFu;
  // The shader mode the material's shader set is chosen for (1: the ghost look).
  tl_int32 shaderVariant = 0;
  // The scene time the material callback scrolls by.
  tl_float32 time = 0.0f;
  tl_uint8 option0 = 0;
  // The shadow-cascade mode of the scene pass (1: the box spans several slices).
  tl_uint8 option1 = 0;
  tl_uint8 depthBias = 0;
  tl_int8 pointLightCount = 0;
  Vec4 colour = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_uint32 lightValues[2] = {0, 0};
  tl_int16 lightIds[2] = {-1, -1};
  Vec4 skinColour = {0, 0, 0, 0};
  Vec4 hairColour = {1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 shadowColour = {0, 0, 0, 0};
  // Bone matrices relative to the camera (the world offset is added).
  tl_uint8 bonePalette = 0;
  // The sampler class the material's textures are bound with.
  tl_uint32 textureArgument = 0;
  // 0 to 8: which draw record of each primitive.
  tl_int32 recordIndex = 0;
  // Applied in front of every bone matrix of the palette.
  const Mtx34* extraMatrix = nullptr;
  // Texture scroll: with a strategy it writes the material's scroll constants.
  ZarnTexScrFe* materialCallback = nullptr;
  const MtdParam* materialColourOverride = nullptr;
  Vec4 envVector = {0, 0, 0, 0};
  tl_float32 envFloats[2] = {0.0f, 0.0f};
  tl_int16 giIds[2] = {-1, -1};
  tl_float32 giSelector = -1.0f;
  // The per-frame draw ids of the entity (read by nothing in the draws themselves).
  tl_int16* drawIds = nullptr;
};

// The materials of a model as the shader contexts read them.
class MdlMatParamSet : public MtdParamSet {
 public:
  explicit MdlMatParamSet(const MdlMat& materials) : materials_(materials) {}
  const MtdParam* GetMtdParam(tl_int32 index) const override;

 private:
  const MdlMat& materials_;
};

}  // namespace NS_ZARN
