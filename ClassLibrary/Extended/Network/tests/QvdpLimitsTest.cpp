// The reliable datagram protocol at its limits: stream references that outlive their
// channel, messages larger than the peer can hold, and buffer settings too small for the
// protocol's own packets.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/tests/QvdpTestSupport.h"

namespace qvdp_limits_test {

using gwtest::QvdpEndpoint;
using gwtest::QvdpLink;
using gwtest::WireType;
using TLNWD::QVDPChannel;

constexpr tl_uint32 kIpA = 0x0A000001, kIpB = 0x0A000002;

std::string Message(int index, size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (index * 7 + i) % 26);
  return text;
}

class QvdpLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A heap of the network's own, so that what the sockets leave behind can be counted.
    TLNW::NetworkInitParams params = TLNW::GetDefaultNetworkInitParams();
    params.heapSize = 8u << 20;
    ASSERT_TRUE(TLNW::InitializeNetwork(&params));
    TLNWD::GetNetworkService()->SetClock(&gwtest::QvdpClock);
  }
  void TearDown() override {
    TLNWD::GetNetworkService()->SetClock(nullptr);
    TLNW::FinalizeNetwork(false);
  }
};

// ---- stream references ----

// Streams acquired while the channel is open are released after the socket has closed and
// torn its channels down, on this thread or on another one while the owner updates; the
// last release frees them (the network heap is empty once the sockets are gone).
TEST_F(QvdpLimitsTest, StreamsAcquiredBeforeTheSocketClosesAreReleasedAfterIt) {
  for (bool otherThread : {false, true}) {
    SCOPED_TRACE(otherThread ? "released on another thread while the owner updates" : "released after the close");
    TLKR::TLAllocator* heap = TLNWD::GetNetworkService()->GetAllocator();
    const tl_uint32 before = heap->CountBlocksInUse();
    {
      QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
      QvdpLink link(a, b);
      tl_int32 id;
      ASSERT_TRUE(link.Connect(&id));
      ASSERT_TRUE(a.Write(id, "unsent at the close"));
      TLIO::TLInputStream* in = a.socket->AcquireInputStream(id);
      TLIO::TLOutputStream* out = a.socket->AcquireOutputStream(id);
      ASSERT_NE(in, nullptr);
      ASSERT_NE(out, nullptr);
      std::atomic<bool> closed{false};
      std::atomic<int> released{0};
      std::thread holder;
      if (otherThread) {
        holder = std::thread([&] {
          while (!closed.load()) std::this_thread::yield();
          released += a.socket->ReleaseInputStream(id);
          released += a.socket->ReleaseOutputStream(id);
        });
      }
      ASSERT_TRUE(a.socket->Close(-1));
      ASSERT_TRUE(link.RunUntil(
          [&] {
            if (a.socket->state() == TLNWD::QVDPSocket::kClosed) closed = true;
            return a.socket->state() == TLNWD::QVDPSocket::kNotOpen;
          },
          2000));
      closed = true;
      for (int i = 0; i < 20; ++i) link.Step();
      if (otherThread) {
        holder.join();
      } else {
        released += a.socket->ReleaseInputStream(id);
        released += a.socket->ReleaseOutputStream(id);
      }
      EXPECT_EQ(released.load(), 2);
      // Nothing more to release.
      EXPECT_FALSE(a.socket->ReleaseInputStream(id));
      EXPECT_FALSE(a.socket->ReleaseOutputStream(id));
    }
    EXPECT_EQ(heap->CountBlocksInUse(), before);
  }
}

// ---- messages larger than the peer can hold ----

