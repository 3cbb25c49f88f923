// A character's attack slot over the damage manager: kept while the time-act events renew
// it, ended in the post-update of the first frame they do not.
#include <gtest/gtest.h>

#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Combat/BulletEmitter.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Combat/tests/DmgTestSupport.h"

namespace dmgtest {

TEST_F(DmgTest, AnAttackSlotNotRenewedEndsItsAttack) {
  ChrIns* owner = MakeChr(1);
  const tl_uint32 h = man_->CreateAttack(FixedInfo(), 0.5f, owner, kNoAttack);
  ASSERT_NE(h, kNoAttack);
  owner->attackSlots[0] = {static_cast<tl_int32>(h), 1};
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[0].handle, static_cast<tl_int32>(h));
  EXPECT_TRUE(man_->FindAttackByHandle(h)->IsRunning());
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[0].handle, -1);
  const DmgIns* ins = man_->FindAttackByHandle(h);
  EXPECT_TRUE(!ins || !ins->IsRunning());
  // A stale handle is not live.
  owner->attackSlots[1] = {static_cast<tl_int32>(h) + 1, 0};
  owner->PostUpdate(kDt);
  EXPECT_EQ(owner->attackSlots[1].handle, static_cast<tl_int32>(h) + 1);
}

// A time-act attack through the damage manager: the instance is built from the
// behaviour's attack row with the enemy's own answers (attack value = its number 0), kept
// while the same behaviour renews it, replaced when the slot's behaviour changes.
TEST_F(DmgTest, TimeActAttacksOpenOneInstancePerBehaviour) {
  using paramgen::RuleRow;
  LoadTable(paramgen::AtkParamType(false),
            {{100, RuleRow(paramgen::AtkParamType(false)).Set("radius0", 0.3).Set("dmyPolyA0", 7).Set("magicPhysical", 50)}});
  LoadTable(paramgen::BehaviorParamType(false),
            {{200000500, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)},
             {200000501, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)},
             {200000502, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100).Set("noAttack", 1)}});
  ChrIns* owner = MakeChr(1);
  chr_.dmyPolys[owner][7] = {At(0, 50, 0)};
  for (int frame = 0; frame < 10; ++frame) ASSERT_TRUE(owner->StartAttack(200000500, 0, 2, 0)) << frame;
  const tl_int32 first = owner->attackSlots[2].handle;
  ASSERT_NE(first, -1);
  EXPECT_EQ(man_->CountActivePooled(), 1);
  const DmgIns* ins = man_->FindAttackByHandle(static_cast<tl_uint32>(first));
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->info_.behaviorId, 200000500);
  EXPECT_FLOAT_EQ(ins->info_.attackValues[0], 50.0f);
  EXPECT_FLOAT_EQ(ins->remaining_, 10000.0f);

  ASSERT_TRUE(owner->StartAttack(200000501, 0, 2, 0));
  EXPECT_NE(owner->attackSlots[2].handle, first);
  ins = man_->FindAttackByHandle(static_cast<tl_uint32>(first));
  EXPECT_TRUE(!ins || !ins->IsRunning());
  // A behaviour that names a bullet opens no melee attack.
  EXPECT_FALSE(owner->StartAttack(200000502, 0, 3, 0));
  EXPECT_EQ(owner->attackSlots[3].handle, -1);
}

// A throw attack sits on the partner at the offset.
TEST_F(DmgTest, AThrowAttackIsAnchoredOnThePartner) {
  using paramgen::RuleRow;
  LoadTable(paramgen::AtkParamType(false), {{100, RuleRow(paramgen::AtkParamType(false)).Set("radius0", 0.3)}});
  LoadTable(paramgen::BehaviorParamType(false), {{200000600, RuleRow(paramgen::BehaviorParamType(false)).Set("refId", 100)}});
  ChrIns* thrower = MakeChr(1);
  ChrIns* partner = MakeChr(2);
  const tl_float32 offset[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  GetChrActionLinks().ThrowAttack(200000600, *thrower, *partner, offset);
  ASSERT_EQ(man_->CountActivePooled(), 1);
  const DmgIns* ins = man_->GetActiveList();
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->info_.behaviorId, 200000600);
  ASSERT_NE(ins->anchor_, nullptr);
  EXPECT_EQ(ins->anchor_->entity, static_cast<tl_uint32>(partner->GetHandle()));
  EXPECT_FLOAT_EQ(ins->anchor_->offset.y, 1.0f);
}

