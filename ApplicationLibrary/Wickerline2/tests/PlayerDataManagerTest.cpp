/*
 * Checks the manager's own rules with fake player data: equal descriptions share one object, and
 * descriptions of a wrong class are fatal. FindOrCreate fills a handle from a description and
 * keeps the object in the manager's list; PrunePlayerData later removes entries that no handle
 * holds. The counter FakePlayerData::live is shared by the tests, so they compare it with a value
 * they read themselves.
 */
#include <gtest/gtest.h>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace wl_player_data_test {

using TLWL::WLRefHandle;
using wltest::FakeDescription;
using wltest::FakePlayerData;

TLRF::TLRuntimeClass* FakeClass() { return TLRF::TLGetRuntimeClassOf<FakePlayerData>(); }

class PlayerDataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { TLWLD::StartPlayerDataManager(); }
  void TearDown() override { TLWLD::StopPlayerDataManager(); }
  TLWLD::PlayerDataManager* manager() { return TLWLD::GetPlayerDataManager(); }
};

TEST_F(PlayerDataManagerTest, EqualDescriptionsShareOneObject) {
  const int live = FakePlayerData::live.load();
  WLRefHandle first, second, other;
  manager()->FindOrCreate(first, FakeDescription(4, FakeClass()));
  // The second description of 4 finds the existing object, so three calls leave two entries and
  // two living objects.
  manager()->FindOrCreate(second, FakeDescription(4, FakeClass()));
  manager()->FindOrCreate(other, FakeDescription(5, FakeClass()));
  EXPECT_EQ(first.GetReferent(), second.GetReferent());
  EXPECT_NE(first.GetReferent(), other.GetReferent());
  EXPECT_EQ(2u, manager()->GetEntryCount());
  EXPECT_EQ(live + 2, FakePlayerData::live.load());  // every candidate is gone
}

TEST_F(PlayerDataManagerTest, AnUnheldObjectIsPrunedAtTheNextCycle) {
  const int live = FakePlayerData::live.load();
  WLRefHandle kept;
  {
    // This handle ends with the inner scope, leaving object 8 held by the manager's list alone,
    // while 9 keeps an outside handle.
    WLRefHandle dropped;
    manager()->FindOrCreate(dropped, FakeDescription(8, FakeClass()));
    manager()->FindOrCreate(kept, FakeDescription(9, FakeClass()));
  }
  EXPECT_EQ(live + 2, FakePlayerData::live.load());  // the list still holds it
  TLWLD::PrunePlayerData();
  EXPECT_EQ(live + 1, FakePlayerData::live.load());
  EXPECT_EQ(1u, manager()->GetEntryCount());
  EXPECT_TRUE(kept.IsValid());
}

TEST_F(PlayerDataManagerTest, LocalPlayerData) {
  WLRefHandle local;
  manager()->GetLocalPlayerData(local);
  EXPECT_FALSE(local.IsValid());
  // Before this call there is no local player and the handle stays invalid. Setting one also
  // raises the player data flag checked below.
  manager()->SetLocalPlayerData(FakeDescription(1, FakeClass()));
  manager()->GetLocalPlayerData(local);
  ASSERT_TRUE(local.IsValid());
  EXPECT_TRUE(local.GetPlayerDataFlag());
  TLWLD::PrunePlayerData();  // the local handle holds it
  EXPECT_EQ(1u, manager()->GetEntryCount());
}

TEST_F(PlayerDataManagerTest, DescriptionsOfOtherClassesAreFatal) {
  WLRefHandle handle;
  // A class that is not player data and a missing class give different messages, and neither
  // failure may leave an entry in the list.
  EXPECT_EQ("プレイヤーデータのデータ型が不正です", gwtest::PanicText([&] {
              manager()->FindOrCreate(handle, FakeDescription(2, TLRF::TLGetRuntimeClassOf<wltest::NotPlayerData>()));
            }));
  EXPECT_EQ("プレイヤーデータの作成に失敗しました",
            gwtest::PanicText([&] { manager()->FindOrCreate(handle, FakeDescription(2, nullptr)); }));
  EXPECT_EQ(0u, manager()->GetEntryCount());
}

TEST(PlayerDataManagerLifetimeTest, PruneRunsOnlyWhileStartedAndStopDestroys) {
  TLWLD::PrunePlayerData();  // not started: nothing happens
  TLWLD::StartPlayerDataManager();
  WLRefHandle handle;
  TLWLD::GetPlayerDataManager()->FindOrCreate(handle, FakeDescription(3, FakeClass()));
  // The count is read while both the list and the handle hold the object. Stopping gives up the
  // list's hold only, so a handle may outlive the manager and its Reset destroys the object.
  const int live = FakePlayerData::live.load();
  TLWLD::StopPlayerDataManager();
  EXPECT_FALSE(TLWLD::IsPlayerDataManagerStarted());
  EXPECT_EQ(live, FakePlayerData::live.load());  // still held by the handle
  handle.Reset();
  EXPECT_EQ(live - 1, FakePlayerData::live.load());
}

}  // namespace wl_player_data_test
