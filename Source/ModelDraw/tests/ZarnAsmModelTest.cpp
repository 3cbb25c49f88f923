// Assembled models: the part table and part matrices they send, attach and detach
// rules, the position and the world matrix bits.
#include <cmath>
#include <cstring>
#include <memory>

#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnAsmModel.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace zarn_asm_model_test {

using namespace modeldrawtest;

// The axes EzDraw was asked to draw.
class Axes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState&) override {
    if (kind == kEzDrawAxes) worlds.push_back(world);
  }
  std::vector<Mtx34> worlds;
};

class ZarnAsmModelTest : public ModelDrawFixture {
 protected:
  std::unique_ptr<ZarnAsmModel> New(const FlverModel* body, tl_int32 parts) {
    ZarnDrawFlags flags = {};
    auto m = std::make_unique<ZarnAsmModel>(flags, body, parts, &system_);
    if (m->GetDrawEntity()) Track(m->GetDrawEntity());
    Replay();
    return m;
  }
  std::vector<tl_uint32> Codes() {
    std::vector<tl_uint32> out;
    for (const drawtest::Packet& p : Recorded()) out.push_back(p.code);
    return out;
  }
  size_t Count(tl_uint32 code) {
    size_t n = 0;
    for (tl_uint32 c : Codes()) n += c == code;
    return n;
  }
};

TEST_F(ZarnAsmModelTest, FirstUpdateSendsEveryCommandInOrder) {
  TestModel body(1, 2);
  auto m = New(body.Get(), 2);
  ASSERT_NE(nullptr, Get<ZarnAsmModelDrawEntity>(m->GetDrawEntity()));
  m->Update(0.1f);
  const std::vector<tl_uint32> expected = {0x8037, 0x8038, 0x803A, 0x803B, 0x803C, 0x803D, 0x8042,
                                           0x8039, 0x803F, 0x8040, 0x8033, 0x806E, 0x806F, 0x8070,
                                           0x8041, 0x8071, 0x8047, 0x8045, 0x8046, 0x8043};
  EXPECT_EQ(expected, Codes());
  Replay();
  m->Update(0.1f);
  EXPECT_EQ(std::vector<tl_uint32>{0x8043}, Codes());
  Replay();
}

TEST_F(ZarnAsmModelTest, PartTableGoesOutOncePerChange) {
  TestModel body(1, 2);
  TestModel part(1, 2);
  auto m = New(body.Get(), 3);
  m->Update(0.0f);
  Replay();

  m->AttachPartToBones(1, false, part.Get());
  m->AttachPartToBones(1, false, part.Get());
  m->Update(0.0f);
  EXPECT_EQ(1u, Count(0x8047));
  EXPECT_EQ(2, m->GetPartBoneMap(1).entryCount);
  EXPECT_EQ(1, m->GetPartBoneMap(1).Translate(1));  // "b1" of the part is "b1" of the body
  EXPECT_EQ(-1, m->GetPart(1).dummyId);
  Replay();
  m->AttachPartToBones(1, false, part.Get());  // nothing changes
  m->DetachPart(0);                            // an empty part
  m->AttachPartToBones(7, false, part.Get());  // outside the part count: ignored
  m->DetachPart(-1);
  EXPECT_EQ(0u, m->GetOneShotBits());

  m->SetPartOwnMatrices(true, 1);
  m->DetachPart(1);
  EXPECT_EQ(nullptr, m->GetPart(1).model);
  EXPECT_EQ(kAsmPartOwnMatrices, m->GetPart(1).flags);  // the own-matrices bit stays
  EXPECT_EQ(0, m->GetPartBoneMap(1).entryCount);
  m->Update(0.0f);
  Replay();
}

