/*
 * Drives the summon-sign dialogs: offering and answering other players' signs, withdrawing the
 * player's own sign, and starting a sign from the menu. The conditions share the event manager's
 * own-sign record (kind, position, active and valid marks) and the menu's dialog state values.
 * Dialogs run across several updates: one update opens the dialog and later ones poll the menu or
 * the online links for the answer, with a member remembering that a dialog is pending.
 * RegisterSosMenuCondition fills the own-sign record before it adds the menu condition, whose
 * update then reads the kind from that record.
 */
#include "Source/Event/ZarnEventConditionSos.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kSosLocalPlayer = 10000;
// The menu manager's state values of the sign dialogs.
constexpr tl_int32 kMenuStateSubState = 17;
constexpr tl_int32 kMenuStateSignMenu = 28;
constexpr tl_int32 kMenuStateSignDialog = 32;
constexpr tl_int32 kMenuStateSignAnswer = 153;
constexpr tl_int32 kMenuStateSignDialogKind = 212;
// The notice bank of the withdrawn own signs.
constexpr tl_int32 kNoticeBank = 30;

// Returns true only when the prompt request succeeds. The event id is passed as -1, and a missing
// prompt manager counts as not taken.
bool OfferSign(const ZarnEventCondition& c, tl_uint8 mask, tl_int32 message, tl_int32 enable) {
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  return prompts && prompts->RequestActionButton(mask, c.actionKind, -1, message, enable, 0, false, false);
}

// A dialog of the signs comes up: when no sign dialog shows yet, the menu's sign states
// start (the answer "yes", the kind of dialog) and its sub-state is cleared.
void StartSignDialogStates(EventConditionLinks& world, tl_int32 dialogKind) {
  if (world.GetMenuStateValue(kMenuStateSignDialog) != 0) return;
  // The answer is preset to 0, which the own-sign condition reads as "yes" once the dialog has
  // closed. It therefore has to be reset before each new dialog, or an old answer would be read.
  world.SetMenuStateValue(kMenuStateSignAnswer, 0);
  world.SetMenuStateValue(kMenuStateSignDialog, 1);
  world.SetMenuStateValue(kMenuStateSignDialogKind, dialogKind);
  world.SetMenuStateValue(kMenuStateSubState, 0);
}

std::u16string Flag(const char16_t* label, tl_int32 value) {
  tl_wchar buffer[64] = {};
  // The label becomes part of the format string, so it must not contain a percent sign.
  const std::u16string format = std::u16string(label) + u"<%d>";
  TLFormatWUnchecked(buffer, 63, format.c_str(), value);
  return buffer;
}

// The distance of the 4-component difference.
tl_float32 Distance4(const tl_float32 a[4], const Vec4& b) {
  // The fourth component counts too, so both points need the same w for this to be a plain 3D
  // distance. Points equal in x, y and z but with w 1 and 0 are 1 apart.
  const tl_float32 d[4] = {a[0] - b.x, a[1] - b.y, a[2] - b.z, a[3] - b.w};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3]);
}

// Shared by the ForceSuccess methods here. A missing proxy only skips the message; the condition
// still succeeds, and it is finished if it is one-shot.
bool FireBuiltIn(ZarnEventCondition& c, tl_int32 mode) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) return false;
  if (man->proxy) man->proxy->StartEventMessage(mode, c.eventId, 0, 0);
  c.finished = c.once;
  return true;
}

// The notice of the own signs withdrawn by a move, by the sign kind: message and dialog type.
struct WithdrawNotice {
  tl_int32 kind;
  tl_int32 message;
  tl_int32 dialogType;
};
// Each kind appears once, so a lookup finds at most one notice. A kind that is not listed, such as
// 7, shows none.
constexpr WithdrawNotice kWithdrawNotices[] = {
    {0, 20000000, 4}, {1, 20000002, 6}, {2, 20000001, 5}, {10, 20000000, 7}, {11, 20000002, 8},
};

}  // namespace

// ---- other players' signs
tl_int32 ZarnEventConditionSOS::PromptOf(tl_int32 kind) {
  switch (kind) {
    case 0: return 50000000;
    case 7: return 50000002;
    case 10: return 50000320;
    default: return 50000300;
  }
}

