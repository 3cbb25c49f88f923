/*
 * Runs two party dialogs: a list from which one of two members can be sent away, and a timed
 * request for revenge. The free functions look at the party through the online menu link and write
 * a menu state; the dialogs take properties 1016 and 1017 as orders for an animation or a general
 * dialog, and their Update methods poll for the result and write the next state. The kick list
 * refreshes its candidates during visible updates, so a chosen handle is kept in a menu state of
 * its own until the question is answered. The revenge dialog shares g_revenge with the hooks that
 * start it.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

// The menu system finds these classes by name: SetupPlates passes the string "ZarnMenuDlgKickList"
// to CreateNestedDialog, so renaming that class means changing the string as well.
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgKick, ZarnMenuDlgButtonGroup);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgKickList, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgRevengeRequest, ZarnMenuDialog);

#define GW_RUNTIME_CLASS_OF(X)                                                                           \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<X>(); } \
  ::TLRF::TLRuntimeClass* X::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
GW_RUNTIME_CLASS_OF(ZarnMenuDlgKick)
GW_RUNTIME_CLASS_OF(ZarnMenuDlgKickList)
GW_RUNTIME_CLASS_OF(ZarnMenuDlgRevengeRequest)
#undef GW_RUNTIME_CLASS_OF

const tl_wchar* const ZarnMenuDlgKick::kPlacement = u"DIALOG_配置ダイアログ";
const tl_wchar* const ZarnMenuDlgRevengeRequest::kPlacement = u"DIALOG_F13配置ダイアログ";
const tl_wchar* const ZarnMenuDlgRevengeRequest::kChoiceDialog = u"DIALOG_賞金首依頼ダイアログ";

namespace {

using namespace ingame;
using namespace onlinemenu;

// Lives outside the dialog because the hooks fill it independently of any dialog object. sendMode
// decides whether UpdateOnline records a decision or reads a query, and noticeKind picks the
// notice text.
RevengeGlobals g_revenge;

// Both waits test this before reading an answer, so a pending flag is not settled while the
// general dialog's state is non-zero or its owner is still open.
bool PartyDialogUp() { return State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen(); }

// The record is reset first, so a reused one carries nothing over from an earlier member. Handle
// -1 marks an empty party place and fails without asking the link.
bool DescribeMember(tl_int32 handle, PartyCharacterInfo& out) {
  out = PartyCharacterInfo();
  return handle != -1 && GetOnlineMenuLink().DescribeCharacter(handle, out);
}

// Shared by AllInvadersGone and InvaderName, so the test for remaining invaders and the names
// shown agree on who counts as one.
bool IsInvaderKind(tl_int32 kind) { return kind == 3 || kind == 8 || kind == 10; }

// No party member is a player invader still in the world.
bool AllInvadersGone() {
  // Empty places and members that can't be described are passed over, so a party without any
  // describable member counts as having no invaders left.
  tl_int32 handles[4];
  GetOnlineMenuLink().GetPartyHandles(handles);
  for (tl_int32 h : handles) {
    PartyCharacterInfo c;
    if (DescribeMember(h, c) && c.isPlayer && !c.excluded && IsInvaderKind(c.playerKind)) return false;
  }
  return true;
}

// Every party member's character passes its network test.
bool AllMembersReady() {
  // Only a described member whose ready flag is clear makes this false; an empty party gives true.
  tl_int32 handles[4];
  GetOnlineMenuLink().GetPartyHandles(handles);
  for (tl_int32 h : handles) {
    PartyCharacterInfo c;
    if (DescribeMember(h, c) && !c.ready) return false;
  }
  return true;
}

// The message has to be in the shared request object before RequestDialog is called. The caller
// then raises its own pending flag, since nothing here remembers who asked; the answer is picked
// up later by polling.
void AskPartyDialog(tl_int32 text, tl_int32 first, tl_int32 second, tl_int32 type) {
  GenDlgCtrl& request = GenDlgCtrl::Get();
  request.SetMessage(text, first, second);
  SetState(137, 1);
  request.RequestDialog(type);
}

}  // namespace

// ---- kick

bool FindKickCandidates(KickCandidates& out) {
  // Only the handles are rewritten; variants keep what they held. Candidates are packed from the
  // front, so handles[1] is never filled while handles[0] is -1. For example, network types 2, 1,
  // 2, 1 in party order give the second and fourth members.
  out.handles[0] = out.handles[1] = -1;
  tl_int32 handles[4];
  GetOnlineMenuLink().GetPartyHandles(handles);
  tl_int32 found = 0;
  for (tl_int32 h : handles) {
    if (found >= 2) break;
    PartyCharacterInfo c;
    if (DescribeMember(h, c) && c.networkType == 1) out.handles[found++] = h;
  }
  return found > 0;
}

// The candidates found here only decide the state and are then dropped; the dialog searches again
// in SetupPlates and on visible updates.
void OpenKickMenu() {
  KickCandidates c;
  SetState(ZarnMenuDlgKick::kState, FindKickCandidates(c) ? 1 : 5);
}

bool KickPartyMember(tl_int32 variant, tl_int32 handle) { return GetOnlineMenuLink().KickPartyMember(variant, handle); }

ZarnMenuDlgKick::ZarnMenuDlgKick() {
  // Two rows in one column match the two candidate places; m_row is used directly as an index into
  // handles and variants.
  m_rowCount = 2;
  m_columnCount = 1;
  if (const MenuMan* menu = Menu()) BuildDebugPage(menu->GetDebugNode());
}

// The debug page's tweakers hold pointers to this object's fields, so the page has to go when the
// object does.
ZarnMenuDlgKick::~ZarnMenuDlgKick() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgKick::BuildDebugPage(DbgMenuNode* parent) {
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgKick");
  if (!debugNode) return;
  AddDbgMenuTweaker<tl_int32>(debugNode, &candidates.handles[0], u"m_Kick[0].handle : %d", -1, 0x7FFFFFFF, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &candidates.handles[1], u"m_Kick[1].handle : %d", -1, 0x7FFFFFFF, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugNode, &m_row, u"m_Select : %d", 0, 1, 1, 0, 1.0f);
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&confirmationPending, u"m_isWaitGenDlg : %d", 0, 1, 1.0f));
}

// Orders are only noted here. Property 1016 leaves an animation request for UpdateAnimations, and
// 1017 puts up a general dialog and raises the flag that UpdateGeneralDialogWait later settles:
// value 0 asks the kick question, value 1 gives the notice.
void ZarnMenuDlgKick::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgButtonGroup::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1004:
      SetupPlates();
      if (MenuMan* menu = Menu()) menu->CloseMenusForMode(6);
      break;
    case 1016:
      if (v == 0) requestedAnimation = 1;
      if (v == 1) requestedAnimation = 2;
      break;
    case 1017:
      if (v == 0) {
        AskPartyDialog(kConfirmText, 1, 2, 2);
        confirmationPending = 1;
      } else if (v == 1) {
        if (MenuMan* menu = Menu()) menu->CloseMenusForMode(6);
        AskPartyDialog(kNoticeText, 1, 2, 1);
        noticePending = 1;
      }
      break;
    default:
      break;
  }
}

void ZarnMenuDlgKick::SetupPlates() {
  FindKickCandidates(candidates);
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system) {
    for (tl_int32 i = 0; i < 2; ++i) {
      tl_wchar plate[32], button[32];
      TLFormatW(plate, 32, u"Ins_F11_list%d", i);
      TLFormatW(button, 32, u"button%d_0", i);
      system->CreateNestedDialog(GetName(), button, u"F11_list", plate, u"ZarnMenuDlgKickList");
      if (EzMenu::EzMenuDialog* d = system->FindDialog(plate)) {
        // An empty place passes -1 on to its plate, which makes Refresh hide it.
        d->SetProperty(2101, VaRerez::VaRerezValue(candidates.handles[i]));
      }
    }
    AttachCursorDialog(u"cursor", system, this);
  }
  // Clears the choice of an earlier opening. If the question were answered with -1 still here,
  // only a sound would play and nobody would be sent away.
  SetState(kTargetState, -1);
}

void ZarnMenuDlgKick::UpdatePlates() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  for (tl_int32 i = 0; i < 2; ++i) {
    const bool valid = candidates.handles[i] != -1;
    tl_wchar plate[32], button[32], gray[32];
    TLFormatW(plate, 32, u"Ins_F11_list%d", i);
    TLFormatW(button, 32, u"button%d_0", i);
    TLFormatW(gray, 32, u"grayout_plate%d", i);
    if (valid && system) {
      if (EzMenu::EzMenuDialog* d = system->FindDialog(plate)) {
        // Handle, variant and selection must go before property 1007, because 1007 makes the plate
        // redraw at once from those fields. An empty place gets no properties; its button is
        // hidden and its grey plate shown instead.
        d->SetProperty(2101, VaRerez::VaRerezValue(candidates.handles[i]));
        d->SetProperty(2102, VaRerez::VaRerezValue(candidates.variants[i]));
        d->SetProperty(2103, VaRerez::VaRerezValue(m_row == i ? 1 : 0));
        d->SetProperty(1007, VaRerez::VaRerezValue(0));
      }
    }
    ShowObject(this, button, valid);
    ShowObject(this, gray, !valid);
  }
}

bool ZarnMenuDlgKick::HandleInput() {
  if (State(kInputBlockState) != 0) return false;
  if (TestInputBit(142) || TestInputBit(143)) {
    const bool up = TestInputBit(142);
    // With two rows, up and down both lead to the other row. The move is refused when that row has
    // no candidate: with handles {5, -1} and row 0 the target is 1, so the cursor stays, no sound
    // plays and false is returned.
    const tl_int32 target = up ? (m_row == 0 ? 1 : m_row - 1) : (m_row + 1) % 2;
    const bool changed = candidates.handles[target] != -1 && target != m_row;
    if (changed) m_row = target;
    OnCursorMoved(changed);
    return changed;
  }
  // Left and right are read and do nothing.
  (void)TestInputBit(144);
  (void)TestInputBit(145);
  if (TestInputBit(150)) {
    Choose();
    return true;
  }
  if (TestInputBit(151)) {
    Cancel();
    return true;
  }
  return false;
}

void ZarnMenuDlgKick::OnCursorMoved(bool changed) {
  if (!changed) return;
  SendEventToNestedDialog(FindDlgObj(u"cursor"), GetMenuSystem(), 8060);
  Sound(0);
}

void ZarnMenuDlgKick::Choose() {
  const tl_int32 handle = m_row == 0 || m_row == 1 ? candidates.handles[m_row] : -1;
  PartyCharacterInfo c;
  // The member is looked up again at the moment of choosing, so one who can no longer be described
  // gives the refusal sound and leaves the menu state alone.
  if (DescribeMember(handle, c)) {
    // The handle is stored before state 3 announces the choice, because the answer to the question
    // acts on this stored handle.
    SetState(kTargetState, handle);
    SetState(kState, 3);
    Sound(100);
  } else {
    Sound(200);
  }
}

void ZarnMenuDlgKick::Cancel() {
  Sound(200);
  SetState(kState, 4);
}

void ZarnMenuDlgKick::UpdateAnimations() {
  RunOpenClose(this, kPlacement, u"F11_open", u"F11_close", 1.0f, kState, 2, currentAnimation, requestedAnimation);
}

void ZarnMenuDlgKick::UpdateGeneralDialogWait() {
  const MenuMan* menu = Menu();
  // The answer is read only once the dialog has gone. Of the two flags the confirmation is handled
  // first; while the answer is not yet available, the flag stays set and the next update tries
  // again.
  if (PartyDialogUp()) return;
  if (confirmationPending) {
    if (!menu || !menu->IsGeneralDialogAnswered()) return;
    if (GenDlgCtrl::Get().IsAnswerOne()) {
      // The target comes from the stored state rather than from the current row, so a list that
      // shifts while the question is up doesn't change who is sent away.
      const tl_int32 target = State(kTargetState);
      if (target == -1) {
        Sound(200);
      } else {
        const tl_int32 variant = m_row == 0 || m_row == 1 ? candidates.variants[m_row] : 1;
        KickPartyMember(variant, target);
      }
      SetState(kState, 4);
    } else {
      // Any answer other than the first returns to the active list, with the candidates still on
      // offer.
      SetState(kState, 2);
    }
    confirmationPending = 0;
  } else if (noticePending) {
    if (!menu || !menu->IsGeneralDialogAnswered()) return;
    SetState(kState, 0);
    noticePending = 0;
  }
}

void ZarnMenuDlgKick::Update(float dt) {
  bool toClose = false;
  if (IsVisibleWithOwners()) {
    ZarnMenuDlgButtonGroup::Update(dt);
    // Refreshed before the plates are drawn and the valid places counted, so a member who has just
    // left is gone from both in the same update.
    FindKickCandidates(candidates);
    UpdatePlates();
    SetKeyGuideMsgTags(kKeyGuide);
    if (PartyDialogUp()) {
      // Placed after the key guide call so that the empty text is the last one written while a
      // party dialog is up.
      if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(kKeyGuideTag, u"");
    }
    UpdateAnimations();
    const tl_int32 valid = (candidates.handles[0] != -1 ? 1 : 0) + (candidates.handles[1] != -1 ? 1 : 0);
    if (valid == 0) toClose = true;
    // Candidates fill from the first plate, so a single one is always row 0.
    if (valid == 1) m_row = 0;
    tl_wchar button[32];
    TLFormatW(button, 32, u"button%d_0", m_row);
    EzMenu::EzMenuDlgObj* cursor = FindDlgObj(u"cursor");
    EzMenu::EzMenuDlgObj* target = FindDlgObj(button);
    // The row is settled before this point, so the cursor takes the rectangle of a button that has
    // a candidate even when the list has just shrunk to one.
    if (cursor && target) cursor->SetRect(target->GetRect());
    ShowObject(this, u"cursor", valid > 0);
  }
  // Outside the visibility test, so a pending answer is still handled while this dialog is hidden.
  if (confirmationPending || noticePending) UpdateGeneralDialogWait();
  // Losing the last candidate while visible closes the menu just as a forced close does, straight
  // to state 0. The force-close state is cleared only when this menu was open to act on it.
  if (State(kState) != 0 && (State(kMenuStateForceClose) == 1 || toClose)) {
    SetState(kState, 0);
    SetState(kMenuStateForceClose, 0);
  }
}

void ZarnMenuDlgKickList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  switch (id) {
    case 1007:
      Refresh();
      break;
    case 2101:
      handle = v;
      break;
    case 2102:
      variant = v;
      break;
    case 2103:
      selected = v != 0 ? 1 : 0;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgKickList::Refresh() {
  PartyCharacterInfo c;
  // A plate needs a describable player with a valid id; otherwise it hides itself and its texts
  // keep their last contents, which the next successful refresh replaces.
  if (!DescribeMember(handle, c) || !c.isPlayer || c.playerId == -1) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  ShowObject(this, u"text_player_name_caption", false);
  const MsgMan* msg = MsgMan::GetInstance();
  if (c.npc) {
    SetDialogObjectText(this, u"text_player_name", msg ? msg->GetNpcName(c.npcNameId) : MsgText());
  } else {
    // The name came from another player: never more than its own 16 characters.
    tl_wchar name[17] = {};
    for (int i = 0; i < 16 && c.name[i]; ++i) name[i] = c.name[i];
    SetObjectText(this, u"text_player_name", name);
  }
  SetDlgObjTextFormat(u"text_total_play_num", u"%d", c.playCount);
  SetDialogObjectText(this, u"text_kick", msg ? msg->GetInGameMenu(variant != 0 ? kKickText : kDismissText) : MsgText());
  ShowObject(this, u"arrowlr", selected != 0);
  for (const tl_wchar* rank : {u"text_rank_s", u"text_rank_a", u"text_rank_b", u"text_rank_c", u"text_rank_d"}) {
    SetObjectText(this, rank, u"0.0");
  }
}

// ---- revenge

RevengeGlobals& GetRevengeGlobals() { return g_revenge; }

tl_int32 RevengeGoodsCount() {
  GameDataMan* gd = GameDataMan::GetInstance();
  PlayerGameData* player = gd ? gd->GetLocalPlayerGameData() : nullptr;
  return player ? player->equipGameData.GetItemCount(kItemGoods, kRevengeGoodsItem) : 0;
}

void OpenRevengeRequest(bool force, bool second, bool noItemCheck) {
  g_revenge.sendMode = 1;
  const bool gone = AllInvadersGone();
  const bool ready = AllMembersReady();
  const tl_int32 held = RevengeGoodsCount();
  // Without force, at least one item must be held and noItemCheck must be false to get past this
  // test. The request then opens only if an invader remains, some member fails the ready test and
  // second is false. That is the one path that returns early, since the player's decision is
  // recorded later by the dialog.
  if (force || (held > 0 && !noItemCheck)) {
    if (gone) {
      g_revenge.noticeKind = 0;
      SetState(ZarnMenuDlgRevengeRequest::kState, 4);
    } else if (ready || second) {
      g_revenge.noticeKind = 1;
      SetState(ZarnMenuDlgRevengeRequest::kState, 4);
    } else {
      SetState(ZarnMenuDlgRevengeRequest::kState, 1);
      return;
    }
  }
  // No menu: every invader is recorded as declined.
  RecordRevengeDecision(true, false);
}

void CheckRevengeRequested() {
  SetState(ZarnMenuDlgRevengeRequest::kState, 5);
  // With sendMode at 0 the dialog's UpdateOnline reads the query's result instead of recording a
  // decision.
  g_revenge.sendMode = 0;
  GetOnlineMenuLink().StartRevengeQuery();
}

TLString InvaderName(tl_int32 member) {
  tl_int32 handles[4];
  GetOnlineMenuLink().GetPartyHandles(handles);
  if (member < 0 || member > 3) return TLString();
  PartyCharacterInfo c;
  if (!DescribeMember(handles[member], c) || !c.isPlayer || c.excluded || !IsInvaderKind(c.playerKind)) return TLString();
  tl_wchar name[17] = {};
  for (int i = 0; i < 16 && c.name[i]; ++i) name[i] = c.name[i];
  return TLString(name);
}

void RecordRevengeDecision(bool chosen, bool requested) {
  // The requested flag counts only once something was chosen: (false, true) gives 0, (true, false)
  // gives 1 and (true, true) gives 2.
  const tl_int32 value = !chosen ? 0 : (requested ? 2 : 1);
  tl_int32 handles[4];
  OnlineMenuLink& link = GetOnlineMenuLink();
  link.GetPartyHandles(handles);
  for (tl_int32 h : handles) {
    PartyCharacterInfo c;
    // The player's kind is not tested here, unlike in InvaderName: being a live remote player with
    // a remote slot is enough to be recorded.
    if (!DescribeMember(h, c) || !c.isPlayer || !c.alive || c.networkType != 2 || c.remoteSlot < 0) continue;
    link.RecordRevenge(c.onlineId, value);
  }
}

ZarnMenuDlgRevengeRequest::ZarnMenuDlgRevengeRequest() {
  const MenuMan* menu = Menu();
  DbgMenuNode* parent = menu ? menu->GetDebugNode() : nullptr;
  if (!parent) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgRevengeRequest");
  if (!debugNode) return;
  AddDbgMenuTweaker<tl_int32>(debugNode, &choice, u"m_Select : %d", 0, 1, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugNode, &remaining, u"m_Timer : %f", 0.0f, kSeconds, 0.1f, 0.0f, 1.0f);
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&chosen, u"m_isSelect : %d", 0, 1, 1.0f));
  DbgMenuAddOwned(debugNode, NewDbgMenuTweakerUChar(&request, u"m_isRequest : %d", 0, 1, 1.0f));
}

ZarnMenuDlgRevengeRequest::~ZarnMenuDlgRevengeRequest() { DbgMenuRemoveOwned(debugNode); }

void ZarnMenuDlgRevengeRequest::OnCreated() {
  created = 1;
  // Runs on the first Update rather than in the constructor. Until then the time is 0, which the
  // countdown reads as not running.
  remaining = kSeconds;
}

void ZarnMenuDlgRevengeRequest::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 v = MenuPropertyInt(value);
  if (id == 1016) {
    if (v == 0) requestedAnimation = 1;
    if (v == 1) requestedAnimation = 2;
  } else if (id == 1017 && v == 0) {
    AskPartyDialog(g_revenge.noticeKind == 0 ? 18200 : 18201, 1, 0, 1);
    generalDialogPending = 1;
  }
}

void ZarnMenuDlgRevengeRequest::HandleInput() {
  // Codes 144 and 145 wrap around the two choices, 137 and 136 stop at the ends: from choice 0,
  // 144 goes to 1 while 137 stays at 0.
  if (TestInputBit(144) || TestInputBit(137)) {
    const bool wrap = TestInputBit(144);
    choice -= 1;
    if (choice < 0) choice = wrap ? 1 : 0;
  } else if (TestInputBit(145) || TestInputBit(136)) {
    const bool wrap = TestInputBit(145);
    choice += 1;
    if (choice > 1) choice = wrap ? 0 : 1;
  } else if (TestInputBit(154) || TestInputBit(150) || TestInputBit(151)) {
    // All three codes accept the current choice as it stands; 154 differs only in closing straight
    // to state 0 instead of passing through state 3.
    chosen = 1;
    SetState(kState, TestInputBit(154) ? 0 : 3);
  }
}

void ZarnMenuDlgRevengeRequest::PlaceCursor() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (system && system->FindDialog(kChoiceDialog)) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"cursor_button0_%d", choice);
    system->CopyDlgObjRect(kChoiceDialog, u"cursor", cell);
  }
  // The request flag is derived from the choice again in each update, so it must be set before
  // UpdateOnline records it.
  request = choice == 0 ? 1 : 0;
}

void ZarnMenuDlgRevengeRequest::UpdateTags() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  // All three name tags are emptied first because the names are then packed without gaps: invaders
  // at members 0 and 2 fill tags 321 and 322, and 323 stays empty. Three names end at 323, just
  // below the seconds tag.
  for (tl_int32 t = 0; t < 3; ++t) tags->SetTagText(kFirstNameTag + t, u"");
  tl_int32 next = kFirstNameTag;
  for (tl_int32 m = 0; m < 3; ++m) {
    const TLString name = InvaderName(m);
    // Another player's name: shown as it stands, marks and all.
    if (!name.empty()) tags->SetLiteralTagText(next++, name.c_str());
  }
  // The fraction is cut off, so 9.8 seconds left shows as 9 and the last second shows as 0.
  tags->SetTagInt(-1, kSecondsTag, static_cast<tl_int32>(remaining));
  tags->SetTagInt(-1, kGoodsTag, RevengeGoodsCount());
}

void ZarnMenuDlgRevengeRequest::UpdateAnimations() {
  RunOpenClose(this, kPlacement, u"F13_open", u"F13_close", 1.0f, kState, 2, currentAnimation, requestedAnimation);
}

void ZarnMenuDlgRevengeRequest::UpdateOnline() {
  if (g_revenge.sendMode) {
    RecordRevengeDecision(chosen != 0, request != 0);
    return;
  }
  // Results other than 0 and 1 change nothing, so the state stays and the query is read again on
  // the next update.
  const tl_int32 result = GetOnlineMenuLink().ReadRevengeQuery();
  if (result == 0) {
    g_revenge.requestedOnMe = 0;
    SetState(kState, 0);
  } else if (result == 1) {
    g_revenge.requestedOnMe = 1;
    SetState(kState, 0);
  }
}

void ZarnMenuDlgRevengeRequest::Update(float dt) {
  if (!created) OnCreated();
  // The time runs only while the request is seen; the current choice stands when it ends.
  if (IsVisible() && remaining > 0.0f) {
    remaining -= dt;
    // Happens once, since the outer test fails from then on. With 0.01 seconds left and a step of
    // 0.03, the time drops below zero and the decision is made; an untouched choice of 1 is
    // recorded as not requested.
    if (remaining <= 0.0f) {
      chosen = 1;
      SetState(kState, 3);
    }
  }
  // The order matters: input changes the choice, PlaceCursor turns it into the request flag, and
  // UpdateOnline at the end records that flag in the same update.
  HandleInput();
  PlaceCursor();
  UpdateTags();
  UpdateAnimations();
  ZarnMenuDialog::Update(dt);
  if (generalDialogPending && !PartyDialogUp()) {
    const MenuMan* menu = Menu();
    if (menu && menu->IsGeneralDialogAnswered()) {
      SetState(kState, 0);
      generalDialogPending = 0;
    }
  }
  UpdateOnline();
}

}  // namespace NS_ZARN
