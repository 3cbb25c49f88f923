// The game flow's menu hooks over the menu layer: the fade layers of the fade manager
// the menu manager makes. Installed before the program entry; everything answers as
// without a fade manager while there is none.
#include "Source/Menu/FadeMan.h"
#include "Source/Task/MenuFlowHooks.h"

namespace NS_ZARN {

namespace {

// Clamps to 0..1 before scaling, since converting an out-of-range float to a byte is undefined.
// Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
tl_uint8 FadeByte(tl_float32 v) {
  const tl_float32 clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
  return static_cast<tl_uint8>(clamped * 255.0f + 0.5f);
}

bool RequestFade(tl_uint32 layer, tl_uint32 colour, tl_float32 time) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades && fades->RequestFade(layer, colour, time);
}
void SetFadeLayerColour(tl_uint32 layer, tl_uint32 colour) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->SetLayerColour(layer, FadeColourFromWord(colour));
}
tl_float32 GetFadeRemaining(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetRemaining(layer) : 0.0f;
}
// Packs the colour as 0xAARRGGBB: opaque red gives 0xFFFF0000. The 0 returned without a fade
// manager is the same word as fully transparent black.
tl_uint32 GetFadeLayerColour(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return 0;
  const FadeColour c = fades->GetLayerColour(layer);
  return static_cast<tl_uint32>(FadeByte(c.a)) << 24 | static_cast<tl_uint32>(FadeByte(c.r)) << 16 |
         static_cast<tl_uint32>(FadeByte(c.g)) << 8 | FadeByte(c.b);
}
tl_float32 GetFadeLayerAlpha(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetLayerColour(layer).a : 0.0f;
}
tl_float32 GetFadeTargetRed(tl_uint32 layer) {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetLayerTarget(layer).r : 0.0f;
}
tl_float32 GetCombinedFadeAlpha() {
  FadeMan* fades = FadeMan::GetInstance();
  return fades ? fades->GetFinalColour().a : 0.0f;
}
// Both flags are written on each call, so a caller changing one must pass the other's present
// state too.
void SetFadeLayerFlags(tl_uint32 layer, bool hidden, bool paused) {
  FadeMan* fades = FadeMan::GetInstance();
  if (!fades) return;
  fades->SetLayerHidden(layer, hidden);
  fades->SetLayerPaused(layer, paused);
}
void UpdateFades(tl_float32 dt) {
  if (FadeMan* fades = FadeMan::GetInstance()) fades->Update(dt);
}

// Filled by position. GetFadeRemaining, GetFadeLayerAlpha and GetFadeTargetRed share one
// signature, so swapping them would compile and return wrong numbers.
const MenuFlowHooks kMenuFlowHooks = {&RequestFade,       &SetFadeLayerColour, &GetFadeRemaining,
                                      &GetFadeLayerColour, &GetFadeLayerAlpha,  &GetFadeTargetRed,
                                      &GetCombinedFadeAlpha, &SetFadeLayerFlags, &UpdateFades};
// The comma expression runs the installation while this file's statics are initialised; the bool
// exists just to carry it. The table has static storage, so its address stays valid.
[[maybe_unused]] const bool g_menuFlowHooked = (SetMenuFlowHooks(&kMenuFlowHooks), true);

}  // namespace

}  // namespace NS_ZARN
