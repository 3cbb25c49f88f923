/*
 * Loads one menu layout animation from its chunked record into per-property key lists and turns a
 * time into offset, scale, tint and angle. Build counts, allocates and fills the lists, then notes
 * whether the tracks share key frames and, where they are simple enough, packs each pair of
 * neighbouring keys into one SIMD-ready segment. Evaluation finds the key held and the key
 * approached, asks the held key's strategy for the progress, and blends the two; the packed and
 * general paths must agree. Compose chains several animations, each working on the rectangle left
 * by the one before. Build must run before evaluation, and Release frees what it allocated.
 */
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"

#include <emmintrin.h>

#include <cmath>
#include <initializer_list>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace EzMenu::DynamicUI {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kFourPi = 12.566371f;
constexpr float kPi = 3.1415927f;
// An absolute bound, not a relative one: MenuSolveCubic treats a discriminant or R smaller than
// this as zero.
constexpr float kCubicTolerance = 1e-9f;

// These shared instances also serve as identities: Progress and BuildPacked compare a key's
// strategy pointer with their addresses to skip the virtual call. A key only borrows the pointer
// and must not free it.
const DMENoneInterpolationStrategy gNone;
const DMELinearInterpolationStrategy gLinear;
const DMEBilinearInterpolationStrategy gBilinear;

double LinearProgress(double frame0, double frame1, double time) {
  // Two keys on one frame would divide by zero, so the progress is taken as halfway. The result is
  // not clamped: frames 10 and 20 at time 5 give -0.5.
  if (frame0 == frame1) return 0.5;
  return (time - frame0) / (frame1 - frame0);
}

float Cbrt(float v) { return std::cbrt(v); }

float Lerp(float a, float b, float t) { return (1.0f - t) * a + t * b; }

// The four channels of a colour word as floats, lowest byte first.
__m128 ChannelFloats(tl_uint32 c) {
  // Interleaving with zero twice widens each byte to a 32-bit integer, which converts exactly to a
  // float.
  const __m128i zero = _mm_setzero_si128();
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero), zero));
}

// Per channel: cut(a x (1 - t)) + cut(b x t), at most 255, where cut truncates a
// single-precision product after holding it within 0..255 (a NaN gives 0). The four
// channels (as ChannelFloats gives them) go through SSE2 lanes together.
tl_uint32 BlendChannels(__m128 fa, __m128 fb, float t) {
  const __m128 low = _mm_setzero_ps();
  const __m128 high = _mm_set1_ps(255.0f);
  // The product must be the first operand of the max: when either operand is NaN the instruction
  // returns the second one, here 0. The operands swapped would let the NaN through.
  const __m128 pa = _mm_min_ps(_mm_max_ps(_mm_mul_ps(fa, _mm_set1_ps(1.0f - t)), low), high);
  const __m128 pb = _mm_min_ps(_mm_max_ps(_mm_mul_ps(fb, _mm_set1_ps(t)), low), high);
  // Each product is truncated before the sum, so blending 255 with 255 at t = 0.5 gives 127 + 127
  // = 254, not 255. Adding first and truncating once would change the colours.
  const __m128i sum = _mm_add_epi32(_mm_cvttps_epi32(pa), _mm_cvttps_epi32(pb));
  const __m128i words = _mm_min_epi16(_mm_packs_epi32(sum, sum), _mm_set1_epi16(255));
  return static_cast<tl_uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// EzMenuColourMultiply on the four channels at once: (a x b) / 128, at most 255.
tl_uint32 MultiplyChannels(tl_uint32 a, tl_uint32 b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a)), zero);
  const __m128i wb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(b)), zero);
  // The largest product, 255 x 255 = 65025, still fits 16 unsigned bits, but the shift has to be
  // the logical one, since an arithmetic shift would read products from 32768 up as negative. A
  // factor of 128 leaves a channel as it is, and 200 x 64 gives 100.
  const __m128i product = _mm_srli_epi16(_mm_mullo_epi16(wa, wb), 7);
  // 65025 >> 7 is 508, so the cap is needed before the words go back to bytes.
  const __m128i words = _mm_min_epi16(product, _mm_set1_epi16(255));
  return static_cast<tl_uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

// The channels a colour key drives: value kind 0 alpha, 1 red, green and blue, 2 and 3 all.
tl_uint32 DrivenMask(tl_int16 valueKind) {
  // Alpha is the top byte of the colour word, which matches how Build shifts a lone alpha value up
  // by 24.
  if (valueKind == 0) return 0xFF000000u;
  if (valueKind == 1) return 0x00FFFFFFu;
  return 0xFFFFFFFFu;
}

