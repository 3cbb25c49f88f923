// The event scripts' character links over a world character: the local player's HP and
// its game data, the event flags in their bytes, the action-point mask, the fade, the
// event-action record on the character's event command record and the action control's
// view of it, and the network AI record kept only for a network-driven character.
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/World/EventActorWorldLinks.h"
#include "Source/Event/World/tests/LocalPlayerFixture.h"
#include "Source/Game/Chr/ActionCtrlLinks.h"
#include "Source/Game/Chr/ChrFrameLinks.h"
#include "Source/Game/Chr/ChrUpdateLinks.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Rule/SpecialEffectEquipCtrl.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

using namespace NS_ZARN;

// Runs each test against the fixture's local player, entity id 10000, and checks the links by
// reading the character's own fields and its game data.
class EventActorWorldLinksTest : public eventworldtest::LocalPlayerFixture {
 protected:
  // InstallEventChrLinks, called by one of the tests, changes global links. Clearing them here
  // keeps that from reaching later tests; the base teardown runs first, with the links still in
  // place.
  void TearDown() override {
    LocalPlayerFixture::TearDown();
    SetActionCtrlLinks(nullptr);
    SetChrUpdateLinks(nullptr);
    SetChrFrameLinks(nullptr);
  }

  EventActorLinks& links = GetEventActorWorldLinks();
};

TEST_F(EventActorWorldLinksTest, HpAndTheGameDataOfThePlayer) {
  player_->SetMaxHp(300);
  links.SetChrHp(10000, 120);
  EXPECT_EQ(120, player_->hp);
  links.SetChrHp(10000, 1000);  // held to the maximum by the setter
  EXPECT_EQ(300, player_->hp);
  // These values differ from the character's own 300 HP, so the reads below prove that the game
  // data is the source and not the live character.
  data_->param.Hp = 5, data_->param.MaxHp = 50;
  tl_int32 hp = 0, maxHp = 0;
  ASSERT_TRUE(links.GetPlayerDataHp(10000, &hp, &maxHp));
  EXPECT_EQ(5, hp);
  EXPECT_EQ(50, maxHp);
  links.SetPlayerDataHp(10000, 40, 60);
  EXPECT_EQ(40, data_->param.Hp);
  EXPECT_EQ(60, data_->param.MaxHp);
  // An id that names no player must fail instead of falling back to the local player's data.
  EXPECT_FALSE(links.GetPlayerDataHp(1000200, &hp, &maxHp));
}

TEST_F(EventActorWorldLinksTest, TendencyResetAndTheNetworkUpdateMaskOfACharacter) {
  // The reset applies the controller's current behaviours again: found characters only.
  QwcSpEffectEquipCtrl* ctrl = player_->equipEffectCtrl;
  ASSERT_NE(ctrl, nullptr);
  // The slots may not exist yet, and behaviorIds[0] may be written only once they do.
  if (ctrl->GetSlotCount() == 0) {
    ASSERT_TRUE(ctrl->InitTwo());
  }
  // Only the requested behaviour is set here; seeing 208 as the applied source afterwards shows
  // that the reset did the applying.
  ctrl->behaviorIds[0] = 208;
  EXPECT_TRUE(links.ResetTendencySpEffect(10000));
  EXPECT_EQ(208, ctrl->GetAppliedSourceId(0));
  // 10005 is a network player id, session slot 4, that nobody holds in this fixture.
  EXPECT_FALSE(links.ResetTendencySpEffect(10005));
  links.SetNetUpdateMask(10000, 0xFFF);
  EXPECT_EQ(0xFFF, player_->netUpdateMask);
  links.SetNetUpdateMask(10005, 7);  // nobody: nothing changes
  // Zero must be stored like any other mask, not taken as leave unchanged.
  links.SetNetUpdateMask(10000, 0);
  EXPECT_EQ(0, player_->netUpdateMask);
}

TEST_F(EventActorWorldLinksTest, EventFlagsLiveInTheirBytes) {
  // Ties each flag to the exact byte and bit it must occupy, since other code reads these bytes
  // directly. Several flags share a byte, such as 0x02, 0x04 and 0x08 of eventFlags.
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
    // Comparing the whole byte with its earlier value also catches a setter that disturbs
    // neighbouring bits.
    const tl_uint8 before = *c.byte;
    links.SetChrFlag(10000, c.flag, true);
    EXPECT_EQ(before | c.mask, *c.byte) << static_cast<int>(c.flag);
    EXPECT_TRUE(links.GetChrFlag(10000, c.flag));
    links.SetChrFlag(10000, c.flag, false);
    EXPECT_EQ(before & ~c.mask, *c.byte) << static_cast<int>(c.flag);
  }
  // The loop left the flag off, so this pair of checks shows that the character's own query
  // follows the bit.
  EXPECT_FALSE(player_->IsEventNoDamage());
  links.SetChrFlag(10000, EventChrFlag::kNoDamage, true);
  EXPECT_TRUE(player_->IsEventNoDamage());
  // The action points' mask.
  links.SetActPntMask(10000, 0x80);
  EXPECT_EQ(0x80, player_->actPntInvalidateMask);
}

