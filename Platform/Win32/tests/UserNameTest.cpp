/*
 * Compares the reported user name with the password database entry of the effective user, and the
 * default language with a table of locales.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <string>

#include "Platform/Win32/Win32UserName.h"

namespace {

std::u16string Ascii(const char* text) {
  std::u16string out;
  // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9 where char is signed, instead
  // of 0xFFE9.
  for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return out;
}

TEST(Win32UserName, GivesTheProcessUsersNameAndReportsTheSizeNeeded) {
  passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const std::u16string expected = Ascii(entry->pw_name);

  DWORD size = 1;
  WCHAR small[1];
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(small, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, expected.size() + 1);

  WCHAR name[UNLEN + 1];
  // The failed call overwrote size with the length needed, zero included, so the capacity is set
  // again.
  size = UNLEN + 1;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(size, expected.size() + 1);
  EXPECT_EQ(std::u16string(name), expected);
}

TEST(Win32UserName, DefaultLanguageFollowsTheLocale) {
  const struct {
    const char* locale;
    LANGID id;
  } cases[] = {
      {"ja_JP.UTF-8", 0x0411}, {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809}, {"de_DE", 0x0407},
      {"zh_TW.UTF-8", 0x0404}, {"zh_CN.UTF-8", 0x0804}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
      {"C", 0x0409},           {"xx_YY", 0x0409},
  };
  // Each override must take effect at once; the last two rows fall back to 0x0409.
  for (const auto& c : cases) {
    Win32SetUserLocaleOverride(c.locale);
    EXPECT_EQ(GetUserDefaultLangID(), c.id) << c.locale;
  }
  Win32SetUserLocaleOverride(nullptr);
}

}  // namespace
