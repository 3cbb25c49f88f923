#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/tests/FakeUDPSocket.h"

namespace udpbase_test {

using gwtest::Addr;
using gwtest::FakeUDPSocket;
using TLNWD::UDPSocketBase;

// Records every event; answers per kind.
class Recorder : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    events.push_back(event);
    return answers[event.kind];
  }
  std::vector<tl_uint32> Kinds() const {
    std::vector<tl_uint32> kinds;
    for (const auto& e : events) kinds.push_back(e.kind);
    return kinds;
  }
  std::vector<TLNW::TLSocketEvent> events;
  tl_int32 answers[8] = {};
};

std::vector<tl_uint8> Packet(const std::string& payload) {
  std::vector<tl_uint8> bytes = {0xF5, 0x02};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

bool SetInt(TLNW::TLSocket& socket, tl_int32 kind, tl_int32 value) {
  tl_int32 length = 4;
  return socket.SetOption(kind, &value, &length);
}

void Write(TLNW::TLSocket& socket, tl_int32 channel, const std::string& payload) {
  TLIO::TLOutputStream* out = socket.AcquireOutputStream(channel);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write(payload.data(), static_cast<tl_int32>(payload.size())),
            static_cast<tl_int32>(payload.size()));
  ASSERT_TRUE(socket.ReleaseOutputStream(channel));
}

class UdpSocketBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  void TearDown() override { TLNW::FinalizeNetwork(false); }
};

TEST_F(UdpSocketBaseTest, ChannelIdsAreStablePerAddressAndReusedLastReleasedFirst) {
  FakeUDPSocket socket;
  EXPECT_EQ(socket.Connect(0x0A000001, 100), 0);
  EXPECT_EQ(socket.Connect(0x0A000001, 100), 0);
  EXPECT_EQ(socket.Connect(0x0A000001, 101), 1);
  EXPECT_EQ(socket.Connect(0x0A000002, 100), 2);
  EXPECT_EQ(socket.Connect(0, 100), -1);
  EXPECT_EQ(socket.Connect(0x0A000002, 0), -1);
  ASSERT_TRUE(socket.Update());  // announces: every channel established
  socket.Close(1);
  socket.Close(2);
  ASSERT_TRUE(socket.Update());  // the pump closes 1, then 2
  EXPECT_FALSE(socket.IsConnected(1));
  EXPECT_FALSE(socket.IsConnected(2));
  EXPECT_EQ(socket.Connect(0x0A000003, 100), 2);
  EXPECT_EQ(socket.Connect(0x0A000004, 100), 1);
  EXPECT_EQ(socket.Connect(0x0A000005, 100), 3);
  tl_uint32 ip = 0;
  socket.GetRemoteAddress(&ip, 1);
  EXPECT_EQ(ip, 0x0A000004u);
  EXPECT_EQ(socket.GetRemotePort(1), 100);
}

TEST_F(UdpSocketBaseTest, ToleranceDecidesWhenAnUnreachablePeerLosesItsChannel) {
  struct Case {
    tl_int32 tolerance;
    tl_int32 timeoutAnswer;
    int reports;
    bool keptAfter;
    int timeouts;
  };
  const Case cases[] = {
      {-1, 0, 20, true, 0},  // never runs out
      {0, 0, 1, false, 1},   // first report closes
      {0, 2, 3, true, 3},    // the sink keeps it
      {2, 0, 2, true, 0},    // counts down
      {2, 0, 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tolerance * 100 + c.reports);
    Recorder sink;  // outlives the socket, which reports its closing
    FakeUDPSocket socket;
    sink.answers[TLNW::SOCKET_EVENT_TIMEOUT] = c.timeoutAnswer;
    socket.SetEventListener(&sink, false);
    ASSERT_TRUE(SetInt(socket, 33, c.tolerance));
    tl_int32 id = socket.Connect(0x0A000001, 100);
    ASSERT_EQ(id, 0);
    ASSERT_TRUE(socket.Update());
    for (int i = 0; i < c.reports; ++i) socket.ReceiveError(Addr(0x0A000001, 100), i % 2 ? 10049 : 10065);
    ASSERT_TRUE(socket.Update());
    EXPECT_EQ(socket.IsConnected(id), c.keptAfter);
    int timeouts = 0, closes = 0;
    for (const auto& e : sink.events) {
      timeouts += e.kind == TLNW::SOCKET_EVENT_TIMEOUT;
      closes += e.kind == TLNW::SOCKET_EVENT_CLOSE;
    }
    EXPECT_EQ(timeouts, c.timeouts);
    EXPECT_EQ(closes, c.keptAfter ? 0 : 1);
  }
}

