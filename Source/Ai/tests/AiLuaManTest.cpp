// The AI Lua state's loading: a binder's chunks run past a failing one, only the second
// group of inner ids runs, the collection countdown, the global-name table's counts and
// its bounds, and the test area's loose-script ids and file names.
#include <cstring>

#include "Source/Ai/AiGlobalNames.h"
#include "Source/Ai/tests/AiTestSupport.h"

namespace aitest {

namespace {

// Feeds binders, single chunks and name lists to the manager's Lua state and reads back the
// globals, the entry counts and the collector's counters. A binder brings chunks, which define
// globals, and a list of the names it answers for; AiGlobalNames counts the holders of each name
// and clears the global when the last one lets go. Block tests therefore go through load, release
// request and manager update in that order. Binders made by a test are dropped by it at the end.
class AiLuaManTest : public AiFixture {};

TEST_F(AiLuaManTest, AFailingChunkLeavesTheOthersLoadedAndTheBinderFailed) {
  // The broken chunk stands between good ones, so c.lua and d.lua show that loading went on after
  // it. The id 999999 still belongs to the group that runs.
  LuabndFileCap* binder = LoadBinder(u"luascript:/three.luabnd", {{u"low.lua", "low = 'ran'", 5},
                                                                  {u"a.lua", "a = 'ran'", 1000},
                                                                  {u"b.lua", "this is not lua", 1001},
                                                                  {u"c.lua", "c = 'ran'", 999999},
                                                                  {u"d.lua", "d = 'ran'", 999998}});
  AiLuaMan* lua = man->GetAiLuaMan();
  const tl_uint32 before = lua->GetCollectionCount();
  EXPECT_FALSE(lua->LoadBinder(binder));
  EXPECT_EQ("ran", Global("a"));
  EXPECT_EQ("ran", Global("c"));
  EXPECT_EQ("ran", Global("d"));
  // Inner ids below 1000 are kept, never run here.
  EXPECT_EQ("(nil)", Global("low"));
  // One collection for the whole binder, not one for each chunk, and the countdown starts again at
  // 0.5.
  EXPECT_EQ(before + 1, lua->GetCollectionCount());
  EXPECT_FLOAT_EQ(0.5f, lua->GetCollectionTimer());
  Drop(binder);
}

TEST_F(AiLuaManTest, PrecompiledChunksAreRefused) {
  TLUT::TLVector<char> compiled(TLGetDefaultHeap());
  ASSERT_EQ(0, lua->Compile(compiled, "compiled_ran = 'yes'"));
  ASSERT_FALSE(compiled.empty());
  // Precompiled Lua begins with the escape byte, so this proves that the refusal below meets a
  // real compiled chunk and not a failed compile.
  ASSERT_EQ('\x1b', compiled[0]);
  EXPECT_FALSE(man->GetAiLuaMan()->LoadChunk("compiled", compiled.data(), static_cast<tl_uint32>(compiled.size())));
  EXPECT_EQ("(nil)", Global("compiled_ran"));
}

TEST_F(AiLuaManTest, TheStateIsCollectedEveryThirdStepOfATwoTenth) {
  AiLuaMan* lua = man->GetAiLuaMan();
  const tl_uint32 start = lua->GetCollectionCount();
  // A countdown from 0.5 passes zero on the third step of 0.2 (0.3, 0.1, -0.1); started again from
  // 0.5, it does so on the sixth.
  const tl_uint32 expected[] = {0, 0, 1, 1, 1, 2};
  for (tl_uint32 step = 0; step < 6; ++step) {
    man->TickLuaCollector(0.2f);
    EXPECT_EQ(start + expected[step], lua->GetCollectionCount()) << "step " << step;
  }
  EXPECT_GT(lua->GetMemoryUsageKB(), 0);
}

TEST_F(AiLuaManTest, ANameHeldByTwoBindersStaysUntilBothLetItGo) {
  AiGlobalNames* names = man->GetGlobalNames();
  ASSERT_NE(nullptr, names);
  ASSERT_TRUE(Run(-1, "shared_fn = 'here' own_fn = 'too'"));
  const std::string a = gwtools::WriteAiNameList({"shared_fn", "own_fn"});
  const std::string b = gwtools::WriteAiNameList({"shared_fn"});
  AiGlobalNames::Entry** first = names->AcquireNames(a.data(), static_cast<tl_uint32>(a.size()));
  AiGlobalNames::Entry** second = names->AcquireNames(b.data(), static_cast<tl_uint32>(b.size()));
  ASSERT_NE(nullptr, first);
  ASSERT_NE(nullptr, second);
  ASSERT_NE(nullptr, names->Find("shared_fn"));
  EXPECT_EQ(2, names->Find("shared_fn")->count);
  // shared_fn goes from 2 to 1 and stays; own_fn goes from 1 to 0, which removes its entry and
  // sets the Lua global to nil.
  names->ReleaseNames(first);
  ASSERT_NE(nullptr, names->Find("shared_fn"));
  EXPECT_EQ(1, names->Find("shared_fn")->count);
  EXPECT_EQ(nullptr, names->Find("own_fn"));
  EXPECT_EQ("here", Global("shared_fn"));
  EXPECT_EQ("(nil)", Global("own_fn"));
  names->ReleaseNames(second);
  EXPECT_EQ("(nil)", Global("shared_fn"));
  EXPECT_EQ(0u, names->GetEntryCount());
  // h = h x 137 + the signed byte.
  EXPECT_EQ(static_cast<tl_uint32>('a') * 137u + static_cast<tl_uint32>('b'), AiGlobalNames::Hash("ab"));
  // The byte 0x80 counts as -128, which becomes 0xFFFFFF80 in 32 bits; an unsigned char would give
  // 0x80.
  EXPECT_EQ(0xFFFFFF80u, AiGlobalNames::Hash("\x80"));
}

TEST_F(AiLuaManTest, ANameListThatLeavesItsBlockRecordsNoNames) {
  AiGlobalNames* names = man->GetGlobalNames();
  std::string good = gwtools::WriteAiNameList({"one", "two"});
  std::string outside = good;
  outside[0] = static_cast<char>(0x7F);  // an offset past the end
  // Cuts the zero that ends the last name.
  std::string unended = good.substr(0, good.size() - 1);
  std::string noTerminator = good.substr(0, 4);
  const std::string* cases[] = {&outside, &unended, &noTerminator};
  for (const std::string* c : cases) {
    EXPECT_EQ(nullptr, names->AcquireNames(c->data(), static_cast<tl_uint32>(c->size())));
    // All or nothing: in the list that lost only its last byte one name is still whole, yet it is
    // not recorded either.
    EXPECT_EQ(0u, names->GetEntryCount());
  }
  EXPECT_EQ(nullptr, names->AcquireNames(nullptr, 0));
  const std::string empty = gwtools::WriteAiNameList({});
  // An empty list also gives null, so null does not by itself mean a damaged list.
  EXPECT_EQ(nullptr, names->AcquireNames(empty.data(), static_cast<tl_uint32>(empty.size())));
  AiGlobalNames::Entry** both = names->AcquireNames(good.data(), static_cast<tl_uint32>(good.size()));
  ASSERT_NE(nullptr, both);
  EXPECT_EQ(2u, names->GetEntryCount());
  names->ReleaseNames(both);
}

TEST_F(AiLuaManTest, ABlocksNamesGoWithTheBlockAndTheCommonOnesStay) {
  LuabndFileCap* common = LoadBinder(u"luascript:/aiCommon.luabnd", {{u"c.lua", "common_fn = 'c'", 1000}}, {},
                                     {"common_fn"});
  man->LoadCommonScripts(common, nullptr);
  EXPECT_EQ(1, man->debug.commonLoads);
  // The block lists common_fn as well, so that name has two holders and outlives the block's
  // release.
  LuabndFileCap* block = LoadBinder(u"luascript:/m10_00_00_00.luabnd",
                                    {{u"b.lua", "block_fn = 'b' common_fn = 'c'", 1000}}, {}, {"block_fn", "common_fn"});
  man->RequestBlockLoad(0, block);
  EXPECT_EQ("b", Global("block_fn"));
  man->RequestBlockRelease(0);
  // The release is only requested above; the globals are checked after this update has carried it
  // out.
  man->Update(1.0f / 30);
  EXPECT_EQ("(nil)", Global("block_fn"));
  EXPECT_EQ("c", Global("common_fn"));
  Drop(block);
  Drop(common);
}

TEST_F(AiLuaManTest, LooseScriptIdsAreSixDigitsAndKeptOnce) {
  std::vector<tl_int32> ids;
  // True means the id was added; a repeated id or one outside 0 to 999999 leaves the list as it
  // was.
  EXPECT_TRUE(AddLooseScriptId(ids, 5));
  EXPECT_FALSE(AddLooseScriptId(ids, 5));
  EXPECT_FALSE(AddLooseScriptId(ids, 1000000));
  EXPECT_FALSE(AddLooseScriptId(ids, -1));
  EXPECT_TRUE(AddLooseScriptId(ids, 999999));
  EXPECT_EQ((std::vector<tl_int32>{5, 999999}), ids);
  tl_wchar path[64];
  // The id is padded with zeros to six digits, and the flag chooses between the battle and the
  // logic script.
  ASSERT_TRUE(LooseScriptPath(12, true, path, 64));
  EXPECT_EQ(std::u16string(u"dbgai:/out/000012_battle.lua"), std::u16string(path));
  ASSERT_TRUE(LooseScriptPath(34, false, path, 64));
  EXPECT_EQ(std::u16string(u"dbgai:/out/000034_logic.lua"), std::u16string(path));
  EXPECT_FALSE(LooseScriptPath(1000000, true, path, 64));
}

}  // namespace

}  // namespace aitest
