// The player's per-frame steps: the assembly kept in line with the game data, the
// equipment-weight movement class, the network timers and polls, the magic and goods
// selections, the statistics written back into the game data, and the timers.
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/DbgMenuChrAsm.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerInsRules.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/Menu/HudRecords.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// Runs one player character's frame in stages: PreUpdate picks who drives it, Update does the main
// work and PostUpdate closes the frame, each calling the ChrIns version of itself. Update first
// loads the equipment assembly from the game data, because the weapon kinds, armor bytes and
// effect controllers handled after it read that assembly. Current values travel the other way near
// its end, when hit points, stamina, load capacity and display figures are stored into the game
// data. Access to game data and networking goes mostly through PlayerInsLinks. The globals are
// tuning values and overrides read by the load and lock-on calculations.
tl_float32 g_weightThresholdHigh = 0.5f;
tl_float32 g_weightThresholdLow = 0.25f;
tl_float32 g_loadCapacityBase = 40.0f;
tl_float32 g_loadCapacityFactor = 1.0f;
tl_int32 g_moveAnimIndexOverride = 0;
tl_float32 g_moveAnimBlendOverride = 0.0f;

// Turns the ratio of weight to capacity into a class from 0 (lightest) to 4. The comparisons are
// strict, so with the default thresholds a ratio of exactly 0.5 is class 2 and exactly 0.25 falls
// through to the last line. State 102 forces class 4 whatever the ratio, while state 115 matters
// only in the lightest band, where it gives 0 instead of 1.
tl_int32 PlayerLoadClass(tl_float32 r, bool state102, bool state115) {
  if (state102) return 4;
  if (r > 1.0f) return 4;
  if (r > g_weightThresholdHigh) return 3;
  if (r > g_weightThresholdLow) return 2;
  return state115 ? 0 : 1;
}

tl_float32 g_upAttackAngle = 60.0f;
tl_float32 g_newUpAttackAngle = 35.0f;
bool g_newLockControl = true;
bool g_newLockGraveKingOnly = false;

// Gives the position of the ratio inside its band as 0 to 1, for blending move parameters within a
// class. A ratio of 0.375 gives (0.375 - 0.25) / 0.25 = 0.5, and 0.75 also gives 0.5 in the band
// above. Class 0 and ratios over 1 have no band and return 0. A positive override wins over all of
// this.
tl_float32 PlayerLoadBlendRate(tl_float32 r, tl_int32 loadClass) {
  if (g_moveAnimBlendOverride > 0.0f) return g_moveAnimBlendOverride;
  if (loadClass == 0) return 0.0f;
  if (r <= 0.25f) return r * 4.0f;
  if (r <= 0.5f) return (r - 0.25f) / 0.25f;
  if (r <= 1.0f) return (r - 0.5f) / 0.5f;
  return 0.0f;
}

// ---- PreUpdate

void PlayerIns::PreUpdate(tl_float32 dt) {
  ChrIns::PreUpdate(dt);
  if (!IsNpcPlayer() || !aiManipulator || !netAiManipulator || !ctrl) return;
  // This machine drives the character while it keeps its network sync entry.
  ChrManipulator* wanted = GetPlayerInsLinks().HasNetSyncEntry(netSyncId) ? aiManipulator : netAiManipulator;
  // The switch happens only when the wanted manipulator differs from the installed one, so
  // OnActivated runs once per handover and not every frame. It receives both the present and the
  // previous physics position before the controller starts using the new manipulator.
  if (wanted != ctrl->manipulator) {
    wanted->OnActivated(ctrl->GetPhysicsPosition(), ctrl->GetPhysicsPreviousPosition());
    ctrl->manipulator = wanted;
  }
}

// ---- Update

