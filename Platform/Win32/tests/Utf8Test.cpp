#include <gtest/gtest.h>

#include <string>

#include "Platform/Win32/Win32Utf8.h"

namespace {

TEST(Utf8, EachCodePointTakesTheShortestFormAtTheBoundaries) {
  const struct {
    char32_t c;
    const char* bytes;
  } cases[] = {
      {0x00, ""},  // written as one zero byte, checked below
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x3042, "\xE3\x81\x82"},
      {0xD800, "\xED\xA0\x80"},  // a surrogate on its own, as the engine's converters write it
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    char out[4] = {1, 1, 1, 1};
    const int n = Win32EncodeUtf8(c.c, out);
    const std::string expected = c.c == 0 ? std::string(1, '\0') : std::string(c.bytes);
    EXPECT_EQ(expected, std::string(out, static_cast<std::size_t>(n))) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(Utf8, WideTextJoinsSurrogatePairsAndReplacesLoneOnes) {
  EXPECT_EQ("", Win32Utf16ToUtf8(nullptr));
  EXPECT_EQ("", Win32Utf16ToUtf8(u""));
  EXPECT_EQ("a\xE3\x81\x82\xF0\x9F\x98\x80", Win32Utf16ToUtf8(u"a\u3042\U0001F600"));
  const char16_t lone[] = {0xDC00, u'x', 0xD800, 0};
  EXPECT_EQ("\xEF\xBF\xBDx\xEF\xBF\xBD", Win32Utf16ToUtf8(lone));
}

TEST(Utf8, BytesThatFormNoCharacterBecomeReplacementCharacters) {
  EXPECT_EQ(u"a\u3042\U0001F600", Win32Utf8ToUtf16("a\xE3\x81\x82\xF0\x9F\x98\x80"));
  EXPECT_EQ(u"\uFFFDx", Win32Utf8ToUtf16("\x80x"));            // a stray continuation byte
  EXPECT_EQ(u"\uFFFD\uFFFD", Win32Utf8ToUtf16("\xE3\x81"));     // cut at the end: each byte alone
  EXPECT_EQ(u"\uFFFDA\uFFFD", Win32Utf8ToUtf16("\xE3\x41\x82"));  // a lead byte without its continuation
  EXPECT_EQ(u"\uFFFD", Win32Utf8ToUtf16("\xF7\xBF\xBF\xBF"));   // above U+10FFFF
  EXPECT_EQ(std::u16string(1, u'\0'), Win32Utf8ToUtf16(std::string(1, '\0')));
}

// A host name's bytes come back unchanged: well-formed text as its characters, every other
// byte (Latin-1 letters, overlong forms, encoded surrogates, cut sequences, leads above
// U+10FFFF) as the lone surrogate U+DC00 + the byte, never a character it does not hold.
TEST(Utf8, HostNamesTravelThroughWideTextUnchanged) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"plain", "Documents", u"Documents"},
      {"well-formed", "a\xE3\x81\x82\xF0\x9F\x98\x80", u"a\u3042\U0001F600"},
      {"Latin-1 letter at the end", "Documents\xE9", u"Documents\xDCE9"},
      {"Latin-1 letter inside", "caf\xE9s", u"caf\xDCE9s"},
      {"overlong slash", "a\xC0\xAF" "b", u"a\xDCC0\xDCAF" "b"},
      {"overlong three-byte", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"encoded surrogate", "\xED\xB3\xA9", u"\xDCED\xDCB3\xDCA9"},
      {"cut at the end", "\xE3\x81", u"\xDCE3\xDC81"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"stray continuation", "\x80x", u"\xDC80x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string wide = Win32HostNameToUtf16(c.bytes);
    EXPECT_EQ(wide, c.wide);
    std::string back = "junk";
    ASSERT_TRUE(Win32Utf16ToHostName(wide, &back));
    EXPECT_EQ(back, c.bytes);
  }
  // Wide text no host name gives: a zero unit, a lone high surrogate, a lone low one that
  // stands for no byte of 0x80 or more.
  const std::u16string refused[] = {std::u16string(1, u'\0'), std::u16string(1, char16_t(0xD800)) + u"x",
                                    std::u16string(1, char16_t(0xDC41)), std::u16string(1, char16_t(0xDFFF))};
  for (const std::u16string& text : refused) {
    std::string bytes;
    EXPECT_FALSE(Win32Utf16ToHostName(text, &bytes)) << static_cast<unsigned>(text[0]);
  }
}

}  // namespace
