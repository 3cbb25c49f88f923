// The game's texture entity and the invalid texture.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace zarn_texture_entity_test {

using namespace NS_ZARN;
using drawtest::DrawFixture;

// Fixture for textures made by the game's own entity factory, with the process-wide fallback
// handle put back after each test.
class ZarnTextureEntityTest : public DrawFixture {
 protected:
  // The fallback handle is static and outlives the fixture. It is cleared before the base tears
  // down, so a later test doesn't start with a handle from this one.
  void TearDown() override {
    ZarnTextureEntity::SetFallbackHandle(0);
    DrawFixture::TearDown();
  }
  // The caller owns the one reference the new texture starts with and gives it back with
  // ReleaseReference. Tests pick different sides to tell textures apart.
  TLGR::TLTexture2D* NewTexture(tl_uint32 side) {
    TLGR::TLTexture2D* t = factory_->CreateTexture2D(device_);
    EXPECT_TRUE(t->CreateTexture(side, side, 45, 1, nullptr, nullptr));
    return t;
  }
  // Tracks a factory-made handle with the fixture and passes it on, so creating and tracking fit
  // in one expression.
  tl_uint32 Keep(tl_uint32 handle) {
    Track(handle);
    return handle;
  }
  ZarnEntityFactory zarn_{&system_};
};

TEST_F(ZarnTextureEntityTest, TextureCommandsSwapTheTextureAndAnEmptyEntityShowsTheInvalidTexture) {
  TLGR::TLTexture2D* black = NewTexture(4);
  TLGR::TLTexture2D* white = NewTexture(8);
  const tl_uint32 a = Keep(zarn_.CreateTexture2D(black));
  const tl_uint32 b = Keep(zarn_.CreateTexture2D(white));
  const tl_uint32 invalid = Keep(zarn_.CreateInvalidTexture(a, b));
  const tl_uint32 named = Keep(zarn_.CreateTextureNone());
  Replay();
  ZarnTextureEntity* e = Get<ZarnTextureEntity>(named);
  // With no fallback set, an empty entity has nothing to show.
  EXPECT_EQ(e->GetTexture(), nullptr);
  ZarnTextureEntity::SetFallbackHandle(invalid);
  // The empty entity now answers through the invalid texture, which starts on its first
  // alternative, black.
  EXPECT_EQ(e->GetTexture(), black);
  EXPECT_EQ(e->GetBindTexture(), black);
  RECT r;
  e->GetViewportRect(&r);
  // The viewport follows the texture shown, so its right edge is black's side of 4.
  EXPECT_EQ(r.right, 4);

  TLGR::TLTexture2D* own = NewTexture(16);
  // The count goes from 1 to 2 here and is still 2 after the set command, so the entity takes over
  // this reference and adds none. The clear command drops it back to 1, the test's own.
  own->AddReference();  // the sender's reference travels with the command
  W()->BeginPacket(kZarnCmdTextureSet, named);
  W()->PutAddress(own);
  W()->EndPacket();
  Replay();
  EXPECT_EQ(e->GetTexture(), own);
  EXPECT_EQ(own->GetReferenceCount(), 2);
  W()->BeginPacket(kZarnCmdTextureClear, named);
  W()->EndPacket();
  Replay();
  EXPECT_EQ(own->GetReferenceCount(), 1);
  EXPECT_EQ(e->GetTexture(), black);
  own->ReleaseReference();
  black->ReleaseReference();
  white->ReleaseReference();
}

TEST_F(ZarnTextureEntityTest, TheInvalidTextureAlternatesEveryHalfSecond) {
  TLGR::TLTexture2D* first = NewTexture(4);
  TLGR::TLTexture2D* second = NewTexture(8);
  const tl_uint32 a = Keep(zarn_.CreateTexture2D(first));
  const tl_uint32 b = Keep(zarn_.CreateTexture2D(second));
  const tl_uint32 invalid = Keep(zarn_.CreateInvalidTexture(a, b));
  Replay();
  ZarnInvalidTextureEntity* e = Get<ZarnInvalidTextureEntity>(invalid);
  // One reference belongs to the entity itself, the second appears because the invalid texture
  // refers to it.
  EXPECT_EQ(Get(a)->GetReferenceCount(), 2);
  auto step = [&](tl_float32 seconds) {
    W()->BeginPacket(kZarnCmdInvalidTextureTime, invalid);
    W()->PutF32(seconds);
    W()->EndPacket();
    Replay();
  };
  // The running time is 0.25, 0.5, 0.51, 0.81 and 1.11 seconds. At exactly 0.5 the first texture
  // still shows; the switch comes once the half second is passed, and again after the next one.
  const tl_float32 steps[] = {0.25f, 0.25f, 0.01f, 0.3f, 0.3f};
  const TLGR::TLTextureBase* shown[] = {first, first, second, second, first};
  for (int i = 0; i < 5; ++i) {
    step(steps[i]);
    EXPECT_EQ(e->GetTexture(), shown[i]) << i;
  }
  EXPECT_EQ(e->GetDrawTexture(), first);
  // The fallback answering for itself through an empty alternative ends at null.
  const tl_uint32 empty = Keep(zarn_.CreateTextureNone());
  // A cycle: the empty entity asks the fallback, and the fallback's first alternative is that same
  // empty entity. GetTexture has to end with null here and not recurse.
  const tl_uint32 loop = Keep(zarn_.CreateInvalidTexture(empty, 0));
  Replay();
  ZarnTextureEntity::SetFallbackHandle(loop);
  EXPECT_EQ(Get<ZarnTextureEntity>(empty)->GetTexture(), nullptr);
  first->ReleaseReference();
  second->ReleaseReference();
}

TEST_F(ZarnTextureEntityTest, TheEngineKindsOfSeedMakeGameTextureEntities) {
  // Width 8 and height 4 differ, so the width check below would notice swapped arguments.
  const tl_uint32 plain = Make<ZarnTextureEntitySeed_2D>(8u, 4u, 45u, 1u);
  ZarnTextureEntity* made = Get<ZarnTextureEntity>(plain);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made->GetOwnTexture(), nullptr);
  EXPECT_EQ(made->GetOwnTexture()->GetWidth(), 8u);
  ZarnTextureEntity* cube = Get<ZarnTextureEntity>(Make<ZarnTextureEntitySeed_Cube_Share>(4u, 45u, 1u, plain));
  ASSERT_NE(cube, nullptr);
  // Any texture object.
  TLGR::TLTexture2D* t = NewTexture(2);
  ZarnTextureEntity* wrapped = Get<ZarnTextureEntity>(Make<ZarnTextureEntitySeed_TLTexture>(t));
  ASSERT_NE(wrapped, nullptr);
  // The seed wraps the very texture it was given, not a copy.
  EXPECT_EQ(wrapped->GetOwnTexture(), t);
  // These seeds must also be reachable by name through the runtime class records.
  for (const char* name : {"ZarnTextureEntitySeed_2D", "ZarnTextureEntitySeed_CubeParam",
                           "ZarnTextureEntitySeed_2D_ShareForward", "ZarnTextureEntitySeed_TLTexture"}) {
    EXPECT_NE(TLRF::TLRuntimeClass::FindByName(name), nullptr) << name;
  }
}

}  // namespace zarn_texture_entity_test