void PlayerIns::SyncEquipmentFromGameData() {
  if (IsSpecialType() || !gameData || !chrAsm) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  // The weapon ids are taken before LoadFromGameData overwrites the assembly; read later, they
  // would equal the new ids and no change would be seen.
  const tl_int32 left = chrAsm->GetEquipId(ChrAsm::kPseudoLeftWeapon);
  const tl_int32 right = chrAsm->GetEquipId(ChrAsm::kPseudoRightWeapon);
  ChrAsm::LoadFromGameData(links.GetEquipAsm(gameData), *chrAsm);
  if (const ChrBodyScale* scale = links.GetBodyScale(gameData)) ChrBodyScale::CopyFactors(*scale, bodyScale);
  // Read unconditionally into a local, so the call is made even when the weapon ids alone would
  // already prove a change.
  const bool changed = links.TakeEquipChanged(gameData);
  const bool leftChanged = chrAsm->GetEquipId(ChrAsm::kPseudoLeftWeapon) != left;
  const bool rightChanged = chrAsm->GetEquipId(ChrAsm::kPseudoRightWeapon) != right;
  if (leftChanged || rightChanged || changed) {
    links.MarkManipulatorChanged(*this);
    const tl_int32 rightSlot = chrAsm->ResolveEquipSlot(ChrAsm::kPseudoRightWeapon);
    const tl_int32 leftSlot = chrAsm->ResolveEquipSlot(ChrAsm::kPseudoLeftWeapon);
    // An enchant ends when the weapon id of that hand changed or when the flag of its resolved
    // slot is set, which covers a change that leaves the id the same. Hand 0 is the right and hand
    // 1 the left. The flags are cleared only after both hands have been tested.
    if (rightChanged || links.GetWeaponFlag(gameData, rightSlot)) links.EndWeaponEnchant(*this, 0);
    if (leftChanged || links.GetWeaponFlag(gameData, leftSlot)) links.EndWeaponEnchant(*this, 1);
    links.ClearWeaponFlags(gameData);
  }
  // The debug assembly is overwritten on every call that gets this far, so edits made to it do not
  // last into the next frame.
  if (debugChrAsm) *static_cast<ChrAsm*>(debugChrAsm) = *chrAsm;
}

void PlayerIns::UpdateLockOnHold() {
  // The request is raised again on each call while either condition holds; nothing here withdraws
  // it.
  if (IsLocalPlayer() && ((stateFlags2 & 0x10) || (specialEffect && specialEffect->HasActiveState(15))))
    GetPlayerInsLinks().RaiseLockOnHoldRequest();
}

void PlayerIns::ApplyAnimIdOffset() {
  // Written every frame, so a change in the answer of Query37 takes effect at the next Update
  // without a separate notification.
  if (ctrl && ctrl->animCtrl) ctrl->animCtrl->SetAnimIdOffset(AnimCtrl::kOffsetNormal, Query37() ? 0 : 2000000);
}

tl_float32 PlayerIns::GetLoadCapacity() const {
  PlayerInsLinks& links = GetPlayerInsLinks();
  // With the default globals and a game data word 80 of 20, the capacity is 1.0 * 20 + 40 = 60,
  // then multiplied by the load factor. The unlimited case swaps in a huge base instead of
  // skipping the formula, so the ratio of weight to capacity falls close to 0 while a load factor
  // of 0 still yields 0.
  const tl_float32 base = links.IsUnlimitedLoad() ? 100000000.0f : g_loadCapacityBase;
  return links.GetLoadFactor(*this) *
         (g_loadCapacityFactor * static_cast<tl_float32>(links.GameDataWord(gameData, 80)) + base);
}

