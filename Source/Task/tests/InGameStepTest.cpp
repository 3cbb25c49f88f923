/*
 * Drives the resident stay step, the title and common menu steps and the in-game step that owns
 * the menus and map visits, all over the fake flow links. Tests set inputs such as filesLoad,
 * loading or loadQueueBusy on links_, run frames, and compare the step's state with what the fake
 * recorded. With filesLoad set, a requested file stays in loading until the test clears that list,
 * which is how a test holds a step in the middle of a load. Steps end through the task manager, so
 * a release or finish request shows its full effect only after further frames.
 */
#include <gtest/gtest.h>

#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/InGameStayStep.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/TitleMenuStep.h"
#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

// ---- the stay step

class StayStepTest : public FlowFixture {
 protected:
  // item_ is replaced on each call, so in a test that starts several steps it refers to the newest
  // one. The item also goes into held_, because the tests still query it and its task after the
  // step has finished.
  InGameStayStep* StartStay() {
    item_ = StartTask(new (TLGetDefaultHeap()) InGameStayStep(), 2, 0);
    held_.push_back(item_);
    return static_cast<InGameStayStep*>(item_->GetTask());
  }
  TaskItem* item_ = nullptr;
};

// The loads are strictly one after another: each frame after a cleared loading list may request
// just the next file. The enemy script has a second condition besides its file, the enemyLoaded
// flag.
TEST_F(StayStepTest, ReadyAfterItsThreeLoadsInOrder) {
  links_.filesLoad = true;
  links_.enemyLoaded = false;
  links_.enemyRefs = 2;
  InGameStayStep* stay = StartStay();
  Frame();
  EXPECT_EQ((std::vector<std::string>{"other:/InGameStay.loadlist"}), links_.requested);
  links_.loading.clear();
  Frame();
  // The count goes from 2 to 3 in the same frame that requests the enemy script, so the step holds
  // its reference before that load is done.
  EXPECT_EQ(3, links_.enemyRefs);  // one reference more
  EXPECT_EQ(2u, links_.requested.size());
  EXPECT_EQ("chresdpatch:/enemyCommon.esd", links_.requested[1]);
  links_.loading.clear();
  // Two frames pass with the file already loaded; state 3 must hold because enemyLoaded is still
  // false.
  Frame();
  Frame();
  EXPECT_EQ(3, stay->GetState());  // the common enemy data is not loaded yet
  links_.enemyLoaded = true;
  Frame();
  ASSERT_EQ(3u, links_.requested.size());
  EXPECT_EQ("facegen:/FaceGen.fgbnd", links_.requested[2]);
  EXPECT_FALSE(stay->IsReady());
  links_.loading.clear();
  Frame();
  EXPECT_TRUE(stay->IsReady());
  EXPECT_EQ(6, stay->GetState());
  EXPECT_EQ(1, links_.faceDataTaken);
  // Only the face file is released on becoming ready; the two earlier capsules stay with the
  // resident step.
  EXPECT_EQ((std::vector<std::string>{"facegen:/FaceGen.fgbnd"}), links_.released);  // handed over, let go
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(6, stay->GetState());  // stays resident
  EXPECT_EQ(3u, links_.requested.size());
}

// ReleaseResident must be safe to repeat: the step gives back its one reference the first time and
// nothing the second time. With a count of 2, the step makes it 3 and two releases end at 2, not
// 1.
TEST_F(StayStepTest, ReleasedTwiceDropsTheEnemyReferenceOnceAndNeverBelowZero) {
  // The third row starts at -4 and still reaches 1 when the step takes its reference, so a
  // negative count is treated as 0. Its count is then set to 0 before the release, which must
  // leave it at 0 instead of -1.
  struct Case {
    tl_int32 before, heldCount, externalAfter, after;
  };
  // The count before the step; what it holds; what another owner leaves; the end.
  for (const Case& c : {Case{2, 3, 3, 2}, Case{0, 1, 1, 0}, Case{-4, 1, 0, 0}}) {
    SCOPED_TRACE(c.before);
    links_.enemyRefs = c.before;
    InGameStayStep* stay = StartStay();
    ASSERT_TRUE(RunUntil([&] { return stay->IsReady(); }, 10));
    EXPECT_EQ(c.heldCount, links_.enemyRefs);
    // Overwrites the shared count to stand for another owner's changes while the step was
    // resident.
    links_.enemyRefs = c.externalAfter;
    InGameStayStep::ReleaseResident(stay);
    InGameStayStep::ReleaseResident(stay);
    EXPECT_EQ(c.after, links_.enemyRefs);
    EXPECT_FALSE(stay->IsReady());
    // Readiness drops at once on release, but the task itself finishes only in the next frame.
    Frame();
    EXPECT_TRUE(item_->IsFinished());
  }
  EXPECT_TRUE(links_.live.empty());
}

