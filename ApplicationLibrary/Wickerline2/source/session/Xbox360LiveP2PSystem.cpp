/*
 * Runs peer-to-peer connections on top of live sessions: one shared lobby session that outside
 * peers join, and a separate session for an outgoing connection. Everything advances in the
 * system's Update, which brings the lobby up after sign-in, hands waiting peers to listening
 * connections, runs the connections and drops those whose caller has let go. AcceptPeer and
 * OnPeerDisconnected only queue their news under pendingLock_; the next Update works it off while
 * it holds connectionLock_. Start has to come first, connections can be made only in kReady, and
 * outcomes are posted as events 46 (lobby up or failed) and 47 (stopped).
 */
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"

#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"

namespace {

bool MiddlewareSignedIn() { return TLWL::WLIsSignedIn(); }

// A peer's platform address and session id; false without live player data or without an
// address (all zero).
bool PeerKeys(const TLWL::WLRefHandle& peer, tl_uint8 address[36], tl_uint8 sessionId[8]) {
  TLWLD::Xbox360LivePlayerDataHelper data(peer);
  // Neither buffer has been written on this path, so callers read them only after a true result.
  if (!peer.IsValid() || !data.IsValid()) return false;
  data.GetXnAddr(address);
  data.GetSessionId(sessionId);
  for (tl_int32 i = 0; i < 36; ++i) {
    if (address[i]) return true;
  }
  return false;
}

std::atomic<TLWLD::Xbox360LiveP2PSystem::SignInQuery> g_signIn{&MiddlewareSignedIn};

}  // namespace

// A null query puts the middleware's check back, so the stored pointer is never null and Update
// can call it untested. The store is atomic because this function takes no lock that Update holds.
void TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(SignInQuery query) {
  g_signIn.store(query ? query : &MiddlewareSignedIn);
}

TLWLD::P2PSystem* TLWLD::CreateLiveP2PSystem() {
  return new (alignof(Xbox360LiveP2PSystem), GetMiddlewareHeap()) Xbox360LiveP2PSystem();
}

TLWLD::Xbox360LiveP2PSystem::Xbox360LiveP2PSystem() : services_(GetSessionLightServices()) {}

// Connections are detached before they are released because a caller may still hold a reference:
// such a connection lives on without a session and without a pointer back to the system.
TLWLD::Xbox360LiveP2PSystem::~Xbox360LiveP2PSystem() {
  TLScopedLock lock(connectionLock_);
  for (Xbox360LiveP2PConnection* c : connections_) {
    c->Detach();
    c->Release();
  }
  connections_.clear();
  for (Xbox360LiveSessionLight* s : sessions_) {
    {
      TLScopedLock sessionLock(s->lock_);
      // Cleared under the session's own lock and before Leave, so that leaving cannot call back
      // into a system that is being destroyed.
      s->listener_ = nullptr;
    }
    if (s->GetState() != SessionLightImpl::kIdle) s->Leave(kLeaveStopped);
    s->Release();
  }
  sessions_.clear();
  ReleaseLobby(kLeaveStopped);
}

// False means an append failed and out holds only part of the channels. Callers therefore convert
// into a local list and swap it in on success.
bool TLWLD::Xbox360LiveP2PSystem::ToDescriptions(const TLWL::WLVector<TLWL::WLChannelConfig>& channels,
                                                 WLSocketDescriptorList& out) {
  out.clear();
  for (const TLWL::WLChannelConfig& c : channels) {
    WLSocketDescriptor d;
    d.id = c.channel;
    d.kind = c.protocol;
    d.port = static_cast<tl_uint16>(c.port);
    d.flags = static_cast<tl_uint32>(c.flags);
    d.bufferSizeA = c.sizeA;
    d.bufferSizeB = c.sizeB;
    d.receiveBuffer = c.sizeC;
    if (!TLWL::WLVectorAppend(out, d)) return false;
  }
  return true;
}

