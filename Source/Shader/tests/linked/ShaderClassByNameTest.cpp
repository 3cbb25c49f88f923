// The shader classes as a program finds them by name, naming none of them: the object
// library keeps every registration, with its base link.
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace shader_class_by_name_test {

using namespace TLRF;

// Entity names alone; the test appends "Seed" to get the name of the matching seed class.
const char* const kMembers[] = {
    "ShaderConstant_CameraMtxEntity",     "ShaderConstant_WorldViewClipMtxEntity",
    "ShaderConstant_LocalWorldMtxEntity", "ShaderConstant_LocalWorldMtx_WithPrevEntity",
    "ShaderConstant_ClipPlaneEntity",     "ShaderConstant_DbgPrimEntity",
    "ShaderConstant_DbgFontEntity",       "ShaderConstant_MenuEntity",
    "ShaderConstant_DirLightEntity",      "ShaderConstant_PointLightEntity",
    "ShaderConstant_FogEntity",           "ShaderConstant_LightScatteringEntity",
    "ShaderConstant_SfxEntity",           "ShaderConstant_ToneMapEntity",
    "ShaderConstant_DofParamEntity",      "ShaderConstant_Normal2AlphaParamEntity",
    "ShaderConstant_WaterEntity",         "ShaderConstant_GhostParamEntity",
};

// The ASSERT checks guard the pointers used after them and end the whole test at the first
// failure, so later names are then not tried. The trace tells which name failed.
TEST(ShaderClassByName, EveryConstantBlockAndItsSeedIsFoundWithItsBase) {
  for (const char* name : kMembers) {
    SCOPED_TRACE(name);
    TLRuntimeClass* entity = TLRuntimeClass::FindByName(name);
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // the lookup to read it.
    TLRuntimeClass* seed = TLRuntimeClass::FindByName((std::string(name) + "Seed").c_str());
    ASSERT_NE(entity, nullptr);
    ASSERT_NE(seed, nullptr);
    ASSERT_NE(entity->GetBaseClass(), nullptr);
    EXPECT_STREQ(entity->GetBaseClass()->GetName(), "ZarnShaderConstantEntity");
    ASSERT_NE(seed->GetBaseClass(), nullptr);
    EXPECT_STREQ(seed->GetBaseClass()->GetName(), "ZarnShaderConstantEntitySeed");
    // The checks above compare the direct base by name; this one follows the chain further up, to
    // a class that is not the direct base.
    EXPECT_TRUE(entity->IsDerivedFrom(TLRuntimeClass::FindByName("HGShaderConstantEntity")));
  }
}

TEST(ShaderClassByName, SetsAndTheManagerAreFoundWithTheirBases) {
  // A class name and the name of its direct base, not of a more distant ancestor: the edge set,
  // for example, must link to ZarnShaderSetEntity and not to HGShaderSetEntity.
  struct Link {
    const char* name;
    const char* base;
  };
  // Each element spells out Link because a range-for cannot deduce the type of a list of bare
  // braces.
  for (const Link& link : {Link{"ZarnShaderSetEntity", "HGShaderSetEntity"},
                           Link{"ZarnShaderSet_WithMultiStreamEdgeEntity", "ZarnShaderSetEntity"},
                           Link{"ZarnShaderSetEntitySeed", "HGShaderSetEntitySeed"},
                           Link{"ZarnShaderSet_WithMultiStreamEdgeEntitySeed", "ZarnShaderSetEntitySeed"},
                           Link{"ShaderManEntity", "HGEntity"}, Link{"ShaderManEntitySeed", "HGEntitySeed"},
                           Link{"ShaderResCap", "ResCap"}, Link{"MtdResCap", "ResCap"},
                           Link{"ZarnShaderContextEntity", "HGShaderContextEntity"},
                           Link{"ZarnShaderContextEntitySeed", "HGShaderContextEntitySeed"},
                           Link{"ShaderContext_FlverEntity", "ZarnShaderContextEntity"},
                           Link{"ShaderContext_FlverVelocityEntitySeed", "ZarnShaderContextEntitySeed"},
                           Link{"ShaderContext_GW_FilterEntity", "ZarnShaderContextEntity"},
                           Link{"ShaderContext_DbgFontEntitySeed", "ZarnShaderContextEntitySeed"}}) {
    SCOPED_TRACE(link.name);
    TLRuntimeClass* record = TLRuntimeClass::FindByName(link.name);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->GetBaseClass(), nullptr);
    // Compares the text, as two equal names need not share one address.
    EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
  }
}

}  // namespace shader_class_by_name_test
