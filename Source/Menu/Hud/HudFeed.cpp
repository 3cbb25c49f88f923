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

bool g_stateEdges[kStateCount] = {};
// Weapons: low 0..7, broken 8..15; protectors: low 16..19, broken 20..23.
bool g_equipEdges[24] = {};

// Posts on the rise of the source; the edge clears when the source is off.
bool Rise(bool& edge, bool on) {
  if (!on) {
    edge = false;
    return false;
  }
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

bool ProjectToMenuScreen(const float (&view)[4][4], const float (&projection)[4][4], float nearDistance,
                         const float (&point)[3], float (&out)[3]) {
  float v[4];
  for (int c = 0; c < 4; ++c) v[c] = point[0] * view[0][c] + point[1] * view[1][c] + point[2] * view[2][c] + view[3][c];
  if (!(v[2] > nearDistance) || !std::isfinite(v[2])) return false;
  float q[4];
  for (int c = 0; c < 4; ++c) {
    q[c] = v[0] * projection[0][c] + v[1] * projection[1][c] + v[2] * projection[2][c] + v[3] * projection[3][c];
  }
  if (!(q[3] > 0.0f)) return false;
  const float x = (q[0] / q[3] * 0.5f + 0.5f) * 1280.0f;
  const float y = (-q[1] / q[3] * 0.5f + 0.5f) * 720.0f;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  out[0] = x;
  out[1] = y;
  out[2] = v[2];
  return true;
}

void ResetConditionNoticeEdges() {
  for (bool& e : g_stateEdges) e = false;
  for (bool& e : g_equipEdges) e = false;
}

void FeedConditionNotices() {
  MenuMan* menu = MenuMan::GetInstance();
  HudLinks& links = GetHudLinks();
  HudPlayerChr player;
  if (!menu || !links.GetLocalPlayerChr(player)) return;
  for (tl_int32 i = 0; i < kStateCount; ++i) {
    if (!Rise(g_stateEdges[i], links.HasLocalSpecialState(kStateNotices[i].kind))) continue;
    menu->PushConditionMsgId(kStateNotices[i].msgId);
    if (links.GetLocalPlayerGameData() && menu->GetState(20) == 0) {
      menu->SetState(138, 1);
      GetMenuManLinks().SaveRequestProfile();
    }
  }
  const DurabilityWarningFlags& f = GetDurabilityWarningFlags();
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
