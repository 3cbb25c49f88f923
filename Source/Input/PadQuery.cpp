/*
 * Answers input questions about a pad by combining its raw bits and sticks with gates read from
 * the menu, talk and world links. A gate that returns true blocks the input, and a query asks its
 * gates anew on each call, so nothing is remembered between frames except the three link pointers.
 * The queries differ mainly in which gates they use, and some use none. Stick queries share one
 * helper that supplies zeros when there is no input device.
 */
#include "Source/Input/PadQuery.h"

#include "Source/Input/GamePad.h"
#include "Source/Input/PadDevice.h"

namespace NS_ZARN {

namespace {

// Borrowed pointers: a link must stay alive until it is replaced or set to null.
const PadQueryMenuLink* g_menu = nullptr;
const PadQueryTalkLink* g_talk = nullptr;
const PadQueryWorldLink* g_world = nullptr;

// Bits 7, 11 and 31 do not count as an open menu.
constexpr tl_uint32 kIgnoredMenuBits = (1u << 7) | (1u << 11) | (1u << 31);

tl_uint32 MenuFlags() { return g_menu ? g_menu->GetMenuStateFlags() : 0; }
// Stricter than MenuGate, since the ignored bits count here. With flags 0x80 this is true while
// MenuGate is false.
bool AnyMenuState() { return MenuFlags() != 0; }
bool MenuGate() { return (MenuFlags() & ~kIgnoredMenuBits) != 0; }
// Closed unless the only open menu is state 8 with a dialog of kind 0 or 9.
bool MenuUnlessDialogGate() {
  // Flags 0x88 mask to 8, so the dialog kind decides: kind 9 leaves the input open and kind 1
  // blocks it. Flags 0x0C mask to 12 and block whatever the kind.
  const tl_uint32 masked = MenuFlags() & ~kIgnoredMenuBits;
  if (masked == 0) return false;
  if (masked != 8) return true;
  // g_menu is not null here, because without a link the flags are 0 and the function has already
  // returned.
  const tl_int32 kind = g_menu->GetDialogKind();
  return kind != 0 && kind != 9;
}
bool BlockingTimerGate() { return g_menu && g_menu->GetBlockingTimer() > 0.0f; }
bool TalkGate() { return g_talk && g_talk->GetInputHoldTime() > 0.0f; }
bool TalkRunning() { return g_talk && g_talk->IsTalkRunning(); }
tl_int32 CountedPrompts() { return g_world ? g_world->CountActionButtonPrompts() : 0; }
const PadQueryCharacter* FocusCharacter() { return g_world ? g_world->GetFocusCharacter() : nullptr; }

// The device's stick with the dead zone, or zero without a device.
void Stick(const BasePad& pad, tl_int32 x, tl_int32 y, float* out) {
  // Fills both floats of out on either path, so callers may pass an uninitialised array.
  const PadDevice* device = pad.GetDevice();
  if (!device || !device->GetInputDevice()) {
    out[0] = out[1] = 0.0f;
    return;
  }
  device->GetStickWithDeadZone(x, out, y);
}

// A factor for the turn axes: 1 without option data or with a non-zero direction byte, -1 with a
// zero byte.
float CameraSign(bool xAxis) {
  if (!g_world || !g_world->HasOptionData()) return 1.0f;
  const tl_uint8 direction = xAxis ? g_world->GetCameraXDirection() : g_world->GetCameraYDirection();
  return direction ? 1.0f : -1.0f;
}

bool MenuTalkGated(const BasePad& pad, tl_int32 bit) { return !MenuGate() && !TalkGate() && pad.IsOn(bit); }
bool DialogTalkGated(const BasePad& pad, tl_int32 bit) {
  return !MenuUnlessDialogGate() && !TalkGate() && pad.IsOn(bit);
}

}  // namespace

namespace PadQuery {

void SetMenuLink(const PadQueryMenuLink* link) { g_menu = link; }
tl_uint32 GetMenuStateFlags() { return MenuFlags(); }
bool IsPadTaken() { return MenuGate() || TalkGate(); }
void SetTalkLink(const PadQueryTalkLink* link) { g_talk = link; }
void SetWorldLink(const PadQueryWorldLink* link) { g_world = link; }
const PadQueryWorldLink* GetWorldLink() { return g_world; }

// This query and the next have no gate, so they also answer while a menu or talk is up.
bool IsBit78(const BasePad& pad) { return pad.IsOn(78); }
bool IsBit54(const BasePad& pad) { return pad.IsOn(54); }
bool IsBit69(const BasePad& pad) { return MenuTalkGated(pad, 69); }
bool IsBit92(const BasePad& pad) { return MenuTalkGated(pad, 92); }
bool IsBit91(const BasePad& pad) { return MenuTalkGated(pad, 91); }
// From here to bit 59 the looser menu gate applies, so these bits still answer under a dialog of
// kind 0 or 9, which blocks bits 69, 92 and 91.
bool IsBit85(const BasePad& pad) { return DialogTalkGated(pad, 85); }
bool IsBit67(const BasePad& pad) { return DialogTalkGated(pad, 67); }
bool IsBit65(const BasePad& pad) { return DialogTalkGated(pad, 65); }
bool IsBit63(const BasePad& pad) { return DialogTalkGated(pad, 63); }
bool IsBit62(const BasePad& pad) { return DialogTalkGated(pad, 62); }
bool IsBit61(const BasePad& pad) { return DialogTalkGated(pad, 61); }
bool IsBit60(const BasePad& pad) { return DialogTalkGated(pad, 60); }
bool IsBit59(const BasePad& pad) { return DialogTalkGated(pad, 59); }

tl_int32 GetMenuVerticalStep(const BasePad& pad) {
  if (AnyMenuState() || TalkGate()) return 0;
  return (pad.IsOn(89) ? 1 : 0) - (pad.IsOn(88) ? 1 : 0);
}

// Shares the work with IsChangeArmStyleMulti by prompt count: 0 or 1 prompts listen to bit 80
// here, 2 or more to bit 76 there. For one count at most one of them can be true.
bool IsChangeArmStyleSingle(const BasePad& pad) {
  if (MenuGate() || TalkGate() || CountedPrompts() > 1) return false;
  return pad.IsOn(80);
}

bool IsChangeArmStyleMulti(const BasePad& pad) {
  if (MenuGate() || TalkGate() || CountedPrompts() < 2) return false;
  return pad.IsOn(76);
}

bool IsGestureRequested(const BasePad& pad) {
  if (AnyMenuState()) return false;
  if (g_menu && g_menu->GetRequestLock() != 0) return false;
  if (TalkRunning()) return false;
  if (g_menu) {
    const tl_int32 mode = g_menu->GetMode();
    if (mode >= 1 && mode <= 4) return false;
  }
  if (TalkGate() || BlockingTimerGate()) return false;
  // Without a focus character these checks are skipped rather than failed.
  if (const PadQueryCharacter* chr = FocusCharacter()) {
    if (chr->IsDead() || chr->GetHp() <= 0 || chr->GetStatusBit0()) return false;
    const tl_int32 throwKind = chr->GetThrowKind();
    if (throwKind == 1 || throwKind == 2) return false;
  }
  // A gesture gives way to other inputs: if bit 24 and bit 66 are both on, the answer is false.
  // The bits are read raw, without their own gates.
  for (tl_int32 bit : {90, 77, 65, 66, 67, 68}) {
    if (pad.IsOn(bit)) return false;
  }
  return pad.IsOn(24);
}

bool IsUseItemHeld(const BasePad& pad) {
  if (MenuGate() || BlockingTimerGate() || TalkGate() || TalkRunning()) return false;
  return pad.IsOn(90);
}

// Use-item has priority: with bits 77 and 90 both on and no gate closed, this answers false.
bool IsActionPressed(const BasePad& pad) {
  if (g_world && g_world->IsCutscenePlaying()) return false;
  if (IsUseItemHeld(pad)) return false;
  return pad.IsOn(77);
}

bool IsMenuOpenPressed(const BasePad& pad) {
  bool result = pad.IsOn(78);
  if (result) {
    if (AnyMenuState() || IsUseItemHeld(pad) || IsActionPressed(pad)) {
      result = false;
    } else {
      // Needs a world link with at least one saved character, so without the link the menu cannot
      // be opened.
      result = g_world && g_world->GetSaveCharacterCount() > 0;
    }
  }
  // These conditions can only turn the answer to false; they never restore a press rejected above.
  if (const PadQueryCharacter* chr = FocusCharacter()) {
    if (chr->IsDead() || chr->GetHp() <= 0 || chr->HasActiveSpecialEffectState(117) ||
        chr->HasActiveSpecialEffectState(136)) {
      return false;
    }
  }
  if (BlockingTimerGate() || TalkGate()) return false;
  return result;
}

// Reads raw bits without gates; the result lies between 0 and 8.
tl_int32 CountActionButtons(const BasePad& pad) {
  tl_int32 count = 0;
  for (tl_int32 bit = 105; bit <= 112; ++bit) count += pad.IsOn(bit) ? 1 : 0;
  return count;
}

float* GetMoveStick2(const BasePad& pad, float* out) {
  Stick(pad, 20, 21, out);
  return out;
}

// Analog 17 is the first axis and 16 the second, the reverse of the ascending pairs used by the
// other sticks. Swapping them would exchange X and Y.
float GetMoveX(const BasePad& pad) {
  float s[2];
  Stick(pad, 17, 16, s);
  return s[0];
}

float GetMoveY(const BasePad& pad) {
  float s[2];
  Stick(pad, 17, 16, s);
  return s[1];
}

float GetTurnXRaw(const BasePad& pad) {
  float s[2];
  Stick(pad, 18, 19, s);
  return s[0];
}

float GetTurnYRaw(const BasePad& pad) {
  float s[2];
  Stick(pad, 18, 19, s);
  // Y is negated here and the camera option is applied later in GetTurnY. A stick value of 0.5
  // gives -0.5 here, and 0.5 from GetTurnY when the Y direction byte is 0.
  return -s[1];
}

float GetTurnX(const BasePad& pad) { return GetTurnXRaw(pad) * CameraSign(true); }

float GetTurnY(const BasePad& pad) { return GetTurnYRaw(pad) * CameraSign(false); }

}  // namespace PadQuery

}  // namespace NS_ZARN
