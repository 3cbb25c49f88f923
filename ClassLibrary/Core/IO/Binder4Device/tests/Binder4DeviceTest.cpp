#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDeviceImageSPI.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReadTask.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4DataReader.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDevice.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileDeviceImageSPI.h"
#include "ClassLibrary/Core/IO/Binder4Device/TLBinder4FileOperator.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "tools/archive/ArchiveWriter.h"

namespace binder4device {

using namespace TLIO;

std::string Pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + seed + i / 13) % 26);
  return s;
}

struct Content {
  std::u16string name;
  std::string bytes;
  std::uint8_t flags;
};

const std::vector<Content>& Contents() {
  static const std::vector<Content> contents = {
      {u"a\\plain.txt", "hello binder", 0},
      {u"a\\digest.bin", Pattern(0x100, 1), gwtools::kBnd4EntryDigest},
      {u"a\\zlib.bin", Pattern(0x18000, 2), gwtools::kBnd4EntryCompressed},
      {u"a\\all.bin", Pattern(300, 3), gwtools::kBnd4EntryDigest | gwtools::kBnd4EntryCompressed},
      {u"c\\secret.bin", Pattern(40, 4), gwtools::kBnd4EntryEnciphered},
      {u"c\\inline.txt", "kept in the header", gwtools::kBnd4EntryInline},
      {u"e\\empty.txt", "", 0},
      {u"f\\big.bin", Pattern(0x18000, 5), 0},
  };
  return contents;
}

void Write(bool split, std::string& file, std::string& data) {
  std::vector<gwtools::Bnd4Entry> entries;
  std::uint32_t id = 1;
  for (const Content& c : Contents()) entries.push_back({c.name, c.bytes, id++, c.flags});
  gwtools::Bnd4Options options;
  options.headerOnly = split;
  std::string error;
  ASSERT_TRUE(gwtools::WriteBnd4(entries, options, file, data, &error)) << error;
}

std::u16string MountPath(const std::u16string& name) {
  std::u16string path = u"m:/" + name;
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  return path;
}

TLBinder4FileOperator* Make(TLFileDevice& device, const std::u16string& name) {
  TLWString path = TLMakeWString(MountPath(name).c_str(), TLGetDefaultHeap());
  return static_cast<TLBinder4FileOperator*>(device.CreateOperator(path, path.c_str(), nullptr, nullptr, false));
}

std::string ReadWhole(TLFileOperator* op) {
  std::string out;
  char buffer[777];
  for (int guard = 0; guard < 10000; ++guard) {
    const tl_int32 got = op->Read(buffer, sizeof(buffer));
    if (got <= 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  return out;
}

// Waits, with a time-out, until the asynchronous read has nothing outstanding.
bool WaitForAsync(TLFileOperator* op, tl_uint32* done) {
  // At least 10 seconds: each wait sleeps a millisecond or more.
  tl_uint32 outstanding = 1;
  for (int i = 0; i < 10000; ++i) {
    if (!op->GetAsyncResult(&outstanding, done)) return false;
    if (outstanding == 0) return true;
    TLSleepMicroseconds(1000);
  }
  ADD_FAILURE() << "asynchronous read did not finish";
  return false;
}

class Binder4Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string none;
    Write(false, image_, none);
    device_ = new TLBinder4FileDevice(image_.data(), image_.size(), &options_);
  }
  void TearDown() override { delete device_; }
  TLBinderMountOptions options_;
  std::string image_;
  TLBinder4FileDevice* device_ = nullptr;
};

TEST_F(Binder4Fixture, EveryReadableEntryReadsBackThroughItsChain) {
  for (const Content& c : Contents()) {
    if (c.flags & gwtools::kBnd4EntryEnciphered) continue;
    TLBinder4FileOperator* op = Make(*device_, c.name);
    ASSERT_NE(nullptr, op);
    ASSERT_TRUE(op->Open(1)) << op->GetLastError();
    EXPECT_EQ(static_cast<tl_int64>(c.bytes.size()), op->GetSize());
    EXPECT_EQ(c.bytes, ReadWhole(op));
    EXPECT_TRUE(op->IsEof());
    char one;
    EXPECT_EQ(-1, op->Read(&one, 1));
    EXPECT_EQ(0, op->GetLastError());
    TLDelete(op);
  }
}

