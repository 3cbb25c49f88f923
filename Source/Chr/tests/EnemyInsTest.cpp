// The enemy character's NPC row: the variant switch, behaviour ids, CHR_TYPE, the
// physics set-up by movement kind, damage with its cap, the resistances, and a vagrant
// enemy's variant and hiding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrMotionTestSupport.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Chr/tests/EneDatTestSupport.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace {

RuleRow NpcRow() { return RuleRow(paramgen::NpcParamType()); }

class EnemyInsTest : public ruletest::RuleTest {
 protected:
  EnemyIns* Make(tl_int32 npcId) {
    EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", npcId, nullptr, -1, -1);
    made.push_back(e);
    return e;
  }
  void TearDown() override {
    for (EnemyIns* e : made) TLDelete(e);
    ruletest::RuleTest::TearDown();
  }
  std::vector<EnemyIns*> made;
};

}  // namespace

// Without an enemy part the AI manipulator's think id is the NPC row's default think id
// (its word at byte 4, not the behaviour variation at byte 0), -1 without a row.
TEST_F(EnemyInsTest, TheAiManipulatorTakesTheRowsDefaultThinkId) {
  LoadTable(paramgen::NpcParamType(), {{7, NpcRow().Set("behaviorVariation", 12).Set("thinkId", 321)}});
  FakeCtrlLinks ctrl;
  SetChrCtrlLinks(&ctrl);
  const struct {
    tl_int32 npcId, thinkId;
  } cases[] = {{7, 321}, {8, -1}};
  for (const auto& c : cases) {
    EnemyIns* e = Make(c.npcId);
    ctrl.lastThinkId = 0;
    ChrManipulator* m = e->CreateManipulator(nullptr, 6);
    EXPECT_NE(m, nullptr) << c.npcId;
    TLDelete(m);
    EXPECT_EQ(ctrl.lastThinkId, c.thinkId) << c.npcId;
    EXPECT_EQ(ctrl.lastNpcId, e->npcParam.id) << c.npcId;
  }
  SetChrCtrlLinks(nullptr);
}

TEST_F(EnemyInsTest, RowVariantSwitchAndStats) {
  LoadTable(paramgen::NpcParamType(), {{0, NpcRow().Set("maxHp", 5)},
                                       {349020, NpcRow().Set("maxHp", 120).Set("maxMp", 30).Set("maxStamina", 80)},
                                       {349070, NpcRow().Set("maxHp", 200)},
                                       {349049, NpcRow().Set("maxHp", 49)},
                                       {349100, NpcRow().Set("maxHp", 100)}});
  EnemyIns* e = Make(349020);
  EXPECT_EQ(e->maxHp, 120);
  EXPECT_EQ(e->hp, 120);
  EXPECT_EQ(e->mp, 30);
  EXPECT_EQ(e->stamina, 80);
  e->ApplyNpcParamStats(false);
  EXPECT_EQ(e->npcParam.id, 349070);
  EXPECT_EQ(e->maxHp, 200);
  EXPECT_EQ(e->maxMp, 0);
  e->ApplyNpcParamStats(true);
  EXPECT_EQ(e->npcParam.id, 349020);
  EXPECT_EQ(e->maxHp, 120);

  const struct {
    tl_int32 id;
    bool flag;
  } stays[] = {{349049, true}, {349100, true}, {349100, false}};
  for (const auto& c : stays) {
    EnemyIns* s = Make(c.id);
    s->ApplyNpcParamStats(c.flag);
    EXPECT_EQ(s->npcParam.id, c.id) << c.id << " " << c.flag;
  }
  // An id without a row falls back to row 0.
  EXPECT_EQ(Make(123)->maxHp, 5);
}

TEST_F(EnemyInsTest, BehaviourIdsAndChrType) {
  LoadTable(paramgen::NpcParamType(), {{1, NpcRow().Set("behaviorVariation", 12)},
                                       {2, NpcRow().Set("behaviorVariation", 100000)},
                                       {3, NpcRow().Set("chrTypeChoice", 1)},
                                       {4, NpcRow().Set("chrTypeChoice", 2)},
                                       {5, NpcRow().Set("chrTypeChoice", 3)}});
  EnemyIns* e = Make(1);
  EXPECT_EQ(e->ResolveBehaviorId(999), 200012999);
  EXPECT_EQ(e->ResolveBehaviorId(0), 200012000);
  EXPECT_EQ(e->ResolveBehaviorId(1000), -1);
  EXPECT_EQ(Make(2)->ResolveBehaviorId(5), -1);
  EXPECT_EQ(Make(-1)->ResolveBehaviorId(5), 200000005);  // no row: variation 0
  EXPECT_EQ(Make(3)->chrType, 7);
  EXPECT_EQ(Make(4)->chrType, 9);
  EXPECT_EQ(Make(5)->chrType, 5);
}