// A player's time-act attack through the damage manager carries what its equipment gives:
// the weapon of the attack hand with the attack row (attack values, the fifth value,
// poise, deflect value and deflect wear, the row factors) and, for a weapon whose stat
// requirements fail, the attack rate 0.2; the attack's stamina cost. No game data: all
// stats 0, durability full.
TEST_F(DmgTest, APlayerAttackCarriesItsWeaponValues) {
  using paramgen::RuleRow;
  const paramgen::RuleParamType& weapon = paramgen::EquipParamWeaponType();
  LoadTable(weapon, {{1000, RuleRow(weapon).Set("attackPhysical", 200).Set("attackMagic", 40).Set("extraBase", 40)
                                .Set("poiseBase", 30).Set("deflectBase", 40).Set("attackDeflectLoss", 7)
                                .Set("effectRate160", 0.75)},
                     {2000, RuleRow(weapon).Set("attackPhysical", 200).Set("requiredStrength", 10)}});
  const paramgen::RuleParamType& atk = paramgen::AtkParamType(true);
  LoadTable(atk, {{100, RuleRow(atk).Set("radius0", 0.3).Set("dmyPolyA0", 7).Set("rateMagic", 50)
                            .Set("extraPercent", 50).Set("poisePercent", 200).Set("deflectPercent", 50)
                            .Set("deflectLossPercent", 100).Set("rate116", 20).Set("magicPhysical", 999)}});
  const paramgen::RuleParamType& behavior = paramgen::BehaviorParamType(true);
  LoadTable(behavior, {{100000500, RuleRow(behavior).Set("refId", 100).Set("flatCost", 5)},
                       {100000501, RuleRow(behavior).Set("refId", 100)}});
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  chrs_.push_back(player);
  field_.Add(player);
  chr_.dmyPolys[player][7] = {At(0, 50, 0)};
  player->chrAsm->equipIds[1] = 1000;  // right weapon 1, the hand of the attack

  ASSERT_TRUE(player->StartAttack(100000500, 0, 2, 0));
  const DmgIns* ins = man_->FindAttackByHandle(static_cast<tl_uint32>(player->attackSlots[2].handle));
  ASSERT_NE(ins, nullptr);
  const AttackInfo& info = ins->info_;
  EXPECT_EQ(info.attackKind, 1);
  EXPECT_EQ(info.dummyPolySource, -1);
  const float values[4] = {200.0f, 20.0f, 0.0f, 0.0f};  // base x rate; not the row's magic bases
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(info.attackValues[i], values[i]) << i;
  EXPECT_FLOAT_EQ(info.attackValue4, 20.0f);  // 40 x 50 %
  EXPECT_FLOAT_EQ(info.number7, 60.0f);       // poise 30 x 200 %
  EXPECT_FLOAT_EQ(info.number4, 20.0f);       // deflect 40 x 50 %
  EXPECT_EQ(info.number5, 7);                 // 100 % of the weapon's deflect wear
  EXPECT_FLOAT_EQ(info.attackRate, 1.0f);
  EXPECT_FLOAT_EQ(info.factors[1], 0.75f);
  EXPECT_FLOAT_EQ(info.factor5, 1.2f);        // (0 + 100) % x (20 + 100) %
  // The behaviour's stamina cost: 1 % off the base, plus the flat cost.
  EXPECT_FLOAT_EQ(player->GetAttackCost(100000500, 100.0f, 1.0f), 104.0f);

  // A weapon whose strength requirement fails: rate 0.2, the shortfall's penalty on the
  // values, no deflect.
  player->chrAsm->equipIds[1] = 2000;
  ASSERT_TRUE(player->StartAttack(100000501, 0, 3, 0));
  ins = man_->FindAttackByHandle(static_cast<tl_uint32>(player->attackSlots[3].handle));
  ASSERT_NE(ins, nullptr);
  EXPECT_FLOAT_EQ(ins->info_.attackRate, 0.2f);
  EXPECT_LT(ins->info_.attackValues[0], 200.0f);
  EXPECT_GT(ins->info_.attackValues[0], 0.0f);
  EXPECT_FLOAT_EQ(ins->info_.number4, 0.0f);
}

