// The framework's classes as this program finds them by name, naming none of them: every
// class is registered under its narrow and wide name and linked to its base.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace hg_class_registration_test {

using namespace TLRF;

// A table of class names, each paired with the name of its direct base, drives a loop that looks
// every class up in the runtime registry and compares the record found with the row. Two further
// tests use the same lookup: one follows base links through several levels, the other creates and
// destroys objects through records alone. The classes appear only as strings, so a class that is
// not registered shows up as a null record when the test runs, not as a compile error. Lookups
// return pointers to records, and the tests compare those pointers for identity.
struct ClassLink {
  const char* name;
  const char* base;  // "" for a class without a base
};

// Expands to two rows, an entity and its seed, with no comma after the second, so each use
// supplies its own. HG_PLAN_COMMAND(AddLight) gives HGDrawPlan_AddLightEntity with base
// HGDrawPlanContainerEntity, and HGDrawPlan_AddLightEntitySeed with base
// HGDrawPlanContainerEntitySeed. It fits only commands derived directly from the container pair; a
// command with another base needs its rows written out.
#define HG_PLAN_COMMAND(Name)                                         \
  {"HGDrawPlan_" #Name "Entity", "HGDrawPlanContainerEntity"}, {      \
    "HGDrawPlan_" #Name "EntitySeed", "HGDrawPlanContainerEntitySeed" \
  }

