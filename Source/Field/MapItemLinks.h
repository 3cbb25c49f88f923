// What the map items ask of the systems around them that live above the field (the
// characters, the session, the player's game data and inventory, effects, the event
// observer, menus). The program installs the real links when those systems exist; the
// base answers as if there were no player, no session and no observer.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Sys/GameMan/GameSessionGate.h"

namespace NS_ZARN {

struct PlayerParamRecord;

class MapItemLinks {
 public:
  virtual ~MapItemLinks() = default;

  // ---- the local player
  // The game rules' item discovery of the local player; 1.0 without player game data.
  virtual tl_float32 GetPlayerItemDiscovery() { return 1.0f; }
  // The local player's position; false without a local player.
  virtual bool GetLocalPlayerPosition(tl_float32 (&position)[4]) { return (void)position, false; }

  // ---- roles in a session
  // A session client (state Client) or a guest in another world (the party record's role).
  // Default: forwards to the installed session gate, whose client test counts both.
  virtual bool IsSessionClient() { return GetGameSessionGate() && GetGameSessionGate()->IsMultiplayClient(); }
  // Default: false: the session gate's client test (IsSessionClient) already counts the
  // party record's guest role, which every caller asks together with this.
  virtual bool IsGuest() { return false; }
  // The game is online (the network manager's online state).
  // Default: offline: without the program's network manager there is no online store.
  virtual bool IsOnline() { return false; }

  // ---- owners (field-instance handles)
  // A character owner's current position; false when it no longer exists.
  virtual bool GetChrPosition(tl_int32 owner, tl_float32 (&position)[4]) { return (void)owner, (void)position, false; }
  // Switches the treasure shine of a character owner's attach system (effect id on, or off);
  // false when the owner no longer exists.
  virtual bool SetCorpseShine(tl_int32 owner, tl_int32 effectId, bool on) {
    return (void)owner, (void)effectId, (void)on, false;
  }
  // An object owner's shine (effect id and intensity) and its stop; false without the object.
  // The bases switch the glow of the object's attach system (ObjAttachSys).
  virtual bool SetObjectShine(tl_int32 owner, tl_int32 effectId, tl_float32 intensity);
  virtual void StopObjectShine(tl_int32 owner);
  // Default: a debug drawing query only: the debug sphere stays at the item's own position.
  virtual bool GetObjectPosition(tl_int32 owner, tl_float32 (&position)[4]) { return (void)owner, (void)position, false; }

  // ---- effects: an effect at a position turned by an angle about the vertical axis,
  // optionally attached to a character owner; -1 when none was made.
  virtual tl_int32 SpawnEffect(tl_int32 effectId, const tl_float32 (&position)[4], tl_int32 attachOwner) {
    return (void)effectId, (void)position, (void)attachOwner, -1;
  }
  virtual void MoveEffect(tl_int32 handle, const tl_float32 (&position)[4]) { (void)handle, (void)position; }
  virtual void ReleaseEffect(tl_int32 handle) { (void)handle; }

  // ---- the online vagrant-item store
  // One line of an item leaving this world: position and angle, ground, packed id, the
  // reserved word and count | durability << 10 | generation << 20.
  struct VagrantRecord {
    tl_float32 position[4];
    tl_int32 ground;
    tl_int32 packedId;
    tl_int32 reserved;
    tl_uint32 packed;
  };
  virtual void OfferVagrantRecord(const VagrantRecord& record) { (void)record; }
  // The online vagrant-item store's changed flag raised.
  // Default: nothing: without the program's network manager there is no store to mark.
  virtual void MarkVagrantStoreChanged() {}
  // The player picked up a vagrant item: in the player's own world the store raises its
  // restriction on vagrants.
  virtual void NoteVagrantPickedUp() {}

  // Takes the store's next record of the block (its ground handle lies in that block
  // slot); false when there is none.
  virtual bool TakeVagrantRecord(tl_int32 block, VagrantRecord& record) { return (void)block, (void)record, false; }

  // ---- the event observer
  // The event manager holds an observer.
  virtual bool HasEventObserver();
  // The event watches on the owner (its handle) fire and are cleared (the event
  // manager's watch pairs).
  virtual void NotifyOwnerItemLost(tl_int32 owner);
  // The last-dropped-item record: position, the player's handle, the first line's
  // category and id, and the item's key.
  // Default: nothing is kept: no event rule reads the observer's last-dropped record.
  virtual void NotifyDrop(const tl_float32 (&position)[4], tl_int32 playerHandle, tl_int32 category, tl_int32 itemId,
                          tl_int32 key) {
    (void)position, (void)playerHandle, (void)category, (void)itemId, (void)key;
  }

  // ---- the local player's game data and surroundings
  virtual bool HasPlayerGameData() { return false; }
  // CHR_TYPE of the player game data.
  virtual tl_int32 GetPlayerChrType() { return 0; }
  virtual bool HasWorldChrMan() { return false; }
  virtual tl_int32 GetLocalPlayerHandle() { return -1; }
  // The heading about the vertical axis from the player's orientation.
  virtual tl_float32 GetLocalPlayerHeading() { return 0.0f; }
  // The floor-material height override under the player; false when there is none.
  // Default: none: without the program's local player there is no floor under it.
  virtual bool GetFloorHeightOverride(tl_float32& height) { return (void)height, false; }
  // The handle of the collision part under the player; -1 when none.
  virtual tl_int32 GetGroundUnderPlayer() { return -1; }
  // The handle of the map collision part with that entity id; -1 when none.
  virtual tl_int32 FindHitHandleByEntityId(tl_int32 entityId) { return (void)entityId, -1; }
  virtual bool ObjectExists(tl_int32 handle) { return (void)handle, false; }
  virtual bool ChrExists(tl_int32 handle) { return (void)handle, false; }
  // The player's HeroPoint (0-99) and its change, clamped to 0-99 by the game data.
  virtual tl_int32 GetHeroPoint() { return 0; }
  virtual void AddHeroPoint(tl_int32 amount) { (void)amount; }

