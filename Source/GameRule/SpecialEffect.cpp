/*
 * Keeps the list of timed effects on one character and decides which may join, how long they run
 * and when they leave. CanApply and CanApplyByState judge an effect against its parameter row and
 * the current entries. AddEffect then appends an entry or reuses one, and its start steps may end
 * or suppress older ones. Update steps the entries, removes ended ones and starts their follow-up
 * effects through the owner. The list and the packed kind counts must change together, because
 * state queries trust a count of zero and skip the walk.
 */
#include "Source/GameRule/SpecialEffect.h"

#include <initializer_list>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"

namespace NS_ZARN {

namespace {

using F = SpecialEffectEntry;

// A one-shot effect: 0 >= t > -0.9666666388511658 lasts exactly one step.
bool IsOneShot(tl_float32 t) { return t <= 0.0f && static_cast<double>(t) > -0.9666666388511658; }

bool IsKindIn(tl_int32 kind, std::initializer_list<tl_int32> kinds) {
  for (tl_int32 k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

// Whether a new entry of kind n ends an older entry of kind e.
bool Supersedes(tl_int32 n, tl_int32 e) {
  // The kinds form two ladders, 43 to 45 and 111 to 114 with 192 on top, and a higher rung ends
  // the lower ones. A new 113 ends 111 and 112 but leaves 114 alone; 43 and 111 end nothing.
  switch (n) {
    case 44:
      return e == 43;
    case 45:
      return e == 43 || e == 44;
    case 112:
      return e == 111;
    case 113:
      return e == 111 || e == 112;
    case 114:
      return e >= 111 && e <= 113;
    case 192:
      return e >= 111 && e <= 114;
    default:
      return false;
  }
}

// The character-type test of a row; true without a target.
bool TypeAllows(const SoloRow& row, const SpecialEffectOwner* target) {
  if (!target) return true;
  const tl_uint8 t = row.U8(SpEffectField::kTargetBits, 0);
  const tl_int32 type = target->GetChrType();
  const bool inSet = IsKindIn(type, {1, 2, 3, 4, 8, 10, 11, 12});
  // One matching group is enough, and a row with none of these bits refuses whatever target it
  // gets. Type 1 is also in the set, so it passes on 0x40 as well as on 0x80.
  return ((t & 0x20) && !inSet) || ((t & 0x40) && inSet) || ((t & 0x80) && type == 1) ||
         ((row.U8(SpEffectField::kFlags350, 0) & 0x01) && type == 2);
}

}  // namespace

// ---- entries

bool SpecialEffectEntry::HasCondition() const {
  // A negative value means no condition, which is also the default without a row. Kinds 103 and
  // 108 count as conditional whatever the field holds.
  if (row.F32(SpEffectField::kCondition, -1.0f) >= 0.0f) return true;
  const tl_int32 kind = GetKind();
  return kind == 103 || kind == 108;
}

bool SpecialEffectEntry::AppliesToAttackKind(tl_int32 attackKind) const {
  // The same answer as a row of class 0 with both flag bits clear: attack kinds 3 and 4 need a bit
  // that the row must supply.
  if (!row) return attackKind != 3 && attackKind != 4;
  const tl_int32 cls = row.U8(SpEffectField::kSourceClass, 0);
  switch (attackKind) {
    case 1:
      return cls != 2 && cls != 3 && cls != 4;
    case 2:
      return cls != 1 && cls != 3 && cls != 4;
    case 3:
      return (row.U8(SpEffectField::kFlags350, 0) & 0x80) != 0;
    case 4:
      return (row.U8(SpEffectField::kFlags351, 0) & 0x01) != 0;
    case 9:
      return cls == 0 || cls == 4;
    default:
      return cls == 0;
  }
}

bool SpecialEffectEntry::MatchesAttackMask(tl_int32 mask) const {
  // One shared bit is enough to match. A mask of 0x08 matches kinds 126 and 186, but not 123, 124
  // or 125.
  switch (GetKind()) {
    case 123:
    case 124:
      return (mask & 0x04) != 0;
    case 125:
      return (mask & 0xB4) != 0;
    case 126:
      return (mask & 0x4C) != 0;
    case 186:
      return (mask & 0x48) != 0;
    default:
      return false;
  }
}

void SpecialEffectEntry::ForceTick() {
  SetPhase(kTicking);
  intervalTimer = row.F32(SpEffectField::kInterval, 0.0f);
}

bool SpecialEffectEntry::Step(tl_float32 dt) {
  // The copy holds the flags as they were on entry and gates the expiry, phase and latch steps.
  // The countdown in between reads flags again, so a change made by SetPhase counts there.
  const tl_uint32 f = flags;
  // Time is up in the range above -1 up to 0; -1 and below mean no time limit. The test comes
  // before the countdown, so an entry that runs from 0.02 to below 0 is marked ended by the next
  // Step, not this one. It relies on dt being at most 1, so that a countdown cannot jump past -1.
  if ((f & 0x80000003u) == 0 && remaining > -1.0f && remaining <= 0.0f) ended = 1;
  if ((f & 0x80000001u) == 0) {
    // A timer that has run out gives one ticking step and is loaded again. With an interval of 0
    // the entry ticks at every step that gets here.
    if (intervalTimer <= 0.0f) {
      SetPhase(kTicking);
      intervalTimer = row.F32(SpEffectField::kInterval, 0.0f);
    } else {
      SetPhase(kRunning);
    }
  }
  if ((flags & 0x80000003u) == 0) {
    if (intervalTimer > 0.0f) intervalTimer = static_cast<tl_float32>(static_cast<double>(intervalTimer) - dt);
    if (remaining > 0.0f) remaining = static_cast<tl_float32>(static_cast<double>(remaining) - dt);
  }
  if ((f & 0x80000001u) == 0) {
    // The latch set by ActivateZeroConditionEntry lasts until this point, which lets
    // UpdateConditions take over the phase again afterwards.
    previousLatch = zeroConditionLatch;
    zeroConditionLatch = 0;
  }
  // A hold covers one Update, which tests keepOnce before it calls Step. HoldEntriesWithId has to
  // be called again to extend it.
  keepOnce = 0;
  return IsTicking();
}

tl_float32 GetClearCountFactor(tl_int32 clearCount) {
  static const tl_float32 kFactors[8] = {0.0f, 1.0f, 1.07f, 1.1f, 1.14f, 1.19f, 1.25f, 1.25f};
  if (clearCount < 0) return 0.0f;
  // Counts of 7 and more share the last factor, so 9 gives 1.25, while 3 gives 1.1. Zero and
  // negative counts give 0.
  return kFactors[clearCount < 7 ? clearCount : 7];
}

// ---- the list

SpecialEffect::SpecialEffect(SpecialEffectOwner* owner, TLKR::TLAllocator* heap)
    : heap_(heap ? heap : TLGetDefaultHeap()) {
  owner_ = owner;
}

SpecialEffect::~SpecialEffect() {
  SpecialEffectEntry* e = head_;
  while (e) {
    // The link has to be read before the entry that holds it is freed.
    SpecialEffectEntry* next = e->next;
    FreeEntry(e);
    e = next;
  }
  head_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

SpecialEffectEntry* SpecialEffect::NewEntry() { return new (16, heap_) SpecialEffectEntry(); }

// Back to the heap that owns the block, whichever list allocated it.
void SpecialEffect::FreeEntry(SpecialEffectEntry* entry) { TLDelete(entry); }

void SpecialEffect::Append(SpecialEffectEntry* entry) {
  // New entries go to the tail, so the list stays in the order of adding. Indexes and the searches
  // that stop at the first match depend on that order.
  entry->next = nullptr;
  if (!head_) {
    entry->prev = nullptr;
    head_ = entry;
    return;
  }
  SpecialEffectEntry* tail = head_;
  while (tail->next) tail = tail->next;
  tail->next = entry;
  entry->prev = tail;
}

tl_int32 SpecialEffect::GetCount() const {
  tl_int32 n = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) ++n;
  return n;
}

SpecialEffectEntry* SpecialEffect::EntryAt(tl_int32 index) const {
  if (index < 0) return nullptr;
  SpecialEffectEntry* e = head_;
  for (; e && index > 0; --index) e = e->next;
  return e;
}

void SpecialEffect::IncrementBucket(tl_int32 kind) {
  // Each bucket has a 3-bit field, so bucket 2 sits at bits 6 to 8. The field stops at 7, which
  // then means 7 or more, instead of carrying into its neighbour.
  const tl_int32 shift = 3 * GetKindBucket(kind);
  const tl_uint32 count = (kindCounts_ >> shift) & 7;
  if (count < 7) kindCounts_ = (kindCounts_ & ~(7u << shift)) | ((count + 1) << shift);
}

void SpecialEffect::DecrementBucket(tl_int32 kind) {
  const tl_int32 bucket = GetKindBucket(kind);
  const tl_int32 shift = 3 * bucket;
  const tl_uint32 count = (kindCounts_ >> shift) & 7;
  // Below 7 the field is exact and can simply go down by one. At 7 the true number may be larger,
  // so the list is counted afresh: 6 matches store 6, while 7 or more leave the field full.
  if (count < 7) {
    if (count > 0) kindCounts_ = (kindCounts_ & ~(7u << shift)) | ((count - 1) << shift);
    return;
  }
  tl_uint32 n = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (GetKindBucket(e->GetKind()) == bucket) ++n;
  }
  if (n < 7) kindCounts_ = (kindCounts_ & ~(7u << shift)) | (n << shift);
}

void SpecialEffect::Recount() {
  kindCounts_ = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) IncrementBucket(e->GetKind());
}

void SpecialEffect::UpdateHasTimed() {
  hasTimed_ = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->remaining >= 0.0f || e->ended) {
      hasTimed_ = 1;
      return;
    }
  }
}

