/*
 * Turns DDS and PNG bytes held in memory into an Image of raw texel bytes, one buffer per face and
 * level, and reshapes such an image afterwards. The readers check the size limits before
 * allocating any pixels and assign the caller's Image only once everything has been read.
 * ConvertTo goes through an intermediate of 0xAARRGGBB values, decoding any supported format into
 * it and encoding only 32-bit colour out of it. MakeLevels cuts or extends the mip chain by
 * averaging stored bytes directly, so a block-compressed image has to go through ConvertTo before
 * its chain can grow.
 */
#include "Platform/D3D9/D3D9Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "Platform/D3D9/D3D9Device.h"

namespace d3d9img {

namespace {

// Assembles the value byte by byte, so p needs no alignment and the result is little-endian on any
// host. The casts come before the shifts because a top byte of 128 or more would not fit a signed
// int once shifted by 24.
std::uint32_t Load32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The product is taken in 64 bits, so it cannot wrap before it is compared with kMaxPixels.
bool SizeOk(UINT w, UINT h) {
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide && static_cast<std::uint64_t>(w) * h <= kMaxPixels;
}

// DDS pixel-format flags and caps.
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40,
                        kPfLuminance = 0x20000, kPfBump = 0x80000;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;

// A row matches only when one of its flags is set and the bit count and all four masks are equal.
// Masks apply to the pixel read as a little-endian number, so a red mask of 0xFF means that red is
// the first byte in memory.
struct MaskFormat {
  std::uint32_t flags;  // kPfRgb, kPfLuminance, kPfAlpha or kPfBump
  std::uint32_t bits;
  std::uint32_t r, g, b, a;
  D3DFORMAT format;
};
constexpr MaskFormat kMaskFormats[] = {
    {kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {kPfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {kPfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {kPfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {kPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {kPfRgb, 16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {kPfRgb, 16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
    {kPfLuminance, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {kPfLuminance, 16, 0xFF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {kPfAlpha, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
    {kPfBump, 16, 0xFF, 0xFF00, 0, 0, D3DFMT_V8U8},
};

// `pf` points at the 32-byte pixel-format block of the header. A four-character code takes
// precedence over the masks, and D3DFORMAT uses the same numbers for the DXT codes and the float
// formats, so an accepted code is returned by a plain cast.
D3DFORMAT FormatOfPixelFormat(const unsigned char* pf) {
  const std::uint32_t flags = Load32(pf + 4);
  if (flags & kPfFourCC) {
    const std::uint32_t code = Load32(pf + 8);
    switch (code) {
      case D3DFMT_DXT1:
      case D3DFMT_DXT2:
      case D3DFMT_DXT3:
      case D3DFMT_DXT4:
      case D3DFMT_DXT5:
      case D3DFMT_A16B16G16R16F:
      case D3DFMT_R32F:
      case D3DFMT_A32B32G32R32F:
      case D3DFMT_R16F:
      case D3DFMT_G16R16F:
      case D3DFMT_G32R32F:
        return static_cast<D3DFORMAT>(code);
      default:
        return D3DFMT_UNKNOWN;
    }
  }
  const std::uint32_t bits = Load32(pf + 12), r = Load32(pf + 16), g = Load32(pf + 20), b = Load32(pf + 24);
  // The alpha mask counts only when a flag announces alpha. A 32-bit file with a leftover
  // 0xFF000000 mask but no flag therefore becomes X8R8G8B8, not A8R8G8B8.
  const std::uint32_t a = (flags & (kPfAlphaPixels | kPfAlpha)) ? Load32(pf + 28) : 0;
  for (const MaskFormat& m : kMaskFormats) {
    if ((flags & m.flags) && bits == m.bits && r == m.r && g == m.g && b == m.b && a == m.a) return m.format;
  }
  return D3DFMT_UNKNOWN;
}

// Decodes one 4x4 DXT colour block into 16 ARGB values; alpha from the block kind.
void DecodeColourBlock(const unsigned char* p, bool dxt1, std::uint32_t out[16]) {
  const std::uint32_t c0 = p[0] | p[1] << 8, c1 = p[2] | p[3] << 8;
  auto expand = [](std::uint32_t c, std::uint32_t* rgb) {
    rgb[0] = (c >> 11 & 31) * 255 / 31;
    rgb[1] = (c >> 5 & 63) * 255 / 63;
    rgb[2] = (c & 31) * 255 / 31;
  };
  std::uint32_t pal[4][4];
  expand(c0, pal[0]);
  expand(c1, pal[1]);
  pal[0][3] = pal[1][3] = pal[2][3] = pal[3][3] = 255;
  for (int i = 0; i < 3; ++i) {
    // Only DXT1 gives the order of the two end colours a meaning: c0 > c1 selects two blends at
    // thirds, otherwise one midpoint plus a black entry. The other kinds always use thirds. With
    // channel ends 255 and 0 the thirds are 170 and 85, the midpoint 127.
    if (c0 > c1 || !dxt1) {
      pal[2][i] = (2 * pal[0][i] + pal[1][i]) / 3;
      pal[3][i] = (pal[0][i] + 2 * pal[1][i]) / 3;
    } else {
      pal[2][i] = (pal[0][i] + pal[1][i]) / 2;
      pal[3][i] = 0;
    }
  }
  // The fourth entry of DXT1's three-colour mode is transparent, and this is the one case where a
  // colour block yields an alpha other than 255.
  if (dxt1 && c0 <= c1) pal[3][3] = 0;
  const std::uint32_t bits = Load32(p + 4);
  for (int i = 0; i < 16; ++i) {
    // Each texel takes two bits, the first texel the lowest ones; texel 5 is selected by bits 10
    // and 11.
    const std::uint32_t* c = pal[bits >> (2 * i) & 3];
    out[i] = c[3] << 24 | c[0] << 16 | c[1] << 8 | c[2];
  }
}

// DXT1 blocks are colour alone. The other kinds hold eight alpha bytes followed by eight colour
// bytes, hence p + 8. The caller lets only DXT1 to DXT5 through, so the last branch means DXT4 or
// DXT5. Colours premultiplied by alpha (DXT2, DXT4) are passed on as stored.
void DecodeBlock(D3DFORMAT f, const unsigned char* p, std::uint32_t out[16]) {
  if (f == D3DFMT_DXT1) {
    DecodeColourBlock(p, true, out);
    return;
  }
  DecodeColourBlock(p + 8, false, out);
  std::uint32_t alpha[16];
  if (f == D3DFMT_DXT2 || f == D3DFMT_DXT3) {
    // Explicit alpha has four bits per texel, low half of the byte first. Multiplying by 17
    // spreads 0..15 exactly over 0..255: 8 gives 136 and 15 gives 255.
    for (int i = 0; i < 16; ++i) alpha[i] = (p[i / 2] >> (4 * (i & 1)) & 15) * 17;
  } else {
    const std::uint32_t a0 = p[0], a1 = p[1];
    std::uint32_t pal[8] = {a0, a1};
    for (int i = 2; i < 8; ++i) {
      // With a0 > a1 the six remaining entries are blends in sevenths; otherwise four are blends
      // in fifths and the last two are fixed at 0 and 255. For a0 = 70, a1 = 0 entry 2 is 6 * 70 /
      // 7 = 60; for a0 = 0, a1 = 50 it is 50 / 5 = 10.
      pal[i] = a0 > a1 ? ((8 - i) * a0 + (i - 1) * a1) / 7 : i < 6 ? ((6 - i) * a0 + (i - 1) * a1) / 5 : i == 6 ? 0 : 255;
    }
    std::uint64_t bits = 0;
    // The sixteen 3-bit indices fill 48 bits and cross byte borders (texel 5 uses bits 15 to 17),
    // so the six bytes are joined into one number first.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) alpha[i] = pal[bits >> (3 * i) & 7];
  }
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0xFFFFFF) | alpha[i] << 24;
}

// Scales a channel of `bits` bits to 0..255, rounding down: 5-bit 31 gives 255 and 16 gives 131.
// Zero bits means an absent channel and gives 255 instead of a division by zero.
std::uint32_t Expand(std::uint32_t v, int bits) { return bits == 0 ? 255 : v * 255 / ((1u << bits) - 1); }

// One pixel of a plain format as ARGB; false for a format that cannot be decoded.
bool DecodePixel(D3DFORMAT f, const unsigned char* p, std::uint32_t* out) {
  // Only the 16-bit formats read a second byte: a one-byte pixel may end the level.
  const auto word = [p] { return static_cast<std::uint32_t>(p[0] | p[1] << 8); };
  std::uint32_t a = 255, r = 0, g = 0, b = 0;
  switch (f) {
    case D3DFMT_A8R8G8B8: *out = Load32(p); return true;
    // The unused byte may hold anything, so it is overwritten to make the pixel opaque.
    case D3DFMT_X8R8G8B8: *out = Load32(p) | 0xFF000000u; return true;
    // Formats with alpha set only `a` here and fall through to their X twin for the colours; the X
    // twin entered directly keeps a = 255.
    case D3DFMT_A8B8G8R8: a = p[3]; [[fallthrough]];
    case D3DFMT_X8B8G8R8: r = p[0]; g = p[1]; b = p[2]; break;
    case D3DFMT_R8G8B8: b = p[0]; g = p[1]; r = p[2]; break;
    case D3DFMT_R5G6B5: r = Expand(word() >> 11, 5); g = Expand(word() >> 5 & 63, 6); b = Expand(word() & 31, 5); break;
    case D3DFMT_A1R5G5B5: a = (word() >> 15) * 255; [[fallthrough]];
    case D3DFMT_X1R5G5B5: r = Expand(word() >> 10 & 31, 5); g = Expand(word() >> 5 & 31, 5); b = Expand(word() & 31, 5); break;
    case D3DFMT_A4R4G4B4: a = Expand(word() >> 12, 4); [[fallthrough]];
    case D3DFMT_X4R4G4B4: r = Expand(word() >> 8 & 15, 4); g = Expand(word() >> 4 & 15, 4); b = Expand(word() & 15, 4); break;
    case D3DFMT_L8: r = g = b = p[0]; break;
    case D3DFMT_A8L8: r = g = b = p[0]; a = p[1]; break;
    case D3DFMT_A8: a = p[0]; break;
    default: return false;
  }
  *out = a << 24 | r << 16 | g << 8 | b;
  return true;
}

bool DecodeLevel(D3DFORMAT f, const std::vector<unsigned char>& bytes, UINT w, UINT h,
                 std::vector<std::uint32_t>* out) {
  out->assign(static_cast<size_t>(w) * h, 0);
  const d3d9mem::FormatLayout layout = d3d9mem::LayoutOf(f);
  // This one size check covers the reads of both loops below, which do no bounds checks of their
  // own.
  if (bytes.size() < LevelBytes(f, w, h)) return false;
  if (layout.blockBytes) {
    if (f != D3DFMT_DXT1 && f != D3DFMT_DXT2 && f != D3DFMT_DXT3 && f != D3DFMT_DXT4 && f != D3DFMT_DXT5) return false;
    const UINT bw = std::max(1u, (w + 3) / 4), bh = std::max(1u, (h + 3) / 4);
    std::uint32_t block[16];
    for (UINT by = 0; by < bh; ++by) {
      for (UINT bx = 0; bx < bw; ++bx) {
        DecodeBlock(f, bytes.data() + (static_cast<size_t>(by) * bw + bx) * layout.blockBytes, block);
        for (UINT i = 0; i < 16; ++i) {
          const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
          // Blocks at the right and bottom edges can reach past the level. A 5x5 level is stored
          // as 2x2 blocks, and the texels with x or y above 4 are dropped.
          if (x < w && y < h) (*out)[static_cast<size_t>(y) * w + x] = block[i];
        }
      }
    }
    return true;
  }
  const UINT bpp = layout.bytesPerPixel;
  if (bpp == 0) return false;
  for (size_t i = 0; i < out->size(); ++i) {
    if (!DecodePixel(f, bytes.data() + i * bpp, &(*out)[i])) return false;
  }
  return true;
}

// `f` must be one of the four 32-bit formats, as four bytes are written per pixel whatever it is;
// ConvertTo checks that first.
void EncodeLevel(D3DFORMAT f, const std::vector<std::uint32_t>& argb, std::vector<unsigned char>* out) {
  out->resize(argb.size() * 4);
  for (size_t i = 0; i < argb.size(); ++i) {
    std::uint32_t v = argb[i];
    // Swaps red and blue and leaves alpha and green in place: 0xFF112233 becomes 0xFF332211.
    if (f == D3DFMT_A8B8G8R8 || f == D3DFMT_X8B8G8R8) v = (v & 0xFF00FF00u) | (v >> 16 & 0xFF) | (v & 0xFF) << 16;
    if (f == D3DFMT_X8R8G8B8 || f == D3DFMT_X8B8G8R8) v |= 0xFF000000u;
    std::memcpy(out->data() + i * 4, &v, 4);
  }
}

// Formats whose channels are whole unsigned bytes, filtered byte by byte.
bool ByteChannels(D3DFORMAT f) {
  return Is32BitColour(f) || f == D3DFMT_R8G8B8 || f == D3DFMT_L8 || f == D3DFMT_A8 || f == D3DFMT_A8L8;
}

}  // namespace

bool Is32BitColour(D3DFORMAT f) {
  return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8 || f == D3DFMT_A8B8G8R8 || f == D3DFMT_X8B8G8R8;
}

// Compressed levels are counted in whole blocks, at least one each way, so a 5x3 level takes 2x1
// blocks and a 1x1 level still takes a full one.
std::uint64_t LevelBytes(D3DFORMAT format, UINT width, UINT height) {
  const d3d9mem::FormatLayout layout = d3d9mem::LayoutOf(format);
  if (layout.blockBytes) {
    return static_cast<std::uint64_t>(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) *
           layout.blockBytes;
  }
  return static_cast<std::uint64_t>(width) * height * layout.bytesPerPixel;
}

// Counts the halvings of the longer side down to 1, plus the top level: 256x64 gives 9.
UINT FullChainLevels(UINT width, UINT height) {
  UINT n = 1;
  for (UINT side = std::max(width, height); side > 1; side /= 2) ++n;
  return n;
}

// Malformed or truncated data gives D3DXERR_INVALIDDATA, while a well-formed file of a kind not
// handled (volume, incomplete cube, unlisted pixel format) gives D3DERR_NOTAVAILABLE. Pixel data
// starts at 128, after the four-byte magic and the 124-byte header.
HRESULT ReadDds(const void* data, std::size_t size, Image* out) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (!p || size < 128 || std::memcmp(p, "DDS ", 4) != 0 || Load32(p + 4) != 124 || Load32(p + 76) != 32) {
    return D3DXERR_INVALIDDATA;
  }
  const std::uint32_t flags = Load32(p + 8), height = Load32(p + 12), width = Load32(p + 16);
  const std::uint32_t caps2 = Load32(p + 112);
  if (!SizeOk(width, height)) return D3DXERR_INVALIDDATA;
  if (caps2 & kCaps2Volume) return D3DERR_NOTAVAILABLE;
  UINT faces = 1;
  if (caps2 & kCaps2Cube) {
    if ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height) return D3DERR_NOTAVAILABLE;
    faces = 6;
  }
  const D3DFORMAT format = FormatOfPixelFormat(p + 76);
  if (format == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;
  const std::uint32_t stored = (flags & kFlagMipCount) ? Load32(p + 28) : 1;
  // A stored count of 0 becomes 1, and one beyond the full chain is cut to it, which also keeps
  // the shifts by `level` below in range.
  const UINT levels = std::clamp<UINT>(stored, 1, FullChainLevels(width, height));
  Image image;
  image.format = format;
  image.width = width;
  image.height = height;
  image.faces = faces;
  image.levels = levels;
  std::uint64_t offset = 128;
  // The file holds a face's whole chain before the next face begins, so the levels are read in the
  // inner loop.
  for (UINT face = 0; face < faces; ++face) {
    for (UINT level = 0; level < levels; ++level) {
      const std::uint64_t bytes = LevelBytes(format, std::max(1u, width >> level), std::max(1u, height >> level));
      // `offset` never exceeds `size`, so the subtraction cannot wrap, whereas adding `bytes` to
      // `offset` would need an overflow check of its own.
      if (bytes == 0 || bytes > size - offset) return D3DXERR_INVALIDDATA;
      image.data.emplace_back(p + offset, p + offset + bytes);
      offset += bytes;
    }
  }
  *out = std::move(image);
  return S_OK;
}

HRESULT ReadPng(const void* data, std::size_t size, Image* out) {
  if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return D3DXERR_INVALIDDATA;
  png_image png;
  // libpng's simplified reader expects a zeroed structure with only the version set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data, size)) {
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  if (!SizeOk(png.width, png.height)) {
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  // Must be read before the next statement replaces the file's own format with the requested
  // output format.
  const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
  Image image;
  image.format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  image.width = png.width;
  image.height = png.height;
  image.faces = 1;
  image.levels = 1;
  image.data.emplace_back(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means tightly packed rows, which matches the PNG_IMAGE_SIZE buffer.
  if (!png_image_finish_read(&png, nullptr, image.data[0].data(), 0, nullptr)) {
    png_image_free(&png);
    return D3DXERR_INVALIDDATA;
  }
  png_image_free(&png);
  *out = std::move(image);
  return S_OK;
}

HRESULT ReadImage(const void* data, std::size_t size, Image* out) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (p && size >= 4 && std::memcmp(p, "DDS ", 4) == 0) return ReadDds(data, size, out);
  if (p && size >= 8 && png_sig_cmp(p, 0, 8) == 0) return ReadPng(data, size, out);
  return D3DXERR_INVALIDDATA;
}

// An image already in `format` succeeds untouched, even a compressed one; any other target must be
// a 32-bit colour format.
bool ConvertTo(Image* image, D3DFORMAT format) {
  if (image->format == format) return true;
  if (!Is32BitColour(format)) return false;
  std::vector<std::uint32_t> argb;
  for (UINT face = 0; face < image->faces; ++face) {
    for (UINT level = 0; level < image->levels; ++level) {
      const UINT w = std::max(1u, image->width >> level), h = std::max(1u, image->height >> level);
      if (!DecodeLevel(image->format, image->Level(face, level), w, h, &argb)) return false;
      EncodeLevel(format, argb, &image->Level(face, level));
    }
  }
  // Set only after the loops, because every DecodeLevel call reads the old format from the image.
  image->format = format;
  return true;
}

// `levels` of 0 asks for the full chain, and larger requests are cut to it. Dropping levels works
// for any format since buffers are only moved; adding them needs whole-byte channels.
bool MakeLevels(Image* image, UINT levels) {
  const UINT full = FullChainLevels(image->width, image->height);
  const UINT want = levels == 0 ? full : std::min(levels, full);
  if (want == image->levels) return true;
  const UINT have = image->levels;
  if (want > have && !ByteChannels(image->format)) return false;
  const UINT bpp = d3d9mem::LayoutOf(image->format).bytesPerPixel;
  std::vector<std::vector<unsigned char>> data;
  for (UINT face = 0; face < image->faces; ++face) {
    for (UINT level = 0; level < want; ++level) {
      if (level < have) {
        data.push_back(std::move(image->Level(face, level)));
        continue;
      }
      // The last buffer pushed is this face's next larger level, whether moved or just made. The
      // reference is dead after the push_back below, which may reallocate `data`.
      const std::vector<unsigned char>& above = data.back();
      const UINT sw = std::max(1u, image->width >> (level - 1)), sh = std::max(1u, image->height >> (level - 1));
      const UINT w = std::max(1u, sw / 2), h = std::max(1u, sh / 2);
      std::vector<unsigned char> next(static_cast<size_t>(w) * h * bpp);
      for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
          const UINT xs[2] = {std::min(2 * x, sw - 1), std::min(2 * x + 1, sw - 1)};
          const UINT ys[2] = {std::min(2 * y, sh - 1), std::min(2 * y + 1, sh - 1)};
          // A side already down to 1 contributes one sample instead of two, so a 4x1 level
          // averages pairs, not squares of four.
          const UINT nx = sw > 1 ? 2 : 1, ny = sh > 1 ? 2 : 1;
          for (UINT c = 0; c < bpp; ++c) {
            UINT sum = 0;
            for (UINT j = 0; j < ny; ++j) {
              for (UINT i = 0; i < nx; ++i) sum += above[(static_cast<size_t>(ys[j]) * sw + xs[i]) * bpp + c];
            }
            // Adding half the sample count rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 +
            // 2) / 4 gives 11 where plain division gives 10.
            next[(static_cast<size_t>(y) * w + x) * bpp + c] = static_cast<unsigned char>((sum + nx * ny / 2) / (nx * ny));
          }
        }
      }
      data.push_back(std::move(next));
    }
  }
  image->data = std::move(data);
  image->levels = want;
  return true;
}

}  // namespace d3d9img