// A failed conversion leaves settings, mode and state as they were. Nothing is created here: the
// lobby comes from later runs of Update, once the user is signed in.
bool TLWLD::Xbox360LiveP2PSystem::Start(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  TLScopedLock lock(connectionLock_);
  WLSocketDescriptorList settings;
  if (!ToDescriptions(channels, settings)) return false;
  socketSettings_.swap(settings);
  gameMode_ = mode;
  state_ = kStarted;
  return true;
}

// Only asks the sessions to leave. Update releases them when they are idle and then turns
// kStopping into kStopped with event 47, so Update has to keep running after this call.
void TLWLD::Xbox360LiveP2PSystem::Stop() {
  TLScopedLock lock(connectionLock_);
  if (state_ == kStopped) return;
  state_ = kStopping;
  if (lobby_) lobby_->Leave(kLeaveStopped);
  for (Xbox360LiveSessionLight* s : sessions_) s->Leave(kLeaveStopped);
}

bool TLWLD::Xbox360LiveP2PSystem::IsReady() {
  TLScopedLock lock(connectionLock_);
  return state_ == kReady;
}

tl_int32 TLWLD::Xbox360LiveP2PSystem::GetState() {
  TLScopedLock lock(connectionLock_);
  return state_;
}

bool TLWLD::Xbox360LiveP2PSystem::SetSocketSettings(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  TLScopedLock lock(connectionLock_);
  WLSocketDescriptorList settings;
  if (!ToDescriptions(channels, settings)) return false;
  socketSettings_.swap(settings);
  return true;
}

// Answers the number of bytes written, or -1 for a null or short buffer and while the lobby has
// not started. The copy goes through a local XSESSION_INFO, so the caller's buffer needs no
// particular alignment.
tl_int32 TLWLD::Xbox360LiveP2PSystem::GetSessionInfo(void* buffer, tl_uint32 size) {
  TLScopedLock lock(connectionLock_);
  if (!buffer || size < kSessionInfoSize || !lobby_ || lobby_->GetState() != SessionLightImpl::kStarted) return -1;
  XSESSION_INFO info;
  lobby_->CopySessionInfo(&info);
  std::memcpy(buffer, &info, kSessionInfoSize);
  return static_cast<tl_int32>(kSessionInfoSize);
}

// Accepting only notes the peer in the pending entry of a listening connection; the connection
// changes state at the next Update, through AcceptIncoming. A peer that is already noted is
// accepted again without taking a second entry. This path takes pendingLock_ but not
// connectionLock_.
bool TLWLD::Xbox360LiveP2PSystem::AcceptPeer(const TLWL::WLRefHandle& member, bool host) {
  // Only a hosted session takes peers, and only for a connection that waits for one.
  if (!host || !member.IsValid()) return false;
  TLScopedLock pending(pendingLock_);
  for (Pending& p : pending_) {
    if (p.peer.IsValid() && p.peer.Equals(member)) return true;
  }
  // A connection to the same address refuses the peer while it is connected or while its
  // peer's session id is not less than the incoming one's.
  tl_uint8 address[36], sessionId[8];
  if (PeerKeys(member, address, sessionId)) {
    for (Pending& p : pending_) {
      tl_uint8 otherAddress[36], otherId[8];
      if (!PeerKeys(p.connection->GetPeer(), otherAddress, otherId) || std::memcmp(address, otherAddress, 36) != 0) {
        continue;
      }
      // The ids compare as unsigned bytes from the first one on: an incoming id starting with 05
      // against 09 is refused, one starting with 0A passes this entry. Equal ids are refused too.
      if (p.connection->GetState() == Xbox360LiveP2PConnection::kConnected || std::memcmp(sessionId, otherId, 8) <= 0) {
        return false;
      }
    }
  }
  for (Pending& p : pending_) {
    if (!p.peer.IsValid() && p.connection->GetState() == Xbox360LiveP2PConnection::kListening) {
      p.peer = member;
      incomingChanged_ = true;
      return true;
    }
  }
  return false;
}

