/*
 * Builds, configures and tears down the logging framework around one instance kept in static
 * storage. The getters for the repository, strategy and heap initialise it on first use with
 * defaults, while Initialize tears down what exists and starts again from a given configuration.
 * Properties reach the configurator through the repository obtained that way, and finished events
 * pass through Log to the strategy. Teardown runs in the reverse order of memory dependence and
 * ends by advancing the generation, which tells loggers to drop their cached categories.
 */
#include "ClassLibrary/Core/Logging/TLLogManager.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLoggingConfigurator.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Logging/TLLoggingStrategy.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/System/TLConfigureCore.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace TLLG {

namespace {

TLLogManagerImpl* instance = nullptr;
bool destroyed = false;
bool loggingEnabled = false;
tl_uint32 generation = 1;
// Raw bytes for the singleton: GetInstance constructs in them and DestroyInstance calls the
// destructor by hand, so the same storage serves again if a new instance is requested later.
alignas(TLLogManagerImpl) unsigned char storage[sizeof(TLLogManagerImpl)];

// An instance of the named class when it is or derives from Base, constructed
// through its runtime class on heap; null otherwise.
template <class Base>
Base* CreateByName(const char* className, TLKR::TLAllocator* heap) {
  if (!className) return nullptr;
  TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName(className);
  if (!rc || !rc->IsDerivedFrom(Base::GetRuntimeClassStatic())) return nullptr;
  TLRF::TLRuntimeConstructionContext context(heap, false);
  TLRF::TLObjectRef ref;
  rc->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  Base* object = TLRF::TLRuntimeClassDynamicCast<Base>(ref.runtimeClass, ref.object);
  // The object exists but cannot be used as a Base, so it is destroyed here; the caller sees null
  // and falls back to its default class.
  if (!object) rc->DestroyInstance(ref, nullptr);
  return object;
}

template <class T, class... Args>
T* NewOn(TLKR::TLAllocator* heap, Args&&... args) {
  void* memory = TLAllocate(sizeof(T), alignof(T), heap);
  if (!memory) return nullptr;
  return new (memory) T(static_cast<Args&&>(args)...);
}

void SwitchLoggingOff() { loggingEnabled = false; }

// The core configuration's logging switches: logging on or off, then, when asked, the
// configurator over the process-wide store. Logging goes off again when the runtime
// runs its exit lists (after the manager has ended).
void ConfigureFromCore(TLSystemProperties* properties, bool enabled, bool configure) {
  // Must be set before the configurator runs, since ConfigureFromProperties returns false while
  // the switch is clear.
  loggingEnabled = enabled;
  if (!enabled) return;
  TLSY::TLGetRuntime()->RegisterExitFunction(&SwitchLoggingOff, 1);
  if (configure && properties) TLLogManager::ConfigureFromProperties(*properties, nullptr);
}

// Its constructor installs the hook during static initialisation; nothing else in this file refers
// to the object.
struct CoreConfigurationHook {
  CoreConfigurationHook() { TLSetLoggingConfigurationHook(&ConfigureFromCore); }
} coreConfigurationHook;

}  // namespace

// ---- process-wide state

void TLLogManager::SetEnabled(bool enabled) { loggingEnabled = enabled; }
bool TLLogManager::IsEnabled() { return loggingEnabled; }
tl_uint32 TLLogManager::GetGeneration() { return generation; }
// Steps 1, 3, 5 and wraps from 4294967295 back to 1, so the counter stays odd and is never 0. A
// logger whose generation is 0 is therefore always stale and resolves its name on first use.
void TLLogManager::AdvanceGeneration() { generation = (generation + 2u) | 1u; }

TLLogManagerImpl* TLLogManager::GetInstance() {
  if (instance) return instance;
  TLScopedLock lock(TLGetSingletonLock());
  // Tested again under the lock, because another thread may have built the instance while this one
  // waited.
  if (!instance) {
    destroyed = false;
    instance = new (storage) TLLogManagerImpl();
    TLSY::TLGetRuntime()->RegisterExitFunction(&TLLogManager::DestroyInstance, 1);
  }
  return instance;
}

void TLLogManager::DestroyInstance() {
  if (destroyed || !instance) return;
  TLLogManagerImpl* manager = instance;
  // The pointer is cleared only after the destructor: code that calls GetInstance during teardown
  // gets the object being ended instead of constructing a second one over the same storage.
  manager->~TLLogManagerImpl();
  instance = nullptr;
  destroyed = true;
}

bool TLLogManager::ConfigureFromProperties(const TLLoggingProperty* properties, tl_size count,
                                           TLKR::TLAllocator* allocator) {
  if (!loggingEnabled) return false;
  TLCategoryRepository* repository = GetInstance()->GetCategoryRepository();
  if (!repository) return false;
  TLLoggingConfigurator configurator(properties, count, repository, allocator);
  return configurator.Configure();
}

