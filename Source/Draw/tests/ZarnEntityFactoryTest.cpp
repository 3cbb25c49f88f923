// The entity factory, the texture seeds, EzDraw's buffer rotation and the draw layer's
// runtime classes.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Draw/ZarnSceneEntity.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_entity_factory_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;
using drawtest::Packet;

// Sets up the draw environment that the factory's entities refer to and releases the handles the
// tests keep. A test wraps a creation in Keep unless its entity never comes into being.
class ZarnEntityFactoryTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    env_ = DrawEnvMan::Create(&system_);
    // Makes the environment's entity real and empties the stream, so a test that counts packets
    // sees only its own.
    Replay();
  }
  void TearDown() override {
    // Drops whatever the test left unreplayed, which also makes room for the releases when the
    // stream was filled up.
    W()->Reset(W()->GetBase(), W()->GetSize());
    // Goes backwards, so a scene that refers to an earlier one is released before it.
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
      // A test may have released its entity already, and a second release must not be recorded for
      // it.
      if (M()->FindLiveEntity(*it)) HGCommandWriter::ReleaseEntity(W(), *it);
    }
    handles_.clear();
    DrawEnvMan::Delete();
    // The releases are only recorded up to here. They have to run while the base fixture's system
    // still exists.
    Replay();
    DrawFixture::TearDown();
  }
  // Returns the handle unchanged, so it can be wrapped around a creation call.
  tl_uint32 Keep(tl_uint32 handle) {
    Track(handle);
    return handle;
  }
  // Leaves about `room` bytes between the payload and the header words.
  void FillStream(tl_size room) {
    // Payload grows up from the cursor while header words lie at the far end, so the distance
    // between the two is the free space.
    const tl_size left = reinterpret_cast<tl_uint8*>(W()->header) - W()->cursor;
    W()->BeginPacket(14, env_->GetEntityHandle());
    // With 1000 bytes left and room 0 this reserves 984. At least room + 16 bytes must be free, or
    // the subtraction gives no usable size.
    W()->Reserve(left - room - 16, 4);
    W()->EndPacket();
  }

  ZarnEntityFactory zarn_{&system_};
  DrawEnvMan* env_ = nullptr;
};

TEST_F(ZarnEntityFactoryTest, TwoCreationsReplayInCallOrder) {
  // The handle is handed out at once, before the entity exists, so the area scene can name the
  // block scene in the same stream.
  const tl_uint32 block = Keep(zarn_.CreateBlockScene(4, 7));
  const tl_uint32 area = Keep(zarn_.CreateAreaScene(block));
  const std::vector<Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 2u);
  EXPECT_EQ(packets[0].code, TLHG::kHGCmdCreate);
  EXPECT_EQ(packets[0].target, block);
  EXPECT_EQ(packets[1].target, area);
  EXPECT_EQ(Replay().creates, 2u);
  ZarnAreaSceneEntity* scene = Get<ZarnAreaSceneEntity>(area);
  ASSERT_NE(scene, nullptr);
  // The area scene found its child: the block scene existed before it.
  EXPECT_EQ(scene->GetChild(), Get(block));
  EXPECT_EQ(scene->GetDrawEnv(), Get(env_->GetEntityHandle()));
  EXPECT_EQ(scene->GetStageMask(), 0u);
  // The second argument, 7, is the block number.
  EXPECT_EQ(Get<ZarnBlockSceneEntity>(block)->GetBlockNo(), 7);
}

TEST_F(ZarnEntityFactoryTest, EveryOperationMakesItsEntity) {
  drawtest::FakeWindow window;
  const tl_uint32 util = Keep(zarn_.CreateWin32Util(&window));
  const tl_uint32 info = Keep(zarn_.CreateHgInfo());
  const tl_uint32 none = Keep(zarn_.CreateTextureNone());
  const tl_uint32 hook = Keep(zarn_.CreateCommandDispatcherCustom());
  const tl_uint32 env2 = Keep(zarn_.CreateDrawEnvMan());
  const tl_uint32 marker = Keep(zarn_.CreateGPUTimeMarker(1));
  const tl_uint32 gamma = Keep(zarn_.CreateSetGammaRampScene());
  const tl_uint32 flip = Keep(zarn_.CreateDbgDisableFlipWaitScene());
  const tl_uint32 set = Keep(zarn_.CreateShaderSet(TLHG::HGShaderSetEntitySeed(0)));
  // One replay makes all nine entities, so their creations must not get in each other's way.
  Replay();
  EXPECT_EQ(Get<ZarnWin32UtilEntity>(util)->GetWindow(), &window);
  EXPECT_EQ(Get<ZarnHgInfoEntity>(info)->GetDrawEnv(), Get(env_->GetEntityHandle()));
  ASSERT_NE(Get<ZarnTextureEntity>(none), nullptr);
  // The entity is real but has no texture, so a user of its handle must expect null here.
  EXPECT_EQ(Get<ZarnTextureEntity>(none)->GetTexture(), nullptr);
  EXPECT_NE(Get<ZarnCommandDispatcherCustomEntity>(hook), nullptr);
  // The hook registered itself when it was made; the registration is dropped here.
  EXPECT_EQ(system_.GetCustomEntity(), Get(hook));
  // Done before the teardown releases the hook, so the system no longer points at it by then.
  SetCustomDispatcherEntity(&system_, nullptr);
  EXPECT_NE(Get<DrawEnvManEntity>(env2), nullptr);
  EXPECT_EQ(Get<ZarnGPUTimeMarkerEntity>(marker)->GetIndex(), 1);
  // The marker takes the environment's entity as its owning scene without being told.
  EXPECT_EQ(Get<ZarnGPUTimeMarkerEntity>(marker)->GetOwningScene(), Get(env_->GetEntityHandle()));
  EXPECT_EQ(Get<SetGammaRampSceneEntity>(gamma)->GetGroupMask(), 0xFFFFFFFFu);
  EXPECT_NE(Get<DbgDisableFlipWaitSceneEntity>(flip), nullptr);
  EXPECT_NE(Get<TLHG::HGShaderSetEntity>(set), nullptr);
}

