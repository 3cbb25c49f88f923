// The shared dialog objects: gauge clipping and length, the smooth gauge's delayed fall
// and immediate rise, the colour object's table colour, the icon id passed on and the
// arrow modes.
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN::widgettest {
namespace {

using EzMenu::EzMenuRect;
using VaRerez::VaRerezValue;

// The number after u16: in a Dialog shape is the index of the nested dialog, counted in the order
// of the dialog lines: owner is 0, atlas 1, arrows 2. A dialog added ahead of arrows would make
// both objects with the shape nest open the wrong one. The gauges' shape bar is 200 wide (100 to
// 300), which the expected lengths below rest on.
const char kObjectLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape bar Null i16:100 i16:50 i16:300 i16:70\n"
    "shape nest Dialog i16:0 i16:0 i16:40 i16:40 u16:2 u8:1 u8:0 i32:0 col:80808080\n"
    "shape a Null i16:0 i16:0 i16:10 i16:10\n"
    "control st Static\n"
    "control gauge ZarnMenuDlgObjGauge\n"
    "control arrow ZarnMenuDlgObjArrow\n"
    "control icon ZarnMenuDlgObjIcon\n"
    "control smooth ZarnMenuDlgObjSmoothGauge\n"
    "control itemsel ZarnMenuDlgObjItemSelect\n"
    "dialog owner n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object g bar gauge\n"
    "object arrows nest arrow\n"
    "object icon nest icon\n"
    "object s bar smooth\n"
    "shape spr Sprite i16:0 i16:0 i16:32 i16:32 i16:64 i16:0 i16:96 i16:32 u16:3 u8:0 u8:0 i32:0 col:80808080\n"
    "shape blank Sprite i16:0 i16:0 i16:32 i16:32 i16:0 i16:0 i16:1 i16:1 u16:0 u8:0 u8:0 i32:0 col:80808080\n"
    "dialog atlas n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object EquIcon_0007 spr st\nobject EquIcon_9999 spr st\nobject icon blank st\nobject sel blank itemsel\n"
    "dialog arrows n st 0 0 40 40 65535 65535 65535 65535 65535\n"
    "object arrow_left a st\n"
    "object arrow_right a st\n";

class DlgObjectsTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kObjectLayout);
    owner = Open<EzMenu::EzMenuDialog>(u"O", u"owner", u"");
    // A fatal failure in SetUp keeps the test body from running, so the tests use owner without
    // checking it again.
    ASSERT_NE(owner, nullptr);
  }
  EzMenu::EzMenuDialog* owner = nullptr;
};

// The horizontal ratio pulls in the right edge, 100 + 200 x 0.25 = 150. The vertical one lowers
// the top and keeps the bottom, 70 - 20 x 0.5 = 60.
TEST(Gauge, ClipsFromTheLeftAndFromTheBottom) {
  ZarnMenuDlgObjGauge g;
  g.m_fillX = 0.25f;
  EzMenuRect r{100.0f, 50.0f, 300.0f, 70.0f};
  g.AdjustRect(r);
  EXPECT_FLOAT_EQ(r.left, 100.0f);
  EXPECT_FLOAT_EQ(r.top, 50.0f);
  EXPECT_FLOAT_EQ(r.right, 150.0f);
  EXPECT_FLOAT_EQ(r.bottom, 70.0f);
  // The right edge is remembered as it was before clipping, 300 and not 150. AdjustTexRect
  // compares its own input with this value.
  EXPECT_EQ(g.m_lastRight, 300);
  g.m_fillX = 1.0f;
  g.m_fillY = 0.5f;
  r = {100.0f, 50.0f, 300.0f, 70.0f};
  g.AdjustRect(r);
  EXPECT_FLOAT_EQ(r.top, 60.0f);
  EXPECT_FLOAT_EQ(r.right, 300.0f);
  // The texture rectangle: left alone when its right edge is the last one seen, else
  // clipped with truncated products.
  float same[4] = {0.0f, 0.0f, 300.0f, 33.0f};
  // The right edge 300 matches the one the last AdjustRect call saw, so even the vertical ratio of
  // 0.5 leaves the top at 0.
  g.AdjustTexRect(same);
  EXPECT_FLOAT_EQ(same[1], 0.0f);
  g.m_fillX = 0.5f;
  float tex[4] = {0.0f, 0.0f, 63.0f, 33.0f};
  g.AdjustTexRect(tex);
  EXPECT_FLOAT_EQ(tex[2], 31.0f);  // 63 x 0.5 truncated
  EXPECT_FLOAT_EQ(tex[1], 17.0f);  // 33 - trunc(33 x 0.5)
  EXPECT_EQ(g.m_lastRight, 63);
  // A rotated quad comes back unrotated from its first and third corners.
  auto corner = [](tl_int32 x, tl_int32 y) { return static_cast<tl_uint32>(x) | static_cast<tl_uint32>(y) << 16; };
  // Each corner packs x into the low 16 bits and y into the high 16. With both ratios at 0.5, the
  // right edge becomes 10 + 80 x 0.5 = 50 and the top 60 - 40 x 0.5 = 40.
  tl_uint32 quad[4] = {corner(10, 20), corner(90, 20), corner(90, 60), corner(10, 60)};
  g.AdjustTexCorners(quad);
  EXPECT_EQ(quad[0], corner(10, 40));
  EXPECT_EQ(quad[1], corner(50, 40));
  EXPECT_EQ(quad[2], corner(50, 60));
  EXPECT_EQ(quad[3], corner(10, 60));
}


