// The lock-on manager built so far: the score, the outer range's blending toward the
// LockCamParam row, the lock and cancel requests with the camera notifications, the
// node list's references on action points, and its creation by the character manager.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/WorldChrSubMans.h"
#include "Source/Combat/ActPntManImp.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/LockCamParamRows.h"

namespace {

using namespace NS_ZARN;

class CamRecorder : public LockTgtCamLinks {
 public:
  void NotifyLockRefused(ChrCam*) override { ++refused; }
  void NotifyNoLockTarget(ChrCam*) override { ++noTarget; }
  int refused = 0;
  int noTarget = 0;
};

class ParamScope {
 public:
  ParamScope() { EXPECT_TRUE(CreateParamManagers()); }
  ~ParamScope() {
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  bool Load(const std::map<std::uint32_t, paramgen::LockCamRow>& rows) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::LockCamParamTable(rows));
    return ParamMan::GetInstance()->LoadParam(u"LockCamParam", bytes.data(), static_cast<tl_uint32>(bytes.size())) !=
           nullptr;
  }
};

// A world character manager without a field whose focus is one enemy: the locking
// character. Making the manager makes the lock-on and action-point managers.
class LockerScope {
 public:
  LockerScope() : man(nullptr) {
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000001, u"c2300", 0, nullptr, -1, -1);
    man.SetDebugSelection(chr);
  }
  ~LockerScope() {
    man.SetDebugSelection(nullptr);
    TLDelete(chr);
  }
  WorldChrManImp man;
  EnemyIns* chr = nullptr;
};

paramgen::LockCamRow RangeRow(float range) {
  paramgen::LockCamRow row;
  row.lockRange = range;
  return row;
}

TEST(LockTgtMan, ScoreWithDefaults) {
  LockTgtManImp lock;
  EXPECT_FLOAT_EQ(lock.CalcLockScore(5.0f, 1.0f), 20.0f);
  EXPECT_FLOAT_EQ(lock.CalcLockScore(5.0f, -1.0f), 10.0f);
  EXPECT_FLOAT_EQ(lock.CalcLockScore(20.0f, 1.0f), -5.0f);
  // A negative distance counts as 0; the front bonus grows with the cosine up to its cap.
  EXPECT_FLOAT_EQ(lock.CalcLockScore(-3.0f, -1.0f), 15.0f);
  EXPECT_LT(lock.CalcLockScore(5.0f, 0.0f), lock.CalcLockScore(5.0f, 0.5f));
  EXPECT_FLOAT_EQ(lock.CalcLockScore(5.0f, 0.9f), 20.0f);
}

TEST(LockTgtMan, OuterRadiusEasesTowardRowZeroWithOrWithoutLocker) {
  ParamScope params;
  ASSERT_TRUE(params.Load({{0, RangeRow(25.0f)}, {7, RangeRow(5.0f)}}));
  {
    LockTgtManImp lock;
    lock.Update(0.1f, nullptr);
    EXPECT_FLOAT_EQ(lock.ChrLockRangeMaxRadius, 16.0f);
    lock.Update(0.1f, nullptr);
    EXPECT_NEAR(lock.ChrLockRangeMaxRadius, 16.9f, 1e-5f);
  }
  {
    LockerScope locker;
    LockTgtManImp* lock = LockTgtManImp::GetInstance();
    ASSERT_NE(lock, nullptr);
    lock->Update(0.1f, nullptr);
    EXPECT_FLOAT_EQ(lock->ChrLockRangeMaxRadius, 16.0f);
    lock->Update(0.1f, nullptr);
    EXPECT_NEAR(lock->ChrLockRangeMaxRadius, 16.9f, 1e-5f);
  }
  EXPECT_EQ(LockTgtManImp::GetInstance(), nullptr);
  EXPECT_EQ(ActPntManImp::GetInstance(), nullptr);

  // The debug id wins over the map's; an unknown id falls back to row 0.
  LockTgtManImp lock;
  lock.MapLockCamParamId = 7;
  lock.Update(0.1f, nullptr);
  EXPECT_FLOAT_EQ(lock.ChrLockRangeMaxRadius, 14.0f);
  lock.LockCamParamId = 99;
  lock.Update(0.1f, nullptr);
  EXPECT_FLOAT_EQ(lock.ChrLockRangeMaxRadius, 14.0f + 1.1f);
  EXPECT_FLOAT_EQ(lock.GetCamParamLockRange(7), 5.0f);
  EXPECT_FLOAT_EQ(lock.GetCamParamLockRange(1), 25.0f);
}

