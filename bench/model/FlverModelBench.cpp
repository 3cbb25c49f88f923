// Parsing a 60-mesh, 120-bone model written by tools/flverwrite, beside the same build
// without the image check (the builders run directly on the view). The checked parse
// should cost at most 1.2 times the unchecked one.
#include <benchmark/benchmark.h>

#include <vector>

#include "Source/Model/Flver/FlverModel.h"
#include "Source/Model/FlverImage.h"
#include "Source/Shader/MtdMan.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace {

using namespace NS_ZARN;

// The model, with its one material definition loaded (as the game loads materials first).
const std::vector<std::uint8_t>& Image() {
  static const std::vector<std::uint8_t> bytes = [] {
    MtdMan::Create();
    const std::vector<std::uint8_t> mtd = GWTools::MtdFromText("shader ZARN_Phn_ColDif.spx\ndataset\ntexmap g_Diffuse 0 1\n");
    MtdMan::GetInstance()->GetResCap(u"ZARN_Phn_ColDif", mtd.data(), static_cast<tl_uint32>(mtd.size()));
    return GWTools::WriteFlver(GWTools::SampleFlver(60, 120));
  }();
  return bytes;
}

void BM_ParseChecked(benchmark::State& state) {
  const auto& bytes = Image();
  FlverModel model;
  for (auto _ : state) benchmark::DoNotOptimize(model.Parse(bytes.data(), bytes.size(), nullptr));
}
BENCHMARK(BM_ParseChecked);

void BM_ParseUnchecked(benchmark::State& state) {
  const auto& bytes = Image();
  FlverModel model;
  for (auto _ : state) {
    const FlverImage view(bytes.data(), bytes.size());
    model.bones.Build(view);
    MdlMtx::BuildLocalFromBones(&model.localMatrices, view);
    model.bindMatrices.Resize(model.localMatrices.matrixCount);
    MdlMtx::ComposeToModel(&model.bindMatrices, model.localMatrices, model.bones);
    model.primitives.Build(view, nullptr);
    model.materials.Build(view);
    model.textures.Build(view, model.materials);
    model.drawInfo.Build(view.GetBoneCount());
    model.inverseBindMatrices.Resize(model.bindMatrices.matrixCount);
    for (tl_int32 i = 0; i < model.inverseBindMatrices.matrixCount; ++i) {
      Vec4 det;
      model.bindMatrices.matrices[i].Mtx34Inverse(&model.inverseBindMatrices.matrices[i], &det);
    }
    benchmark::DoNotOptimize(model.inverseBindMatrices.matrices);
  }
}
BENCHMARK(BM_ParseUnchecked);

}  // namespace
