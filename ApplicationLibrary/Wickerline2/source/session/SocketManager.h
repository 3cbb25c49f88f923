// The middleware sockets and their manager. A middleware socket owns one engine socket on
// one port and keeps up to 64 member connections on it, one per member slot. The socket
// manager owns every middleware socket: it opens and closes them by description and
// counts their users, maps members to its 64 slots, connects and disconnects members,
// hands out the streams of a connection, routes the engine sockets' connection events to
// the listeners registered on each port, and is pumped once per pass of the middleware
// main thread. Sessions never touch engine sockets directly.
//
// Locks: lock A (every public operation, the socket list, the listener set) is taken
// before lock B (member slots, connection ids, socket list changes, stream creation),
// never the other way round. Both are re-entrant: the engine sockets raise their events
// inside Update with lock A held, and a listener may call the manager from there.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ApplicationLibrary/Wickerline2/source/session/QVxPStreams.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

namespace TLWLD {

// A socket description, copied by value.
struct WLSocketDescriptor {
  static constexpr tl_int32 kNoId = static_cast<tl_int32>(0x80000000u);
  static constexpr tl_int32 kLightSessionId = static_cast<tl_int32>(0x80000001u);
  static constexpr tl_int32 kKindNone = 0;
  static constexpr tl_int32 kKindStream = 4096;
  static constexpr tl_int32 kKindDatagram = 4097;
  static constexpr tl_int32 kKindVoiceData = 8192;
  static constexpr tl_uint32 kFlagQvdp = 0x04;
  static constexpr tl_uint32 kFlagQvdpUnordered = 0x20;
  static constexpr tl_uint32 kFlagStatistics = 0x40000000u;
  static constexpr tl_uint32 kFlagMessageStreams = 0x80000000u;

  tl_int32 id = kNoId;
  tl_int32 kind = kKindNone;
  tl_uint16 port = 0;
  tl_uint32 flags = 0;
  tl_int32 bufferSizeA = 0;    // engine option 35; 0 keeps the default
  tl_int32 bufferSizeB = 0;    // engine option 36
  tl_int32 receiveBuffer = 0;  // engine option 9

  bool IsValid() const { return kind != kKindNone && id != kNoId; }
};

typedef TLWL::WLVector<WLSocketDescriptor> WLSocketDescriptorList;

// The engine option kinds the middleware sockets set.
enum : tl_int32 {
  kSocketOptionReceiveBuffer = 9,
  kSocketOptionBufferA = 35,
  kSocketOptionBufferB = 36,
  kSocketOptionHeartBeatInterval = 41,
  kSocketOptionSilenceTimeout = 42,
  kSocketOptionStatistics = 48,
};
constexpr tl_int32 kSocketSilenceTimeoutMs = 15000;
constexpr tl_int32 kMemberSlotCount = 64;
constexpr tl_uint32 kDisconnectBytesLimit = 65536;

// The remote port word of a connect: the socket's port, with the member's own port in the
// high half when it has one (the engine connects to the high half when it is not 0).
constexpr tl_uint32 RemotePortWord(tl_uint16 socketPort, tl_uint16 memberPort) {
  return memberPort ? (static_cast<tl_uint32>(memberPort) << 16) | socketPort : socketPort;
}

// How the middleware sockets make and destroy their engine sockets (the network
// service's registry unless replaced).
struct EngineSocketFactory {
  TLNW::TLSocket* (*create)(tl_uint32 protocol, tl_uint32 flags) = nullptr;
  void (*destroy)(TLNW::TLSocket* socket) = nullptr;
};

class Socket : public TLNW::TLSocketEventListener, public ReferenceCounter {
 public:
  static constexpr tl_uint8 kSlotIdle = 0;
  static constexpr tl_uint8 kSlotConnecting = 1;
  static constexpr tl_uint8 kSlotConnected = 2;
  static constexpr tl_uint8 kSlotClosing = 3;

  class SocketListener {
   public:
    virtual ~SocketListener() {}
    // The member slot of an established connection, or -1.
    virtual tl_int32 ResolveConnection(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent& event) = 0;
    virtual void OnConnected(Socket* socket, tl_int32 slot) = 0;
    virtual void OnDisconnected(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent& peer, const void* bytes,
                                tl_uint32 count) = 0;
    virtual bool OnConnectionRequest(Socket* socket, const TLNW::TLSocketEvent& event) = 0;
    virtual void OnMemberNotice(Socket* socket, tl_int32 slot) = 0;
  };

