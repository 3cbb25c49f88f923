// Datagrams through a datagram socket, its channel and streams, beside raw sendto and
// recvfrom on the same kind of sockets. Target: the channel path takes at most 1.5 times
// the raw path's time.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32TCPSocket.h"
#include "ClassLibrary/Extended/Network/Source/Win32/Win32UDPSocket.h"

namespace {

// Sends a batch of 32 datagrams over loopback and then polls until 32 have been counted, once
// through the socket layer's channel streams and once through plain socket calls. A new batch
// starts when the last one is fully read, so at most one batch is in flight. Both receive loops
// rely on the whole batch arriving, since nothing is sent again.
constexpr tl_uint32 kLoopback = 0x7F000001;
constexpr int kBatch = 32;  // datagrams in flight at once, below the system's receive buffer
constexpr int kSize = 256;

class AcceptAll : public TLNW::TLSocketEventListener {
 public:
  tl_int32 OnSocketEvent(TLNW::TLSocket*, const TLNW::TLSocketEvent&) override { return 0; }
};

void BM_ChannelStreams(benchmark::State& state) {
  TLNW::InitializeNetwork(nullptr);
  // Declared before the sockets and on the stack, so it outlives the receiver that holds it as
  // listener.
  AcceptAll sink;
  TLNW::TLSocket* receiver = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, 0);
  TLNW::TLSocket* sender = TLNW::CreateNetworkSocket(TLNW::kProtocolUDP, 0);
  receiver->SetEventListener(&sink, false);
  receiver->Bind(kLoopback, 0);
  // The receiver was bound to port 0, so the port to connect to has to be asked of it after Bind.
  tl_int32 channel = sender->Connect(kLoopback, receiver->GetLocalPort(-1));
  char payload[kSize] = {1};
  char got[kSize];
  long delivered = 0;
  for (auto _ : state) {
    TLIO::TLOutputStream* out = sender->AcquireOutputStream(channel);
    for (int i = 0; i < kBatch; ++i) {
      out->Write(payload, kSize);
      // One Flush per Write, matching the count below, where a successful Read takes one off left.
      out->Flush();
    }
    sender->ReleaseOutputStream(channel);
    sender->Update();
    int left = kBatch;
    while (left > 0) {
      receiver->Update();
      // Channel 0 exists once a first datagram has arrived, so the stream can be null in early
      // rounds.
      if (TLIO::TLInputStream* in = receiver->GetInputStream(0))
        while (left > 0 && in->Read(got, kSize) > 0) --left;
    }
    delivered += kBatch;
  }
  state.SetItemsProcessed(delivered);
  TLNWD::NetworkDelete(sender);
  TLNWD::NetworkDelete(receiver);
  TLNW::FinalizeNetwork(false);
}
// 100000 / 32 gives 3125 iterations, exactly 100000 datagrams.
BENCHMARK(BM_ChannelStreams)->Iterations(100000 / kBatch);

void BM_RawSendtoRecvfrom(benchmark::State& state) {
  TLNW::InitializeNetwork(nullptr);
  SOCKET a = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  SOCKET b = Winsock::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(kLoopback);
  Winsock::bind(b, reinterpret_cast<sockaddr*>(&to), sizeof to);
  // In and out: getsockname fills in the port the system chose, and to then serves as the
  // destination of the sends.
  int length = sizeof to;
  Winsock::getsockname(b, reinterpret_cast<sockaddr*>(&to), &length);
  // 258 bytes go out per raw datagram, two more than the channel's message.
  char payload[kSize + 2] = {1};
  char got[2048];
  long delivered = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      Winsock::sendto(a, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    int left = kBatch;
    while (left > 0) {
      sockaddr_in from{};
      // Set anew for each call, because recvfrom overwrites it with the length of the address it
      // stored.
      int fromLength = sizeof from;
      if (Winsock::recvfrom(b, got, sizeof got, 0, reinterpret_cast<sockaddr*>(&from), &fromLength) > 0) --left;
    }
    delivered += kBatch;
  }
  state.SetItemsProcessed(delivered);
  TLNWD::CloseSocketHandle(a);
  TLNWD::CloseSocketHandle(b);
  TLNW::FinalizeNetwork(false);
}
BENCHMARK(BM_RawSendtoRecvfrom)->Iterations(100000 / kBatch);

}  // namespace

BENCHMARK_MAIN();
