// Assembled models: the part table and part matrices they send, attach and detach
// rules, the position and the world matrix bits.
#include <cstring>
#include <memory>

#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Model/Draw/ZarnAsmModel.h"
#include "Source/Model/Draw/tests/ModelDrawTestSupport.h"

namespace zarn_asm_model_test {

using namespace modeldrawtest;

// Fixture whose tests compare the command codes that a model records. They replay between steps,
// so a later check sees only what was recorded since the last Replay.
class ZarnAsmModelTest : public ModelDrawFixture {
 protected:
  // The model records into the fixture's own system. The closing Replay runs the creation command,
  // so the draw entity can be looked up afterwards and its creation doesn't show up in Codes.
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

// A new model starts with all one-shot bits set, so its first update sends everything. No 0x8048
// appears, because neither part has a model or matrices of its own. The second update has no bits
// left and sends only 0x8043, the time step.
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
  // The first update sends the part table anyway, so it is played away before the counting starts.
  m->Update(0.0f);
  Replay();

  m->AttachPartToBones(1, false, part.Get());
  // The second attach changes nothing, and both calls come before the update, so one set bit gives
  // one 0x8047.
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
  // None of the four calls above may leave a bit behind: the same attachment again, an empty part,
  // and an index on either side of the range.
  EXPECT_EQ(0u, m->GetOneShotBits());

  // The bit is set just before the detach, to show that detaching clears the model and the bone
  // map but not this flag.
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
  // The matrix read back is equal in each component, so bit 0 stays clear.
  m->SetWorldMatrix(same);
  EXPECT_EQ(0u, m->GetOneShotBits());
  m->MarkBonesChanged();  // animation wrote the set
  m->Update(0.0f);
  // Marking the bones sets bit 1 alone, which sends the matrices (0x8037) without the position
  // (0x8038). A changed world matrix sets bit 0, which sends both, as the next check shows.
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
  // Sending needs both the own-matrices bit and a matrix count equal to the part model's three
  // bones. Part 0 has both, part 1 has the bit but two matrices, and part 2 has three matrices but
  // no bit.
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
    // The payload starts with the part index. It is copied out because the bytes need not be
    // aligned for an integer.
    std::memcpy(&index, p.payload.data(), sizeof index);
    sent.push_back(index);
  }
  EXPECT_EQ(std::vector<tl_int32>{0}, sent);
  Replay();
  // A kind-2 part whose dummy the body lacks is not placed.
  Mtx34 at;
  // Attaching to dummy 5 was accepted although the body has none. The lookup fails only here, and
  // it still writes identity to the output.
  EXPECT_FALSE(m->GetPartDmyPolyMatrix34(0, &at));
  EXPECT_EQ(0, std::memcmp(&at, &Mtx34Identity, sizeof at));
  // The part's set: its own while it has matrices, else the part model's bind pose.
  EXPECT_EQ(m->GetPartOwnMdlMtx(2), m->GetPartMdlMtx(2));
  // Part 1 keeps its own-matrices bit, yet an emptied set is passed over for the bind set: the
  // matrix count decides, not the bit.
  m->GetPartOwnMdlMtx(1)->Clear();
  EXPECT_EQ(&part.Get()->bindMatrices, m->GetPartMdlMtx(1));
  EXPECT_EQ(nullptr, m->GetPartMdlMtx(3));
}

