#include "Source/Menu/MenuTalkLink.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/Menu/MenuWarp.h"

namespace NS_ZARN {

// ---------------------------------------------------------------------------------------
// The choices

void TalkChoiceList::Init() {
  Clear();
  debugNode = nullptr;
  result_ = -1;
}

bool TalkChoiceList::Add(const TalkChoiceEntry& entry) {
  result_ = -1;
  if (FindByValue(entry.value)) return false;
  if (!entries_) entries_ = new (GetMenuManLinks().GetMenuHeap()) TLUT::TLVector<TalkChoiceEntry>(GetMenuManLinks().GetMenuHeap());
  entries_->push_back(entry);
  return true;
}

const TalkChoiceEntry* TalkChoiceList::FindByValue(tl_int32 value) const {
  if (!entries_) return nullptr;
  for (const TalkChoiceEntry& e : *entries_) {
    if (e.value == value) return &e;
  }
  return nullptr;
}

void TalkChoiceList::Clear() {
  if (entries_) TLDelete(entries_);
  entries_ = nullptr;
}

void TalkChoiceList::Destroy() {
  Clear();
  DbgMenuRemoveOwned(debugNode);
  debugNode = nullptr;
}

namespace {
void (*g_spellSlotRequest)() = nullptr;
}  // namespace

void SetSpellSlotScreenRequest(void (*request)()) { g_spellSlotRequest = request; }

// ---------------------------------------------------------------------------------------
// The link

namespace {

// The talk message state and the talk message's active state.
constexpr tl_int32 kTalkState = 9;
constexpr tl_int32 kTalkMessageActive = 147;
constexpr tl_int32 kMovieTableSize = 7;

class MenuManTalkLink : public TalkMenuLink {
 public:
  explicit MenuManTalkLink(MenuMan& menu) : menu_(menu) {}

