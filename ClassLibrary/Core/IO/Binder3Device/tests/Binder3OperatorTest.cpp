/*
 * Checks how operators on a mounted binder archive resolve, open, read, seek, clone and enumerate,
 * mostly over an archive image held in memory. A path goes to the device, which looks up the entry
 * and makes an operator; opening that operator, or asking whether it exists, splits and resolves
 * its path before bytes are served. Several tests drive an entry reader directly over a view of
 * the image, so that they can hold back its source and watch its worker. Operators come unopened
 * from Make or already open from OpenOn, and the test gives them up with TLDelete while their
 * device still exists.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/Binder3Device/tests/Binder3TestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"

using namespace TLIO;
using namespace bnd3test;

namespace binder3operator {

// Holds one combined archive in memory and a device built over it without a path tree. Members are
// destroyed in reverse order, so device_ comes last in the list and ends before the image and
// options it was built from.
class Binder3OperatorTest : public iotest::ScratchTest {
 protected:
  // The base set-up runs first. The image must be complete before the device is made, because the
  // device receives its address and size; resizing image_ afterwards could move the bytes. The
  // string none only fills the argument for separate data, which the combined form does not need.
  void SetUp() override {
    iotest::ScratchTest::SetUp();
    std::string none;
    Write(false, combined_, none);
    image_ = ToBytes(combined_);
    device_ = std::make_unique<TLBinder3FileDevice>(image_.data(), static_cast<tl_uint32>(image_.size()), &options_,
                                                    nullptr, 0);
  }
  // Returns an unopened operator that the caller must delete, or null when the path finds nothing.
  // The device turns the separators in the string it is handed, so a local copy goes in and the
  // caller's path stays as written.
  TLFileOperator* Make(const std::u16string& path) {
    TLWString text = TLMakeWString(path.c_str(), TLGetDefaultHeap());
    return device_->CreateOperator(text, path.c_str(), nullptr, nullptr, false);
  }

  TLBinderMountOptions options_;
  std::string combined_;
  Bytes image_;
  std::unique_ptr<TLBinder3FileDevice> device_;
};

TEST_F(Binder3OperatorTest, CreateOperatorRewritesThePathAndFindsTheEntry) {
  TLWString path = TLMakeWString(u"name:/a/b.txt", TLGetDefaultHeap());
  TLFileOperator* op = device_->CreateOperator(path, path.c_str(), nullptr, nullptr, false);
  ASSERT_NE(nullptr, op);
  // The caller's own string is changed by the call: both slashes come back as backslashes, the
  // form the archive's names use.
  EXPECT_EQ(std::u16string(u"name:\\a\\b.txt"), std::u16string(path.c_str()));
  auto* b3 = static_cast<TLBinder3FileOperator*>(op);
  // Opening is what resolves the path here, so the entry path and mount name are asked for only
  // afterwards.
  ASSERT_TRUE(op->Open(1));
  EXPECT_EQ(std::u16string(u"a\\b.txt"), std::u16string(b3->GetEntryPath().c_str()));
  EXPECT_EQ(std::u16string(u"name"), std::u16string(b3->GetMountName().c_str()));
  EXPECT_EQ("hello binder", ReadWhole(op, 100));
  TLDelete(op);
  TLWString missing = TLMakeWString(u"name:/a/none.txt", TLGetDefaultHeap());
  // A name the archive lacks and a mount name with nothing behind it both give no operator at all,
  // rather than one that fails to open.
  EXPECT_EQ(nullptr, device_->CreateOperator(missing, missing.c_str(), nullptr, nullptr, false));
  TLWString bare = TLMakeWString(u"name:", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, device_->CreateOperator(bare, bare.c_str(), nullptr, nullptr, false));
  EXPECT_TRUE(device_->ExistsFullPath(u"name:/a/b.txt", 0));
  // A directory counts as existing although the archive stores no entry for it, and either
  // separator is accepted.
  EXPECT_TRUE(device_->ExistsFullPath(u"name:\\a", 0));
  EXPECT_FALSE(device_->ExistsFullPath(u"name:/a/x.txt", 0));
}

// A resolve reads the entry path of the operator's path in place when it can; the mount
// name and entry path it split come back whenever asked, those of the path resolved last
// (a rebound path shows its own only once it is resolved), whatever separators it holds.
TEST_F(Binder3OperatorTest, ResolveFindsTheEntryAndKeepsThePartsOfThePathItSplit) {
  auto* op = static_cast<TLBinder3FileOperator*>(Make(u"name:\\a\\b.txt"));
  ASSERT_NE(nullptr, op);
  // Creation finds the entry without storing the split parts, so the entry path stays empty until
  // the first resolve.
  EXPECT_TRUE(op->GetEntryPath().empty());
  // Null bytes stand for the 2000-byte pattern, and an empty string marks a path that must not
  // open. The second row shows that colons before and after the mount name are dropped, giving n.
  // The third shows that case is ignored in the lookup but kept in the entry path: a\B.TXT opens
  // the entry a\b.txt.
  const struct {
    const tl_wchar* path;
    const tl_wchar* mount;
    const tl_wchar* entry;
    bool exists;
    const char* bytes;
  } cases[] = {
      {u"name:\\a\\b.txt", u"name", u"a\\b.txt", true, "hello binder"},
      {u"::n::/a/d/long.bin", u"n", u"a\\d\\long.bin", true, nullptr},
      {u"nm:a/B.TXT", u"nm", u"a\\B.TXT", true, "hello binder"},
      {u"name:\\a\\gone.txt", u"name", u"a\\gone.txt", false, ""},
      {u"name:a\\d", u"name", u"a\\d", true, ""},
  };
  // Both start empty, matching an operator that has not resolved anything; each round then leaves
  // its parts here for the next round to compare against.
  std::u16string lastMount;
  std::u16string lastEntry;
  for (const auto& c : cases) {
    const std::u16string path(c.path);
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    ASSERT_TRUE(op->Rebind(c.path, 0, 0));
    // Not resolved yet: the parts are still those of the path resolved before.
    EXPECT_EQ(lastEntry, std::u16string(op->GetEntryPath().c_str()));
    // Exists resolves the new path, so from this call on the parts belong to the current case,
    // even for a\gone.txt, which is not found.
    EXPECT_EQ(c.exists, op->Exists());
    EXPECT_EQ(std::u16string(c.mount), std::u16string(op->GetMountName().c_str()));
    EXPECT_EQ(std::u16string(c.entry), std::u16string(op->GetEntryPath().c_str()));
    // A directory exists but must not open: name:a\d gives exists true and file false.
    const bool file = c.exists && !op->IsDirectory();
    EXPECT_EQ(file, op->Open(0));
    if (file) {
      EXPECT_EQ(c.bytes ? std::string(c.bytes) : Pattern(2000, 2), ReadWhole(op, 5000));
    }
    op->Close();
    lastMount = c.mount;
    lastEntry = c.entry;
  }
  // A path with nothing after its mount name resolves nothing and keeps the parts.
  ASSERT_TRUE(op->Rebind(u"name:", 0, 0));
  EXPECT_FALSE(op->Exists());
  EXPECT_EQ(lastMount, std::u16string(op->GetMountName().c_str()));
  EXPECT_EQ(lastEntry, std::u16string(op->GetEntryPath().c_str()));
  TLDelete(op);
}

// The device hands each operator the entry it found for the path; resolving takes it
// only while the operator's path is the one it was found for, and the lookups answer as
// they would have without it.
TEST_F(Binder3OperatorTest, TheEntryFoundAtCreationServesOnlyThePathItWasFoundFor) {
  const struct {
    const tl_wchar* path;
    const char* found;   // the entry handed over, null for none
    const char* bytes;   // null: no file opens
  } cases[] = {
      {u"name:/a/b.txt", "a\\b.txt", "hello binder"},
      {u"name:/A/B.TXT", "a\\b.txt", "hello binder"},
      {u"name:/a/d/long.bin", "a\\d\\long.bin", nullptr},
      {u"name:/a/d", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.path);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // A directory still gets an operator, but with no entry handed over, so this default is the
    // expected value in the last case.
    tl_uint32 found = TLBinder3Archive::kNoEntry;
    if (c.found) {
      TLBinder3Entry entry;
      // The expected index comes from a separate lookup by stored name, so name:/A/B.TXT has to
      // arrive at the same entry as the lower-case path.
      ASSERT_EQ(kTLBinderOk, device_->GetArchive().FindEntryByName(c.found, &entry));
      found = entry.GetIndex();
    }
    auto* op = static_cast<TLBinder3FileOperator*>(Make(text));
    ASSERT_NE(nullptr, op);
    EXPECT_EQ(found, op->GetFoundEntry());
    const bool file = c.found != nullptr;
    EXPECT_EQ(file, op->Open(1)) << op->GetLastError();
    if (file) {
      EXPECT_EQ(c.bytes ? std::string(c.bytes) : Pattern(2000, 2), ReadWhole(op, 5000));
      // Opening with the handed-over entry must leave the archive's search start on that entry,
      // since later lookups depend on shared archive state and not on this operator alone.
      EXPECT_EQ(op->GetFoundEntry(), device_->GetArchive().GetSearchStart());
      EXPECT_EQ(std::u16string(u"name"), std::u16string(op->GetMountName().c_str()));
    } else {
      EXPECT_TRUE(op->IsDirectory());
    }
    TLDelete(op);
  }
}

// Whatever changes the path after creation (a bind to another text, SetPath, Rebind)
// makes resolving look the new path up; a bind to the same text keeps the entry.
TEST_F(Binder3OperatorTest, AChangedPathIsLookedUpAgain) {
  enum Change { kBindSame, kBindOther, kSetPath, kRebind };
  const struct {
    Change change;
    const char* bytes;
  } cases[] = {
      {kBindSame, "hello binder"}, {kBindOther, nullptr}, {kSetPath, nullptr}, {kRebind, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.change));
    auto* op = static_cast<TLBinder3FileOperator*>(Make(u"name:/a/b.txt"));
    ASSERT_NE(nullptr, op);
    // Without an entry handed over at creation there would be nothing to go stale, and the changes
    // below would prove nothing.
    ASSERT_NE(TLBinder3Archive::kNoEntry, op->GetFoundEntry());
    switch (c.change) {
      // The text uses backslashes because creation already turned the separators in the operator's
      // path; this is what makes it the same text.
      case kBindSame: op->Bind(TLMakeWString(u"name:\\a\\b.txt", TLGetDefaultHeap()), 1, 0); break;
      case kBindOther: op->Bind(u"name:\\a\\d\\long.bin", 1, 0); break;
      case kSetPath: op->SetPath(u"name:\\a\\d\\long.bin"); break;
      case kRebind: op->Rebind(u"name:\\a\\d\\long.bin", 1, 0); break;
    }
    // In the three changed cases a stale entry would still open, but it would deliver the 12 bytes
    // of a\b.txt instead of the 2000-byte pattern, so the contents decide the test.
    ASSERT_TRUE(op->Open(1)) << op->GetLastError();
    EXPECT_EQ(c.bytes ? std::string(c.bytes) : Pattern(2000, 2), ReadWhole(op, 5000));
    TLDelete(op);
  }
}

// The only stored name begins with a separator. The lookup must therefore keep the one after the
// colon: name:/a/b.txt becomes \a\b.txt here, whereas the fixture's archive yields a\b.txt for the
// same path.
TEST_F(Binder3OperatorTest, RootedNamesKeepTheirLeadingSeparator) {
  gwtools::Bnd3Entry entry;
  entry.name = u"\\a\\b.txt";
  entry.data = "rooted";
  std::string file, data, error;
  gwtools::Bnd3Options options;
  options.formatFlags = 0x74;
  ASSERT_TRUE(gwtools::WriteBnd3({entry}, options, file, data, &error)) << error;
  Bytes image = ToBytes(file);
  TLBinder3FileDevice device(image.data(), static_cast<tl_uint32>(image.size()), nullptr, nullptr, 0);
  ASSERT_TRUE(device.GetArchive().NamesAreRooted());
  TLFileOperator* op = OpenOn(device, u"name:/a/b.txt");
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(std::u16string(u"\\a\\b.txt"),
            std::u16string(static_cast<TLBinder3FileOperator*>(op)->GetEntryPath().c_str()));
  EXPECT_EQ("rooted", ReadWhole(op, 64));
  TLDelete(op);
}

// Follows the reference count through failures as well as successes. The test holds 1, the
// directory operator makes it 2 and the file operator 3; a successful open adds one more until
// Close. Failed opens must leave the count as it was, or the device would outlive its last user.
TEST_F(Binder3OperatorTest, DirectoriesAndWritingModesDoNotOpen) {
  // A counted device on an engine heap, as the manager keeps a mounted one.
  device_.reset();
  // This device lives on the engine heap, so it has to end through its reference count and not
  // through the plain delete of a unique_ptr.
  TLBinder3FileDevice* counted = new (alignof(TLBinder3FileDevice), TLGetDefaultHeap())
      TLBinder3FileDevice(image_.data(), static_cast<tl_uint32>(image_.size()), &options_, nullptr, 0);
  counted->EnableRefCount();
  // This is the test's own reference, given back by the Release at the end.
  counted->AddRef();
  // Empties the unique_ptr on every way out, including the early return of a failed ASSERT, so
  // that it cannot delete the counted device. On the normal way out the slot is already empty and
  // the release does nothing.
  struct Borrowed {
    std::unique_ptr<TLBinder3FileDevice>& slot;
    ~Borrowed() { (void)slot.release(); }
  } borrowed{device_};
  device_.reset(counted);
  TLFileOperator* dir = Make(u"m:/a");
  ASSERT_NE(nullptr, dir);
  EXPECT_EQ(2, device_->GetRefCount());
  EXPECT_FALSE(dir->Open(1));
  EXPECT_EQ(kTLIOFailure, dir->GetLastError());
  EXPECT_TRUE(dir->IsDirectory());
  EXPECT_FALSE(dir->IsFile());
  EXPECT_EQ(2, device_->GetRefCount());
  TLFileOperator* file = Make(u"m:/a/b.txt");
  ASSERT_NE(nullptr, file);
  // Adding the read bit to a writing mode does not help: both modes are refused before the open
  // takes its reference, or with that reference given back.
  for (tl_uint32 mode : {static_cast<tl_uint32>(kTLOpenWrite), static_cast<tl_uint32>(kTLOpenAppend | kTLOpenRead)}) {
    EXPECT_FALSE(file->Open(mode));
    EXPECT_EQ(kTLIORefused, file->GetLastError());
    EXPECT_EQ(3, device_->GetRefCount());
  }
  ASSERT_TRUE(file->Open(kTLOpenRead));
  EXPECT_EQ(4, device_->GetRefCount());
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(3, device_->GetRefCount());
  // Even this query reports through the last error: it answers false and leaves the not-supported
  // status behind.
  EXPECT_FALSE(file->IsWritable());
  EXPECT_EQ(kTLIONotSupported, file->GetLastError());
  EXPECT_FALSE(file->Delete());
  EXPECT_EQ(0, file->Write("x", 1));
  EXPECT_EQ(kTLIONotSupported, file->GetLastError());
  TLDelete(file);
  TLDelete(dir);
  EXPECT_EQ(1, device_->GetRefCount());
  // The pointer leaves the unique_ptr first, then the last reference is dropped, taking the count
  // from 1 to 0.
  device_.release()->Release();
  (void)borrowed;
}

TEST_F(Binder3OperatorTest, ReadsAtTheEndAndClampsSeeks) {
  TLFileOperator* op = OpenOn(*device_, u"m:/a/b.txt");
  ASSERT_NE(nullptr, op);
  char buffer[64];
  // A request beyond the end is cut to what is left, 12 of 64 bytes. For a plain entry the next
  // read returns 0 and the at-end bit stays clear, unlike a compressed entry.
  EXPECT_EQ(12, op->Read(buffer, 64));
  EXPECT_FALSE(op->IsEof());
  EXPECT_EQ(0, op->Read(buffer, 64));
  EXPECT_FALSE(op->IsEof());
  EXPECT_EQ(0, op->Read(buffer, 0));
  struct Case {
    tl_int64 offset;
    tl_int32 origin;
    tl_int64 to;
  };
  // The cases run in order because origin 1 counts from the position left by the case before. With
  // 12 bytes, 150 is held to 12 and -5 to 0; -4 from the end gives 8, 3 further on gives 11, and
  // -100 from there is held to 0.
  for (const Case& c : {Case{150, 0, 12}, Case{-5, 0, 0}, Case{-4, 2, 8}, Case{3, 1, 11}, Case{-100, 1, 0}}) {
    EXPECT_TRUE(op->Seek(true, c.offset, c.origin));
    EXPECT_EQ(c.to, op->Tell());
  }
  // An unknown origin fails, whereas an offset out of range is clamped and succeeds.
  EXPECT_FALSE(op->Seek(true, 0, 7));
  op->Seek(true, 6, 0);
  EXPECT_EQ(6u, op->GetRemaining());
  EXPECT_EQ(6, op->Read(buffer, 64));
  EXPECT_EQ("binder", std::string(buffer, 6));
  TLFileOperator* copy = op->Clone();
  ASSERT_NE(nullptr, copy);
  // The copy of an open operator is open at the same position: at the end here.
  EXPECT_TRUE(copy->IsOpen());
  EXPECT_EQ(12, copy->Tell());
  EXPECT_EQ(0, copy->Read(buffer, 64));
  ASSERT_TRUE(copy->Close());
  // Closing and opening again puts the copy back at the start, so it reads the whole entry
  // although it was cloned at the end.
  ASSERT_TRUE(copy->Open(1));
  EXPECT_EQ("hello binder", ReadWhole(copy, 5));
  TLDelete(copy);
  EXPECT_TRUE(op->Close());
  EXPECT_EQ(-1, op->Read(buffer, 1));
  EXPECT_EQ(kTLIONotOpen, op->GetLastError());
  TLDelete(op);
}

TEST_F(Binder3OperatorTest, CloneOfAnOpenOperatorReadsOnFromItsPosition) {
  // The clone is taken in mid-entry, once for stored bytes and once for compressed ones, where the
  // copy has to go on from byte 37 of the unpacked data and not of the stored data.
  const struct {
    const char16_t* path;
    std::string bytes;
    tl_int32 first;  // bytes read before the clone
  } cases[] = {{u"m:/a/b.txt", "hello binder", 6}, {u"m:/a/zlib.bin", Pattern(100, 1), 37}};
  for (const auto& c : cases) {
    TLFileOperator* op = OpenOn(*device_, c.path);
    ASSERT_NE(nullptr, op);
    std::string head(static_cast<size_t>(c.first), '\0');
    ASSERT_EQ(c.first, op->Read(&head[0], c.first));
    TLFileOperator* copy = op->Clone();
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsOpen());
    EXPECT_EQ(c.first, copy->Tell());
    // The copy is read to its end before the source goes on. If the two shared a position, the
    // source would find nothing left.
    EXPECT_EQ(c.bytes.substr(static_cast<size_t>(c.first)), ReadWhole(copy, 5));
    // The source reads on by itself.
    EXPECT_EQ(c.bytes.substr(static_cast<size_t>(c.first)), ReadWhole(op, 7));
    TLDelete(copy);
    TLDelete(op);
  }
}

TEST_F(Binder3OperatorTest, CompressedEntriesReadWholeAndInPieces) {
  TLFileOperator* op = OpenOn(*device_, u"m:/a/zlib.bin");
  ASSERT_NE(nullptr, op);
  auto* b3 = static_cast<TLBinder3FileOperator*>(op);
  EXPECT_TRUE(b3->IsCompressed());
  // The stored size must be below the unpacked 100 bytes, while GetSize reports the unpacked size,
  // which is the one callers work with.
  EXPECT_LT(b3->GetStoredSize(), 100u);
  EXPECT_EQ(100, op->GetSize());
  std::string all(100, '\0');
  EXPECT_EQ(100, op->Read(&all[0], 100));
  EXPECT_EQ(Pattern(100, 1), all);
  // A compressed entry sets the at-end bit as soon as its last byte is delivered, and a further
  // read then fails with -1. A plain entry returns 0 in that place.
  EXPECT_TRUE(op->IsEof());
  EXPECT_EQ(-1, op->Read(&all[0], 1));
  ASSERT_TRUE(op->Close());
  // In pieces, and from the middle backwards: every byte in order.
  ASSERT_TRUE(op->Open(1));
  EXPECT_EQ(Pattern(100, 1), ReadWhole(op, 7));
  ASSERT_TRUE(op->Close());
  ASSERT_TRUE(op->Open(1));
  // Seeking ahead right after the open means that bytes 0 to 59 are passed over without having
  // been read by the caller.
  ASSERT_TRUE(op->Seek(true, 60, 0));
  char piece[10];
  EXPECT_EQ(10, op->Read(piece, 10));
  EXPECT_EQ(Pattern(100, 1).substr(60, 10), std::string(piece, 10));
  // The position is 70 after the last read, so this goes back to bytes already passed, and they
  // must come out the same.
  ASSERT_TRUE(op->Seek(true, 20, 0));
  EXPECT_EQ(10, op->Read(piece, 10));
  EXPECT_EQ(Pattern(100, 1).substr(20, 10), std::string(piece, 10));
  TLDelete(op);

  // A container-wrapped entry delivers into the caller's buffer and counts what came out.
  op = OpenOn(*device_, u"m:/c/wrapped.dat");
  ASSERT_NE(nullptr, op);
  std::string wrapped(700, '\0');
  EXPECT_EQ(300, op->Read(&wrapped[0], 300));
  // Only 700 - 300 = 400 bytes remain, so the request for 500 returns 400, which exactly fills the
  // rest of the string.
  EXPECT_EQ(400, op->Read(&wrapped[300], 500));
  EXPECT_EQ(Pattern(700, 3), wrapped);
  TLDelete(op);
}

// One reader over entries of every kind in turn: the container reader a compressed entry
// needs is made on the first such entry and serves the later ones, and a plain entry
// read between them reads as it is stored.
TEST_F(Binder3OperatorTest, OneReaderReadsPlainAndCompressedEntriesInTurn) {
  struct Case {
    const char* name;
    tl_int32 mode;  // after the open; -1 for a plain entry
    std::string bytes;
  };
  // The order matters: a plain entry comes before the first compressed one and again after both
  // compressed kinds, and the container entry returns last, so a mode or buffer left over from an
  // earlier entry would show.
  const std::vector<Case> cases = {
      {"a\\b.txt", -1, "hello binder"},
      {"c\\wrapped.dat", TLBinder3EntryReader::kModeContainer, Pattern(700, 3)},
      {"a\\zlib.bin", TLBinder3EntryReader::kModeDeflate, Pattern(100, 1)},
      {"a\\b.txt", -1, "hello binder"},
      {"c\\wrapped.dat", TLBinder3EntryReader::kModeContainer, Pattern(700, 3)},
  };
  TLMemoryInputStream image(image_.data(), static_cast<tl_uint32>(image_.size()));
  TLBinder3EntryReader reader(nullptr);
  for (size_t c = 0; c < cases.size(); ++c) {
    TLBinder3Entry entry;
    ASSERT_EQ(kTLBinderOk, device_->GetArchive().FindEntryByName(cases[c].name, &entry)) << c;
    const tl_int64 offset = static_cast<tl_int64>(entry.GetDataOffset64());
    // The view takes a begin and an end offset, not a length. It confines the reader to the stored
    // bytes of this entry within the shared image.
    TLStreamDomainDecorator view(&image, offset, offset + static_cast<tl_int64>(entry.GetStoredSize()));
    reader.Attach(&entry);
    ASSERT_TRUE(reader.Open(&view, 0)) << c;
    if (cases[c].mode >= 0) {
      EXPECT_EQ(cases[c].mode, reader.GetMode()) << c;
    }
    // The extra 64 bytes make room for the last request, which still asks for a full piece at the
    // end. For 12 bytes the string holds 76: the first read delivers 12, and the second may ask
    // for 64 from offset 12.
    std::string out(cases[c].bytes.size() + 64, '\0');
    tl_uint64 at = 0;
    // The position grows by what each read delivered, and the break skips that step, so at ends as
    // the total. Both 0 and a negative result end the loop.
    for (tl_int32 got = 0;; at += static_cast<tl_uint64>(got)) {
      ASSERT_TRUE(reader.SetPosition(at));
      got = reader.Read(&out[at], 64, &view);
      if (got <= 0) break;
    }
    EXPECT_EQ(cases[c].bytes, out.substr(0, at)) << c;
    reader.Close();
  }
  reader.Detach();
}

// An empty entry is a file that opens, and reading it returns 0 without setting an error. An
// asynchronous read is refused, as there is nothing to transfer.
TEST_F(Binder3OperatorTest, EmptyEntriesOpenAndReadNothing) {
  TLFileOperator* op = OpenOn(*device_, u"m:/e/empty.txt");
  ASSERT_NE(nullptr, op);
  EXPECT_EQ(0, op->GetSize());
  char buffer[4];
  EXPECT_EQ(0, op->Read(buffer, 4));
  EXPECT_EQ(0, op->GetLastError());
  EXPECT_FALSE(op->ReadAsync(buffer, 4));
  TLDelete(op);
}

// Goes through the enumeration states: not begun, running, used up and ended. The last error is
// what tells them apart, since NextEntry answers false in several of them.
TEST_F(Binder3OperatorTest, EnumerationStatuses) {
  TLFileOperator* file = Make(u"m:/a/b.txt");
  ASSERT_NE(nullptr, file);
  EXPECT_FALSE(file->BeginEnumeration());
  EXPECT_EQ(kTLIONotDirectory, file->GetLastError());
  TLDelete(file);
  TLFileOperator* dir = Make(u"m:/a");
  ASSERT_NE(nullptr, dir);
  TLWString name;
  EXPECT_FALSE(dir->NextEntry(name));
  EXPECT_EQ(kTLIONoEnumeration, dir->GetLastError());
  ASSERT_TRUE(dir->BeginEnumeration());
  // The second begin fails but leaves the first enumeration running, which is why the next call
  // reports no more entries and not a missing enumeration.
  EXPECT_FALSE(dir->BeginEnumeration());
  EXPECT_EQ(kTLIOEnumerationRunning, dir->GetLastError());
  // Without a path tree nothing is listed.
  EXPECT_FALSE(dir->NextEntry(name));
  EXPECT_EQ(kTLIONoMoreEntries, dir->GetLastError());
  dir->EndEnumeration();
  EXPECT_FALSE(dir->NextEntry(name));
  EXPECT_EQ(kTLIONoEnumeration, dir->GetLastError());
  TLDelete(dir);

  TLBinderMountOptions tree;
  tree.flags = TLBinderMountOptions::kBuildPathTree;
  // Listing needs the path tree, so a second device over the same image is mounted with it; Make
  // always asks the fixture's device and cannot be used here.
  TLBinder3FileDevice withTree(image_.data(), static_cast<tl_uint32>(image_.size()), &tree, nullptr, 0);
  TLWString path = TLMakeWString(u"m:/a", TLGetDefaultHeap());
  dir = withTree.CreateOperator(path, path.c_str(), nullptr, nullptr, false);
  ASSERT_NE(nullptr, dir);
  ASSERT_TRUE(dir->BeginEnumeration());
  std::vector<std::u16string> names;
  while (dir->NextEntry(name)) names.push_back(name.c_str());
  // The loop stops on any false answer, so the status confirms that it stopped because the names
  // ran out.
  EXPECT_EQ(kTLIONoMoreEntries, dir->GetLastError());
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::u16string>{u"m:\\a\\b.txt", u"m:\\a\\d\\", u"m:\\a\\zlib.bin"}), names);
  dir->EndEnumeration();
  TLDelete(dir);
}

// A source whose reads wait while its gate is shut.
class GatedStream : public TLMemoryInputStream {
 public:
  GatedStream(const void* data, tl_uint32 size) : TLMemoryInputStream(data, size) {}
  // Runs on whichever thread reads, usually the reader's worker, and polls the gate about once a
  // millisecond. The gate is checked only on entry, so a read that has passed it goes on even if
  // the gate is shut afterwards.
  tl_int32 Read(void* buffer, tl_int32 count) override {
    while (!open.load()) TLSleepMicroseconds(1000);
    return TLMemoryInputStream::Read(buffer, count);
  }
  // Atomic because the test thread and a worker use it together. It starts open so that reads made
  // while the reader opens do not block the test thread.
  std::atomic<bool> open{true};
};

TEST_F(Binder3OperatorTest, CompressedAsynchronousReadsRunOnAWorker) {
  TLBinder3Entry entry;
  ASSERT_EQ(kTLBinderOk, device_->GetArchive().FindEntryByName("a\\zlib.bin", &entry));
  const tl_uint64 offset = entry.GetDataOffset64();
  GatedStream gated(image_.data(), static_cast<tl_uint32>(image_.size()));
  TLStreamDomainDecorator view(&gated, static_cast<tl_int64>(offset),
                               static_cast<tl_int64>(offset + entry.GetStoredSize()));
  TLBinder3EntryReader reader(nullptr);
  reader.Attach(&entry);
  EXPECT_EQ(512u, reader.GetWorkBufferSize());
  ASSERT_TRUE(reader.Open(&view, 0));
  EXPECT_EQ(TLBinder3EntryReader::kModeDeflate, reader.GetMode());
  // Shut after the open and before the read starts, so that the worker cannot finish before the
  // pending state is looked at.
  gated.open = false;
  std::string out(100, '\0');
  ASSERT_TRUE(reader.SetPosition(0));
  ASSERT_TRUE(reader.ReadAsync(&out[0], 100, &view));
  EXPECT_TRUE(reader.HasWorker());
  tl_uint32 pending = 0, transferred = 7;
  tl_uint64 position = 9;
  ASSERT_TRUE(reader.GetAsyncResult(&pending, &transferred, &position, &view));
  // While the worker is held back the full 100 bytes are pending and none count as moved; the 7
  // set beforehand shows that the 0 was really written.
  EXPECT_EQ(100u, pending);
  EXPECT_EQ(0u, transferred);
  gated.open = true;
  // At most 5000 rounds of about a millisecond, so a worker that never finishes fails the checks
  // below instead of hanging the test.
  for (int i = 0; i < 5000 && pending; ++i) {
    ASSERT_TRUE(reader.GetAsyncResult(&pending, &transferred, &position, &view));
    if (pending) TLSleepMicroseconds(1000);
  }
  EXPECT_EQ(0u, pending);
  EXPECT_EQ(100u, transferred);
  EXPECT_EQ(100u, position);
  // Once the finished result has been collected the reader no longer holds a worker.
  EXPECT_FALSE(reader.HasWorker());
  EXPECT_EQ(Pattern(100, 1), out);

  // Attaching another entry waits for a worker that still reads.
  reader.Close();
  ASSERT_TRUE(reader.Open(&view, 0));
  gated.open = false;
  ASSERT_TRUE(reader.ReadAsync(&out[0], 100, &view));
  // Set just before the gate opens. The worker can finish only after that, so if Attach returned
  // without waiting, this would most likely still be false.
  std::atomic<bool> released{false};
  // Attach blocks the test thread, so another thread has to open the gate. The 50 ms delay gives
  // the test time to reach Attach while the worker is still held.
  std::thread opener([&] {
    TLSleepMicroseconds(50000);
    released = true;
    gated.open = true;
  });
  TLBinder3Entry other;
  ASSERT_EQ(kTLBinderOk, device_->GetArchive().FindEntryByName("a\\b.txt", &other));
  reader.Attach(&other);
  EXPECT_TRUE(released.load());
  EXPECT_FALSE(reader.HasWorker());
  opener.join();
}

// Before its first asynchronous read a reader of a compressed entry shows nothing pending
// and nothing moved; its first one, done at once, shows the bytes read and where it ended.
TEST_F(Binder3OperatorTest, ACompressedEntrysFirstAsynchronousReadStartsFromNothing) {
  TLBinder3Entry entry;
  ASSERT_EQ(kTLBinderOk, device_->GetArchive().FindEntryByName("a\\zlib.bin", &entry));
  const tl_uint64 offset = entry.GetDataOffset64();
  TLMemoryInputStream memory(image_.data(), static_cast<tl_uint32>(image_.size()));
  TLStreamDomainDecorator view(&memory, static_cast<tl_int64>(offset),
                               static_cast<tl_int64>(offset + entry.GetStoredSize()));
  TLBinder3EntryReader reader(nullptr);
  // Chosen before the entry is attached and opened, so the read below is carried out inside
  // ReadAsync itself.
  reader.SetSynchronous(true);
  reader.Attach(&entry);
  ASSERT_TRUE(reader.Open(&view, 0));
  // Values no correct answer would give, so the zeros expected below must have been written by the
  // call.
  tl_uint32 pending = 7, transferred = 7;
  tl_uint64 position = 9;
  ASSERT_TRUE(reader.GetAsyncResult(&pending, &transferred, &position, &view));
  EXPECT_EQ(0u, pending);
  EXPECT_EQ(0u, transferred);
  EXPECT_EQ(0u, position);
  std::string out(100, '\0');
  // Starting at 20 and reading 80 bytes ends at 100: the transferred count covers this read alone,
  // while the position counts from the start of the unpacked entry.
  ASSERT_TRUE(reader.SetPosition(20));
  ASSERT_TRUE(reader.ReadAsync(&out[0], 80, &view));
  EXPECT_FALSE(reader.HasWorker());
  ASSERT_TRUE(reader.GetAsyncResult(&pending, &transferred, &position, &view));
  EXPECT_EQ(0u, pending);
  EXPECT_EQ(80u, transferred);
  EXPECT_EQ(100u, position);
  EXPECT_EQ(Pattern(100, 1).substr(20), out.substr(0, 80));
}

// Mounted for synchronous reads, a compressed entry's asynchronous read is done when
// ReadAsync returns, with no worker; a clone (open, as its source is) keeps the mode.
TEST_F(Binder3OperatorTest, SynchronousReadsOfCompressedEntriesNeedNoWorker) {
  TLBinderMountOptions options;
  options.flags = TLBinderMountOptions::kSynchronousReads;
  TLBinder3FileDevice device(image_.data(), static_cast<tl_uint32>(image_.size()), &options, nullptr, 0);
  TLFileOperator* op = OpenOn(device, u"m:/a/zlib.bin", kTLOpenRead | kTLOpenUnbuffered);
  ASSERT_NE(nullptr, op);
  TLFileOperator* clone = op->Clone();
  ASSERT_NE(nullptr, clone);
  EXPECT_TRUE(clone->IsOpen());
  // Each operator reads from its own start. The clone could not deliver all 100 bytes if the
  // source's read had moved it too.
  for (TLFileOperator* o : {op, clone}) {
    std::string out(100, '\0');
    ASSERT_TRUE(o->ReadAsync(&out[0], 100));
    tl_uint32 pending = 1, transferred = 0;
    // Asked once, without a waiting loop, because nothing may still be pending when ReadAsync has
    // returned.
    ASSERT_TRUE(o->GetAsyncResult(&pending, &transferred));
    EXPECT_EQ(0u, pending);
    EXPECT_EQ(100u, transferred);
    EXPECT_EQ(Pattern(100, 1), out);
    EXPECT_EQ(100, o->Tell());
  }
  TLDelete(clone);
  TLDelete(op);
}

TEST_F(Binder3OperatorTest, OperatorAsynchronousReadsOfPlainAndCompressedEntries) {
  TLFileOperator* op = OpenOn(*device_, u"m:/a/zlib.bin", kTLOpenRead | kTLOpenUnbuffered);
  ASSERT_NE(nullptr, op);
  std::string out(100, '\0');
  // The buffer must stay in place until the result shows nothing pending, since a worker may still
  // be writing into it.
  ASSERT_TRUE(op->ReadAsync(&out[0], 100));
  tl_uint32 pending = 1, transferred = 0;
  for (int i = 0; i < 5000 && pending; ++i) {
    ASSERT_TRUE(op->GetAsyncResult(&pending, &transferred));
    if (pending) TLSleepMicroseconds(1000);
  }
  EXPECT_EQ(100u, transferred);
  EXPECT_EQ(Pattern(100, 1), out);
  EXPECT_EQ(100, op->Tell());
  TLDelete(op);
  // A memory source takes any offset; the transfer stops at the entry's end.
  op = OpenOn(*device_, u"m:/a/b.txt", kTLOpenRead | kTLOpenUnbuffered);
  ASSERT_NE(nullptr, op);
  ASSERT_TRUE(op->Seek(true, 6, 0));
  char buffer[64] = {};
  ASSERT_TRUE(op->ReadAsync(buffer, 64));
  ASSERT_TRUE(op->GetAsyncResult(&pending, &transferred));
  EXPECT_EQ(0u, pending);
  // 64 bytes are asked for from position 6 of a 12-byte entry, so 12 - 6 = 6 arrive, and the
  // position moves to 12.
  EXPECT_EQ(6u, transferred);
  EXPECT_EQ("binder", std::string(buffer, 6));
  EXPECT_EQ(12, op->Tell());
  TLDelete(op);
}

// What has to be aligned is the place in the data file, that is, the entry's offset plus the
// position in the entry, and not the position alone.
TEST_F(Binder3OperatorTest, FileSourcesNeedSectorAlignedAsynchronousReads) {
  std::string header, data;
  Write(true, header, data);
  iotest::WriteFile(Path("s.bhd"), header);
  iotest::WriteFile(Path("s.bdt"), data);
  TLBinder3FileDevice device(Z("s.bhd").c_str(), nullptr, nullptr, 0, nullptr);
  TLFileOperator* op = OpenOn(device, u"m:/a/d/long.bin", kTLOpenRead | kTLOpenUnbuffered);
  ASSERT_NE(nullptr, op);
  TLBinder3Entry entry;
  ASSERT_EQ(kTLBinderOk, device.GetArchive().FindEntryByName("a\\d\\long.bin", &entry));
  const tl_uint64 offset = entry.GetDataOffset64();
  // The test needs an entry that does not start on a sector boundary; otherwise position 0 would
  // be aligned and the first read would not be refused.
  ASSERT_NE(0u, offset % 512);
  // Unbuffered transfers also want a sector-aligned buffer.
  alignas(4096) static char out[512];
  EXPECT_FALSE(op->ReadAsync(out, 512));
  // The distance to the next sector boundary. If the entry began 64 bytes into a sector, this
  // would be 448. It is at most 511, so 512 bytes from there still lie within the 2000-byte entry.
  const tl_int64 aligned = static_cast<tl_int64>(512 - offset % 512);
  ASSERT_TRUE(op->Seek(true, aligned, 0));
  ASSERT_TRUE(op->ReadAsync(out, 512));
  tl_uint32 pending = 1, transferred = 0;
  for (int i = 0; i < 5000 && pending; ++i) {
    ASSERT_TRUE(op->GetAsyncResult(&pending, &transferred));
    if (pending) TLSleepMicroseconds(1000);
  }
  EXPECT_EQ(512u, transferred);
  EXPECT_EQ(Pattern(2000, 2).substr(static_cast<size_t>(aligned), 512), std::string(out, 512));
  TLDelete(op);
}

// Places an entry's data beyond the reach of a 32-bit offset. The writer produces a small archive,
// and then its header record is changed to point at the distant place before the device loads it.
TEST_F(Binder3OperatorTest, LongOffsetsReachPastFourGigabytes) {
  gwtools::Bnd3Entry entry;
  entry.name = u"far.bin";
  entry.data = "far away";
  std::string header, data, error;
  gwtools::Bnd3Options options;
  options.formatFlags = 0x74 | gwtools::kBnd3LongOffsets;
  options.headerOnly = true;
  ASSERT_TRUE(gwtools::WriteBnd3({entry}, options, header, data, &error)) << error;
  // This is 4 GiB plus 64, so an offset cut to 32 bits would become 0x40 and read the wrong place.
  // The loop stores it lowest byte first at header bytes 40 to 47: byte 40 gets 0x40 and byte 44
  // gets 1.
  const std::uint64_t far = 0x100000000ull + 0x40;
  // Record 0 at 32: flags, stored size, then the 64-bit data offset.
  for (int i = 0; i < 8; ++i) header[32 + 8 + i] = static_cast<char>(far >> (8 * i));
  iotest::WriteFile(Path("far.bhd"), header);
  const int fd = open(Path("far.bdt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Writing only at the far offset leaves a gap before it that reads as zeros, so a shortened
  // offset would yield zeros instead of the text. On file systems with sparse files the gap takes
  // up hardly any space.
  ASSERT_EQ(8, pwrite(fd, "far away", 8, static_cast<off_t>(far)));
  close(fd);
  TLBinder3FileDevice device(Z("far.bhd").c_str(), nullptr, nullptr, 0, nullptr);
  TLFileOperator* op = OpenOn(device, u"m:/far.bin");
  ASSERT_NE(nullptr, op);
  EXPECT_EQ("far away", ReadWhole(op, 64));
  TLDelete(op);
}

}  // namespace binder3operator
