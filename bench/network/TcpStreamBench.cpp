// Moving 64 MiB over loopback TCP: through the network layer's sockets and streams (both
// ends updated by one thread, as an owner would), and with raw non-blocking send/recv on
// a connected socket pair for the baseline.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocketFactories.h"

namespace {

// Pushes 64 MiB per iteration from one end of a stream connection to the other on a single thread,
// which alternates one write attempt with one read attempt. Three benchmarks share that loop: an
// AF_UNIX socket pair, a loopback TCP connection with the chunk size as argument, and the network
// layer's client and accepted sockets, where Update runs on both ends between the write and the
// read. The loops end on bytes received, not bytes sent, so an iteration leaves nothing queued for
// the next.
constexpr size_t kTotal = 64u << 20;
constexpr size_t kChunk = 64u << 10;

void BM_RawSocketPair(benchmark::State& state) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  // Both ends must be non-blocking: a full send buffer then makes send return -1 and the loop goes
  // on to recv, which drains it. A blocking send would wait for a reader on this same thread.
  for (int fd : fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<char> out(kChunk, 'x'), in(kChunk);
  for (auto _ : state) {
    size_t sent = 0, got = 0;
    while (got < kTotal) {
      if (sent < kTotal) {
        // A send may take part of the chunk, so the count follows n; a -1 changes nothing and the
        // next pass tries again.
        ssize_t n = ::send(fds[0], out.data(), std::min(kChunk, kTotal - sent), MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
      }
      ssize_t r = ::recv(fds[1], in.data(), in.size(), 0);
      if (r > 0) got += static_cast<size_t>(r);
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_RawSocketPair)->Unit(benchmark::kMillisecond);

void BM_RawLoopbackTcp(benchmark::State& state) {
  // Used for writes and for the read buffer. 16384 needs at least 4096 sends for 64 MiB, 65536 at
  // least 1024.
  const size_t chunk = static_cast<size_t>(state.range(0));
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  // Port 0 lets the system choose one; getsockname writes it back into a, which connect then uses.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int server = ::accept(listener, nullptr, nullptr);
  for (int fd : {client, server}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::vector<char> out(chunk, 'x'), in(chunk);
  for (auto _ : state) {
    size_t sent = 0, got = 0;
    while (got < kTotal) {
      if (sent < kTotal) {
        ssize_t n = ::send(client, out.data(), std::min(chunk, kTotal - sent), MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<size_t>(n);
      }
      ssize_t r = ::recv(server, in.data(), in.size(), 0);
      if (r > 0) got += static_cast<size_t>(r);
    }
  }
  for (int fd : {client, server, listener}) ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
// The chunk the streams move per pass (the socket's reported send buffer) and 64 KiB.
BENCHMARK(BM_RawLoopbackTcp)->Arg(16384)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_NetworkTcpStreams(benchmark::State& state) {
  if (!TLNW::InitializeNetwork(nullptr)) {
    state.SkipWithError("network start-up");
    return;
  }
  {
    // The enclosing block destroys the factory before FinalizeNetwork runs, and the three sockets
    // are deleted inside it as well.
    TLNWD::TCPSocketFactory factory;
    TLNW::TLServerSocket* server = factory.CreateServerSocket(0);
    server->Listen(0, 0x7F000001, -1);
    TLNW::TLSocket* client = TLNW::CreateNetworkSocket(TLNW::kProtocolTCP, 0);
    client->Connect(0x7F000001, server->GetLocalPort());
    TLNW::TLSocket* accepted = nullptr;
    // Polls until both sides are ready, in whichever order that happens; Accept is no longer
    // called once it has given a socket.
    while (!accepted || !client->IsConnected(-1)) {
      client->Update();
      if (!accepted) accepted = server->Accept();
    }
    TLIO::TLOutputStream* out = client->GetOutputStream(0);
    TLIO::TLInputStream* in = accepted->GetInputStream(0);
    std::vector<char> chunk(kChunk, 'x'), read(kChunk);
    for (auto _ : state) {
      size_t sent = 0, got = 0;
      while (got < kTotal) {
        if (sent < kTotal) {
          tl_int32 n = out->Write(chunk.data(), static_cast<tl_int32>(std::min(kChunk, kTotal - sent)));
          if (n > 0) sent += static_cast<size_t>(n);
        }
        client->Update();
        accepted->Update();
        tl_int32 r = in->Read(read.data(), static_cast<tl_int32>(read.size()));
        if (r > 0) got += static_cast<size_t>(r);
      }
    }
    TLNWD::NetworkDelete(client);
    TLNWD::NetworkDelete(accepted);
    TLNWD::NetworkDelete(server);
  }
  TLNW::FinalizeNetwork(false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_NetworkTcpStreams)->Unit(benchmark::kMillisecond);

}  // namespace
