// The tendency screen: the opacity of a magnitude, the layers each white-black value
// shows on the lines, key stones and the pillar, the controller's values from the game
// data's tendency block, its pages and its open and close.
#include <vector>

#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/QwcData.h"
#include "Source/MenuInGame/World/ZarnMenuDlgQWC.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

// Feeds values into the tendency dialogs and reads back what they show, with the fixture playing
// the menu frame by frame. Two tests go straight to the drawing classes, by events and properties.
// The third writes the game data's block and lets the controller pass the values on to the open
// dialogs during a frame. Menu state 22 carries the screen's phase and page, state 8 belongs to
// the start menu, and state 136 forces an end. Dialogs are opened and shown before the state is
// set, and results are read after a frame has run.
#define QWC_LINES "DIALOG_QWC\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\xB3\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"
#define QWC_STONES "DIALOG_QWC\xE8\xA6\x81\xE7\x9F\xB3\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"
#define QWC_PILLAR "DIALOG_QWC\xE7\x9F\xB3\xE6\x9F\xB1\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"
#define QWC_PLACEMENT "DIALOG_I04\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"

// The first digit in an object's name is its layer, 0 to 2; in the line and key stone names the
// next one is the pair. One triple per dialog is enough, so the tests must send to line pair 3 and
// key stone 5 to see a change.
const char kQwcLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog qwc n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "dialog lines n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object Line0_3_1 r st\nobject Line1_3_1 r st\nobject Line2_3_1 r st\n"
    "object Line0_0_0 r st\nobject Line1_0_0 r st\nobject Line2_0_0 r st\n"
    "dialog stones n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object keystone0_5 r st\nobject keystone1_5 r st\nobject keystone2_5 r st\n"
    "dialog pillar n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object stonepillar0_0_0 r st\nobject stonepillar1_0_0 r st\nobject stonepillar2_0_0 r st\n"
    "dialog placement n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "scene I04_open_menu 4\nscene I04_close_menu 4\n";

class TendencyScreenTest : public DrivenMenuTest {
 protected:
  void SetUp() override { Load(kQwcLayout); }
  // The cast gives null for an object of another class, and a null lookup result stays null, so
  // one check covers both a missing object and a wrong class.
  static ZarnMenuDlgObjQWCItemAlpha* Item(EzMenu::EzMenuDialog* d, const char16_t* name) {
    return dynamic_cast<ZarnMenuDlgObjQWCItemAlpha*>(d->FindDlgObj(name));
  }
  // Keeps the order of the names, so entry i is layer i. The lookup is used without a null check:
  // the names must exist in the layout.
  static std::vector<bool> Layers(EzMenu::EzMenuDialog* d, const char16_t* const (&names)[3]) {
    std::vector<bool> out;
    for (const char16_t* n : names) out.push_back(d->FindDlgObj(n)->IsVisible());
    return out;
  }
};

TEST_F(TendencyScreenTest, TheOpacityFollowsTheMagnitudeUpTo200) {
  struct Case {
    float magnitude;
    tl_uint32 alpha;
  };
  // 1000 (the element's start) stays opaque instead of wrapping round to 0xFB.
  for (const Case& c : {Case{100.0f, 127}, Case{200.0f, 255}, Case{0.0f, 0}, Case{1000.0f, 255}, Case{50.0f, 63},
                        Case{-200.0f, 255}}) {
    // Opacity is magnitude / 200 * 255 with the fraction cut off: 100 gives 127.5, so 127, and 50
    // gives 63.75, so 63. 1000 would give 1275 (0x4FB), which is why the limit has to apply before
    // the value is cut to a byte.
    EXPECT_EQ(TendencyOpacity(c.magnitude), c.alpha) << c.magnitude;
  }
  ZarnMenuDlgObjQWCItemAlpha item;
  tl_uint32 colour = 0x11223344u;
  // The item has been given no magnitude yet, so its starting one applies: full opacity. The top
  // byte alone is replaced, and 0x223344 stays.
  item.AdjustColour(colour);
  EXPECT_EQ(colour, 0xFF223344u);
  // The sign is dropped when the value is stored, so -100 is kept as 100 and gives alpha 127
  // (0x7F).
  item.SetProperty(7140, VaRerez::VaRerezValue(-100));
  EXPECT_EQ(item.magnitude, 100.0f);
  item.AdjustColour(colour);
  EXPECT_EQ(colour, 0x7F223344u);
  item.SetProperty(7140, VaRerez::VaRerezValue());  // no number: 0
  EXPECT_EQ(item.magnitude, 0.0f);
}