// Keeps an angle within -2 pi .. 2 pi by whole double turns; a huge angle is first
// brought near by a remainder, so that the steps end.
float WrapAngle(float angle) {
  // Infinity would never leave the loops below and NaN would pass straight through them, so both
  // become 0.
  if (!std::isfinite(angle)) return 0.0f;
  // At large magnitudes a float step of 4 pi can round away to nothing. Up to 1024 the loops need
  // about 81 steps at most. An angle of 7.0 takes one step and becomes about -5.57, which is the
  // same direction.
  if (std::fabs(angle) > 1024.0f) angle = std::fmod(angle, kFourPi);
  while (angle < -kTwoPi) angle += kFourPi;
  while (angle > kTwoPi) angle -= kFourPi;
  return angle;
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A scale other than 1 keeps its anchor column and row in place: the offset moves by half
// the grown size (anchor 1) or all of it (anchor 2).
inline void KeepScaleAnchor(const EzMenuRect& r, tl_int32 column, tl_int32 row, float sx, float sy, float& ox,
                            float& oy) {
  if (sx != 1.0f) {
    // A width of 100 at scale 1.5 grows by 50, so the offset moves by -25 for column 1 and by -50
    // for column 2. Column 0 needs no correction.
    if (column == 1) ox -= (r.right - r.left) * (sx - 1.0f) * 0.5f;
    if (column == 2) ox -= (r.right - r.left) * (sx - 1.0f);
  }
  if (sy != 1.0f) {
    if (row == 1) oy -= (r.bottom - r.top) * (sy - 1.0f) * 0.5f;
    if (row == 2) oy -= (r.bottom - r.top) * (sy - 1.0f);
  }
}

}  // namespace

double DMENoneInterpolationStrategy::Interpolate(double frame0, double frame1, double, const float*) const {
  // Progress 0 holds the first key's value for the whole interval; when the frames do not
  // increase, the second key's value applies at once.
  return frame0 < frame1 ? 0.0 : 1.0;
}

double DMELinearInterpolationStrategy::Interpolate(double frame0, double frame1, double time, const float*) const {
  return LinearProgress(frame0, frame1, time);
}

// Finds the real roots of x^3 + p x^2 + q x + r = 0 and returns how many were written; entries
// past that count stay unset. Substituting x = y - p / 3 removes the square term, and the sign of
// the discriminant D then selects the formula. For p = 0, q = -1, r = 0, D is -1/27 and the roots
// come out as 1, 0 and -1.
tl_int32 MenuSolveCubic(float p, float q, float r, float roots[3]) {
  const float Q = (q - p * p / 3.0f) / 3.0f;
  const float R = (p * p * p * 2.0f / 27.0f - p * q / 3.0f + r) / 2.0f;
  const float D = R * R + Q * Q * Q;
  tl_int32 n;
  if (std::fabs(D) < kCubicTolerance) {
    if (std::fabs(R) < kCubicTolerance) {
      roots[0] = 0.0f;
      n = 1;
    } else {
      // A zero discriminant means a repeated root, which is stored once, so two values are
      // returned.
      const float w = Cbrt(-R);
      roots[0] = 2.0f * w;
      roots[1] = -w;
      n = 2;
    }
  } else if (D < 0.0f) {
    // D below zero implies Q below zero, since R squared cannot be negative, so both square roots
    // here have positive arguments.
    const float m = std::sqrt(-Q);
    const float phi = std::acos(-R / std::sqrt(-(Q * Q * Q)));
    roots[0] = 2.0f * m * std::cos(phi / 3.0f);
    roots[1] = -2.0f * m * std::cos(phi / 3.0f + kPi / 3.0f);
    roots[2] = -2.0f * m * std::cos(phi / 3.0f - kPi / 3.0f);
    n = 3;
  } else {
    const float sd = std::sqrt(D);
    roots[0] = Cbrt(sd - R) - Cbrt(sd + R);
    n = 1;
  }
  // Undoes the substitution; the formulas above gave y, not x.
  for (tl_int32 i = 0; i < n; ++i) roots[i] -= p / 3.0f;
  return n;
}

// Treats the four parameters as the inner control points of a cubic Bezier curve from (0, 0) to
// (1, 1). Time gives the horizontal position u, the cubic is solved for the curve parameter s at
// that u, and the curve's height at s is the progress. The y values are not limited to 0..1, so
// the eased result may overshoot.
double DMEBilinearInterpolationStrategy::Interpolate(double frame0, double frame1, double time,
                                                     const float* parameters) const {
  const float u = static_cast<float>(LinearProgress(frame0, frame1, time));
  const float x1 = parameters[0], y1 = parameters[1], x2 = parameters[2], y2 = parameters[3];
  // k3, k2 and k1 are the curve's horizontal polynomial, k3 s^3 + k2 s^2 + k1 s, which has to
  // equal u.
  const float k3 = 3.0f * x1 - 3.0f * x2 + 1.0f;
  const float k2 = 3.0f * x2 - 6.0f * x1;
  const float k1 = 3.0f * x1;
  float s;
  // The solver expects a leading factor of 1, so the other terms are divided by k3, which must not
  // be zero.
  if (k3 == 0.0f) {
    s = u;
  } else {
    float roots[3];
    const tl_int32 n = MenuSolveCubic(k2 / k3, k1 / k3, -u / k3, roots);
    if (n == 1) {
      s = roots[0];
    } else {
      s = -1.0f;
      for (tl_int32 i = 0; i < n; ++i) {
        // The cubic can cross u outside the curve's own span. With points (0, 0) and (1, 1) and u
        // = 0.5 the roots are about 1.37, 0.5 and -0.37, and only 0.5 lies on the curve. If
        // several qualify, the largest wins.
        if (roots[i] >= 0.0f && roots[i] <= 1.0f && roots[i] > s) s = roots[i];
      }
    }
  }
  const float is = 1.0f - s;
  return 3.0f * is * is * s * y1 + 3.0f * is * s * s * y2 + s * s * s;
}

