// The field's base links over the world character manager: the characters in view are
// awaited by the running world's view waits, a block's characters for a collision part's
// view, and a warp to another block takes the party's characters off their parts.
#include <gtest/gtest.h>

#include "Source/Chr/ChrRes.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace fieldtest {
namespace {

using namespace NS_ZARN;

class FieldChrLinksTest : public chrtest::ChrWorldTest {
 protected:
  void SetUp() override {
    chrtest::ChrWorldTest::SetUp();
    chrs = FillBlock(0, 3);
    for (tl_int32 i = 0; i < 3; ++i) {
      man->blocks[0].chrs.entries[i].state = WorldChrEntry::kStateActive;
      chrs[i]->dispGroup = {{1u << i, 0, 0, 0}};
      chrs[i]->drawGroup = {{1u << i, 0, 0, 0}};
    }
    man->RegisterChrTable(0, &man->blocks[0].chrs);
    man->blocks[0].activeGroupMask = man->blocks[0].viewGroupMask = {{~0u, ~0u, ~0u, ~0u}};
  }
  // The character's resource taken straight to ready (no files behind it here).
  static void MakeReady(ChrIns* chr) {
    chr->res->wanted = true;
    chr->res->RequestState(ChrRes::kReady);
    chr->res->Step(0.0f);
  }

  FieldAreaLinks links;
  std::vector<EnemyIns*> chrs;
};

TEST_F(FieldChrLinksTest, TheCharactersInViewAreAwaitedUntilTheirResourcesAreReady) {
  for (auto* c : chrs) ASSERT_FALSE(c->IsResourceReady());
  EXPECT_FALSE(links.AreCharactersReady());
  // The test writes nothing: the targets stay as the running world's pass left them.
  man->blocks[0].chrs.entries[0].target = 0;
  EXPECT_FALSE(links.AreCharactersReady());
  EXPECT_EQ(man->blocks[0].chrs.entries[0].target, 0);
  MakeReady(chrs[0]);
  MakeReady(chrs[1]);
  EXPECT_FALSE(links.AreCharactersReady()) << "one still loading";
  MakeReady(chrs[2]);
  EXPECT_TRUE(links.AreCharactersReady());
}

TEST_F(FieldChrLinksTest, ABlocksCharactersInTheMaskAreAwaited) {
  MakeReady(chrs[0]);
  chrs[2]->presenceOff = 1;
  struct Case {
    tl_int32 block;
    DrawGroupMask mask;
    bool loaded;
    const char* what;
  } cases[] = {
      {0, {{1, 0, 0, 0}}, true, "only the ready character meets the mask"},
      {0, {{2, 0, 0, 0}}, false, "a character in the mask is still loading"},
      {0, {{4, 0, 0, 0}}, true, "a character switched off is not waited for"},
      {0, {{7, 0, 0, 0}}, false, "any loading character in the mask holds the block"},
      {1, {{7, 0, 0, 0}}, true, "another block's characters do not count"},
      {0, {{0, 1, 0, 0}}, true, "no character meets the mask"},
  };
  for (const Case& c : cases) EXPECT_EQ(links.AreBlockCharactersLoaded(c.block, c.mask), c.loaded) << c.what;
}

TEST_F(FieldChrLinksTest, AWarpToAnotherBlockTakesThePartysCharactersOffTheirParts) {
  GameMan::Create();
  PartyMemberInfo party;
  GameMan::GetInstance()->partyMemberInfo = &party;
  for (tl_int32 i : {0, 2}) ASSERT_TRUE(party.AddMember(chrs[i]->GetHandle(), 0, PartyMemberInfo::kNet, -1, -1, 0, 4, false));
  int part = 0;
  for (auto* c : chrs) c->floorHit = &part;
  links.ResetPartyCollision();
  EXPECT_EQ(chrs[0]->floorHit, nullptr);
  EXPECT_EQ(chrs[1]->floorHit, &part) << "not in the party";
  EXPECT_EQ(chrs[2]->floorHit, nullptr);
  GameMan::GetInstance()->partyMemberInfo = nullptr;
  GameMan::Destroy();
}

TEST_F(FieldChrLinksTest, WithoutACharacterManagerNothingIsAwaited) {
  delete man;
  man = nullptr;
  EXPECT_TRUE(links.AreCharactersReady());
  EXPECT_TRUE(links.AreBlockCharactersLoaded(0, {{~0u, ~0u, ~0u, ~0u}}));
  man = new WorldChrManImp(&world);
}

}  // namespace
}  // namespace fieldtest
