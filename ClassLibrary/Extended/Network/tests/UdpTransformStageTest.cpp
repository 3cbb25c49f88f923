#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/tests/FakeUDPSocket.h"

namespace udpstage_test {

using gwtest::Addr;
using gwtest::FakeUDPSocket;

std::vector<tl_uint8> Packet(const std::string& payload) {
  std::vector<tl_uint8> bytes = {0xF5, 0x02};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

std::vector<tl_uint8> Bytes(const std::string& text) { return std::vector<tl_uint8>(text.begin(), text.end()); }

void Write(TLNW::TLSocket& socket, tl_int32 channel, const std::string& payload) {
  TLIO::TLOutputStream* out = socket.AcquireOutputStream(channel);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write(payload.data(), static_cast<tl_int32>(payload.size())),
            static_cast<tl_int32>(payload.size()));
  ASSERT_TRUE(socket.ReleaseOutputStream(channel));
}

std::string ReadAll(TLNW::TLSocket& socket, tl_int32 channel) {
  std::string got;
  TLIO::TLInputStream* in = socket.GetInputStream(channel);
  if (!in) return got;
  char buffer[256];
  for (tl_int32 n; (n = in->Read(buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  return got;
}

bool SetInt(TLNW::TLSocket& socket, tl_int32 kind, tl_int32 value) {
  tl_int32 length = 4;
  return socket.SetOption(kind, &value, &length);
}

// A transform that wraps outgoing datagrams in a trailer of `grow` bytes of '#' and takes
// it off incoming ones. Answers come from per-direction queues (empty: done); every call
// is logged.
class Wrapper : public TLNW::TLSocketCryptoListener {
 public:
  struct Call {
    bool outgoing;
    std::vector<tl_uint8> input;
    tl_uint32 inputCapacity;
    bool outputNull;
    tl_uint32 outputCapacity;
    bool first;
  };

  explicit Wrapper(tl_uint32 grow, std::vector<std::string>* log = nullptr) : grow_(grow), log_(log) {}

  tl_int32 TransformIncoming(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32 inputCapacity,
                             tl_uint32 inputLength, tl_uint8* output, tl_uint32 outputCapacity,
                             tl_uint32& outputLength, bool first) override {
    Record(false, input, inputCapacity, inputLength, output, outputCapacity, first);
    tl_int32 answer = Next(&incomingAnswers);
    if (answer != 0) return answer;
    tl_uint32 n = inputLength >= grow_ ? inputLength - grow_ : 0;
    if (output) std::memcpy(output, input, n);
    outputLength = n + extraLength;
    return 0;
  }
  tl_int32 TransformOutgoing(tl_uint32, tl_uint16, tl_uint16, tl_uint8* input, tl_uint32 inputCapacity,
                             tl_uint32 inputLength, tl_uint8* output, tl_uint32 outputCapacity,
                             tl_uint32& outputLength, bool first) override {
    Record(true, input, inputCapacity, inputLength, output, outputCapacity, first);
    tl_int32 answer = Next(&outgoingAnswers);
    if (answer != 0) return answer;
    tl_uint8* to = output ? output : input;
    if (output) std::memcpy(output, input, inputLength);
    std::memset(to + inputLength, '#', grow_);
    outputLength = inputLength + grow_ + extraLength;
    return 0;
  }

  std::vector<Call> calls;
  std::deque<tl_int32> incomingAnswers;
  std::deque<tl_int32> outgoingAnswers;
  tl_uint32 extraLength = 0;  // claimed beyond what was written

 private:
  void Record(bool outgoing, const tl_uint8* input, tl_uint32 inputCapacity, tl_uint32 inputLength,
              const tl_uint8* output, tl_uint32 outputCapacity, bool first) {
    calls.push_back({outgoing, std::vector<tl_uint8>(input, input + inputLength), inputCapacity, output == nullptr,
                     outputCapacity, first});
    if (log_) log_->push_back(std::string(outgoing ? "out" : "in") + (first ? " first" : ""));
  }
  static tl_int32 Next(std::deque<tl_int32>* answers) {
    if (answers->empty()) return 0;
    tl_int32 answer = answers->front();
    answers->pop_front();
    return answer;
  }

  tl_uint32 grow_;
  std::vector<std::string>* log_;
};

class Sink : public TLNW::TLSocketEventListener {
 public:
  explicit Sink(std::vector<std::string>* log) : log_(log) {}
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    kinds.push_back(event.kind);
    if (event.kind == TLNW::SOCKET_EVENT_UNKNOWN_PEER) {
      log_->push_back("sink");
      return unknownPeerAnswer;
    }
    return 0;
  }
  std::vector<tl_uint32> kinds;
  tl_int32 unknownPeerAnswer = 0;

 private:
  std::vector<std::string>* log_;
};

class UdpTransformStageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  void TearDown() override { TLNW::FinalizeNetwork(false); }
};

TEST_F(UdpTransformStageTest, EveryModeTransformsBothWays) {
  for (tl_uint32 mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    Wrapper wrapper(3);
    FakeUDPSocket socket;
    ASSERT_TRUE(socket.SetCryptoListener(&wrapper, mode, 4096, 4096, 3));
    tl_int32 id = socket.Connect(0x0A000001, 100);
    ASSERT_TRUE(socket.Update());
    Write(socket, id, "hello");
    socket.Receive(Addr(0x0A000001, 100), Bytes(std::string("\xF5\x02world###", 10)));
    ASSERT_TRUE(socket.Update());
    ASSERT_EQ(socket.sent.size(), 1u);
    EXPECT_EQ(socket.sent[0].bytes, Packet("hello###"));
    EXPECT_EQ(ReadAll(socket, id), "world");
    EXPECT_EQ(socket.PendingSendCount(), 0u);
    EXPECT_EQ(socket.PendingReceiveCount(), 0u);
    // Where the transform writes: in place (mode 0), or into an output block of the
    // stage's own ring or of the message buffer.
    ASSERT_EQ(wrapper.calls.size(), 2u);
    for (const auto& call : wrapper.calls) {
      EXPECT_EQ(call.outputNull, mode == 0);
      tl_uint32 length = static_cast<tl_uint32>(call.input.size());
      const tl_uint32 expected[] = {0, call.outgoing ? length + 3 : length, 1232};
      EXPECT_EQ(call.outputCapacity, expected[mode]);
      EXPECT_EQ(call.inputCapacity, call.outgoing && mode == 0 ? length + 3 : length);
    }
  }
}

TEST_F(UdpTransformStageTest, ListenerNotReadyIsAskedAgainAndLaterRequestsWaitBehindIt) {
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 4096, 4096, 0));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "A");
  Write(socket, id, "B");
  wrapper.outgoingAnswers = {1, 0, 1, 0};  // A: not ready twice, then done
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].bytes, Packet("B"));  // B finished first
  EXPECT_EQ(socket.PendingSendCount(), 2u);     // but stays queued behind A
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(socket.PendingSendCount(), 2u);
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 2u);
  EXPECT_EQ(socket.sent[1].bytes, Packet("A"));
  EXPECT_EQ(socket.PendingSendCount(), 0u);
  // A was asked three times with the same bytes, B once.
  std::vector<std::vector<tl_uint8>> inputs;
  for (const auto& call : wrapper.calls) inputs.push_back(call.input);
  EXPECT_EQ(inputs, (std::vector<std::vector<tl_uint8>>{Packet("A"), Packet("B"), Packet("A"), Packet("A")}));
}

