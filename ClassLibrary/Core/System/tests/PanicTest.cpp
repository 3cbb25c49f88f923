#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/TLPanic.h"

TEST(Panic, ThrowModeCarriesTheFormattedMessage) {
  try {
    TLPanic(__FILE__, __LINE__, "Sync object not created");
    FAIL() << "TLPanic returned";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("Sync object not created", e.what());
  }
  try {
    TLPanic(nullptr, 1, "%s", "");
    FAIL() << "TLPanic returned";
  } catch (const tessaline2::TLPanicException& e) {
    EXPECT_STREQ("", e.what());
  }
}
