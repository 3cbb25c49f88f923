#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/Common/SockAddress.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

namespace {

// Holds one reference to a stream for a scope.
template <class Stream>
class StreamReference {
 public:
  explicit StreamReference(Stream* stream) : stream_(stream) { stream_->AddReference(); }
  ~StreamReference() { stream_->ReleaseReference(); }
  StreamReference(const StreamReference&) = delete;
  StreamReference& operator=(const StreamReference&) = delete;

 private:
  Stream* stream_;
};

}  // namespace

// ---- channel ----

UDPChannel::UDPChannel(IOStreamFactory* factory, tl_int32 id) : factory_(factory), id_(id) {
  if (!factory) TL_PANIC("IOStreamFactory is NULL.");
}

UDPChannel::~UDPChannel() {
  if (state != kClosed) TLPanicUnchecked(__FILE__, __LINE__, "Channel not closed before deleted.");
  if (input_) input_->ReleaseReference();
  if (output_) output_->ReleaseReference();
}

bool UDPChannel::Open(const sockaddr_in& address, tl_uint32 inputSize, tl_uint32 outputSize, tl_int16 count,
                      tl_uint32 maxPayload) {
  if (state != kClosed) TL_PANIC("Tried to open channel in non-closed state.Logical error.");
  if (!input_) {
    TLIO::TLInputStream* made = factory_->CreateInputStream();
    input_ = dynamic_cast<UDPInputStream*>(made);
    if (!input_) {
      NetworkDelete(made);
      return false;
    }
    input_->AddReference();
  }
  if (!output_) {
    TLIO::TLOutputStream* made = factory_->CreateOutputStream();
    output_ = dynamic_cast<UDPOutputStream*>(made);
    if (!output_) {
      NetworkDelete(made);
      return false;
    }
    output_->AddReference();
  }
  output_->SetMaxPacketSize(maxPayload);
  address_ = address;
  if (!input_->Open(inputSize)) return false;
  if (!output_->Open(outputSize)) {
    input_->Close();
    return false;
  }
  tolerance = count;
  state = kOpened;
  return true;
}

void UDPChannel::Shutdown() {
  if (state != kEstablished) return;
  input_->Shut();
  output_->Close();
  state = kClosing;
}

bool UDPChannel::HasPendingOutput() { return state != kClosed && output_->CanSendPacket(); }

void UDPChannel::Reset() {
  if (state == kClosed) TL_PANIC("Tried to open channel in non-closed state.Logical error.");
  input_->Close();
  output_->CompleteClose();
  state = kClosed;
  address_ = sockaddr_in{};
  fresh = 1;
}

// ---- socket: construction and sink ----

UDPSocketBase::UDPSocketBase(IOStreamFactory* factory) : factory_(factory) {
  if (!factory) TL_PANIC("IOStreamFactory is NULL.");
}

UDPSocketBase::~UDPSocketBase() {
  // The concrete socket has run close-all (final); whatever is left is closed.
  for (UDPChannel* channel : channels_) {
    if (channel->state != UDPChannel::kClosed) channel->Reset();
    NetworkDelete(channel);
  }
  SetListenerLocked(nullptr, false);
  ClearCryptoListener();
  SetMessageBuffer(0);
  NetworkDelete(factory_);
}

tl_int32 UDPSocketBase::ForwardToListener(TLNW::TLSocket* socket, const TLNW::TLSocketEvent& event) {
  auto* self = static_cast<UDPSocketBase*>(socket);
  return self->listener_ ? self->listener_->OnSocketEvent(socket, event) : 0;
}

void UDPSocketBase::SetListenerLocked(TLNW::TLSocketEventListener* listener, bool owned) {
  if (listener_ && (flags_ & kListenerOwned) && listener_ != listener) delete listener_;
  listener_ = listener;
  flags_ = owned && listener ? (flags_ | kListenerOwned) : (flags_ & ~static_cast<tl_uint32>(kListenerOwned));
  callback_ = listener ? &ForwardToListener : nullptr;
}

void UDPSocketBase::SetEventListener(TLNW::TLSocketEventListener* listener, bool owned) {
  TLScopedLock guard(lockA_);
  SetListenerLocked(listener, owned);
}

