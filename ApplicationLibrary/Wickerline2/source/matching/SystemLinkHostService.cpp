// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkHostService.h"

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"

namespace {

// Both ports use the same datagram settings and buffer sizes, so they differ only in port number
// and flags.
TLWLD::WLSocketDescriptor PortDescription(tl_uint16 port, tl_uint32 flags) {
  TLWLD::WLSocketDescriptor d;
  d.id = 0;
  d.kind = TLWLD::WLSocketDescriptor::kKindDatagram;
  d.port = port;
  d.flags = flags;
  d.bufferSizeA = 4096;
  d.bufferSizeB = 4096;
  d.receiveBuffer = 8192;
  return d;
}

}  // namespace

TLWLD::SystemLinkHostService::SystemLinkHostService(SocketManager* sockets)
    : sockets_(sockets),
      request_(PortDescription(kRequestPort, 0)),
      reply_(PortDescription(kReplyPort, WLSocketDescriptor::kFlagMessageStreams | WLSocketDescriptor::kFlagQvdp)),
      hostListener_(this),
      sendListener_(this) {}

// Virtual calls made from here reach this class's own UnregisterPeerKey and ClearSessionKey, not
// an override. A derived form that registers real keys has to call StopAnswering in its own
// destructor.
TLWLD::SystemLinkHostService::~SystemLinkHostService() {
  StopAnswering();
  TLScopedLock lock(lock_);
  peers_.clear();
}

// Without a manager given at construction, the process-wide instance is looked up on each call
// rather than kept.
TLWLD::SocketManager* TLWLD::SystemLinkHostService::Sockets() {
  return sockets_ ? sockets_ : SocketManager::GetInstance();
}

TLWLD::WLSocketDescriptorList TLWLD::SystemLinkHostService::Descriptions() {
  WLSocketDescriptorList list;
  list.push_back(request_);
  list.push_back(reply_);
  return list;
}

// Brings the service up in order: session key, both sockets, both listeners, then the fields.
// open_ is filled only after all of these succeeded, so a non-empty open_ is the mark of a running
// service, and a second start answers false.
bool TLWLD::SystemLinkHostService::StartAnswering() {
  {
    TLScopedLock lock(lock_);
    if (!open_.empty()) return false;  // already open
  }
  if (!RegisterSessionKey()) return false;
  WLSocketDescriptorList list = Descriptions();
  SocketManager* sockets = Sockets();
  if (!sockets->OpenSockets(list)) return false;
  // The rollback names both listeners whichever of the two adds failed, then closes both sockets.
  if (!sockets->AddListener(request_, &hostListener_) || !sockets->AddListener(reply_, &sendListener_)) {
    sockets->RemoveListener(request_, &hostListener_);
    sockets->RemoveListener(reply_, &sendListener_);
    sockets->CloseSockets(list);
    return false;
  }
  TLScopedLock lock(lock_);
  open_ = list;
  answering_ = true;
  return true;
}

// Takes the sockets and peers out of the fields under the lock, then tears them down with the lock
// free. A repeated call finds open_ empty and only clears the session key.
void TLWLD::SystemLinkHostService::StopAnswering() {
  WLSocketDescriptorList list;
  TLWL::WLVector<ReplyPeer> peers;
  {
    TLScopedLock lock(lock_);
    answering_ = false;
    list.swap(open_);
    // The records leave peers_ before any socket closes, so a disconnect notice arriving meanwhile
    // finds nothing in RemoveReplyPeer and no key is unregistered twice.
    if (!list.empty()) peers.swap(peers_);
  }
  if (!list.empty()) {
    SocketManager* sockets = Sockets();
    sockets->RemoveListener(request_, &hostListener_);
    sockets->RemoveListener(reply_, &sendListener_);
    sockets->CloseSockets(list);
    for (const ReplyPeer& peer : peers) UnregisterPeerKey(peer.peer);
  }
  ClearSessionKey();
}

bool TLWLD::SystemLinkHostService::IsOpen() {
  TLScopedLock lock(lock_);
  return !open_.empty();
}

void TLWLD::SystemLinkHostService::SetProperties(const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  properties_ = properties;
  // The maximum falls back to 2 when the new properties lack the key; with duplicates the last one
  // counts. The member count stays as it is, even if it now exceeds the maximum.
  maxMembers_ = 2;
  for (const TLWL::WLValue& value : properties_) {
    if (value.GetKey() == kMaxMembersKey) maxMembers_ = value.ToInt32();
  }
}

tl_int32 TLWLD::SystemLinkHostService::GetMaxMembers() {
  TLScopedLock lock(lock_);
  return maxMembers_;
}

tl_int32 TLWLD::SystemLinkHostService::GetMemberCount() {
  TLScopedLock lock(lock_);
  return memberCount_;
}

