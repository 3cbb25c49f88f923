// The entity factory's operations that live beside their seeds: each records its seed
// class, whose entity comes into being on replay; with no room in the frame's stream the
// handle still comes back and no entity appears; without a system nothing is recorded.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Camera/ZarnCameraEntity.h"
#include "Source/DrawRender/GIMapMakerEntity.h"
#include "Source/DrawRender/LensFlare.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/DrawParam/DrawParamManEntity.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/ModelFlver/ZarnFlverVertexBankEntity.h"
#include "Source/Res/Tex/TexManEntity.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"
#include "Source/Shader/ShaderMan.h"

namespace entity_operations_test {

using namespace NS_ZARN;

// One row of the table that the tests loop over. The class is held as a function, so it is asked
// for only when a test compares it.
struct Operation {
  const char* name;
  std::function<tl_uint32(TLHG::HGSystem*)> create;
  TLRF::TLRuntimeClass* (*entityClass)();
};

// Call is pasted into the lambda's body, so it has to name the system s, the lambda's parameter.
// Its text also becomes the row's name, which SCOPED_TRACE prints when a check fails. Commas are
// fine inside the call's own parentheses.
#define GW_OP(Call, Entity) \
  { #Call, [](TLHG::HGSystem* s) { return Call; }, &Entity::GetRuntimeClassStatic }
// Kind is pasted into both names: Fog pairs CreateShaderConstant_Fog(s) with
// ShaderConstant_FogEntity, so a kind fits here only when both exist.
#define GW_CONSTANT_OP(Kind) GW_OP(CreateShaderConstant_##Kind(s), ShaderConstant_##Kind##Entity)

// A new operation needs just a row here to be covered by the three looping tests. Its arguments
// must work for two calls in a row and also with a null system.
const std::vector<Operation>& Operations() {
  static const std::vector<Operation> ops = {
      GW_OP(CreateScreenShot(s), ZarnScreenShotEntity),
      GW_OP(CreateCamera(s), ZarnCameraEntity),
      GW_OP(CreateShadowMapCamera(s), ZarnShadowMapCameraEntity),
      GW_OP(CreateGIMapMaker(s, u"m10"), GIMapMakerEntity),
      GW_OP(CreateShaderMan(s), ShaderManEntity),
      GW_OP(CreateDrawParamMan(s), DrawParamManEntity),
      GW_OP(CreateTexMan(s), TexManEntity),
      GW_OP(CreatePointLightMan(s), PointLightManEntity),
      GW_OP(CreateDirectPointLight(s, Vec4{1, 2, 3, 1}, Vec4{1, 0, 0, 0}, 0.5f, 4.0f), DirectPointLightEntity),
      GW_OP(CreateFlverVertexBank(s), ZarnFlverVertexBankEntity),
      GW_OP(CreateDrawContextFactory(s, 0), ZarnDrawContextFactoryEntity),
      GW_OP(CreateShaderContext_Menu(s), ShaderContext_MenuEntity),
      GW_OP(CreateShaderContext_Flver(s, 0), ShaderContext_FlverEntity),
      GW_OP(ZarnEntityFactory(s).CreateLensFlareDrawWithoutFlare(), LensFlareDrawEntity),
      GW_OP(ZarnEntityFactory(s).CreateLensFlareDraw(7), LensFlareDrawEntity),
      GW_CONSTANT_OP(Sfx),
      GW_CONSTANT_OP(DofParam),
      GW_CONSTANT_OP(Normal2AlphaParam),
      GW_CONSTANT_OP(GhostParam),
      GW_CONSTANT_OP(ToneMap),
      GW_CONSTANT_OP(ClipPlane),
      GW_CONSTANT_OP(Water),
      GW_CONSTANT_OP(PointLight),
      GW_CONSTANT_OP(LightScattering),
      GW_CONSTANT_OP(Fog),
      GW_CONSTANT_OP(DirLight),
      GW_CONSTANT_OP(LocalWorldMtx_WithPrev),
      GW_CONSTANT_OP(LocalWorldMtx),
      GW_CONSTANT_OP(CameraMtx),
      GW_CONSTANT_OP(WorldViewClipMtx),
      GW_CONSTANT_OP(Menu),
      GW_CONSTANT_OP(DbgPrim),
      GW_CONSTANT_OP(DbgFont),
  };
  return ops;
}

#undef GW_CONSTANT_OP
#undef GW_OP

class EntityOperationsTest : public rendertest::RenderFixture {
 protected:
  void TearDown() override {
    // Packets a failed test left in the stream are dropped first, so they are not replayed and the
    // releases have room.
    W()->Reset(W()->GetBase(), W()->GetSize());
    // Newest first, so an entity made from another's handle, such as the lens flare drawing, is
    // released before the one it refers to. Handles without a live entity are skipped, as after a
    // failure before replay.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (M()->FindLiveEntity(*it)) HGCommandWriter::ReleaseEntity(W(), *it);
    }
    // The releases are only recorded commands; they must run while the base fixture's system still
    // exists.
    Replay();
    RenderFixture::TearDown();
  }
  // Leaves about `room` bytes between the payload and the header words.
  void FillStream(tl_size room) {
    // Payload is written upward from the cursor and the header words lie beyond it, so their
    // distance is the space left. It must be at least room + 16 for the reserve size to make
    // sense.
    const tl_size left = reinterpret_cast<tl_uint8*>(W()->header) - W()->cursor;
    W()->BeginPacket(14, env_->GetEntityHandle());
    W()->Reserve(left - room - 16, 4);
    W()->EndPacket();
  }
  std::vector<tl_uint32> made_;
};

TEST_F(EntityOperationsTest, EachOperationMakesItsEntityAndTwoComeInCallOrder) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    // Both calls come before the replay, so the stream itself shows the order in which they were
    // recorded.
    const tl_uint32 first = op.create(&system_);
    const tl_uint32 second = op.create(&system_);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // Stored before the next ASSERT, which would leave the test at once; TearDown can then still
    // release both.
    made_.push_back(first);
    made_.push_back(second);
    const std::vector<drawtest::Packet> packets = Recorded();
    // Exactly two packets also shows that the replay of the previous row left the stream empty.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].code, TLHG::kHGCmdCreate);
    EXPECT_EQ(packets[0].target, first);
    EXPECT_EQ(packets[1].target, second);
    EXPECT_EQ(Replay().creates, 2u);
    for (tl_uint32 h : {first, second}) {
      TLHG::HGEntity* entity = Get(h);
      ASSERT_NE(entity, nullptr);
      // Class objects are compared by address, so an entity of a base or derived class fails the
      // check.
      EXPECT_EQ(entity->GetRuntimeClass(), op.entityClass());
    }
  }
}

