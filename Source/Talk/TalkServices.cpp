/*
 * Reads and writes the local player's data by a numeric kind and offers small lookups for items,
 * gestures and bonfires. The getter and setter share the same kind numbers and covenant helpers,
 * so a change to the numbering must be made in both. Apart from two constants, the file keeps no
 * state: data comes in as a pointer, and the bonfire and restore functions find their service on
 * each call and answer 0 or false without it.
 */
#include "Source/Talk/TalkServices.h"

#include "Source/Event/NpcTalkIns.h"
#include "Source/Event/TalkLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/ZarnNetBonfireDb.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kMaxSoul = PlayerGameData::kMaxSoul;

// Takes 64 bits so that the comparison happens before narrowing: a total beyond the 32-bit range
// becomes kMaxSoul instead of wrapping, and -5 becomes 0.
tl_int32 ClampSoul(tl_int64 value) {
  return static_cast<tl_int32>(value < 0 ? 0 : (value > kMaxSoul ? kMaxSoul : value));
}

// The counter of the current covenant (types 3..9 use counter type - 3), or -1.
tl_int32 CurrentCovenantCounter(const PlayerGameData& data) {
  // Type 5 gives counter 2. The types outside 3..9 have no counter, so callers must test for -1
  // before indexing.
  const tl_int32 type = data.param.VowType;
  return type >= 3 && type <= 9 ? type - 3 : -1;
}

// Does no range check; the callers pass 0..6, either from CurrentCovenantCounter after the -1 test
// or from a kind already checked against its range.
tl_int32 CounterPoints(const PlayerGameData& data, tl_int32 counter) { return data.param.VowPoint[counter]; }

}  // namespace

tl_int32 GetCovenantRank(tl_int32 points) { return PlayerGameData::VowRankOfPoints(points); }

tl_int32 GetPlayerGameDataValue(const PlayerGameData* data, tl_int32 kind) {
  if (!data) return 0;
  const PlayerParamRecord& p = data->param;
  switch (kind) {
    case 0: return p.vitality;
    case 1: return p.willpower;
    case 2: return p.endurance;
    case 3: return p.strength;
    case 4: return p.dexterity;
    case 5: return p.magic;
    case 6: return p.faith;
    case 7: return 0;
    case 8: return p.Soul;
    case 9: return ClampSoul(p.TotalGetSoul);
    case 10: return p.humanity;
    case 11: return p.VowType;
    case 12: return p.Gender;
    case 13: return p.CoopPlaySuccessCount;
    case 14: return p.ThiefInvadePlaySuccessCount;
    case 15: {
      const tl_int32 counter = CurrentCovenantCounter(*data);
      return counter < 0 ? 0 : CounterPoints(*data, counter);
    }
    case 16: {
      const tl_int32 counter = CurrentCovenantCounter(*data);
      return counter < 0 ? 0 : GetCovenantRank(CounterPoints(*data, counter));
    }
    default:
      // Kind 19 reads the points of counter 2, and kind 26 gives the rank for that same counter,
      // which belongs to covenant type 5.
      if (kind >= 17 && kind <= 23) return CounterPoints(*data, kind - 17);
      if (kind >= 24 && kind <= 30) return GetCovenantRank(CounterPoints(*data, kind - 24));
      return 0;
  }
}

tl_int32 SetPlayerGameDataValue(tl_int32 value, tl_int32 kind, PlayerGameData* data) {
  if (!data) return value;
  PlayerParamRecord& p = data->param;
  switch (kind) {
    case 0: return p.vitality = value;
    case 1: return p.willpower = value;
    case 2: return p.endurance = value;
    case 3: return p.strength = value;
    case 4: return p.dexterity = value;
    case 5: return p.magic = value;
    case 6: return p.faith = value;
    case 7: return p.luck = value;
    case 8:
      data->SetSoul(value);
      // Read back after the call, because SetSoul decides what is stored; the answer is the stored
      // value, not the one asked for.
      return p.Soul;
    case 9:
      p.TotalGetSoul = ClampSoul(value);
      return static_cast<tl_int32>(p.TotalGetSoul);
    case 10: return p.humanity = value;
    case 11:
      // The field is a byte, so the answer is the narrowed value: 260 would be stored and returned
      // as 4.
      p.VowType = static_cast<tl_uint8>(value);
      return p.VowType;
    case 15: {
      const tl_int32 counter = CurrentCovenantCounter(*data);
      // Without a covenant that has a counter nothing is stored, and the value comes back as
      // given.
      if (counter < 0) return value;
      data->SetVowPoint(counter, value);
      return CounterPoints(*data, counter);
    }
    default:
      if (kind >= 17 && kind <= 23) {
        data->SetVowPoint(kind - 17, value);
        return CounterPoints(*data, kind - 17);
      }
      return value;  // read-only and unknown kinds are ignored
  }
}

// Category 0 is a real answer, for kind 0, so an unknown kind needs -1 to be told apart.
tl_int32 GetItemCategoryOrInvalid(tl_int32 kind) {
  static const tl_int32 kCategories[4] = {0x00000000, 0x10000000, 0x20000000, 0x40000000};
  return kind >= 0 && kind <= 3 ? kCategories[kind] : -1;
}

tl_int32 GetItemCategory(tl_int32 kind) {
  const tl_int32 category = GetItemCategoryOrInvalid(kind);
  // Folds the unknown kinds into category 0: kind 7 gives the same answer as kind 0.
  return category == -1 ? 0 : category;
}

tl_int32 GetGestureIdByKind(tl_int32 kind) { return kind >= 0 && kind <= 19 ? kind + 22 : -1; }

tl_int32 GetNpcBonfireId(const NpcTalkIns* talk) { return talk ? talk->GetBonfireEntityId() : -1; }

tl_uint8 GetBonfireParentFlag(tl_int32 bonfireId) {
  ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
  return db ? static_cast<tl_uint8>(db->GetParentFlag(bonfireId)) : 0;
}
tl_uint8 GetBonfireValidFlag(tl_int32 bonfireId) {
  ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
  return db ? static_cast<tl_uint8>(db->GetEnabledFlag(bonfireId)) : 0;
}
// FieldTalkLinks has a member of the same name that hides this function, so it calls this one with
// the namespace spelled out; without that it would call itself.
tl_int32 GetBonfireLevel(tl_int32 bonfireId) {
  ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
  return db ? db->GetLevel(bonfireId) : 0;
}

bool RestorePlayer() {
  TalkEventLink* events = TalkLinks::GetEvent();
  // The work is done by the installed event link; with none installed the answer is false and
  // nothing changes.
  return events && events->ResetLocalPlayerState();
}

}  // namespace NS_ZARN