void PlayerIns::UpdateWeightClass(tl_float32 dt) {
  if (!(IsLocalPlayer() || IsNpcPlayer()) || IsSpecialType()) return;
  // Recalculates about once a second, so a change of equipment can take up to that long to reach
  // the load class. Setting the timer to 0 or less makes the next call recalculate.
  weightClassTimer -= dt;
  if (weightClassTimer > 0.0f) return;
  weightClassTimer = 1.0f;
  // A player without game data carries nothing: its load class still selects its move
  // parameters (and with them its walk animations).
  const tl_float32 weight = gameData ? GetPlayerInsLinks().GetEquipWeight(gameData) : 0.0f;
  const tl_float32 capacity = GetLoadCapacity();
  // A capacity of 0 (a load factor of 0) is not divided by: load class 0.
  const tl_float32 r = capacity != 0.0f ? weight / capacity : 0.0f;
  const bool s102 = specialEffect && specialEffect->HasActiveState(102);
  const bool s115 = specialEffect && specialEffect->HasActiveState(115);
  // With no capacity the ratio says nothing, but state 102 must still be able to force class 4.
  const tl_int32 h = capacity != 0.0f ? PlayerLoadClass(r, s102, s115) : (s102 ? 4 : 0);
  tl_int32 m = h;
  if (specialEffect) {
    // The first active entry in list order whose value is 3 to 5 decides, and later ones are
    // ignored. It maps to 5, 6 or 7, which stay clear of the plain classes 0 to 4.
    for (const SpecialEffectEntry* e = specialEffect->GetHead(); e; e = e->next) {
      if (!e->IsActive()) continue;
      const tl_int32 v = e->row.U8(SpEffectField::kLoadClass, 0);
      if (v >= 3 && v <= 5) {
        m = v + 2;
        break;
      }
    }
  }
  // Without such an effect the index is the class itself, 0 to 4. With one, each value selects a
  // further block of five with the class as offset: class 2 with m = 6 gives 2 + 5 * 2 = 12, and
  // the highest possible is 4 + 5 * 3 = 19.
  tl_int32 index = m <= 4 ? m : h + 5 * (m - 4);
  // An override of 0 means none, so index 0 cannot be forced this way.
  if (g_moveAnimIndexOverride != 0) index = g_moveAnimIndexOverride;
  const tl_float32 blend = PlayerLoadBlendRate(r, h);
  if (ctrl) ctrl->SetMoveParamIndex(index, blend);
  // The stored class and the speed factor use h, not m, so the effect entries alter the move
  // parameters without altering the load class that other code reads.
  loadClass = h;
  loadSpeedFactor = h == 3 ? 0.8f : (h == 4 ? 0.7f : 1.0f);
}

void PlayerIns::UpdateUpAttackStates() {
  // Both states are reset first, so every early return leaves a defined result: 0 without a
  // lock-on target, 2 with one, and 3 when the target is steeply above.
  upAttackState = 0;
  newUpAttackState = 0;
  if (!IsLocalPlayer()) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_float32 target[4];
  tl_int32 createValue = 0;
  if (!links.GetLockOnTarget(*this, target, createValue)) return;
  upAttackState = 2;
  tl_float32 position[4];
  GetPosition(position);
  // The direction starts at the player's position raised by the physics height, so "above" is
  // judged from there and not from the base position.
  tl_float32 d[3] = {target[0] - position[0], target[1] - (position[1] + links.GetPhysicsHeight(*this)),
                     target[2] - position[2]};
  const tl_float32 len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (len > 0.0f) {
    for (tl_float32& v : d) v /= len;
  }
  // A target below that point never counts as an upward attack and keeps state 2.
  if (d[1] < 0.0f) return;
  // The cosine of the angle between d and its horizontal projection.
  const tl_float32 k = std::sqrt(d[0] * d[0] + d[2] * d[2]);
  constexpr tl_float32 kDegToRad = 0.017453292f;
  // The cosine shrinks as the angle grows, so "smaller than" means steeper than the limit. At 40
  // degrees k is about 0.766: not below cos 60 = 0.5, but below cos 35 = about 0.819, so only
  // newUpAttackState becomes 3.
  if (k < std::cos(g_upAttackAngle * kDegToRad)) upAttackState = 3;
  if (k < std::cos(g_newUpAttackAngle * kDegToRad) && g_newLockControl &&
      (!g_newLockGraveKingOnly || createValue == 5220)) {
    newUpAttackState = 3;
  }
}

void PlayerIns::UpdateNetwork(tl_float32 dt) {
  if (!GetPlayerInsLinks().IsPeerValid(peerHandle)) return;
  // Time is counted only while the peer handle is valid, since the check above returns first.
  netSyncTimer += dt;
  // Repeats the selection packet about every three seconds even when nothing changed, in addition
  // to the sends on change in UpdateSelections. For an NPC player the timer restarts without a
  // send.
  if (netSyncTimer > 3.0f) {
    if (!IsNpcPlayer()) SendSelectionPacket();
    netSyncTimer = 0.0f;
  }
  // The local player has these three polls switched on again every frame, so clearing one of the
  // flags does not last for it. The peer poll is left to its own flag.
  if (IsLocalPlayer()) hitPollEnable = effectPollEnable = soulPollEnable = 1;
  if (peerPollEnable) PollPeer();
  if (hitPollEnable) PollHit();
  if (effectPollEnable) PollEffect();
  if (soulPollEnable) PollSoul();
}

