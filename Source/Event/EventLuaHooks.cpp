/*
 * Turns game events into calls of named Lua functions through the event manager's proxy. The hooks
 * build a name or pick a fixed one, pack any integers into an array, and end in EventLuaHookCall
 * or EventLuaHookCallWith, which check for the proxy. Hooks with steps of their own look the
 * managers up again, and those checks decide what still happens without a proxy. The leaving hooks
 * also write the game manager's return request.
 */
#include "Source/Event/EventLuaHooks.h"

#include <cstdio>
#include <cstring>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

ZarnEventProxy* HookProxy() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man ? man->proxy : nullptr;
}

tl_int32 PendingJoinKind() {
  const GameMan* game = GameMan::GetInstance();
  return game ? game->joinCode : 0;
}

// The function of a prefix and the pending join kind's name; false when the kind has none.
bool CallJoinHook(const char* prefix) {
  // With the prefix JoinSession_, a pending kind of -2 gives JoinSession_Black; a kind of 0 has no
  // name, so nothing is called.
  const char* kind = JoinHookKindName(PendingJoinKind());
  if (!kind) return false;
  // The longest name built here, OnBeJoinStart_InvadeBounty, has 26 characters, so 64 bytes leave
  // room; snprintf would cut a longer one.
  char name[64];
  std::snprintf(name, sizeof name, "%s%s", prefix, kind);
  return EventLuaHookCall(name);
}

// Every summon sign goes: the own marker, and every kind from the sign database.
void ClearAllSummonSigns() {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->WithdrawOwnSign(true);
}

}  // namespace

const char* JoinHookKindName(tl_int32 joinKind) {
  // Tested ahead of the switch, so 1 and 500 give the same name; 0 and unlisted negatives such as
  // -5 reach the default.
  if (joinKind > 0) return "ForceSummon";
  switch (joinKind) {
    case -1: return "White";
    case -2: return "Black";
    case -3: return "ForceJoin";
    case -4: return "Detect";
    case -7: return "InvadeDazu";
    case -10: return "Dragonewt";
    case -11: return "InvadeBounty";
    case -12: return "Coliseum";
    default: return nullptr;
  }
}

bool EventLuaHookCall(const char* name) {
  ZarnEventProxy* proxy = HookProxy();
  return proxy && name && proxy->CallLuaFunction(name);
}

bool EventLuaHookCallWith(const char* name, const tl_int32* values, tl_int32 count) {
  ZarnEventProxy* proxy = HookProxy();
  return proxy && name && proxy->CallLuaFunctionWith(name, values, count);
}

void EventLuaHook_BonfireFirstInjectAnim(tl_int32 bonfire, bool first) {
  EventLuaHookCallWith(first ? "Lua_BonfireFirstInjectAnim" : "Lua_BonfireInjectAnim", &bonfire, 1);
}
void EventLuaHook_BonfireLoopAnimBegin(tl_int32 bonfire) { EventLuaHookCallWith("Lua_BonfireLoopAnimBegin", &bonfire, 1); }
void EventLuaHook_BonfireLoopAnimEnd() { EventLuaHookCall("Lua_BonfireLoopAnimEnd"); }

void EventLuaHook_Warp(tl_int32 currentPoint, tl_int32 target) {
  const tl_int32 values[2] = {currentPoint, target};
  EventLuaHookCallWith("Lua_Warp", values, 2);
}

void EventLuaHook_MultiDoping(tl_int32 value) { EventLuaHookCallWith("Lua_MultiDoping", &value, 1); }
void EventLuaHook_RegistRecoverSpring(tl_int32 a, tl_int32 b) {
  const tl_int32 values[2] = {a, b};
  EventLuaHookCallWith("Regist_RecoverSpring", values, 2);
}
void EventLuaHook_RegistWanderDemon(tl_int32 a, tl_int32 b, tl_int32 c) {
  const tl_int32 values[3] = {a, b, c};
  EventLuaHookCallWith("Regist_WanderDemon", values, 3);
}
void EventLuaHook_InitWanderDemon(tl_int32 a, tl_int32 b, tl_int32 c) {
  const tl_int32 values[3] = {a, b, c};
  EventLuaHookCallWith("Init_WanderDemon", values, 3);
}
void EventLuaHook_RegistLadderAction(tl_int32 a, tl_int32 b, tl_int32 c) {
  const tl_int32 values[3] = {a, b, c};
  EventLuaHookCallWith("Regist_LadderAction", values, 3);
}

void EventLuaHook_JoinSession() {
  if (HookProxy()) {
    // The script runs before the signs are cleared, and its result is ignored, so a kind without a
    // name still clears them.
    CallJoinHook("JoinSession_");
    ClearAllSummonSigns();
  }
  EventManLinks::Get().ClearSessionBytes();
  RequestSaveIfEnabled();
}

void EventLuaHook_BeJoinStart() { CallJoinHook("OnBeJoinStart_"); }

void EventLuaHook_JoinMultiplay() {
  // Only the manager is required here: without a proxy the joined byte is still set and the Lua
  // call below just returns false.
  if (!ZarnEventMan::GetInstance()) return;
  if (GameMan* game = GameMan::GetInstance()) game->joinedSession = 1;
  EventLuaHookCall("OnJoinMutiplay");
}

