// The environment-map maker's graphics-thread entity: 0x807A reads the capture cube back
// (a render target through a system-memory copy), filters it, adds the registered map,
// writes the destination cube and saves it; mismatched or missing cubes and short
// payloads change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Platform/D3D9/D3D9.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GIMapMakerEntity.h"
#include "Source/DrawRender/GIMapMakerMath.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace gimap_entity_test {

using namespace NS_ZARN;
using TLHG::HGSystem;

// Sends filter commands to a maker entity over small cubes and compares the destination with the
// same filter run directly in memory. Fill writes the source faces, Send records and replays the
// command, Read fetches the result and Expected computes the reference. A maker subclass logs each
// save into the fixture's list, so paths and faces can be checked without touching a disk. The
// filter's own arithmetic is not judged here, since both sides call it.
constexpr tl_int32 kEdge = 4;
constexpr size_t kTexels = kEdge * kEdge;
// One cube face as kTexels words, row after row without padding.
typedef std::vector<tl_uint32> Face;

// Notes what would be saved instead of writing it.
struct Saved {
  std::string path;
  std::vector<Face> faces;
};
// Only the final write is replaced; building the path and filtering run as in the base class.
class NotingMakerEntity : public GIMapMakerEntity {
 public:
  NotingMakerEntity(HGSystem* s, tl_uint32 h, const char16_t* name, std::vector<Saved>* log)
      : GIMapMakerEntity(s, h, name), log_(log) {}

 protected:
  bool WriteTga(const std::string& path, const tl_uint32* const faces[6], tl_int32 edge) override {
    Saved s{path, {}};
    // Copies the texels, so the log stays valid after the command's buffers are gone. The cast
    // makes the multiplication run in size_t.
    for (int f = 0; f < 6; ++f) s.faces.emplace_back(faces[f], faces[f] + static_cast<size_t>(edge) * edge);
    log_->push_back(s);
    return true;
  }

 private:
  // Not owned: the log must outlive the entity.
  std::vector<Saved>* log_;
};
class NotingMakerSeed : public TLHG::HGEntitySeed {
 public:
  NotingMakerSeed(const char16_t* name, std::vector<Saved>* log) : name_(name), log_(log) {}
  TLHG::HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    return MakeEntity<NotingMakerEntity>(s, h, name_, log_);
  }

 private:
  // Kept as a bare pointer until CreateEntity runs at replay, so the name must live that long. The
  // tests pass string literals.
  const char16_t* name_;
  std::vector<Saved>* log_;
};

// A render-target cube of the capture's surface format (X8R8G8B8), made on the device.
class RenderCubeSeed : public TLHG::HGEntitySeed {
 public:
  explicit RenderCubeSeed(tl_uint32 edge) : edge_(edge) {}
  TLHG::HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override {
    TLGR::TLDrawDevice* d = s->GetDrawDevice();
    TLGR::TLTextureCube* cube = d->GetFactory()->CreateTextureCube(d);
    // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(cube->CreateRenderTarget(edge_, 7, 1, nullptr, nullptr));
    return MakeEntity<TLHG::HGTextureEntity>(s, h, cube);
  }

 private:
  tl_uint32 edge_;
};

