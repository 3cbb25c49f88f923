// The streams of a datagram channel. The socket pushes each received datagram into the
// input stream as one packet, and Read never crosses a packet; the writer fills the
// output stream and Flush ends a packet, which the socket takes out whole and sends as
// one datagram. Both are reference counted and lock every operation: the game thread and
// the socket's update use them at once.
#pragma once

#include <utility>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLReferenceCountObject.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPRingBuffer.h"

namespace TLNWD {

class UDPInputStream : public TLIO::TLPseudoAsyncInputStream, public TLUT::TLReferenceCountObject {
 public:
  enum State : tl_uint8 { kClosed = 0, kShut = 1, kOpen = 2 };

  void DeleteSelf() override;

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override;
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override;
  bool IsOpen() override;

  // Socket side.
  virtual bool Open(tl_uint32 size);
  // The stored payload length; 0 when the datagram was dropped.
  virtual tl_uint32 Deliver(const void* data, tl_uint32 length, bool* readable);
  virtual void Shut();
  void SetHeaderFlag(bool on);

 protected:
  tl_uint32 RemainingLocked();

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  UDPRingBuffer ring_;
  State state_ = kClosed;
  tl_uint32 packetLeft_ = 0;
  bool header_ = true;
};

class UDPOutputStream : public TLIO::TLPseudoAsyncOutputStream, public TLUT::TLReferenceCountObject {
 public:
  enum State : tl_uint8 { kClosed = 0, kClosing = 1, kOpen = 2 };
  static constexpr tl_uint32 kDefaultMaxPacket = 1232;

  ~UDPOutputStream() override;
  void DeleteSelf() override;

  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  // All or nothing: the whole length into the current packet, or 0.
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override;
  void Close() override;
  void Flush() override;
  bool IsOpen() override;

  // Socket side.
  virtual bool Open(tl_uint32 size);
  virtual bool CanSendPacket();
  virtual bool HasPendingPacket();
  virtual tl_uint32 GetNextPacketLength();
  // The oldest complete packet (null when none) and the first-packet byte.
  virtual std::pair<const tl_uint8*, tl_uint8> GetNextPacket();
  virtual void ConsumePacket();
  virtual void CompleteClose();
  void SetMaxPacketSize(tl_uint32 size);
  void SetHeaderFlag(bool on);
  void ClearFirstPacketFlag();

 protected:
  tl_uint32 MaxPacketSize() const { return maxPacket_; }
  void BeginPacket();
  void StoreLength();
  tl_uint32 NextPacketLengthLocked();

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  UDPRingBuffer ring_;
  State state_ = kClosed;
  tl_uint32 boundary_ = 0;
  tl_uint32 packetBytes_ = 0;
  tl_uint32 maxPacket_ = kDefaultMaxPacket;
  tl_uint32 flags_ = 1;  // bit 0: header
  tl_uint8* temp_ = nullptr;
  tl_uint32 tempSize_ = 0;
  bool pending_ = false;
  tl_uint8 firstPacket_ = 1;
};

}  // namespace TLNWD
