// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/SystemLinkSession.h"

#include <utility>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"

namespace {

// The first entry with the key decides and later duplicates are ignored. An absent key counts as
// false, so without a host-migration property the session behaves as if migration were off.
bool GetBoolProperty(const TLWL::WLVector<TLWL::WLValue>& properties, tl_int32 key) {
  for (const TLWL::WLValue& value : properties) {
    if (value.GetKey() == key) return value.ToInt32() != 0;
  }
  return false;
}

// Empties the stream, so the read loop in ReadMemberMessages ends. Any further messages queued
// behind the current one are lost with it.
void DiscardRest(TLIO::TLInputStream* stream) {
  const tl_uint32 rest = stream->GetRemaining();
  if (rest != 0) stream->Skip(rest);
}

}  // namespace

// Fills in the one socket description that the open, connect, stream and close calls for session
// messages share. The socket manager is told by it which socket is meant, so it must stay the same
// while the socket is open. The cast makes the id negative, -2147483647.
TLWLD::SystemLinkSession::SystemLinkSession(SystemLinkMatchingSystem* system) : system_(system) {
  sessionSocket_.id = static_cast<tl_int32>(0x80000001u);
  sessionSocket_.kind = WLSocketDescriptor::kKindDatagram;
  sessionSocket_.port = 10010;
  sessionSocket_.flags = 0x80000004u;
  sessionSocket_.bufferSizeA = 4096;
  sessionSocket_.bufferSizeB = 4096;
  sessionSocket_.receiveBuffer = 8192;
}

TLWLD::SystemLinkSession::~SystemLinkSession() {
  TLScopedLock lock(networkLock_);
  DeleteHostServiceLocked();
  userEntries_.clear();
  retries_.clear();
}

// The caller must hold networkLock_. Answering stops before the delete, and the pointer goes back
// to null because a non-null hostService_ is what IsHosting and the join paths take as being the
// host.
void TLWLD::SystemLinkSession::DeleteHostServiceLocked() {
  if (!hostService_) return;
  hostService_->StopAnswering();
  TLDelete(hostService_);
  hostService_ = nullptr;
}

tl_int32 TLWLD::SystemLinkSession::GetConnectingUserCount() {
  TLScopedLock lock(networkLock_);
  return static_cast<tl_int32>(userEntries_.size());
}

// An append that fails ends the copy, so out may hold just the first part of the entries.
void TLWLD::SystemLinkSession::GetConnectingUsers(TLWL::WLVector<TLWL::WLRefHandle>& out) {
  TLScopedLock lock(networkLock_);
  out.clear();
  for (const UserEntry& entry : userEntries_) {
    if (!TLWL::WLVectorAppend(out, entry.member)) break;
  }
}

void TLWLD::SystemLinkSession::GetSessionSocketDescription(WLSocketDescriptor& out) {
  TLScopedLock lock(networkLock_);
  out = sessionSocket_;
}

tl_float32 TLWLD::SystemLinkSession::GetSyncMatchTimeout() { return GetConfiguration()->GetSystemLinkValueA(); }
tl_float32 TLWLD::SystemLinkSession::GetSyncMessageTimeout() { return GetConfiguration()->GetSystemLinkValueB(); }

bool TLWLD::SystemLinkSession::IsHosting() {
  TLScopedLock lock(networkLock_);
  return hostService_ != nullptr;
}

// Each bit of awaited_ stands for a reply the join is still waiting for. Handshake sets the bits,
// ReadMemberMessages clears them as the replies arrive, and zero means nothing is outstanding.
tl_int32 TLWLD::SystemLinkSession::GetAwaitedReplies() {
  TLScopedLock lock(networkLock_);
  return awaited_;
}

void TLWLD::SystemLinkSession::SetAwaitedReplies(tl_int32 bits) {
  TLScopedLock lock(networkLock_);
  awaited_ = bits;
}

bool TLWLD::SystemLinkSession::IsJoinAccepted() {
  TLScopedLock lock(networkLock_);
  return joinAccepted_;
}

TLWL::WLRefHandle TLWLD::SystemLinkSession::GetJoinedHost() {
  TLScopedLock lock(networkLock_);
  return joinedHost_;
}

void TLWLD::SystemLinkSession::SetJoinedHost(const TLWL::WLRefHandle& host) {
  TLScopedLock lock(networkLock_);
  joinedHost_ = host;
}

void TLWLD::SystemLinkSession::CopyUserEntries(TLWL::WLVector<UserEntry>& out) {
  TLScopedLock lock(networkLock_);
  out = userEntries_;
}

void TLWLD::SystemLinkSession::SetSearchAddresses(const TLWL::WLVector<tl_uint32>& addresses) {
  TLScopedLock lock(networkLock_);
  searchAddresses_ = addresses;
}

TLWL::WLVector<tl_uint32> TLWLD::SystemLinkSession::GetSearchAddresses() {
  TLScopedLock lock(networkLock_);
  return searchAddresses_;
}

tl_size TLWLD::SystemLinkSession::GetRetryCount() {
  TLScopedLock lock(networkLock_);
  return retries_.size();
}

// True for addresses whose top byte is 127, the loopback block: 0x7F000001 >> 24 gives 127 and
// passes, 0x80000001 gives 128 and does not. ReadMembers leaves out listed members that fail this
// test.
bool TLWLD::SystemLinkSession::IsLocalNetworkAddress(tl_uint32 address) { return (address >> 24) == 127u; }

// Null when there is no socket manager or no stream to the member. A stream obtained here must be
// handed back through CloseMemberOutput, after a failed write too, because the manager keeps a
// reference for it.
TLIO::TLOutputStream* TLWLD::SystemLinkSession::OpenMemberOutput(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  return sockets ? sockets->GetOutputStream(sessionSocket_, member, true, false) : nullptr;
}

void TLWLD::SystemLinkSession::CloseMemberOutput(TLIO::TLOutputStream* stream) {
  SocketManager* sockets = Sockets();
  if (sockets && stream) sockets->ReleaseOutputStreamReference(stream);
}

void TLWLD::SystemLinkSession::DisconnectSessionSocket(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  if (sockets) sockets->Disconnect(sessionSocket_, member);
}

bool TLWLD::SystemLinkSession::ConnectSessionSocket(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  return sockets && sockets->Connect(sessionSocket_, member);
}

bool TLWLD::SystemLinkSession::IsSessionSocketConnected(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  return sockets && sockets->IsConnected(sessionSocket_, member);
}

