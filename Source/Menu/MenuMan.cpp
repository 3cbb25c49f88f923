/*
 * Keeps the menu state that other code reads and writes, mainly one array of numbered integers,
 * and does the per-frame work around it. Opening or closing a menu here is mostly a write to one
 * of these states. Update follows the pad, turns waiting info requests into states 35 or 57, and
 * works out damage and map names by comparing with remembered values. The game is reached through
 * the MenuManLinks object. Create and DestroyMenuManagers bring the manager and its companions up
 * and down in a fixed order. The debug pages point straight into the manager's fields, so they are
 * removed in its destructor.
 */
#include "Source/Menu/MenuMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Input/ZarnMouseManImp.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/MenuSound.h"

namespace NS_ZARN {

namespace {

MenuMan* g_menuMan = nullptr;
MenuMan::PageBuilder g_userTexturePage = nullptr;

// The fullscreen-menu override record: its debug page and the override byte.
struct FullscreenOverride {
  DbgMenuStaticLabelNode* debugNode = nullptr;
  // 0 forces "not fullscreen", 1 forces "fullscreen", and 255 leaves the answer to the states.
  tl_uint8 value = 255;
};
// Made by the manager's constructor and freed by its destructor. The static accessors check it for
// null, so they also work with no manager: reading gives 255 and writing does nothing.
FullscreenOverride* g_fullscreen = nullptr;

// Indexed by the text effect code. Entry 0 has no name because 0 marks an empty slot in the
// request ring.
const tl_wchar* const kTextEffectNames[MenuMan::kMaxTextEffectCode + 1] = {
    nullptr,
    u"F23_DemonDestroy",
    u"F23_YouDied",
    u"F23_YouRevived",
    u"F23_YouRegained",
    u"F23_TargetDestroyed",
    u"F23_YouDide_phantom",
    u"F23_BlackPhantomDestroy",
    u"F23_MapName",
    u"F23_MagicRevived",
    u"F23_RingRevived",
    u"F23_RingCurseRevived",
    u"F23_Congratulations",
    u"F23_Bonfire",
    u"F23_GetHumanity",
    u"F23_YouWin",
    u"F23_YouLose",
    u"F23_Draw",
};

// Copies at most 16 characters and a terminator.
void CopyName(tl_wchar (&to)[MenuMan::kNameLength + 1], const tl_wchar* from) {
  tl_int32 n = 0;
  // A null source gives an empty name. The loop stops at kNameLength at the latest, which leaves
  // the last element for the terminator.
  if (from) {
    for (; n < MenuMan::kNameLength && from[n] != 0; ++n) to[n] = from[n];
  }
  to[n] = 0;
}

tl_int32 Abs(tl_int32 v) { return v < 0 ? -v : v; }

// "Flag[n] : %d" for a state index 0..499.
void FormatFlagLabel(tl_wchar (&label)[16], tl_int32 index) {
  tl_int32 n = 0;
  for (const char* c = "Flag["; *c; ++c) label[n++] = static_cast<tl_wchar>(*c);
  char digits[4];
  tl_int32 count = 0;
  // The digits come out lowest first and are written back in reverse: 205 is stored as 5, 0, 2 and
  // printed as "Flag[205] : %d". The body runs once even for 0, so that index still gets a digit.
  // The longest label takes 14 characters and a terminator, which fits the 16 of the buffer.
  do {
    digits[count++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index > 0 && count < 3);
  while (count > 0) label[n++] = static_cast<tl_wchar>(digits[--count]);
  for (const char* c = "] : %d"; *c; ++c) label[n++] = static_cast<tl_wchar>(*c);
  label[n] = 0;
}

}  // namespace

MenuMan* MenuMan::GetInstance() { return g_menuMan; }

// Does nothing when the manager exists. The global is assigned after the constructor has returned,
// so GetInstance still gives null while the constructor runs, and code called from there must get
// the manager by another way, as CreateMenuTalkLink does through its argument.
void MenuMan::Create(DbgMenuNode* debugRoot) {
  if (g_menuMan) return;
  MenuManLinks& links = GetMenuManLinks();
  TLKR::TLAllocator* heap = links.GetMenuHeap();
  // 1: the manager with its pages.
  g_menuMan = new (heap) MenuMan(debugRoot);
  if (!g_menuMan) return;
  // Null when there is no debug root, and it is then passed on as null to the companions.
  DbgMenuNode* node = g_menuMan->debugNode_;
  // 2: the message-tag cache and the fades.
  MenuMsgTagMan::Create(node);
  FadeMan::Create(node);
  // 3: the mouse manager on the game window.
  if (!ZarnMouseManImp::GetInstance()) ZarnMouseManImp::Create(links.GetGameWindowHandle(), debugRoot);
  // 5: the menu sound; the event action prompts and the other companions.
  MenuSound::Create(node);
  links.CreateCompanions();
  // 6: the 19-entry slot holder.
  g_menuMan->slotHolder_ = new (heap) MenuManSlotHolder();
  // 7: the general-dialog request record.
  g_menuMan->genDlg_ = &GenDlgCtrl::Get();
  g_menuMan->genDlg_->Init(node);
}

// Takes things down with the manager last, because the tag cache, the fades, the sound and the
// dialog record were given its debug page when they were created. It also runs when no manager
// exists: the companions are still destroyed and the manager's own steps are skipped.
void DestroyMenuManagers() {
  MenuMan* menuMan = g_menuMan;
  GetMenuManLinks().DestroyCompanions();
  GenDlgCtrl::Get().ReleaseDebugNode();
  if (menuMan && menuMan->slotHolder_) {
    TLDelete(menuMan->slotHolder_);
    menuMan->slotHolder_ = nullptr;
  }
  MenuSound::Destroy();
  ZarnMouseManImp::Destroy();
  FadeMan::Destroy();
  MenuMsgTagMan::Destroy();
  if (menuMan) {
    // Cleared before the delete, so code that asks for the manager while its destructor runs gets
    // null and not a half-destroyed object.
    g_menuMan = nullptr;
    TLDelete(menuMan);
  }
}

MenuMan::MenuMan(DbgMenuNode* debugRoot) : talkSoundBanks_(GetMenuManLinks().GetMenuHeap()) {
  // Neither of these two allocations is checked here, so the users and the destructor test the
  // pointers.
  recall_ = new (GetMenuManLinks().GetMenuHeap()) RecallTexts();
  stateIcons_ = new (GetMenuManLinks().GetMenuHeap()) StateIconList();
  BuildDebugPage(debugRoot);
  if (!g_fullscreen) g_fullscreen = new (GetMenuManLinks().GetMenuHeap()) FullscreenOverride();
  // The second page holds items that point at this manager. It needs the override record to keep
  // its node, so without that record or without a debug root it is not built.
  if (g_fullscreen && debugRoot && !g_fullscreen->debugNode) {
    g_fullscreen->debugNode = AddDbgMenuStaticLabelNode(debugRoot, u"Menu Man Dbg");
    BuildStateDebugPage(g_fullscreen->debugNode);
  }
  talkChoices_.Init();
  talkLink_ = CreateMenuTalkLink(*this);
  // Publishes this manager's link to the talk code; the destructor takes it back.
  TalkLinks::SetMenu(talkLink_);
}

MenuMan::~MenuMan() {
  // Another link may have been set since, and that one must stay, so only our own link is cleared.
  if (TalkLinks::GetMenu() == talkLink_) TalkLinks::SetMenu(nullptr);
  DestroyMenuTalkLink(talkLink_);
  talkLink_ = nullptr;
  talkChoices_.Destroy();
  ReleaseTalkSoundBanks();
  if (g_fullscreen) {
    // The record outlives no manager: its page shows this object's states and has to go while they
    // still exist.
    DbgMenuRemoveOwned(g_fullscreen->debugNode);
    TLDelete(g_fullscreen);
    g_fullscreen = nullptr;
  }
  // The two inner pages are removed before the page that holds them.
  DbgMenuRemoveOwned(subNode_);
  DbgMenuRemoveOwned(menuSysListNode_);
  DbgMenuRemoveOwned(debugNode_);
  // The label block goes after the pages, whose editors were given pointers into it.
  if (flagLabels_) TLDeallocate(flagLabels_);
  if (recall_) TLDelete(recall_);
  if (stateIcons_) TLDelete(stateIcons_);
}

void MenuMan::SetFullscreenOverride(tl_uint8 value) {
  if (g_fullscreen) g_fullscreen->value = value;
}

DbgMenuStaticLabelNode* MenuMan::GetStateDebugNode() { return g_fullscreen ? g_fullscreen->debugNode : nullptr; }

tl_uint8 MenuMan::GetFullscreenOverride() { return g_fullscreen ? g_fullscreen->value : 255; }

// ---------------------------------------------------------------------------------------
// The frame

void MenuMan::Update(tl_float32 dt) {
  MenuManLinks& links = GetMenuManLinks();
  // 1: pad following; a change becomes current one frame after it is seen.
  if (padDeviceUpdate_) {
    // On the frame that adopts the new pad the user's index is not polled, so a further change is
    // noticed one frame later. For a change from 0 to 1, one frame sets the flag, and the next
    // makes 1 current.
    padDeviceUpdate_ = false;
    curPadIndex_ = desiredPadIndex_;
  } else {
    desiredPadIndex_ = links.GetUserPadIndex();
    if (desiredPadIndex_ != curPadIndex_) padDeviceUpdate_ = true;
  }
  // 2: the companions.
  links.UpdateCompanions(dt);
  // 3.
  states_[170] = 0;
  textEffectDisabled_ = 0;
  // 4.
  if (states_[35] == 0 && states_[57] == 0 && infoData_.IsAnySlotInUse()) SelectMapAction();
  // 5-8 need the local player.
  if (links.HasLocalPlayer()) {
    // Runs on each frame the condition lasts, so menus opened meanwhile are closed again. Nonzero
    // state 16 or 33 holds this off. Mode 0 is the one that leaves states 53 and 63 alone.
    if ((links.GetLocalPlayerHp() <= 0 || links.HasBlockingSpecialState()) && states_[16] == 0 && states_[33] == 0) {
      CloseMenusForMode(0);
    }
    UpdateRemoteDamage();
    UpdateBossDamage();
    UpdateMapName();
  }
  // 9.
  links.UpdateMenuPcParam();
}

void MenuMan::UpdateRemoteDamage() {
  MenuManLinks& links = GetMenuManLinks();
  for (tl_int32 i = 0; i < 3; ++i) {
    tl_int32 hp = 0;
    // A player whose points cannot be read keeps the remembered value until the next successful
    // read.
    if (!links.GetRemotePlayerHp(i, hp)) continue;
    if (hp < remoteHp_[i]) {
      const tl_int32 handle = links.GetHostileRemotePlayerHandle(i);
      // The remembered value moves down only when a hostile handle was found. Without one the loss
      // stays pending and is counted in full later: 500 remembered, 480 and then 460 read, gives
      // 40 once the handle appears.
      if (handle != -1) {
        AddEnemyGaugeDamage(handle, remoteHp_[i] - hp);
        remoteHp_[i] = hp;
      }
    } else if (hp > remoteHp_[i]) {
      remoteHp_[i] = hp;
    }
  }
}

void MenuMan::UpdateBossDamage() {
  MenuManLinks& links = GetMenuManLinks();
  for (tl_int32 i = 0; i < 2; ++i) {
    BossGauge& gauge = bossGauges_[i];
    // A gauge takes part only when both its name and its character are set.
    if (gauge.nameId == -1 || gauge.chrHandle == -1) continue;
    tl_int32 hp = 0;
    if (!links.GetChrHpByHandle(gauge.chrHandle, hp)) continue;
    // This is the last drop, not a sum, and it keeps its value while the points stay level or
    // rise. From 1000 to 940 it is 60; a following drop to 930 makes it 10.
    if (hp < bossHp_[i]) gauge.netDamage = bossHp_[i] - hp;
    if (hp != bossHp_[i]) bossHp_[i] = hp;
  }
}

void MenuMan::UpdateMapName() {
  MenuManLinks& links = GetMenuManLinks();
  tl_int32 id = -1;
  tl_uint32 mapId = 0;
  if (!links.GetPlayerMapRegion(id, mapId)) return;
  if (id == -1) {
    // With no region name, a number is built from the two top bytes of the map id and made
    // negative to mark its origin: 0x0A020000 gives 10 and 2, so -(1000 + 20) = -1020.
    const tl_int32 aa = static_cast<tl_int32>((mapId >> 24) & 0xFF);
    const tl_int32 bb = static_cast<tl_int32>((mapId >> 16) & 0xFF);
    id = -(100 * aa + 10 * bb);
  }
  // A region id counts as new only while nothing has been announced yet (-1). A number built from
  // the map counts as new when it differs from the last one, so staying on map 1020 announces it
  // once.
  const bool isNew = id >= 0 ? lastAnnouncedMapName_ == -1 : Abs(id) != lastAnnouncedMapName_;
  // The recorded name follows the player even when nothing is announced, unless the record is
  // locked.
  if (!links.IsMapNameRecordLocked()) saveMapNameId_ = Abs(id);
  if (!isNew) return;
  mapNameToAnnounce_ = Abs(id);
  if (!mapNameSuppressed_) {
    if (IsMenuOrDialogOpen()) states_[17] = 0;
    PushMenuRequest(8);
    lastAnnouncedMapName_ = mapNameToAnnounce_;
  } else {
    // A suppressed name is marked as if it had been shown. For a region id the mark is 0, which is
    // no longer -1, so later region ids stay silent, while a map number such as 1020 still differs
    // from it and can be announced.
    lastAnnouncedMapName_ = id < 0 ? Abs(id) : 0;
  }
  // The suppression is used up by one new name. The early return above leaves it set when the name
  // was not new.
  mapNameSuppressed_ = 0;
}

// ---------------------------------------------------------------------------------------
// States

void MenuMan::ClearAllStates() {
  for (tl_int32& state : states_) state = 0;
  for (ValueRecord& record : valueRecords_) record = ValueRecord();
  // The states say nothing of the talk's banks and choices, so these are dropped separately.
  ReleaseTalkSoundBanks();
  talkChoices_.Clear();
}

bool MenuMan::AddTalkSoundBank(VcBankResCap* bank) {
  if (!bank) return false;
  for (VcBankResCap* listed : talkSoundBanks_) {
    // A bank may be listed once only, since each entry is released once by ReleaseTalkSoundBanks.
    if (listed == bank) return false;
  }
  talkSoundBanks_.push_back(bank);
  return true;
}

void MenuMan::ReleaseTalkSoundBanks() {
  // The list is emptied before the banks go, so a release that comes back here finds
  // nothing left to release twice.
  TLUT::TLVector<VcBankResCap*> banks(talkSoundBanks_.get_allocator());
  // The local list was made with the same allocator, so the two can exchange their buffers and
  // each frees what it ends up with.
  banks.swap(talkSoundBanks_);
  for (VcBankResCap* bank : banks) GetMenuManLinks().ReleaseSoundBank(bank);
}

bool MenuMan::IsBusy() const {
  // Without a dialog record the answer counts as -1, none, and state 136 alone decides.
  const tl_int32 answer = genDlg_ ? genDlg_->Result_ButtonID : -1;
  return (answer >= 0 && answer <= 2) || states_[136] != 0;
}

bool MenuMan::IsMenuOrDialogOpen() const { return states_[17] != 0 || GetMenuManLinks().IsGeneralOwnerOpen(); }

bool MenuMan::IsBlockingDialogOpen() const { return states_[177] != 0 || GetMenuManLinks().IsPcOptionOpen(); }

bool MenuMan::IsGeneralDialogAnswered() const {
  const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
  return answer == 0 || answer == 1 || answer == 2 || states_[136] != 0;
}

// Packs the open menus into one mask, where 0 means that none of the tested ones is open;
// OpenBriefing relies on that. With states 9 = 2 and 17 = 1 and nothing else open the result is
// 0x80008. Bits 0x20000, 0x20000000 and 0x80000000 are not produced.
tl_uint32 MenuMan::GetMenuStateFlags() const {
  MenuManLinks& links = GetMenuManLinks();
  const tl_int32* s = states_;
  tl_uint32 mask = 0;
  if (s[3]) mask |= 0x1;
  if (s[64]) mask |= 0x2;
  if (s[18]) mask |= 0x4;
  if (s[17] || links.IsGeneralOwnerOpen()) mask |= 0x8;
  if (s[32]) mask |= 0x10;
  if (s[33]) mask |= 0x20;
  if (s[8]) mask |= 0x40;
  // State 9 feeds two bits: 4 sets this one and 1 to 3 set 0x80000 below. Other values, such as 5,
  // set neither.
  if (s[9] == 4) mask |= 0x80;
  if (s[170]) mask |= 0x100;
  if (s[2]) mask |= 0x200;
  if (s[27]) mask |= 0x400;
  if (s[31]) mask |= 0x800;
  if (s[11]) mask |= 0x1000;
  if (s[12]) mask |= 0x2000;
  if (s[13]) mask |= 0x4000;
  if (s[65]) mask |= 0x8000;
  if (s[36]) mask |= 0x10000;
  if (s[40]) mask |= 0x40000;
  if (s[9] >= 1 && s[9] <= 3) mask |= 0x80000;
  if (s[52]) mask |= 0x100000;
  if (s[23]) mask |= 0x200000;
  if (s[21]) mask |= 0x400000;
  if (s[25]) mask |= 0x800000;
  if (s[26]) mask |= 0x1000000;
  if (s[56]) mask |= 0x2000000;
  if (s[16]) mask |= 0x4000000;
  // Several screens share this bit, so the mask cannot tell which of them is open. The key option
  // counts only when state 176 and the link agree.
  if (s[42] || s[19] || s[59] || IsBlockingDialogOpen() || (s[176] && links.IsKeyOptionOpen())) mask |= 0x8000000;
  if (s[47] || links.IsRankingOpen()) mask |= 0x10000000;
  if (s[51]) mask |= 0x40000000;
  return mask;
}

bool MenuMan::IsFullscreenMenu() const {
  const tl_uint8 override = GetFullscreenOverride();
  // An override of 0 or 1 settles the answer before the states are looked at; any other value
  // falls through to them.
  if (override == 0 || override == 1) return override == 1;
  for (tl_int32 index : {21, 3, 2, 19, 65, 64, 59, 26, 25}) {
    if (states_[index]) return true;
  }
  return false;
}

void MenuMan::ResetTransientFlags() {
  tl_int32* s = states_;
  if (s[8]) {
    s[8] = 0;
    s[125] = 0;
  }
  if (s[2]) {
    // This has to run while state 17 still tells whether a dialog was open. The 1 in state 136
    // then makes IsBusy and IsGeneralDialogAnswered true.
    if (IsMenuOrDialogOpen()) s[136] = 1;
    s[2] = 0;
  }
  // RequestEventDialog puts -1 into the same two states, so a reset and a fresh request leave
  // different values.
  s[78] = -2;
  s[79] = -2;
  if (s[3]) {
    s[3] = 0;
    if (s[8]) s[8] = 0;
  }
  s[21] = 0;
  s[42] = 0;
  if (s[19]) {
    s[81] = 0;
    s[19] = 0;
  }
  if (s[59]) s[59] = 0;
}

void MenuMan::CloseMenusForMode(tl_int32 mode) {
  // Must come before state 17 is cleared below, because the reset asks IsMenuOrDialogOpen.
  ResetTransientFlags();
  tl_int32* s = states_;
  // Mode 6 is the narrow form: beyond the common reset it touches states 52, 47, 17 and 67 and
  // leaves the other menus open.
  if (mode == 6) {
    if (s[52]) s[52] = 9;
    s[47] = 0;
    s[17] = 0;
  } else {
    s[23] = s[18] = s[31] = s[65] = 0;
    // State 33 is moved to 7 rather than cleared, and only when the player's flag is set; a value
    // already at 7 is left alone.
    if (s[33] && s[33] != 7 && GetMenuManLinks().IsPlayerAssessFlagSet()) s[33] = 7;
    // States 11, 12 and 52 are given a later value instead of 0, and only if they are nonzero, so
    // an idle menu is not woken. They stay nonzero after this call, and GetMenuStateFlags goes on
    // reporting them until other code clears them.
    if (s[11]) s[11] = 6;
    if (s[12]) s[12] = 6;
    s[13] = s[64] = s[9] = s[25] = s[36] = s[47] = 0;
    if (s[52]) s[52] = 9;
    // The call from Update uses mode 0 and so keeps these two; SetHudVisible uses mode 1 and
    // clears them.
    if (mode != 0) s[63] = s[53] = 0;
    s[40] = s[17] = s[51] = s[26] = 0;
  }
  s[67] = 0;
}

// Returns 1 when something was open, which may also be the general owner behind the link. In that
// case state 17 was 0 already, and this function does not close the owner itself.
tl_int32 MenuMan::CloseGeneralDialog() {
  if (!IsMenuOrDialogOpen()) return 0;
  states_[17] = 0;
  states_[102] = -1;
  return 1;
}

// ---------------------------------------------------------------------------------------
// Text effects

const tl_wchar* MenuMan::GetTextEffectName(tl_int32 code) {
  return code > 0 && code <= kMaxTextEffectCode ? kTextEffectNames[code] : nullptr;
}

bool MenuMan::PushMenuRequest(tl_int32 code) {
  if (code > kMaxTextEffectCode) return false;
  // A text effect takes the place of a general dialog, so the dialog's state is dropped as the
  // code is queued.
  if (IsMenuOrDialogOpen()) states_[17] = 0;
  textEffects_[textEffectWrite_] = code;
  // Write and read positions run separately and wrap at kTextEffectSlots, which gives first in,
  // first out.
  textEffectWrite_ = (textEffectWrite_ + 1) % kTextEffectSlots;
  return true;
}

tl_int32 MenuMan::PopMenuRequest() {
  const tl_int32 code = textEffects_[textEffectRead_];
  // Writing 0 is what frees the slot; IsMenuRequestQueueEmpty looks for nonzero codes and not at
  // the two positions.
  textEffects_[textEffectRead_] = 0;
  // The position moves on even when the slot was empty and 0 is returned. Ask
  // IsMenuRequestQueueEmpty first, or the reader gets ahead of the writer and meets the next
  // request late.
  textEffectRead_ = (textEffectRead_ + 1) % kTextEffectSlots;
  return code;
}

bool MenuMan::IsMenuRequestQueueEmpty() const {
  for (tl_int32 code : textEffects_) {
    if (code != 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Info requests

void MenuMan::SelectMapAction() {
  // Makes the chosen slot current, which is also the slot ReleaseMapActionEntry resets afterwards.
  infoData_.SetCurrentIndex(infoData_.SelectHighestSlot());
  MenuInfoData::Slot& slot = infoData_.GetCurrentSlot();
  // A request with neither list, such as one that carries just ids, goes to state value 2.
  if (!slot.lineRecords && !slot.textLines) {
    states_[35] = 2;
    return;
  }
  const tl_size lines = slot.lineRecords ? slot.lineRecords->size() : 0;
  if (lines != 0) {
    // One record gives 3, two give 4, and three or more give 1. Records take precedence: the text
    // lines are looked at only when there are none.
    states_[35] = lines == 1 ? 3 : (lines == 2 ? 4 : 1);
  } else if (slot.textLines && !slot.textLines->empty()) {
    if (slot.useTosMenu) {
      // A text request goes either to state 57 or to state 35, never to both. Update waits until
      // both are 0 before it selects again.
      states_[57] = 1;
    } else {
      states_[35] = 1;
    }
  }
}

// Works on whatever slot is current at the time of the call, so a Push made since the selection
// would change what is reset.
void MenuMan::ReleaseMapActionEntry() { infoData_.ResetSlot(infoData_.GetCurrentIndex()); }

// ---------------------------------------------------------------------------------------
// Now loading, movies

bool MenuMan::OpenNowLoading() {
  // Just state 2 counts as open. In the other states the load is asked for and false returned, so
  // a caller repeats the call until it gets true.
  if (nowLoadingState_ == 2) return true;
  MenuManLinks& links = GetMenuManLinks();
  const tl_uint32 draw = links.NextMtRandom();
  // States 1 and 4 keep the screen already chosen, so repeated calls do not change the picture.
  // Otherwise the draw picks one of 17: a draw of 40 gives 40 % 17 = 6. The random number is taken
  // in either case.
  if (nowLoadingState_ != 1 && nowLoadingState_ != 4) nowLoadingScreenId_ = static_cast<tl_int32>(draw % 17u);
  if (nowLoadingScreenId_ >= 0 && nowLoadingScreenId_ <= 16) links.LoadNowLoadingTexture(nowLoadingScreenId_);
  nowLoadingState_ = 1;
  return false;
}

bool MenuMan::CloseNowLoading() {
  if (nowLoadingState_ == 0) return true;
  GetMenuManLinks().SetFadeLayer0Black(0.0f);
  // State 4 is left as it is; any other nonzero state becomes 3. True comes back only on a call
  // that finds state 0.
  if (nowLoadingState_ != 4) nowLoadingState_ = 3;
  return false;
}

void MenuMan::StartMovie(bool flagA, bool flagB, tl_int32 kind, tl_int32 mode) {
  // Indexed by the movie kind. Kinds 3 and 6 play the same movie, 3, and are told apart by state
  // 218.
  static const tl_int32 kMovieIds[7] = {0, 1, 2, 3, 4, 5, 3};
  states_[41] = 1;
  // A kind outside 0 to 6 plays nothing, yet the three states are still written.
  if (kind >= 0 && kind <= 6) GetMenuManLinks().PlayMovie(kMovieIds[kind], 1280, 720, flagA, flagB);
  states_[218] = kind;
  // The sense is turned round: mode 1 stores 0 and every other mode stores 1.
  states_[217] = mode != 1 ? 1 : 0;
}

bool MenuMan::IsMenuBlockingPlay() {
  MenuManLinks& links = GetMenuManLinks();
  if (links.IsMoviePlayingOrPreparing()) return true;
  // Kinds 4 and 5 end on a fully set fade layer. State 218 is not cleared here, so each later call
  // sets the layer again until another movie or other code changes the state.
  if (states_[218] == 4 || states_[218] == 5) links.SetFadeLayer0Black(1.0f);
  states_[41] = 0;
  return false;
}

// ---------------------------------------------------------------------------------------
// Talk, saves, requests

bool MenuMan::StartShopTalk(const ShopTalkRecord* record) {
  if (!record) return false;
  shopKind_ = record->kind;
  shopMsgId_ = record->shopMsgId;
  shopValue_ = record->value;
  // Set after the shop fields, so whoever sees the state finds them filled. GetMenuStateFlags
  // reports it as 0x80000.
  states_[9] = 1;
  return true;
}

void MenuMan::RequestSaveFromMenu(bool profileOnly, bool wholeSave, tl_uint8 kind) {
  MenuManLinks& links = GetMenuManLinks();
  // The request is dropped without a sign to the caller when there is no game data, state 20 is
  // set or saving is refused.
  if (!links.HasGameData() || states_[20] != 0 || links.IsSaveRefused()) return;
  // State 138 depends on profileOnly, while the kind of save depends on wholeSave; the two are
  // independent. The kind argument matters for a whole save alone.
  states_[138] = profileOnly ? 0 : 1;
  if (wholeSave) {
    links.SaveRequest(kind);
  } else {
    links.SaveRequestProfile();
  }
}

tl_uint32 MenuMan::OpenBriefing(tl_int32 msgId, tl_int32 padInput) {
  const tl_uint32 mask = GetMenuStateFlags();
  // Refused while any reported menu is open, an open briefing included. The caller learns this
  // from the result: 0 means that the briefing was opened, anything else names the menus in the
  // way.
  if (mask != 0) return mask;
  briefingMsgId_ = msgId;
  briefingPadInput_ = padInput;
  states_[56] = 1;
  return mask;
}

void MenuMan::CloseBriefing(bool force) {
  if (!states_[56]) return;
  if (force) {
    states_[56] = 0;
  } else {
    // The soft form leaves state 56 set and raises state 219 as a request, so the briefing still
    // counts as open after this call. The forced form ends it at once.
    states_[219] = 1;
  }
}

void MenuMan::SetHudVisible(bool visible) {
  MenuManLinks& links = GetMenuManLinks();
  // Stored the other way round: 1 means hidden. SetGaugeRequest reads it to refuse gauges.
  states_[173] = visible ? 0 : 1;
  // A nonzero state 174 keeps state 0 as it is, but states 173 and the closing of menus below
  // still apply.
  if (!states_[174]) {
    const tl_uint8 hud = links.GetHudOption();
    if (states_[9] == 4 && links.IsHudTalkSwitchOn()) {
      // In this talk state the player's option is taken as it is and `visible` does not matter:
      // with the option on, state 0 stays on even for a call that hides the rest.
      states_[0] = hud;
    } else {
      states_[0] = visible && hud ? 1 : 0;
    }
  }
  if (!visible) CloseMenusForMode(1);
}

bool MenuMan::OpenKickDialog() {
  const bool ok = GetMenuManLinks().RunKickCheck();
  // Both results are nonzero, so a failed check also opens state 40, with 5 in place of 1, and
  // sets its bit in the menu mask.
  states_[40] = ok ? 1 : 5;
  return ok;
}

void MenuMan::RequestEventDialog(tl_int32 buttonSet, tl_int32 kind, const tl_wchar* text) {
  if (genDlg_) {
    // Button set 0 gives the pair 3 and 4, set 1 the pair 1 and 2, and any other set 0 and 0.
    genDlg_->SetMessage(0, buttonSet == 0 ? 3 : (buttonSet == 1 ? 1 : 0), buttonSet == 0 ? 4 : (buttonSet == 1 ? 2 : 0));
    genDlg_->mainText = text;
    genDlg_->UI_IsUseEventMsgCate = 1;
    // Kinds 1, 2 and 6 become dialogs 7, 8 and 9; other kinds are passed on unchanged.
    genDlg_->RequestDialog(kind == 1 ? 7 : (kind == 2 ? 8 : (kind == 6 ? 9 : kind)));
  }
  // Written even when there is no dialog record, so the two states do not keep an earlier answer.
  states_[78] = -1;
  states_[79] = -1;
}

void MenuMan::OpenCampMenu() {
  // Either state being set means that the menu is in use or not yet wound up, and the call is
  // ignored.
  if (states_[8] || states_[125]) return;
  states_[125] = 1;
  states_[8] = 7;
}

void MenuMan::SetGaugeRequest(tl_int32 show, tl_int32 hold) {
  // With the display hidden the show request is cancelled, while the hold value in state 116 keeps
  // what it had.
  if (states_[173]) {
    states_[120] = 0;
    return;
  }
  states_[120] = show;
  states_[116] = hold;
}

void MenuMan::AddGaugeDelta(tl_int32 a, tl_int32 b) {
  // The second amount counts only together with a first one: (0, 5) changes nothing, and (3, 5)
  // followed by (2, 0) leaves 5 more in both states.
  if (a == 0) return;
  states_[119] += a;
  states_[118] += b;
}

tl_int32 MenuMan::SetMenuPadEnabled(bool enabled) {
  // The state is a "disabled" flag, so the result is 1 when the pad has been turned off.
  states_[172] = enabled ? 0 : 1;
  return states_[172];
}

// ---------------------------------------------------------------------------------------
// Records

void MenuMan::SetBloodMessageInfo(const BloodMessageRecord& record) {
  BloodMessage& edited = bloodMessage_[1];
  edited.mainId = record.mainId;
  edited.insertId = record.insertId;
  edited.insertCategory = record.insertCategory;
  edited.assessable = record.serialId != -1 ? 1 : 0;
  // Entry 1 takes every record, entry 0 only one with a serial id. The copy comes last and takes
  // the whole entry, so entry 0 also gets the assessment counts that entry 1 holds.
  if (record.serialId != -1) bloodMessage_[0] = edited;
}

void MenuMan::SetPlayerNoticeFromPeer(const char (&networkName)[16], tl_int32 value) {
  PlayerNotice& notice = notices_[0];
  tl_size length = 0;
  while (length < sizeof(networkName) && networkName[length] != 0) ++length;
  // A name that fills all 16 bytes has no terminator, so the scan above is bounded by the array
  // and the length is handed to the decoder. The output limit of kNameLength keeps one element for
  // the terminator written after it.
  tl_size consumed = length;
  const tl_size units = TLUtf8Decode(notice.name, kNameLength, networkName, &consumed);
  notice.name[units] = 0;
  notice.value = value;
}

void MenuMan::SetPlayerNoticeFromRecord(tl_int32 value, const tl_wchar* name, tl_int16 kind) {
  PlayerNotice& notice = notices_[0];
  notice.value = value;
  CopyName(notice.name, name);
  notice.kind = kind;
  // The flags repeat the kind for three values and exclude each other: kind 7 gives 0, 1, 0, and
  // kind 3 leaves all at 0.
  notice.isKind2 = kind == 2 ? 1 : 0;
  notice.isKind7 = kind == 7 ? 1 : 0;
  notice.isKind10 = kind == 10 ? 1 : 0;
}

void MenuMan::SetPlayerNoticeDefaults() {
  PlayerNotice& notice = notices_[0];
  notice.msgId = 10010;
  notice.kind = 2;
  notice.msgId2 = 30030;
}

void MenuMan::SetMessagePair(tl_int32 msgId, tl_int32 value) {
  // -1 stands for "none" and is stored as 0. The id is kept in 16 bits, so it must not exceed
  // 32767.
  pairMsgId_ = static_cast<tl_int16>(msgId == -1 ? 0 : msgId);
  pairValue_ = value == -1 ? 0 : value;
  pairKind_ = 2;
}

bool MenuMan::SetRecallText(tl_int32 channel, const tl_wchar* text) {
  const bool taken = recall_ && recall_->PushRotatingText3(channel, text);
  // The state is set whether or not the text was taken; the return value alone tells the
  // difference, and it is false when recall_ could not be made.
  SetState(54, 1);
  return taken;
}

void MenuMan::FillSlotListEntry(tl_int32 slot, const SlotListEntry& entry) {
  if (slot < 0 || slot >= kSlotListEntries) return;
  SlotListEntry& e = slotList_[slot];
  // An unused source clears the entry to defaults instead of copying leftovers. The terminator is
  // then forced, since the source's name is not checked.
  e = entry.used ? entry : SlotListEntry();
  e.name[16] = 0;
}

void MenuMan::SetIdPair(const IdPairRecord& record) {
  // The lock swallows exactly one caption: the first call after it was set stores nothing and
  // releases it, and the next call stores again.
  if (!captionLock_) {
    Caption& caption = captions_[record.channelFlag ? 1 : 0];
    caption.msgId = record.msgId;
    caption.alpha = record.alpha;
    caption.talkFlag = record.channelFlag;
  }
  captionLock_ = 0;
}

bool MenuMan::SetNamedEntry(tl_int32 entry, const NamedEntrySource* source) {
  if (entry < 0 || entry > 9) return false;
  NamedEntry& e = namedEntries_[entry];
  if (!source) {
    e.name[0] = 0;
    e.values[0] = 0;
    e.values[1] = 0;
    return true;
  }
  tl_int32 n = 0;
  while (source->name && source->name[n] != 0) ++n;
  // A name that is too long is dropped, not cut: 16 characters are kept, 17 give an empty name.
  // The values are taken over in both cases.
  if (n > kNameLength) {
    e.name[0] = 0;
  } else {
    CopyName(e.name, source->name);
  }
  for (tl_int32 i = 0; i < 4; ++i) e.values[i] = source->values[i];
  return true;
}

// ---------------------------------------------------------------------------------------
// Gauges

void MenuMan::PushConditionMsgId(tl_int32 msgId) {
  for (tl_int32 id : conditionMsgIds_) {
    // An id already listed keeps its place and its value.
    if (id == msgId) return;
  }
  // The six places are used in turn, and a position outside them falls back to 0. After place 5
  // the next is 0 again, so a seventh different id replaces the oldest.
  const tl_int32 at = conditionNext_ >= 0 && conditionNext_ < 6 ? conditionNext_ : 0;
  conditionMsgIds_[at] = msgId;
  conditionValues_[at] = 0;
  conditionNext_ = (at + 1) % 6;
}

tl_int32 MenuMan::FindBossGauge(tl_int32 chrHandle) const {
  for (tl_int32 i = 0; i < 2; ++i) {
    // Entry 0 wins when both match. A handle of -1 is not filtered out and would match a gauge
    // without a character.
    if (bossGauges_[i].chrHandle == chrHandle) return i;
  }
  return -1;
}

void MenuMan::SubtractOwnBossDamage(tl_int32 entry) {
  if (entry < 0 || entry > 1) return;
  // Lowers the remembered points so that UpdateBossDamage sees only the remainder as net damage.
  // With 1000 remembered and 25 of own damage this leaves 975, and a reading of 940 then gives 35.
  // It must run before that reading, and once per hit.
  bossHp_[entry] -= bossGauges_[entry].ownDamage;
}

void MenuMan::ResetBossGauges() {
  for (BossGauge& gauge : bossGauges_) gauge = BossGauge();
}

bool MenuMan::AddEnemyGaugeDamage(tl_int32 chrHandle, tl_int32 damage) {
  enemyGauges_.AddDamage(chrHandle, damage);
  return true;
}

bool MenuMan::ShowEnemyGauge(tl_int32 chrHandle) {
  return enemyGauges_.Show(chrHandle, bossGauges_[0].chrHandle, bossGauges_[1].chrHandle);
}

// ---------------------------------------------------------------------------------------
// Debug pages

void MenuMan::SetUserTexturePageBuilder(PageBuilder builder) { g_userTexturePage = builder; }

void MenuMan::BuildDebugPage(DbgMenuNode* root) {
  // Without a root no page is made and the node pointers stay as they are; the manager works the
  // same.
  if (!root) return;
  debugNode_ = AddDbgMenuStaticLabelNode(root, u"MENU MAN");
  if (!debugNode_) return;
  menuSysListNode_ = AddDbgMenuStaticLabelNode(debugNode_, u"ZarnMenuSys List");
  // One editor per state: 0..249 within -2..5000, 250..499 within -1..5000.
  flagLabels_ = static_cast<tl_wchar(*)[16]>(TLAllocate(sizeof(tl_wchar[16]) * kStates, alignof(tl_wchar),
                                                          GetMenuManLinks().GetMenuHeap()));
  // One block holds a label of 16 characters for every state. The editors get pointers into it, so
  // it has to last as long as the pages. If it cannot be made, the state pages are left out and
  // the rest is still built.
  if (flagLabels_) {
    DbgMenuStaticLabelNode* pages[2] = {AddDbgMenuStaticLabelNode(debugNode_, u"Flag[1]"),
                                        AddDbgMenuStaticLabelNode(debugNode_, u"Flag[2]")};
    for (tl_int32 i = 0; i < kStates; ++i) {
      FormatFlagLabel(flagLabels_[i], i);
      const bool first = i < kStates / 2;
      AddDbgMenuTweaker<tl_int32>(pages[first ? 0 : 1], &states_[i], flagLabels_[i], first ? -2 : -1, 5000, 1, 0,
                                  1.0f);
    }
  }
  infoData_.BuildDebugPage(debugNode_);
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Draw Layout on Cursor", &layoutDebug_[0], 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Draw Layout only Last", &layoutDebug_[1], 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Draw Layout Disp Pos", &layoutDebug_[2], 1));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"Draw Layout only Registed", &layoutDebug_[3], 1));
  DbgMenuAddOwned(debugNode_, new DbgMenuStaticValLabel<tl_int32>(
                                  u"\u30AB\u30EC\u30F3\u30C8 \u30D1\u30C3\u30C9\u756A\u53F7|m_curPlayerPadIdx:%d", &curPadIndex_));
  AddDbgMenuTweaker<tl_int32>(debugNode_, &desiredPadIndex_,
                              u"\u5E0C\u671B\u3059\u308B \u30D1\u30C3\u30C9\u756A\u53F7|m_desirePlayerPadIdx:%d", -1, 3, 1, 0, 1.0f);
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(
                                  u"\u30D1\u30C3\u30C9\u30C7\u30D0\u30A4\u30B9\u518D\u53D6\u5F97\u8981\u8ACB|m_isNeedUpdatePadDevice:%s",
                                  &padDeviceUpdate_, 1));
  if (DbgMenuStaticLabelNode* inventory = AddDbgMenuStaticLabelNode(debugNode_, u"Inventory")) {
    // These are second editors for states already on the flag pages. They reuse the same labels,
    // hence the test of the label block.
    for (tl_int32 i = 103; i <= 107 && flagLabels_; ++i) {
      AddDbgMenuTweaker<tl_int32>(inventory, &states_[i], flagLabels_[i], -1, 1000, 1, 0, 1.0f);
    }
  }
  if (DbgMenuStaticLabelNode* frontEnd = AddDbgMenuStaticLabelNode(debugNode_, u"Front End")) {
    AddDbgMenuTweaker<tl_int32>(frontEnd, &states_[174], u"Enable Front End : %%d", 0, 1, 1, 0, 1.0f);
  }
  AddDbgMenuTweaker<tl_float32>(debugNode_, &startTabAnimSpeed_, u"StartTab Anim Play Speed : %.1f", 0.1f, 2.0f,
                                0.1f, 0, 1.0f);
  if (DbgMenuStaticLabelNode* talk = AddDbgMenuStaticLabelNode(debugNode_, u"Talk")) {
    AddDbgMenuTweaker<tl_int32>(talk, &states_[9], u"Start Talk Scene : %%d", 0, 5, 1, 0, 1.0f);
    DbgMenuAddOwned(talk, new DbgMenuStaticValLabel<tl_int32>(u"Talk Msg Id : %d", &talkMsgId_));
    DbgMenuAddOwned(talk, new DbgMenuStaticValLabel<tl_int32>(u"Icon Enable : %d", &talkIconEnable_));
    AddDbgMenuTweaker<tl_int32>(talk, &shopMsgId_, u"Shop Msg Id : %d", -1, 10000, 1, 0, 1.0f);
    DbgMenuAddOwned(talk, new DbgMenuCbLabel<MenuMan>(u"Start Shop Scene[push enter]", this, &MenuMan::RunPageAction, 0));
    DbgMenuAddOwned(talk, new DbgMenuStaticValLabel<tl_int32>(u"Last Talk ID : %d", &lastTalkId_));
  }
  AddDbgMenuTweaker<tl_int32>(debugNode_, &states_[50], u"Screen Preview : %d", 0, 5000, 1, 0, 1.0f);
  if (DbgMenuStaticLabelNode* check = AddDbgMenuStaticLabelNode(debugNode_, u"Menu Check")) {
    static const DbgMenuListEntry kTabTypes[] = {{u"InGame Menu", 0}, {u"Camp Menu", 1}};
    DbgMenuAddOwned(check, NewDbgMenuListBox<tl_int32>(u"MenuTab_Type : %s", &states_[125], kTabTypes, 2));
    DbgMenuAddOwned(check, new DbgMenuCbLabel<MenuMan>(u"Start Create Blood Message[push enter]", this,
                                                       &MenuMan::RunPageAction, 3));
    DbgMenuAddOwned(check, new DbgMenuCbLabel<MenuMan>(u"Start Create SOS Message[push enter]", this,
                                                       &MenuMan::RunPageAction, 4));
    DbgMenuAddOwned(check, new DbgMenuCbLabel<MenuMan>(u"Start SOS Message Display[push enter]", this,
                                                       &MenuMan::RunPageAction, 5));
    DbgMenuAddOwned(check, new DbgMenuCbLabel<MenuMan>(u"Start Player Assess[push enter]", this,
                                                       &MenuMan::RunPageAction, 6));
    DbgMenuAddOwned(check, new DbgMenuCbLabel<MenuMan>(u"Start FaceEdit_TitleOnly [push enter]", this,
                                                       &MenuMan::RunPageAction, 7));
  }
  if (DbgMenuStaticLabelNode* drop = AddDbgMenuStaticLabelNode(debugNode_, u"Menu Drop Data")) {
    DbgMenuAddOwned(drop, new DbgMenuStaticValLabel<tl_int32>(u"Equip Type : %d", &dropType_));
    DbgMenuAddOwned(drop, new DbgMenuStaticValLabel<tl_int32>(u"Equip Id : %d", &dropId_));
    DbgMenuAddOwned(drop, new DbgMenuStaticValLabel<tl_int32>(u"Durability : %d", &dropDurability_));
    DbgMenuAddOwned(drop, new DbgMenuStaticValLabel<tl_int32>(u"Num : %d", &dropQuantity_));
  }
  // The floating gauges and the targeting site: place, visibility and forced visibility.
  auto addSite = [](DbgMenuNode* node, tl_float32* position, bool* visible, bool* forceVisible) {
    // The pointer is the address of an x member and is indexed on to y and z, so the structures
    // given to this function must keep three floats side by side in that order.
    AddDbgMenuTweaker<tl_float32>(node, &position[0], u"PosX : %.2f", 0.0f, 2000.0f, 0.5f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(node, &position[1], u"PosY : %.2f", 0.0f, 2000.0f, 0.5f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(node, &position[2], u"PosZ : %.2f", 0.0f, 1.0f, 0.01f, 0, 1.0f);
    DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<0>(u"Visible : %s", visible, 1));
    DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<0>(u"Force Visible Enable : %s", forceVisible, 1));
  };
  if (DbgMenuStaticLabelNode* gauges = AddDbgMenuStaticLabelNode(debugNode_, u"Floating PC Gauge")) {
    for (FloatingGauge& g : floatingGauges_) addSite(gauges, &g.x, &g.nameShown, &g.forceShow);
  }
  if (DbgMenuStaticLabelNode* site = AddDbgMenuStaticLabelNode(debugNode_, u"Targetting Site")) {
    addSite(site, &targetSite_.x, &targetSite_.visible, &targetSite_.forceVisible);
  }
  if (DbgMenuStaticLabelNode* boss = AddDbgMenuStaticLabelNode(debugNode_, u"Boss Gauge Data")) {
    DbgMenuAddOwned(boss, new DbgMenuStaticValLabel<tl_int32>(u"[0] Boss Name Id : %d", &bossGauges_[0].nameId));
    DbgMenuAddOwned(boss, new DbgMenuStaticValLabel<tl_int32>(u"[0] My Damage : %d", &bossGauges_[0].ownDamage));
    DbgMenuAddOwned(boss, new DbgMenuStaticValLabel<tl_int32>(u"[0] Net Damage : %d", &bossGauges_[0].netDamage));
    DbgMenuAddOwned(boss, new DbgMenuStaticValLabel<tl_int32>(u"[1] Boss Name Id : %d", &bossGauges_[1].nameId));
    DbgMenuAddOwned(boss, new DbgMenuCbLabel<MenuMan>(u"Start Test Boss Guage Data[push enter]", this,
                                                      &MenuMan::RunPageAction, 8));
    DbgMenuAddOwned(boss, new DbgMenuCbLabel<MenuMan>(u"Exit Test Boss Guage Data[push enter]", this,
                                                      &MenuMan::RunPageAction, 9));
  }
  if (DbgMenuStaticLabelNode* shop = AddDbgMenuStaticLabelNode(debugNode_, u"Shop Test")) {
    DbgMenuAddOwned(shop, NewDbgMenuTweaker_Bool<0>(u"Is Shop Test Enable : %s", &shopTest_, 1));
    AddDbgMenuTweaker<tl_int32>(shop, &shopLineupStart_, u"Shop Lineup StartId : %d", 0, 1000000, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(shop, &shopLineupEnd_, u"Shop Lineup EndId : %d", 0, 1000000, 1, 0, 1.0f);
  }
  if (DbgMenuStaticLabelNode* caption = AddDbgMenuStaticLabelNode(debugNode_, u"Caption")) {
    DbgMenuAddOwned(caption, new DbgMenuCbLabel<MenuMan>(u"Caption Test set[push enter]", this, &MenuMan::RunPageAction, 1));
    DbgMenuAddOwned(caption, new DbgMenuCbLabel<MenuMan>(u"Caption Test reset[push enter]", this, &MenuMan::RunPageAction, 2));
    AddDbgMenuTweaker<tl_int32>(caption, &states_[55], u"caption flag : %d", 0, 5000, 1, 0, 1.0f);
    for (Caption& c : captions_) {
      AddDbgMenuTweaker<tl_int16>(caption, &c.alpha, u"Alpha : %d", -1, 256, 1, 0, 1.0f);
      DbgMenuAddOwned(caption, new DbgMenuStaticValLabel<tl_int32>(u"MsgID : %d", &c.msgId));
    }
  }
  if (DbgMenuStaticLabelNode* equip = AddDbgMenuStaticLabelNode(debugNode_, u"Select Equip Info")) {
    DbgMenuAddOwned(equip, new DbgMenuStaticValLabel<tl_int32>(u"Equip Type : %d", &selectedEquip_[0]));
    DbgMenuAddOwned(equip, new DbgMenuStaticValLabel<tl_int32>(u"Equip Id : %d", &selectedEquip_[1]));
    DbgMenuAddOwned(equip, new DbgMenuStaticValLabel<tl_int32>(u"Durability : %d", &selectedEquip_[2]));
    DbgMenuAddOwned(equip, new DbgMenuStaticValLabel<tl_int32>(u"Value : %d", &selectedEquip_[3]));
  }
  if (DbgMenuStaticLabelNode* mapAction = AddDbgMenuStaticLabelNode(debugNode_, u"MENU_MAPACTION_DATA")) {
    AddDbgMenuTweaker<tl_float32>(mapAction, &actionPromptHideTime_, u"UnVisible Time : %.2f", 0.0f, 10.0f, 0.01f,
                                  0, 1.0f);
  }
  if (DbgMenuStaticLabelNode* condition = AddDbgMenuStaticLabelNode(debugNode_, u"Conditon Data")) {
    DbgMenuAddOwned(condition, new DbgMenuStaticValLabel<tl_int32>(u"cur msg idx : %d", &conditionCur_));
    DbgMenuAddOwned(condition, new DbgMenuStaticValLabel<tl_int32>(u"next msg idx : %d", &conditionNext_));
    for (tl_int32& id : conditionMsgIds_) {
      DbgMenuAddOwned(condition, new DbgMenuStaticValLabel<tl_int32>(u"Msg Id : %d", &id));
    }
  }
  // Pages are built once, from the constructor, so a builder has to be set with
  // SetUserTexturePageBuilder before the manager is created.
  if (g_userTexturePage) g_userTexturePage(debugNode_);
  subNode_ = AddDbgMenuStaticLabelNode(debugNode_, u"Menu Sub Node");
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<0>(u"IsShowEquipFaceMaking > [%s]", &showEquipInFaceMaking_, 1));
}

void MenuMan::RunPageAction(MenuMan* menu, tl_int32 action) {
  // The numbers are those given to the labels in BuildDebugPage, and both places have to be
  // changed together. An unknown number does nothing.
  switch (action) {
    case 0:  // the shop scene with the test shop's message
      menu->shopMsgId_ = 17400;
      menu->SetState(9, 1);
      break;
    case 1:
      menu->captions_[0].msgId = 15000001;
      menu->captions_[0].alpha = 5;
      break;
    case 2:
      menu->captions_[0].msgId = -1;
      menu->captions_[0].alpha = -1;
      break;
    case 3:  // the create-blood-message menu, not the summon-sign one
      menu->SetState(18, 1);
      menu->SetState(28, 0);
      break;
    case 4:  // the create-summon-sign menu, not the blood-message one
      menu->SetState(28, 1);
      menu->SetState(18, 0);
      break;
    case 5:
      menu->SetState(32, 1);
      break;
    case 6:
      menu->SetState(33, 1);
      break;
    case 7:
      menu->SetState(37, 1);
      break;
    case 8: {  // the test boss: the character of entity 802 under name 6010
      BossGauge& gauge = menu->bossGauges_[0];
      gauge.nameId = 6010;
      // From the next Update on, UpdateBossDamage follows this character, provided the handle is
      // not -1. Action 9 ends the test.
      gauge.chrHandle = GetMenuManLinks().GetChrHandleByEntityId(802);
      break;
    }
    case 9:
      menu->ResetBossGauges();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// "Menu Man Dbg": the state flags and the bootup tests

namespace {

// The ways of opening a menu that the bootup part offers, each with its action code.
enum BootupAction : tl_int32 {
  // The codes share one number range: text effects take 1 to 17, movies 100 to 106, and the single
  // actions count up from 200. RunBootupTest tells them apart by these ranges, so the groups must
  // not overlap.
  kBootTextEffect = 0,  // + code 1..17
  kBootMovie = 100,     // + kind 0..6
  kBootShopBasic = 200,
  kBootShopFix,
  kBootShopSell,
  kBootBloodManage,
  kBootBloodAssess,
  kBootBloodMyMsg,
  kBootBloodOtherMsg,
  kBootBloodClose,
  kBootBloodShutdown,
  kBootHumanUp,
  kBootRankingZuvaze,
  kBootRepository,
  kBootTitle,
  kBootBriefingClose,
  kBootBriefingForceClose,
  kBootKick,
  kBootProgressOpen,
  kBootProgressClose,
  kBootLoadingOpen,
  kBootLoadingClose,
  kBootBloodCreate,
  kBootMagicEquip,
  kBootContentsHelp,
  kBootStatusUp,
  kBootRankingRevenge,
  kBootPcOption,
  kBootKeyOption,
  kBootRecallSos,
  kBootRecallBreakIn,
};

struct BootupEntry {
  const char* name;
  tl_int32 action;
};

const BootupEntry kBootupEntries[] = {
    {"TE_Kill", kBootTextEffect + 1},        {"TE_Died", kBootTextEffect + 2},
    {"TE_Revival", kBootTextEffect + 3},     {"TE_Regain", kBootTextEffect + 4},
    {"TE_KillTarget", kBootTextEffect + 5},  {"TE_GhostDead", kBootTextEffect + 6},
    {"TE_KillBlack", kBootTextEffect + 7},   {"TE_MapName", kBootTextEffect + 8},
    {"TE_MagicRevived", kBootTextEffect + 9}, {"TE_RingRevived", kBootTextEffect + 10},
    {"TE_CurseRingRevived", kBootTextEffect + 11}, {"TE_Congratulations", kBootTextEffect + 12},
    {"TE_Bonfire", kBootTextEffect + 13},    {"TE_GetHumanity", kBootTextEffect + 14},
    {"TE_YouWin", kBootTextEffect + 15},     {"TE_YouLose", kBootTextEffect + 16},
    {"TE_Draw", kBootTextEffect + 17},
    {"Movie_Advertise", kBootMovie + 0},     {"Movie_Title", kBootMovie + 1},
    {"Movie_Opening", kBootMovie + 2},       {"Movie_StaffRoll", kBootMovie + 3},
    {"Movie_EndingBad", kBootMovie + 4},     {"Movie_EndingGood", kBootMovie + 5},
    {"Movie_OldTale", kBootMovie + 6},
    {"Shop_Basic", kBootShopBasic},          {"Shop_Fix", kBootShopFix},
    {"Shop_Sell", kBootShopSell},
    {"Recall_Sos", kBootRecallSos},          {"Recall_BrakeIn", kBootRecallBreakIn},
    {"BloodMsg_Manage", kBootBloodManage},   {"BloodMsg_Create", kBootBloodCreate},
    {"BloodMsg_Assess", kBootBloodAssess},
    {"BloodMsg_Display_MyMsg", kBootBloodMyMsg}, {"BloodMsg_Display_OtherMsg", kBootBloodOtherMsg},
    {"BloodMsg_Display_Close", kBootBloodClose}, {"BloodMsg_Display_Shutdown", kBootBloodShutdown},
    {"MagicEquip", kBootMagicEquip},         {"ContentsHelp", kBootContentsHelp},
    {"StatusUp", kBootStatusUp},             {"HumanUp", kBootHumanUp},
    {"Ranking_Revenge", kBootRankingRevenge}, {"Ranking_Zuvaze", kBootRankingZuvaze},
    {"Repository", kBootRepository},         {"Title", kBootTitle},
    {"Brifing_Close", kBootBriefingClose},   {"Brifing_ForceClose", kBootBriefingForceClose},
    {"Kick", kBootKick},
    {"Progress_Open", kBootProgressOpen},    {"Progress_Close", kBootProgressClose},
    {"Loading Open", kBootLoadingOpen},      {"Loading Close", kBootLoadingClose},
    {"Option_PcOption", kBootPcOption},      {"Option_KeyOption", kBootKeyOption},
};

}  // namespace

void MenuMan::RunBootupTest(MenuMan* menu, tl_int32 action) {
  if (action > kBootTextEffect && action <= kBootTextEffect + kMaxTextEffectCode) {
    menu->PushMenuRequest(action - kBootTextEffect);
    return;
  }
  if (action >= kBootMovie && action <= kBootMovie + 6) {
    // The movie entries write the three states themselves and do not go through StartMovie, so no
    // playback is started from here.
    menu->SetState(41, 1);
    menu->SetState(218, action - kBootMovie);
    menu->SetState(217, 0);
    return;
  }
  // Codes reach the switch only after the text effect and movie ranges have been ruled out.
  switch (action) {
    case kBootShopBasic: menu->SetShopLineup(1000, 1015); break;
    case kBootShopFix: menu->SetState(12, 1); break;
    case kBootShopSell: menu->SetState(64, 1); break;
    case kBootBloodManage: menu->SetState(65, 1); break;
    case kBootBloodAssess: menu->SetState(51, 2); break;
    case kBootBloodMyMsg: menu->SetState(31, 1); break;
    case kBootBloodOtherMsg: menu->SetState(31, 1); break;
    case kBootBloodClose: menu->SetState(31, 3); break;
    case kBootBloodShutdown: menu->SetState(31, 0); break;
    case kBootHumanUp: menu->SetState(23, 1); break;
    case kBootRankingZuvaze: menu->SetState(47, 1); break;
    case kBootRepository: menu->SetState(26, 1); break;
    case kBootTitle: menu->SetState(20, 1); break;
    case kBootBriefingClose: menu->CloseBriefing(false); break;
    case kBootBriefingForceClose: menu->CloseBriefing(true); break;
    case kBootKick: menu->OpenKickDialog(); break;
    case kBootProgressOpen: menu->SetState(61, 1); break;
    case kBootProgressClose: menu->SetState(61, 2); break;
    case kBootLoadingOpen: menu->OpenNowLoading(); break;
    case kBootLoadingClose: menu->CloseNowLoading(); break;
    case kBootBloodCreate: menu->SetState(18, 1); break;
    case kBootMagicEquip: menu->SetShopLineup(0, 999999); break;
    case kBootContentsHelp: menu->SetState(67, 1); break;
    case kBootStatusUp: menu->SetState(23, 1); break;
    case kBootRankingRevenge: menu->SetState(47, 1); break;
    case kBootPcOption: menu->SetState(177, 1); break;
    case kBootKeyOption: menu->SetState(176, 1); break;
    case kBootRecallSos: menu->SetRecallText(0, u"SosTest"); break;
    case kBootRecallBreakIn: menu->SetRecallText(1, u"BrakeInTest"); break;
    default: break;
  }
}

void MenuMan::DrawStateLine(MenuMan* menu, DbgMenuDraw& draw, tl_int32 line) {
  switch (line) {
    case 0:
      draw.PrintLineF(u"\u30D5\u30EB\u30B9\u30AF\u30EA\u30FC\u30F3\u30E1\u30CB\u30E5\u30FC\u8D77\u52D5\u4E2D|IsFullscreenMenu:%d",
                      menu->IsFullscreenMenu() ? 1 : 0);
      break;
    case 1: {
      const tl_uint8 value = GetFullscreenOverride();
      draw.PrintLineF(u"\u5F37\u5236\u30D5\u30EB\u30B9\u30AF\u30EA\u30FC\u30F3\u30E1\u30CB\u30E5\u30FC\u8D77\u52D5|Force IsFullscreenMenu:%s",
                      value == 255 ? u"None" : (value == 0 ? u"OFF" : u"ON"));
      break;
    }
    case 2: {
      const BloodMessage& m = menu->bloodMessage_[0];
      draw.PrintLineF(u"BloodMsg MainId:%d|InsertId:%d|InsertCategory:%d|IncAssess:%d|DecAssess:%d|IsAssessable:%d",
                      static_cast<tl_int32>(m.mainId), m.insertId, static_cast<tl_int32>(m.insertCategory), m.assessUp,
                      m.assessDown, static_cast<tl_int32>(m.assessable));
      break;
    }
    default:
      if (line >= 100 && line < 115) {
        draw.PrintLineF(u"Custom TabFlag[%d]:%d", line - 100, menu->states_[331 + line - 100]);
      }
      break;
  }
}

void MenuMan::UpdateStateLine(MenuMan* menu, const DbgMenuInput& input, tl_int32 line) {
  if (line == 1) {
    // The override steps through none (255), off (0) and on (1).
    const tl_uint8 value = GetFullscreenOverride();
    // The value was read once before the three tests, so each step starts from the same point and
    // the last matching one wins; a reset beats both steps. Increase goes none, off, on, none, and
    // decrease goes the other way round.
    if (input.flags & DbgMenuInput::kIncrease) SetFullscreenOverride(value == 255 ? 0 : (value == 0 ? 1 : 255));
    if (input.flags & DbgMenuInput::kDecrease) SetFullscreenOverride(value == 255 ? 1 : (value == 1 ? 0 : 255));
    if (input.flags & DbgMenuInput::kReset) SetFullscreenOverride(255);
    return;
  }
  if (line >= 100 && line < 115) DbgMenuStepValue(input, 0, 1, &menu->states_[331 + line - 100], -9999, 9999);
}

void MenuMan::BuildStateDebugPage(DbgMenuStaticLabelNode* page) {
  typedef DbgMenuEzCbItem<MenuMan> Line;
  if (DbgMenuStaticLabelNode* flags = AddDbgMenuStaticLabelNode(page, u"\u72B6\u614B\u30D5\u30E9\u30B0|State Flag")) {
    // A line without an update function can be read but not changed. The last argument is the line
    // number by which the two static callbacks know what to show or edit.
    DbgMenuAddOwned(flags, new Line(this, nullptr, &MenuMan::DrawStateLine, 0));
    DbgMenuAddOwned(flags, new Line(this, &MenuMan::UpdateStateLine, &MenuMan::DrawStateLine, 1));
    DbgMenuAddOwned(flags, new DbgMenuStaticValLabel<tl_int32>(u"OutMenu_MenuBrake:%d", &states_[170]));
    AddDbgMenuTweaker<tl_int32>(flags, &states_[172], u"Menu Pad State:%d", 0, 1, 1, 0, 1.0f);
    AddDbgMenuTweaker<tl_int32>(flags, &states_[173], u"Menu Visible State:%d", 0, 1, 1, 0, 1.0f);
    DbgMenuAddOwned(flags, new DbgMenuStaticValLabel<unsigned char>(u"Text Effect Disable Flag:%d", &textEffectDisabled_));
    DbgMenuAddOwned(flags, new DbgMenuStaticValLabel<tl_int32>(u"Nowloading State:%d", &nowLoadingState_));
    DbgMenuAddOwned(flags, new DbgMenuStaticValLabel<tl_int32>(u"Nowloading Screen ID:%d", &nowLoadingScreenId_));
    for (tl_int32 i = 0; i < 15; ++i) {
      DbgMenuAddOwned(flags, new Line(this, &MenuMan::UpdateStateLine, &MenuMan::DrawStateLine, 100 + i));
    }
    DbgMenuAddOwned(flags, new Line(this, nullptr, &MenuMan::DrawStateLine, 2));
    // States 221..228: the player did something in that menu.
    static const tl_wchar* const kAnyActLabels[8] = {
        u"IsAnyActBasicShop:%d",           u"IsAnyActFixShop:%d",       u"IsAnyActCustomShopWep:%d",
        u"IsAnyActCustomShopPro:%d",       u"IsAnyActCustomShopBaseChange:%d", u"IsAnyActSellShop:%d",
        u"IsAnyActMagicEquip:%d",          u"IsAnyActSoulLvUp:%d"};
    for (tl_int32 i = 0; i < 8; ++i) {
      AddDbgMenuTweaker<tl_int32>(flags, &states_[221 + i], kAnyActLabels[i], 0, 1, 1, 0, 1.0f);
    }
    AddDbgMenuTweaker<tl_int32>(flags, &resonanceLevel_, u"\u30E1\u30CB\u30E5\u30FC\u5074\u306E\u5171\u9CF4\u30EC\u30D9\u30EB|ResonanceLv:%d",
                                0, 4, 1, 0, 1.0f);
  }
  if (DbgMenuStaticLabelNode* bootup = AddDbgMenuStaticLabelNode(page, u"\u8D77\u52D5\u30C6\u30B9\u30C8|Bootup Test")) {
    for (const BootupEntry& entry : kBootupEntries) {
      tl_wchar label[48];
      tl_int32 n = 0;
      // The cut at 32 characters keeps the label within its buffer: 32, the 12 of the suffix and
      // the terminator make 45 of 48.
      for (const char* c = entry.name; *c && n < 32; ++c) label[n++] = static_cast<tl_wchar>(*c);
      for (const char* c = "(push enter)"; *c; ++c) label[n++] = static_cast<tl_wchar>(*c);
      label[n] = 0;
      DbgMenuAddOwned(bootup, new DbgMenuCbLabel<MenuMan>(label, this, &MenuMan::RunBootupTest, entry.action));
    }
  }
}

}  // namespace NS_ZARN
