// The character resource record's states over the enemy-data manager, and the handle and
// network synchronisation id the factory gives placed characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/tests/EneDatTestSupport.h"

namespace chrtest {
namespace {

using NS_ZARN::ChrRes;
using NS_ZARN::EneDatManImp;

// Installs itself for as long as it lives. Tests declare it after the manager and before the
// records, so that records are destroyed first, while both can still be reached.
class ResLinks : public NS_ZARN::ChrResLinks {
 public:
  explicit ResLinks(EneDatManImp* m) : man(m) { NS_ZARN::ChrResSetLinks(this); }
  ~ResLinks() override { NS_ZARN::ChrResSetLinks(nullptr); }
  EneDatManImp* GetEneDatMan() override { return man; }
  bool GetPartModelName(const NS_ZARN::MsbPartRef*, tl_int32 partIndex, char* out, tl_uint32 capacity) override {
    // A negative index has no name. Every other index gives the same model, so records with
    // different parts share one set of enemy data.
    if (partIndex < 0) return false;
    std::snprintf(out, capacity, "c2230");
    return true;
  }
  EneDatManImp* man;
};

// Notes the state after each step. A step that decides on a change still reports the old state, so
// each sequence begins with the state it started from.
std::vector<tl_int32> Steps(ChrRes& res, int n) {
  std::vector<tl_int32> states;
  for (int i = 0; i < n; ++i) {
    res.Step(0.5f);
    states.push_back(res.GetState());
  }
  return states;
}

TEST(ChrRes, WantedRunsToReadyAndBackToIdle) {
  FakeFiles files;
  files.loadAtOnce = true;
  EneDatManImp man;
  ResLinks links(&man);
  ChrRes res(nullptr, 3, 0);
  EXPECT_TRUE(res.FilesReleased());
  res.wanted = true;
  EXPECT_EQ((std::vector<tl_int32>{0, 1, 2}), Steps(res, 3));
  ASSERT_NE(nullptr, res.GetEneDat());
  man.Update();  // the enemy data becomes ready
  // The data is ready now, but the first step still reports 2. The last two steps are both spent
  // in state 6, which makes the 1.0 second checked below.
  EXPECT_EQ((std::vector<tl_int32>{2, 3, 5, 6, 6}), Steps(res, 5));
  EXPECT_TRUE(res.IsReady());
  EXPECT_FLOAT_EQ(1.0f, res.GetTimeInState());
  EXPECT_FALSE(res.FilesReleased());
  res.wanted = false;
  // A ready record goes back through 7 and 4 before it is idle.
  EXPECT_EQ((std::vector<tl_int32>{6, 7, 4, 0}), Steps(res, 4));
  EXPECT_EQ(nullptr, res.GetEneDat());
  EXPECT_EQ(nullptr, man.Find("c2230"));
  EXPECT_TRUE(res.FilesReleased());
}

TEST(ChrRes, WantedClearedWhileLoadingReleasesOnce) {
  FakeFiles files;  // nothing loads
  EneDatManImp man;
  ResLinks links(&man);
  ChrRes res(nullptr, 0, 0);
  ChrRes other(nullptr, 1, 0);
  res.wanted = other.wanted = true;
  Steps(res, 3);
  Steps(other, 3);
  ASSERT_EQ(ChrRes::kLoading, res.GetState());
  ASSERT_EQ(2, man.Find("c2230")->GetRefCount());
  res.wanted = false;
  // Cancelling during loading goes from 2 straight to 4, without passing 7. The extra step in idle
  // is there to catch a second release.
  EXPECT_EQ((std::vector<tl_int32>{2, 4, 0, 0}), Steps(res, 4));
  EXPECT_EQ(1, man.Find("c2230")->GetRefCount());  // one reference given back, not two
}

TEST(ChrRes, ThePlayerFlagUsesThePlayerModelAndNoNameRequestsNothing) {
  FakeFiles files;
  EneDatManImp man;
  ResLinks links(&man);
  ChrRes player(nullptr, -1, 1);
  ChrRes nameless(nullptr, -1, 0);
  player.wanted = nameless.wanted = true;
  // Both records have part index -1, so the flag alone decides: the player gets c0000 after two
  // steps, while the other gets no data and waits in loading.
  Steps(player, 2);
  Steps(nameless, 3);
  ASSERT_NE(nullptr, player.GetEneDat());
  EXPECT_EQ(player.GetEneDat(), man.Find("c0000"));
  EXPECT_EQ(nullptr, nameless.GetEneDat());
  EXPECT_EQ(ChrRes::kLoading, nameless.GetState());
}

// A character or animation binder that finishes without its data (a missing file) keeps
// the enemy data not ready for good and its characters out of the world; the player's
// optional animation packages do not.
TEST(ChrRes, ABinderWithoutItsDataKeepsTheCharacterOutForGood) {
  struct Case {
    tl_uint8 player;
    const char* empty;
    bool ready;
  } cases[] = {
      {0, "chr:/c2230.chrbnd", false},
      {0, "chranibnd:/c2230.anibnd", false},
      {0, "chranibnd:/c2230_add.anibnd", false},
      {1, "chr:/c0000.chrbnd", false},
      {1, "chranibnd_dlc:/c0000_dlc.anibnd", true},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    files.loadAtOnce = true;
    files.empty.insert(c.empty);
    // Names the additional animation binder of c2230; the third row needs it, as its empty file is
    // that binder.
    files.additional["chranibnd:/c2230.anibnd"] = "c2230_add";
    EneDatManImp man;
    ResLinks links(&man);
    ChrRes res(nullptr, 0, c.player);
    res.wanted = true;
    // Twenty rounds are far more than a complete load needs, so a record still loading at the end
    // is stuck and not just slow.
    for (int frame = 0; frame < 20; ++frame) {
      res.Step(0.5f);
      man.Update();
    }
    ASSERT_NE(nullptr, res.GetEneDat()) << c.empty;
    EXPECT_EQ(c.ready, res.GetEneDat()->IsReady()) << c.empty;
    EXPECT_EQ(c.ready, res.IsReady()) << c.empty;
    EXPECT_EQ(c.ready ? ChrRes::kReady : ChrRes::kLoading, res.GetState()) << c.empty;
  }
}

TEST(ChrRes, DestructionGivesBackTheEnemyData) {
  FakeFiles files;
  EneDatManImp man;
  ResLinks links(&man);
  {
    ChrRes res(nullptr, 0, 0);
    res.wanted = true;
    // Two steps reach only state 1, but the data has already been requested. The record is
    // destroyed there, with wanted still set, so its destructor has to give the reference back.
    Steps(res, 2);
    ASSERT_NE(nullptr, man.Find("c2230"));
  }
  EXPECT_EQ(nullptr, man.Find("c2230"));
}

TEST(ChrFactoryIds, HandleAndNetSyncId) {
  // The handle is 1 << 28 plus the block 3 << 14 plus the index 5. The sync id has no top bit and
  // shifts the block by 11 only: 6144 plus 5.
  EXPECT_EQ(268484613, NS_ZARN::ChrFactoryHandle(3, 5));
  EXPECT_EQ(6149, NS_ZARN::ChrFactoryNetSyncId(3, 5));
  EXPECT_EQ(-1, NS_ZARN::ChrFactoryNetSyncId(-1, 5));
  EXPECT_EQ(-1, NS_ZARN::ChrFactoryNetSyncId(3, -1));
  EXPECT_EQ((1 << 28) | (63 << 14) | 0x3FFF, NS_ZARN::ChrFactoryHandle(0x7F, 0x7FFF));  // masked
}

}  // namespace
}  // namespace chrtest
