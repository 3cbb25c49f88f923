// Block and area residency over the scripted file pipeline: the files a block and an
// area ask for, in order; the second stage's texture rows and animation binders; the
// state sequences; the order of the calls into the other managers; the holds, the forced
// blocks and the flush.
#include <gtest/gtest.h>

#include <algorithm>

#include "Source/Field/tests/WorldTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/archive/ArchiveWriter.h"

namespace worldtest {

// Runs a world one frame at a time and checks what each frame logged and which state each block
// and area is in afterwards. A test fills in `layouts`, `stalled` or `answers`, calls MakeWorld
// with packed map ids, makes a block wanted and then steps. Step returns the calls and file
// requests of that frame, while `source` holds the requests made and the files not yet given back.
// The bare state numbers follow one pattern: a block loads through 0, 1, 2, 3, 4, 6, 7 and leaves
// through 8, 9, 5, 0, while 6 is the active state of an area. Blocks start loading after their
// area is active, so many tests bring the area up first.
class WorldResidencyTest : public WorldFixture {
 protected:
  // Brings the block's area to its active state with the block kept.
  void ActivateArea(tl_int32 block) {
    // The keep request is what makes the area load, and it stays set afterwards, so the block
    // leaves state 0 on the next step. An ASSERT in this helper returns from the helper alone; the
    // calling test carries on after a failure.
    world_->SetBlockKeepRequest(block);
    WorldAreaRes* area = world_->GetBlockRes(block)->GetAreaRes();
    ASSERT_TRUE(StepUntil([&] { return area->GetState() == 6; }));
  }
  // Keeps the file requests of a frame, in their order and without the "file " prefix. Manager
  // calls and "release " entries are dropped, so a test can compare requests without listing
  // everything else the frame did.
  std::vector<std::string> FileLog(const std::vector<std::string>& frame) {
    std::vector<std::string> out;
    for (const std::string& e : frame) {
      // rfind with position 0 matches at the start of the string or not at all, so this is a
      // prefix test; 5 is the length of "file ".
      if (e.rfind("file ", 0) == 0) out.push_back(e.substr(5));
    }
    return out;
  }
};

TEST_F(WorldResidencyTest, ABlockRequestsItsFilesInOrderOnTheDefaultQueue) {
  // The id packs one number per byte, in hexadecimal, while file names use decimal: 0x0A010000
  // gives 0A, 01, 00, 00 and so m10_01_00_00.
  MakeWorld({0x0A010000u});
  ActivateArea(0);
  ASSERT_EQ(world_->GetBlockRes(0)->GetState(), 0);
  Step();  // 0 -> 1
  const std::vector<std::string> frame = Step();  // 1 -> 2: the load sequence
  const std::vector<std::string> expected = {
      "file map:/MapStudio/m10_01_00_00.msb",
      "file map:/m10_01_00_00/m10_01_00_00.mcg",
      "file map:/m10_01_00_00/m10_01_00_00.mcp",
      "file map:/m10_01_00_00/m10_01_00_00.nvmbnd",
      "file breakobj:/m10_01_00_00.breakobj",
      "file talkscriptpatch:/m10_01_00_00.talkesdbnd",
      "file luascript:/m10_01_00_00.luabnd",
      "file maphkx:/m10_01_00_00/h10_01_00_00.hkxbhd",
      "file maphkx:/m10_01_00_00/l10_01_00_00.hkxbhd",
      "BlockEventsLoad",
      "BlockChrPrepareCreate",
      "BlockNvmPrepareCreate",  // a single-block area loads no block effects
  };
  // Compares the whole frame, not just its files, so an extra manager call or a request out of
  // order fails here too.
  EXPECT_EQ(frame, expected);
  for (const FileRequest& r : source.requests) {
    // The area's own requests are in the same list, but their names carry the area number alone,
    // such as m10_0000, so this filter leaves them out.
    if (r.path.find("m10_01_00_00") == std::string::npos) continue;
    ASSERT_NE(r.capsule, nullptr) << r.path;
    EXPECT_EQ(r.capsule->GetQueueIndex(), 0) << r.path;
    // Three of the block's files are expected to be marked as compressed: the navigation binder,
    // the talk binder and the Lua binder. The others must not be.
    const bool dcx = r.path.find(".nvmbnd") != std::string::npos || r.path.find(".talkesdbnd") != std::string::npos ||
                     r.path.find(".luabnd") != std::string::npos;
    EXPECT_EQ(r.capsule->IsDcx(), dcx) << r.path;
  }
  EXPECT_NE(nullptr, dynamic_cast<MsbFileCap*>(source.Find("map:/MapStudio/m10_01_00_00.msb")->capsule));
}

TEST_F(WorldResidencyTest, PatchedScriptsAndTheAreasWithoutScripts) {
  // Block 0 is m12_01_00_00 and block 1 is m99_00_00_00 (0x63 is 99). The first shows the Lua
  // script coming from luascriptpatch, where m10_01_00_00 takes it from luascript; the second
  // shows an area that goes without scripts.
  MakeWorld({0x0C010000u, 0x63000000u});
  world_->SetBlockKeepRequest(0);
  world_->SetBlockKeepRequest(1);
  // Both blocks must reach 7. For area 99 this is the proof that the load does not wait for files
  // that were never requested.
  ASSERT_TRUE(StepUntil([&] { return world_->GetBlockRes(0)->GetState() == 7 && world_->GetBlockRes(1)->GetState() == 7; }));
  EXPECT_NE(source.Find("luascriptpatch:/m12_01_00_00.luabnd"), nullptr);
  EXPECT_NE(source.Find("talkscriptpatch:/m12_01_00_00.talkesdbnd"), nullptr);
  // Area 99: no breakable-object, talk, Lua or character-script file, and nothing waits
  // for them.
  for (const FileRequest& r : source.requests) {
    if (r.path.find("m99") == std::string::npos) continue;
    EXPECT_EQ(r.path.find("breakobj"), std::string::npos) << r.path;
    EXPECT_EQ(r.path.find("talkscript"), std::string::npos) << r.path;
    EXPECT_EQ(r.path.find("luascript"), std::string::npos) << r.path;
    EXPECT_EQ(r.path.find("chresd"), std::string::npos) << r.path;
  }
  // Area 12 does ask for this file, which shows that its absence for area 99 comes from the area
  // and not from the setup.
  EXPECT_NE(source.Find("chresd:/m12.chresdbnd"), nullptr);
}

TEST_F(WorldResidencyTest, TheSecondStageLoadsOtherAreasTexturesAndThePlayersSubBinders) {
  // The player's animations list the sub-binder "c0000_c2300".
  gwtools::AnibndDesc d;
  // The link name carries the sub-binder after "lnk_": c0000_lnk_c0000_c2300 leads to the request
  // chranibnd:/c0000_c2300.anibnd below.
  d.links = {u"c0000_lnk_c0000_c2300.anibnd"};
  std::string player;
  ASSERT_TRUE(gwtools::WriteAnibnd(d, player, nullptr));
  AnibndResCap* c0000 =
      AnibndMan::GetInstance()->LoadAnibnd(u"c0000", player.data(), static_cast<tl_uint32>(player.size()));
  ASSERT_NE(c0000, nullptr);

  reswrite::MsbDesc desc;
  // Covers each way a connection can fail to add a row. 10 is the block's own area, -1 names none,
  // and the second 11 is a duplicate, so five connections leave two rows, 11 and 12, in the order
  // they first appear.
  const std::int8_t areas[] = {11, 10, -1, 11, 12};
  for (std::int8_t a : areas) {
    reswrite::MsbEntryDesc part = reswrite::MsbConnectionPart("con", a, 0);
    desc.parts.push_back(part);
  }
  // One of the three models yields a binder. c2300 matches the player's link; c1000 is of the same
  // type but has no link; o2300 has the matching digits but another type and prefix.
  desc.models = {reswrite::MsbModel("c2300", 2), reswrite::MsbModel("c1000", 2), reswrite::MsbModel("o2300", 1)};
  // The layout is keyed by the exact path the block will request, and it has to be in place before
  // that request is made.
  layouts["map:/MapStudio/m10_00_00_00.msb"] = reswrite::WriteMsb(desc);

  MakeWorld({0x0A000000u});
  ActivateArea(0);
  // State 2 means the first files are requested. The second stage needs the parsed layout, so its
  // requests appear in the step from 2 to 3.
  ASSERT_TRUE(StepUntil([&] { return world_->GetBlockRes(0)->GetState() == 2; }));
  const std::vector<std::string> frame = FileLog(Step());  // 2 -> 3
  const std::vector<std::string> expected = {
      "maptpf:/m11/m11_0000.tpfbhd", "maptpf:/m11/m11_0001.tpfbhd", "maptpf:/m11/m11_0002.tpfbhd",
      "maptpf:/m11/m11_0003.tpfbhd", "maptpf:/m11/GI_Env_m11.tpfbhd", "maptpf:/m12/m12_0000.tpfbhd",
      "maptpf:/m12/m12_0001.tpfbhd", "maptpf:/m12/m12_0002.tpfbhd", "maptpf:/m12/m12_0003.tpfbhd",
      "maptpf:/m12/GI_Env_m12.tpfbhd", "chranibnd:/c0000_c2300.anibnd",
  };
  EXPECT_EQ(frame, expected);
  WorldBlockRes* block = world_->GetBlockRes(0);
  EXPECT_EQ(block->GetState(), 3);
  EXPECT_EQ(block->GetTextureArea(0), 11);
  EXPECT_EQ(block->GetTextureArea(1), 12);
  // Rows that are not in use read -1, the same value they return to after the release.
  EXPECT_EQ(block->GetTextureArea(2), -1);
  ASSERT_EQ(block->GetAnibndCount(), 1);
  EXPECT_EQ(block->GetAnibnd(0)->GetQueueIndex(), 2);
  EXPECT_TRUE(block->GetAnibnd(0)->IsDcx());
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 7; }));
  // The block's info shares the layout pointer while the block is resident. It must be null again
  // after the release, or it would point at a layout that is gone.
  EXPECT_EQ(block->GetInfo()->GetLayout(), block->GetLayout());
  EXPECT_NE(block->GetInfo()->GetLayout(), nullptr);

  // Released: the texture rows are free again.
  world_->ClearBlockKeepRequest(0);
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 0; }));
  EXPECT_EQ(block->GetTextureArea(0), -1);
  EXPECT_EQ(block->GetAnibndCount(), 0);
  EXPECT_EQ(block->GetInfo()->GetLayout(), nullptr);
  // The test loaded this binder itself, so it also gives it back; releasing the block does not do
  // that.
  AnibndMan::GetInstance()->ReleaseAnibnd(c0000);
}