TEST(LockTgtMan, NoTableLeavesRadius) {
  LockTgtManImp lock;
  lock.ChrLockRangeMaxRadius = 12.0f;
  lock.Update(0.1f, nullptr);
  EXPECT_FLOAT_EQ(lock.ChrLockRangeMaxRadius, 12.0f);
  EXPECT_FLOAT_EQ(lock.GetCamParamLockRange(1), 12.0f);
  ParamScope params;
  ASSERT_TRUE(params.Load({{3, RangeRow(25.0f)}}));  // neither the id nor row 0
  EXPECT_FLOAT_EQ(lock.GetCamParamLockRange(1), 12.0f);
  lock.Update(0.1f, nullptr);
  EXPECT_FLOAT_EQ(lock.ChrLockRangeMaxRadius, 12.0f);
}

TEST(LockTgtMan, RequestsAndNotifications) {
  CamRecorder cam;
  SetLockTgtCamLinks(&cam);
  ChrCam* camera = reinterpret_cast<ChrCam*>(&cam);  // only handed back to the links
  {
    LockerScope locker;
    LockTgtManImp& lock = *LockTgtManImp::GetInstance();
    lock.chrCam = camera;

    // A press with no candidate: off, the no-target notification once.
    lock.lockRequest = 1;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(lock.IsLockMode, 0);
    EXPECT_EQ(lock.lockRequest, 0);
    EXPECT_EQ(lock.GetLockTarget(), nullptr);
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(cam.noTarget, 1);
    EXPECT_EQ(cam.refused, 0);

    // Without the camera lock switch no notification.
    lock.CamLockEnabled = false;
    lock.lockRequest = 1;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(cam.noTarget, 1);
    lock.CamLockEnabled = true;

    // Lock mode disabled: the refusal, never the lock.
    lock.LockModeEnabled = false;
    lock.lockRequest = 1;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(cam.refused, 1);
    EXPECT_EQ(cam.noTarget, 1);
    EXPECT_EQ(lock.IsLockMode, 0);
    EXPECT_EQ(lock.lockRequest, 0);
    lock.LockModeEnabled = true;

    // The cancel request clears the press before it is adopted.
    lock.lockRequest = 1;
    lock.cancelRequest = 1;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(lock.cancelRequest, 0);
    EXPECT_EQ(cam.noTarget, 1);
  }
  {
    // Without a locking character nothing past the requests runs: the press stays.
    LockTgtManImp lock;
    lock.chrCam = camera;
    lock.lockRequest = 1;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(lock.IsLockMode, 1);
    EXPECT_EQ(cam.noTarget, 1);
    lock.LockModeEnabled = false;
    lock.Update(0.1f, nullptr);
    EXPECT_EQ(cam.refused, 2);
    EXPECT_EQ(lock.IsLockMode, 0);
  }
  SetLockTgtCamLinks(nullptr);
}

TEST(LockTgtMan, NodesHoldTheirPoints) {
  ActPntManImp points;
  LockTgtManImp* owned = new LockTgtManImp();
  LockTgtManImp& lock = *owned;
  std::vector<ActPnt*> made;
  std::vector<LockTgtNode*> nodes;
  for (tl_int32 i = 0; i < 65; ++i) {
    made.push_back(points.AddPoint(0x10000002));
    nodes.push_back(lock.AppendNode(made.back()));
    ASSERT_NE(nodes.back(), nullptr);
    EXPECT_EQ(made.back()->refCount, 2);
  }
  EXPECT_EQ(nodes[63]->flags & LockTgtNode::kHeap, 0);
  EXPECT_NE(nodes[64]->flags & LockTgtNode::kHeap, 0);
  EXPECT_EQ(nodes[0]->invisibleTimer, lock.InvisibleLockTimeout);
  EXPECT_EQ(lock.CountNodes(), 65);

  // Every slot lets go: the points live on while their nodes do.
  for (ActPnt* p : made) points.ReleasePoint(p);
  points.Update();
  EXPECT_EQ(points.CountPoints(), 65);

  // Dropping nodes (middle, heap tail, head) frees their points in the next update.
  lock.RemoveNode(nodes[10]);
  lock.RemoveNode(nodes[64]);
  lock.RemoveNode(nodes[0]);
  EXPECT_EQ(lock.CountNodes(), 62);
  EXPECT_EQ(lock.GetHead(), nodes[1]);
  points.Update();
  EXPECT_EQ(points.CountPoints(), 62);
  // The freed pool node is reused before the heap.
  ActPnt* fresh = points.AddPoint(0x10000003);
  LockTgtNode* again = lock.AppendNode(fresh);
  EXPECT_TRUE(again == nodes[0] || again == nodes[10]);
  // The manager's teardown drops every reference.
  delete owned;
  points.Update();
  EXPECT_EQ(points.CountPoints(), 1);  // only the fresh point's slot reference is left
}