// The bytes are copied before the lock is taken, so the caller's buffer is needed only during the
// call. An entry without bytes is queued as well, but Update finds nothing in it to retain.
void TLWLD::Xbox360LiveP2PSystem::OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port,
                                                      const void* bytes, tl_uint32 count) {
  Incoming entry{member, port, TLWL::WLVector<tl_uint8>()};
  if (bytes && count) {
    const tl_uint8* b = static_cast<const tl_uint8*>(bytes);
    if (!TLWL::WLVectorReserve(entry.bytes, count)) return;  // dropped: no memory for it
    entry.bytes.assign(b, b + count);
  }
  TLScopedLock pending(pendingLock_);
  if (TLWL::WLVectorAppend(incoming_, entry)) incomingChanged_ = true;
}

// Settles which of several connections to the same platform address survives. True tells self to
// give up; otherwise the competing connections are disconnected along the way. It walks
// connections_ without locking, so the caller must hold connectionLock_, as the system's Update
// does for both paths that lead here. A peer without an address never counts as a duplicate.
bool TLWLD::Xbox360LiveP2PSystem::YieldsToDuplicate(Xbox360LiveP2PConnection* self, const TLWL::WLRefHandle& peer) {
  tl_uint8 address[36], sessionId[8];
  if (!PeerKeys(peer, address, sessionId)) return false;
  for (Xbox360LiveP2PConnection* other : connections_) {
    if (other == self) continue;
    const TLWL::WLRefHandle otherPeer = other->GetPeer();
    tl_uint8 otherAddress[36], otherId[8];
    if (!PeerKeys(otherPeer, otherAddress, otherId) || std::memcmp(address, otherAddress, 36) != 0) continue;
    if (other->GetState() == Xbox360LiveP2PConnection::kConnected) return true;
    if (std::memcmp(sessionId, otherId, 8) <= 0) return true;
    other->Disconnect();
  }
  return false;
}

// Answers null unless the state is kReady. Two references are taken, one for the connections_ list
// and one for the caller, and Release relies on that count to notice that the caller has let go.
TLWLD::Xbox360LiveP2PConnection* TLWLD::Xbox360LiveP2PSystem::CreateConnection() {
  TLScopedLock lock(connectionLock_);
  if (state_ != kReady) return nullptr;
  auto* connection = new (alignof(Xbox360LiveP2PConnection), GetMiddlewareHeap())
      Xbox360LiveP2PConnection(this, nextConnectionId_++);
  if (!connection) return nullptr;
  connection->AddRef();  // the system's
  if (!TLWL::WLVectorAppend(connections_, connection)) {
    connection->Release();
    return nullptr;
  }
  {
    TLScopedLock pending(pendingLock_);
    // An invalid peer handle marks the entry as free. AcceptPeer fills it while the connection
    // listens, and Update resets it after taking the peer out.
    TLWL::WLVectorAppend(pending_, Pending{connection, TLWL::WLRefHandle()});
  }
  connection->AddRef();  // the caller's
  return connection;
}

tl_size TLWLD::Xbox360LiveP2PSystem::GetConnectionCount() {
  TLScopedLock lock(connectionLock_);
  return connections_.size();
}

// The returned session carries a reference for the caller, which DropSession gives back, besides
// the one of sessions_. The session thus survives until both the connection has dropped it and
// Update has seen it idle. Without a session manager its number is 0 and Update runs it.
TLWLD::Xbox360LiveSessionLight* TLWLD::Xbox360LiveP2PSystem::MakeConnectionSession() {
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  const tl_uint32 number = repository ? repository->NextSessionNumber() : 0;
  auto* session = new (alignof(Xbox360LiveSessionLight), GetMiddlewareHeap())
      Xbox360LiveSessionLight(socketSettings_, this, true, number);
  if (!session) return nullptr;
  session->AddRef();
  if (!TLWL::WLVectorAppend(sessions_, session)) {
    session->Release();
    return nullptr;
  }
  session->AddRef();  // the sessions list's
  if (repository) repository->AddSession(session);
  return session;
}

void TLWLD::Xbox360LiveP2PSystem::Post(tl_int32 kind, bool success) {
  services_.post(TLWL::WLEvent(kind, success, tl_uint32(0)));
}

