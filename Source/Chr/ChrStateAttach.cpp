// The attachments a character's special effects ask for through their visual rows:
// condition effects and sounds, camouflage, weapon enchantments and the shinpansha effect.
#include <cstring>

#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

namespace {

// The row is plain bytes; copying them out avoids an unaligned or wrongly typed read at any
// offset.
tl_int32 VisI32(const tl_uint8* v, tl_int32 offset) {
  tl_int32 x;
  std::memcpy(&x, v + offset, 4);
  return x;
}
tl_int16 VisI16(const tl_uint8* v, tl_int32 offset) {
  tl_int16 x;
  std::memcpy(&x, v + offset, 2);
  return x;
}
tl_float32 VisF32(const tl_uint8* v, tl_int32 offset) {
  tl_float32 x;
  std::memcpy(&x, v + offset, 4);
  return x;
}

}  // namespace

// Byte 42 selects what the row asks for: condition effects and sounds, a weapon enchantment or the
// shinpansha effect. The weapon effect at offset 32 is handled after that choice and applies
// whatever the mode.
void ChrIns::ApplyEffectVisualRow(const SpecialEffectEntry& entry, const tl_uint8* v) {
  ChrAttachLinks& links = GetChrAttachLinks();
  const tl_uint8 mode = v[42], b46 = v[46], b47 = v[47];
  if (mode == 0) {
    tl_int32 e = VisI32(v, 0), start = VisI32(v, 8), end = VisI32(v, 16);
    if (e >= 0 && (b46 & 0x01)) {
      const tl_int32 variant = links.GetNpcVariantFlag(*this);
      if (variant != 0) e += variant == 1 ? 10000 : 10100;
    }
    if (b46 & 0x20) {
      if (floorHit) {
        const tl_uint32 m = links.GetFloorMapId(*this);
        const tl_int32 a = static_cast<tl_int32>(m >> 24), b = static_cast<tl_int32>((m >> 16) & 0xFF);
        // The sum works out as a * 100 + (b % 10) * 10: a = 12 and b = 31 give (12 - 3) * 100 +
        // 310 = 1210. Only ids that are set are moved, so -1 keeps meaning none.
        const tl_int32 offset = (a - b / 10) * 100 + b * 10;
        if (e >= 0) e += offset;
        if (start >= 0) start += offset;
        if (end >= 0) end += offset;
      } else {
        // Without a floor there is no map to derive the offset from, so the effect ids are
        // dropped; the sound ids stay.
        e = start = end = -1;
      }
    }
    const tl_int32 key = entry.effectId;
    // While this bit is set the slot is configured directly and the start ids at 8 and 12 are left
    // out. Otherwise the start pair goes along with the lasting and the end pair.
    if (stateFlags5 & 0x02) {
      if (ChrConditionSfxSeSlot* slot = attachSys.RequestConditionSfxSeSlot(key)) {
        slot->Set(false, VisI16(v, 36), e, VisI32(v, 4), VisI16(v, 40), end, VisI32(v, 20));
      }
    } else {
      attachSys.StartConditionSfxSe(key, VisI16(v, 36), e, VisI32(v, 4), VisI16(v, 38), start, VisI32(v, 12),
                                    VisI16(v, 40), end, VisI32(v, 20));
    }
  } else if (mode == 1 || mode == 2) {
    // An active state 95 suppresses weapon enchantments from visual rows.
    if (!specialEffect || !specialEffect->HasActiveState(95)) {
      attachSys.RequestWepEnchant(mode == 1 ? 0 : 1, VisI32(v, 0), VisI32(v, 4), v[43], (b47 & 1) != 0);
    }
  } else if (mode == 3) {
    attachSys.RequestShinpanshaHara();
  }
  const tl_int32 weaponEffect = VisI32(v, 32);
  if (weaponEffect >= 0 && IsPlayerIns()) {
    if (ChrAsm* asmRecord = static_cast<ChrAsm*>(GetChrAsm())) {
      // ApplyEffectVisuals sets both effect slots to -1 before walking the entries, so a weapon
      // effect lasts only as long as some row keeps asking for it.
      asmRecord->SetEquipId((b46 & 0x80) ? ChrAsm::kSlotEffectLeft : ChrAsm::kSlotEffectRight, weaponEffect);
    }
  }
}

// Goes straight to the row, past the hit-point, activity and group tests that ApplyEffectVisualsOf
// makes.
void ChrIns::ApplyEffectVisualRowOfKind3(const SpecialEffectEntry& entry) {
  if (entry.row.U8(321, 0) != 3) return;
  tl_int32 visualId = -1;
  const tl_uint8* v = nullptr;
  GetChrAttachLinks().GetEffectVisual(entry, visualId, v);
  if (v) ApplyEffectVisualRow(entry, v);
}