TEST_F(WorldResidencyTest, MoreThanFourTextureAreasKeepTheFirstFourRows) {
  reswrite::MsbDesc desc;
  // Six neighbouring areas, 11 to 16, compete for four rows. Rows 0 to 3 take 11 to 14, and the
  // rest are dropped without stopping the load, so no file of m15 is requested.
  for (std::int8_t a = 11; a <= 16; ++a) desc.parts.push_back(reswrite::MsbConnectionPart("con", a, 0));
  layouts["map:/MapStudio/m10_00_00_00.msb"] = reswrite::WriteMsb(desc);
  MakeWorld({0x0A000000u});
  ActivateArea(0);
  WorldBlockRes* block = world_->GetBlockRes(0);
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 7; }));
  for (tl_int32 row = 0; row < 4; ++row) EXPECT_EQ(block->GetTextureArea(row), 11 + row);
  EXPECT_EQ(source.Find("maptpf:/m15/m15_0000.tpfbhd"), nullptr);
}

TEST_F(WorldResidencyTest, BlockStatesOneAFrame) {
  MakeWorld({0x0A000000u, 0x0A010000u});
  WorldBlockRes* block = world_->GetBlockRes(0);
  world_->SetBlockKeepRequest(0);
  // While the area is not active the wanted block stays idle.
  while (world_->GetAreaRes(0)->GetState() != 6) {
    Step();
    ASSERT_EQ(block->GetState(), 0);
    ASSERT_LT(queries[kHookCommonEventsLoaded], 60);
  }
  std::vector<tl_int32> states;
  for (int i = 0; i < 6; ++i) {
    Step();
    states.push_back(block->GetState());
  }
  // State 5 is missing on the way up because it belongs to the release: the block goes from 4
  // straight to 6.
  EXPECT_EQ(states, (std::vector<tl_int32>{1, 2, 3, 4, 6, 7}));
  EXPECT_TRUE(block->GetInfo()->IsLocked());
  // Both blocks share area 10, but a keep request covers one block, so the neighbour is not
  // brought in with it.
  EXPECT_FALSE(world_->IsBlockActive(1));
  EXPECT_TRUE(world_->IsBlockActive(0));

  // Unwanted for one frame, wanted again: the countdown goes back to 2.
  world_->ClearBlockKeepRequest(0);
  Step();
  // A wanted block holds its countdown at 2. One unwanted frame takes it to 1 and leaves the block
  // active, so a request that drops out briefly costs no reload.
  EXPECT_EQ(block->GetCountdown(), 1);
  world_->SetBlockKeepRequest(0);
  Step();
  EXPECT_EQ(block->GetCountdown(), 2);
  EXPECT_EQ(block->GetState(), 7);

  // Unwanted: two more frames active, deactivating on the third.
  world_->ClearBlockKeepRequest(0);
  states.clear();
  for (int i = 0; i < 6; ++i) {
    Step();
    states.push_back(block->GetState());
  }
  // The countdown runs 2, 1, 0 over the first two frames with the block still in 7, and the third
  // frame moves it to 8. States 8 and 9 are the two parts of the deactivation, 5 is the release,
  // and 0 is idle again.
  EXPECT_EQ(states, (std::vector<tl_int32>{7, 7, 8, 9, 5, 0}));
  EXPECT_FALSE(block->GetInfo()->IsLocked());
}

