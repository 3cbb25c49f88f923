/*
 * Runs connection channels over a single datagram socket, which this socket owns and listens to.
 * Datagram events enter at OnSocketEvent, which creates or ends channels, filters strangers or
 * passes the event to the user's callback or listener through CallUser. Update drives the rest: it
 * takes in datagrams, steps the channels with one shared time, completes a pending close and sends
 * what was queued. The datagram socket's own lock guards most calls, while ownLock_ covers changes
 * to the channel table and the held stream references, so that streams can be acquired and
 * released without waiting for an update.
 */
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

// The lock is borrowed from the datagram socket, so both sockets work under the same one. The
// receive buffer size goes straight to the datagram socket; the other defaults pass through
// SetOption and its checks.
QVDPSocket::QVDPSocket(UDPSocketBase* datagram) : udp_(datagram), lock_(datagram->GetSocketLock()) {
  udp_->SetEventListener(this, false);
  tl_int32 size = 16384, length = 4;
  udp_->SetOption(UDPSocketBase::kOptionReceiveBufferSize, &size, &length);
  SetInt(UDPSocketBase::kOptionSendBufferSize, 16384);
  SetInt(UDPSocketBase::kOptionAnnounceAtOnce, 1);
  SetInt(UDPSocketBase::kOptionMaxMessageSize, 1232);
}

// The inner block ends before the datagram socket is deleted, because lock_ belongs to that socket
// and must be released while it still exists.
QVDPSocket::~QVDPSocket() {
  {
    TLScopedLock guard(lock_);
    // From here on OnSocketEvent answers 0 at once, so events raised during the teardown can't
    // reach channels that are being deleted.
    destroying_ = true;
    SetUserListenerLocked(nullptr, false);
    TearDownAll();
  }
  NetworkDelete(udp_);
}

bool QVDPSocket::SetInt(tl_int32 kind, tl_int32 value) {
  // SetOption writes the expected size back through this pointer, so it needs a variable of its
  // own.
  tl_int32 length = 4;
  return SetOption(kind, &value, &length);
}

// Within an update every step, arrival and send shares the time read at its start.
tl_uint64 QVDPSocket::Now() const { return updating_ ? updateNow_ : GetNetworkService()->GetTimeMs(); }

// Gives null for a negative index, one past the table, or an empty slot. The index -1, which
// several calls use for the whole socket, therefore never names a channel.
QVDPChannel* QVDPSocket::ChannelAt(tl_int32 index) const {
  if (index < 0 || static_cast<tl_uint32>(index) >= channels_.size()) return nullptr;
  return channels_[index];
}

void QVDPSocket::TearDownAll() {
  // AcquireInputStream and the statistics calls hold only ownLock_, so the table must not change
  // without it.
  TLScopedLock guard(ownLock_);
  for (QVDPChannel* channel : channels_) NetworkDelete(channel);
  channels_.clear();
}

// ---- the socket interface ----

bool QVDPSocket::Bind(tl_uint32 address, tl_uint16 port) {
  TLScopedLock guard(lock_);
  // A socket that is closing can't be bound again until an update has brought it back to kNotOpen.
  if (state_ == kClosing || state_ == kClosed) return false;
  if (!udp_->Bind(address, port)) return false;
  state_ = kOpen;
  return true;
}

tl_int32 QVDPSocket::Connect(tl_uint32 address, tl_uint16 port) {
  TLScopedLock guard(lock_);
  if (state_ == kClosing || state_ == kClosed) return -1;
  try {
    // The entry goes in before the datagram socket is asked, so that OnOpen finds it even if the
    // open event comes during the call. If memory runs out here, nothing has been started yet.
    pendingConnects_.push_back(Peer{address, port, 0, -1, 0, 0});
  } catch (const std::bad_alloc&) {
    return -1;
  }
  tl_int32 id = udp_->Connect(address, port);
  if (id < 0) {
    // Nothing will report this peer open: its entry goes.
    for (auto it = pendingConnects_.begin(); it != pendingConnects_.end(); ++it) {
      // Two pending connects to the same peer have equal entries, so it doesn't matter which of
      // them is removed.
      if (it->address == address && it->port == port) {
        pendingConnects_.erase(it);
        break;
      }
    }
    return -1;
  }
  state_ = kOpen;
  return id;
}

