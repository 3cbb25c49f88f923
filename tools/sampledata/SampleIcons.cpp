#include "tools/sampledata/SampleIcons.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iterator>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/dcxwrite/DcxWriter.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools {

namespace {

constexpr int kWidth = 128, kHeight = 224, kCell = 32;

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

// The gestures' pictograms: a small figure (a head and strokes for the body, arms and
// legs) in the pose of each gesture, icon 7000 + k in the order of the gesture names.
struct Stroke {
  float ax, ay, bx, by;
};
struct Pose {
  float headX, headY;
  Stroke strokes[6];
  int count;
};
constexpr Stroke kBody = {0.0f, -6.0f, 0.0f, 4.0f};
constexpr Stroke kLegL = {0.0f, 4.0f, -4.0f, 13.0f};
constexpr Stroke kLegR = {0.0f, 4.0f, 4.0f, 13.0f};
constexpr Stroke kArmDownL = {0.0f, -4.0f, -5.0f, 3.0f};
constexpr Stroke kArmDownR = {0.0f, -4.0f, 5.0f, 3.0f};
constexpr Pose kGesturePoses[kSampleGestureIconCount] = {
    // point forward: the right arm straight out
    {0.0f, -10.0f, {kBody, kLegL, kLegR, kArmDownL, {0.0f, -4.0f, 13.0f, -4.0f}}, 5},
    // bow: the body bent forward, the arms hanging
    {8.0f, -4.0f, {{0.0f, 4.0f, 5.0f, -2.0f}, kLegL, kLegR, {4.0f, -1.0f, 6.0f, 6.0f}}, 4},
    // wave: the right arm raised high
    {0.0f, -10.0f, {kBody, kLegL, kLegR, kArmDownL, {0.0f, -4.0f, 9.0f, -13.0f}}, 5},
    // beckon: the right forearm raised from an arm held out
    {0.0f, -10.0f, {kBody, kLegL, kLegR, kArmDownL, {0.0f, -4.0f, 9.0f, -3.0f}, {9.0f, -3.0f, 8.0f, -10.0f}}, 6},
    // joy: both arms up
    {0.0f, -10.0f, {kBody, kLegL, kLegR, {0.0f, -4.0f, -9.0f, -13.0f}, {0.0f, -4.0f, 9.0f, -13.0f}}, 5},
    // applause: both hands meeting in front
    {-3.0f, -10.0f, {{-3.0f, -6.0f, -3.0f, 4.0f}, {-3.0f, 4.0f, -7.0f, 13.0f}, {-3.0f, 4.0f, 1.0f, 13.0f},
                     {-3.0f, -4.0f, 8.0f, -7.0f}, {-3.0f, -4.0f, 8.0f, -1.0f}, {11.0f, -7.0f, 13.0f, -10.0f}}, 6},
    // warm welcome: both arms spread wide
    {0.0f, -10.0f, {kBody, kLegL, kLegR, {0.0f, -4.0f, -13.0f, -7.0f}, {0.0f, -4.0f, 13.0f, -7.0f}}, 5},
    // prostrate: lying flat, the arms reaching ahead
    {-10.0f, 8.0f, {{-6.0f, 10.0f, 8.0f, 10.0f}, {8.0f, 10.0f, 14.0f, 12.0f}, {-6.0f, 10.0f, -14.0f, 13.0f}}, 3},
    // look skyward: the head thrown back, a star above
    {3.0f, -11.0f, {kBody, kLegL, kLegR, kArmDownL, kArmDownR, {-9.0f, -14.0f, -9.0f, -10.0f}}, 6},
    // well! what is it?: the hands on the hips
    {0.0f, -10.0f, {kBody, kLegL, kLegR, {0.0f, -4.0f, -7.0f, -1.0f}, {-7.0f, -1.0f, -2.0f, 3.0f},
                    {0.0f, -4.0f, 7.0f, -1.0f}}, 6},
    // shake head: the head between two marks of its motion
    {0.0f, -9.0f, {kBody, kLegL, kLegR, kArmDownL, {-8.0f, -13.0f, -8.0f, -5.0f}, {8.0f, -13.0f, 8.0f, -5.0f}}, 6},
    // kneel: one knee on the ground
    {0.0f, -10.0f, {{0.0f, -6.0f, 0.0f, 5.0f}, {0.0f, 5.0f, 7.0f, 5.0f}, {7.0f, 5.0f, 7.0f, 13.0f},
                    {0.0f, 5.0f, -6.0f, 13.0f}, kArmDownR}, 5},
    // pray: kneeling, the hands joined before the face
    {0.0f, -10.0f, {{0.0f, -6.0f, 0.0f, 5.0f}, {0.0f, 5.0f, 7.0f, 5.0f}, {7.0f, 5.0f, 7.0f, 13.0f},
                    {0.0f, 5.0f, -6.0f, 13.0f}, {0.0f, -4.0f, 5.0f, -9.0f}}, 5},
    // hurrah: one fist thrust up, the legs apart
    {0.0f, -9.0f, {kBody, {0.0f, 4.0f, -8.0f, 13.0f}, {0.0f, 4.0f, 8.0f, 13.0f}, kArmDownL,
                   {0.0f, -4.0f, 4.0f, -15.0f}}, 5},
    // rest: sitting, the legs stretched out
    {-4.0f, -5.0f, {{-4.0f, -1.0f, -4.0f, 8.0f}, {-4.0f, 8.0f, 12.0f, 8.0f}, {-4.0f, 1.0f, 3.0f, 7.0f}}, 3},
};

bool GestureFigure(const Pose& pose, float x, float y) {
  const float hx = x - pose.headX, hy = y - pose.headY;
  if (hx * hx + hy * hy <= 12.5f) return true;
  for (int i = 0; i < pose.count; ++i) {
    const Stroke& s = pose.strokes[i];
    const float dx = s.bx - s.ax, dy = s.by - s.ay;
    const float length = dx * dx + dy * dy;
    float t = length > 0.0f ? ((x - s.ax) * dx + (y - s.ay) * dy) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float ex = x - (s.ax + t * dx), ey = y - (s.ay + t * dy);
    if (ex * ex + ey * ey <= 2.6f) return true;
  }
  return false;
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
  // The gestures: an orange figure in each gesture's pose, on the rows below.
  for (int k = 0; k < kSampleGestureIconCount; ++k) {
    const Pose& pose = kGesturePoses[k];
    Paint(pixels, SampleGestureIconLeft(k), SampleGestureIconTop(k), 0xFFF08040u,
          [&pose](float x, float y) { return GestureFigure(pose, x, y); });
  }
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
// (the gestures' icons 7000 to 7014 follow, each its own pictogram's cell)
constexpr AtlasIcon kAtlasIcons[] = {{2201, 32, 32},   {2301, 32, 0},    {kSampleRingIcon, 96, 0}, {kSampleSpellIcon, 64, 32},
                                     {kSamplePoisonIcon, 0, 64}, {kSampleBuffIcon, 32, 64}};

std::vector<AtlasIcon> AtlasIcons() {
  std::vector<AtlasIcon> icons(std::begin(kAtlasIcons), std::end(kAtlasIcons));
  for (int k = 0; k < kSampleGestureIconCount; ++k) {
    icons.push_back({kSampleGestureIcon + k, SampleGestureIconLeft(k), SampleGestureIconTop(k)});
  }
  return icons;
}

}  // namespace

std::string SampleIconAtlasShapes() {
  std::string out;
  for (const AtlasIcon& icon : AtlasIcons()) {
    out += "shape icon" + std::to_string(icon.id) + " Sprite i16:0 i16:0 i16:0 i16:0 i16:" + std::to_string(icon.left) +
           " i16:" + std::to_string(icon.top) + " i16:" + std::to_string(icon.left + kCell) +
           " i16:" + std::to_string(icon.top + kCell) + " u16:0 u8:0 u8:0 i32:0 col:00FFFFFF\n";
  }
  return out;
}

std::string SampleIconAtlasObjects() {
  std::string out;
  for (const AtlasIcon& icon : AtlasIcons()) {
    out += "object EquIcon_" + std::to_string(icon.id) + " icon" + std::to_string(icon.id) + " st\n";
  }
  return out;
}

}  // namespace gwtools
