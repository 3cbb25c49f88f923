#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace {

std::u16string DecodeCp932(const std::string& bytes, tl_size* consumed = nullptr) {
  std::u16string out(bytes.size() + 1, u'\0');
  tl_size length = bytes.size();
  tl_size n = TLCp932Decode(out.data(), out.size(), bytes.data(), &length);
  if (consumed) *consumed = length;
  out.resize(n);
  return out;
}

std::string EncodeCp932(const std::u16string& text, tl_size* consumed = nullptr, tl_size room = 64) {
  std::string out(room, '\0');
  tl_size length = text.size();
  tl_size n = TLCp932Encode(out.data(), out.size(), text.data(), &length);
  if (consumed) *consumed = length;
  out.resize(n);
  return out;
}

}  // namespace

TEST(Utf8Codec, DecodesOneToThreeByteSequencesAndStopsAtOthers) {
  struct Case {
    std::string bytes;
    std::u16string units;
    tl_size consumed;
  } cases[] = {
      {"A\xC3\xA9\xE3\x81\x82", u"A\u00E9\u3042", 6},
      {"\xC0\x80", std::u16string(1, u'\0'), 2},   // overlong forms are accepted
      {"\xE3\x41\x41", u"\u3041", 3},              // following bytes are not tested
      {"\x82", u"", 0},                            // stray continuation byte
      {"a\xE3\x81", u"a", 1},                      // cut short by the end
      {"\xF0\x9F\x98\x80", u"", 0},                // four-byte lead
  };
  for (const Case& c : cases) {
    std::u16string out(8, u'#');
    tl_size length = c.bytes.size();
    tl_size n = TLUtf8Decode(out.data(), out.size(), c.bytes.data(), &length);
    EXPECT_EQ(c.units, out.substr(0, n)) << c.bytes;
    EXPECT_EQ(c.consumed, length) << c.bytes;
  }
  // A full output stops the conversion.
  tl_wchar one[1];
  tl_size length = 3;
  EXPECT_EQ(1u, TLUtf8Decode(one, 1, "abc", &length));
  EXPECT_EQ(1u, length);
}

TEST(Utf8Codec, EncodesEachUnitOnItsOwnAndNeverSplitsASequence) {
  const std::u16string text = u"A\u00E9\u3042\xD83D\xDE00";
  std::string out(32, '\0');
  tl_size length = text.size();
  tl_size n = TLUtf8Encode(out.data(), out.size(), text.data(), &length);
  EXPECT_EQ(std::string("A\xC3\xA9\xE3\x81\x82\xED\xA0\xBD\xED\xB8\x80"), out.substr(0, n));
  EXPECT_EQ(text.size(), length);

  length = 3;
  n = TLUtf8Encode(out.data(), 5, text.data(), &length);  // the 3-byte sequence does not fit
  EXPECT_EQ(3u, n);
  EXPECT_EQ(2u, length);
  EXPECT_TRUE(TLUtf8IsEncodable(text.data(), text.size()));
}

TEST(Utf8Codec, CheckFollowsTheLeadByteRules) {
  EXPECT_TRUE(TLUtf8IsDecodable("a\xC3\xA9\xE3\x81\x82", 6));
  EXPECT_TRUE(TLUtf8IsDecodable("\xE3\x41\x41", 3));
  EXPECT_FALSE(TLUtf8IsDecodable("\x82", 1));
  EXPECT_FALSE(TLUtf8IsDecodable("\xF0\x9F\x98\x80", 4));
  EXPECT_FALSE(TLUtf8IsDecodable("\xE3\x81", 2));
}

// Code page 932 as the engine defines it: Windows code page 932, with the
// user-defined area and every undefined code giving '?', and the highest code
// written where several codes give one character. The C library's converter
// disagrees on several of these (marked).
TEST(Cp932Codec, DecodesByTheTable) {
  struct Case {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"\x82\xA0", u"\u3042"},
      {"\xA1", u"\uFF61"},
      {"\xDF", u"\uFF9F"},
      {"\x5C", u"\\"},
      {"\x7E", u"~"},
      {"\x80", u"?"},          // iconv: no character
      {"\xA0", u"?"},          // iconv: no character
      {"\xFD", u"?"},          // iconv: no character
      {"\xFF", u"?"},          // iconv: no character
      {"\xF0\x40", u"?"},      // user-defined area; iconv: U+E000
      {"\xF9\xFC", u"?"},      // user-defined area; iconv: U+E757
      {"\x82\x7F", u"?"},      // undefined trail byte
      {"\x87\x90", u"\u2252"}, // NEC row 13
      {"\x81\xE0", u"\u2252"},
      {"\xED\x40", u"\u7E8A"}, // NEC-selected IBM extension
      {"\xFA\x5C", u"\u7E8A"}, // IBM extension
      {"\x88\x9F", u"\u4E9C"},
      {"A\x82\xA0" "B", u"A\u3042B"},
  };
  for (const Case& c : cases) {
    tl_size consumed = 0;
    EXPECT_EQ(c.units, DecodeCp932(c.bytes, &consumed)) << testing::PrintToString(c.bytes);
    EXPECT_EQ(c.bytes.size(), consumed);
  }
}