TEST_F(UdpTransformStageTest, ModeZeroLeavesRoomForTheOverheadAndLimitsThePayload) {
  Wrapper wrapper(4);
  FakeUDPSocket socket(65);
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 0, 4096, 4096, 4));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  // The channel's packets stop at the message size less the overhead.
  TLIO::TLOutputStream* out = socket.AcquireOutputStream(id);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Write(std::string(60, 'x').data(), 60), 0);
  ASSERT_EQ(out->Write(std::string(59, 'a').data(), 59), 59);  // 61 with the mark
  ASSERT_TRUE(socket.ReleaseOutputStream(id));
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_EQ(socket.sent[0].bytes.size(), 65u);
  EXPECT_EQ(socket.sent[0].bytes, Packet(std::string(59, 'a') + "####"));
  EXPECT_EQ(wrapper.calls[0].inputCapacity, 65u);
  // A larger message size in the base leaves packets that no longer fit with the
  // overhead; the send pump drops them.
  ASSERT_TRUE(SetInt(socket, 14, 64));
  Write(socket, id, std::string(58, 'b'));  // 60 + 4 = 64: sent
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 2u);
  ASSERT_TRUE(SetInt(socket, 14, 65));
  Write(socket, id, std::string(59, 'c'));
  ASSERT_TRUE(SetInt(socket, 14, 64));      // 61 + 4 > 64: dropped
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(socket.sent.size(), 2u);
}

