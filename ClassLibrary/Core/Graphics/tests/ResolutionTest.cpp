/*
 * Tests the timing and presenting side of the device: present intervals, software pacing,
 * letterboxing and the gamma pass. TLResolution is a single shared instance, so the fixture
 * destroys it before and after each test and gives the new one a fake clock, which must be in
 * place before a device or a wait uses it. Time then moves only by the test's own steps and by the
 * sleeps and yields of the code under test, which makes frame counts exact. The picture tests
 * paint the image through PaintImage, present it and compare the back buffer pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLResolution.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace resolution_test {

using namespace TLGR;

// A clock of 1 000 000 counts per second that moves only when slept on, yielded on or
// told to; it notes every sleep.
class FakeClock final : public TLResolutionClock {
 public:
  tl_int64 GetFrequency() override { return 1000000; }
  tl_int64 GetCounter() override { return now; }
  void SleepMicroseconds(tl_int32 us) override {
    sleeps.push_back(us);
    // One count is one microsecond. A sleep is rounded up to whole milliseconds, so 1500 moves the
    // clock by 2000 and 33000 by exactly 33000.
    now += static_cast<tl_int64>((us + 999) / 1000) * 1000;
  }
  void Yield() override {
    ++yields;
    // A yield has to move the clock, or a loop that yields until a target time would never end.
    // The step of 250 is also the most such a loop can overshoot.
    now += 250;
  }
  tl_int64 now = 1000;
  std::vector<tl_int32> sleeps;
  int yields = 0;
};

// Windowed 1280x720 at the plainest settings, with no refresh rate, pacing or shader present; the
// tests switch on what they need.
TLDrawDeviceParam BaseParam() {
  TLDrawDeviceParam p = {};
  p.width = 1280;
  p.height = 720;
  p.backBufferFormat = 7;  // X8R8G8B8
  p.depthStencilFormat = 17;
  p.swapEffect = 1;
  p.windowed = 1;
  p.behaviourBits = 1u << 1;
  return p;
}

class ResolutionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    // An instance left by an earlier test would keep its settings and its clock, so a new one is
    // made before the device.
    TLResolution::DestroyInstance();
    TLResolution::GetInstance()->SetClock(&clock_);
    factory_ = TLSDObjectFactory::Make(nullptr);
    device_ = TLGfxMake<TLDrawDevice>(nullptr, factory_);
  }
  void TearDown() override {
    device_->ReleaseReference();
    factory_->ReleaseReference();
    // The instance holds the address of clock_, a member of this fixture, so it has to go before
    // the fixture does.
    TLResolution::DestroyInstance();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }
  TLResolution* R() { return TLResolution::GetInstance(); }
  IDirect3DDevice9* D3D() { return device_->GetD3DDevice(); }
  IDirect3DSurface9* BackBuffer() {
    IDirect3DSurface9* s = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &s);
    // The reference is given back at once, so the caller gets a borrowed pointer and must not
    // release it.
    s->Release();
    return s;
  }
  // Fills the off-screen image: the left half one colour, the right half another.
  void PaintImage(DWORD left, DWORD right) {
    // The halves are fixed to the 1280x720 of BaseParam. The clears go straight to Direct3D and
    // hit whatever target 0 is, so the image surface is bound first.
    const RECT halves[2] = {{0, 0, 640, 720}, {640, 0, 1280, 720}};
    device_->SetRenderTarget(0, device_->GetDefaultColorSurface());
    D3D()->Clear(1, &halves[0], D3DCLEAR_TARGET, left, 1.0f, 0);
    D3D()->Clear(1, &halves[1], D3DCLEAR_TARGET, right, 1.0f, 0);
  }

  FakeClock clock_;
  TLSDObjectFactory* factory_ = nullptr;
  TLDrawDevice* device_ = nullptr;
};

TEST_F(ResolutionFixture, ShadersCompileByProfileAndCheckTheirByteCode) {
  ASSERT_TRUE(device_->Create(BaseParam()));
  TLVertexShader* vs = factory_->CreateVertexShader(device_);
  TLPixelShader* ps = factory_->CreatePixelShader(device_);
  // The HLSL compiler here checks sources but makes no code: every compile fails and
  // leaves no shader, never one that does nothing.
  for (tl_uint32 index = 0; index < 7; ++index) {
    EXPECT_FALSE(vs->Compile("float4 main() : POSITION { return 0; }", "main", index)) << index;
    EXPECT_FALSE(ps->Compile("float4 main() : COLOR { return 0; }", "main", index)) << index;
    EXPECT_FALSE(ps->IsValid());
  }
  EXPECT_FALSE(ps->Compile("float4 main() : COLOR { return 0; }", "", 0)) << "no entry point";

  // The shortest streams the check accepts: a version token and the end token. The version token
  // alone tells a vertex shader from a pixel shader, and that is what the crossed creations below
  // rely on.
  const DWORD vertexCode[] = {D3DVS_VERSION(2, 0), D3DSHADER_END};
  const DWORD pixelCode[] = {D3DPS_VERSION(2, 0), D3DSHADER_END};
  ASSERT_TRUE(ps->CreateFromByteCode(pixelCode));
  EXPECT_TRUE(ps->IsValid());
  // Creation drops the shader held before it looks at the new code, so a failure does not leave
  // the old one in use.
  EXPECT_FALSE(ps->CreateFromByteCode(vertexCode));
  EXPECT_FALSE(ps->IsValid()) << "the failed creation leaves no shader";
  EXPECT_TRUE(vs->CreateFromByteCode(vertexCode));
  EXPECT_FALSE(vs->CreateFromByteCode(pixelCode));
  vs->ReleaseReference();
  ps->ReleaseReference();
}

struct IntervalCase {
  const char* name;
  bool pacing, pacedAllowed, windowed;
  tl_uint32 refresh, type;
  tl_uint32 interval;
  bool softwarePaced;
  tl_uint32 pacingRateFrames;  // frames counted in one second of the clock
};

TEST_F(ResolutionFixture, IntervalsAndPacingFollowTheTable) {
  // With pacing asked for, the display's own interval serves only in full screen at 60 Hz. At 75
  // Hz or in a window the present is immediate and the clock paces it to 60 frames a second.
  // Without pacing a window gets interval ONE whatever the type, and full screen follows the type
  // at the display's own rate.
  const IntervalCase cases[] = {
      {"full screen 60 Hz pacing type 2", true, false, false, 60, 2, D3DPRESENT_INTERVAL_TWO, false, 60},
      {"full screen 75 Hz pacing", true, false, false, 75, 1, D3DPRESENT_INTERVAL_IMMEDIATE, true, 60},
      {"windowed no pacing type 3", false, false, true, 60, 3, D3DPRESENT_INTERVAL_ONE, false, 60},
      {"windowed pacing 60 Hz type 2", true, false, true, 60, 2, D3DPRESENT_INTERVAL_IMMEDIATE, true, 60},
      {"full screen 75 Hz no pacing", false, false, false, 75, 4, D3DPRESENT_INTERVAL_FOUR, false, 75},
  };
  for (const IntervalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Initialize works once for an instance, so each row needs a new one, with the clock set
    // again.
    TLResolution::DestroyInstance();
    TLResolution* r = R();
    r->SetClock(&clock_);
    TLDrawDeviceParam p = BaseParam();
    p.softwarePacing = c.pacing;
    p.pacedPresentAllowed = c.pacedAllowed;
    p.windowed = c.windowed;
    p.refreshRate = c.refresh;
    p.presentIntervalType = c.type;
    ASSERT_TRUE(r->Initialize(nullptr, p));
    EXPECT_FALSE(r->Initialize(nullptr, p)) << "once only";
    EXPECT_EQ(c.interval, r->SetIntervalType(c.type));
    EXPECT_EQ(c.softwarePaced, r->IsSoftwarePaced());
    clock_.now = 1000;
    r->WaitUntilFrame(nullptr, 0);  // rebases at the clock's now
    // Exactly one second later the frame number equals the rate: 60 when paced or on a 60 Hz
    // display, 75 in the last row.
    clock_.now += 1000000;
    EXPECT_EQ(c.pacingRateFrames, r->GetCurrentFrame());
  }
  EXPECT_EQ(D3DPRESENT_INTERVAL_ONE, TLResolveD3DPresentInterval(false, true, false, 60, 3, 1)) << "paced mode";
  EXPECT_EQ("invalid presentIntervalType.",
            gwtest::PanicText([] { TLResolveD3DPresentInterval(false, false, true, 60, 6, 0); }));
  EXPECT_EQ("invalid presentIntervalType.",
            gwtest::PanicText([] { TLResolveD3DPresentInterval(true, false, true, 60, 9, 0); }));
  // An invalid type is stored without complaint; the panic comes only when the frames per present
  // are worked out from it.
  R()->SetIntervalType(7);
  EXPECT_EQ("invalid TLPresentIntervalType: 7.", gwtest::PanicText([&] { R()->GetFramesPerPresent(); }));
}

TEST_F(ResolutionFixture, WaitSleepsAllButSeventeenMillisecondsThenYields) {
  TLDrawDeviceParam p = BaseParam();
  p.refreshRate = 60;
  ASSERT_TRUE(R()->Initialize(nullptr, p));
  R()->SetDisplayInfo(60, true);
  clock_.now = 1000;
  R()->WaitUntilFrame(nullptr, 0);
  R()->WaitUntilFrame(nullptr, 3);  // 50 000 counts after the base
  ASSERT_EQ(1u, clock_.sleeps.size());
  // Frame 3 at 60 Hz is due 50000 counts after the base of 1000. The sleep stops 17000 short and
  // brings the clock to 34000, and 68 yields of 250 then reach 51000.
  EXPECT_EQ(50000 - 17000, clock_.sleeps[0]);
  EXPECT_GT(clock_.yields, 0);
  EXPECT_GE(clock_.now, 51000);
  EXPECT_LT(clock_.now, 51000 + 250);
  // Each wait moves the timeline's base to the frame it waited for, so later targets are counted
  // from there.
  EXPECT_EQ(3u, R()->GetTimelineBaseFrame());

  // A short wait only yields; a frame already passed neither sleeps nor yields.
  clock_.yields = 0;
  // One frame is about 16667 counts, less than the 17000 kept back from sleeping, so the whole
  // wait is done with yields.
  R()->WaitUntilFrame(nullptr, 4);
  EXPECT_EQ(1u, clock_.sleeps.size());
  EXPECT_GT(clock_.yields, 0);
  clock_.yields = 0;
  clock_.now += 1000000;
  R()->WaitUntilFrame(nullptr, 5);
  EXPECT_EQ(0, clock_.yields);
}

TEST_F(ResolutionFixture, PacedPresentDropsALateFrameButNeverTwoInARow) {
  TLDrawDeviceParam p = BaseParam();
  p.pacedPresentAllowed = 1;
  p.softwarePacing = 1;
  p.presentIntervalType = 1;
  ASSERT_TRUE(device_->Create(p));
  R()->SetDisplayInfo(60, true);
  EXPECT_EQ(0, device_->Present(1, nullptr, nullptr)) << "the first present starts the timeline";
  EXPECT_EQ(1u, device_->GetPresentCount());
  EXPECT_EQ(1u, D3D9LocalPresentCount(D3D()));

  clock_.now += 500000;  // far past any target
  // Half a second is 30 frames at 60 Hz, so the frame is late. The result 2 means it was dropped,
  // and the present count of Direct3D stays at 1.
  EXPECT_EQ(2, device_->Present(1, nullptr, nullptr));
  EXPECT_EQ(1u, D3D9LocalPresentCount(D3D())) << "the late frame is not presented";
  clock_.now += 500000;
  // Just as late as the one before, but a drop is never followed by another drop, so this one is
  // shown.
  EXPECT_EQ(0, device_->Present(1, nullptr, nullptr));
  EXPECT_EQ(2u, D3D9LocalPresentCount(D3D()));

  int previous = 0;
  for (int i = 0; i < 12; ++i) {
    // Every third call is 400 milliseconds late and the others come a little under one frame
    // apart, so late and timely frames alternate in a pattern that would expose two drops in a
    // row.
    clock_.now += (i % 3 == 0) ? 400000 : 16000;
    const int result = device_->Present(1, nullptr, nullptr);
    EXPECT_FALSE(previous == 2 && result == 2) << "call " << i;
    previous = result;
  }
  EXPECT_EQ("invalid TLPresentMode: 3.", gwtest::PanicText([&] { device_->Present(3, nullptr, nullptr); }));
}

TEST_F(ResolutionFixture, LetterboxFitsTheImageInsideTheBuffer) {
  struct Case {
    tl_uint32 bw, bh;
    // The image is scaled by the smaller of the two side ratios and centred. 1280x1024 keeps scale
    // 1 and leaves (1024 - 720) / 2 = 152 above; 2560x1080 scales by 1.5 to 1920x1080 and leaves
    // (2560 - 1920) / 2 = 320 at the left.
    LONG left, top, width, height;
  } const cases[] = {{1280, 1024, 0, 152, 1280, 720}, {2560, 1080, 320, 0, 1920, 1080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bw);
    TLDrawDeviceParam p = BaseParam();
    p.outputWidthOverride = c.bw;
    p.outputHeightOverride = c.bh;
    ASSERT_TRUE(device_->Create(p));
    PaintImage(0xFF4080C0u, 0xFF4080C0u);
    D3D()->Clear(0, nullptr, 0, 0, 1.0f, 0);
    IDirect3DSurface9* bb = BackBuffer();
    const RECT all = {0, 0, static_cast<LONG>(c.bw), static_cast<LONG>(c.bh)};
    device_->SetRenderTarget(0, device_->GetDefaultColorSurface());
    // Something other than black where the bars go, so that the clear shows.
    D3D()->SetRenderTarget(0, bb);
    D3D()->Clear(1, &all, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    device_->SetRenderTarget(0, device_->GetDefaultColorSurface());
    ASSERT_EQ(S_OK, device_->PresentNow());
    EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "letterbox", [&](UINT x, UINT y) {
      const bool inside = static_cast<LONG>(x) >= c.left && static_cast<LONG>(x) < c.left + c.width &&
                          static_cast<LONG>(y) >= c.top && static_cast<LONG>(y) < c.top + c.height;
      return inside ? 0xFF4080C0u : 0u;
    }));
    device_->Release();
  }
}

// The number of draws from user memory (the present shaders' one draw) in the call log.
int UserDrawsIn(const std::vector<std::string>& calls) {
  int n = 0;
  // rfind with position 0 tests whether the text begins with the name; the arguments after it may
  // differ.
  for (const std::string& call : calls) n += call.rfind("DrawPrimitiveUP(", 0) == 0 ? 1 : 0;
  return n;
}

TEST_F(ResolutionFixture, WindowedShaderPresentAppliesTheGammaLineOnlyWhileTheRampChangesThePicture) {
  TLDrawDeviceParam p = BaseParam();
  p.shaderPresent = 1;
  ASSERT_TRUE(device_->Create(p));
  PaintImage(0xFF102030u, 0xFFC08040u);
  IDirect3DSurface9* bb = BackBuffer();
  auto halves = [](DWORD left, DWORD right) {
    return [left, right](UINT x, UINT) { return x < 640 ? left : right; };
  };

  // The identity ramp the device starts with: the image is copied, and no pass is drawn.
  D3D9LocalClearCalls(D3D());
  ASSERT_EQ(S_OK, device_->PresentNow());
  EXPECT_FALSE(R()->IsGammaPassRunning());
  EXPECT_EQ(0, UserDrawsIn(D3D9LocalCalls(D3D())));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "identity", halves(0xFF102030u, 0xFFC08040u)))
      << "an identity ramp changes nothing";

  // States and bindings the pass must give back.
  TLVertexShader* vs = factory_->CreateVertexShader(device_);
  const DWORD vertexCode[] = {D3DVS_VERSION(2, 0), D3DSHADER_END};
  ASSERT_TRUE(vs->CreateFromByteCode(vertexCode));
  device_->SetVertexShader(vs);
  // Set directly on the Direct3D device, past the engine's caches. A pass that put back cached
  // values instead of those it found on the device would fail the checks further down.
  D3D()->SetRenderState(D3DRS_ZENABLE, 1);
  D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  D3D()->SetSamplerState(1, D3DSAMP_MAGFILTER, D3DTEXF_ANISOTROPIC);
  D3D()->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);

  // An inverting ramp on the red channel only, halving blue: the pass runs every present.
  tl_uint16 ramp[768];
  BuildIdentityGammaRamp(ramp);
  // Green keeps its identity entries. The left half, 10 20 30, becomes EF 20 18, because 255 - 16
  // is 239 and 48 / 2 is 24; the right half, C0 80 40, becomes 3F 80 20.
  for (int i = 0; i < 256; ++i) {
    ramp[i] = static_cast<tl_uint16>((255 - i) * 256);
    ramp[512 + i] = static_cast<tl_uint16>(i / 2 * 256);
  }
  device_->SetGammaRamp(ramp);
  for (int present = 0; present < 2; ++present) {
    D3D9LocalClearCalls(D3D());
    ASSERT_EQ(S_OK, device_->PresentNow());
    EXPECT_TRUE(R()->IsGammaPassRunning()) << present;
    EXPECT_EQ(1, UserDrawsIn(D3D9LocalCalls(D3D()))) << present;
    EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gamma", halves(0xFFEF2018u, 0xFF3F8020u))) << present;
  }

  DWORD v = 0;
  D3D()->GetRenderState(D3DRS_ZENABLE, &v);
  EXPECT_EQ(1u, v);
  D3D()->GetRenderState(D3DRS_CULLMODE, &v);
  EXPECT_EQ(D3DCULL_CW, v);
  D3D()->GetSamplerState(1, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(D3DTEXF_ANISOTROPIC, v);
  D3D()->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(D3DTADDRESS_WRAP, v);
  IDirect3DVertexShader9* boundVs = nullptr;
  D3D()->GetVertexShader(&boundVs);
  EXPECT_EQ(vs->GetObject(), boundVs);
  if (boundVs) boundVs->Release();
  IDirect3DPixelShader9* boundPs = nullptr;
  D3D()->GetPixelShader(&boundPs);
  EXPECT_EQ(nullptr, boundPs);
  IDirect3DSurface9* rt0 = nullptr;
  D3D()->GetRenderTarget(0, &rt0);
  EXPECT_EQ(device_->GetDefaultColorSurface()->GetD3DSurface(), rt0);
  rt0->Release();
  IDirect3DBaseTexture9* t0 = nullptr;
  D3D()->GetTexture(0, &t0);
  // No texture was bound before the present, so the ones the pass samples from must be unbound
  // again.
  EXPECT_EQ(nullptr, t0);

  // Ramps whose top bytes are the levels themselves (the low bytes are below what the
  // line keeps) are the identity again: the pass stops and the picture is the image.
  struct Case {
    const char* what;
    tl_uint16 (*entry)(int level);
  };
  const Case identities[] = {
      {"levels x 256", [](int i) { return static_cast<tl_uint16>(i * 256); }},
      {"levels x 257", [](int i) { return static_cast<tl_uint16>(i * 257); }},
  };
  for (const Case& c : identities) {
    // All three channels get the same 256 entries. With 257 the entry for level 0x20 is 0x2020,
    // whose top byte is still 0x20.
    for (int i = 0; i < 768; ++i) ramp[i] = c.entry(i % 256);
    device_->SetGammaRamp(ramp);
    D3D9LocalClearCalls(D3D());
    ASSERT_EQ(S_OK, device_->PresentNow());
    EXPECT_FALSE(R()->IsGammaPassRunning()) << c.what;
    EXPECT_EQ(0, UserDrawsIn(D3D9LocalCalls(D3D()))) << c.what;
    EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, c.what, halves(0xFF102030u, 0xFFC08040u))) << c.what;
  }
  // One level of one channel off the identity is enough for the pass.
  ramp[256 + 0x20] = 0x2100;  // green 0x20 becomes 0x21
  device_->SetGammaRamp(ramp);
  ASSERT_EQ(S_OK, device_->PresentNow());
  EXPECT_TRUE(R()->IsGammaPassRunning());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "one level", halves(0xFF102130u, 0xFFC08040u)));
  vs->ReleaseReference();
}

// The same present drawn by the assembled shaders on an OpenGL device.
TEST_F(ResolutionFixture, ShaderPresentRunsItsShadersOnGl) {
  D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
  TLDrawDeviceParam p = BaseParam();
  p.shaderPresent = 1;
  const bool created = device_->Create(p);
  // The renderer is chosen when the device is made, so the setting can be cleared here, ahead of
  // an assertion that could leave the test early.
  D3D9LocalClearRendererSetting();
  ASSERT_TRUE(created);
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context can be made: " << D3D9LocalGlUnavailableReason();
  PaintImage(0xFF102030u, 0xFFC08040u);
  tl_uint16 ramp[768];
  BuildIdentityGammaRamp(ramp);
  for (int i = 0; i < 256; ++i) {
    ramp[i] = static_cast<tl_uint16>((255 - i) * 256);
    ramp[512 + i] = static_cast<tl_uint16>(i / 2 * 256);
  }
  device_->SetGammaRamp(ramp);
  ASSERT_EQ(S_OK, device_->PresentNow());
  // The same ramp, image and expected colours as in the test without OpenGL, so both ways of
  // drawing the pass must agree to the last bit.
  EXPECT_TRUE(gwtest::SurfacePixelsAre(BackBuffer(), "gl_gamma", [](UINT x, UINT) {
    return x < 640 ? 0xFFEF2018u : 0xFF3F8020u;
  }));
}

}  // namespace resolution_test
