// The game manager's gate to the save/load manager: its requests and polls, with the
// codes the manager answers (4 Idle while it does not exist). Layered over the
// program's other game-manager links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

template <class Base>
class SaveLoadGameManLinks : public Base {
 public:
  // The flag of a save is the icon kind (0 none, 1 to 3 "ICON01" .. "ICON03").
  bool StartSave(tl_int32 flag, tl_int32 slot, const void* image) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->RequestSaveSlot(flag, slot, image);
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
  tl_int32 PollSaveStatus(tl_float32 timeout) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man ? man->PollSave(timeout) : kSaveLoadIdle;
  }
  bool CopyLoadedData(void* buffer) override {
    ZarnSaveLoadMan* man = ZarnSaveLoadMan::FindInstance();
    return man && man->FetchLoadedEntry(buffer);
  }
};

}  // namespace NS_ZARN
