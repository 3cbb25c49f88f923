// The event files in the whole program: the sample world's visit loads the common event
// file and the blocks' files from the sample archives; the common file's event 0 waits on
// its flag, and the first sample block's event, started when the block activates, ends and
// sets its flag (11000100) within ten frames of the activation (counted from the first
// frame of play, when the event manager's update begins). The block's region is filed in
// the event observer when the block's events start; its second event waits until the
// player is placed in that region and then sets its flag (11000110) in the next frames.
// The sample event script's region condition sees the player enter the same region and its
// handler sets flag 1110 in the same frames. The block's objects are found by their ids.
// The handler also starts the sample simple talk at the player: the next press of the
// action button shows its first TalkParam line through the subtitle word 502 within a
// frame, the second line follows after 5 s and the word returns to -1 5 s later (no voice
// headless). Breaking the block's breakable object with a hit after the talk sets flag 1112
// through the script's "OnObjectDestroy" handler in the next frame, which asks for its
// briefing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/Event/EmevdData.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventConditionTests.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"
#include "Source/Event/ZarnEventResManImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/GameData/CharaInitSetup.h"
#include "tools/sampledata/SampleData.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

void ResetEventFilesProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

InGameStep* EventFilesInGameStep() {
  TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
  SysStep* sys = root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  TaskItem* item = sys ? sys->GetTitleItem() : nullptr;
  TitleStep_forWin32* title = item ? static_cast<TitleStep_forWin32*>(item->GetTask()) : nullptr;
  const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
  return state && std::string("STEP_NO_Title") == state ? title->GetInGameStep() : nullptr;
}

