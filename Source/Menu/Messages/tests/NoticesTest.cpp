#include <gtest/gtest.h>

#include "Source/GameData/OptionData.h"
#include "Source/Menu/MenuRecallTexts.h"
#include "Source/Menu/Messages/tests/MessagesTestSupport.h"

namespace NS_ZARN::msgtest {
namespace {

using VaRerez::VaRerezValue;

class NoticesTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    Bank(BaseBank(kMsgMovieSubtitle), {{700, true, "Slot zero"}, {701, true, "Slot one"}});
    Bank(BaseBank(kMsgPlaceName), {{11510, true, "Bell Tower"}});
    // Slot 1 is the talk's (its pair carries the talk flag): a talk text.
    Bank(BaseBank(kMsgTalk), {{701, true, "Slot one"}});
    Bank(BaseBank(kMsgActionEventInfo), {{900, true, "Ring the bell to open the gate."}});
  }
  void Caption(tl_int32 slot, tl_int32 msgId, tl_int16 alpha) {
    menu->SetIdPair({msgId, alpha, static_cast<tl_uint8>(slot)});
  }
};

// Two caption slots: slot 0 shows first, slot 1 once slot 0 is cleared; state 55 follows;
// an alpha other than 0xFFFF becomes the dialog's alpha and the captions animate.
TEST_F(NoticesTest, CaptionSlotZeroThenSlotOne) {
  auto* caption = Open<ZarnMenuDlgCaption>(u"caption", u"caption", u"ZarnMenuDlgCaption");
  ASSERT_NE(caption, nullptr);
  Caption(0, 700, 0x40);
  Caption(1, 701, 0x40);
  Step(caption);
  EXPECT_EQ(Text(caption->FindDlgObj(u"text_message")), u"Slot zero");
  EXPECT_EQ(menu->GetState(55), 1);
  EXPECT_EQ(caption->GetAlpha(), 0x40);
  Step(caption);
  EXPECT_EQ(caption->animState, 2);
  Caption(0, -1, -1);
  Step(caption);
  EXPECT_EQ(Text(caption->FindDlgObj(u"text_message")), u"Slot one");
  Caption(1, -1, -1);
  for (int i = 0; i < 30 && menu->GetState(55) != 0; ++i) Step(caption);
  EXPECT_EQ(menu->GetState(55), 0);
  EXPECT_EQ(caption->animState, 0);
}

// Alpha 0xFFFF: no animation and the dialog's alpha as it was; with the captions off the
// text is hidden but state 55 still follows the slots.
TEST_F(NoticesTest, CaptionWithoutAlphaAndWithCaptionsOff) {
  auto* caption = Open<ZarnMenuDlgCaption>(u"caption", u"caption", u"ZarnMenuDlgCaption");
  ASSERT_NE(caption, nullptr);
  const tl_uint8 alpha = caption->GetAlpha();
  Caption(0, 700, -1);
  Step(caption);
  EXPECT_EQ(caption->GetAlpha(), alpha);
  EXPECT_FALSE(caption->IsAnimationPlaying(0));
  Caption(0, -1, -1);
  for (int i = 0; i < 10 && menu->GetState(55) != 0; ++i) Step(caption);
  EXPECT_EQ(menu->GetState(55), 0);
  OptionData options;
  options.bytes[OptionData::kCaptionsVisible] = 0;
  RegisterOptionData(&options);
  Caption(0, 701, 0x20);
  Step(caption);
  EXPECT_FALSE(caption->FindDlgObj(u"text_message")->IsVisible());
  EXPECT_EQ(menu->GetState(55), 1);
  EXPECT_EQ(caption->animState, 0);
  Caption(0, -1, -1);
  Step(caption);
  EXPECT_EQ(menu->GetState(55), 0);
  RegisterOptionData(nullptr);
}