TEST_F(UdpTransformStageTest, ResultBeyondItsBlockIsDropped) {
  for (tl_uint32 mode : {0u, 1u, 2u}) {
    SCOPED_TRACE(mode);
    Wrapper wrapper(2);
    FakeUDPSocket socket;
    ASSERT_TRUE(socket.SetCryptoListener(&wrapper, mode, 4096, 4096, 2));
    tl_int32 id = socket.Connect(0x0A000001, 100);
    ASSERT_TRUE(socket.Update());
    wrapper.extraLength = mode == 2 ? 2000 : 3;  // claims more than the block holds
    Write(socket, id, "data");
    socket.Receive(Addr(0x0A000001, 100), Packet("abc##"));
    ASSERT_TRUE(socket.Update());
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_EQ(ReadAll(socket, id), "");
    EXPECT_EQ(socket.PendingSendCount() + socket.PendingReceiveCount(), 0u);
    EXPECT_TRUE(socket.IsConnected(id));
  }
}

TEST_F(UdpTransformStageTest, FirstDatagramOfNewPeerIsFlaggedAfterTheSinkAccepts) {
  std::vector<std::string> log;
  Sink sink(&log);
  Wrapper wrapper(0, &log);
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 4096, 4096, 0));
  ASSERT_TRUE(socket.Bind(0, 5000));
  wrapper.incomingAnswers = {1};  // the first is not ready at once
  socket.Receive(Addr(0x0A000009, 777), Packet("one"));
  socket.Receive(Addr(0x0A000009, 777), Packet("two"));
  ASSERT_TRUE(socket.Update());
  // The sink is asked once, before the datagram is queued; the second datagram of the
  // still channel-less peer is not a first one. When the first is done the peer gets
  // its channel, and the second follows it there.
  EXPECT_EQ(log, (std::vector<std::string>{"sink", "in first", "in", "in first"}));
  // "two" reaches the still unannounced channel and tells at once that it can be read.
  EXPECT_TRUE(socket.IsConnected(0));
  EXPECT_EQ(sink.kinds, (std::vector<tl_uint32>{3, 7}));
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(sink.kinds, (std::vector<tl_uint32>{3, 7, 0, 7}));
  EXPECT_EQ(ReadAll(socket, 0), "onetwo");

  // A refusing sink: the listener never sees the datagram.
  log.clear();
  sink.unknownPeerAnswer = 2;
  socket.Receive(Addr(0x0A000010, 777), Packet("no"));
  ASSERT_TRUE(socket.Update());
  EXPECT_EQ(log, (std::vector<std::string>{"sink"}));
  EXPECT_EQ(socket.PendingReceiveCount(), 0u);
}

TEST_F(UdpTransformStageTest, ConnectToAPeerWithAWaitingDatagramClearsTheFreshFlag) {
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 4096, 4096, 0));
  ASSERT_TRUE(socket.Bind(0, 5000));
  wrapper.incomingAnswers = {1, 1};
  socket.Receive(Addr(0x0A000009, 777), Packet("early"));
  ASSERT_TRUE(socket.Update());
  tl_int32 id = socket.Connect(0x0A000009, 777);
  ASSERT_EQ(id, 0);
  socket.Receive(Addr(0x0A000009, 777), Packet("late"));
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(wrapper.calls.size(), 4u);
  EXPECT_TRUE(wrapper.calls[0].first);
  EXPECT_TRUE(wrapper.calls[1].first);  // asked again: the same request
  EXPECT_EQ(wrapper.calls[2].input, Packet("late"));
  EXPECT_FALSE(wrapper.calls[2].first);
  EXPECT_TRUE(wrapper.calls[3].first);
  EXPECT_EQ(ReadAll(socket, id), "earlylate");
}