TEST_F(WorldResidencyTest, AHoldStopsIdleBlocksButNotLoadingOnes) {
  MakeWorld({0x0A000000u, 0x0A010000u});
  ActivateArea(0);
  WorldBlockRes* loading = world_->GetBlockRes(0);
  WorldBlockRes* idle = world_->GetBlockRes(1);
  // The hold has to begin while this block is already past state 0 and the other is still in it,
  // since that difference decides which of them may go on.
  ASSERT_TRUE(StepUntil([&] { return loading->GetState() == 2; }));
  // The common events stop: every later frame holds new loads.
  world_->ReleaseEventScriptRunner();
  world_->SetBlockKeepRequest(1);
  ASSERT_TRUE(StepUntil([&] { return loading->GetState() == 7; }, 10));
  EXPECT_EQ(idle->GetState(), 0);
  // The request itself is still recorded as wanted; what the hold takes away is the step from
  // wanted to required, and without that an idle block does not start.
  EXPECT_TRUE(idle->IsWanted());
  EXPECT_FALSE(idle->IsRequired());
}

TEST_F(WorldResidencyTest, TheCallsIntoTheOtherManagersComeInTheirOrder) {
  MakeWorld({0x0B000000u});
  world_->SetBlockKeepRequest(0);
  WorldBlockRes* block = world_->GetBlockRes(0);
  WorldAreaRes* area = world_->GetAreaRes(0);
  std::map<std::string, std::vector<std::string>> seen;
  int waited = 0;
  // Each frame's log, kept by what the frame did.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      const tl_int32 b = block->GetState(), a = area->GetState();
      // Answers "not empty" for the first two frames that begin in state 8. A block that ignored
      // the answer would leave state 8 after one frame and `waited` would stop at 1, so the later
      // check for 2 proves that it waited.
      if (b == 8 && waited < 2) {
        answers[kHookBlockChrQueueEmpty] = false;
        ++waited;
      } else {
        answers[kHookBlockChrQueueEmpty] = true;
      }
      const tl_int32 c = world_->GetCommonEventState();
      std::vector<std::string> frame = Step();
      // The key is the common event, area and block states before the frame, then the same three
      // after it. For example, "266>267" is a frame with common events at 2 and the area at 6 in
      // which the block went from 6 to 7. This works while each state is a single digit.
      const std::string key = std::to_string(c) + std::to_string(a) + std::to_string(b) + ">" +
                              std::to_string(world_->GetCommonEventState()) + std::to_string(area->GetState()) +
                              std::to_string(block->GetState());
      // Frames that logged nothing are left out, and a later frame with the same key replaces the
      // earlier one.
      if (!frame.empty()) seen[key] = frame;
    }
  };
  run(20);
  ASSERT_EQ(block->GetState(), 7);
  world_->ClearBlockKeepRequest(0);
  run(20);
  ASSERT_EQ(area->GetState(), 0);
  EXPECT_EQ(waited, 2);  // part 2 waited two frames for the queued characters

  // Loading and releasing do not mirror each other exactly. The block gives its files back in the
  // order it asked for them, while the area returns its groups in reverse: the character file
  // first, then the single pack, the m11 packs and last the m10 packs, each group still in
  // ascending order.
  const struct {
    const char* key;
    std::vector<std::string> calls;
  } kOrders[] = {
      {"000>100", {"EventResBind", "CommonEventsLoad"}},
      {"100>200", {"CommonEventScriptStart"}},
      {"210>220",
       {"AreaSoundBanksLoad", "AreaEffectsLoad", "file maptpf:/m10/m10_0000.tpfbhd", "file maptpf:/m10/m10_0001.tpfbhd",
        "file maptpf:/m10/m10_0002.tpfbhd", "file maptpf:/m10/m10_0003.tpfbhd", "file maptpf:/m10/GI_Env_m10.tpfbhd",
        "file maptpf:/m11/m11_0000.tpfbhd", "file maptpf:/m11/m11_0001.tpfbhd", "file maptpf:/m11/m11_0002.tpfbhd",
        "file maptpf:/m11/m11_0003.tpfbhd", "file maptpf:/m11/GI_Env_m11.tpfbhd", "file maptpf:/m11/m11_9999.tpf",
        "AreaEventsLoad", "file chresd:/m11.chresdbnd"}},
      {"250>260", {"AreaNaviActivate", "AreaObjActActivate", "AreaTalkActivate", "AreaEventScriptsStart", "AreaAiActivate"}},
      {"266>267",
       {"BlockNaviRecordActivate", "BlockPointsActivate", "BlockHitsActivate", "BlockMapPartsActivate",
        "BlockObjectsActivate", "BlockAiActivate", "BlockChrActivate", "BlockSfxActivate", "BlockSoundActivate",
        "BlockPointLightActivate", "BlockObjActActivate", "BlockTalkActivate", "BlockEventScriptsStart",
        "BlockOnlineActivate"}},
      {"267>268",
       {"BlockOnlineRemoveEntries", "BlockOnlineForget", "BlockEventScriptsStop", "BlockTalkRelease",
        "BlockObjActRelease", "BlockPointLightRelease", "BlockSoundRelease", "BlockSfxRelease", "BlockChrStartRelease"}},
      {"268>269",
       {"BlockAiRelease", "BlockObjectsRelease", "BlockMapPartsRelease", "BlockHitsRelease", "BlockNaviRelease",
        "BlockPointsRelease"}},
      {"265>260",
       {"release map:/MapStudio/m11_00_00_00.msb", "release map:/m11_00_00_00/m11_00_00_00.mcg",
        "release map:/m11_00_00_00/m11_00_00_00.mcp", "release map:/m11_00_00_00/m11_00_00_00.nvmbnd",
        "release breakobj:/m11_00_00_00.breakobj", "release talkscript:/m11_00_00_00.talkesdbnd",
        "release luascript:/m11_00_00_00.luabnd", "release maphkx:/m11_00_00_00/h11_00_00_00.hkxbhd",
        "release maphkx:/m11_00_00_00/l11_00_00_00.hkxbhd", "BlockChrPrepareRelease", "BlockNvmPrepareRelease",
        "BlockEventsRelease"}},
      // The area stayed targeted while its block was resident; now it deactivates.
      {"260>270",
       {"AreaAiRelease", "AreaEventScriptsStop", "AreaTalkRelease", "AreaObjActDebugRelease", "AreaNaviRelease"}},
      {"240>200",
       {"release chresd:/m11.chresdbnd", "AreaEventsRelease", "AreaSoundBanksRelease", "AreaEffectsRelease",
        "release maptpf:/m11/m11_9999.tpf", "release maptpf:/m11/m11_0000.tpfbhd", "release maptpf:/m11/m11_0001.tpfbhd",
        "release maptpf:/m11/m11_0002.tpfbhd", "release maptpf:/m11/m11_0003.tpfbhd",
        "release maptpf:/m11/GI_Env_m11.tpfbhd", "release maptpf:/m10/m10_0000.tpfbhd",
        "release maptpf:/m10/m10_0001.tpfbhd", "release maptpf:/m10/m10_0002.tpfbhd",
        "release maptpf:/m10/m10_0003.tpfbhd", "release maptpf:/m10/GI_Env_m10.tpfbhd"}},
  };
  // Looking up a key that was never recorded creates an empty list, so a transition that did not
  // happen shows up as a mismatch on that key.
  for (const auto& o : kOrders) EXPECT_EQ(seen[o.key], o.calls) << o.key;
  EXPECT_TRUE(source.held.empty());
}

