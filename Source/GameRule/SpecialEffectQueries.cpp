// The computations the rest of the game reads from a special-effect list: flag tests,
// sums, products and the aggregate records, and the results of a tick. Each walks the
// list once, looks at active entries (ticking ones where said) and combines one field
// of their rows by its own rule; values are computed in double and rounded to float at
// each stored result.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"

namespace NS_ZARN {

namespace {

using F = SpecialEffectEntry;

// Rounds to float after every factor, so the last bits of a running product can depend on list
// order.
tl_float32 Mul(tl_float32 a, double b) { return static_cast<tl_float32>(static_cast<double>(a) * b); }

bool ClearCountScaled(const SpecialEffectEntry& e) { return (e.row.U8(SpEffectField::kFlags350, 0) & 0x40) != 0; }

// The queries read this once before their walk, so every entry of one result is scaled by the same
// factor.
tl_float32 ClearCountFactor() { return GetClearCountFactor(GetRuleGameDataLink().GetClearCount()); }

// A cc value: the field times the clear-count factor when the row is flagged.
// zeroMeansOne: a factor of 0 makes the value 1.0 instead.
tl_float32 CcValue(const SpecialEffectEntry& e, tl_uint32 at, tl_float32 fallback, tl_float32 factor,
                   bool zeroMeansOne) {
  const tl_float32 v = e.row.F32(at, fallback);
  if (!ClearCountScaled(e)) return v;
  // With a factor of 1.07 a flagged field of 1.2 gives 1.284. With a factor of 0 it gives 1.0
  // here, or 0.0 when zeroMeansOne is false, and the caller then has to deal with the zero.
  if (factor == 0.0f && zeroMeansOne) return 1.0f;
  return Mul(v, factor);
}

// An A.B amount: the value times scaleA x scaleB when it is positive.
tl_float32 AbValue(const SpecialEffectEntry& e, tl_uint32 at) {
  const tl_int32 v = e.row.S32(at, 0);
  // Only positive amounts grow with the entry's scales: 20 with scales 1.5 and 2.0 gives 60, while
  // -20 stays -20.
  if (v <= 0) return static_cast<tl_float32>(v);
  return static_cast<tl_float32>(static_cast<double>(e.scaleA) * e.scaleB * v);
}

}  // namespace

// ---- flag queries

bool SpecialEffect::AnyEntryPasses(tl_int32 index) const {
  static const struct {
    tl_uint32 at;
    tl_uint8 bit;
  } kTests[5] = {{352, 0x04}, {352, 0x08}, {352, 0x10}, {352, 0x20}, {353, 0x02}};
  // Keeps the index inside the five-row table; any other index passes nothing.
  if (index < 0 || index > 4) return false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && (e->row.U8(kTests[index].at, 0) & kTests[index].bit)) return true;
  }
  return false;
}

bool SpecialEffect::HasRowFlag(tl_int32 code) const {
  tl_uint32 at;
  tl_uint8 bit;
  switch (code) {
    case 39:
      at = 352, bit = 0x40;
      break;
    case 176:
      at = 352, bit = 0x80;
      break;
    case 177:
      at = 353, bit = 0x01;
      break;
    default:
      return false;
  }
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && (e->row.U8(at, 0) & bit)) return true;
  }
  return false;
}

void SpecialEffect::CollectRowFlags(tl_uint8& flag39, tl_uint8& flag176, tl_uint8& flag177) const {
  // The results are or-ed in, so a flag the caller already set stays set and the caller must
  // initialise all three.
  flag39 |= HasRowFlag(39) ? 1 : 0;
  flag176 |= HasRowFlag(176) ? 1 : 0;
  flag177 |= HasRowFlag(177) ? 1 : 0;
}

bool SpecialEffect::HasRow353Flag(tl_int32 index) const {
  if (index < 0 || index > 3) return false;
  // Index 0 tests bit 0x04 and index 3 bit 0x20. Bit 0x40 of the same byte has its own query
  // below.
  const tl_uint8 bit = static_cast<tl_uint8>(0x04 << index);
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && (e->row.U8(353, 0) & bit)) return true;
  }
  return false;
}

