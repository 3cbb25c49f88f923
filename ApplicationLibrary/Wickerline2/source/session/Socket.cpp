#include <algorithm>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace {

template <class T>
T* NewOnMiddlewareHeap(TLNW::TLSocket* socket, tl_int32 connection, TLWLD::LightMutex* lock) {
  return new (alignof(T), TLWLD::GetMiddlewareHeap()) T(socket, connection, lock);
}

template <class T>
void DeleteStream(T*& stream) {
  if (stream) TLDelete(stream);
  stream = nullptr;
}

bool SetIntOption(TLNW::TLSocket* socket, tl_int32 kind, tl_int32 value) {
  tl_int32 length = 4;
  return socket->SetOption(kind, &value, &length);
}

}  // namespace

TLWLD::Socket::Socket(tl_uint32 protocol, const WLSocketDescriptor& description, const EngineSocketFactory& factory,
                      LightMutex* lockA, LightMutex* lockB)
    : protocol_(protocol),
      flags_(description.flags),
      port_(description.port),
      bufferSizeA_(description.bufferSizeA),
      bufferSizeB_(description.bufferSizeB),
      receiveBuffer_(description.receiveBuffer),
      factory_(factory),
      lockA_(lockA),
      lockB_(lockB) {
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    connection_[i] = -1;
    state_[i] = kSlotIdle;
    input_[i] = {nullptr, 0};
    output_[i] = {nullptr, 0};
  }
}

TLWLD::Socket::~Socket() {
  TLScopedLock guard(*lockB_);
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    DeleteStream(input_[i].stream);
    DeleteStream(output_[i].stream);
  }
  for (HeldInput& held : retiredInputs_) DeleteStream(held.stream);
  for (HeldOutput& held : retiredOutputs_) DeleteStream(held.stream);
  retiredInputs_.clear();
  retiredOutputs_.clear();
  DestroyEngineSocket();
}

void TLWLD::Socket::DestroyEngineSocket() {
  if (!engine_) return;
  engine_->SetEventListener(nullptr, false);
  TLNW::TLSocket* engine = engine_;
  engine_ = nullptr;
  if (factory_.destroy) factory_.destroy(engine);
}

bool TLWLD::Socket::UsesMessageStreams() const {
  return (flags_ & (WLSocketDescriptor::kFlagQvdp | WLSocketDescriptor::kFlagQvdpUnordered)) &&
         (flags_ & WLSocketDescriptor::kFlagMessageStreams);
}

bool TLWLD::Socket::Open() {
  if (engine_) return true;
  if (protocol_ == 0 || !factory_.create) return false;
  engine_ = factory_.create(protocol_, flags_);
  if (!engine_) return false;
  engine_->SetEventListener(this, false);
  if (flags_ & (WLSocketDescriptor::kFlagQvdp | WLSocketDescriptor::kFlagQvdpUnordered)) {
    if (GetConfiguration()->IsHeartBeatEnabled()) {
      SetIntOption(engine_, kSocketOptionSilenceTimeout, kSocketSilenceTimeoutMs);
    } else {
      SetIntOption(engine_, kSocketOptionHeartBeatInterval, 0);
      SetIntOption(engine_, kSocketOptionSilenceTimeout, 0);
    }
    if (flags_ & WLSocketDescriptor::kFlagStatistics) SetIntOption(engine_, kSocketOptionStatistics, 1);
  }
  if (receiveBuffer_) SetIntOption(engine_, kSocketOptionReceiveBuffer, receiveBuffer_);
  if (bufferSizeA_) SetIntOption(engine_, kSocketOptionBufferA, bufferSizeA_);
  if (bufferSizeB_) SetIntOption(engine_, kSocketOptionBufferB, bufferSizeB_);
  const bool opened = engine_->Bind(0, port_);
  if (opened) downHandled_ = false;
  return opened;
}

bool TLWLD::Socket::ConnectSlot(const TLWL::WLRefHandle& member, tl_int32 slot) {
  if (!engine_ || !IsSlot(slot)) return false;
  if (connection_[slot] != -1) return true;
  // Port 0 asks the system for a port: whatever it chose is ours.
  if (port_ != 0 && engine_->GetLocalPort(-1) != port_) {
    if (!engine_->Bind(0, port_)) return false;
    downHandled_ = false;
  }
  const tl_uint32 word = RemotePortWord(port_, member.GetValue16());
  const tl_uint16 remote = static_cast<tl_uint16>((word >> 16) ? (word >> 16) : word);
  state_[slot] = kSlotConnecting;
  tl_int32 id;
  {
    TLScopedLock guard(*lockB_);
    connectingSlot_ = slot;
    id = engine_->Connect(member.GetAddress(), remote);
    connectingSlot_ = -1;
    if (id >= 0 && connection_[slot] == -1) {
      const tl_int32 other = FindSlot(id);
      if (other >= 0 && other != slot) id = -1;  // the engine gave back a connection another slot holds
      else connection_[slot] = id;
    }
  }
  if (id < 0) {
    if (connection_[slot] == -1) state_[slot] = kSlotIdle;
    return false;
  }
  uses_[slot].AddRef();
  return true;
}

