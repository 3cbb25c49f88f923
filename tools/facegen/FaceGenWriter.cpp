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

// The face's shape modes over the vertices of a mesh (the face's or the eyes', which move
// with it): each symmetric coordinate reshapes the whole face in one of five ways, per
// unit of the coordinate (which runs from -10 to 10 in the face data): wider (2% of each
// point's distance from the middle), taller (2% from the face's middle height), the
// middle pushed out (3 mm at its most), the jaw wider (3% on the lower half) or the
// forehead higher (2 mm on the upper half). Coordinate 0, which the age moves 15 units
// either way, widens by 0.6% a unit. The asymmetric modes are flat.
FgShapeModelDesc ShapeModel(const FgTriangleModelDesc& mesh) {
  constexpr float kMiddleY = 0.12f, kHalf = 0.1f;
  FgShapeModelDesc d;
  const std::size_t vertices = mesh.vertices.size() / 3;
  for (int j = 0; j < 50; ++j) {
    std::vector<float> m(vertices * 3, 0.0f);
    for (std::size_t v = 0; v < vertices; ++v) {
      const float x = mesh.vertices[v * 3], y = mesh.vertices[v * 3 + 1] - kMiddleY;
      float* out = &m[v * 3];
      switch (j % 5) {
        case 0:
          out[0] = x * (j == 0 ? 0.006f : 0.02f);
          break;
        case 1:
          out[1] = y * 0.02f;
          break;
        case 2: {
          const float ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
          const float weight = (ax < kHalf ? 1.0f - ax / kHalf : 0.0f) * (ay < kHalf ? 1.0f - ay / kHalf : 0.0f);
          out[2] = 0.003f * weight;
          break;
        }
        case 3:
          if (y < 0.0f) out[0] = x * 0.03f;
          break;
        default:
          if (y > 0.0f) out[1] = 0.002f;
          break;
      }
    }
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
  e[2] = WriteFgShapeModel(ShapeModel(face));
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
  e[6] = WriteFgShapeModel(ShapeModel(eyes));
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
