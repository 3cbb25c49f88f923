// The event scripts' character links over a world character: the local player's HP and
// its game data, the event flags in their bytes, the action-point mask, the fade, the
// event-action record on the character's event command record and the action control's
// view of it, and the network AI record kept only for a network-driven character.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/EventWorld/EventActorWorldLinks.h"
#include "Source/EventWorld/tests/LocalPlayerFixture.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Chr/EnemyCtrl.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Field/AttachFx.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace {

using namespace NS_ZARN;

class EventActorWorldLinksTest : public eventworldtest::LocalPlayerFixture {
 protected:
  void TearDown() override {
    LocalPlayerFixture::TearDown();
    SetActionCtrlLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    SetChrFrameLinks(nullptr);
    SetAttachFxBackend(nullptr);
    if (ParamMan* params = ParamMan::GetInstance()) {
      ResNameHashTable& t = const_cast<ResNameHashTable&>(params->GetTable());
      t.ForEach([&t](ResCap* c) {
        t.Remove(c);
        TLDelete(c);
      });
      DestroyParamManagers();
    }
  }
  // Rows of a rule table under its name (the parameter managers made on first use).
  void LoadRows(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    if (!ParamMan::GetInstance()) {
      ASSERT_TRUE(CreateParamManagers());
    }
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(),
                                                           static_cast<tl_uint32>(bytes.size())));
  }

  EventActorLinks& links = GetEventActorWorldLinks();
};

TEST_F(EventActorWorldLinksTest, HpAndTheGameDataOfThePlayer) {
  player_->SetMaxHp(300);
  links.SetChrHp(10000, 120);
  EXPECT_EQ(120, player_->hp);
  links.SetChrHp(10000, 1000);  // held to the maximum by the setter
  EXPECT_EQ(300, player_->hp);
  data_->param.Hp = 5, data_->param.MaxHp = 50;
  tl_int32 hp = 0, maxHp = 0;
  ASSERT_TRUE(links.GetPlayerDataHp(10000, &hp, &maxHp));
  EXPECT_EQ(5, hp);
  EXPECT_EQ(50, maxHp);
  links.SetPlayerDataHp(10000, 40, 60);
  EXPECT_EQ(40, data_->param.Hp);
  EXPECT_EQ(60, data_->param.MaxHp);
  EXPECT_FALSE(links.GetPlayerDataHp(1000200, &hp, &maxHp));
}

// A player's ride object is its ride target: none at first; a target that is no live map
// object reads as none; a handle that names no object clears it; others have none.
TEST_F(EventActorWorldLinksTest, APlayersRideObjectIsItsRideTarget) {
  tl_int32 handle = 5, poly = 5;
  ASSERT_TRUE(links.GetRideObject(10000, &handle, &poly));
  EXPECT_EQ(-1, handle);
  EXPECT_EQ(-1, poly);
  int gone = 0;
  player_->SetRideTarget(&gone, 3);
  handle = poly = 5;
  ASSERT_TRUE(links.GetRideObject(10000, &handle, &poly));
  EXPECT_EQ(-1, handle);
  EXPECT_EQ(-1, poly);
  for (tl_int32 named : {-1, 0x30000001}) {
    player_->SetRideTarget(&gone, 3);
    links.SetRideObject(10000, named, 7);
    EXPECT_EQ(nullptr, player_->GetRideTargetObject()) << named;
    EXPECT_EQ(-1, player_->GetRideTargetBodyIndex()) << named;
  }
  EXPECT_FALSE(links.GetRideObject(1000200, &handle, &poly));
}

TEST_F(EventActorWorldLinksTest, TendencyResetAndTheNetworkUpdateMaskOfACharacter) {
  // The reset applies the controller's current behaviours again: found characters only.
  QwcSpEffectEquipCtrl* ctrl = player_->equipEffectCtrl;
  ASSERT_NE(ctrl, nullptr);
  if (ctrl->GetSlotCount() == 0) {
    ASSERT_TRUE(ctrl->InitTwo());
  }
  ctrl->behaviorIds[0] = 208;
  EXPECT_TRUE(links.ResetTendencySpEffect(10000));
  EXPECT_EQ(208, ctrl->GetAppliedSourceId(0));
  EXPECT_FALSE(links.ResetTendencySpEffect(10005));
  links.SetNetUpdateMask(10000, 0xFFF);
  EXPECT_EQ(0xFFF, player_->netUpdateMask);
  links.SetNetUpdateMask(10005, 7);  // nobody: nothing changes
  links.SetNetUpdateMask(10000, 0);
  EXPECT_EQ(0, player_->netUpdateMask);
}

