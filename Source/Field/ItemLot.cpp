/*
 * Draws item lots and keeps the per-row counters that live in event flags. EvaluateItemLot walks
 * the parameter rows upward from the lot id, weighs each row's entries, picks at most one with a
 * random number and files the winners in an ordered map. Counters change after the walk, and the
 * map is then copied into an array owned by the request, which GetPackedItemId reads.
 * ItemLotCounter and IsFlagClear both go through the event flag store.
 */
#include "Source/Field/ItemLot.h"

#include <map>
#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The fields of an ItemLotParam row the draw reads.
enum : tl_uint32 {
  // Byte offsets. The per-entry fields are arrays of eight: entry 3 has its item id at 0x0C and
  // its base chance at 0x46.
  kRowItemIds = 0x00,
  kRowCategories = 0x20,
  kRowBaseChances = 0x40,
  kRowFullChances = 0x50,
  kRowTakenFlags = 0x60,
  kRowDefaultTakenFlag = 0x80,
  kRowCounterFlag = 0x84,
  kRowCounterMax = 0x88,
  kRowRarity = 0x89,
  kRowCounts = 0x8A,
  kRowNoDiscovery = 0x92,
  kRowResetsCounter = 0x93,
};

// A winner's place in the ordered result: f + 0x80000000 for a taken flag f >= 0, else -f,
// so that winners without a flag come first (-1 before -2), then flagged ones by flag.
tl_uint32 GroupKey(tl_int32 takenFlag) {
  // Flag 5 gives 0x80000005 and -2 gives 2.
  return takenFlag >= 0 ? static_cast<tl_uint32>(takenFlag) + 0x80000000u
                        : static_cast<tl_uint32>(-static_cast<tl_int64>(takenFlag));
}

}  // namespace

void ItemLotDraw::Release() {
  TLDeallocate(groups);
  // Nulling keeps a later Release, from the next draw or the destructor, from freeing the same
  // array twice.
  groups = nullptr;
  groupCount = 0;
}

bool IsFlagClear(tl_int32 flagId) {
  return flagId < 0 || !ZarnEventFlagManImp::GetEventFlagOfStore(flagId);
}

tl_int32 ItemLotCounter::Get(tl_int32 flagId) {
  if (flagId < 0) return 0;
  tl_int32 value = 0;
  // With flags 0, 1 and 3 of the eight set, the value is 1 + 2 + 8 = 11.
  for (tl_int32 k = 0; k < 8; ++k) {
    if (ZarnEventFlagManImp::GetEventFlagOfStore(flagId + k)) value |= 1 << k;
  }
  return value;
}

tl_float32 ItemLotCounter::GetFactor(tl_int32 maximum, tl_int32 flagId) {
  if (maximum < 1 || flagId < 0) return 0.0f;
  const tl_int32 value = Get(flagId);
  // With a maximum of 10, a counter of 4 gives 0.4 and one of 12 gives 1.0.
  return static_cast<tl_float32>(value < maximum ? value : maximum) / static_cast<tl_float32>(maximum);
}

tl_int32 ItemLotCounter::Increment(tl_int32 flagId) {
  if (flagId < 0) return 0;
  tl_int32 value = Get(flagId) + 1;
  // 256 would need a ninth bit, and its low eight would put the counter back to 0.
  if (value > 255) value = 255;
  // All eight flags are written because a carry clears lower bits: going from 7 to 8 clears bits 0
  // to 2 and sets bit 3.
  for (tl_int32 k = 0; k < 8; ++k) ZarnEventFlagManImp::SetEventFlagOfStore(flagId + k, ((value >> k) & 1) != 0);
  return value;
}

void ItemLotCounter::Reset(tl_int32 flagId) {
  if (flagId < 0) return;
  for (tl_int32 k = 0; k < 8; ++k) ZarnEventFlagManImp::SetEventFlagOfStore(flagId + k, false);
}

