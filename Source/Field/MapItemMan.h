// The items lying in the map waiting to be picked up: glowing items a player dropped
// (drop items), items found from other players' worlds (vagrant items), the items on
// enemy corpses and the contents of treasure. One manager keeps them in four lists, links
// the corpse and treasure items of one owner into a chain of which only the head glows,
// moves corpse items with their owners and removes items as they are taken, as their
// owners or blocks go, or when the map is left.
//
// The record of one item (MapItemRequest) is also the payload of the session's map-item
// packets, so it is read and written field by field in its fixed 144-byte little-endian
// layout. Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/Primitives.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

struct ItemLotGroup;
class DbgMenuItemNode;
class DbgMenuNode;

// The little-endian 32-bit words of the records and packets.
tl_int32 MapItemReadS32(const tl_uint8* p);
void MapItemWriteS32(tl_uint8* p, tl_int32 value);

// One line of an item's contents: the packed item id (category in bits 28-31), a reserved
// word, the count and the durability (-1 for the item's default).
struct MapItemLine {
  tl_int32 packedId;
  tl_int32 reserved;
  tl_int32 count;
  tl_int32 durability;
};

// What a pick-up hands to the inventory: up to six lines (100 bytes on the wire).
struct MapItemContents {
  enum : tl_uint32 { kMaxLines = 6, kBytes = 100 };
  tl_int32 lineCount = 0;
  MapItemLine lines[kMaxLines] = {};

  // False (out untouched) for fewer than 100 bytes or a line count outside 0-6.
  static bool Read(const tl_uint8* bytes, tl_uint32 size, MapItemContents& out);
  void Write(tl_uint8* out) const;
};

// Item kinds: the low four bits of every item key.
enum MapItemKind : tl_int32 {
  kMapItemDrop = 1,
  kMapItemVagrant = 2,
  kMapItemCorpse = 3,
  kMapItemTreasure = 4,
};

struct MapItemRequest {
  enum : tl_uint32 { kBytes = 144 };
  // Flag word bits.
  enum : tl_uint32 {
    kRarityMask = 0xF,
    kSubtypeShift = 4,
    kSubtypeMask = 0x30,
    kActive = 1u << 6,
    kShared = 1u << 7,
    kGenerationShift = 8,
    kGenerationMask = 0x3FFu << 8,
    kInChest = 1u << 18,
    kMarked = 1u << 19,
    kNotReported = 1u << 20,
  };

  tl_int32 key = 0;
  tl_int32 eventId = -1;
  tl_int32 takenFlag = -1;
  tl_int32 owner = -1;
  tl_float32 position[4] = {0, 0, 0, 0};  // x, y, z and the angle about the vertical axis
  tl_int32 ground = -1;
  tl_float32 radius = 1.0f;
  tl_uint32 flags = 0;
  MapItemContents contents;

  tl_int32 GetKind() const { return key & 0xF; }
  tl_int32 GetSubtype() const { return static_cast<tl_int32>((flags & kSubtypeMask) >> kSubtypeShift); }
  tl_int32 GetRarity() const { return static_cast<tl_int32>(flags & kRarityMask); }
  tl_int32 GetGeneration() const { return static_cast<tl_int32>((flags & kGenerationMask) >> kGenerationShift); }
  bool IsActive() const { return (flags & kActive) != 0; }
  bool IsShared() const { return (flags & kShared) != 0; }
  bool IsMarked() const { return (flags & kMarked) != 0; }

  // False (out untouched) for fewer than 144 bytes or a line count outside 0-6.
  static bool Read(const tl_uint8* bytes, tl_uint32 size, MapItemRequest& out);
  void Write(tl_uint8* out) const;
};

// One listed item.
struct MapItemEntry {
  MapItemEntry* next = nullptr;  // toward the older items of the list
  MapItemEntry* prev = nullptr;
  MapItemEntry* chainNext = nullptr;
  MapItemEntry* chainPrev = nullptr;
  MapItemRequest record;
  tl_uint8 glowOn = 0;
  tl_int32 effectHandle = -1;
  void* debugItem = nullptr;
};

class MapItemManImpl {
 public:
  enum : tl_int32 { kDropCapacity = 30, kVagrantCapacity = 10 };
  // The exclusive marker group of marked drops.
  enum : tl_int32 { kMarkerFirst = 11810601, kMarkerLast = 11810621 };

  static MapItemManImpl* Create();
  static void Destroy();
  static MapItemManImpl* GetInstance();

