// The player's reactions to its special effects' one-shot triggers, its soul accounting,
// goods use and the wall-hit reaction of its attacks.
#include <cmath>

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/DbgMenuChrAsm.h"
#include "Source/Chr/PlayerDebugPage.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffectEquipCtrl.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

// In degrees to either side of the front direction, so 120 accepts hits within a 240 degree arc.
// ReactToWallHit converts it to radians before comparing.
tl_float32 g_wallAttackLimitAngle = 120.0f;
// In degrees. ReactToWallHit compares the cosine with the y part of the hit normal: cos 35 is
// about 0.819, so a normal with y 0.9 counts as floor and one with y 0.5 as wall.
tl_float32 g_wallHitFloorSlope = 35.0f;

namespace {

constexpr tl_float32 kDegToRad = 0.017453292f;
// The bounce-off bit of the action state's second flag word.
constexpr tl_uint32 kWallBounceBit = 1u << 2;

// Trigger bits of the SpEffectParam row's byte 351 on the entries that started this frame.
bool HasNewTrigger(const SpecialEffect& list, tl_uint32 bit) {
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
    if (e->IsTicking() && e->row.Bit(SpEffectField::kFlags351, bit, false)) return true;
  }
  return false;
}

// The hunter test: an entry of effect id 3030..3039.
bool IsHunter(const SpecialEffect& list) {
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
    if (e->effectId >= 3030 && e->effectId <= 3039) return true;
  }
  return false;
}

// The first character of the manager's player table, in entry order, whose character
// type is none of 1, 2, 3, 4, 8, 10, 11, 12.
ChrIns* FirstPlayerOfAnotherKind() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return nullptr;
  for (tl_int32 i = 0; i < man->players.count; ++i) {
    ChrIns* chr = man->players.GetChr(i);
    if (!chr) continue;
    switch (chr->chrType) {
      case 1: case 2: case 3: case 4: case 8: case 10: case 11: case 12:
        // This continue belongs to the for loop, not the switch: the search goes on with the next
        // table entry.
        continue;
      default:
        return chr;
    }
  }
  return nullptr;
}

// Matches the entry's kind and takes ticking entries only, so an entry that has the kind but is
// not ticking does not answer.
bool HasNewKind(const SpecialEffect& list, tl_int32 kind) {
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
    if (e->IsTicking() && e->GetKind() == kind) return true;
  }
  return false;
}

}  // namespace