  Socket(tl_uint32 protocol, const WLSocketDescriptor& description, const EngineSocketFactory& factory,
         LightMutex* lockA, LightMutex* lockB);
  ~Socket() override;

  bool Open();
  bool ConnectSlot(const TLWL::WLRefHandle& member, tl_int32 slot);
  void DisconnectSlot(tl_int32 slot);
  void DisconnectAllSlots();
  bool IsSlotDisconnected(tl_int32 slot);
  bool IsSlotPending(tl_int32 slot);
  void RequestClose() { closeRequested_ = true; }
  // A closed socket opened again before the update removed it stays.
  void CancelClose() { closeRequested_ = false; }
  bool IsCloseRequested() const { return closeRequested_; }
  bool AreAllSlotsIdle();
  void UpdateSocket();
  void PumpStreams();
  TLIO::TLInputStream* GetInputStream(tl_int32 slot, bool withReference);
  TLIO::TLOutputStream* GetOutputStream(tl_int32 slot, bool withReference);
  // Gives back a stream obtained with a reference (an output stream is flushed first);
  // false when the stream is not one of this socket's.
  bool ReleaseInputStream(TLIO::TLInputStream* stream);
  bool ReleaseOutputStream(TLIO::TLOutputStream* stream);
  bool GetConnectionStatistics(tl_int32 slot, TLNW::TLChannelStatistics* out);
  void SetListener(SocketListener* listener) { listener_ = listener; }
  tl_int32 FindSlot(tl_int32 connection);
  tl_uint16 GetPort() const { return port_; }
  tl_uint32 GetProtocol() const { return protocol_; }
  tl_uint32 GetFlags() const { return flags_; }
  TLNW::TLSocket* GetEngineSocket() { return engine_; }
  tl_int32 GetConnectionId(tl_int32 slot) const;
  tl_uint8 GetSlotState(tl_int32 slot) const;
  tl_int32 GetSlotUseCount(tl_int32 slot);

  tl_int32 OnSocketEvent(TLNW::TLSocket* socket, const TLNW::TLSocketEvent& event) override;

 private:
  struct HeldInput {
    QVxPInputStream* stream;
    tl_int32 holds;
  };
  struct HeldOutput {
    QVxPOutputStream* stream;
    tl_int32 holds;
  };
  bool UsesMessageStreams() const;
  bool IsSlot(tl_int32 slot) const { return slot >= 0 && slot < kMemberSlotCount; }
  void OnEstablished(const TLNW::TLSocketEvent& event);
  void OnEnded(const TLNW::TLSocketEvent& event);
  // Deletes the slot's message streams, or keeps those still held until their release.
  void RetireStreamsLocked(tl_int32 slot);
  void DestroyEngineSocket();

