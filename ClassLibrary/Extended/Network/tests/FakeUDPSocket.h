// A datagram socket over scripted socket calls: received datagrams and receive errors
// come from a queue, sends are recorded or fail with queued error codes. It drives the
// datagram socket base without a network.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/Common/SockAddress.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace gwtest {

// Stands in for the system's socket calls beneath the real base class. A test queues input with
// Receive or ReceiveError, and the base picks it up one entry per ReceiveDatagram call; outgoing
// datagrams end up in sent unless sendErrors holds a code. Bind runs Initialize, which sets up the
// message buffer, and both record their success in the base's flags.
inline sockaddr_in Addr(tl_uint32 ip, tl_uint16 port) { return TLNWD::MakeAddress(ip, port); }

class FakeUDPSocket : public TLNWD::UDPSocketBase {
 public:
  struct Incoming {
    sockaddr_in source;
    std::vector<tl_uint8> bytes;
    tl_int32 error;  // 0: the datagram
  };
  struct Sent {
    sockaddr_in to;
    std::vector<tl_uint8> bytes;
  };

  explicit FakeUDPSocket(tl_uint32 messageSize = 1232)
      : UDPSocketBase(TLNWD::NetworkNew<TLNWD::UDPIOStreamFactory>(8)), messageSize_(messageSize) {}
  FakeUDPSocket(tl_uint32 messageSize, TLNWD::IOStreamFactory* factory)
      : UDPSocketBase(factory), messageSize_(messageSize) {}
  // Closes while this class's overrides still apply; once the base destructor runs, virtual calls
  // no longer reach them.
  ~FakeUDPSocket() override {
    TLScopedLock guard(lockA_);
    CloseAll(true);
  }

  // The arguments are ignored, so localIp and localPort keep whatever the test gave them. A second
  // Bind fails because kBound is already set.
  bool Bind(tl_uint32, tl_uint16) override {
    TLScopedLock guard(lockA_);
    if (!Initialize() || (flags_ & kBound)) return false;
    flags_ |= kBound;
    return true;
  }
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override {
    TLScopedLock guard(lockA_);
    bool result = false;
    // Succeeds only if the base both handles the kind and reports a good result.
    return value && length && GetMemoryOption(kind, value, length, &result) && result;
  }
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override {
    TLScopedLock guard(lockA_);
    if (!value || !length) return false;
    if (kind == kOptionMaxMessageSize) {
      tl_uint32 size;
      std::memcpy(&size, value, 4);
      // The buffer is changed first, so a refused size leaves the packet size as it was.
      if (!SetMessageBuffer(size)) return false;
      ApplyMaxPacketSize(size);
      return true;
    }
    bool result = false;
    return SetMemoryOption(kind, value, length, &result) && result;
  }
  void GetLocalAddress(tl_uint32* address, tl_int32) override { *address = localIp; }
  tl_uint16 GetLocalPort(tl_int32) override { return localPort; }
  sockaddr_in GetLocalSockAddr() override { return Addr(localIp, localPort); }

  void Receive(const sockaddr_in& from, std::vector<tl_uint8> bytes) { incoming.push_back({from, std::move(bytes), 0}); }
  // The address is kept with the error, so the failure can be tied to a peer.
  void ReceiveError(const sockaddr_in& from, tl_int32 error) { incoming.push_back({from, {}, error}); }

  std::deque<Incoming> incoming;
  std::deque<tl_int32> sendErrors;
  std::vector<Sent> sent;
  // While false, WaitEvents leaves a blocked send blocked.
  bool writable = true;
  tl_uint32 localIp = 0x7F000001;
  tl_uint16 localPort = 5000;
  int handleCloses = 0;

 protected:
  bool Initialize() override {
    if (flags_ & kInitialized) return true;
    // kInitialized is set only after this succeeds, so a failed call can be repeated.
    if (!SetMessageBuffer(messageSize_)) return false;
    flags_ |= kInitialized;
    return true;
  }
  tl_int32 SendDatagram(const void* data, tl_uint32 length, const sockaddr_in& to, tl_int32* error) override {
    // Each queued code fails exactly one send, and that datagram is not recorded: with one code
    // queued, the first send returns -1 and the second is stored in sent.
    if (!sendErrors.empty()) {
      *error = sendErrors.front();
      sendErrors.pop_front();
      return -1;
    }
    const auto* bytes = static_cast<const tl_uint8*>(data);
    sent.push_back({to, std::vector<tl_uint8>(bytes, bytes + length)});
    return static_cast<tl_int32>(length);
  }
  tl_int32 ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) override {
    if (incoming.empty()) {
      *error = 10035;
      return -1;
    }
    Incoming next = std::move(incoming.front());
    incoming.pop_front();
    *source = next.source;
    // The source has been filled in by now, so a scripted error also names its sender.
    if (next.error) {
      *error = next.error;
      return -1;
    }
    // Longer datagrams are cut to capacity, and the rest is dropped with the entry.
    tl_uint32 n = next.bytes.size() < capacity ? static_cast<tl_uint32>(next.bytes.size()) : capacity;
    if (n) std::memcpy(buffer, next.bytes.data(), n);
    return static_cast<tl_int32>(n);
  }
  bool WaitEvents() override {
    // Returns at once instead of waiting. The receive flag is cleared even when incoming is empty;
    // the next receive then simply fails with 10035 again.
    flags_ &= ~static_cast<tl_uint32>(kReceiveWouldBlock);
    if (writable) flags_ &= ~static_cast<tl_uint32>(kSendWouldBlock);
    return true;
  }
  void CloseHandle() override { ++handleCloses; }

 private:
  // Read only by Initialize; sizes set later through SetOption are not stored here.
  tl_uint32 messageSize_;
};

}  // namespace gwtest
