// What the map items ask of the systems around them that live above the field (the
// characters, the session, the player's game data and inventory, effects, the event
// observer, menus). The program installs the real links when those systems exist; the
// base answers as if there were no player, no session and no observer.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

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
  virtual bool IsSessionClient() { return false; }
  virtual bool IsGuest() { return false; }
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
  virtual bool SetObjectShine(tl_int32 owner, tl_int32 effectId, tl_float32 intensity) {
    return (void)owner, (void)effectId, (void)intensity, false;
  }
  virtual void StopObjectShine(tl_int32 owner) { (void)owner; }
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
  virtual void MarkVagrantStoreChanged() {}

  // ---- the event observer
  virtual bool HasEventObserver() { return false; }
  // The observer's watches on the owner's items fire and are cleared.
  virtual void NotifyOwnerItemLost(tl_int32 owner) { (void)owner; }
};

// The installed links (a base instance until SetMapItemLinks gives others; null restores it).
MapItemLinks& GetMapItemLinks();
void SetMapItemLinks(MapItemLinks* links);

}  // namespace NS_ZARN
