// A shared file source read by several readers: each reader sees what a stream of its
// own on the same file would show, whatever the others do in between and from whatever
// thread; the file stays open while any reader holds it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLSharedFileSource.h"
#include "ClassLibrary/Core/IO/TLStreamDomainDecorator.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace iotest {
namespace {

using TLIO::TLSharedFileInputStream;
using TLIO::TLSharedFileSource;
using TLIO::TLStreamDomainDecorator;

std::string Pattern(size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 31 + seed * 7 + i / 251) & 0xFF);
  return out;
}

// One step applied to both streams: a seek (origin 0, 1, 2 or an invalid one) or a read.
struct Step {
  bool read;
  tl_int64 value;  // the offset, or the count to read
  tl_int32 origin;
};

// What a stream shows after a step.
struct Seen {
  bool ok;
  tl_int32 count;
  std::string bytes;
  tl_int64 tell;
  bool eof;
  tl_uint32 remaining;
  tl_int32 status;
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{ok " << s.ok << " count " << s.count << " bytes " << s.bytes.size() << " tell " << s.tell
               << " eof " << s.eof << " remaining " << s.remaining << " status " << s.status << "}";
  }
  bool operator==(const Seen& o) const {
    return ok == o.ok && count == o.count && bytes == o.bytes && tell == o.tell && eof == o.eof &&
           remaining == o.remaining && status == o.status;
  }
};

template <class Stream>
Seen Apply(Stream& stream, const Step& step) {
  Seen seen{};
  if (step.read) {
    std::string buffer(static_cast<size_t>(step.value), '\0');
    seen.count = stream.Read(buffer.data(), static_cast<tl_int32>(step.value));
    seen.ok = seen.count >= 0;
    if (seen.count > 0) seen.bytes.assign(buffer.data(), static_cast<size_t>(seen.count));
  } else {
    seen.ok = stream.Seek(step.value, step.origin);
  }
  seen.tell = stream.Tell();
  seen.eof = stream.IsEof();
  seen.remaining = stream.GetRemaining();
  seen.status = stream.GetLastError();
  return seen;
}

class SharedFileSourceTest : public ScratchTest {};

TEST_F(SharedFileSourceTest, EachReaderMatchesAStreamOfItsOwnWhileAnotherMovesTheFile) {
  const std::string bytes = Pattern(5000, 1);
  WriteFile(Path("data.bin"), bytes);
  WriteFile(Path("empty.bin"), "");
  const std::vector<std::vector<Step>> cases = {
      {{true, 100, 0}, {true, 100, 0}, {false, 4990, 0}, {true, 100, 0}, {true, 10, 0}},
      {{false, -20, 2}, {true, 64, 0}, {false, 40, 2}, {true, 1, 0}},
      {{false, 300, 0}, {false, -100, 1}, {true, 50, 0}, {false, 1, 7}, {true, 0, 0}},
      {{false, 9000, 0}, {true, 8, 0}, {false, -5, 0}, {true, 8, 0}},
      {{true, 5000, 0}, {true, 1, 0}, {false, 0x7FFFFFFFFFFFFF00LL, 1}, {true, 1, 0}},
  };
  for (const char* name : {"data.bin", "empty.bin"}) {
    TLSharedFileSource* source = TLSharedFileSource::Open(Z(name).c_str(), TLGetDefaultHeap());
    ASSERT_NE(nullptr, source) << name;
    for (size_t c = 0; c < cases.size(); ++c) {
      TLIO::TLFileHandle file(Z(name).c_str(), TLGetDefaultHeap(), 0, false);
      TLIO::TLFileInputStream own(&file, false);
      TLSharedFileInputStream shared;
      TLSharedFileInputStream other;
      ASSERT_TRUE(shared.Open(source));
      ASSERT_TRUE(other.Open(source));
      std::string scratch(97, '\0');
      for (size_t s = 0; s < cases[c].size(); ++s) {
        // The other reader moves the shared file elsewhere between every two steps.
        other.Seek(static_cast<tl_int64>(s * 997 % 4000), 0);
        other.Read(scratch.data(), 97);
        EXPECT_EQ(Apply(own, cases[c][s]), Apply(shared, cases[c][s])) << name << " case " << c << " step " << s;
      }
    }
    source->Release();
  }
}

