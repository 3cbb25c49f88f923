// One cut of 4 animated skeletons of 60 bones (two parts each, 8 parts) and 40 events
// on those parts and the scene: a RemoCutIns advance of one frame (camera, sampling,
// both event passes, part poses and step state) beside sampling the same 4 skeletons
// alone. Target: the cut advance within 1.5 times the sampling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Cutscene/RemoCutIns.h"
#include "Source/Cutscene/RemoPlayIns.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "Source/Cutscene/RemohkxIns.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sibcamwrite/SibcamWriter.h"
#include "tools/taewrite/TaeWriter.h"

using namespace NS_ZARN;

namespace {

// Writes a small cutscene archive in memory, loads it and times its one cut against bare skeleton
// sampling. Both benchmarks use one static Fixture: the first drives the cut that the scene has
// made current, the second its own RemohkxIns objects made from the same cut data. The scene has
// to be advanced once before there is a cut to time. The cut keeps its time from one benchmark run
// to the next, so the loop looks at that time and not at a count of passes.
constexpr int kSkeletons = 4;
constexpr int kBones = 60;
constexpr int kEvents = 40;
constexpr float kSeconds = 4.0f;

class KitMemory : public hkMemoryAllocator {
 public:
  // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up to 16: 20
  // becomes 32, and 32 stays 32.
  void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
  void blockFree(void* p, int) override { std::free(p); }
};

// Skeleton k: a character c1234_000k and a map piece m2000b1_000k, 30 bones each.
gwtools::HkxSkeleton PartsSkeleton(int k) {
  gwtools::HkxSkeleton s;
  const std::string roots[2] = {"c1234_000" + std::to_string(k), "m2000b1_000" + std::to_string(k)};
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < kBones / 2; ++i) {
      gwtools::HkxBone b;
      b.name = i == 0 ? roots[r] : roots[r] + "_Bone" + std::to_string(i);
      // Indices run through both halves, and each half is a chain under its own root. For r = 1,
      // bone 30 has parent -1, bone 31 has parent 30 and bone 32 has parent 31.
      b.parent = static_cast<std::int16_t>(i == 0 ? -1 : r * (kBones / 2) + i - 1);
      b.reference.t[1] = i ? 0.1f : 0.0f;
      s.bones.push_back(b);
    }
  }
  return s;
}

