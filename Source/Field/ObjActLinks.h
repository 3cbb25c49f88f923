// What the object actions ask of the systems around them that live above the field or
// are not built yet: the characters (as field instances), the event flag store, the
// action button, the event manager's executed-action record, the AI think, the
// navigation mesh, menus and the general dialog, the inventory, the special-effect lists
// and the session. The base answers as the program does while a service is absent: no
// focus character, no menu, no button, no session; event flags go to the store when it
// exists. A higher module or a test installs its own; installed links are not owned.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

class FieldInsBase;

class ObjActLinks {
 public:
  enum : tl_int32 { kSessionHost = 3, kSessionClient = 6 };

  virtual ~ObjActLinks() {}

  // ---- characters
  // The debug override character if set, else the world's focus character; null when none.
  virtual FieldInsBase* GetFocusChr() { return nullptr; }
  // The character of a handle; null when it does not resolve (-1 included).
  virtual FieldInsBase* GetChrByHandle(tl_int32 handle) { return (void)handle, nullptr; }
  // The world block index the character is in; -1 when unknown.
  virtual tl_int32 GetChrBlockIndex(FieldInsBase* chr) { return (void)chr, -1; }
  // The character's world position (w 1); false without one.
  virtual bool GetChrPosition(FieldInsBase* chr, Vec4* out) { return (void)chr, (void)out, false; }
  // The character's 3x4 world frame (orientation rows); false without one.
  virtual bool GetChrFrame(FieldInsBase* chr, Mtx34* out) { return (void)chr, (void)out, false; }
  // IsPlayer, IsOtherPlayer or IsPlayerIdInReservedRange holds.
  virtual bool IsPlayerType(FieldInsBase* chr) { return (void)chr, false; }
  virtual bool IsLocalPlayer(FieldInsBase* chr) { return (void)chr, false; }
  // Places the character at the position with the angles (pitch, yaw, roll) and sets its
  // placed-by-object-action bit.
  virtual void PlaceChr(FieldInsBase* chr, const Vec4& position, const Vec4& angles) {
    (void)chr, (void)position, (void)angles;
  }
  // Moves the character to the position keeping its orientation (the debug warp).
  virtual void WarpChr(FieldInsBase* chr, const Vec4& position) { (void)chr, (void)position; }
  virtual bool IsPlayingEventAnimation(FieldInsBase* chr) { return (void)chr, false; }
  // Clears the event-animation hold bit and plays the id as an event animation.
  virtual void PlayEventAnimation(FieldInsBase* chr, tl_int32 animId) { (void)chr, (void)animId; }
  // The character's network id (its own, else a player's session number | 0x80000000, else
  // -1) and the way back (null when it does not resolve).
  virtual tl_int32 GetChrNetworkId(FieldInsBase* chr) { return (void)chr, -1; }
  virtual FieldInsBase* ResolveChrNetworkId(tl_int32 id) { return (void)id, nullptr; }
  // The character of the world's character list at `index` (debug pages); null when none.
  // Default: none: only the debug pages' test character asks, a page the running game
  // never opens.
  virtual FieldInsBase* GetWorldChrByIndex(tl_int32 index) { return (void)index, nullptr; }

  // ---- special conditions
  // The local player's inventory holds the goods id.
  virtual bool HoldsGoods(tl_int32 goodsId) { return (void)goodsId, false; }
  // The id names a special-effect parameter row.
  virtual bool SpecialEffectRowExists(tl_int32 effectId) { return (void)effectId, false; }
  // The character has a special-effect list holding an entry of the id in any phase.
  virtual bool HasSpecialEffect(FieldInsBase* chr, tl_int32 effectId) { return (void)chr, (void)effectId, false; }

  // ---- event flags (the store may be absent)
  virtual bool HasEventFlagStore();
  virtual bool GetEventFlag(tl_int32 id);
  virtual void SetEventFlag(tl_int32 id, bool on);

  // ---- events, menus and AI
  // Offers the action-button prompt (kind 8) with the text for this frame; true in the
  // frame in which the player confirmed it.
  virtual bool RequestActionButton(tl_int32 textId) { return (void)textId, false; }
  // The executed-object-action record of the event manager takes the id.
  virtual void PostObjActExecuted(tl_int32 eventId) { (void)eventId; }
  virtual tl_uint32 GetMenuStateFlags() { return 0; }
  // The general message dialog of type 7 with the text id, the values 1 and 2 in its
  // request record and its two answer words cleared to -1.
  virtual void RequestFailureDialog(tl_int32 textId) { (void)textId; }
  // The AI think of the character learns that its object action finished.
  virtual void NotifyObjActFinished(tl_int32 chrHandle) { (void)chrHandle; }

  // ---- navigation mesh
  // Appends (at most `capacity`) the entity ids of the navigation-mesh nodes at the
  // position of the block's mesh; the number written.
  virtual tl_int32 FindNavNodesAtPosition(tl_uint32 mapId, const Vec4& position, tl_int32* out, tl_int32 capacity) {
    return (void)mapId, (void)position, (void)out, (void)capacity, 0;
  }
  virtual bool SetNavNodeFlags(tl_uint32 mapId, tl_int32 nodeId, tl_uint32 flags, bool clear) {
    return (void)mapId, (void)nodeId, (void)flags, (void)clear, false;
  }

  // ---- the session: members by index 0 .. GetMemberCount() - 1
  // 3 host, 6 client, anything else not in a session.
  // (the installed session gate; none without it)
  // Default: forwards to the installed session gate: not in a session without one.
  virtual tl_int32 GetSessionState() { return GetGameSessionGate() ? GetGameSessionGate()->GetState() : 0; }
  // Default: forwards to the installed session gate: no members without one.
  virtual tl_int32 GetMemberCount() { return GetGameSessionGate() ? GetGameSessionGate()->GetMemberCount() : 0; }
  // The host's member index; -1 when there is none.
  // Default: forwards to the installed session gate: no host without one.
  virtual tl_int32 GetHostMember() { return GetGameSessionGate() ? GetGameSessionGate()->GetHostMember() : -1; }
  // Default: forwards to the installed session gate: nothing is sent without one.
  virtual bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
    GameSessionGate* g = GetGameSessionGate();
    return g && g->SendToAll(kind, bytes, size);
  }
  // The oldest waiting packet of the kind from the member: its length (only `capacity`
  // bytes copied), or -1 when none waits.
  // Default: forwards to the installed session gate: nothing waits without one.
  virtual tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
    GameSessionGate* g = GetGameSessionGate();
    return g ? g->Take(member, kind, buffer, capacity) : -1;
  }
};

// The installed links (a base instance until SetObjActLinks gives others; null restores it).
ObjActLinks& GetObjActLinks();
void SetObjActLinks(ObjActLinks* links);

}  // namespace NS_ZARN
