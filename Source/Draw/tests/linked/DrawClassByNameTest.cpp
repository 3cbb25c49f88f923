// The draw layer's classes as a program finds them by name, naming none of them: the
// object library keeps every registration, with its base link.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace draw_class_by_name_test {

using namespace TLRF;

// One expected registration: a class name and the name of its direct base.
struct ClassLink {
  const char* name;
  const char* base;
};

// Plain strings, so the test refers to no draw class symbol that would pull its object file into
// the program. A registration the linker dropped therefore shows up as a failed lookup. The base
// is the direct one: SetGammaRampSceneEntity links to ZarnDrawSceneEntity, which in turn links to
// HGSceneEntity. A new draw class needs a row here to be covered.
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
    // Each game texture seed beside the engine seed of its suffix; the invalid-texture
    // seed beside the plain 2D seed.
    {"ZarnTextureEntitySeed_None", "HGTextureEntitySeed_TLTexture"},
    {"ZarnTextureEntitySeed_TLTexture", "HGTextureEntitySeed_TLTexture"},
    {"ZarnTextureEntitySeed_TLTexture2D", "HGTextureEntitySeed_TLTexture2D"},
    {"ZarnTextureEntitySeed_TLTextureCube", "HGTextureEntitySeed_TLTextureCube"},
    {"ZarnTextureEntitySeed_2D", "HGTextureEntitySeed_2D"},
    {"ZarnTextureEntitySeed_Cube", "HGTextureEntitySeed_Cube"},
    {"ZarnTextureEntitySeed_2DParam", "HGTextureEntitySeed_2DParam"},
    {"ZarnTextureEntitySeed_CubeParam", "HGTextureEntitySeed_CubeParam"},
    {"ZarnTextureEntitySeed_2D_Share", "HGTextureEntitySeed_2D_Share"},
    {"ZarnTextureEntitySeed_Cube_Share", "HGTextureEntitySeed_Cube_Share"},
    {"ZarnTextureEntitySeed_2D_ShareForward", "HGTextureEntitySeed_2D_ShareForward"},
    {"ZarnTextureEntitySeed_Cube_ShareForward", "HGTextureEntitySeed_Cube_ShareForward"},
    {"ZarnInvalidTextureEntitySeed", "HGTextureEntitySeed_2D"},
    {"ZarnTextureEntity", "HGTextureEntity"},
    {"ZarnInvalidTextureEntity", "HGTextureEntity"},
};

// Looks up each row of the table and compares the record's own name and its base link with the
// expected text.
TEST(DrawClassByName, EveryClassIsFoundByNameWithItsBase) {
  for (const ClassLink& link : kClassLinks) {
    // Adds the class name to a failure message, since the assertions below are the same for each
    // row.
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    // A missing record ends the whole test, because the next lines read through the pointer; rows
    // after it are then not checked.
    ASSERT_NE(record, nullptr);
    // Compares text and not pointers, as equal literals in different object files may have
    // different addresses.
    EXPECT_STREQ(record->GetName(), link.name);
    if (*link.base) {
      // The base link may be null, so it is checked before its name is read.
      ASSERT_NE(record->GetBaseClass(), nullptr);
      EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
    }
  }
}

// Checks derivation in both directions, so an IsDerivedFrom that simply answered true would fail.
TEST(DrawClassByName, TheEnvironmentEntityIsADrawEntityKindOfHGEntity) {
  TLRuntimeClass* env = TLRuntimeClass::FindByName("DrawEnvManEntity");
  TLRuntimeClass* entity = TLRuntimeClass::FindByName("HGEntity");
  ASSERT_NE(env, nullptr);
  ASSERT_NE(entity, nullptr);
  EXPECT_TRUE(env->IsDerivedFrom(entity));
  EXPECT_FALSE(entity->IsDerivedFrom(env));
  // A size above 0 shows that the record describes a real class and is not just a name.
  EXPECT_GT(env->GetInstanceSize(), 0u);
}

}  // namespace draw_class_by_name_test
