/*
 * Builds the walls as boxes, turns boxes into drawn geometry and supplies their stone look.
 * SampleEdgeWalls describes each wall by its centre and half extents, WallsFlver makes one mesh
 * from such boxes, and FloorWithWallsFlver grafts that mesh onto a copy of the floor's
 * description. The tile's pixels and the material's bytes are produced separately and tied to the
 * mesh only by name, through kSampleWallTexture and kSampleWallMaterial.
 */
#include "tools/sampledata/SampleWalls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/mtdwrite/MtdWriter.h"

namespace gwtools {

namespace {

constexpr float kWallHeight = 0.6f;
constexpr float kWallThickness = 0.2f;

// Shifting the copied bits out low byte first gives little-endian data on any host: 1.0 becomes 00
// 00 80 3F.
void PutFloat(std::vector<std::uint8_t>& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
}

// Maps -1 to 0, 0 to 128 (127.5 rounds up) and 1 to 255.
std::uint8_t NormalByte(float n) {
  const long v = std::lround(127.5f + 127.5f * n);
  return static_cast<std::uint8_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

// Signed fixed point kept as raw bits: 0.6 m gives 614, and -10.2 m gives -10445, stored as 55091.
// Places must stay within 32 m of the origin to fit 16 bits.
std::uint16_t TileCoordinate(float metres) {
  return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(metres / kSampleWallTileMetres * 1024.0f)));
}

}  // namespace

const char kSampleWallTexture[] = "m10_wall";

std::vector<std::uint32_t> SampleWallTilePixels(int side) {
  // Courses of blocks a quarter of the tile high, each block half the tile long and offset
  // by a quarter in every other course, each its own pale grey, between darker joints.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  // The side must be at least 4, or the course height is zero and the division below fails. A side
  // of 64 gives courses of 16, blocks of 32 and joints of 2.
  const int course = side / 4, block = side / 2, joint = side / 32 > 0 ? side / 32 : 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int row = y / course;
      // Wrapping at the side keeps the shifted courses seamless where the tile repeats.
      const int sx = (x + (row & 1) * block / 2) % side;
      const bool line = y % course < joint || sx % block < joint;
      // Hashing the row and block number, not the texel, gives a whole block one grey, from 215 to
      // 254.
      std::uint32_t h = static_cast<std::uint32_t>(row * 11 + (sx / block) * 17 + 3) * 2654435761u;
      h ^= h >> 15;
      const std::uint32_t g = line ? 150 : 215 + h % 40;
      pixels[static_cast<std::size_t>(y) * side + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
  }
  return pixels;
}

const char16_t kSampleWallMaterial[] = u"ZARN_Phn_ColDif_Wall.mtd";

std::vector<HkxBoxDesc> SampleEdgeWalls(float half, const SampleEdges& edges) {
  // With half 10, the minusX wall is centred at -10.1 and spans -10.2 to -10.0. Its length reaches
  // 10.2 each way, so neighbouring walls overlap at the corner.
  const float h = kWallThickness / 2, y = kWallHeight / 2, along = half + kWallThickness;
  std::vector<HkxBoxDesc> walls;
  if (edges.minusX) walls.push_back({-half - h, y, 0.0f, h, y, along});
  if (edges.plusX) walls.push_back({half + h, y, 0.0f, h, y, along});
  if (edges.minusZ) walls.push_back({0.0f, y, -half - h, along, y, h});
  if (edges.plusZ) walls.push_back({0.0f, y, half + h, along, y, h});
  return walls;
}

