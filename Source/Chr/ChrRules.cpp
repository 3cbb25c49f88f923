/*
 * Answers questions about a character from its manager entry, type number and vow points, and
 * converts claims, look records and replay positions between fields and packed words. The
 * character tests read only the ChrIns they are given. SetClaims fills a claim list and
 * ResolveAgainst then settles it with another player's list, changing both through RemoveAt and
 * RemoveKey. Write and Read, like PackPosition and the two Unpack methods, are pairs that share
 * one layout, so a change to one side has to be made in the other.
 */
#include "Source/Chr/ChrRules.h"

#include <cstring>

#include "Source/Chr/ChrIns.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

tl_float32 RandomUnitFloat(SimpleRandom& random) { return random.NextFloat(); }

namespace {

// The cast turns -1 into 0xFFFFFFFF, so the single compare catches negative and too large types
// alike and the index stays inside the 15-entry table.
tl_uint32 TypeIndex(tl_int32 chrType) {
  const tl_uint32 t = static_cast<tl_uint32>(chrType);
  return t > 14 ? 14 : t;
}

}  // namespace

bool IsSpecialChrTypeValue(tl_int32 chrType) {
  static const bool kTable[15] = {false, false, false, true, true, false, false, false,
                                  false, false, true, true, false, false, false};
  return kTable[TypeIndex(chrType)];
}

bool IsChrType8Value(tl_int32 chrType) { return TypeIndex(chrType) == 8; }

bool IsChrInactive(const ChrIns& chr) {
  const WorldChrEntry* e = chr.GetEntry();
  if (!e) return true;
  if (e->IsDead() || e->IsHidden()) return true;
  if (e->IsGenerated() && !e->IsSuspended()) return true;
  if (e->state != WorldChrEntry::kStateActive) return true;
  // The action-flag block may be absent; the character then counts as having bit 21 clear.
  return e->actionFlags && (e->actionFlags->actionFlags[0] & (1u << 21)) != 0;
}

// Not the exact opposite of IsChrInactive: this one also needs bit 0x80 of stateFlags2, and it
// looks at neither the hidden flag nor action bit 21, so both can answer true for one character.
bool IsChrVisibleAndActive(const ChrIns& chr) {
  if (!(chr.stateFlags2 & 0x80)) return false;
  const WorldChrEntry* e = chr.GetEntry();
  if (!e || e->IsDead()) return false;
  if (e->IsGenerated() && !e->IsSuspended()) return false;
  return e->state == WorldChrEntry::kStateActive;
}

bool CanChrRespawn(const ChrIns& chr) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  if (!npc) return false;
  if (!npc->row) return true;
  return (npc->row.U8(328, 0) & 0x02) == 0;
}

tl_int32 GetVowRank(tl_uint8 points) {
  if (points < 10) return 0;
  if (points < 30) return 1;
  if (points < 80) return 2;
  return 3;
}

tl_int32 GetOwnVowRank(const ChrIns& chr) {
  return GetVowRank(static_cast<tl_uint8>(chr.GetVowPoints(chr.GetVowType())));
}

bool IsSpecialChrType(const ChrIns& chr) { return IsSpecialChrTypeValue(chr.chrType); }

void PlayerLookRecord::Init() {
  playerNo = -1;
  attributeA = 1;
  attributeB = 0;
  for (tl_int32& id : equipIds) id = -1;
  for (tl_float32& f : bodyScale) f = 0.0f;
}

tl_uint32 PlayerLookRecord::Write(tl_uint8 (&out)[112]) const {
  // No field covers bytes 6 and 7; clearing the buffer first makes them 0, so equal records give
  // equal bytes.
  std::memset(out, 0, sizeof(out));
  auto put32 = [&out](tl_uint32 at, tl_uint32 v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<tl_uint32>(i)] = static_cast<tl_uint8>(v >> (8 * i));
  };
  put32(0, static_cast<tl_uint32>(playerNo));
  out[4] = attributeA;
  out[5] = attributeB;
  for (tl_int32 i = 0; i < kEquipIds; ++i) put32(8 + 4 * static_cast<tl_uint32>(i), static_cast<tl_uint32>(equipIds[i]));
  put32(88, bodyScaleIdentity);
  for (tl_uint32 i = 0; i < 5; ++i) {
    tl_uint32 bits;
    // The copy carries the float's bit pattern; a cast would convert the value and lose the
    // fraction.
    std::memcpy(&bits, &bodyScale[i], 4);
    put32(92 + 4 * i, bits);
  }
  return 112;
}

