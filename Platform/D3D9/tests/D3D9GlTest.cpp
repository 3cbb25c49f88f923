/*
 * Exercises a Direct3D 9 device whose drawing is carried out by OpenGL, by drawing small scenes
 * and comparing the bytes read back with values worked out on the CPU. A test makes a small
 * device, usually binds shaders and a quad layout through a scope object, sets states, clears,
 * draws between BeginScene and EndScene, and then reads pixels, depth words or counters. Expected
 * pixels come from short functions of x and y, from a software sampler and blender, or from
 * constants worked out by hand. Some settings, such as held draws, pass measurement and the chosen
 * renderer, are made without naming a device, so a test that changes one puts it back. Further
 * tests drive the shader translator, the shader compiler's failures and the mutex wait without
 * drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9Image.h"
#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/D3D9/tests/D3D9GlTestSupport.h"

namespace d3d9_gl_test {

using gwtest::GlDevice;

// Two clears in a row check that the rectangle form touches just its pixels and that the
// colour-only form leaves depth and stencil as the first clear set them. The colour has an alpha
// of 0x80, so a path that forced alpha to opaque would be noticed.
TEST(D3D9GlDevice, ClearReadsBackTheClearColourExactly) {
  GlDevice f(8, 4);
  GW_REQUIRE_GL(f);
  IDirect3DSurface9* bb = f.BackBuffer();
  EXPECT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80402010u,
                                  0.25f, 7));
  // Right and bottom are exclusive, so this covers x 2 to 4 and y 1 to 2, six of the 32 pixels.
  // The predicate below uses the same half-open ranges.
  const RECT r = {2, 1, 5, 3};
  EXPECT_EQ(S_OK, f.device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF7Fu, 0, 0));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gl_clear", [&](UINT x, UINT y) {
    return x >= 2 && x < 5 && y >= 1 && y < 3 ? 0xFF00FF7Fu : 0x80402010u;
  }));
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&depth));
  std::vector<unsigned char> bytes;
  int pitch = 0;
  ASSERT_TRUE(D3D9LocalPixels(depth, &bytes, &pitch));
  // The first four bytes are the word of pixel (0, 0): depth in the upper 24 bits, stencil in the
  // low eight. It is copied out with memcpy because the byte vector promises no alignment for a
  // 32-bit read.
  std::uint32_t v;
  std::memcpy(&v, bytes.data(), 4);
  // Depth is scaled to 24 bits and rounded: 0.25 * 0xFFFFFF is 4194303.75, plus 0.5 and truncated
  // gives 0x400000. Shifted up and joined with stencil 7, the expected word is 0x40000007. Plain
  // truncation would give 0x3FFFFF and fail.
  EXPECT_EQ(v, (static_cast<std::uint32_t>(0.25 * 0xFFFFFF + 0.5) << 8) | 7u);
  depth->Release();
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

using gwtest::DrawQuad;
using gwtest::Pixel32;

// The device set up to draw quads with the pass-through vertex shader and a pixel shader.
struct QuadSetup {
  // Borrowed without AddRef, so the device must outlive this object. The tests get that by
  // declaring the device fixture first, since locals are destroyed in reverse order.
  IDirect3DDevice9* device;
  IDirect3DVertexShader9* vs;
  IDirect3DPixelShader9* ps;
  IDirect3DVertexDeclaration9* declaration;
  // Creates the three objects and binds them at once, so a test can draw as soon as the
  // constructor returns. The object owns one reference to each, which the destructor gives back.
  QuadSetup(IDirect3DDevice9* d, const char* pixelShader) : device(d) {
    vs = gwtest::VertexShader(d, gwtest::kPassVertexShader);
    ps = gwtest::PixelShader(d, pixelShader);
    declaration = gwtest::QuadDeclaration(d);
    d->SetVertexShader(vs);
    d->SetPixelShader(ps);
    d->SetVertexDeclaration(declaration);
  }
  // Unbinds before releasing, so the device is not left with shaders or a layout from this scope.
  // It binds null and does not bring back what was bound earlier, so two overlapping setups on one
  // device would leave the outer one unbound once the inner one ends.
  ~QuadSetup() {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    if (vs) vs->Release();
    if (ps) ps->Release();
    if (declaration) declaration->Release();
  }
  // Writes the colour to pixel constant c0, the register the constant-colour shader draws with.
  // The DWORD holds alpha, red, green, blue from the top down while the register wants r, g, b, a:
  // 0xFF3366CC becomes 0.2, 0.4, 0.8, 1.
  void Colour(DWORD argb) {
    const float c[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                        (argb >> 24) / 255.0f};
    // The last argument counts registers of four floats, not floats, so 1 sends the whole array.
    device->SetPixelShaderConstantF(0, c, 1);
  }
};

// A screenshot of a present is what the renderer drew, not the bytes the surface held in
// memory before.
TEST(D3D9GlDevice, CaptureOfAPresentHoldsWhatWasDrawn) {
  GlDevice f(8, 4);
  GW_REQUIRE_GL(f);
  const std::string path = ::testing::TempDir() + "d3d9_gl_capture.png";
  // A file left by an earlier run would otherwise be read as this run's capture if no new one were
  // written.
  std::remove(path.c_str());
  // Two rounds with different colours: in the second, a capture that repeated the first frame or
  // an older copy of the surface would hold the wrong colour.
  for (const DWORD colour : {0xFF3366CCu, 0xFF10E020u}) {
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0));
    // The capture is asked for before the present it applies to, and asked again in each round
    // because it covers the next present alone.
    D3D9LocalCaptureNextPresent(path.c_str());
    ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(1, D3D9LocalPresentCaptureResult());
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    d3d9img::Image image;
    ASSERT_EQ(S_OK, d3d9img::ReadPng(bytes.data(), bytes.size(), &image));
    // Converts in place to a known layout of four bytes a pixel, so the 32-bit words below can be
    // compared with the clear colour whatever layout the PNG reader returned.
    ASSERT_TRUE(d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8));
    std::uint32_t first = 0, last = 0;
    // The first and last pixels are compared. For the 8x4 image the level holds 128 bytes, so the
    // last pixel starts at byte 124.
    std::memcpy(&first, image.Level(0, 0).data(), 4);
    std::memcpy(&last, image.Level(0, 0).data() + image.Level(0, 0).size() - 4, 4);
    EXPECT_EQ(colour, first);
    EXPECT_EQ(colour, last);
  }
  std::remove(path.c_str());
}

// Checks coverage at the edges, where a half-pixel error between Direct3D 9 and OpenGL conventions
// would show. The red triangle is drawn first and the green square over the background after it,
// and the samples lie just inside and just outside both.
TEST(D3D9GlDevice, TriangleCoversThePixelsDirect3DsRulesSay) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  q.Colour(0xFFFF0000u);
  // Screen (2, 2), (14, 2), (2, 14): pixel centres sit on whole coordinates.
  auto clip = [](float x, float y) { return gwtest::QuadVertex{x / 8 - 1, 1 - y / 8, 0.5f, 1, 0, 0}; };
  // The lambda undoes the viewport mapping of a 16-pixel target: x 1.5 becomes 1.5 / 8 - 1 =
  // -0.8125 in clip space. The corners at 1.5 and 13.5 leave the slanted edge on x + y = 15, so
  // pixel (12, 2) with sum 14 is inside and (8, 8) with sum 16 is outside.
  const gwtest::QuadVertex triangle[3] = {clip(1.5f, 1.5f), clip(13.5f, 1.5f), clip(1.5f, 13.5f)};
  ASSERT_EQ(S_OK, f.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(gwtest::QuadVertex)));
  // A square from 9.6 to 11.4: Direct3D covers the pixels whose centres 10 and 11 it holds.
  q.Colour(0xFF00FF00u);
  // No corner lies on a pixel centre, so the result doesn't hang on tie-breaking rules: 10 and 11
  // lie between 9.6 and 11.4, while 9 and 12 do not.
  DrawQuad(f.device, 16, 16, 9.6f, 9.6f, 11.4f, 11.4f, 0.5f);
  ASSERT_EQ(S_OK, f.device->EndScene());
  struct Sample {
    int x, y;
    std::uint32_t colour;
  };
  // Positions paired with the colour they must hold. The pairs (2, 2) and (1, 1) pin the upper
  // left corner, (12, 2) and (14, 2) the right end, and the samples around 10 and 11 pin the
  // square on its sides.
  const Sample samples[] = {
      {2, 2, 0xFFFF0000u},   {3, 3, 0xFFFF0000u},  {12, 2, 0xFFFF0000u}, {2, 12, 0xFFFF0000u},
      {6, 6, 0xFFFF0000u},   {1, 1, 0xFF000000u},  {14, 2, 0xFF000000u}, {2, 14, 0xFF000000u},
      {8, 8, 0xFF000000u},   {15, 15, 0xFF000000u}, {10, 10, 0xFF00FF00u}, {11, 11, 0xFF00FF00u},
      {10, 11, 0xFF00FF00u}, {9, 10, 0xFF000000u}, {12, 11, 0xFF000000u}, {11, 9, 0xFF000000u},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(Pixel32(f.BackBuffer(), s.x, s.y), s.colour) << s.x << "," << s.y;
  }
}

// Held draws change no pixel: the target keeps its clear while the quads of the held
// frames are left out (and counted), clears still land, and once let go the same state
// draws again.
TEST(D3D9GlDevice, HeldDrawsLeaveTheTargetAndClearsStillLand) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  q.Colour(0xFF00FF00u);
  // The hold takes no device, so it would stay on for later tests. A fatal assertion returns from
  // the test early, and the destructor lifts the hold on that path too.
  struct Restore {
    ~Restore() { D3D9LocalHoldDraws(false); }
  } restore;
  // Counted as a difference, since the device's counter need not start at zero.
  const std::uint64_t before = D3D9LocalGlDrawsLeftOut(f.device);
  D3D9LocalHoldDraws(true);
  EXPECT_TRUE(D3D9LocalDrawsHeld());
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  DrawQuad(f.device, 8, 8, 0, 0, 8, 8, 0.5f);
  DrawQuad(f.device, 8, 8, 2, 2, 6, 6, 0.5f);
  ASSERT_EQ(S_OK, f.device->EndScene());
  // Both quads are left out and counted once each, and the blue of the clear made during the hold
  // is what the target shows. This proves that clears go through while draws do not.
  EXPECT_EQ(D3D9LocalGlDrawsLeftOut(f.device), before + 2);
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_held", [](UINT, UINT) { return 0xFF0000FFu; }));
  D3D9LocalHoldDraws(false);
  EXPECT_FALSE(D3D9LocalDrawsHeld());
  ASSERT_EQ(S_OK, f.device->BeginScene());
  // No clear precedes this draw, so the blue outside the square is still that of the clear made
  // during the hold. The colour constant was also set before the hold and must have survived it.
  DrawQuad(f.device, 8, 8, 2, 2, 6, 6, 0.5f);
  ASSERT_EQ(S_OK, f.device->EndScene());
  // The counter stands still once draws are let through, so it counts left-out draws and not draws
  // in general.
  EXPECT_EQ(D3D9LocalGlDrawsLeftOut(f.device), before + 2);
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_let_go", [](UINT x, UINT y) {
    return x >= 2 && x < 6 && y >= 2 && y < 6 ? 0xFF00FF00u : 0xFF0000FFu;
  }));
}

// A user clip plane cuts where its switch bit is on, in Direct3D's clip space: the plane
// x >= 0 keeps the right half of a full-target quad; with the bit off, nothing is cut.
TEST(D3D9GlDevice, ClipPlanesCutWhileTheirBitIsOn) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  // A plane keeps the points whose dot product with it is not negative. With (1, 0, 0, 0) that is
  // clip x itself: pixel 3 of 8 lies at 3 / 4 - 1 = -0.25 and is cut, pixel 4 lies at exactly 0
  // and stays.
  const float rightHalf[4] = {1, 0, 0, 0};
  ASSERT_EQ(S_OK, f.device->SetClipPlane(0, rightHalf));
  float back[4] = {};
  ASSERT_EQ(S_OK, f.device->GetClipPlane(0, back));
  EXPECT_EQ(back[0], 1.0f);
  // Planes 0 to 5 are accepted here and index 6 is the first one refused. A null destination for
  // the read is refused too, rather than written through.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->SetClipPlane(6, rightHalf));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->GetClipPlane(0, nullptr));
  // Off, on and off again: the third round shows that clearing the bit stops the cutting even
  // though the plane itself is still set.
  for (DWORD enable : {0u, 1u, 0u}) {
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    f.device->SetRenderState(D3DRS_CLIPPLANEENABLE, enable);
    ASSERT_EQ(S_OK, f.device->BeginScene());
    q.Colour(0xFFFF0000u);
    DrawQuad(f.device, 8, 8, 0, 0, 8, 8, 0.5f);
    ASSERT_EQ(S_OK, f.device->EndScene());
    EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), enable ? "gl_clip_on" : "gl_clip_off", [&](UINT x, UINT) {
      return enable && x < 4 ? 0xFF000000u : 0xFFFF0000u;
    }));
  }
}

// Three draws in one scene, each with its constants changed just before it. If constants were sent
// once per scene, or a later value overwrote an earlier draw's, the three areas would not keep
// their separate colours.
TEST(D3D9GlDevice, ConstantsSetBeforeAndBetweenDrawsReachTheirDraws) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  // The output is the sum of c0 and c5, so a stale value in either register changes the pixel.
  QuadSetup q(f.device, "ps_3_0\nadd oC0, c0, c5\n");
  const float zero[4] = {0, 0, 0, 0};
  // Set before the first draw and left alone for two draws, which checks that a value set long
  // before its use is still sent.
  f.device->SetPixelShaderConstantF(5, zero, 1);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  ASSERT_EQ(S_OK, f.device->BeginScene());
  q.Colour(0xFFFF0000u);
  DrawQuad(f.device, 8, 8, 0, 0, 4, 8, 0);
  q.Colour(0xFF0000FFu);
  DrawQuad(f.device, 8, 8, 4, 0, 8, 4, 0);
  const float green[4] = {0, 1, 0, 0};
  // Only c5 changes here; c0 is still blue from the previous draw. Blue (0, 0, 1, 1) plus green
  // (0, 1, 0, 0) is cyan with alpha 1, the 0xFF00FFFF expected in the lower right quarter.
  f.device->SetPixelShaderConstantF(5, green, 1);
  DrawQuad(f.device, 8, 8, 4, 4, 8, 8, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_constants", [](UINT x, UINT y) {
    return x < 4 ? 0xFFFF0000u : y < 4 ? 0xFF0000FFu : 0xFF00FFFFu;
  }));
}

// Two kinds of failure that must not reach the screen: programs refused when they are created, and
// a draw that is accepted but lacks a pixel shader.
TEST(D3D9GlDevice, RefusedProgramsAndUndrawableDrawsLeaveTheTarget) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  // Three token streams with one defect each: an opcode that doesn't exist, a stream without the
  // end token, and a vertex-shader version token handed to the pixel-shader call.
  const DWORD unknownOpcode[] = {D3DPS_VERSION(3, 0), 0x12345678u, D3DSHADER_END};
  const DWORD noEnd[] = {D3DPS_VERSION(3, 0), 0x00000001u, 0x00000001u};
  const DWORD wrongKind[] = {D3DVS_VERSION(3, 0), D3DSHADER_END};
  IDirect3DPixelShader9* ps = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(unknownOpcode, sizeof unknownOpcode, &ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(noEnd, sizeof noEnd, &ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(wrongKind, sizeof wrongKind, &ps));
  // This call takes the program's length in bytes. Eight bytes hold the first two tokens of three,
  // so the end token lies outside the length given and must not be looked for there.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(unknownOpcode, 8, &ps)) << "length cuts the program";
  // A refused creation leaves the output pointer as it was, so null here also shows that no object
  // leaked from the four calls.
  EXPECT_EQ(ps, nullptr);
  // With no pixel shader bound the draw is recorded but not rasterised.
  IDirect3DVertexShader9* vs = gwtest::VertexShader(f.device, gwtest::kPassVertexShader);
  IDirect3DVertexDeclaration9* declaration = gwtest::QuadDeclaration(f.device);
  f.device->SetVertexShader(vs);
  f.device->SetVertexDeclaration(declaration);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  // The draw list gains its entry although nothing is rasterised, so a recorded draw is no proof
  // that pixels were written.
  EXPECT_EQ(D3D9LocalDraws(f.device).size(), 1u);
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_refused", [](UINT, UINT) { return 0xFF102030u; }));
  f.device->SetVertexShader(nullptr);
  f.device->SetVertexDeclaration(nullptr);
  vs->Release();
  declaration->Release();
}

// Counts state calls sent to GL, not results on screen. A filter that lets repeated values through
// would still draw correctly, and only this counter would show it.
TEST(D3D9GlDevice, UnchangedStatesCostNoGlCall) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFFFFFFFFu);
  ASSERT_EQ(S_OK, f.device->BeginScene());
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  // The first draw brings GL up to date with the device, so its calls are taken as the base line.
  // The draws after it are judged by how far the count moves from here.
  const std::uint64_t afterFirst = D3D9LocalGlStateCalls(f.device);
  EXPECT_GT(afterFirst, 0u);
  f.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);  // the value it has
  // Point is the default magnification filter, so this sets a value already in force, as the line
  // above does.
  f.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  EXPECT_EQ(D3D9LocalGlStateCalls(f.device), afterFirst);
  // The default is D3DCULL_CCW, so this is a real change and must cost at least one call. The
  // limit of two calls leaves room for a switch and a mode, but not for sending unrelated groups
  // again.
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  const std::uint64_t afterCull = D3D9LocalGlStateCalls(f.device);
  EXPECT_GT(afterCull, afterFirst);
  EXPECT_LE(afterCull - afterFirst, 2u) << "only the cull group is sent";
  ASSERT_EQ(S_OK, f.device->EndScene());
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// A caller that gets a failure must find a readable message and no code buffer. The three cases
// fail at different points: a profile for which no code is made, a syntax error in the source, and
// a profile name that is not known.
TEST(D3DXCompileShader, FailsWithTheCompilersTextNeverWithAnEmptyProgram) {
  struct Case {
    const char* source;
    const char* profile;
    const char* text;
  };
  const Case cases[] = {
      {"float4 main() : COLOR { return 0; }", "ps_2_0", "makes no code"},
      {"float4 main( : COLOR { return 0; }", "ps_3_0", "error"},
      {"float4 main() : COLOR { return 0; }", "ps_9_9", "unknown profile"},
  };
  for (const Case& c : cases) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // The source is passed with its length, without the terminating null. Both output pointers
    // start as null, so the checks below show which of the two the call filled.
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCompileShader(c.source, static_cast<UINT>(std::strlen(c.source)), nullptr,
                                                     nullptr, "main", c.profile, 0, &code, &errors, nullptr));
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    // The message is read as a C string, so the error buffer has to end in a null byte.
    const std::string text(static_cast<const char*>(errors->GetBufferPointer()));
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    // The error buffer belongs to the caller even though the compile failed.
    errors->Release();
  }
}

}  // namespace d3d9_gl_test

#include <cmath>

#include "Platform/D3D9/D3D9Image.h"

namespace d3d9_gl_test {

// A texel as the sampler returns it, channels 0..1 in the order r, g, b, a.
struct Texel {
  float c[4];
};

// Converts by moving the sign to bit 15, shifting the exponent bias from 127 to 15 and dropping 13
// mantissa bits. 1.0 has exponent 127, which becomes 15, giving 0x3C00. It handles zero and values
// that are normal in half precision; the callers pass n / 255, whose smallest non-zero value has a
// biased exponent of 7.
std::uint16_t ToHalf(float f) {
  if (f == 0.0f) return 0;
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  // Round to nearest, ties to even, on the 13 dropped bits.
  std::uint32_t half = sign | static_cast<std::uint32_t>(exponent) << 10 | mantissa >> 13;
  const std::uint32_t rest = mantissa & 0x1FFFu;
  // The increment may carry out of the mantissa into the exponent, which is the right result: just
  // below 1.0, 0x3BFF rounds up to 0x3C00, which is 1.0. On an exact tie the number goes up only
  // when its last bit is odd.
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1))) ++half;
  return static_cast<std::uint16_t>(half);
}

// The inverse for zero and normal values: 0x3800 has exponent 14 and mantissa 1, so it gives 2^-1
// = 0.5. The reference image uses it to hold the value after rounding to half precision, which is
// what a sampler can return.
float FromHalf(std::uint16_t h) {
  if ((h & 0x7FFF) == 0) return 0.0f;
  const int exponent = (h >> 10) & 0x1F;
  const float mantissa = 1.0f + static_cast<float>(h & 0x3FF) / 1024.0f;
  return std::ldexp(mantissa, exponent - 15) * ((h & 0x8000) ? -1.0f : 1.0f);
}

// An 8x8 texture of the format in Direct3D's layout with the texels it holds.
struct TextureImage {
  // Packed without row padding: rows of texels for plain formats, or 4x4 blocks in row order for
  // the DXT formats.
  std::vector<unsigned char> bytes;
  std::vector<Texel> texels;  // row after row
};

// Builds the same picture twice: as the bytes to upload and as the channel values a sampler should
// return for them. Whatever a format loses or replaces, such as low bits or missing channels, is
// applied to the second copy, so the comparison does not blame the renderer for it.
TextureImage MakeImage(D3DFORMAT format) {
  constexpr int kSide = 8;
  TextureImage out;
  // A repeating pattern that differs between neighbours and between channels, so swapped axes or
  // channels show. The value wraps at 256: for x = 1, y = 1 the four channels are 141, 212, 27 and
  // 98.
  auto rgba = [](int x, int y, int c) { return static_cast<unsigned>((x * 37 + y * 91 + c * 71 + 13) & 0xFF); };
  if (format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) {
    for (int by = 0; by < 2; ++by) {
      for (int bx = 0; bx < 2; ++bx) {
        // Runs from 0 to 3 and makes the four blocks different, so blocks stored in the wrong
        // order are noticed.
        const int seed = by * 2 + bx;
        unsigned char block[16] = {};
        size_t n = 0;
        if (format == D3DFMT_DXT3) {
          // DXT3 starts with 64 bits of explicit alpha, four bits a texel. Large values are cut to
          // a byte by the cast: i = 7 with seed 3 gives 358, stored as 0x66.
          for (int i = 0; i < 8; ++i) block[n++] = static_cast<unsigned char>(0x1F * (i + seed) + 0x30);
        } else if (format == D3DFMT_DXT5) {
          // DXT5 starts with two alpha end points and then 48 bits of three-bit indices. The first
          // stays above the second for each seed (200 and 20 up to 230 and 110), which selects the
          // mode with eight interpolated values.
          block[n++] = static_cast<unsigned char>(200 + seed * 10);
          block[n++] = static_cast<unsigned char>(20 + seed * 30);
          const std::uint64_t indices = 0x0123456789ABCDEFull * static_cast<std::uint64_t>(seed + 1);
          for (int i = 0; i < 6; ++i) block[n++] = static_cast<unsigned char>(indices >> (8 * i));
        }
        // The sum overflows 16 bits for seeds 2 and 3 and the cast drops the carry. Seed 2 gives
        // c0 = 0x003E, below its c1 of 0x0422, and in DXT1 that order selects three colours plus
        // transparent black. The other seeds keep c0 above c1, so the image holds blocks of both
        // DXT1 modes.
        const std::uint16_t c0 = static_cast<std::uint16_t>(0xF800u + 0x041Fu * static_cast<unsigned>(seed));
        const std::uint16_t c1 = static_cast<std::uint16_t>(0x0400u + 0x0011u * static_cast<unsigned>(seed));
        std::memcpy(block + n, &c0, 2);
        std::memcpy(block + n + 2, &c1, 2);
        // Two-bit indices for 16 texels. On odd seeds the exclusive-or flips the low bit of each
        // index, which swaps 0 with 1 and 2 with 3, so neighbouring blocks differ in their pattern
        // as well as in their colours.
        const std::uint32_t indices = 0x1B6CE4E4u ^ (0x55555555u * static_cast<std::uint32_t>(seed & 1));
        std::memcpy(block + n + 4, &indices, 4);
        // n is 0 for DXT1 and 8 for the two formats with an alpha part, so a block adds 8 or 16
        // bytes and the picture takes 32 or 64.
        out.bytes.insert(out.bytes.end(), block, block + n + 8);
      }
    }
    // The layer's own decoder is the reference.
    d3d9img::Image image;
    image.format = format;
    image.width = image.height = kSide;
    image.faces = image.levels = 1;
    // The image gets a copy, because the conversion replaces its contents while out.bytes must
    // keep the compressed form for the upload.
    image.data.push_back(out.bytes);
    EXPECT_TRUE(d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8));
    const auto& argb = image.Level(0, 0);
    for (int i = 0; i < kSide * kSide; ++i) {
      const unsigned char* p = &argb[static_cast<size_t>(i) * 4];
      // A8R8G8B8 lies in memory as blue, green, red, alpha, so bytes 2, 1, 0, 3 give the order r,
      // g, b, a of a Texel.
      out.texels.push_back({{p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f}});
    }
    return out;
  }
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const unsigned r = rgba(x, y, 0), g = rgba(x, y, 1), b = rgba(x, y, 2), a = rgba(x, y, 3);
      Texel t = {{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}};
      unsigned char px[8] = {};
      size_t n = 0;
      switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8:
          px[0] = static_cast<unsigned char>(b);
          px[1] = static_cast<unsigned char>(g);
          px[2] = static_cast<unsigned char>(r);
          px[3] = static_cast<unsigned char>(a);
          n = 4;
          // The fourth byte is still written with the pattern value, but a format without alpha
          // must read as 1. A renderer that passes the stored byte through fails here.
          if (format == D3DFMT_X8R8G8B8) t.c[3] = 1;
          break;
        case D3DFMT_R5G6B5: {
          // For the texel (1, 1), 141, 212 and 27 shrink to 17, 53 and 3 and pack to 0x8EA3,
          // stored low byte first. The expected channels are 17/31, 53/63 and 3/31, not the
          // eight-bit values before packing.
          const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
          px[0] = static_cast<unsigned char>(v);
          px[1] = static_cast<unsigned char>(v >> 8);
          n = 2;
          t = {{(r >> 3) / 31.0f, (g >> 2) / 63.0f, (b >> 3) / 31.0f, 1}};
          break;
        }
        case D3DFMT_A8:
          px[0] = static_cast<unsigned char>(a);
          n = 1;
          // The channels a format lacks have fixed values in Direct3D 9: alpha-only reads black,
          // luminance repeats in r, g and b with alpha 1, and a single red float reads 1 in the
          // other three. OpenGL's own defaults differ, so these cases check the swizzles.
          t = {{0, 0, 0, a / 255.0f}};
          break;
        case D3DFMT_L8:
          px[0] = static_cast<unsigned char>(r);
          n = 1;
          t = {{r / 255.0f, r / 255.0f, r / 255.0f, 1}};
          break;
        case D3DFMT_R32F: {
          const float v = r / 255.0f;
          std::memcpy(px, &v, 4);
          n = 4;
          t = {{v, 1, 1, 1}};
          break;
        }
        case D3DFMT_A16B16G16R16F:
          for (int c = 0; c < 4; ++c) {
            // The expected channel is replaced by the value after the trip through 16 bits, so
            // rounding in the format itself is not counted as an error.
            const std::uint16_t h = ToHalf(t.c[c]);
            std::memcpy(px + 2 * c, &h, 2);
            t.c[c] = FromHalf(h);
          }
          n = 8;
          break;
        // Reached when a format is added to the test's list without an encoding here. The failure
        // names the format, and the bytes stay too few for an upload.
        default: ADD_FAILURE() << "no test image for format " << format;
      }
      out.bytes.insert(out.bytes.end(), px, px + n);
      out.texels.push_back(t);
    }
  }
  return out;
}

// Direct3D's sampling of the 8x8 image at (u, v).
Texel Sample(const std::vector<Texel>& texels, double u, double v, bool linear, bool wrap) {
  auto at = [&](long x, long y) {
    if (wrap) {
      // The remainder of a negative number is negative in C++, hence the second step: -1 gives -1,
      // then 7, then 7, the last texel as wrapping demands.
      x = ((x % 8) + 8) % 8;
      y = ((y % 8) + 8) % 8;
    } else {
      x = std::clamp(x, 0L, 7L);
      y = std::clamp(y, 0L, 7L);
    }
    return texels[static_cast<size_t>(y * 8 + x)];
  };
  // floor and not a cast, since a cast rounds towards zero. At u = -0.46875 the scaled value is
  // -3.75, which belongs to texel -4: wrapping reads texel 4, clamping reads texel 0.
  if (!linear) return at(static_cast<long>(std::floor(u * 8)), static_cast<long>(std::floor(v * 8)));
  // Half a texel is taken off so that whole numbers fall on texel centres. At u = 0.5 this gives
  // 3.5, so texels 3 and 4 count half each.
  const double tu = u * 8 - 0.5, tv = v * 8 - 0.5;
  const long x0 = static_cast<long>(std::floor(tu)), y0 = static_cast<long>(std::floor(tv));
  const double fx = tu - x0, fy = tv - y0;
  Texel out;
  for (int c = 0; c < 4; ++c) {
    const double top = at(x0, y0).c[c] * (1 - fx) + at(x0 + 1, y0).c[c] * fx;
    const double bottom = at(x0, y0 + 1).c[c] * (1 - fx) + at(x0 + 1, y0 + 1).c[c] * fx;
    out.c[c] = static_cast<float>(top * (1 - fy) + bottom * fy);
  }
  return out;
}

// Uploads the reference image for each of ten formats and draws it with two filters and two
// address modes, 40 pictures in all. The coordinates reach half a texture beyond the edges on both
// sides, so the address mode decides about three quarters of the pixels.
TEST(D3D9GlDevice, TexturedQuadsMatchTheCpuReferenceForEachFormatFilterAndAddress) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kTexturePixelShader);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A8,
                               D3DFMT_L8,       D3DFMT_DXT1,     D3DFMT_DXT3,   D3DFMT_DXT5,
                               D3DFMT_A16B16G16R16F, D3DFMT_R32F};
  for (D3DFORMAT format : formats) {
    const TextureImage image = MakeImage(format);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateTexture(8, 8, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr));
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
    // One copy for the whole level, which needs a lock whose rows follow each other without
    // padding, as they do in the packed reference bytes.
    std::memcpy(locked.pBits, image.bytes.data(), image.bytes.size());
    texture->UnlockRect(0);
    f.device->SetTexture(0, texture);
    const bool dxt = format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
    for (bool linear : {false, true}) {
      for (bool wrap : {true, false}) {
        const DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
        const DWORD address = wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        f.device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
        // Both filters are set because the quad shows one texel a pixel, the border between
        // magnifying and minifying, and either may be picked.
        f.device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        f.device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
        f.device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
        ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0));
        ASSERT_EQ(S_OK, f.device->BeginScene());
        // Texture coordinates run from -0.5 to 1.5 (plus a 32nd, off the texel edges).
        const float u0 = -0.5f + 1.0f / 32, u1 = u0 + 2;
        // Coordinates grow by 2 over 16 pixels, one texel a pixel. The first pixel lands on -3.75
        // in texels, a quarter into texel -4: far enough from an edge for point sampling, and off
        // the centre so that linear filtering has to mix.
        gwtest::DrawQuad(f.device, 16, 16, 0, 0, 16, 16, 0, u0, u0, u1, u1);
        ASSERT_EQ(S_OK, f.device->EndScene());
        std::vector<unsigned char> bytes;
        int pitch = 0;
        ASSERT_TRUE(D3D9LocalPixels(f.BackBuffer(), &bytes, &pitch));
        // Decoders may round interpolated DXT colours differently, so those formats get one more
        // step of 255 than the others.
        const int tolerance = dxt ? 2 : 1;
        int bad = 0;
        // Stops after three bad pixels in a picture, so that a broken format does not print
        // hundreds of lines. The inner break reports one channel for a bad pixel.
        for (int y = 0; y < 16 && bad < 3; ++y) {
          for (int x = 0; x < 16 && bad < 3; ++x) {
            // Pixel centres sit on whole coordinates, so x goes in without an added half. u0
            // serves both axes because the quad runs over the same range in u and v.
            const Texel want = Sample(image.texels, u0 + 2.0 * x / 16, u0 + 2.0 * y / 16, linear, wrap);
            const unsigned char* p = &bytes[static_cast<size_t>(y * pitch + x * 4)];
            const int got[4] = {p[2], p[1], p[0], p[3]};
            for (int c = 0; c < 4; ++c) {
              // The target stores eight bits a channel, so the reference is clamped and rounded
              // the same way before it is compared.
              const int expect = static_cast<int>(std::lround(std::clamp(want.c[c], 0.0f, 1.0f) * 255));
              if (std::abs(got[c] - expect) > tolerance) {
                ++bad;
                ADD_FAILURE() << "format " << format << (linear ? " linear" : " point") << (wrap ? " wrap" : " clamp")
                              << " pixel " << x << "," << y << " channel " << c << ": " << got[c] << " not "
                              << expect;
                break;
              }
            }
          }
        }
      }
    }
    f.device->SetTexture(0, nullptr);
    texture->Release();
  }
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// One state combination drawn over a known target: the colour, depth and stencil the
// target holds after it.
struct StateCase {
  const char* name;
  // Applied on top of the default states and set back to those defaults after the case, so a case
  // lists just what it changes.
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
  DWORD source;
  // Depth of the quad. The target is cleared to 0.5, so with the default less-or-equal test 0.25
  // passes and 0.75 fails.
  float z;
  std::uint32_t colour;     // expected
  std::uint32_t depthStencil;  // expected D24S8 word
};

// Runs each state combination as one full-target quad over the same cleared target and checks
// colour, depth and stencil together. That way a discarded pixel that still wrote depth, or a
// failed depth test that skipped its stencil step, is caught as well.
TEST(D3D9GlDevice, BlendAlphaTestDepthAndStencilMatchTheCpuReference) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  constexpr DWORD kTarget = 0x80406080u;
  // Computes a blend result byte by byte, with the formula given as mix(source, target, source
  // alpha, is alpha) on values from 0 to 1. For alpha blending 0x40FF0020 over 0x80406080, red is
  // 255 * 0.251 + 64 * 0.749, about 112, and the whole word becomes 0x70704868.
  auto blend = [](DWORD s, DWORD d, auto&& mix) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const double sc = ((s >> shift) & 0xFF) / 255.0, dc = ((d >> shift) & 0xFF) / 255.0;
      const double sa = (s >> 24) / 255.0;
      // Clamped after the formula, as a normalised target does it. Without this a sum above 255
      // would spill into the next channel of the packed word.
      const double v = std::clamp(mix(sc, dc, sa, shift == 24), 0.0, 1.0);
      out |= static_cast<std::uint32_t>(std::lround(v * 255)) << shift;
    }
    return out;
  };
  // The word left by the clear, 0x80000001: depth 0.5 rounds to 0x800000 and the stencil is 1. A
  // case whose pixel is thrown away, or that does not write depth, expects it again.
  const std::uint32_t half = (static_cast<std::uint32_t>(std::lround(0.5 * 0xFFFFFF)) << 8) | 1u;
  // The word after a quad at 0.25 has written its depth: 0x40000001, with the stencil still 1.
  const std::uint32_t quarter = (static_cast<std::uint32_t>(std::lround(0.25 * 0xFFFFFF)) << 8) | 1u;
  // Some results by hand: additive red is 0xC0 + 0x40, which clamps to 0xFF; reverse subtract
  // gives target minus source, 0x70203040; the maximum ignores the blend factors; a zero blend
  // factor keeps the target whole. The two alpha-test cases share their states and differ only in
  // source alpha, 0x40 and 0xC0 against a reference of 0x80.
  const StateCase cases[] = {
      {"opaque", {}, 0x40C02010u, 0.25f, 0x40C02010u, quarter},
      {"alpha blend",
       {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA}},
       0x40FF0020u, 0.25f,
       blend(0x40FF0020u, kTarget, [](double s, double d, double a, bool) { return s * a + d * (1 - a); }), quarter},
      {"additive",
       {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}},
       0x90C01010u, 0.25f, blend(0x90C01010u, kTarget, [](double s, double d, double, bool) { return s + d; }),
       quarter},
      {"reverse subtract",
       {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT}},
       0x10203040u, 0.25f, blend(0x10203040u, kTarget, [](double s, double d, double, bool) { return d - s; }),
       quarter},
      {"max", {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_BLENDOP, D3DBLENDOP_MAX}}, 0x10FF3090u, 0.25f,
       blend(0x10FF3090u, kTarget, [](double s, double d, double, bool) { return std::max(s, d); }), quarter},
      {"blend factor",
       {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_BLENDFACTOR},
        {D3DRS_DESTBLEND, D3DBLEND_INVBLENDFACTOR}, {D3DRS_BLENDFACTOR, 0x00000000u}},
       0xFFFFFFFFu, 0.25f, kTarget, quarter},
      {"separate alpha",
       {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, D3DBLEND_ZERO}, {D3DRS_DESTBLEND, D3DBLEND_ONE},
        {D3DRS_SEPARATEALPHABLENDENABLE, 1}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
        {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO}},
       0x33FFFFFFu, 0.25f, (kTarget & 0x00FFFFFFu) | 0x33000000u, quarter},
      {"alpha test fails",
       {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0x80}}, 0x40FFFFFFu, 0.25f,
       kTarget, half},
      {"alpha test passes",
       {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 0x80}}, 0xC0FFFFFFu, 0.25f,
       0xC0FFFFFFu, quarter},
      {"alpha test equal", {{D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, D3DCMP_EQUAL}, {D3DRS_ALPHAREF, 0x40}},
       0x40102030u, 0.25f, 0x40102030u, quarter},
      {"depth fails", {}, 0xFF00FF00u, 0.75f, kTarget, half},
      {"depth passes, no write", {{D3DRS_ZWRITEENABLE, 0}}, 0xFF00FF00u, 0.25f, 0xFF00FF00u, half},
      {"depth greater", {{D3DRS_ZFUNC, D3DCMP_GREATER}}, 0xFF00FF00u, 0.75f, 0xFF00FF00u,
       (static_cast<std::uint32_t>(std::lround(0.75 * 0xFFFFFF)) << 8) | 1u},
      {"stencil equal passes",
       {{D3DRS_STENCILENABLE, 1}, {D3DRS_STENCILFUNC, D3DCMP_EQUAL}, {D3DRS_STENCILREF, 1},
        {D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT}},
       0xFF0000FFu, 0.25f, 0xFF0000FFu, quarter + 1},
      {"stencil equal fails",
       {{D3DRS_STENCILENABLE, 1}, {D3DRS_STENCILFUNC, D3DCMP_EQUAL}, {D3DRS_STENCILREF, 2},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_REPLACE}},
       0xFF0000FFu, 0.25f, kTarget, half + 1},
      {"stencil z-fail op",
       {{D3DRS_STENCILENABLE, 1}, {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILZFAIL, D3DSTENCILOP_ZERO}},
       0xFF0000FFu, 0.75f, kTarget, half - 1},
      {"colour write red only", {{D3DRS_COLORWRITEENABLE, 1u << 0 | 0}}, 0xFFFFFFFFu, 0.25f,
       (kTarget & 0xFF00FFFFu) | 0x00FF0000u, quarter},
  };
  // D3DCOLORWRITEENABLE_RED is bit 0: red sits in bits 16..23 of the pixel.
  IDirect3DSurface9* depth = nullptr;
  // Adds a reference, which is released after the loop.
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&depth));
  for (const StateCase& c : cases) {
    for (const auto& s : c.states) f.device->SetRenderState(s.first, s.second);
    // Runs with the case's states already set, so states such as disabled depth writes must not
    // stop the clear from setting depth 0.5 and stencil 1. The expected words start from those
    // values.
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kTarget,
                                    0.5f, 1));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    q.Colour(c.source);
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, c.z);
    ASSERT_EQ(S_OK, f.device->EndScene());
    const std::uint32_t got = Pixel32(f.BackBuffer(), 1, 2);
    for (int shift = 0; shift < 32; shift += 8) {
      // Compared channel by channel with a tolerance of one. Comparing the packed words would let
      // a rounding step in blue look like a large error, or hide one behind a borrow.
      const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((c.colour >> shift) & 0xFF);
      EXPECT_LE(std::abs(a - b), 1) << c.name << std::hex << ": 0x" << got << " not 0x" << c.colour;
    }
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(D3D9LocalPixels(depth, &bytes, nullptr));
    std::uint32_t ds;
    // Word 9, which is the pixel (1, 2) in rows of four: the same pixel the colour was read from.
    // No pitch is asked for, so the index relies on rows of 16 bytes.
    std::memcpy(&ds, &bytes[static_cast<size_t>(2 * 4 + 1) * 4], 4);
    // Stencil is compared exactly. It starts at 1: a passing equal test increments it to 2, a
    // failing one with reference 2 replaces it by 2 while depth stays at 0.5, and the depth-fail
    // operation sets it to 0.
    EXPECT_EQ(ds & 0xFF, c.depthStencil & 0xFF) << c.name << ": stencil";
    // Shifted down first, so that both 24-bit depths fit an int and their difference cannot
    // overflow.
    EXPECT_LE(std::abs(static_cast<int>(ds >> 8) - static_cast<int>(c.depthStencil >> 8)), 1) << c.name << ": depth";
    // Back to the defaults for the next case.
    for (const auto& s : c.states) {
      // States that are not named below go back to 0, which suits the enable switches and the two
      // reference values. A new case that uses a state with another default needs an entry here,
      // or its value leaks into the cases after it.
      DWORD def = 0;
      switch (s.first) {
        case D3DRS_SRCBLEND: case D3DRS_SRCBLENDALPHA: def = D3DBLEND_ONE; break;
        case D3DRS_DESTBLEND: case D3DRS_DESTBLENDALPHA: def = D3DBLEND_ZERO; break;
        case D3DRS_BLENDOP: def = D3DBLENDOP_ADD; break;
        case D3DRS_BLENDFACTOR: def = 0xFFFFFFFFu; break;
        case D3DRS_ALPHAFUNC: case D3DRS_STENCILFUNC: def = D3DCMP_ALWAYS; break;
        case D3DRS_ZFUNC: def = D3DCMP_LESSEQUAL; break;
        case D3DRS_ZWRITEENABLE: def = 1; break;
        case D3DRS_STENCILPASS: case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: def = D3DSTENCILOP_KEEP; break;
        case D3DRS_COLORWRITEENABLE: def = 0xF; break;
        default: def = 0;
      }
      f.device->SetRenderState(s.first, def);
    }
  }
  depth->Release();
}

// Follows one drawn texture through the ways a surface can be used afterwards: sampled, stretched
// into another target and read through a lock. It checks that each step sees the pixels GL drew
// and not an older copy in memory.
TEST(D3D9GlDevice, RenderToTextureCubeFacesAndStretchRect) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  // Draw into a texture's level, then sample it onto the back buffer.
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                          nullptr));
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(S_OK, target->GetSurfaceLevel(0, &level));
  IDirect3DSurface9* bb = f.BackBuffer();
  {
    // The block ends this setup, and with it its shader bindings, before the next one binds its
    // own. Two setups alive together would unbind each other's shaders.
    QuadSetup q(f.device, gwtest::kConstantPixelShader);
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, level));
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    q.Colour(0xFFFF0000u);
    // Covers x 0 and 1 of the four columns, so the texture is red on the left and blue from the
    // clear on the right.
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 2, 4, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    // The back buffer comes back as target before the texture is sampled, since a texture should
    // not be read while it is drawn into.
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
  }
  {
    QuadSetup q(f.device, gwtest::kTexturePixelShader);
    f.device->SetTexture(0, target);
    ASSERT_EQ(S_OK, f.device->BeginScene());
    // The offset of 1/16 is half a back-buffer pixel in texture units. Pixel 3 then reads texel
    // 1.75 and pixel 4 reads 2.25, so the colour changes exactly between them. Without it pixels
    // would sample on the edges between texels.
    gwtest::DrawQuad(f.device, 8, 8, 0, 0, 8, 8, 0, 1.0f / 16, 1.0f / 16, 1 + 1.0f / 16, 1 + 1.0f / 16);
    ASSERT_EQ(S_OK, f.device->EndScene());
    f.device->SetTexture(0, nullptr);
  }
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gl_rtt", [](UINT x, UINT) { return x < 4 ? 0xFFFF0000u : 0xFF0000FFu; }));

  // A cube texture face by face: each face one colour, sampled along its axis.
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr));
  // The six colours differ from each other, so a face uploaded to or sampled from the wrong place
  // is told by its colour.
  const std::uint32_t faceColours[6] = {0xFF100000u, 0xFF200000u, 0xFF003000u, 0xFF004000u, 0xFF000050u, 0xFF000060u};
  for (UINT face = 0; face < 6; ++face) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0));
    for (int i = 0; i < 16; ++i) std::memcpy(static_cast<char*>(locked.pBits) + 4 * i, &faceColours[face], 4);
    cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
  }
  {
    // Takes the lookup direction from c1 instead of a texture coordinate, so the whole quad shows
    // a single direction and one pixel is enough to check.
    QuadSetup q(f.device, "ps_3_0\ndcl_cube s0\nmov r1, c1\ntexld r0, r1, s0\nmov oC0, r0\n");
    f.device->SetTexture(0, cube);
    // In the order of the face numbers used for the upload: +x, -x, +y, -y, +z, -z.
    const float axes[6][4] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
    for (int face = 0; face < 6; ++face) {
      f.device->SetPixelShaderConstantF(1, axes[face], 1);
      ASSERT_EQ(S_OK, f.device->BeginScene());
      gwtest::DrawQuad(f.device, 8, 8, 0, 0, 8, 8, 0);
      ASSERT_EQ(S_OK, f.device->EndScene());
      EXPECT_EQ(Pixel32(bb, 3, 3), faceColours[face]) << "face " << face;
    }
    f.device->SetTexture(0, nullptr);
  }
  cube->Release();

  // StretchRect from the drawn texture level: point doubles pixels, linear blends the edge.
  IDirect3DSurface9* wide = nullptr;
  // Made lockable, which the read through LockRect at the end of the test needs.
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &wide, nullptr));
  ASSERT_EQ(S_OK, f.device->StretchRect(level, nullptr, wide, nullptr, D3DTEXF_POINT));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(wide, "gl_stretch_point", [](UINT x, UINT) {
    return x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  }));
  ASSERT_EQ(S_OK, f.device->StretchRect(level, nullptr, wide, nullptr, D3DTEXF_LINEAR));
  // Pixel 4 samples source x 1.75: a quarter of red (x 1) and three quarters of blue (x 2).
  EXPECT_EQ(Pixel32(wide, 4, 0), 0xFF4000BFu);
  // Pixel 0 falls at -0.25, left of the first texel centre. The edge is clamped, so it stays pure
  // red and does not mix with the blue of the other side.
  EXPECT_EQ(Pixel32(wide, 0, 0), 0xFFFF0000u);
  // Read back through a lock of the lockable target after drawing into it in GL.
  {
    QuadSetup q(f.device, gwtest::kConstantPixelShader);
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, wide));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    q.Colour(0xFF00FF00u);
    // One row high. Row 0 turns green and row 1 keeps the stretched red, so the lock has to return
    // both the new draw and the older content.
    gwtest::DrawQuad(f.device, 8, 8, 0, 0, 8, 1, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
  }
  D3DLOCKED_RECT locked;
  ASSERT_EQ(S_OK, wide->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  std::uint32_t first, second;
  std::memcpy(&first, locked.pBits, 4);
  // Steps by the pitch the lock reports, not by an assumed 32 bytes, to reach the start of row 1.
  std::memcpy(&second, static_cast<char*>(locked.pBits) + locked.Pitch, 4);
  wide->UnlockRect();
  EXPECT_EQ(first, 0xFF00FF00u);
  EXPECT_EQ(second, 0xFFFF0000u);
  wide->Release();
  level->Release();
  target->Release();
}

}  // namespace d3d9_gl_test

#include <thread>

namespace d3d9_gl_test {

// Creation calls with bad arguments must fail and leave the output null. Nothing is drawn, so the
// test does not ask for GL.
TEST(D3D9GlDevice, MalformedDeclarationsAndDescriptionsAreRefused) {
  GlDevice f(4, 4);
  const D3DVERTEXELEMENT9 end = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
  // Each row spoils one field of an otherwise plain element (stream 0, offset 0, type 3), so a
  // refusal can be put down to that field.
  const D3DVERTEXELEMENT9 bad[][2] = {
      {{0, 0, 99, 0, 0, 0}, end},                    // unknown type
      {{0, 0, 3, 9, 0, 0}, end},                     // unknown method
      {{0, 0, 3, 0, 42, 0}, end},                    // unknown usage
      {{0, 2, 3, 0, 0, 0}, end},                     // unaligned offset
      {{16, 0, 3, 0, 0, 0}, end},                    // stream past 15
      {{0, 0, 3, 0, 5, 16}, end},                    // usage index past 15
  };
  for (const auto& elements : bad) {
    IDirect3DVertexDeclaration9* d = nullptr;
    EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateVertexDeclaration(elements, &d));
    EXPECT_EQ(d, nullptr);
  }
  // Two elements with the same usage 5 and index 0. Their offsets and types are fine; the shader
  // input would simply have two sources.
  const D3DVERTEXELEMENT9 twice[] = {{0, 0, 3, 0, 5, 0}, {0, 16, 1, 0, 5, 0}, end};
  IDirect3DVertexDeclaration9* d = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateVertexDeclaration(twice, &d));
  IDirect3DTexture9* t = nullptr;
  // 65536 * 65536 * 4 bytes is 2^34, which becomes 0 in 32 bits. A size worked out in 32 bits
  // would look small and pass, so the dimensions have to be checked before multiplying.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateTexture(65536, 65536, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t,
                                                        nullptr));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateTexture(4, 4, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED,
                                                        &t, nullptr));
  IDirect3DSurface9* s = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateRenderTarget(1u << 20, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                             FALSE, &s, nullptr));
  IDirect3DVertexBuffer9* vb = nullptr;
  // Close to the top of the 32-bit range, where rounding the size up or adding a header would wrap
  // to a small number.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreateVertexBuffer(0xFFFFFFF0u, 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
}

// Draws outside their buffers are skipped, never read past the bytes.
TEST(D3D9GlDevice, DrawsPastTheirBuffersAreSkipped) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFFFFFFFFu);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateVertexBuffer(4 * sizeof(gwtest::QuadVertex), 0, 0, D3DPOOL_MANAGED, &vb, nullptr));
  IDirect3DIndexBuffer9* ib = nullptr;
  // Twelve bytes, room for exactly six 16-bit indices.
  ASSERT_EQ(S_OK, f.device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr));
  void* p = nullptr;
  // An offset and size of 0 lock the whole buffer.
  ASSERT_EQ(S_OK, ib->Lock(0, 0, &p, 0));
  // The last index points far beyond the four vertices, so the draw can only be judged by looking
  // at the index values and not by the vertex count the caller states.
  const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 900};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  f.device->SetStreamSource(0, vb, 0, sizeof(gwtest::QuadVertex));
  f.device->SetIndices(ib);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  // Each of the three calls goes wrong in its own way and still answers S_OK, as the layer skips
  // them without an error. The third starts at index 4 and needs six, so it would read indices 4
  // to 9 of 6.
  EXPECT_EQ(S_OK, f.device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 100));           // 300 vertices of 4
  EXPECT_EQ(S_OK, f.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2));  // index 900
  EXPECT_EQ(S_OK, f.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 4, 2));  // past the indices
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_past", [](UINT, UINT) { return 0xFF000000u; }));
  // Streams and indices are unbound before the buffers are released, so the device is not left
  // pointing at them.
  f.device->SetStreamSource(0, nullptr, 0, 0);
  f.device->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

// A multithreaded device made on one thread draws on another; the context follows.
TEST(D3D9GlDevice, AnotherThreadDrawsAndThisOneReadsBack) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  // Shaders and colour are set on this thread and used by the draw on the other one, so device
  // state has to carry over along with the GL context.
  q.Colour(0xFF00FF00u);
  // The lambda uses locals of this function by reference, which holds because the thread is joined
  // before they go. It uses EXPECT, since a fatal ASSERT would return from the lambda only and not
  // stop the test.
  std::thread drawer([&] {
    EXPECT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
    EXPECT_EQ(S_OK, f.device->BeginScene());
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 2, 4, 0);
    EXPECT_EQ(S_OK, f.device->EndScene());
  });
  // Besides ending the thread, the join orders its draws before the read below; the two threads do
  // not use the device at the same time.
  drawer.join();
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_thread", [](UINT x, UINT) {
    return x < 2 ? 0xFF00FF00u : 0xFF0000FFu;
  }));
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

TEST(D3D9GlDevice, IntegerAndBooleanConstantsSteerTheProgram) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  // b0 picks c0 or c1; i0.x times c2 is added.
  QuadSetup q(f.device,
              "ps_3_0\n"
              "mov r0, c3\n"
              "rep i0\n"
              "add r0, r0, c2\n"
              "endrep\n"
              "if b0\n"
              "add r0, r0, c0\n"
              "else\n"
              "add r0, r0, c1\n"
              "endif\n"
              "mov oC0, r0\n");
  // c0 is blue, c1 green, c2 a fifth of red and c3 opaque alpha. The loop adds c2 three times: 0.6
  // * 255 = 153 = 0x99, so the results are 0xFF9900FF with the boolean set and 0xFF99FF00 without.
  const float c[4][4] = {{0, 0, 1, 0}, {0, 1, 0, 0}, {0.2f, 0, 0, 0}, {0, 0, 0, 1}};
  f.device->SetPixelShaderConstantF(0, &c[0][0], 4);
  // The repeat count is taken from the x component; the other three are left at 0.
  const int three[4] = {3, 0, 0, 0};
  EXPECT_EQ(S_OK, f.device->SetPixelShaderConstantI(0, three, 1));
  // Register 15 is the last of 16, so a range of two from there runs past the end. The call must
  // be refused whole.
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->SetPixelShaderConstantI(15, three, 2));
  for (BOOL b : {TRUE, FALSE}) {
    EXPECT_EQ(S_OK, f.device->SetPixelShaderConstantB(0, &b, 1));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    EXPECT_EQ(Pixel32(f.BackBuffer(), 1, 1), b ? 0xFF9900FFu : 0xFF99FF00u);
  }
}

// Runs the same calls against the GL renderer and the one that works in memory, so both paths are
// held to the same pixels and the same refusals.
TEST(D3D9GlDevice, ColorFillFillsItsRectangleInBothModes) {
  for (bool gl : {false, true}) {
    GlDevice f(8, 4, D3DFMT_A8R8G8B8, true, gl ? D3D9LocalRenderer::kOpenGl : D3D9LocalRenderer::kMemoryOnly);
    // Without GL on the machine the GL round is skipped and the memory round still counts, which
    // is why the general requirement macro is not used here.
    if (gl && !f.Gl()) continue;
    ASSERT_EQ(gl, f.Gl()) << "the memory case draws in memory";
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &s, nullptr));
    const RECT r = {2, 1, 6, 3};
    EXPECT_EQ(S_OK, f.device->ColorFill(s, nullptr, 0xFF101010u));
    EXPECT_EQ(S_OK, f.device->ColorFill(s, &r, 0x80FF8040u));
    // Its right edge, 9, lies one beyond the width of 8. The pixel check comes after this call, so
    // it also shows that a refused fill writes nothing, not even the part inside.
    const RECT outside = {6, 0, 9, 1};
    EXPECT_EQ(D3DERR_INVALIDCALL, f.device->ColorFill(s, &outside, 0));
    EXPECT_TRUE(gwtest::SurfacePixelsAre(s, gl ? "gl_fill" : "memory_fill", [&](UINT x, UINT y) {
      return x >= 2 && x < 6 && y >= 1 && y < 3 ? 0x80FF8040u : 0xFF101010u;
    }));
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr));
    EXPECT_EQ(D3DERR_INVALIDCALL, f.device->ColorFill(plain, nullptr, 0)) << "system memory is not filled";
    plain->Release();
    s->Release();
  }
}

// A copy of a rectangle of the same size keeps every byte as the surfaces hold them, in
// memory and in GL alike: the source's pixels last written in GL (fills) and through a
// lock, the destination's pixels outside the rectangle (written through a lock), the
// alpha byte into and out of a surface without alpha, and the filter not applied.
TEST(D3D9GlDevice, StretchRectOfOneSizeCopiesTheBytesInBothModes) {
  for (bool gl : {false, true}) {
    GlDevice f(8, 4, D3DFMT_A8R8G8B8, true, gl ? D3D9LocalRenderer::kOpenGl : D3D9LocalRenderer::kMemoryOnly);
    if (gl && !f.Gl()) continue;
    ASSERT_EQ(gl, f.Gl()) << "the memory case draws in memory";
    IDirect3DSurface9* src = nullptr;
    IDirect3DSurface9* dst = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &src, nullptr));
    // The destination has no alpha, but its fourth byte is still stored. The test follows that
    // byte to see that neither direction of the copy replaces it.
    ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 4, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &dst, nullptr));
    const RECT left = {0, 0, 2, 4};
    ASSERT_EQ(S_OK, f.device->ColorFill(src, nullptr, 0x80123456u));
    ASSERT_EQ(S_OK, f.device->ColorFill(src, &left, 0x11AA22BBu));
    // Writes a rectangle through a lock. The pointer that comes back addresses the rectangle's top
    // left corner, not the surface's, so the offsets are taken relative to r.
    auto write = [](IDirect3DSurface9* s, const RECT* r, auto&& value) {
      D3DLOCKED_RECT locked;
      ASSERT_EQ(S_OK, s->LockRect(&locked, r, 0));
      for (LONG y = r->top; y < r->bottom; ++y) {
        for (LONG x = r->left; x < r->right; ++x) {
          const std::uint32_t v = value(x, y);
          std::memcpy(static_cast<char*>(locked.pBits) + (y - r->top) * locked.Pitch + (x - r->left) * 4, &v, 4);
        }
      }
      ASSERT_EQ(S_OK, s->UnlockRect());
    };
    // A single pixel is written through a lock after the fills, so the newest content of the
    // source lies partly in GL and partly in memory. A copy that looks at just one of them loses
    // either the fills or this pixel.
    const RECT one = {3, 1, 4, 2};
    write(src, &one, [](LONG, LONG) { return 0x01020304u; });
    const RECT whole = {0, 0, 8, 4};
    // Numbers the pixels, so a shifted copy is visible, and puts 0x7F in the byte the format
    // ignores, so a byte forced to 0xFF is visible too.
    auto pattern = [](LONG x, LONG y) { return 0x7F000000u | static_cast<std::uint32_t>(y * 8 + x); };
    write(dst, &whole, pattern);
    auto source = [](LONG x, LONG y) { return x == 3 && y == 1 ? 0x01020304u : x < 2 ? 0x11AA22BBu : 0x80123456u; };

    // Both are 4x3 but start at different corners, which sends the copy down the same-size path
    // with an offset. Destination (5, 2) comes from source (3, 1), the pixel written through the
    // lock.
    const RECT from = {1, 0, 5, 3}, to = {3, 1, 7, 4};
    ASSERT_EQ(S_OK, f.device->StretchRect(src, &from, dst, &to, D3DTEXF_LINEAR));
    // What the destination should hold: moved source pixels inside the rectangle, its own pattern
    // outside. It is used again after the copy back, when the source must hold the same picture.
    auto copied = [&](UINT x, UINT y) {
      const LONG ix = static_cast<LONG>(x), iy = static_cast<LONG>(y);
      if (ix >= to.left && ix < to.right && iy >= to.top && iy < to.bottom) {
        return source(ix - to.left + from.left, iy - to.top + from.top);
      }
      return pattern(ix, iy);
    };
    EXPECT_TRUE(gwtest::SurfacePixelsAre(dst, gl ? "gl_copy_part" : "memory_copy_part", copied));
    EXPECT_TRUE(gwtest::SurfacePixelsAre(src, gl ? "gl_copy_source" : "memory_copy_source",
                                         [&](UINT x, UINT y) { return source(static_cast<LONG>(x), static_cast<LONG>(y)); }));
    // The whole destination back over the whole source: the bytes without alpha come back.
    ASSERT_EQ(S_OK, f.device->StretchRect(dst, nullptr, src, nullptr, D3DTEXF_POINT));
    EXPECT_TRUE(gwtest::SurfacePixelsAre(src, gl ? "gl_copy_whole" : "memory_copy_whole", copied));
    dst->Release();
    src->Release();
  }
}

// Reset replaces the back buffer with one of another size, so resources and the viewport tied to
// the old size must not linger. The first clear makes sure the old buffer was really in use.
TEST(D3D9GlDevice, ResetGivesANewBackBufferThatDraws) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1, 0));
  // Starts from the device's present parameters and changes the size only, so format and the other
  // settings stay valid.
  D3DPRESENT_PARAMETERS pp = D3D9LocalPresentParameters(f.device);
  pp.BackBufferWidth = 6;
  pp.BackBufferHeight = 2;
  ASSERT_EQ(S_OK, f.device->Reset(&pp));
  // Shaders and declaration are made after the Reset, so the test does not depend on objects
  // surviving it.
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFF00FF00u);
  // Depth is cleared too, because the new depth buffer has no defined content and depth testing
  // has not been turned off here.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  gwtest::DrawQuad(f.device, 6, 2, 0, 0, 3, 2, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_reset", [](UINT x, UINT) {
    return x < 3 ? 0xFF00FF00u : 0xFF0000FFu;
  }));
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// sRGB reading (sampler state 11) and writing (render state 194) where asked, and
// neither where not.
TEST(D3D9GlDevice, SrgbReadsAndWritesOnlyWhereAsked) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, 0));
  // Mid grey, where the sRGB curve moves a value far. Black and white would come out the same with
  // or without the conversion.
  const std::uint32_t grey = 0xFF808080u;
  std::memcpy(locked.pBits, &grey, 4);
  texture->UnlockRect(0);
  {
    QuadSetup q(f.device, gwtest::kTexturePixelShader);
    f.device->SetTexture(0, texture);
    const std::uint32_t want[2] = {0xFF808080u, 0xFF373737u};  // 128 raw; 128 decoded is 55
    for (DWORD srgb : {0u, 1u}) {
      f.device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(11), srgb);
      ASSERT_EQ(S_OK, f.device->BeginScene());
      gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
      ASSERT_EQ(S_OK, f.device->EndScene());
      EXPECT_EQ(Pixel32(f.BackBuffer(), 2, 2), want[srgb]) << "sRGB texture " << srgb;
    }
    f.device->SetTexture(0, nullptr);
  }
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  // This grey comes from a constant and not from a texture, so the second half measures the
  // conversion on writing alone.
  const float half[4] = {0.5f, 0.5f, 0.5f, 1};
  f.device->SetPixelShaderConstantF(0, half, 1);
  const std::uint32_t want[2] = {0xFF808080u, 0xFFBCBCBCu};  // 0.5 encoded is 187.5
  for (DWORD srgb : {0u, 1u}) {
    f.device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(194), srgb);
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    const std::uint32_t got = Pixel32(f.BackBuffer(), 2, 2);
    // The encoded value lies at 187.5, between two bytes, so either rounding is accepted.
    EXPECT_LE(std::abs(static_cast<int>(got & 0xFF) - static_cast<int>(want[srgb] & 0xFF)), 1) << "sRGB write " << srgb;
    // Compares red and green with blue in one step: multiplying by 0x101 repeats the byte, so 0xBC
    // must give 0xBCBC.
    EXPECT_EQ(got >> 8 & 0xFFFF, (got & 0xFF) * 0x101) << "grey stays grey";
  }
  texture->Release();
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// A texture of four levels, each one colour, drawn at a quarter of its size: the mip
// filter picks the level, the most detailed level state bounds it.
TEST(D3D9GlDevice, MipFiltersPickTheLevel) {
  // The target is two pixels wide and shows an eight-texel texture, so a pixel spans four texels
  // and the level of detail is log2(4) = 2.
  GlDevice f(2, 2);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kTexturePixelShader);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  IDirect3DTexture9* texture = nullptr;
  // A level count of 0 asks for the full chain, here 8, 4, 2 and 1 texels wide.
  ASSERT_EQ(S_OK, f.device->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr));
  ASSERT_EQ(texture->GetLevelCount(), 4u);
  const std::uint32_t levels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
  for (UINT level = 0; level < 4; ++level) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(S_OK, texture->LockRect(level, &locked, nullptr, 0));
    // Halved for each level: 8, 4, 2, 1. The fill below writes side * side texels in one run.
    const UINT side = 8u >> level;
    for (UINT i = 0; i < side * side; ++i) std::memcpy(static_cast<char*>(locked.pBits) + 4 * i, &levels[level], 4);
    texture->UnlockRect(level);
  }
  f.device->SetTexture(0, texture);
  struct Case {
    DWORD mip, maxLevel;
    std::uint32_t colour;
  };
  // Without a mip filter the top level is read. Point and linear both give level 2, since the
  // level of detail is a whole number and linear has nothing to mix. With the most detailed level
  // set to 3, the two larger levels may not be used and the smallest is read.
  const Case cases[] = {{D3DTEXF_NONE, 0, levels[0]},
                        {D3DTEXF_POINT, 0, levels[2]},
                        {D3DTEXF_POINT, 3, levels[3]},
                        {D3DTEXF_LINEAR, 0, levels[2]}};
  for (const Case& c : cases) {
    f.device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip);
    f.device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxLevel);
    ASSERT_EQ(S_OK, f.device->BeginScene());
    gwtest::DrawQuad(f.device, 2, 2, 0, 0, 2, 2, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    EXPECT_EQ(Pixel32(f.BackBuffer(), 1, 1), c.colour) << "mip filter " << c.mip << ", level " << c.maxLevel;
  }
  f.device->SetTexture(0, nullptr);
  texture->Release();
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// Direct3D's windings (clockwise on screen, y down) and the scissor rectangle.
TEST(D3D9GlDevice, CullModesAndTheScissorRectangle) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFFFFFFFFu);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  // The quad's triangles run clockwise on screen.
  struct Case {
    DWORD cull;
    bool drawn;
  };
  // D3DCULL_CCW removes counter-clockwise triangles and so keeps this quad. OpenGL counts y
  // upwards, which turns windings round, so a mistake in the mapping would swap the first two
  // results.
  for (const Case& c : {Case{D3DCULL_CCW, true}, Case{D3DCULL_CW, false}, Case{D3DCULL_NONE, true}}) {
    f.device->SetRenderState(D3DRS_CULLMODE, c.cull);
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    EXPECT_EQ(Pixel32(f.BackBuffer(), 2, 2), c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << "cull " << c.cull;
  }
  // Left 1, top 2, right 3, bottom 4, the last two exclusive: four pixels in columns 1 and 2 of
  // the two lower rows. A rectangle not turned over for OpenGL's y direction would light the upper
  // rows.
  const RECT scissor = {1, 2, 3, 4};
  f.device->SetScissorRect(&scissor);
  f.device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
  // The last cull round left the target white, so the black expected outside the rectangle has to
  // come from this clear: it must reach the whole target although the scissor test is on.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_scissor", [](UINT x, UINT y) {
    return x >= 1 && x < 3 && y >= 2 ? 0xFFFFFFFFu : 0xFF000000u;
  }));
}

}  // namespace d3d9_gl_test

#include <chrono>

namespace d3d9_gl_test {

// The count of an occlusion query, waited for (GetData flushes while GL has none yet).
DWORD Samples(IDirect3DQuery9* query) {
  // Starts with a value that no case expects, so a query that never delivers cannot pass for a
  // count of 0.
  DWORD samples = 0xFFFFFFFFu;
  HRESULT hr = S_FALSE;
  const auto start = std::chrono::steady_clock::now();
  // S_FALSE means the result is not ready yet. Any other answer ends the loop, and after ten
  // seconds the wait gives up; hr is then still S_FALSE and the check below fails instead of
  // hanging the run.
  while ((hr = query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH)) == S_FALSE &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
  }
  EXPECT_EQ(S_OK, hr);
  return samples;
}

// Occlusion queries count the pixels that pass between their begin and their end: a quad
// of 8x4 pixels in front of the depth buffer and behind it; a query begun while another
// counts ends the other; an end without a begin counts nothing.
TEST(D3D9GlDevice, OcclusionQueriesCountThePixelsThatPass) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFFFFFFFFu);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Depth 0.5 lies between the two quads, so the one at 0.25 passes all its 8 * 4 = 32 pixels and
  // the one at 0.75 passes none.
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  const struct {
    const char* name;
    float z;
    DWORD samples;
  } cases[] = {{"in front", 0.25f, 32}, {"behind", 0.75f, 0}};
  for (const auto& c : cases) {
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(S_OK, f.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query));
    ASSERT_EQ(S_OK, query->Issue(D3DISSUE_BEGIN));
    DrawQuad(f.device, 16, 16, 4, 4, 12, 8, c.z);
    ASSERT_EQ(S_OK, query->Issue(D3DISSUE_END));
    EXPECT_EQ(Samples(query), c.samples) << c.name;
    query->Release();
  }
  IDirect3DQuery9* first = nullptr;
  IDirect3DQuery9* second = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &first));
  ASSERT_EQ(S_OK, f.device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &second));
  ASSERT_EQ(S_OK, first->Issue(D3DISSUE_BEGIN));
  DrawQuad(f.device, 16, 16, 0, 0, 8, 4, 0.25f);
  // GL counts for one occlusion query at a time, so this begin closes the first. The 8x4 quad
  // before it belongs to the first query (32) and the 4x4 quad after it to the second (16).
  ASSERT_EQ(S_OK, second->Issue(D3DISSUE_BEGIN));
  DrawQuad(f.device, 16, 16, 0, 8, 4, 12, 0.25f);
  // The first query was already closed by the second's begin. This end must keep its count and
  // must not stop the second one.
  ASSERT_EQ(S_OK, first->Issue(D3DISSUE_END));
  ASSERT_EQ(S_OK, second->Issue(D3DISSUE_END));
  EXPECT_EQ(Samples(first), 32u);
  EXPECT_EQ(Samples(second), 16u);
  // Begun again and released while it counts: the next query counts on its own.
  ASSERT_EQ(S_OK, first->Issue(D3DISSUE_BEGIN));
  // Released while it is counting. If the device kept it as the running query, the next begin
  // would close an object that is gone.
  first->Release();
  // An end without a begin since the last one. The count has to be 0, not the 16 left from the
  // earlier run.
  ASSERT_EQ(S_OK, second->Issue(D3DISSUE_END));
  EXPECT_EQ(Samples(second), 0u);
  ASSERT_EQ(S_OK, second->Issue(D3DISSUE_BEGIN));
  // Drawn at the depth already stored there by the earlier quad; the default less-or-equal test
  // lets equal depths pass, so all four pixels count.
  DrawQuad(f.device, 16, 16, 0, 0, 2, 2, 0.25f);
  ASSERT_EQ(S_OK, second->Issue(D3DISSUE_END));
  EXPECT_EQ(Samples(second), 4u);
  second->Release();
  ASSERT_EQ(S_OK, f.device->EndScene());
}

// A point list with point sprites on reads texture coordinates that run over the sprite,
// (0, 0) at its top left; with them off every pixel of the point reads the vertex's
// coordinates. The point's size is the render state's.
TEST(D3D9GlDevice, PointSpritesTakeTheirTextureCoordinatesAcrossTheSprite) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  constexpr const char kTexCoordPixelShader[] =
      "ps_3_0\n"
      "dcl_texcoord0 v0\n"
      "mov oC0, v0\n";
  QuadSetup q(f.device, kTexCoordPixelShader);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  const float eight = 8.0f;
  DWORD size;
  // Float-valued render states are passed as the bits of the float in a DWORD. A numeric
  // conversion would store the integer 8 instead, which reads as a tiny float.
  std::memcpy(&size, &eight, 4);
  f.device->SetRenderState(D3DRS_POINTSIZE, size);
  // The point's centre on the corner between pixels 7 and 8: the sprite covers 4..11.
  const gwtest::QuadVertex point = {0.0f - 0.5f / 8.0f, 0.0f + 0.5f / 8.0f, 0.5f, 1, 0.25f, 0.75f};
  for (DWORD sprite : {DWORD{1}, DWORD{0}}) {
    f.device->SetRenderState(D3DRS_POINTSPRITEENABLE, sprite);
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1, 0));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    ASSERT_EQ(S_OK, f.device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point));
    ASSERT_EQ(S_OK, f.device->EndScene());
    const std::uint32_t topLeft = Pixel32(f.BackBuffer(), 4, 4);
    const std::uint32_t bottomRight = Pixel32(f.BackBuffer(), 11, 11);
    const std::uint32_t topRight = Pixel32(f.BackBuffer(), 11, 4);
    auto red = [](std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); };
    auto green = [](std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); };
    // The alpha byte is masked off and just the colour channels are compared with the clear.
    EXPECT_EQ(0u, Pixel32(f.BackBuffer(), 3, 3) & 0xFFFFFFu) << "outside the sprite";
    EXPECT_EQ(0u, Pixel32(f.BackBuffer(), 12, 12) & 0xFFFFFFu) << "outside the sprite";
    if (sprite) {
      // Pixel centres at 1/16 and 15/16 of the sprite.
      EXPECT_NEAR(16, red(topLeft), 2);
      EXPECT_NEAR(16, green(topLeft), 2);
      EXPECT_NEAR(239, red(bottomRight), 2);
      EXPECT_NEAR(239, green(bottomRight), 2);
      EXPECT_NEAR(239, red(topRight), 2);
      EXPECT_NEAR(16, green(topRight), 2);
    } else {
      for (std::uint32_t c : {topLeft, bottomRight, topRight}) {
        // With sprites off the vertex's 0.25 and 0.75 reach the whole point, giving 64 and 191 at
        // all three corners.
        EXPECT_NEAR(64, red(c), 2);
        EXPECT_NEAR(191, green(c), 2);
      }
    }
  }
  // A triangle drawn with point sprites on keeps its interpolated coordinates.
  f.device->SetRenderState(D3DRS_POINTSPRITEENABLE, 1);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  // Both ends of the texture range are 0.5, so the quad is a uniform 128. If the sprite
  // replacement were applied to triangles too, another value would appear.
  gwtest::DrawQuad(f.device, 16, 16, 0, 0, 16, 16, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_NEAR(128, static_cast<int>(Pixel32(f.BackBuffer(), 8, 8) >> 16 & 0xFF), 2);
}

// Measured frames give their passes in order: a pass per run of draws into one target,
// its draws counted, its time and (where the driver counts them) its fragment-shader
// invocations, at least one a covered pixel; once measurement is off, the frame begun
// while it was on is the last one given.
TEST(D3D9GlDevice, MeasuredFramesGiveTheirPassesInOrder) {
  GlDevice f(16, 8);
  GW_REQUIRE_GL(f);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                          nullptr));
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(S_OK, target->GetSurfaceLevel(0, &level));
  IDirect3DSurface9* bb = f.BackBuffer();
  // One frame with two runs of draws: two quads into the 4x4 texture, then one into the back
  // buffer. It ends with a present, which is where one measured frame ends and the next begins.
  auto frame = [&] {
    QuadSetup q(f.device, gwtest::kConstantPixelShader);
    ASSERT_EQ(S_OK, f.device->BeginScene());
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, level));
    q.Colour(0xFFFF0000u);
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
    gwtest::DrawQuad(f.device, 4, 4, 0, 0, 2, 4, 0);
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
    gwtest::DrawQuad(f.device, 16, 8, 0, 0, 16, 8, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  };
  D3D9LocalGlMeasurePasses(true);
  frame();  // measurement starts with the frame after the one it was asked in
  frame();
  D3D9LocalGlMeasurePasses(false);
  // Of the two frames above, the first was already under way when measuring was asked for, so this
  // is the second one.
  const D3D9LocalGlFramePasses measured = D3D9LocalGlLastFramePasses();
  // The first of these two began while measuring was on and is still measured, the second is not.
  // That is why the last frame reported lies exactly one further.
  frame();
  frame();
  const D3D9LocalGlFramePasses after = D3D9LocalGlLastFramePasses();
  EXPECT_EQ(after.frame, measured.frame + 1);
  ASSERT_EQ(measured.passes.size(), 2u);
  // Passes are listed in the order they were drawn, the texture first. These references point into
  // the copy held in this function, so later frames do not change them.
  const D3D9LocalGlPass& small = measured.passes[0];
  const D3D9LocalGlPass& back = measured.passes[1];
  EXPECT_EQ(small.width, 4u);
  EXPECT_EQ(small.height, 4u);
  EXPECT_EQ(small.format, static_cast<unsigned>(D3DFMT_A8R8G8B8));
  EXPECT_EQ(small.draws, 2u);
  EXPECT_EQ(small.taps, 0u);  // the constant colour fetches nothing
  EXPECT_EQ(back.width, 16u);
  EXPECT_EQ(back.height, 8u);
  EXPECT_EQ(back.draws, 1u);
  EXPECT_NE(small.target, back.target);
  if (measured.fragmentsCounted) {
    // A lower limit and not an exact count, since a driver may run extra invocations, along
    // triangle edges for example. The quads cover 4 * 4 and 2 * 4 pixels, and the back buffer has
    // 16 * 8 = 128.
    EXPECT_GE(small.fragments, 16u + 8u);
    EXPECT_GE(back.fragments, 128u);
  }
  level->Release();
  target->Release();
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// A whole clear to the values a surface was last wholly cleared to is left out only while
// nothing has written the surface since: after a draw, a fill, a copy into it, a write
// through a lock or a clear to other values, the clear clears again; the depth and stencil
// likewise after a draw that writes depth.
TEST(D3D9GlDevice, ARepeatedClearStillClearsWhatWasWrittenSince) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  IDirect3DSurface9* bb = f.BackBuffer();
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&depth));
  IDirect3DSurface9* source = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &source, nullptr));
  // Gives the source a whole fill in blue. The last part of the test clears to the same colour, so
  // the layer could take that clear for a repeat.
  ASSERT_EQ(S_OK, f.device->ColorFill(source, nullptr, 0xFF0000FFu));
  const DWORD red = 0xFFFF0000u;
  // The one clear that is repeated throughout, with colour, depth and stencil together and the
  // same values each time. That sameness is what allows the layer to leave it out.
  auto clear = [&] {
    return f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, red, 1, 3);
  };
  // Reads the word of pixel (1, 1): pitch / 4 words to the second row and one more. A failed read
  // gives 0, which differs from the cleared word.
  auto depthWord = [&] {
    std::vector<unsigned char> bytes;
    int pitch = 0;
    std::uint32_t v = 0;
    if (D3D9LocalPixels(depth, &bytes, &pitch) && bytes.size() >= 4)
      std::memcpy(&v, bytes.data() + 4 * (pitch / 4 + 1), 4);
    return v;
  };
  // Depth 1 fills the upper 24 bits and the stencil is 3.
  const std::uint32_t cleared = 0xFFFFFF00u | 3u;
  struct Case {
    const char* what;
    std::function<void()> write;
  };
  const Case cases[] = {
      {"nothing", [] {}},
      {"a draw that writes depth",
       [&] {
         // Depth, stencil and colour are all changed by this draw: depth to 0.5, stencil to 9,
         // colour to green. Both halves of the next clear are needed then. The tests are switched
         // off again afterwards so that the other cases leave depth alone.
         f.device->SetRenderState(D3DRS_ZENABLE, 1);
         f.device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
         f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
         f.device->SetRenderState(D3DRS_STENCILENABLE, 1);
         f.device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
         f.device->SetRenderState(D3DRS_STENCILREF, 9);
         f.device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
         f.device->BeginScene();
         q.Colour(0xFF00FF00u);
         DrawQuad(f.device, 8, 8, 0, 0, 8, 8, 0.5f);
         f.device->EndScene();
         f.device->SetRenderState(D3DRS_STENCILENABLE, 0);
         f.device->SetRenderState(D3DRS_ZENABLE, 0);
       }},
      {"a fill of a rectangle",
       [&] {
         const RECT r = {0, 0, 4, 4};
         f.device->ColorFill(bb, &r, 0xFF00FF00u);
       }},
      {"a copy into it", [&] { f.device->StretchRect(source, nullptr, bb, nullptr, D3DTEXF_NONE); }},
      {"a clear to another colour", [&] { f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 3); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, clear()) << c.what;
    // Read back in between: the pixels' newest copy moves to memory and stays the same.
    EXPECT_EQ(Pixel32(bb, 1, 1), red) << c.what;
    c.write();
    // Taken after the write and just before the repeated clear, so clears made by the case itself
    // do not enter the difference.
    const std::uint64_t leftOut = D3D9LocalGlClearsLeftOut(f.device);
    ASSERT_EQ(S_OK, clear()) << c.what;
    // Nothing written: both halves of the clear left out; a colour write: the depth's.
    const bool depthWritten = std::string(c.what) == "a draw that writes depth";
    const bool colourWritten = std::string(c.what) != "nothing";
    // The colour half and the depth and stencil half are counted separately: 2 when nothing was
    // written, 0 after the draw that writes depth, 1 after the fill, the copy and the clear to
    // another colour. The two flags are derived from the case names, so renaming a case changes
    // what is expected.
    EXPECT_EQ(D3D9LocalGlClearsLeftOut(f.device) - leftOut, (colourWritten ? 0u : 1u) + (depthWritten ? 0u : 1u))
        << c.what;
    EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gl_clear_again", [&](UINT, UINT) { return red; })) << c.what;
    EXPECT_EQ(depthWord(), cleared) << c.what;
  }
  // Written through a lock after its whole fill.
  D3DLOCKED_RECT locked = {};
  ASSERT_EQ(S_OK, source->LockRect(&locked, nullptr, 0));
  // Changes a single pixel through the lock, which GL does not see as a draw. The clear to the
  // fill's colour must still happen, or this pixel would survive.
  static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF123456u;
  source->UnlockRect();
  ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, source));
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1, 0));
  EXPECT_EQ(Pixel32(source, 0, 0), 0xFF0000FFu);
  // The back buffer is made the target again before the last reference of this test to the source
  // is released.
  ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
  source->Release();
  depth->Release();
}

// A render texture drawn by GL says it holds its last whole clear, with that colour, until
// anything writes it: a draw, a copy into it, a fill of a rectangle. A texture never
// cleared, and every texture of a device that keeps its draws in memory only, say nothing.
TEST(D3D9GlDevice, ATextureHoldsItsWholeClearUntilWritten) {
  for (bool gl : {false, true}) {
    GlDevice f(8, 8);
    if (gl && !f.Gl()) continue;
    // (The fixture draws with GL; the memory-only device is made beside it.)
    IDirect3DDevice9* memory = nullptr;
    if (!gl) {
      // The choice of renderer applies to devices made afterwards, so it is set just for this
      // creation and cleared right after it.
      D3D9LocalSetRenderer(D3D9LocalRenderer::kMemoryOnly);
      D3DPRESENT_PARAMETERS pp = {};
      pp.BackBufferWidth = pp.BackBufferHeight = 8;
      pp.BackBufferFormat = D3DFMT_A8R8G8B8;
      pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
      pp.Windowed = TRUE;
      ASSERT_EQ(S_OK,
                f.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &memory));
      D3D9LocalClearRendererSetting();
      ASSERT_FALSE(D3D9LocalUsesGl(memory));
    }
    {
      // From here on the code is the same for both devices, and only the expected answer depends
      // on gl. The inner block ends before the memory device is released, so the setup's
      // references to it are gone by then.
      IDirect3DDevice9* device = gl ? f.device : memory;
      QuadSetup q(device, gwtest::kConstantPixelShader);
      device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
      IDirect3DSurface9* bb = nullptr;
      ASSERT_EQ(S_OK, device->GetRenderTarget(0, &bb));
      // The reference is returned at once and the pointer is used on: the device keeps its back
      // buffer alive, and no Reset happens while bb is in use.
      bb->Release();
      IDirect3DSurface9* source = nullptr;
      ASSERT_EQ(S_OK,
                device->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &source, nullptr));
      ASSERT_EQ(S_OK, device->ColorFill(source, nullptr, 0xFF0000FFu));
      IDirect3DTexture9* layer = nullptr;
      ASSERT_EQ(S_OK, device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &layer,
                                            nullptr));
      IDirect3DSurface9* level = nullptr;
      ASSERT_EQ(S_OK, layer->GetSurfaceLevel(0, &level));
      // A marker value: an answer of false must leave the caller's variable untouched, which the
      // check after the first query confirms.
      DWORD colour = 0x12345678u;
      EXPECT_FALSE(D3D9LocalGlHoldsWholeClear(layer, &colour)) << "never cleared";
      EXPECT_EQ(colour, 0x12345678u);
      EXPECT_FALSE(D3D9LocalGlHoldsWholeClear(nullptr, &colour));
      // Makes the texture's level the target and leaves it so. The cases that draw or clear
      // without setting a target rely on that.
      auto clear = [&](DWORD value) {
        ASSERT_EQ(S_OK, device->SetRenderTarget(0, level));
        ASSERT_EQ(S_OK, device->Clear(0, nullptr, D3DCLEAR_TARGET, value, 1, 0));
      };
      struct Case {
        const char* what;
        bool held;
        std::function<void()> write;
      };
      const Case cases[] = {
          {"nothing", true, [] {}},
          {"a draw into it", false,
           [&] {
             device->BeginScene();
             q.Colour(0xFF00FF00u);
             DrawQuad(device, 8, 8, 0, 0, 4, 4, 0.5f);
             device->EndScene();
           }},
          {"a draw into another target", true,
           [&] {
             device->SetRenderTarget(0, bb);
             device->BeginScene();
             q.Colour(0xFF00FF00u);
             DrawQuad(device, 8, 8, 0, 0, 8, 8, 0.5f);
             device->EndScene();
           }},
          {"a copy into it", false, [&] { device->StretchRect(source, nullptr, level, nullptr, D3DTEXF_NONE); }},
          {"a fill of a rectangle", false,
           [&] {
             const RECT r = {0, 0, 2, 2};
             device->ColorFill(level, &r, 0xFF00FF00u);
           }},
          {"a whole clear to another colour", true,
           [&] { device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1, 0); }},
          // (The bars around a picture of the target's own shape have no width.)
          {"a clear of rectangles without pixels", true,
           [&] {
             // Both rectangles are eight wide and have no height, since top equals bottom. The
             // clear reaches no pixel, so the earlier whole clear still describes the texture.
             const RECT bars[2] = {{0, 0, 8, 0}, {0, 8, 8, 8}};
             device->Clear(2, bars, D3DCLEAR_TARGET, 0xFF00FF00u, 1, 0);
           }},
      };
      for (const Case& c : cases) {
        clear(0xFF000000u);
        // Read back in between: the newest pixels move to memory and stay what they were.
        EXPECT_EQ(Pixel32(level, 1, 1), 0xFF000000u) << c.what;
        c.write();
        colour = 0;
        const bool held = D3D9LocalGlHoldsWholeClear(layer, &colour);
        // A memory-only device keeps no such record, so it answers false in every case.
        EXPECT_EQ(held, gl && c.held) << c.what << (gl ? " (GL)" : " (memory)");
        if (held) {
          // After a second whole clear the newer colour must be reported. In the other cases that
          // keep the answer it is still the black set at the start of the round.
          EXPECT_EQ(colour, std::string(c.what) == "a whole clear to another colour" ? 0xFF336699u : 0xFF000000u)
              << c.what;
        }
        // Takes the texture off the target again, so the next round's clear binds it afresh and
        // the loop ends with the back buffer bound.
        ASSERT_EQ(S_OK, device->SetRenderTarget(0, bb));
      }
      level->Release();
      layer->Release();
      source->Release();
    }
    if (memory) {
      // Release returns the references that remain. Zero shows that the device is really gone and
      // that none of the objects above still holds it.
      EXPECT_EQ(0u, memory->Release());
    }
  }
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

// A copy of one size between two textures of one format copies their bytes without
// shading a fragment: a frame with the copy counts the fragments of the same frame
// without it (a software rasteriser shades a blit like a draw of its rectangle).
TEST(D3D9GlDevice, ACopyOfOneSizeShadesNoFragment) {
  constexpr UINT kSide = 64;
  GlDevice f(16, 8);
  GW_REQUIRE_GL(f);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  IDirect3DTexture9* textures[2] = {};
  IDirect3DSurface9* levels[2] = {};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(S_OK, f.device->CreateTexture(kSide, kSide, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                            &textures[i], nullptr));
    ASSERT_EQ(S_OK, textures[i]->GetSurfaceLevel(0, &levels[i]));
  }
  IDirect3DSurface9* bb = f.BackBuffer();
  // The copy stands between two runs of draws and is the only difference between the two kinds of
  // frame. The quads cover 64 * 32 and 16 * 8 pixels; a copy made by drawing would add up to 64 *
  // 64 fragments.
  auto frame = [&](bool copy) {
    QuadSetup q(f.device, gwtest::kConstantPixelShader);
    ASSERT_EQ(S_OK, f.device->BeginScene());
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, levels[0]));
    q.Colour(0xFF20A040u);
    gwtest::DrawQuad(f.device, kSide, kSide, 0, 0, kSide, kSide / 2, 0);
    if (copy) {
      ASSERT_EQ(S_OK, f.device->StretchRect(levels[0], nullptr, levels[1], nullptr, D3DTEXF_NONE));
    }
    ASSERT_EQ(S_OK, f.device->SetRenderTarget(0, bb));
    gwtest::DrawQuad(f.device, 16, 8, 0, 0, 16, 8, 0);
    ASSERT_EQ(S_OK, f.device->EndScene());
    ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  };
  // The frame's fragments with the copy and without it, measured alike.
  auto measure = [&](bool copy) {
    D3D9LocalGlMeasurePasses(true);
    // Two frames are needed, because the one in progress when measuring is switched on is not
    // measured; the second gives the result.
    frame(copy);
    frame(copy);
    D3D9LocalGlMeasurePasses(false);
    const D3D9LocalGlFramePasses measured = D3D9LocalGlLastFramePasses();
    // Two passes with or without the copy, so the copy is not listed as a pass of its own.
    EXPECT_EQ(measured.passes.size(), 2u);
    std::uint64_t all = 0;
    for (const D3D9LocalGlPass& p : measured.passes) all += p.fragments;
    // -1 stands for a driver that does not count fragments. It cannot be mistaken for a count, and
    // the comparison below is skipped for it.
    return measured.fragmentsCounted ? static_cast<std::int64_t>(all) : -1;
  };
  // Declarators are evaluated from left to right, so the frames with the copy come last and
  // levels[1] holds its copy when it is read below.
  const std::int64_t without = measure(false), with = measure(true);
  if (without >= 0) {
    EXPECT_GT(without, 0);
    EXPECT_EQ(without, with);
  }
  // The copy holds the drawn half and the cleared rest, byte for byte.
  std::vector<unsigned char> from, to;
  int fromPitch = 0, toPitch = 0;
  ASSERT_TRUE(D3D9LocalPixels(levels[0], &from, &fromPitch));
  ASSERT_TRUE(D3D9LocalPixels(levels[1], &to, &toPitch));
  // The byte vectors are compared whole, which makes sense only when both surfaces have rows of
  // the same length.
  ASSERT_EQ(fromPitch, toPitch);
  EXPECT_EQ(from, to);
  std::uint32_t drawn = 0;
  std::memcpy(&drawn, &to[0], 4);
  EXPECT_EQ(0xFF20A040u, drawn);
  // Into the first level of a texture of two levels (a copy GL makes by drawing).
  IDirect3DTexture9* mipped = nullptr;
  IDirect3DSurface9* top = nullptr;
  ASSERT_EQ(S_OK, f.device->CreateTexture(kSide, kSide, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          &mipped, nullptr));
  ASSERT_EQ(S_OK, mipped->GetSurfaceLevel(0, &top));
  ASSERT_EQ(S_OK, f.device->StretchRect(levels[0], nullptr, top, nullptr, D3DTEXF_NONE));
  std::vector<unsigned char> mippedBytes;
  int mippedPitch = 0;
  ASSERT_TRUE(D3D9LocalPixels(top, &mippedBytes, &mippedPitch));
  EXPECT_EQ(from, mippedBytes);
  top->Release();
  mipped->Release();
  for (int i = 0; i < 2; ++i) {
    levels[i]->Release();
    textures[i]->Release();
  }
}

}  // namespace d3d9_gl_test

#include "Platform/D3D9/D3D9Shader.h"

namespace d3d9_gl_test {

// A pixel program that kills every pixel before anything else is known as one; a kill on
// a constant that is not negative in every component, on a run-time constant, or after
// other work is not.
// A translated pixel program knows its texture fetches, each sampling call once: the
// plain, the projected, the level and the gradient forms, a register read twice, and a
// sampler declared but never read.
TEST(D3D9Shader, ATranslatedProgramKnowsItsTextureFetches) {
  // Shared start of the programs. It declares both samplers although some bodies read one or none,
  // so a count taken from declarations instead of fetches would be wrong.
  const std::string head = "ps_3_0\ndef c200, 0, 0.5, 0, 1\ndcl_texcoord0 v0\ndcl_2d s0\ndcl_2d s1\n";
  struct Case {
    std::string body;
    int taps;
  } const cases[] = {
      {"mov oC0, c200\n", 0},
      {"texld r0, v0, s0\nmov oC0, r0\n", 1},
      {"texld r0, v0, s0\ntexld r1, v0, s1\nadd r0, r0, r1\ntexld r1, r0, s0\nadd oC0, r0, r1\n", 3},
      {"texldp r0, v0, s0\ntexldl r1, v0, s1\nadd oC0, r0, r1\n", 2},
      {"dsx r1, v0\ndsy r2, v0\ntexldd r0, v0, s0, r1, r2\nmov oC0, r0\n", 1},
  };
  for (const Case& c : cases) {
    const auto tokens = gwtest::Assembled(head + c.body);
    d3d9sh::Translation t;
    std::string error;
    // Translate takes the length in bytes, hence the factor of four on the number of tokens.
    ASSERT_TRUE(d3d9sh::Translate(tokens.data(), tokens.size() * 4, 0xFFFFu, &t, &error)) << c.body << error;
    // The third program reads s0 twice and s1 once and counts 3, so fetches and not samplers are
    // counted. In the gradient form the two derivative instructions fetch nothing and only texldd
    // counts.
    EXPECT_EQ(c.taps, t.taps) << c.body << t.glsl;
  }
}

TEST(D3D9Shader, AProgramThatKillsEveryPixelFirstIsKnown) {
  // c200 is all zero and the four components of c201 are all positive, so a plain minus makes c201
  // a value that kills at every pixel: texkill drops a pixel when a component is below zero.
  const std::string head = "ps_3_0\ndef c200, 0, 0, 0, 0\ndef c201, 1, 0.5, 0.03125, 0.001\ndcl_texcoord0 v0.xy\n";
  struct Case {
    std::string body;
    bool discards;
  } const cases[] = {
      {"mov r0, -c201.xxxx\ntexkill r0\nmov oC0, c200\n", true},
      {"mov r0, -c201\ntexkill r0\nmov oC0, c200\n", true},
      {"mov r0, c201.xxxx\ntexkill r0\nmov oC0, c200\n", false},   // positive: nothing is killed
      {"mov r0, -c201.xxxy\ntexkill r0\nmov oC0, c200\n", true},   // every component still negative
      {"mov r0, -c200\ntexkill r0\nmov oC0, c201\n", false},       // -0 is not below zero
      {"mov r0, -c0\ntexkill r0\nmov oC0, c200\n", false},         // set at run time
      {"mov r1, -c201\ntexkill r0\nmov oC0, c200\n", false},       // another register
      {"mov oC0, c200\nmov r0, -c201\ntexkill r0\n", false},       // not first
      {"mov r0, -c201\nmov oC0, c200\n", false},                   // no kill
  };
  for (const Case& c : cases) {
    const auto tokens = gwtest::Assembled(head + c.body);
    // This function takes the length in tokens, unlike Translate, which takes bytes.
    EXPECT_EQ(c.discards, d3d9sh::DiscardsEveryPixel(reinterpret_cast<const DWORD*>(tokens.data()), tokens.size()))
        << c.body;
  }
  const auto vertex = gwtest::Assembled(gwtest::kPassVertexShader);
  // A vertex program cannot discard pixels, and a null pointer with length 0 holds no program; the
  // answer is false for both.
  EXPECT_FALSE(d3d9sh::DiscardsEveryPixel(reinterpret_cast<const DWORD*>(vertex.data()), vertex.size()));
  EXPECT_FALSE(d3d9sh::DiscardsEveryPixel(nullptr, 0));
}

// A draw with such a program leaves colour and depth as they were and shades nothing.
TEST(D3D9GlDevice, ADrawThatKillsEveryPixelWritesAndShadesNothing) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  const char kKillAll[] =
      "ps_3_0\ndef c200, 0, 0, 0, 0\ndef c201, 1, 0.5, 0.03125, 0.001\ndcl_texcoord0 v0.xy\n"
      "mov r0, -c201.xxxx\ntexkill r0\nmov oC0, c200\n";
  IDirect3DSurface9* bb = f.BackBuffer();
  auto frame = [&](bool kill) {
    ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1, 0));
    ASSERT_EQ(S_OK, f.device->BeginScene());
    f.device->SetRenderState(D3DRS_ZENABLE, 1);
    f.device->SetRenderState(D3DRS_ZWRITEENABLE, 1);
    f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    if (kill) {
      // Lives in its own block, so its shaders are unbound before the second setup binds the ones
      // for the visible quad. In the other order its destructor would unbind those.
      QuadSetup q(f.device, kKillAll);
      gwtest::DrawQuad(f.device, 16, 16, 0, 0, 16, 16, 0.25f);
    }
    // Depth still reads 1 where the killed quad lay: a quad at 0.75 passes LESS over all.
    QuadSetup q(f.device, gwtest::kConstantPixelShader);
    q.Colour(0xFF00FF00u);
    f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // Shows in colour whether the killed quad wrote depth. With depth still at 1, 0.75 passes the
    // less test and turns the left half green; had 0.25 been written, the quad would fail and
    // pixel (3, 8) would keep the clear colour.
    gwtest::DrawQuad(f.device, 16, 16, 0, 0, 8, 16, 0.75f);
    ASSERT_EQ(S_OK, f.device->EndScene());
    ASSERT_EQ(S_OK, f.device->Present(nullptr, nullptr, nullptr, nullptr));
  };
  auto measure = [&](bool kill) {
    D3D9LocalGlMeasurePasses(true);
    frame(kill);
    frame(kill);
    D3D9LocalGlMeasurePasses(false);
    const D3D9LocalGlFramePasses measured = D3D9LocalGlLastFramePasses();
    std::uint64_t all = 0;
    for (const D3D9LocalGlPass& p : measured.passes) all += p.fragments;
    return measured.fragmentsCounted ? static_cast<std::int64_t>(all) : -1;
  };
  const std::int64_t without = measure(false), with = measure(true);
  // The killed draw must add no fragments at all, so the counts are equal and not merely close. A
  // driver without the counter gives -1 twice, and the pixel checks below still apply.
  EXPECT_EQ(without, with);
  EXPECT_EQ(0xFF00FF00u, Pixel32(bb, 3, 8));
  EXPECT_EQ(0xFF102030u, Pixel32(bb, 12, 8));
  f.device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
}

// Draws with the alpha test off take the pixel program without its alpha-test tail, and a
// program copies only the texture coordinates it reads: the values drawn are those of the
// whole program under every alpha-test state, with the coordinates it reads and not their
// neighbours', and a program's own kill still kills.
TEST(D3D9GlDevice, TheAlphaTestAndTheCoordinatesAProgramReadsKeepItsValues) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  // Coordinates 0 (the quad's u, v), 1 and 2 (constants of their own).
  const char kThreeCoordinates[] =
      "vs_3_0\ndef c200, 0.25, 0.5, 0.75, 1\ndef c201, 0.125, 0.375, 0.625, 0.875\n"
      "dcl_position v0\ndcl_texcoord0 v1\ndcl_position o0\ndcl_texcoord0 o1\ndcl_texcoord1 o2\n"
      "dcl_texcoord2 o3\nmov o0, v0\nmov o1, v1\nmov o2, c200\nmov o3, c201\n";
  // Expected colours come from the vertex shader's constants. Coordinate 2 is (0.125, 0.375,
  // 0.625, 0.875), or 0xDF2060A0 within a step. Multiplied by coordinate 1 the red is 0.03125 *
  // 255, about 8, and the alpha stays 0.875 because the other factor is 1.
  struct Program {
    const char* name;
    const char* source;
    std::uint32_t colour;  // what it writes where it keeps the pixel
    bool killsLeftHalf;    // kills where u < c0.x (0.5)
  } const programs[] = {
      {"coordinate 2 alone", "ps_3_0\ndcl_texcoord2 v2\nmov oC0, v2\n", 0xDF2060A0u, false},
      {"coordinates 1 and 2", "ps_3_0\ndcl_texcoord1 v1\ndcl_texcoord2 v2\nmul r0, v1, v2\nmov oC0, r0\n",
       0xDF083078u, false},
      {"its own kill",
       "ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord2 v2\nadd r0, v0.xxxx, -c0.xxxx\ntexkill r0\nmov oC0, v2\n",
       0xDF2060A0u, true},
  };
  // The programs write an alpha of 0xDF, one below the reference 0xE0, so greater must fail and
  // less must pass right at the boundary. The last row turns the test off while its function is
  // still "never", which must then have no effect.
  struct Alpha {
    const char* name;
    DWORD enable, func, ref;
    bool passes;  // for the programs' alpha of 0xDF
  } const alphas[] = {
      {"off", 0, D3DCMP_ALWAYS, 0, true},          {"always", 1, D3DCMP_ALWAYS, 0, true},
      {"greater-equal 0", 1, D3DCMP_GREATEREQUAL, 0, true}, {"greater than 0xE0", 1, D3DCMP_GREATER, 0xE0, false},
      {"less than 0xE0", 1, D3DCMP_LESS, 0xE0, true}, {"never", 1, D3DCMP_NEVER, 0, false},
      {"off again", 0, D3DCMP_NEVER, 0, true},
  };
  constexpr DWORD kCleared = 0xFF102030u;
  IDirect3DVertexShader9* vs = gwtest::VertexShader(f.device, kThreeCoordinates);
  IDirect3DVertexDeclaration9* declaration = gwtest::QuadDeclaration(f.device);
  ASSERT_TRUE(vs && declaration);
  f.device->SetVertexShader(vs);
  f.device->SetVertexDeclaration(declaration);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  // c0 is the threshold of the killing program, which drops a pixel where u - 0.5 is negative, the
  // left half of the quad.
  const float half[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  f.device->SetPixelShaderConstantF(0, half, 1);
  for (const Program& p : programs) {
    IDirect3DPixelShader9* ps = gwtest::PixelShader(f.device, p.source);
    ASSERT_TRUE(ps) << p.name;
    f.device->SetPixelShader(ps);
    // One shader object goes through all the alpha states in turn, so it has to switch between its
    // form with the alpha test and the one without, in both directions.
    for (const Alpha& a : alphas) {
      f.device->SetRenderState(D3DRS_ALPHATESTENABLE, a.enable);
      f.device->SetRenderState(D3DRS_ALPHAFUNC, a.func);
      f.device->SetRenderState(D3DRS_ALPHAREF, a.ref);
      ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, kCleared, 1, 0));
      ASSERT_EQ(S_OK, f.device->BeginScene());
      gwtest::DrawQuad(f.device, 16, 16, 0, 0, 16, 16, 0.5f);
      ASSERT_EQ(S_OK, f.device->EndScene());
      // One pixel in each half: x 3 has u of about 0.19 and is killed by the third program, x 12
      // has 0.75 and is kept.
      for (UINT x : {3u, 12u}) {
        // The two reasons to drop a pixel are independent: the alpha test may reject it, or the
        // program's own kill may. In either case the clear colour stays.
        const bool kept = a.passes && !(p.killsLeftHalf && x < 8);
        const std::uint32_t want = kept ? p.colour : kCleared, got = Pixel32(f.BackBuffer(), x, 8);
        for (int shift = 0; shift < 32; shift += 8) {
          EXPECT_LE(std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)), 1)
              << p.name << ", alpha test " << a.name << ", x " << x << std::hex << ": 0x" << got << " not 0x" << want;
        }
      }
    }
    // Unbound before its release, so the device does not hold the shader when the next one is
    // made.
    f.device->SetPixelShader(nullptr);
    ps->Release();
  }
  f.device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  f.device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  f.device->SetRenderState(D3DRS_ALPHAREF, 0);
  f.device->SetVertexShader(nullptr);
  f.device->SetVertexDeclaration(nullptr);
  vs->Release();
  declaration->Release();
}

// The program without the alpha test holds no discard of its own unless the program kills,
// and reads only the coordinates the program reads.
TEST(D3D9Shader, TheProgramWithoutTheAlphaTestDiscardsOnlyWhereTheProgramKills) {
  struct Case {
    const char* source;
    bool discards;
    std::vector<int> coordinates;
  } const cases[] = {
      {"ps_3_0\nmov oC0, c0\n", false, {}},
      {"ps_3_0\ndcl_texcoord2 v2\nmov oC0, v2\n", false, {2}},
      {"ps_3_0\ndcl_texcoord0 v0\ndcl_texcoord3 v3\nadd r0, v0, v3\nmov oC0, r0\n", false, {0, 3}},
      {"ps_3_0\ndcl_texcoord0 v0\nmov r0, v0\ntexkill r0\nmov oC0, v0\n", true, {0}},
  };
  for (const Case& c : cases) {
    const auto tokens = gwtest::Assembled(c.source);
    d3d9sh::Translation t;
    std::string error;
    // One translation yields both texts: glsl with the alpha test at its end and
    // glslWithoutAlphaTest without it.
    ASSERT_TRUE(d3d9sh::Translate(tokens.data(), tokens.size() * 4, 0xFFFFu, &t, &error)) << error;
    EXPECT_EQ(c.discards, t.glslWithoutAlphaTest.find("discard") != std::string::npos) << c.source;
    // The text with the alpha test needs a discard for the pixels the test rejects, so it holds
    // one even where the program itself kills nothing.
    EXPECT_NE(std::string::npos, t.glsl.find("discard")) << c.source << ": the alpha test's program";
    for (int n = 0; n < 10; ++n) {
      const bool read = std::find(c.coordinates.begin(), c.coordinates.end(), n) != c.coordinates.end();
      // The closing bracket is part of the text searched for, so an index matches as a whole and
      // not as the start of a longer one.
      const std::string coordinate = "gw_TexCoord[" + std::to_string(n) + "]";
      // Checked in both directions for ten indices: a coordinate the program reads must appear,
      // and one it does not read must be absent from both texts.
      EXPECT_EQ(read, t.glslWithoutAlphaTest.find(coordinate) != std::string::npos) << c.source << " " << coordinate;
      EXPECT_EQ(read, t.glsl.find(coordinate) != std::string::npos) << c.source << " " << coordinate;
    }
  }
}

}  // namespace d3d9_gl_test

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace d3d9_gl_test {

#if defined(__GLIBC__) && !defined(__SANITIZE_THREAD__)
// What a driver loaded later (Mesa's) binds to when it destroys a mutex: the program's own
// pthread_mutex_destroy, which waits for an unlock still under way on another thread
// before the mutex (and, in the driver, the memory around it) goes. The C library's own
// answers EBUSY at once for a held mutex, and its caller frees the memory regardless.
TEST(MutexDestroy, TheDriversDestroyWaitsForAnotherThreadsUnlock) {
  using Destroy = int (*)(pthread_mutex_t*);
  // Looks the name up in the global scope, the way a library loaded at run time has its symbols
  // resolved.
  const auto destroy = reinterpret_cast<Destroy>(dlsym(RTLD_DEFAULT, "pthread_mutex_destroy"));
  ASSERT_NE(destroy, nullptr);
  // Equal addresses mean that the lookup finds the same function this program links to. The test
  // is of use only then, since the wait is in the program's version.
  EXPECT_EQ(reinterpret_cast<void*>(destroy), reinterpret_cast<void*>(&pthread_mutex_destroy))
      << "a library loaded at run time would bind to the C library's pthread_mutex_destroy";
  auto* mutex = new pthread_mutex_t;
  ASSERT_EQ(pthread_mutex_init(mutex, nullptr), 0);
  // Atomic because two threads read and write them without holding a common lock.
  std::atomic<bool> held{false}, released{false};
  std::thread holder([&] {
    pthread_mutex_lock(mutex);
    // Set after the lock is taken, so the main thread cannot start its destroy before the mutex is
    // held. The sleep that follows keeps it held long enough for the destroy to arrive meanwhile.
    held = true;
    usleep(150 * 1000);
    // Set before the unlock, so a destroy that waited for the unlock is bound to see it as true.
    released = true;
    pthread_mutex_unlock(mutex);
  });
  while (!held) usleep(1000);
  const int answer = destroy(mutex);
  // Read before the join. After it the flag would be true in any case and would say nothing about
  // whether the destroy had waited.
  const bool releasedFirst = released;
  holder.join();
  EXPECT_TRUE(releasedFirst) << "the mutex was destroyed while another thread still held it";
  EXPECT_EQ(answer, 0);
  // Freed after the join, when the other thread can no longer touch the mutex.
  delete mutex;
}
#endif

#if defined(__GLIBC__)
TEST(MutexDestroy, TheWaitEndsForAFreeMutexAnOwnHoldAndItsTime) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  // A free mutex needs no time, so a limit of 0 is enough for true. A null pointer counts as
  // nothing to wait for and gives true as well.
  EXPECT_TRUE(D3D9LocalAwaitMutexFree(&mutex, 0));
  EXPECT_TRUE(D3D9LocalAwaitMutexFree(nullptr, 0));
  // Held by the caller: nothing to wait for, answered at once (no second's wait).
  pthread_mutex_lock(&mutex);
  // The one thread that could unlock the mutex is the one asking, so waiting could not succeed.
  // The large limit makes a version that waits anyway noticeable as a long stall.
  EXPECT_FALSE(D3D9LocalAwaitMutexFree(&mutex, 60 * 1000));
  pthread_mutex_unlock(&mutex);
  // Held by another thread past the time given: the wait gives up.
  std::atomic<bool> held{false}, done{false};
  // Keeps the mutex until told to let go, so the wait below can end in no other way than by
  // running out of time.
  std::thread holder([&] {
    pthread_mutex_lock(&mutex);
    held = true;
    while (!done) usleep(1000);
    pthread_mutex_unlock(&mutex);
  });
  while (!held) usleep(1000);
  EXPECT_FALSE(D3D9LocalAwaitMutexFree(&mutex, 30));
  // Set only after the wait has given up; the holder then unlocks and can be joined. Joining first
  // would never return.
  done = true;
  holder.join();
  // The same mutex is free again once the holder has ended, so an earlier failed wait must not
  // have left a mark on it.
  EXPECT_TRUE(D3D9LocalAwaitMutexFree(&mutex, 1000));
}
#endif

}  // namespace d3d9_gl_test