// The step is caught in state 1 with its first file still loading. The release must drop the
// capsule immediately, before another frame runs, and must not wait for the load to complete.
TEST_F(StayStepTest, ReleasedMidLoadItStillFinishesAndLetsItsCapsulesGo) {
  links_.filesLoad = true;
  InGameStayStep* stay = StartStay();
  Frame();
  Frame();
  EXPECT_EQ(1, stay->GetState());
  InGameStayStep::ReleaseResident(stay);
  EXPECT_TRUE(links_.live.empty());
  Frame();
  EXPECT_TRUE(item_->IsFinished());
  EXPECT_FALSE(stay->IsReady());
}

// ---- the menu steps

class MenuStepTest : public FlowFixture {};

// Three separate orders are pinned: creation and script start agree, while the update puts "BG"
// and "Movie" ahead of "Title". Sorting one list to match another would break the expected order.
TEST_F(MenuStepTest, TheTitleMenusAreMadeStartedAndUpdatedInTheirOrders) {
  links_.menu[171] = 0;
  Game();
  TitleMenuStep* step = Start(new (TLGetDefaultHeap()) TitleMenuStep(), 3, 8);
  Frame();
  EXPECT_TRUE(step->IsReady());
  EXPECT_EQ((std::vector<std::string>{"menu:/menu.drb"}), links_.requested);
  EXPECT_EQ((std::vector<std::string>{"title"}), links_.sections);
  EXPECT_EQ((std::vector<std::string>{"Title", "ProfileSelect", "ProfileCreate", "FaceEdit", "BG", "Movie", "Logo",
                                      "Progres"}),
            links_.created);
  EXPECT_EQ((std::vector<std::string>{"t00-00 on Title", "t01-00 on ProfileSelect", "t02-00 on ProfileCreate",
                                      "t03-00 on FaceEdit", "bg on BG", "r06-00 on Movie", "t08-00 on Logo",
                                      "t09-00 on Progres"}),
            links_.scripts);
  EXPECT_EQ(-1, links_.menu[78]);
  // Drops what the first frame recorded, so the comparison below covers exactly one frame.
  links_.updates.clear();
  Frame();
  EXPECT_EQ((std::vector<std::string>{"BG", "Movie", "Title", "ProfileSelect", "ProfileCreate", "FaceEdit", "Logo",
                                      "Progres"}),
            links_.updates);
  links_.updates.clear();
  links_.menu[171] = 1;  // the menus hold still
  Frame();
  EXPECT_TRUE(links_.updates.empty());
}