  tl_int32 GetMenuState(tl_int32 index) const override { return menu_.GetState(index); }
  void SetMenuState(tl_int32 index, tl_int32 value) override { menu_.SetState(index, value); }
  tl_uint32 GetMenuStateFlags() const override { return menu_.GetMenuStateFlags(); }
  bool IsMenuOrDialogOpen() const override { return menu_.IsMenuOrDialogOpen(); }
  void SetTalkMsgId(tl_int32 id) override { menu_.SetTalkMessage(id, menu_.GetTalkIconEnable()); }
  void SetIconEnable(tl_uint8 enable) override { menu_.SetTalkMessage(menu_.GetTalkMsgId(), enable); }
  void SetTalkId(tl_int32 talkId) override { menu_.SetLastTalkId(talkId); }
  void SetShopRange(tl_int32 first, tl_int32 last) override { menu_.SetShopLineup(first, last); }
  // The talk message box record (kind, message, value): the choice menu is requested.
  void OpenTalkMessageBox(tl_int32 a, tl_int32 b, tl_int32 c) override {
    const MenuMan::ShopTalkRecord record = {static_cast<tl_uint8>(a), b, c};
    menu_.StartShopTalk(&record);
  }
  // The talk side's (value, entry id) is the list's (message, value).
  bool AddTalkListEntry(tl_int32 value, tl_int32 entryId) override {
    TalkChoiceEntry entry;
    entry.msgId = value;
    entry.value = entryId;
    return menu_.GetTalkChoiceList().Add(entry);
  }
  void ClearTalkList() override { menu_.GetTalkChoiceList().Clear(); }
  void PlayMovie(tl_int32 movieIndex, tl_int32 flag) override {
    if (movieIndex < 0 || movieIndex >= kMovieTableSize) {
      TLTrace("MenuMan: movie index %d is outside the movie table; nothing plays", movieIndex);
      return;
    }
    // The menu manager's movie table at 1280 x 720, other sound on (flag byte 1).
    menu_.StartMovie(false, true, movieIndex, flag);
  }
  void RequestSave(tl_int32 a, bool full, tl_int32 kind) override {
    menu_.RequestSaveFromMenu(a != 0, full, static_cast<tl_uint8>(kind));
  }
  void SetDropRequest(tl_int32 category, tl_int32 id, tl_int32 unused, tl_int32 count) override {
    menu_.SetDropData({category, id, unused, count});
  }
  void PushMenuRequest(tl_int32 code) override {
    if (code < 1 || code > MenuMan::kMaxTextEffectCode) return;
    menu_.PushMenuRequest(code);
  }
  void CloseMenusForMode(tl_int32 mode) override { menu_.CloseMenusForMode(mode); }
  // The buy shop (its lineup range is set first): menu state 11 at 1 and its common tab.
  void OpenBasicShop() override {
    menu_.SetState(11, 1);
    menu_.RequestCommonTab(11);
  }
  // The upgrade shop of a mode (0 upgrade, 2 customise) and item side (1 weapons, 2
  // armour): its request sets both and asks for the shop (menu state 13 at 1).
  void OpenCustomShop(tl_int32 mode, tl_int32 side) override {
    if (mode == upgradeshop::kModeCustomize) {
      RequestCustomizeShop();
    } else if (mode == upgradeshop::kModeUpgrade && side == upgradeshop::kSideWeapons) {
      RequestWeaponUpgradeShop();
    } else if (mode == upgradeshop::kModeUpgrade && side == upgradeshop::kSideArmour) {
      RequestArmorUpgradeShop();
    }
  }
  void OpenMagicEquip() override {
    if (g_spellSlotRequest) {
      g_spellSlotRequest();
    } else {
      Absent("the spell-slot menu");
    }
  }
  void OpenWarpMenu(tl_int32 bonfire) override { ::NS_ZARN::OpenWarpMenu(bonfire); }
  // The start menu's tabs belong to the in-game menus, which are not there yet.
  void SelectTab(tl_int32, tl_int32) override { Absent("the start menu's tab"); }
  void SetGeneralDialogMessage(tl_int32 message, tl_int32 paramA, tl_int32 paramB) override {
    GenDlgCtrl::Get().SetMessage(message, paramA, paramB);
  }
  // The record's byte behind the ids: the body is an event (action-event) message.
  void SetGeneralDialogShown(bool shown) override { GenDlgCtrl::Get().SetUseEventMsgCate(shown ? 1 : 0); }
  void RequestGeneralDialog(tl_int32 type) override { GenDlgCtrl::Get().RequestDialog(type); }
  void PushItemGet(tl_int32 category, tl_int32 id, tl_int32 count) override {
    if (!GetMenuManLinks().PushItemGet(category, id, count)) Absent("the item-get display");
  }
  void RequestTalkMessage(tl_int32 messageId) override {
    menu_.SetTalkMessage(messageId, 0);
    menu_.SetState(kTalkState, 4);
    menu_.SetState(kTalkMessageActive, 1);
  }
  void EndTalkMessage() override { menu_.SetState(kTalkMessageActive, 0); }
  tl_int32 GetGeneralDialogAnswer() const override { return GenDlgCtrl::Get().Result_ButtonID; }
  tl_int32 GetTalkListValue() const override { return menu_.GetTalkChoiceList().GetResult(); }
  bool IsMenuBlockingPlay() override { return menu_.IsMenuBlockingPlay(); }

 private:
  static void Absent(const char* what) { TLTrace("MenuMan: %s is not there yet; the talk's request is dropped", what); }
  MenuMan& menu_;
};

}  // namespace

TalkMenuLink* CreateMenuTalkLink(MenuMan& menu) {
  return new (GetMenuManLinks().GetMenuHeap()) MenuManTalkLink(menu);
}

void DestroyMenuTalkLink(TalkMenuLink* link) {
  if (link) TLDelete(link);
}

}  // namespace NS_ZARN
