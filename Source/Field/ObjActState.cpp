/*
 * Answers for the action kinds from the record's row, its place in the group and its event flag,
 * and creates and destroys the state objects. The door answers go through DoorIndex, which checks
 * the record before its relIdx picks a table entry. Flag calls fetch the links anew each time, so
 * newly installed links take effect at once.
 */
#include "Source/Field/ObjActState.h"

#include <new>

#include "Source/Field/ObjActInfo.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

namespace {

// Door answers by relIdx 0..3.
constexpr tl_int32 kActDoorChrAnim[4] = {0, 2, 1, 3};
// Stand ids are used as they are, while origin and direction ids are added to the row's base:
// relIdx 2 with base 50 gives stand 131, origin 61 and direction 81.
constexpr tl_int32 kActDoorStand[4] = {121, 120, 131, 130};
constexpr tl_int32 kActDoorOrigin[4] = {1, 0, 11, 10};
constexpr tl_int32 kActDoorDirection[4] = {21, 20, 31, 30};

}  // namespace

tl_int32 ObjActState::RowDmyPolyBase() const { return info_ ? info_->RowU8(ObjActInfo::kRowDmyPoly) : 0; }

tl_int32 ObjActState::RowPrompt() const { return info_ ? info_->RowS32(ObjActInfo::kRowPrompt) : -1; }

// ---- the flag kinds

void ObjActFlagState::ToggleEventFlag() {
  ObjActLinks& links = GetObjActLinks();
  if (flagId_ == -1 || !links.HasEventFlagStore()) return;
  links.SetEventFlag(flagId_, !links.GetEventFlag(flagId_));
}

void ObjActFlagState::SetEventFlagValue(bool on) {
  ObjActLinks& links = GetObjActLinks();
  if (flagId_ == -1 || !links.HasEventFlagStore()) return;
  links.SetEventFlag(flagId_, on);
}

tl_int32 ObjActFlagState::GetEventFlagValue() const { return IsEventFlagOff() ? 0 : 1; }

bool ObjActFlagState::IsEventFlagOff() const {
  ObjActLinks& links = GetObjActLinks();
  if (!links.HasEventFlagStore()) return true;
  return !links.GetEventFlag(flagId_);
}

// ---- doors

tl_int32 ObjActDoorState::DoorIndex() const {
  // The range test keeps relIdx inside the four-entry tables; callers must handle -1 before
  // indexing.
  if (!info_ || info_->stateType != 1 || info_->relIdx < 0 || info_->relIdx > 3) return -1;
  return info_->relIdx;
}

tl_int32 ObjActDoorState::GetChrAnimOffset(FieldInsBase*) const {
  const tl_int32 i = DoorIndex();
  return i < 0 ? 0 : kActDoorChrAnim[i];
}

tl_int32 ObjActDoorState::GetObjAnimOffset(bool replay, tl_int32 flagValue) const {
  const tl_int32 i = DoorIndex();
  if (i < 0) return -1;
  // A replay follows the flag instead of relIdx: off (closed) gives 1, the closing offset, and on
  // gives 0, the opening one.
  if (replay) return flagValue == 0 ? 1 : flagValue == 1 ? 0 : -1;
  return i < 2 ? 0 : 1;
}

tl_int32 ObjActDoorState::GetStandDmyPolyId() const {
  const tl_int32 i = DoorIndex();
  return i < 0 ? -1 : kActDoorStand[i];
}

tl_int32 ObjActDoorState::GetOriginDmyPolyId(FieldInsBase*) const {
  const tl_int32 i = DoorIndex();
  return i < 0 ? RowDmyPolyBase() : RowDmyPolyBase() + kActDoorOrigin[i];
}

tl_int32 ObjActDoorState::GetDirectionDmyPolyId(FieldInsBase*) const {
  const tl_int32 i = DoorIndex();
  return i < 0 ? 0 : RowDmyPolyBase() + kActDoorDirection[i];
}

tl_int32 ObjActDoorState::GetPromptMessageId() const {
  const tl_int32 i = DoorIndex();
  // Closing records use the text after the opening one: row prompt 4000 gives 4001 for relIdx 2
  // and 3.
  return i < 0 ? 0 : RowPrompt() + (i >= 2 ? 1 : 0);
}

// ---- creation

ObjActState* CreateObjActState(tl_int32 kindCode, ObjActInfo* info) {
  void* block = nullptr;
  switch (kindCode) {
    case 0:
      block = WorldFeatureAlloc(sizeof(ObjActOneState), alignof(ObjActOneState));
      return block ? new (block) ObjActOneState(info) : nullptr;
    case 1:
      block = WorldFeatureAlloc(sizeof(ObjActDoorState), alignof(ObjActDoorState));
      return block ? new (block) ObjActDoorState(info) : nullptr;
    case 2:
      block = WorldFeatureAlloc(sizeof(ObjActOneLoopState), alignof(ObjActOneLoopState));
      return block ? new (block) ObjActOneLoopState(info) : nullptr;
    default:
      return nullptr;
  }
}

void DestroyObjActState(ObjActState* state) {
  if (!state) return;
  // Runs before the destructor because the loop kind's debug item holds a pointer to this state.
  state->DestroyDebugMenu();
  // Placement new built the object, so it is destroyed explicitly and its memory returned
  // separately.
  state->~ObjActState();
  WorldFeatureFree(state);
}

}  // namespace NS_ZARN
