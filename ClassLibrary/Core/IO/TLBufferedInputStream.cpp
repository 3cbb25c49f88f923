/*
 * Serves reads from a block of memory that is refilled from an inner stream each time it runs
 * empty. The unread bytes lie between the buffer's read and write marks, so the inner stream's own
 * position is ahead of the caller's by that many bytes, and Skip and GetRemaining have to account
 * for them. A successful Open, direct or through a constructor, must come before reading. Once a
 * fill brings no bytes, endSeen_ keeps Read from asking the inner stream again.
 */
#include "ClassLibrary/Core/IO/TLBufferedInputStream.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLIO {

namespace {
const char kBufferedInputSource[] = "ClassLibrary/Core/IO/Source/TLBufferedInputStream";
}

TLBufferedInputStream::TLBufferedInputStream(TLInputStream* inner, TLKR::TLAllocator* allocator, tl_uint32 capacity,
                                             bool growable) {
  if (!Open(inner, allocator, capacity, growable)) TLPanic(kBufferedInputSource, 51, "TLBufferedInputStream construction failed.");
}

TLBufferedInputStream::TLBufferedInputStream(TLInputStream* inner, tl_uint32 capacity, bool growable,
                                             TLKR::TLAllocator* allocator) {
  if (!Open(inner, allocator, capacity, growable)) TLPanic(kBufferedInputSource, 73, "TLBufferedInputStream construction failed.");
}

TLBufferedInputStream::TLBufferedInputStream(TLInputStream* inner, void* data, tl_uint32 size) {
  if (!Open(inner, data, size)) TLPanic(kBufferedInputSource, 94, "TLBufferedInputStream construction failed.");
}

TLBufferedInputStream::~TLBufferedInputStream() { buffer_.Release(); }

bool TLBufferedInputStream::Open(TLInputStream* inner, TLKR::TLAllocator* allocator, tl_uint32 capacity,
                                 bool growable) {
  inner_ = inner;
  // Both fields are tested because either alone can mark an installed buffer: an allocator's
  // buffer has no data before the first fill, and a caller's buffer has no allocator.
  if (buffer_.allocator || buffer_.data || !allocator || capacity == 0) return false;
  buffer_.allocator = allocator;
  buffer_.capacity = capacity;
  buffer_.growable = growable;
  buffer_.read = buffer_.write = buffer_.end = buffer_.step = 0;
  return true;
}

bool TLBufferedInputStream::Open(TLInputStream* inner, void* data, tl_uint32 size) {
  inner_ = inner;
  if (buffer_.allocator || buffer_.data || !data || size == 0) return false;
  buffer_.data = static_cast<tl_uint8*>(data);
  buffer_.capacity = size;
  buffer_.growable = false;
  buffer_.read = buffer_.write = buffer_.end = buffer_.step = 0;
  return true;
}

bool TLBufferedInputStream::Release() {
  inner_ = nullptr;
  buffer_.Release();
  return true;
}

tl_int32 TLBufferedInputStream::Read(void* destination, tl_int32 count) {
  if (endSeen_ && Unread() == 0) return -1;
  tl_uint8* out = static_cast<tl_uint8*>(destination);
  tl_uint32 n = count > 0 ? static_cast<tl_uint32>(count) : 0;
  tl_int32 total = 0;
  for (;;) {
    if (Unread() == 0) {
      if (endSeen_) break;
      // Moving the marks back to 0 first makes the whole capacity available to the fill.
      Drop();
      const tl_uint32 room = buffer_.capacity - buffer_.write;
      tl_uint8* space = buffer_.Reserve(room);
      // A failed reservation or an unbound inner stream gives -1 here, which ends the stream just
      // as a failed inner read does.
      const tl_int32 got = (space && inner_) ? inner_->Read(space, static_cast<tl_int32>(room)) : -1;
      if (got < 0) {
        endSeen_ = true;
        break;
      }
      buffer_.Advance(static_cast<tl_uint32>(got));
      // An inner stream that gives nothing for a non-empty request has ended too.
      if (got == 0 && room > 0) {
        endSeen_ = true;
        break;
      }
    }
    if (endSeen_ && Unread() == 0) break;
    if (n == 0) break;
    // With a capacity of 4096, a read of 5000 bytes copies 4096, refills, then copies 904; if the
    // second fill was full, 3192 bytes stay for the next call.
    const tl_uint32 take = n < Unread() ? n : Unread();
    std::memcpy(out, buffer_.data + buffer_.read, take);
    buffer_.read += take;
    if (buffer_.read == buffer_.write) Drop();
    total += static_cast<tl_int32>(take);
    out += take;
    n -= take;
    if (n == 0) break;
  }
  return total;
}

bool TLBufferedInputStream::IsReadable() { return Unread() > 0 || (inner_ && inner_->IsReadable()); }

tl_uint32 TLBufferedInputStream::GetRemaining() { return Unread() + (inner_ ? inner_->GetRemaining() : 0); }

tl_int64 TLBufferedInputStream::Skip(tl_int64 count) {
  if (count >= 0 && static_cast<tl_uint64>(count) <= Unread()) {
    buffer_.read += static_cast<tl_uint32>(count);
    if (buffer_.read == buffer_.write) Drop();
    return count;
  }
  // A skip past the unread bytes, or backwards, discards them and corrects for the inner stream
  // being ahead. With 10 unread, a skip of 25 sends 15 on; a skip of -4 sends -14, and 10 + -14
  // gives the -4 that is returned.
  const tl_uint32 dropped = Unread();
  Drop();
  // The rest is counted in unsigned arithmetic: a count near the bottom of the range
  // wraps as the inner stream's unsigned comparison expects, without overflowing.
  const tl_int64 rest = static_cast<tl_int64>(static_cast<tl_uint64>(count) - dropped);
  return dropped + (inner_ ? inner_->Skip(rest) : 0);
}

void TLBufferedInputStream::Close() {
  // Unread bytes go first, so none can be served after the close. The inner stream stays bound and
  // the buffer installed; Release is what undoes those, and it does not close the inner stream.
  Drop();
  if (inner_) inner_->Close();
}

}  // namespace TLIO