// On failure lobby_ may already be set, so the caller has to follow a false result with
// ReleaseLobby. lobbyRegistered_ records whether the repository took the session; if not, Update
// runs it itself.
bool TLWLD::Xbox360LiveP2PSystem::CreateLobby() {
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  const tl_uint32 number = repository ? repository->NextSessionNumber() : 0;
  auto* lobby = new (alignof(Xbox360LiveSessionLight), GetMiddlewareHeap())
      Xbox360LiveSessionLight(socketSettings_, this, true, number);
  if (!lobby) return false;
  lobby->AddRef();
  lobby_ = lobby;
  lobbyRegistered_ = repository && repository->AddSession(lobby);
  TLWL::WLVector<TLWL::WLValue> values;
  const bool listed = TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyTotalSlots, kLobbySlots, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyPrivateSlots, 0, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyGameType, 1, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(32779, static_cast<tl_int32>(gameMode_), 0));
  if (!listed || !lobby->Create(values) || !lobby->RequestStart(true)) return false;
  lobby->Update();
  return true;
}

// Without a lobby this does nothing, so it can follow a CreateLobby that failed before lobby_ was
// set.
void TLWLD::Xbox360LiveP2PSystem::ReleaseLobby(tl_uint32 reason) {
  if (!lobby_) return;
  Xbox360LiveSessionLight* lobby = lobby_;
  lobby_ = nullptr;
  {
    // The session may outlive the system in the repository: it must not call back.
    TLScopedLock sessionLock(lobby->lock_);
    lobby->listener_ = nullptr;
  }
  if (lobby->GetState() != SessionLightImpl::kIdle) lobby->Leave(reason);
  // A registered session stays in the repository until it is idle and nobody holds it.
  lobbyRegistered_ = false;
  lobby->Release();
}

