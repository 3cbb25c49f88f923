// Banks 2000 (system), 2002 (cutscenes) and 2003 (events, flags and game state) of the
// event files. 2000[0] (starting another event) lives with the flow rows.
#include <cmath>
#include <iterator>

#include "ClassLibrary/Core/System/TLTrace.h"

#include "Source/Event/EmevdActionRows.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventFileLinks.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventCondition.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"
#include "Source/Event/ZarnEventProxyRegistration.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace emevdrows {

ZarnEventProxy* Proxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

tl_int16 ArgI16(const tl_uint8* args, tl_uint32 at) {
  return static_cast<tl_int16>(static_cast<tl_uint16>(args[at] | args[at + 1] << 8));
}

}  // namespace emevdrows

namespace systemrows {
namespace {

using namespace emevdrows;

tl_int32 I32(const tl_uint8* a, tl_uint32 at) { return EmevdArgI32(a, at); }
tl_int32 Resolved(const ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 at) { return ins.ResolveEntity(I32(a, at)); }

void SetFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }
bool Flag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

// ---- bank 2000

void SetNetworkSync(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { ins.SetNetworkSync(ArgOn(a, 0)); }
void ClearLatchedGroups(ZarnEmkEventIns& ins, const tl_uint8*, tl_uint32) { ins.SetLatchedMask(0); }
// The game-save request alone: the profile flag and the request kind stay as they are.
void RequestGameSave(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  GameMan* game = GameMan::GetInstance();
  if (game && game->saveEnabled) game->optionSaveRequested = 1;
}

// The prefetch of the number, unless it is already served or asked for.
void RequestPrefetch(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) { EventWorldLinks::Get().RequestPrefetch(I32(a, 0)); }

// ---- bank 2002: every row then waits (without suppression) until no cutscene plays

void WaitForNoCutscene(ZarnEmkEventIns& ins) { ins.AddTestedCondition(0, new EcTestRemoPlaying(0)); }
void RequestCutscene(ZarnEmkEventIns& ins, tl_int32 remoId, tl_int32 value, tl_int32 chrId) {
  if (ZarnEventMan::GetInstance()) {
    const EventConditionLinks::Chr chr = chrId == -1 ? EventConditionLinks::Chr() : EventConditionLinks::Get().GetChr(chrId);
    // Unlike the script method, a shown general dialog stays open.
    EventWorldLinks::Get().RequestRemo(remoId, value, -1, -1, chr.exists ? chr.handle : -1);
  }
  WaitForNoCutscene(ins);
}
// The cutscene placed at a position and rotation on the hit (the local player is moved
// there behind the black screen before it starts).
void RequestCutsceneAt(ZarnEmkEventIns& ins, tl_int32 remoId, tl_int32 value, tl_int32 chrId, const void* hit,
                       const Vec4& position, const Vec4& rotation) {
  if (ZarnEventMan::GetInstance()) {
    const EventConditionLinks::Chr chr = chrId == -1 ? EventConditionLinks::Chr() : EventConditionLinks::Get().GetChr(chrId);
    EventWorldLinks::Get().RequestRemoAt(remoId, value, -1, -1, chr.exists ? chr.handle : -1, hit, position, rotation);
  }
  WaitForNoCutscene(ins);
}
// At the map point of the block (area, block): nothing when the point does not exist (the
// instance still waits until no cutscene plays).
void RequestCutsceneAtPoint(ZarnEmkEventIns& ins, const tl_uint8* a, tl_int32 chrId) {
  Vec4 position = {0, 0, 0, 1}, rotation = {0, 0, 0, 0};
  if (!EventActorLinks::Get().GetMapPoint(I32(a, 8), &position, &rotation)) {
    WaitForNoCutscene(ins);
    return;
  }
  const tl_uint32 mapKey = (static_cast<tl_uint32>(a[12]) << 8 | a[13]) << 16;
  RequestCutsceneAt(ins, I32(a, 0), I32(a, 4), chrId, EventWorldLinks::Get().FindBlockHit(mapKey), position, rotation);
}
void PlayCutscene(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { RequestCutscene(ins, I32(a, 0), I32(a, 4), -1); }
void PlayCutsceneAtPoint(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { RequestCutsceneAtPoint(ins, a, -1); }
void PlayCutsceneAtPointWithChr(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  RequestCutsceneAtPoint(ins, a, Resolved(ins, a, 16));
}
// The character (resolved) plays the cutscene placed relative to the reference character
// (the same word, not resolved): at the reference's position plus the offset turned by the
// angle, the rotation the angle within one turn. Nothing when either is missing or -1.
void PlayCutsceneFromChr(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 chrId = Resolved(ins, a, 24);
  const tl_int32 refId = I32(a, 24);
  EventConditionLinks& links = EventConditionLinks::Get();
  const EventConditionLinks::Chr chr = chrId == -1 ? EventConditionLinks::Chr() : links.GetChr(chrId);
  const EventConditionLinks::Chr ref = refId == -1 ? EventConditionLinks::Chr() : links.GetChr(refId);
  if (!chr.exists || !ref.exists) {
    WaitForNoCutscene(ins);
    return;
  }
  const Vec4 placement = CutscenePlacementFrom(ref.position, EmevdArgF32(a, 8), EmevdArgF32(a, 20),
                                               EmevdArgF32(a, 12), I32(a, 16));
  const Vec4 position = {placement.x, placement.y, placement.z, 1.0f};
  const Vec4 rotation = {0.0f, placement.w, 0.0f, 0.0f};
  RequestCutsceneAt(ins, I32(a, 0), I32(a, 4), chrId, EventWorldLinks::Get().GetChrFloorHit(refId), position, rotation);
}
void PlayCutsceneWithChr(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  RequestCutscene(ins, I32(a, 0), I32(a, 4), Resolved(ins, a, 8));
}

// ---- bank 2003

// Plays the animation (the force form with force, its stay-cancel form with stay and
// without loop); with wait and without loop the
// instance waits (with suppression) until the animation has ended, from the next frame.
void PlayAnimationRow(ZarnEmkEventIns& ins, const tl_uint8* a, bool force, bool stay = false) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 chr = Resolved(ins, a, 0);
  const tl_int32 anim = I32(a, 4);
  const bool loop = ArgOn(a, 8);
  if (proxy) {
    if (force && !loop && stay) {
      proxy->ForcePlayAnimationStayCancel(chr, anim);
    } else if (force) {
      loop ? proxy->ForcePlayLoopAnimation(chr, anim) : proxy->ForcePlayAnimation(chr, anim);
    } else {
      loop ? proxy->PlayLoopAnimation(chr, anim) : proxy->PlayAnimation(chr, anim);
    }
  }
  if (!ArgOn(a, 9) || loop) return;
  ins.SetSendSuppressed(true);
  ins.AddTestedCondition(0, new EcTestAnimPlaying(chr, anim));
  ins.SetContinue(false);
}
void PlayAnimation(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { PlayAnimationRow(ins, a, false); }
void ForcePlayAnimation(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  PlayAnimationRow(ins, a, true, ArgOn(a, 10));
}

void SetEventFlag(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) { SetFlag(I32(a, 0), ArgOn(a, 4)); }
void InvertEventFlag(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) { SetFlag(I32(a, 0), !Flag(I32(a, 0))); }

void EnableGenerator(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->EnableGeneratorSystem(Resolved(ins, a, 0), ArgOn(a, 4));
}
void CastPointSpell(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (Proxy()) CastEventPointSpell(I32(a, 0), I32(a, 4), I32(a, 8), I32(a, 12), I32(a, 16), I32(a, 20), I32(a, 24));
}
void GetRateItem(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->GetRateItem(I32(a, 0));
}
void GetRateItemIgnoreMultiplay(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->GetRateItem_IgnoreMultiPlay(I32(a, 0));
}
void SetHitGroupEnable(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 group = Resolved(ins, a, 0);
  if (group == -1) return;
  if (ZarnEventProxy* proxy = Proxy()) proxy->SetColiEnableArray(group, ArgOn(a, 4));
}
void EndOrRestartEvent(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ins.GetList()) ins.GetList()->EndOrRestart(I32(a, 4), I32(a, 0), a[8] != 0);
}
void BossGauge(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  if (ArgOn(a, 0)) {
    proxy->SetBossGauge(Resolved(ins, a, 4), ArgI16(a, 8), ArgI16(a, 10));
  } else {
    proxy->ClearBossGauge();
  }
}
void CustomCall4050(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->CustomLuaCallStart(4050, Resolved(ins, a, 0));
}
void CustomCall4078(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->CustomLuaCallStart(4078, Resolved(ins, a, 0));
}
// The navigation parts of the entity in the block its id encodes (area 99: the block the
// player stands in) take the value as a mask: switch 0 sets, 1 clears, 2 toggles it.
void SetNavigationParts(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 entity = Resolved(ins, a, 0);
  const tl_uint32 mapId = NavigationMapIdOf(entity, EventFileLinks::Get().GetPlayerBlockMapId());
  if (mapId == 0xFFFFFFFFu) return;
  EventWorldLinks::Get().SetNavNodeFlags(mapId, entity, static_cast<tl_uint32>(I32(a, 4)), a[8]);
}
// The item lot (first) dropped at the region (second) of the observer, at its map point's
// place and Y rotation, its items marked with the third value and lying on the ground
// part of the fourth.
void MapItemByRegion(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  constexpr tl_float32 kDegree = 0.017453292f;
  const tl_int32 region = I32(a, 4);
  ZarnEventObserver* observer = RegistrationObserver();
  Vec4 position = {0, 0, 0, 1}, rotation = {0, 0, 0, 0};
  if (!observer || !observer->FindRegion(region) || !EventActorLinks::Get().GetMapPoint(region, &position, &rotation)) {
    return;
  }
  EventWorldLinks::Get().DropLotAt(I32(a, 0), position, rotation.y * kDegree, I32(a, 8), I32(a, 12));
}
// The area with the number (16 bits) takes its draw-parameter bank set (16 bits); the
// manager changes nothing for a set other than 0 and 1, an area beyond the field's first
// twelve or the set already in use.
void SelectDrawParamSet(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  EventWorldLinks::Get().SelectDrawParamSet(ArgI16(a, 0), ArgI16(a, 2));
}
// The five values to the sign manager with the instance's map id: the sign type, the
// character, the map point and the two flags of its summon.
void ForwardToSigns(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 values[5] = {I32(a, 0), I32(a, 4), I32(a, 8), I32(a, 12), I32(a, 16)};
  ForwardToSignManager(values, ins.GetMapId());
}
void WarpNextStage(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->WarpNextStage(a[0], a[1], 0, 0, Resolved(ins, a, 4));
}
// One draw of the game manager's generator picks the flag from first to last. A range
// whose last id lies below its first is read as empty: nothing changes.
void SetRandomFlag(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  GameMan* game = GameMan::GetInstance();
  const tl_int32 first = I32(a, 0);
  const tl_int32 last = I32(a, 4);
  if (!ZarnEventMan::GetInstance() || !game || last < first) return;
  const tl_uint32 span = static_cast<tl_uint32>(static_cast<tl_int64>(last) - first) + 1u;
  const tl_uint32 draw = game->RandomUInt32();
  const tl_int64 id = static_cast<tl_int64>(first) + (span == 0 ? draw : draw % span);
  SetFlag(static_cast<tl_int32>(id), ArgOn(a, 8));
}
void SetEventWordA(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (GameMan* game = GameMan::GetInstance()) game->eventWordA = I32(a, 0);
}
void SetEventWordB(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (GameMan* game = GameMan::GetInstance()) game->eventWordB = I32(a, 0);
}
void AddClearCount(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->AddClearCount();
}
// Every flag from first to last, one by one, ascending; nothing when last < first, nor
// for a range longer than the store holds flags (a damaged file must not stall the frame).
void SetEventFlagRange(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  const tl_int32 first = I32(a, 0);
  const tl_int32 last = I32(a, 4);
  const bool on = ArgOn(a, 8);
  if (static_cast<tl_int64>(last) - first >= EcTestMultiEventFlagState::kMaxFlags) {
    static bool told = false;
    if (!told) TLTrace("event instruction 2003[22]: the flag range %d..%d is longer than the flag store", first, last);
    told = true;
    return;
  }
  for (tl_int64 id = first; id <= last; ++id) SetFlag(static_cast<tl_int32>(id), on);
}
// Only for the local player's own instance: the item's category 1 protector, 2
// accessory, 3 goods, anything else weapon (the item ids' category bits).
void RemoveItem(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 who = ins.GetEntityIdProxy().id;
  const tl_int32 localSlot = EventSessionLinks::Get().GetLocalSlot();
  if (!proxy || (who != 10000 && (localSlot < 0 || who != 10001 + localSlot))) return;
  const tl_int32 kind = I32(a, 0);
  const tl_int32 category = kind == 1 ? 0x10000000 : kind == 2 ? 0x20000000 : kind == 3 ? 0x40000000 : 0;
  // "All" ends when no unit is left, and in any case after kMaxUnits.
  constexpr tl_int32 kMaxUnits = 99999;
  const tl_int32 count = I32(a, 8) <= 0 || I32(a, 8) > kMaxUnits ? kMaxUnits : I32(a, 8);
  for (tl_int32 n = 0; n < count; ++n) {
    if (!proxy->RemoveInventoryEquip(category, I32(a, 4))) break;
  }
}
void ReturnMapSelect(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->ReturnMapSelect();
}
void UnlockAchievement(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->RequestUnlockTrophy(I32(a, 0));
}
// The 7-bit tendency value at flag 500 (white) or 550 (black), capped at 100.
void AddTendency(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store || !store->IsReady()) return;
  const tl_int32 flag = a[0] == 0 ? 500 : 550;
  tl_uint32 value = store->GetEventFlagBits(flag, false, 7) + a[1];
  if (value > 100) value = 100;
  store->SetEventFlagBits(flag, 7, value);
}
// The value (flag, width) one higher, but not above the maximum (unsigned).
void IncrementEventValue(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (!store || !store->IsReady()) return;
  const tl_uint32 width = static_cast<tl_uint32>(I32(a, 4));
  const tl_uint32 value = store->GetEventFlagBits(I32(a, 0), false, width);
  const tl_uint32 maximum = static_cast<tl_uint32>(I32(a, 8));
  if (value < maximum) store->SetEventFlagBits(I32(a, 0), width, value + 1);
}
void ClearEventValue(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  if (store && store->IsReady()) store->SetEventFlagBits(I32(a, 0), static_cast<tl_uint32>(I32(a, 4)), 0);
}
void LeaveMagicHook(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  if (Proxy()) EventLuaHookCall("OnLeaveMagic");
}
// The event-meddle id to the other worlds.
void SendEventMeddle(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) { EventOnlineLinks::Get().SendEventMeddle(I32(a, 0)); }
// The written messages placed with the entity id (both instance managers) are enabled or
// disabled.
void EnableMessages(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  EventOnlineLinks::Get().SetMessagesEnabled(I32(a, 0), ArgOn(a, 4));
}
// The arena's ranking uploads of the three categories (rows 37, 38 and 39).
template <tl_int32 kCategory>
void UploadArenaRecord(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  EventOnlineLinks::Get().UploadArenaRecord(kCategory);
}

const EmevdInstructionRow kBank2000[] = {
    {2, &SetNetworkSync, 1}, {3, &ClearLatchedGroups, 0}, {4, &RequestPrefetch, 4}, {5, &RequestGameSave, 0}};
const EmevdInstructionRow kBank2002[] = {{1, &PlayCutscene, 8},
                                         {2, &PlayCutsceneAtPoint, 14},
                                         {3, &PlayCutsceneWithChr, 12},
                                         {4, &PlayCutsceneAtPointWithChr, 20},
                                         {5, &PlayCutsceneFromChr, 28}};
const EmevdInstructionRow kBank2003[] = {
    {1, &PlayAnimation, 10},        {2, &SetEventFlag, 5},          {3, &EnableGenerator, 5},
    {4, &GetRateItem, 4},           {5, &CastPointSpell, 28},       {6, &SetHitGroupEnable, 5},     {8, &EndOrRestartEvent, 9},
    {9, &InvertEventFlag, 4},       {11, &BossGauge, 12},           {12, &CustomCall4050, 4},       {13, &SetNavigationParts, 9},
    {14, &WarpNextStage, 8},        {15, &CustomCall4078, 4},       {17, &SetRandomFlag, 9},
    {18, &ForcePlayAnimation, 11},  {19, &SelectDrawParamSet, 4},   {20, &SetEventWordA, 4},
    {21, &AddClearCount, 0},
    {22, &SetEventFlagRange, 9},    {23, &SetEventWordB, 4},        {24, &RemoveItem, 12},          {25, &ForwardToSigns, 20},
    {27, &ReturnMapSelect, 0},      {28, &UnlockAchievement, 4},    {29, &AddTendency, 2},
    {31, &IncrementEventValue, 12}, {32, &ClearEventValue, 8},      {34, &MapItemByRegion, 16},
    {36, &GetRateItemIgnoreMultiplay, 4},
    {40, &LeaveMagicHook, 0},       {16, &SendEventMeddle, 4},      {26, &EnableMessages, 5},
    {37, &UploadArenaRecord<0>, 0},
    {38, &UploadArenaRecord<1>, 0}, {39, &UploadArenaRecord<2>, 0},
};

}  // namespace
}  // namespace systemrows

