// The event side of the game manager's companions: the event play state, the flag store
// and the tendency values, made in that order during the game manager's set-up and
// dropped in reverse; the flags' part of the save-slot image, with staged slot reads
// (a read that fails later in the image puts the flags and the play state back).
// EventGameManLinks is the game manager's gate with these filled in and every other
// companion absent.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

class DbgMenuItemNode;

class EventCompanions {
 public:
  EventCompanions() {}
  ~EventCompanions();
  EventCompanions(const EventCompanions&) = delete;
  EventCompanions& operator=(const EventCompanions&) = delete;

  // Makes EventPlayState, the flag store (built), TendencyManImp and the event debug
  // system (its node under the parent), each when absent.
  void Create(DbgMenuItemNode* debugParent = nullptr);
  void Destroy();

  bool HasEventSystemState() const;
  bool IsEventFlagManActive() const;
  // The game manager's flag writes, with the built-in block list (no field area exists
  // while a slot is read).
  void SetEventFlag(tl_int32 id);
  bool WriteEventFlags(TLIO::TLOutputStream& stream);
  bool ReadEventFlags(tl_int32 saveVersion, TLIO::TLInputStream& stream);

  // Between the two, a failed image leaves the flags and the play state as they were.
  void BeginSlotRead();
  void EndSlotRead(bool commit);

 private:
  void DropSnapshot();

  tl_uint8* snapshot_ = nullptr;
  bool hasSnapshot_ = false;
  EventPlayState savedPlayState_;
};

class EventGameManLinks : public GameManLinks {
 public:
  // The debug system's node goes under the game manager's first debug parent.
  void CreateCompanions(GameMan& game) override;
  void DestroyCompanions() override { events.Destroy(); }
  bool HasEventSystemState() override { return events.HasEventSystemState(); }
  bool IsEventFlagManActive() override { return events.IsEventFlagManActive(); }
  void SetEventFlag(tl_int32 id) override { events.SetEventFlag(id); }
  bool WriteEventFlags(TLIO::TLOutputStream& stream) override { return events.WriteEventFlags(stream); }
  bool ReadEventFlags(tl_int32 saveVersion, TLIO::TLInputStream& stream) override {
    return events.ReadEventFlags(saveVersion, stream);
  }
  void BeginSlotRead() override { events.BeginSlotRead(); }
  void EndSlotRead(bool commit) override { events.EndSlotRead(commit); }

  EventCompanions events;
};

}  // namespace NS_ZARN
