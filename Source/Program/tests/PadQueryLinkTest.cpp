// The pad queries' world link the system installs: the cutscene comes from the program's
// cutscene-camera query (none without it), the option and save parts from the game data
// (their defaults while there is none).
#include <gtest/gtest.h>

#include "Source/Input/PadQuery.h"
#include "Source/Program/ZarnSystem.h"

namespace {

bool g_padCutsceneCamera = false;
bool PadCutsceneCamera() { return g_padCutsceneCamera; }

TEST(SystemPadQueryLink, CutsceneFollowsTheCameraQuery) {
  const NS_ZARN::PadQueryWorldLink& link = NS_ZARN::GetSystemPadQueryLink();
  NS_ZARN::SetPadQueryCutsceneQuery(nullptr);
  EXPECT_FALSE(link.IsCutscenePlaying());

  NS_ZARN::SetPadQueryCutsceneQuery(&PadCutsceneCamera);
  g_padCutsceneCamera = false;
  EXPECT_FALSE(link.IsCutscenePlaying());
  g_padCutsceneCamera = true;
  EXPECT_TRUE(link.IsCutscenePlaying());
  // The rest of the link is still the game data's: no prompts and no focus character
  // here, the default camera directions and no saved characters without game data.
  EXPECT_EQ(link.CountActionButtonPrompts(), 0);
  EXPECT_EQ(link.GetFocusCharacter(), nullptr);
  EXPECT_FALSE(link.HasOptionData());
  EXPECT_EQ(link.GetCameraXDirection(), 1);
  EXPECT_EQ(link.GetCameraYDirection(), 1);
  EXPECT_EQ(link.GetSaveCharacterCount(), 0);
  g_padCutsceneCamera = false;
  NS_ZARN::SetPadQueryCutsceneQuery(nullptr);
}

}  // namespace
