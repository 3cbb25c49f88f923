/*
 * Fits a light-space perspective projection round one depth slice of the camera's view and turns
 * it into a texture matrix for that slice's tile. UpdateSplits must run first, because it stores
 * the parameters and the slice boundaries that the later steps read. ComputeShadowMatrix then
 * takes a slice's stored results when its inputs are bit-identical; otherwise RunLispsm builds the
 * projection from the corners GetSliceCorners gives, and the pull-back, tile and depth bias are
 * added. Matrices act on row vectors, so in a product the left factor applies first and the
 * translation sits in row 3. The settings are one file-wide object shared by all renderers.
 */
#include "Source/Draw/LispShadowRenderer.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "Math/Matrix.h"
#include "Math/Projection.h"
#include "Source/Draw/EzDraw.h"

namespace NS_ZARN {

namespace {

// The largest finite float. Searches for a minimum start at this value and those for a maximum at
// its negative, so the first finite point replaces both.
constexpr tl_float32 kFloatMax = 3.4028235e38f;

ShadowGlobalSettings g_settings;

// The debug colours of the three line groups (primary, then secondary): the slice's
// frustum, the extruded volume and the fitted light-space box.
const tl_float32 kDebugColours[3][2][4] = {
    {{1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}},
    {{1.0f, 1.0f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f}},
    {{1.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}},
};

// The 12 edges of a box whose eight corners are numbered by three bits (one per axis):
// the corners joined are those that differ in one bit.
void DrawBoxEdges(EzDraw* ez, const Vec4 (&c)[8], const tl_float32 (&colours)[2][4]) {
  ez->GetState()->SetColors(colours[0], colours[1]);
  for (int i = 0; i < 8; ++i) {
    for (int bit = 1; bit < 8; bit <<= 1) {
      // Joining only from the corner whose bit is clear draws an edge once: 8 corners times 3
      // bits, halved, gives 12 lines. Corner 5 (binary 101), for instance, starts just one line,
      // to corner 7.
      if (!(i & bit)) ez->DrawLine(c[i], c[i | bit]);
    }
  }
}

Mtx44 Identity() {
  Mtx44 m;
  Mtx44SetIdentity(&m);
  return m;
}

// Products and sum are kept in double and rounded to single once, at the end.
tl_float32 Dot3(const Vec4& a, const Vec4& b) {
  return static_cast<tl_float32>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                                 static_cast<double>(a.z) * b.z);
}

Vec4 Cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

Vec4 Normalize(const Vec4& v) {
  const double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                               static_cast<double>(v.z) * v.z);
  // A zero vector comes back as zeros instead of being divided by its length. The result's w is 0,
  // so it transforms as a direction and picks up no translation.
  if (len == 0.0) return Vec4{0, 0, 0, 0};
  return Vec4{static_cast<tl_float32>(v.x / len), static_cast<tl_float32>(v.y / len),
              static_cast<tl_float32>(v.z / len), 0.0f};
}

// The inverse of a frame whose rotation rows are orthonormal.
Mtx44 RigidInverse(const Mtx44& m) {
  // The rotation is inverted by transposing it, and the new translation is minus the old position
  // measured along each of the frame's axes. With scaled or skewed rows the result would not be an
  // inverse.
  Mtx44 out = Identity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.m[r][c] = m.m[c][r];
  }
  for (int c = 0; c < 3; ++c) {
    double t = 0.0;
    for (int k = 0; k < 3; ++k) t += static_cast<double>(m.m[3][k]) * m.m[c][k];
    out.m[3][c] = static_cast<tl_float32>(-t);
  }
  return out;
}

// Rows 0 to 2 are the axes and row 3 the position. The w of the inputs is ignored and set to 0, 0,
// 0, 1, which RigidInverse relies on since it never reads that column.
Mtx44 Frame(const Vec4& x, const Vec4& y, const Vec4& z, const Vec4& position) {
  Mtx44 m;
  m.Row(0) = Vec4{x.x, x.y, x.z, 0.0f};
  m.Row(1) = Vec4{y.x, y.y, y.z, 0.0f};
  m.Row(2) = Vec4{z.x, z.y, z.z, 0.0f};
  m.Row(3) = Vec4{position.x, position.y, position.z, 1.0f};
  return m;
}