// Without a socket manager the answer is true, so loops that wait for a link to end or fail don't
// hang. A link still being made may be neither connected nor disconnected, which is why JoinHost
// asks both questions.
bool TLWLD::SystemLinkSession::IsSessionSocketDisconnected(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  return !sockets || sockets->IsDisconnected(sessionSocket_, member);
}

void TLWLD::SystemLinkSession::CollectSessionMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) {
  out.clear();
  SocketManager* sockets = Sockets();
  if (sockets) sockets->CollectMembers(sessionSocket_, out);
}

TLIO::TLInputStream* TLWLD::SystemLinkSession::OpenMemberInput(const TLWL::WLRefHandle& member) {
  SocketManager* sockets = Sockets();
  return sockets ? sockets->GetInputStream(sessionSocket_, member, true, false) : nullptr;
}

void TLWLD::SystemLinkSession::CloseMemberInput(TLIO::TLInputStream* stream) {
  SocketManager* sockets = Sockets();
  if (sockets && stream) sockets->ReleaseInputStreamReference(stream);
}

// The handle is empty while the player data manager isn't started; callers that need a real player
// test IsValid first.
TLWL::WLRefHandle TLWLD::SystemLinkSession::GetLocalPlayer() {
  TLWL::WLRefHandle local;
  if (IsPlayerDataManagerStarted()) GetPlayerDataManager()->GetLocalPlayerData(local);
  return local;
}

bool TLWLD::SystemLinkSession::IsLocal(const TLWL::WLRefHandle& member) { return member.Equals(GetLocalPlayer()); }

// False until a joined host is recorded, so an unset handle can't match a sender. Handshake
// records the host before its first message, which lets the host's replies pass this test.
bool TLWLD::SystemLinkSession::IsFromJoinedHost(const TLWL::WLRefHandle& sender) {
  TLScopedLock lock(networkLock_);
  return joinedHost_.IsValid() && joinedHost_.Equals(sender);
}

// Holds at most kRetryLimit messages; past that a message is dropped. Tag, target and subject are
// kept rather than bytes, so a retry builds its body from the lists and properties as they are by
// then.
void TLWLD::SystemLinkSession::QueueRetry(tl_uint8 tag, const TLWL::WLRefHandle& target,
                                          const TLWL::WLRefHandle& subject) {
  TLScopedLock lock(networkLock_);
  if (retries_.size() >= kRetryLimit) return;
  RetryEntry entry;
  entry.target = target;
  entry.subject = subject;
  entry.tag = tag;
  TLWL::WLVectorAppend(retries_, entry);
}

// Sends one message to one member. It quietly does nothing for an invalid target, for the local
// player or, where the tag needs one, for an invalid subject. If no stream can be had the message
// is dropped; if the write fails it is queued for RetrySends.
void TLWLD::SystemLinkSession::SendTo(tl_uint8 tag, const TLWL::WLRefHandle& target,
                                      const TLWL::WLRefHandle& subject) {
  if (tag == kTagJoinReply) {
    SendJoinReply(target);
    return;
  }
  if (!target.IsValid() || IsLocal(target)) return;
  if ((tag == kTagMemberJoined || tag == kTagMemberRemoved || tag == kTagNewHost) && !subject.IsValid()) return;
  // The newcomer isn't told of its own arrival.
  if (tag == kTagMemberJoined && target.Equals(subject)) return;
  TLIO::TLOutputStream* stream = OpenMemberOutput(target);
  if (!stream) return;
  bool written = false;
  switch (tag) {
    case kTagProperties: {
      TLWL::WLVector<TLWL::WLValue> properties;
      CopySessionProperties(properties);
      written = SendValueListMessage(stream, properties);
      break;
    }
    case kTagMemberList: {
      TLWL::WLVector<TLWL::WLRefHandle> all;
      {
        // The list is copied under the session lock and written after the lock is released, so a
        // slow stream does not hold up the lists.
        TLScopedLock lock(SessionLock());
        Lists().GetAll(all);
      }
      written = SendPlayerListMessage(stream, 25, all, 0);
      break;
    }
    case kTagMemberJoined:
    case kTagMemberRemoved:
    case kTagNewHost:
      written = SendSinglePlayerMessage(stream, tag, subject, 0);
      break;
    case kTagHostAnnouncement:
      written = SendSinglePlayerMessage(stream, 44, GetLocalPlayer(), 0);
      break;
    // A tag with no case counts as written; otherwise it would be queued and tried again on each
    // update.
    default:
      written = true;
      break;
  }
  CloseMemberOutput(stream);
  if (!written) QueueRetry(tag, target, subject);
}

// Works on a snapshot, so the session lock isn't held while sending and the lists may change
// during the loop. The local player may be in the snapshot; SendTo skips it.
void TLWLD::SystemLinkSession::SendToAll(tl_uint8 tag, const TLWL::WLRefHandle& subject) {
  TLWL::WLVector<TLWL::WLRefHandle> all;
  {
    TLScopedLock lock(SessionLock());
    Lists().GetAll(all);
  }
  for (const TLWL::WLRefHandle& target : all) SendTo(tag, target, subject);
}

// Answers a join request and, when accepting, turns the sender into a joining member.
// TryAddMembers reserves a place before the reply goes out, so two requests can't both be promised
// the last one; it is tested last, so a closed host reserves nothing. networkLock_ is held
// throughout and may be taken again through SendToAll and QueueRetry, so it has to be a lock that
// the same thread can re-enter.
void TLWLD::SystemLinkSession::SendJoinReply(const TLWL::WLRefHandle& sender) {
  if (!sender.IsValid()) return;
  TLScopedLock lock(networkLock_);
  const bool accept = hostService_ && hostService_->IsAnswering() && hostService_->TryAddMembers(1);
  TLIO::TLOutputStream* stream = OpenMemberOutput(sender);
  if (!stream) {
    // No route to the sender: the reserved place is given back and nothing is queued.
    if (accept) hostService_->RemoveMembers(1);
    return;
  }
  const bool written = SendEmptyMessage(stream, accept ? 21 : 22);
  CloseMemberOutput(stream);
  if (!written) {
    // The reservation is made again when the reply is retried.
    if (accept) hostService_->RemoveMembers(1);
    QueueRetry(kTagJoinReply, sender, TLWL::WLRefHandle());
    return;
  }
  if (!accept) return;
  {
    // Where both locks are held, networkLock_ comes first and the session lock second; the
    // opposite order elsewhere could deadlock against this one.
    TLScopedLock session(SessionLock());
    if (Lists().IsMember(sender) || Lists().IsJoining(sender)) return;
  }
  // The entry hands the newcomer to AdvanceUserEntries, which connects its user sockets and then
  // reports it as joining.
  if (userEntries_.size() < kUserEntryLimit) {
    UserEntry entry;
    entry.member = sender;
    TLWL::WLVectorAppend(userEntries_, entry);
  }
  {
    TLScopedLock session(SessionLock());
    Lists().AddJoining(sender);
  }
  SendToAll(kTagMemberJoined, sender);
}