TEST_F(WorldResidencyTest, AreaTenSharesItsPacksAndAreasWaitForTheCommonEventsAndTheDelay) {
  // The second argument leaves out the event script runner, so the common events cannot start
  // until the test creates it.
  MakeWorld({0x0A000000u}, false);
  world_->SetBlockKeepRequest(0);
  WorldAreaRes* area = world_->GetAreaRes(0);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(area->GetState(), 0);  // no common events
  world_->CreateEventScriptRunner();
  ASSERT_TRUE(StepUntil([&] { return world_->GetCommonEventState() == WorldRes::kCommonRunning; }, 5));
  // The delay was set in full (0.1 s) by the last frame without running common events;
  // nothing starts until it has run out, three frames after.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(area->GetState(), 0) << i;
    EXPECT_GT(world_->GetActivationDelayRemaining(), 0.0f);
    Step();
  }
  EXPECT_EQ(area->GetState(), 1);
  ASSERT_TRUE(StepUntil([&] { return area->GetState() == 6; }, 8));

  // For area 10 the common packs and the area's own packs are the same m10 files. Both rows point
  // at one capsule with a reference count of 2, so each row has to give up its own reference.
  for (tl_int32 k = 0; k < WorldAreaRes::kTexturePacks; ++k) {
    ASSERT_NE(area->GetCommonPack(k), nullptr);
    EXPECT_EQ(area->GetCommonPack(k), area->GetAreaPack(k));
    EXPECT_EQ(area->GetCommonPack(k)->GetRefCount(), 2);
  }
  const FileRequest* single = source.Find("maptpf:/m10/m10_9999.tpf");
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->queue, 3);
  EXPECT_TRUE(single->capsule->IsDcx());
  EXPECT_NE(nullptr, dynamic_cast<TpfFileCap*>(single->capsule));
}