tl_float32 SpecialEffect::GetDurationScale(tl_int32 effectId, tl_float32 base) const {
  SpEffectParamRef ref;
  ref.Set(effectId);
  const tl_int32 kind = ref.row.U8(SpEffectField::kStateKind, 0);
  // Kind 0 takes no rates. Otherwise the rates of matching entries multiply, whether those entries
  // are active or not: base 1.0 with rates 1.5 and 0.5 gives 0.75.
  if (kind == 0) return base;
  tl_float32 scale = base;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->row && e->row.U8(SpEffectField::kRateTargetKind, 0) == kind) {
      scale = static_cast<tl_float32>(static_cast<double>(scale) * e->row.F32(SpEffectField::kDurationRate, 1.0f));
    }
  }
  return scale;
}

void SpecialEffect::StartTimes(SpecialEffectEntry* entry, tl_float32 durationScale) {
  // The entry is already in the list with its new row, so a rate of its own that targets its own
  // kind counts too.
  const double t = static_cast<double>(entry->row.F32(SpEffectField::kDuration, 0.0f)) *
                   GetDurationScale(entry->effectId, durationScale);
  entry->remaining = entry->duration = static_cast<tl_float32>(t);
  // Update removes an ended entry only in the ticking or running phase, so an entry just put in
  // kReleased still gets a Step before it goes.
  if (IsOneShot(entry->remaining)) entry->ended = 1;
}

