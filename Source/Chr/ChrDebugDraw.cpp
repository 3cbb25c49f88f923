// The characters' debug drawing into the field's debug drawer (EzDraw): the hit capsule
// with the name, the synchronisation, update-level and counter spheres, the facing
// arrow, the ladder ends and the player's blood-mark points; and the hand-over of the
// "Animation" node to the animation controller.
#include <cmath>

#include "Math/MathTypes.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/AnimDebugDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrDebugDraw.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrLadder.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Havok/QVHKPlusGraphics.h"

namespace NS_ZARN {

namespace chr_debug_draw {

ChrDebugDrawLinks g_base;
ChrDebugDrawLinks* g_links = nullptr;

// The capsule commands of the shared shape helpers, recorded into EzDraw.
class EzDrawCapsuleSink : public DbgDrawCapsuleSink {
 public:
  // Set by GetEzDrawCapsuleSink before the sink is handed out; the methods below use it without a
  // null test.
  EzDraw* ez = nullptr;
  void SetPrimaryColor(const tl_float32* rgba) override {
    const tl_float32 c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    ez->GetState()->SetPrimaryColor(c);
  }
  void SetSecondaryColor(const tl_float32* rgba) override {
    const tl_float32 c[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    ez->GetState()->SetSecondaryColor(c);
  }
  void FlushState(tl_uint32 mask) override { ez->GetCommandBuffer()->FlushState(mask); }
  void AddCapsule(const Mtx44& placement) override {
    Mtx34 m;
    // The shape helpers give a 4x4 placement, while the drawer takes a 3x4 one.
    Matrix34FromMatrix44(&m, &placement);
    ez->DrawCapsule(m);
  }
};
// A single instance serves all callers, so asking for a sink over another drawer also redirects
// pointers handed out earlier.
EzDrawCapsuleSink g_sink;

// The animation controllers' skeleton lines, bone names and motion traces.
class EzDrawAnimSink : public AnimDebugDrawSink {
 public:
  EzDraw* ez = nullptr;
  void SetColor(const tl_float32 (&rgba)[4]) override { ez->GetState()->SetColors(rgba, rgba); }
  void AddLine3D(const Vec4& from, const Vec4& to) override { ez->DrawLine(from, to); }
  void AddText3D(const Vec4& at, const tl_wchar* text) override { ez->DrawText3D(at, text); }
};
EzDrawAnimSink g_animSink;

// Sets an opaque colour in the drawer's state, so it has to come before the shape it is meant for.
void SetColour(EzDraw* ez, tl_float32 r, tl_float32 g, tl_float32 b) {
  const tl_float32 c[4] = {r, g, b, 1.0f};
  ez->GetState()->SetColors(c, c);
}

// Both sizes are zeroed first, so a character without a controller or Havok body yields 0 and 0,
// which DrawDebug replaces with its own fallback sizes.
void Capsule(const ChrIns& chr, tl_float32* radius, tl_float32* height) {
  *radius = 0.0f;
  *height = 0.0f;
  const ChrCtrl* ctrl = chr.GetCtrl();
  if (ctrl && ctrl->havokChara) ctrl->havokChara->GetCapsule(radius, height);
}

// Raises the point along y and sets w to 1: a y of 2 with a rise of 1.5 gives 3.5.
Vec4 At(const tl_float32 p[4], tl_float32 rise) { return Vec4{p[0], p[1] + rise, p[2], 1.0f}; }

}  // namespace chr_debug_draw

ChrDebugDrawLinks& GetChrDebugDrawLinks() { return chr_debug_draw::g_links ? *chr_debug_draw::g_links : chr_debug_draw::g_base; }
// Only the pointer is kept, so the object must outlive its use here or be replaced with null
// first.
void SetChrDebugDrawLinks(ChrDebugDrawLinks* links) { chr_debug_draw::g_links = links; }

EzDraw* ChrDebugDrawLinks::GetEzDraw() { return GetWorldDebugEzDraw(); }

DbgDrawCapsuleSink* GetEzDrawCapsuleSink(EzDraw* ez) {
  if (!ez) return nullptr;
  chr_debug_draw::g_sink.ez = ez;
  return &chr_debug_draw::g_sink;
}

DbgDrawCapsuleSink* GetChrDebugCapsuleSink() { return GetEzDrawCapsuleSink(GetChrDebugDrawLinks().GetEzDraw()); }

AnimDebugDrawSink* GetChrAnimDebugSink() {
  EzDraw* ez = GetChrDebugDrawLinks().GetEzDraw();
  if (!ez) return nullptr;
  chr_debug_draw::g_animSink.ez = ez;
  return &chr_debug_draw::g_animSink;
}

DbgDrawCapsuleSink* ChrLadderLinks::GetDebugSink() { return GetChrDebugCapsuleSink(); }

void ChrIns::AttachDebugLabel() {
  // Both the menu node and the controller must exist; the animation controller is optional and
  // builds its entries ahead of the controller's.
  if (!debugLabelNode || !ctrl) return;
  if (ctrl->animCtrl) ctrl->animCtrl->BuildDebugMenu(debugLabelNode);
  ctrl->BuildDebugMenu(debugLabelNode);
}

// Parts that need the drawer are skipped when it is null, but the controller, ladder and
// manipulator are still called and the request bits still cleared.
void ChrIns::DrawDebug() {
  using namespace chr_debug_draw;
  ChrDebugDrawLinks& links = GetChrDebugDrawLinks();
  EzDraw* ez = links.GetEzDraw();
  const WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  // 1: the model's dummy polygons (the global filter: 0 all, else one selection).
  if (ez && (debugFlags2 & 0x10) && !IsPlayerIns()) links.DrawModelDummies(*this, DebugDummyPolyFilter(), ez);
  // 2: the controller's drawing.
  if (ctrl) ctrl->DrawDebug();
  ladder.DrawDebug();
  if (ez) {
    tl_float32 p[4] = {0, 0, 0, 1};
    GetPhysicsPosition(p);
    tl_float32 radius = 0.0f, height = 0.0f;
    Capsule(*this, &radius, &height);
    // 3: the hit capsule and the name above it.
    if ((debugFlags & 0x0F) || dbg.drawHitAll) {
      // Entry state 2 gets the orange capsule; any other state, or no entry at all, gets the blue
      // one.
      if (entry && entry->state == 2) {
        SetColour(ez, 0.945f, 0.411f, 0.101f);
      } else {
        SetColour(ez, 0.211f, 0.478f, 0.639f);
      }
      const tl_float32 r = radius > 0.0f ? radius : 0.3f;
      // The height is kept to at least two radii so that the end points cannot cross. Radius 0.4
      // and height 1.8 put them at 0.4 and 1.4 above the position; with no capsule, r is 0.3, h is
      // 0.6 and both ends meet at 0.3.
      const tl_float32 h = height > 2.0f * r ? height : 2.0f * r;
      EzDrawCapsule(At(p, h - r), At(p, r), ez, r);
      EzDrawState* state = ez->GetState();
      state->textSize = 24.0f;
      state->textColor = 0xFFFFFFFFu;
      // The text size and colour are written straight into the state, so their dirty bits are
      // raised here by hand.
      state->dirty |= EzDrawState::kDirtyTextSize | EzDrawState::kDirtyTextColor;
      ez->DrawText3D(At(p, h + 0.1f), debugName.c_str());
    }
    const tl_float32 head = height > 0.0f ? height : 1.0f;
    // Remembered for the counter sphere, which would otherwise be drawn at the same point.
    bool syncSphere = false;
    // 4: a character this machine synchronises.
    if (dbg.showLocalNpc && netSyncId >= 0 && GetChrWorldLinks().HasNetSyncEntry(netSyncId)) {
      SetColour(ez, 0.945f, 0.945f, 0.945f);
      EzDrawSphere(At(p, head), ez, 0.15f);
      syncSphere = true;
    }
    // 5: the update level.
    if (dbg.showOmission) {
      // White is tested first, so a character with no entry or an entry state other than 2 stays
      // white even at level 0. After that, 0 is green, 2 is blue and any remaining level, such as
      // 1, is red.
      if (!entry || entry->state != 2 || skipLevel == -1 || skipLevel == -2) {
        SetColour(ez, 1.0f, 1.0f, 1.0f);
      } else if (skipLevel == 0) {
        SetColour(ez, 0.0f, 1.0f, 0.0f);
      } else if (skipLevel == 2) {
        SetColour(ez, 0.0f, 0.0f, 1.0f);
      } else {
        SetColour(ez, 1.0f, 0.0f, 0.0f);
      }
      EzDrawSphere(At(p, head + 0.3f), ez, 0.1f);
    }
    // 6: the facing direction.
    if (debugFlags2 & 0x40) {
      tl_float32 front[4] = {0, 0, 1, 0};
      GetFrontDirection(front);
      SetColour(ez, 0.101f, 0.211f, 0.894f);
      const Vec4 dir = {front[0], front[1], front[2], 0.0f};
      // The arrow scales with the capsule: radius 0.4 gives a length of 0.6 and a second size of
      // 0.15, starting at half the head height.
      const tl_float32 length = 1.5f * (radius > 0.0f ? radius : 0.3f);
      EzDrawArrow(At(p, head * 0.5f), dir, length, length * 0.25f, ez);
    }
    // 7: the counter state.
    if ((debugFlags3 & 0x20) && HasSpecialEffectFlag(110)) {
      SetColour(ez, 0.75f, 0.75f, 0.125f);
      // With a head height of 1.8 the sphere sits at 1.8, or at 2.1 when the synchronisation
      // sphere already holds that place.
      EzDrawSphere(At(p, syncSphere ? head + 0.3f : head), ez, 0.15f);
    }
  }
  // 8: the manipulator's drawing; the one-frame requests end.
  if (ChrManipulator* m = GetActiveManipulator()) m->DrawDebug();
  // The mask clears bits 0x01, 0x02 and 0x08 but keeps 0x04, which therefore goes on showing the
  // capsule every frame. For example, 0x4F becomes 0x44, so the 0x40 bit that Kill reads also
  // survives.
  debugFlags = static_cast<tl_uint8>(debugFlags & ~0x0B);
}

void PlayerIns::DrawDebug() {
  ChrDebugDrawLinks& links = GetChrDebugDrawLinks();
  if (EzDraw* ez = links.GetEzDraw()) {
    // 1, 2: the assembled model's dummy polygons.
    if (drawWeaponDummyPoly) links.DrawAsmDummies(*this, 0, true, ez);
    // The base drawing leaves players out of its model dummy pass, so the same flag and filter are
    // handled here for the assembled model.
    if (debugFlags2 & 0x10) links.DrawAsmDummies(*this, DebugDummyPolyFilter(), false, ez);
    // 3: the replay's first point and the point the game manager keeps.
    tl_float32 first[4], kept[4];
    // Both points are uninitialised until the call returns true, so they are read only inside this
    // branch.
    if (drawBloodMarkPos && links.GetBloodMarkPoints(*this, first, kept)) {
      tl_float32 radius = 0.0f, height = 0.0f;
      chr_debug_draw::Capsule(*this, &radius, &height);
      // The marks scale with the player's capsule: a height of 1.8 gives a radius of 0.72.
      const tl_float32 r = height / 2.5f;
      chr_debug_draw::SetColour(ez, 0.545f, 0.545f, 0.945f);
      EzDrawSphere(chr_debug_draw::At(first, 0.0f), ez, r);
      chr_debug_draw::SetColour(ez, 0.9f, 0.25f, 0.35f);
      EzDrawSphere(chr_debug_draw::At(kept, 0.0f), ez, r);
    }
  }
  // Called outside the drawer test, so the shared drawing and the clearing of the request bits
  // happen for players even without a drawer.
  ChrIns::DrawDebug();
}

}  // namespace NS_ZARN