  MapItemManImpl();
  virtual ~MapItemManImpl();
  MapItemManImpl(const MapItemManImpl&) = delete;
  MapItemManImpl& operator=(const MapItemManImpl&) = delete;

  // ---- adding (null when the kind is not one of the four or memory ran out)
  MapItemEntry* AddItem(const MapItemRequest& request);
  MapItemEntry* AddDropItem(const MapItemRequest& request);
  MapItemEntry* AddVagrantItem(const MapItemRequest& request);
  MapItemEntry* AddCorpseItem(const MapItemRequest& request);
  MapItemEntry* AddTreasureItem(const MapItemRequest& request);

  // ---- queries
  MapItemEntry* FindEntryByKey(tl_int32 key) const;
  // Key of the first item of that owner (drop, vagrant, treasure, corpse lists in turn); 0 for none.
  tl_int32 FindKeyByOwner(tl_int32 owner) const;
  // The active item of a list nearest the local player within the bound (see the rule in
  // the source); 0 for none.
  tl_int32 FindNearestItem(tl_int32 kind, tl_float32 radius, tl_float32 heightTolerance) const;
  tl_int32 IsInChest(tl_int32 key) const;
  tl_int32 GetSubtype(tl_int32 key) const;

  // ---- changing
  bool SetActive(tl_int32 key, bool on);
  void MoveItemsBetweenBoxes(const Obb& from, const Obb& to);
  // False for a shared item while the local player is a session client or guest.
  bool SetEventId(tl_int32 value, tl_int32 key);

  // ---- removing
  // The full removal: event consequences, then RemoveByKey.
  void RemoveItem(tl_int32 key, bool taken);
  bool RemoveByKey(tl_int32 key);
  void RemoveChain(tl_int32 key, bool taken);
  void RemoveCorpseChainOfOwner(tl_int32 owner);
  void RemoveBlockItems(tl_int32 block, bool vagrantOnly);
  void ClearSharedItems(tl_int32 kind);
  void DestroyAll();

  // ---- the marker group
  // Sets flag and clears the other twenty of the group; a flag outside it clears all 21.
  static void SetMarkerGroupFlag(tl_int32 flag);
  void SelectMarker(tl_int32 flag, tl_int32 key);
  bool HasMarkedTakenDrop() const;

  // ---- items from lots and other sources
  // A player who is neither a session client nor a guest, with player game data whose
  // CHR_TYPE is 0 or 8.
  static bool CanSpawnLots();
  void SpawnCorpseItems(tl_int32 subtype, tl_int32 owner, tl_int32 lotId, tl_float32 radius);
  // From the enemy's NpcParam row: lot id (s32 at 0x2C), pick-up radius (f32 at 0x14),
  // subtype (u16 at 0x11C); without a row the lot is -1.
  void SpawnCorpseItemsFromNpcParam(tl_int32 npcParamId, tl_int32 owner);
  // An object's treasure event (event kind 4) of a layout; the object part's entity id
  // becomes the items' event id.
  void SpawnTreasure(tl_int32 objectHandle, const MsbView& layout, MsbEntry event, tl_int32 partEntityId,
                     const tl_float32 (&position)[4]);
  void SpawnLotAtPosition(tl_int32 lotId, const tl_float32 (&position)[4], tl_float32 angle, tl_int32 markerFlag,
                          tl_int32 groundEntityId);
  void AwardItemLot(tl_int32 lotId, bool onlyAsSpawner);
  // The block's vagrants from the store laid on the ground (up to 8 at a time).
  bool SpawnVagrantItem(tl_int32 block);
  void SpawnVagrantItems(tl_int32 block);
  void DropItemLines(const MapItemContents& contents);
  void DropGameDataItem();

  // ---- picking up
  void PickUp(tl_int32 key);
  void Give(const MapItemContents& contents);
  void GiveUnlessClient(const MapItemContents& contents);
  struct TakeRoom {
    tl_int32 status;  // 0 all fits, -1 capacity, -2 stack
    tl_int32 count;
  };
  static TakeRoom CanTake(tl_int32 category, tl_int32 itemId, tl_int32 count);
  // The inventory's packed category word of a category given in either form (the packed
  // words, or the short codes 11 weapon, 12 protector, 13 accessory, 10 goods); -1 for
  // any other.
  static tl_int32 PackedCategoryOf(tl_int32 category);
  // 0, -4 without a parameter row, or minus the inventory's error code.
  static tl_int32 AddToInventory(tl_int32 category, tl_int32 itemId, tl_int32 count, tl_int32 durability);
  static void AddLocalHeroPoint(tl_int32 amount);

