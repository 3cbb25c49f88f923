/*
 * Exercises the cue and bank tables through their handles: filling, release, slot reuse,
 * generation numbers, posted messages, loudness and searches. The fixture sizes both tables before
 * a test and empties them after it, so a test deletes by hand just the objects a table refused or
 * gave back. Generation counters are reached through free functions, not the fixture, so tests
 * first read or reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"

using namespace soundtest;

class SoundTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ring.Allocate(4096, TLGetDefaultHeap());
    // The full-table tests count on exactly these limits, 400 cues and 3 packs.
    cues.Reserve(400);
    banks.Reserve(3);
  }
  void TearDown() override {
    cues.ReleaseAll();
    banks.ReleaseAll();
  }
  VCMessageRingBuffer ring;
  VCCueManager cues{TLGetDefaultHeap()};
  VCBankManager banks{TLGetDefaultHeap()};
};

TEST_F(SoundTables, AFullCueTableRefusesAndAdvancesNoCounter) {
  for (int i = 0; i < 400; ++i) ASSERT_FALSE(cues.Allocate(NewCue()).IsInvalid()) << i;
  const tl_uint32 before = VCCueGenerations().Peek();
  TestCue* extra = NewCue();
  EXPECT_TRUE(cues.Allocate(extra).IsInvalid());
  EXPECT_EQ(before, VCCueGenerations().Peek());
  EXPECT_EQ(400u, cues.GetHandleCount());
  TLDelete(extra);
}

TEST_F(SoundTables, AReleasedSlotIsReusedWithANewGeneration) {
  const VCCueHandle first = cues.Allocate(NewCue());
  const VCCueHandle second = cues.Allocate(NewCue());
  EXPECT_TRUE(cues.ReleaseCue(first));
  EXPECT_EQ(nullptr, cues.Resolve(first));
  TestCue* cue = NewCue();
  const VCCueHandle third = cues.Allocate(cue);
  EXPECT_EQ(first.GetIndex(), third.GetIndex());
  EXPECT_NE(first.GetGeneration(), third.GetGeneration());
  // The slot is occupied again, yet the old handle still finds nothing: the generation has to
  // match as well as the index.
  EXPECT_EQ(nullptr, cues.Resolve(first));
  EXPECT_EQ(cue, cues.Resolve(third));
  EXPECT_NE(nullptr, cues.Resolve(second));
  // The list keeps creation order: second, then third.
  ASSERT_EQ(2u, cues.GetHandleCount());
  EXPECT_EQ(second, cues.GetHandleAt(0));
  EXPECT_EQ(third, cues.GetHandleAt(1));
  // Ids that never name a slot.
  for (tl_uint32 id : {0u, 0xFFFFu, 0x10000u | 399u, (third.GetId() & 0xFFFF) | 0x7FFF0000u})
    EXPECT_EQ(nullptr, cues.Resolve(VCCueHandle(id))) << id;
}

TEST_F(SoundTables, GenerationsWrapToOneWithOneCounterPerKind) {
  // Peek gives the last number handed out. From 0xFFFE the next cue gets 0xFFFF; one more would
  // need a 17th bit, so the count goes to 1 and skips 0.
  VCCueGenerations().Reset(0xFFFE);
  const tl_uint32 packs = VCBankPackGenerations().Peek();
  EXPECT_EQ(0xFFFFu, cues.Allocate(NewCue()).GetGeneration());
  const VCCueHandle wrapped = cues.Allocate(NewCue());
  EXPECT_EQ(1u, wrapped.GetGeneration());
  EXPECT_NE(0u, wrapped.GetId() >> 16);
  EXPECT_EQ(packs, VCBankPackGenerations().Peek());
  EXPECT_EQ(packs + 1, banks.Add(new (TLGetDefaultHeap()) TestPack("a")).GetGeneration());
  EXPECT_EQ(1u, VCCueGenerations().Peek());
}

TEST_F(SoundTables, UpdatePostsTheReleaseOfAFinishedCueAndReleaseDestroysIt) {
  const VCCueHandle lasting = cues.Allocate(NewCue());
  const VCCueHandle ending = cues.Allocate(NewCue(1));
  // Update posts the id of the ended cue but leaves it in the table, which is why ReleaseCue below
  // still succeeds.
  cues.Update(0.03f, ring);
  std::vector<tl_uint32> released;
  VCDrainMessages(
      ring,
      [](void* c, const VCMessageView& m) {
        EXPECT_EQ(VCMsg::kCueRelease, m.GetCommand());
        static_cast<std::vector<tl_uint32>*>(c)->push_back(m.U32(8));
      },
      &released);
  EXPECT_EQ(std::vector<tl_uint32>{ending.GetId()}, released);
  EXPECT_TRUE(cues.ReleaseCue(ending));
  EXPECT_EQ(1u, cues.GetHandleCount());
  EXPECT_NE(nullptr, cues.Resolve(lasting));
}

TEST_F(SoundTables, SetupCueWithoutPacksGivesTwo) {
  TestCue cue;
  EXPECT_EQ(2, banks.SetupCue("a000000001", &cue));
  EXPECT_FALSE(banks.BindCue("a000000001", &cue));
}

TEST_F(SoundTables, BankPackSearchesAndAFullTable) {
  TestPack* main = new (TLGetDefaultHeap()) TestPack("main");
  const VCBankPackHandle a = banks.Add(main);
  banks.Add(new (TLGetDefaultHeap()) TestPack("map"));
  banks.Add(new (TLGetDefaultHeap()) TestPack());
  TestPack* extra = new (TLGetDefaultHeap()) TestPack("x");
  EXPECT_TRUE(banks.Add(extra).IsInvalid());
  TLDelete(extra);
  EXPECT_TRUE(banks.HasPackNamed("main"));
  EXPECT_FALSE(banks.HasPackNamed("mai"));
  EXPECT_FALSE(banks.HasPackNamed("mainx"));
  banks.MarkUnloadingByName("map");
  EXPECT_TRUE(banks.RebuildEventTables());
  // Remove hands the pack back without destroying it, so the test deletes it. The two left are the
  // unnamed pack and "map", which stays in the table although marked as unloading.
  banks.Remove(a);
  TLDelete(main);
  EXPECT_FALSE(banks.HasPackNamed("main"));
  EXPECT_EQ(2u, banks.GetHandleCount());
}

TEST_F(SoundTables, LoudnessOfTheCues) {
  cues.SetHistoryLength(5);
  EXPECT_EQ(-60.0f, cues.MeasureLoudness(0.6f, 0.02f));  // no cues, an empty history
  cues.Allocate(NewCue(-1, -10.0f));
  cues.Allocate(NewCue(-1, -20.0f));
  // The loudest cue, not the sum; rates of 0 leave the total unsmoothed.
  cues.SetCalculationType(1);
  EXPECT_NEAR(-10.0f, cues.MeasureLoudness(0.0f, 0.0f), 1e-4);
  // The history holds linear power, not decibels: 10^(-10/10) = 0.1.
  EXPECT_NEAR(0.1f, cues.GetHistory()[0], 1e-6);
  cues.SetCalculationType(0);
  // Type 0 adds the cues: 0.1 + 0.01 = 0.11, about -9.6 dB.
  EXPECT_NEAR(10.0f * std::log10(0.11f), cues.MeasureLoudness(0.0f, 0.0f), 1e-4);
  // Smoothing: the total rises above the history's mean, so the attack rate applies.
  cues.SetHistoryLength(2);
  // The new history starts at zero, so a rate of 0.5 lands halfway between 0 and 0.11: 0.055,
  // about -12.6 dB.
  const tl_float32 db = cues.MeasureLoudness(0.5f, 0.0f);
  EXPECT_NEAR(10.0f * std::log10(0.055f), db, 1e-4);
  EXPECT_NEAR(0.055f, cues.GetHistory()[0], 1e-6);
  EXPECT_EQ(0.0f, cues.GetHistory()[1]);
}

TEST_F(SoundTables, LoudnessNeverFallsBelowMinusSixty) {
  cues.SetHistoryLength(1);
  // -90 dB is a power of 1e-9, under the 1e-6 of -60 dB, so the floor decides the result.
  cues.Allocate(NewCue(-1, -90.0f));
  EXPECT_EQ(-60.0f, cues.MeasureLoudness(0.0f, 0.0f));
}

TEST_F(SoundTables, CueSearchesOfTheSoundThread) {
  IVCEmitter here, there;
  TestCue* a = NewCue();
  a->emitter = &here;
  a->key = 11;
  a->autoKind = 1;
  a->autoValue = 0.4f;
  TestCue* b = NewCue();
  b->emitter = &here;
  b->key = 22;
  b->autoKind = 1;
  b->autoValue = 0.7f;
  TestCue* c = NewCue();
  c->autoKind = 2;
  c->autoValue = -1.0f;  // none
  cues.Allocate(a);
  cues.Allocate(b);
  cues.Allocate(c);
  // Both a and b use this emitter; the one allocated first answers.
  EXPECT_EQ(11u, cues.GetDefinitionKeyOfEmitter(&here));
  EXPECT_EQ(0u, cues.GetDefinitionKeyOfEmitter(&there));
  // Start values that neither expected result equals, so the checks also prove that both outputs
  // are written.
  tl_float32 level1 = -5, level2 = -5;
  cues.GetLimiterLevels(&level1, &level2);
  // Kind 1 gives the larger of 0.4 and 0.7; kind 2 has just the -1 of c, which counts as none and
  // reads as 0.
  EXPECT_EQ(0.7f, level1);
  EXPECT_EQ(0.0f, level2);
  EXPECT_FALSE(cues.IsAnyLoading());
  c->loading = true;
  EXPECT_TRUE(cues.IsAnyLoading());
  cues.SetAllVolumeDirty();
  EXPECT_EQ(1, a->volumeDirty);
  EXPECT_EQ(1, c->volumeDirty);
}