TEST_F(EventActorWorldLinksTest, EventFlagsLiveInTheirBytes) {
  struct Case {
    EventChrFlag flag;
    tl_uint8* byte;
    tl_uint8 mask;
  } cases[] = {
      {EventChrFlag::kOmissionLock, &player_->stateFlags, 0x01},
      {EventChrFlag::kNoGravity, &player_->stateFlags, 0x40},
      {EventChrFlag::kNoDead, &player_->eventFlags, 0x02},
      {EventChrFlag::kNoDamage, &player_->eventFlags, 0x04},
      {EventChrFlag::kInvincible, &player_->eventFlags, 0x08},
      {EventChrFlag::kDisableCollection, &player_->stateFlags3, 0x04},
      {EventChrFlag::kHpGaugeOff, &player_->stateFlags3, 0x08},
  };
  for (const Case& c : cases) {
    const tl_uint8 before = *c.byte;
    links.SetChrFlag(10000, c.flag, true);
    EXPECT_EQ(before | c.mask, *c.byte) << static_cast<int>(c.flag);
    EXPECT_TRUE(links.GetChrFlag(10000, c.flag));
    links.SetChrFlag(10000, c.flag, false);
    EXPECT_EQ(before & ~c.mask, *c.byte) << static_cast<int>(c.flag);
  }
  EXPECT_FALSE(player_->IsEventNoDamage());
  links.SetChrFlag(10000, EventChrFlag::kNoDamage, true);
  EXPECT_TRUE(player_->IsEventNoDamage());
  // The action points' mask.
  links.SetActPntMask(10000, 0x80);
  EXPECT_EQ(0x80, player_->actPntInvalidateMask);
}

// "Disable" is the placement entry's first bit: disabling raises the controller's
// collision bit with its filter and clears the contacts; the stay-cancel bit is the second
// state byte's bit 2; the omission level is the
// character's update level; the standing hit is the event entity id of the floor part.
TEST_F(EventActorWorldLinksTest, DisableOmissionLevelAndTheStandingHit) {
  struct Update : ChrUpdateLinks {
    int contactsCleared = 0;
    int deadCollision = -1;
    void ClearContacts(ChrIns&) override { ++contactsCleared; }
    void SetDeadCollision(ChrIns&, bool dead) override { deadCollision = dead ? 1 : 0; }
  } update;
  SetChrUpdateLinks(&update);
  EXPECT_FALSE(links.GetChrFlag(10000, EventChrFlag::kDisable));  // no entry: no flag
  WorldChrEntry entry;
  entry.flags = WorldChrEntry::kHide;
  player_->entry = &entry;
  links.SetChrFlag(10000, EventChrFlag::kDisable, true);
  EXPECT_EQ(WorldChrEntry::kHide | WorldChrEntry::kDead, entry.flags);
  EXPECT_TRUE(links.GetChrFlag(10000, EventChrFlag::kDisable));
  links.ApplyDisable(10000, true);
  EXPECT_EQ(1, update.deadCollision);
  EXPECT_EQ(1, update.contactsCleared);
  links.SetChrFlag(10000, EventChrFlag::kDisable, false);
  links.ApplyDisable(10000, false);
  EXPECT_EQ(WorldChrEntry::kHide, entry.flags);
  EXPECT_EQ(0, update.deadCollision);
  EXPECT_EQ(1, update.contactsCleared);  // enabling keeps the contacts
  player_->entry = nullptr;

  // The stay-cancel plays raise the bit that keeps the event animation; plain ones clear it.
  player_->stateFlags2 = 0x80;
  ASSERT_TRUE(links.PlayChrEventAnim(10000, 7000, false, true));
  EXPECT_EQ(0x84, player_->stateFlags2);
  ASSERT_TRUE(links.PlayChrEventAnim(10000, 7000, true, false));
  EXPECT_EQ(0x80, player_->stateFlags2);
  EXPECT_FALSE(links.PlayChrEventAnim(4444, 7000, false, true));

  player_->skipLevel = 0;
  links.SetOmissionLevel(10000, 2);
  EXPECT_EQ(2, player_->skipLevel);
  links.SetOmissionLevel(4444, 5);  // nobody
  EXPECT_EQ(2, player_->skipLevel);

  struct World : ChrWorldLinks {
    bool ReadFloorPart(const void* part, ChrFloorPart& out) override {
      if (!part) return false;
      out.eventEntityId = 1000300;
      return true;
    }
  } world;
  SetChrWorldLinks(&world);
  EXPECT_EQ(-1, links.GetChrStandingHit(10000));  // no floor
  int floor = 0;
  player_->floorHit = &floor;
  EXPECT_EQ(1000300, links.GetChrStandingHit(10000));
  EXPECT_EQ(-1, links.GetChrStandingHit(4444));
  // Without the hit manager no part is found: the binding stays.
  links.AttachToMapHit(10000, 1000300, true);
  EXPECT_EQ(&floor, player_->floorHit);
  player_->floorHit = nullptr;
  SetChrWorldLinks(nullptr);
}