void EvaluateItemLot(ItemLotDraw& request, ItemLotCandidateList* candidates) {
  GameMan* game = GameMan::GetInstance();
  if (game) {
    EvaluateItemLot(request, candidates, game->mtRandom);
    return;
  }
  // Without the game manager (tools, tests of other parts) a fixed-seed generator serves.
  static MersenneTwister fallback = [] {
    // Runs once; later calls go on with the same sequence instead of repeating its start.
    MersenneTwister random;
    random.Seed(0);
    return random;
  }();
  EvaluateItemLot(request, candidates, fallback);
}

void EvaluateItemLot(ItemLotDraw& request, ItemLotCandidateList* candidates, MersenneTwister& random) {
  // Freed first, so a draw that returns early leaves no groups of the previous one.
  request.Release();
  // Counter changes are only noted during the walk, so each row's factor comes from the counters
  // as they stood before the draw.
  std::set<tl_int32> advance;
  std::set<tl_int32> reset;
  std::map<tl_uint32, ItemLotGroup> result;

  // A negative lot id has no row; the walk stops at the first id without one.
  for (tl_int64 id = request.lotId; request.lotId >= 0 && id <= 0x7FFFFFFF; ++id) {
    // The loop's id has 64 bits, so stepping past 0x7FFFFFFF ends the walk without overflow.
    ParamRowRef ref;
    SetItemLotParamRef(ref, static_cast<tl_int32>(id));
    const SoloRow& row = ref.row;
    if (!row) break;

    const tl_int32 counterFlag = row.S32(kRowCounterFlag, -1);
    const tl_float32 factor = ItemLotCounter::GetFactor(row.U8(kRowCounterMax, 0), counterFlag);
    ItemLotCandidateRow local = {};
    ItemLotCandidateRow* record = &local;
    if (candidates) {
      candidates->push_back(ItemLotCandidateRow{});
      // Good for this row only, as the next push_back may move the records.
      record = &candidates->back();
    }
    const tl_uint8 noDiscovery = row.U8(kRowNoDiscovery, 0);
    const tl_uint8 resets = row.U8(kRowResetsCounter, 0);
    const tl_uint8 rarity = row.U8(kRowRarity, 0);
    const tl_int32 defaultTaken = row.S32(kRowDefaultTakenFlag, -1);

    tl_int64 total = 0;
    tl_int32 considered[8];
    tl_int32 consideredCount = 0;
    for (tl_uint32 n = 0; n < 8; ++n) {
      // The factor 100 keeps fractions through the later truncation: chance 1 at discovery 1.25
      // weighs 125, not 1.
      const tl_float32 base = static_cast<tl_float32>(row.U16(kRowBaseChances + 2 * n, 0) * 100);
      const tl_float32 full = static_cast<tl_float32>(row.U16(kRowFullChances + 2 * n, 0) * 100);
      if (base == 0.0f && full == 0.0f) continue;
      tl_int32 taken = row.S32(kRowTakenFlags + 4 * n, 0);
      if (taken == 0) taken = defaultTaken;
      if (request.checkTakenFlags && taken >= 0 && !IsFlagClear(taken)) continue;
      const tl_float32 m = (noDiscovery >> n) & 1 ? 1.0f : request.discovery;
      // Chances 100 and 300 with factor 0.5 and m 1.2 give (20000 * 0.5 + 10000) * 1.2 = 24000.
      const tl_float32 weight = ((full - base) * factor + base) * m;
      tl_int32 integer = 0;
      if (weight > 0.0f) {
        // Truncated toward zero, at least 1; a weight past the integers counts as their top.
        integer = weight >= 2147483520.0f ? 0x7FFFFF80 : static_cast<tl_int32>(weight);
        if (integer < 1) integer = 1;
      }
      ItemLotCandidate& c = record->entries[n];
      c.itemId = row.S32(kRowItemIds + 4 * n, -1);
      c.category = row.S32(kRowCategories + 4 * n, -1);
      c.weight = integer;
      c.takenFlag = taken;
      c.counterFlag = counterFlag;
      c.flags = static_cast<tl_uint8>(ItemLotCandidate::kValid | ((resets >> n) & 1 ? ItemLotCandidate::kResetsCounter : 0));
      c.count = row.U8(kRowCounts + n, 0);
      c.rarity = rarity;
      c.entryIndex = static_cast<tl_uint8>(n);
      total += integer;
      considered[consideredCount++] = static_cast<tl_int32>(n);
    }
    // A row with no weight advances no counter, and the walk goes on.
    if (total < 1) continue;
    advance.insert(counterFlag);

    // With weights 5000, 3000 and 2000 and r = 6000, the first entry lowers r to 1000 and the
    // second wins.
    tl_int64 r = static_cast<tl_int64>(random.NextUnitFloat() * static_cast<tl_float32>(total));
    tl_int32 winner = -1;
    tl_int32 lastWeighted = -1;
    for (tl_int32 i = 0; i < consideredCount; ++i) {
      const ItemLotCandidate& c = record->entries[considered[i]];
      if (c.weight != 0) lastWeighted = considered[i];
      if (c.weight > r) {
        winner = considered[i];
        break;
      }
      r -= c.weight;
    }
    // Float rounding can bring r up to the whole total, so that no entry is reached; the last one
    // with weight then wins.
    if (winner < 0) winner = lastWeighted;
    if (winner < 0) continue;

    ItemLotCandidate& won = record->entries[winner];
    // Marked before the miss test below, so a drawn miss shows in the candidates and can still
    // reset the counter.
    won.flags |= ItemLotCandidate::kDrawn;
    if (won.flags & ItemLotCandidate::kResetsCounter) reset.insert(counterFlag);
    if (won.itemId < 0 || won.category < 0 || won.count == 0) continue;  // a miss

    const tl_uint32 key = GroupKey(won.takenFlag);
    auto found = result.find(key);
    if (found == result.end()) {
      ItemLotGroup group = {};
      group.takenFlag = won.takenFlag;
      group.rarity = won.rarity;
      found = result.emplace(key, group).first;
    } else if (won.rarity > found->second.rarity) {
      found->second.rarity = won.rarity;
    }
    ItemLotGroup& group = found->second;
    if (group.memberCount < ItemLotGroup::kMaxMembers) {
      group.members[group.memberCount++] = ItemLotMember{won.itemId, won.category, won.count, won.entryIndex};
    }
  }

  // Each counter advances once per draw, and a reset wins over the advance.
  for (tl_int32 flag : advance) ItemLotCounter::Increment(flag);
  for (tl_int32 flag : reset) ItemLotCounter::Reset(flag);

  // groups is still null and groupCount 0 from the Release above.
  if (result.empty()) return;
  auto* groups = static_cast<ItemLotGroup*>(
      TLAllocate(sizeof(ItemLotGroup) * result.size(), alignof(ItemLotGroup), TLGetDefaultHeap()));
  if (!groups) return;
  tl_int32 count = 0;
  for (const auto& entry : result) {
    groups[count] = entry.second;
    // The groups stay split by their real flags; only the reported flag changes, so several may
    // report -1.
    if (!request.checkTakenFlags) groups[count].takenFlag = -1;
    ++count;
  }
  request.groups = groups;
  request.groupCount = count;
}

tl_uint32 PackItemId(tl_int32 category, tl_int32 itemId) {
  // Category 0x40000000 with item id 1000 gives 0x400003E8.
  const tl_uint32 top = (static_cast<tl_uint32>(category) >> 28) & 0xFu;
  return top << 28 | (static_cast<tl_uint32>(itemId) & 0x0FFFFFFFu);
}

tl_uint32 GetPackedItemId(tl_int32 group, tl_int32 member, const ItemLotDraw& request) {
  if (group < 0 || group >= request.groupCount || !request.groups) return 0xFFFFFFFFu;
  const ItemLotGroup& g = request.groups[group];
  if (member < 0 || member >= g.memberCount) return 0xFFFFFFFFu;
  return PackItemId(g.members[member].category, g.members[member].itemId);
}

tl_float32 GetPlayerItemDiscovery() { return GetMapItemLinks().GetPlayerItemDiscovery(); }

}  // namespace NS_ZARN