// Once the peer's buffer size is known, a message that it could never hold whole is
// refused at the write with an error the writer sees, the largest one it can hold arrives,
// and the channel goes on delivering.
TEST_F(QvdpLimitsTest, AMessageLargerThanThePeerCanHoldIsRefusedAtTheWrite) {
  struct Case {
    tl_uint32 peerBuffer;
    size_t tooLarge;
  };
  for (const Case& c : {Case{4096, 6000}, Case{1000, 1200}, Case{9000, 9000}}) {
    SCOPED_TRACE(testing::Message() << "peer buffer " << c.peerBuffer);
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000, c.peerBuffer);
    QvdpLink link(a, b);
    tl_int32 id;
    ASSERT_TRUE(link.Connect(&id));
    TLIO::TLOutputStream* out = a.socket->AcquireOutputStream(id);
    ASSERT_NE(out, nullptr);
    const std::string big = Message(1, c.tooLarge);
    EXPECT_EQ(out->Write(big.data(), static_cast<tl_int32>(big.size())), 0);
    EXPECT_EQ(out->GetLastError(), TLIO::kTLIORefused);
    // What the stream offers for a new message is what the peer can hold, and it arrives.
    const tl_uint32 largest = out->GetWritableSize();
    ASSERT_GT(largest, 0u);
    ASSERT_LT(largest, c.peerBuffer);
    const std::string fits = Message(2, largest);
    EXPECT_EQ(out->Write(fits.data(), static_cast<tl_int32>(largest)), static_cast<tl_int32>(largest));
    EXPECT_EQ(out->GetLastError(), 0);
    out->Flush();
    // A message written in parts is refused at the part that makes it too large; the
    // parts before it stay one message.
    const std::string first = Message(3, largest / 2), second = Message(4, largest / 2 + 2);
    EXPECT_EQ(out->Write(first.data(), static_cast<tl_int32>(first.size())), static_cast<tl_int32>(first.size()));
    EXPECT_EQ(out->Write(second.data(), static_cast<tl_int32>(second.size())), 0);
    EXPECT_EQ(out->GetLastError(), TLIO::kTLIORefused);
    a.socket->ReleaseOutputStream(id);
    ASSERT_TRUE(a.Write(id, "after"));
    std::vector<std::string> got;
    EXPECT_TRUE(link.RunUntil(
        [&] {
          for (std::string m; !(m = b.Read(0)).empty();) got.push_back(m);
          return got.size() == 3;
        },
        3000, 20));
    EXPECT_EQ(got, (std::vector<std::string>{fits, first, "after"}));
    EXPECT_EQ(a.State(id), QVDPChannel::kEstablished);
    EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_CLOSE) + b.events.Count(TLNW::SOCKET_EVENT_CLOSE), 0);
  }
}

// A message that got in before the peer's size was known (written right after Connect) or
// that a peer sends regardless can never be read: the side that cannot move drops the
// channel after the protocol's time-out (the idle time-out, or the connect time-out when
// that is off), both sides get their close event and the writer gets its bytes back.
TEST_F(QvdpLimitsTest, AChannelStalledByAMessageLargerThanThePeerCanHoldClosesWithEvents) {
  struct Case {
    tl_uint32 peerBuffer;
    size_t size;
    tl_int32 idle;
    tl_uint64 timeout;
  };
  for (const Case& c : {Case{4096, 6000, 30000, 30000}, Case{1000, 1200, 30000, 30000}, Case{4096, 6000, 0, 20000}}) {
    SCOPED_TRACE(testing::Message() << "peer buffer " << c.peerBuffer << ", idle " << c.idle);
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000, c.peerBuffer);
    QvdpLink link(a, b);
    ASSERT_TRUE(a.SetInt(42, c.idle));
    ASSERT_TRUE(b.SetInt(42, c.idle));
    ASSERT_TRUE(b.socket->Bind(0, 5000));
    const tl_int32 id = a.socket->Connect(kIpB, 5000);
    ASSERT_GE(id, 0);
    const std::string big = Message(5, c.size);
    ASSERT_TRUE(a.Write(id, big));
    const tl_uint64 start = gwtest::QvdpNow();
    TLTraceSetEnabled(true);
    testing::internal::CaptureStderr();
    bool partial = false;
    const bool closed = link.RunUntil(
        [&] {
          TLIO::TLInputStream* in = b.socket->GetInputStream(0);
          partial |= in && in->GetRemaining() != 0;
          return a.events.Count(TLNW::SOCKET_EVENT_CLOSE) == 1 && b.events.Count(TLNW::SOCKET_EVENT_CLOSE) == 1;
        },
        2000, 100);
    const std::string trace = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(closed);
    const tl_uint64 took = gwtest::QvdpNow() - start;
    EXPECT_GE(took, c.timeout);
    EXPECT_LE(took, c.timeout + 3000);
    EXPECT_FALSE(partial);
    EXPECT_NE(trace.find("made no progress"), std::string::npos) << trace;
    // The writer's close event carries what it still held of the message.
    std::string held;
    for (const auto& e : a.events.events)
      if (e.kind == TLNW::SOCKET_EVENT_CLOSE) held.assign(e.data.begin(), e.data.end());
    EXPECT_GE(held.size(), 11u);
    EXPECT_NE(held.find(big.substr(big.size() - 100)), std::string::npos);
  }
}

