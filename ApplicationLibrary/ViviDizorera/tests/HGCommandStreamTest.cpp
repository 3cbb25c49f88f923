#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace hg_command_stream_test {

using namespace TLHG;

// A writer over a 16-aligned block whose size is not a multiple of 4.
struct Stream {
  explicit Stream(tl_uint32 size = 0x1003) : memory(size + 32) {
    tl_uint8* base = HGAlignUp(memory.data(), 16);
    writer.Reset(base, size);
  }
  tl_uint32* Top() const {
    return reinterpret_cast<tl_uint32*>((reinterpret_cast<tl_size>(writer.base) + writer.size - 4) & ~tl_size{3});
  }
  // Header words from the top down, as many as were written.
  std::vector<tl_uint32> Headers() const {
    std::vector<tl_uint32> words;
    for (tl_uint32* p = Top(); p > writer.header; --p) words.push_back(*p);
    return words;
  }
  std::vector<tl_uint8> memory;
  HGCommandWriter writer;
};

TEST(HGCommandStream, ResetPutsTheHeadersAtTheLastWholeWord) {
  Stream s(0x1003);
  EXPECT_EQ(s.writer.base, s.writer.cursor);
  EXPECT_EQ(s.writer.base + 0x1000 - 4, reinterpret_cast<tl_uint8*>(s.writer.header));
  s.writer.WriteEndPacket();
  EXPECT_EQ((std::vector<tl_uint32>{0, 0}), s.Headers());
  // An empty frame reads as its end at once.
  HGCommandReader reader;
  reader.Reset(s.writer.base, s.writer.size);
  EXPECT_FALSE(reader.NextPacket());
}

TEST(HGCommandStream, ASecondCommandToOneEntityCarriesTheFlagAndNoTargetWord) {
  Stream s;
  HGCommandWriter::PushCmd57(&s.writer, 0x80000005u, 0x80000009u);
  HGCommandWriter::ReleaseEntity(&s.writer, 0x80000005u);
  HGCommandWriter::ReleaseEntity(&s.writer, 0x80000006u);
  s.writer.WriteEndPacket();
  EXPECT_EQ((std::vector<tl_uint32>{(1u << 17) | 57, 0x80000005u, 0x10000u | 16, 16, 0x80000006u, 0, 0}),
            s.Headers());
  EXPECT_EQ(0x80000009u, *reinterpret_cast<tl_uint32*>(s.writer.base));

  HGCommandReader reader;
  reader.Reset(s.writer.base, s.writer.size);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(57u, reader.code);
  EXPECT_EQ(0x80000005u, reader.target);
  EXPECT_EQ(0x80000009u, reader.ReadU32());
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(16u, reader.code);
  EXPECT_EQ(0x80000005u, reader.target);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(0x80000006u, reader.target);
  EXPECT_FALSE(reader.NextPacket());
}

TEST(HGCommandStream, ACreateThenACommandToTheSameHandleSharesTheTarget) {
  Stream s;
  void* slot = s.writer.AllocCreateSeed(0x80000002u, 8, 8);
  HGCommandWriter::AddRefEntity(&s.writer, 0x80000002u);
  s.writer.WriteEndPacket();
  // Alignment word at the base, the seed at the next multiple of 8: 3 words.
  EXPECT_EQ(s.writer.base + 8, slot);
  EXPECT_EQ(8u, *reinterpret_cast<tl_uint32*>(s.writer.base));
  EXPECT_EQ((std::vector<tl_uint32>{(4u << 17) | 1, 0x80000002u, 0x10000u | 15, 0, 0}), s.Headers());
}

TEST(HGCommandStream, ASixteenAlignedSeedsPaddingCountsInTheLength) {
  Stream s;
  ASSERT_EQ(0u, reinterpret_cast<tl_size>(s.writer.cursor) % 16);
  void* slot = HGCommandWriter::AllocCreateSeedAligned32(&s.writer, 0x80000000u);
  EXPECT_EQ(s.writer.base + 16, slot);  // alignment word, 12 bytes of padding
  EXPECT_EQ(16u, *reinterpret_cast<tl_uint32*>(s.writer.base));
  // The slot holds the 36-byte seed of this machine rounded to 48: L = (16 + 48) / 4.
  EXPECT_EQ((16u << 17) | 1, s.Headers()[0]);
  EXPECT_EQ(s.writer.base + 64, s.writer.cursor);
  EXPECT_EQ(s.writer.cursor, s.writer.packetStart);
}

