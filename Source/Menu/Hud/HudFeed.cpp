/*
 * Copies game facts from HudLinks into the records MenuMan holds for the HUD: floating player
 * gauges, the lock-on mark, enemy gauges and condition messages. The three position feeds share
 * ProjectToMenuScreen and treat a missing camera like a failed projection. The sight turn, the
 * last lock-on place and the notice edges persist between calls until ResetHudFeed clears them.
 * The HUD companions are also created, updated and destroyed here.
 */
#include "Source/Menu/Hud/HudFeed.h"

#include <cmath>

#include "Source/Menu/Hud/HudDamageDir.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/HudResistGauge.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

namespace {

struct StateNotice {
  tl_int32 kind;
  tl_int32 msgId;
};
const StateNotice kStateNotices[] = {{2, 10010771}, {5, 10010772}, {6, 10010770}, {116, 10010776}};
constexpr tl_int32 kStateCount = sizeof(kStateNotices) / sizeof(kStateNotices[0]);

// One edge per entry of kStateNotices, at the same index.
bool g_stateEdges[kStateCount] = {};
// Weapons: low 0..7, broken 8..15; protectors: low 16..19, broken 20..23.
bool g_equipEdges[24] = {};

// The turn of the floating records' line-of-sight test; the last shown sight place
// (x, y and the projection's depth).
tl_int32 g_sightTurn = 0;
float g_lastSight[3] = {};

// Posts on the rise of the source; the edge clears when the source is off.
bool Rise(bool& edge, bool on) {
  if (!on) {
    edge = false;
    return false;
  }
  // Still on since an earlier call. A source reading on, on, off, on posts at the first and fourth
  // call.
  if (edge) return false;
  edge = true;
  return true;
}

}  // namespace

void CreateHudSingletons() {
  ItemGetMenuManImpl::GetInstance();
  ResistGaugeMenuManImpl::GetInstance();
}

void DestroyHudSingletons() {
  ItemGetMenuManImpl::Destroy();
  ResistGaugeMenuManImpl::Destroy();
}

void UpdateHudCompanions() {
  if (ItemGetMenuManImpl* items = ItemGetMenuManImpl::Find()) items->Update();
  if (ResistGaugeMenuManImpl* resist = ResistGaugeMenuManImpl::Find()) resist->Sync();
}

void CreateDamageDirIndicator() { DamageDirIndicatorImp::Create(); }
void DestroyDamageDirIndicator() { DamageDirIndicatorImp::Destroy(); }

// Points are row vectors, with the translation in the matrices' last row. On failure neither
// output is written, so callers set their own off-screen values. Success does not mean inside the
// screen: a point beyond the right edge returns true with x above 1280.
bool ProjectToMenuScreen(const float (&view)[4][4], const float (&projection)[4][4], float nearDistance,
                         const float (&point)[3], float (&out)[3], float* clipDepth) {
  float v[4];
  for (int c = 0; c < 4; ++c) v[c] = point[0] * view[0][c] + point[1] * view[1][c] + point[2] * view[2][c] + view[3][c];
  // Written as a negated comparison so that NaN fails too; a point exactly at the near distance is
  // also refused.
  if (!(v[2] > nearDistance) || !std::isfinite(v[2])) return false;
  float q[4];
  for (int c = 0; c < 4; ++c) {
    q[c] = v[0] * projection[0][c] + v[1] * projection[1][c] + v[2] * projection[2][c] + v[3] * projection[3][c];
  }
  // Checked before the divisions below, as w of 0 or less has no usable screen place.
  if (!(q[3] > 0.0f)) return false;
  const float x = (q[0] / q[3] * 0.5f + 0.5f) * 1280.0f;
  // Y is negated because projected y points up and screen y down: 1 maps to 0, -1 to 720.
  const float y = (-q[1] / q[3] * 0.5f + 0.5f) * 720.0f;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out[0] = x;
  out[1] = y;
  out[2] = v[2];
  // Projection depth brought from -1..1 to 0..1, unlike out[2], which is the distance in view
  // space.
  if (clipDepth) *clipDepth = q[2] / q[3] * 0.5f + 0.5f;
  return true;
}

tl_int32 GetFloatingSightTurn() { return g_sightTurn; }

void ResetHudFeed() {
  g_sightTurn = 0;
  for (float& v : g_lastSight) v = 0.0f;
  ResetConditionNoticeEdges();
}

