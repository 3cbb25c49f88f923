#include "Source/Harness/GloamwardInputScript.h"

#include <gtest/gtest.h>

#include <string>

namespace NS_ZARN {
namespace {

TEST(InputScriptClockTest, TheScriptsClockLineIsTakenOutAndTheOtherLinesKeepTheirNumbers) {
  struct Case {
    const char* text;
    int clock;
    const char* left;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"10 tap pad.a\n", 0, "10 tap pad.a\n"},
      {"clock wall\n10 tap pad.a\n", 2, "\n10 tap pad.a\n"},
      {"10 tap pad.a\n  clock   fixed-step  # the default\n20 tap pad.b", 1, "10 tap pad.a\n\n20 tap pad.b"},
      {"# clock wall\n", 0, "# clock wall\n"},
      {"clock wall\r\n", 2, "\n"},
      {"10 tap pad.a\nclock wall", 2, "10 tap pad.a\n"},
      // Anything else on the line is not a clock line: the script reader tells it.
      {"clock wall now\n", 0, "clock wall now\n"},
      {"clock\n", 0, "clock\n"},
      // The last clock line decides; every one leaves its line empty, and the lines
      // between keep their text, comments included.
      {"clock wall\n5 tap pad.a # clock fixed-step\n\tclock \t fixed-step\n# end", 1,
       "\n5 tap pad.a # clock fixed-step\n\n# end"},
      {"clock fixed-step extra words\nclock wall\n\n", 2, "clock fixed-step extra words\n\n\n"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(c.clock, TakeScriptClockLine(&text)) << c.text;
    EXPECT_EQ(c.left, text) << c.text;
  }
}

}  // namespace
}  // namespace NS_ZARN
