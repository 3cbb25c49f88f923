/*
 * Keeps two clamped values in the event flag store and mirrors them in two public bytes. Add and
 * Compare start from the store through ReadField, so a change made directly to the copies does not
 * affect them. One global instance is made by Create and released by Destroy.
 */
#include "Source/Event/TendencyManImp.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

namespace {
TendencyManImp* g_tendency = nullptr;

tl_int32 FieldId(tl_int32 which) {
  return which == 0 ? TendencyManImp::kWhiteFlagId : TendencyManImp::kBlackFlagId;
}
}  // namespace

TendencyManImp* TendencyManImp::Create() {
  // A second Create returns null, not the existing instance; GetInstance gives that one.
  if (g_tendency) return nullptr;
  g_tendency = new (TLGetDefaultHeap()) TendencyManImp();
  return g_tendency;
}

void TendencyManImp::Destroy() {
  TLDelete(g_tendency);
  g_tendency = nullptr;
}

TendencyManImp* TendencyManImp::GetInstance() { return g_tendency; }

tl_uint8 TendencyManImp::ReadField(tl_int32 which) {
  ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance();
  return store ? static_cast<tl_uint8>(store->GetEventFlagBits(FieldId(which), false, kFieldWidth)) : 0;
}

void TendencyManImp::Reset() {
  if (ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance()) {
    store->SetEventFlagBits(kWhiteFlagId, kFieldWidth, kResetValue);
    store->SetEventFlagBits(kBlackFlagId, kFieldWidth, kResetValue);
  }
  // The copies are set even when there is no store to write to.
  white = kResetValue;
  black = kResetValue;
}

void TendencyManImp::Add(tl_int32 which, tl_int32 delta) {
  // The delta is a byte: 246 takes 10 away.
  const tl_int32 step = static_cast<tl_int8>(static_cast<tl_uint8>(delta));
  // A field of 50 with delta 246 gives 50 - 10 = 40; 95 with delta 10 gives 105, which is clamped
  // to 100 and so still fits the 7-bit field.
  tl_int32 value = ReadField(which) + step;
  if (value < 0) value = 0;
  if (value > kMaxValue) value = kMaxValue;
  if (ZarnEventFlagManImp* store = ZarnEventFlagManImp::GetInstance()) {
    store->SetEventFlagBits(FieldId(which), kFieldWidth, static_cast<tl_uint32>(value));
  }
  if (which == 0) white = static_cast<tl_uint8>(value);
  if (which == 1) black = static_cast<tl_uint8>(value);
}

bool TendencyManImp::Compare(tl_int32 which, tl_int32 kind, tl_uint8 target) const {
  tl_int64 value = ReadField(which);
  // The addend is used for this comparison and is not written back, so the compared value may lie
  // outside 0 to 100.
  if (which == 1) value += EventFlagLinks::Get().GetOnlineBlackTendencyAddend();
  switch (kind) {
    case 0:
      return value == target;
    case 1:
      return value != target;
    case 2:
      return value > target;
    case 3:
      return value < target;
    case 4:
      return value >= target;
    case 5:
      return value <= target;
    default:
      return false;
  }
}

}  // namespace NS_ZARN