// Adds all of the members or none. With a maximum of 2 and one member present, adding 1 succeeds,
// while adding 2 would give 3 and leaves the count at 1.
bool TLWLD::SystemLinkHostService::TryAddMembers(tl_int32 count) {
  TLScopedLock lock(lock_);
  // The sum is formed in 64 bits because a large count could overflow tl_int32 and pass the check.
  if (static_cast<tl_int64>(memberCount_) + count > maxMembers_) return false;
  memberCount_ += count;
  return true;
}

void TLWLD::SystemLinkHostService::RemoveMembers(tl_int32 count) {
  TLScopedLock lock(lock_);
  // Stops at zero: removing 5 from 3 leaves 0.
  memberCount_ = memberCount_ > count ? memberCount_ - count : 0;
}

void TLWLD::SystemLinkHostService::SetAnswering() {
  TLScopedLock lock(lock_);
  answering_ = true;
}

void TLWLD::SystemLinkHostService::ClearAnswering() {
  TLScopedLock lock(lock_);
  answering_ = false;
}

bool TLWLD::SystemLinkHostService::IsAnswering() {
  TLScopedLock lock(lock_);
  return answering_;
}

void TLWLD::SystemLinkHostService::SetHostName(const TLString& name) {
  TLScopedLock lock(lock_);
  hostName_ = name;
  // A separate flag, so that an empty name also counts as set and replaces the online-id text.
  hostNameSet_ = true;
}

TLString TLWLD::SystemLinkHostService::HostName() {
  {
    // The lock covers only the copy of the name; the player-data manager is asked after it is
    // released.
    TLScopedLock lock(lock_);
    if (hostNameSet_) return hostName_;
  }
  TLWL::WLRefHandle own;
  if (IsPlayerDataManagerStarted()) GetPlayerDataManager()->GetLocalPlayerData(own);
  return own.GetOnlineIdText();
}

bool TLWLD::SystemLinkHostService::ReadSearchRequest(TLIO::TLInputStream* stream,
                                                     TLWL::WLVector<TLWL::WLValue>& filter,
                                                     const TLWL::WLRefHandle& searcher, tl_uint16* version) {
  (void)searcher;
  tl_uint16 word = 0;
  if (!ReadMessageHeader(stream, &word)) return false;
  // Handed out before the check below, so the caller also learns the version word of a refused
  // request.
  if (version) *version = word;
  if (word != GetConfiguration()->GetSystemLinkPort()) return false;
  return ReadValueList(stream, filter);
}