// Maps the interpolation byte of a key to a shared strategy. Values other than 1 and 2 hold the
// key's value until the next key.
const DMEInterpolationStrategy* MenuInterpolationStrategy(tl_uint8 interpolation) {
  if (interpolation == 1) return &gLinear;
  if (interpolation == 2) return &gBilinear;
  return &gNone;
}

void MenuAnchorPoint(const EzMenuRect& r, tl_int32 kind, float& x, float& y) {
  if (kind < 0 || kind > 8) {
    x = 1.0f;
    y = 1.0f;
    return;
  }
  // Kinds run row by row through a three by three grid: kind 5 is column 2, row 1, the middle of
  // the right edge.
  const tl_int32 column = kind % 3, row = kind / 3;
  x = column == 0 ? r.left : (column == 1 ? r.left + (r.right - r.left) * 0.5f : r.right);
  y = row == 0 ? r.top : (row == 1 ? r.top + (r.bottom - r.top) * 0.5f : r.bottom);
}

// ---------------------------------------------------------------------------------------

bool MenuLayoutAnimation::Build(const MenuLayoutData& data, const MenuLayoutView& record,
                                TLKR::TLAllocator* allocator) {
  // Must come before the new allocator is stored, because the old arrays have to go back to the
  // allocator they came from.
  Release();
  allocator_ = allocator;
  name_ = data.GetString(record.U32(0));
  length_ = record.I32(12);
  scaleAnchor_ = record.I32(16);
  positionAnchor_ = record.I32(20);
  // Split once here so that evaluation need not divide each time.
  scaleColumn_ = scaleAnchor_ % 3;
  scaleRow_ = scaleAnchor_ / 3;
  rotationAnchor_ = record.I32(24);
  if (record.I8(28) > 0) {
    pivotX_ = record.I16(32);
    pivotY_ = record.I16(34);
  }
  // The first four entries are indexed by the kind value itself, so their order must follow the
  // kind constants. Orbit is mapped separately, and an unknown kind gives null and is skipped.
  Keys* byKind[5] = {&position_, &scale_, &colour_, &angle_, &orbit_};
  auto slot = [&](tl_uint32 kind) -> Keys* {
    if (kind <= kAngle) return byKind[kind];
    return kind == kOrbit ? byKind[4] : nullptr;
  };
  const tl_uint32 tracks = record.U32(4);
  // Count, allocate, then fill in file order.
  tl_uint64 counts[5] = {};
  for (tl_uint32 t = 0; t < tracks; ++t) {
    const MenuLayoutView track = data.Resolve(MenuLayoutChunk::kAnio, record.U32(8) + t * MenuLayoutStride::kAnio);
    Keys* keys = slot(track.U32(0));
    for (tl_uint32 i = 0; i < 5; ++i) {
      // Several tracks may drive the same property; their keys are added up and end in one array.
      // The totals are 64-bit, so large counts in the data cannot wrap below the limit tested
      // next.
      if (keys == byKind[i]) counts[i] += track.U32(4);
    }
  }
  for (tl_uint32 i = 0; i < 5; ++i) {
    if (counts[i] == 0) continue;
    if (counts[i] > MenuLayoutData::kMaxKeyReferences) {
      Release();
      return false;
    }
    void* memory = TLAllocate(static_cast<tl_size>(counts[i]) * sizeof(MenuLayoutAnimationKey), 8, allocator);
    if (!memory) {
      Release();
      return false;
    }
    byKind[i]->items = static_cast<MenuLayoutAnimationKey*>(memory);
    for (tl_uint32 k = 0; k < counts[i]; ++k) new (&byKind[i]->items[k]) MenuLayoutAnimationKey();
  }
  for (tl_uint32 t = 0; t < tracks; ++t) {
    const MenuLayoutView track = data.Resolve(MenuLayoutChunk::kAnio, record.U32(8) + t * MenuLayoutStride::kAnio);
    const tl_uint32 kind = track.U32(0);
    Keys* keys = slot(kind);
    if (!keys) continue;
    for (tl_uint32 k = 0; k < track.U32(4); ++k) {
      const MenuLayoutView r = data.Resolve(MenuLayoutChunk::kAnik, track.U32(8) + k * MenuLayoutStride::kAnik);
      // The count doubles as the write position. It starts at 0 thanks to Release and ends at the
      // total counted above, provided both passes see the same tracks.
      MenuLayoutAnimationKey& key = keys->items[keys->count++];
      key.frame = r.I32(4);
      key.relative = r.U8(8) != 0;
      tl_uint8 interpolation = r.U8(9);
      if (interpolation == 2) {
        // The ease needs its four floats; a key without them runs straight.
        const tl_uint32 ref = r.U32(12);
        if (!data.HasChunk(MenuLayoutChunk::kIntp) ||
            static_cast<tl_uint64>(ref) + 16 > data.GetChunkSize(MenuLayoutChunk::kIntp)) {
          interpolation = 1;
        } else {
          const MenuLayoutView ease = data.Resolve(MenuLayoutChunk::kIntp, ref);
          for (tl_uint32 i = 0; i < 4; ++i) key.parameters[i] = ease.F32(4 * i);
        }
      }
      key.strategy = MenuInterpolationStrategy(interpolation);
      const MenuLayoutView v = data.Resolve(MenuLayoutChunk::kAnip, r.U32(16));
      switch (kind) {
        case kPosition:
        case kScale:
          key.x = v.I16(0);
          key.y = v.I16(2);
          break;
        case kOrbit:
          key.angle = Finite(v.F32(0));
          break;
        case kColour:
          key.valueKind = v.I16(0);
          if (key.valueKind == 0) {
            // Only the alpha byte is stored; the zero colour bytes are masked out by DrivenMask
            // when the key is applied.
            key.colours[0] = static_cast<tl_uint32>(v.U8(4)) << 24;
          } else if (key.valueKind == 3) {
            for (tl_uint32 i = 0; i < 4; ++i) key.colours[i] = v.Colour(4 + 4 * i);
          } else {
            key.colours[0] = v.Colour(4);
          }
          break;
        case kAngle:
          key.valueKind = v.I16(0);
          // Kind 1 stores whole turns as an integer, so 2 becomes 4 pi. Other kinds hold the angle
          // as a float, with infinity and NaN replaced by 0.
          key.angle = key.valueKind == 1 ? static_cast<float>(v.I32(4)) * kTwoPi : Finite(v.F32(4));
          break;
        default:
          break;
      }
    }
    // Prepares the float channels that EvaluateColour and BuildPacked read. Only the first colour
    // is converted; the other corners are converted when they are asked for.
    if (kind == kColour) {
      for (tl_uint32 k = 0; k < colour_.count; ++k) {
        for (tl_uint32 i = 0; i < 4; ++i) {
          colour_.items[k].channels[i] = static_cast<float>((colour_.items[k].colours[0] >> (8 * i)) & 0xFFu);
        }
      }
    }
    // A spin runs over 0..length_, so a zero length would leave it stuck at the fixed result for
    // equal frames. One frame gives it a real span.
    if (kind == kAngle && angle_.count > 0 && angle_.items[0].valueKind == 1 && length_ == 0) length_ = 1;
  }
  // Tracks keyed at the same frames find the same pair of keys at any time.
  sharedFrames_ = true;
  const Keys* first = nullptr;
  for (const Keys* keys : {&position_, &orbit_, &scale_, &colour_, &angle_}) {
    if (keys->count == 0) continue;
    if (!first) {
      first = keys;
      continue;
    }
    // Equal counts are checked first, so the frame comparison below cannot read past the shorter
    // list. Empty tracks were skipped and do not prevent sharing.
    if (keys->count != first->count) {
      sharedFrames_ = false;
      break;
    }
    for (tl_uint32 k = 0; k < keys->count && sharedFrames_; ++k) {
      if (keys->items[k].frame != first->items[k].frame) sharedFrames_ = false;
    }
    if (!sharedFrames_) break;
  }
  // Points at one of this object's own lists, so it holds only while the object stays in place. It
  // remains null when no track has keys.
  if (sharedFrames_) sharedKeys_ = first;
  BuildPacked();
  return true;
}