bool QVDPSocket::Close(tl_int32 channel) {
  TLScopedLock guard(lock_);
  if (channel == -1) {
    // With no channel table there is nothing to wait for, and the datagram socket closes now.
    // Otherwise the channels are only asked to close, and UpdateLocked finishes the job once they
    // are all idle, so the caller must keep updating.
    if (channels_.empty()) {
      state_ = kClosed;
      return udp_->Close(-1);
    }
    state_ = kClosing;
    for (tl_uint32 i = 0; i < channels_.size(); ++i)
      if (channels_[i]) channels_[i]->Close();
    return true;
  }
  QVDPChannel* one = ChannelAt(channel);
  if (!one) return false;
  one->Close();
  return true;
}

bool QVDPSocket::IsConnected(tl_int32 channel) {
  TLScopedLock guard(lock_);
  // For the whole socket this means "in use": it stays true while closing, until an update has
  // torn everything down.
  if (channel == -1) return state_ != kNotOpen;
  QVDPChannel* one = ChannelAt(channel);
  return one && one->state() == QVDPChannel::kEstablished;
}

bool QVDPSocket::Update() {
  // A nested update from a listener takes this lock again on the same thread, so the lock must
  // allow re-entry.
  TLScopedLock guard(lock_);
  // A listener may update the socket again from inside: the outer update's time stays.
  const bool outer = !updating_;
  if (outer) {
    updateNow_ = GetNetworkService()->GetTimeMs();
    updating_ = true;
  }
  const bool open = UpdateLocked();
  if (outer) updating_ = false;
  return open;
}

// The order matters: arrivals are read first so that the steps can react to them, and sending
// comes last so that what the steps queue leaves in the same update.
bool QVDPSocket::UpdateLocked() {
  udp_->UpdateHeld();
  const tl_uint64 now = Now();
  // The loop goes by index because a step may lead to user code, and a channel opened from there
  // can resize the table, which would invalidate an iterator.
  for (tl_uint32 i = 0; i < channels_.size(); ++i)
    if (channels_[i]) channels_[i]->Step(now);
  // Closing waits for every channel to become idle before the datagram socket is closed, since the
  // channels still need it to finish their own exchange.
  if (state_ == kClosing) {
    bool quiet = true;
    for (QVDPChannel* channel : channels_)
      if (channel && channel->state() != QVDPChannel::kIdle) quiet = false;
    if (quiet) {
      udp_->Close(-1);
      state_ = kClosed;
    }
  }
  // Channels are deleted only once the datagram socket reports that it is down. The state then
  // returns to kNotOpen, from which Bind and Connect work again. recentlyClosed_ is kept on
  // purpose of a later reconnect: InitialSequence still looks there.
  if (state_ == kClosed && !udp_->IsConnected(-1)) {
    TearDownAll();
    pendingConnects_.clear();
    refused_.clear();
    state_ = kNotOpen;
  }
  // Entries are appended as channels close, so the oldest is in front and the loop can stop at the
  // first one that is still young enough.
  while (!recentlyClosed_.empty() && now - recentlyClosed_.front().time >= kRecentlyClosedMs)
    recentlyClosed_.pop_front();
  // What the channels' steps queued leaves now (what arrives meanwhile is read by the next
  // update, before the next steps).
  udp_->SendQueuedHeld();
  return state_ != kNotOpen;
}

TLIO::TLInputStream* QVDPSocket::GetInputStream(tl_int32 channel) {
  TLScopedLock guard(lock_);
  // No reference is taken for the caller, unlike in AcquireInputStream.
  QVDPChannel* one = ChannelAt(channel);
  return one ? one->input() : nullptr;
}