bool SpecialEffect::HasRow353Flag40() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && (e->row.U8(353, 0) & 0x40)) return true;
  }
  return false;
}

bool SpecialEffect::HasCategory1() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->GetCategory() == 1) return true;
  }
  return false;
}

bool SpecialEffect::HasRowByte346(tl_int32 value) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    // The row test matters for value 0: a missing row reads as 0 and would otherwise match.
    if (e->IsActive() && e->row && e->row.U8(346, 0) == value) return true;
  }
  return false;
}

bool SpecialEffect::HasPairByte() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    // A short row reads 255 and so does not count. CollectPairs accepts the same range, 0 to 9.
    if (e->IsActive() && e->row && e->row.U8(347, 255) <= 9) return true;
  }
  return false;
}

bool SpecialEffect::HasKind113() const {
  // An empty bucket rules the kind out without a walk. Kind 113 falls in bucket 1 + 113 mod 9 = 6,
  // which it shares with kinds such as 5 and 14, so a filled bucket proves nothing and the walk
  // must still compare the kind.
  if (GetBucketCount(113) == 0) return false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->GetKind() == 113) return true;
  }
  return false;
}

bool SpecialEffect::HasKind123To126() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->GetKind() >= 123 && e->GetKind() <= 126) return true;
  }
  return false;
}

bool SpecialEffect::HasTickingKind112() const {
  if (GetBucketCount(112) == 0) return false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsTicking() && e->GetKind() == 112) return true;
  }
  return false;
}

bool SpecialEffect::HasTickingKind16() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsTicking() && e->GetKind() == 16) return true;
  }
  return false;
}

bool SpecialEffect::HasTickingRowFlag(tl_uint8 bit) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsTicking() && (e->row.U8(351, 0) & bit)) return true;
  }
  return false;
}

// The flag, bit 0x20 of byte 352, may sit on any active entry; it need not be the one of kind 24.
bool SpecialEffect::IsState24Unflagged() const { return HasActiveState(24) && !AnyEntryPasses(3); }

// ---- sums

namespace {

// Adds one field over the active entries, or over the ticking ones, which are a subset of them. A
// read that returns double is added in double and the sum is rounded to T after each entry. An
// empty list gives 0.
template <class T, class Read>
T SumActive(const SpecialEffectEntry* head, bool ticking, Read read) {
  T sum = 0;
  for (const SpecialEffectEntry* e = head; e; e = e->next) {
    if (ticking ? e->IsTicking() : e->IsActive()) sum = static_cast<T>(sum + read(*e));
  }
  return sum;
}

}  // namespace

