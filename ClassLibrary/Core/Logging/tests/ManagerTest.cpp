/*
 * Drives the process-wide log manager through its life cycle and reads the resulting state back.
 * Tests initialise it either explicitly with a record or implicitly through the first getter that
 * needs it, then use GetConfig to see which settings took effect. Because the manager is shared by
 * the whole process, tests that need it running use the LoggingTest fixture, while the disabled
 * case switches it off and destroys the instance itself.
 */
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"

#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/TLLoggingStrategy.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"

using namespace TLLG;
using logtest::LoggingTest;

// Each name starts one above a round number: 1000000000 is still DEBUG and 1000000001 is INFO.
// Negative levels fall into the lowest name.
TEST(LogLevels, NamesFollowTheThresholds) {
  const struct {
    tl_int32 level;
    const char16_t* name;
  } cases[] = {{0, u"DEBUG"},          {-5, u"DEBUG"},          {1000000000, u"DEBUG"}, {1000000001, u"INFO"},
               {1200000001, u"NOTICE"}, {1300000001, u"WARN"},  {1400000001, u"ERROR"}, {1500000000, u"ERROR"},
               {1500000001, u"FATAL"},  {2000000000, u"FATAL"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(c.name), std::u16string(TLLogLevelName(c.level))) << c.level;
  }
  // The first argument is the threshold, the second the level. A level equal to the threshold
  // passes, and the "never" threshold stops even a fatal event.
  EXPECT_FALSE(TLLogLevelPasses(kTLLogLevelNever, kTLLogLevelFatal));
  EXPECT_FALSE(TLLogLevelPasses(kTLLogLevelWarn, 1300000000));
  EXPECT_TRUE(TLLogLevelPasses(kTLLogLevelWarn, kTLLogLevelWarn));
}

TEST(LogManagerDisabled, AnswersNullAndCreatesNothing) {
  TLLogManager::SetEnabled(false);
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  EXPECT_EQ(nullptr, manager->GetCategoryRepository());
  EXPECT_EQ(nullptr, manager->GetStrategy());
  EXPECT_EQ(nullptr, manager->GetHeap());
  EXPECT_EQ(nullptr, manager->GetEventHeap());
  EXPECT_FALSE(manager->Initialize(nullptr));
  EXPECT_FALSE(manager->SetHeapSize(10));
  TLLogger logger = {u"Net", nullptr, 0, 0};
  EXPECT_EQ(nullptr, logger.Fatal(u"never"));
  // The refused call leaves the logger at generation 0, a value the manager's odd generation
  // cannot equal.
  EXPECT_EQ(0u, logger.generation);
  TLLogManager::DestroyInstance();
}

TEST(LogManagerGeneration, IsAlwaysOddAndAdvancesByTwo) {
  const tl_uint32 g = TLLogManager::GetGeneration();
  EXPECT_EQ(1u, g & 1u);
  TLLogManager::AdvanceGeneration();
  // An odd g stays odd after adding 2, even when the unsigned sum wraps: 7 gives 9, and 0xFFFFFFFF
  // gives 1.
  EXPECT_EQ((g + 2u) | 1u, TLLogManager::GetGeneration());
}

TEST_F(LoggingTest, FirstUseInitialisesWithTheDefaults) {
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  // This getter is the first use and triggers the initialisation; the checks below depend on it.
  ASSERT_NE(nullptr, manager->GetCategoryRepository());
  TLLogManagerConfig config;
  // Zeros go in first, so the numbers checked below must have been written by GetConfig and cannot
  // be left over from the record's constructor.
  config.queueCapacity = 0;
  config.heapSize = 0;
  config.eventHeapSize = 0;
  manager->GetConfig(config);
  EXPECT_EQ(TLGetDefaultHeap(), config.allocator);
  EXPECT_STREQ("TLHierarchy", config.repositoryClass);
  EXPECT_STREQ("TLBackgroundStrategy", config.strategyClass);
  EXPECT_EQ(64, config.queueCapacity);
  EXPECT_EQ(66560u, config.eventHeapSize);
  EXPECT_EQ(131072u, config.heapSize);
  EXPECT_EQ(64u, manager->GetStrategy()->GetQueueCapacity());
  // Private heaps: log objects on the manager heap, events on the event heap inside it.
  TLKR::TLAllocator* heap = manager->GetHeap();
  TLKR::TLAllocator* events = manager->GetEventHeap();
  EXPECT_NE(TLGetDefaultHeap(), heap);
  EXPECT_NE(heap, events);
  void* block = TLAllocate(64, 8, events);
  ASSERT_NE(nullptr, block);
  // Looking up the owning heap shows that the block really came from the event heap, not from the
  // manager heap around it.
  EXPECT_EQ(events, TLFindHeapOfBuffer(block));
  TLDeallocate(block);
  // Settings of an initialised manager are refused.
  EXPECT_FALSE(manager->SetHeapSize(4096));
  EXPECT_FALSE(manager->SetAllocator(nullptr));
  EXPECT_EQ(131072u, manager->GetHeapSize());
}

