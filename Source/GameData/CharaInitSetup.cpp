/*
 * Turns one parameter row into a character's starting state: statistics, souls, inventory and worn
 * equipment, then spells, goods, face and gestures. The full set-up and the preview share a core
 * that first strips the inventory and then adds and equips the row's pieces. The new-game and
 * debug starts reset the game-wide clear state, run the full set-up, and then lay a body-scale row
 * and the tendency values over the result. Steps write straight into the player's data, so their
 * order matters: a later step overrides an earlier one.
 */
#include "Source/GameData/CharaInitSetup.h"

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/ItemRows.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

using namespace charainit;

namespace {

// The index is the field's place in the row, the value is the equipment slot. The first two fields
// go to slots 1 and 3, the last two to slots 0 and 2, so the row names both right-hand weapons
// before the left-hand ones.
constexpr tl_int32 kWeaponSlotOfField[4] = {1, 3, 0, 2};
constexpr tl_int32 kSpellCount = 2;
constexpr tl_int32 kItemCount = 10;
constexpr tl_int32 kGiftRowBase = 2400;
constexpr tl_int32 kBodyScaleRowBase = 2100;
constexpr tl_int32 kFirstGoodsQuickSlot = 16;

void RefreshTrophies() {
  GameDataMan* man = GameDataMan::GetInstance();
  TrophyEquipData* trophies = man ? man->GetTrophyEquipData() : nullptr;
  if (trophies && trophies->refreshed == 0) trophies->Refresh();
}

// Adds one piece (or stacks it) and equips it in the slot; the slot changes only when
// the inventory took it.
void AddAndEquip(EquipGameData& equip, tl_int32 slot, tl_int32 category, tl_int32 id, tl_int32 count) {
  // No achievement is reported, and automatic quick-slot placement is off because the slot is
  // chosen here.
  const tl_int32 index = equip.AddItem(category, id, count, false, true);
  if (index >= 0) equip.SetSlot(slot, id, index, false);
}

void ApplyWeapons(EquipGameData& equip, const SoloRow& row) {
  tl_int32 ids[4];
  for (tl_int32 k = 0; k < 4; ++k) ids[kWeaponSlotOfField[k]] = row.S32(kWeapons + 4 * static_cast<tl_uint32>(k), -1);
  for (tl_int32 slot = 0; slot < 4; ++slot) {
    AddAndEquip(equip, slot, kItemWeapon, ids[slot] == -1 ? EquipGameData::kBareHand : ids[slot], 1);
  }
}

void ApplyAmmunition(EquipGameData& equip, const SoloRow& row) {
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_int32 slot = 4 + k;
    const tl_int32 id = row.S32(kAmmunition + 4 * static_cast<tl_uint32>(k), -1);
    const tl_int32 count = row.U16(kAmmunitionCounts + 2 * static_cast<tl_uint32>(k), 0);
    if (id > 0 && count != 0) {
      AddAndEquip(equip, slot, kItemWeapon, id, count);
    } else if (equip.GetSlotItemId(slot) != -1 || equip.GetSlotInventoryIndex(slot) != -1) {
      equip.SetSlot(slot, -1, -1, true);
    }
  }
}

void ApplyArmour(EquipGameData& equip, const SoloRow& row) {
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_int32 slot = 8 + k;
    tl_int32 id = row.S32(kProtectors + 4 * static_cast<tl_uint32>(k), -1);
    if (id == -1) id = EquipGameData::kNakedParts[k];
    // The last piece goes through AddItem. The other three add their entry directly, so they look
    // up the durability of a new piece and set the error code themselves.
    if (slot == 11) {
      AddAndEquip(equip, slot, kItemProtector, id, 1);
      continue;
    }
    const ProtectorParamRef p = itemrows::ProtectorRow(id);
    const DurabilityPair durability = {p.row ? p.row.U16(itemrows::kProtectorNewDurability, 0) : 0, 0};
    const tl_int32 index = equip.GetInventory().AddEntry(id, kItemProtector, 1, durability);
    if (index < 0) {
      equip.m_lastError = EquipGameData::kErrorNoRoom;
      continue;
    }
    equip.SetSlot(slot, id, index, false);
  }
}

void ApplyRings(EquipGameData& equip, const SoloRow& row) {
  for (tl_int32 k = 0; k < 2; ++k) {
    const tl_int32 slot = 13 + k;
    const tl_int32 id = row.S32(kRings + 4 * static_cast<tl_uint32>(k), -1);
    if (id >= 0) {
      AddAndEquip(equip, slot, kItemAccessory, id, 1);
    } else {
      equip.SetSlot(slot, -1, -1, true);
    }
  }
}

