/*
 * Tests that run text descriptions through BuildFromDescription and check the resulting files at
 * fixed byte offsets, together with the builders that fill single rows in memory. One description
 * may hold several blocks, and their files come back in block order. Offsets stored in a file
 * count from its start, so a test reads the offset first and then follows it to the data or text.
 * The file count is asserted before a file is indexed, which stops the test before it reads an
 * element that is not there.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tools/paramgen/ParamDescription.h"
#include "tools/paramgen/ThrowParamRows.h"

using namespace paramgen;

namespace {

// Reads a little-endian word without a bounds check. The top byte is widened to unsigned before
// its shift, because a byte promotes to int and 0x80 << 24 would not fit there.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }
// Reads up to the first zero byte, so the text must be terminated inside the buffer.
std::string Text(const Bytes& b, std::size_t at) { return std::string(reinterpret_cast<const char*>(b.data() + at)); }

}  // namespace

TEST(ParamGen, TablesCarryHeaderRowTableRowsAndNames) {
  const std::vector<OutputFile> files = BuildFromDescription(R"(
    # two rows, the second before the first in id order
    param Throw.param
      type THROW_INFO_BANK
      version 3
      row 0x80000001 "top" s32 -2 u8 7 @8 f32 1.5
      row 1 "名前" u16 513
    end
  )");
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ("Throw.param", files[0].name);
  const Bytes& b = files[0].bytes;
  EXPECT_EQ(b.size(), U32(b, 0));
  EXPECT_EQ(3, U16(b, 8));
  EXPECT_EQ(2, U16(b, 10));
  EXPECT_EQ("THROW_INFO_BANK", Text(b, 0x0C));
  // The row table starts at 0x30 with 12 bytes a row: id, data offset, name offset. Id 0x80000001
  // stands before id 1, so the table is not sorted by unsigned id.
  EXPECT_EQ(0x80000001u, U32(b, 0x30));
  const std::uint32_t row0 = U32(b, 0x34);
  EXPECT_EQ(0x30u + 24, row0);
  EXPECT_EQ(static_cast<std::uint32_t>(-2), U32(b, row0));
  EXPECT_EQ(7, b[row0 + 4]);
  float f;
  // The u8 ends at offset 5 and "@8" moves the f32 to 8, so this row takes 12 bytes and the next
  // one begins at row0 + 12.
  std::memcpy(&f, b.data() + row0 + 8, 4);
  EXPECT_EQ(1.5f, f);
  EXPECT_EQ(row0 + 12, U32(b, 0x30 + 12 + 4));
  EXPECT_EQ(513, U16(b, row0 + 12));
  EXPECT_EQ("top", Text(b, U32(b, 0x38)));
  EXPECT_EQ("\x96\xbc\x91\x4f", Text(b, U32(b, 0x30 + 12 + 8)));  // code page 932
}

TEST(ParamGen, ParamdefsLayDescriptorsAtTheirDistance) {
  const std::vector<OutputFile> files = BuildFromDescription(R"(
    paramdef Old.paramdef
      type OLD_ST
      version 103
      field u8 a:3 format "%u" desc "first"
      field s32 b sort 5 values 0 100 1 flags 5
    end
    paramdef New.paramdef
      type NEW_ST
      field dummy8 pad[3] size 3
    end
  )");
  ASSERT_EQ(2u, files.size());
  const Bytes& old = files[0].bytes;
  EXPECT_EQ(0x30, U16(old, 4));
  EXPECT_EQ(2, U16(old, 8));
  // At version 103 this halfword reads 108 although the descriptors lie 172 bytes apart. The
  // second block, which gets version 104 by default, has 176 here and a descriptor of that size.
  EXPECT_EQ(108, U16(old, 10));
  EXPECT_EQ("OLD_ST", Text(old, 0x0C));
  EXPECT_EQ(103, U16(old, 0x2E));
  // The descriptor starts with the name cut at the colon; the whole "a:3" is kept at 0x8C.
  EXPECT_EQ("a", Text(old, 0x30));
  EXPECT_EQ("u8", Text(old, 0x30 + 0x40));
  EXPECT_EQ("%u", Text(old, 0x30 + 0x48));
  EXPECT_EQ(1u, U32(old, 0x30 + 0x64));
  EXPECT_EQ("a:3", Text(old, 0x30 + 0x8C));
  EXPECT_EQ("first", Text(old, U32(old, 0x30 + 0x68)));
  const std::size_t second = 0x30 + 172;
  EXPECT_EQ("b", Text(old, second + 0x8C));
  // A field without "desc" stores offset 0, not an offset to an empty text.
  EXPECT_EQ(0u, U32(old, second + 0x68));
  EXPECT_EQ(5u, U32(old, second + 0x60));
  float max;
  std::memcpy(&max, old.data() + second + 0x58, 4);
  EXPECT_EQ(100.0f, max);

  const Bytes& now = files[1].bytes;
  EXPECT_EQ(176, U16(now, 10));
  EXPECT_EQ(104, U16(now, 0x2E));
  EXPECT_EQ(3u, U32(now, 0x30 + 0x64));
  EXPECT_EQ(0x30u + 176, now.size());
}

TEST(ParamGen, ListsAreLinesOfQuotedNamesAndValues) {
  const std::vector<OutputFile> files = BuildFromDescription(
      "paramtdf L.paramtdf\n list ON_OFF\n type u8\n entry \"ON\" 1\n entry \"OFF\" 0\nend\n");
  ASSERT_EQ(1u, files.size());
  // The list name and type stand unquoted on their own lines, then come the entries in description
  // order.
  EXPECT_EQ("ON_OFF\r\nu8\r\n\"ON\",1\r\n\"OFF\",0\r\n",
            std::string(files[0].bytes.begin(), files[0].bytes.end()));
}

TEST(ParamGen, DescriptionErrorsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"param a.param\n row 1 \"x\" u8 256\nend\n", "line 2: not a number in range: 256"},
      {"param a.param\n type T\n", "line 1: the block has no \"end\""},
      {"paramtdf t\n list a,b\n type u8\nend\n", "line 1: a list token must be non-empty"},
      {"param ../a.param\nend\n", "line 1: a file name without folders"},
      {"param a.param\n type ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\nend\n", "line 1: type name too long"},
      {"param a.param\n list x\nend\n", "line 2: \"list\" does not belong in a param block"},
      {"paramdef d\n field u8 a bogus\nend\n", "line 2: unknown field setting \"bogus\""},
      {"param a.param\n row 1 \"\xE2\x82\xAC\"\nend\n", "no code page 932 form"},
      {"msgbank m\n text 4 \"a\"\n text 4 \"b\"\nend\n", "line 1: message id 4 twice"},
      {"msgbank m\n type T\nend\n", "line 2: \"type\" does not belong in a msgbank block"},
  };
  for (const auto& c : cases) {
    try {
      BuildFromDescription(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ParamWriteError& e) {
      // A substring is enough, so the wording around it may change.
      EXPECT_NE(nullptr, std::strstr(e.what(), c.message)) << e.what();
    }
  }
}

TEST(ParamGen, MessageBanksGroupConsecutiveIdsAndKeepTextsInUtf16) {
  const std::vector<OutputFile> files =
      BuildFromDescription("msgbank m.fmg\n text 12 \"b\"\n text 10 \"a\xE2\x82\xAC\"\n empty 11\n text 20 \"\"\nend\n");
  ASSERT_EQ(1u, files.size());
  const Bytes& b = files[0].bytes;
  auto u32 = [&b](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto u16 = [&b](std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); };
  EXPECT_EQ(b.size(), u32(0x04));
  ASSERT_EQ(2u, u32(0x0C));  // 10..12 and 20
  // Id 11 is counted too, although it has no text.
  EXPECT_EQ(4u, u32(0x10));
  const std::uint32_t table = u32(0x14);
  EXPECT_EQ(0x1Cu + 24, table);
  // A range record is first text index, first id, last id. The index of an id is first index + (id
  // - first id): id 12 gives 0 + 2 = 2, and id 20 starts the next range at 3.
  EXPECT_EQ((std::vector<std::uint32_t>{0, 10, 12, 3, 20, 20}),
            (std::vector<std::uint32_t>{u32(0x1C), u32(0x20), u32(0x24), u32(0x28), u32(0x2C), u32(0x30)}));
  EXPECT_EQ(0u, u32(table + 4));  // id 11 holds no text
  const std::uint32_t first = u32(table);
  EXPECT_EQ(u'a', u16(first));
  EXPECT_EQ(0x20ACu, u16(first + 2));
  EXPECT_EQ(0u, u16(first + 4));
  EXPECT_EQ(0u, u16(u32(table + 12)));  // the empty text is a lone terminator
}

#include "tools/paramgen/SpEffectParamRow.h"

TEST(ParamGen, TheSpEffectFieldsCoverTheRowWithoutGapsAndDescribeIt) {
  std::uint32_t next = 0;
  for (const SpEffectField& f : SpEffectFields()) {
    // "next" is the end of the previous field, so equality catches both a gap and an overlap.
    EXPECT_EQ(next, f.offset) << f.name;
    next = f.offset + static_cast<std::uint32_t>(ParamTypeWidth(f.type));
  }
  EXPECT_EQ(kSpEffectRowSize, next);
  const Bytes row = SpEffectRow().Kind(7).F32(284, 0.5f).Get().Get();
  ASSERT_EQ(kSpEffectRowSize, row.size());
  EXPECT_EQ(7, row[342]);
  // This 100 and the 0xFF below are not set by the calls above; the builder supplies them.
  EXPECT_EQ(100, row[327]);
  EXPECT_EQ(0xFF, row[356]);
  const std::vector<OutputFile> files = BuildFromDescription(SpEffectParamDescription());
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ("SpEffectParam.paramdef", files[0].name);
  EXPECT_EQ(SpEffectFields().size(), U16(files[0].bytes, 8));
}

#include "tools/paramgen/RuleParamRows.h"

TEST(ParamGen, TheRuleTablesDescribeTheirFieldsInOrderInsideTheRow) {
  for (const RuleParamType* type : RuleParamTypes()) {
    std::uint32_t next = 0;
    for (const RuleField& f : type->fields) {
      // Unlike the SpEffect check, this allows unnamed bytes between fields but still fails on an
      // overlap or a wrong order.
      EXPECT_LE(next, f.offset) << type->tableName << " " << f.name;
      next = f.offset + static_cast<std::uint32_t>(ParamTypeWidth(f.type));
    }
    EXPECT_LE(next, type->rowSize) << type->tableName;
    EXPECT_EQ(type->rowSize, RuleRow(*type).Get().size()) << type->tableName;
    const std::vector<OutputFile> files = BuildFromDescription(RuleParamDescription(*type));
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(std::string(type->tableName) + ".paramdef", files[0].name);
  }
  const Bytes row = RuleRow(EquipParamWeaponType()).Set("requiredStrength", 20).Set("scalingStrength", 1.5).Get();
  EXPECT_EQ(20, row[237]);
  float scaling = 0.0f;
  std::memcpy(&scaling, &row[32], 4);
  EXPECT_FLOAT_EQ(1.5f, scaling);
  EXPECT_THROW(RuleRow(AtkParamType()).Set("noSuchField", 1), std::invalid_argument);
  // Neutral values: reinforcement rates 1.0, attack-rate percentages 100.
  std::memcpy(&scaling, &RuleRow(ReinforceParamWeaponType()).Get()[0], 4);
  EXPECT_FLOAT_EQ(1.0f, scaling);
  EXPECT_EQ(100, RuleRow(AtkParamType()).Get()[62]);
}

TEST(ParamGen, ThrowRowsPutEveryFieldAtItsOffset) {
  ThrowParamRow r;
  // The fields get different values so that two swapped offsets show up, and the four different
  // bytes here also reveal a wrong byte order.
  r.throwerChrId = 0x01020304;
  r.maxDistance = 2.5f;
  r.kind = 9;
  r.attackerAnimId = 3000;
  r.defenderAnimId = 4000;
  r.escapeHp = -3;
  r.cycleTimeMs = 1500;
  r.upperRadiusPercent = 70;
  r.lowerRadiusPercent = 40;
  r.role = 4;
  r.atkState = 5;
  r.attackerDummy = 10;
  r.defenderDummy = 20;
  r.throwType = 13;
  r.cycleCount = 3;
  r.turnMode = 255;
  r.flags = 7;
  const Bytes b = ThrowParamRowBytes(r).Get();
  ASSERT_EQ(b.size(), 192u);
  EXPECT_EQ(U32(b, 0), 0x01020304u);
  float f;
  std::memcpy(&f, b.data() + 8, 4);
  EXPECT_EQ(f, 2.5f);
  std::memcpy(&f, b.data() + 16, 4);
  // The test never sets this value; it is the row's default.
  EXPECT_EQ(f, 180.0f);
  EXPECT_EQ(U32(b, 32), 9u);
  EXPECT_EQ(U32(b, 36), 3000u);
  EXPECT_EQ(U32(b, 40), 4000u);
  // -3 in 16 bits is 0x10000 - 3 = 0xFFFD.
  EXPECT_EQ(U16(b, 44), 0xFFFDu);
  EXPECT_EQ(U16(b, 46), 1500u);
  EXPECT_EQ(U16(b, 48), 70u);
  EXPECT_EQ(U16(b, 50), 40u);
  const std::uint8_t bytes[] = {4, 5, 10, 20, 13, 3, 255, 7};
  // "+" binds tighter than "<<", so a failure prints the offset 52 + i.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b[52 + i], bytes[i]) << 52 + i;
  EXPECT_EQ(b[60], 0);
  const ParamTable t = ThrowParamTable({{7, r}});
  EXPECT_EQ(t.typeName, "THROW_INFO_BANK");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].id, 7u);
}
