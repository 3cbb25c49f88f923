/*
 * Turns log events into messages on one connected socket and takes that connection from start to
 * footer, close and finish. Start opens the socket and sets kRunning; Append then writes from the
 * logging threads while the sender thread calls Pump to update the same socket. sendLock_ guards
 * holder_ and the output stream, stateLock_ the stop transitions and the thread pointer. Stop
 * shuts down in one blocking call, whereas RequestStop only begins it and CompleteStop is polled
 * until Pump has set kFinished. A successful Open keeps one count on the network service, which
 * the stop gives back.
 */
#include "ClassLibrary/Extended/Network/Source/TLNetworkAppender.h"

#include <new>

#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLNWD {

namespace {

template <class T, class... Args>
T* NewOn(TLKR::TLAllocator* heap, Args&&... args) {
  if (!heap) return nullptr;
  void* block = heap->AllocateAligned(sizeof(T), alignof(T));
  return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// The heap is found from the object's address, so callers need not remember which allocator they
// used. It is looked up before the destructor runs; if none is found, the object is destroyed but
// its memory is not freed.
template <class T>
void DeleteOn(T* object) {
  if (!object) return;
  TLKR::TLAllocator* heap = TLFindHeapOfBuffer(object);
  object->~T();
  if (heap) heap->Free(object);
}

}  // namespace

void TLNetworkAppenderImpl::TLSocketReferenceObject::DeleteSelf() {
  // The socket goes first: after DeleteOn(this) the member that points to it no longer exists.
  NetworkDelete(socket);
  DeleteOn(this);
}

TLNetworkAppenderImpl::TLNetworkAppenderImpl(TLNW::TLNetworkAppender* owner) : owner_(owner) {}

TLNetworkAppenderImpl::~TLNetworkAppenderImpl() {
  Stop();
  // Must come before EndThread: Pump returns false once holder_ is null, so the thread leaves its
  // loop even if Stop returned early because another stop was under way.
  DropHolder();
  EndThread();
}

void TLNetworkAppenderImpl::DropHolder() {
  TLScopedLock guard(sendLock_);
  if (holder_) holder_->ReleaseReference();
  holder_ = nullptr;
}

void TLNetworkAppenderImpl::EndThread() {
  if (!thread_) return;
  thread_->Wait(TLKR::kTLInfinite);
  DeleteOn(thread_);
  thread_ = nullptr;
}

bool TLNetworkAppenderImpl::Start(TLKR::TLAllocator* allocator, TLLG::TLLayout* layout) {
  // Held until the state is set, so the new thread's first Pump cannot run before state_ is
  // kRunning.
  TLScopedLock guard(sendLock_);
  if (state_ != kStopped) return true;
  if (serverAddress_ == 0 || serverPort_ == 0) return false;
  allocator_ = allocator;
  layout_ = layout;
  headerWritten_ = false;
  bool ok = Open();
  TLScopedLock stateGuard(stateLock_);
  state_ = ok ? kRunning : kStopped;
  return ok;
}

// Called with sendLock_ held. Each failure after InitializeNetwork gives the count back with
// FinalizeNetwork; success keeps it for Stop or CompleteStop.
bool TLNetworkAppenderImpl::Open() {
  if (!TLNW::InitializeNetwork(nullptr)) return false;
  TLNW::TLSocket* socket = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, TLNW::kCreateQvdp);
  if (!socket) {
    TLNW::FinalizeNetwork(false);
    return false;
  }
  holder_ = NewOn<TLSocketReferenceObject>(allocator_ ? allocator_ : GetNetworkService()->GetAllocator(), socket);
  if (!holder_) {
    NetworkDelete(socket);
    TLNW::FinalizeNetwork(false);
    return false;
  }
  // This is holder_'s own reference, released by DropHolder, by Pump when the connection ends, or
  // by the failure path below.
  holder_->AddReference();
  tl_int32 size = 16384, length = 4;
  socket->SetOption(36, &size, &length);
  channel_ = socket->Connect(serverAddress_, serverPort_);
  if (channel_ >= 0) {
    stateLock_.Lock(TLKR::kTLInfinite);
    EndThread();
    if (!createThread_) {
      stateLock_.Unlock();
      TLNW::RegisterNetworkAppender(owner_);
      return true;
    }
    // The socket reference can fall back on the service's allocator, but the thread is created
    // only from the one given to Start.
    if (!allocator_) {
      stateLock_.Unlock();
      TL_PANIC("Could not found Allocator.");
    }
    thread_ = NewOn<TLKR::TLThread>(allocator_, this, kThreadStackSize, 0, "TLNetworkAppenderImpl::Thread", 0);
    if (thread_) {
      thread_->Start();
      stateLock_.Unlock();
      TLNW::RegisterNetworkAppender(owner_);
      return true;
    }
    stateLock_.Unlock();
  }
  holder_->ReleaseReference();
  holder_ = nullptr;
  TLNW::FinalizeNetwork(false);
  return false;
}

