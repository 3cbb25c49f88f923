/*
 * Runs short script texts through AssembleEmevd and compares the descriptions it fills in, down to
 * single argument bytes, or the message it gives for a bad text. The last test goes on to
 * WriteEmevd and reads the finished file back through U32. Success and element counts are asserted
 * before elements are indexed, because a failed assembly could leave nothing to index.
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/emevdasm/EmevdAssembler.h"

namespace gwtools {
namespace {

// Reads a little-endian word without a bounds check, so four bytes must exist from the offset on.
// The top byte is cast before its shift because a value of 0x80 or more would not fit a signed
// int.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(EmevdAssemblerTest, RowsPlaceTheirFieldsAndAppendTheirTails) {
  EmevdFileDesc file;
  std::string error;
  ASSERT_TRUE(AssembleEmevd("event 11000 restart=1 name=\"Door\"\n"
                            "3[0] g=-2 mode=1 r=0 flag=500 layer=1:2  # waits\n"
                            "2000[0] slot=3 event=12000 ints=7\n"
                            "7[3] raw=01ff\n"
                            "param 1 8 0 4\n",
                            &file, &error))
      << error;
  ASSERT_EQ(1u, file.events.size());
  const EmevdEventDesc& e = file.events[0];
  EXPECT_EQ(11000u, e.id);
  EXPECT_EQ(1, e.restart);
  EXPECT_EQ(u"Door", e.name);
  ASSERT_EQ(3u, e.instructions.size());
  // g=-2 is the byte 0xFE, then come mode and r, and a zero byte brings flag to offset 4: 500 is
  // 0x01F4, stored as F4 01 00 00.
  EXPECT_EQ((std::vector<std::uint8_t>{0xFE, 1, 0, 0, 0xF4, 1, 0, 0}), e.instructions[0].args);
  EXPECT_TRUE(e.instructions[0].hasLayer);
  EXPECT_EQ(2, e.instructions[0].layer[1]);
  // 12000 is 0x2EE0, stored as E0 2E 00 00. The ints value follows the two fields as a full 32-bit
  // word.
  EXPECT_EQ((std::vector<std::uint8_t>{3, 0, 0, 0, 0xE0, 0x2E, 0, 0, 7, 0, 0, 0}), e.instructions[1].args);
  EXPECT_EQ((std::vector<std::uint8_t>{1, 0xFF}), e.instructions[2].args);
  ASSERT_EQ(1u, e.parameters.size());
  // The second number of the param line is the target: byte 8 of instruction 1, where its ints
  // value starts.
  EXPECT_EQ(8u, e.parameters[0].target);
}

// size= cuts a row's record short or pads it, after the fields and tails are placed; the
// condition rows place their fields as their records say.
TEST(EmevdAssemblerTest, SizeCutsOrPadsTheArgumentsAndConditionRowsPlaceTheirFields) {
  EmevdFileDesc file;
  std::string error;
  ASSERT_TRUE(
      AssembleEmevd("event 1\n"
                    "4[2] g=-1 chr=10000 cmp=3 rate=0.5 size=9\n"
                    "3[2] g=0 target=1 chr=10000 region=1000500 raw=ff size=14\n"
                    "3[5] g=1 shape=2 target=5000 dmypoly=-1 range=2 param=7 prompt=255 blockflag=-1\n",
                    &file, &error))
      << error;
  const std::vector<EmevdInstructionDesc>& rows = file.events[0].instructions;
  ASSERT_EQ(3u, rows.size());
  // Nine bytes end the record just after cmp at offset 8, so nothing of rate=0.5 is left.
  EXPECT_EQ((std::vector<std::uint8_t>{0xFF, 0, 0, 0, 0x10, 0x27, 0, 0, 3}), rows[0].args);
  // The fields fill 12 bytes and the raw byte lands at offset 12, so a size of 14 adds one zero
  // after it.
  EXPECT_EQ(14u, rows[1].args.size());
  EXPECT_EQ(0xFF, rows[1].args[12]);
  EXPECT_EQ(0, rows[1].args[13]);
  ASSERT_EQ(36u, rows[2].args.size());
  EXPECT_EQ(5000u, U32(rows[2].args, 8));
  // dmypoly is a 16-bit field, so -1 reads as 0xFFFF, whereas blockflag below fills a whole word.
  EXPECT_EQ(0xFFFFu, rows[2].args[16] | rows[2].args[17] << 8);
  EXPECT_EQ(0x40000000u, U32(rows[2].args, 20));  // 2.0f
  EXPECT_EQ(255, rows[2].args[28]);
  EXPECT_EQ(0xFFFFFFFFu, U32(rows[2].args, 32));
  // A negative size is refused. This call is handed the same description that rows refers into, so
  // it has to stay after the last use of rows.
  EXPECT_FALSE(AssembleEmevd("event 1\n4[2] size=-1\n", &file, &error));
}

TEST(EmevdAssemblerTest, FaultsNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } kCases[] = {
      {"3[0] g=1\n", "line 1: an instruction outside an event"},
      {"event 1\n3[0] colour=1\n", "line 2: the row 3[0] has no field colour"},
      {"event 1\n\n7[3] raw=0\n", "line 3: raw bytes take two hex digits each"},
      {"event x\n", "line 1: event takes an id"},
      {"event 1\n3(0)\n", "line 2: an instruction is written bank[index]: 3(0)"},
  };
  for (const auto& c : kCases) {
    // A fresh description and message for each case keep an earlier fault from passing for this
    // one.
    EmevdFileDesc file;
    std::string error;
    EXPECT_FALSE(AssembleEmevd(c.text, &file, &error)) << c.text;
    EXPECT_EQ(c.message, error) << c.text;
  }
}

TEST(EmevdAssemblerTest, TheFileSizeWordAndTablesMatchTheWrittenBytes) {
  EmevdFileDesc file;
  std::string error;
  ASSERT_TRUE(AssembleEmevd("link common\nevent 5\n3[0] g=0 mode=1 flag=9\nevent 6\n", &file, &error)) << error;
  const std::vector<std::uint8_t> bytes = WriteEmevd(file);
  // The word at 0x0C is the size of the whole file. The next ones checked are the event count, the
  // event table's offset (80, right behind the header) and the instruction count, which is 1 as
  // only event 5 has a row.
  EXPECT_EQ(bytes.size(), U32(bytes, 0x0C));
  EXPECT_EQ(2u, U32(bytes, 0x10));
  EXPECT_EQ(80u, U32(bytes, 0x14));
  EXPECT_EQ(1u, U32(bytes, 0x18));
  // Event 6 has no instructions: its first-instruction offset is -1.
  EXPECT_EQ(0xFFFFFFFFu, U32(bytes, 80 + 28 + 8));
  const std::uint32_t strings = U32(bytes, 0x4C);
  // Two steps lead to the name: the word at 0x3C locates the linked-file table, whose first word
  // is an offset within the string block, not within the file. The byte compared is the low half
  // of the first UTF-16 unit.
  const std::uint32_t link = U32(bytes, U32(bytes, 0x3C));
  EXPECT_EQ('c', bytes[strings + link]);
}

}  // namespace
}  // namespace gwtools
