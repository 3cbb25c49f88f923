// The shared small routines: bit index, primitive counts, draw-parameter ids,
// reciprocals, masks, matrix conversions, gamma ramps, list helpers, and the engine's
// texture binding and base command 17 as the draw layer relies on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace draw_helpers_test {

using namespace NS_ZARN;
using TLHG::HGDrawContext;
using TLHG::HGEntity;
using TLHG::HGEntitySeed;
using TLHG::HGTextureEntitySeed_TLTexture2D;

// An index outside 0..31 is pulled to the nearest end before the shift, so -3 gives bit 0 and 40
// gives bit 31. The 7 and 8 in the record are markers that must survive the call.
TEST(DrawHelpers, SetBitIndexClampsToTheWord) {
  struct Case {
    tl_int32 index;
    tl_int32 stored;
    tl_uint32 bit;
  };
  const Case cases[] = {{-3, 0, 1u}, {0, 0, 1u}, {5, 5, 0x20u}, {31, 31, 0x80000000u}, {40, 31, 0x80000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    BitIndexRecord record = {7, 8, -1, 0};
    SetBitIndex(&record, c.index);
    EXPECT_EQ(record.first, 7u);
    EXPECT_EQ(record.second, 8u);
    EXPECT_EQ(record.index, c.stored);
    EXPECT_EQ(record.bit, c.bit);
  }
}

TEST(DrawHelpers, PrimitiveCountsByType) {
  struct Case {
    tl_uint32 type;
    tl_uint32 n;
    tl_uint32 count;
  };
  // The expected counts follow these rules by type: 0 gives n, 1 gives n / 2, 2 gives n - 1, 3 and
  // 6 give n / 3, 4 and 5 give n - 2, 7 gives n / 4, and the unknown type 8 gives 0. Divisions
  // round down, so leftover vertices form no primitive: 9 / 4 = 2.
  const Case cases[] = {{0, 7, 7}, {1, 5, 2}, {2, 5, 4}, {3, 7, 2}, {4, 2, 0}, {4, 5, 3},
                        {5, 6, 4}, {6, 9, 3}, {7, 9, 2}, {8, 9, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(TLGR::D3DPrimitiveCount(c.type, c.n), c.count);
  }
}

TEST(DrawHelpers, AreaParamIdInItsThreeForms) {
  struct Case {
    tl_int32 a;
    tl_int32 b;
    tl_int32 id;
  };
  // The plain id is a * 256 + b: 10 * 256 + 3 = 2563. For 200 the sum is 51203, and the expected
  // id is that less 32768, or 18435, which stays positive in 16 bits. Only the low byte of b
  // counts, so 0x1FF gives 0xFF. A negative a or b gives -1.
  const Case cases[] = {{10, 3, 2563}, {200, 3, 18435}, {-1, 3, -1}, {3, -2, -1}, {0, 0x1FF, 0xFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    EXPECT_EQ(MakeAreaParamId(c.a, c.b), c.id);
    // Starting from 99 shows that the function writes its result in every case, including the -1
    // ones.
    tl_int32 word = 99;
    MakeAreaParamId(&word, c.a, c.b);
    EXPECT_EQ(word, c.id);
    tl_int16 shortId = 99;
    MakeAreaParamId(&shortId, c.a, c.b);
    EXPECT_EQ(shortId, static_cast<tl_int16>(c.id));
  }
}

TEST(DrawHelpers, ReciprocalKeepsTheSignOfZerosAndInfinities) {
  const tl_float32 inf = std::numeric_limits<tl_float32>::infinity();
  Vec4 v = {2.0f, -0.0f, inf, 0.0f};
  Vec4 out;
  ReciprocalVector4To(&out, &v);
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.y, -inf);
  EXPECT_EQ(out.z, 0.0f);
  // Zero and negative zero compare equal, so the sign needs its own check.
  EXPECT_FALSE(std::signbit(out.z));
  EXPECT_EQ(out.w, inf);
  Vec4 w = {-inf, 3.0f, -4.0f, 1.0f};
  ReciprocalVector4(&w);
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_TRUE(std::signbit(w.x));
  EXPECT_EQ(w.y, static_cast<tl_float32>(1.0 / 3.0));
  EXPECT_EQ(w.z, -0.25f);
}

// The only common bit lies in the last word, so a test that looked at just the first half would
// miss it. Word 2 is full in one mask and empty in the other, which shows that the result is a
// real AND.
TEST(DrawHelpers, DrawGroupMasksAndOnBothHalves) {
  DrawGroupMask a = {{0, 0, 0, 0x10u}};  // bit 100
  DrawGroupMask b = {{0, 0, 0xFFFFFFFFu, 0x10u}};
  DrawGroupMask out;
  DrawGroupMask::And(&out, a, b);
  EXPECT_TRUE(DrawGroupMask::IsNonZero(out));
  EXPECT_EQ(out.words[3], 0x10u);
  EXPECT_EQ(out.words[2], 0u);
  DrawGroupMask::And(&out, a, DrawGroupMask::kZero);
  EXPECT_FALSE(DrawGroupMask::IsNonZero(out));
  EXPECT_TRUE(DrawGroupMask::IsNonZero(DrawGroupMask::kDefault));
}

TEST(DrawHelpers, MatrixConversionsTransposeAndRoundTrip) {
  Mtx44 m;
  Mtx44Translation(&m, 1.0f, 2.0f, 3.0f);
  // Without an off-diagonal value the 3x3 part would be symmetric, and a missing transpose would
  // go unseen there.
  m.m[0][1] = 0.5f;
  Mtx34 t;
  Matrix34FromMatrix44(&t, &m);
  EXPECT_EQ(t.m[0][3], 1.0f);
  EXPECT_EQ(t.m[1][3], 2.0f);
  EXPECT_EQ(t.m[2][3], 3.0f);
  EXPECT_EQ(t.m[1][0], 0.5f);
  Mtx44 back;
  // The 3x4 form has no room for the fourth column of the 4x4 matrix. The round trip is exact here
  // because that column is 0, 0, 0, 1 and can be filled in again.
  Matrix44FromMatrix34(&back, &t);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back.m[r][c], m.m[r][c]) << r << "," << c;
  }
  const Vec4 rows[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  Mtx44 built;
  Mtx44FromRows(&built, &rows[0], &rows[1], &rows[2], &rows[3]);
  EXPECT_EQ(built.m[2][1], 10.0f);
  EXPECT_EQ(built.m[3][3], 16.0f);
}

// Each basis vector of the transform becomes a column of the result: the y part of the first one
// lands at m[1][0], and the x part of the second one at m[0][1]. The translation fills column 3.
TEST(DrawHelpers, PhysicsTransformBecomesARowMatrix) {
  hkTransform t;
  t.m_col[0].set(0, 1, 0);   // x axis to +y
  t.m_col[1].set(-1, 0, 0);  // y axis to -x
  t.m_translation.set(7, 8, 9);
  Mtx34 m;
  HkTransformToMatrix34(&m, t);
  EXPECT_EQ(m.m[0][0], 0.0f);
  EXPECT_EQ(m.m[1][0], 1.0f);
  EXPECT_EQ(m.m[0][1], -1.0f);
  EXPECT_EQ(m.m[2][2], 1.0f);
  EXPECT_EQ(m.m[0][3], 7.0f);
  EXPECT_EQ(m.m[2][3], 9.0f);
}

TEST(DrawHelpers, VectorRecordsAndTransforms) {
  Vec4 record[3] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
  // The 16 and 32 are byte offsets, and a Vec4 takes 16 bytes, so the calls write record[1] and
  // record[2] and leave record[0] alone. They set w to 0, so a translation would not move these
  // vectors.
  Vector4SetDirectionAt16(record, 1, 2, 3);
  Vector4SetDirectionAt32(record, 4, 5, 6);
  EXPECT_EQ(record[0].x, 9.0f);
  EXPECT_EQ(record[1].z, 3.0f);
  EXPECT_EQ(record[1].w, 0.0f);
  EXPECT_EQ(record[2].x, 4.0f);
  EXPECT_EQ(record[2].w, 0.0f);
  Vec4 point;
  Vector4SetPointW1(&point, 1, 2, 3);
  EXPECT_EQ(point.w, 1.0f);
  Mtx44 m;
  Mtx44Translation(&m, 10.0f, 20.0f, 30.0f);
  // Works in place. The point is treated as a row vector, so row 3 of the matrix is added in
  // proportion to w: with w = 1, x becomes 1 + 10 = 11.
  Vec4TransformByMatrix44(&point, &m);
  EXPECT_EQ(point.x, 11.0f);
  EXPECT_EQ(point.z, 33.0f);
  EXPECT_EQ(point.w, 1.0f);
}

TEST(DrawHelpers, CrossProductOfTheAxes) {
  // The w values of 7 and 9 are there to show that they do not reach the result, whose w is 0.
  const Vec4 x = {1, 0, 0, 7}, y = {0, 1, 0, 9};
  Vec4 z;
  Vec4Cross(&z, &x, &y);
  EXPECT_EQ(z.x, 0.0f);
  EXPECT_EQ(z.y, 0.0f);
  EXPECT_EQ(z.z, 1.0f);
  EXPECT_EQ(z.w, 0.0f);
  // The output is the middle argument here. The operands are y and x, in that order, so the result
  // is the negated z axis.
  Vec4CrossTo(&y, &z, &x);
  EXPECT_EQ(z.z, -1.0f);
}

// Entry i of a ramp is i * 256, so 128 gives 0x8000 and 255 gives 0xFF00. The two process-wide
// ramps are read without being built here, so they must have been filled before the tests ran.
TEST(DrawHelpers, IdentityGammaRampsExistFromProgramStart) {
  GammaRamp ramp = {};
  BuildIdentityGammaRamp(&ramp);
  EXPECT_EQ(ramp.red[0], 0);
  EXPECT_EQ(ramp.green[255], 0xFF00);
  EXPECT_EQ(ramp.blue[128], 0x8000);
  EXPECT_EQ(GetProcessGammaRamp(0)->red[255], 0xFF00);
  EXPECT_EQ(GetProcessGammaRamp(1)->blue[1], 0x100);
}

TEST(DrawHelpers, ListHelpers) {
  // The nodes are declared from the tail forwards because each one needs the address of the node
  // after it. The second word is the link: a leads to b, and b to c.
  ListNode c = {nullptr, nullptr}, b = {nullptr, &c}, a = {nullptr, &b}, lone = {nullptr, nullptr};
  EXPECT_TRUE(ListContainsNode(&a, &c));
  EXPECT_FALSE(ListContainsNode(&a, &lone));
  EXPECT_FALSE(ListContainsNode(nullptr, &a));
  // Cuts the link out of a, so b can no longer be reached from it.
  ClearSecondWord(&a);
  EXPECT_FALSE(ListContainsNode(&a, &b));
}

// These tests need the system and the recording device of the fixture, unlike the plain function
// tests above.
class DrawDeviceHelpers : public drawtest::DrawFixture {};

TEST_F(DrawDeviceHelpers, OneTextureBoundTwiceMakesOneDeviceCall) {
  TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
  ASSERT_TRUE(texture->CreateTexture(4, 4, 6, 1, nullptr, nullptr));
  const tl_uint32 handle = Make<HGTextureEntitySeed_TLTexture2D>(texture);
  HGDrawContext context(device_, &system_);
  // Drops the device calls made while the texture and the context were set up, so that only the
  // two bindings are counted.
  ClearCalls();
  context.SetTexture(handle, 3);
  context.SetTexture(handle, 3);
  EXPECT_EQ(CallsStarting("SetTexture(3,").size(), 1u);
}

// Kind 17 takes only the first of the two 16-bit values, while 14 and 18 are accepted without
// reading their payload. Kind 19 is refused, which must stay distinct from being accepted with
// nothing read.
TEST_F(DrawDeviceHelpers, BaseCommandKindsThatReadLittleOrNothing) {
  HGEntity* entity = Get(Make<HGEntitySeed>());
  const auto k17 = Dispatch(entity, 17, [](TLHG::HGCommandWriter* w) {
    w->PutU16(0xBEEF);
    w->PutU16(0x1234);
  });
  EXPECT_TRUE(k17.handled);
  EXPECT_EQ(k17.consumed, 2u);
  for (tl_uint32 kind : {14u, 18u}) {
    const auto r = Dispatch(entity, kind, [](TLHG::HGCommandWriter* w) { w->PutU32(5); });
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.consumed, 0u);
  }
  EXPECT_FALSE(Dispatch(entity, 19, nullptr).handled);
}

