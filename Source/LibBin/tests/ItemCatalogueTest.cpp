/*
 * Checks the item kinds of the chunk library against a table of codes, element widths and shapes.
 * For each table entry, Sample builds the expected bytes with Body, which does its own padding and
 * byte ordering; the main test then reads, writes, copies, lazily reads and truncates them. The
 * remaining tests cover unknown codes, bodies spelled out byte by byte, equality and the growth of
 * row arrays. Padding depends on the absolute stream position, so sample and streams must agree on
 * where the kind byte lies, and the streams are moved there before use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "Source/LibBin/LibBinItems.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_catalogue_test {

using namespace QVLibBin;
using libbintest::Bytes;
using libbintest::GrowingStream;
using libbintest::ReadingStream;

// The order matters: the main test uses family >= kArray to pick the kinds that must be manageable
// and that a lazy read leaves unloaded. A new family has to go on the correct side of kArray.
enum Family { kChunk, kChunkArray, kScalar, kVector, kArray, kString, kRows, kStringRows };

// For example, 0x1A has width 4 and three components: with the kind byte at 12, its body is padded
// from 13 to 16 and its 12 value bytes end at 28.
struct Kind {
  std::uint8_t code;
  Family family;
  int width;  // bytes per element
  bool real;  // IEEE floats
  int n;      // components of a vector
};

// The catalogue as the format defines it.
const Kind kKinds[] = {
    {0x01, kChunk, 0, false, 0}, {0x02, kChunkArray, 0, false, 0}, {0x03, kChunkArray, 0, false, 0},
    {0x04, kChunkArray, 0, false, 0},
    {0x10, kScalar, 1, false, 1}, {0x11, kScalar, 1, false, 1}, {0x12, kVector, 1, false, 3},
    {0x13, kVector, 1, false, 3}, {0x14, kVector, 2, false, 3}, {0x15, kVector, 2, false, 3},
    {0x16, kVector, 4, false, 3}, {0x17, kVector, 4, false, 3}, {0x1A, kVector, 4, true, 3},
    {0x1B, kVector, 8, true, 3}, {0x20, kVector, 1, false, 2}, {0x21, kVector, 1, false, 2},
    {0x22, kScalar, 2, false, 1}, {0x23, kScalar, 2, false, 1}, {0x30, kVector, 1, false, 4},
    {0x31, kVector, 1, false, 4}, {0x32, kVector, 2, false, 2}, {0x33, kVector, 2, false, 2},
    {0x34, kScalar, 4, false, 1}, {0x35, kScalar, 4, false, 1}, {0x3A, kScalar, 4, true, 1},
    {0x40, kVector, 1, false, 8}, {0x41, kVector, 1, false, 8}, {0x42, kVector, 2, false, 4},
    {0x43, kVector, 2, false, 4}, {0x44, kVector, 4, false, 2}, {0x45, kVector, 4, false, 2},
    {0x4A, kVector, 4, true, 2}, {0x4B, kScalar, 8, true, 1}, {0x50, kVector, 1, false, 16},
    {0x51, kVector, 1, false, 16}, {0x52, kVector, 2, false, 8}, {0x53, kVector, 2, false, 8},
    {0x54, kVector, 4, false, 4}, {0x55, kVector, 4, false, 4}, {0x5A, kVector, 4, true, 4},
    {0x5B, kVector, 8, true, 2}, {0x5C, kVector, 8, true, 4},
    {0x60, kRows, 4, true, 2}, {0x61, kRows, 8, true, 2}, {0x62, kRows, 4, true, 2}, {0x63, kRows, 8, true, 2},
    {0x64, kRows, 4, true, 3}, {0x65, kRows, 8, true, 3}, {0x66, kRows, 4, true, 3}, {0x67, kRows, 8, true, 3},
    {0x68, kRows, 4, true, 4}, {0x69, kRows, 8, true, 4}, {0x6A, kRows, 4, true, 4}, {0x6B, kRows, 8, true, 4},
    {0x70, kRows, 1, false, 2}, {0x71, kRows, 2, false, 2}, {0x72, kRows, 4, false, 2}, {0x73, kRows, 1, false, 2},
    {0x74, kRows, 2, false, 2}, {0x75, kRows, 4, false, 2}, {0x76, kRows, 1, false, 2}, {0x77, kRows, 2, false, 2},
    {0x78, kRows, 4, false, 2}, {0x79, kRows, 1, false, 2}, {0x7A, kRows, 2, false, 2}, {0x7B, kRows, 4, false, 2},
    {0x80, kRows, 1, false, 3}, {0x81, kRows, 2, false, 3}, {0x82, kRows, 4, false, 3}, {0x83, kRows, 1, false, 3},
    {0x84, kRows, 2, false, 3}, {0x85, kRows, 4, false, 3}, {0x86, kRows, 1, false, 3}, {0x87, kRows, 2, false, 3},
    {0x88, kRows, 4, false, 3}, {0x89, kRows, 1, false, 3}, {0x8A, kRows, 2, false, 3}, {0x8B, kRows, 4, false, 3},
    {0x90, kRows, 1, false, 4}, {0x91, kRows, 2, false, 4}, {0x92, kRows, 4, false, 4}, {0x93, kRows, 1, false, 4},
    {0x94, kRows, 2, false, 4}, {0x95, kRows, 4, false, 4}, {0x96, kRows, 1, false, 4}, {0x97, kRows, 2, false, 4},
    {0x98, kRows, 4, false, 4}, {0x99, kRows, 1, false, 4}, {0x9A, kRows, 2, false, 4}, {0x9B, kRows, 4, false, 4},
    {0xA0, kString, 1, false, 0}, {0xA1, kString, 1, false, 0}, {0xA2, kString, 1, false, 0},
    {0xA3, kString, 1, false, 0},
    {0xB0, kArray, 1, false, 0}, {0xB1, kArray, 1, false, 0}, {0xB2, kArray, 2, false, 0}, {0xB3, kArray, 2, false, 0},
    {0xB4, kArray, 4, false, 0}, {0xB5, kArray, 4, false, 0}, {0xBA, kArray, 4, true, 0}, {0xBB, kArray, 8, true, 0},
    {0xC0, kArray, 1, false, 0}, {0xC1, kArray, 1, false, 0}, {0xC2, kArray, 2, false, 0}, {0xC3, kArray, 2, false, 0},
    {0xC4, kArray, 4, false, 0}, {0xC5, kArray, 4, false, 0}, {0xCA, kArray, 4, true, 0}, {0xCB, kArray, 8, true, 0},
    {0xD0, kStringRows, 1, false, 0}, {0xD1, kStringRows, 1, false, 0}, {0xD2, kStringRows, 1, false, 0},
    {0xD3, kStringRows, 1, false, 0}, {0xE0, kStringRows, 1, false, 0}, {0xE1, kStringRows, 1, false, 0},
    {0xE2, kStringRows, 1, false, 0}, {0xE3, kStringRows, 1, false, 0},
};

// Bytes of a stream under construction: positions count from 0, as the stream's do.
class Body {
 public:
  // The first `at` bytes are zero filler, which makes an index into bytes_ equal to the stream
  // position, as Align needs.
  Body(std::size_t at, bool bigEndian) : bytes_(at, 0), big_(bigEndian) {}
  // From position 13, width 4 adds three zeros and width 2 adds one. The first test also keeps
  // widths 0 and 1 away from the modulo.
  void Align(int width) {
    while (width > 1 && bytes_.size() % width != 0) bytes_.push_back(0);
  }
  void Number(std::uint64_t raw, int width) {
    Align(width);
    // The shift picks the byte for each place: 1 in width 2 becomes 1, 0 in little-endian and 0, 1
    // in big-endian.
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<std::uint8_t>(raw >> (8 * (big_ ? width - 1 - i : i))));
  }
  void U32(tl_uint32 v) { Number(v, 4); }
  // Element i of a run: small integers, or floats with exact halves.
  void Element(const Kind& k, int i) {
    std::uint64_t raw = static_cast<std::uint64_t>(i + 1);
    if (k.real && k.width == 4) {
      const float f = 0.5f * static_cast<float>(i + 1);
      tl_uint32 r;
      // Copying the bit pattern into an integer lets Number order the bytes of floats just as it
      // does for integers.
      std::memcpy(&r, &f, 4);
      raw = r;
    } else if (k.real) {
      const double d = 0.5 * (i + 1);
      std::memcpy(&raw, &d, 8);
    }
    Number(raw, k.width);
  }
  void Run(const Kind& k, int n) {
    // Padding comes before the first element even when n is 0. After a count that ends at 28, a
    // run of doubles starts at 32.
    Align(k.width);
    for (int i = 0; i < n; ++i) Element(k, i);
  }
  // Text is not aligned, so characters follow their count directly and whatever comes next may
  // begin at an odd position.
  void Raw(const char* text, std::size_t n) { bytes_.insert(bytes_.end(), text, text + n); }
  void EmptyChunk(tl_uint32 kind) {
    Align(4);
    // The order flag is a single byte in the fourth place, so it can be read before the byte order
    // is known.
    bytes_.insert(bytes_.end(), {0, 0, 0, static_cast<std::uint8_t>(big_ ? 1 : 0)});
    Number(0, 4);  // size: filled below
    const std::size_t sizeAt = bytes_.size() - 4;
    U32(kind);
    U32(0);
    // The size counts only what follows the size field: here the kind and a zero item count, 8
    // bytes.
    const tl_uint32 size = static_cast<tl_uint32>(bytes_.size() - sizeAt - 4);
    // Number can only append, so the size is patched in place with the same byte order.
    for (int i = 0; i < 4; ++i) bytes_[sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * (big_ ? 3 - i : i)));
  }
  const Bytes& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  Bytes bytes_;
  bool big_;
};

// A kind byte at 12 puts the body at 13, where every width above 1 needs padding, and 16 suits
// widths 2, 4 and 8 alike.
constexpr std::size_t kKindAt = 12;

// The kind byte at 12, a typical value's body after it, and the value's size in memory.
Bytes Sample(const Kind& k, bool bigEndian, tl_uint32* size) {
  // The returned bytes keep the 12 filler bytes, so they can be compared with a whole stream and
  // not just with a body.
  Body b(kKindAt, bigEndian);
  b.Raw(reinterpret_cast<const char*>(&k.code), 1);
  switch (k.family) {
    case kChunk:
      b.EmptyChunk(0x99);
      *size = 0;
      break;
    case kChunkArray:
      // The count comes first, then the chunks one after another, each with its own header.
      // Neither chunk family adds to the size in memory.
      b.U32(2);
      b.EmptyChunk(0x98);
      b.EmptyChunk(0x97);
      *size = 0;
      break;
    case kScalar:
    case kVector:
      b.Run(k, k.n);
      *size = static_cast<tl_uint32>(k.width * k.n);
      break;
    case kArray:
      b.U32(3);
      b.Run(k, 3);
      *size = static_cast<tl_uint32>(3 * k.width);
      break;
    case kString:
      // The stream holds the three characters without a terminator, while the size in memory
      // counts it and is 4.
      b.U32(3);
      b.Raw("abc", 3);
      *size = 4;
      break;
    case kRows:  // rows of 0 and 5 values: N is not checked
      b.U32(2);
      b.U32(0);
      b.Run(k, 0);
      // Only the values count towards the size, not row counts, lengths or padding: five floats
      // make 20.
      b.U32(5);
      b.Run(k, 5);
      *size = static_cast<tl_uint32>(5 * k.width);
      break;
    case kStringRows:  // "ab" and an empty row
      b.U32(2);
      // Row lengths in the stream include the terminator, so "ab" is 3. A row stored with length 0
      // still counts one byte in memory, which gives 3 + 1 = 4.
      b.U32(3);
      b.Raw("ab", 3);
      b.U32(0);
      *size = 4;
      break;
  }
  return b.bytes();
}

TEST(LibBinCatalogue, EveryKindReadsWritesAndCopiesByteForByteInEitherOrder) {
  std::set<int> codes;
  for (const Kind& k : kKinds) codes.insert(k.code);
  // The set merges repeated codes, so an entry mistyped as another's code brings the count below
  // 118.
  ASSERT_EQ(118u, codes.size());
  // Going on to 0x1FF checks that only the low byte selects the kind: 0x110 must give an item just
  // as 0x10 does.
  for (int code = 0; code < 0x200; ++code) {
    CItem* item = CreateItem(static_cast<tl_uint32>(code));
    EXPECT_EQ(codes.count(code & 0xFF) == 1, item != nullptr) << code;
    Delete(item);
  }
  CChunkExt owner(1);
  for (const Kind& k : kKinds) {
    for (bool big : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "kind " << std::hex << int(k.code) << (big ? " big" : " little"));
      CItem* item = CreateItem(k.code);
      ASSERT_NE(nullptr, item);
      EXPECT_EQ(k.code, item->GetKind());
      // State 1 means the value is present; a lazy read or Unload turns it to 0 for manageable
      // kinds.
      EXPECT_EQ(1, item->GetState());
      EXPECT_EQ(0, item->GetReferenceCount());
      EXPECT_EQ(k.family == kChunk || k.family == kChunkArray, item->HoldsChunks());
      EXPECT_EQ(k.family >= kArray, item->IsManageable());
      tl_uint32 size = 0;
      const Bytes sample = Sample(k, big, &size);
      ReadingStream in(sample);
      // Read starts behind the kind byte, since the kind was already needed to create the item.
      in.Seek(kKindAt + 1, 0);
      ASSERT_TRUE(item->Read(&in, &owner, big));
      // The read must end exactly at the end of the sample, neither short of the body nor beyond
      // it.
      EXPECT_EQ(static_cast<tl_int32>(sample.size()), in.Tell());
      EXPECT_EQ(size, item->GetSize());

      GrowingStream out;
      // Write puts out the kind byte itself, so it starts at 12 and not at 13. The skipped bytes
      // must come out as zeros to match the filler of the sample.
      out.Seek(kKindAt, 0);
      ASSERT_TRUE(item->Write(&out, big));
      EXPECT_EQ(sample, out.Contents());

      CItem* copy = item->Duplicate();
      ASSERT_NE(nullptr, copy);
      EXPECT_TRUE(copy->Equals(item));
      EXPECT_TRUE(item->Equals(copy));
      // This item serves as the reader from here on: it is filled by Read, then read over lazily
      // and finally given the cut body.
      CItem* again = item->Clone();
      ReadingStream back(out.Contents());
      back.Seek(kKindAt + 1, 0);
      ASSERT_TRUE(again->Read(&back, &owner, big));
      EXPECT_TRUE(again->Equals(item));
      // A lazy read takes the same bytes.
      back.Seek(kKindAt + 1, 0);
      ASSERT_TRUE(again->ReadLazy(&back, &owner, big));
      EXPECT_EQ(static_cast<tl_int32>(sample.size()), back.Tell());
      // The size must be known after a lazy read even though the value itself is not loaded.
      EXPECT_EQ(size, again->GetSize());
      EXPECT_EQ(k.family >= kArray ? 0 : 1, again->GetState());
      // A cut body fails.
      Bytes cut = sample;
      // For a string this leaves a count of 3 with only two characters behind it; for a chunk, an
      // incomplete item count.
      cut.pop_back();
      ReadingStream shortIn(cut);
      shortIn.Seek(kKindAt + 1, 0);
      EXPECT_FALSE(again->Read(&shortIn, &owner, big));
      // Cleared, a manageable value is empty.
      item->Clear();
      // Empty is not the same as absent: after Clear the state is 1, not 0.
      EXPECT_EQ(1, item->GetState());
      if (k.family == kArray || k.family == kRows || k.family == kStringRows) {
        EXPECT_EQ(0u, item->GetSize());
      } else if (k.family == kString) {
        // An empty string still counts its terminator.
        EXPECT_EQ(1u, item->GetSize());
      }
      // None of the three was added to a chunk, so the test has to delete them itself.
      Delete(item);
      Delete(copy);
      Delete(again);
    }
  }
}

TEST(LibBinCatalogue, CodesOutsideTheCatalogueFailTheChunkRead) {
  for (std::uint8_t code : {0x00, 0x05, 0x18, 0x5D, 0x6C, 0xA4, 0xBC, 0xE4, 0xFF}) {
    EXPECT_EQ(nullptr, CreateItem(code)) << int(code);
    // A little-endian chunk header with kind 1 at offset 8 and item count 1 at 12, which makes the
    // byte at 16 the kind of the first item.
    Bytes bytes = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, code, 0, 0, 0, 0, 0, 0, 0};
    ReadingStream in(bytes);
    CChunkExt chunk;
    EXPECT_FALSE(chunk.Read(&in)) << int(code);
    // A failed read must not leave a partly built item list behind.
    EXPECT_EQ(0, chunk.GetListLength());
    EXPECT_EQ(0, chunk.GetItemCount());
  }
}

TEST(LibBinCatalogue, TheFormatsWorkedBodies) {
  struct Case {
    const char* what;
    CItem* item;
    bool big;
    Bytes body;  // from position 13
  };
  auto* u16x3 = static_cast<CL_ITEM_U16x3*>(CreateItem(0x14));
  u16x3->Set(0, 1), u16x3->Set(1, 2), u16x3->Set(2, 3);
  // The copy is taken after the three Set calls, so both byte orders are tested with the same
  // values.
  auto* u16x3big = static_cast<CL_ITEM_U16x3*>(u16x3->Duplicate());
  auto* f64 = static_cast<CL_ITEM_F64*>(CreateItem(0x4B));
  f64->SetValue(1.0);
  auto* text = static_cast<CL_ITEM_TEXT_VARIABLE*>(CreateItem(0xA3));
  text->Assign("abc", 3);
  auto* texts = static_cast<CL_ITEM_TEXT_VARIABLE_ARRAY_VARIABLE*>(CreateItem(0xE3));
  texts->SetRowCount(1);
  // The length 3 includes the terminator; GetStringLength below reports 2 without it.
  texts->GetArray().SetRow(0, "ab", 3);
  auto* u8x2 = static_cast<CL_ITEM_U8x2*>(CreateItem(0x20));
  u8x2->Set(0, 7), u8x2->Set(1, 9);
  auto* empty = static_cast<CL_ITEM_TEXT_VARIABLE*>(CreateItem(0xA3));
  empty->Resize(0);
  // Each body starts at position 13. For f64, three zeros pad to 16 and then come the eight bytes
  // of 1.0, lowest first, ending in 0xF0, 0x3F. The u16 bodies need one padding byte, and u8x2
  // needs none.
  const Case cases[] = {
      {"u16x3", u16x3, false, {0, 1, 0, 2, 0, 3, 0}},
      {"f64", f64, false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"text", text, false, {0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}},
      {"texts", texts, false, {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 0}},
      {"u8x2", u8x2, false, {7, 9}},
      {"u16x3 big", u16x3big, true, {0, 0, 1, 0, 2, 0, 3}},
      {"empty text", empty, false, {0, 0, 0, 0, 0, 0, 0}},
  };
  EXPECT_EQ(3u, texts->GetSize());
  EXPECT_EQ(2, texts->GetStringLength(0));
  EXPECT_EQ(1u, empty->GetSize());
  EXPECT_STREQ("", empty->GetText());
  for (const Case& c : cases) {
    GrowingStream out;
    out.Seek(12, 0);
    ASSERT_TRUE(c.item->Write(&out, c.big)) << c.what;
    const Bytes bytes = out.Contents();
    // The kind byte lies at 12 in front of the body, so it is checked on its own.
    EXPECT_EQ(c.item->GetKind(), bytes[12]) << c.what;
    EXPECT_EQ(c.body, Bytes(bytes.begin() + 13, bytes.end())) << c.what;
    Delete(c.item);
  }
}

TEST(LibBinCatalogue, EqualityRules) {
  // A fixed kind and its variable twin: the same body, never equal.
  auto* fixed = static_cast<CL_ITEM_U8_ARRAY_FIXED*>(CreateItem(0xB0));
  auto* variable = static_cast<CL_ITEM_U8_ARRAY_VARIABLE*>(CreateItem(0xC0));
  const tl_uint8 values[] = {1, 2, 3};
  fixed->Assign(values, 3);
  variable->Assign(values, 3);
  // WriteBody leaves out the kind byte, so the two streams can be equal although the kinds differ.
  GrowingStream a, b;
  fixed->WriteBody(&a, false);
  variable->WriteBody(&b, false);
  EXPECT_EQ(a.Contents(), b.Contents());
  EXPECT_FALSE(fixed->Equals(variable));

  // Vectors compare bytes, scalars numbers.
  auto* plusZero = static_cast<CL_ITEM_F32x2*>(CreateItem(0x4A));
  auto* minusZero = static_cast<CL_ITEM_F32x2*>(CreateItem(0x4A));
  plusZero->Set(0, 0.0f), plusZero->Set(1, 1.0f);
  minusZero->Set(0, -0.0f), minusZero->Set(1, 1.0f);
  // The two zeros differ only in the sign bit, which a byte comparison sees and a numeric one does
  // not.
  EXPECT_FALSE(plusZero->Equals(minusZero));
  auto* scalarPlus = static_cast<CL_ITEM_F32*>(CreateItem(0x3A));
  auto* scalarMinus = static_cast<CL_ITEM_F32*>(CreateItem(0x3A));
  scalarPlus->SetValue(0.0f);
  scalarMinus->SetValue(-0.0f);
  EXPECT_TRUE(scalarPlus->Equals(scalarMinus));

  // Arrays holding NaN never equal, not even their copies.
  auto* nan = static_cast<CL_ITEM_F64_ARRAY_VARIABLE*>(CreateItem(0xCB));
  const double nanValue = std::numeric_limits<double>::quiet_NaN();
  // NaN is not equal to itself, so comparing the elements as numbers fails even for identical
  // bits.
  nan->Assign(&nanValue, 1);
  CItem* nanCopy = nan->Duplicate();
  EXPECT_FALSE(nan->Equals(nanCopy));

  // A row of length 0 read from a stream has a block; one made by SetRowCount has none.
  auto* read = static_cast<CL_ITEM_U16x2_ARRAY_VARIABLE*>(CreateItem(0x7A));
  auto* made = static_cast<CL_ITEM_U16x2_ARRAY_VARIABLE*>(CreateItem(0x7A));
  // One row, then its length 0. There is no kind byte, because Read begins at the body.
  ReadingStream in(Bytes{1, 0, 0, 0, 0, 0, 0, 0});
  ASSERT_TRUE(read->Read(&in, nullptr, false));
  made->SetRowCount(1);
  EXPECT_EQ(1, read->GetRowCount());
  EXPECT_NE(nullptr, read->GetRowData(0));
  EXPECT_EQ(nullptr, made->GetRowData(0));
  // Both have one row of length 0 and the same kind; what separates them is that one row has a
  // block and the other a null pointer.
  EXPECT_FALSE(read->Equals(made));
  EXPECT_EQ(0u, read->GetSize());

  for (CItem* item : std::vector<CItem*>{fixed, variable, plusZero, minusZero, scalarPlus, scalarMinus, nan, nanCopy, read, made}) {
    Delete(item);
  }
}

TEST(LibBinCatalogue, TwoDimensionalRowsGrowAndUnloadToTheirShape) {
  auto* rows = static_cast<CL_ITEM_S32x4_ARRAY_VARIABLE*>(CreateItem(0x98));
  CArray2D<tl_int32>& array = rows->GetArray();
  // No rows into an array without storage: nothing to do, and nothing is touched.
  ASSERT_TRUE(rows->SetRowCount(0));
  ASSERT_TRUE(array.InsertRows(0, 0));
  EXPECT_EQ(0, array.GetRowCount());
  // The arguments are the index and the number of rows. Index 1 lies past the end of an empty
  // array and is refused even when no rows are asked for.
  EXPECT_FALSE(array.InsertRows(1, 0));
  ASSERT_TRUE(rows->SetRowCount(2));
  const tl_int32 first[] = {1, 2, 3};
  ASSERT_TRUE(array.SetRow(0, first, 3));
  // Three rows go in at index 1, so 2 + 3 = 5 rows; row 0 keeps its values and the new rows are
  // empty.
  ASSERT_TRUE(array.InsertRows(1, 3));
  EXPECT_EQ(5, array.GetRowCount());
  EXPECT_EQ(3, array.GetRowLength(0));
  EXPECT_EQ(0, array.GetRowLength(1));
  ASSERT_TRUE(array.SetRowLength(0, 5));  // grows, keeping its values
  EXPECT_EQ(3, array.GetRowData(0)[2]);
  EXPECT_EQ(5, array.GetRowAllocated(0));
  ASSERT_TRUE(array.SetRowLength(0, 2));  // shrinks in place
  EXPECT_EQ(5, array.GetRowAllocated(0));
  // The size follows row lengths and not allocated room: two values of 4 bytes, although row 0 has
  // space for five.
  EXPECT_EQ(8u, rows->GetSize());
  // Unloading drops the values but keeps row count, row lengths and size, so the shape can still
  // be asked for.
  rows->Unload(false);
  EXPECT_EQ(0, rows->GetState());
  EXPECT_EQ(5, rows->GetRowCount());
  EXPECT_EQ(2, rows->GetRowLength(0));
  EXPECT_EQ(nullptr, rows->GetRowData(0));
  EXPECT_EQ(8u, rows->GetSize());
  // An absent value neither writes nor copies its missing data.
  GrowingStream out;
  EXPECT_FALSE(rows->WriteBody(&out, false));
  CItem* copy = rows->Duplicate();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(0, copy->GetState());
  // Two absent values of the same shape are equal, without any data to compare.
  EXPECT_TRUE(copy->Equals(rows));
  Delete(copy);
  Delete(rows);
}

}  // namespace libbin_catalogue_test
