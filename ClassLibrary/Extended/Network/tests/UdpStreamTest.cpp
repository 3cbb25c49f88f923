#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/Common/Udp/UDPStreams.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace {

using TLNWD::UDPInputStream;
using TLNWD::UDPOutputStream;

class UdpStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
    TLNWD::UDPIOStreamFactory factory;
    in_ = static_cast<UDPInputStream*>(factory.CreateInputStream());
    out_ = static_cast<UDPOutputStream*>(factory.CreateOutputStream());
    ASSERT_NE(in_, nullptr);
    ASSERT_NE(out_, nullptr);
    in_->AddReference();
    out_->AddReference();
  }
  void TearDown() override {
    in_->ReleaseReference();
    out_->ReleaseReference();
    ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  }
  static std::vector<tl_uint8> Datagram(const std::string& payload) {
    std::vector<tl_uint8> d = {0xF5, 0x02};
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
  }
  std::string Sent() {
    tl_uint32 length = out_->GetNextPacketLength();
    auto packet = out_->GetNextPacket();
    if (!packet.first) return {};
    std::string bytes(reinterpret_cast<const char*>(packet.first), length);
    out_->ConsumePacket();
    return bytes;
  }

  UDPInputStream* in_ = nullptr;
  UDPOutputStream* out_ = nullptr;
};

TEST(UdpRingTest, CapacityIsTheSizePlusOneAndBlocksComeInOrder) {
  ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
  {
    TLNWD::UDPRingBuffer ring;
    ASSERT_TRUE(ring.Allocate(TLNWD::GetNetworkService()->GetAllocator(), 15));
    EXPECT_FALSE(ring.Allocate(TLNWD::GetNetworkService()->GetAllocator(), 15));
    EXPECT_EQ(ring.Capacity(), 16u);
    EXPECT_EQ(ring.FreeBytes(), 15u);
    // Wrap-around copies.
    ring.AdvanceWrite(12);
    ring.AdvanceRead(12);
    ring.WriteAt("abcdefgh", 8, 0);
    ring.AdvanceWrite(8);
    EXPECT_EQ(ring.Used(), 8u);
    EXPECT_EQ(ring.Contiguous(8, 0), nullptr);
    EXPECT_NE(ring.Contiguous(4, 0), nullptr);
    char out[9] = {};
    ring.ReadAt(out, 8, 0);
    EXPECT_STREQ(out, "abcdefgh");
    // Blocks: at most half the ring; a block that does not fit before the end starts at 0.
    ring.Reset();
    EXPECT_EQ(ring.Reserve(9), nullptr);
    tl_uint8* a = ring.Reserve(6);
    tl_uint8* b = ring.Reserve(6);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a + 6);
    EXPECT_EQ(ring.Reserve(6), nullptr);  // would run into the unreleased first block
    ring.Release(a, 6);
    tl_uint8* c = ring.Reserve(5);
    EXPECT_EQ(c, a);  // wrapped to the start, ends before the read index
    // Blocks filling the ring up to its very end while the read index is 0: the last one
    // is refused, as it would make the full ring look empty and the next block overlap.
    ring.Reset();
    tl_uint8* d = ring.Reserve(7);
    tl_uint8* e = ring.Reserve(8);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(ring.Reserve(1), nullptr);
    EXPECT_EQ(ring.Reserve(8), nullptr);
    ring.Release(d, 7);
    EXPECT_EQ(ring.Reserve(1), e + 8);  // with the read index moved on it fits
  }
  ASSERT_TRUE(TLNW::FinalizeNetwork(false));
}

