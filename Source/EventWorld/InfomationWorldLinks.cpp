#include "Source/EventWorld/InfomationWorldLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

namespace {

InfomationItemIconLookup g_itemIconLookup = nullptr;

// The inventory's answer when there is no local player to take the item.
constexpr tl_int32 kNoPlayerToTake = EquipGameData::kErrorCannotTake;

std::u16string InfoTextOf(const MsgText& text, const char16_t* fallback) {
  if (!text) return fallback;
  std::u16string out;
  for (tl_size i = 0, n = text.Length(); i < n; ++i) out.push_back(text.At(i));
  return out;
}

// The menu's form of one line the hand-over added. An item line (form 2) names its item
// in the bank its value gives (10 goods, 11 weapons, 12 protectors, 13 accessories) and
// shows count and total weight; any other form is a plain text line of the bank the form
// names (70, the in-game menu's texts, for the inventory refusals).
MenuInfoData::tag_LINE_DATA MenuLineOf(const InfomationLinks::Slot::Entry& entry) {
  MenuInfoData::tag_LINE_DATA out;
  const InfomationLine& line = entry.line;
  out.msgId = line.id;
  if (line.form == 2) {
    out.kind = 2;
    out.msgCategory = line.value;
    out.iconId = line.icon;
    if (entry.values >= 4) {
      out.count = line.count;
      out.weight = line.total;
    }
  } else {
    out.kind = 0;
    out.msgCategory = line.form;
    if (entry.values >= 2) out.count = line.value;
  }
  return out;
}

// The text split at each line feed, one text line per line.
void SplitTextLines(const std::u16string& text, MenuInfoData::TextVector& lines) {
  tl_size start = 0;
  for (;;) {
    const tl_size end = text.find(u'\n', start);
    const std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    lines.push_back(TLIO::TLWString(part.c_str()));
    if (end == std::u16string::npos) return;
    start = end + 1;
  }
}

class WorldInfomationLinks : public InfomationLinks {
 public:
  std::u16string GetActionEventInfoText(tl_int32 id) override {
    const MsgMan* messages = MsgMan::GetInstance();
    return messages ? InfoTextOf(messages->GetActionEventInfo(id), u"?ActionEventInfo?")
                    : InfomationLinks::GetActionEventInfoText(id);
  }
  std::u16string GetDialogText(tl_int32 id) override {
    const MsgMan* messages = MsgMan::GetInstance();
    return messages ? InfoTextOf(messages->GetDialog(id), u"?Dialog?") : InfomationLinks::GetDialogText(id);
  }
  void ExpandTags(std::u16string* text) override {
    MsgTagManImp* tags = MsgTagManImp::GetInstance();
    if (!tags || !text) return;
    TLString expanded;
    const tl_wchar* result = tags->ExpandTags(text->c_str(), expanded);
    *text = result ? result : u"";
  }

  // The item's row by its category: the weight is the unit value; the icon is the
  // installed lookup's.
  bool GetItemRow(tl_uint32 category, tl_int32 itemId, tl_int32* icon, tl_float32* unitValue) override {
    bool hasRow = false;
    switch (static_cast<tl_int32>(category)) {
      case kItemWeapon: hasRow = static_cast<bool>(itemrows::WeaponRow(itemId).row); break;
      case kItemProtector: hasRow = static_cast<bool>(itemrows::ProtectorRow(itemId).row); break;
      case kItemAccessory: hasRow = static_cast<bool>(EquipParamAccessoryRef(itemId).row); break;
      case kItemGoods: hasRow = static_cast<bool>(itemrows::GoodsRow(itemId).row); break;
      default: break;
    }
    if (!hasRow) return false;
    const tl_float32 weight = EquipGameData::GetItemWeight(static_cast<tl_int32>(category), itemId);
    if (icon) *icon = g_itemIconLookup ? g_itemIconLookup(static_cast<tl_int32>(category | static_cast<tl_uint32>(itemId))) : -1;
    if (unitValue) *unitValue = weight;
    return true;
  }
  // The local player's inventory takes the items (with their achievements, goods to a
  // free quick slot as a pick-up does); its error code, or "cannot take" without a player.
  tl_int32 AddInventoryItem(tl_uint32 category, tl_int32 itemId, tl_int32 count) override {
    GameDataMan* data = GameDataMan::GetInstance();
    PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
    if (!player) return kNoPlayerToTake;
    EquipGameData& equip = player->equipGameData;
    if (equip.AddItem(static_cast<tl_int32>(category), itemId, count, true, false) >= 0) return kAddItemOk;
    return equip.m_lastError != kAddItemOk ? equip.m_lastError : kNoPlayerToTake;
  }