// Kinds without a handler return null, and the caller then summons without calling a script.
const char* ZarnEventConditionSOS::ScriptOf(tl_int32 kind) {
  switch (kind) {
    case 0: return "OnEvent_Call_SOS";
    case 2: return "OnEvent_Call_BlackSOS";
    case 10: return "OnEvent_Call_DragonewtSOS";
    default: return nullptr;
  }
}

bool ZarnEventConditionSOS::Update(ZarnEventProxy* proxy, tl_float32 dt) {
  // isWait is 1 when the rest is over and signs may be accepted. It is raised on the update after
  // the timer runs out: with 0.1 left and a dt of 0.25 the timer becomes -0.15 and this update
  // still rests, and the next one sets isWait and puts the timer back to 0.
  if (waitTime > 0.0f) {
    waitTime -= dt;
  } else {
    isWait = 1;
    waitTime = 0.0f;
  }
  EventConditionLinks& world = EventConditionLinks::Get();
  // Read once, before this update can open a dialog. All exits store this value in dialogWasOpen,
  // so the next update can tell that a dialog closed in between.
  const tl_int32 menuOpen = world.GetMenuStateValue(kMenuStateSignDialog);
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man) {
    dialogWasOpen = menuOpen != 0;
    return false;
  }
  man->signWait = isWait;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  const EventConditionLinks::Chr local = world.GetChr(kSosLocalPlayer);
  EventOnlineLinks::Sign sign;
  if (!local.exists || !online.FindNearestSign(local.position, kReach, &sign)) {
    online.ClearShownSign();
  } else if (signId == -1) {
    // While no sign is held, the nearest sign in reach is shown, except for kind 7, which gets
    // only a prompt.
    if (sign.kind != 7) online.ShowSign(sign.id);
    tl_int32 enable = isWait;
    if (sign.kind == 7) {
      const GameMan* game = GameMan::GetInstance();
      // Kind 7 needs more than a finished rest: the player must not be in multiplay and the game
      // manager must permit signs.
      enable = isWait && !online.IsInMultiplay() && game && game->signPermission != 0 ? 1 : 0;
    }
    // The prompt is requested during the rest as well, with enable 0. The separate isWait test
    // keeps a dialog from opening then, even if the request returns true.
    if (OfferSign(*this, situationMask, PromptOf(sign.kind), enable) && isWait) {
      online.OpenSignDialog(sign.id);
      StartSignDialogStates(world, 0);
      signId = sign.id;
    }
  }
  if (signId != -1) {
    // The id is copied because signId may be reset below while the answer for this sign is still
    // being handled.
    const tl_int32 id = signId;
    EventOnlineLinks::Sign held;
    // held is filled before the summon begins, since its kind is needed afterwards to choose the
    // script. If the sign no longer exists, the condition lets go of it and is free to offer
    // another.
    if (!online.FindSign(id, &held)) {
      signId = -1;
    } else {
      if (!local.exists || !online.IsNearSign(id, local.position, kReach)) {
        online.CloseSignDialog();
        signId = -1;
        // Leaving the reach normally drops the sign at once. The exception is a dialog that was
        // open at the last update and is closed now: its answer may just have been given, so it is
        // still read below.
        if (!(dialogWasOpen && menuOpen == 0)) {
          dialogWasOpen = menuOpen != 0;
          return false;
        }
      }
      const tl_int32 answer = online.GetSignDialogAnswer();
      // A refusal only releases the sign. It starts no rest, so the prompt can be offered again on
      // the next update. With neither answer given, signId is kept and polling goes on.
      if (answer == EventOnlineLinks::kDialogRefused) {
        signId = -1;
        dialogWasOpen = menuOpen != 0;
        return false;
      }
      if (answer == EventOnlineLinks::kDialogAccepted) {
        online.BeginSummon(id);
        online.ClearShownSign();
        // Accepting starts the rest: isWait is cleared and the timer set to kRest, which keeps
        // further signs from being accepted until it has run down.
        isWait = 0;
        waitTime = kRest;
        signId = -1;
        if (const char* script = ScriptOf(held.kind)) {
          if (proxy) proxy->CallLuaFunction(script);
        }
        dialogWasOpen = menuOpen != 0;
        return true;
      }
    }
  }
  dialogWasOpen = menuOpen != 0;
  return false;
}

void ZarnEventConditionSOS::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  tl_wchar buffer[64] = {};
  switch (line) {
    case 0: *text = u"Condition:SOS"; break;
    case 1: *text = Flag(u"IsWait:", isWait); break;
    case 2:
      TLFormatWUnchecked(buffer, 63, u"WaitTime:<%.3f>", static_cast<tl_float64>(waitTime));
      *text = buffer;
      break;
    default: break;
  }
}

