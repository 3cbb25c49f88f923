// The four protocols' socket factories and the stream factories of datagram channels.
#pragma once

#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

namespace TLNWD {

class UDPInputStream;
class UDPOutputStream;

class TCPSocketFactory : public TLNW::TLSocketFactory {
 public:
  const char* GetName() override { return "TCP"; }
  const tl_wchar* GetWideName() override { return u"TCP"; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolTCP; }
  TLNW::TLServerSocket* CreateServerSocket(tl_uint32 flags) override;
  TLNW::TLSocket* CreateSocket(tl_uint32 flags) override;
};

// The datagram protocols.
class DatagramSocketFactory : public TLNW::TLSocketFactory {
 public:
  TLNW::TLServerSocket* CreateServerSocket(tl_uint32) override { return nullptr; }
  TLNW::TLSocket* CreateSocket(tl_uint32) override { return nullptr; }
};

// Datagram sockets over Winsock; flags 0x4 and 0x20 give reliable (QVDP) sockets over one.
class UDPSocketFactory : public DatagramSocketFactory {
 public:
  const char* GetName() override { return "UDP"; }
  const tl_wchar* GetWideName() override { return u"UDP"; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolUDP; }
  TLNW::TLSocket* CreateSocket(tl_uint32 flags) override;
};

// The platform's secure datagram sockets; flags 0x4 and 0x20 as for UDP.
class WinLiveUDPSocketFactory : public DatagramSocketFactory {
 public:
  const char* GetName() override { return "WinLiveUDP"; }
  const tl_wchar* GetWideName() override { return u"WinLiveUDP"; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolWinLiveUDP; }
  TLNW::TLSocket* CreateSocket(tl_uint32 flags) override;
};

class WinLiveVDPSocketFactory : public DatagramSocketFactory {
 public:
  const char* GetName() override { return "WinLiveVDP"; }
  const tl_wchar* GetWideName() override { return u"WinLiveVDP"; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolWinLiveVDP; }
  TLNW::TLSocket* CreateSocket(tl_uint32 flags) override;
};

// Makes the two streams of each channel of a datagram socket.
class IOStreamFactory {
 public:
  virtual ~IOStreamFactory() {}
  virtual TLIO::TLInputStream* CreateInputStream() = 0;
  virtual TLIO::TLOutputStream* CreateOutputStream() = 0;
};

// Plain datagram streams, from the network service's allocator (null when it refuses).
class UDPIOStreamFactory : public IOStreamFactory {
 public:
  TLIO::TLInputStream* CreateInputStream() override;
  TLIO::TLOutputStream* CreateOutputStream() override;
};

}  // namespace TLNWD