void UDPSocketBase::SetEventCallback(TLNW::TLSocketEventCallback callback) {
  TLScopedLock guard(lockA_);
  SetListenerLocked(nullptr, false);
  callback_ = callback;
}

tl_int32 UDPSocketBase::Emit(tl_uint32 kind, tl_int32 channel, const void* data, tl_uint32 length,
                             const sockaddr_in* remote) {
  if (!callback_) return 0;
  TLNW::TLSocketEvent event{};
  tl_uint16 localPort = 0;
  GetEventLocal(&event.localAddress, &localPort);
  event.localPort = localPort;
  if (!remote) {
    UDPChannel* owner = ChannelAt(channel);
    if (owner) remote = &owner->address();
  }
  if (remote) {
    GetAddressIP(&event.remoteAddress, *remote);
    event.remotePort = GetAddressPort(*remote);
  }
  event.kind = kind;
  event.channel = channel;
  event.data = data;
  event.length = length;
  return callback_(this, event);
}

void UDPSocketBase::GetEventLocal(tl_uint32* address, tl_uint16* port) {
  GetLocalAddress(address, -1);
  *port = GetLocalPort(-1);
}

void UDPSocketBase::SetUserValue(tl_uint32 value) {
  TLScopedLock guard(lockA_);
  userValue_ = value;
}

tl_uint32 UDPSocketBase::GetUserValue() {
  TLScopedLock guard(lockA_);
  return userValue_;
}

bool UDPSocketBase::SetChannelUserData(tl_int32 channel, void* data) {
  TLScopedLock guard(lockA_);
  UDPChannel* owner = ChannelAt(channel);
  if (!owner) return false;
  owner->userData = data;
  return true;
}

void* UDPSocketBase::GetChannelUserData(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  UDPChannel* owner = ChannelAt(channel);
  return owner ? owner->userData : nullptr;
}

// ---- addresses ----

bool UDPSocketBase::AddressEquals(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port && a.sin_family == b.sin_family;
}

void UDPSocketBase::GetAddressIP(tl_uint32* out, const sockaddr_in& address) {
  *out = ntohl(address.sin_addr.s_addr);
}

tl_uint16 UDPSocketBase::GetAddressPort(const sockaddr_in& address) { return ntohs(address.sin_port); }

tl_uint64 UDPSocketBase::GetAddressKey(const sockaddr_in& address) {
  return static_cast<tl_uint64>(address.sin_addr.s_addr) | (static_cast<tl_uint64>(address.sin_port) << 32);
}

tl_int32 UDPSocketBase::FindChannel(const sockaddr_in& address) {
  auto found = addressMap_.find(GetAddressKey(address));
  return found == addressMap_.end() ? -1 : found->second;
}

UDPChannel* UDPSocketBase::ChannelAt(tl_int32 id) {
  if (id < 0 || static_cast<tl_uint32>(id) >= channels_.size()) return nullptr;
  return channels_[id];
}

UDPChannel* UDPSocketBase::OpenChannelAt(tl_int32 id) {
  UDPChannel* channel = ChannelAt(id);
  return channel && channel->state != UDPChannel::kClosed ? channel : nullptr;
}

// ---- channel ids ----

UDPChannel* UDPSocketBase::CreateChannel(tl_int32 id) {
  return NetworkNew<UDPChannel>(alignof(UDPChannel), factory_, id);
}

tl_int32 UDPSocketBase::AllocateChannelId() {
  if (!free_.empty()) {
    tl_int32 id = free_.back();
    free_.pop_back();
    return id;
  }
  tl_int32 id = static_cast<tl_int32>(channels_.size());
  UDPChannel* channel = CreateChannel(id);
  if (!channel) return -1;
  TLScopedLock guard(lockB_);
  try {
    channels_.push_back(channel);
  } catch (const std::bad_alloc&) {
    NetworkDelete(channel);
    return -1;
  }
  return id;
}

void UDPSocketBase::ReleaseChannelId(tl_int32 id) {
  UDPChannel* channel = channels_[id];
  addressMap_.erase(GetAddressKey(channel->address()));
  channel->Reset();
  free_.push_back(id);
  channel->userData = nullptr;
}