void TLNetworkAppenderImpl::Run(TLKR::TLThreadMessageQueue*) {
  // The sleep is not cut short by a stop: Stop called 200 ms after the thread began waits about
  // 800 ms more before Pump can even send the footer.
  TLKR::TLThreadTraits::Sleep(kStartDelayMicroseconds);
  while (Pump()) TLKR::TLThreadTraits::Sleep(kPumpMicroseconds);
}

bool TLNetworkAppenderImpl::Pump() {
  TLSocketReferenceObject* holder;
  {
    TLScopedLock guard(sendLock_);
    holder = holder_;
    if (!holder) return false;
    // A reference of its own keeps the socket alive through Update, which runs without sendLock_
    // so that Append is not held up, even if DropHolder runs meanwhile.
    holder->AddReference();
  }
  bool ok = holder->socket->Update();
  if (!ok) {
    TLScopedLock guard(sendLock_);
    if (holder_ == holder) {
      holder_->ReleaseReference();
      holder_ = nullptr;
    }
    state_ = kFinished;
  } else if (state_ == kStopping) {
    TLScopedLock guard(sendLock_);
    if (TLIO::TLOutputStream* out = holder->socket->AcquireOutputStream(channel_)) {
      if (const tl_wchar* footer = layout_ ? layout_->GetFooter() : nullptr) {
        TLIO::TLOutputStreamWriter writer(out);
        writer.WriteWString(footer);
      }
      holder->socket->ReleaseOutputStream(channel_);
    }
    // Closing does not end the loop. State kClosing prevents a second footer, and later calls go
    // on updating until Update returns false and the state becomes kFinished.
    holder->socket->Close(-1);
    state_ = kClosing;
  }
  holder->ReleaseReference();
  return ok;
}

// Events are dropped silently unless the state is kRunning and the socket hands out a stream.
// Header and event share one acquired stream, and the writer's scope ends before that stream is
// released.
void TLNetworkAppenderImpl::Append(const TLLG::TLLoggingEvent& event) {
  if (state_ != kRunning) return;
  TLScopedLock guard(sendLock_);
  if (!holder_) return;
  TLIO::TLOutputStream* out = holder_->socket->AcquireOutputStream(channel_);
  if (!out) return;
  {
    TLIO::TLOutputStreamWriter writer(out);
    if (!headerWritten_) {
      if (const tl_wchar* header = layout_ ? layout_->GetHeader() : nullptr) writer.WriteWString(header);
      headerWritten_ = true;
    }
    if (layout_) layout_->Format(event, writer);
  }
  holder_->socket->ReleaseOutputStream(channel_);
}