// Turns the state of the special-effect list into one-shot requests and running corrections, then
// hands over to the core's sweep, which runs on both paths. The steps share one list, so a step
// that changes it affects the ones after it.
void PlayerIns::SweepSpecialEffects() {
  if (!specialEffect) {
    ChrIns::SweepSpecialEffects();
    return;
  }
  PlayerInsLinks& links = GetPlayerInsLinks();
  const SpecialEffect& list = *specialEffect;
  const bool local = IsLocalPlayer();
  // 1. Sign trigger A (the request guard lets one sign through a frame).
  if (HasNewTrigger(list, 2)) RequestSosSign(0);
  // 2. The invasion id, or the hunter's soul eat from the first player of another kind.
  if (links.IsInvasionMode()) {
    // The highest id in 3020..3029 wins when several are present, and -1 means none was found.
    // Adding 10 moves it into the range IsHunter looks for: 3024 is handed on as 3034.
    tl_int32 id = -1;
    for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
      if (e->effectId >= 3020 && e->effectId <= 3029 && e->effectId > id) id = e->effectId;
    }
    if (id != -1) links.SetInvasionId(id + 10);
  } else if (IsHunter(list)) {
    if (ChrIns* source = FirstPlayerOfAnotherKind()) {
      if (ChrSoulEatSlot* slot = attachSys.AddSoulEatSlot()) slot->Start(true, false, source, false, 203);
    }
  }
  // 3. Effect 28 clears the global record table.
  if (list.HasEntryWithId(28)) links.ClearEffectRecordTable();
  // 4-7. Sign trigger B, event trigger C, state kinds 195 and 196.
  if (HasNewTrigger(list, 3)) {
    RequestSosSign(2);
    links.SignNotice();
  }
  if (HasNewTrigger(list, 4)) {
    links.CallEventHook(1);
    links.SignNotice();
  }
  if (HasNewKind(list, 195)) RequestSosSign(10);
  if (HasNewKind(list, 196)) links.CallEventHook(2);
  // 8-9. The menu and leave triggers of the local player.
  if (local && HasNewTrigger(list, 5)) links.RunMenuTriggerD();
  if (local && HasNewTrigger(list, 6) && links.HasEventScriptState()) {
    // The leave trigger takes one of two routes: a multiplay client calls the event script's
    // function, while everyone else runs the menu's leave directly.
    if (links.IsMultiplayClient()) {
      links.CallEventFunction("OnLeaveMagic");
    } else {
      links.RunMenuLeave();
    }
  }
  // 10-15. Event trigger F and the state kinds of the local player.
  if (HasNewTrigger(list, 7)) links.CallEventHook(3);
  if (local) {
    if (list.HasActiveState(18)) links.CallEventFunction("OnBeBlackKickOut");
    if (list.HasActiveState(23)) links.CallEventFunction("OnReviveMagic");
    if (HasNewKind(list, 16)) links.CallEventHook(5);
    if (list.HasActiveState(17)) links.CallEventFunction("OnSpEffectRevive");
    if (list.HasActiveState(55)) links.CallEventHook(4);
  }
  // 16. Hero-point loss over all active entries: the rows' signed byte at 324 (the
  // special-effect row's layout; a 32-bit read there takes in the bytes after it).
  if (gameData) {
    // The sum is a loss, so its sign is turned: a sum of 3 takes three hero points and a sum of -3
    // gives three.
    const tl_int32 loss = list.SumRow324();
    if (loss != 0) AddHeroPoint(-loss);
  }
  // 17. State kind 166 clears the vow type.
  if (list.HasActiveState(166) && gameData) links.SetGameDataByte(gameData, 267, 0);
  // 18. The mimic factor: while mimicking, the mimic ends unless the action flags hold it
  // (bit 7 without bit 8); the AI's factor falls unless the character stands still.
  tl_float32 mimic = 1.0f;
  // Outside state 95 the factor stays 1.0 and is still written below, so a lowered factor does not
  // outlast the mimic.
  if (list.HasActiveState(95)) {
    const WorldChrEntry* e = GetEntry();
    const tl_uint32 flags = e && e->actionFlags ? e->actionFlags->actionFlags[0] : 0;
    // Flags 0x80 keep the mimic; 0x180 and 0 end it. A character without an entry or action flags
    // reads as 0 and so ends it too. The factor below is still worked out in this sweep, because
    // the state was tested before the cancel.
    if (!((flags & 0x80u) && !(flags & 0x100u))) specialEffect->CancelStateKind(95);
    const bool still = GetActionTarget() == -1 && links.PassesMimicActionTest(*this);
    mimic = still ? 1.0f : GetPlayerDebugTuning().mimicAiFactor;
  }
  specialEffect->SetReductionScale(mimic);
  // 19. Durability wear from the special effects.
  if (local) WearFromSpecialEffects();
  // 20. Souls of the new entries; the soul-loss trigger takes the whole counter.
  tl_int32 souls = 0;
  // The amounts are signed and summed first, so gains and losses that start together reach AddSoul
  // as one net amount.
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
    if (e->IsTicking()) souls += e->row.S32(236, 0);
  }
  // Called for a sum of 0 as well: AddSoul also maintains word 244 and clears it when state 114 is
  // not active.
  AddSoul(souls);
  // Word 140 is read after the new souls have been added, so the loss is measured on the counter
  // as AddSoul left it.
  if (HasNewTrigger(list, 1) && gameData) AddSoul(-links.GameDataWord(gameData, 140));
  ChrIns::SweepSpecialEffects();
}

