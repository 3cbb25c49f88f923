// The enemy data manager over a recording set of files: sharing by name, the override
// names, the model number and its sound bank, readiness with the additional animation
// binder, the hold counter, the player data and the table limit.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/tests/EneDatTestSupport.h"

namespace chrtest {
namespace {

using NS_ZARN::EneDat;
using NS_ZARN::EneDatManImp;

// Requests and releases character data through the manager while FakeFiles records each binder,
// sound bank and link involved. A test creates the files before the manager, because they install
// themselves globally and must outlive it. Data is shared by name and counted, and its binders are
// requested at once; readiness comes later, through Update, after the files are marked as loaded.
// Most tests compare exact lists, so both the set of requests and their order count.
TEST(EneDatMan, OneNameIsSharedAndTheLastReleaseDeletes) {
  FakeFiles files;
  EneDatManImp man;
  EneDat* a = man.Request("c2230", -1, -1, -1);
  EneDat* b = man.Request("C2230", 5, 5, 5);  // case folds; overrides of a known name are ignored
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(2, a->GetRefCount());
  EXPECT_EQ(-1, a->textureOverrideId);
  EXPECT_EQ(a, man.GetSlot(0));
  EXPECT_EQ((std::vector<std::string>{"chr:/c2230.chrbnd", "chranibnd:/c2230.anibnd"}), files.requested);
  EXPECT_EQ((std::vector<tl_int32>{2230}), files.banks);
  man.Release(a);
  EXPECT_EQ(a, man.Find("c2230"));
  man.Release(b);
  EXPECT_EQ(nullptr, man.Find("c2230"));
  EXPECT_EQ(nullptr, man.GetSlot(0));
  EXPECT_TRUE(files.live.empty());
  EXPECT_EQ((std::vector<tl_int32>{2230}), files.banksReleased);
}

// The whole override replaces the name for both binders and for the model number. The texture and
// model overrides add binders beside those of the requested name and leave the number alone. With
// only a model override, c2300 appears twice, since it also takes the place of the texture binder;
// the last row shows the two places apart as c2400, then c2300.
TEST(EneDatMan, OverridesChooseTheBinders) {
  struct Case {
    tl_int16 texture, model, whole;
    std::vector<std::string> paths;
    tl_int32 number;
  } cases[] = {
      {-1, -1, 2231, {"chr:/c2231.chrbnd", "chranibnd:/c2231.anibnd"}, 2231},
      {-1, 2300, -1, {"chr:/c2230.chrbnd", "chr:/c2300.chrbnd", "chr:/c2300.chrbnd", "chranibnd:/c2230.anibnd"}, 2230},
      {2400, -1, -1, {"chr:/c2230.chrbnd", "chr:/c2400.chrbnd", "chranibnd:/c2230.anibnd"}, 2230},
      {2400, 2300, -1, {"chr:/c2230.chrbnd", "chr:/c2400.chrbnd", "chr:/c2300.chrbnd", "chranibnd:/c2230.anibnd"}, 2230},
  };
  for (const Case& c : cases) {
    FakeFiles files;
    EneDatManImp man;
    EneDat* data = man.Request("c2230", c.texture, c.model, c.whole);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(c.paths, files.requested) << c.texture << " " << c.model << " " << c.whole;
    EXPECT_EQ(c.number, data->GetModelNumber());
    EXPECT_EQ(data, man.Find("c2230"));  // the name stays the requested one
    man.Release(data);
  }
}

// A number needs the letter and exactly four digits: c123 is too short and c0000x too long, so
// both give -1. Neither gets a sound bank or an effect binder.
TEST(EneDatMan, ModelNumbersSoundBanksAndEffectBinders) {
  FakeFiles files;
  EneDatManImp man;
  EneDat* shortName = man.Request("c123", -1, -1, -1);
  EneDat* zero = man.Request("c0000x", -1, -1, -1);
  EneDat* effects = man.Request("c4510", -1, -1, -1);
  EXPECT_EQ(-1, shortName->GetModelNumber());
  EXPECT_EQ(-1, zero->GetModelNumber());
  EXPECT_EQ(4510, effects->GetModelNumber());
  EXPECT_EQ((std::vector<tl_int32>{4510}), files.banks);
  ASSERT_NE(nullptr, effects->GetEffectBinder());
  EXPECT_EQ("qfxbnd:/ZARN_SfxBnd_c4510.qfxbnd", files.requested.back());
  EXPECT_EQ(nullptr, shortName->GetEffectBinder());
  man.Release(shortName);
  man.Release(zero);
  man.Release(effects);
  EXPECT_EQ((std::vector<tl_int32>{4510}), files.banksReleased);
}

TEST(EneDatMan, ThePlayerModelLoadsItsAnimationBindersAndPatch) {
  FakeFiles files;
  EneDatManImp man;
  EneDat* data = man.Request("c0000", -1, -1, -1);
  // The 17 requests are one DLC binder, thirteen entries from a00_lo to a9x at 1 to 13, the patch
  // at 14, and two more that are only counted.
  ASSERT_EQ(17u, files.requested.size());
  EXPECT_EQ("chranibnd_dlc:/c0000_dlc.anibnd", files.requested[0]);
  EXPECT_EQ("chranibnd:/c0000_a00_lo.anibnd", files.requested[1]);
  EXPECT_EQ("chranibnd:/c0000_a9x.anibnd", files.requested[13]);
  EXPECT_EQ("chresdpatch:/c0000.esd", files.requested[14]);
  EXPECT_EQ(0, data->GetModelNumber());  // c0000 has no sound bank
  EXPECT_TRUE(files.banks.empty());
  // The answer depends on the data still being held, so it changes with the release below.
  EXPECT_FALSE(man.ArePlayerBindersReleased());
  man.Release(data);
  EXPECT_TRUE(man.ArePlayerBindersReleased());
}

TEST(EneDatMan, ReadyOnceEveryBinderAndTheAdditionalOneAreLoaded) {
  FakeFiles files;
  files.additional["chranibnd:/c2230.anibnd"] = "c2230_add";
  EneDatManImp man;
  EneDat* data = man.Request("c2230", -1, 2300, -1);
  // Nothing is loaded yet, so this Update must leave the data as it is.
  man.Update();
  EXPECT_FALSE(data->IsReady());
  // LoadAll marks only the files that exist now. The additional binder is requested by the
  // following Update and therefore needs a LoadAll of its own.
  files.LoadAll();
  man.Update();  // the additional binder is requested now
  EXPECT_FALSE(data->IsReady());
  EXPECT_EQ("chranibnd:/c2230_add.anibnd", files.requested.back());
  man.Update();
  EXPECT_FALSE(data->IsReady());
  files.LoadAll();
  man.Update();
  EXPECT_TRUE(data->IsReady());
  EXPECT_EQ("chr:/c2300.chrbnd", files.linkModel);  // the loaded model binder carries the model
  EXPECT_NE(nullptr, data->GetSkeletonLink());
  man.Release(data);
  // One link and not two: FakeFiles builds only the skeleton link and leaves the rigid one null.
  EXPECT_EQ(1, files.linksFreed);
  EXPECT_TRUE(files.live.empty());
}

TEST(EneDatMan, ABinderThatCannotBeMadeKeepsTheDataNotReady) {
  FakeFiles files;
  // Everything else loads at once, so the refused binder is the only thing that can hold readiness
  // back.
  files.loadAtOnce = true;
  files.refused.insert("chranibnd:/c2230.anibnd");
  EneDatManImp man;
  EneDat* data = man.Request("c2230", -1, -1, -1);
  for (int i = 0; i < 3; ++i) man.Update();
  EXPECT_FALSE(data->IsReady());
  man.Release(data);
}

// Path separators, spaces, colons and percent signs all keep a name from being turned into a path.
// The request still returns data that can be released, but no file is asked for and Update does
// not make it ready.
TEST(EneDatMan, AModelNameThatIsNotPlainGetsNoBinders) {
  FakeFiles files;
  EneDatManImp man;
  for (const char* name : {"../c2230", "c22 30", "chr:/x", "c%s"}) {
    EneDat* data = man.Request(name, -1, -1, -1);
    ASSERT_NE(nullptr, data) << name;
    EXPECT_TRUE(files.requested.empty()) << name;
    man.Update();
    EXPECT_FALSE(data->IsReady());
    man.Release(data);
  }
}

TEST(EneDatMan, HoldCounterKeepsDataForItsUpdates) {
  FakeFiles files;
  EneDatManImp man;
  EneDat* data = man.Request("c2230", -1, -1, -1);
  man.holdCounter = 5;
  man.Update();
  man.Release(data);
  // The hold of 5 covers the Update before the release and these four, although nobody refers to
  // the data any more; the sixth Update deletes it.
  for (int i = 2; i <= 5; ++i) {
    man.Update();
    EXPECT_NE(nullptr, man.Find("c2230")) << "update " << i;
  }
  man.Update();
  EXPECT_EQ(nullptr, man.Find("c2230"));
  EXPECT_EQ(0, man.holdCounter);
}

TEST(EneDatMan, PlayerDataFollowsItsUsersAndTheLock) {
  FakeFiles files;
  files.loadAtOnce = true;
  EneDatManImp man;
  EXPECT_TRUE(man.AddPlayerDataUser());
  ASSERT_NE(nullptr, man.GetPlayerData());
  man.Update();
  EXPECT_TRUE(man.IsPlayerDataReady());
  // The last user's removal drops the data at once, without waiting for an Update.
  EXPECT_TRUE(man.RemovePlayerDataUser());
  EXPECT_EQ(nullptr, man.GetPlayerData());
  EXPECT_TRUE(man.RemovePlayerDataUser());  // not below 0
  EXPECT_EQ(0, man.GetPlayerDataUsers());
  man.AddPlayerDataUser();
  // The lock outranks the users: one is still registered, yet Update drops the data, and once the
  // lock is lifted another Update brings it back.
  man.playerModelLock = true;
  man.Update();
  EXPECT_EQ(nullptr, man.GetPlayerData());
  man.playerModelLock = false;
  man.Update();
  EXPECT_NE(nullptr, man.GetPlayerData());
}

TEST(EneDatMan, TheSixtyFifthModelIsFatal) {
  FakeFiles files;
  EneDatManImp man;
  std::vector<EneDat*> held;
  char name[16];
  for (int i = 0; i < EneDatManImp::kSlotCount; ++i) {
    // Names must differ, since a repeated one would share a slot instead of taking a new one.
    std::snprintf(name, sizeof name, "c%04d", 1000 + i);
    held.push_back(man.Request(name, -1, -1, -1));
  }
  EXPECT_EQ(-1, man.FindFreeIndex());
  EXPECT_EQ(held[3], man.Request("c1003", -1, -1, -1));  // a known name still answers
  // Gives back the reference the repeated request added, so each entry in held again stands for
  // exactly one.
  man.Release(held[3]);
  EXPECT_THROW(man.Request("c2000", -1, -1, -1), tessaline2::TLPanicException);
  try {
    man.Request("c2001", -1, -1, -1);
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_NE(nullptr, std::strstr(e.what(), "空き敵データインデックスがありません"));
  }
  // Slots were filled in order, so the eighth entry sat in slot 7 and that index becomes free.
  man.Release(held[7]);
  EXPECT_EQ(7, man.FindFreeIndex());
  // held[7] was released above and must not be released a second time.
  for (EneDat* d : held)
    if (d != held[7]) man.Release(d);
}

}  // namespace
}  // namespace chrtest
