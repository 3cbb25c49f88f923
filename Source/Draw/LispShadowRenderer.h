// The sun's shadow matrices: light-space perspective shadow mapping (LiSPSM, after
// Wimmer, Scherzer and Purgathofer) for up to four depth slices of one shadow map.
//
// The game renderer hands over its shadow settings and the main camera each frame:
// UpdateSplits places the slice boundaries along the view depth; for each slice
// ComputeShadowMatrix gives the light's view-projection (sent to the slice's shadow
// camera) and the texture matrix that maps world positions into the slice's tile of the
// shadow map, with the depth bias (a distance along the light) in shadow-map depth
// units. Game thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class EzDraw;

// Twenty words: light, colour, six fitting values of the light-space projection, the
// falloff and the shadow range; the last three words have no default.
//   fit: range start, range length, pull-back scale, bias distance, exponent q (the
//   LiSPSM near parameter is 10^q), extrusion towards the light;
//   alignFalloff: how much the range shrinks as the view turns along the light;
//   startDistance, farDistance: the shadow near and far.
struct LispShadowParam {
  tl_float32 lightDir[4];  // the direction the light travels
  tl_float32 color[4];     // red, green, blue and density
  tl_float32 fit[6];
  tl_float32 alignFalloff;
  tl_float32 startDistance;
  tl_float32 farDistance;
  tl_uint32 extra[3];

  // Light (0, 1, 0, 0), colour 0, fit 9999, 9999, -0.1, 0, -2.5, 20, falloff 0, start
  // 0, far 400; the last three words stay as they are.
  void SetDefault();
};
static_assert(sizeof(LispShadowParam) == 20 * 4, "the shadow parameters are twenty words");

// What the shadow computation needs of the main camera.
struct ShadowCameraView {
  Mtx44 world;  // rows right, up, forward, position
  tl_float32 fov = 0.75049156f;
  tl_float32 aspect = 16.0f / 9.0f;
  tl_float32 zNear = 0.050067067f;
};

// The settings the shadow code reads (their values at start).
struct ShadowGlobalSettings {
  bool origin = false;  // the graphics manager's origin switch: camera-relative light frame
  tl_int32 lispMode = 0;
  tl_float32 modeExponent = 8.0f;
  tl_float32 nearExtension = 0.0f;
  tl_float32 depthFloor = 0.0f;
  tl_float32 tileHalfSize = 0.25f;
  tl_uint32 shadowMapSize = 2048;
  tl_float32 rangeConstant = 0.2f;
  tl_float32 fadeConstant = 5.0f;
};

class ShadowRenderer {
 public:
  virtual ~ShadowRenderer() {}

  Mtx44 lightViewProjection;  // M of the last slice, before the pull-back and the tile
  Mtx44 shadowTextureMatrix;  // the last result of ComputeShadowMatrix
  Mtx44 lightView;            // world to light space, after the eye's move
  tl_float32 splitBoundaries[4] = {};
  Mtx44 lightWorld;
  tl_float32 bounds[6] = {};  // light-space minimum x, y, z, maximum x, y, z
  tl_int32 debugDraw = 0;
  // Where the debug lines go (none: no lines even with the switch on).
  EzDraw* debugEzDraw = nullptr;
  // Of the last LiSPSM run, for checks: sinGamma, the up axis, whether the fit was the
  // identity (a degenerate slice).
  tl_float32 lastSinGamma = 0.0f;
  Vec4 lastUp = {0, 0, 0, 0};
  bool lastFitIdentity = false;
};

class LispShadowRenderer : public ShadowRenderer {
 public:
  LispShadowRenderer();

  static ShadowGlobalSettings& Settings();

  void SetSplitCount(tl_int32 count) { sliceCount = count; }
  void SetDebugDraw(tl_int32 value) { debugDraw = value; }
  // The drawer of the debug lines: with the switch on, every slice computed draws three
  // groups of 12 lines (its frustum, the frustum extruded towards the light, and the
  // light-space box it was fitted into, back in world space), each in its own colours.
  void SetDebugEzDraw(EzDraw* drawer) { debugEzDraw = drawer; }
  void GetSplitBoundaries(tl_float32 out[4]) const;
  void GetShadowTextureMatrix(Mtx44* out) const { *out = shadowTextureMatrix; }
  const Mtx44* GetLightWorldMatrix() const { return &lightWorld; }

  // Nothing at all with more than four slices.
  void UpdateSplits(const LispShadowParam& settings, const ShadowCameraView& camera, const tl_float32 fractions[4]);
  void GetSplitRange(tl_int32 index, tl_float32 cameraNear, tl_float32* outNear, tl_float32* outFar) const;
  // Eight camera-space corners (w = 1): the far plane's four, then the near plane's;
  // index -1 is the whole shadow range.
  void GetSliceCorners(tl_int32 index, Vec4 corners[8], const ShadowCameraView& camera) const;
  // Returns the address of the stored texture matrix's translation row.
  virtual const tl_float32* ComputeShadowMatrix(const ShadowCameraView& camera, tl_int32 slice);
  // (0.2, range start + range length, 1 / range length or 1000000 for a length of 1e-6
  // or less, 5.0).
  void GetRangeParameters(tl_float32 out[4]) const;
  // s (1 - r), s (1 - g), s (1 - b), s (1 - s).
  void GetColourParameters(tl_float32 out[4]) const;

  // The tile transform T of a slice: (h, 0, 0, 0), (0, -h, 0, 0), (0, 0, 1, 0),
  // (u, v, 0, 1).
  static void MakeTileMatrix(tl_int32 splitCount, tl_int32 slice, Mtx44* out);

  tl_float32 rangeStart = 0.0f;  // the params' start distance, stored by the split
  tl_float32 viewAxis[3] = {0.0f, 0.0f, 0.0f};
  tl_int32 sliceCount = 0;  // set to 4 or 1 by the game renderer; above 4 the split does nothing
  Mtx44 matrix;             // identity
  tl_float32 work[6] = {};
  tl_uint8 flag = 0;
  LispShadowParam params;

 private:
  // What one slice's computation read and gave: a slice asked again with the same camera,
  // parameters, boundaries and settings takes its last results instead of computing
  // them anew (the results are the same bits). Not used while the debug lines are drawn.
  struct SliceMemo {
    bool valid = false;
    ShadowCameraView camera;
    LispShadowParam params;
    tl_float32 splitBoundaries[4];
    ShadowGlobalSettings settings;
    tl_int32 sliceCount;
    Mtx44 lightViewProjection, shadowTextureMatrix, lightView, lightWorld;
    tl_float32 bounds[6];
    tl_float32 sinGamma;
    Vec4 up;
    bool fitIdentity;
  };
  bool TakeMemo(const ShadowCameraView& camera, tl_int32 slice);
  void KeepMemo(const ShadowCameraView& camera, tl_int32 slice);
  SliceMemo memo_[4];

  // The LiSPSM core: the light view-projection; *bias goes in as a distance along the
  // light and comes out in shadow-map depth units.
  void RunLispsm(const ShadowCameraView& camera, tl_float32 x, tl_int32 slice, tl_float32* bias, Mtx44* out);
};

}  // namespace NS_ZARN