// Precomputes one segment per key for the common simple case: shared frames, no orbit or angle
// keys, only held or linear keys, and no corner colours. A false return is not a load failure;
// packed_ stays null and EvaluateAt takes the general path.
bool MenuLayoutAnimation::BuildPacked() {
  if (!sharedKeys_ || orbit_.count > 0 || angle_.count > 0) return false;
  for (const Keys* keys : {&position_, &scale_, &colour_}) {
    for (tl_uint32 k = 0; k < keys->count; ++k) {
      const MenuLayoutAnimationKey& key = keys->items[k];
      if (key.strategy != &gNone && key.strategy != &gLinear) return false;
      if (keys == &colour_ && key.valueKind == 3) return false;
    }
  }
  const tl_uint32 count = sharedKeys_->count;
  // EvaluatePacked reads the segments with aligned SSE loads, hence the 16-byte alignment.
  void* memory = TLAllocate(static_cast<tl_size>(count) * sizeof(PackedSegment), 16, allocator_);
  if (!memory) return false;  // the general path serves
  packed_ = static_cast<PackedSegment*>(memory);
  for (tl_uint32 k = 0; k < count; ++k) {
    PackedSegment& s = *new (&packed_[k]) PackedSegment();
    // The last key has no successor and is paired with itself; the single flag then tells
    // evaluation to skip the blend.
    const tl_uint32 n = k + 1 < count ? k + 1 : k;
    s.single = n == k ? 1 : 0;
    s.frame0 = sharedKeys_->items[k].frame;
    s.frame1 = sharedKeys_->items[n].frame;
    const Keys* tracks[3] = {&position_, &scale_, &colour_};
    for (tl_uint32 i = 0; i < 3; ++i) {
      // The hold flag comes from the key being left, while the relative flags and colour kind
      // below come from the key being approached. EvaluateAt divides them the same way.
      s.hold[i] = tracks[i]->count > 0 && tracks[i]->items[k].strategy == &gNone ? 1 : 0;
    }
    for (tl_uint32 i = 0; i < 2; ++i) {
      const Keys& keys = i == 0 ? position_ : scale_;
      // The lanes of an absent track are never used, since evaluation tests the track's count
      // before reading them.
      if (keys.count == 0) continue;
      s.from[2 * i] = keys.items[k].x;
      s.from[2 * i + 1] = keys.items[k].y;
      s.to[2 * i] = keys.items[n].x;
      s.to[2 * i + 1] = keys.items[n].y;
    }
    if (position_.count > 0) s.positionRelative = position_.items[n].relative ? 1 : 0;
    if (colour_.count > 0) {
      for (tl_uint32 i = 0; i < 4; ++i) {
        s.coloursFrom[i] = colour_.items[k].channels[i];
        s.coloursTo[i] = colour_.items[n].channels[i];
      }
      s.colourFrom = colour_.items[k].colours[0];
      s.colourRelative = colour_.items[n].relative ? 1 : 0;
      s.colourKind = colour_.items[n].valueKind;
    }
  }
  return true;
}

