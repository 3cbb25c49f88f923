// The condition ring and the condition notices fed from the player's states and the
// durability warnings.
#include <cmath>
#include <map>
#include <vector>

#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"

namespace NS_ZARN::hudtest {
namespace {

class SaveCountLinks : public MenuManLinks {
 public:
  void SaveRequestProfile() override { ++saves; }
  int saves = 0;
};

TEST(HudFeed, ProjectsOntoTheMenuScreenOnlyInFrontOfTheNearPlane) {
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // A centred projection whose w is the view depth.
  const float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
  const float nan = std::nanf("");
  const float singular[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};
  const float broken[4][4] = {{nan, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  struct Case {
    const float (*view)[4][4];
    const float (*projection)[4][4];
    float point[3];
    bool projected;
    float x, y, depth;
  } cases[] = {
      {&identity, &projection, {0, 0, 5}, true, 640, 360, 5},
      {&identity, &projection, {5, 5, 5}, true, 1280, 0, 5},
      {&identity, &projection, {0, 0, 0.05f}, false, 0, 0, 0},   // inside the near distance
      {&identity, &projection, {0, 0, -5}, false, 0, 0, 0},      // behind the camera
      {&identity, &singular, {0, 0, 5}, false, 0, 0, 0},         // w = 0
      {&broken, &projection, {1, 0, 5}, false, 0, 0, 0},         // a NaN matrix
      {&identity, &projection, {nan, 0, 5}, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    float out[3] = {-7, -7, -7};
    EXPECT_EQ(ProjectToMenuScreen(*c.view, *c.projection, 0.1f, c.point, out), c.projected) << c.point[2];
    if (c.projected) {
      EXPECT_FLOAT_EQ(out[0], c.x);
      EXPECT_FLOAT_EQ(out[1], c.y);
      EXPECT_FLOAT_EQ(out[2], c.depth);
    } else {
      EXPECT_EQ(out[0], -7.0f);
    }
  }
}

TEST_F(HudTest, TheConditionRingKeepsSixDistinctIdsAndIgnoresAQueuedOne) {
  for (tl_int32 i = 0; i < 6; ++i) menu->PushConditionMsgId(100 + i);
  EXPECT_EQ(menu->GetNextConditionIndex(), 0);
  menu->PushConditionMsgId(103);  // queued: nothing, not even the next index
  EXPECT_EQ(menu->GetNextConditionIndex(), 0);
  menu->PushConditionMsgId(200);  // the seventh overwrites the first
  EXPECT_EQ(menu->GetConditionMsgId(0), 200);
  EXPECT_EQ(menu->GetConditionMsgId(1), 101);
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(menu->GetConditionValue(0), 0);
}

TEST_F(HudTest, AConditionPostsOncePerRiseAndAsksForAProfileSave) {
  SaveCountLinks saves;
  SetMenuManLinks(&saves);
  ResetConditionNoticeEdges();
  // Without a player character nothing is fed.
  world.activeState = 2;
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(0), -1);
  world.hasPlayer = true;
  for (int frame = 0; frame < 3; ++frame) FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(0), 10010771);
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(saves.saves, 1);
  EXPECT_EQ(menu->GetState(138), 1);
  // It ends and comes back while still queued: no second entry, but a second save.
  world.activeState = -1;
  FeedConditionNotices();
  world.activeState = 2;
  FeedConditionNotices();
  EXPECT_EQ(menu->GetNextConditionIndex(), 1);
  EXPECT_EQ(saves.saves, 2);
  // The title's state 20 holds the save back.
  world.activeState = 5;
  menu->SetState(20, 1);
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(1), 10010772);
  EXPECT_EQ(saves.saves, 2);
  // Equipment warnings from the player gauge's flags.
  DurabilityWarningFlags& f = GetDurabilityWarningFlags();
  f = DurabilityWarningFlags();
  f.weaponLow[3] = true;
  f.protectorBroken[1] = true;
  FeedConditionNotices();
  FeedConditionNotices();
  EXPECT_EQ(menu->GetConditionMsgId(2), 10010773);
  EXPECT_EQ(menu->GetConditionMsgId(3), 10010778);
  EXPECT_EQ(menu->GetNextConditionIndex(), 4);
  f = DurabilityWarningFlags();
  ResetConditionNoticeEdges();
  SetMenuManLinks(nullptr);
}

// Network players by index, and the rays asked for.
class PartyLinks : public WorldLinks {
 public:
  tl_int32 GetNetworkPlayerCount() override { return static_cast<tl_int32>(players.size()); }
  bool GetNetworkPlayer(tl_int32 i, HudNetworkPlayer& out) override {
    if (i < 0 || i >= static_cast<tl_int32>(players.size()) || !present[i]) return false;
    out = players[i];
    return true;
  }
  bool HasLineOfSight(const float (&)[3], const float (&to)[3]) override {
    rays.push_back(to[2]);
    return clear;
  }
  bool GetEnemyGaugeAnchor(tl_int32 handle, HudEnemyAnchor& out) override {
    const auto it = enemies.find(handle);
    if (it == enemies.end()) return false;
    out = it->second;
    return true;
  }
  std::map<tl_int32, HudEnemyAnchor> enemies;
  std::vector<HudNetworkPlayer> players;
  std::vector<bool> present;
  std::vector<float> rays;
  bool clear = true;
};

// A camera at the origin looking down +z, whose projection's w is the view depth.
HudFeedCamera FrontCamera() {
  HudFeedCamera c = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},
                     {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}},
                     0.1f,
                     {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  return c;
}

class HudFeedPartyTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SetHudLinks(&party);
    ResetHudFeed();
  }
  void Member(float z, tl_int32 team = 3) {
    HudNetworkPlayer p;
    p.hp = 300;
    p.maxHp = 400;
    p.teamType = team;
    p.name = u"Ally";
    p.anchor[2] = z;
    party.players.push_back(p);
    party.present.push_back(true);
  }
  PartyLinks party;
};

