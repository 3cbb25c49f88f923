/*
 * Answers the numbered queries of a talk script by looking up live game state and turning it into
 * an integer or float value. Query takes the function number, rejects a wrong argument count, then
 * one switch reads the installed TalkEnvWorld, the talk manager, the menu and flag links or the
 * player's game data, and falls back to a neutral answer where a source is missing. Refresh has to
 * run before a machine step, because queries 19 and 26 read the two flags it stores instead of
 * asking the world. TalkCompare gives the scripts one set of comparison codes for levels, item
 * counts, souls and random numbers.
 */
#include "Source/Talk/VaRerezTalkEnv.h"

#include <cmath>

#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/TalkLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Talk/TalkServices.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace NS_ZARN {

using VaRerez::VaRerezEnvironmentQuery;
using VaRerez::VaRerezEnvironmentQueryImpl;
using VaRerez::VaRerezMachine;
using VaRerez::VaRerezValue;

namespace {

// Set through SetWorld and not owned here. It may be null, so each use below tests it first.
TalkEnvWorld* g_envWorld = nullptr;

// Multiplying turns radians into degrees; query 46 divides by it to go the other way.
constexpr tl_float32 kRadToDeg = 57.29578f;

// Menu states the queries read.
enum : tl_int32 {
  kStateTalkMessage = 9,
  kStatePendingAnswerA = 78,
  kStatePendingAnswerB = 79,
  kStateRanking = 47,
};

// The argument count each query takes (besides the function number); -1 any count.
tl_int32 ExpectedArguments(tl_int32 query) {
  // A number that is not listed takes no arguments, so a new query with arguments needs an entry
  // here or Query turns its calls away. -1 switches the check off.
  switch (query) {
    case 0: case 15: case 25: case 28: case 29: case 30: case 37: case 39: case 46: return 1;
    case 16: case 17: case 38: case 50: return 2;
    case 45: case 49: return 3;
    case 47: return 5;
    case 48: case 51: case 52: case 53: case 54: case 55: return -1;
    default: return 0;
  }
}

VaRerezValue Int(tl_int32 v) { return VaRerezValue(v); }
VaRerezValue Float(tl_float32 v) { return VaRerezValue(v); }

tl_int32 IntArg(const VaRerezEnvironmentQueryImpl& call, tl_int32 i) { return call.GetArgument(i).AsInt(); }
// An integer argument is widened, so a script may pass 5 where 5.0 is meant; a value of another
// type reads as 0.
tl_float32 FloatArg(const VaRerezEnvironmentQueryImpl& call, tl_int32 i) {
  const VaRerezValue v = call.GetArgument(i);
  if (v.IsFloat()) return v.GetFloat();
  if (v.IsInt()) return static_cast<tl_float32>(v.GetInt());
  return 0.0f;
}

tl_int32 MenuState(tl_int32 index) {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  // No menu or an index outside the table reads as 0, the same answer as a state that is not set,
  // so callers need no check of their own.
  return menu && index >= 0 && index < TalkMenuLink::kTalkMenuStateCount ? menu->GetMenuState(index) : 0;
}

tl_uint32 MenuFlags() {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  return menu ? menu->GetMenuStateFlags() : 0;
}

tl_float32 Distance(const tl_float32 (&a)[3], const tl_float32 (&b)[3]) {
  const tl_float32 dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angle (radians) between a front direction and the direction from `from` to `to`;
// false when the direction has no length.
bool AngleTo(const tl_float32 (&front)[3], const tl_float32 (&from)[3], const tl_float32 (&to)[3], tl_float32* angle) {
  tl_float32 d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  const tl_float32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const tl_float32 frontLength = std::sqrt(front[0] * front[0] + front[1] * front[1] + front[2] * front[2]);
  // Written as negated comparisons so that a NaN length is refused along with zero; the division
  // below then has a positive divisor.
  if (!(length > 0.0f) || !(frontLength > 0.0f)) return false;
  tl_float32 dot = (front[0] * d[0] + front[1] * d[1] + front[2] * d[2]) / (length * frontLength);
  // Rounding can carry the quotient slightly past 1, for example to 1.0000001, and acos would then
  // return NaN.
  dot = dot > 1.0f ? 1.0f : (dot < -1.0f ? -1.0f : dot);
  *angle = std::acos(dot);
  return true;
}

PlayerGameData* LocalData() { return FindLocalPlayerGameData(); }

tl_float32 HpPercent(bool found, tl_int32 hp, tl_int32 maxHp) {
  // The product is formed in floating point, so large hit points cannot overflow an integer: 150
  // of 600 gives 15000 / 600 = 25. A missing character or a maximum of 0 gives 0.
  return found && maxHp != 0 ? static_cast<tl_float32>(hp) * 100.0f / static_cast<tl_float32>(maxHp) : 0.0f;
}

}  // namespace

namespace TalkEnvLinks {
// Keeps the bare pointer, so the world must outlive its use here or be replaced with null first.
void SetWorld(TalkEnvWorld* world) { g_envWorld = world; }
TalkEnvWorld* GetWorld() { return g_envWorld; }
}  // namespace TalkEnvLinks

bool TalkCompare(tl_int32 a, tl_int32 op, tl_int32 b) {
  switch (op) {
    case 0: return a == b;
    case 1: return a > b;
    case 2: return a < b;
    case 3: return a >= b;
    case 4: return a <= b;
    case 5: return a != b;
    default: return false;
  }
}

void VaRerezTalkEnv::Refresh() {
  TalkEnvWorld* world = g_envWorld;
  if (!world) return;
  const tl_int32 type = world->GetLocalPlayerChrType();
  // This flag latches: once a type other than -1, 0 and 8 has been seen, nothing here clears it
  // for the life of the environment.
  if (type != -1 && type != 0 && type != 8) playerSeenSpecial_ = true;
  // Asked only for a present character, because a missing one reports itself inactive; while it is
  // missing the last known flag stays.
  if (world->IsNpcPresent(talkId_)) characterInactive_ = world->IsNpcInactive(talkId_);
}

VaRerezValue VaRerezTalkEnv::Query(const VaRerezEnvironmentQuery& query, VaRerezMachine*) {
  // The cast is unchecked, so callers must pass a VaRerezEnvironmentQueryImpl.
  const auto& call = static_cast<const VaRerezEnvironmentQueryImpl&>(query);
  const tl_int32 number = call.GetFunctionId();
  // The function number counts as argument 0, so the script's own arguments start at index 1.
  const tl_int32 count = call.GetArgumentCount() - 1;
  TalkMenuLink* menu = TalkLinks::GetMenu();
  // Asking for the dialog answer also resets both pending answer states. This comes before the
  // argument check, so it happens even for a call that is then turned away.
  if (number == 22 && menu) {
    menu->SetMenuState(kStatePendingAnswerA, -1);
    menu->SetMenuState(kStatePendingAnswerB, -1);
  }
  const tl_int32 expected = ExpectedArguments(number);
  if (expected >= 0 && count != expected) {
    // A refused call still answers a value the script can use: float zero for these three, -1 as
    // the exit code for query 12, integer 0 for the rest.
    if (number == 6 || number == 7 || number == 34) return Float(0.0f);
    if (number == 12) return Int(-1);
    return Int(0);
  }
  TalkEnvWorld* world = g_envWorld;
  WorldTalkManImpl* man = WorldTalkManImpl::GetInstance();
  TalkFlagLink* flags = TalkLinks::GetFlags();
  PlayerGameData* data = LocalData();
  // These stay zero until npcPlaced or playerPlaced has been called and returned true, so a case
  // must call them before it reads a position or front.
  tl_float32 npcPos[3] = {}, npcFront[3] = {}, playerPos[3] = {}, playerFront[3] = {};
  const auto npcPlaced = [&] { return world && world->GetNpcPlacement(talkId_, npcPos, npcFront); };
  const auto playerPlaced = [&] { return world && world->GetPlayerPlacement(playerPos, playerFront); };
  const TalkAction* action = talk_ ? &talk_->GetTalkAction() : nullptr;

  switch (number) {
    case 0: {
      tl_float32 d = 0.0f;
      return Int(world && world->GetNearestHostileDistance(talkId_, &d) && d < FloatArg(call, 1) ? 1 : 0);
    }
    case 1:
      // -1 marks a missing character, which a script can tell from a real distance of 0.
      if (!npcPlaced() || !playerPlaced()) return Float(-1.0f);
      return Float(Distance(npcPos, playerPos));
    case 2:
      // Answers 1 when no conversation runs; a talk message state of 4 counts as a running one
      // even if the manager reports none.
      return Int((man && man->IsTalking()) || MenuState(kStateTalkMessage) == 4 ? 0 : 1);
    case 3: {
      tl_int32 hp = 0, maxHp = 0;
      // Having no hit points left needs a character that was found; a missing one answers 0, not
      // dead.
      return Int(world && world->GetNpcHp(talkId_, &hp, &maxHp) && hp <= 0 ? 1 : 0);
    }
    case 4:
      // The press counts only for the character the button was offered for, and only while nobody
      // is talking.
      if (!man || !man->IsTalkButtonPressed() || man->GetTalkButtonTalkId() != talkId_) return Int(0);
      return Int(man->IsTalking() ? 0 : 1);
    case 5: return Int(unit_ && unit_->partnerHandle != -1 ? 1 : 0);
    case 6: {
      tl_int32 hp = 0, maxHp = 0;
      const bool found = world && world->GetNpcHp(talkId_, &hp, &maxHp);
      return Float(HpPercent(found, hp, maxHp));
    }
    case 7: {
      tl_float32 target[3];
      if (!npcPlaced() || !world->GetNpcAiTargetPosition(talkId_, target)) return Float(0.0f);
      return Float(Distance(npcPos, target));
    }
    case 8: {
      tl_float32 angle = 0.0f;
      if (!npcPlaced() || !playerPlaced() || !AngleTo(playerFront, playerPos, npcPos, &angle)) return Float(0.0f);
      // Grows with the cosine, not evenly with the angle: facing the character gives 0, at a right
      // angle about 57.3, facing directly away about 114.6.
      return Float((1.0f - std::cos(angle)) * kRadToDeg);
    }
    case 9: return Int(unit_ && world && unit_->partnerHandle != -1 && world->IsPlayerHandle(unit_->partnerHandle) ? 1 : 0);
    case 10:
    case 46: {
      tl_float32 angle = 0.0f;
      if (!npcPlaced() || !playerPlaced()) return Float(0.0f);
      if (number == 46) {
        // The front turned about the vertical axis by the angle.
        const tl_float32 r = FloatArg(call, 1) / kRadToDeg;
        const tl_float32 c = std::cos(r), s = std::sin(r);
        // With a front of (0, 0, 1) and an argument of 90 degrees, x becomes 1 and z becomes 0.
        // The height component is left alone.
        const tl_float32 x = npcFront[0] * c + npcFront[2] * s;
        const tl_float32 z = -npcFront[0] * s + npcFront[2] * c;
        npcFront[0] = x;
        npcFront[2] = z;
      }
      if (!AngleTo(npcFront, npcPos, playerPos, &angle)) return Float(0.0f);
      // The answer is the full width of the cone that just reaches the player: 30 degrees off the
      // front gives 60, directly behind gives 360.
      return Float(2.0f * angle * kRadToDeg);
    }
    case 11: return Int(action && action->HasSavedPosition() ? 1 : 0);
    case 12: return Int(action ? action->exitCode : -1);
    case 13: {
      const tl_int32 state = MenuState(kStateTalkMessage);
      // The talk message state is passed on with its own value; the other states below only add a
      // plain 1 when it is 0.
      if (state != 0) return Int(state);
      for (tl_int32 s : {11, 12, 13, 36, 207}) {
        if (MenuState(s) != 0) return Int(1);
      }
      return Int(0);
    }
    case 14: return Int(talk_ ? talk_->lineHelpState : 0);
    case 15: return Int(flags && flags->GetEventFlag(IntArg(call, 1)) ? 1 : 0);
    case 16:
    case 17: {
      const tl_int32 kind = IntArg(call, 1);
      if (kind < 0 || kind > 3 || !data) return Int(0);
      const tl_int32 category = GetItemCategory(kind);
      const tl_int32 index = data->equipGameData.FindInventoryIndex(IntArg(call, 2), category);
      if (index < 0) return Int(0);
      // Query 16 is content with the item being held; query 17 goes on to ask whether that entry
      // is equipped.
      if (number == 16) return Int(1);
      return Int(data->equipGameData.IsEntryEquipped(index) ? 1 : 0);
    }
    case 18: {
      tl_float32 target[3];
      return Int(world && world->GetNpcAiTargetPosition(talkId_, target) ? 1 : 0);
    }
    case 19: return Int(playerSeenSpecial_ ? 1 : 0);
    // One set bit out of the four in the mask is enough for 1.
    case 20: return Int((MenuFlags() & 0x21A00000u) != 0 ? 1 : 0);
    case 21: return Int((MenuFlags() & 0x8u) != 0 ? 1 : 0);
    case 22: {
      const tl_int32 answer = menu ? menu->GetGeneralDialogAnswer() : -1;
      // Anything but answers 0 to 2 is reported as -1, no answer yet.
      return Int(answer >= 0 && answer <= 2 ? answer : -1);
    }
    case 23: return Int(menu ? menu->GetTalkListValue() : 0);
    case 24: return Int(menu && menu->IsMenuBlockingPlay() ? 1 : 0);
    case 25: {
      const tl_int32 state = IntArg(call, 1);
      if (state < 0 || state > 499) return Int(0);
      return Int(MenuState(state) != 0 ? 1 : 0);
    }
    case 26: return Int(characterInactive_ ? 1 : 0);
    case 27: {
      tl_int32 hp = 0, maxHp = 0;
      return Int(world && world->GetPlayerHp(&hp, &maxHp) && hp <= 0 ? 1 : 0);
    }
    case 28: {
      // Pairs of the script's kind and the menu state to read: kind 11 reads state 221. A kind
      // without a pair answers 0.
      static const tl_int32 kKinds[7][2] = {{11, 221}, {12, 222}, {2, 223}, {3, 224}, {4, 225}, {25, 227}, {23, 228}};
      const tl_int32 kind = IntArg(call, 1);
      for (const auto& k : kKinds) {
        if (k[0] == kind) return Int(MenuState(k[1]) != 0 ? 1 : 0);
      }
      return Int(0);
    }
    case 29: return Int(GetPlayerGameDataValue(data, IntArg(call, 1)));
    case 30: {
      if (!man || !playerPlaced()) return Int(0);
      // The manager renews this sample at intervals, so the distance is measured from the last
      // sample and starts again near 0 after each one.
      const tl_float32* sample = man->GetPlayerPositionSample();
      const tl_float32 s[3] = {sample[0], sample[1], sample[2]};
      return Int(Distance(playerPos, s) >= FloatArg(call, 1) ? 1 : 0);
    }
    case 31: {
      // A conversation of this very character does not count; only another talk id answers 1.
      const tl_int32 now = man ? man->GetNowTalkingId() : -1;
      return Int(now != -1 && now != talkId_ ? 1 : 0);
    }
    case 32: {
      if (!talk_) return Int(0);
      // A negative limit on the talk instance selects the manager's default; 0 is a real limit and
      // is reached at once.
      const tl_float32 limit = talk_->maxUnTalkTime < 0.0f ? WorldTalkManImpl::kMaxUnTalkTime : talk_->maxUnTalkTime;
      return Int(talk_->curUnTalkTime >= limit ? 1 : 0);
    }
    case 33: return Int(man && man->IsPlayerDamaged() ? 1 : 0);
    case 34:
      if (!npcPlaced() || !playerPlaced()) return Float(-1.0f);
      return Float(std::fabs(npcPos[1] - playerPos[1]));
    case 35: return Int(data ? data->param.ChrType : 0);
    case 36: return Int(man && man->IsTalking() ? 0 : 1);
    case 37:
    case 38:
    case 39: {
      const tl_int32 bonfire = GetNpcBonfireId(talk_);
      // Under emulation the manager's stored values answer and the script's arguments are ignored.
      if (man && man->envEmulation) {
        if (number == 37) return Int(man->emulatedBonfireValid ? 1 : 0);
        if (number == 38) return Int(man->emulatedBonfireLevel > 0 ? 1 : 0);
        return Int(man->emulatedBonfireParent ? 1 : 0);
      }
      // An argument of 1 asks whether the flag is set, any other value whether it is clear: a
      // clear flag asked with 0 answers 1.
      if (number == 37) return Int((GetBonfireValidFlag(bonfire) != 0) == (IntArg(call, 1) == 1) ? 1 : 0);
      // The script's number is the left operand and the game's value the right one. With code 3,
      // argument 5 and a level of 2 the test is 5 >= 2 and answers 1. Queries 45, 47 and 50 keep
      // the same order.
      if (number == 38) return Int(TalkCompare(IntArg(call, 2), IntArg(call, 1), GetBonfireLevel(bonfire)) ? 1 : 0);
      return Int((GetBonfireParentFlag(bonfire) != 0) == (IntArg(call, 1) == 1) ? 1 : 0);
    }
    case 45:
      if (!data) return Int(0);
      return Int(TalkCompare(IntArg(call, 3), IntArg(call, 2), GetPlayerGameDataValue(data, IntArg(call, 1))) ? 1 : 0);
    case 47: {
      if (!data) return Int(0);
      const tl_int32 category = GetItemCategory(IntArg(call, 1));
      const tl_int32 id = IntArg(call, 2);
      tl_int32 held = 0;
      // Argument 5 picks the place to count: 0 the inventory, anything else the item box, where a
      // missing box leaves the count at 0. The two count calls take id and category in opposite
      // order.
      if (IntArg(call, 5) == 0) {
        held = data->equipGameData.GetItemCount(category, id);
      } else if (RepositoryData* box = data->GetItemBox()) {
        held = box->CountItem(id, category);
      }
      return Int(TalkCompare(IntArg(call, 4), IntArg(call, 3), held) ? 1 : 0);
    }
    case 48: return Int(world && world->IsPlayerWeaponDamaged() ? 1 : 0);
    case 49: {
      if (!data) return Int(0);
      const tl_float32 level = static_cast<tl_float32>(IntArg(call, 1) * data->param.SoulLv);
      // The cost is cut to a whole number: 10 per level at level 25 with factor 0.33 is 82.5, so
      // 82. Here the player's souls are the left operand, so code 3 asks whether they cover the
      // cost.
      const tl_int32 cost = static_cast<tl_int32>(level * FloatArg(call, 2));
      return Int(TalkCompare(data->param.Soul, IntArg(call, 3), cost) ? 1 : 0);
    }
    case 50:
      return Int(man && TalkCompare(IntArg(call, 2), IntArg(call, 1), man->GetRandom()) ? 1 : 0);
    case 51: return Int(world && world->IsWarpDialogOpen() ? 1 : 0);
    case 52: return Int(world && world->IsMultiplay() ? 1 : 0);
    case 53: return Int(man && man->IsExclusiveMenuOpen() ? 1 : 0);
    case 54: return Int(MenuState(kStateRanking) != 0 || (world && world->IsRankingDialogOpen()) ? 1 : 0);
    case 55: {
      tl_int32 hp = 0, maxHp = 0;
      const bool found = world && world->GetPlayerHp(&hp, &maxHp);
      return Float(HpPercent(found, hp, maxHp));
    }
    default: return Int(0);
  }
}

}  // namespace NS_ZARN
