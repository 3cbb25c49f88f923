// The constant-block machinery (attach, write-through, upload of dirty covered runs,
// frame reset) and the transform and 2D-drawing blocks.
#include <gtest/gtest.h>

#include <limits>

#include "Math/MathTypes.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace shader_constant_transform_test {

using namespace NS_ZARN;
using shadertest::Range;
using namespace TLHG;

class ConstantTest : public shadertest::ShaderFixture {};

// Element [r][c] is base + 4r + c, so rows and columns are easy to tell apart: from base 1 the
// first row is 1, 2, 3, 4 and the first column 1, 5, 9, 13.
Mtx44 Numbered44(float base) {
  Mtx44 m;
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = base + static_cast<float>(i);
  return m;
}
// The same numbering over three rows; from base 100 the first row is 100 to 103.
Mtx34 Numbered34(float base) {
  Mtx34 m;
  for (int i = 0; i < 12; ++i) m.m[i / 4][i % 4] = base + static_cast<float>(i);
  return m;
}

TEST_F(ConstantTest, AFreshPaletteGoesOutAsOneRunOfIdentityRows) {
  const tl_uint32 local = Make<ShaderConstant_LocalWorldMtxEntitySeed>();
  const tl_uint32 set = SetOver({local});
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  context->stageIndex = 0;
  context->SetShaderSet(set);
  // Forgets the calls made while the set was bound, so only the commit's uploads are compared.
  ClearCalls();
  context->CommitShaderConstants();
  // 114 registers are 38 matrices of three rows each, c8 to c121.
  EXPECT_EQ((std::vector<std::string>{"SetVertexShaderConstantF(8,114)"}), Uploads());
  float got[114][4];
  D3D()->GetVertexShaderConstantF(8, &got[0][0], 114);
  for (int r = 0; r < 114; ++r) {
    // Each matrix fills three registers, so r % 3 is the row within it: c8 is {1, 0, 0, 0}, c9 is
    // {0, 1, 0, 0}, and the fourth column stays 0.
    for (int c = 0; c < 4; ++c) ASSERT_EQ(r % 3 == c ? 1.0f : 0.0f, got[r][c]) << "row " << r << " column " << c;
  }
}

TEST_F(ConstantTest, AdjacentDirtyRunsGoOutAsOneCallAndUncoveredRegistersStayDirty) {
  const tl_uint32 camera = Make<ShaderConstant_CameraMtxEntitySeed>();
  const tl_uint32 local = Make<ShaderConstant_LocalWorldMtxEntitySeed>();
  const tl_uint32 set = SetOver({camera, local});
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  context->stageIndex = 0;
  context->SetShaderSet(set);
  // Sends what attaching made dirty, so the next commit carries just the changes below.
  context->CommitShaderConstants();

  HGShaderConstantSet* store = context->GetConstantSet();
  Get<ShaderConstant_CameraMtxEntity>(camera)->SetCameraWorld(Numbered44(1.0f));
  Get<ShaderConstant_LocalWorldMtxEntity>(local)->SetWorldMatrix(0, Numbered34(100.0f));
  const float stray[1][4] = {{7, 7, 7, 7}};
  store->WriteVertex(200, stray, 1);  // dirty, covered by nothing
  ClearCalls();
  context->CommitShaderConstants();
  // The camera's c4-c7 and the first world matrix's c8-c10 touch, so two blocks leave as one run
  // of seven. A register is uploaded only when it is both dirty and covered, which keeps c200
  // back.
  EXPECT_EQ((std::vector<std::string>{"SetVertexShaderConstantF(4,7)"}), Uploads());
  EXPECT_EQ(std::vector<tl_uint32>{200}, Dirty(store->vertex));
  // The camera matrix went out transposed: register 4 holds its first column.
  float got[7][4];
  D3D()->GetVertexShaderConstantF(4, &got[0][0], 7);
  EXPECT_EQ((std::vector<float>{1, 5, 9, 13}), std::vector<float>(got[0], got[0] + 4));
  // Index 4 is c8. It holds the matrix's first row, so the world matrices go out as they are
  // stored, unlike the camera matrix.
  EXPECT_EQ((std::vector<float>{100, 101, 102, 103}), std::vector<float>(got[4], got[4] + 4));
}

