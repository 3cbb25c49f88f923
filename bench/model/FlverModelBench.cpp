// Parsing a model written by tools/flverwrite (60 meshes and 120 bones, about 49 KB; 6
// meshes and 12 bones, about 5 KB), beside the same build without the image check (the
// builders run directly on the view) and beside reading the model's bytes from a file.
// The checked parse should cost at most 1.2 times the unchecked one, and at most 4 times
// (the large model) or 2.5 times (the small one) the read of its bytes. The paired bench
// does, in every iteration, a plain read of the model's file (fopen, fread, fclose), the
// same read through the engine's file handle and input stream, and that read followed by
// the checked parse: "handle_ratio" and "read_build_ratio" are the medians of the
// iterations' own quotients over the plain read (targets: 1.3 and 4 for the large model).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/ModelFlver/FlverModel.h"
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

// The model's bytes in a file of their own, removed with the run.
struct ModelFile {
  std::string path;
  explicit ModelFile(const std::vector<std::uint8_t>& bytes) {
    char name[] = "/tmp/gw_flver_pair_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (written) path = name;
    else unlink(name);
  }
  ~ModelFile() {
    if (!path.empty()) unlink(path.c_str());
  }
};

double Nanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

double Median(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

bool PlainRead(const std::string& path, std::vector<std::uint8_t>& buffer) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
  std::fclose(file);
  benchmark::ClobberMemory();
  return got == buffer.size();
}

// Opens the file with the engine's handle and reads it whole through its input stream.
bool HandleRead(const std::string& path, std::vector<std::uint8_t>& buffer) {
  TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream in(&file, false);
  size_t at = 0;
  while (at < buffer.size()) {
    const tl_int32 n = in.Read(buffer.data() + at, static_cast<tl_int32>(buffer.size() - at));
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  benchmark::ClobberMemory();
  return at == buffer.size();
}

void BM_ReadAndBuildPaired(benchmark::State& state) {
  const auto& bytes = Image(state.range(0));
  const ModelFile file(bytes);
  if (file.path.empty()) {
    state.SkipWithError("cannot write the model file");
    return;
  }
  std::vector<std::uint8_t> buffer(bytes.size());
  FlverModel model;
  std::vector<double> handleQuotients, buildQuotients;
  double plainTotal = 0, handleTotal = 0, buildTotal = 0;
  int turn = 0;
  for (auto _ : state) {
    double times[3] = {};
    bool ok = true;
    // The three sides go in a turning order, so that no side always comes first.
    for (int k = 0; k < 3; ++k) {
      const int side = (k + turn) % 3;
      const double start = Nanoseconds();
      if (side == 0) {
        ok = PlainRead(file.path, buffer) && ok;
      } else if (side == 1) {
        ok = HandleRead(file.path, buffer) && ok;
      } else {
        ok = HandleRead(file.path, buffer) && ok;
        ok = model.Parse(buffer.data(), buffer.size(), nullptr) && ok;
      }
      times[side] = Nanoseconds() - start;
    }
    turn = (turn + 1) % 3;
    if (!ok) {
      state.SkipWithError("read or parse failed");
      break;
    }
    plainTotal += times[0];
    handleTotal += times[1];
    buildTotal += times[2];
    if (times[0] > 0) {
      handleQuotients.push_back(times[1] / times[0]);
      buildQuotients.push_back(times[2] / times[0]);
    }
  }
  const double n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["plain_us"] = plainTotal / n / 1e3;
    state.counters["handle_us"] = handleTotal / n / 1e3;
    state.counters["read_build_us"] = buildTotal / n / 1e3;
  }
  state.counters["handle_ratio"] = Median(handleQuotients);
  state.counters["read_build_ratio"] = Median(buildQuotients);
}
BENCHMARK(BM_ReadAndBuildPaired)->Arg(60)->Arg(6);

}  // namespace