// Spells are packed from slot 0, since the slot number moves on only after a spell was accepted.
// With a first field of -1 and a second of 3000, spell 3000 lands in slot 0 and becomes the
// selected one. Old spells are cleared first, and uses are refilled last, once the slots have
// their final content.
void ApplyMagic(EquipGameData& equip, const SoloRow& row) {
  EquipMagicData* magic = equip.GetMagicData();
  if (!magic) return;
  magic->ClearAllMagic();
  tl_int32 slot = 0;
  tl_int32 first = -1;
  for (tl_int32 k = 0; k < kSpellCount; ++k) {
    const tl_int32 id = row.S32(kSpells + 4 * static_cast<tl_uint32>(k), -1);
    if (id < 0) continue;
    if (magic->SetMagicSlot(slot, id)) {
      if (first < 0) first = id;
      ++slot;
    }
  }
  if (first >= 0) magic->SelectMagic(first);
  magic->RefillMagicUses();
}

void AddItems(EquipGameData& equip, const SoloRow& row) {
  for (tl_int32 k = 0; k < kItemCount; ++k) {
    const tl_int32 id = row.S32(kItems + 4 * static_cast<tl_uint32>(k), -1);
    const tl_int32 count = row.U8(kItemCounts + static_cast<tl_uint32>(k), 0);
    // Goods without a row are left out. Automatic placement is on here, so AddItem may put
    // suitable goods into free quick slots.
    if (id < 0 || count == 0 || !itemrows::GoodsRow(id).row) continue;
    equip.AddItem(kItemGoods, id, count, false, false);
  }
}

// Steps 2 to 10 (the parts the preview shares), with the body scale and the effect
// reset when `full`.
void ApplyCommon(PlayerGameData& data, const CharaInitParamRef& row, bool stackFlag, bool full) {
  (void)stackFlag;
  EquipGameData& equip = data.equipGameData;
  ChrAsm& assembly = equip.GetAssembly();
  // Back to the first weapon and ammunition sets, so that slots 0 and 1 count as the weapons in
  // use when SetSlot runs further down.
  for (tl_int32& selection : assembly.selections) selection = 0;
  if (full) ChrBodyScale::LoadFromPercents(row, equip.GetBodyScale());
  const SoloRow& r = row.row;
  PlayerParam& p = data.param;
  p.SoulLv = r.S16(192, 1);
  p.vitality = r.U8(194, 0);
  p.willpower = r.U8(195, 0);
  p.endurance = r.U8(196, 0);
  p.strength = r.U8(197, 0);
  p.dexterity = r.U8(198, 0);
  p.magic = r.U8(199, 0);
  p.faith = r.U8(200, 0);
  p.luck = r.U8(201, 0);
  p.InitialHeroPoint = r.U8(202, 0);
  p.durability = r.U8(203, 0);
  // Has to follow the attribute writes above, so that the call works on the new row's values and
  // not on the former character's.
  GetGameDataLinks().ApplyDerivedStats(data);
  p.humanity = p.InitialHeroPoint;
  data.SetSoul(r.S32(kSoul, 0));
  p.TotalGetSoul = 0;
  p.PoisonResist = p.BloodResist = p.DiseaseResist = p.CurseResist = -1;
  p.BlockClearBonus = 0.0f;
  p.ClearItem = 0;
  p.ResvSoulSteal = 0;
  p.ResvSoulPenalty = 0;
  if (full) data.ClearSavedSpEffects();
  // Must come before the four steps below: it strips the whole inventory and would take the new
  // pieces with it.
  equip.UnequipAndRemoveAll();
  ApplyWeapons(equip, r);
  ApplyAmmunition(equip, r);
  ApplyArmour(equip, r);
  ApplyRings(equip, r);
}

}  // namespace

// Types outside 0 to 19 fall back to type 0. Type 3 gives part 1300 for a male and 3300 for a
// female.
tl_int32 HairPartId(bool male, tl_int32 hairType) {
  if (hairType < 0 || hairType >= kHairTypes) hairType = 0;
  return (male ? kMaleHairBase : kFemaleHairBase) + 100 * hairType;
}

// Inverse of HairPartId. For a female, part 3200 gives 2; part 3250 gives -1 because it is not on
// a step of 100, and part 5000 gives -1 because type 20 is past the end.
tl_int32 HairTypeOfPart(bool male, tl_int32 partId) {
  const tl_int32 base = male ? kMaleHairBase : kFemaleHairBase;
  const tl_int32 offset = partId - base;
  if (offset < 0 || offset % 100 != 0 || offset / 100 >= kHairTypes) return -1;
  return offset / 100;
}