TEST_F(ConstantTest, SettersCompareBeforeWritingAndUnattachedBlocksOnlyStore) {
  const tl_uint32 camera = Make<ShaderConstant_CameraMtxEntitySeed>();
  auto* entity = Get<ShaderConstant_CameraMtxEntity>(camera);
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();

  entity->SetCameraWorld(Numbered44(1.0f));  // not attached: the store stays clean
  EXPECT_TRUE(Dirty(store->vertex).empty());

  context->AttachConstants(entity);  // attaching writes everything
  // Range includes both ends: four registers.
  EXPECT_EQ(Range(4, 7), Dirty(store->vertex));
  EXPECT_EQ((std::vector<float>{1, 5, 9, 13}), Reg(store->vertex, 4));
  EXPECT_TRUE(HGTestBit(store->vertex.covered, 7));

  Clean(store);
  entity->SetCameraWorld(Numbered44(1.0f));  // the same value: nothing
  EXPECT_TRUE(Dirty(store->vertex).empty());
  Mtx44 m = Numbered44(1.0f);
  m.m[3][3] = 0.5f;
  entity->SetCameraWorld(m);
  // One changed element makes all four registers dirty, as the matrix is compared and written as a
  // whole.
  EXPECT_EQ(Range(4, 7), Dirty(store->vertex));
  EXPECT_EQ(0.5f, Reg(store->vertex, 7)[3]);

  // A NaN never compares equal, so it is written each time.
  Clean(store);
  m.m[0][0] = std::numeric_limits<float>::quiet_NaN();
  entity->SetCameraWorld(m);
  Clean(store);
  // The first call with the NaN would be written anyway, since the value had changed. This second
  // call, with identical bits, is the one that shows the comparison failing.
  entity->SetCameraWorld(m);
  EXPECT_EQ(Range(4, 7), Dirty(store->vertex));

  // Attaching again while attached only widens covered; nothing is rewritten.
  Clean(store);
  // The coverage bits are wiped by hand so that the attach below can be seen to set them again.
  std::memset(store->vertex.covered, 0, sizeof store->vertex.covered);
  context->AttachConstants(entity);
  EXPECT_TRUE(Dirty(store->vertex).empty());
  EXPECT_TRUE(HGTestBit(store->vertex.covered, 4));
}

TEST_F(ConstantTest, ValuesWithoutRegistersAndIndicesOutOfRangeWriteNothing) {
  const tl_uint32 clip = Make<ShaderConstant_WorldViewClipMtxEntitySeed>();
  const tl_uint32 prev = Make<ShaderConstant_LocalWorldMtx_WithPrevEntitySeed>();
  const tl_uint32 planes = Make<ShaderConstant_ClipPlaneEntitySeed>();
  const tl_uint32 local = Make<ShaderConstant_LocalWorldMtxEntitySeed>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  auto* c = Get<ShaderConstant_WorldViewClipMtxEntity>(clip);
  context->AttachConstants(c);
  EXPECT_EQ(Range(0, 3), Dirty(store->vertex));
  EXPECT_EQ(Range(165, 168), Dirty(store->pixel));
  Clean(store);
  // This value has no registers: it is kept in the entity and can be read back, but leaves both
  // banks clean.
  c->SetSecondViewProjection(Numbered44(3.0f));
  EXPECT_TRUE(Dirty(store->vertex).empty());
  EXPECT_TRUE(Dirty(store->pixel).empty());
  EXPECT_EQ(3.0f, c->GetSecondViewProjection()[0]);

  auto* p = Get<ShaderConstant_LocalWorldMtx_WithPrevEntity>(prev);
  context->AttachConstants(p);  // shares c0-c3? no: c8.. and PS c100, so the clip block stays
  EXPECT_TRUE(c->IsBound());
  Clean(store);
  const Vec4 v = {1, 2, 3, 4};
  p->SetTexScroll(3, v);
  // The palette holds 38 matrices, so 37 is the last valid index. Index 38 here, 40 for the
  // previous matrices and scroll index 3 above are each dropped without a write.
  p->SetWorldMatrix(38, Numbered34(1.0f));
  p->SetPrevWorldMatrix(40, Numbered34(1.0f));
  EXPECT_TRUE(Dirty(store->vertex).empty());
  p->SetTexScroll(2, v);
  p->SetPrevWorldMatrix(37, Numbered34(1.0f));
  // The last previous matrix takes c239-c241, which puts the start of that palette at 239 - 37 * 3
  // = c128. The remaining register, c248, is texture scroll 2.
  std::vector<tl_uint32> want = {239, 240, 241, 248};
  EXPECT_EQ(want, Dirty(store->vertex));
  EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Reg(store->pixel, 100));

  // Attaching the plain palette evicts the one with previous matrices (shared c8-c121).
  context->AttachConstants(Get<ShaderConstant_LocalWorldMtxEntity>(local));
  EXPECT_FALSE(p->IsBound());

  auto* pl = Get<ShaderConstant_ClipPlaneEntity>(planes);
  context->AttachConstants(pl);
  Clean(store);
  pl->SetPlane0(v);
  // Setting one plane writes one register and leaves c254 at zero.
  EXPECT_EQ(std::vector<tl_uint32>{249}, Dirty(store->vertex));
  EXPECT_EQ((std::vector<float>{0, 0, 0, 0}), Reg(store->vertex, 254));
}