TEST_F(ZarnEntityFactoryTest, ATextureSeedCarriesOneReferenceToItsEntity) {
  TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
  ASSERT_TRUE(texture->CreateTexture(4, 4, 6, 1, nullptr, nullptr));
  // Counts are compared with this baseline, so the test does not depend on how many references
  // creation leaves.
  const tl_int32 before = texture->GetReferenceCount();
  const tl_uint32 h = Keep(zarn_.CreateTexture2D(texture));
  // Raised before the seed is recorded, not when the entity is made.
  EXPECT_EQ(texture->GetReferenceCount(), before + 1);
  Replay();
  EXPECT_EQ(Get<ZarnTextureEntity>(h)->GetTexture(), texture);
  // The entity takes over the reference the seed carried. A rise to before + 2 would mean it added
  // another and one would leak.
  EXPECT_EQ(texture->GetReferenceCount(), before + 1);
  // The reference is given back when the release is replayed. The teardown then finds the handle
  // dead and skips it.
  HGCommandWriter::ReleaseEntity(W(), h);
  Replay();
  EXPECT_EQ(texture->GetReferenceCount(), before);
  texture->ReleaseReference();

  TLGR::TLTextureCube* cube = factory_->CreateTextureCube(device_);
  const tl_uint32 c = Keep(zarn_.CreateTextureCube(cube));
  Replay();
  EXPECT_EQ(Get<ZarnTextureEntity>(c)->GetTexture(), cube);
  cube->ReleaseReference();  // the entity keeps its own
}

TEST_F(ZarnEntityFactoryTest, AFullStreamRecordsNothingAndLeaksNoTextureReference) {
  TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
  const tl_int32 before = texture->GetReferenceCount();
  // Leaves no room for a creation packet.
  FillStream(0);
  // Both ends of the free space are noted, because a refused creation must move neither the
  // payload cursor nor the header words.
  tl_uint8* cursor = W()->cursor;
  tl_uint32* header = W()->header;
  const tl_uint32 h = zarn_.CreateTexture2D(texture);
  // A full stream still yields a nonzero handle, so a caller cannot tell from the handle that
  // nothing was recorded.
  EXPECT_NE(h, 0u);
  // Any reference raised for the seed must be given back when the seed cannot be recorded.
  EXPECT_EQ(texture->GetReferenceCount(), before);
  EXPECT_EQ(W()->cursor, cursor);
  EXPECT_EQ(W()->header, header);
  const tl_uint32 scene = zarn_.CreateBlockScene(1, 2);
  // The first handle stays taken although it has no entity, so the next creation gets another.
  EXPECT_NE(scene, h);
  EXPECT_EQ(W()->header, header);
  // The entities never come into being and commands to them are skipped.
  W()->Reset(W()->GetBase(), W()->GetSize());
  HGCommandWriter::SetDrawEntityMask(W(), h, 1u);
  // The command is counted but finds no entity. The filler packet is not counted, since the reset
  // dropped it.
  EXPECT_EQ(Replay().commands, 1u);
  EXPECT_EQ(Get(h), nullptr);
  EXPECT_EQ(Get(scene), nullptr);
  texture->ReleaseReference();
  // No entity will ever give these handles back, so the test frees them itself.
  M()->FreeHandle(h);
  M()->FreeHandle(scene);
}

// A factory whose system is gone (the shutdown order) records nothing, answers 0 and
// takes no texture reference.
TEST_F(ZarnEntityFactoryTest, WithoutASystemNothingIsCreated) {
  ZarnEntityFactory orphan(nullptr);
  TLGR::TLTexture2D* texture = factory_->CreateTexture2D(device_);
  const tl_int32 before = texture->GetReferenceCount();
  // Unlike with a full stream, the answer is 0, as there is no system to hand out a handle.
  EXPECT_EQ(0u, orphan.CreateBlockScene(1, 2));
  EXPECT_EQ(0u, orphan.CreateTexture2D(texture));
  EXPECT_EQ(0u, orphan.CreateGPUTimeMarker(0));
  EXPECT_EQ(0u, orphan.CreateHgInfo());
  EXPECT_EQ(texture->GetReferenceCount(), before);
  EXPECT_TRUE(Recorded().empty());
  texture->ReleaseReference();
}

