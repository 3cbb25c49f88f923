#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32TCPSocket.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32UDPSocket.h"

namespace win32udp_test {

using TLNWD::Win32UDPSocket;

constexpr tl_uint32 kLoopback = 0x7F000001;

class AcceptAll : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
    if (event.kind == TLNW::SOCKET_EVENT_DROPPED) ++dropped;
    return 0;
  }
  int dropped = 0;
};

bool SetInt(TLNW::TLSocket& socket, tl_int32 kind, tl_int32 value) {
  tl_int32 length = 4;
  return socket.SetOption(kind, &value, &length);
}

bool GetInt(TLNW::TLSocket& socket, tl_int32 kind, tl_int32* value) {
  tl_int32 length = 4;
  return socket.GetOption(kind, value, &length);
}

class Win32UdpSocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TLNW::InitializeNetwork(nullptr)); }
  void TearDown() override { TLNW::FinalizeNetwork(false); }
  Win32UDPSocket* Make() {
    return static_cast<Win32UDPSocket*>(TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, 0));
  }
};

TEST_F(Win32UdpSocketTest, FactoryMakesPlainSocketsAndRefusesTheRest) {
  TLNW::TLSocket* socket = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, 0);
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->GetProtocolId(), TLNW::kProtocolUDP);
  EXPECT_EQ(socket->GetCreationFlags(), 0u);
  TLNWD::NetworkDelete(socket);
  EXPECT_EQ(TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, 0x2), nullptr);
}

TEST_F(Win32UdpSocketTest, OptionsAndBinding) {
  Win32UDPSocket* socket = Make();
  ASSERT_NE(socket, nullptr);
  tl_int32 value = 0;
  EXPECT_FALSE(GetInt(*socket, 14, &value));  // no handle yet
  ASSERT_TRUE(SetInt(*socket, 33, 12));
  EXPECT_FALSE(SetInt(*socket, 33, 40000));
  ASSERT_TRUE(GetInt(*socket, 33, &value));
  EXPECT_EQ(value, 12);
  // The channel buffers stay at most 0x4000 whatever the system doubles them to.
  ASSERT_TRUE(GetInt(*socket, 35, &value));
  EXPECT_LE(value, 0x4000);
  EXPECT_GT(value, 0);
  ASSERT_TRUE(socket->Bind(kLoopback, 0));
  EXPECT_FALSE(socket->Bind(kLoopback, 0));
  EXPECT_TRUE(socket->IsConnected(-1));
  EXPECT_NE(socket->GetLocalPort(-1), 0);
  tl_uint32 address = 0;
  socket->GetLocalAddress(&address, -1);
  EXPECT_EQ(address, kLoopback);
  ASSERT_TRUE(GetInt(*socket, 14, &value));
  EXPECT_EQ(value, WSA_MAX_DATAGRAM);
  ASSERT_TRUE(SetInt(*socket, 14, 100000));
  ASSERT_TRUE(GetInt(*socket, 14, &value));
  EXPECT_EQ(value, WSA_MAX_DATAGRAM);
  ASSERT_TRUE(SetInt(*socket, 14, 2000));
  ASSERT_TRUE(GetInt(*socket, 14, &value));
  EXPECT_EQ(value, 2000);
  TLNWD::NetworkDelete(socket);
}

