// The blocks' sound-source registries: the key table, merging of repeated noises, the
// ageing and the shared cycle counter, the listeners' pass by type, the broadcast of the
// world AI manager to every block, and a flood of sounds from stale and unknown sources.
#include <cmath>
#include <vector>

#include "Source/Ai/AiSoundTargets.h"
#include "Source/Ai/tests/AiTestSupport.h"

namespace aitest {

namespace {

// Sounds enter a registry through AddSound with a key whose row sets range and life, and Update
// then ages them out; the tests read the result straight from GetEntries. The first tests and the
// flood drive a lone AiSoundTargetManager, while the fixture test goes through the world AI
// manager and compares the records of its blocks. SoundRecorder keeps a copy of what a listener
// pass hands it, in order. The cycle counter is shared by the registries, so the tests on a lone
// registry end by ageing it empty, which starts the counter again from 0.
struct SoundRecorder : AiSoundListenerBase {
  void OnSound(const AiSoundEntry& e) override { heard.push_back(e); }
  std::vector<AiSoundEntry> heard;
};

// Sounds lie on the x axis, so the distance between two of them is the plain difference of their
// x. The one loudness fills both of the last two arguments.
AiSoundEntry SoundAt(tl_float32 x, tl_int32 source, tl_float32 loudness = 1.0f, tl_int8 type = 0) {
  const tl_float32 p[4] = {x, 0.0f, 0.0f, 1.0f};
  return AiSoundTargetManager::MakeRegistration(type, p, source, loudness, loudness);
}

}  // namespace

TEST(AiSoundTargets, RepeatedNoisesOfOneSourceMergeOnlyWhenNearAndOfLikeRange) {
  struct Case {
    const char* name;
    tl_float32 second;  // x of the second registration
    tl_int32 source;
    tl_float32 loudness;
    tl_int8 type;
    size_t entries;
  };
  // Key 4 gives range 10 at loudness 1 and range 20 at loudness 2. Each case after the merging one
  // changes a single condition, so a failure names the rule that broke; the range, source and type
  // cases stand 1 m apart, where nearness alone would merge them.
  const Case cases[] = {
      {"3 m apart merge", 3.0f, 7, 1.0f, 0, 1},
      {"12 m apart stay two", 12.0f, 7, 1.0f, 0, 2},
      {"range 20 beside 10 stays apart", 1.0f, 7, 2.0f, 0, 2},
      {"another source stays apart", 1.0f, 8, 1.0f, 0, 2},
      {"another type stays apart", 1.0f, 7, 1.0f, 4, 2},
  };
  for (const Case& c : cases) {
    AiSoundTargetManager m;
    ASSERT_TRUE(m.AddSound(SoundAt(0.0f, 7), 4, 1.0f)) << c.name;
    ASSERT_TRUE(m.AddSound(SoundAt(c.second, c.source, c.loudness, c.type), 4, 1.0f)) << c.name;
    ASSERT_EQ(c.entries, m.GetEntries().size()) << c.name;
    const AiSoundEntry& first = m.GetEntries()[0];
    EXPECT_EQ(10.0f, first.range) << c.name;
    EXPECT_EQ(2.0f, first.life) << c.name;
    if (c.entries == 1) {
      // A merge keeps the first entry but moves it to the place of the latest noise: after 0 and
      // then 3 the entry stands at x = 3.
      EXPECT_EQ(c.second, first.position[0]) << c.name;
    }
    // Ten seconds outlast the life of 2, so the registry empties before the next case.
    m.Update(10.0f);
  }
}

TEST(AiSoundTargets, AgeingShrinksAndDropsEntriesAndAnEmptyRegistryRestartsTheCycle) {
  AiSoundTargetManager m;
  m.AddSound(SoundAt(0.0f, 1), 7, 1.0f);   // life 0.5
  m.AddSound(SoundAt(50.0f, 1), 4, 1.0f);  // life 2
  // The three registrations take cycles 0, 1 and 2. A key without a row is still stored, with
  // nothing to keep it alive past the next Update.
  m.AddSound(SoundAt(90.0f, 1), 6, 1.0f);  // no row: range and life 0
  ASSERT_EQ(3u, m.GetEntries().size());
  EXPECT_EQ(0.0f, m.GetEntries()[2].range);
  EXPECT_EQ(0.0f, m.GetEntries()[2].life);
  // Half a second uses up the life of 0.5 exactly, which already drops that entry; the second goes
  // from life 2 to 1.5 and its range from 10 to 9.9. Its cycle stays 1, as the text below shows.
  m.Update(0.5f);
  ASSERT_EQ(1u, m.GetEntries().size());
  EXPECT_FLOAT_EQ(9.9f, m.GetEntries()[0].range);
  EXPECT_EQ("Type:0 Life:1.5 Cycle:1 Range:9.9", m.GetEntries().size() == 1 ? m.DebugListText().substr(0, 33) : "");
  // A keyless registration never merges, even onto itself.
  m.AddSound(SoundAt(50.0f, 1), 6, 1.0f);
  EXPECT_EQ(2u, m.GetEntries().size());
  m.Update(2.0f);
  EXPECT_TRUE(m.GetEntries().empty());
  EXPECT_EQ(0u, AiSoundTargetManager::PeekCycle());
  m.AddSound(SoundAt(0.0f, 1), 4, 1.0f);
  EXPECT_EQ(0u, m.GetEntries()[0].cycle);
  m.Update(5.0f);
}

TEST(AiSoundTargets, ListenersHearOneTypeInOrderAndColoursFallBackToTypeZero) {
  AiSoundTargetManager m;
  m.AddSound(SoundAt(0.0f, 1, 1.0f, 4), 10, 1.0f);
  m.AddSound(SoundAt(40.0f, 2, 1.0f, 0), 4, 1.0f);
  m.AddSound(SoundAt(80.0f, 3, 1.0f, 4), 10, 1.0f);
  SoundRecorder r;
  m.ForEachSoundOfType(r, 4);
  ASSERT_EQ(2u, r.heard.size());
  EXPECT_EQ(1, r.heard[0].source);
  EXPECT_EQ(3, r.heard[1].source);
  tl_float32 c[4], zero[4];
  AiSoundTargetManager::ColourOfType(0, zero);
  AiSoundTargetManager::ColourOfType(9, c);
  EXPECT_EQ(zero[0], c[0]);
  AiSoundTargetManager::ColourOfType(4, c);
  EXPECT_FLOAT_EQ(0.329f, c[0]);
  m.Update(5.0f);
}

class AiSoundBroadcastTest : public AiFixture {};

TEST_F(AiSoundBroadcastTest, EveryBlockGetsItsOwnRecordOfAStateKindOrOfAKey) {
  ASSERT_GE(man->GetBlockCount(), 2);
  // Blocks are loaded first, since the broadcast is checked in the registry of each one.
  for (tl_int32 i = 0; i < man->GetBlockCount(); ++i) man->RequestBlockLoad(i, nullptr);
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  EXPECT_TRUE(man->AddSoundFromStateKind(38, at, 5));
  EXPECT_FALSE(man->AddSoundFromStateKind(40, at, 5));
  std::vector<tl_uint32> cycles;
  for (tl_int32 i = 0; i < man->GetBlockCount(); ++i) {
    const auto& entries = man->GetBlockAi(i)->GetSoundTargets()->GetEntries();
    ASSERT_EQ(1u, entries.size()) << i;
    EXPECT_EQ(4, entries[0].type);
    EXPECT_EQ(5.0f, entries[0].range);
    EXPECT_EQ(0.5f, entries[0].life);
    for (tl_uint32 c : cycles) EXPECT_NE(c, entries[0].cycle);
    cycles.push_back(entries[0].cycle);
  }
  // Pairs of state kind and expected sound type. The type also spaces the sounds 100 m apart, so
  // none merges and back() is the one just added.
  const tl_int32 kinds[3][2] = {{39, 1}, {176, 2}, {177, 3}};
  for (const auto& k : kinds) {
    const tl_float32 far[4] = {100.0f * static_cast<tl_float32>(k[1]), 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(man->AddSoundFromStateKind(k[0], far, 5));
    const AiSoundEntry& e = man->GetBlockAi(0)->GetSoundTargets()->GetEntries().back();
    EXPECT_EQ(k[1], e.type);
    EXPECT_EQ(13.0f, e.range);
  }
  // Key 0 adds no entry, so the count must stay as it was.
  const size_t before = man->GetBlockAi(0)->GetSoundTargets()->GetEntries().size();
  man->AddSoundTarget(0, 5, at, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(before, man->GetBlockAi(0)->GetSoundTargets()->GetEntries().size());
  const tl_float32 other[4] = {-500.0f, 0.0f, 0.0f, 1.0f};
  man->AddSoundTarget(9, 5, other, 1.0f, 2.0f, 1.0f);
  // Loudness scales the range here too: 13 times 2 gives 26.
  EXPECT_EQ(26.0f, man->GetBlockAi(1)->GetSoundTargets()->GetEntries().back().range);
}

TEST(AiSoundTargets, AFloodOfStaleAndUnknownSoundsStaysBoundedByMergingAndAgeing) {
  AiSoundTargetManager m;
  size_t most = 0;
  for (int frame = 0; frame < 100; ++frame) {
    for (int i = 0; i < 10000; ++i) {
      // Of 10000 sounds a frame, 2307 use the three keys without a row and cannot merge. They make
      // up much of the peak, which the limit of 5000 leaves room for; without ageing they would
      // pass 230000 in 100 frames.
      const tl_int32 key = i % 13;  // 6, 11 and 12 have no row
      const tl_float32 x = static_cast<tl_float32>(i % 20);
      m.AddSound(SoundAt(x, 0x7fff0000 + (i % 3)), key, 1.0f);
    }
    most = std::max(most, m.GetEntries().size());
    m.Update(1.0f / 30.0f);
    // Keyless (and range-0) registrations die at the ageing; the keyed ones of the three
    // sources merge into a few entries per key and place.
    ASSERT_LT(m.GetEntries().size(), 200u) << frame;
    for (const AiSoundEntry& e : m.GetEntries()) ASSERT_GT(e.life, 0.0f);
  }
  EXPECT_LT(most, 5000u);
  m.Update(10.0f);
  EXPECT_TRUE(m.GetEntries().empty());
}

}  // namespace aitest
