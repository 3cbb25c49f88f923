/*
 * The ranking fetches, the spell-slot icons and the status tags share one replaceable link object,
 * which stands between them and the services above the menus. Each ranking fetch turns its
 * position into a lookup through that object and leaves the verdict to TakeEntry, which callers
 * poll until pending turns false. UpdatePlayerStatusTags sends its single values through the tag
 * cache and then hands over to FillAttunedSpellUseTags, which writes to the tag manager directly.
 * The link pointer and the status record are file-wide, so a change to either affects every later
 * call.
 */
#include "Source/Menu/Frames/MenuListHelpers.h"

#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuMsgTagMan.h"
#include "Source/Menu/RankingDetailData.h"
#include "Source/Menu/Widgets/MenuIconAtlas.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

MenuHelperLinks baseLinks;
// Never null: it starts at the base object and SetMenuHelperLinks turns null back into it, so
// callers use it unchecked. A replacement is not owned here and must outlive its use.
MenuHelperLinks* links = &baseLinks;
MenuStatusRecord statusRecord;

constexpr tl_uint32 kMagicIconId = 8;
constexpr tl_uint32 kMagicUses = 24;
constexpr tl_int32 kDiscoveryTag = 31;
constexpr tl_int32 kStatusFloatTag = 32;
constexpr tl_int32 kSlotCountTag = 54;
constexpr tl_int32 kSpellUsesTag = 216;
constexpr tl_int32 kNoColour = -1;

// The shared tail of the three fetches.
bool TakeEntry(const RankingEntryRecord& entry, RankingDetailData* detail, bool* pending, bool nullDetailFails) {
  // Leaves pending untouched, so a caller must look at the return value before it reads pending.
  if ((entry.flags & RankingEntryRecord::kExists) == 0) return false;
  const bool hasDetail = (entry.flags & RankingEntryRecord::kHasDetail) != 0;
  if (hasDetail && entry.detail) {
    // Only provisional: if no object was passed, or the object is not ready after SetDetail,
    // control falls through to the end, where pending becomes true again.
    if (pending) *pending = false;
    if (detail) {
      detail->SetDetail(entry.detail);
      if (detail->GetDetailState() == RankingDetailData::kReadyState) return true;
    }
  } else if (hasDetail && nullDetailFails) {
    // Only the revenge fetch gets here. For the other two, a detail flag with a null pointer
    // counts as still pending.
    if (pending) *pending = false;
    return false;
  }
  if (pending) *pending = true;
  return true;
}

void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible) {
  // A dialog without an object of this name is passed over, so layouts may leave some out.
  if (EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(name)) o->SetVisible(visible);
}

}  // namespace

MenuHelperLinks& GetMenuHelperLinks() { return *links; }
void SetMenuHelperLinks(MenuHelperLinks* newLinks) { links = newLinks ? newLinks : &baseLinks; }
MenuStatusRecord& GetMenuStatusRecord() { return statusRecord; }

bool FetchColiseumRankingDetail(tl_int32 board, tl_int32 category, tl_int32 position, RankingDetailData* detail,
                                bool* pending) {
  if (board < 0 || board > 4) board = 5;
  if (category < 0 || category > 2) category = 3;
  // Callers count positions from 0 and the lookup from 1, so position 0 asks for entry 1.
  return TakeEntry(links->LookupColiseumRanking(board, category, position + 1), detail, pending, false);
}

bool FetchZuvazeRankingDetail(tl_int32 position, RankingDetailData* detail, bool* pending) {
  return TakeEntry(links->LookupZuvazeRanking(position + 1), detail, pending, false);
}

bool FetchRevengeRankingDetail(RankingDetailData* detail, tl_int32 position, bool* pending) {
  // The true makes a claimed but absent detail a final failure, so the caller stops asking. Note
  // that this fetch takes the detail object before the position.
  return TakeEntry(links->LookupRevengeRanking(position + 1), detail, pending, true);
}

void ShowMagicSlotIcons(EzMenu::EzMenuDialog* target, const tl_wchar* atlasName, const EquipMagicData* magic,
                        tl_int32 capacity) {
  if (!target) return;
  std::vector<MagicSlot> spells;
  tl_int32 free = 0;
  if (magic) {
    magic->CollectMagicUses(spells);
    // May be negative when the given capacity is below the slots in use. Capacity 2 with 3 slots
    // used gives -1, and with three spells only frames 0 and 1 show. Without a magic block both
    // counts stay 0 and every plate, icon and frame is hidden.
    free = capacity < 0 ? magic->FreeAttunementSlots(nullptr) : capacity - magic->UsedAttunementSlots();
  }
  const tl_int32 count = static_cast<tl_int32>(spells.size());
  EzMenu::detail::EzMenuSystemImpl* system = target->GetMenuSystem();
  // Without an atlas the icons are hidden, while plates and frames still follow the spells.
  const EzMenu::EzMenuDialog* atlas = system && atlasName ? system->FindDialog(atlasName) : nullptr;
  for (tl_int32 n = 0; n < EquipMagicData::kSlots; ++n) {
    tl_int32 iconId = -1;
    if (n < count) iconId = MagicIconOf(spells[static_cast<size_t>(n)].magicId);
    tl_wchar name[32];
    TLFormatW(name, 32, u"icon_plate_0_%d", n);
    // The plate needs only an id other than -1, but the icon below needs at least 1, so an id of 0
    // shows a plate without an icon.
    ShowObject(target, name, iconId != -1);
    TLFormatW(name, 32, u"icon0_%d", n);
    if (EzMenu::EzMenuDlgObj* icon = target->FindDlgObj(name)) {
      const EzMenu::EzMenuDlgObj* sprite = atlas && iconId >= 1 ? FindEquipIconObject(iconId, atlas) : nullptr;
      // The icon shows only if the copy succeeds; otherwise it is hidden, so no picture from an
      // earlier call remains visible.
      icon->SetVisible(sprite && CopySpriteSource(sprite, icon->GetShape()));
    }
    TLFormatW(name, 32, u"icon_frame0_%d", n);
    ShowObject(target, name, n < count + free);
  }
}

