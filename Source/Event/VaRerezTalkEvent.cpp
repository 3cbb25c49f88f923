/*
 * Carries out the events that one talk script sends. OnEvent takes the event id from argument 0,
 * checks the argument count against a table and switches to a case that passes the other arguments
 * on to the menu, flags, player data, world, game or event scripts. These links are fetched again
 * for each event and may be null. Lasting effects go to the talk slot, the talk instance or the
 * linked systems; the listener itself keeps the turn command, which event 7 sets and
 * UpdateTurnCommand clears. GiveItem handles the inventory changes of event 52.
 */
#include "Source/Event/VaRerezTalkEvent.h"

#include "Source/Event/NpcTalkIns.h"

#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

using VaRerez::VaRerezValue;
using VaRerez::detail::VaRerezExternalEventTemp;

// Menu states the talk script writes.
enum : tl_int32 {
  kStateTalkMessageBox = 9,
  kStateRepairShop = 12,
  kStateGeneralMenu = 17,
  kStateLevelUp = 23,
  kStateStorage = 26,
  kStateSellShop = 64,
  kStateHelp = 67,
  kStateDialogAnswerA = 78,
  kStateDialogAnswerB = 79,
  kStateDialogDefaultButton = 84,
  kStateTalkEnd = 136,
  kState252 = 252,
};

// Valid movie indexes are 0 to 6; event 21 traces any other and plays nothing.
constexpr tl_int32 kMovieCount = 7;

tl_int32 IntArg(const VaRerezExternalEventTemp& event, tl_int32 i) { return event.GetArgument(i).AsInt(); }

// An integer argument is accepted too, so a script may pass 5 for 5.0; a value that is neither
// float nor integer becomes 0.
float FloatArg(const VaRerezExternalEventTemp& event, tl_int32 i) {
  const VaRerezValue v = event.GetArgument(i);
  if (v.IsFloat()) return v.GetFloat();
  if (v.IsInt()) return static_cast<float>(v.GetInt());
  return 0.0f;
}

bool BoolArg(const VaRerezExternalEventTemp& event, tl_int32 i) { return IntArg(event, i) != 0; }

void SetState(tl_int32 index, tl_int32 value) {
  if (TalkMenuLink* menu = TalkLinks::GetMenu()) menu->SetMenuState(index, value);
}

tl_int32 GetState(tl_int32 index) {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  return menu ? menu->GetMenuState(index) : 0;
}

// Without a menu the flags read as 0, so the mask tests of events 6 and 10 pass and their other
// work still runs.
tl_uint32 MenuStateFlags() {
  TalkMenuLink* menu = TalkLinks::GetMenu();
  return menu ? menu->GetMenuStateFlags() : 0;
}

// truncate(level x factor x scale): the integer product as a float, times the scale in
// double precision, toward zero.
tl_int32 SoulCost(tl_int32 level, tl_int32 factor, float scale) {
  // Multiplying as unsigned lets a large product wrap instead of overflowing. For example, level
  // 30, factor 100 and scale 0.5 give 3000, then 1500. The float step can round products above
  // 16777216.
  const tl_int32 product = static_cast<tl_int32>(static_cast<tl_uint32>(level) * static_cast<tl_uint32>(factor));
  return TLTruncateToInt32(static_cast<double>(static_cast<float>(product)) * static_cast<double>(scale));
}

tl_int32 GiveCategory(tl_int32 itemType) {
  switch (itemType) {
    case 1: return 0x10000000;
    case 2: return 0x20000000;
    case 3: return 0x40000000;
    default: return 0;
  }
}

// Differs from GiveCategory for unknown types: this gives -1, while GiveCategory falls back to 0,
// the category of type 0.
tl_int32 ItemGetCategory(tl_int32 itemType) {
  switch (itemType) {
    case 0: return 0;
    case 1: return 0x10000000;
    case 2: return 0x20000000;
    case 3: return 0x40000000;
    default: return -1;
  }
}

void PrintSwitch(bool* value, DbgMenuNode* page, const tl_wchar* label) {
  DbgMenuAddOwned(page, new DbgMenuTweaker_Bool<9>(label, value));
}

}  // namespace

