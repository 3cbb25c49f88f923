// The plan-run classes of the draw layer as a program finds them by name, naming none
// of them: the object library keeps every registration, with its base link.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace draw_render_class_by_name_test {

using namespace TLRF;

// Looks up each listed class in the runtime class registry by its text name and compares the name
// of its base. No class is mentioned in code, so nothing here would pull its object file into the
// program: a registration dropped at link time shows up as a failed lookup. A new class of this
// layer needs a row of its own to be covered.
TEST(DrawRenderClassByName, EveryClassIsFoundByNameWithItsBase) {
  const struct {
    const char* name;
    const char* base;
  } links[] = {
      {"ZarnOTCollector", "HGDrawEntityCollector"},
      {"ZarnOTCollectorFactoryEntity", "HGDrawEntityCollectorFactoryEntity"},
      {"ZarnOTCollectorFactoryEntitySeed", "HGDrawEntityCollectorFactoryEntitySeed"},
      {"ZarnDrawContext", "HGDrawContext"},
      {"ZarnDrawContextFactoryEntity", "HGDrawContextFactoryEntity"},
      {"ZarnDrawContextFactoryEntitySeed", "HGDrawContextFactoryEntitySeed"},
      {"ZarnRenderTextureEntity", "ZarnTextureEntity"},
      {"ZarnRenderTextureEntitySeed", "HGTextureEntitySeed_TLTexture2D"},
      {"ZarnTextureSurfaceEntity", "HGSurfaceEntity"},
      {"ZarnTextureSurfaceEntitySeed", "HGSurfaceEntitySeed"},
      {"ZarnScreenShotEntity", "HGScreenShotEntity"},
      {"ZarnScreenShotEntitySeed", "HGScreenShotEntitySeed"},
      {"GIMapMakerEntity", "HGEntity"},
      {"GIMapMakerEntitySeed", "HGEntitySeed"},
      {"EzDrawEntity", "ZarnDrawSceneEntity"},
      {"EzDrawEntitySeed", "ZarnDrawSceneEntitySeed"},
      {"LensFlareDrawEntity", "ZarnDrawSceneEntity"},
      {"LensFlareDrawEntitySeed", "ZarnDrawSceneEntitySeed"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    // FindByName gives null for an unknown name, so the test stops here before using the record,
    // and the trace names the row that failed.
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetBaseClass(), nullptr);
    EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
  }
}

}  // namespace draw_render_class_by_name_test