// Thirteen systems are made, but fourteen names are updated: "FadeMan" is updated just before
// "Fade" without being in the created list.
TEST_F(MenuStepTest, TheCommonMenusAreMadeStartedAndUpdatedInTheirOrders) {
  CommonMenuStep* step = Start(new (TLGetDefaultHeap()) CommonMenuStep(), 3, 9);
  Frame();
  EXPECT_TRUE(step->IsReady());
  EXPECT_EQ((std::vector<std::string>{"menutexture:/menu_0.tpf", "menutexture:/menu_1.tpf", "menutexture:/menu_2.tpf",
                                      "menutexture:/menu_3.tpf", "menutexture:/menu_4.tpf", "menutexture:/menu_5.tpf",
                                      "menu:/fade.drb", "menu:/menu.drb"}),
            links_.requested);
  EXPECT_EQ((std::vector<std::string>{"??", "OneLineHelp(nouse)", "Env Option", "Disp Option", "(unnamed)", "Fade",
                                      "NowLoading", "SaveIcon", "Caption", "Tos", "ContentsHelp", "PC Option",
                                      "Key Option"}),
            links_.created);
  EXPECT_EQ("f24-00 on Caption", links_.scripts.front());
  EXPECT_EQ("r13-00 on Key Option", links_.scripts.back());
  // All 17 recorded entries belong to "NowLoading"; no other system in this step registers one.
  EXPECT_EQ(17u, links_.entries.size());
  for (const auto& entry : links_.entries) EXPECT_EQ("NowLoading", entry.second);

  links_.updates.clear();
  Frame();
  const std::vector<std::string> order = {"Env Option", "Disp Option", "(unnamed)", "PC Option", "Key Option",
                                          "OneLineHelp(nouse)", "??", "Tos", "ContentsHelp", "FadeMan", "Fade",
                                          "NowLoading", "SaveIcon", "Caption"};
  EXPECT_EQ(order, links_.updates);

  // While the load queue is busy the general dialog's system runs last, with the
  // loading note requested.
  links_.updates.clear();
  links_.loadQueueBusy = true;
  Frame();
  std::vector<std::string> busy = order;
  busy.erase(busy.begin() + 6);
  busy.push_back("??");
  EXPECT_EQ(busy, links_.updates);
  ASSERT_FALSE(links_.dialogs.empty());
  EXPECT_EQ(70001, links_.dialogs.back().textId);
  EXPECT_EQ(6, links_.dialogs.back().type);
}

