// The local-network session: a matching session whose members reach each other over the
// middleware sockets. It holds the session's own state (the session socket, the joined
// host, the host service, the user entries and the retry queue), the receiving side (the
// messages each member sends on the session socket, read and acted on by kind, the join
// reply, the member list, removals, host announcements, becoming host, host election and
// the synchronisation check), the sends with their retry queue, and the requests: create,
// join (a handshake with the host, every wait bounded by the join time-out), search and
// join, leave, kick, hand-over, open, close and the property broadcast.
//
// While a join's handshake runs, the host being joined counts as the joined host, so its
// replies are taken; a failed join forgets it again.
//
// Peers are untrusted: the host's kinds (21, 22, 24, 25, 41, 43, 45) are taken only from
// the joined host, a new host's announcement (44) only naming its sender, a removal (42)
// only from the joined host or naming its sender; listed members are accepted only with a
// local-network (loopback) address; the user entries and the retry queue are capped.
//
// Locks: the network lock (re-entrant) is taken before the session lock of the base.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/MatchingSession.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"

namespace TLWLD {

class SystemLinkMatchingSystem;

class SystemLinkSession : public MatchingSessionBase {
 public:
  // The awaited replies of a join.
  enum : tl_int32 {
    kAwaitJoinReply = 1,
    kAwaitProperties = 2,
    kAwaitMemberList = 4,
    kAwaitHostAnnouncement = 8,
  };
  // The retry tags (the send each queued entry repeats).
  enum : tl_uint8 {
    kTagJoinReply = 1,
    kTagProperties = 4,
    kTagMemberList = 25,
    kTagMemberJoined = 41,
    kTagMemberRemoved = 42,
    kTagNewHost = 43,
    kTagHostAnnouncement = 44,
  };
  // User entry states.
  enum : tl_uint8 { kEntryNew = 0, kEntryConnecting = 1, kEntryConnected = 2, kEntryDisconnecting = 3 };
  // The session properties' keys read here.
  static constexpr tl_int32 kMaxMembersKey = static_cast<tl_int32>(0x80000001u);
  static constexpr tl_int32 kHostMigrationKey = static_cast<tl_int32>(0x80000006u);
  // The most user entries and queued retries kept (a peer cannot grow them without bound).
  static constexpr tl_size kUserEntryLimit = 32;
  static constexpr tl_size kRetryLimit = 64;
  // Event kind posted when a join's target runs another middleware version.
  static constexpr tl_int32 kVersionMismatchEvent = 39;
  // The most search results a search-and-join asks for.
  static constexpr tl_int32 kSearchAndJoinResults = 25;

  struct UserEntry {
    tl_uint8 role = 0;
    tl_uint8 state = kEntryNew;
    TLWL::WLRefHandle member;
  };
  struct RetryEntry {
    TLWL::WLRefHandle target;
    TLWL::WLRefHandle subject;
    tl_uint8 tag = 0;
  };

  // The socket manager's events on the session port: members are resolved by address, a
  // connection is accepted while the host has room and answers, a member that connects to
  // a full host or disconnects is handled as lost.
  class SessionListener : public SocketManager::ManagerListener {
   public:
    explicit SessionListener(SystemLinkSession* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void OnMemberConnected(const TLWL::WLRefHandle& member) override;
    void OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                              tl_uint32 count) override;
    bool AcceptConnection(const TLNW::TLSocketEvent& event) override;
    void OnMemberNotice(const TLWL::WLRefHandle& member) override { (void)member; }

   private:
    SystemLinkSession* owner_;
  };
  // The same on the game's user-socket ports: every connection is accepted.
  class UserSocketListener : public SocketManager::ManagerListener {
   public:
    explicit UserSocketListener(SystemLinkSession* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void OnMemberConnected(const TLWL::WLRefHandle& member) override { (void)member; }
    void OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16, const void*, tl_uint32) override {
      (void)member;
    }
    bool AcceptConnection(const TLNW::TLSocketEvent& event) override {
      (void)event;
      return true;
    }
    void OnMemberNotice(const TLWL::WLRefHandle& member) override { (void)member; }

   private:
    SystemLinkSession* owner_;
  };

  explicit SystemLinkSession(SystemLinkMatchingSystem* system);
  ~SystemLinkSession() override;