tl_int32 UDPSocketBase::OpenChannelFor(const sockaddr_in& address) {
  tl_int32 id = AllocateChannelId();
  if (id < 0) return -1;
  UDPChannel* channel = channels_[id];
  if (!channel->Open(address, receiveBufferSize_, sendBufferSize_, tolerance_, ChannelPayloadLimit())) {
    // The channel stayed closed: its id goes back for the next one.
    free_.push_back(id);
    if (HasSink()) Emit(TLNW::SOCKET_EVENT_OPEN_FAILED, -1, nullptr, 0, &address);
    return -1;
  }
  addressMap_[GetAddressKey(address)] = id;
  if (!(flags_ & kAnnounceAtOnce)) {
    flags_ |= kAnnouncePending;
    return id;
  }
  if (channel->state == UDPChannel::kOpened) {
    channel->state = UDPChannel::kEstablished;
    Emit(TLNW::SOCKET_EVENT_OPEN, id, nullptr, 0);
  }
  return id;
}

void UDPSocketBase::Announce() {
  for (tl_uint32 i = 0; i < channels_.size(); ++i) {
    UDPChannel* channel = channels_[i];
    if (channel->state != UDPChannel::kOpened) continue;
    tl_int32 id = static_cast<tl_int32>(i);
    channel->state = UDPChannel::kEstablished;
    Emit(TLNW::SOCKET_EVENT_OPEN, id, nullptr, 0);
    if (!OpenChannelAt(id)) continue;  // the sink closed it
    tl_uint32 waiting;
    {
      StreamReference<UDPInputStream> hold(channel->input());
      waiting = channel->input()->GetRemaining();
    }
    if (waiting) Emit(TLNW::SOCKET_EVENT_RECEIVED, id, nullptr, 0);
    if (!(flags_ & kInitialized)) return;
  }
  flags_ &= ~static_cast<tl_uint32>(kAnnouncePending);
}

// ---- public skeletons ----

tl_int32 UDPSocketBase::Connect(tl_uint32 address, tl_uint16 port) {
  TLScopedLock guard(lockA_);
  if (!Initialize()) return -1;
  if (address == 0 || port == 0) return -1;
  sockaddr_in remote = MakeAddress(address, port);
  tl_int32 id = FindChannel(remote);
  if (id >= 0) return id;
  if (!(flags_ & kBound) && !Bind(0, 0)) return -1;
  id = OpenChannelFor(remote);
  // A datagram of this peer already waits in the transform stage: it is not the first.
  if (id >= 0 && crypto_ && HasPendingReceiveFrom(remote)) channels_[id]->fresh = 0;
  return id;
}

bool UDPSocketBase::Close(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  if (!(flags_ & kInitialized) || (flags_ & kClosingFlag)) return true;
  if (channel == -1) {
    for (UDPChannel* each : channels_)
      if (each->state != UDPChannel::kClosed) each->Shutdown();
    flags_ |= kClosingFlag;
  } else if (UDPChannel* one = ChannelAt(channel)) {
    one->Shutdown();
  }
  return true;
}

bool UDPSocketBase::IsConnected(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  if (channel == -1) return (flags_ & kInitialized) != 0;
  return OpenChannelAt(channel) != nullptr;
}

TLIO::TLInputStream* UDPSocketBase::GetInputStream(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  UDPChannel* owner = OpenChannelAt(channel);
  return owner ? owner->input() : nullptr;
}

TLIO::TLOutputStream* UDPSocketBase::GetOutputStream(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  UDPChannel* owner = OpenChannelAt(channel);
  return owner ? owner->output() : nullptr;
}

TLIO::TLInputStream* UDPSocketBase::AcquireInputStream(tl_int32 channel) {
  TLScopedLock guard(lockB_);
  UDPChannel* owner = OpenChannelAt(channel);
  if (!owner) return nullptr;
  owner->input()->AddReference();
  return owner->input();
}

bool UDPSocketBase::ReleaseInputStream(tl_int32 channel) {
  TLScopedLock guard(lockB_);
  UDPChannel* owner = OpenChannelAt(channel);
  if (!owner) return false;
  owner->input()->ReleaseReference();
  return true;
}