namespace {
class Session : public ChrWorldLinks {
 public:
  bool IsMultiplayClient() override { return client; }
  bool client = false;
};
}  // namespace

// The NPC row names the models the character's enemy data is loaded from: all binders of
// another model (s16 at 270) and another model's textures (s16 at 282); a multiplay client
// also takes the row's client model (s16 at 268) when byte 325 has bit 7, and becomes
// CHR_TYPE 4. Without a row, or with the fields at -1, nothing is overridden.
TEST_F(EnemyInsTest, TheRowNamesTheResourceOverrides) {
  LoadTable(paramgen::NpcParamType(),
            {{0, NpcRow()},
             {10, NpcRow().Set("wholeModelOverride", 2241).Set("textureOverride", 2250).Set("clientModelOverride", 2260)},
             {11, NpcRow().Set("wholeModelOverride", 2241).Set("clientModelOverride", 2260).Set("flags325", 0x80)},
             {12, NpcRow().Set("wholeModelOverride", 0)}});
  Session session;
  SetChrWorldLinks(&session);
  const struct {
    tl_int32 npcId;
    bool client;
    tl_int16 whole, texture, model;
    tl_int32 chrType;
  } cases[] = {
      {10, false, 2241, 2250, -1, 5},  // the client model only for a client
      {10, true, 2241, 2250, -1, 5},   // ... whose row has byte 325 bit 7
      {11, true, 2241, -1, 2260, 4},
      {11, false, 2241, -1, -1, 5},
      {12, false, 0, -1, -1, 5},       // model number 0 is a model too
      {0, false, -1, -1, -1, 5},       // a row that names none
      {99, false, -1, -1, -1, 5},      // no row of the id: row 0's
      {-1, true, -1, -1, -1, 5},       // no row at all
  };
  for (const auto& c : cases) {
    session.client = c.client;
    EnemyIns* e = Make(c.npcId);
    ASSERT_NE(e->res, nullptr);
    EXPECT_EQ(e->res->wholeModelOverrideId, c.whole) << c.npcId << " " << c.client;
    EXPECT_EQ(e->res->textureOverrideId, c.texture) << c.npcId << " " << c.client;
    EXPECT_EQ(e->res->modelOverrideId, c.model) << c.npcId << " " << c.client;
    EXPECT_EQ(e->chrType, c.chrType) << c.npcId << " " << c.client;
  }
  SetChrWorldLinks(nullptr);
}

namespace {
// Resource records whose part index names their part's model: 0 "c2300", 1 "c2301" ...
class PartModels : public ChrResLinks {
 public:
  explicit PartModels(EneDatManImp* m) : man(m) { ChrResSetLinks(this); }
  ~PartModels() override { ChrResSetLinks(nullptr); }
  EneDatManImp* GetEneDatMan() override { return man; }
  bool GetPartModelName(const MsbPartRef*, tl_int32 partIndex, char* out, tl_uint32 capacity) override {
    std::snprintf(out, capacity, "c%04d", 2300 + static_cast<int>(partIndex));
    return partIndex >= 0;
  }
  EneDatManImp* man;
};
}  // namespace

// What the controller looks its skeleton, bone table and ragdoll up under: the name the
// character's binders were loaded as, that of the whole model its enemy data was requested
// with ("c" and at least four digits), else the model's own name.
TEST_F(EnemyInsTest, TheBindersAreFiledUnderTheWholeModelOfTheEnemyData) {
  LoadTable(paramgen::NpcParamType(), {{0, NpcRow()},
                                       {20, NpcRow().Set("wholeModelOverride", 2241)},
                                       {21, NpcRow().Set("wholeModelOverride", 12345)},
                                       {22, NpcRow().Set("wholeModelOverride", 7)}});
  FakeFiles files;
  EneDatManImp man;
  PartModels links(&man);
  const struct {
    tl_int32 npcId;
    const char16_t* model;
    const char16_t* binders;
  } cases[] = {{20, u"c2300", u"c2241"}, {21, u"c2301", u"c12345"}, {22, u"c2302", u"c0007"}, {0, u"c2303", u"c2303"}};
  tl_int32 part = 0;
  for (const auto& c : cases) {
    EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, c.model, c.npcId, nullptr, part++, -1);
    ASSERT_NE(e->res, nullptr);
    tl_wchar buffer[16];
    // Before its enemy data is requested: the model's name.
    EXPECT_EQ(std::u16string(e->GetBinderModelName(buffer)), std::u16string(c.model)) << c.npcId;
    e->res->wanted = true;
    e->res->Step(0.1f);
    e->res->Step(0.1f);
    ASSERT_NE(e->res->GetEneDat(), nullptr) << c.npcId;
    EXPECT_EQ(std::u16string(e->GetBinderModelName(buffer)), std::u16string(c.binders)) << c.npcId;
    TLDelete(e);
  }
}

