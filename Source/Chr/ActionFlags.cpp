/*
 * Maintains the action state block that the time-act events fill and the action control reads.
 * ResetForTimeAct puts the per-frame words and windows back to neutral, and ApplyEvent then raises
 * bits, opens windows and stores values for each event. The reset therefore has to come before a
 * frame's events, or it would wipe them. Other state lives longer: EndOfStep clears what belongs
 * to one step of the machines, and OnAnimationStart clears what lasts for an animation. A new
 * field needs a place in the constructor and, unless it should persist, in the one of these three
 * that matches its lifetime.
 */
#include "Source/Chr/ActionFlags.h"

#include <cstring>
#include <initializer_list>

namespace NS_ZARN {

namespace {

// The window comes in by reference, so sizeof covers all of it; with a pointer parameter only the
// first few bytes would be cleared.
void ClearActionWindow(ActionFlags::Window& w) { std::memset(w, 0, sizeof w); }

// Entries are only ever set, so windows opened by several events add up. The kinds index the
// window directly without a range check.
void OpenActionWindow(ActionFlags::Window& w, std::initializer_list<tl_int32> kinds) {
  for (tl_int32 k : kinds) w[k] = true;
}

// `last` is included: 9 to 12 opens four entries.
void OpenActionWindowRange(ActionFlags::Window& w, tl_int32 first, tl_int32 last) {
  for (tl_int32 k = first; k <= last; ++k) w[k] = true;
}

// The unsigned 1u matters because bit 31 is used too, by kinds 41 and 94.
inline void RaiseFlagBit(tl_uint32& word, tl_int32 bit) { word |= 1u << bit; }

}  // namespace

// Neutral is not zero everywhere: ids and states use -1 or 255, scales 1.0 and percentages 100.
// The reset methods repeat many of these values, so a changed neutral value has to be changed
// there as well.
ActionFlags::ActionFlags() {
  turnSpeed = -1.0f;
  percentA = percentB = 100;
  frameByte = 0;
  actionFlags = actionFlags2 = actionFlags3 = 0;
  carryFlags = 0;
  actionParam = -1;
  frameScale = 1.0f;
  eventBits = 0;
  ClearActionWindow(windowA);
  isDualHandMode = false;
  ClearActionWindow(isAnimCancel);
  ClearActionWindow(isLACBegin);
  ClearActionWindow(isLACCancel);
  stateByteA = stateByteB = -1;
  stateByteC = stateByteD = 0;
  motionScaleValue = 0.0f;
  cancelFlags = 0;
  ClearActionWindow(isCancelAtk);
  actionBits = 0;
  controlFlags = 0;
  ladderState = -1;
  damageKind = kDamageKindNone;
  damageDir = 2;
  damageLevel = guardLevel = 0;
  atkAttr = spAttr = damageExtra = 0;
  actionEventNo = -1;
  // 255 and 0 are the states that GetThrowStateText shows as 無効 and 通常. None of the reset methods
  // touches the two throw states, so they hold until they are written from elsewhere.
  throwAtkState = 255;
  throwDefState = 0;
  scriptByteA = 1;
  ClearActionWindow(windowB);
  ClearActionWindow(windowC);
  ClearActionWindow(windowD);
  ClearActionWindow(windowE);
  ClearActionWindow(windowF);
  mapActionState = -1;
  miscBits = 0;
  for (tl_float32& t : holdTime) t = 0.0f;
  ClearActionWindow(isLatched);
  for (tl_int32& id : commandIds) id = -1;
  messageId = -1;
  messageArg = 0;
  rangeLow = -1.0f;
  rangeHigh = 1.0f;
  kind72Value = 0.0f;
  talkLookFactor = 1.0f;
  scriptByteB = 0;
  scriptByteC = 255;
  moveRestriction = 0;
  prevBits = 0;
  tailValue = 0;
}

void ActionFlags::ResetForTimeAct() {
  // Last frame's raised bits are kept for the queries before the words are cleared.
  const tl_uint32 last = actionFlags2;
  // Bits 19, 23 and 0 of the old word land in bits 0, 1 and 2, and the upper five bits of prevBits
  // stay. For example, an old word of 0x00800001 has bits 23 and 0 set, which gives 2 + 4 = 6 in
  // the low three bits.
  prevBits = static_cast<tl_uint8>((prevBits & 0xF8) | ((last >> 19) & 1u) | (((last >> 23) & 1u) << 1) |
                                   ((last & 1u) << 2));
  turnSpeed = -1.0f;
  percentA = percentB = 100;
  frameByte = 0;
  actionFlags = actionFlags2 = actionFlags3 = 0;
  // Bit 3 moves to bit 4 and is cleared, while the old bit 4 is dropped, so a raised bit 3 can be
  // seen for one more frame. Without a new raise, 0x08 becomes 0x10 at this reset and 0x00 at the
  // next.
  carryFlags = (carryFlags & ~((1u << 3) | (1u << 4))) | (((carryFlags >> 3) & 1u) << 4);
  actionParam = -1;
  frameScale = 1.0f;
  eventBits = 0;
  ClearActionWindow(windowA);
  isDualHandMode = false;
  ClearActionWindow(isAnimCancel);
  ClearActionWindow(isLACBegin);
  ClearActionWindow(isLACCancel);
  motionScaleValue = 0.0f;
  // These are the three bits ApplyEvent can raise in this word (kinds 23, 11 or 79, and 86); the
  // other bits are kept.
  cancelFlags &= ~((1u << 0) | (1u << 1) | (1u << 4));
  messageId = -1;
  rangeLow = -1.0f;
  rangeHigh = 1.0f;
  talkLookFactor = 1.0f;
  moveRestriction = 0;
}

void ActionFlags::EndOfStep(bool clearCommandIds, bool alive) {
  actionBits = 0;
  // Damage kind 8 outlasts the step; any other kind is gone after one step.
  if (damageKind != 8) damageKind = kDamageKindNone;
  damageLevel = guardLevel = 0;
  // For a dead character the attributes of the last hit stay readable after the step.
  if (alive) atkAttr = spAttr = damageExtra = 0;
  actionEventNo = -1;
  // Windows B to F last one step of the machines, unlike windowA, which ResetForTimeAct clears
  // with the event windows.
  ClearActionWindow(windowB);
  ClearActionWindow(windowC);
  ClearActionWindow(windowD);
  ClearActionWindow(windowE);
  ClearActionWindow(windowF);
  mapActionState = -1;
  // When the caller passes false, the command ids stay in place for the following step.
  if (clearCommandIds)
    for (tl_int32& id : commandIds) id = -1;
}

void ActionFlags::OnAnimationStart() {
  // ResetForTimeAct leaves this window alone, so once an event has opened a kind it stays open
  // until the next animation starts, even after the event itself has ended.
  ClearActionWindow(isCancelAtk);
  miscBits &= ~1u;
  // Latched presses survive the change of animation while IsVaRerezInput holds; otherwise a press
  // latched in the old animation would carry into the new one.
  if (!IsVaRerezInput()) ClearActionWindow(isLatched);
  kind72Value = 0.0f;
  scriptByteC = 255;
}

// Most kinds only set bits or window entries, so their order within a frame does not matter. Kinds
// 3, 72 and 89 to 91 store a value, and there the last event wins.
void ActionFlags::ApplyEvent(const ActionFlagEvent& e) {
  switch (e.kind) {
    case 1:
      // Several kinds come in pairs over the same entries, the first opening isCancelAtk and the
      // second isAnimCancel: 1 and 4, 9 and 16, 10 and 29, 25 and 26, 30 and 31, 35 and 36. Kinds
      // 21 and 22 do the same for isLACBegin and isLACCancel. Change the entries of both together.
      OpenActionWindow(isCancelAtk, {0});
      OpenActionWindow(isLACBegin, {0, 5});
      break;
    case 3:
      RaiseFlagBit(actionFlags, 1);
      actionParam = e.paramWord2;
      break;
    case 4:
      OpenActionWindow(isAnimCancel, {0});
      OpenActionWindow(isLACCancel, {0, 5});
      break;
    case 5: RaiseFlagBit(actionFlags, 2); break;
    case 6: RaiseFlagBit(actionFlags, 3); break;
    case 7: RaiseFlagBit(actionFlags, 0); break;
    case 8: RaiseFlagBit(actionFlags, 4); break;
    case 9: OpenActionWindow(isCancelAtk, {1, 19, 20, 51, 52}); break;
    case 10: OpenActionWindow(isCancelAtk, {2, 3}); break;
    case 11:
      // Does the work of kinds 78 and 79 in one event and adds bit 0 of actionFlags3, which no
      // other kind raises.
      RaiseFlagBit(actionFlags, 5);
      RaiseFlagBit(cancelFlags, 1);
      RaiseFlagBit(actionFlags3, 0);
      break;
    case 14: OpenActionWindow(windowA, {0}); break;
    case 15: OpenActionWindow(windowA, {1, 19, 20, 21}); break;
    case 16: OpenActionWindow(isAnimCancel, {1, 19, 20, 51, 52}); break;
    case 17: RaiseFlagBit(actionFlags, 6); break;
    case 18: RaiseFlagBit(actionFlags, 7); break;
    case 19: RaiseFlagBit(actionFlags, 11); break;
    case 20:
      // Needs the entered mark and a failed character check, as kind 58 does; kind 57 needs the
      // check to hold instead.
      if (e.entered && !e.chrCheck) RaiseFlagBit(actionFlags, 19);
      break;
    case 21: OpenActionWindow(isLACBegin, {1, 21, 51, 52}); break;
    case 22: OpenActionWindow(isLACCancel, {1, 21, 51, 52}); break;
    case 23: RaiseFlagBit(cancelFlags, 0); break;
    case 24: RaiseFlagBit(actionFlags, 26); break;
    case 25:
      // Entries 13 and 14 are left out of the two ranges; 14 has its own kinds, 30 and 31.
      OpenActionWindowRange(isCancelAtk, 9, 12);
      OpenActionWindowRange(isCancelAtk, 15, 18);
      isCancelAtk[42] = true;
      break;
    case 26:
      OpenActionWindowRange(isAnimCancel, 9, 12);
      OpenActionWindowRange(isAnimCancel, 15, 18);
      isAnimCancel[42] = true;
      break;
    case 27: RaiseFlagBit(actionFlags, 12); break;
    case 28: RaiseFlagBit(actionFlags, 17); break;
    case 29: OpenActionWindow(isAnimCancel, {2, 3}); break;
    case 30: OpenActionWindow(isCancelAtk, {14}); break;
    case 31: OpenActionWindow(isAnimCancel, {14}); break;
    case 32: RaiseFlagBit(actionFlags, 20); break;
    case 35: OpenActionWindow(isCancelAtk, {7}); break;
    case 36: OpenActionWindow(isAnimCancel, {7}); break;
    case 37: RaiseFlagBit(actionFlags, 28); break;
    case 38: RaiseFlagBit(actionFlags, 29); break;
    case 39: RaiseFlagBit(actionFlags, 14); break;
    case 40: RaiseFlagBit(actionFlags, 30); break;
    case 41: RaiseFlagBit(actionFlags, 31); break;
    // This bit and the one of kind 76 are copied to prevBits by the next reset, so queries can
    // still see them a frame later.
    case 42: RaiseFlagBit(actionFlags2, 0); break;
    case 43: RaiseFlagBit(actionFlags, 18); break;
    case 44: RaiseFlagBit(actionFlags, 16); break;
    case 45: RaiseFlagBit(actionFlags, 27); break;
    case 49: RaiseFlagBit(actionFlags, 21); break;
    case 50: RaiseFlagBit(actionFlags, 15); break;
    case 51: RaiseFlagBit(actionFlags, 13); break;
    case 52: RaiseFlagBit(actionFlags, 23); break;
    case 53: RaiseFlagBit(actionFlags, 24); break;
    case 54: RaiseFlagBit(actionFlags, 25); break;
    case 55: RaiseFlagBit(actionFlags, 22); break;
    case 56: RaiseFlagBit(actionFlags, 8); break;
    case 57:
      if (e.chrCheck) RaiseFlagBit(actionFlags, 9);
      break;
    case 58:
      if (e.entered && !e.chrCheck) RaiseFlagBit(actionFlags2, 3);
      break;
    case 59: RaiseFlagBit(actionFlags2, 1); break;
    case 60: RaiseFlagBit(actionFlags2, 2); break;
    case 61: RaiseFlagBit(actionFlags2, 5); break;
    case 63: RaiseFlagBit(actionFlags2, 6); break;
    case 64: RaiseFlagBit(actionFlags2, 7); break;
    case 65: RaiseFlagBit(actionFlags2, 9); break;
    case 66: RaiseFlagBit(actionFlags2, 10); break;
    case 67: RaiseFlagBit(actionFlags2, 14); break;
    case 68: RaiseFlagBit(actionFlags2, 15); break;
    case 69: RaiseFlagBit(actionFlags2, 12); break;
    case 70: RaiseFlagBit(actionFlags2, 13); break;
    case 71: RaiseFlagBit(actionFlags2, 16); break;
    case 72:
      RaiseFlagBit(actionFlags2, 24);
      // Negative values are stored as 0. The value outlasts its flag bit: the bit goes at the next
      // reset, the value only when an animation starts.
      kind72Value = e.paramFloat1 > 0.0f ? e.paramFloat1 : 0.0f;
      break;
    case 73: RaiseFlagBit(actionFlags2, 17); break;
    case 74: RaiseFlagBit(actionFlags2, 18); break;
    case 75: RaiseFlagBit(actionFlags2, 20); break;
    case 76: RaiseFlagBit(actionFlags2, 23); break;
    case 78: RaiseFlagBit(actionFlags, 5); break;
    case 79: RaiseFlagBit(cancelFlags, 1); break;
    case 80: RaiseFlagBit(actionFlags2, 21); break;
    case 81: RaiseFlagBit(actionFlags2, 22); break;
    case 82: RaiseFlagBit(actionFlags2, 25); break;
    case 83: RaiseFlagBit(actionFlags2, 8); break;
    case 84: RaiseFlagBit(actionFlags2, 11); break;
    case 85: RaiseFlagBit(actionFlags2, 26); break;
    case 86: RaiseFlagBit(cancelFlags, 4); break;
    case 87:
      // The combo window of kinds 1, 9, 21, 25, 30 and 10 at once; kind 21's latch also
      // covers kinds 0 and 5.
      OpenActionWindow(isCancelAtk, {0, 1, 19, 20, 51, 52, 14, 2, 3});
      // The entries are written out again here, so a change to one of the single kinds has to be
      // repeated in this case. Entry 7 of kind 35 is not part of it.
      OpenActionWindowRange(isCancelAtk, 9, 12);
      OpenActionWindowRange(isCancelAtk, 15, 18);
      isCancelAtk[42] = true;
      OpenActionWindow(isLACBegin, {0, 1, 5, 21, 51, 52});
      break;
    case 88: RaiseFlagBit(actionFlags2, 27); break;
    // The three kinds overwrite one another instead of keeping the highest: 89 followed by 91 in
    // the same frame leaves 1. The reset puts it back to 0.
    case 89: moveRestriction = 3; break;
    case 90: moveRestriction = 2; break;
    case 91: moveRestriction = 1; break;
    case 92: RaiseFlagBit(actionFlags2, 28); break;
    case 94: RaiseFlagBit(actionFlags2, 31); break;
    case 95: RaiseFlagBit(actionFlags3, 1); break;
    case 96: RaiseFlagBit(actionFlags3, 2); break;
    // Cleared by each reset, so the mode holds only while events keep raising it.
    case 97: isDualHandMode = true; break;
    default: break;  // the character's own kinds and kinds without an effect here
  }
}

// The texts are literals and must not be freed. States other than 0, 1 and 255 give null, so test
// the result before printing it.
const char* ActionFlags::GetThrowStateText(tl_uint8 state) {
  switch (state) {
    case 0: return "通常";
    case 1: return "待機";
    case 255: return "無効";
    default: return nullptr;
  }
}

}  // namespace NS_ZARN