// Spreads three wear amounts over the four weapon slots. With base 2, general 1 and extra 5, an
// ordinary weapon takes 3, one with bit 3 of byte 258 set takes only the base 2, and the right
// weapon in use takes 5 on top of either.
void PlayerIns::WearFromSpecialEffects() {
  if (!chrAsm) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  tl_int32 base = 0, extra = 0, general = 0;
  links.GetWearAmounts(*this, base, extra, general);
  if (base == 0 && extra == 0 && general == 0) return;
  Hook119(base + general);
  // The pseudo slot is resolved once before the loop, so the extra amount goes to the right weapon
  // in use and not to the other right slot.
  const tl_int32 right = chrAsm->ResolveEquipSlot(ChrAsm::kPseudoRightWeapon);
  for (tl_int32 slot : {1, 3, 0, 2}) {
    WeaponParamRef ref;
    ref.Set(chrAsm->equipIds[slot]);
    tl_int32 amount = ref.row.Bit(258, 3, false) ? base : base + general;
    if ((slot == 1 || slot == 3) && slot == right) amount += extra;
    ChangeDurability(slot, amount);
  }
}

// Does nothing for characters other than the local player. The amount may be negative, and a call
// with 0 still matters for word 244.
void PlayerIns::AddSoul(tl_int32 amount) {
  if (!gameData || !IsLocalPlayer()) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 applied = links.AddSoul(gameData, amount);
  // While state 114 is active, word 244 gathers the requested amounts, not the applied ones; the
  // first call without the state sets it back to 0.
  if (specialEffect && specialEffect->HasActiveState(114)) {
    links.SetGameDataWord(gameData, 244, links.GameDataWord(gameData, 244) + amount);
  } else {
    links.SetGameDataWord(gameData, 244, 0);
  }
  // The menu gets both numbers, since what the game data applied can differ from what was asked
  // for.
  if (amount != 0) links.AddMenuSoulCounters(amount, applied);
}

void PlayerIns::Hook123(tl_int32 amount, tl_int32 ignored, tl_int32 scaleFlag) {
  (void)ignored;
  if (scaleFlag) {
    // The cast cuts toward zero: 10 souls at a rate of 1.25 become 12.
    amount = static_cast<tl_int32>(static_cast<tl_float32>(amount) * GetPlayerInsLinks().GetSoulGainRate(*this));
  }
  AddSoul(amount);
}

// Rounds up to whole souls: 7 at rate 1.0 with both half and bonus is 4.2 and gives 5.
tl_int32 PlayerIns::KillSoulAmount(tl_int32 amount, tl_float32 victimRate, bool bonus, bool half) {
  double product = static_cast<double>(amount) * static_cast<double>(victimRate);
  if (half) product *= 0.5;
  if (bonus) product *= 1.2;
  // Narrowing to float drops the tiny excess of the rate before rounding up. 10 at a float rate of
  // 1.1 is about 11.0000002 in double but 11.0 as a float, so it stays 11 and does not become 12.
  const tl_float32 rounded = static_cast<tl_float32>(product);
  tl_int32 result = static_cast<tl_int32>(rounded);
  if (static_cast<double>(rounded) - static_cast<double>(result) > 0.000005) ++result;
  return result;
}

// The amount is scaled twice: here by the victim's rate, rounded up, and then in Hook123 by this
// player's gain rate, cut down. Without a victim the first rate is 1.0 and no soul flies.
void PlayerIns::GrantKillSoul(ChrIns* victim, tl_int32 amount, bool bonus, bool half) {
  const tl_float32 rate = victim ? GetPlayerInsLinks().GetSoulRate(victim) : 1.0f;
  const tl_int32 result = KillSoulAmount(amount, rate, bonus, half);
  // A result of 0 or less ends the whole grant, including the soul flight.
  if (result <= 0) return;
  Hook123(result, 0, 1);
  // The soul flies over from the victim's dummy polygon 90.
  if (victim) {
    if (ChrSoulEatSlot* slot = attachSys.AddSoulEatSlot()) slot->Start(false, false, victim, bonus, 90);
  }
}