TEST_F(WorldResidencyTest, EventsSuppressedStartNoCommonScript) {
  GameMan::Create();
  // The switch must be set before the first steps, because the script would start in the step from
  // 1 to 2.
  GameMan::GetInstance()->debugSwitch[1] = 1;
  MakeWorld({0x0A000000u});
  Step();
  Step();
  // Suppression skips the script start but not the state change. Areas wait for the running state,
  // so stopping short of it would keep them from loading.
  EXPECT_EQ(world_->GetCommonEventState(), WorldRes::kCommonRunning);
  EXPECT_TRUE(WorldRes::AreEventsSuppressed());
  bool started = false;
  for (const std::string& e : log) started = started || e == "CommonEventScriptStart";
  EXPECT_FALSE(started);
  // With no GameMan instance there is no switch to read, and the query must answer false.
  // Destroying it also keeps the switch from outliving this test.
  GameMan::Destroy();
  EXPECT_FALSE(WorldRes::AreEventsSuppressed());
}

TEST_F(WorldResidencyTest, AWarpTargetStaysForcedUntilActive) {
  MakeWorld({0x0A000000u, 0x0A010000u});
  world_->SetTargetMapId(0x0A010000u);
  WorldBlockRes* block = world_->GetBlockRes(1);
  for (int i = 0; i < 60 && block->GetState() != 7; ++i) {
    Step();
    EXPECT_TRUE(block->IsForced());
    EXPECT_FALSE(world_->GetBlockRes(0)->IsForced());
    // The step above may have just made the block active. That last frame is checked after the
    // loop instead.
    if (block->GetState() != 7) {
      EXPECT_EQ(world_->GetTargetMapId(), 0x0A010000u);
    }
  }
  ASSERT_EQ(block->GetState(), 7);
  EXPECT_EQ(world_->GetTargetMapId(), 0x0A010000u);
  Step();
  // The target is dropped one frame after the block becomes active, and the force one frame after
  // that: with the block reaching 7 in frame n, the target is gone in n+1 and the force in n+2.
  EXPECT_EQ(world_->GetTargetMapId(), kNoMapId);
  EXPECT_TRUE(block->IsForced());  // forced in the frame it was found active
  Step();
  EXPECT_FALSE(block->IsForced());
}