TLIO::TLOutputStream* UDPSocketBase::AcquireOutputStream(tl_int32 channel) {
  TLScopedLock guard(lockB_);
  UDPChannel* owner = OpenChannelAt(channel);
  if (!owner) return nullptr;
  owner->output()->AddReference();
  return owner->output();
}

bool UDPSocketBase::ReleaseOutputStream(tl_int32 channel) {
  TLScopedLock guard(lockB_);
  UDPChannel* owner = OpenChannelAt(channel);
  if (!owner) return false;
  owner->output()->Flush();
  owner->output()->ReleaseReference();
  return true;
}

void UDPSocketBase::GetRemoteAddress(tl_uint32* address, tl_int32 channel) {
  TLScopedLock guard(lockA_);
  if (!address) return;
  UDPChannel* owner = OpenChannelAt(channel);
  *address = 0;
  if (owner) GetAddressIP(address, owner->address());
}

tl_uint16 UDPSocketBase::GetRemotePort(tl_int32 channel) {
  TLScopedLock guard(lockA_);
  UDPChannel* owner = OpenChannelAt(channel);
  return owner ? GetAddressPort(owner->address()) : 0;
}

bool UDPSocketBase::Update() {
  TLScopedLock guard(lockA_);
  return UpdateHeld();
}

bool UDPSocketBase::UpdateHeld() {
  if (!(flags_ & kInitialized)) return false;
  if (!WaitEvents()) {
    CloseAll(true);
    return false;
  }
  if (flags_ & kAnnouncePending) Announce();
  if (!(flags_ & kInitialized)) return false;
  if ((flags_ & kBound) && !(flags_ & kReceiveWouldBlock)) ReceiveLoop();
  if (!(flags_ & kInitialized)) return false;
  if (crypto_ || !(flags_ & kSendWouldBlock)) {
    bool open = SendPump();
    if (!(flags_ & kInitialized)) return false;
    if ((flags_ & kClosingFlag) && !open && !HasPendingTransform()) {
      CloseSocket();
      return false;
    }
  }
  if (crypto_) {
    ProcessSendQueue();
    if (!(flags_ & kInitialized)) return false;
    ProcessReceiveQueue();
    if (!(flags_ & kInitialized)) return false;
  }
  return true;
}

bool UDPSocketBase::SendQueued() {
  TLScopedLock guard(lockA_);
  return SendQueuedHeld();
}

bool UDPSocketBase::SendQueuedHeld() {
  if ((flags_ & kInitialized) && !crypto_ && !(flags_ & (kSendWouldBlock | kAnnouncePending))) {
    const bool open = SendPump();
    if (!(flags_ & kInitialized)) return false;
    if ((flags_ & kClosingFlag) && !open && !HasPendingTransform()) {
      CloseSocket();
      return false;
    }
    return true;
  }
  return UpdateHeld();
}

// ---- receiving ----

void UDPSocketBase::DispatchDatagram(const sockaddr_in& source, const tl_uint8* data, tl_uint32 length) {
  tl_int32 id = FindChannel(source);
  if (crypto_) {
    tl_uint8 first;
    if (id >= 0) {
      first = channels_[id]->fresh;
    } else if (HasPendingReceiveFrom(source)) {
      first = 0;
    } else {
      // A new peer: the sink decides before anything is queued.
      if (HasSink()) {
        tl_int32 answer = Emit(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0, data, length, &source);
        if (answer != 0 && answer != 1) return;
        if (!(flags_ & kInitialized) || !crypto_) return;  // the sink closed the socket or the stage
      }
      first = 1;
    }
    if (QueueReceive(source, data, length, first) && id >= 0)
      if (UDPChannel* channel = ChannelAt(id)) channel->fresh = 0;
    return;
  }
  if (id < 0)
    OnUnknownPeerData(source, data, length);
  else
    OnChannelData(id, data, length);
}

