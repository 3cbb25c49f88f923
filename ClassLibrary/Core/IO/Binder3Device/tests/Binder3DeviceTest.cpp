#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDeviceImageSPI.h"
#include "ClassLibrary/Core/IO/Binder3Device/tests/Binder3TestSupport.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/tests/IOTestSupport.h"

using namespace TLIO;
using namespace bnd3test;

namespace binder3device {

class Binder3DeviceTest : public iotest::ScratchTest {
 protected:
  void SetUp() override {
    iotest::ScratchTest::SetUp();
    Write(false, combined_, none_);
    Write(true, header_, data_);
    iotest::WriteFile(Path("a.bhd"), header_);
    iotest::WriteFile(Path("a.bdt"), data_);
    iotest::WriteFile(Path("b.bnd"), combined_);
  }
  std::u16string ZPath(const std::string& name) const { return Z(name); }

  // Every entry of the device reads as written, whole and in pieces.
  void ExpectServesEverything(TLFileDevice& device) {
    for (const Content& c : Contents()) {
      SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
      TLFileOperator* op = OpenOn(device, MountPath(c.name));
      if (!op) continue;
      EXPECT_EQ(static_cast<tl_int64>(c.bytes.size()), op->GetSize());
      EXPECT_EQ(c.bytes, ReadWhole(op, 4096));
      // The at-end bit stays until the next open.
      ASSERT_TRUE(op->Close());
      ASSERT_TRUE(op->Open(1));
      EXPECT_EQ(c.bytes, ReadWhole(op, 33));
      EXPECT_TRUE(op->Close());
      TLDelete(op);
    }
  }