void SpecialEffect::CommonStartSteps(SpecialEffectEntry* n, tl_float32 valueB, bool suspend) {
  if (n->row.U8(SpEffectField::kFlags350, 0) & 0x20) n->scaleB = valueB;
  const tl_int32 newKind = n->GetKind();
  const tl_int32 newCategory = n->GetCategory();
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e == n) continue;
    if (Supersedes(newKind, e->GetKind())) {
      // The older entry is run out rather than removed, so it leaves through Update, which starts
      // its end effect. It also keeps the list intact during this walk.
      e->remaining = 0.0f;
    } else if (newCategory == 1 && e->GetCategory() == 10002) {
      // Category 10002 stays suppressed while category 1 is active. RemoveEntry lifts this when
      // the last active category 1 entry goes.
      e->flags |= F::kSuppressed;
    }
  }
  UpdateHasTimed();
  if (suspend) n->flags |= F::kSuspended;
  IncrementBucket(newKind);
}

tl_int32 SpecialEffect::AddEffect(tl_int32 effectId, tl_float32 valueA, tl_float32 valueB, tl_int32 sourceHandle,
                                  bool suspend, tl_float32 durationScale, bool hideFromDisplay) {
  if (effectId < 0) return -1;
  SpEffectParamRef ref;
  ref.Set(effectId);
  const tl_int32 newKind = ref.row.U8(SpEffectField::kStateKind, 0);
  const tl_int32 newCategory = ref.row.U16(SpEffectField::kCategory, 0);
  bool conflict = false;
  for (const SpecialEffectEntry* e = head_; e && !conflict; e = e->next) {
    const tl_int32 kind = e->GetKind();
    const tl_int32 category = e->GetCategory();
    // A live entry with the same id blocks a second one, except in category 10, whose entries may
    // stack. Kinds 2, 5 and 6 and categories 100 and 110 allow one entry each, and kind 109 keeps
    // out 108.
    conflict = (e->IsValid() && !e->ended && category != 10 && e->effectId == effectId) ||
               ((newKind == 2 || newKind == 5 || newKind == 6) && kind == newKind) ||
               (newKind == 108 && kind == 109) || (newCategory == 100 && category == 100) ||
               (newCategory == 110 && category == 110);
  }
  const auto finish = [&](SpecialEffectEntry* entry) {
    entry->flags &= ~F::kInvalid;
    entry->sourceHandle = sourceHandle;
    // Without this bit valueA is dropped and scaleA keeps what the entry already held;
    // CommonStartSteps treats valueB the same way with bit 0x20.
    if (entry->row.U8(SpEffectField::kFlags350, 0) & 0x10) entry->scaleA = valueA;
    CommonStartSteps(entry, valueB, suspend);
    if (hideFromDisplay) {
      entry->flags |= F::kHidden;
    } else {
      entry->flags &= ~F::kHidden;
    }
    // The index is a position in the list, so it shifts as soon as an earlier entry is removed.
    return IndexOf(entry);
  };
  if (!conflict) {
    // An id without a row is never kept.
    if (!ref.row) return -1;
    SpecialEffectEntry* entry = NewEntry();
    if (!entry) return -1;
    Append(entry);
    entry->effectId = effectId;
    entry->row = ref.row;
    StartTimes(entry, durationScale);
    // These kinds wait one full interval before their first tick; the others keep the timer they
    // were constructed with.
    if (IsKindIn(newKind, {50, 52, 67, 68})) entry->intervalTimer = entry->row.F32(SpEffectField::kInterval, 0.0f);
    // An entry without a condition is released at once. One with a condition keeps its initial
    // phase until UpdateConditions or one of the activate methods sets it.
    if (entry->row.F32(SpEffectField::kCondition, -1.0f) < 0.0f && newKind != 103 && newKind != 108) {
      entry->SetPhase(F::kReleased);
    }
    return finish(entry);
  }
  // A conflict need not mean refusal: category 20 with the same id, or a pair in category 100 or
  // 110, restarts the old entry in place, where it keeps its position. Any other conflict gives
  // -2.
  SpecialEffectEntry* target = nullptr;
  for (SpecialEffectEntry* e = head_; e && !target; e = e->next) {
    const tl_int32 category = e->GetCategory();
    if ((category == 20 && e->effectId == effectId) || (category == 100 && newCategory == 100) ||
        (category == 110 && newCategory == 110)) {
      target = e;
    }
  }
  if (!target) {
    Recount();
    return -2;
  }
  // The old kind leaves its bucket before the row is replaced; CommonStartSteps counts the new
  // kind later.
  DecrementBucket(target->GetKind());
  target->effectId = effectId;
  target->row = ref.row;
  if (!target->row) {
    target->flags |= F::kInvalid;
    // RemoveEntry lowers a count a second time here, after the decrement above, so Recount has to
    // rebuild them all.
    RemoveEntry(target, true);
    Recount();
    return -1;
  }
  StartTimes(target, durationScale);
  return finish(target);
}

