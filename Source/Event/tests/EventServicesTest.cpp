// The event manager's services for the rest of the game: the area ids that completed
// events filter out, and the damage reports of special effects.
#include <gtest/gtest.h>

#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"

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

}  // namespace
}  // namespace eventtest