void ApplyCharaInitParam(PlayerGameData* data, const CharaInitParamRef& row, bool stackFlag) {
  RefreshTrophies();
  if (!data || !row.row) return;
  ApplyCommon(*data, row, stackFlag, true);
  ApplyMagic(data->equipGameData, row.row);
  AddItems(data->equipGameData, row.row);
  const tl_int32 faceRow = row.row.S32(kFaceRow, 0);
  if (faceRow > 0) ApplyFaceParamRow(*data, faceRow, false);
  GestureEquipData* gestureSlots = data->equipGameData.GetGestureEquipData();
  GestureGameData* gestures = data->GetGestures();
  // Equipment blocks of players who are not local are built without gesture slots, so both objects
  // are checked. Old gestures are forgotten first so that none carry over from the former
  // character.
  if (gestureSlots && gestures) {
    gestures->ForgetAll();
    gestureSlots->SetFromInitParam(gestures, &row);
  }
}

// Leaves body scale, saved effects, face and gestures as they are. The gift goes in before spells
// and goods, while a real new game adds it after them.
void ApplyCharaInitParamPreview(PlayerGameData* data, const CharaInitParamRef& row, tl_int32 giftIndex) {
  if (!data || !row.row) return;
  ApplyCommon(*data, row, false, false);
  if (giftIndex >= 0 && giftIndex < 100) {
    CharaInitParamRef gift;
    gift.Set(kGiftRowBase + giftIndex);
    if (gift.row) ApplyCharaInitGift(*data, gift, true);
  }
  ApplyMagic(data->equipGameData, row.row);
  AddItems(data->equipGameData, row.row);
}

// A gift is one ring or the first goods field, and a ring wins: it goes to slot 13 in place of the
// row's ring, and the goods are not looked at. Goods reach a quick slot only when the caller asks
// for it or the flag bit of their row allows it.
void ApplyCharaInitGift(PlayerGameData& data, const CharaInitParamRef& gift, bool equip) {
  if (!gift.row) return;
  EquipGameData& block = data.equipGameData;
  const tl_int32 ring = gift.row.S32(kRings, -1);
  if (ring > 0) {
    AddAndEquip(block, 13, kItemAccessory, ring, 1);
    return;
  }
  const tl_int32 id = gift.row.S32(kItems, -1);
  const tl_int32 count = gift.row.U8(kItemCounts, 0);
  if (id < 0 || count == 0) return;
  const GoodsParamRef goods = itemrows::GoodsRow(id);
  if (!goods.row) return;
  const tl_int32 index = block.AddItem(kItemGoods, id, count, false, true);
  if (index < 0) return;
  if (equip || itemrows::GoodsBit(goods, itemrows::kGoodsFlags68, 6)) block.SetSlot(kFirstGoodsQuickSlot, kItemGoods | id, index, false);
}

// A change of gender keeps the hair type and swaps the part: male part 1300 is type 3 and becomes
// female part 3300. Gender is written last because the old value is needed to read the old part. A
// part that is not in the old gender's table stays as it is.
void ApplyCharaInitGender(const CharaInitParamRef& row, PlayerGameData& data) {
  if (!row.row) return;
  const bool male = row.row.U8(kMale, 0) == 1;
  const tl_uint8 gender = male ? 1 : 0;
  if (gender != data.param.Gender) {
    EquipGameData& equip = data.equipGameData;
    const tl_int32 part = equip.GetSlotItemId(ChrAsm::kSlotHair);
    const tl_int32 type = HairTypeOfPart(data.param.Gender == 1, part);
    if (type >= 0) {
      equip.SetSlot(ChrAsm::kSlotHair, HairPartId(male, type), -1, true);
      data.param.HairType = static_cast<tl_uint8>(type);
    }
  }
  data.param.Gender = gender;
}