TEST_F(UdpSocketBaseTest, ReceivedDatagramReloadsTolerance) {
  FakeUDPSocket socket;
  ASSERT_TRUE(SetInt(socket, 33, 1));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  socket.ReceiveError(Addr(0x0A000001, 100), 10065);  // 1 -> 0
  socket.Receive(Addr(0x0A000001, 100), Packet("x"));  // back to 1
  socket.ReceiveError(Addr(0x0A000001, 100), 10065);  // 1 -> 0, kept
  ASSERT_TRUE(socket.Update());
  EXPECT_TRUE(socket.IsConnected(id));
}

TEST_F(UdpSocketBaseTest, NewPeerIsAnnouncedAtNextUpdateOrAtOnceWithOption49) {
  for (tl_int32 atOnce : {0, 1}) {
    SCOPED_TRACE(atOnce);
    Recorder sink;  // outlives the socket, which reports its closing
    FakeUDPSocket socket;
    socket.SetEventListener(&sink, false);
    ASSERT_TRUE(SetInt(socket, 49, atOnce));
    ASSERT_TRUE(socket.Bind(0, 5000));
    socket.Receive(Addr(0x0A000009, 777), Packet("hello"));
    ASSERT_TRUE(socket.Update());
    if (atOnce) {
      EXPECT_EQ(sink.Kinds(), (std::vector<tl_uint32>{3, 0, 7}));
    } else {
      EXPECT_EQ(sink.Kinds(), (std::vector<tl_uint32>{3}));
      ASSERT_TRUE(socket.Update());
      EXPECT_EQ(sink.Kinds(), (std::vector<tl_uint32>{3, 0, 7}));
    }
    EXPECT_EQ(sink.events[0].remoteAddress, 0x0A000009u);
    EXPECT_EQ(sink.events[0].remotePort, 777u);
    EXPECT_EQ(sink.events[0].length, 7u);
    EXPECT_EQ(sink.events[1].channel, 0);
    char got[16] = {};
    TLIO::TLInputStream* in = socket.GetInputStream(0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Read(got, sizeof got), 5);
    EXPECT_STREQ(got, "hello");
  }
}

TEST_F(UdpSocketBaseTest, UnknownPeerIsDroppedWithoutSinkOrWhenRefused) {
  FakeUDPSocket quiet;
  ASSERT_TRUE(quiet.Bind(0, 5000));
  quiet.Receive(Addr(0x0A000009, 777), Packet("a"));
  ASSERT_TRUE(quiet.Update());
  EXPECT_FALSE(quiet.IsConnected(0));

  Recorder sink;  // outlives the socket, which reports its closing
  FakeUDPSocket refusing;
  sink.answers[TLNW::SOCKET_EVENT_UNKNOWN_PEER] = 5;
  refusing.SetEventListener(&sink, false);
  ASSERT_TRUE(refusing.Bind(0, 5000));
  refusing.Receive(Addr(0x0A000009, 777), Packet("a"));
  refusing.Receive(Addr(0x0A000009, 778), {});  // empty, no channel: ignored
  ASSERT_TRUE(refusing.Update());
  EXPECT_FALSE(refusing.IsConnected(0));
  EXPECT_EQ(sink.Kinds(), (std::vector<tl_uint32>{3}));
}

TEST_F(UdpSocketBaseTest, BadHeaderIsDroppedWithEventAndEmptyDatagramShutsChannel) {
  Recorder sink;  // outlives the socket, which reports its closing
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  sink.events.clear();
  socket.Receive(Addr(0x0A000001, 100), {0x00, 0x02, 'z'});
  socket.Receive(Addr(0x0A000001, 100), {});
  ASSERT_TRUE(socket.Update());
  ASSERT_GE(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].kind, TLNW::SOCKET_EVENT_DROPPED);
  EXPECT_EQ(sink.events[0].length, 3u);
  // Shut by the empty datagram, and closed by the pump as nothing is queued.
  EXPECT_FALSE(socket.IsConnected(id));
  EXPECT_EQ(sink.events.back().kind, TLNW::SOCKET_EVENT_CLOSE);
}

