// The movie texture entity made from its seed through the game's entity factory: its own
// 16 x 16 texture, the fallback texture entity shown while no movie frame exists (with a
// reference held until the entity goes), and the runtime classes of both.
#include <gtest/gtest.h>

#include <string>

#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Movie/ZarnMovieTextureEntity.h"

namespace movie_seed_test {

using namespace NS_ZARN;

void ConstructSeed(void* slot, tl_uint32 fallback) { ::new (slot) ZarnMovieTextureEntitySeed(fallback); }
const MovieTextureEntitySeedMaker kMaker = {sizeof(ZarnMovieTextureEntitySeed), 16, &ConstructSeed};

class MovieSeedTest : public hgdrawtest::HGDrawFixture {
 protected:
  void TearDown() override {
    SetMovieTextureEntitySeedMaker(nullptr);
    HGDrawFixture::TearDown();
  }
  ZarnEntityFactory zarn_{&system_};
};

TEST_F(MovieSeedTest, TheFactoryMakesTheEntityOverItsFallback) {
  EXPECT_EQ(0u, zarn_.CreateMovieTextureEntity(0)) << "nothing without the movie module's seed maker";
  SetMovieTextureEntitySeedMaker(&kMaker);
  TLGR::TLTexture2D* black = factory_->CreateTexture2D(device_);
  ASSERT_TRUE(black->CreateTexture(4, 4, 45, 1, nullptr, nullptr));
  const tl_uint32 fallback = zarn_.CreateTexture2D(black);
  const tl_uint32 movie = zarn_.CreateMovieTextureEntity(fallback);
  const tl_uint32 alone = zarn_.CreateMovieTextureEntity(0);
  Replay();
  auto* fallbackEntity = Get<TLHG::HGTextureEntity>(fallback);
  auto* entity = Get<ZarnMovieTextureEntity>(movie);
  auto* lone = Get<ZarnMovieTextureEntity>(alone);
  ASSERT_NE(nullptr, fallbackEntity);
  ASSERT_NE(nullptr, entity);
  ASSERT_NE(nullptr, lone);
  EXPECT_EQ(2, fallbackEntity->GetReferenceCount()) << "the movie entity holds the fallback";
  EXPECT_EQ(fallbackEntity, entity->GetFallback());
  EXPECT_EQ(black, entity->GetTexture()) << "no frame yet: the fallback's texture";
  EXPECT_EQ(black, entity->GetDrawTexture());
  // Without a fallback the entity's own 16 x 16 texture shows.
  auto* own = dynamic_cast<TLGR::TLTexture2D*>(lone->GetTexture());
  ASSERT_NE(nullptr, own);
  EXPECT_EQ(16u, own->GetWidth());
  EXPECT_EQ(16u, own->GetHeight());
  EXPECT_STREQ("ZarnMovieTextureEntity", entity->GetRuntimeClass()->GetName());
  EXPECT_NE(nullptr, TLRF::TLRuntimeClass::FindByName("ZarnMovieTextureEntitySeed"));

  TLHG::HGCommandWriter::ReleaseEntity(W(), movie);
  TLHG::HGCommandWriter::ReleaseEntity(W(), alone);
  Replay();
  EXPECT_EQ(1, fallbackEntity->GetReferenceCount()) << "the reference goes with the movie entity";
  TLHG::HGCommandWriter::ReleaseEntity(W(), fallback);
  Replay();
  black->ReleaseReference();
}

}  // namespace movie_seed_test
