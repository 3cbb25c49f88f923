// Movie tests: a draw device on the memory Direct3D 9 device, the movie module set up
// headless against a clock the test steps, and the sample clip written to a file.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Movie/MovieGraph.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Movie/MVMoviePlayer.h"
#include "tools/moviegen/MovieGen.h"

namespace movietest {

class StepClock : public PFMovie::Clock {
 public:
  int64_t Now() override { return now.load(); }
  // Time counts 10,000,000 units to the second, so Advance(0.1) adds 1,000,000; a fraction of a
  // unit is cut off.
  void Advance(double seconds) { now += static_cast<int64_t>(seconds * 10000000.0); }
  std::atomic<int64_t> now{0};
};

// The sample clip (320 x 180, 30 frames, a tone) written once per test program.
inline const std::string& SampleClipPath() {
  // The lambda runs on the first call only; later calls return the same path without writing
  // again. A failed write fails the test that made the first call, and the path is returned all
  // the same.
  static const std::string path = [] {
    const std::string p = ::testing::TempDir() + "movie_sample.wmv";
    std::string error;
    EXPECT_TRUE(MovieGen::WriteFile(p, MovieGen::Params{}, &error)) << error;
    return p;
  }();
  return path;
}

// Each byte becomes one code unit with no decoding, so the path must be plain ASCII.
inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class MovieFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    D3D9LocalResetTextureCaps();
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLGR::TLSDObjectFactory::Make(nullptr);
    device_ = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory_);
    TLGR::TLDrawDeviceParam p = {};
    p.width = 1280;
    p.height = 720;
    p.backBufferFormat = 7;
    p.depthStencilFormat = 17;
    p.swapEffect = 1;
    p.windowed = 1;
    p.behaviourBits = 1u << 1;
    p.autoDepthStencil = 1;
    ASSERT_TRUE(device_->Create(p));
    Movie::MVMovieConfig& config = Movie::MVGetMovieConfig();
    // The fields go back to their defaults first, so nothing an earlier test set carries over.
    config = Movie::MVMovieConfig{};
    config.clock = &clock_;
    config.device = device_;
    config.headless = true;
    // Taken before a movie opens: a test that finds the same count afterwards knows the player's
    // handlers are gone.
    baseHandlers_ = device_->CountDeviceLostHandlers();
  }
  void TearDown() override {
    // The global config points at this fixture's clock and device, so it is cleared before either
    // goes.
    Movie::MVGetMovieConfig() = Movie::MVMovieConfig{};
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    D3D9LocalResetTextureCaps();
    WindowLocalReset();
  }
  Movie::MVOpenParam OpenParam(tl_uint32 count, tl_uint32 minimum) {
    return Movie::MVOpenParam{1280, 720, device_, 0, nullptr, count, minimum};
  }
  // The 32-bit pixel (x, y) of level 0 of a texture.
  static tl_uint32 TexturePixel(IDirect3DTexture9* texture, int x, int y) {
    D3DLOCKED_RECT locked = {};
    // A failed lock gives 0xDEADBEEF, whose top byte 0xDE makes NearColour answer false.
    if (!texture || texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) < 0) return 0xDEADBEEF;
    tl_uint32 v = 0;
    // Rows are Pitch bytes apart, which may be more than width * 4: pixel (2, 1) starts at Pitch +
    // 8.
    std::memcpy(&v, static_cast<const tl_uint8*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    texture->UnlockRect(0);
    return v;
  }
  static bool NearColour(tl_uint32 pixel, tl_uint32 rgb) {
    // The three low bytes may differ by 24 either way: against 100, 124 passes and 125 does not.
    // The top byte must be exactly 0xFF, and that of rgb is ignored.
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>(pixel >> shift & 0xFF), b = static_cast<int>(rgb >> shift & 0xFF);
      if (a - b > 24 || b - a > 24) return false;
    }
    return (pixel >> 24) == 0xFF;
  }

  StepClock clock_;
  tl_uint32 baseHandlers_ = 0;
  TLGR::TLSDObjectFactory* factory_ = nullptr;
  TLGR::TLDrawDevice* device_ = nullptr;
};

}  // namespace movietest