TEST_F(DlgObjectsTest, TheGaugeLengthHalvesTheDistanceThenStepsThenSnaps) {
  auto* g = dynamic_cast<ZarnMenuDlgObjGauge*>(owner->FindDlgObj(u"g"));
  ASSERT_NE(g, nullptr);
  g->SetProperty(2000, VaRerezValue(1));
  EXPECT_TRUE(g->m_baseMeasured);
  // The base width is the unclipped 300 - 100. The ratios given to 2005 and 2009 are multiplied by
  // it, so 0.5 means a length of 100.
  EXPECT_FLOAT_EQ(g->m_baseWidth, 200.0f);
  std::vector<float> lengths;
  for (int frame = 0; frame < 12; ++frame) {
    // Sending the same ratio every frame does not restart the movement. The length is recorded
    // before the update, so the first entry is 0.
    g->SetProperty(2005, VaRerezValue(0.5f));
    lengths.push_back(g->m_currentLength);
    g->Update(1.0f / 30.0f);
  }
  // Each update adds half of what is left to 100, but at least 1. At 98.4375 the half would be
  // 0.78, so the step is 1 and gives 99.4375; the 0.5625 then left is less than a step, and the
  // length lands on 100. These values are exact in binary, so the vectors can be compared with
  // plain equality.
  const std::vector<float> expected = {0.0f, 50.0f, 75.0f, 87.5f, 93.75f, 96.875f, 98.4375f, 99.4375f, 100.0f, 100.0f,
                                       100.0f, 100.0f};
  EXPECT_EQ(lengths, expected);
  EXPECT_FLOAT_EQ(g->GetRect().right, 200.0f);
  // 2009 sets both lengths without touching the rectangle.
  g->SetProperty(2009, VaRerezValue(0.25f));
  EXPECT_FLOAT_EQ(g->m_currentLength, 50.0f);
  EXPECT_FLOAT_EQ(g->m_targetLength, 50.0f);
  EXPECT_FLOAT_EQ(g->GetRect().right, 200.0f);
  // A length of 0 gives the rectangle no width: the update hides the gauge.
  g->SetProperty(2009, VaRerezValue(0));
  g->SetProperty(2005, VaRerezValue(0));
  // The left edge stays at 100, so a length of 0 puts the right edge on it.
  EXPECT_FLOAT_EQ(g->GetRect().right, 100.0f);
  g->Update(1.0f / 30.0f);
  EXPECT_FALSE(g->IsVisible());
}