// Answers false only for a special character type. The true answer does not say that an item was
// used up: it also comes back without game data, when the core refuses the use, and for players
// that are neither local nor NPC.
bool PlayerIns::UseGoods(tl_int32 goodsId, tl_int32 value) {
  if (IsSpecialType()) return false;
  // The order of the tests matters: the core's use runs for every player with game data, and only
  // the inventory part after it is limited to the local and NPC players.
  if (!gameData || !ChrIns::UseGoods(goodsId, value) || !(IsLocalPlayer() || IsNpcPlayer())) return true;
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 index = links.FindInventoryIndex(gameData, goodsId);
  // The "No Goods Consume" debug flag (debugFlags4 bit 0): the use runs, nothing is used up.
  links.UseInventoryItem(gameData, index, (debugFlags4 & 0x01) != 0);
  if (goodsId == 111) links.SetGameDataWord(gameData, 1212, 1);
  if (goodsId == 102) links.SetGameDataWord(gameData, 1212, 0);
  // State 0 stops RunMenuUseFlow, which returns at once for states of 0 or less.
  menuUseState = 0;
  return true;
}

void PlayerIns::PostAiNotice(tl_int32 kind) {
  // Passes on kinds 0..3 and 5..10; kind 4 and anything out of range is dropped silently.
  if (kind >= 0 && kind <= 10 && kind != 4) ChrIns::PostAiNotice(kind);
}

// Decides whether a swing bounces off a wall and, if so, plays the whole reaction: animation,
// wear, sound and push back. False before the animation request means nothing was changed; after
// it, the answer can still be false when the material test says so.
bool PlayerIns::ReactToWallHit(const WallHit& hit) {
  if (hit.hitKind != 2) return false;
  ChrCtrl* const control = GetCtrl();
  ActionFlags* const state = control ? control->GetActionFlags() : nullptr;
  // A swing already bouncing off, or one whose flags (bits 8, 9) hold it, is only blocked.
  const bool held = state && ((state->actionFlags2 & kWallBounceBit) != 0 || (state->actionFlags & 0x300u) != 0);
  tl_float32 position[4];
  GetPosition(position);
  // Mode 1 ends without a bounce and mode 2 goes on. A forced or held hit skips the angle test and
  // so keeps mode 1.
  tl_int32 mode = 1;
  if (!hit.forced && !held) {
    tl_float32 front[4];
    GetFrontDirection(front);
    // The angle is measured in the horizontal plane; the height of the hit point plays no part.
    const tl_float32 dx = hit.point[0] - position[0];
    const tl_float32 dz = hit.point[2] - position[2];
    const tl_float32 len = std::sqrt(dx * dx + dz * dz);
    const tl_float32 flen = std::sqrt(front[0] * front[0] + front[2] * front[2]);
    // If either vector has no horizontal length the angle stays 0, which counts as straight ahead
    // and passes the limit.
    tl_float32 angle = 0.0f;
    if (len > 0.0f && flen > 0.0f) {
      tl_float32 c = (dx * front[0] + dz * front[2]) / (len * flen);
      // Rounding can push the quotient just past 1 or -1, where acos gives NaN; the comparison
      // below would then fail and a hit straight ahead would not bounce.
      c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
      angle = std::acos(c);
    }
    mode = angle <= g_wallAttackLimitAngle * kDegToRad ? 2 : 1;
  }
  if (mode == 1) return false;
  // A surface flatter than the floor slope is a floor: no bounce.
  if (hit.normal[1] > std::cos(g_wallHitFloorSlope * kDegToRad)) return false;
  const BehaviorParamRef behavior(GetBehaviorParamKind(), hit.behaviorId);
  // Without a behaviour row this is false and animation 1006 is used.
  const bool alternate = behavior.row && behavior.row.U8(9, 0) == 0 && behavior.row.U8(28, 0) == 2;
  GetChrActionLinks().RequestAnimation(*this, alternate ? 1007 : 1006);
  // Marks the swing as bouncing, so its further wall hits are held at the top and do not repeat
  // the animation, wear and sound.
  if (state) state->actionFlags2 |= kWallBounceBit;
  damageRatio = 1.0f;
  if (!hit.noWear) WearWeapon(hit.wearSlot, 1);
  char sound[16];
  FormatHitSoundName(sound, sizeof sound - 1,
                     MakeHitSoundId(hit.soundWords[0], 0, HitStrengthLevel(hit.soundWords[1]), 0, hit.soundWords[2]));
  GetChrDamageLinks().PlaySound(sound, hit.point);
  PlayerInsLinks& links = GetPlayerInsLinks();
  links.OnWallBounce(*this, hit.point, hit.normal);
  bool answer = false;
  // When the material test gives an answer, it replaces the return value and skips the push back.
  // Wear, sound and animation have already happened by then.
  if (links.TestWallMaterial(*this, hit.material, answer)) return answer;
  // Pushed back from the wall when the action allows a knockback.
  tl_float32 away[4] = {position[0] - hit.point[0], 0.0f, position[2] - hit.point[2], 0.0f};
  // The push is horizontal and runs from the hit point to the player.
  const tl_float32 distance = std::sqrt(away[0] * away[0] + away[2] * away[2]);
  // The distance limit keeps the division below away from near-zero lengths, and the test on
  // knockbackDistance protects the last division. A knockback value of 2 over a distance of 4
  // hands on 0.5.
  if (distance > 0.1f && control && control->knockbackArmed && control->knockbackDistance > 0.0f) {
    away[0] /= distance;
    away[2] /= distance;
    GetChrDamageLinks().StartKnockback(*this, away, hit.knockbackValue / control->knockbackDistance);
  }
  return true;
}