TEST_F(Win32UdpSocketTest, RefusedDatagramArrivesAsConnectionReset) {
  // A port nobody listens on.
  Win32UDPSocket* probe = Make();
  ASSERT_TRUE(probe->Bind(kLoopback, 0));
  tl_uint16 deadPort = probe->GetLocalPort(-1);
  TLNWD::NetworkDelete(probe);

  SOCKET raw = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(raw, INVALID_SOCKET);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(deadPort);
  to.sin_addr.s_addr = htonl(kLoopback);
  ASSERT_EQ(Winsock::connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_EQ(Winsock::send(raw, "x", 1, 0), 1);
  char buffer[8];
  int error = 0;
  for (int i = 0; i < 200 && error != WSAECONNRESET; ++i) {
    if (Winsock::recv(raw, buffer, sizeof buffer, 0) == SOCKET_ERROR) error = Winsock::WSAGetLastError();
    if (error == WSAEWOULDBLOCK) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(error, WSAECONNRESET);
  TLNWD::CloseSocketHandle(raw);
}

TEST_F(Win32UdpSocketTest, PlatformSocketLimitsMessagesAndClosesOnFailedBind) {
  TLNW::TLSocket* socket = TLNW::CreateNetworkSocket(TLNW::kProtocolWinLiveUDP, 0);
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->GetProtocolId(), TLNW::kProtocolUDP);
  tl_int32 value = 0;
  EXPECT_FALSE(GetInt(*socket, 14, &value));
  ASSERT_TRUE(SetInt(*socket, 14, 5000));
  ASSERT_TRUE(GetInt(*socket, 14, &value));
  EXPECT_EQ(value, 1232);
  // An address this host does not have.
  EXPECT_FALSE(socket->Bind(0xC0000201, 0));
  EXPECT_FALSE(socket->IsConnected(-1));
  ASSERT_TRUE(socket->Bind(kLoopback, 0));
  EXPECT_TRUE(socket->IsConnected(-1));
  ASSERT_TRUE(GetInt(*socket, 14, &value));
  EXPECT_EQ(value, 1232);

  // Datagrams pass between the platform socket and a Winsock one.
  AcceptAll sink;
  Win32UDPSocket* peer = Make();
  peer->SetEventListener(&sink, false);
  ASSERT_TRUE(peer->Bind(kLoopback, 0));
  tl_int32 channel = socket->Connect(kLoopback, peer->GetLocalPort(-1));
  ASSERT_EQ(channel, 0);
  TLIO::TLOutputStream* out = socket->AcquireOutputStream(channel);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write("ping", 4), 4);
  socket->ReleaseOutputStream(channel);
  ASSERT_TRUE(socket->Update());
  char got[8] = {};
  for (int spin = 0; spin < 1000 && got[0] == 0; ++spin) {
    ASSERT_TRUE(peer->Update());
    if (TLIO::TLInputStream* in = peer->GetInputStream(0)) in->Read(got, sizeof got);
  }
  EXPECT_STREQ(got, "ping");
  TLNWD::NetworkDelete(peer);
  TLNWD::NetworkDelete(socket);
}

// Sizes 1 to 1225 over 1000 datagrams.
tl_int32 SizeOf(int i) { return 1 + i * 1224 / 999; }

void Fill(std::vector<tl_uint8>& bytes, int i) {
  for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<tl_uint8>(i * 7 + k);
}

TEST_F(Win32UdpSocketTest, ThousandDatagramsArriveWholeAndInOrder) {
  AcceptAll sink;
  Win32UDPSocket* receiver = Make();
  Win32UDPSocket* sender = Make();
  receiver->SetEventListener(&sink, false);
  ASSERT_TRUE(receiver->Bind(kLoopback, 0));
  tl_int32 channel = sender->Connect(kLoopback, receiver->GetLocalPort(-1));
  ASSERT_EQ(channel, 0);
  int received = 0;
  std::vector<tl_uint8> expected, got(2048);
  for (int i = 0; i < 1000; ++i) {
    expected.assign(SizeOf(i), 0);
    Fill(expected, i);
    TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Write(expected.data(), static_cast<tl_int32>(expected.size())),
              static_cast<tl_int32>(expected.size()));
    ASSERT_TRUE(sender->ReleaseOutputStream(channel));
    ASSERT_TRUE(sender->Update());
    for (int spin = 0; spin < 1000 && received <= i; ++spin) {
      ASSERT_TRUE(receiver->Update());
      TLIO::TLInputStream* in = receiver->AcquireInputStream(0);
      if (!in) continue;
      while (in->GetRemaining() > 0) {
        tl_int32 n = in->Read(got.data(), static_cast<tl_int32>(got.size()));
        ASSERT_EQ(n, SizeOf(received));
        std::vector<tl_uint8> want(n);
        Fill(want, received);
        ASSERT_EQ(0, std::memcmp(got.data(), want.data(), n)) << received;
        ++received;
      }
      receiver->ReleaseInputStream(0);
    }
  }
  EXPECT_EQ(received, 1000);
  EXPECT_EQ(sink.dropped, 0);
  TLNWD::NetworkDelete(sender);
  TLNWD::NetworkDelete(receiver);
}

