/*
 * Requests and setters write only to the layers; the final colour and the menu state stay as they
 * were until the next Update. Update runs two passes, first moving the layers, then blending them,
 * so a frame never mixes old and new layer colours. No start colour is kept: each step works from
 * the current colour, so a request made in mid-fade goes on from there. The debug page is given
 * pointers into the same layers, which makes its edits part of that path. Create comes before any
 * use of GetInstance, which returns null until then and again after Destroy.
 */
#include "Source/Menu/FadeMan.h"

#include <cstddef>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

namespace {
FadeMan* g_fadeMan = nullptr;
}  // namespace

// Alpha sits in the top byte: 0x80FF0000 gives r = 1, g = b = 0 and a = 128/255, about 0.502.
FadeColour FadeColourFromWord(tl_uint32 word) {
  FadeColour c;
  c.b = static_cast<tl_float32>(word & 0xFFu) / 255.0f;
  c.g = static_cast<tl_float32>((word >> 8) & 0xFFu) / 255.0f;
  c.r = static_cast<tl_float32>((word >> 16) & 0xFFu) / 255.0f;
  c.a = static_cast<tl_float32>((word >> 24) & 0xFFu) / 255.0f;
  return c;
}

// The debug page edits a layer's colours as four-float vectors.
static_assert(sizeof(FadeColour) == sizeof(Vec4) && alignof(FadeColour) == alignof(Vec4));
// BuildDebugPage casts FadeColour pointers to Vec4 pointers, so X must land on red and W on alpha.
// Reordering the members of FadeColour breaks the build here instead of mixing up the editors.
static_assert(offsetof(FadeColour, r) == offsetof(Vec4, x) && offsetof(FadeColour, a) == offsetof(Vec4, w));

// The formats of the layer editors, made once and shared by the seven layers.
struct FadeManDebugTemplates {
  // The order matters: BuildDebugPage takes entries 0..3 for the current colour and 4..7 for the
  // target, each in the order red, green, blue, alpha.
  DbgMenuTweakerTemplate<tl_float32> colour[8] = {
      {u"current Col Red: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"current Col Green: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"current Col Blue: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"current Col Alpha: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"target Col Red: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"target Col Green: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"target Col Blue: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
      {u"target Col Alpha: %0.0f", 0.0f, 1.0f, 1.0f / 255.0f, 0, 255.0f},
  };
};

// A further call while the instance exists returns true and ignores its node, so the debug page
// can only come from the call that makes the instance.
bool FadeMan::Create(DbgMenuNode* debugNode) {
  if (!g_fadeMan) {
    g_fadeMan = new (alignof(FadeMan), GetMenuManLinks().GetMenuHeap()) FadeMan();
    if (g_fadeMan) g_fadeMan->BuildDebugPage(debugNode);
  }
  return g_fadeMan != nullptr;
}

FadeMan::~FadeMan() {
  // The page goes first, because its colour editors were given pointers into debugTemplates_.
  DbgMenuRemoveOwned(debugNode_);
  delete debugTemplates_;
  debugTemplates_ = nullptr;
}

void FadeMan::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Fade Man");
  if (!debugNode_) return;
  const Vec4* final = reinterpret_cast<const Vec4*>(&finalColour_);
  DbgMenuAddOwned(debugNode_, new DbgMenuValLabel_Vec4AL_X(final));
  DbgMenuAddOwned(debugNode_, new DbgMenuValLabel_Vec4AL_Y(final));
  DbgMenuAddOwned(debugNode_, new DbgMenuValLabel_Vec4AL_Z(final));
  DbgMenuAddOwned(debugNode_, new DbgMenuValLabel_Vec4AL_W(final));
  // If this allocation fails, the loop below adds no layer editors, but the final colour labels
  // and the two test entries still appear.
  debugTemplates_ = new (std::nothrow) FadeManDebugTemplates();
  for (tl_uint32 i = 0; i < kLayers && debugTemplates_; ++i) {
    DbgMenuStaticNoLabelNode* layer = AddDbgMenuStaticNoLabelNode(debugNode_, static_cast<tl_int32>(i), u"Layer Data");
    if (!layer) continue;
    FadeLayer& l = layers_[i];
    AddDbgMenuTweaker<tl_float32>(layer, &l.remaining, u"remainTime: %.3f", 0.0f, 1000.0f, 1.0f, 0, 1.0f);
    Vec4* vectors[2] = {reinterpret_cast<Vec4*>(&l.current), reinterpret_cast<Vec4*>(&l.target)};
    for (tl_int32 v = 0; v < 2; ++v) {
      // v = 0 starts at entry 0 for the current colour, v = 1 at entry 4 for the target.
      const DbgMenuTweakerTemplate<tl_float32>* t = &debugTemplates_->colour[v * 4];
      DbgMenuAddOwned(layer, new DbgMenuTemplateTweaker_Vec4AL_X(&t[0], vectors[v]));
      DbgMenuAddOwned(layer, new DbgMenuTemplateTweaker_Vec4AL_Y(&t[1], vectors[v]));
      DbgMenuAddOwned(layer, new DbgMenuTemplateTweaker_Vec4AL_Z(&t[2], vectors[v]));
      DbgMenuAddOwned(layer, new DbgMenuTemplateTweaker_Vec4AL_W(&t[3], vectors[v]));
    }
  }
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<FadeMan>(u"Start Fade Test[push enter]", this, &StartFadeTest, 0));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<FadeMan>(u"Start Fade Test2[push enter]", this, &StartFadeTest, 1));
}

