/*
 * Turns engine text buffers into UTF-8 on a library output stream, and UTF-8 from a library input
 * stream into UTF-16 units or plain bytes. A caller takes a holder's lock through Acquire, works
 * on the adapter it gets, then calls Release. A holder's two adapters wrap the same library
 * stream, but each keeps its own half-finished character between calls, so text split over two
 * writes must go through the same adapter.
 */
#include "ClassLibrary/Core/System/TLStdStreams.h"

#include <istream>
#include <ostream>

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Platform/Win32/Win32Utf8.h"

namespace {

// Four bytes hold the longest UTF-8 form; the encoder fills them before write runs, and its result
// is the length.
void PutUtf8(std::ostream& out, char32_t c) {
  char bytes[4];
  out.write(bytes, Win32EncodeUtf8(c, bytes));
}

bool IsHigh(tl_wchar u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(tl_wchar u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes UTF-16 units as UTF-8, joining surrogate pairs (also across writes through
// `pending`); a lone surrogate becomes U+FFFD.
void PutUtf16(std::ostream& out, const tl_wchar* units, tl_size count, tl_wchar& pending) {
  for (tl_size i = 0; i < count; ++i) {
    const tl_wchar u = units[i];
    if (pending) {
      const tl_wchar high = pending;
      pending = 0;
      if (IsLow(u)) {
        // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        PutUtf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (u - 0xDC00));
        continue;
      }
      // Only the held high surrogate is replaced here; u itself is still handled below and may
      // become the next pending one.
      PutUtf8(out, 0xFFFD);
    }
    if (IsHigh(u)) {
      pending = u;
    } else {
      PutUtf8(out, IsLow(u) ? 0xFFFD : u);
    }
  }
}

}  // namespace

tl_int32 TLSY::StdOStreamAdapter::Write(const void* buffer, tl_int32 count) {
  if (count <= 0) return count;
  const char* bytes = static_cast<const char*>(buffer);
  if (wide_) {
    const tl_size units = static_cast<tl_size>(count) / 2;
    for (tl_size i = 0; i < units; ++i) {
      // Units are low byte first, built through unsigned char so that a byte of 0x80 or more is
      // not sign-extended: 3D D8 gives 0xD83D.
      const tl_wchar u = static_cast<tl_wchar>(static_cast<unsigned char>(bytes[2 * i]) |
                                               (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
      PutUtf16(*stream_, &u, 1, pendingHigh_);
    }
    return count;
  }
  // Shift-JIS: decode in pieces; a lead byte that ends one write joins the next.
  tl_size pos = 0;
  const tl_size total = static_cast<tl_size>(count);
  tl_wchar none = 0;
  // bytes[0] exists because count is positive here. A write ending in 0x82 and a next one starting
  // with 0xA0 decode together as U+3042.
  if (pendingLead_) {
    const char pair[2] = {static_cast<char>(pendingLead_), bytes[0]};
    pendingLead_ = 0;
    tl_wchar unit = 0;
    tl_size length = 2;
    if (TLCp932Decode(&unit, 1, pair, &length) == 1) PutUtf16(*stream_, &unit, 1, none);
    pos = 1;
  }
  while (pos < total) {
    tl_wchar units[256];
    tl_size length = total - pos;
    const tl_size n = TLCp932Decode(units, 256, bytes + pos, &length);
    PutUtf16(*stream_, units, n, none);
    pos += length;
    if (length == 0) {
      // A lead byte at the end of the write waits for the next one; any other
      // byte the table cannot convert is shown as U+FFFD.
      if (pos + 1 == total) {
        pendingLead_ = static_cast<unsigned char>(bytes[pos]);
      } else {
        PutUtf8(*stream_, 0xFFFD);
      }
      // Steps over the byte in both cases; without this the loop would not end.
      ++pos;
    }
  }
  return count;
}

// A held lead byte or high surrogate is not written by this; it waits for the next Write.
void TLSY::StdOStreamAdapter::Flush() { stream_->flush(); }

// One UTF-16 unit decoded from the UTF-8 input; 0 at the end of the input.
tl_int32 TLSY::StdIStreamAdapter::ReadUnit(tl_wchar* unit) {
  // The low half goes out before more input is read, so a pair stays in order even across two Read
  // calls.
  if (pendingLow_) {
    *unit = pendingLow_;
    pendingLow_ = 0;
    return 1;
  }
  const int lead = stream_->get();
  if (lead == std::char_traits<char>::eof()) return 0;
  int follow = 0;
  char32_t c = static_cast<char32_t>(lead);
  if (lead >= 0xF0 && lead < 0xF8) {
    follow = 3, c = lead & 0x07;
  } else if (lead >= 0xE0) {
    follow = 2, c = lead & 0x0F;
  } else if (lead >= 0xC0) {
    follow = 1, c = lead & 0x1F;
  } else if (lead >= 0x80) {
    c = 0xFFFD;
  }
  for (int i = 0; i < follow; ++i) {
    const int next = stream_->get();
    // Input that ends inside a character yields one U+FFFD; the next call then reports the end.
    if (next == std::char_traits<char>::eof()) {
      c = 0xFFFD;
      break;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // F0 9F 98 80 gives 0x1F600; less 0x10000 that is 0xF600, so D83D is returned now and DE00 is
  // kept.
  if (c >= 0x10000) {
    c -= 0x10000;
    *unit = static_cast<tl_wchar>(0xD800 + (c >> 10));
    pendingLow_ = static_cast<tl_wchar>(0xDC00 + (c & 0x3FF));
  } else {
    *unit = static_cast<tl_wchar>(c);
  }
  return 1;
}

tl_int32 TLSY::StdIStreamAdapter::Read(void* buffer, tl_int32 count) {
  if (count <= 0) return count;
  char* bytes = static_cast<char*>(buffer);
  if (!wide_) {
    stream_->read(bytes, count);
    return count;
  }
  // An odd last byte of the buffer is left untouched, as is everything after the point where the
  // input ends.
  for (tl_int32 i = 0; i + 1 < count; i += 2) {
    tl_wchar unit;
    if (!ReadUnit(&unit)) break;
    bytes[i] = static_cast<char>(unit & 0xFF);
    bytes[i + 1] = static_cast<char>(unit >> 8);
  }
  return count;
}

tl_int64 TLSY::StdIStreamAdapter::Skip(tl_int64 count) {
  const tl_uint32 low = static_cast<tl_uint32>(count);
  if (!wide_) {
    stream_->ignore(static_cast<std::streamsize>(low));
    return count;
  }
  // Counts units, not characters: skipping 2 bytes over U+1F600 consumes its four input bytes and
  // leaves the low surrogate for the next read.
  for (tl_uint32 i = 0; i < low / 2; ++i) {
    tl_wchar unit;
    if (!ReadUnit(&unit)) break;
  }
  return count;
}

namespace {

template <class Adapter>
Adapter* AcquireFrom(TLKR::TLPlainMutex& mutex, tl_int32 milliseconds, Adapter* narrow, Adapter* wide, bool isWide) {
  // Zero must not wait, hence TryLock; a negative result from either call means the lock is not
  // held.
  const tl_int32 result = milliseconds == 0 ? mutex.TryLock() : mutex.Lock(milliseconds);
  if (result < 0) return nullptr;
  return isWide ? wide : narrow;
}

}  // namespace

TLSY::TLStdOutputStreamImpl::TLStdOutputStreamImpl(std::ostream* stream) : narrow_(stream, false), wide_(stream, true) {
  mutex_.Create();
}
// The library stream is not deleted here; it must outlive the holder.
TLSY::TLStdOutputStreamImpl::~TLStdOutputStreamImpl() { mutex_.Destroy(); }
TLSY::StdOStreamAdapter* TLSY::TLStdOutputStreamImpl::Acquire(tl_int32 milliseconds, bool wide) {
  return AcquireFrom(mutex_, milliseconds, &narrow_, &wide_, wide);
}
// Call only after Acquire returned an adapter; after null there is no lock to give back.
void TLSY::TLStdOutputStreamImpl::Release() { mutex_.Unlock(); }

TLSY::TLStdInputStreamImpl::TLStdInputStreamImpl(std::istream* stream) : narrow_(stream, false), wide_(stream, true) {
  mutex_.Create();
}
TLSY::TLStdInputStreamImpl::~TLStdInputStreamImpl() { mutex_.Destroy(); }
TLSY::StdIStreamAdapter* TLSY::TLStdInputStreamImpl::Acquire(tl_int32 milliseconds, bool wide) {
  return AcquireFrom(mutex_, milliseconds, &narrow_, &wide_, wide);
}
void TLSY::TLStdInputStreamImpl::Release() { mutex_.Unlock(); }
