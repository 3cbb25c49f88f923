// Item lots: what a killed enemy, a treasure, an event or an uploaded item yields. A lot
// is a run of consecutive "ItemLotParam" rows starting at the lot id; each row offers up
// to eight entries and the draw takes at most one entry per row. Event flags both leave
// out entries already taken and hold each row's pity counter, which raises the chances
// after unlucky draws. The winners come back grouped by the event flag that marks them
// as taken.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Math/Random.h"

namespace NS_ZARN {

// One winner of a result group.
struct ItemLotMember {
  tl_int32 itemId;
  tl_int32 category;
  tl_uint8 count;
  tl_uint8 entryIndex;  // 0-7
};

// The winners filed under one taken flag.
struct ItemLotGroup {
  enum : tl_uint8 { kMaxMembers = 6 };
  tl_int32 takenFlag;
  tl_uint8 rarity;  // the largest rarity of its members' rows
  tl_uint8 memberCount;
  ItemLotMember members[kMaxMembers];
};

// What one entry of a drawn row offered (the simulation page reads them).
struct ItemLotCandidate {
  enum : tl_uint8 { kResetsCounter = 1, kValid = 2, kDrawn = 4 };
  tl_int32 itemId;
  tl_int32 category;
  tl_int32 weight;
  tl_int32 takenFlag;
  tl_int32 counterFlag;
  tl_uint8 flags;
  tl_uint8 count;
  tl_uint8 rarity;
  tl_uint8 entryIndex;
};

struct ItemLotCandidateRow {
  ItemLotCandidate entries[8];
};
typedef TLUT::TLVector<ItemLotCandidateRow> ItemLotCandidateList;

// A draw request: the caller fills lot id, discovery and the taken-flag switch; the draw
// fills the groups. The group array belongs to the request: a new draw frees the old one,
// and so does Release (or the destructor).
struct ItemLotDraw {
  tl_int32 lotId = -1;
  tl_float32 discovery = 1.0f;
  // 1: entries whose taken flag is set are left out and groups keep their taken flags;
  // 0: flags are ignored and every group reports taken flag -1.
  tl_uint8 checkTakenFlags = 1;
  tl_int32 groupCount = 0;
  ItemLotGroup* groups = nullptr;

  ItemLotDraw() = default;
  ItemLotDraw(tl_int32 lot, tl_float32 rate, bool checkFlags)
      : lotId(lot), discovery(rate), checkTakenFlags(checkFlags ? 1 : 0) {}
  ~ItemLotDraw() { Release(); }
  ItemLotDraw(const ItemLotDraw&) = delete;
  ItemLotDraw& operator=(const ItemLotDraw&) = delete;
  void Release();
};

// Draws the lot of the request with the game manager's random generator. candidates, when
// given, gets one row record appended per row drawn.
void EvaluateItemLot(ItemLotDraw& request, ItemLotCandidateList* candidates);
// The same with a generator of the caller's (the tests' seeded one).
void EvaluateItemLot(ItemLotDraw& request, ItemLotCandidateList* candidates, MersenneTwister& random);

// The packed item id of a member: the category's top four bits in bits 28-31 and the item
// id in bits 0-27 (category 15 is none). 0xFFFFFFFF for a group or member outside the result.
tl_uint32 GetPackedItemId(tl_int32 group, tl_int32 member, const ItemLotDraw& request);
tl_uint32 PackItemId(tl_int32 category, tl_int32 itemId);

// The local player's item discovery: the game rules' rate from its special effects and
// HeroPoint; 1.0 without player game data.
tl_float32 GetPlayerItemDiscovery();

// True when the flag id is negative or the event flag is clear.
bool IsFlagClear(tl_int32 flagId);

// A row's 8-bit pity counter, held in the event flags c..c+7 (flag c + k holds bit k).
struct ItemLotCounter {
  // min(counter, maximum) / maximum; 0 when maximum < 1 or the flag id < 0.
  static tl_float32 GetFactor(tl_int32 maximum, tl_int32 flagId);
  static tl_int32 Get(tl_int32 flagId);
  // Stores min(counter + 1, 255) and returns it; nothing (0) for a flag id < 0.
  static tl_int32 Increment(tl_int32 flagId);
  // Clears the eight flags; nothing for a flag id < 0.
  static void Reset(tl_int32 flagId);
};

}  // namespace NS_ZARN