// The loading notice stands while the load queue is busy and goes in the first frame
// it is idle; a dialog asked for after it is left alone.
TEST_F(MenuStepTest, TheLoadingNoticeGoesOnceTheLoadQueueIsIdle) {
  Start(new (TLGetDefaultHeap()) CommonMenuStep(), 3, 9);
  Frame();
  struct Case {
    const char* what;
    tl_int32 laterMessage;  // asked for after the notice (0: none)
    tl_int32 laterType;
    bool closed;
  };
  // The second case uses type 6, the same as the notice. The dialog type alone therefore cannot
  // decide whether the notice is still the one standing; the step must leave this later note open
  // too.
  const Case cases[] = {
      {"the notice alone", 0, 0, true},
      {"a progress note of the title after it", 47101, 6, false},
      {"a question after it", 45000, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    links_.closes = 0;
    links_.loadQueueBusy = true;
    // The notice must survive three busy frames without being closed in between.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(6, links_.menu[17]);
    EXPECT_EQ(70001, links_.LastText());
    EXPECT_EQ(0, links_.closes);
    if (c.laterMessage) {
      FlowDialogRequest request;
      request.textId = c.laterMessage;
      links_.RequestDialog(request, c.laterType);
    }
    links_.loadQueueBusy = false;
    Frame();
    EXPECT_EQ(c.closed ? 1 : 0, links_.closes);
    // Menu word 17 holds the type of the standing dialog and 0 when there is none. After a later
    // request it must still hold that request's type, here 6 or 2.
    EXPECT_EQ(c.closed ? 0 : c.laterType, links_.menu[17]);
    Frame();  // asked for no more: nothing more is closed
    EXPECT_EQ(c.closed ? 1 : 0, links_.closes);
    // Clears the box by hand, since two of the cases leave their dialog open and it would
    // otherwise stand in the way of the next case's notice.
    links_.SetMenuState(17, 0);
  }

  // A question standing when the queue gets busy keeps the box: the notice waits until it
  // has gone, then comes, and goes once the queue is idle.
  links_.closes = 0;
  // The reverse order of the cases above: the question is requested first and the queue becomes
  // busy afterwards, so the notice must not replace it during the three frames.
  FlowDialogRequest question;
  question.textId = 45000;
  links_.RequestDialog(question, 1);
  links_.loadQueueBusy = true;
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(1, links_.menu[17]);
  EXPECT_EQ(45000, links_.LastText());
  links_.Answer(1);
  Frame();
  EXPECT_EQ(6, links_.menu[17]);
  EXPECT_EQ(70001, links_.LastText());
  links_.loadQueueBusy = false;
  Frame();
  // The single close is the notice's own; answering the question is not counted as one.
  EXPECT_EQ(1, links_.closes);
  EXPECT_EQ(0, links_.menu[17]);
}

// "Logo" belongs to the title step and "SaveIcon" to the common step, so each one is held by a
// load of its own. After the queues empty, destruction takes three frames: one to leave state 7
// and two in state 8.
TEST_F(MenuStepTest, AStopWaitsUntilNoTexturePackLoadIsQueued) {
  TitleMenuStep* title = Start(new (TLGetDefaultHeap()) TitleMenuStep(), 3, 8);
  CommonMenuStep* common = Start(new (TLGetDefaultHeap()) CommonMenuStep(), 3, 9);
  Frame();
  links_.pendingTpf = {"Logo", "SaveIcon"};
  title->RequestFinish();
  common->RequestFinish();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(7, title->GetState());
  EXPECT_EQ(7, common->GetState());
  EXPECT_TRUE(links_.destroyed.empty());
  links_.pendingTpf.clear();
  Frame();  // state 7 sees the queues empty
  EXPECT_EQ(8, title->GetState());
  Frame();  // first call of state 8
  EXPECT_TRUE(links_.destroyed.empty());
  Frame();  // second: the systems go
  EXPECT_EQ(-1, title->GetState());
  EXPECT_EQ(-1, common->GetState());
  // 8 title systems and 13 common ones make 21, and each step drops its menu data once.
  EXPECT_EQ(21u, links_.destroyed.size());
  EXPECT_EQ(2, links_.menuDataDestroyed);
}

// The loading list is never cleared here, so state 1 would last for good. A finish request must
// end the step from there without waiting for the layout and without making a system first.
TEST_F(MenuStepTest, ALayoutThatNeverArrivesHoldsTheStepUntilItIsStopped) {
  links_.filesLoad = true;
  TitleMenuStep* step = Start(new (TLGetDefaultHeap()) TitleMenuStep(), 3, 8);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(1, step->GetState());
  step->RequestFinish();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(-1, step->GetState());
  EXPECT_TRUE(links_.created.empty());
}

// ---- the in-game step

class InGameStepTest : public FlowFixture {
 protected:
  InGameStep* StartGame() {
    InGameStep* game = InGameStep::GetOrCreateInGameStep(nullptr);
    // EXPECT is used because a fatal ASSERT needs a function that returns void. A null step is
    // therefore reported and still handed back to the caller.
    EXPECT_NE(nullptr, game);
    return game;
  }
  // The in-game step's item on line 3 (null once the line dropped it).
  // In-game steps listed or pending (a released step's address may already hold another task).
  int CountInGameSteps() {
    int count = 0;
    for (TaskItem* item = manager_->GetLine(3)->GetHead(); item; item = item->GetNext()) {
      count += dynamic_cast<InGameStep*>(item->GetTask()) ? 1 : 0;
    }
    for (TaskItem* item = manager_->GetPending(); item; item = item->GetNext()) {
      count += dynamic_cast<InGameStep*>(item->GetTask()) ? 1 : 0;
    }
    return count;
  }
  TaskItem* ItemOf(Task* task) {
    for (TaskItem* item = manager_->GetLine(3)->GetHead(); item; item = item->GetNext()) {
      if (item->GetTask() == task) return item;
    }
    for (TaskItem* item = manager_->GetPending(); item; item = item->GetNext()) {
      if (item->GetTask() == task) return item;
    }
    return nullptr;
  }
};

// The map id packs four numbers, one per byte with the area on top: 0x63010203 is 99, 1, 2, 3 and
// appears in the path as m99_01_02_03.
struct MapCase {
  tl_int32 mapId;
  const char* area;
  const char* world;
};

TEST_F(InGameStepTest, SelectMapBuildsTheLoadListPathsOfTheArea) {
  InGameStep* game = StartGame();
  // Areas 10 and 18 use a list named by the area alone, so their second byte does not show in the
  // path, and they also get the world list. Areas 99 and 200 use all four numbers and leave the
  // world path empty.
  const MapCase cases[] = {
      {0x0A020000, "map:/m10/m10.arealoadlist", "map:/WorldMsbList.worldloadlistlist"},
      {0x12010000, "map:/m18/m18.arealoadlist", "map:/WorldMsbList.worldloadlistlist"},
      {0x63010203, "map:/m99_01_02_03/m99_01_02_03.arealoadlist", ""},
      {static_cast<tl_int32>(0xC8000001u), "map:/m200_00_00_01/m200_00_00_01.arealoadlist", ""},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.area);
    InGameStep::SelectMap(game, c.mapId);
    EXPECT_EQ(1, game->GetPlayingWord());
    EXPECT_EQ(c.mapId, game->GetChosenMapId());
    EXPECT_EQ(c.mapId, Game().mapUid);
    // The shift is done unsigned because 0xC8000001 is negative as a signed value: unsigned it
    // gives 200, while an arithmetic shift would give -56.
    EXPECT_EQ(static_cast<tl_int32>(static_cast<tl_uint32>(c.mapId) >> 24), game->GetAreaNumber());
    EXPECT_EQ(c.area, Narrow(game->GetAreaLoadListPath().c_str()));
    EXPECT_EQ(c.world, Narrow(game->GetWorldLoadListPath().c_str()));
  }
  // The name's numbers are decimal, so 12 becomes 0x0C in the top byte and 01 the next byte.
  InGameStep::SelectMapByName(game, u"m12_01_00_00");
  EXPECT_EQ(0x0C010000, game->GetChosenMapId());
  EXPECT_EQ("map:/m12/m12.arealoadlist", Narrow(game->GetAreaLoadListPath().c_str()));
  InGameStep::SelectMapByName(game, u"m13_01");  // too short: nothing chosen
  EXPECT_EQ(0x0C010000, game->GetChosenMapId());
}

