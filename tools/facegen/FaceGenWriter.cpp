#include "tools/facegen/FaceGenWriter.h"

#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/facegen/SampleFaceHead.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace GWTools {

std::string WriteFaceGenBinder(const std::map<std::uint32_t, std::string>& entries, std::string* error) {
  std::vector<gwtools::Bnd3Entry> list;
  for (const auto& [id, data] : entries) {
    gwtools::Bnd3Entry e;
    e.id = id;
    e.data = data;
    const std::string name = "N:\\FaceGen\\" + std::to_string(id) + ".bin";
    e.name.assign(name.begin(), name.end());
    list.push_back(e);
  }
  std::string file, data;
  if (!gwtools::WriteBnd3(list, gwtools::Bnd3Options(), file, data, error)) return std::string();
  return file;
}

FgTriangleModelDesc GridTriangleModel(std::uint32_t side, float depth) {
  FgTriangleModelDesc d;
  for (std::uint32_t y = 0; y < side; ++y) {
    for (std::uint32_t x = 0; x < side; ++x) {
      d.vertices.insert(d.vertices.end(), {static_cast<float>(x), static_cast<float>(y), depth});
    }
  }
  for (std::uint32_t y = 0; y + 1 < side; ++y) {
    for (std::uint32_t x = 0; x + 1 < side; ++x) {
      const std::int32_t a = static_cast<std::int32_t>(y * side + x), b = a + 1, c = a + static_cast<std::int32_t>(side),
                         e = c + 1;
      d.triangles.insert(d.triangles.end(), {a, b, c, b, e, c});
    }
  }
  return d;
}

namespace {

FgShapeModelDesc ShapeModel(std::size_t vertices) {
  FgShapeModelDesc d;
  for (int j = 0; j < 50; ++j) {
    std::vector<float> m(vertices * 3, 0.0f);
    m[(j * 3) % m.size()] = 0.001f;
    d.symmetric.push_back(m);
  }
  for (int j = 0; j < 30; ++j) d.asymmetric.push_back(std::vector<float>(vertices * 3, 0.0f));
  return d;
}

std::vector<std::uint8_t> MeanPixels(std::uint8_t base) {
  std::vector<std::uint8_t> p(8 * 8 * 3);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(base + i % 3 * 10);
  return p;
}

}  // namespace

std::map<std::uint32_t, std::string> SampleFaceGenEntries(std::string* error) {
  std::map<std::uint32_t, std::string> e;
  e[0] = WriteFgControlSet(SampleControlSet());
  const FgTriangleModelDesc face = SampleFaceTriangleModel(0), eyes = SampleFaceTriangleModel(1);
  e[1] = WriteFgTriangleModel(face);
  e[2] = WriteFgShapeModel(ShapeModel(face.vertices.size() / 3));
  e[3] = WriteBmp24(8, 8, MeanPixels(120));
  FgTextureModelDesc t;
  for (int j = 0; j < 50; ++j) {
    FgTextureModeDesc m;
    m.scale = 0.25f;
    m.width = m.height = 8;
    for (auto& d : m.deltas) d.assign(64, static_cast<std::int8_t>(j % 7 - 3));
    t.symmetric.push_back(m);
  }
  e[4] = WriteFgTextureModel(t);
  e[5] = WriteFgTriangleModel(eyes);
  e[6] = WriteFgShapeModel(ShapeModel(eyes.vertices.size() / 3));
  const std::vector<std::uint8_t> head = WriteFlver(SampleFaceHeadFlver());
  e[7].assign(head.begin(), head.end());
  std::vector<tl_uint8> pack;
  if (!WriteTexturePack(TpfOptions(), {}, &pack, error)) return {};
  e[8].assign(pack.begin(), pack.end());
  e[9] = WriteF2tr(SampleFaceHeadMapping());
  std::string binder, data;
  if (!gwtools::WriteBnd3({}, gwtools::Bnd3Options(), binder, data, error)) return {};
  e[10] = binder;
  e[103] = WriteBmp24(8, 8, MeanPixels(90));
  return e;
}

std::string SampleFaceGenBinder(std::string* error) {
  const std::map<std::uint32_t, std::string> entries = SampleFaceGenEntries(error);
  if (entries.empty()) return std::string();
  return WriteFaceGenBinder(entries, error);
}

}  // namespace GWTools