// TransformVector4's arithmetic, four lanes at once: lane c is
// m[0][c] x + (m[1][c] y + (m[2][c] z + m[3][c] w)), each step rounded to single, as the
// scalar form. The slices transform some sixty points each.
inline __m128 RowOf(const Mtx44& m, int r) { return _mm_loadu_ps(m.m[r]); }
inline __m128 TransformLanes(const Vec4& v, const Mtx44& m) {
  __m128 t = _mm_mul_ps(RowOf(m, 3), _mm_set1_ps(v.w));
  t = _mm_add_ps(_mm_mul_ps(RowOf(m, 2), _mm_set1_ps(v.z)), t);
  t = _mm_add_ps(_mm_mul_ps(RowOf(m, 1), _mm_set1_ps(v.y)), t);
  return _mm_add_ps(_mm_mul_ps(RowOf(m, 0), _mm_set1_ps(v.x)), t);
}
inline Vec4 Transform(const Vec4& v, const Mtx44& m) {
  Vec4 r;
  _mm_storeu_ps(&r.x, TransformLanes(v, m));
  return r;
}

// Mtx44Multiply's arithmetic (each product of two floats in double plus the float sum so
// far, rounded to single), two columns at a time.
void Multiply44(Mtx44* out, const Mtx44& a, const Mtx44& b) {
  __m128d lo[4], hi[4];
  for (int r = 0; r < 4; ++r) {
    const __m128 row = RowOf(b, r);
    lo[r] = _mm_cvtps_pd(row);
    // The conversion to double reads only the two low lanes, so columns 2 and 3 are first moved
    // down into them.
    hi[r] = _mm_cvtps_pd(_mm_movehl_ps(row, row));
  }
  // The product is built in a local matrix, so out may be the same object as a or b.
  Mtx44 t;
  for (int i = 0; i < 4; ++i) {
    __m128d k = _mm_set1_pd(a.m[i][0]);
    __m128 accLo = _mm_cvtpd_ps(_mm_mul_pd(k, lo[0]));
    __m128 accHi = _mm_cvtpd_ps(_mm_mul_pd(k, hi[0]));
    for (int j = 1; j < 4; ++j) {
      k = _mm_set1_pd(a.m[i][j]);
      // The running sum is rounded to single after every term. Keeping it in double to the end
      // would be more exact but would change the low bits of the result.
      accLo = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(k, lo[j]), _mm_cvtps_pd(accLo)));
      accHi = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(k, hi[j]), _mm_cvtps_pd(accHi)));
    }
    _mm_storeu_ps(t.m[i], _mm_movelh_ps(accLo, accHi));
  }
  *out = t;
}

// Lane-wise "if (v < low) low = v" and "if (v > high) high = v".
inline void Widen(__m128 v, __m128* low, __m128* high) {
  *low = _mm_min_ps(v, *low);
  *high = _mm_max_ps(v, *high);
}
inline tl_float32 LaneOf(__m128 v, int c) {
  alignas(16) tl_float32 f[4];
  _mm_store_ps(f, v);
  return f[c];
}

// The trigonometry of a field of view, kept for the last one asked: every slice of a
// frame asks for the same.
struct FovTerms {
  tl_float32 fov = 0.0f;
  bool valid = false;
  double tangent = 0.0;  // tan(fov / 2)
  double cosine = 0.0;   // cos(atan(tan(fov / 2)))
};

const FovTerms& TermsOf(tl_float32 fov) {
  thread_local FovTerms terms;
  // The valid flag is needed because a first request for a field of view of 0 would match the
  // initial fov and return a cosine of 0 where 1 is right. The reference returned is to per-thread
  // storage that a later call with another angle overwrites.
  if (!terms.valid || std::memcmp(&terms.fov, &fov, sizeof fov) != 0) {
    terms.fov = fov;
    terms.tangent = std::tan(static_cast<double>(fov) * 0.5);
    terms.cosine = std::cos(std::atan(terms.tangent));
    terms.valid = true;
  }
  return terms;
}