bool TLLogManager::ConfigureFromProperties(TLSystemProperties& store, TLKR::TLAllocator* allocator) {
  // Asking for the repository here also initialises the manager, and avoids copying the whole
  // store when there is nothing to configure.
  if (!loggingEnabled || !GetInstance()->GetCategoryRepository()) return false;
  TLKR::TLAllocator* heap = allocator ? allocator : TLGetDefaultHeap();
  typedef tessaline2::stdx::xvector<TLString, TLKR::TLStdAllocator<TLString>> Strings;
  Strings keys{TLKR::TLStdAllocator<TLString>(heap)};
  Strings values{TLKR::TLStdAllocator<TLString>(heap)};
  struct Collect {
    TLSystemProperties* store;
    Strings* keys;
    Strings* values;
    TLKR::TLAllocator* heap;
  } collect{&store, &keys, &values, heap};
  store.VisitPairs(
      [](void* context, const TLSystemProperties::String& key, const TLSystemProperties::String&) {
        Collect* c = static_cast<Collect*>(context);
        c->keys->push_back(TLString(key.c_str(), c->heap));
        // The value is read again through GetString, not taken from the visitor's argument,
        // because this read is the one that expands references.
        TLSystemProperties::String value = c->store->MakeString();
        c->store->GetString(value, key, u"");
        c->values->push_back(TLString(value.c_str(), c->heap));
        return true;
      },
      &collect);
  typedef tessaline2::stdx::xvector<TLLoggingProperty, TLKR::TLStdAllocator<TLLoggingProperty>> List;
  List list{TLKR::TLStdAllocator<TLLoggingProperty>(heap)};
  // Pointers into keys and values are taken only now that both are complete; a push_back after
  // this could move the strings and leave the list dangling.
  for (tl_size i = 0; i < keys.size(); ++i) list.push_back(TLLoggingProperty{&keys[i], &values[i]});
  return ConfigureFromProperties(list.data(), list.size(), allocator);
}

TLKR::TLAllocator* TLLogObjectHeap() {
  if (loggingEnabled) {
    // GetHeap answers null during shutdown, so objects made then come from the default heap, not
    // from a private heap about to go.
    if (TLKR::TLAllocator* heap = TLLogManager::GetInstance()->GetHeap()) return heap;
  }
  return TLGetDefaultHeap();
}

// ---- the manager

TLLogManagerImpl::TLLogManagerImpl() {}

// Calls ShutdownSteps directly because Shutdown does nothing while logging is off, and the heaps
// and objects must be released even then.
TLLogManagerImpl::~TLLogManagerImpl() { ShutdownSteps(); }

bool TLLogManagerImpl::TestFlag(tl_uint8 bit) {
  // The flags have a lock of their own, so they can be tested and changed by code that already
  // holds lifecycleLock_, as InitializeLocked and ShutdownSteps do.
  TLScopedLock lock(flagsLock_);
  return (flags_ & bit) != 0;
}

void TLLogManagerImpl::SetFlag(tl_uint8 bit, bool on) {
  TLScopedLock lock(flagsLock_);
  flags_ = static_cast<tl_uint8>(on ? (flags_ | bit) : (flags_ & ~bit));
}

bool TLLogManagerImpl::SetAllocator(TLKR::TLAllocator* allocator) {
  if (!loggingEnabled || TestFlag(kInitialised)) return false;
  parent_ = allocator;
  return true;
}

TLKR::TLAllocator* TLLogManagerImpl::GetAllocator() { return loggingEnabled ? parent_ : nullptr; }

void TLLogManagerImpl::EnsureInitialized() {
  if (TestFlag(kInitialised)) return;
  TLScopedLock lock(lifecycleLock_);
  // InitializeLocked tests the flag again, so of two threads that both found it clear, the second
  // does nothing.
  InitializeLocked(nullptr);
}

TLKR::TLAllocator* TLLogManagerImpl::GetHeap() {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return nullptr;
  // heap_ is tested first for the sake of calls made during initialisation: it is set before the
  // repository and strategy are built, so their constructors can ask for the heap without coming
  // back for lifecycleLock_.
  if (!heap_ && !TestFlag(kInitialised)) EnsureInitialized();
  return heap_;
}

TLKR::TLAllocator* TLLogManagerImpl::GetEventHeap() {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return nullptr;
  // Does not initialise: before the first initialisation parent_ may be null, and then no event
  // can be made.
  return eventHeap_.IsSetUp() ? eventHeap_.GetAllocator() : parent_;
}

void TLLogManagerImpl::Flush() {
  if (!loggingEnabled || !TestFlag(kInitialised)) return;
  if (strategy_) strategy_->Flush();
}

void TLLogManagerImpl::Shutdown() {
  if (!loggingEnabled) return;
  ShutdownSteps();
}

