/*
 * Checks the material writer mainly by reading its output back through MTDFile. Descriptions go
 * through MtdFromText, and the resulting bytes are loaded, queried, written again, damaged or cut
 * short. Parser messages and the command-line program have tests of their own, and the last test
 * keeps the stored fuzz seeds equal to what the writer produces. kMaterial is shared by several
 * tests, so a change to it reaches the accessor checks, the program test and one seed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/LibBin/LibBinMtd.h"
#include "Source/LibBin/LibBinStream.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace mtd_writer_test {

using Bytes = std::vector<std::uint8_t>;
using GWTools::MtdFromText;
using MTD::MTDFile;

// The tests address parameters by position: g_DiffuseMapColor is 0, the two g_Dup lines are 3 and
// 4, g_Odd is 5, g_None 6 and g_Five 7. A line inserted among them shifts these indices. g_Hidden
// stands in the second data set to show that a search does not reach it.
const char kMaterial[] =
    "# a material with two data sets\n"
    "header 1 2 3 4 0x20\n"
    "shader PhongSkin\n"
    "description skin of the hero, lit\n"
    "dataset first\n"
    "param g_DiffuseMapColor float3 f32 0.5 0.25 2\n"
    "param g_Flags bool2 u8 0 7\n"
    "param g_BlendMode int s32 -3\n"
    "param g_Dup float f32 1\n"
    "param g_Dup float f32 2\n"
    "param g_Odd double f32 9\n"
    "param g_None float none\n"
    "param g_Five float4 f32 1 2 3 4 5\n"
    "texmap g_Diffuse 7 -8\n"
    "texmap g_Bump 0 1\n"
    "dataset second\n"
    "param g_Hidden float f32 3\n";

// Uses EXPECT because the fatal ASSERT macros need a function returning void. The bytes are
// returned so that a caller can compare them with a later write.
Bytes Load(MTDFile* file, const std::string& text) {
  const Bytes bytes = MtdFromText(text);
  EXPECT_FALSE(bytes.empty());
  EXPECT_TRUE(file->LoadFromMemory(bytes.data(), bytes.size()));
  return bytes;
}

TEST(MtdWriter, DescriptionsParseOrSayWhichLineIsWrong) {
  struct Case {
    const char* text;
    const char* error;  // null: parses
  } cases[] = {
      {"", nullptr},
      {"shader  two  words \n", nullptr},
      {"param a float f32 1\n", "line 1: param outside a data set"},
      {"dataset\nparam a float f64 1\n", "line 2: unknown value kind: f64"},
      {"dataset\nparam a float none 1\n", "line 2: values without a kind"},
      {"header 1 2 3 256 0\n", "line 1: not a byte: 256"},
      {"header 1 2 3\n", "line 1: header takes four bytes and a number"},
      {"dataset\ntexmap t 1 x\n", "line 2: texmap takes a name and two integers"},
      {"\n\nfrobnicate\n", "line 3: unknown statement: frobnicate"},
  };
  for (const Case& c : cases) {
    GWTools::MtdDescription description;
    std::string error;
    // A null message stands for success, so one comparison covers good and bad texts alike.
    EXPECT_EQ(c.error == nullptr, GWTools::ParseMtdDescription(c.text, &description, &error)) << c.text;
    if (c.error != nullptr) {
      EXPECT_EQ(c.error, error);
    }
  }
  GWTools::MtdDescription description;
  std::string error;
  // Parsed again to look at the text itself: the one blank after the keyword is gone, while the
  // second blank, the inner pair and the trailing one remain.
  ASSERT_TRUE(GWTools::ParseMtdDescription("shader  two  words \n", &description, &error));
  EXPECT_EQ(" two  words ", description.shader);
}

TEST(MtdWriter, TheWrittenMaterialReadsBackThroughTheAccessors) {
  MTDFile file;
  const Bytes bytes = Load(&file, kMaterial);
  QVLibBin::CFString text;
  ASSERT_TRUE(file.GetShaderName(&text));
  EXPECT_STREQ("PhongSkin", text.GetText());
  ASSERT_TRUE(file.GetDescription(&text));
  EXPECT_STREQ("skin of the hero, lit", text.GetText());
  EXPECT_EQ(0x20u, file.GetRoot()->GetHeader()->number.GetValue());
  // Only the first data set counts; a name found twice gives the lower index.
  EXPECT_EQ(2, file.GetTexmapCount());
  EXPECT_EQ(0, file.FindParamIndex("g_DiffuseMapColor"));
  EXPECT_EQ(3, file.FindParamIndex("g_Dup"));
  EXPECT_EQ(-1, file.FindParamIndex("g_Hidden"));
  // Names are matched with regard to case.
  EXPECT_EQ(-1, file.FindParamIndex("g_dup"));
  // U+0167 cut to 0x67 is the letter g, so the wide name finds g_Dup.
  EXPECT_EQ(3, file.FindParamIndex(u"\u0167_Dup"));  // each unit narrowed to its low byte
  // The first data set has eight parameters, 0 to 7, so 8 is the first index outside.
  EXPECT_TRUE(file.GetParamAccessor(8).IsEmpty());
  EXPECT_TRUE(file.GetParamAccessor(-1).IsEmpty());

  // "float3" with three floats fills outputs 0-2 and leaves output 3.
  MTD::MTDParamAccessor color = file.GetParamAccessor(0);
  ASSERT_TRUE(color.GetName(&text));
  EXPECT_STREQ("g_DiffuseMapColor", text.GetText());
  EXPECT_EQ(10, color.GetValueType());
  // The -1 marks outputs that were not written; the fives and nines further down serve the same
  // purpose.
  float f[4] = {-1, -1, -1, -1};
  ASSERT_TRUE(color.GetFloat4(&f[0], &f[1], &f[2], &f[3]));
  EXPECT_EQ(0.5f, f[0]);
  EXPECT_EQ(0.25f, f[1]);
  EXPECT_EQ(2.0f, f[2]);
  EXPECT_EQ(-1.0f, f[3]);
  float only = 0;
  // A null output is skipped without shifting the others: the second pointer still gets the second
  // value.
  ASSERT_TRUE(color.GetFloat4(nullptr, &only, nullptr, nullptr));
  EXPECT_EQ(0.25f, only);
  tl_uint32 words[4] = {9, 9, 9, 9};
  ASSERT_TRUE(color.GetValue4(words));
  // The word form hands out the raw float bits: 0.5 is 0x3F000000 and 2.0 is 0x40000000.
  EXPECT_EQ(0x3F000000u, words[0]);
  EXPECT_EQ(0x40000000u, words[2]);
  EXPECT_EQ(9u, words[3]);

  // "bool2" holding 0 and 7: 0, 1 as booleans, 0, 7 as words.
  const MTD::MTDParamAccessorConst flags = static_cast<const MTDFile&>(file).GetParamAccessor(1);
  tl_uint8 b[4] = {5, 5, 5, 5};
  ASSERT_TRUE(flags.GetBool4(&b[0], &b[1], &b[2], &b[3]));
  EXPECT_EQ(0, b[0]);
  EXPECT_EQ(1, b[1]);
  EXPECT_EQ(5, b[2]);
  tl_uint32 bw[4] = {9, 9, 9, 9};
  ASSERT_TRUE(flags.GetValue4(bw));
  EXPECT_EQ(0u, bw[0]);
  EXPECT_EQ(7u, bw[1]);
  EXPECT_EQ(9u, bw[2]);

  MTD::MTDParamAccessor blend = file.GetParamAccessor(2);
  tl_int32 n = 0;
  ASSERT_TRUE(blend.GetInt4(&n, nullptr, nullptr, nullptr));
  EXPECT_EQ(-3, n);
  ASSERT_TRUE(blend.GetValue4(words));
  // The two's complement of -3 in 32 bits: 0x100000000 - 3.
  EXPECT_EQ(0xFFFFFFFDu, words[0]);
  // A copy keeps the parameter and its cached type.
  MTD::MTDParamAccessor copy(blend);
  EXPECT_EQ(4, copy.GetValueType());

  // A type outside the table: -1, and no words.
  MTD::MTDParamAccessor odd = file.GetParamAccessor(5);
  EXPECT_EQ(-1, odd.GetValueType());
  tl_uint32 untouched[4] = {1, 2, 3, 4};
  EXPECT_FALSE(odd.GetValue4(untouched));
  EXPECT_EQ(1u, untouched[0]);
  // No value chunk: false. More than four values: four are read.
  EXPECT_FALSE(file.GetParamAccessor(6).GetFloat4(&f[0], nullptr, nullptr, nullptr));
  // g_Five holds 1 to 5, so the fourth output is 4 and the fifth number is ignored.
  ASSERT_TRUE(file.GetParamAccessor(7).GetFloat4(&f[0], &f[1], &f[2], &f[3]));
  EXPECT_EQ(4.0f, f[3]);

  // Texture maps; an empty accessor reads 0xFFFFFFF for both.
  EXPECT_EQ(7, file.GetTexmapAccessor(0).GetFirstInt());
  EXPECT_EQ(-8, file.GetTexmapAccessor(0).GetSecondInt());
  // Seven Fs, that is 268435455 and not -1. The set has two texture maps, so index 2 is just past
  // the end.
  EXPECT_EQ(0xFFFFFFF, file.GetTexmapAccessor(2).GetFirstInt());
  EXPECT_EQ(0xFFFFFFF, file.GetTexmapAccessor(-1).GetSecondInt());

  // An empty parameter accessor.
  const MTD::MTDParamAccessor none;
  EXPECT_FALSE(none.GetName(&text));
  EXPECT_EQ(-1, none.GetValueType());
  EXPECT_FALSE(none.GetBool4(&b[0], nullptr, nullptr, nullptr));
  EXPECT_FALSE(none.GetValue4(words));

  // The document writes back byte for byte.
  QVLibBin::CMemoryStream out;
  std::uint8_t seed = 0;
  out.Open(&seed, 0);
  out.SetGrowthStep(256);
  ASSERT_TRUE(file.GetRoot()->Write(&out));
  // Compared with the bytes the file was loaded from, so reading and writing must agree on the
  // complete layout.
  EXPECT_EQ(bytes, Bytes(out.GetData(), out.GetData() + out.Tell()));

  // A second load replaces the first.
  Load(&file, "shader Other\ndataset\nparam g_WaterColor float4 f32 1 1 1 1\n");
  ASSERT_TRUE(file.GetShaderName(&text));
  EXPECT_STREQ("Other", text.GetText());
  EXPECT_EQ(0, file.FindParamIndex("g_WaterColor"));
  // The names and texture maps of the first document must be gone, not merged with the new ones.
  EXPECT_EQ(-1, file.FindParamIndex("g_Dup"));
  EXPECT_EQ(0, file.GetTexmapCount());
}

// The offset of the kind word of the first chunk header with this kind and count.
size_t KindWordOf(const Bytes& bytes, tl_uint32 kind, tl_uint32 count) {
  // Starts at 8 because the test looks at the word 8 bytes before the kind; the same start makes 0
  // free to mean not found. The bound leaves room for both the kind and the count.
  for (size_t at = 8; at + 8 <= bytes.size(); at += 4) {
    tl_uint32 k, c, e;
    std::memcpy(&k, &bytes[at], 4);
    std::memcpy(&c, &bytes[at + 4], 4);
    std::memcpy(&e, &bytes[at - 8], 4);
    // Kinds and counts are small numbers that may also occur as data, so the zero word in front is
    // required as well.
    if (k == kind && c == count && e == 0) return at;
  }
  return 0;
}

// Overwrites the kind word of one chunk at a time, leaving the rest of the document intact. The
// load must then fail as a whole, with no root and with queries answering as for an empty file.
TEST(MtdWriter, HostileDocumentsFailWithStatusFourAndNothingLoaded) {
  const std::string text =
      "shader S\ndataset d\nparam g_A float f32 1\ntexmap t 1 2\n";
  const Bytes good = MtdFromText(text);
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* what;
    tl_uint32 kind;
    tl_uint32 count;
  } cases[] = {
      {"header", ns_MtlDataBin::kHeaderKind, 2},   {"material", ns_MtlDataBin::kMaterialKind, 4},
      {"data set", ns_MtlDataBin::kDataSetKind, 4}, {"parameter", ns_MtlDataBin::kParamKind, 4},
      {"texture map", ns_MtlDataBin::kTexmapKind, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t at = KindWordOf(good, c.kind, c.count);
    // Without this check, a header that was not found would let the loop below overwrite the start
    // of the document instead.
    ASSERT_NE(0u, at);
    // The last replacement is a small kind number that differs from the chunk's own: 2 normally,
    // but 1 for the chunk whose kind is 2, so that the word really changes.
    for (const tl_uint32 other : {0x55u, ns_MtlDataBin::kValueF32Kind, c.kind == 2 ? 1u : 2u}) {
      Bytes bad = good;
      std::memcpy(&bad[at], &other, 4);
      MTDFile file;
      EXPECT_FALSE(file.LoadFromMemory(bad.data(), bad.size()));
      EXPECT_EQ(4, file.GetStatus());
      EXPECT_EQ(nullptr, file.GetRoot());
      EXPECT_EQ(0, file.GetTexmapCount());
      EXPECT_EQ(-1, file.FindParamIndex("g_A"));
    }
  }
  // Every cut of the document fails the same way, reading nothing past the cut.
  for (size_t n = 0; n < good.size(); ++n) {
    // Each cut is a vector of exactly n bytes, so a read beyond it leaves the buffer and can be
    // caught by a memory checker. The full length is left out because it loads.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    MTDFile file;
    EXPECT_FALSE(file.LoadFromMemory(cut.data(), cut.size())) << n;
    EXPECT_EQ(4, file.GetStatus());
  }
}

// Each parameter declares one type and carries values of another: float with u8, bool with s32,
// int4 with f32. The typed getter and the word getter must both refuse and leave the outputs as
// they were.
TEST(MtdWriter, AValueChunkUnlikeItsTypeReadsNothing) {
  MTDFile file;
  Load(&file,
       "dataset\n"
       "param g_F float u8 1 2\n"
       "param g_B bool s32 1\n"
       "param g_I int4 f32 1\n");
  float f = -1;
  tl_uint32 words[4] = {9, 9, 9, 9};
  EXPECT_FALSE(file.GetParamAccessor(0).GetFloat4(&f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(file.GetParamAccessor(0).GetValue4(words));
  EXPECT_EQ(-1.0f, f);
  tl_uint8 b = 5;
  EXPECT_FALSE(file.GetParamAccessor(1).GetBool4(&b, nullptr, nullptr, nullptr));
  EXPECT_FALSE(file.GetParamAccessor(1).GetValue4(words));
  EXPECT_EQ(5, b);
  tl_int32 n = 5;
  EXPECT_FALSE(file.GetParamAccessor(2).GetInt4(&n, nullptr, nullptr, nullptr));
  EXPECT_FALSE(file.GetParamAccessor(2).GetValue4(words));
  EXPECT_EQ(9u, words[0]);
  // A value chunk of a kind outside the format.
  Bytes bytes = MtdFromText("dataset\nparam g_F float f32 1\n");
  const size_t at = KindWordOf(bytes, ns_MtlDataBin::kValueF32Kind, 1);
  ASSERT_NE(0u, at);
  const tl_uint32 unknown = 0x1003;
  std::memcpy(&bytes[at], &unknown, 4);
  // An unknown value kind does not stop the load, unlike a wrong kind on the chunks tested above;
  // it shows only when the values are asked for.
  ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
  EXPECT_FALSE(file.GetParamAccessor(0).GetFloat4(&f, nullptr, nullptr, nullptr));
  EXPECT_FALSE(file.GetParamAccessor(0).GetValue4(words));
}

TEST(MtdWriter, TheProgramWritesWholeFilesOnly) {
  gwtest::ScratchFolder scratch("gw-mtdwrite");
  gwtest::WriteFile(scratch.Path("in.txt"), kMaterial);
  const std::string in = scratch.Path("in.txt"), out = scratch.Path("out.mtd");
  // argv takes pointers to non-const char, hence the casts. The array points into in and out,
  // which must outlive both runs.
  char* good[] = {const_cast<char*>("mtdwrite"), const_cast<char*>(in.c_str()), const_cast<char*>(out.c_str())};
  ASSERT_EQ(0, GWTools::RunMtdWrite(3, good));
  const std::string written = gwtest::ReadFile(out);
  EXPECT_EQ(MtdFromText(kMaterial), Bytes(written.begin(), written.end()));
  gwtest::WriteFile(in, "shader x\nbogus\n");
  // The second line fails in the parser, before the program opens its temporary file, so neither
  // the output nor a ".part" file is touched.
  EXPECT_EQ(1, GWTools::RunMtdWrite(3, good));
  EXPECT_EQ(written, gwtest::ReadFile(out));  // the old output stays whole
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  EXPECT_EQ(2, GWTools::RunMtdWrite(1, good));
}

// The MTD fuzz harness's seeds are this writer's documents. GW_WRITE_CORPUS=1 writes
// them again after the writer changed.
TEST(MtdWriter, FuzzSeedsAreTheWritersDocuments) {
  const std::filesystem::path dir = std::filesystem::path(GW_SOURCE_DIR) / "Source/LibBin/fuzz/corpus/gw_libbin_mtd";
  struct Seed {
    const char* name;
    std::string text;
  } seeds[] = {
      {"empty", ""},
      {"material", kMaterial},
      {"mismatched", "dataset\nparam g_F float u8 1 2\nparam g_I int s32 4\nparam g_N float none\ntexmap t 1 2\n"},
  };
  // Only the variable's presence counts: any value turns writing on, even 0.
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (const Seed& seed : seeds) {
    const Bytes bytes = MtdFromText(seed.text);
    // Even the empty text gives a document, since a description without statements is valid.
    ASSERT_FALSE(bytes.empty()) << seed.name;
    const std::string file = (dir / seed.name).string();
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<std::streamsize>(bytes.size()));
    }
    // Read after the optional write, so a writing run also checks what reached the disk.
    const std::string stored = gwtest::ReadFile(file);
    EXPECT_EQ(bytes, Bytes(stored.begin(), stored.end())) << file << " (GW_WRITE_CORPUS=1 writes it)";
    MTDFile loaded;
    EXPECT_TRUE(loaded.LoadFromMemory(bytes.data(), bytes.size())) << seed.name;
  }
}

}  // namespace mtd_writer_test