void TLWLD::Socket::DisconnectSlot(tl_int32 slot) {
  if (!engine_ || !IsSlot(slot) || connection_[slot] == -1) return;
  if (uses_[slot].GetCount() < 2 && (state_[slot] == kSlotConnecting || state_[slot] == kSlotConnected)) {
    state_[slot] = kSlotClosing;
    engine_->Close(connection_[slot]);
  }
  if (uses_[slot].GetCount() > 0) uses_[slot].Release();
}

void TLWLD::Socket::DisconnectAllSlots() {
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (connection_[i] == -1) continue;
    uses_[i].ResetCount();
    DisconnectSlot(i);
  }
}

bool TLWLD::Socket::IsSlotPending(tl_int32 slot) {
  if (!IsSlot(slot) || connection_[slot] == -1) return false;
  return state_[slot] == kSlotConnecting || state_[slot] == kSlotClosing;
}

bool TLWLD::Socket::IsSlotDisconnected(tl_int32 slot) {
  if (!engine_ || !IsSlot(slot) || connection_[slot] == -1) return true;
  if (state_[slot] == kSlotConnecting || state_[slot] == kSlotConnected || state_[slot] == kSlotClosing) return false;
  return !engine_->IsConnected(connection_[slot]);
}

bool TLWLD::Socket::AreAllSlotsIdle() {
  if (!engine_) return true;
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (connection_[i] == -1) continue;
    if (state_[i] != kSlotIdle || engine_->IsConnected(connection_[i])) return false;
  }
  return true;
}

void TLWLD::Socket::UpdateSocket() {
  if (!engine_) return;
  if (!engine_->Update() && !downHandled_) {
    DisconnectAllSlots();
    downHandled_ = true;
  }
}

void TLWLD::Socket::PumpStreams() {
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (input_[i].stream) input_[i].stream->Receive();
    if (output_[i].stream) output_[i].stream->FlushPending();
  }
}

tl_int32 TLWLD::Socket::FindSlot(tl_int32 connection) {
  if (connection < 0) return -1;
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (connection_[i] == connection) return i;
  }
  return -1;
}

tl_int32 TLWLD::Socket::GetConnectionId(tl_int32 slot) const { return IsSlot(slot) ? connection_[slot] : -1; }
tl_uint8 TLWLD::Socket::GetSlotState(tl_int32 slot) const { return IsSlot(slot) ? state_[slot] : kSlotIdle; }
tl_int32 TLWLD::Socket::GetSlotUseCount(tl_int32 slot) { return IsSlot(slot) ? uses_[slot].GetCount() : 0; }

TLIO::TLOutputStream* TLWLD::Socket::GetOutputStream(tl_int32 slot, bool withReference) {
  if (!engine_ || !IsSlot(slot) || connection_[slot] == -1) return nullptr;
  if (!UsesMessageStreams()) {
    return withReference ? engine_->AcquireOutputStream(connection_[slot]) : engine_->GetOutputStream(connection_[slot]);
  }
  HeldOutput& held = output_[slot];
  if (!held.stream) held.stream = NewOnMiddlewareHeap<QVxPOutputStream>(engine_, connection_[slot], lockA_);
  if (held.stream && withReference) ++held.holds;
  return held.stream;
}

TLIO::TLInputStream* TLWLD::Socket::GetInputStream(tl_int32 slot, bool withReference) {
  if (!engine_ || !IsSlot(slot) || connection_[slot] == -1) return nullptr;
  if (!UsesMessageStreams()) {
    return withReference ? engine_->AcquireInputStream(connection_[slot]) : engine_->GetInputStream(connection_[slot]);
  }
  HeldInput& held = input_[slot];
  if (!held.stream) {
    TLScopedLock guard(*lockB_);
    held.stream = NewOnMiddlewareHeap<QVxPInputStream>(engine_, connection_[slot], lockA_);
  }
  if (held.stream && withReference) ++held.holds;
  return held.stream;
}

bool TLWLD::Socket::ReleaseOutputStream(TLIO::TLOutputStream* stream) {
  if (!stream) return false;
  stream->Flush();
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (output_[i].stream && output_[i].stream == stream) {
      if (output_[i].holds > 0) --output_[i].holds;
      return true;
    }
  }
  for (tl_size i = 0; i < retiredOutputs_.size(); ++i) {
    if (retiredOutputs_[i].stream != stream) continue;
    if (--retiredOutputs_[i].holds <= 0) {
      DeleteStream(retiredOutputs_[i].stream);
      retiredOutputs_.erase(retiredOutputs_.begin() + static_cast<tl_int64>(i));
    }
    return true;
  }
  if (!engine_) return false;
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (connection_[i] != -1 && engine_->GetOutputStream(connection_[i]) == stream) {
      return engine_->ReleaseOutputStream(connection_[i]);
    }
  }
  return false;
}