// Leaves the manager reusable: once both flags are clear again, the next GetHeap or
// GetCategoryRepository initialises it with defaults.
void TLLogManagerImpl::ShutdownSteps() {
  if (TestFlag(kInitialised) && strategy_) strategy_->Flush();
  TLScopedLock lock(lifecycleLock_);
  // From here the getters answer null before they reach EnsureInitialized, so nothing called
  // during teardown starts a new initialisation or waits for the lock held here.
  SetFlag(kShuttingDown, true);
  if (repository_) repository_->CloseAppenders();
  // The strategy goes first: its destructor still delivers what it holds.
  TLDelete(strategy_);
  strategy_ = nullptr;
  TLDelete(repository_);
  repository_ = nullptr;
  // The event heap draws its memory from the manager heap, so it closes first; the strategy and
  // repository, allocated from heap_, are already deleted by now.
  if (eventHeap_.IsSetUp()) eventHeap_.Shutdown();
  if (managerHeap_.IsSetUp()) managerHeap_.Shutdown();
  heapSize_ = 0;
  eventHeapSize_ = 0;
  queueCapacity_ = 0;
  heap_ = nullptr;
  SetFlag(kInitialised, false);
  SetFlag(kShuttingDown, false);
  // Loggers cache pointers to categories of the repository just deleted. Moving the generation
  // makes Refresh resolve them again before use.
  AdvanceGeneration();
}

bool TLLogManagerImpl::Initialize(const TLLogManagerConfig* config) {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return false;
  Shutdown();
  {
    TLScopedLock lock(lifecycleLock_);
    InitializeLocked(config);
  }
  if (!TestFlag(kInitialised)) Shutdown();
  return TestFlag(kInitialised);
}

// The caller holds lifecycleLock_. A null config means defaults throughout.
void TLLogManagerImpl::InitializeLocked(const TLLogManagerConfig* config) {
  if (TestFlag(kInitialised)) return;
  // 1. The parent allocator.
  parent_ = (config && config->allocator) ? config->allocator : TLGetDefaultHeap();
  if (!heap_) heap_ = parent_;
  // 2, 3. The private heaps.
  heapSize_ = config ? config->heapSize : 131072u;
  if (heapSize_ != 0) {
    // Raises small sizes to the minimum: 1000 becomes 66560, while 70000 stays.
    eventHeapSize_ = (config && config->eventHeapSize > 66560u) ? config->eventHeapSize : 66560u;
    // When the manager heap cannot be set up, log objects come from the parent; when
    // the event heap cannot, events do.
    if (managerHeap_.Setup(parent_, heapSize_, 0, 0)) {
      heap_ = managerHeap_.GetAllocator();
      eventHeap_.Setup(heap_, eventHeapSize_, 0, 0);
    }
  }
  // 4. The queue capacity.
  queueCapacity_ = (config && config->queueCapacity > 64) ? config->queueCapacity : 64;
  if (strategy_) queueCapacity_ = static_cast<tl_uint8>(strategy_->SetQueueCapacity(queueCapacity_));
  // 5. The repository.
  if (repository_) {
    repository_->CloseAppenders();
    TLDelete(repository_);
    repository_ = nullptr;
  }
  repository_ = CreateByName<TLCategoryRepository>(config ? config->repositoryClass : nullptr, heap_);
  // Reached when no class was named, or the name is unknown, of the wrong base, or could not be
  // constructed.
  if (!repository_) repository_ = NewOn<TLHierarchy>(heap_);
  // 6. The strategy.
  if (repository_) {
    TLDelete(strategy_);
    strategy_ = CreateByName<TLLoggingStrategy>(config ? config->strategyClass : nullptr, heap_);
    if (!strategy_) strategy_ = NewOn<Strategy::TLBackgroundStrategy>(heap_);
    if (strategy_) {
      strategy_->SetQueueCapacity(queueCapacity_);
      strategy_->SetCategoryRepository(repository_);
    }
  }
  // 7.
  SetFlag(kInitialised, true);
}

// While logging is off or shutting down, config is left as the caller filled it.
void TLLogManagerImpl::GetConfig(TLLogManagerConfig& config) {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return;
  EnsureInitialized();
  config.allocator = parent_;
  config.repositoryClass = repository_ ? repository_->GetRuntimeClass()->GetName() : nullptr;
  config.strategyClass = strategy_ ? strategy_->GetRuntimeClass()->GetName() : nullptr;
  config.queueCapacity = queueCapacity_;
  config.eventHeapSize = eventHeapSize_;
  config.heapSize = heapSize_;
}

bool TLLogManagerImpl::SetHeapSize(tl_uint32 size) {
  if (!loggingEnabled || TestFlag(kInitialised)) return false;
  heapSize_ = size;
  return true;
}

bool TLLogManagerImpl::SetEventHeapSize(tl_uint32 size) {
  if (!loggingEnabled || TestFlag(kInitialised)) return false;
  eventHeapSize_ = size;
  return true;
}

TLCategoryRepository* TLLogManagerImpl::GetCategoryRepository() {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return nullptr;
  EnsureInitialized();
  return repository_;
}

TLLoggingStrategy* TLLogManagerImpl::GetStrategy() {
  if (!loggingEnabled || TestFlag(kShuttingDown)) return nullptr;
  EnsureInitialized();
  return strategy_;
}

// Takes ownership of the event: the strategy receives it, or it is destroyed at once when there is
// none. The caller must not use it afterwards.
void TLLogManagerImpl::Log(TLLoggingEvent* event) {
  if (strategy_) {
    strategy_->Log(event);
  } else {
    TLDestroyLoggingEvent(event);
  }
}

}  // namespace TLLG