TEST_F(DlgObjectsTest, TheSmoothGaugeFallsAfterTheDelayAndRisesAtOnce) {
  auto* smooth = dynamic_cast<ZarnMenuDlgObjSmoothGauge*>(owner->FindDlgObj(u"s"));
  ASSERT_NE(smooth, nullptr);
  ZarnMenuDlgObjSmoothGauge& g = *smooth;
  EzMenuRect r;
  // One call stands for one draw. The rectangle is filled in anew because AdjustRect clips it in
  // place, and the width of 100 turns the right edge into the drawn ratio. Calls have a side
  // effect: once m_stepDue is set, each one lowers the shown ratio by 0.012.
  auto drawn = [&] {
    r = {0.0f, 0.0f, 100.0f, 10.0f};
    g.AdjustRect(r);
    return r.right / 100.0f;
  };
  g.SetProperty(2000, VaRerezValue(0.6f));
  // Shown at 1.0 for 1.5 s (45 frames of 1/30 s, give or take the rounding of their
  // sum), one draw a frame.
  int frames = 0;
  // The bound of 100 ends the loop even if the step never falls due; the upper limit checked below
  // then fails.
  while (!g.m_stepDue && frames < 100) {
    EXPECT_FLOAT_EQ(drawn(), 1.0f) << frames;
    g.Update(1.0f / 30.0f);
    ++frames;
  }
  EXPECT_GE(frames, 45);
  EXPECT_LE(frames, 46);
  EXPECT_NEAR(drawn(), 0.988f, 1e-5f);
  EXPECT_NEAR(drawn(), 0.976f, 1e-5f);  // per callback, not per frame
  // A new target above the drawn value keeps it falling, now toward 0.9, and it stops there.
  g.SetProperty(2000, VaRerezValue(0.9f));
  // From 0.976 to 0.9 takes seven steps of 0.012, the last one cut short, so 20 draws are enough.
  // No Update runs in between: the new target does not start a second delay.
  for (int i = 0; i < 20; ++i) drawn();
  EXPECT_FLOAT_EQ(g.m_shownFillX, 0.9f);
  EXPECT_FALSE(g.m_lagging);
  // A rise shows at once.
  ZarnMenuDlgObjSmoothGauge up;
  // 2006 sets the shown ratio too. Without it the gauge would still show its initial 1.0, and the
  // 0.8 below would be a delayed fall instead of a rise.
  up.SetProperty(2006, VaRerezValue(0.6f));
  up.SetProperty(2000, VaRerezValue(0.8f));
  EzMenuRect u{0.0f, 0.0f, 100.0f, 10.0f};
  up.AdjustRect(u);
  EXPECT_FLOAT_EQ(u.right, 80.0f);
  // The vertical ratio stays drawn at 1.0 until 2003 or 2007.
  up.SetProperty(2001, VaRerezValue(0.5f));
  u = {0.0f, 0.0f, 100.0f, 10.0f};
  up.AdjustRect(u);
  EXPECT_FLOAT_EQ(u.top, 0.0f);
  up.SetProperty(2007, VaRerezValue(0.5f));
  u = {0.0f, 0.0f, 100.0f, 10.0f};
  up.AdjustRect(u);
  // The top edge follows the vertical ratio: 10 - 10 x 0.5 = 5.
  EXPECT_FLOAT_EQ(u.top, 5.0f);
}

TEST(SmoothGauge, MadeByNameItIsAGaugeAndADialogObject) {
  TLRF::TLRuntimeClass* smooth = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgObjSmoothGauge");
  TLRF::TLRuntimeClass* gauge = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgObjGauge");
  ASSERT_TRUE(smooth && gauge);
  TLRF::TLRuntimeConstructionContext context(TLGetDefaultHeap(), false);
  TLRF::TLObjectRef ref;
  smooth->CreateInstance(ref, &context);
  ASSERT_FALSE(ref.IsEmpty());
  // The instance is made from the smooth gauge's class, so this checks the registered base class
  // chain, not the C++ inheritance.
  EXPECT_TRUE(ref.runtimeClass->IsDerivedFrom(gauge));
  EXPECT_TRUE(ref.runtimeClass->IsDerivedFrom(TLRF::TLRuntimeClass::FindByName(u"EzMenuDlgObj")));
  // The gauge's class destroys it.
  gauge->DestroyInstance(ref, nullptr);
  // Destroying through the base class also clears the reference, so it does not keep pointing at
  // the destroyed object.
  EXPECT_EQ(ref.object, nullptr);
  for (const char16_t* name : {u"ZarnMenuDlgObjSetColor", u"ZarnMenuDlgObjIcon", u"ZarnMenuDlgObjArrow"}) {
    TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(name);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetBaseClass()->GetName(), "EzMenuDlgObj");
  }
}

