/*
 * Pins down the binary archive format by comparing saved bytes with hand-built ones and by loading
 * altered or hand-made input. Bytes assembles an archive field by field, while SaveNode and
 * LoadNode are the walks that many tests share, the latter leaving its result in gLoaded. Saving
 * runs a walk twice, once to collect names and once to write, and the names then stand in a table
 * that records refer to by an index starting at 1. The later tests declare counts and lengths far
 * beyond the data and check that neither the result nor the largest allocation follows them.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Extended/Serialize/detail/TLBinArchive.h"
#include "ClassLibrary/Extended/Serialize/tests/SerializeTestSupport.h"

using namespace sztest;

namespace binarchivetest {

// Builds archive bytes field by field.
struct Bytes {
  std::vector<tl_uint8> v;
  bool big = false;
  Bytes& Raw(const std::string& s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  // Appends the low n bytes of value, lowest first unless big is set: 0x01020304 with n = 4
  // becomes 04 03 02 01.
  Bytes& Put(tl_uint64 value, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<tl_uint8>(value >> (8 * (big ? n - 1 - i : i))));
    return *this;
  }
  Bytes& U8(tl_uint32 x) { return Put(x, 1); }
  Bytes& U16(tl_uint32 x) { return Put(x, 2); }
  Bytes& U32(tl_uint32 x) { return Put(x, 4); }
  Bytes& Name(const std::string& s) { return U32(static_cast<tl_uint32>(s.size())).Raw(s); }
  // The length counts characters, not bytes: "value" takes 4 + 10 bytes, and an empty text is just
  // four zero bytes. The cast keeps a negative char from being sign-extended.
  Bytes& Wide(const std::string& s) {
    U32(static_cast<tl_uint32>(s.size()));
    for (char c : s) U16(static_cast<tl_uint8>(c));
    return *this;
  }
};

void SaveNode(TLSZ::TLOArchive& ar) {
  // Static, so both passes of a save see the same object at the same address. The value has four
  // different bytes, so a wrong byte order cannot go unnoticed.
  static Node node;
  node.value = 0x01020304;
  TLSZ::TLSavePointer(ar, &node);
}

// LoadNode only stores the pointer; the test that ran it owns the node and deletes it. Tests set
// it to null first so that an earlier result is not mistaken for a new one.
Node* gLoaded = nullptr;
void LoadNode(TLSZ::TLIArchive& ar) { TLSZ::TLLoadPointer(ar, gLoaded); }

}  // namespace binarchivetest

using namespace binarchivetest;

TEST(BinArchive, Format3AsWritten) {
  const SaveResult saved = Save(TLSZ::kTLSerializerBinary, SaveNode, 1, 2);
  ASSERT_TRUE(saved.ok) << saved.status;
  Bytes e;
  e.Raw("TLsE").U8(1).U16(3).U16(0).U32(sizeof(Node)).U32(0).U32(2).U16(3);
  e.Name("sztest::Node").Name("value").Name("sztest::Node");
  // pointer: class index 1, id 1; versioned: index 2? no - the class name is index 1 again.
  Bytes body;
  body.U16(1).U32(1);                        // WritePointer
  body.U16(1).U32(3).U32(2 + 8 + 2 + 4 + 6);  // BeginVersioned: name, version, size
  body.U16(2).U32(0x01020304);               // value element and its int32
  body.U16(1);                               // null next: class index only
  (void)body;
  // The name list holds each name once, in order of first use.
  Bytes names;
  // The header takes 4 + 1 + 2 + 2 + 4 + 4 + 4 = 21 bytes: tag, byte order, major and minor
  // version, heap size at offset 9, a zero field, and the declared object count at 17. The name
  // table follows with its own count.
  names.Raw("TLsE").U8(1).U16(3).U16(0).U32(sizeof(Node)).U32(0).U32(2).U16(2).Name("sztest::Node").Name("value");
  // Class index 1 and id 1 open the pointer; then come the record's name index, version 3 and
  // size. The size of 22 includes the record's own 10 leading bytes (2 + 4 + 4), then 2 + 4 for
  // the value and 2 + 4 for the null next, which is a class index with id 0.
  names.U16(1).U32(1).U16(1).U32(3).U32(2 + 8 + 2 + 4 + 2 + 4).U16(2).U32(0x01020304).U16(1).U32(0);
  EXPECT_EQ(names.v, saved.bytes);
  CountingHeap heap;
  gLoaded = nullptr;
  const LoadResult loaded = Load(TLSZ::kTLSerializerBinary, saved.bytes, LoadNode, &heap);
  ASSERT_TRUE(loaded.ok) << loaded.status;
  ASSERT_NE(nullptr, gLoaded);
  EXPECT_EQ(0x01020304, gLoaded->value);
  TLDeleteToHeap(gLoaded, &heap);
}

TEST(BinArchive, PassesOutOfOrderPanic) {
  CountingHeap heap;
  TLIO::TLMemoryOutputStream stream(&heap, 16, true, 16);
  TLIO::TLOutputStreamWriter writer(&stream);
  TLSZD::TLBinArchiveSaver saver(nullptr, &writer, &heap, false);
  // Each call breaks the order in its own way: ending a counting pass that never began, writing
  // before either pass, and starting the counting pass twice. The first two panics leave the saver
  // able to begin counting.
  EXPECT_EQ("Logic Error inside a library", gwtest::PanicText([&] { saver.SetCountingPass(false); }));
  EXPECT_EQ("Logic Error inside a library", gwtest::PanicText([&] { saver.BeginVersioned(u"x", 1); }));
  saver.SetCountingPass(true);
  EXPECT_EQ("Logic Error inside a library", gwtest::PanicText([&] { saver.SetCountingPass(true); }));
}

TEST(BinArchive, NameMetOnlyWhenWritingIs11) {
  bool writing = false;
  const SaveResult saved = Save(TLSZ::kTLSerializerBinary, [&](TLSZ::TLOArchive& ar) {
    // Skipped on the counting pass, when the flag is still false. The writing pass then asks for a
    // name that the finished table does not hold.
    if (writing) ar.Saver().BeginElement(u"late");
    writing = !ar.Saver().IsCountingPass() || writing;
    writing = true;
  });
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(TLSZ::kTLSerializeUnknownName, saved.status);
}

TEST(BinArchive, VersionsAndByteOrders) {
  const SaveResult little = Save(TLSZ::kTLSerializerBinary, SaveNode, 1);
  const SaveResult big = Save(TLSZ::kTLSerializerBinary, SaveNode, 0);
  ASSERT_TRUE(big.ok);
  ASSERT_NE(little.bytes, big.bytes);
  CountingHeap heap;
  gLoaded = nullptr;
  LoadResult r = Load(TLSZ::kTLSerializerBinary, big.bytes, LoadNode, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(0x01020304, gLoaded->value);
  TLDeleteToHeap(gLoaded, &heap);
  // The same bytes loaded just above; the added false is the only difference and makes the other
  // byte order unreadable.
  r = Load(TLSZ::kTLSerializerBinary, big.bytes, LoadNode, &heap, false);
  EXPECT_EQ(TLSZ::kTLSerializeMissing, r.status);
  std::vector<tl_uint8> v24 = little.bytes;
  // Offset 5 is the low byte of the major version and offset 7 that of the minor. This makes 2.4,
  // which is refused, while the 3.7 made below still loads: a newer minor is accepted within major
  // 3.
  v24[5] = 2;
  v24[7] = 4;
  EXPECT_EQ(TLSZ::kTLSerializeBadVersion, Load(TLSZ::kTLSerializerBinary, v24, LoadNode, &heap).status);
  std::vector<tl_uint8> v37 = little.bytes;
  v37[7] = 7;
  gLoaded = nullptr;
  r = Load(TLSZ::kTLSerializerBinary, v37, LoadNode, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(0x01020304, gLoaded->value);
  TLDeleteToHeap(gLoaded, &heap);
  EXPECT_EQ(heap.allocations, heap.frees);
  // Not an archive at all.
  r = Load(TLSZ::kTLSerializerBinary, {'T', 'X', 's', 'E'}, LoadNode, &heap);
  EXPECT_FALSE(r.document);
}

TEST(BinArchive, OlderFormatsMadeInCode) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool late;
  };
  std::vector<Case> cases;
  {
    Bytes b;  // 1.0: inline names
    // Version 1.0 has no name table, so each name stands in the record as wide text. The record
    // has no size field either, and an empty class name alone, with no id after it, means a null
    // pointer.
    b.Raw("TLSe").Wide("sztest::Node").U32(1).Wide("sztest::Node").U32(3).Wide("value").U32(7).Wide("");
    cases.push_back({"1.0", b, false});
  }
  for (tl_uint32 minor = 0; minor <= 3; ++minor) {
    Bytes b;
    b.Raw("TLSE").U16(2).U16(minor);
    // The header grows with the minor version: 8 bytes for 2.0 and 2.1, 12 for 2.2 and 20 for 2.3.
    // Records refer to the name table but, unlike format 3, carry no size.
    if (minor >= 2) b.U32(64);
    if (minor >= 3) b.U32(0).U32(4);
    b.U16(2).Name("sztest::Node").Name("value");
    b.U16(1).U32(1).U16(1).U32(3).U16(2).U32(7).U16(1).U32(0);
    cases.push_back({minor == 0 ? "2.0" : minor == 1 ? "2.1" : minor == 2 ? "2.2" : "2.3", b, minor == 3});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackingHeap heap;
    gLoaded = nullptr;
    bool late = true;
    const LoadResult r = Load(TLSZ::kTLSerializerBinary, c.bytes.v, [&](TLSZ::TLIArchive& ar) {
      late = ar.Loader().IsLateFormat();
      LoadNode(ar);
    }, &heap);
    ASSERT_TRUE(r.ok) << r.status;
    ASSERT_NE(nullptr, gLoaded);
    EXPECT_EQ(7, gLoaded->value);
    EXPECT_EQ(nullptr, gLoaded->next);
    EXPECT_EQ(c.late, late);
    TLDeleteToHeap(gLoaded, &heap);
  }
}

TEST(BinArchive, Format3SkipsUnreadFieldsAndRefusesLongNames) {
  WideNode wide;
  wide.value = 12;
  Node tail;
  tail.value = 13;
  const SaveResult saved = Save(TLSZ::kTLSerializerBinary, [&](TLSZ::TLOArchive& ar) {
    TLSZ::TLSavePointer<Node>(ar, &wide);
    TLSZ::TLSavePointer<Node>(ar, &tail);
  });
  ASSERT_TRUE(saved.ok);
  // The reader only knows sztest::Node: rename the class in the name table (same length).
  std::vector<tl_uint8> bytes = saved.bytes;
  const std::string from = "sztest::WideNode";
  const std::string to = "sztest::Node\0\0\0\0";
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(bytes.end(), at);
  // Shorten the entry: length 12, and drop the four surplus bytes.
  const size_t pos = static_cast<size_t>(at - bytes.begin());
  // The low byte of the little-endian length goes from 16 to 12. The erase removes the last four
  // characters, leaving "sztest::Wide", which the copy then overwrites. Record sizes stay right
  // because they do not cover the name table.
  bytes[pos - 4] = 12;
  bytes.erase(bytes.begin() + static_cast<long>(pos) + 12, bytes.begin() + static_cast<long>(pos) + 16);
  std::memcpy(&bytes[pos], "sztest::Node", 12);
  CountingHeap heap;
  Node* a = nullptr;
  Node* b = nullptr;
  const LoadResult r = Load(TLSZ::kTLSerializerBinary, bytes, [&](TLSZ::TLIArchive& ar) {
    TLSZ::TLLoadPointer(ar, a);
    TLSZ::TLLoadPointer(ar, b);
  }, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(12, a->value);
  ASSERT_NE(nullptr, b);
  // Shows that the loader used the record size to step over the fields Node does not read;
  // otherwise this pointer would start in the middle of the first record.
  EXPECT_EQ(13, b->value);
  TLDeleteToHeap(a, &heap);
  TLDeleteToHeap(b, &heap);
  Bytes longName;
  longName.Raw("TLsE").U8(1).U16(3).U16(0).U32(0).U32(0).U32(0).U16(1).Name(std::string(256, 'n'));
  EXPECT_EQ(TLSZ::kTLSerializeMissing, Load(TLSZ::kTLSerializerBinary, longName.v, LoadNode, &heap).status);
}

TEST(BinArchive, LinearHeapKind) {
  Item item;
  item.number = 8;
  TLRF::TLRuntimeClass* itemClass = TLRF::TLGetRuntimeClassOf<Item>();
  const SaveResult saved = Save(TLSZ::kTLSerializerBinaryLinearHeap, [&](TLSZ::TLOArchive& ar) {
    TLSZ::TLSaveReflected(ar, {itemClass, &item, 1, sizeof(Item), 8});
  });
  ASSERT_TRUE(saved.ok);
  CountingHeap heap;
  TLKR::TLAllocator* used = nullptr;
  TLRF::TLObjectRef loaded;
  bool inside = false;
  const TLSZ::TLSerializeRecord none{};
  (void)none;
  auto walk = [&](TLSZ::TLIArchive& ar) {
    used = ar.GetObjectAllocator();
    loaded = TLSZ::TLLoadReflected(ar);
    // Asked of the object allocator itself, to show that the object lies in the linear heap and
    // not in the heap passed to Load.
    inside = used->IsValidBlock(loaded.object);
  };
  LoadResult r = Load(TLSZ::kTLSerializerBinaryLinearHeap, saved.bytes, walk, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_NE(&heap, used);
  EXPECT_TRUE(inside);
  EXPECT_EQ(8, static_cast<Item*>(loaded.object)->number);
  // The linear heap outlives the archive and goes back with its last object.
  EXPECT_LT(heap.frees, heap.allocations);
  itemClass->DestroyInstance(loaded, used);
  EXPECT_EQ(heap.allocations, heap.frees);
  std::vector<tl_uint8> zero = saved.bytes;
  // Clears the heap size field. With size 0 no linear heap is made, and objects come from the
  // caller's heap.
  zero[9] = zero[10] = zero[11] = zero[12] = 0;
  r = Load(TLSZ::kTLSerializerBinaryLinearHeap, zero, walk, &heap);
  ASSERT_TRUE(r.ok) << r.status;
  EXPECT_EQ(&heap, used);
  itemClass->DestroyInstance(loaded, &heap);
  EXPECT_EQ(heap.allocations, heap.frees);
}

TEST(BinArchive, ObjectIdBeyondTheTableIs7) {
  Bytes b;
  b.Raw("TLsE").U8(1).U16(3).U16(0).U32(0).U32(0).U32(2).U16(2).Name("sztest::Node").Name("value");
  b.U16(1).U32(5).U16(1).U32(3).U32(22).U16(2).U32(7).U16(1);
  TrackingHeap heap;
  gLoaded = nullptr;
  const LoadResult r = Load(TLSZ::kTLSerializerBinary, b.v, LoadNode, &heap);
  EXPECT_EQ(TLSZ::kTLSerializeReadError, r.status);
}

namespace binarchivetest {

// A tracking heap that remembers the largest block asked of it.
class LargestBlockHeap : public TrackingHeap {
 public:
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    // Noted before the request is passed on, so a refused one counts too. The maximum is never
    // reset, so each case needs a fresh heap.
    if (size > largest) largest = size;
    return TrackingHeap::AllocateAligned(size, alignment);
  }
  tl_size largest = 0;
};

}  // namespace binarchivetest

// Counts in the header and before a vector are the file's word only: a file that
// declares billions of objects or elements gets no room made for them up front.
TEST(BinArchive, DeclaredCountsDoNotSizeAllocations) {
  constexpr tl_size kSmall = 1 << 20;
  struct Case {
    tl_uint32 declared;
    tl_uint32 id;  // 0: as written
    bool ok;
  };
  for (const Case c : {Case{0xFFFFFFF0u, 0, true}, Case{70000, 0, true}, Case{70000, 70000, false}}) {
    const SaveResult saved = Save(TLSZ::kTLSerializerBinary, SaveNode, 1, c.declared);
    ASSERT_TRUE(saved.ok) << saved.status;
    std::vector<tl_uint8> bytes = saved.bytes;
    if (c.id != 0) {
      // Past the 21-byte header and the name table sits the first pointer: its name
      // index, then its id.
      size_t at = 21;
      const tl_uint32 names = bytes[at] | bytes[at + 1] << 8;
      at += 2;
      // Each entry is a 4-byte length and its characters. With "sztest::Node" and "value", at goes
      // from 23 to 39 to 48, and the id starts at 50 after the class index. The assertion below
      // confirms this by finding id 1 there.
      for (tl_uint32 i = 0; i < names; ++i) at += 4 + (bytes[at] | bytes[at + 1] << 8);
      at += 2;
      ASSERT_EQ(1u, bytes[at]);
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<tl_uint8>(c.id >> (8 * i));
    }
    LargestBlockHeap heap;
    gLoaded = nullptr;
    const LoadResult r = Load(TLSZ::kTLSerializerBinary, bytes, LoadNode, &heap);
    EXPECT_LT(heap.largest, kSmall) << c.declared;
    if (c.ok) {
      ASSERT_TRUE(r.ok) << r.status;
      ASSERT_NE(nullptr, gLoaded);
      EXPECT_EQ(0x01020304, gLoaded->value);
    } else {
      EXPECT_EQ(TLSZ::kTLSerializeReadError, r.status);
    }
  }
  // A vector of pointers that promises 2^32 - 1 elements and ends at once.
  Bytes b;
  b.Raw("TLsE").U8(1).U16(3).U16(0).U32(0).U32(0).U32(2).U16(1).Name("TLVector");
  b.U16(1).U32(0xFFFFFFFFu);
  LargestBlockHeap heap;
  TLUT::TLVector<Node*> nodes(&heap);
  const LoadResult r = Load(TLSZ::kTLSerializerBinary, b.v,
                            [&](TLSZ::TLIArchive& ar) { TLSZ::TLLoadPointerVector<Node>(ar, nodes); }, &heap);
  EXPECT_FALSE(r.ok);
  EXPECT_LT(heap.largest, kSmall);
  // Texts that promise 2^32 - 1 characters and hold three.
  for (const bool wide : {true, false}) {
    Bytes t;
    t.Raw("TLsE").U8(1).U16(3).U16(0).U32(0).U32(0).U32(2).U16(1).Name("text");
    // The six bytes are three wide characters or six narrow ones; either way the input ends long
    // before the promised length.
    t.U16(1).U32(0xFFFFFFFFu).Raw("abcdef");
    LargestBlockHeap textHeap;
    TLTX::TLString text(&textHeap);
    TLTX::TLBasicStringA narrow(&textHeap);
    const LoadResult loaded = Load(TLSZ::kTLSerializerBinary, t.v, [&](TLSZ::TLIArchive& ar) {
      if (wide) {
        ar.Loader().ReadNamedWString(u"text", text);
      } else {
        ar.Loader().ReadNamedString(u"text", narrow);
      }
    }, &textHeap);
    EXPECT_EQ(TLSZ::kTLSerializeMissing, loaded.status) << wide;
    EXPECT_LT(textHeap.largest, kSmall) << wide;
  }
}

// A byte block that promises two gigabytes and holds six bytes ends with the input; a
// block that is there reads back whole.
TEST(BinArchive, ByteBlocksAreReadBeforeRoomIsMade) {
  for (const tl_uint32 length : {0x7FFFFFF0u, 6u}) {
    Bytes b;
    b.Raw("TLsE").U8(1).U16(3).U16(0).U32(0).U32(0).U32(2).U16(1).Name("buffer");
    b.U16(1).U32(length).Raw("abcdef");
    LargestBlockHeap heap;
    void* block = nullptr;
    tl_uint32 read = 0;
    const LoadResult loaded =
        Load(TLSZ::kTLSerializerBinary, b.v, [&](TLSZ::TLIArchive& ar) { ar.ReadByteBuffer(block, read); }, &heap);
    EXPECT_LT(heap.largest, tl_size{1} << 20) << length;
    if (length == 6) {
      ASSERT_TRUE(loaded.ok) << loaded.status;
      ASSERT_EQ(6u, read);
      EXPECT_EQ(0, std::memcmp(block, "abcdef", 6));
    } else {
      EXPECT_EQ(TLSZ::kTLSerializeMissing, loaded.status);
    }
  }
}