  std::string combined_, none_, header_, data_;
};

TEST_F(Binder3DeviceTest, FilePathsChooseTheirKindDataAndTreeFiles) {
  TLBinder3FileDevice split(ZPath("a.bhd").c_str(), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(TLBinder3FileDevice::kStorageHeaderFile, split.GetStorageKind());
  EXPECT_EQ(ZPath("a.bdt"), std::u16string(split.GetDataPath().c_str()));
  EXPECT_EQ(ZPath("a.bnd3fat"), std::u16string(split.GetTreePath().c_str()));
  TLBinder3FileDevice combined(ZPath("b.bnd").c_str(), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(TLBinder3FileDevice::kStorageCombinedFile, combined.GetStorageKind());
  EXPECT_EQ(ZPath("b.bnd"), std::u16string(combined.GetDataPath().c_str()));
  EXPECT_EQ(ZPath("b.bnd3fat"), std::u16string(combined.GetTreePath().c_str()));
  // The combined file's header part ends where the first entry's data begins.
  TLBinder3Entry first;
  ASSERT_EQ(kTLBinderOk, combined.GetArchive().GetEntry(0, &first));
  EXPECT_EQ(first.GetDataOffset(), combined.GetArchive().GetHeaderImageSize());
}

TEST_F(Binder3DeviceTest, AllFiveStorageKindsServeTheSameEntries) {
  Bytes combinedImage = ToBytes(combined_), headerImage = ToBytes(header_), dataImage = ToBytes(data_);
  TLBinderMountOptions keepOpen;
  keepOpen.flags = TLBinderMountOptions::kKeepDataFileOpen;
  TLFileHandle caller(ZPath("a.bdt").c_str(), nullptr, 0, false);
  std::unique_ptr<TLBinder3FileDevice> devices[] = {
      std::make_unique<TLBinder3FileDevice>(headerImage.data(), static_cast<tl_uint32>(headerImage.size()),
                                            dataImage.data(), static_cast<tl_uint32>(dataImage.size()), nullptr,
                                            nullptr, 0),
      std::make_unique<TLBinder3FileDevice>(ZPath("b.bnd").c_str(), nullptr, nullptr, 0, nullptr),
      std::make_unique<TLBinder3FileDevice>(combinedImage.data(), static_cast<tl_uint32>(combinedImage.size()),
                                            nullptr, nullptr, 0),
      std::make_unique<TLBinder3FileDevice>(ZPath("a.bhd").c_str(), &keepOpen, nullptr, 0, TLGetDefaultHeap()),
      std::make_unique<TLBinder3FileDevice>(headerImage.data(), static_cast<tl_uint32>(headerImage.size()),
                                            ZPath("a.bdt").c_str(), nullptr, nullptr, 0),
      std::make_unique<TLBinder3FileDevice>(headerImage.data(), static_cast<tl_uint32>(headerImage.size()),
                                            ZPath("a.bdt").c_str(), &caller, nullptr, nullptr, 0),
  };
  const tl_int32 kinds[] = {0, 1, 2, 3, 4, 4};
  for (size_t i = 0; i < std::size(devices); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kinds[i], devices[i]->GetStorageKind());
    ExpectServesEverything(*devices[i]);
  }
  // Memory devices answer a fixed disk for any path; file devices describe the data file.
  EXPECT_EQ(0, devices[0]->QueryStatus(u"m:/nothing.txt", 0));
  EXPECT_EQ(0, devices[2]->QueryStatus(u"m:/nothing.txt", 0));
  EXPECT_EQ(TLQueryFileStatus(ZPath("a.bdt").c_str(), 0), devices[4]->QueryStatus(u"m:/a/b.txt", 0));
}

TEST_F(Binder3DeviceTest, PathTreeOptionLoadsTheTreeFileOrBuildsOne) {
  TLBinderMountOptions tree;
  tree.flags = TLBinderMountOptions::kBuildPathTree;
  {
    TLBinder3FileDevice noTree(ZPath("a.bhd").c_str(), nullptr, nullptr, 0, nullptr);
    EXPECT_FALSE(noTree.GetArchive().HasPathTree());
    TLBinder3FileDevice built(ZPath("a.bhd").c_str(), &tree, nullptr, 0, nullptr);
    EXPECT_TRUE(built.GetArchive().HasPathTree());
    ExpectServesEverything(built);
  }
  // A tree file beside the archive is loaded: here one that knows only one entry.
  std::string image, error;
  ASSERT_TRUE(gwtools::WritePathTree({u"a\\b.txt"}, image, &error)) << error;
  iotest::WriteFile(Path("a.bnd3fat"), image);
  TLBinder3FileDevice loaded(ZPath("a.bhd").c_str(), &tree, nullptr, 0, nullptr);
  EXPECT_TRUE(loaded.GetArchive().HasPathTree());
  EXPECT_EQ(static_cast<tl_uint32>(image.size()), loaded.GetArchive().GetPathTreeSize());
}

// A path whose text stops (a terminator of its own) before its end is looked up as the
// path cut there, by a device whose archive remembers its answers: an operator is made for
// one exactly when for the other, with the same entry found (each asked of a device of its
// own, so that neither answer is the other's remembered one), at every length the
// separators are turned in.
TEST_F(Binder3DeviceTest, APathThatStopsBeforeItsEndIsLookedUpAsTheCutPath) {
  const std::u16string texts[] = {
      std::u16string(u"m:/a/b.txt\0/junk", 16), std::u16string(u"m:/a/b.txt\0", 11),
      std::u16string(u"m:/a/\0b.txt", 11),      std::u16string(u"m:/a\0", 5),
      std::u16string(u"m:/a/b.txt\0.x", 13),    std::u16string(u"m:/e/empty.txt\0.bin", 19),
      std::u16string(u"m:/c/wrapped.dat\0x", 18),
  };
  for (const char* file : {"a.bhd", "b.bnd"}) {
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(std::string(file) + " " + std::string(text.begin(), text.end()));
      TLBinder3FileDevice wholeDevice(ZPath(file).c_str(), nullptr, nullptr, 0, TLGetDefaultHeap());
      TLBinder3FileDevice cutDevice(ZPath(file).c_str(), nullptr, nullptr, 0, TLGetDefaultHeap());
      TLWString whole = TLMakeWString(text.data(), text.size(), TLGetDefaultHeap());
      const std::u16string cutText(text.c_str());
      TLWString cut = TLMakeWString(cutText.c_str(), TLGetDefaultHeap());
      TLFileOperator* fromWhole = wholeDevice.CreateOperator(whole, text.c_str(), nullptr, nullptr, false);
      TLFileOperator* fromCut = cutDevice.CreateOperator(cut, cutText.c_str(), nullptr, nullptr, false);
      EXPECT_EQ(fromCut != nullptr, fromWhole != nullptr);
      if (fromCut && fromWhole) {
        EXPECT_EQ(static_cast<TLBinder3FileOperator*>(fromCut)->GetFoundEntry(),
                  static_cast<TLBinder3FileOperator*>(fromWhole)->GetFoundEntry());
      }
      if (fromWhole) TLDelete(fromWhole);
      if (fromCut) TLDelete(fromCut);
    }
  }
}

TEST_F(Binder3DeviceTest, MissingOrDamagedHeaderFilesServeNothing) {
  TLBinder3FileDevice missing(ZPath("nothing.bhd").c_str(), nullptr, nullptr, 0, nullptr);
  TLWString path = TLMakeWString(u"m:/a/b.txt", TLGetDefaultHeap());
  EXPECT_EQ(nullptr, missing.CreateOperator(path, path.c_str(), nullptr, nullptr, false));
  std::string damaged = header_;
  damaged[0] = 'X';
  iotest::WriteFile(Path("bad.bhd"), damaged);
  TLBinder3FileDevice bad(ZPath("bad.bhd").c_str(), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(nullptr, bad.CreateOperator(path, path.c_str(), nullptr, nullptr, false));
  iotest::WriteFile(Path("short.bnd"), combined_.substr(0, 40));
  TLBinder3FileDevice cut(ZPath("short.bnd").c_str(), nullptr, nullptr, 0, nullptr);
  EXPECT_EQ(nullptr, cut.CreateOperator(path, path.c_str(), nullptr, nullptr, false));
}

TEST_F(Binder3DeviceTest, MemoryFormsNeverReadPastTheCallersBlock) {
  // The data block is cut short: entries that lie beyond it are not served.
  Bytes headerImage = ToBytes(header_);
  Bytes shortData(data_.begin(), data_.begin() + 64);
  TLBinder3FileDevice device(headerImage.data(), static_cast<tl_uint32>(headerImage.size()), shortData.data(),
                             static_cast<tl_uint32>(shortData.size()), nullptr, nullptr, 0);
  TLWString path = TLMakeWString(u"m:/a/d/long.bin", TLGetDefaultHeap());
  TLFileOperator* op = device.CreateOperator(path, path.c_str(), nullptr, nullptr, false);
  ASSERT_NE(nullptr, op);
  EXPECT_FALSE(op->Open(1));
  EXPECT_EQ(kTLIOFailure, op->GetLastError());
  char buffer[8];
  EXPECT_EQ(-1, op->Read(buffer, 8));
  EXPECT_EQ(kTLIONotOpen, op->GetLastError());
  TLDelete(op);
}

TEST_F(Binder3DeviceTest, ImageProviderMountsBnd3FilesOnly) {
  TLFileDeviceManager* manager = TLGetFileDeviceManager();
  ASSERT_GE(manager->GetImageSPICount(), 1);
  EXPECT_NE(nullptr, dynamic_cast<TLBinder3FileDeviceImageSPI*>(manager->GetImageSPI(0)));

  EXPECT_TRUE(TLMountFileDeviceImage(u"bnd", ZPath("b.bnd").c_str(), true, nullptr));
  TLFileHandle file(u"bnd:/c/wrapped.dat", nullptr, 0, false);
  TLFileInputStream in(&file, false);
  ASSERT_TRUE(in.IsOpen());
  std::string got(700, '\0');
  EXPECT_EQ(700, in.Read(&got[0], 700));
  EXPECT_EQ(Pattern(700, 3), got);
  in.Close();
  EXPECT_TRUE(TLMountFileDeviceImage(u"bhd", ZPath("a.bhd").c_str(), true, nullptr));

  std::string foreign = combined_;
  foreign[13] = 1;
  iotest::WriteFile(Path("foreign.bnd"), foreign);
  std::string bnd4 = combined_;
  bnd4.replace(0, 4, "BND4");
  iotest::WriteFile(Path("four.bnd"), bnd4);
  EXPECT_FALSE(TLBinder3FileDeviceImageSPI::ProbeImage(ZPath("foreign.bnd").c_str(), nullptr));
  EXPECT_FALSE(TLMountFileDeviceImage(u"x1", ZPath("foreign.bnd").c_str(), true, nullptr));
  EXPECT_FALSE(TLMountFileDeviceImage(u"x2", ZPath("four.bnd").c_str(), true, nullptr));
  EXPECT_FALSE(TLMountFileDeviceImage(u"x3", ZPath("missing.bnd").c_str(), true, nullptr));
  iotest::WriteFile(Path("tiny.bnd"), "BND3");
  EXPECT_FALSE(TLBinder3FileDeviceImageSPI::ProbeImage(ZPath("tiny.bnd").c_str(), nullptr));
  TLBinder3FileDeviceImageSPI spi;
  EXPECT_FALSE(spi.IsImage());
}

}  // namespace binder3device

namespace binder3device {

// Writes the seed corpus of the device fuzz harness into the folder named by
// GW_WRITE_BND3_DEVICE_SEEDS (nothing otherwise): a split offset, then a combined archive
// or a header file followed by its data.
// A handle done with its operator gives it back to the device, which keeps it whole for
// the next operator on the default heap: the operator serving the next entry starts as a
// new one, with nothing of the last entry (path, owner, state, position, status); the kept
// operator holds no reference on the device, and a handle that outlives the unmount ends
// the device when it gives its operator back.
TEST_F(Binder3DeviceTest, ARecycledOperatorBlockCarriesNothingOfTheLastEntry) {
  TLFileDeviceManager* manager = TLFileDeviceManager::GetInstance();
  ASSERT_TRUE(manager->MountImage(u"spare3", ZPath("b.bnd").c_str(), true, nullptr));
  auto* device = dynamic_cast<TLBinder3FileDevice*>(manager->GetDevice(manager->GetMountedDeviceIndex(u"spare3")));
  ASSERT_NE(nullptr, device);
  const tl_int32 references = device->GetRefCount();
  void* lastBlock = nullptr;
  for (const Content& c : Contents()) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    std::u16string path = u"spare3:/" + c.name;
    {
      TLFileHandle handle(path.c_str(), nullptr, 0, false);
      auto* op = dynamic_cast<TLBinder3FileOperator*>(handle.GetActiveOperator());
      ASSERT_NE(nullptr, op);
      if (lastBlock) {
        EXPECT_EQ(lastBlock, static_cast<void*>(op));
      }
      EXPECT_FALSE(device->GetSpareBlock().HoldsOperator());
      EXPECT_EQ(static_cast<void*>(&handle), op->GetOwner());
      EXPECT_EQ(u"spare3:\\" + c.name, std::u16string(op->GetPath()));
      EXPECT_EQ(0, op->GetState());
      EXPECT_EQ(0, op->GetLastError());
      EXPECT_EQ(0, op->Tell());
      TLFileInputStream in(&handle, false);
      EXPECT_EQ(static_cast<tl_int64>(c.bytes.size()), handle.GetSize());
      EXPECT_EQ(c.bytes, ReadWhole(op, 4096));
      op->SetLastError(kTLIOFailure);
      lastBlock = op;
    }
    EXPECT_TRUE(device->GetSpareBlock().HoldsOperator());
    EXPECT_EQ(references, device->GetRefCount());
  }
  TLFileHandle outliving(u"spare3:/a/b.txt", nullptr, 0, false);
  ASSERT_NE(nullptr, outliving.GetActiveOperator());
  EXPECT_EQ(nullptr, manager->Unmount(u"spare3"));
  EXPECT_EQ(1, device->GetRefCount());
  TLFileInputStream in(&outliving, false);
  char buffer[32];
  EXPECT_EQ(12, in.Read(buffer, sizeof(buffer)));
  in.Close();
  outliving.Close();  // the device ends here; the sanitizers see any later touch of it
}

TEST(Binder3DeviceSeeds, WritesFuzzSeedsWhenAsked) {
  const char* folder = std::getenv("GW_WRITE_BND3_DEVICE_SEEDS");
  if (!folder) GTEST_SKIP() << "GW_WRITE_BND3_DEVICE_SEEDS not set";
  auto seed = [&](const std::string& name, std::uint32_t split, const std::string& bytes) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(split >> (8 * i));
    iotest::WriteFile(std::string(folder) + "/" + name, out + bytes);
  };
  std::string combined, none, header, data;
  Write(false, combined, none);
  Write(true, header, data);
  TLMemoryInputStream in(combined.data(), static_cast<tl_uint32>(combined.size()));
  seed("combined", GetBinder3HeaderSize(in), combined);
  seed("split", static_cast<std::uint32_t>(header.size()), header + data);
  std::string narrow, narrowData;
  Write(false, narrow, narrowData, 0x54);
  seed("combined-no-sizes", 64, narrow);
}

}  // namespace binder3device
