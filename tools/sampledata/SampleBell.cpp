#include "tools/sampledata/SampleBell.h"

#include <cstring>
#include <string>

#include "tools/mtdwrite/MtdWriter.h"
#include "tools/sampledata/SampleWalls.h"

namespace gwtools {

const char kSampleBellTexture[] = "m10_bell";

namespace {

constexpr char16_t kBellMaterial[] = u"ZARN_Phn_ColDif_Bell.mtd";
constexpr char16_t kBellFrameMaterial[] = u"ZARN_Phn_ColDif_BellFrame.mtd";

std::u16string BellWide(const char* s) { return std::u16string(s, s + std::strlen(s)); }

std::string Colour(const float (&c)[3]) {
  return std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]);
}

// A material over the bell's texture in `colour`, lit and fogged as the walls are
// (lighting type 3, the block's light and fog rows).
std::vector<std::uint8_t> BellMaterial(const float (&colour)[3]) {
  return GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_LightingType int s32 3\n"
      "param g_DiffuseMapColor float3 f32 " + Colour(colour) + "\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
}

// The boxes' mesh (WallsFlver) in the given material over the bell's texture.
GWTools::FlverDescription BoxesIn(const std::vector<HkxBoxDesc>& boxes, const char16_t* material) {
  GWTools::FlverDescription d = WallsFlver(boxes);
  d.materials[0].mtdPath = std::u16string(u"N:\\Material\\") + material;
  d.textures[0].path = u"N:\\Texture\\" + BellWide(kSampleBellTexture) + u".tga";
  return d;
}

}  // namespace

std::vector<std::uint32_t> SampleBellTilePixels(int side) {
  // Eight bands down the tile, every other a shade darker, a thin dark ring between them,
  // and a faint grain across.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
  const int band = side / 8 > 0 ? side / 8 : 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      std::uint32_t grain = static_cast<std::uint32_t>(x * 37 + y * 61) * 2246822519u;
      grain ^= grain >> 13;
      const int row = y / band;
      const bool ring = y % band == 0;
      const std::uint32_t g = ring ? 120 : (row & 1 ? 200 : 240) - grain % 16;
      pixels[static_cast<std::size_t>(y) * side + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
  }
  return pixels;
}

bool AddSampleBellMaterials(std::vector<Bnd3Entry>& materials, std::string* error) {
  const std::vector<std::uint8_t> bronze = BellMaterial(kSampleBellColour);
  const std::vector<std::uint8_t> wood = BellMaterial(kSampleBellFrameColour);
  if (bronze.empty() || wood.empty()) {
    if (error) *error = "the bell's materials did not write";
    return false;
  }
  materials.push_back({kBellMaterial, std::string(bronze.begin(), bronze.end()),
                       static_cast<std::uint32_t>(materials.size())});
  materials.push_back({kBellFrameMaterial, std::string(wood.begin(), wood.end()),
                       static_cast<std::uint32_t>(materials.size())});
  return true;
}

GWTools::FlverDescription SampleBellFlver() {
  // The bell, from its crown down to its lip (each box a little wider than the one above),
  // and its clapper showing below the lip.
  const std::vector<HkxBoxDesc> bell = {
      {0.0f, 1.62f, 0.0f, 0.05f, 0.06f, 0.05f},  // the crown's loop, on the beam
      {0.0f, 1.50f, 0.0f, 0.15f, 0.06f, 0.15f},  // the head
      {0.0f, 1.36f, 0.0f, 0.20f, 0.08f, 0.20f},  // the shoulder
      {0.0f, 1.17f, 0.0f, 0.25f, 0.11f, 0.25f},  // the waist
      {0.0f, 0.98f, 0.0f, 0.33f, 0.08f, 0.33f},  // the lip
      {0.0f, 0.84f, 0.0f, 0.05f, 0.06f, 0.05f},  // the clapper
  };
  // The frame: two posts and the beam across their tops.
  const std::vector<HkxBoxDesc> frame = {
      {0.0f, 0.9f, -0.6f, 0.07f, 0.9f, 0.07f},
      {0.0f, 0.9f, 0.6f, 0.07f, 0.9f, 0.07f},
      {0.0f, 1.74f, 0.0f, 0.09f, 0.07f, 0.72f},
  };
  // The frame as the piece's second mesh (as the floor carries its walls), in the wood's
  // material over the bell's own texture entry: the piece names one texture.
  GWTools::FlverDescription d = FloorWithWallsFlver(BoxesIn(bell, kBellMaterial), frame);
  d.materials.back().mtdPath = std::u16string(u"N:\\Material\\") + kBellFrameMaterial;
  d.materials.back().firstTexture = d.materials.front().firstTexture;
  d.textures.pop_back();
  return d;
}

}  // namespace gwtools
