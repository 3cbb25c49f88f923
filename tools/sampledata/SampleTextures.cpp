// The sample's texture packs and pictures: the system textures, the provisional title's
// pictures, the save icons, the menus' packs and now-loading pictures, the localized menu textures.
#include "tools/sampledata/SampleWriterParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "Platform/D3D9/D3D9Local.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace gwtools::sampledata {

void SoftSpotTexels(std::uint32_t argb, std::vector<std::uint32_t>& pixels, bool ring) {
  // Over the 16 x 16 texels: the distance from the middle, 0 there and 1 at the rim.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const float dx = (x - 7.5f) / 8.0f, dy = (y - 7.5f) / 8.0f;
      const float d = std::sqrt(dx * dx + dy * dy);
      float f = 0.0f;
      if (ring) {
        f = std::max(0.0f, 1.0f - std::fabs(d - 0.7f) / 0.22f);
      } else if (d < 1.0f) {
        f = std::min(1.0f, (1.0f - d * d) * (1.0f - d * d) * 1.6f);
      }
      auto scaled = [f](std::uint32_t c) { return static_cast<std::uint32_t>(c * f + 0.5f); };
      pixels[y * 16 + x] = scaled(argb >> 24) << 24 | scaled(argb >> 16 & 0xFF) << 16 | scaled(argb >> 8 & 0xFF) << 8 |
                           scaled(argb & 0xFF);
    }
  }
}

bool TexturePack(const std::vector<std::pair<std::string, std::uint32_t>>& textures, std::string& out,
                 std::string* error, const TexelMarks& marks) {
  std::vector<GWTools::TpfTexture> list;
  for (const auto& [name, argb] : textures) {
    GWTools::TpfTexture t;
    t.name = name;
    std::vector<std::uint32_t> pixels(16 * 16, argb);
    if (marks) marks(name, argb, pixels);
    if (!D3D9LocalEncodePng(pixels.data(), 16, 16, true, &t.image)) return Fail(error, "a texture did not encode");
    list.push_back(std::move(t));
  }
  std::vector<tl_uint8> bytes;
  if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), list, &bytes, error)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// A small PNG of one colour: 8 x 8 RGB pixels in one stored deflate block.
std::string SolidPng(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  auto crc32 = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : bytes) {
      c ^= ch;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const char* type, const std::string& data) {
    const std::string body = std::string(type, 4) + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
  };
  constexpr int kSide = 8;
  std::string raw;
  for (int y = 0; y < kSide; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSide; ++x) raw += std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
  }
  std::uint32_t a = 1, bsum = 0;
  for (unsigned char ch : raw) {
    a = (a + ch) % 65521u;
    bsum = (bsum + a) % 65521u;
  }
  const std::uint16_t len = static_cast<std::uint16_t>(raw.size());
  std::string z = {static_cast<char>(0x78), static_cast<char>(0x01), static_cast<char>(0x01),
                   static_cast<char>(len & 0xFF), static_cast<char>(len >> 8), static_cast<char>(~len & 0xFF),
                   static_cast<char>((~len >> 8) & 0xFF)};
  z += raw + be32((bsum << 16) | a);
  const std::string header = be32(kSide) + be32(kSide) + std::string{8, 2, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", z) + chunk("IEND", "");
}

bool BuildSampleSystemTextures(std::vector<SampleFile>& files, std::string* error) {
  const TexelMarks shapes = [](const std::string& name, std::uint32_t argb, std::vector<std::uint32_t>& pixels) {
    // The post chain's noise: a grey per texel from a small integer hash.
    if (name == "SYSTEX_NOISE") {
      for (std::uint32_t i = 0; i < pixels.size(); ++i) {
        std::uint32_t h = i * 2654435761u;
        h ^= h >> 13;
        const std::uint32_t g = (h * 0x45D9F3Bu >> 24) & 0xFF;
        pixels[i] = 0xFF000000u | g << 16 | g << 8 | g;
      }
    }
    // The lens flare's elements: soft spots, the last a ring.
    if (name.rfind("lensflare_", 0) == 0) SoftSpotTexels(argb, pixels, name == "lensflare_03");
  };
  std::string systex, systexDcx;
  // With them the lens flare's element textures, light tints of white.
  if (!TexturePack({{"SYSTEX_BLACK", 0xFF000000u},
                    {"SYSTEX_WHITE", 0xFFFFFFFFu},
                    {"SYSTEX_NOISE", 0u},
                    {"lensflare_00", 0xFFFFFFFFu},
                    {"lensflare_01", 0xFFE0E0FFu},
                    {"lensflare_02", 0xFFFFE0E0u},
                    {"lensflare_03", 0xFFE0FFE0u}},
                   systex, error, shapes) ||
      !InContainer(systex, systexDcx, error)) {
    return false;
  }
  files.push_back({1, u"/other/systex_tex.tpf.dcx", systexDcx});
  // The provisional title's pictures (the debug selection's last entry): the title, the
  // press-start line, the character choice and one picture a prototype character.
  std::vector<std::pair<std::string, std::uint32_t>> proto = {
      {"title_prototype", 0xFF203040u}, {"title_press_start", 0xFFE0E0E0u}, {"title_select_character", 0x80000000u}};
  for (int i = 1; i <= 6; ++i) proto.push_back({"title_select_character_0" + std::to_string(i), 0xFF806040u + i});
  std::string protoPack, protoDcx;
  if (!TexturePack(proto, protoPack, error) || !InContainer(protoPack, protoDcx, error)) return false;
  files.push_back({1, u"/other/proto_menu_tex.tpf.dcx", protoDcx});

  return true;
}

