#include <gtest/gtest.h>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Fx/ZarnFxAppearances.h"
#include "Source/Fx/ZarnFxLibrary.h"

namespace zarn_fx_library_test {

TEST(ZarnFxLibrary, StartsTheLibraryAndRegistersTheGameKindsIntoIt) {
  QFX::FXSystemShutdown();
  // Without the library the game's registrations are refused.
  EXPECT_FALSE(NS_ZARN::ZarnFxAfterLibraryStartup());
  NS_ZARN::ZarnFxBeforeLibraryShutdown();
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  EXPECT_TRUE(NS_ZARN::ZarnFxAfterLibraryStartup());
  for (const NS_ZARN::ZarnFxAppearanceRow& row : NS_ZARN::kZarnFxAppearanceTable) {
    EXPECT_EQ(row.cluster, QFX::FXIsObjectType(row.typeId)) << row.typeId;
    EXPECT_EQ(!row.cluster, QFX::FXIsParticleAppearanceRegistered(row.typeId)) << row.typeId;
  }
  // The kinds are known; their creators come with the appearances.
  EXPECT_EQ(nullptr, QFX::FXCreateObject(27, nullptr, nullptr, nullptr));
  // The library's registries refuse a second registration of the game's kinds.
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());
  NS_ZARN::ZarnFxBeforeLibraryShutdown();
  QFX::FXSystemShutdown();
  EXPECT_FALSE(QFX::FXIsObjectType(27));
  EXPECT_FALSE(NS_ZARN::ZarnFxRegisterAppearances());  // no registry installed any more
}

}  // namespace zarn_fx_library_test
