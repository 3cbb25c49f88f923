/*
 * Runs the single network service: it starts the platform's socket drivers, chooses the memory for
 * network objects, and keeps the lists of socket factories and running log appenders. Initialize
 * and Finalize count their callers, and only the first start and the last stop do real work. A
 * non-null allocator_ is what marks the service as started, and lock_ guards it together with the
 * count and both lists. On the way down, appenders are stopped first, then the drivers, the
 * factories and finally the private heap. The free functions at the end forward to the service or
 * convert IPv4 addresses.
 */
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

#include <atomic>
#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"
#include "Platform/Live/XLiveNet.h"
#include "Platform/Net/Winsock.h"

namespace TLNWD {
namespace {

TLNetworkServiceImpl* instance = nullptr;
// The service is built in static memory and so needs no heap of its own; DestroyAtExit therefore
// calls the destructor by hand.
alignas(TLNetworkServiceImpl) unsigned char storage[sizeof(TLNetworkServiceImpl)];

void DestroyAtExit() {
  if (!instance) return;
  TLNetworkServiceImpl* service = instance;
  instance = nullptr;
  service->~TLNetworkServiceImpl();
}

// The time the service waits between its polls of stopping appenders.
constexpr tl_int32 kAppenderPollMicroseconds = 16000;

}  // namespace

TLNetworkServiceImpl* GetNetworkService() {
  if (!instance) {
    TLScopedLock guard(TLGetSingletonLock());
    // The second test under the lock keeps two threads that both saw null from building the
    // service twice.
    if (!instance) {
      instance = new (storage) TLNetworkServiceImpl();
      TLSY::TLGetRuntime()->RegisterExitFunction(&DestroyAtExit, 1);
    }
  }
  return instance;
}

TLNetworkServiceImpl::TLNetworkServiceImpl() {
  TLNW::NetworkInitParams defaults = TLNW::GetDefaultNetworkInitParams();
  autoStart_ = defaults.autoStart;
  TLSY::TLTimer* timer = TLSY::TLGetWallTimer();  // towards peers: the wall clock
  tl_int64 frequency = timer ? timer->GetFrequency() : 0;
  // Whole ticks per millisecond, at least 1 so that GetTimeMs never divides by zero: a frequency
  // of 10000000 gives 10000, one of 999 gives 1.
  ticksPerMs_ = frequency >= 1000 ? static_cast<tl_uint64>(frequency / 1000) : 1;
  // Starts the service right away when autoStart_ is set, which takes the first count; otherwise
  // it does nothing.
  IsInitialized(&defaults);
}

TLNetworkServiceImpl::~TLNetworkServiceImpl() {
  // Stops the service whatever its count, as at program exit.
  while (startCount_ > 0 && allocator_) {
    bool wasAuto = autoStart_;
    // Turned off so that Finalize simply counts down. With a count of 3, three passes run and the
    // third stops the appenders and cleans up. A failed clean-up restores the count, so the loop
    // has to break or it would never end.
    autoStart_ = false;
    if (!Finalize(false)) {
      autoStart_ = wasAuto;
      break;
    }
  }
}

tl_uint64 TLNetworkServiceImpl::GetTimeMs() {
  if (clock_) return clock_();
  TLSY::TLTimer* timer = TLSY::TLGetWallTimer();  // towards peers: the wall clock
  return timer ? static_cast<tl_uint64>(timer->GetCounter()) / ticksPerMs_ : 0;
}

bool TLNetworkServiceImpl::StartDrivers(const TLNW::NetworkInitParams& params) {
  WSADATA data;
  int result = Winsock::WSAStartup(MAKEWORD(2, 0), &data);
  if (result == WSAEFAULT) TL_PANIC("Logical error. Invalid pointer given to API.");
  if (result != 0) return false;
  XNetGetEthernetLinkStatus();
  tl_uint8 record[13];
  TLNW::BuildNetworkStartupRecord(params, record);
  XNetStartupParams startup;
  // The record is laid out byte for byte like XNetStartupParams, so that structure must not be
  // larger than the 13 bytes built here.
  std::memcpy(&startup, record, sizeof startup);
  if (XNetStartup(&startup) != 0) return false;
  WSADATA platformData;
  if (XWSAStartup(0x0202, &platformData) != 0) return false;
  return XOnlineStartup() == 0;
}

// On false the caller leaves driversStarted_ set and releases nothing, so a later Finalize tries
// again from the top.
bool TLNetworkServiceImpl::StopDrivers() {
  if (Winsock::WSACleanup() != 0) {
    if (Winsock::WSAGetLastError() == WSANOTINITIALISED) TL_PANIC("Logical error. Driver uninitialized.");
    return false;
  }
  if (XOnlineCleanup() != 0) return false;
  if (XWSACleanup() != 0) return false;
  int result = XNetCleanup();
  if (result == 0) return true;
  if (result == WSANOTINITIALISED) TL_PANIC("Logical error. Driver uninitialized.");
  TL_PANIC("XNetCleanup() returned unknown status.");
}

bool TLNetworkServiceImpl::Initialize(const TLNW::NetworkInitParams* given) {
  TLNW::NetworkInitParams params = given ? *given : TLNW::MakeNoSettingsNetworkInitParams();
  if (!params.allocator && !params.parentAllocator) return false;
  TLScopedLock guard(lock_);
  ++startCount_;
  // Already started: the caller only adds to the count, and its parameters have no effect.
  if (allocator_) return true;
  // A start that fails counts for nothing and leaves no driver running.
  bool startedHere = false;
  auto refuse = [&] {
    --startCount_;
    // Drivers are stopped only if this call started them. If they will not stop, driversStarted_
    // stays true and the next start reuses them.
    if (startedHere && StopDrivers()) driversStarted_ = false;
    return false;
  };
  if (!driversStarted_) {
    if (!StartDrivers(params)) return refuse();
    driversStarted_ = startedHere = true;
  }
  TLKR::TLAllocator* parent = params.allocator ? params.allocator : params.parentAllocator;
  // An allocator with heapSize 0 is used directly. An allocator with heapSize 65536 becomes the
  // parent of a private heap of that size. A parentAllocator alone with heapSize 0 is refused,
  // since it is only meant to back a private heap.
  if (params.allocator && params.heapSize == 0) {
    allocator_ = params.allocator;
  } else {
    if (params.heapSize == 0) return refuse();
    heap_ = new (heapStorage_) PrivateHeap();
    if (!heap_->Setup(parent, params.heapSize)) {
      heap_->~PrivateHeap();
      heap_ = nullptr;
      return refuse();
    }
    allocator_ = heap_->GetAllocator();
  }
  // Needs allocator_ to be set, because registering a factory allocates the list. lock_ is still
  // held and RegisterSocketFactory takes it again, so the lock must allow re-entry by the same
  // thread.
  InstallDefaultFactories();
  return true;
}

void TLNetworkServiceImpl::InstallDefaultFactories() {
  struct Entry {
    const char* name;
    TLNW::TLSocketFactory* (*make)();
  };
  static const Entry entries[] = {
      {"TCP", [] { return static_cast<TLNW::TLSocketFactory*>(NetworkNew<TCPSocketFactory>(4)); }},
      {"UDP", [] { return static_cast<TLNW::TLSocketFactory*>(NetworkNew<UDPSocketFactory>(4)); }},
      {"WinLiveUDP", [] { return static_cast<TLNW::TLSocketFactory*>(NetworkNew<WinLiveUDPSocketFactory>(4)); }},
      {"WinLiveVDP", [] { return static_cast<TLNW::TLSocketFactory*>(NetworkNew<WinLiveVDPSocketFactory>(4)); }},
  };
  for (const Entry& entry : entries) {
    TLNW::TLSocketFactory* factory = entry.make();
    if (!factory) TLPanicUnchecked(__FILE__, __LINE__, "%s Protocol SocketFactory could not be allocated.", entry.name);
    if (!RegisterSocketFactory(factory, true)) {
      // A refused factory still belongs to the caller, even when owned was true, so it is deleted
      // here.
      NetworkDelete(factory);
      TLPanicUnchecked(__FILE__, __LINE__, "%s Protocol SocketFactory could not be installed.", entry.name);
    }
  }
}

// Makes room for one more item, with capacities going 0, 8, 16, 32. Items are moved with memcpy,
// so they must be plain data. The caller's pointer and capacity change only on success; after a
// failed allocation the old array is still valid.
bool TLNetworkServiceImpl::Grow(void** items, tl_uint32* capacity, tl_uint32 count, tl_uint32 itemSize) {
  if (count < *capacity) return true;
  if (!allocator_) return false;
  tl_uint32 next = *capacity ? *capacity * 2 : 8;
  void* block = allocator_->AllocateAligned(static_cast<tl_size>(next) * itemSize, 8);
  if (!block) return false;
  if (*items) {
    std::memcpy(block, *items, static_cast<tl_size>(count) * itemSize);
    allocator_->Free(*items);
  }
  *items = block;
  *capacity = next;
  return true;
}

// Protocol id, wide name and narrow name must each be unique among the registered factories. With
// owned set, the service deletes the factory on removal; without it, the caller must keep the
// factory alive while it is registered.
bool TLNetworkServiceImpl::RegisterSocketFactory(TLNW::TLSocketFactory* factory, bool owned) {
  if (!factory) return false;
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < factoryCount_; ++i) {
    TLNW::TLSocketFactory* other = factories_[i].factory;
    if (other == factory || other->GetProtocolId() == factory->GetProtocolId()) return false;
    if (std::u16string_view(other->GetWideName()) == std::u16string_view(factory->GetWideName())) return false;
    if (std::strcmp(other->GetName(), factory->GetName()) == 0) return false;
  }
  void* items = factories_;
  if (!Grow(&items, &factoryCapacity_, factoryCount_, sizeof(FactoryEntry))) return false;
  factories_ = static_cast<FactoryEntry*>(items);
  factories_[factoryCount_++] = {factory, owned};
  return true;
}