// A set-up reads the entry path of the operator's path in place when it can; the mount
// name and entry path it split come back whenever asked, those of the path set up last
// (a rebound path shows its own only once it is set up), whatever separators it holds.
TEST_F(Binder4Fixture, SetUpFindsTheEntryAndKeepsThePartsOfThePathItSplit) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\plain.txt");
  ASSERT_NE(nullptr, op);
  EXPECT_TRUE(op->GetEntryPath().empty());
  const struct {
    const tl_wchar* path;
    const tl_wchar* mount;
    const tl_wchar* entry;
    bool exists;
    const char* bytes;
  } cases[] = {
      {u"m:\\a\\plain.txt", u"m", u"a\\plain.txt", true, "hello binder"},
      {u"m::/c/inline.txt", u"m", u"c\\inline.txt", true, "kept in the header"},
      {u"mm:a/PLAIN.TXT", u"mm", u"a\\PLAIN.TXT", true, "hello binder"},
      {u"m:\\a\\gone.txt", u"m", u"a\\gone.txt", false, ""},
      {u"m:a\\", u"m", u"a\\", true, ""},
  };
  std::u16string lastMount;
  std::u16string lastEntry;
  for (const auto& c : cases) {
    const std::u16string path(c.path);
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    ASSERT_TRUE(op->Rebind(c.path, 0, 0));
    // Not set up yet: the parts are still those of the path set up before.
    EXPECT_EQ(lastEntry, std::u16string(op->GetEntryPath().c_str()));
    EXPECT_EQ(c.exists, op->Exists());
    EXPECT_EQ(std::u16string(c.mount), std::u16string(op->GetMountName().c_str()));
    EXPECT_EQ(std::u16string(c.entry), std::u16string(op->GetEntryPath().c_str()));
    const bool directory = path.back() == u'\\';
    EXPECT_EQ(c.exists && !directory, op->Open(0));
    if (c.exists && !directory) {
      EXPECT_EQ(std::string(c.bytes), ReadWhole(op));
    }
    op->Close();
    lastMount = c.mount;
    lastEntry = c.entry;
  }
  // A path with nothing after its mount name sets nothing up and keeps the parts.
  ASSERT_TRUE(op->Rebind(u"m:", 0, 0));
  EXPECT_FALSE(op->Exists());
  EXPECT_EQ(lastMount, std::u16string(op->GetMountName().c_str()));
  EXPECT_EQ(lastEntry, std::u16string(op->GetEntryPath().c_str()));
  TLDelete(op);
}

// The device hands each operator the entry it found for the path; the set-up takes it
// only while the operator's path is the one it was found for, and the lookups answer as
// they would have without it.
TEST_F(Binder4Fixture, TheEntryFoundAtCreationServesOnlyThePathItWasFoundFor) {
  const struct {
    const tl_wchar* path;
    const tl_wchar* found;  // the entry handed over, null for none
    const char* bytes;      // null: no file opens
  } cases[] = {
      {u"m:/a/plain.txt", u"a\\plain.txt", "hello binder"},
      {u"m:/A/Plain.TXT", u"a\\plain.txt", "hello binder"},
      {u"m:/c/inline.txt", u"c\\inline.txt", "kept in the header"},
      // Exists looks past a second separator, FindEntryByName does not: no file opens.
      {u"m:/\\a\\plain.txt", nullptr, nullptr},
      {u"m:/a/", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.path);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    tl_uint32 found = TLBinder4Archive::kNoEntry;
    if (c.found) {
      TLBinder4Entry entry;
      ASSERT_EQ(TLBinder4Archive::kOk, device_->GetArchive().FindEntryByName(c.found, &entry));
      found = entry.GetIndex();
    }
    TLWString path = TLMakeWString(c.path, TLGetDefaultHeap());
    auto* op = static_cast<TLBinder4FileOperator*>(device_->CreateOperator(path, c.path, nullptr, nullptr, false));
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(found, op->GetFoundEntry());
    EXPECT_EQ(c.bytes != nullptr, op->Open(1)) << op->GetLastError();
    if (c.bytes) {
      EXPECT_EQ(std::string(c.bytes), ReadWhole(op));
      EXPECT_EQ(op->GetEntry().GetIndex(), device_->GetArchive().GetScanHint());
      TLBinder4Entry looked;
      ASSERT_EQ(TLBinder4Archive::kOk, device_->GetArchive().FindEntryByName(op->GetEntryPath().c_str(), &looked));
      EXPECT_EQ(looked.GetIndex(), op->GetEntry().GetIndex());
    }
    TLDelete(op);
  }
}

