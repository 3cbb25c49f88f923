// The platform's voice-and-data socket: every datagram carries up to two parts for one
// peer, a data part from the channel's data stream and a voice part from its voice
// stream:
//   [0, 2)      D, the data part's length, little-endian
//   [2, 2 + D)  the data packet (with its 2-byte mark)
//   [2 + D, L)  the voice packet (no mark); absent when the datagram ends after the data
// Stream ids: the low 16 bits name the channel, bits 16-23 the stream kind (0 data,
// 2 voice). There is no transform stage.
#pragma once

#include "ClassLibrary/Extended/Network/Source/Win32/Win32UDPSocket.h"

namespace TLNWD {

class VDPChannel : public UDPChannel {
 public:
  VDPChannel(IOStreamFactory* factory, tl_int32 id);
  ~VDPChannel() override;

  bool Open(const sockaddr_in& address, tl_uint32 inputSize, tl_uint32 outputSize, tl_int16 tolerance,
            tl_uint32 maxPayload) override;
  void Shutdown() override;
  bool HasPendingOutput() override;
  void Reset() override;

  UDPInputStream* voiceInput() const { return voiceInput_; }
  UDPOutputStream* voiceOutput() const { return voiceOutput_; }

 private:
  UDPInputStream* voiceInput_ = nullptr;
  UDPOutputStream* voiceOutput_ = nullptr;
};

class VDPSocket : public Win32UDPSocket {
 public:
  static constexpr tl_uint32 kMaxPayload = 1230;
  static constexpr tl_uint32 kLengthSize = 2;
  enum : tl_int32 { kDataStreams = 0, kVoiceStreams = 2, kVoiceChannelBit = 0x20000 };

  explicit VDPSocket(IOStreamFactory* factory);

  bool IsConnected(tl_int32 channel) override;
  TLIO::TLInputStream* GetInputStream(tl_int32 streamId) override;
  TLIO::TLOutputStream* GetOutputStream(tl_int32 streamId) override;
  TLIO::TLInputStream* AcquireInputStream(tl_int32 streamId) override;
  bool ReleaseInputStream(tl_int32 streamId) override;
  TLIO::TLOutputStream* AcquireOutputStream(tl_int32 streamId) override;
  bool ReleaseOutputStream(tl_int32 streamId) override;
  void GetRemoteAddress(tl_uint32* address, tl_int32 channel) override;
  tl_uint16 GetRemotePort(tl_int32 channel) override;
  bool GetOption(tl_int32 kind, void* value, tl_int32* length) override;
  bool SetOption(tl_int32 kind, const void* value, tl_int32* length) override;
  tl_uint32 GetProtocolId() override { return 0x2000; }
  // No transform stage on this socket.
  bool SetCryptoListener(TLNW::TLSocketCryptoListener*, tl_uint32, tl_uint32, tl_uint32, tl_uint32) override {
    return false;
  }
  void ClearCryptoListener() override {}

  UDPChannel* CreateChannel(tl_int32 id) override;
  void OnUnknownPeerData(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length) override;
  void OnChannelData(tl_int32 channel, const tl_uint8* data, tl_uint32 length) override;
  bool SendChannelPacket(UDPChannel* channel, tl_int32 id) override;
  tl_int32 SendTo(const void*, tl_uint32, const sockaddr_in&) override { return 0; }
  bool SetMaxMessageSize(tl_uint32 size) override;

 private:
  // The channel of a stream id and whether it names the voice streams; null for -1, a
  // bad kind or a channel that is not open.
  VDPChannel* StreamChannel(tl_int32 streamId, bool* voice);
  void TakeApart(tl_int32 id, const tl_uint8* data, tl_uint32 length, bool events);
};

}  // namespace TLNWD
