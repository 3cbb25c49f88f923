// Little helpers of the binder readers: little-endian loads from images in memory, read
// field by field so that no alignment is assumed, a read that waits for every byte, and
// the pieces the archives' name scans and lookup caches share, the entry a device
// found for its operator's path.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

inline tl_uint16 LoadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | p[1] << 8); }

inline tl_uint32 LoadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}

inline tl_uint64 LoadU64(const tl_uint8* p) { return LoadU32(p) | static_cast<tl_uint64>(LoadU32(p + 4)) << 32; }

// Reads until count bytes arrived or the stream gives no more; the bytes read.
tl_uint32 TLReadFully(TLInputStream& stream, void* buffer, tl_uint32 count);

// The k-th index of a scan over count entries that starts at start and wraps round
// (start and k both below count, so one subtraction wraps).
inline tl_uint32 ScanIndex(tl_uint32 start, tl_uint32 k, tl_uint32 count) {
  const tl_uint64 at = static_cast<tl_uint64>(start) + k;
  return static_cast<tl_uint32>(at >= count ? at - count : at);
}

// An 8-byte word of memory, read wherever it lies.
inline tl_uint64 LoadWord(const void* p) {
  tl_uint64 word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}

// Whether two runs of bytes of the same length are the same. Those of 8 bytes or more (as
// nearly every remembered path is) are compared word by word in place, the last word
// overlapping the one before it; a different first word (the commonest miss) ends it.
inline bool SameBytes(const void* a, const void* b, tl_size bytes) {
  if (bytes < 8) return std::memcmp(a, b, bytes) == 0;
  const tl_uint8* x = static_cast<const tl_uint8*>(a);
  const tl_uint8* y = static_cast<const tl_uint8*>(b);
  if (LoadWord(x) != LoadWord(y)) return false;
  for (tl_size i = 8; i + 8 < bytes; i += 8) {
    if (LoadWord(x + i) != LoadWord(y + i)) return false;
  }
  return LoadWord(x + bytes - 8) == LoadWord(y + bytes - 8);
}

// Turns every '/' of a text of size characters into '\\', eight characters at a time (the
// last eight overlapping the ones before them) when it has eight; true when the text holds
// a terminator of its own before its end.
inline bool TurnSlashesToBackslashes(tl_wchar* text, tl_size size) {
  if (size < 8) {
    bool stops = false;
    for (tl_size i = 0; i < size; ++i) {
      const tl_wchar c = text[i];
      stops |= c == 0;
      text[i] = c == u'/' ? u'\\' : c;
    }
    return stops;
  }
  typedef tl_uint16 Lanes __attribute__((vector_size(16)));
  const Lanes slash = Lanes{} + static_cast<tl_uint16>(u'/');
  const Lanes backslash = Lanes{} + static_cast<tl_uint16>(u'\\');
  Lanes zeros = Lanes{};
  auto turn = [&](tl_wchar* at) {
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof(lanes));
    zeros |= lanes == Lanes{};
    const Lanes slashes = lanes == slash;
    lanes = (lanes & ~slashes) | (backslash & slashes);
    std::memcpy(at, &lanes, sizeof(lanes));
  };
  for (tl_size i = 0; i + 8 < size; i += 8) turn(text + i);
  turn(text + size - 8);
  tl_uint64 halves[2];
  std::memcpy(halves, &zeros, sizeof(halves));
  return (halves[0] | halves[1]) != 0;
}

// The places of a name scan's round that an archive's lookup compares while it holds its
// cache's lock: a path asked for again, or right after the one found before it, is found
// among them. The rest of a longer round runs with the lock released.
constexpr tl_uint32 kScanUnderLock = 4;

// Puts a query's text (of the given length) into the slot that remembers it: in place when
// the slot holds a text of that length already, as the paths asked one after another
// mostly are (a short one is read whole before any of it is written), else by assign.
template <class S, class C>
void Remember(S& slot, const C* text, tl_size length) {
  const tl_size bytes = length * sizeof(C);
  if (slot.size() != length || bytes < 8 || bytes > 32) {
    slot.assign(text, length);
    return;
  }
  const tl_uint8* from = reinterpret_cast<const tl_uint8*>(text);
  tl_uint8* to = reinterpret_cast<tl_uint8*>(slot.data());
  const tl_size second = bytes < 16 ? bytes - 8 : 8;
  const tl_size third = bytes < 24 ? bytes - 8 : 16;
  const tl_uint64 words[4] = {LoadWord(from), LoadWord(from + second), LoadWord(from + third),
                              LoadWord(from + bytes - 8)};
  std::memcpy(to, &words[0], 8);
  std::memcpy(to + second, &words[1], 8);
  std::memcpy(to + third, &words[2], 8);
  std::memcpy(to + bytes - 8, &words[3], 8);
}

// Whether a remembered query is the text (of the given length) character for character.
template <class S, class C>
bool SameText(const S& remembered, const C* text, tl_size length) {
  return remembered.size() == length && SameBytes(remembered.data(), text, length * sizeof(C));
}

// The entry index a binder device found for an operator's path, good only while the
// operator's path stamp (TLFileOperator::GetPathStamp) is the one it was found under.
class TLBinderFoundEntry {
 public:
  static constexpr tl_uint32 kNone = 0xFFFFFFFFu;  // the archives' kNoEntry
  void Set(tl_uint32 index, tl_uint32 stamp) {
    index_ = index;
    stamp_ = stamp;
  }
  tl_uint32 Get() const { return index_; }
  // The index when it was found under this stamp, else kNone.
  tl_uint32 For(tl_uint32 stamp) const { return stamp == stamp_ ? index_ : kNone; }

 private:
  tl_uint32 index_ = kNone;
  tl_uint32 stamp_ = 0;
};

}  // namespace TLIO