TEST_F(TendencyScreenTest, EachValueShowsItsLayersOnLinesStonesAndThePillar) {
  auto* lines = Open<ZarnMenuDlgQWCLine>(ZarnMenuDlgQWC::kLineDialog, u"lines", u"ZarnMenuDlgQWCLine");
  auto* stones = Open<ZarnMenuDlgQWCKeyStone>(ZarnMenuDlgQWC::kKeyStoneDialog, u"stones", u"ZarnMenuDlgQWCKeyStone");
  auto* pillar = Open<ZarnMenuDlgQWCStonepillar>(ZarnMenuDlgQWC::kPillarDialog, u"pillar", u"ZarnMenuDlgQWCStonepillar");
  ASSERT_NE(lines, nullptr);
  ASSERT_NE(stones, nullptr);
  ASSERT_NE(pillar, nullptr);
  ASSERT_NE(Item(lines, u"Line1_3_1"), nullptr);  // the set-up gave the picture objects their class
  ASSERT_NE(Item(stones, u"keystone2_5"), nullptr);
  ASSERT_NE(Item(pillar, u"stonepillar1_0_0"), nullptr);
  const char16_t* const lineNames[3] = {u"Line0_3_1", u"Line1_3_1", u"Line2_3_1"};
  const char16_t* const stoneNames[3] = {u"keystone0_5", u"keystone1_5", u"keystone2_5"};
  const char16_t* const pillarNames[3] = {u"stonepillar0_0_0", u"stonepillar1_0_0", u"stonepillar2_0_0"};
  struct Case {
    float value;
    std::vector<bool> layers;
    // Index of the layer whose opacity is checked as well; -1 when the value shows neither
    // coloured layer.
    int shownLayer;
    tl_uint32 alpha;
  };
  // Layer 0 stays visible in all three cases. A positive value adds layer 1, a negative one layer
  // 2, and zero adds neither.
  const Case cases[] = {{100.0f, {true, true, false}, 1, 127}, {-200.0f, {true, false, true}, 2, 255},
                        {0.0f, {true, false, false}, -1, 0}};
  for (const Case& c : cases) {
    lines->SendEvent(8090, VaRerez::VaRerezValue(3), VaRerez::VaRerezValue(c.value));
    // The index arrives as a float and is cut, not rounded: 5.7 must reach key stone 5, the one
    // the layout has.
    stones->SendEvent(8090, VaRerez::VaRerezValue(5.7f), VaRerez::VaRerezValue(c.value));
    // The pillar has a single pair, so its value comes as a plain property without an index.
    pillar->SetProperty(8090, VaRerez::VaRerezValue(c.value));
    Frame();
    EXPECT_EQ(Layers(lines, lineNames), c.layers) << c.value;
    EXPECT_EQ(Layers(stones, stoneNames), c.layers) << c.value;
    EXPECT_EQ(Layers(pillar, pillarNames), c.layers) << c.value;
    if (c.shownLayer > 0) {
      // Starting from 0 leaves nothing but the item's own alpha in the top byte.
      tl_uint32 colour = 0;
      Item(pillar, pillarNames[c.shownLayer])->AdjustColour(colour);
      EXPECT_EQ(colour >> 24, c.alpha) << c.value;
    }
  }
  // The left-right value is kept; indices outside the pairs change nothing.
  lines->SendEvent(8091, VaRerez::VaRerezValue(3), VaRerez::VaRerezValue(12));
  lines->SendEvent(8090, VaRerez::VaRerezValue(7), VaRerez::VaRerezValue(50.0f));
  stones->SendEvent(8090, VaRerez::VaRerezValue(-1), VaRerez::VaRerezValue(50.0f));
  EXPECT_EQ(lines->pairs[3].leftRight, 12.0f);
  // Pair 6 is the neighbour of the refused index 7, and pair 0 that of -1. Were an index clamped
  // instead of refused, the 50 would turn up in one of them.
  EXPECT_EQ(lines->pairs[6].whiteBlack, 0.0f);
  EXPECT_EQ(stones->pairs[0].whiteBlack, 0.0f);
}

