/*
 * Checks that start-up refuses a record without its size, an older version or a null record, and
 * that none of these refusals marks the library as initialized.
 */
#include <gtest/gtest.h>

#include "Platform/Live/XLiveInitialize.h"

namespace {

TEST(XLiveInitializeTest, RecordSizeAndVersionAreChecked) {
  XLiveLocalResetInitialize();
  XLIVE_INITIALIZE_INFO info;
  info.langID = 1041;
  EXPECT_EQ(E_INVALIDARG, XLiveInitializeEx(&info, XLIVE_INTERFACE_VERSION));  // size not set
  info.cbSize = XLIVE_INITIALIZE_INFO_SIZE;
  EXPECT_EQ(E_INVALIDARG, XLiveInitializeEx(&info, 0x35005700));
  EXPECT_EQ(E_INVALIDARG, XLiveInitializeEx(nullptr, XLIVE_INTERFACE_VERSION));
  EXPECT_FALSE(XLiveLocalIsInitialized());

  EXPECT_EQ(S_OK, XLiveInitializeEx(&info, 0x35005800));
  EXPECT_TRUE(XLiveLocalIsInitialized());
  EXPECT_EQ(1041, XLiveLocalGetInitializeLanguage());
  // A second start-up without a reset between succeeds and replaces the kept language, 1041 by
  // 1033.
  info.langID = 1033;
  EXPECT_EQ(S_OK, XLiveInitializeEx(&info, XLIVE_INTERFACE_VERSION));
  EXPECT_EQ(1033, XLiveLocalGetInitializeLanguage());

  XLiveLocalResetInitialize();
  EXPECT_FALSE(XLiveLocalIsInitialized());
}

}  // namespace
