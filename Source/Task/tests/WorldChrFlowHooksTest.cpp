// The in-world step's resume-position answers come from the character family's hooks,
// and answer "not grounded, no ground, no part" without them.
#include <gtest/gtest.h>

#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace worldchrflowhookstest {

using namespace NS_ZARN;

ChrIns* const kChr = reinterpret_cast<ChrIns*>(0x1000);
bool Grounded(ChrIns* chr) { return chr == kChr; }
Vec4 Angles(ChrIns*) { return {0.0f, 1.5f, 0.0f, 0.0f}; }
tl_int32 GroundValue(ChrIns*) { return 100; }
tl_int32 PartMapId(ChrIns*) { return 0x0A000000; }

TEST(WorldChrFlowHooks, TheResumeAnswersComeFromTheCharacterHooks) {
  const WorldChrFlowHooks* before = GetWorldChrFlowHooks();
  MoveMapLinks links;
  WorldChrFlowHooks hooks = {};
  SetWorldChrFlowHooks(&hooks);
  // Hooks without these answers, and no character.
  EXPECT_FALSE(links.IsGrounded(kChr));
  EXPECT_EQ(0.0f, links.GetOrientation(kChr).y);
  EXPECT_EQ(-1, links.GetGroundValue(kChr));
  EXPECT_EQ(-1, links.GetCharacterPartMapId(kChr));
  hooks.isGrounded = &Grounded;
  hooks.getAngles = &Angles;
  hooks.getGroundValue = &GroundValue;
  hooks.getPartMapId = &PartMapId;
  EXPECT_TRUE(links.IsGrounded(kChr));
  EXPECT_EQ(1.5f, links.GetOrientation(kChr).y);
  EXPECT_EQ(100, links.GetGroundValue(kChr));
  EXPECT_EQ(0x0A000000, links.GetCharacterPartMapId(kChr));
  EXPECT_FALSE(links.IsGrounded(nullptr));
  EXPECT_EQ(-1, links.GetGroundValue(nullptr));
  SetWorldChrFlowHooks(nullptr);
  EXPECT_FALSE(links.IsGrounded(kChr));
  EXPECT_EQ(-1, links.GetCharacterPartMapId(kChr));
  SetWorldChrFlowHooks(before);
}

}  // namespace worldchrflowhookstest