// A path whose text stops (a terminator of its own) before its end is looked up as far as
// it reads, at every length the separators are turned in: the entry it names there, a
// directory, or nothing.
TEST_F(Binder4Fixture, APathThatStopsBeforeItsEndIsLookedUpAsFarAsItReads) {
  const struct {
    std::u16string path;
    const tl_wchar* found;  // the entry handed over, null for none
    bool made;              // whether an operator is made
  } cases[] = {
      {std::u16string(u"m:/a/plain.txt\0/junk", 20), u"a\\plain.txt", true},
      {std::u16string(u"m:/a/plain.txt\0", 15), u"a\\plain.txt", true},
      {std::u16string(u"m:/a/\0plain.txt", 15), nullptr, true},
      {std::u16string(u"m:/e\0/empty.txt", 15), nullptr, false},
      {std::u16string(u"m:/c\0", 5), nullptr, false},
      {std::u16string(u"m:/a/plain.txt", 14), u"a\\plain.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    tl_uint32 found = TLBinder4Archive::kNoEntry;
    if (c.found) {
      TLBinder4Entry entry;
      ASSERT_EQ(TLBinder4Archive::kOk, device_->GetArchive().FindEntryByName(c.found, &entry));
      found = entry.GetIndex();
    }
    TLWString path = TLMakeWString(c.path.data(), c.path.size(), TLGetDefaultHeap());
    auto* op =
        static_cast<TLBinder4FileOperator*>(device_->CreateOperator(path, path.c_str(), nullptr, nullptr, false));
    EXPECT_EQ(c.made, op != nullptr);
    if (!op) continue;
    EXPECT_EQ(found, op->GetFoundEntry());
    TLDelete(op);
  }
}

// Whatever changes the path after creation (a bind to another text, SetPath, Rebind)
// makes the set-up look the new path up; a bind to the same text keeps the entry.
TEST_F(Binder4Fixture, AChangedPathIsLookedUpAgain) {
  enum Change { kBindSame, kBindOther, kBindOtherText, kBindOtherStd, kSetPath, kRebind };
  const struct {
    Change change;
    const char* bytes;
  } cases[] = {
      {kBindSame, "hello binder"},         {kBindOther, "kept in the header"}, {kBindOtherText, "kept in the header"},
      {kBindOtherStd, "kept in the header"}, {kSetPath, "kept in the header"},   {kRebind, "kept in the header"},
  };
  const std::u16string other = u"m:\\c\\inline.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    TLBinder4FileOperator* op = Make(*device_, u"a\\plain.txt");
    ASSERT_NE(nullptr, op);
    ASSERT_NE(TLBinder4Archive::kNoEntry, op->GetFoundEntry());
    const tl_uint32 stamp = op->GetPathStamp();
    switch (c.change) {
      case kBindSame: {
        const TLWString same = op->GetPathString();
        op->Bind(same, 1, 0);
        EXPECT_EQ(stamp, op->GetPathStamp());
        break;
      }
      case kBindOther: op->Bind(TLMakeWString(other.c_str(), TLGetDefaultHeap()), 1, 0); break;
      case kBindOtherText: op->Bind(other.c_str(), 1, 0); break;
      case kBindOtherStd: op->Bind(other, 1, 0); break;
      case kSetPath: op->SetPath(other.c_str()); break;
      case kRebind: op->Rebind(other.c_str(), 1, 0); break;
    }
    if (c.change != kBindSame) {
      EXPECT_NE(stamp, op->GetPathStamp());
    }
    ASSERT_TRUE(op->Open(1)) << op->GetLastError();
    EXPECT_EQ(std::string(c.bytes), ReadWhole(op));
    TLDelete(op);
  }
}

TEST_F(Binder4Fixture, CloneOfAnOpenOperatorReadsOnFromItsPosition) {
  for (const Content& c : Contents()) {
    if ((c.flags & gwtools::kBnd4EntryEnciphered) || c.bytes.size() < 3) continue;
    TLBinder4FileOperator* op = Make(*device_, c.name);
    ASSERT_NE(nullptr, op);
    ASSERT_TRUE(op->Open(1));
    const tl_int32 first = static_cast<tl_int32>(c.bytes.size() / 3);
    std::string head(static_cast<size_t>(first), '\0');
    ASSERT_EQ(first, op->Read(&head[0], first));
    TLFileOperator* copy = op->Clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsOpen());
    EXPECT_EQ(first, copy->Tell());
    EXPECT_EQ(c.bytes.substr(static_cast<size_t>(first)), ReadWhole(copy)) << c.bytes.size();
    EXPECT_EQ(c.bytes.substr(static_cast<size_t>(first)), ReadWhole(op)) << c.bytes.size();
    TLDelete(copy);
    TLDelete(op);
  }
}

TEST_F(Binder4Fixture, StagesFollowTheFlagsInOrder) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\all.bin");
  ASSERT_TRUE(op->Exists());
  EXPECT_EQ(op->GetDigestStage(), op->GetSourceReader()->GetNext());
  EXPECT_EQ(op->GetDecompressionStage(), op->GetDigestStage()->GetNext());
  EXPECT_EQ(nullptr, op->GetCipherStage());
  TLDelete(op);
  op = Make(*device_, u"c\\secret.bin");
  ASSERT_TRUE(op->Exists());
  EXPECT_EQ(op->GetCipherStage(), op->GetSourceReader()->GetNext());
  EXPECT_EQ(nullptr, op->GetCipherStage()->GetNext());
  TLDelete(op);
  op = Make(*device_, u"a\\plain.txt");
  ASSERT_TRUE(op->Exists());
  EXPECT_EQ(nullptr, op->GetSourceReader()->GetNext());
  TLDelete(op);
}

TEST_F(Binder4Fixture, DigestIsVerifiedAndBreaksWhenAPayloadByteChanges) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\digest.bin");
  ASSERT_TRUE(op->Open(1));
  EXPECT_TRUE(op->IsVerified());
  EXPECT_EQ(0x100, op->GetSize());
  const tl_uint64 at = op->GetEntry().GetDataOffset() + 16 + 5;
  TLDelete(op);
  image_[at] ^= 1;
  op = Make(*device_, u"a\\digest.bin");
  ASSERT_TRUE(op->Open(1));
  EXPECT_FALSE(op->IsVerified());
  std::string expected = Contents()[1].bytes;
  expected[5] ^= 1;
  EXPECT_EQ(expected, ReadWhole(op));
  TLDelete(op);
}

TEST_F(Binder4Fixture, RawModeDeliversTheStoredBytes) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\zlib.bin");
  ASSERT_TRUE(op->Open(0x21));
  const tl_uint64 stored = op->GetEntry().GetStoredSize();
  EXPECT_EQ(static_cast<tl_int64>(stored), op->GetSize());
  const std::string bytes = ReadWhole(op);
  EXPECT_EQ(image_.substr(op->GetEntry().GetDataOffset(), stored), bytes);
  EXPECT_EQ('\x78', bytes[0]);
  TLDelete(op);
}

