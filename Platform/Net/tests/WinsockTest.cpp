#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "Platform/Net/Winsock.h"

namespace Winsock {
namespace {

class WinsockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    for (SOCKET s : sockets_) closesocket(s);
    for (WSAEVENT e : events_) WSACloseEvent(e);
    EXPECT_EQ(WSACleanup(), 0);
  }

  SOCKET Make(int type) {
    SOCKET s = socket(AF_INET, type, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    sockets_.push_back(s);
    return s;
  }
  WSAEVENT Select(SOCKET s, long mask) {
    WSAEVENT e = WSACreateEvent();
    EXPECT_NE(e, WSA_INVALID_EVENT);
    events_.push_back(e);
    EXPECT_EQ(WSAEventSelect(s, e, mask), 0);
    return e;
  }
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  static std::uint16_t PortOf(SOCKET s) {
    sockaddr_in a{};
    int length = sizeof a;
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
    return ntohs(a.sin_port);
  }
  // The events found within a bounded time (polling), or 0.
  static long WaitFor(SOCKET s, WSAEVENT e, long wanted, WSANETWORKEVENTS* out, int ms = 1000) {
    long seen = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      WSANETWORKEVENTS ne;
      EXPECT_EQ(WSAEnumNetworkEvents(s, e, &ne), 0);
      if (ne.lNetworkEvents) {
        seen |= ne.lNetworkEvents;
        if (out) {
          for (int i = 0; i < FD_MAX_EVENTS; ++i)
            if (ne.lNetworkEvents & (1L << i)) out->iErrorCode[i] = ne.iErrorCode[i];
          out->lNetworkEvents = seen;
        }
      }
      if ((seen & wanted) == wanted) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return seen;
  }

  // A listener, a client connected to it (its FD_CONNECT and first FD_WRITE taken) and
  // the accepted end.
  void Pair(SOCKET* client, WSAEVENT* clientEvent, SOCKET* server) {
    SOCKET listener = Make(SOCK_STREAM);
    sockaddr_in any = Loopback(0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    *client = Make(SOCK_STREAM);
    *clientEvent = Select(*client, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    sockaddr_in to = Loopback(PortOf(listener));
    int r = connect(*client, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ASSERT_TRUE(r == 0 || WSAGetLastError() == WSAEWOULDBLOCK) << WSAGetLastError();
    WSANETWORKEVENTS ne{};
    ASSERT_EQ(WaitFor(*client, *clientEvent, FD_CONNECT | FD_WRITE, &ne) & (FD_CONNECT | FD_WRITE),
              FD_CONNECT | FD_WRITE);
    EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
      *server = accept(listener, nullptr, nullptr);
    } while (*server == INVALID_SOCKET && std::chrono::steady_clock::now() < end);
    ASSERT_NE(*server, INVALID_SOCKET);
    sockets_.push_back(*server);
  }

  std::vector<SOCKET> sockets_;
  std::vector<WSAEVENT> events_;
};

TEST(WinsockStartTest, CallsBeforeStartUpFailWithNotInitialised) {
  EXPECT_EQ(Winsock::WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(Winsock::WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(Winsock::socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(Winsock::WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(Winsock::WSAStartup(MAKEWORD(2, 0), nullptr), WSAEFAULT);
  WSADATA data;
  EXPECT_EQ(Winsock::WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
  // Start-up is counted: two starts need two clean-ups.
  ASSERT_EQ(Winsock::WSAStartup(MAKEWORD(2, 0), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 0));
  ASSERT_EQ(Winsock::WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(Winsock::WSACleanup(), 0);
  SOCKET s = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(Winsock::closesocket(s), 0);
  EXPECT_EQ(Winsock::WSACleanup(), 0);
  EXPECT_EQ(Winsock::WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(Winsock::WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(WinsockTest, StreamEventsFollowWinsocksRules) {
  SOCKET client, server;
  WSAEVENT clientEvent;
  ASSERT_NO_FATAL_FAILURE(Pair(&client, &clientEvent, &server));

  // Nothing to read: a receive would block.
  char buffer[64];
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  // FD_WRITE came once with the connection; writing more does not bring it again.
  ASSERT_EQ(send(client, "abc", 3, 0), 3);
  WSANETWORKEVENTS ne;
  ASSERT_EQ(WSAEnumNetworkEvents(client, clientEvent, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents & FD_WRITE, 0);

  // Data arriving: FD_READ on the server's event, and the bytes.
  WSAEVENT serverEvent = Select(server, FD_READ | FD_WRITE | FD_CLOSE);
  EXPECT_NE(WaitFor(server, serverEvent, FD_READ, nullptr) & FD_READ, 0);
  EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 3);
  EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);

  // Fill the client's send path until a send would block; once the peer drains it,
  // FD_WRITE comes again, once.
  std::vector<char> block(65536, 'x');
  int wouldBlock = 0;
  for (int i = 0; i < 4096 && !wouldBlock; ++i) {
    if (send(client, block.data(), static_cast<int>(block.size()), 0) == SOCKET_ERROR) {
      wouldBlock = WSAGetLastError();
    }
  }
  ASSERT_EQ(wouldBlock, WSAEWOULDBLOCK);
  ASSERT_EQ(WSAEnumNetworkEvents(client, clientEvent, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents & FD_WRITE, 0);
  long seen = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!(seen & FD_WRITE) && std::chrono::steady_clock::now() < end) {
    while (recv(server, block.data(), static_cast<int>(block.size()), 0) > 0) {
    }
    ASSERT_EQ(WSAEnumNetworkEvents(client, clientEvent, &ne), 0);
    seen |= ne.lNetworkEvents;
  }
  EXPECT_NE(seen & FD_WRITE, 0);
  while (recv(server, block.data(), static_cast<int>(block.size()), 0) > 0) {
  }
  ASSERT_EQ(WSAEnumNetworkEvents(client, clientEvent, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents & FD_WRITE, 0);

  // The peer closes: FD_CLOSE once, then a receive of 0 bytes.
  ASSERT_EQ(shutdown(server, SD_SEND), 0);
  EXPECT_NE(WaitFor(client, clientEvent, FD_CLOSE, nullptr) & FD_CLOSE, 0);
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 0);
  ASSERT_EQ(WSAEnumNetworkEvents(client, clientEvent, &ne), 0);
  EXPECT_EQ(ne.lNetworkEvents & FD_CLOSE, 0);
}

TEST_F(WinsockTest, ConnectToAClosedPortReportsRefusal) {
  // A port that was just free: bind, read it, close.
  SOCKET probe = Make(SOCK_STREAM);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  std::uint16_t port = PortOf(probe);
  closesocket(probe);
  sockets_.erase(sockets_.begin());

  SOCKET s = Make(SOCK_STREAM);
  WSAEVENT e = Select(s, FD_CONNECT | FD_WRITE);
  sockaddr_in to = Loopback(port);
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == SOCKET_ERROR &&
      WSAGetLastError() == WSAECONNREFUSED) {
    SUCCEED();
    return;
  }
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &e, 0, 1000, 0), WSA_WAIT_EVENT_0);
  WSANETWORKEVENTS ne{};
  long seen = WaitFor(s, e, FD_CONNECT, &ne);
  EXPECT_EQ(seen, FD_CONNECT);
  EXPECT_EQ(ne.iErrorCode[FD_CONNECT_BIT], WSAECONNREFUSED);
}

TEST_F(WinsockTest, DatagramsAndTheRefusedReceive) {
  SOCKET a = Make(SOCK_DGRAM), b = Make(SOCK_DGRAM);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(a, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(bind(b, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  WSAEVENT e = Select(b, FD_READ | FD_WRITE);
  // A datagram socket may write from the start.
  EXPECT_NE(WaitFor(b, e, FD_WRITE, nullptr) & FD_WRITE, 0);
  sockaddr_in to = Loopback(PortOf(b));
  ASSERT_EQ(sendto(a, "ping", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);
  EXPECT_NE(WaitFor(b, e, FD_READ, nullptr) & FD_READ, 0);
  char buffer[16];
  sockaddr_in from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
  EXPECT_EQ(ntohs(from.sin_port), PortOf(a));

  int size = 0, length = sizeof size;
  ASSERT_EQ(getsockopt(b, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&size), &length), 0);
  EXPECT_EQ(size, 65507);

  // A datagram to a port nobody holds; the next receive on the connected socket reports
  // the refusal as a reset.
  closesocket(b);
  sockets_.erase(sockets_.begin() + 1);
  ASSERT_EQ(connect(a, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  ASSERT_EQ(send(a, "x", 1, 0), 1);
  int error = 0;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end) {
    if (recv(a, buffer, sizeof buffer, 0) == SOCKET_ERROR) {
      error = WSAGetLastError();
      if (error != WSAEWOULDBLOCK) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(error, WSAECONNRESET);
}

// The datagram calls of a thread that has just used a socket still see it closed, its
// number taken by a socket this layer did not make, or the layer cleaned up.
TEST_F(WinsockTest, DatagramCallsSeeAClosedSocketAndTheCleanUp) {
  SOCKET s = Make(SOCK_DGRAM);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  sockaddr_in to = Loopback(PortOf(s));
  char buffer[16];
  auto receive = [&] {
    sockaddr_in from{};
    int fromLength = sizeof from;
    return recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  };
  ASSERT_EQ(receive(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_EQ(sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 1);

  // The lowest free number goes to the next descriptor: a socket of the system alone.
  ASSERT_EQ(closesocket(s), 0);
  sockets_.clear();
  const int foreign = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_EQ(foreign, static_cast<int>(s));
  EXPECT_EQ(receive(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(sendto(s, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  ::close(foreign);

  // After the last clean-up nothing is served until the next start.
  SOCKET t = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(t, INVALID_SOCKET);
  ASSERT_EQ(bind(t, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  s = t;
  ASSERT_EQ(receive(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_EQ(WSACleanup(), 0);
  EXPECT_EQ(receive(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(sendto(t, "x", 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(t), 0);
}

// One thread exchanges datagrams while another makes and closes sockets: every datagram
// arrives, and the checks kept by the first thread follow the other's changes.
TEST_F(WinsockTest, DatagramsFlowWhileAnotherThreadMakesAndClosesSockets) {
  SOCKET a = Make(SOCK_DGRAM), b = Make(SOCK_DGRAM);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(a, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(bind(b, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  const sockaddr_in to = Loopback(PortOf(b));
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::atomic<bool> failed{false};
  std::thread churn([&] {
    while (!stop.load()) {
      SOCKET t = Winsock::socket(AF_INET, made.load() % 2 ? SOCK_STREAM : SOCK_DGRAM, 0);
      if (t == INVALID_SOCKET || closesocket(t) != 0) {
        failed.store(true);
        break;
      }
      made.fetch_add(1);
    }
  });
  while (made.load() == 0 && !failed.load()) std::this_thread::yield();
  const int kDatagrams = 2000;
  int received = 0;
  char buffer[16];
  for (int i = 0; i < kDatagrams; ++i) {
    if (sendto(a, "ping", 4, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 4) break;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < end) {
      sockaddr_in from{};
      int fromLength = sizeof from;
      got = recvfrom(b, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) == 4;
      if (!got && WSAGetLastError() != WSAEWOULDBLOCK) break;
    }
    if (!got) break;
    ++received;
  }
  stop.store(true);
  churn.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(received, kDatagrams);
}

TEST_F(WinsockTest, OptionsTheSystemLacksAreEmulatedOrKept) {
  SOCKET s = Make(SOCK_STREAM);
  // Options kept per socket.
  std::int32_t value = 7, read = 0;
  int length = sizeof read;
  ASSERT_EQ(setsockopt(s, WSA_PLATFORM_OPTION_LEVEL, 0x4001, reinterpret_cast<char*>(&value), 4), 0);
  ASSERT_EQ(getsockopt(s, WSA_PLATFORM_OPTION_LEVEL, 0x4001, reinterpret_cast<char*>(&read), &length), 0);
  EXPECT_EQ(read, 7);
  // SO_DONTLINGER is SO_LINGER off.
  WSALINGER on{1, 5};
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&on), sizeof on), 0);
  length = sizeof read;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<char*>(&read), &length), 0);
  EXPECT_EQ(read, 0);
  value = 1;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_DONTLINGER, reinterpret_cast<char*>(&value), 4), 0);
  WSALINGER l{9, 9};
  length = sizeof l;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&l), &length), 0);
  EXPECT_EQ(l.l_onoff, 0);
  // Time-outs in milliseconds.
  DWORD ms = 1500, back = 0;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&ms), 4), 0);
  length = 4;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&back), &length), 0);
  EXPECT_EQ(back, 1500u);
  // Streams have no message size; blocking mode goes through ioctlsocket.
  length = 4;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_MAX_MSG_SIZE, reinterpret_cast<char*>(&read), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  u_long arg = 0;
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &arg), 0);
  EXPECT_EQ(ioctlsocket(s, 0x7777, &arg), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // A socket this layer did not make.
  EXPECT_EQ(send(12345, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

// With an own address set, two datagram sockets on one machine hold the same port on
// their own loopback addresses, and a datagram from one comes from its own address.
TEST_F(WinsockTest, OwnAddressBindsTheAnyAddressThere) {
  SOCKET first = Make(SOCK_DGRAM), second = Make(SOCK_DGRAM);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  SetOwnAddress(0x7F000005u);
  EXPECT_EQ(GetOwnAddress(), 0x7F000005u);
  ASSERT_EQ(bind(first, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  const std::uint16_t port = PortOf(first);
  SetOwnAddress(0x7F000006u);
  any.sin_port = htons(port);
  const int bound = bind(second, reinterpret_cast<sockaddr*>(&any), sizeof any);
  SetOwnAddress(0);
  ASSERT_EQ(bound, 0) << WSAGetLastError();
  sockaddr_in named{};
  int length = sizeof named;
  ASSERT_EQ(getsockname(second, reinterpret_cast<sockaddr*>(&named), &length), 0);
  EXPECT_EQ(ntohl(named.sin_addr.s_addr), 0x7F000006u);

  WSAEVENT e = Select(second, FD_READ);
  sockaddr_in to = named;
  ASSERT_EQ(sendto(first, "ping", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 4);
  EXPECT_NE(WaitFor(second, e, FD_READ, nullptr) & FD_READ, 0);
  char buffer[8];
  sockaddr_in from{};
  int fromLength = sizeof from;
  ASSERT_EQ(recvfrom(second, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000005u);

  // Without it the any-address is bound again: the port is then taken.
  SOCKET third = Make(SOCK_DGRAM);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  EXPECT_NE(bind(third, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
}

TEST(WinsockLoopbackNetwork, ParsesOnlyALoopbackNetwork) {
  const struct {
    const char* text;
    std::uint32_t prefix;
  } cases[] = {
      {"127.5.6", 0x7F050600u}, {"127.0.9", 0x7F000900u}, {"127.255.255", 0x7FFFFF00u}, {"127.0.0", 0},
      {"127.1", 0},             {"128.1.2", 0},           {"127.1.256", 0},           {"127.1.2.3", 0},
      {"127.1.2x", 0},          {"", 0},                  {"127..2", 0},              {"127.0001.2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLoopbackNetwork(c.text), c.prefix) << c.text;
  EXPECT_EQ(ParseLoopbackNetwork(nullptr), 0u);
}

// Two runs on loopback networks of their own bind the same address and port; each sees
// only 127.0.0.N, the system sees 127.B.C.N, and an unbound socket that sends into its
// run's network is answered there.
TEST_F(WinsockTest, LoopbackNetworksKeepTwoRunsApart) {
  struct Restore {
    ~Restore() { SetLoopbackNetwork(0); }
  } restore;
  auto logical = [](std::uint32_t host, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(host);
    a.sin_port = htons(port);
    return a;
  };
  SetLoopbackNetwork(0x7F4D0100u);
  SOCKET first = Make(SOCK_DGRAM);
  sockaddr_in at = logical(0x7F000005u, 0);
  ASSERT_EQ(bind(first, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << WSAGetLastError();
  const std::uint16_t port = PortOf(first);

  SetLoopbackNetwork(0x7F4D0200u);
  EXPECT_EQ(GetLoopbackNetwork(), 0x7F4D0200u);
  SOCKET second = Make(SOCK_DGRAM);
  at = logical(0x7F000005u, port);
  ASSERT_EQ(bind(second, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << WSAGetLastError();
  sockaddr_in named{};
  int length = sizeof named;
  ASSERT_EQ(getsockname(second, reinterpret_cast<sockaddr*>(&named), &length), 0);
  EXPECT_EQ(ntohl(named.sin_addr.s_addr), 0x7F000005u);
  EXPECT_EQ(ntohs(named.sin_port), port);

  // The system's view: the second socket is at 127.77.2.5.
  const int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(raw, 0);
  sockaddr_in system = logical(0x7F4D0205u, port);
  ASSERT_EQ(::sendto(raw, "sys", 3, 0, reinterpret_cast<sockaddr*>(&system), sizeof system), 3);
  WSAEVENT e = Select(second, FD_READ);
  char buffer[8];
  sockaddr_in from{};
  int fromLength = sizeof from;
  ASSERT_NE(WaitFor(second, e, FD_READ, nullptr) & FD_READ, 0);
  ASSERT_EQ(recvfrom(second, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 3);
  EXPECT_EQ(0, std::memcmp(buffer, "sys", 3));
  ::close(raw);

  // An unbound socket sending to 127.0.0.5 is bound on the network first: the answer to the
  // address it came from reaches it.
  SOCKET third = Make(SOCK_DGRAM);
  WSAEVENT back = Select(third, FD_READ);
  ASSERT_EQ(sendto(third, "ping", 4, 0, reinterpret_cast<sockaddr*>(&at), sizeof at), 4);
  ASSERT_NE(WaitFor(second, e, FD_READ, nullptr) & FD_READ, 0);
  fromLength = sizeof from;
  ASSERT_EQ(recvfrom(second, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000001u);
  ASSERT_EQ(sendto(second, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), fromLength), 4);
  EXPECT_NE(WaitFor(third, back, FD_READ, nullptr) & FD_READ, 0);
  fromLength = sizeof from;
  ASSERT_EQ(recvfrom(third, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 4);
  EXPECT_EQ(0, std::memcmp(buffer, "pong", 4));
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000005u);

  // A stream: the listener on 127.0.0.7, a connection from an unbound socket; both ends read
  // loopback addresses of the program's own.
  SOCKET listener = Make(SOCK_STREAM);
  sockaddr_in where = logical(0x7F000007u, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  where.sin_port = htons(PortOf(listener));
  SOCKET client = Make(SOCK_STREAM);
  const int connected = connect(client, reinterpret_cast<sockaddr*>(&where), sizeof where);
  ASSERT_TRUE(connected == 0 || WSAGetLastError() == WSAEWOULDBLOCK) << WSAGetLastError();
  WSAEVENT accepting = Select(listener, FD_ACCEPT);
  ASSERT_NE(WaitFor(listener, accepting, FD_ACCEPT, nullptr) & FD_ACCEPT, 0);
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  SOCKET served = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
  ASSERT_NE(served, INVALID_SOCKET);
  sockets_.push_back(served);
  EXPECT_EQ(ntohl(peer.sin_addr.s_addr), 0x7F000001u);
  peerLength = sizeof peer;
  ASSERT_EQ(getpeername(client, reinterpret_cast<sockaddr*>(&peer), &peerLength), 0);
  EXPECT_EQ(ntohl(peer.sin_addr.s_addr), 0x7F000007u);

  // Without the network the first run's address is the system's 127.0.0.5 again: free.
  SetLoopbackNetwork(0);
  SOCKET plain = Make(SOCK_DGRAM);
  at = logical(0x7F000005u, port);
  EXPECT_EQ(bind(plain, reinterpret_cast<sockaddr*>(&at), sizeof at), 0) << WSAGetLastError();
}

}  // namespace
}  // namespace Winsock
