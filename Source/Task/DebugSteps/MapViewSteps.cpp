/*
 * Runs the map list screens and the map viewer as step state machines, in which each state
 * function does its work and sets state_ to the index of the next entry in its kStates table. Both
 * list steps request the same list file, poll until it is loaded, then show it until an entry is
 * confirmed or the user goes back. MoveMapListStep hands the chosen map to the shared in-game step
 * and waits for the visit to end, while MapViewListStep starts a MapViewStep as a child task and
 * waits for that. Lists, renderers and references are given back in the destructors too, so a step
 * may be destroyed in any state.
 */
#include "Source/Task/DebugSteps/MapViewSteps.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(MoveMapListStep);
ZARN_IMPLEMENT_STEP(MapViewStep);
ZARN_IMPLEMENT_STEP(MapViewListStep);

namespace {

const tl_wchar* const kMapList = u"map:/MapViewList.loadlistlist";

void ClearReturnPoint() {
  // -1 means no override.
  if (GameMan* game = GameMan::GetInstance()) game->returnPointOverrideId = -1;
}

}  // namespace

// ---- MoveMapListStep

const MoveMapListStep::StateFunction MoveMapListStep::kStates[kStateCount] = {
    &MoveMapListStep::RequestList, &MoveMapListStep::WaitList,  &MoveMapListStep::ShowSpare,
    &MoveMapListStep::SetUpPlayer, &MoveMapListStep::List,      &MoveMapListStep::WaitVisit,
    &MoveMapListStep::ReleaseList,
};

MoveMapListStep::MoveMapListStep() : Step(kStates, kStateCount) {
  screen_.SetSelection(DebugLinks().GetSelectIndex(DebugStepLinks::kMoveMapList));
  inGame_ = InGameStep::GetOrCreateInGameStep(nullptr);
  // This reference is paired with the Task::Release in the destructor and keeps the in-game step
  // valid for as long as inGame_ points to it.
  if (inGame_) inGame_->AddReference();
}

MoveMapListStep::~MoveMapListStep() {
  FlowLinks().RefreshPlayerEquipAssembly();
  if (inGame_) {
    // The finish request comes before the release, because the pointer may no longer be valid once
    // the reference is given back.
    inGame_->RequestFinish();
    Task::Release(inGame_);
    inGame_ = nullptr;
  }
  // Still set only when the step ends before its ReleaseList state, which nulls the pointer; the
  // list is thus not released twice.
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
}

void MoveMapListStep::RequestList(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  list_ = DebugLinks().RequestList(kMapList);
  state_ = 1;
}

void MoveMapListStep::WaitList(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  // A null list is not loading, so a failed request goes on to an empty list and not to an endless
  // wait.
  if (DebugLinks().IsListLoading(list_)) return;
  FlowLinks().ClearEventFlagBits();
  ClearReturnPoint();
  state_ = 2;
}

void MoveMapListStep::ShowSpare(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  state_ = 3;
}

void MoveMapListStep::SetUpPlayer(float, TaskItem*) {
  GameFlowLinks& links = FlowLinks();
  links.ClearProfileState();
  links.ResetOnlineDatabasesForCharacter();
  // The row of kInitEquipParamId, 9000, is applied after the profile state has been cleared, so
  // its values are not wiped again.
  CharaInitParamRef ref;
  ref.Set(kInitEquipParamId);
  links.ApplyCharaInitRow(ref.id, ref.row.Get());
  state_ = 4;
  changed_ = 1;
}

void MoveMapListStep::List(float dt, TaskItem*) {
  tl_int32 index = -1;
  const DbgListScreen::Result result = screen_.Update(list_, false, &index);
  FlowLinks().SessionTick(dt);
  if (result == DbgListScreen::kConfirm) {
    const tl_wchar* name = DebugLinks().GetListName(list_, index);
    // Returning without touching state_ keeps the list on screen when the entry is not a map
    // layout.
    if (!DbgHasExtension(name, u"msb") && !DbgHasExtension(name, u"arealoadlist")) return;
    if (inGame_) inGame_->SetDebugStart(1);
    if (const WorldChrFlowHooks* chrs = GetWorldChrFlowHooks(); chrs && chrs->requestStoredSwitches) chrs->requestStoredSwitches();
    // The start mode and the stored switches are requested before the map is selected. Only the
    // last part of the entry's path is passed on.
    InGameStep::SelectMapByName(inGame_, DbgListScreen::LastComponent(name));
    state_ = 5;
  } else if (result == DbgListScreen::kBack) {
    FlowLinks().ClearEventFlagBits();
    ClearReturnPoint();
    // From 4 to 6, past WaitVisit to ReleaseList.
    state_ += 2;
  }
}