tl_int32 SpecialEffect::SumRow240() const {
  return SumActive<tl_int32>(head_, false, [](const F& e) { return e.row.S32(240, 0); });
}
tl_int32 SpecialEffect::SumRow322() const {
  return SumActive<tl_int32>(head_, false, [](const F& e) { return static_cast<tl_int32>(e.row.U8(322, 0)); });
}
// This byte is signed, unlike the one at 322, so an entry can lower the total.
tl_int32 SpecialEffect::SumRow324() const {
  return SumActive<tl_int32>(head_, false, [](const F& e) { return static_cast<tl_int32>(e.row.S8(324, 0)); });
}
tl_float32 SpecialEffect::SumRow248() const {
  return SumActive<tl_float32>(head_, false, [](const F& e) { return static_cast<double>(e.row.F32(248, 0.0f)); });
}
tl_float32 SpecialEffect::SumRow172() const {
  return SumActive<tl_float32>(head_, false, [](const F& e) { return static_cast<double>(e.row.F32(172, 0.0f)); });
}
tl_float32 SpecialEffect::SumRow184() const {
  return SumActive<tl_float32>(head_, false, [](const F& e) { return static_cast<double>(e.row.F32(184, 0.0f)); });
}
tl_int32 SpecialEffect::SumState155Value() const {
  if (GetBucketCount(155) == 0) return 0;
  return SumActive<tl_int32>(head_, false, [](const F& e) {
    return e.GetKind() == 155 ? static_cast<tl_int32>(e.row.S16(314, 0)) : 0;
  });
}
tl_float32 SpecialEffect::SumPercent316() const {
  tl_int32 s = SumActive<tl_int32>(head_, false, [](const F& e) { return static_cast<tl_int32>(e.row.S16(316, 0)); });
  // The percent total is clamped before it becomes a fraction: -130 gives -1.0, 50 gives 0.5 and
  // 1200 gives 9.99.
  s = s < -100 ? -100 : (s > 999 ? 999 : s);
  return static_cast<tl_float32>(s * 0.01);
}
tl_int32 SpecialEffect::SumTickingRow196() const {
  // The base of 10 is part of the result, so a list with nothing ticking returns 10, not 0.
  return 10 + SumActive<tl_int32>(head_, true, [](const F& e) { return e.row.S32(196, 0); });
}
tl_int32 SpecialEffect::SumTickingRow236() const {
  return SumActive<tl_int32>(head_, true, [](const F& e) { return e.row.S32(236, 0); });
}
void SpecialEffect::SumTickingRow164And168(tl_float32& percent, tl_int32& flat) const {
  percent = SumActive<tl_float32>(head_, true, [](const F& e) { return static_cast<double>(e.row.F32(164, 0.0f)); });
  flat = SumActive<tl_int32>(head_, true, [](const F& e) { return e.row.S32(168, 0); });
}
void SpecialEffect::SumTickingAmounts192(tl_int32& kind26, tl_int32& kind146, tl_int32& kind4) const {
  kind26 = kind146 = kind4 = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsTicking()) continue;
    const tl_int32 v = e->row.S32(192, 0);
    const tl_int32 kind = e->GetKind();
    // The field is subtracted, so a row value of -30 raises the total by 30. Kind 4 rows with bit
    // 0x04 of byte 352 are left out; the other two kinds ignore that bit.
    if (kind == 26) kind26 -= v;
    if (kind == 146) kind146 -= v;
    if (kind == 4 && !(e->row.U8(352, 0) & 0x04)) kind4 -= v;
  }
}
tl_int32 SpecialEffect::MaxRowByte325(tl_int32 start) const {
  // The caller's start value is a floor: with start 10, bytes of 5 and 8 still give 10.
  tl_int32 m = start;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->row.U8(325, 0) > m) m = e->row.U8(325, 0);
  }
  return m;
}

// ---- products

namespace {

// Multiplies the values that pass the filter; value() gives 1.0 for an entry that does
// not count.
template <class Value, class Keep>
tl_float32 ProductActive(const SpecialEffectEntry* head, Value value, Keep keep) {
  // Without an active entry the product stays 1.0. The filter sees the value after any clear-count
  // scaling, so what value() returns decides whether an entry is dropped.
  tl_float32 p = 1.0f;
  for (const SpecialEffectEntry* e = head; e; e = e->next) {
    if (!e->IsActive()) continue;
    const tl_float32 v = value(*e);
    if (keep(v)) p = Mul(p, v);
  }
  return p;
}

// The three filters differ in what a 0 does: Positive drops it, NonNegative and Any let it zero
// the whole product. Any also takes negative values.
bool Positive(tl_float32 v) { return v > 0.0f; }
bool Any(tl_float32) { return true; }
bool NonNegative(tl_float32 v) { return v >= 0.0f; }

}  // namespace

tl_float32 SpecialEffect::GetRateProductA() const {
  return ProductActive(head_, [](const F& e) { return e.row.F32(228, 1.0f); }, Positive);
}
tl_float32 SpecialEffect::GetRateProductB() const {
  return ProductActive(head_, [](const F& e) { return e.row.F32(232, 1.0f); }, Positive);
}

tl_float32 SpecialEffect::ProductRow224() const {
  return ProductActive(head_, [](const F& e) { return e.row.F32(224, 1.0f); }, Any);
}

tl_float32 SpecialEffect::ProductRow244() const {
  const tl_float32 factor = ClearCountFactor();
  return ProductActive(head_, [factor](const F& e) { return CcValue(e, 244, 1.0f, factor, true); }, Any);
}