bool TLNetworkAppenderImpl::Stop() {
  TLScopedLock guard(stateLock_);
  if (state_ != kRunning) return true;
  // The thread's next Pump sees this, sends the footer and closes. stateLock_ stays held while
  // EndThread waits, so Pump must never take it.
  state_ = kStopping;
  if (thread_) {
    EndThread();
  } else {
    DropHolder();  // nothing drives the socket: it goes now
  }
  TLNW::UnregisterNetworkAppender(owner_);
  TLNW::FinalizeNetwork(false);
  state_ = kStopped;
  return true;
}

bool TLNetworkAppenderImpl::RequestStop() {
  TLScopedLock guard(stateLock_);
  if (state_ == kRunning) state_ = kStopping;
  return true;
}

// Polled by the network service. Pump sets kFinished just before the thread leaves Run, so the
// thread is still joined here before the service count is given back.
bool TLNetworkAppenderImpl::CompleteStop() {
  if (state_ != kFinished) return false;
  TLScopedLock guard(stateLock_);
  EndThread();
  TLNW::UnregisterNetworkAppender(owner_);
  TLNW::FinalizeNetwork(false);
  state_ = kStopped;
  return true;
}

}  // namespace TLNWD

namespace TLNW {

TL_IMPLEMENT_RUNTIME_CLASS(TLNetworkAppender, "TLNetworkAppender");
TL_RUNTIME_BASE_CLASS(TLNetworkAppender, TLLG::TLAppender);
TL_RUNTIME_CONSTRUCTOR(TLNetworkAppender, "TLNetworkAppender");
TL_RUNTIME_METHOD(TLNetworkAppender, "SetServerAddr", &TLNetworkAppender::SetServerAddr);
TL_RUNTIME_METHOD(TLNetworkAppender, "SetServerPort", &TLNetworkAppender::SetServerPort);
TL_RUNTIME_METHOD(TLNetworkAppender, "SetCreateThread", &TLNetworkAppender::SetCreateThread);

// Without memory impl_ stays null: Activate then fails, events are ignored and the stop calls
// report success, so a shutdown does not wait for this object.
TLNetworkAppender::TLNetworkAppender() {
  TLKR::TLAllocator* heap = TLLG::TLLogObjectHeap();
  void* block = heap ? heap->AllocateAligned(sizeof(TLNWD::TLNetworkAppenderImpl),
                                             alignof(TLNWD::TLNetworkAppenderImpl))
                     : nullptr;
  impl_ = block ? new (block) TLNWD::TLNetworkAppenderImpl(this) : nullptr;
}

TLNetworkAppender::~TLNetworkAppender() {
  if (!impl_) return;
  TLKR::TLAllocator* heap = TLFindHeapOfBuffer(impl_);
  impl_->~TLNetworkAppenderImpl();
  if (heap) heap->Free(impl_);
}

bool TLNetworkAppender::Activate(TLKR::TLAllocator* heap) { return impl_ && impl_->Start(heap, &GetLayout()); }

bool TLNetworkAppender::Deactivate() { return !impl_ || impl_->Stop(); }

void TLNetworkAppender::Append(const TLLG::TLLoggingEvent& event) {
  if (impl_) impl_->Append(event);
}

bool TLNetworkAppender::RequestStop() { return !impl_ || impl_->RequestStop(); }

bool TLNetworkAppender::CompleteStop() { return !impl_ || impl_->CompleteStop(); }

void TLNetworkAppender::SetServerAddr(const tl_wchar* address) {
  tl_uint32 resolved = 0;
  // Start refuses address 0, so a name that fails to resolve keeps the appender from starting. A
  // change made while it runs counts from the next Start, as only Open connects.
  if (!ResolveIPv4AddressW(address, &resolved)) resolved = 0;
  if (impl_) impl_->SetServerAddress(resolved);
}

void TLNetworkAppender::SetServerPort(tl_uint16 port) {
  if (impl_) impl_->SetServerPort(port);
}

void TLNetworkAppender::SetCreateThread(bool on) {
  if (impl_) impl_->SetCreateThread(on);
}

}  // namespace TLNW