TEST_F(ZarnAsmModelTest, PositionFollowsBonesOnlyWhenTheWorldMatrixChanged) {
  TestModel body(1, 2);
  auto m = New(body.Get(), 1);
  m->Update(0.0f);
  Replay();
  Mtx34 same;
  m->CopyWorldMatrix(&same);
  m->SetWorldMatrix(same);
  EXPECT_EQ(0u, m->GetOneShotBits());
  m->MarkBonesChanged();  // animation wrote the set
  m->Update(0.0f);
  EXPECT_EQ((std::vector<tl_uint32>{0x8037, 0x8043}), Codes());
  Replay();
  Mtx34 moved = same;
  moved.m[2][3] = 3.0f;
  m->SetWorldMatrix(moved);
  m->Update(0.0f);
  EXPECT_EQ((std::vector<tl_uint32>{0x8037, 0x8038, 0x8043}), Codes());
  Replay();
}

TEST_F(ZarnAsmModelTest, PartMatricesOnlyForOwnSetsOfTheModelsBoneCount) {
  TestModel body(1, 2);
  TestModel part(1, 3);
  auto m = New(body.Get(), 3);
  m->AttachPartToDmyPoly(0, false, part.Get(), 5);
  m->AttachPartToDmyPoly(1, false, part.Get(), 5);
  m->AttachPartToDmyPoly(2, false, part.Get(), 5);
  m->SetPartOwnMatrices(true, 0);
  m->SetPartOwnMatrices(true, 1);
  m->GetPartOwnMdlMtx(0)->Reset(3);  // matches the part model
  m->GetPartOwnMdlMtx(1)->Reset(2);  // does not
  m->GetPartOwnMdlMtx(2)->Reset(3);  // no own-matrices bit
  for (tl_int32 i = 0; i < 3; ++i)
    for (tl_int32 b = 0; b < m->GetPartOwnMdlMtx(i)->matrixCount; ++b)
      m->GetPartOwnMdlMtx(i)->matrices[b] = TestModel::Identity();
  m->Update(0.0f);
  std::vector<tl_int32> sent;
  for (const drawtest::Packet& p : Recorded()) {
    if (p.code != 0x8048) continue;
    tl_int32 index;
    std::memcpy(&index, p.payload.data(), sizeof index);
    sent.push_back(index);
  }
  EXPECT_EQ(std::vector<tl_int32>{0}, sent);
  Replay();
  // A kind-2 part whose dummy the body lacks is not placed.
  Mtx34 at;
  EXPECT_FALSE(m->GetPartDmyPolyMatrix34(0, &at));
  EXPECT_EQ(0, std::memcmp(&at, &Mtx34Identity, sizeof at));
  // The part's set: its own while it has matrices, else the part model's bind pose.
  EXPECT_EQ(m->GetPartOwnMdlMtx(2), m->GetPartMdlMtx(2));
  m->GetPartOwnMdlMtx(1)->Clear();
  EXPECT_EQ(&part.Get()->bindMatrices, m->GetPartMdlMtx(1));
  EXPECT_EQ(nullptr, m->GetPartMdlMtx(3));
}

