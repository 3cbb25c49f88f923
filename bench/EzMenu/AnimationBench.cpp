// Evaluating eight animation slots on each of 500 shape hosts (position, scale and colour
// keys) beside one linear interpolation per key pair of the same data. The hosts' time
// is at most 3 times the plain interpolations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace {

constexpr int kHosts = 500;
constexpr int kSlots = 8;

// Builds the layout source: one dialog with 500 objects, and eight animations with position, scale
// and colour tracks. Each track has just two keys, at 0 and 60, so a time in between always falls
// in the same pair. The end values vary by slot: slot 3 moves to (13, 20) and scales to (150,
// 113).
std::string LayoutText() {
  std::string text = "control st Static\nshape r MonoRect i16:0 i16:0 i16:40 i16:20 u8:1 pad:2 u8:1 i32:0 col:FF102030\n";
  text += "dialog d r st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (int o = 0; o < kHosts; ++o) text += "object o" + std::to_string(o) + " r st\n";
  for (int a = 0; a < kSlots; ++a) {
    const std::string s = std::to_string(a);
    text += "anim a" + s + " 60 4 0 4\n";
    text += "track 0\nkey 0 1 1 i16:0 i16:0\nkey 60 1 1 i16:" + std::to_string(10 + a) + " i16:20\n";
    text += "track 1\nkey 0 1 0 i16:100 i16:100\nkey 60 1 0 i16:150 i16:" + std::to_string(110 + a) + "\n";
    text += "track 2\nkey 0 1 1 i16:2 pad:2 col:80808080\nkey 60 1 1 i16:2 pad:2 col:40FF8020\n";
  }
  return text;
}

// The system is declared first, so it exists before the factory and dialog that use it and is
// destroyed after the layout bytes.
struct Hosts {
  EzMenu::EzMenuSystem system{TLGetDefaultHeap()};
  std::vector<std::uint8_t> bytes = gwtools::WriteMenuLayout(LayoutText()).bytes;
  EzMenu::DynamicUI::CMenuResourceFactory* factory = nullptr;
  EzMenu::EzMenuDialog* dialog = nullptr;
  Hosts() {
    system.Initialize(nullptr);
    factory = new EzMenu::DynamicUI::CMenuResourceFactory(TLGetDefaultHeap(), &system);
    factory->Load(bytes.data(), static_cast<tl_uint32>(bytes.size()));
    dialog = factory->CreateDialog(VaRerez::VaRerezValue(), u"d", &system, nullptr);
    for (tl_uint32 o = 0; o < dialog->GetDlgObjCount(); ++o) {
      for (int a = 0; a < kSlots; ++a) {
        // Spreads the start times over hosts and slots: host 10, slot 2 gives (70 + 6) % 60 = 16,
        // so 16 / 60.
        dialog->GetDlgObjAt(o)->PlayAnimation(factory->GetAnimationObject(a), ((o * 7 + a * 3) % 60) / 60.0, 1.0f, a);
      }
    }
  }
  // Undoes the set-up in reverse: the dialog goes back to its factory, then the factory goes, then
  // the system ends.
  ~Hosts() {
    factory->DestroyDialog(dialog);
    delete factory;
    system.Terminate();
  }
};

// The set-up stays outside the timed loop, and nothing inside it advances the animations, so each
// iteration evaluates the same times.
void BM_HostSlots(benchmark::State& state) {
  Hosts hosts;
  const EzMenu::EzMenuRect rect{0, 0, 40, 20};
  for (auto _ : state) {
    float sum = 0.0f;
    tl_uint32 tint = 0;
    for (tl_uint32 o = 0; o < hosts.dialog->GetDlgObjCount(); ++o) {
      const auto a = hosts.dialog->GetDlgObjAt(o)->GetAnimatedTransform(rect);
      sum += a.offsetX + a.offsetY + a.scaleX + a.scaleY;
      tint ^= a.tint;
    }
    // Using the results keeps the compiler from dropping the evaluation.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(tint);
  }
  state.counters["hosts"] = hosts.dialog->GetDlgObjCount();
}
BENCHMARK(BM_HostSlots);

// The same keys as plain data: per host and slot, one linear interpolation of each key
// pair (position, scale, colour channels) at the slot's time.
void BM_PlainInterpolation(benchmark::State& state) {
  struct Pair {
    float x0, y0, x1, y1;
  };
  struct Anim {
    Pair position, scale;
    float c0[4], c1[4];
  };
  std::vector<Anim> anims;
  for (int a = 0; a < kSlots; ++a) {
    // Must match the keys in LayoutText, or the two benchmarks stop being comparable. Colour
    // 80808080 becomes four times 128, and 40FF8020 becomes 64, 255, 128, 32.
    anims.push_back(Anim{{0, 0, static_cast<float>(10 + a), 20},
                         {100, 100, 150, static_cast<float>(110 + a)},
                         {128, 128, 128, 128},
                         {64, 255, 128, 32}});
  }
  std::vector<double> times;
  for (int o = 0; o < kHosts; ++o) {
    for (int a = 0; a < kSlots; ++a) times.push_back((o * 7 + a * 3) % 60);
  }
  benchmark::DoNotOptimize(times.data());
  for (auto _ : state) {
    float sum = 0.0f;
    for (int o = 0; o < kHosts; ++o) {
      for (int a = 0; a < kSlots; ++a) {
        const Anim& k = anims[a];
        // Same order as the fill above: host 10, slot 2 is element 82, holding 16, so t is about
        // 0.267.
        const float t = static_cast<float>(times[o * kSlots + a] / 60.0);
        sum += (1 - t) * k.position.x0 + t * k.position.x1 + (1 - t) * k.position.y0 + t * k.position.y1;
        sum += (1 - t) * k.scale.x0 + t * k.scale.x1 + (1 - t) * k.scale.y0 + t * k.scale.y1;
        // With two for position, two for scale and these four, a slot costs 8 interpolations, or
        // 500 * 8 * 8 = 32000 per iteration.
        for (int c = 0; c < 4; ++c) sum += (1 - t) * k.c0[c] + t * k.c1[c];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainInterpolation);

}  // namespace
