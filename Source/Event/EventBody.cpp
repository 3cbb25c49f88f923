/*
 * Keeps an extra hit-point pool for a character and answers how much of each hit goes on to that
 * character. Construction scales the pool by the owner's rate and builds the debug rows; after
 * that Update resolves part names and counts down to death, while ApplyDamage drains the pool
 * between updates. Everything about the character is asked through one replaceable links object,
 * using the owner handle that FindOwner caches in the body. Release frees the parts and the debug
 * node, clearing each pointer, so the destructor can call it again after an earlier Release.
 */
#include "Source/Event/EventBody.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"

namespace NS_ZARN {

namespace {

// The fallback answers "no character" to every question, so the links pointer is never null and
// callers use Get() without a check.
EventBodyLinks g_bodyBaseLinks;
EventBodyLinks* g_bodyLinks = &g_bodyBaseLinks;

// Truncation toward zero of a float that may lie outside the int32 range.
tl_int32 BodyWhole(tl_float32 v) {
  // Only NaN differs from itself. NaN and out-of-range values must be caught before the cast,
  // which is undefined for them. The literal 2147483647.0f rounds up to 2147483648, so the next
  // test catches every float too large to fit. Inside the range 12.9 gives 12 and -12.9 gives -12.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<tl_int32>(v);
}

void BodyRowUpdate(EventBody* body, const DbgMenuInput& input, tl_int32 row) { body->DebugRowInput(row, input); }
void BodyRowDraw(EventBody* body, DbgMenuDraw& draw, tl_int32 row) { draw.PrintLine(body->DebugRowLabel(row).c_str()); }

}  // namespace

EventBodyLinks& EventBodyLinks::Get() { return *g_bodyLinks; }
// Only the pointer is kept: the installed object must stay alive until Set is called again.
void EventBodyLinks::Set(EventBodyLinks* links) { g_bodyLinks = links ? links : &g_bodyBaseLinks; }

EventBody::EventBody(tl_int32 baseMaxHpIn, tl_int32 eventIdIn, tl_float32 damageRateIn, ZarnEventProxy* proxyIn,
                     tl_int32 ownerEntityIdIn, tl_float32 propagationRateIn, bool onceIn, tl_int32 extraValueIn)
    : baseMaxHp(baseMaxHpIn),
      maxHp(baseMaxHpIn),
      hp(baseMaxHpIn),
      proxy(proxyIn),
      eventId(eventIdIn),
      ownerEntityId(ownerEntityIdIn),
      damageRate(damageRateIn),
      propagationRate(propagationRateIn),
      once(onceIn ? 1 : 0),
      extraValue(extraValueIn) {
  // The pool already holds the unscaled base value, which stays in place if the owner cannot be
  // found yet.
  RecomputeHp();
  BuildDebugMenu();
}

EventBody::~EventBody() { Release(); }

// A handle that has gone stale is only cleared here, so this call answers -1 and the next one
// searches by entity id again.
tl_int32 EventBody::FindOwner() {
  EventBodyLinks& links = EventBodyLinks::Get();
  if (ownerHandle == -1) {
    ownerHandle = links.FindChrHandle(ownerEntityId);
  } else if (!links.IsChrHandleValid(ownerHandle)) {
    ownerHandle = -1;
  }
  return ownerHandle;
}

// Takes the first empty slot. The slot search comes before the name check, so a full table answers
// false even for an empty name.
bool EventBody::AddPart(const char* name, bool ignore) {
  for (EventBodyPart*& slot : parts_) {
    if (slot) continue;
    if (!name || !*name) return true;
    EventBodyPart* part = nullptr;
    // Both the part and its name copy allocate inside the transaction. The pointer lives outside
    // the lambda so that a part whose name could not be copied can still be deleted.
    if (!TLKR::TLAllocationTransaction::Run([&] {
          part = new (alignof(EventBodyPart), TLGetDefaultHeap()) EventBodyPart();
          if (part) part->name = name;
        })) {
      if (part) TLDelete(part);
      return false;
    }
    if (!part) return false;
    part->ignore = ignore ? 1 : 0;
    slot = part;
    return true;
  }
  return false;
}

// Sets the current hit points as well as the maximum, so calling it later undoes damage already
// taken. A base of 200 with a rate of 1.5 gives 300 for both.
void EventBody::RecomputeHp() {
  const tl_int32 owner = FindOwner();
  tl_float32 rate = 0.0f;
  if (owner == -1 || !EventBodyLinks::Get().GetChrHpRate(owner, &rate)) return;
  maxHp = hp = BodyWhole(rate * static_cast<tl_float32>(baseMaxHp));
}

void EventBody::Update() {
  if (!ZarnEventMan::GetInstance()) return;
  EventBodyLinks& links = EventBodyLinks::Get();
  const tl_int32 owner = FindOwner();
  if (owner != -1) {
    for (EventBodyPart* part : parts_) {
      // An unresolved name is tried again on every update, because the part may only become known
      // later. A resolved one keeps its index, and its owner flag is set just once.
      if (!part || part->resolved) continue;
      const tl_int32 index = links.FindChrPart(owner, part->name.c_str());
      if (index == -1) continue;
      part->index = index;
      if (part->ignore && index >= 0 && index < links.GetChrPartCount(owner)) links.SetChrPartFlag(owner, index);
      part->resolved = 1;
    }
  }
  if (!deathCounterEnabled) return;
  // The counter rests at -1. The first update that sees an empty pool sets 0, the next ones 1, 2
  // and 3, so dead is set on the fourth such update in a row. Hit points above 0 in between cancel
  // the count.
  if (deathCounter == -1) {
    if (hp <= 0) deathCounter = 0;
  } else if (hp > 0) {
    deathCounter = -1;
  } else if (++deathCounter >= 3) {
    dead = 1;
    deathCounter = -1;
  }
}

// With damage 100, damageRate 0.5, bulletRate 1.5 and propagationRate 0.5, a bullet applies 75 and
// returns 37.5, shown as 37 in the debug row. A pool of 60 drops to -15.
tl_float32 EventBody::ApplyDamage(tl_float32 damage, bool isBullet) {
  if (noDamage || dead || !ZarnEventMan::GetInstance()) return 0.0f;
  const tl_int32 owner = FindOwner();
  if (owner == -1 || EventBodyLinks::Get().GetChrHp(owner) <= 0) return 0.0f;
  passDamage = BodyWhole(damage);
  tl_float32 applied = damage * damageRate;
  if (isBullet) applied *= bulletRate;
  if (applied < 0.0f) applied = 0.0f;
  // Once the pool is below 0 it is no longer drained, but hits still return their share to the
  // owner. As both operands are at least 0 here, the subtraction cannot overflow.
  if (hp >= 0) {
    const tl_int32 before = hp;
    hp -= BodyWhole(applied);
    partsDamage = BodyWhole(applied);
    // Only the hit that uses the pool up sends the message: a pool already at 0 stays
    // silent under further hits.
    if (before > 0 && hp <= 0 && !noDeathMessage && proxy) {
      proxy->StartEventMessage(kDeathMessageKind, eventId, ownerEntityId, 0);
    }
  }
  tl_float32 returned = applied * propagationRate;
  // Written as a negation so that NaN becomes 0 too, not just negative values.
  if (!(returned > 0.0f)) returned = 0.0f;
  returnedDamage = BodyWhole(returned);
  return returned;
}

void EventBody::Release() {
  for (EventBodyPart*& part : parts_) {
    if (!part) continue;
    TLDelete(part);
    part = nullptr;
  }
  if (debugNode_) {
    DbgMenuItem* entry = debugNode_;
    debugNode_ = nullptr;
    // The pages may have gone first (the event system's end); their node took ours.
    const ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance();
    if (dbg && dbg->GetEventBodyNode()) DbgMenuDeleteEntry(entry);
  }
}

void EventBody::BuildDebugMenu() {
  const ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance();
  DbgMenuItemNode* parent = dbg ? dbg->GetEventBodyNode() : nullptr;
  if (!parent) return;
  tl_wchar label[32];
  TLFormatW(label, 31, u"EventID:%d", eventId);
  // The rows keep a raw pointer to this body, so the node has to be gone before the body is.
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuLabelNode(label));
  for (tl_int32 row = 0; debugNode_ && row < kDebugRows; ++row) {
    DbgMenuAddOwned(debugNode_, new DbgMenuEzCbItem<EventBody>(this, &BodyRowUpdate, &BodyRowDraw, row));
  }
}