TEST_F(ZarnAsmModelTest, PartDummiesAtTheBodyDummyOrOnTheBodyBones) {
  TestModel body(1, 2);
  body.AddDummy(5, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
  TestModel part(1, 1);
  part.AddDummy(9, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
  part.AddDummy(206, Vec4{0.0f, 0.0f, 2.0f, 1.0f});
  auto m = New(body.Get(), 3);
  Mtx34 out[2];
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 0, 9, 2));  // an empty part
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 7, 9, 2));  // outside the part count
  // At body dummy 5 with its own set in model space: placed by the dummy.
  m->AttachPartToDmyPoly(0, false, part.Get(), 5);
  m->SetPartOwnMatrices(true, 0);
  MdlMtx* own = m->GetPartOwnMdlMtx(0);
  own->Resize(1);
  own->matrices[0] = TestModel::Identity();
  own->mode = MdlMtx::kModeModel;
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices34(out, 0, 9, 2));
  EXPECT_FLOAT_EQ(1.0f, out[0].m[0][3]);
  EXPECT_FLOAT_EQ(3.0f, out[0].m[1][3]);
  EXPECT_FLOAT_EQ(3.0f, out[0].m[2][3]);
  EXPECT_EQ(1, m->GetPartDmyPolyMatrices34(nullptr, 0, 9, 2));  // counting only
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 0, 8, 2));        // no such dummy
  // The 4x4 forms (translation in row 3) and the dummies of id 206.
  Mtx44 out44[2];
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices44(out44, 0, 9, 2));
  EXPECT_FLOAT_EQ(3.0f, out44[0].m[3][1]);
  EXPECT_EQ(2, m->GetPartDmyPolyMatrices44(nullptr, 0, 206, 5) + m->GetPartDmyPolyMatrices44(out44, 0, 206, 1));
  m->GetPartDmyPolyMatrix44(&out44[1], 0, 8);
  EXPECT_EQ(1.0f, out44[1].m[0][0]);  // none: identity
  EXPECT_EQ(0.0f, out44[1].m[3][0]);
  TLUT::TLVector<Mtx44> found;
  EXPECT_EQ(1, m->CollectPartDmyPolyMatrices206(&found, 0));
  EXPECT_EQ(0, m->CollectPartDmyPolyMatrices206(&found, 2));  // an empty part
  ASSERT_EQ(1u, found.size());
  EXPECT_FLOAT_EQ(5.0f, found[0].m[3][2]);
  // Skinned: the part bone follows the body bone of its name, moved by the world matrix.
  m->AttachPartToBones(1, false, part.Get());
  Mtx34 world = TestModel::Identity();
  world.m[0][3] = 10.0f;
  m->SetWorldMatrix(world);
  m->GetBodyMdlMtx()->mode = MdlMtx::kModeModel;
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices34(out, 1, 9, 1));
  EXPECT_FLOAT_EQ(10.0f, out[0].m[0][3]);
  EXPECT_FLOAT_EQ(1.0f, out[0].m[1][3]);
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices44(out44, 1, 9, 1));
  EXPECT_FLOAT_EQ(10.0f, out44[0].m[3][0]);
  EXPECT_FLOAT_EQ(1.0f, out44[0].m[3][1]);

  // Debug drawing: the part's two dummies, then the body's dummy 5 by each body form.
  EzDraw ez(nullptr, 0, 4096);
  m->DebugDrawPartDummies(&ez, 1);
  m->DebugDrawPartDummies(&ez, 2);  // empty: nothing
  m->DebugDrawDummiesOf(5, &ez);
  m->DebugDrawDummiesExcept(5, &ez);  // nothing else on the body
  m->DebugDrawDummiesAll(&ez);
  Axes sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(4u, sink.worlds.size());
  EXPECT_FLOAT_EQ(10.0f, sink.worlds[0].m[0][3]);  // dummy 9 on the skinned part
  EXPECT_FLOAT_EQ(2.0f, sink.worlds[1].m[2][3]);   // dummy 206
  EXPECT_FLOAT_EQ(11.0f, sink.worlds[2].m[0][3]);  // body dummy 5, moved by the world matrix
  EXPECT_FLOAT_EQ(11.0f, sink.worlds[3].m[0][3]);
}