bool SpecialEffect::CanApplyByState(const SpEffectParamRef& ref) const {
  const tl_int32 category = ref.row.U16(SpEffectField::kCategory, 0);
  const tl_int32 kind = ref.row.U8(SpEffectField::kStateKind, 0);
  // Categories from 10000 up hold one entry at a time, and an inactive entry blocks a new one too.
  if (category >= 10000) {
    for (const SpecialEffectEntry* e = head_; e; e = e->next) {
      if (e->GetCategory() == category) return false;
    }
  }
  const auto any = [this](std::initializer_list<tl_int32> kinds) {
    for (tl_int32 k : kinds) {
      if (HasActiveState(k)) return true;
    }
    return false;
  };
  // Kinds 43 to 45 must be climbed in order: 44 needs an active 43, and 45 needs an active 44 with
  // 43 gone. For 111 to 114 and 192 a higher active kind blocks the lower ones, but the same kind
  // may be applied again.
  switch (kind) {
    case 43:
      if (any({43, 44, 45})) return false;
      break;
    case 44:
      if (!HasActiveState(43) || any({44, 45})) return false;
      break;
    case 45:
      if (!HasActiveState(44) || any({43, 45})) return false;
      break;
    case 111:
      if (any({112, 113, 114, 192})) return false;
      break;
    case 112:
      if (any({113, 114, 192})) return false;
      break;
    case 113:
      if (any({114, 192})) return false;
      break;
    case 114:
      if (HasActiveState(192)) return false;
      break;
    default:
      break;
  }
  // The counterpart of the suppression in CommonStartSteps: a 10002 effect cannot join while
  // category 1 is active.
  if (category == 10002) {
    for (const SpecialEffectEntry* e = head_; e; e = e->next) {
      if (e->IsActive() && e->GetCategory() == 1) return false;
    }
  }
  return true;
}

