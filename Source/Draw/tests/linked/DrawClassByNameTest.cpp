// The draw layer's classes as a program finds them by name, naming none of them: the
// object library keeps every registration, with its base link.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace draw_class_by_name_test {

using namespace TLRF;

struct ClassLink {
  const char* name;
  const char* base;
};

const ClassLink kClassLinks[] = {
    {"DrawEnvManEntity", "HGEntity"},
    {"DrawEnvManEntitySeed", "HGEntitySeed"},
    {"ZarnHgInfoEntity", "HGEntity"},
    {"ZarnHgInfoEntitySeed", "HGEntitySeed"},
    {"ZarnWin32UtilEntity", "HGEntity"},
    {"ZarnWin32UtilEntitySeed", "HGEntitySeed"},
    {"ZarnDrawEntity", "HGDrawEntity"},
    {"ZarnDrawEntitySeed", "HGDrawEntitySeed"},
    {"ZarnDrawSceneEntity", "HGSceneEntity"},
    {"ZarnDrawSceneEntitySeed", "HGSceneEntitySeed"},
    {"ZarnAreaSceneEntity", "HGAddOrderSceneEntity"},
    {"ZarnAreaSceneEntitySeed", "HGAddOrderSceneEntitySeed"},
    {"ZarnBlockSceneEntity", "HGAddOrderSceneEntity"},
    {"ZarnBlockSceneEntitySeed", "HGAddOrderSceneEntitySeed"},
    {"SetGammaRampSceneEntity", "ZarnDrawSceneEntity"},
    {"SetGammaRampSceneEntitySeed", "ZarnDrawSceneEntitySeed"},
    {"ZarnGPUTimeMarkerEntity", "ZarnDrawSceneEntity"},
    {"ZarnGPUTimeMarkerEntitySeed", "ZarnDrawSceneEntitySeed"},
    {"DbgDisableFlipWaitSceneEntity", "ZarnDrawSceneEntity"},
    {"DbgDisableFlipWaitSceneEntitySeed", "ZarnDrawSceneEntitySeed"},
    {"ZarnCommandDispatcherCustomEntity", "HGCommandDispatcherCustomEntity"},
    {"ZarnCommandDispatcherCustomEntitySeed", "HGCommandDispatcherCustomEntitySeed"},
    {"ZarnTextureEntitySeed_None", ""},
    {"ZarnTextureEntitySeed_TLTexture2D", ""},
    {"ZarnTextureEntitySeed_TLTextureCube", ""},
    {"ZarnInvalidTextureEntitySeed", ""},
    {"ZarnInvalidTextureEntity", "HGTextureEntity"},
};

TEST(DrawClassByName, EveryClassIsFoundByNameWithItsBase) {
  for (const ClassLink& link : kClassLinks) {
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetName(), link.name);
    if (*link.base) {
      ASSERT_NE(record->GetBaseClass(), nullptr);
      EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
    }
  }
}

TEST(DrawClassByName, TheEnvironmentEntityIsADrawEntityKindOfHGEntity) {
  TLRuntimeClass* env = TLRuntimeClass::FindByName("DrawEnvManEntity");
  TLRuntimeClass* entity = TLRuntimeClass::FindByName("HGEntity");
  ASSERT_NE(env, nullptr);
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(env->IsDerivedFrom(entity));
  EXPECT_FALSE(entity->IsDerivedFrom(env));
  EXPECT_GT(env->GetInstanceSize(), 0u);
}

}  // namespace draw_class_by_name_test