tl_float32 SpecialEffect::ProductRow200() const {
  const tl_float32 factor = ClearCountFactor();
  // Catches the zero factor before CcValue, so a flagged row counts as 1.0 instead of zeroing the
  // product, which the Any filter would let through.
  return ProductActive(
      head_,
      [factor](const F& e) { return ClearCountScaled(e) && factor == 0.0f ? 1.0f : CcValue(e, 200, 1.0f, factor, false); },
      Any);
}

tl_float32 SpecialEffect::GetCycleScaledRateProduct() const {
  const tl_float32 factor = ClearCountFactor();
  return ProductActive(
      head_,
      [factor](const F& e) {
        // A value of -1 fails the Positive filter, so an entry without a row is dropped. A zero
        // clear-count factor makes the value 0, which is dropped in the same way and leaves the
        // product unchanged.
        if (!e.row) return -1.0f;
        const tl_float32 v = e.row.F32(24, 0.0f);
        return ClearCountScaled(e) ? Mul(v, factor) : v;
      },
      Positive);
}

tl_float32 SpecialEffect::ProductOfRates16And20(tl_int32 which, bool ignoreFlagged) const {
  const tl_float32 factor = ClearCountFactor();
  // Any selector other than 0 reads offset 20.
  const tl_uint32 at = which == 0 ? 16 : 20;
  return ProductActive(
      head_,
      [=](const F& e) {
        if (!e.row) return -1.0f;
        // Bit 0x02 of byte 352 marks the rows the caller may leave out; 1.0 passes the filter but
        // changes nothing.
        if (ignoreFlagged && (e.row.U8(352, 0) & 0x02)) return 1.0f;
        const tl_float32 v = e.row.F32(at, 0.0f);
        return ClearCountScaled(e) ? Mul(v, factor) : v;
      },
      Positive);
}

tl_float32 SpecialEffect::ProductRow264To276(tl_int32 index) const {
  if (index < 0 || index > 3) return 1.0f;
  const tl_float32 factor = ClearCountFactor();
  const tl_uint32 at = 264 + 4 * static_cast<tl_uint32>(index);
  // Index 2 reads offset 272. A field of 0 zeroes the product here, and a negative one is skipped.
  return ProductActive(head_, [=](const F& e) { return CcValue(e, at, 1.0f, factor, true); }, NonNegative);
}

namespace {

tl_float32 NonNegativeProduct(const SpecialEffectEntry* head, tl_uint32 at) {
  // Here -1 means that no entry gave a value, which keeps it apart from a real product of 0. The
  // first value found replaces the -1 by starting from 1.0, so 0.5 and 0.8 give 0.4.
  tl_float32 p = -1.0f;
  for (const SpecialEffectEntry* e = head; e; e = e->next) {
    if (!e->IsActive() || !e->row) continue;
    const tl_float32 v = e->row.F32(at, -1.0f);
    if (v >= 0.0f) p = Mul(p < 0.0f ? 1.0f : p, v);
  }
  return p;
}

}  // namespace

tl_float32 SpecialEffect::ProductRow140() const { return NonNegativeProduct(head_, 140); }
tl_float32 SpecialEffect::ProductRow144() const { return NonNegativeProduct(head_, 144); }

tl_float32 SpecialEffect::ProductRow260Clamped() const {
  const tl_float32 p = ProductActive(head_, [](const F& e) { return e.row.F32(260, 1.0f); }, Positive);
  // The upper bound is the one that matters, since only positive factors were multiplied: 4.0 and
  // 3.0 make 12 and return 10.
  return p < 0.0f ? 0.0f : (p > 10.0f ? 10.0f : p);
}

tl_float32 SpecialEffect::ProductRow304Kinds158And204() const {
  // The walk is skipped only when both buckets are empty. Either may be filled by another kind
  // with the same remainder, hence the kind test in the lambda.
  if (GetBucketCount(158) == 0 && GetBucketCount(204) == 0) return 1.0f;
  return ProductActive(
      head_, [](const F& e) { return e.GetKind() == 158 || e.GetKind() == 204 ? e.row.F32(304, 1.0f) : 1.0f; }, Any);
}

tl_float32 SpecialEffect::ProductRow308Kinds158And204() const {
  if (GetBucketCount(158) == 0 && GetBucketCount(204) == 0) return 1.0f;
  return ProductActive(
      head_, [](const F& e) { return e.GetKind() == 158 || e.GetKind() == 204 ? e.row.F32(308, 1.0f) : 1.0f; }, Any);
}

