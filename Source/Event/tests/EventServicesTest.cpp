// The event manager's services for the rest of the game: the area ids that completed
// events filter out, and the damage reports of special effects.
#include <gtest/gtest.h>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

TEST(EventServicesTest, CompletedEventsFilterTheirAreaIds) {
  ScopedFlagStore flags;
  NS_ZARN::CreateEventMan();
  NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
  ASSERT_NE(man, nullptr);
  struct Case {
    tl_int32 flag;  // set before the check (-1: none)
    tl_int32 id, answer;
  };
  const Case cases[] = {
      {-1, 121200, 121200},     // area 12, block 1, hundreds 2: flag 17 is off
      {17, 121200, -1},         // and on
      {17, 121300, 121300},     // hundreds 3 asks flag 703
      {400, 120300, -1},        // the second table of area 12 block 0
      {-1, 101200, 101200},     // area 10 block 1 hundreds 2: flag 3 is off
      {3, 101200, -1},
      {-1, 190000, 190000},     // area 19 lies outside the tables
      {2, 102000, 102000},      // block 2 of area 10 holds no flags
      {2, 100400, 100400},      // hundreds 4 lies outside
      {2, -100000, -100000},    // a negative id has no place
  };
  for (const Case& c : cases) {
    if (c.flag > 0) {
      ASSERT_TRUE(NS_ZARN::ZarnEventFlagManImp::SetEventFlagOfStore(c.flag, true)) << c.flag;
    }
    EXPECT_EQ(c.answer, NS_ZARN::FilterByCompletedEvents(c.id, man)) << c.id << " flag " << c.flag;
    EXPECT_EQ(c.id, man->lastAreaCheck) << c.id;
    if (c.flag > 0) NS_ZARN::ZarnEventFlagManImp::SetEventFlagOfStore(c.flag, false);
  }
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ(-1, NS_ZARN::FilterByCompletedEvents(121200, nullptr));
}

// The player (handle 7) is the attacker of every special effect's damage; a heal reports
// a negative amount, a character without an entity id or a change of 0 nothing, and
// without the proxy nothing is reported.
TEST(EventServicesTest, ASpecialEffectsHpChangeIsADamageReportByThePlayer) {
  struct Player : NS_ZARN::EventConditionLinks {
    bool present = true;
    Chr GetChr(tl_int32 id) override {
      Chr c;
      c.exists = present && id == 10000;
      c.handle = 7;
      return c;
    }
  } world;
  NS_ZARN::EventConditionLinks::Set(&world);
  ScriptScope scope;
  NS_ZARN::CreateEventMan();
  NS_ZARN::ZarnEventMan& man = *NS_ZARN::ZarnEventMan::GetInstance();
  EXPECT_FALSE(NS_ZARN::ReportSpecialEffectDamage(3, 1000200, -5)) << "no proxy";
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
  BindProxy(proxy, scope.record);
  man.proxy = &proxy;
  EXPECT_TRUE(NS_ZARN::ReportSpecialEffectDamage(3, 1000200, -5));
  EXPECT_TRUE(NS_ZARN::ReportSpecialEffectDamage(3, 1000200, 4));
  EXPECT_FALSE(NS_ZARN::ReportSpecialEffectDamage(4, -1, -5));
  EXPECT_FALSE(NS_ZARN::ReportSpecialEffectDamage(3, 1000200, 0));
  world.present = false;
  EXPECT_TRUE(NS_ZARN::ReportSpecialEffectDamage(5, 10000, -2147483647 - 1));
  ASSERT_EQ(3u, man.damageReports.size());
  const auto& a = man.damageReports[0];
  EXPECT_EQ((std::vector<tl_int32>{3, 1000200, 7, 10000, 5, 0}),
            (std::vector<tl_int32>{a.victimHandle, a.victimEntityId, a.attackerHandle, a.attackerEntityId, a.amount,
                                   a.extra}));
  EXPECT_EQ(-4, man.damageReports[1].amount);
  EXPECT_EQ(-1, man.damageReports[2].attackerHandle);
  EXPECT_EQ(-1, man.damageReports[2].attackerEntityId);
  EXPECT_EQ(2147483647, man.damageReports[2].amount);
  man.proxy = nullptr;
  NS_ZARN::DestroyEventMan();
  NS_ZARN::EventConditionLinks::Set(nullptr);
}

