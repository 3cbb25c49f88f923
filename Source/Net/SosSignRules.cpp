/*
 * Answers the rules for summon signs from a fixed type table and a snapshot of the player's
 * situation. BuildSosSlotTable opens one group of slots and then spends them on the counted
 * summons; IsSosKindVisible and SosKindMask only read the finished table, so it has to be built
 * first. The level and effect lookups depend on the type table alone. SosRateLimits stands apart:
 * its per-type level and timers are the only state here that lasts between calls.
 */
#include "Source/Net/SosSignRules.h"

#include <initializer_list>

namespace NS_ZARN {

namespace {

// The row index is the sign type, and the switches and bit masks below use those numbers as
// literals, so rows can't be reordered or inserted. Raise also finds the keyed types through the
// fifth column: key 3 reaches type 1, key 0 type 7 and key 11 type 11.
constexpr SosSignType kTypes[kSosSignTypeCount] = {
    {"白召喚", 0, 1, 1, 1, 0, 0, -1, 100},
    {"吸魂鬼", 0, 6, 2, 3, 0, 1, -3, -1},
    {"赤召喚", 0, 1, 2, 2, 0, 2, -2, 101},
    {"探知　", 1, 6, 12, 4, 0, 6, -4, -1},
    {"白救援", 2, 4, 1, 5, 0, 6, -1, -1},
    {"黒救援", 2, 4, 2, 6, 0, 6, -2, -1},
    {"ニト侵", 0, 6, 2, 7, 1, 0, -7, -1},
    {"ニト招", 3, 9, 0, 0, 0, 3, 0, 104},
    {"盗賊団", 2, 6, 2, 8, 2, 2, -3, -1},
    {"王母弟", 2, 6, 2, 9, 3, 4, -3, -1},
    {"ドラ　", 0, 1, 2, 10, 4, 0, -10, 106},
    {"賞金首", 0, 6, 2, 11, 5, 4, -11, -1},
    {"闘技場１対１B", 4, 6, 13, 12, 0, 5, -12, -1},
    {"闘技場２対２A2", 4, 6, 13, 13, 0, 5, -12, -1},
    {"闘技場２対２B1", 4, 6, 13, 14, 0, 5, -12, -1},
    {"闘技場２対２B2", 4, 6, 13, 15, 0, 5, -12, -1},
    {"闘技場バトルロイヤルB", 4, 6, 13, 16, 0, 5, -12, -1},
    {"闘技場バトルロイヤルC", 4, 6, 13, 17, 0, 5, -12, -1},
    {"闘技場バトルロイヤルD", 4, 6, 13, 18, 0, 5, -12, -1},
};

// Upper bounds are inclusive, so under level rule 5 levels 51 and 100 match while 100 and 101 do
// not.
tl_int32 LevelBand(tl_int32 level) {
  if (level <= 50) return 0;
  if (level <= 100) return 1;
  if (level <= 200) return 2;
  return 3;
}

bool AnySlotOpen(const SosSlotTable& t, tl_int32 from, tl_int32 to) {
  for (tl_int32 s = from; s <= to; ++s) {
    if (t.IsOpen(s)) return true;
  }
  return false;
}

// Each of `count` summons takes the first open slot of the list.
void TakeSlots(SosSlotTable& t, tl_int32 type, tl_int32 count, std::initializer_list<tl_int32> slots) {
  // A summon that finds no open slot is dropped without a trace. With slots 2, 4 and 5 open, two
  // summons using the list {4, 3, 2} take 4 and then 2; a third takes nothing.
  for (tl_int32 n = 0; n < count; ++n) {
    for (tl_int32 s : slots) {
      if (t.state[s] == kSosSlotOpen) {
        t.state[s] = kSosSlotTaken;
        t.takenBy[s] = type;
        break;
      }
    }
  }
}

}  // namespace

const SosSignType* GetSosSignType(tl_int32 type) {
  return type >= 0 && type < kSosSignTypeCount ? &kTypes[type] : nullptr;
}

tl_int32 SosSignEffect(tl_int32 type, tl_int32 vowType) {
  const SosSignType* t = GetSosSignType(type);
  if (!t || !(t->flags & 1)) return -1;
  // Type 0 alone depends on the covenant: value 3 gives 118 in place of the table's 100.
  return type == 0 && vowType == 3 ? 118 : t->effect;
}

bool SosCheckLevel(tl_int32 type, tl_int32 my, tl_int32 sign, bool byDefault) {
  const SosSignType* t = GetSosSignType(type);
  if (!t) return byDefault;
  // Divisions truncate. For a sign of level 100, rule 0 accepts 80 to 120, rule 1 accepts 90 and
  // up, rule 2 accepts 80 and up, and rule 4 accepts 30 to 120. Rule 3 has the width of rule 0 but
  // measures it from the player's own level.
  switch (t->levelRule) {
    case 0: return sign - sign / 10 - 10 <= my && my <= sign + sign / 10 + 10;
    case 1: return my >= sign - sign / 10;
    case 2: return my >= sign - sign / 10 - 10;
    case 3: return my - my / 10 - 10 <= sign && sign <= my + my / 10 + 10;
    case 4: return my <= sign + sign / 10 + 10 && my >= sign - sign / 5 - 50;
    case 5: return LevelBand(my) == LevelBand(sign);
    default: return byDefault;
  }
}

SosSlotTable BuildSosSlotTable(const SosSituation& s) {
  SosSlotTable t;
  for (tl_int32& state : t.state) state = kSosSlotClosed;
  t.guest = s.guest;
  t.inMultiplay = s.inMultiplay;
  // The two flags are copied before this return because type 7 is decided by the guest flag alone,
  // even when every slot is closed.
  if (!s.available || s.regionClosed || s.guest) return t;
  const bool* st = s.states;
  auto open = [&t](std::initializer_list<tl_int32> slots) {
    for (tl_int32 slot : slots) t.state[slot] = kSosSlotOpen;
  };
  const bool s191or189 = st[kSosState191] || st[kSosState189];
  // Only the first matching branch opens slots, so the order of the tests is a priority.
  if (st[kSosState209] || st[kSosState222]) {
    open({6});
  } else if (st[kSosState211] || st[kSosState224]) {
    open({7, 8, 9});
  } else if (st[kSosState215] || st[kSosState228]) {
    open({10, 11, 12});
  } else if (s.typeCount[10] > 0) {
    open({0});
  } else if (s191or189 && st[kSosState185]) {
    open({2, 4, 5});
  } else if (s191or189) {
    open({2, 5, 1});
  } else if (st[kSosState185]) {
    open({2, 4, 3});
  } else {
    open({2, 0, 1});
  }
  // Types 12 to 18 own slots 6 to 12 one to one, so a second summon of the same type takes
  // nothing.
  for (tl_int32 type = 12; type <= 18; ++type) TakeSlots(t, type, s.typeCount[type], {type - 6});
  // Each call sees what the earlier ones left. Types 6, 9 and 8 try slot 2 last, since types 11
  // and 1 can use no other: with 1, 2 and 5 open, one type 9 takes 5 and a type 1 still gets 2.
  TakeSlots(t, 6, s.typeCount[6], {4, 3, 2});
  TakeSlots(t, 9, s.typeCount[9], {5, 2});
  TakeSlots(t, 8, s.typeCount[8], {5, 2});
  TakeSlots(t, 11, s.typeCount[11], {2});
  TakeSlots(t, 1, s.typeCount[1], {2});
  TakeSlots(t, 2, s.typeCount[2], {1, 0});
  TakeSlots(t, 0, s.typeCount[0], {1, 0});
  TakeSlots(t, 10, s.typeCount[10], {0});
  return t;
}

bool IsSosKindVisible(const SosSlotTable& t, tl_int32 type) {
  switch (type) {
    case 0:
    case 2: return t.IsOpen(0) || t.IsOpen(1);
    case 1:
    case 11: return t.IsOpen(2);
    case 6: return AnySlotOpen(t, 2, 4);
    case 7: return !t.guest;
    case 8:
    case 9: return t.IsOpen(2) || t.IsOpen(5);
    case 10: return t.IsOpen(0) && !t.inMultiplay;
    case 12: return t.IsOpen(6);
    case 13:
    case 14:
    case 15:
    case 16:
    // These types are visible through any slot from their own up to 12, whereas SosKindMask keeps
    // their bit only for their own slot. Type 13 with just slot 9 open is visible here but masked
    // there.
    case 17: return t.IsOpen(12) || AnySlotOpen(t, type - 6, 11);
    case 18: return t.IsOpen(12);
    default: return false;
  }
}

tl_uint32 SosKindMask(const SosSlotTable& t) {
  // Starts full and only loses bits, so bits 19 to 31, which belong to no type, stay set.
  tl_uint32 mask = 0xFFFFFFFFu;
  for (tl_int32 slot = 6; slot <= 12; ++slot) {
    if (!t.IsOpen(slot)) mask &= ~(1u << (slot + 6));
  }
  if (!t.IsOpen(2)) {
    if (!t.IsOpen(3) && !t.IsOpen(4)) mask &= ~(1u << 6);
    if (!t.IsOpen(5)) mask &= ~((1u << 8) | (1u << 9));
    mask &= ~((1u << 1) | (1u << 11));
  }
  if (!t.IsOpen(0) && !t.IsOpen(1)) mask &= ~((1u << 0) | (1u << 2));
  if (!(t.IsOpen(0) && !t.inMultiplay)) mask &= ~(1u << 10);
  if (t.guest) mask &= ~(1u << 7);
  mask &= ~((1u << 3) | (1u << 4) | (1u << 5));
  return mask;
}

// A raise restarts both timers rather than adding to them, even at the top level. Higher levels
// limit for longer and cool down faster: level 3 gives 20 * 60 = 1200 and 8 * 60 = 480 seconds
// with the default coefficient.
void SosRateLimits::RaiseType(tl_int32 type) {
  if (!Valid(type) || !IsKeyed(type)) return;
  if (level_[type] < kMaxLevel) ++level_[type];
  const tl_int32 lv = level_[type];
  const tl_float32 limit = lv <= 2 ? 15.0f : lv <= 5 ? 20.0f : lv <= 8 ? 25.0f : 30.0f;
  const tl_float32 cool = lv <= 2 ? 10.0f : lv <= 5 ? 8.0f : lv <= 8 ? 5.0f : 3.0f;
  limit_[type] = limit * coefficient;
  coolDown_[type] = cool * coefficient;
}

void SosRateLimits::Raise(tl_int32 summonKey) {
  for (tl_int32 type = 0; type < kSosSignTypeCount; ++type) {
    if (IsKeyed(type) && kTypes[type].summonKey == summonKey) RaiseType(type);
  }
}

void SosRateLimits::ClearType(tl_int32 type) {
  if (!Valid(type)) return;
  level_[type] = 0;
  limit_[type] = 0.0f;
  coolDown_[type] = 0.0f;
}

void SosRateLimits::Clear() {
  for (tl_int32 type = 0; type < kSosSignTypeCount; ++type) ClearType(type);
}

void SosRateLimits::Update(tl_float32 dt, const bool present[kSosSignTypeCount]) {
  for (tl_int32 type = 0; type < kSosSignTypeCount; ++type) {
    // Both timers stand still while a summon or member of the type is present.
    if (!IsKeyed(type) || present[type]) continue;
    if (limit_[type] > 0.0f) {
      limit_[type] -= dt;
    } else {
      // The cooldown starts only once the limit has run out, and the level is kept until it ends,
      // so a raise in between continues from that level.
      coolDown_[type] -= dt;
      if (coolDown_[type] <= 0.0f) ClearType(type);
    }
  }
}

bool SosRateLimits::Refuses(tl_int32 type) const {
  return Valid(type) && level_[type] > 0 && limit_[type] > 0.0f;
}

}  // namespace NS_ZARN