// Each row gives the immediate base only; longer ancestry follows from the rows together, since
// every base named here also has a row of its own. Row order does not matter to the loop that
// reads the table. A new row must also raise the count checked in the first test, and a new
// HG_PLAN_COMMAND line raises it by two.
const ClassLink kClassLinks[] = {
    // Bases.
    {"HGEntity", ""},
    {"HGEntitySeed", ""},
    {"HGRegion", ""},
    {"HGDrawContext", ""},
    {"HGDrawPlanExecutant", ""},
    {"HGDebugItem", ""},
    {"HGDebugItemGroup", "HGDebugItem"},
    // Draw, region and scene.
    {"HGDrawEntity", "HGEntity"},
    {"HGDrawEntitySeed", "HGEntitySeed"},
    {"HGRegionEntity", "HGDrawEntity"},
    {"HGSceneEntity", "HGRegionEntity"},
    {"HGAddOrderSceneEntity", "HGSceneEntity"},
    {"HGRegionEntitySeed", "HGDrawEntitySeed"},
    {"HGSceneEntitySeed", "HGRegionEntitySeed"},
    {"HGAddOrderSceneEntitySeed", "HGSceneEntitySeed"},
    {"HGAabb", "HGRegion"},
    {"HGFrustum", "HGRegion"},
    {"HGCameraEntity", "HGEntity"},
    {"HGCameraEntitySeed", "HGEntitySeed"},
    // Factories and collectors.
    {"HGFactoryEntity", "HGEntity"},
    {"HGFactoryEntitySeed", "HGEntitySeed"},
    {"HGDrawContextFactoryEntity", "HGFactoryEntity"},
    {"HGDrawContextFactoryEntitySeed", "HGFactoryEntitySeed"},
    {"HGDrawEntityCollectorFactoryEntity", "HGFactoryEntity"},
    {"HGDrawEntityCollectorFactoryEntitySeed", "HGFactoryEntitySeed"},
    {"HGDrawEntityRegionTreeCollectorFactoryEntity", "HGDrawEntityCollectorFactoryEntity"},
    {"HGDrawEntityAddOrderCollectorFactoryEntity", "HGDrawEntityCollectorFactoryEntity"},
    {"HGDrawEntityOrderingTableCollectorFactoryEntity", "HGDrawEntityCollectorFactoryEntity"},
    {"HGDrawEntityRegionTreeCollectorFactoryEntitySeed", "HGDrawEntityCollectorFactoryEntitySeed"},
    {"HGDrawEntityAddOrderCollectorFactoryEntitySeed", "HGDrawEntityCollectorFactoryEntitySeed"},
    {"HGDrawEntityOrderingTableCollectorFactoryEntitySeed", "HGDrawEntityCollectorFactoryEntitySeed"},
    {"HGDrawEntityCollector", ""},
    {"HGDrawEntityRegionTreeCollector", "HGDrawEntityCollector"},
    {"HGDrawEntityAddOrderCollector", "HGDrawEntityCollector"},
    {"HGDrawEntityOrderingTableCollector", "HGDrawEntityCollector"},
    {"HGDrawEntityItemBuffer", ""},
    {"HGCommandDispatcherCustomEntity", "HGEntity"},
    {"HGCommandDispatcherCustomEntitySeed", "HGEntitySeed"},
    // Draw plans.
    {"HGDrawPlanContainerEntity", "HGEntity"},
    {"HGDrawPlanContainerEntitySeed", "HGEntitySeed"},
    {"HGDrawPlanEntity", "HGDrawPlanContainerEntity"},
    {"HGDrawPlanEntitySeed", "HGDrawPlanContainerEntitySeed"},
    HG_PLAN_COMMAND(AddDrawPlan),
    HG_PLAN_COMMAND(BeginTargetSurface),
    HG_PLAN_COMMAND(EndTargetSurface),
    HG_PLAN_COMMAND(AddTargetSurface),
    HG_PLAN_COMMAND(BeginPredicatedTilingTargetSurface),
    HG_PLAN_COMMAND(EndPredicatedTilingTargetSurface),
    HG_PLAN_COMMAND(BeginTargetCamera),
    HG_PLAN_COMMAND(EndTargetCamera),
    HG_PLAN_COMMAND(BeginTargetScene),
    HG_PLAN_COMMAND(EndTargetScene),
    HG_PLAN_COMMAND(AddTargetScene),
    HG_PLAN_COMMAND(AddCreateRenderTarget),
    HG_PLAN_COMMAND(AddDestroyRenderTarget),
    HG_PLAN_COMMAND(AddFlushRenderTarget),
    HG_PLAN_COMMAND(AddClearRenderTarget),
    HG_PLAN_COMMAND(AddScreenShot),
    HG_PLAN_COMMAND(AddCullingCamera),
    HG_PLAN_COMMAND(AddLight),
    HG_PLAN_COMMAND(AddDrawContextFactory),
    HG_PLAN_COMMAND(AddCollectorFactory),
    HG_PLAN_COMMAND(AddDrawStageMask),
    HG_PLAN_COMMAND(AddDrawGroupMask),
    HG_PLAN_COMMAND(AddViewport),
    HG_PLAN_COMMAND(AddViewportRect),
    HG_PLAN_COMMAND(AddViewportZ),
    HG_PLAN_COMMAND(AddSurfaceViewportRect),
    HG_PLAN_COMMAND(AddTextureViewportRect),
    HG_PLAN_COMMAND(AddScissorBox),
    HG_PLAN_COMMAND(AddSurfaceScissorBox),
    HG_PLAN_COMMAND(AddTextureScissorBox),
    HG_PLAN_COMMAND(AddSwapTexture),
    // Shaders and vertex data.
    {"HGVertexShaderEntity", "HGEntity"},
    {"HGVertexShaderEntitySeed", "HGEntitySeed"},
    {"HGVertexShaderEntitySeed_TLVertexShader", "HGEntitySeed"},
    {"HGFragmentShaderEntity", "HGEntity"},
    {"HGFragmentShaderEntitySeed", "HGEntitySeed"},
    {"HGFragmentShaderEntitySeed_TLPixelShader", "HGEntitySeed"},
    {"HGVertexDeclarationEntity", "HGEntity"},
    {"HGVertexDeclarationEntitySeed", "HGEntitySeed"},
    {"HGVertexBaseEntity", "HGEntity"},
    {"HGVertexBaseEntitySeed", "HGEntitySeed"},
    {"HGVertexEntity", "HGVertexBaseEntity"},
    {"HGVertexEntitySeed", "HGVertexBaseEntitySeed"},
    {"HGMultiStreamVertexEntity", "HGVertexBaseEntity"},
    {"HGMultiStreamVertexEntitySeed", "HGVertexBaseEntitySeed"},
    {"HGShaderSetEntity", "HGEntity"},
    {"HGShaderSetEntitySeed", "HGEntitySeed"},
    {"HGShaderContextEntity", "HGEntity"},
    {"HGShaderContextEntitySeed", "HGEntitySeed"},
    {"HGShaderConstantEntity", "HGEntity"},
    {"HGShaderConstantEntitySeed", "HGEntitySeed"},
    // Textures and surfaces.
    {"HGTextureEntity", "HGEntity"},
    {"HGTextureEntitySeed_2D", "HGEntitySeed"},
    {"HGTextureEntitySeed_Cube", "HGEntitySeed"},
    {"HGTextureEntitySeed_2DParam", "HGTextureEntitySeed_2D"},
    {"HGTextureEntitySeed_CubeParam", "HGTextureEntitySeed_Cube"},
    {"HGTextureEntitySeed_TLTexture", "HGEntitySeed"},
    // The 2D and cube wrappers are kinds of the general wrapper.
    {"HGTextureEntitySeed_TLTexture2D", "HGTextureEntitySeed_TLTexture"},
    {"HGTextureEntitySeed_TLTextureCube", "HGTextureEntitySeed_TLTexture"},
    {"HGTextureEntitySeed_2D_Share", "HGTextureEntitySeed_2D"},
    {"HGTextureEntitySeed_Cube_Share", "HGTextureEntitySeed_Cube"},
    {"HGTextureEntitySeed_2D_ShareForward", "HGTextureEntitySeed_2D_Share"},
    {"HGTextureEntitySeed_Cube_ShareForward", "HGTextureEntitySeed_Cube_Share"},
    {"HGSurfaceEntity", "HGEntity"},
    {"HGSurfaceEntitySeed", "HGEntitySeed"},
    {"HGSurfaceEntitySeed_TLSurface", "HGEntitySeed"},
    {"HGSurfaceEntitySeed_Share", "HGSurfaceEntitySeed"},
    {"HGSurfaceEntitySeed_ShareForward", "HGSurfaceEntitySeed_Share"},
    {"HGScreenShotEntity", "HGEntity"},
    {"HGScreenShotEntitySeed", "HGEntitySeed"},
    // Fonts, shapes and debug.
    {"HGCcmFontEntity", "HGEntity"},
    {"HGCcmFontEntitySeed", "HGEntitySeed"},
    {"HGCcmFontRendererEntity", "HGEntity"},
    {"HGCcmFontRendererEntitySeed", "HGEntitySeed"},
    {"HGShapeDrawEntity", "HGDrawEntity"},
    {"HGShapeDrawEntitySeed", "HGDrawEntitySeed"},
    {"HGShapePrimitiveDrawEntity", "HGShapeDrawEntity"},
    {"HGShapePrimitiveDrawEntitySeed", "HGShapeDrawEntitySeed"},
    {"HGShapeShaderContextEntity", "HGShaderContextEntity"},
    {"HGShapeShaderContextEntitySeed", "HGShaderContextEntitySeed"},
    {"HGShapeShaderConstantEntity", "HGShaderConstantEntity"},
    {"HGShapeShaderConstantEntitySeed", "HGShaderConstantEntitySeed"},
    {"HGDebugSystemEntity", "HGEntity"},
    {"HGDebugSystemEntitySeed", "HGEntitySeed"},
};

