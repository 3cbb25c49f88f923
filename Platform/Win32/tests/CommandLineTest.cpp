/*
 * Checks how a command line is cut into arguments, both for fixed strings and for the running
 * process's own line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Win32/Win32CommandLine.h"

namespace {

std::vector<std::u16string> Split(const char16_t* line) {
  int count = -1;
  LPWSTR* argv = CommandLineToArgvW(line, &count);
  std::vector<std::u16string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(argv[i]);
  // The array ends with a null entry after the last argument, so index count is readable.
  EXPECT_EQ(nullptr, argv[count]);
  LocalFree(argv);
  return out;
}

TEST(CommandLine, SplitsByThePlatformRules) {
  typedef std::vector<std::u16string> Args;
  EXPECT_EQ((Args{u"C:\\a b\\game.exe", u"--TLsysprop", u"x y.txt"}),
            Split(u"\"C:\\a b\\game.exe\" --TLsysprop \"x y.txt\""));
  EXPECT_EQ((Args{u"game", u"a\\\\b", u"c\"d", u"e\\", u"q\"q", u""}),
            Split(u"game a\\\\b c\\\"d \"e\\\\\" \"q\"\"q\" \"\""));
  EXPECT_EQ((Args{u"game", u"ab"}), Split(u"game\t  a\"\"b  "));
  EXPECT_EQ(1u, Split(u"").size());
  EXPECT_EQ(nullptr, CommandLineToArgvW(u"x", nullptr));
}

TEST(CommandLine, TheProcessLineStartsWithTheProgramPath) {
  const std::vector<std::u16string> args = Split(GetCommandLineW());
  ASSERT_GE(args.size(), 1u);
  EXPECT_EQ(u"Z:\\", args[0].substr(0, 3));
  EXPECT_NE(std::u16string::npos, args[0].find(u"gw_platform_win32_tests"));
}

}  // namespace
