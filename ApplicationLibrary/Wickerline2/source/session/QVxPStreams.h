// The message streams of a reliable datagram connection. The connection carries bytes;
// these streams frame every message written with its length (16 bits, most significant
// byte first) and hand a reader only whole messages: a reader that asks while a message
// is still arriving gets nothing of it.
//
// Both streams of a connection work on the engine socket's own streams of the connection
// (looked up at each use, so a stream never outlives what it reads) and share the lock
// the socket hands them. The socket layer's pump calls Receive and FlushPending once per
// pass of the middleware main thread.
//
// The length comes from the peer: it sizes at most one buffer of 65535 bytes per
// connection, an empty frame is consumed and dropped, and nothing is read past a frame.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLNW {
class TLSocket;
}

namespace TLWLD {

constexpr tl_uint32 kFrameHeaderSize = 2;
constexpr tl_uint32 kFrameLargestMessage = 65535;
constexpr tl_uint32 kFrameStatusWritable = 0x8000;

class QVxPOutputStream : public TLIO::TLPseudoAsyncOutputStream {
 public:
  QVxPOutputStream(TLNW::TLSocket* socket, tl_int32 connection, LightMutex* lock);
  QVxPOutputStream(const QVxPOutputStream&) = delete;
  QVxPOutputStream& operator=(const QVxPOutputStream&) = delete;
  ~QVxPOutputStream() override;

  void SetLastError(tl_int32 status) override { lastError_ = status; }
  tl_int32 GetLastError() override { return lastError_; }
  // One whole message: size on acceptance (sent at once, or kept and sent by
  // FlushPending), 0 when nothing was taken (empty or larger than 65535 bytes, a
  // message still pending, no connection stream, no memory).
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  // The largest message a Write sends at once (0 while one is pending).
  tl_uint32 GetWritableSize() override;
  void Close() override {}
  // Sends what it can of a pending message.
  void Flush() override { FlushPending(); }
  bool IsOpen() override;

  // kFrameStatusWritable when nothing is pending, else 0.
  tl_uint32 GetStatus();
  void FlushPending();
  bool HasPending();
  // Cuts the stream from its connection (it ended): nothing is written any more.
  void Detach();

 private:
  TLIO::TLOutputStream* Connection();
  void SendPendingLocked(TLIO::TLOutputStream* out);
  void ClearPendingLocked();

  TLNW::TLSocket* socket_;
  tl_int32 connection_;
  LightMutex* lock_;
  tl_uint8* pending_ = nullptr;  // the whole frame: length and payload
  tl_uint32 pendingSize_ = 0;    // frame bytes
  tl_uint32 pendingSent_ = 0;    // frame bytes written so far
  tl_uint32 pieceLimit_ = kFrameLargestMessage + kFrameHeaderSize;
  tl_int32 lastError_ = 0;
};

class QVxPInputStream : public TLIO::TLPseudoAsyncInputStream {
 public:
  QVxPInputStream(TLNW::TLSocket* socket, tl_int32 connection, LightMutex* lock);
  QVxPInputStream(const QVxPInputStream&) = delete;
  QVxPInputStream& operator=(const QVxPInputStream&) = delete;
  ~QVxPInputStream() override;

  void SetLastError(tl_int32 status) override { lastError_ = status; }
  tl_int32 GetLastError() override { return lastError_; }
  // Nothing (0) unless a whole message is here; reads within that message only and
  // moves on to the next when it is used up.
  tl_int32 Read(void* buffer, tl_int32 count) override;
  // A whole message is here.
  bool IsReadable() override;
  // The unread bytes of a whole message, else 0.
  tl_uint32 GetRemaining() override;
  tl_int64 Skip(tl_int64 count) override;
  void Close() override {}
  bool IsOpen() override;

  // Takes what the connection holds of the message being received (or the next one).
  void Receive();
  // Cuts the stream from its connection (it ended); a whole message already here stays
  // readable.
  void Detach();
  // Frames without payload dropped so far.
  tl_uint32 GetDroppedEmptyFrames() const { return droppedEmpty_; }

 private:
  TLIO::TLInputStream* Connection();
  bool IsReadyLocked() const { return message_ && received_ == messageSize_; }
  void ReceiveLocked();
  void DropMessageLocked();

  TLNW::TLSocket* socket_;
  tl_int32 connection_;
  LightMutex* lock_;
  tl_uint8 header_[kFrameHeaderSize] = {};
  tl_uint32 headerHave_ = 0;
  tl_uint8* message_ = nullptr;
  tl_uint32 messageSize_ = 0;
  tl_uint32 received_ = 0;
  tl_uint32 readPosition_ = 0;
  tl_uint32 discarding_ = 0;  // bytes of a frame without a buffer still to drop
  tl_uint32 droppedEmpty_ = 0;
  tl_int32 lastError_ = 0;
};

}  // namespace TLWLD
