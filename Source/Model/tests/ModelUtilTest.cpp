// The collision filter word: fields in range are packed, any out of range gives 0.
#include <gtest/gtest.h>

#include "Source/Model/ModelUtil.h"

namespace {

TEST(PackCollisionFilterInfo, FieldsInRangeAndOut) {
  const struct {
    tl_uint32 layer, group, value, sub;
    bool own;
    tl_uint32 word;
  } rows[] = {
      {5, 2, 0x7F, 9, true, 5u | 2u << 6 | 0x7Fu << 8 | 9u << 24 | 0x40000000u},
      {63, 3, 255, 63, false, 63u | 3u << 6 | 255u << 8 | 63u << 24},
      {64, 1, 1, 1, false, 1u << 6 | 1u << 8 | 1u << 24},
      {1, 4, 1, 1, false, 1u | 1u << 8 | 1u << 24},
      {1, 1, 256, 1, false, 1u | 1u << 6 | 1u << 24},
      {1, 1, 1, 64, false, 1u | 1u << 6 | 1u << 8},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, true, 0x40000000u},  // negatives, unsigned
  };
  for (const auto& r : rows) {
    EXPECT_EQ(r.word, NS_ZARN::PackCollisionFilterInfo(r.layer, r.group, r.value, r.sub, r.own)) << r.layer;
  }
}

}  // namespace
