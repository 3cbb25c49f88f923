// The datagram socket family: one socket of the system shared by many channels, one
// channel per remote IPv4 address and port, each with its own input and output stream.
// The base keeps the channel table and the address map, the event sink, announcing new
// channels, the dispatch of received datagrams, the round-robin send pump, the tolerance
// of unreachable peers and closing; the concrete sockets supply the socket calls
// (creating the handle, binding, sending and receiving one datagram, the zero-time-out
// wait and closing the handle), reporting failures as Winsock error codes.
//
// Locking: lock A serialises Update, Bind, Connect, Close, the options, the sink and the
// queries; lock B guards the growth of the channel table and acquiring and releasing
// streams. Lock A is always taken before lock B. Events reach the sink with lock A held.
#pragma once

#include <atomic>
#include <unordered_map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPStreams.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"
#include "Platform/Net/Winsock.h"

namespace TLNWD {

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> UDPLock;

class UDPChannel {
 public:
  enum State : tl_uint8 { kOpened = 0, kEstablished = 1, kClosing = 2, kClosed = 3 };

  UDPChannel(IOStreamFactory* factory, tl_int32 id);
  virtual ~UDPChannel();
  UDPChannel(const UDPChannel&) = delete;
  UDPChannel& operator=(const UDPChannel&) = delete;

  virtual bool Open(const sockaddr_in& address, tl_uint32 inputSize, tl_uint32 outputSize, tl_int16 tolerance,
                    tl_uint32 maxPayload);
  virtual void Shutdown();
  virtual bool HasPendingOutput();
  virtual void Reset();

  UDPInputStream* input() const { return input_; }
  UDPOutputStream* output() const { return output_; }
  const sockaddr_in& address() const { return address_; }
  tl_int32 id() const { return id_; }

  std::atomic<tl_uint8> state{kClosed};  // read under lock B by the stream acquisitions
  tl_int16 tolerance = 0;
  tl_uint8 fresh = 1;
  void* userData = nullptr;

 protected:
  IOStreamFactory* factory_;
  UDPInputStream* input_ = nullptr;
  UDPOutputStream* output_ = nullptr;
  sockaddr_in address_{};
  tl_int32 id_;
};

// One datagram queued in the transform stage.
struct UDPCryptoRequest {
  sockaddr_in address;
  tl_uint8* input;
  tl_uint32 inputLength;
  tl_uint8* output;
  tl_uint32 outputCapacity;
  tl_uint32 outputLength;
  tl_int32 state;  // 1 waiting, 0 transformed, 2 finished, 3 finished and close the channel
  tl_uint8 first;
  UDPCryptoRequest* next;
};

class UDPSocketBase : public TLNW::TLSocket {
 public:
  // Flag word.
  enum : tl_uint32 {
    kClosingFlag = 0x001,
    kListenerOwned = 0x002,
    kSendWouldBlock = 0x004,
    kReceiveWouldBlock = 0x008,
    kBound = 0x010,
    kDropOnUnreachable = 0x020,
    kAnnouncePending = 0x040,
    kAnnounceAtOnce = 0x080,
    kInitialized = 0x100,
  };
  // Option kinds kept by the family.
  enum : tl_int32 {
    kOptionMaxMessageSize = 14,
    kOptionTolerance = 33,
    kOptionDropOnUnreachable = 34,
    kOptionReceiveBufferSize = 35,
    kOptionSendBufferSize = 36,
    kOptionDatagram = 46,
    kOptionAnnounceAtOnce = 49,
  };
  // Result of one datagram send.
  enum : tl_int32 { kSent = 0, kTryLater = 1, kChannelClosed = 2 };

  // Takes ownership of the factory (null is a programming error).
  explicit UDPSocketBase(IOStreamFactory* factory);
  ~UDPSocketBase() override;

