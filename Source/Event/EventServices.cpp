#include "Source/Event/EventServices.h"

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"

namespace NS_ZARN {

namespace {

// The completion flags of each place: areas 10..18, blocks 0..2, hundreds 0..3; -1 none.
constexpr tl_int32 kAreas = 9, kBlocks = 3, kHundreds = 4;
struct CompletionPlace {
  tl_int32 area, block;
  tl_int32 first[kHundreds], second[kHundreds];
};
constexpr CompletionPlace kCompletionPlaces[] = {
    {10, 0, {2, -1, -1, -1}, {-1, -1, -1, -1}},
    {10, 1, {11010901, 11010902, 3, -1}, {-1, -1, -1, -1}},
    {11, 0, {4, -1, -1, -1}, {-1, -1, -1, -1}},
    {12, 0, {11200900, 5, -1, -1}, {400, 400, 400, 400}},
    {12, 1, {11210000, 121, 17, 703}, {-1, -1, -1, -1}},
    {13, 0, {6, -1, -1, -1}, {-1, -1, -1, -1}},
    {13, 1, {7, -1, -1, -1}, {401, 401, 401, 401}},
    {13, 2, {8, -1, -1, -1}, {-1, -1, -1, -1}},
    {14, 0, {9, -1, -1, -1}, {-1, -1, -1, -1}},
    {14, 1, {11410900, 11410410, 11410901, 10}, {402, 402, 402, 402}},
    {15, 0, {11, -1, -1, -1}, {-1, -1, -1, -1}},
    {15, 1, {120, -1, -1, -1}, {403, 403, 403, 403}},
    {16, 0, {11600900, 13, -1, -1}, {404, 404, 404, 404}},
    {17, 0, {14, -1, -1, -1}, {405, 405, 405, 405}},
    {18, 0, {15, -1, -1, -1}, {-1, -1, -1, -1}},
    {18, 1, {16, -1, -1, -1}, {406, 406, 406, 406}},
};
static_assert(sizeof(kCompletionPlaces) / sizeof(kCompletionPlaces[0]) <= kAreas * kBlocks);

bool FlagDone(tl_int32 flag) { return flag > 0 && ZarnEventFlagManImp::GetEventFlagOfStore(flag); }

}  // namespace

tl_int32 FilterByCompletedEvents(tl_int32 id, ZarnEventMan* man) {
  if (!man) return -1;
  man->lastAreaCheck = id;
  const tl_int32 area = id / 10000 % 100, block = id / 1000 % 10, hundreds = id / 100 % 10;
  if (area < 10 || area >= 10 + kAreas || block < 0 || block >= kBlocks || hundreds < 0 || hundreds >= kHundreds) {
    return id;
  }
  for (const CompletionPlace& place : kCompletionPlaces) {
    if (place.area != area || place.block != block) continue;
    if (FlagDone(place.first[hundreds]) || FlagDone(place.second[hundreds])) return -1;
  }
  return id;
}

bool ReportSpecialEffectDamage(tl_int32 chrHandle, tl_int32 entityId, tl_int32 change) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->proxy || entityId == -1 || change == 0) return false;
  const EventConditionLinks::Chr player = EventConditionLinks::Get().GetChr(10000);
  const tl_int64 amount = -static_cast<tl_int64>(change);
  man->damageReports.push_back({chrHandle, entityId, player.exists ? player.handle : -1, player.exists ? 10000 : -1,
                                amount > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<tl_int32>(amount), 0});
  return true;
}

}  // namespace NS_ZARN
