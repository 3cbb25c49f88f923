// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSessionSearchService.h"

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"

namespace {

// Runs a local-network session search on a worker thread: one request goes to each configured
// address, or to the broadcast address, and the queued peers are then polled on the reply socket
// until time or the result limit runs out. StartSearch stores the parameters; callers poll
// IsSearchFinished and then read the status and results. AddPendingPeer feeds pending_ under
// lockA_, and the search moves those entries into peers_, which lockB_ guards. Where both locks
// are needed, lockB_ is taken first.
constexpr tl_uint32 kPollMicroseconds = 16666;

TLWLD::WLSocketDescriptor SearchPort(tl_uint16 port, tl_uint32 flags) {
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

TLWLD::SystemLinkSessionSearchService::SystemLinkSessionSearchService(SocketManager* sockets)
    : Thread("Wickerline SessionSearch", 8192, 1),
      sockets_(sockets),
      request_(SearchPort(kRequestPort, 0)),
      reply_(SearchPort(kReplyPort, WLSocketDescriptor::kFlagMessageStreams | WLSocketDescriptor::kFlagQvdp)),
      listener_(this) {}

TLWLD::SystemLinkSessionSearchService::~SystemLinkSessionSearchService() {
  // Stopped before the locks are taken: the search takes both itself and could not reach its end
  // while they were held here.
  Stop();
  TLScopedLock lockB(lockB_);
  TLScopedLock lockA(lockA_);
  pending_.clear();
  peers_.clear();
}

TLWLD::SocketManager* TLWLD::SystemLinkSessionSearchService::Sockets() {
  return sockets_ ? sockets_ : SocketManager::GetInstance();
}

tl_float32 TLWLD::SystemLinkSessionSearchService::Now() {
  return static_cast<tl_float32>(GetConfiguration()->GetNowMilliseconds()) / 1000.0f;
}

void TLWLD::SystemLinkSessionSearchService::Pause(tl_uint32 microseconds) { TLSleepMicroseconds(microseconds); }

TLIO::TLInputStream* TLWLD::SystemLinkSessionSearchService::PeerInput(const TLWL::WLRefHandle& host) {
  return Sockets()->GetInputStream(reply_, host, false, false);
}

bool TLWLD::SystemLinkSessionSearchService::IsPeerGone(const TLWL::WLRefHandle& host) {
  return Sockets()->IsDisconnected(reply_, host);
}

bool TLWLD::SystemLinkSessionSearchService::StartSearch(const TLWL::WLVector<TLWL::WLValue>& filter,
                                                        tl_int32 maxResults) {
  // A started thread refuses a second search, so its filter and limit stay as they were.
  if (IsStarted()) return false;
  {
    TLScopedLock lock(lockA_);
    filter_ = filter;
    pending_.clear();
    maxResults_ = maxResults;
  }
  // Set before the thread starts. Set afterwards, it could overwrite the false stored by a search
  // that had already ended, and callers would wait forever.
  searching_.store(true);
  if (Start()) return true;
  // No thread runs to call Finish, so the flag is taken back here.
  searching_.store(false);
  return false;
}

// The flag is cleared after the status and results are written, so true after a successful start
// means both are final.
bool TLWLD::SystemLinkSessionSearchService::IsSearchFinished() { return !searching_.load(); }

tl_int32 TLWLD::SystemLinkSessionSearchService::GetSearchStatus() { return status_.load(); }

void TLWLD::SystemLinkSessionSearchService::GetResults(TLWL::WLVector<TLWL::WLSessionInfo>& out) {
  TLScopedLock lock(lockA_);
  out = results_;
}

// A running search works on its own copy, so a change takes effect with the next one; an empty
// list selects broadcast.
void TLWLD::SystemLinkSessionSearchService::SetRequestAddresses(const TLWL::WLVector<tl_uint32>& addresses) {
  TLScopedLock lock(lockA_);
  addresses_ = addresses;
}

// Takes lockA_ alone, so the caller need not wait for a polling pass, which holds lockB_. Invalid
// handles and peers beyond the limit are dropped silently.
void TLWLD::SystemLinkSessionSearchService::AddPendingPeer(const TLWL::WLRefHandle& host) {
  TLScopedLock lock(lockA_);
  if (!host.IsValid() || pending_.size() >= kPeerLimit) return;
  Peer peer;
  peer.host = host;
  TLWL::WLVectorAppend(pending_, peer);
}

TLWL::WLRefHandle TLWLD::SystemLinkSessionSearchService::MakeAddressHandle(tl_uint32 address) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  SystemLinkPlayerData data(address);
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

// The caller holds lockB_. Peers that do not fit are discarded, not kept for later: with one place
// left and three pending, the first moves and the other two are lost.
void TLWLD::SystemLinkSessionSearchService::MovePendingPeersLocked() {
  TLScopedLock lock(lockA_);
  for (const Peer& peer : pending_) {
    if (peers_.size() >= kPeerLimit) break;
    TLWL::WLVectorAppend(peers_, peer);
  }
  pending_.clear();
}

bool TLWLD::SystemLinkSessionSearchService::WriteSearchRequest(TLIO::TLOutputStream* stream,
                                                               const TLWL::WLVector<TLWL::WLValue>& filter,
                                                               tl_uint16 version) {
  return stream && WriteMessageHeader(stream, version) && WriteValueList(stream, filter);
}

// The output is assigned only once both header and values have been read, so a failed read leaves
// it untouched. If several values carry the name key, the last one with text wins.
bool TLWLD::SystemLinkSessionSearchService::ReadSearchReply(TLIO::TLInputStream* stream,
                                                            const TLWL::WLRefHandle& host, TLWL::WLSessionInfo& out) {
  tl_uint16 version = 0;
  TLWL::WLVector<TLWL::WLValue> values;
  if (!ReadMessageHeader(stream, &version) || !ReadValueList(stream, values)) return false;
  TLString name;
  for (const TLWL::WLValue& value : values) {
    if (value.GetKey() == kNameKey && value.GetText()) name = *value.GetText();
  }
  const tl_uint32 address = host.GetAddress();
  // Highest byte first: 0x7F000001 becomes 127, 0, 0, 1.
  const tl_uint8 bytes[4] = {static_cast<tl_uint8>(address >> 24), static_cast<tl_uint8>(address >> 16),
                             static_cast<tl_uint8>(address >> 8), static_cast<tl_uint8>(address)};
  out = TLWL::WLSessionInfo(values, name, host.GetOnlineIdData(), bytes, sizeof bytes, version);
  return true;
}

void TLWLD::SystemLinkSessionSearchService::Search() {
  SocketManager* sockets = Sockets();
  TLWL::WLVector<tl_uint32> addresses;
  TLWL::WLVector<TLWL::WLValue> filter;
  tl_int32 maxResults;
  {
    TLScopedLock lock(lockA_);
    addresses = addresses_;
    filter = filter_;
    maxResults = maxResults_;
  }
  if (addresses.empty()) TLWL::WLVectorAppend(addresses, kBroadcastAddress);
  TLWL::WLVector<TLWL::WLRefHandle> targets;
  for (tl_uint32 address : addresses) {
    TLWL::WLRefHandle target = MakeAddressHandle(address);
    if (target.IsValid()) TLWL::WLVectorAppend(targets, target);
  }
  const tl_float32 timeout = GetConfiguration()->GetSystemLinkSearchInterval();
  // Counted from before the sockets open, so setup and sending use up part of the search time.
  tl_float32 deadline = Now() + timeout;
  {
    TLScopedLock lockB(lockB_);
    TLScopedLock lockA(lockA_);
    pending_.clear();
    peers_.clear();
    results_.clear();
  }
  status_.store(kStatusOk);
  WLSocketDescriptorList list;
  list.push_back(request_);
  list.push_back(reply_);
  bool ready = !targets.empty() && sockets->OpenSockets(list);
  // This and the listening flag record how far setup got, so the cleanup undoes only the steps
  // that succeeded.
  const bool opened = ready;
  bool listening = false;
  // Registered before any request goes out, so that an immediate answer finds the listener in
  // place.
  if (ready) listening = ready = sockets->AddListener(reply_, &listener_);
  if (ready) {
    // One request to each address; it counts as sent when one of them took it.
    bool sent = false;
    for (const TLWL::WLRefHandle& target : targets) {
      if (!sockets->Connect(request_, target)) continue;
      TLIO::TLOutputStream* output = sockets->GetOutputStream(request_, target, false, false);
      if (output && WriteSearchRequest(output, filter, GetConfiguration()->GetSystemLinkPort())) {
        output->Flush();
        sent = true;
      }
    }
    ready = sent;
  }
  if (!ready) status_.store(kStatusFailed);
  tl_int32 replies = 0;
  // A limit of zero or less skips the polling and ends with an empty result and, if setup worked,
  // the OK status.
  while (ready && Now() < deadline && replies < maxResults) {
    Pause(kPollMicroseconds);
    // Taken after the pause, so the lock is free while the thread sleeps.
    TLScopedLock lockB(lockB_);
    MovePendingPeersLocked();
    // Walked backwards, so erasing an entry does not shift those still to be visited.
    for (tl_size i = peers_.size(); i-- > 0;) {
      Peer& peer = peers_[i];
      if (!peer.host.IsValid()) {
        peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (peer.replied) continue;
      TLIO::TLInputStream* input = PeerInput(peer.host);
      if (!input) {
        peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      // A peer with nothing to read yet, or whose reply does not read, stays listed and is tried
      // again on the next pass.
      if (input->GetRemaining() > 0 && ReadSearchReply(input, peer.host, peer.info)) {
        peer.replied = true;
        if (++replies >= maxResults) break;
      }
    }
  }
  for (const TLWL::WLRefHandle& target : targets) sockets->Disconnect(request_, target);
  {
    TLScopedLock lockB(lockB_);
    // Takes in peers queued since the last pass. They add no result, but are disconnected with the
    // rest.
    MovePendingPeersLocked();
    for (const Peer& peer : peers_) {
      if (peer.replied) {
        TLScopedLock lockA(lockA_);
        TLWL::WLVectorAppend(results_, peer.info);
      }
      sockets->Disconnect(reply_, peer.host);
    }
  }
  // A second, equally long wait lets the disconnects complete before the sockets close; a 2-second
  // interval can thus make the search last about 4 seconds.
  deadline = Now() + timeout;
  for (;;) {
    {
      TLScopedLock lockB(lockB_);
      for (tl_size i = peers_.size(); i-- > 0;) {
        if (IsPeerGone(peers_[i].host)) peers_.erase(peers_.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (peers_.empty() || Now() >= deadline) {
        // At the deadline the remaining peers are forgotten, so one that never disconnects cannot
        // hold up the end.
        peers_.clear();
        break;
      }
    }
    Pause(kPollMicroseconds);
  }
  if (listening) sockets->RemoveListener(reply_, &listener_);
  if (opened) sockets->CloseSockets(list);
  Finish();
}

void TLWLD::SystemLinkSessionSearchService::FailSearch() {
  {
    TLScopedLock lockB(lockB_);
    TLScopedLock lockA(lockA_);
    results_.clear();
  }
  status_.store(kStatusFailed);
  Finish();
}

void TLWLD::SystemLinkSessionSearchService::Finish() {
  // The stop request comes before the flag, so a caller that sees the search finished knows the
  // thread has already been told to end.
  RequestStop();
  searching_.store(false);
}
