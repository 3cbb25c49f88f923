// The program's one list of links: the whole list installs silently and leaves every
// checked link installed; the list short of any one checked entry refuses the start-up
// with an error naming that link and no other. Each start-up runs in a process of its
// own (a link installed stays installed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Program/ProgramLinks.h"

namespace NS_ZARN {
namespace {

// `text` as a regular expression that matches it alone.
std::string Literal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

TEST(ProgramLinksTest, TheWholeListStartsSilentlyWithEveryCheckedLinkInstalled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool started = InstallProgramLinks(GetProgramLinks());
        bool all = true;
        for (const ProgramLink& link : GetProgramLinks()) all = all && (!link.installed || link.installed());
        std::exit(started && all ? 0 : 1);
      },
      testing::ExitedWithCode(0), "^$");
}

TEST(ProgramLinksTest, EachCheckedLinkLeftOutRefusesTheStartUpNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::span<const ProgramLink> all = GetProgramLinks();
  int checked = 0;
  for (size_t left = 0; left < all.size(); ++left) {
    if (!all[left].installed) continue;
    ++checked;
    std::vector<ProgramLink> rest(all.begin(), all.end());
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(left));
    const std::string reader = all[left].reader;
    const std::string line = "gloamward: start-up: " + reader + " (" + all[left].name + ") " +
                             (reader.back() == 's' ? "are" : "is") + " not installed\n";
    SCOPED_TRACE(line);
    EXPECT_EXIT(std::exit(InstallProgramLinks(rest) ? 0 : 1), testing::ExitedWithCode(1), "^" + Literal(line) + "$");
  }
  // The list checks the links whose families show them installed.
  EXPECT_GT(checked, 0);
}

// The shop's links are the example the error text is written after.
TEST(ProgramLinksTest, TheShopLeftOutIsToldInTheProgramsWords) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<ProgramLink> rest;
  for (const ProgramLink& link : GetProgramLinks()) {
    if (std::string(link.name) != "ShopLinks") rest.push_back(link);
  }
  ASSERT_EQ(rest.size() + 1, GetProgramLinks().size());
  EXPECT_EXIT(std::exit(InstallProgramLinks(rest) ? 0 : 1), testing::ExitedWithCode(1),
              "^gloamward: start-up: the shop's links \\(ShopLinks\\) are not installed\n$");
}

}  // namespace
}  // namespace NS_ZARN