std::u16string EventBody::DebugRowLabel(tl_int32 row) const {
  // Zero-filled, so an unknown row gives an empty string.
  tl_wchar text[96] = {};
  switch (row) {
    case 0: TLFormatW(text, 95, u"OwnerID:[%5d]", ownerEntityId); break;
    case 1: TLFormatW(text, 95, u"baseMaxHp:[%d] MaxHp:[%d] Hp:[%d]", baseMaxHp, maxHp, hp); break;
    case 2: TLFormatW(text, 95, u"Once:[%d]", static_cast<tl_int32>(once)); break;
    case 3: TLFormatW(text, 95, u"抵抗率(部位へのダメージ率):<%.2f>", static_cast<double>(damageRate)); break;
    case 4: TLFormatW(text, 95, u"弾丸抵抗率(部位へのダメージ率):<%.2f>", static_cast<double>(bulletRate)); break;
    case 5: TLFormatW(text, 95, u"伝播率(本体へ返るダメージ率):<%.2f>", static_cast<double>(propagationRate)); break;
    case 6: {
      const EventBodyPart* part = GetPart(debugPartCursor);
      if (part) {
        TLFormatW(text, 95, u"Parts[%d] index:[%d]", debugPartCursor, part->index);
      } else {
        TLFormatW(text, 95, u"Parts[%d] dataNone:[-1]", debugPartCursor);
      }
      break;
    }
    case 7: TLFormatW(text, 95, u"LastHitindex:[%d]", lastHitPartIndex); break;
    case 8: TLFormatW(text, 95, u"PassDam:[%d]  PartsDam:[%d]  RetDam:[%d]", passDamage, partsDamage, returnedDamage); break;
    default: break;
  }
  return text;
}

