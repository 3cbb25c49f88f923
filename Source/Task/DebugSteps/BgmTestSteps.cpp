/*
 * Runs two state machines: a list from which the tester picks an entry, and the test that the
 * entry starts as a child task. The list gives the test its comment and file name before it starts
 * the task, then waits for the task to end and shows the list again. The test turns the comment
 * into an area and a music id, waits for the area's banks, plays the music and runs a model viewer
 * as its own child. Two flags record what it has started, so its last state and its destructor can
 * share one clean-up.
 */
#include "Source/Task/DebugSteps/BgmTestSteps.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/DebugSteps/MdlViewSteps.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(BgmTestStep);
ZARN_IMPLEMENT_STEP(BgmTestListStep);

namespace {


// The decimal number of the digits at [from, to]; -1 when one is not a digit.
tl_int32 Digits(const tl_wchar* text, tl_int32 from, tl_int32 to) {
  tl_int32 value = 0;
  for (tl_int32 i = from; i <= to; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    // The longest run read here has nine digits, at most 999999999, which fits 32 bits.
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

}  // namespace

// ---- BgmTestStep

const BgmTestStep::StateFunction BgmTestStep::kStates[kStateCount] = {
    &BgmTestStep::ReadComment, &BgmTestStep::WaitBanks, &BgmTestStep::StartViewer,
    &BgmTestStep::WaitViewer,  &BgmTestStep::Stop,
};

BgmTestStep::BgmTestStep() : Step(kStates, kStateCount) {}

BgmTestStep::~BgmTestStep() {
  ReleaseTask(viewer_);
  StopAll();
}

void BgmTestStep::ParseComment(const tl_wchar* comment, tl_int32* area, tl_int32* music) {
  *area = -1;
  *music = -1;
  if (!comment) return;
  tl_int32 length = 0;
  while (comment[length]) ++length;
  // The last digit read below is at index 14, so the text needs at least 15 characters.
  if (length <= 14) return;
  // Each half is judged alone, so a malformed area still leaves a usable music id. "s 10
  // m001000000" gives area 10 and music 1000000.
  if (comment[0] == u's') *area = Digits(comment, 2, 3);
  if (comment[5] == u'm') *music = Digits(comment, 6, 14);
}

void BgmTestStep::ReadComment(float, TaskItem*) {
  ParseComment(comment_.c_str(), &area_, &music_);
  if (area_ >= 0) {
    DebugLinks().LoadMapSoundBanks(0, area_);
    holdsBanks_ = true;
  }
  state_ = 1;
}

void BgmTestStep::WaitBanks(float, TaskItem*) {
  DebugStepLinks& links = DebugLinks();
  // Without an area no banks were requested, so there is nothing to wait for.
  if (area_ >= 0 && !links.AreMapSoundBanksLoaded(0)) return;
  links.PlayMusic(music_);
  playing_ = true;
  state_ = 2;
}

void BgmTestStep::StartViewer(float, TaskItem*) {
  MdlViewStep2* viewer = new (16, TLGetDefaultHeap()) MdlViewStep2();
  if (viewer) {
    viewer->SetModelFileName(fileName_.c_str());
    viewer_ = StartTask(viewer, DbgSteps::kDebugLine, 0);
  }
  state_ = 3;
}

void BgmTestStep::WaitViewer(float, TaskItem*) {
  FlowLinks().DrawDebugText(96.0f, 64.0f, comment_.c_str());
  if (!IsTaskDone(viewer_)) return;
  ReleaseTask(viewer_);
  state_ = 4;
}

// Runs from the Stop state and again from the destructor. Each flag is cleared once its part is
// done, so the second call does nothing. The music stops before its banks are given back.
void BgmTestStep::StopAll() {
  DebugStepLinks& links = DebugLinks();
  if (playing_) links.StopMusic();
  playing_ = false;
  if (holdsBanks_) links.ReleaseMapSoundBanks(0);
  holdsBanks_ = false;
}

void BgmTestStep::Stop(float, TaskItem*) {
  StopAll();
  state_ = -1;
}

// ---- BgmTestListStep

const BgmTestListStep::StateFunction BgmTestListStep::kStates[kStateCount] = {
    &BgmTestListStep::RequestList, &BgmTestListStep::WaitList, &BgmTestListStep::ShowSpare,
    &BgmTestListStep::List,        &BgmTestListStep::WaitTest, &BgmTestListStep::ReleaseList,
};

BgmTestListStep::BgmTestListStep() : Step(kStates, kStateCount) { stay_ = KeepDebugStayStep(); }

BgmTestListStep::~BgmTestListStep() {
  ReleaseTask(child_);
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
  LetGoDebugStayStep(stay_);
}

void BgmTestListStep::RequestList(float, TaskItem*) {
  list_ = DebugLinks().RequestList(u"loadlist:/bgmtestlist.loadlistlist");
  state_ = 1;
}

void BgmTestListStep::WaitList(float, TaskItem*) {
  if (DebugLinks().IsListLoading(list_)) return;
  state_ = 2;
}

void BgmTestListStep::ShowSpare(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  state_ = 3;
}

void BgmTestListStep::List(float, TaskItem*) {
  tl_int32 index = -1;
  switch (screen_.Update(list_, true, &index)) {
    case DbgListScreen::kConfirm: {
      DebugStepLinks& links = DebugLinks();
      const tl_wchar* name = links.GetListName(list_, index);
      const tl_wchar* comment = links.GetListComment(list_, index);
      // An entry that cannot be tested leaves the state as it is, and the list simply shows again
      // on the next frame.
      if (!name || !comment || MdlViewStep2::KindOf(name) == DbgModelFileKind::kNone) break;
      BgmTestStep* test = new (TLGetDefaultHeap()) BgmTestStep();
      if (!test) break;
      test->SetComment(comment);
      test->SetFileName(name);
      ReleaseTask(child_);
      child_ = StartTask(test, DbgSteps::kDebugLine, 0);
      state_ = 4;
      break;
    }
    // From state 3 this leads to state 5, ReleaseList, past WaitTest.
    case DbgListScreen::kBack: state_ += 2; break;
    default: break;
  }
}

void BgmTestListStep::WaitTest(float, TaskItem*) {
  if (!IsTaskDone(child_)) return;
  ReleaseTask(child_);
  // The screen object keeps its row and page, so the cursor is still on the entry just tested.
  state_ = 3;
}

void BgmTestListStep::ReleaseList(float, TaskItem*) {
  if (list_) DebugLinks().ReleaseList(list_);
  // Cleared so that the destructor does not release the list a second time.
  list_ = nullptr;
  state_ = -1;
}

}  // namespace NS_ZARN