TLIO::TLOutputStream* QVDPSocket::GetOutputStream(tl_int32 channel) {
  TLScopedLock guard(lock_);
  QVDPChannel* one = ChannelAt(channel);
  return one ? one->output() : nullptr;
}

// A reference acquired here is recorded with its channel index, so that it can be released
// after the channel is gone (closed and torn down): the stream lives on until its last
// reference goes.
TLIO::TLInputStream* QVDPSocket::AcquireInputStream(tl_int32 channel) {
  TLScopedLock guard(ownLock_);
  QVDPChannel* one = ChannelAt(channel);
  if (!one || !one->input()) return nullptr;
  try {
    // Recorded before the reference is added, so that running out of memory leaves the stream's
    // count unchanged.
    heldInputs_.push_back(HeldStream{channel, one->input(), nullptr});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  one->input()->AddReference();
  return one->input();
}

// Gives back one reference per call, the oldest recorded for that channel. After two acquires on
// channel 3, two releases succeed and a third returns false. Because the search uses the record
// and not the channel table, it also works when the channel no longer exists.
bool QVDPSocket::ReleaseHeld(std::vector<HeldStream>& held, tl_int32 channel) {
  for (auto it = held.begin(); it != held.end(); ++it) {
    if (it->channel != channel) continue;
    // Copied first, because erasing the entry invalidates the iterator.
    HeldStream reference = *it;
    held.erase(it);
    // Only output entries have this pointer set. The flush must come before the release, which may
    // drop the last reference and end the stream.
    if (reference.output) reference.output->Flush();
    reference.stream->ReleaseReference();
    return true;
  }
  return false;
}

bool QVDPSocket::ReleaseInputStream(tl_int32 channel) {
  TLScopedLock guard(ownLock_);
  return ReleaseHeld(heldInputs_, channel);
}

TLIO::TLOutputStream* QVDPSocket::AcquireOutputStream(tl_int32 channel) {
  TLScopedLock guard(ownLock_);
  QVDPChannel* one = ChannelAt(channel);
  if (!one || !one->output()) return nullptr;
  try {
    heldOutputs_.push_back(HeldStream{channel, one->output(), one->output()});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  one->output()->AddReference();
  return one->output();
}

bool QVDPSocket::ReleaseOutputStream(tl_int32 channel) {
  TLScopedLock guard(ownLock_);
  return ReleaseHeld(heldOutputs_, channel);
}

void QVDPSocket::SetUserListenerLocked(TLNW::TLSocketEventListener* listener, bool owned) {
  // An owned listener is deleted when it is replaced, but not when the same one is set again; then
  // only the ownership flag changes.
  if (listener_ && listenerOwned_ && listener_ != listener) delete listener_;
  listener_ = listener;
  listenerOwned_ = listener && owned;
}

void QVDPSocket::SetEventListener(TLNW::TLSocketEventListener* listener, bool owned) {
  TLScopedLock guard(lock_);
  SetUserListenerLocked(listener, owned);
  // Listener and callback exclude each other: setting either one clears the other.
  callback_ = nullptr;
}

void QVDPSocket::SetEventCallback(TLNW::TLSocketEventCallback callback) {
  TLScopedLock guard(lock_);
  SetUserListenerLocked(nullptr, false);
  callback_ = callback;
}

bool QVDPSocket::GetOption(tl_int32 kind, void* value, tl_int32* length) {
  TLScopedLock guard(lock_);
  tl_uint32 out;
  switch (kind) {
    case kOptionConnectTimeout: out = connectTimeout_; break;
    case kOptionInitialRto: out = initialRto_; break;
    case kOptionMaxRto: out = maxRto_; break;
    case kOptionMaxRetransmissions: out = maxRetransmissions_; break;
    case kOptionKeepAlive: out = keepAlive_; break;
    case kOptionIdleTimeout: out = idleTimeout_; break;
    case kOptionDelayedAck: out = delayedAck_; break;
    case kOptionNoFin: out = noFin_ ? 1 : 0; break;
    // Options this layer doesn't keep are answered by the datagram socket, which also checks the
    // arguments itself.
    default: return udp_->GetOption(kind, value, length);
  }
  if (!value || !length) return false;
  // The needed size is reported even on failure: a caller passing a length of 2 gets false and
  // finds 4 in its length.
  tl_int32 given = *length;
  *length = 4;
  if (given < 4) return false;
  std::memcpy(value, &out, 4);
  return true;
}

bool QVDPSocket::SetOption(tl_int32 kind, const void* value, tl_int32* length) {
  TLScopedLock guard(lock_);
  if (!value || !length) return false;
  // Stays 0 when fewer than 4 bytes are given; each use below first checks the length.
  tl_uint32 in = 0;
  if (*length >= 4) std::memcpy(&in, value, 4);
  // This first switch only sorts: options kept here break out and are stored further down, while
  // the others return from inside it with the datagram socket's answer.
  switch (kind) {
    case kOptionConnectTimeout: case kOptionInitialRto: case kOptionMaxRto: case kOptionMaxRetransmissions:
    case kOptionKeepAlive: case kOptionIdleTimeout: case kOptionDelayedAck: case kOptionStatistics:
    case kOptionNoFin:
      break;
    case UDPSocketBase::kOptionMaxMessageSize:
      // The segment size: it must hold a SYN (header and 8 bytes).
      if (*length < 4 || in < kQvdpHeaderSize + 8) return false;
      return udp_->SetOption(kind, value, length);
    // The size is compared as a signed number: -1 arrives as 0xFFFFFFFF and would pass an unsigned
    // check. A value shorter than 4 bytes is left for the datagram socket to judge.
    case UDPSocketBase::kOptionReceiveBufferSize:
    case UDPSocketBase::kOptionSendBufferSize:
      // A channel's buffers must hold the protocol's own packets (a SYN in its stored form);
      // a smaller or negative size is refused and the one in force stays.
      if (*length >= 4 && static_cast<tl_int32>(in) < static_cast<tl_int32>(kQvdpMinimumBuffer)) {
        TLTrace("network: buffer size %d refused for option %d of a reliable socket (at least %u bytes)",
                static_cast<tl_int32>(in), kind, static_cast<tl_uint32>(kQvdpMinimumBuffer));
        return false;
      }
      return udp_->SetOption(kind, value, length);
    default:
      return udp_->SetOption(kind, value, length);
  }
  tl_int32 given = *length;
  *length = 4;
  if (given < 4) return false;
  switch (kind) {
    case kOptionConnectTimeout: connectTimeout_ = in; break;
    case kOptionInitialRto: initialRto_ = in; break;
    case kOptionMaxRto: maxRto_ = in; break;
    case kOptionMaxRetransmissions: maxRetransmissions_ = in; break;
    case kOptionKeepAlive: keepAlive_ = in; break;
    case kOptionIdleTimeout: idleTimeout_ = in; break;
    case kOptionDelayedAck: delayedAck_ = in; break;
    case kOptionStatistics: statistics_ = in != 0; break;
    case kOptionNoFin: noFin_ = in != 0; break;
  }
  return true;
}

// The address and port queries pass the channel number on unchanged, because a channel has the
// same index here as in the datagram socket.
void QVDPSocket::GetRemoteAddress(tl_uint32* address, tl_int32 channel) {
  TLScopedLock guard(lock_);
  udp_->GetRemoteAddress(address, channel);
}

tl_uint16 QVDPSocket::GetRemotePort(tl_int32 channel) {
  TLScopedLock guard(lock_);
  return udp_->GetRemotePort(channel);
}

tl_uint16 QVDPSocket::GetRemoteSubPort(tl_int32 channel) {
  TLScopedLock guard(lock_);
  return udp_->GetRemoteSubPort(channel);
}

void QVDPSocket::GetLocalAddress(tl_uint32* address, tl_int32 channel) {
  TLScopedLock guard(lock_);
  udp_->GetLocalAddress(address, channel);
}

tl_uint16 QVDPSocket::GetLocalPort(tl_int32 channel) {
  TLScopedLock guard(lock_);
  return udp_->GetLocalPort(channel);
}

tl_uint16 QVDPSocket::GetLocalSubPort(tl_int32 channel) {
  TLScopedLock guard(lock_);
  return udp_->GetLocalSubPort(channel);
}

tl_uint32 QVDPSocket::GetProtocolId() { return udp_->GetProtocolId(); }

// Derived from the current option, so changing kOptionNoFin later also changes this answer.
tl_uint32 QVDPSocket::GetCreationFlags() { return noFin_ ? TLNW::kCreateQvdpUnordered : TLNW::kCreateQvdp; }

bool QVDPSocket::GetChannelStatistics(tl_int32 channel, TLNW::TLChannelStatistics* record) {
  TLScopedLock guard(ownLock_);
  QVDPChannel* one = ChannelAt(channel);
  // Nothing is reported until kOptionStatistics has been switched on. The record is copied under
  // the lock, so the caller's copy doesn't depend on the channel.
  if (!record || !statistics_ || !one || !one->snapshot()) return false;
  *record = *one->snapshot();
  return true;
}

const TLNW::TLChannelStatistics* QVDPSocket::GetChannelStatisticsRecord(tl_int32 channel) {
  TLScopedLock guard(ownLock_);
  QVDPChannel* one = ChannelAt(channel);
  return one ? one->snapshot() : nullptr;
}

bool QVDPSocket::SetCryptoListener(TLNW::TLSocketCryptoListener* listener, tl_uint32 mode, tl_uint32 sendRingSize,
                                   tl_uint32 receiveRingSize, tl_uint32 overhead) {
  TLScopedLock guard(lock_);
  // Set before the datagram socket starts using this object, because both transforms drop
  // everything while crypto_ is null. ClearCryptoListener goes the opposite way for the same
  // reason.
  crypto_ = listener;
  if (!udp_->SetCryptoListener(this, mode, sendRingSize, receiveRingSize, overhead)) {
    crypto_ = nullptr;
    return false;
  }
  return true;
}

void QVDPSocket::ClearCryptoListener() {
  TLScopedLock guard(lock_);
  udp_->ClearCryptoListener();
  crypto_ = nullptr;
}

void QVDPSocket::SetUserValue(tl_uint32 value) { userValue_ = value; }

tl_uint32 QVDPSocket::GetUserValue() { return userValue_; }

bool QVDPSocket::SetChannelUserData(tl_int32 channel, void* data) { return udp_->SetChannelUserData(channel, data); }

void* QVDPSocket::GetChannelUserData(tl_int32 channel) { return udp_->GetChannelUserData(channel); }

// ---- sequences ----

void QVDPSocket::SetSequenceSeed(tl_uint32 seed) {
  TLScopedLock guard(lock_);
  seed_ = seed;
  seedSet_ = true;
  // Makes the next draw start the generator afresh, so the same seed gives the same run of
  // numbers.
  seeded_ = false;
}

// A linear congruential generator modulo 2^64 that returns the upper 32 bits of its state. With
// seed 0 the state starts at 11, so the first result is 0; the next state is 277363943098, which
// gives 64.
tl_uint32 QVDPSocket::DrawSequence() {
  constexpr tl_uint64 kMultiplier = 0x5DEECE66Dull;
  if (!seeded_) {
    // Without a set seed, the start value is the low half of the object's address plus 0 to 1023
    // from the clock.
    tl_uint64 s = seedSet_ ? seed_
                           : static_cast<tl_uint32>(reinterpret_cast<std::uintptr_t>(this)) + (Now() & 0x3FF);
    generator_ = s * kMultiplier + 11;
    seeded_ = true;
  }
  tl_uint32 result = static_cast<tl_uint32>(generator_ >> 32);
  generator_ = generator_ * kMultiplier + 11;
  return result;
}

// A peer that closed a short while ago gets a start a fixed step beyond the last number sent to
// it, which keeps the new connection's numbers apart from the old one's. The entry is used up by
// this.
tl_uint16 QVDPSocket::InitialSequence(tl_uint32 address, tl_uint16 port) {
  for (auto it = recentlyClosed_.begin(); it != recentlyClosed_.end(); ++it) {
    if (it->address == address && it->port == port) {
      tl_uint16 seq = QVDPSeq::Add(it->lastSeq, kReconnectSequenceStep);
      recentlyClosed_.erase(it);
      return seq;
    }
  }
  // Keeps bits 16 to 27 of the draw, so the start lies between 0 and 4095. A draw of 0x12345678
  // gives 0x234, or 564.
  return static_cast<tl_uint16>((DrawSequence() >> 16) & 0xFFF);
}

// ---- events ----

tl_int32 QVDPSocket::CallUser(const TLNW::TLSocketEvent& event) {
  if (callback_) return callback_(this, event);
  if (listener_) return listener_->OnSocketEvent(this, event);
  return 0;
}

void QVDPSocket::EmitUser(tl_uint32 kind, QVDPChannel* channel, const void* data, tl_uint32 length) {
  if (!callback_ && !listener_) return;
  TLNW::TLSocketEvent event{};
  udp_->GetLocalAddress(&event.localAddress, -1);
  event.localPort = udp_->GetLocalPort(-1);
  event.remoteAddress = channel->remoteAddress();
  event.remotePort = channel->remotePort();
  event.kind = kind;
  event.channel = channel->index();
  event.data = data;
  event.length = length;
  // Closing and failed set-up carry the bytes still held, in their stored form.
  std::vector<tl_uint8> held;
  // For these two kinds the caller's data and length are replaced by the unsent packets, each as a
  // 4-byte size in the machine's byte order followed by its bytes. Packets of 20 and 12 bytes make
  // 40 bytes in all.
  if ((kind == TLNW::SOCKET_EVENT_CLOSE || kind == TLNW::SOCKET_EVENT_OPEN_FAILED) && channel->output()) {
    QVDPOutputStream* out = channel->output();
    TLScopedLock guard(out->lock_);
    for (const QVDPOutputStream::Packet& packet : out->packets_) {
      tl_uint32 size = static_cast<tl_uint32>(packet.bytes.size());
      const tl_uint8* sizeBytes = reinterpret_cast<const tl_uint8*>(&size);
      held.insert(held.end(), sizeBytes, sizeBytes + 4);
      held.insert(held.end(), packet.bytes.begin(), packet.bytes.end());
    }
    event.data = held.empty() ? nullptr : held.data();
    event.length = static_cast<tl_uint32>(held.size());
  }
  // The stream's lock is already released here, so the user may work with the stream. The
  // collected bytes live in a local vector: a listener that wants to keep them must copy them
  // before it returns.
  CallUser(event);
}

// The entry is written only when the result is true, and it is an index that holds only until
// refused_ next changes.
bool QVDPSocket::IsRefused(tl_uint32 address, tl_uint16 port, tl_int32* entry) const {
  for (tl_uint32 i = 0; i < refused_.size(); ++i) {
    if (refused_[i].address == address && refused_[i].port == port) {
      *entry = static_cast<tl_int32>(i);
      return true;
    }
  }
  return false;
}

void QVDPSocket::OnOpen(const TLNW::TLSocketEvent& event) {
  // A socket on its way down takes no new channels.
  if (state_ == kClosing || state_ == kClosed || event.channel < 0) return;
  tl_uint32 index = static_cast<tl_uint32>(event.channel);
  {
    TLScopedLock guard(ownLock_);
    // The datagram channel number is used directly as the table index, so gaps are filled with
    // null: channel 3 on an empty table makes four slots, three of them empty for now.
    if (channels_.size() <= index) channels_.resize(index + 1, nullptr);
  }
  QVDPChannel* channel = channels_[index];
  // OnClosed leaves the channel object in its slot, so a reused number finds it here and only
  // initializes it again.
  if (!channel) {
    channel = NetworkNew<QVDPChannel>(8, this, event.channel);
    if (!channel) return;
    TLScopedLock guard(ownLock_);
    channels_[index] = channel;
  }
  bool requested = false;
  for (auto it = pendingConnects_.begin(); it != pendingConnects_.end(); ++it) {
    // The event's port field is wider than 16 bits, so only its low 16 bits are compared with the
    // stored port.
    if (it->address == event.remoteAddress && it->port == (event.remotePort & 0xFFFF)) {
      pendingConnects_.erase(it);
      // Decides whether this side asked for the connection; a peer without a pending entry counts
      // as a stranger.
      requested = channel->state() == QVDPChannel::kIdle;
      break;
    }
  }
  if (!channel->Initialize(requested)) {
    TLScopedLock guard(ownLock_);
    NetworkDelete(channel);
    channels_[index] = nullptr;
    return;
  }
  tl_int32 entry;
  if (IsRefused(event.remoteAddress, static_cast<tl_uint16>(event.remotePort), &entry)) {
    // The user turned this peer down in the unknown-peer event. Its channel still opens, but only
    // to deliver the rejection.
    refused_[entry].channel = event.channel;
    channel->MakeRejecting();
  }
  // Only openings this side didn't ask for set off the limit.
  if (!requested) LimitHalfOpen(channel);
}

// Drops the oldest half-open channels until there is room for the newcomer, which isn't counted
// itself. If the limit were 8 and 8 others were half open, one would go, the next pass would count
// 7 and return, and the newcomer would make 8. Shed must take a channel out of the half-open
// state, or the loop would pick it again.
void QVDPSocket::LimitHalfOpen(QVDPChannel* newest) {
  for (;;) {
    tl_uint32 count = 0;
    QVDPChannel* oldest = nullptr;
    for (QVDPChannel* channel : channels_) {
      if (!channel || channel == newest || !channel->IsHalfOpen()) continue;
      ++count;
      if (!oldest || channel->openSerial() < oldest->openSerial()) oldest = channel;
    }
    if (!oldest || count < kMaxHalfOpen) return;
    // Its refusal entry goes with it; its datagram channel ends at once, so that its
    // buffers serve the newcomer.
    tl_int32 entry;
    if (IsRefused(oldest->remoteAddress(), oldest->remotePort(), &entry)) refused_.erase(refused_.begin() + entry);
    // Marked as shed before the datagram channel is closed, so that OnClosed doesn't remember the
    // peer if the close event comes during that call.
    oldest->Shed();
    udp_->CloseChannelHeld(oldest->index());
    ++halfOpenDrops_;
  }
}

void QVDPSocket::OnClosed(const TLNW::TLSocketEvent& event) {
  QVDPChannel* channel = ChannelAt(event.channel);
  if (!channel) return;
  // A shed stranger never connected: nothing of it is worth remembering.
  if (channel->output() && !channel->shed()) {
    // Remembers where the sequence stopped, for InitialSequence. If memory runs out the entry is
    // simply left out, and a reconnect then starts from a drawn number.
    try {
      recentlyClosed_.push_back(Peer{event.remoteAddress, static_cast<tl_uint16>(event.remotePort), 0, event.channel,
                                     channel->lastSequenceSent(), Now()});
    } catch (const std::bad_alloc&) {
    }
  }
  channel->OnDatagramClosed();
}

// The return value is an answer to the datagram socket, so each case must return what that event
// expects. Opening and closing of a datagram channel are handled here and not forwarded to the
// user as they stand.
tl_int32 QVDPSocket::OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) {
  if (destroying_) return 0;
  TLNW::TLSocketEvent forwarded = event;
  switch (event.kind) {
    case TLNW::SOCKET_EVENT_OPEN:
      OnOpen(event);
      return 0;
    case TLNW::SOCKET_EVENT_OPEN_FAILED:
    case TLNW::SOCKET_EVENT_RECEIVED:
      return CallUser(forwarded);
    case TLNW::SOCKET_EVENT_CLOSE:
      OnClosed(event);
      return 0;
    case TLNW::SOCKET_EVENT_UNKNOWN_PEER: {
      // The length check comes before the type byte is read from the header.
      if (state_ == kClosing || state_ == kClosed || event.length < kQvdpHeaderSize || !event.data) return 2;
      tl_uint8 type = static_cast<const tl_uint8*>(event.data)[kQvdpType];
      // With a crypto listener the bytes are still in their transformed form and the type can't be
      // judged yet; TransformIncoming makes the same check afterwards.
      if (!crypto_ && type != kQvdpSyn && type != kQvdpSyn + kQvdpWithAck) return 2;
      if (!callback_ && !listener_) return 0;
      tl_int32 answer = CallUser(forwarded);
      // The answer 4 is handled here and not passed down. The peer is noted as refused and 0 is
      // returned, so that its channel opens and OnOpen can make it a rejecting one.
      if (answer != 4) return answer;
      try {
        refused_.push_back(
            Peer{event.remoteAddress, static_cast<tl_uint16>(event.remotePort), 0, -1, 0, 0});
      } catch (const std::bad_alloc&) {
        return 2;
      }
      return 0;
    }
    case TLNW::SOCKET_EVENT_SENT:
      CallUser(forwarded);
      return 0;
    case TLNW::SOCKET_EVENT_TIMEOUT:
      // CallUser would answer 0 when nobody listens, but here that case must answer 2.
      return callback_ || listener_ ? CallUser(forwarded) : 2;
    default:
      return 0;
  }
}

tl_int32 QVDPSocket::TransformIncoming(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                                       tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                                       tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) {
  if (!crypto_) return TLNW::kTransformDrop;
  tl_int32 result = crypto_->TransformIncoming(address, port, subPort, input, inputCapacity, inputLength, output,
                                               outputCapacity, outputLength, first);
  if (first && result == TLNW::kTransformDone) {
    // A new peer's first datagram must be a SYN.
    const tl_uint8* bytes = output ? output : input;
    // A null output means the result was written in place, so the input buffer and its capacity
    // apply.
    tl_uint32 room = output ? outputCapacity : inputCapacity;
    // The reported length must reach past the type byte and fit the buffer before that byte is
    // read.
    if (outputLength <= kQvdpType || outputLength > room) return TLNW::kTransformDrop;
    tl_uint8 type = bytes[kQvdpType];
    if (type != kQvdpSyn && type != kQvdpSyn + kQvdpWithAck) return TLNW::kTransformDrop;
  }
  return result;
}

tl_int32 QVDPSocket::TransformOutgoing(tl_uint32 address, tl_uint16 port, tl_uint16 subPort, tl_uint8* input,
                                       tl_uint32 inputCapacity, tl_uint32 inputLength, tl_uint8* output,
                                       tl_uint32 outputCapacity, tl_uint32& outputLength, bool first) {
  if (!crypto_) return TLNW::kTransformDrop;
  return crypto_->TransformOutgoing(address, port, subPort, input, inputCapacity, inputLength, output,
                                    outputCapacity, outputLength, first);
}

// Takes over the datagram socket whatever happens: it is deleted here if the allocation fails, and
// otherwise by the new socket's destructor.
TLNW::TLSocket* MakeQvdpSocket(UDPSocketBase* datagram, tl_uint32 flags, bool panicWhenUnordered) {
  QVDPSocket* socket = NetworkNew<QVDPSocket>(alignof(QVDPSocket), datagram);
  if (!socket) {
    NetworkDelete(datagram);
    if (panicWhenUnordered && !(flags & TLNW::kCreateQvdp)) TL_PANIC("Could not qvdp socket allocate. out of memory.");
    return nullptr;
  }
  // Without kCreateQvdp the socket is the unordered kind: it runs with kOptionNoFin on and an idle
  // timeout of 0. GetCreationFlags later recognizes it by the first of these.
  if (!(flags & TLNW::kCreateQvdp)) {
    tl_int32 on = 1, off = 0, length = 4;
    socket->SetOption(QVDPSocket::kOptionNoFin, &on, &length);
    socket->SetOption(QVDPSocket::kOptionIdleTimeout, &off, &length);
  }
  return socket;
}

}  // namespace TLNWD