// GetTickHpChange applies this product to the negative amounts of a tick.
tl_float32 SpecialEffect::ProductRow288() const {
  return ProductActive(head_, [](const F& e) { return e.row.F32(288, 1.0f); }, Any);
}

// The byte is a percentage, so 80 multiplies by 0.8. GetTickHpChange applies the product to kind 6
// entries only.
tl_float32 SpecialEffect::ProductPercent327() const {
  return ProductActive(
      head_, [](const F& e) { return e.row ? static_cast<tl_float32>(e.row.U8(327, 100) * 0.01) : 1.0f; }, Any);
}

// ---- aggregates

void SpecialEffect::GetAttackModifiers(SpecialEffectAttackModifiers& r) const {
  // Resets the results but keeps attackKind and attackMask, so the caller can use one record for
  // several calls.
  for (tl_int32 i = 0; i < 4; ++i) {
    r.addends[i] = 0.0f;
    r.multipliers[i] = 1.0f;
    r.extraMultipliers[i] = 1.0f;
  }
  const tl_float32 factor = ClearCountFactor();
  static const tl_uint32 kAddends[4] = {88, 92, 96, 100};
  static const tl_uint32 kMultipliers[4] = {72, 76, 80, 84};
  static const tl_uint32 kExtra[4] = {56, 60, 64, 64};
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    // Kind 197 is left out because ApplyKind197Rates applies those rows separately.
    if (!e->IsActive() || e->GetKind() == 197 || !e->AppliesToAttackKind(r.attackKind)) continue;
    const tl_int32 kind = e->GetKind();
    // For attack kind 5 every entry has to match the mask. MatchesAttackMask fails for all but
    // kinds 123 to 126 and 186, so no other kind can contribute to such an attack.
    const bool masked = r.attackKind == 5 || kind == 123 || kind == 124 || kind == 125 || kind == 126 || kind == 186;
    if (masked && !e->MatchesAttackMask(r.attackMask)) continue;
    for (tl_int32 i = 0; i < 4; ++i) {
      r.addends[i] = static_cast<tl_float32>(static_cast<double>(r.addends[i]) + AbValue(*e, kAddends[i]));
      r.multipliers[i] = Mul(r.multipliers[i], CcValue(*e, kMultipliers[i], 1.0f, factor, true));
      const tl_float32 extra = CcValue(*e, kExtra[i], 1.0f, factor, false);
      // A zero, from the field or from the clear-count factor, is skipped so that it cannot wipe
      // out the other entries' product.
      if (extra != 0.0f) r.extraMultipliers[i] = Mul(r.extraMultipliers[i], extra);
    }
  }
}

void SpecialEffect::GetDamageCutRates(tl_int32 damageKind, bool includeKinds158And204, SpecialEffectCutRates& first,
                                      SpecialEffectCutRates& second) const {
  first = SpecialEffectCutRates();
  second = SpecialEffectCutRates();
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive()) continue;
    const tl_int32 kind = e->GetKind();
    // Kind 110 has the second record to itself and all other kinds share the first, which kinds
    // 158 and 204 join only on request.
    if (kind != 110 && (kind == 158 || kind == 204) && !includeKinds158And204) continue;
    SpecialEffectCutRates& g = kind == 110 ? second : first;
    // Damage kinds 1 to 4 read offsets 28 to 40, so kind 3 reads 36. Any other kind leaves rate
    // alone, while the three fields below still apply.
    const tl_float32 rate =
        damageKind >= 1 && damageKind <= 4 ? e->row.F32(28 + 4 * static_cast<tl_uint32>(damageKind - 1), 1.0f) : 1.0f;
    g.rate = Mul(g.rate, rate);
    g.r44 = Mul(g.r44, e->row.F32(44, 1.0f));
    g.r48 = Mul(g.r48, e->row.F32(48, 1.0f));
    g.r52 = Mul(g.r52, e->row.F32(52, 1.0f));
  }
}