// Valid attunement indices are 0 to 11; anything else yields -1, meaning no magic. A magic id
// chosen through the menu replaces the attuned one while a menu use is in progress.
tl_int32 PlayerIns::GetWantedMagicId() const {
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 index = links.GetAttunementIndex(gameData);
  tl_int32 wanted = index >= 0 && index < 12 ? links.GetAttunedMagicId(gameData, index) : -1;
  if (menuUseState != 0 && menuMagicId >= 1) wanted = menuMagicId;
  return wanted;
}

// Selection works in two stages: the wanted id is first latched as selected, then the selected id
// becomes current. Each stage has its own gate, so a choice made during an action can wait in the
// selected field until the action state lets it through.
void PlayerIns::UpdateSelections() {
  if (!(IsLocalPlayer() || IsNpcPlayer()) || IsSpecialType() || !gameData) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerActionGates g;
  links.GetActionGates(*this, g);
  const bool a = g.switchA && !g.casting;
  const bool b = g.switchB && !g.casting;
  const bool bit6 = (g.state & 0x40u) != 0, bit7 = (g.state & 0x80u) != 0, bit8 = (g.state & 0x100u) != 0;
  const bool bit19 = (g.state & 0x80000u) != 0;
  // The gates permit, in order, latching the magic, making both selections current, and latching
  // the goods. For example, with bit 8 set, a magic switch request opens g1, but if neither a nor
  // b is set g2 stays shut: the new magic is selected while the current one stays in use. Bit 6
  // blocks g2 outright.
  const bool g1 = !bit8 || g.magicSwitchRequest;
  const bool g2 = (!bit8 || (!g.casting && (a || b))) && (!bit7 || (!g.casting && g.castException)) && !bit6;
  const bool g3 = (!bit7 || bit19 || g.itemException) && g.itemUseRequest;

  // Runs before the wanted ids are worked out, so any change it makes to the menu fields counts in
  // this same frame.
  RunMenuUseFlow();
  const tl_int32 wantedMagic = GetWantedMagicId();
  if (g1) {
    // The two branches together hold the old selection in one case only: a and b are both set now
    // and neither latch was set by the previous call.
    if (!a || actionLatchA || !b) {
      selectedMagicId = wantedMagic;
    } else if (actionLatchB) {
      selectedMagicId = wantedMagic;
    }
  }
  // Remotely driven NPC players are excluded, because their selection comes from the network and
  // must not be sent back out.
  auto sendIfChanged = [this](bool changed) {
    if (!changed) return;
    ChrManipulator* m = GetActiveManipulator();
    if (IsLocalPlayer() || (IsNpcPlayer() && !(m && m->IsNetworkDriven()))) SendSelectionPacket();
  };
  if (g2) {
    const tl_int32 before = GetCurrentMagicId();
    currentMagicId = selectedMagicId;
    sendIfChanged(GetCurrentMagicId() != before);
  }
  // Stored after the test above, which needs the values of the previous call.
  actionLatchA = a ? 1 : 0;
  actionLatchB = b ? 1 : 0;
  tl_int32 wantedGoods = links.GetSelectedItemId(gameData);
  if (menuUseState != 0 && menuGoodsId >= 1) wantedGoods = menuGoodsId;
  if (g3) selectedGoodsId = wantedGoods;
  if (g2) {
    const tl_int32 before = currentItemId;
    currentItemId = selectedGoodsId;
    sendIfChanged(currentItemId != before);
  }
  // Having no goods clears the current item even when the gates are shut, so an action in progress
  // cannot keep an item that is no longer selected.
  if (wantedGoods < 0) currentItemId = -1;
}

