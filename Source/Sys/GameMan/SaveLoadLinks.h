// The game manager's gate to the save/load manager: its requests and polls, with the
// codes the manager answers (4 Idle while it does not exist). Layered over the
// program's other game-manager links.
//
// A save of the slot in use that the game manager serves for a profile request alone
// (the autosave and the menus' saves as they close) may wait and coalesce; a save that
// comes with an option request (quit, rest, map change, the ending), one with an icon
// (the title's) and the option slot's are written at once.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

template <class Base>
class SaveLoadGameManLinks : public Base {
 public:
  // The flag of a save is the icon kind (0 none, 1 to 3 "ICON01" .. "ICON03").
  bool StartSave(tl_int32 flag, tl_int32 slot, const void* image) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->RequestSaveSlot(flag, slot, image, TimingOf(flag, slot));
  }
  static SaveTiming TimingOf(tl_int32 flag, tl_int32 slot) {
    const GameMan* game = GameMan::GetInstance();
    const bool autosave = game && flag == 0 && slot >= 0 && slot < ZarnSaveLoadMan::kProfileSlot &&
                          slot == game->saveSlotIndex && game->profileSaveRequested && !game->optionSaveRequested;
    return autosave ? kSaveCoalesced : kSaveAtOnce;
  }
  bool KeepSave(tl_int32 slot, const void* image) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->KeepSlotImage(slot, image);
  }
  bool StartLoad(tl_int32 slot, tl_int32 flag) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->RequestLoadSlot(slot, flag);
  }
  bool CreateSaveFile() override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->RequestCreateSaveFile();
  }
  tl_int32 PollLoadStatus(tl_uint8 discard, tl_int32 code) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man ? man->PollLoad(discard != 0, code) : kSaveLoadIdle;
  }
  // A save answered without a write (its image kept for later, or the file holding the
  // same bytes) while the last write failed is not done: the game is told that failure
  // until a write works again.
  tl_int32 PollSaveStatus(tl_float32 timeout) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    if (!man) return kSaveLoadIdle;
    const tl_int32 code = man->PollSave(timeout);
    const tl_int32 last = man->GetLastSaveResult();
    if (code == kSaveLoadDone && last != kSaveLoadDone && last != kSaveLoadIdle) return last;
    return code;
  }
  bool CopyLoadedData(void* buffer) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->FetchLoadedEntry(buffer);
  }
};

}  // namespace NS_ZARN