// The file grows or shrinks beneath an open source: each reader still shows what a stream
// of its own, opened when the source was, shows (the size both keep from their open, reads
// that find the end early, a read that finds nothing where the end was).
TEST_F(SharedFileSourceTest, AReaderMatchesAStreamOfItsOwnWhenTheFileChangesBeneathThem) {
  const std::vector<Step> steps = {{false, 0, 2},    {true, 100, 0},   {false, -50, 2}, {true, 100, 0},
                                   {false, 2990, 0}, {true, 100, 0},   {true, 100, 0},  {false, 6000, 0},
                                   {true, 10, 0},    {false, 4990, 0}, {true, 64, 0}};
  for (const size_t changed : {static_cast<size_t>(7000), static_cast<size_t>(3000), static_cast<size_t>(0)}) {
    SCOPED_TRACE("file changed to " + std::to_string(changed) + " bytes");
    WriteFile(Path("data.bin"), Pattern(5000, 3));
    TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
    ASSERT_NE(nullptr, source);
    TLIO::TLFileHandle file(Z("data.bin").c_str(), TLGetDefaultHeap(), 0, false);
    TLIO::TLFileInputStream own(&file, false);
    TLSharedFileInputStream shared;
    ASSERT_TRUE(shared.Open(source));
    // Rewritten in place (the same file), longer or shorter than it was.
    ASSERT_EQ(0, truncate(Path("data.bin").c_str(), static_cast<off_t>(changed)));
    if (changed > 5000) {
      FILE* out = std::fopen(Path("data.bin").c_str(), "r+b");
      ASSERT_NE(nullptr, out);
      const std::string longer = Pattern(changed, 4);
      std::fwrite(longer.data(), 1, longer.size(), out);
      std::fclose(out);
    }
    for (size_t s = 0; s < steps.size(); ++s) {
      EXPECT_EQ(Apply(own, steps[s]), Apply(shared, steps[s])) << "step " << s;
    }
    shared.Close();
    source->Release();
  }
}

