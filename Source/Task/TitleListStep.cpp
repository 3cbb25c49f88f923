/*
 * Steps through four states by writing the next number into state_: Begin leads to List, List
 * starts a child and moves to WaitChild, and WaitChild goes back to List once the child is done.
 * End writes -1. The states share child_, which holds the running child between frames, and
 * cursor_, which outlives a child, so the list comes back on the entry last chosen.
 */
#include "Source/Task/TitleListStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Task/CampStep.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleStep.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(TitleListStep);

namespace {

constexpr tl_int32 kTitleListLine = 2;
constexpr tl_float32 kTitleListX = 256.0f;
constexpr tl_float32 kTitleListY = 192.0f;
constexpr tl_float32 kTitleListLineHeight = 32.0f;

// The list ends at the first missing text.
const tl_wchar* const kTitleListEntries[] = {
    u"reserve 1 予約１",
    u"reserve 2 予約２",
    u"reserve 3 予約３",
    u"Title タイトル",
    u"reserve 5 予約５",
    u"Menu Test メニューテスト",
    nullptr,
};

void SetTitleListPlanOverride(bool spare) {
  HgManImp* graphics = HgManImp::GetInstance();
  // Plan 0 takes the override off again.
  if (graphics) graphics->SetMainPlanOverride(spare ? graphics->GetSparePlan() : 0);
}

}  // namespace

// The state functions assign bare indices into this table, so its order is fixed: 1 is List, 2
// WaitChild and 3 End.
const TitleListStep::StateFunction TitleListStep::kStates[kStateCount] = {
    &TitleListStep::Begin,
    &TitleListStep::List,
    &TitleListStep::WaitChild,
    &TitleListStep::End,
};

TitleListStep::TitleListStep() : Step(kStates, kStateCount) {}

TitleListStep::~TitleListStep() { ReleaseTask(child_); }

const tl_wchar* TitleListStep::GetEntryText(tl_int32 index) {
  // Negative indices give null too.
  return index >= 0 && index < GetEntryCount() ? kTitleListEntries[index] : nullptr;
}

tl_int32 TitleListStep::GetEntryCount() {
  tl_int32 count = 0;
  while (kTitleListEntries[count]) ++count;
  return count;
}

void TitleListStep::Begin(float, TaskItem*) {
  SetTitleListPlanOverride(true);
  state_ = 1;
}

void TitleListStep::List(float, TaskItem*) {
  // Set again on each pass, so it also holds after a return from a child, which skips Begin.
  SetTitleListPlanOverride(true);
  GameFlowLinks& links = FlowLinks();
  const tl_int32 slot = FlowActivePadSlot();
  const tl_int32 count = GetEntryCount();
  // Adding count first keeps the remainder from going negative: with six entries, 0 moves to (0 +
  // 6 - 1) % 6 = 5.
  if (links.IsPadOn(slot, FlowPad::kUp)) cursor_ = (cursor_ + count - 1) % count;
  if (links.IsPadOn(slot, FlowPad::kDown)) cursor_ = (cursor_ + 1) % count;
  for (tl_int32 i = 0; i < count; ++i) {
    tl_wchar line[64] = {};
    line[0] = i == cursor_ ? u'>' : u' ';
    line[1] = i == cursor_ ? u'>' : u' ';
    // The limit is 64 - 3 = 61: two units hold the cursor marks and one stays spare.
    TLFormatW(line + 2, static_cast<tl_int32>(sizeof(line) / sizeof(line[0])) - 3, u"%02d:%s", i, kTitleListEntries[i]);
    links.DrawDebugText(kTitleListX, kTitleListY + kTitleListLineHeight * static_cast<tl_float32>(i), line);
  }
  if (links.IsPadOn(slot, FlowPad::kConfirm)) {
    Task* child = nullptr;
    // kTitleEntry and kMenuTestEntry are positions in kTitleListEntries, so reordering the texts
    // means changing them. Other entries leave child null, and confirm does nothing.
    if (cursor_ == kTitleEntry) {
      child = new (TLGetDefaultHeap()) TitleStep(0.0f);
    } else if (cursor_ == kMenuTestEntry) {
      child = new (TLGetDefaultHeap()) CampStep();
    }
    if (child) {
      ReleaseTask(child_);
      child_ = StartTask(child, kTitleListLine, 0);
      state_ = 2;
    }
  }
  if (links.IsPadOn(slot, FlowPad::kCancel)) {
    ReleaseTask(child_);
    SetTitleListPlanOverride(false);
    state_ += 2;
  }
}

void TitleListStep::WaitChild(float, TaskItem*) {
  if (!IsTaskDone(child_)) return;
  ReleaseTask(child_);
  state_ = 1;
}

void TitleListStep::End(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