// A text effect opens on 1006, shows for its time, signals state 94; a skipped one closes
// at 2.0, the next at 1.0 again.
TEST_F(NoticesTest, TextEffectsShowInTurnAndASkipClosesFaster) {
  auto* te = Open<ZarnMenuDlgTextEffect>(u"te", u"te", u"ZarnMenuDlgTextEffect");
  ASSERT_NE(te, nullptr);
  te->SetProperty(1004, VaRerezValue(0));
  ASSERT_TRUE(menu->PushMenuRequest(2));
  ASSERT_TRUE(menu->PushMenuRequest(2));
  // The ring has no empty test: its first read is the empty slot 0, then the two kinds.
  Step(te);
  EXPECT_EQ(menu->GetState(53), 0);
  Step(te);
  EXPECT_EQ(menu->GetState(53), 2);
  EXPECT_TRUE(te->FindDlgObj(u"F23_YouDied")->IsVisible());
  EXPECT_FALSE(te->FindDlgObj(u"F23_MapName")->IsVisible());
  te->SetProperty(1006, VaRerezValue(0));
  EXPECT_EQ(te->state, 1);
  ASSERT_FALSE(links.sounds.empty());
  EXPECT_EQ(links.sounds.back(), (std::pair<tl_int32, tl_int32>{7, 999999999}));
  Step(te);
  EXPECT_EQ(te->state, 2);
  Press({0});
  Step(te);
  Press({});
  EXPECT_EQ(te->closeSpeed, 2.0f);
  EXPECT_EQ(menu->GetState(94), 1);
  te->SetProperty(1005, VaRerezValue(0));
  EXPECT_EQ(menu->GetState(94), 0);
  menu->SetState(53, 0);
  Step(te);  // the second one
  EXPECT_EQ(menu->GetState(53), 2);
  te->SetProperty(1006, VaRerezValue(0));
  int frames = 0;
  while (menu->GetState(94) == 0 && frames < 60) {
    Step(te);
    ++frames;
  }
  EXPECT_EQ(te->closeSpeed, 1.0f);
  EXPECT_GE(frames, 9);  // 0.3 s after the open
  // Property 1005 with 1 holds the kind.
  te->SetProperty(1005, VaRerezValue(1));
  EXPECT_EQ(menu->GetState(95), 2);
  // Kind 0 on 1006 plays nothing but still opens; it never reaches the shown state.
  menu->SetState(53, 0);
  const size_t sounds = links.sounds.size();
  te->SetProperty(1006, VaRerezValue(0));
  Step(te, 3);
  EXPECT_EQ(te->state, 1);
  EXPECT_EQ(links.sounds.size(), sounds);
}

// Map-name code 1510 shows the object of "15", "01" and "0" and the place name 11510.
TEST_F(NoticesTest, MapNameShowsItsAreaAndPlace) {
  auto* name = Open<ZarnMenuDlgTE_MapName>(u"mapname", u"mapname", u"ZarnMenuDlgTE_MapName");
  ASSERT_NE(name, nullptr);
  menu->SetMapNameIds(1510, 1510);
  Step(name);
  EXPECT_TRUE(name->FindDlgObj(u"mapname_15_01_0")->IsVisible());
  for (const char16_t* other : {u"mapname_15_01_1", u"mapname_15_00_0", u"mapname_10_01_0"}) {
    EXPECT_FALSE(name->FindDlgObj(other)->IsVisible());
  }
  EXPECT_EQ(Text(name->FindDlgObj(u"subtext")), u"Bell Tower");
  struct Case {
    const char16_t* object;
    tl_int32 code;
    bool match;
  };
  const Case cases[] = {{u"mapname_15_01_0", 1510, true}, {u"mapname_15_01_1", 1511, true},
                        {u"mapname_10_01_0", 1010, true}, {u"mapname_15_01_0", 1511, false},
                        {u"mapname_1x_01_0", 1510, false}, {u"mapname_15", 1510, false}};
  for (const Case& c : cases) {
    const std::u16string n(c.object);
    EXPECT_EQ(ZarnMenuDlgTE_MapName::NameMatchesCode(n.c_str(), static_cast<tl_uint32>(n.size()), c.code), c.match)
        << std::string(n.begin(), n.end()) << " " << c.code;
  }
}

// The briefing: 1016 = 0 opens, a decide dismisses (state 56 = 3), 1016 = 1 closes and
// state 56 ends at 0; the text is the briefing's action-event message.
TEST_F(NoticesTest, BriefingOpensIsDismissedAndCloses) {
  EXPECT_EQ(menu->OpenBriefing(900, 1), 0u);
  EXPECT_EQ(menu->GetState(56), 1);
  auto* brief = Open<ZarnMenuDlgBriefing>(u"brief", u"caption", u"ZarnMenuDlgBriefing");
  ASSERT_NE(brief, nullptr);
  brief->SetProperty(1016, VaRerezValue(0));
  Step(brief);
  Step(brief);
  EXPECT_EQ(menu->GetState(56), 2);
  // An info request (state 35) or the terms box (57) holds the buttons.
  for (tl_int32 held : {35, 57}) {
    menu->SetState(held, 1);
    Press({150});
    Step(brief);
    EXPECT_EQ(menu->GetState(56), 2) << held;
    menu->SetState(held, 0);
  }
  Press({151});
  Step(brief);
  Press({});
  EXPECT_EQ(menu->GetState(56), 3);
  brief->SetProperty(1016, VaRerezValue(1));
  Step(brief, 2);
  EXPECT_EQ(menu->GetState(56), 0);
  // A forced close while open dismisses it.
  brief->SetProperty(1016, VaRerezValue(0));
  Step(brief, 2);
  menu->CloseBriefing(false);
  EXPECT_EQ(menu->GetState(219), 1);
  Step(brief);
  EXPECT_EQ(menu->GetState(56), 3);
}