tl_uint32 NavigationMapIdOf(tl_int32 entityId, tl_int32 playerBlockMapId) {
  if (entityId < 0) return 0xFFFFFFFFu;
  const tl_uint32 area = static_cast<tl_uint32>(entityId / 100000 % 100);
  const tl_uint32 block = static_cast<tl_uint32>(entityId / 10000 % 10);
  if (area == 99) return static_cast<tl_uint32>(playerBlockMapId);
  return area << 24 | block << 16;
}

Vec4 CutscenePlacementFrom(const Vec4& reference, tl_float32 offsetX, tl_float32 offsetY, tl_float32 offsetZ,
                           tl_int32 angleDegrees) {
  constexpr tl_float32 kDegree = 0.017453292f;
  constexpr tl_float32 kTurn = 6.2831855f;
  const tl_float32 angle = static_cast<tl_float32>(angleDegrees) * kDegree;
  const tl_float32 c = std::cos(angle), s = std::sin(angle);
  Vec4 out;
  out.x = reference.x + offsetX * c + offsetZ * s;
  out.y = reference.y + offsetY;
  out.z = reference.z - offsetX * s + offsetZ * c;
  out.w = angle - kTurn * std::floor(angle / kTurn);
  return out;
}

void AppendSystemRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows) {
  switch (bank) {
    case 2000:
      rows.insert(rows.end(), std::begin(systemrows::kBank2000), std::end(systemrows::kBank2000));
      break;
    case 2002:
      rows.insert(rows.end(), std::begin(systemrows::kBank2002), std::end(systemrows::kBank2002));
      break;
    case 2003:
      rows.insert(rows.end(), std::begin(systemrows::kBank2003), std::end(systemrows::kBank2003));
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
