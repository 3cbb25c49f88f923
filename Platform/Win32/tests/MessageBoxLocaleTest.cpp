/*
 * Checks that the message box call returns the preset answer if the box has that button and its
 * default button otherwise, and that locale names map to Windows language ids. Each test sets its
 * preset back to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Win32/Win32Locale.h"
#include "Platform/Win32/Win32MessageBox.h"

namespace {

TEST(MessageBox, AnswersFromItsSetting) {
  Win32SetMessageBoxAnswer(IDIGNORE);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(IDIGNORE, MessageBoxW(nullptr, u"text", u"caption", MB_ABORTRETRYIGNORE));
  // A button the box does not show: the default button.
  EXPECT_EQ(IDOK, MessageBoxW(nullptr, u"text", u"caption", MB_OKCANCEL));
  // IDIGNORE is not among Yes and No, so the second button answers.
  EXPECT_EQ(IDNO, MessageBoxW(nullptr, u"text", u"caption", MB_YESNO | MB_DEFBUTTON2));
  Win32SetMessageBoxAnswer(0);
  EXPECT_EQ(IDABORT, MessageBoxW(nullptr, u"\u65E5\u672C", u"caption", MB_ABORTRETRYIGNORE));
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, shown.find("\xE6\x97\xA5\xE6\x9C\xAC"));  // UTF-8 on the terminal
}

TEST(Locale, OverrideAndNames) {
  Win32SetDefaultLocaleOverride(0x0404);
  EXPECT_EQ(0x0404u, GetSystemDefaultLCID());
  EXPECT_EQ(0x0404u, GetSystemDefaultLangID());
  Win32SetDefaultLocaleOverride(0);
  EXPECT_EQ(0x0404u, Win32LocaleNameToLCID("zh_TW.UTF-8"));
  EXPECT_EQ(0x0411u, Win32LocaleNameToLCID("ja_JP"));
  // The encoding and modifier are dropped, and Luxembourg German gets the id of German in Germany.
  EXPECT_EQ(0x0407u, Win32LocaleNameToLCID("de_LU.UTF-8@euro"));
  EXPECT_EQ(0x0409u, Win32LocaleNameToLCID("C"));
  EXPECT_EQ(0x0409u, Win32LocaleNameToLCID(nullptr));
}

}  // namespace