// The order of the steps matters: the weapon, armor and effect steps depend on the assembly loaded
// in step 2, and the statistics are stored after the core update so that they carry this frame's
// values.
void PlayerIns::Update(tl_float32 dt) {
  // 1. Remote effect ageing, once.
  if (!remoteEffectsAged && IsRemotePlayer()) AgeRemoteEffects();
  // 2. Equipment from the game data.
  SyncEquipmentFromGameData();
  // 3. The animation-id offset of the look.
  ApplyAnimIdOffset();
  // 4. Weapon categories of the animation table.
  bool noted = false;
  if (animTable && chrAsm) {
    const tl_int32 left = chrAsm->GetWeaponKind(ChrAsm::kPseudoLeftWeapon);
    const tl_int32 right = chrAsm->GetWeaponKind(ChrAsm::kPseudoRightWeapon);
    // Starts from the stored value, so an arm style matched by none of the branches causes no
    // change through this field.
    tl_int32 fourth = animTable->baseAnimIds[2];
    if (chrAsm->armStyle == ChrAsm::kOneHand || chrAsm->armStyle == ChrAsm::kEmptyHand) {
      fourth = chrAsm->GetRightWeaponByte235();
    } else if (chrAsm->armStyle == ChrAsm::kLeftBothHand) {
      const WeaponParamRef ref = [&] {
        WeaponParamRef r;
        r.Set(chrAsm->GetEquipId(ChrAsm::kPseudoLeftWeapon));
        return r;
      }();
      fourth = ref.row ? ref.row.U8(236, 0) : -1;
    } else if (chrAsm->armStyle == ChrAsm::kRightBothHand) {
      WeaponParamRef ref;
      ref.Set(chrAsm->GetEquipId(ChrAsm::kPseudoRightWeapon));
      fourth = ref.row ? ref.row.U8(236, 0) : -1;
    }
    // The stored triple acts as the memory of the last frame; the hand mode, the menu arm style
    // and the equipment send are touched only when it differs.
    if (animTable->baseAnimIds[0] != left || animTable->baseAnimIds[1] != right || animTable->baseAnimIds[2] != fourth) {
      animTable->baseAnimIds[0] = left;
      animTable->baseAnimIds[1] = right;
      animTable->baseAnimIds[2] = fourth;
      SetHandMode(chrAsm->armStyle);
      if (IsLocalPlayer()) GetPlayerInsLinks().StoreMenuArmStyle(chrAsm->armStyle);
      // Dropping bit 0x10 here, ahead of UpdateLockOnHold, ends the hold in the same frame as the
      // weapon change, unless state 15 keeps it up.
      stateFlags2 = static_cast<tl_uint8>(stateFlags2 & ~0x10);
      noted = true;
    }
  }
  // 5. While aiming (or under state kind 15) the local player holds the lock off.
  UpdateLockOnHold();
  // 6. Equipment send.
  const bool send = equipChanged || noted;
  // Cleared before the player type is checked, so a change noted on any other kind of player is
  // discarded and not kept for later.
  equipChanged = 0;
  if (send && (IsLocalPlayer() || IsNpcPlayer())) {
    StoreChrAsmToGameData();
    SendEquipPacket();
  }
  // 7. Network.
  UpdateNetwork(dt);
  // 8. Body protector effects.
  if (chrAsm) {
    // A negative byte means no value and becomes 0, as the cast to an unsigned 16-bit type would
    // otherwise turn -1 into 65535.
    const tl_int32 a = chrAsm->GetArmorRowByte211();
    const tl_int32 b = chrAsm->GetArmorRowByte212();
    SetArmorMaterials(static_cast<tl_uint16>(a < 0 ? 0 : a), static_cast<tl_uint16>(b < 0 ? 0 : b));
  }
  // The controllers are optional and tested one by one. They run after the assembly has been
  // refreshed.
  if (ringEffectCtrl) ringEffectCtrl->Sync();
  if (weaponEffectCtrl) weaponEffectCtrl->Sync();
  if (protectorEffectCtrl) protectorEffectCtrl->Sync();
  if (npcEffectCtrl) npcEffectCtrl->Sync();
  if (npcEquipEffectCtrl) npcEquipEffectCtrl->Sync();
  // 9. Weight class.
  UpdateWeightClass(dt);
  // 10. The attack direction against the lock-on target.
  UpdateUpAttackStates();
  // 11. The core's update.
  ChrIns::Update(dt);
  // 12. Selections; 13. statistics.
  UpdateSelections();
  if (IsLocalPlayer() || IsNpcPlayer()) StoreStatsToGameData();
  // 14. Timers.
  if (joinGraceTimer > 0.0f) joinGraceTimer -= dt;
  playerFlags = static_cast<tl_uint8>(playerFlags | 0x04);
  if (chainTimer > 0.0f) chainTimer -= dt;
  // The count is held at 0 whenever the timer is not running, so a chain must set the timer again
  // before it expires to keep its count.
  if (chainTimer <= 0.0f) chainCount = 0;
}

