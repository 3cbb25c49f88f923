// The event proxy's methods for map objects (breakability, hit points, animation pause,
// treasure), region and contact tests of this frame's reports, the item-drop check, the
// corpse, treasure and generator bindings, enemy generators, ladders and the multi-wall
// entity-id arithmetic. The methods that read the event manager without testing it in
// the original test it here and answer their failure value without one.
#include <cmath>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/ZarnEventProxyActors.h"

namespace NS_ZARN {

namespace {

using namespace actorsteps;

// The multi-wall counts by the recorded area index.
constexpr tl_int32 kMultiWallCounts[17] = {2, 11, -1, -1, 5, 5, 1, 1, 1, 3, 7, 1, 1, 3, 2, 1, -1};

// id mod 10000 + AA x 100000 + BB x 10000 of the map; the id itself without a map.
tl_int32 EntityIdInMap(tl_int32 entityId, tl_int32 mapId) {
  if (mapId == -1) return entityId;
  const tl_uint32 m = static_cast<tl_uint32>(mapId);
  // The last four digits of the id are kept and the map's area and block are put in front: 1234567
  // in map 0x0A020000 becomes 4567 + 1000000 + 20000 = 1024567. The shifts are unsigned so that a
  // high area does not turn negative.
  return entityId % 10000 + static_cast<tl_int32>(m >> 24) * 100000 + static_cast<tl_int32>((m >> 16) & 0xFFu) * 10000;
}

// Stops at the first match; an empty list answers false.
template <class List, class Match>
bool AnyReport(const List& list, Match match) {
  for (const auto& entry : list) {
    if (match(entry)) return true;
  }
  return false;
}

// The item report of this frame matches (category -1: any item), the region holds its
// position and the character exists.
bool DropMatches(const ZarnEventMan& man, tl_int32 chrId, tl_int32 category, tl_int32 itemId, tl_int32 regionId) {
  const ZarnEventMan::ItemReport& report = man.itemReport;
  if (!report.set) return false;
  // Category and item have to match as a pair. With category -1 the item id is not looked at,
  // whatever it holds.
  if (category != -1 && (report.ids[0] != category || report.ids[1] != itemId)) return false;
  ZarnRegion* region = FindEventRegion(regionId);
  const Vec4 at = {report.position[0], report.position[1], report.position[2], 1.0f};
  // The region pointer is tested before it is used; an unknown region id therefore means no match.
  return region && EventRegionContains(region, at) && FindChr(chrId).exists;
}

// The object state asked for here is a different record from the one IsValidInstance and GetObjHp
// read through the condition links; this one carries the ready mark.
EventWorldLinks::ObjState BindingObjOf(tl_int32 entityId) { return EventWorldLinks::Get().GetObjState(entityId); }

}  // namespace

// ---- instances and regions
bool ZarnEventProxy::IsValidInstance(int entityId, int kind) {
  if (!HasEventMan()) return false;
  // The kind selects which lookup the id goes to, so the same number can be valid as one kind and
  // not as another. Kinds other than 0, 1 and 2 answer false.
  switch (kind) {
    case 0: return EventConditionLinks::Get().GetObj(entityId).exists;
    case 1: return FindChr(entityId).exists;
    case 2: return FindEventRegion(entityId) != nullptr;
    default: return false;
  }
}

bool ZarnEventProxy::IsRegionIn(int chrId, int regionId) {
  if (!HasEventMan()) return false;
  const EventConditionLinks::Chr chr = FindChr(chrId);
  ZarnRegion* region = FindEventRegion(regionId);
  // Existence is checked before the position is used, so a missing character does not count as
  // standing in a region.
  return chr.exists && region && EventRegionContains(region, chr.position);
}

bool ZarnEventProxy::CheckChrHit_Wall(int chrId, int hitId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && AnyReport(man->hitPairs, [&](const ZarnEventMan::HitPair& p) {
           return p.entityId == chrId && p.partId == hitId;
         });
}

bool ZarnEventProxy::CheckChrHit_Obj(int chrId, int hitId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && AnyReport(man->hitTriples, [&](const ZarnEventMan::HitTriple& t) {
           // -1 for the character accepts anyone touching the object. The wall test above and
           // CheckEventChr_Proxy below give -1 no such meaning and compare it like any id.
           return t.partId == hitId && (chrId == -1 || t.entityId == chrId);
         });
}

bool ZarnEventProxy::CheckEventChr_Proxy(int entityId, int hitId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Searches its own list, hitPairsA, so a contact reported for CheckChrHit_Wall is not found here
  // unless it was entered in both.
  return man && AnyReport(man->hitPairsA, [&](const ZarnEventMan::HitPair& p) {
           return p.entityId == entityId && p.partId == hitId;
         });
}

// ---- objects
void ZarnEventProxy::EnableObjTreasure(int entityId, bool flag) {
  if (HasEventMan() && BindingObjOf(entityId).exists) EventWorldLinks::Get().EnableObjTreasure(entityId, flag);
}

bool ZarnEventProxy::SetObjDisableBreak(int entityId, bool flag) {
  if (!BindingObjOf(entityId).exists) return false;
  // The flag is passed on unchanged: true sets the no-break switch, false clears it.
  EventWorldLinks::Get().SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kNoBreak, flag);
  return true;
}

int ZarnEventProxy::GetObjHp(int entityId) {
  const EventConditionLinks::Obj obj = EventConditionLinks::Get().GetObj(entityId);
  // -1 marks a missing object, which keeps it apart from one that exists with 0 hit points.
  return obj.exists ? static_cast<int>(obj.hp) : -1;
}

bool ZarnEventProxy::IsReady_Obj(int entityId) { return BindingObjOf(entityId).ready; }