// ---- the player's own sign
tl_int32 ZarnEventConditionSelfSos::PromptOf(tl_int32 kind) {
  switch (kind) {
    case 0: return 50000400;
    case 2: return 50000401;
    case 10: return 50000402;
    default: return 0;
  }
}

bool ZarnEventConditionSelfSos::Update(ZarnEventProxy*, tl_float32) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (!man || !man->ownSignActive) {
    // 1 means ready to offer the prompt, 0 means the dialog is up. With no active sign the state
    // goes back to ready, so the next sign starts afresh.
    doesAction = 1;
    return false;
  }
  EventConditionLinks& world = EventConditionLinks::Get();
  const EventConditionLinks::Chr local = world.GetChr(kSosLocalPlayer);
  if (!local.exists) return false;
  EventOnlineLinks& online = EventOnlineLinks::Get();
  const tl_float32 d = Distance4(man->ownSignPosition, local.position);
  // Written as a negation so that a NaN distance also counts as out of reach. The dialog is closed
  // only if this condition had opened one.
  if (!(d <= kReach)) {
    if (!doesAction) online.CloseSignDialog();
    doesAction = 1;
    return false;
  }
  if (doesAction) {
    const tl_int32 kind = man->ownSignKind;
    // The mask is 255, and a kind without a prompt of its own asks with message 0.
    if (OfferSign(*this, 255, PromptOf(kind), 1)) {
      online.OpenOwnSignDialog(kind);
      // Dialog kind 1 belongs to sign kind 0; every other sign kind uses 2.
      StartSignDialogStates(world, kind == 0 ? 1 : 2);
      doesAction = 0;
    }
    return false;
  }
  // The own-sign dialog is up: once it has closed with "yes" the sign is withdrawn.
  if (world.GetMenuStateValue(kMenuStateSignDialog) != 0) return false;
  // Reached only after the dialog has closed. An answer still at its preset 0 withdraws the sign,
  // while any other value keeps it. Either way the prompt is offered again afterwards.
  if (world.GetMenuStateValue(kMenuStateSignAnswer) == 0) man->WithdrawOwnSign();
  doesAction = 1;
  return false;
}

bool ZarnEventConditionSelfSos::ForceSuccess() { return FireBuiltIn(*this, kFiredMode); }

void ZarnEventConditionSelfSos::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  tl_wchar buffer[128] = {};
  switch (line) {
    case 0: *text = u"Condition:SelfSos"; break;
    case 1: *text = Flag(u"IsActive:", man ? man->ownSignActive : 0); break;
    case 2: *text = Flag(u"DoesAction:", doesAction); break;
    case 3: {
      const tl_float32* p = man ? man->ownSignPosition : nullptr;
      TLFormatWUnchecked(buffer, 127, u"pos x:<%f> y:<%f> z:<%f>", static_cast<tl_float64>(p ? p[0] : 0.0f),
                         static_cast<tl_float64>(p ? p[1] : 0.0f), static_cast<tl_float64>(p ? p[2] : 0.0f));
      *text = buffer;
      break;
    }
    default: break;
  }
}

// ---- the move between mini-block groups
ZarnEventConditionMoveMiniBlock::~ZarnEventConditionMoveMiniBlock() {
  // The valid mark belongs to the manager and outlives this condition, so it is cleared here,
  // provided the manager still exists.
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->ownSignValid = 0;
}

