#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/LibBin/LibBinSubStream.h"
#include "Source/LibBin/LibBinWrappers.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_paging_test {

using namespace QVLibBin;
using libbintest::Bytes;

// A document whose schema holds managed values: two integer arrays of 60 bytes, a
// large byte array and a text.
class PagedDoc : public CChunkExt {
 public:
  PagedDoc() : CChunkExt(0x700) {
    SetFixedSchema(true);
    AddItem(&a);
    AddItem(&b);
    AddItem(&big);
    AddItem(&text);
  }
  void Reset() override {
    const bool bigEndian = IsBigEndian();
    CChunkExt::Reset();
    SetKind(0x700);
    SetBigEndian(bigEndian);
  }
  void SetManager(CItemManager* manager) override {
    CChunkExt::SetManager(manager);
    UnloadAll(false);
    a.Attach(this, manager);
    b.Attach(this, manager);
    big.Attach(this, manager);
    text.Attach(this, manager);
  }
  // Present values (cleared first: an assignment keeps an unloaded value's state).
  void Fill() {
    UnloadAll(false);
    a.Clear();
    b.Clear();
    big.Clear();
    text.Clear();
    std::vector<tl_int32> first(15), second(15);
    for (int i = 0; i < 15; ++i) {
      first[i] = 0x01020304 * (i + 1);
      second[i] = -i;
    }
    a.Assign(first.data(), 15);
    b.Assign(second.data(), 15);
    std::vector<tl_uint8> bytes(150, 0x5A);
    big.Assign(bytes.data(), 150);
    text.Assign("shader", 6);
  }

  CManagerClient<CL_ITEM_S32_ARRAY_VARIABLE> a;
  CManagerClient<CL_ITEM_S32_ARRAY_VARIABLE> b;
  CManagerClient<CL_ITEM_U8_ARRAY_VARIABLE> big;
  CManagerClient<CL_ITEM_TEXT_VARIABLE> text;
};

