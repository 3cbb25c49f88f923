// Fixtures of the binder tests: BND3 images written by the archive writer in tools/,
// held in buffers of exactly their size.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tools/archive/ArchiveWriter.h"

namespace bindertest {

typedef std::vector<std::uint8_t> Image;

inline Image ToImage(const std::string& bytes) { return Image(bytes.begin(), bytes.end()); }

inline Image Bnd3(const std::vector<gwtools::Bnd3Entry>& entries, gwtools::Bnd3Options options = {}) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd3(entries, options, file, data, &error)) << error;
  return ToImage(file);
}

inline gwtools::Bnd3Options Options(std::uint8_t flags, bool utf16) {
  gwtools::Bnd3Options options;
  options.formatFlags = flags;
  options.utf16Names = utf16;
  return options;
}

inline void PutU32(Image& image, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t GetU32(const Image& image, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | image[at + i];
  return v;
}

// Runs round(thread, round) for the given rounds on each of four threads at once; the sum
// of what the rounds return (each, the wrong answers it saw).
template <class Round>
int WrongAnswersFromFourThreads(int rounds, Round round) {
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) wrong += round(t, r);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return wrong.load();
}

}  // namespace bindertest
