// The online databases' world answers while the field exists: the effects the signs,
// stains and messages play at their places go through the field's effects backend.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/FieldArea/FieldOnline.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/NetWorldLinks.h"

namespace fieldonlinetest {

using namespace NS_ZARN;

// Notes what it is asked; its handles are the effect ids plus 1000.
class RecordingSfx : public WorldSfxBackend {
 public:
  struct Made {
    tl_int32 id;
    WorldSfxPlacement at;
    const WorldBlockInfo* block;
  };
  tl_uint32 CreateEffect(tl_int32 effectId, const WorldSfxPlacement& placement, const WorldBlockInfo* block) override {
    made.push_back({effectId, placement, block});
    return static_cast<tl_uint32>(effectId + 1000);
  }
  void DeleteInstance(tl_uint32& effect) override { ended.push_back(effect); }
  void DeleteInstanceTree(tl_uint32& effect) override { effect = 0; }
  void SetVisible(tl_uint32&, bool) override {}
  void SetParams(tl_uint32, const WorldSfxDrawParams&, tl_int32) override {}
  void DeleteAll() override {}
  std::vector<Made> made;
  std::vector<tl_uint32> ended;
};

TEST(FieldOnlineEffects, TheDatabasesEffectsGoThroughTheFieldsEffectsBackend) {
  RecordingSfx fx;
  const tl_float32 at[3] = {1.0f, 2.0f, 3.0f};
  // Without the field's answers nothing is made.
  SetWorldSfxBackend(&fx);
  EXPECT_EQ(0u, GetNetWorldLinks().PlayEffect(93, at, 0.0f));
  EXPECT_TRUE(fx.made.empty());

  CreateFieldOnline();
  SetWorldSfxBackend(nullptr);
  EXPECT_EQ(0u, GetNetWorldLinks().PlayEffect(93, at, 0.0f));
  SetWorldSfxBackend(&fx);
  const tl_float32 quarter = 1.5707964f;
  const tl_uint32 handle = GetNetWorldLinks().PlayEffect(93, at, quarter);
  EXPECT_EQ(1093u, handle);
  ASSERT_EQ(1u, fx.made.size());
  EXPECT_EQ(93, fx.made[0].id);
  EXPECT_EQ(nullptr, fx.made[0].block);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at[i], fx.made[0].at.position[i]);
  // Turned about the vertical axis by the angle.
  EXPECT_FLOAT_EQ(0.0f, fx.made[0].at.rotation.x);
  EXPECT_FLOAT_EQ(std::sqrt(0.5f), fx.made[0].at.rotation.y);
  EXPECT_FLOAT_EQ(0.0f, fx.made[0].at.rotation.z);
  EXPECT_FLOAT_EQ(std::sqrt(0.5f), fx.made[0].at.rotation.w);
  GetNetWorldLinks().StopEffect(0);
  EXPECT_TRUE(fx.ended.empty());
  GetNetWorldLinks().StopEffect(handle);
  EXPECT_EQ((std::vector<tl_uint32>{1093u}), fx.ended);

  DropFieldOnline();
  EXPECT_EQ(0u, GetNetWorldLinks().PlayEffect(96, at, 0.0f));
  EXPECT_EQ(1u, fx.made.size());
  SetWorldSfxBackend(nullptr);
}

// The own message's erase question is the general dialog: asked with the type, the
// prompt's text and the yes and no buttons, its answer -1 until one of 0..2 is given.
// Without the menu manager nothing is asked and no answer comes.
TEST(FieldOnlineQuestion, TheEraseQuestionIsTheGeneralDialog) {
  CreateFieldOnline();
  NetWorldLinks& links = GetNetWorldLinks();
  GenDlgCtrl& dialog = GenDlgCtrl::Get();
  dialog.Result_ButtonID = 1;
  links.RequestQuestion(8);
  EXPECT_EQ(-1, links.GetQuestionAnswer());
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  links.RequestQuestion(8);
  EXPECT_EQ(8, menu->GetState(17));
  EXPECT_EQ(8, dialog.UI_DlgType);
  EXPECT_EQ(50000500, dialog.UI_MainID);
  EXPECT_EQ(3, dialog.UI_Button0ID);
  EXPECT_EQ(4, dialog.UI_Button1ID);
  EXPECT_EQ(-1, links.GetQuestionAnswer()) << "the earlier answer is reset as the question is asked";
  for (const auto& [given, seen] : {std::pair{1, 1}, std::pair{0, 0}, std::pair{2, 2}, std::pair{3, -1}, std::pair{-1, -1}}) {
    dialog.Result_ButtonID = given;
    EXPECT_EQ(seen, links.GetQuestionAnswer()) << given;
  }
  DestroyMenuManagers();
  DropFieldOnline();
}

// The reading window of another player's message is the message display (menu state 31):
// opened at 1, open while the display runs, shut when it is back at 0, and asked to close
// (3). The own message's window goes with its question and leaves the display alone.
TEST(FieldOnlineReading, AnotherPlayersMessageOpensTheMessageDisplay) {
  CreateFieldOnline();
  NetWorldLinks& links = GetNetWorldLinks();
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(nullptr, menu);
  NetMessageWindowRequest request;
  request.bodyId = 10050;
  request.insertId = 31005;
  links.OpenMessageWindow(request, 0);
  EXPECT_EQ(1, menu->GetState(31));
  EXPECT_TRUE(links.IsMessageWindowOpen());
  menu->SetState(31, 2);
  EXPECT_TRUE(links.IsMessageWindowOpen());
  links.CloseMessageWindow();
  EXPECT_EQ(3, menu->GetState(31));
  EXPECT_FALSE(links.IsMessageWindowOpen());
  // The player closes the display: the window is shut with it.
  links.OpenMessageWindow(request, 0);
  menu->SetState(31, 0);
  EXPECT_FALSE(links.IsMessageWindowOpen());
  links.CloseMessageWindow();
  EXPECT_EQ(0, menu->GetState(31)) << "a shut display is not asked to close";
  // The own message.
  links.OpenMessageWindow(request, 1);
  EXPECT_EQ(0, menu->GetState(31));
  EXPECT_TRUE(links.IsMessageWindowOpen());
  links.CloseMessageWindow();
  EXPECT_FALSE(links.IsMessageWindowOpen());
  EXPECT_EQ(0, menu->GetState(31));
  DestroyMenuManagers();
  DropFieldOnline();
}

}  // namespace fieldonlinetest
