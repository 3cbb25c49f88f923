/*
 * Runs TCP sockets against the system's real loopback interface, with both ends driven from the
 * test's own thread. The fixture starts the network service, builds a connected pair from a
 * listening server and a client, and deletes every kept socket before it finalizes the service.
 * Nothing proceeds unless Update is called, so the tests repeat it through Pump, which gives up
 * after two seconds. They cover a large transfer, the order of closing, data left unread at a
 * close, and refused options and connects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace {

constexpr tl_uint32 kLoopback = 0x7F000001;

class TcpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  // Also runs after a failed ASSERT in the test body, so tests need no cleanup of their own for
  // kept sockets.
  void TearDown() override {
    for (TLNW::TLSocket* s : sockets_) TLNWD::NetworkDelete(s);
    if (server_) TLNWD::NetworkDelete(server_);
    ASSERT_TRUE(TLNW::FinalizeNetwork(false));
  }

  // Null passes through unrecorded, which lets a caller wrap an Accept that has no connection yet.
  TLNW::TLSocket* Keep(TLNW::TLSocket* s) {
    if (s) sockets_.push_back(s);
    return s;
  }
  // Port 0 lets the system pick a free port, so callers must ask GetLocalPort for it. Call this
  // once per test, as server_ holds a single socket for TearDown to delete.
  TLNW::TLServerSocket* Listen() {
    TLNWD::TCPSocketFactory factory;
    server_ = factory.CreateServerSocket(0);
    EXPECT_NE(server_, nullptr);
    EXPECT_TRUE(server_->Listen(0, kLoopback, -1));
    EXPECT_TRUE(server_->IsListening());
    EXPECT_FALSE(server_->Listen(0, kLoopback, -1));
    EXPECT_NE(server_->GetLocalPort(), 0);
    return server_;
  }
  // Updates both ends until the condition holds or two seconds pass.
  template <class F>
  bool Pump(TLNW::TLSocket* a, TLNW::TLSocket* b, F done) {
    // A steady clock keeps the deadline independent of changes to the system time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // Pass null for an end whose Update result the condition needs: it then calls Update itself,
      // and no result is lost here.
      if (a) a->Update();
      if (b) b->Update();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  // A connected pair: client and the accepted server end.
  void Connect(TLNW::TLSocket** client, TLNW::TLSocket** accepted) {
    TLNW::TLServerSocket* server = Listen();
    *client = Keep(TLNW::CreateNetworkSocket(TLNW::kProtocolTCP, 0));
    ASSERT_NE(*client, nullptr);
    // The 0 is the channel number and does not yet mean connected; the loop below waits for that.
    ASSERT_EQ((*client)->Connect(kLoopback, server->GetLocalPort()), 0);
    *accepted = nullptr;
    ASSERT_TRUE(Pump(*client, nullptr, [&] {
      // Once a socket is accepted, Accept must not be called again, or its null would replace the
      // pointer.
      if (!*accepted) *accepted = Keep(server->Accept());
      return *accepted && (*client)->IsConnected(-1);
    }));
  }

  std::vector<TLNW::TLSocket*> sockets_;
  TLNW::TLServerSocket* server_ = nullptr;
};

TEST_F(TcpSocketTest, AMebibyteCrossesByteForByteAndAPeerCloseEndsTheSocket) {
  TLNW::TLSocket *client, *accepted;
  // A failed ASSERT inside Connect returns only from Connect; this wrapper ends the test before it
  // uses unset pointers.
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &accepted));
  tl_uint32 address = 0;
  accepted->GetRemoteAddress(&address, 0);
  EXPECT_EQ(address, kLoopback);
  EXPECT_EQ(accepted->GetRemotePort(1), client->GetLocalPort(0));
  // address still holds the loopback address from above, so reading 0 shows that the call wrote
  // it.
  accepted->GetRemoteAddress(&address, 2);
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(accepted->GetRemotePort(2), 0);

  std::vector<tl_uint8> sent(1 << 20), got;
  // The first term repeats every 256 bytes, so the second shifts the pattern every 2048: byte 0 is
  // 0 and byte 2048 is 1. A lost or repeated 2 KiB block thus shows up.
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<tl_uint8>(i * 131 + (i >> 11));
  size_t written = 0;
  TLIO::TLOutputStream* out = client->GetOutputStream(0);
  TLIO::TLInputStream* in = accepted->GetInputStream(0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(client->GetOutputStream(1), nullptr);
  std::vector<tl_uint8> chunk(70000);
  ASSERT_TRUE(Pump(client, accepted, [&] {
    if (written < sent.size()) {
      // Write may take only part of the data, so written advances by what it accepted. Reading in
      // the same round makes room again; with one thread, writing everything first could stall on
      // full buffers.
      tl_int32 n = out->Write(sent.data() + written, static_cast<tl_int32>(sent.size() - written));
      if (n > 0) written += static_cast<size_t>(n);
    }
    tl_int32 r = in->Read(chunk.data(), static_cast<tl_int32>(chunk.size()));
    if (r > 0) got.insert(got.end(), chunk.begin(), chunk.begin() + r);
    return got.size() == sent.size();
  }));
  EXPECT_TRUE(got == sent);

  // The client closes its side: the accepted end sees FD_CLOSE and, after the 0-byte
  // receive, finishes; the client finishes once the peer's side is closed too.
  ASSERT_TRUE(client->Close(-1));
  EXPECT_FALSE(client->IsConnected(-1));
  bool acceptedDone = false, clientDone = false;
  ASSERT_TRUE(Pump(nullptr, nullptr, [&] {
    // Each end is updated until its first false and then left alone, as the two may finish in
    // different rounds.
    if (!acceptedDone) acceptedDone = !accepted->Update();
    if (!clientDone) clientDone = !client->Update();
    return acceptedDone && clientDone;
  }));
  EXPECT_FALSE(accepted->Update());
}

TEST_F(TcpSocketTest, TheLastBytesBeforeAPeerCloseStayReadable) {
  TLNW::TLSocket *client, *accepted;
  ASSERT_NO_FATAL_FAILURE(Connect(&client, &accepted));
  ASSERT_EQ(client->GetOutputStream(0)->Write("tail", 4), 4);
  ASSERT_TRUE(client->Close(-1));  // sends what is buffered, then shuts its side
  bool done = false;
  ASSERT_TRUE(Pump(nullptr, nullptr, [&] { return done = !accepted->Update(); }));
  // Zeroed and larger than the data, so the four bytes read end in a terminator for the string
  // comparison.
  char text[8] = {};
  EXPECT_EQ(accepted->GetInputStream(0)->Read(text, sizeof text), 4);
  EXPECT_STREQ(text, "tail");
}

TEST_F(TcpSocketTest, FailedConnectsAndRefusedArguments) {
  TLNW::TLSocket* socket = Keep(TLNW::CreateNetworkSocket(TLNW::kProtocolTCP, 0));
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->Connect(0, 80), -1);
  EXPECT_EQ(socket->Connect(kLoopback, 0), -1);
  tl_int32 length = 4;
  EXPECT_FALSE(socket->SetOption(9, nullptr, &length));
  EXPECT_FALSE(socket->GetOption(13, &length, &length));  // kind 13 is not mapped
  EXPECT_FALSE(socket->GetOption(24, &length, &length));  // ioctls are set-only
  tl_uint32 on = 1;
  length = sizeof on;
  EXPECT_TRUE(socket->SetOption(24, &on, &length));  // non-blocking through ioctlsocket
  EXPECT_TRUE(socket->SetOption(15, &on, &length));  // TCP_NODELAY
  tl_uint32 read = 0;
  // Set again before the read because options take the length by pointer and may change it.
  length = sizeof read;
  ASSERT_TRUE(socket->GetOption(15, &read, &length));
  EXPECT_NE(read, 0u);

  // A port nobody listens on: the connect fails well before its 10 s deadline.
  TLNWD::TCPSocketFactory factory;
  // Listening and then deleting the socket yields a port number that was free a moment ago,
  // without hard-coding one.
  TLNW::TLServerSocket* probe = factory.CreateServerSocket(0);
  ASSERT_TRUE(probe->Listen(0, kLoopback, 1));
  tl_uint16 port = probe->GetLocalPort();
  TLNWD::NetworkDelete(probe);
  tl_int32 channel = socket->Connect(kLoopback, port);
  // The system may refuse a loopback connect during the call or only later. Channel 0 means it is
  // still pending, and the failure then arrives as a false Update; otherwise the call itself must
  // give -1.
  if (channel == 0) {
    auto start = std::chrono::steady_clock::now();
    bool failed = false;
    ASSERT_TRUE(Pump(nullptr, nullptr, [&] { return failed = !socket->Update(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(socket->IsConnected(-1));
  } else {
    EXPECT_EQ(channel, -1);  // refused at once
  }
}

}  // namespace
