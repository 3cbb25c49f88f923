// Sample data and small round-trip helpers for the compression tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace cmtest {

// Comparing two of these with EXPECT_EQ checks both length and contents, so a round trip needs one
// comparison.
typedef std::vector<tl_uint8> Bytes;

// Text-like data that deflates well, different at every position.
inline Bytes Compressible(size_t size) {
  static const char* const kWords[] = {"lantern ", "ashen ", "gloam ", "ward ", "ember ", "vault ", "\n", "bell "};
  Bytes out;
  out.reserve(size);
  tl_uint32 state = 12345;
  while (out.size() < size) {
    // The product wraps at 32 bits and the start state is constant, so a given size yields the
    // same bytes on every run.
    state = state * 1103515245u + 12345u;
    const char* word = kWords[(state >> 16) & 7];
    for (const char* p = word; *p && out.size() < size; ++p) out.push_back(static_cast<tl_uint8>(*p));
    // About one word in sixteen is followed by a digit, which keeps the text from being a plain
    // repetition of eight words.
    if (out.size() < size && ((state >> 8) & 15) == 0) out.push_back(static_cast<tl_uint8>('0' + (state >> 24) % 10));
  }
  return out;
}

// Pseudo-random bytes that deflate cannot shrink.
inline Bytes Incompressible(size_t size, tl_uint64 seed = 0x9E3779B97F4A7C15ull) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) {
    // Each step only shifts and XORs the state, so a seed of 0 would stay 0 and give nothing but
    // zero bytes.
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    out[i] = static_cast<tl_uint8>(seed >> 32);
  }
  return out;
}

// The output of one compression stream run, with a copy of its DCA record.
struct Compressed {
  Bytes data;
  Bytes attribute;
  tl_uint32 taken = 0;
  tl_uint32 written = 0;
  // The pointer leads into this object's own bytes, so it holds only while the object lives and
  // `attribute` is unchanged. Null stands for a run that gave no record.
  const TLCM::TLCompressionAttribute* Attribute() const {
    return attribute.empty() ? nullptr : reinterpret_cast<const TLCM::TLCompressionAttribute*>(attribute.data());
  }
};

inline Compressed Compress(const char* parameters, const Bytes& input, size_t pieces = 1) {
  Compressed result;
  TLCM::TLCompressionStream* stream = TLCM::CreateCompressionStream(parameters);
  EXPECT_NE(nullptr, stream) << parameters;
  if (!stream) return result;
  TLIO::TLMemoryOutputStream target(nullptr, 4096, true, 0);
  EXPECT_TRUE(stream->Open(&target));
  size_t at = 0;
  // Rounded up so that no extra piece is needed: 200000 bytes in 7 pieces gives six writes of
  // 28572 and a last one of 28568.
  const size_t step = pieces ? (input.size() + pieces - 1) / pieces : input.size();
  while (at < input.size()) {
    const size_t n = std::min(step ? step : input.size(), input.size() - at);
    EXPECT_EQ(static_cast<tl_int32>(n), stream->Write(input.data() + at, static_cast<tl_int32>(n)));
    at += n;
  }
  stream->Close();
  EXPECT_EQ(0, stream->GetLastError());
  TLCM::TLCompressionSizeInfo info;
  stream->GetSizeInfo(&info);
  result.taken = info.GetUncompressedSize();
  result.written = info.GetCompressedSize();
  const tl_uint8* bytes = target.GetData();
  result.data.assign(bytes, bytes + target.Tell());
  // Copied before the stream is deleted, so that the record can outlive the stream that gave it.
  if (const TLCM::TLCompressionAttribute* a = stream->GetAttribute()) {
    result.attribute.assign(a->GetBytes(), a->GetBytes() + a->GetSize());
  }
  TLDelete(stream);
  return result;
}

// Everything a decompression stream gives, read in pieces of `chunk` bytes.
inline Bytes ReadAll(TLIO::TLInputStream* stream, tl_int32 chunk = 7000) {
  Bytes out;
  std::vector<tl_uint8> buffer(static_cast<size_t>(chunk));
  for (int guard = 0; guard < 1000000; ++guard) {
    const tl_int32 n = stream->Read(buffer.data(), chunk);
    // A negative count covers both the end and a failure; callers tell them apart with
    // GetLastError.
    if (n < 0) break;
    if (n == 0) {
      if (stream->Read(buffer.data(), chunk) == 0) break;  // no progress twice: stop
      continue;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

inline tl_uint32 BE32(const Bytes& b, size_t at) { return TLCM::LoadBigEndian32(b.data() + at); }
inline tl_uint64 BE64(const Bytes& b, size_t at) { return TLCM::LoadBigEndian64(b.data() + at); }

}  // namespace cmtest