bool ZarnEventConditionMoveMiniBlock::Update(ZarnEventProxy*, tl_float32) {
  const tl_int32 previous = lastMiniBlockId;
  // Cleared before the lookup, so an update in which the player has no mini block leaves -1 and
  // not a stale number.
  lastMiniBlockId = -1;
  EventConditionLinks& world = EventConditionLinks::Get();
  tl_int32 number = -1;
  if (!world.GetChrMiniBlock(kSosLocalPlayer, &number)) return false;
  lastMiniBlockId = number;
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  bool result = false;
  // The tens and above name the group: 123 to 127 stays in group 12, while 127 to 131 moves from
  // 12 to 13. Integer division turns the unknown -1 into 0, so coming from -1 a number from 0 to 9
  // is no move, but 10 or more is one.
  if (previous / 10 != number / 10 && man && man->ownSignValid) {
    if (GameMan* game = GameMan::GetInstance()) game->SaveRequestProfile();
    EventOnlineLinks& online = EventOnlineLinks::Get();
    const tl_int32 kind = man->ownSignKind;
    // The notice is prepared only for a sign that is not posted. The withdrawal further down runs
    // in both cases.
    if (!online.IsOwnSignPosted(kind)) {
      man->ownSignValid = 0;
      for (const WithdrawNotice& notice : kWithdrawNotices) {
        if (notice.kind != kind) continue;
        // Kinds 1 and 11 also reset the sign range before their notice is built.
        if (kind == 1 || kind == 11) online.ResetSignRange();
        InfomationBuffer::Begin(0, -1, 0, -1, 1);
        InfomationBuffer::SetText(notice.message, kNoticeBank);
        // The dialog type can be set only on a notice that is pending, so the calls must stay in
        // the order begin, text, type.
        if (InfomationBuffer::GetPending()) InfomationBuffer::SetDialogTypeId(notice.dialogType);
      }
    }
    man->WithdrawOwnSign(true);
    result = true;
  }
  if (once && result) finished = 1;
  return result;
}

bool ZarnEventConditionMoveMiniBlock::ForceSuccess() { return FireBuiltIn(*this, kMode); }

void ZarnEventConditionMoveMiniBlock::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  switch (line) {
    case 0: *text = u"Condition:MoveMiniBlock"; break;
    case 1: *text = Flag(u"IsValidSos:", man ? man->ownSignValid : 0); break;
    case 2: *text = Flag(u"IsOnce:", once); break;
    default: break;
  }
}

// ---- the sign menu
bool ZarnEventConditionSosMenu::Update(ZarnEventProxy* proxy, tl_float32) {
  EventConditionLinks& world = EventConditionLinks::Get();
  const tl_int32 shown = world.GetMenuStateValue(kMenuStateSignMenu);
  if (world.GetChr(kSosLocalPlayer).exists) {
    GameMan* game = GameMan::GetInstance();
    ZarnEventMan* man = ZarnEventMan::GetInstance();
    // In the tutorial a script handler takes the place of the real sign: no summon sign is sent
    // and the manager is not told of an accepted one.
    if (game && game->tutorial) {
      if (proxy) proxy->CallLuaFunction("OnEvent_Catch_SOS");
    } else {
      world.SendLocalPlayerSummonSign(signKind);
      // The kind comes from the manager's record, while the sign sent above uses the condition's
      // own signKind. RegisterSosMenuCondition sets both from the same argument.
      if (game && man) game->signValue = man->ownSignKind;
      if (man) man->OnSignAccepted();
    }
    // The menu's use bit is cleared on both paths, but only while the local player exists.
    world.ClearLocalPlayerSignUseBits(kMenuBit);
  }
  wasShowing = shown != 0;
  // The condition ends on its first update whatever happened above, so without a local player no
  // sign is sent later.
  finished = 1;
  return true;
}

void ZarnEventConditionSosMenu::PrintDebug(std::u16string* text, tl_int8 line) {
  if (!text) return;
  text->clear();
  if (line == 0) *text = u"Condition:SosMenu";
  if (line == 1) *text = Flag(u"IsPrevShow:", wasShowing);
}

// Returns false without touching the own-sign record when the manager is missing or its observer
// is not a ZarnEventObserver. A null position or rotation is stored as zeros.
bool RegisterSosMenuCondition(tl_int32 kind, const tl_float32 position[4], const tl_float32 rotation[4]) {
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  ZarnEventObserver* observer = man ? dynamic_cast<ZarnEventObserver*>(man->observer) : nullptr;
  if (!observer) return false;
  man->ownSignKind = kind;
  for (int i = 0; i < 4; ++i) {
    man->ownSignPosition[i] = position ? position[i] : 0.0f;
    man->ownSignRotation[i] = rotation ? rotation[i] : 0.0f;
  }
  // The w of the position is forced to 1 whatever the caller passed, because the own-sign distance
  // test measures all four components.
  man->ownSignPosition[3] = 1.0f;
  // The condition is allocated on the observer's own heap and then handed to that observer. A
  // failed allocation gives false without calling AddCondition.
  auto* c = new (alignof(ZarnEventConditionSosMenu), observer->GetHeap()) ZarnEventConditionSosMenu(observer, kind);
  return c && observer->AddCondition(c);
}

}  // namespace NS_ZARN
