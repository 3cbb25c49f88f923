// The save-load jobs: one job state for the whole game (0 idle, 1 saving, 2 loading,
// 3 loaded and waiting to be collected). Every request is refused unless the state is
// 0; a refused or failed request keeps its request flag so it is served again.
#include <cstring>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kCharacterSlots = 10;

// A zeroed slot buffer of the default heap, freed when it goes.
class SlotBuffer {
 public:
  SlotBuffer() : data_(TLGetDefaultHeap()->Allocate(GameMan::kSlotImageSize)) {
    // No heap leftovers reach the save file.
    if (data_) std::memset(data_, 0, GameMan::kSlotImageSize);
  }
  ~SlotBuffer() {
    if (data_) TLGetDefaultHeap()->Free(data_);
  }
  SlotBuffer(const SlotBuffer&) = delete;
  SlotBuffer& operator=(const SlotBuffer&) = delete;
  void* Get() const { return data_; }

 private:
  void* data_;
};

bool IsCharacterSlot(tl_int32 slot) { return slot >= 0 && slot < kCharacterSlots; }

}  // namespace

bool GameMan::RequestSlotSave(tl_int32 slot, tl_int32 flag, tl_int32 erase) {
  if (saveLoadState != 0) return false;
  if (slot == -1) slot = saveSlotIndex;
  if (!IsCharacterSlot(slot)) {
    profileSaveRequested = 0;
    return false;
  }
  GameManLinks& links = Links();
  SlotBuffer buffer;
  if (!buffer.Get()) return false;
  bool built;
  if (erase == 1) {
    links.SetProfileSlotUsed(slot, false);
    built = true;
  } else {
    links.SetProfileSlotUsed(slot, true);
    links.UpdateSlotFromPlayer(slot);
    built = SerializeSaveSlot(buffer.Get());
  }
  lastProfileSaveTime = links.GetLocalNow();
  if (!built || !links.StartSave(flag, slot, buffer.Get())) return false;
  BeginSaveTicket();
  saveLoadState = 1;
  profileSaveRequested = 0;
  // The profile entry holds the summary the title lists the characters by (name, level,
  // play time, place): it goes to the file with the character's save, kept to be written
  // with the autosaves or at the stop, so the list never shows an older character than
  // the slot holds. An erase is followed by the profile entry's own save.
  if (erase != 1) KeepProfileEntry(links);
  return true;
}

void GameMan::KeepProfileEntry(GameManLinks& links) {
  if (!links.HasOptionRecord()) return;
  SlotBuffer buffer;
  if (!buffer.Get()) return;
  TLIO::TLMemoryOutputStream stream(buffer.Get(), kSlotImageSize);
  // The caller's byte of the profile entry's last save (whether the next start tells the
  // player the journey goes on): a quit's save says no, and the saves after it keep that.
  const bool written = links.WriteOptionData(profileEntryByte, stream);
  stream.Close();
  if (written) links.KeepSave(kOptionSlot, buffer.Get());
}

bool GameMan::RequestOptionSave(tl_int32 flag, tl_uint8 arg) {
  if (!IsCharacterSlot(saveSlotIndex)) {
    optionSaveRequested = 0;
    optionSaveArg = 0;
    return false;
  }
  GameManLinks& links = Links();
  if (saveLoadState != 0 || !links.HasOptionRecord()) return false;
  SlotBuffer buffer;
  if (!buffer.Get()) return false;
  TLIO::TLMemoryOutputStream stream(buffer.Get(), kSlotImageSize);
  // A short write hands nothing on: a half-written option slot is never saved.
  const bool written = links.WriteOptionData(arg, stream);
  stream.Close();
  lastOptionSaveTime = links.GetLocalNow();
  if (!written || !links.StartSave(flag, kOptionSlot, buffer.Get())) return false;
  profileEntryByte = arg;
  saveLoadState = 1;
  optionSaveRequested = 0;
  optionSaveArg = 0;
  return true;
}

bool GameMan::RequestOptionLoad(tl_int32 flag) {
  if (saveLoadState != 0 || !Links().StartLoad(kOptionSlot, flag)) return false;
  saveLoadState = 2;
  return true;
}

bool GameMan::RequestSlotLoad(tl_int32 slot) {
  if (saveLoadState != 0 || !IsCharacterSlot(slot)) return false;
  GameManLinks& links = Links();
  if (!links.IsProfileSlotUsed(slot) || !links.StartLoad(slot, 0)) return false;
  saveLoadState = 2;
  return true;
}

bool GameMan::RequestFormatSaveFile() {
  if (saveLoadState != 0) return false;
  GameManLinks& links = Links();
  lastOptionSaveTime = links.GetLocalNow();
  if (!links.CreateSaveFile()) return false;
  saveLoadState = 1;
  return true;
}

tl_int32 GameMan::PollLoad(tl_uint8 discard, tl_int32 code) {
  const tl_int32 status = Links().PollLoadStatus(discard, code);
  if (status == 0) {
    saveLoadState = 3;
  } else if (status != 1) {
    saveLoadState = 0;
  }
  return status;
}

tl_int32 GameMan::PollSave(tl_float32 timeout) {
  const tl_int32 status = Links().PollSaveStatus(timeout);
  if (status != 1) {
    // Only a save that was written (or had nothing to write: no job) counts as completed.
    if (status == 0 || status == 4) {
      EndSaveTicket();
    } else {
      DropSaveTicket();
    }
    saveLoadState = 0;
  }
  return status;
}

bool GameMan::FinishSaveLoadJob(void* buffer) {
  if (saveLoadState != 3) return false;
  const bool copied = Links().CopyLoadedData(buffer);
  saveLoadState = 0;
  return copied;
}

}  // namespace NS_ZARN