bool TLWLD::Socket::ReleaseInputStream(TLIO::TLInputStream* stream) {
  if (!stream) return false;
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (input_[i].stream && input_[i].stream == stream) {
      if (input_[i].holds > 0) --input_[i].holds;
      return true;
    }
  }
  for (tl_size i = 0; i < retiredInputs_.size(); ++i) {
    if (retiredInputs_[i].stream != stream) continue;
    if (--retiredInputs_[i].holds <= 0) {
      DeleteStream(retiredInputs_[i].stream);
      retiredInputs_.erase(retiredInputs_.begin() + static_cast<tl_int64>(i));
    }
    return true;
  }
  if (!engine_) return false;
  for (tl_int32 i = 0; i < kMemberSlotCount; ++i) {
    if (connection_[i] != -1 && engine_->GetInputStream(connection_[i]) == stream) {
      return engine_->ReleaseInputStream(connection_[i]);
    }
  }
  return false;
}

void TLWLD::Socket::RetireStreamsLocked(tl_int32 slot) {
  HeldInput& in = input_[slot];
  if (in.stream) {
    if (in.holds <= 0 || !TLWL::WLVectorAppend(retiredInputs_, in)) DeleteStream(in.stream);
  }
  in = {nullptr, 0};
  HeldOutput& out = output_[slot];
  if (out.stream) {
    if (out.holds <= 0 || !TLWL::WLVectorAppend(retiredOutputs_, out)) DeleteStream(out.stream);
  }
  out = {nullptr, 0};
}

bool TLWLD::Socket::GetConnectionStatistics(tl_int32 slot, TLNW::TLChannelStatistics* out) {
  if (!out || !engine_ || !IsSlot(slot) || connection_[slot] == -1) return false;
  if (!(flags_ & WLSocketDescriptor::kFlagStatistics)) return false;
  return engine_->GetChannelStatistics(connection_[slot], out);
}

tl_int32 TLWLD::Socket::OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) {
  switch (event.kind) {
    case TLNW::SOCKET_EVENT_OPEN:
      OnEstablished(event);
      return 0;
    case TLNW::SOCKET_EVENT_UNKNOWN_PEER:
      return listener_ && listener_->OnConnectionRequest(this, event) ? 1 : 2;
    case TLNW::SOCKET_EVENT_OPEN_FAILED:
    case TLNW::SOCKET_EVENT_CLOSE:
      OnEnded(event);
      return 0;
    default:
      return 0;
  }
}

void TLWLD::Socket::OnEstablished(const TLNW::TLSocketEvent& event) {
  tl_int32 slot = FindSlot(event.channel);
  // An engine that reports the connection open inside its own connect call.
  if (slot < 0 && IsSlot(connectingSlot_) && event.channel >= 0) {
    TLScopedLock guard(*lockB_);
    if (connection_[connectingSlot_] == -1) {
      connection_[connectingSlot_] = event.channel;
      slot = connectingSlot_;
    }
  }
  const bool known = slot >= 0;
  if (!listener_) return;
  tl_int32 resolved = listener_->ResolveConnection(this, slot, event);
  if (!known) {
    if (!IsSlot(resolved) || event.channel < 0) return;  // nobody claims it
    {
      TLScopedLock guard(*lockB_);
      if (connection_[resolved] != -1) return;  // the member is connected on this socket already
      connection_[resolved] = event.channel;
    }
    uses_[resolved].ResetCount();
    uses_[resolved].AddRef();
    slot = resolved;
  } else if (!IsSlot(resolved)) {
    return;
  }
  state_[slot] = kSlotConnected;
  listener_->OnConnected(this, slot);
}

void TLWLD::Socket::OnEnded(const TLNW::TLSocketEvent& event) {
  const tl_int32 slot = FindSlot(event.channel);
  if (slot < 0) return;
  // What the peer sent and nobody read, up to the cap.
  tl_uint8* bytes = nullptr;
  tl_uint32 count = 0;
  TLIO::TLInputStream* in = input_[slot].stream;
  if (!in && engine_) in = engine_->GetInputStream(connection_[slot]);
  if (in) {
    tl_uint32 available = in->GetRemaining();
    if (available >= 1 && available <= kDisconnectBytesLimit) {
      bytes = static_cast<tl_uint8*>(TLAllocate(kDisconnectBytesLimit, 16, GetMiddlewareHeap()));
      while (bytes && available > 0 && count + available <= kDisconnectBytesLimit) {
        tl_int32 got = in->Read(bytes + count, static_cast<tl_int32>(available));
        if (got <= 0) break;
        count += std::min(static_cast<tl_uint32>(got), available);
        available = in->GetRemaining();
      }
    }
  }
  uses_[slot].ResetCount();
  state_[slot] = kSlotIdle;
  // Holders of the streams read and write nothing from now on (their lock is lock A).
  if (input_[slot].stream) input_[slot].stream->Detach();
  if (output_[slot].stream) output_[slot].stream->Detach();
  {
    TLScopedLock guard(*lockB_);
    connection_[slot] = -1;
    RetireStreamsLocked(slot);
  }
  if (listener_) listener_->OnDisconnected(this, slot, event, bytes, count);
  if (bytes) TLDeallocate(bytes);
}