// The usual path is kStarted, kSignedIn, kCreatingLobby, kReady, then kStopping and kStopped.
// Several steps can fall into one run: if CreateLobby fails while sessions_ is empty, the same run
// posts 46 with false, passes through kStopping and ends in kStopped with 47. The order below
// matters, since queued peers are handled before released connections are dropped.
void TLWLD::Xbox360LiveP2PSystem::Update() {
  TLScopedLock lock(connectionLock_);
  const tl_uint64 now = services_.clock();
  if (state_ == kStarted && g_signIn.load()()) {
    state_ = kSignedIn;
    readyAt_ = now + kSignInDelayMs;
  }
  // The comparison is strict: with readyAt_ at 7000, a run at 7000 still waits and one at 7001
  // goes on to create the lobby.
  if (state_ == kSignedIn && now > readyAt_) state_ = kCreatingLobby;
  if (state_ == kCreatingLobby) {
    if (!lobby_) {
      if (!CreateLobby()) {
        Post(46, false);
        ReleaseLobby(kLeaveStopped);
        state_ = kStopping;
      }
    } else if (lobby_->GetState() == SessionLightImpl::kStarted) {
      state_ = kReady;
      Post(46, true);
    }
  }
  // Without a session manager nobody else runs the lobby session.
  if (lobby_ && !lobbyRegistered_) lobby_->Update();
  // A lobby that has fallen idle ends the system in any of these states. In kCreatingLobby it
  // never reached kReady, so the failure is still owed to the owner as event 46.
  if (lobby_ && (state_ == kReady || state_ == kStopping || state_ == kCreatingLobby) &&
      lobby_->GetState() == SessionLightImpl::kIdle && lobby_->IsIdle()) {
    if (state_ == kCreatingLobby) Post(46, false);
    ReleaseLobby(kLeaveLobbyLost);
    state_ = kStopping;
  }
  // Connection sessions: run here without a session manager; dropped once idle.
  const bool managed = PeekSessionManager() != nullptr;
  for (tl_size i = 0; i < sessions_.size();) {
    Xbox360LiveSessionLight* s = sessions_[i];
    if (!managed) s->Update();
    if (s->GetState() == SessionLightImpl::kIdle && s->IsIdle()) {
      {
        TLScopedLock sessionLock(s->lock_);
        s->listener_ = nullptr;
      }
      // The last element fills the gap and i stays put, so that the moved session is examined
      // next. Order in the list carries no meaning.
      sessions_[i] = sessions_.back();
      sessions_.pop_back();
      s->Release();
      continue;
    }
    ++i;
  }
  // Incoming peers taken by listening connections.
  TLWL::WLVector<Pending> taken;
  TLWL::WLVector<Incoming> ended;
  {
    // Both queues are emptied under the lock and worked off after it, so AcceptPeer and
    // OnPeerDisconnected wait only for the copying. The raw connection pointers in taken stay
    // valid because connections are dropped only further down, in this same run.
    TLScopedLock pending(pendingLock_);
    if (incomingChanged_) {
      ended.swap(incoming_);
      for (Pending& p : pending_) {
        if (!p.peer.IsValid()) continue;
        TLWL::WLVectorAppend(taken, p);
        p.peer.Reset();
      }
      incomingChanged_ = false;
    }
  }
  for (const Pending& p : taken) {
    if (!lobby_) continue;
    if (YieldsToDuplicate(p.connection, p.peer) || !p.connection->AcceptIncoming(p.peer, lobby_, now)) {
      // The refused peer may already be a member of the lobby session, and no connection will look
      // after it, so it is made to leave here.
      if (SessionMemberLight* m = lobby_->FindMember(p.peer)) m->StartLeave();
    }
  }
  // A peer's connection ended: the connection with that peer keeps what it left unread.
  for (Incoming& e : ended) {
    for (Xbox360LiveP2PConnection* c : connections_) {
      TLWL::WLRefHandle peer = c->GetPeer();
      // Retain swaps the bytes out of the entry. The first matching connection gets them, and the
      // test for empty bytes then skips the others.
      if (peer.IsValid() && peer.Equals(e.peer) && !e.bytes.empty()) c->Retain(e.port, e.bytes);
    }
  }
  for (tl_size i = 0; i < connections_.size();) {
    Xbox360LiveP2PConnection* c = connections_[i];
    c->Update(now);
    if (c->IsReleased()) {
      {
        // The pending entry goes before the connection is released: AcceptPeer follows its raw
        // pointer under pendingLock_ and must not find one to a deleted connection.
        TLScopedLock pending(pendingLock_);
        for (tl_size k = 0; k < pending_.size(); ++k) {
          if (pending_[k].connection == c) {
            pending_[k] = pending_.back();
            pending_.pop_back();
            break;
          }
        }
      }
      connections_[i] = connections_.back();
      connections_.pop_back();
      c->Detach();
      c->Release();
      continue;
    }
    ++i;
  }
  // Reached only when neither the lobby nor a connection session is left, so after event 47 the
  // system's lists hold no session that could still report to it.
  if ((state_ == kReady || state_ == kStopping) && !lobby_ && sessions_.empty()) {
    state_ = kStopped;
    Post(47, true);
  }
}

// ---- lobbies ----

TLWLD::Xbox360LiveLobby::Xbox360LiveLobby(tl_uint32 id, Xbox360LiveSessionLight* lobbySession,
                                           MatchingSystem* matching)
    : id_(id), session_(lobbySession), matching_(matching), services_(GetSessionLightServices()) {
  if (session_) session_->AddRef();
}

TLWLD::Xbox360LiveLobby::~Xbox360LiveLobby() {
  if (session_) session_->Release();
}

// Queues a lobby search with the matching system; false without one. The lobby's own session is
// not touched.
bool TLWLD::Xbox360LiveLobby::Advertise(const TLWL::WLVector<TLWL::WLValue>& properties, tl_int32 count,
                                        tl_uint32 tag) {
  return matching_ && QueueLobbySearch(matching_, properties, count, tag);
}

// Succeeds only while the session is joined and takes the properties. Event 43 is posted on
// success alone, so a false result is the only sign of failure.
bool TLWLD::Xbox360LiveLobby::Enter(const TLWL::WLVector<TLWL::WLValue>& properties, tl_uint32 requestId) {
  if (!session_ || !session_->IsInSession() || !session_->UpdateProperties(properties)) return false;
  entered_ = true;
  services_.post(TLWL::WLEvent(43, true, requestId));
  return true;
}

// Ends only the entered mark and confirms it with event 44; the session itself is not left.
bool TLWLD::Xbox360LiveLobby::Leave(tl_uint32 requestId) {
  entered_ = false;
  services_.post(TLWL::WLEvent(44, true, requestId));
  return true;
}