void PlayerIns::AgeRemoteEffects() {
  tl_uint32 word = 0;
  if (GetPlayerInsLinks().GetGameManElapsed(word)) {
    effectSyncTick = static_cast<tl_int32>(word);
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (man && man->localPlayer) static_cast<ChrIns*>(man->localPlayer)->effectSyncTick = static_cast<tl_int32>(word);
    if (specialEffect) {
      // Each unit of the word counts as 16 thousandths: a word of 625 gives 10000 / 1000 = 10.0 to
      // take off every entry's remaining time.
      const tl_float32 seconds = static_cast<tl_float32>(static_cast<tl_uint32>(word * 16u)) / 1000.0f;
      for (SpecialEffectEntry* e = specialEffect->GetHead(); e; e = e->next) {
        e->remaining -= seconds;
        // Expired entries are marked and left in the list, which keeps the next pointers usable
        // during the walk.
        if (e->remaining <= 0.0f) {
          e->remaining = 0.0f;
          e->ended = 1;
        }
      }
    }
  }
  // Set even when no elapsed value was available, so the ageing is not tried again in later
  // frames.
  remoteEffectsAged = 1;
}

void PlayerIns::PostUpdate(tl_float32 dt) {
  ChrIns::PostUpdate(dt);
  PlayerInsLinks& links = GetPlayerInsLinks();
  // A pending equipment request is dropped once it is not held and no menu use is in progress.
  if (IsLocalPlayer() && gameData && links.HasPendingEquipRequest(gameData) && !links.IsEquipRequestHeld(*this) &&
      menuUseState == 0) {
    links.DropPendingEquipRequest(gameData);
  }
  if (IsLocalPlayer() && !links.HasRecorder(*this)) links.CreateRecorder(*this);
  // Recording comes before the stop test below, so the frame in which bit 19 appears is still
  // recorded.
  if ((playerFlags & 0x01) && links.HasRecorder(*this)) links.RecordFrame(*this, dt, mapId);
  // Recording ends when the local player's action state raises bit 19 (types 0 and 8).
  const tl_uint32 actionWord = entry && entry->actionFlags ? entry->actionFlags->actionFlags[0] : 0;
  if (IsLocalPlayer() && (chrType == 0 || chrType == 8) && (actionWord & 0x80000u)) {
    playerFlags = static_cast<tl_uint8>(playerFlags & ~0x01);
  }
  // Both sets of wear marks last no longer than one frame: whatever reads them must do so before
  // this point.
  for (tl_uint8& b : weaponWearRaised) b = 0;
  for (tl_uint8& b : protectorWearRaised) b = 0;
  faceCycleTimer += dt;
  if (faceCycleTimer > 5.0f) faceCycleTimer = 0.0f;
}

void PlayerIns::UpdateLight(tl_float32 dt, bool keepEffects) {
  ChrIns::UpdateLight(dt, keepEffects);
  playerFlags = static_cast<tl_uint8>(playerFlags | 0x04);
}

namespace {

// The HUD's state-icon row as the special-effect list posts into it: each icon with
// priority 0 and no durability mark.
class MenuStateIconTable : public RuleStatusIconTable {
 public:
  // Keeps a reference, so the list must outlive the table.
  explicit MenuStateIconTable(StateIconList& list) : list_(list) {}
  void Add(const StatusIconRecord& record) override {
    StateIconEntry entry;
    entry.iconId = record.iconId;
    list_.Post(entry);
  }

 private:
  StateIconList& list_;
};

}  // namespace

void PlayerIns::StoreEffectIconRecords() {
  if (!gameData || !specialEffect) return;
  // Clearing first makes the saved set mirror the present effects; an effect that has ended would
  // otherwise stay saved.
  gameData->ClearSavedSpEffects();
  SpecialEffectDisplayList icons;
  specialEffect->CollectIconList(icons);
  for (tl_int32 i = 0; i < icons.count; ++i) {
    const SpecialEffectDisplayRecord& r = icons.records[i];
    // Only slots 0 to 8 are saved, and records outside that range are skipped.
    if (r.slot < 0 || r.slot > 8) continue;
    // A dead player keeps only the records of slots 3 and 6.
    if (hp < 1 && r.slot != 3 && r.slot != 6) continue;
    gameData->SetSavedSpEffect(static_cast<tl_int32>(r.slot), r.effectId, r.fraction);
  }
}