// A player's attack that touches a map part or object, through the damage manager's own
// hit handler: it bounces off a wall ahead (the reaction gets the contact point), not off
// a floor, a wall behind, an object that takes the hit, a category-29 record or another
// hit kind. An enemy keeps its row's answer whatever the contact.
TEST_F(DmgTest, APlayerAttackBouncesOffAWallAheadThroughTheHitHandler) {
  struct Bounces : PlayerInsLinks {
    std::vector<float> zs;
    void OnWallBounce(PlayerIns&, const tl_float32 point[4], const tl_float32*) override { zs.push_back(point[2]); }
  } bounces;
  PlayerInsLinks* installed = &GetPlayerInsLinks();
  SetPlayerInsLinks(&bounces);
  LoadTable(paramgen::AtkParamType(false), {{10, paramgen::RuleRow(paramgen::AtkParamType(false))}});
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  chrs_.push_back(player);
  field_.Add(player);
  ChrIns* enemy = MakeChr(2);
  FakeField* part = MakeField(FieldInsBase::kKindHit, HitHandle(1));
  FakeField* object = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  tl_float32 at[4], front[4];
  player->GetPosition(at);
  player->GetFrontDirection(front);
  const float floorY = std::cos(30.0f * 0.017453292f);
  const struct Case {
    const char* name;
    ChrIns* attacker;
    FieldInsBase* target;
    tl_int32 category, hitKind;
    float ahead, normalY;
    bool accepted;
  } cases[] = {
      {"wall ahead", player, part, 0, 2, 2.0f, 0.0f, true},
      {"floor tilted 30 degrees", player, part, 0, 2, 2.0f, floorY, false},
      {"wall behind", player, part, 0, 2, -2.0f, 0.0f, false},
      {"object taking character hits", player, object, 0, 2, 2.0f, 0.0f, false},
      {"category 29", player, part, 29, 2, 2.0f, 0.0f, false},
      {"hit kind 1", player, part, 0, 1, 2.0f, 0.0f, false},
      {"enemy on a floor", enemy, part, 0, 2, 2.0f, 1.0f, true},
  };
  SetDmgChrLinks(nullptr);  // the damage manager's own hit handler
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AttackHitInfo hit;
    hit.Init();
    hit.info.attackId = 10;
    hit.info.attackKind = 0;
    hit.info.attackType = c.category;
    hit.info.volumeShape = c.hitKind;
    hit.attacker = c.attacker;
    hit.target = c.target;
    hit.position = MakeVec4(at[0] + c.ahead * front[0], at[1] + 1.0f, at[2] + c.ahead * front[2], 1.0f);
    hit.normal = MakeVec4(0.0f, c.normalY, -std::sqrt(1.0f - c.normalY * c.normalY), 0.0f);
    EXPECT_EQ(DmgHitDispatch(hit), c.accepted);
  }
  SetDmgChrLinks(&chr_);
  SetPlayerInsLinks(installed);
  ASSERT_EQ(bounces.zs.size(), 1u);
  EXPECT_FLOAT_EQ(bounces.zs[0], at[2] + 2.0f * front[2]);
}