bool TLWLD::Xbox360LiveLobby::SetProperties(const TLWL::WLVector<TLWL::WLValue>& properties) {
  return session_ && session_->UpdateProperties(properties);
}

// ---- connections ----

TLWLD::Xbox360LiveP2PConnection::Xbox360LiveP2PConnection(Xbox360LiveP2PSystem* system, tl_uint32 id)
    : system_(system), id_(id) {}

TLWLD::Xbox360LiveP2PConnection::~Xbox360LiveP2PConnection() {
  DropSession();
  for (Retained* r : retained_) {
    if (r->stream) TLDelete(r->stream);
    TLDelete(r);
  }
}

// Keeps what the peer left unread on a port, replacing an older entry for that port that nobody is
// reading. The content is swapped out of the caller's vector, which is left untouched if the entry
// cannot be allocated.
void TLWLD::Xbox360LiveP2PConnection::Retain(tl_uint16 port, TLWL::WLVector<tl_uint8>& bytes) {
  TLScopedLock lock(lock_);
  for (tl_size i = 0; i < retained_.size(); ++i) {
    if (retained_[i]->port != port || retained_[i]->stream) continue;  // an entry being read stays
    TLDelete(retained_[i]);
    retained_[i] = retained_.back();
    retained_.pop_back();
    break;
  }
  auto* entry = new (alignof(Retained), GetMiddlewareHeap()) Retained();
  if (!entry) return;
  entry->port = port;
  entry->bytes.swap(bytes);
  if (!TLWL::WLVectorAppend(retained_, entry)) TLDelete(entry);
}

tl_int32 TLWLD::Xbox360LiveP2PConnection::AddRef() { return ++count_; }

tl_int32 TLWLD::Xbox360LiveP2PConnection::Release() {
  const tl_int32 left = --count_;
  // With the two references from CreateConnection, one left means that the caller has let go. The
  // mark makes the system's next Update detach the connection and give back the last reference.
  if (left < 2) released_ = true;
  if (left == 0) TLDelete(this);
  return left;
}

tl_int32 TLWLD::Xbox360LiveP2PConnection::GetState() {
  TLScopedLock lock(lock_);
  return state_;
}

TLWL::WLRefHandle TLWLD::Xbox360LiveP2PConnection::GetPeer() {
  TLScopedLock lock(lock_);
  return peer_;
}

TLWL::WLOnlineIdDataRef TLWLD::Xbox360LiveP2PConnection::GetPeerOnlineId() {
  TLScopedLock lock(lock_);
  if (state_ != kConnected) return TLWL::WLOnlineIdDataRef();
  return peer_.GetOnlineIdData();
}

bool TLWLD::Xbox360LiveP2PConnection::GetStatistics(tl_int32 channel, TLNW::TLChannelStatistics* out) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor d;
  if (!out || state_ != kConnected || !FindDescription(channel, &d)) return false;
  // session_ needs no test of its own here, because FindDescription fails without a session.
  return session_->GetSockets()->GetConnectionStatistics(d, peer_, out);
}

// Only records the peer. The duplicate check, the session and the join follow in Update, so a true
// result does not mean that the peer was reached.
bool TLWLD::Xbox360LiveP2PConnection::Connect(const TLWL::WLRefHandle& peer) {
  TLScopedLock lock(lock_);
  if (state_ != kIdle || !peer.IsValid() || peer.GetPlayerDataFlag()) return false;
  peer_ = peer;
  state_ = kConnecting;
  return true;
}

bool TLWLD::Xbox360LiveP2PConnection::Listen() {
  TLScopedLock lock(lock_);
  if (state_ != kIdle) return false;
  state_ = kListening;
  return true;
}

