// The HUD's notices: the soul counter, the player state's digits and fires, the condition
// notice over the ring, the lock-on sight, the map-action prompt, an event gift's item
// line and its icon, and the autosave icon.
#include <cmath>
#include <string>

#include "Source/Menu/Hud/HudNotices.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN::hudtest {
namespace {

using VaRerez::VaRerezValue;

std::u16string U16(int v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

class SaveCounter : public MenuManLinks {
 public:
  bool HasGameData() override { return true; }
  void SaveRequestProfile() override { ++saves; }
  int saves = 0;
};

class GiftLinks : public WorldLinks {
 public:
  GiftRecord GetGiftRecord() override { return gift; }
  void EndGiftDisplay() override { ++ended; }
  GiftRecord gift;
  int ended = 0;
};

class HudNoticesTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SetMenuManLinks(&saves);
    SetHudLinks(&gifts);
    ASSERT_TRUE(MsgMan::Create());
    paramgen::MsgBankFile keys, info;
    keys.entries = {{17300, true, "Act"}, {17301, true, "Switch"}};
    info.entries = {{10010771, true, "Poisoned"}, {10010772, true, "Toxic"}};
    const paramgen::Bytes k = paramgen::WriteMsgBank(keys);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(79, k.data(), static_cast<tl_uint32>(k.size()), u"keys"));
    const paramgen::Bytes i = paramgen::WriteMsgBank(info);
    ASSERT_TRUE(MsgMan::GetInstance()->SetBank(30, i.data(), static_cast<tl_uint32>(i.size()), u"info"));
    root = OpenHud();
    ASSERT_NE(root, nullptr);
  }
  void TearDown() override {
    MsgMan::Shutdown();
    HudTest::TearDown();
  }
  void Frames(EzMenu::EzMenuDialog* d, int n) {
    for (int i = 0; i < n; ++i) {
      root->AdvanceScenes(1.0f / 30.0f);
      d->Update(1.0f / 30.0f);
    }
  }

  SaveCounter saves;
  GiftLinks gifts;
  ZarnMenuDlgPCGauge* root = nullptr;
};

TEST_F(HudNoticesTest, SoulGainsCountUpDigitByDigitThenFadeAndAskForASave) {
  auto* soul = Find<ZarnMenuDlgFEGetSoul>(u"Ins_soul_param");
  ASSERT_NE(soul, nullptr);
  struct Case {
    int gain;
    int updates;
  } cases[] = {{50, 30}, {1000, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gain);
    player.param.Soul = 500 + c.gain;
    menu->SetState(118, c.gain);
    menu->SetState(119, c.gain);
    const int savesBefore = saves.saves;
    int n = 0;
    do {
      Step(soul);
      ++n;
    } while (soul->m_counted != soul->m_target && n < 1000);
    EXPECT_EQ(n, c.updates);
    EXPECT_EQ(Text(soul->m_gain), u"+" + U16(c.gain));
    EXPECT_EQ(Text(soul->m_total), U16(500 + c.gain));
    EXPECT_EQ(saves.saves, savesBefore + 1);
    EXPECT_EQ(menu->GetState(138), 1);
    EXPECT_EQ(menu->GetState(118), 0);
    // Held for 1.5 s, then the gain text goes.
    Step(soul, 44);
    EXPECT_TRUE(soul->m_gain->IsVisible());
    Step(soul, 2);
    EXPECT_FALSE(soul->m_gain->IsVisible());
    EXPECT_TRUE(soul->m_ready);
  }
  // Gains past the 32-bit range (menu states that scripts may write) stay at its edge.
  menu->SetState(118, INT32_MAX);
  menu->SetState(119, INT32_MAX);
  Step(soul);
  menu->SetState(118, INT32_MAX);
  menu->SetState(119, INT32_MAX);
  Step(soul, 3);
  EXPECT_EQ(soul->m_gainShown, INT32_MAX);
  EXPECT_EQ(soul->m_target, INT32_MAX);
  EXPECT_GT(soul->m_counted, 0);
  // The steps: 20 of 2 then 10 of 1 for 50; a loss counts down.
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(50), 2);
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(10), 1);
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(1000), 12);
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(-1001), -112);
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(0), 0);
  EXPECT_EQ(ZarnMenuDlgFEGetSoul::CountStep(INT32_MIN + 1), -11111112);
}

