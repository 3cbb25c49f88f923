// The pad manipulator's environment in the game: the pad of the current user through
// the map-walk pad and the game's gated input queries, the character (its debug bits,
// special effects, equipment assembly, weapon rows and event animations) through its
// instance and controller, the replay file through the engine's file system. What
// belongs to the systems above the characters (menus and talk state words, the session,
// the game data, lock-on) goes through PadManipulatorGameLinks, which the program
// installs.
#pragma once

#include "Source/Chr/PadManipulator.h"

namespace NS_ZARN {

class BasePad;
class ChrIns;

class PadManipulatorGameLinks {
 public:
  virtual ~PadManipulatorGameLinks() {}
  virtual bool IsLockedOn(const ChrIns& chr) { return (void)chr, false; }
  virtual bool GetLockTargetPoint(const ChrIns& chr, Vec4* out) { return (void)chr, (void)out, false; }
  virtual bool GetLockOnTarget(ManipulatorTarget* out) { return (void)out, false; }
  // Default: 0: the character keeps no arm-style record (no rule gives its weapon ids and motion
  // categories per hand and slot), so the toggle's one exception, a third value of 42, never holds.
  virtual tl_int32 GetArmStyleThirdValue(const ChrIns& chr) { return (void)chr, 0; }
  virtual bool HasCurrentTarget(const ChrIns& chr, tl_float32 outPoint[3]) { return (void)chr, (void)outPoint, false; }
  virtual tl_uint32 GetMachineState(const ChrIns& chr, tl_int32 machine) { return (void)chr, (void)machine, 0; }
  virtual tl_int32 GetMenuWord(tl_int32 word) { return (void)word, 0; }
  virtual void SetMenuWord(tl_int32 word, tl_int32 value) { (void)word, (void)value; }
  virtual bool DialogBlocking() { return false; }
  virtual void SendStatus(tl_int32 packetKind, const tl_uint8 (&record)[PadStatusRecord::kSize]) {
    (void)packetKind, (void)record;
  }
};

// A pad manipulator over the game environment of the character (it owns the
// environment); null when memory runs out.
PadManipulator* CreateGamePadManipulator(ChrIns& chr);

PadManipulatorGameLinks& GetPadManipulatorGameLinks();
void SetPadManipulatorGameLinks(PadManipulatorGameLinks* links);

class PadManipulatorGameEnv : public PadManipulatorEnv {
 public:
  // The character the pad drives; its controller is read at each call.
  explicit PadManipulatorGameEnv(ChrIns* chr) : chr_(chr) {}
  // The debug pad follows the debug selection.
  void SetChr(ChrIns* chr) { chr_ = chr; }

  bool Held(tl_int32 input) override;
  bool Pressed(tl_int32 input) override;
  tl_float32 Analog(tl_int32 input) override;
  bool PadTaken() override;
  bool IsPlayerCharacter() override;
  bool GetParamRowWord(tl_int32 word, tl_int32* out) override;
  Vec4 GetAngles() override;
  Vec4 GetPosition() override;
  bool IsRestricted() override;
  bool NoMove() override;
  bool NoAttack() override;
  bool IsLockedOn() override;
  bool GetLockTargetPoint(Vec4* out) override;
  tl_float32 GetEyeHeight() override;
  bool GetLockOnTarget(ManipulatorTarget* out) override { return GetPadManipulatorGameLinks().GetLockOnTarget(out); }
  tl_int32 GetHp() override;
  tl_int32 GetMaxHp() override;
  tl_int32 GetArmStyle() override;
  tl_int32 GetArmStyleThirdValue() override;
  bool IsPlayingEventAnimation() override;
  bool GetWeaponRow(bool right, tl_int32 armStyle, PadWeaponRow* out) override;
  bool HasCurrentTarget(tl_float32 outPoint[3]) override;
  tl_int32 GetWalkState() override;
  bool IsRecording() override;
  tl_int32 GetRecordFileNumber() override;
  ActionFlags* GetActionFlags() override;
  void SetCommandResetRequest() override;
  tl_uint32 GetMachineState(tl_int32 machine) override;
  tl_uint32 GetEventAnimWord() override;
  tl_int32 GetMenuWord(tl_int32 word) override { return GetPadManipulatorGameLinks().GetMenuWord(word); }
  void SetMenuWord(tl_int32 word, tl_int32 value) override { GetPadManipulatorGameLinks().SetMenuWord(word, value); }
  bool DialogBlocking() override { return GetPadManipulatorGameLinks().DialogBlocking(); }
  bool PendingMenuRequest(tl_int32 kind) override;
  tl_int32 GetEquipAlternative(tl_int32 group) override;
  tl_int32 GetGestureMenuSelection() override;
  bool GetGestureSlotKind(tl_int32 slot, tl_int32* kind) override;
  // The controller's pad request override (-1 none).
  tl_int32 GetDebugGestureKind() override;
  void SendStatus(tl_int32 packetKind, const tl_uint8 (&record)[PadStatusRecord::kSize]) override {
    GetPadManipulatorGameLinks().SendStatus(packetKind, record);
  }
  // Written through the engine's file system; a file that could not be written whole
  // is deleted again.
  bool WriteReplayFile(const char* name, const std::vector<tl_uint8>& bytes) override;
  bool GetPlayerSummary(tl_uint8 (&out)[112]) override;

 private:
  ChrIns* chr_;
};

}  // namespace NS_ZARN
