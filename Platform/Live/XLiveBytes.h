// The big-endian byte writer and checked reader of the platform service's requests and
// replies (internal to Platform/Live).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace xlive_bytes {

class ByteOut {
 public:
  explicit ByteOut(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void U8(std::uint32_t v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void U32(std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes_.push_back(static_cast<std::uint8_t>(v >> s));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v >> 32));
    U32(static_cast<std::uint32_t>(v));
  }
  void Raw(const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

// Every read checks the bytes left; a short read sets the failure and answers 0.
class ByteIn {
 public:
  ByteIn(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Has(std::size_t n) const { return ok_ && size_ - at_ >= n; }
  std::uint32_t U8() { return Has(1) ? data_[at_++] : Fail(); }
  std::uint32_t U32() {
    if (!Has(4)) return Fail();
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | data_[at_++];
    return v;
  }
  std::uint64_t U64() {
    std::uint64_t high = U32();
    return (high << 32) | U32();
  }
  bool Raw(void* out, std::size_t n) {
    if (!Has(n)) return Fail() != 0;
    std::memcpy(out, data_ + at_, n);
    at_ += n;
    return true;
  }
  // A count of at most limit entries of at least entrySize bytes each that are all there.
  bool Count(std::uint32_t limit, std::size_t entrySize, std::uint32_t* count) {
    *count = U32();
    if (!ok_ || *count > limit || !Has(static_cast<std::size_t>(*count) * entrySize)) return Fail() != 0;
    return true;
  }
  bool Ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == size_; }

 private:
  std::uint32_t Fail() {
    ok_ = false;
    return 0;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace xlive_bytes