TEST_F(InGameStepTest, ASecondStepWaitsInStateZeroUntilTheFirstIsGone) {
  InGameStep* first = StartGame();
  ASSERT_TRUE(RunUntil([&] { return first->AreMenusReady(); }, 10));
  // Added straight to the line, past GetOrCreateInGameStep, so that two in-game steps really exist
  // side by side.
  InGameStep* second = new (TLGetDefaultHeap()) InGameStep();
  ASSERT_NE(nullptr, manager_->AddTask(3, second, 1));
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(0, second->GetState());
  EXPECT_EQ(2, first->GetState());
  // A waiting step that goes away leaves the first one's claim on the menus alone.
  InGameStep* third = new (TLGetDefaultHeap()) InGameStep();
  // This step is executed by hand and belongs to no line, so the test has to release it itself.
  // Its state stays 0, which means it never claimed the menus.
  third->Execute(kDt, nullptr);
  EXPECT_EQ(0, third->GetState());
  Task::Release(third);
  EXPECT_TRUE(InGameStep::DoMenusExist());

  first->RequestFinish();
  // The second step may leave state 0 only once the first has given up its claim, which takes some
  // frames after the request.
  ASSERT_TRUE(RunUntil([&] { return second->GetState() != 0; }, 10));
  EXPECT_EQ(1, CountInGameSteps());  // the first is gone, the second stays
  EXPECT_NE(nullptr, ItemOf(second));
  EXPECT_TRUE(RunUntil([&] { return second->AreMenusReady(); }, 10));
}

