// The network forms: glide or warp toward each sample, the speed classes of the
// network form, HP from the packets, the received flags, the AI form's turn and the
// refusal of damaged status records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/WorldChrNetAiTable.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"
#include "tools/paramgen/SpEffectParamRow.h"

namespace chrtest {
namespace nettest {

using namespace NS_ZARN;

class Ctrl : public ChrCtrl {
 public:
  void UpdateMoveAndTurn(tl_float32, const Vec4&, const Vec4&, const Vec4&, const Vec4&, bool, bool, bool) override {}
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
};

class Links : public NetManipulatorLinks {
 public:
  void OnRemoteDeath(ChrIns&) override { ++deaths; }
  bool TakeAiPosition(tl_int32, Vec4* position, Vec4* angles) override {
    if (!positionNew) return false;
    positionNew = false;
    *position = aiPosition;
    *angles = aiAngles;
    return true;
  }
  void SetGameDataHp(ChrIns&, tl_int32 hp, tl_int32 maxHp) override { gameData = {hp, maxHp}; }
  bool GetHpBounds(const ChrIns& chr, tl_int32* least, tl_int32* most) override {
    if (!bounded) return NetManipulatorLinks::GetHpBounds(chr, least, most);
    *least = leastHp;
    *most = mostHp;
    return true;
  }
  bool AllowsPartAttachment(const ChrIns&) override { return attachAllowed; }
  const void* GetCarryingPart(const ChrCtrl&) override { return carrying ? &carrying : nullptr; }
  tl_int32 GetCurrentPartId(const ChrCtrl&) override { return currentPart; }
  bool IsOnPart(const void*, tl_int32, tl_float32 distance) override { return onPart && distance == 0.1f; }
  Vec4 GetAttachPoint(const ChrIns&) override { return attach; }
  void SetAttachPoint(ChrIns&, const Vec4& p) override { attach = p; }
  void SetAttachState(ChrIns&, tl_int32 state) override { chrAttachState = state; }
  int deaths = 0;
  std::pair<tl_int32, tl_int32> gameData = {-1, -1};
  bool bounded = false;
  tl_int32 leastHp = 1, mostHp = 0x7FFFFFFF;
  bool attachAllowed = false, carrying = false, onPart = false;
  tl_int32 currentPart = -1;
  Vec4 attach = {0.0f, 0.0f, 0.0f, 0.0f};
  tl_int32 chrAttachState = -1;
  bool positionNew = false;
  Vec4 aiPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 aiAngles = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct Character {
  Character() {
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl = new (16, TLGetDefaultHeap()) Ctrl();
    ctrl->chrIns = chr;
    chr->SetCtrl(ctrl);
    chr->maxHp = chr->hp = 100;
  }
  ~Character() { TLDelete(chr); }
  EnemyIns* chr;
  Ctrl* ctrl;
};

class NetManipulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNetManipulatorLinks(&links); }
  void TearDown() override { SetNetManipulatorLinks(nullptr); }
  Links links;
  Character c;
};

NetStatusSample At(tl_float32 x, tl_int32 hp = 100, tl_int32 ratio = 255) {
  NetStatusSample s;
  s.position = Vec4{x, 0.0f, 0.0f, 0.0f};
  s.hp = hp;
  s.hpRatio = ratio;
  return s;
}

tl_float32 Len(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(NetManipulatorTest, SamplesGlideAtPlausibleSpeedsAndWarpOtherwise) {
  struct Case {
    tl_float32 distance, sinceLast;
    bool warps;
  };
  const Case cases[] = {{3.0f, 0.5f, false}, {11.0f, 0.5f, true}, {3.0f, 2.5f, true}, {3.0f, 0.0f, true}};
  for (const Case& k : cases) {
    NetworkManipulator m;
    m.timeSincePacket = k.sinceLast;
    ASSERT_TRUE(m.QueueSample(At(k.distance)));
    m.Update(0.0f, c.ctrl);
    if (k.warps) {
      EXPECT_FLOAT_EQ(m.positionCorrection.x, k.distance);  // the whole jump in one step
      EXPECT_FALSE(m.warpPending);
      EXPECT_EQ(Len(m.followVelocity), 0.0f);
    } else {
      EXPECT_FLOAT_EQ(Len(m.followVelocity), 5.0f);  // 3 / (1.2 x 0.5)
    }
    EXPECT_TRUE(m.TakePositionReceived());
  }
}

TEST_F(NetManipulatorTest, SpeedClassesWaitForTheCurrentClassToLast) {
  NetworkManipulator m;
  m.SetPositionCorrection(Vec4{0.05f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(m.speedClass, 1);
  EXPECT_FLOAT_EQ(Len(m.moveDir), 0.5f);
  m.speedClassTimer = 0.15f;
  m.SetPositionCorrection(Vec4{0.25f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(m.speedClass, 1);
  EXPECT_FALSE(m.dashRequest);
  m.speedClassTimer = 0.25f;
  m.SetPositionCorrection(Vec4{0.25f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(m.speedClass, 3);
  EXPECT_TRUE(m.dashRequest);
  EXPECT_FLOAT_EQ(Len(m.moveDir), 1.0f);
  // Stopping takes effect at once.
  m.SetPositionCorrection(Vec4{0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(m.speedClass, 0);
  EXPECT_FALSE(m.dashRequest);
}

TEST_F(NetManipulatorTest, HpFollowsThePacketsAndKillsOnce) {
  NetworkManipulator m;
  m.QueueSample(At(0.0f, 40, 51));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(c.chr->maxHp, 200);
  EXPECT_EQ(c.chr->hp, 40);
  m.QueueSample(At(0.0f, 40, 0));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(c.chr->maxHp, 10200);
  m.QueueSample(At(0.0f, 0, 0));
  m.Update(0.0f, c.ctrl);
  m.QueueSample(At(0.0f, 0, 0));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(c.chr->hp, 0);
  EXPECT_EQ(links.deaths, 1);
  // The game data follows; the maximum stays what it was (0 HP says nothing of it).
  EXPECT_EQ(c.chr->maxHp, 10200);
  EXPECT_EQ(links.gameData, (std::pair<tl_int32, tl_int32>{0, 10200}));
}

// What a peer's status records may say of its character's HP: within the maximum HP the
// character can have (here 50 to 2000), the values are taken; a pair that no such maximum
// gives is dropped whole (HP and maximum stay, the record's position is still taken).
TEST_F(NetManipulatorTest, ReceivedHpOutsideWhatTheCharacterCanHaveIsDropped) {
  links.bounded = true;
  links.leastHp = 50;
  links.mostHp = 2000;
  struct Case {
    const char* what;
    tl_int32 hp, ratio;
    bool taken;
    tl_int32 maxHp, hpAfter;  // when taken
    int deaths;
  };
  const Case cases[] = {
      {"a plain record", 40, 51, true, 200, 40, 0},
      {"full HP at the most", 2000, 255, true, 2000, 2000, 0},
      {"a low HP of a large maximum (the ratio truncated to 1)", 5, 1, true, 1275, 5, 0},
      {"HP 65535 with the ratio 1", 65535, 1, false, 0, 0, 0},
      {"full HP above the most", 2001, 255, false, 0, 0, 0},
      {"a maximum below the least", 10, 255, false, 0, 0, 0},
      {"the ratio 0 of an HP whose maximum would lie above the most", 10, 0, false, 0, 0, 0},
      {"HP 0 with a ratio above 0", 0, 200, false, 0, 0, 0},
      {"a ratio above the byte", 100, 256, false, 0, 0, 0},
      {"HP 0 with the ratio 0: dead, the maximum kept", 0, 0, true, 100, 0, 1},
  };
  for (const Case& k : cases) {
    Character fresh;
    NetworkManipulator m;
    const int deathsBefore = links.deaths;
    links.gameData = {-1, -1};
    ASSERT_TRUE(m.QueueSample(At(1.0f, k.hp, k.ratio))) << k.what;
    m.Update(0.0f, fresh.ctrl);
    EXPECT_TRUE(m.TakePositionReceived()) << k.what << ": the record's position is taken either way";
    EXPECT_EQ(fresh.chr->maxHp, k.taken ? k.maxHp : 100) << k.what;
    EXPECT_EQ(fresh.chr->hp, k.taken ? k.hpAfter : 100) << k.what;
    EXPECT_EQ(m.droppedHp, k.taken ? 0 : 1) << k.what;
    EXPECT_EQ(links.gameData.first, k.taken ? k.hp : -1) << k.what << ": the game data follows what is taken only";
    EXPECT_EQ(links.deaths - deathsBefore, k.deaths) << k.what;
  }
}

// A character that arrived without HP (0) is still killed by the first record that says
// HP 0, and only by the first.
TEST_F(NetManipulatorTest, TheFirstZeroHpRecordKillsACharacterThatCameWithoutHp) {
  NetworkManipulator m;
  c.chr->hp = 0;
  for (int i = 0; i < 3; ++i) {
    m.QueueSample(At(0.0f, 0, 0));
    m.Update(0.0f, c.ctrl);
  }
  EXPECT_EQ(links.deaths, 1);
  EXPECT_EQ(c.chr->maxHp, 100);
  // Back above 0 and down again: a second death.
  m.QueueSample(At(0.0f, 60, 153));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(c.chr->hp, 60);
  m.QueueSample(At(0.0f, 0, 0));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(links.deaths, 2);
}

// The bounds and the maxima they allow, without the characters.
TEST(NetHpRecord, MaximaOfHpAndRatioWithinBounds) {
  struct Case {
    tl_int32 hp, ratio, least, most, current, maxHp;
  };
  const Case cases[] = {
      {40, 51, 1, 0x7FFFFFFF, 100, 200},     {40, 0, 1, 0x7FFFFFFF, 100, 10200},
      {65535, 1, 1, 0x7FFFFFFF, 100, 16711425}, {65535, 1, 1, 5000, 100, 0},
      {0, 0, 1, 5000, 700, 700},             {0, 0, 1, 5000, 0, 1},
      {0, 3, 1, 5000, 700, 0},               {-1, 10, 1, 5000, 700, 0},
      {100, 255, 1, 99, 100, 0},             {100, 255, 101, 5000, 100, 0},
      {100, 255, 100, 100, 100, 100},        {7, 0, 1, 1785, 100, 1785},
      {7, 0, 1, 1784, 100, 0},               {300, 100, 1, 760, 100, 760},      {300, 100, 1, 700, 100, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(NetMaxHpOfRecord(k.hp, k.ratio, k.least, k.most, k.current), k.maxHp)
        << k.hp << "/" << k.ratio << " in " << k.least << ".." << k.most;
  }
  // Without the parameter rows nothing is bounded.
  tl_int32 least = -1, most = -1;
  EXPECT_FALSE(NetHpBoundsForLevel(10, &least, &most));
}

// The bounds from the rows: the HP curve (graph 100: 0, 8, 16, 32, 99 to 0, 100, 300, 500,
// 1000), two starting classes (level 4 with vitality 10, level 6 with 14) and the
// special effects' maximum-HP rates (1.25, 1.5 and 0.5 count; 0 and a negative rate do not).
TEST(NetHpBounds, TheLevelBoundsTheVitalityAndTheRatesScaleTheCurve) {
  ASSERT_TRUE(CreateParamManagers());
  std::vector<ParamResCap*> tables;
  auto load = [&](const char16_t* name, const paramgen::ParamTable& table) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
    tables.push_back(ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size())));
    ASSERT_NE(tables.back(), nullptr);
  };
  paramgen::RuleRow graph(paramgen::CalcCorrectGraphType());
  const double stages[5] = {0, 8, 16, 32, 99}, outs[5] = {0, 100, 300, 500, 1000};
  for (int i = 0; i < 5; ++i) {
    graph.Set("stageStat" + std::to_string(i), stages[i]).Set("stageOut" + std::to_string(i), outs[i]);
  }
  load(u"CalcCorrectGraph", paramgen::RuleParamTable(paramgen::CalcCorrectGraphType(), {{100, graph}}));
  paramgen::RuleRow first(paramgen::CharaInitParamType()), second(paramgen::CharaInitParamType());
  first.Set("baseLevel", 4).Set("baseVitality", 10);
  second.Set("baseLevel", 6).Set("baseVitality", 14);
  load(u"CharaInitParam", paramgen::RuleParamTable(paramgen::CharaInitParamType(), {{2400, first}, {2401, second}}));
  paramgen::ParamTable effects;
  effects.typeName = "SP_EFFECT_PARAM_ST";
  effects.version = 3;
  const float rates[] = {1.25f, 1.5f, 0.5f, 0.0f, -2.0f, 1.0f};
  for (std::uint32_t i = 0; i < sizeof rates / sizeof rates[0]; ++i) {
    effects.rows.push_back({100 + i, "e" + std::to_string(i), paramgen::SpEffectRow().F32(228, rates[i]).Get().Get()});
  }
  load(u"SpEffectParam", effects);

  struct Case {
    const char* what;
    tl_int32 level, least, most;
  };
  const Case cases[] = {
      // Vitality 10 (the least start) to 18 (14 + 4): the curve 150 to 325.
      {"level 10", 10, 75, 610},        // 150 x 0.5, 325 x 1.875 rounded up
      {"level 5, the first class only", 5, 75, 329},  // vitality 10 to 11: 175 x 1.875
      {"level 200, vitality at most 99", 200, 75, 1875},
      {"an unknown level", -1, 75, 1875},
      {"a level below every class", 2, 1, 1875},  // any vitality: the curve from 0
  };
  for (const Case& k : cases) {
    tl_int32 least = -1, most = -1;
    ASSERT_TRUE(NetHpBoundsForLevel(k.level, &least, &most)) << k.what;
    EXPECT_EQ(least, k.least) << k.what;
    EXPECT_EQ(most, k.most) << k.what;
  }
  for (ParamResCap* table : tables) ParamMan::GetInstance()->ReleaseParam(table);
  DestroyParamManagers();
}

TEST_F(NetManipulatorTest, TakeWarpPlacesAtTheReceivedPositionOnly) {
  NetworkManipulator m;
  Vec4 p = {9.0f, 9.0f, 9.0f, 9.0f}, a = {};
  m.Update(0.0f, c.ctrl);  // the controller is known from now on
  EXPECT_FALSE(m.TakeWarp(&p, &a, 0));
  EXPECT_EQ(p.x, 9.0f);
  NetStatusSample s = At(4.0f);
  s.angles = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  m.QueueSample(s);
  ASSERT_TRUE(m.TakeWarp(&p, &a, 0));
  EXPECT_EQ(p.x, 4.0f);
  EXPECT_EQ(a.y, 1.0f);
  EXPECT_EQ(Len(m.positionCorrection), 0.0f);
  EXPECT_EQ(Len(m.lookAngles), 0.0f);
  EXPECT_TRUE(m.positionReceived);  // still there for the character's own take
}

TEST_F(NetManipulatorTest, MovingPartsAttachThenFollowThePartRelativePoint) {
  NetworkManipulator m;
  m.timeSincePacket = 0.5f;
  NetStatusSample s = At(3.0f);
  s.onMovingPart = true;
  s.mapPartIndex = 2;
  s.partPoint = Vec4{0.5f, 0.0f, 0.0f, 0.0f};
  // Not allowed to attach: the packet's own state stands, the point is the world one.
  m.QueueSample(s);
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(links.chrAttachState, 1);
  EXPECT_FALSE(m.attachValid);
  EXPECT_EQ(m.netPosition.x, 3.0f);

  // Allowed, on the part: the first packet attaches (state 2) at the part point, the
  // next follows the part-relative point from the character's attach point.
  links.attachAllowed = links.carrying = links.onPart = true;
  m.QueueSample(s);
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(links.chrAttachState, 2);
  EXPECT_TRUE(m.attachValid);
  EXPECT_EQ(links.attach.x, 0.5f);
  links.attach = Vec4{0.2f, 0.0f, 0.0f, 0.0f};
  s.partPoint = Vec4{0.6f, 0.0f, 0.0f, 0.0f};
  m.timeSincePacket = 0.5f;
  m.QueueSample(s);
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(m.attachState, 1);
  EXPECT_EQ(m.netPosition.x, 0.6f);
  // 0.4 in 0.5 s glides at 0.4 / 0.6 per second.
  EXPECT_NEAR(m.followVelocity.x, 0.4f / 0.6f, 1e-5f);

  // Off the part without the flag bit: free again, the valid point dropped.
  links.onPart = false;
  m.QueueSample(s);
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(links.chrAttachState, 0);
  EXPECT_FALSE(m.attachValid);
  // A part point that is not finite is refused with the sample.
  s.partPoint.y = std::numeric_limits<tl_float32>::quiet_NaN();
  EXPECT_FALSE(m.QueueSample(s));
}

// Following a part, the point used is the part-relative one from the attach point: a
// difference between them that is not a number is not taken, however close the world
// position (and the part point) lie to the physics position.
TEST_F(NetManipulatorTest, APartRelativeDifferenceThatIsNotANumberIsNotTaken) {
  NetworkManipulator m;
  links.attachAllowed = links.carrying = links.onPart = true;
  NetStatusSample s = At(3.0f);
  s.onMovingPart = true;
  s.mapPartIndex = 2;
  s.partPoint = Vec4{0.5f, 0.0f, 0.0f, 0.0f};
  m.timeSincePacket = 0.5f;
  ASSERT_TRUE(m.QueueSample(s));
  m.Update(0.0f, c.ctrl);
  ASSERT_TRUE(m.attachValid);
  const tl_float32 huge = std::numeric_limits<tl_float32>::max();
  struct Case {
    const char* what;
    Vec4 partPoint, attach;
  };
  const Case cases[] = {
      {"overflowing difference", Vec4{huge, 0.0f, 0.0f, 0.0f}, Vec4{-huge, 0.0f, 0.0f, 0.0f}},
      {"attach point not finite", Vec4{0.6f, 0.0f, 0.0f, 0.0f}, Vec4{0.0f, std::numeric_limits<tl_float32>::infinity(), 0.0f, 0.0f}},
  };
  for (const Case& k : cases) {
    m.netPosition = Vec4{1.0f, 2.0f, 3.0f, 0.0f};
    m.followVelocity = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    m.warpPending = false;
    m.SetPositionCorrection(Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    links.attach = k.attach;
    s.partPoint = k.partPoint;
    m.timeSincePacket = 0.5f;
    ASSERT_TRUE(m.QueueSample(s)) << k.what;
    m.Update(0.0f, c.ctrl);
    EXPECT_EQ(m.netPosition.x, 1.0f) << k.what << ": the position is not taken";
    EXPECT_TRUE(std::isfinite(m.followVelocity.x) && std::isfinite(m.followVelocity.y)) << k.what;
    EXPECT_TRUE(std::isfinite(m.positionCorrection.x) && std::isfinite(m.positionCorrection.y)) << k.what;
    EXPECT_EQ(Len(m.positionCorrection), 0.0f) << k.what;
  }
}

TEST_F(NetManipulatorTest, SyncedCharacterKeepsItsPlaceAndASequenceMismatchEndsLockStep) {
  NetworkManipulator m;
  m.SetSynced(true);
  m.timeSincePacket = 0.5f;
  m.QueueSample(At(3.0f));
  m.Update(0.0f, c.ctrl);
  EXPECT_EQ(Len(m.followVelocity), 0.0f);
  EXPECT_TRUE(m.TakeStateReceived());
  m.CheckSequence(5);
  m.CheckSequence(5);
  EXPECT_TRUE(m.IsSynced());
  m.CheckSequence(6);
  EXPECT_FALSE(m.IsSynced());
  EXPECT_EQ(m.sequenceNumber, -1);
}

TEST_F(NetManipulatorTest, StatusRecordsDecodeAndDamagedOnesAreRefused) {
  PadStatusRecord r;
  r.position[0] = 1.5f;
  r.position[2] = -2.0f;
  r.yaw = 16384;  // a quarter turn
  r.machineStateA = 7;
  r.machineStateB = 0xFFFFFFFFu;
  r.hp = 90;
  r.hpRatio = 200;
  tl_uint8 bytes[PadStatusRecord::kSize];
  r.Write(bytes);
  NetStatusSample s;
  ASSERT_TRUE(DecodeNetStatusRecord(bytes, sizeof(bytes), &s));
  EXPECT_EQ(s.position.x, 1.5f);
  EXPECT_EQ(s.position.z, -2.0f);
  EXPECT_NEAR(s.angles.y, 1.5707963f, 1e-5f);
  EXPECT_EQ(s.passiveState, 7);
  EXPECT_EQ(s.activeState, -1);
  EXPECT_EQ(s.hp, 90);
  EXPECT_EQ(s.hpRatio, 200);

  EXPECT_FALSE(DecodeNetStatusRecord(bytes, sizeof(bytes) - 1, &s));
  for (tl_float32 bad : {std::numeric_limits<tl_float32>::quiet_NaN(), std::numeric_limits<tl_float32>::infinity()}) {
    r.position[1] = bad;
    r.Write(bytes);
    NetworkManipulator m;
    EXPECT_FALSE(m.OnStatusRecord(bytes, sizeof(bytes)));
    m.Update(0.0f, c.ctrl);
    EXPECT_FALSE(m.TakeAllReceived());
    EXPECT_EQ(c.chr->hp, 100);
  }
}

// A burst of 20 samples in one frame (as many as a member's datagram queue keeps): the
// bounded queue keeps the newest, so the update ends at the last sample's place and HP,
// and a death in the last sample is not undone by older ones.
TEST_F(NetManipulatorTest, ABurstKeepsTheNewestSamples) {
  NetworkManipulator m;
  for (tl_int32 i = 0; i < 20; ++i) {
    // (A character at 0 HP is sent with the ratio 0.)
    ASSERT_TRUE(m.QueueSample(At(0.1f * static_cast<tl_float32>(i), i == 19 ? 0 : 100 - i, i == 19 ? 0 : 255)));
  }
  m.Update(0.0f, c.ctrl);
  EXPECT_FLOAT_EQ(m.netPosition.x, 1.9f);
  EXPECT_EQ(c.chr->hp, 0);
  EXPECT_EQ(links.deaths, 1);
  // HP seen by the game data: the newest sample's.
  EXPECT_EQ(links.gameData.first, 0);
}

TEST_F(NetManipulatorTest, AiFormFollowsTheTableEntries) {
  NetAIManipulator m;
  m.SetOwnerHandle(3);
  m.chrParamValue = 20.0f;
  m.timeSinceRecord = 0.5f;
  links.positionNew = true;
  links.aiPosition = Vec4{3.0f, 0.0f, 0.0f, 0.0f};
  links.aiAngles = Vec4{0.0f, 2.0f, 0.0f, 0.0f};  // more than pi/2: turned in one frame
  m.Update(1.0f / 30.0f, c.ctrl);
  EXPECT_NEAR(Len(m.followVelocity), 3.0f / 0.55f, 1e-4f);
  EXPECT_FLOAT_EQ(m.lookAngles.y, 2.0f);
  EXPECT_EQ(m.turnRate.y, 0.0f);
  EXPECT_FLOAT_EQ(Len(m.moveDir), 1.0f);  // 30 x 3/0.55/30 is above the walk/run boundary
  // Only a position arrived: nothing to take yet, the position flag stays.
  EXPECT_FALSE(m.TakeAllReceived());
  EXPECT_TRUE(m.TakePositionReceived());
  // A non-finite entry is dropped.
  links.positionNew = true;
  links.aiPosition = Vec4{std::numeric_limits<tl_float32>::quiet_NaN(), 0.0f, 0.0f, 0.0f};
  m.Update(1.0f / 30.0f, c.ctrl);
  EXPECT_FALSE(m.TakePositionReceived());
  EXPECT_TRUE(std::isfinite(m.netTargetPosition.x));
  EXPECT_EQ(links.chrAttachState, 0);  // the entry that was taken set it free
  // On a carrying part the new entry attaches the character (state 1).
  links.carrying = links.onPart = true;
  links.positionNew = true;
  links.aiPosition = Vec4{3.0f, 0.0f, 0.0f, 0.0f};
  m.Update(1.0f / 30.0f, c.ctrl);
  EXPECT_EQ(links.chrAttachState, 1);
}

// ---- the world character manager's network AI table

TEST(NetAiTable, PublishedReceivedAndTakenEntries) {
  WorldChrNetAiTable table;
  Vec4 p, a;
  tl_int32 active = 0, passive = 0;
  EXPECT_FALSE(table.TakePosition(7, &p, &a));  // no entry
  table.PublishPosition(-1, Vec4{1, 2, 3, 1}, Vec4{});
  EXPECT_EQ(table.GetCount(), 0);  // -1 has none

  // The simulating side marks its writes changed; a state entry is queued once.
  table.PublishPosition(7, Vec4{1.0f, 2.0f, 3.0f, 1.0f}, Vec4{0.0f, 0.5f, 0.0f, 0.0f});
  EXPECT_EQ(table.Find(7)->positionFlags, WorldChrNetAiTable::kPositionChanged);
  EXPECT_FALSE(table.TakePosition(7, &p, &a));  // changed locally is not new
  table.PublishStates(7, 0x10000001, 0x10000002);
  table.PublishStates(7, 0x10000003, 0x10000002);
  table.PublishStates(9, 5, 6);
  table.PublishStates(9, 5, 6);  // the same words: nothing
  tl_int32 changed[4] = {};
  EXPECT_EQ(table.TakeChangedStates(changed, 4), 2);
  EXPECT_EQ(changed[0], 7);
  EXPECT_EQ(changed[1], 9);
  EXPECT_EQ(table.Find(7)->stateFlags & WorldChrNetAiTable::kStateChanged, 0);
  EXPECT_EQ(table.TakeChangedStates(changed, 4), 0);

  // What the session receives is new until taken.
  table.ReceivePosition(7, Vec4{4.0f, 5.0f, 6.0f, 1.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(table.TakePosition(7, &p, &a));
  EXPECT_EQ(p.x, 4.0f);
  EXPECT_EQ(p.w, 0.0f);
  EXPECT_EQ(a.y, 1.0f);
  EXPECT_TRUE(table.Find(7)->positionFlags & WorldChrNetAiTable::kPositionTaken);
  EXPECT_FALSE(table.TakePosition(7, &p, &a));
  table.ReceiveStates(7, 11, 12);
  ASSERT_TRUE(table.PeekNewStates(7, &active, &passive));
  EXPECT_EQ(active, 11);
  EXPECT_TRUE(table.PeekNewStates(7, &active, &passive));  // new until cleared
  table.ClearStateNew(7);
  EXPECT_FALSE(table.PeekNewStates(7, &active, &passive));

  // A full table gives a new handle no entry.
  for (tl_int32 h = 100; h < 100 + WorldChrNetAiTable::kCapacity; ++h) table.PublishStates(h, 1, 1);
  EXPECT_EQ(table.GetCount(), WorldChrNetAiTable::kCapacity);
  EXPECT_EQ(table.Find(100 + WorldChrNetAiTable::kCapacity - 1), nullptr);
  table.Clear();
  EXPECT_EQ(table.Find(7), nullptr);
}

TEST(NetAiTable, TheAiFormFollowsTheManagersTable) {
  WorldInfo world;
  WorldChrManImp* man = new WorldChrManImp(&world);
  Character c;
  NetAIManipulator m;
  m.SetOwnerHandle(0x10000005);
  m.chrParamValue = 20.0f;
  m.timeSinceRecord = 0.5f;
  man->netAiTable.ReceivePosition(0x10000005, Vec4{2.0f, 0.0f, 0.0f, 1.0f}, Vec4{});
  man->netAiTable.ReceiveStates(0x10000005, 0x00000003, 0x00000001);
  m.Update(1.0f / 30.0f, c.ctrl);
  EXPECT_EQ(m.netTargetPosition.x, 2.0f);
  EXPECT_EQ(m.netActiveStateId, 3);
  EXPECT_EQ(m.netPassiveStateId, 1);
  EXPECT_TRUE(m.TakeAllReceived());
  tl_int32 a, p;
  EXPECT_FALSE(man->netAiTable.PeekNewStates(0x10000005, &a, &p));  // the update cleared it
  delete man;
  m.Update(1.0f / 30.0f, c.ctrl);  // without a manager nothing is taken
  EXPECT_FALSE(m.TakePositionReceived());
}

}  // namespace
}  // namespace chrtest