void UDPSocketBase::OnChannelData(tl_int32 id, const tl_uint8* data, tl_uint32 length) {
  UDPChannel* channel = OpenChannelAt(id);
  if (!channel || channel->state == UDPChannel::kClosing) return;
  bool readable = false;
  tl_uint32 stored;
  {
    StreamReference<UDPInputStream> hold(channel->input());
    stored = channel->input()->Deliver(data, length, &readable);
  }
  if (HasSink()) {
    if (stored == 0) Emit(TLNW::SOCKET_EVENT_DROPPED, id, data, length);
    if (readable && OpenChannelAt(id)) Emit(TLNW::SOCKET_EVENT_RECEIVED, id, nullptr, 0);
  }
  if (UDPChannel* still = OpenChannelAt(id)) still->tolerance = tolerance_;
}

void UDPSocketBase::OnUnknownPeerData(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length) {
  if (!HasSink()) return;
  tl_int32 answer = Emit(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0, data, length, &address);
  if (answer != 0 && answer != 1) return;
  AcceptPeer(address, data, length);
}

void UDPSocketBase::AcceptPeer(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length) {
  if (flags_ & kClosingFlag) return;
  if (!(flags_ & kInitialized)) return;  // the sink closed the socket
  tl_int32 id = OpenChannelFor(address);
  UDPChannel* channel = OpenChannelAt(id);
  if (!channel) return;
  channel->fresh = 0;
  bool readable = false;
  tl_uint32 stored = channel->input()->Deliver(data, length, &readable);
  if (flags_ & kAnnounceAtOnce) {
    if (stored == 0) Emit(TLNW::SOCKET_EVENT_DROPPED, id, data, length);
    if (readable && OpenChannelAt(id)) Emit(TLNW::SOCKET_EVENT_RECEIVED, id, nullptr, 0);
  }
}

void UDPSocketBase::ReceiveLoop() {
  for (;;) {
    if (!(flags_ & kInitialized) || !buffer_) return;
    sockaddr_in source{};
    tl_int32 error = 0;
    tl_int32 received = ReceiveDatagram(buffer_, maxMessageSize_, &source, &error);
    if (received > 0) {
      // A length beyond the buffer would be the socket call's fault; never read past it.
      tl_uint32 length = static_cast<tl_uint32>(received);
      if (length > maxMessageSize_) length = maxMessageSize_;
      DispatchDatagram(source, buffer_, length);
      continue;
    }
    if (received == 0) {
      // An empty datagram from a peer ends its channel; from an address without a
      // channel it is ignored.
      if (UDPChannel* channel = OpenChannelAt(FindChannel(source))) channel->Shutdown();
      return;
    }
    switch (error) {
      case 10004: case 10036: case 10040:
        return;
      case 10014: case 10022: case 10038: case 10045: case 10056: case 10058:
        TL_PANIC("Logical error. recvfrom() invoked with invalid parameters.");
        return;
      case 10035:
        flags_ |= kReceiveWouldBlock;
        return;
      case 10049: case 10065: {
        tl_int32 id = FindChannel(source);
        if (id < 0) return;
        ToleranceTick(id);
        continue;
      }
      case 10052: case 10054: case 10060: {
        tl_int32 id = FindChannel(source);
        if (id < 0) return;
        UDPChannel* channel = ChannelAt(id);
        if (!channel) TL_PANIC("Given channel id is invalid");
        channel->Shutdown();
        CloseChannel(id);
        continue;
      }
      default:
        for (tl_uint32 i = 0; i < channels_.size(); ++i) {
          if (channels_[i]->state == UDPChannel::kClosed) continue;
          channels_[i]->Shutdown();
          CloseChannel(static_cast<tl_int32>(i));
        }
        CloseSocket();
        return;
    }
  }
}

// ---- sending ----

tl_int32 UDPSocketBase::SendTo(const void* data, tl_uint32 length, const sockaddr_in& address) {
  tl_int32 error = 0;
  tl_int32 sent = SendDatagram(data, length, address, &error);
  if (sent > 0) return kSent;
  if (sent == 0) return kTryLater;
  switch (error) {
    case 10004: case 10036: case 10040: case 10055:
      return kTryLater;
    case 10035:
      flags_ |= kSendWouldBlock;
      return kTryLater;
    case 10049: case 10051: case 10065: {
      tl_int32 id = FindChannel(address);
      if (id < 0) return kChannelClosed;  // nobody left to tell
      if (!ToleranceTick(id)) return kChannelClosed;
      return (flags_ & kDropOnUnreachable) ? kSent : kTryLater;
    }
    case 10050: case 10093:
      CloseAll(true);
      return kChannelClosed;
    case 10052: case 10053: case 10054: case 10060: {
      tl_int32 id = FindChannel(address);
      if (UDPChannel* channel = OpenChannelAt(id)) {
        channel->Shutdown();
        CloseChannel(id);
      }
      return kChannelClosed;
    }
    default:
      TL_PANIC("Logical error. sendto() invoked with invalid parameters.");
      return kTryLater;
  }
}