TEST_F(Binder4Fixture, CompressedEntrySeeksToItsEndAndRefusesOrigin3) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\zlib.bin");
  ASSERT_TRUE(op->Open(1));
  EXPECT_FALSE(op->IsEof());
  EXPECT_FALSE(op->GetSourceReader()->SetPosition(0, 3));
  EXPECT_EQ(0, op->Tell());
  ASSERT_TRUE(op->Seek(true, -10, 2));
  EXPECT_EQ(0x18000 - 10, op->Tell());
  EXPECT_EQ(Contents()[2].bytes.substr(0x18000 - 10), ReadWhole(op));
  EXPECT_TRUE(op->IsEof());
  op->Seek(true, 0, 2);
  EXPECT_TRUE(op->IsEof());
  TLDelete(op);
}

TEST_F(Binder4Fixture, EncipheredEntryFailsToOpenWithUnsupported) {
  TLBinder4FileOperator* op = Make(*device_, u"c\\secret.bin");
  EXPECT_FALSE(op->Open(1));
  EXPECT_EQ(kTLIONotSupported, op->GetLastError());
  char buffer[8];
  EXPECT_EQ(-1, op->Read(buffer, 8));
  EXPECT_EQ(kTLIONotOpen, op->GetLastError());
  TLDelete(op);
}

TEST_F(Binder4Fixture, EmptyEntryOpensAndReadsNothing) {
  TLBinder4FileOperator* op = Make(*device_, u"e\\empty.txt");
  ASSERT_TRUE(op->Open(1));
  EXPECT_EQ(0, op->GetSize());
  char buffer[4] = {'x', 'x', 'x', 'x'};
  const tl_int32 got = op->Read(buffer, 4);
  EXPECT_TRUE(got == 0 || (got == -1 && op->IsEof()));
  EXPECT_EQ('x', buffer[0]);
  TLDelete(op);
  // The bounded view itself still refuses an empty range directly.
  TLMemoryInputStream memory("abc", 3);
  TLStreamDomainDecorator view;
  EXPECT_ANY_THROW(view.Open(&memory, 1, 1));
}

TEST_F(Binder4Fixture, OpenRefusesWritingAndDirectories) {
  TLBinder4FileOperator* op = Make(*device_, u"a\\plain.txt");
  EXPECT_FALSE(op->Open(0x2));
  EXPECT_EQ(kTLIORefused, op->GetLastError());
  TLDelete(op);
  op = Make(*device_, u"a\\");
  ASSERT_NE(nullptr, op);
  EXPECT_FALSE(op->Open(1));
  EXPECT_EQ(kTLIOFailure, op->GetLastError());
  EXPECT_TRUE(op->IsDirectory());
  TLDelete(op);
  TLWString none = TLMakeWString(u"m:", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, device_->CreateOperator(none, none.c_str(), nullptr, nullptr, false));
  TLWString absent = TLMakeWString(u"m:/a/none.txt", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, device_->CreateOperator(absent, absent.c_str(), nullptr, nullptr, false));
  EXPECT_EQ(std::u16string(u"m:\\a\\none.txt"), std::u16string(absent.c_str()));
  EXPECT_EQ(0, device_->QueryStatus(u"m:/anything", 0));
}

TEST_F(Binder4Fixture, AsynchronousReadsArriveInChunks) {
  TLBinder4FileOperator* op = Make(*device_, u"f\\big.bin");
  ASSERT_TRUE(op->Open(0x11));
  std::string buffer(0x18000, '\0');
  ASSERT_TRUE(op->ReadAsync(buffer.data(), 0x18000));
  tl_uint32 done = 0;
  ASSERT_TRUE(WaitForAsync(op, &done));
  EXPECT_EQ(0x18000u, done);
  EXPECT_EQ(Contents()[7].bytes, buffer);
  EXPECT_TRUE(op->IsEof());
  TLDelete(op);
}

// A device mounted for synchronous reads has no thread: an asynchronous read has
// finished when ReadAsync returns.
TEST(Binder4Device, SynchronousReadsFinishInsideReadAsync) {
  std::string image, none;
  Write(false, image, none);
  TLBinderMountOptions options;
  options.flags = TLBinderMountOptions::kSynchronousReads;
  TLBinder4FileDevice device(image.data(), image.size(), &options);
  EXPECT_EQ(nullptr, device.GetThread());
  TLBinder4FileOperator* op = Make(device, u"f\\big.bin");
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(0x11));
  std::string buffer(0x18000, '\0');
  ASSERT_TRUE(op->ReadAsync(buffer.data(), 0x18000));
  tl_uint32 pending = 1, done = 0;
  ASSERT_TRUE(op->GetAsyncResult(&pending, &done));
  EXPECT_EQ(0u, pending);
  EXPECT_EQ(0x18000u, done);
  EXPECT_EQ(Contents()[7].bytes, buffer);
  // The record went back: sixteen more reads find free ones.
  for (int i = 0; i < 17; ++i) {
    op->Seek(true, 0, 0);
    ASSERT_TRUE(op->ReadAsync(buffer.data(), 16)) << i;
    ASSERT_TRUE(op->GetAsyncResult(&pending, &done));
    EXPECT_EQ(16u, done);
  }
  TLDelete(op);
}

