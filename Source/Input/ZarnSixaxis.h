// The six-axis gesture detector: keeps the last 32 frames of the four motion values
// (virtual analogs 12 to 15 of the active user's pad device), cuts each channel's
// frame-to-frame changes into runs of equal sign and classifies the last completed
// movement. The pad manager updates it every frame and says whether recognition is
// wanted. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;

// The debug drawer as the input side uses it: the six-axis view's 2D lines, and the
// rumble manager's spheres and labels (a drawer without them draws nothing there).
class EzDrawLink {
 public:
  virtual ~EzDrawLink() {}
  virtual void SetPrimaryColor(float r, float g, float b, float a) = 0;
  virtual void DrawLine2D(float x0, float y0, float x1, float y1) = 0;
  virtual void SetSecondaryColor(float, float, float, float) {}
  virtual void DrawSphere(const float (&)[4], float) {}
  virtual float GetTextSize() const { return 0.0f; }
  virtual void SetTextSize(float) {}
  // A label at a world position.
  virtual void DrawLabel(const float (&)[4], const tl_wchar*) {}
};

// Recognition is held back while any menu-state flag but bits 7, 11 and 31 is set (read
// through the pad queries' menu link; none without one).
class ZarnSixaxis {
 public:
  static constexpr tl_int32 kFrames = 32;
  static constexpr tl_int32 kChannels = 4;
  static constexpr tl_int32 kFirstAnalog = 12;
  enum tag_GESTURE_TYPE : tl_int32 {
    kNone = -1,
    kSwing0Negative = 2,
    kSwing0Positive = 3,
    kChannel3PositiveAfterNegative = 6,
    kChannel3NegativeAfterPositive = 7,
    kSwing1Negative = 8,
    kSwing1Positive = 9,
    kTooManyRuns = 12,
  };

  struct Frame {
    float value[kChannels];
    float delta[kChannels];
    float runPeak[kChannels];
  };
  struct Run {
    float peak;
    tl_int32 length;
    float sign;
  };

  ZarnSixaxis();
  virtual ~ZarnSixaxis();
  ZarnSixaxis(const ZarnSixaxis&) = delete;
  ZarnSixaxis& operator=(const ZarnSixaxis&) = delete;

  virtual void RegisterDebugMenu(DbgMenuNode* parent);
  void Update(bool recognise);
  // Nothing unless the debug view is switched on and there is a drawer.
  void DrawDebug(EzDrawLink* drawer) const;

  tl_int32 GetGestureType() const { return gestureType_; }
  bool IsRecognising() const { return recognising_; }
  void SetDebugDraw(bool on) { debugDraw_ = on; }
  // Position 0 is the newest frame.
  const Frame& GetFrame(tl_int32 position) const { return history_[(cursor_ + position) % kFrames]; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

 private:
  void FindRuns();
  void Classify();

  tl_int32 cursor_ = 0;
  Frame history_[kFrames] = {};
  Run runs_[kChannels][kFrames] = {};
  tl_int32 runCount_[kChannels] = {};
  float boundMul_[kChannels] = {1.3f, 1.0f, 1.0f, 0.7f};
  tl_int32 gestureType_ = kNone;
  bool recognising_ = false;
  DbgMenuItemNode* debugNode_ = nullptr;
  bool debugDraw_ = false;
};

}  // namespace NS_ZARN