// Temporary files land in the per-user folder under a scratch folder of the test.
class LibBinPaging : public ::testing::Test {
 protected:
  std::string TempFolder() const { return scratch_.Path() + "/gloamward-" + std::to_string(getuid()); }
  int TempFileCount() const {
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it(TempFolder(), ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }
  // The document written, then read into read under the manager.
  void ReadManaged(PagedDoc* read, CItemManager* manager, bool bigEndian) {
    PagedDoc doc;
    doc.SetBigEndian(bigEndian);
    doc.Fill();
    bytes_ = libbintest::Written(doc);
    ASSERT_FALSE(bytes_.empty());
    in_ = std::make_unique<libbintest::ReadingStream>(bytes_);
    read->SetManager(manager);
    ASSERT_TRUE(read->Read(in_.get()));
    EXPECT_TRUE(read->Equals(&doc));
  }

  gwtest::ScratchFolder scratch_{"gw-libbin-paging"};
  gwtest::ScopedEnvironment tmpdir_{"TMPDIR", scratch_.Path()};
  Bytes bytes_;
  std::unique_ptr<libbintest::ReadingStream> in_;
};

TEST_F(LibBinPaging, CleanValuesAreReReadFromTheDocumentWithinTheBudget) {
  CSwapStore store(nullptr, "lb");
  CItemManager manager(100, &store, 16);
  PagedDoc read;
  ReadManaged(&read, &manager, false);
  EXPECT_EQ(4, manager.GetCount());
  EXPECT_EQ(&manager, read.GetManager());
  // Values read but never noted count nothing.
  EXPECT_EQ(0, manager.GetUsedBytes());
  EXPECT_EQ(in_.get(), manager.GetSourceStream());
  // Evicted and required again, A is present and clean (60); B stays evicted (60).
  ASSERT_TRUE(manager.Evict(&read.a, read.a.GetManagementInfo()));
  ASSERT_TRUE(manager.Evict(&read.b, read.b.GetManagementInfo()));
  EXPECT_EQ(0, read.b.GetState());
  EXPECT_EQ(15, read.b.GetCount());  // the shape stays
  ASSERT_TRUE(read.a.Require());
  EXPECT_EQ(60, manager.GetUsedBytes());
  // Requiring B evicts A without the swap store and loads B from the document.
  ASSERT_TRUE(read.b.Require());
  EXPECT_EQ(60, manager.GetUsedBytes());
  EXPECT_EQ(0, read.a.GetState());
  ASSERT_EQ(1, read.b.GetState());
  EXPECT_EQ(-14, read.b.GetElement(14));
  EXPECT_FALSE(store.Contains(&read.a));
  EXPECT_EQ(nullptr, store.GetSharedFile());
  EXPECT_EQ(0, TempFileCount());

  // An item larger than the whole budget evicts every other entry and loads anyway.
  ASSERT_TRUE(manager.Evict(&read.big, read.big.GetManagementInfo()));
  ASSERT_TRUE(read.big.Require());
  EXPECT_EQ(150, manager.GetUsedBytes());
  EXPECT_EQ(0, read.b.GetState());
  EXPECT_EQ(0, read.text.GetState());
  ASSERT_EQ(1, read.big.GetState());
  EXPECT_EQ(0x5A, read.big.GetElement(149));
  // Writing the document brings every value back.
  EXPECT_EQ(bytes_, libbintest::Written(read));
}

TEST_F(LibBinPaging, ChangedValuesGoThroughTheStoreInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian);
    CSwapStore store(nullptr, "lb");
    {
      CItemManager manager(1000, &store);
      PagedDoc read;
      ReadManaged(&read, &manager, bigEndian);
      read.a.SetElement(3, 77);
      read.a.NoteModified();
      EXPECT_TRUE(read.a.GetManagementInfo()->IsDirty());
      EXPECT_EQ(60, manager.GetUsedBytes());
      PagedDoc expected;
      ASSERT_TRUE(expected.a.CopyFrom(&read.a));
      ASSERT_TRUE(manager.Evict(&read.a, read.a.GetManagementInfo()));
      EXPECT_TRUE(store.Contains(&read.a));
      EXPECT_FALSE(read.a.GetManagementInfo()->IsDirty());
      EXPECT_EQ(0, read.a.GetState());
      // Back from the store: the item equals the one written.
      ASSERT_TRUE(read.a.Require());
      EXPECT_TRUE(read.a.Equals(&expected.a));
      EXPECT_EQ(77, read.a.GetElement(3));
      // A read-only manager never counts changes.
      CItemManager readOnly(1000, &store, 4, true);
      readOnly.NoteModified(&read.b, read.b.GetManagementInfo());
      EXPECT_FALSE(read.b.GetManagementInfo()->IsDirty());
    }
    // The items unregistered themselves as they went.
  }
}

TEST_F(LibBinPaging, ItemsLeaveTheRegistryWithTheirChunks) {
  CItemManager manager(1000, nullptr);
  {
    PagedDoc doc;
    doc.SetManager(&manager);
    EXPECT_TRUE(manager.IsRegistered(&doc.text));
    EXPECT_EQ(4, manager.GetCount());
    // A changed value cannot leave memory without a store.
    doc.Fill();
    doc.text.NoteModified();
    EXPECT_FALSE(manager.Evict(&doc.text, doc.text.GetManagementInfo()));
    EXPECT_STREQ("shader", doc.text.GetText());
    doc.SetManager(nullptr);
    EXPECT_EQ(0, manager.GetCount());
    doc.SetManager(&manager);
  }
  EXPECT_EQ(0, manager.GetCount());
}

// Values as raw bytes through the store.
void WriteRaw(CStream* stream, tl_int32 n, tl_uint8 fill) {
  const std::vector<tl_uint8> bytes(static_cast<size_t>(n), fill);
  ASSERT_EQ(n, stream->Write(bytes.data(), n));
}