bool TLWLD::SystemLinkHostService::WriteSearchReply(TLIO::TLOutputStream* stream,
                                                    const TLWL::WLVector<TLWL::WLValue>& properties,
                                                    tl_uint16 version) {
  if (!stream) return false;
  // Composing in memory first means that a failed part or a full stream leaves nothing half
  // written: a 300-byte reply for a stream with 200 bytes free answers false before the write.
  TLIO::TLMemoryOutputStream message(GetMiddlewareHeap(), kReplyCapacity, false, 0);
  if (!WriteMessageHeader(&message, version) || !WriteReplyKeys(&message) || !WriteValueList(&message, properties)) {
    return false;
  }
  const tl_uint32 size = static_cast<tl_uint32>(message.Tell());
  if (stream->GetWritableSize() < size) return false;
  return stream->Write(message.GetData(), static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

bool TLWLD::SystemLinkHostService::MakePeerHandle(TLWL::WLRefHandle& out, const TLWL::WLRefHandle& searcher) {
  out = searcher;
  return out.IsValid();
}

TLWL::WLRefHandle TLWLD::SystemLinkHostService::MakeAddressHandle(tl_uint32 address) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  SystemLinkPlayerData data(address);
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

// Decides from a snapshot taken under the lock, then reads the request and connects back without
// it. The reply is not sent here: the new record waits until the reply port reports the connection
// and SendPendingReplies runs.
void TLWLD::SystemLinkHostService::HandleSearchRequest(const TLWL::WLRefHandle& searcher) {
  SocketManager* sockets = Sockets();
  bool open;
  TLWL::WLVector<TLWL::WLValue> properties;
  {
    TLScopedLock lock(lock_);
    // A full session, for example 2 of 2 members, ignores the request without reading it.
    open = memberCount_ < maxMembers_ && answering_ && peers_.size() < kReplyPeerLimit;
    properties = properties_;
  }
  if (open) {
    TLWL::WLVector<TLWL::WLValue> filter;
    TLIO::TLInputStream* input = sockets->GetInputStream(request_, searcher, false, false);
    // An empty filter, or a session without properties, matches without comparison.
    const bool accepted = input && ReadSearchRequest(input, filter, searcher, nullptr) &&
                          (properties.empty() || filter.empty() || MatchValueFilter(properties, filter));
    TLWL::WLRefHandle peer;
    // The order matters: each step runs only if the one before succeeded, and a searcher gets a
    // record only after Connect has answered true.
    if (accepted && MakePeerHandle(peer, searcher) && RegisterPeerKey(peer) && sockets->Connect(reply_, peer)) {
      ReplyPeer record;
      record.peer = peer;
      record.properties = properties;
      // The name goes into the record's copy only, so properties_ and the filter match above never
      // contain it.
      TLWL::WLVectorAppend(record.properties, TLWL::WLValue(kNameKey, HostName()));
      TLScopedLock lock(lock_);
      TLWL::WLVectorAppend(peers_, record);
    }
  }
  // Done for accepted and refused requests alike, since the answer travels over the reply port.
  sockets->Disconnect(request_, searcher);
}

// Collects copies of the connected, unanswered peers under the lock, writes to them with the lock
// free, then records each result.
void TLWLD::SystemLinkHostService::SendPendingReplies() {
  SocketManager* sockets = Sockets();
  TLWL::WLVector<ReplyPeer> pending;
  {
    TLScopedLock lock(lock_);
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (tl_size i = peers_.size(); i-- > 0;) {
      if (!peers_[i].peer.IsValid()) peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const ReplyPeer& peer : peers_) {
      // Answered peers stay listed until they disconnect; the sent flag keeps them from getting a
      // second reply.
      if (peer.connected && !peer.sent) TLWL::WLVectorAppend(pending, peer);
    }
  }
  const tl_uint16 version = GetConfiguration()->GetDataPort();
  WLSocketDescriptorList replyList;
  replyList.push_back(reply_);
  for (const ReplyPeer& peer : pending) {
    TLIO::TLOutputStream* output = sockets->GetOutputStream(reply_, peer.peer, false, false);
    const bool sent = output && WriteSearchReply(output, peer.properties, version);
    if (!sent) sockets->DisconnectAll(replyList, peer.peer);
    TLScopedLock lock(lock_);
    // The list may have changed while the lock was free, so the record is searched again by
    // handle; if it is gone, the result is dropped.
    for (ReplyPeer& record : peers_) {
      if (!record.peer.Equals(peer.peer)) continue;
      if (sent) {
        record.sent = true;
      } else {
        // A failed peer is not tried again unless the reply port reports it connected once more.
        record.connected = false;
      }
      break;
    }
  }
}

void TLWLD::SystemLinkHostService::RemoveReplyPeer(const TLWL::WLRefHandle& peer) {
  TLWL::WLRefHandle removed;
  {
    TLScopedLock lock(lock_);
    for (tl_size i = 0; i < peers_.size(); ++i) {
      if (peers_[i].peer.Equals(peer)) {
        removed = peers_[i].peer;
        peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }
  // The overridable key hook runs after the lock is released, and only for a peer that was
  // actually listed.
  if (removed.IsValid()) UnregisterPeerKey(removed);
}

tl_size TLWLD::SystemLinkHostService::GetReplyPeerCount() {
  TLScopedLock lock(lock_);
  return peers_.size();
}

TLWL::WLRefHandle TLWLD::SystemLinkHostService::FindPeerByAddress(tl_uint32 address) {
  TLScopedLock lock(lock_);
  for (const ReplyPeer& peer : peers_) {
    if (peer.peer.GetAddress() == address) return peer.peer;
  }
  return TLWL::WLRefHandle();
}

// ---- listeners

TLWL::WLRefHandle TLWLD::SystemLinkHostService::HostListener::ResolveMember(const TLNW::TLSocketEvent& event) {
  // Searchers are not known beforehand, so their handle is made from the address; the reply port
  // below only looks up peers already recorded.
  return owner_->MakeAddressHandle(event.remoteAddress);
}

bool TLWLD::SystemLinkHostService::HostListener::AcceptConnection(const TLNW::TLSocketEvent& event) {
  (void)event;
  return owner_->IsAnswering();
}

TLWL::WLRefHandle TLWLD::SystemLinkHostService::PropertySendListener::ResolveMember(
    const TLNW::TLSocketEvent& event) {
  return owner_->FindPeerByAddress(event.remoteAddress);
}

// Only marks the record as connected, which makes it eligible for the next SendPendingReplies.
void TLWLD::SystemLinkHostService::PropertySendListener::OnMemberConnected(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(owner_->lock_);
  for (ReplyPeer& peer : owner_->peers_) {
    if (peer.peer.Equals(member)) {
      peer.connected = true;
      break;
    }
  }
}

bool TLWLD::SystemLinkHostService::PropertySendListener::AcceptConnection(const TLNW::TLSocketEvent& event) {
  // Only addresses with a reply record may connect on this port, whatever the answering flag says.
  return owner_->FindPeerByAddress(event.remoteAddress).IsValid();
}