// The value comes first here, whereas ApplyValueOperation takes the operand first. The two also
// differ for a zero operand: 10 divided by 0 gives 0 here and 10 there. Division truncates, so -7
// divided by 2 is -3 with remainder -1.
tl_int32 ApplyIntOperation(tl_int32 value, tl_int32 operation, tl_int32 operand) {
  const tl_uint32 a = static_cast<tl_uint32>(value), b = static_cast<tl_uint32>(operand);
  switch (operation) {
    case 0: return static_cast<tl_int32>(a + b);
    case 1: return static_cast<tl_int32>(a - b);
    case 2: return static_cast<tl_int32>(a * b);
    case 3:
      // A zero operand gives 0; so does the one quotient that does not fit.
      if (operand == 0 || (operand == -1 && value == INT32_MIN)) return operand == 0 ? 0 : value;
      return value / operand;
    case 4:
      if (operand == 0 || operand == -1) return 0;
      return value % operand;
    case 5: return operand;
    default: return 0;
  }
}

VaRerezTalkEvent::VaRerezTalkEvent(TalkSlotRecord* slot, NpcTalkIns* talk, tl_int32 talkId, tl_int32 machineIndex)
    : talkSlot(slot), npcTalk(talk), m_talkId(talkId), m_vaRerezMachineIdx(machineIndex) {}

// The page's entries hold the addresses of this object's members, so the page must not outlive the
// listener. The slot and the talk instance are not released here.
VaRerezTalkEvent::~VaRerezTalkEvent() { DbgMenuRemoveOwned(debugNode); }

void VaRerezTalkEvent::BuildDebugPage(DbgMenuNode* parent) {
  // The page is built once. If the parent refuses it, debugNode stays null and a later call can
  // try again.
  if (debugNode || !parent) return;
  DbgMenuLabelNode* page = AddDbgMenuLabelNode(parent, u"VaRerez Talk Event");
  if (!page) return;
  debugNode = page;
  DbgMenuAddOwned(page, new DbgMenuTweaker<tl_int32>(&m_talkId, u"m_talkId : %d", -1, 1000000, 1, 0, 1.0f));
  DbgMenuAddOwned(page, new DbgMenuTweaker<tl_int32>(&m_vaRerezMachineIdx, u"m_vaRerezMachineIdx : %d", -1, 1000000,
                                                      1, 0, 1.0f));
  PrintSwitch(&m_isForceStop, page, u"m_isForceStop : %s");
  PrintSwitch(&m_isTurnCmd, page, u"m_isTurnCmd : %s");
}

void VaRerezTalkEvent::UpdateTurnCommand() {
  TalkWorldLink* world = TalkLinks::GetWorld();
  TalkCharacter* npc = world ? world->GetChrByHandleInBlocks(world->FindChrHandleByTalkId(m_talkId)) : nullptr;
  // While the goal is busy, both the AI target and the command stay as they are. If the world or
  // the NPC is gone, the command simply ends, so it cannot stay set for a character that no longer
  // exists.
  if (npc && world->IsGoalBusy(npc)) return;
  if (npc) world->SetAiTarget(npc, nullptr);
  m_isTurnCmd = false;
}

