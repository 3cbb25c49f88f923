// Byte pipes, a peer channel over them and builders of online save blocks and channel-100
// frames, shared by the online database tests and their fuzz harnesses.
#pragma once

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Net/ZarnNetDbIfMan.h"

namespace NS_ZARN::testing_bytes {

// One direction of a byte stream. Writes are taken whole or not at all, within `room`.
struct Pipe {
  std::vector<tl_uint8> bytes;
  size_t readAt = 0;
  size_t room = static_cast<size_t>(-1);
  size_t Available() const { return bytes.size() - readAt; }
};

class PipeIn : public TLIO::TLPseudoAsyncInputStream {
 public:
  explicit PipeIn(Pipe& p) : p_(p) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Read(void* buffer, tl_int32 count) override {
    const size_t n = static_cast<size_t>(count) < p_.Available() ? static_cast<size_t>(count) : p_.Available();
    if (n == 0) return count == 0 ? 0 : -1;
    std::memcpy(buffer, p_.bytes.data() + p_.readAt, n);
    p_.readAt += n;
    return static_cast<tl_int32>(n);
  }
  bool IsReadable() override { return true; }
  tl_uint32 GetRemaining() override { return static_cast<tl_uint32>(p_.Available()); }
  tl_int64 Skip(tl_int64) override { return 0; }
  void Close() override {}
  bool IsOpen() override { return true; }

 private:
  Pipe& p_;
};

class PipeOut : public TLIO::TLPseudoAsyncOutputStream {
 public:
  explicit PipeOut(Pipe& p) : p_(p) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return 0; }
  tl_int32 Write(const void* buffer, tl_int32 count) override {
    if (static_cast<size_t>(count) > p_.room) return 0;
    p_.room -= static_cast<size_t>(count);
    const tl_uint8* b = static_cast<const tl_uint8*>(buffer);
    p_.bytes.insert(p_.bytes.end(), b, b + count);
    return count;
  }
  tl_uint32 GetWritableSize() override { return static_cast<tl_uint32>(p_.room > 0xFFFFFFFFu ? 0xFFFFFFFFu : p_.room); }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return true; }

 private:
  Pipe& p_;
};

// A connection whose channel 100 reads `in` and writes `out`.
class PipeChannel : public ZarnNetPeerChannel {
 public:
  PipeChannel(Pipe& in, Pipe& out) : in_(in), out_(out) {}
  TLIO::TLInputStream* OpenInputStream(tl_int32 channel) override { return channel == 100 ? &in_ : nullptr; }
  void ReleaseInputStream(tl_int32, TLIO::TLInputStream*) override {}
  TLIO::TLOutputStream* OpenOutputStream(tl_int32 channel) override { return channel == 100 ? &out_ : nullptr; }
  void ReleaseOutputStream(tl_int32, TLIO::TLOutputStream*) override {}

 private:
  PipeIn in_;
  PipeOut out_;
};

inline void Put16(std::vector<tl_uint8>& b, size_t at, tl_uint32 v) {
  b[at] = static_cast<tl_uint8>(v);
  b[at + 1] = static_cast<tl_uint8>(v >> 8);
}
inline void Put32(std::vector<tl_uint8>& b, size_t at, tl_uint32 v) {
  Put16(b, at, v);
  Put16(b, at + 2, v >> 16);
}
inline tl_uint32 Get16(const std::vector<tl_uint8>& b, size_t at) { return b[at] | b[at + 1] << 8; }
inline tl_uint32 Get32(const std::vector<tl_uint8>& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

// A save section: presence 1 and a zeroed block that records are placed into.
struct SectionBuilder {
  std::vector<tl_uint8> bytes = std::vector<tl_uint8>(4 + 131072, 0);
  size_t at = 0;  // within the block
  SectionBuilder() { Put32(bytes, 0, 1); }
  // A record with a payload of n bytes (filled with `fill`); the next starts aligned to 4.
  SectionBuilder& Record(tl_uint16 tag, tl_uint16 version, tl_uint32 n, tl_uint8 fill = 0) {
    Put16(bytes, 4 + at, tag);
    Put16(bytes, 4 + at + 2, version);
    Put32(bytes, 4 + at + 4, n);
    for (tl_uint32 i = 0; i < n; ++i) bytes[4 + at + 8 + i] = fill;
    at = (at + 8 + n + 3) / 4 * 4;
    return *this;
  }
  SectionBuilder& End() { return Record(0xFFFF, 0, 0); }
};

// One channel-100 frame: index, type, size, payload.
inline void AppendFrame(std::vector<tl_uint8>& out, tl_uint8 index, tl_uint8 type, const std::vector<tl_uint8>& payload) {
  out.push_back(index);
  out.push_back(type);
  out.push_back(static_cast<tl_uint8>(payload.size()));
  out.push_back(static_cast<tl_uint8>(payload.size() >> 8));
  out.insert(out.end(), payload.begin(), payload.end());
}

}  // namespace NS_ZARN::testing_bytes