void SpecialEffect::GetDefenseModifiers(SpecialEffectPair (&pairs)[4]) const {
  // The first two pairs are products scaled by the clear count, so they start at 1.0. The last two
  // are sums whose positive amounts grow with the entry's scales, so they start at 0.
  pairs[0] = pairs[1] = {1.0f, 1.0f};
  pairs[2] = pairs[3] = {0.0f, 0.0f};
  const tl_float32 factor = ClearCountFactor();
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive()) continue;
    pairs[0].first = Mul(pairs[0].first, CcValue(*e, 104, 1.0f, factor, true));
    pairs[0].second = Mul(pairs[0].second, CcValue(*e, 108, 1.0f, factor, true));
    pairs[1].first = Mul(pairs[1].first, CcValue(*e, 112, 1.0f, factor, true));
    pairs[1].second = Mul(pairs[1].second, CcValue(*e, 116, 1.0f, factor, true));
    pairs[2].first = static_cast<tl_float32>(static_cast<double>(pairs[2].first) + AbValue(*e, 120));
    pairs[2].second = static_cast<tl_float32>(static_cast<double>(pairs[2].second) + AbValue(*e, 124));
    pairs[3].first = static_cast<tl_float32>(static_cast<double>(pairs[3].first) + AbValue(*e, 128));
    pairs[3].second = static_cast<tl_float32>(static_cast<double>(pairs[3].second) + AbValue(*e, 132));
  }
}

void SpecialEffect::ApplyKind197Rates(tl_float32 (&values)[4]) const {
  static const tl_uint32 kAt[4] = {56, 60, 64, 64};
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive() || e->GetKind() != 197) continue;
    // Multiplies the caller's values in place with the plain row fields; the clear-count factor
    // plays no part.
    for (tl_int32 i = 0; i < 4; ++i) values[i] = Mul(values[i], e->row.F32(kAt[i], 1.0f));
  }
}

// Adds up a percentage of maximum HP and a flat amount over the ticking entries. Positive row
// amounts are losses and negative ones gains, and the sign is turned at the end: with 1000 maximum
// HP, 5 percent and 20 flat return -70.
tl_int32 SpecialEffect::GetTickHpChange(tl_int32 maximumHp, tl_int32& sourceOut, tl_uint8& byteOut) const {
  const double ratioNeg = ProductRow288();
  const double ratio6 = ProductPercent327();
  double sumP = 0.0;
  double sumF = 0.0;
  double bestP = 0.0;
  double bestF = 0.0;
  tl_int32 srcP = -1;
  tl_int32 srcF = -1;
  tl_uint8 byteP = 0;
  tl_uint8 byteF = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsTicking()) continue;
    double p = 0.0;
    double f = 0.0;
    // An entry with this latch set still ticks but adds nothing to the HP change in this step.
    if (!e->previousLatch) {
      p = static_cast<tl_float32>(static_cast<double>(e->scaleA) * e->row.F32(156, 0.0f) * e->scaleB);
      f = static_cast<tl_int32>(static_cast<tl_float32>(static_cast<double>(e->scaleA) * e->row.S32(160, 0) * e->scaleB));
    }
    // Only gains are scaled here; losses pass unchanged. The kind 6 factor below works on both
    // signs.
    if (p < 0.0) p = static_cast<tl_float32>(p * ratioNeg);
    if (f < 0.0) f = static_cast<tl_float32>(f * ratioNeg);
    if (e->GetKind() == 6) {
      p = static_cast<tl_float32>(p * ratio6);
      f = static_cast<tl_float32>(f * ratio6);
    }
    // Only losses compete for the credit. The largest single entry wins, and on a tie the one
    // earlier in the list.
    if (p > 0.0 && p > bestP) {
      bestP = p;
      srcP = e->sourceHandle;
    }
    if (f > 0.0 && f > bestF) {
      bestF = f;
      srcF = e->sourceHandle;
    }
    // The byte goes by list order, not size: the last kind 2 entry with a loss sets it, even to 0.
    if (e->GetKind() == 2) {
      if (p > 0.0) byteP = e->row.U8(341, 0);
      if (f > 0.0) byteF = e->row.U8(341, 0);
    }
    sumP += p;
    // Each flat amount is truncated on its own before it is added, so -15 halved to -7.5 counts as
    // -7.
    sumF += static_cast<tl_int32>(f);
  }
  const double percentLoss = static_cast<tl_float32>(maximumHp * static_cast<tl_float32>(sumP) * 0.01);
  const double flat = sumF;
  // When both sides have a source, the totals decide, not the single best entries, and equal
  // totals credit the flat side. A handle of -1 counts as no source, and with none at all
  // sourceOut keeps the caller's value.
  if (srcP != -1 && srcF != -1) {
    sourceOut = percentLoss > flat ? srcP : srcF;
  } else if (srcP != -1) {
    // One side only: that side's source, as the byte below.
    sourceOut = srcP;
  } else if (srcF != -1) {
    sourceOut = srcF;
  }
  if (byteP > 0 && byteF > 0) {
    byteOut = percentLoss > flat ? byteP : byteF;
  } else if (byteP > 0) {
    byteOut = byteP;
  } else if (byteF > 0) {
    byteOut = byteF;
  }
  // The cast drops the fraction towards zero, so a change of -12.7 costs 12 HP.
  return static_cast<tl_int32>(-percentLoss - flat);
}