// A channel's id, once closed, may go to another peer: the old peer's next datagram is
// an unknown peer's again, and the new one's reach only its own channel.
TEST_F(UdpSocketBaseTest, DatagramsFindTheirChannelAfterItsIdGoesToAnotherPeer) {
  Recorder sink;
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  const sockaddr_in first = Addr(0x0A000001, 100), second = Addr(0x0A000002, 200);
  const tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  socket.Receive(first, Packet("one"));
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.GetInputStream(id)->GetRemaining(), 3u);
  socket.Close(id);
  ASSERT_TRUE(socket.Update());
  ASSERT_FALSE(socket.IsConnected(id));
  sink.events.clear();
  sink.answers[TLNW::SOCKET_EVENT_UNKNOWN_PEER] = 2;  // refused: no channel for it yet
  socket.Receive(first, Packet("gone"));
  ASSERT_TRUE(socket.Update());
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events[0].kind, TLNW::SOCKET_EVENT_UNKNOWN_PEER);
  sink.answers[TLNW::SOCKET_EVENT_UNKNOWN_PEER] = 0;
  ASSERT_EQ(socket.Connect(0x0A000002, 200), id);  // the id goes to the second peer
  ASSERT_TRUE(socket.Update());
  sink.events.clear();
  socket.Receive(first, Packet("late"));
  socket.Receive(second, Packet("two"));
  ASSERT_TRUE(socket.Update());
  ASSERT_FALSE(sink.events.empty());
  EXPECT_EQ(sink.events[0].kind, TLNW::SOCKET_EVENT_UNKNOWN_PEER);
  EXPECT_EQ(sink.events[0].remoteAddress, 0x0A000001u);
  EXPECT_EQ(socket.GetInputStream(id)->GetRemaining(), 3u);  // "two" alone
  tl_uint32 ip = 0;
  socket.GetRemoteAddress(&ip, id);
  EXPECT_EQ(ip, 0x0A000002u);
  const tl_int32 again = socket.Connect(0x0A000001, 100);
  ASSERT_GE(again, 0);
  EXPECT_NE(again, id);
  EXPECT_EQ(socket.GetInputStream(again)->GetRemaining(), 4u);  // "late", in its new channel
}

TEST_F(UdpSocketBaseTest, PacketOfExactlyTheMessageSizeIsSentOneByteMoreIsDropped) {
  FakeUDPSocket socket(65);
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, std::string(63, 'a'));  // 65 bytes with the mark
  Write(socket, id, std::string(62, 'b'));  // 64
  ASSERT_TRUE(SetInt(socket, 14, 64));
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].bytes, Packet(std::string(62, 'b')));
}

TEST_F(UdpSocketBaseTest, CloseAllDrainsQueuedPacketsThenClosesTheSocket) {
  Recorder sink;  // outlives the socket, which reports its closing
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "one");
  Write(socket, id, "two");
  socket.sendErrors.push_back(10035);  // the first try would block
  ASSERT_TRUE(socket.Update());
  EXPECT_TRUE(socket.GetFlags() & UDPSocketBase::kSendWouldBlock);
  EXPECT_TRUE(socket.Close(-1));
  socket.writable = false;
  ASSERT_TRUE(socket.Update());  // not writable: the pump waits
  EXPECT_TRUE(socket.sent.empty());
  socket.writable = true;
  // Drains; the stream tells it is empty at the next look, so the channel and then the
  // socket close at the following Update.
  EXPECT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 2u);
  EXPECT_TRUE(socket.IsConnected(-1));
  EXPECT_FALSE(socket.Update());
  EXPECT_EQ(socket.sent[0].bytes, Packet("one"));
  EXPECT_EQ(socket.sent[1].bytes, Packet("two"));
  EXPECT_FALSE(socket.IsConnected(-1));
  EXPECT_EQ(socket.handleCloses, 1);
  EXPECT_EQ(sink.events.back().kind, TLNW::SOCKET_EVENT_CLOSE);
  // It can be set up again.
  EXPECT_EQ(socket.Connect(0x0A000001, 100), 0);
}

// SendQueued sends the channels' packets without a new look at the socket (a datagram
// waiting stays for the next update); after a send that would block it is a whole update.
TEST_F(UdpSocketBaseTest, SendQueuedSendsWithoutReceivingUnlessTheLastSendBlocked) {
  FakeUDPSocket socket;
  const tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "one");
  socket.Receive(Addr(0x0A000001, 100), Packet("in"));
  ASSERT_TRUE(socket.SendQueued());
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].bytes, Packet("one"));
  EXPECT_EQ(socket.incoming.size(), 1u);
  ASSERT_TRUE(socket.Update());
  EXPECT_TRUE(socket.incoming.empty());

  Write(socket, id, "two");
  socket.sendErrors.push_back(10035);
  ASSERT_TRUE(socket.SendQueued());
  EXPECT_EQ(socket.sent.size(), 1u);
  EXPECT_TRUE(socket.GetFlags() & UDPSocketBase::kSendWouldBlock);
  socket.Receive(Addr(0x0A000001, 100), Packet("again"));
  ASSERT_TRUE(socket.SendQueued());
  ASSERT_EQ(socket.sent.size(), 2u);
  EXPECT_EQ(socket.sent[1].bytes, Packet("two"));
  EXPECT_TRUE(socket.incoming.empty());
}