// ---- humanity flags and the guard turn

void PlayerIns::Hook205(tl_int32 n) {
  // Flag n chooses the direction: when set, flags n+1..n+7 are saved into word 124; when clear,
  // they are restored from it. Setting n at the end makes the next call with the same n save.
  saveHumanityFlagTop = n;
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (links.GetEventFlag(n)) {
    tl_int32 word = 0;
    // The first flag ends up in the highest of seven bits: with only n+1 and n+7 set the word is
    // 1000001 in binary, 65. The restore below reads the bits in the same order, so both loops
    // must change together.
    for (tl_int32 i = 0; i < 7; ++i) word = (word << 1) | (links.GetEventFlag(n + 1 + i) ? 1 : 0);
    if (gameData) links.SetGameDataWord(gameData, 124, word);
  } else {
    // Without game data the word is 0, so all seven flags are cleared.
    const tl_int32 word = gameData ? links.GameDataWord(gameData, 124) : 0;
    for (tl_int32 i = 0; i < 7; ++i) links.SetEventFlag(n + 1 + i, ((word >> (6 - i)) & 1) != 0);
  }
  if (links.IsEventFlagEnabled()) links.SetEventFlag(n, true);
}

// Returns the signed turn in radians, limited to hitTurnMaxAngle degrees either way.
tl_float32 PlayerIns::GuardTurnAngle(const tl_float32 point[4]) const {
  constexpr tl_float32 kPi = 3.14159265f;
  tl_float32 position[4];
  GetPosition(position);
  tl_float32 angles[4];
  GetPhysicsAngles(angles);
  // The added half turn makes the result 0 when the yaw is opposite to the direction of the point.
  // For a point straight along +z, a yaw of pi gives 0 and a yaw of 0 gives pi, which is then cut
  // to the limit. The wrap that follows picks the shorter way round.
  tl_float32 a = std::atan2(point[0] - position[0], point[2] - position[2]) + kPi - angles[1];
  while (a > kPi) a -= 2.0f * kPi;
  while (a < -kPi) a += 2.0f * kPi;
  const tl_float32 limit = hitTurnMaxAngle * kDegToRad;
  return a > limit ? limit : (a < -limit ? -limit : a);
}

// The guard turns the player toward the hit's position: the controller's automatic turn
// at the clamped angle over the turn time.
void PlayerIns::OnGuardHit(ChrIns* attacker, void* record) {
  ChrCtrl* controller = ctrl;
  // A turn time of 0 or less means no turn and also keeps the division below valid. The core's
  // reaction runs in either case.
  if (record && controller && hitTurnTime > 0.0f) {
    const ChrHitRecord& hit = *static_cast<const ChrHitRecord*>(record);
    // Rate times time gives the angle back: 0.5 radians over 0.25 seconds is a rate of 2. The
    // direction comes from the recorded hit position, not from the attacker.
    controller->autoTurnRate = GuardTurnAngle(hit.hitPosition) / hitTurnTime;
    controller->autoTurnTime = hitTurnTime;
  }
  ChrIns::OnGuardHit(attacker, record);
}

// ---- the menu use flow