void SpecialEffect::ResolveCures() {
  SpecialEffectEntry* e = head_;
  while (e) {
    const tl_int32 kind = e->GetKind();
    const bool curing = kind == 10 || kind == 11 || kind == 12 || kind == 13 || kind == 104 || kind == 105 ||
                        kind == 106 || kind == 107 || kind == 118 || kind == 179 || kind == 180 || kind == 181 ||
                        kind == 182 || kind == 198;
    if (e->IsTicking() && curing) {
      // The next pointer is read only after this call, because a pointer saved earlier could name
      // an entry the removal has freed. The write below and the step to the next entry both need
      // the curing entry itself to be still in the list.
      RemoveKindGroup(e);
      // These kinds have their remaining time set to 0 once they have cured; the other curing
      // kinds keep theirs and can cure again on a later tick.
      if (kind == 10 || kind == 11 || kind == 12 || kind == 13 || kind == 104 || kind == 198) e->remaining = 0.0f;
    }
    e = e->next;
  }
}

void SpecialEffect::StartTickAttacks() {
  RuleDamageLink* damage = GetRuleDamageLink();
  // Every ticking kind 142 entry starts its own attack, so two of them start two in one step. An
  // empty bucket avoids the walk.
  if (!owner_ || !damage || GetBucketCount(142) == 0) return;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsTicking() && e->GetKind() == 142) {
      damage->ApplyOwnerlessAttack(e->row.S32(152, -1), owner_, 0.0f, 0.0f, 0.0f);
    }
  }
}

tl_int32 SpecialEffect::GetLoadClass(tl_float32 weight, tl_float32 capacity, bool lightAsZero,
                                     bool forceOverload) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive()) continue;
    const tl_int32 v = e->row.U8(SpEffectField::kLoadClass, 0);
    // Row values 3, 4 and 5 become load classes 5, 6 and 7. The first active entry with one of
    // them decides, and the weight is then not looked at.
    if (v >= 3 && v <= 5) return v + 2;
  }
  return GetEquipLoadClass(weight, capacity, lightAsZero, forceOverload);
}

tl_float32 SpecialEffect::ReductionComplement(tl_uint32 at, bool includeKinds7And53) const {
  double m = 0.0;
  bool any = false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive()) continue;
    const tl_int32 kind = e->GetKind();
    // An excluded kind still takes part as 0 instead of being skipped. The largest value counts,
    // not the sum: 30 and 50 give 0.5.
    const double v = (kind == 7 || kind == 53) && !includeKinds7And53 ? 0.0 : e->row.S32(at, 0) * 0.01;
    // The first active entry sets the maximum even when it is negative; with a positive scale the
    // clamp below then makes it 0 and the result 1.0.
    if (!any || v > m) m = v;
    any = true;
  }
  // With a maximum of 0.5 and a reduction scale of 0.5 the reduction is 0.25 and the result 0.75.
  double r = static_cast<tl_float32>(reductionScale_ * static_cast<tl_float32>(m));
  r = r < 0.0 ? 0.0 : (r > 1.0 ? 1.0 : r);
  return static_cast<tl_float32>(1.0 - r);
}

