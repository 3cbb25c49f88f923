// The transform stage of the datagram socket base: datagrams queued in FIFO order on
// their way out (after the send pump took them from a channel) and on their way in
// (from the receive loop), passed through the crypto listener, and sent or handed to
// their channel. The bytes live in ring block allocators, released in the order they
// were reserved, so a request is freed only once every request before it has finished.
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPSocketBase.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace TLNWD {

namespace {

// The braces zero the request, so its block pointers stay null when a reservation is skipped; the
// queues take a null block as a datagram to drop.
UDPCryptoRequest* NewRequest() {
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  if (!heap) return nullptr;
  void* block = heap->AllocateAligned(sizeof(UDPCryptoRequest), alignof(UDPCryptoRequest));
  if (!block) return nullptr;
  return new (block) UDPCryptoRequest{};
}

// No destructor is run: a request is plain data, and the bytes it points to belong to the rings or
// the message buffer.
void DeleteRequest(UDPCryptoRequest* request) {
  TLKR::TLAllocator* heap = TLFindHeapOfBuffer(request);
  if (heap) heap->Free(request);
}

}  // namespace

bool UDPSocketBase::SetCryptoListener(TLNW::TLSocketCryptoListener* listener, tl_uint32 mode,
                                      tl_uint32 sendRingSize, tl_uint32 receiveRingSize, tl_uint32 overhead) {
  TLScopedLock guard(lockA_);
  if (crypto_ || !listener || mode > 2) {
    // Takes lock A a second time on this thread, so the lock has to admit its holder again.
    ClearCryptoListener();
    return false;
  }
  crypto_ = listener;
  cryptoMode_ = mode;
  sendRingSize_ = sendRingSize;
  receiveRingSize_ = receiveRingSize;
  overhead_ = overhead;
  FreeQueue(&sendQueue_);
  FreeQueue(&receiveQueue_);
  TLKR::TLAllocator* heap = GetNetworkService()->GetAllocator();
  // Every mode copies the datagrams into the two input rings; only mode 1 needs the output rings
  // too. If one allocation fails, ClearCryptoListener frees those that succeeded.
  bool ok = cryptoRings_[kSendInput].Allocate(heap, sendRingSize) &&
            cryptoRings_[kReceiveInput].Allocate(heap, receiveRingSize);
  if (ok && mode == 1)
    ok = cryptoRings_[kSendOutput].Allocate(heap, sendRingSize) &&
         cryptoRings_[kReceiveOutput].Allocate(heap, receiveRingSize);
  if (!ok) {
    ClearCryptoListener();
    return false;
  }
  return true;
}

void UDPSocketBase::ClearCryptoListener() {
  TLScopedLock guard(lockA_);
  // Code that calls out while holding a request compares this count before and after. A change
  // means the queues were freed and the request must not be touched.
  ++cryptoEpoch_;
  crypto_ = nullptr;
  cryptoMode_ = 0;
  // The rings go as a whole, so the blocks of queued requests need no release of their own;
  // FreeQueue deletes the requests without looking at their bytes.
  for (UDPRingBuffer& ring : cryptoRings_) ring.Free();
  sendRingSize_ = 0;
  receiveRingSize_ = 0;
  FreeQueue(&sendQueue_);
  FreeQueue(&receiveQueue_);
  overhead_ = 0;
}

void UDPSocketBase::FreeQueue(CryptoQueue* queue) {
  for (CryptoRequest* request = queue->head; request;) {
    CryptoRequest* next = request->next;
    DeleteRequest(request);
    request = next;
  }
  queue->head = queue->tail = nullptr;
}

// Also counts finished requests that are still held behind an unfinished one.
tl_uint32 UDPSocketBase::PendingSendCount() const {
  tl_uint32 n = 0;
  for (const CryptoRequest* request = sendQueue_.head; request; request = request->next) ++n;
  return n;
}

tl_uint32 UDPSocketBase::PendingReceiveCount() const {
  tl_uint32 n = 0;
  for (const CryptoRequest* request = receiveQueue_.head; request; request = request->next) ++n;
  return n;
}

bool UDPSocketBase::HasPendingReceiveFrom(const sockaddr_in& address) const {
  for (const CryptoRequest* request = receiveQueue_.head; request; request = request->next)
    if (AddressEquals(request->address, address)) return true;
  return false;
}

namespace {

void Append(UDPCryptoRequest* request, UDPCryptoRequest** head,
            UDPCryptoRequest** tail) {
  request->next = nullptr;
  if (*tail)
    (*tail)->next = request;
  else
    *head = request;
  *tail = request;
}

}  // namespace

// Copies the packet and leaves the transform to ProcessSendQueue. False means only that no request
// could be allocated. When a ring is full the request is queued all the same with a null block,
// and ProcessSendQueue drops it like a lost datagram.
bool UDPSocketBase::QueueSend(const sockaddr_in& address, const tl_uint8* packet, tl_uint32 length,
                              tl_uint8 first) {
  CryptoRequest* request = NewRequest();
  if (!request) return false;
  Append(request, &sendQueue_.head, &sendQueue_.tail);
  request->address = address;
  request->inputLength = length;
  // In place, the listener needs room to grow the packet: 100 bytes with an overhead of 16 reserve
  // 116, of which 100 are filled. The sum is 64-bit, and one that does not fit 32 bits leaves the
  // block null.
  tl_uint64 inputBlock = cryptoMode_ == 0 ? static_cast<tl_uint64>(length) + overhead_ : length;
  if (inputBlock <= 0xFFFFFFFFu) request->input = cryptoRings_[kSendInput].Reserve(static_cast<tl_uint32>(inputBlock));
  if (cryptoMode_ == 1) {
    tl_uint64 outputBlock = static_cast<tl_uint64>(length) + overhead_;
    if (outputBlock <= 0xFFFFFFFFu) {
      request->output = cryptoRings_[kSendOutput].Reserve(static_cast<tl_uint32>(outputBlock));
      if (request->output) request->outputCapacity = static_cast<tl_uint32>(outputBlock);
    }
  } else if (cryptoMode_ == 2) {
    // All requests share this buffer in mode 2, so a result is good only until the next transform.
    request->output = buffer_;
    request->outputCapacity = maxMessageSize_;
  }
  if (request->input) std::memcpy(request->input, packet, length);
  request->outputLength = 0;
  request->state = 1;
  request->first = first;
  return true;
}

// Unlike QueueSend, it runs the transform at once. A request the listener leaves waiting, or one
// whose channel is to be closed, is dealt with by ProcessReceiveQueue, as is the hand-over in
// modes 0 and 1.
bool UDPSocketBase::QueueReceive(const sockaddr_in& address, const tl_uint8* data, tl_uint32 length,
                                 tl_uint8 first) {
  CryptoRequest* request = NewRequest();
  if (!request) return false;
  Append(request, &receiveQueue_.head, &receiveQueue_.tail);
  request->address = address;
  if (cryptoMode_ == 1) {
    // No overhead is added on the way in: a transformed datagram may not be longer than the one
    // received.
    request->output = cryptoRings_[kReceiveOutput].Reserve(length);
    if (request->output) request->outputCapacity = length;
  } else if (cryptoMode_ == 2) {
    request->output = buffer_;
    request->outputCapacity = maxMessageSize_;
  }
  request->input = cryptoRings_[kReceiveInput].Reserve(length);
  if (request->input) std::memcpy(request->input, data, length);
  request->inputLength = length;
  request->outputLength = 0;
  request->first = first;
  // Without its blocks the datagram is lost, but the request stays in the queue so that blocks are
  // released in the order they were reserved.
  if (!request->input || (cryptoMode_ != 0 && !request->output)) {
    request->state = 2;
    return true;
  }
  tl_uint32 epoch = cryptoEpoch_;
  tl_int32 result = Transform(request, false);
  if (epoch != cryptoEpoch_) return true;  // the listener ended the stage: the request is gone
  request->state = result;
  // In mode 2 the result sits in the message buffer, which the next datagram received
  // overwrites: it is handed over now.
  if (request->state == 0 && cryptoMode_ == 2) HandReceived(request);
  return true;
}

// Runs the listener on one request and returns the request's next state; the caller stores it
// after checking the epoch, since the listener may have ended the stage. An answer of 1 keeps the
// request waiting for another attempt, and one outside 0 to 3 drops it.
tl_int32 UDPSocketBase::Transform(CryptoRequest* request, bool outgoing) {
  tl_uint32 ip;
  GetAddressIP(&ip, request->address);
  tl_uint16 port = GetAddressPort(request->address);
  tl_uint32 inputCapacity = request->inputLength;
  if (outgoing && cryptoMode_ == 0) inputCapacity += overhead_;
  tl_uint8* output = cryptoMode_ == 0 ? nullptr : request->output;
  tl_uint32 outputCapacity = cryptoMode_ == 0 ? 0 : request->outputCapacity;
  request->outputLength = 0;
  tl_int32 result =
      outgoing ? crypto_->TransformOutgoing(ip, port, GetAddressSubPort(request->address), request->input,
                                            inputCapacity, request->inputLength, output, outputCapacity,
                                            request->outputLength, request->first != 0)
               : crypto_->TransformIncoming(ip, port, GetAddressSubPort(request->address), request->input,
                                            inputCapacity, request->inputLength, output, outputCapacity,
                                            request->outputLength, request->first != 0);
  if (result < 0 || result > 3) return 2;
  // The result must lie inside the block it was written to.
  tl_uint32 room = cryptoMode_ == 0 ? inputCapacity : outputCapacity;
  // For a 100-byte packet sent in mode 0 with an overhead of 16 the room is 116, so a reported
  // length of 120 drops the datagram.
  if (result == 0 && request->outputLength > room) return 2;
  return result;
}

// Requests carry the peer's address, not a channel id, so a channel that closed while its datagram
// waited is simply not found.
void UDPSocketBase::CloseChannelOf(const sockaddr_in& address) {
  tl_int32 id = FindChannel(address);
  if (id >= 0) Close(id);
}

// Looks the channel up only now, because an earlier datagram in the queue may have opened or
// closed it. Without a channel, a datagram marked first opens one through AcceptPeer and any other
// is dropped.
void UDPSocketBase::HandReceived(CryptoRequest* request) {
  const tl_uint8* data = cryptoMode_ == 0 ? request->input : request->output;
  tl_uint32 length = request->outputLength;
  tl_int32 id = FindChannel(request->address);
  request->state = 2;  // before the hand-over, whose events may end the stage
  if (id >= 0)
    OnChannelData(id, data, length);
  else if (request->first)
    AcceptPeer(request->address, data, length);
}

// Transforms and sends in one pass, then releases the finished requests at the front. A request
// that must wait does not hold up those behind it, so later datagrams can go out earlier.
void UDPSocketBase::ProcessSendQueue() {
  const tl_uint32 epoch = cryptoEpoch_;
  for (CryptoRequest* request = sendQueue_.head; request; request = request->next) {
    if (request->state == 1) {
      if (!request->input || (cryptoMode_ != 0 && !request->output)) {
        request->state = 2;
      } else {
        tl_int32 result = Transform(request, true);
        if (epoch != cryptoEpoch_) return;
        request->state = result;
      }
    }
    if (request->state == 0) {
      const tl_uint8* data = cryptoMode_ == 0 ? request->input : request->output;
      tl_int32 sent = SendTo(data, request->outputLength, request->address);
      // Leaves before touching the request again when the stage has ended or the socket is no
      // longer initialised.
      if (epoch != cryptoEpoch_ || !(flags_ & kInitialized)) return;
      // In mode 2 the message buffer is shared by every request: one not sent now is
      // transformed again next time.
      if (sent == kTryLater)
        request->state = cryptoMode_ == 2 ? 1 : 0;
      else
        request->state = 2;
    }
    if (request->state == 3) {
      // Marked finished before the close, so the request is not left in state 3 and the channel is
      // not closed again on a later pass.
      request->state = 2;
      CloseChannelOf(request->address);
      if (epoch != cryptoEpoch_) return;
    }
  }
  // Stops at the first unfinished request: with states 2, 2, 1, 2 the first two are freed and the
  // last waits for the third.
  while (sendQueue_.head && sendQueue_.head->state == 2) {
    CryptoRequest* done = sendQueue_.head;
    sendQueue_.head = done->next;
    // Append writes through the tail, which would otherwise point to the request deleted below.
    if (!sendQueue_.head) sendQueue_.tail = nullptr;
    // The size must equal the one QueueSend reserved, 116 in the example of 100 bytes and an
    // overhead of 16. In mode 2 the output is the message buffer, so there is no second block.
    cryptoRings_[kSendInput].Release(done->input, cryptoMode_ == 0 ? done->inputLength + overhead_ : done->inputLength);
    if (cryptoMode_ == 1) cryptoRings_[kSendOutput].Release(done->output, done->outputCapacity);
    DeleteRequest(done);
  }
}

// Retries the requests the listener left waiting and hands over the transformed ones. Mode 2
// results were normally handed over in QueueReceive and arrive here finished, ready for release.
void UDPSocketBase::ProcessReceiveQueue() {
  const tl_uint32 epoch = cryptoEpoch_;
  for (CryptoRequest* request = receiveQueue_.head; request; request = request->next) {
    if (request->state == 1) {
      if (!request->input || (cryptoMode_ != 0 && !request->output)) {
        request->state = 2;
      } else {
        tl_int32 result = Transform(request, false);
        if (epoch != cryptoEpoch_) return;
        request->state = result;
      }
    }
    if (request->state == 0) {
      HandReceived(request);
      // The hand-over raises events, which can end the stage or close the socket, so the state is
      // checked before the request is read again.
      if (epoch != cryptoEpoch_ || !(flags_ & kInitialized)) return;
    }
    if (request->state == 3) {
      request->state = 2;
      CloseChannelOf(request->address);
      if (epoch != cryptoEpoch_) return;
    }
  }
  while (receiveQueue_.head && receiveQueue_.head->state == 2) {
    CryptoRequest* done = receiveQueue_.head;
    receiveQueue_.head = done->next;
    if (!receiveQueue_.head) receiveQueue_.tail = nullptr;
    // Incoming blocks were reserved without the overhead in every mode, so the plain input length
    // is the right size here.
    cryptoRings_[kReceiveInput].Release(done->input, done->inputLength);
    if (cryptoMode_ == 1) cryptoRings_[kReceiveOutput].Release(done->output, done->outputCapacity);
    DeleteRequest(done);
  }
}

}  // namespace TLNWD
