// The datagram socket over the Winsock layer: one non-blocking socket handle with an
// event object selecting read and write readiness, shared by the channels of the
// datagram socket base.
#pragma once

#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"

namespace TLNWD {

// The socket calls a datagram socket makes: Winsock's, or the platform's secure sockets.
struct UDPSocketCalls {
  SOCKET (*socket)(int family, int type, int protocol);
  int protocol;
  int (*closesocket)(SOCKET s);
  int (*setsockopt)(SOCKET s, int level, int name, const char* value, int length);
  int (*getsockopt)(SOCKET s, int level, int name, char* value, int* length);
  int (*getsockname)(SOCKET s, sockaddr* address, int* length);
  int (*bind)(SOCKET s, const sockaddr* address, int length);
  int (*recvfrom)(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
  int (*sendto)(SOCKET s, const char* data, int length, int flags, const sockaddr* to, int toLength);
  int (*lastError)();
  WSAEVENT (*createEvent)();
  BOOL (*closeEvent)(WSAEVENT event);
  int (*eventSelect)(SOCKET s, WSAEVENT event, long mask);
  DWORD (*wait)(DWORD count, const WSAEVENT* events, BOOL waitAll, DWORD timeout, BOOL alertable);
};

// The Winsock datagram socket; the platform's datagram socket below shares its code and
// differs where its calls do.
class Win32UDPSocket : public UDPSocketBase {
 public:
  // The largest buffer a channel asks for, whatever the system reports.
  static constexpr tl_uint32 kChannelBufferLimit = 0x4000;
  // The message size when the handle cannot tell its own.
  static constexpr tl_uint32 kFallbackMessageSize = 1024;

  explicit Win32UDPSocket(IOStreamFactory* factory);
  ~Win32UDPSocket() override;

  bool Bind(tl_uint32 address, tl_uint16 port) override;
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;
  void GetLocalAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetLocalPort(tl_int32 channel) override;
  void GetEventLocal(tl_uint32* address, tl_uint16* port) override;
  sockaddr_in GetLocalSockAddr() override;

  virtual bool SetMaxMessageSize(tl_uint32 size);

 protected:
  // The platform's socket: its calls, its message size limit (0: the handle's own), and a
  // failed Bind closes the socket.
  Win32UDPSocket(IOStreamFactory* factory, const UDPSocketCalls& calls, tl_uint32 messageLimit);
  static const UDPSocketCalls& PlatformCalls(bool voiceAndData);

  bool Initialize() override;
  tl_int32 SendDatagram(const void* data, tl_uint32 length, const sockaddr_in& address, tl_int32* error) override;
  tl_int32 ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) override;
  bool WaitEvents() override;
  void CloseHandle() override;

  bool CreateHandle();
  void RefreshLocal();

  bool broadcast_ = true;

 private:
  const UDPSocketCalls* calls_;
  tl_uint32 messageLimit_ = 0;
  sockaddr_in local_{};
  bool localNamed_ = false;  // local_ is the handle's own name (asked after it had a port)
  SOCKET handle_ = INVALID_SOCKET;
  WSAEVENT event_ = WSA_INVALID_EVENT;
};

// The platform's secure datagram socket: datagrams of at most 1232 bytes.
class Xbox360UDPSocket : public Win32UDPSocket {
 public:
  static constexpr tl_uint32 kMaxMessageSize = 1232;
  explicit Xbox360UDPSocket(IOStreamFactory* factory);
};

}  // namespace TLNWD
