// The resistance gauges (their length table, the manager's nodes, the root's bars with
// their one-at-a-time animations, the bar's widgets) and the damage-direction ring.
#include <cmath>
#include <vector>

#include "Source/Draw/EzDraw.h"
#include "Source/Menu/Hud/HudDamageDir.h"
#include "Source/Menu/Hud/HudResistGauge.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"

namespace NS_ZARN::hudtest {
namespace {

using VaRerez::VaRerezValue;

TEST(HudResistGauge, TheLengthFollowsTheTablePiecewise) {
  const struct {
    float max, length;
  } cases[] = {{0, 0.2f}, {10, 0.2f}, {20, 0.2f}, {60, 0.35f}, {100, 0.5f}, {300, 0.75f}, {500, 1.0f}, {1000, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(ResistGaugeLength(c.max), c.length, 1e-6f) << c.max;
}

class HudResistTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    man = ResistGaugeMenuManImpl::GetInstance();
    ASSERT_NE(man, nullptr);
  }
  void TearDown() override {
    ResistGaugeMenuManImpl::Destroy();
    HudTest::TearDown();
  }
  void Resist(int kind, int current, int max) {
    player.resistances.current[kind] = current;
    player.resistances.maximum[kind] = max;
  }
  std::vector<int> Kinds() const {
    std::vector<int> out;
    for (const ResistGaugeNode* n = man->GetActive(); n; n = n->next) out.push_back(n->kind);
    return out;
  }
  // The root with its four bars made resistance gauges and set up.
  ZarnMenuDlgPCGauge* OpenRoot() {
    ZarnMenuDlgPCGauge* root = OpenHud();
    if (!root) return nullptr;
    const tl_wchar* const bars[] = {u"F20_state_abnormal_bar_0", u"F20_state_abnormal_bar_1",
                                    u"F20_state_abnormal_bar_2", u"F20_state_abnormal_bar_3"};
    const tl_wchar* const names[] = {u"Ins_bar0", u"Ins_bar1", u"Ins_bar2", u"Ins_bar3"};
    for (int i = 0; i < 4; ++i) {
      system.CreateNestedDialog(u"HUD", bars[i], u"abnormal_bar", names[i], u"ZarnMenuDlgResistGauge");
      if (EzMenu::EzMenuDialog* d = system.FindDialog(names[i])) d->SetProperty(1004, VaRerezValue(0));
    }
    return root;
  }
  ZarnMenuDlgResistGauge* Bar(ZarnMenuDlgPCGauge* root, int i) {
    EzMenu::EzMenuDlgObj* o = root->m_resistBars.bars[i];
    return o ? dynamic_cast<ZarnMenuDlgResistGauge*>(o->GetNestedDialog()) : nullptr;
  }
  // One frame: the manager's sync (the menu manager's update), then the root.
  void Frame(ZarnMenuDlgPCGauge* root) {
    man->Sync();
    Step(root);
  }

  ResistGaugeMenuManImpl* man = nullptr;
};

TEST_F(HudResistTest, NodesOpenWhileUsedUpHeldOrInEffectAndCloseWhenFull) {
  Resist(0, 100, 100);
  Resist(1, 40, 100);
  Resist(2, 100, 100);
  Resist(3, 100, 100);
  player.resistances.flags = 0x04;  // kind 2 held open at full resistance
  man->Sync();
  EXPECT_EQ(Kinds(), (std::vector<int>{1, 2}));
  const ResistGaugeNode* disease = man->FindActive(1);
  ASSERT_NE(disease, nullptr);
  EXPECT_EQ(disease->iconId, 6001);
  EXPECT_NEAR(disease->Fill(), 0.6f, 1e-6f);
  EXPECT_TRUE(disease->flags & ResistGaugeNode::kOpenRequested);
  // In effect: the effect time shows.
  player.resistances.effectTime[3] = 3.0f;
  player.resistances.effectTotal[3] = 12.0f;
  man->Sync();
  EXPECT_EQ(Kinds(), (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(man->FindActive(3)->Fill(), 0.25f, 1e-6f);
  // Flag bit 4 closes every gauge neither held nor in effect, even while used up.
  player.resistances.flags = 0x14;
  man->Sync();
  EXPECT_TRUE(man->FindActive(1)->flags & ResistGaugeNode::kCloseRequested);
  EXPECT_TRUE(man->FindActive(1)->flags & ResistGaugeNode::kFull);
  EXPECT_FALSE(man->FindActive(2)->flags & ResistGaugeNode::kCloseRequested);
  EXPECT_FALSE(man->FindActive(3)->flags & ResistGaugeNode::kCloseRequested);
  // Without its animation finished the closing node stays; once finished and no longer
  // updated it goes, and the next moves up.
  man->Sync();
  ASSERT_NE(man->FindActive(1), nullptr);
  man->FindActive(1)->flags |= ResistGaugeNode::kAnimationDone;
  man->Sync();
  EXPECT_EQ(Kinds(), (std::vector<int>{2, 3}));
  man->ReleaseAll();
  EXPECT_TRUE(Kinds().empty());
}

TEST_F(HudResistTest, TwoGaugesOpeningTogetherAnimateOneAfterTheOther) {
  ZarnMenuDlgPCGauge* root = OpenRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->m_resistBars.FindBars());
  ASSERT_NE(Bar(root, 0), nullptr);
  Resist(0, 30, 60);
  Resist(1, 10, 300);
  Frame(root);
  EXPECT_EQ(widgettest::SceneIn(root), "F20_open_abnormal_bar_0");
  EXPECT_TRUE(Bar(root, 0)->IsVisible());
  EXPECT_TRUE(Bar(root, 1)->IsVisible());
  EXPECT_FALSE(Bar(root, 2)->IsVisible());
  EXPECT_NEAR(Bar(root, 0)->m_fill, 0.5f, 1e-6f);
  EXPECT_NEAR(Bar(root, 0)->m_length, 0.35f, 1e-6f);
  EXPECT_EQ(Bar(root, 0)->m_iconId, 6002);
  EXPECT_NEAR(Bar(root, 1)->m_length, 0.75f, 1e-6f);
  int frames = 1;
  while (root->IsAnimationPlaying(0) && frames < 100) {
    Frame(root);
    ++frames;
    EXPECT_EQ(widgettest::SceneIn(root), "F20_open_abnormal_bar_0");
  }
  ASSERT_LT(frames, 100);
  // The frame in which the first finished freed its request; the second starts on the next.
  EXPECT_EQ(root->m_resistBars.queue->slotArg, 1);
  EXPECT_FALSE(root->m_resistBars.queue->flags & 4);
  Frame(root);
  EXPECT_EQ(widgettest::SceneIn(root), "F20_open_abnormal_bar_1");
  EXPECT_EQ(root->m_resistBars.queue->slotArg, 1);
}

TEST_F(HudResistTest, ABarStaysOneFrameAfterItsNodeWentAndTheNextMovesUp) {
  ZarnMenuDlgPCGauge* root = OpenRoot();
  ASSERT_NE(root, nullptr);
  Resist(0, 30, 60);
  Resist(1, 10, 300);
  Frame(root);
  ResistGaugeNode* first = man->FindActive(0);
  ASSERT_NE(first, nullptr);
  // The first gauge leaves the list (recovered, its close animation done).
  Resist(0, 60, 60);
  man->Sync();
  first->flags |= ResistGaugeNode::kAnimationDone;
  Frame(root);
  EXPECT_EQ(Kinds(), (std::vector<int>{1}));
  EXPECT_EQ(Bar(root, 0)->m_iconId, 6001);  // the second now on slot 0
  EXPECT_TRUE(Bar(root, 1)->IsVisible());   // one more frame
  Frame(root);
  EXPECT_FALSE(Bar(root, 1)->IsVisible());
  EXPECT_TRUE(Bar(root, 0)->IsVisible());
}

TEST_F(HudResistTest, TheBarsWidgetsTakeTheValuesAndTheEndCapFollowsThePlate) {
  ZarnMenuDlgPCGauge* root = OpenRoot();
  ASSERT_NE(root, nullptr);
  ZarnMenuDlgResistGauge* bar = Bar(root, 0);
  ASSERT_NE(bar, nullptr);
  auto* bar1 = dynamic_cast<ZarnMenuDlgObjSmoothGauge*>(bar->FindDlgObj(u"bar_1_ab"));
  ASSERT_NE(bar1, nullptr);
  ASSERT_NE(dynamic_cast<ZarnMenuDlgObjGauge*>(bar->FindDlgObj(u"plate_ab")), nullptr);
  bar->SetProperty(8120, VaRerezValue(0.25f));
  bar->SetProperty(8121, VaRerezValue(0.5f));
  bar->SetProperty(8123, VaRerezValue(0));
  bar->SetProperty(8122, VaRerezValue(6003));
  bar->SetProperty(1007, VaRerezValue(0));
  EXPECT_FALSE(bar->m_iconChanged);
  EXPECT_TRUE(bar1->IsVisible());
  EXPECT_TRUE(bar->FindDlgObj(u"bar_0_ab")->IsVisible());
  EXPECT_FLOAT_EQ(bar->FindDlgObj(u"ab_endbar")->GetRect().left, bar->FindDlgObj(u"plate_ab")->GetRect().right);
  // In effect the used-up bar hides; a float's integer part decides.
  bar->SetProperty(8123, VaRerezValue(1.5f));
  bar->SetProperty(1007, VaRerezValue(0));
  EXPECT_FALSE(bar1->IsVisible());
  bar->SetProperty(8123, VaRerezValue(0.5f));
  EXPECT_FALSE(bar->m_inEffect);
}

TEST_F(HudResistTest, BarsDropRequestsOfReleasedNodes) {
  ZarnMenuDlgPCGauge* root = OpenRoot();
  ASSERT_NE(root, nullptr);
  Resist(0, 30, 60);
  Resist(1, 10, 300);
  Frame(root);
  ASSERT_NE(root->m_resistBars.queue, nullptr);
  man->ReleaseAll();
  Resist(0, 60, 60);
  Resist(1, 300, 300);
  Frame(root);
  EXPECT_EQ(root->m_resistBars.queue, nullptr);
  // A manager made anew starts clean as well.
  ResistGaugeMenuManImpl::Destroy();
  man = ResistGaugeMenuManImpl::GetInstance();
  Resist(2, 1, 2);
  Frame(root);
  ASSERT_NE(root->m_resistBars.queue, nullptr);
  EXPECT_EQ(root->m_resistBars.queue->node, man->FindActive(2));
}

// ---------------------------------------------------------------------------------------

class DotLog : public DamageDirDrawer {
 public:
  void Dot(float x, float y, float radius) override { dots.push_back({x, y, radius}); }
  struct D {
    float x, y, r;
  };
  std::vector<D> dots;
};

TEST(HudDamageDir, AHitLightsItsSectorAndItsNeighboursAndFades) {
  DamageDirIndicatorImp ring;
  const float forward[3] = {0, 0, 1};
  ring.AddHit({0, 0, 5}, 1.0f);
  DotLog log;
  ring.Update(forward, 0.0f, &log);
  const float* b = ring.GetBins();
  EXPECT_FLOAT_EQ(b[0], 1.0f);
  EXPECT_FLOAT_EQ(b[1], 0.9f);
  EXPECT_FLOAT_EQ(b[35], 0.9f);
  EXPECT_FLOAT_EQ(b[2], 0.5f);
  EXPECT_FLOAT_EQ(b[34], 0.5f);
  EXPECT_FLOAT_EQ(b[3], 0.0f);
  ASSERT_EQ(log.dots.size(), 5u);
  // Sector 0 at the top centre, at full size.
  EXPECT_NEAR(log.dots[0].x, 640.0f, 0.01f);
  EXPECT_NEAR(log.dots[0].y, 90.0f, 0.01f);
  EXPECT_FLOAT_EQ(log.dots[0].r, 40.0f);
  // 0.75 s old: half size.
  ring.Update(forward, 0.75f, nullptr);
  EXPECT_FLOAT_EQ(ring.GetBins()[0], 0.5f);
  ring.Update(forward, 0.25f, nullptr);
  EXPECT_EQ(ring.GetHits(), nullptr);
  EXPECT_FLOAT_EQ(ring.GetBins()[0], 0.0f);
}

// The EzDraw drawer records the ring's dots as spheres at the screen points in the ring's
// colour, in the reset state with the blend mode 0 and the frame setting 7; a frame
// without dots records nothing.
class ShapeLog : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override {
    shapes.push_back({kind, world, state});
  }
  struct S {
    EzDrawShapeKind kind;
    Mtx34 world;
    EzDrawState state;
  };
  std::vector<S> shapes;
};

TEST(HudDamageDir, TheEzDrawDrawerDrawsSpheresOnTheScreen) {
  EzDraw draw{nullptr, 0, 8192};
  EzDrawDamageDirDrawer drawer(&draw);
  DamageDirIndicatorImp ring;
  const float forward[3] = {0, 0, 1};
  // A frame without hits leaves the state and the stream alone.
  draw.GetState()->SetBlendMode(3);
  ring.Update(forward, 0.0f, &drawer);
  EXPECT_EQ(draw.GetState()->blendMode, 3u);
  ring.AddHit({0, 0, 5}, 1.0f);
  ring.Update(forward, 0.0f, &drawer);
  ShapeLog log;
  draw.GetCommandBuffer()->Replay(&log);
  ASSERT_EQ(log.shapes.size(), 5u);
  for (const ShapeLog::S& s : log.shapes) {
    EXPECT_EQ(s.kind, kEzDrawSphere);
    EXPECT_EQ(s.state.blendMode, 0u);
    EXPECT_EQ(s.state.frameSetting, 7u);
    EXPECT_FLOAT_EQ(s.state.primaryColor[0], 0.4f);
    EXPECT_FLOAT_EQ(s.state.secondaryColor[1], 0.1f);
    EXPECT_FLOAT_EQ(s.state.primaryColor[3], 1.0f);
  }
  // Sector 0 at the top centre with radius 40, on the screen plane.
  const Mtx34& top = log.shapes[0].world;
  EXPECT_NEAR(top.m[0][3], 640.0f, 0.01f);
  EXPECT_NEAR(top.m[1][3], 90.0f, 0.01f);
  EXPECT_FLOAT_EQ(top.m[2][3], 0.0f);
  EXPECT_FLOAT_EQ(top.m[0][0], 40.0f);
  // Without a drawer nothing is recorded and nothing breaks.
  EzDrawDamageDirDrawer none(nullptr);
  ring.Update(forward, 0.0f, &none);
}

TEST(HudDamageDir, DirectionsBinAroundTheCameraAndOddHitsAreSafe) {
  const float forward[3] = {0, 0, 1};
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const struct {
    float direction[3];
    float strength;
    bool kept;
    int bin;
  } cases[] = {
      {{1, 0, 0}, 1, true, 9},      // the camera's right: a quarter turn clockwise
      {{-1, 0, 0}, 1, true, 28},    // -8.5 truncates towards zero
      {{0, 0, -2}, 1, true, 18},    // behind
      {{0, 7, 0}, 1, true, 0},      // straight up: a zero direction, sector 0
      {{nan, 0, 1}, 1, false, 0},   // not finite: ignored
      {{inf, 0, 1}, 1, false, 0},
      {{1e30f, 0, 1e30f}, 1, false, 0},  // the length squared overflows
      {{0, 0, 1}, nan, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bin);
    DamageDirIndicatorImp ring;
    ring.AddHit(c.direction, c.strength);
    EXPECT_EQ(ring.GetHits() != nullptr, c.kept);
    ring.Update(forward, 0.1f, nullptr);
    if (c.kept) {
      EXPECT_FLOAT_EQ(ring.GetBins()[c.bin], 1.0f);
    }
  }
  // Two hits in one sector keep the larger weight; they never add up.
  DamageDirIndicatorImp ring;
  ring.AddHit({0, 0, 1}, 0.6f);
  ring.AddHit({0, 0, 1}, 0.8f);
  ring.Update(forward, 0.0f, nullptr);
  EXPECT_FLOAT_EQ(ring.GetBins()[0], 0.8f);
  EXPECT_EQ(ReciprocalSqrtF(4.0f), 0.5f);
  EXPECT_TRUE(std::isinf(ReciprocalSqrtF(0.0f)));
  EXPECT_TRUE(std::isnan(ReciprocalSqrtF(-1.0f)));
}

TEST(HudDamageDir, TheIndicatorIsMadeOnceAndFreedWithItsHits) {
  DamageDirIndicatorImp* a = DamageDirIndicatorImp::Create();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(DamageDirIndicatorImp::Create(), a);
  a->AddHit({0, 0, 1}, 1.0f);
  a->AddHit({1, 0, 0}, 1.0f);
  DamageDirIndicatorImp::Destroy();
  EXPECT_EQ(DamageDirIndicatorImp::GetInstance(), nullptr);
}

}  // namespace
}  // namespace NS_ZARN::hudtest
