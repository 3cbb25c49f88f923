// The event flag store's gate to what other subsystems own: the field area's block
// lookup, the local player's map, the visit flag file's capsule and the online manager's
// tendency addend. The base answers as the program does while those are absent: no field
// area, no player, no file, an addend of 0. Tests and the program install their own.
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// A requested visit flag file as the store keeps it: the file manager's capsule behind it.
class EventFlagFile {
 public:
  virtual ~EventFlagFile() {}
  // True once the capsule has reached its loaded state.
  virtual bool IsLoaded() const = 0;
  // The loaded bytes (null until loaded) and their count.
  virtual const void* GetData() const = 0;
  virtual tl_uint32 GetSize() const = 0;
};

class EventFlagLinks {
 public:
  virtual ~EventFlagLinks() {}

  // ---- the field area and its world information
  virtual bool HasFieldArea() { return false; }
  // The running index of block (area, block) in the world information, or -1.
  virtual tl_int32 FindBlockIndex(tl_int32 area, tl_int32 block) {
    (void)area;
    (void)block;
    return -1;
  }
  // The running index of the block of a packed map id (area in the top byte, block in
  // the next), or -1.
  virtual tl_int32 FindBlockIndexByMapId(tl_int32 mapId) {
    (void)mapId;
    return -1;
  }

  // ---- the world character manager: the local player's packed map id; false while
  // there is no local player character.
  virtual bool GetLocalPlayerMapId(tl_int32* mapId) {
    (void)mapId;
    return false;
  }

  // ---- the file manager: a capsule for the virtual path (null when refused), and the
  // release of one reference to it.
  virtual EventFlagFile* RequestVisitFile(const tl_wchar* path) {
    (void)path;
    return nullptr;
  }
  virtual void ReleaseVisitFile(EventFlagFile* file) { (void)file; }

  // ---- debug captures: writes the bytes as the whole file at the virtual path (the
  // "cap_event:" mount); false, with nothing left behind, when it cannot.
  virtual bool WriteCaptureFile(const tl_wchar* path, const void* bytes, tl_uint32 size) {
    return (void)path, (void)bytes, (void)size, false;
  }

  // ---- the online manager's black-tendency addend (0 until online play).
  // Default: no rule: the network manager in this program has no source for a black-tendency value; 0 adds nothing.
  virtual tl_int32 GetOnlineBlackTendencyAddend() { return 0; }

  // The installed links (null: the absent ones above).
  static void Set(EventFlagLinks* links);
  static EventFlagLinks& Get();
};

}  // namespace NS_ZARN
