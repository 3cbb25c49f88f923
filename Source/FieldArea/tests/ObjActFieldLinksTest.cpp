// The object actions' program links over the character classes: player types, network
// ids and what they answer without a world character manager.
#include <gtest/gtest.h>

#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/FieldArea/ObjActFieldLinks.h"

namespace {

using namespace NS_ZARN;

class NotAChr : public FieldInsBase {
 public:
  NotAChr() : FieldInsBase(0x20000000) {}
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindObject; }
};

TEST(ObjActFieldLinks, PlayerTypesAndNetworkIds) {
  ObjActFieldLinks& links = GetObjActFieldLinks();
  WorldChrEntry entry;
  PlayerIns player(&entry, nullptr, 0x10000000, 0, nullptr, -1, -1);
  EnemyIns enemy(&entry, nullptr, 0x10000001, u"c2300", 0, nullptr, -1, -1);
  NotAChr object;
  EXPECT_TRUE(links.IsPlayerType(&player));
  EXPECT_FALSE(links.IsPlayerType(&enemy));
  EXPECT_FALSE(links.IsPlayerType(&object));
  EXPECT_FALSE(links.IsLocalPlayer(&player));  // no manager
  // A network id of its own; else a player's number with bit 31; else none.
  EXPECT_EQ(links.GetChrNetworkId(&player), -1);
  player.playerNo = 3;
  EXPECT_EQ(links.GetChrNetworkId(&player), static_cast<tl_int32>(0x80000003u));
  player.netSyncId = 0x0802;
  EXPECT_EQ(links.GetChrNetworkId(&player), 0x0802);
  EXPECT_EQ(links.GetChrNetworkId(&enemy), -1);
  EXPECT_EQ(links.GetChrNetworkId(&object), -1);
  // Without a world character manager nothing resolves.
  EXPECT_EQ(links.GetFocusChr(), nullptr);
  EXPECT_EQ(links.GetChrByHandle(0x10000000), nullptr);
  EXPECT_EQ(links.ResolveChrNetworkId(-1), nullptr);
  EXPECT_EQ(links.ResolveChrNetworkId(0x0802), nullptr);
  // The object is no character: no position, frame or block.
  Vec4 p;
  Mtx34 m;
  EXPECT_FALSE(links.GetChrPosition(&object, &p));
  EXPECT_FALSE(links.GetChrFrame(&object, &m));
  EXPECT_EQ(links.GetChrBlockIndex(&object), -1);
  EXPECT_FALSE(links.HasSpecialEffect(&enemy, 100));
}

}  // namespace
