// The chunk fuzz harness's seeds are documents the library writes itself. Run with
// GW_WRITE_CORPUS=1 to write them again after the writer changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Source/LibBin/LibBinItems.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_corpus_test {

using namespace QVLibBin;
using libbintest::Bytes;

// The item joins the chunk before it has a value, and callers fill it through the returned
// pointer. The cast relies on CreateItem giving back the class whose kKind was asked for.
template <class Kind>
Kind* Add(CChunk& chunk) {
  Kind* item = static_cast<Kind*>(CreateItem(Kind::kKind));
  chunk.AddItem(item);
  return item;
}

// A document with a value of every family and nested chunks of both byte orders.
Bytes Mixed(bool bigEndian) {
  CChunkExt root(0x10);
  root.SetBigEndian(bigEndian);
  Add<CL_ITEM_U32>(root)->SetValue(0xDEADBEEF);
  Add<CL_ITEM_TEXT_VARIABLE>(root)->Assign("name", 4);
  auto* vector = Add<CL_ITEM_F32x3>(root);
  vector->Set(0, 1.0f), vector->Set(1, -2.0f), vector->Set(2, 0.5f);
  const double values[] = {1.5, -3.25};
  Add<CL_ITEM_F64_ARRAY_VARIABLE>(root)->Assign(values, 2);
  auto* texts = Add<CL_ITEM_TEXT_VARIABLE_ARRAY_FIXED>(root);
  texts->SetRowCount(2);
  // Row lengths count the terminator, so "g_Param" is 8 and the empty string is 1, while Assign
  // above takes 4 for "name" without one.
  texts->GetArray().SetRow(0, "g_Param", 8);
  texts->GetArray().SetRow(1, "", 1);
  auto* rows = Add<CL_ITEM_U16x3_ARRAY_VARIABLE>(root);
  rows->SetRowCount(1);
  // Six values in one row make two triples.
  const tl_uint16 row[] = {1, 2, 3, 4, 5, 6};
  rows->GetArray().SetRow(0, row, 6);
  CChunkExt* child = New<CChunkExt>(0x20);
  // The child takes the opposite order to its parent, so either document changes byte order on the
  // way in and on the way out.
  child->SetBigEndian(!bigEndian);
  Add<CL_ITEM_S16>(*child)->SetValue(-2);
  Add<CL_ITEM_CHUNK>(root)->SetChunk(child);
  auto* many = Add<CL_ITEM_ANYCHUNK>(root);
  many->SetCount(2);
  many->SetChunk(0, New<CChunkExt>(0x30));
  CChunkExt* second = New<CChunkExt>(0x31);
  Add<CL_ITEM_BINARY_VARIABLE>(*second)->Assign(reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
  many->SetChunk(1, second);
  return libbintest::Written(root);
}

Bytes OneU32() {
  CChunkExt chunk(2);
  Add<CL_ITEM_U32>(chunk)->SetValue(7);
  return libbintest::Written(chunk);
}

// A file that can't be opened gives an empty vector, which can't match a seed because each seed
// was checked to be non-empty.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(LibBinCorpus, SeedsAreTheWritersDocuments) {
  const std::filesystem::path dir =
      std::filesystem::path(GW_SOURCE_DIR) / "Source/LibBin/fuzz/corpus/gw_libbin_chunks";
  struct Seed {
    const char* name;
    Bytes bytes;
  };
  const Seed seeds[] = {
      {"one-u32", OneU32()},
      {"mixed-little", Mixed(false)},
      {"mixed-big", Mixed(true)},
  };
  // Only the presence of the variable counts, so GW_WRITE_CORPUS=0 writes as well.
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (const Seed& seed : seeds) {
    // Written returns no bytes when the write fails; stopping here keeps an empty document from
    // replacing a seed file.
    ASSERT_FALSE(seed.bytes.empty()) << seed.name;
    const std::string file = (dir / seed.name).string();
    if (write) {
      std::filesystem::create_directories(dir);
      // The stream is a temporary that closes at the end of this statement, so ReadFile below sees
      // the complete file.
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(seed.bytes.data()),
                                                  static_cast<std::streamsize>(seed.bytes.size()));
    }
    EXPECT_EQ(seed.bytes, ReadFile(file)) << file << " differs from the writer's document (GW_WRITE_CORPUS=1 writes it)";
    // Each seed reads back into the tree that wrote it.
    libbintest::ReadingStream in(seed.bytes);
    // Nothing sets the byte order here, so the second write can match a big-endian seed only if
    // Read took the order from the bytes.
    CChunkExt read;
    EXPECT_TRUE(read.Read(&in)) << seed.name;
    EXPECT_EQ(seed.bytes, libbintest::Written(read)) << seed.name;
  }
}

}  // namespace libbin_corpus_test
