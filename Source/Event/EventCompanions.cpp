/*
 * Creates and destroys the event singletons for the game manager, forwards flag access to the flag
 * store, and makes a slot read reversible. BeginSlotRead copies the play state and the flags, and
 * EndSlotRead either discards the copies or writes them back, so the two calls belong in pairs
 * around a read. When the flag store is absent, the forwarding calls answer false or do nothing.
 */
#include "Source/Event/EventCompanions.h"

#include "Source/Event/ZarnEventDbgSys.h"

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

EventCompanions::~EventCompanions() { DropSnapshot(); }

void EventGameManLinks::CreateCompanions(GameMan& game) { events.Create(game.GetDebugParent(0)); }

void EventCompanions::Create(DbgMenuItemNode* debugParent) {
  // The null checks let a repeated call keep the existing state, flags and tendency values.
  if (!EventPlayState::GetInstance()) EventPlayState::Create();
  ZarnDbgEvent::Create(debugParent);
  if (!ZarnEventFlagManImp::GetInstance()) ZarnEventFlagManImp::Create();
  if (!TendencyManImp::GetInstance()) TendencyManImp::Create();
  ZarnEventDbgSys::Create(debugParent);
}

void EventCompanions::Destroy() {
  DropSnapshot();
  ZarnEventDbgSys::Destroy();
  ZarnDbgEvent::Destroy();
  TendencyManImp::Destroy();
  ZarnEventFlagManImp::Destroy();
  EventPlayState::Destroy();
}

bool EventCompanions::HasEventSystemState() const { return EventPlayState::GetInstance() != nullptr; }

bool EventCompanions::IsEventFlagManActive() const {
  const ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  return store && store->IsReady();
}

void EventCompanions::SetEventFlag(tl_int32 id) {
  if (ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance()) store->SetEventFlag(id, true, true);
}

bool EventCompanions::WriteEventFlags(TLIO::TLOutputStream& stream) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  return store && store->WriteSaveSection(stream, EventPlayState::GetInstance());
}

bool EventCompanions::ReadEventFlags(tl_int32 saveVersion, TLIO::TLInputStream& stream) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  return store && store->ReadSaveSection(EventPlayState::GetInstance(), saveVersion, stream);
}

void EventCompanions::BeginSlotRead() {
  // Frees a copy left by an earlier begin that was never ended, which would otherwise leak.
  DropSnapshot();
  if (EventPlayState* state = EventPlayState::GetInstance()) {
    savedPlayState_ = *state;
    hasSnapshot_ = true;
  }
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  // The play state copy made above stays usable even when there are no flags to save.
  if (!store || !store->IsReady()) return;
  // The flags as a save section of their own, read back if the image fails.
  snapshot_ = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(ZarnEventFlagManImp::kSaveSectionBytes));
  if (!snapshot_) return;
  // The section writer takes a play state as well. A scratch one is enough, because the live one
  // is already copied in savedPlayState_.
  EventPlayState scratch;
  TLIO::TLMemoryOutputStream out(snapshot_, ZarnEventFlagManImp::kSaveSectionBytes);
  if (!store->WriteSaveSection(out, &scratch)) DropSnapshot();
}

void EventCompanions::EndSlotRead(bool commit) {
  if (!commit) {
    ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
    if (store && snapshot_) {
      // The section is read into a scratch play state so that its placeholder contents do not
      // reach the live one, which is restored from its own copy below. The version passed must
      // match the layout that WriteSaveSection produced.
      EventPlayState scratch;
      TLIO::TLMemoryInputStream in(snapshot_, ZarnEventFlagManImp::kSaveSectionBytes);
      store->ReadSaveSection(&scratch, ZarnEventFlagManImp::kFullBankSaveVersion, in);
    }
    if (EventPlayState* state = EventPlayState::GetInstance(); state && hasSnapshot_) *state = savedPlayState_;
  }
  DropSnapshot();
}

void EventCompanions::DropSnapshot() {
  if (snapshot_) TLGetDefaultHeap()->Free(snapshot_);
  // Cleared after freeing, so a second drop, for example from the destructor, does nothing.
  snapshot_ = nullptr;
  hasSnapshot_ = false;
}

}  // namespace NS_ZARN