void EventLuaHook_RoomDisappeared() {
  if (!HookProxy()) return;
  ClearAllSummonSigns();
  EventLuaHookCall("OnRoomDisappeared");
}

void EventLuaHook_SummonSuccess(tl_int32 kind) {
  if (kind == 1) EventLuaHookCall("SummonSuccess_White");
  if (kind == 2) EventLuaHookCall("SummonSuccess_Black");
}

bool EventLuaHook_SummonResult(tl_int32 result) {
  const char* name = nullptr;
  switch (result) {
    case 2: name = "OnSummonResult_Empty"; break;
    case 4: name = "OnSummonResult_Move"; break;
    case 5: name = "OnSummonResult_TimeOut"; break;
    case 8: name = "OnSummonResult_OtherError"; break;
    default: return false;
  }
  if (!HookProxy()) return false;
  // The call's result is dropped: true means the result code was known and a proxy existed, not
  // that the Lua function ran.
  EventLuaHookCall(name);
  return true;
}

namespace {

// Leaving is under way while this flag is on.
constexpr tl_int32 kLeavingFlag = 4047;
// The return to the title's timed handler.
constexpr tl_int32 kReturnTitleEvent = 4062, kReturnTitleParam = 20;
constexpr tl_float32 kReturnTitleDelay = 0.5f;

bool NetworkHooksOn() {
  const GameMan* game = GameMan::GetInstance();
  return game && game->onlineMode && game->networkWatch;
}

void RequestReturnToTitle(bool forgetSlot) {
  GameMan* game = GameMan::GetInstance();
  if (!game) return;
  game->returnToTitleRequested = 1;
  // The slot index changes only on request, so the two error hooks that pass false keep it.
  if (forgetSlot) game->saveSlotIndex = -1;
}

// A record's error is told once: false when it was.
bool TakeRecord(tl_uint8* handled) {
  // A null record has no memory, so such an error is passed on every time.
  if (!handled) return true;
  if (*handled) return false;
  *handled = 1;
  return true;
}

}  // namespace

void EventLuaHook_OnFailedGetBlockNum() {
  if (NetworkHooksOn()) EventLuaHookCall("OnFailedGetBlockNum");
}

void EventLuaHook_OnPartyChatError(tl_uint8* handled) {
  // TakeRecord comes last because it marks the record: an error seen while the hooks are off stays
  // unmarked and can still be told later.
  if (!NetworkHooksOn() || !TakeRecord(handled)) return;
  EventLuaHookCall("OnPartyChatError");
  RequestReturnToTitle(true);
}

void EventLuaHook_OnNpServerSignOut(tl_uint8* handled) {
  const GameMan* game = GameMan::GetInstance();
  if (!game || !game->networkWatch || !TakeRecord(handled)) return;
  EventLuaHookCall("OnNpServerSignOut");
  RequestReturnToTitle(true);
}

void EventLuaHook_OnFpsDisconnection() {
  if (!NetworkHooksOn()) return;
  EventLuaHookCall("OnFpsDisconnection");
  RequestReturnToTitle(false);
}

void EventLuaHook_OnLanCutError() {
  if (!NetworkHooksOn()) return;
  EventLuaHookCall("OnLanCutError");
  RequestReturnToTitle(false);
}

void EventLuaHook_ReturnTitleWait() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ZarnEventProxy* proxy = HookProxy();
  if (proxy && !ZarnEventFlagManImp::GetEventFlagOfStore(kLeavingFlag)) {
    EventActorLinks::Get().StopLocalPlayer();
    // Set before the handler is registered, so a later call that finds the flag on skips this
    // whole block, yet still reaches the title request at the end.
    ZarnEventFlagManImp::SetEventFlagOfStore(kLeavingFlag, true);
    proxy->SetActionButtonLock(1);
    // AddTimedHandler registers with the proxy's modes as they stand, so both modes must be open
    // around it; they close in reverse order, with or without an observer.
    proxy->NotNetMessage_begin();
    proxy->RepeatMessage_begin();
    if (man->observer) {
      man->observer->AddTimedHandler(proxy, kReturnTitleEvent, kReturnTitleDelay, kReturnTitleParam,
                                     "ReturnTitle_wait", true);
    }
    proxy->RepeatMessage_end();
    proxy->NotNetMessage_end();
  }
  RequestReturnToTitle(true);
}

void EventLuaHook_ByName(const char* name) {
  if (!name) return;
  // These four names go to the hooks above for their extra steps; a plain call by name would skip
  // the kind suffix, the sign clearing or the joined byte.
  if (std::strcmp(name, "JoinSession") == 0) return EventLuaHook_JoinSession();
  if (std::strcmp(name, "OnBeJoinStart") == 0) return EventLuaHook_BeJoinStart();
  if (std::strcmp(name, "OnJoinMutiplay") == 0) return EventLuaHook_JoinMultiplay();
  if (std::strcmp(name, "OnRoomDisappeared") == 0) return EventLuaHook_RoomDisappeared();
  EventLuaHookCall(name);
}

}  // namespace NS_ZARN