  tl_uint32 protocol_;
  tl_uint32 flags_;
  TLNW::TLSocket* engine_ = nullptr;
  tl_uint16 port_;
  tl_int32 bufferSizeA_;
  tl_int32 bufferSizeB_;
  tl_int32 receiveBuffer_;
  EngineSocketFactory factory_;
  tl_int32 connection_[kMemberSlotCount];
  tl_uint8 state_[kMemberSlotCount];
  ReferenceCounter uses_[kMemberSlotCount];
  HeldInput input_[kMemberSlotCount];
  HeldOutput output_[kMemberSlotCount];
  TLWL::WLVector<HeldInput> retiredInputs_;
  TLWL::WLVector<HeldOutput> retiredOutputs_;
  SocketListener* listener_ = nullptr;
  LightMutex* lockA_;
  LightMutex* lockB_;
  tl_int32 connectingSlot_ = -1;  // the slot whose engine connect is running
  bool closeRequested_ = false;
  bool downHandled_ = false;
};

class SocketManager : public Socket::SocketListener {
 public:
  // What a session registers on the ports it uses.
  class ManagerListener {
   public:
    virtual ~ManagerListener() {}
    // The member an established connection belongs to (empty when not ours).
    virtual TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) = 0;
    virtual void OnMemberConnected(const TLWL::WLRefHandle& member) = 0;
    virtual void OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                                      tl_uint32 count) = 0;
    virtual bool AcceptConnection(const TLNW::TLSocketEvent& event) = 0;
    virtual void OnMemberNotice(const TLWL::WLRefHandle& member) = 0;
  };

  SocketManager();
  ~SocketManager() override;

  // The process-wide manager, made on first use (again after a destruction).
  static SocketManager* GetInstance();
  // The process-wide manager when it exists.
  static SocketManager* Peek();
  // The middleware start and stop count of the process-wide manager: the last Release
  // destroys it.
  void Acquire();
  void Release();
  bool IsAcquired() const { return acquired_.load(std::memory_order_acquire); }
  void UpdateIfAcquired();
  void Update();

  // The engine sockets of sockets opened from now on (the network service's by default).
  void SetEngineSocketFactory(const EngineSocketFactory& factory);
  // The engine protocol of a description's kind (the session manager's translation by
  // default).
  void SetKindTranslator(tl_uint32 (*translate)(tl_int32 kind));

  bool OpenSocket(const WLSocketDescriptor& description);
  bool OpenSockets(const WLSocketDescriptorList& list);
  void CloseSocket(const WLSocketDescriptor& description);
  void CloseSockets(const WLSocketDescriptorList& list);
  bool AddListener(const WLSocketDescriptor& description, ManagerListener* listener);
  void RemoveListener(const WLSocketDescriptor& description, ManagerListener* listener);
  void RemoveListenerEverywhere(ManagerListener* listener);
  bool OpenSocketsWithListener(const WLSocketDescriptorList& list, ManagerListener* listener);
  void CloseSocketsWithListener(const WLSocketDescriptorList& list, ManagerListener* listener);

  bool Connect(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member);
  bool ConnectAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member);
  void Disconnect(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member);
  void DisconnectAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member);
  bool IsConnected(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member);
  bool IsConnected(tl_uint16 port, const TLWL::WLRefHandle& member);
  bool IsConnectedOnAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member);
  bool IsDisconnected(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member);
  bool IsDisconnected(tl_uint16 port, const TLWL::WLRefHandle& member);
  bool IsDisconnectedOnAll(const WLSocketDescriptorList& list, const TLWL::WLRefHandle& member);
  TLIO::TLInputStream* GetInputStream(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member,
                                      bool withReference, bool channelForm);
  TLIO::TLOutputStream* GetOutputStream(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member,
                                        bool withReference, bool channelForm);
  void ReleaseInputStreamReference(TLIO::TLInputStream* stream);
  void ReleaseOutputStreamReference(TLIO::TLOutputStream* stream);
  bool GetConnectionStatistics(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member,
                               TLNW::TLChannelStatistics* out);
  void CollectMembers(const WLSocketDescriptor& description, TLWL::WLVector<TLWL::WLRefHandle>& out);

  tl_int32 FindMemberSlot(const TLWL::WLRefHandle& member);
  tl_int32 FindOrAddMemberSlot(const TLWL::WLRefHandle& member);
  void ClearMemberSlot(tl_int32 slot);
  // The socket open on the port, or null.
  Socket* FindSocket(tl_uint16 port);
  tl_size GetSocketCount();
  tl_size GetListenerCount();
  // How many listeners the port has.
  tl_size CountListenersOf(tl_uint16 port);
  tl_int32 GetUsedSlotCount();

  // Socket::SocketListener
  tl_int32 ResolveConnection(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent& event) override;
  void OnConnected(Socket* socket, tl_int32 slot) override;
  void OnDisconnected(Socket* socket, tl_int32 slot, const TLNW::TLSocketEvent& peer, const void* bytes,
                      tl_uint32 count) override;
  bool OnConnectionRequest(Socket* socket, const TLNW::TLSocketEvent& event) override;
  void OnMemberNotice(Socket* socket, tl_int32 slot) override;

 private:
  struct ListenerEntry {
    tl_uint16 port;
    ManagerListener* listener;
  };
  static tl_uint16 MemberPort(const WLSocketDescriptor& description, const TLWL::WLRefHandle& member);
  // The listeners of a port, copied so that a callback may change the set.
  void ListenersOf(tl_uint16 port, TLWL::WLVector<ManagerListener*>& out);
  TLWL::WLRefHandle MemberOf(tl_int32 slot);
  bool IsSlotLive(Socket* socket, tl_int32 slot);

  TLWL::WLRefHandle members_[kMemberSlotCount];
  TLWL::WLVector<Socket*> sockets_;
  TLWL::WLVector<ListenerEntry> listeners_;
  EngineSocketFactory factory_;
  tl_uint32 (*translate_)(tl_int32 kind) = nullptr;
  LightMutex lockA_;
  LightMutex lockB_;
  ReferenceCounter starts_;  // the middleware's start and stop count
  std::atomic<bool> acquired_{false};
};

// The session manager's translation of a socket kind into an engine protocol (4097
// without an installed matching system).
tl_uint32 TranslateSocketKind(tl_int32 kind);

}  // namespace TLWLD
