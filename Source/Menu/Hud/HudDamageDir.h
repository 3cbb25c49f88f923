// The damage-direction ring of the HUD: the directions the player was hit from during
// the last second, binned into 36 sectors of 10 degrees around the camera's forward axis
// and drawn each frame as dots around the screen centre (sector 0, straight ahead, at the
// top centre, the sectors towards the camera's right running clockwise), each as large as
// the sector's strongest recent hit. Made by the in-world step, one instance. Main
// thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class EzDraw;

// Where the ring's dots go: a dot of the radius at (x, y) on the 1280 x 720 screen, in
// the colour (0.4, 0.1, 0.1, 1.0).
class DamageDirDrawer {
 public:
  virtual ~DamageDirDrawer() {}
  // Called once before a frame's dots.
  virtual void Begin() {}
  virtual void Dot(tl_float32 x, tl_float32 y, tl_float32 radius) = 0;
};

// The dots as spheres on an EzDraw drawer of the 1280 x 720 screen layer: the state reset
// with blend mode 0 and frame setting 7, each dot a sphere of the radius at (x, y, 0) in
// the ring's colour. The reset waits for the frame's first dot, so that a frame without
// dots leaves the drawer's stream as it is. Nothing without a drawer.
class EzDrawDamageDirDrawer : public DamageDirDrawer {
 public:
  explicit EzDrawDamageDirDrawer(EzDraw* draw) : draw_(draw) {}
  void Begin() override { begun_ = false; }
  void Dot(tl_float32 x, tl_float32 y, tl_float32 radius) override;

 private:
  EzDraw* draw_;
  bool begun_ = false;
};

class DamageDirIndicatorImp {
 public:
  static constexpr tl_int32 kBins = 36;

  struct Hit {
    Hit* next = nullptr;
    tl_float32 direction[3] = {};
    tl_float32 strength = 0.0f;
    tl_float32 life = 1.0f;
  };

  // Made when none exists (null when it cannot be made); freed and cleared.
  static DamageDirIndicatorImp* Create();
  static void Destroy();
  static DamageDirIndicatorImp* GetInstance();

  DamageDirIndicatorImp() {}
  // The debug node leaves its parent, every hit is freed.
  virtual ~DamageDirIndicatorImp();
  DamageDirIndicatorImp(const DamageDirIndicatorImp&) = delete;
  DamageDirIndicatorImp& operator=(const DamageDirIndicatorImp&) = delete;

  // A hit from the direction (its horizontal part, made unit length; a horizontal length
  // squared of 0 or infinite is stored as the direction instead) with life 1 s, at the
  // head of the list. A direction that is not finite is ignored.
  void AddHit(const tl_float32 (&direction)[3], tl_float32 strength);
  // Ages the hits by dt (those at 0 or below are freed), bins the others around the
  // camera's forward axis and draws every lit sector.
  void Update(const tl_float32 (&forward)[3], tl_float32 dt, DamageDirDrawer* drawer);
  void ClearNodes();

  const tl_float32* GetBins() const { return bins_; }
  const Hit* GetHits() const { return hits_; }

 private:
  Hit* hits_ = nullptr;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  tl_float32 bins_[kBins] = {};
};

// 1 / sqrt(x) in single precision: 0 gives +inf, a negative x NaN.
tl_float32 ReciprocalSqrtF(tl_float32 x);

}  // namespace NS_ZARN