TEST_F(ZarnAsmModelTest, DisplayValuesMarkTheirBitsOnlyWhenTheyChange) {
  TestModel body(1, 1);
  auto m = New(body.Get(), 1);
  m->ClearOneShotBits();
  const struct {
    void (*write)(ZarnAsmModel&);
    tl_uint32 bits;
  } cases[] = {
      {[](ZarnAsmModel& a) { a.SetDisplayBits(11); }, 0},  // 0x5F: bits 3-7 hold 11
      {[](ZarnAsmModel& a) { a.SetDisplayBits(-1); }, 7u << 5},
      {[](ZarnAsmModel& a) { a.SetDisplayBits(31); }, 7u << 5},  // the same bits, yet not -1
      {[](ZarnAsmModel& a) { a.SetDisplayBits(-1); }, 0},
      {[](ZarnAsmModel& a) { a.SetDisplayBits(4); }, 7u << 5},
      {[](ZarnAsmModel& a) { a.SetDisplayBit(5, true, 1u << 5); }, 0},  // already set
      {[](ZarnAsmModel& a) { a.SetDrawParamIndices(0, 3, 255); }, 1u << 6},
      {[](ZarnAsmModel& a) { a.SetOwnBlendTarget(-1); }, 0},
      {[](ZarnAsmModel& a) { a.SetOwnBlendTarget(12); }, 1u << 8},
      {[](ZarnAsmModel& a) { a.SetAlpha(0.5f); }, 1u << 10},
      {[](ZarnAsmModel& a) { a.SetLightScale(1.0f); }, 0},
      {[](ZarnAsmModel& a) { a.SetShadowSkipFlag(true); }, ZarnAsmModel::kBitShadowSkip},
      {[](ZarnAsmModel& a) { a.SetShadowSkipFlag(true); }, 0},
      {[](ZarnAsmModel& a) { a.SetShown(true); }, 0},
      {[](ZarnAsmModel& a) { a.SetShown(false); }, 1u << 9},
      {[](ZarnAsmModel& a) { a.UpdateVec4SetChangedBit(Vec4{1.0f, 1.0f, 1.0f, 1.0f}); }, 0},
      {[](ZarnAsmModel& a) { a.UpdateSecondVec4SetChangedBit(Vec4{1.0f, 0.0f, 0.0f, 0.0f}); }, 1u << 15},
      {[](ZarnAsmModel& a) { a.UpdateFirstVec4SetChangedBit(Vec4{-0.0f, 0.0f, 0.0f, 0.0f}); }, 0},  // -0 == 0
      {[](ZarnAsmModel& a) { a.UpdateFirstVec4SetChangedBit(Vec4{NAN, 0.0f, 0.0f, 0.0f}); }, 1u << 13},
      {[](ZarnAsmModel& a) { a.UpdateFirstVec4SetChangedBit(Vec4{NAN, 0.0f, 0.0f, 0.0f}); }, 1u << 13},
      {[](ZarnAsmModel& a) { a.SetParamVectorA(DrawGroupMask{{~0u, ~0u, ~0u, ~0u}}); }, 0},
      {[](ZarnAsmModel& a) { a.SetParamVectorA(DrawGroupMask{{~0u, 0x80000000u, ~0u, ~0u}}); }, 1u << 12},
      {[](ZarnAsmModel& a) { SetModelColorIfChanged(DrawGroupMask{{~0u, 0x80000000u, ~0u, ~0u}}, &a); }, 0},
      {[](ZarnAsmModel& a) { a.SetEyeScroll(0.0f, -0.0f); }, 0},
      {[](ZarnAsmModel& a) { a.SetEyeScroll(0.25f, -0.5f); }, 1u << 16},
      {[](ZarnAsmModel& a) { a.SetEyeScroll(0.25f, -0.5f); }, 0},
  };
  int i = 0;
  for (const auto& c : cases) {
    c.write(*m);
    EXPECT_EQ(c.bits, m->GetOneShotBits()) << "case " << i++;
    m->ClearOneShotBits();
  }
  EXPECT_EQ(0x80, m->GetShaderVariantByte() & 0x80);
  EXPECT_EQ(0x20 | 0x06, m->GetDisplayByte());  // bank 4 in bits 3-7, shown bit cleared
  // The eye scroll goes out as the two environment words.
  tl_float32 uv[2];
  m->GetEyeScroll(uv);
  EXPECT_EQ(0.25f, uv[0]);
  EXPECT_EQ(-0.5f, uv[1]);
  m->SetEyeScroll(1.0f, 2.0f);
  m->Update(0.0f);
  EXPECT_EQ((std::vector<tl_uint32>{0x8071, 0x8043}), Codes());
  Replay();
}

}  // namespace zarn_asm_model_test