bool SpecialEffect::CanApply(SpecialEffectOwner* target, tl_int32 effectId, SpecialEffectOwner* source) const {
  // Id 0 is refused here, although AddEffect itself accepts it.
  if (effectId <= 0) return false;
  SpEffectParamRef ref;
  ref.Set(effectId);
  if (!ref.row) return false;
  const tl_uint8 t = ref.row.U8(SpEffectField::kTargetBits, 0);
  const bool eitherNull = !target || !source;
  // Bit 0x01 admits the source itself, 0x04 its enemies and 0x02 others who are not enemies. If
  // just one side is null, either of the last two bits passes; if both are null they compare
  // equal, so 0x01 is needed.
  const bool relation = ((t & 0x01) && target == source) ||
                        ((t & 0x04) && target != source && (eitherNull || IsTeamEnemy(source, target))) ||
                        ((t & 0x02) && target != source && (eitherNull || IsTeamNotEnemy(target, source)));
  if (!relation) return false;
  const bool targetIsPlayer = target && target->IsPlayer();
  // Bit 0x08 admits players, and 0x10 admits non-players and those players whose id lies in the
  // reserved range. A null target passes with either bit.
  const bool player = ((t & 0x08) && (!target || targetIsPlayer)) ||
                      ((t & 0x10) && !(targetIsPlayer && !target->IsPlayerIdInReservedRange()));
  if (!player) return false;
  if (!TypeAllows(ref.row, target)) return false;
  return CanApplyByState(ref);
}

bool SpecialEffect::OwnerTypeAllows(tl_int32 effectId, const SpecialEffectOwner* target) {
  if (!target) return true;
  SpEffectParamRef ref;
  ref.Set(effectId);
  // Unlike in CanApply, an id without a row passes here.
  return !ref.row || TypeAllows(ref.row, target);
}

tl_int32 SpecialEffect::AddEffectIfAllowed(SpecialEffectOwner* target, tl_int32 effectId, SpecialEffectOwner* source,
                                           tl_float32 valueA, tl_float32 valueB, bool hideFromDisplay) {
  if (!CanApply(target, effectId, source)) return -1;
  const tl_int32 sourceHandle = source && source != target ? source->GetHandle() : -1;
  SpEffectParamRef ref;
  ref.Set(effectId);
  // An effect whose flag for this target index is clear is still added, but suspended;
  // UpdateApplicability can release it later.
  const bool suspend = target && ref.row && !GetRowFlag16(ref.row, target->GetEffectTargetIndex());
  const tl_int32 index = AddEffect(effectId, valueA, valueB, sourceHandle, suspend, 1.0f, hideFromDisplay);
  // The conflict result -2 is folded into -1, so callers see one failure value.
  return index < 0 ? -1 : index;
}

// ---- removing

SpecialEffectEntry* SpecialEffect::RemoveEntry(SpecialEffectEntry* entry, bool decrement) {
  if (!entry) return nullptr;
  SpecialEffectEntry* next = entry->next;
  if (entry->prev) {
    entry->prev->next = next;
  } else {
    head_ = next;
  }
  if (next) next->prev = entry->prev;
  // Kind and category are read before the free because they are needed after it. By the time
  // DecrementBucket may recount the list, the entry is no longer in it.
  const tl_int32 kind = entry->GetKind();
  const bool wasCategory1 = entry->GetCategory() == 1;
  FreeEntry(entry);
  if (wasCategory1) {
    bool remains = false;
    for (const SpecialEffectEntry* e = head_; e && !remains; e = e->next) {
      remains = e->IsActive() && e->GetCategory() == 1;
    }
    if (!remains) {
      for (SpecialEffectEntry* e = head_; e; e = e->next) {
        // Both marks are cleared, including a suspension that came from the target index;
        // UpdateApplicability sets that one again if it still holds.
        if (e->GetCategory() == 10002) e->flags &= ~(F::kSuspended | F::kSuppressed);
      }
    }
  }
  if (decrement) DecrementBucket(kind);
  return next;
}

template <class Pred>
void SpecialEffect::RemoveWhere(Pred pred) {
  // RemoveEntry returns the successor, so the walk does not touch freed memory. Entries removed
  // this way do not start their end effect, which Update does.
  SpecialEffectEntry* e = head_;
  while (e) e = pred(*e) ? RemoveEntry(e, true) : e->next;
}

bool SpecialEffect::RemoveEntryWithId(tl_int32 effectId) {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId == effectId) {
      RemoveEntry(e, true);
      return true;
    }
  }
  return false;
}

bool SpecialEffect::RemoveCategory10EntryWithId(tl_int32 effectId) {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    // Several category 10 entries can share an id, and one call takes away just the first of them.
    if (e->effectId == effectId && e->GetCategory() == 10) {
      RemoveEntry(e, true);
      return true;
    }
  }
  return false;
}

bool SpecialEffect::RemoveEntryAt(tl_int32 index) {
  SpecialEffectEntry* e = EntryAt(index);
  if (!e) return false;
  RemoveEntry(e, true);
  return true;
}

