// A private data folder for the local sign-in platform, reset for every test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32UserName.h"

class PreferenceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gw_prefs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    XLiveLocalReset();
  }
  void TearDown() override {
    Win32SetUserLocaleOverride(nullptr);
    std::filesystem::remove_all(folder_);
    unsetenv("XDG_DATA_HOME");
  }

  static void WriteInt(DWORD slot, DWORD id, LONG value) {
    XUSER_PROFILE_SETTING setting = {};
    setting.dwSettingId = id;
    setting.data.type = XUSER_DATA_TYPE_INT32;
    setting.data.nData = value;
    ASSERT_EQ(XUserWriteProfileSettings(slot, 1, &setting, nullptr), ERROR_SUCCESS);
  }

  std::string folder_;
};
