/*
 * Carries a data stream and a voice stream for each channel in shared datagrams. A datagram starts
 * with a two-byte data length, low byte first, followed by the data bytes; whatever remains is
 * voice. SendChannelPacket joins the next packet of both streams in the message buffer, and
 * TakeApart splits a received datagram into the channel's two input streams. Stream ids hold the
 * channel in the low 16 bits and the stream kind in the 8 bits above, and StreamChannel resolves
 * them for the stream getters. Sizes set on streams are payload sizes, while the message buffer
 * also has room for the length word.
 */
#include "ClassLibrary/Extended/Network/Source/Xbox360/vdp/VDPSocket.h"

#include <algorithm>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

// ---- channel ----

VDPChannel::VDPChannel(IOStreamFactory* factory, tl_int32 id) : UDPChannel(factory, id) {
  voiceInput_ = NetworkNew<UDPInputStream>(alignof(UDPInputStream));
  if (!voiceInput_) TL_PANIC("Cannot Create InputStream.");
  // The channel holds this reference until its destructor, so the stream outlives each Open and
  // Reset.
  voiceInput_->AddReference();
  voiceInput_->SetHeaderFlag(false);
  voiceOutput_ = NetworkNew<UDPOutputStream>(alignof(UDPOutputStream));
  if (!voiceOutput_) TL_PANIC("Cannot Create OutputStream.");
  voiceOutput_->AddReference();
  voiceOutput_->SetHeaderFlag(false);
}

// Only the channel's own references are dropped; a stream that a caller acquired still counts that
// caller's reference.
VDPChannel::~VDPChannel() {
  voiceInput_->ReleaseReference();
  voiceOutput_->ReleaseReference();
}

bool VDPChannel::Open(const sockaddr_in& address, tl_uint32 inputSize, tl_uint32 outputSize, tl_int16 count,
                      tl_uint32 maxPayload) {
  // Room for the length word comes off first. A maximum no larger than the word gives 0 instead of
  // wrapping round to a huge size.
  tl_uint32 payload = maxPayload > VDPSocket::kLengthSize ? maxPayload - VDPSocket::kLengthSize : 0;
  voiceOutput_->SetMaxPacketSize(payload);
  if (!voiceInput_->Open(inputSize)) return false;
  if (!voiceOutput_->Open(outputSize)) {
    // Each failure undoes the steps before it, so a failed Open leaves no voice stream open.
    voiceInput_->Close();
    return false;
  }
  if (!UDPChannel::Open(address, inputSize, outputSize, count, payload)) {
    voiceInput_->Close();
    voiceOutput_->Close();
    voiceOutput_->CompleteClose();
    return false;
  }
  return true;
}

// Acts on an established channel only, so a repeated call does nothing. Input stops at once, but
// the outputs are merely closed: CompleteClose waits for Reset, and HasPendingOutput still reports
// packets of a closing channel.
void VDPChannel::Shutdown() {
  if (state != kEstablished) return;
  input_->Shut();
  voiceInput_->Shut();
  output_->Close();
  voiceOutput_->Close();
  state = kClosing;
}

bool VDPChannel::HasPendingOutput() {
  return state != kClosed && (output_->CanSendPacket() || voiceOutput_->CanSendPacket());
}

void VDPChannel::Reset() {
  if (state == kClosed) TL_PANIC("Tried to open channel in non-closed state.Logical error.");
  // The base does not know the voice streams, so they are finished here before it resets the rest.
  voiceInput_->Close();
  voiceOutput_->CompleteClose();
  UDPChannel::Reset();
}

// ---- socket ----

VDPSocket::VDPSocket(IOStreamFactory* factory)
    : Win32UDPSocket(factory, PlatformCalls(true), kMaxPayload + kLengthSize) {
  // Initialize reads this later and then leaves SO_BROADCAST unset.
  broadcast_ = false;
}

// The casts to VDPChannel throughout this class rely on channels being made here.
UDPChannel* VDPSocket::CreateChannel(tl_int32 id) {
  return NetworkNew<VDPChannel>(alignof(VDPChannel), factory_, id);
}

// Unlike the base version this takes a payload size, capped at kMaxPayload, and makes the buffer
// larger by the length word. Open channels get the new limit on both outputs at once.
bool VDPSocket::SetMaxMessageSize(tl_uint32 size) {
  if (size == 0) return SetMessageBuffer(0);
  tl_uint32 payload = std::min(size, kMaxPayload);
  if (!SetMessageBuffer(payload + kLengthSize)) return false;
  for (UDPChannel* channel : channels_) {
    // A closed channel receives its limit when it is opened.
    if (channel->state == UDPChannel::kClosed) continue;
    channel->output()->SetMaxPacketSize(payload);
    static_cast<VDPChannel*>(channel)->voiceOutput()->SetMaxPacketSize(payload);
  }
  return true;
}