void TLWLD::SystemLinkSession::RetrySends() {
  TLScopedLock lock(networkLock_);
  TLWL::WLVector<RetryEntry> queued;
  // The swap empties retries_ first. A message that fails again goes into the fresh list and waits
  // for the next update, instead of growing the list being walked.
  queued.swap(retries_);
  for (const RetryEntry& entry : queued) SendTo(entry.tag, entry.target, entry.subject);
}

// Returns false, with out untouched, when the list can't be read. On success out is replaced, and
// it may be empty if no member qualifies: invalid handles and addresses outside
// IsLocalNetworkAddress are left out.
bool TLWLD::SystemLinkSession::ReadMembers(TLIO::TLInputStream* stream, TLWL::WLVector<TLWL::WLRefHandle>& out) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadPlayerList(stream, listed)) return false;
  out.clear();
  for (const TLWL::WLRefHandle& member : listed) {
    if (!member.IsValid()) continue;
    PrepareListedMember(member);
    if (IsLocalNetworkAddress(member.GetAddress())) TLWL::WLVectorAppend(out, member);
  }
  return true;
}

// The list in the request must be readable, but its contents aren't used: the reply goes to the
// member the stream belongs to.
void TLWLD::SystemLinkSession::OnJoinRequest(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadPlayerList(stream, listed)) return;
  SendJoinReply(sender);
}

// Adds an entry for each listed player not yet known. The local player, members, joining members
// and players already waiting in userEntries_ are passed over, so a repeated list adds nothing.
// Role 1 marks players from the host's full list (kind 25), which a join waits for in
// HasListedEntries; later arrivals (kind 41) get role 0 and hold nobody up.
void TLWLD::SystemLinkSession::OnMemberList(TLIO::TLInputStream* stream, tl_uint8 role) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadMembers(stream, listed)) return;
  const TLWL::WLRefHandle local = GetLocalPlayer();
  TLScopedLock lock(networkLock_);
  for (const TLWL::WLRefHandle& member : listed) {
    if (member.Equals(local)) continue;
    {
      TLScopedLock session(SessionLock());
      if (Lists().IsMember(member) || Lists().IsJoining(member)) continue;
    }
    bool listedAlready = false;
    for (const UserEntry& entry : userEntries_) listedAlready = listedAlready || entry.member.Equals(member);
    if (listedAlready || userEntries_.size() >= kUserEntryLimit) continue;
    UserEntry entry;
    entry.role = role;
    entry.member = member;
    TLWL::WLVectorAppend(userEntries_, entry);
  }
}

