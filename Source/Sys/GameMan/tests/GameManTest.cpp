/*
 * Exercises the game manager in isolation: its starting values, creation and destruction, resets,
 * state snapshots, random numbers, save requests, per-frame update and status texts. Most tests
 * open a ScopedGameMan, which supplies a live manager and the fake links it talks to, then write
 * public fields directly, call one method and read the fields or the fake back. The two creation
 * tests drive the static Create and Destroy themselves. The manager is a single instance shared by
 * the whole process, so a test has to leave it destroyed and its links pointer cleared before the
 * next one starts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Source/Sys/GameMan/tests/GameManFakes.h"

namespace gamemantest_state {

using NS_ZARN::GameMan;
using gamemantest::ScopedGameMan;

// Pins the value of each listed field right after creation. Many ids start at -1 because 0 is not
// their "none" value, while saveEnabled, onlineMode and inOwnWorld start at 1.
TEST(GameManState, InitialFields) {
  ScopedGameMan scope;
  const GameMan& m = scope.man();
  EXPECT_EQ(1, scope.links.created);
  struct Row {
    const char* name;
    tl_int64 actual;
    tl_int64 expected;
  };
  // The values are widened to 64 bits so that -1 and an unsigned word such as 0xE8353554 fit the
  // same column without changing sign. The float fields need an explicit cast, since a float may
  // not narrow to an integer inside braces.
  const Row rows[] = {
      {"savedDlcFlag", m.savedDlcFlag, 0},
      {"warpRequested", m.warpRequested, 0},
      {"mapUid", m.mapUid, -1},
      {"startEntityId", m.startEntityId, -1},
      {"camModeParamTargetId", m.camModeParamTargetId, -1},
      {"camModeParamTargetIdForBossLock", m.camModeParamTargetIdForBossLock, -1},
      {"miniBlockIndex", m.miniBlockIndex, -1},
      {"simpleRandom.a", m.simpleRandom.a, 0x74915435},
      {"simpleRandom.b", m.simpleRandom.b, 0xE8353554},
      {"lastStartPos.w", static_cast<tl_int64>(m.lastStartPos.w), 1},
      {"saveSlotIndex", m.saveSlotIndex, -1},
      {"sosSignMapUid", m.sosSignMapUid, -1},
      {"sosSignRefId", m.sosSignRefId, -1},
      {"keptMapUid", m.keptMapUid, -1},
      {"returnPointEntityId", m.returnPointEntityId, -1},
      {"returnPointOverrideId", m.returnPointOverrideId, -1},
      {"newGameInArea18", m.newGameInArea18, 1},
      {"profileLoadRequestIndex", m.profileLoadRequestIndex, -1},
      {"saveLoadState", m.saveLoadState, 0},
      {"lastProfileSaveTime", m.lastProfileSaveTime.IsValid(), 0},
      {"saveEnabled", m.saveEnabled, 1},
      {"nextSaveTicket", m.nextSaveTicket, 1},
      {"completedSaves", m.completedSaves, 0},
      {"onlineMode", m.onlineMode, 1},
      {"networkWatch", m.networkWatch, 0},
      {"inOwnWorld", m.inOwnWorld, 1},
      {"resumeMapUid", m.resumeMapUid, -1},
      {"ownChrStateSize", m.ownChrStateSize, 0},
      {"summonParam", m.summonParam, 0},
      {"timeTally", m.timeTally, 0},
      {"altPeriod", static_cast<tl_int64>(m.altPeriod), 0},
      {"altMode", m.altMode, -1},
      {"altModeEnabled[0]", m.altModeEnabled[0], 1},
      {"altModeEnabled[1]", m.altModeEnabled[1], 1},
      {"altModeEnabled[2]", m.altModeEnabled[2], 0},
      {"debugSwitch[10]", m.debugSwitch[10], 0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.expected, row.actual) << row.name;
  for (int i = 0; i < GameMan::kDebugParentCount; ++i) EXPECT_EQ(nullptr, m.GetDebugParent(i));
}

// A second Create must keep the existing instance and not make the companions again, and a second
// Destroy must do nothing. Both counters therefore stay at 1.
TEST(GameManState, CreateAndDestroyRunOnceWithTheCompanions) {
  gamemantest::FakeLinks links;
  // The links go in before Create, because Create calls back into them to make the companions.
  GameMan::SetLinks(&links);
  GameMan::Create();
  GameMan* first = GameMan::GetInstance();
  GameMan::Create();
  EXPECT_EQ(first, GameMan::GetInstance());
  EXPECT_EQ(1, links.created);
  GameMan::Destroy();
  GameMan::Destroy();
  EXPECT_EQ(nullptr, GameMan::GetInstance());
  EXPECT_EQ(1, links.destroyed);
  GameMan::UpdateIfPresent(0.1f);  // nothing to update
  // The fake lives on this test's stack, so the static pointer to it is dropped before it goes out
  // of scope.
  GameMan::SetLinks(nullptr);
}

// With the debug-menu root, the first debug parent is the "GAME MAN" node under it, there
// before the companions are made (they hang their pages under it); the others stay null.
// Destroy takes the node, with the pages under it, out of the root. Without a root every
// parent stays null.
TEST(GameManState, TheFirstDebugParentHangsUnderTheRootFromCreateToDestroy) {
  // Captures the first debug parent from inside the companion hook. Reading it only after Create
  // had returned would not show that the node was already there when the hook ran.
  struct ParentSeeingLinks : gamemantest::FakeLinks {
    NS_ZARN::DbgMenuItemNode* seen = nullptr;
    void CreateCompanions(GameMan& man) override {
      FakeLinks::CreateCompanions(man);
      seen = man.GetDebugParent(0);
    }
  };
  for (const bool withRoot : {true, false}) {
    SCOPED_TRACE(withRoot);
    NS_ZARN::DbgMenuStaticLabelNode root(u"ROOT");
    ParentSeeingLinks links;
    GameMan::SetLinks(&links);
    GameMan::Create(withRoot ? &root : nullptr);
    ASSERT_NE(nullptr, GameMan::GetInstance());
    NS_ZARN::DbgMenuItemNode* parent = GameMan::GetInstance()->GetDebugParent(0);
    // Holds in both passes: with a root it is the same node, without one both sides are null.
    EXPECT_EQ(parent, links.seen);
    for (int i = 1; i < GameMan::kDebugParentCount; ++i) EXPECT_EQ(nullptr, GameMan::GetInstance()->GetDebugParent(i));
    if (withRoot) {
      ASSERT_NE(nullptr, parent);
      EXPECT_EQ(&root, parent->GetParent());
      ASSERT_EQ(1u, root.GetChildCount());
      NS_ZARN::DbgMenuString text;
      parent->GetText(text);
      EXPECT_EQ(std::u16string(u"GAME MAN"), std::u16string(text.c_str(), text.size()));
      // A family's page under the parent goes with it.
      ASSERT_NE(nullptr, NS_ZARN::AddDbgMenuStaticLabelNode(parent, u"FAMILY"));
      EXPECT_EQ(1u, parent->GetChildCount());
    } else {
      EXPECT_EQ(nullptr, parent);
      EXPECT_EQ(0u, root.GetChildCount());
    }
    // Destroy runs while the root is still alive; the root is a local of this loop pass, and the
    // manager's node hangs under it until then.
    GameMan::Destroy();
    EXPECT_EQ(0u, root.GetChildCount());
    GameMan::SetLinks(nullptr);
  }
}

// Sets every field that ResetPlayState or ClearStartKinds may touch away from its initial value.
void Dirty(GameMan& m) {
  // The flags here start at 0, so 1 marks them as changed. A field newly covered by either reset
  // has to be added to this function, or the tests below would pass on its initial value.
  m.warpRequested = m.startAtSummonedPos = m.startAtBloodMessagePos = m.startAtSosPos = 1;
  m.summoned = m.tutorial = m.startAtTutorialSummonedPos = m.visitValueSet = m.saveValueSet = 1;
  m.applyResume = m.oneShotFlag = m.hasPending = m.discardWorldStates = m.startAtKeptPos = 1;
  m.startAtReturnPoint = 1;
  m.visitValue = m.saveValue = 5;
  // Neither the reset value 0 nor the -1 that other fields use for "none".
  m.summonParam = -2;
  m.sosSignMapUid = m.returnPointEntityId = m.returnPointOverrideId = m.resumeMapUid = 77;
  // This byte starts at 1, as do onlineMode and saveEnabled below, so 0 is the changed value for
  // these three.
  m.inOwnWorld = 0;
  m.pendingPos = Vec4{1, 2, 3, 4};
  m.saveSlotIndex = 4;
  m.onlineMode = 0;
  m.saveEnabled = 0;
  m.mapUid = 0x0A020000;
  const tl_uint8 bytes[3] = {1, 2, 3};
  m.StoreChrState(true, 3, bytes);
  m.StoreObjState(true, 3, bytes);
  // The visited world's snapshot is filled as well, so that a reset can be seen to leave it while
  // dropping the own pair.
  m.StoreChrState(false, 3, bytes);
}

// Checks both sides of the reset: the fields that go back to their initial values and the ones
// that must survive it, such as the save slot, the online mode and the current map. Clearing a
// survivor here would lose it at each reset.
TEST(GameManState, ResetPlayStateTouchesExactlyItsFields) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  Dirty(m);
  m.ResetPlayState();
  for (tl_uint8 v : {m.warpRequested, m.startAtSummonedPos, m.startAtBloodMessagePos, m.startAtSosPos, m.summoned,
                     m.tutorial, m.startAtTutorialSummonedPos, m.visitValueSet, m.saveValueSet, m.applyResume,
                     m.oneShotFlag, m.hasPending, m.discardWorldStates}) {
    EXPECT_EQ(0, v);
  }
  EXPECT_EQ(0u, m.visitValue);
  EXPECT_EQ(0u, m.saveValue);
  EXPECT_EQ(0, m.summonParam);
  for (tl_int32 v : {m.sosSignMapUid, m.returnPointEntityId, m.returnPointOverrideId, m.resumeMapUid}) EXPECT_EQ(-1, v);
  EXPECT_EQ(1, m.inOwnWorld);
  // Dirty left w at 4, so the reset clears the fourth component too rather than setting it to 1.
  EXPECT_EQ(0.0f, m.pendingPos.w);
  EXPECT_FALSE(m.HasChrState(true));
  EXPECT_FALSE(m.HasObjState(true));
  // The pre-summon data is held behind the links, so the reset has to ask them to clear it, once.
  EXPECT_EQ(1, scope.links.preSummonCleared);
  // Left alone.
  EXPECT_TRUE(m.HasChrState(false));
  EXPECT_EQ(4, m.saveSlotIndex);
  EXPECT_EQ(0, m.onlineMode);
  EXPECT_EQ(0, m.saveEnabled);
  EXPECT_EQ(0x0A020000, m.mapUid);
  // These two start kinds outlive ResetPlayState; it takes ClearStartKinds to drop them.
  EXPECT_EQ(1, m.startAtKeptPos);
  EXPECT_EQ(1, m.startAtReturnPoint);
}

// The counterpart of the test above: this call drops the start kinds, including the two that
// ResetPlayState keeps, and leaves pending work and ids alone.
TEST(GameManState, ClearStartKindsTouchesExactlyItsFields) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  Dirty(m);
  EXPECT_TRUE(m.HasSpecialStart());
  m.ClearStartKinds();
  for (tl_uint8 v : {m.startAtKeptPos, m.summoned, m.startAtReturnPoint, m.startAtBloodMessagePos,
                     m.startAtSummonedPos, m.startAtSosPos, m.oneShotFlag}) {
    EXPECT_EQ(0, v);
  }
  // Already false although warpRequested, tutorial, applyResume, hasPending and
  // startAtTutorialSummonedPos are still 1, as the next loop shows. None of those five counts as a
  // special start.
  EXPECT_FALSE(m.HasSpecialStart());
  for (tl_uint8 v : {m.warpRequested, m.tutorial, m.applyResume, m.hasPending, m.startAtTutorialSummonedPos}) {
    EXPECT_EQ(1, v);
  }
  EXPECT_EQ(77, m.returnPointEntityId);
}

// Runs the same steps on the own pair and the visited pair. A store copies the bytes and replaces
// what was held, so the size read back is 2 and not 4 or 6.
TEST(GameManState, WorldStateSnapshots) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  const tl_uint8 first[4] = {1, 2, 3, 4};
  const tl_uint8 second[2] = {9, 8};
  for (bool own : {true, false}) {
    m.StoreChrState(own, 4, first);
    m.StoreChrState(own, 2, second);  // replaces
    tl_int32 size = 0;
    const tl_uint8* chr = static_cast<const tl_uint8*>(m.GetChrState(own, &size));
    ASSERT_EQ(2, size);
    EXPECT_EQ(9, chr[0]);
    EXPECT_NE(static_cast<const void*>(second), chr);  // a copy
    // Character and object snapshots are separate: storing the first does not make the second
    // appear.
    EXPECT_FALSE(m.HasObjState(own));
    m.StoreObjState(own, 4, first);
    EXPECT_TRUE(m.HasObjState(own));
    m.ReleaseChrState(own);
    EXPECT_FALSE(m.HasChrState(own));
    // With nothing held the getter answers null and also writes the size. The variable still held
    // 2 from the earlier read, so the 0 below comes from this call.
    EXPECT_EQ(nullptr, m.GetChrState(own, &size));
    EXPECT_EQ(0, size);
    // Four bytes are held at this point. A store of size 0 drops them instead of leaving the old
    // snapshot in place.
    m.StoreObjState(own, 0, first);  // nothing to keep
    EXPECT_FALSE(m.HasObjState(own));
  }
  // The own and visited pairs are apart.
  m.StoreChrState(true, 4, first);
  EXPECT_FALSE(m.HasChrState(false));
}

// Reading a switch is not a plain lookup of its byte, since some switches answer for others.
TEST(GameManState, DebugSwitchCombinations) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  struct Case {
    int set[2];  // switches set (-1 none)
    int read;
    bool expected;
  };
  // Switch 10 also turns on 7, 1 and 0 but not 3 or 8, and it masks 5: with 5 and 10 both set, 5
  // reads false. Switch 0 reads true through itself, 1 or 10, but not through 2.
  const Case cases[] = {
      {{-1, -1}, 10, false}, {{10, -1}, 10, true}, {{10, -1}, 7, true},  {{10, -1}, 1, true},
      {{4, -1}, 4, true},    {{10, -1}, 3, false}, {{3, -1}, 3, true},   {{5, -1}, 5, true},
      {{5, 10}, 5, false},   {{1, -1}, 0, true},   {{10, -1}, 0, true},  {{0, -1}, 0, true},
      {{2, -1}, 0, false},   {{10, -1}, 8, false}, {{-1, -1}, 6, false},
  };
  for (const Case& c : cases) {
    // Cleared before each case, or a 10 set by an earlier row would keep answering for the later
    // ones.
    for (tl_uint8& s : m.debugSwitch) s = 0;
    for (int s : c.set) {
      if (s >= 0) m.debugSwitch[s] = 1;
    }
    EXPECT_EQ(c.expected, m.GetDebugSwitch(c.read)) << "set " << c.set[0] << "," << c.set[1] << " read " << c.read;
  }
}

// The tally is kept in units of 16, as the low 32 bits of the time shifted right by 4. 0x123456789
// becomes 0x12345678, and 0x1F00000010 shifts to 0x1F0000001, whose leading 1 is cut off.
TEST(GameManState, TimeTallyArithmetic) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  m.SetTimeTally(0x123456789ull);
  EXPECT_EQ(0x12345678u, m.timeTally);
  m.SetTimeTally(0x1F00000010ull);  // low 32 bits of t >> 4
  EXPECT_EQ(0xF0000001u, m.timeTally);
  m.timeTally = 100;
  m.timeTallyFlag = 1;
  // A tally of 100 stands for 1600, so 2080 - 1600 = 480 and 480 / 16 = 30. Rebasing also clears
  // the flag.
  m.RebaseTimeTally(1600 + 480);  // (t - 16 x 100) >> 4
  EXPECT_EQ(30u, m.timeTally);
  EXPECT_EQ(0, m.timeTallyFlag);
}

// Fixes the sequence, so any change to the seeds or the step shows up here.
TEST(GameManRandom, SimpleRandomDrawsAndFloatForm) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  EXPECT_EQ(0xC7B7C940u, m.RandomUInt32());
  EXPECT_EQ(0xD649811Fu, m.RandomUInt32());
  // A new generator starts from the same seeds as the manager's. The float form is the raw draw
  // over 2^32: the first draw, 0xC7B7C940, gives about 0.78015.
  NS_ZARN::SimpleRandom fresh;
  EXPECT_FLOAT_EQ(0.7801481038331985f, fresh.NextFloat());
  EXPECT_FLOAT_EQ(0.8370590878184885f, fresh.NextFloat());
  EXPECT_FLOAT_EQ(0.09920511324889958f, fresh.NextFloat());
}

// Both bounds are inclusive: the span is max - min + 1, so equal bounds give a span of 1 and one
// possible answer.
TEST(GameManRandom, GetRandomBounds) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(3u, m.GetRandom(3, 3));
  for (int i = 0; i < 50; ++i) {
    const tl_uint32 v = m.GetRandom(10, 12);
    EXPECT_GE(v, 10u);
    EXPECT_LE(v, 12u);
  }
  // A span of 0 (the whole range, or max = min - 1): no division by zero, min answered and
  // the seeds advanced by one draw.
  const struct {
    tl_uint32 min, max;
  } zeroSpans[] = {{0u, 0xFFFFFFFFu}, {5u, 4u}, {0x80000000u, 0x7FFFFFFFu}};
  for (const auto& c : zeroSpans) {
    // The copy is stepped once by hand and serves as the reference for the seeds. In 32 bits 4 - 5
    // + 1 wraps to 0, as does 0xFFFFFFFF - 0 + 1.
    NS_ZARN::SimpleRandom copy = m.simpleRandom;
    copy.Next();
    EXPECT_EQ(c.min, m.GetRandom(c.min, c.max)) << c.min << " " << c.max;
    EXPECT_EQ(copy.a, m.simpleRandom.a);
    EXPECT_EQ(copy.b, m.simpleRandom.b);
  }
}

// Only the low 32 bits of the tick count become the seed, so 0x500000007 gives 7. A low word of 0
// falls back to 5489, the default seed of std::mt19937, even when the high word is not 0.
TEST(GameManRandom, MtSeededFromTheTickCountsLowWord) {
  struct Case {
    tl_uint64 ticks;
    tl_uint32 seed;
  };
  const Case cases[] = {{0x500000007ull, 7}, {0x300000000ull, 5489}, {0, 5489}, {0xFFFFFFFFull, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    ScopedGameMan scope(c.ticks);
    GameMan& m = scope.man();
    EXPECT_EQ(c.seed, m.mtRandom.seed);
    std::mt19937 reference(c.seed);
    // The generator refills its 624-word state in blocks, so 700 draws reach past the first block
    // and cover the refill as well.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(reference(), m.mtRandom.NextUInt32()) << "draw " << i;
  }
}

// A request made while saving is disabled is dropped, not queued: after saveEnabled returns to 1
// the option request is still 0 until SaveRequest is called again.
TEST(GameManRequests, SaveRequestsHonourSaveEnabled) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  m.saveEnabled = 0;
  m.SaveRequest(1);
  m.SaveRequestProfile();
  EXPECT_EQ(0, m.profileSaveRequested);
  EXPECT_EQ(0, m.optionSaveRequested);
  EXPECT_EQ(0, m.optionSaveArg);
  m.saveEnabled = 1;
  m.SaveRequestProfile();
  EXPECT_EQ(1, m.profileSaveRequested);
  EXPECT_EQ(0, m.optionSaveRequested);
  m.SaveRequest(1);
  EXPECT_EQ(1, m.optionSaveRequested);
  EXPECT_EQ(1, m.optionSaveArg);
}

// A ticket is done once the completed count has reached it. At the start the ticket is 1 and the
// count 0, so one begin and end pair finishes it; an end with nothing begun must not raise the
// count, or a later ticket would look done too early.
TEST(GameManRequests, TicketsAcrossWrapAround) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  // From the start.
  const tl_int32 ticket = m.GetNextSaveTicket();
  m.BeginSaveTicket();
  EXPECT_EQ(2, m.GetNextSaveTicket());
  EXPECT_FALSE(m.IsSaveTicketDone(ticket));
  m.EndSaveTicket();
  EXPECT_TRUE(m.IsSaveTicketDone(ticket));
  m.EndSaveTicket();  // nothing pending
  EXPECT_EQ(1u, m.GetCompletedSaves());
  // At the top of the 32-bit range.
  m.completedSaves = 0xFFFFFFFEu;
  m.nextSaveTicket = -1;  // 0xFFFFFFFF
  const tl_int32 high = m.GetNextSaveTicket();
  m.BeginSaveTicket();
  EXPECT_EQ(0, m.GetNextSaveTicket());
  EXPECT_FALSE(m.IsSaveTicketDone(high));
  EXPECT_TRUE(m.IsSaveTicketDone(high - 1));
  m.EndSaveTicket();
  EXPECT_TRUE(m.IsSaveTicketDone(high));
  // This ticket is 0 while the count is 0xFFFFFFFF. A plain unsigned comparison would call it done
  // before its save ended, and would call the ticket before it undone once the count wraps to 0.
  const tl_int32 wrapped = m.GetNextSaveTicket();
  m.BeginSaveTicket();
  EXPECT_FALSE(m.IsSaveTicketDone(wrapped));
  m.EndSaveTicket();
  EXPECT_EQ(0u, m.GetCompletedSaves());
  EXPECT_TRUE(m.IsSaveTicketDone(wrapped));
  EXPECT_TRUE(m.IsSaveTicketDone(high));
  EXPECT_FALSE(m.IsSaveTicketDone(wrapped + 1));
}

// Update steps through the enabled modes, holding each for altPeriod. The time steps of 0.25 and
// 0.5 are exact in binary, so the countdown reaches 0 without rounding error.
TEST(GameManUpdate, AlternationSelector) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  // Period 0: off whatever the enable bytes say.
  m.altModeEnabled[2] = 1;
  for (int i = 0; i < 3; ++i) {
    m.Update(0.5f);
    EXPECT_EQ(-1, m.altMode);
  }
  // Only mode 0 enabled: from -1 to 0, then 0 for ever, the countdown restarting.
  m.altModeEnabled[1] = m.altModeEnabled[2] = 0;
  m.altPeriod = 1.0f;
  m.Update(0.25f);
  EXPECT_EQ(0, m.altMode);
  // The step that picks a mode starts a full period; the 0.25 is not taken off it.
  EXPECT_EQ(1.0f, m.altCountdown);
  // Nine steps of 0.25 cross the end of the 1.0 period twice, and each time the search comes back
  // to mode 0.
  for (int i = 0; i < 9; ++i) {
    m.Update(0.25f);
    EXPECT_EQ(0, m.altMode);
  }
  // Modes 0 and 1 take turns each period.
  m.altModeEnabled[1] = 1;
  m.altMode = -1;
  m.altCountdown = 0.0f;
  // The first step picks 0 and loads 1.0, the second leaves 0.5, the third reaches 0 and moves on
  // to 1. Each later mode also lasts two steps.
  const tl_int8 expected[] = {0, 0, 1, 1, 0, 0, 1};
  for (tl_int8 mode : expected) {
    m.Update(0.5f);
    EXPECT_EQ(mode, m.altMode);
  }
  // Setting the period to 0 switches the selector off at the next update and clears both the mode
  // and the countdown.
  m.altPeriod = 0.0f;
  m.Update(0.5f);
  EXPECT_EQ(-1, m.altMode);
  EXPECT_EQ(0.0f, m.altCountdown);
}

// Follows one Update through its other steps: option values pushed to the links, the party update,
// and the automatic profile save request.
TEST(GameManUpdate, OptionsPartyAndTheIdleSlotSave) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  gamemantest::FakeLinks& links = scope.links;
  // Without the option record the option step is skipped.
  m.Update(0.1f);
  // The fake's gamma still has its untouched value, yet the party update ran, so a missing option
  // record skips just its own step.
  EXPECT_EQ(-1.0f, links.gamma);
  EXPECT_EQ(1, links.partyUpdates);
  links.hasOption = true;
  // The curve has two slopes: 0.2 per step from 0 to 5 and 0.16 from 5 to 10. Interpolating
  // straight from 1.2 to 3.0 would give 2.1 at the middle instead of 2.2.
  const struct {
    tl_uint8 brightness;
    tl_float32 gamma;
  } gammas[] = {{0, 1.2f}, {5, 2.2f}, {10, 3.0f}};
  for (const auto& g : gammas) {
    links.optionBytes[5] = 7;
    links.optionBytes[6] = g.brightness;
    m.Update(0.1f);
    EXPECT_FLOAT_EQ(0.7f, links.rumble);
    EXPECT_FLOAT_EQ(g.gamma, links.gamma);
  }
  // No slot saved yet: nothing requested.
  links.now.Set(2011, 10, 4, 0, 12, 0, 0, 0, false, false);
  m.Update(0.1f);
  EXPECT_EQ(0, m.profileSaveRequested);
  // Saved earlier: requested while idle, not while a job runs.
  m.lastProfileSaveTime.Set(2011, 10, 4, 0, 11, 59, 59, 0, false, false);
  m.saveLoadState = 1;
  m.Update(0.1f);
  EXPECT_EQ(0, m.profileSaveRequested);
  m.saveLoadState = 0;
  m.Update(0.1f);
  EXPECT_EQ(1, m.profileSaveRequested);
  // Saved at the current time: nothing.
  m.profileSaveRequested = 0;
  m.lastProfileSaveTime = links.now;
  m.Update(0.1f);
  EXPECT_EQ(0, m.profileSaveRequested);
}

// Checks the debug texts by kind number, including spacing and punctuation.
TEST(GameManText, StatusTexts) {
  ScopedGameMan scope;
  GameMan& m = scope.man();
  auto summon = [&m](tl_int32 kind) {
    NS_ZARN::DbgMenuString s;
    m.GetSummonStateText(s, kind);
    return std::u16string(s.c_str());
  };
  auto save = [&m](tl_int32 kind) {
    NS_ZARN::DbgMenuString s;
    m.GetSaveStateText(s, kind);
    return std::u16string(s.c_str());
  };
  m.summonParam = -1;
  m.summoned = 1;
  EXPECT_EQ(u"SOStype<ホワイトソウル>,召喚されたか<1>, SOS位置からの開始か<0>, 血文字位置からの開始か<0>", summon(0));
  m.summonParam = 0;
  EXPECT_EQ(u"召喚されたか<1>, SOS位置からの開始か<0>, 血文字位置からの開始か<0>", summon(0));
  m.summonParam = 12;
  // The first 14 UTF-16 units are exactly the type label with its closing bracket and comma.
  EXPECT_EQ(u"SOStype<強制召喚>,", summon(0).substr(0, 14));
  scope.links.preSummonType = 8;
  EXPECT_EQ(u"召喚前の位置からの開始か<0>, 強制召喚ポイント<12>, 召喚される前のキャラタイプ<8>", summon(1));
  // The map id is printed as its four bytes from high to low in decimal, so 0x12 shows as 18.
  m.mapUid = 0x12010203;
  m.startEntityId = 1812100;
  EXPECT_EQ(u"次のMapUid<18,1,2,3>, 次のマップの初期位置evid<1812100>", summon(2));

  EXPECT_EQ(u"Save Game Data", save(0));
  EXPECT_EQ(u"Load Game Data", save(1));
  m.lastProfileSaveTime.Set(2011, 9, 22, 0, 8, 5, 30, 0, false, false);
  EXPECT_EQ(u"最後のProfileセーブ時間  9/22  8: 5:30", save(2));
  // A time that was never set prints as zeros, and one-digit parts are padded with a space.
  EXPECT_EQ(u"最後のOptionセーブ時間  0/ 0  0: 0: 0", save(3));
  EXPECT_EQ(u"Profile Save 要求なし", save(4));
  m.optionSaveRequested = 1;
  m.optionSaveArg = 1;
  EXPECT_EQ(u"Option Save 要求中 電源On", save(5));
  m.optionSaveRequested = 0;
  m.optionSaveArg = 0;
  EXPECT_EQ(u"Option Save 要求なし 電源Off", save(5));
  EXPECT_EQ(u"Profile Load 要求なし", save(6));
  m.profileLoadRequestIndex = 3;
  EXPECT_EQ(u"Profile Load 要求中 Profile Idx : [3]", save(6));
  scope.links.now.Set(2011, 12, 31, 0, 23, 59, 1, 0, false, false);
  EXPECT_EQ(u"ローカル時間 12/31 23:59: 1", save(7));
  // A kind past the last known one gives a fixed text instead of an empty string.
  EXPECT_EQ(u"unknown", save(8));
}

}  // namespace gamemantest_state