// Frees the arrays and resets counts and pointers, so it can run on an already released object and
// Build can start again. No destructors run, so the key and segment types must own nothing.
void MenuLayoutAnimation::Release() {
  sharedFrames_ = false;
  sharedKeys_ = nullptr;
  if (packed_) TLDeallocateToHeap(packed_, allocator_);
  packed_ = nullptr;
  for (Keys* keys : {&scale_, &position_, &orbit_, &colour_, &angle_}) {
    if (keys->items) TLDeallocateToHeap(keys->items, allocator_);
    keys->items = nullptr;
    keys->count = 0;
  }
}

const MenuLayoutAnimation::Keys* MenuLayoutAnimation::KeysOf(tl_uint32 kind) const {
  switch (kind) {
    case kPosition:
      return &position_;
    case kScale:
      return &scale_;
    case kColour:
      return &colour_;
    case kAngle:
      return &angle_;
    case kOrbit:
      return &orbit_;
    default:
      return nullptr;
  }
}

tl_uint32 MenuLayoutAnimation::GetKeyCount(tl_uint32 kind) const {
  const Keys* keys = KeysOf(kind);
  return keys ? keys->count : 0;
}

// Gives the last key at or before the time and the one after it. With frames 0, 10 and 20, time 10
// gives keys 1 and 2, and time 25 gives key 2 twice, which callers take as nothing to blend. A
// time before the first key still gives keys 0 and 1. The list must not be empty, or the count
// minus one would wrap.
[[gnu::always_inline]] inline void MenuLayoutAnimation::FindKeyAt(const Keys& keys, double time, tl_uint32& found, tl_uint32& approached) {
  tl_uint32 i = 0;
  while (i < keys.count && !(static_cast<double>(keys.items[i].frame) > time)) ++i;
  if (i == keys.count) {
    found = keys.count - 1;
  } else if (i == 0) {
    found = 0;
  } else {
    found = i - 1;
  }
  approached = found + 1 < keys.count ? found + 1 : found;
}

[[gnu::always_inline]] inline void MenuLayoutAnimation::LocateKeys(const Keys& keys, double time, tl_uint32& found,
                                                                   tl_uint32& approached, const KeyContext& context) {
  // Indices found once by Locate fit every non-empty track when the frames are shared.
  if (context.shared) {
    found = context.found;
    approached = context.approached;
    return;
  }
  FindKeyAt(keys, time, found, approached);
}