TEST_F(HudNoticesTest, HumanityShowsItsDigitImagesAndTheFireOfItsLevel) {
  auto* state = Find<ZarnMenuDlgFEPlayerState>(u"Ins_F20-02");
  ASSERT_NE(state, nullptr);
  state->OnOpen();
  ASSERT_NE(dynamic_cast<ZarnMenuDlgObjFeColorPlate*>(state->FindDlgObj(u"humanNum_07")), nullptr);
  struct Case {
    int humanity;
    const char16_t* units;
    const char16_t* tens;
    int fire;
  } cases[] = {{7, u"humanNum_07", u"humanNum_10", 7}, {15, u"humanNum_05", u"humanNum_11", 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.humanity);
    player.param.humanity = c.humanity;
    Frames(state, 30);
    for (int i = 0; i < 20; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      const std::u16string name = u"humanNum_" + std::u16string(n.begin(), n.end());
      const bool shown = name == c.units || name == c.tens;
      EXPECT_EQ(state->FindDlgObj(name.c_str())->IsVisible(), shown) << i;
    }
    EXPECT_TRUE(state->m_fire[c.fire]->IsVisible());
    EXPECT_EQ(state->m_level, c.fire);
  }
  // The colour override follows the character type (8); 0.5 truncates to off.
  auto* digit = dynamic_cast<ZarnMenuDlgObjFeColorPlate*>(state->FindDlgObj(u"humanNum_05"));
  player.param.ChrType = 8;
  Step(state);
  EXPECT_TRUE(digit->m_override);
  digit->SetProperty(7120, VaRerezValue(0.5f));
  EXPECT_FALSE(digit->m_override);
  // The cursed stone.
  player.param.CurseLv = 1;
  Step(state);
  EXPECT_TRUE(state->m_stone->IsVisible());
}

TEST_F(HudNoticesTest, AConditionNoticePlaysThreeTimesBeforeTheNext) {
  auto* notice = Find<ZarnMenuDlgFECondition>(u"Ins_F20_state_abnormal");
  ASSERT_NE(notice, nullptr);
  Step(notice);
  EXPECT_FALSE(notice->IsVisible());
  menu->PushConditionMsgId(10010771);
  menu->PushConditionMsgId(10010772);
  Step(notice);
  EXPECT_TRUE(notice->IsVisible());
  EXPECT_EQ(Text(notice->FindDlgObj(u"text_intrusion")), u"Poisoned");
  int frames = 0;
  while (menu->GetConditionIndex() == 0 && frames < 200) {
    Frames(notice, 1);
    ++frames;
    if (menu->GetConditionIndex() == 0) {
      EXPECT_EQ(Text(notice->FindDlgObj(u"text_intrusion")), u"Poisoned");
    }
  }
  // Three plays of a 10-frame scene at 60 frames a second on a 30 Hz step.
  EXPECT_GE(frames, 15);
  EXPECT_LT(frames, 200);
  EXPECT_EQ(menu->GetConditionMsgId(0), -1);
  EXPECT_EQ(menu->GetConditionValue(0), 0);
  Frames(notice, 1);
  EXPECT_EQ(Text(notice->FindDlgObj(u"text_intrusion")), u"Toxic");
  // The index wraps modulo 6.
  menu->SetConditionIndices(5, 0);
  menu->SetConditionMsgId(5, 10010771);
  notice->m_animState = 4;
  while (menu->GetConditionIndex() == 5 && frames < 400) {
    Frames(notice, 1);
    ++frames;
  }
  EXPECT_EQ(menu->GetConditionIndex(), 0);
}

TEST_F(HudNoticesTest, TheSightFollowsTheTargetAndClosesOffScreen) {
  auto* sight = Find<ZarnMenuDlgTargettingSite>(u"Ins_ F20_LockCursor");
  ASSERT_NE(sight, nullptr);
  MenuMan::TargetSite& site = menu->GetTargetSite();
  site = MenuMan::TargetSite();
  site.x = 100.0f;
  site.y = 200.0f;
  site.z = 5.0f;
  site.visible = true;
  Frames(sight, 1);
  EXPECT_EQ(sight->m_animState, 2);
  EXPECT_TRUE(sight->IsVisible());
  const EzMenu::EzMenuRect r = sight->GetOwnerDlgObj()->GetRect();
  EXPECT_FLOAT_EQ(r.left, 81.0f);
  EXPECT_FLOAT_EQ(r.top, 191.0f);
  EXPECT_FLOAT_EQ(r.right, 121.0f);
  EXPECT_FLOAT_EQ(r.bottom, 211.0f);
  Frames(sight, 20);
  EXPECT_EQ(sight->m_animState, 0);
  // x = 1280 is off screen: the close animation plays with the sight still shown, then
  // it hides.
  site.x = 1280.0f;
  Frames(sight, 1);
  EXPECT_EQ(sight->m_animState, 4);
  EXPECT_TRUE(sight->IsVisible());
  Frames(sight, 20);
  EXPECT_EQ(sight->m_animState, 0);
  EXPECT_FALSE(sight->IsVisible());
  // NaN and negative depths never show it.
  site.x = std::nanf("");
  site.y = 10.0f;
  Frames(sight, 3);
  EXPECT_FALSE(sight->IsVisible());
  site.x = 10.0f;
  site.z = -1.0f;
  Frames(sight, 3);
  EXPECT_FALSE(sight->IsVisible());
}

