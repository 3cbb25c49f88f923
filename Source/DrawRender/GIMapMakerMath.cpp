/*
 * Filters a captured cube of 32-bit texels into a lighting cube, and names, lays out and writes
 * such a cube as a TGA image. GIMapConvolve takes texel directions from CubeTexelDirection, sums
 * the source texels around each one and packs the result with EncodeGIMapTexel. Saving is a
 * separate path: GIMapTgaPath builds the name with GIMapDecodeStamp, and GIMapSaveCubeTga writes
 * the bytes GIMapCubeTga returns. Nothing is kept between calls, and the caller owns the face
 * arrays.
 */
#include "Source/DrawRender/GIMapMakerMath.h"

#include <cmath>
#include <cstdio>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"

namespace NS_ZARN {

// Maps u and v to -1..1 on the face's plane, with t turned over because v grows downward, then
// scales to unit length. On face 0 the corner (0, 0) gives s = -1 and t = 1, so (1, 1, 1) / 1.732.
// A face outside 0..5 returns the zero vector.
std::array<tl_float32, 3> CubeTexelDirection(tl_int32 face, tl_float32 u, tl_float32 v) {
  const tl_float32 s = 2.0f * u - 1.0f;
  const tl_float32 t = 1.0f - 2.0f * v;
  std::array<tl_float32, 3> d{0.0f, 0.0f, 0.0f};
  switch (face) {
    case 0: d = {1.0f, t, -s}; break;
    case 1: d = {-1.0f, t, s}; break;
    case 2: d = {s, 1.0f, -t}; break;
    case 3: d = {s, -1.0f, t}; break;
    case 4: d = {s, t, 1.0f}; break;
    case 5: d = {-s, t, -1.0f}; break;
    default: return d;
  }
  const tl_float32 len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len > 0.0f) {
    for (tl_float32& c : d) c /= len;
  }
  return d;
}

tl_uint32 GIMapLinearTwinFormat(tl_uint32 code) {
  // Parity picks the codes that have a twin, and a twin fails the test itself, so a second call
  // changes nothing: 45 gives 46, and 46 gives 46.
  if ((code <= 42 && code % 2 == 0) || (code >= 45 && code <= 107 && code % 2 == 1) ||
      (code >= 116 && code <= 132 && code % 2 == 0))
    return code + 1;
  return code;
}

bool GIMapFilterAcceptsFormat(tl_uint32 code) { return code >= 45 && code <= 48; }

// The colour (2, 1, 0.5) has l = 2 and s = 0.5, so alpha is 127 and the channels are 255, 127 and
// 63. A colour within 0..1 keeps its values and gets alpha 255.
tl_uint32 EncodeGIMapTexel(tl_float32 r, tl_float32 g, tl_float32 b) {
  tl_float32 m = r > g ? r : g;
  if (b > m) m = b;
  // Rounding up to the next 255th keeps the divisor from falling below the brightest channel; only
  // past the cap of 255 do channels clip.
  tl_float32 l = std::ceil((m > 1.0f ? m : 1.0f) * 255.0f) / 255.0f;
  if (l > 255.0f) l = 255.0f;
  const tl_float32 s = 1.0f / l;
  auto byte = [](tl_float32 x) -> tl_uint32 {
    const tl_float32 v = x * 255.0f;
    // Written as a negated test so that NaN also gives 0 instead of reaching the integer cast.
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : static_cast<tl_uint32>(v);
  };
  return byte(s) << 24 | byte(r * s) << 16 | byte(g * s) << 8 | byte(b * s);
}