// Gives the blend factor between keys k and n, following the strategy of k, the key being left.
// The shortcuts must return what the strategies' own Interpolate would.
[[gnu::always_inline]] inline double MenuLayoutAnimation::Progress(const Keys& keys, tl_uint32 k, tl_uint32 n, double time,
                                                                   const KeyContext& context) {
  const MenuLayoutAnimationKey& a = keys.items[k];
  const tl_int32 f1 = keys.items[n].frame;
  // Straight keys are most keys: their progress without the call, worked out once per
  // evaluation when the tracks share their key frames.
  if (a.strategy == &gLinear) return context.shared ? context.linear : LinearProgress(a.frame, f1, time);
  // A held key without the call.
  if (a.strategy == &gNone) return a.frame < f1 ? 0.0 : 1.0;
  return a.strategy->Interpolate(a.frame, f1, time, a.parameters);
}

// Does the key search once for all tracks when they share frames. On the last key the linear value
// is computed from two equal frames, but callers return before using it.
[[gnu::always_inline]] inline void MenuLayoutAnimation::Locate(double time, KeyContext& context) const {
  context.shared = sharedKeys_ != nullptr;
  if (!context.shared) return;
  FindKeyAt(*sharedKeys_, time, context.found, context.approached);
  context.linear = LinearProgress(sharedKeys_->items[context.found].frame, sharedKeys_->items[context.approached].frame,
                                  time);
}

// Blends the two values of a position or scale track. The approached index is handed back because
// the caller decides from that key whether the value is relative.
[[gnu::always_inline]] inline void MenuLayoutAnimation::Pair(const Keys& keys, double time, float& x, float& y, tl_uint32& approached,
                                                             const KeyContext& context) {
  tl_uint32 k;
  LocateKeys(keys, time, k, approached, context);
  const MenuLayoutAnimationKey& a = keys.items[k];
  if (k == approached) {
    x = a.x;
    y = a.y;
    return;
  }
  const MenuLayoutAnimationKey& b = keys.items[approached];
  const float t = static_cast<float>(Progress(keys, k, approached, time, context));
  x = Lerp(a.x, b.x, t);
  y = Lerp(a.y, b.y, t);
}

[[gnu::always_inline]] inline float MenuLayoutAnimation::Angle(const Keys& keys, double time, tl_uint32& approached,
                                                              const KeyContext& context) {
  tl_uint32 k;
  LocateKeys(keys, time, k, approached, context);
  const MenuLayoutAnimationKey& a = keys.items[k];
  if (k == approached) return a.angle;
  const float t = static_cast<float>(Progress(keys, k, approached, time, context));
  return Lerp(a.angle, keys.items[approached].angle, t);
}

[[gnu::always_inline]] inline tl_uint32 MenuLayoutAnimation::EvaluateColour(double time, tl_int32 corner, tl_uint32 k,
                                                                           tl_uint32 approached, const KeyContext& context) const {
  // The mask keeps the corner within 0..3. A key with a single colour gives that colour for each
  // corner, so it can blend with a four-corner key.
  const tl_uint32 c = static_cast<tl_uint32>(corner) & 3u;
  const MenuLayoutAnimationKey& a = colour_.items[k];
  const bool cornerA = a.valueKind == 3 && c != 0;
  // With nothing to blend, the stored word is returned as it is, without a trip through floats.
  if (k == approached) return cornerA ? a.colours[c] : a.colours[0];
  const MenuLayoutAnimationKey& b = colour_.items[approached];
  const bool cornerB = b.valueKind == 3 && c != 0;
  // The first colour's channels were converted at the load.
  const __m128 fa = cornerA ? ChannelFloats(a.colours[c]) : _mm_loadu_ps(a.channels);
  const __m128 fb = cornerB ? ChannelFloats(b.colours[c]) : _mm_loadu_ps(b.channels);
  const float t = static_cast<float>(Progress(colour_, k, approached, time, context));
  return BlendChannels(fa, fb, t);
}

// Spreads the turns of a lone angle key over the animation's length instead of between two keys. A
// linear key of 2 turns with length 100 gives pi at time 25. With any other number of keys the
// result is 0.
float MenuLayoutAnimation::SpinAngle(double time) const {
  if (angle_.count != 1) return 0.0f;
  const MenuLayoutAnimationKey& key = angle_.items[0];
  return key.angle * static_cast<float>(key.strategy->Interpolate(0.0, length_, time, key.parameters));
}

