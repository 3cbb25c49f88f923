/*
 * Frames packets and sorts received ones into one queue per kind, from which callers take them.
 * Receive handles a datagram as one whole packet on channel 0, and on other channels assembles
 * packets from a byte stream that may split them anywhere. Records are owned by the storage,
 * either in a queue or as the one being assembled. The phase is read through a pointer at each
 * check, so the pointed-to value must outlive the storage.
 */
#include "Source/Net/PacketStorage.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"

namespace NS_ZARN {

namespace {

tl_int32 ReadWord(const tl_uint8* p) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 |
                               static_cast<tl_uint32>(p[2]) << 16 | static_cast<tl_uint32>(p[3]) << 24);
}

void WriteWord(tl_uint8* p, tl_int32 value) {
  const tl_uint32 v = static_cast<tl_uint32>(value);
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
  p[2] = static_cast<tl_uint8>(v >> 16);
  p[3] = static_cast<tl_uint8>(v >> 24);
}

}  // namespace

// Gates taking, not arrival: before the in-world phase a kind such as 12 is queued by Receive but
// stays out of reach of Take until the phase changes.
bool PassesPhaseGate(tl_int32 kind, tl_int32 phase) {
  if (kind < 0 || kind >= kPacketKinds) return false;
  if (phase == kPhaseInWorld) return true;
  return (kind >= 5 && kind <= 11) || kind == 14 || kind == 15 || kind == 23;
}

bool DroppedBeforeInWorld(tl_int32 kind) {
  return kind == 1 || kind == 3 || kind == 4 || kind == 16 || kind == 17 || kind == 18;
}

bool IsUnusedKind(tl_int32 kind) {
  return kind == 2 || kind == 22 || (kind >= 24 && kind <= 31) || kind == 38 || kind == 52;
}

// The caller provides room for the header plus size bytes. A null payload still writes the size
// word and leaves the payload bytes as they were.
void FramePacket(tl_uint8* out, tl_int32 kind, const void* payload, tl_int32 size) {
  WriteWord(out, kind);
  WriteWord(out + 4, size);
  if (size > 0 && payload) std::memcpy(out + kPacketHeaderSize, payload, static_cast<tl_size>(size));
}

PacketStorage::PacketStorage(const tl_int32* phase) : phase_(phase) {}

PacketStorage::~PacketStorage() {
  ClearAll();
  // The half-assembled record is in no queue, so ClearAll does not reach it.
  if (current_) DeleteRecord(current_);
}

// Returns a complete record or null; when the payload allocation fails, the record block is
// released first. Size 0 is valid and leaves the payload null.
PacketStorage::Record* PacketStorage::NewRecord(tl_int32 size) {
  void* block = TLAllocate(sizeof(Record), alignof(Record), GetNetHeap());
  if (!block) return nullptr;
  Record* record = static_cast<Record*>(block);
  record->next = nullptr;
  record->size = size;
  record->payload = nullptr;
  if (size > 0) {
    record->payload = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(size), 8, GetNetHeap()));
    if (!record->payload) {
      TLDeallocate(block);
      return nullptr;
    }
  }
  return record;
}

void PacketStorage::DeleteRecord(Record* record) {
  if (!record) return;
  TLDeallocate(record->payload);
  TLDeallocate(record);
}

bool PacketStorage::Accepts(tl_int32 kind) const {
  if (kind < 0 || kind >= kPacketKinds || IsUnusedKind(kind)) return false;
  if (*phase_ != kPhaseInWorld && DroppedBeforeInWorld(kind)) return false;
  return true;
}

// Takes ownership of the record and indexes by kind unchecked, so callers run Accepts first. Over
// the limit the oldest records are deleted, which keeps the newest data.
void PacketStorage::Append(tl_int32 kind, Record* record, tl_int32 limit) {
  Queue& q = queues_[kind];
  if (q.tail) {
    q.tail->next = record;
  } else {
    q.head = record;
  }
  q.tail = record;
  ++q.count;
  while (q.count > limit) {
    Record* oldest = q.head;
    q.head = oldest->next;
    if (!q.head) q.tail = nullptr;
    --q.count;
    DeleteRecord(oldest);
  }
}

// Forgets the partial header and payload only; packets already queued stay available.
void PacketStorage::ResetStream() {
  headerPosition_ = 0;
  headerMissing_ = kPacketHeaderSize;
  if (current_) DeleteRecord(current_);
  current_ = nullptr;
  currentKind_ = -1;
  payloadPosition_ = 0;
  payloadMissing_ = 0;
}