// What the damage manager's record hands the bounce off a wall ahead: the sound from its
// three hit-effect words (the second mapped 0, 2, 1, 2), the contact's material word for
// the material test (whose answer replaces the knockback), and the knock-back rate over
// the action's knockback distance.
TEST_F(DmgTest, AWallBounceTakesItsCuesFromTheDamageRecord) {
  struct Cues : PlayerInsLinks, ChrDamageLinks {
    std::vector<tl_int32> materials;
    std::vector<std::string> sounds;
    std::vector<tl_float32> pushes;
    bool TestWallMaterial(PlayerIns&, tl_int32 material, bool& answer) override {
      materials.push_back(material);
      if (material < 7) return false;
      answer = material == 8;
      return true;
    }
    void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
    void StartKnockback(ChrIns&, const tl_float32*, tl_float32 push) override { pushes.push_back(push); }
  } cues;
  PlayerInsLinks* installed = &GetPlayerInsLinks();
  SetPlayerInsLinks(&cues);
  SetChrDamageLinks(&cues);
  LoadTable(paramgen::AtkParamType(false), {{10, paramgen::RuleRow(paramgen::AtkParamType(false))}});
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  chrs_.push_back(player);
  field_.Add(player);
  ChrCtrl* ctrl = player->GetCtrl();
  ASSERT_NE(ctrl, nullptr);
  ActionFlags* state = ctrl->GetActionFlags();
  FieldInsBase* part = MakeField(FieldInsBase::kKindHit, HitHandle(1));
  tl_float32 at[4], front[4];
  player->GetPosition(at);
  player->GetFrontDirection(front);
  const struct Case {
    const char* name;
    tl_int32 words[3];
    tl_int32 material;
    tl_float32 knockbackRate;
    bool armed;
    const char* sound;
    bool accepted;
    std::vector<tl_float32> pushes;
  } cases[] = {
      {"kind 12, sound kind 1, selector 5", {12, 1, 5}, 0, 1.0f, false, "z012020005", true, {}},
      {"sound kind 2, digits taken mod 100 and mod 10", {112, 2, 134}, 0, 1.0f, false, "z012010034", true, {}},
      {"armed: the rate over the distance 2", {12, 0, 0}, 3, 3.0f, true, "z012000000", true, {1.5f}},
      {"material answers false", {12, 0, 0}, 7, 3.0f, true, "z012000000", false, {}},
      {"material answers true", {12, 0, 0}, 8, 3.0f, true, "z012000000", true, {}},
  };
  SetDmgChrLinks(nullptr);  // the damage manager's own hit handler
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cues.materials.clear(), cues.sounds.clear(), cues.pushes.clear();
    if (state) state->actionFlags = state->actionFlags2 = 0;
    ctrl->knockbackArmed = c.armed;
    ctrl->knockbackDistance = 2.0f;
    AttackHitInfo hit;
    hit.Init();
    hit.info.attackId = 10;
    hit.info.volumeShape = 2;
    hit.info.byte78 = c.words[0];
    hit.info.byte79 = c.words[1];
    hit.info.byte77 = c.words[2];
    hit.material = c.material;
    hit.rates[5] = c.knockbackRate;
    hit.attacker = player;
    hit.target = part;
    hit.position = MakeVec4(at[0] + 2.0f * front[0], at[1] + 1.0f, at[2] + 2.0f * front[2], 1.0f);
    hit.normal = MakeVec4(-front[0], 0.0f, -front[2], 0.0f);
    EXPECT_EQ(DmgHitDispatch(hit), c.accepted);
    EXPECT_EQ(cues.sounds, std::vector<std::string>{c.sound});
    EXPECT_EQ(cues.materials, std::vector<tl_int32>{c.material});
    EXPECT_EQ(cues.pushes, c.pushes);
  }
  SetDmgChrLinks(&chr_);
  SetChrDamageLinks(nullptr);
  SetPlayerInsLinks(installed);
}

// The controller's side of a category-64 hit as the program answers it: the attacker's
// action-state value is its action control's latest damage kind (99999 while none is
// under way), and a repelled hit's reaction reaches the target's action control as its
// damage request of the reaction's kind, the mode its direction class.
TEST_F(DmgTest, TheSpecialHitReadsAndStartsTheActionControlsDamageRequest) {
  DmgChrLinks links;
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  chrs_.push_back(player);
  ChrCtrl* ctrl = player->GetCtrl();
  ASSERT_NE(ctrl, nullptr);
  ActionFlags* state = ctrl->GetActionFlags();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(links.GetActionStateValue(nullptr), 0);
  EXPECT_EQ(links.GetActionStateValue(player), ActionFlags::kDamageKindNone);
  state->damageKind = 5;
  EXPECT_EQ(links.GetActionStateValue(player), 5);

  AttackHitInfo hit{};
  hit.info.attackValues[0] = 12.0f;
  hit.direction = MakeVec4(0.0f, 0.0f, -1.0f, 0.0f);
  links.StartHitReaction(nullptr, hit, 1000, 2);  // no target: nothing
  links.StartHitReaction(player, hit, 1000, 2);
  EXPECT_EQ(state->damageKind, 1000);
  EXPECT_EQ(state->damageDir, 2);
  EXPECT_EQ(links.GetActionStateValue(player), 1000);
}