// A world of standalone enemies: the locker (team 1) at the origin facing +z, enemies of
// team 3 resolved by handle, the camera at the origin looking along +z.
class WorldLinks : public CamRecorder {
 public:
  ChrIns* FindChr(tl_int32 handle) override {
    auto it = chrs.find(handle);
    return it == chrs.end() ? nullptr : it->second;
  }
  tl_int32 GetTeamType(ChrIns* chr) override { return teams.count(chr) ? teams[chr] : 3; }
  void GetBody(ChrIns*, Vec4* position, tl_float32* height, Vec4* facing) override {
    *position = Vec4{0, 0, 0, 1};
    *height = 0.0f;
    *facing = Vec4{0, 0, 1, 0};
  }
  void SetLockOnState(ChrIns*, bool on, const Vec4*) override { lockedOn = on; }
  void GetCameraStick(tl_float32* x, tl_float32* y) override {
    *x = stickX;
    *y = stickY;
  }
  // Identity view and projection: a point's screen position is its (x, y).
  bool GetCamMatrices(ChrCam*, Mtx44* view, Mtx44* projection, tl_float32* nearDistance) override {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) view->m[r][c] = projection->m[r][c] = r == c ? 1.0f : 0.0f;
    *nearDistance = 0.1f;
    return true;
  }
  bool GetCamWorldMatrix(ChrCam* cam, Mtx44* out) override {
    if (!cam || !hasCamera) return false;
    *out = camera;
    return true;
  }
  tl_float32 stickX = 0.0f;
  tl_float32 stickY = 0.0f;
  bool hasCamera = false;
  Mtx44 camera = {};
  std::map<tl_int32, ChrIns*> chrs;
  std::map<ChrIns*, tl_int32> teams;
  bool lockedOn = false;
};

class LockWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    SetLockTgtCamLinks(&links);
    locker = new LockerScope();
    links.teams[locker->chr] = 1;
    lock = LockTgtManImp::GetInstance();
    points = ActPntManImp::GetInstance();
    ASSERT_NE(lock, nullptr);
    ASSERT_NE(points, nullptr);
    lock->chrCam = reinterpret_cast<ChrCam*>(&links);
  }
  void TearDown() override {
    delete locker;
    for (EnemyIns* e : enemies) TLDelete(e);
    SetLockTgtCamLinks(nullptr);
  }
  // An enemy with one lockable point at the position.
  ActPnt* Enemy(float x, float y, float z, tl_uint8 lockRadius = 0, tl_int32 team = 3) {
    const tl_int32 handle = 0x10000100 + static_cast<tl_int32>(enemies.size());
    EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, handle, u"c2300", 0, nullptr, -1, -1);
    enemies.push_back(e);
    links.chrs[handle] = e;
    links.teams[e] = team;
    ActPnt* p = points->AddPoint(handle);
    p->position = Vec4{x, y, z, 1};
    p->lockRadius = lockRadius;
    p->flags = ActPnt::kLockable;
    return p;
  }
  void Step(float dt = 0.25f) {
    points->Update();
    lock->Update(dt, nullptr);
  }
  ActPnt* Target() const {
    LockTgtNode* n = lock->GetLockTarget();
    return n ? n->point : nullptr;
  }

  WorldLinks links;
  LockerScope* locker = nullptr;
  LockTgtManImp* lock = nullptr;
  ActPntManImp* points = nullptr;
  std::vector<EnemyIns*> enemies;
};