  // The five slots are the menu manager's info requests. The hand-over fills a slot of
  // its own form here, between pointing the current index at it and restoring the index;
  // the restore hands the filled slot to the menu. A slot is free again once the menu has
  // released its request (the info dialog's close).
  Slot* GetSlot(tl_int32 index) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) return InfomationLinks::GetSlot(index);
    if (index < 0 || index >= kSlotCount) return nullptr;
    if (index != filling_ && !menu->GetInfoData().GetSlot(index).isUsing) {
      filled_[index] = Slot();
      typed_[index] = false;
    }
    return &filled_[index];
  }
  tl_int32 GetCurrentSlot() override {
    MenuMan* menu = MenuMan::GetInstance();
    return menu ? menu->GetInfoData().GetCurrentIndex() : InfomationLinks::GetCurrentSlot();
  }
  void SetCurrentSlot(tl_int32 index) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) {
      InfomationLinks::SetCurrentSlot(index);
      return;
    }
    if (filling_ < 0) {
      filling_ = index >= 0 && index < kSlotCount ? index : -1;
    } else {
      HandToMenu(*menu, filling_);
      filling_ = -1;
    }
    menu->GetInfoData().SetCurrentIndex(index);
  }
  // The menu manager's recall channels (nothing without a menu manager).
  bool ShowRecallText(tl_int32 channel, const std::u16string& text) override {
    MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->SetRecallText(channel, text.c_str());
  }
  bool OpenTypedDialog(Slot& slot, tl_int32 dialogTypeId) override {
    (void)dialogTypeId;
    if (!MenuMan::GetInstance()) return true;
    for (tl_int32 i = 0; i < kSlotCount; ++i) {
      if (&slot == &filled_[i]) typed_[i] = true;
    }
    return true;
  }

 private:
  // The filled slot as a menu info request: the header's five dialog parameters are the
  // title line's kind, icon, message bank and message id and the button type; the lines
  // become line records, a text its text lines; a typed text asks for the terms-style
  // box with its dialog type as the request's priority.
  void HandToMenu(MenuMan& menu, tl_int32 index) {
    const Slot& from = filled_[index];
    MenuInfoData& data = menu.GetInfoData();
    data.ResetSlot(index);
    if (!from.busy) return;
    MenuInfoData::Slot& to = data.GetSlot(index);
    to.title.kind = from.header[0];
    to.title.iconId = from.header[1];
    to.title.msgCategory = from.header[2];
    to.title.msgId = from.header[3];
    to.buttonType = from.header[4];
    if (typed_[index]) {
      to.useTosMenu = 1;
      to.userId = from.dialogTypeId;
    }
    const bool made = TLKR::TLAllocationTransaction::Run([&] {
      if (!from.text.empty()) {
        to.textLines = new (alignof(MenuInfoData::TextVector), TLGetDefaultHeap()) MenuInfoData::TextVector();
        if (to.textLines) SplitTextLines(from.text, *to.textLines);
      } else if (!from.entries.empty()) {
        to.lineRecords = new (alignof(MenuInfoData::LineVector), TLGetDefaultHeap()) MenuInfoData::LineVector();
        if (to.lineRecords) {
          for (const Slot::Entry& entry : from.entries) to.lineRecords->push_back(MenuLineOf(entry));
        }
      }
    });
    if (!made) {
      // Without memory for its lines the request is not shown half-made.
      data.ResetSlot(index);
      filled_[index] = Slot();
      return;
    }
    to.isUsing = 1;
  }

  Slot filled_[kSlotCount];
  bool typed_[kSlotCount] = {};
  tl_int32 filling_ = -1;
};

}  // namespace

InfomationLinks& GetInfomationWorldLinks() {
  static WorldInfomationLinks links;
  return links;
}

void SetInfomationItemIconLookup(InfomationItemIconLookup lookup) { g_itemIconLookup = lookup; }
InfomationItemIconLookup GetInfomationItemIconLookup() { return g_itemIconLookup; }

}  // namespace NS_ZARN
