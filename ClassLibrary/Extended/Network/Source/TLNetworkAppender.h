// A log appender that sends every formatted event to a log server as one message of a
// reliable datagram (QVDP) connection. The logging configuration creates it by name
// ("TLNetworkAppender") and sets the server ("SetServerAddr", "SetServerPort") and
// whether it runs its own sender thread ("SetCreateThread", on by default). The thread,
// "TLNetworkAppenderImpl::Thread", waits a second and then updates the socket every
// 16666 microseconds; without it nothing drives the connection. The first event's
// message starts with the layout's header; stopping sends the footer as the last one.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Logging/TLAppender.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

namespace TLNW {
class TLNetworkAppender;
}

namespace TLNWD {

class TLNetworkAppenderImpl : public TLKR::TLRunnable {
 public:
  enum State : tl_int32 { kStopped = 0, kRunning = 1, kStopping = 2, kClosing = 3, kFinished = 4 };
  static constexpr tl_uint32 kThreadStackSize = 32768;
  static constexpr tl_int32 kStartDelayMicroseconds = 1000000;
  static constexpr tl_int32 kPumpMicroseconds = 16666;

  explicit TLNetworkAppenderImpl(TLNW::TLNetworkAppender* owner);
  ~TLNetworkAppenderImpl() override;

  bool Start(TLKR::TLAllocator* allocator, TLLG::TLLayout* layout);
  bool Stop();
  void Append(const TLLG::TLLoggingEvent& event);
  bool RequestStop();
  bool CompleteStop();
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // One update of the socket; false once the connection is over.
  bool Pump();

  void SetServerAddress(tl_uint32 address) { serverAddress_ = address; }
  void SetServerPort(tl_uint16 port) { serverPort_ = port; }
  void SetCreateThread(bool on) { createThread_ = on; }
  tl_uint32 GetServerAddress() const { return serverAddress_; }
  tl_uint16 GetServerPort() const { return serverPort_; }
  State GetState() const { return static_cast<State>(state_.load()); }
  bool HasThread() const { return thread_ != nullptr; }

 private:
  // Holds the socket; the last reference deletes it.
  class TLSocketReferenceObject : public TLUT::TLReferenceCountObject {
   public:
    explicit TLSocketReferenceObject(TLNW::TLSocket* socket) : socket(socket) {}
    void DeleteSelf() override;
    TLNW::TLSocket* socket;
  };
  typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> Lock;

  bool Open();
  void EndThread();
  void DropHolder();

  TLKR::TLAllocator* allocator_ = nullptr;
  TLLG::TLLayout* layout_ = nullptr;
  TLNW::TLNetworkAppender* owner_;
  TLSocketReferenceObject* holder_ = nullptr;
  tl_uint16 serverPort_ = 0;
  tl_uint32 serverAddress_ = 0;
  tl_int32 channel_ = -1;
  TLKR::TLThread* thread_ = nullptr;
  bool createThread_ = true;
  bool headerWritten_ = false;
  std::atomic<tl_int32> state_{kStopped};
  Lock sendLock_;
  Lock stateLock_;
};

}  // namespace TLNWD

namespace TLNW {

class TLNetworkAppender : public TLLG::TLAppender, public TLNetworkAppenderControl {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLNetworkAppender();
  ~TLNetworkAppender() override;

  bool Activate(TLKR::TLAllocator* heap) override;
  bool Close() override { return Deactivate(); }
  bool Deactivate();
  void Append(const TLLG::TLLoggingEvent& event) override;
  bool RequestStop() override;
  bool CompleteStop() override;

  // The address string is resolved now; one that does not resolve stores 0.
  void SetServerAddr(const tl_wchar* address);
  void SetServerPort(tl_uint16 port);
  void SetCreateThread(bool on);

  TLNWD::TLNetworkAppenderImpl* GetImpl() const { return impl_; }

 private:
  TLNWD::TLNetworkAppenderImpl* impl_ = nullptr;
};

}  // namespace TLNW