TEST_F(LockWorld, GatheringStopsAtTheSummedRadius) {
  lock->LockRangeRadiusBonus = 0.5f;
  ActPnt* edge = Enemy(0, 0, 17.5f, 2);     // exactly 15 + 0.5 + 2: not gathered
  ActPnt* inside = Enemy(0, 0, 17.4f, 2);   // gathered
  Enemy(0, 0, 3, 0, 1);                     // a friend of the locker's team
  ActPnt* hidden = Enemy(0, 0, 2);
  hidden->flags = 0;                        // not lockable
  Step();
  ASSERT_EQ(lock->CountNodes(), 1);
  EXPECT_EQ(lock->GetHead()->point, inside);
  (void)edge;
  // A point whose owner is gone leaves the list.
  links.chrs.erase(inside->owner);
  Step();
  EXPECT_EQ(lock->CountNodes(), 0);
}

TEST_F(LockWorld, PressLocksTheBestAndTiesGoToTheEarlierPoint) {
  Enemy(0, 0, 12);                    // farther: lower score
  ActPnt* first = Enemy(3, 0, 4);
  Enemy(-3, 0, 4);                    // the same score as the first
  lock->lockRequest = 1;
  Step();
  EXPECT_EQ(lock->IsLockMode, 1);
  EXPECT_EQ(lock->lockRequest, 1);
  EXPECT_EQ(Target(), first);
  EXPECT_TRUE(links.lockedOn);
  EXPECT_EQ(links.noTarget, 0);
  // Pressing again turns it off.
  lock->lockRequest = 0;
  Step();
  EXPECT_EQ(lock->IsLockMode, 0);
  EXPECT_EQ(Target(), nullptr);
  EXPECT_FALSE(links.lockedOn);
}

TEST_F(LockWorld, OccludedTargetHoldsOrTimesOut) {
  ActPnt* near = Enemy(0, 0, 3);
  ActPnt* far = Enemy(0, 0, 8);
  lock->lockRequest = 1;
  Step();
  ASSERT_EQ(Target(), near);
  // Without a physics world the occlusion flag keeps the value it is given.
  LockTgtNode* nearNode = lock->GetLockTarget();
  nearNode->flags |= LockTgtNode::kOccluded;
  for (int i = 0; i < 20; ++i) Step();
  EXPECT_EQ(Target(), near);

  lock->InvisibleTimeoutEnabled = true;
  for (int i = 0; i < 7; ++i) Step();  // 1.75 s occluded
  EXPECT_EQ(Target(), near);
  Step();                              // 2.0 s: passes on
  EXPECT_EQ(Target(), far);
  EXPECT_EQ(lock->IsLockMode, 1);
  // The occluded node is never chosen again while it stays occluded.
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(Target(), far);
}

TEST_F(LockWorld, LostTargetEndsTheLockWithoutAutoChange) {
  ActPnt* a = Enemy(0, 0, 3);
  Enemy(0, 0, 6);
  lock->AutoChangeEnabled = false;
  lock->lockRequest = 1;
  Step();
  ASSERT_EQ(Target(), a);
  a->flags = 0;  // no longer lockable: it leaves the gathered set
  Step();
  EXPECT_EQ(lock->IsLockMode, 0);
  EXPECT_EQ(Target(), nullptr);
}

TEST_F(LockWorld, BulletTargetByTheRowRange) {
  ActPnt* near = Enemy(0, 0, 3);
  Enemy(0, 0, 8);
  Step();
  ASSERT_EQ(lock->CountNodes(), 2);
  // Without the table the outer radius: the better-scoring near one, occluded or not.
  for (LockTgtNode* n = lock->GetHead(); n; n = n->next) n->flags |= LockTgtNode::kOccluded;
  LockTgtNode* found = lock->FindBulletTarget(1, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->point, near);
  ParamScope params;
  ASSERT_TRUE(params.Load({{1, RangeRow(2.0f)}, {2, RangeRow(5.0f)}}));
  EXPECT_EQ(lock->FindBulletTarget(1, nullptr), nullptr);  // 3 m is beyond 2
  found = lock->FindBulletTarget(2, nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->point, near);
  // The nodes keep the values of the last update.
  EXPECT_FLOAT_EQ(lock->GetHead()->chrDistance, 3.0f);
}

