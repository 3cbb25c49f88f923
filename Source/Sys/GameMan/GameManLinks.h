// The game manager's one gate to the companions that other subsystems own: the event
// flags and the event system state, the game data (profile summary, options, its slot
// blocks), the save/load manager, the world managers, the online manager, the session's
// party and pre-summon records, the downloadable content, the pad and the graphics
// manager's gammas, and the clock and tick count.
//
// The base answers as the program does while those subsystems are absent: nothing is
// there, every write and read fails, every request is refused. The clock is the local
// time and the tick count the runtime timer's counter.
//
// Slot reads are staged: between BeginSlotRead and EndSlotRead a companion keeps what it
// reads aside and takes it in only when EndSlotRead is told to commit, so a damaged image
// changes nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace NS_ZARN {

class GameMan;

// What the game data hands back from its slot section.
struct SlotGameDataMarks {
  tl_int32 returnPointEntityId = -1;
  bool savedWhileVisiting = false;
};

class GameManLinks {
 public:
  virtual ~GameManLinks() {}

  // ---- time
  virtual TLDateTime GetLocalNow();
  virtual tl_uint64 GetTickCount();

  // ---- companions made and dropped with the manager (event system state, event flag
  // manager, event record, game data, game rule, pre-summon record, session manager)
  virtual void CreateCompanions(GameMan&) {}
  virtual void DestroyCompanions() {}

  // ---- per frame
  // The registered game option block; a byte by its offset in the option record (the
  // sixteen option bytes stand at offsets 4 to 19; 0 elsewhere or without a block).
  virtual bool HasOptionRecord();
  virtual tl_uint8 GetOptionByte(tl_int32 offset);
  // The pad's rumble strength scale and the three destination flip gammas.
  virtual void ApplyOptions(tl_float32, tl_float32) {}
  // Default: the session's own step advances the party record every frame (the program's
  // StepSession), so the game manager's update leaves it.
  virtual void UpdatePartyRecord(tl_float32) {}

  // ---- the session's pre-summon record
  // Default: no pre-summon record is laid out, so there is no character type to take.
  virtual tl_int32 GetPreSummonChrType() { return 0; }
  // Default: no pre-summon record is laid out, so there is nothing to clear.
  virtual void ClearPreSummonRecord() {}

  // ---- event flags and the event system state
  virtual bool HasEventSystemState() { return false; }
  virtual bool IsEventFlagManActive() { return false; }
  virtual void SetEventFlag(tl_int32) {}
  virtual bool WriteEventFlags(TLIO::TLOutputStream&) { return false; }
  virtual bool ReadEventFlags(tl_int32, TLIO::TLInputStream&) { return false; }

  // ---- game data
  // Writes its blocks, fills header words 2 and 5-12.
  virtual bool WriteSaveSection(TLIO::TLOutputStream&, tl_int32*, const GameMan&) { return false; }
  virtual bool ReadSaveSection(tl_int32, TLIO::TLInputStream&, SlotGameDataMarks&) { return false; }
  virtual bool WriteSaveExtra(TLIO::TLOutputStream&) { return false; }
  virtual bool ReadSaveExtra(tl_int32, TLIO::TLInputStream&) { return false; }
  // 12 bytes: an 8-byte and a 4-byte value.
  virtual bool WriteSaveExtra2(TLIO::TLOutputStream&) { return false; }
  virtual bool ReadSaveExtra2(TLIO::TLInputStream&) { return false; }
  virtual bool WriteOptionData(tl_uint8, TLIO::TLOutputStream&) { return false; }
  // The profile entry's own values a character slot carries a copy of (the option bytes
  // and the grade): written, and read back into the game data.
  // Default: without game data there are no values to copy.
  virtual bool WriteProfileCopy(TLIO::TLOutputStream&) { return false; }
  // Default: without game data there is nothing to take the copy into.
  virtual bool ReadProfileCopy(TLIO::TLInputStream&) { return false; }
  // The registered profile summary's (without one: false and nothing).
  virtual bool IsProfileSlotUsed(tl_int32 slot);
  virtual void SetProfileSlotUsed(tl_int32 slot, bool used);
  virtual void UpdateSlotFromPlayer(tl_int32 slot);

  // ---- staged slot reads
  virtual void BeginSlotRead() {}
  virtual void EndSlotRead(bool) {}

  // ---- world managers
  virtual bool HasLocalPlayer() { return false; }
  virtual bool HasWorldChrMan() { return false; }
  // Null: the size of the character-state block; else writes it and returns its size.
  virtual tl_int32 SerializeChrState(void*) { return 0; }
  virtual bool HasWorldObjMan() { return false; }
  virtual tl_int32 GetObjSaveDataSize() { return 0; }
  virtual void WriteObjSaveData(void*) {}

  // ---- online manager
  virtual bool WriteNetSaveData(TLIO::TLOutputStream&) { return false; }
  virtual bool ReadNetSaveData(tl_int32, TLIO::TLInputStream&) { return false; }

  // ---- downloadable content
  // Default: no downloadable content exists on this platform.
  virtual bool IsDlcPresent() { return false; }

  // ---- save/load manager (status codes as it reports them)
  // Takes its own copy of the buffer when it accepts it: the caller frees it at once.
  virtual bool StartSave(tl_int32, tl_int32, const void*) { return false; }
  // Keeps an image of the slot to be written with the autosaves' next write (at the
  // latest when the program stops), answering nothing: the profile entry that goes with
  // a character's save. Takes its own copy.
  // Default: without a save/load manager nothing is kept.
  virtual bool KeepSave(tl_int32, const void*) { return false; }
  virtual bool StartLoad(tl_int32, tl_int32) { return false; }
  virtual bool CreateSaveFile() { return false; }
  virtual tl_int32 PollLoadStatus(tl_uint8, tl_int32) { return 4; }
  virtual tl_int32 PollSaveStatus(tl_float32) { return 4; }
  virtual bool CopyLoadedData(void*) { return false; }
};

}  // namespace NS_ZARN