tl_float32 SpecialEffect::GetReductionComplement252(bool includeKinds7And53) const {
  return ReductionComplement(252, includeKinds7And53);
}
tl_float32 SpecialEffect::GetReductionComplement256(bool includeKinds7And53) const {
  return ReductionComplement(256, includeKinds7And53);
}

tl_float32 SpecialEffect::ClampByRow326(tl_float32 value) const {
  tl_int32 m = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->row.U8(326, 0) > m) m = e->row.U8(326, 0);
  }
  const tl_float32 v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
  // The largest byte lowers the ceiling: 40 gives a limit of 0.6, so 0.9 returns 0.6 and 0.3
  // stays. Bytes of 100 and more give a limit of 0.
  double limit = 1.0 - m / 100.0;
  limit = limit < 0.0 ? 0.0 : (limit > 1.0 ? 1.0 : limit);
  const tl_float32 l = static_cast<tl_float32>(limit);
  return v < l ? v : l;
}

tl_int32 SpecialEffect::GetCategory1001Byte(tl_int32 position, bool includeKind120) const {
  const SpecialEffectEntry* picked = nullptr;
  tl_int32 best = 255;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->GetCategory() != 1001 || (e->GetKind() == 120 && !includeKind120)) continue;
    const tl_int32 priority = e->row.U8(SpEffectField::kPriority, 255);
    // The lowest priority number wins, and on a tie the earlier entry. A priority of 255 is never
    // picked, which also rules out rows too short to hold the field. Entries count in any phase
    // here.
    if (priority < best) {
      best = priority;
      picked = e;
    }
  }
  // Positions 0 to 11 map to the signed bytes at 328 to 339; no pick or another position gives 0.
  if (!picked || position < 0 || position > 11) return 0;
  return picked->row.S8(328 + static_cast<tl_uint32>(position), 0);
}

void SpecialEffect::GetAttackKindBytes(tl_int32 attackKind, tl_uint8& firstOut, tl_uint8& secondOut) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive() || !e->AppliesToAttackKind(attackKind)) continue;
    // A zero byte never overwrites, so the last entry with a nonzero byte decides each output
    // separately. Without one the output is left as it was, so the caller must initialise both.
    if (const tl_uint8 b = e->row.U8(341, 0)) firstOut = b;
    if (const tl_uint8 b = e->row.U8(340, 0)) secondOut = b;
  }
}

tl_int32 SpecialEffect::GetKind152Value(tl_int32 attackKind) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    // The first match in list order decides. A result of -1 can mean that nothing matched, while a
    // matching row too short for the field gives 0.
    if (e->IsActive() && e->AppliesToAttackKind(attackKind) && (e->GetKind() == 152 || e->GetKind() == 153)) {
      return e->row.S32(300, 0);
    }
  }
  return -1;
}

tl_int32 SpecialEffect::GetMotionKind(bool onlyKind160) const {
  bool has69 = false, has159 = false, has160 = false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    const tl_int32 kind = e->GetKind();
    has69 |= kind == 69;
    has159 |= kind == 159;
    has160 |= kind == 160;
  }
  if (onlyKind160) return has160 ? 3 : 0;
  // Kind 69 goes before 159 and 159 before 160, whatever their list order or phase. With 159 and
  // 160 listed the result is 2, or 3 when only kind 160 is asked for.
  return has69 ? 1 : has159 ? 2 : has160 ? 3 : 0;
}

bool SpecialEffect::CollectPairs(SpecialEffectByteList& firstList, SpecialEffectByteList& secondList) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->IsActive() || !e->row) continue;
    const tl_uint8 a = e->row.U8(347, 255);
    if (a > 9) continue;
    // Both lists grow together, so equal positions form a pair as long as the caller passes them
    // with equal counts.
    firstList.Add(a);
    secondList.Add(e->row.U8(348, 0));
  }
  // Tests the whole list, so values the caller had in it before the call make this true as well.
  return firstList.count > 0;
}

}  // namespace NS_ZARN