TEST(Binder4Device, MemoryDeviceTrustsTheCallersDataSize) {
  std::string header, data;
  Write(true, header, data);
  // The data block is cut short: an entry beyond it reads only what is there.
  const std::string cut = data.substr(0, 8);
  TLBinder4FileDevice device(header.data(), header.size(), cut.data(), cut.size(), nullptr);
  TLBinder4FileOperator* op = Make(device, u"f\\big.bin");
  ASSERT_TRUE(op->Open(1));
  EXPECT_LT(ReadWhole(op).size(), 0x18000u);
  TLDelete(op);
  op = Make(device, u"c\\inline.txt");
  ASSERT_TRUE(op->Open(1));
  EXPECT_EQ("kept in the header", ReadWhole(op));
  TLDelete(op);
}

TEST(Binder4Device, FilesMountByTheirExtension) {
  gwtest::ScratchFolder folder;
  std::string file, data, header, none;
  Write(true, header, data);
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("x.BHD"), header);
  gwtest::WriteFile(folder.Path("x.bdt"), data);
  gwtest::WriteFile(folder.Path("y.bnd"), file);
  gwtest::WriteFile(folder.Path("short.bnd"), file.substr(0, 0x60));
  TLBinder4FileDevice split(gwtest::ZPath(folder.Path("x.BHD")).c_str(), nullptr);
  EXPECT_EQ(3u, split.GetMode());
  EXPECT_EQ(gwtest::ZPath(folder.Path("x.bdt")), std::u16string(split.GetDataPath().c_str()));
  TLBinder4FileDevice whole(gwtest::ZPath(folder.Path("y.bnd")).c_str(), nullptr);
  EXPECT_EQ(1u, whole.GetMode());
  for (TLBinder4FileDevice* device : {&split, &whole}) {
    for (const Content& c : Contents()) {
      if (c.flags & gwtools::kBnd4EntryEnciphered) continue;
      TLBinder4FileOperator* op = Make(*device, c.name);
      ASSERT_NE(nullptr, op);
      ASSERT_TRUE(op->Open(1));
      EXPECT_EQ(c.bytes, ReadWhole(op));
      TLDelete(op);
    }
  }
  TLBinder4FileDevice shorter(gwtest::ZPath(folder.Path("short.bnd")).c_str(), nullptr);
  EXPECT_EQ(nullptr, Make(shorter, u"a\\plain.txt"));
  TLBinder4FileDevice bare(u"noslash.bhd", nullptr);
  EXPECT_EQ(std::u16string(u"noslash.bdt"), std::u16string(bare.GetDataPath().c_str()));
}

TEST(Binder4Device, OperatorsOfOneFileMountReadInTurnEachGetTheirOwnEntry) {
  // Every operator of a file mount reads through the one open data file.
  gwtest::ScratchFolder folder;
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("t.bnd"), file);
  TLBinder4FileDevice device(gwtest::ZPath(folder.Path("t.bnd")).c_str(), nullptr);
  const std::vector<std::u16string> names = {u"f\\big.bin", u"a\\zlib.bin", u"a\\digest.bin", u"a\\plain.txt"};
  std::vector<TLBinder4FileOperator*> ops;
  std::vector<std::string> got(names.size());
  for (const std::u16string& name : names) {
    ops.push_back(Make(device, name));
    ASSERT_NE(nullptr, ops.back());
    ASSERT_TRUE(ops.back()->Open(1));
  }
  for (bool more = true; more;) {
    more = false;
    for (size_t i = 0; i < ops.size(); ++i) {
      char buffer[1000];
      const tl_int32 n = ops[i]->Read(buffer, sizeof(buffer));
      if (n > 0) {
        got[i].append(buffer, static_cast<size_t>(n));
        more = true;
      }
    }
  }
  size_t compared = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    for (const Content& c : Contents()) {
      if (c.name != names[i]) continue;
      EXPECT_EQ(c.bytes, got[i]) << i;
      ++compared;
    }
    TLDelete(ops[i]);
  }
  EXPECT_EQ(names.size(), compared);
}

// Handles open entries of one file-mounted archive from two threads at once, through the
// manager: each reads its own entry's bytes, whether its operator took the entry the device
// found or (for a path the archive remembers from the other thread) looked it up.
TEST(Binder4Device, TwoThreadsOpenEntriesOfOneArchiveThroughHandles) {
  gwtest::ScratchFolder folder;
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("two.bnd"), file);
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  ASSERT_TRUE(manager->MountImage(u"two4", gwtest::ZPath(folder.Path("two.bnd")).c_str(), true, nullptr));
  // The same path twice: the second answer comes from the archive's memory of the first.
  for (int round = 0; round < 2; ++round) {
    TLFileHandle handle(u"two4:/a/plain.txt", nullptr, 0, false);
    auto* op = dynamic_cast<TLBinder4FileOperator*>(handle.GetActiveOperator());
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(round == 0, op->GetFoundEntry() != TLBinder4Archive::kNoEntry);
    TLFileInputStream in(&handle, false);
    char buffer[64];
    EXPECT_EQ(12, in.Read(buffer, sizeof(buffer)));
    EXPECT_EQ(std::string("hello binder"), std::string(buffer, 12));
    EXPECT_EQ(std::u16string(u"two4:\\a\\plain.txt"), std::u16string(handle.GetPath().c_str()));
  }
  std::atomic<int> wrong{0};
  auto reader = [&](int offset) {
    char buffer[0x19000];
    for (int i = 0; i < 200; ++i) {
      const Content& c = Contents()[static_cast<size_t>(i + offset) % Contents().size()];
      if (c.flags & gwtools::kBnd4EntryEnciphered) continue;
      std::u16string path = u"two4:/" + c.name;
      TLFileHandle handle(path.c_str(), nullptr, 0, false);
      TLFileInputStream in(&handle, false);
      std::string got;
      for (tl_int32 n; (n = in.Read(buffer, sizeof(buffer))) > 0;) got.append(buffer, static_cast<size_t>(n));
      if (got != c.bytes) ++wrong;
    }
  };
  std::thread first(reader, 0);
  std::thread second(reader, 3);
  first.join();
  second.join();
  EXPECT_EQ(0, wrong.load());
  manager->Unmount(u"two4");
}