// A cast is the caster's shot of the behaviour at the point: its use request pays the
// row's stamina cost; an unknown behaviour, a missing caster or a point that is not a
// number shoots nothing.
TEST_F(EventActorWorldLinksTest, ACastIsTheCastersShotAtThePoint) {
  const paramgen::RuleParamType& beh = paramgen::BehaviorParamType(true);
  LoadRows(beh, {{200000010, paramgen::RuleRow(beh).Set("flatCost", 10)}});
  player_->maxStamina = player_->stamina = 100;
  const Vec4 at{1.0f, 0.0f, 2.0f, 1.0f}, angles{0.0f, 0.5f, 0.0f, 1.0f};
  links.CastBehavior(10000, 200000010, at, angles, -1, -1);
  EXPECT_EQ(90, player_->stamina);
  links.CastBehavior(10000, 200000011, at, angles, -1, -1);  // no row
  links.CastBehavior(4444, 200000010, at, angles, -1, -1);   // nobody
  links.CastBehavior(10000, 200000010, Vec4{NAN, 0.0f, 0.0f, 1.0f}, angles, -1, -1);
  EXPECT_EQ(90, player_->stamina);
}

// The supply and travel tests read the player's goods through their rows: the used-up
// form (byte 69 bit 7), the refillable item below its maximum (byte 70 bit 0; 99 for a
// row maximum of 0) and the travel item (byte 69 bit 6).
TEST_F(EventActorWorldLinksTest, TheGoodsRowsOfTheSupplyAndTravelTests) {
  const paramgen::RuleParamType& goods = paramgen::EquipParamGoodsType();
  LoadRows(goods, {{300, paramgen::RuleRow(goods).Set("flags", 0x80).Set("maxCount", 5)},
                   {301, paramgen::RuleRow(goods).Set("flags70", 0x01).Set("flags", 0x01)},
                   {302, paramgen::RuleRow(goods).Set("flags", 0x40).Set("maxCount", 3)}});
  tl_uint8 flags = 0;
  tl_int32 maxCount = -1;
  ASSERT_TRUE(links.GetGoodsRow(300, &flags, &maxCount));
  EXPECT_EQ(0x80, flags);
  EXPECT_EQ(5, maxCount);
  ASSERT_TRUE(links.GetGoodsRow(301, &flags, &maxCount));
  EXPECT_EQ(0x01, flags);  // byte 69's quick-slot bit is not the refillable bit
  EXPECT_EQ(0, maxCount);
  ASSERT_TRUE(links.GetGoodsRow(302, &flags, &maxCount));
  EXPECT_EQ(0x40, flags);
  EXPECT_FALSE(links.GetGoodsRow(303, &flags, &maxCount));
  EXPECT_FALSE(links.GetGoodsRow(-1, &flags, &maxCount));

  EquipGameData& equip = data_->equipGameData;
  tl_int32 id = 0, count = 0;
  EXPECT_FALSE(links.GetGoodsEntry(0, &id, &count));  // an empty inventory
  equip.AddItem(kItemGoods, 301, 4, false, true);
  equip.AddItem(kItemGoods, 302, 1, false, true);
  std::vector<std::pair<tl_int32, tl_int32>> held;
  for (tl_int32 i = 0; links.GetGoodsEntry(i, &id, &count); ++i) {
    if (id != -1) held.push_back({id, count});
  }
  EXPECT_EQ((std::vector<std::pair<tl_int32, tl_int32>>{{301, 4}, {302, 1}}), held);
  EXPECT_FALSE(links.GetGoodsEntry(-1, &id, &count));
}