TEST_F(InGameStepTest, AVisitEndingWithoutAMapFillsTheGaugesAndTheTitleMenusReturn) {
  InGameStep* game = StartGame();
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 10));
  ASSERT_NE(nullptr, game->GetTitleMenuItem());
  bool visitDone = false;
  // The fake in-world task lasts until visitDone is set. It reads that local by reference, so the
  // task has to be gone before the test returns, which the null in-world item at the end confirms.
  links_.moveMap = [&] { return new (TLGetDefaultHeap()) ScriptedTask([&] { return visitDone; }); };
  // A value other than -1, so that the later check shows the start entity was consumed along with
  // the map id.
  Game().startEntityId = 1234;
  InGameStep::SelectMap(game, 0x0A020000);
  ASSERT_TRUE(RunUntil([&] { return game->GetState() == 7; }, 10));
  EXPECT_EQ((std::vector<tl_int32>{0x0A020000}), links_.visitMaps);
  EXPECT_EQ(-1, Game().mapUid);  // handed to the in-world step
  EXPECT_EQ(-1, Game().startEntityId);
  EXPECT_TRUE(game->IsWorldBuilt());
  EXPECT_EQ(1, links_.worldsBuilt);
  EXPECT_FALSE(game->AreMenusReady());
  // State 7 must hold for as long as the in-world task runs.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(7, game->GetState());

  visitDone = true;
  // No next map was chosen, so the end of the visit leads back to resident state 2: the world is
  // torn down and a fresh set of title menus becomes ready.
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 20));
  EXPECT_EQ(1, links_.gaugesFilled);
  EXPECT_EQ(0, game->GetPlayingWord());
  EXPECT_EQ(1, links_.worldsTornDown);
  EXPECT_FALSE(game->IsWorldBuilt());
  ASSERT_NE(nullptr, game->GetTitleMenuItem());
  EXPECT_TRUE(static_cast<TitleMenuStep*>(game->GetTitleMenuItem()->GetTask())->IsReady());
  EXPECT_EQ(nullptr, game->GetInWorldItem());
  EXPECT_EQ(2, game->GetState());
}

TEST_F(InGameStepTest, AnEndFlagDuringAVisitIsHonouredOnlyBetweenMaps) {
  InGameStep* game = StartGame();
  ASSERT_TRUE(RunUntil([&] { return game->AreMenusReady(); }, 10));
  links_.filesLoad = true;
  InGameStep::SelectMap(game, 0x0A020000);
  ASSERT_TRUE(RunUntil([&] { return game->GetState() == 5; }, 10));
  // The request arrives in state 5 while the load lists are still out, so it has to be remembered
  // rather than acted on.
  game->RequestFinish();
  std::vector<tl_int32> states;
  for (int i = 0; i < 5; ++i) {
    Frame();
    states.push_back(game->GetState());
  }
  // Five entries, each with the value 5: the parentheses give a count and a value.
  EXPECT_EQ(std::vector<tl_int32>(5, 5), states);  // the load lists still load
  links_.loading.clear();
  states.clear();
  TaskItem* item = ItemOf(game);
  ASSERT_NE(nullptr, item);
  // Keeps the item, and the step read through it, alive past the frame in which the line drops
  // them. The Release after the loop pairs with this.
  item->AddReference();
  while (!item->IsFinished() && states.size() < 40) {
    Frame();
    // Only changes are recorded, so a state that lasts several frames appears once in the list.
    if (states.empty() || states.back() != game->GetState()) states.push_back(game->GetState());
  }
  EXPECT_TRUE(item->IsFinished());
  // The visit still runs its full course through 6, 7 and 8 and returns to 0 and 1. Only there
  // does the finish request take effect: the step goes to 3 and ends, where it would otherwise
  // settle in 2.
  EXPECT_EQ((std::vector<tl_int32>{6, 7, 8, 0, 1, 3, -1}), states);
  EXPECT_EQ(1, links_.gaugesFilled);
  TaskItem::Release(item);
  // Told to finish, the menus end within a few frames; the step left no menu, capsule
  // or world behind.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(nullptr, manager_->GetLine(3)->GetHead());
  // Every system made for either set of menus, before and after the visit, must have been
  // destroyed again, so the two counts have to match.
  EXPECT_EQ(links_.created.size(), links_.destroyed.size());
  EXPECT_TRUE(links_.live.empty());
  EXPECT_FALSE(InGameStep::DoMenusExist());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
