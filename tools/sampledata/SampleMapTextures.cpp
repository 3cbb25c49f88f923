/*
 * Makes the floor's surface and the map texture packs: a quad with texture coordinates taken from
 * its corner positions, a computed stone tile, a lit ground material, and the packs of three
 * areas. Model, material and texture are tied by name alone, through the two constants below.
 * Pixels pass through PNG, texture pack and container before they reach an area's split binder.
 */
#include "tools/sampledata/SampleMapTextures.h"

#include <cstdint>
#include <cstring>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/mtdwrite/MtdWriter.h"
#include "tools/sampledata/SampleBell.h"
#include "tools/sampledata/SampleWalls.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools {

// Both constants are visible to other sources because the header declares them extern; a const at
// namespace scope would otherwise stay local to this source.
const char kSampleFloorTexture[] = "m10_floor";
const char16_t kSampleGroundMaterial[] = u"ZARN_Phn_ColDif_Ground.mtd";

namespace {

constexpr int kFloorTileSide = 64;

std::u16string TexturesWide(const char* s) { return std::u16string(s, s + std::strlen(s)); }

bool TexturesFail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Stores the value low byte first. The cast to unsigned keeps the bit pattern of negative
// coordinates: -1024 becomes 0xFC00, stored as 00 FC.
void PutUvShort(std::vector<std::uint8_t>& data, std::size_t at, std::int16_t v) {
  const std::uint16_t u = static_cast<std::uint16_t>(v);
  data[at] = static_cast<std::uint8_t>(u & 0xFF);
  data[at + 1] = static_cast<std::uint8_t>(u >> 8);
}

}  // namespace

GWTools::FlverDescription TexturedFloorFlver(float half) {
  GWTools::FlverDescription d =
      GWTools::FlatQuadFlver(half, u"N:\\Texture\\" + TexturesWide(kSampleFloorTexture) + u".tga");
  d.materials[0].mtdPath = std::u16string(u"N:\\Material\\") + kSampleGroundMaterial;
  // The static vertex's texture coordinates (two 16-bit values at byte 24, 1024 to a
  // repeat): the corner's place over the tile's size.
  GWTools::FlverVertexBuffer& vertices = d.vertexBuffers[0];
  // Relies on a position of three floats at byte 0 of each vertex and a stride of at least 28
  // bytes.
  for (std::uint32_t v = 0; v < vertices.count; ++v) {
    const std::size_t at = static_cast<std::size_t>(v) * vertices.stride;
    float x = 0, z = 0;
    std::memcpy(&x, &vertices.data[at], 4);
    std::memcpy(&z, &vertices.data[at + 8], 4);
    // A corner at x = 4 gets 4 / 2 * 1024 = 2048, two repeats. The result must fit a signed 16-bit
    // value, so half has to stay below 64 m, where 64 / 2 * 1024 = 32768 is one too many.
    PutUvShort(vertices.data, at + 24, static_cast<std::int16_t>(x / kSampleFloorTileMetres * 1024.0f));
    PutUvShort(vertices.data, at + 26, static_cast<std::int16_t>(z / kSampleFloorTileMetres * 1024.0f));
  }
  return d;
}