template <class T>
bool SameBits(const T& a, const T& b) {
  // Comparing bytes makes a NaN equal to itself and 0 different from -0, so a match means exactly
  // the same input bits. Use it only on types without padding, whose bytes may differ between
  // equal values.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameSettings(const ShadowGlobalSettings& a, const ShadowGlobalSettings& b) {
  // The fields are compared one by one because the bool at the start of the structure is followed
  // by padding. A setting added to the structure must be added here too, or changing it would
  // leave stale memo results in use.
  return a.origin == b.origin && a.lispMode == b.lispMode && SameBits(a.modeExponent, b.modeExponent) &&
         SameBits(a.nearExtension, b.nearExtension) && SameBits(a.depthFloor, b.depthFloor) &&
         SameBits(a.tileHalfSize, b.tileHalfSize) && a.shadowMapSize == b.shadowMapSize &&
         SameBits(a.rangeConstant, b.rangeConstant) && SameBits(a.fadeConstant, b.fadeConstant);
}

struct Bounds {
  tl_float32 min[3] = {kFloatMax, kFloatMax, kFloatMax};
  tl_float32 max[3] = {-kFloatMax, -kFloatMax, -kFloatMax};
  void Add(const Vec4& p) {
    for (int i = 0; i < 3; ++i) {
      if (p.Lane(i) < min[i]) min[i] = p.Lane(i);
      if (p.Lane(i) > max[i]) max[i] = p.Lane(i);
    }
  }
};

bool NearlyEqual(tl_float32 a, tl_float32 b) {
  // The tolerance is relative to a, with a floor of 1e-5 for small values: at a = 1000 it is 0.01,
  // at a = 0.5 it is 0.00001.
  const double tolerance = std::fmax(std::fabs(static_cast<double>(a) * 1e-5), 1e-5);
  return std::fabs(static_cast<double>(a) - b) <= tolerance;
}

}  // namespace

void LispShadowParam::SetDefault() {
  static const tl_float32 kFit[6] = {9999.0f, 9999.0f, -0.1f, 0.0f, -2.5f, 20.0f};
  lightDir[0] = 0.0f;
  lightDir[1] = 1.0f;
  lightDir[2] = 0.0f;
  lightDir[3] = 0.0f;
  for (tl_float32& c : color) c = 0.0f;
  for (int i = 0; i < 6; ++i) fit[i] = kFit[i];
  alignFalloff = 0.0f;
  startDistance = 0.0f;
  farDistance = 400.0f;
}

// Hands out the live object, not a copy. A change reaches a slice the next time it is computed,
// since the memo compares the settings as well.
ShadowGlobalSettings& LispShadowRenderer::Settings() { return g_settings; }

LispShadowRenderer::LispShadowRenderer() {
  matrix = Identity();
  lightViewProjection = Identity();
  shadowTextureMatrix = Identity();
  lightView = Identity();
  lightWorld = Identity();
  // SetDefault leaves these three words alone, yet TakeMemo compares the parameters as raw bytes,
  // so they need a definite value from the start.
  params.extra[0] = params.extra[1] = params.extra[2] = 0;
  params.SetDefault();
}

void LispShadowRenderer::GetSplitBoundaries(tl_float32 out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = splitBoundaries[i];
}

void LispShadowRenderer::UpdateSplits(const LispShadowParam& settings, const ShadowCameraView& camera,
                                      const tl_float32 fractions[4]) {
  // Leaving here keeps the previous parameters and boundaries, and stops the slice count from
  // exceeding the four boundaries there are.
  if (sliceCount > 4) return;
  params = settings;
  rangeStart = params.startDistance;
  const Vec4& view = camera.world.Row(2);
  for (int i = 0; i < 3; ++i) viewAxis[i] = view.Lane(i);
  const double d = static_cast<double>(view.x) * params.lightDir[0] + static_cast<double>(view.y) * params.lightDir[1] +
                   static_cast<double>(view.z) * params.lightDir[2];
  // The fourth power keeps the shrinkage small until view and light nearly line up, in either
  // direction. With far 400, start 0 and falloff 100, d = 0.5 gives 393.75 and d = 1 gives 300.
  const double range = (static_cast<double>(params.farDistance) - params.startDistance) -
                       d * d * d * d * static_cast<double>(params.alignFalloff);
  splitBoundaries[0] = params.startDistance;
  // Fills only the inner boundaries: four slices take fractions 0 to 2 for boundaries 1 to 3, and
  // one slice takes none. fractions[3] is not read.
  for (tl_int32 i = 0; i + 2 <= sliceCount && i < 3; ++i) {
    splitBoundaries[i + 1] = static_cast<tl_float32>(fractions[i] * range + params.startDistance);
  }
  // Boundaries past the last slice all get the end of the range, so with one slice
  // GetSplitRange(0) runs from the start distance to start + range. With four slices this loop
  // does nothing.
  for (tl_int32 i = sliceCount < 1 ? 1 : sliceCount; i < 4; ++i) {
    splitBoundaries[i] = static_cast<tl_float32>(params.startDistance + range);
  }
}

