/*
 * Decides which state entry a running instance of a looping action goes to next. The action id
 * gives a record kind, and the kind gives both the entry the loop runs in and the rule that
 * applies. FxLoopRecordOf and FxLoopInputsOf read an instance and FxChooseLoopEntry turns their
 * results into a choice; nothing here switches the instance or keeps state between calls.
 */
#include "Source/Sfx/FxLoopingActions.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"

namespace NS_ZARN {

namespace {

// x seconds in whole milliseconds, half away from zero (saturated; NaN gives 0).
tl_int32 Ms(tl_float32 seconds) {
  const tl_float64 v = static_cast<tl_float64>(seconds) * 1000.0;
  // NaN is the one value unequal to itself. It and the out-of-range values must be caught before
  // the cast, which is undefined for them. Example: 0.5625 s gives 562.5, then 563.0, so 563;
  // -0.5625 s gives -563.
  if (!(v == v)) return 0;
  const tl_float64 r = v >= 0.0 ? v + 0.5 : v - 0.5;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return static_cast<tl_int32>(-2147483647 - 1);
  return static_cast<tl_int32>(r);
}

// `value` has reached a limit that is not negative.
bool Reached(tl_float32 value, tl_float32 limit) { return limit >= 0.0f && value >= limit; }
// A negative limit means no limit, while a limit of 0 is already reached at age 0.
bool Reached(tl_int32 value, tl_int32 limit) { return limit >= 0 && value >= limit; }

// The prepared record's kind for an action id (-1: not a looping action).
tl_int32 RecordKindOf(tl_int32 id) {
  switch (id) {
    case 2023:
      return 2;
    case 2020:
    case 2024:
      return 3;
    case 2031:
    case 2035:
      return 4;
    case 2032:
    case 2034:
      return 5;
    case 2101:
      return 6;
    case 2102:
      return 7;
    default:
      return -1;
  }
}

}  // namespace

tl_int32 FxLoopEntryOf(tl_int32 actionId) {
  switch (RecordKindOf(actionId)) {
    case 2:
    case 5:
      return 1;
    case 3:
    case 4:
    case 6:
    case 7:
      return 2;
    default:
      return -1;
  }
}

FxLoopChoice FxChooseLoopEntry(const QFX::FXActionDataGame* p, const FxLoopInputs& in) {
  FxLoopChoice out;
  if (!p) return out;
  const tl_int32 kind = RecordKindOf(p->id);
  // The test for an unknown kind is needed: such an id has loop entry -1, which would equal the
  // currentEntry of default inputs.
  if (kind < 0 || kind != p->kind || in.currentEntry != FxLoopEntryOf(p->id)) return out;
  out.applies = true;
  const bool flag1 = p->flags[0] != 0 && in.released;
  const bool flag2 = p->flags[1] != 0 && in.released;
  const tl_int32* arg = in.args;
  switch (kind) {
    case 3:  // 2020, 2024: limit, count, period
      if (Reached(in.age, p->times[0]) || flag1) {
        out.next = 1;
      } else if (flag2 || (arg[0] <= 0 && p->integer > 0) || !in.continues) {
        out.next = 4;
      } else if (in.inEntry >= p->times[1]) {
        // The loop's own entry is a real result that restarts it, unlike -1. A period of 0 or less
        // restarts it at every decision that gets this far.
        out.next = 2;
      }
      break;
    case 2:  // 2023: first limit, second limit, count, period
      // The second limit is tried first: with limits 3 and 5, age 4 gives entry 4 and age 6 gives
      // entry 2.
      if (Reached(in.age, p->times[1]) || flag1) {
        out.next = 2;
      } else if (flag2 || Reached(in.age, p->times[0]) || (arg[0] <= 0 && p->integer > 0)) {
        out.next = 4;
      } else if (in.inEntry >= p->times[2]) {
        out.next = 1;
      }
      break;
    case 4:  // 2031, 2035
      // These limits are arguments in milliseconds. A missing arg 2 reads as 0 and is reached at
      // once; a negative one switches the limit off.
      if (Reached(Ms(in.age), arg[2]) || flag1) {
        out.next = 1;
      } else if (flag2 || arg[0] == 0 || !in.continues) {
        out.next = 4;
      } else if (Ms(in.inEntry) >= arg[1]) {
        out.next = 2;
      }
      break;
    case 5:  // 2032, 2034
      if (Reached(Ms(in.age), arg[2]) || flag1) {
        out.next = 2;
      } else if (flag2 || Reached(Ms(in.age), arg[3]) || arg[0] == 0) {
        out.next = 4;
      } else if (Ms(in.inEntry) >= arg[1]) {
        out.next = 1;
      }
      break;
    case 6:  // 2101
      if (Reached(in.age, p->times[0]) || flag1) out.next = 1;
      break;
    case 7:  // 2102
      if (Reached(Ms(in.age), arg[0]) || flag1) out.next = 1;
      break;
    default:
      out.applies = false;
      break;
  }
  return out;
}

const QFX::FXActionDataGame* FxLoopRecordOf(const QFX::FXInstance* instance) {
  const QFX::FXParamSet* options = instance ? instance->GetOptions() : nullptr;
  const QFX::FXActionData* data = options ? options->handler : nullptr;
  // The kind range is checked before the downcast, because the id is read through the derived
  // type.
  if (!data || data->kind < 2 || data->kind > 7) return nullptr;
  const auto* record = static_cast<const QFX::FXActionDataGame*>(data);
  return RecordKindOf(record->id) == record->kind ? record : nullptr;
}

FxLoopInputs FxLoopInputsOf(QFX::FXInstance* instance, bool continues) {
  FxLoopInputs in;
  if (!instance) return in;
  in.currentEntry = instance->GetCurrentStateIndex();
  in.age = instance->GetTotalTime();
  in.inEntry = instance->GetStateTime();
  in.released = instance->IsReleased();
  in.continues = continues;
  for (tl_int32 k = 0; k < 4; ++k) {
    QFX::FXParam* value = instance->GetAttachment(k);
    // A missing or non-integer value leaves its argument at 0.
    if (value && value->GetDataType() == QFX::kFXDataInt) {
      in.args[k] = static_cast<QFX::FXIntParam*>(value)->GetValue(instance);
    }
  }
  return in;
}

}  // namespace NS_ZARN