void PlayerIns::RunMenuUseFlow() {
  // One step of a state machine: 1 opens what the item needs, 2 waits for the answer, 7 closes the
  // dialog, and an accepted use leaves as 3 or 5. States 3 and 5 are not advanced here.
  if (!IsLocalPlayer() || menuUseState <= 0) return;
  tl_int32 kind = 0;
  tl_int32 value = 0;
  // A magic id of 0 or more takes precedence over the goods id. The kind picks the menu or dialog;
  // the value is what the general dialog is requested with.
  if (menuMagicId >= 0) {
    MagicParamRef magic(menuMagicId);
    kind = magic.row.U8(38, 0);
    value = magic.row.S32(0, 0);
  } else {
    GoodsParamRef goods(menuGoodsId);
    kind = goods.row.U8(63, 0);
    value = goods.row.S32(36, 0);
  }
  if (kind <= 0) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  const bool blocked = links.IsMenuBlocking() || (stateFlags2 & 0x10) ||
                       (specialEffect && specialEffect->HasActiveState(15));
  auto cancel = [this]() {
    menuUseState = 0;
    menuGoodsId = -1;
    menuMagicId = -1;
  };
  // Accepted goods go to state 3; with no goods id above 0 the use is taken as magic and goes to
  // 5.
  auto accept = [this]() { menuUseState = menuGoodsId > 0 ? 3 : 5; };
  switch (menuUseState) {
    case 1:
      if (kind == 5 || kind == 6) {
        // Kinds 5 and 6 open without looking at the block; if it holds, state 2 closes the menu
        // and cancels on the next step.
        links.OpenUseMenu(kind);
        menuUseState = 2;
      } else if (kind == 7 || kind == 8) {
        if (blocked) {
          cancel();
        } else if (!links.IsMenuBusy()) {
          // While another menu is busy the state stays 1, so opening is tried again on the next
          // step.
          links.OpenUseMenu(kind);
          menuUseState = 2;
        }
      } else if (kind == 2 || kind == 3) {
        // Nothing is opened for kinds 2 and 3, and state 2 does not move them on either.
        menuUseState = 2;
      } else if (kind == 1 || kind == 4) {
        if (blocked) {
          cancel();
        } else if (!links.IsGeneralDialogOpen()) {
          links.RequestGeneralDialog(value);
          menuUseState = 2;
        }
      }
      break;
    case 2:
      if (kind == 1 || kind == 4) {
        if (blocked) {
          // Only the state changes here; the next step cancels and closes the dialog in state 7.
          menuUseState = 7;
          break;
        }
        const tl_int32 answer = links.GetDialogAnswer();
        // The answer is tested before whether the dialog is still open, so a yes counts even if
        // the dialog has already closed. A dialog that closed without an answer cancels.
        if (answer == 1) {
          accept();
        } else if (answer == 0 || answer == 2 || !links.IsGeneralDialogOpen()) {
          cancel();
        }
      } else if (kind == 2) {
        if (blocked) links.CloseUseMenu(2);
      } else if (kind >= 5 && kind <= 8) {
        if (blocked) {
          links.CloseUseMenu(kind);
          cancel();
        } else if (kind >= 7 ? !links.IsMenuBusy() : !links.IsUseMenuRunning(kind)) {
          // Only kinds 5 and 6 can be accepted through a menu result; once the menu of kind 7 or 8
          // is no longer busy, the use is cancelled.
          if (kind <= 6 && links.GetUseMenuResult(kind) == 1) {
            accept();
          } else {
            cancel();
          }
        }
      }
      break;
    case 7:
      cancel();
      links.CloseGeneralDialog();
      break;
    default:
      break;
  }
}

// ---- revive, rest, rings and ammunition

void PlayerIns::GrantKillHeroPoint(ChrIns* victim) {
  AddHeroPoint(1);
  if (victim) {
    if (ChrSoulEatSlot* slot = attachSys.AddSoulEatSlot()) slot->Start(false, true, victim, false, 90);
  }
}