void ZarnEventProxy::SetIsAnimPauseOnRemoPlayForEvent(int entityId, bool flag) {
  if (BindingObjOf(entityId).exists) {
    EventWorldLinks::Get().SetObjSwitch(entityId, EventWorldLinks::ObjSwitch::kAnimPauseOnRemo, flag);
  }
}

bool ZarnEventProxy::RegistObjAct(int, float, float, float, int) { return false; }

// ---- corpse, treasure and generator bindings
bool ZarnEventProxy::AddCorpseEvent(int eventId, int chrId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const EventConditionLinks::Chr chr = FindChr(chrId);
  // The pair stores the character's handle and not its entity id, so the character has to exist
  // when this is called. A handle of -1 is refused, since it refers to nothing.
  return man && chr.exists && chr.handle != -1 && man->AddWatchPair(eventId, chr.handle);
}

bool ZarnEventProxy::AddTreasureEvent(int eventId, int objectId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const tl_int32 handle = EventActorLinks::Get().GetObjHandle(objectId);
  // Enters the same watch list as AddCorpseEvent, with an object's handle in place of a
  // character's.
  return man && handle != -1 && man->AddWatchPair(eventId, handle);
}

void ZarnEventProxy::AddGeneEvent(int generatorId, int messageId) {
  // The generator id is stored without a lookup, so this does not report an id that names no
  // generator.
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->generatorMessages.emplace(generatorId, messageId);
}

void ZarnEventProxy::AddFieldInsFilter(int chrId) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  const EventConditionLinks::Chr chr = FindChr(chrId);
  // There is no search for an earlier entry: adding the same character twice puts its handle in
  // the list twice.
  if (man && chr.exists && chr.handle != -1) man->fieldInsFilter.push_back(chr.handle);
}

void ZarnEventProxy::EnableGeneratorSystem(int entityId, bool flag) {
  if (HasEventMan()) EventWorldLinks::Get().EnableGenerators(entityId, flag);
}

void ZarnEventProxy::SetEventGenerate(int chrId, bool flag) { EventWorldLinks::Get().SetChrEventGenerate(chrId, flag); }
void ZarnEventProxy::RequestGenerate(int chrId) { EventWorldLinks::Get().RequestChrGenerate(chrId); }

// ---- item drops
bool ZarnEventProxy::IsDropCheck_Only(int chrId, int category, int itemId, int regionId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Asks the question and changes nothing; IsRegionDrop makes the same test and then acts on the
  // item.
  return man && DropMatches(*man, chrId, category, itemId, regionId);
}

bool ZarnEventProxy::IsRegionDrop(int lotId, int chrId, int category, int itemId, int regionId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  // The manager is tested first because DropMatches takes it by reference.
  if (!man || !DropMatches(*man, chrId, category, itemId, regionId)) return false;
  // Reached after a full match, so the reported item is the one given the new lot. The answer is
  // that step's result: false can mean no match or a lot that was not applied.
  return EventWorldLinks::Get().RelotMapItem(man->itemReport.data, lotId);
}

// ---- ladders and multi-walls
int ZarnEventProxy::GetLadderCount(int entityId, int dummyPolyA, int dummyPolyB) {
  if (dummyPolyA < 0 || dummyPolyB < 0) return 0;
  EventActorLinks& actors = EventActorLinks::Get();
  Vec4 a, b;
  tl_float32 yaw = 0.0f;
  // Both ends are needed for a height. The yaw has to be passed to the call but plays no part in
  // the count.
  if (!actors.GetObjDummyPoly(entityId, dummyPolyA, &a, &yaw) || !actors.GetObjDummyPoly(entityId, dummyPolyB, &b, &yaw)) {
    return 0;
  }
  // Two rungs for each unit of height, less three: ends 5.0 apart give 7. The absolute value lets
  // the two dummy polys come in either order. A height under 1.5 gives a negative number, which is
  // returned as it is.
  const double rungs = 2.0 * std::fabs(static_cast<double>(b.y) - static_cast<double>(a.y)) - 3.0;
  // A NaN differs from itself and passes both range tests, so it needs its own check. Together the
  // three keep the cast below inside the range of int, outside which its result would be
  // undefined.
  if (!(rungs == rungs) || rungs >= 2147483647.0 || rungs <= -2147483648.0) return 0;
  // The cast cuts towards zero: a height of 4.8 gives 6.6 and so 6.
  return static_cast<int>(rungs);
}

int ZarnEventProxy::CalcGetCurrentMapEntityId(int entityId) {
  return EntityIdInMap(entityId, EventConditionLinks::Get().GetCurrentMapId());
}

int ZarnEventProxy::CalcGetMultiWallEntityId(int entityId) {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  // Uses the map SetMultiWallMapUid recorded and not the current one, so that method has to run
  // first; the result then stays the same after the player moves to another map. Without the
  // manager the id comes back unchanged.
  return man ? EntityIdInMap(entityId, man->multiWallMapId) : entityId;
}

void ZarnEventProxy::SetMultiWallMapUid() {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return;
  man->multiWallMapId = EventConditionLinks::Get().GetCurrentMapId();
  const tl_int32 index = EventWorldLinks::Get().GetFieldAreaIndex();
  // The map is recorded on every call, but an unknown area index of -1 leaves the earlier index in
  // place, and GetMultiWallNum goes on answering from it.
  if (index != -1) man->multiWallAreaIndex = index;
}

int ZarnEventProxy::GetMultiWallNum() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return -1;
  const tl_int32 index = man->multiWallAreaIndex;
  // The bounds are tested before the table is read, and the 17 must follow the table's length.
  // Index 1 gives 11; index 2 gives -1 from the table itself, the same answer as an index outside
  // it.
  return index >= 0 && index < 17 ? kMultiWallCounts[index] : -1;
}

}  // namespace NS_ZARN