// A reader that only pauses is no stall: with whole messages waiting, the channel stays
// through a pause longer than the time-out and everything arrives afterwards.
TEST_F(QvdpLimitsTest, APausedReaderWithWholeMessagesWaitingIsNoStall) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000, 4096);
  QvdpLink link(a, b);
  tl_int32 id;
  ASSERT_TRUE(link.Connect(&id));
  const int kMessages = 8;
  for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(a.Write(id, Message(i, 1500))) << i;
  for (int i = 0; i < 400; ++i) link.Step(100);  // 40 s without reading
  EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_CLOSE) + b.events.Count(TLNW::SOCKET_EVENT_CLOSE), 0);
  std::vector<std::string> got;
  ASSERT_TRUE(link.RunUntil(
      [&] {
        for (std::string m; !(m = b.Read(0)).empty();) got.push_back(m);
        return got.size() == static_cast<size_t>(kMessages);
      },
      3000, 20));
  for (int i = 0; i < kMessages; ++i) EXPECT_EQ(got[i], Message(i, 1500)) << i;
}

// ---- buffer settings ----

tl_int32 BufferOption(TLNW::TLSocket* socket, tl_int32 kind) {
  tl_int32 value = -1, length = 4;
  return socket->GetOption(kind, &value, &length) ? value : -1;
}

// A buffer size too small for the protocol's own packets is refused with a trace and the
// size in force stays; the smallest that holds a SYN is taken and still connects.
TEST_F(QvdpLimitsTest, BufferSizesTooSmallForASynAreRefusedWithATrace) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  TLTraceSetEnabled(true);
  for (tl_int32 kind : {35, 36}) {
    for (tl_int32 size : {0, 10, 18, -5}) {
      SCOPED_TRACE(testing::Message() << "option " << kind << " size " << size);
      testing::internal::CaptureStderr();
      EXPECT_FALSE(a.SetInt(kind, size));
      const std::string trace = testing::internal::GetCapturedStderr();
      EXPECT_NE(trace.find("buffer size " + std::to_string(size) + " refused"), std::string::npos) << trace;
      EXPECT_EQ(BufferOption(a.socket, kind), 16384);
    }
  }
  ASSERT_TRUE(a.SetInt(36, 19));
  EXPECT_EQ(BufferOption(a.socket, 36), 19);
  tl_int32 id;
  EXPECT_TRUE(link.Connect(&id));
}

// When the datagram socket's own buffer cannot hold the SYN after all (set on it
// directly), the set-up fails with a trace and an event instead of a panic, on the side
// that connects as on the side that answers.
TEST_F(QvdpLimitsTest, ASynThatDoesNotFitItsBufferFailsTheSetUpWithoutAPanic) {
  for (bool answering : {false, true}) {
    SCOPED_TRACE(answering ? "the answering side" : "the connecting side");
    QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
    QvdpLink link(a, b);
    tl_int32 tiny = 10, length = 4;
    ASSERT_TRUE((answering ? b : a).udp->SetOption(36, &tiny, &length));
    TLTraceSetEnabled(true);
    testing::internal::CaptureStderr();
    tl_int32 id = -1;
    bool connected = true;
    EXPECT_NO_THROW(connected = link.Connect(&id));
    EXPECT_NO_THROW(link.RunUntil([&] { return a.events.Count(TLNW::SOCKET_EVENT_OPEN_FAILED) > 0; }, 300));
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(connected);
    EXPECT_NE(trace.find("does not fit its output buffer"), std::string::npos) << trace;
    EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_OPEN_FAILED), 1);
    EXPECT_EQ(a.events.Count(TLNW::SOCKET_EVENT_OPEN), 0);
    EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_OPEN), 0);
  }
}

// ---- strangers ----