void LispShadowRenderer::GetSplitRange(tl_int32 index, tl_float32 cameraNear, tl_float32* outNear,
                                       tl_float32* outFar) const {
  // An index outside 0 to 3 keeps 0 and 0, which the clamps below turn into an empty range at the
  // camera's near distance.
  tl_float32 n = 0.0f, f = 0.0f;
  if (index >= 0 && index <= 2) {
    n = splitBoundaries[index];
    f = splitBoundaries[index + 1];
  } else if (index == 3) {
    n = splitBoundaries[3];
    f = params.farDistance;
  }
  // The near value is raised first and the far value is then held at or above it, so the range is
  // never inverted. Boundaries 0 and 20 with a camera near of 0.05 give 0.05 to 20.
  if (n < cameraNear) n = cameraNear;
  if (f < n) f = n;
  *outNear = n;
  *outFar = f;
}

void LispShadowRenderer::GetSliceCorners(tl_int32 index, Vec4 corners[8], const ShadowCameraView& camera) const {
  tl_float32 n, f;
  if (index == -1) {
    n = params.startDistance > 0.0f ? params.startDistance : camera.zNear;
    f = params.farDistance;
  } else {
    GetSplitRange(index, camera.zNear, &n, &f);
  }
  const FovTerms& terms = TermsOf(camera.fov);
  const double t = terms.tangent;
  const double s = camera.aspect * t;
  // A point at distance n along the edge of the vertical field of view has a depth of only n
  // cos(fov / 2), so the near plane is drawn in to that depth. At the default field of view 100
  // becomes about 93, and the slice overlaps the end of the one before it.
  if (index != -1) n = static_cast<tl_float32>(n * terms.cosine);
  // Gives an empty or very thin slice a depth of one unit, so its corners do not collapse onto one
  // plane. This must follow the cosine step, which moves n.
  if (f < n + 1.0f) f = n + 1.0f;
  // Far comes first. In a corner's index bit 0 then flips x, bit 1 flips y and bit 2 picks the
  // near plane, which is the numbering DrawBoxEdges needs.
  const tl_float32 depth[2] = {f, n};
  for (int k = 0; k < 2; ++k) {
    const tl_float32 sx = static_cast<tl_float32>(s * depth[k]);
    const tl_float32 ty = static_cast<tl_float32>(t * depth[k]);
    corners[k * 4 + 0] = Vec4{sx, ty, depth[k], 1.0f};
    corners[k * 4 + 1] = Vec4{-sx, ty, depth[k], 1.0f};
    corners[k * 4 + 2] = Vec4{sx, -ty, depth[k], 1.0f};
    corners[k * 4 + 3] = Vec4{-sx, -ty, depth[k], 1.0f};
  }
}