class GIMapEntityTest : public drawtest::DrawFixture {
 protected:
  // The handle must name a live texture entity holding a cube, as neither the lookup nor the cast
  // is checked.
  TLGR::TLTextureCube* Cube(tl_uint32 handle) {
    return static_cast<TLGR::TLTextureCube*>(Get<TLHG::HGTextureEntity>(handle)->GetTexture());
  }
  // A lockable cube of the code, each face filled with its own texel pattern.
  tl_uint32 PlainCube(tl_uint32 edge, tl_uint32 code) { return Make<TLHG::HGTextureEntitySeed_Cube>(edge, code, 1u); }
  // No two texels of a cube are equal, so swapped faces, rows or columns would show. Face 1, texel
  // 2 on base 0x00102030 gives 0x00102030 + 0x00101000 + 0x000A060A = 0x002A363A.
  static Face Pattern(int face, tl_uint32 base) {
    Face out(kTexels);
    for (size_t i = 0; i < kTexels; ++i) out[i] = base + static_cast<tl_uint32>(face * 0x101000 + i * 0x050305);
    return out;
  }
  // Expects cubes of kEdge with four bytes a texel. A failed assertion leaves only this helper,
  // not the calling test.
  void Fill(tl_uint32 handle, const Face (&faces)[6]) {
    IDirect3DCubeTexture9* cube = Cube(handle)->GetD3DTexture();
    for (int f = 0; f < 6; ++f) {
      const auto face = static_cast<D3DCUBEMAP_FACES>(f);
      D3DLOCKED_RECT locked = {};
      // A failed lock is no error here: render targets cannot be locked, and so select the upload
      // path below.
      if (cube->LockRect(face, 0, &locked, nullptr, 0) >= 0) {
        // Row by row, because the locked pitch may be larger than the 16 bytes of a row.
        for (int y = 0; y < kEdge; ++y)
          std::memcpy(static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch, faces[f].data() + y * kEdge, kEdge * 4);
        cube->UnlockRect(face, 0);
        continue;
      }
      // A render target: through an uploaded copy.
      IDirect3DSurface9* target = nullptr;
      IDirect3DSurface9* upload = nullptr;
      ASSERT_EQ(S_OK, cube->GetCubeMapSurface(face, 0, &target));
      // UpdateSurface copies from system memory to the default pool and needs equal formats, hence
      // the render cube's X8R8G8B8.
      ASSERT_EQ(S_OK, D3D()->CreateOffscreenPlainSurface(kEdge, kEdge, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &upload,
                                                         nullptr));
      ASSERT_EQ(S_OK, upload->LockRect(&locked, nullptr, 0));
      for (int y = 0; y < kEdge; ++y)
        std::memcpy(static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch, faces[f].data() + y * kEdge, kEdge * 4);
      upload->UnlockRect();
      ASSERT_EQ(S_OK, D3D()->UpdateSurface(upload, nullptr, target, nullptr));
      // Both surfaces carry a reference obtained above; keeping one would hold the device's
      // resources.
      upload->Release();
      target->Release();
    }
  }
  // Has no path for render targets, so it is used on plain cubes only.
  std::vector<Face> Read(tl_uint32 handle) {
    std::vector<Face> out;
    IDirect3DCubeTexture9* cube = Cube(handle)->GetD3DTexture();
    for (int f = 0; f < 6; ++f) {
      const auto face = static_cast<D3DCUBEMAP_FACES>(f);
      D3DLOCKED_RECT locked = {};
      // A face that cannot be locked keeps this filler and so fails the comparison instead of
      // passing as black.
      Face texels(kTexels, 0xDEADBEEF);
      if (cube->LockRect(face, 0, &locked, nullptr, D3DLOCK_READONLY) >= 0) {
        for (int y = 0; y < kEdge; ++y)
          std::memcpy(texels.data() + y * kEdge, static_cast<tl_uint8*>(locked.pBits) + y * locked.Pitch, kEdge * 4);
        cube->UnlockRect(face, 0);
      }
      out.push_back(texels);
    }
    return out;
  }
  // A complete valid command; tests change single fields to reach other cases.
  GIMapConvolveCommand Command(tl_uint32 source, tl_uint32 additive, tl_uint32 destination) {
    GIMapConvolveCommand c;
    c.source = source;
    c.additive = additive;
    c.destination = destination;
    c.edge = kEdge;
    c.exponent = 50.0f;
    // Block 1 and entity 42 as 1 x 10000 + 42, which the file name shows as 01_0042.
    c.number = 10042;
    c.slot = 2;
    c.runTime[2] = 14 | (11 << 22) | (4 << 29);  // 2014-11-(4 + 8 x 3)
    // The low two bits are the day's upper part. Hour 9 starts at bit 2, minute 5 at bit 7 and
    // second 7 at bit 13, which the folder shows as 90507, the hour without a leading zero.
    c.runTime[3] = 3 | (9 << 2) | (5 << 7) | (7 << 13);
    c.contrast = 1.2f;
    c.colourScale[1] = 0.5f;
    return c;
  }
  // What the filter gives for these faces, computed in memory.
  static std::vector<Face> Expected(const Face (&source)[6], const Face* additive, const GIMapConvolveCommand& c,
                                    bool morton = false) {
    const tl_uint32* src[6];
    GIMapAdditiveFace add[6];
    Face out[6];
    tl_uint32* dst[6];
    for (int f = 0; f < 6; ++f) {
      src[f] = source[f].data();
      if (additive) add[f] = {additive[f].data(), kEdge, kEdge, morton};
      // Sized before its address is taken; a later resize would leave the pointer stale.
      out[f].assign(kTexels, 0);
      dst[f] = out[f].data();
    }
    // Takes its parameters from the command, so a field the entity read wrongly would make the two
    // results differ.
    GIMapFilterParams p;
    p.edge = c.edge;
    p.exponent = c.exponent;
    p.scale = c.scale;
    p.contrast = c.contrast;
    for (int i = 0; i < 4; ++i) p.colourScale[i] = c.colourScale[i];
    // Without an additive cube the add array stays unfilled, and null is passed in its place.
    EXPECT_TRUE(GIMapConvolve(src, additive ? add : nullptr, p, dst));
    return std::vector<Face>(out, out + 6);
  }
  void Send(tl_uint32 maker, const GIMapConvolveCommand& c) {
    WriteGIMapConvolve(W(), maker, c);
    Replay();
  }

  // The fixture is built anew for each test, so the log starts empty.
  std::vector<Saved> saved_;
};

TEST_F(GIMapEntityTest, FiltersARenderTargetCaptureIntoTheDestinationAndSavesIt) {
  const tl_uint32 maker = Make<NotingMakerSeed>(u"ABC", &saved_);
  const tl_uint32 source = Make<RenderCubeSeed>(static_cast<tl_uint32>(kEdge));
  const tl_uint32 destination = PlainCube(kEdge, 45);
  // The capture's format differs from the destination's 45, so the entity has to accept both.
  ASSERT_EQ(47u, Cube(source)->GetFormat());
  Face faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = Pattern(f, 0x00102030);
  Fill(source, faces);

  const GIMapConvolveCommand c = Command(source, 0, destination);
  Send(maker, c);
  const std::vector<Face> expected = Expected(faces, nullptr, c);
  EXPECT_EQ(expected, Read(destination));
  ASSERT_EQ(1u, saved_.size());
  // Slot 2 is a specular slot and is written as the suffix 1; the folder comes from the command's
  // run time.
  EXPECT_EQ("cap_EnvLightMap:/ABC_141128_90507\\GI_EnvSpc_ABC_01_0042_1.tga", saved_[0].path);
  EXPECT_EQ(expected, saved_[0].faces);
}

TEST_F(GIMapEntityTest, TheRegisteredMapIsAddedAndASingleCaptureIsNamedByTheClock) {
  TLDateTime now;
  now.Set(2014, 11, 28, 5, 21, 4, 59, 0, false, false);
  // The override points to a local, so it is cleared again once the command has run.
  GIMapMakerEntity::SetClockOverride(&now);
  const tl_uint32 maker = Make<NotingMakerSeed>(u"m10", &saved_);
  const tl_uint32 source = PlainCube(kEdge, 45);
  const tl_uint32 additive = PlainCube(kEdge, 45);
  const tl_uint32 destination = PlainCube(kEdge, 45);
  Face faces[6], extra[6];
  for (int f = 0; f < 6; ++f) {
    faces[f] = Pattern(f, 0x00304050);
    // Faces in reverse order, so that adding the wrong face would change the result.
    extra[f] = Pattern(5 - f, 0x00010203);
  }
  Fill(source, faces);
  Fill(additive, extra);

  GIMapConvolveCommand c = Command(source, additive, destination);
  // A negative number selects the debug name. In the slot, 0x10000000 marks EnvSpc and the
  // remaining 7 becomes 007.
  c.number = -1;
  c.slot = 0x10000007;
  Send(maker, c);
  GIMapMakerEntity::SetClockOverride(nullptr);
  // Code 45 has a linear twin (46), so the registered map is read in Morton order.
  const std::vector<Face> expected = Expected(faces, extra, c, true);
  // Guards the test itself: if linear reading or no addition gave the same texels, the match below
  // would prove nothing.
  EXPECT_NE(expected, Expected(faces, extra, c, false));
  EXPECT_NE(expected, Expected(faces, nullptr, c));
  EXPECT_EQ(expected, Read(destination));
  ASSERT_EQ(1u, saved_.size());
  // Only the file name uses the clock, 21:04:59; the folder keeps the run time.
  EXPECT_EQ("cap_EnvLightMap:/m10_141128_90507\\GIdbg_EnvSpc_m10_007_FrCam210459.tga", saved_[0].path);
}

