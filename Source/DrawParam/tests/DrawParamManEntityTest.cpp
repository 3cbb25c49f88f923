// The draw-parameter bank table: its readers, the three bank commands as recorded and as
// executed, and packets whose values are out of range.
#include <gtest/gtest.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/tests/DrawTestSupport.h"
#include "Source/DrawParam/DrawParamManEntity.h"

namespace draw_param_man_entity_test {

using namespace NS_ZARN;
using Table = DrawParamManEntity;

// Drives a bank table entity through command packets and checks what its readers answer. The
// fixture makes the table and two camera entities that serve as distinguishable entries. Set,
// Select and Clear record packets into the shared writer, and nothing reaches the table until
// Replay executes them. The readers take a row and a kind but no bank: they answer from the bank
// the row has selected, so a test has to select a bank to see into it. HeaderWords and
// PayloadWords read the recording itself and are therefore used before Replay.
class DrawParamManEntityTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    handle_ = Make<DrawParamManEntitySeed>();
    table_ = Get<DrawParamManEntity>(handle_);
    ASSERT_NE(table_, nullptr);
    bankA_ = Make<TLHG::HGCameraEntitySeed>();
    bankB_ = Make<TLHG::HGCameraEntitySeed>();
  }
  // The header words (and the target words between them) recorded so far, oldest first.
  std::vector<tl_uint32> HeaderWords() {
    std::vector<tl_uint32> words;
    // Headers grow down from the last aligned word of the buffer while the payload grows up from
    // its start. A buffer at 0x1000 of 0x102 bytes has its first header at 0x10FE & ~3 = 0x10FC.
    // The writer's header pointer is the next free word, so the loop stops short of it.
    const tl_size top = (reinterpret_cast<tl_size>(W()->GetBase()) + W()->GetSize() - 4) & ~tl_size{3};
    for (const tl_uint32* h = reinterpret_cast<const tl_uint32*>(top); h > W()->header; --h) words.push_back(*h);
    return words;
  }
  std::vector<tl_uint32> PayloadWords() {
    // The first payload word sits at the base rounded up to 4, and the cursor is one past the last
    // word written.
    const tl_uint32* p = reinterpret_cast<const tl_uint32*>(TLHG::HGAlignUp(W()->GetBase(), 4));
    return std::vector<tl_uint32>(p, reinterpret_cast<const tl_uint32*>(W()->cursor));
  }
  void Set(tl_uint32 row, tl_uint32 bank, tl_uint32 kind, tl_uint32 entity) {
    HGCommandWriter::DrawParamSetBankEntry(W(), handle_, row, bank, kind, entity);
  }
  void Select(tl_uint32 row, tl_uint32 bank) { HGCommandWriter::DrawParamSelectBank(W(), handle_, row, bank); }
  void Clear(tl_uint32 row, tl_uint32 bank, tl_uint32 kind) {
    HGCommandWriter::DrawParamClearBankEntry(W(), handle_, row, bank, kind);
  }
  // Every reader of every row and kind answers 0 / null.
  void ExpectEmpty(const char* what) {
    for (tl_uint32 row = 0; row < Table::kRows; ++row) {
      for (tl_uint32 kind = 0; kind < Table::kKinds; ++kind) {
        EXPECT_EQ(table_->GetBankEntityHandle(row, kind), 0u) << what << " " << row << "," << kind;
        EXPECT_EQ(table_->GetBankEntity(row, kind), nullptr) << what << " " << row << "," << kind;
      }
    }
  }

  tl_uint32 handle_ = 0;
  DrawParamManEntity* table_ = nullptr;
  tl_uint32 bankA_ = 0;
  tl_uint32 bankB_ = 0;
};

TEST_F(DrawParamManEntityTest, AFreshTableNamesNothingInEitherBank) {
  ExpectEmpty("bank 0");
  for (tl_uint32 row = 0; row < Table::kRows; ++row) {
    EXPECT_EQ(table_->GetSelectedBank(row), 0u);
    // The switch waits for the Replay below. It moves every row, so the second ExpectEmpty reads
    // bank 1 throughout.
    Select(row, 1);
  }
  Replay();
  for (tl_uint32 row = 0; row < Table::kRows; ++row) EXPECT_EQ(table_->GetSelectedBank(row), 1u);
  ExpectEmpty("bank 1");
}

TEST_F(DrawParamManEntityTest, ReadersAnswerFromTheSelectedBank) {
  Set(3, 0, 2, bankA_);
  Set(3, 1, 2, bankB_);
  Set(11, 0, 9, bankB_);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), bankA_);
  EXPECT_EQ(table_->GetBankEntity(3, 2), Get(bankA_));
  EXPECT_EQ(table_->GetBankEntityHandle(11, 9), bankB_);
  EXPECT_EQ(table_->GetBankEntity(11, 9), Get(bankB_));
  // Row 4 was not written, so a set that spilled into the next row would show here.
  EXPECT_EQ(table_->GetBankEntityHandle(4, 2), 0u);

  Select(3, 1);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), bankB_);
  EXPECT_EQ(table_->GetBankEntity(3, 2), Get(bankB_));
  EXPECT_EQ(table_->GetBankEntityHandle(11, 9), bankB_);  // other rows keep their bank

  // Clearing the bank that is not selected shows only once it is selected again.
  Clear(3, 0, 2);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), bankB_);
  Select(3, 0);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), 0u);
  EXPECT_EQ(table_->GetBankEntity(3, 2), nullptr);
  Select(3, 1);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), bankB_);

  // Setting handle 0 stores no entity.
  Set(3, 1, 2, 0);
  Replay();
  EXPECT_EQ(table_->GetBankEntityHandle(3, 2), 0u);
  EXPECT_EQ(table_->GetBankEntity(3, 2), nullptr);
}