TEST_F(UdpStreamTest, DatagramsArriveOneByOneAndBadOnesAreRefused) {
  ASSERT_TRUE(in_->Open(64));
  bool readable = false;
  auto first = Datagram("hello"), second = Datagram("world!");
  EXPECT_EQ(in_->Deliver(first.data(), static_cast<tl_uint32>(first.size()), &readable), 5u);
  EXPECT_TRUE(readable);
  EXPECT_EQ(in_->Deliver(second.data(), static_cast<tl_uint32>(second.size()), &readable), 6u);
  const tl_uint8 two[] = {0xF5, 0x02}, foreign[] = {0xF5, 0x03, 'x'};
  EXPECT_EQ(in_->Deliver(two, 2, &readable), 0u);
  EXPECT_FALSE(readable);
  EXPECT_EQ(in_->Deliver(foreign, 3, &readable), 0u);
  // A read larger than the packet stops at its end.
  char buffer[32] = {};
  EXPECT_EQ(in_->Read(buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  EXPECT_EQ(in_->GetRemaining(), 6u);
  EXPECT_EQ(in_->Skip(2), 2);
  EXPECT_EQ(in_->Read(buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), "rld!");
  EXPECT_FALSE(in_->IsReadable());
  // A full ring drops the datagram and keeps what it holds.
  std::vector<tl_uint8> big = Datagram(std::string(61, 'x'));
  EXPECT_EQ(in_->Deliver(big.data(), static_cast<tl_uint32>(big.size()), &readable), 0u);
  // With the header flag off datagrams are stored as they are.
  in_->SetHeaderFlag(false);
  EXPECT_EQ(in_->Deliver(two, 2, &readable), 2u);
  EXPECT_EQ(in_->Read(buffer, sizeof buffer), 2);
  // Shut, stored packets still read; closed, reads fail; reopened, the old ring is reused.
  EXPECT_EQ(in_->Deliver("ab", 2, &readable), 2u);
  in_->Shut();
  EXPECT_TRUE(in_->IsOpen());
  EXPECT_EQ(in_->Read(buffer, sizeof buffer), 2);
  in_->Close();
  EXPECT_EQ(in_->Read(buffer, sizeof buffer), -1);
  EXPECT_THROW(in_->Deliver("ab", 2, &readable), tessaline2::TLPanicException);
  ASSERT_TRUE(in_->Open(4096));
  std::vector<tl_uint8> fits(59, 'y');
  EXPECT_EQ(in_->Deliver(fits.data(), 59, &readable), 59u);  // 59 + 4 fills the 64-byte ring
  EXPECT_EQ(in_->Deliver("z", 1, &readable), 0u);
  EXPECT_THROW(in_->Open(64), tessaline2::TLPanicException);
}

TEST_F(UdpStreamTest, PacketsLeaveWithTheMarkAndWithinTheirLimit) {
  out_->SetMaxPacketSize(12);
  ASSERT_TRUE(out_->Open(40));
  EXPECT_FALSE(out_->HasPendingPacket());
  EXPECT_EQ(out_->GetNextPacketLength(), 0u);
  EXPECT_EQ(out_->GetWritableSize(), 10u);  // the packet's room less the 2 header bytes
  EXPECT_EQ(out_->Write("0123456789X", 11), 0);  // k + 2 above the limit: nothing written
  EXPECT_EQ(out_->Write("abc", 3), 3);
  EXPECT_EQ(out_->Write("0123456789", 8), 0);  // beyond the room left in the packet
  EXPECT_EQ(out_->Write("de", 2), 2);
  EXPECT_EQ(out_->GetNextPacketLength(), 0u);  // not flushed yet
  out_->Flush();
  EXPECT_TRUE(out_->HasPendingPacket());
  EXPECT_EQ(out_->Write("fg", 2), 2);
  out_->Flush();
  EXPECT_EQ(Sent(), std::string("\xF5\x02" "abcde", 7));
  // Right after a consume the stream still answers pending.
  EXPECT_TRUE(out_->HasPendingPacket());
  EXPECT_EQ(Sent(), std::string("\xF5\x02" "fg", 4));
  EXPECT_TRUE(out_->HasPendingPacket());
  EXPECT_EQ(out_->GetNextPacketLength(), 0u);
  EXPECT_FALSE(out_->HasPendingPacket());
}

TEST_F(UdpStreamTest, APacketAcrossTheRingsEndComesWholeAndAnUnflushedOneIsCut) {
  out_->SetMaxPacketSize(20);
  ASSERT_TRUE(out_->Open(40));
  // Move the indices near the end of the 41-byte ring with one packet sent.
  std::string filler(16, 'f');
  ASSERT_EQ(out_->Write(filler.data(), 16), 16);
  out_->Flush();
  EXPECT_EQ(Sent().size(), 18u);
  std::string text = "0123456789abcdef";
  ASSERT_EQ(out_->Write(text.data(), 16), 16);
  out_->Flush();
  EXPECT_EQ(Sent(), "\xF5\x02" + text);
  // A packet still being written becomes the next to send once all complete ones went.
  ASSERT_EQ(out_->Write("tail", 4), 4);
  EXPECT_EQ(out_->GetNextPacketLength(), 0u);
  out_->Flush();
  EXPECT_EQ(Sent(), std::string("\xF5\x02" "tail", 6));
  // Closing keeps queued packets; CompleteClose empties and allows a new Open.
  ASSERT_EQ(out_->Write("x", 1), 1);
  out_->Flush();
  out_->Close();
  EXPECT_FALSE(out_->IsOpen());
  EXPECT_EQ(out_->Write("y", 1), 0);
  EXPECT_EQ(Sent(), std::string("\xF5\x02" "x", 3));
  out_->CompleteClose();
  EXPECT_THROW(out_->CompleteClose(), tessaline2::TLPanicException);
  ASSERT_TRUE(out_->Open(40));
  EXPECT_EQ(out_->GetNextPacket().second, 1);
}

}  // namespace