// A row of enemies at x = 0..4 in front of the locker; locked onto x = 0.
class LockSwitch : public LockWorld {
 protected:
  void SetUp() override {
    LockWorld::SetUp();
    for (int i = 0; i < 5; ++i) row.push_back(Enemy(static_cast<float>(i), 0, 5));
    lock->lockRequest = 1;
    Step();
    ASSERT_EQ(Target(), row[0]);
  }
  int Index() const {
    for (size_t i = 0; i < row.size(); ++i)
      if (Target() == row[i]) return static_cast<int>(i);
    return -1;
  }
  std::vector<ActPnt*> row;
};

TEST_F(LockSwitch, HeldStickSwitchesAtOnceThenEveryHalfSecond) {
  links.stickX = 1.0f;
  Step(0.125f);
  EXPECT_EQ(Index(), 1);  // at once, to the nearest on that side
  for (int i = 0; i < 3; ++i) Step(0.125f);
  EXPECT_EQ(Index(), 1);
  Step(0.125f);            // 0.5 s held
  EXPECT_EQ(Index(), 2);
  // Below 0.5 re-arms at once.
  links.stickX = 0.4f;
  Step(0.125f);
  links.stickX = 1.0f;
  Step(0.125f);
  EXPECT_EQ(Index(), 3);
  // Partly over (0.9) never switches; back to the left at full deflection.
  links.stickX = 0.9f;
  for (int i = 0; i < 10; ++i) Step(0.125f);
  EXPECT_EQ(Index(), 3);
  links.stickX = -1.0f;
  Step(0.125f);
  EXPECT_EQ(Index(), 2);
  // Occluded nodes are passed over.
  links.stickX = 0.0f;
  Step(0.125f);
  for (LockTgtNode* n = lock->GetHead(); n; n = n->next)
    if (n->point == row[1]) n->flags |= LockTgtNode::kOccluded;
  links.stickX = -1.0f;
  Step(0.125f);
  EXPECT_EQ(Index(), 0);
}

TEST_F(LockSwitch, FlickNeedsShortAndStrongDeflection) {
  lock->FlickSwitchEnabled = true;
  struct Case {
    int frames;
    float peak;
    int expected;
  };
  // FlickFrames 5, FlickStrength 0.8.
  const Case cases[] = {{6, 1.0f, 0}, {5, 0.79f, 0}, {5, 0.8f, 1}, {1, 1.0f, 2}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.frames; ++i) {
      links.stickX = i == c.frames / 2 ? c.peak : 0.5f;
      Step();
    }
    links.stickX = 0.0f;
    Step();
    EXPECT_EQ(Index(), c.expected) << c.frames << " frames, peak " << c.peak;
  }
  // Held over without release never switches in flick mode.
  links.stickX = 1.0f;
  for (int i = 0; i < 8; ++i) Step();
  EXPECT_EQ(Index(), 2);
}

// ---- the debug page and view

TEST(LockTgtDebugPage, ThePageOffersTheTunablesAndTheListCount) {
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    LockTgtManImp paged(root);
    DbgMenuItemNode* page = paged.GetDebugPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(root->GetChildCount(), 1u);
    // 1 lock switch, 6 separators, 3 flick, 4 height and sight, 12 range, 3 parameter
    // id, the list count and the 15 switches.
    EXPECT_EQ(page->GetChildCount(), 45u);
    dbgmenutest::RecordingDraw draw;
    page->GetChild(28)->Draw(draw, 0);
    ASSERT_EQ(draw.lines.size(), 1u);
    EXPECT_EQ(draw.lines[0], u"LockTgtListNum:《0》");
  }
  EXPECT_EQ(root->GetChildCount(), 0u);
  delete root;
}

TEST(LockTgtDebugPage, ScoresPrintAsMaxMinOrTheirValue) {
  tl_wchar text[32];
  const struct {
    tl_float32 score;
    const char16_t* expected;
  } table[] = {{3.3687953e38f, u"sc:MAX"}, {-3.4028235e38f, u"sc:min"}, {12.345f, u"sc:12.35"}, {-1.0f, u"sc:-1.00"}};
  for (const auto& c : table) {
    LockTgtManImp::FormatScore(c.score, text, 32);
    EXPECT_EQ(std::u16string(text), c.expected);
  }
}