// Values under the minimum are raised (10 to 64, 1000 to 66560), larger ones are kept (200,
// 70000), and class names that don't fit are replaced by the defaults instead of failing the call.
TEST_F(LoggingTest, RecordValuesAreClampedAndUnknownClassesFallBack) {
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  const struct {
    tl_uint8 queue;
    tl_uint32 eventHeap;
    tl_uint8 expectQueue;
    tl_uint32 expectEventHeap;
  } cases[] = {{10, 1000, 64, 66560}, {200, 70000, 200, 70000}};
  for (const auto& c : cases) {
    TLLogManagerConfig record;
    record.queueCapacity = c.queue;
    record.eventHeapSize = c.eventHeap;
    record.strategyClass = "NoSuchStrategy";
    record.repositoryClass = "TLConsoleAppender";  // registered, but no repository
    // On the second pass the manager is still initialised from the first, with no Shutdown
    // between. Initialize must accept the new record all the same, unlike the single setters,
    // which are refused in that state.
    ASSERT_TRUE(manager->Initialize(&record));
    TLLogManagerConfig out;
    manager->GetConfig(out);
    EXPECT_EQ(c.expectQueue, out.queueCapacity);
    EXPECT_EQ(c.expectEventHeap, out.eventHeapSize);
    EXPECT_STREQ("TLHierarchy", out.repositoryClass);
    EXPECT_STREQ("TLBackgroundStrategy", out.strategyClass);
  }
}

TEST_F(LoggingTest, HeapSizeZeroTakesEverythingFromTheParent) {
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  TLLogManagerConfig record;
  record.heapSize = 0;
  record.strategyClass = "TLPollingStrategy";
  ASSERT_TRUE(manager->Initialize(&record));
  // With size 0 no private heap is made: the manager heap and the event heap are both the parent
  // allocator itself.
  EXPECT_EQ(TLGetDefaultHeap(), manager->GetHeap());
  EXPECT_EQ(TLGetDefaultHeap(), manager->GetEventHeap());
  EXPECT_EQ(0u, manager->GetHeapSize());
}

TEST_F(LoggingTest, ShutdownDeliversQueuedEventsAndInitialisesAgainOnNextUse) {
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  TLLogManagerConfig record;
  record.strategyClass = "TLPollingStrategy";
  ASSERT_TRUE(manager->Initialize(&record));
  logtest::RecordingAppender sink;
  // The root category's own appenders go first, so the sink is the only one left on it.
  manager->GetCategoryRepository()->GetRootCategory()->ClearAppenders();
  manager->GetCategoryRepository()->GetRootCategory()->AddAppender(&sink);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  ASSERT_NE(nullptr, logger.Info(u"one"));
  ASSERT_NE(nullptr, logger.Info(u"two"));
  EXPECT_TRUE(sink.entries.empty());  // the polling strategy holds them
  // Taken before Shutdown, since the check below needs the generation from the time the logger was
  // used.
  const tl_uint32 before = TLLogManager::GetGeneration();
  // Shutdown delivers the two held events into the sink, so the sink must still be alive at this
  // point.
  manager->Shutdown();
  EXPECT_EQ((std::vector<std::u16string>{u"one", u"two"}), sink.Messages());
  EXPECT_NE(before, TLLogManager::GetGeneration());
  TLLogManagerConfig out;
  // Reading the configuration counts as the next use: the manager initialises again with defaults,
  // and the polling strategy of the earlier record is forgotten.
  manager->GetConfig(out);
  EXPECT_STREQ("TLBackgroundStrategy", out.strategyClass);
}