bool VDPSocket::GetOption(tl_int32 kind, void* value, tl_int32* length) {
  // The base method locks lockA_ again, so this relies on the lock admitting the thread that
  // already holds it.
  TLScopedLock guard(lockA_);
  if (kind == kOptionMaxMessageSize && value && length && maxMessageSize_ != 0) {
    tl_int32 given = *length;
    *length = 4;
    if (given < 4) return false;
    // Reports what a caller can send, without the length word. While no size is set, the base
    // answers instead.
    tl_uint32 payload = maxMessageSize_ - kLengthSize;
    std::memcpy(value, &payload, 4);
    return true;
  }
  return Win32UDPSocket::GetOption(kind, value, length);
}

bool VDPSocket::SetOption(tl_int32 kind, const void* value, tl_int32* length) {
  if (kind == kOptionMaxMessageSize && value && length && *length >= 4) {
    tl_uint32 payload;
    std::memcpy(&payload, value, 4);
    tl_uint32 size = payload > 0xFFFFFFFFu - kLengthSize ? 0xFFFFFFFFu : payload + kLengthSize;
    return Win32UDPSocket::SetOption(kind, &size, length);
  }
  // A length below 4 comes here too, and the base rejects it after writing the needed 4.
  return Win32UDPSocket::SetOption(kind, value, length);
}

// An id of 0x00050003 splits into kind 5 and channel 3, and the kind must then equal kDataStreams
// or kVoiceStreams. The top 8 bits are ignored. The voice flag is written only for a valid kind,
// so callers set it beforehand.
VDPChannel* VDPSocket::StreamChannel(tl_int32 streamId, bool* voice) {
  if (streamId == -1) return nullptr;
  tl_int32 kind = (streamId >> 16) & 0xFF;
  if (kind != kDataStreams && kind != kVoiceStreams) return nullptr;
  *voice = kind == kVoiceStreams;
  return static_cast<VDPChannel*>(OpenChannelAt(streamId & 0xFFFF));
}

bool VDPSocket::IsConnected(tl_int32 channel) {
  // Masking lets callers pass a data or voice stream id as well as a bare channel number. The
  // value -1 is kept apart, since the mask would turn it into channel 65535.
  return Win32UDPSocket::IsConnected(channel == -1 ? -1 : (channel & 0xFFFF));
}

void VDPSocket::GetRemoteAddress(tl_uint32* address, tl_int32 channel) {
  Win32UDPSocket::GetRemoteAddress(address, channel == -1 ? -1 : (channel & 0xFFFF));
}

tl_uint16 VDPSocket::GetRemotePort(tl_int32 channel) {
  return Win32UDPSocket::GetRemotePort(channel == -1 ? -1 : (channel & 0xFFFF));
}