void VaRerezTalkEvent::OnEvent(const VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine*) {
  // Argument 0 is the event id itself, so the count below includes it and the script's own
  // arguments start at 1.
  const tl_int32 id = event.GetArgument(0).AsInt();
  const tl_int32 count = event.GetArgumentCount();
  TalkMenuLink* menu = TalkLinks::GetMenu();
  TalkManagerLink* talkMan = TalkLinks::GetTalkManager();
  TalkWorldLink* world = TalkLinks::GetWorld();
  TalkFlagLink* flags = TalkLinks::GetFlags();
  TalkPlayerDataLink* data = TalkLinks::GetPlayerData();
  TalkEventLink* eventMan = TalkLinks::GetEvent();
  TalkGameLink* game = TalkLinks::GetGame();
  // Both lookups give null when there is no world. A character found through them therefore proves
  // that world is set, which is why the cases below use world without testing it again.
  const auto npc = [&]() -> TalkCharacter* { return world ? world->FindChrByTalkId(m_talkId) : nullptr; };
  const auto player = [&]() -> TalkCharacter* { return world ? world->GetLocalPlayer() : nullptr; };
  const auto bonfire = [&]() { return npcTalk ? npcTalk->GetBonfireEntityId() : -1; };
  // Events with a count take exactly count - 1 arguments.
  static const tl_int8 kCounts[71] = {
      2, 4, 2, 1, 1, 1, 2, 1, 2, 1,   //  0- 9
      4, 3, 1, 0, 0, 2, 1, 6, 1, 4,   // 10-19
      1, 2, 3, 1, 2, 1, 0, 0, 3, 0,   // 20-29
      1, 1, 1, 3, 0, 1, 1, 2, 2, 1,   // 30-39
      1, 1, 1, 1, 0, 0, 3, 4, -1, 3,  // 40-49
      2, 2, 4, 2, -1, 3, 3, 2, 1, 4,  // 50-59
      1, 1, 2, 2, -1, 4, 2, -1, 2, 1,  // 60-69
      2,                               // 70
  };
  // This range test must come before the table is indexed.
  if (id < 0 || id > 70) return;
  // A count of 0 drops the event: ids 13, 14, 26, 27, 29, 34, 44 and 45. A count of -1 (48, 54, 64
  // and 67) accepts any number of arguments, and those cases read none. A case that starts to read
  // more arguments needs its table entry changed as well, or its events are dropped here.
  if (kCounts[id] == 0) return;
  if (kCounts[id] > 0 && count != kCounts[id]) return;

  switch (id) {
    case 0:  // PrintLog: no effect
      break;
    case 1:  // ShowTalkLine
      if (!npcTalk) break;
      npcTalk->ShowTalkLine(IntArg(event, 1), IntArg(event, 2), IntArg(event, 3));
      if (talkMan) {
        talkMan->SetTalkShown(true);
        talkMan->SetCurrentTalkId(m_talkId);
      }
      if (menu) menu->SetTalkId(m_talkId);
      break;
    case 2:  // SendEventCommand
      if (eventMan) eventMan->SendTalkCommand(IntArg(event, 1));
      break;
    case 3:  // ClearNpcTarget
      if (TalkCharacter* chr = npc()) world->SetAiTarget(chr, nullptr);
      break;
    case 4:  // TargetPartner
      if (talkSlot && talkSlot->partnerHandle != -1) {
        if (TalkCharacter* chr = npc()) world->SetAiTarget(chr, world->GetChrByHandle(talkSlot->partnerHandle));
        // The partner handle is used up even when the NPC was not found, so the event acts once
        // for each handle stored.
        talkSlot->partnerHandle = -1;
      }
      break;
    case 5:  // ForgetPartner
      if (talkSlot) talkSlot->partnerHandle = -1;
      break;
    case 6: {  // SetTalkPrompt
      const tl_int32 prompt = IntArg(event, 1);
      // The mask lets state bits 3, 6 and 7 pass; any other set bit blocks the prompt. Flags of
      // 0x08 pass, for example, and 0x10 does not.
      if ((MenuStateFlags() & 0xffffff37u) == 0) {
        if (eventMan) {
          // A prompt of -1 normally clears, but while the message box state is 4 it goes to
          // SetTalkPrompt as -1 instead.
          if (prompt == -1 && GetState(kStateTalkMessageBox) != 4) {
            eventMan->ClearTalkPrompt();
          } else {
            eventMan->SetTalkPrompt(m_talkId, prompt);
          }
        }
        if (talkMan) talkMan->SetTalkPromptActive(prompt != -1);
        if (npcTalk) npcTalk->lineHelpState = prompt != -1 ? 1 : 0;
      } else if (eventMan) {
        // When blocked, only the event manager's prompt is cleared; the talk manager's mark and
        // lineHelpState keep their values.
        eventMan->ClearTalkPrompt();
      }
      break;
    }
    case 7: {  // TurnToPlayer
      TalkCharacter* chr = npc();
      TalkCharacter* me = player();
      if (!chr || !me) break;
      world->SetAiTarget(chr, me);
      const float none[9] = {};
      world->ReplaceGoals(chr, -1, 2001.0f, none);
      // The turn outlasts this event: the flag stays set until UpdateTurnCommand sees that the
      // goal is no longer busy and then clears the target set above.
      m_isTurnCmd = true;
      break;
    }
    case 8:  // SetTalkValue
      if (!npcTalk) break;
      npcTalk->GetTalkAction().ForceExit(IntArg(event, 1));
      if (talkMan) talkMan->SetCurrentTalkId(-1);
      break;
    case 9:  // ResetTalkValue
      if (!npcTalk) break;
      npcTalk->GetTalkAction().ClearPosition();
      break;
    case 10: {  // RegisterBonfireRest
      // This mask differs from the one of event 6: bits 2, 3, 6, 7, 10 and 28 may be set. Any
      // other bit drops the whole event, including the bonfire record.
      if ((MenuStateFlags() & 0xeffffb33u) != 0) break;
      if (menu) {
        menu->SetTalkId(m_talkId);
        menu->OpenTalkMessageBox(0, -1, 0);
      }
      const tl_int32 b = bonfire();
      // Without this test, a missing bonfire (-1) would be stored as 999. A real id is stored with
      // 1000 added, so 1500 becomes 2500.
      if (b != -1) {
        if (eventMan) eventMan->SetBonfireFlag(b);
        if (game) game->SetLastBonfireId(b + 1000);
      }
      break;
    }
    case 11: {  // SetFlagIfInRange
      const tl_int32 flag = IntArg(event, 1);
      // The talk instance must accept the flag before it is written. The flag is recorded first,
      // even when there is no flag store to write it to.
      if (!npcTalk || !npcTalk->IsFlagInRange(flag)) break;
      npcTalk->RecordWrittenFlag(flag);
      if (flags) flags->SetEventFlag(flag, BoolArg(event, 2));
      break;
    }
    case 12:  // CloseTalkMessageBox
      SetState(kStateTalkMessageBox, 0);
      break;
    case 15:  // SetNpcTeamType
      if (TalkCharacter* chr = npc()) {
        // Team type 5 is left alone; any other becomes 9 for a nonzero argument and 8 for zero.
        if (chr->GetTeamType() != 5) chr->SetTeamType(BoolArg(event, 1) ? 9 : 8);
      }
      break;
    case 16:  // ResetNpcTeamType
      if (TalkCharacter* chr = npc()) chr->ResetTeamType();
      break;
    case 17: {  // ShowGeneralDialog
      if (!menu) break;
      menu->SetGeneralDialogMessage(IntArg(event, 2), IntArg(event, 3), IntArg(event, 4));
      menu->SetGeneralDialogShown(true);
      const tl_int32 button = IntArg(event, 5);
      // A button value other than 1 or 2 leaves the default button of the previous dialog in
      // place.
      if (button == 2) menu->SetMenuState(kStateDialogDefaultButton, 1);
      if (button == 1) menu->SetMenuState(kStateDialogDefaultButton, 0);
      const tl_int32 override = talkMan ? talkMan->GetDialogTypeOverride() : -1;
      // An override other than -1 from the talk manager wins over the dialog type the script asked
      // for.
      menu->RequestGeneralDialog(override != -1 ? override : IntArg(event, 1));
      // Both answers are set to -1 so that the result of an earlier dialog is not left behind for
      // this one.
      menu->SetMenuState(kStateDialogAnswerA, -1);
      menu->SetMenuState(kStateDialogAnswerB, -1);
      break;
    }
    case 18:  // CloseGeneralMenu
      SetState(kStateGeneralMenu, 0);
      break;
    case 19: {  // AddTalkListEntry
      const tl_int32 flag = IntArg(event, 3);
      // Flag -1 means the entry has no condition. With any other flag it is added only if that
      // flag is set, so without a flag store it is left out. Script arguments 1 and 2 are passed
      // on in swapped order.
      if (flag == -1 || (flags && flags->GetEventFlag(flag))) {
        if (menu) menu->AddTalkListEntry(IntArg(event, 2), IntArg(event, 1));
      }
      break;
    }
    case 20:  // ClearTalkList
      if (menu) menu->ClearTalkList();
      break;
    case 21: {  // PlayMovie
      const tl_int32 movie = IntArg(event, 1);
      if (movie < 0 || movie >= kMovieCount) {
        TLTrace("talk %d: movie index %d is outside the movie table", m_talkId, movie);
        break;
      }
      // The event carries no flag: the movie plays with the flag 0 (menu state 217 = 1).
      if (menu) menu->PlayMovie(movie, 0);
      break;
    }
    case 22:  // OpenShop
      if (!menu) break;
      menu->SetShopRange(IntArg(event, 1), IntArg(event, 2));
      menu->OpenBasicShop();
      break;
    case 23:  // OpenRepairShop
      SetState(kStateRepairShop, 1);
      break;
    case 24: {  // OpenEquipCustomShop
      const tl_int32 kind = IntArg(event, 1);
      if (!menu) break;
      // Kinds 0 and 10 are the only ones that open a shop; others do nothing.
      if (kind == 0) menu->OpenCustomShop(0, 1);
      if (kind == 10) menu->OpenCustomShop(0, 2);
      break;
    }
    case 25:  // OpenLevelUp
      // The mode is set before the menu state is raised, so it is already in place when the menu
      // opens. Event 31 differs from this one only in passing mode 0.
      if (game) game->SetLevelUpMode(1);
      SetState(kStateLevelUp, 1);
      break;
    case 28:  // OpenMagicEquip
      if (!menu) break;
      menu->SetShopRange(IntArg(event, 1), IntArg(event, 2));
      menu->OpenMagicEquip();
      break;
    case 30:  // OpenStorage
      SetState(kStateStorage, 1);
      break;
    case 31:  // OpenLevelUpPlain
      if (game) game->SetLevelUpMode(0);
      SetState(kStateLevelUp, 1);
      break;
    case 32:  // CloseMenusForTalkEnd
      if (!menu) break;
      menu->SetMenuState(kStateTalkEnd, 1);
      if (menu->IsMenuOrDialogOpen()) menu->SetMenuState(kStateGeneralMenu, 0);
      if (menu->GetMenuState(kStateHelp) != 0) menu->SetMenuState(kStateHelp, 0);
      break;
    case 33:  // SetFlagRange
      if (!npcTalk) break;
      npcTalk->flagRangeLow = IntArg(event, 1);
      npcTalk->flagRangeHigh = IntArg(event, 2);
      break;
    case 35:  // ResetShopState
      // State 226 is not in this list and keeps its value.
      for (tl_int32 state : {221, 222, 223, 224, 225, 227, 228}) SetState(state, 0);
      break;
    case 36:  // ResetTalkTimer
      if (npcTalk) npcTalk->curUnTalkTime = 0.0f;
      break;
    case 37:  // SetTalkTimeLimit
      if (npcTalk) npcTalk->maxUnTalkTime = FloatArg(event, 1);
      break;
    case 38:  // SetTalkRange
      if (npcTalk) npcTalk->updateDistance = FloatArg(event, 1);
      break;
    case 39:  // ClearTalkPending
      if (!talkMan) break;
      talkMan->SetPendingFlag(false);
      talkMan->SetPendingIndex(-1);
      break;
    case 40: {  // BonfireInject
      if (!npcTalk) break;
      const tl_int32 b = bonfire();
      const tl_int32 level = game ? game->GetBonfireLevel(b) : 0;
      // The second argument is true for a level of 0 or below, which includes the case where there
      // is no game link to ask.
      if (eventMan) eventMan->BonfireFirstInjectAnim(b, level <= 0);
      break;
    }
    case 41:  // OpenWarpMenu
      if (npcTalk && menu) menu->OpenWarpMenu(bonfire());
      break;
    case 42:  // BonfireLoopAnimBegin
      if (!npcTalk) break;
      if (eventMan) eventMan->BonfireLoopAnimBegin(bonfire());
      if (talkMan) talkMan->SetBonfireLoop(true);
      break;
    case 43:  // BonfireLoopAnimEnd
      // Unlike the begin event, this one does not need a talk instance, so a running loop can
      // still be ended without one.
      if (eventMan) eventMan->BonfireLoopAnimEnd();
      if (talkMan) talkMan->SetBonfireLoop(false);
      break;
    case 46:  // OpenSellShop
      if (menu) menu->SetShopRange(IntArg(event, 1), IntArg(event, 2));
      SetState(kStateSellShop, 1);
      if (npcTalk && game) {
        // If the NPC is not found, the shop still opens and the owner id stays as it was.
        if (TalkCharacter* chr = npc()) game->SetSellShopOwnerId(chr->GetEventEntityId());
      }
      break;
    case 47: {  // ChangePlayerParam
      if (!data) break;
      const tl_int32 parameter = IntArg(event, 1);
      // The arguments are parameter, operation and operand: a parameter of 100 with operation 1
      // and operand 30 is written back as 70.
      data->SetParamByIndex(parameter,
                            ApplyIntOperation(data->GetParamByIndex(parameter), IntArg(event, 2), IntArg(event, 3)));
      break;
    }
    case 48:  // OpenEquipCustomShopFull
      if (menu) menu->OpenCustomShop(2, 0);
      break;
    case 49: {  // SetMenuStateFromFlag
      const tl_int32 flag = IntArg(event, 1);
      const tl_int32 index = IntArg(event, 2);
      if (index < 0 || index >= TalkMenuLink::kTalkMenuStateCount) {
        TLTrace("talk %d: menu state %d is not written by talk", m_talkId, index);
        break;
      }
      // Without a flag store the menu state is left unchanged, not set to 0.
      if (flags) SetState(index, flags->GetEventFlag(flag) ? 1 : 0);
      break;
    }
    case 50:  // RequestSave
      if (menu) menu->RequestSave(0, IntArg(event, 1) == 1, 1);
      break;
    case 51:  // SetTalkParamC
      if (npcTalk) npcTalk->paramC = IntArg(event, 1);
      break;
    case 52:  // GiveItem
      GiveItem(IntArg(event, 1), IntArg(event, 2), IntArg(event, 3));
      break;
    case 53:  // UnlockAchievement
      if (game) game->RequestTrophyUnlock(IntArg(event, 1));
      break;
    case 54: {  // BonfireRestEffect
      if (!game) break;
      const tl_int32 b = bonfire();
      const tl_int32 level = game->LookupBonfireLevelValue(b);
      TalkCharacter* me = player();
      // Both the rest value and the player are needed, and of the character types only 0, 1 and 8
      // get the effect. The rested mark is written only while it is 0, so an existing nonzero
      // value survives.
      if (game->GetBonfireRestValue(b) > 0 && me) {
        const tl_int32 type = me->GetChrType();
        if (type == 0 || type == 1 || type == 8) {
          me->ApplyBonfireRest(level);
          if (world->GetPlayerRested() == 0) world->SetPlayerRested(1);
        }
      }
      break;
    }
    case 55:  // SetSoulCostTag
      // Event 56 repeats this calculation when it charges the player. The tag matches the charge
      // only if both events pass the same factor and scale and the soul level has not changed in
      // between.
      if (data && game) game->SetSoulCostTag(SoulCost(data->GetSoulLevel(), IntArg(event, 1), FloatArg(event, 2)));
      break;
    case 56:  // PaySoulCost
      if (data) {
        const tl_int32 cost = SoulCost(data->GetSoulLevel(), IntArg(event, 1), FloatArg(event, 2));
        // Negating as unsigned avoids overflow for the smallest integer; a cost of 1500 is added
        // as -1500.
        data->AddSoul(static_cast<tl_int32>(0u - static_cast<tl_uint32>(cost)));
      }
      break;
    case 57:  // ShuffleTalkLines
      if (talkMan) talkMan->ResetLineOrder(static_cast<tl_uint8>(IntArg(event, 1)));
      break;
    case 58:  // NextTalkLine
      if (talkMan) talkMan->NextLine();
      break;
    case 59:  // ReplaceGoods
      if (data) data->ReplaceGoods(IntArg(event, 1), IntArg(event, 2), IntArg(event, 3) == 1);
      break;
    case 60: {  // HalveSelectedCounter
      if (!data) break;
      // Parameter 11 selects the counter: values 3 to 9 map to counters 0 to 6, and others change
      // none. Halving rounds down, so 5 becomes 2. The refresh below runs in either case.
      const tl_int32 counter = data->GetParamByIndex(11) - 3;
      if (counter >= 0 && counter <= 6) data->SetCounterByte(counter, data->GetCounterByte(counter) / 2);
      if (eventMan) eventMan->RefreshNetworkEntries();
      break;
    }
    case 61:  // RestorePlayerNormalType
      if (eventMan) eventMan->ResetLocalPlayerState();
      break;
    case 62:  // ApplyPlayerSpecialEffect
      if (TalkCharacter* me = player()) me->ApplySpecialEffect(IntArg(event, 1), me);
      break;
    case 63: {  // PushMenuRequest
      const tl_int32 code = IntArg(event, 1);
      if (code > 0 && menu) menu->PushMenuRequest(code);
      break;
    }
    case 64:  // IncrementPlayerCounter
      if (TalkCharacter* me = player()) me->SetPlayerCounter(me->GetPlayerCounter() + 1);
      // The refresh does not depend on the player having been found.
      if (game) game->OnlineSignRefresh();
      break;
    case 65:  // ShowItemGet
      if (menu) menu->PushItemGet(ItemGetCategory(IntArg(event, 1)), IntArg(event, 2), IntArg(event, 3));
      break;
    case 66: {  // LearnGesture
      const tl_int32 gesture = IntArg(event, 1);
      // Gestures 0 to 19 map to 22 to 41; any other number is passed on as -1.
      if (data) data->SetGestureLearned(gesture >= 0 && gesture <= 19 ? gesture + 22 : -1);
      break;
    }
    case 67:  // CloseEventMenus
      if (menu) menu->CloseMenusForMode(7);
      break;
    case 68:  // SetInputHoldTime
      if (talkMan) talkMan->SetInputHoldTime(FloatArg(event, 1));
      break;
    case 69:  // SetMenuState252
      SetState(kState252, 1);
      break;
    case 70: {  // SelectMenuTab
      const tl_int32 tab = IntArg(event, 1);
      // The flat number splits into groups of five: tab 7 becomes group 1, entry 2, and the last
      // one, 14, becomes group 2, entry 4.
      if (tab >= 0 && tab <= 14 && menu) menu->SelectTab(tab / 5, tab % 5);
      break;
    }
    default:
      break;
  }
}