TEST_F(TendencyScreenTest, TheControllerSendsTheBlocksValuesAndPages) {
  ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
  QwcData* qwc = GameDataMan::GetInstance()->GetQwcData();
  ASSERT_NE(qwc, nullptr);
  // The character's own tendency goes to the pillar, the areas' to the lines. Area order is not
  // pair order, so the two area entries below use different indices from the pairs they must
  // reach.
  qwc->character = {-150.0f, 3.0f};
  qwc->areaTendency[3] = {80.0f, -4.0f};  // pair 0
  qwc->areaTendency[6] = {-20.0f, 0.0f};  // pair 1
  system.OpenDialog(ZarnMenuDlgQWC::kPlacementDialog, u"placement", -1, u"");
  auto* lines = Open<ZarnMenuDlgQWCLine>(ZarnMenuDlgQWC::kLineDialog, u"lines", u"ZarnMenuDlgQWCLine");
  auto* pillar = Open<ZarnMenuDlgQWCStonepillar>(ZarnMenuDlgQWC::kPillarDialog, u"pillar", u"ZarnMenuDlgQWCStonepillar");
  auto* qwcDialog = Open<ZarnMenuDlgQWC>(u"QWC", u"qwc", u"ZarnMenuDlgQWC");
  ASSERT_NE(qwcDialog, nullptr);
  qwcDialog->SetVisible(true);
  qwcDialog->SetActive(true);
  // State 22 at 5 starts the opening. The values must arrive with the first frame, before the
  // screen has become active.
  menu->SetState(22, 5);
  Frame();
  EXPECT_EQ(lines->pairs[0].whiteBlack, 80.0f);
  EXPECT_EQ(lines->pairs[0].leftRight, -4.0f);
  EXPECT_EQ(lines->pairs[1].whiteBlack, -20.0f);
  EXPECT_EQ(pillar->pair.whiteBlack, -150.0f);
  ASSERT_GE(d.RunUntilState(22, 1, 20), 0);
  EXPECT_EQ(qwcDialog->active, 1);
  // While active a change of the block shows in the next frame; the pages move state 22.
  qwc->character.x = 60.0f;
  // One frame both picks up the changed block and turns the page. While the screen is active,
  // state 22 holds the page number, so it goes from 1 to 2 along with the page field.
  Frame({136});
  EXPECT_EQ(pillar->pair.whiteBlack, 60.0f);
  EXPECT_EQ(menu->GetState(22), 2);
  EXPECT_EQ(qwcDialog->page, 2);
  Frame({137});
  EXPECT_EQ(menu->GetState(22), 1);
  // Back to page 2, so that the cancel below is tried from a page other than the first.
  Frame({136});
  EXPECT_EQ(menu->GetState(22), 2);
  // Cancel: the close (6, then 4 while it plays), back to the start menu (state 8 at 1).
  d.ClearSounds();
  Frame({151});
  EXPECT_EQ(d.Sounds(), (std::vector<tl_int32>{2200}));
  Frame();
  EXPECT_EQ(menu->GetState(8), 1);
  ASSERT_GE(d.RunUntilState(22, 0, 20), 0);
  // Menu state 136 ends it at once, the start menu with it.
  menu->SetState(22, 1);
  // The close has left state 22 at 0. Setting the state and this field by hand stands for an open
  // screen without playing the opening again.
  qwcDialog->active = 1;
  menu->SetState(136, 1);
  Frame();
  EXPECT_EQ(menu->GetState(22), 0);
  // The request is used up in the same frame; state 8, left at 1 by the cancel, falls back to 0
  // too.
  EXPECT_EQ(menu->GetState(136), 0);
  EXPECT_EQ(menu->GetState(8), 0);
  // The game data was created by this test and not by the fixture, so it is deleted here.
  GameDataMan::DeleteGameDataMan();
}

}  // namespace
}  // namespace NS_ZARN::menudriver
