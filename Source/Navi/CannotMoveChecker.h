// Whether a character walking towards a steering point has stopped making progress: over
// a sampling span it adds up how far the character moved while the steering point was
// farther than a least distance, and flags it stuck when that stays below a threshold.
// Two checkers run side by side, a short and a long one, with process-wide tuning values.
#pragma once

#include "Math/MathTypes.h"

namespace NS_ZARN {

struct CannotMoveTuning {
  tl_float32 samplingSpan;  // "判定期間[s] sampling span: %f" (the long one: "判定期間 ロング版[s] ...")
  tl_float32 moveLength;    // "移動しているとみなす距離[m] move length threshold: %f"
  tl_float32 desireLength;  // "判定を行う移動目標からの最低距離[m]desire move length: %f"
};
// The short (index 0) and the long (index 1) checker's values.
CannotMoveTuning& GetCannotMoveTuning(bool longChecker);

class CannotMoveChecker {
 public:
  explicit CannotMoveChecker(bool longChecker = false) : long_(longChecker ? 1 : 0) {}
  void Update(const Vec4& steering, const Vec4& position, tl_float32 dt);
  void Reset() { elapsed_ = moved_ = 0.0f, stuck_ = 0; }
  bool IsStuck() const { return stuck_ != 0; }
  bool IsLong() const { return long_ != 0; }
  tl_float32 GetElapsed() const { return elapsed_; }
  tl_float32 GetMoved() const { return moved_; }

 private:
  tl_float32 elapsed_ = 0.0f;
  tl_float32 moved_ = 0.0f;
  tl_uint8 stuck_ = 0;
  tl_uint8 long_;
  Vec4 last_ = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace NS_ZARN