  bool ReservedQuery6() override { return false; }
  tl_int32 GetConnectingUserCount() override;
  void GetConnectingUsers(TLWL::WLVector<TLWL::WLRefHandle>& out) override;
  void GetSessionSocketDescription(WLSocketDescriptor& out) override;
  void OnHostLost() override;
  tl_float32 GetSyncMatchTimeout() override;
  tl_float32 GetSyncMessageTimeout() override;
  bool IsHosting() override;
  // Inactive: an empty description; active with a known host: the properties (when
  // asked), the host's name, online id and IPv4 address (4 bytes, network order).
  void GetSessionInfo(TLWL::WLSessionInfo& info, bool withProperties) override;
  // The host of the target session from its 4-byte address (empty without one).
  virtual void MakeHostMember(TLWL::WLRefHandle& out);
  // Sends the host's pending search replies, retries the queued sends, reads every
  // connected member's messages and advances the user entries under the network lock;
  // then the timers without it.
  void Update() override;
  // Moves each user entry on: connecting, connected (the member joins), disconnecting,
  // closed (the member leaves); only with a controller.
  void AdvanceUserEntries();

  virtual bool CanCompleteJoin() { return true; }
  // The listeners registered on the session port and on the user-socket ports.
  virtual SocketManager::ManagerListener* GetSessionListener() { return &sessionListener_; }
  virtual SocketManager::ManagerListener* GetUserSocketListener() { return &userSocketListener_; }
  // The member of a peer address (the player-data manager's; empty without it).
  virtual TLWL::WLRefHandle MakeMemberHandle(tl_uint32 address);
  // Whether the session port takes another connection now.
  bool AcceptsConnection();
  // The matching system that made the session (none in tests).
  SystemLinkMatchingSystem* GetMatchingSystem() const { return system_; }
  // The addresses the session's own searches send their request to (none: broadcast).
  void SetSearchAddresses(const TLWL::WLVector<tl_uint32>& addresses);
  TLWL::WLVector<tl_uint32> GetSearchAddresses();
  virtual SystemLinkHostService* CreateHostService() = 0;
  virtual SystemLinkSessionSearchService* CreateSearchService() = 0;

  // Reads every message of one member's stream and acts on it: 0, or 0xff000007 when a
  // message of unknown kind (or one that does not read) ended the reading.
  tl_uint32 ReadMemberMessages(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender);

  virtual void OnJoinRequest(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender);
  virtual void OnMemberList(TLIO::TLInputStream* stream, tl_uint8 role);
  virtual void OnMembersRemoved(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender);
  virtual void OnHostAnnounced(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender, tl_uint8 kind);
  virtual void OnMemberJoining(const TLWL::WLRefHandle& member) { (void)member; }
  virtual void OnMemberLeaving(const TLWL::WLRefHandle& member) { (void)member; }
  virtual void ReleaseMemberAddress(tl_uint32 address) { (void)address; }

  // The member-loss handling of the session listener.
  void HandleMemberLoss(const TLWL::WLRefHandle& member);
  // Erases every user entry of the member; the connectors' disconnect for those that were
  // connecting or connected.
  void DropMemberEntries(const TLWL::WLRefHandle& member);
  // Runs the queued sends again (each that fails re-queues itself).
  void RetrySends();

  // Inspection (under the network lock).
  tl_int32 GetAwaitedReplies();
  void SetAwaitedReplies(tl_int32 bits);
  bool IsJoinAccepted();
  TLWL::WLRefHandle GetJoinedHost();
  void SetJoinedHost(const TLWL::WLRefHandle& host);
  void CopyUserEntries(TLWL::WLVector<UserEntry>& out);
  tl_size GetRetryCount();

  // Whether a listed member's address is on the local network (here: loopback).
  static bool IsLocalNetworkAddress(tl_uint32 address);

 protected:
  // Requests 1, 2, 3 and 6 (on the worker).
  tl_uint32 DoCreate() override;
  tl_uint32 DoJoin() override;
  tl_uint32 DoSearchAndJoin() override;
  tl_uint32 DoLeave() override;
  // The worker's one pass: the pending request.
  void WorkerPass() override { DispatchPendingRequest(); }
  // The pause between two polls of a join's waits and of a search-and-join's search.
  virtual void PauseJoinStep() { TLSleepMicroseconds(66666); }
  // The user sockets with their listener, then the session socket with its listener:
  // 0, or 0xff000005 with nothing left open. Closing is the reverse.
  tl_uint32 OpenSessionSockets();
  void CloseSessionSockets();
  // The socket manager the session's sockets live on (the process-wide one by default).
  virtual SocketManager* Sockets() { return SocketManager::GetInstance(); }
  // Requests 8, 9, 10, 11 and 17 (on the worker).
  tl_uint32 DoKick() override;
  tl_uint32 DoHandOverHost() override;
  tl_uint32 DoOpen() override;
  tl_uint32 DoClose() override;
  tl_uint32 DoPropertyBroadcast() override;
  // The host's kind 45 to every remote member, without retry; then the sync times.
  void SendSynchronisation() override;
  // The pause between a removal's announcement and dropping the member's entries.
  virtual void PauseAfterRemoval() { TLSleepMicroseconds(1000000); }

