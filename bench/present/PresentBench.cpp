// A 1280x720 frame: the windowed shader present, which the memory device draws in
// software through the gamma line, against a plain copy of the frame's pixels; and the
// present as the game makes it, at the default brightness (the identity ramp, where the
// present copies the image) and at brightness 8 (the pass through the gamma line).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLResolution.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"

namespace {

constexpr tl_uint32 kWidth = 1280;
constexpr tl_uint32 kHeight = 720;

// Time stands still: presents are never paced, so only the drawing is measured.
class StillClock final : public TLGR::TLResolutionClock {
 public:
  tl_int64 GetFrequency() override { return 1000000; }
  tl_int64 GetCounter() override { return 1000; }
  void SleepMicroseconds(tl_int32) override {}
  void Yield() override {}
};

// The ramp the game's brightness option makes (0 to 10, 5 the default): the source gamma
// 2.2 over the display gamma the option gives, each entry's top byte kept.
void BrightnessRamp(int brightness, tl_uint16 (&ramp)[768]) {
  const float v = static_cast<float>(brightness) / 10.0f * 2.0f - 1.0f;
  const float display = v > 0.0f ? v * 0.8f + 2.2f : v + 2.2f;
  const float e = 2.2f / display;
  for (int i = 0; i < 256; ++i) {
    float x = std::pow(static_cast<float>(i) / 255.0f, e);
    x = x > 0.0f ? (x > 1.0f ? 1.0f : x) : 0.0f;
    const tl_uint16 entry = static_cast<tl_uint16>(static_cast<tl_uint32>(x * 65535.0f + 0.5f) & 0xFF00u);
    ramp[i] = ramp[256 + i] = ramp[512 + i] = entry;
  }
}

enum RampKind { kInverted = 0, kBrightness5 = 5, kBrightness8 = 8 };

// The windowed shader present of a gradient frame through a ramp (the range's argument).
void PresentThrough(benchmark::State& state, RampKind kind) {
  WindowLocalSetHeadless(true);
  TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
  StillClock clock;
  TLGR::TLResolution::DestroyInstance();
  TLGR::TLResolution::GetInstance()->SetClock(&clock);
  TLGR::TLSDObjectFactory* factory = TLGR::TLSDObjectFactory::Make(nullptr);
  TLGR::TLDrawDevice* device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
  TLGR::TLDrawDeviceParam p = {};
  p.width = kWidth;
  p.height = kHeight;
  p.backBufferFormat = 7;  // X8R8G8B8
  p.swapEffect = 1;
  p.windowed = 1;
  p.behaviourBits = 1u << 1;
  p.shaderPresent = 1;
  if (!device->Create(p)) {
    state.SkipWithError("no device");
  } else {
    // The device keeps no call log or draws of its own, as in the game.
    D3D9LocalSetRecording(false);
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    device->SetRenderTarget(0, device->GetDefaultColorSurface());
    for (LONG x = 0; x < static_cast<LONG>(kWidth); x += 64) {
      const RECT band = {x, 0, x + 64, static_cast<LONG>(kHeight)};
      d3d->Clear(1, &band, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(x / 5) * 0x010101u, 1.0f, 0);
    }
    tl_uint16 ramp[768];
    if (kind == kInverted) {
      TLGR::BuildIdentityGammaRamp(ramp);
      for (int i = 0; i < 256; ++i) ramp[i] = static_cast<tl_uint16>((255 - i) * 256);
    } else {
      BrightnessRamp(kind, ramp);
    }
    device->SetGammaRamp(ramp);
    // Each frame changes a little (a short band in the top row), as a game's frames do: the
    // device does not copy again a frame that has not changed since its last copy.
    DWORD shade = 0;
    for (auto _ : state) {
      const RECT mark = {0, 0, 64, 1};
      d3d->Clear(1, &mark, D3DCLEAR_TARGET, 0xFF000000u | (++shade & 0xFFu) * 0x010101u, 1.0f, 0);
      if (device->PresentNow() < 0) {
        state.SkipWithError("present failed");
        break;
      }
    }
    state.counters["gamma_pass"] = TLGR::TLResolution::GetInstance()->IsGammaPassRunning() ? 1 : 0;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
    D3D9LocalSetRecording(true);
  }
  device->ReleaseReference();
  factory->ReleaseReference();
  TLGR::TLResolution::DestroyInstance();
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
  WindowLocalReset();
}

void BM_SoftwarePresent(benchmark::State& state) { PresentThrough(state, kInverted); }
BENCHMARK(BM_SoftwarePresent)->Unit(benchmark::kMillisecond);

// The default brightness: the ramp is the identity and the present copies the frame.
void BM_PresentAtIdentityRamp(benchmark::State& state) { PresentThrough(state, kBrightness5); }
BENCHMARK(BM_PresentAtIdentityRamp)->Unit(benchmark::kMillisecond);

// Brightness 8: every present goes through the gamma line.
void BM_PresentAtBrightness8(benchmark::State& state) { PresentThrough(state, kBrightness8); }
BENCHMARK(BM_PresentAtBrightness8)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  std::vector<tl_uint32> image(kWidth * kHeight), target(kWidth * kHeight);
  for (tl_uint32 i = 0; i < image.size(); ++i) image[i] = 0xFF000000u | (i % kWidth / 5) * 0x010101u;
  for (auto _ : state) {
    std::memcpy(target.data(), image.data(), image.size() * 4);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace
