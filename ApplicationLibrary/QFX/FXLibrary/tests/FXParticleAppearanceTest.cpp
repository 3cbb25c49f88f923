// The particle appearances: blocks built from parameter lists (the billboard's two lists,
// distortion, radial blur), the billboard's texture rectangles and vertices, the
// distortion's shader values, and the distance fade of built vertices.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXVertexDistanceFade.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace particleappearancetest {

using namespace QFX;

// The draw side's part, which these tests do not need.
template <class A>
struct Drawn : A {
  using A::A;
  void Draw(void*, const FXParticle&, const FXExternalValues*) override {}
};

class Appearances : public qfxtest::StartedLibrary {
 protected:
  void TearDown() override {
    for (FXClusterPart* p : parts) TLDelete(p);
    for (FXParamSet* s : sets) delete s;
    qfxtest::StartedLibrary::TearDown();
  }
  // A list of n entries, each the float 0 unless set.
  FXParamSet* List(tl_int32 n) {
    FXParamSet* s = new FXParamSet();
    s->Allocate(nullptr, n, 0);
    for (tl_int32 i = 0; i < n; ++i) s->params[i] = MakeFloat(0.0f);
    sets.push_back(s);
    return s;
  }
  static void Set(FXParamSet* s, tl_int32 i, FXParam* p) {
    FXParam::Delete(s->params[i]);
    s->params[i] = p;
  }
  static FXFloatParamReal* MakeFloat(tl_float32 v) {
    auto* p = new FXFloatParamReal();
    p->value = v;
    return p;
  }
  static FXIntParamReal* MakeInt(tl_int32 v) {
    auto* p = new FXIntParamReal();
    p->value = v;
    return p;
  }
  static FXRGBAParamReal* MakeColour(FXColorRGBA c) {
    auto* p = new FXRGBAParamReal();
    p->value = c;
    return p;
  }
  // A billboard list of code 59: texture 5, width w, height h, white, 4 columns and 6
  // frames, the frame value given, orientation type `orientation`.
  FXParamSet* Billboard(tl_int32 n, tl_float32 w, tl_float32 h, tl_float32 frame, tl_int32 orientation = 0) {
    FXParamSet* s = List(n);
    Set(s, 0, MakeInt(5));
    Set(s, 1, MakeFloat(w));
    Set(s, 2, MakeFloat(h));
    Set(s, 3, MakeFloat(1.0f));
    Set(s, 4, MakeFloat(1.0f));
    Set(s, 5, MakeInt(0));
    Set(s, 6, MakeInt(orientation));
    Set(s, 8, MakeColour({1.0f, 0.5f, 0.25f, 1.0f}));
    Set(s, 9, MakeInt(4));
    Set(s, 10, MakeInt(6));
    Set(s, 11, MakeFloat(frame));
    Set(s, 12, MakeInt(0));
    return s;
  }
  const void* Keep(FXClusterPart* part) {
    if (!part) return nullptr;
    parts.push_back(part);
    return part->GetBlock();
  }
  static FXParticle Particle(const void* block, tl_float32 x, tl_float32 y, tl_float32 z) {
    FXParticle p;
    p.Init(nullptr, block, 0.0f, 1);
    p.particleToWorldMat = Mtx34Identity;
    p.particleToWorldMat.m[0][3] = x;
    p.particleToWorldMat.m[1][3] = y;
    p.particleToWorldMat.m[2][3] = z;
    p.boundsMin = {x, y, z, 0.0f};
    p.boundsMax = {x, y, z, 0.0f};
    return p;
  }

  std::vector<FXParamSet*> sets;
  std::vector<FXClusterPart*> parts;
};

TEST_F(Appearances, BillboardBlocksFromBothLists) {
  typedef FXBillboardBlock BB;
  // The legacy list of 15 entries: a type-59 block whose rotation, start-frame and U/V
  // slots are absent, -1 as translucent factor.
  FXParamSet* legacy = List(15);
  Set(legacy, 5, MakeColour({1.0f, 1.0f, 1.0f, 1.0f}));
  Set(legacy, 1, MakeFloat(2.0f));
  Set(legacy, 6, MakeInt(0));  // columns 0 are stored as 1
  const void* block = Keep(FXParticleAppearance_Billboard::CreateLegacyParameterBlock(legacy, heap.Get()));
  ASSERT_NE(nullptr, block);
  FXParamBlockView view(block);
  EXPECT_EQ(59, view.GetTypeCode());
  for (tl_uint32 slot : {offsetof(BB, initialRotation), offsetof(BB, rotationSpeed), offsetof(BB, startFrame),
                         offsetof(BB, uOffset), offsetof(BB, vOffset)}) {
    EXPECT_EQ(28, view.Int(slot)) << slot;
  }
  EXPECT_EQ(24, view.Int(offsetof(BB, width)));  // a constant
  EXPECT_EQ(-1.0f, view.Float(offsetof(BB, translucent)));
  EXPECT_EQ(1, view.Int(offsetof(BB, columns)));
  // The written block is the stored form the loader checks.
  std::vector<tl_uint8> copy(static_cast<const tl_uint8*>(block), static_cast<const tl_uint8*>(block) + view.GetSize());
  EXPECT_TRUE(FXParamBlock::Validate(copy.data(), view.GetSize()));
  // Code 59 with a width range (entry 3 = 2): the ranged kind, bounds to 2 x width.
  FXParamSet* current = Billboard(24, 3.0f, 1.0f, 0.0f);
  Set(current, 3, MakeFloat(2.0f));
  const void* ranged = Keep(FXParticleAppearance_Billboard::CreateParameterBlock(current, heap.Get()));
  ASSERT_NE(nullptr, ranged);
  EXPECT_EQ(25, FXParamBlockView(ranged).Int(offsetof(BB, width)));
  EXPECT_EQ(6.0f, QfxEvaluateParamSlotBound(FXParamBlockView(ranged).Slot(offsetof(BB, width)), nullptr));
  // Short lists, orientation types outside 0-5 and values without a block form: no block.
  EXPECT_EQ(nullptr, FXParticleAppearance_Billboard::CreateParameterBlock(List(17), heap.Get()));
  EXPECT_EQ(nullptr, FXParticleAppearance_Billboard::CreateLegacyParameterBlock(List(14), heap.Get()));
  EXPECT_EQ(nullptr, FXParticleAppearance_Billboard::CreateParameterBlock(nullptr, heap.Get()));
  EXPECT_EQ(nullptr, FXParticleAppearance_Billboard::CreateParameterBlock(Billboard(24, 1.0f, 1.0f, 0.0f, 6), heap.Get()));
  FXParamSet* scalarColour = Billboard(24, 1.0f, 1.0f, 0.0f);
  Set(scalarColour, 8, MakeFloat(1.0f));
  EXPECT_EQ(nullptr, FXParticleAppearance_Billboard::CreateParameterBlock(scalarColour, heap.Get()));
}

// A value that tells more bytes than it writes: the writer's size check stops the build.
class ShortWritingFloat : public FXFloatParamReal {
 public:
  tl_uint32 GetCurveSize(tl_int32 component) const override { return FXFloatParamReal::GetCurveSize(component) + 4; }
};

TEST_F(Appearances, TheWritersSizeCheckAndTheOrientationPanic) {
  FXParamSet* list = Billboard(24, 1.0f, 1.0f, 0.0f);
  auto* lying = new ShortWritingFloat();
  lying->value = 2.0f;
  Set(list, 16, lying);
  const tl_uint32 before = heap.InUse();
  EXPECT_EQ("!!invalid parameter size!!\n",
            gwtest::PanicText([&] { FXParticleAppearance_Billboard::CreateParameterBlock(list, heap.Get()); }));
  EXPECT_EQ(before, heap.InUse());  // nothing left behind
  // A block built in code with an orientation type outside 0-5.
  FXParamBlockPart* part =
      static_cast<FXParamBlockPart*>(FXParticleAppearance_Billboard::CreateParameterBlock(Billboard(24, 1.0f, 1.0f, 0.0f), heap.Get()));
  ASSERT_NE(nullptr, part);
  Keep(part);
  const tl_int32 six = 6;
  std::memcpy(part->Bytes() + offsetof(FXBillboardBlock, orientationType), &six, 4);
  Drawn<FXParticleAppearance_Billboard> b(part->GetBlock());
  FXParticle particle = Particle(part->GetBlock(), 0.0f, 0.0f, 0.0f);
  FXBillboardVertex v[5];
  const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ("invalid orientationType.", gwtest::PanicText([&] {
              b.BuildVertices(v, particle, nullptr, Mtx44Identity, zero, zero, zero, zero);
            }));
}

TEST_F(Appearances, SpriteSheetRectangles) {
  struct {
    tl_int32 frames;
    tl_float32 frame;
    Vec4 rectangle;
  } cases[] = {
      {6, 5.5f, {0.0f, 0.25f, 0.0f, 0.5f}},      // rounds to 6, wraps to 0
      {6, -1.0f, {0.75f, 1.0f, -0.5f, 0.0f}},    // row -1, column 3
      {6, 2.0f, {0.5f, 0.75f, 0.0f, 0.5f}},
      {6, 4.4f, {0.0f, 0.25f, 0.5f, 1.0f}},
      {1, 3.0f, {0.0f, 1.0f, 0.0f, 1.0f}},
      {0, 3.0f, {0.0f, 1.0f, 0.0f, 1.0f}},
  };
  for (const auto& c : cases) {
    FXParamSet* list = Billboard(24, 1.0f, 1.0f, c.frame);
    Set(list, 10, MakeInt(c.frames));
    const void* block = Keep(FXParticleAppearance_Billboard::CreateParameterBlock(list, heap.Get()));
    ASSERT_NE(nullptr, block);
    Drawn<FXParticleAppearance_Billboard> b(block);
    const Vec4 r = b.TextureRectangle(0.0f, nullptr, 1);
    EXPECT_EQ(c.rectangle.x, r.x) << c.frame;
    EXPECT_EQ(c.rectangle.y, r.y) << c.frame;
    EXPECT_EQ(c.rectangle.z, r.z) << c.frame;
    EXPECT_EQ(c.rectangle.w, r.w) << c.frame;
  }
  // U/V offsets replace the sheet: one whole repeat from the offset.
  FXParamSet* offsets = Billboard(27, 1.0f, 1.0f, 2.0f);
  auto* u = new FXFloatSequenceParamReal();
  ASSERT_TRUE(u->Resize(1, nullptr));
  u->SetKey(0, 0.0f, 0.25f);
  Set(offsets, 25, u);
  Drawn<FXParticleAppearance_Billboard> b(Keep(FXParticleAppearance_Billboard::CreateParameterBlock(offsets, heap.Get())));
  const Vec4 r = b.TextureRectangle(0.0f, nullptr, 1);
  EXPECT_EQ(0.25f, r.x);
  EXPECT_EQ(1.25f, r.y);
  EXPECT_EQ(0.0f, r.z);
  EXPECT_EQ(1.0f, r.w);
}