TEST_F(WorldResidencyTest, ThePreviousBlockStaysOnlyWhileItsGroupsAreSeen) {
  MakeWorld({0x0A000000u, 0x0A010000u});
  world_->SetCurrentMapId(0x0A000000u);
  world_->SetPreviousMapId(0x0A010000u);
  // Any set bit counts as a group being seen; this sets a single one in the third word. With the
  // mask at zero the previous block loses its force on the next step.
  world_->GetBlockRes(1)->Mask(WorldBlockRes::kBRNaviGroup).words[2] = 4;
  Step();
  EXPECT_TRUE(world_->GetBlockRes(0)->IsForced());
  EXPECT_TRUE(world_->GetBlockRes(1)->IsForced());
  world_->GetBlockRes(1)->Mask(WorldBlockRes::kBRNaviGroup).words[2] = 0;
  Step();
  EXPECT_FALSE(world_->GetBlockRes(1)->IsForced());
  EXPECT_EQ(world_->GetCurrentMapId(), kNoMapId);
  // A one-shot force request lasts one frame.
  world_->RequestBlockForce(1);
  Step();
  EXPECT_TRUE(world_->GetBlockRes(1)->IsForced());
  Step();
  EXPECT_FALSE(world_->GetBlockRes(1)->IsForced());
}

TEST_F(WorldResidencyTest, FlushLeavesEverythingIdleAndUnlockedAKeptBlockToo) {
  MakeWorld({0x0A000000u, 0x0A010000u, 0x0C000000u});
  // Each block is wanted for a different reason: block 0 by a keep request, block 1 by its display
  // mask and block 2 by debug activation. The flush has to overcome all three.
  world_->SetBlockKeepRequest(0);
  world_->GetBlockRes(2)->SetDebugActivation(true);
  DrawGroupMask masks[kWorldMaxBlocks] = {};
  masks[1].words[0] = 1;
  world_->CopyDisplayMasks(masks);
  ASSERT_TRUE(StepUntil([&] {
    return world_->GetBlockRes(0)->GetState() == 7 && world_->GetBlockRes(1)->GetState() == 7 &&
           world_->GetBlockRes(2)->GetState() == 7;
  }));
  // Flush runs its own rounds and needs no Step, so everything must be idle by the time it
  // returns. It also drops the keep request, or block 0 would load again on the next frame.
  world_->Flush();
  for (tl_int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(world_->GetBlockRes(i)->GetState(), 0) << i;
    EXPECT_FALSE(world_->GetBlockInfo(i)->IsLocked()) << i;
    EXPECT_EQ(world_->GetBlockInfo(i)->GetLayout(), nullptr) << i;
  }
  for (tl_int32 i = 0; i < 2; ++i) {
    EXPECT_EQ(world_->GetAreaRes(i)->GetState(), 0);
    EXPECT_FALSE(world_->GetAreaInfo(i)->IsLocked());
  }
  EXPECT_FALSE(world_->GetBlockRes(0)->HasKeepRequest());
  EXPECT_TRUE(source.held.empty());
}

