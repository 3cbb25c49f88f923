// The event services' character lookups by entity id against a world character manager
// without a field: the local player for 10000 (with an empty entity table), the network
// player of a session slot for 10001 onward within the player list, nothing for negative
// ids, ids past 14095 without such an entity, or slots past the list.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/World/EventEntityLookups.h"
#include "Source/Game/Chr/ChrLinks.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"

namespace {

using namespace NS_ZARN;

// Player i of the list has session slot 2 * i.
class SlotLinks : public ChrOnlineLinks {
 public:
  tl_int32 GetSessionSlot(const PlayerIns& player) override {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    for (tl_int32 i = 0; man && i < man->players.count; ++i) {
      if (man->players.entries[i].chr == &player) return 2 * i;
    }
    return -1;
  }
};

PlayerIns* MakePlayer(tl_int32 handle) {
  return new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, handle, 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
}

TEST(EventEntityLookupsTest, CharactersByEntityId) {
  EXPECT_EQ(nullptr, FindChrInsByEntityId(10000));  // no manager
  SlotLinks links;
  SetChrOnlineLinks(&links);
  {
    WorldChrManImp man(nullptr);
    ASSERT_EQ(&man, WorldChrManImp::GetInstance());
    man.CreatePlayerTables();
    PlayerIns* local = MakePlayer(0x10000001);
    PlayerIns* second = MakePlayer(0x10000002);
    man.localPlayer = local;
    man.players.entries[0].chr = local;
    man.players.entries[1].chr = second;
    EXPECT_EQ(nullptr, FindChrInsByEntityId(-1));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(14096));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(1000));
    EXPECT_EQ(local, FindChrInsByEntityId(10000));
    EXPECT_EQ(local, FindChrInsByEntityId(10001));   // session slot 0
    EXPECT_EQ(second, FindChrInsByEntityId(10003));  // session slot 2
    EXPECT_EQ(nullptr, FindChrInsByEntityId(10002));
    // Slots past the player list's count name nobody, whatever the links answer.
    EXPECT_EQ(nullptr, FindChrInsByEntityId(10001 + WorldChrManImp::kPlayerCount));
    EXPECT_EQ(nullptr, FindChrInsByEntityId(14095));
    man.players.entries[0].chr = nullptr;
    man.players.entries[1].chr = nullptr;
    man.localPlayer = nullptr;
    TLDelete(local);
    TLDelete(second);
  }
  SetChrOnlineLinks(nullptr);
  EXPECT_EQ(nullptr, FindObjInsByEntityId(5));
  EXPECT_EQ(0, SetMapHitsEnabled(5, true));
}

}  // namespace