// The pointer comes without a reference; a caller that must keep the stream alive uses
// AcquireInputStream.
TLIO::TLInputStream* VDPSocket::GetInputStream(tl_int32 streamId) {
  TLScopedLock guard(lockA_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return nullptr;
  return voice ? static_cast<TLIO::TLInputStream*>(channel->voiceInput()) : channel->input();
}

TLIO::TLOutputStream* VDPSocket::GetOutputStream(tl_int32 streamId) {
  TLScopedLock guard(lockA_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return nullptr;
  return voice ? static_cast<TLIO::TLOutputStream*>(channel->voiceOutput()) : channel->output();
}

// Works under lock B, not lock A as GetInputStream does. The reference added here is given back by
// ReleaseInputStream with the same id.
TLIO::TLInputStream* VDPSocket::AcquireInputStream(tl_int32 streamId) {
  TLScopedLock guard(lockB_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return nullptr;
  UDPInputStream* stream = voice ? channel->voiceInput() : channel->input();
  stream->AddReference();
  return stream;
}

bool VDPSocket::ReleaseInputStream(tl_int32 streamId) {
  TLScopedLock guard(lockB_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return false;
  (voice ? channel->voiceInput() : channel->input())->ReleaseReference();
  return true;
}

TLIO::TLOutputStream* VDPSocket::AcquireOutputStream(tl_int32 streamId) {
  TLScopedLock guard(lockB_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return nullptr;
  UDPOutputStream* stream = voice ? channel->voiceOutput() : channel->output();
  stream->AddReference();
  return stream;
}

bool VDPSocket::ReleaseOutputStream(tl_int32 streamId) {
  TLScopedLock guard(lockB_);
  bool voice = false;
  VDPChannel* channel = StreamChannel(streamId, &voice);
  if (!channel) return false;
  UDPOutputStream* stream = voice ? channel->voiceOutput() : channel->output();
  // Flushed while the reference is still held, so what the caller wrote last is handed on before
  // the stream may go away.
  stream->Flush();
  stream->ReleaseReference();
  return true;
}

// ---- receiving ----

void VDPSocket::TakeApart(tl_int32 id, const tl_uint8* data, tl_uint32 length, bool events) {
  // Looks the channel up afresh after each delivery, because a listener called by Emit may have
  // closed it and the old pointer could be stale. A closing channel takes no more input.
  auto open = [&]() -> VDPChannel* {
    auto* channel = static_cast<VDPChannel*>(OpenChannelAt(id));
    return channel && channel->state != UDPChannel::kClosing ? channel : nullptr;
  };
  VDPChannel* channel = open();
  // At least one byte must follow the length word.
  if (!channel || length <= kLengthSize) return;
  // The bytes 0x2C 0x01 give 44 + 256 = 300.
  tl_uint32 dataLength = data[0] | (static_cast<tl_uint32>(data[1]) << 8);
  // A length reaching past the end makes the whole datagram void: 300 claimed in a datagram of 200
  // bytes is dropped before either stream sees it.
  if (dataLength > length - kLengthSize) return;
  // Copied, because the events below still need the address if the channel closes meanwhile.
  const sockaddr_in remote = channel->address();
  if (dataLength > 0) {
    bool readable = false;
    tl_uint32 stored = channel->input()->Deliver(data + kLengthSize, dataLength, &readable);
    // Events carry the entire datagram, length word and voice included, not just the part
    // delivered.
    if (events && !stored) Emit(TLNW::SOCKET_EVENT_DROPPED, id, data, length, &remote);
    if (events && readable) Emit(TLNW::SOCKET_EVENT_RECEIVED, id, data, length, &remote);
    channel = open();  // the sink may have closed it
    if (!channel) return;
  }
  // With 300 data bytes, everything after the first kLengthSize + 300 bytes is voice.
  if (length > dataLength + kLengthSize) {
    bool readable = false;
    tl_uint32 stored = channel->voiceInput()->Deliver(data + kLengthSize + dataLength,
                                                       length - kLengthSize - dataLength, &readable);
    if (events && !stored) Emit(TLNW::SOCKET_EVENT_DROPPED, id | kVoiceChannelBit, data, length, &remote);
    if (events && readable) Emit(TLNW::SOCKET_EVENT_RECEIVED, id, data, length, &remote);
    channel = open();
    if (!channel) return;
  }
  // A well-formed datagram proves the peer reachable, so the allowance that ToleranceTick draws on
  // while sending is refilled.
  channel->tolerance = tolerance_;
}

void VDPSocket::OnChannelData(tl_int32 id, const tl_uint8* data, tl_uint32 length) {
  TakeApart(id, data, length, HasSink());
}

void VDPSocket::OnUnknownPeerData(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length) {
  if (!HasSink()) return;
  // Too short to hold its length word: nothing to hand out.
  if (length <= kLengthSize) return;
  // The listener sees the bytes after the length word and decides: an answer of 0 or 1 admits the
  // peer, and any other leaves the datagram unused.
  tl_int32 answer = Emit(TLNW::SOCKET_EVENT_UNKNOWN_PEER, 0, data + kLengthSize, length - kLengthSize, &address);
  if (answer != 0 && answer != 1) return;
  // The listener may have closed the socket during the call, and no channel may be opened then.
  if ((flags_ & kClosingFlag) || !(flags_ & kInitialized)) return;
  tl_int32 id = OpenChannelFor(address);
  if (id < 0) return;
  // The first datagram is delivered to the new channel in any case; its events are raised only
  // with kAnnounceAtOnce.
  TakeApart(id, data, length, (flags_ & kAnnounceAtOnce) != 0);
}

// ---- sending ----

bool VDPSocket::SendChannelPacket(UDPChannel* base, tl_int32 id) {
  auto* channel = static_cast<VDPChannel*>(base);
  UDPOutputStream* data = channel->output();
  UDPOutputStream* voice = channel->voiceOutput();
  // These references keep both streams alive while Emit, CloseAll or CloseChannel may tear down
  // the channel. The Release guard gives them back on every way out.
  data->AddReference();
  voice->AddReference();
  struct Release {
    UDPOutputStream* a;
    UDPOutputStream* b;
    ~Release() {
      a->ReleaseReference();
      b->ReleaseReference();
    }
  } release{data, voice};

  tl_uint32 size = maxMessageSize_;
  tl_uint32 dataLength = data->GetNextPacketLength();
  tl_uint32 voiceLength = voice->GetNextPacketLength();
  // True means that something was sent or discarded and another call may bring more; false means
  // nothing moved on.
  if (dataLength == 0 && voiceLength == 0) return false;
  // A packet that can never fit is discarded, or it would block its queue for good. The size is
  // tested against the length word first so that the subtraction cannot wrap.
  if (size < kLengthSize || dataLength > size - kLengthSize) {
    if (dataLength) data->ConsumePacket();
    else voice->ConsumePacket();
    return true;
  }
  // Only the voice packet is discarded here; waiting data goes out with the next call.
  if (voiceLength > size - kLengthSize) {
    voice->ConsumePacket();
    return true;
  }
  const tl_uint8* dataPacket = dataLength ? data->GetNextPacket().first : nullptr;
  const tl_uint8* voicePacket = voiceLength ? voice->GetNextPacket().first : nullptr;
  if ((dataLength && !dataPacket) || (voiceLength && !voicePacket)) return false;
  // Voice rides along only if it fits whole. With room for 1000 bytes after the length word and
  // 700 of data, a voice packet of 300 goes too, while one of 301 stays queued for a later
  // datagram.
  bool withVoice = voiceLength && size - (kLengthSize + dataLength) >= voiceLength;
  // Written low byte first, as TakeApart reads it: 300 becomes 0x2C 0x01. A datagram with voice
  // alone carries 0.
  buffer_[0] = static_cast<tl_uint8>(dataLength);
  buffer_[1] = static_cast<tl_uint8>(dataLength >> 8);
  if (dataLength) std::memcpy(buffer_ + kLengthSize, dataPacket, dataLength);
  tl_uint32 total = kLengthSize + dataLength;
  if (withVoice) {
    std::memcpy(buffer_ + total, voicePacket, voiceLength);
    total += voiceLength;
  }
  // Packets leave their queues only after a successful send or a deliberate drop, so other errors
  // leave them waiting for a retry.
  auto consume = [&] {
    if (dataLength) data->ConsumePacket();
    if (withVoice) voice->ConsumePacket();
  };
  const sockaddr_in remote = channel->address();
  tl_int32 error = 0;
  tl_int32 sent = SendDatagram(buffer_, total, remote, &error);
  if (sent > 0) {
    if (static_cast<tl_uint32>(sent) != total)
      TL_PANIC("VDP transmission must not divide transmission unit.\nA logical error - This should already be taken care of.");
    consume();
    channel->tolerance = tolerance_;
    // Raised after the packets are consumed and only when the data queue is empty, so a burst of
    // data ends in one event.
    if (HasSink() && !data->HasPendingPacket()) Emit(TLNW::SOCKET_EVENT_SENT, id, nullptr, 0, &remote);
    return true;
  }
  if (sent == 0) return false;
  switch (error) {
    case 10004: case 10036: case 10040: case 10055:
      break;
    case 10035:
      // Makes WaitEvents poll the event until sending is possible again.
      flags_ |= kSendWouldBlock;
      break;
    case 10049: case 10051: case 10065:
      // ToleranceTick runs first and so counts the failure whether or not kDropOnUnreachable is
      // set. Without that flag the packet stays queued.
      if (ToleranceTick(id) && (flags_ & kDropOnUnreachable)) consume();
      break;
    case 10050: case 10093:
      // These codes end the whole socket, those of the next group only this channel.
      CloseAll(true);
      break;
    case 10052: case 10053: case 10054: case 10060:
      channel->Shutdown();
      CloseChannel(id);
      break;
    default:
      TL_PANIC("Logical error. sendto() invoked with invalid parameters.");
  }
  return false;
}

// ---- factory ----

TLNW::TLSocket* WinLiveVDPSocketFactory::CreateSocket(tl_uint32 flags) {
  // Follows the same steps as WinLiveUDPSocketFactory: null for refused flags or lack of memory,
  // and the stream factory is deleted here if no socket took it over.
  if (flags & TLNW::kCreateRefusedMask) return nullptr;
  const bool reliable = (flags & (TLNW::kCreateQvdp | TLNW::kCreateQvdpUnordered)) != 0;
  IOStreamFactory* streams = reliable ? static_cast<IOStreamFactory*>(NetworkNew<QVDPIOStreamFactory>(8))
                                      : NetworkNew<UDPIOStreamFactory>(alignof(UDPIOStreamFactory));
  if (!streams) return nullptr;
  VDPSocket* socket = NetworkNew<VDPSocket>(alignof(VDPSocket), streams);
  if (!socket) {
    NetworkDelete(streams);
    return nullptr;
  }
  return reliable ? MakeQvdpSocket(socket, flags, false) : socket;
}

}  // namespace TLNWD