bool UDPSocketBase::SendChannelPacket(UDPChannel* channel, tl_int32 id) {
  UDPOutputStream* output = channel->output();
  StreamReference<UDPOutputStream> hold(output);
  bool result = false;
  tl_uint32 length = output->GetNextPacketLength();
  if (length == 0) {
    result = false;
  } else if (static_cast<tl_uint64>(length) + overhead_ > maxMessageSize_) {
    output->ConsumePacket();
    result = true;
  } else if (std::pair<const tl_uint8*, tl_uint8> packet = output->GetNextPacket(); packet.first) {
    bool handed;
    if (crypto_) {
      handed = QueueSend(channel->address(), packet.first, length, packet.second);
      if (handed) output->ClearFirstPacketFlag();
    } else {
      handed = SendTo(packet.first, length, channel->address()) == kSent;
    }
    if (handed) {
      // The send may have closed the channel (an unreachable peer with the drop flag).
      if (channel->state != UDPChannel::kClosed) {
        output->ConsumePacket();
        channel->tolerance = tolerance_;
        if (HasSink() && !output->HasPendingPacket()) Emit(TLNW::SOCKET_EVENT_SENT, id, nullptr, 0);
      }
      result = true;
    }
  }
  return result;
}

bool UDPSocketBase::SendPump() {
  bool anyOpen;
  bool anySent;
  do {
    anyOpen = false;
    anySent = false;
    for (tl_uint32 i = 0; i < channels_.size(); ++i) {
      UDPChannel* channel = channels_[i];
      tl_int32 id = static_cast<tl_int32>(i);
      if (channel->state == UDPChannel::kClosing && !channel->output()->HasPendingPacket()) CloseChannel(id);
      if (channel->state != UDPChannel::kClosed) anyOpen = true;
      if (channel->HasPendingOutput() && SendChannelPacket(channel, id)) anySent = true;
      if (!(flags_ & kInitialized)) return false;
    }
  } while (anySent);
  return anyOpen;
}

// ---- closing ----

void UDPSocketBase::CloseChannel(tl_int32 id) {
  if (!ChannelAt(id)) TL_PANIC("Channel state not sane. Logical Error.");
  if (HasSink()) Emit(TLNW::SOCKET_EVENT_CLOSE, id, nullptr, 0);
  ReleaseChannelId(id);
}

void UDPSocketBase::CloseChannelHeld(tl_int32 id) {
  UDPChannel* channel = ChannelAt(id);
  if (!channel || channel->state == UDPChannel::kClosed) return;
  channel->Shutdown();
  CloseChannel(id);
}

bool UDPSocketBase::ToleranceTick(tl_int32 id) {
  UDPChannel* channel = ChannelAt(id);
  if (!channel) TL_PANIC("Given channel id is invalid");
  if (channel->tolerance != 0) {
    if (channel->tolerance > 0) --channel->tolerance;
    return true;
  }
  if (HasSink() && Emit(TLNW::SOCKET_EVENT_TIMEOUT, id, nullptr, 0) == 2) return true;
  if (channel->state == UDPChannel::kClosed) return false;  // the sink closed it meanwhile
  channel->Shutdown();
  CloseChannel(id);
  return false;
}

void UDPSocketBase::CloseAll(bool final) {
  for (UDPChannel* channel : channels_)
    if (channel->state != UDPChannel::kClosed) channel->Shutdown();
  if (!final) {
    flags_ |= kClosingFlag;
    return;
  }
  for (tl_uint32 i = 0; i < channels_.size(); ++i)
    if (channels_[i]->state != UDPChannel::kClosed) CloseChannel(static_cast<tl_int32>(i));
  CloseSocket();
}

