#include "Source/Task/MoveMapLinks.h"

#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Task/DamageManHooks.h"
#include "Source/Task/MapItemHooks.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

namespace {

MoveMapLinks g_absentWorldLinks;

TLSY::TLTimer* WorldClockTimer() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  return runtime ? runtime->GetTimer() : nullptr;
}

}  // namespace

tl_int64 MoveMapLinks::GetCounter() {
  TLSY::TLTimer* timer = WorldClockTimer();
  return timer ? timer->GetCounter() : 0;
}

tl_int64 MoveMapLinks::GetCounterFrequency() {
  TLSY::TLTimer* timer = WorldClockTimer();
  return timer ? timer->GetFrequency() : 0;
}

tl_uint64 MoveMapLinks::GetLocalMilliseconds() {
  return TLDateTime::GetLocalNow().GetTicks() / static_cast<tl_uint64>(TLDateTime::TicksPerMillisecond);
}

bool MoveMapLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

void MoveMapLinks::SetEventFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }

bool MoveMapLinks::IsEventFlagManReady() {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  return flags && flags->IsReady();
}

void MoveMapLinks::SetFrameScene(GameRend* renderer) {
  if (HgManImp* graphics = HgManImp::GetInstance()) graphics->SetGameRend(renderer);
}

void MoveMapLinks::ClearGameScene() {
  if (HgManImp* graphics = HgManImp::GetInstance()) graphics->SetGameRend(nullptr);
}

bool MoveMapLinks::IsPadBit(tl_int32 word, tl_int32 bit) {
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return false;
  // The map-walk pad over the current user's device, for this one read.
  DbgMapWalkPad pad(device);
  return pad.IsOn(word * 32 + bit);
}

MoveMapLinks* movemap_detail::g_linksInUse = &g_absentWorldLinks;

void SetMoveMapLinks(MoveMapLinks* links) { movemap_detail::g_linksInUse = links ? links : &g_absentWorldLinks; }

void MoveMapLinks::ReleaseMapItemLists() {
  if (const MapItemHooks* hooks = GetMapItemHooks()) hooks->releaseLists();
}

void MoveMapLinks::UpdateMapItems() {
  if (const MapItemHooks* hooks = GetMapItemHooks()) hooks->update();
}

void MoveMapLinks::UpdateDamage(tl_float32 dt) {
  if (const DamageManHooks* hooks = GetDamageManHooks()) hooks->update(dt);
}

}  // namespace NS_ZARN
