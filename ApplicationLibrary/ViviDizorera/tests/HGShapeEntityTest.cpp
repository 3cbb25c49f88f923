// Shape entities: the primitive drawn by a plan run through its shape shader context and
// constants, on the memory device's call log and constant registers.
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/ViviDizorera/HGShapeEntity.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGPlanRunTestSupport.h"
#include "Math/Matrix.h"

namespace hg_shape_entity_test {

using namespace TLHG;

// SetUpShape must run first in a test, as the handles stay 0 until it has made the entities.
class ShapeFixture : public hg_plan_run::PlanRunFixture {
 protected:
  // A camera drawing stage 8 of a scene with one shape primitive.
  void SetUpShape(tl_uint32 seedStage, tl_uint32 indexCount) {
    // The order follows the handles: the context seed takes the constants' handle, the shader set
    // takes the context's, and the shape takes the shader set's and the vertex entity's.
    constants_ = Make<HGShapeShaderConstantEntitySeed>();
    context_ = Make<HGShapeShaderContextEntitySeed>(constants_);
    const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader());
    const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(NewPixelShader());
    const tl_uint32 declaration = Make<HGVertexDeclarationEntitySeed>(NewDeclaration());
    // The set is made by hand because SetPass has to be called on the seed before Replay carries
    // out the creation. Its handle therefore also has to be added to handles_ here.
    shaderSet_ = M()->AllocHandle();
    W()->CreateSeed<HGShaderSetEntitySeed>(shaderSet_, context_)->SetPass(8, declaration, vs, ps, 1.0f);
    Replay();
    handles_.push_back(shaderSet_);
    vertex_ = Make<HGVertexEntitySeed>(NewVertexBuffer(), 16u, NewIndexBuffer());
    // The box spans z 5 to 6, which the camera sees. The tests move it along z: +2 gives 7 to 8
    // and is still drawn, -50 gives -45 to -44 and is culled.
    const HGAabb box(Vec4{-1.0f, -1.0f, 5.0f, 1.0f}, Vec4{1.0f, 1.0f, 6.0f, 1.0f});
    shape_ = Make<HGShapePrimitiveDrawEntitySeed>(seedStage, 0xFFFFFFFFu, shaderSet_, vertex_, 4u, indexCount, box);
    camera_ = NewCamera();
    scene_ = NewScene();
    AddToScene(scene_, shape_);
    plan_ = NewPlan();
    HGCommandWriter::BeginDrawPlan(W(), plan_);
    // Bit 8 selects stage 8 (1 << 8 = 0x100), the same index that SetPass filled above. With
    // another bit the plan would not ask for the stage the shape draws in.
    HGCommandWriter::AddDrawStageMask(W(), plan_, 0x100);
    HGCommandWriter::BeginTargetCamera(W(), plan_, camera_, 1);
    HGCommandWriter::BeginTargetScene(W(), plan_, scene_);
    HGCommandWriter::EndTargetScene(W(), plan_);
    HGCommandWriter::EndTargetCamera(W(), plan_);
    HGCommandWriter::EndDrawPlan(W(), plan_);
    Replay();
  }
  // Registers first .. first + count - 1 of the device.
  std::vector<float> Registers(tl_uint32 first, tl_uint32 count) {
    // One register holds four floats, so a count of 4 reads a whole matrix and a count of 2 reads
    // both colours.
    std::vector<float> r(count * 4);
    D3D()->GetVertexShaderConstantF(first, r.data(), count);
    return r;
  }
  // The constants hold matrices transposed, so expected values go through here before they are
  // compared with Registers.
  static std::vector<float> Transposed(const Mtx44& m) {
    Mtx44 t;
    TransposeMatrix44(&t, &m);
    return std::vector<float>(&t.m[0][0], &t.m[0][0] + 16);
  }
  // Writes into the open packet, so it belongs between BeginPacket and EndPacket. The space is
  // reserved with 16-byte alignment.
  void PutMatrix(const Mtx44& m) { std::memcpy(W()->Reserve(sizeof m, 16), &m, sizeof m); }
  void PutVector(const Vec4& v) { std::memcpy(W()->Reserve(sizeof v, 16), &v, sizeof v); }

  tl_uint32 constants_ = 0, context_ = 0, shaderSet_ = 0, vertex_ = 0, shape_ = 0, camera_ = 0, plan_ = 0, scene_ = 0;
};