  // The stream to one member on the session socket (null: the message is dropped) and its
  // release; the socket manager's by default.
  virtual TLIO::TLOutputStream* OpenMemberOutput(const TLWL::WLRefHandle& member);
  virtual void CloseMemberOutput(TLIO::TLOutputStream* stream);
  virtual void DisconnectSessionSocket(const TLWL::WLRefHandle& member);
  virtual bool ConnectSessionSocket(const TLWL::WLRefHandle& member);
  virtual bool IsSessionSocketConnected(const TLWL::WLRefHandle& member);
  virtual bool IsSessionSocketDisconnected(const TLWL::WLRefHandle& member);
  // The members with a connection on the session socket, and each one's input stream.
  virtual void CollectSessionMembers(TLWL::WLVector<TLWL::WLRefHandle>& out);
  virtual TLIO::TLInputStream* OpenMemberInput(const TLWL::WLRefHandle& member);
  virtual void CloseMemberInput(TLIO::TLInputStream* stream);
  // The local player's handle (the player-data manager's).
  virtual TLWL::WLRefHandle GetLocalPlayer();

  // The handshake of a join with the session sockets open: connect to the host, the join
  // request and its reply, the session data, the listed members; every wait ends at the
  // deadline.
  tl_uint32 JoinHost(const TLWL::WLRefHandle& host, tl_float32 deadline);
  tl_uint32 Handshake(const TLWL::WLRefHandle& host, tl_float32 deadline);
  // Writes one message to the host until it is written: 0, 0xff000001 without a stream to
  // the host, 0xff000008 when the deadline passes first.
  template <class Write>
  tl_uint32 WriteToHost(const TLWL::WLRefHandle& host, tl_float32 deadline, Write&& write);
  // Waits until none of the bits is awaited: false when the deadline passes first.
  bool WaitForReplies(tl_float32 deadline);
  bool HasListedEntries();
  void ClearMemberLists();

  // Creates and starts the host service for the current members (network lock held).
  bool BecomeHost();
  // One send to one member with its tag; a failed write is queued for retry.
  void SendTo(tl_uint8 tag, const TLWL::WLRefHandle& target, const TLWL::WLRefHandle& subject);
  void SendToAll(tl_uint8 tag, const TLWL::WLRefHandle& subject);
  void SendJoinReply(const TLWL::WLRefHandle& sender);
  void QueueRetry(tl_uint8 tag, const TLWL::WLRefHandle& target, const TLWL::WLRefHandle& subject);
  bool IsFromJoinedHost(const TLWL::WLRefHandle& sender);
  bool IsLocal(const TLWL::WLRefHandle& member);
  // Reads a member list, keeping only local-network members (false: the message does not
  // read).
  bool ReadMembers(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLRefHandle>& out);
  // Each listed member as it is read, before its address is checked (the platform form
  // gives it the session's keys and resolves its address).
  virtual void PrepareListedMember(const TLWL::WLRefHandle& member) { (void)member; }
  // Whether the election prefers the first member to the second: the lower IPv4 address.
  virtual bool ElectsBefore(const TLWL::WLRefHandle& first, const TLWL::WLRefHandle& second);
  void CheckSynchronisation(TLIO::TLInputStream* stream);

  TLKR::TLSyncObject& NetworkLock() { return networkLock_; }
  SystemLinkHostService* HostService() { return hostService_; }
  void DeleteHostServiceLocked();

 private:
  WLSocketDescriptor sessionSocket_;
  TLWL::WLRefHandle joinedHost_;
  LightMutex networkLock_;
  SystemLinkMatchingSystem* system_;
  SystemLinkHostService* hostService_ = nullptr;
  SessionListener sessionListener_{this};
  UserSocketListener userSocketListener_{this};
  TLWL::WLVector<UserEntry> userEntries_;
  TLWL::WLVector<RetryEntry> retries_;
  TLWL::WLVector<tl_uint32> searchAddresses_;
  tl_int32 awaited_ = 0;
  bool joinAccepted_ = false;
};

}  // namespace TLWLD