// Opening packets from strangers that never finish their handshake: a listener keeps at
// most its cap of half-open channels, the oldest going first (each drop counted), so a
// flood from ten thousand ports leaves the memory where the cap put it, and a real peer
// still connects beside the flood's channels.
TEST_F(QvdpLimitsTest, AFloodOfOpeningPacketsKeepsTheHalfOpenChannelsCappedAndARealPeerConnects) {
  QvdpEndpoint a(kIpA, 4000), b(kIpB, 5000);
  QvdpLink link(a, b);
  ASSERT_TRUE(b.socket->Bind(0, 5000));
  TLKR::TLAllocator* heap = TLNWD::GetNetworkService()->GetAllocator();
  const auto used = [&] { return heap->GetSize() - heap->GetFreeBytes(); };
  const std::vector<tl_uint8> synPayload = {0x12, 0x10, 0x14, 0x12, 0x00, 0x00, 0x40, 0x00};
  constexpr tl_uint32 kStranger = 0x0B000001;
  constexpr int kFlood = 10000;
  const auto flood = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      std::vector<tl_uint8> syn(7);
      TLNWD::QvdpWriteHeader(syn.data(), static_cast<tl_uint16>(i & 0xFFF), 0, 2, 255);
      syn.insert(syn.end(), synPayload.begin(), synPayload.end());
      b.udp->Receive(gwtest::Addr(kStranger, static_cast<tl_uint16>(10000 + i)), std::move(syn));
      // A few hundred at a time, as a receive loop would find them.
      if (i % 500 == 499) {
        b.socket->Update();
        b.udp->sent.clear();
      }
    }
    b.socket->Update();
    b.udp->sent.clear();
  };
  const auto halfOpen = [&] {
    tl_uint32 n = 0;
    for (tl_int32 i = 0; b.Channel(i) || i < 4; ++i) {
      if (const QVDPChannel* channel = b.Channel(i)) n += channel->state() == QVDPChannel::kSynReceived;
    }
    return n;
  };
  flood(0, 1000);
  const tl_uint32 afterFirst = used();
  EXPECT_EQ(halfOpen(), TLNWD::QVDPSocket::kMaxHalfOpen);
  flood(1000, kFlood);
  EXPECT_EQ(halfOpen(), TLNWD::QVDPSocket::kMaxHalfOpen);
  EXPECT_EQ(b.socket->GetHalfOpenDrops(), static_cast<tl_uint64>(kFlood - TLNWD::QVDPSocket::kMaxHalfOpen));
  EXPECT_EQ(b.Channel(static_cast<tl_int32>(TLNWD::QVDPSocket::kMaxHalfOpen) + 1), nullptr);
  EXPECT_LE(used(), afterFirst + 16384u) << "the memory stays where the cap put it";
  // The strangers that stay are the last to come.
  for (tl_int32 i = 0; b.Channel(i); ++i) {
    if (b.State(i) == QVDPChannel::kSynReceived) {
      EXPECT_GE(b.Channel(i)->remotePort(), 10000 + kFlood - TLNWD::QVDPSocket::kMaxHalfOpen);
    }
  }

  // A real peer: its opening packet sheds the oldest stranger, and it is established.
  const tl_int32 id = a.socket->Connect(kIpB, 5000);
  ASSERT_GE(id, 0);
  const auto peerChannel = [&]() -> QVDPChannel* {
    for (tl_int32 i = 0; b.Channel(i); ++i) {
      if (b.Channel(i)->remotePort() == 4000 && b.Channel(i)->remoteAddress() == kIpA) return b.Channel(i);
    }
    return nullptr;
  };
  ASSERT_TRUE(link.RunUntil(
      [&] { return a.socket->IsConnected(id) && peerChannel() && peerChannel()->state() == QVDPChannel::kEstablished; },
      200));
  EXPECT_EQ(b.events.Count(TLNW::SOCKET_EVENT_OPEN), 1);
  ASSERT_TRUE(a.Write(id, "after the flood"));
  ASSERT_TRUE(link.RunUntil([&] { return b.Read(peerChannel()->index()) == "after the flood"; }, 100));
  // An established channel is never shed by strangers that follow.
  flood(kFlood, kFlood + 200);
  ASSERT_NE(peerChannel(), nullptr);
  EXPECT_EQ(peerChannel()->state(), QVDPChannel::kEstablished);
  EXPECT_EQ(halfOpen(), TLNWD::QVDPSocket::kMaxHalfOpen);
}

}  // namespace qvdp_limits_test
