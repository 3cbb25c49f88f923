// Helpers of the chunk library's tests: streams over byte vectors and documents as bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "Source/LibBin/LibBinChunk.h"
#include "Source/LibBin/LibBinStream.h"

namespace libbintest {

using Bytes = std::vector<std::uint8_t>;

// A memory stream that grows as it is written (it starts over an empty block).
class GrowingStream : public QVLibBin::CMemoryStream {
 public:
  GrowingStream() {
    Open(&m_seed, 0);
    SetGrowthStep(64);
  }
  tl_int32 Write(const void* buffer, tl_int32 size) override {
    const tl_int32 written = QVLibBin::CMemoryStream::Write(buffer, size);
    if (Tell() > m_extent) m_extent = Tell();
    return written;
  }
  // Everything up to the furthest byte written.
  Bytes Contents() {
    const std::uint8_t* data = GetData();
    return Bytes(data, data + m_extent);
  }

 private:
  std::uint8_t m_seed = 0;
  tl_int32 m_extent = 0;
};

// A fixed memory stream over a copy of the bytes.
class ReadingStream : public QVLibBin::CMemoryStream {
 public:
  explicit ReadingStream(Bytes bytes) : m_bytes(std::move(bytes)) {
    Open(m_bytes.data(), static_cast<tl_int32>(m_bytes.size()));
  }

 private:
  Bytes m_bytes;
};

// The chunk as written at position 0 (empty when the write fails).
inline Bytes Written(QVLibBin::CChunk& chunk) {
  GrowingStream out;
  if (!chunk.Write(&out)) return Bytes();
  return out.Contents();
}

}  // namespace libbintest