void PlayerIns::Revive() {
  chrType = 0;
  ComputeTeamType();
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (gameData) {
    links.SetGameDataWord(gameData, 156, 0);
    // The assembly's debug mirror (while the debug page holds one) takes the equipment
    // assembly again; the look and the equipment-parts flag of character type 0 are not
    // kept in it: the parts request reads them from the character type when it asks.
    if (debugChrAsm) {
      if (const ChrAsm* stored = links.GetEquipAsm(gameData)) *static_cast<ChrAsm*>(debugChrAsm) = *stored;
    }
    links.SetGameDataWord(gameData, 12, links.GameDataWord(gameData, 16));
  }
  // The four equipment effect controllers start over, then the core's one with its two
  // world-tendency behaviours recomputed.
  for (SpecialEffectEquipCtrl* c : {static_cast<SpecialEffectEquipCtrl*>(ringEffectCtrl),
                                    static_cast<SpecialEffectEquipCtrl*>(weaponEffectCtrl),
                                    static_cast<SpecialEffectEquipCtrl*>(protectorEffectCtrl),
                                    static_cast<SpecialEffectEquipCtrl*>(npcEffectCtrl)}) {
    // Any of the four may be null and is then skipped.
    if (c) c->Reapply();
  }
  UpdateTendencyEffects();
  ResetTendencySpEffect();
  // The special-effect step and #28 with no time passing.
  if (specialEffect) {
    const WorldChrEntry* e = GetEntry();
    const bool hold = e && e->actionFlags && (e->actionFlags->actionFlags[0] & (1u << 9)) != 0;
    specialEffect->UpdateApplicability(floorMaterial);
    // The sweep runs only when the update, made with no time passing, answers true.
    if (specialEffect->Update(0.0f, hold)) SweepSpecialEffects();
  }
  UpdateSpecialEffects(0.0f);
  // HP and MP are filled last, so any change the effect steps make to the maxima is already in the
  // values read here.
  SetHp(maxHp);
  SetMp(maxMp);
}

void PlayerIns::RestAtBonfire() {
  if (!gameData) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  SetHp(maxHp);
  SetMp(maxMp);
  SetStamina(maxStamina);
  links.RefillMagicUses(gameData);
  tl_int32 bonfire = 0;
  // Values up to 1000 skip the refill, and with it the effects RefillAtRest adds. A value of 1200
  // looks up the level of 200.
  if (links.GetRestBonfireValue(bonfire) && bonfire > 1000) RefillAtRest(links.LookupBonfireLevelValue(bonfire - 1000));
  // The limits are refreshed first because the next line copies them into the current values, with
  // negative limits taken as 0. The write-back comes last so that it sees the refilled state.
  RefreshResistLimits();
  for (tl_int32 i = 0; i < 4; ++i) resist[i] = resistMax[i] < 0 ? 0 : resistMax[i];
  StoreStatsToGameData();
}

bool PlayerIns::RefillAtRest(tl_int32 count) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  // A count below 1 is accepted without asking the game data. The answer does not gate what
  // follows: the equipment record is refilled and effects 100..109 are added even when the count
  // is refused.
  const bool accepted = count < 1 || (gameData && links.AcceptRefillCount(gameData, count));
  if (gameData) links.RefillEquipRecord(gameData);
  for (tl_int32 id = 100; id <= 109; ++id) AddOwnSpecialEffect(0, id);
  return accepted;
}

void PlayerIns::UseSelectedItem() {
  if (!gameData) return;
  PlayerInsLinks& links = GetPlayerInsLinks();
  const tl_int32 index = links.GetReportedInventoryIndex(gameData);
  if (index != -1) links.RemoveInventoryItemAt(gameData, index);
}

// Bit 21 of the entry's flags rules idleness out before anything else. After that, either both
// action layers in neutral or one of the two fallback bits is enough; without action flags the
// answer is false.
bool PlayerIns::IsActionIdle() const {
  const ChrCtrl* control = GetCtrl();
  const ActionFlags* state = control ? control->GetActionFlags() : nullptr;
  if (!state) return false;
  const WorldChrEntry* e = GetEntry();
  if (e && e->actionFlags && (e->actionFlags->actionFlags[0] & (1u << 21)) != 0) return false;
  if (control->actionCtrl && control->actionCtrl->IsInNeutral(0) && control->actionCtrl->IsInNeutral(1)) return true;
  return (state->actionFlags & (1u << 20)) != 0 || (state->frameByte & 1u) != 0;
}