TEST_F(HudNoticesTest, TheMapActionPromptNamesTheSwitchOnlyWithTwoUsablePrompts) {
  auto* prompt = Open<ZarnMenuDlgMapAction>(u"MapAction", u"f03-00", u"ZarnMenuDlgMapAction");
  ASSERT_NE(prompt, nullptr);
  prompt->SetProperty(1004, VaRerezValue(1));
  gifts.prompts.enabled = true;
  gifts.prompts.usable = 2;
  gifts.prompts.eventId = 10010771;
  Step(prompt);
  EXPECT_EQ(Text(prompt->m_message), u"Act");
  EXPECT_EQ(Text(prompt->m_keyGuide), u"Switch");
  EXPECT_EQ(menu->GetState(15), 1);
  // One offer left: the switch's guide goes with the second offer, and comes back with it.
  gifts.prompts.usable = 1;
  Step(prompt);
  EXPECT_EQ(Text(prompt->m_message), u"Act");
  EXPECT_EQ(Text(prompt->m_keyGuide), u"");
  gifts.prompts.usable = 2;
  Step(prompt);
  EXPECT_EQ(Text(prompt->m_keyGuide), u"Switch");
  // After 1004 with 0 never again, not even with two offers.
  prompt->SetProperty(1004, VaRerezValue(0));
  Step(prompt);
  EXPECT_EQ(Text(prompt->m_keyGuide), u"");
  // An item-get line or a disabled manager hides the prompt.
  gifts.gift.itemId = 200;
  Step(prompt);
  EXPECT_EQ(menu->GetState(15), 0);
  gifts.gift.itemId = -1;
  gifts.prompts.enabled = false;
  Step(prompt);
  EXPECT_EQ(menu->GetState(15), 0);
  // While the delay runs the talk slots reset.
  gifts.prompts.enabled = true;
  menu->SetActionPromptHideTime(0.1f);
  Step(prompt);
  EXPECT_EQ(gifts.promptResets, 1);
  EXPECT_EQ(menu->GetState(15), 0);
}

TEST_F(HudNoticesTest, AGiftShowsAFrameLaterWithTheIconForThePlayersGender) {
  LoadTable(paramgen::EquipParamProtectorType(), {{21000, paramgen::RuleRow(paramgen::EquipParamProtectorType())
                                                               .Set("iconIdM", 501)
                                                               .Set("iconIdF", 502)}});
  auto* gift = Open<ZarnMenuDlgGetItem>(u"GetItem", u"getitem", u"ZarnMenuDlgGetItem");
  ASSERT_NE(gift, nullptr);
  gift->SetProperty(1004, VaRerezValue(0));
  auto* icon = dynamic_cast<ZarnMenuDlgObjGetItemData*>(gift->FindDlgObj(u"icon"));
  ASSERT_NE(icon, nullptr);
  Step(gift);
  EXPECT_EQ(menu->GetState(14), -1);
  player.param.Gender = 0;
  gifts.gift.itemId = 21000;
  gifts.gift.category = 0x10000000;
  Step(gift);
  EXPECT_EQ(menu->GetState(14), 0);
  EXPECT_EQ(gift->m_lastIconId, -1);  // one frame later
  Step(gift);
  EXPECT_EQ(gift->m_lastIconId, 502);
  EXPECT_EQ(icon->m_iconId, 502);
  EXPECT_EQ(Text(gift->FindDlgObj(u"text_weight")), u"0.0kg");
  // No icon dialog is open: the icon hides.
  EXPECT_FALSE(icon->IsVisible());
  // A missing row leaves the display as it was.
  gifts.gift.itemId = 99999;
  Step(gift);
  EXPECT_EQ(gift->m_lastIconId, 502);
  // With the icon atlas open a found image shows the icon again, even after it hid; an
  // icon id without an "EquIcon_%04d" object hides it.
  system.OpenDialog(u"DIALOG_アイコンダイアログ", u"DIALOG_アイコンダイアログ", -1, u"");
  ASSERT_NE(system.FindDialog(u"DIALOG_アイコンダイアログ"), nullptr);
  icon->SetProperty(7000, VaRerezValue(502));
  EXPECT_TRUE(icon->IsVisible());
  icon->SetProperty(7000, VaRerezValue(503));
  EXPECT_FALSE(icon->IsVisible());
  icon->SetProperty(7000, VaRerezValue(502.7f));  // a float truncated
  EXPECT_EQ(icon->m_iconId, 502);
  EXPECT_TRUE(icon->IsVisible());
  icon->SetProperty(7000, VaRerezValue(-1));
  EXPECT_FALSE(icon->IsVisible());
}