void UDPSocketBase::CloseSocket() {
  if (!(flags_ & kInitialized)) return;
  SetMessageBuffer(0);
  {
    TLScopedLock guard(lockB_);
    for (UDPChannel* channel : channels_)
      if (channel->state != UDPChannel::kClosed) TL_PANIC("Channel not closed.");
    for (UDPChannel* channel : channels_) NetworkDelete(channel);
    channels_.clear();
    addressMap_.clear();
    addressMap_.rehash(8);
    free_.clear();
  }
  CloseHandle();
  flags_ &= ~static_cast<tl_uint32>(kClosingFlag | kSendWouldBlock | kReceiveWouldBlock | kBound | kInitialized);
}

// ---- options and sizes ----

bool UDPSocketBase::GetMemoryOption(tl_int32 kind, void* value, tl_int32* length, bool* result) {
  tl_uint32 out;
  switch (kind) {
    case kOptionMaxMessageSize:
      if (maxMessageSize_ == 0) return false;
      out = maxMessageSize_;
      break;
    case kOptionTolerance: out = static_cast<tl_uint32>(static_cast<tl_int32>(tolerance_)); break;
    case kOptionDropOnUnreachable: out = (flags_ & kDropOnUnreachable) ? 1 : 0; break;
    case kOptionReceiveBufferSize: out = receiveBufferSize_; break;
    case kOptionSendBufferSize: out = sendBufferSize_; break;
    case kOptionDatagram: out = 1; break;
    case kOptionAnnounceAtOnce: out = (flags_ & kAnnounceAtOnce) ? 1 : 0; break;
    default: return false;
  }
  tl_int32 given = *length;
  *length = 4;
  *result = given >= 4;
  if (*result) std::memcpy(value, &out, 4);
  return true;
}

bool UDPSocketBase::SetMemoryOption(tl_int32 kind, const void* value, tl_int32* length, bool* result) {
  if (kind != kOptionTolerance && kind != kOptionDropOnUnreachable && kind != kOptionReceiveBufferSize &&
      kind != kOptionSendBufferSize && kind != kOptionDatagram && kind != kOptionAnnounceAtOnce)
    return false;
  tl_int32 given = *length;
  *length = 4;
  *result = false;
  if (given < 4) return true;
  tl_int32 in;
  std::memcpy(&in, value, 4);
  switch (kind) {
    case kOptionTolerance:
      if (in < -32768 || in > 32767) return true;
      tolerance_ = static_cast<tl_int16>(in);
      break;
    case kOptionDropOnUnreachable:
      flags_ = in ? (flags_ | kDropOnUnreachable) : (flags_ & ~static_cast<tl_uint32>(kDropOnUnreachable));
      break;
    case kOptionReceiveBufferSize: receiveBufferSize_ = static_cast<tl_uint32>(in); break;
    case kOptionSendBufferSize: sendBufferSize_ = static_cast<tl_uint32>(in); break;
    case kOptionDatagram: return true;  // read-only
    case kOptionAnnounceAtOnce:
      flags_ = in ? (flags_ | kAnnounceAtOnce) : (flags_ & ~static_cast<tl_uint32>(kAnnounceAtOnce));
      break;
  }
  *result = true;
  return true;
}

void UDPSocketBase::ApplyMaxPacketSize(tl_uint32 size) {
  tl_uint32 limit = size > overhead_ ? size - overhead_ : 0;
  for (UDPChannel* channel : channels_)
    if (channel->state != UDPChannel::kClosed) channel->output()->SetMaxPacketSize(limit);
}

bool UDPSocketBase::SetMessageBuffer(tl_uint32 size) {
  if (buffer_) {
    TLKR::TLAllocator* heap = TLFindHeapOfBuffer(buffer_);
    if (heap) heap->Free(buffer_);
    buffer_ = nullptr;
  }
  maxMessageSize_ = 0;
  if (size == 0) return true;
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  if (!heap) return false;
  buffer_ = static_cast<tl_uint8*>(heap->AllocateAligned(size, 4));
  if (!buffer_) return false;
  maxMessageSize_ = size;
  return true;
}

}  // namespace TLNWD