// A handle done with its operator gives it back to the device, which keeps it whole for
// the next operator on the default heap: the operator serving the next entry starts as a
// new one, with nothing of the last entry (path, owner, position, size, end, status,
// stages, found entry) and no reference on the device while it is kept.
TEST(Binder4Device, ARecycledOperatorBlockCarriesNothingOfTheLastEntry) {
  gwtest::ScratchFolder folder;
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("spare.bnd"), file);
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  ASSERT_TRUE(manager->MountImage(u"spare4", gwtest::ZPath(folder.Path("spare.bnd")).c_str(), true, nullptr));
  auto* device = dynamic_cast<TLBinder4FileDevice*>(manager->GetDevice(manager->GetMountedDeviceIndex(u"spare4")));
  ASSERT_NE(nullptr, device);
  const tl_int32 references = device->GetRefCount();
  // Each entry in turn, in the block the one before it left.
  const std::vector<std::u16string> names = {u"f\\big.bin", u"a\\plain.txt", u"a\\zlib.bin", u"e\\empty.txt",
                                             u"c\\inline.txt"};
  void* lastBlock = nullptr;
  const tl_wchar* lastPath = nullptr;
  tl_size lastRoom = 0;
  for (const std::u16string& name : names) {
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    std::string expected;
    for (const Content& content : Contents()) {
      if (content.name == name) expected = content.bytes;
    }
    std::u16string path = u"spare4:/" + name;
    for (char16_t& ch : path) {
      if (ch == u'\\') ch = u'/';
    }
    {
      TLFileHandle handle(path.c_str(), nullptr, 0, false);
      auto* op = dynamic_cast<TLBinder4FileOperator*>(handle.GetActiveOperator());
      ASSERT_NE(nullptr, op);
      if (lastBlock) {
        // The operator is the last one, and so is the path's buffer where the text
        // fits it; the text is this operator's.
        EXPECT_EQ(lastBlock, static_cast<void*>(op));
        EXPECT_EQ(op->GetPathString().size() <= lastRoom, lastPath == op->GetPath());
      }
      EXPECT_FALSE(device->GetSpareBlock().HoldsOperator());
      EXPECT_FALSE(device->GetSpareBlock().HoldsBlock());
      EXPECT_EQ(static_cast<void*>(&handle), op->GetOwner());
      EXPECT_EQ(references + 1, device->GetRefCount());
      // As a new operator: bound to its own path, nothing set up, no status, not open.
      EXPECT_EQ(u"spare4:\\" + name, std::u16string(op->GetPath()));
      EXPECT_EQ(0u, op->GetStateBits());
      EXPECT_EQ(0, op->GetLastError());
      EXPECT_FALSE(op->IsOpen());
      EXPECT_EQ(0, op->Tell());
      TLFileInputStream in(&handle, false);
      EXPECT_EQ(static_cast<tl_int64>(expected.size()), handle.GetSize());
      std::string got;
      char buffer[0x8000];
      for (tl_int32 n; (n = in.Read(buffer, sizeof(buffer))) > 0;) got.append(buffer, static_cast<size_t>(n));
      EXPECT_EQ(expected, got);
      // Left at its end, with a failed read's status, for the next operator not to see.
      in.Read(buffer, 1);
      op->SetLastError(kTLIOFailure);
      lastBlock = op;
      lastPath = op->GetPath();
      lastRoom = op->GetPathString().capacity();
    }
    EXPECT_TRUE(device->GetSpareBlock().HoldsOperator());
    // The kept operator holds no reference on the device.
    EXPECT_EQ(references, device->GetRefCount());
  }
  // Operators on another heap are freed there, as ever.
  {
    TLFileHandle other(u"spare4:/a/plain.txt", TLGetSystemHeap(), 0, false);
    ASSERT_NE(nullptr, other.GetActiveOperator());
    EXPECT_NE(lastBlock, static_cast<void*>(other.GetActiveOperator()));
    EXPECT_EQ(nullptr, other.GetActiveOperator()->GetRetirer());
  }
  manager->Unmount(u"spare4");
}

