/*
 * Checks the material documents at three levels: their exact bytes, the MTDFile interface on top,
 * and the paging of their texts. Documents are built from the root and parameter chunks, written
 * to memory and compared with lists of offsets and values, then loaded again. The status test
 * depends on its order of calls, because one MTDFile carries its status and its loaded tree from
 * step to step. The last test reads a tree a second time under an item manager and follows one
 * text out to the swap store and back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/LibBin/LibBinMtd.h"
#include "Source/LibBin/tests/LibBinTestSupport.h"

namespace libbin_mtd_test {

using namespace ns_MtlDataBin;
using libbintest::Bytes;

tl_uint32 Word(const Bytes& b, size_t at) {
  return static_cast<tl_uint32>(b[at]) | static_cast<tl_uint32>(b[at + 1]) << 8 | static_cast<tl_uint32>(b[at + 2]) << 16 |
         static_cast<tl_uint32>(b[at + 3]) << 24;
}

// One little-endian field of the expected document. For instance, {44, 4, 0x2044544D} stands for
// the bytes 'M', 'T', 'D' and a space from offset 44.
struct Expected {
  size_t at;
  int width;  // 1 or 4
  tl_uint32 value;
};

// Every byte of a document: the listed fields, zero everywhere else.
void ExpectLayout(const Bytes& bytes, size_t size, std::initializer_list<Expected> fields) {
  // A wrong size ends this helper before the loop below could index past the shorter vector. The
  // calling test carries on.
  ASSERT_EQ(size, bytes.size());
  Bytes expected(size, 0);
  for (const Expected& f : fields) {
    for (int k = 0; k < f.width; ++k) expected[f.at + k] = static_cast<std::uint8_t>(f.value >> (8 * k));
  }
  for (size_t i = 0; i < size; ++i) EXPECT_EQ(expected[i], bytes[i]) << "offset " << i;
}

Bytes EmptyDocument() {
  CMTDRootChunk root;
  root.ClearManager();
  const tl_uint8 four[4] = {'M', 'T', 'D', ' '};
  // Exactly four bytes are stored, with no terminator.
  root.GetHeader()->bytes.Assign(four, 4);
  root.GetHeader()->number.SetValue(0x12345678);
  return libbintest::Written(root);
}

TEST(LibBinMtd, TheEmptyDocumentIsTheSmallestCompleteOne) {
  const Bytes bytes = EmptyDocument();
  // Each chunk size counts the bytes after its own field. The whole document has 116 - 8 = 108;
  // the first inner chunk has its size at 24 and ends at 28 + 28 = 56; the second has its size at
  // 64 and ends at 68 + 40 = 108, where the last item of the root begins.
  ExpectLayout(bytes, 116,
               {{4, 4, 108}, {8, 4, 0}, {12, 4, 3}, {16, 1, 1},
                {24, 4, 28}, {28, 4, 1}, {32, 4, 2}, {36, 1, 0xB0}, {40, 4, 4}, {44, 4, 0x2044544D}, {48, 1, 0x34},
                {52, 4, 0x12345678}, {56, 1, 1},
                {64, 4, 40}, {68, 4, 2}, {72, 4, 4}, {76, 1, 0xA3}, {84, 1, 0xA3}, {92, 1, 3}, {100, 1, 4},
                {108, 1, 4}});
  MTD::MTDFile file;
  ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(0, file.GetStatus());
  // The string starts non-empty, so length 0 shows that the request really replaced it.
  QVLibBin::CFString shader("x");
  ASSERT_TRUE(file.GetShaderName(&shader));
  EXPECT_EQ(0, shader.GetLength());
  EXPECT_EQ(0x12345678u, file.GetRoot()->GetHeader()->number.GetValue());
  EXPECT_EQ(' ', file.GetRoot()->GetHeader()->bytes.GetElement(3));
  // No data set: nothing to find, every accessor empty.
  EXPECT_EQ(0, file.GetTexmapCount());
  EXPECT_EQ(-1, file.FindParamIndex("g_SpecularPower"));
  EXPECT_TRUE(file.GetParamAccessor(0).IsEmpty());
  EXPECT_TRUE(file.GetTexmapAccessor(0).IsEmpty());
  // Writing the loaded tree gives the same bytes, so loading lost nothing.
  EXPECT_EQ(bytes, libbintest::Written(*file.GetRoot()));
}

TEST(LibBinMtd, AParameterChunkWithOneFloatIsNinetyTwoBytes) {
  CMTDParamChunk param;
  param.name.Assign("g_SpecularPower", 15);
  param.typeName.Assign("float", 5);
  param.more.SetCount(0);
  param.valueChunks.SetCount(1);
  auto* value = QVLibBin::New<CMTDValueF32Chunk>();
  const float power = 24.5f;
  // A single float is stored as an array of one value, inside a chunk of its own.
  value->values.Assign(&power, 1);
  param.valueChunks.SetChunk(0, value);
  const Bytes bytes = libbintest::Written(param);
  tl_uint32 bits;
  std::memcpy(&bits, &power, 4);
  // Text is not padded at its end: the name starts at 24, is 15 long, and the next kind byte
  // follows at 39. The count after that is aligned to 40. The value chunk has its size at 60 and
  // ends at 64 + 20 = 84, where the last item starts.
  std::initializer_list<Expected> fields = {
      {4, 4, 84}, {8, 4, 4}, {12, 4, 4}, {16, 1, 0xA3}, {20, 4, 15}, {39, 1, 0xA3}, {40, 4, 5},
      {49, 1, 4}, {52, 4, 1}, {60, 4, 20}, {64, 4, 0x1002}, {68, 4, 1}, {72, 1, 0xCA}, {76, 4, 1},
      {80, 4, bits}, {84, 1, 4}};
  std::vector<Expected> all(fields);
  // The characters are added one by one as fields of width 1, behind the counts at 20 and 40.
  for (int i = 0; i < 15; ++i) all.push_back({static_cast<size_t>(24 + i), 1, static_cast<tl_uint32>("g_SpecularPower"[i])});
  for (int i = 0; i < 5; ++i) all.push_back({static_cast<size_t>(44 + i), 1, static_cast<tl_uint32>("float"[i])});
  ASSERT_EQ(92u, bytes.size());
  Bytes expected(92, 0);
  for (const Expected& f : all) {
    for (int k = 0; k < f.width; ++k) expected[f.at + k] = static_cast<std::uint8_t>(f.value >> (8 * k));
  }
  EXPECT_EQ(expected, bytes);
  // It reads back as the same chunk.
  CMTDParamChunk read;
  libbintest::ReadingStream in(bytes);
  ASSERT_TRUE(read.Read(&in));
  EXPECT_TRUE(read.Equals(&param));
  MTD::MTDParamAccessor accessor(&read);
  float out = 0;
  // The parameter holds one float, so only the first component is asked for and the others are
  // passed as null.
  ASSERT_TRUE(accessor.GetFloat4(&out, nullptr, nullptr, nullptr));
  EXPECT_EQ(power, out);
  // This is the index of "float" in the table of type names, which the next test goes through.
  EXPECT_EQ(8, accessor.GetValueType());
}

TEST(LibBinMtd, StatusOfLoadsAndNameRequests) {
  MTD::MTDFile file;
  // Failed requests must leave the string alone, so it starts with text that can be recognised
  // afterwards.
  QVLibBin::CFString out("kept");
  EXPECT_FALSE(file.GetShaderName(&out));
  EXPECT_EQ(3, file.GetStatus());
  EXPECT_FALSE(file.GetDescription(&out));
  EXPECT_STREQ("kept", out.GetText());
  // A failed parse: status 4, nothing loaded.
  Bytes bytes = EmptyDocument();
  ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(3, file.GetStatus());  // a successful load leaves the status
  // One missing byte at the end is enough to fail the load.
  EXPECT_FALSE(file.LoadFromMemory(bytes.data(), bytes.size() - 1));
  EXPECT_EQ(4, file.GetStatus());
  // The tree from the earlier successful load is gone too, so the next name request reports 3
  // again.
  EXPECT_EQ(nullptr, file.GetRoot());
  EXPECT_FALSE(file.GetShaderName(&out));
  EXPECT_EQ(3, file.GetStatus());
  EXPECT_FALSE(file.LoadFromMemory(nullptr, 0));
  EXPECT_EQ(4, file.GetStatus());
  file.Release();
  // Release also resets the status, here from 4 to 0.
  EXPECT_EQ(0, file.GetStatus());
  // The value type table.
  const char* names[] = {"bool", "bool2", "bool3", "bool4", "int", "int2", "int3", "int4", "float", "float2", "float3", "float4"};
  // The index is four times the base type plus the components less one: "int3" is 4 + 2 = 6.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(i, MTD::ValueTypeOfName(names[i], static_cast<tl_int32>(std::strlen(names[i]))));
  // The whole name has to match, including case and length, so "bool " and "int4x" fail although
  // they begin with valid names.
  for (const char* other : {"", "Float", "float5", "bool ", "int4x", "double"}) {
    EXPECT_EQ(-1, MTD::ValueTypeOfName(other, static_cast<tl_int32>(std::strlen(other)))) << other;
  }
}

// A paging manager over a document read through the root: a text read through
// GetShaderName is noted as changed, so its next eviction goes through the store.
TEST(LibBinMtd, ATextReadThroughTheFileBecomesDirty) {
  gwtest::ScratchFolder scratch("gw-libbin-mtd");
  gwtest::ScopedEnvironment tmpdir("TMPDIR", scratch.Path());
  CMTDRootChunk source;
  source.ClearManager();
  source.GetMaterial()->shaderName.Assign("Phong", 5);
  const Bytes bytes = libbintest::Written(source);
  MTD::MTDFile file;
  ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
  QVLibBin::CSwapStore store(nullptr, "mt");
  QVLibBin::CItemManager manager(1000, &store);
  libbintest::ReadingStream in(bytes);
  CMTDRootChunk* root = file.GetRoot();
  // The manager is set before the second read, so that the items of that read come under it, as
  // the check on shaderItem confirms.
  root->SetManager(&manager);
  ASSERT_TRUE(root->Read(&in));
  CTextItem& shaderItem = root->GetMaterial()->shaderName;
  ASSERT_EQ(&manager, shaderItem.GetManager());
  // Reading the document does not mark the text as changed; the request through the file below
  // does.
  EXPECT_FALSE(shaderItem.GetManagementInfo()->IsDirty());
  QVLibBin::CFString shader;
  ASSERT_TRUE(file.GetShaderName(&shader));
  EXPECT_STREQ("Phong", shader.GetText());
  EXPECT_TRUE(shaderItem.GetManagementInfo()->IsDirty());
  ASSERT_TRUE(manager.Evict(&shaderItem, shaderItem.GetManagementInfo()));
  EXPECT_TRUE(store.Contains(&shaderItem));
  // The text has been evicted, so this request has to bring it back from the store.
  ASSERT_TRUE(file.GetShaderName(&shader));
  EXPECT_STREQ("Phong", shader.GetText());
  // The manager and the store are declared after the file and would be destroyed before it, so the
  // tree has to be released explicitly here.
  file.Release();  // the tree goes before its manager
}

}  // namespace libbin_mtd_test
