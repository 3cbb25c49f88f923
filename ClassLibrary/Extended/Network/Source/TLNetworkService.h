// The process-wide network service: starts and stops the platform's network drivers
// under a count, provides the allocator every socket, stream and channel of the network
// layer comes from, keeps the protocols (one socket factory each) and the network log
// appenders, and gives the millisecond clock of every protocol timer.
#pragma once

#include <new>
#include <utility>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

class TLSystemProperties;

namespace TLNW {

// What the service needs of a network log appender when it stops: a request to stop,
// and a poll that answers true once the appender has finished (and unregistered itself).
class TLNetworkAppenderControl {
 public:
  virtual bool RequestStop() = 0;
  virtual bool CompleteStop() = 0;

 protected:
  ~TLNetworkAppenderControl() {}
};

struct NetworkInitParams {
  TLKR::TLAllocator* allocator = nullptr;  // the default heap when made by GetDefaultNetworkInitParams
  TLSystemProperties* properties = nullptr;
  TLKR::TLAllocator* parentAllocator = nullptr;
  tl_uint32 heapSize = 0;  // 0: the allocator itself, else a private heap of this size
  bool autoStart = false;
  bool allocateDatagramSocketsOnStartup = false;
  bool allocateStreamSocketsOnStartup = false;
  bool disablePeerEncryption = false;
  tl_uint8 maxDatagramSockets = 8;
  tl_uint8 maxStreamSockets = 32;
  tl_uint8 defaultReceiveBufferKiB = 16;
  tl_uint8 defaultSendBufferKiB = 40;
  tl_uint8 keyRegistrationMax = 18;
  tl_uint8 securityRegistrationMax = 32;
  tl_uint8 qosDataLimitDiv4 = 64;
  tl_uint8 qosProbeTimeoutSeconds = 2;
  tl_uint8 qosProbeRetries = 3;
  tl_uint8 qosServerMaxSimultaneousResponses = 8;
  tl_uint8 qosPairWaitTimeSeconds = 2;
};

NetworkInitParams GetDefaultNetworkInitParams();
// The parameters a start without any (InitializeNetwork(nullptr), or an auto-start) takes:
// the engine defaults above unless a maker is installed, which then fills a record that
// holds the engine defaults. A game installs its own maker (null restores the defaults).
// The maker is asked at each such start; the service keeps the allocator it named until
// its last Finalize, so that allocator must outlive the running service.
typedef void (*NetworkInitParamsMaker)(NetworkInitParams* params);
void SetDefaultNetworkInitParamsMaker(NetworkInitParamsMaker maker);
NetworkInitParamsMaker GetDefaultNetworkInitParamsMaker();
// The parameters of a start without any: the maker's when one is installed.
NetworkInitParams MakeNoSettingsNetworkInitParams();
// The platform's 13-byte start-up record for the parameters, after the property keys
// "Ext.Network.Xbox360.*" (the parameters' store first, then the system properties).
void BuildNetworkStartupRecord(const NetworkInitParams& params, tl_uint8 record[13]);

bool InitializeNetwork(const NetworkInitParams* params);
bool FinalizeNetwork(bool autoStart, bool ignored = false);
bool RegisterNetworkAppender(TLNetworkAppenderControl* appender);
bool UnregisterNetworkAppender(TLNetworkAppenderControl* appender);
TLSocket* CreateNetworkSocket(tl_uint32 protocolId, tl_uint32 flags);
// Address in host byte order.
bool ResolveIPv4Address(const char* name, tl_uint32* address);
bool ResolveIPv4AddressW(const tl_wchar* name, tl_uint32* address);
bool FormatIPv4Address(tl_uint32 address, TLBasicStringA* out);

}  // namespace TLNW

namespace TLNWD {

class TLNetworkServiceImpl {
 public:
  typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>>
      PrivateHeap;

  TLNetworkServiceImpl();
  ~TLNetworkServiceImpl();
  TLNetworkServiceImpl(const TLNetworkServiceImpl&) = delete;
  TLNetworkServiceImpl& operator=(const TLNetworkServiceImpl&) = delete;

  bool Initialize(const TLNW::NetworkInitParams* params);
  bool Finalize(bool autoStart);
  bool IsInitialized(const TLNW::NetworkInitParams* params = nullptr);
  TLKR::TLAllocator* GetAllocator();
  bool RegisterSocketFactory(TLNW::TLSocketFactory* factory, bool owned);
  void RemoveSocketFactoryAt(tl_uint32 index);
  TLNW::TLSocket* CreateSocket(tl_uint32 protocolId, tl_uint32 flags);
  bool AddAppender(TLNW::TLNetworkAppenderControl* appender);
  bool RemoveAppender(TLNW::TLNetworkAppenderControl* appender);
  tl_uint64 GetTimeMs();

  tl_uint32 GetStartCount() const { return startCount_; }
  tl_uint32 GetFactoryCount() const { return factoryCount_; }
  // How long Finalize waits for its appenders to finish before it goes on (with a trace).
  void SetAppenderStopTimeoutMs(tl_uint32 ms) { appenderStopTimeoutMs_ = ms; }
  // The millisecond clock: the runtime timer unless replaced (tests).
  void SetClock(tl_uint64 (*clock)()) { clock_ = clock; }

 private:
  struct FactoryEntry {
    TLNW::TLSocketFactory* factory;
    bool owned;
  };
  bool StartDrivers(const TLNW::NetworkInitParams& params);
  bool StopDrivers();
  void InstallDefaultFactories();
  void StopAppenders();
  bool CleanUp(bool autoStart);
  bool Grow(void** items, tl_uint32* capacity, tl_uint32 count, tl_uint32 itemSize);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  PrivateHeap* heap_ = nullptr;
  alignas(PrivateHeap) unsigned char heapStorage_[sizeof(PrivateHeap)];
  TLKR::TLAllocator* allocator_ = nullptr;
  FactoryEntry* factories_ = nullptr;
  tl_uint32 factoryCount_ = 0;
  tl_uint32 factoryCapacity_ = 0;
  TLNW::TLNetworkAppenderControl** appenders_ = nullptr;
  tl_uint32 appenderCount_ = 0;
  tl_uint32 appenderCapacity_ = 0;
  tl_uint32 startCount_ = 0;
  bool autoStart_ = false;
  bool driversStarted_ = false;
  tl_uint64 ticksPerMs_ = 1;
  tl_uint32 appenderStopTimeoutMs_ = 10000;
  tl_uint64 (*clock_)() = nullptr;
};

TLNetworkServiceImpl* GetNetworkService();

// Allocates a T from the service allocator and constructs it; null when there is no
// allocator or it refuses.
template <class T, class... Args>
T* NetworkNew(tl_size alignment, Args&&... args) {
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  if (!heap) return nullptr;
  void* block = heap->AllocateAligned(sizeof(T), alignment);
  if (!block) return nullptr;
  return new (block) T(std::forward<Args>(args)...);
}

// Destroys an object of the network layer and frees it to the heap that owns it.
template <class T>
void NetworkDelete(T* object) {
  if (!object) return;
  TLKR::TLAllocator* heap = TLFindHeapOfBuffer(object);
  void* block = dynamic_cast<void*>(object);
  object->~T();
  if (heap) heap->Free(block);
}

}  // namespace TLNWD