void FeedFloatingPlayerRecords(const HudFeedCamera* camera) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  HudLinks& links = GetHudLinks();
  const tl_int32 count = links.GetNetworkPlayerCount();
  // Runs over all seven records even with fewer players, so that leftover ones are marked invalid.
  for (tl_int32 i = 0; i < 7; ++i) {
    FloatingPlayerRecord* r = menu->GetFloatingGauge(i);
    // Starts from the stored result, since only one record is tested for sight per call. A name
    // switched off by a failed projection therefore returns only when its record's turn comes and
    // the test passes.
    bool nameShown = r->nameShown;
    bool hiddenByDisplay = false;
    HudNetworkPlayer p;
    if (camera && i < count && links.GetNetworkPlayer(i, p)) {
      r->valid = 1;
      r->hp = p.hp;
      r->maxHp = p.maxHp;
      hiddenByDisplay = !p.displayed;
      r->hidden = p.chrType == 2 || p.chrType == 12;
      r->teamCheck = p.chrType == 13;
      r->teamType = static_cast<tl_uint8>(p.hasState132 ? 15 : p.teamType);
      r->name = p.name;
      // Lifts the anchor 0.3 along the camera's own up axis, so the offset stays upright on screen
      // when the camera tilts.
      const float point[3] = {p.anchor[0] + camera->world[1][0] * 0.3f, p.anchor[1] + camera->world[1][1] * 0.3f,
                              p.anchor[2] + camera->world[1][2] * 0.3f};
      if (i == g_sightTurn) {
        const float eye[3] = {camera->world[3][0], camera->world[3][1], camera->world[3][2]};
        nameShown = links.HasLineOfSight(eye, point);
      }
      float screen[3];
      if (ProjectToMenuScreen(camera->view, camera->projection, camera->nearDistance, point, screen)) {
        r->x = screen[0];
        r->y = screen[1];
        r->depth = screen[2];
      } else {
        r->x = r->y = 0.0f;
        r->depth = -1.0f;
        nameShown = false;
      }
    } else {
      r->x = r->y = 0.0f;
      r->depth = -1.0f;
      r->valid = 0;
      nameShown = false;
    }
    r->nameShown = nameShown && !hiddenByDisplay;
  }
  // Advances even when the slot was empty, so each record gets its turn once in seven calls; 6
  // wraps to 0.
  g_sightTurn = (g_sightTurn + 1) % 7;
}

void FeedLockOnSight(const float (*target)[3], const HudFeedCamera* camera) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  MenuMan::TargetSite& site = menu->GetTargetSite();
  site.targetId = -1;
  if (target) {
    float screen[3];
    float clip = 0.0f;
    if (camera && ProjectToMenuScreen(camera->view, camera->projection, camera->nearDistance, *target, screen, &clip)) {
      site.x = screen[0];
      site.y = screen[1];
      site.z = screen[2];
      site.visible = true;
      // Remembered for calls without a target. A target that fails to project zeroes the site but
      // leaves this place intact.
      g_lastSight[0] = screen[0];
      g_lastSight[1] = screen[1];
      g_lastSight[2] = clip;
    } else {
      site.x = site.y = site.z = 0.0f;
      site.visible = false;
    }
    return;
  }
  // With no target the mark is hidden but keeps its last good place; z here is the projection
  // depth, not the view distance.
  site.x = g_lastSight[0];
  site.y = g_lastSight[1];
  site.z = g_lastSight[2];
  site.visible = false;
}

void FeedEnemyGaugeRecords(const HudFeedCamera* camera) {
  MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  HudLinks& links = GetHudLinks();
  for (tl_int32 i = 0; i < EnemyGaugeSlots::kSlots; ++i) {
    EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(i);
    if (!r || r->chrHandle == -1) continue;
    // Cleared first, so every early continue below leaves the gauge off screen; its old x and y
    // then remain and must not be read as current.
    r->onScreen = 0;
    HudEnemyAnchor anchor;
    if (!camera || !links.GetEnemyGaugeAnchor(r->chrHandle, anchor)) continue;
    float point[3];
    for (int k = 0; k < 3; ++k) {
      point[k] = anchor.position[k];
      // Without a dummy poly the position is raised by the anchor's up vector plus the camera's up
      // axis.
      if (!anchor.dummyPoly) point[k] += anchor.up[k] + camera->world[1][k];
    }
    float screen[3];
    if (!ProjectToMenuScreen(camera->view, camera->projection, camera->nearDistance, point, screen)) continue;
    r->x = screen[0];
    r->y = screen[1];
    r->depth = screen[2];
    r->onScreen = 1;
  }
}

void ResetConditionNoticeEdges() {
  for (bool& e : g_stateEdges) e = false;
  for (bool& e : g_equipEdges) e = false;
}

void FeedConditionNotices() {
  MenuMan* menu = MenuMan::GetInstance();
  HudLinks& links = GetHudLinks();
  HudPlayerChr player;
  // Serves as a gate only. Without a local player the edges keep their values, so a condition that
  // lasts through the gap is not announced again.
  if (!menu || !links.GetLocalPlayerChr(player)) return;
  for (tl_int32 i = 0; i < kStateCount; ++i) {
    if (!Rise(g_stateEdges[i], links.HasLocalSpecialState(kStateNotices[i].kind))) continue;
    menu->PushConditionMsgId(kStateNotices[i].msgId);
    // Reached only on the rise of a state, so a lasting state asks for one save, not one per call.
    if (links.GetLocalPlayerGameData() && menu->GetState(20) == 0) {
      menu->SetState(138, 1);
      GetMenuManLinks().SaveRequestProfile();
    }
  }
  const DurabilityWarningFlags& f = GetDurabilityWarningFlags();
  // Low and broken have separate edges, so an item can post both messages. Weapon slot 3 uses
  // edges 3 and 11, protector part 2 edges 18 and 22.
  for (tl_int32 slot = 0; slot < 8; ++slot) {
    if (Rise(g_equipEdges[slot], f.weaponLow[slot])) menu->PushConditionMsgId(10010773);
    if (Rise(g_equipEdges[8 + slot], f.weaponBroken[slot])) menu->PushConditionMsgId(10010777);
  }
  for (tl_int32 part = 0; part < 4; ++part) {
    if (Rise(g_equipEdges[16 + part], f.protectorLow[part])) menu->PushConditionMsgId(10010775);
    if (Rise(g_equipEdges[20 + part], f.protectorBroken[part])) menu->PushConditionMsgId(10010778);
  }
}

}  // namespace NS_ZARN