// Every event names the socket's own address and port as the socket itself answers
// them: the bound address, or 0.0.0.0 with the port the system chose for a socket bound
// to any address.
TEST_F(Win32UdpSocketTest, EventsCarryTheLocalAddressAndPort) {
  struct Recorder : TLNW::TLSocketEventListener {
    tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
      events.push_back(event);
      return 0;
    }
    std::vector<TLNW::TLSocketEvent> events;
  };
  for (tl_uint32 bound : {kLoopback, 0u}) {
    SCOPED_TRACE(bound);
    Recorder record;
    Win32UDPSocket* receiver = Make();
    Win32UDPSocket* sender = Make();
    receiver->SetEventListener(&record, false);
    ASSERT_TRUE(receiver->Bind(bound, 0));
    const tl_uint16 port = receiver->GetLocalPort(-1);
    ASSERT_NE(port, 0);
    tl_uint32 address = 1;
    receiver->GetLocalAddress(&address, -1);
    EXPECT_EQ(address, bound);
    const tl_int32 channel = sender->Connect(kLoopback, port);
    ASSERT_GE(channel, 0);
    const char ping[5] = "ping";
    TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Write(ping, 4), 4);
    ASSERT_TRUE(sender->ReleaseOutputStream(channel));
    ASSERT_TRUE(sender->Update());
    for (int spin = 0; spin < 1000 && record.events.size() < 2; ++spin) ASSERT_TRUE(receiver->Update());
    ASSERT_GE(record.events.size(), 2u);  // the unknown peer, then its channel's events
    for (const TLNW::TLSocketEvent& event : record.events) {
      SCOPED_TRACE(event.kind);
      EXPECT_EQ(event.localAddress, bound);
      EXPECT_EQ(event.localPort, port);
      EXPECT_EQ(event.remoteAddress, kLoopback);
      EXPECT_EQ(event.remotePort, sender->GetLocalPort(-1));
    }
    TLNWD::NetworkDelete(sender);
    TLNWD::NetworkDelete(receiver);
  }
}

// Winsock's calls with the name lookups counted.
std::atomic<int> namesAsked{0};
int CountedGetSockName(SOCKET s, sockaddr* address, int* length) {
  ++namesAsked;
  return Winsock::getsockname(s, address, length);
}
const TLNWD::UDPSocketCalls kCountedCalls = {
    Winsock::socket,         0,
    Winsock::closesocket,    Winsock::setsockopt,    Winsock::getsockopt,     CountedGetSockName,
    Winsock::bind,           Winsock::recvfrom,      Winsock::sendto,         Winsock::WSAGetLastError,
    Winsock::WSACreateEvent, Winsock::WSACloseEvent, Winsock::WSAEventSelect, Winsock::WSAWaitForMultipleEvents,
};
class CountingUdpSocket : public Win32UDPSocket {
 public:
  CountingUdpSocket()
      : Win32UDPSocket(TLNWD::NetworkNew<TLNWD::UDPIOStreamFactory>(alignof(TLNWD::UDPIOStreamFactory)),
                       kCountedCalls, 0) {}
};