TEST_F(EventActorWorldLinksTest, FadesAndTheEventActionRecord) {
  player_->alpha = 0.4f;
  EXPECT_FLOAT_EQ(0.4f, links.GetChrAlpha(10000));
  links.StartFade(10000, true, 2.0f, 0.4f);
  EXPECT_FLOAT_EQ(0.3f, player_->fadeRate);
  EventActionRecord record;
  ASSERT_TRUE(links.GetEventAction(10000, &record));
  EXPECT_EQ(0, record.mode);
  EXPECT_EQ(-1, record.loopCheck);
  record.mode = 5, record.limit = 3, record.hoverPosition[2] = 2.0f;
  ASSERT_TRUE(links.PutEventAction(10000, record));
  EXPECT_EQ(5, player_->GetEventCommand()->mode);
  EXPECT_FLOAT_EQ(2.0f, player_->GetEventCommand()->targetPosition[2]);
  // The action control sees the character driven by the events while the mode is not 0.
  InstallEventChrLinks();
  EXPECT_TRUE(GetActionCtrlLinks().IsEventDriven(*player_));
  record.mode = 0;
  links.PutEventAction(10000, record);
  EXPECT_FALSE(GetActionCtrlLinks().IsEventDriven(*player_));
  // No network AI record without a kind-6 manipulator.
  EventNetAiRecord net;
  EXPECT_FALSE(links.GetNetAiRecord(10000, &net));
}