// Recall: one channel-0 notice shows three cycles, then state 54 = 0; two quick channel-1
// notices show one cycle, then three; display count 0 retires each after one cycle.
TEST_F(NoticesTest, RecallNoticesCycleAndRetire) {
  auto* recall = Open<ZarnMenuDlgRecall>(u"recall", u"recall", u"ZarnMenuDlgRecall");
  ASSERT_NE(recall, nullptr);
  // Drive cycle by cycle: each cycle is one "F22" of 10 frames (5 updates).
  auto cycle = [&] {
    for (int i = 0; i < 6; ++i) Step(recall);
  };
  menu->SetRecallText(0, u"Summoned player returned");
  EXPECT_EQ(menu->GetState(54), 1);
  RecallTexts* texts = menu->GetRecallTexts();
  ASSERT_NE(texts, nullptr);
  Step(recall);  // state 0: the first cycle starts
  EXPECT_EQ(recall->shown[0], 1);
  EXPECT_EQ(recall->shown[1], 0);
  int cycles = 1;
  while (!texts->IsChannelEmpty(0) && cycles < 10) {
    cycle();
    if (!texts->IsChannelEmpty(0)) ++cycles;
  }
  EXPECT_EQ(cycles, 3);
  EXPECT_EQ(Text(recall->FindDlgObj(u"F22_intrusion")->GetNestedDialog()->FindDlgObj(u"text_intrusion")), u"");
  for (int i = 0; i < 4 && menu->GetState(54) != 0; ++i) Step(recall);
  EXPECT_EQ(menu->GetState(54), 0);
  // Two quick notices of channel 1: the first one cycle, the second three.
  menu->SetRecallText(1, u"First");
  menu->SetRecallText(1, u"Second");
  Step(recall);
  const RecallChannel& intrusion = *texts->GetChannel(1);
  EXPECT_EQ(intrusion.texts[intrusion.head], u"First");
  cycle();
  EXPECT_EQ(intrusion.texts[intrusion.head], u"Second");
  cycle();
  cycle();
  EXPECT_FALSE(texts->IsChannelEmpty(1));
  cycle();
  EXPECT_TRUE(texts->IsChannelEmpty(1));
  // Display count 0: one cycle each.
  for (int i = 0; i < 4 && menu->GetState(54) != 0; ++i) Step(recall);
  recall->maxDisplayCount = 0;
  menu->SetRecallText(0, u"Once");
  Step(recall);
  cycle();
  EXPECT_TRUE(texts->IsChannelEmpty(0));
  // A notice carrying a remote player's name shows as literal text: no colour or message
  // tag starts in it.
  for (int i = 0; i < 4 && menu->GetState(54) != 0; ++i) Step(recall);
  menu->SetRecallText(1, u"<?name?> #c[FF0000FF]came");
  Step(recall, 2);
  EXPECT_EQ(Text(recall->FindDlgObj(u"F22_intrusion")->GetNestedDialog()->FindDlgObj(u"text_intrusion")),
            u"<\r?name?> ##c[FF0000FF]came");
  // Hidden, the panel drops what is pushed.
  recall->SetVisible(false);
  menu->SetRecallText(0, u"Dropped");
  Step(recall);
  EXPECT_TRUE(texts->IsChannelEmpty(0));
}

// The recall channels: an empty channel takes buffer 0; two pushes between updates
// overwrite in the next buffer; a fourth push replaces the entry after the current one.
TEST_F(NoticesTest, RecallPushesGoBehindTheShownText) {
  RecallTexts recall;
  const RecallChannel& c = *recall.GetChannel(0);
  EXPECT_TRUE(recall.PushRotatingText3(0, u"A"));
  EXPECT_EQ(c.head, 0);
  EXPECT_EQ(c.texts[0], u"A");
  recall.PushRotatingText3(0, u"B");
  recall.PushRotatingText3(0, u"C");
  EXPECT_EQ(c.texts[1], u"C");
  EXPECT_TRUE(c.texts[2].empty());
  recall.Update(3);  // C waits: A goes
  EXPECT_EQ(c.head, 1);
  recall.PushRotatingText3(0, u"D");
  EXPECT_EQ(c.texts[2], u"D");
  recall.PushRotatingText3(0, u"E");  // replaces D, after the current C
  EXPECT_EQ(c.texts[1], u"C");
  EXPECT_EQ(c.texts[2], u"E");
  EXPECT_FALSE(recall.PushRotatingText3(2, u"F"));
}

}  // namespace
}  // namespace NS_ZARN::msgtest