struct Fixture {
  KitMemory memory;
  std::string bytes;
  RemoScnDat* data = nullptr;
  RemoScnIns* scene = nullptr;
  std::vector<RemohkxIns*> alone;
  Fixture() {
    TLTraceSetEnabled(false);
    // Comes before the hkx data is loaded, since the memory system set up here draws its blocks
    // from the memory member, which lives as long as the static Fixture.
    hkBaseSystem::init(hkMemoryInitUtil::initFreeList(&memory, hkMemorySystem::FrameInfo(0)), nullptr, nullptr);
    std::vector<gwtools::Bnd3Entry> entries;
    auto add = [&](const std::u16string& name, std::string content) {
      gwtools::Bnd3Entry e;
      // The id is the entry's position, read before the push: 0 for the camera, 1 to 4 for the
      // skeletons, 5 for the events.
      e.id = static_cast<std::uint32_t>(entries.size());
      e.name = name;
      e.data = std::move(content);
      entries.push_back(e);
    };
    gwtools::SibcamFile f;
    gwtools::SibcamNode n;
    // 4 seconds at 30 frames give a last frame of 120, so the loop below writes 13 keys, at 0, 10
    // and so on up to 120.
    n.lastFrame = static_cast<int>(kSeconds * 30);
    gwtools::SibcamElement el;
    for (int key = 0; key <= n.lastFrame; key += 10) {
      gwtools::SibcamKey sk;
      sk.frame = key;
      sk.translation = gwtools::SibcamVec{static_cast<float>(key), 1, 2};
      el.keys.push_back(sk);
    }
    n.elements.push_back(el);
    f.nodes.push_back(n);
    add(u"\\cut0000\\c.sibcam", gwtools::WriteSibcam(f));
    for (int k = 0; k < kSkeletons; ++k) {
      const gwtools::HkxSkeleton sk = PartsSkeleton(k);
      const std::u16string name = u"\\cut0000\\p" + std::u16string(1, static_cast<char16_t>(u'0' + k)) + u".hkx";
      add(name, gwtools::WriteHkx(gwtools::AnimationFile(sk, gwtools::PoseClip(sk, kSeconds, 121), true)));
    }
    // 40 long events: draw-parameter blends, opacity and effect mode on the 8 parts
    // (each in a group naming its part) and the scene entries.
    gwtools::TaeFileDesc tae;
    gwtools::TaeAnimDesc a;
    for (int e = 0; e < kEvents; ++e) {
      // 8 and 5 share no factor, so the 40 events meet each pair of part and kind exactly once; e
      // = 13 gives part 5 and kind 3. Another event count would make the mix uneven.
      const int part = e % 8, kind = e % 5;
      gwtools::TaeEventDesc ev;
      ev.start = 0.0f;
      ev.end = kSeconds;
      static const std::int32_t kTypes[] = {176, 160, 168, 181, 196};
      ev.type = kTypes[kind];
      ev.params = {0x00020001u, 0x00040003u, 0x00060005u};
      // The size before the push is the index of the event added next, so each event gets a group
      // of its own. groups, events and groupInfos grow together and must keep the same order.
      a.groups.push_back({static_cast<std::uint32_t>(a.events.size())});
      a.events.push_back(ev);
      gwtools::TaeGroupInfoDesc g;
      // Kind 4, type 196, keeps the default group info and names no part. The others must match
      // the names from PartsSkeleton: part 5 gives model 2000, instance 1 and block 1, which is
      // m2000b1_0001.
      if (kind != 4) {
        g.type = 128;
        g.target = true;
        g.kind = static_cast<std::int16_t>(part < 4 ? 0 : 2);
        g.model = static_cast<std::int16_t>(part < 4 ? 1234 : 2000);
        g.instance = static_cast<std::int16_t>(part % 4);
        g.block = static_cast<std::int8_t>(part < 4 ? -1 : 1);
      }
      a.groupInfos.push_back(g);
    }
    tae.anims.push_back(a);
    add(u"scene.tae", gwtools::WriteTae(tae));
    std::string file, payload;
    gwtools::WriteBnd3(entries, gwtools::Bnd3Options(), file, payload, nullptr);
    bytes = file;
    data = new RemoScnDat(bytes.data(), static_cast<tl_uint32>(bytes.size()), u"bench");
    scene = new RemoScnIns(data, nullptr, RemoServices());
    scene->Advance(0.001f);  // starts the cut
    const RemoCutDat* cut = data->GetCut(0);
    // Without a cut the list stays empty, and BM_SampleSkeletonsAlone then skips itself on the
    // size check.
    for (int k = 0; cut && k < cut->GetHkxCount(); ++k) alone.push_back(new RemohkxIns(cut->GetHkx(k)));
  }
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

void BM_RemoCutAdvance(benchmark::State& state) {
  Fixture& f = Get();
  // The scene hands out a const pointer. The cast lets the loop advance the cut directly, which
  // keeps the scene's own work out of the time.
  RemoCutIns* cut = const_cast<RemoCutIns*>(f.scene->GetCurrentCut());
  if (!cut || cut->GetModelCount() != kSkeletons) {
    state.SkipWithError("cut not built");
    return;
  }
  int frame = 1;
  for (auto _ : state) {
    // Starts the cut again, with the clock paused, once the next step would reach 3.9 of its 4
    // seconds, so no timed step runs into the end of the cut.
    if (cut->GetTime() + 1.0f / 30.0f >= kSeconds - 0.1f) {
      state.PauseTiming();
      cut->Start(nullptr);
      frame = 1;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(cut->Advance(1.0f / 30.0f));
    ++frame;
  }
}
BENCHMARK(BM_RemoCutAdvance);

void BM_SampleSkeletonsAlone(benchmark::State& state) {
  Fixture& f = Get();
  if (f.alone.size() != kSkeletons) {
    state.SkipWithError("skeletons not built");
    return;
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 30.0f;
    // Wraps at the same 3.9 seconds as the cut benchmark, so both sample the same stretch of the
    // clips.
    if (t >= kSeconds - 0.1f) t = 0.0f;
    for (RemohkxIns* h : f.alone) h->Sample(t);
    benchmark::DoNotOptimize(f.alone[0]->GetPose());
  }
}
BENCHMARK(BM_SampleSkeletonsAlone);

}  // namespace