void TLWLD::SystemLinkSession::DropMemberEntries(const TLWL::WLRefHandle& member) {
  tl_int32 connected = 0;
  {
    TLScopedLock lock(networkLock_);
    // The index moves on only when nothing was erased, since the next entry has then slid into
    // position i. With the member at 0 and 2 of three entries, it erases at 0, steps over the
    // other player at 0, then erases at 1.
    for (tl_size i = 0; i < userEntries_.size();) {
      if (userEntries_[i].member.Equals(member)) {
        if (userEntries_[i].state == kEntryConnecting || userEntries_[i].state == kEntryConnected) ++connected;
        userEntries_.erase(userEntries_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  UserSocketController* controller = GetController();
  if (!controller) return;
  WLSocketDescriptorList descriptions;
  CopyUserSocketDescriptions(descriptions);
  // One disconnect for each erased entry that was connecting or connected; a new entry has no
  // connection to end.
  for (tl_int32 i = 0; i < connected; ++i) controller->DisconnectMember(descriptions, member);
}

// Begins the orderly removal of a member whose connection ended or who was announced as gone. It
// adds a closing entry and asks for the disconnects; the member leaves the lists later, when
// AdvanceUserEntries sees the sockets gone. Players that are neither members nor joining are
// ignored, so a second notice after the removal does nothing.
void TLWLD::SystemLinkSession::HandleMemberLoss(const TLWL::WLRefHandle& member) {
  if (!member.IsValid() || IsLocal(member)) return;
  UserSocketController* controller = GetController();
  if (!controller) return;
  {
    TLScopedLock session(SessionLock());
    if (!Lists().IsMember(member) && !Lists().IsJoining(member)) return;
  }
  {
    TLScopedLock lock(networkLock_);
    // A loss already being handled (the member's entry is closing, or new and not yet
    // connected) is not handled twice; entries of other members do not stop it.
    for (const UserEntry& entry : userEntries_) {
      if (entry.member.Equals(member) && (entry.state == kEntryDisconnecting || entry.state == kEntryNew)) return;
    }
    if (userEntries_.size() < kUserEntryLimit) {
      UserEntry entry;
      entry.state = kEntryDisconnecting;
      entry.member = member;
      TLWL::WLVectorAppend(userEntries_, entry);
    }
  }
  // The sockets are told without the network lock: the socket manager calls the listeners
  // (which take the network lock) with its own lock held, and a request's worker comes
  // here too.
  WLSocketDescriptorList descriptions;
  CopyUserSocketDescriptions(descriptions);
  controller->DisconnectMember(descriptions, member);
  DisconnectSessionSocket(member);
  TLWL::WLVector<TLWL::WLValue> properties;
  CopySessionProperties(properties);
  TLScopedLock session(SessionLock());
  // Losing the current host clears it. Without host migration the session is also marked as having
  // lost its host; with migration on that mark is left off, so that a successor can take over.
  if (Lists().currentHost.IsValid() && Lists().currentHost.Equals(member)) {
    Lists().currentHost.Reset();
    if (!GetBoolProperty(properties, kHostMigrationKey)) SetHostLeft();
  }
}

void TLWLD::SystemLinkSession::OnMembersRemoved(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadMembers(stream, listed)) return;
  const bool fromHost = IsFromJoinedHost(sender);
  for (const TLWL::WLRefHandle& member : listed) {
    // Only the host removes others; any member may announce its own leaving.
    if (!fromHost && !member.Equals(sender)) continue;
    if (IsLocal(member)) {
      SetRemovedFlag();
    } else {
      // Old entries go first: one of this member's that is new or closing would make
      // HandleMemberLoss return early.
      DropMemberEntries(member);
      HandleMemberLoss(member);
    }
  }
}

// Makes this player the answering host, or returns false, upon which the callers leave the
// session. The service gets the properties and a place for each known member before it starts to
// answer, so that searchers and joiners aren't answered from empty data.
bool TLWLD::SystemLinkSession::BecomeHost() {
  TLScopedLock lock(networkLock_);
  // Already answering as host (a repeated announcement or election): nothing to start, and
  // a second start, which the host service refuses, must not make the host leave.
  if (hostService_ && hostService_->IsOpen()) return true;
  if (!hostService_) hostService_ = CreateHostService();
  if (!hostService_) return false;
  TLWL::WLVector<TLWL::WLValue> properties;
  CopySessionProperties(properties);
  hostService_->SetProperties(properties);
  TLWL::WLVector<TLWL::WLRefHandle> all;
  {
    TLScopedLock session(SessionLock());
    Lists().GetAll(all);
  }
  hostService_->TryAddMembers(static_cast<tl_int32>(all.size()));
  return hostService_->StartAnswering();
}

// Records the new host, and takes over if this player is the one named. fromHost is read once
// before the loop, because SetJoinedHost changes what the test would answer.
void TLWLD::SystemLinkSession::OnHostAnnounced(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender,
                                               tl_uint8 kind) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadMembers(stream, listed)) return;
  const bool fromHost = IsFromJoinedHost(sender);
  for (const TLWL::WLRefHandle& member : listed) {
    // A new host (44) names itself; the joined host (43) names whom it hands over to.
    if (kind == 44 ? !member.Equals(sender) : !fromHost) continue;
    {
      TLScopedLock session(SessionLock());
      Lists().AddHostChange(member);
    }
    SetJoinedHost(member);
    if (!IsLocal(member)) continue;
    if (!BecomeHost()) {
      DoLeave();
      return;
    }
    // The takeover is confirmed to the others with a kind 44 message naming this player, which
    // they accept because member and sender match.
    SendToAll(kTagHostAnnouncement, TLWL::WLRefHandle());
  }
}

// The lower address wins: 0x7F000002 goes before 0x7F000005. The order must be the same on each
// machine, or two players could elect themselves.
bool TLWLD::SystemLinkSession::ElectsBefore(const TLWL::WLRefHandle& first, const TLWL::WLRefHandle& second) {
  return first.GetAddress() < second.GetAddress();
}

// Each remaining player runs the same election over its own list, with no messages exchanged.
// Those not chosen simply return and learn the result from the winner's announcement; the winner
// starts hosting, announces itself and records itself as host.
void TLWLD::SystemLinkSession::OnHostLost() {
  TLWL::WLVector<TLWL::WLRefHandle> all;
  {
    TLScopedLock session(SessionLock());
    Lists().GetAll(all);
  }
  TLWL::WLRefHandle chosen;
  for (const TLWL::WLRefHandle& member : all) {
    if (!chosen.IsValid() || ElectsBefore(member, chosen)) chosen = member;
  }
  if (!chosen.IsValid() || !IsLocal(chosen)) return;
  TLScopedLock lock(networkLock_);
  if (!BecomeHost()) {
    DoLeave();
    return;
  }
  SendToAll(kTagHostAnnouncement, TLWL::WLRefHandle());
  {
    TLScopedLock session(SessionLock());
    Lists().AddHostChange(chosen);
  }
  joinedHost_ = chosen;
}

// Keeps two times fresh. Any synchronisation that arrives while active counts as a message; it
// counts as a match only when the host's list is as long as members and each listed player is a
// member. A list of three against two local members, for instance, refreshes the message time
// alone.
void TLWLD::SystemLinkSession::CheckSynchronisation(TLIO::TLInputStream* stream) {
  if (!IsActive()) {
    DiscardRest(stream);
    return;
  }
  TouchSyncMessage();
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadPlayerList(stream, listed)) return;
  TLScopedLock session(SessionLock());
  if (listed.size() != Lists().members.size()) return;
  for (const TLWL::WLRefHandle& member : listed) {
    if (!Lists().IsMember(member)) return;
  }
  TouchSyncMatch();
}

// Handles the messages waiting in one member's stream, one per turn of the loop. Each kind has to
// consume its own body, since the next turn expects a header where the last one stopped. A bad
// header drops the rest and returns kMatchingOk; an unknown kind also drops the rest, as its
// length can't be known, but returns kMatchingUnknownMessage.
tl_uint32 TLWLD::SystemLinkSession::ReadMemberMessages(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender) {
  if (!stream) return kMatchingNoPlayerOrHost;
  while (stream->GetRemaining() != 0) {
    if (!CheckSessionHeader(stream)) {
      DiscardRest(stream);
      return kMatchingOk;
    }
    const tl_uint8 kind = ReadMessageKind(stream);
    // Read before the switch: kind 43 changes the joined host inside OnHostAnnounced, and the
    // awaited bit must be judged by who was host when the message came.
    const bool fromHost = IsFromJoinedHost(sender);
    switch (kind) {
      case 1:
        OnJoinRequest(stream, sender);
        break;
      // Accepted and ignored; no body is read for these two.
      case 3:
      case 23:
        break;
      case 4:
        SendTo(kTagProperties, sender, TLWL::WLRefHandle());
        break;
      case 5:
        SendTo(kTagMemberList, sender, TLWL::WLRefHandle());
        // The answering player names itself as host, which gives the joiner the announcement it
        // awaits along with the member list.
        SendTo(kTagNewHost, sender, GetLocalPlayer());
        break;
      case 8:
      case 9: {
        tl_uint32 code = 0;
        if (!ReadNumberBody(stream, &code)) break;
        if (kind == 8) {
          QueueEventCode(static_cast<tl_int32>(code));
        } else {
          QueueMemberEvent(sender, static_cast<tl_int32>(code));
        }
        break;
      }
      case 21:
      case 22:
        if (!fromHost) break;
        {
          TLScopedLock lock(networkLock_);
          // Answer and bit change under one lock, so a joiner that sees the bit cleared also sees
          // the answer.
          joinAccepted_ = kind == 21;
          awaited_ &= ~kAwaitJoinReply;
        }
        break;
      case 24: {
        TLWL::WLVector<TLWL::WLValue> properties;
        // The list is read even when the sender isn't the host, to bring the stream to the next
        // message; its values are then thrown away.
        if (!ReadValueList(stream, properties) || !fromHost) break;
        ReplaceSessionProperties(properties);
        TLScopedLock lock(networkLock_);
        awaited_ &= ~kAwaitProperties;
        break;
      }
      case 25:
      case 41:
        if (!fromHost) {
          TLWL::WLVector<TLWL::WLRefHandle> ignored;
          ReadPlayerList(stream, ignored);
          break;
        }
        OnMemberList(stream, kind == 25 ? 1 : 0);
        if (kind == 25) {
          TLScopedLock lock(networkLock_);
          awaited_ &= ~kAwaitMemberList;
        }
        break;
      case 42:
        OnMembersRemoved(stream, sender);
        break;
      case 43:
      case 44:
        OnHostAnnounced(stream, sender, kind);
        if (kind == 43 && fromHost) {
          TLScopedLock lock(networkLock_);
          awaited_ &= ~kAwaitHostAnnouncement;
        }
        break;
      case 45:
        if (!fromHost) {
          DiscardRest(stream);
          break;
        }
        CheckSynchronisation(stream);
        break;
      default:
        DiscardRest(stream);
        return kMatchingUnknownMessage;
    }
  }
  return kMatchingOk;
}