void LispShadowRenderer::MakeTileMatrix(tl_int32 splitCount, tl_int32 slice, Mtx44* out) {
  // Half a texel in texture coordinates, 0.5 / 2048 = 0.000244 at the default size; it is added to
  // both offsets.
  const double halfTexel = 0.5 / static_cast<double>(g_settings.shadowMapSize);
  double h, u, v;
  if (splitCount == 4) {
    h = g_settings.tileHalfSize;
    // The slices fill a two by two grid, row by row. Slice 1 is centred on u = 0.75, v = 0.25, so
    // with a half size of 0.25 it covers u from 0.5 to 1 and v from 0 to 0.5, plus the half texel.
    u = (slice % 2) * 0.5 + 0.25 + halfTexel;
    v = (slice / 2) * 0.5 + 0.25 + halfTexel;
  } else {
    h = 0.5;
    u = v = 0.5 + halfTexel;
  }
  *out = Identity();
  out->m[0][0] = static_cast<tl_float32>(h);
  // Negative because projected y points up while the texture's v runs down: y = 1 lands on the
  // tile's top edge.
  out->m[1][1] = static_cast<tl_float32>(-h);
  out->m[3][0] = static_cast<tl_float32>(u);
  out->m[3][1] = static_cast<tl_float32>(v);
}

bool LispShadowRenderer::TakeMemo(const ShadowCameraView& camera, tl_int32 slice) {
  // The debug lines are drawn inside RunLispsm, so a memo hit would make them vanish. Slices
  // outside 0 to 3, such as -1, have no entry and are computed every time.
  if (slice < 0 || slice >= 4 || (debugDraw && debugEzDraw)) return false;
  const SliceMemo& k = memo_[slice];
  // All inputs of the computation must be listed here and in KeepMemo. The slice count is among
  // them because it selects the tile layout.
  if (!k.valid || k.sliceCount != sliceCount || !SameBits(k.camera.world, camera.world) ||
      !SameBits(k.camera.fov, camera.fov) || !SameBits(k.camera.aspect, camera.aspect) ||
      !SameBits(k.camera.zNear, camera.zNear) || !SameBits(k.params, params) ||
      !SameBits(k.splitBoundaries, splitBoundaries) || !SameSettings(k.settings, g_settings)) {
    return false;
  }
  lightViewProjection = k.lightViewProjection;
  shadowTextureMatrix = k.shadowTextureMatrix;
  lightView = k.lightView;
  lightWorld = k.lightWorld;
  std::memcpy(bounds, k.bounds, sizeof bounds);
  lastSinGamma = k.sinGamma;
  lastUp = k.up;
  lastFitIdentity = k.fitIdentity;
  return true;
}

void LispShadowRenderer::KeepMemo(const ShadowCameraView& camera, tl_int32 slice) {
  if (slice < 0 || slice >= 4) return;
  SliceMemo& k = memo_[slice];
  k.valid = true;
  k.camera = camera;
  k.params = params;
  std::memcpy(k.splitBoundaries, splitBoundaries, sizeof k.splitBoundaries);
  k.settings = g_settings;
  k.sliceCount = sliceCount;
  k.lightViewProjection = lightViewProjection;
  k.shadowTextureMatrix = shadowTextureMatrix;
  k.lightView = lightView;
  k.lightWorld = lightWorld;
  std::memcpy(k.bounds, bounds, sizeof k.bounds);
  k.sinGamma = lastSinGamma;
  k.up = lastUp;
  k.fitIdentity = lastFitIdentity;
}

const tl_float32* LispShadowRenderer::ComputeShadowMatrix(const ShadowCameraView& camera, tl_int32 slice) {
  if (TakeMemo(camera, slice)) return shadowTextureMatrix.m[3];
  // 10^q for the LiSPSM near parameter, kept for the last q asked.
  thread_local tl_float32 lastExponent = 0.0f, lastX = 1.0f;
  // The starting pair 0 and 1 is already correct (10^0 = 1), so no valid flag is needed. The
  // default q of -2.5 gives about 0.00316.
  if (std::memcmp(&lastExponent, &params.fit[4], sizeof lastExponent) != 0) {
    lastExponent = params.fit[4];
    lastX = static_cast<tl_float32>(std::pow(10.0, static_cast<double>(lastExponent)));
  }
  const tl_float32 x = lastX;
  tl_float32 depth = params.fit[3];
  Mtx44 m;
  // depth goes in as a distance along the light and is replaced by the depth offset that is added
  // to the texture matrix below.
  RunLispsm(camera, x, slice, &depth, &m);
  lightViewProjection = m;
  Mtx44 tile;
  MakeTileMatrix(sliceCount, slice, &tile);
  const tl_float32 p = params.fit[2];
  Mtx44 pull = Identity();
  // Moves the world point along the light before it is projected. With p = -0.1 and light (0, 1,
  // 0) the shift is (0, -0.1, 0), towards the light's source.
  pull.m[3][0] = p * params.lightDir[0];
  pull.m[3][1] = p * params.lightDir[1];
  pull.m[3][2] = p * params.lightDir[2];
  Mtx44 sm, result;
  Multiply44(&sm, pull, m);
  Multiply44(&result, sm, tile);
  // Added to the projected z before the division by w, and after the tile, which leaves z alone.
  result.m[3][2] += depth;
  shadowTextureMatrix = result;
  // Must come last, because it copies the results from the members. The pointer returned also
  // leads into a member, so computing another slice overwrites what it points at.
  KeepMemo(camera, slice);
  return shadowTextureMatrix.m[3];
}

