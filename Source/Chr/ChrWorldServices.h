// The characters' links that the game data manager and the characters' own controllers
// answer: the AI-player game data records of player-bodied characters (taken at creation,
// filled from their chara-init row, given back when they leave), the reset special
// effects, and the controller's generated and dead collision bits. The field's character
// links stand on the first; the program installs the other two.
#pragma once

#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

class ChrWorldServiceLinks : public ChrWorldLinks {
 public:
  // A free extra player record of the game data manager (40 of them; null when all are
  // taken or without the manager), filled from the chara-init row; its player number.
  void* AllocAiPlayerData(tl_int32 charaInitId, tl_int32& playerNo) override;
  // A re-created player-bodied character's record filled again from its row.
  void RefillFromCharaInit(ChrIns& chr, tl_int32 charaInitId) override;
  // The effect goes to the character's own list, from itself.
  void AddSpecialEffect(ChrIns& chr, tl_int32 effectId) override;
  // Bit 8 (0x100) of the controller's collision-state flags, then its filter.
  void SetCtrlGeneratedBit(ChrIns& chr, bool on) override;
};

class ChrGameDataServiceLinks : public ChrGameDataLinks {
 public:
  // The player-bodied character's extra record goes back to the game data manager and the
  // character no longer names it (the local and remote players' records stay).
  void ReleaseChrData(ChrIns& chr) override;
};

class ChrCtrlServiceLinks : public ChrCtrlLinks {
 public:
  // Bit 6 (0x40, dead) of the collision-state flags cleared; the filter follows.
  void ReviveCollisionFilter(ChrCtrl* ctrl) override;
};

}  // namespace NS_ZARN
