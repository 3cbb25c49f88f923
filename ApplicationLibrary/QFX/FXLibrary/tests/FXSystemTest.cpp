/*
 * Checks the library's start-up and shutdown, the manager's dependence on them, and the random and
 * truncation helpers. The start-up state is shared by the whole process, so the tests that use it
 * begin with a shutdown, whatever ran before them. Start-up takes one main heap and two optional
 * ones and builds three pool holders and the registries. Shutdown must give all of that back
 * before the local test heaps are destroyed. The helper tests need no start-up, but the
 * generator's seed and script are shared state too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace {

using qfxtest::TestHeap;

// Creators that build nothing. Registering a type needs function pointers, and the tests only ask
// whether the type is known, so the bodies merely have to match the signatures.
QFX::FXClusterPart* MakeNothing(QFX::FXParamSet*, TLKR::TLAllocator*) { return nullptr; }
QFX::FXClusterPart* MakeNothingCluster(const void*, const void*, TLKR::TLAllocator*) { return nullptr; }

// A template, so that it accepts whatever pointer type each of the three getters returns. A failed
// ASSERT here leaves only this helper; the calling test carries on.
template <class Holder>
void ExpectPools(Holder* holder, TLKR::TLAllocator* heap) {
  ASSERT_NE(nullptr, holder);
  EXPECT_EQ(heap, holder->GetHeap());
  EXPECT_EQ(10240u, holder->GetChunkSize());
  auto* allocator = holder->GetAllocator();
  ASSERT_NE(nullptr, allocator);
  EXPECT_EQ(heap, allocator->GetFallbackHeap());
  ASSERT_EQ(21u, allocator->GetPoolCount());
  // Pools run from the largest block to the smallest: index 0 holds 84 bytes, index 15 holds 24
  // and index 20 holds 4.
  for (tl_uint32 i = 0; i < 21; ++i) EXPECT_EQ(84u - 4u * i, allocator->GetPool(i).GetBlockSize()) << i;
}

TEST(FXSystem, StartsThreeHoldersOnTheFirstHeapAndStopsCleanly) {
  QFX::FXSystemShutdown();
  TestHeap heap;
  // Read before start-up, so the comparison at the end covers every block taken in between.
  const tl_uint32 before = heap.InUse();
  EXPECT_FALSE(QFX::FXIsSystemStarted());
  ASSERT_TRUE(QFX::FXSystemStartup(heap.Get(), 10240, nullptr, nullptr));
  EXPECT_TRUE(QFX::FXIsSystemStarted());
  ExpectPools(QFX::FXGetSystemHeap(), heap.Get());
  // With null passed for the two optional heaps, these holders fall back to the first heap.
  ExpectPools(QFX::FXGetInstanceHeap(), heap.Get());
  ExpectPools(QFX::FXGetSingleThreadHeap(), heap.Get());
  // The library heap serves pooled and larger blocks.
  void* small = QFX::QfxAlloc(24);
  // 200 bytes is more than the largest pool block of 84. The matching free repeats both size and
  // alignment.
  void* large = QFX::QfxAlloc(200, 16);
  ASSERT_NE(nullptr, small);
  ASSERT_NE(nullptr, large);
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(large) % 16);
  QFX::QfxFree(small, 24);
  QFX::QfxFree(large, 200, 16);
  QFX::FXTrimSmallObjectHeaps();
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXIsSystemStarted());
  EXPECT_EQ(nullptr, QFX::FXGetSystemHeap());
  EXPECT_EQ(nullptr, QFX::QfxAlloc(8));
  EXPECT_EQ(before, heap.InUse());  // holders, pools and registries all gone back
}

TEST(FXSystem, HoldersUseTheirOwnHeapsWhenGiven) {
  QFX::FXSystemShutdown();
  TestHeap first, registry, single;
  ASSERT_TRUE(QFX::FXSystemStartup(first.Get(), 10240, registry.Get(), single.Get()));
  ExpectPools(QFX::FXGetSystemHeap(), first.Get());
  // The third argument feeds the instance holder and the fourth the single-thread holder.
  ExpectPools(QFX::FXGetInstanceHeap(), registry.Get());
  ExpectPools(QFX::FXGetSingleThreadHeap(), single.Get());
  QFX::FXSystemShutdown();
}

TEST(FXSystem, SecondStartupRefusesAndKeepsTheFirstRegistrations) {
  QFX::FXSystemShutdown();
  TestHeap heap, other;
  ASSERT_TRUE(QFX::FXSystemStartup(heap.Get(), 10240, nullptr, nullptr));
  QFX::FXSystemHeap* holder = QFX::FXGetSystemHeap();
  ASSERT_TRUE(QFX::FXRegisterMovementCreator(7, &MakeNothing, &MakeNothingCluster));
  // A different heap and chunk size are passed, so a refused call that still replaced anything
  // would show in the checks below.
  EXPECT_FALSE(QFX::FXSystemStartup(other.Get(), 4096, nullptr, nullptr));
  EXPECT_TRUE(QFX::FXIsSystemStarted());
  EXPECT_EQ(holder, QFX::FXGetSystemHeap());
  EXPECT_EQ(heap.Get(), QFX::FXGetSystemHeap()->GetHeap());
  EXPECT_TRUE(QFX::FXIsMovementType(7));
  EXPECT_TRUE(QFX::FXIsEmitterType(28));
  // Shutdown, then start-up: everything anew, the extra registration gone.
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXIsEmitterType(28));
  ASSERT_TRUE(QFX::FXSystemStartup(other.Get(), 4096, nullptr, nullptr));
  EXPECT_TRUE(QFX::FXIsSystemStarted());
  EXPECT_EQ(other.Get(), QFX::FXGetSystemHeap()->GetHeap());
  EXPECT_FALSE(QFX::FXIsMovementType(7));
  EXPECT_TRUE(QFX::FXIsEmitterType(28));
  QFX::FXSystemShutdown();
}

TEST(FXSystem, ShutdownWithoutStartupDoesNothing) {
  QFX::FXSystemShutdown();
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXIsSystemStarted());
  EXPECT_FALSE(QFX::FXCreatorRegistry::GetInstance().IsInitialized());
  EXPECT_FALSE(QFX::FXParticleAppearanceRegistry::Get().IsInitialized());
  // Lookups without registries fail quietly.
  EXPECT_FALSE(QFX::FXIsEmitterType(28));
  EXPECT_FALSE(QFX::FXRegisterEmitterCreator(28, nullptr, nullptr));
  EXPECT_EQ(nullptr, QFX::FXCreateMovement(55, nullptr, nullptr));
}

TEST(FXSystem, StartupWithoutAHeapFails) {
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXSystemStartup(nullptr, 10240, nullptr, nullptr));
  EXPECT_FALSE(QFX::FXIsSystemStarted());
}

TEST(FXSystem, AHolderThatCannotBeBuiltFailsTheStartup) {
  QFX::FXSystemShutdown();
  TestHeap heap;
  // A heap too small for an allocator object of the last holder.
  qfxtest::EngineHeap tiny(64, TLKR::TLHeapManager::AllocateHeapId());
  // The small heap goes to the holder built last, so the failure comes after the others had their
  // chance. The registries must then still be uninitialised.
  EXPECT_FALSE(QFX::FXSystemStartup(heap.Get(), 10240, nullptr, &tiny.allocator));
  EXPECT_EQ(nullptr, QFX::FXGetSingleThreadHeap());
  EXPECT_FALSE(QFX::FXCreatorRegistry::GetInstance().IsInitialized());
  QFX::FXSystemShutdown();
  EXPECT_EQ(0u, tiny.allocator.CountBlocksInUse());
}

TEST(FXSystem, BasicActionHandlerSwitch) {
  EXPECT_FALSE(QFX::FXAreBasicActionHandlersEnabled());
  QFX::FXSetBasicActionHandlersEnabled(true);
  EXPECT_TRUE(QFX::FXAreBasicActionHandlersEnabled());
  // Put back to off, because the switch outlives the test and the first check relies on finding it
  // off.
  QFX::FXSetBasicActionHandlersEnabled(false);
}

TEST(FXManager, CreatingOneBeforeStartupPanics) {
  QFX::FXSystemShutdown();
  const std::string text = gwtest::PanicText([] { QFX::FXManager manager; });
  const std::string start = "FXManagerを作る前にFXSystemStartup()を呼んでください。";
  // Only the beginning is compared, then one later phrase is searched for, so the text between
  // them may vary.
  EXPECT_EQ(start, text.substr(0, start.size()));
  EXPECT_NE(std::string::npos, text.find("小規模オブジェクトアロケータを初期化します"));
  TestHeap heap;
  ASSERT_TRUE(QFX::FXSystemStartup(heap.Get(), 10240, nullptr, nullptr));
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([] { QFX::FXManager manager; }));
  EXPECT_STREQ("FXManager", QFX::FXManager::GetRuntimeClassStatic()->GetName());
  QFX::FXSystemShutdown();
}

TEST(QfxHelpers, RandFollowsTheStandardExampleGenerator) {
  QFX::QfxSeedRand(1);
  // The C standard's example generator from seed 1.
  tl_uint32 next = 1;
  for (int i = 0; i < 1000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, as the generator needs. From 1 the state becomes
    // 1103527590; divided by 65536 that gives 16838, the first value expected below.
    next = next * 1103515245u + 12345u;
    const tl_int32 value = QFX::QfxRand();
    EXPECT_EQ(static_cast<tl_int32>((next / 65536u) % 32768u), value);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 32767);
  }
  QFX::QfxSeedRand(1);
  EXPECT_EQ(16838, QFX::QfxRand());
  EXPECT_EQ(5758, QFX::QfxRand());
}

TEST(QfxHelpers, RandScriptAnswersItsValuesThenGoesOn) {
  QFX::QfxSeedRand(1);
  // 40000 lies outside the generator's range to show that scripted values are reduced as well:
  // 40000 - 32768 = 7232.
  const tl_int32 script[] = {5, 32767, 40000};
  QFX::QfxSetRandScript(script, 3);
  EXPECT_EQ(5, QFX::QfxRand());
  EXPECT_EQ(32767, QFX::QfxRand());
  EXPECT_EQ(40000 % 32768, QFX::QfxRand());
  EXPECT_EQ(16838, QFX::QfxRand());  // the state did not move under the script
  // Removes the script, which points at a local array.
  QFX::QfxSetRandScript(nullptr, 0);
}

TEST(QfxHelpers, Truncations) {
  const tl_int64 kInvalid = static_cast<tl_int64>(0x8000000000000000ull);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The two conversions treat bad input differently. The 64-bit one answers the single value
  // kInvalid for NaN and for anything out of range, while the 32-bit one clamps to the nearest
  // limit and turns NaN into 0. 4294967296.5 separates them: it fits 64 bits but clamps in 32.
  // -2^63 is representable, and its true result happens to equal kInvalid.
  struct Case {
    double in;
    tl_int64 out64;
    tl_int32 out32;
  } cases[] = {
      {nan, kInvalid, 0},
      {std::ldexp(1.0, 70), kInvalid, 2147483647},
      {-std::ldexp(1.0, 70), kInvalid, -2147483647 - 1},
      {1e20, kInvalid, 2147483647},
      {-1e20, kInvalid, -2147483647 - 1},
      {std::ldexp(1.0, 63), kInvalid, 2147483647},
      {-std::ldexp(1.0, 63), kInvalid, -2147483647 - 1},
      {2.9, 2, 2},
      {-2.9, -2, -2},
      {4294967296.5, 4294967296LL, 2147483647},
      {std::numeric_limits<double>::infinity(), kInvalid, 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.out64, QFX::TruncToInt64(c.in)) << c.in;
    EXPECT_EQ(c.out32, QFX::TruncToInt32Saturating(c.in)) << c.in;
  }
}

}  // namespace