void FadeMan::StartFadeTest(FadeMan* fades, tl_int32 layer) {
  if (!fades) return;
  // Setting transparent white at once gives the test a known start. Both words carry white, so
  // only alpha moves during the three seconds of the second request, and the layer is left opaque
  // white.
  fades->RequestFade(static_cast<tl_uint32>(layer), 0x00FFFFFFu, 0.0f);
  fades->RequestFade(static_cast<tl_uint32>(layer), 0xFFFFFFFFu, 3.0f);
}

void FadeMan::Destroy() {
  FadeMan* instance = g_fadeMan;
  // Cleared before the delete, so that GetInstance already answers null while the destructor runs.
  // A second Destroy finds null and does nothing.
  g_fadeMan = nullptr;
  if (instance) TLDelete(instance);
}

bool FadeMan::Exists() { return g_fadeMan != nullptr; }
FadeMan* FadeMan::GetInstance() { return g_fadeMan; }

void FadeMan::Update(tl_float32 dt) {
  for (FadeLayer& layer : layers_) {
    if (layer.paused) continue;
    // Landing exactly on the target avoids overshoot on a long frame. For a dt of 0 or more it
    // also catches a remaining time of 0, which would otherwise be the divisor below.
    if (dt >= layer.remaining) {
      layer.current = layer.target;
      layer.remaining = 0.0f;
      continue;
    }
    // Dividing by the time left, not the full duration, keeps the motion linear. From 0 to 1 over
    // 3 s with dt = 1: t = 1/3 gives 0.333, then t = 1/2 gives 0.667, then the branch above sets
    // 1.
    const tl_float32 t = dt / layer.remaining;
    layer.current.r += (layer.target.r - layer.current.r) * t;
    layer.current.g += (layer.target.g - layer.current.g) * t;
    layer.current.b += (layer.target.b - layer.current.b) * t;
    layer.current.a += (layer.target.a - layer.current.a) * t;
    layer.remaining -= dt;
  }
  FadeColour acc;
  tl_float32 transmittance = 1.0f;
  for (const FadeLayer& layer : layers_) {
    if (layer.hidden) continue;
    const FadeColour& l = layer.current;
    const tl_float32 a = l.a;
    // The sum starts from black, so each colour ends up weighted by its own alpha and by what
    // later layers let through. Later layers therefore lie on top.
    acc.r += (l.r - acc.r) * a;
    acc.g += (l.g - acc.g) * a;
    acc.b += (l.b - acc.b) * a;
    acc.a += (l.a - acc.a) * a;
    transmittance *= 1.0f - a;
  }
  const tl_float32 coverage = 1.0f - transmittance;
  // The weights in acc add up to the coverage, so dividing restores the unweighted colour. White
  // at alpha 0.5 under red at 0.5 gives acc.r = 0.75, acc.g = 0.25 and coverage 0.75, hence red 1,
  // green 0.333. At zero coverage the division is skipped and the old red, green and blue stay.
  if (coverage > 0.0f) {
    finalColour_.r = acc.r / coverage;
    finalColour_.g = acc.g / coverage;
    finalColour_.b = acc.b / coverage;
  }
  finalColour_.a = coverage;
  if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(34, finalColour_.a > 0.0f ? 1 : 0);
}

bool FadeMan::RequestFade(tl_uint32 layer, tl_uint32 colour, tl_float32 time) {
  if (layer >= kLayers) return false;
  FadeLayer& l = layers_[layer];
  l.target = FadeColourFromWord(colour);
  l.remaining = time;
  // A negative time stays in remaining until the next Update of an unpaused layer sets it to 0;
  // IsLayerDone already counts it as done.
  if (time <= 0.0f) l.current = l.target;
  return true;
}

void FadeMan::SetFadeTarget(tl_uint32 layer, const FadeColour& colour, tl_float32 time) {
  if (layer >= kLayers) return;
  FadeLayer& l = layers_[layer];
  l.target = colour;
  l.remaining = time;
  if (time <= 0.0f) {
    l.current = colour;
    l.remaining = 0.0f;
  }
}

void FadeMan::SetLayerColour(tl_uint32 layer, const FadeColour& colour) {
  if (layer >= kLayers) return;
  // The target has to change too: with no time left, the next Update copies it over the current
  // colour.
  layers_[layer].target = colour;
  layers_[layer].current = colour;
  layers_[layer].remaining = 0.0f;
}

void FadeMan::SetLayerHidden(tl_uint32 layer, bool flag) {
  if (layer < kLayers) layers_[layer].hidden = flag ? 1 : 0;
}

bool FadeMan::IsLayerHidden(tl_uint32 layer) const { return layer < kLayers && layers_[layer].hidden != 0; }

void FadeMan::SetLayerPaused(tl_uint32 layer, bool flag) {
  if (layer < kLayers) layers_[layer].paused = flag ? 1 : 0;
}

// A layer out of range counts as done, so a caller waiting on it is not held up. A layer paused
// with time left stays undone until it is resumed or set anew.
bool FadeMan::IsLayerDone(tl_uint32 layer) const { return layer >= kLayers || layers_[layer].remaining <= 0.0f; }

tl_float32 FadeMan::GetRemaining(tl_uint32 layer) const { return layer < kLayers ? layers_[layer].remaining : 0.0f; }

FadeColour FadeMan::GetLayerColour(tl_uint32 layer) const { return layer < kLayers ? layers_[layer].current : FadeColour(); }

}  // namespace NS_ZARN
