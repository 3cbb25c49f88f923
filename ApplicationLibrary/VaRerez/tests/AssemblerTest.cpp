// The project assembler, as far as the tests' images depend on it: literal forms, the
// two byte orders and the errors it reports.
#include <gtest/gtest.h>

#include <cstring>

#include "ApplicationLibrary/VaRerez/tests/ImageTestSupport.h"

using vrztest::Assemble;

namespace {

// Wraps the expression in a one-transition project, loads that image and returns the condition's
// code bytes as the loader left them. The container stays native; foreign changes only the byte
// order of the immediates.
std::vector<tl_uint8> Condition(const std::string& expression, bool foreign) {
  vrztest::Reader r;
  const VaRerez::VaRerezProjectImage image =
      r.LoadOnly(Assemble("map 1\nstate s\ngo t\ntransition t s\nwhen " + expression + "\n", false, foreign).image);
  EXPECT_TRUE(image);
  // EXPECT_TRUE does not stop the function. The empty result then differs from every native list,
  // so the caller's comparison fails as well.
  if (!image) return {};
  const VaRerez::VaRerezExpression x = image.GetMap(0).GetState(0).GetTransition(0).GetCondition();
  return std::vector<tl_uint8>(x.GetCode(), x.GetCode() + x.GetSize());
}

}  // namespace

TEST(Assembler, EncodesLiteralsInBothOrders) {
  struct Case {
    const char* expression;
    std::vector<tl_uint8> native;
    std::vector<tl_uint8> foreign;
  };
  // Whole numbers from -64 to 63 take one byte, the value plus 64: 0 gives 0x40, -64 gives 0x00
  // and 63 gives 0x7F. From 64 on, 0x82 and four bytes are needed, a form the i32: prefix forces
  // even for 1. The native lists put the low byte first. A raw expression gets no 0xA1 appended.
  const Case cases[] = {
      {"0 -64 63", {0x40, 0x00, 0x7F, 0xA1}, {0x40, 0x00, 0x7F, 0xA1}},
      {"64", {0x82, 64, 0, 0, 0, 0xA1}, {0x82, 0, 0, 0, 64, 0xA1}},
      {"-0x80000000", {0x82, 0, 0, 0, 0x80, 0xA1}, {0x82, 0x80, 0, 0, 0, 0xA1}},
      {"i32:1", {0x82, 1, 0, 0, 0, 0xA1}, {0x82, 0, 0, 0, 1, 0xA1}},
      {"0.5", {0x80, 0, 0, 0, 0x3F, 0xA1}, {0x80, 0x3F, 0, 0, 0, 0xA1}},
      {"f64:-2", {0x81, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xA1}, {0x81, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0xA1}},
      {"\"\\u3042\"", {0xA5, 0x42, 0x30, 0, 0, 0xA1}, {0xA5, 0x30, 0x42, 0, 0, 0xA1}},
      {"reg env7 neg <=0 !=0 format3 pop_cache2 invalid", {0x83, 0x8B, 0x8D, 0x9D, 0xA0, 0xA4, 0xB1, 0xBA, 0xA1}, {}},
      {"raw 40 41", {0x40, 0x41}, {0x40, 0x41}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.native, Condition(c.expression, false)) << c.expression;
    // An empty foreign list skips the second order; that row holds only single-byte opcodes, which
    // have no order to swap.
    if (!c.foreign.empty()) {
      EXPECT_EQ(c.foreign, Condition(c.expression, true)) << c.expression;
    }
  }
}

TEST(Assembler, ReportsErrorsWithTheirLine) {
  struct Case {
    const char* text;
    int line;
  };
  // Lines count from 1, and an unknown target is expected at the line that uses it.
  const Case cases[] = {
      {"map 1\nstate s\nfrobnicate\n", 3},
      {"state s\n", 1},
      {"map 1\nstate s\ngo nowhere\n", 3},
      {"map 1\ntransition t elsewhere\n", 2},
      {"map 1\nstate s\nentry Explode\n", 3},
      {"map 1\nstate s\nentry External 1 : 1 2 ,\n", 3},
      {"map 1\nstate s\nentry External 1 : 99999999999\n", 3},
      {"map 1\nstate s\nstate s\n", 3},
      {"project \"open\n", 1},
  };
  for (const Case& c : cases) {
    try {
      Assemble(c.text);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "assembled: " << c.text;
    } catch (const gwtools::VaRerezAssemblyError& e) {
      EXPECT_EQ(c.line, e.GetLine()) << c.text << ": " << e.what();
    }
  }
}

TEST(Assembler, HeaderDirectives) {
  const gwtools::VaRerezAssembly a = gwtools::AssembleVaRerez("container foreign\nversion 3 2\nrevision 5\nflag 9\n");
  // Stops the test here, before fixed offsets are read from an image that is too short.
  ASSERT_GE(a.image.size(), 24u);
  EXPECT_EQ(0, std::memcmp(a.image.data(), "QVSL", 4));
  // The revision comes before the two version numbers, whatever the order of the directives, each
  // as four bytes with the high byte first.
  const std::vector<tl_uint8> words(a.image.begin() + 4, a.image.begin() + 16);
  EXPECT_EQ((std::vector<tl_uint8>{0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 2}), words);
  // The flag is the first word of the body, not part of the header.
  EXPECT_EQ((std::vector<tl_uint8>{0, 0, 0, 9}), std::vector<tl_uint8>(a.image.begin() + a.bodyStart,
                                                                         a.image.begin() + a.bodyStart + 4));
}