TEST(HGCommandStream, TheNamedCreateWritersWidenTheClassIdentity) {
  struct Case {
    void* (*write)(HGCommandWriter*, tl_uint32);
    tl_size slotOffset;
    tl_uint32 words;  // alignment word, padding and slot
  };
  const Case cases[] = {
      {&HGCommandWriter::AllocCreateSeed4, 8, 4},    // 8-byte slot
      {&HGCommandWriter::AllocCreateSeed8, 8, 6},    // 16
      {&HGCommandWriter::AllocCreateSeed16, 8, 8},   // 24: identity and three words
      {&HGCommandWriter::AllocCreateSeed648, 8, 166},
      {&HGCommandWriter::AllocCreateSeedAligned48, 16, 20},  // 52 rounded to 64
  };
  for (const Case& c : cases) {
    Stream s;
    void* slot = c.write(&s.writer, 0x80000004u);
    EXPECT_EQ(s.writer.base + c.slotOffset, slot);
    EXPECT_EQ((c.words << 17) | 1, s.Headers()[0]);
    EXPECT_EQ(0x80000004u, s.Headers()[1]);
  }
}

TEST(HGCommandStream, PayloadFieldsFollowTheirOwnAlignment) {
  Stream s;
  int target = 0;
  s.writer.BeginPacket(8, 0x80000001u);
  s.writer.PutU8(7);          // at 0
  s.writer.PutU16(0x1234);    // at 2
  s.writer.PutAddress(&target);  // at 8
  s.writer.PutU8(9);          // at 16
  s.writer.EndPacket();
  EXPECT_EQ((5u << 17) | 8, s.Headers()[0]);
  HGCommandWriter::PushCmd21Byte(&s.writer, 0x80000001u, 1);
  EXPECT_EQ((1u << 17) | 0x10000u | 21, s.Headers()[2]);
  s.writer.WriteEndPacket();

  HGCommandReader reader;
  reader.Reset(s.writer.base, s.writer.size);
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(7, reader.ReadU8());
  EXPECT_EQ(0x1234, reader.ReadU16());
  EXPECT_EQ(&target, reader.ReadAddress());
  EXPECT_EQ(9, reader.ReadU8());
  ASSERT_TRUE(reader.NextPacket());
  EXPECT_EQ(s.writer.base + 20, reader.cursor);
  EXPECT_EQ(1, reader.ReadU8());
}

TEST(HGCommandStream, APacketThatWouldReachTheHeadersStopsWithAClearMessage) {
  Stream s(256);
  const char kText[] = "HG command buffer overflow: the frame's commands do not fit in the 256-byte command buffer.";
  // 12 one-word packets with target words: 48 payload bytes, 96 header bytes.
  for (int i = 0; i < 12; ++i) HGCommandWriter::PushCmd56(&s.writer, 0x80000000u + (i & 1), 1);
  tl_uint32* header = s.writer.header;
  tl_uint8 before[256];
  std::memcpy(before, s.writer.base, 256);
  EXPECT_EQ(kText, gwtest::PanicText([&] {
              s.writer.BeginPacket(7, 0x80000003u);
              s.writer.PutBytes(before, 100);
            }));
  EXPECT_EQ(header, s.writer.header);
  EXPECT_EQ(0, std::memcmp(before + 48, s.writer.base + 48, 256 - 48));  // nothing overwritten
  // Empty packets fill the header room until the end packet alone fits.
  Stream t(64);
  EXPECT_EQ("HG command buffer overflow: the frame's commands do not fit in the 64-byte command buffer.",
            gwtest::PanicText([&] {
              for (int i = 0; i < 64; ++i) HGCommandWriter::ReleaseEntity(&t.writer, 0x80000000u + i);
            }));
  t.writer.WriteEndPacket();  // still room for the end
}

TEST(HGCommandStream, AnEmptyOrCreatePacketThatDoesNotFitLeavesTheRecordAsItsBeginWould) {
  // Packets written in one call until one does not fit: that one leaves the header
  // cursor where it was and the code (with the flag when its target is the previous one)
  // and the target as BeginPacket would have set them.
  struct Case {
    const char* name;
    bool create;
    bool sameTarget;
  };
  const Case cases[] = {
      {"release, one target", false, true},
      {"release, new targets", false, false},
      {"create, one target", true, true},
      {"create, new targets", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Stream s(96);
    tl_uint32 handle = 0;
    tl_uint32* header = nullptr;
    const std::string text = gwtest::PanicText([&] {
      for (tl_uint32 i = 0; i < 64; ++i) {
        handle = c.sameTarget ? 0x80000007u : 0x80000000u + i;
        header = s.writer.header;
        if (c.create) {
          s.writer.AllocCreateSeed(handle, 8, 8);
        } else {
          HGCommandWriter::ReleaseEntity(&s.writer, handle);
        }
      }
    });
    EXPECT_EQ("HG command buffer overflow: the frame's commands do not fit in the 96-byte command buffer.", text);
    EXPECT_EQ(header, s.writer.header);
    EXPECT_EQ(handle, s.writer.target);
    EXPECT_EQ((c.create ? kHGCmdCreate : kHGCmdRelease) | (c.sameTarget ? kHGSameTargetFlag : 0u), s.writer.code);
  }
}

}  // namespace hg_command_stream_test