void AddSampleSaveIcons(std::vector<SampleFile>& files) {
  // The save icons the save/load manager stores as the save file's first entry.
  files.push_back({1, u"/other/ICON01.PNG", SolidPng(0x30, 0x40, 0x80)});
  files.push_back({1, u"/other/ICON02.PNG", SolidPng(0x80, 0x40, 0x30)});
  files.push_back({1, u"/other/ICON03.PNG", SolidPng(0x30, 0x80, 0x40)});
}

bool BuildSampleMenuTextures(std::vector<SampleFile>& files, std::string* error) {
  // The common menu step's six texture packs and two layouts (read in their containers).
  for (int i = 0; i < 6; ++i) {
    std::string pack, packDcx;
    if (!TexturePack({{"MENU_" + std::to_string(i), 0xFF808080u}}, pack, error) || !InContainer(pack, packDcx, error)) {
      return false;
    }
    files.push_back({1, u"/menu/menu_" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".tpf.dcx", packDcx});
  }
  return true;
}

// A now-loading picture of kLoadingPictureSize: a dusk sky from deep blue down to amber
// at the horizon, dark hills along it and a bonfire's glow on the nearest slope. `shift`
// moves the hills and the fire along, so that each screen id has its own view.
std::vector<std::uint32_t> LoadingPictureTexels(int shift) {
  const int w = kLoadingPictureSize[0], h = kLoadingPictureSize[1];
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h));
  auto mix = [](float a, float b, float f) { return a + (b - a) * f; };
  auto argb = [](float r, float g, float b) {
    auto c = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
  };
  const float fireX = static_cast<float>((w / 3 + shift * 37) % (w - 40) + 20), fireY = h * 0.78f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fx = static_cast<float>(x + shift * 23);
      const float horizon = h * 0.62f + 10.0f * std::sin(fx * 0.031f) + 6.0f * std::sin(fx * 0.087f + 1.3f);
      const float near = h * 0.80f + 8.0f * std::sin(fx * 0.019f + 2.1f);
      float r, g, b;
      if (y < horizon) {
        const float f = static_cast<float>(y) / horizon;
        r = mix(24.0f, 214.0f, f * f);
        g = mix(28.0f, 122.0f, f * f);
        b = mix(78.0f, 64.0f, f);
      } else if (y < near) {
        r = 46.0f, g = 36.0f, b = 52.0f;
      } else {
        r = 22.0f, g = 18.0f, b = 26.0f;
      }
      const float dx = (x - fireX) / 22.0f, dy = (y - fireY) / 16.0f;
      const float glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
      r = mix(r, 255.0f, glow), g = mix(g, 176.0f, glow * glow), b = mix(b, 60.0f, glow * glow);
      pixels[static_cast<std::size_t>(y * w + x)] = argb(r, g, b);
    }
  }
  return pixels;
}

bool BuildSampleLoadingPictures(std::vector<SampleFile>& files, std::string* error) {
  // The seventeen now-loading pictures the menu manager loads by screen id
  // ("menutexture:/00.tpf" to "16.tpf"), each a view of the dusk over the vale.
  for (int i = 0; i < 17; ++i) {
    const std::string number = std::string(1, static_cast<char>('0' + i / 10)) + static_cast<char>('0' + i % 10);
    GWTools::TpfTexture picture;
    picture.name = "NOWLOADING_" + number;
    const std::vector<std::uint32_t> texels = LoadingPictureTexels(i);
    if (!D3D9LocalEncodePng(texels.data(), kLoadingPictureSize[0], kLoadingPictureSize[1], true, &picture.image)) {
      return Fail(error, "a now-loading picture did not encode");
    }
    std::vector<tl_uint8> bytes;
    if (!GWTools::WriteTexturePack(GWTools::TpfOptions(), {picture}, &bytes, error)) return false;
    std::string packDcx;
    if (!InContainer(std::string(bytes.begin(), bytes.end()), packDcx, error)) return false;
    files.push_back({1, u"/menu/" + Wide(number) + u".tpf.dcx", packDcx});
  }
  return true;
}

bool BuildSampleLocalMenuTextures(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  // The localized menu textures.
  for (const char* folder : {"english", "french", "spanish", "german", "italian", "polish", "russian", "korean",
                             "tchinese"}) {
    std::string pack;
    if (!TexturePack({{"MENU_LOCAL", 0xFFC0C0C0u}}, pack, error) || !InContainer(pack, dcx, error)) return false;
    files.push_back({1, u"/menu/" + Wide(folder) + u"/menu_local.tpf.dcx", dcx});
  }
  // The common effects: a binder with one texture pack and one effect image, a
  return true;
}

}  // namespace gwtools::sampledata
