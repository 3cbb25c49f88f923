// A 1280x720 frame: the windowed shader present, which the memory device draws in
// software through the gamma line, against a plain copy of the frame's pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLResolution.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9.h"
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

void BM_SoftwarePresent(benchmark::State& state) {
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
    // A gradient image and a ramp that is not the identity.
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    device->SetRenderTarget(0, device->GetDefaultColorSurface());
    for (LONG x = 0; x < static_cast<LONG>(kWidth); x += 64) {
      const RECT band = {x, 0, x + 64, static_cast<LONG>(kHeight)};
      d3d->Clear(1, &band, D3DCLEAR_TARGET, 0xFF000000u | static_cast<DWORD>(x / 5) * 0x010101u, 1.0f, 0);
    }
    tl_uint16 ramp[768];
    TLGR::BuildIdentityGammaRamp(ramp);
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<tl_uint16>((255 - i) * 256);
    device->SetGammaRamp(ramp);
    for (auto _ : state) {
      if (device->PresentNow() < 0) {
        state.SkipWithError("present failed");
        break;
      }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 4);
  }
  device->ReleaseReference();
  factory->ReleaseReference();
  TLGR::TLResolution::DestroyInstance();
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
  WindowLocalReset();
}
BENCHMARK(BM_SoftwarePresent)->Unit(benchmark::kMillisecond);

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