// Between calls the header and payload counters keep the stream position: a 20-byte payload
// arriving as 12 bytes and then 8 leaves 8 missing after the first call. Stream bytes must
// therefore come in order and without gaps.
PacketStorage::ReceiveResult PacketStorage::Receive(const tl_uint8* bytes, tl_int32 count, tl_int32 channel) {
  if (!bytes || count <= 0) return kNothingQueued;
  if (channel == 0) {
    if (count < kPacketHeaderSize || count > kPacketMaxSize) return kNothingQueued;
    const tl_int32 kind = ReadWord(bytes);
    const tl_int32 size = ReadWord(bytes + 4);
    // The size word is the peer's: compared with what arrived, never added to.
    if (kind < 0 || kind >= kPacketKinds || size < 0 || size != count - kPacketHeaderSize) return kNothingQueued;
    if (!Accepts(kind)) return kNothingQueued;
    Record* record = NewRecord(size);
    if (!record) return kNothingQueued;
    if (size > 0) std::memcpy(record->payload, bytes + kPacketHeaderSize, static_cast<tl_size>(size));
    Append(kind, record, kDatagramQueueLimit);
    return kQueued;
  }
  ReceiveResult result = kNothingQueued;
  tl_int32 at = 0;
  while (at < count) {
    if (!current_) {
      const tl_int32 take = count - at < headerMissing_ ? count - at : headerMissing_;
      std::memcpy(header_ + headerPosition_, bytes + at, static_cast<tl_size>(take));
      headerPosition_ += take;
      headerMissing_ -= take;
      at += take;
      if (headerMissing_ > 0) break;
      const tl_int32 kind = ReadWord(header_);
      const tl_int32 size = ReadWord(header_ + 4);
      headerPosition_ = 0;
      headerMissing_ = kPacketHeaderSize;
      if (size < 0 || size > kPacketMaxPayload) {
        // Nothing after a header outside the format can be framed again.
        ResetStream();
        // The rest of this call's bytes is discarded, and this result replaces kQueued even if
        // earlier packets of the same call were queued.
        return kStreamBroken;
      }
      current_ = NewRecord(size);
      if (!current_) {
        ResetStream();
        return kStreamBroken;
      }
      currentKind_ = kind;
      payloadPosition_ = 0;
      payloadMissing_ = size;
    }
    if (payloadMissing_ > 0) {
      const tl_int32 take = count - at < payloadMissing_ ? count - at : payloadMissing_;
      std::memcpy(current_->payload + payloadPosition_, bytes + at, static_cast<tl_size>(take));
      payloadPosition_ += take;
      payloadMissing_ -= take;
      at += take;
    }
    // Tested in the same pass as the header, so a packet with no payload completes even when its
    // header ended the input.
    if (payloadMissing_ == 0) {
      Record* done = current_;
      current_ = nullptr;
      // The kind is judged only once the payload is consumed. Refusing it at the header would
      // leave its payload bytes to be read as the next header.
      if (Accepts(currentKind_)) {
        Append(currentKind_, done, kStreamQueueLimit);
        result = kQueued;
      } else {
        DeleteRecord(done);
      }
      currentKind_ = -1;
    }
  }
  return result;
}

// Removes the first non-empty record that fits and returns its size. Larger ones stay queued: with
// sizes 50 and 10 and a capacity of 20, the second is taken and the first remains. A result of 0
// also covers a closed phase gate, a bad kind and a null buffer.
tl_int32 PacketStorage::Take(tl_int32 kind, void* buffer, tl_int32 capacity) {
  if (kind < 0 || kind >= kPacketKinds || !PassesPhaseGate(kind, *phase_) || !buffer) return 0;
  Queue& q = queues_[kind];
  Record* before = nullptr;
  for (Record* r = q.head; r;) {
    if (r->size > capacity) {
      before = r;
      r = r->next;
      continue;
    }
    Record* const next = r->next;
    if (before) {
      before->next = next;
    } else {
      q.head = next;
    }
    // Taking the last record makes the last skipped one the tail, or null when none was skipped;
    // otherwise Append would link to a deleted record.
    if (q.tail == r) q.tail = before;
    --q.count;
    const tl_int32 size = r->size;
    if (size > 0) std::memcpy(buffer, r->payload, static_cast<tl_size>(size));
    DeleteRecord(r);
    // An empty record carries nothing a taker could tell from "none queued": it is dropped
    // and the take goes on to the records behind it.
    if (size > 0) return size;
    r = next;
  }
  return 0;
}

void PacketStorage::Clear(tl_int32 kind) {
  if (kind < 0 || kind >= kPacketKinds) return;
  Queue& q = queues_[kind];
  while (q.head) {
    Record* r = q.head;
    q.head = r->next;
    DeleteRecord(r);
  }
  q.tail = nullptr;
  q.count = 0;
}

void PacketStorage::ClearAll() {
  for (tl_int32 kind = 0; kind < kPacketKinds; ++kind) Clear(kind);
}

tl_int32 PacketStorage::GetCount(tl_int32 kind) const {
  return kind >= 0 && kind < kPacketKinds ? queues_[kind].count : 0;
}

// Counts 4 bytes on top of each payload, so records of 10 and 20 bytes give 38. It walks the whole
// queue and ignores the phase.
tl_int32 PacketStorage::GetTotalSize(tl_int32 kind) const {
  if (kind < 0 || kind >= kPacketKinds) return 0;
  tl_int32 total = 0;
  for (const Record* r = queues_[kind].head; r; r = r->next) total += r->size + 4;
  return total;
}

}  // namespace NS_ZARN
