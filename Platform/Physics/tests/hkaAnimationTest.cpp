/*
 * Tests packfile loading, clip sampling, blending, root motion and pose syncing on files built in
 * memory. The writer turns a skeleton and a clip into bytes, Loaded places them in an aligned
 * buffer, and the resulting container supplies the skeletons, animations and bindings that
 * controls and poses point to. A control follows time over one binding, the animated skeleton
 * blends its controls into local-space transforms, and the pose derives model space from those.
 * Controls, animated skeletons and poses are reference counted, and the tests release them before
 * the Loaded buffer and the fixture's memory system go away.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkaAnimation.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace hkaAnimationTestFile {

// Backs the engine's memory system with the C heap for these tests. The size given to blockFree is
// ignored, because free finds the block by its pointer alone.
class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    // The size is rounded up to a multiple of 16, since aligned_alloc expects a multiple of the
    // alignment: 20 bytes become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override { std::free(p); }
};

// A loaded packfile in an aligned buffer.
struct Loaded {
  // Writes the file to bytes, asks the reader how much room it needs, then loads into a 16-byte
  // aligned block of that size. Everything reached through container is usable only while this
  // object lives, so tests declare it ahead of the objects that point into it.
  explicit Loaded(const gwtools::HkxFile& file) : bytes(gwtools::WriteHkx(file)) {
    const int need = hkPackfileReader::getRequiredBufferSize(bytes.data(), static_cast<int>(bytes.size()));
    // A refused file leaves container null, which the tests assert on before they use it.
    if (need <= 0) return;
    buffer = std::aligned_alloc(16, static_cast<std::size_t>(need));
    container = hkPackfileReader::loadInPlace(bytes.data(), static_cast<int>(bytes.size()), buffer, need);
  }
  // After a refusal buffer is still null, and free accepts null.
  ~Loaded() { std::free(buffer); }
  std::string bytes;
  void* buffer = nullptr;
  hkaAnimationContainer* container = nullptr;
};

// Brings up the engine's memory and base systems around each test, so that reference-counted
// objects can be created with new inside the test body.
class AnimKitTest : public ::testing::Test {
 protected:
  AnimKitTest() {
    // Memory comes first because the base system is handed the router this call returns. The
    // destructor takes the two down in the opposite order.
    router_ = hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~AnimKitTest() override {
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  // As a member it is destroyed only after the destructor body has run, so it still exists while
  // the memory system shuts down.
  MallocAllocator allocator_;
  hkMemoryRouter* router_ = nullptr;
};

// Recovers the angle in radians from a rotation purely about Y, where y = sin(angle / 2) and w =
// cos(angle / 2). For 90 degrees both are 0.7071, atan2 gives pi/4 and doubling gives pi/2. A
// rotation with x or z parts would give a meaningless angle.
float AngleAboutY(const hkQuaternion& q) { return 2.0f * std::atan2(q.m_vec.y, q.m_vec.w); }

// Round trip: values set on the writer's structures must come back through the loaded container.
// It uses no fixture, so neither reading nor loading here relies on the engine's memory system
// being up.
TEST(hkPackfileReaderTest, ReadsWhatTheWriterWrote) {
  gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  skeleton.floatSlots = {{"Blink", 0.25f}};
  gwtools::HkxFile file = gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 1.0f), true);
  Loaded f(file);
  ASSERT_NE(f.container, nullptr);
  ASSERT_EQ(f.container->m_numSkeletons, 1);
  const hkaSkeleton& s = f.container->m_skeletons[0];
  EXPECT_STREQ(s.m_name, "Skeleton");
  EXPECT_EQ(s.m_numBones, 14);
  EXPECT_EQ(s.findBone("Spine"), 2);
  // The name lookup is case sensitive and answers -1 for a name it does not find.
  EXPECT_EQ(s.findBone("spine"), -1);
  EXPECT_EQ(s.m_parentIndices[s.findBone("L_Calf")], s.findBone("L_Thigh"));
  EXPECT_FLOAT_EQ(s.m_referencePose[1].m_translation.y, 1.0f);
  ASSERT_EQ(s.m_numFloatSlots, 1);
  EXPECT_STREQ(s.m_floatSlots[0], "Blink");
  EXPECT_FLOAT_EQ(s.m_referenceFloats[0], 0.25f);
  ASSERT_EQ(f.container->m_numAnimations, 1);
  const hkaAnimation& a = f.container->m_animations[0];
  EXPECT_FLOAT_EQ(a.m_duration, 1.0f);
  EXPECT_EQ(a.m_numberOfTransformTracks, 14);
  // One second at 30 frames per second has 30 intervals, hence 31 frames with both ends counted.
  EXPECT_EQ(a.m_numRootFrames, 31);
  ASSERT_EQ(f.container->m_numBindings, 1);
  // The comparison is by address: the binding must point at the container's own animation and not
  // at a duplicate.
  EXPECT_EQ(f.container->m_bindings[0].m_animation, &a);
  // The last of the 14 tracks drives the bone of the same index.
  EXPECT_EQ(f.container->m_bindings[0].m_transformTrackToBoneIndices[13], 13);
}

// Spoils one thing at a time in a file that otherwise loads, and checks both the refusal (-1) and
// its text. Checking the text shows that the intended check fired and not some earlier one.
TEST(hkPackfileReaderTest, DamagedFilesAreRefusedWithAReason) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  const std::string good = gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton), true));
  // Every truncation is refused.
  for (std::size_t n = 0; n < good.size(); n += 7) {
    // The lengths tried are 0, 7, 14 and so on. As 7 is odd, the cuts fall at each of the four
    // offsets within a 4-byte field in turn.
    const char* why = nullptr;
    EXPECT_EQ(hkPackfileReader::getRequiredBufferSize(good.data(), static_cast<int>(n), &why), -1) << n;
  }
  // Overwrites four bytes of a fresh copy of the good file at offset at, so that damage from one
  // call never carries into the next.
  auto refused = [&](std::size_t at, std::uint32_t value, const char* expect) {
    std::string bad = good;
    // Stores the value with its lowest byte first: 3 becomes the bytes 03 00 00 00.
    for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    const char* why = nullptr;
    EXPECT_EQ(hkPackfileReader::getRequiredBufferSize(bad.data(), static_cast<int>(bad.size()), &why), -1) << at;
    // A failed ASSERT returns from this lambda only; the test then goes on with the next damage.
    ASSERT_NE(why, nullptr);
    EXPECT_STREQ(why, expect);
  };
  refused(0, 0x4B484758, "not a packfile");
  refused(4, 3, "unknown packfile version");
  refused(12, 0x10000000, "counts beyond the file");
  // 36 + 8 = 44 reaches the bone count only because the skeleton's name takes 8 bytes. A name of
  // another length in the sample skeleton would move this offset.
  refused(36 + 8, 0x7FFF, "bone count beyond the file");  // "Skeleton" name is 8 bytes
  // A parent after its child.
  gwtools::HkxSkeleton loop = skeleton;
  // A parent's index has to be lower than its child's, so that one pass in index order meets
  // parents first. Bone 1 naming bone 5 breaks that.
  loop.bones[1].parent = 5;
  const std::string looped = gwtools::WriteHkx(gwtools::SkeletonFile(loop));
  const char* why = nullptr;
  EXPECT_EQ(hkPackfileReader::getRequiredBufferSize(looped.data(), static_cast<int>(looped.size()), &why), -1);
  EXPECT_STREQ(why, "bone parent out of order");
  // A binding that names no animation.
  gwtools::HkxFile file = gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton));
  // The file holds a single animation, so 0 is the only index a binding can name.
  file.bindings[0].animation = 3;
  const std::string unbound = gwtools::WriteHkx(file);
  // why still holds the text of the refusal before. The different text expected next shows that
  // this call has written its own.
  EXPECT_EQ(hkPackfileReader::getRequiredBufferSize(unbound.data(), static_cast<int>(unbound.size()), &why), -1);
  EXPECT_STREQ(why, "binding names no animation");
  // A buffer that is too small is refused too.
  const int need = hkPackfileReader::getRequiredBufferSize(good.data(), static_cast<int>(good.size()));
  ASSERT_GT(need, 0);
  // The 16 spare bytes pay for the alignment: rounding the start up skips at most 15 bytes,
  // leaving at least need bytes behind it.
  std::vector<unsigned char> small(static_cast<std::size_t>(need) + 16);
  // Adding 15 and clearing the low four bits rounds up to a multiple of 16: 0x1009 becomes 0x1010,
  // and 0x1010 stays.
  void* aligned = reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(small.data()) + 15) & ~std::uintptr_t{15});
  // Only the size passed in is short; the memory behind aligned really has need bytes. The refusal
  // therefore has to come from comparing sizes.
  EXPECT_EQ(hkPackfileReader::loadInPlace(good.data(), static_cast<int>(good.size()), aligned, need - 16), nullptr);
}

// Follows one bone through the whole path from control time to model space. The clip turns the
// child 90 degrees about Y in one second, so 15 steps of 1/30 s must give 45 degrees.
TEST_F(AnimKitTest, ChildTurnsHalfWayAfterHalfTheClip) {
  gwtools::HkxSkeleton two;
  two.bones.resize(2);
  two.bones[0].name = "Root";
  two.bones[1].name = "Child";
  two.bones[1].parent = 0;
  two.bones[1].reference.t[1] = 1.0f;
  Loaded f(gwtools::AnimationFile(two, gwtools::TurnBoneClip(two, 1, 0, 1, 0, 90.0f, 1.0f, 31), true));
  ASSERT_NE(f.container, nullptr);
  const hkaSkeleton* skeleton = &f.container->m_skeletons[0];
  hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(skeleton);
  hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&f.container->m_bindings[0]);
  ASSERT_TRUE(animated->addAnimationControl(control));
  // The animated skeleton took a reference of its own when the control was added, so the one from
  // new can go. The control stays usable below for as long as the skeleton keeps it.
  control->removeReference();
  hkaPose* pose = new hkaPose(skeleton);
  for (int i = 0; i < 15; ++i) animated->stepDeltaTime(1.0f / 30.0f);
  EXPECT_NEAR(control->getLocalTime(), 0.5f, 1e-5f);
  // The blend writes straight into the pose's local transforms. The synced getter on the next line
  // then works out model space from them, so it has to be called after the write.
  animated->sampleAndCombineAnimations(pose->accessUnsyncedPoseLocalSpace(), pose->accessFloatSlotValues(), nullptr);
  const hkQsTransform* model = pose->getSyncedPoseModelSpace();
  EXPECT_NEAR(AngleAboutY(model[1].m_rotation), 3.14159265f / 4, 1e-5f);
  // The child sits on the Y axis 1 above a root that does not move, so its turn leaves its
  // position alone.
  EXPECT_NEAR(model[1].m_translation.y, 1.0f, 1e-5f);
  // Half the weight against the reference pose blends half way; no weight gives the reference.
  control->setWeight(0.0f);
  // The control's time is still 0.5 s, where the clip has the child at 45 degrees. An angle of 0
  // therefore shows that the weight, and not the time, removed the turn.
  animated->sampleAndCombineAnimations(pose->accessUnsyncedPoseLocalSpace(), nullptr, nullptr);
  EXPECT_NEAR(AngleAboutY(pose->getSyncedPoseModelSpace()[1].m_rotation), 0.0f, 1e-5f);
  pose->removeReference();
  animated->removeReference();
}

// A chunked walk sampled through the default cache gives what direct sampling gives, at
// block borders and the clip's ends too; the cache decompresses each block once and serves
// it after; with room for one chunk the older block gives way; a flushed block is
// decompressed again; an interleaved clip never reaches the cache.
TEST_F(AnimKitTest, ChunkedAnimationsSampleThroughTheChunkCache) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  gwtools::HkxAnimation walk = gwtools::WalkClip(skeleton, 1.5f, 1.0f);  // 31 frames
  walk.type = 2;
  walk.blocks = 4;  // frames 0-8, 8-16, 16-24, 24-30 (each with the next block's first)
  Loaded f(gwtools::AnimationFile(skeleton, walk, true));
  ASSERT_NE(f.container, nullptr);
  const hkaAnimation& a = f.container->m_animations[0];
  ASSERT_EQ(a.m_type, 2);
  ASSERT_EQ(a.m_numBlocks, 4);
  const int tracks = a.m_numberOfTransformTracks;
  // Both arrays need one transform for each track, because sampleTracks is given no size.
  std::vector<hkQsTransform> direct(static_cast<std::size_t>(tracks)), cached(static_cast<std::size_t>(tracks));
  struct Case {
    float time;
    // Running totals since the cache was made, not counts for the one sample.
    long long hits, misses;  // after the sample
  };
  hkaDefaultChunkCache cache(8);
  // At 30 frames per second, 7.5 / 30 lies between frames 7 and 8. Block 0 also stores frame 8, so
  // this is a hit. Frame 8.2 needs block 1 and misses, 23.9 loads block 2 and 1.0 s (frame 30)
  // loads block 3. The last two samples, frames 28.5 and 1.5, find blocks 3 and 0 still there,
  // ending at 4 hits and 4 misses.
  const Case cases[] = {{0.0f, 0, 1},       {0.1f, 1, 1}, {7.5f / 30, 2, 1}, {8.2f / 30, 2, 2},
                        {23.9f / 30, 2, 3}, {1.0f, 2, 4}, {0.95f, 3, 4},     {0.05f, 4, 4}};
  for (const Case& c : cases) {
    // Sampling without a cache gives the reference values and leaves the counters alone, so each
    // case adds exactly one hit or miss.
    a.sampleTracks(c.time, direct.data(), nullptr);
    a.sampleTracks(c.time, cached.data(), nullptr, &cache);
    for (int t = 0; t < tracks; ++t) {
      const hkQsTransform& x = direct[static_cast<std::size_t>(t)];
      const hkQsTransform& y = cached[static_cast<std::size_t>(t)];
      EXPECT_NEAR(x.m_rotation.m_vec.x, y.m_rotation.m_vec.x, 1e-6f) << c.time << " track " << t;
      EXPECT_NEAR(x.m_rotation.m_vec.w, y.m_rotation.m_vec.w, 1e-6f) << c.time << " track " << t;
      EXPECT_NEAR(x.m_translation.y, y.m_translation.y, 1e-6f) << c.time << " track " << t;
    }
    EXPECT_EQ(cache.getHits(), c.hits) << c.time;
    EXPECT_EQ(cache.getMisses(), c.misses) << c.time;
  }
  EXPECT_EQ(cache.getNumChunks(), 4);
  // The first flush finds block 0 and removes it. The second finds nothing, answers false and does
  // not add to the flush count.
  EXPECT_TRUE(cache.flushKey(a.getChunkKey(0)));
  EXPECT_FALSE(cache.flushKey(a.getChunkKey(0)));
  EXPECT_EQ(cache.getFlushes(), 1);
  a.sampleTracks(0.0f, cached.data(), nullptr, &cache);
  EXPECT_EQ(cache.getMisses(), 5);
  // Room for one: the two blocks take turns.
  hkaDefaultChunkCache one(1);
  // Time 0.9 is frame 27 in block 3, which pushes out block 0. Going back to 0 has to decompress
  // block 0 again, making three misses in three samples.
  for (float time : {0.0f, 0.9f, 0.0f}) a.sampleTracks(time, cached.data(), nullptr, &one);
  EXPECT_EQ(one.getMisses(), 3);
  EXPECT_EQ(one.getNumChunks(), 1);
  // An interleaved clip is sampled directly.
  Loaded plain(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 1.0f), true));
  ASSERT_NE(plain.container, nullptr);
  hkaDefaultChunkCache untouched(8);
  plain.container->m_animations[0].sampleTracks(0.5f, cached.data(), nullptr, &untouched);
  EXPECT_EQ(untouched.getHits() + untouched.getMisses(), 0);
  // The animated skeleton samples its controls through the cache it is given.
  hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(&f.container->m_skeletons[0]);
  hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&f.container->m_bindings[0]);
  ASSERT_TRUE(animated->addAnimationControl(control));
  control->removeReference();
  hkaPose* pose = new hkaPose(&f.container->m_skeletons[0]);
  hkaDefaultChunkCache posed(8);
  // A new control stands at time 0 with a single block to fetch, hence one miss.
  animated->sampleAndCombineAnimations(pose->accessUnsyncedPoseLocalSpace(), nullptr, &posed);
  EXPECT_EQ(posed.getMisses(), 1);
  pose->removeReference();
  animated->removeReference();
}

// Two character threads sampling the same chunked clip through one small cache (chunks
// giving way all the time) each get what direct sampling gives.
TEST_F(AnimKitTest, TheChunkCacheServesTwoThreadsAtOnce) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  gwtools::HkxAnimation walk = gwtools::WalkClip(skeleton, 1.5f, 1.0f);
  walk.type = 3;
  walk.blocks = 5;
  Loaded f(gwtools::AnimationFile(skeleton, walk, true));
  ASSERT_NE(f.container, nullptr);
  const hkaAnimation& a = f.container->m_animations[0];
  hkaDefaultChunkCache cache(2);
  // Each thread writes only its own element, so the counters need no lock. They are read after
  // both joins.
  int wrong[2] = {0, 0};
  // Compares cached with direct results and counts differences instead of asserting on the worker
  // thread. The references it captures stay valid because both threads are joined before the test
  // ends.
  auto sampler = [&](int which) {
    std::vector<hkQsTransform> direct(static_cast<std::size_t>(a.m_numberOfTransformTracks)), cached = direct;
    for (int i = 0; i < 2000; ++i) {
      // 7 and 31 share no factor, so any 31 steps in a row visit all frames 0 to 30. The offset of
      // 13 starts the threads apart: one goes 0, 7, 14 and the other 13, 20, 27, so they keep
      // asking for different blocks.
      const float time = static_cast<float>((i * 7 + which * 13) % 31) / 30.0f;
      a.sampleTracks(time, direct.data(), nullptr);
      a.sampleTracks(time, cached.data(), nullptr, &cache);
      for (std::size_t t = 0; t < direct.size(); ++t)
        if (std::fabs(direct[t].m_rotation.m_vec.x - cached[t].m_rotation.m_vec.x) > 1e-6f) ++wrong[which];
    }
  };
  std::thread first(sampler, 0), second(sampler, 1);
  first.join();
  second.join();
  EXPECT_EQ(wrong[0] + wrong[1], 0);
  // Each cached sample counts as one hit or one miss: 2 threads times 2000 samples. A lost counter
  // update would make the sum fall short.
  EXPECT_EQ(cache.getHits() + cache.getMisses(), 4000);
  EXPECT_LE(cache.getNumChunks(), 2);
}

// The walk moves the root -1.5 in z over each one-second cycle. The test adds up the motion across
// loops, then checks how a cycle limit cuts it off.
TEST_F(AnimKitTest, WalkRootMotionSumsToItsStrideAndCyclesCount) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  Loaded f(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 1.0f), true));
  ASSERT_NE(f.container, nullptr);
  hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(&f.container->m_skeletons[0]);
  hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&f.container->m_bindings[0]);
  animated->addAnimationControl(control);
  control->removeReference();
  struct Counting : hkaDefaultAnimationControlListener {
    // n is the number of loops crossed in one update, so it is added and not counted as one.
    void loopOverflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32 n) override { overflows += n; }
    hkUint32 overflows = 0;
  } listener;
  control->addDefaultControlListener(&listener);
  // Adding the same listener again has no effect. If it were registered twice, the overflow total
  // below would come out as 4 instead of 2.
  control->addDefaultControlListener(&listener);
  EXPECT_EQ(control->getNumListeners(), 1);
  // Two cycles, starting mid-cycle: the sum crosses the loop.
  control->setLocalTime(0.5f);
  float z = 0;
  for (int i = 0; i < 60; ++i) {
    hkQsTransform delta;
    // The delta covers the step that is about to be taken from the current local time, so it must
    // be read before stepDeltaTime moves that time on.
    animated->getDeltaReferenceFrame(1.0f / 30.0f, delta);
    z += delta.m_translation.z;
    animated->stepDeltaTime(1.0f / 30.0f);
  }
  // 60 steps of 1/30 s are two seconds, so two strides of -1.5. Starting at 0.5, time runs to 2.5
  // and crosses the loop at 1.0 and at 2.0.
  EXPECT_NEAR(z, -3.0f, 1e-4f);
  EXPECT_EQ(control->getOverflowCount(), 2u);
  EXPECT_EQ(listener.overflows, 2u);
  // A single cycle stands at its end and its root motion stops there.
  control->setCycleLimit(1);
  // The loops above left the count at 2; it is cleared so that the limited cycle starts from none.
  control->setOverflowCount(0);
  control->setLocalTime(0.9f);
  hkQsTransform delta;
  animated->getDeltaReferenceFrame(0.5f, delta);
  // Only 0.1 s of the clip is left after 0.9, so the 0.5 s step yields 0.1 * -1.5 = -0.15 and not
  // -0.75.
  EXPECT_NEAR(delta.m_translation.z, -0.15f, 1e-4f);
  animated->stepDeltaTime(0.5f);
  // Without the limit, 0.9 + 0.5 would wrap to 0.4.
  EXPECT_FLOAT_EQ(control->getLocalTime(), 1.0f);
  EXPECT_EQ(control->getOverflowCount(), 1u);
  // The control was given the address of this local object, so it is taken off before the control
  // is released.
  control->removeDefaultControlListener(&listener);
  animated->removeReference();
}

// A step spanning many cycles moves the root by every cycle it covers, and a step of a
// billion cycles costs no more than a few products.
TEST_F(AnimKitTest, RootMotionOfAStepSpanningManyCycles) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  Loaded f(gwtools::AnimationFile(skeleton, gwtools::WalkClip(skeleton, 1.5f, 1.0f), true));
  ASSERT_NE(f.container, nullptr);
  hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&f.container->m_bindings[0]);
  // Each step starts a quarter into the clip: 2.5 s runs from 0.25 to 2.75 and crosses the loop
  // twice, for a distance of -3.75.
  for (const float step : {2.5f, 10.5f, 1000.5f, 1.0e9f}) {
    control->setLocalTime(0.25f);
    hkQsTransform delta;
    control->getExtractedMotionDeltaReferenceFrame(step, delta);
    // The tolerance grows with the distance, because a float near 1.5e9 can only change in steps
    // of 128 and a fixed small tolerance could not hold there.
    EXPECT_NEAR(delta.m_translation.z, -1.5 * step, 1e-4 * 1.5 * step) << step;
  }
  control->removeReference();
}

TEST_F(AnimKitTest, TurnClipRotatesTheRootAndEasesFollowTheirCurves) {
  const gwtools::HkxSkeleton skeleton = gwtools::HumanoidSkeleton();
  Loaded f(gwtools::AnimationFile(skeleton, gwtools::TurnClip(skeleton, 180.0f, 1.0f), true));
  ASSERT_NE(f.container, nullptr);
  // The second argument starts the control eased out, so its weight is 0 until easeIn and the
  // updates raise it. Root motion can still be read from it at that weight.
  hkaDefaultAnimationControl* control = new hkaDefaultAnimationControl(&f.container->m_bindings[0], false);
  EXPECT_TRUE(control->isEasedOut());
  EXPECT_FLOAT_EQ(control->getWeight(), 0.0f);
  hkQsTransform delta;
  control->getExtractedMotionDeltaReferenceFrame(0.5f, delta);
  // Half of a 180 degree turn is pi/2. The absolute value leaves the direction of the turn out of
  // the check.
  EXPECT_NEAR(std::fabs(AngleAboutY(delta.m_rotation)), 3.14159265f / 2, 1e-4f);
  // This curve is symmetric, so half way through the ease the weight is exactly half.
  control->setEaseInCurve(0, 0, 1, 1);
  control->easeIn(1.0f);
  control->update(0.5f);
  EXPECT_NEAR(control->getWeight(), 0.5f, 1e-5f);
  control->update(0.5f);
  EXPECT_TRUE(control->isEasedIn());
  EXPECT_FLOAT_EQ(control->getWeight(), 1.0f);
  control->setMasterWeight(0.5f);
  control->easeOut(0.0f);
  // An ease of zero length has to finish on the next update even when no time passes, with no
  // division by its duration.
  control->update(0.0f);
  EXPECT_FLOAT_EQ(control->getWeight(), 0.0f);
  control->removeReference();
}

// Two controls drive the same two bones, one turning the child and one holding it still, so the
// child's angle shows how much each contributes.
TEST_F(AnimKitTest, TrackWeightsDecideWhichControlMovesABone) {
  gwtools::HkxSkeleton two;
  two.bones.resize(2);
  two.bones[0].name = "Root";
  two.bones[1].name = "Child";
  two.bones[1].parent = 0;
  gwtools::HkxFile file = gwtools::AnimationFile(two, gwtools::TurnBoneClip(two, 1, 0, 1, 0, 90.0f, 1.0f, 31), true);
  file.animations.push_back(gwtools::PoseClip(two, 1.0f, 2));
  // The copied binding keeps the track-to-bone mapping; only the animation index changes, to the
  // clip just appended.
  file.bindings.push_back(file.bindings[0]);
  file.bindings[1].animation = 1;
  Loaded f(file);
  ASSERT_NE(f.container, nullptr);
  hkaAnimatedSkeleton* animated = new hkaAnimatedSkeleton(&f.container->m_skeletons[0]);
  hkaDefaultAnimationControl* turn = new hkaDefaultAnimationControl(&f.container->m_bindings[0]);
  hkaDefaultAnimationControl* still = new hkaDefaultAnimationControl(&f.container->m_bindings[1]);
  animated->addAnimationControl(turn);
  animated->addAnimationControl(still);
  turn->removeReference();
  still->removeReference();
  turn->setLocalTime(0.5f);
  hkQsTransform local[2];
  // Equal weights meet half way between 45 and 0 degrees.
  animated->sampleAndCombineAnimations(local, nullptr, nullptr);
  EXPECT_NEAR(AngleAboutY(local[1].m_rotation), 3.14159265f / 8, 1e-3f);
  // A track weight of 0 takes the still control out of the child.
  still->setTransformTrackWeight(1, 0);
  // With the still control out, the child gets the full 45 degrees and not half of them: a bone's
  // blend is divided by the weights that take part in it.
  animated->sampleAndCombineAnimations(local, nullptr, nullptr);
  EXPECT_NEAR(AngleAboutY(local[1].m_rotation), 3.14159265f / 4, 1e-5f);
  // Removing a control drops its reference; the other still plays.
  animated->removeAnimationControl(still);
  EXPECT_EQ(animated->getNumAnimationControls(), 1);
  animated->removeReference();
}

// Each bone has a local and a model transform, with flags telling which of them is stale. The test
// writes one side and checks which flags rise and what the other side becomes when read.
TEST_F(AnimKitTest, BoneWritesKeepTheOtherSideInStep) {
  gwtools::HkxSkeleton chain = gwtools::ChainSkeleton(3);  // Master, Spine, Bone2; 0.1 apart
  Loaded f(gwtools::SkeletonFile(chain));
  ASSERT_NE(f.container, nullptr);
  hkaPose* pose = new hkaPose(&f.container->m_skeletons[0]);
  // A model-space write moves only that bone: its child keeps its model transform, and
  // both local transforms are out of date until read.
  hkQsTransform spine = pose->getBoneModelSpace(1);
  spine.m_translation.set(1.0f, 0.1f, 0.0f, 0);
  // Bone 2 turns stale as well although only bone 1 was written, because its local transform is
  // relative to the parent that moved.
  pose->setBoneModelSpace(1, spine);
  EXPECT_EQ(pose->getBoneFlags(1), static_cast<hkUint32>(hkaPose::F_BONE_LOCAL_DIRTY));
  EXPECT_EQ(pose->getBoneFlags(2), static_cast<hkUint32>(hkaPose::F_BONE_LOCAL_DIRTY));
  EXPECT_NEAR(pose->getBoneModelSpace(2).m_translation.x, 0.0f, 1e-6f);
  // Bone 2 stayed at x 0 in model space while its parent went to 1, so relative to the parent it
  // is now at 0 - 1 = -1.
  EXPECT_NEAR(pose->getBoneLocalSpace(2).m_translation.x, -1.0f, 1e-6f);
  EXPECT_NEAR(pose->getBoneLocalSpace(1).m_translation.x, 1.0f, 1e-6f);
  // Reading the local transform recomputed it and cleared the flag.
  EXPECT_EQ(pose->getBoneFlags(1), 0u);
  // A local write moves the bone and everything below it.
  hkQsTransform local = pose->getBoneLocalSpace(1);
  local.m_translation.set(2.0f, 0.1f, 0.0f, 0);
  pose->setBoneLocalSpace(1, local);
  EXPECT_EQ(pose->getBoneFlags(2), static_cast<hkUint32>(hkaPose::F_BONE_MODEL_DIRTY));
  // Bone 1 is now at x 2 and bone 2 keeps its local -1, which puts it at 2 - 1 = 1 in model space.
  EXPECT_NEAR(pose->getSyncedPoseModelSpace()[2].m_translation.x, 1.0f, 1e-6f);
  EXPECT_NEAR(pose->getSyncedPoseLocalSpace()[2].m_translation.x, -1.0f, 1e-6f);
  pose->removeReference();
}

}  // namespace hkaAnimationTestFile
