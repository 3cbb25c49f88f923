// TCP sockets over the Winsock layer with event selection: a connection socket with one
// channel (0; 1 is accepted as a synonym by the address queries) and a listening socket.
// The streams buffer in the engine's stream buffer; the socket moves their bytes in
// Update. Connections not made within 10 s fail.
#pragma once

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"
#include "Platform/Net/Winsock.h"

namespace TLNWD {

class Win32TCPInputStream : public TLIO::TLPseudoAsyncInputStream {
 public:
  ~Win32TCPInputStream() override { Close(); }
  bool Open(SOCKET handle);
  // Receives until a receive does not bring bytes; a closed peer or a hard error closes
  // the stream.
  void Receive();

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return GetRemaining() != 0; }
  tl_uint32 GetRemaining() override { return buffer_.write - buffer_.read; }
  tl_int64 Skip(tl_int64 count) override;
  void Close() override;
  bool IsOpen() override { return handle_ != INVALID_SOCKET; }

 private:
  void Settle();
  SOCKET handle_ = INVALID_SOCKET;
  TLIO::TLStreamBuffer buffer_;
};

class Win32TCPOutputStream : public TLIO::TLPseudoAsyncOutputStream {
 public:
  ~Win32TCPOutputStream() override { Close(); }
  bool Open(SOCKET handle);
  // One send of at most the buffer's size; false when nothing went out.
  bool Send();
  bool HasPending() const { return buffer_.write > buffer_.read; }

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override;
  void Close() override;
  void Flush() override;
  bool IsOpen() override { return handle_ != INVALID_SOCKET; }

 private:
  void Compact();
  SOCKET handle_ = INVALID_SOCKET;
  TLIO::TLStreamBuffer buffer_;
};

class Win32TCPSocket : public TLNW::TLSocket {
 public:
  static constexpr tl_uint64 kConnectTimeoutMs = 10000;

  Win32TCPSocket() {}
  ~Win32TCPSocket() override;
  // Takes an accepted connection; false (the handle closed) when set-up fails.
  bool Adopt(SOCKET handle, const sockaddr_in& peer);

  bool Bind(tl_uint32 address, tl_uint16 port) override;
  tl_int32 Connect(tl_uint32 address, tl_uint16 port) override;
  bool Close(tl_int32 channel) override;
  bool IsConnected(tl_int32) override { return connected_; }
  bool Update() override;
  TLIO::TLInputStream* GetInputStream(tl_int32 channel) override { return channel == 0 ? &input_ : nullptr; }
  TLIO::TLOutputStream* GetOutputStream(tl_int32 channel) override { return channel == 0 ? &output_ : nullptr; }
  TLIO::TLInputStream* AcquireInputStream(tl_int32 channel) override { return GetInputStream(channel); }
  bool ReleaseInputStream(tl_int32) override { return true; }
  TLIO::TLOutputStream* AcquireOutputStream(tl_int32 channel) override { return GetOutputStream(channel); }
  bool ReleaseOutputStream(tl_int32) override {
    output_.Flush();
    return true;
  }
  void SetEventListener(TLNW::TLSocketEventListener*, bool) override {}
  void SetEventCallback(TLNW::TLSocketEventCallback) override {}
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;
  void GetRemoteAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetRemotePort(tl_int32 channel) override;
  tl_uint16 GetRemoteSubPort(tl_int32) override { return 0; }
  void GetLocalAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetLocalPort(tl_int32 channel) override;
  tl_uint16 GetLocalSubPort(tl_int32) override { return 0; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolTCP; }
  tl_uint32 GetCreationFlags() override { return 0x4; }
  bool GetChannelStatistics(tl_int32, TLNW::TLChannelStatistics*) override { return false; }
  const TLNW::TLChannelStatistics* GetChannelStatisticsRecord(tl_int32) override { return nullptr; }
  bool SetCryptoListener(TLNW::TLSocketCryptoListener*, tl_uint32, tl_uint32, tl_uint32, tl_uint32) override {
    return true;
  }
  void ClearCryptoListener() override {}
  void SetUserValue(tl_uint32 value) override { userValue_ = value; }
  bool SetChannelUserData(tl_int32, void*) override { return false; }
  tl_uint32 GetUserValue() override { return userValue_; }
  void* GetChannelUserData(tl_int32) override { return nullptr; }

 private:
  bool SetUp();
  bool Fail();
  void FullClose();
  bool CreateHandle();

  SOCKET handle_ = INVALID_SOCKET;
  WSAEVENT event_ = WSA_INVALID_EVENT;
  sockaddr_in remote_{};
  sockaddr_in local_{};
  bool connected_ = false;
  bool shuttingDown_ = false;
  bool setUp_ = false;
  Win32TCPInputStream input_;
  Win32TCPOutputStream output_;
  tl_uint64 connectDeadline_ = 0;
  tl_uint32 userValue_ = 0;
};

class Win32TCPServerSocket : public TLNW::TLServerSocket {
 public:
  ~Win32TCPServerSocket() override { Close(); }
  bool Listen(tl_uint16 port, tl_uint32 address, tl_int32 backlog) override;
  bool IsListening() override { return listening_; }
  void Close() override;
  TLNW::TLSocket* Accept() override;
  void GetLocalAddress(tl_uint32* address) override;
  tl_uint16 GetLocalPort() override;
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;

 private:
  SOCKET handle_ = INVALID_SOCKET;
  WSAEVENT event_ = WSA_INVALID_EVENT;
  sockaddr_in local_{};
  bool listening_ = false;
};

// Option kinds on a handle (shared by both socket kinds).
bool GetSocketHandleOption(SOCKET handle, tl_int32 kind, void* value, tl_int32* length);
bool SetSocketHandleOption(SOCKET handle, tl_int32 kind, const void* value, tl_int32* length);
// closesocket, retried every 10 ms while the system is busy (bounded, with a trace).
void CloseSocketHandle(SOCKET handle);

}  // namespace TLNWD
