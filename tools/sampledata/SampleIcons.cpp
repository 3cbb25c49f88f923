#include "tools/sampledata/SampleIcons.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools {

namespace {

constexpr int kWidth = 128, kHeight = 96, kCell = 32;

// Paints a pictogram into its cell: the shape's test takes the cell's coordinates (0..31,
// the centre at 15.5) and says whether the pixel is inside.
void Paint(std::vector<std::uint32_t>& pixels, int left, int top, std::uint32_t argb,
           const std::function<bool(float, float)>& inside) {
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      if (inside(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f)) {
        pixels[static_cast<std::size_t>((top + y) * kWidth + left + x)] = argb;
      }
    }
  }
}

bool Sword(float x, float y) {
  // A blade up the cell's diagonal, a cross guard and a grip.
  const float along = (x - y) * 0.7071f, across = (x + y) * 0.7071f;
  const bool blade = std::fabs(across) <= 2.0f && along > -6.0f && along < 14.0f;
  const bool guard = std::fabs(along + 6.0f) <= 1.5f && std::fabs(across) <= 7.0f;
  const bool grip = std::fabs(across) <= 1.5f && along <= -6.0f && along > -13.0f;
  return blade || guard || grip;
}

bool Helm(float x, float y) {
  // A dome over a band, with a slit.
  const bool dome = y <= 2.0f && x * x + (y - 2.0f) * (y - 2.0f) <= 144.0f;
  const bool band = y > 2.0f && y <= 10.0f && std::fabs(x) <= 12.0f;
  const bool slit = std::fabs(y + 1.0f) <= 1.5f && std::fabs(x) <= 8.0f;
  return (dome || band) && !slit;
}

bool Ring(float x, float y) {
  const float r = std::sqrt(x * x + (y - 3.0f) * (y - 3.0f));
  const bool band = r >= 7.0f && r <= 11.0f;
  const bool stone = std::fabs(x) + std::fabs(y + 11.0f) <= 4.5f;
  return band || stone;
}

bool Flask(float x, float y) {
  const bool body = x * x + (y - 5.0f) * (y - 5.0f) <= 100.0f;
  const bool neck = std::fabs(x) <= 3.0f && y >= -12.0f && y < -3.0f;
  return body || neck;
}

bool Star(float x, float y) {
  // A four-pointed star.
  return std::sqrt(std::fabs(x)) + std::sqrt(std::fabs(y)) <= 4.0f;
}

bool Hand(float x, float y) {
  // A raised open hand: a palm and four fingers.
  const bool palm = std::fabs(x) <= 8.0f && y >= -2.0f && y <= 12.0f;
  bool finger = false;
  for (int i = 0; i < 4; ++i) finger = finger || (std::fabs(x + 6.0f - 4.0f * static_cast<float>(i)) <= 1.5f && y >= -13.0f && y < -2.0f);
  const bool thumb = std::fabs(y - 2.0f) <= 1.5f && x > 8.0f && x <= 13.0f;
  return palm || finger || thumb;
}

bool Drop(float x, float y) {
  // A drop: a round belly under a point.
  const bool belly = x * x + (y - 4.0f) * (y - 4.0f) <= 81.0f;
  const bool point = y < 4.0f && y >= -13.0f && std::fabs(x) <= 9.0f * (y + 13.0f) / 17.0f;
  return belly || point;
}

bool Sun(float x, float y) {
  // A disc with eight rays.
  const float r = std::sqrt(x * x + y * y);
  if (r <= 7.0f) return true;
  if (r > 14.0f) return false;
  const bool straight = std::fabs(x) <= 1.5f || std::fabs(y) <= 1.5f;
  const bool diagonal = std::fabs(x - y) <= 2.1f || std::fabs(x + y) <= 2.1f;
  return r >= 9.0f && (straight || diagonal);
}

}  // namespace

std::vector<std::uint32_t> SampleIconPixels() {
  // The icons stand on a near-black plate (menu sprites draw opaque); the empty cell is
  // dark slate all over.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * kHeight), 0xFF181C24u);
  Paint(pixels, 0, 0, 0xFF303848u, [](float, float) { return true; });
  Paint(pixels, 32, 0, 0xFF8090A0u, Helm);      // armour: a grey-blue helm
  Paint(pixels, 64, 0, 0xFFE0E0F0u, Sword);     // weapon: a silver sword
  Paint(pixels, 96, 0, 0xFFE0B020u, Ring);      // ring: a gold ring with a stone
  Paint(pixels, 0, 32, 0xFFE0E0F0u, Sword);     // weapon: a silver sword
  Paint(pixels, 32, 32, 0xFF40C060u, Flask);    // goods: a green flask
  Paint(pixels, 64, 32, 0xFFA060F0u, Star);     // spell: a violet star
  Paint(pixels, 96, 32, 0xFFF08040u, Hand);     // gesture: an orange hand
  Paint(pixels, 0, 64, 0xFF30E040u, Drop);      // poison: a green drop
  Paint(pixels, 32, 64, 0xFFF8D030u, Sun);      // buff: a golden sun
  return pixels;
}

