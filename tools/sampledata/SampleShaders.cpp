// The sample's shader binders.
#include "tools/sampledata/SampleWriterParts.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "Source/Shader/FxShaders.h"
#include "Source/ShaderNames/ShaderProgramNames.h"
#include "tools/sampledata/DbgShaders.h"
#include "tools/sampledata/SampleLights.h"
#include "tools/shaderasm/FilterPrograms.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/SampleGhostLooks.h"

namespace gwtools::sampledata {

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The effects' programs of the sample: the effect passes' slots of every effect shader
// set (2843-2859) hold the project's own effect programs of their kind: the billboards of
// one and two textures and their depth-faded forms (which read the depth texture), the
// multi-texture billboards of three and two layers and their depth-faded forms, the line,
// the distortions, the radial blur and the point sprite. The depth pre-pass's slots
// ("..._Depth...") hold the least valid program; null for every slot not an effect's.
const std::string* EffectProgram(const char* name, bool isVertex) {
  struct Program {
    const char* slot;
    const unsigned int* code;
    const unsigned int* bytes;
  };
  using namespace NS_ZARN;
  static const Program kPrograms[] = {
      {"ZARN_Sfx_SimpleSpriteType0.v", kFxBillboardVertexShader, &kFxBillboardVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType1.v", kFxBillboardVertexShader, &kFxBillboardVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType2.v", kFxBillboardSoftVertexShader, &kFxBillboardSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType3.v", kFxBillboardSoftVertexShader, &kFxBillboardSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType0.f", kFxBillboardPixelShader, &kFxBillboardPixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType1.f", kFxBillboard2PixelShader, &kFxBillboard2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType2.f", kFxBillboardSoftPixelShader, &kFxBillboardSoftPixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType3.f", kFxBillboardSoft2PixelShader, &kFxBillboardSoft2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType5.v", kFxMultiTextureVertexShader, &kFxMultiTextureVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType6.v", kFxMultiTextureSoftVertexShader, &kFxMultiTextureSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType7.v", kFxMultiTextureVertexShader, &kFxMultiTextureVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType8.v", kFxMultiTextureSoftVertexShader, &kFxMultiTextureSoftVertexShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType5.f", kFxMultiTexture3PixelShader, &kFxMultiTexture3PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType6.f", kFxMultiTextureSoft3PixelShader, &kFxMultiTextureSoft3PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType7.f", kFxMultiTexture2PixelShader, &kFxMultiTexture2PixelShader_bytes},
      {"ZARN_Sfx_SimpleSpriteType8.f", kFxMultiTextureSoft2PixelShader, &kFxMultiTextureSoft2PixelShader_bytes},
      {"ZARN_Sfx_LineType0.v", kFxLineVertexShader, &kFxLineVertexShader_bytes},
      {"ZARN_Sfx_LineType0.f", kFxLinePixelShader, &kFxLinePixelShader_bytes},
      {"ZARN_Sfx_DistortionType0.v", kFxDistortionVertexShader, &kFxDistortionVertexShader_bytes},
      {"ZARN_Sfx_DistortionType0.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType1.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType2.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType3.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType4.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_DistortionType5.f", kFxDistortionPixelShader, &kFxDistortionPixelShader_bytes},
      {"ZARN_Sfx_BlurType1.v", kFxRadialBlurVertexShader, &kFxRadialBlurVertexShader_bytes},
      {"ZARN_Sfx_BlurType3.f", kFxRadialBlurPixelShader, &kFxRadialBlurPixelShader_bytes},
      {"ZARN_Sfx_PointSpriteType0.v", kFxPointSpriteVertexShader, &kFxPointSpriteVertexShader_bytes},
      {"ZARN_Sfx_PointSpriteType0.f", kFxPointSpritePixelShader, &kFxPointSpritePixelShader_bytes},
  };
  static std::map<std::string, std::string> programs;
  const std::string key = std::string(name) + (isVertex ? ".v" : ".f");
  for (const Program& p : kPrograms) {
    if (key != p.slot) continue;
    auto it = programs.find(key);
    if (it == programs.end()) {
      it = programs.emplace(key, std::string(reinterpret_cast<const char*>(p.code), *p.bytes)).first;
    }
    return &it->second;
  }
  return nullptr;
}

// The six shader binders: the debug drawer's programs are real ones (its text, lines and
// rectangles draw), so are the post chain's filter programs, and so are the model
// programs (every slot of the two model binders holds the sample's flat-colour pair, so
// models draw in their materials' diffuse colours, but for the depth pass's slots, which
// write the depth as colour); every other named program slot holds the least valid program of its kind
// (version and end tokens), in the binder of its family.
bool BuildSampleShaders(std::vector<SampleFile>& files, std::string* error) {
  const std::uint32_t vertex[2] = {0xFFFE0300u, 0x0000FFFFu};
  const std::uint32_t fragment[2] = {0xFFFF0300u, 0x0000FFFFu};
  const std::string vertexBytes(reinterpret_cast<const char*>(vertex), sizeof vertex);
  const std::string fragmentBytes(reinterpret_cast<const char*>(fragment), sizeof fragment);
  enum { kDbgFont, kFilter, kFlverVpo, kFlverFpo, kMenu, kSfx, kBinders };
  const char16_t* const kPaths[kBinders] = {
      u"/shader/dbgfont.shaderbnd.dcx",        u"/shader/zarn_filter.shaderbnd.dcx",
      u"/shader/zarn_flver_vpo.shaderbnd.dcx", u"/shader/zarn_flver_fpo.shaderbnd.dcx",
      u"/shader/zarn_menu.shaderbnd.dcx",      u"/shader/zarn_sfx.shaderbnd.dcx"};
  std::vector<Bnd3Entry> binders[kBinders];
  auto family = [](const std::string& name, bool isVertex) {
    if (StartsWith(name, "DbgFont") || StartsWith(name, "DbgPrim")) return static_cast<int>(kDbgFont);
    if (StartsWith(name, "ZARN_Fil_") || StartsWith(name, "ZARN_FIL_")) return static_cast<int>(kFilter);
    if (StartsWith(name, "ZARN_Menu_")) return static_cast<int>(kMenu);
    if (StartsWith(name, "ZARN_Sfx_") || StartsWith(name, "ZARN_WWS_")) return static_cast<int>(kSfx);
    return static_cast<int>(isVertex ? kFlverVpo : kFlverFpo);
  };
  std::string modelVertex, modelFragment, depthVertex, depthFragment;
  if (!gwtools::AssembleModelProgram(true, &modelVertex, error) ||
      !gwtools::AssembleModelProgram(false, &modelFragment, error) ||
      !gwtools::AssembleModelDepthProgram(true, &depthVertex, error) ||
      !gwtools::AssembleModelDepthProgram(false, &depthFragment, error)) {
    return false;
  }
  // The depth pass's slots ("...Dep", "...DepAlp") write the depth the post chain reads.
  auto depthSlot = [](const std::string& name) { return name.find("Dep") != std::string::npos; };
  char name[128];
  for (tl_uint32 slot = 1; slot <= NS_ZARN::kShaderStepVertexSlots; ++slot) {
    if (!NS_ZARN::ShaderStepVertexProgramName(slot, name, sizeof name)) return Fail(error, "a vertex slot has no name");
    const int kind = family(name, true);
    std::vector<Bnd3Entry>& b = binders[kind];
    std::string bytes = kind == kFlverVpo ? (depthSlot(name) ? depthVertex : modelVertex) : vertexBytes;
    if (kind == kFlverVpo && SkinnedModelVertexSlot(name) && !AssembleSkinnedModelProgram(depthSlot(name), &bytes, error))
      return false;
    if (gwtools::DbgProgramSource(name, true) && !gwtools::AssembleDbgProgram(name, true, &bytes, error)) return false;
    if (kind == kFilter && !gwtools::AssembleFilterProgram(name, true, &bytes, error)) return false;
    if (const std::string* effect = EffectProgram(name, true)) bytes = *effect;
    b.push_back({Wide(std::string(name) + ".vpo"), bytes, static_cast<std::uint32_t>(b.size())});
  }
  for (tl_uint32 slot = 1; slot <= NS_ZARN::kShaderStepFragmentSlots; ++slot) {
    if (!NS_ZARN::ShaderStepFragmentProgramName(slot, name, sizeof name)) {
      return Fail(error, "a fragment slot has no name");
    }
    const int kind = family(name, false);
    std::vector<Bnd3Entry>& b = binders[kind];
    std::string bytes = kind == kFlverFpo ? (depthSlot(name) ? depthFragment : modelFragment) : fragmentBytes;
    if (gwtools::DbgProgramSource(name, false) && !gwtools::AssembleDbgProgram(name, false, &bytes, error)) {
      return false;
    }
    if (kind == kFilter && !gwtools::AssembleFilterProgram(name, false, &bytes, error)) return false;
    if (const std::string* effect = EffectProgram(name, false)) bytes = *effect;
    if (kind == kFlverFpo && gwtools::GhostModelFragmentSlot(name) && !gwtools::AssembleGhostModelProgram(&bytes, error)) return false;
    if (int lights = 0; kind == kFlverFpo && gwtools::LitModelFragmentSlot(name, &lights) && !gwtools::AssembleLitModelProgram(lights, &bytes, error)) return false;
    b.push_back({Wide(std::string(name) + ".fpo"), bytes, static_cast<std::uint32_t>(b.size())});
  }
  for (int i = 0; i < kBinders; ++i) {
    std::string dcx;
    if (!BinderInContainer(binders[i], dcx, error)) return false;
    files.push_back({1, kPaths[i], dcx});
  }
  return true;
}

}  // namespace gwtools::sampledata
