/*
 * Checks the chunk format byte by byte, in both directions. Documents are built by hand with
 * Put32, PadTo and PutHeader or by writing a chunk, then read back and compared. The groups cover
 * plain chunks, fixed schemas, lazy loading and crafted input that must fail cheaply. The expected
 * offsets rest on one rule: numbers are aligned from position 0 of the stream, while an item's
 * kind byte is not aligned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/LibBin/LibBinAllocator.h"
#include "Source/LibBin/LibBinChunk.h"
#include "Source/LibBin/LibBinItems.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_chunk_test {

using namespace QVLibBin;
using libbintest::Bytes;
using libbintest::GrowingStream;
using libbintest::ReadingStream;
using libbintest::Written;

// The cast is unchecked, so Kind must be the very class that CreateItem makes for Kind::kKind.
template <class Kind>
Kind* Make() {
  return static_cast<Kind*>(CreateItem(Kind::kKind));
}

CL_ITEM_U32* AddU32(CChunk& chunk, tl_uint32 value) {
  CL_ITEM_U32* item = Make<CL_ITEM_U32>();
  item->SetValue(value);
  chunk.AddItem(item);
  return item;
}

// For 0x0A0B0C0D the shifts run 0, 8, 16, 24 and put 0D first; in big-endian order they run 24
// down to 0 and put 0A first.
void Put32(Bytes& bytes, tl_uint32 v, bool bigEndian = false) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
}

// Pads from the start of the vector, so a document must be built from its first byte for the
// offsets to match the stream's.
void PadTo(Bytes& bytes, std::size_t width) {
  while (bytes.size() % width != 0) bytes.push_back(0);
}

// A little-endian header: endian word, size (0: never read), kind, count.
void PutHeader(Bytes& bytes, tl_uint32 kind, tl_uint32 count) {
  // Needed when a header follows a lone kind byte: a nested one after byte 16 starts at 20, not
  // 17.
  PadTo(bytes, 4);
  Put32(bytes, 0);
  Put32(bytes, 0);
  Put32(bytes, kind);
  Put32(bytes, count);
}

TEST(LibBinChunk, OneU32ItemMakesTheTwentyFourByteChunk) {
  CChunkExt chunk(2);
  AddU32(chunk, 7);
  // The size field, 0x10, counts what follows it: 24 bytes less the first 8. The kind byte 0x34
  // sits at 16 and three pad bytes bring the number to 20.
  const Bytes expected = {0, 0, 0, 0, 0x10, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0x34, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_EQ(expected, Written(chunk));
  EXPECT_EQ(0, chunk.GetHeaderPosition());
  EXPECT_EQ(24, chunk.GetEndPosition());
  EXPECT_EQ(16, chunk.GetItemPosition(0));

  ReadingStream in(expected);
  CChunkExt read;
  ASSERT_TRUE(read.Read(&in));
  EXPECT_EQ(2u, read.GetKind());
  ASSERT_EQ(1, read.GetItemCount());
  ASSERT_EQ(CL_ITEM_U32::kKind, read.GetItem(0)->GetKind());
  EXPECT_EQ(7u, static_cast<CL_ITEM_U32*>(read.GetItem(0))->GetValue());
  EXPECT_EQ(16, read.GetItemPosition(0));
  // The body position is the byte right after the kind byte, before any padding; the number itself
  // starts at 20.
  EXPECT_EQ(17, read.GetBodyPosition(0));
  EXPECT_TRUE(read.Equals(&chunk));
}

TEST(LibBinChunk, AChunkWrittenAtSixStartsAtEight) {
  CChunkExt chunk(9);
  CL_ITEM_U8* item = Make<CL_ITEM_U8>();
  item->SetValue(5);
  chunk.AddItem(item);
  GrowingStream out;
  out.Seek(6, 0);
  ASSERT_TRUE(chunk.Write(&out));
  const Bytes bytes = out.Contents();
  ASSERT_EQ(26u, bytes.size());
  EXPECT_EQ(8, chunk.GetHeaderPosition());
  // The size is 10: 8 bytes of kind and count, then the U8 item's kind byte and its value, which
  // need no padding. The comparison starts at 8, so the content of the two skipped bytes is not
  // tested.
  EXPECT_EQ(Bytes({0, 0, 0, 0, 10, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 0x10, 5}), Bytes(bytes.begin() + 8, bytes.end()));

  // Reading from 6 skips the same two bytes.
  ReadingStream in(bytes);
  in.Seek(6, 0);
  CChunkExt read;
  ASSERT_TRUE(read.Read(&in));
  EXPECT_TRUE(read.Equals(&chunk));
}

TEST(LibBinChunk, ABigEndianChunkInsideALittleEndianParent) {
  CChunkExt parent(1);
  CL_ITEM_CHUNK_ARRAY_VARIABLE* array = Make<CL_ITEM_CHUNK_ARRAY_VARIABLE>();
  parent.AddItem(array);
  ASSERT_TRUE(array->SetCount(1));
  CChunkExt* child = New<CChunkExt>(0x0A0B0C0D);
  child->SetBigEndian(true);
  CL_ITEM_U16* value = Make<CL_ITEM_U16>();
  value->SetValue(0x0102);
  child->AddItem(value);
  array->SetChunk(0, child);

  // The parent's size is 36: its own part takes 24 bytes and the child 20, less the first 8. The
  // array's count stays little-endian, since the byte order belongs to each chunk.
  Bytes expected = {0, 0, 0, 0, 36, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0x03, 0, 0, 0, 1, 0, 0, 0};
  // An endian word of 1 marks the big-endian child. Its kind byte 0x22 lands at position 40 of the
  // document, so one pad byte puts the U16 at 42.
  const Bytes nested = {0, 0, 0, 1, 0, 0, 0, 12, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 1, 0x22, 0, 0x01, 0x02};
  expected.insert(expected.end(), nested.begin(), nested.end());
  EXPECT_EQ(expected, Written(parent));

  ReadingStream in(expected);
  CChunkExt read;
  ASSERT_TRUE(read.Read(&in));
  EXPECT_FALSE(read.IsBigEndian());
  const auto* readArray = static_cast<CL_ITEM_CHUNK_ARRAY_VARIABLE*>(read.GetItem(0));
  ASSERT_EQ(1, readArray->GetCount());
  const CChunk* readChild = readArray->GetChunk(0);
  EXPECT_TRUE(readChild->IsBigEndian());
  EXPECT_EQ(0x0A0B0C0Du, readChild->GetKind());
  EXPECT_EQ(0x0102, static_cast<CL_ITEM_U16*>(readChild->GetItem(0))->GetValue());
  EXPECT_EQ(1, readChild->GetDepth());
  EXPECT_TRUE(read.Equals(&parent));
  CChunk* copy = read.Duplicate();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(expected, Written(*copy));
  Delete(copy);
}

TEST(LibBinChunk, WritingAgainElsewhereGivesTheSameSize) {
  CChunkExt chunk(3);
  AddU32(chunk, 1);
  GrowingStream first;
  // 100 is a multiple of 4, so the padding matches that of a write at 0 and the two outputs can be
  // compared byte for byte.
  first.Seek(100, 0);
  ASSERT_TRUE(chunk.Write(&first));
  const Bytes atHundred = first.Contents();
  // Written again at 0, the size field counts this write's items only.
  const Bytes atZero = Written(chunk);
  EXPECT_EQ(Bytes(atHundred.begin() + 100, atHundred.end()), atZero);
  EXPECT_EQ(16, atZero[4]);
}

TEST(LibBinChunk, AWriteThatDoesNotFitFails) {
  CChunkExt chunk(3);
  AddU32(chunk, 1);
  // The chunk needs 24 bytes. 20 hold the header, the kind byte and its padding, so it is the
  // number that finds no room.
  std::vector<std::uint8_t> room(20);
  CMemoryStream out;
  out.Open(room.data(), 20);
  EXPECT_FALSE(chunk.Write(&out));
}

// A chunk class with a fixed schema: a number and a text, members of the class.
class SchemaChunk : public CChunkExt {
 public:
  // The items are members, added by address once the schema is declared fixed, so they live as
  // long as the chunk object and a read fills them in place.
  SchemaChunk() : CChunkExt(0x50) {
    SetFixedSchema(true);
    AddItem(&number);
    AddItem(&text);
  }
  void Reset() override {
    CChunkExt::Reset();
    // Set again after the base Reset so that a reset chunk still carries its schema's kind.
    SetKind(0x50);
  }
  CL_ITEM_U32 number;
  CL_ITEM_TEXT_VARIABLE text;
};

// The caller must keep count and withExtra in step: the extra item is the third, so it goes with a
// count of 3. The size field stays 0, so a comparison with written bytes has to fill it in first.
Bytes SchemaDocument(tl_uint32 count, bool withExtra) {
  Bytes bytes;
  PutHeader(bytes, 0x50, count);
  bytes.push_back(0x34);
  PadTo(bytes, 4);
  Put32(bytes, 11);
  if (count >= 2) {
    bytes.push_back(0xA3);
    PadTo(bytes, 4);
    Put32(bytes, 2);
    bytes.push_back('h');
    bytes.push_back('i');
  }
  if (withExtra) {
    bytes.push_back(0x10);
    bytes.push_back(0x7F);
  }
  return bytes;
}

TEST(LibBinChunkSchema, FileCountsBelowAndAboveTheSchema) {
  SchemaChunk chunk;
  EXPECT_EQ(2, chunk.GetFixedCount());
  EXPECT_EQ(2, chunk.GetItemCount());
  // Old content that the one-item file does not mention; the read must clear it, not leave it
  // behind.
  chunk.text.Assign("old", 3);

  ReadingStream fewer(SchemaDocument(1, false));
  ASSERT_TRUE(chunk.Read(&fewer));
  EXPECT_EQ(1, chunk.GetItemCount());
  EXPECT_EQ(11u, chunk.number.GetValue());
  EXPECT_EQ(0, chunk.text.GetCount());  // reset, not read
  // Written back, every schema item is there.
  const Bytes rewritten = Written(chunk);
  // Byte 12 is the low byte of the count field: the writer stores the two schema items, not the
  // one that was read.
  EXPECT_EQ(2, rewritten[12]);
  SchemaChunk again;
  ReadingStream in(rewritten);
  ASSERT_TRUE(again.Read(&in));
  EXPECT_EQ(2, again.GetItemCount());

  ReadingStream more(SchemaDocument(3, true));
  ASSERT_TRUE(chunk.Read(&more));
  EXPECT_EQ(3, chunk.GetItemCount());
  // The document holds two characters and no terminator, so this also shows that GetText ends the
  // text with a zero.
  EXPECT_STREQ("hi", chunk.text.GetText());
  ASSERT_EQ(CL_ITEM_U8::kKind, chunk.GetItem(2)->GetKind());
  EXPECT_EQ(0x7F, static_cast<CL_ITEM_U8*>(chunk.GetItem(2))->GetValue());
  Bytes expected = SchemaDocument(3, true);
  expected[4] = static_cast<std::uint8_t>(expected.size() - 8);  // the size the writer fills in
  EXPECT_EQ(expected, Written(chunk));
  CChunk* copy = chunk.Duplicate();  // a plain chunk: the copy carries all three as its own
  ASSERT_NE(nullptr, copy);
  EXPECT_TRUE(copy->Equals(&chunk));
  Delete(copy);

  // Reading again drops the extra item and keeps the schema items.
  ReadingStream fewerAgain(SchemaDocument(2, false));
  ASSERT_TRUE(chunk.Read(&fewerAgain));
  EXPECT_EQ(2, chunk.GetListLength());
  // The same object, not an equal one: a read must never replace a schema item.
  EXPECT_EQ(&chunk.number, chunk.GetItem(0));
}

TEST(LibBinChunkSchema, AStoredKindUnlikeTheSchemaItemsIsReadByTheSchemaLayout) {
  Bytes bytes;
  PutHeader(bytes, 0x50, 1);
  bytes.push_back(0x10);  // stored as a U8 ...
  PadTo(bytes, 4);
  Put32(bytes, 0x11223344);  // ... read as the schema's U32
  SchemaChunk chunk;
  ReadingStream in(bytes);
  ASSERT_TRUE(chunk.Read(&in));
  EXPECT_EQ(0x11223344u, chunk.number.GetValue());
  // Following the stored kind would take one byte at 17; the schema's layout skips to 20 and ends
  // at 24, the end of the document.
  EXPECT_EQ(static_cast<tl_int32>(bytes.size()), in.Tell());
}

TEST(LibBinChunkLazy, ALazyArrayKeepsItsShapeUntilLoaded) {
  CChunkExt source(4);
  CL_ITEM_U8_ARRAY_VARIABLE* array = Make<CL_ITEM_U8_ARRAY_VARIABLE>();
  std::vector<tl_uint8> values(100);
  // The values wrap past 255: entry 86 would be 258 and is stored as 2.
  for (int i = 0; i < 100; ++i) values[i] = static_cast<tl_uint8>(i * 3);
  array->Assign(values.data(), 100);
  source.AddItem(array);
  const Bytes bytes = Written(source);
  // Header, kind byte with three pad bytes, count, then the 100 values: 124 bytes.
  ASSERT_EQ(16u + 4 + 4 + 100, bytes.size());

  ReadingStream in(bytes);
  CChunkExt lazy;
  tl_uint32 kind = 0;
  bool bigEndian = false;
  tl_int32 count = 0;
  ASSERT_TRUE(CChunk::ReadHeader(&in, &kind, &bigEndian, &count));
  ASSERT_TRUE(lazy.SetUp(kind, bigEndian, count));
  ASSERT_TRUE(lazy.ReadItemsLazy(&in));
  CItem* item = lazy.GetItem(0);
  EXPECT_EQ(0, item->GetState());
  EXPECT_EQ(100u, item->GetSize());
  // The lazy pass steps over the values it leaves out, so an item after this one would still be
  // found.
  EXPECT_EQ(static_cast<tl_int32>(bytes.size()), in.Tell());
  EXPECT_FALSE(item->Equals(array));
  EXPECT_TRUE(Written(lazy).empty());  // an absent value is not written

  // An odd position away from any item: LoadItem has to find the body by itself and then put the
  // stream back where the caller had it.
  in.Seek(3, 0);
  ASSERT_TRUE(lazy.LoadItem(0, &in));
  EXPECT_EQ(3, in.Tell());
  EXPECT_EQ(1, item->GetState());
  EXPECT_TRUE(item->Equals(array));
  EXPECT_EQ(bytes, Written(lazy));

  // Unloaded, the shape stays and the value goes; loading brings it back.
  lazy.UnloadAll(false);
  EXPECT_EQ(0, item->GetState());
  EXPECT_EQ(100u, item->GetSize());
  // Loading again reads from the same stream, so the source must outlive an unloaded item.
  ASSERT_TRUE(lazy.LoadItem(0, &in));
  EXPECT_TRUE(item->Equals(array));
}

// Counting hooks: the largest single request while a crafted document is read.
tl_size g_largestRequest = 0;
// The hooks are plain functions, so the maximum is kept in a variable outside them. A block from
// here must go back through CountingFree, which matches the array form of new.
void* CountingAllocate(tl_size bytes) {
  g_largestRequest = std::max(g_largestRequest, bytes);
  return new (std::nothrow) unsigned char[bytes];
}
void CountingFree(void* p) { delete[] static_cast<unsigned char*>(p); }

struct Crafted {
  const char* what;
  Bytes bytes;
};

// The count sits at 20 with only 8 filler bytes behind it, so a large count claims far more than
// the document holds.
Bytes WithOneItem(std::uint8_t kind, tl_uint32 count) {
  Bytes bytes;
  PutHeader(bytes, 1, 1);
  bytes.push_back(kind);
  PadTo(bytes, 4);
  Put32(bytes, count);
  bytes.insert(bytes.end(), 8, 0x41);
  return bytes;
}

// Makes depth + 1 chunks, each but the last holding one chunk item. Nested(2) has headers at 0, 20
// and 40, and its innermost chunk lies at depth 2.
Bytes Nested(int depth) {
  Bytes bytes;
  for (int i = 0; i < depth; ++i) {
    PutHeader(bytes, 0, 1);
    bytes.push_back(0x01);
  }
  PutHeader(bytes, 0, 0);
  return bytes;
}

TEST(LibBinChunkHostile, CraftedCountsAndNestingFailWithoutLargeAllocations) {
  Bytes hugeItemCount;
  PutHeader(hugeItemCount, 1, 0x7FFFFFF0);
  hugeItemCount.push_back(0x10);
  hugeItemCount.push_back(1);
  // Two text counts test the extra byte for a terminator: 0xFFFFFFFF + 1 wraps to 0, and
  // 0x7FFFFFFF + 1 leaves the signed range. The cut item ends one byte into its number.
  const Crafted cases[] = {
      {"item count", hugeItemCount},
      {"array count", WithOneItem(0xC4, 0x10000000)},
      {"text count + 1", WithOneItem(0xA3, 0xFFFFFFFF)},
      {"text count", WithOneItem(0xA3, 0x7FFFFFFF)},
      {"row count", WithOneItem(0xE3, 0x20000000)},
      {"row length", []() { Bytes b = WithOneItem(0x84, 1); b.resize(24); Put32(b, 0x40000000); return b; }()},
      {"chunk array count", WithOneItem(0x03, 0x01000000)},
      {"nesting", Nested(kMaxChunkDepth + 1)},
      {"cut header", Bytes{0, 0, 0, 0, 8, 0, 0}},
      {"cut item", []() { Bytes b = WithOneItem(0x4B, 0); b.resize(21); return b; }()},
  };
  // Stream and chunk end with each round, so their blocks are freed while these hooks are still
  // set. The loop uses EXPECT and not ASSERT, so a failure cannot return before the hooks are
  // taken out.
  SetAllocatorHooks(CountingAllocate, CountingFree);
  for (const Crafted& c : cases) {
    g_largestRequest = 0;
    ReadingStream in(c.bytes);
    CChunkExt chunk;
    EXPECT_FALSE(chunk.Read(&in)) << c.what;
    // A failed read must leave an empty chunk of kind 0, not the items read before the failure.
    EXPECT_EQ(0, chunk.GetListLength()) << c.what;
    EXPECT_EQ(0u, chunk.GetKind()) << c.what;
    EXPECT_LT(g_largestRequest, 4096u) << c.what;
  }
  SetAllocatorHooks(nullptr, nullptr);

  // The other side of the limit: exactly kMaxChunkDepth is accepted, so the nesting case above
  // fails by one level only.
  ReadingStream deepEnough(Nested(kMaxChunkDepth));
  CChunkExt chunk;
  EXPECT_TRUE(chunk.Read(&deepEnough));
}

}  // namespace libbin_chunk_test