TEST_F(Appearances, BillboardVertices) {
  const Mtx44 camera = Mtx44Identity;
  const Vec4 light{0.0f, 1.0f, 0.0f, 0.0f}, a{0.1f, 0.1f, 0.1f, 0.5f}, b{0.2f, 0.2f, 0.2f, 0.5f},
      d{0.5f, 0.5f, 0.5f, 0.0f};
  // The plain strip: world axes, width 2, height 1, at (1, 2, 3); colour (1, 0.5, 0.25, 1)
  // times the particle's white.
  const void* plainBlock = Keep(FXParticleAppearance_Billboard::CreateParameterBlock(Billboard(24, 2.0f, 1.0f, 0.0f),
                                                                                     heap.Get()));
  ASSERT_NE(nullptr, plainBlock);
  Drawn<FXParticleAppearance_Billboard> plain(plainBlock);
  FXParticle particle = Particle(plainBlock, 1.0f, 2.0f, 3.0f);
  ASSERT_TRUE(plain.Init(particle, nullptr));
  EXPECT_FALSE(plain.IsLit());
  FXBillboardVertex v[5] = {};
  ASSERT_EQ(4, plain.BuildVertices(v, particle, nullptr, camera, light, a, b, d));
  const tl_float32 corners[4][3] = {{0.0f, 2.5f, 3.0f}, {2.0f, 2.5f, 3.0f}, {0.0f, 1.5f, 3.0f}, {2.0f, 1.5f, 3.0f}};
  const tl_float32 uvs[4][2] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.0f, 0.5f}, {0.25f, 0.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i][0], v[i].x) << i;
    EXPECT_EQ(corners[i][1], v[i].y) << i;
    EXPECT_EQ(corners[i][2], v[i].z) << i;
    EXPECT_EQ(uvs[i][0], v[i].u) << i;
    EXPECT_EQ(uvs[i][1], v[i].v) << i;
    EXPECT_EQ(0xFFFF7F3Fu, v[i].colour) << i;
    EXPECT_EQ(0u, v[i].normal | v[i].tangent | v[i].binormal) << i;
    EXPECT_EQ(-1.0f, v[i].translucent);
    EXPECT_EQ(1.5f, v[i].meanSize);
  }
  // The lit fan: 25 entries with a plain float s = 0.25 at entry 24; the centre first,
  // every vertex with s at byte 36 and (width + height) / 2 at byte 40.
  FXParamSet* litList = Billboard(25, 2.0f, 1.0f, 0.0f);
  Set(litList, 24, MakeFloat(0.25f));
  const void* litBlock = Keep(FXParticleAppearance_Billboard::CreateParameterBlock(litList, heap.Get()));
  ASSERT_NE(nullptr, litBlock);
  Drawn<FXParticleAppearance_Billboard> lit(litBlock);
  ASSERT_TRUE(lit.IsLit());
  ASSERT_EQ(5, lit.BuildVertices(v, particle, nullptr, camera, light, a, b, d));
  EXPECT_EQ((std::vector<tl_uint16>{0, 1, 2, 4, 3, 1}),
            std::vector<tl_uint16>(FXParticleAppearance_Billboard::kLitIndices, FXParticleAppearance_Billboard::kLitIndices + 6));
  EXPECT_EQ(1.0f, v[0].x);
  EXPECT_EQ(2.0f, v[0].y);
  EXPECT_EQ(0.125f, v[0].u);
  EXPECT_EQ(0.25f, v[0].v);
  for (int i = 0; i < 5; ++i) {
    tl_float32 s = 0.0f, mean = 0.0f;
    std::memcpy(&s, reinterpret_cast<const tl_uint8*>(&v[i]) + 36, 4);
    std::memcpy(&mean, reinterpret_cast<const tl_uint8*>(&v[i]) + 40, 4);
    EXPECT_EQ(0.25f, s) << i;
    EXPECT_EQ(1.5f, mean) << i;
  }
  // The centre's normal is -(row 2) = (0, 0, -1), at right angles to the light: d = s =
  // 0.25; ambient (0 + 1) x A + B = 0.3; alpha A + B = 1. Lit 0.425 times the colour
  // (1, 0.5, 0.25, 1): bytes 108, 54, 27 and 255.
  EXPECT_EQ(0xFF6C361Bu, v[0].colour);
}

