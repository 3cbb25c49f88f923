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

}  // namespace qvdp_limits_test