TEST_F(EventActorWorldLinksTest, FadesAndTheEventActionRecord) {
  player_->alpha = 0.4f;
  EXPECT_FLOAT_EQ(0.4f, links.GetChrAlpha(10000));
  links.StartFade(10000, true, 2.0f, 0.4f);
  // The expected rate is the remaining alpha over the duration: (1.0 - 0.4) / 2.0 = 0.3. The
  // character's alpha and the last argument are both 0.4, so the test does not tell which of them
  // is used.
  EXPECT_FLOAT_EQ(0.3f, player_->fadeRate);
  EventActionRecord record;
  ASSERT_TRUE(links.GetEventAction(10000, &record));
  // A character with no event action yet reads as mode 0 and loop check -1.
  EXPECT_EQ(0, record.mode);
  EXPECT_EQ(-1, record.loopCheck);
  // The record's hoverPosition lands in the event command's targetPosition, which the check on
  // index 2 confirms.
  record.mode = 5, record.limit = 3, record.hoverPosition[2] = 2.0f;
  ASSERT_TRUE(links.PutEventAction(10000, record));
  EXPECT_EQ(5, player_->GetEventCommand()->mode);
  EXPECT_FLOAT_EQ(2.0f, player_->GetEventCommand()->targetPosition[2]);
  // The action control sees the character driven by the events while the mode is not 0.
  InstallEventChrLinks();
  EXPECT_TRUE(GetActionCtrlLinks().IsEventDriven(*player_));
  // Mode 0 hands the character back: the same record is written again with only the mode changed.
  record.mode = 0;
  links.PutEventAction(10000, record);
  EXPECT_FALSE(GetActionCtrlLinks().IsEventDriven(*player_));
  // No network AI record without a kind-6 manipulator.
  EventNetAiRecord net;
  EXPECT_FALSE(links.GetNetAiRecord(10000, &net));
}

TEST_F(EventActorWorldLinksTest, TheLocalPlayersEquipmentByCategory) {
  ChrAsm& assembly = data_->equipGameData.GetAssembly();
  assembly.SetEquipId(2, 100000);                  // a weapon slot
  assembly.SetEquipId(ChrAsm::kSlotArmor, 200100);  // a protector
  assembly.SetEquipId(ChrAsm::kSlotRing2, 300);
  assembly.SetEquipId(ChrAsm::kSlotGoods1 + 4, 200);
  // The category decides which slots are searched, so the right id under the wrong category must
  // fail: 100000 is a weapon and not a protector, and 300 is a ring and not goods. The last row
  // uses a category that matches no slot group, although 200 is equipped as goods.
  struct Case {
    tl_uint32 category;
    tl_int32 id;
    bool equipped;
  } cases[] = {{0, 100000, true},           {0x10000000u, 100000, false}, {0x10000000u, 200100, true},
               {0x20000000u, 300, true},    {0x40000000u, 200, true},     {0x40000000u, 300, false},
               {0x80000000u, 200, false}};
  for (const Case& c : cases) EXPECT_EQ(c.equipped, links.IsEquipped(c.category, c.id)) << c.category << " " << c.id;
  // The right weapon is read from its pseudo slot, so the 100000 placed in slot 2 above must not
  // be the answer.
  assembly.SetEquipId(ChrAsm::kPseudoRightWeapon, 123400);
  EXPECT_EQ(123400, links.GetRightWeaponId());
}

TEST_F(EventActorWorldLinksTest, OneUnitLeavesTheInventory) {
  EquipGameData& equip = data_->equipGameData;
  equip.AddItem(kItemGoods, 200, 3, false, true);
  ASSERT_EQ(3, equip.GetItemCount(kItemGoods, 200));
  // One call takes a single unit, 3 to 2, and not the whole stack.
  EXPECT_TRUE(links.RemoveInventoryUnit(static_cast<tl_uint32>(kItemGoods), 200));
  EXPECT_EQ(2, equip.GetItemCount(kItemGoods, 200));
  // Id 201 was never added, so there is nothing to remove and the answer is false.
  EXPECT_FALSE(links.RemoveInventoryUnit(static_cast<tl_uint32>(kItemGoods), 201));
}

}  // namespace
