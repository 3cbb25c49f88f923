// The follow camera's debug-menu node and its debug drawing.
#include <string>

#include "Source/Camera/Follow/tests/FollowCamTestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace followcamtest {
namespace {

using NS_ZARN::DbgMenuItemNode;

// Gives a text for a missing child instead of dereferencing null, so a wrong index shows up as a
// readable mismatch.
std::u16string Line(DbgMenuItemNode* node, tl_size index) {
  NS_ZARN::DbgMenuItem* item = node->GetChild(index);
  return item ? dbgmenutest::DrawnLine(*item) : u"(none)";
}

TEST_F(FollowCamTest, TheMenuIsBuiltOnceWithItsEntriesInOrder) {
  NS_ZARN::DbgMenuStaticLabelNode* root = NS_ZARN::NewDbgMenuStaticLabelNode(u"root");
  ASSERT_NE(root, nullptr);
  {
    // The inner block ends the camera's life before the root is checked, which shows that its
    // destruction takes the node out of the parent.
    ChrExFollowCam cam;
    // A null parent must build nothing and must not count as the one build.
    cam.SetupDbgMenu(nullptr);
    EXPECT_EQ(cam.GetDbgMenuNode(), nullptr);
    cam.SetupDbgMenu(root);
    cam.SetupDbgMenu(root);
    ASSERT_EQ(root->GetChildCount(), 1u);
    auto* node = static_cast<DbgMenuItemNode*>(cam.GetDbgMenuNode());
    ASSERT_EQ(root->GetChild(0), node);
    EXPECT_EQ(dbgmenutest::Title(*node), u"ChrFollowCam");
    EXPECT_EQ(node->GetChildCount(), 115u);
    struct Sample {
      tl_size index;
      const char16_t* line;
    };
    // Samples spread over the list, separators included, catch an entry that was added, dropped or
    // moved, since later indices would shift. The text also pins each entry's unit and number of
    // decimals.
    const Sample samples[] = {
        {0, u"FovY【43.000】"},
        {1, u"---"},
        {3, u"Y【1.420】<ChrOrgOffset"},
        {13, u"【0.050】<CamCastSphereRadius"},
        {14, u"《0.100》<ChrTransChaseRate"},
        {23, u"【0.010】[deg]<TargetChaseRateMinAng"},
        {37, u"MaxX【70.000】[deg]<RotRange"},
        {44, u"X《120.000》[deg/sec]<RotSpeed"},
        {56, u"《0.500》<OptionRotSpeedRate"},
        {70, u"【8.000】[rad]<ロックカメラ調整Y軸回転最大値"},
        {74, u"《0》<IsEscapeWallMode"},
        {82, u"【5.000】[deg]<EscapeWallWingAngY"},
        {91, u"【-1】<ロックカメラパラムID(-1:デフォルト)"},
        {94, u"《-1》<マップ指定ロックカメラパラムID(-1:デフォルト)"},
        {95, u"【0.050】<ロックカメラパラム補間率(0.0～1.0)"},
        {100, u"《1》<ResetRequest"},
        {109, u"---"},
    };
    for (const Sample& s : samples) EXPECT_EQ(Line(node, s.index), s.line) << s.index;
    // The entries edit the live camera.
    NS_ZARN::DbgMenuItem* distance = node->GetChild(11);
    // One increase adds 0.01 to the 4 m distance. No camera update follows before the check, as
    // UpdateChrFrame would set CamDist back to CamDistTarget.
    distance->Update(dbgmenutest::Input(NS_ZARN::DbgMenuInput::kIncrease), 0);
    EXPECT_NEAR(cam.CamDist, 4.01f, 1e-5f);
  }
  // The camera took its node with it.
  EXPECT_EQ(root->GetChildCount(), 0u);
  // The test owns the root, and deletes it only after the camera has detached its node.
  delete root;
}

TEST_F(FollowCamTest, DebugDrawingFollowsItsTwoSwitches) {
  RecordingLinks links;
  ChrExFollowCam cam;
  FakeChr chr;
  cam.Update(kDt, &chr, nullptr);
  cam.DrawDebug();
  EXPECT_TRUE(links.calls.empty());

  cam.EnableDbgDisp = true;
  cam.DrawDebug();
  // Two colours repeated in the list below, with the alpha last.
  const std::string y = "0.5,0.5,0,0.2", p = "0.5,0,0.5,0.2";
  // The whole sequence is compared, so the order of the calls matters as well as their values.
  const std::vector<std::string> points = {
      "reset",          "axes",      "primary " + y,          "secondary " + p, "sphere r0.025",  "primary " + y,
      "secondary " + p, "sphere r0.05", "primary 0,0.5,0.5,0.2", "secondary " + y, "sphere r0.05", "primary " + y,
      "secondary " + p, "frustum",   "axes"};
  EXPECT_EQ(links.calls, points);

  links.calls.clear();
  // The wing display has its own switch and must draw with the general one off.
  cam.EnableDbgDisp = false;
  cam.EnableDbgDispForEscapeWallWing = true;
  cam.IsEscapeWallMode = false;
  cam.DrawDebug();
  const std::string blue = "0,0,0.5,0.2";
  // With the escape mode off both wings have the same colour, whatever they hit.
  EXPECT_EQ(links.calls, (std::vector<std::string>{"reset", "primary " + blue, "secondary " + blue, "cylinder r0.01",
                                                    "primary " + blue, "secondary " + blue, "cylinder r0.01"}));
  links.calls.clear();
  cam.IsEscapeWallMode = true;
  // A fraction other than 0 marks a hit; the minus wing was never cast and stays at 0.
  cam.EscapeWallWingHitFractionPlus = 0.3f;
  cam.DrawDebug();
  // A fatal check, because the lines below index into the list: entry 0 is the reset, 1 to 3 are
  // the plus wing and 4 to 6 the minus wing.
  ASSERT_EQ(links.calls.size(), 7u);
  EXPECT_EQ(links.calls[1], "primary 0.5,0.5,0,0.2");  // the plus wing hit
  EXPECT_EQ(links.calls[4], "primary 0.5,0,0,0.2");    // the minus wing did not
}

}  // namespace
}  // namespace followcamtest
