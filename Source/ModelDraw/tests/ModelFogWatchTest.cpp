/*
 * Checks a queue of fog samples for one followed entity, which one thread may fill while another
 * empties it. Record adds a sample when the entity is the followed one and something differs from
 * its last sample; Take hands samples out oldest first. The watch is static state shared by the
 * tests, so each one starts by following an id and ends with Watch(0), which empties the queue and
 * keeps samples from leaking into the next test.
 */
#include "Source/ModelDraw/ModelFogWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace NS_ZARN {
namespace {

const Vec4 kRed = {1.0f, 0.0f, 0.0f, 1.0f};
const Vec4 kBlue = {0.0f, 0.0f, 1.0f, 1.0f};

// Take needs room up front, so the vector starts at full capacity and is then cut to the number of
// samples delivered.
std::vector<ModelFogWatch::Sample> TakeAll() {
  std::vector<ModelFogWatch::Sample> out(ModelFogWatch::kCapacity);
  out.resize(static_cast<size_t>(ModelFogWatch::Take(out.data(), ModelFogWatch::kCapacity)));
  return out;
}

TEST(ModelFogWatch, KeepsTheChangesOfTheFollowedEntityInOrder) {
  // Of the five records that follow, the one for entity 6 and the repeated one are left out. Three
  // samples remain: one is taken singly and two by TakeAll.
  ModelFogWatch::Watch(5);
  EXPECT_EQ(ModelFogWatch::GetWatched(), 5u);
  ModelFogWatch::Record(6, 0, 1, 0.5f, kBlue);  // another entity
  ModelFogWatch::Record(5, 0, 0, 0.0f, kRed);
  ModelFogWatch::Record(5, 0, 0, 0.0f, kRed);   // unchanged: no sample
  ModelFogWatch::Record(5, 0, 1, 0.25f, kRed);
  ModelFogWatch::Record(5, 0, 1, 0.25f, kBlue);  // only the colour changed
  ModelFogWatch::Sample one;
  ASSERT_EQ(ModelFogWatch::Take(&one, 1), 1);
  EXPECT_EQ(one.from, 0);
  EXPECT_EQ(one.to, 0);
  EXPECT_FLOAT_EQ(one.colour[0], 1.0f);
  const std::vector<ModelFogWatch::Sample> rest = TakeAll();
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].to, 1);
  EXPECT_FLOAT_EQ(rest[0].factor, 0.25f);
  EXPECT_FLOAT_EQ(rest[1].colour[2], 1.0f);
  EXPECT_TRUE(TakeAll().empty());
  // Following another entity (or none) forgets the queue and the last sample.
  ModelFogWatch::Record(5, 1, 1, 0.0f, kBlue);
  ModelFogWatch::Watch(0);
  ModelFogWatch::Record(0, 1, 1, 0.0f, kBlue);
  EXPECT_TRUE(TakeAll().empty());
  ModelFogWatch::Watch(5);
  // These are the values recorded before the watch was switched off. They count as a change again
  // because Watch forgot the last sample.
  ModelFogWatch::Record(5, 1, 1, 0.0f, kBlue);
  EXPECT_EQ(TakeAll().size(), 1u);
  // A blend step without a draw environment records nothing.
  ParamBlend fog;
  fog.fromId = 2, fog.toId = 3, fog.factor = 0.5f;
  ModelFogWatch::RecordStep(5, nullptr, fog);
  EXPECT_TRUE(TakeAll().empty());
  ModelFogWatch::Watch(0);
}

TEST(ModelFogWatch, AFullQueueDropsAndCountsUntilTaken) {
  ModelFogWatch::Watch(9);
  for (tl_int32 i = 0; i < ModelFogWatch::kCapacity + 3; ++i) {
    // The factor differs at each step, so no record is left out as unchanged and the three missing
    // ones are due to the full queue.
    ModelFogWatch::Record(9, 0, 1, static_cast<tl_float32>(i) / 1000.0f, kRed);
  }
  EXPECT_EQ(ModelFogWatch::GetDropped(), 3);
  const std::vector<ModelFogWatch::Sample> all = TakeAll();
  ASSERT_EQ(all.size(), static_cast<size_t>(ModelFogWatch::kCapacity));
  // The newest samples are the ones dropped: the last one kept is number kCapacity - 1.
  EXPECT_FLOAT_EQ(all.back().factor, static_cast<tl_float32>(ModelFogWatch::kCapacity - 1) / 1000.0f);
  ModelFogWatch::Record(9, 0, 1, 0.9f, kRed);
  EXPECT_EQ(TakeAll().size(), 1u);
  ModelFogWatch::Watch(0);
}

TEST(ModelFogWatch, ARecordingThreadAndATakingThread) {
  ModelFogWatch::Watch(3);
  constexpr int kSteps = 2000;
  std::atomic<bool> done{false};
  std::thread graphics([&done] {
    // Whole numbers up to 2000 are exact in a float, so each step is a distinct change and can be
    // put in order afterwards.
    for (int i = 1; i <= kSteps; ++i) ModelFogWatch::Record(3, 0, 1, static_cast<tl_float32>(i), kRed);
    done.store(true);
  });
  std::vector<tl_float32> seen;
  while (!done.load()) {
    for (const ModelFogWatch::Sample& s : TakeAll()) seen.push_back(s.factor);
  }
  graphics.join();
  // Samples recorded after the loop's last take are still queued, so one more take is needed once
  // the thread has ended.
  for (const ModelFogWatch::Sample& s : TakeAll()) seen.push_back(s.factor);
  // Every sample arrives once, in order, unless it was dropped.
  EXPECT_EQ(seen.size() + static_cast<size_t>(ModelFogWatch::GetDropped()), static_cast<size_t>(kSteps));
  // Strictly rising factors rule out both a swapped order and a sample delivered twice.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
  ModelFogWatch::Watch(0);
}

}  // namespace
}  // namespace NS_ZARN
