/*
 * Runs a network log appender against a log server on loopback and checks which messages arrive,
 * in what order, and what state the appender ends in. Log hands an event to Append; the appender's
 * Pump, called by a test or left to its own thread, sends it over the reliable socket, and
 * LogServer::Update collects it. Two tests install a clock that moves only when they add to it,
 * while the thread test runs in real time. The fixture stops the network after the test body, when
 * the body's sockets and appenders are already destroyed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Logging/TLLayout.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Extended/Network/Source/Common/Qvdp/QVDPSocket.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkAppender.h"
#include "ClassLibrary/Extended/Network/tests/QvdpTestSupport.h"

namespace appender_test {

// Each event as its message; a header and a footer to see where they go.
class MarkedLayout : public TLLG::TLLayout {
 public:
  void Format(const TLLG::TLLoggingEvent& event, TLIO::TLWriter& writer) override {
    writer.WriteWString(event.message.c_str());
  }
  const tl_wchar* GetHeader() override { return u"HEAD|"; }
  const tl_wchar* GetFooter() override { return u"|FOOT"; }
};

// A log server: a reliable socket bound on loopback that collects whole messages.
class LogServer {
 public:
  LogServer() {
    socket = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, TLNW::kCreateQvdp);
    // Port 0 lets the system pick a free port, which is read back for the appender to aim at. If
    // the socket or the bind fails, port stays 0, and the tests check for that first.
    if (socket && socket->Bind(0x7F000001, 0)) port = socket->GetLocalPort(-1);
  }
  ~LogServer() { TLNWD::NetworkDelete(socket); }
  void Update() {
    socket->Update();
    if (TLIO::TLInputStream* in = socket->AcquireInputStream(0)) {
      // GetRemaining counts the bytes of the message at hand, so each pass takes one whole
      // message. "HEAD|one" is 8 characters of two bytes: n is 16 and the string gets 16 / 2 = 8.
      for (tl_uint32 n; (n = in->GetRemaining()) != 0;) {
        std::u16string text(n / 2, u'\0');
        in->Read(text.data(), static_cast<tl_int32>(n));
        messages.push_back(text);
      }
      socket->ReleaseInputStream(0);
    }
    // The client closed: close our side too.
    auto* reliable = static_cast<TLNWD::QVDPSocket*>(socket);
    // Only channel 0 is read and closed, so one server serves a single appender.
    if (TLNWD::QVDPChannel* channel = reliable->ChannelAt(0))
      if (channel->state() == TLNWD::QVDPChannel::kPeerClosed) socket->Close(0);
  }
  TLNW::TLSocket* socket = nullptr;
  tl_uint16 port = 0;
  std::vector<std::u16string> messages;
};

// The caller owns the event and must give it to TLDestroyLoggingEvent; a plain delete would not
// match the aligned heap block it is built in.
TLLG::TLLoggingEvent* NewEvent(const tl_wchar* message) {
  void* block = TLGetDefaultHeap()->AllocateAligned(sizeof(TLLG::TLLoggingEvent), alignof(TLLG::TLLoggingEvent));
  auto* event = new (block) TLLG::TLLoggingEvent(TLGetDefaultHeap(), TLGetDefaultHeap());
  event->message.assign(message);
  return event;
}

// The event is destroyed as soon as Append returns, so later delivery must not depend on it still
// being alive.
void Log(TLNW::TLNetworkAppender& appender, const tl_wchar* message) {
  TLLG::TLLoggingEvent* event = NewEvent(message);
  appender.Append(*event);
  TLLG::TLDestroyLoggingEvent(event);
}

std::u16string PortText(tl_uint16 port) {
  std::string narrow = std::to_string(port);
  return std::u16string(narrow.begin(), narrow.end());
}

class NetworkAppenderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  void TearDown() override {
    // Drops a clock that a test installed, so that the thread test does not wait on one that moves
    // only by hand.
    TLNWD::GetNetworkService()->SetClock(nullptr);
    TLNW::FinalizeNetwork(false);
  }
};

TEST_F(NetworkAppenderTest, WithoutServerOrWithAnUnresolvableOneItStaysOff) {
  TLNW::TLNetworkAppender noAddress;
  noAddress.SetServerPort(5000);
  EXPECT_FALSE(noAddress.Activate(TLGetDefaultHeap()));
  TLNW::TLNetworkAppender noPort;
  noPort.SetServerAddr(u"127.0.0.1");
  EXPECT_EQ(noPort.GetImpl()->GetServerAddress(), 0x7F000001u);
  EXPECT_FALSE(noPort.Activate(TLGetDefaultHeap()));
  TLNW::TLNetworkAppender unresolvable;
  unresolvable.SetServerAddr(u"");
  unresolvable.SetServerPort(5000);
  EXPECT_EQ(unresolvable.GetImpl()->GetServerAddress(), 0u);
  EXPECT_FALSE(unresolvable.Activate(TLGetDefaultHeap()));
  EXPECT_EQ(unresolvable.GetImpl()->GetState(), TLNWD::TLNetworkAppenderImpl::kStopped);
  Log(unresolvable, u"nowhere");  // nothing happens
  EXPECT_TRUE(unresolvable.Deactivate());
}

TEST_F(NetworkAppenderTest, CreatedAndSetUpByName) {
  TLRF::TLRuntimeClass* rc = TLRF::TLRuntimeClass::FindByName("TLNetworkAppender");
  ASSERT_NE(rc, nullptr);
  TLRF::TLRuntimeConstructionContext construction(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  rc->CreateInstance(ref, &construction);
  ASSERT_FALSE(ref.IsEmpty());
  auto* appender = TLRF::TLRuntimeClassDynamicCast<TLNW::TLNetworkAppender>(ref.runtimeClass, ref.object);
  ASSERT_NE(appender, nullptr);
  EXPECT_NE(TLRF::TLRuntimeClassDynamicCast<TLLG::TLAppender>(ref.runtimeClass, ref.object), nullptr);
  // Finds the method by name, lets the caller fill the argument slots and runs it. An unknown name
  // and a refused argument both give false.
  auto call = [&](const tl_wchar* name, auto set) {
    TLRF::TLClassMethodRecord* record = rc->FindMethodByWideName(name);
    if (!record) return false;
    TLRF::TLMethodInvokeContext context(ref, record);
    set(context);
    return record->Resolve(&context);
  };
  EXPECT_TRUE(call(u"SetServerAddr", [](auto& c) { c.SetWideString(0, u"10.1.2.3"); }));
  EXPECT_TRUE(call(u"SetServerPort", [](auto& c) { c.SetNumber(0, 7000.0); }));
  EXPECT_TRUE(call(u"SetCreateThread", [](auto& c) { c.SetBool(0, false); }));
  EXPECT_FALSE(call(u"SetServerAddr", [](auto& c) { c.SetBool(0, true); }));  // not a string
  EXPECT_EQ(appender->GetImpl()->GetServerAddress(), 0x0A010203u);
  EXPECT_EQ(appender->GetImpl()->GetServerPort(), 7000);
  rc->DestroyInstance(ref, nullptr);
}

TEST_F(NetworkAppenderTest, HeaderComesOnceWithTheFirstEventAndTheFooterLast) {
  TLNWD::GetNetworkService()->SetClock(&gwtest::QvdpClock);
  LogServer server;
  ASSERT_NE(server.port, 0);
  MarkedLayout layout;
  TLNW::TLNetworkAppender appender;
  appender.SetLayout(&layout);
  appender.SetServerAddr(u"127.0.0.1");
  appender.SetServerPort(server.port);
  appender.SetCreateThread(false);
  ASSERT_TRUE(appender.Activate(TLGetDefaultHeap()));
  TLNWD::TLNetworkAppenderImpl* impl = appender.GetImpl();
  EXPECT_FALSE(impl->HasThread());
  // One round moves time on by 10 ms, lets the appender send, then lets the server receive and
  // answer. The loops below cap the rounds, so a lost message fails the test instead of hanging
  // it.
  auto step = [&] {
    gwtest::QvdpNow() += 10;
    impl->Pump();
    server.Update();
  };
  Log(appender, u"one");
  Log(appender, u"two");
  for (int i = 0; i < 50 && server.messages.size() < 2; ++i) step();
  Log(appender, u"three");
  for (int i = 0; i < 50 && server.messages.size() < 3; ++i) step();
  // This only begins the stop. The footer and the closing of the connection still need rounds of
  // step, up to 300 or 3 s of test time, before CompleteStop can take the state from kFinished to
  // kStopped.
  ASSERT_TRUE(appender.RequestStop());
  for (int i = 0; i < 300 && impl->GetState() != TLNWD::TLNetworkAppenderImpl::kFinished; ++i) step();
  EXPECT_EQ(impl->GetState(), TLNWD::TLNetworkAppenderImpl::kFinished);
  // The header shares a message with the first event, while the footer is a message of its own:
  // three events give four messages.
  EXPECT_EQ(server.messages, (std::vector<std::u16string>{u"HEAD|one", u"two", u"three", u"|FOOT"}));
  EXPECT_TRUE(appender.CompleteStop());
  EXPECT_EQ(impl->GetState(), TLNWD::TLNetworkAppenderImpl::kStopped);
}

TEST_F(NetworkAppenderTest, WithoutItsThreadNothingUpdatesTheSocket) {
  TLNWD::GetNetworkService()->SetClock(&gwtest::QvdpClock);
  LogServer server;
  ASSERT_NE(server.port, 0);
  TLNW::TLNetworkAppender appender;
  appender.SetServerAddr(u"127.0.0.1");
  appender.SetServerPort(server.port);
  appender.SetCreateThread(false);
  ASSERT_TRUE(appender.Activate(TLGetDefaultHeap()));
  EXPECT_EQ(appender.GetImpl()->GetState(), TLNWD::TLNetworkAppenderImpl::kRunning);
  Log(appender, u"unsent");
  // The server gets its updates for 500 ms of test time, so the missing connection can only come
  // from the appender's side, where Pump is not called.
  for (int i = 0; i < 50; ++i) {
    gwtest::QvdpNow() += 10;
    server.Update();
  }
  EXPECT_FALSE(server.socket->IsConnected(0));
  EXPECT_TRUE(server.messages.empty());
  EXPECT_TRUE(appender.Deactivate());
  EXPECT_EQ(appender.GetImpl()->GetState(), TLNWD::TLNetworkAppenderImpl::kStopped);
}

// The one test in real time: the sender thread against a log server on loopback.
TEST_F(NetworkAppenderTest, SenderThreadDeliversAndStopsOnLoopback) {
  LogServer server;
  ASSERT_NE(server.port, 0);
  MarkedLayout layout;
  TLNW::TLNetworkAppender appender;
  appender.SetLayout(&layout);
  appender.SetServerAddr(u"127.0.0.1");
  appender.SetServerPort(server.port);
  ASSERT_TRUE(appender.Activate(TLGetDefaultHeap()));
  EXPECT_TRUE(appender.GetImpl()->HasThread());
  Log(appender, u"hello");
  const auto start = std::chrono::steady_clock::now();
  while (server.messages.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    server.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // A failure here leaves the test before the stopper thread exists, so no unjoined thread is
  // destroyed.
  ASSERT_EQ(server.messages.size(), 1u);
  EXPECT_EQ(server.messages[0], u"HEAD|hello");
  // Stop waits for the thread, which ends once the connection has closed.
  std::atomic<bool> stopped{false};
  // Deactivate blocks until the sender thread ends, and that needs the server's answers, so it
  // runs on a second thread while this one keeps updating the server.
  std::thread stopper([&] {
    appender.Deactivate();
    stopped = true;
  });
  while (!stopped && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    server.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (int i = 0; i < 1000 && !stopped; ++i) {  // a failure above still lets the thread end
    server.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stopper.join();
  EXPECT_TRUE(stopped);
  // Collects a footer that arrived after the last round of the loops.
  server.Update();
  ASSERT_EQ(server.messages.size(), 2u);
  EXPECT_EQ(server.messages[1], u"|FOOT");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace appender_test
