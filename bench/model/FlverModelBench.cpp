// Parsing a model written by tools/flverwrite (60 meshes and 120 bones, about 49 KB; 6
// meshes and 12 bones, about 5 KB), beside the same build without the image check (the
// builders run directly on the view) and beside reading the model's bytes from a file.
// The checked parse should cost at most 1.2 times the unchecked one, and at most 4 times
// (the large model) or 2.5 times (the small one) the read of its bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Source/Model/Flver/FlverModel.h"
#include "Source/Model/FlverImage.h"
#include "Source/Shader/MtdMan.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace {

using namespace NS_ZARN;

// The model of `meshes` meshes and twice as many bones, with its one material definition
// loaded (as the game loads materials first).
const std::vector<std::uint8_t>& Image(std::int64_t meshes) {
  static const bool materials = [] {
    MtdMan::Create();
    const std::vector<std::uint8_t> mtd = GWTools::MtdFromText("shader ZARN_Phn_ColDif.spx\ndataset\ntexmap g_Diffuse 0 1\n");
    MtdMan::GetInstance()->GetResCap(u"ZARN_Phn_ColDif", mtd.data(), static_cast<tl_uint32>(mtd.size()));
    return true;
  }();
  (void)materials;
  static std::map<std::int64_t, std::vector<std::uint8_t>> images;
  auto& bytes = images[meshes];
  if (bytes.empty()) {
    const auto n = static_cast<std::uint32_t>(meshes);
    bytes = GWTools::WriteFlver(GWTools::SampleFlver(n, 2 * n));
  }
  return bytes;
}

void BM_ParseChecked(benchmark::State& state) {
  const auto& bytes = Image(state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes.size());
  FlverModel model;
  for (auto _ : state) benchmark::DoNotOptimize(model.Parse(bytes.data(), bytes.size(), nullptr));
}
BENCHMARK(BM_ParseChecked)->Arg(60)->Arg(6);

void BM_ParseUnchecked(benchmark::State& state) {
  const auto& bytes = Image(state.range(0));
  FlverModel model;
  for (auto _ : state) {
    const FlverImage view(bytes.data(), bytes.size());
    model.bones.Build(view);
    MdlMtx::BuildLocalAndModelFromBones(&model.localMatrices, &model.bindMatrices, view, model.bones);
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
BENCHMARK(BM_ParseUnchecked)->Arg(60)->Arg(6);

// Opening the model's file, reading its bytes into a buffer and closing it (the file is
// in the page cache after the first pass).
void BM_ReadBytes(benchmark::State& state) {
  const auto& bytes = Image(state.range(0));
  char path[] = "/tmp/gw_flver_bench_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the model file");
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  std::vector<std::uint8_t> buffer(bytes.size());
  for (auto _ : state) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
      state.SkipWithError("cannot open the model file");
      break;
    }
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
    std::fclose(file);
    benchmark::ClobberMemory();
  }
  unlink(path);
}
BENCHMARK(BM_ReadBytes)->Arg(60)->Arg(6);

}  // namespace
