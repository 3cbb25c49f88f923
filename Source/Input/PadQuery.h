// The game's gated input queries: the small functions through which character
// control, events, cameras, combat and the game-flow steps read a pad. Each answers
// one input of the pad's device under the game's gating rules: no action input while
// a menu is up or a talk is running.
//
// The game systems that gate the queries are reached through narrow links, one per
// family (menus, talk, action-button prompts, cutscenes, the player character, the
// game data). A family without a link counts as absent: no menu state, no talk, no
// prompt, no cutscene, no player character, no option data and no saved character.
// A pad without a device (or whose device has no engine input device: headless, or
// its creation failed) answers "no input": false, 0 and a zero stick. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class BasePad;

// What the queries read of the menu manager.
class PadQueryMenuLink {
 public:
  virtual ~PadQueryMenuLink() {}
  // The bit set of the open or pending menu states; 0 when none is active.
  virtual tl_uint32 GetMenuStateFlags() const = 0;
  virtual tl_int32 GetDialogKind() const = 0;
  // 1 to 4 block the gesture menu.
  virtual tl_int32 GetMode() const = 0;
  virtual tl_int32 GetRequestLock() const = 0;
  // Above 0 it blocks several queries.
  virtual float GetBlockingTimer() const = 0;
};

// What the queries read of the world talk manager.
class PadQueryTalkLink {
 public:
  virtual ~PadQueryTalkLink() {}
  // Above 0 while a talk holds the action input back.
  virtual float GetInputHoldTime() const = 0;
  virtual bool IsTalkRunning() const = 0;
};

// A player character as the queries see it.
class PadQueryCharacter {
 public:
  virtual ~PadQueryCharacter() {}
  virtual bool IsDead() const = 0;
  virtual tl_int32 GetHp() const = 0;
  virtual bool GetStatusBit0() const = 0;
  // The kind of the current throw record; 0 without one.
  virtual tl_int32 GetThrowKind() const = 0;
  // Whether an active special effect has that state kind.
  virtual bool HasActiveSpecialEffectState(tl_int32 kind) const = 0;
};

// The rest of the world: action-button prompts, the cutscene step, the player
// character, the option data and the save data.
class PadQueryWorldLink {
 public:
  virtual ~PadQueryWorldLink() {}
  // The listed action-button prompts whose flag 0x10 is clear.
  virtual tl_int32 CountActionButtonPrompts() const = 0;
  // A cutscene step exists and plays.
  virtual bool IsCutscenePlaying() const = 0;
  // The world character manager's debug-selected character, else the local player;
  // null when neither exists.
  virtual const PadQueryCharacter* GetFocusCharacter() const = 0;
  // False while there is no option data.
  virtual bool HasOptionData() const = 0;
  // The camera direction bytes of the option data (1 by default, 0 reverses).
  virtual tl_uint8 GetCameraXDirection() const = 0;
  virtual tl_uint8 GetCameraYDirection() const = 0;
  // The save data's character count.
  virtual tl_int32 GetSaveCharacterCount() const = 0;
};

namespace PadQuery {

// The links (each may be null: that family is absent).
void SetMenuLink(const PadQueryMenuLink* link);
// The menu link's open or pending menu states (0 without a link).
tl_uint32 GetMenuStateFlags();
// Whether a menu or a talk takes the pad from the character's inputs (the gate of the
// menu-and-talk gated inputs).
bool IsPadTaken();
void SetTalkLink(const PadQueryTalkLink* link);
void SetWorldLink(const PadQueryWorldLink* link);
const PadQueryWorldLink* GetWorldLink();

bool IsBit78(const BasePad& pad);
bool IsBit54(const BasePad& pad);
bool IsBit69(const BasePad& pad);
bool IsBit92(const BasePad& pad);
bool IsBit91(const BasePad& pad);
bool IsBit85(const BasePad& pad);
bool IsBit67(const BasePad& pad);
bool IsBit65(const BasePad& pad);
bool IsBit63(const BasePad& pad);
bool IsBit62(const BasePad& pad);
bool IsBit61(const BasePad& pad);
bool IsBit60(const BasePad& pad);
bool IsBit59(const BasePad& pad);

// Bit 89 minus bit 88: 1 down, -1 up, 0 for both or none.
tl_int32 GetMenuVerticalStep(const BasePad& pad);
bool IsChangeArmStyleSingle(const BasePad& pad);
bool IsChangeArmStyleMulti(const BasePad& pad);
bool IsGestureRequested(const BasePad& pad);
bool IsUseItemHeld(const BasePad& pad);
bool IsActionPressed(const BasePad& pad);
bool IsMenuOpenPressed(const BasePad& pad);
// How many of bits 105 to 112 are on.
tl_int32 CountActionButtons(const BasePad& pad);
// The stick of analogs (20, 21) with the dead zone into out; returns out.
float* GetMoveStick2(const BasePad& pad, float* out);
float GetMoveX(const BasePad& pad);
float GetMoveY(const BasePad& pad);
float GetTurnXRaw(const BasePad& pad);
float GetTurnYRaw(const BasePad& pad);
float GetTurnX(const BasePad& pad);
float GetTurnY(const BasePad& pad);

}  // namespace PadQuery

}  // namespace NS_ZARN
