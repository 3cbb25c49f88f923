#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"
#include "tools/fxrwrite/ParamBlockWriter.h"

namespace {

// A written block in 16-aligned storage of exactly its size.
struct Block {
  explicit Block(const std::string& description) {
    std::string error;
    EXPECT_TRUE(GWTools::WriteParamBlock(description, &bytes, &error)) << error;
    storage.resize(bytes.size() / 16 + 1);
    std::memcpy(storage.data(), bytes.data(), bytes.size());
  }
  tl_uint8* Data() { return reinterpret_cast<tl_uint8*>(storage.data()); }
  tl_uint32 Size() const { return static_cast<tl_uint32>(bytes.size()); }
  tl_uint32 Word(tl_uint32 at) {
    tl_uint32 w;
    std::memcpy(&w, Data() + at, 4);
    return w;
  }
  void SetWord(tl_uint32 at, tl_uint32 w) { std::memcpy(Data() + at, &w, 4); }

  struct alignas(16) Chunk {
    tl_uint8 b[16];
  };
  std::vector<tl_uint8> bytes;
  std::vector<Chunk> storage;
};

TEST(FXParamBlock, AKindWithoutEmbeddedRecordsChecksOnlyTheHeaderAndTheTable) {
  // Kind 4 has no embedded records: junk where kind 28 keeps one is not looked at.
  const std::string body =
      "record 4 0:1 10:2\n"
      "record 24 5.5\n"
      "word 24 28\n"
      "word 28 0x7FFFFFF0\n";
  Block four("block 4\n" + body);
  four.SetWord(20, 0xDEADBEEF);  // the owner word is cleared
  QFX::FXParamBlock block;
  ASSERT_TRUE(block.Attach(four.Data(), four.Size()));
  EXPECT_EQ(0u, four.Word(20));
  EXPECT_EQ(2u, block.GetRecordCount());
  const QFX::FXCurveRecord linear = block.GetRecord(0);
  const tl_float32 t = 5.0f;
  tl_uint32 seed = 1;
  EXPECT_EQ(1.5f, QFX::EvaluateCurve(&t, &linear, nullptr, &seed));
  const QFX::FXCurveRecord constant = block.GetRecord(1);
  EXPECT_EQ(5.5f, QFX::EvaluateCurve(&t, &constant, nullptr, &seed));
  EXPECT_EQ(QFX::kFXCurveZero, block.GetRecord(2).type);  // outside the table
  block.SetOwner(&block);
  EXPECT_EQ(&block, block.GetOwner());

  // The same bytes as kind 28 (an emitter with records at 24-40) are refused, unchanged.
  Block cone("block 28\n" + body);
  cone.SetWord(24, 4);
  cone.SetWord(28, 0x7FFFFFF0);
  cone.SetWord(20, 0xDEADBEEF);
  EXPECT_FALSE(block.Attach(cone.Data(), cone.Size()));
  EXPECT_FALSE(block.IsValid());
  EXPECT_EQ(0xDEADBEEFu, cone.Word(20));
}

TEST(FXParamBlock, KindSeventyChecksThirtyRecordsAndClearsItsRunTimeWords) {
  std::string description = "block 70\nrecord 0 0:1\n";
  for (int i = 0; i < 30; ++i) description += "embedded " + std::to_string(68 + 8 * i) + " 24 " + std::to_string(i) + ".0\n";
  for (int at : {312, 316, 320, 324}) description += "word " + std::to_string(at) + " 0x55555555\n";
  Block seventy(description);
  QFX::FXParamBlock block;
  ASSERT_TRUE(block.Attach(seventy.Data(), seventy.Size()));
  for (int at : {312, 316, 320, 324}) EXPECT_EQ(0u, seventy.Word(at)) << at;
  EXPECT_EQ(30u, QFX::FXParamBlock::GetEmbeddedOffsets(70, nullptr, 0));
  for (int i = 0; i < 30; ++i) {
    const QFX::FXCurveRecord r = block.GetEmbeddedRecord(68 + 8 * i);
    EXPECT_EQ(static_cast<tl_float32>(i), QFX::CurveMaximum(&r, nullptr)) << i;
  }
  EXPECT_EQ(QFX::kFXCurveZero, block.GetEmbeddedRecord(72).type);  // not a record's start

  // The 30th record pointing past the end refuses the whole block.
  Block damaged(description);
  damaged.SetWord(68 + 8 * 29 + 4, damaged.Size() + 4);
  EXPECT_FALSE(QFX::FXParamBlock::Validate(damaged.Data(), damaged.Size()));
  EXPECT_EQ(0x55555555u, damaged.Word(312));  // a refused block is left as it was
}

TEST(FXParamBlock, BadCountsAndOffsetsAreRefused) {
  const std::string good = "block 55\nrecord 4 0:1 10:2\nrecord 1 0:1 base=1 range=2\nembedded 32 26 2.0 external=0\n";
  {
    Block b(good);
    EXPECT_TRUE(QFX::FXParamBlock::Validate(b.Data(), b.Size()));
  }
  struct Case {
    const char* what;
    std::string extra;
  };
  const Case cases[] = {
      {"data area past the end", "offset data 0x10000\n"},
      {"record table past the end", "offset table 0x10000\n"},
      {"misaligned table", "offset table 0x22\n"},
      {"record data past the end", "offset record 0 0x10000\n"},
      {"record data misaligned", "offset record 1 0x41\n"},
  };
  for (const Case& c : cases) {
    Block b(good + c.extra);
    EXPECT_FALSE(QFX::FXParamBlock::Validate(b.Data(), b.Size())) << c.what;
  }
  // A record count the table cannot hold; a key count the data cannot hold; an unknown type.
  Block count(good);
  count.SetWord(8, 0x20000000);
  EXPECT_FALSE(QFX::FXParamBlock::Validate(count.Data(), count.Size()));
  Block keys(good);
  keys.SetWord(keys.Word(keys.Word(16) + 4), 1000);
  EXPECT_FALSE(QFX::FXParamBlock::Validate(keys.Data(), keys.Size()));
  Block type(good);
  type.SetWord(type.Word(16), 29);
  EXPECT_FALSE(QFX::FXParamBlock::Validate(type.Data(), type.Size()));
  // Smaller than its header, or than its kind's fields.
  Block small(good);
  EXPECT_FALSE(QFX::FXParamBlock::Validate(small.Data(), 20));
  EXPECT_FALSE(QFX::FXParamBlock::Validate(small.Data(), 36));
  EXPECT_FALSE(QFX::FXParamBlock::Validate(nullptr, 64));
  // A count of 0 checks the header and the embedded records only.
  Block empty("block 84\nembedded 56 24 3.0\n");
  QFX::FXParamBlock block;
  ASSERT_TRUE(block.Attach(empty.Data(), empty.Size()));
  const QFX::FXCurveRecord r = block.GetEmbeddedRecord(56);
  EXPECT_EQ(3.0f, QFX::CurveMaximum(&r, nullptr));
}

// A block of raw words in 16-aligned storage of exactly their size.
struct RawBlock {
  explicit RawBlock(const std::vector<tl_uint32>& w) : chunks(w.size() / 4 + 1), size(static_cast<tl_uint32>(w.size() * 4)) {
    std::memcpy(Data(), w.data(), size);
  }
  tl_uint8* Data() { return reinterpret_cast<tl_uint8*>(chunks.data()); }
  tl_uint32 Word(tl_uint32 at) {
    tl_uint32 w;
    std::memcpy(&w, Data() + at, 4);
    return w;
  }
  struct alignas(16) Chunk {
    tl_uint32 w[4];
  };
  std::vector<Chunk> chunks;
  tl_uint32 size;
};

// Kind 70 with its 30 embedded constants and a one-record table at 308, whose offset word
// (312) is the first of the kind's run-time words; the eased record's data at 328.
std::vector<tl_uint32> KindSeventyWithTableOverRunTimeWords() {
  const tl_uint32 one = 0x3F800000;
  std::vector<tl_uint32> w(352 / 4, 0);
  w[0] = 70;
  w[1] = 352;
  w[2] = 1;
  w[4] = 308;
  for (int i = 0; i < 30; ++i) {
    w[(68 + 8 * i) / 4] = QFX::kFXCurveConstant;
    w[(68 + 8 * i) / 4 + 1] = 348;
  }
  w[308 / 4] = QFX::kFXCurveEased;
  w[312 / 4] = 328;
  w[328 / 4] = 1;  // one key: time, value, two angles
  w[336 / 4] = one;
  w[348 / 4] = one;
  return w;
}

TEST(FXParamBlock, RecordsAreCheckedAsTheyWillBeReadOnceTheRunTimeWordsAreCleared) {
  const tl_uint32 one = 0x3F800000;  // 1.0f
  struct Case {
    const char* what;
    std::vector<tl_uint32> words;
  };
  const Case cases[] = {
      // The table's first record ends on the owner word: its offset (24 when checked) reads 0
      // once the owner is cleared, and the kind word (1000) becomes its key count.
      {"offset on the owner word", {1000, 40, 1, 0, 16, 24, 1, 0, one, 0}},
      // An eased record whose offset is one of kind 70's run-time words.
      {"offset on a run-time word", KindSeventyWithTableOverRunTimeWords()},
      // A key count on the owner word: 1 when checked, 0 once cleared.
      {"key count on the owner word", {1000, 40, 1, 0, 24, 1, QFX::kFXCurveLinear, 20, one, one}},
  };
  for (const Case& c : cases) {
    RawBlock b(c.words);
    const std::vector<tl_uint8> before(b.Data(), b.Data() + b.size);
    EXPECT_FALSE(QFX::FXParamBlock::Validate(b.Data(), b.size)) << c.what;
    EXPECT_EQ(before, std::vector<tl_uint8>(b.Data(), b.Data() + b.size)) << c.what << ": a refusal changes nothing";
  }
  // With the table moved off the run-time words the same kind 70 block is taken.
  std::vector<tl_uint32> moved = KindSeventyWithTableOverRunTimeWords();
  moved[4] = 340;
  moved[340 / 4] = QFX::kFXCurveConstant;
  moved[344 / 4] = 348;
  RawBlock seventy(moved);
  EXPECT_TRUE(QFX::FXParamBlock::Validate(seventy.Data(), seventy.size));
  // A record whose data lies beside the owner word is taken, and the owner cleared.
  RawBlock fine({1000, 44, 1, 0, 24, 0xDEADBEEF, QFX::kFXCurveLinear, 32, 1, 0, one});
  ASSERT_TRUE(QFX::FXParamBlock::Validate(fine.Data(), fine.size));
  EXPECT_EQ(0u, fine.Word(20));
}

TEST(FXParamBlock, WriterRefusesWhatItCannotWrite) {
  std::vector<tl_uint8> bytes;
  std::string error;
  EXPECT_FALSE(GWTools::WriteParamBlock("record 4 0:1\n", &bytes, &error));
  EXPECT_FALSE(GWTools::WriteParamBlock("block 4\nrecord 8 0:1\n", &bytes, &error));  // eased needs angles
  EXPECT_NE(std::string::npos, error.find("line 2"));
  EXPECT_FALSE(GWTools::WriteParamBlock("block 4\nrecord 1 0:1\n", &bytes, &error));  // factor missing
  EXPECT_FALSE(GWTools::WriteParamBlock("block 4\nrecord 30\n", &bytes, &error));
  EXPECT_TRUE(GWTools::WriteParamBlock("block 4\nrecord 8 0:1:0.5:0.5 1:2:0.5:0.5\n", &bytes, &error)) << error;
  EXPECT_EQ(0u, bytes.size() % 16);
}

}  // namespace
