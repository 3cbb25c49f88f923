// The game manager's gate to the game-data manager: made with the other companions
// (after the event side, before the rules) and dropped before them; its section of the
// character slot, the disconnection points and revival counters after the network
// section, and the profile entry. Slot reads are staged: the game data takes in what a
// slot holds only when the whole image was read. Layered over the program's other
// game-manager links.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace NS_ZARN {

// What the game data is made with: the PC settings store and the debug-menu root.
struct GameDataCreateArgs {
  PcOptionSettings* settings = nullptr;
  DbgMenuItemNode* debugRoot = nullptr;
};
inline GameDataCreateArgs& GameDataCreateArgsSlot() {
  static GameDataCreateArgs args;
  return args;
}

template <class Base>
class GameDataGameManLinks : public Base {
 public:
  void CreateCompanions(GameMan& man) override {
    Base::CreateCompanions(man);
    const GameDataCreateArgs& args = GameDataCreateArgsSlot();
    GameDataMan::CreateGameDataMan(args.settings, args.debugRoot);
  }
  void DestroyCompanions() override {
    GameDataMan::DeleteGameDataMan();
    Base::DestroyCompanions();
  }

  bool WriteSaveSection(TLIO::TLOutputStream& stream, tl_int32* header, const GameMan& man) override {
    GameDataMan* data = GameDataMan::GetInstance();
    if (!data) return false;
    GameDataSlotContext context;
    context.returnPointEntityId = man.returnPointEntityId;
    context.inPlay = man.inOwnWorld != 0;
    // While visiting, the clear count in the game data is the host's: the slot keeps the
    // player's own, which the visit put aside.
    context.hasPendingClearCount = man.saveValueSet != 0;
    context.pendingClearCount = static_cast<tl_int32>(man.saveValue);
    // The type a load restores: 8 unless a player character of another type is in play.
    const PlayerGameData* player = data->GetLocalPlayerGameData();
    const tl_int32 type = player ? player->param.ChrType : 0;
    context.loadChrType = !this->HasLocalPlayer() || type == 0 || type == 8 ? 8 : 0;
    return data->WriteSlotSection(stream, header, context);
  }
  bool ReadSaveSection(tl_int32 version, TLIO::TLInputStream& stream, SlotGameDataMarks& marks) override {
    GameDataMan* staged = Staged();
    if (!staged) return false;
    GameDataSlotContext context;
    if (!staged->ReadSlotSection(stream, version, context)) return false;
    marks.returnPointEntityId = context.returnPointEntityId;
    marks.savedWhileVisiting = context.savedOutsidePlay;
    return true;
  }
  bool WriteSaveExtra(TLIO::TLOutputStream& stream) override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data && data->WriteLanCutPoint(stream);
  }
  bool ReadSaveExtra(tl_int32 version, TLIO::TLInputStream& stream) override {
    GameDataMan* staged = Staged();
    return staged && staged->ReadLanCutPoint(stream, version);
  }
  bool WriteSaveExtra2(TLIO::TLOutputStream& stream) override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data && data->WriteRevivalCounters(stream);
  }
  bool ReadSaveExtra2(TLIO::TLInputStream& stream) override {
    GameDataMan* staged = Staged();
    return staged && staged->ReadRevivalCounters(stream);
  }
  bool WriteOptionData(tl_uint8 byte, TLIO::TLOutputStream& stream) override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data && data->WriteProfileEntry(stream, byte);
  }
  bool WriteProfileCopy(TLIO::TLOutputStream& stream) override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data && data->WriteProfileCopy(stream);
  }
  bool ReadProfileCopy(TLIO::TLInputStream& stream) override {
    GameDataMan* data = GameDataMan::GetInstance();
    return data && data->ReadProfileCopy(stream);
  }

  void BeginSlotRead() override {
    Base::BeginSlotRead();
    if (GameDataMan* data = GameDataMan::GetInstance()) data->BeginStagedRead();
  }
  void EndSlotRead(bool commit) override {
    if (GameDataMan* data = GameDataMan::GetInstance()) data->EndStagedRead(commit);
    Base::EndSlotRead(commit);
  }

 private:
  static GameDataMan* Staged() {
    GameDataMan* data = GameDataMan::GetInstance();
    return data ? data->GetStaged() : nullptr;
  }
};

}  // namespace NS_ZARN