void ChrIns::UpdateStateAttachments() {
  // Leaving here also skips the clearing of the stateFlags5 bit below.
  if (IsSpecialChrType()) return;
  ChrAttachLinks& links = GetChrAttachLinks();
  if (chrType != 1 && chrType != 2 && chrType != 8 && chrType != 12) {
    const tl_uint8 attribute = GetCharaInitAttribute();
    // The soul-dead fade is asked for every frame; a fresh one answers 0, a running one 100.
    if (attribute >= 1 && attribute <= 3 && links.IsActionDead(*this) && !IsPlayerIns()) {
      if (attachSys.RequestSoulDead(false) == 100) {
        const bool first = attribute == 1;
        if (ChrConditionSfxSeSlot* a = attachSys.RequestConditionSfxSeSlot(10002)) {
          a->Set(false, 200, first ? 165 : 167, -1, -1, -1, -1);
        }
        if (ChrConditionSfxSeSlot* b = attachSys.RequestConditionSfxSeSlot(10003)) {
          b->Set(false, -1, first ? 166 : 168, -1, -1, -1, -1);
        }
      }
    }
  }
  attachSys.RequestActPnt(*this);
  if (IsPlayerIns()) {
    // The catalysts in the hands count only while casting.
    bool flagA = false, right = false, left = false;
    // A failed query counts as no catalyst, whatever it left in the flag.
    if (!links.GetHandWeaponFlags(*this, false, flagA, right)) right = false;
    if (!links.GetHandWeaponFlags(*this, true, flagA, left)) left = false;
    if ((right || left) && !links.IsCasting(*this)) right = left = false;
    if (ChrSorceryWepSlot* slot = attachSys.RequestSorceryWepSlot()) slot->Configure(right, left);
  }
  if (IsLocalPlayer() && !links.IsActionDead(*this)) {
    const bool first = links.HasActiveState(*this, 147);
    const bool second = links.IsCasting(*this) && links.CatalystTest(*this);
    attachSys.RequestLantern(second, first);
    attachSys.RequestResonanceMagic();
  }
  ApplyEffectVisuals();
  // Cleared only after the visuals were applied, because ApplyEffectVisualRow reads the bit;
  // clearing it earlier would send the start effects in this pass too.
  stateFlags5 = static_cast<tl_uint8>(stateFlags5 & ~0x02);
  for (tl_int32 i = 0; i < 4; ++i) {
    if (!Query136(i)) continue;
    if (ChrSingleOneshotSfxSlot* slot = attachSys.AddSingleOneshotSfxSlot()) slot->Configure((i & 1) ? 156 : 157);
  }
  // Each row lists one or two values for the slot, with -1 for no second one: index 2 posts 152
  // and 153, index 0 just 150.
  static const tl_int16 kSecondHand[4][2] = {{150, -1}, {151, -1}, {152, 153}, {154, 155}};
  for (tl_int32 i = 0; i < 4; ++i) {
    if (!Query137(i)) continue;
    for (tl_int16 dummy : kSecondHand[i]) {
      if (dummy < 0) continue;
      if (ChrSingleOneshotSfxSlot* slot = attachSys.AddSingleOneshotSfxSlot()) slot->Configure(dummy);
    }
  }
}

// The reset comes before the walk, so rows can fill the slots again. It does not depend on
// specialEffect, so a player without effects loses old weapon effects too.
void ChrIns::ApplyEffectVisuals() {
  if (IsPlayerIns()) {
    if (ChrAsm* asmRecord = static_cast<ChrAsm*>(GetChrAsm())) {
      asmRecord->SetEquipId(ChrAsm::kSlotEffectRight, -1);
      asmRecord->SetEquipId(ChrAsm::kSlotEffectLeft, -1);
    }
  }
  if (specialEffect) ApplyEffectVisualsOf(specialEffect->GetHead());
}

