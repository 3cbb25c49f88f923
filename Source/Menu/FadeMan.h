// The screen-fade compositor: seven colour layers, each moving linearly from the colour
// it shows to a target colour over a requested time. Once a frame the update advances
// every layer, composites the visible ones (0 first) into one final colour and tells the
// menu manager (state 34) whether anything is visible. The fade plate dialog draws the
// final colour over the whole picture. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Red, green, blue, alpha, each nominally 0..1.
struct alignas(16) FadeColour {
  tl_float32 r = 0.0f;
  tl_float32 g = 0.0f;
  tl_float32 b = 0.0f;
  tl_float32 a = 0.0f;
};

// 0xAARRGGBB, each byte divided by 255.
FadeColour FadeColourFromWord(tl_uint32 word);

struct FadeLayer {
  FadeColour current;
  FadeColour target;
  tl_float32 remaining = 0.0f;  // seconds; 0 or below: done
  tl_uint8 paused = 0;          // not advanced (still composited)
  tl_uint8 hidden = 0;          // not composited (its time still runs)
};

class DbgMenuNode;
class DbgMenuStaticLabelNode;
struct FadeManDebugTemplates;

class FadeMan {
 public:
  static constexpr tl_uint32 kLayers = 7;

  // Makes the one instance on the menu heap, its debug page ("Fade Man") under the node
  // when one is given; whether it exists.
  static bool Create(DbgMenuNode* debugNode = nullptr);
  static void Destroy();
  static bool Exists();
  static FadeMan* GetInstance();

  // Releases the debug page.
  virtual ~FadeMan();
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode_; }

  void Update(tl_float32 dt);
  // False for a layer above 6. A time of 0 or below shows the target at once.
  bool RequestFade(tl_uint32 layer, tl_uint32 colour, tl_float32 time);
  // The setters and getters below ignore (or answer neutrally for) layers outside 0..6.
  void SetFadeTarget(tl_uint32 layer, const FadeColour& colour, tl_float32 time);
  void SetLayerColour(tl_uint32 layer, const FadeColour& colour);
  void SetLayerHidden(tl_uint32 layer, bool flag);
  bool IsLayerHidden(tl_uint32 layer) const;
  void SetLayerPaused(tl_uint32 layer, bool flag);
  bool IsLayerDone(tl_uint32 layer) const;
  bool IsFadeDone() const { return IsLayerDone(0); }
  tl_float32 GetRemaining(tl_uint32 layer) const;
  const FadeColour& GetFinalColour() const { return finalColour_; }
  FadeColour GetLayerColour(tl_uint32 layer) const;
  FadeColour GetLayerTarget(tl_uint32 layer) const { return layer < kLayers ? layers_[layer].target : FadeColour(); }
  FadeColour GetTopLayerTarget() const { return layers_[kLayers - 1].target; }

 private:
  void BuildDebugPage(DbgMenuNode* parent);
  // The debug page's push entries: the test fade of layer 0 (param 0) or 1 (param 1).
  static void StartFadeTest(FadeMan* fades, tl_int32 layer);

  FadeLayer layers_[kLayers];
  FadeColour finalColour_;
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
  FadeManDebugTemplates* debugTemplates_ = nullptr;
};

}  // namespace NS_ZARN