TEST_F(Appearances, DistortionValuesAndBlurBounds) {
  // Type 0 integrates shader value 3 only; types 1-3 start value 3 at 1.0 and integrate
  // values 1 and 2.
  for (tl_int32 type : {0, 1, 3}) {
    FXParamSet* list = List(22);
    Set(list, 0, MakeInt(type));
    Set(list, 16, MakeColour({1.0f, 1.0f, 1.0f, 1.0f}));
    Set(list, 6, MakeFloat(2.0f));
    for (tl_int32 speed : {11, 12, 13}) Set(list, speed, MakeFloat(0.5f));
    const void* block = Keep(FXParticleAppearance_Distortion::CreateParameterBlock(list, heap.Get()));
    ASSERT_NE(nullptr, block);
    std::vector<tl_uint8> copy(static_cast<const tl_uint8*>(block),
                               static_cast<const tl_uint8*>(block) + FXParamBlockView(block).GetSize());
    EXPECT_TRUE(FXParamBlock::Validate(copy.data(), static_cast<tl_uint32>(copy.size())));
    Drawn<FXParticleAppearance_Distortion> distortion(block);
    FXParticle particle = Particle(block, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(distortion.Init(particle, nullptr));
    particle.previousAge = 0.0f;
    particle.currentAge = 2.0f;
    FXBounds box;
    distortion.Update(&box, particle, nullptr);
    if (type == 0) {
      EXPECT_EQ((std::vector<tl_float32>{0.0f, 0.0f, 1.0f}),
                (std::vector<tl_float32>{distortion.GetShaderValue(0), distortion.GetShaderValue(1),
                                         distortion.GetShaderValue(2)}));
    } else {
      EXPECT_EQ((std::vector<tl_float32>{1.0f, 1.0f, 1.0f}),
                (std::vector<tl_float32>{distortion.GetShaderValue(0), distortion.GetShaderValue(1),
                                         distortion.GetShaderValue(2)}));
    }
    EXPECT_EQ(-1.0f, box.min.x);  // size X 2: half diagonal 1
    EXPECT_EQ(1.0f, box.max.z);
  }
  EXPECT_EQ(nullptr, FXParticleAppearance_Distortion::CreateParameterBlock(List(21), heap.Get()));
  // Radial blur: sizes 0 leave the step bounds.
  FXParamSet* blurList = List(7);
  Set(blurList, 5, MakeColour({1.0f, 1.0f, 1.0f, 1.0f}));
  const void* blur = Keep(FXParticleAppearance_RadialBlur::CreateParameterBlock(blurList, heap.Get()));
  ASSERT_NE(nullptr, blur);
  Drawn<FXParticleAppearance_RadialBlur> radial(blur);
  FXParticle at = Particle(blur, 1.0f, 2.0f, 3.0f);
  FXBounds box;
  radial.Update(&box, at, nullptr);
  EXPECT_EQ(1.0f, box.min.x);
  EXPECT_EQ(3.0f, box.max.z);
  EXPECT_EQ(nullptr, FXParticleAppearance_RadialBlur::CreateParameterBlock(List(6), heap.Get()));
}

TEST_F(Appearances, DistanceFade) {
  struct {
    FXFadeDistances fade;
    tl_uint32 alpha;
    tl_float32 distance;
    tl_uint32 faded;
  } cases[] = {
      {{0.0f, 0.0f, 100.0f, 50.0f}, 200, 0.0f, 200},   // no near band
      {{2.0f, 0.0f, 100.0f, 50.0f}, 200, 1.0f, 0},     // a hard cut at 2
      {{2.0f, 0.0f, 100.0f, 50.0f}, 200, 3.0f, 200},
      {{2.0f, 4.0f, 100.0f, 50.0f}, 200, 1.0f, 0},
      {{2.0f, 4.0f, 100.0f, 50.0f}, 200, 4.0f, 100},
      {{2.0f, 4.0f, 100.0f, 50.0f}, 200, 6.0f, 200},
      {{0.0f, 0.0f, 100.0f, 50.0f}, 255, 125.0f, 127},  // 127.5 truncated
      {{0.0f, 0.0f, 100.0f, 50.0f}, 255, 151.0f, 0},
      {{0.0f, 0.0f, 100.0f, 0.0f}, 255, 101.0f, 0},     // a far length of 0 cuts at s1
      {{0.0f, 0.0f, 100.0f, 0.0f}, 255, 100.0f, 255},   // d = s1 belongs to the near test
  };
  Mtx44 camera = Mtx44Identity;
  camera.m[3][0] = 10.0f;
  for (const auto& c : cases) {
    FXBillboardVertex v[2] = {};
    for (FXBillboardVertex& x : v) {
      x.x = 10.0f + c.distance;
      x.colour = c.alpha << 24 | 0x123456u;
    }
    QfxFadeVertexAlphaByDistance(reinterpret_cast<tl_uint8*>(&v[0].colour), reinterpret_cast<tl_uint8*>(&v[0].x), 2,
                                 sizeof(FXBillboardVertex), c.fade, camera);
    for (const FXBillboardVertex& x : v) {
      EXPECT_EQ(c.faded, x.colour >> 24) << c.distance;
      EXPECT_EQ(0x123456u, x.colour & 0xFFFFFFu) << c.distance;
    }
  }
  FXBillboardVertex untouched = {};
  untouched.colour = 0x80FFFFFFu;
  QfxFadeVertexAlphaByDistance(reinterpret_cast<tl_uint8*>(&untouched.colour), reinterpret_cast<tl_uint8*>(&untouched.x),
                               0, 48, cases[1].fade, camera);
  EXPECT_EQ(0x80FFFFFFu, untouched.colour);
}

}  // namespace particleappearancetest
