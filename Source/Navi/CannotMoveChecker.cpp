/*
 * Gathers movement and elapsed time from call to call while the steering point is far enough away,
 * and judges them once per sampling span.
 */
#include "Source/Navi/CannotMoveChecker.h"

#include <cmath>

namespace NS_ZARN {

namespace {
CannotMoveTuning g_tuning[2] = {{1.0f, 0.2f, 0.1f}, {3.0f, 2.0f, 0.1f}};

tl_float32 Distance(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

CannotMoveTuning& GetCannotMoveTuning(bool longChecker) { return g_tuning[longChecker ? 1 : 0]; }

void CannotMoveChecker::Update(const Vec4& steering, const Vec4& position, tl_float32 dt) {
  const CannotMoveTuning& t = GetCannotMoveTuning(long_ != 0);
  if (Distance(steering, position) > t.desireLength) {
    moved_ += Distance(position, last_);
    elapsed_ += dt;
  } else {
    moved_ = elapsed_ = 0.0f;
  }
  stuck_ = 0;
  if (elapsed_ > t.samplingSpan) {
    // With the short values, 0.15 m in just over 1 s is below 0.2 m and raises the flag for this
    // call.
    stuck_ = moved_ < t.moveLength ? 1 : 0;
    moved_ = elapsed_ = 0.0f;
  }
  last_ = position;
}

}  // namespace NS_ZARN
