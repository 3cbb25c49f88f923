/*
 * Writes and walks tagged records in one flat byte buffer, through a single cursor that building
 * and reading share. Typed fields go through Reserve, which aligns the cursor and checks the room,
 * so a reader finds them by asking for the same fields in the same order. When building, a header
 * goes out with size 0 and CloseRecord fills the size in. Sub-chunks borrow the parent's memory.
 */
#include "Source/Net/ZarnNetDataChunk.h"

#include <cstdio>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

namespace {

tl_uint32 Get16(const tl_uint8* p) { return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8; }
tl_uint32 Get32(const tl_uint8* p) { return Get16(p) | Get16(p + 2) << 16; }
void Put16(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}
void Put32(tl_uint8* p, tl_uint32 v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

ZarnNetDataChunk::ZarnNetDataChunk(tl_uint8* buffer, tl_uint32 capacity, bool reading)
    : reading_(reading), capacity_(capacity), buffer_(buffer) {
  if (!buffer_ && capacity_) {
    buffer_ = static_cast<tl_uint8*>(TLAllocate(capacity_, 16, TLGetDefaultHeap()));
    if (buffer_) {
      std::memset(buffer_, 0, capacity_);
      ownsBuffer_ = true;
    } else {
      capacity_ = 0;
    }
  }
}

ZarnNetDataChunk::~ZarnNetDataChunk() {
  if (ownsBuffer_) TLDeallocate(buffer_);
}

void ZarnNetDataChunk::Align(tl_uint32 n) {
  // The 64-bit sum cannot wrap near the top of the range. Cursor 13 with n 4 gives 16, or 14 if
  // the capacity is 14. n must not be 0.
  const tl_uint64 aligned = (static_cast<tl_uint64>(cursor_) + n - 1) / n * n;
  cursor_ = aligned > capacity_ ? capacity_ : static_cast<tl_uint32>(aligned);
}

void ZarnNetDataChunk::PutHeader(tl_uint32 at, tl_uint16 tag, tl_uint16 version, tl_uint32 size) {
  Put16(buffer_ + at, tag);
  Put16(buffer_ + at + 2, version);
  Put32(buffer_ + at + 4, size);
}

bool ZarnNetDataChunk::OpenRecord(tl_uint16 tag, tl_uint16 version) {
  CloseRecord();
  Align(4);
  if (static_cast<tl_uint64>(cursor_) + kHeaderSize > capacity_) {
    // With the cursor at the end, non-empty field writes that follow fail too, so the fields of
    // the dropped record do not land behind the one before it.
    cursor_ = capacity_;
    ++dropped_;
    std::fprintf(stderr, "online data: no room for a record of tag %u: it is left out\n", tag);
    return false;
  }
  header_ = ZarnNetRecordHeader{tag, version, 0, cursor_};
  PutHeader(cursor_, tag, version, 0);
  cursor_ += kHeaderSize;
  open_ = true;
  return true;
}

void ZarnNetDataChunk::CloseRecord() {
  if (!open_) return;
  // With the header at 16 and the cursor at 30 the size is 30 - 16 - 8 = 6; the padding up to the
  // next header at 32 is not counted.
  header_.size = cursor_ - header_.offset - kHeaderSize;
  if (!reading_) Put32(buffer_ + header_.offset + 4, header_.size);
  open_ = false;
}

void ZarnNetDataChunk::OpenSubChunk(tl_uint16 kind, tl_uint16 version, ZarnNetDataChunk& sub) {
  // If the record does not fit, the cursor is at the end, so sub gets capacity 0.
  OpenRecord(kind, version);
  if (sub.ownsBuffer_) TLDeallocate(sub.buffer_);
  sub.reading_ = reading_;
  sub.buffer_ = buffer_ ? buffer_ + cursor_ : nullptr;
  sub.capacity_ = capacity_ - cursor_;
  sub.cursor_ = 0;
  sub.open_ = false;
  sub.ownsBuffer_ = false;
  sub.dropped_ = 0;
}

void ZarnNetDataChunk::JoinSubChunk(ZarnNetDataChunk& sub) {
  // Close the last record in sub before joining: its size is not filled in here. The parent must
  // not write between OpenSubChunk and this call, as both would use the same bytes.
  const tl_uint64 moved = static_cast<tl_uint64>(cursor_) + sub.cursor_;
  cursor_ = moved > capacity_ ? capacity_ : static_cast<tl_uint32>(moved);
  dropped_ += sub.dropped_;
  CloseRecord();
}

const ZarnNetRecordHeader* ZarnNetDataChunk::NextRecord() {
  // Skips by the stored size, so a caller may read only part of a record. The end tag is returned
  // like any other; stopping at it is up to the caller.
  if (open_) SkipRecord();
  Align(4);
  if (static_cast<tl_uint64>(cursor_) + kHeaderSize > capacity_) return nullptr;
  const tl_uint8* p = buffer_ + cursor_;
  ZarnNetRecordHeader h{static_cast<tl_uint16>(Get16(p)), static_cast<tl_uint16>(Get16(p + 2)), Get32(p + 4),
                        cursor_};
  // A payload that runs past the end ends the walk: nothing behind it can be trusted.
  if (static_cast<tl_uint64>(cursor_) + kHeaderSize + h.size > capacity_) {
    cursor_ = capacity_;
    return nullptr;
  }
  cursor_ += kHeaderSize;
  header_ = h;
  open_ = true;
  return &header_;
}

void ZarnNetDataChunk::SkipRecord() {
  if (!open_) return;
  const tl_uint64 end = static_cast<tl_uint64>(header_.offset) + kHeaderSize + header_.size;
  cursor_ = end > capacity_ ? capacity_ : static_cast<tl_uint32>(end);
  open_ = false;
}

void ZarnNetDataChunk::OpenPayload(ZarnNetDataChunk& sub) const {
  if (sub.ownsBuffer_) TLDeallocate(sub.buffer_);
  sub.reading_ = true;
  sub.ownsBuffer_ = false;
  sub.cursor_ = 0;
  sub.open_ = false;
  sub.dropped_ = 0;
  if (!open_) {
    sub.buffer_ = nullptr;
    sub.capacity_ = 0;
    return;
  }
  sub.buffer_ = buffer_ + header_.offset + kHeaderSize;
  sub.capacity_ = header_.size;
}

tl_int64 ZarnNetDataChunk::Reserve(tl_uint32 n, tl_uint32 align) {
  // On failure the alignment stays applied but the field is not consumed. Cursor 5 with n 2 and
  // align 2 returns 6 and leaves the cursor at 8.
  Align(align);
  if (static_cast<tl_uint64>(cursor_) + n > capacity_) return -1;
  const tl_uint32 at = cursor_;
  cursor_ += n;
  return at;
}

bool ZarnNetDataChunk::WriteU16(tl_uint16 v) {
  const tl_int64 at = Reserve(2, 2);
  if (at < 0) return false;
  Put16(buffer_ + at, v);
  return true;
}

bool ZarnNetDataChunk::WriteU32(tl_uint32 v) {
  const tl_int64 at = Reserve(4, 4);
  if (at < 0) return false;
  Put32(buffer_ + at, v);
  return true;
}

bool ZarnNetDataChunk::WriteF32(tl_float32 v) {
  tl_uint32 bits;
  std::memcpy(&bits, &v, 4);
  return WriteU32(bits);
}

bool ZarnNetDataChunk::WriteBytes(const void* bytes, tl_uint32 n) {
  // Blocks of 4 bytes or more are aligned to 4, shorter ones are not: at cursor 5, three bytes go
  // to 5 but four go to 8. ReadBytes therefore needs the same length to find them.
  const tl_int64 at = Reserve(n, n >= 4 ? 4 : 1);
  if (at < 0) return false;
  if (n) std::memcpy(buffer_ + at, bytes, n);
  return true;
}

bool ZarnNetDataChunk::ReadU16(tl_uint16* v) {
  const tl_int64 at = Reserve(2, 2);
  if (at < 0) return false;
  *v = static_cast<tl_uint16>(Get16(buffer_ + at));
  return true;
}

bool ZarnNetDataChunk::ReadU32(tl_uint32* v) {
  const tl_int64 at = Reserve(4, 4);
  if (at < 0) return false;
  *v = Get32(buffer_ + at);
  return true;
}

bool ZarnNetDataChunk::ReadF32(tl_float32* v) {
  tl_uint32 bits;
  if (!ReadU32(&bits)) return false;
  std::memcpy(v, &bits, 4);
  return true;
}

bool ZarnNetDataChunk::ReadBytes(void* bytes, tl_uint32 n) {
  const tl_int64 at = Reserve(n, n >= 4 ? 4 : 1);
  if (at < 0) return false;
  if (n) std::memcpy(bytes, buffer_ + at, n);
  return true;
}

}  // namespace NS_ZARN
