// The event files' gate to the rest of the game: the file requests of the event-file
// resource manager, the world character manager's reload state, the player's block, the
// object actions, the party's event placement, the event manager's per-map state, the
// block regions, the clock and the capture writer. The base answers as if those parts
// were absent (requests refused, no reload, no player, nothing to place); the world side
// installs its own when the field area makes its managers. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Vec4;

namespace NS_ZARN {

class EventFileLinks {
 public:
  enum FileKind : tl_int32 { kEmevdFile, kEmeldFile, kEmedfFile };

  virtual ~EventFileLinks() {}

  // ---- file capsules: a request gives a handle (null when refused), loaded answers
  // whether its file has arrived (state 4), release gives it back.
  virtual void* RequestFile(FileKind kind, const tl_wchar* path) { return (void)kind, (void)path, nullptr; }
  virtual bool IsFileLoaded(void* file) { return (void)file, true; }
  virtual void ReleaseFile(void* file) { (void)file; }

  // ---- the world
  // The game manager's event-suppression switches: either set stops starts and stops.
  virtual bool AreEventsSuppressed();
  // The world's reload state: the world character manager's reset (3 once the characters
  // were re-created, waiting for the events; 0 without it). The events move it from 3 to
  // 4 and from 4 to 5 only; other values change nothing.
  virtual tl_int32 GetReloadState() { return 0; }
  virtual void SetReloadState(tl_int32 state) { (void)state; }
  // The map id of the block the local player stands in; -1 without one.
  virtual tl_int32 GetPlayerBlockMapId() { return -1; }
  // Moves the local player to the position, keeping its facing (the debug teleport);
  // false without a player.
  virtual bool PlaceLocalPlayer(const Vec4& position) { return (void)position, false; }
  // The object-action manager re-checks the object actions of the block.
  // Default: no rule: the re-check is named only; the object actions keep the state their own update gives them.
  virtual void RecheckBlockObjActions(tl_int32 mapId) { (void)mapId; }
  // The party-member information's pending event-driven member placement.
  // Default: no rule: the party's pending event-driven placement is named only, with no record that holds it.
  virtual void PlaceEventDrivenMembers() {}
  // The event manager's per-map state of the map id is removed: the object-effect records
  // of the map, its per-map event list (the observer drops those events' conditions), then
  // its event bodies.
  virtual void StopMapEventState(tl_int32 mapId);
  // All of the event manager's event bodies are deleted (on a reload).
  virtual void DeleteAllEventBodies();
  // The block's map points become regions (false at the first that cannot be made) and
  // are removed again.
  virtual bool AddBlockRegions(tl_int32 mapId) { return (void)mapId, true; }
  virtual void RemoveBlockRegions(tl_int32 mapId) { (void)mapId; }
  // The event flag store's per-reload state: the base clears the flags that do not survive
  // an event reload (the store's set A).
  virtual void ResetFlagsForReload();

  // ---- the debug capture: the local date and time (year, month, day, hour, minute,
  // second) and the writing of a whole file (false when it could not be written whole).
  virtual void GetLocalDateTime(tl_int32 (&out)[6]);
  virtual bool WriteWholeFile(const tl_wchar* path, const tl_uint8* bytes, tl_uint32 size);

  // The installed links (a base instance until Set gives others; null restores it).
  static EventFileLinks& Get();
  static void Set(EventFileLinks* links);
};

}  // namespace NS_ZARN
