// The in-world step's gate to the action-button prompt manager: requests, the prompt
// switch, the talk slots as the step's two candidates and their reset; without a manager
// there is no prompt.
#include <gtest/gtest.h>

#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {
namespace {

class PlayerPresent : public ActManLinks {
 public:
  PlayerState GetPlayer() override {
    PlayerState s;
    s.exists = true;
    s.chrType = 0;
    return s;
  }
};

TEST(ActionPromptLinksTest, TheStepsRequestsSwitchAndCandidatesReachThePromptManager) {
  MoveMapLinks links;
  tl_int32 entity = 0, value = 0;
  EXPECT_FALSE(links.RequestActionButton(11, 77, true, 0, 0, 0)) << "no prompt manager";
  EXPECT_FALSE(links.GetActionCandidate(0, &entity, &value));
  PlayerPresent player;
  ActManLinks::Set(&player);
  ZarnEventActManImp* prompts = ZarnEventActManImp::Create();
  ASSERT_NE(nullptr, prompts);
  prompts->SetEnabled(true);
  for (int frame = 0; frame < 2; ++frame) {
    links.RequestActionButton(11, 77, true, 0, 0, 0);  // priority 2
    links.RequestActionButton(7, 33, true, 0, 0, 0);   // priority 3
    prompts->Update(1.0f / 30);
  }
  EXPECT_EQ(77, prompts->GetOutputState(510));
  links.SwitchActionPrompts();
  links.RequestActionButton(11, 77, true, 0, 0, 0);
  links.RequestActionButton(7, 33, true, 0, 0, 0);
  prompts->Update(1.0f / 30);
  EXPECT_EQ(33, prompts->GetOutputState(510));
  // Not allowed: an even enable value, drawn gray.
  links.RequestActionButton(11, 77, false, 0, 0, 0);
  prompts->Update(1.0f / 30);
  EXPECT_EQ(77, prompts->GetOutputState(510));
  EXPECT_EQ(1, prompts->GetOutputState(512) & 0xFF);
  // The talk slots are the step's candidates.
  prompts->SetTalkPrompt(4, 40);
  prompts->SetTalkPrompt(5, 50);
  ASSERT_TRUE(links.GetActionCandidate(1, &entity, &value));
  EXPECT_EQ(5, entity);
  EXPECT_EQ(50, value);
  EXPECT_FALSE(links.GetActionCandidate(2, &entity, &value));
  links.ClearActionIdPairs();
  EXPECT_FALSE(links.GetActionCandidate(0, &entity, &value));
  ZarnEventActManImp::Destroy();
  ActManLinks::Set(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