GWTools::FlverDescription WallsFlver(const std::vector<HkxBoxDesc>& boxes) {
  // The quad serves as a template: its vertices, indices and bone box are all replaced below, so
  // its size does not matter.
  GWTools::FlverDescription d =
      GWTools::FlatQuadFlver(1.0f, u"N:\\Texture\\" + std::u16string(kSampleWallTexture, kSampleWallTexture + std::strlen(kSampleWallTexture)) + u".tga");
  d.materials[0].mtdPath = std::u16string(u"N:\\Material\\") + kSampleWallMaterial;
  float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  GWTools::FlverVertexBuffer& vertices = d.vertexBuffers[0];
  GWTools::FlverFaceSet& faces = d.faceSets[0];
  vertices.data.clear();
  faces.indexData.clear();
  std::uint32_t count = 0, indices = 0;
  // The six faces of a box: the axis of the normal, its sign, and the two axes across.
  struct Face {
    int axis;
    float sign;
    int u, v;
  };
  const Face kFaces[6] = {{0, 1, 1, 2}, {0, -1, 1, 2}, {1, 1, 0, 2}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 0, 1}};
  bool first = true;
  for (const HkxBoxDesc& b : boxes) {
    const float centre[3] = {b.cx, b.cy, b.cz}, size[3] = {b.hx, b.hy, b.hz};
    for (int k = 0; k < 3; ++k) {
      const float a = centre[k] - size[k], z = centre[k] + size[k];
      // The first box sets the bounds outright; otherwise the initial zeros would stretch them to
      // the origin.
      lo[k] = first || a < lo[k] ? a : lo[k];
      hi[k] = first || z > hi[k] ? z : hi[k];
    }
    first = false;
    for (const Face& f : kFaces) {
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float p[3];
        p[f.axis] = centre[f.axis] + f.sign * size[f.axis];
        p[f.u] = centre[f.u] + c[0] * size[f.u];
        p[f.v] = centre[f.v] + c[1] * size[f.v];
        for (float x : p) PutFloat(vertices.data, x);
        float n[3] = {0, 0, 0};
        n[f.axis] = f.sign;
        // The stone's texture coordinates: the corner's place across the face over the
        // tile's size (1024 to a repeat), so that every face shows its blocks at one scale.
        const std::uint16_t u = TileCoordinate(p[f.u]), v = TileCoordinate(p[f.v]);
        // With the 12 position bytes this makes 28 bytes a vertex, which must match the layout
        // kept from the quad.
        const std::uint8_t rest[16] = {0,   0,   0,   0,   NormalByte(n[0]), NormalByte(n[1]), NormalByte(n[2]), 0,
                                       255, 255, 255, 255, static_cast<std::uint8_t>(u & 0xFF),
                                       static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(v & 0xFF),
                                       static_cast<std::uint8_t>(v >> 8)};
        vertices.data.insert(vertices.data.end(), rest, rest + 16);
      }
      const std::uint32_t base = count;
      // Indices are 16-bit and a box takes 24 vertices, so at most 2730 boxes fit.
      for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) {
        const std::uint32_t index = base + i;
        faces.indexData.push_back(static_cast<std::uint8_t>(index & 0xFF));
        faces.indexData.push_back(static_cast<std::uint8_t>(index >> 8));
      }
      count += 4;
      indices += 12;
    }
  }
  vertices.count = count;
  faces.indexCount = indices;
  for (int k = 0; k < 3; ++k) {
    d.bones[0].boxMin[k] = lo[k];
    d.bones[0].boxMax[k] = hi[k];
  }
  return d;
}

GWTools::FlverDescription FloorWithWallsFlver(const GWTools::FlverDescription& floor,
                                              const std::vector<HkxBoxDesc>& walls) {
  GWTools::FlverDescription d = floor;
  // Without this return, an empty list would add an empty mesh and pull the origin into the
  // bounds.
  if (walls.empty()) return d;
  const GWTools::FlverDescription w = WallsFlver(walls);
  const auto index = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  GWTools::FlverMaterial material = w.materials[0];
  // Each index is the list's size before its push, so it names the entry about to be appended:
  // with one floor texture, the wall's is 1.
  material.firstTexture = index(d.textures.size());
  d.textures.push_back(w.textures[0]);
  GWTools::FlverMesh mesh = w.meshes[0];
  mesh.material = index(d.materials.size());
  mesh.faceSets = {index(d.faceSets.size())};
  mesh.vertexBuffers = {index(d.vertexBuffers.size())};
  d.materials.push_back(material);
  d.faceSets.push_back(w.faceSets[0]);
  d.vertexBuffers.push_back(w.vertexBuffers[0]);
  d.meshes.push_back(mesh);
  for (int k = 0; k < 3; ++k) {
    // The bone's box has to grow to cover the walls, which stand outside the floor.
    d.bones[0].boxMin[k] = std::min(d.bones[0].boxMin[k], w.bones[0].boxMin[k]);
    d.bones[0].boxMax[k] = std::max(d.bones[0].boxMax[k], w.bones[0].boxMax[k]);
  }
  return d;
}

// The tile's pixels are pure grey, so the blue cast comes from g_DiffuseMapColor.
std::vector<std::uint8_t> SampleWallMaterial() {
  return GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_LightingType int s32 3\n"
      "param g_DiffuseMapColor float3 f32 0.4 0.44 0.52\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
}

}  // namespace gwtools