// A manager with its proxy for the report services.
class ServiceScope {
 public:
  ServiceScope() {
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
    man().proxy = &proxy;
  }
  ~ServiceScope() {
    man().proxy = nullptr;
    NS_ZARN::DestroyEventMan();
  }
  NS_ZARN::ZarnEventMan& man() { return *NS_ZARN::ZarnEventMan::GetInstance(); }
  ScriptScope scope;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

// A hit's damage is reported unless the victim is immune, nobody attacked or nothing was
// lost; the hit records keep what they are given and refuse a missing id.
TEST(EventServicesTest, HitsFileDamageReportsPairsAndTriples) {
  EXPECT_FALSE(NS_ZARN::ReportDamage(1, 1000200, 7, 10000, 30, 0, false)) << "no manager";
  ServiceScope s;
  struct Case {
    tl_int32 attackerHandle, damage;
    bool immune, filed;
  };
  const Case cases[] = {{7, 30, false, true}, {7, 30, true, false}, {-1, 30, false, false},
                        {7, 0, false, false}, {7, -4, false, false}, {7, 1, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.filed, NS_ZARN::ReportDamage(1, 1000200, c.attackerHandle, 10000, c.damage, 12, c.immune))
        << c.attackerHandle << " " << c.damage << " " << c.immune;
  }
  ASSERT_EQ(2u, s.man().damageReports.size());
  const auto& r = s.man().damageReports[0];
  EXPECT_EQ((std::vector<tl_int32>{1, 1000200, 7, 10000, 30, 12}),
            (std::vector<tl_int32>{r.victimHandle, r.victimEntityId, r.attackerHandle, r.attackerEntityId, r.amount,
                                   r.extra}));
  EXPECT_TRUE(NS_ZARN::ReportCharacterHit(10000, 1000300));
  EXPECT_FALSE(NS_ZARN::ReportCharacterHit(-1, 1000300));
  EXPECT_TRUE(NS_ZARN::ReportCharacterHitEx(10000, 1000400, 55));
  EXPECT_FALSE(NS_ZARN::ReportCharacterHitEx(10000, -1, 55));
  EXPECT_TRUE(NS_ZARN::ReportHitPairA(1000200, 1000300));
  EXPECT_TRUE(NS_ZARN::ReportHitPairB(1000201, 1000301));
  EXPECT_FALSE(NS_ZARN::ReportHitPairB(1000201, -1));
  ASSERT_EQ(1u, s.man().hitPairs.size());
  EXPECT_EQ(1000300, s.man().hitPairs[0].partId);
  ASSERT_EQ(1u, s.man().hitTriples.size());
  EXPECT_EQ(55, s.man().hitTriples[0].recordId);
  EXPECT_EQ(1u, s.man().hitPairsA.size());
  ASSERT_EQ(1u, s.man().hitPairsB.size());
  EXPECT_EQ(1000201, s.man().hitPairsB[0].entityId);
  // The frame's end empties them.
  s.man().ClearReports();
  EXPECT_TRUE(s.man().damageReports.empty() && s.man().hitPairs.empty() && s.man().hitTriples.empty());
}

// The sign effect by kind and sub-kind, raised 0.1 above the placement; a second effect
// replaces the first, and dropping the marker deletes it.
TEST(EventServicesTest, TheSignEffectStandsOnceAboveThePlacement) {
  struct Effects : NS_ZARN::EventActorLinks {
    std::vector<std::pair<tl_int32, Vec4>> made;
    std::vector<tl_uint32> deleted;
    tl_uint32 CreatePlacedEffect(tl_int32 id, const Vec4& at) override {
      made.push_back({id, at});
      return static_cast<tl_uint32>(made.size());
    }
    void DeletePlacedEffect(tl_uint32 handle) override { deleted.push_back(handle); }
  } effects;
  NS_ZARN::EventActorLinks::Set(&effects);
  struct Case {
    tl_int32 kind, subKind, effect;
  };
  const Case cases[] = {{1, 3, 91}, {2, 0, 91}, {10, 3, 105}, {0, 3, 117}, {0, 0, 90}, {5, 1, 90}};
  for (const Case& c : cases) EXPECT_EQ(c.effect, NS_ZARN::SignEffectId(c.kind, c.subKind)) << c.kind;
  ServiceScope s;
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  NS_ZARN::RecordSignPlacement(at, 10, 0);
  NS_ZARN::CreateSignEffect(&s.man());
  NS_ZARN::CreateSignEffect(&s.man());
  ASSERT_EQ(2u, effects.made.size());
  EXPECT_EQ(105, effects.made[0].first);
  EXPECT_FLOAT_EQ(2.1f, effects.made[0].second.y);
  EXPECT_FLOAT_EQ(3.0f, effects.made[0].second.z);
  EXPECT_EQ(std::vector<tl_uint32>{1u}, effects.deleted);
  EXPECT_EQ(2u, s.man().ownSignEffect);
  EXPECT_EQ(1, s.man().ownSignActive);
  s.man().DropOwnSignMarker();
  EXPECT_EQ((std::vector<tl_uint32>{1u, 2u}), effects.deleted);
  EXPECT_EQ(0u, s.man().ownSignEffect);
  EXPECT_EQ(0, s.man().ownSignActive);
  NS_ZARN::EventActorLinks::Set(nullptr);
}

// The random picks over the player list: an empty list answers -1 before any modulo; a
// list of one answers its player every time; the kind's pick finds only an opponent.
TEST(EventServicesTest, RandomPicksTestForAnEmptyList) {
  struct Players : NS_ZARN::EventConditionLinks {
    std::vector<std::pair<tl_int32, tl_int32>> list;  // (entity id, character type)
    tl_int32 GetPlayerCount() override { return static_cast<tl_int32>(list.size()); }
    tl_int32 GetPlayerChrType(tl_int32 i) override { return list[static_cast<size_t>(i)].second; }
    tl_int32 GetPlayerEntityId(tl_int32 i) override { return list[static_cast<size_t>(i)].first; }
  } world;
  NS_ZARN::EventConditionLinks::Set(&world);
  NS_ZARN::GameMan::Create();
  ServiceScope s;
  EXPECT_EQ(-1, NS_ZARN::PickRandomCharacterId());
  EXPECT_EQ(-1, NS_ZARN::PickRandomCharacterIdOfKind(0));
  world.list = {{10000, 0}};
  EXPECT_EQ(10000, NS_ZARN::PickRandomCharacterId());
  EXPECT_EQ(10000, NS_ZARN::PickRandomCharacterId());
  EXPECT_EQ(-1, NS_ZARN::PickRandomCharacterIdOfKind(0));
  EXPECT_EQ(10000, NS_ZARN::PickRandomCharacterIdOfKind(2));
  world.list = {{10000, 0}, {10001, 1}, {10002, 2}};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(10002, NS_ZARN::PickRandomCharacterIdOfKind(8));
    const tl_int32 other = NS_ZARN::PickRandomCharacterIdOfKind(2);
    EXPECT_TRUE(other == 10000 || other == 10001) << other;
  }
  EXPECT_EQ(-1, NS_ZARN::PickRandomCharacterIdOfKind(5));
  NS_ZARN::GameMan::Destroy();
  NS_ZARN::EventConditionLinks::Set(nullptr);
}

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

