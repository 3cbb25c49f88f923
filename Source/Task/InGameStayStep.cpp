/*
 * Loads three pieces of resident data one after the other, each with a request state followed by a
 * wait state, then idles as ready. waiting_ only borrows the pointer of the capsule being loaded,
 * while loadList_, enemyScript_ and faceData_ hold the capsules to be released. ReleaseResident
 * may be called in the middle of this sequence, and the destructor runs it again.
 */
#include "Source/Task/InGameStayStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(InGameStayStep);

namespace {

void ReleaseCap(FileCap*& cap) {
  if (cap) FlowLinks().ReleaseFile(cap);
  cap = nullptr;
}

}  // namespace

// Slot 7 is empty: Resident does not advance, and ReleaseResident jumps straight to 8.
const InGameStayStep::StateFunction InGameStayStep::kStates[kStateCount] = {
    &InGameStayStep::RequestLoadList,    &InGameStayStep::WaitLoadList,     &InGameStayStep::RequestEnemyScript,
    &InGameStayStep::WaitEnemyScript,    &InGameStayStep::RequestFaceData,  &InGameStayStep::HandOverFaceData,
    &InGameStayStep::Resident,           nullptr,                           &InGameStayStep::End,
};

InGameStayStep::InGameStayStep() : Step(kStates, kStateCount) {}

InGameStayStep::~InGameStayStep() {
  ReleaseResident(this);
  waiting_ = nullptr;
}

InGameStayStep* InGameStayStep::GetOrCreateStayStep(InGameStayStep* existing) {
  if (existing) return existing;
  InGameStayStep* step = new (TLGetDefaultHeap()) InGameStayStep();
  if (!step) return nullptr;
  TaskManImp* manager = TaskManImp::GetInstance();
  // A step that could not be queued is released here. On success the caller gets the pointer
  // without a reference of its own; InGameStep adds one.
  if (!manager || !manager->AddTask(2, step, 0)) {
    Task::Release(step);
    return nullptr;
  }
  return step;
}

void InGameStayStep::ReleaseResident(InGameStayStep* step) {
  if (!step) return;
  GameFlowLinks& links = FlowLinks();
  links.ReleaseFaceData();
  ReleaseCap(step->faceData_);
  if (step->enemyReferenced_) {
    // A count of 2 becomes 1, and 0 stays 0. The flag makes sure that this step gives back only
    // the reference it took.
    const tl_int32 count = links.GetEnemyCommonRefCount();
    links.SetEnemyCommonRefCount(count > 0 ? count - 1 : 0);
    links.RefreshEnemyCommon();
    step->enemyReferenced_ = 0;
  }
  ReleaseCap(step->enemyScript_);
  ReleaseCap(step->loadList_);
  // A load still outstanding ends with its capsule: nothing is waited for any more.
  step->waiting_ = nullptr;
  step->ready_ = 0;
  step->state_ = 8;
}

bool InGameStayStep::IsLoading() const { return waiting_ && FlowLinks().IsFileLoading(waiting_); }

void InGameStayStep::RequestLoadList(float, TaskItem*) {
  waiting_ = nullptr;
  // A list already held is not requested again; waiting_ then stays null and WaitLoadList passes
  // at once.
  if (!loadList_) {
    loadList_ = FlowLinks().RequestFile(FlowFileKind::kLoadList, u"other:/InGameStay.loadlist");
    waiting_ = loadList_;
    ready_ = 0;
  }
  state_ = 1;
  changed_ = 1;
}

void InGameStayStep::WaitLoadList(float, TaskItem*) {
  if (IsLoading()) return;
  state_ = 2;
  changed_ = 1;
}

void InGameStayStep::RequestEnemyScript(float, TaskItem*) {
  waiting_ = nullptr;
  GameFlowLinks& links = FlowLinks();
  // One reference per step, however often this state runs. A count of 2 becomes 3, and a negative
  // one restarts at 1.
  if (!enemyReferenced_) {
    const tl_int32 count = links.GetEnemyCommonRefCount();
    links.SetEnemyCommonRefCount(count <= 0 ? 1 : count + 1);
    links.RefreshEnemyCommon();
    enemyReferenced_ = 1;
  }
  ReleaseCap(enemyScript_);
  enemyScript_ = links.RequestFile(FlowFileKind::kEsd, u"chresdpatch:/enemyCommon.esd");
  waiting_ = enemyScript_;
  state_ = 3;
  changed_ = 1;
}

void InGameStayStep::WaitEnemyScript(float, TaskItem*) {
  // Two separate loads must end: the common data behind the reference and the script capsule in
  // waiting_.
  if (!FlowLinks().IsEnemyCommonLoaded() || IsLoading()) return;
  state_ = 4;
  changed_ = 1;
}

void InGameStayStep::RequestFaceData(float, TaskItem*) {
  waiting_ = nullptr;
  ReleaseCap(faceData_);
  faceData_ = FlowLinks().RequestFile(FlowFileKind::kSolo, u"facegen:/FaceGen.fgbnd");
  waiting_ = faceData_;
  state_ = 5;
  changed_ = 1;
}

void InGameStayStep::HandOverFaceData(float, TaskItem*) {
  if (IsLoading()) return;
  waiting_ = nullptr;
  // The data is handed over before its capsule is released.
  if (faceData_) FlowLinks().TakeFaceData(faceData_);
  ReleaseCap(faceData_);
  state_ = 6;
  changed_ = 1;
}

// Leaves state_ alone, so the step stays here until ReleaseResident moves it.
void InGameStayStep::Resident(float, TaskItem*) { ready_ = 1; }

void InGameStayStep::End(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
