// The datagram socket over the Winsock layer: one non-blocking socket handle with an
// event object selecting read and write readiness, shared by the channels of the
// datagram socket base.
#pragma once

#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"

namespace TLNWD {

class Win32UDPSocket : public UDPSocketBase {
 public:
  // The largest buffer a channel asks for, whatever the system reports.
  static constexpr tl_uint32 kChannelBufferLimit = 0x4000;
  // The message size when the handle cannot tell its own.
  static constexpr tl_uint32 kFallbackMessageSize = 1024;

  explicit Win32UDPSocket(IOStreamFactory* factory) : UDPSocketBase(factory) {}
  ~Win32UDPSocket() override;

  bool Bind(tl_uint32 address, tl_uint16 port) override;
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;
  void GetLocalAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetLocalPort(tl_int32 channel) override;
  sockaddr_in GetLocalSockAddr() override;

  bool SetMaxMessageSize(tl_uint32 size);

 protected:
  bool Initialize() override;
  tl_int32 SendDatagram(const void* data, tl_uint32 length, const sockaddr_in& address, tl_int32* error) override;
  tl_int32 ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) override;
  bool WaitEvents() override;
  void CloseHandle() override;

 private:
  bool CreateHandle();
  void RefreshLocal();

  sockaddr_in local_{};
  SOCKET handle_ = INVALID_SOCKET;
  WSAEVENT event_ = WSA_INVALID_EVENT;
};

}  // namespace TLNWD