TEST_F(DlgObjectsTest, ArrowModesAndTheIconIdReachTheNestedDialogs) {
  EzMenu::EzMenuDlgObj* arrows = owner->FindDlgObj(u"arrows");
  ASSERT_NE(arrows, nullptr);
  EzMenu::EzMenuDialog* nested = arrows->GetNestedDialog();
  ASSERT_NE(nested, nullptr);
  // These objects belong to the nested dialog, while the properties below are set on the outer
  // object. Their visibility shows that the mode was passed on.
  EzMenu::EzMenuDlgObj* left = nested->FindDlgObj(u"arrow_left");
  EzMenu::EzMenuDlgObj* right = nested->FindDlgObj(u"arrow_right");
  struct Case {
    tl_int32 mode;
    bool left, right;
  };
  for (const Case& c : {Case{0, false, false}, Case{2, false, true}, Case{3, true, false}, Case{5, true, true},
                        Case{1, true, true}}) {
    arrows->SetProperty(7110, VaRerezValue(c.mode));
    EXPECT_EQ(left->IsVisible(), c.left) << c.mode;
    EXPECT_EQ(right->IsVisible(), c.right) << c.mode;
  }
  // The last case left both arrows shown. 7111 acts on the left arrow alone and 7112 on the right
  // one.
  arrows->SetProperty(7111, VaRerezValue(0));
  EXPECT_FALSE(left->IsVisible());
  arrows->SetProperty(7111, VaRerezValue(2));  // stored, nothing shown or hidden
  EXPECT_FALSE(left->IsVisible());
  EXPECT_EQ(dynamic_cast<ZarnMenuDlgObjArrow*>(arrows)->m_mode, 2);
  arrows->SetProperty(7112, VaRerezValue(0));
  EXPECT_FALSE(right->IsVisible());
  auto* icon = dynamic_cast<ZarnMenuDlgObjIcon*>(owner->FindDlgObj(u"icon"));
  ASSERT_NE(icon, nullptr);
  // A float id is truncated, not rounded: 42.7 gives 42.
  icon->SetProperty(5000, VaRerezValue(42.7f));
  EXPECT_EQ(icon->m_iconId, 42);
  // This icon has no nested dialog to pass the id to; it still has to store it.
  ZarnMenuDlgObjIcon alone;
  alone.SetProperty(5000, VaRerezValue(3));
  EXPECT_EQ(alone.m_iconId, 3);
}