void PlayerIns::PostStateIcons() const {
  MenuMan* menu = MenuMan::GetInstance();
  StateIconList* list = menu ? menu->GetStateIconList() : nullptr;
  if (!list || !specialEffect) return;
  // The table is a local, so the pointer handed to RegisterIcons is valid only during that call.
  MenuStateIconTable table(*list);
  specialEffect->RegisterIcons(&table);
}

void PlayerIns::UpdateSpecialEffects(tl_float32 dt) {
  ChrIns::UpdateSpecialEffects(dt);
  if (!IsLocalPlayer() || !specialEffect) return;
  StoreEffectIconRecords();
  PostStateIcons();
  if (!chrAsm) return;
  // While either state lasts, the helmet is taken off again if it is put back on. The test for
  // 900000 stops the request from being repeated once the slot holds that id.
  if ((specialEffect->HasActiveState(114) || specialEffect->HasActiveState(192)) &&
      chrAsm->equipIds[ChrAsm::kSlotHelmet] != 900000) {
    GetPlayerInsLinks().UnequipSlot(gameData, ChrAsm::kSlotHelmet);
  }
}

// Takes over new resistance limits. The current values are adjusted only if one of the 0x38 flag
// bits is set; otherwise just the maxima change.
void PlayerIns::RefreshResistLimits() {
  const bool latched = (playerFlags & 0x38) != 0;
  for (tl_int32 i = 0; i < 4; ++i) {
    const tl_int32 old = resistMax[i];
    const tl_int32 limit = GetResistLimit(i);
    resistMax[i] = limit;
    if (!latched) continue;
    // A value that stood at its old maximum stays at the maximum. Any other value moves by the
    // same amount as its limit: 60 of 100 with a new limit of 120 becomes 80, and 30 of 100 with a
    // new limit of 50 would be -20 and becomes 0.
    if (old == resist[i]) {
      resist[i] = limit < 0 ? 0 : limit;
    } else if (limit != old) {
      const tl_int32 moved = resist[i] + (limit - old);
      resist[i] = moved < 0 ? 0 : (moved > limit ? limit : moved);
    }
  }
  playerFlags = static_cast<tl_uint8>(playerFlags & ~0x38);
}

void PlayerIns::StoreStatsToGameData() {
  if (!gameData) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  auto smaller = [&](tl_int32 value, tl_uint32 maxAt) {
    const tl_int32 m = links.GameDataWord(gameData, maxAt);
    return value < m ? value : m;
  };
  // The caps are the maxima the game data holds at this moment, because the new ones are written
  // further down.
  links.SetGameDataWord(gameData, 12, smaller(hp, 16));
  links.SetGameDataWord(gameData, 24, smaller(mp, 28));
  links.SetGameDataWord(gameData, 40, smaller(stamina, 44));
  // Bit 4 of the status byte follows bit 0 (the suspend bit) of the action-flag block's
  // flag byte.
  links.SetStatusBit4(gameData, entry && entry->actionFlags && (entry->actionFlags->flags & 0x01u));
  links.SetGameDataWord(gameData, 16, maxHp);
  links.SetGameDataWord(gameData, 28, maxMp);
  links.SetGameDataWord(gameData, 44, maxStamina);
  links.StoreRecoveryAndCapacity(gameData, links.GetRecoveryFactor(*this), GetLoadCapacity());
  // NPC players stop here: their pending status flags are not consumed and no display figures are
  // built.
  if (IsNpcPlayer()) return;
  PlayerStatDisplay display;
  BuildStatDisplay(display);
  links.SetStatusBits(gameData, statFlagsPending & 0x0F);
  // Cleared after being stored, so each pending flag is reported by one call.
  statFlagsPending = 0;
  links.StoreStatDisplay(gameData, display);
  StoreDerivedValues(*gameData, display, kDerivedAll);
  links.RefillEffectDisplay(gameData, *this);
}

}  // namespace NS_ZARN
