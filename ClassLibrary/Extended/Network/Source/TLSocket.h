// The socket interfaces of the network layer: protocols and their socket factories,
// sockets (one or more channels, each with an input and an output stream), server
// sockets, the option kinds every socket shares and the records sockets hand out.
//
// Sockets are polled: their owner calls Update from its own thread. Addresses and ports
// are IPv4 in host byte order; a channel index selects a peer of a multi-peer socket and
// -1 means every channel or the socket itself.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLNW {

class TLSocket;
class TLServerSocket;
class TLSocketCryptoListener;

// Protocol ids of the socket factories.
enum : tl_uint32 {
  kProtocolTCP = 0x1000,
  kProtocolUDP = 0x1001,
  kProtocolWinLiveUDP = 0x4000,
  kProtocolWinLiveVDP = 0x4001,
};

// Creation flags. Any of kCreateRefusedMask makes every factory refuse.
enum : tl_uint32 {
  kCreateRefusedMask = 0x1 | 0x2 | 0x8,
  kCreateQvdp = 0x4,
  kCreateQvdpUnordered = 0x20,
};

// Socket event kinds.
enum TLSocketEventKind : tl_uint32 {
  SOCKET_EVENT_OPEN = 0,
  SOCKET_EVENT_OPEN_FAILED = 1,
  SOCKET_EVENT_CLOSE = 2,
  SOCKET_EVENT_UNKNOWN_PEER = 3,
  SOCKET_EVENT_SENT = 4,
  SOCKET_EVENT_TIMEOUT = 5,
  SOCKET_EVENT_DROPPED = 6,
  SOCKET_EVENT_RECEIVED = 7,
};

// The record a datagram socket hands to its event sink.
struct TLSocketEvent {
  tl_uint32 localAddress;
  tl_uint32 remoteAddress;
  tl_uint32 localPort;   // low half the port, high half the sub-port
  tl_uint32 remotePort;
  tl_uint32 kind;
  tl_int32 channel;
  const void* data;
  tl_uint32 length;
};

class TLSocketEventListener {
 public:
  virtual ~TLSocketEventListener() {}
  // The sink's answer (see the event kinds).
  virtual tl_int32 OnSocketEvent(TLSocket* socket, const TLSocketEvent& event) = 0;
};

typedef tl_int32 (*TLSocketEventCallback)(TLSocket* socket, const TLSocketEvent& event);

// A reliable channel's statistics: smoothed RTT, RTT variation, the two without time-out
// back-off, data packets sent, retransmitted, bits sent, data packets received, stored,
// bits received.
struct TLChannelStatistics {
  tl_uint32 values[10];
};

// The transform stage of a datagram socket: every datagram passes through it on its way
// out and on its way in. Both calls take the peer (address and port in host order, the
// sub-port), the input block with its capacity and length, the output block (null when
// the transform works in place in the input block) with its capacity, the output length
// to fill in and whether this is the first datagram of the peer. The answer:
// kTransformDone (the output length is set), kTransformNotReady (asked again at the next
// Update), kTransformDrop, or kTransformDropAndClose (also closes the peer's channel).
enum : tl_int32 {
  kTransformDone = 0,
  kTransformNotReady = 1,
  kTransformDrop = 2,
  kTransformDropAndClose = 3,
};

class TLSocketCryptoListener {
 public:
  virtual ~TLSocketCryptoListener() {}
  virtual tl_int32 TransformIncoming(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                                     tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                                     tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) = 0;
  virtual tl_int32 TransformOutgoing(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                                     tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                                     tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) = 0;
};

class TLProtocolInfo {
 public:
  virtual const char* GetName() = 0;
  virtual const tl_wchar* GetWideName() = 0;
  virtual tl_uint32 GetProtocolId() = 0;
  virtual ~TLProtocolInfo() {}
};

class TLSocketFactory : public TLProtocolInfo {
 public:
  virtual TLServerSocket* CreateServerSocket(tl_uint32 flags) = 0;
  virtual TLSocket* CreateSocket(tl_uint32 flags) = 0;
};

