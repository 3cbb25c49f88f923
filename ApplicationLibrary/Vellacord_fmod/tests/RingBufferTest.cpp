/*
 * Exercises a byte ring that carries framed messages, from raw reads and writes up to the drain
 * that hands messages to a callback. A message is an 8 byte header, holding a code, the total size
 * and a command, followed by its payload. Posting checks the header and takes the message whole or
 * not at all; peeking takes the header out and keeps it pending until the message is read or
 * drained. Draining covers what was in the ring at its start, skips messages above the size limit
 * and stops at a damaged header.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCRingBuffer.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLVC;

namespace {

// A message of size bytes whose payload counts up from seed.
std::vector<tl_uint8> Message(tl_uint16 size, tl_uint8 seed = 1, tl_uint8 command = 0) {
  std::vector<tl_uint8> m(size);
  VCMessageRecord<8> header;
  header.Begin(kVCCategoryCue, command, size);
  std::memcpy(m.data(), header.Data(), 8);
  // Byte i holds seed + i modulo 256, so with seed 1 the first payload byte, at index 8, is 9.
  // Different seeds make messages of equal size distinguishable.
  for (tl_uint32 i = 8; i < size; ++i) m[i] = static_cast<tl_uint8>(seed + i);
  return m;
}


}  // namespace

class SoundRing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ring.Allocate(64, TLGetDefaultHeap())); }
  // Reads the next message whole; empty when there is none.
  std::vector<tl_uint8> Next() {
    // The size includes the header, so the buffer has room for the whole message.
    const tl_uint32 size = ring.PeekMessageSize();
    if (size == 0) return {};
    std::vector<tl_uint8> out(size);
    EXPECT_TRUE(ring.ReadMessage(out.data(), size));
    return out;
  }
  VCMessageRingBuffer ring;
};


TEST_F(SoundRing, AnExactFitIsAcceptedAndOneByteMoreRefusedWithTheRingUnchanged) {
  EXPECT_TRUE(ring.PostMessage(Message(40).data()));
  // 40 + 25 is 65, one more than the capacity. The checks below show that nothing was partly
  // written: the used bytes and both offsets are as before.
  EXPECT_FALSE(ring.PostMessage(Message(25).data()));
  EXPECT_EQ(40u, ring.GetUsedBytes());
  EXPECT_EQ(40u, ring.GetWriteOffset());
  EXPECT_EQ(0u, ring.GetReadOffset());
  EXPECT_TRUE(ring.PostMessage(Message(24).data()));
  // A completely full ring must report 64 used bytes and not look empty.
  EXPECT_EQ(64u, ring.GetUsedBytes());
  EXPECT_EQ(Message(40), Next());
  EXPECT_EQ(Message(24), Next());
  EXPECT_EQ(0u, ring.GetUsedBytes());
}

TEST_F(SoundRing, AMessageCrossingTheEndReadsBackIdentical) {
  ASSERT_TRUE(ring.PostMessage(Message(48, 3).data()));
  EXPECT_EQ(Message(48, 3), Next());
  // Written 16 bytes at the end and 20 at the start.
  const std::vector<tl_uint8> crossing = Message(36, 9);
  ASSERT_TRUE(ring.PostMessage(crossing.data()));
  // The write starts at 48, and 48 + 36 - 64 is 20.
  EXPECT_EQ(20u, ring.GetWriteOffset());
  EXPECT_EQ(crossing, Next());
  EXPECT_EQ(20u, ring.GetReadOffset());
}

TEST_F(SoundRing, AHeaderSplitAtTheEndReadsBack) {
  ASSERT_TRUE(ring.PostMessage(Message(60).data()));
  Next();
  const std::vector<tl_uint8> split = Message(12, 7);  // header bytes 0-3 at the end, 4-7 at the start
  ASSERT_TRUE(ring.PostMessage(split.data()));
  EXPECT_EQ(split, Next());
}

TEST_F(SoundRing, PeekOnAnEmptyRingGivesZeroAndNoPendingHeader) {
  EXPECT_EQ(0u, ring.PeekMessageSize());
  EXPECT_FALSE(ring.HasPendingHeader());
  tl_uint8 out[16];
  EXPECT_FALSE(ring.ReadMessage(out, sizeof out));
  EXPECT_FALSE(ring.SkipMessage());
}

TEST_F(SoundRing, PostRefusesWhatIsNoWholeMessage) {
  EXPECT_FALSE(ring.PostMessage(static_cast<const void*>(nullptr)));
  std::vector<tl_uint8> wrongCode = Message(12);
  // Flips one bit of the code at the start of the header; the size is still valid.
  wrongCode[0] ^= 1;
  EXPECT_FALSE(ring.PostMessage(wrongCode.data()));
  // Sizes below the header's or above the capacity could never be read back as sent.
  for (tl_uint16 size : {0, 4, 7, 65, 0xFFFF}) {
    // The buffer never gets smaller than a header, so that the size field can be written and read
    // even when the claimed size is 0, 4 or 7.
    std::vector<tl_uint8> m = Message(size < 8 ? 8 : size);
    std::memcpy(m.data() + 4, &size, 2);
    EXPECT_FALSE(ring.PostMessage(m.data())) << size;
  }
  EXPECT_EQ(0u, ring.GetUsedBytes());
}

// Works on raw bytes below the message layer. A refused read or skip must consume nothing, or the
// later "cdef" would come out shifted.
TEST_F(SoundRing, ReadAndSkipRefuseMoreThanTheUsedBytes) {
  ASSERT_TRUE(ring.Write("abcdef", 6));
  char out[8] = {};
  EXPECT_FALSE(ring.Read(out, 7));
  EXPECT_FALSE(ring.Skip(7));
  EXPECT_EQ(6u, ring.GetUsedBytes());
  EXPECT_TRUE(ring.Skip(2));
  EXPECT_TRUE(ring.Read(out, 4));
  EXPECT_STREQ("cdef", out);
  EXPECT_FALSE(ring.Read(out, 1));
}

TEST_F(SoundRing, AllocateOfTheSameCapacityKeepsTheContents) {
  ASSERT_TRUE(ring.PostMessage(Message(12).data()));
  EXPECT_TRUE(ring.Allocate(64, TLGetDefaultHeap()));
  EXPECT_EQ(Message(12), Next());
  // Message 12 has been read by now, so nothing is in the ring when the capacity changes.
  EXPECT_TRUE(ring.Allocate(128, TLGetDefaultHeap()));
  EXPECT_EQ(128u, ring.GetCapacity());
}

namespace {

struct Drained {
  std::vector<std::vector<tl_uint8>> messages;
  VCMessageRingBuffer* ring = nullptr;
  bool postFromHandler = false;
};

// Copies each message out so that it can be compared after the drain. The flag is cleared before
// posting, so the handler adds one message rather than one per call.
void Collect(void* context, const VCMessageView& m) {
  Drained& d = *static_cast<Drained*>(context);
  d.messages.emplace_back(m.Data(), m.Data() + m.GetSize());
  if (d.postFromHandler) {
    d.postFromHandler = false;
    d.ring->PostMessage(Message(12, 0, 99).data());
  }
}

}  // namespace

// The limit is 1024 bytes, inclusive. The message of 1025 is removed from the ring but neither
// delivered nor counted, hence 2 and not 3.
TEST(RingDrain, AMessageAboveTheLimitIsSkippedAndTheNextOneRead) {
  VCMessageRingBuffer ring;
  ASSERT_TRUE(ring.Allocate(4096, TLGetDefaultHeap()));
  ASSERT_TRUE(ring.PostMessage(Message(1025).data()));
  ASSERT_TRUE(ring.PostMessage(Message(1024, 5).data()));
  ASSERT_TRUE(ring.PostMessage(Message(12, 6).data()));
  Drained d;
  EXPECT_EQ(2u, VCDrainMessages(ring, &Collect, &d));
  ASSERT_EQ(2u, d.messages.size());
  EXPECT_EQ(Message(1024, 5), d.messages[0]);
  EXPECT_EQ(Message(12, 6), d.messages[1]);
  EXPECT_EQ(0u, ring.GetUsedBytes());
}

TEST(RingDrain, AMessagePostedDuringABatchWaitsForTheNextDrain) {
  VCMessageRingBuffer ring;
  ASSERT_TRUE(ring.Allocate(256, TLGetDefaultHeap()));
  ASSERT_TRUE(ring.PostMessage(Message(12, 1, 1).data()));
  ASSERT_TRUE(ring.PostMessage(Message(12, 2, 2).data()));
  Drained d;
  d.ring = &ring;
  d.postFromHandler = true;
  // Two messages were waiting at the start, so two are handled; the 12 bytes posted by the handler
  // stay for the next call. Without this bound, a handler that posts its message again would keep
  // the drain running forever.
  EXPECT_EQ(2u, VCDrainMessages(ring, &Collect, &d));
  EXPECT_EQ(12u, ring.GetUsedBytes());
  EXPECT_EQ(1u, VCDrainMessages(ring, &Collect, &d));
  ASSERT_EQ(3u, d.messages.size());
  EXPECT_EQ(99, d.messages[2][7]);
}

TEST(RingDrain, ADamagedHeaderEndsTheBatch) {
  VCMessageRingBuffer ring;
  ASSERT_TRUE(ring.Allocate(64, TLGetDefaultHeap()));
  // Bytes that did not come through PostMessage: a header claiming 4 bytes.
  std::vector<tl_uint8> bad = Message(8);
  const tl_uint16 four = 4;
  std::memcpy(bad.data() + 4, &four, 2);
  // Write skips the checks that PostMessage makes, which would refuse a size of 4.
  ASSERT_TRUE(ring.Write(bad.data(), 8));
  ASSERT_TRUE(ring.PostMessage(Message(12).data()));
  Drained d;
  EXPECT_EQ(0u, VCDrainMessages(ring, &Collect, &d));
  EXPECT_FALSE(ring.HasPendingHeader());
  // The damaged header was consumed and not left pending, so the next drain starts right at the
  // following message.
  EXPECT_EQ(1u, VCDrainMessages(ring, &Collect, &d));
  // A wrong code ends the batch the same way.
  std::vector<tl_uint8> wrong = Message(12);
  wrong[1] = 'X';
  ASSERT_TRUE(ring.Write(wrong.data(), 12));
  EXPECT_EQ(0u, VCDrainMessages(ring, &Collect, &d));
}

TEST(RingMessages, PointerFieldsKeepAllSixtyFourBits) {
  // Both halves of the address are nonzero, so a field cut to 32 bits would show. The pointer is
  // compared but never dereferenced.
  const void* address = reinterpret_cast<const void*>(static_cast<uintptr_t>(0x123456789ABCDEF0ull));
  const auto m = VCBuildImageMessage(VCMsg::kRpcImage, address, 77);
  const VCMessageView v = m.View();
  EXPECT_EQ(kVCMessageCode, v.GetCode());
  EXPECT_EQ(24, v.GetSize());
  EXPECT_EQ(kVCCategoryManager, v.GetCategory());
  EXPECT_EQ(11, v.GetCommand());
  EXPECT_EQ(address, v.Ptr(VCMsg::kImageAt));
  EXPECT_EQ(77u, v.U32(VCMsg::kImageSizeAt));
  EXPECT_EQ('V', v.Data()[3]);  // little-endian: "SMCV" in memory
  EXPECT_EQ('S', v.Data()[0]);
}

TEST(RingDrain, ManyMessagesOfMixedSizesDrainInOrder) {
  VCMessageRingBuffer ring;
  ASSERT_TRUE(ring.Allocate(1 << 20, TLGetDefaultHeap()));
  std::vector<std::vector<tl_uint8>> sent;
  for (int i = 0; i < 600; ++i) {
    // Multiples of 7 get exactly the limit and are kept, other multiples of 5 get 1500 and are
    // skipped, the rest stay between 12 and 911. So 35 gives 1024, 25 gives 1500 and 1 gives 49.
    // Together they fit the ring of 1 MiB, so no post is refused.
    const tl_uint16 size = static_cast<tl_uint16>(i % 7 == 0 ? 1024 : i % 5 == 0 ? 1500 : 12 + (i * 37) % 900);
    sent.push_back(Message(size, static_cast<tl_uint8>(i), static_cast<tl_uint8>(i)));
    ASSERT_TRUE(ring.PostMessage(sent.back().data()));
  }
  Drained d;
  VCDrainMessages(ring, &Collect, &d);
  std::vector<std::vector<tl_uint8>> expected;
  for (const auto& m : sent)
    if (m.size() <= kVCMessageMaxSize) expected.push_back(m);
  EXPECT_EQ(expected, d.messages);
  EXPECT_EQ(0u, ring.GetUsedBytes());
}

TEST(RingDrain, AHeaderAlreadyPeekedIsFinishedFirst) {
  VCMessageRingBuffer ring;
  ASSERT_TRUE(ring.Allocate(256, TLGetDefaultHeap()));
  ASSERT_TRUE(ring.PostMessage(Message(20, 1, 1).data()));
  ASSERT_TRUE(ring.PostMessage(Message(16, 2, 2).data()));
  // The peek has already taken the first 8 bytes. The drain must continue with that pending
  // header; reading a new one here would take payload bytes for a header.
  EXPECT_EQ(20u, ring.PeekMessageSize());
  Drained d;
  EXPECT_EQ(2u, VCDrainMessages(ring, &Collect, &d));
  ASSERT_EQ(2u, d.messages.size());
  EXPECT_EQ(Message(20, 1, 1), d.messages[0]);
  EXPECT_EQ(Message(16, 2, 2), d.messages[1]);
  EXPECT_FALSE(ring.HasPendingHeader());
}
