#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/Text/TLTextEncoding.h"

TEST(TextEncoding, DecodedLengthFollowsEachCodesNarrowRule) {
  struct Case {
    std::string bytes;
    tl_size length;  // 0: up to and including the terminator
    tl_uint8 code;
    tl_size expected;
  } cases[] = {
      {"\xE3\x81\x82", 3, 0, 1},
      {"\xE3\x81", 2, 0, 0},
      {"a\xC3\xA9", 3, 0, 2},
      {"a\x82" "b", 3, 0, 1},          // a stray continuation byte stops the count
      {"ab", 0, 0, 3},                 // the terminator counts as one
      {std::string("a\0b", 3), 3, 0, 2},
      {"\xE3\x81", 0, 0, 0},           // cut short by the terminator
      {"abc", 3, 1, 0},
      {"ab\x82\xA0", 4, 2, 4},         // one character per byte
      {"ab", 0, 2, 3},
      {"a\x82\xA0\xB1", 4, 3, 3},      // 0xA0-0xDF and ASCII are single
      {"ab", 0, 3, 2},                 // stops at the terminator
      {"a\x82", 2, 3, 1},              // a lead byte without its second byte
      {std::string("a\x82\0", 3), 3, 3, 1},
      {"a\x82\xA0\xB1", 4, 4, 2},      // any high byte starts two bytes
      {"abc", 3, 9, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TLTextDecodedLength(c.bytes.c_str(), c.length, c.code))
        << testing::PrintToString(c.bytes) << " code " << int(c.code);
  }
}

TEST(TextEncoding, EncodedLengthFollowsEachCodesWideRule) {
  struct Case {
    std::u16string text;
    tl_size length;
    tl_uint8 code;
    tl_size expected;
  } cases[] = {
      {u"A", 0, 0, 2},
      {u"A\u00E9\u3042", 3, 0, 6},
      {u"A\u3042", 2, 1, 0},
      {u"A\u3042", 2, 2, 2},
      {u"\u3042\uFF76a", 3, 3, 4},   // U+3042 two bytes, U+FF76 one
      {u"\uFF60\uFF61\uFF9F\uFFA0", 4, 3, 6},
      {u"A\u3042", 0, 3, 4},         // the terminator counts as one
      {u"A\u00E9", 2, 4, 3},
      {u"A", 1, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TLTextEncodedLength(c.text.c_str(), c.length, c.code))
        << testing::PrintToString(c.text) << " code " << int(c.code);
  }
}

TEST(TextEncoding, ConvertersAreChosenByTheCode) {
  char bytes[16] = {};
  tl_size length = 0;  // with the terminator
  EXPECT_EQ(5u, TLTextEncode(0, bytes, sizeof bytes, u"a\u3042", &length));  // with the terminator
  EXPECT_EQ(3u, length);
  EXPECT_STREQ("a\xE3\x81\x82", bytes);

  for (tl_uint8 code : {2, 3}) {
    length = 2;
    EXPECT_EQ(3u, TLTextEncode(code, bytes, sizeof bytes, u"a\u3042", &length));
    EXPECT_EQ(2u, length);
    EXPECT_EQ(std::string("a\x82\xA0"), std::string(bytes, 3));
  }
  for (tl_uint8 code : {1, 4, 5}) {
    length = 2;
    EXPECT_EQ(0u, TLTextEncode(code, bytes, sizeof bytes, u"ab", &length));
    EXPECT_EQ(0u, length);
  }

  tl_wchar wide[8] = {};
  length = 0;
  EXPECT_EQ(3u, TLTextDecode(0, wide, 8, "a\xE3\x81\x82", &length));
  EXPECT_EQ(5u, length);
  EXPECT_EQ(std::u16string(u"a\u3042"), std::u16string(wide));
  length = 3;
  EXPECT_EQ(2u, TLTextDecode(3, wide, 8, "a\x82\xA0", &length));
  EXPECT_EQ(u'\u3042', wide[1]);
  length = 2;
  EXPECT_EQ(0u, TLTextDecode(4, wide, 8, "ab", &length));
  EXPECT_EQ(0u, length);
}

TEST(TextEncoding, ValidityTests) {
  EXPECT_FALSE(TLTextIsDecodable(0, "\x82\xA0", 2));
  EXPECT_TRUE(TLTextIsDecodable(3, "\x82\xA0", 2));
  EXPECT_TRUE(TLTextIsDecodable(0, "a\xE3\x81\x82", 0));
  EXPECT_FALSE(TLTextIsEncodable(3, u"a\u00A5", 2));
  EXPECT_FALSE(TLTextIsEncodable(2, u"a\u00A5", 0));
  EXPECT_TRUE(TLTextIsEncodable(0, u"a\u00A5", 2));
  EXPECT_TRUE(TLTextIsEncodable(3, u"a\u3042", 2));
}
