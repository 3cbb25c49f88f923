/*
 * Archives made by the archive writer go into a scratch folder, are mounted through the public
 * mount calls and are read back through file handles or bare operators. The fixture holds the
 * shared steps: write a pair, mount it, open an operator, read a file whole. Other tests patch
 * header bytes at fixed offsets between writing and mounting, or drive a device directly without
 * mounting it. Operators keep their device alive, so the tests that open them delete them before
 * comparing block counts or finishing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"
#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "Source/Archive/TLBinder5FileDevice.h"
#include "tools/archive/ArchiveWriter.h"

using namespace TLIO;

namespace {

// A separate heap for the refusal test, so that its count of blocks in use reflects just what
// mounting allocates.
typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> TestHeap;

// Binary contents that depend on both position and seed, so bytes served from a wrong offset or a
// wrong file are likely to differ. With seed 1, byte 0 is 7 and byte 8 is (1048 + 7 + 1) & 0xFF =
// 32.
std::string Bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 3)) & 0xFF);
  return s;
}

// Overwrites four bytes in place, low byte first as the header stores them; the string must
// already reach at + 4. Writing 20 at 12 puts the bytes 20, 0, 0, 0 there.
void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

class Binder5Test : public iotest::ScratchTest {
 protected:
  // Writes name.bhd5 and name.bdt into the scratch folder.
  void WriteArchive(const std::string& name, const std::vector<gwtools::Bhd5File>& files, std::uint32_t buckets = 0) {
    std::string header, data, error;
    ASSERT_TRUE(gwtools::WriteBhd5(files, gwtools::Bhd5Options{buckets, 16}, header, data, &error)) << error;
    iotest::WriteFile(Path(name + ".bhd5"), header);
    iotest::WriteFile(Path(name + ".bdt"), data);
  }
  // The mount name is also the base name of both files, so "arc" is served from arc.bhd5 and
  // arc.bdt. A null heap means the default heap.
  bool Mount(const std::string& name, TLKR::TLAllocator* heap = nullptr) {
    return TLMountBinder5Archive(iotest::Wide(name).c_str(), Z(name + ".bhd5").c_str(), Z(name + ".bdt").c_str(), heap);
  }
  // Null when nothing serves the path. Otherwise the caller owns the operator and must TLDelete
  // it, which also gives up its reference to the device.
  TLFileOperator* Open(const std::u16string& path) {
    TLWString p = TLMakeWString(path.c_str(), TLGetDefaultHeap());
    TLFileOperator* op = TLOpenFileOperator(p, nullptr, nullptr);
    if (op) op->Open(kTLOpenRead);
    return op;
  }
  static std::string ReadAll(const std::u16string& path) {
    TLFileHandle file(path.c_str(), nullptr, 0, false);
    TLFileInputStream in(&file, false);
    std::string out;
    char buffer[700];
    // A read at the end of an archive file gives -1 rather than 0, so the loop stops on either.
    for (tl_int32 n; (n = in.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
};

}  // namespace

// The expected values fit a hash that starts at 0 and, for each character, multiplies by 37 and
// adds it, modulo 2^32: "/a" gives 47 * 37 + 97 = 1836. Upper case and backslashes count as lower
// case and slashes, and the device name before the colon plays no part. Nothing after the colon is
// still a valid path, with hash 0.
TEST(Binder5PathHash, FoldsCaseAndSeparatorsAfterTheColon) {
  const struct {
    const char16_t* path;
    bool hashed;
    tl_uint32 hash;
  } cases[] = {
      {u"dvdbnd0:/a", true, 1836},
      {u"dvdbnd0:/chr/c0000.chrbnd", true, 3146332217u},
      {u"x:\\CHR\\C0000.CHRBND", true, 3146332217u},
      {u"dvdbnd0:", true, 0},
      {u"chr/c0000.chrbnd", false, 0},
  };
  for (const auto& c : cases) {
    tl_uint32 hash = 0;
    EXPECT_EQ(c.hashed, TLBinder5PathHash(c.path, &hash)) << iotest::Narrow(c.path);
    if (!c.hashed) continue;
    EXPECT_EQ(c.hash, hash) << iotest::Narrow(c.path);
    // The archive writer hashes the same way.
    EXPECT_EQ(hash, gwtools::Bhd5PathHash(c.path));
  }
}

TEST_F(Binder5Test, GameArchivesServeFilesThroughAliases) {
  const std::string chr = Bytes(3000, 1);
  const std::string msg = Bytes(77, 2);
  for (int i = 0; i < 4; ++i) {
    // Each archive gets one file with its own length and seed, so number 2 holds Bytes(42, 12) and
    // a mix-up of the archives would show in the contents.
    std::vector<gwtools::Bhd5File> files = {{u"/misc/n" + iotest::Wide(std::to_string(i)), Bytes(40 + i, 10 + i)}};
    if (i == 0) files.push_back({u"/chr/c0000.chrbnd", chr});
    if (i == 3) files.push_back({u"/msg/menu.msgbnd", msg});
    WriteArchive("dvdbnd" + std::to_string(i), files);
  }
  // MountGameArchives finds its files through "dvdroot", so this alias has to exist before the
  // call.
  ASSERT_TRUE(TLSetFileAlias(u"dvdroot", Z("").c_str()));
  ASSERT_TRUE(TLSetFileAlias(u"chr", u"dvdbnd0:/chr"));
  ASSERT_TRUE(TLSetFileAlias(u"msg", u"dvdbnd3:/msg"));
  MountGameArchives(nullptr);
  // MountGameArchives reports nothing, so a failed mount has to be looked for here by name.
  for (int i = 0; i < 4; ++i) EXPECT_GE(TLGetMountedFileDeviceIndex(iotest::Wide("dvdbnd" + std::to_string(i)).c_str()), 0);

  EXPECT_EQ(chr, ReadAll(u"chr:/c0000.chrbnd"));
  EXPECT_EQ(chr, ReadAll(u"dvdbnd0:\\CHR\\C0000.CHRBND"));
  EXPECT_EQ(msg, ReadAll(u"msg:/menu.msgbnd"));
  EXPECT_EQ(Bytes(42, 12), ReadAll(u"dvdbnd2:/misc/n2"));
  // Each archive serves only its own files.
  TLFileHandle missing(u"dvdbnd1:/chr/c0000.chrbnd", nullptr, 0, false);
  EXPECT_FALSE(missing.IsAvailable());
  // The data file lies on a fixed disk, whatever path of the archive is asked about.
  EXPECT_EQ(kTLMediumFixedDisk, TLQueryFileStatus(u"dvdbnd0:/no/such/file", 0));
}

TEST_F(Binder5Test, OperatorsReadSeekAndShareTheDataStream) {
  const std::string big = Bytes(50, 3);
  const std::string small = Bytes(21, 4);
  // One bucket puts the three entries in the same list, so the lookup has to tell them apart by
  // their hashes.
  WriteArchive("arc", {{u"/big", big}, {u"/small", small}, {u"/empty", ""}}, 1);
  ASSERT_TRUE(Mount("arc"));
  TLFileDevice* device = TLGetFileDevice(TLGetMountedFileDeviceIndex(u"arc"));
  ASSERT_NE(nullptr, device);
  // The count so far is the mount's own reference. Each open operator adds one, giving 3 with a
  // and b and 4 with the clone.
  EXPECT_EQ(1, device->GetRefCount());

  // A path without a colon has no hash and opens nothing.
  TLWString noColon = TLMakeWString(u"big", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, device->CreateOperator(noColon, u"big", nullptr, nullptr, false));

  TLFileOperator* a = Open(u"arc:/big");
  TLFileOperator* b = Open(u"arc:/small");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(3, device->GetRefCount());
  EXPECT_TRUE(a->IsFile() && a->IsOpen() && a->Exists());
  EXPECT_FALSE(a->IsWritable() || a->IsDirectory());
  EXPECT_EQ(50, a->GetSize());
  EXPECT_EQ(1u, a->GetOpenMode());

  // Interleaved reads: each operator gets its own bytes.
  std::string gotA, gotB;
  char buffer[100];
  // Both operators read through the device's single data stream, so each read has to start from
  // the operator's own position and not from where the other left the stream. Three rounds of 7
  // take exactly the 21 bytes of the small file.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(7, a->Read(buffer, 7));
    gotA.append(buffer, 7);
    ASSERT_EQ(7, b->Read(buffer, 7));
    gotB.append(buffer, 7);
  }
  EXPECT_EQ(big.substr(0, 21), gotA);
  EXPECT_EQ(small, gotB);

  // Read(100) at size - 10 gives 10 and leaves the position at the size; then -1 with status 0.
  EXPECT_TRUE(a->Seek(true, 40, 0));
  EXPECT_EQ(10, a->Read(buffer, 100));
  EXPECT_EQ(big.substr(40), std::string(buffer, 10));
  EXPECT_EQ(50, a->Tell());
  EXPECT_TRUE(a->IsEof());
  EXPECT_EQ(0u, a->GetRemaining());
  EXPECT_EQ(-1, a->Read(buffer, 100));
  EXPECT_EQ(0, a->GetLastError());

  // Bounded seeks stop at 0 and at the size, 50, and still succeed. The rows depend on their
  // order: origin 1 counts from the position the row before left, so -10 after 47 gives 37. The
  // two huge offsets would overflow or fall far below zero if added without care; they must end at
  // 50 and 0.
  const struct {
    tl_int64 offset;
    tl_int32 origin;
    tl_int64 position;
  } seeks[] = {{-5, 0, 0}, {55, 0, 50}, {-3, 2, 47}, {-10, 1, 37}, {0x7FFFFFFFFFFFFFFFLL, 1, 50}, {-0x7FFFFFFFFFFFFFFFLL, 2, 0}};
  for (const auto& s : seeks) {
    EXPECT_TRUE(a->Seek(true, s.offset, s.origin));
    EXPECT_EQ(s.position, a->Tell());
    EXPECT_EQ(0, a->GetLastError());
  }
  // Asking for no bytes is not a failure: the result is 0, not the -1 of a read at the end.
  EXPECT_EQ(0, a->Read(buffer, 0));

  // A clone continues from the same place and holds its own device reference.
  a->Seek(true, 30, 0);
  TLFileOperator* clone = a->Clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(4, device->GetRefCount());
  EXPECT_EQ(5, clone->Read(buffer, 5));
  EXPECT_EQ(big.substr(30, 5), std::string(buffer, 5));

  // Unmounted, the device lives on until its last operator is gone.
  EXPECT_EQ(nullptr, TLUnmountFileDevice(u"arc"));
  // Unmounting gives back the mount's reference, 4 to 3. The raw device pointer may still be used
  // here because three operators hold the device; it must not be touched after the last of them is
  // deleted.
  EXPECT_EQ(3, device->GetRefCount());
  // The -2 keeps a failed seek apart from a failed read, which gives -1.
  EXPECT_EQ(5, b->Seek(true, 0, 0) ? b->Read(buffer, 5) : -2);
  EXPECT_EQ(small.substr(0, 5), std::string(buffer, 5));
  TLDelete(clone);
  TLDelete(b);
  TLDelete(a);

  TLFileOperator* none = Open(u"arc:/big");
  EXPECT_EQ(nullptr, none);
}

TEST_F(Binder5Test, UnsupportedOperationsPanicWithTheirLineNumber) {
  WriteArchive("arc", {{u"/f", "abc"}});
  ASSERT_TRUE(Mount("arc"));
  TLFileOperator* op = Open(u"arc:/f");
  ASSERT_NE(nullptr, op);
  TLFileEnumerator enumerator;
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  tl_uint32 n = 0;
  // The number is the one expected in the panic text, "error!!!(105)" for the first case. The
  // calls capture the locals above by reference, so those must outlive the list.
  const std::vector<std::pair<int, std::function<void()>>> cases = {
      {105, [&] { op->CreateEnumerator(enumerator); }},
      {175, [&] { op->GetMaxTransferSize(); }},
      {182, [&] { op->Truncate(); }},
      {219, [&] { op->SetReadOnly(true); }},
      {324, [&] { op->Write("x", 1); }},
      {337, [&] { op->GetBufferAlignment(); }},
      {350, [&] { op->GetSizeAlignment(); }},
      {366, [&] { op->ReadAsync(&n, 1); }},
      {382, [&] { op->WriteAsync("x", 1); }},
      {397, [&] { op->GetAsyncResult(&n, &n); }},
      {422, [&] { op->Delete(); }},
      {447, [&] { op->IsVerified(); }},
      {461, [&] { op->RenameNarrow("y"); }},
      {475, [&] { op->Rename(u"y"); }},
      {487, [&] { op->CreateDirectory(); }},
      {499, [&] { op->BeginEnumeration(); }},
      {505, [&] { op->NextEntry(name); }},
      {511, [&] { op->EndEnumeration(); }},
  };
  for (const auto& [line, call] : cases) {
    try {
      call();
      // Reached when the call returns normally; a panic skips it and goes to the handler.
      ADD_FAILURE() << "no panic for line " << line;
    } catch (const tessaline2::TLPanicException& e) {
      EXPECT_EQ("error!!!(" + std::to_string(line) + ")", e.what());
    }
  }
  TLDelete(op);
}

// The damaged offsets rely on the writer placing the bucket table right after the 24 fixed bytes:
// 24 is the first bucket's entry count and 28 its entry offset. "/a" hashes to 1836 and "/b" to
// 1837, so each of the two buckets holds one entry and the first one is not empty.
TEST_F(Binder5Test, BadHeadersAreRefusedLeavingNothingBehind) {
  WriteArchive("good", {{u"/a", "alpha"}, {u"/b", "beta"}}, 2);
  const std::string good = iotest::ReadFile(Path("good.bhd5"));
  const std::string data = iotest::ReadFile(Path("good.bdt"));
  // Some values test the arithmetic. A table at size - 8 has room for one of its two 8-byte
  // records. A count of 0x10000000 times 16 bytes is 2^32, which becomes 0 in 32 bits, and
  // 0xFFFFFFFF buckets of 8 bytes overflow likewise. The first case changes nothing and shows that
  // the undamaged pair mounts.
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"nothing wrong", [](std::string&) {}},
      {"empty file", [](std::string& h) { h.clear(); }},
      {"shorter than 24 bytes", [](std::string& h) { h.resize(23); }},
      {"wrong magic", [](std::string& h) { h[3] = '4'; }},
      {"byte 4 not 0xFF", [](std::string& h) { h[4] = 0; }},
      {"size below 24", [](std::string& h) { PutU32(h, 12, 20); }},
      {"no buckets", [](std::string& h) { PutU32(h, 16, 0); }},
      {"bucket table outside", [&](std::string& h) { PutU32(h, 20, static_cast<std::uint32_t>(h.size()) - 8); }},
      {"bucket table inside the fixed header", [](std::string& h) { PutU32(h, 20, 8); }},
      {"entry list outside", [&](std::string& h) { PutU32(h, 28, static_cast<std::uint32_t>(h.size()) - 8); }},
      {"entry count too large", [](std::string& h) { PutU32(h, 24, 0x10000000); }},
      {"shorter than its size field", [](std::string& h) { h.pop_back(); }},
      {"bucket count too large", [](std::string& h) { PutU32(h, 16, 0xFFFFFFFF); }},
  };
  TestHeap heap;
  ASSERT_TRUE(heap.Setup(TLGetDefaultHeap(), 1 << 20));
  TLKR::TLAllocator* allocator = heap.GetAllocator();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string header = good;
    c.damage(header);
    iotest::WriteFile(Path("bad.bhd5"), header);
    iotest::WriteFile(Path("bad.bdt"), data);
    // Taken just before the mount, so the comparison at the end of the pass covers the mount and,
    // where it succeeds, the unmount too.
    const tl_uint32 blocks = allocator->CountBlocksInUse();
    const tl_int32 devices = TLGetFileDeviceCount();
    const bool mounted = Mount("bad", allocator);
    // The outcome expected follows from the bytes: the mount must succeed exactly when the damage
    // left the header unchanged.
    EXPECT_EQ(header == good, mounted);
    if (mounted) {
      TLFileOperator* op = Open(u"bad:/b");
      ASSERT_NE(nullptr, op);
      char buffer[8];
      EXPECT_EQ(4, op->Read(buffer, 8));
      // The operator holds the device, so it has to go before the block counts can match again.
      TLDelete(op);
      TLUnmountFileDevice(u"bad");
    } else {
      EXPECT_EQ(-1, TLGetMountedFileDeviceIndex(u"bad"));
    }
    EXPECT_EQ(devices, TLGetFileDeviceCount());
    EXPECT_EQ(blocks, allocator->CountBlocksInUse());
  }
  // A missing header or data file mounts nothing either.
  EXPECT_FALSE(TLMountBinder5Archive(u"x", Z("none.bhd5").c_str(), Z("good.bdt").c_str(), allocator));
  // Here the header is good and the data file is what fails, so a readable header alone must not
  // leave the name mounted.
  EXPECT_FALSE(TLMountBinder5Archive(u"x", Z("good.bhd5").c_str(), Z("none.bdt").c_str(), allocator));
  EXPECT_EQ(-1, TLGetMountedFileDeviceIndex(u"x"));
}

// A data file cut short leaves the header's entries past its end: the device counts them
// (the program refuses such an archive at start-up), and the whole entries before the cut
// still read.
TEST_F(Binder5Test, EntriesPastACutDataFileAreCounted) {
  WriteArchive("cut", {{u"/a", Bytes(100, 1)}, {u"/b", Bytes(200, 2)}, {u"/c", Bytes(300, 3)}}, 2);
  const std::string data = iotest::ReadFile(Path("cut.bdt"));
  const struct {
    std::size_t keep;
    // One byte less cuts into the entry that ends the file, so one is counted; with an empty data
    // file the three entries all end past it.
    tl_uint32 past;
  } cases[] = {{data.size(), 0}, {data.size() - 1, 1}, {0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    iotest::WriteFile(Path("cut.bdt"), data.substr(0, c.keep));
    TLBinder5FileDevice device(TLGetDefaultHeap());
    // The count compares the header's entries with the data file's size, so both are loaded before
    // it is asked for. The device is local to the pass and is gone before the next one rewrites
    // the file.
    ASSERT_TRUE(device.OpenData(Z("cut.bdt").c_str()));
    TLFileHandle headerFile(Z("cut.bhd5").c_str(), nullptr, 0, false);
    TLFileInputStream header(&headerFile, false);
    ASSERT_TRUE(device.ReadHeader(header));
    EXPECT_EQ(c.past, device.CountEntriesPastData());
  }
  TLBinder5FileDevice empty(TLGetDefaultHeap());
  EXPECT_EQ(0u, empty.CountEntriesPastData());
}

TEST_F(Binder5Test, EqualHashesInOneBucketServeTheFirstEntry) {
  // The writer refuses such archives, so the collision is made by hand: the second
  // entry's hash becomes the first one's.
  WriteArchive("arc", {{u"/one", "first"}, {u"/two", "second"}}, 1);
  std::string header = iotest::ReadFile(Path("arc.bhd5"));
  // One bucket record of 8 bytes follows the 24 fixed bytes, so the entries start at 32. Records
  // are 16 bytes with the hash first, which puts the second hash at 48.
  const std::size_t entries = 24 + 8;
  header.replace(entries + 16, 4, header.substr(entries, 4));
  iotest::WriteFile(Path("arc.bhd5"), header);
  ASSERT_TRUE(Mount("arc"));
  EXPECT_EQ("first", ReadAll(u"arc:/one"));
  TLFileHandle two(u"arc:/two", nullptr, 0, false);
  // The hash of "/two" no longer stands in the header, so that path is not found although its data
  // is still in the archive.
  EXPECT_FALSE(two.IsAvailable());
}

TEST_F(Binder5Test, OperatorsOnSeveralThreadsEachReadTheirOwnBytes) {
  std::vector<gwtools::Bhd5File> files;
  for (int i = 0; i < 4; ++i) files.push_back({u"/f" + iotest::Wide(std::to_string(i)), Bytes(5000 + 37 * i, 20 + i)});
  WriteArchive("arc", files, 3);
  ASSERT_TRUE(Mount("arc"));
  std::vector<TLFileOperator*> ops;
  // The insert changes the stored path itself, "/f0" to "arc:/f0"; that is harmless because the
  // archive is already written and just the data is used later.
  for (int i = 0; i < 4; ++i) ops.push_back(Open(files[i].path.insert(0, u"arc:")));
  // Sized before the threads start, so each thread appends to its own string and the vector is not
  // changed under them.
  std::vector<std::string> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      char buffer[97];
      // The threads read 13, 34, 55 and 76 bytes at a time, within the 97-byte buffer, so their
      // reads interleave unevenly on the shared stream. File 0 has 5000 bytes: 384 full reads of
      // 13, then one of 8.
      for (tl_int32 n; (n = ops[t]->Read(buffer, 13 + t * 21)) > 0;) got[t].append(buffer, static_cast<std::size_t>(n));
    });
  }
  // The results may be compared and the operators deleted after this point, when no thread uses
  // them any more.
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(files[i].data, got[i]);
    TLDelete(ops[i]);
  }
}