// The installed character-update links answer the frame record of the character's action
// controller (the words the frame, the ladder and the enemy movement kinds read); none
// without a controller.
TEST_F(EventActorWorldLinksTest, TheActionFrameIsTheActionControllers) {
  InstallEventChrLinks();
  EXPECT_EQ(GetChrUpdateLinks().GetActionFrame(*player_), GetChrActionFrame(*player_));
  WorldChrEntry entry;
  EnemyIns placed(&entry, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  placed.SetCtrl(EnemyCtrl::Create(&placed, 2, u"c2300", nullptr));
  ASSERT_NE(placed.GetCtrl(), nullptr);
  ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(placed);
  EXPECT_EQ(af, &placed.GetCtrl()->actionCtrl->frame);
  EnemyIns bare(&entry, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  EXPECT_EQ(GetChrUpdateLinks().GetActionFrame(bare), nullptr);
}

TEST_F(EventActorWorldLinksTest, TheLocalPlayersEquipmentByCategory) {
  ChrAsm& assembly = data_->equipGameData.GetAssembly();
  assembly.SetEquipId(2, 100000);                  // a weapon slot
  assembly.SetEquipId(ChrAsm::kSlotArmor, 200100);  // a protector
  assembly.SetEquipId(ChrAsm::kSlotRing2, 300);
  assembly.SetEquipId(ChrAsm::kSlotGoods1 + 4, 200);
  struct Case {
    tl_uint32 category;
    tl_int32 id;
    bool equipped;
  } cases[] = {{0, 100000, true},           {0x10000000u, 100000, false}, {0x10000000u, 200100, true},
               {0x20000000u, 300, true},    {0x40000000u, 200, true},     {0x40000000u, 300, false},
               {0x80000000u, 200, false}};
  for (const Case& c : cases) EXPECT_EQ(c.equipped, links.IsEquipped(c.category, c.id)) << c.category << " " << c.id;
  assembly.SetEquipId(ChrAsm::kPseudoRightWeapon, 123400);
  EXPECT_EQ(123400, links.GetRightWeaponId());
}

TEST_F(EventActorWorldLinksTest, OneUnitLeavesTheInventory) {
  EquipGameData& equip = data_->equipGameData;
  equip.AddItem(kItemGoods, 200, 3, false, true);
  ASSERT_EQ(3, equip.GetItemCount(kItemGoods, 200));
  EXPECT_TRUE(links.RemoveInventoryUnit(static_cast<tl_uint32>(kItemGoods), 200));
  EXPECT_EQ(2, equip.GetItemCount(kItemGoods, 200));
  EXPECT_FALSE(links.RemoveInventoryUnit(static_cast<tl_uint32>(kItemGoods), 201));
}

// An effect backend that records what it is asked; handles count from 0, -1 once refusing.
class RecordingFx : public AttachFxBackend {
 public:
  tl_int32 SpawnEffect(tl_int32 effectId, const AttachMatrix& placement) override {
    if (refuse) return -1;
    spawned.push_back({effectId, placement});
    return static_cast<tl_int32>(spawned.size()) - 1;
  }
  tl_int32 ResolveEffect(tl_int32 handle) override { return handle; }
  void SetEffectTransform(tl_int32, const AttachMatrix&) override {}
  void SetEffectVisible(tl_int32, bool) override {}
  void SetEffectScale(tl_int32, tl_float32) override {}
  void StopEmission(tl_int32) override {}
  void DeleteInstance(tl_int32 handle) override { deleted.push_back(handle); }
  void DeleteInstanceTree(tl_int32) override {}
  tl_int32 PlaySound(tl_int32, tl_int32, const tl_float32*) override { return -1; }
  void StopSound(tl_int32) override {}
  void SetSoundPosition(tl_int32, const tl_float32*, bool) override {}
  void ReleaseSoundWhenDone(tl_int32) override {}

  struct Spawn {
    tl_int32 id;
    AttachMatrix at;
  };
  std::vector<Spawn> spawned;
  std::vector<tl_int32> deleted;
  bool refuse = false;
};

// Effects at a place turn to the facing's yaw on the ground plane; camera effects keep the
// backend's handle plus one (0: none made) and delete that instance; nothing spawns
// without a backend, at a non-finite place, for a negative id or at an absent character's
// or object's dummy polygon.
TEST_F(EventActorWorldLinksTest, EffectsGoThroughTheEffectBackend) {
  const Vec4 at{1.0f, 2.0f, 3.0f, 1.0f};
  links.SpawnEffect(5, at, Vec4{1.0f, 0.0f, 0.0f, 0.0f});  // no backend yet
  RecordingFx fx;
  SetAttachFxBackend(&fx);
  links.SpawnEffect(5, at, Vec4{1.0f, 0.0f, 0.0f, 0.0f});
  links.SpawnEffect(6, at, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
  links.SpawnEffect(7, Vec4{NAN, 0.0f, 0.0f, 1.0f}, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
  links.SpawnEffect(-1, at, Vec4{0.0f, 0.0f, 1.0f, 0.0f});
  ASSERT_EQ(2u, fx.spawned.size());
  const AttachMatrix& turned = fx.spawned[0].at;
  EXPECT_EQ(5, fx.spawned[0].id);
  EXPECT_FLOAT_EQ(1.0f, turned.X());
  EXPECT_FLOAT_EQ(2.0f, turned.Y());
  EXPECT_FLOAT_EQ(3.0f, turned.Z());
  // Facing +x: the forward axis (third column) is +x, the right axis (first) is -z.
  EXPECT_NEAR(1.0f, turned.m[2], 1e-6f);
  EXPECT_NEAR(0.0f, turned.m[10], 1e-6f);
  EXPECT_NEAR(-1.0f, turned.m[8], 1e-6f);
  EXPECT_NEAR(1.0f, fx.spawned[1].at.m[0], 1e-6f);  // no facing: unturned
  EXPECT_NEAR(1.0f, fx.spawned[1].at.m[10], 1e-6f);

  links.SpawnChrDummyPolyEffect(1000200, 100, 8);
  links.SpawnChrDummyPolyEffect(10000, -1, 8);
  links.SpawnObjEffect(1000300, 100, 9);
  EXPECT_EQ(2u, fx.spawned.size());

  const tl_uint32 cam = links.CreateCameraEffect(12);
  ASSERT_EQ(3u, fx.spawned.size());
  EXPECT_EQ(3u, cam);  // backend handle 2
  EXPECT_FLOAT_EQ(0.0f, fx.spawned[2].at.X());
  links.DeleteCameraEffect(cam);
  links.DeleteCameraEffect(0);
  EXPECT_EQ(std::vector<tl_int32>{2}, fx.deleted);
  fx.refuse = true;
  EXPECT_EQ(0u, links.CreateCameraEffect(12));
  fx.refuse = false;
  EXPECT_EQ(0u, links.CreateCameraEffect(-3));
  SetAttachFxBackend(nullptr);
  EXPECT_EQ(0u, links.CreateCameraEffect(12));
}

// A reset of kind 0 raises the reset-request bit (bit 7 of the third flag byte); the
// animation resets leave it. The idle test of the character's action controller.
TEST_F(EventActorWorldLinksTest, ResetRequestAndIdleTest) {
  player_->stateFlags3 = 0;
  links.ResetChr(10000, 1);
  links.ResetChr(10000, 2);
  EXPECT_EQ(0, player_->stateFlags3);
  links.ResetChr(10000, 0);
  EXPECT_EQ(0x80, player_->stateFlags3);
  EXPECT_TRUE(links.GetChrFlag(10000, EventChrFlag::kResetRequest));
  links.ResetChr(1000200, 0);  // nobody: nothing
  EXPECT_FALSE(links.IsChrActionIdle(1000200));

  // Idle while both machines stand in their neutral states (those of a bare action
  // controller) and the active manipulator asks for no move.
  ChrCtrl* ctrl = player_->GetCtrl();
  ASSERT_NE(nullptr, ctrl);
  ASSERT_NE(nullptr, ctrl->actionCtrl);
  ChrManipulator manipulator;
  ChrManipulator* const own = ctrl->manipulator;
  ChrManipulator* const override = ctrl->overrideManipulator;
  ctrl->manipulator = &manipulator;
  ctrl->overrideManipulator = nullptr;
  EXPECT_TRUE(links.IsChrActionIdle(10000));
  manipulator.moveDir = Vec4{1.0f, 0.0f, 0.0f, 0.0f};
  ctrl->actionCtrl->flags.actionFlags |= 1u << 5;
  EXPECT_FALSE(links.IsChrActionIdle(10000));
  manipulator.moveDir = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_TRUE(links.IsChrActionIdle(10000));
  ctrl->actionCtrl->machines[1].neutralStateId = 4;  // the passive machine left its neutral state
  EXPECT_FALSE(links.IsChrActionIdle(10000));
  ctrl->manipulator = own;
  ctrl->overrideManipulator = override;
}

// The local player is not driven by an AI think: every think operation answers "no
// think" and writes nothing of the player (its AI settings record stays as made), and so
// does an id without a character.
TEST_F(EventActorWorldLinksTest, ThinkOperationsWithoutAThinkAnswerNoThink) {
  const tl_float32 values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Vec4 point{1.0f, 2.0f, 3.0f, 1.0f};
  for (tl_int32 id : {10000, 1000200, -1}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(links.HasAiThink(id));
    EXPECT_FALSE(links.ChangeAiThink(id, 1));
    EXPECT_FALSE(links.SetAiTarget(id, 0, player_->GetHandle()));
    EXPECT_FALSE(links.SetAiTarget(id, 1, player_->GetHandle()));
    EXPECT_FALSE(links.SetAiTarget(id, 2, player_->GetHandle()));
    EXPECT_FALSE(links.ClearAiTargets(id));
    EXPECT_EQ(-1, links.GetAiTargetId(id));
    EXPECT_FALSE(links.SetAiMovePoint(id, point, 2.0f));
    EXPECT_FALSE(links.AddAiEventGoal(id, 3001, values));
    EXPECT_FALSE(links.IsAiEventGoal(id));
    EXPECT_EQ(-1, links.GetAiEventGoalState(id));
    links.SetAiEventRequest(id, 1, 2.5f);
    EXPECT_FLOAT_EQ(-1.0f, links.GetAiEventRequest(id, 1));
    EXPECT_FALSE(links.SetAiInsideBattleArea(id, true));
    links.SetAiInterruptDisabled(id, true);
    links.ResetAiThink(id);
    links.SetAiMovePointType(id, 3);
    links.AddAiRoutePoint(id, 1110);
    links.ClearAiRoute(id);
  }
  EXPECT_FLOAT_EQ(-1.0f, player_->aiSettings.eventRequest[1]);
  EXPECT_EQ(0, player_->aiSettings.eventControl);
  EXPECT_EQ(0, player_->aiSettings.replanPending);
}

}  // namespace

namespace {

// The type-changed operation: after a script writes CHR_TYPE, the re-applied type gives
// the player the team of that type (live 1, white phantom 2), a team the script set
// being replaced; a missing character changes nothing.
TEST_F(EventActorWorldLinksTest, AReappliedTypeGivesTheTeamOfTheType) {
  const struct {
    tl_int32 chrType;
    tl_int32 team;
  } kTypes[] = {{1, 2}, {0, 1}};
  for (const auto& c : kTypes) {
    links.SetChrType(10000, c.chrType, false);
    links.SetTeamType(10000, 9);
    links.ReapplyChrType(10000);
    EXPECT_EQ(c.team, player_->teamType) << c.chrType;
  }
  links.SetTeamType(10000, 9);
  links.ReapplyChrType(4444);
  EXPECT_EQ(9, player_->teamType);
}

// The logic switch: the action control's logic bit follows it, and for a player the
// active manipulator's movement words are cleared.
TEST_F(EventActorWorldLinksTest, TheLogicBitAndThePlayersMovementWords) {
  ActionCtrl* action = player_->GetCtrl() ? player_->GetCtrl()->actionCtrl : nullptr;
  ChrManipulator* manipulator = player_->GetActiveManipulator();
  ASSERT_NE(nullptr, action);
  ASSERT_NE(nullptr, manipulator);
  EXPECT_TRUE(action->logicEnabled);
  for (bool on : {false, true}) {
    manipulator->moveDir = Vec4{0.5f, 0.0f, -1.0f, 0.25f};
    links.SetChrLogic(10000, on);
    EXPECT_EQ(on, action->logicEnabled);
    EXPECT_EQ(0.0f, manipulator->moveDir.x);
    EXPECT_EQ(0.0f, manipulator->moveDir.z);
    EXPECT_EQ(0.0f, manipulator->moveDir.w);
  }
  links.SetChrLogic(4444, false);  // nobody: nothing
  EXPECT_TRUE(action->logicEnabled);
}

// The damage manager's direct attacks as the combat module installs them: the call it
// was asked for.
class DirectAttacks : public ChrAttackLinks {
 public:
  void DirectAttack(tl_int32 behaviorId, ChrIns& attacker, ChrIns& target, const tl_float32 offset[4]) override {
    calls.push_back({behaviorId, &attacker, &target, {offset[0], offset[1], offset[2], offset[3]}});
  }
  struct Call {
    tl_int32 behaviorId;
    ChrIns* attacker;
    ChrIns* target;
    tl_float32 offset[4];
  };
  std::vector<Call> calls;
};

// Damage without collision: the attack of the id from the attacker applied at once to
// the target with the vector (w 0); nothing when either character is missing.
TEST_F(EventActorWorldLinksTest, DamageWithoutCollisionIsTheDirectAttack) {
  DirectAttacks attacks;
  ChrAttackLinks* previous = &GetChrAttackLinks();
  SetChrAttackLinks(&attacks);
  links.CreateDamageNoCollision(3100, 10000, 10000, Vec4{1.0f, 2.0f, 3.0f, 9.0f});
  links.CreateDamageNoCollision(3100, 4444, 10000, Vec4{});
  links.CreateDamageNoCollision(3100, 10000, 4444, Vec4{});
  SetChrAttackLinks(previous);
  ASSERT_EQ(1u, attacks.calls.size());
  const DirectAttacks::Call& call = attacks.calls[0];
  EXPECT_EQ(3100, call.behaviorId);
  EXPECT_EQ(player_, call.attacker);
  EXPECT_EQ(player_, call.target);
  const tl_float32 expected[4] = {1.0f, 2.0f, 3.0f, 0.0f};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], call.offset[i]) << i;
}

}  // namespace