void PlayerIns::OnRideBody(void* body, tl_int32 index) {
  if (IsLocalPlayer()) GetPlayerInsLinks().OnRideBody(*this, body, index);
}

void PlayerIns::OnRideNone() {
  if (IsLocalPlayer()) GetPlayerInsLinks().OnRideNone(*this);
}

void PlayerIns::Hook30(tl_int32 flag) {
  tl_int32 state = 0;
  if (specialEffect) {
    const bool k160 = specialEffect->HasActiveState(160);
    // States 117 and 136 suppress 69 and 159 but not 160: 117 with 159 gives 0, and 117 with 160
    // gives 3. Without them the order is 69, 159, 160.
    if (specialEffect->HasActiveState(117) || specialEffect->HasActiveState(136)) {
      state = k160 ? 3 : 0;
    } else if (specialEffect->HasActiveState(69)) {
      state = 1;
    } else if (specialEffect->HasActiveState(159)) {
      state = 2;
    } else if (k160) {
      state = 3;
    }
  }
  PlayerInsLinks& links = GetPlayerInsLinks();
  // The ring is taken only when the caller sets the flag, while the state is reported at the end
  // in every case. The break limits the loss to one ring even if both slots hold the same id.
  if (flag && (state == 2 || state == 3) && chrAsm) {
    const tl_int32 ring = state == 2 ? 126 : 127;
    for (tl_int32 slot : {ChrAsm::kSlotRing1, ChrAsm::kSlotRing2}) {
      if (chrAsm->equipIds[slot] != ring) continue;
      links.UnequipSlot(gameData, slot);
      links.RemoveInventoryItem(gameData, ring);
      break;
    }
  }
  links.SetRingBreakState(state);
}

void PlayerIns::ConsumeAmmo(tl_int32 index) {
  if (!gameData || !chrAsm || GetPlayerInsLinks().IsAmmoConsumeOff()) return;
  WeaponParamRef weapon;
  weapon.Set(chrAsm->GetEquipId(GetAttackHand()));
  if (!weapon.IsKind10() && !weapon.IsKind11()) return;
  // The index is shifted into the range of pseudo slots: index 1 becomes -5 for kind 10 and -3 for
  // kind 11. Only a result in slots 4..7 is accepted below.
  const tl_int32 slot = chrAsm->ResolveEquipSlot(weapon.IsKind10() ? index - 6 : index - 4);
  PlayerInsLinks& links = GetPlayerInsLinks();
  // An empty slot ends the call before anything is spent, sent or worn.
  if (slot < 4 || slot > 7 || links.GetSlotItemCount(gameData, slot) <= 0) return;
  links.ConsumeSlotItem(gameData, slot);
  SendStatusPacketIfLocal();
  WearWeapon(GetAttackHand(), 0);
}

// Looks only at the ammunition slot that belongs to the hand and weapon kind; a weapon of neither
// kind 10 nor 11 has no usable ammunition.
bool PlayerIns::HasUsableAmmo(tl_int32 hand) const {
  if (!gameData || !chrAsm) return false;
  WeaponParamRef weapon, ammo;
  weapon.Set(chrAsm->GetEquipId(hand));
  const bool left = hand == ChrAsm::kPseudoLeftWeapon;
  tl_int32 pseudo = 0;
  if (weapon.IsKind10()) {
    pseudo = left ? ChrAsm::kPseudoLeftArrow : ChrAsm::kPseudoRightArrow;
  } else if (weapon.IsKind11()) {
    pseudo = left ? ChrAsm::kPseudoLeftBolt : ChrAsm::kPseudoRightBolt;
  } else {
    return false;
  }
  const tl_int32 slot = chrAsm->ResolveEquipSlot(pseudo);
  if (GetPlayerInsLinks().GetSlotItemCount(gameData, slot) <= 0) return false;
  ammo.Set(chrAsm->GetEquipId(pseudo));
  // Bit 6 of byte 259 must be equal in both rows: set on the weapon but clear on the ammunition
  // means no match. A missing row also answers false.
  return weapon.row && ammo.row && weapon.row.Bit(259, 6, false) == ammo.row.Bit(259, 6, false);
}

}  // namespace NS_ZARN
