// 16 MiB through one reliable (QVDP) channel on loopback, beside the same amount in
// datagrams of the same size through the plain datagram socket's channel. Target: the
// reliable channel takes at most twice the plain one's time.
#include <benchmark/benchmark.h>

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

void BM_QvdpChannel(benchmark::State& state) { Run(state, TLNW::kCreateQvdp, 64); }
void BM_PlainDatagramChannel(benchmark::State& state) { Run(state, 0, 8); }

BENCHMARK(BM_QvdpChannel)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDatagramChannel)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
