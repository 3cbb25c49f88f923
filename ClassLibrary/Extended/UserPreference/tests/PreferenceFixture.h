// A private data folder for the local sign-in platform, reset for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32UserName.h"

class PreferenceFixture : public ::testing::Test {
 protected:
  void SetUp() override { XLiveLocalReset(); }
  // Drops a locale that a test has set, so it cannot leak into the next one.
  void TearDown() override { Win32SetUserLocaleOverride(nullptr); }

  static void WriteInt(DWORD slot, DWORD id, LONG value) {
    XUSER_PROFILE_SETTING setting = {};
    setting.dwSettingId = id;
    setting.data.type = XUSER_DATA_TYPE_INT32;
    setting.data.nData = value;
    ASSERT_EQ(XUserWriteProfileSettings(slot, 1, &setting, nullptr), ERROR_SUCCESS);
  }

  gwtest::ScratchFolder folder_{"gw_prefs"};
  // folder_ has to be declared first, as its path is read here. Both members exist before SetUp
  // runs, so the platform reset already sees the scratch folder.
  gwtest::ScopedEnvironment dataHome_{"XDG_DATA_HOME", folder_.Path()};
};