TEST_F(ZarnAsmModelTest, PartDummiesAtTheBodyDummyOrOnTheBodyBones) {
  TestModel body(1, 2);
  body.AddDummy(5, Vec4{1.0f, 2.0f, 3.0f, 1.0f});
  TestModel part(1, 1);
  part.AddDummy(9, Vec4{0.0f, 1.0f, 0.0f, 1.0f});
  auto m = New(body.Get(), 3);
  Mtx34 out[2];
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 0, 9, 2));  // an empty part
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 7, 9, 2));  // outside the part count
  // At body dummy 5 with its own set in model space: placed by the dummy.
  m->AttachPartToDmyPoly(0, false, part.Get(), 5);
  m->SetPartOwnMatrices(true, 0);
  MdlMtx* own = m->GetPartOwnMdlMtx(0);
  // One matrix, to match the part model's single bone.
  own->Resize(1);
  own->matrices[0] = TestModel::Identity();
  own->mode = MdlMtx::kModeModel;
  // The part dummy at (0, 1, 0) is carried to the body dummy at (1, 2, 3), which gives (1, 3, 3).
  // The translation sits in the fourth column.
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices34(out, 0, 9, 2));
  EXPECT_FLOAT_EQ(1.0f, out[0].m[0][3]);
  EXPECT_FLOAT_EQ(3.0f, out[0].m[1][3]);
  EXPECT_FLOAT_EQ(3.0f, out[0].m[2][3]);
  EXPECT_EQ(1, m->GetPartDmyPolyMatrices34(nullptr, 0, 9, 2));  // counting only
  EXPECT_EQ(0, m->GetPartDmyPolyMatrices34(out, 0, 8, 2));        // no such dummy
  // Skinned: the part bone follows the body bone of its name, moved by the world matrix.
  m->AttachPartToBones(1, false, part.Get());
  Mtx34 world = TestModel::Identity();
  world.m[0][3] = 10.0f;
  m->SetWorldMatrix(world);
  // With the body set in model space, the world matrix still has to be applied: (0, 1, 0) moved by
  // 10 along x gives (10, 1, 0).
  m->GetBodyMdlMtx()->mode = MdlMtx::kModeModel;
  ASSERT_EQ(1, m->GetPartDmyPolyMatrices34(out, 1, 9, 1));
  EXPECT_FLOAT_EQ(10.0f, out[0].m[0][3]);
  EXPECT_FLOAT_EQ(1.0f, out[0].m[1][3]);
}

TEST_F(ZarnAsmModelTest, DisplayValuesMarkTheirBitsOnlyWhenTheyChange) {
  TestModel body(1, 1);
  auto m = New(body.Get(), 1);
  // Drops the bits a new model starts with, without sending anything.
  m->ClearOneShotBits();
  // The cases run in order on one model, so a case can rest on an earlier one: bit 5 is already
  // set in the third because the second wrote 0x20. Other zeros come from the defaults, such as
  // 0x5F, a light scale of 1 and white hair. The indices 0, 3, 255 differ from the defaults only
  // in the middle one, so only bit 6 is set.
  const struct {
    void (*write)(ZarnAsmModel&);
    tl_uint32 bits;
  } cases[] = {
      {[](ZarnAsmModel& a) { a.SetDisplayBits37(0x5F); }, 0},  // bits 3-7 as they are
      {[](ZarnAsmModel& a) { a.SetDisplayBits37(0x20); }, 7u << 5},
      {[](ZarnAsmModel& a) { a.SetDisplayBit(5, true, 1u << 5); }, 0},  // already set
      {[](ZarnAsmModel& a) { a.SetDrawParamIndices(0, 3, 255); }, 1u << 6},
      {[](ZarnAsmModel& a) { a.SetOwnBlendTarget(-1); }, 0},
      {[](ZarnAsmModel& a) { a.SetOwnBlendTarget(12); }, 1u << 8},
      {[](ZarnAsmModel& a) { a.SetAlpha(0.5f); }, 1u << 10},
      {[](ZarnAsmModel& a) { a.SetLightScale(1.0f); }, 0},
      {[](ZarnAsmModel& a) { a.SetShadowSkipFlag(true); }, ZarnAsmModel::kBitShadowSkip},
      {[](ZarnAsmModel& a) { a.SetShadowSkipFlag(true); }, 0},
      {[](ZarnAsmModel& a) { a.SetColourVector(1, Vec4{1.0f, 1.0f, 1.0f, 1.0f}); }, 0},
      {[](ZarnAsmModel& a) { a.SetColourVector(2, Vec4{1.0f, 0.0f, 0.0f, 0.0f}); }, 1u << 15},
  };
  int i = 0;
  for (const auto& c : cases) {
    c.write(*m);
    EXPECT_EQ(c.bits, m->GetOneShotBits()) << "case " << i++;
    // Clearing the bits leaves the written values in place, so the next case shows only its own
    // change.
    m->ClearOneShotBits();
  }
  // The flag itself lives in the shader variant byte and outlasts the one-shot bit that announced
  // it.
  EXPECT_EQ(0x80, m->GetShaderVariantByte() & 0x80);
}

}  // namespace zarn_asm_model_test
