// The sample characters' dummy polygons: the lantern a character carries stands at its
// model's polygon 203 (211 while it glows, its flame at 201); a model without them puts
// the light at the world's origin, far from the character.
#include <gtest/gtest.h>

#include <string>

#include "tools/flverwrite/FlverHumanoid.h"
#include "tools/sampledata/SampleCharacterModels.h"

namespace sample_character_dummies_test {

// The polygon's place in the model's reference pose: its bone's place plus its offset.
bool PlaceOf(const GWTools::FlverDescription& d, std::int16_t id, float out[3]) {
  for (const GWTools::FlverDummy& dummy : d.dummies) {
    if (dummy.id != id) continue;
    if (dummy.parent < 0 || static_cast<std::size_t>(dummy.parent) >= d.bones.size()) return false;
    GWTools::HumanoidBonePosition(dummy.parent, out);
    for (int k = 0; k < 3; ++k) out[k] += dummy.position[k];
    return true;
  }
  return false;
}

TEST(SampleCharacterDummies, TheLanternsPlacesAreOnTheBodyOfEveryKind) {
  for (const char16_t* kind : {u"c0000", u"c2230"}) {
    SCOPED_TRACE(std::string(kind, kind + 5));
    const GWTools::FlverDescription d = gwtools::SampleCharacterFlver(kind);
    for (const std::int16_t id : {203, 211}) {
      float at[3];
      ASSERT_TRUE(PlaceOf(d, id, at)) << "no polygon " << id;
      // At the belt (0.7 to 1.2 m up), before the body (it faces -z), within its width.
      EXPECT_GT(at[1], 0.7f);
      EXPECT_LT(at[1], 1.2f);
      EXPECT_LT(at[2], 0.0f);
      EXPECT_LT(at[0] * at[0] + at[2] * at[2], 0.4f * 0.4f);
    }
    float flame[3], hand[3];
    ASSERT_TRUE(PlaceOf(d, 201, flame));
    ASSERT_TRUE(PlaceOf(d, 21, hand));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(flame[k], hand[k]);
  }
}

}  // namespace sample_character_dummies_test