void TLNetworkServiceImpl::RemoveSocketFactoryAt(tl_uint32 index) {
  TLScopedLock guard(lock_);
  if (index >= factoryCount_) return;
  FactoryEntry entry = factories_[index];
  // Closes the gap and keeps the order: with 4 entries and index 1, two entries move down. The
  // entry was copied out first because this overwrites its slot.
  std::memmove(factories_ + index, factories_ + index + 1, (factoryCount_ - index - 1) * sizeof(FactoryEntry));
  --factoryCount_;
  if (entry.owned) NetworkDelete(entry.factory);
}

TLNW::TLSocket* TLNetworkServiceImpl::CreateSocket(tl_uint32 protocolId, tl_uint32 flags) {
  TLNW::TLSocketFactory* factory = nullptr;
  {
    TLScopedLock guard(lock_);
    for (tl_uint32 i = 0; i < factoryCount_ && !factory; ++i) {
      if (factories_[i].factory->GetProtocolId() == protocolId) factory = factories_[i].factory;
    }
  }
  // The factory runs outside lock_, so it must not be removed while a socket is being created. An
  // unknown protocol gives null.
  return factory ? factory->CreateSocket(flags) : nullptr;
}

// The list holds plain pointers and owns nothing: an appender has to be removed before it is
// destroyed. Adding one twice fails.
bool TLNetworkServiceImpl::AddAppender(TLNW::TLNetworkAppenderControl* appender) {
  if (!appender) return false;
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < appenderCount_; ++i) {
    if (appenders_[i] == appender) return false;
  }
  void* items = appenders_;
  if (!Grow(&items, &appenderCapacity_, appenderCount_, sizeof(TLNW::TLNetworkAppenderControl*))) return false;
  appenders_ = static_cast<TLNW::TLNetworkAppenderControl**>(items);
  appenders_[appenderCount_++] = appender;
  return true;
}