// Unmounting with a file open: the handle keeps the device alive and reads on; giving its
// operator back ends the device (its last reference), kept operator and all.
TEST(Binder4Device, AHandleOutlivesTheUnmountOfItsDevice) {
  gwtest::ScratchFolder folder;
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("gone.bnd"), file);
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  // The last operator comes back to a device that keeps none (it is kept whole and the
  // device ends as it is kept), or to one that keeps an operator already (a second
  // handle's, closed before or after the unmount: the last one's block is kept).
  enum Second { kNone, kClosedBefore, kClosedAfter };
  for (Second second : {kNone, kClosedBefore, kClosedAfter}) {
    SCOPED_TRACE(static_cast<int>(second));
    ASSERT_TRUE(manager->MountImage(u"gone4", gwtest::ZPath(folder.Path("gone.bnd")).c_str(), true, nullptr));
    TLFileHandle handle(u"gone4:/a/digest.bin", nullptr, 0, false);
    TLFileHandle other(second == kNone ? u"" : u"gone4:/a/plain.txt", nullptr, 0, false);
    auto* device = static_cast<TLBinder4FileDevice*>(handle.GetActiveOperator()->GetDevice());
    EXPECT_EQ(second == kNone ? 2 : 3, device->GetRefCount());
    if (second == kClosedBefore) other.Close();
    EXPECT_EQ(nullptr, manager->Unmount(u"gone4"));
    EXPECT_EQ(second == kClosedAfter ? 2 : 1, device->GetRefCount());
    if (second == kClosedAfter) other.Close();
    EXPECT_EQ(1, device->GetRefCount());
    EXPECT_EQ(second != kNone, device->GetSpareBlock().HoldsOperator());
    EXPECT_FALSE(device->GetSpareBlock().HoldsBlock());
    TLFileInputStream in(&handle, false);
    std::string got(0x100, '\0');
    EXPECT_EQ(0x100, in.Read(&got[0], 0x100));
    EXPECT_EQ(Contents()[1].bytes, got);
    in.Close();
    handle.Close();  // the device ends here; the sanitizers see any later touch of it
  }
}

TEST(Binder4Device, EnumeratesThroughThePathTree) {
  std::string image, none;
  Write(false, image, none);
  TLBinderMountOptions options;
  options.flags = TLBinderMountOptions::kBuildPathTree;
  TLBinder4FileDevice device(image.data(), image.size(), &options);
  // Option bit 0 keeps the name index the name-tree writer makes; without it there is none.
  ASSERT_NE(nullptr, device.GetArchive().GetNameTree());
  EXPECT_EQ(0x00010000u, static_cast<tl_uint32>(device.GetArchive().GetNameTree()[0] |
                                                device.GetArchive().GetNameTree()[1] << 8 |
                                                device.GetArchive().GetNameTree()[2] << 16));
  TLBinder4FileDevice plain(image.data(), image.size(), nullptr);
  EXPECT_EQ(nullptr, plain.GetArchive().GetNameTree());
  TLBinder4FileOperator* op = Make(device, u"a\\");
  ASSERT_TRUE(op->BeginEnumeration());
  EXPECT_FALSE(op->BeginEnumeration());
  EXPECT_EQ(kTLIOEnumerationRunning, op->GetLastError());
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  int count = 0;
  while (op->NextEntry(name)) ++count;
  EXPECT_EQ(4, count);
  EXPECT_EQ(kTLIONoMoreEntries, op->GetLastError());
  EXPECT_TRUE(name.empty());
  op->EndEnumeration();
  TLDelete(op);
}

// ---- task manager ----

// A stream that counts its reads.
class CountingStream : public TLMemoryInputStream {
 public:
  using TLMemoryInputStream::TLMemoryInputStream;
  tl_int32 Read(void* buffer, tl_int32 count) override {
    ++reads;
    return TLMemoryInputStream::Read(buffer, count);
  }
  int reads = 0;
};

TEST(Binder4DataReadTaskManager, StepsInChunksAndRefusesTheSeventeenth) {
  const std::string source = Pattern(0x18000, 9);
  TLBinder4DataReadTaskManager manager;
  ASSERT_TRUE(manager.Init(TLGetDefaultHeap()));
  CountingStream stream(source.data(), static_cast<tl_uint32>(source.size()));
  std::string target(0x18000, '\0');
  TLBinder4DataReadTask* task = nullptr;
  ASSERT_TRUE(manager.Submit({&stream, target.data(), 0x18000}, &task));
  // Steps by hand, as the thread does.
  EXPECT_EQ(0x8000, task->Step());
  EXPECT_EQ(0x8000, task->Step());
  EXPECT_EQ(0x8000, task->Step());
  EXPECT_EQ(3, stream.reads);
  EXPECT_EQ(TLBinder4DataReadTask::kFinished, task->GetState());
  EXPECT_EQ(-1, task->Step());
  EXPECT_EQ(source, target);
  // Fifteen more fill the table (the finished one is still its submitter's).
  std::vector<TLBinder4DataReadTask*> tasks;
  char byte;
  for (int i = 0; i < 15; ++i) {
    TLBinder4DataReadTask* t = nullptr;
    ASSERT_TRUE(manager.Submit({&stream, &byte, 1}, &t));
    tasks.push_back(t);
  }
  TLBinder4DataReadTask* refused = nullptr;
  EXPECT_FALSE(manager.Submit({&stream, &byte, 1}, &refused));
  manager.Release(task);
  EXPECT_TRUE(manager.Submit({&stream, &byte, 1}, &refused));
  EXPECT_EQ(task, refused);
}

