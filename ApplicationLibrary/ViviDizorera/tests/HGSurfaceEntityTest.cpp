/*
 * Checks how surface entities are bound, resolved and released through a draw context, and how a
 * texture is captured into a BMP file. The surface tests bind handles through the context and then
 * ask the device what is really bound, or read pixels back. The capture tests fill a texture with
 * a pattern that depends on position, run the capture inside a scratch folder and compare the file
 * byte by byte. Entities are made from seeds, and commands written to the stream take effect at
 * the next replay.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "Platform/TestSupport/PlatformTestSupport.h"

namespace hg_surface_entity_test {

using namespace TLHG;
using hgdrawtest::HGDrawFixture;
using hgdrawtest::ScopedDrawContext;

constexpr tl_uint32 kArgb = 6;  // engine surface format A8R8G8B8

// Returns the pixels row by row from the top, without the pitch's padding, and assumes four bytes
// per pixel. On a null surface or a failed read the result is empty and *width is not written, so
// callers check the size before they use the width.
std::vector<tl_uint32> SurfacePixels(IDirect3DSurface9* s, UINT* width) {
  std::vector<unsigned char> bytes;
  int pitch = 0;
  std::vector<tl_uint32> out;
  D3DSURFACE_DESC d = {};
  if (!s || s->GetDesc(&d) < 0 || !D3D9LocalPixels(s, &bytes, &pitch)) return out;
  *width = d.Width;
  for (UINT y = 0; y < d.Height; ++y) {
    for (UINT x = 0; x < d.Width; ++x) {
      tl_uint32 v;
      std::memcpy(&v, bytes.data() + y * pitch + x * 4, 4);
      out.push_back(v);
    }
  }
  return out;
}

TLGR::TLSurface* BoundTarget(TLGR::TLDrawDevice* device, tl_uint32 index) {
  TLGR::TLSurface* s = nullptr;
  device->GetRenderTarget(index, &s);
  TLGR::TLSurface* out = s;
  // GetRenderTarget hands out a reference, which is given back here. The returned pointer is thus
  // only borrowed and serves for comparison.
  TLGR::TLClearReferenceSlot(s);
  return out;
}

class HGSurfaceFixture : public HGDrawFixture {
 protected:
  tl_uint32 Surface(tl_uint32 w, tl_uint32 h) { return Make<HGSurfaceEntitySeed>(w, h, kArgb, 0u, TLGR::TLSurfaceCreateInfo{}); }
};

TEST_F(HGSurfaceFixture, OnDemandSurfacesLiveWhileBoundAndExplicitOnesStay) {
  const tl_uint32 lazy = Surface(16, 8), kept = Surface(16, 8);
  HGSurfaceEntity* l = Get<HGSurfaceEntity>(lazy);
  HGSurfaceEntity* k = Get<HGSurfaceEntity>(kept);
  // Only this surface is created explicitly. The other one has no D3D surface until it is bound.
  ASSERT_TRUE(k->CreateRenderTarget());
  EXPECT_EQ(nullptr, l->GetSurface()->GetD3DSurface());
  ScopedDrawContext context(device_, &system_);
  for (tl_uint32 handle : {lazy, kept}) {
    const tl_uint32 colour[4] = {handle, 0, 0, 0};
    context->SetSurfaces(colour, 0);
    HGSurfaceEntity* e = Get<HGSurfaceEntity>(handle);
    EXPECT_NE(nullptr, e->GetSurface()->GetD3DSurface());
    EXPECT_EQ(e->GetSurface(), BoundTarget(device_, 0));
    EXPECT_EQ(handle == lazy, e->IsOnDemand());
    context->RestoreSurfaces();
    // Unbinding ends the on-demand surface, while the explicitly created one keeps its D3D surface
    // until ReleaseRenderTarget.
    EXPECT_EQ(handle == kept, e->GetSurface()->GetD3DSurface() != nullptr);
    EXPECT_EQ(device_->GetDefaultColorSurface(), BoundTarget(device_, 0));
    EXPECT_EQ(0u, context->GetColourTargetHandle(0));
  }
  k->ReleaseRenderTarget();
  EXPECT_EQ(nullptr, k->GetSurface()->GetD3DSurface());
  RECT r = {};
  // The rectangle comes from the entity's own size, so it is still 16 by 8 after the D3D surface
  // has gone.
  k->GetViewportRect(&r);
  EXPECT_EQ(16, r.right);
  EXPECT_EQ(8, r.bottom);
}

TEST_F(HGSurfaceFixture, RestoreAfterANestedBindingGivesTheDefaults) {
  const tl_uint32 outer = Surface(8, 8), inner = Surface(8, 8);
  ScopedDrawContext context(device_, &system_);
  const tl_uint32 a[4] = {outer, 0, 0, 0};
  const tl_uint32 b[4] = {inner, outer, 0, 0};
  context->SetSurfaces(a, 0);
  // No restore comes between the two bindings, and the outer surface moves from slot 0 to slot 1.
  // The single restore below must lead to the device defaults, not back to the first binding.
  context->SetSurfaces(b, 0);
  EXPECT_EQ(Get<HGSurfaceEntity>(outer)->GetSurface(), BoundTarget(device_, 1));
  context->RestoreSurfaces();
  EXPECT_EQ(device_->GetDefaultColorSurface(), BoundTarget(device_, 0));
  // Only slot 0 has a default colour surface; the further slots become empty.
  EXPECT_EQ(nullptr, BoundTarget(device_, 1));
  TLGR::TLSurface* depth = nullptr;
  device_->GetDepthStencilSurface(&depth);
  EXPECT_EQ(device_->GetDefaultDepthStencilSurface(), depth);
  TLGR::TLClearReferenceSlot(depth);
}

TEST_F(HGSurfaceFixture, ResolveWithoutRectangleAndPointCopiesTheWholeSurfaceToTheOrigin) {
  const tl_uint32 surface = Surface(4, 2);
  const tl_uint32 texture = Make<HGTextureEntitySeed_2D>(8u, 4u, 45u, 1u);
  HGSurfaceEntity* s = Get<HGSurfaceEntity>(surface);
  ASSERT_TRUE(s->CreateRenderTarget());
  // The surface is bound directly on the device just to be filled by the clear. The default goes
  // back before the resolve, so the surface is no longer the target when it is copied.
  device_->SetRenderTargetCached(0, s->GetSurface());
  device_->Clear(1, 0xFF112233u, 1.0f, 0);
  device_->SetRenderTargetCached(0, device_->GetDefaultColorSurface());
  ASSERT_TRUE(s->Resolve(texture, 0, nullptr, nullptr, 0, 0, nullptr, false));
  IDirect3DSurface9* level = nullptr;
  ASSERT_GE(static_cast<TLGR::TLTexture2D*>(Get<HGTextureEntity>(texture)->GetTexture())
                ->GetD3DTexture()
                ->GetSurfaceLevel(0, &level),
            0);
  UINT width = 0;
  const std::vector<tl_uint32> pixels = SurfacePixels(level, &width);
  level->Release();
  // The texture has 8 * 4 = 32 pixels, more than the 4 by 2 surface covers. This check also guards
  // the division by width below.
  ASSERT_EQ(32u, pixels.size());
  for (UINT i = 0; i < pixels.size(); ++i) {
    const UINT x = i % width, y = i / width;
    // Index 9 is (1, 1), inside the copied area, and expects the clear colour. Index 12 is (4, 1),
    // just right of it, and expects 0.
    EXPECT_EQ(x < 4 && y < 2 ? 0xFF112233u : 0u, pixels[i]) << x << "," << y;
  }
  EXPECT_FALSE(s->Resolve(0, 0, nullptr, nullptr, 0, 0, nullptr, false));
  EXPECT_TRUE(s->FlushOwn(nullptr));
}

TEST_F(HGSurfaceFixture, DestroyingTheContextPutsTheDeviceDefaultsBack) {
  const tl_uint32 surface = Surface(8, 8);
  const tl_uint32 texture = Make<HGTextureEntitySeed_2D>(4u, 4u, 45u, 1u);
  const tl_uint32 ctx = Make<HGShaderContextEntitySeed>();
  const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader());
  // SetPass must reach the seed before Replay creates the entity, so the handle is allocated and
  // recorded by hand.
  const tl_uint32 set = [&] {
    const tl_uint32 h = M()->AllocHandle();
    W()->CreateSeed<HGShaderSetEntitySeed>(h, ctx)->SetPass(0, 0, vs, 0, 1.0f);
    Replay();
    handles_.push_back(h);
    return h;
  }();
  TLGR::TLVertexBuffer* vb = NewVertexBuffer();
  const tl_uint32 vertices = Make<HGVertexEntitySeed>(vb, 16u, static_cast<TLGR::TLIndexBuffer*>(nullptr));
  // Keeps a reference to the declaration that was set before the context existed, for comparison
  // after it has gone. Both references are given back below.
  TLGR::TLVertexDeclaration* before = nullptr;
  device_->GetVertexDeclaration(&before);
  {
    // The context lives only in this block. Its destructor at the closing brace does the resetting
    // that the checks below look for, without any RestoreSurfaces call.
    ScopedDrawContext context(device_, &system_);
    const tl_uint32 colour[4] = {surface, 0, 0, 0};
    context->SetSurfaces(colour, 0);
    // Selects pass 0, the one SetPass filled, and is set before the shader set is chosen.
    context->stageIndex = 0;
    context->SetShaderSet(set);
    context->SetVertexEntity(vertices);
    context->SetTexture(texture, 3);
    context->SetTexture(texture, 19);
    EXPECT_EQ(Get<HGShaderContextEntity>(ctx), context->GetShaderContext());
  }
  EXPECT_EQ(device_->GetDefaultColorSurface(), BoundTarget(device_, 0));
  EXPECT_EQ(nullptr, Get<HGSurfaceEntity>(surface)->GetSurface()->GetD3DSurface());  // its use ended
  EXPECT_EQ(nullptr, Get<HGShaderContextEntity>(ctx)->drawContext);
  TLGR::TLTextureBase* t = nullptr;
  for (tl_uint32 slot : {3u, 19u}) {
    device_->GetTexture(slot, &t);
    EXPECT_EQ(nullptr, t) << slot;
  }
  TLGR::TLVertexBuffer* stream = nullptr;
  device_->GetStreamSource(0, &stream, nullptr, nullptr);
  EXPECT_EQ(nullptr, stream);
  TLGR::TLVertexDeclaration* after = nullptr;
  device_->GetVertexDeclaration(&after);
  EXPECT_EQ(before, after);
  TLGR::TLClearReferenceSlot(before);
  TLGR::TLClearReferenceSlot(after);
  IDirect3DPixelShader9* ps = nullptr;
  D3D()->GetPixelShader(&ps);
  EXPECT_EQ(nullptr, ps);
  // The vertex buffer is held by its entity alone again.
  EXPECT_EQ(1, vb->GetReferenceCount());
}

// Screenshots.

// Runs the test body in a scratch folder as the working folder.
class InFolder {
 public:
  // Captures write to a relative file name, hence the change of folder. getcwd with a null buffer
  // allocates the string, which the destructor frees once it has changed back. The working folder
  // belongs to the whole process, so the scope is kept short.
  explicit InFolder(const std::string& path) {
    old_ = getcwd(nullptr, 0);
    EXPECT_EQ(0, chdir(path.c_str()));
  }
  ~InFolder() {
    EXPECT_EQ(0, chdir(old_));
    free(old_);
  }

 private:
  char* old_;
};

class RefusingShotEntity : public HGScreenShotEntity {
 public:
  RefusingShotEntity(HGSystem* s, tl_uint32 h, tl_uint32 texture, bool refuse, int* after)
      : HGScreenShotEntity(s, h, texture), refuse_(refuse), after_(after) {}
  bool BeforeShot(HGScreenShotRequest* request) override {
    // 22 bytes are the ten UTF-16 characters and their terminator: 11 * 2. The terminator is
    // compared too, so a longer name would fail.
    EXPECT_EQ(0, std::memcmp(request->baseName, u"ScreenShot", 22));
    EXPECT_EQ(0u, request->zero);
    EXPECT_NE(nullptr, dynamic_cast<HGBmpWriter*>(request->writer));  // built for this capture
    return !refuse_;
  }
  // Counts through a pointer to the fixture's counter, so a test can tell whether a capture got as
  // far as this call.
  void AfterShot(HGScreenShotRequest*) override { ++*after_; }

 private:
  bool refuse_;
  int* after_;
};

class ShotSeed : public HGEntitySeed {
 public:
  ShotSeed(tl_uint32 texture, bool refuse, int* after) : texture_(texture), refuse_(refuse), after_(after) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return MakeEntity<RefusingShotEntity>(s, h, texture_, refuse_, after_);
  }

 private:
  tl_uint32 texture_;
  bool refuse_;
  int* after_;
};

class HGScreenShotFixture : public HGSurfaceFixture {
 protected:
  // A texture of the format code whose pixel (x, y) has red 0x40 + y, green 0x20 + x,
  // blue 1 + x + y and alpha 0xAA.
  tl_uint32 Texture(tl_uint32 w, tl_uint32 h, tl_uint32 code) {
    const tl_uint32 handle = Make<HGTextureEntitySeed_2D>(w, h, code, 1u);
    TLGR::TLTexture2D* t = static_cast<TLGR::TLTexture2D*>(Get<HGTextureEntity>(handle)->GetTexture());
    D3DLOCKED_RECT locked = {};
    // Only code 45 is filled, as the loop writes four bytes per pixel. Textures of other codes are
    // left as created.
    if (code == 45 && t->GetD3DTexture()->LockRect(0, &locked, nullptr, 0) >= 0) {
      for (tl_uint32 y = 0; y < h; ++y) {
        for (tl_uint32 x = 0; x < w; ++x) {
          // Pixel (1, 0) becomes 0xAA402102: red 0x40, green 0x21, blue 2. Each channel changes
          // differently with x and y, so swapped channels or rows show up.
          const tl_uint32 v = 0xAA000000u | (0x40 + y) << 16 | (0x20 + x) << 8 | (1 + x + y);
          std::memcpy(static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch + x * 4, &v, 4);
        }
      }
      t->GetD3DTexture()->UnlockRect(0);
    }
    return handle;
  }
  // The file name is the same for each shot, so a capture that writes nothing would give back the
  // file of an earlier one. Tests that expect an empty result must run before any successful
  // capture in the same folder.
  std::string Shoot(tl_uint32 texture, bool refuse = false) {
    const tl_uint32 shot = Make<ShotSeed>(texture, refuse, &after_);
    {
      InFolder in(folder_.Path());
      Get<HGScreenShotEntity>(shot)->CaptureScreenShot();
    }
    return gwtest::ReadFile(folder_.Path("ScreenShot.bmp"));
  }
  static tl_uint32 U32(const std::string& b, size_t at) {
    tl_uint32 v = 0;
    // Copied with memcpy because the header fields sit at unaligned offsets such as 2 and 10. The
    // file's little-endian values are read as they stand, which relies on a little-endian host.
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }

  gwtest::ScratchFolder folder_{"gw-hg-shot"};
  int after_ = 0;
};

TEST_F(HGScreenShotFixture, AOnePixelCaptureIsFiftyEightBytes) {
  const std::string bmp = Shoot(Texture(1, 1, 45));
  // 14 bytes of file header, 40 of info header and one row of 4: three colour bytes rounded up.
  ASSERT_EQ(58u, bmp.size());
  EXPECT_EQ("BM", bmp.substr(0, 2));
  EXPECT_EQ(58u, U32(bmp, 2));
  EXPECT_EQ(0u, U32(bmp, 6));
  // The pixel data starts right after both headers, at 14 + 40.
  EXPECT_EQ(54u, U32(bmp, 10));
  EXPECT_EQ(40u, U32(bmp, 14));
  EXPECT_EQ(1u, U32(bmp, 18));
  EXPECT_EQ(1u, U32(bmp, 22));
  // One plane and 24 bits per pixel. The explicit length is needed because the bytes contain
  // zeros, which would end a plain literal early.
  EXPECT_EQ(std::string("\x01\x00\x18\x00", 4), bmp.substr(26, 4));
  EXPECT_EQ(0u, U32(bmp, 30));
  // The image size field counts the padded row, not just the three colour bytes.
  EXPECT_EQ(4u, U32(bmp, 34));
  EXPECT_EQ(2834u, U32(bmp, 38));
  EXPECT_EQ(2834u, U32(bmp, 42));
  EXPECT_EQ(0u, U32(bmp, 46));
  EXPECT_EQ(0u, U32(bmp, 50));
  // Blue, green, red, one pad byte.
  EXPECT_EQ(std::string("\x01\x20\x40\x00", 4), bmp.substr(54));
  EXPECT_EQ(1, after_);
}

TEST_F(HGScreenShotFixture, RowsAreBottomUpAndPaddedToFourBytes) {
  for (tl_uint32 width : {5u, 4u}) {
    SCOPED_TRACE(width);
    const tl_uint32 height = 3;
    const std::string bmp = Shoot(Texture(width, height, 45));
    // Five pixels take 15 bytes and are padded to 16; four take 12 and need no padding. The two
    // widths cover both cases.
    const tl_uint32 row = width == 5 ? 16 : 12;
    ASSERT_EQ(54u + row * height, bmp.size());
    EXPECT_EQ(row * height, U32(bmp, 34));
    for (tl_uint32 fileRow = 0; fileRow < height; ++fileRow) {
      // The file starts with the bottom row: with three rows, file row 0 holds y = 2 and file row
      // 2 holds y = 0.
      const tl_uint32 y = height - 1 - fileRow;
      for (tl_uint32 x = 0; x < width; ++x) {
        const size_t at = 54 + fileRow * row + x * 3;
        EXPECT_EQ(static_cast<char>(1 + x + y), bmp[at]) << x << "," << y;  // blue
        EXPECT_EQ(static_cast<char>(0x20 + x), bmp[at + 1]) << x << "," << y;  // green
        EXPECT_EQ(static_cast<char>(0x40 + y), bmp[at + 2]) << x << "," << y;  // red
      }
      // Only the wider image has a pad byte, at index 15 of each row, and it must be zero.
      if (width == 5) {
        EXPECT_EQ('\0', bmp[54 + fileRow * row + 15]);
      }
    }
  }
}

TEST_F(HGScreenShotFixture, PaddedPitchesAreReadRowByPitch) {
  // The writer steps source rows by the lock's pitch: a pitch wider than the pixels
  // (here 32 bytes for five four-byte pixels) must not shift the rows.
  const tl_uint32 texture = Texture(5, 2, 45);
  // The writer is run directly on the buffer below, without an entity, so the request's writer
  // field stays null.
  HGScreenShotRequest request = {u"Padded", Get<HGTextureEntity>(texture)->GetTexture(), nullptr, 0};
  tl_uint8 bits[2 * 32];
  // The 12 bytes after each row's 20 pixel bytes keep 0xEE, so reading on past the pixels instead
  // of stepping by the pitch would show in the file.
  std::memset(bits, 0xEE, sizeof bits);
  for (tl_uint32 y = 0; y < 2; ++y) {
    for (tl_uint32 x = 0; x < 5; ++x) {
      const tl_uint32 v = 0x10 * y + x;
      std::memcpy(bits + y * 32 + x * 4, &v, 4);
    }
  }
  HGBmpWriter writer;
  {
    InFolder in(folder_.Path());
    ASSERT_TRUE(writer.Run(bits, 32, &request));
  }
  const std::string bmp = gwtest::ReadFile(folder_.Path("Padded.bmp"));
  ASSERT_EQ(54u + 16 * 2, bmp.size());
  // Bottom row first: y = 1, then y = 0.
  EXPECT_EQ(std::string("\x10\0\0\x11\0\0\x12\0\0\x13\0\0\x14\0\0\0", 16), bmp.substr(54, 16));
  EXPECT_EQ(std::string("\x00\0\0\x01\0\0\x02\0\0\x03\0\0\x04\0\0\0", 16), bmp.substr(70, 16));
}

TEST_F(HGScreenShotFixture, OtherFormatsAndARefusedShotWriteNothing) {
  // Nothing has been captured in this folder yet, so an empty result proves that no file was
  // written.
  EXPECT_EQ("", Shoot(Texture(4, 4, 14)));  // L8
  EXPECT_FALSE(gwtest::ReadFile(folder_.Path("ScreenShot.bmp")).size());
  // An unsupported format still reaches AfterShot, unlike a refused shot or handle 0.
  EXPECT_EQ(1, after_);
  EXPECT_EQ("", Shoot(Texture(2, 2, 45), true));
  EXPECT_EQ(1, after_);  // a refused shot ends before AfterShot
  // Handle 0 captures nothing; code 70 sets the handle.
  const tl_uint32 texture = Texture(2, 2, 45);
  const tl_uint32 shot = Make<ShotSeed>(0u, false, &after_);
  {
    InFolder in(folder_.Path());
    Get<HGScreenShotEntity>(shot)->CaptureScreenShot();
  }
  EXPECT_EQ(1, after_);
  W()->BeginPacket(70, shot);
  W()->PutU32(texture);
  W()->EndPacket();
  // The packet only takes effect once it is replayed; the handle is checked after that.
  Replay();
  EXPECT_EQ(texture, Get<HGScreenShotEntity>(shot)->GetTextureHandle());
  {
    InFolder in(folder_.Path());
    Get<HGScreenShotEntity>(shot)->CaptureScreenShot();
  }
  // Two pixels take 6 bytes, padded to 8, for two rows: 54 + 16 = 70 bytes.
  EXPECT_EQ(54u + 8 * 2, gwtest::ReadFile(folder_.Path("ScreenShot.bmp")).size());
}

}  // namespace hg_surface_entity_test
