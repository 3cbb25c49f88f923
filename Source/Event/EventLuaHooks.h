// The engine's calls into the event scripts: global Lua functions of the event Lua state
// that the session, party and sign code call by name when something happens outside the
// scripts' own conditions. Each hook does nothing while the event manager or its proxy is
// missing (apart from what it does without one, named below) and calls its function with
// the proxy as the first argument; a missing or failing function changes nothing. Main
// thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The name part a pending join kind gives the join hooks: -1 "White", -2 "Black", -3
// "ForceJoin", -4 "Detect", -7 "InvadeDazu", -10 "Dragonewt", -11 "InvadeBounty", -12
// "Coliseum", any positive kind "ForceSummon"; null for every other kind.
const char* JoinHookKindName(tl_int32 joinKind);

// The function called with the proxy; false without the event manager's proxy or when the
// call failed (a missing function fails).
bool EventLuaHookCall(const char* name);

// The same with integers after the proxy (at most four).
bool EventLuaHookCallWith(const char* name, const tl_int32* values, tl_int32 count);

// The talk events at a bonfire: the feeding animation ("Lua_BonfireFirstInjectAnim" the
// first time, else "Lua_BonfireInjectAnim") and the loop animation's begin and end, with
// the bonfire's entity id where they take one.
void EventLuaHook_BonfireFirstInjectAnim(tl_int32 bonfire, bool first);
void EventLuaHook_BonfireLoopAnimBegin(tl_int32 bonfire);
void EventLuaHook_BonfireLoopAnimEnd();
// The warp dialog's choice: the warp point it was opened at (-1 before one was recorded)
// and the chosen entry's target ("Lua_Warp").
void EventLuaHook_Warp(tl_int32 currentPoint, tl_int32 target);
// The event-file instructions' registrations ("Lua_MultiDoping", "Regist_RecoverSpring",
// "Regist_WanderDemon", "Init_WanderDemon", "Regist_LadderAction").
void EventLuaHook_MultiDoping(tl_int32 value);
void EventLuaHook_RegistRecoverSpring(tl_int32 a, tl_int32 b);
void EventLuaHook_RegistWanderDemon(tl_int32 a, tl_int32 b, tl_int32 c);
void EventLuaHook_InitWanderDemon(tl_int32 a, tl_int32 b, tl_int32 c);
void EventLuaHook_RegistLadderAction(tl_int32 a, tl_int32 b, tl_int32 c);

// Joining a session completed: "JoinSession_" and the game manager's pending join kind;
// with a proxy every summon sign is cleared afterwards; with or without one the local
// player's session bytes are cleared and a save is requested when saving is enabled.
void EventLuaHook_JoinSession();
// Another player starts to join this world: "OnBeJoinStart_" and the pending join kind.
void EventLuaHook_BeJoinStart();
// This player joined another player's world: the game manager's joined byte is set
// (whenever the event manager exists), then "OnJoinMutiplay".
void EventLuaHook_JoinMultiplay();
// The session room disappeared: every summon sign cleared, then "OnRoomDisappeared".
void EventLuaHook_RoomDisappeared();
// A summon succeeded: kind 1 "SummonSuccess_White", 2 "SummonSuccess_Black".
void EventLuaHook_SummonSuccess(tl_int32 kind);
// The sign summon's result: 2 "OnSummonResult_Empty", 4 "_Move", 5 "_TimeOut", 8
// "_OtherError", true after the call; any other result calls nothing and answers false.
bool EventLuaHook_SummonResult(tl_int32 result);
// The game flow's network-error hooks: each calls its function only while the game
// manager's online-mode and network-watch bytes are both set (the server sign-out: while
// the network watch is); an error with a record (`handled`, null: none) is told once.
// The party chat error and the sign-out then request the return to the title (the save
// slot forgotten), the cable cut and the lost frame rate only raise the request byte.
void EventLuaHook_OnFailedGetBlockNum();
void EventLuaHook_OnPartyChatError(tl_uint8* handled);
void EventLuaHook_OnNpServerSignOut(tl_uint8* handled);
void EventLuaHook_OnFpsDisconnection();
void EventLuaHook_OnLanCutError();
// The return to the title through the event scripts: unless leaving is already under way
// (event flag 4047) or there is no proxy, the local player stops, flag 4047 is set, the
// action buttons lock and "ReturnTitle_wait" is registered as the time condition's handler
// (event 4062, after 0.5 s, parameter 20, once, not sent, in repeat mode); in every case
// the return to the title is requested and the save slot forgotten.
void EventLuaHook_ReturnTitleWait();

// The session and party code's hooks by the name they give: "JoinSession" and
// "OnBeJoinStart" take the pending join kind's name, "OnJoinMutiplay" and
// "OnRoomDisappeared" do their steps first, any other name is called as it stands.
void EventLuaHook_ByName(const char* name);

}  // namespace NS_ZARN