TEST(EventFilesTest, TheSampleWorldStartsItsCommonAndBlockEventFiles) {
  constexpr tl_int32 kBlock = 0x0A000000;  // m10_00_00_00
  constexpr tl_int32 kBlockFlag = 11000100;
  ResetEventFilesProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  ASSERT_NE(nullptr, ZarnEventResManImp::GetInstance()) << "the resource start-up made no event-file manager";
  InGameStep* game = nullptr;
  int activatedAt = -1, flagAt = -1, commonWaitingAt = -1, firstUpdateAt = -1;
  constexpr tl_int32 kRegionFlag = 11000110;
  constexpr tl_int32 kRegion = 1000500;
  constexpr tl_int32 kScriptRegionFlag = 1110;
  int placedAt = -1, regionFlagAt = -1, scriptFlagAt = -1;
  bool regionFlagBeforePlacing = false, regionFiled = false, doorFound = false;
  int pressAt = -1, firstLineAt = -1, secondLineAt = -1, talkEndAt = -1;
  constexpr tl_int32 kBreakable = 1000100, kDestroyFlag = 1112;
  int hitAt = -1, destroyFlagAt = -1, briefingAt = -1;
  bool broken = false, destroyFlagBeforeHit = false;
  const double deadline = ProgramTestDeadline();
  for (int frame = 1; (frame <= 2400 || ProgramTestSeconds() < deadline) && (regionFlagAt < 0 || scriptFlagAt < 0 || frame <= regionFlagAt + 5 ||
                                        (talkEndAt < 0 && (pressAt < 0 || frame <= pressAt + 400)) ||
                                        (talkEndAt >= 0 && briefingAt < 0 && frame <= talkEndAt + 60));
       ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    if (!game && (game = EventFilesInGameStep()) != nullptr) {
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);
    }
    EmkEventInsList* list = EmkEventInsList::GetInstance();
    if (!list) continue;
    if (activatedAt < 0 && list->GetStartedFiles().count(kBlock)) activatedAt = frame;
    if (firstUpdateAt < 0 && list->debug.updates > 0) firstUpdateAt = frame;
    if (flagAt < 0 && ZarnEventFlagManImp::GetEventFlagOfStore(kBlockFlag)) flagAt = frame;
    if (commonWaitingAt < 0 && list->FindForMap(0, -1) && list->GetStartedFiles().count(-1)) commonWaitingAt = frame;
    const bool regionFlag = ZarnEventFlagManImp::GetEventFlagOfStore(kRegionFlag);
    const bool scriptFlag = ZarnEventFlagManImp::GetEventFlagOfStore(kScriptRegionFlag);
    if (placedAt < 0) {
      regionFlagBeforePlacing = regionFlagBeforePlacing || regionFlag || scriptFlag;
      // Twenty frames after the block's own flag (the player stands at its start by then), it
      // is placed in the region's middle.
      WorldChrManImp* chrs = WorldChrManImp::GetInstance();
      if (flagAt >= 0 && frame >= flagAt + 20 && chrs && chrs->localPlayer) {
        regionFiled = FindEventRegion(kRegion) != nullptr;
        // The block's door (entity 1000101) is found by its id; 1000102 names nothing.
        const ObjIns* door = FindObjInsByEntityId(1000101);
        doorFound = door && door->GetEntityId() == 1000101 && !FindObjInsByEntityId(1000102);
        const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
        ASSERT_NE(nullptr, hooks);
        hooks->place(chrs->localPlayer, Vec4{-1.5f, 0.0f, 2.0f, 1.0f}, Vec4{0.0f, 3.14159265f, 0.0f, 0.0f});
        placedAt = frame;
      }
    } else {
      if (regionFlagAt < 0 && regionFlag) regionFlagAt = frame;
      if (scriptFlagAt < 0 && scriptFlag) scriptFlagAt = frame;
      // The breakable object: hit hard five frames after the talk ended (its handler opens a
      // briefing, which would hold the talk back).
      const bool destroyFlag = ZarnEventFlagManImp::GetEventFlagOfStore(kDestroyFlag);
      if (hitAt < 0) {
        destroyFlagBeforeHit = destroyFlagBeforeHit || destroyFlag;
        ObjIns* breakable = talkEndAt >= 0 && frame >= talkEndAt + 5 ? FindObjInsByEntityId(kBreakable) : nullptr;
        if (breakable) {
          ObjHitRecord hit;
          hit.damage = 100000.0f;
          const Mtx34& at = breakable->GetPosRot();
          hit.position = {at.m[0][3], at.m[1][3], at.m[2][3], 1.0f};
          breakable->OnHit(hit, false);
          broken = breakable->IsBroken();
          hitAt = frame;
        }
      } else if (destroyFlagAt < 0 && destroyFlag) {
        destroyFlagAt = frame;
      } else if (destroyFlagAt >= 0 && briefingAt < 0 && EventConditionLinks::Get().GetMenuStateValue(56) != 0) {
        briefingAt = frame;
      }
      // The talk: a press ten frames after the handler ran, then its subtitle word.
      const tl_int32 subtitle = EventConditionLinks::Get().GetMenuStateValue(502);
      if (pressAt < 0 && scriptFlagAt >= 0 && frame >= scriptFlagAt + 10 && ZarnEventActManImp::GetInstance()) {
        ZarnEventActManImp::GetInstance()->SetExtraPress(true);
        pressAt = frame;
      } else if (pressAt >= 0) {
        if (ZarnEventActManImp::GetInstance()) ZarnEventActManImp::GetInstance()->SetExtraPress(false);
        if (firstLineAt < 0 && subtitle == gwtools::kSampleTalkMessageId) firstLineAt = frame;
        if (secondLineAt < 0 && subtitle == gwtools::kSampleTalkMessageId + 1) secondLineAt = frame;
        if (talkEndAt < 0 && secondLineAt >= 0 && subtitle == -1) talkEndAt = frame;
      }
    }
  }
  EmkEventInsList* list = EmkEventInsList::GetInstance();
  ASSERT_NE(nullptr, list) << "the field area made no event instance list";
  ASSERT_GE(activatedAt, 0) << "the sample block's event file never started";
  ASSERT_GE(flagAt, 0) << "the sample block's event never set its flag";
  ASSERT_GE(firstUpdateAt, 0);
  // The events run from the visit's first frame of play; the block activates while the
  // visit still loads. Its event has set its flag within ten frames of both.
  EXPECT_LE(flagAt - std::max(activatedAt, firstUpdateAt), 10);
  EXPECT_GT(flagAt, firstUpdateAt);
  // The common file started before the block and its event 0 still waits on flag 1900.
  ASSERT_GE(commonWaitingAt, 0);
  EXPECT_LE(commonWaitingAt, activatedAt);
  ZarnEventIns* waiting = list->FindForMap(0, -1);
  ASSERT_NE(nullptr, waiting);
  EXPECT_EQ(1, waiting->GetConditions().progressIndex);
  EXPECT_EQ(nullptr, list->FindForMap(51, -1));
  EXPECT_EQ(nullptr, list->FindForMap(ZarnEventIns::kPostConstructorEventId, kBlock));
  EXPECT_GE(list->debug.updates, flagAt - firstUpdateAt + 1);
  // The region event waited until the player stood in the region.
  ASSERT_GE(placedAt, 0) << "no local player to place";
  EXPECT_TRUE(regionFiled) << "the block's region is not in the event observer";
  EXPECT_TRUE(doorFound) << "the door object is not found by its entity id";
  EXPECT_FALSE(regionFlagBeforePlacing);
  ASSERT_GE(regionFlagAt, 0) << "the region event never set its flag";
  EXPECT_LE(regionFlagAt - placedAt, 5);
  ASSERT_GE(scriptFlagAt, 0) << "the script's region handler never set its flag";
  EXPECT_LE(scriptFlagAt - placedAt, 2);
  // The destroyed object's handler.
  ASSERT_GE(hitAt, 0) << "the breakable object is not found by its entity id";
  EXPECT_TRUE(broken) << "the hit did not break the object";
  EXPECT_FALSE(destroyFlagBeforeHit);
  ASSERT_GE(destroyFlagAt, 0) << "the script's destroy handler never set its flag";
  EXPECT_LE(destroyFlagAt - hitAt, 1);
  // The handler asks for its briefing (menu state 56 leaves 0) within a few frames.
  ASSERT_GE(briefingAt, 0) << "the destroy handler asked for no briefing";
  EXPECT_LE(briefingAt - destroyFlagAt, 5);
  // The simple talk's lines, 5 s (150 frames) each.
  ASSERT_GE(pressAt, 0);
  ASSERT_GE(firstLineAt, 0) << "the press showed no talk line";
  EXPECT_LE(firstLineAt - pressAt, 3);
  ASSERT_GE(secondLineAt, 0) << "the talk's second line never showed";
  EXPECT_NEAR(150, secondLineAt - firstLineAt, 2);
  ASSERT_GE(talkEndAt, 0) << "the subtitle word never returned to -1";
  EXPECT_NEAR(150, talkEndAt - secondLineAt, 2);
  ResetEventFilesProgram();
  EXPECT_EQ(nullptr, EmkEventInsList::GetInstance());
  EXPECT_EQ(nullptr, ZarnEventResManImp::GetInstance());
}

}  // namespace
}  // namespace NS_ZARN