TEST_F(UdpSocketBaseTest, CloseOfUnannouncedChannelLeavesItOpen) {
  FakeUDPSocket socket;
  tl_int32 id = socket.Connect(0x0A000001, 100);
  EXPECT_TRUE(socket.Close(id));
  ASSERT_TRUE(socket.Update());
  EXPECT_TRUE(socket.IsConnected(id));
}

TEST_F(UdpSocketBaseTest, SendErrorClassesActOnTheChannelOrSocket) {
  Recorder sink;  // outlives the socket, which reports its closing
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  tl_int32 a = socket.Connect(0x0A000001, 100);
  tl_int32 b = socket.Connect(0x0A000002, 100);
  ASSERT_TRUE(SetInt(socket, 33, 5));
  ASSERT_TRUE(socket.Update());
  // Reset on a: the channel closes at once. Transient on b: retried next time.
  Write(socket, a, "a");
  Write(socket, b, "b");
  socket.sendErrors = {10054, 10055};
  ASSERT_TRUE(socket.Update());
  EXPECT_FALSE(socket.IsConnected(a));
  EXPECT_TRUE(socket.IsConnected(b));
  EXPECT_TRUE(socket.sent.empty());
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 1u);
  // Unreachable with the drop flag: the packet is dropped, the channel kept while counting
  // (the count comes from option 33 at the last successful send).
  Write(socket, b, "c");
  socket.sendErrors = {10065};
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(socket.sent.size(), 1u);
  EXPECT_TRUE(socket.IsConnected(b));
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(socket.sent.size(), 1u);  // dropped, not retried
  // Network down closes everything.
  Write(socket, b, "d");
  socket.sendErrors = {10050};
  EXPECT_FALSE(socket.Update());
  EXPECT_FALSE(socket.IsConnected(-1));
  // An unknown error is the caller's fault.
  ASSERT_EQ(socket.Connect(0x0A000001, 100), 0);
  ASSERT_TRUE(socket.Update());
  Write(socket, 0, "e");
  socket.sendErrors = {12345};
  EXPECT_THROW(socket.Update(), tessaline2::TLPanicException);
}

TEST_F(UdpSocketBaseTest, OptionsKeptInMemory) {
  FakeUDPSocket socket;
  EXPECT_FALSE(SetInt(socket, 33, 40000));
  EXPECT_FALSE(SetInt(socket, 33, -40000));
  EXPECT_TRUE(SetInt(socket, 33, -7));
  EXPECT_FALSE(SetInt(socket, 46, 0));
  tl_int32 value = 0, length = 4;
  ASSERT_TRUE(socket.GetOption(33, &value, &length));
  EXPECT_EQ(value, -7);
  ASSERT_TRUE(socket.GetOption(34, &value, &length));
  EXPECT_EQ(value, 1);  // dropping on unreachable is the default
  ASSERT_TRUE(socket.GetOption(46, &value, &length));
  EXPECT_EQ(value, 1);
  length = 2;
  EXPECT_FALSE(socket.GetOption(35, &value, &length));
  EXPECT_EQ(length, 4);
  length = 2;
  tl_int32 v = 3;
  EXPECT_FALSE(socket.SetOption(33, &v, &length));
}

TEST_F(UdpSocketBaseTest, ChannelUserDataAndResetOfClosedChannel) {
  FakeUDPSocket socket;
  int marker = 0;
  EXPECT_FALSE(socket.SetChannelUserData(0, &marker));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  EXPECT_TRUE(socket.SetChannelUserData(id, &marker));
  EXPECT_EQ(socket.GetChannelUserData(id), &marker);
  EXPECT_EQ(socket.GetChannelUserData(7), nullptr);

  TLNWD::UDPIOStreamFactory factory;
  TLNWD::UDPChannel closed(&factory, 0);
  EXPECT_THROW(closed.Reset(), tessaline2::TLPanicException);
}

}  // namespace udpbase_test