bool BuildSampleIcons(std::vector<SampleFile>& files, std::string* error) {
  const std::vector<std::uint32_t> pixels = SampleIconPixels();
  GWTools::TpfTexture texture;
  texture.name = "MENU_ICON";
  if (!D3D9LocalEncodePng(pixels.data(), kWidth, kHeight, true, &texture.image)) {
    *error = "the icon texture did not encode";
    return false;
  }
  // After the icons, the names of the menus' model previews: the renders the menu
  // renderer registers under these names are what the layouts' sprites of them show (a
  // name registered first keeps its texture); a black square stands in for a preview
  // that is not registered.
  std::vector<GWTools::TpfTexture> textures = {texture};
  const std::vector<std::uint32_t> black(16 * 16, 0xFF000000u);
  for (int k = 0; k < kSampleMenuPreviewCount; ++k) {
    GWTools::TpfTexture preview;
    preview.name = SampleMenuPreviewName(k);
    if (!D3D9LocalEncodePng(black.data(), 16, 16, true, &preview.image)) {
      *error = "a menu preview's texture did not encode";
      return false;
    }
    textures.push_back(preview);
  }
  std::vector<tl_uint8> pack, contained;
  if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), textures, &pack, error) ||
      !GWTools::WriteContainer(GWTools::ContainerOptions(), pack.data(), pack.size(), &contained, error)) {
    return false;
  }
  files.push_back({1, u"/menu/menu_icon.tpf.dcx", std::string(contained.begin(), contained.end())});
  return true;
}

}  // namespace gwtools

namespace gwtools {

std::string WithMenuIcons(const std::string& script) {
  static const std::string kBare = "\"menu:/menu.drb\" , \"\"";
  const std::string given = std::string("\"menu:/menu.drb\" , \"") + kSampleMenuIconPack + "\"";
  std::string out = script;
  for (std::size_t at = out.find(kBare); at != std::string::npos; at = out.find(kBare, at + given.size())) {
    out.replace(at, kBare.size(), given);
  }
  return out;
}

}  // namespace gwtools

namespace gwtools {

namespace {

struct AtlasIcon {
  int id, left, top;
};
// The atlas's own sprites draw nothing (no size): the icon objects copy their cells.
// (and the gestures' icons 7000 to 7014, the gesture cell's hand)
constexpr AtlasIcon kAtlasIcons[] = {{2201, 32, 32},   {2301, 32, 0},    {kSampleRingIcon, 96, 0}, {kSampleSpellIcon, 64, 32},
                                     {kSamplePoisonIcon, 0, 64}, {kSampleBuffIcon, 32, 64},
                                     {7000, 96, 32},   {7001, 96, 32},   {7002, 96, 32},   {7003, 96, 32},
                                     {7004, 96, 32},   {7005, 96, 32},   {7006, 96, 32},   {7007, 96, 32},
                                     {7008, 96, 32},   {7009, 96, 32},   {7010, 96, 32},   {7011, 96, 32},
                                     {7012, 96, 32},   {7013, 96, 32},   {7014, 96, 32}};

}  // namespace

std::string SampleIconAtlasShapes() {
  std::string out;
  for (const AtlasIcon& icon : kAtlasIcons) {
    out += "shape icon" + std::to_string(icon.id) + " Sprite i16:0 i16:0 i16:0 i16:0 i16:" + std::to_string(icon.left) +
           " i16:" + std::to_string(icon.top) + " i16:" + std::to_string(icon.left + kCell) +
           " i16:" + std::to_string(icon.top + kCell) + " u16:0 u8:0 u8:0 i32:0 col:00FFFFFF\n";
  }
  return out;
}

std::string SampleIconAtlasObjects() {
  std::string out;
  for (const AtlasIcon& icon : kAtlasIcons) {
    out += "object EquIcon_" + std::to_string(icon.id) + " icon" + std::to_string(icon.id) + " st\n";
  }
  return out;
}

}  // namespace gwtools