// An arrow that sticks into a character leaves its effect in the character's rigid-offset
// effect slot: the hit's world frame taken into the character's own frame, on the body
// part hit; no slot for a negative effect id or a target that is no character.
TEST_F(DmgTest, AStuckArrowLeavesItsEffectOnTheBodyPartHit) {
  BulletLinks links;
  ChrIns* chr = MakeChr(2);
  tl_float32 own[12];
  chr->GetRotationMatrix(own);
  Mtx34 frame{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) frame.m[r][c] = own[r * 4 + c];
    frame.m[r][3] = own[r * 4 + 3] + (r == 1 ? 1.25f : 0.0f);  // 1.25 m up the character
  }
  const tl_int32 before = chr->attachSys.CountSlots();
  links.StickToCharacter(chr, -1, frame, 3);
  links.StickToCharacter(MakeField(FieldInsBase::kKindHit, HitHandle(1)), 500, frame, 3);
  EXPECT_EQ(chr->attachSys.CountSlots(), before);
  links.StickToCharacter(chr, 500, frame, 3);
  ASSERT_EQ(chr->attachSys.CountSlots(), before + 1);
  auto* slot = static_cast<ChrRigidOffsetSfxSlot*>(chr->attachSys.FindSlot(8, -1));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->effectId, 500);
  EXPECT_EQ(slot->rigidIndex, 3);
  const tl_float32 identity[12] = {1, 0, 0, 0, 0, 1, 0, 1.25f, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(slot->offset[i], identity[i], 1e-5f) << i;
}

// What an emitter reads of its shooter: the weapon of a request's equipment slot, the
// MP, and the Magic statistic of a player's game data (none for a player numbered as an
// NPC player, one without game data or another character).
TEST_F(DmgTest, AnEmitterReadsItsShootersWeaponMpAndMagic) {
  BulletEmitterLinks links;
  PlayerGameData data;
  data.param.magic = 21;
  PlayerIns* player = new (16, TLGetDefaultHeap())
      PlayerIns(nullptr, nullptr, static_cast<tl_int32>(ChrHandle(1)), 1, 7, 0, nullptr, nullptr, nullptr, -1, -1);
  chrs_.push_back(player);
  ChrIns* enemy = MakeChr(2);
  tl_int32 magic = -1;
  EXPECT_FALSE(links.GetMagicStat(player, &magic));  // no game data
  player->gameData = &data;
  const struct Case {
    ChrIns* chr;
    tl_int32 playerNo;
    bool answers;
  } cases[] = {{player, 1, true}, {player, PlayerIns::kNpcPlayerFirst, false}, {player, PlayerIns::kNpcPlayerLast, false},
               {player, PlayerIns::kNpcPlayerLast + 1, true}, {enemy, 1, false}, {nullptr, 1, false}};
  for (const Case& c : cases) {
    player->playerNo = c.playerNo;
    magic = -1;
    EXPECT_EQ(links.GetMagicStat(c.chr, &magic), c.answers) << c.playerNo;
    EXPECT_EQ(magic, c.answers ? 21 : -1);
  }
  player->gameData = nullptr;
  enemy->mp = 7;
  EXPECT_EQ(links.GetMp(enemy), 7.0f);
  EXPECT_EQ(links.GetMp(nullptr), 0.0f);
  EXPECT_EQ(links.ResolveWeaponId(nullptr, -1), -1);
  ChrAsm* own = player->chrAsm;
  ChrAsm assembly;
  assembly.SetEquipId(ChrAsm::kPseudoRightWeapon, 1234);
  player->chrAsm = &assembly;
  EXPECT_EQ(links.ResolveWeaponId(player, ChrAsm::kPseudoRightWeapon), 1234);
  player->chrAsm = own;
}

}  // namespace dmgtest