// Without a session there is nobody to say goodbye to, and the connection is idle at once.
// Otherwise the peer's member starts to leave, and Update drops the session when the member is
// gone or the grace time is over.
bool TLWLD::Xbox360LiveP2PConnection::Disconnect() {
  TLScopedLock lock(lock_);
  if (state_ != kConnecting && state_ != kListening && state_ != kConnected) return false;
  if (!session_) {
    state_ = kIdle;
    return true;
  }
  deadline_ = system_ ? system_->ReadNow() + Xbox360LiveP2PConnection::kGraceMs : 0;
  if (SessionMemberLight* m = session_->FindMember(peer_)) m->StartLeave();
  state_ = kDisconnecting;
  return true;
}

bool TLWLD::Xbox360LiveP2PConnection::FindDescription(tl_int32 channel, WLSocketDescriptor* out) {
  if (!session_) return false;
  if (channel == session_->GetMainSocket().id) {
    *out = session_->GetMainSocket();
    return true;
  }
  for (const WLSocketDescriptor& d : session_->GetExtraSockets()) {
    if (d.id == channel) {
      *out = d;
      return true;
    }
  }
  return false;
}

TLIO::TLOutputStream* TLWLD::Xbox360LiveP2PConnection::OpenOutputStream(tl_int32 channel) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor d;
  if (state_ != kConnected || !FindDescription(channel, &d)) return nullptr;
  return session_->GetSockets()->GetOutputStream(d, peer_, true, false);
}

// While connected the stream comes from the session's sockets. Afterwards it reads the retained
// bytes, which are stored by port, so the channel is first translated through the session, if
// there still is one. Opening the same port again returns the same stream at its present position.
TLIO::TLInputStream* TLWLD::Xbox360LiveP2PConnection::OpenInputStream(tl_int32 channel) {
  TLScopedLock lock(lock_);
  if (state_ == kConnecting || state_ == kListening) return nullptr;
  WLSocketDescriptor d;
  if (state_ == kConnected) {
    return FindDescription(channel, &d) ? session_->GetSockets()->GetInputStream(d, peer_, true, false) : nullptr;
  }
  // Idle or disconnecting: what the peer left unread on the channel's port.
  tl_uint16 port = 0;
  if (FindDescription(channel, &d)) {
    port = d.port;
  } else if (channel == static_cast<tl_int32>(WLSocketDescriptor::kLightSessionId)) {
    port = 10011;  // the internal sessions' main port, once the session is gone
  } else {
    return nullptr;
  }
  for (Retained* r : retained_) {
    if (r->port != port) continue;
    if (!r->stream) {
      // The stream is handed a pointer into the entry's bytes. That is why Retain leaves an entry
      // with a stream alone and why a stream is deleted before its entry.
      r->stream = new (alignof(MessageInput), GetMiddlewareHeap())
          MessageInput(r->bytes.data(), static_cast<tl_uint32>(r->bytes.size()));
    }
    return r->stream;
  }
  return nullptr;
}

void TLWLD::Xbox360LiveP2PConnection::CloseOutputStream(TLIO::TLOutputStream* stream) {
  TLScopedLock lock(lock_);
  if (stream && session_) session_->GetSockets()->ReleaseOutputStreamReference(stream);
}

void TLWLD::Xbox360LiveP2PConnection::CloseInputStream(TLIO::TLInputStream* stream) {
  TLScopedLock lock(lock_);
  if (!stream) return;
  for (tl_size i = 0; i < retained_.size(); ++i) {
    Retained* r = retained_[i];
    if (r->stream != stream) continue;
    // A retained entry goes once it has been read to its end.
    if (stream->GetRemaining() == 0) {
      TLDelete(r->stream);
      TLDelete(r);
      retained_[i] = retained_.back();
      retained_.pop_back();
    }
    return;
  }
  if (session_) session_->GetSockets()->ReleaseInputStreamReference(stream);
}

TLWLD::SessionMemberLight* TLWLD::Xbox360LiveP2PConnection::PeerMember() {
  return session_ && peer_.IsValid() ? session_->FindMember(peer_) : nullptr;
}

// A session of its own is left as a whole, whereas in the shared lobby only this peer's member
// leaves, so other connections there go on. PeerMember looks the member up by peer_, so this has
// to run before peer_ is reset.
void TLWLD::Xbox360LiveP2PConnection::DropSession() {
  if (!session_) return;
  if (ownSession_) {
    if (session_->GetState() != SessionLightImpl::kIdle) session_->Leave(kLeaveByGame);
  } else if (SessionMemberLight* m = PeerMember()) {
    m->StartLeave();
  }
  session_->Release();
  session_ = nullptr;
  ownSession_ = false;
}