bool TLNetworkServiceImpl::RemoveAppender(TLNW::TLNetworkAppenderControl* appender) {
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < appenderCount_; ++i) {
    if (appenders_[i] == appender) {
      std::memmove(appenders_ + i, appenders_ + i + 1, (appenderCount_ - i - 1) * sizeof appenders_[0]);
      --appenderCount_;
      return true;
    }
  }
  return false;
}

// Asks all appenders to stop first, so that their connections close side by side, then polls until
// each has removed itself from the list. lock_ is free during the sleep, which lets appenders be
// removed from other threads.
void TLNetworkServiceImpl::StopAppenders() {
  {
    TLScopedLock guard(lock_);
    for (tl_uint32 i = 0; i < appenderCount_; ++i) appenders_[i]->RequestStop();
  }
  // An appender that never finishes must not hold the program: the wait has a deadline.
  const tl_uint64 start = GetTimeMs();
  for (;;) {
    {
      TLScopedLock guard(lock_);
      if (appenderCount_ == 0) return;
    }
    if (GetTimeMs() - start >= appenderStopTimeoutMs_) {
      TLTrace("network: %u appender(s) did not finish stopping within %u ms; going on without them",
              appenderCount_, appenderStopTimeoutMs_);
      TLScopedLock guard(lock_);
      // Only forgets the remaining appenders; their objects and threads are left as they are.
      appenderCount_ = 0;
      return;
    }
    TLSleepMicroseconds(kAppenderPollMicroseconds);
    TLScopedLock guard(lock_);
    for (tl_uint32 i = 0; i < appenderCount_; ++i) {
      // A completed appender has just removed itself and shifted the array, so this pass ends
      // here. Three finished appenders take three passes, about 48 ms.
      if (appenders_[i]->CompleteStop()) break;
    }
  }
}

