// 16 MiB through one reliable (QVDP) channel on loopback, beside the same amount in
// datagrams of the same size through the plain datagram socket's channel and in writes of
// the same size over raw loopback TCP with TCP_NODELAY. Targets: the reliable channel takes
// at most twice the plain one's time and at most 1.2 times TCP's. And a 64-byte message
// there and back (the passive end answers on its channel): the reliable channel at most
// 1.5 times raw TCP_NODELAY, the plain channel beside them.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/TLSocket.h"

namespace {

constexpr tl_uint32 kLoopback = 0x7F000001;
constexpr tl_uint32 kTotal = 16u << 20;
constexpr tl_uint32 kPayload = 1225;  // one packet's data at the default segment size

class AcceptAll : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent&) override { return 0; }
};

// Sends kTotal bytes from sender to receiver in messages of kPayload bytes, at most
// `batch` messages written per round; counts what arrives.
void Transfer(TLNW::TLSocket* sender, tl_int32 channel, TLNW::TLSocket* receiver, int batch) {
  std::vector<char> payload(kPayload, 'q'), got(kPayload);
  tl_uint64 sent = 0, received = 0;
  while (received < kTotal) {
    if (TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel)) {
      for (int i = 0; i < batch && sent < kTotal && out->GetWritableSize() >= kPayload; ++i) {
        if (out->Write(payload.data(), kPayload) != static_cast<tl_int32>(kPayload)) break;
        out->Flush();
        sent += kPayload;
      }
      sender->ReleaseOutputStream(channel);
    }
    sender->Update();
    receiver->Update();
    if (TLIO::TLInputStream* in = receiver->AcquireInputStream(0)) {
      for (tl_int32 n; (n = in->Read(got.data(), kPayload)) > 0;) received += static_cast<tl_uint32>(n);
      receiver->ReleaseInputStream(0);
    }
  }
}

void Run(benchmark::State& state, tl_uint32 flags, int batch) {
  TLNW::InitializeNetwork(nullptr);
  AcceptAll sink;
  TLNW::TLSocket* receiver = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, flags);
  TLNW::TLSocket* sender = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, flags);
  receiver->SetEventListener(&sink, false);
  receiver->Bind(kLoopback, 0);
  tl_int32 channel = sender->Connect(kLoopback, receiver->GetLocalPort(-1));
  // The reliable channel first sets up.
  for (int i = 0; i < 100000 && flags && !sender->IsConnected(channel); ++i) {
    sender->Update();
    receiver->Update();
  }
  for (auto _ : state) Transfer(sender, channel, receiver, batch);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
  TLNWD::NetworkDelete(sender);
  TLNWD::NetworkDelete(receiver);
  TLNW::FinalizeNetwork(false);
}

constexpr tl_int32 kRoundTrip = 64;

// Writes one message on a channel; false when the stream takes none.
bool Send(TLNW::TLSocket* socket, tl_int32 channel, const char* data, tl_int32 size) {
  TLIO::TLOutputStream* out = socket->AcquireOutputStream(channel);
  if (!out) return false;
  const bool ok = out->Write(data, size) == size;
  out->Flush();
  socket->ReleaseOutputStream(channel);
  return ok;
}

// Updates both ends until `size` bytes arrived at the reader's channel; false after very
// many rounds without them.
bool Await(TLNW::TLSocket* reader, tl_int32 channel, TLNW::TLSocket* other, char* into, tl_int32 size) {
  tl_int32 got = 0;
  for (int round = 0; round < 10000000 && got < size; ++round) {
    other->Update();
    reader->Update();
    if (TLIO::TLInputStream* in = reader->AcquireInputStream(channel)) {
      for (tl_int32 n; got < size && (n = in->Read(into + got, size - got)) > 0;) got += n;
      reader->ReleaseInputStream(channel);
    }
  }
  return got == size;
}

