/*
 * Compares each world hook's name with those of the lower slots, so every pair is checked once and
 * a null or repeated name fails.
 */
#include <gtest/gtest.h>

#include "Source/Game/Field/WorldRes.h"

namespace worldtablestest {

using namespace NS_ZARN;

TEST(WorldHooks, EverySlotHasItsOwnName) {
  for (tl_int32 i = 0; i < kWorldHookCount; ++i) {
    ASSERT_NE(GetWorldHookName(static_cast<WorldHook>(i)), nullptr);
    for (tl_int32 j = 0; j < i; ++j) {
      EXPECT_STRNE(GetWorldHookName(static_cast<WorldHook>(i)), GetWorldHookName(static_cast<WorldHook>(j)));
    }
  }
}

}  // namespace worldtablestest
