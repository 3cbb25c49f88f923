// Key-frame animations of a menu layout: one object per animation record, built when the
// layout is loaded and owned by its resource factory. An animation holds no playback
// state; a shape host asks it, at a time in frames (60 per second), for the position
// offset, scale, tint, angle and corner colours of what it draws.
//
// Between two keys the value follows the earlier key's interpolation: hold, linear, or a
// cubic Bézier ease. Key times and progress are doubles, values single precision.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

namespace TLKR {
class TLAllocator;
}

namespace EzMenu::DynamicUI {

// Progress t between two key frames at a time; parameters: the key's four ease floats.
class DMEInterpolationStrategy {
 public:
  virtual ~DMEInterpolationStrategy() {}
  virtual double Interpolate(double frame0, double frame1, double time, const float* parameters) const = 0;
};

// Holds the earlier key's value up to the later key's frame.
class DMENoneInterpolationStrategy : public DMEInterpolationStrategy {
 public:
  double Interpolate(double frame0, double frame1, double time, const float* parameters) const override;
};

// Straight progress, not clamped; 0.5 for equal frames.
class DMELinearInterpolationStrategy : public DMEInterpolationStrategy {
 public:
  double Interpolate(double frame0, double frame1, double time, const float* parameters) const override;
};

// The linear progress through the ease curve with control points (x1, y1), (x2, y2).
class DMEBilinearInterpolationStrategy : public DMEInterpolationStrategy {
 public:
  double Interpolate(double frame0, double frame1, double time, const float* parameters) const override;
};

// The shared instance of an interpolation byte: 0 none, 1 linear, 2 bilinear; any other
// byte holds like none.
const DMEInterpolationStrategy* MenuInterpolationStrategy(tl_uint8 interpolation);

// The real roots of s^3 + p s^2 + q s + r = 0 in single precision (tolerance 1e-9); the
// count of roots written (1 to 3).
tl_int32 MenuSolveCubic(float p, float q, float r, float roots[3]);

// A point of a rectangle on the 3 x 3 anchor grid (kind mod 3 the column, kind / 3 the
// row); (1, 1) for a kind above 8.
void MenuAnchorPoint(const EzMenuRect& rect, tl_int32 kind, float& x, float& y);

struct MenuLayoutAnimationKey {
  tl_int32 frame = 0;
  bool relative = false;
  const DMEInterpolationStrategy* strategy = nullptr;
  float parameters[4] = {};
  // Position and scale (int16 pair); orbit and angle (radians); colour (value kind and
  // runtime colour words 0xAARRGGBB: one, or four corners for value kind 3).
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
  tl_int16 valueKind = 0;
  tl_uint32 colours[4] = {};
  // The channels of colours[0] as floats, lowest byte first (worked out by the load).
  float channels[4] = {};
};

class MenuLayoutAnimation {
 public:
  // Track kinds of the layout.
  enum : tl_uint32 { kPosition = 0, kScale = 1, kColour = 2, kAngle = 3, kOrbit = 100 };

  MenuLayoutAnimation() {}
  ~MenuLayoutAnimation() { Release(); }
  MenuLayoutAnimation(const MenuLayoutAnimation&) = delete;
  MenuLayoutAnimation& operator=(const MenuLayoutAnimation&) = delete;

  // Builds from an animation record of a walked layout; false (nothing kept) when the
  // key vectors cannot be allocated.
  bool Build(const MenuLayoutData& data, const MenuLayoutView& record, TLKR::TLAllocator* allocator);
  // Frees the key vectors.
  void Release();

  const MenuLayoutString& GetName() const { return name_; }
  tl_int32 GetLength() const { return length_; }

  // One animation at time T (frames) on rectangle R with the accumulated scale (ax, ay):
  // the offset and scale it gives; tint and angle pass in and out; the rotation anchor
  // is set when the animation has angle keys.
  void Evaluate(double time, const EzMenuRect& rect, float ax, float ay, tl_uint32& tint, float& angle,
                float& offsetX, float& offsetY, float& scaleX, float& scaleY, tl_int32& rotationAnchor) const;
  // What a host's slots give together: each animation in turn evaluated at its frame on
  // the rectangle as the ones before moved and scaled it, with the scale gathered so far;
  // offsets add up, scales multiply, tint and angle pass from one to the next.
  struct Composed {
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    tl_uint32 tint = kEzMenuNeutralColour;
    float angle = 0.0f;
    tl_int32 rotationAnchor = 0;
  };
  static void Compose(const MenuLayoutAnimation* const* animations, const double* frames, tl_int32 count,
                      const EzMenuRect& rect, Composed& out);
  // x and y times the scale of the scale keys (unchanged without any).
  void EvaluateScale(double time, float& x, float& y) const;
  // The vertex colour of one corner: the channels an absolute colour key drives.
  tl_uint32 EvaluateCornerColour(double time, tl_uint32 colour, tl_int32 corner) const;