  // ---- the session (map-item packets, kind 42; HeroPoint packets, kind 56)
  enum : tl_int32 { kItemPacketKind = 42, kHeroPointPacketKind = 56 };
  MapItemEntry* AddAndNotify(const MapItemRequest& record);
  MapItemEntry* AddAndBroadcast(const MapItemRequest& record);
  void AddSharedItem(const MapItemRequest& record);
  void AddItemAuto(const MapItemRequest& record);
  void RemoveItemAndNotify(tl_int32 key);
  void RequestTake(tl_int32 key);
  void TakeAndGive(tl_int32 key);
  void GiveToMember(tl_int32 member, const MapItemContents& contents);
  void RequestItemList();
  void SendItemList(tl_int32 member);
  void RequestHeroPoint(tl_int32 member, tl_int32 n);
  void GiveHeroPoint(tl_int32 member, tl_int32 n);
  void SendHeroPoint(tl_int32 member, tl_int32 n);
  void ReceiveHeroPointPackets();
  void ReceiveItemPackets();
  // One map-item packet from a member (what ReceiveItemPackets does with each).
  void HandleItemPacket(tl_int32 member, const tl_uint8* bytes, tl_uint32 size);
  void HandleHeroPointPacket(tl_int32 member, const tl_uint8* bytes, tl_uint32 size);
  tl_int32 GetDeferredItemCount() const { return static_cast<tl_int32>(deferredItems_.size()); }
  tl_int32 GetDeferredHeroPointCount() const { return static_cast<tl_int32>(deferredHeroPoints_.size()); }

  // ---- per frame
  void Update();

  // ---- the debug page (built at creation under the game manager's debug root)
  void BuildDebugPage(DbgMenuNode* root);
  // An event on a map item's debug item: focus; a confirm (0x400 and 0x1000) warps the
  // player to the item.
  void OnDebugItemEvent(tl_int32 key, tl_uint32 flags);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  // ---- what the pages and the tests read
  MapItemEntry* GetListHead(tl_int32 kind) const;
  tl_int32 GetDropCount() const { return dropCount_; }
  tl_int32 GetVagrantCount() const { return vagrantCount_; }
  bool dbgDispDropItem = false;
  tl_int32 focusedKey = 0;

 private:
  struct List {
    MapItemEntry* head = nullptr;
    MapItemEntry* tail = nullptr;
  };
  List& ListOf(tl_int32 kind);
  const List* ListOfKind(tl_int32 kind) const;
  MapItemEntry* NewEntry(const MapItemRequest& request, tl_int32 kind);
  void Unlink(List& list, MapItemEntry* entry);
  void AssignSerial(MapItemEntry* entry);
  void CreateAppearance(MapItemEntry* entry);
  void RemoveAppearance(MapItemEntry* entry);
  // The leaving rule of drop and vagrant items destroyed without being taken.
  void ApplyLeavingRule(const MapItemEntry* entry);
  void FreeEntry(MapItemEntry* entry);
  MapItemEntry* AddChained(const MapItemRequest& request, tl_int32 kind);
  void DrawDebug() const;
  MapItemEntry* AddLotItem(const ItemLotGroup& group, MapItemRequest item);
  void SendItemPacket(tl_int32 member, tl_uint16 subKind, const tl_uint8* payload, tl_uint32 size);
  void ReleaseDeferred();

  struct DeferredItem {
    MapItemRequest record;
    tl_int32 stamp;
  };
  struct DeferredHeroPoint {
    tl_int32 member;
    tl_int32 n;
    tl_int32 stamp;
  };
  std::vector<DeferredItem> deferredItems_;
  std::vector<DeferredHeroPoint> deferredHeroPoints_;

  void AttachDebugItem(MapItemEntry* entry);
  void DetachDebugItem(MapItemEntry* entry);

  DbgMenuItemNode* debugNode_ = nullptr;
  DbgMenuItemNode* listNodes_[4] = {};  // drop, vagrant, treasure, corpse
  tl_int32 serials_[4] = {1, 1, 1, 1};  // drop, vagrant, treasure, corpse
  tl_int32 dropCount_ = 0;
  tl_int32 vagrantCount_ = 0;
  List lists_[4];  // drop, vagrant, treasure, corpse

  static MapItemManImpl* instance_;
};

}  // namespace NS_ZARN