void RoundTrips(benchmark::State& state, tl_uint32 flags) {
  TLNW::InitializeNetwork(nullptr);
  AcceptAll sink;
  TLNW::TLSocket* passive = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, flags);
  TLNW::TLSocket* active = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, flags);
  passive->SetEventListener(&sink, false);
  active->SetEventListener(&sink, false);
  passive->Bind(kLoopback, 0);
  active->Bind(kLoopback, 0);
  const tl_int32 channel = active->Connect(kLoopback, passive->GetLocalPort(-1));
  for (int i = 0; i < 100000 && flags && !active->IsConnected(channel); ++i) {
    active->Update();
    passive->Update();
  }
  // The passive end's channel (0) exists once the first message arrived.
  char ping[kRoundTrip] = {'p'}, pong[kRoundTrip] = {'q'}, got[kRoundTrip];
  bool ok = Send(active, channel, ping, kRoundTrip) && Await(passive, 0, active, got, kRoundTrip) &&
            Send(passive, 0, pong, kRoundTrip) && Await(active, channel, passive, got, kRoundTrip);
  for (auto _ : state) {
    if (!ok) {
      state.SkipWithError("no round trip");
      break;
    }
    ok = Send(active, channel, ping, kRoundTrip) && Await(passive, 0, active, got, kRoundTrip) &&
         Send(passive, 0, pong, kRoundTrip) && Await(active, channel, passive, got, kRoundTrip);
  }
  TLNWD::NetworkDelete(active);
  TLNWD::NetworkDelete(passive);
  TLNW::FinalizeNetwork(false);
}

// A connected pair of non-blocking loopback TCP sockets with TCP_NODELAY (false: none).
bool TcpPair(int fds[2]) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  fds[0] = fds[1] = -1;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    if (listener >= 0) ::close(listener);
    return false;
  }
  fds[0] = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fds[0] >= 0 && ::connect(fds[0], reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    fds[1] = ::accept(listener, nullptr, nullptr);
  }
  ::close(listener);
  if (fds[1] < 0) {
    if (fds[0] >= 0) ::close(fds[0]);
    return false;
  }
  const int one = 1;
  for (int i = 0; i < 2; ++i) {
    ::setsockopt(fds[i], IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fds[i], F_SETFL, ::fcntl(fds[i], F_GETFL) | O_NONBLOCK);
  }
  return true;
}

// Reads `size` bytes from a non-blocking socket, polling as the channel rounds above do.
bool TcpAwait(int fd, char* into, ssize_t size) {
  ssize_t got = 0;
  for (long round = 0; round < 100000000 && got < size; ++round) {
    const ssize_t n = ::recv(fd, into + got, static_cast<size_t>(size - got), 0);
    if (n > 0) got += n;
  }
  return got == size;
}

void BM_TcpNoDelayRoundTrip(benchmark::State& state) {
  int fds[2];
  if (!TcpPair(fds)) {
    state.SkipWithError("loopback TCP");
    return;
  }
  char ping[kRoundTrip] = {'p'}, pong[kRoundTrip] = {'q'}, got[kRoundTrip];
  for (auto _ : state) {
    if (::send(fds[0], ping, kRoundTrip, MSG_NOSIGNAL) != kRoundTrip || !TcpAwait(fds[1], got, kRoundTrip) ||
        ::send(fds[1], pong, kRoundTrip, MSG_NOSIGNAL) != kRoundTrip || !TcpAwait(fds[0], got, kRoundTrip)) {
      state.SkipWithError("no round trip");
      break;
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

// kTotal bytes in writes of kPayload bytes, read as they come.
void BM_TcpNoDelayTransfer(benchmark::State& state) {
  int fds[2];
  if (!TcpPair(fds)) {
    state.SkipWithError("loopback TCP");
    return;
  }
  std::vector<char> payload(kPayload, 'q'), got(64u << 10);
  for (auto _ : state) {
    tl_uint64 sent = 0, received = 0;
    while (received < kTotal) {
      if (sent < kTotal) {
        const ssize_t n = ::send(fds[0], payload.data(), kPayload, MSG_NOSIGNAL);
        if (n > 0) sent += static_cast<tl_uint64>(n);
      }
      const ssize_t r = ::recv(fds[1], got.data(), got.size(), 0);
      if (r > 0) received += static_cast<tl_uint64>(r);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
  ::close(fds[0]);
  ::close(fds[1]);
}

void BM_QvdpRoundTrip(benchmark::State& state) { RoundTrips(state, TLNW::kCreateQvdp); }
void BM_PlainDatagramRoundTrip(benchmark::State& state) { RoundTrips(state, 0); }

void BM_QvdpChannel(benchmark::State& state) { Run(state, TLNW::kCreateQvdp, 64); }
void BM_PlainDatagramChannel(benchmark::State& state) { Run(state, 0, 8); }

BENCHMARK(BM_QvdpChannel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDatagramChannel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpNoDelayTransfer)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QvdpRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDatagramRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TcpNoDelayRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
