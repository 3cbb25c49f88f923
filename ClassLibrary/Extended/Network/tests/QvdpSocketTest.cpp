/*
 * Runs pairs of reliable datagram sockets against each other inside one process and checks what
 * reaches the wire, the events raised and the state of each channel. Two endpoints are joined by a
 * link; a test steps the link, which moves datagrams and time forward together, or repeats steps
 * until a condition holds. The link's hook can change or drop a datagram, its cut flag stops the
 * traffic, and crafted datagrams are handed straight to an endpoint's UDP side. Time comes from a
 * replaced clock, so time-outs of many seconds pass without waiting. The connecting side uses the
 * id it gets from connecting, the accepting side's first channel is 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/Network/tests/QvdpTestSupport.h"

namespace qvdp_test {

using gwtest::QvdpEndpoint;
using gwtest::QvdpLink;
using gwtest::QvdpNow;
using gwtest::WireSeq;
using gwtest::WireType;
using TLNWD::QVDPChannel;

constexpr tl_uint32 kIpA = 0x0A000001, kIpB = 0x0A000002;

// Builds a raw datagram to hand to an endpoint without passing the link. The header takes 7 bytes
// and acknowledges number 0; the payload follows it, so an 8-byte SYN body gives 15 bytes, the
// size the SYN checks look for.
std::vector<tl_uint8> Datagram(tl_uint16 seq, tl_uint8 type, const std::vector<tl_uint8>& payload = {}) {
  std::vector<tl_uint8> bytes(7);
  TLNWD::QvdpWriteHeader(bytes.data(), seq, 0, type, 255);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// Makes text that can be computed again from index and size, so the reading side needs no copy of
// what was sent. Message(1, 3) starts at offset 7 and gives "hij". It holds letters and no zero
// bytes, and a size of at least 1 is never empty, which lets the tests take an empty read as
// "nothing there".
std::string Message(int index, size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (index * 7 + i) % 26);
  return text;
}

class QvdpSocketTest : public ::testing::Test {
 protected:
  // The clock belongs to the network service, so it can be replaced only once the network is
  // initialized.
  void SetUp() override {
    ASSERT_TRUE(TLNW::InitializeNetwork(nullptr));
    TLNWD::GetNetworkService()->SetClock(&gwtest::QvdpClock);
  }
  // Undoes SetUp in reverse: the clock is reset while the service still exists. Endpoints are
  // locals of the test bodies and are gone before this runs.
  void TearDown() override {
    TLNWD::GetNetworkService()->SetClock(nullptr);
    TLNW::FinalizeNetwork(false);
  }
};

// ---- set-up ----

TEST_F(QvdpSocketTest, SynExchangeEstablishesBothSidesWithOpenEvents) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id = -1;
  ASSERT_TRUE(link.Connect(&id));
  EXPECT_EQ(a.State(id), QVDPChannel::kEstablished);
  EXPECT_EQ(b.State(0), QVDPChannel::kEstablished);
  EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_OPEN), 1);
  EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_OPEN), 1);
  // Each side sent one SYN (with its buffer size) and the passive one acknowledged ours.
  auto synA = a.SentOfType(2), synB = b.SentOfType(2);
  ASSERT_EQ(synA.size(), 1u);
  ASSERT_EQ(synB.size(), 1u);
  EXPECT_EQ(synA[0].size(), 15u);
  // After the 7 header bytes come four mark bytes and then the buffer size, high byte first: 00 00
  // 40 00 is 16384, the value b reports as its peer's buffer below.
  EXPECT_EQ(std::vector<tl_uint8>(synA[0].begin() + 7, synA[0].end()),
            (std::vector<tl_uint8>{0x12, 0x10, 0x14, 0x12, 0x00, 0x00, 0x40, 0x00}));
  // The raw type byte is the SYN's 2 plus 48 for the acknowledgement it carries. SentOfType(2)
  // finds the packet all the same, so the type is compared without that part.
  EXPECT_EQ(synB[0][5], 50);  // carries the acknowledgement of our SYN
  EXPECT_EQ(TLNWD::QvdpAckOf(synB[0].data()), WireSeq(synA[0]));
  EXPECT_EQ(b.Channel(0)->peerBuffer(), 16384u);
  EXPECT_EQ(a.socket->GetCreationFlags(), TLNW::kCreateQvdp);
}

TEST_F(QvdpSocketTest, SynWithoutItsMarkChangesNothing) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  ASSERT_TRUE(b.socket->Bind(0, 5000));
  // Differs from a good SYN body in one byte, the last of the mark (0x13 instead of 0x12), so
  // length and buffer size cannot be the reason for ignoring it.
  const std::vector<tl_uint8> bad = {0x12, 0x10, 0x14, 0x13, 0, 0, 0x40, 0};
  b.udp->Receive(gwtest::Addr(kIpA, 4000), Datagram(100, 2, bad));
  b.udp->Receive(gwtest::Addr(kIpA, 4000), Datagram(100, 2, {0x12, 0x10}));  // too short to be one
  link.Step();
  EXPECT_EQ(b.State(0), QVDPChannel::kListening);
  EXPECT_TRUE(b.wire.empty());
  EXPECT_TRUE(b.events.events.size() <= 2u);  // the unknown-peer questions only
  EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_OPEN), 0);
  // On an established channel too.
  link.Step();
  b.wire.clear();
  QvdpEndpoint c(0x0A000003, 4100), d(0x0A000004, 5100);
  QvdpLink other(c, d);
  ASSERT_TRUE(other.Connect());
  // Noted before the bad SYN, numbered 700, comes in. An unchanged value afterwards shows that the
  // packet was dropped before its number entered the receive order.
  tl_uint16 received = d.Channel(0)->lastReceived();
  d.udp->Receive(gwtest::Addr(0x0A000003, 4100), Datagram(700, 2, bad));
  other.Step();
  EXPECT_EQ(d.State(0), QVDPChannel::kEstablished);
  EXPECT_EQ(d.Channel(0)->lastReceived(), received);
}

TEST_F(QvdpSocketTest, RefusedPeerGetsAResetAndItsCloseIsNotReported) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  // The answer 4 to the unknown-peer question makes b refuse. It then sends one reset (type 7) and
  // no SYN, and a learns of the refusal as a failed open.
  b.events.answers[TLNW::SOCKET_EVENT_UNKNOWN_PEER] = 4;
  ASSERT_TRUE(b.socket->Bind(0, 5000));
  tl_int32 id = a.socket->Connect(kIpB, 5000);
  ASSERT_GE(id, 0);
  ASSERT_TRUE(link.RunUntil([&] { return a.events.Count(TLNW::SOCKET_EVENT_OPEN_FAILED) > 0; }, 100));
  ASSERT_EQ(b.SentOfType(7).size(), 1u);
  EXPECT_TRUE(b.SentOfType(2).empty());
  // Further steps give a late close event time to appear. b never reported this channel open, so
  // it must not report it closed either.
  for (int i = 0; i < 20; ++i) link.Step();
  EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_CLOSE), 0);
  EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_OPEN), 0);
  EXPECT_EQ(b.State(0), QVDPChannel::kIdle);
}

TEST_F(QvdpSocketTest, HugeBufferSizeInAPeersSynIsClamped) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  link.pass = [](bool aToB, std::vector<tl_uint8>& bytes) {
    // Overwrites the last four bytes of b's SYN, its buffer size, with 0xFFFFFFFF. The length test
    // keeps the hook away from packets without the 8-byte body.
    if (!aToB && WireType(bytes) == 2 && bytes.size() == 15) std::fill(bytes.begin() + 11, bytes.end(), 0xFF);
    return true;
  };
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // The claimed 4294967295 is cut to 1073741824. The 4000-byte message sent next shows that the
  // channel still works with the clamped value.
  EXPECT_EQ(a.Channel(id)->peerBuffer(), 1u << 30);
  ASSERT_TRUE(a.Write(id, Message(3, 4000)));
  ASSERT_TRUE(link.RunUntil([&] { return b.socket->GetInputStream(0)->GetRemaining() == 4000; }, 100));
  EXPECT_EQ(b.Read(0), Message(3, 4000));
}

// ---- delivery ----

TEST_F(QvdpSocketTest, LargeMessageArrivesAsFragmentsAndIsReadableOnlyWhole) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const std::string message = Message(1, 5000);
  ASSERT_TRUE(a.Write(id, message));
  // Looked at on every pass of the condition: the readable count has to jump from 0 to 5000 with
  // no value in between, although the fragments arrive one by one.
  bool partialSeen = false;
  ASSERT_TRUE(link.RunUntil(
      [&] {
        TLIO::TLInputStream* in = b.socket->GetInputStream(0);
        tl_uint32 remaining = in->GetRemaining();
        partialSeen |= remaining != 0 && remaining != message.size();
        return remaining == message.size();
      },
      200));
  EXPECT_FALSE(partialSeen);
  EXPECT_EQ(b.Read(0), message);
  std::vector<tl_uint8> types;
  for (const auto& bytes : a.wire)
    if (WireType(bytes) == 4 || WireType(bytes) == 8) types.push_back(WireType(bytes));
  // With datagrams of at most 1232 bytes and a 7-byte header, a fragment carries up to 1225 bytes.
  // Four of them make 4900, and the last 100 bytes go in the type 4 packet that ends the message;
  // type 8 says that more follows.
  EXPECT_EQ(types, (std::vector<tl_uint8>{8, 8, 8, 8, 4}));
  for (const auto& bytes : a.wire) EXPECT_LE(bytes.size(), 1232u);
}

TEST_F(QvdpSocketTest, MessagesArriveWholeAndInOrderThroughLossAndReordering) {
  struct Case {
    const char* name;
    bool dropThird;
    bool reorder;
  };
  for (const Case& c : {Case{"every third dropped", true, false}, Case{"reordered", false, true},
                        Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
    QvdpLink link(a, b);
    tl_int32 id;
    ASSERT_TRUE(link.Connect(&id));
    int counter[2] = {0, 0};  // every third datagram of each direction
    // The bool picks the counter, so each direction loses its own third, sixth, ninth datagram.
    // One shared counter could let the traffic of one side decide which packets of the other are
    // lost.
    if (c.dropThird) link.pass = [&](bool aToB, std::vector<tl_uint8>&) { return ++counter[aToB] % 3 != 0; };
    link.reorder = c.reorder;
    const int kMessages = 40;
    int written = 0;
    std::vector<std::string> got;
    // An EXPECT, not an ASSERT, so that a run that gets stuck still reaches the printout of both
    // sides' state below.
    EXPECT_TRUE(link.RunUntil(
        [&] {
          while (written < kMessages && a.Write(id, Message(written, 1 + (written * 397) % 3000))) ++written;
          // Takes all messages that are ready. Lengths are 1 + (i * 397) % 3000, so at least 1,
          // and an empty string can end the loop without hiding a message. Message 8 for example
          // has 1 + 3176 % 3000 = 177 bytes.
          for (std::string m; !(m = b.Read(0)).empty();) got.push_back(m);
          return got.size() == static_cast<size_t>(kMessages);
        },
        20000, 20));
    // Bounded by what arrived as well, since the run above may have ended early with fewer than 40
    // messages.
    for (int i = 0; i < kMessages && i < static_cast<int>(got.size()); ++i)
      EXPECT_EQ(got[i], Message(i, 1 + (i * 397) % 3000)) << i;
    EXPECT_EQ(a.State(id), QVDPChannel::kEstablished);
    if (::testing::Test::HasFailure()) {
      printf("written %d got %zu a %d b %d unacked %u cwnd %llu rto %llu\n", written, got.size(), a.State(id), b.State(0),
             a.Channel(id) ? a.Channel(id)->unackedCount() : 0, a.Channel(id) ? (unsigned long long)a.Channel(id)->congestionWindow() : 0ull,
             a.Channel(id) ? (unsigned long long)a.Channel(id)->rto() : 0ull);
      for (int k = 0; k < 8; ++k) printf("a kind %d: %d  b: %d\n", k, a.events.Count(k), b.events.Count(k));
    }
    // The timeout stayed inside its bounds.
    EXPECT_GE(a.Channel(id)->rto(), 400u);
    EXPECT_LE(a.Channel(id)->rto(), 5000u);
  }
}

// Each message written only after the previous one was read and acknowledged: every one
// goes out exactly once, in turn, with nothing held back behind the acknowledged ones.
TEST_F(QvdpSocketTest, MessagesWrittenOneAtATimeEachGoOutOnceInTurn) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const int kMessages = 6;
  for (int i = 0; i < kMessages; ++i) {
    SCOPED_TRACE(i);
    const std::string message = Message(i, 64);
    ASSERT_TRUE(a.Write(id, message));
    std::string got;
    ASSERT_TRUE(link.RunUntil([&] { return !(got = b.Read(0)).empty(); }, 100));
    EXPECT_EQ(got, message);
    // The next write waits until nothing is unacknowledged, so each message finds an empty send
    // queue and none can share a turn with the one before.
    ASSERT_TRUE(link.RunUntil([&] { return a.Channel(id)->unackedCount() == 0; }, 100));
  }
  // 64 bytes fit in one packet, so every message is a single type 4 packet. Exactly six of them
  // means that nothing was sent twice.
  const auto data = a.SentOfType(4);
  ASSERT_EQ(data.size(), static_cast<size_t>(kMessages));
  for (int i = 1; i < kMessages; ++i) EXPECT_EQ(WireSeq(data[i]), TLNWD::QVDPSeq::Add(WireSeq(data[i - 1]), 1));
}

// A message written in pieces without a flush: its whole packets leave as they fill, in
// turn; the open last one waits for the flush and then completes the message.
TEST_F(QvdpSocketTest, WholePacketsOfAMessageStillBeingWrittenGoOutBeforeItsFlush) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // The length goes in as the size of the value, 4 bytes, and is passed by pointer like the value
  // itself.
  tl_int32 segment = 0, length = 4;
  ASSERT_TRUE(a.socket->GetOption(TLNWD::UDPSocketBase::kOptionMaxMessageSize, &segment, &length));
  const size_t payload = static_cast<size_t>(segment) - TLNWD::kQvdpHeaderSize;
  // Two full packets and half of a third. With a payload of 1225 bytes that is 2450 + 612 = 3062
  // bytes.
  const std::string message = Message(7, 2 * payload + payload / 2);
  TLIO::TLOutputStream* out = a.socket->GetOutputStream(id);
  ASSERT_NE(out, nullptr);
  // Pieces of 500 bytes do not line up with the packet size, so some writes have to end one packet
  // and begin the next.
  for (size_t at = 0; at < message.size(); at += 500) {
    const tl_int32 n = static_cast<tl_int32>(std::min<size_t>(500, message.size() - at));
    ASSERT_EQ(out->Write(message.data() + at, n), n);
  }
  ASSERT_TRUE(link.RunUntil([&] { return a.SentOfType(TLNWD::kQvdpMore).size() == 2; }, 100, 20));
  // Extra time in which the half-filled third packet would show itself if it left without the
  // flush.
  for (int i = 0; i < 20; ++i) link.Step(20);
  const auto more = a.SentOfType(TLNWD::kQvdpMore);
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(WireSeq(more[1]), TLNWD::QVDPSeq::Add(WireSeq(more[0]), 1));
  EXPECT_TRUE(a.SentOfType(TLNWD::kQvdpData).empty());
  // Two whole packets have left a, yet b offers nothing, because the packet that completes the
  // message is still held back.
  EXPECT_EQ(b.Read(0), "");
  out->Flush();
  std::string got;
  ASSERT_TRUE(link.RunUntil([&] { return !(got = b.Read(0)).empty(); }, 100, 20));
  EXPECT_EQ(got, message);
  const auto last = a.SentOfType(TLNWD::kQvdpData);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(WireSeq(last[0]), TLNWD::QVDPSeq::Add(WireSeq(more[1]), 1));
}

TEST_F(QvdpSocketTest, FullInputRingDropsAndTheSenderRetransmits) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000, 4096);
  QvdpLink link(a, b);
  // b claims a larger buffer than it has, so a sends more than b can store.
  link.pass = [](bool aToB, std::vector<tl_uint8>& bytes) {
    if (!aToB && WireType(bytes) == 2 && bytes.size() == 15) bytes[12] = 0x01;  // 65536 + 4096
    return true;
  };
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const int kMessages = 12;
  // 12 messages of 1000 bytes are far more than the 4096 bytes b can hold, but fit in the window
  // it claimed, so a takes every write.
  for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(a.Write(id, Message(i, 1000))) << i;
  // 600 ms without a read: b's ring fills up and has to turn packets away. They get through later,
  // when the loop below makes room.
  for (int i = 0; i < 30; ++i) link.Step(20);  // b does not read
  std::vector<std::string> got;
  ASSERT_TRUE(link.RunUntil(
      [&] {
        for (std::string m; !(m = b.Read(0)).empty();) got.push_back(m);
        return got.size() == static_cast<size_t>(kMessages);
      },
      5000, 50));
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(got[i], Message(i, 1000)) << i;
  // Each message is one packet here and the numbers do not come round within 12 of them, so a
  // number met a second time is a retransmission.
  std::set<tl_uint16> seen;
  int again = 0;
  for (const auto& bytes : a.wire)
    if (WireType(bytes) == 4 && !seen.insert(WireSeq(bytes)).second) ++again;
  EXPECT_GT(again, 0);
}

TEST_F(QvdpSocketTest, AcknowledgementsGoOutWhileNewDataWaitsForTheWindow) {
  // b's SYN states its true 4096 bytes this time. The 8000 bytes written by a therefore stop at
  // the window instead of being dropped on arrival.
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000, 4096);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // b does not read: a's data soon waits for b's window.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(a.Write(id, Message(i, 1000)));
  for (int i = 0; i < 20; ++i) link.Step(20);
  ASSERT_TRUE(a.Channel(id)->output()->HasPendingPacket());
  // b's own message is acknowledged all the same, and nothing is dropped.
  ASSERT_TRUE(b.Write(0, "ping"));
  QVDPChannel* channel = b.Channel(0);
  ASSERT_TRUE(link.RunUntil([&] { return a.socket->GetInputStream(id)->GetRemaining() == 4; }, 100, 20));
  ASSERT_TRUE(link.RunUntil(
      [&] { return channel->unackedCount() == 0 && channel->lastAcked() == channel->lastSequenceSent(); }, 100, 20));
  EXPECT_EQ(a.Read(id), "ping");
  // The value starts at 400 and grows when a time-out passes, so finding it unchanged shows that
  // "ping" was acknowledged the first time.
  EXPECT_EQ(b.Channel(0)->rto(), 400u);  // no time-out was needed
  std::vector<std::string> got;
  ASSERT_TRUE(link.RunUntil(
      [&] {
        for (std::string m; !(m = b.Read(0)).empty();) got.push_back(m);
        return got.size() == 8u;
      },
      500, 20));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], Message(i, 1000));
}

// The datagram socket asks for the next length, then takes the packet: what the writer
// closes in between waits for the next turn, and the announced datagram is the one taken.
TEST_F(QvdpSocketTest, PacketTakenIsTheOneWhoseLengthWasAnnounced) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  for (int i = 0; i < 3; ++i) link.Step(250);  // every acknowledgement out
  QVDPChannel* channel = b.Channel(0);
  // A copy of a packet b already has asks for an acknowledgement.
  const std::vector<tl_uint8> again = Datagram(channel->lastReceived(), TLNWD::kQvdpData, {'x'});
  bool readable = false;
  // Handed directly to the channel's input rather than through the socket, so no step runs and
  // nothing is sent before the output stream is questioned below.
  channel->input()->Deliver(again.data(), static_cast<tl_uint32>(again.size()), &readable);
  TLNWD::QVDPOutputStream* out = channel->output();
  // A length of 7 is a bare header: what is announced is an acknowledgement without data.
  ASSERT_EQ(out->GetNextPacketLength(), static_cast<tl_uint32>(TLNWD::kQvdpHeaderSize));
  // Now a data packet is ready too, of 7 + 17 = 24 bytes. Taking it here would break the promise
  // of 7 bytes that the caller was given.
  ASSERT_TRUE(b.Write(0, "written meanwhile"));
  const std::pair<const tl_uint8*, tl_uint8> taken = out->GetNextPacket();
  ASSERT_NE(taken.first, nullptr);
  EXPECT_EQ(taken.first[TLNWD::kQvdpType], TLNWD::kQvdpAck + TLNWD::kQvdpWithAck);
  // Ends the take. Only then is the stream free to choose the next packet, which is the message.
  out->ConsumePacket();
  // The message follows whole.
  ASSERT_TRUE(link.RunUntil([&] { return a.socket->GetInputStream(id)->GetRemaining() != 0; }, 50));
  EXPECT_EQ(a.Read(id), "written meanwhile");
}

// An announcement the protocol overtakes (the packet it named is acknowledged before it
// is taken) is not acted on: the take chooses afresh and finds nothing to send.
TEST_F(QvdpSocketTest, AnnouncementOvertakenByAnAcknowledgementIsDropped) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // From here nothing crosses the link, so the packet counts as sent at a but never reaches b.
  link.cut = true;
  ASSERT_TRUE(a.Write(id, "lost once"));
  link.Step(10);
  QVDPChannel* channel = a.Channel(id);
  ASSERT_EQ(channel->unackedCount(), 1u);
  // Kept because the acknowledgement built by hand below has to name exactly this packet.
  const tl_uint16 seq = channel->lastSequenceSent();
  // Its time-out passes: the packet waits to go again, and its length is announced.
  channel->Step(QvdpNow() + channel->rto());
  TLNWD::QVDPOutputStream* out = channel->output();
  // More than a header, so the retransmission with its data is what was announced, not an
  // acknowledgement.
  ASSERT_GT(out->GetNextPacketLength(), static_cast<tl_uint32>(TLNWD::kQvdpHeaderSize));
  // b's acknowledgement of it arrives first.
  std::vector<tl_uint8> ack(TLNWD::kQvdpHeaderSize);
  TLNWD::QvdpWriteHeader(ack.data(), 0, seq, TLNWD::kQvdpAck + TLNWD::kQvdpWithAck, 255);
  bool readable = false;
  // Takes the packet off the unacknowledged list between announcement and take, the moment at
  // which the announced length stops being true.
  ASSERT_NE(channel->input()->Deliver(ack.data(), static_cast<tl_uint32>(ack.size()), &readable), 0u);
  ASSERT_EQ(channel->unackedCount(), 0u);
  const std::pair<const tl_uint8*, tl_uint8> taken = out->GetNextPacket();
  EXPECT_EQ(taken.first, nullptr);
  // Called although the take gave nothing. The answer received afterwards shows that the stream
  // and the channel are still in order.
  out->ConsumePacket();
  link.cut = false;
  ASSERT_TRUE(b.Write(0, "answer"));
  ASSERT_TRUE(link.RunUntil([&] { return a.socket->GetInputStream(id)->GetRemaining() != 0; }, 50));
  EXPECT_EQ(a.Read(id), "answer");
}

// ---- sequences ----

TEST_F(QvdpSocketTest, SequencesWrapAndOldPacketsAreDuplicates) {
  // Numbers count modulo 4096 and a number up to 2048 behind is old. 2049 behind is the same as
  // 2047 ahead: 100 - 2049 wraps to 2147, which is new against 100, while 2148 is not.
  EXPECT_TRUE(TLNWD::QVDPSeq::IsNew(TLNWD::QVDPSeq::Add(100, -2049), 100));
  EXPECT_FALSE(TLNWD::QVDPSeq::IsNew(TLNWD::QVDPSeq::Add(100, -2048), 100));
  EXPECT_TRUE(TLNWD::QVDPSeq::IsNew(0, 4095));

  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // More than 4096 packets: the numbers wrap and every message still arrives in order.
  const int kMessages = 4300;
  int written = 0, read = 0;
  bool inOrder = true;
  ASSERT_TRUE(link.RunUntil(
      [&] {
        while (written < kMessages && a.Write(id, std::to_string(written))) ++written;
        for (std::string m; !(m = b.Read(0)).empty(); ++read) inOrder &= m == std::to_string(read);
        return read == kMessages;
      },
      20000));
  EXPECT_TRUE(inOrder);

  // 2048 behind is a duplicate answered with an acknowledgement; 2049 behind is new
  // (out of order, so reported).
  for (int i = 0; i < 5; ++i) link.Step(300);
  tl_uint16 last = b.Channel(0)->lastReceived();
  b.wire.clear();
  // Type 1 is the plain acknowledgement and type 3 the report of packets out of order. The
  // duplicate has to cause the first and not the second.
  b.udp->Receive(gwtest::Addr(kIpA, 4000), Datagram(TLNWD::QVDPSeq::Add(last, -2048), 4, {'x'}));
  link.Step(1);
  link.Step(1);
  EXPECT_EQ(b.SentOfType(1).size(), 1u);
  EXPECT_TRUE(b.SentOfType(3).empty());
  b.udp->Receive(gwtest::Addr(kIpA, 4000), Datagram(TLNWD::QVDPSeq::Add(last, -2049), 4, {'y'}));
  link.Step(1);
  EXPECT_EQ(b.SentOfType(3).size(), 1u);
}

TEST_F(QvdpSocketTest, ReconnectWithin120sStartsFiftyAfterTheOldSequence) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  ASSERT_TRUE(a.Write(id, "hello"));
  link.Step();
  tl_uint16 lastSent = a.Channel(id)->lastSequenceSent();
  ASSERT_TRUE(a.socket->Close(id));
  ASSERT_TRUE(link.RunUntil([&] { return a.State(id) == QVDPChannel::kIdle && b.State(0) == QVDPChannel::kIdle; }, 500));
  // Starts from the last number seen before the close and moves on to the FIN (type 6), which
  // takes a number of its own and is the last one a uses.
  tl_uint16 finSeq = lastSent;
  for (const auto& bytes : a.SentOfType(6)) finSeq = WireSeq(bytes);
  // Cleared so that the first SYN found later is the one of the second connection.
  a.wire.clear();
  link.Step(60000);
  ASSERT_TRUE(link.Connect(&id));
  auto syn = a.SentOfType(2);
  ASSERT_FALSE(syn.empty());
  // The addition wraps like any other: an old number of 4090 would give 4140 - 4096 = 44.
  EXPECT_EQ(WireSeq(syn[0]), TLNWD::QVDPSeq::Add(finSeq, 50));
}

// ---- timers ----

TEST_F(QvdpSocketTest, UnansweredSynFailsAfterTheConnectTimeout) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  link.cut = true;
  tl_int32 id = a.socket->Connect(kIpB, 5000);
  // Connect hands out an id at once, while the set-up is still under way. The outcome comes later
  // as an event.
  ASSERT_GE(id, 0);
  // 199 steps make 19900 ms, just short of the limit. The two steps after the checks go to 20100
  // ms and past it.
  for (int i = 0; i < 199; ++i) link.Step(100);
  EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_OPEN_FAILED), 0);
  EXPECT_GT(a.SentOfType(2).size(), 1u);  // SYNs go again
  link.Step(100);
  link.Step(100);
  EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_OPEN_FAILED), 1);
  EXPECT_EQ(a.State(id), QVDPChannel::kIdle);
}

TEST_F(QvdpSocketTest, IdlePeerIsDroppedUnlessKeepAlivesAreOff) {
  for (tl_int32 idle : {30000, 0}) {
    SCOPED_TRACE(idle);
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
    QvdpLink link(a, b);
    // Set before connecting, since the channel is to run with this value from its start: the idle
    // limit in milliseconds, or 0 for none.
    ASSERT_TRUE(a.SetInt(42, idle));
    tl_int32 id;
    ASSERT_TRUE(link.Connect(&id));
    // Lets the last packets of the set-up and their acknowledgements through, so the idle time
    // starts close to the cut.
    for (int i = 0; i < 10; ++i) link.Step(10);
    link.cut = true;
    a.wire.clear();
    // 29.5 s of silence stay below the limit of 30 s. The further second below goes past it.
    for (int i = 0; i < 295; ++i) link.Step(100);
    EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_CLOSE), 0);
    for (int i = 0; i < 10; ++i) link.Step(100);
    if (idle) {
      EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_CLOSE), 1);
      EXPECT_GE(a.SentOfType(5).size(), 10u);  // keep-alives every 2 s
    } else {
      // Another 100 s. With the limit off, the channel stays up and sends nothing at all, not even
      // keep-alives.
      for (int i = 0; i < 1000; ++i) link.Step(100);
      EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_CLOSE), 0);
      EXPECT_EQ(a.State(id), QVDPChannel::kEstablished);
      EXPECT_TRUE(a.wire.empty());
    }
  }
}

TEST_F(QvdpSocketTest, PacketNeverAcknowledgedDropsTheChannelWithItsBytes) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  for (int i = 0; i < 10; ++i) link.Step(10);
  link.cut = true;
  // Cleared so that the count of five below covers this one packet and its repeats.
  a.wire.clear();
  ASSERT_TRUE(a.Write(id, "lost"));
  ASSERT_TRUE(link.RunUntil([&] { return a.events.Count(TLNW::SOCKET_EVENT_CLOSE) > 0; }, 1000, 50));
  // Sent once and again four times; the fifth time-out drops the channel.
  EXPECT_EQ(a.SentOfType(4).size(), 5u);
  gwtest::QvdpRecorder::Event close{};
  for (const auto& e : a.events.events)
    if (e.kind == TLNW::SOCKET_EVENT_CLOSE) close = e;
  // 4 bytes in front of the packet, its 7-byte header and the 4 bytes of "lost" make 15, so the
  // text begins at offset 11.
  ASSERT_EQ(close.data.size(), 4u + 7 + 4);  // the held packet in its stored form
  EXPECT_EQ(std::string(close.data.begin() + 11, close.data.end()), "lost");
  EXPECT_EQ(a.SentOfType(7).size(), 1u);  // and the peer gets a reset
}

TEST_F(QvdpSocketTest, RetransmissionTimeoutStaysInItsBoundsAndBacksOff) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  EXPECT_EQ(a.Channel(id)->rto(), 400u);  // a fast loop: at least twice the delayed acknowledgement
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(a.Write(id, Message(i, 100)));
    // Each message meets a step of 700 ms, which feeds slow round trips into the estimate.
    link.Step(700);  // a slow one
    b.Read(0);
  }
  tl_uint64 before = a.Channel(id)->srtt();
  EXPECT_GE(a.Channel(id)->rto(), 400u);
  EXPECT_LE(a.Channel(id)->rto(), 5000u);
  link.cut = true;
  link.Step(1);  // what is already on its way arrives
  link.Step(1);
  // Read again because packets that were still under way at the cut may have changed the estimate.
  before = a.Channel(id)->srtt();
  ASSERT_TRUE(a.Write(id, "x"));
  tl_uint64 rto = a.Channel(id)->rto();
  // Sends "x" and nothing more. No time-out has passed yet, so the estimate has to be the same.
  link.Step(1);
  EXPECT_EQ(a.Channel(id)->srtt(), before);
  link.Step(rto);
  tl_uint64 after = a.Channel(id)->srtt();
  // A time-out doubles the smoothed round trip and holds it between 400 and 5000: 700 would become
  // 1400, 3000 would become 5000.
  EXPECT_EQ(after, std::min<tl_uint64>(std::max<tl_uint64>(2 * before, 400), 5000));
  EXPECT_GE(a.Channel(id)->rto(), 400u);
  EXPECT_LE(a.Channel(id)->rto(), 5000u);
  EXPECT_GT(a.Channel(id)->rto(), rto);
}

// ---- close ----

TEST_F(QvdpSocketTest, FinHandshakeClosesBothSidesWhicheverClosesFirst) {
  for (bool aFirst : {true, false}) {
    SCOPED_TRACE(aFirst);
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
    QvdpLink link(a, b);
    tl_int32 id;
    ASSERT_TRUE(link.Connect(&id));
    // Left unread when the close begins, so the closing exchange has to work with data still in
    // the channel, whichever side starts it.
    ASSERT_TRUE(a.Write(id, "before the end"));
    if (aFirst)
      a.socket->Close(id);
    else
      b.socket->Close(0);
    ASSERT_TRUE(link.RunUntil(
        [&] {
          if (b.State(0) == QVDPChannel::kPeerClosed || b.State(0) == QVDPChannel::kLastAck ||
              b.State(0) == QVDPChannel::kEstablished)
            b.Read(0);
          // A FIN closes one direction. The side that finds its peer closed has to call Close
          // itself, or the other would wait for the second FIN.
          if (a.State(id) == QVDPChannel::kPeerClosed) a.socket->Close(id);
          if (b.State(0) == QVDPChannel::kPeerClosed) b.socket->Close(0);
          return a.events.Count(TLNW::SOCKET_EVENT_CLOSE) == 1 && b.events.Count(TLNW::SOCKET_EVENT_CLOSE) == 1;
        },
        500));
    EXPECT_EQ(a.SentOfType(6).size(), 1u);
    EXPECT_EQ(b.SentOfType(6).size(), 1u);
    EXPECT_EQ(a.State(id), QVDPChannel::kIdle);
    EXPECT_EQ(b.State(0), QVDPChannel::kIdle);
  }
}

TEST_F(QvdpSocketTest, WithOption50NoFinIsSent) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  // Done before connecting. The option also changes which creation flags the socket reports.
  ASSERT_TRUE(a.SetInt(50, 1));
  EXPECT_EQ(a.socket->GetCreationFlags(), TLNW::kCreateQvdpUnordered);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  ASSERT_TRUE(a.Write(id, "data"));
  a.socket->Close(id);
  ASSERT_TRUE(link.RunUntil([&] { return a.events.Count(TLNW::SOCKET_EVENT_CLOSE) == 1; }, 200));
  // Close came right after the write, yet the message arrives: leaving out the FIN does not throw
  // away data already written.
  EXPECT_EQ(b.Read(0), "data");
  EXPECT_TRUE(a.SentOfType(6).empty());
}

TEST_F(QvdpSocketTest, SocketCloseEndsWithTheSocketNotOpen) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  // -1 stands for the whole socket instead of one channel. The call returns while channels are
  // still closing, so the socket goes through kClosing, refuses new connections there and needs
  // more steps to reach kNotOpen.
  EXPECT_TRUE(a.socket->Close(-1));
  EXPECT_EQ(a.socket->state(), TLNWD::QVDPSocket::kClosing);
  EXPECT_EQ(a.socket->Connect(kIpB, 5001), -1);
  ASSERT_TRUE(link.RunUntil([&] { return a.socket->state() == TLNWD::QVDPSocket::kNotOpen; }, 500));
  EXPECT_FALSE(a.socket->Update());
  EXPECT_FALSE(a.socket->IsConnected(-1));
}

// ---- congestion ----

TEST_F(QvdpSocketTest, SlowStartGrowsByAcknowledgedBytes) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  QVDPChannel* channel = a.Channel(id);
  ASSERT_EQ(channel->phase(), QVDPChannel::kSlowStart);
  tl_uint64 window = channel->congestionWindow();
  ASSERT_TRUE(a.Write(id, Message(0, 100)));
  ASSERT_TRUE(link.RunUntil([&] { return channel->unackedCount() == 0 && channel->lastAcked() == channel->lastSequenceSent(); }, 100));
  // The window grows by whole datagrams: 100 bytes of text and the 7-byte header.
  EXPECT_EQ(channel->congestionWindow(), window + 107);
}

TEST_F(QvdpSocketTest, ReportOfSeveralPacketsStartsRecoveryAndTheRecoveryPointEndsIt) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  for (int i = 0; i < 10; ++i) link.Step(10);
  // The first of four packets is lost once.
  bool dropped = false;
  tl_uint16 firstSeq = 0;
  // Loses the first data packet once and lets its repeat pass. The number is kept to count the
  // copies later.
  link.pass = [&](bool aToB, std::vector<tl_uint8>& bytes) {
    if (aToB && WireType(bytes) == 4 && !dropped) {
      dropped = true;
      firstSeq = WireSeq(bytes);
      return false;
    }
    return true;
  };
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(a.Write(id, Message(i, 100)));
  QVDPChannel* channel = a.Channel(id);
  // Remembers that recovery was seen. Without it the condition would already hold at the start,
  // before the loss, since the phase is not recovery then either.
  bool recovered = false;
  // 50 steps of 1 ms stay well below the smallest time-out of 400 ms, so the repeat can come from
  // the report alone.
  ASSERT_TRUE(link.RunUntil(
      [&] {
        if (channel->phase() == QVDPChannel::kRecovery) recovered = true;
        return recovered && channel->phase() != QVDPChannel::kRecovery;
      },
      50, 1));
  ASSERT_FALSE(b.SentOfType(3).empty());
  // The oldest packet went again at once, long before its time-out.
  int copies = 0;
  for (const auto& bytes : a.SentOfType(4)) copies += WireSeq(bytes) == firstSeq;
  // One copy is the lost one, as a's record also holds what the link dropped; the other is the
  // single repeat.
  EXPECT_EQ(copies, 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(b.Read(0), Message(i, 100));
}

TEST_F(QvdpSocketTest, WriterThreadBesideTheUpdatingOwner) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const int kMessages = 300;
  // Watched by both loops of the writer, so the join below returns even if the main loop gives up
  // before every message was read.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The writer holds the stream from here until its release at the end, while the main thread
    // goes on stepping the socket.
    TLIO::TLOutputStream* out = a.socket->AcquireOutputStream(id);
    for (int i = 0; i < kMessages && !stop; ++i) {
      const std::string message = Message(i, 1 + (i * 131) % 2000);
      // 0 means there was no room and nothing was taken, so the whole message is offered again.
      // The main thread makes room by stepping the link.
      while (!stop && out->Write(message.data(), static_cast<tl_int32>(message.size())) == 0)
        std::this_thread::yield();
      out->Flush();
    }
    a.socket->ReleaseOutputStream(id);
  });
  int read = 0;
  bool inOrder = true;
  for (int step = 0; step < 200000 && read < kMessages; ++step) {
    link.Step(5);
    for (std::string m; !(m = b.Read(0)).empty(); ++read) inOrder &= m == Message(read, 1 + (read * 131) % 2000);
  }
  stop = true;
  writer.join();
  EXPECT_EQ(read, kMessages);
  EXPECT_TRUE(inOrder);
}

// A game thread reads what arrives while the owner updates the socket. Messages of
// several fragments fill much of the reader's window, so the owner's sends advertise a
// space and its steps look at a message partly here while the reader takes them out.
TEST_F(QvdpSocketTest, ReaderThreadBesideTheUpdatingOwner) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const int kMessages = 200;
  // Sizes run from 1 to 6000 bytes, up to five fragments each. Message 1 has 978 bytes, message 6
  // has 5863.
  auto sizeOf = [](int i) { return static_cast<size_t>(1 + (i * 977) % 6000); };
  std::atomic<bool> stop{false};
  // Changed by the reader alone; the main thread watches it to know when to stop.
  std::atomic<int> read{0};
  std::atomic<bool> inOrder{true};
  std::thread reader([&] {
    while (!stop && read < kMessages) {
      const std::string message = b.Read(0);
      if (message.empty()) {
        std::this_thread::yield();
        continue;
      }
      // Noted in a flag and checked after the join, so the reader thread makes no test assertions
      // itself.
      if (message != Message(read, sizeOf(read))) inOrder = false;
      ++read;
    }
  });
  int written = 0;
  for (int step = 0; step < 200000 && read < kMessages; ++step) {
    // A refused write leaves the count as it is, and the same message is tried again on the next
    // step.
    if (written < kMessages && a.Write(id, Message(written, sizeOf(written)))) ++written;
    link.Step(5);
  }
  stop = true;
  reader.join();
  EXPECT_EQ(written, kMessages);
  EXPECT_EQ(read.load(), kMessages);
  EXPECT_TRUE(inOrder);
}

// ---- the transform stage ----

// Scrambles whole datagrams (the mark included) on their way out and back in.
class Scrambler : public TLNW::TLSocketCryptoListener {
 public:
  tl_int32 TransformIncoming(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32, tl_uint32 length,
                             tl_uint8* output, tl_uint32, tl_uint32& outputLength, bool first) override {
    // Counts the incoming datagrams that the socket marks as the first from a peer.
    firsts += first;
    return Copy(input, length, output, outputLength);
  }
  tl_int32 TransformOutgoing(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32, tl_uint32 length,
                             tl_uint8* output, tl_uint32, tl_uint32& outputLength, bool) override {
    return Copy(input, length, output, outputLength);
  }
  int firsts = 0;

 private:
  // Serves both directions because the same XOR undoes itself: 0xF5 becomes 0xAF on the way out
  // and 0xF5 again on the way in. The length stays the same.
  static tl_int32 Copy(const tl_uint8* input, tl_uint32 length, tl_uint8* output, tl_uint32& outputLength) {
    for (tl_uint32 i = 0; i < length; ++i) output[i] = input[i] ^ 0x5A;
    outputLength = length;
    return TLNW::kTransformDone;
  }
};

TEST_F(QvdpSocketTest, UserTransformCarriesTheProtocolAndAStrangersFirstDatagramMustBeASyn) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  Scrambler scrambleA, scrambleB;
  ASSERT_TRUE(a.socket->SetCryptoListener(&scrambleA, 1, 8192, 8192, 0));
  ASSERT_TRUE(b.socket->SetCryptoListener(&scrambleB, 1, 8192, 8192, 0));
  EXPECT_FALSE(a.socket->SetCryptoListener(&scrambleA, 1, 8192, 8192, 0));  // the second fails
  // The refused call does not leave the socket stuck: registering once more works, and the
  // connection below relies on it.
  ASSERT_TRUE(a.socket->SetCryptoListener(&scrambleA, 1, 8192, 8192, 0));
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  ASSERT_TRUE(a.Write(id, "secret"));
  ASSERT_TRUE(link.RunUntil([&] { return b.socket->GetInputStream(0)->GetRemaining() != 0; }, 50));
  EXPECT_EQ(b.Read(0), "secret");
  // A datagram that began with the plain mark would have gone out without passing the transform.
  for (const auto& bytes : a.wire) EXPECT_FALSE(bytes[0] == 0xF5 && bytes[1] == 0x02);
  EXPECT_EQ(scrambleB.firsts, 1);  // a's SYN
  // A stranger's first datagram that is not a SYN gets no channel.
  std::vector<tl_uint8> data = Datagram(5, 4, {'h', 'i'});
  // The datagram is handed in below the transform, so it has to be scrambled here for b to see a
  // well-formed data packet. Otherwise it could be refused for a broken header rather than for not
  // being a SYN.
  for (tl_uint8& byte : data) byte ^= 0x5A;
  b.udp->Receive(gwtest::Addr(0x0A000009, 4000), data);
  link.Step();
  link.Step();
  // The transform did run for the stranger, so the refusal came after it, from the type of the
  // packet.
  EXPECT_EQ(scrambleB.firsts, 2);
  EXPECT_EQ(b.Channel(1), nullptr);
}

// ---- options ----

TEST_F(QvdpSocketTest, OptionsKeptByTheSocketAndSegmentSizeChecks) {
  QvdpEndpoint a(kIpA, 4000);
  tl_int32 value = 0, length = 4;
  // Pairs of option number and the value a new socket reports for it. No connection is needed,
  // since the socket keeps them itself.
  const tl_int32 defaults[][2] = {{37, 20000}, {38, 3000}, {39, 5000}, {40, 5}, {41, 2000}, {42, 30000}, {47, 200}, {50, 0}};
  for (const auto& d : defaults) {
    length = 4;
    ASSERT_TRUE(a.socket->GetOption(d[0], &value, &length)) << d[0];
    EXPECT_EQ(value, d[1]) << d[0];
  }
  EXPECT_FALSE(a.SetInt(14, 0));
  EXPECT_TRUE(a.SetInt(14, 600));
  length = 4;
  ASSERT_TRUE(a.socket->GetOption(14, &value, &length));
  EXPECT_EQ(value, 600);
  length = 4;
  ASSERT_TRUE(a.socket->GetOption(35, &value, &length));
  // The same 16384 that a default endpoint announces in its SYN.
  EXPECT_EQ(value, 16384);
}

TEST_F(QvdpSocketTest, StatisticsSnapshotOnlyWhenSwitchedOn) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  TLNW::TLChannelStatistics record{};
  ASSERT_TRUE(a.Write(id, Message(0, 3000)));
  for (int i = 0; i < 20; ++i) link.Step(100);
  EXPECT_FALSE(a.socket->GetChannelStatistics(id, &record));
  ASSERT_TRUE(a.SetInt(48, 1));
  ASSERT_TRUE(a.Write(id, Message(1, 3000)));
  for (int i = 0; i < 20; ++i) link.Step(100);
  ASSERT_TRUE(a.socket->GetChannelStatistics(id, &record));
  // Each message of 3000 bytes goes out as 1225 + 1225 + 550. The first one was sent before the
  // option was switched on and is counted too, so the option governs the snapshot and not the
  // counting.
  EXPECT_EQ(record.values[4], 6u);  // data packets sent since the channel was reset: 3 per message
  EXPECT_EQ(record.values[5], 0u);
  // A lower bound from the text alone, 48000 bits; headers add to it.
  EXPECT_GE(record.values[6], 8u * 6000);  // bits sent
  EXPECT_EQ(a.socket->GetChannelStatisticsRecord(id)->values[4], 6u);
}

TEST_F(QvdpSocketTest, FactoriesGiveReliableSocketsForFlags4And32) {
  TLNW::TLSocket* plain = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, TLNW::kCreateQvdp);
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(dynamic_cast<TLNWD::QVDPSocket*>(plain), nullptr);
  EXPECT_EQ(plain->GetCreationFlags(), TLNW::kCreateQvdp);
  TLNW::TLSocket* unordered = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, TLNW::kCreateQvdpUnordered);
  ASSERT_NE(unordered, nullptr);
  tl_int32 value = -1, length = 4;
  ASSERT_TRUE(unordered->GetOption(50, &value, &length));
  EXPECT_EQ(value, 1);
  // The unordered flag sets more than option 50: the idle limit, 30000 by default, is off as well.
  ASSERT_TRUE(unordered->GetOption(42, &value, &length));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(unordered->GetCreationFlags(), TLNW::kCreateQvdpUnordered);
  // The caller owns what the factory returns and gives it back through NetworkDelete, not with a
  // plain delete.
  TLNWD::NetworkDelete(plain);
  TLNWD::NetworkDelete(unordered);
  // The other datagram protocols lead to the same class of socket when the flag asks for it.
  for (tl_uint32 protocol : {TLNW::kProtocolWinLiveUDP, TLNW::kProtocolWinLiveVDP}) {
    TLNW::TLSocket* socket = TLNW::CreateNetworkSocket(protocol, TLNW::kCreateQvdp);
    ASSERT_NE(socket, nullptr);
    EXPECT_NE(dynamic_cast<TLNWD::QVDPSocket*>(socket), nullptr);
    TLNWD::NetworkDelete(socket);
  }
}

}  // namespace qvdp_test