TEST_F(EnemyInsTest, MovementKindShapesThePhysicsSetup) {
  LoadTable(paramgen::NpcParamType(), {{5, NpcRow().Set("moveKind", 5).Set("flags325", 0x04)},
                                       {6, NpcRow().Set("moveKind", 6)},
                                       {8, NpcRow().Set("moveKind", 8)},
                                       {9, NpcRow().Set("moveKind", 0).Set("flags325", 0x40)}});
  const struct {
    tl_int32 id;
    tl_uint32 bit2;
    bool stateBit5, kindBit10;
    tl_int32 collisionKind;
  } cases[] = {{5, 0, true, false, 5}, {6, 0x04, true, true, 2}, {8, 0, true, true, 2}, {9, 0, false, false, 2}};
  for (const auto& c : cases) {
    EnemyIns* e = Make(c.id);
    EXPECT_EQ(e->physicsSetup.flags & 0x04u, c.bit2) << c.id;
    EXPECT_EQ((e->stateFlags & 0x20) != 0, c.stateBit5) << c.id;
    EXPECT_EQ(e->actionKindBit10 != 0, c.kindBit10) << c.id;
    EXPECT_EQ(e->physicsSetup.collisionKind, c.collisionKind) << c.id;
    EXPECT_EQ(e->Query151(), c.id != 9) << c.id;
  }
}

TEST_F(EnemyInsTest, DamageIsCappedAndHealsUnderNoDamage) {
  LoadTable(paramgen::NpcParamType(), {{1, NpcRow().Set("maxHp", 100)}});
  EnemyIns* e = Make(1);
  e->ApplyDamage(nullptr, 50, 30, 0, 0);
  EXPECT_EQ(e->hp, 70);
  e->eventFlags = 0x04;  // event NoDamage
  e->ApplyDamage(nullptr, 10, 100, 0, 0);
  EXPECT_EQ(e->hp, 70);
  e->ApplyDamage(nullptr, -20, 100, 0, 0);
  EXPECT_EQ(e->hp, 90);
}