std::vector<std::uint32_t> SampleFloorTilePixels(int side) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  // A side of 64 gives slabs of 32 pixels and mortar of 2; below 32 the mortar is held at 1 so the
  // lines do not vanish. The side must be at least 2, as slab is a divisor below.
  const int slab = side / 2, mortar = side / 32 > 0 ? side / 32 : 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Rows of slabs offset by half a slab, each slab its own grey, a little grain.
      const int row = y / slab;
      // Odd rows shift by half a slab, 16 pixels at side 64, and the modulo wraps the shift so
      // that the tile repeats without a seam: x = 50 in row 1 becomes 66 % 64 = 2, just past the
      // mortar of column 0.
      const int sx = (x + (row & 1) * slab / 2) % side;
      const int column = sx / slab;
      const bool line = y % slab < mortar || sx % slab < mortar;
      std::uint32_t h = static_cast<std::uint32_t>(row * 7 + column * 13 + 5) * 2654435761u;
      h ^= h >> 15;
      const std::uint32_t base = 190 + (h % 50);
      std::uint32_t grain = static_cast<std::uint32_t>(x * 31 + y * 57) * 2246822519u;
      grain ^= grain >> 13;
      // Slab greys run from 190 - 17 = 173 to 239, so they fit a byte and stay well above the
      // mortar's 105.
      const std::uint32_t g = line ? 105 : base - (grain % 18);
      pixels[static_cast<std::size_t>(y) * side + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
  }
  return pixels;
}

bool AddSampleGroundMaterial(std::vector<Bnd3Entry>& materials, std::string* error) {
  // Lighting type 3: the hemisphere-and-environment programs, which sample the diffuse
  // texture and light it; the green stays the ground's colour under the grey tile.
  const std::vector<std::uint8_t> mtd = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_LightingType int s32 3\n"
      "param g_DiffuseMapColor float3 f32 0.24 0.9 0.34\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (mtd.empty()) return TexturesFail(error, "the ground material did not write");
  materials.push_back(
      {kSampleGroundMaterial, std::string(mtd.begin(), mtd.end()), static_cast<std::uint32_t>(materials.size())});
  return true;
}

// One texture's pack in its container, as a map texture pack's entry.
bool MapTextureEntry(const char* name, const std::vector<std::uint32_t>& pixels, int side, std::uint32_t id,
                     Bnd3Entry* entry, std::string* error) {
  // The entry is written after all three wrappings succeed, so a failed call leaves it alone.
  GWTools::TpfTexture tile;
  tile.name = name;
  if (!D3D9LocalEncodePng(pixels.data(), side, side, false, &tile.image)) {
    return TexturesFail(error, std::string("the map texture ") + name + " did not encode");
  }
  std::vector<tl_uint8> pack;
  if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), {tile}, &pack, error)) return false;
  std::vector<tl_uint8> packed;
  if (!GWTools::WriteContainer(GWTools::ContainerOptions(), pack.data(), pack.size(), &packed, error)) return false;
  *entry = {TexturesWide(name) + u".tpf.dcx", std::string(packed.begin(), packed.end()), id};
  return true;
}

bool AddSampleMapTexturePacks(std::vector<SampleFile>& files, std::string* error) {
  // The floor's tile, the walls' stone (the walls and the bonfire's stones name it) and the
  // old bell's bands.
  std::vector<Bnd3Entry> entries(3);
  // The ids 0 to 2 match the places in entries, and the first failure skips the rest before a file
  // is added.
  if (!MapTextureEntry(kSampleFloorTexture, SampleFloorTilePixels(kFloorTileSide), kFloorTileSide, 0, &entries[0],
                       error) ||
      !MapTextureEntry(kSampleWallTexture, SampleWallTilePixels(kFloorTileSide), kFloorTileSide, 1, &entries[1],
                       error) ||
      !MapTextureEntry(kSampleBellTexture, SampleBellTilePixels(kFloorTileSide), kFloorTileSide, 2, &entries[2],
                       error)) {
    return false;
  }
  // The areas share the same three textures. A failure in a later area leaves the files of the
  // earlier ones in the list.
  for (const char16_t* area : {u"m10", u"m12", u"m18"}) {
    const std::u16string a = area;
    Bnd3Options split;
    split.headerOnly = true;
    std::string header, data;
    if (!WriteBnd3(entries, split, header, data, error)) return false;
    const std::u16string stem = u"/map/" + a + u"/" + a + u"_0000";
    files.push_back({0, stem + u".tpfbhd", header});
    files.push_back({0, stem + u".tpfbdt", data});
  }
  return true;
}

}  // namespace gwtools