  // Shared skeletons.
  tl_int32 Connect(tl_uint32 address, tl_uint16 port) override;
  bool Close(tl_int32 channel) override;
  bool IsConnected(tl_int32 channel) override;
  bool Update() override;
  // Sends what the channels queued since the last update, without a new look at the
  // socket's events: for an owner that has just updated and then filled the channels. When
  // the socket could not take the last send, an announcement is due or a transform stage
  // sits between, it is a whole Update.
  bool SendQueued();
  // Update and SendQueued for an owner that holds lock A already (the reliable socket,
  // which shares it).
  bool UpdateHeld();
  bool SendQueuedHeld();
  TLIO::TLInputStream* GetInputStream(tl_int32 channel) override;
  TLIO::TLOutputStream* GetOutputStream(tl_int32 channel) override;
  TLIO::TLInputStream* AcquireInputStream(tl_int32 channel) override;
  bool ReleaseInputStream(tl_int32 channel) override;
  TLIO::TLOutputStream* AcquireOutputStream(tl_int32 channel) override;
  bool ReleaseOutputStream(tl_int32 channel) override;
  void SetEventListener(TLNW::TLSocketEventListener* listener, bool owned) override;
  void SetEventCallback(TLNW::TLSocketEventCallback callback) override;
  void GetRemoteAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetRemotePort(tl_int32 channel) override;
  tl_uint16 GetRemoteSubPort(tl_int32) override { return 0; }
  tl_uint16 GetLocalSubPort(tl_int32) override { return 0; }
  tl_uint32 GetProtocolId() override { return TLNW::kProtocolUDP; }
  tl_uint32 GetCreationFlags() override { return 0; }
  bool GetChannelStatistics(tl_int32, TLNW::TLChannelStatistics*) override { return false; }
  const TLNW::TLChannelStatistics* GetChannelStatisticsRecord(tl_int32) override { return nullptr; }
  // The transform stage: mode 0 transforms in place, mode 1 into rings of its own, mode 2
  // into the socket's message buffer. False when a listener is already set or a ring
  // cannot be had; the stage is then off.
  bool SetCryptoListener(TLNW::TLSocketCryptoListener* listener, tl_uint32 mode, tl_uint32 sendRingSize,
                         tl_uint32 receiveRingSize, tl_uint32 overhead) override;
  void ClearCryptoListener() override;
  void SetUserValue(tl_uint32 value) override;
  tl_uint32 GetUserValue() override;
  bool SetChannelUserData(tl_int32 channel, void* data) override;
  void* GetChannelUserData(tl_int32 channel) override;

  // Family operations.
  virtual UDPChannel* CreateChannel(tl_int32 id);
  virtual void OnUnknownPeerData(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length);
  virtual void OnChannelData(tl_int32 channel, const tl_uint8* data, tl_uint32 length);
  virtual bool SendChannelPacket(UDPChannel* channel, tl_int32 id);
  virtual sockaddr_in GetLocalSockAddr() = 0;
  static bool AddressEquals(const sockaddr_in& a, const sockaddr_in& b);
  static void GetAddressIP(tl_uint32* out, const sockaddr_in& address);
  static tl_uint16 GetAddressPort(const sockaddr_in& address);
  static tl_uint16 GetAddressSubPort(const sockaddr_in&) { return 0; }
  static tl_uint64 GetAddressKey(const sockaddr_in& address);
  // One datagram to the address: kSent, kTryLater or kChannelClosed.
  virtual tl_int32 SendTo(const void* data, tl_uint32 length, const sockaddr_in& address);

  UDPLock& GetSocketLock() { return lockA_; }

  // Ends an open channel at once, with lock A held, without sending what it queued: its
  // close is reported and its id is free for the next peer (the reliable socket shedding
  // a stranger's half-open channel).
  void CloseChannelHeld(tl_int32 id);

  // Dispatch of one received datagram of length > 0 (the receive loop's hand-off).
  void DispatchDatagram(const sockaddr_in& source, const tl_uint8* data, tl_uint32 length);

  tl_uint32 GetFlags() const { return flags_; }
  bool HasTransformStage() const { return crypto_ != nullptr; }
  tl_uint32 GetTransformOverhead() const { return overhead_; }
  // Datagrams queued in the transform stage (sending, receiving).
  tl_uint32 PendingSendCount() const;
  tl_uint32 PendingReceiveCount() const;
  tl_uint32 GetMaxMessageSize() const { return maxMessageSize_; }

 protected:
  // What the concrete socket supplies. Error codes are Winsock codes.
  virtual bool Initialize() = 0;
  // Bytes sent (>= 0), or -1 with the error code.
  virtual tl_int32 SendDatagram(const void* data, tl_uint32 length, const sockaddr_in& address,
                                tl_int32* error) = 0;
  // The datagram's length (>= 0), or -1 with the error code.
  virtual tl_int32 ReceiveDatagram(void* buffer, tl_uint32 capacity, sockaddr_in* source, tl_int32* error) = 0;
  // The zero-time-out wait: clears the would-block flags the socket reports cleared;
  // false when the socket must close (the wait failed hard).
  virtual bool WaitEvents() = 0;
  // Closes the handle and the event.
  virtual void CloseHandle() = 0;