void PlayerLookRecord::Read(const tl_uint8 (&in)[112]) {
  auto get32 = [&in](tl_uint32 at) {
    tl_uint32 v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<tl_uint32>(in[at + static_cast<tl_uint32>(i)]) << (8 * i);
    return v;
  };
  playerNo = static_cast<tl_int32>(get32(0));
  attributeA = in[4];
  attributeB = in[5];
  for (tl_int32 i = 0; i < kEquipIds; ++i) equipIds[i] = static_cast<tl_int32>(get32(8 + 4 * static_cast<tl_uint32>(i)));
  // The factors start at 92 because the word at 88 is the identity, which Write sends but Read
  // skips.
  for (tl_uint32 i = 0; i < 5; ++i) {
    const tl_uint32 bits = get32(92 + 4 * i);
    std::memcpy(&bodyScale[i], &bits, 4);
  }
}

bool IsThrowAttackerState(tl_uint8 state) { return state == 1 || state == 3 || state == 5; }
bool IsThrowDefenderState(tl_uint8 state) { return state == 2 || state == 4 || state == 6; }
bool IsThrowEscapeState(tl_uint8 state) { return state == 3 || state == 4; }

// ---- claims

void ClaimRecord::SetClaims(tl_int32 count, const tl_uint32* claims) {
  count_ = 0;
  for (tl_int32 i = 0; i < count && claims && count_ < kMaxClaims; ++i) claims_[count_++] = claims[i];
}

tl_uint32 ClaimRecord::ToArray(tl_uint32* out) const {
  out[0] = static_cast<tl_uint32>(count_);
  for (tl_int32 i = 0; i < count_; ++i) out[1 + i] = claims_[i];
  return static_cast<tl_uint32>(count_ + 1) * 4u;
}

// Closes the gap in order and zeroes the freed last place. The index must lie within 0 to count_ -
// 1, as nothing is tested here.
void ClaimRecord::RemoveAt(tl_int32 i) {
  for (tl_int32 j = i + 1; j < count_; ++j) claims_[j - 1] = claims_[j];
  claims_[--count_] = 0;
}

// After a removal the next claim has moved into place i, so the index advances only when nothing
// was removed; neighbouring duplicates of the key all go.
void ClaimRecord::RemoveKey(tl_uint16 key) {
  for (tl_int32 i = 0; i < count_;) {
    if ((claims_[i] & 0xFFFF) == key) {
      RemoveAt(i);
    } else {
      ++i;
    }
  }
}

void ClaimRecord::ResolveAgainst(ClaimRecord* other) {
  if (!other) return;
  for (tl_int32 i = 0; i < count_;) {
    const tl_uint16 key = static_cast<tl_uint16>(claims_[i] & 0xFFFF);
    const tl_uint32 s = claims_[i] >> 16;
    tl_int32 found = -1;
    for (tl_int32 j = 0; j < other->count_; ++j) {
      if ((other->claims_[j] & 0xFFFF) == key) {
        found = j;
        break;
      }
    }
    const tl_uint32 t = found < 0 ? 0 : other->claims_[found] >> 16;
    if (found < 0 || t == 0) {
      // A tie goes against the list with more claims, and against this one when the lengths match.
      // With strength 3 on both sides and 2 claims here against 1 there, this list loses the key.
      // The counts are read live, so earlier removals can sway later ties.
      ++i;
    } else if (t > s || (t == s && count_ >= other->count_)) {
      RemoveAt(i);
    } else {
      other->RemoveKey(key);
      ++i;
    }
  }
}

// ---- replay positions

namespace {

constexpr tl_float32 kPi = 3.14159265358979323846f;

// Clamping comes before the cast so the result fits its field: 130000 lies within the signed
// 18-bit limit of 131071, and 65000 within the 17-bit limit of 65535.
tl_int32 ClampTrunc(tl_float32 v, tl_float32 limit) {
  if (v > limit) v = limit;
  if (v < -limit) v = -limit;
  return static_cast<tl_int32>(v);
}

// Moves the field's sign bit up to bit 31 and shifts back arithmetically: the 18-bit value 0x3FFFF
// becomes 0xFFFFC000 and then -1.
tl_int32 SignExtend(tl_uint32 v, int bits) {
  const tl_uint32 shift = 32u - static_cast<tl_uint32>(bits);
  return static_cast<tl_int32>(v << shift) >> shift;
}

}  // namespace