TEST_F(HudFeedPartyTest, APartyMemberBehindTheCameraStaysValidWithoutItsName) {
  Member(10.0f);
  Member(-10.0f);
  const HudFeedCamera camera = FrontCamera();
  FeedFloatingPlayerRecords(&camera);
  const FloatingPlayerRecord* front = menu->GetFloatingGauge(0);
  EXPECT_EQ(front->valid, 1);
  EXPECT_TRUE(front->nameShown);  // its turn: the ray was clear
  EXPECT_FLOAT_EQ(front->x, 640.0f);
  EXPECT_NEAR(front->y, 360.0f - 0.3f / 10.0f * 360.0f, 1e-3f);  // the camera's up x 0.3 higher
  EXPECT_FLOAT_EQ(front->depth, 10.0f);
  EXPECT_EQ(front->hp, 300);
  EXPECT_EQ(front->teamType, 3);
  const FloatingPlayerRecord* behind = menu->GetFloatingGauge(1);
  EXPECT_EQ(behind->valid, 1);
  EXPECT_FLOAT_EQ(behind->depth, -1.0f);
  EXPECT_FALSE(behind->nameShown);
  EXPECT_FLOAT_EQ(behind->x, 0.0f);
  for (tl_int32 i = 2; i < 7; ++i) {
    EXPECT_EQ(menu->GetFloatingGauge(i)->valid, 0) << i;
    EXPECT_FLOAT_EQ(menu->GetFloatingGauge(i)->depth, -1.0f) << i;
  }
}

TEST_F(HudFeedPartyTest, EachOfSevenRecordsGetsARayEverySeventhFrame) {
  for (int i = 0; i < 7; ++i) Member(10.0f + i);
  const HudFeedCamera camera = FrontCamera();
  for (int frame = 0; frame < 21; ++frame) FeedFloatingPlayerRecords(&camera);
  ASSERT_EQ(party.rays.size(), 21u);
  for (int frame = 0; frame < 21; ++frame) EXPECT_NEAR(party.rays[frame], 10.0f + frame % 7, 1e-4f) << frame;
  // A blocked ray hides the name only of the record whose turn it is; the others keep theirs.
  party.clear = false;
  FeedFloatingPlayerRecords(&camera);
  EXPECT_FALSE(menu->GetFloatingGauge(0)->nameShown);
  EXPECT_TRUE(menu->GetFloatingGauge(1)->nameShown);
  // A state of kind 132 shows team 15; types 2 and 12 hide, 13 checks the team; a player
  // not displayed shows no name.
  party.players[2].hasState132 = true;
  party.players[3].chrType = 12;
  party.players[4].chrType = 13;
  party.players[5].displayed = false;
  FeedFloatingPlayerRecords(&camera);
  EXPECT_EQ(menu->GetFloatingGauge(2)->teamType, 15);
  EXPECT_EQ(menu->GetFloatingGauge(3)->hidden, 1);
  EXPECT_EQ(menu->GetFloatingGauge(4)->teamCheck, 1);
  EXPECT_FALSE(menu->GetFloatingGauge(5)->nameShown);
}

TEST_F(HudFeedPartyTest, AReleasedLockOnKeepsItsLastPlaceHidden) {
  const HudFeedCamera camera = FrontCamera();
  const float target[3] = {1.0f, 0.0f, 4.0f};
  FeedLockOnSight(&target, &camera);
  const MenuMan::TargetSite& site = menu->GetTargetSite();
  EXPECT_TRUE(site.visible);
  EXPECT_FLOAT_EQ(site.x, (0.25f * 0.5f + 0.5f) * 1280.0f);
  EXPECT_FLOAT_EQ(site.y, 360.0f);
  EXPECT_FLOAT_EQ(site.z, 4.0f);
  EXPECT_EQ(site.targetId, -1);
  FeedLockOnSight(nullptr, &camera);
  EXPECT_FALSE(site.visible);
  EXPECT_FLOAT_EQ(site.x, (0.25f * 0.5f + 0.5f) * 1280.0f);
  EXPECT_FLOAT_EQ(site.z, 1.0f);  // the projection's depth, z / w x 0.5 + 0.5
  const float behind[3] = {0.0f, 0.0f, -4.0f};
  FeedLockOnSight(&behind, &camera);
  EXPECT_FALSE(site.visible);
  EXPECT_FLOAT_EQ(site.x, 0.0f);
  EXPECT_FLOAT_EQ(site.z, 0.0f);
}

