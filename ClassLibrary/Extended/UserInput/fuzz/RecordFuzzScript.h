// The byte script the input-record fuzz harness plays: a capacity byte, then
// operations of an opcode byte and its operands. The seed writer in the tests uses
// the same numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace recordfuzz {

enum Op : std::uint8_t {
  kSetAnalog = 0,    // index byte, 4-byte float value
  kToggleBit = 1,    // bit byte
  kAppend = 2,       // 4-byte raw time (for the free record), step byte (for the ordered ones)
  kSeek = 3,         // 4-byte raw time, byte for the ordered time
  kSetCapacity = 4,  // signed capacity byte
  kSeekEnd = 5,      // nothing
  kRead = 6,         // index byte, bit byte (each may be out of range), 4-byte raw time
  kOpCount = 7,
};

// Ordered records advance by (step % 8 + 1) / 32 s per append and seek to
// (byte - 16) / 32 s: exact binary fractions.
inline float OrderedStep(std::uint8_t step) { return static_cast<float>(step % 8 + 1) / 32.0f; }
inline float OrderedTime(std::uint8_t byte) { return static_cast<float>(static_cast<int>(byte) - 16) / 32.0f; }

// Writes a script.
class Writer {
 public:
  explicit Writer(std::int8_t capacity) { bytes_.push_back(static_cast<std::uint8_t>(capacity)); }
  Writer& SetAnalog(std::uint8_t index, float value) {
    bytes_.push_back(kSetAnalog);
    bytes_.push_back(index);
    return Float(value);
  }
  Writer& ToggleBit(std::uint8_t bit) {
    bytes_.push_back(kToggleBit);
    bytes_.push_back(bit);
    return *this;
  }
  Writer& Append(float rawTime, std::uint8_t step) {
    bytes_.push_back(kAppend);
    Float(rawTime);
    bytes_.push_back(step);
    return *this;
  }
  Writer& Seek(float rawTime, std::uint8_t ordered) {
    bytes_.push_back(kSeek);
    Float(rawTime);
    bytes_.push_back(ordered);
    return *this;
  }
  Writer& SetCapacity(std::int8_t capacity) {
    bytes_.push_back(kSetCapacity);
    bytes_.push_back(static_cast<std::uint8_t>(capacity));
    return *this;
  }
  Writer& SeekEnd() {
    bytes_.push_back(kSeekEnd);
    return *this;
  }
  Writer& Read(std::uint8_t index, std::uint8_t bit, float rawTime) {
    bytes_.push_back(kRead);
    bytes_.push_back(index);
    bytes_.push_back(bit);
    return Float(rawTime);
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  Writer& Float(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace recordfuzz