TEST_F(SharedFileSourceTest, ReadersOnSeveralThreadsEachGetTheirOwnBytes) {
  const std::string bytes = Pattern(64 * 1024, 2);
  WriteFile(Path("data.bin"), bytes);
  TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
  ASSERT_NE(nullptr, source);
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      TLSharedFileInputStream stream;
      stream.Open(source);
      char buffer[512];
      for (int i = 0; i < 300; ++i) {
        const tl_int64 at = static_cast<tl_int64>((i * 7919 + t * 104729) % (64 * 1024 - 512));
        if (!stream.Seek(at, 0) || stream.Read(buffer, 512) != 512 ||
            std::string(buffer, 512) != bytes.substr(static_cast<size_t>(at), 512)) {
          ++failures[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
  source->Release();
}

// Positioned reads go without the source's lock while other readers' calls take it (each
// of them leaves the handle those reads use): every reader still gets its own bytes and
// end state, and every locked answer is the one a stream of its own gives.
TEST_F(SharedFileSourceTest, ReadsWithoutTheLockMeetCallsUnderItOnOtherThreads) {
  const size_t size = 64 * 1024;
  const std::string bytes = Pattern(size, 6);
  WriteFile(Path("data.bin"), bytes);
  TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
  ASSERT_NE(nullptr, source);
  TLIO::TLFileHandle file(Z("data.bin").c_str(), TLGetDefaultHeap(), 0, false);
  TLIO::TLFileInputStream own(&file, false);
  const tl_uint32 bufferAlignment = own.GetBufferAlignment();
  const tl_uint32 sizeAlignment = own.GetSizeAlignment();
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      TLSharedFileInputStream stream;
      stream.Open(source);
      char buffer[512];
      int& failed = failures[static_cast<size_t>(t)];
      for (int i = 0; i < 300; ++i) {
        // Every tenth position lies within a read of the end.
        const size_t spread = static_cast<size_t>(i * 7919 + t * 104729) % size;
        const tl_int64 at = static_cast<tl_int64>(i % 10 == 0 ? size - 1 - static_cast<size_t>(i) % 200 : spread);
        if (t % 2 == 1) {
          // Calls under the lock.
          if (!stream.Seek(at, 0) || stream.GetRemaining() != size - static_cast<size_t>(at) ||
              stream.GetBufferAlignment() != bufferAlignment || stream.GetSizeAlignment() != sizeAlignment) {
            ++failed;
          }
          continue;
        }
        // Reads, some of them finding the end: a short read ends the file, the next finds nothing.
        const tl_int32 want = static_cast<tl_int32>(sizeof(buffer));
        const size_t left = std::min<size_t>(sizeof(buffer), size - static_cast<size_t>(at));
        const tl_int32 expected = static_cast<tl_int32>(left);
        if (!stream.Seek(at, 0) || stream.Read(buffer, want) != expected ||
            std::string(buffer, left) != bytes.substr(static_cast<size_t>(at), left) ||
            stream.IsEof() != (expected < want) || stream.GetLastError() != 0) {
          ++failed;
        }
        if (expected < want && stream.Read(buffer, want) != -1) ++failed;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
  source->Release();
}

TEST_F(SharedFileSourceTest, AReaderKeepsTheFileAfterTheOwnerLetsGo) {
  WriteFile(Path("data.bin"), "abcdefgh");
  TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
  ASSERT_NE(nullptr, source);
  TLSharedFileInputStream stream;
  ASSERT_TRUE(stream.Open(source));
  source->Release();
  ASSERT_EQ(0, unlink(Path("data.bin").c_str()));
  char buffer[8];
  ASSERT_TRUE(stream.Seek(2, 0));
  EXPECT_EQ(4, stream.Read(buffer, 4));
  EXPECT_EQ("cdef", std::string(buffer, 4));
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(-1, stream.Read(buffer, 1));
}

// A view's read at a position shows what its seek to there and a read show, in the view
// and in the stream beneath it: over a shared file's reader (whose calls the view makes
// directly) and over a stream of its own, with another reader moving the shared file.
TEST_F(SharedFileSourceTest, AViewReadsAtAPositionAsItsSeekAndReadWould) {
  WriteFile(Path("data.bin"), Pattern(5000, 5));
  // {position, count}: inside, before the start, past the end, the last byte, nothing,
  // a negative count, more than is left.
  const std::vector<std::pair<tl_int64, tl_int32>> reads = {
      {0, 100}, {100, 0}, {-5, 10}, {2500, 10}, {1999, 10}, {150, -3}, {1990, 400}, {1990, 400}, {7, 2000}, {7, 1}};
  struct Range {
    tl_int64 head, end;
  };
  for (const Range range : {Range{1000, 3000}, Range{4900, 6900}}) {
    for (const bool shared : {true, false}) {
      SCOPED_TRACE(std::string(shared ? "shared reader" : "own stream") + " from " + std::to_string(range.head));
      TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
      ASSERT_NE(nullptr, source);
      TLIO::TLFileHandle fileA(Z("data.bin").c_str(), TLGetDefaultHeap(), 0, false);
      TLIO::TLFileHandle fileB(Z("data.bin").c_str(), TLGetDefaultHeap(), 0, false);
      TLIO::TLFileInputStream ownA(&fileA, false);
      TLIO::TLFileInputStream ownB(&fileB, false);
      TLSharedFileInputStream readerA, readerB, other;
      ASSERT_TRUE(readerA.Open(source));
      ASSERT_TRUE(readerB.Open(source));
      ASSERT_TRUE(other.Open(source));
      TLIO::TLSeekableInputStream* innerA = shared ? static_cast<TLIO::TLSeekableInputStream*>(&readerA) : &ownA;
      TLIO::TLSeekableInputStream* innerB = shared ? static_cast<TLIO::TLSeekableInputStream*>(&readerB) : &ownB;
      TLStreamDomainDecorator at;
      TLStreamDomainDecorator twin;
      ASSERT_TRUE(at.Open(innerA, range.head, range.end));
      ASSERT_TRUE(twin.Open(innerB, range.head, range.end));
      std::string scratch(64, '\0');
      for (size_t r = 0; r < reads.size(); ++r) {
        other.Seek(static_cast<tl_int64>(r * 613 % 4900), 0);
        other.Read(scratch.data(), 64);
        const tl_int32 count = reads[r].second;
        std::string gotA(2048, '\0');
        std::string gotB(2048, '\0');
        const tl_int32 nA = at.ReadAt(reads[r].first, gotA.data(), count);
        tl_int32 nB = -1;
        if (twin.Seek(reads[r].first, 0)) nB = twin.Read(gotB.data(), count);
        ASSERT_EQ(nB, nA) << "read " << r;
        if (nA > 0) {
          EXPECT_EQ(gotB.substr(0, static_cast<size_t>(nB)), gotA.substr(0, static_cast<size_t>(nA))) << "read " << r;
        }
        EXPECT_EQ(twin.Tell(), at.Tell()) << "read " << r;
        EXPECT_EQ(twin.IsEof(), at.IsEof()) << "read " << r;
        EXPECT_EQ(twin.GetRemaining(), at.GetRemaining()) << "read " << r;
        EXPECT_EQ(twin.GetLastError(), at.GetLastError()) << "read " << r;
        EXPECT_EQ(innerB->Tell(), innerA->Tell()) << "read " << r;
        EXPECT_EQ(innerB->IsEof(), innerA->IsEof()) << "read " << r;
      }
      readerA.Close();
      readerB.Close();
      other.Close();
      source->Release();
    }
  }
}

// A stream opened on a source its caller holds takes no reference of its own; one opened
// the usual way does, and a stream opened one way and then the other carries nothing of
// the first over: the file lives exactly as long as the references say.
TEST_F(SharedFileSourceTest, AHeldOpenTakesNoReferenceAndReopeningCarriesNothingOver) {
  WriteFile(Path("data.bin"), "abcdefgh");
  for (const bool heldFirst : {true, false}) {
    SCOPED_TRACE(heldFirst ? "held, then usual" : "usual, then held");
    TLSharedFileSource* source = TLSharedFileSource::Open(Z("data.bin").c_str(), TLGetDefaultHeap());
    ASSERT_NE(nullptr, source);
    TLSharedFileInputStream stream;
    char buffer[8];
    ASSERT_TRUE(heldFirst ? stream.OpenHeld(source) : stream.Open(source));
    ASSERT_TRUE(heldFirst ? stream.Open(source) : stream.OpenHeld(source));
    ASSERT_TRUE(stream.Seek(3, 0));
    EXPECT_EQ(2, stream.Read(buffer, 2));
    EXPECT_EQ("de", std::string(buffer, 2));
    if (heldFirst) {
      // Opened the usual way last: the stream keeps the file after its owner lets go.
      source->Release();
      ASSERT_TRUE(stream.Seek(6, 0));
      EXPECT_EQ(2, stream.Read(buffer, 2));
      EXPECT_EQ("gh", std::string(buffer, 2));
      stream.Close();
    } else {
      // Held last: closing gives back nothing, and the owner's reference still serves
      // another reader until the owner lets go.
      stream.Close();
      TLSharedFileInputStream next;
      ASSERT_TRUE(next.Open(source));
      source->Release();
      EXPECT_EQ(3, next.Read(buffer, 3));
      EXPECT_EQ("abc", std::string(buffer, 3));
    }
    EXPECT_FALSE(stream.IsOpen());
  }
}

TEST_F(SharedFileSourceTest, AFileThatCannotBeOpenedGivesNoSource) {
  EXPECT_EQ(nullptr, TLSharedFileSource::Open(Z("missing.bin").c_str(), TLGetDefaultHeap()));
  EXPECT_EQ(nullptr, TLSharedFileSource::Open(nullptr, TLGetDefaultHeap()));
  TLSharedFileInputStream stream;
  EXPECT_FALSE(stream.Open(nullptr));
  EXPECT_FALSE(stream.Seek(0, 0));
}

}  // namespace
}  // namespace iotest