TEST_F(DrawDeviceHelpers, CameraWritersReachTheCameraEntity) {
  const tl_uint32 camera = Make<TLHG::HGCameraEntitySeed>();
  Mtx44 world;
  Mtx44Translation(&world, 1.0f, 2.0f, 3.0f);
  HGCommandWriter::SetCameraWorldMatrix(W(), camera, world);
  // The first pair spans 720 vertically and the second runs from 0 to 1280 horizontally, so right
  // - left is 1280 in the check below.
  const tl_float32 projection[6] = {720.0f, 0.0f, 0.0f, 1280.0f, -128.0f, 128.0f};
  HGCommandWriter::SetCameraProjection(W(), camera, projection);
  Replay();
  TLHG::HGCameraEntity* entity = Get<TLHG::HGCameraEntity>(camera);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetWorldMatrix().m[3][2], 3.0f);
  // The view matrix is the inverse of the world matrix. For a pure translation that negates the
  // offset, so x = 1 becomes -1.
  EXPECT_EQ(entity->GetViewMatrix().m[3][0], -1.0f);
  // Off-centre orthographic over 1280 x 720: m00 = 2 / (right - left).
  EXPECT_FLOAT_EQ(entity->GetProjectionMatrix().m[0][0], 2.0f / 1280.0f);
}

}  // namespace draw_helpers_test