class TLSocket {
 public:
  virtual ~TLSocket() {}
  virtual bool Bind(tl_uint32 address, tl_uint16 port) = 0;
  // The channel index, or -1.
  virtual tl_int32 Connect(tl_uint32 address, tl_uint16 port) = 0;
  virtual bool Close(tl_int32 channel) = 0;
  virtual bool IsConnected(tl_int32 channel) = 0;
  // One step of work; false once the socket is finished.
  virtual bool Update() = 0;
  virtual TLIO::TLInputStream* GetInputStream(tl_int32 channel) = 0;
  virtual TLIO::TLOutputStream* GetOutputStream(tl_int32 channel) = 0;
  virtual TLIO::TLInputStream* AcquireInputStream(tl_int32 channel) = 0;
  virtual bool ReleaseInputStream(tl_int32 channel) = 0;
  virtual TLIO::TLOutputStream* AcquireOutputStream(tl_int32 channel) = 0;
  virtual bool ReleaseOutputStream(tl_int32 channel) = 0;
  virtual void SetEventListener(TLSocketEventListener* listener, bool owned) = 0;
  virtual void SetEventCallback(TLSocketEventCallback callback) = 0;
  virtual bool GetOption(tl_int32 kind, void* value, tl_int32* length) = 0;
  virtual bool SetOption(tl_int32 kind, const void* value, tl_int32* length) = 0;
  virtual void GetRemoteAddress(tl_uint32* address, tl_int32 channel) = 0;
  virtual tl_uint16 GetRemotePort(tl_int32 channel) = 0;
  virtual tl_uint16 GetRemoteSubPort(tl_int32 channel) = 0;
  virtual void GetLocalAddress(tl_uint32* address, tl_int32 channel) = 0;
  virtual tl_uint16 GetLocalPort(tl_int32 channel) = 0;
  virtual tl_uint16 GetLocalSubPort(tl_int32 channel) = 0;
  virtual tl_uint32 GetProtocolId() = 0;
  virtual tl_uint32 GetCreationFlags() = 0;
  virtual bool GetChannelStatistics(tl_int32 channel, TLChannelStatistics* record) = 0;
  virtual const TLChannelStatistics* GetChannelStatisticsRecord(tl_int32 channel) = 0;
  virtual bool SetCryptoListener(TLSocketCryptoListener* listener, tl_uint32 mode, tl_uint32 sendRingSize,
                                 tl_uint32 receiveRingSize, tl_uint32 overhead) = 0;
  virtual void ClearCryptoListener() = 0;
  virtual void SetUserValue(tl_uint32 value) = 0;
  virtual bool SetChannelUserData(tl_int32 channel, void* data) = 0;
  virtual tl_uint32 GetUserValue() = 0;
  virtual void* GetChannelUserData(tl_int32 channel) = 0;
};

class TLServerSocket {
 public:
  // Backlog -1: the system's largest.
  virtual bool Listen(tl_uint16 port, tl_uint32 address, tl_int32 backlog) = 0;
  virtual bool IsListening() = 0;
  virtual void Close() = 0;
  virtual TLSocket* Accept() = 0;
  virtual void GetLocalAddress(tl_uint32* address) = 0;
  virtual tl_uint16 GetLocalPort() = 0;
  virtual bool GetOption(tl_int32 kind, void* value, tl_int32* length) = 0;
  virtual bool SetOption(tl_int32 kind, const void* value, tl_int32* length) = 0;
  virtual ~TLServerSocket() {}
};

// Option kinds 0-32 name a socket option (level and name) or, for 24-26, an ioctl command.
struct TLSocketOptionMapping {
  tl_int32 level;  // kOptionUnmapped, kOptionIoctl or a socket level
  tl_int32 name;   // the option, or the ioctl command
};
enum : tl_int32 {
  kOptionUnmapped = -1,
  kOptionIoctl = -2,
  kLastSocketOptionKind = 32,
};
// The mapping of a kind; level kOptionUnmapped for kinds without one.
TLSocketOptionMapping GetSocketOptionMapping(tl_int32 kind);

}  // namespace TLNW