// A positive count gives and a negative one takes away. Stackable items change by the whole count
// in one call, others one unit at a time. Without player data nothing happens.
void VaRerezTalkEvent::GiveItem(tl_int32 itemType, tl_int32 itemId, tl_int32 count) {
  TalkPlayerDataLink* data = TalkLinks::GetPlayerData();
  if (!data) return;
  TalkWorldLink* world = TalkLinks::GetWorld();
  const tl_int32 category = GiveCategory(itemType);
  const tl_int32 index = data->FindItemIndex(itemId, category);
  // Without the combat rules, goods alone stack.
  const bool stackable = world ? world->IsStackable(category, itemId) : category == 0x40000000;
  bool equipmentChanged = false;
  if (stackable) {
    if (index >= 0) {
      // The held count and the limit are read before ConsumeItem, because that call can change the
      // entry they describe.
      const tl_int64 held = data->GetItemCount(index);
      const tl_int64 capacity = data->GetStackLimit(index);
      data->ConsumeItem(index, count, true, true, true);
      // With 95 held, a count of 10 and a limit of 99, the excess is 6. The 64-bit sum cannot
      // overflow. The drop request is filled in before the spawn call that follows it.
      const tl_int64 excess = held + count - capacity;
      if (excess > 0) {
        if (TalkMenuLink* menu = TalkLinks::GetMenu()) {
          menu->SetDropRequest(category, itemId, -1, static_cast<tl_int32>(excess));
        }
        if (TalkGameLink* game = TalkLinks::GetGame()) game->SpawnItemFromGameDataSlot();
      }
    } else if (count > 0) {
      data->AddItem(category, itemId, count, 1, 0);
    }
  } else if (count > 0) {
    // Each unit gets its own AddItem call, so a count of 3 makes three calls of one.
    for (tl_int32 i = 0; i < count; ++i) data->AddItem(category, itemId, 1, 1, 0);
  } else {
    // Widening before the negation keeps the smallest integer from overflowing. A count of 0 also
    // reaches this loop and makes no pass.
    for (tl_int64 i = 0; i < -static_cast<tl_int64>(count); ++i) {
      // The search is repeated for each unit because a removal can make the earlier index stale.
      // Once no such item is left, the remaining passes do nothing.
      const tl_int32 at = data->FindItemIndex(itemId, category);
      if (at < 0) continue;
      // The equipment slot must be looked up before the removal, while the index still refers to
      // this item. It is emptied only if the removal succeeds.
      const tl_int32 slot = data->FindEquipSlotOf(at);
      if (data->RemoveInventoryItem(at, 1) && slot >= 0) {
        data->UnequipSlot(slot);
        equipmentChanged = true;
      }
    }
  }
  // The status is sent once after the loop, however many equipped items were removed.
  if (equipmentChanged && world) {
    if (TalkCharacter* me = world->GetLocalPlayer()) me->SendStatusPacketIfLocal();
  }
}

}  // namespace NS_ZARN
