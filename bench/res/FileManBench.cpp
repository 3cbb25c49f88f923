// FileMan::Update with 2000 capsules queued (400 in each queue), the ones near each head
// already loading and nothing arriving: the update's steady cost per frame is the scan
// of every queue to its depth under the queue's lock. Beside it, the same scan over five
// std::deque of the same capsules. Target: the update within twice the plain scan.
#include <benchmark/benchmark.h>

#include <time.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/Res/File/FileMan.h"

using namespace NS_ZARN;

namespace {

constexpr int kCapsules = 2000;

class SteadyTimer : public TLSY::TLTimer {
 public:
  tl_int64 GetFrequency() override { return 1000000000; }
  tl_int64 GetCounter() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<tl_int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
  }
  tl_float32 GetSeconds() override { return static_cast<tl_float32>(GetCounter()) * 1e-9f; }
};

// Accepts every request with a handle of its own; never answers.
class SilentPort : public FileLoadPort {
 public:
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest&) override {
    infos_.push_back(std::make_unique<TLResourceInfo>(TLGetDefaultHeap()));
    out = TLResourceFileHandle(infos_.back().get());
  }
  void Update() override {}
  bool PeekEvent(void**, tl_int32*) override { return false; }
  void PopEvent() override {}

 private:
  std::vector<std::unique_ptr<TLResourceInfo>> infos_;
};

struct Setup {
  Setup() {
    FileMan::CreateWithPort(&port);
    man = FileMan::GetInstance();
    man->SetTimer(&timer);
    for (int i = 0; i < kCapsules; ++i) {
      const std::string name = "bench:/file" + std::to_string(i) + ".bin";
      FileCap* capsule = new (ResGetHeap()) FileCap();
      capsule->SetQueueIndex(i % FileMan::kQueueCount);
      man->RegisterFileCap(std::u16string(name.begin(), name.end()).c_str(), capsule);
    }
    man->Update();  // the entries near each head start loading
    for (int q = 0; q < FileMan::kQueueCount; ++q) {
      FileManLoadQueue* queue = man->GetQueue(q);
      for (tl_uint32 i = 0; i < queue->GetCount(); ++i) plain[q].push_back(queue->At(i));
    }
  }
  SilentPort port;
  SteadyTimer timer;
  FileMan* man = nullptr;
  std::deque<FileCap*> plain[FileMan::kQueueCount];
};

Setup& Shared() {
  static Setup* setup = new Setup();  // kept to the end: its requests never finish
  return *setup;
}

void BM_FileManUpdate(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) s.man->Update();
  state.SetItemsProcessed(state.iterations() * kCapsules);
}
BENCHMARK(BM_FileManUpdate);

void BM_PlainDequeScan(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    int candidates = 0;
    for (int q = 0; q < FileMan::kQueueCount; ++q) {
      const std::deque<FileCap*>& queue = s.plain[q];
      const FileCap* head = queue.empty() ? nullptr : queue.front();
      if (head && head->GetState() == FileCap::kLoaded) ++candidates;
      const tl_int32 depth = s.man->GetLimits(false, q).depth;
      for (tl_int32 i = 0; i < depth && i < static_cast<tl_int32>(queue.size()); ++i) {
        const FileCap* capsule = queue[static_cast<std::size_t>(i)];
        if (capsule->GetState() == FileCap::kWaiting && !capsule->IsReleaseRequested()) ++candidates;
      }
    }
    benchmark::DoNotOptimize(candidates);
  }
  state.SetItemsProcessed(state.iterations() * kCapsules);
}
BENCHMARK(BM_PlainDequeScan);

}  // namespace