void MoveMapListStep::WaitVisit(float, TaskItem*) {
  // A nonzero word means the visit is still running. Without an in-game step the list returns at
  // once.
  if (inGame_ && inGame_->GetPlayingWord() != 0) return;
  // Back to List and not to SetUpPlayer, so the player is not set up afresh between visits.
  state_ = 4;
}

void MoveMapListStep::ReleaseList(float, TaskItem*) {
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
  state_ = -1;
}

// ---- MapViewStep

const MapViewStep::StateFunction MapViewStep::kStates[kStateCount] = {
    &MapViewStep::Next, &MapViewStep::Next, &MapViewStep::Next, &MapViewStep::Next, &MapViewStep::Next,
    &MapViewStep::Next, &MapViewStep::Next, &MapViewStep::View, &MapViewStep::End,
};

MapViewStep::MapViewStep() : Step(kStates, kStateCount) {
  DebugStepLinks& links = DebugLinks();
  links.ReleaseHeldPhysicsObject();
  renderer_ = links.CreateRenderer();
}

MapViewStep::~MapViewStep() {
  DebugStepLinks& links = DebugLinks();
  links.ReleaseHeldPhysicsObject();
  // Harmless when no renderer was made, or when the program's end has already destroyed this one.
  links.DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

// Fills states 0 to 6, one step per call, so View at index 7 is first reached on the eighth call.
void MapViewStep::Next(float, TaskItem*) { ++state_; }

// The renderer's scene under the view camera; the map file's name stays on screen, since
// the view loads nothing for it.
void MapViewStep::View(float dt, TaskItem*) {
  DebugStepLinks& links = DebugLinks();
  DbgListScreen::SetSparePlan(true);
  // The camera flies before the scene is drawn, as DrawScene copies the view camera. View leaves
  // state_ alone, so it repeats until something outside the step ends it.
  links.FlyCamera();
  links.DrawScene(renderer_, dt);
  FlowLinks().DrawDebugText(96.0f, 96.0f, name_.c_str());
}

void MapViewStep::End(float, TaskItem*) { state_ = -1; }

// ---- MapViewListStep

const MapViewListStep::StateFunction MapViewListStep::kStates[kStateCount] = {
    &MapViewListStep::RequestList, &MapViewListStep::WaitList,   &MapViewListStep::ShowSpare,
    &MapViewListStep::List,        &MapViewListStep::WaitViewer, &MapViewListStep::ReleaseList,
};

MapViewListStep::MapViewListStep() : Step(kStates, kStateCount) {}

MapViewListStep::~MapViewListStep() {
  ReleaseTask(child_);
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
}

void MapViewListStep::RequestList(float, TaskItem*) {
  list_ = DebugLinks().RequestList(kMapList);
  state_ = 1;
}

void MapViewListStep::WaitList(float, TaskItem*) {
  if (DebugLinks().IsListLoading(list_)) return;
  state_ = 2;
}

void MapViewListStep::ShowSpare(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  state_ = 3;
}

void MapViewListStep::List(float, TaskItem*) {
  tl_int32 index = -1;
  switch (screen_.Update(list_, false, &index)) {
    case DbgListScreen::kConfirm: {
      const tl_wchar* name = DebugLinks().GetListName(list_, index);
      // Narrower than MoveMapListStep: an "arealoadlist" entry is ignored here and the list stays
      // up.
      if (!DbgHasExtension(name, u"msb")) break;
      MapViewStep* viewer = new (16, TLGetDefaultHeap()) MapViewStep();
      if (!viewer) break;
      // The name is given before the task starts, since View reads it on screen. The old child is
      // released first so that its pointer is not overwritten while held.
      viewer->SetMapFileName(name);
      ReleaseTask(child_);
      child_ = StartTask(viewer, DbgSteps::kDebugLine, 0);
      state_ = 4;
      break;
    }
    // From 3 to 5, past WaitViewer to ReleaseList.
    case DbgListScreen::kBack: state_ += 2; break;
    default: break;
  }
}

void MapViewListStep::WaitViewer(float, TaskItem*) {
  if (!IsTaskDone(child_)) return;
  ReleaseTask(child_);
  // The list file is still held, so the list is shown again without a new request.
  state_ = 3;
}

void MapViewListStep::ReleaseList(float, TaskItem*) {
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
  state_ = -1;
}

}  // namespace NS_ZARN