#undef HG_PLAN_COMMAND

// Widens each char to one 16-bit unit without decoding, which is correct for the plain ASCII names
// used here but would not convert multi-byte text. The range stops before the terminator, and the
// string supplies its own for c_str().
std::u16string Wide(const char* narrow) {
  return std::u16string(narrow, narrow + std::char_traits<char>::length(narrow));
}

TEST(HGClassRegistrations, EveryClassHasItsNamesAndItsBase) {
  // The 31 command macros give 62 rows and the other 95 are written out, 157 in total. The check
  // catches a row lost or added by accident, which the loop below could not notice by itself.
  EXPECT_EQ(157u, sizeof kClassLinks / sizeof kClassLinks[0]);
  for (const ClassLink& link : kClassLinks) {
    // Adds the class name to any failure message in this pass; without it a failed check would not
    // say which row it came from.
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    // A fatal check, because the lines below dereference the record. It leaves the whole test, so
    // rows after the first missing class are not examined.
    ASSERT_NE(nullptr, record);
    // Compares pointers, not contents: the narrow and the wide name must lead to one and the same
    // record, not to two equal ones.
    EXPECT_EQ(record, TLRuntimeClass::FindByName(Wide(link.name).c_str()));
    EXPECT_STREQ(link.name, record->GetName());
    // The wide name is read as zero-terminated 16-bit units, hence the cast; building a string
    // from it makes the comparison one of text instead of addresses.
    EXPECT_EQ(Wide(link.name), std::u16string(reinterpret_cast<const char16_t*>(record->GetWideName())));
    TLRuntimeClass* base = record->GetBaseClass();
    // A root class must report a null base, so an unexpected parent fails as surely as a wrong one
    // does.
    if (*link.base == 0) {
      EXPECT_EQ(nullptr, base);
    } else {
      // Guards the GetName call on the next line, which needs a real base record.
      ASSERT_NE(nullptr, base);
      EXPECT_STREQ(link.base, base->GetName());
    }
  }
}