TEST_F(ConstantTest, MenuBlendWritesItsVectorToBothBanksOnce) {
  const tl_uint32 menu = Make<ShaderConstant_MenuEntitySeed>();
  auto* m = Get<ShaderConstant_MenuEntity>(menu);
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  context->AttachConstants(m);
  // Shows the layout before any call: the first factor, 1 minus it, the second factor, 0. The
  // fresh block therefore stands for SetBlend(0, 1).
  EXPECT_EQ((std::vector<float>{0, 1, 1, 0}), Reg(store->vertex, 4));
  Clean(store);
  m->SetBlend(0.25f, 0.5f);
  // With 0.25 and 0.5 the vector is {0.25, 1 - 0.25, 0.5, 0}, and the pixel bank receives the same
  // one at c183.
  EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 0.5f, 0}), Reg(store->vertex, 4));
  EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 0.5f, 0}), Reg(store->pixel, 183));
  EXPECT_EQ(std::vector<tl_uint32>{4}, Dirty(store->vertex));
  EXPECT_EQ(std::vector<tl_uint32>{183}, Dirty(store->pixel));
  Clean(store);
  m->SetBlend(0.25f, 0.5f);
  EXPECT_TRUE(Dirty(store->vertex).empty());
  EXPECT_TRUE(Dirty(store->pixel).empty());
}

TEST_F(ConstantTest, DebugBlocksWriteTheirRegistersAndPairsGoTogether) {
  const tl_uint32 prim = Make<ShaderConstant_DbgPrimEntitySeed>();
  const tl_uint32 font = Make<ShaderConstant_DbgFontEntitySeed>();
  hgdrawtest::ScopedDrawContext context(device_, &system_);
  HGShaderConstantSet* store = context->GetConstantSet();
  auto* p = Get<ShaderConstant_DbgPrimEntity>(prim);
  context->AttachConstants(p);
  // The block uses c0 to c10 and then c12 and c13; c11 is not among its registers, so the list is
  // built in two parts.
  std::vector<tl_uint32> want = Range(0, 10);
  want.push_back(12);
  want.push_back(13);
  EXPECT_EQ(want, Dirty(store->vertex));
  Clean(store);
  const Vec4 white = {1, 1, 1, 1}, red = {1, 0, 0, 1};
  p->SetColors(white, red);
  // The two colours occupy neighbouring registers and are written together by one call.
  EXPECT_EQ((std::vector<tl_uint32>{12, 13}), Dirty(store->vertex));
  // The font block shares c0-c3 and c8-c10: it evicts the primitive block.
  context->AttachConstants(Get<ShaderConstant_DbgFontEntity>(font));
  EXPECT_FALSE(p->IsBound());
}

TEST_F(ConstantTest, FrameResetIsHandledAndOtherKindsAreNot) {
  const tl_uint32 camera = Make<ShaderConstant_CameraMtxEntitySeed>();
  auto* entity = Get<ShaderConstant_CameraMtxEntity>(camera);
  // The entity is never attached here; the reset has to be answered without a context.
  entity->SetCameraWorld(Numbered44(2.0f));
  const Dispatched reset = Dispatch(entity, kCmdShaderConstantFrameReset, nullptr);
  EXPECT_TRUE(reset.handled);
  // The command carries no payload, so the handler must consume nothing.
  EXPECT_EQ(0u, reset.consumed);
  // The matrix survives the reset, unlike the effects block's values, which are zeroed.
  EXPECT_EQ(2.0f, entity->ValueData(0)[0]);
  // An unknown command must be reported as unhandled and not silently accepted.
  EXPECT_FALSE(Dispatch(entity, 0x8024, nullptr).handled);

  // The writer records the packet the entity answers.
  WriteConstantFrameReset(W(), camera);
  const std::vector<drawtest::Packet> packets = Recorded();
  // Exactly one packet, addressed to the entity's handle and with an empty payload, which agrees
  // with the zero bytes consumed above.
  ASSERT_EQ(1u, packets.size());
  EXPECT_EQ(kCmdShaderConstantFrameReset, packets[0].code);
  EXPECT_EQ(camera, packets[0].target);
  EXPECT_TRUE(packets[0].payload.empty());
}

}  // namespace shader_constant_transform_test
