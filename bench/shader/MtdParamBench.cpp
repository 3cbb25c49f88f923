// 500 materials written by tools/mtdwrite (lit materials of the new shaders with about a
// dozen parameters and three texture maps each), loaded into material parameters with
// their shader-set tables resolved, beside parsing the same images with the material
// reader alone. Loading should cost at most twice the parse.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Source/LibBin/LibBinMtd.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderMan.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace {

using NS_ZARN::MtdParam;

constexpr int kMaterials = 500;

// Every name at the lit base; every slot answers a handle.
class Shaders : public NS_ZARN::MaterialShaderSource {
 public:
  tl_uint32 FindShaderBase(const tl_wchar*) const override { return 290; }
  tl_uint32 UseShaderSet(tl_uint32 index) override { return index + 1; }
};

const std::vector<std::vector<std::uint8_t>>& Images() {
  static const std::vector<std::vector<std::uint8_t>> images = [] {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < kMaterials; ++i) {
      const std::string n = std::to_string(i % 97);
      out.push_back(GWTools::MtdFromText(
          "shader N:\\Shader\\ZARN_Phn_ColDifSpcBmp" + n + ".spx\ndataset\n"
          "param g_BlendMode int s32 " + std::to_string(i % 3) + "\n"
          "param g_LightingType int s32 " + std::to_string(i % 2 ? 1 : 3) + "\n"
          "param g_DiffuseMapColor float3 f32 1 0.5 0.25\n"
          "param g_DiffuseMapColorPower float f32 1\n"
          "param g_SpecularMapColor float3 f32 0.5 0.5 0.5\n"
          "param g_SpecularMapColorPower float f32 1\n"
          "param g_SpecularPower float f32 " + n + "\n"
          "param g_EnvSpcSlotNo int s32 1\n"
          "param g_TexScrollType int s32 0\n"
          "param g_TexScroll_0 float2 f32 0.01 0\n"
          "param g_ShadowPowMul float f32 1\n"
          "param g_IsNew bool u8 1\n"
          "param g_MaxPntLitNum int s32 4\n"
          "texmap g_Diffuse 0 1\ntexmap g_Specular 0 1\ntexmap g_Bumpmap 0 1\n"));
    }
    return out;
  }();
  return images;
}

void BM_LoadMaterialParams(benchmark::State& state) {
  static Shaders shaders;
  MtdParam::SetShaderSource(&shaders);
  const auto& images = Images();
  std::vector<MtdParam> params(kMaterials);
  for (auto _ : state) {
    for (int i = 0; i < kMaterials; ++i) {
      params[i].LoadFromMemory(images[i].data(), static_cast<tl_uint32>(images[i].size()), u"Bench");
    }
    benchmark::DoNotOptimize(params.data());
  }
  MtdParam::SetShaderSource(nullptr);
  state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_LoadMaterialParams);

void BM_ParseMaterialsOnly(benchmark::State& state) {
  const auto& images = Images();
  for (auto _ : state) {
    for (int i = 0; i < kMaterials; ++i) {
      MTD::MTDFile file;
      benchmark::DoNotOptimize(file.LoadFromMemory(images[i].data(), images[i].size()));
      file.Release();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMaterials);
}
BENCHMARK(BM_ParseMaterialsOnly);

}  // namespace