TEST_F(EnemyInsTest, ResistanceFactorsFollowTheCycleCounter) {
  LoadRows({{700, paramgen::SpEffectRow().Duration(-1.0f).F32(276, 2.0f).U8(350, 0x40)}});
  LoadTable(paramgen::NpcParamType(), {{1, NpcRow().Set("resist0", 50).Set("resist3", 100)}});
  ruletest::ClearCountLink link;
  SetRuleGameDataLink(&link);
  EnemyIns* e = Make(1);
  ASSERT_GE(e->GetSpecialEffect()->AddEffect(700, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  e->GetSpecialEffect()->Update(1.0f / 30.0f, false);
  const struct {
    tl_int32 counter, curse, poison;
  } cases[] = {{0, 100, 50}, {1, 200, 50}, {9, 250, 62}};  // the row's neutral factors scale too
  for (const auto& c : cases) {
    link.clearCount = c.counter;
    e->ApplyNpcParamStats(true);
    EXPECT_EQ(e->resistMax[3], c.curse) << c.counter;
    EXPECT_EQ(e->resist[3], c.curse) << c.counter;
    EXPECT_EQ(e->resistMax[0], c.poison) << c.counter;
    EXPECT_EQ(e->GetResistLimit(3), c.curse) << c.counter;
  }
}

// The tilt target of a ground normal against the forward axis (-z): the angle from up,
// positive when the normal leans forward; then the tilt moves a tenth of the way each
// post-step within the row's limit, and stays 0 without a limit or while the action flags'
// bit 23 holds.
TEST_F(EnemyInsTest, TheBodyTiltsTowardTheSlopeWithinItsLimit) {
  const tl_float32 kForward[3] = {0.0f, 0.0f, -1.0f};
  const tl_float32 h = 0.70710678f;
  const struct {
    tl_float32 n[3];
    tl_float32 target;
  } kTargets[] = {{{0, 1, 0}, 0.0f}, {{0, h, -h}, 0.78539819f}, {{0, h, h}, -0.78539819f},
                  {{h, h, 0}, 0.78539819f}, {{0, 0, 0}, 0.0f}};
  for (const auto& c : kTargets) EXPECT_NEAR(EnemyIns::TiltTarget(c.n, kForward), c.target, 1e-5f);

  LoadTable(paramgen::NpcParamType(), {{0, NpcRow()},
                                       {10, NpcRow().Set("flags325", 0x40).Set("tiltLimit", 30)},
                                       {11, NpcRow().Set("flags325", 0x40)}});
  for (tl_int32 id : {10, 11}) {
    EnemyIns* e = Make(id);
    PlainCtrl* c = new (16, TLGetDefaultHeap()) PlainCtrl();
    c->chrIns = e;
    RecordingBody* body = new (16, TLGetDefaultHeap()) RecordingBody();
    body->normal = Vec4{0.0f, 0.5f, -0.8660254f, 0.0f};  // 60 degrees, leaning forward
    body->angles = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    c->havokChara = body;
    e->SetCtrl(c);
    ASSERT_TRUE(e->Query162());
    e->UpdateTilt(0.033333335f);
    if (id == 11) {
      EXPECT_EQ(e->tiltAngle, 0.0f);  // limit 0
      continue;
    }
    EXPECT_NEAR(e->tiltAngle, 0.10471976f, 1e-5f);
    EXPECT_NEAR(body->angles.x, 0.10471976f, 1e-5f);
    EXPECT_NEAR(body->angles.y, 1.0f, 1e-5f);  // the yaw kept
    for (int i = 0; i < 40; ++i) e->UpdateTilt(0.033333335f);
    EXPECT_NEAR(e->tiltAngle, 0.52359879f, 1e-5f);  // 30 degrees at most
    c->actionCtrl->flags.actionFlags |= 0x800000u;
    EXPECT_FALSE(e->Query162());
  }
}

// Model 6041 above -68.4 with its first landing done goes to the manager's placement
// point, turned to its angles; without one back to its initial position.
TEST_F(EnemyInsTest, Model6041IsPlacedAfterItsPostStep) {
  struct Placement : ChrWorldLinks {
    ChrPhysicsState* GetPhysics(const ChrIns&) override { return &state; }
    bool FindPlacementPoint(const ChrIns&, tl_float32 p[4], tl_float32 a[4]) override {
      if (!offer) return false;
      for (int i = 0; i < 4; ++i) p[i] = point[i], a[i] = angles[i];
      return true;
    }
    void SetRotationAngles(ChrIns&, const tl_float32 a[4]) override { turnedTo = a[1]; }
    ChrPhysicsState state;
    bool offer = true;
    tl_float32 point[4] = {5, 6, 7, 1};
    tl_float32 angles[4] = {0, 2, 0, 0};
    tl_float32 turnedTo = 0.0f;
  } links;
  SetChrWorldLinks(&links);
  LoadTable(paramgen::NpcParamType(), {{0, NpcRow()}});
  EnemyIns* other = made.emplace_back(
      new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c6040", 0, nullptr, -1, -1));
  EnemyIns* e = made.emplace_back(
      new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c6041", 0, nullptr, -1, -1));
  e->initialPosition[0] = 9.0f;
  const struct {
    EnemyIns* chr;
    tl_uint8 landed;
    tl_float32 height;
    bool offer;
    tl_float32 x;
    tl_float32 turnedTo;
  } kCases[] = {{e, 0x80, 0.0f, true, 5.0f, 2.0f},   {e, 0x80, 0.0f, false, 9.0f, 0.0f},
                {e, 0x80, -70.0f, true, 1.0f, 0.0f}, {e, 0x00, 0.0f, true, 1.0f, 0.0f},
                {other, 0x80, 0.0f, true, 1.0f, 0.0f}};
  for (const auto& c : kCases) {
    links.state.position[0] = 1.0f;
    links.state.position[1] = c.height;
    links.offer = c.offer;
    links.turnedTo = 0.0f;
    c.chr->stateFlags = c.landed;
    c.chr->PostUpdate(0.033333335f);
    EXPECT_EQ(links.state.position[0], c.x);
    EXPECT_EQ(links.turnedTo, c.turnedTo);
  }
  SetChrWorldLinks(nullptr);
}

// Model 3530's behaviour ids follow the replacement pairs of its active effects: the key
// judge id / 100 adds the offset, offset 0 gives 5; other models and keys keep the id.
TEST_F(EnemyInsTest, Model3530TakesTheBehaviourReplacementsOfItsEffects) {
  LoadTable(paramgen::NpcParamType(), {{0, NpcRow()}, {12, NpcRow().Set("behaviorVariation", 12)}});
  LoadRows({{700, paramgen::SpEffectRow().Duration(-1.0f).U8(347, 3).U8(348, 40)},
            {701, paramgen::SpEffectRow().Duration(-1.0f).U8(347, 4).U8(348, 0)}});
  EnemyIns* e = made.emplace_back(
      new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c3530", 12, nullptr, -1, -1));
  EnemyIns* other = Make(12);
  EXPECT_EQ(e->ResolveBehaviorId(310), 200012310);  // no effects yet
  for (EnemyIns* c : {e, other}) {
    ASSERT_NE(c->GetSpecialEffect(), nullptr);
    ASSERT_GE(c->GetSpecialEffect()->AddEffect(700, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
    ASSERT_GE(c->GetSpecialEffect()->AddEffect(701, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
    c->GetSpecialEffect()->Update(0.033333335f, false);
  }
  EXPECT_EQ(e->ResolveBehaviorId(310), 200012350);
  EXPECT_EQ(e->ResolveBehaviorId(499), 5);
  EXPECT_EQ(e->ResolveBehaviorId(510), 200012510);
  EXPECT_EQ(other->ResolveBehaviorId(310), 200012310);

  // Slot 35 asks the AI source's battle state; slot 148 keeps the display-mask words.
  struct InBattle : ChrManipulator {
    bool IsBattleState() const override { return true; }
  };
  e->ReleaseInputSources();
  EXPECT_FALSE(e->Query35());
  e->aiManipulator = new (16, TLGetDefaultHeap()) InBattle();
  EXPECT_TRUE(e->Query35());
  e->Hook148(3, 0x40);
  EXPECT_EQ(e->displayMask[0], 3u);
  EXPECT_EQ(e->displayMask[1], 0x40u);
}

}  // namespace chrtest

namespace chrtest {

using namespace NS_ZARN;

// A vagrant enemy's variant picks its row from the two ranges and applies its values;
// hiding it takes it out of drawing and play, showing brings it back.
TEST_F(EnemyInsTest, VagrantVariantAndHiding) {
  LoadTable(paramgen::NpcParamType(), {{0, NpcRow().Set("maxHp", 5)},
                                       {349000, NpcRow().Set("maxHp", 80)},
                                       {349050, NpcRow().Set("maxHp", 90)},
                                       {349049, NpcRow().Set("maxHp", 49)},
                                       {349099, NpcRow().Set("maxHp", 99)},
                                       {349100, NpcRow().Set("maxHp", 100)}});
  const struct {
    tl_int32 placed;
    bool variantA;
    tl_int32 id, maxHp;
  } cases[] = {{349000, true, 349000, 80},  {349000, false, 349050, 90}, {349050, true, 349000, 80},
               {349050, false, 349050, 90}, {349049, false, 349099, 99}, {349100, false, 349100, 100}};
  for (const auto& c : cases) {
    EnemyIns* e = Make(c.placed);
    e->SetVagrantVariant(c.variantA);
    EXPECT_EQ(e->npcParam.id, c.id) << c.placed << " " << c.variantA;
    EXPECT_EQ(e->maxHp, c.maxHp) << c.placed << " " << c.variantA;
  }

  EnemyIns* e = Make(349000);
  WorldChrEntry entry;
  entry.chr = e;
  entry.state = WorldChrEntry::kStateActive;
  e->entry = &entry;
  ASSERT_TRUE(IsChrVisibleAndActive(*e));
  ASSERT_FALSE(IsChrInactive(*e));
  e->SetVagrantHidden(true);
  EXPECT_TRUE(e->IsVagrantHidden());
  EXPECT_FALSE(IsChrVisibleAndActive(*e));
  EXPECT_TRUE(IsChrInactive(*e));
  ChrHitRecord hit{};
  EXPECT_FALSE(ChrIns::AcceptsHitFrom(e, nullptr, hit, true));
  e->SetVagrantHidden(false);
  EXPECT_FALSE(e->IsVagrantHidden());
  EXPECT_TRUE(IsChrVisibleAndActive(*e));
  EXPECT_FALSE(IsChrInactive(*e));
  e->entry = nullptr;
}

}  // namespace chrtest
