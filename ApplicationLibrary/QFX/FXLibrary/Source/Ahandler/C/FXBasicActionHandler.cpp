/*
 * Looks up an action id in a fixed table and runs its function on an instance; the functions here
 * create and delete children, make weighted choices, compare values and store integers.
 * HandleAction enters without a context, while ExecuteAction checks the id and the list's length,
 * records the kind of context for the length of the call and then calls the function. Composite
 * actions start further actions through this handler or the manager, so calls nest, and counters
 * shared by all handlers limit the children made in one chain. Entries are read through
 * FXActionArgs, where a missing or wrongly typed entry becomes zero or null.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionHandler.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionFamilies.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXBasicActionInfoProvider.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXEvaluatable.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXAdapter.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace QFX {

namespace FXActionArgs {

// A null list reads like a missing entry. The entry comes back as stored, not yet resolved for the
// instance.
FXParam* Entry(FXParamSet* params, tl_int32 i) { return params ? params->GetParam(i) : nullptr; }

// Either step may give null, which Int, Time, Effect and Action all accept, so callers can chain
// them without checks.
FXParam* Resolved(FXParamSet* params, tl_int32 i, FXInstance* instance) {
  FXParam* p = Entry(params, i);
  return p ? p->Resolve(instance) : nullptr;
}

namespace {
// Sequences are sampled at this time; without an instance they are sampled at 0.
tl_float32 Clock(FXInstance* instance) { return instance ? instance->GetTotalTime() : 0.0f; }
}  // namespace

// A sequence is sampled at the instance's clock, so the same entry can give another value later.
// Types other than the two integer ones give 0: a float of 3.0 reads as 0, not 3. The type must be
// tested before each cast, because the cast itself checks nothing.
tl_int32 Int(FXParam* p, FXInstance* instance) {
  if (!p) return 0;
  switch (p->GetDataType()) {
    case kFXDataInt:
      return static_cast<FXIntParam*>(p)->GetValue(instance);
    case kFXDataIntSequence:
      return static_cast<FXIntSequenceParam*>(p)->Evaluate(instance, Clock(instance));
    default:
      return 0;
  }
}

// Accepts constants and sequences of ticks or floats. An integer entry is not converted and reads
// as 0.0, so a time written as an integer is the same as no time.
tl_float32 Time(FXParam* p, FXInstance* instance) {
  if (!p) return 0.0f;
  switch (p->GetDataType()) {
    case kFXDataTick:
      return static_cast<FXTickParam*>(p)->GetValue(instance);
    case kFXDataTickSequence:
      return static_cast<FXTickSequenceParam*>(p)->Evaluate(instance, Clock(instance));
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(instance);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(instance, Clock(instance));
    default:
      return 0.0f;
  }
}

// Only a plain integer entry can be written. With a null entry or an integer sequence as the
// target the result is dropped without notice, although the caller has already evaluated its
// operands and made its random draws.
void Store(FXParam* p, FXInstance* instance, tl_int32 value) {
  if (p && p->GetDataType() == kFXDataInt) static_cast<FXIntParam*>(p)->SetValue(instance, value);
}

// The list is cleared before the type test, so a caller never keeps an old pointer when 0 comes
// back. The id and its overrides are both read for the given instance.
tl_int32 Effect(FXParam* p, FXInstance* instance, FXParamSet** list) {
  *list = nullptr;
  if (!p || p->GetDataType() != kFXDataEffect) return 0;
  FXEffectParam* effect = static_cast<FXEffectParam*>(p);
  *list = effect->GetOverrides(instance);
  return effect->GetValue(instance);
}

// Works like Effect, for action parameters. An id of 0 means there is nothing to run, and both
// RunHere and Dispatch stop on it.
tl_int32 Action(FXParam* p, FXInstance* instance, FXParamSet** list) {
  *list = nullptr;
  if (!p || p->GetDataType() != kFXDataAction) return 0;
  FXActionParam* action = static_cast<FXActionParam*>(p);
  *list = action->GetOverrides(instance);
  return action->GetValue(instance);
}

}  // namespace FXActionArgs

using namespace FXActionArgs;

namespace {

// Children set up while a child is set up (its first state's actions may create more):
// how deep that nests now, and how many have been made since the outermost action began.
tl_int32 g_creationDepth = 0;
tl_int32 g_creationsInChain = 0;
// ExecuteAction calls now on the stack, counted over all handlers. The outermost one is known by
// finding 0 here, and it resets g_creationsInChain.
tl_int32 g_actionDepth = 0;

}  // namespace

// The plain form of creation: no placement of its own, with both position and rotation relative to
// the parent instance.
FXInstance* FXCreateChildEffect(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 effectId,
                                FXParamSet* list) {
  return FXCreateChildEffectAt(handler, instance, effectId, list, nullptr, true, true);
}

// Returns null when the id is 0, when the manager, adapter or instance is missing, when the host
// has no resource for the id, or when a creation limit is reached. Callers here ignore the result,
// so each of these cases simply creates nothing.
FXInstance* FXCreateChildEffectAt(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 effectId,
                                  FXParamSet* list, const FXPosDir* placement, bool relativePosition,
                                  bool relativeRotation) {
  FXManager* manager = handler->GetManager();
  FXAdapter* adapter = handler->GetAdapter();
  if (effectId == 0 || !manager || !adapter || !instance) return nullptr;
  const void* resource = adapter->FindHostResource(instance->GetHost(), effectId);
  if (!resource) return nullptr;
  // An effect whose first state creates itself would nest without end: such chains stop.
  if (g_creationDepth >= kFXMostNestedCreations || g_creationsInChain >= kFXMostCreationsInChain) return nullptr;
  // The counters must rise before the set-up call, because the new child's first actions may come
  // back into this function. The destructor lowers only the depth. The chain count keeps growing
  // until the next outermost action, so many children side by side are stopped as well as deep
  // nesting. An attempt counts even if the set-up fails.
  struct Nesting {
    Nesting() {
      ++g_creationDepth;
      ++g_creationsInChain;
    }
    ~Nesting() { --g_creationDepth; }
  } nesting;
  return manager->SetUpEffectInstance(resource, list, placement, nullptr, instance, false, 0, 0, relativePosition,
                                      relativeRotation, 1, nullptr, nullptr, 0);
}

namespace {

constexpr char kSource[] = "Source/Ahandler/C/FXBasicActionHandler";

// Offers an action to this handler first and, when it refuses, to every handler.
void RunHere(FXBasicActionHandler* handler, FXInstance* instance, tl_int32 id, FXParamSet* list) {
  if (id == 0) return;
  // HandleAction also answers true for an action skipped because its list is too short, so such an
  // action is not offered to the other handlers.
  if (handler->HandleAction(static_cast<tl_uint32>(id), instance, list)) return;
  if (FXManager* manager = handler->GetManager()) manager->DispatchToHandlers(instance, &id, list);
}

// Offers an action to every handler of the manager.
void Dispatch(FXBasicActionHandler* handler, FXInstance* instance, FXParam* entry) {
  // Unlike RunHere, this gives the current handler no first turn, and without a manager nothing
  // runs.
  FXParamSet* list = nullptr;
  tl_int32 id = Action(entry, instance, &list);
  if (id == 0 || !handler->GetManager()) return;
  handler->GetManager()->DispatchToHandlers(instance, &id, list);
}

// The random value of the weighted choices: trunc(rand / 32767 x total - 2^-23).
tl_int32 WeightedDraw(tl_int64 total) {
  // The small subtraction keeps the highest draw below the total. With a total of 10, a random
  // value of 32767 gives 9.9999999, cut to 9; a random value of 0 gives a tiny negative number,
  // cut to 0. The result therefore runs from 0 to total - 1.
  const tl_float64 r =
      static_cast<tl_float64>(QfxRand()) / 32767.0 * static_cast<tl_float64>(total) - 1.1920928955078125e-7;
  return TruncToInt32Saturating(r);
}

// The weighted choice among n candidates at entries 1 to n (weights at entry 0); the
// chosen index, n - 1 when the draw passes every candidate. `takesPart` says whether a
// candidate counts.
template <class TakesPart>
tl_int32 Choose(FXParamSet* params, FXInstance* instance, tl_int32 n, TakesPart takesPart) {
  // Without an integer array at entry 0 the weight count is 0, so no candidate takes part and the
  // result is n - 1. The caller then still uses that last candidate if it holds an id.
  FXParam* weights = Resolved(params, 0, instance);
  FXIntArrayParam* w =
      weights && weights->GetDataType() == kFXDataIntArray ? static_cast<FXIntArrayParam*>(weights) : nullptr;
  const tl_int32 weightCount = w ? w->GetCount(instance) : 0;
  bool part[FXBasicActionHandler::kMostCandidates];
  tl_int32 value[FXBasicActionHandler::kMostCandidates];
  // Summed in 64 bits, because several large 32-bit weights together can exceed the 32-bit range.
  tl_int64 total = 0;
  for (tl_int32 k = 0; k < n; ++k) {
    // The weight count is tested first, so candidates beyond the end of the weights are not
    // evaluated and GetElement is asked only for elements that exist.
    part[k] = k < weightCount && takesPart(Resolved(params, k + 1, instance));
    value[k] = part[k] ? w->GetElement(instance, k) : 0;
    if (part[k]) total += value[k];
  }
  tl_int64 r = WeightedDraw(total);
  // Walks the weights, taking each one off the draw until the draw falls inside one. With weights
  // 3, 0, 5 and a draw of 4: 4 is not below 3, leaving 1; 1 is not below 0; 1 is below 5, so index
  // 2 is chosen. A weight of zero or less is never picked here, even when negative weights have
  // made the draw negative.
  for (tl_int32 k = 0; k < n; ++k) {
    if (!part[k]) continue;
    if (r < value[k] && value[k] > 0) return k;
    r -= value[k];
  }
  return n - 1;
}

}  // namespace

// Choose only reports an index, so the winning entry is resolved again to get its id and
// overrides. Entry 0 holds the weights, hence the shift by one: index 2 is entry 3. If the
// fallback index has no effect, its id is 0 and no child is made.
tl_int32 FXBasicAction_RandomChild(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                   tl_int32 n) {
  // Choose fills two arrays of kMostCandidates elements and has no bound check of its own, so n
  // must be checked before it is called.
  if (n > FXBasicActionHandler::kMostCandidates) TLPanic(kSource, __LINE__, "ランダム発生の候補は多すぎる");
  const tl_int32 k = Choose(params, instance, n, [instance](FXParam* c) {
    FXParamSet* list = nullptr;
    return Effect(c, instance, &list) != 0;
  });
  FXParamSet* list = nullptr;
  const tl_int32 id = Effect(Resolved(params, k + 1, instance), instance, &list);
  FXCreateChildEffect(handler, instance, id, list);
  return 0;
}

// Follows the same two steps as FXBasicAction_RandomChild, but the chosen id goes to RunHere, so
// this handler gets the first turn and the others only if it has no such action.
tl_int32 FXBasicAction_RandomAction(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                    tl_int32 n) {
  if (n > FXBasicActionHandler::kMostCandidates) TLPanic(kSource, __LINE__, "ランダムアクションの候補は多すぎる");
  const tl_int32 k = Choose(params, instance, n, [instance](FXParam* c) {
    FXParamSet* list = nullptr;
    return Action(c, instance, &list) != 0;
  });
  FXParamSet* list = nullptr;
  const tl_int32 id = Action(Resolved(params, k + 1, instance), instance, &list);
  RunHere(handler, instance, id, list);
  return 0;
}

namespace {

// The last used entry from the list's prepared record, else the fallback.
tl_int32 LastEntry(FXParamSet* params, tl_int32 fallback) {
  const FXActionData* data = params ? params->handler : nullptr;
  // The kind has to be 0 before the record may be read as FXActionDataLastEntry; any other kind,
  // or no record, leaves the caller's fallback in force.
  return data && data->kind == 0 ? static_cast<const FXActionDataLastEntry*>(data)->lastEntry : fallback;
}

// The fallback is the index of the last entry and not a count, and the loop includes it: 7 means
// eight entries. Entries without an effect are passed over and do not end the loop. A negative
// last entry creates nothing.
tl_int32 FXBasicAction_CreateChildren(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                      tl_int32 fallback) {
  const tl_int32 last = LastEntry(params, fallback);
  for (tl_int32 i = 0; i <= last; ++i) {
    FXParamSet* list = nullptr;
    const tl_int32 id = Effect(Resolved(params, i, instance), instance, &list);
    if (id != 0) FXCreateChildEffect(handler, instance, id, list);
  }
  return 0;
}

// ---- the action functions ----

tl_int32 QfxDoNothing(FXBasicActionHandler*, FXInstance*, FXParamSet*, void*) { return 0; }

// The deletion is queued instead of being done on the spot. FXBasicAction_RunActionList may be the
// caller and goes on using the same instance for the entries that follow.
tl_int32 FXBasicAction_KillInstance(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (handler->GetManager()) handler->GetManager()->QueueDelete(instance);
  return 0;
}

// The adapter has the last word, asked with the instance's host. Without an adapter the instance
// stays.
tl_int32 FXBasicAction_KillInstanceIfAllowed(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  FXAdapter* adapter = handler->GetAdapter();
  if (instance && adapter && adapter->CanDeleteInstance(instance->GetHost(), handler->GetManager())) {
    handler->GetManager()->QueueDelete(instance);
  }
  return 0;
}

// Hands the children over as a group, without the GetKeep test that
// FXBasicAction_KillDetachableChildren makes for each child.
tl_int32 FXBasicAction_KillChildren(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (handler->GetManager()) handler->GetManager()->QueueDeleteChildren(instance);
  return 0;
}

tl_int32 FXBasicAction_KillDetachableChildren(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet*, void*) {
  if (!instance || !handler->GetManager()) return 0;
  for (FXInstance* child = instance->GetFirstChild(); child;) {
    // The next sibling is read before the child is queued, so the walk does not depend on what
    // queueing does to the child's links.
    FXInstance* next = child->GetNextSibling();
    // Children marked to be kept stay attached; only the others are queued.
    if (!child->GetKeep()) handler->GetManager()->QueueDelete(child);
    child = next;
  }
  return 0;
}

// An entry without an effect gives id 0, which the creation function turns into no child, so no
// test is needed here.
tl_int32 FXBasicAction_CreateChild(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  FXParamSet* list = nullptr;
  const tl_int32 id = Effect(Resolved(params, 0, instance), instance, &list);
  FXCreateChildEffect(handler, instance, id, list);
  return 0;
}

tl_int32 FXBasicAction_CreateChildren8(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_CreateChildren(h, i, p, 7);
}
// 85 has no prepared record: always entries 0 to 7.
tl_int32 FXBasicAction_CreateChildrenAll8(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  for (tl_int32 k = 0; k <= 7; ++k) {
    FXParamSet* list = nullptr;
    const tl_int32 id = Effect(Resolved(p, k, i), i, &list);
    if (id != 0) FXCreateChildEffect(h, i, id, list);
  }
  return 0;
}
tl_int32 FXBasicAction_CreateChildren16(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_CreateChildren(h, i, p, 15);
}
tl_int32 FXBasicAction_CreateChildren32(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_CreateChildren(h, i, p, 31);
}
tl_int32 FXBasicAction_CreateChildren64(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_CreateChildren(h, i, p, 63);
}
// Here the number is a count of candidates, unlike the last index passed to
// FXBasicAction_CreateChildren. Entry 0 holds the weights and entries 1 to 8 the candidates.
tl_int32 FXBasicAction_RandomChild8(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_RandomChild(h, i, p, 8);
}
tl_int32 FXBasicAction_RandomChild16(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_RandomChild(h, i, p, 16);
}
tl_int32 FXBasicAction_RandomChild32(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_RandomChild(h, i, p, 32);
}
tl_int32 FXBasicAction_RandomChild64(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_RandomChild(h, i, p, 64);
}
tl_int32 FXBasicAction_RandomAction8(FXBasicActionHandler* h, FXInstance* i, FXParamSet* p, void*) {
  return FXBasicAction_RandomAction(h, i, p, 8);
}

// Entries run in order, and each is resolved only when its turn comes, so a later entry sees an
// integer or clock that an earlier one has changed. Empty entries are passed over. No context is
// handed on to the actions run from here.
tl_int32 FXBasicAction_RunActionList(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 last = LastEntry(params, 7);
  for (tl_int32 i = 0; i <= last; ++i) {
    FXParamSet* list = nullptr;
    const tl_int32 id = Action(Resolved(params, i, instance), instance, &list);
    RunHere(handler, instance, id, list);
  }
  return 0;
}

// Entry 2 is taken when the first value is greater, entry 3 when it is less and entry 4 when they
// are equal: 5 against 3 takes entry 2. An operand that is missing or not an integer compares as
// 0.
tl_int32 FXBasicAction_CompareInts(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 a = Int(Entry(params, 0), instance);
  const tl_int32 b = Int(Entry(params, 1), instance);
  Dispatch(handler, instance, Resolved(params, a > b ? 2 : a < b ? 3 : 4, instance));
  return 0;
}

tl_int32 FXBasicAction_CompareTime(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  const tl_float32 t = Time(Entry(params, 0), instance);
  const tl_float32 clock = instance ? instance->GetTotalTime() : 0.0f;
  Dispatch(handler, instance, Resolved(params, t <= clock ? 1 : 2, instance));
  return 0;
}

tl_int32 FXBasicAction_Switch(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 k = Int(Entry(params, 0), instance);
  // The selector is itself the entry index, so a value of 4 dispatches entry 4. 0 is excluded
  // because entry 0 is the selector, and values outside 1 to 31 do nothing.
  if (k >= 1 && k <= 31) Dispatch(handler, instance, Resolved(params, k, instance));
  return 0;
}

// The value an entry gives for the instance, to decide whether a context is there.
bool HasValue(FXParam* p, FXInstance* instance) {
  if (!p) return false;
  switch (p->GetDataType()) {
    case kFXDataInt:
    case kFXDataIntSequence:
      return Int(p, instance) != 0;
    case kFXDataEffect: {
      FXParamSet* list = nullptr;
      return Effect(p, instance, &list) != 0;
    }
    case kFXDataAction: {
      FXParamSet* list = nullptr;
      return Action(p, instance, &list) != 0;
    }
    // Other types are judged as times, so 0.0 counts as no context, and so does a type that Time
    // does not read. Sequences are judged at the current clock and may be present at one moment
    // and absent at another.
    default:
      return Time(p, instance) != 0.0f;
  }
}

// The context is resolved only to test that it has a value; the action receives the unresolved
// entry and must resolve it itself. The action runs on this handler alone, so an id that is not in
// its table is not offered elsewhere.
tl_int32 FXBasicAction_RunWithContext(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params, void*) {
  if (!handler->IsEmissionEnabled(instance)) return 0;
  FXParamSet* list = nullptr;
  const tl_int32 id = Action(Resolved(params, 0, instance), instance, &list);
  FXParam* context = Entry(params, 1);
  if (id != 0 && HasValue(context ? context->Resolve(instance) : nullptr, instance)) {
    handler->ExecuteAction(static_cast<tl_uint32>(id), instance, list, context);
  }
  return 0;
}

// Gives null for an instance without children as well as for no instance, which the caller reads
// as the new children starting at the first child.
FXInstance* LastChild(FXInstance* instance) {
  FXInstance* child = instance ? instance->GetFirstChild() : nullptr;
  return child ? child->GetLastSibling() : nullptr;
}

tl_int32 FXBasicAction_RunThenRunOnNewChildren(FXBasicActionHandler* handler, FXInstance* instance, FXParamSet* params,
                                               void*) {
  if (!handler->IsEmissionEnabled(instance)) return 0;
  FXParamSet* list = nullptr;
  const tl_int32 id = Action(Resolved(params, 0, instance), instance, &list);
  FXParam* context = Entry(params, 1);
  if (id == 0 || !HasValue(context ? context->Resolve(instance) : nullptr, instance)) return 0;
  // The last child is remembered before the action runs, and the walk below begins just after it.
  // This relies on new children being linked at the end: with A, B before and A, B, C, D after,
  // only C and D receive the second action.
  FXInstance* before = LastChild(instance);
  handler->ExecuteAction(static_cast<tl_uint32>(id), instance, list, context);
  FXInstance* after = LastChild(instance);
  FXParamSet* secondList = nullptr;
  // Resolved after the first action has run, so it sees integers that the first action stored.
  tl_int32 second = Action(Resolved(params, 2, instance), instance, &secondList);
  if (second == 0 || !after || !handler->GetManager()) return 0;
  for (FXInstance* child = before ? before->GetNextSibling() : instance->GetFirstChild(); child;
       child = child->GetNextSibling()) {
    // Each new child is the target here, not the parent, and all of them share the same override
    // list.
    handler->GetManager()->DispatchToHandlers(child, &second, secondList);
  }
  return 0;
}

// ---- integers and the clock (32-bit wrapping arithmetic) ----

tl_int32 FXBasicAction_IntAdd(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 sum = FXEvalOps::Add(Int(Entry(params, 1), instance), Int(Entry(params, 2), instance));
  // Results below -1 are raised to -1: 3 + (-10) gives -7 and stores -1. A sum that wraps past the
  // top of the range turns negative and ends as -1 too, as 2147483647 + 1 does.
  Store(Entry(params, 0), instance, sum < -1 ? -1 : sum);
  return 0;
}

// Both operands are read before the store, so the target entry may also be one of the operands.
tl_int32 FXBasicAction_IntDivide(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 a = Int(Entry(params, 1), instance), b = Int(Entry(params, 2), instance);
  Store(Entry(params, 0), instance, FXEvalOps::Div(a, b));
  return 0;
}

tl_int32 FXBasicAction_IntModulo(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 a = Int(Entry(params, 1), instance), b = Int(Entry(params, 2), instance);
  // The two excluded divisors cannot go to the % operator: 0 is undefined, and -1 overflows for
  // the lowest integer, while its remainder is 0 in any case. Otherwise the sign follows the
  // dividend, so -7 and 3 give -1.
  Store(Entry(params, 0), instance, b == 0 || b == -1 ? 0 : a % b);
  return 0;
}

// The second operand is the width of the range, not its upper end. With 10 and 5, a random value
// of 16384 gives 0.50002 x 6 = 3.0001, cut to 3, and stores 13.
tl_int32 FXBasicAction_IntRandom(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 a = Int(Entry(params, 1), instance), b = Int(Entry(params, 2), instance);
  const tl_float32 f =
      static_cast<tl_float32>(static_cast<tl_float64>(QfxRand()) / 32767.0 * (static_cast<tl_float64>(b) + 1.0));
  const tl_int32 drawn = FXEvalOps::Add(a, TruncToInt32Saturating(f));
  // The highest random value yields the width plus one, so the result needs a cap: with 10 and 5
  // it would be 16 and is held at 15.
  const tl_int32 cap = FXEvalOps::Add(a, b);
  Store(Entry(params, 0), instance, drawn < cap ? drawn : cap);
  return 0;
}

// Entry 2 is a spread to both sides of entry 1. With a base of 2000 ms and a spread of 0.5, a
// random value of 0 gives -500 and stores 1500, while 32767 gives +500 and stores 2500.
tl_int32 FXBasicAction_SetRandomMilliseconds(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  const tl_int32 t = FXToMillisecondsInt(Time(Entry(params, 1), instance));
  const tl_float64 s = Time(Entry(params, 2), instance);
  const tl_float64 u = static_cast<tl_float64>(QfxRand()) * 2.0 / 32767.0 - 1.0;
  const tl_float64 v = s * u * 1000.0;
  // The half is added in the direction of the sign because the conversion cuts towards zero: -2.6
  // becomes -3.1 and then -3, where cutting alone would give -2.
  const tl_int32 spread = TruncToInt32Saturating(v >= 0.0 ? v + 0.5 : v - 0.5);
  Store(Entry(params, 0), instance, FXEvalOps::Add(t, spread));
  return 0;
}

// The source is read as a time, so an integer entry counts as 0.0 here; FXBasicAction_IntCopy is
// the action for integers.
tl_int32 FXBasicAction_SetMilliseconds(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  Store(Entry(params, 0), instance, FXToMillisecondsInt(Time(Entry(params, 1), instance)));
  return 0;
}

// A sequence as the source is sampled at the current clock, and the target keeps that single
// value.
tl_int32 FXBasicAction_IntCopy(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  Store(Entry(params, 0), instance, Int(Entry(params, 1), instance));
  return 0;
}

// A sequence is evaluated at the old clock before the clock is replaced. An entry that is missing
// or not a time sets the clock to 0.
tl_int32 FXBasicAction_SetInstanceTime(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  if (instance) instance->SetTotalTime(Time(Entry(params, 0), instance));
  return 0;
}

tl_int32 FXBasicAction_EvaluateParam(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  // The entry's own per-instance evaluation, for what it does; the value is not kept.
  if (FXParam* p = Entry(params, 0)) p->Resolve(instance);
  return 0;
}

// 118: the world position (x, y, z, 1) into value entries i + 4 and i + 5, then i + 2 and
// i + 3, then i and i + 1 (each pair of entries one position). An instance without entries
// i to i + 5, or a negative i, keeps its entries as they are.
tl_int32 FXBasicAction_StoreWorldPosition(FXBasicActionHandler*, FXInstance* instance, FXParamSet* params, void*) {
  if (!instance) return 0;
  const tl_int32 i = Int(Entry(params, 0), instance);
  tl_uint8* entries = instance->GetValueEntries();
  // Six entries from i onwards are written, so with 8 entries the highest i allowed is 2.
  // Subtracting from the count, instead of adding to i, keeps a very large i from overflowing the
  // test.
  if (!entries || i < 0 || i > instance->GetValueEntryCount() - 6) return 0;
  const Mtx34& w = instance->GetWorldMatrix();
  // The translation is the fourth column of the world matrix, one component per row.
  const tl_float32 position[4] = {w.m[0][3], w.m[1][3], w.m[2][3], 1.0f};
  static_assert(sizeof(position) == 2 * FXInstance::kValueEntryBytes, "one position fills two entries");
  for (tl_int32 first : {i + 4, i + 2, i}) {
    // The index is widened before it is multiplied, so the byte offset is computed in the size
    // type. One position is 16 bytes and an entry 8, so i = 2 writes at offsets 48, 32 and 16.
    std::memcpy(entries + static_cast<tl_size>(first) * FXInstance::kValueEntryBytes, position, sizeof(position));
  }
  return 0;
}

// A null function marks an id this handler does not handle. A minimum of 0 lets the action run
// even with a null list, so its function must cope with that.
struct ActionRow {
  FXBasicActionFunc func;
  tl_int32 minimumEntries;
};

// Ids 0-118: E an empty entry, F a function and the entries it always reads.
#define E \
  { nullptr, 0 }
#define F(fn, min) \
  { &fn, min }
// A row's position is its id; the trailing numbers are only for the reader, so adding or removing
// a row in the middle would shift every later action. Several ids share one function, which is not
// told the id that called it.
constexpr ActionRow FXBasicActionTable[FXBasicActionHandler::kActionCount] = {
    E,                                            // 0
    F(FXBasicAction_MoveAlongAxis, 7),            // 1
    E,                                            // 2
    F(FXBasicAction_CreateDrawEntity, 0),         // 3
    F(FXBasicAction_SpreadEmission, 5),           // 4
    F(FXBasicAction_KillInstance, 0),             // 5
    F(FXBasicAction_MoveFromInstance, 2),         // 6
    F(FXBasicAction_RandomAction8, 1),            // 7
    F(FXBasicAction_SpreadEmissionB, 7),          // 8
    F(FXBasicAction_SpreadEmissionC, 7),          // 9
    F(FXBasicAction_SpreadEmissionD, 6),          // 10
    F(FXBasicAction_StopMovement, 0),             // 11
    F(FXBasicAction_FollowOwnerOn, 0),            // 12
    F(FXBasicAction_FollowOwnerOff, 0),           // 13
    F(FXBasicAction_CreateChildren8, 0),          // 14
    F(FXBasicAction_MoveAlongCurve, 1),           // 15
    F(FXBasicAction_RunActionList, 0),            // 16
    F(QfxDoNothing, 0),                           // 17
    F(FXBasicAction_SpreadEmissionE, 8),          // 18
    E,                                            // 19
    F(FXBasicAction_CreateDrawEntity, 0),         // 20
    F(FXBasicAction_IntAdd, 3),                   // 21
    F(FXBasicAction_CompareInts, 5),              // 22
    F(FXBasicAction_CompareTime, 3),              // 23
    F(FXBasicAction_CreatePointLight, 12),        // 24
    E,                                            // 25
    E,                                            // 26
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 27
    F(FXBasicAction_BindPrimitive, 0),            // 28
    F(FXBasicAction_BindPrimitive, 0),            // 29
    F(FXBasicAction_BindPrimitive, 0),            // 30
    F(FXBasicAction_BindPrimitive, 0),            // 31
    F(FXBasicAction_BindPrimitive, 0),            // 32
    E,                                            // 33
    F(FXBasicAction_StartRotation, 6),            // 34
    F(FXBasicAction_OffsetTransform, 6),          // 35
    F(FXBasicAction_RandomOffsetTransform, 12),   // 36
    F(FXBasicAction_Request37, 1),                // 37
    F(FXBasicAction_Request38, 1),                // 38
    E,                                            // 39
    F(FXBasicAction_CreateDrawEntity, 0),         // 40
    F(FXBasicAction_KillInstanceIfAllowed, 0),    // 41
    F(FXBasicAction_Request42, 6),                // 42
    F(FXBasicAction_CreateDrawEntity, 0),         // 43
    F(FXBasicAction_Request44, 3),                // 44
    E,                                            // 45
    F(FXBasicAction_StartAttachment, 1),          // 46
    E,                                            // 47
    F(FXBasicAction_KillChildren, 0),             // 48
    F(FXBasicAction_Request49, 5),                // 49
    E,                                            // 50
    F(FXBasicAction_FollowOwner, 1),              // 51
    F(FXBasicAction_RunWithContext, 2),           // 52
    E,                                            // 53
    F(FXBasicAction_RunPaced, 7),                 // 54
    F(FXBasicAction_SendPrimitive, 0),            // 55
    F(FXBasicAction_RunWithCount, 2),             // 56
    E,                                            // 57
    F(FXBasicAction_RandomChild8, 1),             // 58
    F(FXBasicAction_CreateDrawEntity, 0),         // 59
    E,                                            // 60
    F(FXBasicAction_CreateDrawEntity, 0),         // 61
    F(FXBasicAction_Request62, 9),                // 62
    F(FXBasicAction_SetInstanceTime, 1),          // 63
    F(FXBasicAction_Request64, 6),                // 64
    F(FXBasicAction_Request65, 3),                // 65
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 66
    F(QfxDoNothing, 0),                           // 67
    F(QfxDoNothing, 0),                           // 68
    F(FXBasicAction_StartInertMovement, 6),       // 69
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 70
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 71
    E,                                            // 72
    E,                                            // 73
    E,                                            // 74
    F(FXBasicAction_PlaySound, 3),                // 75
    F(FXBasicAction_Request76, 0),                // 76
    E,                                            // 77
    E,                                            // 78
    F(FXBasicAction_CreateChild, 1),              // 79
    F(FXBasicAction_Request80, 0),                // 80
    F(FXBasicAction_PlaySoundAtInstance, 2),      // 81
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 82
    F(FXBasicAction_MoveWithOffset, 8),           // 83
    F(FXBasicAction_SendPrimitive, 0),            // 84
    F(FXBasicAction_CreateChildrenAll8, 0),       // 85
    F(FXBasicAction_MoveAlongVector, 9),          // 86
    F(FXBasicAction_CreateChildren16, 0),         // 87
    F(FXBasicAction_SetRandomMilliseconds, 3),    // 88
    F(FXBasicAction_Request89, 2),                // 89
    F(FXBasicAction_Request90, 6),                // 90
    F(FXBasicAction_Request91, 1),                // 91
    F(FXBasicAction_CreateChildren32, 0),         // 92
    F(FXBasicAction_RandomChild32, 1),            // 93
    F(FXBasicAction_RandomChild16, 1),            // 94
    F(FXBasicAction_CreateChildren64, 0),         // 95
    F(FXBasicAction_RandomChild64, 1),            // 96
    E,                                            // 97
    F(FXBasicAction_RunThenRunOnNewChildren, 3),  // 98
    F(FXBasicAction_KillDetachableChildren, 0),   // 99
    F(FXBasicAction_IntDivide, 3),                // 100
    F(FXBasicAction_IntModulo, 3),                // 101
    F(FXBasicAction_IntRandom, 3),                // 102
    F(FXBasicAction_Switch, 1),                   // 103
    F(FXBasicAction_Request104, 5),               // 104
    F(FXBasicAction_SendPrimitive, 0),            // 105
    F(FXBasicAction_MoveWithOffsetB, 9),          // 106
    F(FXBasicAction_CreateDrawEntity, 0),         // 107
    F(FXBasicAction_CreateCountedDrawEntity, 0),  // 108
    F(FXBasicAction_SetMilliseconds, 2),          // 109
    F(FXBasicAction_EvaluateParam, 1),            // 110
    F(FXBasicAction_RunPacedB, 7),                // 111
    F(FXBasicAction_IntCopy, 2),                  // 112
    F(FXBasicAction_MoveComposite, 12),           // 113
    F(FXBasicAction_RunWithCount, 2),             // 114
    F(FXBasicAction_Request115, 2),               // 115
    F(FXBasicAction_SpreadEmissionF, 9),          // 116
    F(FXBasicAction_BindPrimitive, 0),            // 117
    F(FXBasicAction_StoreWorldPosition, 1),       // 118
};
#undef E
#undef F

// One trace per id for lists too short.
bool g_shortListTraced[FXBasicActionHandler::kActionCount] = {};

}  // namespace

// The id is unsigned, so a negative id cast by RunHere becomes a very large one and fails this
// test like any other unknown id.
FXBasicActionFunc FXBasicActionHandler::GetActionFunc(tl_uint32 id) {
  return id < kActionCount ? FXBasicActionTable[id].func : nullptr;
}

// An unknown id and an action without required entries both give 0; only GetActionFunc tells them
// apart.
tl_int32 FXBasicActionHandler::GetMinimumEntries(tl_uint32 id) {
  return id < kActionCount ? FXBasicActionTable[id].minimumEntries : 0;
}

FXBasicActionHandler::FXBasicActionHandler(FXManager* manager, FXAdapter* adapter) : FXActionHandler(manager, adapter) {
  // The default curve is one key at time 0 with value 0. The key is set only if the resize
  // succeeded, since otherwise there is no storage to write to.
  if (defaultCurve_.Resize(1, manager ? manager->GetHeap() : nullptr)) defaultCurve_.SetKey(0, 0.0f, 0.0f);
}

// Gives back the storage taken by the resize in the constructor.
FXBasicActionHandler::~FXBasicActionHandler() { defaultCurve_.Release(); }

// The untyped value must point to a 32-bit action id. Null is refused, which tells the caller that
// nothing was handled.
bool FXActionHandler::Handle(const void* value, FXInstance* instance, FXParamSet* params) {
  if (!value) return false;
  return HandleAction(*static_cast<const tl_uint32*>(value), instance, params);
}

// Actions entering this way have no context, so those that expect a count or a pacing record find
// the kind set to none.
bool FXBasicActionHandler::HandleAction(const tl_uint32& id, FXInstance* instance, FXParamSet* params) {
  return ExecuteAction(id, instance, params, nullptr, kFXContextNone);
}

// Returns false only when the id has no function. True means the id belongs to this handler, even
// if the action was skipped or did nothing, because the function's own result is ignored.
bool FXBasicActionHandler::ExecuteAction(tl_uint32 id, FXInstance* instance, FXParamSet* params, void* context,
                                         FXActionContextKind kind) {
  const FXBasicActionFunc func = GetActionFunc(id);
  if (!func) return false;
  const tl_int32 entries = params ? params->count : 0;
  // A function was found, so the id is within the table and may index it. Functions read their
  // required entries on the strength of this check, so a row's minimum must cover the entries its
  // function reads unconditionally.
  if (entries < FXBasicActionTable[id].minimumEntries) {
    // The flags are shared by all handlers, so a faulty list that runs every frame is traced once
    // per id and not each time.
    if (!g_shortListTraced[id]) {
      g_shortListTraced[id] = true;
      TLTrace("FXBasicActionHandler: action %d skipped: %d entries, it reads %d", static_cast<int>(id),
              static_cast<int>(entries), static_cast<int>(FXBasicActionTable[id].minimumEntries));
    }
    return true;
  }
  // The kind is a member that nested calls overwrite, so the outer value is saved and put back
  // when the function returns. Without this, an action still running after a nested one would see
  // the nested action's kind. A null context always records none, whatever kind was passed.
  struct Nesting {
    Nesting(FXActionContextKind* slot, FXActionContextKind kind) : slot_(slot), outer_(*slot) {
      // Only the outermost action starts a new chain. Resetting the count in nested calls would
      // let effects that create one another escape the limit.
      if (g_actionDepth++ == 0) g_creationsInChain = 0;
      *slot = kind;
    }
    ~Nesting() {
      --g_actionDepth;
      *slot_ = outer_;
    }
    FXActionContextKind* slot_;
    FXActionContextKind outer_;
  } nesting(&contextKind_, context ? kind : kFXContextNone);
  func(this, instance, params, context);
  return true;
}

// The switch belongs to the definition, so it holds for all instances sharing it. Without an
// instance or a definition the answer is false, and actions 52 and 98 then do nothing.
bool FXBasicActionHandler::IsEmissionEnabled(FXInstance* instance) const {
  const FXObjectType* definition = instance ? instance->GetDefinition() : nullptr;
  return definition && definition->emissionEnabled != 0;
}

}  // namespace QFX
