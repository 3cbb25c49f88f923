// The environment of every talk machine: answers the talk script's numbered queries
// about the talking character, the player, the conversation, the menus, the player's
// game data, event flags and the online bonfire data. One per talk unit, bound to one
// talking character (its talk id) and its talk instance. Main thread only.
//
// The characters are reached through TalkEnvWorld (installed by the game's talk
// services); without it every character is missing and answers its neutral value.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class NpcTalkIns;
struct TalkSlotRecord;

// What the queries ask of the characters. The player is the debug focus character when
// one is selected, else the local player; a missing character answers false.
class TalkEnvWorld {
 public:
  virtual ~TalkEnvWorld() {}
  virtual bool GetNpcPlacement(tl_int32 talkId, tl_float32 (&position)[3], tl_float32 (&front)[3]) = 0;
  virtual bool GetPlayerPlacement(tl_float32 (&position)[3], tl_float32 (&front)[3]) = 0;
  // The distance to the nearest active character hostile to the talking character (its
  // team type; 15 while a special effect of state kind 132 is active); false for none.
  virtual bool GetNearestHostileDistance(tl_int32 talkId, tl_float32* distance) = 0;
  virtual bool GetNpcHp(tl_int32 talkId, tl_int32* hp, tl_int32* maxHp) = 0;
  virtual bool GetPlayerHp(tl_int32* hp, tl_int32* maxHp) = 0;
  // The position of the character's AI target; false without one.
  virtual bool GetNpcAiTargetPosition(tl_int32 talkId, tl_float32 (&position)[3]) = 0;
  virtual bool IsPlayerHandle(tl_int32 handle) = 0;
  // The local player's CHR_TYPE; -1 without the local player.
  virtual tl_int32 GetLocalPlayerChrType() = 0;
  // From the character's instance state record; true for a missing character.
  virtual bool IsNpcInactive(tl_int32 talkId) = 0;
  virtual bool IsNpcPresent(tl_int32 talkId) = 0;
  // The session has members or the party counts two or more players.
  virtual bool IsMultiplay() { return false; }
  // The warp dialog's and the ranking dialog's open flags.
  virtual bool IsWarpDialogOpen() { return false; }
  virtual bool IsRankingDialogOpen() { return false; }
  // The player's left- or right-hand weapon at or below its repair threshold.
  virtual bool IsPlayerWeaponDamaged() { return false; }
};

namespace TalkEnvLinks {
void SetWorld(TalkEnvWorld* world);
TalkEnvWorld* GetWorld();
}  // namespace TalkEnvLinks

// a op b for the talk scripts' comparison codes: 0 =, 1 >, 2 <, 3 >=, 4 <=, 5 !=; any
// other code false.
bool TalkCompare(tl_int32 a, tl_int32 op, tl_int32 b);

class VaRerezTalkEnv : public VaRerez::VaRerezEnvironment {
 public:
  VaRerezTalkEnv(TalkSlotRecord* unit, tl_int32 talkId, tl_int32 unitIndex, NpcTalkIns* talk)
      : unit_(unit), talkId_(talkId), unitIndex_(unitIndex), talk_(talk) {}
  ~VaRerezTalkEnv() override {}

  VaRerez::VaRerezValue Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine* machine) override;
  // Before each machine step: the player-seen-special and character-inactive flags.
  void Refresh();

  bool IsPlayerSeenSpecial() const { return playerSeenSpecial_; }
  bool IsCharacterInactive() const { return characterInactive_; }
  tl_int32 GetTalkId() const { return talkId_; }
  tl_int32 GetUnitIndex() const { return unitIndex_; }

 private:
  TalkSlotRecord* unit_;
  tl_int32 talkId_;
  tl_int32 unitIndex_;
  NpcTalkIns* talk_;
  bool playerSeenSpecial_ = false;
  bool characterInactive_ = false;
};

}  // namespace NS_ZARN