TEST_F(EntityOperationsTest, WithoutRoomTheHandleComesBackAndNoEntityAppears) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    FillStream(0);
    // Taken after the filler packet, so an unchanged pointer after the call means that the
    // operation added no packet.
    tl_uint32* header = W()->header;
    const tl_uint32 h = op.create(&system_);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(W()->header, header);
    // Drops the filler packet, so the replay has nothing to run and could not create the entity by
    // another route.
    W()->Reset(W()->GetBase(), W()->GetSize());
    Replay();
    EXPECT_EQ(Get(h), nullptr);
    // With no entity behind it the handle is not put in made_, and it is given back here by hand
    // so that handles do not run out over the table.
    M()->FreeHandle(h);
  }
}

TEST_F(EntityOperationsTest, WithoutASystemNothingIsRecorded) {
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    // The lens flare rows build a ZarnEntityFactory over the null system first, so the factory has
    // to accept null as well.
    EXPECT_EQ(op.create(nullptr), 0u);
  }
  // Checked once after the loop: a packet recorded by any row would still be in the stream.
  EXPECT_TRUE(Recorded().empty());
}

// The GI map maker's seed carries the area's three letters.
TEST_F(EntityOperationsTest, TheMapMakerSeedCarriesTheAreaName) {
  const tl_uint32 maker = CreateGIMapMaker(&system_, u"m12");
  made_.push_back(maker);
  Replay();
  ASSERT_NE(Get<GIMapMakerEntity>(maker), nullptr);
  // The expected name is a string object, so characters are compared and not the addresses of two
  // literals.
  EXPECT_EQ(Get<GIMapMakerEntity>(maker)->GetAreaName(), std::u16string(u"m12"));
}

// The lens flare's two draw seeds: the scene prefix (stage 0, every group, the draw
// environment's scene), then the flare and the byte: without a flare no partner and byte 1
// (the entity owns the occlusion query), with one the flare's query entity and byte 0.
TEST_F(EntityOperationsTest, TheLensFlareDrawSeedsCarryTheScenePrefixTheFlareAndTheByte) {
  ZarnEntityFactory factory(&system_);
  const tl_uint32 query = factory.CreateLensFlareDrawWithoutFlare();
  // The query's handle is used before its entity exists, since both seeds are still waiting in the
  // stream; one replay then makes them in order.
  const tl_uint32 drawing = factory.CreateLensFlareDraw(query);
  made_.push_back(query);
  made_.push_back(drawing);
  Replay();
  LensFlareDrawEntity* q = Get<LensFlareDrawEntity>(query);
  LensFlareDrawEntity* d = Get<LensFlareDrawEntity>(drawing);
  ASSERT_NE(q, nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(q->OwnsQuery());
  EXPECT_EQ(q->GetPartner(), 0u);
  EXPECT_FALSE(d->OwnsQuery());
  EXPECT_EQ(d->GetPartner(), query);
  for (LensFlareDrawEntity* e : {q, d}) {
    EXPECT_EQ(e->GetGroupMask(), 0xFFFFFFFFu);
    EXPECT_EQ(e->GetOwningScene(), Env());
  }
}

}  // namespace entity_operations_test
