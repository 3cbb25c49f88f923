// The program's network manipulator links: a received HP of 0 kills a remote character
// once (its entry's death bit then says its death is under way), and a player's game data
// takes the received HP, at most the maximum it had, and the new maximum.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

// A character that answers player game data as a player does.
class WithGameData : public EnemyIns {
 public:
  explicit WithGameData(PlayerGameData* data)
      : EnemyIns(nullptr, nullptr, 0x10000001, u"c2300", 7, nullptr, -1, -1), data_(data) {}
  PlayerGameData* GetPlayerGameData() const override { return data_; }

 private:
  PlayerGameData* data_;
};

class Ctrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

TEST(NetManipulatorProgramLinks, AReceivedHpOfZeroKillsOnceAndThePlayersGameDataFollows) {
  programlinks::InstallNetManipulatorLinks();
  ASSERT_TRUE(programlinks::NetManipulatorLinksInstalled());
  NetManipulatorLinks& links = GetNetManipulatorLinks();
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  Ctrl* ctrl = new (16, TLGetDefaultHeap()) Ctrl();
  ctrl->chrIns = chr;
  chr->SetCtrl(ctrl);
  chr->maxHp = chr->hp = 100;
  WorldChrEntry* entry = chr->GetEntry();
  ASSERT_NE(nullptr, entry);
  ChrActionFlagBlock block;
  ChrActionFlagBlock* const kept = entry->actionFlags;
  entry->actionFlags = &block;
  EXPECT_FALSE(links.HandlesOwnDeath(*chr));
  // Two samples of HP 0 through the network form: one death.
  NetworkManipulator m;
  for (int i = 0; i < 2; ++i) {
    NetStatusSample s;
    s.hp = 0;
    s.hpRatio = 0;
    m.QueueSample(s);
    m.Update(0.0f, ctrl);
    EXPECT_EQ(0, chr->hp) << i;
    EXPECT_TRUE(links.HandlesOwnDeath(*chr)) << i;
  }
  entry->actionFlags = kept;
  TLDelete(chr);

  // A player's game data takes the received HP, at most the maximum it had.
  struct Case {
    tl_int32 hp, before, maxHp;
    tl_int32 gameHp, gameMax;
  };
  for (const Case& c : {Case{50, 100, 200, 50, 200}, Case{150, 100, 200, 100, 200}, Case{0, 80, 80, 0, 80}}) {
    PlayerGameData data(false);
    data.param.MaxHp = c.before;
    data.param.Hp = c.before;
    WithGameData* player = new (16, TLGetDefaultHeap()) WithGameData(&data);
    links.SetGameDataHp(*player, c.hp, c.maxHp);
    EXPECT_EQ(c.gameHp, data.param.Hp) << c.hp << " " << c.before;
    EXPECT_EQ(c.gameMax, data.param.MaxHp) << c.hp << " " << c.before;
    TLDelete(player);
  }
  SetNetManipulatorLinks(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