// Afterwards the connection can no longer reach the system, and a caller that still holds it sees
// no session.
void TLWLD::Xbox360LiveP2PConnection::Detach() {
  TLScopedLock lock(lock_);
  DropSession();
  system_ = nullptr;
}

// Takes a listening connection into kConnecting with the lobby as its session. Because session_ is
// set, Update skips making one and just waits for the peer's member to be joined.
bool TLWLD::Xbox360LiveP2PConnection::AcceptIncoming(const TLWL::WLRefHandle& peer, Xbox360LiveSessionLight* lobby,
                                                     tl_uint64 now) {
  TLScopedLock lock(lock_);
  if (state_ != kListening || !lobby) return false;
  peer_ = peer;
  lobby->AddRef();
  session_ = lobby;
  ownSession_ = false;
  // The configured time-out is in seconds and the clock in milliseconds: 30.0 gives 30000, to
  // which the grace time is added.
  deadline_ = now + static_cast<tl_uint64>(GetConfiguration()->GetRequestTimeout() * 1000.0f) + kGraceMs;
  state_ = kConnecting;
  return true;
}

// Moves the state on by polling the peer's member in the session. An outgoing connection makes its
// session and starts the join in one run and looks at the outcome from the next run on.
void TLWLD::Xbox360LiveP2PConnection::Update(tl_uint64 now) {
  TLScopedLock lock(lock_);
  switch (state_) {
    case kConnecting: {
      if (!session_) {
        if (!system_) return;
        if (system_->YieldsToDuplicate(this, peer_)) {
          peer_.Reset();
          state_ = kIdle;
          return;
        }
        Xbox360LiveSessionLight* session = system_->MakeConnectionSession();
        // The connection stays in kConnecting and tries again at the next run; its deadline is set
        // only once there is a session.
        if (!session) return;
        tl_uint8 information[LivePlayerDataDescription::kSessionInformationSize];
        PlayerData* data = peer_.GetReferent();
        TLWL::WLVector<TLWL::WLValue> values;
        TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyTotalSlots, 32, 0));
        TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyPrivateSlots, 0, 0));
        session_ = session;
        ownSession_ = true;
        deadline_ = now + static_cast<tl_uint64>(GetConfiguration()->GetRequestTimeout() * 1000.0f) + kGraceMs;
        if (!data || !data->GetSessionInformation(information, sizeof information) ||
            !session->Join(TLWL::WLSessionInfo(values, peer_.GetDisplayName(), peer_.GetOnlineIdData(), information,
                                               sizeof information))) {
          // The connection gives up its reference here, but the system's sessions_ list keeps the
          // session until it has become idle.
          DropSession();
          state_ = kIdle;
        }
        return;
      }
      SessionMemberLight* m = PeerMember();
      if (m && m->stage == SessionMemberLight::kStageJoined) {
        state_ = kConnected;
      } else if (now > deadline_) {
        DropSession();
        state_ = kIdle;
      }
      return;
    }
    case kConnected: {
      SessionMemberLight* m = PeerMember();
      // The test for a missing member comes first because PeerMember also answers null without a
      // session, which keeps the call through session_ from being reached then.
      if (!m || m->stage == SessionMemberLight::kStageNone || m->stage == SessionMemberLight::kStageLeaving ||
          session_->GetState() == SessionLightImpl::kIdle) {
        // The peer went: the connection ends.
        deadline_ = now + kGraceMs;
        state_ = kDisconnecting;
      }
      return;
    }
    case kDisconnecting: {
      SessionMemberLight* m = PeerMember();
      // Waits while the member is still on its way out, through the deadline itself. A member that
      // is gone or at kStageNone ends the wait at once.
      if (m && m->stage != SessionMemberLight::kStageNone && now <= deadline_) return;
      DropSession();
      peer_.Reset();
      state_ = kIdle;
      return;
    }
    default: return;
  }
}