// Computes this animation's own offset and scale and updates the tint and angle passed in. ax and
// ay are the scale gathered so far and stretch the position and orbit movement, but not the scale
// results.
[[gnu::always_inline]] inline void MenuLayoutAnimation::EvaluateAt(double time, const EzMenuRect& r, float ax, float ay,
                                                                   tl_uint32& tint, float& angle, float& offsetX,
                                                                   float& offsetY, float& scaleX, float& scaleY,
                                                                   tl_int32& rotationAnchor) const {
  // Packing requires that there are no angle keys, so angle and rotationAnchor rightly stay
  // untouched on this path.
  if (packed_) {
    EvaluatePacked(time, r, ax, ay, tint, offsetX, offsetY, scaleX, scaleY);
    return;
  }
  // Worked out in locals and written once at the end (the outputs may share memory).
  KeyContext context;
  Locate(time, context);
  float ox = 0.0f;
  float oy = 0.0f;
  bool absolutePosition = false;
  tl_uint32 approached;
  if (position_.count > 0) {
    float px, py;
    Pair(position_, time, px, py, approached, context);
    px *= ax;
    py *= ay;
    if (!position_.items[approached].relative) {
      float anchorX, anchorY;
      MenuAnchorPoint(r, positionAnchor_, anchorX, anchorY);
      // An absolute key says where the anchor point should be, so the offset is the distance to
      // it. For a rectangle from 10 to 50 anchored at its centre, a position of 100 gives 70.
      ox = px - anchorX;
      oy = py - anchorY;
      absolutePosition = true;
    } else {
      ox = px;
      oy = py;
    }
  }
  // An absolute position already fixes the anchor point, so the orbit is ignored; a relative one
  // adds up with it.
  if (orbit_.count > 0 && !absolutePosition) {
    const float theta = Angle(orbit_, time, approached, context);
    float anchorX, anchorY;
    MenuAnchorPoint(r, positionAnchor_, anchorX, anchorY);
    const float dx = anchorX - pivotX_, dy = anchorY - pivotY_;
    float vx = dx, vy = dy;
    if (!orbit_.items[approached].relative) {
      // An absolute orbit angle is measured from the positive x axis, so the arm is laid flat at
      // its full length first. With dx = 3 and dy = 4 the arm is 5, and angle 0 gives an offset of
      // (2, -4). A relative orbit turns the existing arm, so angle 0 moves nothing.
      vx = std::sqrt(dx * dx + dy * dy);
      vy = 0.0f;
    }
    const float c = std::cos(theta), s = std::sin(theta);
    ox += ax * (vx * c + vy * s - dx);
    oy += ay * (-vx * s + vy * c - dy);
  }
  float sx = 1.0f;
  float sy = 1.0f;
  if (scale_.count > 0) {
    float kx, ky;
    Pair(scale_, time, kx, ky, approached, context);
    // Scale keys are percentages: 150 becomes 1.5.
    sx = kx / 100.0f;
    sy = ky / 100.0f;
    KeepScaleAnchor(r, scaleColumn_, scaleRow_, sx, sy, ox, oy);
  }
  offsetX = ox;
  offsetY = oy;
  scaleX = sx;
  scaleY = sy;
  if (colour_.count > 0) {
    tl_uint32 k;
    LocateKeys(colour_, time, k, approached, context);
    const MenuLayoutAnimationKey& n = colour_.items[approached];
    // Only a relative key of one colour tints by its value; an absolute one leaves the
    // tint neutral and four corner colours leave it as it is.
    if (n.valueKind != 3) {
      if (n.relative) {
        tl_uint32 col = EvaluateColour(time, 0, k, approached, context);
        const tl_uint32 mask = DrivenMask(n.valueKind);
        // Channels the key does not drive are filled from the neutral colour before the
        // multiplication.
        col = (col & mask) | (kEzMenuNeutralColour & ~mask);
        tint = MultiplyChannels(tint, col);
      } else {
        tint = kEzMenuNeutralColour;
      }
    }
  }
  if (angle_.count > 0) {
    float a = Angle(angle_, time, approached, context);
    const MenuLayoutAnimationKey& n = angle_.items[approached];
    if (n.valueKind == 1) a = SpinAngle(time);
    // A relative angle adds to what earlier animations left, an absolute one replaces it. Wrapping
    // keeps the sum bounded across a chain.
    angle = WrapAngle(n.relative ? angle + a : a);
    rotationAnchor = rotationAnchor_;
  }
}