std::vector<std::vector<tl_int32>> g_servicesFired;
void NoteServiceFired(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3, tl_int32) { g_servicesFired.push_back({kind, p1, p2, p3}); }

// A character done with its event bodies marks only its own; the tick frees them, and a
// character without an entity id marks nothing.
TEST(EventServicesTest, FinishedEventBodiesGoAtTheNextTick) {
  EXPECT_EQ(-1, NS_ZARN::FinishEventBodiesOf(1000200)) << "no manager";
  ServiceScope s;
  NS_ZARN::ZarnEventMan& man = s.man();
  struct Body {
    tl_int32 bodyId, chr;
  };
  const Body kBodies[] = {{1, 1000200}, {2, 1000201}, {3, 1000200}, {4, -1}};
  for (const Body& b : kBodies) ASSERT_NE(nullptr, man.AddEventBody(b.bodyId, b.chr, 100, 0x0A000000));
  struct Case {
    tl_int32 chr, answer;
    std::vector<tl_int32> left;  // body ids still held after the tick
  };
  const Case kCases[] = {
      {-1, -1, {1, 2, 3, 4}},
      {1000299, 1000299, {1, 2, 3, 4}},
      {1000200, 1000200, {2, 4}},
      {1000201, 1000201, {4}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.answer, NS_ZARN::FinishEventBodiesOf(c.chr)) << c.chr;
    NS_ZARN::EventManTick(&man, 0.033f);
    std::vector<tl_int32> left;
    for (const auto& slot : man.eventBodies) {
      if (slot.bodyId != -1) left.push_back(slot.bodyId);
    }
    EXPECT_EQ(c.left, left) << c.chr;
  }
  // A freed slot takes a new body that is not finished.
  ASSERT_NE(nullptr, man.AddEventBody(5, 1000200, 100, 0x0A000000));
  NS_ZARN::EventManTick(&man, 0.033f);
  EXPECT_NE(nullptr, man.FindEventBody(5, 1000200));
}