  tl_uint32 GetKeyCount(tl_uint32 kind) const;

 private:
  struct Keys {
    MenuLayoutAnimationKey* items = nullptr;
    tl_uint32 count = 0;
  };
  // The keys an evaluation works with: for an animation whose tracks share their key
  // frames, the pair found once at the time and its straight progress (no track searches
  // again); otherwise each track searches its own.
  struct KeyContext {
    bool shared = false;
    tl_uint32 found = 0;
    tl_uint32 approached = 0;
    double linear = 0.0;
  };
  const Keys* KeysOf(tl_uint32 kind) const;
  // The key at or before T (the first key before all keys) and the key approached.
  static void FindKeyAt(const Keys& keys, double time, tl_uint32& found, tl_uint32& approached);
  // FindKeyAt, or the context's shared keys.
  static void LocateKeys(const Keys& keys, double time, tl_uint32& found, tl_uint32& approached, const KeyContext& context);
  static double Progress(const Keys& keys, tl_uint32 k, tl_uint32 n, double time, const KeyContext& context);
  static void Pair(const Keys& keys, double time, float& x, float& y, tl_uint32& approached, const KeyContext& context);
  static float Angle(const Keys& keys, double time, tl_uint32& approached, const KeyContext& context);
  // The colour between the colour keys k and approached (FindKeyAt's pair at T).
  tl_uint32 EvaluateColour(double time, tl_int32 corner, tl_uint32 k, tl_uint32 approached, const KeyContext& context) const;
  void EvaluateAt(double time, const EzMenuRect& rect, float ax, float ay, tl_uint32& tint, float& angle,
                  float& offsetX, float& offsetY, float& scaleX, float& scaleY, tl_int32& rotationAnchor) const;
  float SpinAngle(double time) const;
  // Animations whose tracks share their key frames, held or straight, without orbit or
  // angle keys, evaluate through one packed record per key segment (worked out at the
  // load): position and scale of both ends side by side, the colours as floats.
  struct alignas(16) PackedSegment {
    float from[4];  // position x, y, scale x, y at the segment's key
    float to[4];    // the same at the key approached
    float coloursFrom[4];
    float coloursTo[4];
    tl_uint32 colourFrom;  // the key's colour word (a segment at one key shows it)
    tl_int32 frame0;
    tl_int32 frame1;
    tl_uint8 single;  // the segment is the last key alone
    tl_uint8 hold[3];  // per track (position, scale, colour): held, not straight
    tl_uint8 positionRelative;
    tl_uint8 colourRelative;
    tl_int16 colourKind;
  };
  bool BuildPacked();
  void EvaluatePacked(double time, const EzMenuRect& rect, float ax, float ay, tl_uint32& tint, float& offsetX,
                      float& offsetY, float& scaleX, float& scaleY) const;
  void Locate(double time, KeyContext& context) const;

  MenuLayoutString name_;
  tl_int32 length_ = 0;
  tl_int32 scaleAnchor_ = 0;
  // The scale anchor's column and row (kind % 3 and kind / 3), kept from the load.
  tl_int32 scaleColumn_ = 0;
  tl_int32 scaleRow_ = 0;
  tl_int32 positionAnchor_ = 0;
  tl_int32 rotationAnchor_ = 0;
  float pivotX_ = 0.0f;
  float pivotY_ = 0.0f;
  Keys scale_;
  Keys position_;
  Keys orbit_;
  Keys colour_;
  Keys angle_;
  // Every track with keys has the same key frames (worked out by Build).
  bool sharedFrames_ = false;
  // Then the first track with keys (searched for all), else null.
  const Keys* sharedKeys_ = nullptr;
  // One per key of the shared track, or null (see PackedSegment).
  PackedSegment* packed_ = nullptr;
  TLKR::TLAllocator* allocator_ = nullptr;
};

}  // namespace EzMenu::DynamicUI
