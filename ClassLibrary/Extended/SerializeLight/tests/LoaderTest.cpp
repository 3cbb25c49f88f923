/*
 * Loads sample images made by the image writer and reads the results back at offsets from the
 * image start. The fixture keeps the loader on one counting heap and its images on another, so a
 * test can free an image and compare the counts of both. A file of the loader's own version keeps
 * its body layout, while an older one is rebuilt with the larger root, which moves what lies
 * behind it. Malformed files are paired with the exact status they must produce. The archiver
 * tests register types without loading anything.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Extended/SerializeLight/tests/SampleLayouts.h"

using namespace TLSL;
using tlsltest::Word;
using W = gwtools::LightImageWriter;

namespace {

// Stands for no target. Zero could not serve, because offset 0 is the root record.
constexpr tl_uint32 kNone = 0xFFFFFFFFu;

// A loader of one data version with the sample layouts, on a heap of its own; images
// come from a second heap, so leaks of either are seen.
struct Fixture {
  // The body runs after the loader is constructed, so the baseline taken at its end covers both
  // the loader's own allocations and those of the registered types.
  explicit Fixture(tl_uint32 version, tl_uint32 rootSize, tl_uint32 oldest = 1)
      : loader(&own, version, oldest, 3) {
    tlsltest::RegisterSampleLayouts(loader, rootSize);
    ownAfterRegistration = own.allocations - own.frees;
  }
  // The image is allocated on the second heap and belongs to the caller, who hands it back through
  // Free. The status and size of the latest load stay in result.
  void* Load(const std::vector<tl_uint8>& bytes) {
    TLIO::TLMemoryInputStream in(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    return loader.LoadObject(&images, &tlsltest::kRootKey, &in, &result);
  }
  void Free(void* image) { TLDeallocateToHeap(image, &images); }
  int Outstanding() { return images.allocations - images.frees; }

  // Declared before the loader that allocates from it: members are constructed in this order and
  // destroyed in reverse, so the heap outlives the loader.
  CountingHeap own;
  CountingHeap images;
  TLSerializeLightLoader loader;
  TLSerializeLightLoadResult result;
  int ownAfterRegistration = 0;
};

void PutWord(std::vector<tl_uint8>& bytes, size_t at, tl_uint32 v) { std::memcpy(&bytes[at], &v, 4); }

}  // namespace

// The expected offsets follow from the sizes: a 28-byte root, then three children of 20 bytes at
// 28, 48 and 68.
TEST(LightLoader, LoadsTheSampleInPlaceWithOffsets) {
  Fixture f(1, tlsltest::kRootSizeV1);
  const W w = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1);
  void* image = f.Load(w.Write(true));
  ASSERT_NE(nullptr, image) << TLSerializeLightStatusText(f.result.status);
  EXPECT_EQ(kTLSLLoaded, f.result.status);
  const tl_uint32 children = 28;  // the child array follows the root
  EXPECT_EQ(0x11223344u, Word(image, 0));
  EXPECT_EQ(children, Word(image, 4));
  EXPECT_EQ(3u, Word(image, 8));
  const tl_uint32 list = Word(image, 12);
  // The list's first entry names the third child, 28 + 2 * 20 = 68, so list order is independent
  // of record order.
  EXPECT_EQ(children + 2 * 20, Word(image, list));
  EXPECT_EQ(kNone, Word(image, list + 4));  // -1 loads as none
  EXPECT_EQ(children, Word(image, list + 8));
  const tl_uint32 name = Word(image, 20);
  EXPECT_EQ(u'A', *reinterpret_cast<const char16_t*>(static_cast<tl_uint8*>(image) + name));
  // Each child's next pointer sits at its offset 12; the first child names the second at 48, and
  // the third has none.
  EXPECT_EQ(children + 20, Word(image, children + 12));
  EXPECT_EQ(kNone, Word(image, children + 2 * 20 + 12));
  // The loaded size is the file without its header and extended header, so an in-place load
  // neither adds nor drops bytes.
  EXPECT_EQ(w.Write(true).size() - w.BodyStart(), f.result.size);
  f.Free(image);
  EXPECT_EQ(0, f.Outstanding());
  EXPECT_EQ(f.ownAfterRegistration, f.own.allocations - f.own.frees);  // the temporaries went back
}

// The same graph is written in both byte orders. Comparing the loaded bytes covers values, counts
// and pointer words together, and would show a field that was left unswapped or swapped twice.
TEST(LightLoader, ForeignTwinLoadsToTheSameBytes) {
  for (tl_uint32 version : {1u, 2u}) {
    Fixture f(version, version == 1 ? tlsltest::kRootSizeV1 : tlsltest::kRootSizeV2);
    const W w = tlsltest::SampleWriter(version == 1 ? tlsltest::kRootSizeV1 : tlsltest::kRootSizeV2, version);
    const std::vector<tl_uint8> little = w.Write(true);
    const std::vector<tl_uint8> big = w.Write(false);
    // Guards the comparison below: if the writer ignored the byte order, equal images would prove
    // nothing.
    ASSERT_NE(little, big);
    void* a = f.Load(little);
    void* b = f.Load(big);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b) << TLSerializeLightStatusText(f.result.status);
    const size_t size = little.size() - w.BodyStart();
    EXPECT_EQ(0, std::memcmp(a, b, size)) << "version " << version;
    // 8-byte values and embedded records are turned too.
    const tl_uint32 big0 = Word(b, 28 + (version == 2 ? 4 : 0) + 8);
    // Copied out with memcpy because an offset into a byte image does not by itself promise the
    // alignment an 8-byte read needs.
    tl_uint64 value;
    std::memcpy(&value, static_cast<tl_uint8*>(b) + big0, 8);
    EXPECT_EQ(0x0102030405060708ull, value);
    f.Free(a);
    f.Free(b);
  }
}

TEST(LightLoader, OlderVersionConvertsIntoGrownRecords) {
  // A version-1 file read by a version-2 loader whose root grew by 4 bytes.
  for (bool little : {true, false}) {
    Fixture f(2, tlsltest::kRootSizeV2);
    const std::vector<tl_uint8> file = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1).Write(little);
    void* image = f.Load(file);
    ASSERT_NE(nullptr, image) << TLSerializeLightStatusText(f.result.status);
    const tl_uint32 children = 32;  // moved by the root's growth
    EXPECT_EQ(0x11223344u, Word(image, 0));
    EXPECT_EQ(children, Word(image, 4));
    EXPECT_EQ(0u, Word(image, 28));  // the new field
    const tl_uint32 list = Word(image, 12);
    // Pointers must follow their targets: the third child was at 28 + 40 = 68 in the file and is
    // at 32 + 40 = 72 here.
    EXPECT_EQ(children + 40, Word(image, list));
    EXPECT_EQ(kNone, Word(image, list + 4));
    EXPECT_EQ(children, Word(image, list + 8));
    for (tl_uint32 i = 0; i < 3; ++i) {
      const tl_uint32 child = children + 20 * i;
      EXPECT_EQ(0x03000000u + i, Word(image, child + 4));
      EXPECT_EQ(i < 2 ? child + 20 : kNone, Word(image, child + 12));
      tl_uint64 value;
      // The 8-byte values lie in a table behind the records, so this also shows that pointers to
      // plain data are moved along with it.
      std::memcpy(&value, static_cast<tl_uint8*>(image) + Word(image, child + 8), 8);
      EXPECT_EQ(0x0102030405060708ull + i, value);
    }
    const char16_t* name = reinterpret_cast<const char16_t*>(static_cast<tl_uint8*>(image) + Word(image, 20));
    EXPECT_EQ(u'A', name[0]);
    EXPECT_EQ(u'b', name[1]);
    // The converted image equals the same graph written in version 2 with the new field 0.
    W now = tlsltest::SampleWriter(tlsltest::kRootSizeV2, 2);
    std::vector<tl_uint8> expected = now.Write(true);
    // The writer puts 0x55 into the field at 28 for the larger root. A converted file has no such
    // value and leaves 0, so the expected image has to be changed to match.
    PutWord(expected, now.BodyStart() + 28, 0);
    EXPECT_EQ(expected.size() - now.BodyStart(), f.result.size);
    EXPECT_EQ(0, std::memcmp(expected.data() + now.BodyStart(), image, f.result.size));
    f.Free(image);
    EXPECT_EQ(0, f.Outstanding());
  }
}

TEST(LightLoader, PointerFieldsNewerThanTheFileReadNone) {
  // Version 2 adds an inline pointer to a child at 28: a version-1 file has none there.
  CountingHeap heap;
  TLSerializeLightLoader loader(&heap, 2, 1, 3);
  static const char rootKey = 0;
  // The layout is registered by hand because RegisterSampleLayouts makes the word at 28 a plain
  // value, and here it has to be a pointer.
  TLSerializeLightTypeInfo* root = loader.RegisterType(32, 4, &rootKey);
  root->AddPrimitiveField(0, 4, 1);
  root->AddPointerField(4, 20, -1, 8, &tlsltest::kChildKey, kTLSLTargetIsRecord);
  root->AddPointerField(12, 20, -1, 16, &tlsltest::kChildKey, kTLSLTargetIsRecord | kTLSLPointerArray);
  root->AddPointerField(20, 2, -1, 24, nullptr, 0);
  // A fixed count of 1 with no count field and the pointer-array flag means that the pointer
  // itself lies in the record, one word long.
  root->AddPointerField(28, 20, 1, -1, &tlsltest::kChildKey, kTLSLTargetIsRecord | kTLSLPointerArray);
  TLSerializeLightTypeInfo* child = loader.RegisterType(20, 4, &tlsltest::kChildKey);
  child->AddPrimitiveField(0, 2, 2);
  child->AddPrimitiveField(4, 4, 1);
  child->AddPointerField(8, 8, 1, -1, nullptr, 0);
  child->AddPointerField(12, 20, 1, -1, &tlsltest::kChildKey, kTLSLTargetIsRecord | kTLSLPointerArray);
  child->AddEmbeddedField(16, 4, 1, &tlsltest::kTagKey);
  loader.RegisterType(4, 4, &tlsltest::kTagKey)->AddPrimitiveField(0, 2, 2);
  const std::vector<tl_uint8> file = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1).Write(true);
  TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
  void* image = loader.LoadObject(&heap, &rootKey, &in);
  ASSERT_NE(nullptr, image);
  // A new plain field reads 0, but a new pointer must read none, since 0 would name the root.
  EXPECT_EQ(kNone, Word(image, 28));
  EXPECT_EQ(32u, Word(image, 4));
  TLDeallocateToHeap(image, &heap);
}

TEST(LightLoader, RefusesMalformedFilesLeavingNothingAllocated) {
  const W sample = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1);
  const std::vector<tl_uint8> good = sample.Write(true);
  const size_t body = sample.BodyStart();
  struct Case {
    const char* name;
    tl_uint32 loaderVersion;
    tl_int32 status;
    std::vector<tl_uint8> bytes;
  };
  // Gives a copy of the good file with one 32-bit word replaced; the position counts from the
  // start of the file, not of the body.
  auto with = [&](size_t at, tl_uint32 v) {
    std::vector<tl_uint8> b = good;
    PutWord(b, at, v);
    return b;
  };
  // Written in the foreign byte order, so these refusals also show that the header numbers are
  // turned before they are judged.
  auto header = [&](tl_uint32 revision, tl_uint32 version, tl_uint32 minReader) {
    W w = tlsltest::SampleWriter(tlsltest::kRootSizeV1, version);
    w.GetHeader().revision = revision;
    w.GetHeader().minReaderVersion = minReader;
    return w.Write(false);
  };
  // Both are offsets within the body, as stored pointers are; patching a record in the file needs
  // the body's start added.
  const tl_uint32 children = 28, list = sample.OffsetOf(W::Target{W::Target::kList, 0, 0});
  // The positions follow the file layout: the extended header's size is at 16 and the body's size
  // at 20. The extended header begins at 24 with the type count, followed by a record size and a
  // record count for each type, so 24 + 4 and 24 + 8 belong to the root.
  std::vector<Case> cases = {
      {"empty stream", 1, kTLSLShortHeader, {}},
      {"short header", 1, kTLSLShortHeader, std::vector<tl_uint8>(good.begin(), good.begin() + 20)},
      {"bad magic", 1, kTLSLNotLightArchive, with(0, 0x4C535671u + 1)},
      {"revision 2", 1, kTLSLUnsupportedRevision, header(2, 1, 1)},
      {"reader too old", 1, kTLSLReaderTooOld, header(1, 1, 2)},
      {"older than the oldest", 3, kTLSLVersionTooOld, good},
      {"type count in the header size", 1, kTLSLTypeCountMismatch, with(16, 4 * (2 * 4 + 9))},
      {"type count word", 1, kTLSLTypeCountMismatch, with(24, 4)},
      {"truncated extended header", 1, kTLSLShortExtendedHeader,
       std::vector<tl_uint8>(good.begin(), good.begin() + 40)},
      {"truncated body", 1, kTLSLShortBody, std::vector<tl_uint8>(good.begin(), good.end() - 1)},
      {"body larger than the file", 1, kTLSLShortBody, with(20, 0x7FFFFFF0u)},
      {"records past the body", 1, kTLSLBadExtent, with(24 + 8, 1000)},
      {"table past the body", 1, kTLSLBadExtent, with(24 + 4 * 7 + 4, 1000)},
      {"no root record", 1, kTLSLBadExtent, with(24 + 8, 0)},
      {"record size unlike the layout", 1, kTLSLRecordSizeMismatch, with(24 + 4, 24)},
      {"children pointer outside", 1, kTLSLBadPointer, with(body + 4, 0x00100000)},
      {"children pointer inside a child", 1, kTLSLBadPointer, with(body + 4, children + 4)},
      {"children count past the array", 1, kTLSLBadPointer, with(body + 8, 4)},
      {"null with a count", 1, kTLSLBadPointer, with(body + 4, kNone)},
      {"list outside the pointer table", 1, kTLSLBadPointer, with(body + 12, children)},
      {"list entry names the root", 1, kTLSLBadPointer, with(body + list, 0)},
      {"next pointer outside", 1, kTLSLBadPointer, with(body + children + 12, 0x7FFFFFFF)},
      {"name outside the 2-byte table", 1, kTLSLBadPointer, with(body + 20, children)},
      {"8-byte value off its table", 1, kTLSLBadPointer, with(body + children + 8, list)},
  };
  // A conversion meeting a pointer into the middle of a record fails the load.
  {
    W w = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1);
    std::vector<tl_uint8> b = w.Write(true);
    // The first child's next pointer is aimed 6 bytes into that child. No record starts there, so
    // the conversion has no new place to map it to.
    PutWord(b, w.BodyStart() + children + 12, children + 6);
    cases.push_back({"unmappable pointer in a conversion", 2, kTLSLUnmappablePointer, b});
  }
  // Counts and sizes near 2^32 whose array ends wrap round to a small end, read by a
  // later version (which takes the file's own record sizes), in either byte order.
  for (bool little : {true, false}) {
    std::vector<tl_uint8> b = sample.Write(little);
    // Words are numbered from the start of the extended header, where word 0 is the type count.
    // The value is turned for the foreign file so that both variants carry the same numbers.
    auto put = [&](size_t word, tl_uint32 v) { PutWord(b, 24 + 4 * word, little ? v : __builtin_bswap32(v)); };
    put(3, 0xFFFFFFFFu);  // the child type's record size
    put(4, 0xFFFFFFFFu);  // and count
    put(5, 4);            // the tag type's record size
    // The root ends at 28. The child array adds (2^32 - 1)^2 = 2^64 - 2^33 + 1, which leaves 29 -
    // 2^33 modulo 2^64, or 32 - 2^33 once aligned to 4. The tags add 4 * 2^31 = 2^33, and the end
    // comes out as 32, small enough to pass a plain comparison with the body size.
    put(6, 0x80000000u);  // and count: the three arrays end at 32 modulo 2^64
    cases.push_back({little ? "array ends wrapping round" : "array ends wrapping round, foreign order", 2,
                     kTLSLBadExtent, b});
  }
  for (const Case& c : cases) {
    // Version 2 gets the larger root, so its cases go through the conversion. Version 3 accepts
    // nothing older than 2, which puts the version-1 sample below its limit.
    Fixture f(c.loaderVersion, c.loaderVersion == 2 ? tlsltest::kRootSizeV2 : tlsltest::kRootSizeV1,
              c.loaderVersion == 3 ? 2 : 1);
    EXPECT_EQ(nullptr, f.Load(c.bytes)) << c.name;
    EXPECT_EQ(c.status, f.result.status) << c.name << ": " << TLSerializeLightStatusText(f.result.status);
    EXPECT_EQ(0, f.Outstanding()) << c.name;
    EXPECT_EQ(f.ownAfterRegistration, f.own.allocations - f.own.frees) << c.name;
  }
}

TEST(LightLoader, UnknownRootTypeReadsNothing) {
  Fixture f(1, tlsltest::kRootSizeV1);
  const std::vector<tl_uint8> file = tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1).Write(true);
  TLIO::TLMemoryInputStream in(file.data(), static_cast<tl_uint32>(file.size()));
  static const char unknown = 0;
  EXPECT_EQ(nullptr, f.loader.LoadObject(&f.images, &unknown, &in, &f.result));
  EXPECT_EQ(kTLSLUnknownRootType, f.result.status);
  // The root key is looked up before the first read, so the stream is still at its start.
  EXPECT_EQ(0, in.Tell());
}

TEST(LightArchiver, RegistersFindsAndRefusesBadFields) {
  CountingHeap heap;
  {
    TLSerializeLightArchiver archiver(&heap, 3, 1, 2);
    // Keys are told apart by address, so two variables with the same value still name two types.
    static const char a = 0, b = 0;
    TLSerializeLightTypeInfo* ta = archiver.RegisterType(8, 0, &a);
    archiver.RegisterType(4, 8, &b);
    EXPECT_EQ(ta, archiver.FindType(&a));
    EXPECT_EQ(1, archiver.FindTypeIndex(&b));
    EXPECT_EQ(-1, archiver.FindTypeIndex(&heap));
    EXPECT_EQ(nullptr, archiver.FindType(&heap));
    // Registered with alignment 0, which is taken as 4.
    EXPECT_EQ(4u, ta->GetAlignment());
    EXPECT_EQ(2u, archiver.GetTypeCount());
    EXPECT_EQ(3u, archiver.GetCurrentVersion());
    EXPECT_EQ(1u, archiver.GetOldestVersion());
    // Two 4-byte values at offset 4 end at 12, beyond the 8-byte record.
    EXPECT_EQ("Field lies outside its record!", gwtest::PanicText([&] { ta->AddPrimitiveField(4, 4, 2); }));
    EXPECT_EQ("Unexpected primitive size!", gwtest::PanicText([&] { ta->AddPrimitiveField(0, 3, 1); }));
    EXPECT_EQ("Record type registered twice!", gwtest::PanicText([&] { archiver.RegisterType(8, 4, &a); }));
  }
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(LightArchiver, RefusesAnIncompatibleHeap) {
  struct PlainHeap : CountingHeap {
    TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x03; }
  } heap;
  // The archiver's construction alone must panic, before a type is registered.
  EXPECT_EQ("Tried to create container with incompatible heap.",
            gwtest::PanicText([&] { TLSerializeLightArchiver archiver(&heap, 1, 1, 0); }));
}