namespace draw_helpers_test {

// Each setter marks its own bit: 0x4 for the blend mode, 0x8 for the frame setting, 0x10 for the
// primary colour and 0x20 for the secondary. The setters only add bits, so the test clears them
// itself between steps.
TEST(EzDrawStateSetters, OnlyAChangedValueIsWrittenAndMarked) {
  NS_ZARN::EzDrawState state;
  EXPECT_EQ(0x1u, state.dirty);  // a new state carries the reset bit
  state.dirty = 0;
  state.SetBlendMode(0);
  EXPECT_EQ(0u, state.dirty);  // the current value
  state.SetBlendMode(2);
  EXPECT_EQ(0x4u, state.dirty);
  EXPECT_EQ(2u, state.blendMode);
  state.dirty = 0;
  state.SetBlendMode(2);
  EXPECT_EQ(0u, state.dirty);

  state.SetFrameSetting(1);
  EXPECT_EQ(0x8u, state.dirty);
  EXPECT_EQ(1u, state.frameSetting);

  state.dirty = 0;
  const tl_float32 white[4] = {1, 1, 1, 1};
  const tl_float32 none[4] = {0, 0, 0, 0};
  state.SetColors(none, white);  // the secondary is unchanged (white by default)
  EXPECT_EQ(0x10u, state.dirty);
  EXPECT_EQ(0.0f, state.primaryColor[3]);
  const tl_float32 negativeZero[4] = {-0.0f, 0, 0, 0};
  state.SetPrimaryColor(negativeZero);  // compared by bits: -0 is a change
  state.SetSecondaryColor(none);
  // The 0x10 from SetColors has not been cleared, so the secondary colour's 0x20 joins it to make
  // 0x30.
  EXPECT_EQ(0x30u, state.dirty);
}

}  // namespace draw_helpers_test