TEST_F(HudNoticesTest, AGiftsLineEmptiesWhenItsNoticeEndsAndTheNextWritesItAfresh) {
  LoadTable(paramgen::EquipParamProtectorType(), {{21000, paramgen::RuleRow(paramgen::EquipParamProtectorType())
                                                               .Set("iconIdM", 501)
                                                               .Set("iconIdF", 502)}});
  auto* gift = Open<ZarnMenuDlgGetItem>(u"GetItem", u"getitem", u"ZarnMenuDlgGetItem");
  ASSERT_NE(gift, nullptr);
  gift->SetProperty(1004, VaRerezValue(0));
  auto* icon = dynamic_cast<ZarnMenuDlgObjGetItemData*>(gift->FindDlgObj(u"icon"));
  ASSERT_NE(icon, nullptr);
  player.param.Gender = 0;
  gifts.gift.itemId = 21000;
  gifts.gift.category = 0x10000000;
  Step(gift);
  Step(gift);
  ASSERT_EQ(Text(gift->FindDlgObj(u"text_weight")), u"0.0kg");
  ASSERT_EQ(icon->m_iconId, 502);
  // The notice runs out: nothing of the item stays on the line.
  gifts.gift.itemId = -1;
  Step(gift);
  EXPECT_EQ(menu->GetState(14), -1);
  EXPECT_EQ(Text(gift->FindDlgObj(u"text_name")), u"");
  EXPECT_EQ(Text(gift->FindDlgObj(u"text_weight")), u"");
  EXPECT_EQ(icon->m_iconId, -1);
  EXPECT_FALSE(icon->IsVisible());
  // The same item given again shows its weight and icon again.
  gifts.gift.itemId = 21000;
  Step(gift);
  Step(gift);
  EXPECT_EQ(Text(gift->FindDlgObj(u"text_weight")), u"0.0kg");
  EXPECT_EQ(icon->m_iconId, 502);
  // A talk line takes the screen (state 9 at 4): the line empties as well.
  menu->SetState(9, 4);
  Step(gift);
  EXPECT_EQ(Text(gift->FindDlgObj(u"text_weight")), u"");
  menu->SetState(9, 0);
}

TEST_F(HudNoticesTest, TheMenuRequestOperationsWorkOnTheirStates) {
  EXPECT_TRUE(menu->IsNoMainMenuRequested());
  for (tl_int32 state : {2, 3, 21, 42}) {
    menu->SetState(state, 1);
    EXPECT_FALSE(menu->IsNoMainMenuRequested()) << state;
    menu->SetState(state, 0);
  }
  menu->RequestMenu2();
  EXPECT_EQ(menu->GetState(2), 1);
  EXPECT_EQ(menu->GetState(8), 2);
  EXPECT_EQ(menu->GetState(78), -1);
  EXPECT_EQ(menu->GetState(79), -1);
  menu->ReleaseMenuRequest();
  EXPECT_EQ(menu->GetState(8), 1);
  menu->ReleaseMenuRequest();
  EXPECT_EQ(menu->GetState(8), 1);
  // Already asked: nothing changes.
  menu->SetState(8, 5);
  menu->RequestMenu2();
  EXPECT_EQ(menu->GetState(8), 5);
}

}  // namespace
}  // namespace NS_ZARN::hudtest