TEST_F(WorldResidencyTest, AFlushThatCannotFinishGivesUp) {
  MakeWorld({0x0A000000u});
  world_->SetBlockKeepRequest(0);
  ASSERT_TRUE(StepUntil([&] { return world_->GetBlockRes(0)->GetState() == 7; }));
  answers[kHookBlockChrQueueEmpty] = false;  // the characters never go
  world_->Flush();
  EXPECT_EQ(world_->GetBlockRes(0)->GetState(), 8);
  // The first two rounds use up the countdown and the third moves the block to state 8, so the
  // character queue is asked from the fourth round on, once a round: kFlushRounds - 3 times.
  EXPECT_EQ(queries[kHookBlockChrQueueEmpty], WorldRes::kFlushRounds - 3);
  answers[kHookBlockChrQueueEmpty] = true;
  // Giving up leaves the block in state 8 rather than forcing it out, so a second flush picks up
  // from there and finishes once the queue is empty.
  world_->Flush();
  EXPECT_EQ(world_->GetBlockRes(0)->GetState(), 0);
}

TEST_F(WorldResidencyTest, AFailedFileHoldsTheBlockUntilItIsUnwanted) {
  // A request for a path in `stalled` does not complete, so this one file keeps the block in state
  // 3 however many frames pass.
  stalled.insert("map:/m10_00_00_00/m10_00_00_00.mcp");
  MakeWorld({0x0A000000u});
  world_->SetBlockKeepRequest(0);
  WorldBlockRes* block = world_->GetBlockRes(0);
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 3; }));
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(block->GetState(), 3);
  world_->ClearBlockKeepRequest(0);
  Step();
  // There is no countdown here as there is for an active block: one step takes it from 3 to 5,
  // past the deactivation states, because nothing was activated yet. The next step frees its
  // files, including the stalled one.
  EXPECT_EQ(block->GetState(), 5);
  Step();
  EXPECT_EQ(block->GetState(), 0);
  EXPECT_EQ(block->GetMcpCap(), nullptr);
}

TEST_F(WorldResidencyTest, RemountingCollisionKeepsTheBlockActive) {
  MakeWorld({0x0A000000u});
  world_->SetBlockKeepRequest(0);
  WorldBlockRes* block = world_->GetBlockRes(0);
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 7; }));
  FileCap* before = block->GetHighCollision();
  // Added after the block is active, so the first load went through and just the repeated request
  // is held back.
  stalled.insert("maphkx:/m10_00_00_00/h10_00_00_00.hkxbhd");
  world_->RemountAllCollision();
  EXPECT_TRUE(world_->IsCollisionRemountPending());
  EXPECT_TRUE(block->IsCollisionRemounting());
  Step();
  Step();
  EXPECT_TRUE(block->IsCollisionRemounting());
  EXPECT_EQ(block->GetState(), 7);
  stalled.clear();  // the held-back request arrives now
  CompleteLoads();
  // The flags clear one frame apart: this step ends the block's remount, and the next one lets the
  // world see that no block is left remounting.
  Step();
  EXPECT_FALSE(block->IsCollisionRemounting());
  Step();
  EXPECT_FALSE(world_->IsCollisionRemountPending());
  EXPECT_NE(block->GetHighCollision(), nullptr);
  (void)before;
}

}  // namespace worldtest

namespace worldtest {

TEST_F(WorldResidencyTest, TexturesReleasedWhileActiveAreRequestedAgain) {
  MakeWorld({0x0B000000u});
  world_->SetBlockKeepRequest(0);
  WorldAreaRes* area = world_->GetAreaRes(0);
  WorldBlockRes* block = world_->GetBlockRes(0);
  ASSERT_TRUE(StepUntil([&] { return block->GetState() == 7; }));
  world_->ReleaseAllTextures();
  EXPECT_TRUE(world_->IsTextureRemountPending());
  EXPECT_EQ(area->GetCommonPack(0), nullptr);
  // Index 4 is the last of the five packs in a row, the GI_Env file that the next step is expected
  // to request again.
  EXPECT_EQ(area->GetAreaPack(4), nullptr);
  EXPECT_NE(area->GetSinglePack(), nullptr);  // the single pack stays
  const std::vector<std::string> frame = Step();
  // Exactly one request, so the remount does not ask twice for the same pack.
  EXPECT_EQ(std::count(frame.begin(), frame.end(), "file maptpf:/m11/GI_Env_m11.tpfbhd"), 1);
  EXPECT_NE(area->GetCommonPack(0), nullptr);
  ASSERT_TRUE(StepUntil([&] { return !world_->IsTextureRemountPending(); }, 5));
  EXPECT_FALSE(area->IsTextureRemounting());
  EXPECT_EQ(area->GetState(), 6);
  EXPECT_EQ(block->GetState(), 7);
}

TEST_F(WorldResidencyTest, SceneLockMakesAndReleasesTheEffectsSceneOfEveryBlock) {
  MakeWorld({0x0A000000u, 0x0A010000u});
  // The lambda captures nothing and reaches the fixture through `user`. The handle it writes
  // depends on the block number, so the releases can be told apart: 0x80000010 + 1 is 0x80000011,
  // logged in decimal as 2147483665.
  hooks_.fn[kHookFxBlockSceneCreate] = [](void* user, const WorldHookCall& call) {
    static_cast<WorldFixture*>(user)->log.push_back("create " + std::to_string(call.block->GetInfo()->GetBlockNo()));
    *call.handle = 0x80000010u + call.block->GetInfo()->GetBlockNo();
    return true;
  };
  hooks_.fn[kHookFxBlockSceneRelease] = [](void* user, const WorldHookCall& call) {
    static_cast<WorldFixture*>(user)->log.push_back("release " + std::to_string(*call.handle));
    return true;
  };
  world_->SetHooks(hooks_);
  log.clear();
  world_->LockScene();
  EXPECT_TRUE(world_->IsSceneLocked());
  EXPECT_EQ(world_->GetBlockInfo(1)->GetFxSceneEntity(), 0x80000011u);
  EXPECT_EQ(world_->GetBlockInfo(0)->GetSceneEntity(), 0u);  // no entity factory here
  // The release hook still sees the handle, and the info's field reads 0 afterwards. The collector
  // flush comes once, after the last scene is released.
  world_->UnlockScene();
  EXPECT_FALSE(world_->IsSceneLocked());
  EXPECT_EQ(world_->GetBlockInfo(1)->GetFxSceneEntity(), 0u);
  const std::vector<std::string> expected = {"create 0", "create 1", "release 2147483664", "release 2147483665",
                                             "FxCollectorFlush"};
  EXPECT_EQ(log, expected);
}

}  // namespace worldtest