TEST_F(DrawParamManEntityTest, ReadersOutsideTheTableAnswerNothing) {
  for (tl_uint32 row = 0; row < Table::kRows; ++row) {
    // Every cell of bank 0 is filled, so a bad index that strayed into another cell would answer
    // bankA_ instead of 0.
    for (tl_uint32 kind = 0; kind < Table::kKinds; ++kind) Set(row, 0, kind, bankA_);
  }
  Replay();
  const struct {
    tl_uint32 row, kind;
  } cases[] = {{12, 0}, {0, 13}, {static_cast<tl_uint32>(-1), 0}, {0, static_cast<tl_uint32>(-1)}, {100, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(table_->GetBankEntityHandle(c.row, c.kind), 0u) << c.row << "," << c.kind;
    EXPECT_EQ(table_->GetBankEntity(c.row, c.kind), nullptr) << c.row << "," << c.kind;
  }
  // The last row and the last kind are still inside: the table ends at 12 rows and 13 kinds.
  EXPECT_EQ(table_->GetBankEntityHandle(11, 12), bankA_);
}

TEST_F(DrawParamManEntityTest, OutOfRangePacketsAreConsumedWholeAndChangeNothing) {
  Set(5, 0, 7, bankA_);
  Set(5, 1, 7, bankB_);
  Replay();
  // Each case breaks one limit (row 12, bank 2 or kind 13) and keeps the other indices valid. Row
  // 5, kind 7 is the watched cell, with bank 0 selected.
  struct Case {
    tl_uint32 code;
    std::vector<tl_uint32> words;
  } const cases[] = {
      {kCmdDrawParamSelectBank, {5, 2}},          {kCmdDrawParamSelectBank, {12, 1}},
      {kCmdDrawParamClearBankEntry, {12, 0, 7}},  {kCmdDrawParamClearBankEntry, {5, 2, 7}},
      {kCmdDrawParamClearBankEntry, {5, 0, 13}},  {kCmdDrawParamSetBankEntry, {12, 0, 7, bankB_}},
      {kCmdDrawParamSetBankEntry, {5, 2, 7, 0}},  {kCmdDrawParamSetBankEntry, {5, 0, 13, bankB_}},
  };
  for (const Case& c : cases) {
    const auto result = Dispatch(table_, c.code, [&c](TLHG::HGCommandWriter* w) {
      for (tl_uint32 word : c.words) w->PutU32(word);
    });
    EXPECT_TRUE(result.handled) << std::hex << c.code;
    // A refused packet still reports its full length at 4 bytes a word: 16 for a set, 12 for a
    // clear, 8 for a select. A shorter count would leave the stream inside the bad packet and
    // misread what follows.
    EXPECT_EQ(result.consumed, 4 * c.words.size()) << std::hex << c.code;
    EXPECT_EQ(table_->GetSelectedBank(5), 0u);
    EXPECT_EQ(table_->GetBankEntityHandle(5, 7), bankA_);
    EXPECT_EQ(table_->GetBankEntity(5, 7), Get(bankA_));
  }
  // The table's commands are 0x8017 to 0x8019, so it declines the next code.
  EXPECT_FALSE(Dispatch(table_, 0x801A, nullptr).handled);

  // In a stream the packet after a bad one is read correctly.
  Select(12, 1);
  Select(5, 2);
  Select(5, 1);
  Replay();
  EXPECT_EQ(table_->GetSelectedBank(5), 1u);
  // Bank 1 kept its entry too, which the loop above could not see while bank 0 was selected.
  EXPECT_EQ(table_->GetBankEntityHandle(5, 7), bankB_);
}

TEST_F(DrawParamManEntityTest, TheRecordersWriteOnePacketEach) {
  Clear(4, 1, 8);
  Select(4, 1);
  Set(4, 1, 8, bankA_);
  const std::vector<tl_uint32> headers = HeaderWords();
  // A header is the payload word count << 17 | code, with bit 16 set when the target is the
  // previous packet's. The clear is 3 << 17 | 0x8018 = 0x00068018 and is followed by the handle;
  // the select is 2 << 17 | 1 << 16 | 0x8019 = 0x00058019 and needs no handle word.
  const std::vector<tl_uint32> wantHeaders = {0x00068018u, handle_, 0x00058019u, 0x00098017u};
  EXPECT_EQ(headers, wantHeaders);
  const std::vector<tl_uint32> wantPayload = {4, 1, 8, 4, 1, 4, 1, 8, bankA_};
  EXPECT_EQ(PayloadWords(), wantPayload);
  Replay();
  // A select to a new target names it.
  HGCommandWriter::SetCameraLinkedEntity(W(), bankA_, 0);
  // The camera packet made bankA_ the latest target, so this select cannot share it and carries
  // the table's handle after its header.
  Select(0, 0);
  const std::vector<tl_uint32> named = HeaderWords();
  ASSERT_EQ(named.size(), 4u);
  EXPECT_EQ(named[2], 2u << 17 | 0x8019u);
  EXPECT_EQ(named[3], handle_);
  // Rewinds the writer over its own buffer, so the two packets just recorded are dropped instead
  // of replayed.
  W()->Reset(W()->GetBase(), W()->GetSize());
}

}  // namespace draw_param_man_entity_test