TEST_F(ShapeFixture, ANewPrimitiveDrawsInStageEightWithIdentityWorldAndWhite) {
  SetUpShape(1, 7);
  auto* shape = Get<HGShapePrimitiveDrawEntity>(shape_);
  ASSERT_NE(nullptr, shape);
  EXPECT_EQ(256u, shape->GetStageMask());  // whatever the seed said
  // It holds its shader set and vertex entity, the scene holds it.
  EXPECT_EQ(2, Get(shaderSet_)->GetReferenceCount());
  EXPECT_EQ(2, Get(vertex_)->GetReferenceCount());
  EXPECT_EQ(2, Get(constants_)->GetReferenceCount());

  // Drops the device calls made during set-up, so that the lists below hold those of the run
  // alone.
  ClearCalls();
  Run(plan_);
  // Seven indices make two whole triangles.
  EXPECT_EQ(std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,4,0,2)"}, CallsStarting("DrawIndexedPrimitive"));
  // One upload covers all 14 registers: three matrices of four (0, 4 and 8) and two colours (12
  // and 13).
  EXPECT_EQ(std::vector<std::string>{"SetVertexShaderConstantF(0,14)"}, CallsStarting("SetVertexShaderConstantF"));

  auto* camera = Get<HGCameraEntity>(camera_);
  Mtx44 identity;
  Mtx44SetIdentity(&identity);
  EXPECT_EQ(Transposed(camera->GetProjectionMatrix()), Registers(0, 4));  // world and view the identity
  EXPECT_EQ(Transposed(identity), Registers(4, 4));
  EXPECT_EQ(Transposed(camera->GetWorldMatrix()), Registers(8, 4));
  EXPECT_EQ(std::vector<float>(8, 1.0f), Registers(12, 2));
}

TEST_F(ShapeFixture, MatrixAndColourCommandsReachTheRegisters) {
  SetUpShape(0xFFFFFFFFu, 3);
  // Packet 69 carries both colours, in the order in which they reach registers 12 and 13.
  W()->BeginPacket(69, shape_);
  PutVector(Vec4{0.5f, 0.5f, 0.5f, 1.0f});
  PutVector(Vec4{1.0f, 0.0f, 0.0f, 1.0f});
  W()->EndPacket();
  Mtx44 world;
  Mtx44Translation(&world, 0.0f, 0.0f, 2.0f);
  W()->BeginPacket(68, shape_);
  PutMatrix(world);
  W()->EndPacket();
  ClearCalls();
  Run(plan_);
  EXPECT_EQ(std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,4,0,1)"}, CallsStarting("DrawIndexedPrimitive"));
  EXPECT_EQ(Transposed(world), Registers(4, 4));
  Mtx44 wvp;
  // World comes first, then projection. The camera's view is the identity here, so it can be left
  // out of the product.
  Mtx44Multiply(&wvp, &world, &Get<HGCameraEntity>(camera_)->GetProjectionMatrix());
  EXPECT_EQ(Transposed(wvp), Registers(0, 4));
  EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f}), Registers(12, 2));
  // The later matrix command left the colours as they were.
  const HGShapeRecord& record = Get<HGShapeDrawEntity>(shape_)->GetShape();
  EXPECT_EQ(0.5f, record.firstColour.x);
}

TEST_F(ShapeFixture, AShapeOutsideTheCullingFrustumIsNotDrawn) {
  SetUpShape(1, 3);
  Mtx44 behind;
  Mtx44Translation(&behind, 0.0f, 0.0f, -50.0f);
  W()->BeginPacket(68, shape_);
  PutMatrix(behind);
  W()->EndPacket();
  ClearCalls();
  Run(plan_);
  EXPECT_TRUE(CallsStarting("DrawIndexedPrimitive").empty());
}

TEST_F(ShapeFixture, ADestroyedPrimitiveGivesBackItsReferences) {
  SetUpShape(1, 3);
  // The scene holds a reference to the shape as well, so releasing the handle alone would not
  // destroy it. The scene has to let go too.
  HGCommandWriter::PushCmd57(W(), scene_, shape_);
  HGCommandWriter::ReleaseEntity(W(), shape_);
  Replay();
  EXPECT_EQ(nullptr, Get(shape_));
  EXPECT_EQ(1, Get(shaderSet_)->GetReferenceCount());
  EXPECT_EQ(1, Get(vertex_)->GetReferenceCount());
  // The shape context keeps its constant entity.
  EXPECT_EQ(2, Get(constants_)->GetReferenceCount());
}

TEST(HGShapePrimitiveSeed, BoundsLargerThanItsRoomAreLeftOutWithATrace) {
  HGFrustum frustum;  // larger than the room of a seed
  // Capture has to start before the seed is built, because the constructor itself writes the
  // trace.
  testing::internal::CaptureStderr();
  HGShapePrimitiveDrawEntitySeed seed(1, 1, 0, 0, 3, 3, frustum);
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, trace.find("shape bounds")) << trace;
}

}  // namespace hg_shape_entity_test
