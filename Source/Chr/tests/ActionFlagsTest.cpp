// The action state block: its initial values, the two reset columns, the events that
// raise its flags and what an animation start clears.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Source/Chr/ActionFlags.h"

namespace chrtest {

using NS_ZARN::ActionFlagEvent;
using NS_ZARN::ActionFlags;
using NS_ZARN::kActionRequestKinds;

namespace {

// Widens integers, floats and flag words to double so that one row type can hold them. A double
// represents 32-bit integers and floats exactly, so the comparisons in the table stay exact.
double D(double v) { return v; }

bool AnyOpen(const ActionFlags::Window& w) {
  for (bool b : w)
    if (b) return true;
  return false;
}

// Returns the open kinds as a set, so two windows can be compared as a whole and a failed check
// prints the kinds that differ.
std::set<tl_int32> Opened(const ActionFlags::Window& w) {
  std::set<tl_int32> s;
  for (tl_int32 k = 0; k < kActionRequestKinds; ++k)
    if (w[k]) s.insert(k);
  return s;
}

// Writes a value that differs from every initial and reset value into each field.
void Dirty(ActionFlags& f) {
  f.turnSpeed = 90.0f;
  f.percentA = f.percentB = 7;
  f.frameByte = 3;
  // With the bits of the second word set, the reset before time-act has bits 19, 23 and 0 to carry
  // into prevBits.
  f.actionFlags = f.actionFlags2 = f.actionFlags3 = 0xFFFFFFFFu;
  f.carryFlags = 0x0Bu;  // bits 0, 1, 3
  f.actionParam = 12;
  f.frameScale = 2.0f;
  f.eventBits = 5;
  f.isDualHandMode = true;
  // The loop runs over pointers to whole arrays, so sizeof *w is the size of the full window. With
  // plain bool pointers it would be the size of one element and the rest would stay closed.
  for (ActionFlags::Window* w : {&f.windowA, &f.isAnimCancel, &f.isLACBegin, &f.isLACCancel, &f.isCancelAtk,
                                 &f.windowB, &f.windowC, &f.windowD, &f.windowE, &f.windowF, &f.isLatched})
    std::memset(*w, 1, sizeof *w);
  f.stateByteA = 30;
  f.stateByteB = 20;
  f.stateByteC = 4;
  f.stateByteD = 5;
  f.motionScaleValue = 0.5f;
  f.cancelFlags = 0x1Fu;
  f.actionBits = 0x3Fu;
  f.controlFlags = 0x80000u;
  f.ladderState = 2;
  // This must not be 8: EndOfStep leaves that kind in place, and the check for 99999 would then
  // fail.
  f.damageKind = 3;
  f.damageDir = 1;
  f.damageLevel = 4;
  f.guardLevel = 5;
  f.atkAttr = 6;
  f.spAttr = 7;
  f.damageExtra = 8;
  f.actionEventNo = 9;
  f.throwAtkState = 1;
  f.throwDefState = 1;
  f.scriptByteA = 0;
  f.mapActionState = 4;
  f.miscBits = 0x27u;
  f.holdTime[21] = 1.5f;
  for (tl_int32& id : f.commandIds) id = 11;
  f.messageId = 13;
  f.messageArg = 14;
  f.rangeLow = 0.25f;
  f.rangeHigh = 0.75f;
  f.kind72Value = 0.5f;
  f.talkLookFactor = 0.5f;
  f.scriptByteB = 1;
  f.scriptByteC = 1;
  f.moveRestriction = 2;
  // The low three bits start clear, so the bits copied in from the second word are visible: 0xF8
  // becomes 0xFF.
  f.prevBits = 0xF8u;
  f.tailValue = 15;
}

}  // namespace

TEST(ActionFlags, InitialValues) {
  const ActionFlags f;
  EXPECT_EQ(f.turnSpeed, -1.0f);
  EXPECT_EQ(f.percentA, 100);
  EXPECT_EQ(f.percentB, 100);
  EXPECT_EQ(f.actionParam, -1);
  EXPECT_EQ(f.frameScale, 1.0f);
  EXPECT_EQ(f.stateByteA, -1);
  // The cast compares the raw byte, so the check holds whether the field is signed (-1) or
  // unsigned (255).
  EXPECT_EQ(static_cast<tl_uint8>(f.stateByteB), 255);
  EXPECT_EQ(f.stateByteC, 0);
  EXPECT_EQ(f.ladderState, -1);
  EXPECT_EQ(f.damageKind, 99999);
  EXPECT_EQ(f.damageDir, 2);
  EXPECT_EQ(f.actionEventNo, -1);
  EXPECT_EQ(f.throwAtkState, 255);
  EXPECT_EQ(f.throwDefState, 0);
  EXPECT_EQ(f.scriptByteA, 1);
  EXPECT_EQ(f.mapActionState, -1);
  for (tl_int32 id : f.commandIds) EXPECT_EQ(id, -1);
  EXPECT_EQ(f.messageId, -1);
  EXPECT_EQ(f.rangeLow, -1.0f);
  EXPECT_EQ(f.rangeHigh, 1.0f);
  EXPECT_EQ(f.talkLookFactor, 1.0f);
  EXPECT_EQ(f.scriptByteC, 255);
  // The OR of the words is 0 only if each of them is 0, so one check covers all six.
  EXPECT_EQ(f.actionFlags | f.actionFlags2 | f.actionFlags3 | f.cancelFlags | f.actionBits | f.controlFlags, 0u);
  EXPECT_EQ(f.moveRestriction, 0);
  EXPECT_FALSE(AnyOpen(f.isCancelAtk) || AnyOpen(f.isLACBegin) || AnyOpen(f.windowF) || AnyOpen(f.isLatched));
  EXPECT_FALSE(f.isDualHandMode);
  // A fresh block holds 255 for the attack side and 0 for the defence side.
  // GetThrowStateName(false) therefore gives the same text as state 0, while true gives a
  // different one.
  EXPECT_STREQ(ActionFlags::GetThrowStateText(0), "通常");
  EXPECT_STREQ(f.GetThrowStateName(true), "無効");
  EXPECT_STREQ(f.GetThrowStateName(false), "通常");
  EXPECT_STREQ(ActionFlags::GetThrowStateText(1), "待機");
  // A number outside the known states gives a null pointer, not an empty string, so callers have
  // to test for it before printing.
  EXPECT_EQ(ActionFlags::GetThrowStateText(2), nullptr);
}

// Each row: one field, what the reset before time-act dispatch leaves, what the reset at
// the end of the step leaves ("kept" when the column does not touch it).
TEST(ActionFlags, ResetColumns) {
  // Each reset gets its own dirtied block. Run one after the other on a shared block, the first
  // would hide what the second does or leaves.
  ActionFlags before;
  Dirty(before);
  before.ResetForTimeAct();
  ActionFlags after;
  Dirty(after);
  // The first argument lets the command ids be cleared, the second the attack attributes. Both are
  // true here so that the full column runs; the block further down passes false for both.
  after.EndOfStep(true, true);
  struct Row {
    const char* name;
    double beforeTimeAct, endOfStep, resetValue;
  };
  const Row rows[] = {
      {"turnSpeed", D(before.turnSpeed), D(after.turnSpeed), -1.0},
      {"percentA", D(before.percentA), D(after.percentA), 100},
      {"frameByte", D(before.frameByte), D(after.frameByte), 0},
      {"actionFlags", D(before.actionFlags), D(after.actionFlags), 0},
      {"actionParam", D(before.actionParam), D(after.actionParam), -1},
      {"frameScale", D(before.frameScale), D(after.frameScale), 1.0},
      {"eventBits", D(before.eventBits), D(after.eventBits), 0},
      {"motionScaleValue", D(before.motionScaleValue), D(after.motionScaleValue), 0.0},
      {"messageId", D(before.messageId), D(after.messageId), -1},
      {"rangeLow", D(before.rangeLow), D(after.rangeLow), -1.0},
      {"rangeHigh", D(before.rangeHigh), D(after.rangeHigh), 1.0},
      {"talkLookFactor", D(before.talkLookFactor), D(after.talkLookFactor), 1.0},
      {"moveRestriction", D(before.moveRestriction), D(after.moveRestriction), 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.beforeTimeAct, r.resetValue) << r.name << " before time-act";
    // Testing for "not the reset value" is enough, because Dirty wrote something else. For
    // percentA the reset before time-act gives 100, while EndOfStep leaves the 7.
    EXPECT_NE(r.endOfStep, r.resetValue) << r.name << " is kept at the end of the step";
  }
  EXPECT_FALSE(AnyOpen(before.windowA) || AnyOpen(before.isAnimCancel) || AnyOpen(before.isLACBegin) ||
               AnyOpen(before.isLACCancel));
  EXPECT_FALSE(before.isDualHandMode);
  EXPECT_EQ(before.carryFlags, 0x13u);  // bit 3 moved to bit 4, bits 0 and 1 kept
  // Worked through: 0x1F without 0x13 (bits 0, 1 and 4) leaves 0x0C.
  EXPECT_EQ(before.cancelFlags, 0x0Cu);  // bits 0, 1 and 4 cleared
  EXPECT_EQ(before.prevBits, 0xFFu);     // last frame's bits 19, 23 and 0 of the second word
  // What the reset before time-act leaves alone.
  EXPECT_TRUE(AnyOpen(before.isCancelAtk) && AnyOpen(before.windowB) && AnyOpen(before.isLatched));
  EXPECT_EQ(before.actionBits, 0x3Fu);
  EXPECT_EQ(before.damageKind, 3);
  EXPECT_EQ(before.commandIds[0], 11);
  EXPECT_EQ(before.stateByteA, 30);

  // The end-of-step column.
  EXPECT_EQ(after.actionBits, 0u);
  EXPECT_EQ(after.damageKind, 99999);
  EXPECT_EQ(after.damageLevel, 0);
  EXPECT_EQ(after.guardLevel, 0);
  EXPECT_EQ(after.atkAttr, 0);
  EXPECT_EQ(after.spAttr, 0);
  EXPECT_EQ(after.damageExtra, 0);
  EXPECT_EQ(after.actionEventNo, -1);
  EXPECT_EQ(after.mapActionState, -1);
  for (tl_int32 id : after.commandIds) EXPECT_EQ(id, -1);
  EXPECT_FALSE(AnyOpen(after.windowB) || AnyOpen(after.windowC) || AnyOpen(after.windowD) ||
               AnyOpen(after.windowE) || AnyOpen(after.windowF));
  // ...and what it leaves alone.
  EXPECT_EQ(after.damageDir, 1);
  EXPECT_EQ(after.ladderState, 2);
  EXPECT_EQ(after.controlFlags, 0x80000u);
  // windowA belongs to the reset before time-act, so it is still open after the step ends.
  // isCancelAtk and isLatched are closed by neither reset; OnAnimationStart deals with them.
  EXPECT_TRUE(AnyOpen(after.isCancelAtk) && AnyOpen(after.isLatched) && AnyOpen(after.windowA));
  EXPECT_EQ(after.holdTime[21], 1.5f);
  EXPECT_EQ(after.prevBits, 0xF8u);

  // Without the command-reset byte the ids stay; a character at HP 0 keeps its attributes.
  ActionFlags dead;
  Dirty(dead);
  dead.EndOfStep(false, false);
  EXPECT_EQ(dead.commandIds[3], 11);
  EXPECT_EQ(dead.atkAttr, 6);
  EXPECT_EQ(dead.spAttr, 7);
  EXPECT_EQ(dead.damageExtra, 8);
  // The damage level is cleared even with both arguments false, so it depends on neither of them,
  // unlike the three attribute fields above.
  EXPECT_EQ(dead.damageLevel, 0);
}

// The low three bits are replaced, not added to: bit 19 gives 0x01, bit 23 gives 0x02 and bit 0
// gives 0x04, while the upper five bits stay. So 0x07 with bit 23 becomes 0x02, 0x08 with bit 0
// becomes 0x0C, and 0xFF with an empty word drops to 0xF8.
TEST(ActionFlags, PrevBitsTakeLastFramesSecondWord) {
  const struct {
    tl_uint32 flags2;
    tl_uint8 prevBefore, prevAfter;
  } cases[] = {{1u << 19, 0x00, 0x01}, {1u << 23, 0x07, 0x02}, {1u, 0x08, 0x0C}, {0u, 0xFF, 0xF8}};
  for (const auto& c : cases) {
    ActionFlags f;
    f.actionFlags2 = c.flags2;
    f.prevBits = c.prevBefore;
    f.ResetForTimeAct();
    EXPECT_EQ(f.prevBits, c.prevAfter) << std::hex << c.flags2;
    // The word is empty afterwards, so the reset has to copy its three bits before it clears it.
    // In the other order prevBits would always receive zeros.
    EXPECT_EQ(f.actionFlags2, 0u);
  }
}

TEST(ActionFlags, DamageKindEightSurvivesTheEndOfStep) {
  // 7 and 9 sit on both sides of 8 to show that the exception is one exact value and not a range.
  // Kind 0 is replaced by 99999 as well, so it does not count as "no damage".
  for (tl_int32 kind : {0, 7, 8, 9, 99999}) {
    ActionFlags f;
    f.damageKind = kind;
    f.EndOfStep(false, true);
    EXPECT_EQ(f.damageKind, kind == 8 ? 8 : 99999) << kind;
  }
}

TEST(ActionFlags, EventsRaiseTheirBits) {
  const struct {
    tl_int32 kind;
    // A pointer to member lets one table check three different words. Kind 11 has three rows
    // because it raises a bit in each of three words.
    tl_uint32 ActionFlags::*word;
    tl_uint32 bits;
  } cases[] = {
      {3, &ActionFlags::actionFlags, 1u << 1},     {7, &ActionFlags::actionFlags, 1u << 0},
      {8, &ActionFlags::actionFlags, 1u << 4},     {19, &ActionFlags::actionFlags, 1u << 11},
      {41, &ActionFlags::actionFlags, 1u << 31},   {56, &ActionFlags::actionFlags, 1u << 8},
      {42, &ActionFlags::actionFlags2, 1u << 0},   {66, &ActionFlags::actionFlags2, 1u << 10},
      {71, &ActionFlags::actionFlags2, 1u << 16},  {85, &ActionFlags::actionFlags2, 1u << 26},
      {94, &ActionFlags::actionFlags2, 1u << 31},  {96, &ActionFlags::actionFlags3, 1u << 2},
      {11, &ActionFlags::actionFlags, 1u << 5},    {11, &ActionFlags::cancelFlags, 1u << 1},
      {11, &ActionFlags::actionFlags3, 1u << 0},   {86, &ActionFlags::cancelFlags, 1u << 4},
      {2, &ActionFlags::actionFlags, 0u},          {98, &ActionFlags::actionFlags2, 0u},
  };
  for (const auto& c : cases) {
    // A fresh block per row means the comparison covers the whole word: a stray extra bit fails
    // the test too. The rows with 0 bits check kinds that must leave the named word untouched.
    ActionFlags f;
    ActionFlagEvent e;
    e.kind = c.kind;
    e.paramWord2 = 77;
    f.ApplyEvent(e);
    EXPECT_EQ(f.*c.word, c.bits) << c.kind;
    if (c.kind == 3) {
      EXPECT_EQ(f.actionParam, 77);
    }
  }
  // Kinds 20 and 58 act only on entry and when the character's check says no; 57 when yes.
  ActionFlags f;
  // The last two values are the entry flag and the answer of the character's check. These three
  // events each miss one condition: kind 20 is not on entry, kind 58 gets a yes, and kind 57 gets
  // a no.
  f.ApplyEvent({20, 0, 0.0f, false, false});
  f.ApplyEvent({58, 0, 0.0f, true, true});
  f.ApplyEvent({57, 0, 0.0f, true, false});
  EXPECT_EQ(f.actionFlags | f.actionFlags2, 0u);
  f.ApplyEvent({20, 0, 0.0f, true, false});
  f.ApplyEvent({58, 0, 0.0f, true, false});
  // Kind 57 takes effect here with the entry flag false, so unlike 20 and 58 it does not depend on
  // entry.
  f.ApplyEvent({57, 0, 0.0f, false, true});
  EXPECT_EQ(f.actionFlags, (1u << 19) | (1u << 9));
  EXPECT_EQ(f.actionFlags2, 1u << 3);
  // Kind 72 keeps its parameter only when above 0; kinds 89-91 set the restriction.
  f.ApplyEvent({72, 0, 0.5f, false, false});
  EXPECT_EQ(f.kind72Value, 0.5f);
  // A negative parameter writes 0 over the earlier 0.5; it does not leave the old value standing.
  f.ApplyEvent({72, 0, -0.5f, false, false});
  EXPECT_EQ(f.kind72Value, 0.0f);
  f.ApplyEvent({90, 0, 0.0f, false, false});
  EXPECT_EQ(f.moveRestriction, 2);
  f.ApplyEvent({97, 0, 0.0f, false, false});
  EXPECT_TRUE(f.isDualHandMode);
}

TEST(ActionFlags, KindEightySevenIsTheUnionOfItsKinds) {
  ActionFlags unionOf;
  // The six events go to one block, so their windows add up. This works because ApplyEvent opens
  // entries without closing those that an earlier event opened.
  for (tl_int32 kind : {1, 9, 21, 25, 30, 10}) unionOf.ApplyEvent({kind, 0, 0.0f, false, false});
  // Kind 21's latch also covers kinds 0 and 5 (kind 1 raises those already).
  ActionFlags combined;
  combined.ApplyEvent({87, 0, 0.0f, false, false});
  EXPECT_EQ(Opened(combined.isCancelAtk), Opened(unionOf.isCancelAtk));
  // The literal set stands beside the comparison with the union, because the two blocks could
  // otherwise agree on the same wrong result.
  EXPECT_EQ(Opened(combined.isLACBegin), (std::set<tl_int32>{0, 1, 5, 21, 51, 52}));
  EXPECT_EQ(Opened(combined.isLACBegin), Opened(unionOf.isLACBegin));
  // Nothing of kinds 4 or 22.
  EXPECT_FALSE(AnyOpen(combined.isAnimCancel) || AnyOpen(combined.isLACCancel));
  // Kind 87 opens windows but raises nothing in these three words.
  EXPECT_EQ(combined.actionFlags | combined.actionFlags2 | combined.cancelFlags, 0u);
  EXPECT_EQ(Opened(combined.isCancelAtk),
            (std::set<tl_int32>{0, 1, 2, 3, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 42, 51, 52}));
}

TEST(ActionFlags, AnimationStartKeepsLatchesOnlyWithScriptInput) {
  // The same setup runs twice and differs only in the control flag, so a difference in the latch
  // can come from nothing else.
  for (bool scriptInput : {false, true}) {
    ActionFlags f;
    // Kind 1 opens isLACBegin[0], which has to outlast the animation start; the last check of the
    // loop reads it.
    f.ApplyEvent({1, 0, 0.0f, false, false});
    f.isLatched[5] = true;
    f.miscBits = 0x3u;
    f.kind72Value = 0.5f;
    f.scriptByteC = 0;
    if (scriptInput) f.controlFlags |= ActionFlags::kControlVaRerezInput;
    f.OnAnimationStart();
    EXPECT_EQ(f.isLatched[5], scriptInput);
    EXPECT_FALSE(AnyOpen(f.isCancelAtk));
    // Only bit 0 is dropped: 0x3 becomes 0x2.
    EXPECT_EQ(f.miscBits, 0x2u);
    EXPECT_EQ(f.kind72Value, 0.0f);
    EXPECT_EQ(f.scriptByteC, 255);
    EXPECT_TRUE(f.isLACBegin[0]);  // the time-act windows wait for their own reset
  }
}

}  // namespace chrtest