TEST_F(GIMapEntityTest, WhatCannotBeFilteredLeavesTheDestinationAlone) {
  const tl_uint32 maker = Make<NotingMakerSeed>(u"ABC", &saved_);
  const tl_uint32 source = PlainCube(kEdge, 45);
  const tl_uint32 destination = PlainCube(kEdge, 45);
  const tl_uint32 larger = PlainCube(2 * kEdge, 45);
  const tl_uint32 wrongFormat = PlainCube(kEdge, 16);  // R5G6B5: the same edge, half the bytes
  const tl_uint32 flat = Make<TLHG::HGTextureEntitySeed_2D>(4u, 4u, 45u, 1u);
  Face faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = Pattern(f, 0x00405060);
  Fill(source, faces);
  // The destination was never filled, so whatever it holds now is what must remain.
  const std::vector<Face> before = Read(destination);

  // Each case spoils one thing in an otherwise valid command.
  struct Case {
    const char* what;
    tl_uint32 source, destination;
    tl_int32 edge;
  } cases[] = {
      {"no source", 0, destination, kEdge},
      {"unknown destination", source, 0x7FFF0001, kEdge},
      {"a 2D texture", flat, destination, kEdge},
      {"another edge", source, larger, kEdge},
      {"a source that cannot be filtered", wrongFormat, destination, kEdge},
      {"a payload edge the cubes do not have", source, destination, 32},
  };
  for (const Case& k : cases) {
    GIMapConvolveCommand c = Command(k.source, 0, k.destination);
    c.edge = k.edge;
    Send(maker, c);
    EXPECT_EQ(before, Read(destination)) << k.what;
  }
  // A save in any of the cases above would have left an entry, including those that name another
  // destination.
  EXPECT_TRUE(saved_.empty());

  // A payload cut short is handled and does nothing.
  auto* entity = Get<GIMapMakerEntity>(maker);
  // Stops after the edge, so the exponent and all that follows are absent.
  const Dispatched d = Dispatch(entity, kCmdGIMapConvolve, [&](TLHG::HGCommandWriter* w) {
    w->PutU32(source);
    w->PutU32(0);
    w->PutU32(destination);
    w->PutU32(kEdge);
  });
  EXPECT_TRUE(d.handled);
  EXPECT_EQ(before, Read(destination));
  // A neighbouring command number is reported as not handled, unlike the short payload.
  EXPECT_FALSE(Dispatch(entity, 0x8079, nullptr).handled);
}

TEST_F(GIMapEntityTest, AnAreaNameThatMakesNoFolderSavesNothing) {
  // The last two have three characters like a good name, so it is their characters that rule them
  // out.
  for (const char16_t* name : {u"", u"a/b", u"..x"}) {
    const tl_uint32 maker = Make<NotingMakerSeed>(name, &saved_);
    const tl_uint32 source = PlainCube(kEdge, 45);
    const tl_uint32 destination = PlainCube(kEdge, 45);
    Face faces[6];
    for (int f = 0; f < 6; ++f) faces[f] = Pattern(f, 0x00203040);
    Fill(source, faces);
    Send(maker, Command(source, 0, destination));
    // The name stops only the save; the filtered cube is still written.
    EXPECT_EQ(Expected(faces, nullptr, Command(source, 0, destination)), Read(destination));
  }
  EXPECT_TRUE(saved_.empty());
}

TEST_F(GIMapEntityTest, TheSeedCarriesTheAreaName) {
  const char16_t name[4] = {u'A', u'B', u'C', 0};
  // The real seed, not the noting one. No filter command is sent, so nothing is saved.
  const tl_uint32 maker = Make<GIMapMakerEntitySeed>(name);
  ASSERT_NE(nullptr, Get<GIMapMakerEntity>(maker));
  EXPECT_EQ(u"ABC", Get<GIMapMakerEntity>(maker)->GetAreaName());
}

TEST_F(GIMapEntityTest, TheGameThreadRecordsAndAnotherThreadFilters) {
  // The entities and the filter command are recorded here and made, filled and run on a
  // thread of their own, as on the graphics thread.
  const tl_uint32 maker = RecordGameSeed<NotingMakerSeed>(&system_, u"T01", &saved_);
  const tl_uint32 source = RecordGameSeed<TLHG::HGTextureEntitySeed_Cube>(&system_, 4u, 45u, 1u);
  const tl_uint32 destination = RecordGameSeed<TLHG::HGTextureEntitySeed_Cube>(&system_, 4u, 45u, 1u);
  for (tl_uint32 h : {maker, source, destination}) Track(h);
  // Joined at once, so the two threads never run together and neither the log nor the entities
  // need a lock.
  std::thread([&] { Replay(); }).join();
  Face faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = Pattern(f, 0x00506070);
  Fill(source, faces);
  const GIMapConvolveCommand c = Command(source, 0, destination);
  WriteGIMapConvolve(W(), maker, c);
  std::thread([&] { Replay(); }).join();
  EXPECT_EQ(Expected(faces, nullptr, c), Read(destination));
  ASSERT_EQ(1u, saved_.size());
  EXPECT_EQ("cap_EnvLightMap:/T01_141128_90507\\GI_EnvSpc_T01_01_0042_1.tga", saved_[0].path);
}

}  // namespace gimap_entity_test
