// Builds session messages and player-data blocks field by field for the tests and the
// fuzz harnesses' seeds (big-endian numbers, raw ids as they lie in memory).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace blocktest {

class Bytes {
 public:
  Bytes& U8(std::uint32_t v) {
    data.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& U16(std::uint32_t v) { return U8(v >> 8).U8(v); }
  Bytes& U32(std::uint32_t v) { return U16(v >> 16).U16(v); }
  Bytes& U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v >> 32)).U32(static_cast<std::uint32_t>(v)); }
  // The 8 bytes of a user id in memory order (little-endian).
  Bytes& RawId(std::uint64_t id) {
    for (int i = 0; i < 8; ++i) U8(static_cast<std::uint32_t>(id >> (8 * i)));
    return *this;
  }
  Bytes& Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    data.insert(data.end(), b, b + n);
    return *this;
  }
  Bytes& Fill(std::size_t n, std::uint8_t v = 0) {
    data.insert(data.end(), n, v);
    return *this;
  }
  // A name field: the text, zero-padded (or cut) to 16 bytes.
  Bytes& Name(const std::string& name) {
    std::uint8_t field[16] = {};
    std::memcpy(field, name.data(), name.size() < 16 ? name.size() : 16);
    return Raw(field, 16);
  }
  Bytes& Append(const Bytes& other) { return Raw(other.data.data(), other.data.size()); }
  std::vector<std::uint8_t> data;
};

// A 36-byte address record with the card address 02 00 00 00 00 n and ina 127.0.0.n.
inline Bytes AddressRecord(std::uint8_t n) {
  Bytes b;
  b.U8(127).U8(0).U8(0).U8(n).U8(127).U8(0).U8(0).U8(n).U16(0);
  b.U8(2).U8(0).U8(0).U8(0).U8(0).U8(n);
  b.Fill(20);
  return b;
}

// A type-2 block: type, user id, address record, name, session id.
inline Bytes LiveBlock(std::uint64_t userId, std::uint8_t card, const std::string& name, std::uint64_t sessionId) {
  Bytes b;
  b.U8(2).RawId(userId).Append(AddressRecord(card)).Name(name).RawId(sessionId);
  return b;
}

// A type-3 block: type, user id, address record, name.
inline Bytes LinkBlock(std::uint64_t userId, std::uint8_t card, const std::string& name) {
  Bytes b;
  b.U8(3).RawId(userId).Append(AddressRecord(card)).Name(name);
  return b;
}

// A session message head: "WKLN", the version, the kind.
inline Bytes Header(std::uint8_t kind, std::uint16_t version = 1412) {
  Bytes b;
  b.U8('W').U8('K').U8('L').U8('N').U16(version).U8(kind);
  return b;
}

}  // namespace blocktest