TEST_F(HudFeedPartyTest, EnemyGaugesStandAtTheirDummyPolygonOrAboveTheCharacter) {
  const float nan = std::nanf("");
  const auto anchor = [](float x, float y, float z, bool dummy) {
    HudEnemyAnchor a;
    a.position[0] = x, a.position[1] = y, a.position[2] = z;
    a.dummyPoly = dummy;
    return a;
  };
  party.enemies[7] = anchor(0.0f, 0.0f, 10.0f, true);    // at its dummy polygon
  party.enemies[8] = anchor(0.0f, 0.0f, 10.0f, false);   // up axis and camera up: 2 higher
  party.enemies[9] = anchor(0.0f, 0.0f, -10.0f, true);   // behind the camera
  party.enemies[11] = anchor(nan, 0.0f, 10.0f, true);    // not finite
  // 10 resolves to no character.
  const HudFeedCamera camera = FrontCamera();
  const struct {
    tl_int32 handle;
    const HudFeedCamera* camera;
    tl_uint8 onScreen;
    float x, y, depth;
  } cases[] = {
      {7, &camera, 1, 640.0f, 360.0f, 10.0f},
      {8, &camera, 1, 640.0f, (-0.2f * 0.5f + 0.5f) * 720.0f, 10.0f},
      {9, &camera, 0, 0.0f, 0.0f, 0.0f},
      {10, &camera, 0, 0.0f, 0.0f, 0.0f},
      {11, &camera, 0, 0.0f, 0.0f, 0.0f},
      {7, nullptr, 0, 0.0f, 0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    for (tl_int32 i = 0; i < EnemyGaugeSlots::kSlots; ++i) menu->GetEnemyGaugeRecord(i)->Free();
    menu->ShowEnemyGauge(c.handle);
    EnemyGaugeRecord* r = menu->GetEnemyGaugeRecord(0);
    ASSERT_EQ(r->chrHandle, c.handle);
    r->onScreen = 1;
    FeedEnemyGaugeRecords(c.camera);
    EXPECT_EQ(r->onScreen, c.onScreen) << c.handle;
    EXPECT_NEAR(r->x, c.x, 1e-3f) << c.handle;
    EXPECT_NEAR(r->y, c.y, 1e-3f) << c.handle;
    EXPECT_NEAR(r->depth, c.depth, 1e-3f) << c.handle;
    // A free record is left as it is.
    EXPECT_EQ(menu->GetEnemyGaugeRecord(1)->onScreen, 0);
    EXPECT_EQ(menu->GetEnemyGaugeRecord(1)->chrHandle, -1);
  }
}

TEST_F(HudFeedPartyTest, VanishedPlayersBrokenCamerasAndZeroWLeaveRecordsInvalid) {
  const float nan = std::nanf("");
  HudFeedCamera broken = FrontCamera();
  broken.view[0][0] = nan;
  HudFeedCamera flat = FrontCamera();
  flat.projection[2][3] = 0.0f;  // w = 0
  HudFeedCamera nanWorld = FrontCamera();
  nanWorld.world[1][1] = nan;
  const struct {
    const HudFeedCamera* camera;
    bool present;
    float anchorZ;
    tl_uint8 valid;
    bool sight;
  } cases[] = {
      {nullptr, true, 10.0f, 0, false},    // no camera
      {&broken, true, 10.0f, 1, false},    // a NaN view: not projected
      {&flat, true, 10.0f, 1, false},      // w = 0: not projected
      {&nanWorld, true, 10.0f, 1, true},   // a NaN up axis: the gauge's point only
      {&flat, false, 10.0f, 0, false},     // the character vanished between frames
      {&broken, true, nan, 1, false},
  };
  for (const auto& c : cases) {
    party.players.clear();
    party.present.clear();
    Member(c.anchorZ);
    party.present[0] = c.present;
    FeedFloatingPlayerRecords(c.camera);
    const FloatingPlayerRecord* r = menu->GetFloatingGauge(0);
    EXPECT_EQ(r->valid, c.valid);
    EXPECT_FLOAT_EQ(r->depth, -1.0f);
    EXPECT_FALSE(r->nameShown);
    const float target[3] = {0.0f, 0.0f, c.anchorZ};
    FeedLockOnSight(&target, c.camera);
    EXPECT_EQ(menu->GetTargetSite().visible, c.sight);
  }
}

}  // namespace
}  // namespace NS_ZARN::hudtest