TEST_F(UdpTransformStageTest, DropAndCloseEndsThePeersChannel) {
  std::vector<std::string> log;
  Sink sink(&log);
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 0, 4096, 4096, 0));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  wrapper.incomingAnswers = {3};
  socket.Receive(Addr(0x0A000001, 100), Packet("bad"));
  ASSERT_TRUE(socket.Update());  // shut; the pump closes it at the next Update
  ASSERT_TRUE(socket.Update());
  EXPECT_FALSE(socket.IsConnected(id));
  EXPECT_EQ(sink.kinds.back(), static_cast<tl_uint32>(TLNW::SOCKET_EVENT_CLOSE));
}

TEST_F(UdpTransformStageTest, SecondSetFailsAndLeavesTheStageOff) {
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 1024, 1024, 8));
  EXPECT_TRUE(socket.HasTransformStage());
  EXPECT_FALSE(socket.SetCryptoListener(&wrapper, 1, 1024, 1024, 8));
  EXPECT_FALSE(socket.HasTransformStage());
  EXPECT_EQ(socket.GetTransformOverhead(), 0u);
  EXPECT_FALSE(socket.SetCryptoListener(&wrapper, 3, 1024, 1024, 0));  // no such mode
  EXPECT_FALSE(socket.SetCryptoListener(&wrapper, 1, 0xFFFFFFFFu, 1024, 0));  // no such ring
  EXPECT_FALSE(socket.HasTransformStage());
  // Without a stage datagrams go straight out.
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "plain");
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_TRUE(wrapper.calls.empty());
}

TEST_F(UdpTransformStageTest, ModeTwoRedoesATransformWhoseSendMustWait) {
  Wrapper wrapper(1);
  FakeUDPSocket socket;
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 2, 4096, 4096, 1));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "first");
  Write(socket, id, "second");
  socket.sendErrors = {10055};  // no buffers: "first" must wait
  ASSERT_TRUE(socket.Update());
  ASSERT_TRUE(socket.Update());
  ASSERT_EQ(socket.sent.size(), 2u);
  EXPECT_EQ(socket.sent[0].bytes, Packet("second#"));
  EXPECT_EQ(socket.sent[1].bytes, Packet("first#"));  // not the bytes "second" left behind
  EXPECT_EQ(socket.PendingSendCount(), 0u);
}

TEST_F(UdpTransformStageTest, SinkEndingTheStageWhileQueuesAreWalked) {
  // The sink clears the stage when data arrives: the requests behind are freed with it
  // and the walk stops there.
  class Clearing : public TLNW::TLSocketEventListener {
   public:
    tl_int32 OnSocketEvent(TLNW::TLSocket* socket, const TLNW::TLSocketEvent& event) override {
      if (event.kind == TLNW::SOCKET_EVENT_RECEIVED) socket->ClearCryptoListener();
      return 0;
    }
  } sink;
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  socket.SetEventListener(&sink, false);
  ASSERT_TRUE(SetInt(socket, 49, 1));
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 4096, 4096, 0));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  wrapper.incomingAnswers = {1, 1, 1, 1, 1, 1};  // not ready when queued, nor at the first Update
  for (const char* text : {"a", "b", "c"}) socket.Receive(Addr(0x0A000001, 100), Packet(text));
  ASSERT_TRUE(socket.Update());  // all three wait
  EXPECT_EQ(socket.PendingReceiveCount(), 3u);
  ASSERT_TRUE(socket.Update());  // the first is handed over; the sink ends the stage
  EXPECT_FALSE(socket.HasTransformStage());
  EXPECT_EQ(socket.PendingReceiveCount(), 0u);
  EXPECT_EQ(ReadAll(socket, id), "a");
}

TEST_F(UdpTransformStageTest, ClosingSocketWaitsForQueuedTransforms) {
  Wrapper wrapper(0);
  FakeUDPSocket socket;
  ASSERT_TRUE(socket.SetCryptoListener(&wrapper, 1, 4096, 4096, 0));
  tl_int32 id = socket.Connect(0x0A000001, 100);
  ASSERT_TRUE(socket.Update());
  Write(socket, id, "last");
  wrapper.outgoingAnswers = {1, 1};
  socket.Close(-1);
  EXPECT_TRUE(socket.Update());  // queued, not ready
  EXPECT_TRUE(socket.Update());  // channel closed, the transform still waits
  EXPECT_TRUE(socket.IsConnected(-1));
  EXPECT_TRUE(socket.Update());  // sent now
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_FALSE(socket.Update());
  EXPECT_FALSE(socket.IsConnected(-1));
}

}  // namespace udpstage_test
