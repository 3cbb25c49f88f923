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

}  // namespace
