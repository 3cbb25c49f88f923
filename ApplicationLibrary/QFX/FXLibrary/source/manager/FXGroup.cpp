/*
 * Tracks the budgeted instances of one group and switches the visibility of instance trees.
 * AddBudgeted hands out a slot position that the caller keeps and later gives to Forget. The
 * visible count is adjusted in AddBudgeted, Forget, HideTree and ShowTree, so a visibility change
 * made around them would leave it wrong.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXGroup.h"

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

namespace QFX {

void FXGroup::Initialize(FXManager* manager, TLKR::TLAllocator*) {
  manager_ = manager;
  slots_.clear();
  freeSlots_.clear();
  budgeted_ = visible_ = admitted_ = attempted_ = 0;
}

void FXGroup::Update(tl_float32) {
  // Without a budget every budgeted instance may be shown: nothing to hide or show.
}

bool FXGroup::Admit(tl_float32, bool) {
  ++attempted_;
  ++admitted_;
  return true;
}

// Freed positions are reused last first: with slots 0 to 2 in use, forgetting 0 and then 2 makes
// the next three calls return 2, 0 and 3.
tl_int32 FXGroup::AddBudgeted(FXInstance* instance) {
  tl_int32 position;
  if (!freeSlots_.empty()) {
    position = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[static_cast<tl_size>(position)] = instance;
  } else {
    position = static_cast<tl_int32>(slots_.size());
    slots_.push_back(instance);
  }
  ++budgeted_;
  if (instance->IsShown()) ++visible_;
  return position;
}

void FXGroup::Forget(tl_int32 position) {
  if (position < 0 || position >= static_cast<tl_int32>(slots_.size())) return;
  FXInstance*& slot = slots_[static_cast<tl_size>(position)];
  // An empty slot returns here, so a position forgotten twice enters the free list once.
  if (!slot) return;
  if (slot->IsShown()) --visible_;
  --budgeted_;
  slot = nullptr;
  freeSlots_.push_back(position);
}

void FXGroup::HideTree(FXInstance* instance, tl_uint32 reason) {
  if (!instance) return;
  for (FXInstance* child = instance->GetFirstChild(); child; child = child->GetNextSibling()) HideTree(child, reason);
  const bool was = instance->IsShown();
  instance->SetVisibilityBit(false, reason);
  // The reason bit is recorded even when the instance was hidden already, but the adapter and the
  // count see just the change from shown to hidden.
  if (!was || instance->IsShown()) return;
  if (manager_ && manager_->GetAdapter()) manager_->GetAdapter()->HideInstance(instance->GetHost());
  if (instance->IsBudgeted()) --visible_;
}

void FXGroup::ShowTree(FXInstance* instance, tl_uint32 reason) {
  if (!instance) return;
  for (FXInstance* child = instance->GetFirstChild(); child; child = child->GetNextSibling()) ShowTree(child, reason);
  const bool was = instance->IsShown();
  instance->SetVisibilityBit(true, reason);
  // Another reason may still hide the instance after this bit is set; then nothing is reported or
  // counted.
  if (was || !instance->IsShown()) return;
  if (manager_ && manager_->GetAdapter()) manager_->GetAdapter()->ShowInstance(instance->GetHost());
  if (instance->IsBudgeted()) ++visible_;
}

void FXGroup::GetStatistics(tl_float32, FXGroupStatistics* out) const {
  if (!out) return;
  out->budgeted = budgeted_;
  out->visible = visible_;
  out->admitted = admitted_;
  out->attempted = attempted_;
}

}  // namespace QFX
