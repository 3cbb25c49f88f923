// The character frame's gates: the action controller's words that the vital values read,
// the player game data's HeroPoint and attuned magic, the shared random generator and the
// AI's think. Installed by the neighbours (tests install fakes); the base answers from the
// services of this program where they exist (the game data's humanity word and magic
// block, ChrActionServices.cpp) and gives the neutral answer for the rest.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrCtrl;
class ChrIns;
class ChrManipulator;
struct NpcParamRef;
class PlayerGameData;

class ChrFrameLinks {
 public:
  virtual ~ChrFrameLinks() {}
  // The action controller's death-blocking action flag.
  // Default: the action controller's flags in this program hold no death-blocking flag.
  virtual bool IsDeathBlocked(const ChrCtrl* ctrl) { return (void)ctrl, false; }
  // The action controller's extra super-armour value.
  // Default: the action controller in this program keeps no extra super armour; none is added.
  virtual tl_float32 GetExtraSuperArmor(const ChrCtrl* ctrl) { return (void)ctrl, 0.0f; }
  // The action controller's break-hold flag.
  // Default: the action controller's flags in this program hold no break-hold flag.
  virtual bool IsBreakHeld(const ChrCtrl* ctrl) { return (void)ctrl, false; }
  // HeroPoint of the player game data (0..99): its humanity word (0 without data).
  virtual tl_int32 GetHeroPoint(const PlayerGameData* data);
  virtual void SetHeroPoint(PlayerGameData* data, tl_int32 value);
  // The next value (0..1) of the game's shared generator (the game manager's).
  virtual tl_float32 NextSharedRandom();
  // The magic block of the player game data: whether n uses of the spell are left
  // (unlimited spells always), and the change of its uses by delta (answers the uses).
  // The base asks the data's attuned magic (EquipMagicData); without it no uses are left.
  virtual bool HasMagicUses(const PlayerGameData* data, tl_int32 magicId, tl_int32 n);
  virtual tl_int32 AddMagicUses(PlayerGameData* data, tl_int32 magicId, tl_int32 delta);
  // The think object of an AI manipulator (null: none), its mode word and its flag byte
  // (through the AI's think hooks, SetChrAiThinkHooks; none without them).
  virtual void* GetAiThink(ChrManipulator* ai);
  virtual void SetAiThinkMode(void* think, tl_uint32 mode);
  virtual void RaiseAiThinkFlag(void* think);
  // The NPC row's knockback distance of a super-armour break (0: none).
  // Default: the NPC row's offset of the break knockback is not given; no knockback.
  virtual tl_float32 GetBreakKnockback(const NpcParamRef& npc) { return (void)npc, 0.0f; }
  // Whether an event animation plays on the character.
  virtual bool HasEventAnimation(const ChrIns& chr) { return (void)chr, false; }
  // The think's object notice: a map object handed to the AI.
  virtual void NotifyAiThinkObject(void* think, void* object);
};

// What the AI gives the character frame for the think of an AI manipulator: the think
// (null: none), its mode word, its flag byte and its object notice. Installed by the AI;
// null removes them. The caller keeps the record alive while installed.
struct ChrAiThinkHooks {
  void* (*getThink)(ChrManipulator* ai) = nullptr;
  void (*setMode)(void* think, tl_uint32 mode) = nullptr;
  void (*raiseFlag)(void* think) = nullptr;
  void (*notifyObject)(void* think, void* object) = nullptr;
};
void SetChrAiThinkHooks(const ChrAiThinkHooks* hooks);

// The process-wide state of the random animation-blend value: the debug overrides, the
// addends ("敵アニメブレンド加算値A/B") and the running percentages (-1: not drawn yet).
struct ChrAnimBlendState {
  tl_float32 overrides[2] = {0.0f, 0.0f};
  tl_int32 addends[2] = {31, 23};
  tl_int32 percents[2] = {-1, -1};
};
ChrAnimBlendState& GetChrAnimBlendState();

ChrFrameLinks& GetChrFrameLinks();
void SetChrFrameLinks(ChrFrameLinks* links);

}  // namespace NS_ZARN