bool TLNetworkServiceImpl::CleanUp(bool autoStart) {
  TLScopedLock guard(lock_);
  if (driversStarted_) {
    // Comes first because it can fail: nothing has been released yet, so the service remains whole
    // and Finalize can restore the count.
    if (!StopDrivers()) return false;
    driversStarted_ = false;
  }
  while (factoryCount_ > 0) RemoveSocketFactoryAt(0);
  // Both arrays came from allocator_, so they are freed while it is still set and before the
  // private heap is checked; otherwise they would count as blocks in use.
  if (factories_) allocator_->Free(factories_);
  if (appenders_) allocator_->Free(appenders_);
  factories_ = nullptr;
  appenders_ = nullptr;
  factoryCapacity_ = appenderCapacity_ = appenderCount_ = 0;
  if (heap_) {
    // Network objects must be gone by now, since destroying the heap would pull the memory from
    // under them. Blocks still in use are traced one by one before the panic. This check applies
    // only to a private heap.
    if (heap_->GetAllocator()->CountBlocksInUse() > 0) {
      TLKR::TLHeapBlockInfo info;
      while (heap_->GetAllocator()->WalkBlocks(&info)) {
        if (!info.isFree) TLTrace("network heap: %u bytes in use at %p", info.size, info.dataAddress);
      }
      TL_PANIC("Network resource is not yet cleaned up.");
    }
    heap_->~PrivateHeap();
    heap_ = nullptr;
  }
  // Decides whether a later IsInitialized may start the service again by itself.
  autoStart_ = autoStart;
  allocator_ = nullptr;
  return true;
}

bool TLNetworkServiceImpl::Finalize(bool autoStart) {
  bool stopAppenders = false, cleanUp = false;
  {
    TLScopedLock guard(lock_);
    // Also covers appenders that finish during the last stop: their own Finalize calls find the
    // count at 0 and return without wrapping it.
    if (!allocator_ || startCount_ == 0) return true;
    --startCount_;
    // With autoStart_ set, the last count is taken as the automatic start's own. From 2 to 1,
    // appenders stop but the service stays up; from 1 to 0, it is cleaned up too.
    if (autoStart_ && startCount_ == 1) {
      stopAppenders = true;
    } else if (startCount_ == 0) {
      stopAppenders = cleanUp = true;
    }
  }
  // Called without lock_, because StopAppenders sleeps between polls and would otherwise block
  // other users of the service.
  if (stopAppenders) StopAppenders();
  if (!cleanUp) return true;
  if (!CleanUp(autoStart)) {
    TLScopedLock guard(lock_);
    ++startCount_;
    return false;
  }
  return true;
}