// Walks the entry list once. Camouflage is requested on the spot, group 0 rows are applied as they
// come, and groups 1 to 4 compete for one row each, applied after the walk. Rows of higher groups
// show nothing.
void ChrIns::ApplyEffectVisualsOf(const SpecialEffectEntry* head) {
  ChrAttachLinks& links = GetChrAttachLinks();
  struct Pick {
    const SpecialEffectEntry* entry = nullptr;
    const tl_uint8* visual = nullptr;
  } picks[5];
  // With no hit points left, only a player's entries of kind 3 still show.
  auto shows = [this](const SpecialEffectEntry& e) { return hp > 0 || (IsPlayerIns() && e.row.U8(321, 0) == 3); };
  for (const SpecialEffectEntry* e = head; e; e = e->next) {
    tl_int32 visualId = -1;
    const tl_uint8* v = nullptr;
    links.GetEffectVisual(*e, visualId, v);
    // Visual 69 is let through even when its entry is not active.
    if (!e->IsActive() && visualId != 69) continue;
    if (!v) continue;
    const tl_int32 group = v[44], priority = v[45];
    const tl_uint8 b46 = v[46], b47 = v[47];
    // Bit 0x08 asks for camouflage, and bit 0x10 grants it without the test for hostility to the
    // local player. A row refused here can still reach the branch below through bit 0x02 of byte
    // 47.
    if ((b46 & 0x08) && ((b46 & 0x10) || links.IsHostileToLocalPlayer(*this))) {
      tl_float32 nearD = 0.0f, farD = 1.0f;
      if (b47 & 0x02) {
        nearD = farD = links.GetFullCamouflageValue();
      } else if (b46 & 0x40) {
        nearD = 0.2f, farD = 0.4f;
      }
      attachSys.SetCamouflage(priority, nearD, farD, VisF32(v, 24), VisF32(v, 28), (b47 & 0x02) != 0);
      // Bit 0x04 marks a row that gives camouflage only, so its effects are not applied.
      if (b46 & 0x04) continue;
    } else if (b47 & 0x02) {
      attachSys.SetCamouflage(priority, 99999.0f, 99998.0f, 1.0f, 1.0f, true);
      if (b46 & 0x04) continue;
    }
    if (group == 0) {
      if (shows(*e)) ApplyEffectVisualRow(*e, v);
    } else if (group <= 4) {
      Pick& p = picks[group];
      // The lower priority number wins and a tie goes to the lower effect id, which makes the pick
      // independent of list order: priority 2 beats 5, and at equal priority id 100 beats 200.
      if (!p.entry || priority < p.visual[45] || (priority == p.visual[45] && e->effectId < p.entry->effectId)) {
        p.entry = e, p.visual = v;
      }
    }
  }
  for (tl_int32 g = 1; g <= 4; ++g) {
    // Only the winner is tested, so a winner that may not show leaves its group empty and no
    // runner-up steps in.
    if (picks[g].entry && shows(*picks[g].entry)) ApplyEffectVisualRow(*picks[g].entry, picks[g].visual);
  }
}

void ChrIns::RequestSignAndColiseumSlots() {
  if (!specialEffect || !IsLocalPlayer() || GetPlayerInsLinks().IsInMultiplay()) return;
  if (specialEffect->HasActiveState(188)) attachSys.RequestRescueSign(2);
  if (specialEffect->HasActiveState(190)) attachSys.RequestRescueSign(3);
  // States 209-218 (variant 1) and 222-231 (variant 0) post the coliseum entrant; the
  // listed ones also put out the signs of kinds 12 to 18 (209, 211, 215, 222, 224 and
  // 228 none).
  static const tl_int32 kSignStates[2][7] = {{210, 212, 213, 214, 216, 217, 218}, {223, 225, 226, 227, 229, 230, 231}};
  for (tl_int32 block = 0; block < 2; ++block) {
    const tl_int32 first = block == 0 ? 209 : 222;
    for (tl_int32 state = first; state <= first + 9; ++state) {
      if (!specialEffect->HasActiveState(state)) continue;
      for (tl_int32 k = 0; k < 7; ++k) {
        // The column gives the sign kind: state 212 sits in column 1 of the first row, so it asks
        // for kind 13 with variant 1. State 209 is not in the table and posts just the entrant.
        if (kSignStates[block][k] == state) attachSys.RequestRescueSignRow(block == 0 ? 1 : 0, 12 + k);
      }
      attachSys.RequestColiseumEntrant();
    }
  }
}

void ChrIns::RequestStatueSlot() {
  const tl_int32 statue = GetStatueState();
  if (statue != 1 && statue != 2) return;
  // The flag is written on every request that yields a slot, so a change between statue states 1
  // and 2 carries over.
  if (ChrStatueDeadSlot* slot = attachSys.RequestStatueDeadSlot()) slot->stoneFlag = statue == 2 ? 1u : 0u;
}

void ChrDamageLinks::StartSoulDead(ChrIns& chr) { chr.attachSys.RequestSoulDead(true); }

}  // namespace NS_ZARN