void ReplayData::PackPosition(const tl_float32 position[3], ReplayPosition& out, tl_float32 surfaceHeight,
                              tl_float32 heading) {
  const tl_int32 x = ClampTrunc(position[0] * 100.0f, 130000.0f);
  out.w0 = (out.w0 & ~0x3FFFFu) | (static_cast<tl_uint32>(x) & 0x3FFFFu);
  const tl_int32 y = ClampTrunc(position[1] * 100.0f, 65000.0f);
  out.w1 = (out.w1 & ~7u) | (static_cast<tl_uint32>(y) & 7u);
  // The 17 bits of y are split: the low 3 sit in w1 and the upper 14 in w0 above x. For y = -5 the
  // low bits are 3 and y >> 3 is -1; UnpackPosition joins them to 0x1FFFB, which extends back to
  // -5.
  out.w0 = (static_cast<tl_uint32>(y >> 3) << 18) | (out.w0 & 0x3FFFFu);
  const tl_int32 z = ClampTrunc(position[2] * 100.0f, 130000.0f);
  out.w1 = (out.w1 & ~(0x3FFFFu << 3)) | ((static_cast<tl_uint32>(z) & 0x3FFFFu) << 3);
  tl_float32 stepF = (surfaceHeight - position[1]) / 0.07f;
  // Limiting the ratio before the cast keeps a very distant surface from overflowing the integer.
  // A surface 0.5 above the position gives 7.14, stored as 7.
  tl_int32 step = stepF >= 16.0f ? 15 : (stepF <= 0.0f ? 0 : static_cast<tl_int32>(stepF));
  if (step > 15) step = 15;
  out.w1 = (out.w1 & ~(0xFu << 21)) | (static_cast<tl_uint32>(step) << 21);
  tl_float32 a = heading;
  // Wraps the heading to within half a turn of zero: 1.5 pi gives 1.25, truncated to k = 1, which
  // leaves -0.5 pi. The next lines store that as 64 - 32 = 32, and UnpackHeading turns 32 back
  // into -0.5 pi.
  const tl_float32 k = static_cast<tl_float32>(static_cast<tl_int32>((a + (a < 0.0f ? -kPi : kPi)) / (2.0f * kPi)));
  a = a - k * (2.0f * kPi);
  tl_int32 v = 64 - static_cast<tl_int32>(-64.0f * a / kPi);
  v = v < 0 ? 0 : (v > 127 ? 127 : v);
  out.w1 = (out.w1 & 0x01FFFFFFu) | (static_cast<tl_uint32>(v) << 25);
}

void ReplayData::UnpackPosition(const ReplayPosition& record, tl_float32 out[3]) {
  out[0] = static_cast<tl_float32>(SignExtend(record.w0 & 0x3FFFFu, 18)) * 0.01f;
  const tl_uint32 y = ((record.w0 >> 18) << 3) | (record.w1 & 7u);
  out[1] = static_cast<tl_float32>(SignExtend(y, 17)) * 0.01f;
  out[2] = static_cast<tl_float32>(SignExtend((record.w1 >> 3) & 0x3FFFFu, 18)) * 0.01f;
}

tl_float32 ReplayData::UnpackHeading(const ReplayPosition& record) {
  return static_cast<tl_float32>(static_cast<tl_int32>(record.w1 >> 25) - 64) * kPi / 64.0f;
}

// ---- attack instances

const tl_int32* FindAttackInstance(tl_int32 handle, const AttackInstanceTable& table) {
  // A negative handle gives a negative slot, which misses both branches. Comparing the whole
  // handle, not just the slot, rejects a pooled place that now holds a different record.
  const tl_int32 slot = handle >> 16;
  if (slot >= 0 && slot < AttackInstanceTable::kPooled) {
    const tl_int32* entry = table.pooled[slot];
    return entry && entry[0] == handle ? entry : nullptr;
  }
  if (slot == AttackInstanceTable::kPooled) {
    for (tl_int32 i = 0; i < table.listCount; ++i) {
      if (table.list[i] && table.list[i][0] == handle) return table.list[i];
    }
  }
  return nullptr;
}

}  // namespace NS_ZARN
