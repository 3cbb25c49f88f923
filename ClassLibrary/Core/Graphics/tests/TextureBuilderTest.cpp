/*
 * Builds texture packs and image files in memory, runs them through the texture builders on a
 * headless device, and checks what comes out or that nothing does. Small helpers make DDS images
 * with known pixels, and the pack writer wraps them into packs that tests use as written or after
 * patching single fields. The fixture owns the device and its factory for the length of one test.
 * A builder is pointed at bytes and, for packs, at an index; its Build makes the texture and a
 * texture object then adopts it. The byte buffer has to outlive the builder reading it. The last
 * test needs no device and only writes seed files on request.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Compression/TLCompressionParameter.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/tests/D3D9ImageTestSupport.h"
#include "Platform/Window/Win32Window.h"
#include "tools/tpfwrite/TpfWriter.h"

namespace texture_builder_test {

using namespace TLGR;
using Bytes = std::vector<tl_uint8>;

// The brace initialiser leaves each field not set here at zero, so a test that needs another
// setting has to add it.
TLDrawDeviceParam Param() {
  TLDrawDeviceParam p = {};
  p.width = 64;
  p.height = 64;
  p.backBufferFormat = 7;
  p.depthStencilFormat = 17;
  p.swapEffect = 1;
  p.windowed = 1;
  p.behaviourBits = 1u << 1;
  p.autoDepthStencil = 1;
  return p;
}

// A 4x2 A8R8G8B8 DDS of one level whose pixels are 0xFF000000 + index.
Bytes ArgbDds() {
  Bytes d = gwtest::DdsHeader(4, 2, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, false);
  std::vector<std::uint32_t> px;
  // Index i adds i to red, 2i to green and 3i to blue, so the eight pixels all differ and a wrong
  // row, column or channel order shows. Pixel 5 is 0xFF050A0F.
  for (std::uint32_t i = 0; i < 8; ++i) px.push_back(0xFF000000u + i * 0x010203u);
  gwtest::AppendPixels32(&d, px);
  return d;
}

// A 4x4 DXT1 DDS of one level (one block).
Bytes Dxt1Dds() {
  Bytes d = gwtest::DdsHeader(4, 4, 1, D3DFMT_DXT1, 0, 0, 0, 0, 0, false);
  const tl_uint8 block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00};
  d.insert(d.end(), block, block + 8);
  return d;
}

// A 2x2 cube map of one level, face f filled with 0xFF000000 + f.
Bytes CubeDds() {
  Bytes d = gwtest::DdsHeader(2, 2, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u, true);
  // Faces follow one another in the file, four pixels each for a 2x2 face. The last one, f = 5,
  // holds 0xFF000005, which the cube test reads back.
  for (std::uint32_t f = 0; f < 6; ++f) gwtest::AppendPixels32(&d, std::vector<std::uint32_t>(4, 0xFF000000u + f));
  return d;
}

// The defaults suit a 2D texture that keeps its file's format. The type is the pack's own code, 1
// for a cube and 2 for a volume, which is not the numbering GetTextureType returns.
GWTools::TpfTexture Texture(const char* name, Bytes image, tl_uint8 format = 1, tl_uint8 type = 0) {
  GWTools::TpfTexture t;
  t.name = name;
  t.image = std::move(image);
  t.format = format;
  t.type = type;
  return t;
}

// The check is a non-fatal EXPECT because ASSERT macros cannot be used in a function that returns
// a value. After a failed write the test is marked failed with the writer's message but goes on
// with whatever bytes are in out.
Bytes Pack(const std::vector<GWTools::TpfTexture>& textures, bool packCompressed = false) {
  GWTools::TpfOptions options;
  options.packCompressed = packCompressed;
  Bytes out;
  std::string error;
  EXPECT_TRUE(GWTools::WriteTexturePack(options, textures, &out, &error)) << error;
  return out;
}

// Patches a field in native byte order. The copy works at unaligned offsets, but nothing checks
// the range: at + 4 must not exceed the buffer's size. Get32 has the same precondition.
void Put32(Bytes* b, size_t at, tl_uint32 v) { std::memcpy(b->data() + at, &v, 4); }
tl_uint32 Get32(const Bytes& b, size_t at) {
  tl_uint32 v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Gives each test a fresh device. The allocator slot is filled before the factory and device are
// made and emptied only after both are released, so keep these steps in mirrored order.
class TextureBuilderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory_ = TLSDObjectFactory::Make(nullptr);
    device_ = TLGfxMake<TLDrawDevice>(nullptr, factory_);
    ASSERT_TRUE(device_->Create(Param()));
  }
  // This runs even when the ASSERT in SetUp fails; device_ and factory_ are already assigned by
  // then, so both can be released. The device goes first because it was made with the factory.
  void TearDown() override {
    device_->ReleaseReference();
    factory_->ReleaseReference();
    TLGlobalAllocatorSlots::SetAllocator(nullptr);
    WindowLocalReset();
  }
  // Texture `index` of the pack built and adopted as a 2D texture; null on failure.
  TLTexture2D* Build2D(const Bytes& pack, tl_uint32 index) {
    // The builder is local and reads straight from pack, while the returned texture lives on after
    // it. The caller owns one reference to the result and must release it before TearDown releases
    // the device.
    TLTextureBuilder_TPF builder(pack.data(), static_cast<tl_uint32>(pack.size()), nullptr);
    builder.SetIndex(index);
    if (!builder.Build(device_)) return nullptr;
    TLTexture2D* t = TLTexture2D::Create(device_, nullptr);
    // A refused adoption still leaves the empty texture object, which has to be released here
    // because the caller only gets null.
    if (!t->Build(&builder)) {
      t->ReleaseReference();
      return nullptr;
    }
    return t;
  }
  // Reads one texel of level 0 as 32 bits, so it suits only formats of four bytes per texel and
  // coordinates inside the level. Rows are stepped by the locked pitch, which may be wider than
  // the pixels: texel (1, 1) lies at Pitch + 4. A failed lock gives 0xDEADBEEF, which matches no
  // expected pixel.
  static std::uint32_t Texel(TLTexture2D* t, UINT x, UINT y) {
    D3DLOCKED_RECT r;
    if (t->GetD3DTexture()->LockRect(0, &r, nullptr, 0) < 0) return 0xDEADBEEFu;
    std::uint32_t v;
    std::memcpy(&v, static_cast<const tl_uint8*>(r.pBits) + y * r.Pitch + x * 4, 4);
    t->GetD3DTexture()->UnlockRect(0);
    return v;
  }

  // Each pointer holds one reference, taken in SetUp and dropped in TearDown.
  TLSDObjectFactory* factory_ = nullptr;
  TLDrawDevice* device_ = nullptr;
};

// Plain, pack-wide deflate and per-texture containers all give the image's pixels.
TEST_F(TextureBuilderFixture, PayloadsPlainPackCompressedAndStreamed) {
  // Mode 0 stores everything plain, mode 1 compresses through the pack-wide option, and mode 2
  // compresses the second texture alone.
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    // The two images differ in format and size, so picking the wrong record for index 1 would fail
    // the size checks below.
    GWTools::TpfTexture first = Texture("first", Dxt1Dds()), second = Texture("second", ArgbDds());
    second.streamCompressed = mode == 2;
    const Bytes pack = Pack({first, second}, mode == 1);
    TLTextureBuilder_TPF builder(pack.data(), static_cast<tl_uint32>(pack.size()), nullptr);
    EXPECT_EQ(2u, builder.GetTextureCount());
    builder.SetIndex(1);
    EXPECT_STREQ("second", builder.GetTextureName());
    TLTexture2D* t = Build2D(pack, 1);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(4u, t->GetWidth());
    EXPECT_EQ(2u, t->GetHeight());
    // In a 4-pixel-wide image texel (1, 1) is index 1 * 4 + 1 = 5, so 0xFF050A0F is expected.
    EXPECT_EQ(0xFF000000u + 5 * 0x010203u, Texel(t, 1, 1));
    t->ReleaseReference();
  }
}

TEST_F(TextureBuilderFixture, RecordPlacesFollowTheFlagsAndExtraBlocks) {
  GWTools::TpfTexture first = Texture("a", ArgbDds());
  // The two extra blocks have different lengths so that the walk to the second record has to use
  // each block's own size.
  first.extras.push_back({7, Bytes(4, 0xAA)});
  first.extras.push_back({8, Bytes(12, 0xBB)});
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    const Bytes pack = Pack({first, Texture("b", ArgbDds())}, compressed);
    const tl_uint32 size = static_cast<tl_uint32>(pack.size());
    const tl_uint8* r0 = TLTextureBuilder_TPF::FindRecord(pack.data(), size, 0);
    const tl_uint8* r1 = TLTextureBuilder_TPF::FindRecord(pack.data(), size, 1);
    ASSERT_NE(nullptr, r0);
    // FindRecord returns a pointer into the pack itself in both modes, so records stay readable
    // without decompression. The pack-wide method only moves the first record from 16 to 48.
    EXPECT_EQ(compressed ? 48 : 16, r0 - pack.data());
    // A record takes 20 bytes and an extra block 8 bytes ahead of its data: 20 + (8 + 4) + (8 +
    // 12) = 52. Compression does not change this distance.
    EXPECT_EQ(52, r1 - r0);
    EXPECT_EQ(nullptr, TLTextureBuilder_TPF::FindRecord(pack.data(), size, 2));
    TLTexture2D* t = Build2D(pack, 1);
    ASSERT_NE(nullptr, t);
    t->ReleaseReference();
  }
}

// The record's format code decides the texture's format; codes the table leaves open
// keep the file's, and a format the loader cannot make fails the build.
TEST_F(TextureBuilderFixture, FormatCodes) {
  struct Case {
    const char* what;
    Bytes image;
    tl_uint8 code;
    bool builds;
    // Compared only for cases that build; the failing ones carry D3DFMT_UNKNOWN as a filler.
    D3DFORMAT format;
  };
  // Several codes are tried on the same image, so the result depends on the code and the file
  // together. Code 0 succeeds on a file that is already DXT1 but fails on ARGB, which would have
  // to be compressed.
  const Case cases[] = {
      {"40 keeps DXT1", Dxt1Dds(), 40, true, D3DFMT_DXT1},
      {"1 keeps DXT1", Dxt1Dds(), 1, true, D3DFMT_DXT1},
      {"0 is DXT1", Dxt1Dds(), 0, true, D3DFMT_DXT1},
      {"9 converts DXT1", Dxt1Dds(), 9, true, D3DFMT_A8R8G8B8},
      {"34 converts ARGB", ArgbDds(), 34, true, D3DFMT_X8R8G8B8},
      {"255 keeps ARGB", ArgbDds(), 255, true, D3DFMT_A8R8G8B8},
      {"0 cannot compress ARGB", ArgbDds(), 0, false, D3DFMT_UNKNOWN},
      {"26 cannot make L8", ArgbDds(), 26, false, D3DFMT_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes pack = Pack({Texture("t", c.image, c.code)});
    TLTexture2D* t = Build2D(pack, 0);
    // Fatal on a mismatch, so past this line a null texture means the failure was expected.
    ASSERT_EQ(c.builds, t != nullptr);
    if (!t) continue;
    D3DSURFACE_DESC d;
    t->GetD3DTexture()->GetLevelDesc(0, &d);
    EXPECT_EQ(c.format, d.Format);
    t->ReleaseReference();
  }
}

TEST_F(TextureBuilderFixture, TypesCubeAndVolume) {
  const Bytes pack = Pack({Texture("cube", CubeDds(), 1, 1), Texture("vol", ArgbDds(), 1, 2)});
  const tl_uint32 size = static_cast<tl_uint32>(pack.size());
  // The first record is a cube, so the 2D loader gives null instead of converting it or moving on
  // to another record.
  EXPECT_EQ(nullptr, TLCreateTexture2DFromMemory(device_, pack.data(), size, nullptr));
  TLTextureCube* cube = TLCreateTextureCubeFromMemory(device_, pack.data(), size, nullptr);
  ASSERT_NE(nullptr, cube);
  EXPECT_EQ(2u, cube->GetWidth());
  D3DLOCKED_RECT r;
  // Negative Z is the last of the six faces in Direct3D's order, so it must hold the pixels
  // written for f = 5.
  ASSERT_GE(cube->GetD3DTexture()->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &r, nullptr, 0), 0);
  std::uint32_t v;
  std::memcpy(&v, r.pBits, 4);
  cube->GetD3DTexture()->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
  EXPECT_EQ(0xFF000005u, v);
  cube->ReleaseReference();

  TLTextureBuilder_TPF builder(pack.data(), size, nullptr);
  // The builder reports a cube as 2 and a volume as 1, the reverse of the codes stored in the
  // pack, where the cube was written with 1 and the volume with 2.
  EXPECT_EQ(2, builder.GetTextureType());
  // A cube texture is not adopted as a 2D one.
  ASSERT_TRUE(builder.Build(device_));
  TLTexture2D* flat = TLTexture2D::Create(device_, nullptr);
  EXPECT_FALSE(flat->Build(&builder));
  flat->ReleaseReference();

  // Volume records make nothing, and say so.
  builder.SetIndex(1);
  EXPECT_EQ(1, builder.GetTextureType());
  EXPECT_FALSE(builder.Build(device_));
  // The outputs start with a non-null pointer and a non-zero word so that the checks below prove
  // TakeTexture clears them. The address is only a marker and must not be dereferenced.
  IDirect3DBaseTexture9* made = reinterpret_cast<IDirect3DBaseTexture9*>(&builder);
  tl_uint32 word = 5;
  builder.TakeTexture(&made, &word);
  EXPECT_EQ(nullptr, made);
  EXPECT_EQ(0u, word);
  // The pack holds indices 0 and 1, so index 2 has no record and the type is -1.
  builder.SetIndex(2);
  EXPECT_EQ(-1, builder.GetTextureType());
}

TEST_F(TextureBuilderFixture, ImageFilesOutsidePacks) {
  const Bytes dds = ArgbDds();
  TLTexture2D* t = TLCreateTexture2DFromMemory(device_, dds.data(), static_cast<tl_uint32>(dds.size()), nullptr);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(1u, t->GetLevelCount());  // the file's levels
  t->ReleaseReference();
  const Bytes cubeFile = CubeDds();
  TLTextureCube* c =
      TLCreateTextureCubeFromMemory(device_, cubeFile.data(), static_cast<tl_uint32>(cubeFile.size()), nullptr);
  ASSERT_NE(nullptr, c);
  c->ReleaseReference();

  const std::uint32_t pixels[2] = {0xFF102030u, 0xFF405060u};
  std::vector<unsigned char> png;
  ASSERT_TRUE(D3D9LocalEncodePng(pixels, 2, 1, false, &png));
  TLTextureBuilder_PNG builder(png.data(), static_cast<tl_uint32>(png.size()));
  ASSERT_TRUE(builder.Build(device_));
  TLTexture2D* fromPng = TLTexture2D::Create(device_, nullptr);
  ASSERT_TRUE(fromPng->Build(&builder));
  // Only the colour channels are compared; the mask drops alpha from both sides.
  EXPECT_EQ(pixels[1] & 0xFFFFFF, Texel(fromPng, 1, 0) & 0xFFFFFF);
  fromPng->ReleaseReference();

  // Half a PNG keeps its opening bytes but loses the end of its data. Shrinking the vector changes
  // its size under the first builder, which is therefore not used again; a new one is made with
  // the new length.
  png.resize(png.size() / 2);
  TLTextureBuilder_PNG cut(png.data(), static_cast<tl_uint32>(png.size()));
  EXPECT_FALSE(cut.Build(device_));
  EXPECT_EQ(nullptr, TLCreateTexture2DFromMemory(device_, png.data(), static_cast<tl_uint32>(png.size()), nullptr));
}

// A build that fails after one that succeeded leaves no texture: neither TakeTexture
// nor an adopting texture gets the earlier one.
TEST_F(TextureBuilderFixture, AFailedBuildLeavesNoTexture) {
  Bytes pack = Pack({Texture("a", ArgbDds()), Texture("b", ArgbDds())});
  Put32(&pack, 16 + 16, 0x7FFFFFFF);  // texture a's extra blocks run past the pack: no record b
  TLTextureBuilder_TPF builder(pack.data(), static_cast<tl_uint32>(pack.size()), nullptr);
  // The index starts at 0, and building texture a does not need the damaged extra count, which
  // matters only when walking past a to reach b.
  ASSERT_TRUE(builder.Build(device_));
  builder.SetIndex(1);
  EXPECT_FALSE(builder.Build(device_));
  IDirect3DBaseTexture9* made = nullptr;
  tl_uint32 word = 0;
  EXPECT_FALSE(builder.TakeTexture(&made, &word));
  EXPECT_EQ(nullptr, made);
  TLTexture2D* adopted = TLTexture2D::Create(device_, nullptr);
  EXPECT_FALSE(adopted->Build(&builder));
  adopted->ReleaseReference();

  // The image-file builder: TakeTexture reports its last build, and a failed one is
  // not adopted.
  const std::uint32_t pixels[1] = {0xFF102030u};
  std::vector<unsigned char> png;
  ASSERT_TRUE(D3D9LocalEncodePng(pixels, 1, 1, false, &png));
  TLTextureBuilder_PNG image(png.data(), static_cast<tl_uint32>(png.size()));
  // Before the first build there is nothing to take, and the call says so.
  EXPECT_FALSE(image.TakeTexture(&made, &word));
  ASSERT_TRUE(image.Build(device_));
  EXPECT_TRUE(image.TakeTexture(&made, &word));
  EXPECT_NE(nullptr, made);
  // The image is good, so a null device is used to make the second build fail.
  EXPECT_FALSE(image.Build(nullptr));
  // made still holds the pointer from the successful call, so the null check that follows shows
  // that a refused TakeTexture clears it.
  EXPECT_FALSE(image.TakeTexture(&made, &word));
  EXPECT_EQ(nullptr, made);
  adopted = TLTexture2D::Create(device_, nullptr);
  EXPECT_FALSE(adopted->Build(&image));
  adopted->ReleaseReference();
}

// Damaged packs: each fails its build with nothing made, and nothing outside the bytes
// is read (the sanitizers watch the reads; every pack lives in a buffer of its own size).
TEST_F(TextureBuilderFixture, MalformedPacksFail) {
  GWTools::TpfTexture extra = Texture("a", ArgbDds());
  extra.extras.push_back({0, Bytes(4, 1)});
  const Bytes good = Pack({extra, Texture("b", ArgbDds())});
  const Bytes packed = Pack({Texture("a", ArgbDds())}, true);
  // Offsets of the two records in good: a 16-byte header, then a's 20-byte record and its extra
  // block of 8 + 4 bytes, which puts b at 48. Changing a's extras means changing r1.
  const size_t r0 = 16, r1 = 16 + 20 + 12;
  struct Case {
    const char* what;
    Bytes pack;
    tl_uint32 index;
  };
  std::vector<Case> cases;
  // Each case works on its own copy of the base pack, so edits do not add up and a failure points
  // at one changed field.
  auto edit = [&](const char* what, const Bytes& base, tl_uint32 index, auto&& change) {
    Bytes b = base;
    change(b);
    cases.push_back({what, b, index});
  };
  edit("byte 12 set", good, 0, [](Bytes& b) { b[12] = 1; });
  edit("bad magic", good, 0, [](Bytes& b) { b[2] = 'X'; });
  edit("no textures", good, 0, [](Bytes& b) { Put32(&b, 8, 0); });
  // Index 2 is below the claimed count, yet the pack holds two records, so a range check against
  // the count alone would let it through.
  edit("count past the records", good, 2, [](Bytes& b) { Put32(&b, 8, 400000000); });
  // This is the length word of a's extra block, whose data starts at 44. In 32-bit arithmetic 44 +
  // 0xFFFFFFF0 wraps to 28, back inside the pack, so a wrapped end would look valid. Index 1 is
  // asked for because only the walk to b passes this block.
  edit("extra block past the end", good, 1, [&](Bytes& b) { Put32(&b, r0 + 24, 0xFFFFFFF0u); });
  edit("extra count past the end", good, 1, [&](Bytes& b) { Put32(&b, r0 + 16, 0x7FFFFFFF); });
  edit("payload offset past the end", good, 1, [&](Bytes& b) { Put32(&b, r1, 0xFFFFFFF0u); });
  edit("payload size past the end", good, 1, [&](Bytes& b) { Put32(&b, r1 + 4, Get32(b, r1 + 4) + 1); });
  // Four bytes less is one 32-bit pixel missing: the range lies inside the pack, but the image in
  // it is incomplete.
  edit("payload cut short", good, 1, [&](Bytes& b) { Put32(&b, r1 + 4, Get32(b, r1 + 4) - 4); });
  // The flag announces a compressed container while the payload is still a bare DDS file.
  edit("stream flag on a plain payload", good, 1, [&](Bytes& b) { b[r1 + 11] = 2; });
  edit("unknown type", good, 1, [&](Bytes& b) { b[r1 + 9] = 3; });
  edit("unknown pack method", packed, 0, [](Bytes& b) { std::memcpy(b.data() + 20, "XXXX", 4); });
  // In the compressed pack the first record sits at 48 and begins with its payload's offset; the
  // word at that offset is the decoded size. Hence one Get32 finds the field, and the next two
  // cases nest a second to read its value.
  edit("decoded size huge", packed, 0, [](Bytes& b) { Put32(&b, Get32(b, 48), 0xFFFFFFFFu); });
  edit("decoded size larger than the data", packed, 0, [](Bytes& b) { Put32(&b, Get32(b, 48), Get32(b, Get32(b, 48)) + 8); });
  // A size that is too small has to fail as well as one too large: the decoded data must match the
  // stated size exactly.
  edit("decoded size smaller than the data", packed, 0, [](Bytes& b) { Put32(&b, Get32(b, 48), Get32(b, Get32(b, 48)) - 8); });
  edit("compressed bytes damaged", packed, 0, [](Bytes& b) { b[Get32(b, 48) + 8] ^= 0x5A; });
  // Prefixes of 0, 7, 14 bytes and so on, always shorter than the whole pack. The empty one may
  // hand the builder a null data pointer with size 0.
  for (size_t cut = 0; cut < good.size(); cut += 7) cases.push_back({"cut", Bytes(good.begin(), good.begin() + cut), 1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The truncated packs share the name "cut", so the size is what tells them apart in a failure
    // message.
    SCOPED_TRACE(c.pack.size());
    TLTextureBuilder_TPF builder(c.pack.data(), static_cast<tl_uint32>(c.pack.size()), nullptr);
    builder.SetIndex(c.index);
    EXPECT_FALSE(builder.Build(device_));
    IDirect3DBaseTexture9* made = nullptr;
    tl_uint32 word = 0;
    builder.TakeTexture(&made, &word);
    EXPECT_EQ(nullptr, made);
  }
  // The unchanged packs build.
  TLTexture2D* t = Build2D(good, 1);
  // Building both bases unedited shows that the failures above come from the edits and not from
  // the packs themselves.
  EXPECT_NE(nullptr, t);
  if (t) t->ReleaseReference();
  t = Build2D(packed, 0);
  EXPECT_NE(nullptr, t);
  if (t) t->ReleaseReference();

  // A name that runs to the end of the pack has none.
  Bytes unterminated = good;
  // The word at 12 in a record is its name's offset. It is pointed at the pack's last byte, which
  // is then made non-zero, so the name has no terminator inside the buffer.
  Put32(&unterminated, r1 + 12, static_cast<tl_uint32>(unterminated.size() - 1));
  unterminated.back() = 'x';
  TLTextureBuilder_TPF named(unterminated.data(), static_cast<tl_uint32>(unterminated.size()), nullptr);
  named.SetIndex(1);
  EXPECT_EQ(nullptr, named.GetTextureName());
  // 15 bytes is one short of the 16-byte header, so even a correct magic is not enough.
  EXPECT_FALSE(TLTextureBuilder_TPF::IsTPF(good.data(), 15));
}

// With GW_WRITE_FUZZ_CORPUS set to the source tree, writes the seeds of the pack
// builder's fuzz harness with the pack writer.
TEST(TextureBuilderSeeds, FuzzSeeds) {
  const char* top = std::getenv("GW_WRITE_FUZZ_CORPUS");
  // The skip leaves the test here, so an ordinary run writes no files.
  if (!top) GTEST_SKIP() << "GW_WRITE_FUZZ_CORPUS not set";
  // The corpus directory must exist already, since opening a stream creates no directories. The
  // temporary stream is closed at the end of the statement, so each file is complete when the call
  // returns.
  auto write = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream(std::string(top) + "/ClassLibrary/Core/Graphics/fuzz/corpus/gw_graphics_tpf/" + name,
                  std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  // Format code 9 and two extra blocks of different lengths give the seed a record that needs
  // conversion and a longer walk to the second texture.
  GWTools::TpfTexture extra = Texture("argb", ArgbDds(), 9);
  extra.extras.push_back({1, Bytes(4, 0x11)});
  extra.extras.push_back({2, Bytes(12, 0x22)});
  write("plain-two.tpf", Pack({extra, Texture("dxt1", Dxt1Dds(), 0)}));
  write("pack-deflate.tpf", Pack({Texture("argb", ArgbDds()), Texture("dxt1", Dxt1Dds(), 40)}, true));
  GWTools::TpfTexture streamed = Texture("streamed", ArgbDds());
  streamed.streamCompressed = true;
  // One seed joins a cube, a texture compressed on its own and a volume, so changing only the
  // index reaches three different outcomes.
  write("stream-and-cube.tpf", Pack({Texture("cube", CubeDds(), 1, 1), streamed, Texture("vol", ArgbDds(), 1, 2)}));
  const std::uint32_t pixels[2] = {0xFF102030u, 0xFF405060u};
  std::vector<unsigned char> png;
  ASSERT_TRUE(D3D9LocalEncodePng(pixels, 2, 1, false, &png));
  // Here the record's image is a PNG, where the other seeds hold DDS files.
  write("png.tpf", Pack({Texture("png", Bytes(png.begin(), png.end()))}));
}

}  // namespace texture_builder_test
