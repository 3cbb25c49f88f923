// Records of the framework's classes as the objects report them and as lookup by name
// finds them.
#include <gtest/gtest.h>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanParser.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace hg_registration_test {

using namespace TLHG;
using TLRF::TLRuntimeClass;

// The object, the static accessor and both lookups must lead to the same record, compared by
// address. A second record for the class would fail here even if its contents were equal.
TEST(HGRegistration, ACameraSeedsRecordIsFoundByItsNarrowAndWideName) {
  HGCameraEntitySeed seed;
  TLRuntimeClass* record = seed.GetRuntimeClass();
  EXPECT_EQ(record, HGCameraEntitySeed::GetRuntimeClassStatic());
  EXPECT_EQ(record, TLRuntimeClass::FindByName("HGCameraEntitySeed"));
  EXPECT_EQ(record, TLRuntimeClass::FindByName(u"HGCameraEntitySeed"));
  // The base link goes one step up and must reach the record that a lookup of the base's name
  // finds.
  EXPECT_EQ(TLRuntimeClass::FindByName("HGEntitySeed"), record->GetBaseClass());
}

TEST(HGRegistration, EveryParseNodeClassIsAKindOfTheParser) {
  // Classes are named as strings because the lookup itself is under test.
  const char* const names[] = {
      "HGDrawPlanParser_DrawPlan",
      "HGDrawPlanParser_TargetSurface",
      "HGDrawPlanParser_PredicatedTilingTargetSurface",
      "HGDrawPlanParser_TargetCamera",
      "HGDrawPlanParser_TargetScene",
      "HGDrawPlanParser_CreateRenderTarget",
      "HGDrawPlanParser_DestroyRenderTarget",
      "HGDrawPlanParser_FlushRenderTarget",
      "HGDrawPlanParser_ClearRenderTarget",
      "HGDrawPlanParser_ScreenShot",
      "HGDrawPlanParser_FlushRenderTarget_Own",
      "HGDrawPlanParser_StretchRect",
      "HGDrawPlanParser_BeginPushMarker",
      "HGDrawPlanParser_BeginPopMarker",
  };
  TLRuntimeClass* parser = HGDrawPlanParser::GetRuntimeClassStatic();
  for (const char* name : names) {
    TLRuntimeClass* record = TLRuntimeClass::FindByName(name);
    // Fatal, unlike the check below, because the next line dereferences the record.
    ASSERT_NE(nullptr, record) << name;
    // Requires the parser as the direct base. A class placed in between would fail this, although
    // its nodes would still be parsers.
    EXPECT_EQ(parser, record->GetBaseClass()) << name;
  }
}

}  // namespace hg_registration_test
