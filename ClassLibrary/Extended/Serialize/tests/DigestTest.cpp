/*
 * Checks the running MD5 against published digests and the seeded state against its recurrence.
 * The digest tests feed text in one piece or several and compare the result as hex, also taking a
 * digest midway to show that this does not disturb the running sum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClassLibrary/Extended/Serialize/TLRunningMd5.h"
#include "ClassLibrary/Extended/Serialize/TLSeededState.h"

namespace digesttest {

std::string Hex(const tl_uint8* d) {
  static const char* k = "0123456789abcdef";
  std::string s;
  // The high half of each byte comes first, so 0xd4 gives "d4" and 16 bytes give 32 characters.
  for (int i = 0; i < 16; ++i) {
    s.push_back(k[d[i] >> 4]);
    s.push_back(k[d[i] & 15]);
  }
  return s;
}

}  // namespace digesttest

TEST(RunningMd5, Rfc1321Vectors) {
  const struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    TLRunningMd5 md5;
    md5.Add(c.text, std::strlen(c.text));
    tl_uint8 d[16];
    EXPECT_EQ(d, md5.GetDigest(d));
    EXPECT_EQ(c.digest, digesttest::Hex(d)) << c.text;
    // Twice in a row: the same digest.
    EXPECT_EQ(c.digest, digesttest::Hex(md5.GetDigest(d)));
  }
}

TEST(RunningMd5, DigestInTheMiddleAndNull) {
  TLRunningMd5 md5;
  md5.AddByte(0x161);  // the low byte: 'a'
  md5.Add("b", 1);
  tl_uint8 d[16];
  md5.GetDigest(d);
  EXPECT_EQ(nullptr, md5.GetDigest(nullptr));
  md5.Add("c", 1);
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", digesttest::Hex(md5.GetDigest(d)));
  md5.Reset();
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", digesttest::Hex(md5.GetDigest(d)));
}

TEST(SeededState, WordsFromTheSeed) {
  TLSeededState s;
  s.Seed(0);
  EXPECT_EQ(0x00000000u, s.words[0]);
  // Seed 0 starts the recurrence at 11, whose high half is 0. The next step, 11 * 0x5DEECE66D + 11
  // = 277363943098, has the high half 64, or 0x40.
  EXPECT_EQ(0x00000040u, s.words[1]);
  EXPECT_EQ(0x21280AA8u, s.words[2]);
  EXPECT_EQ(0x89712D38u, s.words[3]);
  // The recurrence, in full 64-bit arithmetic.
  tl_uint64 x = 0xFFFFFFFFull * 0x5DEECE66Dull + 11;
  s.Seed(0xFFFFFFFFu);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(static_cast<tl_uint32>(x >> 32), s.words[k]);
    x = x * 0x5DEECE66Dull + 11;
  }
}
