// Routines several menu screens share: the three fetches of a ranking entry's detail for
// the ranking dialog, the twelve spell-slot icons of the status and equipment screens,
// and the message tags those screens print the player's item discovery, attunement slots
// and spell uses with. They keep no state of their own.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace EzMenu {
class EzMenuDialog;
}

namespace NS_ZARN {

class EquipMagicData;
class PlayerGameData;
class RankingDetailData;
class SpecialEffect;

// One position of a ranking board as the ranking database answers it: bit 0 of the flags
// an entry exists, bit 1 it carries a detail record (RankingDetailData::kDetailBytes).
struct RankingEntryRecord {
  static constexpr tl_uint8 kExists = 1;
  static constexpr tl_uint8 kHasDetail = 2;
  tl_uint8 flags = 0;
  const tl_uint8* detail = nullptr;
};

// What the helpers ask of the services above the menus: the ranking database's lookups
// (positions from 1) and the player's menu effect set. The base answers as a game without
// them does: no entries, no effect set.
class MenuHelperLinks {
 public:
  virtual ~MenuHelperLinks() {}
  // Default: never reached: no menu fetches a ranking row through these helpers (the
  // ranking screens read the boards through the online menus' link).
  virtual RankingEntryRecord LookupColiseumRanking(tl_int32 board, tl_int32 category, tl_int32 position) {
    return (void)board, (void)category, (void)position, RankingEntryRecord();
  }
  // Default: never reached (see LookupColiseumRanking).
  virtual RankingEntryRecord LookupZuvazeRanking(tl_int32 position) { return (void)position, RankingEntryRecord(); }
  // Default: never reached (see LookupColiseumRanking).
  virtual RankingEntryRecord LookupRevengeRanking(tl_int32 position) { return (void)position, RankingEntryRecord(); }
  virtual const SpecialEffect* GetMenuEffectSet(const PlayerGameData& player) { return (void)player, nullptr; }
};
MenuHelperLinks& GetMenuHelperLinks();
// Null restores the base.
void SetMenuHelperLinks(MenuHelperLinks* links);

// The status screens' record: a float (tag 32) and four values they keep for their texts.
struct MenuStatusRecord {
  tl_float32 value = 0.0f;
  tl_int32 values[4] = {};
};
MenuStatusRecord& GetMenuStatusRecord();

// True when the board holds an entry at the position (from 0). With its detail the detail
// goes into the object and pending is false once the detail is ready (its state word 2);
// otherwise pending is true and the caller asks again. Past the board's end: false, with
// pending untouched. A board outside 0..4 asks board 5, a category outside 0..2 category 3.
bool FetchColiseumRankingDetail(tl_int32 board, tl_int32 category, tl_int32 position, RankingDetailData* detail,
                                bool* pending);
bool FetchZuvazeRankingDetail(tl_int32 position, RankingDetailData* detail, bool* pending);
// The same, though an entry that claims a detail and has none answers false (pending
// false).
bool FetchRevengeRankingDetail(RankingDetailData* detail, tl_int32 position, bool* pending);

// The target's "icon_plate_0_n", "icon0_n" and "icon_frame0_n" (n = 0..11) for the spells
// attuned in the magic block: plate and icon for each spell with a Magic row (the icon
// only when the atlas, found by its name, holds the icon's sprite), the frame for the
// spells and the free slots. A capacity below 0 takes the player's own.
void ShowMagicSlotIcons(EzMenu::EzMenuDialog* target, const tl_wchar* atlasName, const EquipMagicData* magic,
                        tl_int32 capacity);
// The icon id of a spell's Magic row; -1 without a row.
tl_int32 MagicIconOf(tl_int32 magicId);

// Tags 31 (item discovery in per cent), 32 (the status record's float) and 54 (the
// attunement slots) through the menus' tag cache, so that unchanged values are not sent
// again; tags 216..227 the uses of the attuned spells ("%d/%d", the common text 1000 for
// unlimited spells, empty for none left).
void UpdatePlayerStatusTags(PlayerGameData& player);
// The divisor of a spell's shown uses: the last word of the player's display record; 3
// without a player.
tl_int32 SpellUseDivisor(const PlayerGameData* player);
// Of those, tags 216..227 alone.
void FillAttunedSpellUseTags(PlayerGameData& player);

}  // namespace NS_ZARN