TEST_F(ZarnEntityFactoryTest, RuntimeClassesKnowTheirKinds) {
  const tl_uint32 info = Keep(zarn_.CreateHgInfo());
  const tl_uint32 block = Keep(zarn_.CreateBlockScene(0, 0));
  Replay();
  TLRF::TLRuntimeClass* drawEnvClass = DrawEnvManEntity::GetRuntimeClassStatic();
  // Each class has one record, so records can be compared by address, as the check on the info
  // entity does.
  EXPECT_EQ(drawEnvClass, DrawEnvManEntity::GetRuntimeClassStatic());
  EXPECT_STREQ(drawEnvClass->GetName(), "DrawEnvManEntity");
  EXPECT_EQ(Get(info)->GetRuntimeClass(), ZarnHgInfoEntity::GetRuntimeClassStatic());
  // A block scene is a kind of add-order scene.
  EXPECT_TRUE(Get(block)->GetRuntimeClass()->IsDerivedFrom(TLHG::HGAddOrderSceneEntity::GetRuntimeClassStatic()));
  EXPECT_FALSE(Get(block)->GetRuntimeClass()->IsDerivedFrom(drawEnvClass));
  // Destroying through another class's record leaves the instance alive and clears the
  // holder.
  TLRF::TLObjectRef holder;
  // Filled by hand with the entity's true class, so only the record used for the call below is the
  // wrong one.
  holder.runtimeClass = Get(info)->GetRuntimeClass();
  holder.object = Get(info);
  drawEnvClass->DestroyInstance(holder, nullptr);
  EXPECT_EQ(holder.object, nullptr);
  ASSERT_NE(Get<ZarnHgInfoEntity>(info), nullptr);
  // The refused destruction did not give back a reference either.
  EXPECT_EQ(Get(info)->GetReferenceCount(), 1);
}

TEST_F(ZarnEntityFactoryTest, EzDrawHandsOverTheBlockItWroteAndMovesOn) {
  EzDraw ezDraw(&system_, 0x80000042u, 256);
  ASSERT_NE(ezDraw.GetBlock(0), nullptr);
  EzDrawCommandBuffer* buffer = ezDraw.GetCommandBuffer();
  EXPECT_EQ(buffer->GetMemory(), ezDraw.GetBlock(0));
  // Stands in for 40 bytes of recorded commands.
  buffer->SetCursor(buffer->GetCursor() + 40);
  // Cleared so that the reset flag checked below can only come from the flip.
  ezDraw.GetState()->dirty = 0;
  ezDraw.FlipBuffers();
  const std::vector<Packet> packets = Recorded();
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].code, kCmdEzDrawHandOver);
  EXPECT_EQ(packets[0].target, 0x80000042u);
  ASSERT_EQ(packets[0].payload.size(), 24u);
  tl_uint32 size;
  const void* pointers[2];
  // The size takes the first 4 bytes, the next 4 are skipped, and two 8 byte pointers follow: 8 +
  // 16 = 24. Copying avoids relying on the payload's alignment.
  std::memcpy(&size, packets[0].payload.data(), 4);
  std::memcpy(pointers, packets[0].payload.data() + 8, 16);
  EXPECT_EQ(size, 256u);
  EXPECT_EQ(pointers[0], ezDraw.GetBlock(0));
  // The second pointer marks where the writing ended, so the receiver can tell the 40 used bytes
  // from the 256 byte block.
  EXPECT_EQ(pointers[1], ezDraw.GetBlock(0) + 40);
  EXPECT_EQ(ezDraw.GetBlockIndex(), 1);
  EXPECT_EQ(buffer->GetCursor(), ezDraw.GetBlock(1));
  EXPECT_EQ(ezDraw.GetState()->dirty, EzDrawState::kDirtyReset);
  ezDraw.FlipBuffers();
  ezDraw.FlipBuffers();
  // Three flips lead back to block 0, so there are three blocks in the rotation.
  EXPECT_EQ(ezDraw.GetBlockIndex(), 0);
  // Drops the three hand-overs, so the check below sees only the last flip.
  W()->Reset(W()->GetBase(), W()->GetSize());
  // Without a draw entity nothing is handed over.
  ezDraw.SetEntity(0);
  ezDraw.FlipBuffers();
  EXPECT_TRUE(Recorded().empty());
  // The blocks still move on without an entity, from 0 to 1.
  EXPECT_EQ(ezDraw.GetBlockIndex(), 1);
}

}  // namespace zarn_entity_factory_test
