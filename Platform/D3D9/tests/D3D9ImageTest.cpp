/*
 * Builds small DDS and PNG files in memory, feeds them to the D3DX texture loaders and checks the
 * format, level count, texels and error codes that come back. The loader tests make a headless
 * Device first, pass bytes from the helpers or the PNG encoder to a load call, then read texels
 * back through Texel. Two tests at the end need no device: they drive d3d9img::ReadDds and
 * ConvertTo directly to check byte bounds. One more test writes some of the same images to disk as
 * fuzz seeds, and is skipped unless an environment variable names the target.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Image.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/D3D9/tests/D3D9ImageTestSupport.h"
#include "Platform/Window/Win32Window.h"

namespace d3d9_image_test {

// Owns the interface and a windowed device for one test. Tests declare it first and release their
// textures before it goes out of scope; the destructor then drops the device ahead of the
// interface that made it and resets the window state.
struct Device {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  Device() {
    WindowLocalSetHeadless(true);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = 4;
    pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    EXPECT_EQ(S_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device));
  }
  ~Device() {
    device->Release();
    d3d->Release();
    WindowLocalReset();
  }
};

// Works for 32-bit formats, since x is scaled by 4 bytes. Rows are stepped by the locked Pitch,
// which may be larger than width * 4.
std::uint32_t Texel(IDirect3DTexture9* t, UINT level, UINT x, UINT y) {
  D3DSURFACE_DESC d;
  t->GetLevelDesc(level, &d);
  D3DLOCKED_RECT r;
  t->LockRect(level, &r, nullptr, D3DLOCK_READONLY);
  std::uint32_t v;
  std::memcpy(&v, static_cast<unsigned char*>(r.pBits) + y * r.Pitch + x * 4, 4);
  t->UnlockRect(level);
  return v;
}

// A 4x2 A8R8G8B8 DDS of one level: a gradient of known values.
std::vector<unsigned char> Argb4x2() {
  // Rows are stored one after the other, so the left 2x2 block is 00, 04, 10, 14 with alpha FF and
  // the right one 08, 0C, 18, 1C with alpha 80. The mip checks rely on this split.
  std::vector<unsigned char> dds = gwtest::DdsHeader(4, 2, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false);
  gwtest::AppendPixels32(&dds, {0xFF000000, 0xFF040404, 0x80080808, 0x800C0C0C, 0xFF101010, 0xFF141414,
                                0x80181818, 0x801C1C1C});
  return dds;
}

// A 4x4 DXT1 block: colour 0 pure red, colour 1 pure blue, every texel index 0 except
// texel 1 (index 1).
std::vector<unsigned char> Dxt1Red() {
  std::vector<unsigned char> dds = gwtest::DdsHeader(4, 4, 1, D3DFMT_DXT1, 0, 0, 0, 0, 0, false);
  // The two RGB565 end colours are little-endian: 00 F8 is 0xF800 (red) and 1F 00 is 0x001F
  // (blue). Indices take two bits per texel from the low end, so 0x04 gives texel 0 index 0 and
  // texel 1 index 1. The first colour being the larger selects the opaque four-colour mode.
  const unsigned char block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x04, 0, 0, 0};
  dds.insert(dds.end(), block, block + 8);
  return dds;
}

TEST(D3DXTextureLoaders, DdsKeepsOrConvertsItsFormatAndFillsMissingLevels) {
  Device f;
  const std::vector<unsigned char> dds = Argb4x2();
  IDirect3DTexture9* t = nullptr;
  // D3DFMT_UNKNOWN takes the format from the file, and D3DX_DEFAULT levels asks for a full chain,
  // so the two levels the file lacks must be filtered from level 0.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(f.device, dds.data(), static_cast<UINT>(dds.size()),
                                                      D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT, 0,
                                                      D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                      nullptr, nullptr, &t));
  ASSERT_EQ(3u, t->GetLevelCount()) << "4x2 -> 2x1 -> 1x1";
  D3DSURFACE_DESC d;
  t->GetLevelDesc(0, &d);
  EXPECT_EQ(D3DFMT_A8R8G8B8, d.Format);
  EXPECT_EQ(0x800C0C0Cu, Texel(t, 0, 3, 0));
  // Box filter: each texel of level 1 the rounded mean of its 2x2 block.
  EXPECT_EQ((0xFFu + 0xFF + 0xFF + 0xFF) / 4 << 24 | 0x0A0A0A, Texel(t, 1, 0, 0));
  // Right block: (0x08 + 0x0C + 0x18 + 0x1C) / 4 = 72 / 4 = 18 = 0x12, with alpha 0x80 throughout.
  EXPECT_EQ(0x80121212u, Texel(t, 1, 1, 0));
  t->Release();

  // From the file's levels; a different 32-bit format is made, others fail.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(f.device, dds.data(), static_cast<UINT>(dds.size()), 0, 0,
                                                      D3DX_FROM_FILE, 0, D3DFMT_A8B8G8R8, D3DPOOL_MANAGED, 0, 0, 0,
                                                      nullptr, nullptr, &t));
  EXPECT_EQ(1u, t->GetLevelCount());
  EXPECT_EQ(0x80080808u, Texel(t, 0, 2, 0));
  t->Release();
  EXPECT_EQ(D3DERR_NOTAVAILABLE,
            D3DXCreateTextureFromFileInMemoryEx(f.device, dds.data(), static_cast<UINT>(dds.size()), 0, 0,
                                                D3DX_FROM_FILE, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0, 0, 0, nullptr,
                                                nullptr, &t));
  // The pointer still held the texture released above, so null here shows that a failing call
  // clears its output.
  EXPECT_EQ(nullptr, t);

  // DXT1 into a 32-bit colour format.
  const std::vector<unsigned char> dxt = Dxt1Red();
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(f.device, dxt.data(), static_cast<UINT>(dxt.size()), 0, 0,
                                                      D3DX_FROM_FILE, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, 0, 0, 0,
                                                      nullptr, nullptr, &t));
  // Five-bit red 31 widens to 255, and the X byte reads back as FF.
  EXPECT_EQ(0xFFFF0000u, Texel(t, 0, 0, 0));
  EXPECT_EQ(0xFF0000FFu, Texel(t, 0, 1, 0));
  t->Release();
}

TEST(D3DXTextureLoaders, CubeMapsLoadAsCubesOnly) {
  Device f;
  std::vector<unsigned char> dds = gwtest::DdsHeader(2, 2, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, true);
  // Faces are stored in the order +X, -X, +Y, -Y, +Z, -Z, and each is filled with its own index,
  // so the -Z face read below must hold 5.
  for (std::uint32_t face = 0; face < 6; ++face) gwtest::AppendPixels32(&dds, {face, face, face, face});
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateCubeTextureFromFileInMemoryEx(f.device, dds.data(), static_cast<UINT>(dds.size()),
                                                          D3DX_DEFAULT, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN,
                                                          D3DPOOL_MANAGED, 0, 0, 0, nullptr, nullptr, &cube));
  D3DLOCKED_RECT r;
  cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &r, nullptr, D3DLOCK_READONLY);
  std::uint32_t v;
  std::memcpy(&v, r.pBits, 4);
  cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
  EXPECT_EQ(5u, v) << "the stored bytes, the unused X byte included";
  cube->Release();
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(D3DERR_NOTAVAILABLE, D3DXCreateTextureFromFileInMemory(f.device, dds.data(),
                                                                   static_cast<UINT>(dds.size()), &t));
}

TEST(D3DXTextureLoaders, PngLoadsWithItsAlpha) {
  Device f;
  const std::uint32_t pixels[6] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0xFFD0E0F0, 0x7F010203};
  // The same pixels are encoded with and without an alpha channel. Without one, 0x80405060 comes
  // back as 0xFF405060 in an X8 format. The width stays 3 rather than being rounded up to 4, and
  // the chain is 3x2, 1x1.
  for (bool alpha : {true, false}) {
    std::vector<unsigned char> png;
    ASSERT_TRUE(D3D9LocalEncodePng(pixels, 3, 2, alpha, &png));
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemory(f.device, png.data(), static_cast<UINT>(png.size()), &t));
    D3DSURFACE_DESC d;
    t->GetLevelDesc(0, &d);
    EXPECT_EQ(alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, d.Format);
    EXPECT_EQ(3u, d.Width);
    EXPECT_EQ(2u, t->GetLevelCount());
    EXPECT_EQ(alpha ? 0x80405060u : 0xFF405060u, Texel(t, 0, 1, 0));
    t->Release();
  }
}

TEST(D3DXTextureLoaders, MalformedFilesFailCleanly) {
  Device f;
  const std::vector<unsigned char> good = Argb4x2();
  // Each case cuts the 160-byte file to `keep` bytes, then overwrites four bytes at `at`. The
  // offsets are DDS header fields: 4 header size, 8 flags, 16 width, 92 red mask, 112 the cube and
  // volume bits. Damaged data expects INVALIDDATA, while a well-formed but unsupported kind
  // expects NOTAVAILABLE.
  struct Case {
    const char* name;
    size_t keep;                // bytes kept
    size_t at;                  // byte patched (0: none)
    std::uint32_t value;
    HRESULT result;
  } const cases[] = {
      {"truncated pixels", good.size() - 1, 0, 0, D3DXERR_INVALIDDATA},
      {"header only", 128, 0, 0, D3DXERR_INVALIDDATA},
      {"short header", 100, 0, 0, D3DXERR_INVALIDDATA},
      {"bad header size", good.size(), 4, 123, D3DXERR_INVALIDDATA},
      {"zero width", good.size(), 16, 0, D3DXERR_INVALIDDATA},
      {"huge width", good.size(), 16, 0x10000000, D3DXERR_INVALIDDATA},
      {"volume", good.size(), 112, 0x200000, D3DERR_NOTAVAILABLE},
      {"partial cube", good.size(), 112, 0x600, D3DERR_NOTAVAILABLE},
      {"unknown masks", good.size(), 92, 0x1234, D3DERR_NOTAVAILABLE},
      {"mip count past the data", good.size(), 8, 0x21007, D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> bytes(good.begin(), good.begin() + static_cast<long>(c.keep));
    if (c.at) std::memcpy(bytes.data() + c.at, &c.value, 4);
    // The flags patched at 8 declare a mip count, so the count at 28 is set as well: five levels,
    // where the file holds the pixels of one.
    if (c.at == 8) std::memcpy(bytes.data() + 28, "\x05\0\0\0", 4);
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(c.result, D3DXCreateTextureFromFileInMemoryEx(f.device, bytes.data(), static_cast<UINT>(bytes.size()),
                                                            0, 0, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                            0, 0, 0, nullptr, nullptr, &t))
        << c.name;
    EXPECT_EQ(nullptr, t) << c.name;
  }
  std::vector<unsigned char> png;
  const std::uint32_t pixel = 0xFF00FF00;
  ASSERT_TRUE(D3D9LocalEncodePng(&pixel, 1, 1, false, &png));
  // The closing IEND chunk takes 12 bytes and the chunk before it ends in a 4-byte CRC, so 20
  // bytes reach 4 bytes into the data.
  png.resize(png.size() - 20);  // cut into the image data
  IDirect3DTexture9* t = nullptr;
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileInMemory(f.device, png.data(), static_cast<UINT>(png.size()), &t));
  const char text[] = "not an image";
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileInMemory(f.device, text, sizeof text, &t));
}

// With GW_WRITE_FUZZ_CORPUS set to the source tree, writes the seeds of the DDS and PNG
// fuzz harnesses.
TEST(D3DXTextureLoaders, FuzzSeeds) {
  const char* top = std::getenv("GW_WRITE_FUZZ_CORPUS");
  if (!top) GTEST_SKIP() << "GW_WRITE_FUZZ_CORPUS not set";
  // The stream is a temporary, so the file is flushed and closed when the statement ends. The
  // corpus directories must exist already, as ofstream does not create them.
  auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream(std::string(top) + "/Platform/D3D9/fuzz/corpus/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("gw_d3d9_dds/argb-4x2.dds", Argb4x2());
  write("gw_d3d9_dds/dxt1-4x4.dds", Dxt1Red());
  std::vector<unsigned char> cube = gwtest::DdsHeader(1, 1, 1, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0, true);
  for (std::uint32_t face = 0; face < 6; ++face) gwtest::AppendPixels32(&cube, {face});
  write("gw_d3d9_dds/cube-1x1.dds", cube);
  const std::uint32_t pixels[4] = {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0};
  std::vector<unsigned char> png;
  ASSERT_TRUE(D3D9LocalEncodePng(pixels, 2, 2, true, &png));
  write("gw_d3d9_png/rgba-2x2.png", png);
  ASSERT_TRUE(D3D9LocalEncodePng(pixels, 4, 1, false, &png));
  write("gw_d3d9_png/rgb-4x1.png", png);
}

}  // namespace d3d9_image_test

// One-byte formats convert without reading past the level: the last pixel is the last
// byte of the file.
TEST(D3DXTextureLoaders, OneBytePixelsConvertToTheirLastByte) {
  struct Case {
    const char* name;
    std::uint32_t flags, r, a;
    std::uint32_t expected[3];
  } const cases[] = {
      {"L8", 0x20000, 0xFF, 0, {0xFF101010u, 0xFF202020u, 0xFF303030u}},
      {"A8", 0x2, 0, 0xFF, {0x10000000u, 0x20000000u, 0x30000000u}},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> dds = gwtest::DdsHeader(3, 1, 1, 0, 8, c.r, 0, 0, c.a, false);
    // DdsHeader marks a mask format as RGB; the flags at 80 are replaced to say luminance
    // (0x20000) or alpha alone (0x2). Luminance 0x10 then becomes opaque grey 0xFF101010, and
    // alpha 0x10 becomes 0x10000000.
    std::memcpy(dds.data() + 80, &c.flags, 4);
    dds.insert(dds.end(), {0x10, 0x20, 0x30});
    d3d9img::Image image;
    ASSERT_EQ(S_OK, d3d9img::ReadDds(dds.data(), dds.size(), &image)) << c.name;
    ASSERT_TRUE(d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8)) << c.name;
    ASSERT_EQ(12u, image.Level(0, 0).size()) << c.name;
    for (int i = 0; i < 3; ++i) {
      std::uint32_t v = 0;
      std::memcpy(&v, image.Level(0, 0).data() + 4 * i, 4);
      EXPECT_EQ(c.expected[i], v) << c.name << " pixel " << i;
    }
  }
}

// A level shorter than its size says is refused rather than read past.
TEST(D3DXTextureLoaders, ShortLevelIsNotConverted) {
  d3d9img::Image image;
  image.format = D3DFMT_R5G6B5;
  image.width = 4;
  image.height = 4;
  image.faces = 1;
  image.levels = 1;
  // A 4x4 level at two bytes per pixel needs 32 bytes, so 31 is one short.
  image.data.emplace_back(31, 0);
  EXPECT_FALSE(d3d9img::ConvertTo(&image, D3DFMT_A8R8G8B8));
}