class SphereRecorder : public DmgDebugDraw {
 public:
  void Sphere(const Vec4& p, tl_float32 r, const Vec4& c) override { spheres.push_back({p, r, c}); }
  void Text(const Vec4&, tl_float32 x, tl_float32 y, const tl_wchar* text, const Vec4&) override {
    texts.push_back({x, y, text});
  }
  struct S {
    Vec4 p;
    tl_float32 r;
    Vec4 c;
  };
  struct T {
    tl_float32 x, y;
    std::u16string text;
  };
  std::vector<S> spheres;
  std::vector<T> texts;
};

TEST_F(LockWorld, TheDebugViewColoursNodesAndLabelsThoseInRange) {
  SphereRecorder draw;
  SetDmgDebugDraw(&draw);
  Enemy(0, 0, 5);
  Enemy(0, 0, 14, 0, 3)->position = Vec4{0, 0, -14, 1};  // behind and beyond the 4 m all-round range
  lock->lockRequest = 1;
  lock->DebugDraw = true;
  lock->DebugDrawTarget = true;
  Step();
  ASSERT_NE(Target(), nullptr);
  draw.spheres.clear();
  draw.texts.clear();
  Step();  // now the current target scores the maximum
  ASSERT_EQ(draw.spheres.size(), 3u);
  EXPECT_FLOAT_EQ(draw.spheres[0].r, 0.09f);
  EXPECT_FLOAT_EQ(draw.spheres[0].c.y, 0.5f) << "the visible current target (0, 0.5, 0.5)";
  EXPECT_FLOAT_EQ(draw.spheres[0].c.z, 0.5f);
  EXPECT_FLOAT_EQ(draw.spheres[1].c.x, 0.0f) << "out of range (0, 0, 0.5)";
  EXPECT_FLOAT_EQ(draw.spheres[1].c.y, 0.0f);
  EXPECT_FLOAT_EQ(draw.spheres[1].c.z, 0.5f);
  EXPECT_FLOAT_EQ(draw.spheres[2].r, 0.1f) << "the target marker";
  ASSERT_EQ(draw.texts.size(), 3u) << "only the node in range is labelled";
  EXPECT_EQ(draw.texts[0].text, u"sc:MAX");
  EXPECT_EQ(draw.texts[1].text, u"pt:5.0m/1.00");
  EXPECT_FLOAT_EQ(draw.texts[2].y, -14.0f);
  SetDmgDebugDraw(nullptr);
}

TEST_F(LockWorld, TheCharacterManagersStepRatesAgainstTheCameraMatrix) {
  Enemy(0, 0, 5);
  // The camera 10 m behind the character, looking along +z.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) links.camera.m[r][c] = r == c ? 1.0f : 0.0f;
  links.camera.m[3][2] = -10.0f;
  links.hasCamera = true;
  points->Update();
  StepWorldChrLockOn(0.25f, nullptr);
  ASSERT_NE(lock->GetHead(), nullptr);
  EXPECT_FLOAT_EQ(lock->GetHead()->camDistance, 15.0f);
  links.hasCamera = false;
  StepWorldChrLockOn(0.25f, nullptr);
  EXPECT_FLOAT_EQ(lock->GetHead()->camDistance, 5.0f) << "without a camera: the origin";
}

}  // namespace

namespace NS_ZARN {
namespace {

int g_lockTestCameraTag = 0;
int g_lockTestOtherTag = 0;

// The in-world step hands its camera over before the characters' managers exist: a manager
// made later takes it; a camera going away is let go of, by the manager and for later ones.
TEST(LockTgtGameCamera, AManagerMadeLaterTakesTheCameraHandedBefore) {
  LockTgtManImp::Destroy();
  ChrCam* const camera = reinterpret_cast<ChrCam*>(&g_lockTestCameraTag);
  ChrCam* const other = reinterpret_cast<ChrCam*>(&g_lockTestOtherTag);
  LockTgtManImp::SetGameCamera(camera);
  EXPECT_EQ(LockTgtManImp::Create()->chrCam, camera);
  LockTgtManImp::ForgetGameCamera(other);
  EXPECT_EQ(LockTgtManImp::GetInstance()->chrCam, camera) << "another camera's end changes nothing";
  LockTgtManImp::ForgetGameCamera(camera);
  EXPECT_EQ(LockTgtManImp::GetInstance()->chrCam, nullptr);
  LockTgtManImp::Destroy();
  EXPECT_EQ(LockTgtManImp::Create()->chrCam, nullptr) << "a forgotten camera is not handed on";
  LockTgtManImp::Destroy();
}

}  // namespace
}  // namespace NS_ZARN