TEST_F(LibBinPaging, SwapStoreSharesSmallValuesAndMovesLargeOnes) {
  CL_ITEM_U8 x, y, z, w;
  {
    CSwapStore store(nullptr, "sw");
    EXPECT_EQ(nullptr, store.Open(&x));
    EXPECT_FALSE(store.Release(&x));
    // The first reservation makes the shared file and reopens it; a second raises the
    // open count.
    ASSERT_TRUE(store.Reserve(&x));
    ASSERT_NE(nullptr, store.GetSharedFile());
    EXPECT_TRUE(store.GetSharedFile()->IsOpen());
    EXPECT_EQ(1, store.GetOpenCount());
    ASSERT_TRUE(store.Reserve(&y));
    EXPECT_EQ(2, store.GetOpenCount());
    EXPECT_TRUE(store.Reserve(&y));
    EXPECT_EQ(2, store.GetOpenCount());
    EXPECT_EQ(1, TempFileCount());
    struct stat st;
    ASSERT_EQ(0, stat(TempFolder().c_str(), &st));

    // 1024 bytes stay shared; 1025 move to a file of their own and free the region.
    CStream* sx = store.Open(&x);
    ASSERT_NE(nullptr, sx);
    WriteRaw(sx, 1024, 1);
    EXPECT_TRUE(store.Release(&x));
    EXPECT_EQ(nullptr, store.GetOwnFile(&x));
    CStream* sy = store.Open(&y);
    ASSERT_NE(nullptr, sy);
    WriteRaw(sy, 1025, 2);
    const tl_int32 freeBefore = store.GetSubStreamManager()->GetFreeRegionCount();
    EXPECT_TRUE(store.Release(&y));
    ASSERT_NE(nullptr, store.GetOwnFile(&y));
    EXPECT_EQ(nullptr, store.GetSubStream(&y));
    EXPECT_GT(store.GetSubStreamManager()->GetFreeRegionCount(), freeBefore);
    EXPECT_EQ(1, store.GetOpenCount());
    EXPECT_TRUE(store.GetSharedFile()->IsOpen());
    EXPECT_EQ(2, TempFileCount());
    for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
      ASSERT_EQ(0, lstat(entry.path().c_str(), &st));
      EXPECT_EQ(0600u, st.st_mode & 07777) << entry.path();
    }
    // The moved value reads back whole; its file is closed between uses.
    CStream* again = store.Open(&y);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1025, again->GetSize());
    std::vector<tl_uint8> back(1025);
    EXPECT_EQ(1025, again->Read(back.data(), 1025));
    EXPECT_EQ(std::vector<tl_uint8>(1025, 2), back);
    EXPECT_TRUE(store.Release(&y));
    EXPECT_FALSE(store.GetOwnFile(&y)->IsOpen());
    EXPECT_TRUE(store.Reserve(&y));  // already held: nothing new
    EXPECT_EQ(1, store.GetOpenCount());

    // After the last sub-stream has moved, the shared file is closed; the next
    // reservation reopens it.
    sx = store.Open(&x);
    WriteRaw(sx, 1100, 3);
    EXPECT_TRUE(store.Release(&x));
    EXPECT_EQ(0, store.GetOpenCount());
    EXPECT_FALSE(store.GetSharedFile()->IsOpen());
    ASSERT_TRUE(store.Reserve(&z));
    EXPECT_EQ(1, store.GetOpenCount());
    EXPECT_TRUE(store.GetSharedFile()->IsOpen());
    ASSERT_TRUE(store.Reserve(&w));
    EXPECT_EQ(3 + 0, TempFileCount());
  }
  // The store removes its files when it ends.
  EXPECT_EQ(0, TempFileCount());
}

TEST_F(LibBinPaging, SwapStoreNeverWritesThroughALink) {
  CL_ITEM_U8 x;
  // Every name the store could take is a link to a file it must not touch: it makes
  // new names instead, and a shared file replaced by a link is not reopened.
  CSwapStore store(nullptr, "sl");
  ASSERT_TRUE(store.Reserve(&x));
  const std::string shared = TempFolder() + "/" + std::string(store.GetSharedFile()->GetPath().GetText()).substr(
                                                      store.GetSharedFile()->GetPath().ReverseFindChar('\\') + 1);
  ASSERT_TRUE(store.Release(&x));
  CL_ITEM_U8 y;
  // Close the shared file by moving the only sub-stream away, then plant a link.
  WriteRaw(store.Open(&x), 1500, 9);
  ASSERT_TRUE(store.Release(&x));
  ASSERT_FALSE(store.GetSharedFile()->IsOpen());
  gwtest::WriteFile(scratch_.Path("victim"), "keep");
  ASSERT_EQ(0, unlink(shared.c_str()));
  ASSERT_EQ(0, symlink(scratch_.Path("victim").c_str(), shared.c_str()));
  EXPECT_FALSE(store.Reserve(&y));
  EXPECT_EQ(0, store.GetOpenCount());
  EXPECT_EQ(nullptr, store.Open(&y));
  EXPECT_EQ("keep", gwtest::ReadFile(scratch_.Path("victim")));
}

}  // namespace libbin_paging_test