TEST(Cp932Codec, DecodeStopsAtALoneLeadByteAndAFullOutput) {
  tl_size consumed = 0;
  EXPECT_EQ(u"a", DecodeCp932("a\x82", &consumed));
  EXPECT_EQ(1u, consumed);

  tl_wchar out[1];
  tl_size length = 4;
  EXPECT_EQ(1u, TLCp932Decode(out, 1, "\x82\xA0\x82\xA2", &length));
  EXPECT_EQ(2u, length);
  EXPECT_EQ(u'\u3042', out[0]);
  EXPECT_TRUE(TLCp932IsDecodable("\x80\xFF", 2));
}

TEST(Cp932Codec, EncodesByTheTable) {
  struct Case {
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {u"\u3042", "\x82\xA0"},
      {u"\uFF61", "\xA1"},
      {u"\\", "\\"},
      {u"\u4E9C", "\x88\x9F"},
      {u"\u2252", "\x87\x90"},  // highest of 0x81E0 and 0x8790; iconv: 0x81E0
      {u"\u2160", "\xFA\x4A"},  // highest of 0x8754 and 0xFA4A; iconv: 0x8754
      {u"\uFFE2", "\xFA\x54"},  // highest of 0x81CA, 0xEEF9 and 0xFA54; iconv: 0x81CA
      {u"\u7E8A", "\xFA\x5C"},  // IBM extension over the NEC-selected copy
      {u"a\u3042b", "a\x82\xA0" "b"},
  };
  for (const Case& c : cases) {
    tl_size consumed = 0;
    EXPECT_EQ(c.bytes, EncodeCp932(c.units, &consumed)) << testing::PrintToString(c.units);
    EXPECT_EQ(c.units.size(), consumed);
    EXPECT_TRUE(TLCp932IsEncodable(c.units.data(), c.units.size()));
  }
}

TEST(Cp932Codec, CharactersWithoutACodeStopTheEncoding) {
  // iconv writes U+00A5 as 0x5C and U+203E as 0x7E; here they have no code.
  for (const std::u16string& text : {std::u16string(u"a\u00A5b"), std::u16string(u"a\u203Eb"),
                                     std::u16string(u"a\uE000b"), std::u16string(u"a?\u0080")}) {
    tl_size consumed = 0;
    std::string bytes = EncodeCp932(text, &consumed);
    const tl_size stop = text.find_first_of(u"\u00A5\u203E\uE000\u0080");
    EXPECT_EQ(stop, consumed) << testing::PrintToString(text);
    EXPECT_EQ(stop, bytes.size());
    EXPECT_FALSE(TLCp932IsEncodable(text.data(), text.size()));
  }
  // A zero unit is written and ends both the conversion and the check.
  const std::u16string withZero(u"a\0\u00A5", 3);
  tl_size consumed = 0;
  EXPECT_EQ(std::string("a\0", 2), EncodeCp932(withZero, &consumed));
  EXPECT_EQ(2u, consumed);
  EXPECT_TRUE(TLCp932IsEncodable(withZero.data(), withZero.size()));
}

TEST(Cp932Codec, ATwoByteCodeNeedsTwoBytesOfRoom) {
  tl_size consumed = 0;
  EXPECT_EQ("", EncodeCp932(u"\u3042", &consumed, 1));
  EXPECT_EQ(0u, consumed);
  EXPECT_EQ("a", EncodeCp932(u"a\u3042", &consumed, 2));
  EXPECT_EQ(1u, consumed);
  EXPECT_EQ("a\xA1", EncodeCp932(u"a\uFF61\u3042", &consumed, 3));
  EXPECT_EQ(2u, consumed);
}

TEST(Cp932Codec, EveryDecodedCharacterEncodesToACodeThatDecodesBackToIt) {
  for (unsigned code = 0x20; code < 0x10000; ++code) {
    std::string bytes;
    if (code < 0x100) {
      bytes = std::string(1, static_cast<char>(code));
    } else {
      bytes = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    }
    tl_size length = bytes.size();
    tl_wchar unit = 0;
    if (TLCp932Decode(&unit, 1, bytes.data(), &length) != 1 || length != bytes.size()) continue;
    std::string encoded = EncodeCp932(std::u16string(1, unit));
    ASSERT_FALSE(encoded.empty()) << std::hex << code;
    EXPECT_EQ(std::u16string(1, unit), DecodeCp932(encoded)) << std::hex << code;
  }
}

TEST(Cp932Codec, NarrowLiteralsOfTheEngineAreCodePage932) {
  EXPECT_STREQ("\x82\xA0", "あ");
  EXPECT_EQ(u"\u3042\u30A2", DecodeCp932("あア"));
}