TEST(SetColor, DrawsInTheTableColourOfItsRowAndKeepsTheColourWithoutOne) {
  ASSERT_TRUE(CreateParamManagers());
  {
    paramgen::ParamTable table;
    table.typeName = "MENU_PARAM_COLOR_TABLE_ST";
    table.rows.push_back({0, "a", paramgen::RowBuilder().U8(1).U8(2).U8(3).U8(4).Size(8).Get()});
    table.rows.push_back({7, "b", paramgen::RowBuilder().U8(255).U8(128).U8(0).U8(255).Size(8).Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"MenuColorTableParam", bytes.data(),
                                                           static_cast<tl_uint32>(bytes.size())));
    ZarnMenuDlgObjSetColor c;
    c.SetProperty(7120, VaRerezValue(7.9f));  // the row of id 7
    tl_uint32 colour = 0x12345678u;
    c.AdjustColour(colour);
    // The row's 255, 128 and 0 fill the lower three bytes from the top down, below a top byte of
    // 255.
    EXPECT_EQ(colour, 0xFFFF8000u);
    c.SetProperty(7120, VaRerezValue(1));  // no row has id 1
    colour = 0x12345678u;
    c.AdjustColour(colour);
    // The colour passed in survives; the one found for row 7 is not used again.
    EXPECT_EQ(colour, 0x12345678u);
  }
  ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  // Each entry leaves the table before it is deleted, so the table never holds a dangling pointer.
  // The walk has to allow its callback to remove the entry being visited. All this must come
  // before DestroyParamManagers, as the table is reached through ParamMan.
  t.ForEach([&t](ResCap* c) {
    t.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

TEST_F(DlgObjectsTest, IconsAreFoundByTheirFourDigitsAndTheirSpriteSourceCopied) {
  EzMenu::EzMenuDialog* atlas = Open<EzMenu::EzMenuDialog>(u"A", u"atlas", u"");
  ASSERT_NE(atlas, nullptr);
  EzMenu::EzMenuDlgObj* seven = FindEquipIconObject(7, atlas);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven, atlas->FindDlgObj(u"EquIcon_0007"));
  EXPECT_EQ(FindEquipIconObject(9999, atlas), atlas->FindDlgObj(u"EquIcon_9999"));
  // -1 and 10000 lie just outside what four digits can name. 17 is within the range, but the
  // layout has no object for it.
  for (tl_int32 outside : {-1, 10000, 17, 0x7FFFFFFF}) EXPECT_EQ(FindEquipIconObject(outside, atlas), nullptr) << outside;
  EXPECT_EQ(FindEquipIconObject(7, nullptr), nullptr);
  EzMenu::DynamicUI::CMenuShape* icon = atlas->FindDlgObj(u"icon")->GetShape();
  ASSERT_TRUE(CopySpriteSource(seven, icon));
  EXPECT_EQ(icon->GetTextureIndex(), 3);
  tl_uint32 a = 0, b = 0, c = 0, d = 0;
  icon->GetTextureRect(a, b);
  seven->GetShape()->GetTextureRect(c, d);
  EXPECT_EQ(a, c);
  EXPECT_EQ(b, d);
  // Rules out that the two rectangles match only because both reads left their variables at 0.
  EXPECT_NE(a, 0u);
  EXPECT_FALSE(CopySpriteSource(seven, nullptr));
  EXPECT_FALSE(CopySpriteSource(nullptr, icon));
}

TEST_F(DlgObjectsTest, TheItemSelectObjectShowsTheIconOfEachNewId) {
  // The item select object looks the atlas up by this dialog name, so the instance must carry it,
  // whatever its layout record is called.
  EzMenu::EzMenuDialog* atlas = Open<EzMenu::EzMenuDialog>(kIconAtlasDialogName, u"atlas", u"");
  ASSERT_NE(atlas, nullptr);
  auto* sel = dynamic_cast<ZarnMenuDlgObjItemSelect*>(atlas->FindDlgObj(u"sel"));
  ASSERT_NE(sel, nullptr);
  // The initial id differs from -1, so the first -1 counts as a new id and hides the object.
  EXPECT_EQ(sel->m_iconId, -2);
  sel->SetProperty(5000, VaRerezValue(-1));
  EXPECT_EQ(sel->m_iconId, -1);
  EXPECT_FALSE(sel->IsVisible());
  // The same id again does not refresh.
  sel->SetVisible(true);
  sel->SetProperty(5000, VaRerezValue(-1));
  EXPECT_TRUE(sel->IsVisible());
  sel->SetProperty(5000, VaRerezValue(7.9f));
  EXPECT_EQ(sel->m_iconId, 7);
  EXPECT_TRUE(sel->IsVisible());
  // The shape blank starts with texture index 0; the 3 was copied from EquIcon_0007.
  EXPECT_EQ(sel->GetShape()->GetTextureIndex(), 3);
  sel->SetProperty(5000, VaRerezValue(3.9f));  // no icon 3
  EXPECT_EQ(sel->m_iconId, 3);
  EXPECT_FALSE(sel->IsVisible());
  // A string is not parsed as a number: "7" gives id 0, not 7.
  sel->SetProperty(5000, VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"7"));
  EXPECT_EQ(sel->m_iconId, 0);
  sel->SetProperty(4000, VaRerezValue(7));  // other ids do nothing
  EXPECT_EQ(sel->m_iconId, 0);
  // Without the atlas dialog the object hides.
  ZarnMenuDlgObjItemSelect alone;
  // Id 7 has an icon in the layout above, but this object belongs to no system through which it
  // could find the atlas.
  alone.SetProperty(5000, VaRerezValue(7));
  EXPECT_FALSE(alone.IsVisible());
}

}  // namespace
}  // namespace NS_ZARN::widgettest