void LispShadowRenderer::RunLispsm(const ShadowCameraView& camera, tl_float32 x, tl_int32 slice, tl_float32* bias,
                                   Mtx44* out) {
  const ShadowGlobalSettings& g = g_settings;
  Mtx44 w = camera.world;
  Vec4 origin = {0, 0, 0, 0};
  // With the switch on, the camera sits at zero and the fit is done in small, camera-relative
  // coordinates. lightView and the matrices built from it then expect positions relative to the
  // camera; only lightWorld gets the camera position back.
  if (g.origin) {
    origin = Vec4{w.m[3][0], w.m[3][1], w.m[3][2], 0.0f};
    w.Row(3) = Vec4{0, 0, 0, 1};
  }
  const Vec4 light = {params.lightDir[0], params.lightDir[1], params.lightDir[2], 0.0f};
  const tl_float32 extrusion = params.fit[5];

  Vec4 corners[8];
  GetSliceCorners(slice, corners, camera);
  Vec4 points[16];
  const __m128 push = _mm_mul_ps(_mm_set1_ps(extrusion), _mm_loadu_ps(&light.x));
  for (int i = 0; i < 8; ++i) {
    points[i] = Transform(corners[i], w);
    // Entries 8 to 15 are the slice's corners moved against the light, so that casters between the
    // slice and the light fall inside the fitted volume. An extrusion of 20 with light (0, 1, 0)
    // lowers y by 20.
    _mm_storeu_ps(&points[i + 8].x, _mm_sub_ps(_mm_loadu_ps(&points[i].x), push));
    points[i + 8].w = 1.0f;
  }

  const Vec4 viewDir = {w.m[2][0], w.m[2][1], w.m[2][2], 0.0f};
  const tl_float32 cosGamma = Dot3(viewDir, light);
  // Rounding can make the squared cosine slightly larger than 1, so the difference is held at 0
  // before the root. The floor of 0.05 on the next line keeps the divisions by sinGamma finite.
  tl_float32 sinGamma = static_cast<tl_float32>(std::sqrt(std::fmax(0.0, 1.0 - static_cast<double>(cosGamma) * cosGamma)));
  if (sinGamma < 0.05f) sinGamma = 0.05f;
  lastSinGamma = sinGamma;

  Vec4 left, up;
  // When the view runs along the light their cross product shrinks to nothing and gives no
  // direction, so the camera's own right and up axes are taken.
  if (std::fabs(cosGamma - 1.0) <= std::fmax(std::fabs(cosGamma * 1e-5), 1e-5)) {
    left = Vec4{w.m[0][0], w.m[0][1], w.m[0][2], 0.0f};
    up = Vec4{w.m[1][0], w.m[1][1], w.m[1][2], 0.0f};
  } else {
    left = Normalize(Cross(light, viewDir));
    // This is the view direction with its part along the light removed, so the perspective runs
    // away from the viewer across the light's plane. For light (0, -1, 0) and view (0, 0, 1), left
    // is (-1, 0, 0) and up is (0, 0, 1).
    up = Normalize(Cross(left, light));
  }
  lastUp = up;

  Vec4 eye = {w.m[3][0], w.m[3][1], w.m[3][2], 1.0f};
  const Mtx44 firstView = RigidInverse(Frame(left, up, light, eye));
  // Only the spread along the up axis is read of this fit.
  __m128 firstLow = _mm_set1_ps(kFloatMax), firstHigh = _mm_set1_ps(-kFloatMax);
  for (const Vec4& p : points) Widen(TransformLanes(p, firstView), &firstLow, &firstHigh);
  const tl_float32 firstMin = LaneOf(firstLow, 1), firstMax = LaneOf(firstHigh, 1);

  const tl_float32 d = std::fabs(firstMax - firstMin);
  double n0;
  // The modes differ in how fast the near parameter grows as the view turns along the light. At
  // sinGamma 0.5 mode 0 doubles x, mode 2 multiplies it by 16 and mode 3, with exponent 8, by 256;
  // mode 1 starts from the camera's near distance instead.
  switch (g.lispMode) {
    case 0:
      n0 = x / sinGamma;
      break;
    case 1:
      n0 = camera.zNear / sinGamma;
      break;
    case 2:
      n0 = x / std::pow(static_cast<double>(sinGamma), 4.0);
      break;
    case 3:
      n0 = x * std::pow(1.0 / sinGamma, static_cast<double>(g.modeExponent));
      break;
    default:
      n0 = 0.0;
  }
  // A larger n moves the projection centre back and weakens the warp, towards a parallel
  // projection. With sinGamma 1, d = 8 and n0 = 1, n is sqrt(9) + 1 = 4 and f is 12.
  const double n = (std::sqrt((sinGamma * static_cast<double>(d) + n0) * n0) + n0) / sinGamma;
  const double f = n + d;

  // Moving the eye back along up by this much puts the nearest point at distance n and the
  // farthest at f. If firstMin is -2 and n is 4, the eye moves 6.
  const double back = n - firstMin;
  eye = Vec4{static_cast<tl_float32>(eye.x - back * up.x), static_cast<tl_float32>(eye.y - back * up.y),
             static_cast<tl_float32>(eye.z - back * up.z), 1.0f};
  const Mtx44 frame = Frame(left, up, light, eye);
  lightWorld = frame;
  if (g.origin) {
    for (int c = 0; c < 3; ++c) lightWorld.m[3][c] += origin.Lane(c);
  }
  lightView = RigidInverse(frame);
  // The points are measured again because the eye has moved; this second box is the one stored in
  // bounds.
  __m128 secondLow = _mm_set1_ps(kFloatMax), secondHigh = _mm_set1_ps(-kFloatMax);
  for (const Vec4& p : points) Widen(TransformLanes(p, lightView), &secondLow, &secondHigh);
  Bounds second;
  for (int i = 0; i < 3; ++i) {
    second.min[i] = LaneOf(secondLow, i);
    second.max[i] = LaneOf(secondHigh, i);
  }
  for (int i = 0; i < 3; ++i) {
    bounds[i] = second.min[i];
    bounds[i + 3] = second.max[i];
  }
  if (debugDraw && debugEzDraw) {
    // In world space: the camera-relative points get the camera position back.
    Vec4 frustum[8], volume[8], box[8];
    for (int i = 0; i < 8; ++i) {
      frustum[i] = Vec4{points[i].x + origin.x, points[i].y + origin.y, points[i].z + origin.z, 1.0f};
      volume[i] = Vec4{points[i + 8].x + origin.x, points[i + 8].y + origin.y, points[i + 8].z + origin.z, 1.0f};
      const Vec4 corner = {(i & 1) ? second.max[0] : second.min[0], (i & 2) ? second.max[1] : second.min[1],
                           (i & 4) ? second.max[2] : second.min[2], 1.0f};
      const Vec4 at = Transform(corner, frame);
      box[i] = Vec4{at.x + origin.x, at.y + origin.y, at.z + origin.z, 1.0f};
    }
    DrawBoxEdges(debugEzDraw, frustum, kDebugColours[0]);
    DrawBoxEdges(debugEzDraw, volume, kDebugColours[1]);
    DrawBoxEdges(debugEzDraw, box, kDebugColours[2]);
  }

  Mtx44 perspective = Identity();
  // The perspective runs along y, not z: w becomes y, and n to f maps to -1 to 1. For n = 4 and f
  // = 12 the terms are 2 and -12, so y = 4 gives -4 / 4 = -1 and y = 12 gives 12 / 12 = 1.
  perspective.m[1][1] = static_cast<tl_float32>((f + n) / (f - n));
  perspective.m[3][1] = static_cast<tl_float32>(-2.0 * f * n / (f - n));
  perspective.m[1][3] = 1.0f;
  perspective.m[3][3] = 0.0f;
  Mtx44 m0;
  Multiply44(&m0, lightView, perspective);

  const Vec4 zero = {0, 0, 0, 1};
  const Vec4 along = {*bias * light.x, *bias * light.y, *bias * light.z, 1.0f};
  // Subtracting the transformed origin cancels the translation and leaves only the change in z,
  // before the division by w, that the bias distance causes.
  const tl_float32 depthUnits = Transform(along, m0).z - Transform(zero, m0).z;

  __m128 projectedLow = _mm_set1_ps(kFloatMax), projectedHigh = _mm_set1_ps(-kFloatMax);
  for (const Vec4& p : points) {
    __m128 q = TransformLanes(p, m0);
    const __m128 w4 = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3));
    // A point with w = 0 has no finite projection, so it enters the box undivided instead of
    // spreading infinities or NaN.
    if (_mm_cvtss_f32(w4) != 0.0f) q = _mm_div_ps(q, w4);
    Widen(q, &projectedLow, &projectedHigh);
  }
  Bounds projected;
  for (int i = 0; i < 3; ++i) {
    projected.min[i] = LaneOf(projectedLow, i);
    projected.max[i] = LaneOf(projectedHigh, i);
  }
  Mtx44 fit = Identity();
  // A box that is flat on any axis cannot be stretched to fill the map, as the scale would divide
  // by its extent, so the identity is kept.
  lastFitIdentity = NearlyEqual(projected.min[0], projected.max[0]) || NearlyEqual(projected.min[1], projected.max[1]) ||
                    NearlyEqual(projected.min[2], projected.max[2]);
  if (!lastFitIdentity) {
    // Extends the box towards the light by a share of its depth: z from 2 to 10 with an extension
    // of 0.5 starts at -2.
    const tl_float32 zn = projected.min[2] - (projected.max[2] - projected.min[2]) * g.nearExtension;
    MakeOrthographicMatrix(&fit, projected.min[0], projected.max[0], projected.min[1], projected.max[1], zn,
                           projected.max[2]);
  }
  Mtx44 floor = Identity();
  const double z0 = g.depthFloor;
  // Remaps depth as (z - z0) / (1 - z0), so z0 goes to 0 and 1 stays 1. A floor of 0.2 takes 0.6
  // to 0.5, and 0 gives the identity. depthFloor must not be 1, which would divide by zero.
  floor.m[2][2] = static_cast<tl_float32>(1.0 / (1.0 - z0));
  floor.m[3][2] = static_cast<tl_float32>(-z0 / (1.0 - z0));
  Mtx44 mf;
  Multiply44(&mf, m0, fit);
  Multiply44(out, mf, floor);
  *bias = fit.m[2][2] * depthUnits;
}

void LispShadowRenderer::GetRangeParameters(tl_float32 out[4]) const {
  const tl_float32 length = params.fit[1];
  out[0] = g_settings.rangeConstant;
  out[1] = params.fit[0] + length;
  // The comparison also catches zero and negative lengths. The default length of 9999 gives about
  // 0.0001.
  out[2] = length <= 1e-6f ? 1000000.0f : 1.0f / length;
  out[3] = g_settings.fadeConstant;
}

void LispShadowRenderer::GetColourParameters(tl_float32 out[4]) const {
  const tl_float32 s = params.color[3];
  for (int i = 0; i < 3; ++i) out[i] = s * (1.0f - params.color[i]);
  // Zero at a density of 0 or 1 and largest, 0.25, at 0.5. At that density a red of 0.2 gives 0.5
  // * 0.8 = 0.4 in the first entry.
  out[3] = s * (1.0f - s);
}

}  // namespace NS_ZARN