// A generator's report fires kind 54 with the message the scripts bound to it (the first
// binding of an id stays) and the generator's entity id; an unbound generator fires nothing.
TEST(EventServicesTest, AGeneratorsReportFiresItsBoundMessage) {
  EXPECT_FALSE(NS_ZARN::GeneratorReported(7, 1000400)) << "no manager";
  ServiceScope s;
  g_servicesFired.clear();
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(&NoteServiceFired);
  RunLua(s.proxy, "proxy:AddGeneEvent(7, 11000330)\nproxy:AddGeneEvent(7, 11000331)\nproxy:AddGeneEvent(8, 11000332)");
  EXPECT_TRUE(NS_ZARN::GeneratorReported(7, 1000400));
  EXPECT_FALSE(NS_ZARN::GeneratorReported(9, 1000401));
  EXPECT_TRUE(NS_ZARN::GeneratorReported(8, 1000402));
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(nullptr);
  EXPECT_EQ((std::vector<std::vector<tl_int32>>{{54, 11000330, 1000400, 0}, {54, 11000332, 1000402, 0}}), g_servicesFired);
}

TEST(EventServicesTest, TheItemRingLinksEveryEntryBothWays) {
  NS_ZARN::ItemRingEntry ring[NS_ZARN::kItemRingSize];
  for (auto& e : ring) e = {-7, -7, -7};
  NS_ZARN::InitItemRing(ring);
  EXPECT_EQ(63, ring[0].prev);
  EXPECT_EQ(1, ring[0].next);
  EXPECT_EQ(62, ring[63].prev);
  EXPECT_EQ(0, ring[63].next);
  // Walking forward visits every entry once before coming back.
  std::vector<bool> seen(NS_ZARN::kItemRingSize, false);
  tl_int32 at = 0;
  for (tl_int32 n = 0; n < NS_ZARN::kItemRingSize; ++n) {
    EXPECT_FALSE(seen[at]) << at;
    seen[at] = true;
    EXPECT_EQ(at, ring[ring[at].next].prev);
    EXPECT_EQ(0, ring[at].value);
    at = ring[at].next;
  }
  EXPECT_EQ(0, at);
}

}  // namespace
}  // namespace eventtest
