/*
 * Checks how effect resources are resolved, without a renderer or a loaded texture pack. A
 * recording subclass shows which pack names a texture id turns into, and a table pins the blend
 * kinds and stage masks for pairs of mode and stage. A record of numbered words then shows which
 * word each getter of the base class reads. The last test covers the factory's runtime classes and
 * its result without a system.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Res/Tex/TexMan.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"
#include "Source/Sfx/ZarnFxGraphicsResourceManager.h"

namespace zarn_fx_resources_test {

using namespace NS_ZARN;

// Records the pack names it is asked for and finds none.
class LookingResources : public ZarnFxGraphicsResourceManager {
 public:
  std::vector<std::u16string> asked;

 protected:
  TpfResCap* FindTexturePack(const tl_wchar* name) override {
    asked.push_back(name);
    return ZarnFxGraphicsResourceManager::FindTexturePack(name);
  }
};

TEST(ZarnFxGraphicsResources, TexturesAreLookedUpByTheirPackName) {
  LookingResources resources;
  EXPECT_EQ(0u, resources.GetTexture(0));
  // Id 0 returns 0 before the lookup, so no name is recorded.
  EXPECT_TRUE(resources.asked.empty());
  EXPECT_EQ(0u, resources.GetTexture(7));
  EXPECT_EQ(0u, resources.GetTexture(12));
  // The name is "s" and the id padded to five digits: 7 gives s00007.
  EXPECT_EQ((std::vector<std::u16string>{u"s00007", u"s00012"}), resources.asked);
  // With the texture-pack manager and no such pack: still 0.
  ASSERT_TRUE(TpfMan::Create());
  EXPECT_EQ(0u, resources.GetTexture(7));
  // Returns to the state the first lookups ran in, with no manager left for later tests.
  TpfMan::Destroy();
}

TEST(ZarnFxGraphicsResources, BlendKindsAndMasksOfTheGame) {
  ZarnFxGraphicsResourceManager resources;
  const struct {
    tl_int32 mode, stage, kind;
    tl_uint32 stageMask;
  } rows[] = {
      {6, 2, 1, 1u << 25}, {7, 0, 2, 1u << 25}, {0, 0, 0, 0x101}, {0, 2, 2, 1u << 24}, {1, 3, 0, 0x101},
      {2, 0, 1, 1u << 24}, {3, 0, 4, 1u << 24}, {4, 0, 2, 1u << 24}, {5, 0, 3, 1u << 24}, {9, 1, 0, 1u << 25},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.kind, resources.GetBlendKind(r.mode, r.stage)) << r.mode << " " << r.stage;
    EXPECT_EQ(r.stageMask, resources.GetStageMask(r.mode, r.stage)) << r.mode << " " << r.stage;
  }
  EXPECT_EQ(0x101u, resources.GetDefaultStageMask(0));
  EXPECT_EQ(1u << 24, resources.GetDefaultStageMask(1));
  EXPECT_EQ(1u << 26, resources.GetDefaultStageMask(2));
  for (tl_int32 i : {0, 1, 5}) EXPECT_EQ(8u, resources.GetGroupMask(i));
}

TEST(ZarnFxGraphicsResources, TheRecordFillsShaderSetsMasksAndTextures) {
  tl_uint32 record[ZE4VA::kFXHGResourceRecordWords] = {};
  // Each word holds 100 plus its index, so a result names its source: 108 from GetShaderSet(0) is
  // word 8.
  for (tl_uint32 i = 0; i < ZE4VA::kFXHGResourceRecordWords; ++i) record[i] = 100 + i;
  record[6] = 0;  // kind 2
  record[12] = 0;  // kind 6: filled from kind 8
  record[25] = 33;
  record[26] = 1;
  ZE4VA::FXHGGraphicsResourceManager base;
  ASSERT_TRUE(base.Initialize(nullptr, record));
  EXPECT_EQ(108u, base.GetShaderSet(0));
  EXPECT_EQ(109u, base.GetShaderSet(1));
  EXPECT_EQ(0u, base.GetShaderSet(2));
  EXPECT_EQ(107u, base.GetShaderSet(3));
  EXPECT_EQ(114u, base.GetShaderSet(8));
  // Kind 6 reads 114, the value of kind 8, because its own word 12 is 0. Kind 2 has no such
  // fallback and stays 0.
  EXPECT_EQ(114u, base.GetShaderSet(6));
  // Only words 6 and 12 were zeroed, so this 0 is not copied from another word.
  EXPECT_EQ(0u, base.GetShaderSet(14));
  EXPECT_EQ(0u, base.GetShaderSet(15));
  EXPECT_EQ(122u, base.GetShaderSet(16));
  EXPECT_EQ(0u, base.GetShaderSet(19));
  EXPECT_EQ(2u, base.GetGroupMask(0));
  EXPECT_EQ(2u, base.GetGroupMask(1));
  EXPECT_EQ(127u, base.GetDefaultStageMask(0));
  EXPECT_EQ(128u, base.GetStageMask(2, 0));
  EXPECT_EQ(127u, base.GetStageMask(1, 0));
  EXPECT_EQ(103u, base.GetSecondTexture());
  EXPECT_EQ(104u, base.GetThirdTexture());
  EXPECT_EQ(105u, base.GetDepthTexture());
}

TEST(ZarnFxEntityFactoryClasses, TheGameFactoryIsKindOfTheBindingsFactory) {
  ZarnFxEntityFactory factory(nullptr);
  EXPECT_STREQ("ZarnFxEntityFactory", factory.GetRuntimeClass()->GetName());
  EXPECT_TRUE(factory.GetRuntimeClass()->IsDerivedFrom(ZE4VA::FXHGEntityFactory::GetRuntimeClassStatic()));
  // Without a system no command is written and no handle is had.
  EXPECT_EQ(0u, factory.CreateCollectorFactoryEntity());
  ZarnFXHGDrawEntityCollectorFactoryEntitySeed seed(kZarnFxCollectorMask);
  // 0x7000000 is bits 24, 25 and 26, the three single-bit stage masks expected above.
  EXPECT_EQ(0x7000000u, seed.collectorMask);
  EXPECT_TRUE(seed.GetRuntimeClass()->IsDerivedFrom(ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed::GetRuntimeClassStatic()));
}

}  // namespace zarn_fx_resources_test
