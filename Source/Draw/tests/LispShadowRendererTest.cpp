#include <gtest/gtest.h>

#include <cstring>

#include "Source/Draw/LispShadowRenderer.h"

namespace {

using NS_ZARN::LispShadowParam;

TEST(LispShadowParam, SetDefaultWritesSeventeenWordsAndLeavesTheLastThree) {
  LispShadowParam p;
  std::memset(&p, 0xAB, sizeof p);
  p.SetDefault();
  const float expected[17] = {0.0f, 1.0f, 0.0f, 0.0f,  0.0f,    0.0f,  0.0f, 0.0f, 9999.0f,
                              9999.0f, -0.1f, 0.0f, -2.5f, 20.0f, 0.0f,  0.0f, 400.0f};
  float words[17];
  std::memcpy(words, &p, sizeof words);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(expected[i], words[i]) << "word " << i;
  for (tl_uint32 w : p.extra) EXPECT_EQ(0xABABABABu, w);
}

TEST(LispShadowRenderer, StartsWithIdentityNoSlicesAndTheDefaults) {
  NS_ZARN::LispShadowRenderer r;
  EXPECT_EQ(0.0f, r.rangeStart);
  EXPECT_EQ(0, r.sliceCount);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_EQ(i == j ? 1.0f : 0.0f, r.matrix.m[i][j]);
  }
  EXPECT_EQ(1.0f, r.params.lightDir[1]);
  EXPECT_EQ(400.0f, r.params.farDistance);
  EXPECT_EQ(-2.5f, r.params.fit[4]);
}

}  // namespace
