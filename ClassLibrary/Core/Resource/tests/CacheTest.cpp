// The caches: MD5, cache names, the single-file cache and its operator, the memory
// window stream.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Resource/CacheManager.h"
#include "ClassLibrary/Core/Resource/CacheSystem.h"
#include "ClassLibrary/Core/Resource/Md5.h"
#include "ClassLibrary/Core/Resource/VirtualMemoryInputStream.h"
#include "ClassLibrary/Core/Resource/tests/ResourceTestSupport.h"

namespace cachetest {

using namespace TLRSD;

std::string Hex(const tl_uint8* bytes, int n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Digests the text in steps of the given size, which must not be 0 or the loop would stand still.
// An empty text makes no Md5Update call at all, so Init followed directly by Final has to work
// too.
std::string Md5Of(const std::string& text, size_t piece) {
  Md5Context context;
  Md5Init(&context);
  for (size_t at = 0; at < text.size(); at += piece) {
    Md5Update(&context, text.data() + at, std::min(piece, text.size() - at));
  }
  tl_uint8 digest[16];
  Md5Final(&context, digest);
  return Hex(digest, 16);
}

TEST(Md5Test, PassesTheRfc1321Suite) {
  struct Case {
    const char* text;
    const char* digest;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The lengths matter: 62 characters leave no room in the first 64-byte block for the padding and
  // the length field, so a second block is needed, and 80 characters fill one block and run 16
  // bytes into the next.
  for (const Case& c : cases) {
    // Whole, and fed in odd pieces that cross the 64-byte blocks.
    EXPECT_EQ(c.digest, Md5Of(c.text, 1000)) << c.text;
    EXPECT_EQ(c.digest, Md5Of(c.text, 7)) << c.text;
  }
}

TEST(Md5Test, KeyIsTheDigestOfTheUtf16CodeUnits) {
  CacheKey key;
  CacheKeyFromPath(u"ab", &key);
  // The key covers the bytes 61 00 62 00, low byte first and without the terminator. The explicit
  // length 4 is needed because the zeros inside the literal would otherwise end the string after
  // "a".
  EXPECT_EQ(Md5Of(std::string("a\0b\0", 4), 64), Hex(key.bytes, 16));
  // Word(0) reads the first four digest bytes as little-endian: 2b 01 00 00 would give 0x12b.
  EXPECT_EQ(static_cast<tl_uint32>(key.bytes[0] | key.bytes[1] << 8 | key.bytes[2] << 16 | key.bytes[3] << 24),
            key.Word(0));
}

// A path whose digest starts with the given byte.
std::u16string PathWithFirstByte(tl_uint8 first) {
  // The loop has no bound of its own; about one digest in 256 starts with a given byte, so it ends
  // after a few hundred paths on average.
  for (int i = 0;; ++i) {
    std::u16string path = u"chr:/c" + gwtest::Wide(std::to_string(i)) + u".chrbnd";
    CacheKey key;
    CacheKeyFromPath(path.c_str(), &key);
    if (key.bytes[0] == first) return path;
  }
}

class CacheNameTest : public rsdtest::ScratchTest {};

TEST_F(CacheNameTest, NameIsTheDirectoryKindLetterAndDigest) {
  CacheManager manager(false, 16);
  // A first byte above 15 shows the reduction to 16 directories: 0x2b is 43, and 43 modulo 16 is
  // 11, hence the directory "0b" below.
  const std::u16string path = PathWithFirstByte(0x2b);
  CacheKey key;
  CacheKeyFromPath(path.c_str(), &key);
  TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
  manager.MakeCachePath(path.c_str(), false, name);
  EXPECT_EQ("temp:/0b/a" + Hex(key.bytes, 16), gwtest::Narrow(name.c_str()));
  // The flag changes only the kind letter, from a to p; directory and digest stay, so both kinds
  // of one path lie side by side.
  manager.MakeCachePath(path.c_str(), true, name);
  EXPECT_EQ("temp:/0b/p" + Hex(key.bytes, 16), gwtest::Narrow(name.c_str()));
  // One directory when none is asked for.
  CacheManager single(false, 0);
  single.MakeCachePath(path.c_str(), false, name);
  EXPECT_EQ("temp:/00/a" + Hex(key.bytes, 16), gwtest::Narrow(name.c_str()));
  EXPECT_EQ(1u, single.GetDirectoryCount());
}

// Only the exact lower-case extension vcwb after the last dot of the file name is refused. A
// longer extension, a dot in a directory name, upper case and a missing extension all stay
// cacheable, and a disabled manager refuses every path.
TEST_F(CacheNameTest, CacheabilityByExtension) {
  struct Case {
    const char16_t* path;
    bool cacheable;
  } const cases[] = {
      {u"sound:/frpg_main.vcwb", false},   {u"sound:/frpg_main.fsb", true},   {u"chr:\\dir.x\\file", true},
      {u"map:/m10_00_00_00.msb", true},     {u"sound:/a.vcwbx", true},         {u"noextension", true},
      {u"sound:/dir.vcwb\\inside", true},   {u"sound:/A.VCWB", true},
  };
  CacheManager enabled(true, 0);
  CacheManager disabled(false, 0);
  for (const Case& c : cases) {
    EXPECT_EQ(c.cacheable, enabled.IsCacheable(c.path)) << gwtest::Narrow(c.path);
    EXPECT_FALSE(disabled.IsCacheable(c.path));
  }
}

TEST_F(CacheNameTest, EnabledManagerMakesItsDirectories) {
  CacheManager manager(true, 16);
  // Directory names are two hexadecimal digits, so 0a follows 09 and the sixteenth is 0f. The name
  // 10 would be a seventeenth and must not exist.
  for (const char* d : {"00", "09", "0a", "0f"}) {
    struct stat st;
    EXPECT_EQ(0, stat((TempFolder() + "/" + d).c_str(), &st)) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
  }
  struct stat st;
  EXPECT_NE(0, stat((TempFolder() + "/10").c_str(), &st));
}

TEST_F(CacheNameTest, OpenCacheFileWritesUnderTheCacheName) {
  CacheManager manager(true, 4);
  TLIO::TLFileHandle file(TLGetDefaultHeap());
  EXPECT_FALSE(manager.OpenCacheFile(nullptr, false, 1, file));
  ASSERT_TRUE(manager.OpenCacheFile(u"chr:/c0000.chrbnd", true, 1, file));
  TLIO::TLWString name = TLIO::TLMakeWString(TLGetDefaultHeap());
  manager.MakeCachePath(u"chr:/c0000.chrbnd", true, name);
  EXPECT_EQ(std::string::npos, gwtest::Narrow(file.GetPath().c_str()).find("temp:"));
  // The first 9 characters, as in "temp:/0b/", are skipped; what remains is the kind letter and
  // the digest. The handle reports a resolved path without the "temp:" prefix, so the whole name
  // could not match.
  EXPECT_NE(std::string::npos, gwtest::Narrow(file.GetPath().c_str()).find(gwtest::Narrow(name.c_str() + 9)));
}

class CacheSystemTest : public rsdtest::ScratchTest {
 protected:
  // The scratch folder has to exist before Init, which makes cache.bin in it; TearDown goes the
  // opposite way and shuts the cache before the folder's own clean-up.
  void SetUp() override {
    rsdtest::ScratchTest::SetUp();
    cache_.Init(TLGetDefaultHeap());
  }
  void TearDown() override {
    cache_.Shutdown();
    rsdtest::ScratchTest::TearDown();
  }
  // Runs the full sequence for one copy: reserve the exact size, write in pieces of at most 5
  // bytes, commit. "second" goes in as 5 bytes and 1, so consecutive writes must continue where
  // the last one ended. A failed ASSERT leaves only this helper, not the calling test.
  void Store(const char16_t* path, const std::string& bytes) {
    CachePendingRecord record;
    ASSERT_EQ(0, cache_.Reserve(path, static_cast<tl_uint32>(bytes.size()), &record));
    for (size_t at = 0; at < bytes.size(); at += 5) {
      EXPECT_EQ(0, cache_.Write(&record, bytes.data() + at, static_cast<tl_uint32>(std::min<size_t>(5, bytes.size() - at))));
    }
    cache_.Commit(&record);
    EXPECT_EQ(CachePendingRecord::kCommitted, record.state);
  }
  // The entry must not be null, so callers assert the result of Find first.
  std::string Copy(const CacheIndexEntry* entry) {
    std::string out(entry->size, '\0');
    EXPECT_EQ(0, cache_.ReadAt(entry, 0, out.data(), entry->size));
    return out;
  }
  CacheSystem cache_;
};

TEST_F(CacheSystemTest, ReserveWriteCommitFind) {
  EXPECT_TRUE(cache_.IsFileOpen());
  EXPECT_EQ(nullptr, cache_.Find(u"chr:/c0000.chrbnd"));
  Store(u"chr:/c0000.chrbnd", "first copy of a file");
  Store(u"chr:/c0001.chrbnd", "second");
  const CacheIndexEntry* a = cache_.Find(u"chr:/c0000.chrbnd");
  const CacheIndexEntry* b = cache_.Find(u"chr:/c0001.chrbnd");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(0u, a->offset);
  // Copies lie back to back in the file: the first text is 20 bytes long, so the second begins at
  // offset 20.
  EXPECT_EQ(20u, b->offset);
  EXPECT_EQ("first copy of a file", Copy(a));
  EXPECT_EQ("second", Copy(b));
  // A read from the middle of a copy.
  char middle[4] = {};
  EXPECT_EQ(0, cache_.ReadAt(a, 6, middle, 4));
  EXPECT_EQ("copy", std::string(middle, 4));
}

TEST_F(CacheSystemTest, PathCachedTwiceFindsTheLaterCopy) {
  // The two texts differ in length as well, so an entry that mixed the old size with the new
  // offset would show.
  Store(u"msg:/item.fmg", "old");
  Store(u"msg:/item.fmg", "newer");
  const CacheIndexEntry* entry = cache_.Find(u"msg:/item.fmg");
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ("newer", Copy(entry));
}

TEST_F(CacheSystemTest, FailedCopyIsNeverFoundAndTheNextStartsBehindIt) {
  CachePendingRecord record;
  ASSERT_EQ(0, cache_.Reserve(u"a.bin", 10, &record));
  record.state = CachePendingRecord::kFailed;  // as a failed write leaves it
  // Writing to a failed record reports 0 and Commit leaves it out of the index, so a caller may
  // run the usual sequence to its end without a branch for the failure.
  EXPECT_EQ(0, cache_.Write(&record, "ignored", 7));
  cache_.Commit(&record);
  EXPECT_EQ(nullptr, cache_.Find(u"a.bin"));
  Store(u"b.bin", "bee");
  const CacheIndexEntry* b = cache_.Find(u"b.bin");
  ASSERT_NE(nullptr, b);
  // The 10 reserved bytes are not given back; the next copy starts behind them.
  EXPECT_EQ(10u, b->offset);
  EXPECT_EQ("bee", Copy(b));
}

TEST_F(CacheSystemTest, ReservationPastTheOffsetRangeIsRefused) {
  CachePendingRecord big;
  ASSERT_EQ(0, cache_.Reserve(u"big.bin", 0xFFFFFF00u, &big));
  CachePendingRecord over;
  // 0xFFFFFF00 + 0x200 is 0x100000100, which in 32 bits would wrap to 0x100, inside space already
  // reserved. The refusal must leave the write offset alone, as the check below shows.
  EXPECT_EQ(1, cache_.Reserve(u"over.bin", 0x200, &over));
  EXPECT_EQ(CachePendingRecord::kFailed, over.state);
  EXPECT_EQ(0xFFFFFF00u, cache_.GetWriteOffset());
  EXPECT_EQ(0, cache_.Write(&over, "x", 1));
  cache_.Commit(&over);
  EXPECT_EQ(nullptr, cache_.Find(u"over.bin"));
  // What still fits is taken.
  CachePendingRecord small;
  // 0xFFFFFF00 + 0xFF is 0xFFFFFFFF, the largest offset 32 bits can hold.
  EXPECT_EQ(0, cache_.Reserve(u"small.bin", 0xFF, &small));
}

TEST_F(CacheSystemTest, ManyEntriesSpanSeveralBlocks) {
  for (int i = 0; i < 300; ++i) {
    const std::u16string path = u"p" + gwtest::Wide(std::to_string(i));
    // Each copy holds its own number, so a lookup that lands on a wrong entry gives a different
    // text.
    Store(path.c_str(), std::to_string(i));
  }
  for (int i = 0; i < 300; i += 37) {
    const std::u16string path = u"p" + gwtest::Wide(std::to_string(i));
    const CacheIndexEntry* entry = cache_.Find(path.c_str());
    ASSERT_NE(nullptr, entry) << i;
    EXPECT_EQ(std::to_string(i), Copy(entry));
  }
}

TEST_F(CacheSystemTest, OperatorSeeksReadsAndStopsAtTheEntryEnd) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('A' + i % 26);
  Store(u"x.bin", hundred);
  // This copy lies directly behind x.bin, so a read running over the end of the entry would return
  // its letters.
  Store(u"y.bin", "NEXTCOPY");
  TLIO::TLWString path = TLIO::TLMakeWString(u"x.bin", TLGetDefaultHeap());
  // The second argument selects the entry: the path names x.bin, which is cached, yet the result
  // is null.
  EXPECT_EQ(nullptr, cache_.CreateOperator(path, u"missing.bin", nullptr, nullptr, false));
  TLIO::TLFileOperator* op = cache_.CreateOperator(path, u"x.bin", nullptr, nullptr, false);
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(100, op->GetSize());
  // Origin 2 counts from the end of the entry, 1 from the current position and 0 from the start;
  // here 100 - 10 gives 90.
  EXPECT_TRUE(op->Seek(true, -10, 2));
  EXPECT_EQ(90, op->Tell());
  EXPECT_EQ(10u, op->GetRemaining());
  // Asked for more than is left: only the entry's own bytes.
  char buffer[32] = {};
  EXPECT_EQ(10, op->Read(buffer, 32));
  EXPECT_EQ(hundred.substr(90), std::string(buffer, 10));
  EXPECT_TRUE(op->IsEof());
  // At the end a read returns -1 while the last error stays 0, so callers must not take the -1
  // alone for a device error.
  EXPECT_EQ(-1, op->Read(buffer, 1));
  EXPECT_EQ(0, op->GetLastError());
  // Seeks outside the entry succeed and are clamped to its limits: 1000 becomes 100, and -500 from
  // position 95 becomes 0.
  EXPECT_TRUE(op->Seek(true, 1000, 0));
  EXPECT_EQ(100, op->Tell());
  EXPECT_TRUE(op->Seek(true, -5, 1));
  EXPECT_EQ(95, op->Tell());
  EXPECT_TRUE(op->Seek(true, -500, 1));
  EXPECT_EQ(0, op->Tell());
  TLIO::TLFileOperator* copy = op->Clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(4, copy->Read(buffer, 4));
  EXPECT_EQ("ABCD", std::string(buffer, 4));
  EXPECT_TRUE(op->Open(1));
  EXPECT_EQ(1u, op->GetOpenMode());
  EXPECT_FALSE(op->IsWritable());
  // A cached copy is read-only through its operator: Write and Delete both panic. Only the fixed
  // 15-character start of the message is compared.
  EXPECT_EQ(std::string("cache error!!!("), gwtest::PanicText([&] { op->Write("x", 1); }).substr(0, 15));
  EXPECT_NE(gwtest::kNoPanic, gwtest::PanicText([&] { op->Delete(); }));
  TLDelete(copy);
  TLDelete(op);
}

TEST_F(CacheSystemTest, CacheFileIsMadeAnewWithoutFollowingALink) {
  const std::string cacheFile = TempFolder() + "/cache.bin";
  struct stat st;
  // lstat looks at the name itself; stat would follow a link and report its target as a regular
  // file.
  ASSERT_EQ(0, lstat(cacheFile.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A link left at the name: the next start removes it and makes its own file; the
  // file the link pointed to is untouched.
  gwtest::WriteFile(Path("victim"), "keep me");
  // The fixture's cache still has this file open; on POSIX systems removing the name does not
  // disturb an open file.
  ASSERT_EQ(0, unlink(cacheFile.c_str()));
  ASSERT_EQ(0, symlink(Path("victim").c_str(), cacheFile.c_str()));
  {
    CacheSystem again;
    again.Init(TLGetDefaultHeap());
    EXPECT_TRUE(again.IsFileOpen());
    CachePendingRecord record;
    again.Reserve(u"f", 4, &record);
    EXPECT_EQ(0, again.Write(&record, "data", 4));
    again.Commit(&record);
    again.Shutdown();
  }
  EXPECT_EQ("keep me", gwtest::ReadFile(Path("victim")));
  ASSERT_EQ(0, lstat(cacheFile.c_str(), &st));
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // The 4 bytes of "data" are in the new file, so the write did not go through the link.
  EXPECT_EQ(4, st.st_size);
}

TEST(VirtualMemoryStreamTest, ReadsAcrossMovedWindows) {
  VirtualMemoryInputStream stream;
  char buffer[8] = {};
  // A closed stream answers -1, which sets it apart from a used-up window, where the answer is 0.
  EXPECT_EQ(-1, stream.Read(buffer, 4));
  EXPECT_FALSE(stream.UpdateBuffer("abc", 3));
  ASSERT_TRUE(stream.Open("hello", 5));
  // The refused second Open must leave the first window in place; the reads below still take their
  // bytes from "hello".
  EXPECT_FALSE(stream.Open("again", 5));
  EXPECT_EQ(0, stream.Read(buffer, 0));
  EXPECT_EQ(3, stream.Read(buffer, 3));
  EXPECT_EQ(2u, stream.GetRemaining());
  EXPECT_EQ(2, stream.Read(buffer, 8));
  EXPECT_FALSE(stream.IsReadable());
  // A used-up window reads nothing, without failing.
  EXPECT_EQ(0, stream.Read(buffer, 8));
  EXPECT_EQ(0, stream.GetLastError());
  ASSERT_TRUE(stream.UpdateBuffer("world", 5));
  EXPECT_EQ(5, stream.Read(buffer, 8));
  EXPECT_EQ("world", std::string(buffer, 5));
  // Moving the window resets the position but not the total: 5 bytes of "hello" and 5 of "world"
  // make 10.
  EXPECT_EQ(10u, stream.GetTotal());
  // Skipping is refused with a failure, not a stop of the program.
  EXPECT_EQ(0, stream.Skip(1));
  EXPECT_EQ(TLIO::kTLIONotSupported, stream.GetLastError());
  stream.Close();
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(0u, stream.GetRemaining());
}

}  // namespace cachetest