namespace worldtest {

TEST_F(WorldResidencyTest, ClearingAnActiveBlockDeactivatesItAtOnceThenReleasesInItsOrder) {
  MakeWorld({0x0B000000u, 0x0B010000u});
  world_->SetBlockKeepRequest(0);
  ASSERT_TRUE(StepUntil([&] { return world_->GetBlockRes(0)->GetState() == 7; }));
  // Drops the entries from loading, so the log starts with the first call that Clear makes.
  log.clear();
  world_->Clear();
  // No Step runs here, so both deactivation parts and the release follow in one go. Unlike the
  // release over frames, the files go back in reverse, from the collision binders down to the
  // layout.
  const std::vector<std::string> block0 = {
      "BlockOnlineRemoveEntries", "BlockOnlineForget", "BlockEventScriptsStop", "BlockTalkRelease",
      "BlockObjActRelease", "BlockPointLightRelease", "BlockSoundRelease", "BlockSfxRelease",
      "BlockChrReleaseNow",  // not queued: released at once
      "BlockAiRelease", "BlockObjectsRelease", "BlockMapPartsRelease", "BlockHitsRelease", "BlockNaviRelease",
      "BlockPointsRelease", "BlockEventsRelease", "release maphkx:/m11_00_00_00/h11_00_00_00.hkxbhd",
      "release maphkx:/m11_00_00_00/l11_00_00_00.hkxbhd", "BlockChrPrepareRelease", "BlockNvmPrepareRelease",
      "release luascript:/m11_00_00_00.luabnd", "release talkscript:/m11_00_00_00.talkesdbnd",
      "release breakobj:/m11_00_00_00.breakobj", "release map:/m11_00_00_00/m11_00_00_00.nvmbnd",
      "release map:/m11_00_00_00/m11_00_00_00.mcp", "release map:/m11_00_00_00/m11_00_00_00.mcg",
      "release map:/MapStudio/m11_00_00_00.msb", "BlockEffectsRelease",
  };
  // Must be fatal: the iterator range on the next line would run past the end of a shorter log.
  ASSERT_GE(log.size(), block0.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + block0.size()), block0);
  // The idle block gives back nothing but its event and effect slots; the area is
  // deactivated and released.
  const std::vector<std::string> rest(log.begin() + block0.size(), log.end());
  EXPECT_EQ(rest[0], "BlockEventsRelease");
  EXPECT_EQ(rest[1], "BlockEffectsRelease");
  EXPECT_EQ(rest[2], "AreaAiRelease");
  EXPECT_TRUE(source.held.empty());
  EXPECT_EQ(world_->GetBlockCount(), 0);
}

TEST_F(WorldResidencyTest, RemountingTheCollisionOfAnIdleBlockRequestsNothing) {
  MakeWorld({0x0A000000u});
  world_->RemountAllCollision();
  EXPECT_EQ(world_->GetBlockRes(0)->GetHighCollision(), nullptr);
  EXPECT_TRUE(source.requests.empty());
  // A block without collision has nothing to wait for, yet the world's pending flag still needs a
  // second step to clear, as it does for an active block.
  Step();
  EXPECT_FALSE(world_->GetBlockRes(0)->IsCollisionRemounting());
  Step();
  EXPECT_FALSE(world_->IsCollisionRemountPending());
}

}  // namespace worldtest