void EventBody::DebugRowInput(tl_int32 row, const DbgMenuInput& input) {
  // Increase wins when both flags are set.
  const tl_int32 step = (input.flags & DbgMenuInput::kIncrease) ? 1 : (input.flags & DbgMenuInput::kDecrease) ? -1 : 0;
  if (step == 0) return;
  tl_float32* rate = row == 3 ? &damageRate : row == 4 ? &bulletRate : row == 5 ? &propagationRate : nullptr;
  if (rate) {
    // In hundredths, so that the steps do not drift.
    tl_int32 hundredths = static_cast<tl_int32>(*rate * 100.0f + (*rate >= 0.0f ? 0.5f : -0.5f)) + step;
    // Holds the rate between 0.00 and 5.00. Thanks to the rounding above, a 0.29 stored slightly
    // low still counts as 29, and one step up gives 0.30.
    hundredths = hundredths < 0 ? 0 : hundredths > 500 ? 500 : hundredths;
    *rate = static_cast<tl_float32>(hundredths) / 100.0f;
  } else if (row == 6) {
    // Adding kPartSlots first keeps the remainder from going negative: 0 stepped down becomes 29,
    // and 29 stepped up becomes 0.
    debugPartCursor = (debugPartCursor + step + kPartSlots) % kPartSlots;
  }
}

}  // namespace NS_ZARN
