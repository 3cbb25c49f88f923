// Banks 2005 (objects), 2006 (effects), 2007 (messages and menus), 2008 (camera and
// rumble), 2009 (script hooks), 2010 (sound), 2011 (map hits) and 2012 (map parts) of
// the event files. Records that rows make for their map (object effects, registered
// event ids) carry the instance's map id, so that stopping that map removes them.
#include <iterator>

#include "Source/Event/EmevdActionRows.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyRegistration.h"

namespace NS_ZARN {

namespace objectrows {
namespace {

using namespace emevdrows;

tl_int32 I32(const tl_uint8* a, tl_uint32 at) { return EmevdArgI32(a, at); }
tl_int32 Resolved(const ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32 at) { return ins.ResolveEntity(I32(a, at)); }
bool ObjExists(tl_int32 entityId) { return EventConditionLinks::Get().GetObj(entityId).exists; }

void RecordMapEvent(const ZarnEmkEventIns& ins, tl_int32 eventId) {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->RecordMapEvent(ins.GetMapId(), eventId);
}

// ---- bank 2005, objects

// Broken: the model, the pieces' first speed (0.3, 1, 5, 1), then the destroyed bit.
void BreakObj(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 obj = Resolved(ins, a, 0);
  if (!proxy || !ObjExists(obj)) return;
  proxy->ChangeModel(obj, a[4]);
  proxy->SetFirstSpeedPlus(obj, 0.3f, 1.0f, 5.0f, 1.0f);
  EventWorldLinks::Get().SetObjSwitch(obj, EventWorldLinks::ObjSwitch::kDestroyed, true);
}
void RestoreObj(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->RestorePiece(Resolved(ins, a, 0));
}
void SetObjShown(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 entity = Resolved(ins, a, 0);
  proxy->SetColiEnable(entity, ArgOn(a, 4));
  proxy->SetDrawEnable(entity, ArgOn(a, 4));
}
void EnableTreasure(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->EnableObjTreasure(Resolved(ins, a, 0), ArgOn(a, 4));
}
// Plays the animation unless the object already plays that one.
void PlayObjAnimation(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 obj = Resolved(ins, a, 0);
  const EventConditionLinks::Obj state = EventConditionLinks::Get().GetObj(obj);
  if (!proxy || !state.exists || (state.animId == I32(a, 4) && state.animPlaying)) return;
  proxy->PlayAnimation(obj, I32(a, 4));
}
void OnObjDamage(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 eventId = I32(a, 0);
  proxy->OnObjectDamageHit_NoCallPlus(eventId, Resolved(ins, a, 4), I32(a, 8), I32(a, 12), I32(a, 16),
                                      EmevdArgF32(a, 20), EmevdArgF32(a, 24), EmevdArgF32(a, 28), true);
  RecordMapEvent(ins, eventId);
}
// To the character's dummy polygon (its placement for -1); with character -1 to the
// object's own dummy polygon (its own placement for -1).
void MoveObjRoot(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 obj = I32(a, 0);
  const tl_int32 chr = Resolved(ins, a, 4);
  const tl_int32 dummyPoly = ArgI16(a, 8);
  if (chr == -1) {
    proxy->ObjRootMtxMoveDmyPoly(obj, dummyPoly);
  } else {
    proxy->ObjRootMtxMoveByChrDmyPoly(obj, chr, dummyPoly);
  }
}
// The map record (value, id, map key) of an area and block; area 99 stands for any map.
void MapRecord(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  const tl_uint32 mapKey = a[4] == 99 ? 0x63636363u : (static_cast<tl_uint32>(a[4]) << 8 | a[5]) << 16;
  EventOnlineLinks::Get().RegisterMapRecord(a[6], I32(a, 0), mapKey);
}
void DeleteObserverEvent(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  const tl_int32 eventId = I32(a, 0);
  if (man->observer) man->observer->MarkDeletedById(eventId);
  man->ForgetMapEvent(ins.GetMapId(), eventId);
}
void SetObjNoBreak(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  const tl_int32 obj = I32(a, 0);
  if (ZarnEventMan::GetInstance() && ObjExists(obj)) {
    EventWorldLinks::Get().SetObjSwitch(obj, EventWorldLinks::ObjSwitch::kNoBreak, ArgOn(a, 4));
  }
}

// ---- bank 2006, effects

void InvalidSfx(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->InvalidSfx(Resolved(ins, a, 0), ArgOn(a, 4));
}
void ValidSfx(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->ValidSfx(Resolved(ins, a, 0));
}
// Kind 0 or 2 at the entity's dummy polygon, 1 at the region; other kinds nothing.
void CreateSfx(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 kind = I32(a, 0);
  const tl_int32 entity = Resolved(ins, a, 4);
  if (!proxy) return;
  if (kind == 0 || kind == 2) {
    proxy->CreateSfx_DummyPoly(entity, I32(a, 8), I32(a, 12));
  } else if (kind == 1) {
    proxy->CreateSfx(entity, I32(a, 12));
  }
}
// As the script method, with the set tied to the instance's map.
void SetObjSfx(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  const tl_int32 obj = I32(a, 0);
  if (!Proxy() || !ObjExists(obj)) return;
  AddObjSfxSet(true, obj, I32(a, 4), I32(a, 8), I32(a, 12) != 0, -1, ins.GetMapId());
}
void DeleteObjSfx(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->DeleteObjSfxEventID(I32(a, 0));
}

// ---- bank 2007, messages and menus

// The message dialog of event 4061 with handler "MenuClose", once, registered with the
// network registration off and repeat mode on; both modes are restored afterwards.
void SelectMenu(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const bool net = proxy->GetNetRegistrationMode() != 0;
  const bool repeat = proxy->GetRepeatMode() != 0;
  proxy->NotNetMessage_begin();
  proxy->RepeatMessage_begin();
  proxy->OnSelectMenu(4061, "MenuClose", I32(a, 0), ArgI16(a, 4), ArgI16(a, 6), Resolved(ins, a, 8),
                      EmevdArgF32(a, 12), true);
  if (net) proxy->NotNetMessage_end();
  if (!repeat) proxy->RepeatMessage_end();
}
void TextEffect(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (proxy && a[0] != 0) proxy->SetTextEffect(a[0]);
}
void BriefingMessage(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->RequestOpenBriefingMsgPlus(I32(a, 0), ArgOn(a, 4));
}
void MenuEvent(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->RecallMenuEvent(a[4], I32(a, 0));
}

// The name of the player (resolved) into message tag 326 + n (rows 5 to 8).
template <tl_int32 kTagRow>
void PlayerNameTag(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventWorldLinks::Get().SetPlayerNameTag(Resolved(ins, a, 0), kTagRow);
}

// ---- bank 2008, camera and rumble

void CameraParamIds(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  proxy->SetCamModeParamTargetId(I32(a, 0));
  proxy->SetCamModeParamTargetIdForBossLock(I32(a, 4));
}
// Source kind 0 at the object's dummy polygon (its position for -1), 1 at the region of
// the observer's map; other kinds start nothing.
void Rumble(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 kind = I32(a, 4);
  const tl_int32 entity = Resolved(ins, a, 8);
  if (kind == 0) {
    proxy->AddRumble(I32(a, 0), entity, I32(a, 12), EmevdArgF32(a, 16), EmevdArgF32(a, 20));
  } else if (kind == 1) {
    ZarnEventObserver* observer = RegistrationObserver();
    ZarnRegion* region = observer ? observer->FindRegion(entity) : nullptr;
    const EventRegionHooks* hooks = GetEventRegionHooks();
    if (!region || !hooks || !hooks->getFrame) return;
    Vec4 at, facing;
    hooks->getFrame(region, &at, &facing);
    at.w = 1.0f;
    EventActorLinks::Get().StartRumble(I32(a, 0), at, EmevdArgF32(a, 16), EmevdArgF32(a, 20));
  }
}

// The lock-camera slot of the block (area, block) takes the 16-bit value; nothing while
// that block is not loaded.
void LockCamSlot(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  const tl_uint32 mapId = static_cast<tl_uint32>(a[0]) << 24 | static_cast<tl_uint32>(a[1]) << 16;
  EventWorldLinks::Get().SetBlockLockCamSlot(mapId, ArgI16(a, 2));
}

// ---- bank 2009, script hooks: each calls its Lua function and records ids for the map

void LadderAction(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventLuaHook_RegistLadderAction(I32(a, 0), I32(a, 4), Resolved(ins, a, 8));
  RecordMapEvent(ins, I32(a, 0));
  RecordMapEvent(ins, I32(a, 4));
}
void InitWanderDemon(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventLuaHook_InitWanderDemon(I32(a, 0), Resolved(ins, a, 4), I32(a, 8));
  RecordMapEvent(ins, I32(a, 0));
}
void RegistWanderDemon(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventLuaHook_RegistWanderDemon(I32(a, 0), Resolved(ins, a, 4), Resolved(ins, a, 8));
  RecordMapEvent(ins, I32(a, 0));
}
// Value 30 puts the bonfire (the parameter) into the online bonfire database; others the
// bonfire condition of the script method.
void BonfireEvent(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  const tl_int32 value = I32(a, 16);
  if (value == 30) {
    EventWorldLinks::Get().PutOnlineBonfire(Resolved(ins, a, 4));
  } else if (proxy) {
    proxy->OnBonfireEvent(I32(a, 0), Resolved(ins, a, 4), EmevdArgF32(a, 8), EmevdArgF32(a, 12), value);
  }
  RecordMapEvent(ins, I32(a, 0));
}
void MultiDoping(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) { EventLuaHook_MultiDoping(Resolved(ins, a, 0)); }
void RecoverSpring(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventLuaHook_RegistRecoverSpring(I32(a, 0), I32(a, 4));
  RecordMapEvent(ins, I32(a, 0));
}
void PartyEventStep(ZarnEmkEventIns&, const tl_uint8*, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->LuaCallStart(4068, 1);
}

// ---- bank 2010, sound (10000 stands for the instance's player)

void PointSound(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  ZarnEventProxy* proxy = Proxy();
  if (!proxy) return;
  const tl_int32 slot = ArgI16(a, 2);
  if (ArgOn(a, 0)) {
    proxy->PlayPointSE(Resolved(ins, a, 4), I32(a, 8), I32(a, 12), slot);
  } else {
    proxy->StopPointSE(slot);
  }
}
void TypeSound(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->PlayTypeSE(Resolved(ins, a, 0), I32(a, 4), I32(a, 8));
}

// The map sound point's enabled bit (10000 stands for the instance's player).
void SetSoundPoint(ZarnEmkEventIns& ins, const tl_uint8* a, tl_uint32) {
  EventWorldLinks::Get().SetSoundPointsEnabled(Resolved(ins, a, 0), ArgOn(a, 4));
}

// ---- banks 2011 and 2012: map hits and map parts

void SetHitSecondSwitch(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  EventWorldLinks::Get().SetMapHitsSecondSwitch(I32(a, 0), ArgOn(a, 4));
}

void SetCollision(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->SetColiEnable(I32(a, 0), ArgOn(a, 4));
}
void SetDrawn(ZarnEmkEventIns&, const tl_uint8* a, tl_uint32) {
  if (ZarnEventProxy* proxy = Proxy()) proxy->SetDrawEnable(I32(a, 0), ArgOn(a, 4));
}

const EmevdInstructionRow kBank2005[] = {
    {1, &BreakObj, 5},   {2, &RestoreObj, 4},      {3, &SetObjShown, 5},          {4, &EnableTreasure, 5},
    {7, &PlayObjAnimation, 8}, {9, &OnObjDamage, 32}, {10, &MapRecord, 7}, {11, &MoveObjRoot, 10}, {12, &DeleteObserverEvent, 4},
    {13, &SetObjNoBreak, 5},
};
const EmevdInstructionRow kBank2006[] = {
    {1, &InvalidSfx, 5}, {2, &ValidSfx, 4}, {3, &CreateSfx, 16}, {4, &SetObjSfx, 16}, {5, &DeleteObjSfx, 4},
};
const EmevdInstructionRow kBank2007[] = {
    {1, &SelectMenu, 16},         {2, &TextEffect, 1},          {3, &BriefingMessage, 5},     {4, &MenuEvent, 5},
    {5, &PlayerNameTag<326>, 4}, {6, &PlayerNameTag<327>, 4}, {7, &PlayerNameTag<328>, 4}, {8, &PlayerNameTag<329>, 4},
};
const EmevdInstructionRow kBank2008[] = {{1, &CameraParamIds, 8}, {2, &Rumble, 24}, {3, &LockCamSlot, 4}};
const EmevdInstructionRow kBank2009[] = {
    {0, &LadderAction, 12}, {1, &InitWanderDemon, 12}, {2, &RegistWanderDemon, 12}, {3, &BonfireEvent, 20},
    {4, &MultiDoping, 4},   {5, &RecoverSpring, 8},    {6, &PartyEventStep, 0},
};
const EmevdInstructionRow kBank2010[] = {{1, &PointSound, 16}, {2, &TypeSound, 12}, {3, &SetSoundPoint, 5}};
const EmevdInstructionRow kBank2011[] = {{1, &SetCollision, 5}, {2, &SetHitSecondSwitch, 5}};
const EmevdInstructionRow kBank2012[] = {{1, &SetDrawn, 5}};

template <size_t N>
void Append(std::vector<EmevdInstructionRow>& rows, const EmevdInstructionRow (&table)[N]) {
  rows.insert(rows.end(), std::begin(table), std::end(table));
}

}  // namespace
}  // namespace objectrows

void AppendObjectRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows) {
  switch (bank) {
    case 2005:
      objectrows::Append(rows, objectrows::kBank2005);
      break;
    case 2006:
      objectrows::Append(rows, objectrows::kBank2006);
      break;
    case 2007:
      objectrows::Append(rows, objectrows::kBank2007);
      break;
    case 2008:
      objectrows::Append(rows, objectrows::kBank2008);
      break;
    case 2009:
      objectrows::Append(rows, objectrows::kBank2009);
      break;
    case 2010:
      objectrows::Append(rows, objectrows::kBank2010);
      break;
    case 2011:
      objectrows::Append(rows, objectrows::kBank2011);
      break;
    case 2012:
      objectrows::Append(rows, objectrows::kBank2012);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