TEST(Binder4DataReadTaskManager, ReadOfSizeZeroWritesNothingAndAShortStreamEndsItsTask) {
  TLBinder4DataReadTaskManager manager;
  manager.Init(TLGetDefaultHeap());
  CountingStream stream("abc", 3);
  char target[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  TLBinder4DataReadTask* task = nullptr;
  ASSERT_TRUE(manager.Submit({&stream, target, 0}, &task));
  EXPECT_EQ(TLBinder4DataReadTask::kFinished, task->GetState());
  EXPECT_EQ(0, stream.reads);
  EXPECT_EQ('x', target[0]);
  manager.Release(task);
  ASSERT_TRUE(manager.Submit({&stream, target, 8}, &task));
  EXPECT_EQ(3, task->Step());
  EXPECT_LE(task->Step(), 0);
  tl_uint32 remaining = 0, done = 0;
  bool failed = false;
  task->GetProgress(&remaining, &done, &failed);
  EXPECT_EQ(TLBinder4DataReadTask::kFinished, task->GetState());
  EXPECT_TRUE(failed);
  EXPECT_EQ(5u, remaining);
  EXPECT_EQ(3u, done);
  manager.Stop();
  EXPECT_FALSE(manager.Submit({&stream, target, 1}, &task));
}

TEST(Binder4DataReadTaskManager, StopEndsTheThreadAtTheNextWakeUp) {
  TLBinder4DataReadTaskManager manager;
  manager.Init(TLGetDefaultHeap());
  const std::string source = Pattern(0x80000, 3);
  std::string target(source.size(), '\0');
  TLMemoryInputStream stream(source.data(), static_cast<tl_uint32>(source.size()));
  TLBinder4DataReadTask* task = nullptr;
  ASSERT_TRUE(manager.Submit({&stream, target.data(), static_cast<tl_uint32>(source.size())}, &task));
  TLKR::TLThread thread(&manager, 0, nullptr, 0);
  thread.Start();
  manager.Stop();
  EXPECT_TRUE(thread.Wait(10000));
  tl_uint32 remaining = 0;
  task->GetProgress(&remaining, nullptr);
  EXPECT_GT(remaining, 0u);
  EXPECT_EQ(0u, manager.GetQueuedCount());
}

// ---- image providers ----

TEST(Binder4ImageSPI, Bnd4FileIsRefusedByTheBnd3ProviderAndMountedByItsOwn) {
  gwtest::ScratchFolder folder;
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(folder.Path("z.bnd"), file);
  std::string status = file;
  status[5] = '\x01';
  gwtest::WriteFile(folder.Path("s.bnd"), status);
  const std::u16string path = gwtest::ZPath(folder.Path("z.bnd"));
  EXPECT_FALSE(TLBinder3FileDeviceImageSPI::ProbeImage(path.c_str(), nullptr));
  EXPECT_TRUE(TLBinder4FileDeviceImageSPI::ProbeImage(path.c_str(), nullptr));
  EXPECT_FALSE(TLBinder4FileDeviceImageSPI::ProbeImage(gwtest::ZPath(folder.Path("s.bnd")).c_str(), nullptr));
  EXPECT_FALSE(TLBinder4FileDeviceImageSPI::ProbeImage(gwtest::ZPath(folder.Path("none")).c_str(), nullptr));
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  ASSERT_GE(manager->GetImageSPICount(), 2);
  EXPECT_NE(nullptr, dynamic_cast<TLBinder3FileDeviceImageSPI*>(manager->GetImageSPI(0)));
  EXPECT_NE(nullptr, dynamic_cast<TLBinder4FileDeviceImageSPI*>(manager->GetImageSPI(1)));
  ASSERT_TRUE(manager->MountImage(u"b4", path.c_str(), true, nullptr));
  TLWString open = TLMakeWString(u"b4:/a/plain.txt", TLGetDefaultHeap());
  TLFileOperator* op = manager->Open(open, nullptr, nullptr);
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Open(1));
  EXPECT_EQ("hello binder", ReadWhole(op));
  TLDelete(op);
  manager->Unmount(u"b4");
}

// Writes the seed corpus of the device fuzz harness into the folder named by
// GW_WRITE_BND4_DEVICE_SEEDS (nothing otherwise).
TEST(Binder4DeviceSeeds, WritesFuzzSeedsWhenAsked) {
  const char* folder = std::getenv("GW_WRITE_BND4_DEVICE_SEEDS");
  if (!folder) GTEST_SKIP() << "GW_WRITE_BND4_DEVICE_SEEDS not set";
  std::string file, none;
  Write(false, file, none);
  gwtest::WriteFile(std::string(folder) + "/combined", file);
  std::vector<gwtools::Bnd4Entry> entries = {{u"n.txt", "narrow", 1, 0}};
  gwtools::Bnd4Options options;
  options.utf16Names = false;
  options.formatFlags = gwtools::kBnd4Names | gwtools::kBnd4Ids;
  std::string error;
  ASSERT_TRUE(gwtools::WriteBnd4(entries, options, file, none, &error));
  gwtest::WriteFile(std::string(folder) + "/narrow", file);
}

}  // namespace binder4device
