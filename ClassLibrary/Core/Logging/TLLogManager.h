// The log manager: one process-wide object that owns the category repository, the
// logging strategy and the heaps of the framework. Everything hangs on the
// logging-enabled switch: while it is clear every operation that hands out a heap,
// the repository or the strategy answers null, and nothing is ever created.
#pragma once

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {
class TLAllocator;
}

class TLSystemProperties;

namespace TLLG {

class TLCategoryRepository;
class TLLoggingStrategy;
struct TLLoggingEvent;
struct TLLoggingProperty;
class TLLogManagerImpl;

struct TLLogManagerConfig {
  TLKR::TLAllocator* allocator = nullptr;  // null: the engine default heap
  const char* repositoryClass = nullptr;   // null or unusable: "TLHierarchy"
  const char* strategyClass = nullptr;     // null or unusable: "TLBackgroundStrategy"
  tl_uint8 queueCapacity = 64;             // below 64 becomes 64
  tl_uint32 eventHeapSize = 66560;         // below 66560 becomes 66560
  tl_uint32 heapSize = 131072;             // 0: no private heaps
};

class TLLogManager {
 public:
  virtual bool SetAllocator(TLKR::TLAllocator* allocator) = 0;
  virtual TLKR::TLAllocator* GetAllocator() = 0;
  virtual TLKR::TLAllocator* GetHeap() = 0;
  virtual TLKR::TLAllocator* GetEventHeap() = 0;
  virtual void Flush() = 0;
  virtual void Shutdown() = 0;
  virtual bool Initialize(const TLLogManagerConfig* config) = 0;
  virtual void GetConfig(TLLogManagerConfig& config) = 0;
  virtual tl_uint32 GetHeapSize() = 0;
  virtual bool SetHeapSize(tl_uint32 size) = 0;
  virtual tl_uint32 GetEventHeapSize() = 0;
  virtual bool SetEventHeapSize(tl_uint32 size) = 0;
  virtual TLCategoryRepository* GetCategoryRepository() = 0;
  virtual TLLoggingStrategy* GetStrategy() = 0;
  virtual void Log(TLLoggingEvent* event) = 0;
  virtual ~TLLogManager() {}

  // The singleton, built on first request.
  static TLLogManagerImpl* GetInstance();
  // The end of the singleton (the runtime's exit callback): runs its destructor;
  // a later GetInstance builds a fresh one.
  static void DestroyInstance();
  // Runs the logging configurator over properties (key order, values expanded) on
  // the current repository; false when logging is disabled or there is no repository.
  static bool ConfigureFromProperties(const TLLoggingProperty* properties, tl_size count,
                                      TLKR::TLAllocator* allocator);
  // The same over every property of a store, values read with references expanded.
  static bool ConfigureFromProperties(TLSystemProperties& store, TLKR::TLAllocator* allocator);

  // The process-wide switch ("Core.Logging.Enabled").
  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  // The configuration generation: always odd, starts at 1, advanced by every change
  // that can alter what a name resolves to or its level.
  static tl_uint32 GetGeneration();
  static void AdvanceGeneration();
};

class TLLogManagerImpl final : public TLLogManager {
 public:
  TLLogManagerImpl();
  ~TLLogManagerImpl() override;
  TLLogManagerImpl(const TLLogManagerImpl&) = delete;
  TLLogManagerImpl& operator=(const TLLogManagerImpl&) = delete;

  bool SetAllocator(TLKR::TLAllocator* allocator) override;
  TLKR::TLAllocator* GetAllocator() override;
  TLKR::TLAllocator* GetHeap() override;
  TLKR::TLAllocator* GetEventHeap() override;
  void Flush() override;
  void Shutdown() override;
  bool Initialize(const TLLogManagerConfig* config) override;
  void GetConfig(TLLogManagerConfig& config) override;
  tl_uint32 GetHeapSize() override { return heapSize_; }
  bool SetHeapSize(tl_uint32 size) override;
  tl_uint32 GetEventHeapSize() override { return eventHeapSize_; }
  bool SetEventHeapSize(tl_uint32 size) override;
  TLCategoryRepository* GetCategoryRepository() override;
  TLLoggingStrategy* GetStrategy() override;
  void Log(TLLoggingEvent* event) override;

 private:
  enum : tl_uint8 { kInitialised = 1, kShuttingDown = 2 };
  bool TestFlag(tl_uint8 bit);
  void SetFlag(tl_uint8 bit, bool on);
  void InitializeLocked(const TLLogManagerConfig* config);
  void ShutdownSteps();
  void EnsureInitialized();

  TLLoggingStrategy* strategy_ = nullptr;
  TLCategoryRepository* repository_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
  TLKR::TLAllocator* parent_ = nullptr;
  tl_uint32 heapSize_ = 0;
  tl_uint32 eventHeapSize_ = 0;
  tl_uint8 queueCapacity_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> flagsLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lifecycleLock_;
  tl_uint8 flags_ = 0;
  // The private heaps: constructed empty, set up by initialisation.
  typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>>
      PrivateHeap;
  PrivateHeap managerHeap_;
  PrivateHeap eventHeap_;
};

}  // namespace TLLG