TEST(HGClassRegistrations, TheShareForwardTextureSeedChainEndsAtTheSeedBase) {
  std::string chain;
  // Walks from the most derived class upwards until a record has no base. If the first lookup
  // returned null, the body would never run and the empty chain would fail the comparison below
  // instead of crashing.
  for (TLRuntimeClass* c = TLRuntimeClass::FindByName("HGTextureEntitySeed_2D_ShareForward"); c;
       c = c->GetBaseClass()) {
    chain += std::string(c->GetName()) + ";";
  }
  // Every name is followed by a semicolon, the last one included, so the text fixes the order, the
  // number of levels and the end of the chain at once.
  EXPECT_EQ("HGTextureEntitySeed_2D_ShareForward;HGTextureEntitySeed_2D_Share;HGTextureEntitySeed_2D;HGEntitySeed;",
            chain);
  TLRuntimeClass* viewportZ = TLRuntimeClass::FindByName("HGDrawPlan_AddViewportZEntity");
  ASSERT_NE(nullptr, viewportZ);
  EXPECT_TRUE(viewportZ->IsDerivedFrom(TLRuntimeClass::FindByName("HGDrawPlanContainerEntity")));
  // HGEntity is two links up, through HGDrawPlanContainerEntity, so this needs the derivation test
  // to follow the whole chain and not just the direct base.
  EXPECT_TRUE(viewportZ->IsDerivedFrom(TLRuntimeClass::FindByName("HGEntity")));
  // HGEntitySeed is the root of a separate tree, so an entity class must not count as derived from
  // it, however alike the names are.
  EXPECT_FALSE(viewportZ->IsDerivedFrom(TLRuntimeClass::FindByName("HGEntitySeed")));
}

// A seed made by name is destroyed by its own record and by a base's; the record of an
// unrelated class only clears the reference.
TEST(HGClassRegistrations, DestroyInstanceDestroysOnlyItsOwnKind) {
  TLRuntimeClass* planSeed = TLRuntimeClass::FindByName("HGDrawPlanEntitySeed");
  TLRuntimeClass* cameraSeed = TLRuntimeClass::FindByName("HGCameraEntitySeed");
  TLRuntimeClass* debugSeed = TLRuntimeClass::FindByName("HGDebugSystemEntitySeed");
  ASSERT_NE(nullptr, planSeed);
  ASSERT_NE(nullptr, cameraSeed);
  ASSERT_NE(nullptr, debugSeed);

  TLObjectRef ref;
  planSeed->CreateInstance(ref, nullptr);
  ASSERT_FALSE(ref.IsEmpty());
  // Keeps the address, because the next call empties the reference and nothing else here would
  // still lead to the live object.
  void* object = ref.object;
  cameraSeed->DestroyInstance(ref, nullptr);  // unrelated: the object stays, the reference goes
  EXPECT_TRUE(ref.IsEmpty());
  // Rebuilds the reference by hand, with both the record that made the object and the saved
  // address, so the object can be handed on for destruction.
  ref.runtimeClass = planSeed;
  ref.object = object;
  // HGDrawPlanContainerEntitySeed is the direct base of HGDrawPlanEntitySeed, so this goes through
  // a base's record, unlike the unrelated one used above.
  TLRuntimeClass::FindByName("HGDrawPlanContainerEntitySeed")->DestroyInstance(ref, nullptr);
  EXPECT_TRUE(ref.IsEmpty());

  // Reuses the same reference, which the check above has just shown to be empty, so no earlier
  // object is overwritten.
  debugSeed->CreateInstance(ref, nullptr);
  ASSERT_FALSE(ref.IsEmpty());
  // Creation must store the creating record in the reference beside the object; the hand-built
  // reference above relies on that same pairing.
  EXPECT_EQ(debugSeed, ref.runtimeClass);
  debugSeed->DestroyInstance(ref, nullptr);
  EXPECT_TRUE(ref.IsEmpty());
}

}  // namespace hg_class_registration_test