namespace {

// Interleaves the low 16 bits, x on the even and y on the odd positions: x = 3, y = 1 gives 5 | 2
// = 7.
tl_uint32 MortonIndex(tl_uint32 x, tl_uint32 y) {
  tl_uint32 index = 0;
  for (tl_uint32 bit = 0; bit < 16; ++bit) {
    index |= ((x >> bit) & 1u) << (2 * bit);
    index |= ((y >> bit) & 1u) << (2 * bit + 1);
  }
  return index;
}

bool PowerOfTwo(tl_int32 n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

bool GIMapConvolve(const tl_uint32* const source[6], const GIMapAdditiveFace* additive, const GIMapFilterParams& params,
                   tl_uint32* const destination[6]) {
  const tl_int32 c = params.edge;
  if (c < 1 || !source || !destination) return false;
  for (int f = 0; f < 6; ++f)
    if (!source[f] || !destination[f]) return false;
  const size_t texels = static_cast<size_t>(c) * c;

  // Source colours and directions, once.
  std::vector<std::array<tl_float32, 3>> colour(6 * texels), dir(6 * texels);
  for (int g = 0; g < 6; ++g) {
    for (tl_int32 v = 0; v < c; ++v) {
      for (tl_int32 u = 0; u < c; ++u) {
        const size_t i = g * texels + static_cast<size_t>(v) * c + u;
        const tl_uint32 t = source[g][static_cast<size_t>(v) * c + u];
        colour[i] = {((t >> 16) & 0xFF) / 255.0f, ((t >> 8) & 0xFF) / 255.0f, (t & 0xFF) / 255.0f};
        dir[i] = CubeTexelDirection(g, static_cast<tl_float32>(u) / c, static_cast<tl_float32>(v) / c);
      }
    }
  }
  const tl_float32 e = params.exponent > 1.0f ? params.exponent : 1.0f;
  // The weighted mean colour is later multiplied by dotSum * k, so over a source of one colour the
  // exponent does not change the brightness. Edge 32 and scale 2 give 2 / (512 * 3.14159), about
  // 0.00124.
  const tl_float32 k = params.scale / (c * 0.5f * c * 3.141592025756836f);

  for (int f = 0; f < 6; ++f) {
    // Flipping the lowest bit gives the other face of the pair (0 and 1, 2 and 3, 4 and 5). It is
    // left out whole, even where texels near the corners have a positive dot product.
    const int opposite = f ^ 1;
    for (tl_int32 y = 0; y < c; ++y) {
      for (tl_int32 x = 0; x < c; ++x) {
        const auto n = CubeTexelDirection(f, static_cast<tl_float32>(x) / c, static_cast<tl_float32>(y) / c);
        tl_float32 sum[3] = {0.0f, 0.0f, 0.0f};
        tl_float32 weightSum = 0.0f, dotSum = 0.0f;
        for (int g = 0; g < 6; ++g) {
          if (g == opposite) continue;
          for (size_t i = g * texels; i < (g + 1) * texels; ++i) {
            const tl_float32 d = n[0] * dir[i][0] + n[1] * dir[i][1] + n[2] * dir[i][2];
            // Texels behind the direction add nothing; a negative base with a fractional exponent
            // would also make pow return NaN.
            if (d < 0.0f) continue;
            const tl_float32 w = std::pow(d, e);
            for (int ch = 0; ch < 3; ++ch) sum[ch] += w * colour[i][ch];
            weightSum += w;
            dotSum += d;
          }
        }
        tl_float32 rgb[3];
        const tl_float32 factor = weightSum > 0.0f ? dotSum / weightSum * k : 0.0f;
        for (int ch = 0; ch < 3; ++ch) {
          // Contrast pivots on 0.5: with contrast 2, 0.75 becomes 1.0 and 0.25 becomes 0. Values
          // above 1 stay, since the encoding can hold them.
          tl_float32 value = ((sum[ch] * factor) - 0.5f) * params.contrast + 0.5f;
          if (value < 0.0f) value = 0.0f;
          rgb[ch] = value * params.colourScale[ch];
        }
        if (additive) {
          const GIMapAdditiveFace& a = additive[f];
          if (a.texels && a.width > 0 && a.height > 0 &&
              (!a.morton || (a.width == a.height && PowerOfTwo(a.width)))) {
            const tl_uint32 sx = static_cast<tl_uint32>(x) * a.width / c;
            const tl_uint32 sy = static_cast<tl_uint32>(y) * a.height / c;
            const tl_uint32 t =
                a.texels[a.morton ? MortonIndex(sx, sy) : static_cast<size_t>(sy) * a.width + sx];
            rgb[0] += ((t >> 16) & 0xFF) / 255.0f;
            rgb[1] += ((t >> 8) & 0xFF) / 255.0f;
            rgb[2] += (t & 0xFF) / 255.0f;
          }
        }
        destination[f][static_cast<size_t>(y) * c + x] = EncodeGIMapTexel(rgb[0], rgb[1], rgb[2]);
      }
    }
  }
  return true;
}

// Map byte 2 and entity 37 give 20037, which GIMapTgaPath splits again into 02 and 0037.
tl_int32 GIMapCaptureId(tl_uint32 mapId, tl_int32 entityId) {
  const tl_uint32 second = (mapId >> 16) & 0xFF;
  const tl_int32 block = second < 3 ? static_cast<tl_int32>(second) : 0;
  if (entityId < 0 || entityId > 9999) return 999999;
  return block * 10000 + entityId;
}

bool GIMapAreaNameValid(const std::u16string& areaName) {
  if (areaName.size() != 3) return false;
  for (char16_t ch : areaName) {
    const bool ok = (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
    if (!ok) return false;
  }
  return true;
}

// The day straddles the words: its low three bits top the date word and its high two start the
// time word, so day 21 is 5 + 8 * 2. The unsigned casts keep a set top bit from smearing on the
// shift.
GIMapStamp GIMapDecodeStamp(tl_int32 dateWord, tl_int32 timeWord) {
  const tl_uint32 d = static_cast<tl_uint32>(dateWord), t = static_cast<tl_uint32>(timeWord);
  GIMapStamp s;
  s.year = static_cast<tl_int32>(d & 0xFFF);
  s.month = static_cast<tl_int32>((d >> 22) & 0xF);
  s.day = static_cast<tl_int32>(((d >> 29) & 0x7) + 8 * (t & 0x3));
  s.hour = static_cast<tl_int32>((t >> 2) & 0x1F);
  s.minute = static_cast<tl_int32>((t >> 7) & 0x3F);
  s.second = static_cast<tl_int32>((t >> 13) & 0x3F);
  return s;
}

std::string GIMapTgaPath(const std::u16string& areaName, tl_int32 number, tl_int32 slotValue, tl_int32 dateWord,
                         tl_int32 timeWord, const GIMapStamp& now) {
  if (!GIMapAreaNameValid(areaName)) return {};
  const std::string area(areaName.begin(), areaName.end());
  const GIMapStamp s = GIMapDecodeStamp(dateWord, timeWord);
  char buf[160];
  std::snprintf(buf, sizeof buf, "cap_EnvLightMap:/%s_%d_%d\\", area.c_str(),
                (s.year % 100) * 10000 + (s.month % 100) * 100 + s.day % 100,
                (s.hour % 100) * 10000 + (s.minute % 100) * 100 + s.second % 100);
  std::string path = buf;
  // In a single capture, slotValue's top part selects the name and its low 28 bits are printed. In
  // a run, 0 selects the second name and a positive value prints its index less one.
  if (number == -1) {
    std::snprintf(buf, sizeof buf, slotValue >= 0x10000000 ? "GIdbg_EnvSpc_%s_%03d_FrCam%02d%02d%02d"
                                                           : "GIdbg_EnvDif_%s_%03d_FrCam%02d%02d%02d",
                  area.c_str(), slotValue & 0x0FFFFFFF, now.hour, now.minute, now.second);
  } else if (slotValue > 0) {
    std::snprintf(buf, sizeof buf, "GI_EnvSpc_%s_%02d_%04d_%1d", area.c_str(), number / 10000, number % 10000,
                  slotValue - 1);
  } else {
    std::snprintf(buf, sizeof buf, "GI_EnvDif_%s_%02d_%04d", area.c_str(), number / 10000, number % 10000);
  }
  return path + buf + ".tga";
}

std::vector<tl_uint8> GIMapCubeTga(const tl_uint32* const faces[6], tl_int32 edge) {
  // The width field has 16 bits: 4 * 0x3FFF is 65532, the widest image that fits.
  if (edge < 1 || edge > 0x3FFF || !faces) return {};
  const tl_uint32 w = 4u * edge, h = 3u * edge;
  std::vector<tl_uint8> out(18 + static_cast<size_t>(w) * h * 4, 0);
  out[2] = 2;
  out[12] = static_cast<tl_uint8>(w & 0xFF);
  out[13] = static_cast<tl_uint8>(w >> 8);
  out[14] = static_cast<tl_uint8>(h & 0xFF);
  out[15] = static_cast<tl_uint8>(h >> 8);
  out[16] = 32;
  // Cells per image row band, bottom band first; -1 is an empty cell.
  static const int kCross[3][4] = {{-1, 3, -1, -1}, {1, 4, 0, 5}, {-1, 2, -1, -1}};
  tl_uint8* p = out.data() + 18;
  for (int band = 0; band < 3; ++band) {
    for (tl_int32 row = edge - 1; row >= 0; --row) {
      for (int cell = 0; cell < 4; ++cell) {
        const int face = kCross[band][cell];
        const tl_uint32* src = face >= 0 ? faces[face] : nullptr;
        for (tl_int32 x = 0; x < edge; ++x, p += 4) {
          // The loop still advances p by 4, so an empty cell keeps the zeros the vector was filled
          // with.
          if (!src) continue;
          const tl_uint32 t = src[static_cast<size_t>(row) * edge + x];
          p[0] = static_cast<tl_uint8>(t);
          p[1] = static_cast<tl_uint8>(t >> 8);
          p[2] = static_cast<tl_uint8>(t >> 16);
          p[3] = static_cast<tl_uint8>(t >> 24);
        }
      }
    }
  }
  return out;
}

bool GIMapSaveCubeTga(const std::string& path, const tl_uint32* const faces[6], tl_int32 edge) {
  if (path.empty()) return false;
  const std::vector<tl_uint8> bytes = GIMapCubeTga(faces, edge);
  if (bytes.empty()) return false;
  bool ok = false;
  // Declared outside the stream's scope so that the handle outlives the stream and can delete a
  // partly written file.
  TLIO::TLFileHandle file(path.c_str(), nullptr, 0, false);
  {
    TLIO::TLFileOutputStream stream(&file, false, false);
    if (stream.IsOpen()) {
      ok = true;
      // 256 texels at a time.
      for (size_t at = 0; ok && at < bytes.size(); at += 1024) {
        const tl_int32 n = static_cast<tl_int32>(bytes.size() - at < 1024 ? bytes.size() - at : 1024);
        ok = stream.Write(bytes.data() + at, n) == n;
      }
      stream.Close();
      ok = ok && stream.GetLastError() >= 0;
    }
  }
  if (!ok && file.IsAvailable()) file.Delete();
  return ok;
}

}  // namespace NS_ZARN