// Bound to any address, the socket's name is the same with every event (any address, its
// port): the handle is asked once, not per event.
TEST_F(Win32UdpSocketTest, SocketBoundToAnyAddressIsNamedOnce) {
  struct Recorder : TLNW::TLSocketEventListener {
    tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent& event) override {
      events.push_back(event);
      return 0;
    }
    std::vector<TLNW::TLSocketEvent> events;
  };
  Recorder record;
  auto* receiver = TLNWD::NetworkNew<CountingUdpSocket>(alignof(CountingUdpSocket));
  Win32UDPSocket* sender = Make();
  receiver->SetEventListener(&record, false);
  ASSERT_TRUE(receiver->Bind(0, 0));
  const tl_uint16 port = receiver->GetLocalPort(-1);
  ASSERT_NE(port, 0);
  const int asked = namesAsked.load();
  EXPECT_EQ(asked, 1);  // the port the system chose
  const tl_int32 channel = sender->Connect(kLoopback, port);
  ASSERT_GE(channel, 0);
  for (int i = 0; i < 20; ++i) {
    TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Write("ping", 4), 4);
    ASSERT_TRUE(sender->ReleaseOutputStream(channel));
    ASSERT_TRUE(sender->Update());
  }
  for (int spin = 0; spin < 1000 && record.events.size() < 2; ++spin) ASSERT_TRUE(receiver->Update());
  for (int spin = 0; spin < 50; ++spin) ASSERT_TRUE(receiver->Update());
  ASSERT_GE(record.events.size(), 2u);  // the unknown peer, then its channel's events
  for (const TLNW::TLSocketEvent& event : record.events) {
    EXPECT_EQ(event.localAddress, 0u);
    EXPECT_EQ(event.localPort, port);
  }
  tl_uint32 address = 1;
  receiver->GetLocalAddress(&address, -1);
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(receiver->GetLocalPort(-1), port);
  EXPECT_EQ(namesAsked.load(), asked);
  TLNWD::NetworkDelete(sender);
  TLNWD::NetworkDelete(receiver);
}

// A game thread writes through the acquired stream while the owner updates the socket.
TEST_F(Win32UdpSocketTest, WriterThreadAndUpdatingOwner) {
  AcceptAll sink;
  Win32UDPSocket* receiver = Make();
  Win32UDPSocket* sender = Make();
  receiver->SetEventListener(&sink, false);
  ASSERT_TRUE(receiver->Bind(kLoopback, 0));
  tl_int32 channel = sender->Connect(kLoopback, receiver->GetLocalPort(-1));
  ASSERT_EQ(channel, 0);
  constexpr int kCount = 200;
  std::atomic<int> written{0};
  std::atomic<int> received{0};
  std::thread writer([&] {
    for (int i = 0; i < kCount;) {
      // Stay a few datagrams ahead: the system drops what overflows its receive buffer.
      if (i - received.load() > 16) {
        std::this_thread::yield();
        continue;
      }
      TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel);
      if (!out) return;
      tl_uint32 value = static_cast<tl_uint32>(i);
      bool ok = out->Write(&value, 4) == 4;
      sender->ReleaseOutputStream(channel);
      if (ok) {
        ++i;
        written = i;
      } else {
        std::this_thread::yield();
      }
    }
  });
  bool inOrder = true;
  for (int spin = 0; spin < 200000 && received < kCount; ++spin) {
    sender->Update();
    receiver->Update();
    TLIO::TLInputStream* in = receiver->AcquireInputStream(0);
    if (!in) continue;
    tl_uint32 value;
    while (in->Read(&value, 4) == 4) {
      inOrder = inOrder && value == static_cast<tl_uint32>(received.load());
      ++received;
    }
    receiver->ReleaseInputStream(0);
    if (spin % 64 == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_EQ(written.load(), kCount);
  EXPECT_EQ(received.load(), kCount);
  EXPECT_TRUE(inOrder);
  TLNWD::NetworkDelete(sender);
  TLNWD::NetworkDelete(receiver);
}

}  // namespace win32udp_test