// Not a pure query: with autoStart_ set it starts the service, and after a failed start the next
// call tries again.
bool TLNetworkServiceImpl::IsInitialized(const TLNW::NetworkInitParams* params) {
  {
    TLScopedLock guard(lock_);
    if (allocator_) return true;
    if (!autoStart_) return false;
  }
  return Initialize(params);
}

// May start the service as a side effect; null means it is not running and could not be started.
TLKR::TLAllocator* TLNetworkServiceImpl::GetAllocator() { return IsInitialized() ? allocator_ : nullptr; }

}  // namespace TLNWD

namespace TLNW {

NetworkInitParams GetDefaultNetworkInitParams() {
  NetworkInitParams params;
  params.allocator = TLGetDefaultHeap();
  return params;
}

namespace {
std::atomic<NetworkInitParamsMaker> g_noSettingsMaker{nullptr};
}  // namespace

void SetDefaultNetworkInitParamsMaker(NetworkInitParamsMaker maker) { g_noSettingsMaker.store(maker); }
NetworkInitParamsMaker GetDefaultNetworkInitParamsMaker() { return g_noSettingsMaker.load(); }

NetworkInitParams MakeNoSettingsNetworkInitParams() {
  NetworkInitParams params = GetDefaultNetworkInitParams();
  // The maker is loaded once into a local, so clearing it from another thread cannot turn this
  // call into one through null. It may change any field, but if it leaves both allocators null,
  // Initialize refuses.
  if (NetworkInitParamsMaker maker = g_noSettingsMaker.load()) maker(&params);
  return params;
}

void BuildNetworkStartupRecord(const NetworkInitParams& params, tl_uint8 record[13]) {
  TLSystemProperties* system = TLSY::TLGetRuntime()->GetSystemProperties();
  // Each lookup passes the value so far as the default, so system properties win over
  // params.properties, which win over the field in params.
  auto readBool = [&](const tl_wchar* key, bool value) {
    if (params.properties) value = params.properties->GetBool(key, value);
    if (system) value = system->GetBool(key, value);
    return value;
  };
  auto readByte = [&](const tl_wchar* key, tl_uint8 value) {
    tl_int32 v = value;
    if (params.properties) v = params.properties->GetInt(key, v);
    if (system) v = system->GetInt(key, v);
    // Keeps only the low 8 bits: a property of 300 is stored as 44.
    return static_cast<tl_uint8>(v);
  };
  record[0] = 13;
  tl_uint8 flags = 0;
  // The flags add up: datagram allocation together with disabled peer encryption gives 0x0A.
  if (readBool(u"Ext.Network.Xbox360.allcDgramOnStartup", params.allocateDatagramSocketsOnStartup)) flags |= 0x02;
  if (readBool(u"Ext.Network.Xbox360.allcStramOnStartup", params.allocateStreamSocketsOnStartup)) flags |= 0x04;
  if (readBool(u"Ext.Network.Xbox360.disablePeerEncrypt", params.disablePeerEncryption)) flags |= 0x08;
  record[1] = flags;
  record[2] = readByte(u"Ext.Network.Xbox360.cfgSockMaxDgramSockets", params.maxDatagramSockets);
  record[3] = readByte(u"Ext.Network.Xbox360.cfgSockMaxStreamSockets", params.maxStreamSockets);
  record[4] = readByte(u"Ext.Network.Xbox360.cfgSockDefaultRecvBufsizeInK", params.defaultReceiveBufferKiB);
  record[5] = readByte(u"Ext.Network.Xbox360.cfgSockDefaultSendBufsizeInK", params.defaultSendBufferKiB);
  record[6] = readByte(u"Ext.Network.Xbox360.cfgKeyRegMax", params.keyRegistrationMax);
  record[7] = readByte(u"Ext.Network.Xbox360.cfgSecRegMax", params.securityRegistrationMax);
  record[8] = readByte(u"Ext.Network.Xbox360.cfgQosDataLimitDiv4", params.qosDataLimitDiv4);
  record[9] = readByte(u"Ext.Network.Xbox360.cfgQosProbeTimeoutInSeconds", params.qosProbeTimeoutSeconds);
  record[10] = readByte(u"Ext.Network.Xbox360.cfgQosProbeRetries", params.qosProbeRetries);
  record[11] = readByte(u"Ext.Network.Xbox360.cfgQosSrvMaxSimultaneousResponses",
                        params.qosServerMaxSimultaneousResponses);
  record[12] = readByte(u"Ext.Network.Xbox360.cfgQosPairWaitTimeInSeconds", params.qosPairWaitTimeSeconds);
}

bool InitializeNetwork(const NetworkInitParams* params) { return TLNWD::GetNetworkService()->Initialize(params); }

bool FinalizeNetwork(bool autoStart, bool) { return TLNWD::GetNetworkService()->Finalize(autoStart); }

bool RegisterNetworkAppender(TLNetworkAppenderControl* appender) {
  return TLNWD::GetNetworkService()->AddAppender(appender);
}

bool UnregisterNetworkAppender(TLNetworkAppenderControl* appender) {
  return TLNWD::GetNetworkService()->RemoveAppender(appender);
}

TLSocket* CreateNetworkSocket(tl_uint32 protocolId, tl_uint32 flags) {
  return TLNWD::GetNetworkService()->CreateSocket(protocolId, flags);
}

bool ResolveIPv4Address(const char* name, tl_uint32* address) {
  // Called for its side effect: creating the service can start the drivers that the Winsock calls
  // below depend on.
  TLNWD::GetNetworkService();
  if (!name || !address) return false;
  std::uint32_t dotted = Winsock::inet_addr(name);
  if (dotted != INADDR_NONE || std::strcmp(name, "255.255.255.255") == 0) {
    *address = ntohl(dotted);
    return true;
  }
  addrinfo* result = nullptr;
  // Anything that is not a dotted address goes to the resolver, which may block. The first IPv4
  // entry wins, and *address is left alone when there is none.
  if (Winsock::getaddrinfo(name, "0", nullptr, &result) != 0 || !result) return false;
  bool found = false;
  for (addrinfo* entry = result; entry && !found; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET && entry->ai_addr) {
      *address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
      found = true;
    }
  }
  Winsock::freeaddrinfo(result);
  return found;
}

bool ResolveIPv4AddressW(const tl_wchar* name, tl_uint32* address) {
  TLNWD::GetNetworkService();
  if (!name || !address) return false;
  // The whole name is converted (a host name may be longer than 15 bytes).
  tl_size length = std::char_traits<tl_wchar>::length(name);
  // Three bytes are reserved per UTF-16 unit plus a terminator: a name of 10 units gets 31 bytes,
  // of which the encoder may fill 30.
  std::string narrow(length * 3 + 1, '\0');
  tl_size consumed = length;
  tl_size written = TLTextEncode(kTLTextEncodingNative, narrow.data(), narrow.size() - 1, name, &consumed);
  // A name converted only in part is rejected, since its shortened form could resolve to a
  // different host.
  if (consumed != length) return false;
  narrow.resize(written);
  return ResolveIPv4Address(narrow.c_str(), address);
}

bool FormatIPv4Address(tl_uint32 address, TLBasicStringA* out) {
  TLNWD::GetNetworkService();
  if (!out) return false;
  in_addr a;
  a.s_addr = htonl(address);
  out->assign(Winsock::inet_ntoa(a));
  return true;
}

}  // namespace TLNW