  // Shared steps for the concrete sockets.
  tl_int32 AllocateChannelId();
  void ReleaseChannelId(tl_int32 id);
  tl_int32 OpenChannelFor(const sockaddr_in& address);
  void Announce();
  void ReceiveLoop();
  bool SendPump();
  void CloseChannel(tl_int32 id);
  bool ToleranceTick(tl_int32 id);
  void CloseAll(bool final);
  void CloseSocket();
  tl_int32 FindChannel(const sockaddr_in& address);
  UDPChannel* ChannelAt(tl_int32 id);  // null for a bad id
  UDPChannel* OpenChannelAt(tl_int32 id);  // null for a bad or closed channel
  tl_int32 Emit(tl_uint32 kind, tl_int32 channel, const void* data, tl_uint32 length,
                const sockaddr_in* remote = nullptr);
  bool HasSink() const { return callback_ != nullptr; }
  // The local address and port an event carries (those of GetLocalAddress and
  // GetLocalPort); a concrete socket may answer both in one look.
  virtual void GetEventLocal(tl_uint32* address, tl_uint16* port);
  // Options kept in memory; false when the kind is not one of them.
  bool GetMemoryOption(tl_int32 kind, void* value, tl_int32* length, bool* result);
  bool SetMemoryOption(tl_int32 kind, const void* value, tl_int32* length, bool* result);
  // Sets every open channel's packet limit.
  void ApplyMaxPacketSize(tl_uint32 size);
  // Allocates the temporary buffer (the old one freed first); n = 0 frees it.
  bool SetMessageBuffer(tl_uint32 size);
  // A channel's packet limit: the message size less what the transform stage may add.
  tl_uint32 ChannelPayloadLimit() const { return maxMessageSize_ > overhead_ ? maxMessageSize_ - overhead_ : 0; }
  // Accepts a peer: opens its channel and pushes its first datagram.
  void AcceptPeer(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length);

  // The transform stage.
  typedef UDPCryptoRequest CryptoRequest;
  struct CryptoQueue {
    CryptoRequest* head = nullptr;
    CryptoRequest* tail = nullptr;
  };
  enum { kSendInput = 0, kReceiveInput = 1, kSendOutput = 2, kReceiveOutput = 3 };
  bool HasPendingTransform() const { return sendQueue_.head || receiveQueue_.head; }
  bool HasPendingReceiveFrom(const sockaddr_in& address) const;
  bool QueueSend(const sockaddr_in& address, const tl_uint8* packet, tl_uint32 length, tl_uint8 first);
  bool QueueReceive(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length, tl_uint8 first);
  tl_int32 Transform(CryptoRequest* request, bool outgoing);
  void HandReceived(CryptoRequest* request);
  void ProcessSendQueue();
  void ProcessReceiveQueue();
  void CloseChannelOf(const sockaddr_in& address);
  void FreeQueue(CryptoQueue* queue);

  UDPLock lockA_;
  UDPLock lockB_;
  IOStreamFactory* factory_;
  std::vector<UDPChannel*> channels_;
  std::unordered_map<tl_uint64, tl_int32> addressMap_;
  std::vector<tl_int32> free_;
  tl_uint8* buffer_ = nullptr;
  tl_uint32 maxMessageSize_ = 0;
  TLNW::TLSocketEventListener* listener_ = nullptr;
  TLNW::TLSocketEventCallback callback_ = nullptr;
  tl_uint32 userValue_ = 0;
  tl_int16 tolerance_ = 0;
  tl_uint32 flags_ = kDropOnUnreachable;
  tl_uint32 receiveBufferSize_ = 0x4000;
  tl_uint32 sendBufferSize_ = 0x4000;

  TLNW::TLSocketCryptoListener* crypto_ = nullptr;
  tl_uint32 cryptoMode_ = 0;
  UDPRingBuffer cryptoRings_[4];
  tl_uint32 sendRingSize_ = 0;
  tl_uint32 receiveRingSize_ = 0;
  CryptoQueue sendQueue_;
  CryptoQueue receiveQueue_;
  tl_uint32 overhead_ = 0;
  tl_uint32 cryptoEpoch_ = 0;  // counts ClearCryptoListener: a callback may end the stage

 private:
  static tl_int32 ForwardToListener(TLNW::TLSocket* socket, const TLNW::TLSocketEvent& event);
  void SetListenerLocked(TLNW::TLSocketEventListener* listener, bool owned);
};

}  // namespace TLNWD
