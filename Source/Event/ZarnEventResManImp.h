// The event-file resource manager: which event files the world asks for as its parts
// become active, and the three per-kind managers (EmevdMan, EmedfMan, EmeldMan) that keep
// their parsed capsules. One instance for the program's life.
//
// The world it serves is bound as a plain description (areas with their area numbers and
// map names, blocks with their map names and map ids). The common files are
// "eventpatch:/common.emedf", ".emeld" and ".emevd"; an area's "event:/<area map>.emeld"
// and ".emevd"; a block's "eventpatch:/<block map>.emeld" and ".emevd". A null file
// capsule counts as loaded, so a missing optional file never holds the world.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class DbgMenuNode;
class EmevdResCap;

struct EventWorldDesc {
  struct Area {
    tl_int32 areaNo = 0;
    std::u16string mapName;  // the area alone: area number << 24
  };
  struct Block {
    tl_uint32 mapId = 0;
    std::u16string mapName;
  };
  std::vector<Area> areas;
  std::vector<Block> blocks;
};

class ZarnEventResManImp {
 public:
  static constexpr tl_int32 kMaxAreas = 9;
  static constexpr tl_int32 kMaxBlocks = 27;

  // Makes the instance with its three managers (EmevdMan, EmedfMan, EmeldMan); true
  // when it exists. With a debug root, its node "ZarnEventResMan" holds the managers'
  // nodes "EMEVD MAN", "EMELD MAN" and "EMEDF MAN".
  static bool Create(DbgMenuNode* debugRoot = nullptr);
  // Deletes the managers (EmeldMan, EmedfMan, EmevdMan) after giving back every request.
  static void Destroy();
  static ZarnEventResManImp* GetInstance();

  // ---- the world
  void BindWorld(const EventWorldDesc& world);
  void UnbindWorld();
  bool HasWorld() const { return bound_; }
  const EventWorldDesc& GetWorld() const { return world_; }

  // ---- common files
  void RequestCommonFiles();
  bool AreCommonFilesLoaded() const;
  void ReleaseCommonFiles();

  // ---- area and block slots (indices outside the world are ignored, and loaded)
  void RequestAreaFiles(tl_int32 index);
  void ReleaseAreaSlot(tl_int32 index);
  bool IsAreaSlotLoaded(tl_int32 index) const;
  void RequestBlockFiles(tl_int32 index);
  void ReleaseBlockSlot(tl_int32 index);
  bool IsBlockSlotLoaded(tl_int32 index) const;

  // ---- lookups of the script capsules (no reference taken): "common", an area's or a
  // block's map name.
  static EmevdResCap* FindEmevd(const tl_wchar* name);

 private:
  struct Slot {
    void* names = nullptr;
    void* script = nullptr;
  };
  ZarnEventResManImp() {}
  ~ZarnEventResManImp();
  static void ReleaseFile(void*& file);
  static bool Loaded(void* file);
  void ReleaseSlot(Slot& slot);

  DbgMenuItemNode* debugNode_ = nullptr;
  bool bound_ = false;
  EventWorldDesc world_;
  void* common_[3] = {};  // definitions, names, script
  Slot areas_[kMaxAreas];
  Slot blocks_[kMaxBlocks];
};

}  // namespace NS_ZARN