void SpecialEffect::RemoveAll() {
  RemoveWhere([](const SpecialEffectEntry&) { return true; });
}

void SpecialEffect::RemoveEntriesOfClass2() {
  RemoveWhere([](const SpecialEffectEntry& e) { return e.IsActive() && e.row.U8(SpEffectField::kSourceClass, 0) == 2; });
}

void SpecialEffect::RemoveEntriesOfClass1() {
  RemoveWhere([](const SpecialEffectEntry& e) { return e.IsActive() && e.row.U8(SpEffectField::kSourceClass, 0) == 1; });
}

void SpecialEffect::RemoveEntriesOfClass1Or2() {
  RemoveWhere([](const SpecialEffectEntry& e) {
    const tl_int32 cls = e.row.U8(SpEffectField::kSourceClass, 0);
    // Class 1 goes whether active or not, class 2 only while active.
    return cls == 1 || (cls == 2 && e.IsActive());
  });
}

void SpecialEffect::RemoveTimedUnlisted() {
  RemoveWhere([](const SpecialEffectEntry& e) {
    // The row's own duration decides, not the scaled or remaining time of the entry.
    return e.row && e.row.F32(SpEffectField::kDuration, 0.0f) >= 0.0f && e.row.U8(SpEffectField::kIconSlot, 0) == 255;
  });
}

namespace {

// The kinds a curing kind cures (empty for any other kind).
struct CureSet {
  // Five is the longest list, used by 118 and 198; count tells how many places are filled.
  tl_int32 kinds[5];
  tl_int32 count;
};
CureSet CuresOf(tl_int32 kind) {
  switch (kind) {
    case 10:
      return {{2}, 1};
    case 11:
      return {{5}, 1};
    case 12:
      return {{6}, 1};
    case 13:
      return {{2, 5, 6}, 3};
    case 104:
      return {{99, 105, 106, 107}, 4};
    case 106:
      return {{105}, 1};
    case 107:
      return {{105, 106}, 2};
    case 118:
      return {{116, 179, 180, 181, 182}, 5};
    case 180:
      return {{179}, 1};
    case 181:
      return {{179, 180}, 2};
    case 182:
      return {{179, 180, 181}, 3};
    case 198:
      return {{111, 112, 113, 114, 192}, 5};
    default:
      return {{}, 0};
  }
}

}  // namespace

void SpecialEffect::RemoveKindGroup(const SpecialEffectEntry* entry) {
  if (!entry) return;
  const CureSet cures = CuresOf(entry->GetKind());
  RemoveWhere([&cures, entry](const SpecialEffectEntry& e) {
    // The curing entry is spared, which also keeps the pointer valid for the whole walk. The kinds
    // were copied beforehand and do not depend on the list.
    if (&e == entry || !e.IsActive()) return false;
    for (tl_int32 i = 0; i < cures.count; ++i) {
      if (e.GetKind() == cures.kinds[i]) return true;
    }
    return false;
  });
}

// ---- state queries

bool SpecialEffect::HasActiveState(tl_int32 kind) const {
  // Zero proves the kind absent and saves the walk. Several kinds share a bucket, so any other
  // count still needs the exact comparison below.
  if (GetBucketCount(kind) == 0) return false;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->GetKind() == kind) return true;
  }
  return false;
}

tl_float32 SpecialEffect::GetStateDuration(tl_int32 kind) const {
  // -1 stands for no active entry, but an entry without a time limit can report it as well. With
  // several active entries the first in the list answers.
  if (GetBucketCount(kind) == 0) return -1.0f;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->GetKind() == kind) return e->duration;
  }
  return -1.0f;
}

tl_float32 SpecialEffect::GetStateRemaining(tl_int32 kind) const {
  if (GetBucketCount(kind) == 0) return -1.0f;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->IsActive() && e->GetKind() == kind) return e->remaining;
  }
  return -1.0f;
}

void SpecialEffect::CancelStateKind(tl_int32 kind) {
  if (GetBucketCount(kind) == 0) return;
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    // Running the time out, rather than removing the entry, leaves it to Update to start the end
    // effect.
    if (e->IsActive() && e->GetKind() == kind) e->remaining = 0.0f;
  }
}

bool SpecialEffect::HasEntryWithId(tl_int32 effectId) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId == effectId) return true;
  }
  return false;
}

bool SpecialEffect::HasSuspendedEntryWithId(tl_int32 effectId) const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId == effectId && (e->flags & (F::kSuspended | F::kSuppressed))) return true;
  }
  return false;
}

