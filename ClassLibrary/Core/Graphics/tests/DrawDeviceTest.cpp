/*
 * Drives a TLDrawDevice over the local Direct3D 9 and window layers and checks it from two sides:
 * what the device reports from its own caches, and what the Direct3D device underneath logged or
 * holds in its surfaces. Fixture tests start with a device object that has no Direct3D device yet;
 * each calls Create with the parameters it needs, and some call Release and Create again on the
 * same object. Cached states use the engine's numbering and logged calls use Direct3D's, so many
 * checks are about the translation between them. Resources a test makes are released by that test,
 * after UnbindAll where the device may still hold them, because TearDown gives back only the
 * device and the factory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGraphicsFormat.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace draw_device_test {

using namespace TLGR;

TLDrawDeviceParam WindowedParam() {
  TLDrawDeviceParam p = {};
  p.width = 1280;
  p.height = 720;
  p.backBufferFormat = 7;     // X8R8G8B8
  p.depthStencilFormat = 17;  // D24S8
  p.swapEffect = 1;
  p.windowed = 1;
  p.behaviourBits = 1u << 1;  // hardware vertex processing
  p.autoDepthStencil = 1;
  return p;
}

// A device made on the test's thread, with the runtime heap as graphics allocator.
class DrawDeviceFixture : public ::testing::Test {
 protected:
  // The allocator goes in before the factory and the device are made, and TearDown takes it out
  // only after both are released. Keep that order when adding members that use the graphics
  // allocator. No Direct3D device exists after this step; D3D() and BackBuffer() are meant for use
  // after a successful Create.
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLSDObjectFactory::Make(nullptr);
    device_ = TLGfxMake<TLDrawDevice>(nullptr, factory_);
  }
  void TearDown() override {
    // The device goes before the factory it was made with. The adapter list and window settings
    // are reset last, so that a test such as the one with two adapters does not pass its setup on
    // to the next.
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    D3D9LocalSetAdapters(nullptr, 0);
    WindowLocalReset();
  }
  bool Create(const TLDrawDeviceParam& p) { return device_->Create(p); }
  IDirect3DDevice9* D3D() { return device_->GetD3DDevice(); }
  std::vector<std::string> Calls() { return D3D9LocalCalls(D3D()); }
  // Looks for the whole logged text, arguments included, among the calls made since the log was
  // last cleared.
  bool Logged(const std::string& call) {
    const std::vector<std::string> calls = Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  IDirect3DSurface9* BackBuffer() {
    IDirect3DSurface9* s = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &s);
    // GetBackBuffer adds a reference, which is given back at once. The returned pointer is
    // borrowed: the caller must not release it, and must fetch it again after a reset or a new
    // creation.
    s->Release();
    return s;
  }

  TLSDObjectFactory* factory_ = nullptr;
  TLDrawDevice* device_ = nullptr;
};

TEST_F(DrawDeviceFixture, WindowedCreationStatesAndDisplayModeChange) {
  ASSERT_TRUE(Create(WindowedParam()));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(BackBuffer(), "created", [](UINT, UINT) { return 0u; }));
  D3DSURFACE_DESC d;
  BackBuffer()->GetDesc(&d);
  EXPECT_EQ(1280u, d.Width);
  EXPECT_EQ(D3DFMT_X8R8G8B8, d.Format);
  // The caller's value sets bit 1 alone, while D3DCREATE_MULTITHREADED is 0x4, so this flag comes
  // from the creation code and not from the parameter taken as it stands.
  EXPECT_TRUE(D3D9LocalBehaviour(D3D()) & D3DCREATE_MULTITHREADED);

  DWORD cull = 0;
  D3D()->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(D3DCULL_CCW, cull);
  // The cache keeps the engine's number and Direct3D gets the translated one: state 0 with value 2
  // here is D3DRS_CULLMODE with D3DCULL_CCW, which is 3.
  EXPECT_EQ(2u, device_->GetRenderStateCached(0));
  const float sixtyFour = 64.0f;
  tl_uint32 bits;
  // Float states are cached as their raw 32 bits, so the comparison is made on bits: 64.0f is
  // 0x42800000. A numeric cast would give 64 and never match.
  std::memcpy(&bits, &sixtyFour, 4);
  EXPECT_EQ(bits, device_->GetRenderStateCached(43));
  EXPECT_EQ(13u, device_->GetSamplerStateCached(5, 9));
  EXPECT_EQ(1u, device_->GetSamplerStateCached(19, 13));
  DWORD filter = 0;
  // Cached sampler units from 16 up are the vertex samplers, so unit 16 + n is
  // D3DVERTEXTEXTURESAMPLER0 + n. The sampler read here is unit 19 of the cache.
  D3D()->GetSamplerState(D3DVERTEXTEXTURESAMPLER0 + 3, D3DSAMP_MAGFILTER, &filter);
  EXPECT_EQ(D3DTEXF_POINT, filter);

  // Windowed: no refresh rate, no ramp sent, but the identity ramp is current.
  EXPECT_EQ(0u, device_->GetPresentParameters().FullScreen_RefreshRateInHz);
  EXPECT_FALSE(Logged("SetGammaRamp(0,0)"));
  // A ramp is 768 entries, 256 each for red, green and blue, so 512 + 255 is the last blue entry.
  // Identity means level times 256, which makes it 65280 and not 65535.
  EXPECT_EQ(255 * 256, device_->GetCurrentGammaRamp()[512 + 255]);
  EXPECT_TRUE(device_->IsGammaChanged());
  EXPECT_EQ(1u, device_->CountDeviceLostHandlers());  // the device's own

  // A windowed change resets once; the same change again makes no call.
  ASSERT_TRUE(device_->ChangeDisplayMode(nullptr, true));
  EXPECT_TRUE(Logged("Reset()"));
  // The log is emptied so that the check after the second change sees only what that change did.
  D3D9LocalClearCalls(D3D());
  ASSERT_TRUE(device_->ChangeDisplayMode(nullptr, true));
  EXPECT_TRUE(Calls().empty());
  TLDisplayMode mode;
  WindowLocalSetDesktopSize(1366, 768);
  ASSERT_TRUE(device_->GetDisplayMode(&mode));
  // In windowed mode the display mode is that of the desktop, which the test has just resized; the
  // 1280 wide back buffer has no part in it.
  EXPECT_EQ(1366u, mode.width);
}

TEST_F(DrawDeviceFixture, OffscreenModeAndAdapterChoice) {
  const D3D9LocalAdapter adapters[] = {{"Card A", "\\\\.\\DISPLAY1", nullptr, 0},
                                       {"Card B", "\\\\.\\DISPLAY2", nullptr, 0}};
  D3D9LocalSetAdapters(adapters, 2);
  TLDrawDeviceParam p = WindowedParam();
  // An output size that differs from the image size switches to off-screen drawing: the back
  // buffer takes 1920x1080, while the colour texture and the depth surface keep the 1280x720 of
  // width and height.
  p.outputWidthOverride = 1920;
  p.outputHeightOverride = 1080;
  p.adapterDescription = u"Card B";
  ASSERT_TRUE(Create(p));
  EXPECT_EQ(1u, device_->GetAdapterOrdinal());
  EXPECT_EQ(1u, D3D9LocalAdapterOrdinal(D3D()));
  D3DSURFACE_DESC d;
  BackBuffer()->GetDesc(&d);
  EXPECT_EQ(1920u, d.Width);
  EXPECT_EQ(1080u, d.Height);
  ASSERT_NE(nullptr, device_->GetOffscreenTexture());
  EXPECT_EQ(1280u, device_->GetOffscreenTexture()->GetWidth());
  EXPECT_EQ(720u, device_->GetOffscreenTexture()->GetHeight());
  EXPECT_FALSE(device_->GetPresentParameters().EnableAutoDepthStencil) << "off-screen: the engine's own depth";
  ASSERT_NE(nullptr, device_->GetDefaultDepthStencilSurface());
  EXPECT_EQ(1280u, device_->GetDefaultDepthStencilSurface()->GetWidth());
  IDirect3DSurface9* rt0 = nullptr;
  D3D()->GetRenderTarget(0, &rt0);
  // Right after creation, drawing already goes to the off-screen surface and not to the back
  // buffer.
  EXPECT_EQ(device_->GetDefaultColorSurface()->GetD3DSurface(), rt0);
  rt0->Release();
  device_->Release();

  // The description is compared character by character, so another case or a trailing space is no
  // match. A failed match is not an error: creation succeeds on adapter 0.
  for (const char16_t* description : {u"card b", u"Card B ", u"Card C"}) {
    p.adapterDescription = description;
    ASSERT_TRUE(device_->Create(p));
    EXPECT_EQ(0u, device_->GetAdapterOrdinal()) << "no exact match";
    device_->Release();
  }
  // The description names adapter 1 and the device name adapter 0. No single adapter has both, so
  // the choice falls back to 0.
  p.adapterDescription = u"Card B";
  p.adapterDeviceName = u"\\\\.\\DISPLAY1";  // both given: both must match
  ASSERT_TRUE(device_->Create(p));
  EXPECT_EQ(0u, device_->GetAdapterOrdinal());
}

// A device that draws with OpenGL keeps one sample a pixel, so it offers no multisampling
// (the render targets then make no 2-sample set); a memory-only one takes the samples as
// given. The adapter says so before the device is made.
TEST_F(DrawDeviceFixture, MultisamplingIsWhatTheRendererDraws) {
  for (const D3D9LocalRenderer renderer : {D3D9LocalRenderer::kMemoryOnly, D3D9LocalRenderer::kOpenGl}) {
    const bool gl = renderer == D3D9LocalRenderer::kOpenGl;
    D3D9LocalSetRenderer(renderer);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(nullptr, d3d);
    // Starts at a value neither renderer reports, so that the check below proves the call wrote
    // it: 0 with OpenGL, 1 without.
    DWORD levels = 7;
    EXPECT_EQ(gl ? D3DERR_NOTAVAILABLE : S_OK,
              d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_2_SAMPLES, &levels));
    EXPECT_EQ(gl ? 0u : 1u, levels);
    EXPECT_EQ(S_OK, d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &levels));
    // With no adapter list set there is no ordinal 5, and a bad ordinal is an invalid call rather
    // than an unavailable format. The level count may be null.
    EXPECT_EQ(D3DERR_INVALIDCALL,
              d3d->CheckDeviceMultiSampleType(5, D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, nullptr));
    d3d->Release();
    const bool created = Create(WindowedParam());
    // Cleared before the assertion on purpose: a failed assertion leaves the test at once, and the
    // setting would otherwise stay in force for the tests that follow.
    D3D9LocalClearRendererSetting();
    ASSERT_TRUE(created);
    EXPECT_EQ(!gl, device_->HasMultisampling());
    device_->Release();
  }
}

// Writes its name and the event to a log shared with the other recorders, so the log also shows
// the order between handlers. It has no base class; registration works from the two method names.
// A recorder must be unregistered before it goes out of scope, as the device is given its address.
struct LostRecorder {
  std::vector<std::string>* log;
  std::string name;
  void OnDeviceLost() { log->push_back(name + " lost"); }
  void OnDeviceReset() { log->push_back(name + " reset"); }
};

TEST_F(DrawDeviceFixture, ResetRunsHandlersAndRemakesDefaultPoolResources) {
  ASSERT_TRUE(Create(WindowedParam()));
  std::vector<std::string> log;
  LostRecorder a{&log, "a"}, b{&log, "b"};
  device_->RegisterDeviceLostHandler(&a);
  device_->RegisterDeviceLostHandler(&b);
  device_->RegisterDeviceLostHandler(&a);  // kept once
  // The device's own handler plus a and b; the second registration of a adds nothing.
  EXPECT_EQ(3u, device_->CountDeviceLostHandlers());

  TLTexture2D* managed = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(managed->CreateTexture(4, 4, 45, 1, nullptr, nullptr));
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, managed->GetD3DTexture()->LockRect(0, &lr, nullptr, 0));
  // Rows are 4 pixels of 4 bytes, so index 5 is 1 * 4 + 1, the pixel at (1,1) that is read back
  // after the reset.
  static_cast<std::uint32_t*>(lr.pBits)[5] = 0x11223344u;
  managed->GetD3DTexture()->UnlockRect(0);
  EXPECT_EQ(3u, device_->CountDeviceLostHandlers()) << "a managed texture registers no handler";

  TLTexture2D* dynamic = TLTexture2D::Create(device_, nullptr);
  // Dynamic usage moves the texture out of the managed pool, so unlike the one above it has to be
  // dropped before a reset and made again afterwards.
  const TLTextureCreateParam dynamicUsage = {{0, 0, 0}, D3DUSAGE_DYNAMIC};
  ASSERT_TRUE(dynamic->CreateTexture(4, 4, 45, 1, nullptr, &dynamicUsage));
  ASSERT_EQ(S_OK, dynamic->GetD3DTexture()->LockRect(0, &lr, nullptr, 0));
  static_cast<std::uint32_t*>(lr.pBits)[0] = 0xCAFEF00Du;
  dynamic->GetD3DTexture()->UnlockRect(0);

  TLTexture2D* target = TLTexture2D::Create(device_, nullptr);
  // Render targets take a surface format number, here 6, where CreateTexture takes a texture
  // format number such as 45. The two numberings are separate.
  ASSERT_TRUE(target->CreateRenderTarget(16, 16, 6, 1, nullptr, nullptr));
  TLSurface* level = target->GetLevelSurface(0);
  // Target 1 and texture unit 2 are bound so that the reset has bindings to restore. They hold
  // default-pool objects, which Direct3D requires to be gone before it resets.
  ASSERT_TRUE(device_->SetRenderTargetCached(1, level));
  ASSERT_TRUE(device_->SetTextureCached(2, dynamic));
  TLQuery* query = factory_->CreateQuery(device_);
  ASSERT_TRUE(query->Create());

  // A default-pool object nobody registered keeps the device from resetting.
  IDirect3DSurface9* stray = nullptr;
  ASSERT_EQ(S_OK, D3D()->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &stray, nullptr));
  // The handlers are told of the loss before the reset is tried, so a failed one has already run
  // them. The next attempt tells them again, and a handler must therefore cope with two losses in
  // a row without a reset between them.
  EXPECT_LT(device_->Reset(nullptr), 0);
  EXPECT_EQ((std::vector<std::string>{"a lost", "b lost"}), log) << "OnReset does not run after a failed reset";
  stray->Release();
  log.clear();

  IDirect3DSurface9* oldLevel = level->GetD3DSurface();
  (void)oldLevel;
  ASSERT_EQ(S_OK, device_->Reset(nullptr));
  // All handlers hear of the loss before the first hears of the reset, each time in the order they
  // were registered.
  EXPECT_EQ((std::vector<std::string>{"a lost", "b lost", "a reset", "b reset"}), log);

  std::vector<unsigned char> bytes;
  IDirect3DSurface9* s = nullptr;
  managed->GetD3DTexture()->GetSurfaceLevel(0, &s);
  EXPECT_EQ(0x11223344u, gwtest::Pixel32(s, 1, 1)) << "managed pixels survive";
  s->Release();
  ASSERT_TRUE(dynamic->IsValid());
  dynamic->GetD3DTexture()->GetSurfaceLevel(0, &s);
  EXPECT_EQ(0u, gwtest::Pixel32(s, 0, 0)) << "a dynamic texture comes back empty";
  s->Release();
  ASSERT_TRUE(target->IsValid());
  ASSERT_NE(nullptr, level->GetD3DSurface());
  IDirect3DSurface9* bound = nullptr;
  ASSERT_EQ(S_OK, D3D()->GetRenderTarget(1, &bound));
  // The TLSurface object lives through the reset while the Direct3D surface inside it is replaced,
  // so the pointer has to be read from it again here. One kept from before the reset would be
  // stale.
  EXPECT_EQ(level->GetD3DSurface(), bound) << "render targets are rebound";
  bound->Release();
  IDirect3DBaseTexture9* boundTexture = nullptr;
  D3D()->GetTexture(2, &boundTexture);
  EXPECT_EQ(dynamic->GetBaseTexture(), boundTexture) << "default-pool textures are rebound";
  if (boundTexture) boundTexture->Release();
  EXPECT_NE(nullptr, query->GetD3DQuery());
  ASSERT_EQ(S_OK, D3D()->GetRenderTarget(0, &bound));
  EXPECT_EQ(device_->GetDefaultColorSurface()->GetD3DSurface(), bound) << "the back buffer is wrapped again";
  bound->Release();

  // A reset that finds the device lost inside a display-mode change still takes the
  // new parameters.
  D3D9LocalLoseDevice(D3D());
  const TLDisplayMode small = {800, 600, 60, 7};
  // Success here means that the parameters were taken, not that the back buffer has the new size.
  // While the device is lost the reset stays pending, and the CheckDevice call below carries it
  // out.
  EXPECT_TRUE(device_->ChangeDisplayMode(&small, true));
  EXPECT_EQ(800u, device_->GetPresentParameters().BackBufferWidth);
  D3D9LocalEndDeviceLoss(D3D());
  EXPECT_EQ(0, device_->CheckDevice());  // resets now
  D3DSURFACE_DESC d;
  BackBuffer()->GetDesc(&d);
  EXPECT_EQ(800u, d.Width);

  device_->UnregisterDeviceLostHandler(&a);
  device_->UnregisterDeviceLostHandler(&b);
  // The device holds references to what is bound. Without this step the releases below would not
  // destroy the bound objects, and their handlers would still be counted at the end.
  device_->UnbindAll();
  for (TLGfxReferenceCountObject* o : std::initializer_list<TLGfxReferenceCountObject*>{
           managed, dynamic, target, level, query}) {
    o->ReleaseReference();
  }
  // Only the device's own handler is left: a and b were unregistered, and the dynamic texture, the
  // render target and the query took theirs away when they were destroyed.
  EXPECT_EQ(1u, device_->CountDeviceLostHandlers());
}

TEST_F(DrawDeviceFixture, SettersTranslateAndCachedBindingsFollowTheCall) {
  ASSERT_TRUE(Create(WindowedParam()));
  int filled = 0;
  // A null table entry is a state that Direct3D 9 has no counterpart for. The counts, 87 render
  // states and 23 sampler states, catch an entry lost or added by mistake.
  for (TLRenderStateSetter s : RenderStateSetterTable) filled += s != nullptr;
  for (TLSamplerStateSetter s : SamplerStateSetterTable) filled += s != nullptr;
  EXPECT_EQ(87 + 23, filled);

  D3D9LocalClearCalls(D3D());
  struct Case {
    bool sampler;
    tl_uint32 unit, state, value;
    const char* call;  // null: no call
  };
  // The call texts hold Direct3D's numbers, as in render state 15 with value 3 going out as state
  // 53 with value 6. Blend factor 13 goes out as 0x7FFFFFFF, the filler value of the Direct3D
  // enumerations, and the call is still made. Sampler unit 17 becomes 258, which is 257 + 17 - 16.
  // A null text means the value is cached and nothing is sent.
  const Case cases[] = {
      {false, 0, 15, 3, "SetRenderState(53,6)"},     // stencil operation 3: INVERT
      {false, 0, 29, 11, "SetRenderState(19,14)"},   // blend factor 11: BLENDFACTOR
      {false, 0, 30, 13, "SetRenderState(20,2147483647)"},
      {false, 0, 0, 1, "SetRenderState(22,2)"},      // cull clockwise
      {false, 0, 20, 7, nullptr},                    // no Direct3D counterpart
      {true, 0, 4, 4, "SetSamplerState(0,5,7)"},     // filter 4: GAUSSIANQUAD
      {true, 17, 0, 2, "SetSamplerState(258,1,3)"},  // vertex sampler, clamp
      {true, 3, 9, 5, nullptr},
  };
  for (const Case& c : cases) {
    const size_t before = Calls().size();
    if (c.sampler) {
      device_->SetSamplerStateCached(c.unit, c.state, c.value);
      EXPECT_EQ(c.value, device_->GetSamplerStateCached(c.unit, c.state));
    } else {
      device_->SetRenderStateCached(c.state, c.value);
      EXPECT_EQ(c.value, device_->GetRenderStateCached(c.state));
    }
    const std::vector<std::string> calls = Calls();
    if (c.call) {
      // A translated state makes exactly one Direct3D call; one more would mean that a setter
      // touches a second state.
      ASSERT_EQ(before + 1, calls.size()) << c.call;
      EXPECT_EQ(c.call, calls.back());
    } else {
      EXPECT_EQ(before, calls.size()) << c.state;
    }
  }

  // A failed binding still updates the cache.
  TLSurface* held = nullptr;
  // Direct3D 9 refuses a null target 0, hence the false, yet the cache now holds null. The
  // reference count taken below relies on this, since the slot no longer holds the default
  // surface.
  EXPECT_FALSE(device_->SetRenderTargetCached(0, nullptr));
  device_->GetRenderTarget(0, &held);
  EXPECT_EQ(nullptr, held);
  // Binding the surface already bound leaves the references alone.
  TLSurface* colour = device_->GetDefaultColorSurface();
  const tl_int32 refs = colour->GetReferenceCount();
  EXPECT_TRUE(device_->SetRenderTargetCached(0, colour));
  EXPECT_TRUE(device_->SetRenderTargetCached(0, colour));
  // The slot holds one reference however often the same surface is bound to it.
  EXPECT_EQ(refs + 1, colour->GetReferenceCount());
  EXPECT_EQ(0u, colour->GetUsageKind());
  device_->GetRenderTarget(0, &held);
  EXPECT_EQ(colour, held);
  // GetRenderTarget put a reference into held, and this gives it back.
  TLClearReferenceSlot(held);

  // Each channel is clamped to 0 to 1 and then rounded to a byte: 1.2 gives FF, 0.5 gives 80, -3
  // gives 00 and alpha 1 gives FF, so the colour is 0xFFFF8000. The 7 in the logged call is
  // target, depth and stencil together (1 + 2 + 4).
  const float colourIn[4] = {1.2f, 0.5f, -3.0f, 1.0f};
  ASSERT_EQ(S_OK, device_->ClearColorDepthStencil(colourIn, 1.0f, 0));
  EXPECT_EQ("Clear(0,7,0xFFFF8000,1,0)", Calls().back());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(BackBuffer(), "cleared", [](UINT, UINT) { return 0xFFFF8000u; }));
  const size_t before = Calls().size();
  // Bit 8 is none of the three clear flags. After masking nothing is left to do, and that counts
  // as success.
  EXPECT_EQ(S_OK, device_->Clear(8, 0, 0, 0));
  EXPECT_EQ(before, Calls().size()) << "no flag, no clear";

  // The empty declaration stands in for none.
  TLVertexDeclaration* declaration = factory_->CreateVertexDeclaration(device_);
  // The fields run stream, offset, type, usage, usage index. Type 16 becomes D3DCOLOR, and type
  // 99, which is not in the translation, becomes UNUSED instead of failing the creation. The
  // declaration read back has one element more, the end marker with stream 0xFF, so out needs four
  // places.
  const TLVertexElement elements[] = {{0, 0, 2, 0, 0}, {0, 12, 16, 10, 0}, {1, 0, 99, 5, 1}};
  ASSERT_TRUE(declaration->Create(elements, 3));
  D3DVERTEXELEMENT9 out[4];
  UINT count = 0;
  declaration->GetD3DDeclaration()->GetDeclaration(out, &count);
  ASSERT_EQ(4u, count);
  EXPECT_EQ(4, out[1].Type);  // D3DCOLOR
  EXPECT_EQ(D3DDECLTYPE_UNUSED, out[2].Type);
  EXPECT_EQ(0xFF, out[3].Stream);
  EXPECT_TRUE(device_->SetVertexDeclarationCached(declaration));
  EXPECT_TRUE(declaration->IsBound(device_));
  EXPECT_TRUE(device_->SetVertexDeclarationCached(nullptr));
  EXPECT_FALSE(declaration->IsBound(device_));
  declaration->ReleaseReference();
}

TEST(GraphicsFormats, ConversionsAndChainSizes) {
  // The mapping is not one to one: 124 and 125 both go to D24S8, but D24S8 comes back as 134. A
  // format number must not be sent through Direct3D and back in the hope of getting it unchanged.
  EXPECT_EQ(134u, TLTextureFormatFromD3D(D3DFMT_D24S8));
  EXPECT_EQ(static_cast<tl_uint32>(D3DFMT_D24S8), TLTextureFormatToD3D(124));
  EXPECT_EQ(static_cast<tl_uint32>(D3DFMT_D24S8), TLTextureFormatToD3D(125));
  EXPECT_EQ(static_cast<tl_uint32>(D3DFMT_D16), TLTextureFormatToD3D(133));
  EXPECT_EQ(static_cast<tl_uint32>(D3DFMT_UNKNOWN), TLTextureFormatToD3D(59));
  EXPECT_EQ(static_cast<tl_uint32>(D3DFMT_UNKNOWN), TLTextureFormatToD3D(1));
  EXPECT_EQ(45u, TLTextureFormatFromD3D(D3DFMT_A8R8G8B8));
  EXPECT_EQ(0u, TLTextureFormatFromD3D(D3DFMT_DXT1));
  EXPECT_EQ(17u, TLTextureFormatToSurfaceFormat(125));
  EXPECT_EQ(21u, TLTextureFormatToSurfaceFormat(133));
  EXPECT_EQ(22u, TLTextureFormatToSurfaceFormat(59));
  EXPECT_EQ(22u, TLTextureFormatToSurfaceFormat(46));
  EXPECT_EQ(134u, TLSurfaceFormatToTextureFormat(9));
  EXPECT_EQ(59u, TLSurfaceFormatToTextureFormat(10));
  EXPECT_EQ(22u, TLSurfaceFormatFromD3D(D3DFMT_UNKNOWN));
  // Two different answers for no match: D3DFMT_UNKNOWN has the number 22 of its own, while a
  // format without a surface counterpart, such as DXT1, gives 0x7FFFFFFF.
  EXPECT_EQ(0x7FFFFFFFu, TLSurfaceFormatFromD3D(D3DFMT_DXT1));
  // A level count of 0 means the full chain. Each side halves and stops at 1, so 4x1 runs 4, 2, 1
  // pixels at 4 bytes, 28 in all.
  EXPECT_EQ(4u * 1 * 4 + 2 * 1 * 4 + 1 * 1 * 4, TLTexture2DMemorySize(45, 4, 1, 0));
  // Sizes are bits times pixels divided by 8 per level, not rounded up to whole blocks. DXT1 at 4
  // bits gives 8 for 4x4, 2 for 2x2 and 0 for 1x1, so 10; the first product in the sum is zero.
  EXPECT_EQ(4u * 4 * 4 / 8 * 0 + 8 + 2 + 0, TLTexture2DMemorySize(0, 4, 4, 0));  // DXT1: 8, 2, 0.5 -> 0
  // Six faces, each with levels of 4x4 and 2x2 at one byte a pixel, make 120.
  EXPECT_EQ(6u * (16 + 4), TLTextureCubeMemorySize(14, 4, 2));
  EXPECT_EQ(4u + 2 + 1, TLTextureLineMemorySize(14, 4, 0));
  EXPECT_EQ(24u, TLTextureFormatBits(44));
  EXPECT_EQ(64u, TLTextureFormatBits(111));
  EXPECT_EQ(0u, TLTextureFormatBits(134));
  EXPECT_TRUE(TLIsBlockCompressed(11));
  EXPECT_FALSE(TLIsBlockCompressed(12));
}

TEST_F(DrawDeviceFixture, TexturesLevelsCopiesAndArrays) {
  ASSERT_TRUE(Create(WindowedParam()));
  TLTexture2D* chain = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(chain->CreateTexture(4, 1, 45, 0, nullptr, nullptr));
  EXPECT_EQ(3u, chain->GetLevelCount());
  EXPECT_EQ((4u + 2 + 1) * 4, chain->GetMemorySize());
  chain->ReleaseReference();

  TLTextureArray* array = factory_->CreateTextureArray(device_);
  const size_t before = Calls().size();
  // Direct3D 9 has no texture arrays, so each way of making one fails up front. The unchanged call
  // count shows that the device is not even asked.
  EXPECT_FALSE(array->CreateTexture(4, 4, 1, 45, 1, nullptr, nullptr));
  EXPECT_FALSE(array->CreateRenderTarget(4, 4, 1, 6, 1, nullptr, nullptr));
  EXPECT_FALSE(array->CreateCopy(array, nullptr));
  EXPECT_FALSE(array->IsValid());
  EXPECT_EQ(before, Calls().size());
  array->ReleaseReference();

  // A DXT1 texture of height 2: one block row per level, also where the height is 0
  // after shifting.
  TLTexture2D* dxt = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(dxt->CreateTexture(8, 2, 0, 0, nullptr, nullptr));
  // The larger side sets the chain: widths 8, 4, 2, 1 make four levels, although the height is
  // down to 1 after the first.
  ASSERT_EQ(4u, dxt->GetLevelCount());
  for (tl_uint32 level = 0; level < 4; ++level) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(S_OK, dxt->GetD3DTexture()->LockRect(level, &lr, nullptr, 0));
    // Pitch is the byte length of one row of blocks, which is the whole level here. Each level
    // gets its own byte, 0x10 to 0x13, so a copy that mixed up levels would show.
    std::memset(lr.pBits, 0x10 + static_cast<int>(level), static_cast<size_t>(lr.Pitch));
    dxt->GetD3DTexture()->UnlockRect(level);
  }
  TLTexture2D* copy = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(copy->CreateCopy(dxt, nullptr));
  EXPECT_EQ(0u, copy->GetFormat());
  for (tl_uint32 level = 0; level < 4; ++level) {
    IDirect3DSurface9* a = nullptr;
    IDirect3DSurface9* b = nullptr;
    dxt->GetD3DTexture()->GetSurfaceLevel(level, &a);
    copy->GetD3DTexture()->GetSurfaceLevel(level, &b);
    std::vector<unsigned char> pa, pb;
    D3D9LocalPixels(a, &pa, nullptr);
    D3D9LocalPixels(b, &pb, nullptr);
    EXPECT_EQ(pa, pb) << "level " << level;
    a->Release();
    b->Release();
  }
  dxt->ReleaseReference();
  copy->ReleaseReference();

  // A copy of a render-target texture cannot lock its source.
  TLTexture2D* target = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(target->CreateRenderTarget(4, 4, 6, 1, nullptr, nullptr));
  TLTexture2D* failed = TLTexture2D::Create(device_, nullptr);
  EXPECT_FALSE(failed->CreateCopy(target, nullptr));
  EXPECT_FALSE(failed->IsValid());
  EXPECT_EQ(134u, failed->GetFormat());
  failed->ReleaseReference();
  target->ReleaseReference();
}

// Fills a surface through the device's own copies: a system-memory surface updated
// into a default-pool one, or a lock of a lockable one.
void FillPattern(IDirect3DDevice9* device, IDirect3DSurface9* surface, std::uint32_t base) {
  D3DSURFACE_DESC d;
  surface->GetDesc(&d);
  IDirect3DSurface9* staging = surface;
  // Default-pool surfaces like these cannot be locked, and UpdateSurface copies only from system
  // memory to the default pool, so the pattern is written to a staging surface first.
  if (d.Pool == D3DPOOL_DEFAULT) {
    ASSERT_EQ(S_OK, device->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &staging,
                                                        nullptr));
  }
  D3DLOCKED_RECT lr;
  ASSERT_EQ(S_OK, staging->LockRect(&lr, nullptr, 0));
  for (UINT y = 0; y < d.Height; ++y) {
    for (UINT x = 0; x < d.Width; ++x) {
      // Pitch is in bytes and may be more than the width needs, so rows are stepped by Pitch / 4
      // and not by d.Width.
      static_cast<std::uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = base + y * 16 + x;
    }
  }
  staging->UnlockRect();
  if (staging != surface) {
    ASSERT_EQ(S_OK, device->UpdateSurface(staging, nullptr, surface, nullptr));
    staging->Release();
  }
}

TEST_F(DrawDeviceFixture, CopyToTextureInEveryPoolCase) {
  ASSERT_TRUE(Create(WindowedParam()));
  struct Case {
    bool sourceDefault, destDefault;
  };
  // The pools decide which Direct3D copy can be used, so all four pairs are run against the same
  // expected picture.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, false}, Case{false, true}}) {
    SCOPED_TRACE(std::string(c.sourceDefault ? "default" : "managed") + " to " +
                 (c.destDefault ? "default" : "managed"));
    TLSurface* source = factory_->CreateSurface(device_);
    TLTexture2D* sourceTexture = nullptr;
    if (c.sourceDefault) {
      ASSERT_TRUE(source->Create(4, 4, 6, 0, nullptr));
      EXPECT_EQ(0u, source->GetOrigin());
    } else {
      sourceTexture = TLTexture2D::Create(device_, nullptr);
      ASSERT_TRUE(sourceTexture->CreateTexture(4, 4, 45, 1, nullptr, nullptr));
      // A surface can stand alone or wrap a level of an existing texture. GetOrigin tells the two
      // apart: 0 for the one made by Create, 1 for the attached level.
      ASSERT_TRUE(source->AttachTextureLevel(sourceTexture->GetD3DTexture(), 0, nullptr));
      EXPECT_EQ(1u, source->GetOrigin());
    }
    FillPattern(D3D(), source->GetD3DSurface(), 0xFF000000u);
    TLTexture2D* dest = TLTexture2D::Create(device_, nullptr);
    if (c.destDefault) {
      ASSERT_TRUE(dest->CreateRenderTarget(8, 8, 6, 1, nullptr, nullptr));
    } else {
      ASSERT_TRUE(dest->CreateTexture(8, 8, 45, 1, nullptr, nullptr));
    }
    // Right and bottom are exclusive, so this is 2 wide and 3 high and lands on x 5 to 6, y 2 to
    // 4. Destination (5,2) comes from source (1,1), which is 0xFF000000 + 16 + 1, and the formula
    // below gives the same: (2 - 1) * 16 + (5 - 4).
    const RECT from = {1, 1, 3, 4};
    const POINT at = {5, 2};
    ASSERT_TRUE(source->CopyToTexture(&from, dest, &at, 0, 0));
    IDirect3DSurface9* out = nullptr;
    dest->GetD3DTexture()->GetSurfaceLevel(0, &out);
    EXPECT_TRUE(gwtest::SurfacePixelsAre(out, "copied", [](UINT x, UINT y) -> std::uint32_t {
      if (x < 5 || x >= 7 || y < 2 || y >= 5) return 0;
      return 0xFF000000u + (y - 1) * 16 + (x - 4);
    }));
    out->Release();
    dest->ReleaseReference();
    source->ReleaseReference();
    if (sourceTexture) sourceTexture->ReleaseReference();
  }
}

TEST_F(DrawDeviceFixture, StretchTextureToSurfaceTakesTwoDAndCubeOnly) {
  ASSERT_TRUE(Create(WindowedParam()));
  TLTexture2D* target = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(target->CreateRenderTarget(2, 2, 6, 1, nullptr, nullptr));
  TLSurface* level = target->GetLevelSurface(0);
  // The texture's level is bound as target 0 only so that the device's own clear can fill it with
  // red.
  ASSERT_TRUE(device_->SetRenderTargetCached(0, level));
  const float red[4] = {1, 0, 0, 1};
  device_->ClearColorDepthStencil(red, 1, 0);
  // Null rectangles mean the whole of both sides, so the 2x2 source has to cover every pixel of
  // the back buffer.
  ASSERT_TRUE(device_->StretchTextureToSurface(target, 0, 0, nullptr, device_->GetDefaultColorSurface(), nullptr, 1));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(BackBuffer(), "stretched", [](UINT, UINT) { return 0xFFFF0000u; }));

  TLTextureLine* line = factory_->CreateTextureLine(device_);
  ASSERT_TRUE(line->CreateTexture(4, 45, 1, nullptr, nullptr));
  EXPECT_EQ(1u, line->GetHeight());
  const std::string panic = gwtest::PanicText(
      [&] { device_->StretchTextureToSurface(line, 0, 0, nullptr, device_->GetDefaultColorSurface(), nullptr, 1); });
  // The panic text for a wrong texture kind is empty, so an empty string alone would not tell a
  // panic from none. The separate marker kNoPanic does.
  EXPECT_NE(gwtest::kNoPanic, panic);
  EXPECT_EQ("", panic);
  line->ReleaseReference();
  device_->UnbindAll();
  level->ReleaseReference();
  target->ReleaseReference();
}

TEST_F(DrawDeviceFixture, CopyToRenderTargetFillsTheBoundTargetAndKeepsItsReferences) {
  ASSERT_TRUE(Create(WindowedParam()));
  TLTexture2D* source = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(source->CreateRenderTarget(2, 2, 6, 1, nullptr, nullptr));
  TLSurface* level = source->GetLevelSurface(0);
  ASSERT_TRUE(device_->SetRenderTargetCached(0, level));
  const float green[4] = {0, 1, 0, 1};
  device_->ClearColorDepthStencil(green, 1, 0);
  TLSurface* back = device_->GetDefaultColorSurface();
  ASSERT_TRUE(device_->SetRenderTargetCached(0, back));
  // Counted after the binding, so the slot's own reference is already in the number and only one
  // kept by the copy could change it.
  const tl_int32 references = back->GetReferenceCount();
  EXPECT_TRUE(device_->CopyToRenderTarget(source, 0.5f));
  EXPECT_EQ(back->GetReferenceCount(), references);  // the target's reference was given back
  EXPECT_TRUE(gwtest::SurfacePixelsAre(BackBuffer(), "copied", [](UINT, UINT) { return 0xFF00FF00u; }));
  EXPECT_FALSE(device_->CopyToRenderTarget(nullptr, 0.5f));
  // The call reports failure for a null target 0 but still empties the cached slot, and that slot
  // is what the next copy looks at.
  device_->SetRenderTargetCached(0, nullptr);
  EXPECT_FALSE(device_->CopyToRenderTarget(source, 0.5f));  // no target bound
  device_->UnbindAll();
  level->ReleaseReference();
  source->ReleaseReference();
}

TEST_F(DrawDeviceFixture, SceneBracketResetsOnlyForAChangedInterval) {
  ASSERT_TRUE(Create(WindowedParam()));
  // Counts over the whole log, which this test never clears, so the expected numbers below are
  // running totals.
  auto resets = [&] {
    const std::vector<std::string> calls = Calls();
    return std::count(calls.begin(), calls.end(), std::string("Reset()"));
  };
  ASSERT_EQ(S_OK, device_->BeginScene());
  EXPECT_TRUE(device_->IsInScene());
  EXPECT_EQ(0, device_->EndScene());
  EXPECT_EQ(0, resets());
  device_->SetRenderStateCached(kTLRenderStatePresentInterval, 0);  // the same interval
  device_->BeginScene();
  device_->EndScene();
  EXPECT_EQ(0, resets());
  // Setting the state only records the wish. The next frame bracket compares it with the present
  // parameters and resets once; the second bracket finds them equal and does nothing.
  device_->SetRenderStateCached(kTLRenderStatePresentInterval, 5);  // immediate
  device_->BeginScene();
  device_->EndScene();
  device_->BeginScene();
  device_->EndScene();
  EXPECT_EQ(1, resets());
  EXPECT_EQ(D3DPRESENT_INTERVAL_IMMEDIATE, device_->GetPresentParameters().PresentationInterval);

  // A lost device waits; once it can be reset, the frame bracket resets it.
  D3D9LocalLoseDevice(D3D());
  // A result of 0 covers both a working device and one that is still lost and waiting. It does not
  // tell the caller that drawing will reach the screen.
  EXPECT_EQ(0, device_->CheckDevice());
  EXPECT_EQ(1, resets());
  D3D9LocalEndDeviceLoss(D3D());
  device_->BeginScene();
  EXPECT_EQ(2, resets());
  EXPECT_EQ(0, device_->EndScene());
  // A reset that cannot succeed (a default-pool object still held) fails the device.
  IDirect3DSurface9* stray = nullptr;
  ASSERT_EQ(S_OK, D3D()->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &stray, nullptr));
  D3D9LocalLoseDevice(D3D());
  D3D9LocalEndDeviceLoss(D3D());
  // The failure is not final: each check tries again, and once the stray surface is released the
  // next one succeeds.
  EXPECT_EQ(2, device_->CheckDevice());
  stray->Release();
  EXPECT_EQ(0, device_->CheckDevice());
}

}  // namespace draw_device_test