  // ---- the inventory
  // Quantity of that item held (category as a packed form 0x00000000/0x10000000/0x20000000/0x40000000).
  virtual tl_int32 GetOwnedQuantity(tl_int32 category, tl_int32 itemId) { return (void)category, (void)itemId, 0; }
  // The inventory's sum of quantity x capacity value, and the capacity (1e8 at start).
  // Default: 0: against the capacity of 1e8, which no rule lowers, no inventory's total
  // limits a take, so the sum is not worth keeping.
  virtual tl_float32 GetCarriedTotal() { return 0.0f; }
  // Default: the start value is the rule: no rule lowers the capacity from 1e8.
  virtual tl_float32 GetCarryCapacity() { return 1e8f; }
  // The inventory's add; false with its error code when it fails. On success a durability
  // of 0 or more is written into the new entry.
  virtual bool AddInventoryItem(tl_int32 category, tl_int32 itemId, tl_int32 count, tl_int32 durability,
                                tl_int32& error) {
    (void)category, (void)itemId, (void)count, (void)durability;
    error = 0;
    return false;
  }
  // The item-get display and the system messages (8001-8003).
  virtual void AnnounceItemGet(tl_int32 category, tl_int32 itemId, tl_int32 count) {
    (void)category, (void)itemId, (void)count;
  }
  virtual void ShowSystemMessage(tl_int32 code) { (void)code; }
  // The menu system's pending item-drop request; false when none.
  virtual bool GetPendingItemDrop(MapItemLine& line) { return (void)line, false; }

  // ---- the game-rule test page: the player's equipment and its stats record
  // The weapon id of an equipment slot (0-3) and the inventory durability of that weapon;
  // -1 without one.
  virtual tl_int32 GetEquippedWeaponId(tl_int32 slot) { return (void)slot, -1; }
  virtual tl_int32 GetEquippedWeaponDurability(tl_int32 slot) { return (void)slot, -1; }
  virtual void SetEquippedWeaponDurability(tl_int32 slot, tl_int32 value) { (void)slot, (void)value; }
  // The ammunition id of an ammunition slot (0-3); -1 without one.
  virtual tl_int32 GetEquippedAmmunitionId(tl_int32 slot) { return (void)slot, -1; }
  // The local player's stats record; null counts as all stats 0.
  virtual const PlayerParamRecord* GetPlayerParamRecord() { return nullptr; }

  // ---- the debug page
  // The owner's debug name (its field instance's); false when the owner does not exist.
  // Default: a debug page's text only: the item's line goes without its owner's name.
  virtual bool GetOwnerDebugName(tl_int32 owner, std::u16string& name) { return (void)owner, (void)name, false; }
  // Raises an object owner's debug-highlight bit (value 8 of its debug flags).
  // Default: a debug page's highlight only: the running game opens no such page.
  virtual void HighlightObject(tl_int32 owner) { (void)owner; }
  // Default: a debug page's warp only: the running game has no such page open.
  virtual void WarpLocalPlayer(const tl_float32 (&position)[4]) { (void)position; }

  // ---- the session: members by index 0 .. GetMemberCount() - 1
  // (the installed session gate; none without it)
  // Default: forwards to the installed session gate: no host without one.
  virtual bool IsSessionHost() { return GetGameSessionGate() && GetGameSessionGate()->IsMultiplayHost(); }
  // Default: forwards to the installed session gate: no session without one.
  virtual bool IsSessionActive() { return GetGameSessionGate() && GetGameSessionGate()->IsActive(); }
  // Default: forwards to the installed session gate: no members without one.
  virtual tl_int32 GetMemberCount() { return GetGameSessionGate() ? GetGameSessionGate()->GetMemberCount() : 0; }
  // The host's member index; -1 when there is no valid host member.
  // Default: forwards to the installed session gate: no host member without one.
  virtual tl_int32 GetHostMember() { return GetGameSessionGate() ? GetGameSessionGate()->GetHostMember() : -1; }
  // Default: forwards to the installed session gate: nothing is sent without one.
  virtual bool SendPacketToAll(tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
    GameSessionGate* g = GetGameSessionGate();
    return g && g->SendToAll(kind, bytes, size);
  }
  // Default: forwards to the installed session gate: nothing is sent without one.
  virtual bool SendPacketToMember(tl_int32 member, tl_int32 kind, const tl_uint8* bytes, tl_uint32 size) {
    GameSessionGate* g = GetGameSessionGate();
    return g && g->SendToMember(member, kind, bytes, size);
  }
  // The next waiting packet of that kind from the member into the buffer: its size (which
  // may exceed the capacity, only capacity bytes being copied), or -1 when none waits.
  // Default: forwards to the installed session gate: nothing waits without one.
  virtual tl_int32 ReceivePacket(tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) {
    GameSessionGate* g = GetGameSessionGate();
    return g ? g->Take(member, kind, buffer, capacity) : -1;
  }
};

// The installed links (a base instance until SetMapItemLinks gives others; null restores it).
MapItemLinks& GetMapItemLinks();
void SetMapItemLinks(MapItemLinks* links);

}  // namespace NS_ZARN