tl_int32 SpecialEffect::IndexOf(const SpecialEffectEntry* entry) const {
  tl_int32 i = 0;
  for (const SpecialEffectEntry* e = head_; e; e = e->next, ++i) {
    if (e == entry) return i;
  }
  return -1;
}

void SpecialEffect::HoldEntriesWithId(tl_int32 effectId) {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId == effectId) e->keepOnce = 1;
  }
}

void SpecialEffect::AdvanceEntriesWithId(tl_int32 effectId, tl_float32 seconds) {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    // Entries without a time limit, or already at 0, are left alone. With 2.0 seconds left, an
    // advance of 3.0 gives 0 and sets ended directly, without waiting for Step.
    if (e->effectId != effectId || !e->row || !(e->remaining > 0.0f)) continue;
    e->remaining = static_cast<tl_float32>(static_cast<double>(e->remaining) - seconds);
    if (e->remaining <= 0.0f) {
      e->remaining = 0.0f;
      e->ended = 1;
    }
  }
}

bool SpecialEffect::HasIdIn3030Range() const {
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId >= 3030 && e->effectId <= 3039) return true;
  }
  return false;
}

tl_int32 SpecialEffect::GetHighestIdIn3020Range() const {
  tl_int32 highest = -1;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->effectId >= 3020 && e->effectId <= 3029 && e->effectId > highest) highest = e->effectId;
  }
  // The result is moved into the 3030 range, so a highest id of 3024 gives 3034.
  return highest < 0 ? -1 : highest + 10;
}

void SpecialEffect::EndFlaggedEntries(tl_int32 hitKind, tl_float32 amount) {
  // Written as a negated comparison so that a NaN amount is refused too.
  if (!(amount > 0.0f) || hitKind != 2) return;
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->row.U8(SpEffectField::kFlags354, 0) & 0x02) e->remaining = 0.0f;
  }
}

// ---- per step

void SpecialEffect::ApplyToOwner(tl_int32 effectId, bool withSource) {
  if (!owner_) return;
  owner_->ApplySpecialEffect(effectId, withSource ? owner_ : nullptr, 0, 1.0f, 1.0f, 1.0f, false);
}

bool SpecialEffect::Update(tl_float32 dt, bool holdEnded) {
  hasTimed_ = 0;
  // Read once before the walk, so all entries use the same answer even if the kind 193 entry is
  // removed on the way.
  const bool slow = HasActiveState(193);
  bool ticked = false;
  SpecialEffectEntry* e = head_;
  while (e) {
    const tl_uint32 phase = e->GetPhase();
    const bool held = holdEnded && (e->row.U8(SpEffectField::kFlags353, 0) & 0x80);
    if (e->ended && e->IsValid() && (phase == F::kTicking || phase == F::kRunning) && !held && !e->keepOnce) {
      // The follow-up starts while the entry is still linked. If the owner adds it to this list it
      // lands at the tail, and this walk still reaches it.
      const tl_int32 follow = e->row.S32(SpEffectField::kEndEffectId, -1);
      if (follow >= 0) ApplyToOwner(follow, true);
      e = RemoveEntry(e, true);
      continue;
    }
    const bool slowed = slow && (e->row.U8(SpEffectField::kFlags354, 0) & 0x04);
    // Time runs at 0.66 speed for these rows, so a 10 second effect lasts about 15 seconds.
    const tl_float32 step = slowed ? static_cast<tl_float32>(static_cast<double>(dt) * 0.66) : dt;
    if (e->Step(step)) ticked = true;
    if (e->remaining >= 0.0f || e->ended) hasTimed_ = 1;
    e = e->next;
  }
  if (ticked && owner_) {
    // The effects started at each tick, taken before any of them changes the list.
    constexpr tl_int32 kMaxTickEffects = 64;
    tl_int32 ids[kMaxTickEffects];
    tl_int32 count = 0;
    for (const SpecialEffectEntry* t = head_; t && count < kMaxTickEffects; t = t->next) {
      const tl_int32 id = t->row.S32(SpEffectField::kTickEffectId, -1);
      // Gathered after all entries have stepped. Ids beyond the 64th are not started in this call.
      if (t->IsTicking() && id >= 0) ids[count++] = id;
    }
    for (tl_int32 i = 0; i < count; ++i) ApplyToOwner(ids[i], false);
  }
  return ticked;
}