// The packed form of EvaluateAt: the same single-precision steps in the same order, so
// the results are the general path's to the bit.
[[gnu::always_inline]] inline void MenuLayoutAnimation::EvaluatePacked(double time, const EzMenuRect& r, float ax,
                                                                       float ay, tl_uint32& tint, float& offsetX,
                                                                       float& offsetY, float& scaleX,
                                                                       float& scaleY) const {
  tl_uint32 k, n;
  FindKeyAt(*sharedKeys_, time, k, n);
  const PackedSegment& s = packed_[k];
  // Lanes 0 and 1 hold the position, lanes 2 and 3 the scale, so one blend serves both tracks.
  __m128 values = _mm_load_ps(s.from);
  float tColour = 0.0f;
  if (!s.single) {
    const float linear = static_cast<float>(LinearProgress(s.frame0, s.frame1, time));
    // Repeats the rule of the holding strategy; the two must stay in step.
    const float held = s.frame0 < s.frame1 ? 0.0f : 1.0f;
    const float tPosition = s.hold[0] ? held : linear;
    const float tScale = s.hold[1] ? held : linear;
    tColour = s.hold[2] ? held : linear;
    const __m128 t = _mm_setr_ps(tPosition, tPosition, tScale, tScale);
    // (1 - t) a + t b in each lane, as Lerp does it.
    values = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), t), values), _mm_mul_ps(t, _mm_load_ps(s.to)));
  }
  alignas(16) float v[4];
  _mm_store_ps(v, values);
  float ox = 0.0f;
  float oy = 0.0f;
  if (position_.count > 0) {
    const float px = v[0] * ax;
    const float py = v[1] * ay;
    if (!s.positionRelative) {
      float anchorX, anchorY;
      MenuAnchorPoint(r, positionAnchor_, anchorX, anchorY);
      ox = px - anchorX;
      oy = py - anchorY;
    } else {
      ox = px;
      oy = py;
    }
  }
  float sx = 1.0f;
  float sy = 1.0f;
  if (scale_.count > 0) {
    sx = v[2] / 100.0f;
    sy = v[3] / 100.0f;
    KeepScaleAnchor(r, scaleColumn_, scaleRow_, sx, sy, ox, oy);
  }
  offsetX = ox;
  offsetY = oy;
  scaleX = sx;
  scaleY = sy;
  if (colour_.count > 0) {
    if (s.colourRelative) {
      // A last or only key uses its stored word, matching the early return in EvaluateColour.
      tl_uint32 col = s.single ? s.colourFrom
                               : BlendChannels(_mm_load_ps(s.coloursFrom), _mm_load_ps(s.coloursTo), tColour);
      const tl_uint32 mask = DrivenMask(s.colourKind);
      col = (col & mask) | (kEzMenuNeutralColour & ~mask);
      tint = MultiplyChannels(tint, col);
    } else {
      tint = kEzMenuNeutralColour;
    }
  }
}

void MenuLayoutAnimation::Evaluate(double time, const EzMenuRect& r, float ax, float ay, tl_uint32& tint,
                                   float& angle, float& offsetX, float& offsetY, float& scaleX, float& scaleY,
                                   tl_int32& rotationAnchor) const {
  EvaluateAt(time, r, ax, ay, tint, angle, offsetX, offsetY, scaleX, scaleY, rotationAnchor);
}

// Applies the animations in order on top of what out already holds, so the caller must initialise
// it; a count of 0 leaves it unchanged. Both arrays need count entries, and the animation pointers
// are dereferenced unchecked.
void MenuLayoutAnimation::Compose(const MenuLayoutAnimation* const* animations, const double* frames, tl_int32 count,
                                  const EzMenuRect& rect, Composed& out) {
  // Gathered in locals (kept in registers from slot to slot) and written out once.
  Composed acc = out;
  EzMenuRect r = rect;
  for (tl_int32 i = 0; i < count; ++i) {
    float ox, oy, sx, sy;
    // The scale passed in is that of the earlier animations only. After one at 200 percent, a
    // relative move of 10 in the next becomes 20.
    animations[i]->EvaluateAt(frames[i], r, acc.scaleX, acc.scaleY, acc.tint, acc.angle, ox, oy, sx, sy,
                              acc.rotationAnchor);
    acc.offsetX += ox;
    acc.offsetY += oy;
    acc.scaleX *= sx;
    acc.scaleY *= sy;
    // The next animation measures its anchors on the rectangle as already moved and scaled, so the
    // order of the animations matters.
    r = EzMenuRect{r.left * sx + ox, r.top * sy + oy, r.right * sx + ox, r.bottom * sy + oy};
  }
  out = acc;
}

// Multiplies the caller's values by the scale alone, without the anchor correction, and leaves
// them unchanged when there are no scale keys.
void MenuLayoutAnimation::EvaluateScale(double time, float& x, float& y) const {
  if (scale_.count == 0) return;
  float sx, sy;
  tl_uint32 approached;
  // Locate is not called here, so the context has to start out with shared unset for the track to
  // be searched by itself.
  KeyContext context;
  Pair(scale_, time, sx, sy, approached, context);
  x *= sx / 100.0f;
  y *= sy / 100.0f;
}

tl_uint32 MenuLayoutAnimation::EvaluateCornerColour(double time, tl_uint32 colour, tl_int32 corner) const {
  if (colour_.count == 0) return colour;
  tl_uint32 approached;
  tl_uint32 k;
  FindKeyAt(colour_, time, k, approached);
  const MenuLayoutAnimationKey& n = colour_.items[approached];
  // Relative colours act through the tint in EvaluateAt and absolute ones here, so a key is not
  // applied twice.
  if (n.relative) return colour;
  KeyContext context;
  const tl_uint32 col = EvaluateColour(time, corner, k, approached, context);
  const tl_uint32 mask = DrivenMask(n.valueKind);
  // Channels the key does not drive keep the caller's value: an alpha key of 0x80 turns 0xFF112233
  // into 0x80112233.
  return (col & mask) | (colour & ~mask);
}

}  // namespace EzMenu::DynamicUI