// Moves each entry through its states: new, connecting, connected or closing. The checks run in
// this order so that one pass can carry an entry several steps, and so that an entry whose closing
// is finished, and which is set back to new, reaches the removal below instead of being connected
// again. An entry that is still new after the first check has therefore been given up.
void TLWLD::SystemLinkSession::AdvanceUserEntries() {
  UserSocketController* controller = GetController();
  if (!controller) return;
  WLSocketDescriptorList descriptions;
  CopyUserSocketDescriptions(descriptions);
  const TLWL::WLRefHandle local = GetLocalPlayer();
  TLScopedLock lock(networkLock_);
  for (tl_size i = 0; i < userEntries_.size();) {
    UserEntry& entry = userEntries_[i];
    const TLWL::WLRefHandle member = entry.member;
    bool ended = false;
    if (entry.state == kEntryNew) {
      // A client connects its session socket to the other members; the host is reached
      // already and the host waits to be reached.
      if (!hostService_ && !member.Equals(joinedHost_) && !member.Equals(local) && !ConnectSessionSocket(member)) {
        ended = true;
      } else if (controller->ConnectMember(descriptions, member)) {
        entry.state = kEntryConnecting;
      }
    }
    if (!ended && entry.state == kEntryConnecting) {
      // Both links must be up, the user sockets and the session socket. If the session socket has
      // gone instead, the user sockets are told to disconnect and the entry starts closing.
      if (controller->IsMemberConnected(descriptions, member) && IsSessionSocketConnected(member)) {
        entry.state = kEntryConnected;
      } else if (IsSessionSocketDisconnected(member)) {
        controller->DisconnectMember(descriptions, member);
        entry.state = kEntryDisconnecting;
      }
    }
    if (!ended && entry.state == kEntryDisconnecting) {
      if (controller->IsMemberDisconnected(descriptions, member) && IsSessionSocketDisconnected(member)) {
        entry.state = kEntryNew;
      }
    }
    if (!ended && entry.state == kEntryConnected) {
      {
        TLScopedLock session(SessionLock());
        Lists().AddJoining(member);
      }
      OnMemberJoining(member);
      userEntries_.erase(userEntries_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (ended || entry.state == kEntryNew) {
      bool wasMember = false;
      {
        // A player who never got into the lists is dropped without a leaving notice and without
        // giving back a host place. One who did is removed, reported, uncounted if this side
        // hosts, and has its address released.
        TLScopedLock session(SessionLock());
        wasMember = Lists().IsMember(member) || Lists().IsJoining(member);
        if (wasMember) Lists().Remove(member);
      }
      if (wasMember) {
        OnMemberLeaving(member);
        if (hostService_) hostService_->RemoveMembers(1);
        ReleaseMemberAddress(member.GetAddress());
      }
      userEntries_.erase(userEntries_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
}

// One pass over the session, with networkLock_ held until the timers are checked. Pending replies
// and retries go out first, then incoming messages are read, and entries advance last, so a player
// listed by a message can begin connecting in the same update.
void TLWLD::SystemLinkSession::Update() {
  {
    TLScopedLock lock(networkLock_);
    if (hostService_) hostService_->SendPendingReplies();
    RetrySends();
    TLWL::WLVector<TLWL::WLRefHandle> connected;
    CollectSessionMembers(connected);
    const TLWL::WLRefHandle local = GetLocalPlayer();
    for (const TLWL::WLRefHandle& member : connected) {
      if (member.Equals(local)) continue;
      TLIO::TLInputStream* stream = OpenMemberInput(member);
      if (!stream) continue;
      ReadMemberMessages(stream, member);
      CloseMemberInput(stream);
    }
    AdvanceUserEntries();
  }
  CheckTimers();
}

// Turns a network address into a player handle, adding player data when none is found. Before the
// player data manager is started the handle stays empty, so callers have to test it.
TLWL::WLRefHandle TLWLD::SystemLinkSession::MakeMemberHandle(tl_uint32 address) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  SystemLinkPlayerData data(address);
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

// A client lets connections in, since other members connect to it when they join. A host does so
// only while it is answering and below its maximum: with 4 of 4 members, or while closed, it
// refuses.
bool TLWLD::SystemLinkSession::AcceptsConnection() {
  TLScopedLock lock(networkLock_);
  if (!hostService_) return true;
  return hostService_->GetMemberCount() < hostService_->GetMaxMembers() && hostService_->IsAnswering();
}

TLWL::WLRefHandle TLWLD::SystemLinkSession::SessionListener::ResolveMember(const TLNW::TLSocketEvent& event) {
  return owner_->MakeMemberHandle(event.remoteAddress);
}

void TLWLD::SystemLinkSession::SessionListener::OnMemberConnected(const TLWL::WLRefHandle& member) {
  // A connection that came while the host was full or closed is dropped at once.
  if (owner_->IsHosting() && !owner_->AcceptsConnection()) owner_->HandleMemberLoss(member);
}

void TLWLD::SystemLinkSession::SessionListener::OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16,
                                                                     const void*, tl_uint32) {
  owner_->HandleMemberLoss(member);
}

bool TLWLD::SystemLinkSession::SessionListener::AcceptConnection(const TLNW::TLSocketEvent& event) {
  (void)event;
  return owner_->AcceptsConnection();
}

TLWL::WLRefHandle TLWLD::SystemLinkSession::UserSocketListener::ResolveMember(const TLNW::TLSocketEvent& event) {
  return owner_->MakeMemberHandle(event.remoteAddress);
}

// The kicked player is told before its entries are dropped, and the pause between leaves time for
// the message to arrive. That player, finding itself named by the host, sets its removed flag in
// OnMembersRemoved.
tl_uint32 TLWLD::SystemLinkSession::DoKick() {
  if (!IsHosting()) return kMatchingOk;
  ClearRemovedAndDetail();
  const TLWL::WLRefHandle target = GetTargetMember();
  SendToAll(kTagMemberRemoved, target);
  PauseAfterRemoval();
  DropMemberEntries(target);
  return kMatchingOk;
}

// The message goes out first, then this side stops hosting. joinedHost_ isn't changed here: it
// follows when the new host's own announcement reaches OnHostAnnounced.
tl_uint32 TLWLD::SystemLinkSession::DoHandOverHost() {
  if (!IsHosting()) return kMatchingOk;
  ClearRemovedAndDetail();
  SendToAll(kTagNewHost, GetTargetMember());
  TLScopedLock lock(networkLock_);
  DeleteHostServiceLocked();
  return kMatchingOk;
}

tl_uint32 TLWLD::SystemLinkSession::DoOpen() {
  ClearRemovedAndDetail();
  TLScopedLock lock(networkLock_);
  if (hostService_) hostService_->SetAnswering();
  return kMatchingOk;
}

// Closing keeps the host service, so IsHosting stays true; join requests are answered with the
// refusal, kind 22, until DoOpen.
tl_uint32 TLWLD::SystemLinkSession::DoClose() {
  ClearRemovedAndDetail();
  TLScopedLock lock(networkLock_);
  if (hostService_) hostService_->ClearAnswering();
  return kMatchingOk;
}

tl_uint32 TLWLD::SystemLinkSession::DoPropertyBroadcast() {
  ClearRemovedAndDetail();
  SendToAll(kTagProperties, TLWL::WLRefHandle());
  return kMatchingOk;
}

// The receivers compare this list with their own in CheckSynchronisation. A failed write isn't
// queued, as the next synchronisation takes its place. The host refreshes both times itself
// because it sends itself no such message.
void TLWLD::SystemLinkSession::SendSynchronisation() {
  if (!IsHosting()) return;
  TLWL::WLVector<TLWL::WLRefHandle> all;
  {
    TLScopedLock session(SessionLock());
    Lists().GetAll(all);
  }
  for (const TLWL::WLRefHandle& member : all) {
    if (IsLocal(member)) continue;
    TLIO::TLOutputStream* stream = OpenMemberOutput(member);
    if (!stream) continue;
    SendPlayerListMessage(stream, 45, all, 0);
    CloseMemberOutput(stream);
  }
  TouchSyncMatch();
  TouchSyncMessage();
}

// Opens the user sockets first, then the session socket and its listener. On failure whatever had
// been opened is closed again before returning, so callers have no sockets to clean up unless the
// result is kMatchingOk.
tl_uint32 TLWLD::SystemLinkSession::OpenSessionSockets() {
  SocketManager* sockets = Sockets();
  UserSocketController* controller = GetController();
  if (!sockets || !controller) return kMatchingSocketsFailed;
  WLSocketDescriptorList userSockets;
  CopyUserSocketDescriptions(userSockets);
  if (!sockets->OpenSocketsWithListener(userSockets, GetUserSocketListener())) return kMatchingSocketsFailed;
  WLSocketDescriptor session;
  GetSessionSocketDescription(session);
  if (sockets->OpenSocket(session)) {
    if (sockets->AddListener(session, GetSessionListener())) return kMatchingOk;
    sockets->CloseSocket(session);
  }
  sockets->CloseSocketsWithListener(userSockets, GetUserSocketListener());
  return kMatchingSocketsFailed;
}

void TLWLD::SystemLinkSession::CloseSessionSockets() {
  SocketManager* sockets = Sockets();
  if (!sockets) return;
  if (GetController()) {
    WLSocketDescriptorList userSockets;
    CopyUserSocketDescriptions(userSockets);
    sockets->CloseSocketsWithListener(userSockets, GetUserSocketListener());
  }
  WLSocketDescriptor session;
  GetSessionSocketDescription(session);
  // The listener is removed first, so the closing of this socket can't call back into the session
  // through it.
  sockets->RemoveListener(session, GetSessionListener());
  sockets->CloseSocket(session);
}

// Sets up a session with this player as host: lists, host service, sockets, then activation. When
// the service or the sockets fail, the service is deleted and the lists are emptied, so nothing
// half-made stays behind and a new attempt can start afresh.
tl_uint32 TLWLD::SystemLinkSession::DoCreate() {
  ClearRemovedAndDetail();
  const TLWL::WLRefHandle local = GetLocalPlayer();
  {
    TLScopedLock session(SessionLock());
    Lists().Clear();
    if (!local.IsValid()) return kMatchingHostSetupFailed;
    Lists().AddJoining(local);
    Lists().AddHostChange(local);
  }
  // The host service starts (and opens its sockets) without the network lock: the socket
  // manager calls the listeners, which take it, with its own lock held.
  SystemLinkHostService* service = nullptr;
  {
    TLScopedLock lock(networkLock_);
    // A service left from before is taken out and reused. Meanwhile hostService_ is null, so to
    // the listeners this player isn't hosting yet.
    std::swap(service, hostService_);
  }
  if (!service) service = CreateHostService();
  bool started = false;
  if (service) {
    TLWL::WLVector<TLWL::WLValue> properties;
    CopySessionProperties(properties);
    service->SetProperties(properties);
    started = service->StartAnswering();
  }
  if (!started) {
    if (service) {
      service->StopAnswering();
      TLDelete(service);
    }
    TLScopedLock session(SessionLock());
    Lists().Clear();
    return kMatchingHostSetupFailed;
  }
  {
    TLScopedLock lock(networkLock_);
    // The service has to be in place before the sockets open: the listeners ask AcceptsConnection,
    // which lets anybody in when there is no service.
    hostService_ = service;
  }
  const tl_uint32 opened = OpenSessionSockets();
  if (opened != kMatchingOk) {
    TLScopedLock lock(networkLock_);
    DeleteHostServiceLocked();
    TLScopedLock session(SessionLock());
    Lists().Clear();
    return opened;
  }
  {
    TLScopedLock lock(networkLock_);
    // The host takes one place itself: with a maximum of 4, three others fit.
    hostService_->TryAddMembers(1);
  }
  Activate();
  return kMatchingOk;
}

void TLWLD::SystemLinkSession::ClearMemberLists() {
  TLScopedLock session(SessionLock());
  Lists().Clear();
}

// Polls until the awaited bits are cleared, which happens in ReadMemberMessages. The caller must
// not hold networkLock_, or another thread's Update couldn't read the replies and the wait would
// run to the deadline.
bool TLWLD::SystemLinkSession::WaitForReplies(tl_float32 deadline) {
  while (GetAwaitedReplies() != 0) {
    if (Now() > deadline) return false;
    PauseJoinStep();
  }
  return true;
}

bool TLWLD::SystemLinkSession::HasListedEntries() {
  TLScopedLock lock(networkLock_);
  for (const UserEntry& entry : userEntries_) {
    if (entry.role == 1) return true;
  }
  return false;
}

// Repeats the write until it succeeds or the deadline passes, asking for the stream anew each
// time. The deadline is tested after the write, so at least one attempt is made even when time is
// already up. Having no stream at all ends the attempts at once.
template <class Write>
tl_uint32 TLWLD::SystemLinkSession::WriteToHost(const TLWL::WLRefHandle& host, tl_float32 deadline, Write&& write) {
  for (;;) {
    TLIO::TLOutputStream* stream = OpenMemberOutput(host);
    if (!stream) return kMatchingNoPlayerOrHost;
    const bool written = write(stream);
    CloseMemberOutput(stream);
    if (written) return kMatchingOk;
    if (Now() > deadline) return kMatchingNoReply;
    PauseJoinStep();
  }
}

// The client side of joining, in two rounds. It asks to be let in (kind 1) and waits for the
// verdict, then asks for the properties (4) and for the members and host (5), waits for those, and
// lastly waits until the listed members are dealt with. One deadline covers the whole, so a slow
// first round shortens the second.
tl_uint32 TLWLD::SystemLinkSession::Handshake(const TLWL::WLRefHandle& host, tl_float32 deadline) {
  const TLWL::WLRefHandle local = GetLocalPlayer();
  TLWL::WLVector<TLWL::WLRefHandle> self;
  if (!TLWL::WLVectorAppend(self, local)) return kMatchingNoPlayerOrHost;
  {
    // This state is set before the request leaves. Otherwise a fast reply could be rejected by
    // IsFromJoinedHost, or have its bit set again after it had been cleared.
    TLScopedLock lock(networkLock_);
    joinedHost_ = host;
    joinAccepted_ = false;
    awaited_ = kAwaitJoinReply;
  }
  tl_uint32 result =
      WriteToHost(host, deadline, [&](TLIO::TLOutputStream* stream) { return SendPlayerListMessage(stream, 1, self, 0); });
  if (result != kMatchingOk) return result;
  if (!WaitForReplies(deadline)) return kMatchingNoReply;
  if (!IsJoinAccepted() || !CanCompleteJoin()) return kMatchingNoReply;
  // Set before sending once more, and for both requests together, so that the reply to the first
  // can't be undone by setting bits for the second.
  SetAwaitedReplies(kAwaitProperties | kAwaitMemberList | kAwaitHostAnnouncement);
  result = WriteToHost(host, deadline, [](TLIO::TLOutputStream* stream) { return SendEmptyMessage(stream, 4); });
  if (result != kMatchingOk) return result;
  result = WriteToHost(host, deadline, [](TLIO::TLOutputStream* stream) { return SendEmptyMessage(stream, 5); });
  if (result != kMatchingOk) return result;
  if (!WaitForReplies(deadline)) return kMatchingNoReply;
  // The members the host listed are connected by the update, or given up.
  while (HasListedEntries()) {
    if (Now() <= deadline) {
      PauseJoinStep();
      continue;
    }
    UserSocketController* controller = GetController();
    WLSocketDescriptorList descriptions;
    CopyUserSocketDescriptions(descriptions);
    TLWL::WLVector<TLWL::WLRefHandle> dropped;
    {
      TLScopedLock lock(networkLock_);
      for (UserEntry& entry : userEntries_) {
        // Time is up. Entries caught while connecting are marked as closing, so that
        // AdvanceUserEntries removes them once their sockets are gone.
        if (entry.role != 1 || entry.state != kEntryConnecting) continue;
        entry.state = kEntryDisconnecting;
        TLWL::WLVectorAppend(dropped, entry.member);
      }
    }
    // The sockets without the network lock (see HandleMemberLoss).
    for (const TLWL::WLRefHandle& member : dropped) {
      if (controller) controller->DisconnectMember(descriptions, member);
      DisconnectSessionSocket(member);
    }
    return kMatchingSocketsFailed;
  }
  return kMatchingOk;
}

// The wait ends on connected, on disconnected or at the deadline, and the state is asked once more
// because leaving the loop by the break means failure. A failed handshake also forgets the host
// and the awaited bits, so late replies from it are ignored.
tl_uint32 TLWLD::SystemLinkSession::JoinHost(const TLWL::WLRefHandle& host, tl_float32 deadline) {
  if (!ConnectSessionSocket(host)) return kMatchingSocketsFailed;
  while (!IsSessionSocketConnected(host)) {
    if (IsSessionSocketDisconnected(host)) break;
    if (Now() > deadline) return kMatchingSocketsFailed;
    PauseJoinStep();
  }
  if (!IsSessionSocketConnected(host)) return kMatchingSocketsFailed;
  const tl_uint32 result = Handshake(host, deadline);
  if (result != kMatchingOk) {
    DisconnectSessionSocket(host);
    TLScopedLock lock(networkLock_);
    joinedHost_.Reset();
    awaited_ = 0;
  }
  return result;
}

tl_uint32 TLWLD::SystemLinkSession::DoJoin() {
  ClearRemovedAndDetail();
  TLWL::WLSessionInfo target;
  CopyTargetSession(target);
  // The port in the session info serves as the version check: it must equal the configured data
  // port, or the join ends with an event before any socket is opened.
  if (target.GetPort() != GetConfiguration()->GetDataPort()) {
    GetEventManager()->Post(TLWL::WLEvent(kVersionMismatchEvent, false,
                                          static_cast<uintptr_t>(static_cast<tl_uint32>(GetUserIndex())),
                                          static_cast<tl_int32>(kMatchingVersionMismatch)));
    ClearMemberLists();
    return kMatchingVersionMismatch;
  }
  const TLWL::WLRefHandle local = GetLocalPlayer();
  if (!local.IsValid()) {
    ClearMemberLists();
    return kMatchingNoPlayerOrHost;
  }
  {
    TLScopedLock session(SessionLock());
    Lists().Clear();
    Lists().AddJoining(local);
  }
  TLWL::WLRefHandle host;
  MakeHostMember(host);
  if (!host.IsValid()) {
    ClearMemberLists();
    return kMatchingNoPlayerOrHost;
  }
  const tl_uint32 opened = OpenSessionSockets();
  if (opened != kMatchingOk) {
    ClearMemberLists();
    return opened;
  }
  // An absolute time, shared by connecting and the handshake. If Now() gives 100 and the interval
  // is 10, both together must be done by 110.
  const tl_float32 deadline = Now() + GetConfiguration()->GetSystemLinkSearchInterval();
  const tl_uint32 result = JoinHost(host, deadline);
  if (result != kMatchingOk) {
    CloseSessionSockets();
    ClearMemberLists();
    return result;
  }
  SetJoinedHost(host);
  Activate();
  return kMatchingOk;
}

// Blocks until the search is over, then joins the first result; the others are not tried if that
// join fails. A search that can't start and one that finds nothing both give kMatchingNoReply.
tl_uint32 TLWLD::SystemLinkSession::DoSearchAndJoin() {
  SystemLinkSessionSearchService* search = CreateSearchService();
  TLWL::WLVector<TLWL::WLSessionInfo> results;
  if (search) {
    TLWL::WLVector<TLWL::WLValue> filter;
    CopySearchProperties(filter);
    if (search->StartSearch(filter, kSearchAndJoinResults)) {
      // The search ends by itself within its time-out.
      while (!search->IsSearchFinished()) PauseJoinStep();
      search->Stop();
      search->GetResults(results);
    }
    TLDelete(search);
  }
  if (results.empty()) return kMatchingNoReply;
  SetTargetSession(results[0]);
  return DoJoin();
}

// The order matters: the members are noted first, the host service goes so that no new player is
// let in, the others are told, and then there is a wait for them to disconnect before the sockets
// close. The result is always kMatchingOk, also when a member did not go in time.
tl_uint32 TLWLD::SystemLinkSession::DoLeave() {
  ClearRemovedAndDetail();
  TLWL::WLVector<TLWL::WLRefHandle> all;
  {
    TLScopedLock session(SessionLock());
    Lists().GetAll(all);
  }
  bool wasHosting = false;
  {
    TLScopedLock lock(networkLock_);
    wasHosting = hostService_ != nullptr;
    DeleteHostServiceLocked();
  }
  const TLWL::WLRefHandle local = GetLocalPlayer();
  if (all.size() > 1) {
    TLWL::WLVector<TLWL::WLValue> properties;
    CopySessionProperties(properties);
    if (wasHosting && GetBoolProperty(properties, kHostMigrationKey)) {
      TLWL::WLRefHandle next;
      for (const TLWL::WLRefHandle& member : all) {
        // Each match overwrites the one before, so of two suitable members the later in the list
        // becomes host. Members with a null online id are passed over, and if none is left no
        // successor is named.
        if (!member.Equals(local) && !member.GetOnlineIdData().IsNull()) next = member;
      }
      if (next.IsValid()) SendToAll(kTagNewHost, next);
    }
    // A leaving player names itself, which OnMembersRemoved accepts from a sender who isn't the
    // host.
    SendToAll(kTagMemberRemoved, local);
  }
  // At most a second (15 steps of 67 ms) for the others to go.
  UserSocketController* controller = GetController();
  WLSocketDescriptorList userSockets;
  CopyUserSocketDescriptions(userSockets);
  for (int step = 0; step < 15; ++step) {
    bool gone = true;
    for (const TLWL::WLRefHandle& member : all) {
      if (member.Equals(local)) continue;
      const bool userGone = !controller || controller->IsMemberDisconnected(userSockets, member);
      gone = gone && userGone && IsSessionSocketDisconnected(member);
    }
    if (gone) break;
    TLSleepMicroseconds(66666);
  }
  // Each drop and loss takes the network lock itself and tells the sockets without it.
  for (const TLWL::WLRefHandle& member : all) {
    if (member.Equals(local)) continue;
    DropMemberEntries(member);
    HandleMemberLoss(member);
  }
  {
    TLScopedLock session(SessionLock());
    // The lists are emptied only after the loop above, because HandleMemberLoss ignores players it
    // can't find in them.
    Lists().Clear();
  }
  SetInactive();
  CloseSessionSockets();
  return kMatchingOk;
}

// An inactive session gives a blank info, but an active one without a valid host leaves info as
// the caller passed it. The host address goes in as four bytes, highest first: 0x0A0B0C0D becomes
// 10, 11, 12, 13.
void TLWLD::SystemLinkSession::GetSessionInfo(TLWL::WLSessionInfo& info, bool withProperties) {
  if (!IsActive()) {
    info = TLWL::WLSessionInfo();
    return;
  }
  const TLWL::WLRefHandle host = GetCurrentHost();
  if (!host.IsValid()) return;
  TLWL::WLVector<TLWL::WLValue> properties;
  if (withProperties) CopySessionProperties(properties);
  const tl_uint32 address = host.GetAddress();
  const tl_uint8 bytes[4] = {static_cast<tl_uint8>(address >> 24), static_cast<tl_uint8>(address >> 16),
                             static_cast<tl_uint8>(address >> 8), static_cast<tl_uint8>(address)};
  info = TLWL::WLSessionInfo(properties, host.GetDisplayName(), host.GetOnlineIdData(), bytes, 4);
}

// Reverses the packing in GetSessionInfo: bytes 10, 11, 12, 13 give 0x0A0B0C0D again. Platform
// data of another size leaves the handle empty, which DoJoin treats as having no host.
void TLWLD::SystemLinkSession::MakeHostMember(TLWL::WLRefHandle& out) {
  out.Reset();
  TLWL::WLSessionInfo target;
  CopyTargetSession(target);
  tl_uint8 bytes[4];
  if (target.GetPlatformDataSize() != 4 || !target.CopyPlatformData(bytes, 4)) return;
  const tl_uint32 address = (tl_uint32(bytes[0]) << 24) | (tl_uint32(bytes[1]) << 16) | (tl_uint32(bytes[2]) << 8) | bytes[3];
  out = MakeMemberHandle(address);
}