tl_int32 MagicIconOf(tl_int32 magicId) {
  const MagicParamRef row(magicId);
  return row.row ? row.row.S16(kMagicIconId, -1) : -1;
}

tl_int32 SpellUseDivisor(const PlayerGameData* player) {
  if (!player) return 3;
  // The bytes are joined lowest first, so neither alignment nor the machine's byte order matters:
  // 3, 0, 0, 0 gives 3. The result can be 0, which a caller must check before dividing.
  const tl_uint8* d = player->displayRecord + PlayerGameData::kDisplayRecordSize - 4;
  return static_cast<tl_int32>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<tl_uint32>(d[3]) << 24);
}

void UpdatePlayerStatusTags(PlayerGameData& player) {
  MenuMsgTagMan* cache = MenuMsgTagMan::GetInstance();
  const SpecialEffect* effects = links->GetMenuEffectSet(player);
  if (cache) {
    cache->SetTagFloat(kStatusFloatTag, statusRecord.value, kNoColour);
    // The rate's truncated tenths of a per cent, rounded up to a whole per cent.
    cache->SetTagInt(kDiscoveryTag, GetItemDiscoveryPercent(effects, static_cast<tl_float32>(player.param.humanity)),
                     kNoColour);
  }
  EquipMagicData* magic = player.equipGameData.GetMagicData();
  // Stays 0 without a magic block or an owner, and is still sent below, so an earlier count does
  // not linger.
  tl_int32 slots = 0;
  if (magic) {
    const PlayerGameData* owner = magic->GetOwnerPlayer();
    // The count is asked for the magic block's owner, not for the player passed in.
    if (owner) slots = GetGameDataLinks().GetMagicSlotCount(*owner, effects);
  }
  if (cache) cache->SetTagInt(kSlotCountTag, slots, kNoColour);
  // Runs even without the tag cache, since it needs only the tag manager.
  FillAttunedSpellUseTags(player);
}

void FillAttunedSpellUseTags(PlayerGameData& player) {
  const EquipMagicData* magic = player.equipGameData.GetMagicData();
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!magic || !tags) return;
  std::vector<MagicSlot> spells;
  magic->CollectMagicUses(spells);
  const tl_int32 divisor = SpellUseDivisor(&player);
  for (tl_int32 n = 0; n < EquipMagicData::kSlots; ++n) {
    const tl_int32 tag = kSpellUsesTag + n;
    if (tag > MenuMsgTagMan::kRows - 1) break;
    // Starts empty and is sent for each tag reached, so slots past the last spell, spells without
    // a row and spent spells lose their old text.
    MsgText text;
    tl_wchar uses[32] = {};
    if (n < static_cast<tl_int32>(spells.size())) {
      const MagicParamRef row(spells[static_cast<size_t>(n)].magicId);
      // The test for a row comes first because -1 is also the fallback value; a missing row must
      // not pass for unlimited uses.
      if (row.row && row.row.S16(kMagicUses, -1) == -1) {
        if (MsgMan* msg = MsgMan::GetInstance()) text = msg->GetMenuCommon(1000);
      } else if (row.row && divisor != 0 && tags->GetTagCapacity(tag) > 0) {
        // Divided as floats and truncated; a display record without a divisor shows none.
        // Only a tag with a buffer of its own takes text made here.
        const tl_int32 u = static_cast<tl_int32>(static_cast<tl_float32>(magic->CountMagicUses(row)) / static_cast<tl_float32>(divisor));
        const tl_int32 m = static_cast<tl_int32>(static_cast<tl_float32>(magic->TotalMaxUses(row)) / static_cast<tl_float32>(divisor));
        // With a divisor of 3, 7 uses of 12 print as 2/4. Two uses left truncate to 0 and show
        // nothing, although the raw count is not yet zero.
        if (u > 0 && TLFormatW(uses, 32, u"%d/%d", u, m) > 0) text = MsgText(uses);
      }
    }
    tags->SetTagText(tag, text);
  }
}

}  // namespace NS_ZARN