void SpecialEffect::UpdateConditions(tl_float32 hpRatio) {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (!e->HasCondition() || e->zeroConditionLatch) continue;
    const tl_uint32 phase = e->GetPhase();
    if (e->IsValid() && (phase == F::kTicking || phase == F::kRunning) && e->remaining > -1.0f &&
        e->remaining <= 0.0f) {
      // An entry whose time is up keeps its phase, because Update does not remove it while it
      // waits.
      e->remaining = 0.0f;
      continue;
    }
    // The condition is a percentage: 30 becomes 0.3, so a ratio of 0.25 releases the entry and 0.5
    // makes it wait. An equal ratio waits too.
    const tl_float32 condition = static_cast<tl_float32>(static_cast<double>(e->GetCondition()) * 0.01);
    e->SetPhase(condition > hpRatio ? F::kReleased : F::kWaiting);
  }
}

bool SpecialEffect::ActivateZeroConditionEntry() {
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    // A condition of 0 cannot exceed a ratio of 0 or more, so UpdateConditions would not release
    // it. The latch keeps that method from undoing the release before the next Step.
    if (e->HasCondition() && e->GetCondition() == 0.0f) {
      e->SetPhase(F::kReleased);
      e->zeroConditionLatch = 1;
      return true;
    }
  }
  return false;
}

SpecialEffectEntry* SpecialEffect::ActivateAtIndexIfBelow(tl_int32 index, tl_float32 hpRatio) {
  SpecialEffectEntry* e = EntryAt(index);
  if (!e) return nullptr;
  const tl_float32 condition = e->GetCondition();
  const tl_float32 threshold = static_cast<tl_float32>(static_cast<double>(condition) * 0.01);
  // Here an equal ratio is enough, unlike in UpdateConditions, and a negative condition passes at
  // any ratio. The entry is returned even when its phase stays as it was.
  if (threshold >= hpRatio || condition < 0.0f) e->SetPhase(F::kTicking);
  return e;
}

void SpecialEffect::PickByPriority(tl_int32 category) {
  const SpecialEffectEntry* picked = nullptr;
  tl_int32 best = 255;
  for (const SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->GetCategory() != category) continue;
    const tl_int32 priority = e->row.U8(SpEffectField::kPriority, 255);
    // The lowest value wins and a tie goes to the earlier entry: of 5, 3 and 3 the second is
    // picked. An entry of 255 cannot be picked, and if nothing is, the flags stay untouched.
    if (priority < best) {
      best = priority;
      picked = e;
    }
  }
  if (!picked) return;
  const tl_int32 id = picked->effectId;
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (e->GetCategory() != category) continue;
    // Entries that share the winner's id are all released, not just the one picked.
    if (e->effectId == id) {
      e->flags &= ~(F::kSuspended | F::kSuppressed);
    } else {
      e->flags |= F::kSuspended;
    }
  }
}

void SpecialEffect::UpdateApplicability(tl_int32 groundMaterial) {
  const tl_int32 index = owner_ ? owner_->GetEffectTargetIndex() : 0;
  for (SpecialEffectEntry* e = head_; e; e = e->next) {
    if (GetRowFlag16(e->row, index)) {
      // A suppressed entry keeps its suspension even when the row allows this target index.
      if (!(e->flags & F::kSuppressed)) e->flags &= ~F::kSuspended;
    } else {
      e->flags |= F::kSuspended;
    }
    // For kind 122 the ground material, 19 to 23, overrides the result of the row flag.
    if (e->GetKind() == 122) {
      if (groundMaterial >= 19 && groundMaterial <= 23) {
        e->flags &= ~(F::kSuspended | F::kSuppressed);
      } else {
        e->flags |= F::kSuspended;
      }
    }
  }
  // The priority picks come last because they override the flags set above: in these categories
  // the winner runs and other ids are suspended.
  PickByPriority(1000);
  PickByPriority(1002);
}

void SpecialEffect::CopyFrom(const SpecialEffect& other) {
  if (&other == this) return;
  SpecialEffectEntry* mine = head_;
  for (const SpecialEffectEntry* theirs = other.head_; theirs; theirs = theirs->next) {
    SpecialEffectEntry* target = mine;
    if (!target) {
      target = NewEntry();
      if (!target) break;
      Append(target);
    }
    // Assigning the whole entry also overwrites its links and source handle, so they are saved
    // first. A reused entry keeps its own source, and a new one gets -1.
    const tl_int32 keptSource = target->sourceHandle;
    SpecialEffectEntry* next = target->next;
    SpecialEffectEntry* prev = target->prev;
    *target = *theirs;
    target->sourceHandle = mine ? keptSource : -1;
    target->next = next;
    target->prev = prev;
    mine = target->next;
  }
  while (mine) mine = RemoveEntry(mine, false);
  // The surplus entries were removed without lowering the counts, and the copied ones may have
  // changed kind, so the counts are rebuilt from the final list.
  Recount();
}

}  // namespace NS_ZARN