void ApplyFaceParamRow(PlayerGameData& data, tl_int32 faceRowId, bool keepHair) {
  FaceGenParamRef face;
  face.Set(faceRowId);
  FaceData& block = data.faceData;
  for (tl_int32 i = 0; i < 50; ++i) {
    block.Shape()[i] = face.GetA(i);
    block.Texture()[i] = face.GetB(i);
  }
  for (tl_int32 c = 0; c < 3; ++c) {
    // Bytes become fractions of 1: 51 gives 0.2, and a missing value counts as 255 and gives 1.0.
    block.SetHair(c, static_cast<tl_float32>(face.row.U8(102 + static_cast<tl_uint32>(c), 255)) / 255.0f);
    block.SetEye(c, static_cast<tl_float32>(face.row.U8(105 + static_cast<tl_uint32>(c), 255)) / 255.0f);
  }
  block.SetHair(3, 1.0f);
  block.SetEye(3, 1.0f);
  if (keepHair) return;
  tl_int32 type = face.row.U8(100, 0);
  if (type >= kHairTypes) type = 0;
  data.equipGameData.SetSlot(ChrAsm::kSlotHair, HairPartId(data.param.Gender == 1, type), -1, true);
  data.param.HairType = static_cast<tl_uint8>(type);
}

void ApplyCharaInitFace(PlayerGameData& data, const CharaInitParamRef& row) {
  const tl_int32 faceRow = row.row ? row.row.S32(kFaceRow, 0) : 0;
  if (faceRow > 0) ApplyFaceParamRow(data, faceRow, false);
}

void ApplyCharaInitTendency(tl_int32 rowId) {
  GameDataMan* man = GameDataMan::GetInstance();
  QwcData* qwc = man ? man->GetQwcData() : nullptr;
  if (!qwc) return;
  CharaInitParamRef row;
  row.Set(rowId);
  if (!row.row) return;
  qwc->character.x = row.row.S16(kTendency, 0);
  qwc->character.y = row.row.S16(kTendency + 2, 0);
}

// Kind 1 leaves at once. For kinds 0 and 2 the game-wide resets happen even without player data,
// but the tendency step at the end does not.
void StartNewCharacter(PlayerGameData* data, tl_int32 kind, tl_int32 rowId) {
  if (kind != 0 && kind != 2) return;
  GameDataMan* man = GameDataMan::GetInstance();
  if (man) {
    man->ResetClearState();
    man->ClearProfileState();
    man->m_fullRecover = 1;
  }
  if (!data) return;
  CharaInitParamRef row;
  row.Set(rowId);
  ApplyCharaInitParam(data, row, true);
  CharaInitParamRef scale;
  scale.Set(kBodyScaleRowBase + data->param.Appearance);
  // Replaces the factors that ApplyCharaInitParam just loaded from the character row, so it has to
  // run after it. Without a row for this appearance those factors stay.
  if (scale.row) ChrBodyScale::LoadFromPercents(scale, data->equipGameData.GetBodyScale());
  if (kind == 0) {
    // Only a new game hands out a gift: gift 5 reads row 2405, and numbers from 100 on give
    // nothing.
    if (data->param.Gift < 100) {
      CharaInitParamRef gift;
      gift.Set(kGiftRowBase + data->param.Gift);
      if (gift.row) ApplyCharaInitGift(*data, gift, false);
    }
    data->param.ChrType = 8;
  }
  ApplyCharaInitTendency(rowId);
}

// The row id is answered even when no player data was found, and the tendency step runs in that
// case too.
tl_int32 StartDebugCharacter(const TLSystemProperties* properties) {
  if (!properties) {
    TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
    properties = runtime ? runtime->GetSystemProperties() : nullptr;
  }
  const tl_int32 rowId = properties ? properties->GetInt(u"Game.InitEquipParamId", kDebugRowDefault) : kDebugRowDefault;
  GameDataMan* man = GameDataMan::GetInstance();
  if (man) {
    man->ResetClearState();
    man->ClearProfileState();
    man->m_fullRecover = 1;
  }
  PlayerGameData* data = man ? man->GetLocalPlayerGameData() : FindLocalPlayerGameData();
  if (data) {
    CharaInitParamRef row;
    row.Set(rowId);
    ApplyCharaInitParam(data, row, true);
    CharaInitParamRef scale;
    scale.Set(kBodyScaleRowBase + data->param.Appearance);
    if (scale.row) ChrBodyScale::LoadFromPercents(scale, data->equipGameData.GetBodyScale());
  }
  ApplyCharaInitTendency(rowId);
  return rowId;
}

void ApplyDebugCharaInitRow(tl_int32 rowId) {
  PlayerGameData* data = FindLocalPlayerGameData();
  if (!data) return;
  CharaInitParamRef row;
  row.Set(rowId);
  if (!row.row) return;
  // The old gender is still in place during the set-up, so the face's hair comes from the old
  // gender's table. The gender step then moves it across, from 1200 to 3200 for instance.
  ApplyCharaInitParam(data, row, false);
  ApplyCharaInitGender(row, *data);
  ApplyCharaInitTendency(rowId);
}

}  // namespace NS_ZARN
